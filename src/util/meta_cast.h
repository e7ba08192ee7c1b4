#pragma once

// What a QObject is, learnt without calling into it from our code.
//
// Filters on the whole application, and watchers of a web view's children,
// meet the web engine's own objects, whose classes carry no run-time type
// records: a dynamic_cast of one reads a record that is not there and
// crashes, and a call on one from code built with type checks cannot be
// checked. Qt's meta-object system asks the object which class it is from
// inside Qt; only then is the pointer cast. (qobject_cast does the same,
// except for QWidget and QWindow, whose forms call the object here.)

#include <QObject>

namespace kivo {

// `object` as a T when its class is T or derives from it; otherwise null.
// T is a class with Q_OBJECT.
template <class T> T* metaCast(QObject* object) {
    return static_cast<T*>(T::staticMetaObject.cast(object));
}

} // namespace kivo
