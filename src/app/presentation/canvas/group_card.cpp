/*
 * Draws one group of the canvas as a card, with a row for each shown task, from the GroupCardModel
 * passed to GroupCard::setModel. setModel compares the new model with the held one and takes the
 * smallest step that shows the change, from swapping one button's action up to a full build(). A
 * hidden card only stores the model and is built by setVisible; until then heightForWidth
 * estimates its height from cards already laid out. buildRows reuses rows by task id, and
 * showCounts finds its labels by object name. Presses go out to the CanvasCardHost, and dropped
 * tasks go to the controller's placeTask.
 */
#include "app/presentation/canvas/group_card.h"

#include "app/core/detach.h"
#include "app/l10n/formatting.h"
#include "app/presentation/canvas/canvas_state.h"
#include "app/presentation/canvas/embedded_pieces.h"
#include "app/presentation/canvas/group_last_note.h"
#include "app/presentation/common/create_failure_notice.h"
#include "app/presentation/groups/canvas_group_menu.h"
#include "app/presentation/task_tools/task_drag.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/zidurez_app/entity_state.h"
#include "app/presentation/zidurez_app/frame_chrome.h"
#include "app/presentation/zidurez_app/frame_task_menu.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/task_order.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/drag/drag_kit.h"
#include "app/ui/guided_tour.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_reorder.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace zidurez {

namespace {

constexpr MvGlyph kGroupCardCreateGlyph{0xE13D};
constexpr MvGlyph kGroupCardGroupGlyph{0xE0FF};
constexpr MvGlyph kGroupCardShareGlyph{0xE1A4};
constexpr MvGlyph kDateGlyph{0xE063};
constexpr MvGlyph kGroupCardDocumentGlyph{0xE0CC};
constexpr MvGlyph kGroupCardFlowGlyph{0xE28D};
constexpr MvGlyph kExpandGlyph{0xE06D};
constexpr MvGlyph kCollapseGlyph{0xE070};
constexpr MvGlyph kDoneGlyph{0xE226};
constexpr MvGlyph kProgressGlyph{0xE144};
constexpr MvGlyph kGroupCardOpenGlyph{0xE076};

// The Spanish plural rule picks the word; English uses one word for one and many.
QString activeWord(int n)
{
    return n == 1 ? QCoreApplication::translate("CanvasCard", "active", "one") : QCoreApplication::translate("CanvasCard", "active", "many");
}
QString completedWord(int n)
{
    return n == 1 ? QCoreApplication::translate("CanvasCard", "completed", "one")
                  : QCoreApplication::translate("CanvasCard", "completed", "many");
}
QString blockedWord(int n)
{
    return n == 1 ? QCoreApplication::translate("CanvasCard", "blocked", "one") : QCoreApplication::translate("CanvasCard", "blocked", "many");
}
// "2/5" in the header, the statistics line and the progress percentage of a card's model.
QString cardCountText(const GroupCardModel &model)
{
    return QStringLiteral("%1/%2").arg(model.completed).arg(model.tasks.size());
}
// The statistics as (number, word) pairs: open, completed and, when there are any, blocked.
QList<QPair<QString, QString>> cardStatsSegments(const GroupCardModel &model)
{
    QList<QPair<QString, QString>> out{{QString::number(model.open()), activeWord(model.open())},
                                       {QString::number(model.completed), completedWord(model.completed)}};
    if (model.blocked > 0) out.append({QString::number(model.blocked), blockedWord(model.blocked)});
    return out;
}
// The plain form of the statistics, for example "3 active   2 completed". The three spaces between
// pairs match the gap that CardStatsLine measures for its own painting, so the text and the drawn
// line describe the same thing.
QString cardStatsText(const GroupCardModel &model)
{
    QStringList parts;
    for (const auto &[number, word] : cardStatsSegments(model)) parts << number + QLatin1Char(' ') + word;
    return parts.join(QStringLiteral("   "));
}

// The statistics line: each number in the text colour at weight 600 before its muted word, the
// pairs three spaces apart, wrapped between pairs onto at most two lines, the rest cut with an
// ellipsis. Its text() is the plain line.
class CardStatsLine final : public MvTextLabel {
public:
    explicit CardStatsLine(QWidget *parent) : MvTextLabel(QString(), parent) {}

    // The pairs are kept for measuring and painting, while setText holds the joined line that
    // text() returns. Both come from the same model here and must stay in step. updateGeometry is
    // needed because a new number or an added blocked pair can change the width and the number of
    // lines.
    void setStats(const GroupCardModel &model)
    {
        m_segments = cardStatsSegments(model);
        setText(cardStatsText(model));
        updateGeometry();
        update();
    }

    // The width of all pairs on a single line: with pairs 60 and 90 wide and a gap of 9 it is 159.
    // It is rounded up, since a width cut down to the whole pixel below would make place() wrap
    // the last pair.
    QSize sizeHint() const override
    {
        const Fonts f = fonts();
        double width = 0;
        for (int i = 0; i < m_segments.size(); ++i) width += (i ? f.gap : 0) + segmentWidth(f, i);
        return {int(std::ceil(width)), int(std::ceil(f.lineHeight))};
    }
    // The minimum width is zero, so a layout may narrow the line freely; wrapping and the ellipsis
    // absorb the loss.
    QSize minimumSizeHint() const override { return {0, int(std::ceil(fonts().lineHeight))}; }
    // Uses the same place() as paintEvent, so the height given to the layout and the lines drawn
    // agree. With no pairs, or a width of zero, place() reports no lines and one line's height is
    // still kept.
    int heightForWidth(int width) const override
    {
        const Fonts f = fonts();
        return int(std::ceil(std::max<qsizetype>(1, place(f, width).lines) * f.lineHeight));
    }

protected:
    // Places the pairs afresh for the current width and draws each in two steps, number then word,
    // because they differ in font and colour. Only the text that reaches the right edge is cut.
    void paintEvent(QPaintEvent *) override
    {
        const Fonts f = fonts();
        const Placement placed = place(f, width());
        const ZidurezPalette palette = ZidurezPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        for (const Placed &item : placed.items) {
            const QRectF line(0, item.line * f.lineHeight, width(), f.lineHeight);
            const auto &[number, word] = m_segments.at(item.segment);
            double x = item.x;
            const double room = width() - x;
            const QString shownNumber = QFontMetricsF(f.number).elidedText(number, Qt::ElideRight, room);
            p.setFont(f.number);
            p.setPen(palette.text);
            p.drawText(QRectF(x, line.top(), room, line.height()), Qt::AlignLeft | Qt::AlignVCenter, shownNumber);
            x += QFontMetricsF(f.number).horizontalAdvance(shownNumber);
            // A number that was itself cut has used up the room, so its word is left out rather
            // than drawn over the edge.
            if (shownNumber != number) continue;
            const QString rest = QLatin1Char(' ') + word;
            p.setFont(f.word);
            p.setPen(palette.textSecondary);
            p.drawText(QRectF(x, line.top(), std::max(0.0, width() - x), line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(f.word).elidedText(rest, Qt::ElideRight, std::max(0.0, width() - x)));
        }
    }

private:
    struct Fonts {
        QFont word;
        QFont number;
        double gap = 0;
        double lineHeight = 0;
    };
    // Where one pair goes: `segment` is its index in m_segments, `line` is 0 or 1, and `x` is its
    // left edge within that line.
    struct Placed {
        int segment = 0;
        int line = 0;
        double x = 0;
    };
    struct Placement {
        QList<Placed> items;
        int lines = 0;
    };

    // The number's font is derived from the word's and only made heavier, so the two share size
    // and family on one line. The set is worked out at every call, so measuring and painting use
    // the style that holds at that moment.
    Fonts fonts() const
    {
        Fonts f;
        QFont base = font();
        base.setFamily(mvTextFontFamily());
        const MvTextStyle shown = style().at(this);
        f.word = shown.font(base);
        f.number = f.word;
        f.number.setWeight(QFont::DemiBold);
        f.gap = QFontMetricsF(f.word).horizontalAdvance(QStringLiteral("   "));
        f.lineHeight = shown.lineHeightPx();
        return f;
    }
    double segmentWidth(const Fonts &f, int i) const
    {
        const auto &[number, word] = m_segments.at(i);
        return QFontMetricsF(f.number).horizontalAdvance(number) +
               QFontMetricsF(f.word).horizontalAdvance(QLatin1Char(' ') + word);
    }
    // Pairs go onto a line while they fit; the second line takes whatever is left, cut at the edge.
    Placement place(const Fonts &f, double width) const
    {
        // With a width of 200, a gap of 10 and pairs 90, 120 and 80 wide, the first goes at 0. The
        // second would end at 220, so it opens the second line at 0. The third goes at 130 on that
        // line, would end at 210, and is cut by the painter to the 70 that remain.
        Placement out;
        double x = 0;
        int line = 0;
        for (int i = 0; i < m_segments.size(); ++i) {
            const double w = segmentWidth(f, i);
            // The test on x keeps the first pair on the first line even when it is wider than the
            // line, so no empty line comes before it. The test on `line` allows a single wrap,
            // which holds the block to two lines.
            if (x > 0 && x + f.gap + w > width && line == 0) {
                line = 1;
                x = 0;
            } else if (x > 0) {
                x += f.gap;
            }
            // A pair that would start at or beyond the edge gets no place, and neither do those
            // after it. A zero width therefore gives an empty placement.
            if (x >= width) break;
            out.items.append({i, line, x});
            x += w;
        }
        out.lines = out.items.isEmpty() ? 0 : out.items.back().line + 1;
        return out;
    }

    // The pairs that setStats last stored; Placed::segment is an index into this list, so a
    // placement is valid only until the next setStats.
    QList<QPair<QString, QString>> m_segments;
};
QString cardPercentText(const GroupCardModel &model) { return QStringLiteral("%1%").arg(model.progress.percent); }
// A 24 × 24 chip in the group colour at 14 % with the group glyph.
class GroupChip : public QWidget {
public:
    // The fixed policy keeps the header's layout from stretching or squeezing the chip.
    GroupChip(QColor color, QWidget *parent) : QWidget(parent), m_color(color) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }
    QSize sizeHint() const override
    {
        const int side = int(std::lround(MvTokens::px(this, 24)));
        return {side, side};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(mvWithOpacity(m_color, 0.14));
        const double s = MvTokens::interfaceScale(this);
        p.drawRoundedRect(rect(), 6 * s, 6 * s);
        paintGlyph(p, rect(), kGroupCardGroupGlyph, 13 * s, m_color);
    }

private:
    QColor m_color;
};

// A small pressable with an optional glyph or icon and a label, drawn in one go.
class CardPressable : public MvPressable {
public:
    // The parameter `label` has been moved from by the time the body runs, so the semantics label
    // is taken from the member. `quiet` selects the look used by quietButton: a rule along the top
    // and a wider left inset in place of a rounded background.
    CardPressable(std::optional<MvGlyph> glyph, QString label, QColor color, int height, QWidget *parent,
                  bool quiet = false)
        : MvPressable(parent), m_glyph(glyph), m_label(std::move(label)), m_color(color),
          m_ink(mvInkOf(parent, color)), m_height(height), m_quiet(quiet)
    {
        setSemanticsLabel(m_label);
    }
    void setSelected(bool selected) { m_selected = selected; update(); }
    const QString &label() const { return m_label; }
    QSize sizeHint() const override
    {
        // At scale 1 with a glyph and a label 40 wide this gives 23 + 46 + 16 = 85. paintSurface
        // starts the label at 29, or at 35 in the quiet look, and stops 4 short of the right edge,
        // which leaves 52 or 46 for it, so it is not cut at this width. Changing the insets there
        // means changing this sum too.
        const double s = MvTokens::interfaceScale(this);
        const QFontMetrics metrics(labelFont());
        const int text = m_label.isEmpty() ? 0 : metrics.horizontalAdvance(m_label) + int(std::lround(6 * s));
        return QSize(int(std::lround((m_glyph ? 15 + 8 : 0) * s)) + text + int(std::lround(16 * s)), int(std::lround(m_height * s)));
    }
    // The width may shrink to nothing in a tight row; the label is then cut with an ellipsis.
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    QFont labelFont() const
    {
        QFont font = this->font();
        font.setPixelSize(int(std::lround(12 * MvTokens::textScale(this))));
        return font;
    }
    void paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) override
    {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The quiet look draws its rule first and starts the hover fill one pixel lower, so the
        // rule stays visible under the pointer. In the other look a selected button keeps its
        // accent background while hovered.
        if (m_quiet) {
            p.setPen(QPen(palette.rowLine(), 1));
            p.drawLine(rect.topLeft(), rect.topRight());
            if (state.hovered && isActive()) p.fillRect(rect.adjusted(0, 1, 0, 0), palette.hover);
        } else if (m_selected || (state.hovered && isActive())) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_selected ? palette.accentSoft() : palette.hover);
            p.drawRoundedRect(rect, 8, 8);
        }
        mvFocusRing(p, rect, 8, state.focusVisible);
        const QColor ink = mvInk(this, m_ink, m_color);
        // Only a button that has a tap and cannot use it now is dimmed. One without a tap, such as
        // the due date or the shared badge, is there to be read and keeps its full colour.
        const QColor color = isActive() || !hasOnTap() ? ink : mvWithOpacity(ink, 0.5);
        const double s = MvTokens::interfaceScale(this);
        double x = rect.left() + (m_quiet ? 14 : 8) * s;
        if (m_glyph) {
            paintGlyph(p, QRectF(x, rect.top(), 15 * s, rect.height()), *m_glyph, 15 * s, color);
            x += (15 + 6) * s;
        }
        if (!m_label.isEmpty()) {
            p.setFont(labelFont());
            p.setPen(color);
            const QRectF box(x, rect.top(), rect.right() - x - 4 * s, rect.height());
            p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetrics(labelFont()).elidedText(m_label, Qt::ElideRight, int(box.width())));
        }
    }

private:
    std::optional<MvGlyph> m_glyph;
    QString m_label;
    QColor m_color;
    MvInk m_ink; // the palette role m_color was taken from
    int m_height;
    bool m_quiet;
    bool m_selected = false;
};

// A 34-high full-width row under a thin rule with an icon and a muted label.
CardPressable *quietButton(MvGlyph glyph, const QString &label, std::function<void()> onTap, QWidget *parent)
{
    // The last argument turns on the quiet look. The label colour is the secondary text colour of
    // the parent's palette, and the expanding policy makes the row as wide as the card.
    auto *button = new CardPressable(glyph, label, ZidurezPalette::of(parent).textSecondary, 34, parent, true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (onTap) button->setOnTap(std::move(onTap));
    return button;
}

// The progress bar: 4 high, in the group colour, filled to the percent.
class ProgressBar : public QWidget {
public:
    // The object name set here is the one showCounts looks for when it updates the bar in place,
    // so the two must change together. The percentage is also given as the accessible description,
    // since the bar draws no text.
    ProgressBar(QColor color, int percent, QWidget *parent) : QWidget(parent), m_color(color), m_percent(percent)
    {
        setObjectName(QStringLiteral("canvas-card-progress-bar"));
        setFixedHeight(4);
        setAccessibleName(QCoreApplication::translate("CanvasCard", "Group progress"));
        setAccessibleDescription(QStringLiteral("%1%").arg(percent));
    }
    // Changes the fill without building a new bar. The accessible description is written again
    // along with the value, otherwise it would go on naming the old percentage.
    void setPercent(int percent)
    {
        if (percent == m_percent) return;
        m_percent = percent;
        setAccessibleDescription(QStringLiteral("%1%").arg(percent));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(mvWithOpacity(m_color, 0.16));
        p.drawRoundedRect(rect(), 2, 2);
        p.setBrush(m_color);
        // The filled part is laid over the pale track: a bar 200 wide at 40 percent is filled for
        // 80.
        p.drawRoundedRect(QRectF(0, 0, width() * m_percent / 100.0, height()), 2, 2);
    }

private:
    QColor m_color;
    int m_percent;
};

MvTextLabel *label(const QString &text, const MvTextStyle &style, int maxLines, QWidget *parent)
{
    auto *l = new MvTextLabel(text, parent);
    l->setStyle(style);
    l->setMaxLines(maxLines);
    return l;
}

// A label that reacts to a tap.
class TapLabel : public MvTextLabel {
public:
    // An empty onTap leaves an ordinary label: no hand cursor, and mouse events go on to the base
    // class. buildTop and buildMiddle rely on this by passing an empty function when the group's
    // form may not be opened.
    TapLabel(const QString &text, std::function<void()> onTap, QWidget *parent)
        : MvTextLabel(text, parent), m_onTap(std::move(onTap))
    {
        if (m_onTap) setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Accepting the press makes Qt send the matching release to this label. A press left
        // unaccepted would move on to the parent and the tap would not be seen here.
        if (m_onTap && event->button() == Qt::LeftButton) event->accept();
        else MvTextLabel::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The tap counts only if the button is released over the label, so dragging off it
        // cancels.
        if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            // The action may lead to the card being rebuilt, which deletes this label and m_onTap
            // with it. The function is therefore run from a local copy, and nothing of the label
            // is touched afterwards.
            auto tap = m_onTap;
            tap();
            return;
        }
        MvTextLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

// The card's column. One layout pass of the canvas asks a card's height for more than one width (its
// size hint at the column width, its place in the column's list), and a box layout keeps the figures
// of one width only: every pass would lay out each text of every card again. This keeps the heights
// of the last few widths until the card's contents change.
class CardLayout : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;

    // Returns the stored height of a width already asked for, else computes both figures of that
    // width and stores them. The width includes the layout's own margins, as in the base class.
    int heightForWidth(int width) const override
    {
        if (const Heights *known = find(width)) return known->height;
        return remember(width).height;
    }
    int minimumHeightForWidth(int width) const override
    {
        if (const Heights *known = find(width)) return known->minimum;
        return remember(width).minimum;
    }
    void invalidate() override
    {
        // Qt calls this when an item or the geometry of a child changes, so the stored heights go
        // before the base is told. Heights left in place would size the card for its former
        // contents.
        m_heights.clear();
        QVBoxLayout::invalidate();
    }

private:
    struct Heights {
        int width;
        int height;
        int minimum;
    };
    // The pointer refers to an element of m_heights and is good only until the next remember() or
    // invalidate(), so callers read the figure from it at once.
    const Heights *find(int width) const
    {
        for (const Heights &known : m_heights)
            if (known.width == width) return &known;
        return nullptr;
    }
    const Heights &remember(int width) const
    {
        // Four widths are kept and the oldest is dropped for a fifth, which keeps the linear
        // search in find() short.
        if (m_heights.size() >= 4) m_heights.removeFirst();
        // The base computes both figures of a width at once; its minimum asks for the height again
        // through the virtual call, which then finds it here.
        m_heights.append(Heights{width, QVBoxLayout::heightForWidth(width), -1});
        // Filled in only after the entry was added, because the base's minimum calls
        // heightForWidth again. The -1 stands in the entry until this assignment is done.
        m_heights.last().minimum = QVBoxLayout::minimumHeightForWidth(width);
        return m_heights.last();
    }

    // Mutable because the const height queries fill it; it holds nothing but figures that can be
    // computed again.
    mutable QList<Heights> m_heights;
};

// A control a tour could point at. With the tour off its anchor would be exactly the control, so the
// control stands alone: a canvas holds hundreds of them, and every widget costs in building and in
// showing the canvas.
QWidget *tourAnchor(TourTarget target, QWidget *child, std::optional<QString> value, QWidget *parent)
{
    // Callers must place the widget returned here, not the one passed in: with the tour off it is
    // the same widget under its own parent, with it on it is the anchor around it.
    if constexpr (!GuidedTourFlag::enabled) return child;
    return new GuidedTourAnchor(target, child, nullptr, std::move(value), true, parent);
}

QHBoxLayout *row(QWidget *host, int spacing)
{
    auto *layout = new QHBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The task drag payload's task, from the running drag or the controller.
std::optional<TaskItem> draggedTask(const QWidget *context, const ZidurezController &controller, const DragPayload &payload)
{
    // A payload of another kind is no task, and callers treat the empty result as a refusal. The
    // running drag is asked first, and the controller's list is searched only if that drag holds
    // no task or one with another id. An id found in neither gives an empty result too.
    if (payload.kind != QLatin1String(kTaskDragKind)) return std::nullopt;
    const QString id = payload.value.toString();
    const std::optional<TaskItem> &active = TaskDrag::of(context).active();
    if (active && active->id() == id) return active;
    for (const TaskItem &task : controller.tasks())
        if (task.id() == id) return task;
    return std::nullopt;
}

} // namespace

QString canvasStatusSemantics(const QString &status)
{
    return QCoreApplication::translate("CanvasCard", "Status: ") + canvasStatusLabel(status);
}

std::optional<QString> canvasAssigneeInitial(const TaskItem &task)
{
    // An unassigned task gives no value, so its row keeps no room for the circle. Otherwise the
    // first assignee counts: the name " ana" gives "A", a blank name falls back to the email, and
    // when both are blank the circle shows "?".
    if (task.assignees().empty()) return std::nullopt;
    const FocusAssignee &first = task.assignees().front();
    QString source = first.name().trimmed();
    if (source.isEmpty()) source = first.email().trimmed();
    if (source.isEmpty()) return QStringLiteral("?");
    return source.left(1).toUpper();
}

// ---- CanvasTaskRow --------------------------------------------------------------------------------

CanvasTaskRow::CanvasTaskRow(ZidurezController &controller, TaskItem task, QString groupId, QString today,
                             Language language, std::function<void(const TaskItem &)> onClick, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_task(std::move(task)), m_groupId(std::move(groupId)),
      m_onClick(std::move(onClick))
{
    // The row has no layout object: layoutParts places the title, the bubble and the drag handle
    // by hand, and paintEvent draws the rest around them. The date text and the initial are worked
    // out once here, so a task that differs in either needs a new row, which buildRows sees to.
    setObjectName(QStringLiteral("canvas-row-") + m_task.id());
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    m_overdue = canvasTaskOverdue(m_task, today);
    if (m_task.dueDate()) m_date = formatIsoDay(*m_task.dueDate(), language, true);
    m_initial = canvasAssigneeInitial(m_task);

    auto *title = new MvTextLabel(m_task.title());
    m_titleText = title;
    styleTitle(parent);
    title->setMaxLines(1);
    m_title = new MvAiSignalTitle(m_task.id(), title, this);
    auto *bubble = new NotesBubbleButton(&controller, QStringLiteral("task"), m_task.id(), 96, this);
    // The bubble's width depends on its figures and the title gets what is left, so new figures
    // must lay the row out again.
    connect(bubble, &NotesBubbleButton::contentChanged, this, &CanvasTaskRow::layoutParts);
    m_bubble = bubble;
    m_handle = new TaskDragHandle(controller, m_task, 24, 34, this);
    setAccessibleName(m_task.title());
    setAccessibleDescription(statusSemantics());

    // Rows and the card take dragged tasks; the innermost target wins, so a row takes a drop over it.
    auto *target = new DragTarget(this);
    // The drag callbacks hold a guarded pointer and check it first, since buildRows may replace
    // this row while a drag is still under way.
    QPointer<CanvasTaskRow> self(this);
    target->accepts = [self](const DragPayload &payload, QPoint) {
        if (!self) return false;
        const std::optional<TaskItem> task = draggedTask(self, self->m_controller, payload);
        return task && self->m_controller.canPlaceTask(*task, self->m_groupId);
    };
    // The half of the row under the pointer picks the side: in a row 34 high, y = 20 means after
    // this task and y = 17, the exact middle, means before it.
    target->onMove = [self](const DragPayload &, QPoint local) {
        if (self) self->setDropAfter(local.y() > self->height() / 2.0);
    };
    target->onLeave = [self](const DragPayload &) {
        if (self) self->setDropAfter(std::nullopt);
    };
    target->onDrop = [self](const DragPayload &payload, QPoint) {
        if (!self) return;
        // The order matters here. The side is read before setDropAfter clears it, and the task is
        // fetched as a copy before the drag is cleared, because draggedTask looks in the running
        // drag first.
        const std::optional<bool> after = self->m_after;
        self->setDropAfter(std::nullopt);
        const std::optional<TaskItem> task = draggedTask(self, self->m_controller, payload);
        TaskDrag::of(self).clear();
        if (task) self->dropTask(*task, after);
    };
}

QString CanvasTaskRow::statusSemantics() const { return canvasStatusSemantics(m_task.status()); }

void CanvasTaskRow::styleTitle(const QWidget *context)
{
    // A completed task's title is struck through, in the secondary colour.
    const ZidurezPalette palette = ZidurezPalette::of(context);
    // The strike-out is applied to the font after the style is set, and it is written for both
    // cases, so a task that is reopened loses its line as well as the secondary colour.
    const bool done = m_task.status() == QLatin1String("completed");
    MvTextStyle style = MvText::body(done ? palette.textSecondary : palette.text);
    style.size = 13;
    style.weight = 400;
    m_titleText->setStyle(style);
    QFont font = m_titleText->font();
    font.setStrikeOut(done);
    m_titleText->setFont(font);
}

void CanvasTaskRow::setStatusFrom(const TaskItem &task, const QString &today)
{
    // For a task that differs from the held one in its status alone; buildRows checks this before
    // calling. The title text, date, initial and notes bubble are not read again, so any other
    // difference needs a new row. The drag handle holds its own copy of the task and is given the
    // new one.
    m_task = task;
    m_overdue = canvasTaskOverdue(m_task, today);
    styleTitle(this);
    m_handle->setTask(m_task);
    setAccessibleDescription(statusSemantics());
    update();
}

void CanvasTaskRow::setDropAfter(std::optional<bool> after)
{
    // No value means no drop mark, false a mark on the top edge, true one on the bottom edge.
    // Moves arrive continually during a drag, so the row is repainted only when the side changes.
    if (m_after == after) return;
    m_after = after;
    update();
}

void CanvasTaskRow::dropTask(const TaskItem &task, std::optional<bool> after)
{
    // Dropped on itself, a task stays where it is. Otherwise dropIndex works out the place from
    // the group's current order, and a drop with no recorded side counts as before this row. The
    // placing is handed to detach, so the row does not wait for its result.
    if (task.id() == m_task.id()) return;
    const int index = dropIndex(m_controller.orderedTasksOf(m_groupId), task.id(), m_task.id(), after.value_or(false));
    auto place = m_controller.placeTask(task, m_groupId, index);
    detach(std::move(place));
}

// The row is laid out at the kit's design sizes, zoomed by the interface scale.
QSize CanvasTaskRow::sizeHint() const
{
    // Rounded to whole pixels: at a scale of 1.25 the size is 300 by 43.
    const double s = MvTokens::interfaceScale(this);
    return QSize(int(std::lround(240 * s)), int(std::lround(34 * s)));
}

void CanvasTaskRow::resizeEvent(QResizeEvent *) { layoutParts(); }

void CanvasTaskRow::changeEvent(QEvent *event)
{
    // A new interface scale reaches the row as a restyle notice.
    if (event->type() == QEvent::PaletteChange) layoutParts();
    QWidget::changeEvent(event);
}

QFont CanvasTaskRow::smallFont(double size) const
{
    QFont font = this->font();
    font.setPixelSize(int(std::lround(size * MvTokens::textScale(this))));
    return font;
}

// Works inwards from both edges and leaves the title the space between. At scale 1 in a row 300
// wide with the handle, an initial, a date 40 wide and a bubble 30 wide: x goes 2, 28, 51, `right`
// goes 288, 262, 214, 184, and the title gets 184 - 51 - 4 = 129. paintEvent repeats the same
// offsets for the status glyph, circle and date, so a change in one belongs in the other.
void CanvasTaskRow::layoutParts()
{
    const double s = MvTokens::interfaceScale(this);
    const auto px = [s](double v) { return int(std::lround(v * s)); };
    const bool handle = m_handle->isShown();
    int x = px(handle ? 2 : 14);
    m_handle->setVisible(handle);
    if (handle) {
        m_handle->setGeometry(x, 0, px(24), height());
        x += px(26);
    }
    x += px(15 + 8); // status glyph
    int right = width() - px(12);
    if (m_initial) right -= px(20 + 6);
    if (m_date) right -= QFontMetrics(smallFont(11)).horizontalAdvance(*m_date) + px(8);
    // The bubble takes its own wish up to 96 scaled pixels, so a long label cannot push the title
    // out.
    const int bubble = std::min(px(96), m_bubble->sizeHint().width());
    right -= bubble;
    const int bubbleHeight = m_bubble->sizeHint().height();
    m_bubble->setGeometry(right, (height() - bubbleHeight) / 2, bubble, bubbleHeight);
    const int titleHeight = std::max(px(18), m_title->sizeHint().height());
    // In a very narrow row the two sides can cross; the title then gets a width of zero instead of
    // a negative one.
    m_title->setGeometry(x, (height() - titleHeight) / 2, std::max(0, right - x - px(4)), titleHeight);
}

void CanvasTaskRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    if (underMouse()) p.fillRect(rect(), palette.hover);
    p.setPen(QPen(palette.rowLine(), 1));
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    const bool handle = m_handle->isShown();
    const double s = MvTokens::interfaceScale(this);
    // The glyph starts at 28 with the handle, which is the 2 + 26 that layoutParts gives to it,
    // and at 14 without. The 26 taken off `right` further down is likewise the 20 of the circle
    // and its gap of 6.
    const double x = (handle ? 28 : 14) * s;
    const QString &status = m_task.status();
    const MvGlyph glyph = status == QLatin1String("completed")  ? kDoneGlyph
                          : status == QLatin1String("in_progress") ? kProgressGlyph
                                                                    : kGroupCardOpenGlyph;
    const QColor glyphColor = status == QLatin1String("completed") ? MvToneColors::color(MvTone::success)
                                                                    : palette.textSecondary;
    paintGlyph(p, QRectF(x, 0, 15 * s, height()), glyph, 15 * s, glyphColor);
    double right = width() - 12 * s;
    if (m_initial) {
        const QRectF circle(right - 20 * s, (height() - 20 * s) / 2, 20 * s, 20 * s);
        p.setPen(Qt::NoPen);
        p.setBrush(palette.accentSoft());
        p.drawEllipse(circle);
        QFont font = smallFont(10);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(palette.accent);
        p.drawText(circle, Qt::AlignCenter, *m_initial);
        right -= 26 * s;
    }
    if (m_date) {
        const QFont font = smallFont(11);
        p.setFont(font);
        p.setPen(m_overdue ? MvToneColors::color(MvTone::danger) : palette.textSecondary);
        const int w = QFontMetrics(font).horizontalAdvance(*m_date);
        p.drawText(QRectF(right - w, 0, w, height()), Qt::AlignVCenter | Qt::AlignRight, *m_date);
    }
    // The drop mark is a bar 2 pixels high, painted last so that it lies over the rest: in a row
    // 34 high it starts at 32 for a drop after this task and at 0 for one before it. The test is
    // for a recorded side, and the value inside then picks the edge.
    if (m_after) {
        p.fillRect(QRectF(0, *m_after ? height() - 2 : 0, width(), 2), palette.accent);
    }
}

void CanvasTaskRow::mousePressEvent(QMouseEvent *event)
{
    // Accepted so that the release comes back to this row, where the click is decided.
    if (event->button() == Qt::LeftButton) event->accept();
    else QWidget::mousePressEvent(event);
}

void CanvasTaskRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick) {
        // Opening the task may rebuild the card and delete this row. The callback and the task it
        // receives by reference are therefore local copies, and the method returns without
        // touching the row again.
        auto click = m_onClick;
        const TaskItem task = m_task;
        click(task);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// ---- GroupCard ------------------------------------------------------------------------------------

GroupCard::GroupCard(CanvasCardHost *host, QWidget *parent) : QWidget(parent), m_host(host)
{
    // Only the form slot and the rows live as long as the card. build() puts the top part before
    // the slot, the middle between slot and rows and the bottom at the end, so the column reads
    // top, form, middle, rows, bottom.
    m_layout = new CardLayout(this);
    m_layout->setContentsMargins(0, 12, 0, 4);
    m_layout->setSpacing(8);
    m_formSlot = new QWidget(this);
    m_formSlot->setObjectName(QStringLiteral("canvas-card-form-slot"));
    auto *formLayout = new QVBoxLayout(m_formSlot);
    formLayout->setContentsMargins(14, 0, 14, 0);
    m_formSlot->hide();
    m_rows = new MvAnimatedColumn(false, this);
    m_rows->setSuppress([self = QPointer<GroupCard>(this)] { return canvasDragUnderWay(self); });
    m_layout->addWidget(m_formSlot);
    m_layout->addWidget(m_rows);
    // While another card holds an inline form this card ignores the pointer.
    m_shield = new QWidget(this);
    m_shield->setObjectName(QStringLiteral("canvas-card-shield"));
    m_shield->hide();

    auto *target = new DragTarget(this);
    QPointer<GroupCard> self(this);
    target->accepts = [self](const DragPayload &payload, QPoint) {
        // Before the first setModel the card has no group id to place a task in, so it refuses
        // every drag.
        if (!self || !self->m_model) return false;
        const std::optional<TaskItem> task = draggedTask(self, *self->m_host->cardController(), payload);
        return task && self->m_host->cardController()->canPlaceTask(*task, self->m_groupId);
    };
    target->onMove = [self](const DragPayload &, QPoint) {
        if (self) self->setTaskHover(true);
    };
    target->onLeave = [self](const DragPayload &) {
        if (self) self->setTaskHover(false);
    };
    target->onDrop = [self](const DragPayload &payload, QPoint) {
        if (!self) return;
        self->setTaskHover(false);
        // As in the rows, the task is copied out before the drag is cleared, since the running
        // drag is the first place draggedTask looks.
        const std::optional<TaskItem> task = draggedTask(self, *self->m_host->cardController(), payload);
        TaskDrag::of(self).clear();
        if (task) self->dropTask(*task);
    };
}

GroupCard::~GroupCard() = default;

void GroupCard::setTaskHover(bool hover)
{
    if (m_taskHover == hover) return;
    m_taskHover = hover;
    update();
}

void GroupCard::dropTask(const TaskItem &task)
{
    // A drop on the card itself only brings in tasks of other groups; to reorder within the group
    // a task must be dropped on a row. The largest int is passed as the index, to ask for a place
    // behind the tasks already there.
    if (task.groupId() == m_groupId) return;
    auto place = m_host->cardController()->placeTask(task, m_groupId, std::numeric_limits<int>::max());
    detach(std::move(place));
}

QList<CanvasTaskRow *> GroupCard::rows() const
{
    // Lists the rows in the order of the model's tasks. A card that holds a model but is not built
    // yet has no cached rows for new ids, so the list can be shorter than shownRows().
    QList<CanvasTaskRow *> out;
    if (!m_model) return out;
    const int shown = m_model->expanded ? int(m_model->tasks.size()) : std::min(3, int(m_model->tasks.size()));
    for (int i = 0; i < shown; ++i)
        if (CanvasTaskRow *r = m_rowCache.value(m_model->tasks[std::size_t(i)].id()).row) out << r;
    return out;
}

bool GroupCard::setModel(const GroupCardModel &model)
{
    // Returns false only when the model equals the held one and nothing was done. The later steps
    // run from the narrowest difference to the widest, and each one replaces m_model only after
    // its comparison with the old model.
    if (m_model && *m_model == model) return false;
    // A card out of sight (resting far from the view, or not placed yet) takes the model and builds
    // it when it is next shown: a canvas of hundreds of groups builds the cards that are seen.
    if (isHidden()) {
        m_model = model;
        m_groupId = model.group.id();
        setObjectName(QStringLiteral("canvas-card-") + m_groupId);
        // Marks that the widgets no longer match m_model. setVisible builds the card before
        // showing it, and in the meantime heightForWidth does not record the height of the old
        // contents under the new row count.
        m_stale = true;
        // The number of rows enters the card's height even before it is built, so the column must
        // ask again.
        updateGeometry();
        return true;
    }
    // Only what a press may do changed (an offline start learns it after showing the cards): the
    // buttons take it in their places.
    if (m_model && canvasSameCardButRights(*m_model, model)) {
        // Stored before flowAction() is called, since that reads the rights, the group and the
        // flow state from m_model.
        m_model = model;
        if (auto *flow = m_middle ? m_middle->findChild<MvIconButton *>(QStringLiteral("canvas-card-flow")) : nullptr)
            flow->setOnPressed(flowAction());
        return true;
    }
    // Only the group's state moved (a status picked on the card): its state control shows it by
    // itself; the menu, which reads the group when it opens, takes the new copy.
    if (m_model && m_top && canvasSameCardButGroupState(*m_model, model)) {
        m_model = model;
        if (auto *menu = m_top->findChild<GroupMenuButton *>()) menu->setGroup(model.group);
        return true;
    }
    // Only the tasks differ (a task renamed, say): the rows are brought up to date, the rest stays.
    // A status changed moves the counts too: their texts and the bar change in place.
    const bool rowsOnly = m_model && canvasSameCardChrome(*m_model, model);
    // Both comparisons need the model still held and so come before the assignment below. Changing
    // the counts in place also needs a card that has been built, hence the test of m_top;
    // otherwise build() makes everything.
    const bool countsToo = !rowsOnly && m_model && m_top && canvasSameCardButCounts(*m_model, model);
    m_model = model;
    m_groupId = model.group.id();
    setObjectName(QStringLiteral("canvas-card-") + m_groupId);
    if (rowsOnly) {
        buildRows();
    } else if (countsToo) {
        showCounts();
        buildRows();
    } else {
        build();
    }
    return true;
}

// Finds the labels and the bar by the object names given in buildTop and buildMiddle, so a name
// changed there must change here as well. A piece that was not built is passed over: no count
// without tasks, no bar without a progress total.
void GroupCard::showCounts()
{
    const GroupCardModel &model = *m_model;
    if (auto *count = m_top->findChild<MvTextLabel *>(QStringLiteral("canvas-card-count")))
        count->setText(cardCountText(model));
    // CardStatsLine declares no meta-object of its own, so the child is looked up as an
    // MvTextLabel and then narrowed with dynamic_cast. Calling only setText would leave its
    // painted pairs at the old figures.
    if (auto *stats = m_middle ? dynamic_cast<CardStatsLine *>(m_middle->findChild<MvTextLabel *>(QStringLiteral("canvas-card-stats"))) : nullptr)
        stats->setStats(model);
    if (QWidget *progress = m_middle ? m_middle->findChild<QWidget *>(QStringLiteral("canvas-card-progress")) : nullptr) {
        if (auto *bar = progress->findChild<ProgressBar *>(QStringLiteral("canvas-card-progress-bar")))
            bar->setPercent(model.progress.percent);
        if (auto *percent = progress->findChild<MvTextLabel *>(QStringLiteral("canvas-card-progress-percent")))
            percent->setText(cardPercentText(model));
    }
}

namespace {

// The height of the first card laid out at a width with as many task rows, by (width, rows): a card
// not built yet is given it, so the column keeps nearly its real length. Kept once learnt, so the
// cards waiting to be built do not change height with every card that is.
QHash<std::pair<int, int>, int> &seenCardHeights()
{
    // Shared by all cards for the life of the program. It gains at most one entry for each pair of
    // width and row count.
    static QHash<std::pair<int, int>, int> heights;
    return heights;
}

} // namespace

// A folded card shows at most three tasks: with 7 tasks it is 3 folded and 7 unfolded, with 2
// tasks it is 2 either way. rows(), buildRows and the toggle in buildBottom use the same limit.
int GroupCard::shownRows() const
{
    if (!m_model) return 0;
    return m_model->expanded ? int(m_model->tasks.size()) : std::min(3, int(m_model->tasks.size()));
}

int GroupCard::heightForWidth(int width) const
{
    QHash<std::pair<int, int>, int> &seen = seenCardHeights();
    const int rows = shownRows();
    // m_top is set by build(), so it tells a card with real contents from one that was never
    // built. Only the former is measured through its layout.
    if (m_top) {
        const int height = m_layout->totalHeightForWidth(width);
        // A stale card still lays out its former contents while `rows` already counts the new
        // model, so its height must not be filed under that count.
        if (!m_stale && !seen.contains({width, rows})) seen.insert({width, rows}, height);
        return height;
    }
    // Never built: what a card with as many rows took, else one with a near count and the rows
    // between at the height of one.
    const int row = int(std::lround(36 * MvTokens::interfaceScale(this)));
    // Looks for the nearest known row count up to three away, trying the smaller one first. At
    // scale 1 a card with 5 rows, when only 3 rows at 250 are known, gets 250 + 2 * 36 = 322. With
    // 2 rows, when only 4 at 300 are known, it gets 300 - 72 = 228. The estimate from a larger
    // card does not fall below one row.
    for (int d = 0; d <= 3; ++d) {
        if (const auto it = seen.constFind({width, rows - d}); it != seen.constEnd()) return *it + d * row;
        if (const auto it = seen.constFind({width, rows + d}); it != seen.constEnd()) return std::max(row, *it - d * row);
    }
    // With nothing near enough known, a base height plus the rows: 3 rows at scale 1 give 190 +
    // 108 = 298.
    return int(std::lround(190 * MvTokens::interfaceScale(this))) + rows * row;
}

void GroupCard::setVisible(bool visible)
{
    // Built before it shows, so it is laid out and painted as it is.
    if (visible && m_stale) {
        // Lowered before building, so that heights asked for from here on count as those of the
        // current model.
        m_stale = false;
        build();
    }
    QWidget::setVisible(visible);
}

QSize GroupCard::sizeHint() const
{
    const int width = int(std::lround(kCanvasColumnWidth * MvTokens::interfaceScale(this)));
    // The height belongs to the standard column width at the current scale, so the hint of an
    // unbuilt card is an estimate as well.
    return QSize(width, heightForWidth(width));
}

void GroupCard::resizeEvent(QResizeEvent *)
{
    // No layout manages the shield, so it is fitted to the card by hand at each resize.
    m_shield->setGeometry(rect());
    m_shield->raise();
}

void GroupCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    // The outline is drawn inside the widget with 1 pixel free at the sides and top and 3 below,
    // which leaves room for the shadow that is shifted down.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -3);
    mvPaintShadows(p, box, 12, {MvShadow{mvWithOpacity(QColor(0, 0, 0), 0.06), QPointF(0, 1), 3, 0}});
    mvPaintOutlinedBox(p, box, m_taskHover ? palette.accent : palette.border, palette.surface, 12);
}

// Replaces the top, middle and bottom parts and keeps the form slot and the rows column. Deleting
// the old parts also takes them out of the layout, so the insert positions 0 and 2 hold on every
// build, not only the first. The rows come last and are told that the layout changed, which makes
// buildRows finish with its raise and geometry update.
void GroupCard::build()
{
    ++m_builds;
    const GroupCardModel &model = *m_model;
    m_shield->setVisible(model.locked);
    m_shield->raise();
    delete m_top;
    delete m_middle;
    delete m_bottom;
    m_top = buildTop();
    m_middle = buildMiddle();
    m_bottom = buildBottom();
    m_layout->insertWidget(0, m_top);
    m_layout->insertWidget(2, m_middle);
    m_layout->addWidget(m_bottom);
    placeForm();
    buildRows(true);
}

// Goes through the shown tasks and, for each, keeps its row, updates its status in place or makes
// a new one. `laidOut` says that the card's arrangement has changed already, so the short way out
// near the end is not taken.
void GroupCard::buildRows(bool laidOut)
{
    const GroupCardModel &model = *m_model;
    // Rows: the shown tasks, reusing a row whose task, day and language are unchanged.
    const int shown = model.expanded ? int(model.tasks.size()) : std::min(3, int(model.tasks.size()));
    QList<MvKeyedWidget> children;
    QStringList order;
    QHash<QString, RowEntry> cache;
    QPointer<GroupCard> self(this);
    for (int i = 0; i < shown; ++i) {
        const TaskItem &task = model.tasks[std::size_t(i)];
        RowEntry entry = m_rowCache.value(task.id());
        const bool failed = model.createFailures.contains(task.id());
        // A row is kept only if everything fixed at its making still holds: the group, the day
        // that decides whether it is overdue, the language of its date, and whether it carries a
        // failure notice. Past midnight `today` differs, so each shown row is made again.
        const bool kept = entry.row && entry.shown && entry.row->groupId() == m_groupId && entry.today == model.today &&
                          entry.language == model.language && bool(entry.failure) == failed;
        // A status changed shows in the row in its place: its menu and drag take the new copy.
        if (kept && !canvasSameTask(entry.row->task(), task) && canvasSameTaskButStatus(entry.row->task(), task)) {
            // After this call the row holds the new task, so the comparison that follows finds no
            // difference and does not replace the row. The menu and the drag wrapper are its
            // parent and grandparent, as nested when the row was made, and each keeps its own copy
            // of the task.
            entry.row->setStatusFrom(task, model.today);
            if (auto *menu = qobject_cast<TaskContextMenuRegion *>(entry.row->parentWidget())) {
                menu->setTask(task);
                if (auto *draggable = qobject_cast<TaskDraggable *>(menu->parentWidget())) draggable->setTask(task);
            }
        }
        if (!kept || !canvasSameTask(entry.row->task(), task)) {
            auto *taskRow = new CanvasTaskRow(*m_host->cardController(), task, m_groupId, model.today, model.language,
                                              [self](const TaskItem &t) {
                                                  if (self && self->m_host->cardFrame()) self->m_host->cardFrame()->tabs().clickTask(t);
                                              },
                                              m_rows);
            auto *menu = new TaskContextMenuRegion(
                task, taskRow, frameTaskMenuFields(m_host->cardFrame(), m_host->cardController()), m_rows);
            auto *draggable = new TaskDraggable(*m_host->cardController(), task, menu, m_rows);
            // This widget hides the int `shown` of the outer scope until the block ends; the
            // visibility test after the loop reads the int again.
            QWidget *shown = tourAnchor(TourTarget::taskRow, draggable, task.id(), m_rows);
            CreateFailureNotice *failure = nullptr;
            if (failed) {
                // The refused task stays in its place with the reason and the way out beneath it.
                auto *box = new QWidget(m_rows);
                auto *stack = new QVBoxLayout(box);
                stack->setContentsMargins(0, 0, 0, 0);
                stack->setSpacing(0);
                shown->setParent(box);
                stack->addWidget(shown);
                failure = new CreateFailureNotice(m_host->cardController(), task.id(), box);
                failure->setContentsMargins(14, 0, 14, 4);
                stack->addWidget(failure);
                shown = box;
            }
            entry = RowEntry{taskRow, shown, model.today, model.language, failure};
            // A new widget must be handed to the column even when the order of ids is the same as
            // before.
            laidOut = true;
        } else if (entry.failure) {
            // A kept row with a notice stays as it is, but its notice is asked to refresh.
            entry.failure->refresh();
        }
        cache.insert(task.id(), entry);
        children << MvKeyedWidget{QStringLiteral("canvas-row-") + task.id(), entry.shown};
        order << task.id();
    }
    // The new cache holds only the tasks shown now. A task folded away or gone loses its entry,
    // and gets a new row if it is shown again.
    m_rowCache = cache;
    // Every row kept as it was, in its place: nothing of the card moved.
    if (!laidOut && order == m_rowOrder) return;
    m_rowOrder = order;
    m_rows->setChildren(children);
    // Hidden when there are no rows, since a box layout leaves out a hidden widget together with
    // the spacing beside it.
    m_rows->setVisible(shown > 0);
    // Qt stacks a new child above its siblings, so the parts made by build() lie over the shield
    // until it is raised here.
    m_shield->raise();
    updateGeometry();
    update();
}

void GroupCard::placeForm()
{
    const GroupCardModel &model = *m_model;
    QLayout *layout = m_formSlot->layout();
    // No value means no form on this card. Otherwise false is the form of the title and true that
    // of the description, the same values that the labels pass to editGroup.
    if (!model.inlineEdit) {
        m_formSlot->hide();
        return;
    }
    QWidget *form = m_host->inlineForm(model.group, *model.inlineEdit);
    // A form already in the slot is left alone, so a rebuild of the card does not disturb what is
    // being typed. The slot itself is never deleted by build() for the same reason. Emptying the
    // layout deletes only its items, not the widgets they held.
    if (form && form->parentWidget() != m_formSlot) {
        while (QLayoutItem *item = layout->takeAt(0)) delete item;
        form->setParent(m_formSlot);
        layout->addWidget(form);
        // Qt hides a widget when it gets a new parent, so it has to be shown again.
        form->show();
    }
    m_formSlot->setVisible(form != nullptr);
}

QWidget *GroupCard::buildTop()
{
    const GroupCardModel &model = *m_model;
    const TaskGroup &group = model.group;
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const QColor color = parseColor(group.color());
    ZidurezController *controller = m_host->cardController();
    QPointer<GroupCard> self(this);
    // The callbacks below capture the host and a copy of the group, not the card or its model, so
    // they stay valid when the model is replaced. The host must outlive the card.
    CanvasCardHost *host = m_host;

    auto *top = new QWidget(this);
    auto *column = new QVBoxLayout(top);
    column->setContentsMargins(14, 0, 14, 0);
    column->setSpacing(6);
    auto *header = new QWidget(top);
    auto *h = row(header, 6);
    auto *chip = new GroupChip(color, header);
    chip->setObjectName(QStringLiteral("canvas-card-group-chip"));
    h->addWidget(chip);
    std::function<void()> editTitle;
    if (model.mayOpenForm) editTitle = [host, group] { host->editGroup(group, false); };
    auto *title = new TapLabel(group.title(), editTitle, header);
    title->setObjectName(QStringLiteral("canvas-card-title"));
    title->setStyle(MvText::title(palette.text));
    title->setMaxLines(1);
    // inlineEdit is an optional bool, so this is no plain negation: with no value the comparison
    // is true and the title shows. Only the value false, the title's own form, hides it, and the
    // stretch added below then keeps the controls at the right edge.
    title->setVisible(model.inlineEdit != false);
    h->addWidget(title, 1);
    if (model.inlineEdit == false) h->addStretch(1);
    if (group.advancedPermissions().value_or(false)) {
        auto *crown = new AdvancedPermissionsCrown(14, header);
        crown->setObjectName(QStringLiteral("group-crown-") + group.id());
        h->addWidget(crown);
    }
    h->addWidget(new NotesBubbleButton(controller, QStringLiteral("group"), group.id(), 96, header));
    if (!model.tasks.empty()) {
        auto *count = label(cardCountText(model), MvText::small(palette.textSecondary), 1, header);
        count->setObjectName(QStringLiteral("canvas-card-count"));
        // On the buttons' middle line, not at the top of the row they make.
        h->addWidget(count, 0, Qt::AlignVCenter);
    }
    if (WorkspaceFrame *frame = m_host->cardFrame()) {
        if (QWidget *state = frame->entityStateControl(QStringLiteral("group"), group.id(), group.title(), false)) {
            state->setParent(header);
            h->addWidget(state);
        }
    }
    if (model.mayCreateRelative) {
        QList<MvMenuItem> items{MvMenuItem::of(QStringLiteral("right"), QCoreApplication::translate("CanvasCard", "Create to the right")),
                                MvMenuItem::of(QStringLiteral("below"), QCoreApplication::translate("CanvasCard", "Create below"))};
        // Without the right the button still appears, but it gets no press action and so does not
        // open the menu.
        const bool enabled = model.relativeEnabled;
        auto *menu = new MvMenuButton(items, [enabled, header](std::function<void()> open) -> QWidget * {
            auto *anchor = new MvIconButton(kGroupCardCreateGlyph, header);
            anchor->setObjectName(QStringLiteral("canvas-create-relative-anchor"));
            anchor->setTooltip(QCoreApplication::translate("CanvasCard", "Create child group"));
            anchor->setButtonSize(24);
            anchor->setIconSize(15);
            if (enabled) anchor->setOnPressed(std::move(open));
            return anchor;
        }, header);
        menu->setObjectName(QStringLiteral("canvas-create-relative-") + group.id());
        // The values "right" and "below" of the items above reach createRelative as they are, so
        // they are part of what the host expects and not display text.
        menu->setOnSelected([host, group](const QVariant &value) { host->createRelative(group, value.toString()); });
        h->addWidget(menu);
    }
    if (QWidget *menu = m_host->groupMenu(group, header)) h->addWidget(menu);
    column->addWidget(header);
    if (model.createFailures.contains(group.id())) column->addWidget(new CreateFailureNotice(controller, group.id(), top));

    if (group.sharedWithMe()) {
        auto *badgeRow = new QWidget(top);
        auto *b = row(badgeRow, 8);
        auto *badge = new CardPressable(kGroupCardShareGlyph, QCoreApplication::translate("CanvasCard", "Shared"), palette.accent, 22, badgeRow);
        badge->setObjectName(QStringLiteral("canvas-card-shared-badge"));
        // Selected only for the accent background; the badge has no tap and therefore keeps its
        // full colour.
        badge->setSelected(true);
        b->addWidget(badge);
        auto *owner = label(QCoreApplication::translate("CanvasCard", "Group from: ") + canvasOwnerLabel(group.owner()), MvText::small(palette.textSecondary), 1, badgeRow);
        owner->setObjectName(QStringLiteral("canvas-card-owner"));
        b->addWidget(owner, 1);
        column->addWidget(badgeRow);
    }
    (void)self;
    return top;
}

std::function<void()> GroupCard::flowAction() const
{
    // An empty function stands for a flow that may not be changed. Otherwise the group and its
    // flow state are copied from the model of this moment, so the button must be given a new
    // action when the model changes, as setModel does.
    if (!m_model->mayChangeFlow) return {};
    CanvasCardHost *host = m_host;
    return [host, group = m_model->group, inFlow = m_model->inFlow] { host->toggleFlow(group, inFlow); };
}

QWidget *GroupCard::buildMiddle()
{
    const GroupCardModel &model = *m_model;
    const TaskGroup &group = model.group;
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const QColor color = parseColor(group.color());
    ZidurezController *controller = m_host->cardController();
    CanvasCardHost *host = m_host;

    auto *middle = new QWidget(this);
    auto *column = new QVBoxLayout(middle);
    column->setContentsMargins(14, 0, 14, 0);
    column->setSpacing(8);

    // Description.
    if (model.inlineEdit != true) {
        const QString description = group.description().value_or(QString());
        std::function<void()> edit;
        if (model.mayOpenForm) edit = [host, group] { host->editGroup(group, true); };
        if (!description.isEmpty()) {
            auto *text = new TapLabel(description, edit, middle);
            text->setObjectName(QStringLiteral("canvas-card-description"));
            MvTextStyle style = MvText::small(palette.textSecondary);
            style.lineHeight = 1.45;
            text->setStyle(style);
            text->setMaxLines(6);
            column->addWidget(text);
        } else if (model.mayOpenForm) {
            auto *add = new TapLabel(QCoreApplication::translate("CanvasCard", "+ Description"), edit, middle);
            add->setObjectName(QStringLiteral("canvas-card-add-description"));
            add->setStyle(MvText::small(palette.textFaint));
            column->addWidget(add);
        }
    }
    // Due date.
    if (group.dueDate()) {
        // A day that yields no text leaves the whole due entry out.
        if (const std::optional<QString> day = formatIsoDay(*group.dueDate(), model.language, true)) {
            auto *due = new CardPressable(kDateGlyph, *day, palette.textSecondary, 22, middle);
            due->setObjectName(QStringLiteral("canvas-card-due"));
            column->addWidget(due, 0, Qt::AlignLeft);
        }
    }
    // Latest note.
    column->addWidget(new GroupLastNote(controller, group.id(), middle));
    // Statistics.
    auto *stats = new CardStatsLine(middle);
    stats->setObjectName(QStringLiteral("canvas-card-stats"));
    stats->setStyle(MvText::small(palette.textSecondary));
    stats->setMaxLines(2);
    stats->setStats(model);
    column->addWidget(stats);
    // Progress.
    if (model.progress.total > 0) {
        auto *progressRow = new QWidget(middle);
        progressRow->setObjectName(QStringLiteral("canvas-card-progress"));
        auto *p = row(progressRow, 8);
        p->addWidget(new ProgressBar(color, model.progress.percent, progressRow), 1);
        MvTextLabel *percent = label(cardPercentText(model), MvText::caption(palette.textSecondary), 1, progressRow);
        percent->setObjectName(QStringLiteral("canvas-card-progress-percent"));
        p->addWidget(percent);
        column->addWidget(progressRow);
    }
    // Action row.
    auto *actions = new QWidget(middle);
    actions->setObjectName(QStringLiteral("canvas-card-actions"));
    auto *a = row(actions, 2);
    auto *focus = new MvIconButton(MvGlyph{}, actions);
    focus->setChild(new ZidurezIcon(QStringLiteral("target"), 15, palette.textSecondary));
    focus->setObjectName(QStringLiteral("canvas-card-focus"));
    focus->setTooltip(QCoreApplication::translate("CanvasCard", "Go to Focus"));
    focus->setButtonSize(28);
    focus->setOnPressed([host, group] { host->openFocus(group.id()); });
    a->addWidget(tourAnchor(TourTarget::groupFocusButton, focus, group.id(), actions));
    auto *flow = new MvIconButton(kGroupCardFlowGlyph, actions);
    flow->setObjectName(QStringLiteral("canvas-card-flow"));
    flow->setTooltip(model.inFlow ? QCoreApplication::translate("CanvasCard", "In Flow") : QCoreApplication::translate("CanvasCard", "Flow"));
    flow->setTone(model.inFlow ? MvTone::violet : MvTone::neutral);
    flow->setActive(model.inFlow);
    flow->setButtonSize(28);
    flow->setIconSize(15);
    flow->setOnPressed(flowAction());
    a->addWidget(flow);
    auto *share = new MvIconButton(kGroupCardShareGlyph, actions);
    share->setObjectName(QStringLiteral("canvas-card-share"));
    share->setTooltip(QCoreApplication::translate("CanvasCard", "Share"));
    share->setButtonSize(28);
    share->setIconSize(15);
    share->setOnPressed([host, group] { host->shareGroup(group); });
    a->addWidget(share);
    auto *roadmap = new MvIconButton(MvGlyph{}, actions);
    roadmap->setChild(new ZidurezIcon(QStringLiteral("git-branch"), 15, palette.textSecondary));
    roadmap->setObjectName(QStringLiteral("canvas-card-roadmap"));
    roadmap->setTooltip(QCoreApplication::translate("CanvasCard", "Roadmap"));
    roadmap->setButtonSize(28);
    // The toast is shown from the button, so the callback checks through a guarded pointer that
    // the button still exists.
    QPointer<QWidget> roadmapContext(roadmap);
    roadmap->setOnPressed([roadmapContext] {
        if (roadmapContext) MvToast::show(roadmapContext, QCoreApplication::translate("CanvasCard", "Roadmap is available on Zidurez web"));
    });
    a->addWidget(roadmap);
    a->addStretch(1);
    // When the documents could not be counted a dash takes the number's place. The semantics label
    // set below says in words that the count is unknown, as a dash read aloud would tell nothing.
    const QString count = model.documentsFailed ? QStringLiteral("—") : QString::number(model.documentCount);
    auto *documents = new CardPressable(kGroupCardDocumentGlyph, QCoreApplication::translate("CanvasCard", "Documents  ") + count, palette.textSecondary, 28, actions);
    documents->setObjectName(QStringLiteral("canvas-card-documents"));
    documents->setSelected(model.documentsShown);
    documents->setSemanticsLabel(model.documentsFailed ? QCoreApplication::translate("CanvasCard", "Documents, count unknown") : QCoreApplication::translate("CanvasCard", "Documents, ") + count);
    documents->setAccessibleDescription(model.documentsShown ? mvAccessibleState(MvAccessibleState::expanded) : mvAccessibleState(MvAccessibleState::collapsed));
    const QString groupId = group.id();
    documents->setOnTap([host, groupId] { host->toggleDocuments(groupId); });
    a->addWidget(documents);
    column->addWidget(actions);
    // Documents strip.
    if (model.documentsShown) {
        // The host may return no strip, in which case the card shows none although the button is
        // marked as open.
        if (QWidget *strip = m_host->documentsStrip(group, {}, middle)) column->addWidget(strip);
    }
    return middle;
}

QWidget *GroupCard::buildBottom()
{
    const GroupCardModel &model = *m_model;
    CanvasCardHost *host = m_host;
    const QString groupId = model.group.id();
    auto *bottom = new QWidget(this);
    auto *column = new QVBoxLayout(bottom);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // With three tasks or fewer a folded card already shows them all, so there is nothing to
    // toggle. With 7 tasks the label reads "Show all 7 tasks" while folded and "Show less" once
    // unfolded.
    if (model.tasks.size() > 3) {
        auto *toggle = quietButton(model.expanded ? kCollapseGlyph : kExpandGlyph,
                                   model.expanded ? QCoreApplication::translate("CanvasCard", "Show less")
                                                  : QCoreApplication::translate("CanvasCard", "Show all ") + QString::number(model.tasks.size()) + QCoreApplication::translate("CanvasCard", " tasks"),
                                   [host, groupId] { host->toggleExpanded(groupId); }, bottom);
        toggle->setObjectName(QStringLiteral("canvas-card-show-all"));
        column->addWidget(toggle);
    }
    auto *addTask = quietButton(kGroupCardCreateGlyph, QCoreApplication::translate("CanvasCard", "Add task"),
                                [host, groupId] { host->addTask(groupId); }, bottom);
    addTask->setObjectName(QStringLiteral("canvas-card-add-task"));
    // Refused, it stays in its place, looks it and says why.
    addTask->setActionEnabled(model.mayAddTask);
    if (!model.mayAddTask) {
        // The same reason is given as tooltip and as accessible description, so it reaches those
        // who point at the button and those who have it read out.
        const QString reason = QCoreApplication::translate("CanvasCard", "Your access to this group doesn't allow adding tasks.");
        addTask->setToolTip(reason);
        addTask->setAccessibleDescription(reason);
    }
    column->addWidget(tourAnchor(TourTarget::groupAddTask, addTask, groupId, bottom));
    return bottom;
}

} // namespace zidurez
