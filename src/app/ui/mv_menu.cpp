/*
 * Shows a list of entries as a popup, either anchored to a widget or as a sheet in a narrow
 * window, and returns the value of the chosen one. showMvMenuValue prepares the entries and opens
 * a route with two callbacks: one builds the panel, the other asks the panel for its size and
 * positions it. A tapped row pops the route with its value, which resumes the waiting coroutine.
 * The menu button wraps this and passes the value to its callback. Lengths are design units
 * multiplied by the interface scale, while window and anchor measures are already pixels, so
 * conversions between the two matter throughout.
 */
#include "app/ui/mv_menu.h"

#include "app/core/detach.h"
#include "app/ui/mv_bare_scroll.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_run.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

constexpr auto kRowFade = std::chrono::milliseconds(120);
const QColor kDanger = QColor::fromRgba(0xFFD0443A);

// Starts from the widget's own font and replaces the family, so its other attributes carry over.
// The colour is left invalid because only the font is taken from the style.
QFont kitFont(const QWidget* w, double size, int weight = 400, double letterSpacing = 0) {
    QFont f = w ? w->font() : QFont();
    f.setFamily(mvTextFontFamily());
    return MvTextStyle{QColor(), size, weight, letterSpacing, 1.3}.font(w, f);
}

// A heading entry: the label upper-cased in the faint colour.
class MenuHeading : public QWidget {
public:
    MenuHeading(const QString& label, QWidget* parent) : QWidget(parent), m_label(label.toUpper()) {
        setObjectName(QStringLiteral("mv-menu-heading"));
    }
    QSize sizeHint() const override {
        const QFontMetricsF fm(font10());
        const double s = MvTokens::interfaceScale(this);
        // The extra 12 is 8 above the text and 4 below, matching the offset in paintEvent: at
        // scale 1 a text 13 high gives a heading of 25, with the text from 8 to 21.
        return QSize(static_cast<int>(std::ceil(fm.horizontalAdvance(m_label) + 20 * s)),
                     static_cast<int>(std::ceil(fm.height() + 12 * s)));
    }
    QString text() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font10());
        p.setPen(ZidurezPalette::of(this).textFaint);
        const QFontMetricsF fm(font10());
        const double s = MvTokens::interfaceScale(this);
        p.drawText(QRectF(10 * s, 8 * s, width() - 20 * s, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(m_label, Qt::ElideRight, width() - 20 * s));
    }

private:
    QFont font10() const { return kitFont(this, 10.5, 500, 0.5); }
    QString m_label;
};

// A divider entry: a hairline in the row-line colour.
class MenuDivider : public QWidget {
public:
    explicit MenuDivider(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("mv-menu-divider"));
        // The fixed height keeps spare space in the column from stretching the divider.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const double s = MvTokens::interfaceScale(this);
        return QSize(static_cast<int>(std::ceil(12 * s)), static_cast<int>(std::round(9 * s)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const double s = MvTokens::interfaceScale(this);
        // Whole pixels keep the line sharp: at scale 1 the entry is 9 high and the line covers row
        // 4, with 4 pixels on either side. The thickness never drops below one pixel.
        p.fillRect(QRectF(6 * s, std::floor(height() / 2.0), width() - 12 * s, std::max(1.0, std::round(s))),
                   ZidurezPalette::of(this).rowLine());
    }
};

// The panel of an open menu: the entries in a scrolling column inside a rounded box.
class MenuPanel : public QWidget {
public:
    MenuPanel(const QList<MvMenuItem>& items, const MvMenuOptions& options, bool sheet, MvPopupRoute& route)
        : QWidget(&route), m_sheet(sheet), m_options(options) {
        setObjectName(QStringLiteral("mv-menu-panel"));
        m_scroll = new QScrollArea(this);
        mvMakeBareScroll(m_scroll, QStringLiteral("mv-menu-scroll"));
        auto* column = new QWidget;
        column->setAutoFillBackground(false);
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The tap callbacks hold a guarded pointer, so a tap that comes after the route has gone
        // does nothing.
        QPointer<MvPopupRoute> r = &route;
        for (const MvMenuItem& item : items) {
            QWidget* entry = nullptr;
            switch (item.kind) {
            case MvMenuKind::heading: entry = new MenuHeading(item.label, column); break;
            case MvMenuKind::divider: entry = new MenuDivider(column); break;
            case MvMenuKind::item: {
                // Both values must be valid, since two invalid QVariants compare equal: without
                // the checks, a menu with no selection would mark every item that has no value.
                const bool selected = options.selected.isValid() && item.value.isValid()
                    && options.selected == item.value;
                auto* row = new MvMenuRow(item, selected, sheet, column);
                const QVariant value = item.value;
                row->setOnTap([r, value] { if (r) r->pop(value); });
                // The row itself is remembered even when a decorator wraps it, because key
                // navigation and width measuring work on rows, not on their wrappers.
                m_rows.append(row);
                entry = row;
                if (item.decorator) {
                    QWidget* decorated = item.decorator(row, MvMenuItemSlot::row);
                    // A decorator that returns null leaves the plain row in place.
                    if (decorated) entry = decorated;
                }
                break;
            }
            }
            layout->addWidget(entry);
        }
        // Takes up any spare height, so the entries stay together at the top.
        layout->addStretch(1);
        // The layout has to be in place before this call, or the column would not be shown
        // properly by the scroll area.
        m_scroll->setWidget(column);
        // Needed a second time: setWidget() turns the automatic background back on, which would
        // cover the panel's painted surface.
        column->setAutoFillBackground(false);
        // Arrow keys move through the rows, wherever the focus is inside the menu: the route
        // holds it while the menu opens, a row once the keys reached one.
        route.installEventFilter(this);
        m_scroll->installEventFilter(this);
        for (MvMenuRow* row : std::as_const(m_rows)) row->installEventFilter(this);
    }

    // Returning true ends the delivery of the key, so the scroll area does not also scroll on an
    // arrow that moved the focus.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && moveFocus(static_cast<QKeyEvent*>(event))) return true;
        return QWidget::eventFilter(watched, event);
    }

    double scale() const { return MvTokens::interfaceScale(this); }
    double inset() const { return 4 * scale(); }
    // A sheet keeps 16 free at the top for its handle, which is painted from 4 to 8.
    double topInset() const { return (m_sheet ? 16 : 4) * scale(); }

    // Works out the box in design units, converts it to pixels, then fits the width to the entries
    // and the height to the width. Both are finally cut to what the window allows.
    QSize panelSize(QSizeF window) const {
        // The box's lengths are the kit's design lengths, zoomed with the rest; the window's are
        // its own pixels (an anchor's width already is).
        const double s = scale();
        // The anchor's width is in pixels, so it is divided by the scale here and multiplied back
        // below: 300 pixels at scale 1.5 become 200, then 300 again. A width from the options is
        // already a design length.
        const std::optional<double> asked = m_options.matchAnchorWidth
            ? (m_anchorWidth ? std::optional<double>(*m_anchorWidth / s) : std::nullopt) : m_options.width;
        MvMenuPanelBox box = mvMenuPanelBox(m_sheet, asked, m_options.maxHeight, window / s);
        box.minWidth *= s;
        box.maxWidth *= s;
        box.maxHeight *= s;
        double width = box.maxWidth;
        // Measuring is needed only when the width is free to vary. A sheet or a requested width
        // has equal limits, so its width is already settled.
        if (!m_sheet && box.minWidth != box.maxWidth) {
            int widest = 0;
            for (const QWidget* w : m_scroll->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                widest = std::max(widest, w->sizeHint().width());
            // Rows are measured on their own as well, because a decorator's size hint need not
            // reflect the full width of the row inside it.
            for (const MvMenuRow* row : m_rows) widest = std::max(widest, row->naturalWidth());
            // A column that scrolls gives up the scroll bar's width: the rows keep their own.
            const double maxHeight = std::min(box.maxHeight, mvMenuPanelLimit(window).height());
            const double tall = topInset() + inset() + contentHeight(widest);
            const int bar = tall > maxHeight ? m_scroll->verticalScrollBar()->sizeHint().width() : 0;
            // At scale 1 without a scroll bar, a widest entry of 180 gives 188; one of 300 would
            // give 308 and is held to the default maximum of 280, where its text is elided.
            width = std::clamp(widest + 2 * inset() + bar, box.minWidth, box.maxWidth);
        }
        width = std::min(width, mvMenuPanelLimit(window).width());
        // The height is taken at the final width, since entries whose height depends on their
        // width may have become taller.
        const double natural = topInset() + inset() + contentHeight(static_cast<int>(width - 2 * inset()));
        const double height = std::min({natural, box.maxHeight, mvMenuPanelLimit(window).height()});
        return QSize(static_cast<int>(std::floor(width)), static_cast<int>(std::ceil(std::max(0.0, height))));
    }

    void setAnchorWidth(double width) { m_anchorWidth = width; }
    double radius() const { return (m_sheet ? 14 : 10) * scale(); }
    const QList<MvMenuRow*>& rows() const { return m_rows; }

protected:
    void resizeEvent(QResizeEvent*) override {
        const int top = static_cast<int>(topInset());
        const int side = static_cast<int>(std::round(inset()));
        // The side inset serves as the bottom inset too. The limits at 0 avoid negative sizes
        // while the panel is smaller than its insets.
        m_scroll->setGeometry(side, top, std::max(0, width() - 2 * side), std::max(0, height() - top - side));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        mvPaintOutlinedBox(p, QRectF(rect()), palette.border, palette.surface, radius());
        if (m_sheet) {
            p.setPen(Qt::NoPen);
            p.setBrush(palette.border);
            const double s = scale();
            // The handle is centred: on a sheet 384 wide at scale 1 it runs from 174 to 210.
            p.drawRoundedRect(QRectF((width() - 36 * s) / 2.0, 4 * s, 36 * s, 4 * s), 2 * s, 2 * s);
        }
    }

private:
    // Returns true when the key has been used up, which is also the case when no row can take the
    // focus. Other keys, and arrows with Shift, Control or similar, are left to the usual
    // handling.
    bool moveFocus(QKeyEvent* event) {
        // The keypad modifier is ignored because macOS reports it with ordinary arrow keys.
        if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        const int key = event->key();
        if (key != Qt::Key_Down && key != Qt::Key_Up && key != Qt::Key_Home && key != Qt::Key_End) return false;
        // Only active rows that are not hidden take part, so the keys step over disabled entries;
        // headings and dividers are not in m_rows at all.
        QList<MvMenuRow*> live;
        for (MvMenuRow* row : std::as_const(m_rows))
            if (row->isActive() && row->isVisibleTo(this)) live.append(row);
        event->accept();
        if (live.isEmpty()) return true;
        // Gives -1 when the focus is not on one of these rows, for example while the route still
        // holds it. Down then starts at the first row and Up at the last.
        const qsizetype current = live.indexOf(qobject_cast<MvMenuRow*>(QApplication::focusWidget()));
        qsizetype next = 0;
        if (key == Qt::Key_Home) next = 0;
        else if (key == Qt::Key_End) next = live.size() - 1;
        else if (current < 0) next = key == Qt::Key_Down ? 0 : live.size() - 1;
        else next = (current + (key == Qt::Key_Down ? 1 : -1) + live.size()) % live.size();
        live[next]->setFocus(Qt::TabFocusReason);
        // Setting the focus from code does not by itself scroll the row into view.
        m_scroll->ensureWidgetVisible(live[next], 0, 0);
        return true;
    }

    // A plain sum is exact only because the column's layout has neither spacing nor margins; if
    // either is added, it must be counted here too.
    int contentHeight(int width) const {
        int h = 0;
        const auto* layout = m_scroll->widget()->layout();
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* w = layout->itemAt(i)->widget();
            // The stretch at the end is a layout item without a widget.
            if (!w) continue;
            h += w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
        }
        return h;
    }

    bool m_sheet;
    MvMenuOptions m_options;
    std::optional<double> m_anchorWidth;
    QScrollArea* m_scroll = nullptr;
    QList<MvMenuRow*> m_rows;
};

} // namespace

// ---- entries -------------------------------------------------------------------------------------

const MvMenuItem& mvMenuDivider() {
    // Built once on first use and kept until the program ends, so the returned reference stays
    // valid.
    static const MvMenuItem divider = [] {
        MvMenuItem d;
        d.kind = MvMenuKind::divider;
        d.enabled = false;
        return d;
    }();
    return divider;
}

// Separates dangerous items from the ordinary item right before them: Rename, Delete becomes
// Rename, divider, Delete. No divider is added at the start of the list, after a heading or an
// existing divider, or between two dangerous items.
QList<MvMenuItem> mvMenuWithDangerDivider(const QList<MvMenuItem>& items) {
    QList<MvMenuItem> out;
    out.reserve(items.size());
    for (const MvMenuItem& item : items) {
        if (item.kind == MvMenuKind::item && item.tone == MvTone::danger && !out.isEmpty()) {
            const MvMenuItem& previous = out.last();
            if (previous.kind == MvMenuKind::item && previous.tone != MvTone::danger) out.append(mvMenuDivider());
        }
        out.append(item);
    }
    return out;
}

// Gives the limits in design units; the caller divides the window's size by the scale first. A
// sheet has one fixed width, so a window of 400 gives 384. An anchored panel ranges from 150 to
// 280 unless a width is given, which then becomes both limits.
MvMenuPanelBox mvMenuPanelBox(bool sheet, std::optional<double> width, std::optional<double> maxHeight,
                              QSizeF window) {
    MvMenuPanelBox box;
    if (sheet) {
        box.maxWidth = box.minWidth = std::max(0.0, std::min(520.0, window.width() - 16));
        box.radius = 14;
    } else {
        box.minWidth = width.value_or(150);
        box.maxWidth = width.value_or(280);
        box.radius = 10;
    }
    // A requested height is capped at 85 percent of the window, so 600 in a window of 500 becomes
    // 425. The defaults of 480 and 360 are not compared with the window here; panelSize() does
    // that.
    box.maxHeight = maxHeight ? std::min(*maxHeight, 0.85 * window.height()) : (sheet ? 480.0 : 360.0);
    return box;
}

// A window 599 wide gets a sheet, one of 600 an anchored panel. Matching the anchor's width rules
// out a sheet at any size.
bool mvMenuIsSheet(bool matchAnchorWidth, double windowWidth) { return !matchAnchorWidth && windowWidth < 600; }

// Takes the larger of the two sides, but at least `least`. In a window 800 high with an anchor
// from 300 to 340, there is 446 below and 286 above, so a least of 360 gives 446.
double mvMenuRoomBeside(const QRectF& anchor, QSizeF window, double least) {
    // The gaps mvMenuAnchoredRect keeps: 6 from the anchor, 8 from the window's edge.
    const double below = window.height() - 8 - (anchor.bottom() + 6);
    const double above = anchor.top() - 6 - 8;
    return std::max({least, below, above});
}

// ---- MvMenuRow -----------------------------------------------------------------------------------

MvMenuRow::MvMenuRow(const MvMenuItem& item, bool selected, bool sheet, QWidget* parent)
    : MvPressable(parent), m_item(item), m_selected(selected), m_sheet(sheet), m_fill(this) {
    setObjectName(QStringLiteral("mv-menu-row"));
    setActionEnabled(item.enabled);
    setSemanticsLabel(item.label);
    if (item.leading) {
        m_leading = item.leading();
        if (m_leading) m_leading->setParent(this);
    }
    if (item.trailing) {
        m_trailing = item.trailing();
        if (m_trailing) m_trailing->setParent(this);
    }
    // The leading and trailing widgets paint themselves, so the opacity set in paintSurface() does
    // not reach them; each gets an effect with the same 0.4 instead.
    if (!item.enabled) {
        for (QWidget* child : {m_leading.data(), m_trailing.data()}) {
            if (!child) continue;
            auto* effect = new QGraphicsOpacityEffect(child);
            effect->setOpacity(0.4);
            child->setGraphicsEffect(effect);
        }
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double MvMenuRow::minHeight() const { return m_sheet ? MvTokens::px(this, 46) : MvTokens::hRow(this); }

QMarginsF MvMenuRow::padding() const {
    return (m_sheet ? QMarginsF(12, 8, 12, 8) : QMarginsF(8, 4, 8, 4)) * MvTokens::interfaceScale(this);
}

QFont MvMenuRow::labelFont() const { return kitFont(this, 13); }
QFont MvMenuRow::smallFont() const { return kitFont(this, 11); }

// Danger takes the constant of this file, which is the same in every theme; the neutral tone
// follows the palette.
QColor MvMenuRow::contentColor() const {
    if (m_item.tone == MvTone::danger) return kDanger;
    if (m_item.tone != MvTone::neutral) return MvToneColors::color(m_item.tone);
    return ZidurezPalette::of(this).text;
}

QColor MvMenuRow::targetBackground() const {
    const MvPressState s = pressState();
    const ZidurezPalette p = ZidurezPalette::of(this);
    // Hover and visible focus come before selection, so a selected row still shows where the
    // pointer or the keys are.
    if (s.hovered || s.focusVisible) return m_item.tone == MvTone::danger ? mvWithOpacity(kDanger, 0.1) : p.hover;
    if (m_selected) return p.surfaceAlt;
    return Qt::transparent;
}

// Adds up the same parts and gaps that paintSurface() lays out, so a change in one needs the same
// change in the other. At scale 1 in an anchored menu, a selected row with an icon and a label 60
// wide needs 16 + 23 + 60 + 23 = 122.
int MvMenuRow::naturalWidth() const {
    const QMarginsF pad = padding();
    const QFontMetricsF label(labelFont());
    const QFontMetricsF small(smallFont());
    const double s = MvTokens::interfaceScale(this);
    double w = pad.left() + pad.right();
    if (m_leading) w += m_leading->sizeHint().width() + 8 * s;
    else if (m_item.icon) w += (15 + 8) * s;
    double text = label.horizontalAdvance(m_item.label);
    if (m_item.description) text = std::max(text, small.horizontalAdvance(*m_item.description));
    w += text;
    if (m_item.shortcut) w += 12 * s + small.horizontalAdvance(*m_item.shortcut);
    if (m_trailing) w += 8 * s + m_trailing->sizeHint().width();
    else if (m_item.trailingIcon || m_selected) w += (8 + 15) * s;
    return static_cast<int>(std::ceil(w));
}

QSize MvMenuRow::sizeHint() const {
    const QMarginsF pad = padding();
    double text = labelFont().pixelSize() * 1.3;
    if (m_item.description) text += smallFont().pixelSize() * 1.3;
    // The minimum height wins until the text needs more: on a sheet at scale 1, with font sizes 13
    // and 11, two lines take 31.2 and the padding 16, so 47.2 exceeds 46 and the row becomes 48
    // high.
    const double h = std::max(minHeight(), pad.top() + pad.bottom() + text);
    return QSize(naturalWidth(), static_cast<int>(std::ceil(h)));
}

void MvMenuRow::resizeEvent(QResizeEvent*) { placeChildren(); }

void MvMenuRow::placeChildren() {
    const QMarginsF pad = padding();
    if (m_leading) {
        const QSize s = m_leading->sizeHint();
        mvPlaceChild(m_leading, QRectF(pad.left(), (height() - s.height()) / 2.0, s.width(), s.height()));
    }
    if (m_trailing) {
        const QSize s = m_trailing->sizeHint();
        mvPlaceChild(m_trailing, QRectF(width() - pad.right() - s.width(), (height() - s.height()) / 2.0,
                                        s.width(), s.height()));
    }
}

// Places the parts from both edges inwards and leaves the label and description what remains. Each
// part moves `left` or `right` past itself and its gap, so the order of the blocks decides the
// layout.
void MvMenuRow::paintSurface(QPainter& p, const QRectF& rect, const MvPressState&) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const QColor fill = m_fill.resolve(targetBackground(), MvMotion::d(this, kRowFade), MvCurve::easeInOut);
    // Set before anything is drawn, so it fades the fill, icons and texts of a disabled row alike.
    if (!m_item.enabled) p.setOpacity(0.4);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const double s = MvTokens::interfaceScale(this);
    p.drawRoundedRect(rect, 6 * s, 6 * s);

    const QMarginsF pad = padding();
    double left = rect.left() + pad.left();
    double right = rect.right() - pad.right();
    const QColor content = contentColor();
    if (m_leading) {
        left += m_leading->width() + 8 * s;
    } else if (m_item.icon) {
        p.setFont(mvIconFont(15 * s));
        p.setPen(m_item.tone == MvTone::neutral ? palette.textSecondary : content);
        mvDrawGlyph(p, QRectF(left, rect.top(), 15 * s, rect.height()), *m_item.icon);
        left += (15 + 8) * s;
    }
    // Trailing part, from the right edge inwards.
    if (m_trailing) {
        right -= m_trailing->width() + 8 * s;
    } else if (m_item.trailingIcon || m_selected) {
        p.setFont(mvIconFont(15 * s));
        p.setPen(m_item.trailingIcon ? palette.textFaint : palette.accent);
        const MvGlyph glyph = m_item.trailingIcon ? *m_item.trailingIcon : MvGlyphs::check;
        mvDrawGlyph(p, QRectF(right - 15 * s, rect.top(), 15 * s, rect.height()), glyph);
        right -= (15 + 8) * s;
    }
    const QFont small = smallFont();
    const QFontMetricsF sfm(small);
    if (m_item.shortcut) {
        const double w = sfm.horizontalAdvance(*m_item.shortcut);
        p.setFont(small);
        p.setPen(palette.textFaint);
        p.drawText(QRectF(right - w, rect.top(), w, rect.height()), Qt::AlignVCenter | Qt::AlignRight,
                   *m_item.shortcut);
        right -= w + 12 * s;
    }
    const QFont label = labelFont();
    const QFontMetricsF lfm(label);
    const double lineL = label.pixelSize() * 1.3;
    const double lineS = small.pixelSize() * 1.3;
    const double block = lineL + (m_item.description ? lineS : 0);
    // Centres the label and the description as one block, so a row without a description has its
    // label in the middle.
    double y = rect.top() + (rect.height() - block) / 2;
    // Very narrow rows could otherwise give a negative width for the text.
    const double room = std::max(0.0, right - left);
    p.setFont(label);
    p.setPen(content);
    p.drawText(QRectF(left, y, room, lineL), Qt::AlignVCenter | Qt::AlignLeft,
               lfm.elidedText(m_item.label, Qt::ElideRight, room));
    if (m_item.description) {
        y += lineL;
        p.setFont(small);
        p.setPen(palette.textFaint);
        p.drawText(QRectF(left, y, room, lineS), Qt::AlignVCenter | Qt::AlignLeft,
                   sfm.elidedText(*m_item.description, Qt::ElideRight, room));
    }
}

// ---- showMvMenu ----------------------------------------------------------------------------------

QCoro::Task<std::optional<QVariant>> showMvMenuValue(QWidget* context, QList<MvMenuItem> items,
                                                     MvMenuOptions options) {
    if (!context) co_return std::nullopt;
    QWidget* window = context->window();
    const QRectF anchor = mvAnchorRect(context);
    const bool sheet = mvMenuIsSheet(options.matchAnchorWidth, window->width());
    const ZidurezPalette palette = ZidurezPalette::of(context);
    const QList<MvMenuItem> entries = mvMenuWithDangerDivider(items);

    MvPopupRoute::Options route;
    route.entrance = sheet ? MvPopupRoute::Entrance::slide : MvPopupRoute::Entrance::grow;
    route.duration = std::chrono::milliseconds(160);
    route.barrierColor = sheet ? mvWithOpacity(QColor(0, 0, 0), palette.isDark ? 0.5 : 0.3) : QColor(Qt::transparent);
    route.barrierLabel = QCoreApplication::translate("MvMenu", "Close menu");
    route.shadows = mvCardShadows(palette);
    route.radius = sheet ? 14 : 10;
    // No row is focused at the start; the first arrow key picks one in moveFocus().
    route.focusFirst = false;

    // Both callbacks capture copies, so they do not depend on this coroutine's locals.
    MvPopupRoute::Builder builder = [entries, options, sheet, anchor](MvPopupRoute& r) -> QWidget* {
        auto* panel = new MenuPanel(entries, options, sheet, r);
        if (options.matchAnchorWidth) panel->setAnchorWidth(anchor.width());
        return panel;
    };
    MvPopupRoute::Placer placer = [sheet, anchor](QSize window, QWidget* page) {
        // The cast relies on the builder above, which returns nothing but a MenuPanel.
        const QSize size = static_cast<MenuPanel*>(page)->panelSize(QSizeF(window));
        const QRectF r = sheet ? mvMenuSheetRect(QSizeF(size), QSizeF(window))
                               : mvMenuAnchoredRect(anchor, QSizeF(size), QSizeF(window));
        return QRect(QPoint(static_cast<int>(std::round(r.x())), static_cast<int>(std::round(r.y()))), size);
    };
    QPointer<MvPopupRoute> opened = MvPopupRoute::open(context, route, builder, placer);
    QCoro::Task<MvPopupRoute::Result> waiting = mvAwaitPopup(opened);
    const MvPopupRoute::Result result = co_await std::move(waiting);
    // An item without a value gives the same outcome as closing the menu without a choice, so
    // callers that must react to an item have to give it a valid value.
    if (!result || !result->isValid()) co_return std::nullopt;
    co_return result;
}

// ---- MvMenuButton --------------------------------------------------------------------------------

MvMenuButton::MvMenuButton(QList<MvMenuItem> items, Builder builder, QWidget* parent)
    : QWidget(parent), m_items(std::move(items)) {
    setObjectName(QStringLiteral("mv-menu-button"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<MvMenuButton> self = this;
    if (builder) {
        // The trigger receives a guarded callback and may therefore call it even after the button
        // has gone.
        m_trigger = builder([self] { if (self) self->open(); });
        if (m_trigger) layout->addWidget(m_trigger);
    }
}

void MvMenuButton::open() {
    MvMenuOptions options;
    options.selected = m_selected;
    options.width = m_width;
    if (m_takesRoom && window()) {
        // In the kit's lengths, as the panel reads its limits.
        const double s = MvTokens::interfaceScale(this);
        // The room is worked out in pixels and divided by the scale, because the panel multiplies
        // its limits again: 600 pixels at scale 1.5 are passed as 400. The 360 is the panel's
        // default height, used as the minimum.
        options.maxHeight = mvMenuRoomBeside(mvAnchorRect(this), QSizeF(window()->size()), 360 * s) / s;
    }
    // The items and options are passed by value, so changes to the button while the menu is open
    // do not affect that menu.
    detach(run(QPointer<MvMenuButton>(this), m_items, options));
}

QCoro::Task<> MvMenuButton::run(QPointer<MvMenuButton> self, QList<MvMenuItem> items, MvMenuOptions options) {
    if (!self) co_return;
    QCoro::Task<std::optional<QVariant>> menu = showMvMenuValue(self.data(), std::move(items), std::move(options));
    const std::optional<QVariant> chosen = co_await std::move(menu);
    // The button may have been destroyed while the menu was open, and a dismissed menu yields no
    // value; in both cases the callback is not called.
    if (!self || !chosen) co_return;
    if (self->m_onSelected) self->m_onSelected(*chosen);
}

} // namespace zidurez
