#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

// Memberwise hashing for the value records: every field takes part, an
// absent optional hashes differently from a present empty one.
namespace kivo::recordhash {

inline size_t combine(size_t seed, size_t value) noexcept {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

inline size_t one(bool value) noexcept {
    return value ? 0x51ed27ULL : 0x2b7e15ULL;
}
inline size_t one(qint64 value) noexcept {
    return ::qHash(value, 0);
}
inline size_t one(double value) noexcept {
    return ::qHash(value, 0);
}
inline size_t one(const QString& value) noexcept {
    return ::qHash(value, 0);
}
inline size_t one(const QUrl& value) noexcept {
    return ::qHash(value, 0);
}

// Records nested in other records hash through their own qHash (found by ADL).
template <class T> size_t one(const T& value) noexcept(noexcept(qHash(value, size_t(0)))) {
    return qHash(value, size_t(0));
}

template <class T> size_t one(const std::optional<T>& value) {
    return value ? combine(0x7f4a7c15ULL, one(*value)) : size_t(0x3c6ef372ULL);
}

template <class T> size_t one(const QList<T>& values) {
    size_t h = static_cast<size_t>(values.size());
    for (const T& value : values)
        h = combine(h, one(value));
    return h;
}

template <class A, class B> size_t one(const std::pair<A, B>& value) {
    return combine(one(value.first), one(value.second));
}

template <class... T> size_t fields(size_t seed, const T&... values) {
    size_t h = seed;
    ((h = combine(h, one(values))), ...);
    return h;
}

// The same over a whole record's fields, seed first.
template <class First, class... Rest>
size_t combine(size_t seed, const First& first, const Rest&... rest) {
    return fields(seed, first, rest...);
}

} // namespace kivo::recordhash
