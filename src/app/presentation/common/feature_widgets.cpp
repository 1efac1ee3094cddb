/*
 * Builds labels, buttons and scrolling page frames for screens, and draws single glyphs. The
 * builders return widgets without a parent, which the caller has to place in a layout or give a
 * parent, except scrollingColumn(), whose column already belongs to the given screen.
 */
#include "app/presentation/common/feature_widgets.h"

#include "app/ui/mv_page.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/zidurez_palette.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zidurez::features {

// A `maxLines` of zero or less leaves the label's own limit as it is, and an empty name sets no
// object name.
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
    // Taking the first item until none is left also covers spacers, which have neither a widget
    // nor a layout and are simply deleted.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        else if (QLayout *child = item->layout())
            clearLayout(child);
        // An inner layout is its own item, so this deletes it too; it has to be emptied first, or
        // the widgets it placed would be left behind.
        delete item;
    }
}

GlyphBox::GlyphBox(MvGlyph glyph, double size, Color color, QWidget *parent)
    : QWidget(parent), m_glyph(glyph), m_size(size), m_color(std::move(color)) {
    // Fixed in both directions, so a layout gives the box exactly its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize GlyphBox::sizeHint() const {
    // The glyph and its room zoom with the interface.
    const int side = int(MvTokens::px(this, m_size + 6));
    return {side, side};
}

QSize GlyphBox::minimumSizeHint() const { return sizeHint(); }

void GlyphBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The colour function runs at each paint, so the glyph follows a change of palette without
    // being told.
    p.setPen(m_color(MvTokens::palette(this)));
    p.setFont(mvIconFont(this, m_size));
    mvDrawGlyph(p, rect(), m_glyph);
}

// `screen` must not have a layout yet, since a widget takes only one.
QWidget *scrollingColumn(QWidget *screen, const QString &scrollName, int maxWidth) {
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(scrollName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(20, 24, 20, 80);
    auto *content = new QWidget;
    content->setMaximumWidth(maxWidth);
    // The column alone has a stretch factor, so it takes all the width up to its maximum, and the
    // two spacers share the rest. With the margins set here, a 1000 wide page and a maximum of 720
    // leave 960 inside, hence 120 on either side.
    centre->addStretch(0);
    centre->addWidget(content, 1);
    centre->addStretch(0);
    scroll->setWidget(page);
    mvFollowPageInsets(screen, centre, maxWidth, 20, 80);
    return content;
}

} // namespace zidurez::features
