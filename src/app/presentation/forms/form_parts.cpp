/*
 * Builds the small widgets that forms are put together from, each call creating one under the
 * given parent and returning it already styled and named. The functions keep no state and hold no
 * reference to what they return, so text, visibility and handlers are changed later through the
 * returned pointer.
 */
#include "app/presentation/forms/form_parts.h"

#include "app/presentation/ui/zidurez_icon.h"
#include "app/ui/zidurez_palette.h"

#include <QPainter>

namespace zidurez {

namespace {

class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent) {
        // A fixed height of 1 with an expanding width lets a layout stretch the line sideways
        // only.
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // The colour is looked up at each paint, so no stored copy can go stale.
        painter.fillRect(rect(), ZidurezPalette::of(this).border);
    }
};

} // namespace

MvTextStyle formStyle(const QColor &color, int weight, double size, double letterSpacing) {
    MvTextStyle style;
    style.color = color;
    style.weight = weight;
    style.size = size;
    style.letterSpacing = letterSpacing;
    return style;
}

MvTextLabel *formText(QWidget *parent, const QString &text, const MvTextStyle &style, const QString &name,
                      int maxLines) {
    auto *label = new MvTextLabel(text, parent);
    label->setStyle(style);
    label->setMaxLines(maxLines);
    label->setObjectName(name);
    return label;
}

MvButton *formButton(QWidget *parent, const QString &label, MvButtonVariant variant, const QString &name,
                     std::function<void()> onPressed) {
    auto *button = new MvButton(label, parent);
    button->setVariant(variant);
    button->setSize(MvButtonSize::md);
    button->setObjectName(name);
    button->setOnPressed(std::move(onPressed));
    return button;
}

MvIconButton *formIconButton(QWidget *parent, const QString &icon, const QString &tooltip, const QString &name,
                             double size) {
    // The glyph stays empty because the icon is set as the child just below. With a null parent
    // the caller has to place the button itself.
    auto *button = new MvIconButton(MvGlyph{}, parent);
    button->setChild(new ZidurezIcon(icon, 16));
    button->setTooltip(tooltip);
    button->setObjectName(name);
    button->setButtonSize(size);
    return button;
}

QWidget *formDivider(QWidget *parent) { return new Divider(parent); }

} // namespace zidurez
