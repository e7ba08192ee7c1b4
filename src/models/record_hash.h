#pragma once

#include <QHashFunctions>
#include <QList>

#include <optional>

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

} // namespace kivo::recordhash
