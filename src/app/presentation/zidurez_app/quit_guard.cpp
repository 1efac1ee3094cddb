/*
 * Decides whether the program may quit at once or must first ask about work that exists only in
 * memory. A request flushes the engine's pending work under a time limit, then reads the
 * unsaved-work registry: an empty one answers true, otherwise a detached question is opened and
 * the host gets false straight away. A later yes goes to the host as a separate message. One flag,
 * shared by the request and the question, marks that the question is open.
 */
#include "app/presentation/zidurez_app/quit_guard.h"

#include "app/core/clock.h"
#include "app/core/detach.h"
#include "app/core/shared_completion.h"
#include "app/l10n/formatting.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/state/unsaved_work.h"
#include "app/taskwindow/task_window_protocol.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_tokens.h"

#include "engine/engine.h"
#include "engine/engine_view.h"
#include "engine/method_channel.h"

namespace zidurez {

namespace {

// The completion is shared with the time limit in shouldQuit, and either may finish it first,
// hence the check before completing. Failed work completes it too; otherwise the waiting request
// would last until the limit.
QCoro::Task<> settleInto(QCoro::Task<> work, SharedCompletion<void> done)
{
    try {
        co_await std::move(work);
    } catch (...) {
        // What is still held shows in the registry either way.
    }
    if (!done.isCompleted()) done.complete();
}

QCoro::Task<> callHost(QPointer<zengine::Engine> engine, QString method)
{
    // The engine may have gone by the time a detached call is made; then nothing is sent.
    if (!engine) co_return;
    auto call = zengine::MethodChannel::invoke(engine->messenger(), QString::fromLatin1(kWindowLifeChannelName), method,
                                               std::nullopt);
    co_await std::move(call);
}

} // namespace

QuitGuard::QuitGuard(AppContext *context) : QObject(context), m_context(context) {}

QString QuitGuard::questionTitle() { return tr("Quit and lose unsaved changes?"); }

QString QuitGuard::questionText(const QStringList &names)
{
    // Each name is quoted by itself, then the joined list is put in once, so two names A and B
    // read “A”, “B”, and a literal %1 inside a name is not replaced again.
    QStringList quoted;
    for (const QString &name : names) quoted << tr("“%1”").arg(isolatedName(name));
    return tr("These couldn't be saved on this device and exist only in memory: %1. Cancel to copy them or to try "
              "saving them again.")
        .arg(quoted.join(QStringLiteral(", ")));
}

QString QuitGuard::quitAnywayText() { return tr("Quit and lose them"); }

QCoro::Task<bool> QuitGuard::yes() { co_return true; }

QCoro::Task<bool> QuitGuard::shouldQuit()
{
    // The coroutine can outlive both objects while it waits, so it holds guarded pointers and
    // checks them after the wait.
    QPointer<QuitGuard> self(this);
    QPointer<AppContext> context = m_context;
    if (!context) co_return true;
    QPointer<zengine::Engine> engine = context->engine();
    if (m_asking) {
        // The question is already on screen: it is brought forward, not asked twice.
        detach(callHost(engine, QStringLiteral("activate")));
        co_return false;
    }
    // Typing a moment old is handed over and saved first; only what then stays in memory counts.
    if (engine) {
        SharedCompletion<void> done;
        detach(settleInto(engine->flushPendingWork(), done));
        // The flush starts running as soon as it is called. If it ended without suspending, the
        // completion is already set and neither a timer nor a wait is needed.
        if (!done.isCompleted()) {
            auto limit = context->clock().singleShot(kFlushLimit, [done]() mutable {
                if (!done.isCompleted()) done.complete();
            });
            co_await done;
        }
        // With the guard or its context destroyed during the wait, there is no registry to read
        // and nobody to ask.
        if (!self || !context) co_return true;
    }
    const QStringList held = context->unsavedWork().descriptions();
    if (held.isEmpty()) co_return true;
    // Set before ask starts: ask runs at once up to its first wait and clears the flag when it
    // finds no view. Setting it afterwards would leave it on with no question open.
    m_asking = true;
    detach(ask(self, held));
    co_return false;
}

QCoro::Task<> QuitGuard::ask(QPointer<QuitGuard> self, QStringList names)
{
    QPointer<zengine::Engine> engine = self->m_context ? self->m_context->engine() : nullptr;
    QWidget *where = nullptr;
    if (engine && engine->implicitView())
        where = engine->implicitView()->content() ? engine->implicitView()->content() : engine->implicitView();
    if (!where) {
        self->m_asking = false;
        co_return;
    }
    detach(callHost(engine, QStringLiteral("activate")));
    MvConfirmOptions options;
    options.destructive = true;
    options.icon = MvGlyphs::alertTriangle;
    options.cancelByDefault = true;
    // Made again in the new language should the language change while it is open.
    auto question = showMvConfirm(where, [names] {
        return MvConfirmTexts{questionTitle(), questionText(names), quitAnywayText(), QString()};
    }, options);
    const bool quit = co_await std::move(question);
    // The guard can be destroyed while the dialog is open; its flag must not be touched then.
    if (!self) co_return;
    self->m_asking = false;
    // The host was already answered false, so a yes has to reach it as a new message.
    if (quit) detach(callHost(engine, QStringLiteral("quitNow")));
}

} // namespace zidurez
