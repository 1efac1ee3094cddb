#pragma once

// The workspace-wide side of notes for one controller: the note summary, the unread replies to the
// user's own notes and the stream announcing new ones, the user's read marks (kept in the encrypted
// store until the server confirms them, so they survive a restart), the realtime note events, and
// which resources a notes panel shows right now.

#include "app/core/clock.h"
#include "app/state/controller/controller_services.h"
#include "app/state/notes/note_summary.h"

#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

namespace zidurez {

class NotesSync : public NotesSyncService {
    Q_OBJECT
public:
    explicit NotesSync(ZidurezController &controller);
    ~NotesSync() override;

    // NotesSyncService.
    QCoro::Task<QHash<QString, WorkflowNote>> load() override;
    void noteCreated(const WorkflowNote &note) override;
    void noteUpdated(const WorkflowNote &note) override { m_summary.noteUpdated(note); }
    bool noteDeleted(const Json &data) override;
    void noteRead(const Json &data) override;
    void reset() override;
    void restorePending() override;
    void dispose() override;
    NoteSummaryStore *summary() override { return &m_summary; }
    std::vector<NoteReplyNotice> unreadReplies() const override { return m_unreadReplies; }
    bool countOwnAgentNotes() const override;
    void markRead(const QString &type, const QString &id, const DateTime &time,
                  Duration delay = Duration::zero()) override;
    void opened(const QString &type, const QString &id) override;
    void closed(const QString &type, const QString &id) override;
    bool isOpen(const QString &type, const QString &id) const override;

    // The stored read marks brought back, awaitable.
    QCoro::Task<> restorePendingReads();
    // The marks not yet confirmed, in the order they were made.
    const std::vector<std::pair<QString, DateTime>> &pendingReads() const { return m_pendingReads; }
    bool flushing() const { return m_flushing; }
    // Sends the pending marks one by one; does nothing while one runs, offline or with nothing pending.
    QCoro::Task<> flushPendingReads();

private:
    bool demo() const;
    std::optional<QString> userId() const;
    std::optional<WorkspaceScope> scope() const;
    void applySummary(const Json &data, QHash<QString, WorkflowNote> &latest);
    void applyRead(const QString &type, const QString &id, const DateTime &time);
    void setUnreadReplies(std::vector<NoteReplyNotice> replies);
    void emitNotice(const NoteReplyNotice &notice);
    void keepPending(const QString &key, const DateTime &time);
    void startFlush();
    QCoro::Task<> loadReplies(qint64 epoch);
    QCoro::Task<> persistPending();
    QCoro::Task<> flushImpl();

    QPointer<ZidurezController> m_controller;
    NoteSummaryStore m_summary;
    std::vector<NoteReplyNotice> m_unreadReplies;
    QHash<QString, int> m_openCounts;
    std::vector<std::pair<QString, DateTime>> m_pendingReads;
    QHash<QString, std::shared_ptr<TimerHandle>> m_readTimers;
    qint64 m_epoch = 0;
    bool m_flushing = false;
    bool m_disposed = false;
};

// What the start-up wires into a controller.
std::unique_ptr<NotesSyncService> makeNotesSync(ZidurezController &controller);

} // namespace zidurez
