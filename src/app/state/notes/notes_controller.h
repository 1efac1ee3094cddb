#pragma once

// The notes of one task, document, group or sprint while a notes panel shows them: loading and the
// list shown, permissions, which notes are new, sending notes and replies in order, the composer's
// draft kept on the device, edits, and deletions with a six-second undo.
//
// Own it through a shared pointer (`NotesController::make`): writes already queued when the panel
// closes are still sent, and they keep the controller alive until they are done.

#include "app/core/clock.h"
#include "app/core/json.h"
#include "app/core/serial_chain.h"
#include "app/models/note_body.h"
#include "app/models/workflow_item.h"
#include "app/models/workflow_note.h"
#include "app/state/notes/note_threads.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zidurez {

class ZidurezController;

enum class NoteSendState { sending, sent, failed };

// The chains that put the read-modify-write steps of the stored note drafts one after another,
// one chain per encrypted store (or demo repository). Shared by every notes controller of the
// engine: it hangs off the engine's one controller.
class NoteDraftChains : public QObject {
    Q_OBJECT
public:
    static NoteDraftChains &of(ZidurezController &controller);
    SerialChain &chain(const void *key) { return m_tails[key]; }

private:
    explicit NoteDraftChains(QObject *parent) : QObject(parent) {}
    std::map<const void *, SerialChain> m_tails;
};

class NotesController : public QObject, public std::enable_shared_from_this<NotesController> {
    Q_OBJECT
public:
    static constexpr Duration kUndoWindow = std::chrono::seconds(6);
    static constexpr Duration kReadDelay = std::chrono::seconds(1);

    static std::shared_ptr<NotesController> make(ZidurezController *controller, QString resourceType,
                                                 QString resourceId);
    NotesController(ZidurezController *controller, QString resourceType, QString resourceId);
    ~NotesController() override;

    ZidurezController *controller() const { return m_controller; }
    const QString &resourceType() const { return m_type; }
    const QString &resourceId() const { return m_id; }

    // ---- loading and the list shown
    QCoro::Task<> load();
    // Server notes first in server order, then the notes on their way, in creation order.
    std::vector<WorkflowNote> notes() const;
    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    bool sending() const { return m_sending; }
    const QString &draft() const { return m_draft; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &draftError() const { return m_draftError; }
    const std::optional<DateTime> &lastReadAtOnOpen() const { return m_lastReadAtOnOpen; }

    // ---- permissions and limits
    bool canComment() const;
    bool canReply(const WorkflowNote &note) const;
    bool canEdit(const WorkflowNote &note) const;
    bool canDelete(const WorkflowNote &note) const;
    // What the questions about one note (replies, edits, deletion, whether it is new) ask of the
    // session and the resource, read once for many notes: a panel asks them of every note it
    // shows at each refresh. Good until the controller or the workspace next changes.
    struct NoteChecks {
        bool reply = false;
        bool remove = false;
        bool edit = false;
        bool review = false;
        bool counts = false;
        bool countOwnAgentNotes = true;
        std::optional<QString> userId;
        std::optional<DateTime> since;
    };
    NoteChecks checks() const;
    bool canReply(const WorkflowNote &note, const NoteChecks &checks) const;
    bool canEdit(const WorkflowNote &note, const NoteChecks &checks) const;
    bool canDelete(const WorkflowNote &note, const NoteChecks &checks) const;
    bool isNew(const WorkflowNote &note, const NoteChecks &checks) const;
    bool editSupported() const;
    int maxTextLength() const;

    // ---- new notes
    // Of the notes shown: how many are live (not deleted) and how many of those are new.
    struct ShownCounts {
        int live = 0;
        int fresh = 0;
    };
    ShownCounts shownCounts() const;
    // The notes' creation times, each read once.
    const NoteTimes &times() const { return m_times; }

    // ---- review of an uncertain notes write
    bool needsReview() const;
    bool reviewReady() const;
    QCoro::Task<bool> resolveAction();

    // ---- sending
    QCoro::Task<bool> create();
    QCoro::Task<bool> reply(WorkflowNote target, QString text);
    QCoro::Task<bool> retry(WorkflowNote note);
    void discard(const WorkflowNote &note);
    NoteSendState sendState(const WorkflowNote &note) const;
    std::optional<QString> sendError(const WorkflowNote &note) const;
    // The key a note keeps on screen: the local id it was shown under before the server's copy came.
    QString noteKey(const WorkflowNote &note) const;

    // ---- the composer's stored draft
    QCoro::Task<bool> saveDraft(QString text);

    // ---- edits and deletions
    QCoro::Task<bool> edit(WorkflowNote note, QString text);
    bool editSaving(const WorkflowNote &note) const { return m_edits.contains(note.id()); }
    bool deleteLater(const WorkflowNote &note);
    bool undoDelete(const WorkflowNote &note);
    // The deletion of `noteId` is still in its undo window.
    bool undoable(const QString &noteId) const;
    // The window of a deletion waits while its Undo cannot be seen, and runs again for `left` once
    // it can: a deletion is sent only after its Undo was offered for the whole window. False when
    // the deletion is no longer in its window.
    bool holdDelete(const QString &noteId);
    bool resumeDelete(const QString &noteId, Duration left);
    bool deletePending(const WorkflowNote &note) const { return m_deletes.contains(note.id()); }
    static QString editErrorMessage(std::exception_ptr error, const WorkflowNote &note);
    static QString deleteErrorMessage(std::exception_ptr error, const WorkflowNote &note);

    // Completes once every queued send, edit and deletion has ended.
    QCoro::Task<> settled() const { return m_writeChain.settled(); }

    void dispose();
    bool disposed() const { return m_disposed; }

signals:
    void changed();

private:
    struct PendingSend {
        WorkflowNote note;
        QString text;
        QSet<QString> knownIds;
        std::optional<WorkflowNote> groupLastBefore;
        std::optional<WorkflowItem> flowEntryBefore;
        std::optional<WorkflowNote> latestBefore;
        NoteSendState state = NoteSendState::sending;
        std::optional<QString> error;
        std::optional<WorkflowNote> server;
        bool delivered = false;
    };
    struct PendingDelete {
        WorkflowNote note;
        std::optional<WorkflowItem> flowEntry;
        std::optional<WorkflowNote> groupLastBefore;
        std::unique_ptr<TimerHandle> timer;
        bool committing = false;
        bool wasLatest = false;
    };
    using Pending = std::shared_ptr<PendingSend>;
    using Delete = std::shared_ptr<PendingDelete>;
    using Guard = QPointer<NotesController>;
    using Keep = std::shared_ptr<NotesController>;

    // The parts of NoteChecks.
    void _readNewRule(NoteChecks &checks) const;
    bool _deleteAllowed() const;
    std::optional<QString> _userId() const;
    // Calls `visit` with each note notes() returns, in its order, without copying them.
    template <typename Visit> void _visitShown(Visit visit) const;

    void _notify();
    QString _key() const;
    QString _actionKey() const { return QStringLiteral("notes:") + _key(); }
    // The session the controller was made in still runs: same controller instance and epoch, signed in.
    bool _sessionAlive() const;
    bool _current() const { return !m_disposed && _sessionAlive(); }
    bool _demo() const;
    bool _resourceVisible() const;
    bool _readable() const;
    bool _accessChangeHides() const;
    bool _commentRule() const;
    bool _ownerFallback() const;
    Keep _keep();

    QCoro::Task<> _loadImpl(bool quiet);
    static QCoro::Task<> _loadStep(Guard guard, Keep keep, bool quiet);
    void _workspaceChanged();
    void _markShownRead(bool delayed);
    std::optional<WorkflowNote> _matchServer(const PendingSend &pending, const QSet<QString> &used) const;

    WorkflowNote _localNote(const NoteBody &body, const std::optional<QString> &parent,
                            const std::optional<QString> &parentAuthor);
    Pending _newPending(const WorkflowNote &note, const QString &text);
    void _showPreviews(const Pending &pending);
    QCoro::Task<bool> _enqueueSend(Pending pending, qint64 revision, bool checkDraft);
    static QCoro::Task<bool> _sendStep(Guard guard, Keep keep, Pending pending, qint64 revision, bool checkDraft);
    QCoro::Task<bool> _send(Pending pending, qint64 revision, bool checkDraft);
    bool _sendAllowed() const;
    std::optional<WorkflowNote> _parseCreated(const Json &value) const;
    void _dropPending(const Pending &pending, bool restoreDraft);
    void _refuseBeforeSending(const Pending &pending);
    QString _refusalReason() const;
    void _revertGroupNote(const PendingSend &pending);
    Pending _pendingFor(const WorkflowNote &note) const;

    // Drafts: every step runs on the store's draft chain.
    template <typename Step> auto _serial(Step step);
    QCoro::Task<Json> _drafts();
    QCoro::Task<> _writeDrafts(Json drafts);
    static QCoro::Task<bool> _saveDraftStep(Guard guard, Keep keep, QString text);
    static QCoro::Task<QString> _readDraftStep(Guard guard, Keep keep);
    static QCoro::Task<> _cleanupAfterPostStep(Guard guard, Keep keep, QString text, qint64 revision);
    static QCoro::Task<> _cleanupAfterDiscardStep(Guard guard, Keep keep, QString text);
    QCoro::Task<> _restoreDraft(qint64 revision);

    static QCoro::Task<bool> _sendEditStep(Guard guard, Keep keep, WorkflowNote before, WorkflowNote edited);
    QCoro::Task<bool> _sendEdit(WorkflowNote before, WorkflowNote edited);
    void _swapPreview(const WorkflowNote &from, const std::optional<WorkflowNote> &to);
    void _startUndoWindow(const Delete &record, Duration length);
    QCoro::Task<bool> _commitDelete(Delete record);
    static QCoro::Task<bool> _sendDeleteStep(Guard guard, Keep keep, Delete record);
    QCoro::Task<bool> _sendDelete(Delete record);
    void _forget(const WorkflowNote &note);
    void _restoreLatest(const PendingDelete &record);
    // The resource's note count follows a deletion the moment it is made, undone or refused.
    void _countDeletion(const WorkflowNote &note, bool removed);
    bool _showLatestAfterRemoval(const WorkflowNote &note);
    void _clearNotes();
    // Replaces the server's notes and the index of their ids that follows them.
    void _setServerNotes(std::vector<WorkflowNote> notes);

    QPointer<ZidurezController> m_controller;
    QString m_type;
    QString m_id;
    QString m_sessionKey;
    QMetaObject::Connection m_listening;

    std::vector<WorkflowNote> m_serverNotes;
    NoteTimes m_times;
    // The ids of m_serverNotes: every entry is asked whether its note is on the server at each
    // rebuild of a panel, which would otherwise scan the whole list once per note.
    QSet<QString> m_serverNoteIds;
    std::vector<Pending> m_pending;
    mutable QHash<QString, QString> m_stableKeys;
    qint64 m_pendingSerial = 0;
    int m_inFlight = 0;
    SerialChain m_writeChain;
    QHash<QString, Delete> m_deletes;
    QHash<QString, WorkflowNote> m_edits;
    QString m_draft;
    std::optional<QString> m_error;
    std::optional<QString> m_draftError;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_sending = false;
    bool m_disposed = false;
    qint64 m_draftRevision = 0;
    qint64 m_notesRevision = 0;
    bool m_commentDenied = false;
    bool m_reloadAfterRefresh = false;
    // A realtime note event came while a load ran: one more load follows it.
    bool m_reloadAfterLoad = false;
    QSet<QString> m_deleteDenied;
    QSet<QString> m_editDenied;
    // Edits the server accepted without sending its copy back: their version is not known until the
    // next load, so they are neither edited nor deleted meanwhile.
    QSet<QString> m_unconfirmedEdits;
    bool m_captured = false;
    std::optional<DateTime> m_lastReadAtOnOpen;
};

} // namespace zidurez
