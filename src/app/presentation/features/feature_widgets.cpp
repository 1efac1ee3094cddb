/*
 * Makes labels and buttons without a parent, for the caller to place, and empties layouts
 * recursively.
 */
#include "app/presentation/features/feature_widgets.h"

namespace zidurez::features {

MvTextLabel *textLabel(const QString &text, const MvTextStyle &style, const QString &name, int maxLines) {
    auto *label = new MvTextLabel(text);
    label->setStyle(style);
    if (maxLines > 0)
        label->setMaxLines(maxLines);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

MvButton *button(const QString &label, MvButtonVariant variant, const QString &name, std::function<void()> action,
                 std::optional<MvGlyph> icon, MvButtonSize size) {
    auto *b = new MvButton(label);
    b->setVariant(variant);
    b->setSize(size);
    if (!name.isEmpty())
        b->setObjectName(name);
    b->setIcon(icon);
    b->setOnPressed(std::move(action));
    return b;
}

void clearLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Deferred deletion lets a widget whose own signal led here finish its handler first.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        else if (QLayout *child = item->layout())
            clearLayout(child);
        // For a nested layout the item is that layout object itself, so this also destroys it,
        // which is why it is emptied first.
        delete item;
    }
}

} // namespace zidurez::features
