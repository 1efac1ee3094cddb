#pragma once

// Small builders the document screens share: a styled text label, a button, and emptying a layout
// whose widgets are made again.

#include "app/ui/mv_button.h"
#include "app/ui/mv_text_label.h"

#include <QLayout>

#include <functional>
#include <optional>

namespace zidurez::features {

MvTextLabel *textLabel(const QString &text, const MvTextStyle &style, const QString &name = {}, int maxLines = 0);
MvButton *button(const QString &label, MvButtonVariant variant, const QString &name, std::function<void()> action,
                 std::optional<MvGlyph> icon = std::nullopt, MvButtonSize size = MvButtonSize::sm);
// Takes every item out of `layout` (and its inner layouts) and deletes their widgets later.
void clearLayout(QLayout *layout);

} // namespace zidurez::features
