#pragma once

#include <QObject>

namespace zengine {

// Event filters that watch objects they do not own (the application's, a parent's subtree, a
// widget in the middle of its destruction) read those objects only through these. The web engine
// hands events to QObjects built without run-time type information, and a widget being destroyed
// has already lost its derived parts: the undefined-behaviour sanitizer stops the process at a
// call or a downcast through either. The object's meta-object tells what it is at this moment
// instead: a widget whose derived destructor has run answers with the base it still is.
bool objectIs(const QObject* object, const QMetaObject& type);

// `object` as a T when it is one at this moment, else null. T is a QObject class with Q_OBJECT.
template <typename T>
__attribute__((no_sanitize("vptr"))) T* objectAs(QObject* object) {
    return objectIs(object, T::staticMetaObject) ? static_cast<T*>(object) : nullptr;
}

} // namespace zengine
