/*
 * Places a column of up to three floating buttons over a content area, works out how much room the
 * content must leave below it, and tells when scrolling starts or stops. The slot computed from
 * the layout and zen state feeds both the placement and the reserve, so the two agree on the
 * bottom offset and on whether the timer may show. Placement relies on each slot's hidden flag,
 * which the size hint reads back. The watcher turns scroll bar movement into notices, and a
 * separate pure function reduces such a notice to scrolling, not scrolling or no change.
 */
#include "app/presentation/zidurez_app/floating_buttons.h"

#include "app/presentation/zidurez_app/views.h"
#include "app/ui/guided_tour.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace zidurez {

namespace {
// Unscaled heights used only for the reserve; the placement measures the real buttons instead.
constexpr double kTimerHeight = 62;
constexpr double kButtonHeight = 44;
constexpr double kNarrowAboveCompact = 12 + 62 + 10;

// A button's own size: its hint, within the bounds it was given.
QSize buttonSize(const QWidget *button)
{
    // The maximum is applied after the minimum, so it wins if the two conflict.
    return button->sizeHint().expandedTo(button->minimumSize()).boundedTo(button->maximumSize()).expandedTo(QSize(0, 0));
}
} // namespace

FloatingSlot floatingSlot(bool tabsWide, int currentView, bool zenActive, bool zenShowsTimer, double bottomSafeInset)
{
    const bool timerVisible = !zenActive || zenShowsTimer;
    if (tabsWide) return {64, 16, timerVisible};
    // On narrow windows the focus view drops the timer whatever the zen state, and the column
    // moves down to 12 above the safe inset.
    if (currentView == WorkspaceView::focus) return {bottomSafeInset + 12, 16, false};
    return {bottomSafeInset + kNarrowAboveCompact, 16, timerVisible};
}

double floatingReserve(const FloatingSlot &slot, bool timerShown, bool aiShown, bool urgentShown, double bottomSafeInset,
                       double interfaceScale)
{
    // The buttons zoom with the interface; the room kept for them grows with them.
    const bool timer = slot.timer && timerShown;
    // The slot's bottom minus the inset is the bare offset: a narrow slot gives 84, and with only
    // the timer at scale 1 the result is 84 + 62 + 12 = 158.
    double reserve = slot.bottom - bottomSafeInset;
    if (timer) reserve += kTimerHeight * interfaceScale;
    if (aiShown) reserve += kButtonHeight * interfaceScale + (timer ? FloatingButtons::kGap : 0);
    // A gap is added only when something already stands below, so a lone button adds none.
    if (urgentShown) reserve += kButtonHeight * interfaceScale + ((timer || aiShown) ? FloatingButtons::kGap : 0);
    return reserve + 12;
}

// An empty result means the notice changes nothing, and the caller's previous state stands.
std::optional<bool> contentScrollingAfter(const ContentScrollNotice &notice)
{
    if (notice.axis != Qt::Vertical) return std::nullopt;
    switch (notice.kind) {
    case ContentScrollNotice::Kind::end:
        return false;
    case ContentScrollNotice::Kind::update:
        // Moving down counts only while content remains below; a step that lands on the very end
        // gives no answer.
        if (notice.delta > 0.5 && notice.extentAfter > 0) return true;
        if (notice.delta < -0.5) return false;
        return std::nullopt;
    case ContentScrollNotice::Kind::other:
        return std::nullopt;
    }
    return std::nullopt;
}

// ---- FloatingButtons ------------------------------------------------------------------------------

FloatingButtons::FloatingButtons(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("floating-buttons"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void FloatingButtons::setButton(Button which, QWidget *button)
{
    const int i = int(which);
    // Must come before the delete, or setting the same button again would destroy it.
    if (m_buttons[i] == button) return;
    // The slot is the button, or the tour anchor that holds it.
    delete m_slots[i].data();
    m_buttons[i] = button;
    m_slots[i] = nullptr;
    if (!button) return;
    QWidget *slot = button;
    if (which == Button::aiSignals) slot = new GuidedTourAnchor(TourTarget::aiFab, button, nullptr, std::nullopt, true, this);
    else if (which == Button::timer) slot = new GuidedTourAnchor(TourTarget::timerButton, button, nullptr, std::nullopt, true, this);
    else button->setParent(this);
    m_slots[i] = slot;
    // A new button stays hidden until the next placement decides whether it shows.
    slot->hide();
}

QWidget *FloatingButtons::button(Button which) const { return m_buttons[int(which)].data(); }

// Tests the hidden flag rather than visibility, so the answer holds even while the column itself
// is hidden.
QList<int> FloatingButtons::shownButtons() const
{
    QList<int> shown;
    for (int i = 0; i < 3; ++i)
        if (m_buttons[i] && m_slots[i] && !m_slots[i]->isHidden()) shown << i;
    return shown;
}

QSize FloatingButtons::sizeHint() const
{
    int width = 0;
    int height = 0;
    const QList<int> shown = shownButtons();
    for (int i : shown) {
        const QSize hint = buttonSize(m_buttons[i]);
        width = std::max(width, hint.width());
        height += hint.height();
    }
    if (shown.size() > 1) height += kGap * int(shown.size() - 1);
    return {width, height};
}

void FloatingButtons::place(const FloatingSlot &slot, bool aiShown, bool urgentShown, bool leftHanded, const QRect &area)
{
    m_left = leftHanded;
    const bool visible[3] = {urgentShown, aiShown, slot.timer};
    // Visibility is settled first because the size hint and the loop below count only slots that
    // are not hidden.
    for (int i = 0; i < 3; ++i)
        if (m_slots[i]) m_slots[i]->setVisible(visible[i] && m_buttons[i]);
    const QSize size = sizeHint();
    int y = 0;
    for (int i : shownButtons()) {
        const QSize hint = buttonSize(m_buttons[i]);
        // Children keep to the column's edge on the user's hand.
        const int x = leftHanded ? 0 : size.width() - hint.width();
        m_slots[i]->setGeometry(x, y, hint.width(), hint.height());
        y += hint.height() + kGap;
    }
    const int side = int(slot.side);
    // QRect's right() and bottom() lie one pixel inside the edge, hence the + 1: for an area 400
    // wide from 0, side 16 and a column 62 wide, x is 399 + 1 - 16 - 62 = 322.
    const int x = leftHanded ? area.left() + side : area.right() + 1 - side - size.width();
    setGeometry(x, area.bottom() + 1 - int(slot.bottom) - size.height(), size.width(), size.height());
    // With no button shown the height is 0 and the whole column hides.
    setVisible(size.height() > 0);
    if (isVisible()) raise();
}

// ---- ContentScrollWatcher ------------------------------------------------------------------------

ContentScrollWatcher::ContentScrollWatcher(QAbstractScrollArea *area, std::function<void(const ContentScrollNotice &)> report)
    : QObject(area), m_area(area), m_report(std::move(report))
{
    QScrollBar *bar = area->verticalScrollBar();
    // Starting from the current value keeps the first delta from counting the distance already
    // scrolled.
    m_last = bar->value();
    m_quiet = new QTimer(this);
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(200);
    connect(m_quiet, &QTimer::timeout, this, [this] {
        ContentScrollNotice notice;
        notice.kind = ContentScrollNotice::Kind::end;
        if (m_report) m_report(notice);
    });
    connect(bar, &QScrollBar::valueChanged, this, &ContentScrollWatcher::onValue);
}

void ContentScrollWatcher::onValue(int value)
{
    if (!m_area) return;
    ContentScrollNotice notice;
    notice.kind = ContentScrollNotice::Kind::update;
    notice.delta = value - m_last;
    notice.extentAfter = m_area->verticalScrollBar()->maximum() - value;
    // Stored before reporting, so a report that moves the bar again gets a delta from the new
    // position.
    m_last = value;
    if (m_report) m_report(notice);
    // Each change restarts the single-shot timer, so the end notice comes once, after 200 ms
    // without movement.
    m_quiet->start();
}

} // namespace zidurez
