#pragma once

#include "engine/event_target.h"

class QWidget;

namespace zidurez {

// The widget an event filter is looking at, or null when the object is not a widget (or no longer
// one). Application-wide filters see every object that gets an event, the web engine's own input
// objects among them, and a filter on a widget sees it while it is destroyed: both read `watched`
// through this (or zengine::objectAs for a particular class), never through a cast or a call.
QWidget *widgetOrNull(QObject *object);

using zengine::objectAs;

} // namespace zidurez
