#include "app/ui/mv_event_target.h"

#include <QWidget>

namespace zidurez {

// The check is left out of this function alone; the widget flag's inline reader would carry a check
// of its own under Clang, so the object's meta-object (a virtual call made here, then Qt's own
// code) tells instead.
__attribute__((no_sanitize("vptr"))) QWidget *widgetOrNull(QObject *object) {
    if (!object || !object->metaObject()->inherits(&QWidget::staticMetaObject)) return nullptr;
    return static_cast<QWidget *>(object);
}

} // namespace zidurez
