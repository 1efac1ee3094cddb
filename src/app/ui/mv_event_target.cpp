/*
 * Compiles the QWidget case of objectAs, where the class is complete.
 */
#include "app/ui/mv_event_target.h"

#include <QWidget>

namespace zidurez {

QWidget *widgetOrNull(QObject *object) { return objectAs<QWidget>(object); }

} // namespace zidurez
