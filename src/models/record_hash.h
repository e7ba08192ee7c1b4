#pragma once

#include <QHashFunctions>
#include <QList>

#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

// Hashing over every field of a value record. Absent optionals and empty
// lists hash differently from present ones, so that fields cannot shift into
// each other's place.
namespace kivo::recordhash {

inline size_t mix(size_t seed, size_t hash) {
    return seed ^ (hash + 0x9e3779b9 + (seed << 6) + (seed >> 2));
}

template <class T> size_t field(const T& value, size_t seed);
template <class T> size_t field(const std::optional<T>& value, size_t seed);
template <class T> size_t field(const QList<T>& values, size_t seed);

template <class T> size_t field(const T& value, size_t seed) {
    using ::qHash; // the Qt overloads; records bring their own through ADL
    return mix(seed, qHash(value));
}

template <class T> size_t field(const std::optional<T>& value, size_t seed) {
    seed = mix(seed, value.has_value() ? 1 : 0);
    return value ? field(*value, seed) : seed;
}

template <class T> size_t field(const QList<T>& values, size_t seed) {
    seed = mix(seed, static_cast<size_t>(values.size()));
    for (const T& value : values)
        seed = field(value, seed);
    return seed;
}

template <class... Fields> size_t combine(size_t seed, const Fields&... fields) {
    ((seed = field(fields, seed)), ...);
    return seed;
}

// Memberwise hashing in the second form: an absent optional hashes
// differently from a present empty one.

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

} // namespace kivo::recordhash
