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
    if (!engine) co_return;
    auto call = zengine::MethodChannel::invoke(engine->messenger(), QString::fromLatin1(kWindowLifeChannelName), method,
                                               std::nullopt);
    co_await std::move(call);
}

// The question before work only memory holds is lost: Cancel has the keyboard, so Return (or a key
// typed a moment too late) keeps everything. Its texts are made again should the language change
// while it is open.
QCoro::Task<bool> askToLose(QWidget *where, std::function<MvConfirmTexts()> texts)
{
    MvConfirmOptions options;
    options.destructive = true;
    options.icon = MvGlyphs::alertTriangle;
    options.cancelByDefault = true;
    auto question = showMvConfirm(where, std::move(texts), options);
    co_return co_await std::move(question);
}

} // namespace

QuitGuard::QuitGuard(AppContext *context) : QObject(context), m_context(context) {}

QString QuitGuard::questionTitle() { return tr("Quit and lose unsaved changes?"); }

QString QuitGuard::questionText(const QList<UnsavedWork::Held> &held)
{
    const auto named = [&held](UnsavedWork::Reason reason) {
        QStringList quoted;
        for (const UnsavedWork::Held &one : held)
            if (one.reason == reason) quoted << tr("“%1”").arg(isolatedName(one.name));
        return quoted.join(QStringLiteral(", "));
    };
    QStringList parts;
    const QString device = named(UnsavedWork::Reason::deviceRefused);
    const QString lost = named(UnsavedWork::Reason::accessLost);
    const QString gone = named(UnsavedWork::Reason::itemGone);
    if (lost.isEmpty() && gone.isEmpty())
        return tr("These couldn't be saved on this device and exist only in memory: %1. Cancel to copy them or to try "
                  "saving them again.")
            .arg(device);
    if (!device.isEmpty()) parts << tr("These couldn't be saved on this device and exist only in memory: %1.").arg(device);
    if (!lost.isEmpty()) parts << tr("You can no longer edit these, so what you typed in them exists only in memory: %1.").arg(lost);
    if (!gone.isEmpty())
        parts << tr("These are no longer available to you, so what you typed in them exists only in memory: %1.").arg(gone);
    // Trying again helps only a save the device refused.
    parts << (device.isEmpty() ? tr("Cancel to copy them.") : tr("Cancel to copy them or to try saving them again."));
    return parts.join(u' ');
}

QString QuitGuard::quitAnywayText() { return tr("Quit and lose them"); }

QString QuitGuard::signOutTitle() { return tr("Sign out and lose unsaved changes?"); }

QString QuitGuard::signOutAnywayText() { return tr("Sign out and lose them"); }

QCoro::Task<bool> QuitGuard::yes() { co_return true; }

QCoro::Task<QList<UnsavedWork::Held>> QuitGuard::heldAfterFlush(QPointer<AppContext> context)
{
    if (!context) co_return {};
    QPointer<zengine::Engine> engine = context->engine();
    // Typing a moment old is handed over and saved first; only what then stays in memory counts.
    if (engine) {
        SharedCompletion<void> done;
        detach(settleInto(engine->flushPendingWork(), done));
        if (!done.isCompleted()) {
            auto limit = context->clock().singleShot(kFlushLimit, [done]() mutable {
                if (!done.isCompleted()) done.complete();
            });
            co_await done;
        }
        if (!context) co_return {};
    }
    co_return context->unsavedWork().held();
}

QCoro::Task<bool> QuitGuard::shouldQuit()
{
    QPointer<QuitGuard> self(this);
    QPointer<AppContext> context = m_context;
    if (!context) co_return true;
    if (m_asking) {
        // The question is already on screen: it is brought forward, not asked twice.
        detach(callHost(context->engine(), QStringLiteral("activate")));
        co_return false;
    }
    auto flushing = heldAfterFlush(context);
    const QList<UnsavedWork::Held> held = co_await std::move(flushing);
    if (!self || !context || held.isEmpty()) co_return true;
    m_asking = true;
    detach(ask(self, held));
    co_return false;
}

QCoro::Task<bool> QuitGuard::confirmSignOut(QPointer<AppContext> context, QPointer<QWidget> where)
{
    auto flushing = heldAfterFlush(context);
    const QList<UnsavedWork::Held> held = co_await std::move(flushing);
    if (held.isEmpty()) co_return true;
    if (!where) co_return false;
    auto question = askToLose(where, [held] {
        return MvConfirmTexts{signOutTitle(), questionText(held), signOutAnywayText(), QString()};
    });
    co_return co_await std::move(question);
}

QCoro::Task<> QuitGuard::ask(QPointer<QuitGuard> self, QList<UnsavedWork::Held> held)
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
    auto question = askToLose(where, [held] {
        return MvConfirmTexts{questionTitle(), questionText(held), quitAnywayText(), QString()};
    });
    const bool quit = co_await std::move(question);
    if (!self) co_return;
    self->m_asking = false;
    if (quit) detach(callHost(engine, QStringLiteral("quitNow")));
}

} // namespace zidurez
