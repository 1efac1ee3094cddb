// Compiled without run-time type information (see event_targets.cmake).

#include "typeless_object.h"

#include <QEvent>
#include <QObject>

namespace zidurez::test {

namespace {
class TypelessObject : public QObject {
public:
    using QObject::QObject;

protected:
    // Its own virtual member gives the class a vtable of its own, one without type information.
    bool event(QEvent *) override { return true; }
};
} // namespace

QObject *makeTypelessObject(QObject *parent) { return new TypelessObject(parent); }

} // namespace zidurez::test
