#include "app/ui/mv_event_target.h"

#include <QWidget>

namespace zidurez {

__attribute__((no_sanitize("vptr"))) QWidget *widgetOrNull(QObject *object) {
    if (!object || !object->isWidgetType()) return nullptr;
    return static_cast<QWidget *>(object);
}

} // namespace zidurez
