#pragma once

#include <QString>

class QScrollArea;

namespace zidurez {

// Makes `scroll` the kit's bare scroller (menu panels, dialog bodies, chip rows): named `objectName`,
// with no frame and no background of its own, its content as wide as it is, and scrolling only up and
// down.
void mvMakeBareScroll(QScrollArea* scroll, const QString& objectName);

} // namespace zidurez
