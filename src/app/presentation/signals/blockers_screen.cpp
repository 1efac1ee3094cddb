/*
 * Shows the blocked tasks as collapsible cards of tiles, narrowed by a search field and four
 * selects, and removes a blocker with an offer to undo it. The controller holds the filters and
 * the collapsed sections: the widgets write their changes there, and its changed signal runs
 * refresh(), which filters the tasks, groups them and hands the sections to the rebuild methods.
 * Those reuse what still fits, with tiles kept by task id, cards by section id, and signatures
 * guarding the filter bar and the empty state. Heights settle from the inside out, tile, rows,
 * card and then page, so that a change is laid out in one pass. The callbacks hold guarded
 * pointers, since a press or a finished write may come after the page is gone.
 */
#include "app/presentation/signals/blockers_screen.h"
#include "app/ui/mv_page.h"
#include "app/ui/mv_route.h"

#include "app/core/detach.h"
#include "app/models/task_draft.h"
#include "app/presentation/signals/ai_signal_views.h"
#include "app/presentation/common/feature_widgets.h"
#include "app/presentation/task_tools/task_context_menu.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_list.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"
#include "app/ui/mv_pressable.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <cmath>

namespace zidurez {

using features::button;
using features::textLabel;

namespace {

constexpr MvGlyph kBlockerGlyph{0xE10B};
constexpr MvGlyph kUnblockGlyph{0xE10C};
constexpr MvGlyph kBlockersClearGlyph{0xE3B5};
constexpr MvGlyph kBlockersSearchGlyph{0xE151};
constexpr MvGlyph kBlockersInfoGlyph{0xE0F9};
constexpr MvGlyph kBlockersGroupGlyph{0xE0D7};
constexpr MvGlyph kBlockersSprintGlyph{0xE423};
constexpr MvGlyph kBlockersPersonGlyph{0xE19F};
constexpr MvGlyph kBlockersCalendarGlyph{0xE063};
constexpr MvGlyph kBlockersSubtaskGlyph{0xE559};
constexpr MvGlyph kBlockersArrowGlyph{0xE06F};
constexpr MvGlyph kBlockersChevronGlyph{0xE06D};
// These two colours are fixed, opaque ARGB values; the other colours on the page are taken from
// the palette.
constexpr QRgb kBlockerIconColor = 0xFFC98A1B;
constexpr QRgb kBlockerOverdueColor = 0xFFD0443A;
// An exclusive bound: a tile 519 wide is narrow, one 520 wide is not.
constexpr int kTileNarrowBelow = 520;
// Used both between the cells of a row and between the rows of the bar.
constexpr int kBarGap = 8;

// A name made of spaces counts as missing and gives way to the email. A name that is used is
// returned as it stands, not trimmed.
QString personLabel(const FocusAssignee &person) {
    return person.name().trimmed().isEmpty() ? person.email() : person.name();
}

// One item of a tile's meta line: a small icon and a text, both in one colour.
QWidget *blockerMeta(MvGlyph glyph, const QString &text, const QColor &color, const QString &name, QWidget *parent) {
    auto *item = new QWidget(parent);
    item->setObjectName(name);
    // Hover and presses pass through to the tile beneath, so the whole tile reacts as one surface.
    item->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new MvAiGlyph(glyph, 12, color, item));
    // The tile finds this label again by its type, to change the text in place, so an item must
    // hold one MvTextLabel and no more.
    auto *label = new MvTextLabel(text, item);
    label->setStyle(MvText::caption(color));
    label->setMaxLines(1);
    row->addWidget(label);
    return item;
}

// Lays a made or changed tile out at once, deepest widget first. Each layout that settles tells the
// layout of its parent, which would otherwise settle one pass of the event loop later: a tile nests
// four levels of layouts, so a change took as many passes, each measuring the card's rows again.
void settleLayouts(QWidget *root) {
    // Goes down through child widgets even when they have no layout of their own, then settles
    // this widget, whose size hint rests on theirs.
    for (QObject *child : root->children())
        if (child->isWidgetType()) settleLayouts(static_cast<QWidget *>(child));
    if (QLayout *layout = root->layout()) layout->activate();
}

} // namespace

// ---- filter bar ----------------------------------------------------------------------------------

// The filter selects, four to a row from 640 wide and two below, and the clear button after them.
class BlockerFilterBar : public QWidget {
public:
    explicit BlockerFilterBar(QWidget *parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("blockers-filter-bar"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // The order of the selects is the order of the cells. The clear button must not be null here.
    // Parts are given before the bar is shown, as Qt does not reveal a child along with a parent
    // that is already visible.
    void setParts(QList<MvSelect *> selects, QWidget *clear) {
        m_selects = std::move(selects);
        m_clear = clear;
        for (MvSelect *w : m_selects) w->setParent(this);
        m_clear->setParent(this);
        updateGeometry();
    }
    static int columnsFor(int width) { return width >= 640 ? 4 : 2; }
    int columns() const { return columnsFor(width()); }
    bool hasHeightForWidth() const override { return true; }
    // Measures without moving anything, through the same routine that places the parts, so that
    // the height asked for and the height used agree.
    int heightForWidth(int width) const override { return arrange(width, false); }
    // Without a width yet, the height is worked out for 640, the narrowest width with four
    // columns.
    QSize sizeHint() const override { return {640, arrange(width() > 0 ? width() : 640, false)}; }
    // For changes that keep the bar's width, such as the clear button coming or going: they bring
    // no resize event, so the parts would stay where they were.
    void relayout() { place(); }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    // The page's column does not ask for a height by width: the bar holds the height its rows need.
    void place() {
        // The comparison below ends a loop: a new minimum makes the parent lay out again, which
        // can resize the bar and bring control back here.
        const int needed = arrange(width(), true);
        if (minimumHeight() != needed) {
            setMinimumHeight(needed);
            updateGeometry();
        }
    }
    // Walks the selects row by row and returns the total height; `apply` also moves the widgets.
    // At 500 wide there are two columns, so four selects of height 32 make two rows: 32 + 8 + 32 =
    // 72, before the clear button.
    int arrange(int width, bool apply) const {
        const int columns = columnsFor(width);
        // At 640 wide a cell is (640 - 3 * 8) / 4 = 154. The division drops the remainder, leaving
        // up to three pixels free at the right. A width smaller than the gaps would give a
        // negative cell, hence the floor of 0.
        const int cell = std::max(0, (width - (columns - 1) * kBarGap) / columns);
        int x = 0, y = 0, rowHeight = 0, index = 0;
        for (MvSelect *select : m_selects) {
            // The index test keeps the first select from starting a second row above which nothing
            // stands.
            if (index > 0 && index % columns == 0) {
                x = 0;
                y += rowHeight + kBarGap;
                rowHeight = 0;
            }
            // Each select takes its cell's width: only its height is asked, not its text measured.
            const int h = select->heightHint();
            if (apply) select->setGeometry(x, y, cell, h);
            x += cell + kBarGap;
            rowHeight = std::max(rowHeight, h);
            ++index;
        }
        // isHidden() tells whether the button itself was hidden. isVisible() would also be false
        // while the page is not shown, and the bar would then be measured without the button.
        if (m_clear && !m_clear->isHidden()) {
            const QSize hint = m_clear->sizeHint();
            // `x` already includes the gap after the last select. After a full row at 640 it is 4
            // * (154 + 8) = 648, past the edge, so the button takes a row of its own; after a
            // part-filled row it may still fit beside the selects.
            if (x + hint.width() > width) {
                x = 0;
                y += rowHeight + kBarGap;
                rowHeight = 0;
            }
            // Beside selects the button is centred on their row. On a row of its own rowHeight is
            // 0, the offset would be negative, and the floor puts it at the top.
            if (apply) m_clear->setGeometry(x, y + std::max(0, (rowHeight - hint.height()) / 2), hint.width(), hint.height());
            rowHeight = std::max(rowHeight, hint.height());
        }
        return y + rowHeight;
    }

    QList<MvSelect *> m_selects;
    QPointer<QWidget> m_clear;
};

// ---- section card --------------------------------------------------------------------------------

// The rows of a card. Every change of a row (or of the list) passes through invalidate(): the
// generation tells the card's body that the heights it measured are gone.
class BlockerCardRows : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    // Qt calls this when a laid-out widget reports a new size hint as well as when items come and
    // go, so both kinds of change count up the generation.
    void invalidate() override {
        ++m_generation;
        QVBoxLayout::invalidate();
    }
    quint64 generation() const { return m_generation; }

private:
    quint64 m_generation = 0;
};

// The body of a card, shown from the top down to a share of its height while it opens or closes.
class BlockerCardBody : public QWidget {
public:
    // `rows` must be the layout of `inner`: its generation is what tells innerHeight() that a
    // stored height is out of date. The body takes `inner` as its child and so owns it.
    BlockerCardBody(QWidget *inner, BlockerCardRows *rows, QWidget *parent)
        : QWidget(parent), m_inner(inner), m_rows(rows) {
        inner->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void setReveal(double reveal) {
        // Clamped so that a value outside the range can neither give a negative height nor show
        // empty room under the rows.
        const double next = std::clamp(reveal, 0.0, 1.0);
        // Every refresh presents every card: an unchanged reveal leaves the page's layout alone.
        if (next == m_reveal && isVisibleTo(parentWidget()) == (next > 0)) return;
        m_reveal = next;
        // At 0 the body is hidden rather than left with no height, so the tiles of a closed card
        // cannot take the keyboard focus.
        setVisible(m_reveal > 0);
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    // Rounded up: rows of 101 at half reveal give 50.5, so 51. Any reveal above 0 thus shows at
    // least one pixel of a card that has rows.
    int heightForWidth(int width) const override { return int(std::ceil(innerHeight(width) * m_reveal)); }
    QSize sizeHint() const override { return {m_inner->sizeHint().width(), heightForWidth(width())}; }

protected:
    void resizeEvent(QResizeEvent *event) override {
        // The rows get their full height whatever the reveal is, and the shorter body cuts them
        // off at the bottom. The steps of the animation therefore change no tile's size and lay no
        // tile out again.
        m_inner->setGeometry(0, 0, width(), innerHeight(width()));
        // The size hint follows the width, and the page's least height is taken from it: a new width
        // makes the hint measured at the old one stale (a page made narrow would keep its length).
        if (event->oldSize().width() != width()) updateGeometry();
    }

private:
    // The page asks every card's height at more than one width on each pass (with and without the
    // scroll bar, whole and less the margins); the rows' layout keeps only the last width. The
    // heights of a few widths are kept until a row changes, so that one changed card does not
    // measure the rows of all the others again.
    int innerHeight(int width) const {
        // Compared for a difference, not for order: any number of changes since the last measuring
        // empties the store once.
        if (m_measuredAt != m_rows->generation()) {
            m_measuredAt = m_rows->generation();
            m_heights.clear();
        }
        for (const auto &[w, h] : m_heights)
            if (w == width) return h;
        // An inner widget whose height does not depend on its width is asked for its plain size
        // hint.
        const int h = m_inner->hasHeightForWidth() ? m_inner->heightForWidth(width) : m_inner->sizeHint().height();
        // Four widths are held; a fifth pushes out the one measured first, not the one used least.
        if (m_heights.size() >= 4) m_heights.removeFirst();
        m_heights.append({width, h});
        return h;
    }
    QWidget *m_inner;
    BlockerCardRows *m_rows;
    // Starts equal to a fresh layout's generation, which does no harm: the store of heights is
    // empty, so the first question is measured anyway.
    mutable quint64 m_measuredAt = 0;
    mutable QList<QPair<int, int>> m_heights;
    double m_reveal = 1;
};

// The pressable header of a card: the group's dot, title and count, and the turning chevron.
class BlockerCardHeader : public MvPressable {
public:
    // The header paints itself and holds no child labels, so a change of its content costs a
    // repaint and no layout.
    explicit BlockerCardHeader(QWidget *parent) : MvPressable(parent), m_fill(this) {
        setMinimumHeight(44);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // `turn` is counted in full circles: 0 for a closed card, 0.5 for an open one, and values
    // between while it moves.
    void setContent(const QString &title, std::optional<QColor> dot, int count, bool indicator, double turn) {
        // Every refresh presents every card: an unchanged header is not painted again.
        if (title == m_title && dot == m_dot && count == m_count && indicator == m_indicator && turn == m_turn) return;
        m_title = title;
        m_dot = dot;
        m_count = count;
        m_indicator = indicator;
        m_turn = turn;
        update();
    }
    // The step of the opening animation, which changes nothing but the chevron's angle.
    void setTurn(double turn) {
        m_turn = turn;
        update();
    }
    QSize sizeHint() const override { return {200, 44}; }

protected:
    void paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) override {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The fill fades between transparent and the hover colour, and the hover colour is wanted
        // only while the header is active as well as hovered.
        const QColor fill = m_fill.resolve(state.hovered && isActive() ? palette.hover : QColor(Qt::transparent),
                                           MvMotion::d(this, std::chrono::milliseconds(150)), MvCurve::easeInOut);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRect(rect);
        mvFocusRing(p, rect.adjusted(2, 2, -2, -2), 8, state.focusVisible);
        // The dot, the chevron and their room zoom with the interface, as the texts do.
        const double s = MvTokens::interfaceScale(this);
        // `x` runs from the left: at scale 1 the dot covers 16 to 25 and the title starts at 35.
        double x = 16 * s;
        p.setBrush(m_dot.value_or(palette.textFaint));
        p.drawEllipse(QRectF(x, rect.center().y() - 4.5 * s, 9 * s, 9 * s));
        x += (9 + 10) * s;
        // `right` runs inward from the right edge. At scale 1 and 600 wide the chevron covers 570
        // to 586, the count ends at 560, and a count 8 wide lets the title run to 540. Without an
        // indicator the count moves out to 586.
        double right = rect.width() - 14 * s;
        if (m_indicator) {
            const QPointF c(right - 8 * s, rect.center().y());
            p.save();
            // The origin is moved to the chevron's centre so that it turns on the spot; restore()
            // puts the coordinates back for the texts.
            p.translate(c);
            p.rotate(360.0 * m_turn);
            p.setFont(mvIconFont(this, 16));
            p.setPen(palette.textFaint);
            mvDrawGlyph(p, QRectF(-8 * s, -8 * s, 16 * s, 16 * s), kBlockersChevronGlyph);
            p.restore();
            right -= (16 + 10) * s;
        }
        const QFont countFont = MvText::caption(palette.textFaint, 500).font(this, font());
        const QString count = QString::number(m_count);
        const double cw = QFontMetricsF(countFont).horizontalAdvance(count);
        p.setFont(countFont);
        p.setPen(palette.textFaint);
        p.drawText(QRectF(right - cw, 0, cw + 1, rect.height()), Qt::AlignVCenter | Qt::AlignRight, count);
        right -= cw + 12 * s;
        const QFont titleFont = MvText::body(palette.text, 600).font(this, font());
        p.setFont(titleFont);
        p.setPen(palette.text);
        // What the chevron and the count leave goes to the title, which is shortened to fit. In a
        // very narrow header `right` can fall below `x`, and the width is then held at 0.
        const QString elided = QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, std::max(0.0, right - x));
        p.drawText(QRectF(x, 0, std::max(0.0, right - x), rect.height()), Qt::AlignVCenter | Qt::AlignLeft, elided);
    }

private:
    MvColorAnim m_fill;
    QString m_title;
    std::optional<QColor> m_dot;
    int m_count = 0;
    bool m_indicator = true;
    double m_turn = 0.5;
};

// One section of the page: a header that opens and closes it, and a body with the tiles. A single
// animated value, 0 for closed and 1 for open, drives both the height shown and the chevron's
// angle. present() is called on each rebuild and compares before it sets, so that an unchanged
// card costs neither a repaint nor a layout. The tiles are made by the page; the card puts them in
// order and draws the lines between them.
class BlockerSectionCard : public QWidget {
public:
    BlockerSectionCard(const QString &id, QWidget *parent) : QWidget(parent), m_open(this, 1) {
        setObjectName(QStringLiteral("blocker-section-") + id);
        auto *column = new QVBoxLayout(this);
        // The margin of one pixel keeps the header and the tiles off the border that paintEvent()
        // draws.
        column->setContentsMargins(1, 1, 1, 1);
        column->setSpacing(0);
        m_header = new BlockerCardHeader(this);
        m_header->setObjectName(QStringLiteral("blocker-section-header-") + id);
        column->addWidget(m_header);
        m_inner = new QWidget;
        m_inner->setObjectName(QStringLiteral("blocker-section-body-") + id);
        m_rows = new BlockerCardRows(m_inner);
        m_rows->setContentsMargins(0, 0, 0, 0);
        m_rows->setSpacing(0);
        m_body = new BlockerCardBody(m_inner, m_rows, this);
        column->addWidget(m_body);
        // Body and chevron are moved from the same step, so they cannot drift apart.
        m_open.onStep = [this] {
            m_body->setReveal(m_open.value());
            m_header->setTurn(0.5 * m_open.value());
        };
    }

    // True when the card's rows changed.
    bool present(const BlockerSection &section, bool searching, bool collapsed, std::function<void(bool)> toggle,
              const QList<QWidget *> &tiles, bool tileRemade) {
        // A search opens the card without touching the saved state: once the query is cleared, a
        // collapsed section closes again.
        m_expanded = searching || !collapsed;
        std::optional<QColor> dot;
        if (section.group) dot = hexColorOrNone(section.group->color());
        const int count = int(section.tasks.size());
        const QString countLabel = count == 1 ? QCoreApplication::translate("BlockersScreen", "1 task") : QCoreApplication::translate("BlockersScreen", "%1 tasks").arg(count);
        // Each accessible text set raises an accessibility event, even an unchanged one.
        const QString label = section.title + QStringLiteral(", ") + countLabel;
        if (m_header->accessibleName() != label) m_header->setSemanticsLabel(label);
        const QString state = mvAccessibleState(m_expanded ? MvAccessibleState::expanded : MvAccessibleState::collapsed);
        if (m_header->accessibleDescription() != state) m_header->setAccessibleDescription(state);
        // Setting the action repaints the header: it is set again only when what a press does changes
        // (the toggle itself is the same for the card's whole life).
        const int tapMode = searching ? 0 : collapsed ? 1 : 2;
        // The modes are 0 for a header that does nothing during a search, 1 for a collapsed card
        // and 2 for an expanded one.
        if (tapMode != m_tapMode) {
            m_tapMode = tapMode;
            if (searching) {
                // With an empty action a press cannot save a state that the search is overriding.
                m_header->setOnTap({});
            } else {
                const bool wasCollapsed = collapsed;
                // The toggle takes the state wanted, not the present one: a collapsed card calls
                // toggle(false), an expanded one toggle(true).
                m_header->setOnTap([toggle, wasCollapsed] { toggle(!wasCollapsed); });
            }
        }
        const double target = m_expanded ? 1 : 0;
        // The target is compared, not the current value: a refresh that comes while the card is
        // opening lets the animation run on instead of starting it anew.
        if (m_open.target() != target) m_open.animateTo(target, MvMotion::d(this), MvCurve::easeInOutCubic);
        // Both the header and the body get the animation's present value, not its end, so a
        // refresh halfway causes no jump.
        m_header->setContent(section.title, dot, count, !searching, 0.5 * m_open.value());
        m_body->setReveal(m_open.value());
        // The tiles are laid in again only when the card's list changed. A list that only had some
        // tiles made again (their task changed) swaps those in place: the other rows keep their
        // layout items and the heights measured for them.
        if (tiles != m_tiles && tiles.size() == m_tiles.size() && swapChangedTiles(tiles)) {
            m_body->updateGeometry();
        } else if (tiles != m_tiles) {
            // takeAt() hands over the layout item but not its widget. The dividers are not in
            // `tiles`, so they go here, and fresh ones are made below.
            while (QLayoutItem *item = m_rows->takeAt(0)) {
                if (QWidget *w = item->widget(); w && !tiles.contains(w)) w->deleteLater();
                delete item;
            }
            for (QWidget *tile : tiles) {
                // A divider goes before each tile, the first one included, so the header is parted
                // from the rows too. Three tiles make three dividers.
                auto *divider = new QWidget(m_inner);
                divider->setObjectName(QStringLiteral("blocker-divider"));
                divider->setFixedHeight(1);
                m_rows->addWidget(divider);
                m_rows->addWidget(tile);
                // Shown at once, because a hidden widget takes no room in a layout and would be
                // missing from the heights settled at the end of this method.
                tile->show();
            }
            m_tiles = tiles;
            m_body->updateGeometry();
        } else if (tileRemade) {
            // A tile took new texts in place: its height may have changed.
            m_body->updateGeometry();
        } else {
            // Nothing that affects the rows' height was changed here, though the header may have
            // been; the page can then skip settling its column.
            return false;
        }
        // The rows and the card settle now rather than one pass of the event loop each.
        m_rows->activate();
        // Comes after the rows, since the card's height is made up of theirs.
        layout()->activate();
        return true;
    }
    bool expanded() const { return m_expanded; }
    BlockerCardHeader *header() const { return m_header; }
    // Puts each new tile where the tile it replaces sits; false (nothing touched) when a tile moved,
    // came or went rather than being made again.
    bool swapChangedTiles(const QList<QWidget *> &tiles) {
        // Both lists must have the same length, which present() checks first. This loop only
        // looks, so a refusal leaves the layout whole. From {a, b} to {a, c} is a swap; from {a,
        // b} to {b, a} is refused, because b is still in the old list and has moved.
        for (qsizetype i = 0; i < tiles.size(); ++i)
            if (tiles[i] != m_tiles[i] && (!m_tiles[i] || m_tiles.contains(tiles[i]) || tiles.contains(m_tiles[i]) ||
                                           m_rows->indexOf(m_tiles[i]) < 0))
                return false;
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            if (tiles[i] == m_tiles[i]) continue;
            // replaceWidget() returns the old layout item, which the caller has to delete. The old
            // widget is not deleted with it; the page sees to that, in tileFor() or at the end of
            // rebuildCards().
            delete m_rows->replaceWidget(m_tiles[i], tiles[i]);
            tiles[i]->show();
        }
        m_tiles = tiles;
        return true;
    }
    // Takes the tiles out before the card goes, so the page can lay them in elsewhere.
    void releaseTiles() {
        for (QWidget *tile : std::as_const(m_tiles))
            if (tile) tile->setParent(nullptr);
        m_tiles.clear();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        // Moved in by half a pixel so that the pen, one pixel wide, falls on the outermost pixels
        // instead of being cut by the edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(palette.border, 1));
        p.setBrush(palette.surface);
        p.drawRoundedRect(r, 12, 12);
        // The dividers between the tiles, in the row separator colour.
        p.setPen(Qt::NoPen);
        p.setBrush(palette.rowLine());
        // The dividers paint nothing themselves: they hold a line's room, and the card draws in
        // it. They are found by the object name given in present(), so the two must stay the same.
        for (QWidget *divider : m_inner->findChildren<QWidget *>(QStringLiteral("blocker-divider"), Qt::FindDirectChildrenOnly)) {
            if (!divider->isVisible()) continue;
            // Mapped afresh on each paint, as the rows' place in the card follows the layout.
            const QRect g(divider->mapTo(this, QPoint(0, 0)), divider->size());
            // While the card is partly open, a divider can lie below its visible end. In a card
            // 100 high one at 98 is drawn and one at 99 is not, as that is the row of the border.
            if (g.bottom() < height() - 1) p.drawRect(g);
        }
    }

private:
    BlockerCardHeader *m_header = nullptr;
    BlockerCardBody *m_body = nullptr;
    QWidget *m_inner = nullptr;
    BlockerCardRows *m_rows = nullptr;
    QList<QWidget *> m_tiles;
    MvValueAnim m_open;
    bool m_expanded = true;
    int m_tapMode = -1;
};

// ---- tile ----------------------------------------------------------------------------------------

namespace {

// What a tile shows, worked out from the task and the page. Two contents of the same shape (the
// same rows, meta items, colours and button) differ only in their texts and the button's busy state.
struct BlockerTileContent {
    // `name` is both the widget's object name and what tells one kind of item from another. The
    // glyph goes with the name, so sameShape() need not compare it.
    struct Meta {
        QString name;
        MvGlyph glyph;
        QString text;
        bool overdue = false;
    };
    QString title;
    QString reason;
    std::vector<Meta> meta;
    bool canUnblock = false;
    bool busy = false;

    // Decides whether a tile can be kept. A due date that slips from today to yesterday turns
    // `overdue` on, which needs another colour and so another tile; a date moved between two
    // future days changes just the text.
    bool sameShape(const BlockerTileContent &other) const {
        // The reason counts by being there or not, because its label is made only for a text that
        // is not empty.
        if (reason.isEmpty() != other.reason.isEmpty() || canUnblock != other.canUnblock || meta.size() != other.meta.size())
            return false;
        for (std::size_t i = 0; i < meta.size(); ++i)
            if (meta[i].name != other.meta[i].name || meta[i].overdue != other.meta[i].overdue) return false;
        return true;
    }
};

// One task in a card: title, reason, a line of details, and a button or an arrow. contentOf()
// turns the inputs into texts, the constructor builds widgets of just that shape, and
// showContent() later writes new texts into them. Colours, language and actions are fixed when the
// tile is made.
class BlockerTile : public MvPressable {
public:
    struct Inputs {
        explicit Inputs(TaskItem shown) : task(std::move(shown)) {}
        TaskItem task;
        std::optional<QString> sprintName;
        DateTime now;
        // When empty, the day is worked out from `now`. The page passes it ready-made, so it is
        // computed once for all the tiles of a rebuild.
        QString dayKey;
        Language language = Language::english;
        bool canUnblock = false;
        bool busy = false;
        std::function<void()> onOpen;
        std::function<void()> onUnblock;
    };

    static BlockerTileContent contentOf(const Inputs &in) {
        // The items are pushed in a fixed order, sprint, due date, people, subtasks, and absent
        // ones are left out. showContent() pairs texts with labels by that order.
        BlockerTileContent c;
        c.title = in.task.title();
        c.reason = in.task.blockingReason().value_or(QString());
        c.canUnblock = in.canUnblock;
        c.busy = in.busy;
        if (in.sprintName) c.meta.push_back({QStringLiteral("blocker-meta-sprint"), kBlockersSprintGlyph, *in.sprintName});
        if (const std::optional<QString> day = taskDueDay(in.task.dueDate())) {
            const QString label = shortDayLabel(*day, in.language);
            const QString today = in.dayKey.isEmpty() ? localDayKey(in.now) : in.dayKey;
            // The test is strict, so a task due today is not overdue.
            if (*day < today)
                c.meta.push_back({QStringLiteral("blocker-meta-due"), kBlockersCalendarGlyph,
                                  QCoreApplication::translate("BlockersScreen", "Overdue · ") + label, true});
            else
                c.meta.push_back({QStringLiteral("blocker-meta-due"), kBlockersCalendarGlyph, label});
        }
        if (!in.task.assignees().empty()) {
            QStringList people;
            for (const FocusAssignee &person : in.task.assignees()) people << personLabel(person);
            c.meta.push_back({QStringLiteral("blocker-meta-people"), kBlockersPersonGlyph, people.join(QStringLiteral(", "))});
        }
        if (in.task.subtasks() && !in.task.subtasks()->empty()) {
            const auto &subtasks = *in.task.subtasks();
            // Only the exact status "completed" counts as done: two such out of five read "2/5
            // subtasks". An empty list of subtasks gives no item at all.
            const auto done = std::count_if(subtasks.begin(), subtasks.end(),
                                            [](const Subtask &s) { return s.status() == QLatin1String("completed"); });
            c.meta.push_back({QStringLiteral("blocker-meta-subtasks"), kBlockersSubtaskGlyph,
                              QCoreApplication::translate("BlockersScreen", "%1/%2 subtasks").arg(done).arg(subtasks.size())});
        }
        return c;
    }

    // `width` is the width the tile is about to take (0 when not known yet), so that the button is
    // placed once rather than moved on the first resize.
    BlockerTile(const Inputs &in, const QString &taskId, int width, QWidget *parent = nullptr) : MvPressable(parent) {
        m_content = contentOf(in);
        setObjectName(QStringLiteral("blocker-tile-") + taskId);
        // Set once and not renewed by showContent(), so the action must look up the task when it
        // is pressed rather than hold the one the tile began with.
        setOnTap(in.onOpen);
        setSemanticsLabel(m_content.title);
        const ZidurezPalette palette = ZidurezPalette::of(parent ? parent : this);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 14, 12);
        row->setSpacing(12);
        row->addWidget(new MvAiGlyph(kBlockerGlyph, 16, QColor::fromRgba(kBlockerIconColor), this), 0, Qt::AlignTop);
        m_text = new QVBoxLayout;
        m_text->setSpacing(4);
        m_title = textLabel(m_content.title, MvText::body(palette.text, 500), QStringLiteral("blocker-tile-title"), 2);
        // The labels let the mouse through, so that a press on the text is a press on the tile.
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_text->addWidget(m_title);
        if (!m_content.reason.isEmpty()) {
            m_reason = textLabel(m_content.reason, MvText::small(palette.textSecondary), QStringLiteral("blocker-tile-reason"));
            m_reason->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_text->addWidget(m_reason);
        }
        auto *meta = new QWidget(this);
        meta->setObjectName(QStringLiteral("blocker-tile-meta"));
        meta->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *wrap = new MvWrapLayout(meta, 12, 4);
        for (const BlockerTileContent::Meta &item : m_content.meta) {
            const QColor color = item.overdue ? QColor::fromRgba(kBlockerOverdueColor) : palette.textFaint;
            QWidget *made = blockerMeta(item.glyph, item.text, color, item.name, meta);
            // One label for each item and in the same order: showContent() uses an index of this
            // list as an index into the content's items.
            m_metaLabels << made->findChild<MvTextLabel *>();
            wrap->addWidget(made);
        }
        m_hasMeta = wrap->count() > 0;
        // The holder is made even without items, but hidden, so that the text column leaves no
        // room for an empty line.
        meta->setVisible(m_hasMeta);
        m_text->addWidget(meta);
        row->addLayout(m_text, 1);
        m_trailing = new QVBoxLayout;
        m_trailing->setContentsMargins(0, 0, 0, 0);
        row->addLayout(m_trailing);
        if (m_content.canUnblock) {
            // Made without a parent here; arrange() below puts it into one of the tile's layouts,
            // which takes it in.
            m_button = button(QCoreApplication::translate("BlockersScreen", "Unblock"), MvButtonVariant::secondary,
                              QStringLiteral("blocker-unblock-") + taskId, in.onUnblock, kUnblockGlyph);
            m_button->setBusy(m_content.busy);
        }
        m_arrow = new MvAiGlyph(kBlockersArrowGlyph, 16, palette.textFaint, this);
        m_arrow->setObjectName(QStringLiteral("blocker-tile-arrow"));
        // An unknown width is taken as 600, above the bound of 520, so the tile starts in its wide
        // form.
        arrange(width > 0 ? width : 600);
    }

    // Shows new content in the tile's own rows; false (nothing touched) when the content needs
    // other rows, colours or a button the tile does not have.
    bool showContent(const BlockerTileContent &next) {
        // A check before any write: on false the caller goes on to make a new tile, and this one
        // is still as it was.
        if (!m_content.sameShape(next)) return false;
        bool texts = false;
        if (next.title != m_content.title) {
            m_title->setText(next.title);
            setSemanticsLabel(next.title);
            texts = true;
        }
        if (m_reason && next.reason != m_content.reason) {
            m_reason->setText(next.reason);
            texts = true;
        }
        // The indexes are in range for both contents, since sameShape() has found equally many
        // items in each.
        for (qsizetype i = 0; i < m_metaLabels.size(); ++i)
            if (m_metaLabels[i] && next.meta[std::size_t(i)].text != m_content.meta[std::size_t(i)].text) {
                m_metaLabels[i]->setText(next.meta[std::size_t(i)].text);
                texts = true;
            }
        // A busy state alone does not set `texts`, so it causes no new measuring of the rows.
        if (m_button && next.busy != m_content.busy) m_button->setBusy(next.busy);
        // Stored last, because the comparisons above need the former content.
        m_content = next;
        // The region around the tile and the card's rows measure the tile again.
        if (texts) {
            updateGeometry();
            if (QWidget *holder = parentWidget()) holder->updateGeometry();
        }
        return true;
    }

    bool narrowLayout() const { return m_narrow; }
    MvButton *unblockButton() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent *event) override {
        MvPressable::resizeEvent(event);
        arrange(width());
    }
    void paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) override {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        if (state.hovered || state.pressed) p.fillRect(rect, palette.hover);
        mvFocusRing(p, rect.adjusted(2, 2, -2, -2), 8, state.focusVisible);
    }

private:
    // Below 520 the button goes under the text and the arrow takes the end; from 520 the button
    // takes the end, or the arrow when there is no button.
    void arrange(int width) {
        // The width alone decides the form, so a tile that is resized on the same side of the
        // bound returns at once and nothing moves.
        const bool narrow = width < kTileNarrowBelow;
        // m_narrow starts as false, the same as the wide form. Without m_arranged the first call
        // for a wide tile would return here and leave the button and the arrow in no layout.
        if (m_arranged && narrow == m_narrow) return;
        m_arranged = true;
        m_narrow = narrow;
        if (m_button) {
            // Taken out of both columns rather than tracking which one holds it; removing a widget
            // from a layout that does not have it changes nothing.
            m_text->removeWidget(m_button);
            m_trailing->removeWidget(m_button);
        }
        m_trailing->removeWidget(m_arrow);
        if (m_button && !narrow) {
            m_trailing->addWidget(m_button, 0, Qt::AlignVCenter);
            m_arrow->hide();
        } else {
            if (m_button) m_text->addWidget(m_button, 0, Qt::AlignLeft);
            m_trailing->addWidget(m_arrow, 0, Qt::AlignVCenter);
            m_arrow->show();
        }
        // Shown after it has gone into a layout: a widget without a parent would open as a window
        // of its own.
        if (m_button) m_button->show();
    }

    BlockerTileContent m_content;
    QVBoxLayout *m_text = nullptr;
    MvTextLabel *m_title = nullptr;
    MvTextLabel *m_reason = nullptr;
    QList<QPointer<MvTextLabel>> m_metaLabels;
    QVBoxLayout *m_trailing = nullptr;
    MvButton *m_button = nullptr;
    QWidget *m_arrow = nullptr;
    bool m_hasMeta = false;
    bool m_narrow = false;
    bool m_arranged = false;
};

} // namespace

// ---- screen --------------------------------------------------------------------------------------

BlockersScreen::BlockersScreen(ZidurezController *controller, std::function<void(const TaskItem &)> onOpenTask,
                               std::function<void(const QString &)> onOpenGroup, std::function<DateTime()> now,
                               QWidget *parent)
    : ListPage(QStringLiteral("blockers-screen"), 920, parent), m_controller(controller),
      m_onOpenTask(std::move(onOpenTask)), m_onOpenGroup(std::move(onOpenGroup)), m_now(std::move(now)) {
    // The filters and the scroll the user chose stay through a change of language.
    mvMarkFollowsLanguage(this);
    const ZidurezPalette palette = ZidurezPalette::of(parent ? parent : this);
    QVBoxLayout *page = column();

    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("blockers-header"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 4);
    headerRow->setSpacing(12);
    headerRow->addWidget(new MvAiGlyph(kBlockerGlyph, 22, QColor::fromRgba(kBlockerIconColor), header), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = textLabel(QString(), MvText::heading(palette.text), QStringLiteral("blockers-title"), 1);
    titles->addWidget(m_title);
    m_count = textLabel(QString(), MvText::small(palette.textFaint), QStringLiteral("blockers-count"), 1);
    titles->addWidget(m_count);
    headerRow->addLayout(titles, 1);
    page->addWidget(header);

    // The saved query comes back with the page.
    m_search = new MvTextController(controller ? controller->blockerFiltersFor().query : QString(), this);
    MvTextFieldOptions options;
    options.controller = m_search;
    options.prefixIcon = kBlockersSearchGlyph;
    // The callbacks below can be called by parts that go after the page, so they hold a pointer
    // that turns null with it.
    QPointer<BlockersScreen> self(this);
    // The page does not filter here. It stores the text with the other filters unchanged, and the
    // list follows when refresh() runs.
    options.onChanged = [self](const QString &text) {
        if (!self) return;
        BlockerFilters::Changes changes;
        changes.query = text;
        self->setFilters(self->filters().copyWith(changes));
    };
    m_searchField = new MvTextField(options);
    m_searchField->setObjectName(QStringLiteral("blockers-search"));
    page->addWidget(m_searchField);

    m_bar = new BlockerFilterBar;
    m_groupSelect = new MvSelect;
    m_groupSelect->setExpand(true);
    m_groupSelect->setObjectName(QStringLiteral("blockers-filter-group"));
    m_groupSelect->setIcon(kBlockersGroupGlyph);
    m_sprintSelect = new MvSelect;
    m_sprintSelect->setExpand(true);
    m_sprintSelect->setObjectName(QStringLiteral("blockers-filter-sprint"));
    m_sprintSelect->setIcon(kBlockersSprintGlyph);
    m_personSelect = new MvSelect;
    m_personSelect->setExpand(true);
    m_personSelect->setObjectName(QStringLiteral("blockers-filter-person"));
    m_personSelect->setIcon(kBlockersPersonGlyph);
    m_dateSelect = new MvSelect;
    m_dateSelect->setExpand(true);
    m_dateSelect->setObjectName(QStringLiteral("blockers-filter-date"));
    m_dateSelect->setIcon(kBlockersCalendarGlyph);
    m_clear = button(QString(), MvButtonVariant::ghost, QStringLiteral("blockers-clear-filters"),
                     [self] {
                         if (self) self->clearFilters();
                     },
                     kBlockersClearGlyph);
    // In two columns this gives group and sprint above, person and date below.
    m_bar->setParts({m_groupSelect, m_sprintSelect, m_personSelect, m_dateSelect}, m_clear);
    m_groupSelect->setOnChanged([self](const QVariant &value) {
        if (!self) return;
        const QString id = value.toString();
        BlockerFilters::Changes changes;
        // The empty id is the "All groups" item and clears the filter.
        changes.groupId = id.isEmpty() ? std::optional<QString>() : std::optional<QString>(id);
        // Another group's sprint would hide everything.
        changes.sprintId = std::optional<QString>();
        self->setFilters(self->filters().copyWith(changes));
    });
    m_sprintSelect->setOnChanged([self](const QVariant &value) {
        if (!self) return;
        const QString id = value.toString();
        BlockerFilters::Changes changes;
        changes.sprintId = id.isEmpty() ? std::optional<QString>() : std::optional<QString>(id);
        self->setFilters(self->filters().copyWith(changes));
    });
    m_personSelect->setOnChanged([self](const QVariant &value) {
        if (!self) return;
        const QString id = value.toString();
        BlockerFilters::Changes changes;
        // The id is cleared first and set again only for a named person, so an earlier choice does
        // not linger beside "For me" or "Unassigned".
        changes.personId = std::optional<QString>();
        if (id.isEmpty()) changes.person = BlockerPersonScope::all;
        else if (id == QLatin1String("@mine")) changes.person = BlockerPersonScope::mine;
        else if (id == QLatin1String("@none")) changes.person = BlockerPersonScope::unassigned;
        else {
            changes.person = BlockerPersonScope::person;
            changes.personId = std::optional<QString>(id);
        }
        self->setFilters(self->filters().copyWith(changes));
    });
    m_dateSelect->setOnChanged([self](const QVariant &value) {
        if (!self) return;
        BlockerFilters::Changes changes;
        // The items carry the number of the enum value, written by rebuildFilterBar() from the
        // same enum.
        changes.date = BlockerDateScope(value.toInt());
        self->setFilters(self->filters().copyWith(changes));
    });
    page->addWidget(m_bar);

    m_emptyLayout = new QVBoxLayout;
    page->addLayout(m_emptyLayout);
    m_cardsLayout = new QVBoxLayout;
    m_cardsLayout->setSpacing(12);
    page->addLayout(m_cardsLayout);

    m_tip = new QWidget;
    m_tip->setObjectName(QStringLiteral("blockers-tip"));
    auto *tipRow = new QHBoxLayout(m_tip);
    tipRow->setContentsMargins(2, 4, 2, 0);
    tipRow->setSpacing(6);
    tipRow->addWidget(new MvAiGlyph(kBlockersInfoGlyph, 13, palette.textFaint, m_tip), 0, Qt::AlignTop);
    m_tipText = textLabel(QString(), MvText::caption(palette.textFaint));
    tipRow->addWidget(m_tipText, 1);
    page->addWidget(m_tip);
    // The stretch takes the free height below, so a short list stays at the top of the page.
    page->addStretch(1);
    // The title, the tip and the clear button were made with empty texts, and the search field
    // without a hint; this fills them, so it has to come after all four exist.
    setFixedTexts();

    // The page is the receiver, so Qt ends the connection when it is destroyed. The direct call
    // after it fills the page without waiting for the first signal.
    if (controller) connect(controller, &ZidurezController::changed, this, &BlockersScreen::refresh);
    refresh();
}

BlockersScreen::~BlockersScreen() = default;

// Holds the texts that depend on the language but not on the data, so a change of language can set
// them without rebuilding the page's frame.
void BlockersScreen::setFixedTexts() {
    m_title->setText(QCoreApplication::translate("BlockersScreen", "Blockers"));
    m_searchField->setHint(QCoreApplication::translate("BlockersScreen", "Search task or reason..."));
    m_clear->setLabel(QCoreApplication::translate("BlockersScreen", "Clear filters"));
    m_tipText->setText(QCoreApplication::translate("BlockersScreen", "Tip: open a task to review its blocker. Only tasks you have access to are shown."));
}

// Without a controller the page reads as unfiltered.
BlockerFilters BlockersScreen::filters() const { return m_controller ? m_controller->blockerFiltersFor() : BlockerFilters(); }

// Stores the filters and touches no widget; the redraw is left to refresh().
void BlockersScreen::setFilters(const BlockerFilters &filters) {
    if (m_controller) m_controller->setBlockerFilters(filters);
}

// Empties the field as well as the stored filters. The collapsed sections are kept apart from the
// filters and stay as they are.
void BlockersScreen::clearFilters() {
    m_search->setText(QString());
    setFilters(BlockerFilters());
}

QString BlockersScreen::countText() const { return m_countText; }

bool BlockersScreen::canUnblock(const TaskItem &task) const {
    if (!m_controller) return false;
    // All three conditions must hold. The answer is part of a tile's look, so when it changes the
    // next refresh gives the tile a button or takes it away.
    return m_controller->canEditTask(task) && !m_controller->uncertainTaskWrites().contains(task.id()) &&
           !m_controller->scheduleTaskBlocked(task.id());
}

void BlockersScreen::changeEvent(QEvent *event) {
    ListPage::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange) {
        // Colours and texts were taken when the parts were made: all of them are made again.
        if (event->type() == QEvent::LanguageChange && m_title) setFixedTexts();
        // Without a look tileFor() can take neither of its two shortcuts, so each tile is made
        // anew with the present colours and language.
        for (ShownTile &shown : m_tiles) shown.look.reset();
        m_emptySignature.clear();
        m_filterBarSignature.clear();
        if (m_count) {
            m_count->setStyle(MvText::small(ZidurezPalette::of(this).textFaint));
            refresh();
        }
    }
}

void BlockersScreen::refresh() {
    if (!m_controller) return;
    // Put aside while the user is on another view: the list catches up when it shows again.
    if (mvDeferWhileAside(this, [this] { refresh(); })) return;
    const BlockerFilters filters = m_controller->blockerFiltersFor();
    // A clock given to the constructor wins over the controller's. It is read once, so the whole
    // refresh works with a single moment.
    const DateTime now = m_now ? m_now() : m_controller->clock().now();
    const QString userId = m_controller->user() ? m_controller->user()->id() : QString();
    // Two lists are kept: `blocked` gives the total and the people to choose from, `shown` is what
    // passes the filters and fills the cards.
    std::vector<TaskItem> blocked;
    std::vector<TaskItem> shown;
    for (const TaskItem &task : m_controller->tasks()) {
        if (!isBlockerTask(task)) continue;
        blocked.push_back(task);
        if (matchesBlockerFilters(task, filters, now, userId)) shown.push_back(task);
    }
    m_sections = groupBlockers(shown, m_controller->groups().items(), blockerTaskOrderFrom(m_controller->sharedConfig()));
    const int v = int(shown.size());
    const int t = int(blocked.size());
    // Filters that hide nothing are not mentioned: 8 of 8 reads "8 blocked tasks", while 3 of 8
    // reads "3 of 8 blocked tasks". Singular or plural follows the total in the second form.
    if (!filters.active() || v == t) m_countText = v == 1 ? QCoreApplication::translate("BlockersScreen", "1 blocked task") : QCoreApplication::translate("BlockersScreen", "%1 blocked tasks").arg(v);
    else m_countText = (t == 1 ? QCoreApplication::translate("BlockersScreen", "%1 of %2 blocked task") : QCoreApplication::translate("BlockersScreen", "%1 of %2 blocked tasks")).arg(v).arg(t);
    if (m_count->text() != m_countText) m_count->setText(m_countText);
    // While the user types, the field already holds the stored query and is left alone. It is
    // written when the query was changed from elsewhere.
    if (m_search->text() != filters.query) m_search->setText(filters.query);
    rebuildFilterBar(filters, blocked, userId);
    // Has to follow the grouping above, because it reads m_sections to learn whether there is
    // anything to show.
    rebuildEmpty(blocked.empty(), filters);
    // A query of spaces does not count as a search, so it does not force the collapsed cards open.
    rebuildCards(m_sections, !filters.query.trimmed().isEmpty(), now);
    m_tip->setVisible(!shown.empty());
}

void BlockersScreen::rebuildFilterBar(const BlockerFilters &filters, const std::vector<TaskItem> &blocked,
                                      const QString &userId) {
    // Here and in the two lists below, the item with the empty value means no filter.
    QList<MvMenuItem> groups{MvMenuItem::of(QString(), QCoreApplication::translate("BlockersScreen", "All groups"))};
    for (const TaskGroup &group : m_controller->groups()) groups << MvMenuItem::of(group.id(), group.title());

    QList<MvMenuItem> sprints{MvMenuItem::of(QString(), QCoreApplication::translate("BlockersScreen", "All sprints"))};
    for (const Sprint &sprint : m_controller->sprints())
        if (!filters.groupId || sprint.groupId() == *filters.groupId) sprints << MvMenuItem::of(sprint.id(), sprint.name());

    QList<MvMenuItem> people{MvMenuItem::of(QString(), QCoreApplication::translate("BlockersScreen", "All assignees"))};
    // Offered only when the user is known, since it stands for that user's id.
    if (!userId.isEmpty()) people << MvMenuItem::of(QStringLiteral("@mine"), QCoreApplication::translate("BlockersScreen", "For me"));
    people << MvMenuItem::of(QStringLiteral("@none"), QCoreApplication::translate("BlockersScreen", "Unassigned"));
    QSet<QString> seen;
    // Taken from all blocked tasks, not from those shown: otherwise choosing one person would drop
    // the others from the list and leave no way to switch directly.
    for (const TaskItem &task : blocked) {
        for (const FocusAssignee &person : task.assignees()) {
            // The user is left out because "For me" already covers them, and a person on several
            // tasks is listed once.
            if (person.id() == userId || seen.contains(person.id())) continue;
            seen.insert(person.id());
            people << MvMenuItem::of(person.id(), personLabel(person));
        }
    }
    // A change that leaves the choices and the filters as they were (most task edits) leaves the bar
    // alone: setting the selects lays the bar out again.
    QString signature = QString::number(int(filters.person)) + u'|' + QString::number(int(filters.date)) + u'|' +
                        filters.groupId.value_or(QStringLiteral("-")) + u'|' + filters.sprintId.value_or(QStringLiteral("-")) +
                        u'|' + filters.personId.value_or(QStringLiteral("-"));
    for (const QList<MvMenuItem> *items : {&groups, &sprints, &people})
        for (const MvMenuItem &item : *items) signature += u'\x1f' + item.value.toString() + u'\x1e' + item.label;
    if (signature == m_filterBarSignature) return;
    m_filterBarSignature = signature;
    m_groupSelect->setItems(groups);
    // The items go in first, so that the value set here is looked for among the new ones.
    m_groupSelect->setValue(filters.groupId.value_or(QString()));
    m_sprintSelect->setItems(sprints);
    m_sprintSelect->setValue(filters.sprintId.value_or(QString()));
    m_personSelect->setItems(people);
    switch (filters.person) {
    case BlockerPersonScope::all: m_personSelect->setValue(QString()); break;
    case BlockerPersonScope::mine: m_personSelect->setValue(QStringLiteral("@mine")); break;
    case BlockerPersonScope::unassigned: m_personSelect->setValue(QStringLiteral("@none")); break;
    case BlockerPersonScope::person: m_personSelect->setValue(filters.personId.value_or(QString())); break;
    }

    m_dateSelect->setItems({MvMenuItem::of(int(BlockerDateScope::all), QCoreApplication::translate("BlockersScreen", "All dates")),
                            MvMenuItem::of(int(BlockerDateScope::upcoming), QCoreApplication::translate("BlockersScreen", "Upcoming")),
                            MvMenuItem::of(int(BlockerDateScope::overdue), QCoreApplication::translate("BlockersScreen", "Overdue")),
                            MvMenuItem::of(int(BlockerDateScope::undated), QCoreApplication::translate("BlockersScreen", "No date"))});
    m_dateSelect->setValue(int(filters.date));

    // A text query alone does not offer the bar's clear button.
    const bool narrowed = filters.groupId || filters.sprintId || filters.person != BlockerPersonScope::all ||
                          filters.date != BlockerDateScope::all;
    // A hidden button takes no part in the bar's height, so its visibility must be settled before
    // relayout() below.
    m_clear->setVisible(narrowed);
    m_bar->relayout();
}

void BlockersScreen::rebuildEmpty(bool noneAtAll, const BlockerFilters &filters) {
    const bool shownAny = !m_sections.empty();
    // Tells apart nothing blocked from nothing matching, each with or without a clear button: no
    // blockers and no filters give "1:0". The view is rebuilt when this changes, not on each
    // refresh.
    const QString signature = shownAny ? QString() : QStringLiteral("%1:%2").arg(noneAtAll).arg(filters.active());
    if (signature == m_emptySignature) return;
    m_emptySignature = signature;
    features::clearLayout(m_emptyLayout);
    if (shownAny) return;
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("blockers-empty"));
    auto *column = new QVBoxLayout(empty);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(8);
    column->addWidget(new MvListEmpty(noneAtAll ? kUnblockGlyph : kBlockersClearGlyph,
                                      noneAtAll ? QCoreApplication::translate("BlockersScreen", "No blockers") : QCoreApplication::translate("BlockersScreen", "Nothing matches"),
                                      noneAtAll ? QCoreApplication::translate("BlockersScreen", "When you mark a task as blocking, it will show up here.")
                                                : QCoreApplication::translate("BlockersScreen", "No blocked tasks match these filters.")));
    // Also offered when there are no blocked tasks at all, as long as some filter is active.
    if (filters.active()) {
        QPointer<BlockersScreen> self(this);
        column->addWidget(button(QCoreApplication::translate("BlockersScreen", "Clear filters"), MvButtonVariant::secondary, QStringLiteral("blockers-empty-clear"),
                                 [self] {
                                     if (self) self->clearFilters();
                                 },
                                 kBlockersClearGlyph),
                          0, Qt::AlignHCenter);
    }
    m_emptyLayout->addWidget(empty);
}

// Returns the widget for a task in one of three ways: the one shown, if neither the task nor its
// look changed; the same one with new texts; or a new one. The last two set `remade`, which is not
// reset here, so one flag gathers the result for a whole section.
QWidget *BlockersScreen::tileFor(const TaskItem &task, const DateTime &now, const QString &dayKey, bool *remade) {
    std::optional<QString> sprintName;
    // A sprint id that matches no known sprint leaves the name empty, and the tile then shows no
    // sprint.
    if (task.sprintId())
        for (const Sprint &sprint : m_controller->sprints())
            if (sprint.id() == *task.sprintId()) {
                sprintName = sprint.name();
                break;
            }
    // Whatever a tile shows that is not in the task itself. The day is part of it, so that when
    // the date changes each tile is checked again and can become overdue.
    const TileLook look{sprintName, dayKey, canUnblock(task), m_controller->pendingTaskWrites().contains(task.id())};
    // An unknown id gets an empty entry here, with no region and no look, and so falls through to
    // the making of a tile.
    ShownTile &shown = m_tiles[task.id()];
    TaskContextMenuRegion *region = shown.region;
    // A task the controller did not replace is the same record, so the check is cheap.
    if (region && shown.look == look && region->task() == task) return region;

    QPointer<BlockersScreen> self(this);
    BlockerTile::Inputs in(task);
    in.sprintName = sprintName;
    in.now = now;
    in.dayKey = dayKey;
    in.language = pageLanguageOf(this);
    in.canUnblock = look.canUnblock;
    in.busy = look.busy;
    // Counts tiles whose texts were changed in place as well as those made anew.
    ++m_tilesMade;
    if (remade) *remade = true;
    // A tile whose rows stay as they are takes the new texts in place: making it again would build,
    // show and lay out its widgets anew. Colours and language taken at making time are only kept
    // while the look is known (a palette or language change forgets it).
    if (region && shown.look) {
        // The cast holds because the regions in m_tiles are made at the end of this method, with a
        // BlockerTile inside.
        if (auto *tile = static_cast<BlockerTile *>(region->child());
            tile && tile->showContent(BlockerTile::contentOf(in))) {
            // The tile's actions read the task from the region, so it must be renewed along with
            // the texts, or a press would act on the former record.
            region->setTask(task);
            settleLayouts(region);
            shown.look = look;
            return region;
        }
    }
    // The tile is laid out at the width it takes, so that its button is placed once.
    const int width = region ? region->width() : (columnWidget()->isVisible() ? columnWidget()->width() - 2 : 0);
    if (region) {
        // Hidden now, since deleteLater() waits for the event loop and the old tile would
        // otherwise stay visible beside the new one until then.
        region->hide();
        region->deleteLater();
    }
    // The actions read the task the tile shows now, which a later refresh may replace in place.
    const QString id = task.id();
    in.onOpen = [self, id] {
        if (!self || !self->m_onOpenTask) return;
        if (const TaskContextMenuRegion *at = self->m_tiles.value(id).region) self->m_onOpenTask(at->task());
    };
    in.onUnblock = [self, id] {
        if (!self) return;
        // unblock() takes its task by value, so the coroutine keeps its own copy if the tile is
        // replaced while the write runs.
        if (const TaskContextMenuRegion *at = self->m_tiles.value(id).region) detach(self->unblock(at->task()));
    };
    auto *tile = new BlockerTile(in, id, width, columnWidget());
    TaskContextMenuRegion::Fields fields;
    fields.controller = m_controller;
    fields.onOpenFocus = [self](const QString &groupId) {
        if (self && self->m_onOpenGroup) self->m_onOpenGroup(groupId);
    };
    region = new TaskContextMenuRegion(task, tile, fields, columnWidget());
    region->setObjectName(QStringLiteral("blocker-region-") + id);
    settleLayouts(region);
    // The look is stored with the region it belongs to; the next refresh compares against it.
    shown = ShownTile{region, look};
    return region;
}

// Works in three steps: each section's card is presented with its tiles, then cards and tiles that
// no section used are dropped, and last the cards are laid in again if their order changed. The
// column settles once at the end, not after each card.
void BlockersScreen::rebuildCards(const std::vector<BlockerSection> &sections, bool searching, const DateTime &now) {
    QSet<QString> liveTasks;
    QSet<QString> liveCards;
    QStringList order;
    const QSet<QString> collapsed = m_controller->blockerCollapsedSections();
    QPointer<BlockersScreen> self(this);
    QPointer<ZidurezController> controller = m_controller;
    // Worked out once, so that all tiles of this rebuild compare their due dates with the same
    // day.
    const QString dayKey = localDayKey(now);
    bool rowsChanged = false;
    for (const BlockerSection &section : sections) {
        QList<QWidget *> tiles;
        bool remade = false;
        for (const TaskItem &task : section.tasks) {
            tiles << tileFor(task, now, dayKey, &remade);
            liveTasks.insert(task.id());
        }
        BlockerSectionCard *card = m_cards.value(section.id);
        if (!card) {
            card = new BlockerSectionCard(section.id, columnWidget());
            m_cards.insert(section.id, card);
        }
        const QString id = section.id;
        // With |= the call is made for each card; a short-circuiting || would skip present() once
        // one card had changed.
        rowsChanged |= card->present(section, searching, collapsed.contains(section.id),
                   [controller, id](bool collapse) {
                       // Holds the controller and the id, not the card or the page, as the header
                       // keeps this action for the card's whole life.
                       if (controller) controller->setBlockerSectionCollapsed(id, collapse);
                   },
                   tiles, remade);
        liveCards.insert(section.id);
        order << section.id;
    }
    // Cards and tiles no longer shown go; the tiles of a card that goes are kept when still shown.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (liveCards.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->releaseTiles();
        it.value()->hide();
        it.value()->deleteLater();
        it = m_cards.erase(it);
    }
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (liveTasks.contains(it.key())) {
            ++it;
            continue;
        }
        if (TaskContextMenuRegion *region = it.value().region) {
            region->hide();
            region->deleteLater();
        }
        it = m_tiles.erase(it);
    }
    // A new or dropped card changes the order too, so this one test covers coming, going and
    // moving. The deleted items are the layout's own wrappers; the cards live on.
    if (order != m_cardOrder) {
        while (QLayoutItem *item = m_cardsLayout->takeAt(0)) delete item;
        for (const QString &id : order) {
            m_cardsLayout->addWidget(m_cards.value(id));
            m_cards.value(id)->show();
        }
        m_cardOrder = order;
        rowsChanged = true;
    }
    // The page's column takes the cards' new heights now, not one pass of the event loop later.
    if (rowsChanged) {
        // The column first, then the canvas around it, whose height depends on the column's.
        column()->activate();
        if (QWidget *canvas = columnWidget()->parentWidget(); canvas && canvas->layout()) canvas->layout()->activate();
    }
}

// Clears the blocker and waits for the write, then offers an undo or shows the error. The task
// comes by value, because the caller's copy may be gone once the coroutine is suspended.
QCoro::Task<> BlockersScreen::unblock(TaskItem task) {
    QPointer<ZidurezController> controller = m_controller;
    if (!controller) co_return;
    QPointer<BlockersScreen> self(this);
    // What the toast and the undo need is taken before the wait.
    const PageToast toast = PageToast::of(this);
    // Kept because the patch below sets the stored reason to null, and the undo has to bring it
    // back.
    const QString reason = task.blockingReason().value_or(QString());
    const QString title = task.title();
    const QString taskId = task.id();
    // The mark and its reason are cleared in one patch, so no state in between has a reason
    // without a blocker.
    const TaskPatch patch(Json{{"isBlocked", false}, {"blockingReason", nullptr}});
    auto write = controller->updateTask(task, patch);
    const bool ok = co_await std::move(write);
    // The page may have been destroyed during the wait; then neither the error nor the undo is
    // shown.
    if (!self) co_return;
    if (!ok) {
        // The controller can be gone as well. Without a message, or with an empty one, the general
        // text is used.
        const std::optional<QString> message = controller ? controller->errorMessage() : std::nullopt;
        toast.show(message && !message->isEmpty() ? *message : QCoreApplication::translate("BlockersScreen", "Couldn't remove the blocker."), MvTone::danger);
        co_return;
    }
    MvToastOptions options;
    options.icon = kUnblockGlyph;
    options.actionLabel = QCoreApplication::translate("BlockersScreen", "Undo");
    options.duration = MvToast::longDuration;
    // The undo outlives the page: it holds the controller and the old reason only.
    options.onAction = [controller, taskId, reason] {
        if (!controller) return;
        // The task is looked up again by id, so the undo works on its present state. If it is no
        // longer in the list, nothing happens.
        for (const TaskItem &current : controller->tasks()) {
            if (current.id() != taskId) continue;
            // Asked again here, since the right to edit may have changed while the toast was
            // showing.
            if (!controller->canEditTask(current)) return;
            Json fields{{"isBlocked", true}};
            // A task that had no reason gets just the mark back, not an empty reason.
            if (!reason.isEmpty()) fields["blockingReason"] = reason.toStdString();
            // Copied out of the list being walked, so the write does not depend on that list
            // staying as it is.
            const TaskItem found = current;
            detach(controller->updateTask(found, TaskPatch(fields)));
            return;
        }
    };
    toast.show(QCoreApplication::translate("BlockersScreen", "Blocker removed: ") + title, MvTone::success, options);
}

QWidget *makeBlockersPage(WorkspaceFrame *frame, QWidget *parent) {
    // Returns null without a frame or a controller, so the caller has to check the result.
    if (!frame || !frame->controller()) return nullptr;
    QPointer<WorkspaceFrame> owner(frame);
    // The empty function passed for the clock makes refresh() use the controller's. The two
    // actions hold a guarded pointer to the frame and do nothing once it is gone.
    auto *screen = new BlockersScreen(
        frame->controller(),
        [owner](const TaskItem &task) {
            if (owner) owner->tabs().clickTask(task);
        },
        [owner](const QString &groupId) {
            if (owner) owner->tabs().openFocus(groupId);
        },
        {}, parent);
    mvMarkKeptWhileAway(screen);
    return screen;
}

} // namespace zidurez
