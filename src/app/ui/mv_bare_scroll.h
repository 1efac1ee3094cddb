#pragma once

#include <QString>

class QAbstractScrollArea;
class QScrollArea;

namespace zidurez {

// Makes `scroll` the kit's bare scroller (menu panels, dialog bodies, chip rows): named `objectName`,
// with no frame and no background of its own, its content as wide as it is, and scrolling only up and
// down.
void mvMakeBareScroll(QScrollArea* scroll, const QString& objectName);

// Lets what is behind `scroll` show through its viewport and its content, also content set later.
// Through the palette rather than a style sheet: a sheet would restyle every widget inside and cut
// them off from the fonts their ancestors hand down.
void mvClearScrollBackground(QAbstractScrollArea* scroll);

} // namespace zidurez
