#pragma once

#include <QObject>

class QSocketNotifier;

namespace zidurez::host {

// Turns SIGTERM and SIGINT into a quit request on the event loop, so they end the program through
// the same questions and flushing as any other quit. One instance per process; restores the
// default handlers when destroyed.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

    // A quit signal came since this object was made (also before the event loop ran: a launch
    // still waiting for another program asks this).
    static bool received();

signals:
    void quitRequested();

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace zidurez::host
