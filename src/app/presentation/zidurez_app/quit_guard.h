#pragma once

// Before the program ends: work the editors hold only in memory (its save on this device failed)
// would be lost with it, so the user is asked first.

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <chrono>

#include <qcoro/qcorotask.h>

namespace zidurez {

class AppContext;

class QuitGuard : public QObject {
    Q_OBJECT

public:
    explicit QuitGuard(AppContext *context);

    // The host's "shouldQuit": the engine's pending work is flushed first (at most kFlushLimit);
    // true when nothing is left that only memory holds. Otherwise the question is put in the main
    // window (once at a time) and the answer is false; the user's yes ends the program through the
    // host's "quitNow", Cancel keeps it open.
    QCoro::Task<bool> shouldQuit();
    bool asking() const { return m_asking; }
    // The answer when no guard is left.
    static QCoro::Task<bool> yes();

    // Below the host's limit for the question, so that the answer is the library's own.
    static constexpr std::chrono::milliseconds kFlushLimit{6000};

    static QString questionTitle();
    static QString questionText(const QStringList &names);
    static QString quitAnywayText();

private:
    static QCoro::Task<> ask(QPointer<QuitGuard> self, QStringList names);

    QPointer<AppContext> m_context;
    bool m_asking = false;
};

} // namespace zidurez
