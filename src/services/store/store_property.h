#pragma once

#include <QObject>

#include <utility>

namespace kivo {

// Sets a published field of a store and emits its NOTIFY signal, only when
// the value changes; whether it did.
template <class Object, class T, class U>
bool assignProperty(Object* object, T& field, U&& value, void (Object::*changed)()) {
    if (field == value) return false;
    field = std::forward<U>(value);
    Q_EMIT(object->*changed)();
    return true;
}

} // namespace kivo
