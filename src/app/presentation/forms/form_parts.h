#pragma once

// Small builders the forms and the quick-open palette share: styled text, buttons, icon buttons and
// divider lines, each named for tests.

#include "app/ui/mv_button.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_tokens.h"

#include <functional>

namespace zidurez {

// A text style outside the type scale: `weight` as CSS weights (400 regular, 600 semi-bold).
MvTextStyle formStyle(const QColor &color, int weight, double size, double letterSpacing = 0);

MvTextLabel *formText(QWidget *parent, const QString &text, const MvTextStyle &style, const QString &name,
                      int maxLines = 0);
MvButton *formButton(QWidget *parent, const QString &label, MvButtonVariant variant, const QString &name,
                     std::function<void()> onPressed);
// An icon button showing one of the application's line icons.
MvIconButton *formIconButton(QWidget *parent, const QString &icon, const QString &tooltip, const QString &name,
                             double size = 32);
// A one-pixel line in the palette's border colour.
QWidget *formDivider(QWidget *parent);

} // namespace zidurez
