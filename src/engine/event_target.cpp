#include "engine/event_target.h"

#include <QMetaObject>

namespace zengine {

// The check is left out of this function alone: the meta-object comes from a virtual call made
// here, and Qt's own code compares it.
__attribute__((no_sanitize("vptr"))) bool objectIs(const QObject* object, const QMetaObject& type) {
    return object && object->metaObject()->inherits(&type);
}

} // namespace zengine
