#pragma once

#include <QObject>

class QSocketNotifier;

namespace zidurez::host {

// Turns SIGTERM and SIGINT into an orderly quit of the event loop, so the engines and windows are
// taken down as on a normal close. One instance per process; restores the default handlers when
// destroyed.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace zidurez::host
