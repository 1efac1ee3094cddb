#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace zidurez {

struct ZidurezPalette;

// Gives `widget` a style sheet of its own, for the stock widgets a screen dresses locally. Qt resolves
// the font of a style-sheeted widget and of its children once, when they are polished, from the
// widgets above them at that time; a subtree built apart and added later would keep the platform's
// font. So the sheet names the kit's text family itself, for the widget and everything inside it.
void mvSetLocalStyleSheet(QWidget* widget, const QString& rules);

// The same, with rules that `rules` writes for the palette in force: written again on every theme
// change and each step of its fade (see `mvFollowStyleSheet`).
void mvFollowLocalStyleSheet(QWidget* widget, std::function<QString(const ZidurezPalette&)> rules);

} // namespace zidurez
