/*
 * Saves edited text after a pause in typing and shows the outcome in a row. An edit restarts a
 * timer; when it fires, pump() starts one drain() coroutine, which saves until the stored text
 * matches the current one or a save fails. Callers that arrive meanwhile share that run through
 * m_chain, so two saves of one text field never overlap. The registry owns the savers until they
 * close, and flushes them when the application leaves the active state. The indicator rebuilds its
 * row from the saver's status.
 */
#include "app/ui/mv_autosave.h"

#include "app/core/detach.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>

#include <algorithm>

namespace zidurez {

// ---- TextAutosaverRegistry ----------------------------------------------------------------------

TextAutosaverRegistry::TextAutosaverRegistry(QObject* parent) : QObject(parent) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            switch (s) {
            case Qt::ApplicationActive: setLifecycleState(MvLifecycleState::resumed); break;
            case Qt::ApplicationInactive: setLifecycleState(MvLifecycleState::inactive); break;
            case Qt::ApplicationHidden: setLifecycleState(MvLifecycleState::hidden); break;
            case Qt::ApplicationSuspended: setLifecycleState(MvLifecycleState::paused); break;
            }
        });
    }
}

TextAutosaverRegistry::~TextAutosaverRegistry() {
    // Savers can outlive the registry through other shared pointers, so their back pointer is
    // cleared and close() then skips the removal.
    for (const auto& saver : m_live) saver->m_registry = nullptr;
}

void TextAutosaverRegistry::add(std::shared_ptr<TextAutosaver> saver) { m_live.push_back(std::move(saver)); }

void TextAutosaverRegistry::remove(const TextAutosaver* saver) {
    std::erase_if(m_live, [saver](const auto& s) { return s.get() == saver; });
}

bool TextAutosaverRegistry::contains(const TextAutosaver* saver) const {
    return std::any_of(m_live.begin(), m_live.end(), [saver](const auto& s) { return s.get() == saver; });
}

QCoro::Task<> TextAutosaverRegistry::flushAll() {
    // A saver may close and leave m_live while a flush is awaited; the copy keeps the iteration
    // valid and the savers alive.
    const auto copy = m_live;
    for (const auto& saver : copy) {
        try {
            QCoro::Task<bool> flushing = saver->flush();
            co_await std::move(flushing);
        } catch (...) {
            // A failed flush is the saver's own status; the others still get their turn.
        }
    }
}

void TextAutosaverRegistry::setLifecycleState(MvLifecycleState state) {
    const auto copy = m_live;
    for (const auto& saver : copy) saver->lifecycleChanged(state);
}

// ---- TextAutosaver ------------------------------------------------------------------------------

std::shared_ptr<TextAutosaver> TextAutosaver::create(QString initialText, SaveFn save,
                                                     TextAutosaverRegistry& registry, Clock& clock,
                                                     Options options) {
    // Registration follows construction because the registry needs the shared pointer. It then
    // holds the saver until close() removes it, even when the caller drops its own.
    auto saver = std::make_shared<TextAutosaver>(Private{}, std::move(initialText), std::move(save),
                                                 registry, clock, std::move(options));
    registry.add(saver);
    return saver;
}

TextAutosaver::TextAutosaver(Private, QString initialText, SaveFn save,
                             TextAutosaverRegistry& registry, Clock& clock, Options options)
    : m_save(std::move(save)),
      m_isValid(options.isValid ? std::move(options.isValid) : [](const QString&) { return true; }),
      m_normalize(options.normalize ? std::move(options.normalize) : [](const QString& t) { return t; }),
      m_registry(&registry), m_clock(clock), m_status(std::make_unique<AutosaveStatusValue>()),
      m_saved(initialText), m_current(initialText) {}

TextAutosaver::~TextAutosaver() { m_timer.reset(); }

// Unsaved means a timer is pending, a drain is running or the texts differ. After a failed save or
// for invalid text the last condition stays true, which is how flush() comes to return false.
bool TextAutosaver::dirty() const {
    return (m_timer && m_timer->isActive()) || m_chain.has_value() || m_current != m_saved;
}

void TextAutosaver::setStatus(AutosaveStatus status) {
    // The final save of a closed saver still runs, but its outcome is no longer reported.
    if (m_closed) return;
    m_status->setValue(status);
}

void TextAutosaver::cancelTimer() { mvRetireTimer(m_timer); }

void TextAutosaver::edit(const QString& text) {
    if (m_closed) return;
    m_current = m_normalize(text);
    cancelTimer();
    // The timer holds only a weak reference, so a pending save doesn't keep the saver alive.
    std::weak_ptr<TextAutosaver> weak = weak_from_this();
    m_timer = m_clock.singleShot(delay, [weak] {
        auto self = weak.lock();
        if (!self) return;
        // Empties m_timer before pumping, so that drain() and dirty() don't count the timer that
        // has just fired as pending.
        self->cancelTimer();
        self->pump();
    });
}

SharedCompletion<void> TextAutosaver::pump() {
    if (m_suspended) {
        SharedCompletion<void> done;
        done.complete();
        return done;
    }
    if (m_chain) return *m_chain;
    SharedCompletion<void> done;
    // Set before drain() starts, so a second call joins this run instead of starting another.
    m_chain = done;
    detach(drain(shared_from_this(), done));
    return done;
}

QCoro::Task<> TextAutosaver::drain(std::shared_ptr<TextAutosaver> self, SharedCompletion<void> done) {
    // The save callback thus never runs inside the call that asked for the save.
    co_await MvYield{};
    std::exception_ptr failure;
    try {
        // A pending timer ends the run because the user is still typing; the timer starts the next
        // one. flush() cancels the timer first, so a run in progress goes on to the newest text.
        while (!(self->m_timer && self->m_timer->isActive()) && !self->m_suspended) {
            const QString value = self->m_current;
            if (value == self->m_saved) {
                // A shown "saved" stays when there is nothing to store; an earlier error is
                // cleared.
                if (self->m_status->value() != AutosaveStatus::saved) self->setStatus(AutosaveStatus::idle);
                break;
            }
            if (!self->m_isValid(value)) {
                self->setStatus(AutosaveStatus::idle);
                break;
            }
            self->setStatus(AutosaveStatus::saving);
            bool stored = false;
            try {
                QCoro::Task<bool> pending = self->m_save(value);
                stored = co_await std::move(pending);
            } catch (...) {
                stored = false;
            }
            if (stored) self->m_saved = value;
            // The text changed during the save. With "ab" being stored and "abc" typed meanwhile,
            // m_saved becomes "ab" and the loop checks again: it stops if the timer for "abc" is
            // pending, otherwise it saves "abc" right away.
            if (self->m_current != value) continue;
            self->setStatus(stored ? AutosaveStatus::saved : AutosaveStatus::error);
            // A failed save is not repeated here; the text stays dirty until another edit or
            // flush.
            break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before completion, since a resumed flush() asks dirty(), which would still be true
    // with the chain in place.
    self->m_chain.reset();
    if (failure) done.completeError(failure);
    else done.complete();
}

// The coroutine takes a shared pointer to the saver, which therefore survives until the flush
// ends.
QCoro::Task<bool> TextAutosaver::flush() { return flushImpl(shared_from_this()); }

QCoro::Task<bool> TextAutosaver::flushImpl(std::shared_ptr<TextAutosaver> self) {
    self->cancelTimer();
    auto pumping = self->pump();
    co_await std::move(pumping);
    co_return !self->dirty();
}

QCoro::Task<> TextAutosaver::suspend() { return suspendImpl(shared_from_this()); }

QCoro::Task<> TextAutosaver::suspendImpl(std::shared_ptr<TextAutosaver> self) {
    self->m_suspended = true;
    self->cancelTimer();
    if (self->m_chain) {
        // Copied because drain() resets m_chain before it completes. Once this wait ends, no save
        // is running and pump() starts none until resume().
        const SharedCompletion<void> chain = *self->m_chain;
        co_await chain;
    }
}

// Starts no save itself; text edited during the suspension waits for its timer, a flush or the
// next edit.
void TextAutosaver::resume() { m_suspended = false; }

void TextAutosaver::revertTo(const QString& text) {
    cancelTimer();
    m_current = m_normalize(text);
    setStatus(AutosaveStatus::idle);
    // Stores the reverted text if a different one was saved before. A save in progress finishes
    // first, then the same run stores the reverted text.
    pump();
}

void TextAutosaver::acceptRemote(const QString& text) {
    // Local changes win over the remote text. Otherwise both copies are set together, so accepting
    // it triggers no save.
    if (dirty()) return;
    m_saved = text;
    m_current = text;
}

void TextAutosaver::close() {
    if (m_closed) return;
    m_closed = true;
    m_observing = false;
    cancelTimer();
    if (m_suspended) {
        // A suspended saver leaves without a final save. The registry may hold the last reference,
        // so nothing of this object is used after the removal.
        if (m_registry) m_registry->remove(this);
        return;
    }
    detach(closeImpl(shared_from_this(), pump()));
}

QCoro::Task<> TextAutosaver::closeImpl(std::shared_ptr<TextAutosaver> self, SharedCompletion<void> chain) {
    try {
        co_await chain;
    } catch (...) {
        // The autosaver leaves the registry whether its last save succeeded or not.
    }
    if (self->m_registry) self->m_registry->remove(self.get());
}

void TextAutosaver::lifecycleChanged(MvLifecycleState state) {
    // Every state other than resumed flushes at once, without waiting for the typing pause.
    // Closing turns this off.
    if (!m_observing || state == MvLifecycleState::resumed) return;
    detach(flush());
}

// ---- MvAutosaveIndicator ------------------------------------------------------------------------

MvAutosaveIndicator::MvAutosaveIndicator(AutosaveStatusValue* status, QWidget* parent)
    : QWidget(parent), m_status(status) {
    setObjectName(QStringLiteral("mv-autosave-indicator"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_row = new MvRowStatus(this);
    m_row->setTone(MvTone::warning);
    layout->addWidget(m_row);
    if (status) connect(status, &AutosaveStatusValue::changed, this, &MvAutosaveIndicator::rebuild);
    rebuild();
}

void MvAutosaveIndicator::setErrorMessage(std::optional<QString> message) {
    m_errorMessage = std::move(message);
    rebuild();
}

void MvAutosaveIndicator::setMessage(std::optional<QString> message) {
    m_message = std::move(message);
    rebuild();
}

void MvAutosaveIndicator::setActions(QList<MvRowStatusAction> actions) {
    m_actions = std::move(actions);
    rebuild();
}

void MvAutosaveIndicator::rebuild() {
    const AutosaveStatus status = m_status ? m_status->value() : AutosaveStatus::idle;
    m_row->setBusy(status == AutosaveStatus::saving);
    m_row->setDelay(std::chrono::milliseconds(300));
    const QString notSaved = QCoreApplication::translate("MvAutosaveIndicator", "Not saved");
    // A message set from outside takes precedence over the save error and also hides the actions,
    // which belong to the save state.
    if (m_message) m_row->setMessage(m_message);
    else if (status == AutosaveStatus::error) m_row->setMessage(m_errorMessage.value_or(notSaved));
    else m_row->setMessage(std::nullopt);
    m_row->setTitle(notSaved);
    m_row->setTone(MvTone::warning);
    m_row->setActions(m_message ? QList<MvRowStatusAction>{} : m_actions);
}

} // namespace zidurez
