#pragma once

class QObject;

namespace zidurez::test {

// A QObject of a class compiled without run-time type information, as the web engine's input
// objects are: the sanitizer's type check stops the process at any call made through one.
QObject *makeTypelessObject(QObject *parent);

} // namespace zidurez::test
