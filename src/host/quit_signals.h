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

signals:
    void quitRequested();

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace zidurez::host
