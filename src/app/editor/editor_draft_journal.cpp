/*
 * Queues drafts and saves them one by one in a coroutine. capture() appends a draft and starts
 * drain(), whose loop awaits the save of the first entry and removes it only on success. The
 * journal and the loop share one state object, and abandon() cuts a loop off from it by raising
 * the generation.
 */
#include "app/editor/editor_draft_journal.h"

#include "app/core/detach.h"
#include "app/core/errors.h"

#include <QPointer>

namespace zidurez {

namespace {

// `error` must not be null, as std::rethrow_exception() requires; run() calls this only with an
// exception it has caught.
QString failureMessage(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ZidurezError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

} // namespace

EditorDraftJournal::EditorDraftJournal(Save save, QObject* parent)
    : QObject(parent), m_state(std::make_shared<State>()) {
    m_state->save = std::move(save);
}

EditorDraftJournal::~EditorDraftJournal() { m_state->disposed = true; }

void EditorDraftJournal::notify() {
    if (!m_state->disposed) emit changed();
}

void EditorDraftJournal::capture(QString html) {
    m_state->pending.append(std::move(html));
    notify();
    detach(drain());
}

QCoro::Task<> EditorDraftJournal::drain() { return run(m_state, QPointer<EditorDraftJournal>(this)); }

QCoro::Task<> EditorDraftJournal::run(std::shared_ptr<State> state, QPointer<EditorDraftJournal> self) {
    // A draft captured during a drain needs none of its own: the running loop looks at the list
    // again after each save.
    if (state->draining || state->pending.isEmpty()) co_return;
    // If abandon() raises 4 to 5 during a save, the resumed loop finds 5 against its 4 and leaves,
    // touching neither newer drafts nor the flag of a newer drain.
    const quint64 generation = state->generation;
    state->draining = true;
    state->error.reset();
    // A drain that starts clears the old failure; listeners see the journal saving again.
    if (self && !state->disposed) emit self->changed();
    while (!state->pending.isEmpty()) {
        std::exception_ptr failure;
        try {
            if (!state->save) throw StateError(QStringLiteral("No save step."));
            QCoro::Task<> saving = state->save(state->pending.first());
            co_await std::move(saving);
        } catch (...) {
            // Kept until after the generation check, so that a save failing after abandon() leaves
            // no error behind.
            failure = std::current_exception();
        }
        // The drafts were given up meanwhile: the list (and the draining flag) is no longer ours.
        if (state->generation != generation) co_return;
        if (failure) {
            state->error = failureMessage(failure);
            state->draining = false;
            if (self && !state->disposed) emit self->changed();
            co_return;
        }
        state->pending.removeFirst();
        if (self && !state->disposed) emit self->changed();
    }
    state->draining = false;
    if (self && !state->disposed) emit self->changed();
}

void EditorDraftJournal::abandon() {
    ++m_state->generation;
    m_state->pending.clear();
    m_state->error.reset();
    // Lets the next capture start a drain at once, even if the given-up save has not returned.
    m_state->draining = false;
    notify();
}

void EditorDraftJournal::dispose() { m_state->disposed = true; }

} // namespace zidurez
