/*
 * Builds the floating navigation row of narrow windows and keeps it in step with the workspace
 * frame. A tap asks the frame to change the view; the bar itself changes look only when refresh()
 * reads the frame's current view back, sets the items and starts the highlight's animation. The
 * highlight is painted by the bar underneath its child items, while the items draw only their
 * icon, label and hover fill. The overlay places the bar and the search button, mirrors them for
 * left-handed users and leaves the gradient to a backdrop that must be synced after each change of
 * state.
 */
#include "app/presentation/zidurez_app/compact_nav.h"

#include "app/core/detach.h"
#include "app/presentation/zidurez_app/frame_chrome.h"
#include "app/presentation/zidurez_app/overlay_backdrop.h"
#include "app/presentation/zidurez_app/top_bar.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/handedness.h"
#include "app/ui/mv_menu.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>

namespace zidurez {

namespace {

constexpr double kBarHeight = 62;
constexpr double kBarPadding = 4;
constexpr double kLabelSize = 10.5;


// The weight depends on the active state, so measuring and painting must pass the same flag or a
// bold label would outgrow its measured width. 10.5 pixels times 0.75 gives 7.875 points.
QFont navLabelFont(const QWidget *w, bool active)
{
    QFont f = w->font();
    f.setPointSizeF(kLabelSize * 0.75);
    f.setWeight(active ? QFont::DemiBold : QFont::Medium);
    return f;
}

} // namespace

// ---- CompactNavItem -----------------------------------------------------------------------------

CompactNavItem::CompactNavItem(QWidget *parent) : MvPressable(parent) {}

void CompactNavItem::set(const QString &label, std::optional<MvGlyph> icon, bool active)
{
    m_label = label;
    m_icon = icon;
    m_active = active;
    setSemanticsLabel(label);
    update();
}

// Shrinks only, never enlarges. With a width of 64 the room is 60, so a label of 75 is drawn at
// 0.8 and one of 50 at 1. The floor of 1 on the room keeps the scale positive before the first
// layout.
double CompactNavItem::labelScale() const
{
    const double natural = QFontMetricsF(navLabelFont(this, m_active)).horizontalAdvance(m_label);
    const double room = std::max(1.0, width() - 4.0);
    return natural <= room ? 1.0 : room / natural;
}

void CompactNavItem::paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state)
{
    const ZidurezPalette palette = ZidurezPalette::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect.left(), rect.center().y() - 26, rect.width(), 52);
    const Duration fade = MvMotion::d(this, std::chrono::milliseconds(150));
    // The active item gets no hover fill, because the bar's highlight already lies behind it.
    const QColor fill = m_fill.resolve(state.hovered && !m_active ? palette.hover : QColor(Qt::transparent), fade,
                                       MvCurve::easeInOut);
    if (fill.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, 25, 25);
    }
    mvFocusRing(p, box, 25, state.focusVisible);
    const QColor ink = m_active ? palette.inverseText() : palette.textSecondary;
    // The active icon grows to 23.76, but its slot stays 22 high, so the label below doesn't
    // shift.
    const double iconSize = 22 * m_iconScale.resolve(m_active ? 1.08 : 1.0, fade, MvCurve::easeInOut);
    const double labelHeight = kLabelSize * 1.2;
    // Icon, gap and label make a block of 22 + 2 + 12.6 = 36.6, which starts 18.3 above the
    // centre.
    const double contentTop = box.center().y() - (22 + 2 + labelHeight) / 2;
    if (m_icon) paintGlyph(p, QRectF(box.left(), contentTop, box.width(), 22), *m_icon, iconSize, ink);
    // One line, never wrapped or cut: scaled down to fit its share of the bar.
    const double scale = labelScale();
    p.save();
    p.setFont(navLabelFont(this, m_active));
    p.setPen(ink);
    const QPointF centre(box.center().x(), contentTop + 22 + 2 + labelHeight / 2);
    // The origin moves to the label's centre first, so scaling shrinks the text evenly to both
    // sides.
    p.translate(centre);
    p.scale(scale, scale);
    const double natural = QFontMetricsF(p.font()).horizontalAdvance(m_label);
    // One extra unit on either side keeps rounding in the text width from clipping the outer
    // letters.
    p.drawText(QRectF(-natural / 2 - 1, -labelHeight / 2, natural + 2, labelHeight), Qt::AlignCenter | Qt::TextSingleLine, m_label);
    p.restore();
}

// ---- CompactNavBar ------------------------------------------------------------------------------

CompactNavBar::CompactNavBar(WorkspaceFrame *frame, QWidget *parent)
    : QWidget(parent), m_frame(frame), m_pillSlot(this, 0), m_pillOpacity(this, 0)
{
    setObjectName(QStringLiteral("compact-nav"));
    const QList<WorkspaceViewEntry> main = compactMainViews();
    // Slots without a main view become "More". refresh() addresses index 4 as that item, so
    // compactMainViews() must not return more than four entries.
    for (int i = 0; i < 5; ++i) {
        auto *item = new CompactNavItem(this);
        if (i < main.size()) {
            const int view = main.at(i).view;
            item->setObjectName(QStringLiteral("compact-nav-%1").arg(view));
            item->setOnTap([this, view] { go(view); });
        } else {
            item->setObjectName(QStringLiteral("compact-nav-more"));
            item->setOnTap([this] { pressMore(); });
        }
        m_items << item;
    }
    // The highlight belongs to no item, so each animation step has to repaint the bar itself.
    m_pillSlot.onStep = [this] { update(); };
    m_pillOpacity.onStep = [this] { update(); };
    refresh();
}

void CompactNavBar::go(int view)
{
    if (m_frame) m_frame->setCurrentView(view);
}

void CompactNavBar::pressMore()
{
    if (!m_frame) return;
    QList<MvMenuItem> items;
    MvMenuOptions options;
    const int current = m_frame->currentView();
    for (const WorkspaceViewEntry &entry : compactMoreViews()) {
        items << MvMenuItem::of(entry.view, entry.label, entry.icon);
        // The menu marks the open view only if it is one of the views behind "More"; otherwise
        // nothing is selected.
        if (entry.view == current) options.selected = entry.view;
    }
    detach(pickView(m_frame, m_items.last(), std::move(items), std::move(options)));
}

// Works in fractional slots while the highlight moves. At a width of 358 the inner width is 350
// and a slot 70, so slot value 2 gives 4 + 140 = 144 and 2.5 gives 179.
double CompactNavBar::pillLeft() const
{
    const double inner = width() - 2 * kBarPadding;
    return kBarPadding + m_pillSlot.value() * inner / 5;
}

// Derives everything from the frame's current view, so it can be called at any time and as often
// as needed. Without a frame the items keep their last look.
void CompactNavBar::refresh()
{
    if (!m_frame) return;
    const int current = m_frame->currentView();
    const QList<WorkspaceViewEntry> main = compactMainViews();
    m_slot.reset();
    for (int i = 0; i < main.size(); ++i) {
        const bool active = main.at(i).view == current;
        m_items[i]->set(main.at(i).label, main.at(i).icon, active);
        if (active) m_slot = i;
    }
    std::optional<WorkspaceViewEntry> more;
    for (const WorkspaceViewEntry &entry : compactMoreViews())
        if (entry.view == current) more = entry;
    // While one of its views is open, the last item borrows that view's label and icon. A view
    // that also stood among the main ones would keep its main slot highlighted.
    if (more) {
        m_items[4]->set(more->label, more->icon, true);
        if (!m_slot) m_slot = 4;
    } else {
        m_items[4]->set(QCoreApplication::translate("CompactNav", "More"), kMoreGlyph, false);
    }
    // Navigation is blocked for as long as the frame reports an inline form as busy.
    for (CompactNavItem *item : m_items) item->setActionEnabled(!m_frame->inlineFormBusy());
    // With no matching view the target falls back to slot 0, but the opacity runs to 0 at the same
    // time, so the highlight fades out.
    m_pillSlot.animateTo(m_slot.value_or(0), MvMotion::d(this, std::chrono::milliseconds(220)), MvCurve::easeInOutCubic);
    m_pillOpacity.animateTo(m_slot ? 1 : 0, MvMotion::d(this, std::chrono::milliseconds(150)), MvCurve::easeInOut);
    update();
}

void CompactNavBar::resizeEvent(QResizeEvent *)
{
    const double inner = width() - 2 * kBarPadding;
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setGeometry(int(kBarPadding + i * inner / 5), int(kBarPadding), int(inner / 5),
                                int(height() - 2 * kBarPadding));
}

void CompactNavBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintGlass(p, QRectF(rect()).adjusted(1, 0.5, -1, -2.5), 31, this);
    const double opacity = m_pillOpacity.value();
    // The glass is already painted; only the highlight is left out.
    if (opacity <= 0) return;
    const ZidurezPalette palette = ZidurezPalette::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.text);
    const double inner = width() - 2 * kBarPadding;
    p.drawRoundedRect(QRectF(pillLeft(), kBarPadding, inner / 5, height() - 2 * kBarPadding), 25, 25);
}

// ---- CompactSearchButton ------------------------------------------------------------------------

CompactSearchButton::CompactSearchButton(QWidget *parent) : MvPressable(parent)
{
    setObjectName(QStringLiteral("compact-search"));
    setSemanticsLabel(QCoreApplication::translate("CompactNav", "Search"));
    setToolTip(QCoreApplication::translate("CompactNav", "Search"));
    // As high as the bar, so both line up in the overlay's row.
    setFixedSize(62, 62);
}

void CompactSearchButton::paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state)
{
    const ZidurezPalette palette = ZidurezPalette::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = rect.adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.isDark ? QColor::fromRgba(0x73000000) : QColor::fromRgba(0x1428230F));
    // The soft disc is drawn 1.5 lower and before the button's face, which leaves just its lower
    // edge visible as a shadow.
    p.drawEllipse(circle.translated(0, 1.5));
    p.setBrush(m_fill.resolve(state.hovered ? palette.hover : mvWithOpacity(palette.surface, 0.96),
                              MvMotion::d(this, std::chrono::milliseconds(150)), MvCurve::easeInOut));
    p.setPen(QPen(mvWithOpacity(palette.border, 0.8), 1));
    p.drawEllipse(circle);
    mvFocusRing(p, circle, 31, state.focusVisible);
    paintGlyph(p, circle, kSearchGlyph, 22, palette.text);
}

// ---- CompactOverlay -----------------------------------------------------------------------------

CompactOverlay::CompactOverlay(WorkspaceFrame *frame, QWidget *parent) : QWidget(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("compact-overlay"));
    m_bar = new CompactNavBar(frame, this);
    m_search = new CompactSearchButton(this);
    m_search->setOnTap([this] {
        // The button outlives no overlay but may outlive the frame, hence the check at the time of
        // the tap.
        if (m_frame) detach(m_frame->openQuick());
    });
    // Only the bar and the search button take the pointer; over the gradient the page below does.
    m_backdrop = new OverlayBackdrop(
        this, [this](QPainter &p, const QRect &) { paintGradient(p); },
        [this] { return QList<QWidget *>{m_bar, m_search}; });
    refresh();
}

void CompactOverlay::setFade(double opacity, bool passive) { m_backdrop->fade(opacity, passive); }

void CompactOverlay::refresh()
{
    m_bar->refresh();
    const bool signedIn = m_frame && m_frame->controller() && m_frame->controller()->user();
    m_search->setActionEnabled(signedIn);
    // Handedness can change without a change of size, so the row is laid out again here. The event
    // argument is unused, which makes null acceptable.
    resizeEvent(nullptr);
    // Comes after the layout, so that the backdrop sees the final places of the bar and the
    // button.
    m_backdrop->sync();
}

void CompactOverlay::resizeEvent(QResizeEvent *)
{
    const int rowTop = height() - 12 - int(kBarHeight);
    // Takes off both margins of 16, the gap of 10 and the button of 62. A width of 390 leaves 286:
    // the bar spans 16 to 302 and the button 312 to 374, or, mirrored, the button 16 to 78 and the
    // bar 88 to 374. Very narrow windows give 0 instead of a negative width.
    const int barWidth = std::max(0, width() - 32 - 10 - 62);
    const bool left = Handedness::of(this).isLeftHanded();
    if (left) {
        m_search->move(16, rowTop);
        m_bar->setGeometry(16 + 62 + 10, rowTop, barWidth, int(kBarHeight));
    } else {
        m_bar->setGeometry(16, rowTop, barWidth, int(kBarHeight));
        m_search->move(16 + barWidth + 10, rowTop);
    }
}

void CompactOverlay::paintGradient(QPainter &p) const
{
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const double h = 120;
    QLinearGradient g(0, height() - h, 0, height());
    // Starts from the background colour at zero opacity, so the page fades into its own background
    // without a visible edge.
    g.setColorAt(0, mvWithOpacity(palette.background, 0));
    g.setColorAt(0.5, mvWithOpacity(palette.background, 0.70));
    g.setColorAt(1, mvWithOpacity(palette.background, 0.96));
    p.fillRect(QRectF(0, height() - h, width(), h), g);
}

} // namespace zidurez
