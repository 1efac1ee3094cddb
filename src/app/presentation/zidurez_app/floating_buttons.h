#pragma once

// The column of floating buttons in a bottom corner of the workspace: urgent tasks, AI signals and
// the shared team timer, top to bottom. The buttons and their panels belong to the screens of those
// features, which install them here; the frame places the column, decides when the timer shows and
// keeps pages clear of the room the column takes.

#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractScrollArea;
class QTimer;

namespace zidurez {

// Where the column sits and whether it holds the timer button.
struct FloatingSlot {
    double bottom = 0;
    double side = 16;
    bool timer = false;
};

// `tabsWide`: the window is at least 640 wide. In zen mode the timer follows the zen preference.
FloatingSlot floatingSlot(bool tabsWide, int currentView, bool zenActive, bool zenShowsTimer, double bottomSafeInset = 0);

// The room, from the bottom edge, that the column takes with the buttons shown.
double floatingReserve(const FloatingSlot &slot, bool timerShown, bool aiShown, bool urgentShown, double bottomSafeInset = 0,
                       double interfaceScale = 1);

// One scroll notification of a page.
struct ContentScrollNotice {
    enum class Kind { update, end, other };
    Kind kind = Kind::other;
    Qt::Orientation axis = Qt::Vertical;
    // Positive while the content moves on towards its end.
    double delta = 0;
    // Content left after the viewport.
    double extentAfter = 0;
};

// The "content scrolling" flag after a notice; none leaves it as it is.
std::optional<bool> contentScrollingAfter(const ContentScrollNotice &notice);

class FloatingButtons : public QWidget {
    Q_OBJECT
public:
    enum class Button { urgent, aiSignals, timer };
    static constexpr int kGap = 10;

    explicit FloatingButtons(QWidget *parent = nullptr);

    // Installs (or with null removes) a feature's button; the column takes it over. The AI signals
    // and timer buttons sit in their guided-tour anchors.
    void setButton(Button which, QWidget *button);
    QWidget *button(Button which) const;
    bool hasButton(Button which) const { return button(which) != nullptr; }

    // Shows the buttons that have something to show, stacks them and places the column in `area`
    // (the frame's rectangle).
    void place(const FloatingSlot &slot, bool aiShown, bool urgentShown, bool leftHanded, const QRect &area);
    bool leftAligned() const { return m_left; }

    QSize sizeHint() const override;

private:
    // The indexes of the buttons shown, top to bottom.
    QList<int> shownButtons() const;

    QPointer<QWidget> m_buttons[3];
    QPointer<QWidget> m_slots[3];
    bool m_left = false;
};

// Watches a page's vertical scrolling and turns it into notices for `report`; the end of a scroll is
// the first quiet moment of 200 ms.
class ContentScrollWatcher : public QObject {
    Q_OBJECT
public:
    ContentScrollWatcher(QAbstractScrollArea *area, std::function<void(const ContentScrollNotice &)> report);

private:
    void onValue(int value);

    QPointer<QAbstractScrollArea> m_area;
    std::function<void(const ContentScrollNotice &)> m_report;
    int m_last = 0;
    QTimer *m_quiet = nullptr;
};

} // namespace zidurez
