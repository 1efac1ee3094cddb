#pragma once

// Before the program ends or the account signs out: work the editors hold only in memory (its save
// on this device failed, or it can no longer be saved at all) would be lost with it, so the user is
// asked first.

#include "app/state/unsaved_work.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <chrono>

#include <qcoro/qcorotask.h>

class QWidget;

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
    // Before a sign-out: the engine's pending work of `context` is flushed as for a quit; true when
    // nothing is left that only memory holds, otherwise the answer to the same question put over
    // `where` (Cancel first, so Return keeps the session).
    static QCoro::Task<bool> confirmSignOut(QPointer<AppContext> context, QPointer<QWidget> where);

    // Below the host's limit for the question, so that the answer is the library's own.
    static constexpr std::chrono::milliseconds kFlushLimit{6000};

    static QString questionTitle();
    static QString questionText(const QList<UnsavedWork::Held> &held);
    static QString quitAnywayText();
    static QString signOutTitle();
    static QString signOutAnywayText();

private:
    // What only memory holds once the pending work was given its chance (at most kFlushLimit).
    static QCoro::Task<QList<UnsavedWork::Held>> heldAfterFlush(QPointer<AppContext> context);
    static QCoro::Task<> ask(QPointer<QuitGuard> self, QList<UnsavedWork::Held> held);

    QPointer<AppContext> m_context;
    bool m_asking = false;
};

} // namespace zidurez
