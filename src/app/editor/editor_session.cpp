/*
 * Sends each accepted draft to one of two stores: the journal, whose step calls the persist
 * callback, or a serial chain of private-copy writes and deletions. As steps finish they update
 * the session's flags and fire changed(), which flush() listens to for its answer. m_changeCount
 * numbers the drafts, so a write that ends late can tell that it no longer speaks for the current
 * one. Coroutines that use the session after a wait hold a QPointer and look at it again first.
 */
#include "app/editor/editor_session.h"

#include "app/core/clock.h"
#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/shared_completion.h"
#include "app/core/system_clock.h"
#include "app/editor/editor_draft_journal.h"
#include "app/editor/native/ui/editor_shared.h"

#include <chrono>

namespace zidurez {

namespace {

// Internal failure values: the screens show texts of their own.
QString sessionChanged() { return QStringLiteral("La sesión cambió."); }
QString draftStillPending() { return QStringLiteral("El borrador sigue pendiente en memoria."); }
QString privateCopyNotSaved() { return QStringLiteral("No se guardó el borrador privado."); }

// The journal's store step has no result value, so an exception is its only way to report failure;
// a false answer from persist therefore becomes a throw.
QCoro::Task<> saveStep(EditorSession::Persist persist, EditorSession::IsCurrent isCurrent, QString resourceId,
                       QString html, qint64 contentRevision, qint64 epoch) {
    if (!isCurrent || !isCurrent(epoch)) throw StateError(sessionChanged());
    if (!persist) throw StateError(draftStillPending());
    auto recording = persist(resourceId, html, contentRevision);
    const bool stored = co_await std::move(recording);
    if (!stored) throw StateError(draftStillPending());
    // The session may stop being current while the write runs; the step then fails even though
    // persist answered true.
    if (!isCurrent(epoch)) throw StateError(sessionChanged());
}

// Completes `done` on success and failure alike, so that waitForHost() is not left waiting by a
// host flush that throws.
QCoro::Task<> settleInto(QCoro::Task<> task, SharedCompletion<void> done) {
    try {
        co_await std::move(task);
    } catch (...) {
        // A failing host flush is ignored: the session's own state tells what is left.
    }
    // The time limit in waitForHost() shares this completion and may have set it first.
    if (!done.isCompleted()) done.complete();
}

} // namespace

// m_currentHtml can copy m_initialHtml here because the class declares m_initialHtml first;
// members are initialised in declaration order, not in the order of this list.
EditorSession::EditorSession(QString resourceId, qint64 epoch, qint64 contentRevision, QString initialHtml,
                             Callbacks callbacks, QObject* parent)
    : QObject(parent),
      m_resourceId(std::move(resourceId)),
      m_epoch(epoch),
      m_contentRevision(contentRevision),
      m_callbacks(std::move(callbacks)),
      m_initialHtml(std::move(initialHtml)),
      m_currentHtml(m_initialHtml) {
    // A clock passed in is borrowed and has to outlive the session; the fallback is owned by it.
    m_clock = m_callbacks.clock;
    if (!m_clock) {
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }
    // The step holds copies of what it needs: a drain may outlive the session.
    m_journal = new EditorDraftJournal(
        [persist = m_callbacks.persist, isCurrent = m_callbacks.isCurrent, id = m_resourceId,
         revision = m_contentRevision, epoch = m_epoch](QString html) {
            return saveStep(persist, isCurrent, id, std::move(html), revision, epoch);
        },
        this);
    connect(m_journal, &EditorDraftJournal::changed, this, &EditorSession::journalChanged);
}

// m_disposed is set first so that notify() stays silent if the journal reports anything while it
// is disposed. The journal is a child object: QObject deletes it only after this class's members
// are gone.
EditorSession::~EditorSession() {
    m_disposed = true;
    if (m_journal) m_journal->dispose();
}

void EditorSession::attachNativeEditor(const QWidget* editor) {
    m_editorShared = editor ? &NativeEditorShared::of(editor) : nullptr;
}

// A missing callback counts as not current, so nothing is written without one. keepsCaptures()
// takes the opposite default: without sameEpoch, drafts are kept.
bool EditorSession::isCurrent() const { return m_callbacks.isCurrent && m_callbacks.isCurrent(m_epoch); }

bool EditorSession::keepsCaptures() const {
    return !m_disposed && (!m_callbacks.sameEpoch || m_callbacks.sameEpoch(m_epoch));
}

void EditorSession::notify() {
    if (!m_disposed) emit changed();
}

// m_quarantineWrites counts queued writes as well as the running one, also those for drafts that
// newer ones have overtaken.
bool EditorSession::hasUnpersisted() const {
    return m_hostDirty || m_journal->hasPending() || m_quarantineWrites > 0 || (m_incompatible && !m_quarantineSaved);
}

std::optional<QString> EditorSession::localError() const {
    if (m_journal->error()) return m_journal->error();
    // capture() leaves an earlier private-copy failure in m_quarantineError, so it is reported
    // only while the draft is incompatible.
    if (m_incompatible) return m_quarantineError;
    return std::nullopt;
}

bool EditorSession::heldOnlyInMemory() const {
    return hasUnpersisted() && !m_hostDirty && m_quarantineWrites == 0 && !m_journal->draining() && localError();
}

// Gates the deletion of the private copy: it may go only when no compatible draft is waiting or
// has failed.
bool EditorSession::journalSettled() const { return !m_journal->hasPending() && !m_journal->error(); }

void EditorSession::capture(QString html) {
    // A draft typed while the edit right is unconfirmed is kept: its save fails and waits at the
    // head of the journal until the right comes back, instead of being lost with the host.
    if (!keepsCaptures()) return;
    // The flags are set before the journal gets the draft, because journalChanged() reads
    // m_incompatible. An existing private copy stays until the journal has settled.
    m_currentHtml = html;
    m_incompatible = false;
    m_quarantineSaved = false;
    ++m_changeCount;
    m_journal->capture(std::move(html));
    notify();
}

void EditorSession::captureIncompatible(QString html) {
    if (!keepsCaptures()) return;
    m_currentHtml = html;
    m_incompatible = true;
    m_quarantineSaved = false;
    // The number travels with the write. If draft 5 is still being written when draft 6 arrives,
    // the result of 5 does not mark 6 as saved.
    const qint64 change = ++m_changeCount;
    queueQuarantine(std::move(html), change);
    notify();
}

void EditorSession::queueQuarantine(QString html, qint64 change) {
    // Raised before the step is queued, so hasUnpersisted() is already true when
    // captureIncompatible() notifies; quarantineStep() lowers it again.
    ++m_quarantineWrites;
    QPointer<EditorSession> self(this);
    detach(m_quarantineChain.run([self, html, change] { return quarantineStep(self, html, change); }));
}

// Failures are collected in `failure` instead of thrown, so that a living session reaches the
// lines that lower the write count and notify.
QCoro::Task<> EditorSession::quarantineStep(QPointer<EditorSession> self, QString html, qint64 change) {
    if (!self) co_return;
    std::optional<qint64> version;
    std::optional<QString> failure;
    if (!self->isCurrent()) {
        failure = sessionChanged();
    } else if (!self->m_callbacks.saveQuarantine) {
        failure = privateCopyNotSaved();
    } else {
        try {
            auto writing = self->m_callbacks.saveQuarantine(html);
            version = co_await std::move(writing);
        } catch (...) {
            version.reset();
        }
        if (!self) co_return;
        if (!version || !self->isCurrent()) failure = privateCopyNotSaved();
    }
    // Recorded even for an overtaken draft, since the copy exists and its version is needed to
    // delete it later.
    if (version) self->m_quarantineVersion = version;
    const bool latest = self->m_changeCount == change && self->m_incompatible;
    if (!failure && latest) {
        self->m_quarantineSaved = true;
        self->m_quarantineError.reset();
    } else if (failure && latest) {
        self->m_quarantineError = failure;
    }
    // Lowered before notify(), because flush() decides from the state it finds during that signal.
    --self->m_quarantineWrites;
    self->notify();
    // A compatible draft may have been stored while this write ran, before its version was known,
    // so the deletion is asked for again here.
    if (!self->m_incompatible && self->journalSettled()) self->maybeDiscardQuarantine();
}

// The flag allows one pending deletion at a time. Sharing the chain with the writes makes the
// deletion run after those already queued.
void EditorSession::maybeDiscardQuarantine() {
    if (m_discardingQuarantine || !m_quarantineVersion) return;
    m_discardingQuarantine = true;
    QPointer<EditorSession> self(this);
    detach(m_quarantineChain.run([self] { return discardStep(self); }));
}

QCoro::Task<> EditorSession::discardStep(QPointer<EditorSession> self) {
    if (!self) co_return;
    const std::optional<qint64> version = self->m_quarantineVersion;
    // Checked again when the step runs: a new draft may have arrived while it waited in the chain.
    if (version && !self->m_incompatible && self->journalSettled() && self->isCurrent() &&
        self->m_callbacks.discardQuarantine) {
        try {
            auto deleting = self->m_callbacks.discardQuarantine(*version);
            const bool removed = co_await std::move(deleting);
            // restoreQuarantine() or abandonDraft() may have changed the version during the wait;
            // a newer one must not be forgotten.
            if (self && removed && self->m_quarantineVersion == version) self->m_quarantineVersion.reset();
        } catch (...) {
            // The copy stays; a later successful drain deletes it.
        }
    }
    if (!self) co_return;
    self->m_discardingQuarantine = false;
    self->notify();
}

void EditorSession::journalChanged() {
    notify();
    if (!m_incompatible && journalSettled()) maybeDiscardQuarantine();
}

void EditorSession::restoreQuarantine(QString html, qint64 version) {
    if (m_disposed || !isCurrent()) return;
    m_currentHtml = std::move(html);
    m_incompatible = true;
    m_quarantineSaved = true;
    m_quarantineVersion = version;
    // No write is queued, as the copy is already on the device. The new number keeps an older
    // write still running from changing the saved flag or the error.
    ++m_changeCount;
    notify();
}

QCoro::Task<bool> EditorSession::discardRecoveredQuarantine() {
    const qint64 change = m_changeCount;
    if (!m_quarantineVersion || hasUnpersisted() || !isCurrent() || !m_callbacks.discardQuarantine) co_return false;
    QPointer<EditorSession> self(this);
    // Copied into the coroutine, so the callback outlives a session destroyed during the deletion.
    DiscardQuarantine discard = m_callbacks.discardQuarantine;
    bool removed = false;
    try {
        auto deleting = discard(*m_quarantineVersion);
        removed = co_await std::move(deleting);
    } catch (...) {
        // The copy stays; the panel keeps offering it.
        removed = false;
    }
    if (!self || !removed || m_changeCount != change || !isCurrent()) co_return false;
    m_quarantineVersion.reset();
    m_incompatible = false;
    m_quarantineSaved = false;
    m_currentHtml = m_initialHtml;
    notify();
    co_return true;
}

// The host's flush or the time limit completes `done`, whichever comes first, and both give true.
// False means that calling the host's flush threw at once. flush() ignores the answer and reads
// the session's state instead.
QCoro::Task<bool> EditorSession::waitForHost(Clock* clock, HostFlush flush) {
    SharedCompletion<void> done;
    try {
        detach(settleInto(flush(), done));
    } catch (...) {
        co_return false;
    }
    if (done.isCompleted()) co_return true;
    auto limit = clock->singleShot(std::chrono::milliseconds(kFlushLimitMs), [done]() mutable {
        if (!done.isCompleted()) done.complete();
    });
    co_await done;
    co_return true;
}

QCoro::Task<bool> EditorSession::flush() {
    if (m_disposed) co_return !hasUnpersisted();
    QPointer<EditorSession> self(this);
    Clock* clock = m_clock;
    if (m_hostFlush) {
        auto hostDone = waitForHost(clock, m_hostFlush);
        co_await std::move(hostDone);
        if (!self) co_return false;
    }
    // Read only after the host's turn, since handing over its edits can add new drafts.
    if (!hasUnpersisted()) co_return true;
    if (m_disposed || heldOnlyInMemory()) co_return false;
    // Shared by the listener, the destroyed handler and the time limit; the first to complete it
    // decides, and the others find it completed.
    SharedCompletion<bool> answer;
    const QMetaObject::Connection listening = connect(this, &EditorSession::changed, this, [this, answer]() mutable {
        if (answer.isCompleted()) return;
        if (!hasUnpersisted()) answer.complete(true);
        else if (heldOnlyInMemory()) answer.complete(false);
    });
    // A session destroyed meanwhile stores nothing more: its flush ends at once.
    const QMetaObject::Connection ending = connect(this, &QObject::destroyed, [answer]() mutable {
        if (!answer.isCompleted()) answer.complete(false);
    });
    auto limit = clock->singleShot(std::chrono::milliseconds(kFlushLimitMs), [self, answer]() mutable {
        if (!answer.isCompleted()) answer.complete(self && !self->hasUnpersisted());
    });
    const bool result = co_await answer;
    limit.reset();
    if (self) {
        disconnect(listening);
        disconnect(ending);
    }
    co_return result;
}

QCoro::Task<> EditorSession::retry() {
    QPointer<EditorSession> self(this);
    if (m_journal->hasPending()) {
        auto draining = m_journal->drain();
        co_await std::move(draining);
        if (!self) co_return;
    }
    if (m_incompatible && !m_quarantineSaved && m_quarantineWrites == 0) {
        // The same draft is written again under its present number, so the result still counts as
        // the latest. The zero-writes test avoids queueing a second copy of it.
        queueQuarantine(m_currentHtml, m_changeCount);
        auto settling = m_quarantineChain.settled();
        co_await std::move(settling);
    }
}

void EditorSession::abandonDraft() {
    if (m_disposed) return;
    // A later answer of a private-copy write belongs to the given-up draft.
    ++m_changeCount;
    m_incompatible = false;
    m_quarantineSaved = false;
    m_quarantineError.reset();
    m_currentHtml = m_initialHtml;
    if (m_quarantineVersion && m_callbacks.discardQuarantine) {
        // Best effort: the store may refuse without the right; the copy then stays encrypted here.
        detach(forgetPrivateCopy(m_callbacks.discardQuarantine, *m_quarantineVersion));
        m_quarantineVersion.reset();
    }
    // By now the version is cleared, so a change reported by the journal cannot start a second
    // deletion through journalChanged().
    m_journal->abandon();
    notify();
}

QCoro::Task<> EditorSession::forgetPrivateCopy(DiscardQuarantine discard, qint64 version) {
    try {
        auto deleting = discard(version);
        co_await std::move(deleting);
    } catch (...) {
        // Kept: it is found again, and can be discarded, if the resource comes back.
    }
}

void EditorSession::markHostDirty(bool dirty) {
    if (m_disposed || dirty == m_hostDirty) return;
    m_hostDirty = dirty;
    notify();
}

void EditorSession::attachHostFlush(HostFlush flush) { m_hostFlush = std::move(flush); }

void EditorSession::dispose() {
    // Losing only the edit right keeps the copy memory when sameEpoch is given and still holds.
    // This runs before m_disposed is set, so that a second dispose() skips it.
    if (!m_disposed && m_editorShared && !isCurrent() && !(m_callbacks.sameEpoch && m_callbacks.sameEpoch(m_epoch)))
        m_editorShared->clearClipboard();
    m_disposed = true;
    disconnect(m_journal, &EditorDraftJournal::changed, this, &EditorSession::journalChanged);
    m_journal->dispose();
    // This also removes the listener of a flush() still waiting, which is then answered by its
    // time limit or by the session's destruction.
    disconnect(this, &EditorSession::changed, nullptr, nullptr);
}

} // namespace zidurez
