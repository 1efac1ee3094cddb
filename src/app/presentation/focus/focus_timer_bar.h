#pragma once

// The focus timer of a group on its focus board: a small pill at the board's bottom edge with the
// mode, the clock and start/pause, and the timer dialog it opens, which shows the session in full,
// its task, the registration of the worked time and the review of a registration in doubt.

#include "engine/app_lifecycle.h"

#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <qcoro/qcorotask.h>

namespace zidurez {

class AppContext;
class Clock;
class FocusDemoQueues;
class FocusTimerController;
class MvIconButton;
class MvPressable;
class MvTextLabel;
class TimerHandle;
class ZidurezController;
class ZidurezIcon;

class FocusTimerBar : public QWidget {
    Q_OBJECT
public:
    // Creates the group's timer and starts loading it and ticking it every second. A demo workspace's
    // timer takes its queue from the engine's context (`context`, else the one the bar is shown in),
    // whose lifecycle it follows.
    FocusTimerBar(ZidurezController &controller, QString groupId, AppContext *context = nullptr,
                  QWidget *parent = nullptr);
    // Saves the session with its latest time, then lets the timer go.
    ~FocusTimerBar() override;

    FocusTimerController &timer() const { return *m_timer; }
    const QString &groupId() const { return m_groupId; }
    // Whether the pill has anything to show in a window `windowWidth` wide.
    bool shownAt(double windowWidth) const;
    // The application left the foreground (or came back).
    void lifecycleChanged(zengine::AppLifecycleState state);
    // Opens the timer dialog and completes when it closes.
    QCoro::Task<> open();

    QSize sizeHint() const override;
    // The room around the pill that its shadow paints into, inside the widget.
    static QMargins shadowRoom();

signals:
    // The pill's content asks for another size (a longer clock): its place is to be set again.
    void sizeWanted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void start();

    QPointer<ZidurezController> m_controller;
    QPointer<AppContext> m_context;
    QString m_groupId;
    std::unique_ptr<FocusTimerController> m_timer;
    std::unique_ptr<TimerHandle> m_ticker;
    MvPressable *m_openArea = nullptr;
    ZidurezIcon *m_modeIcon = nullptr;
    QString m_modeIconName;
    MvTextLabel *m_clock = nullptr;
    MvTextLabel *m_modeLabel = nullptr;
    MvIconButton *m_play = nullptr;
    bool m_open = false;
    bool m_started = false;
    int m_playShowsRunning = -1;
};

// The timer dialog of `timer` over the blurred window; completes when it closes.
QCoro::Task<> showFocusTimerDialog(QWidget *context, FocusTimerController *timer);

} // namespace zidurez
