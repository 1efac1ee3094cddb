#pragma once

class QObject;
class QWidget;

namespace zidurez {

// The widget an application-wide event filter is looking at, or null when the object is not a
// widget. Such filters see every object that gets an event, the web engine's own input objects
// among them; those are QObjects built without run-time type information, so the type check the
// undefined-behaviour sanitizer puts on any call through them reports them as invalid and stops
// the process. The object's meta-object says whether it is a widget, and only an object that says
// so is treated as one: widgets carry their type information.
QWidget *widgetOrNull(QObject *object);

} // namespace zidurez
