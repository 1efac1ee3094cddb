#pragma once

#include "app/core/json.h"
#include "app/models/structure.h"
#include "app/models/task_document.h"
#include "app/models/task_item.h"
#include "app/models/workflow_item.h"
#include "app/state/shared_list.h"

#include <QHash>
#include <QSet>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace zidurez {

class EditorQuarantinePanel;
class EditorSession;
class TimerHandle;
class MvDialog;
class MvObservable;
class MvRouteBarrier;
class NativeContentView;
class NativeEditorHost;
class ZidurezEditorHost;
class ZidurezController;

// The controller's lists a projection is built from (the list objects themselves).
struct EditorProjectionInputs {
    SharedList<TaskItem> tasks;
    SharedList<TaskDocument> documents;
    SharedList<TaskGroup> groups;
    SharedList<Sprint> sprints;
    SharedList<CustomStatus> customStatuses;
    SharedList<WorkflowItem> workflowItems;
};

// What every editor may mention and name: tasks (not in the trash), documents, groups, sprints,
// custom statuses and the Flow, as the controller's lists themselves. The lists are held, never
// copied or walked, so an editor opens at the same cost in any workspace; a chip looks its item up
// and the mention menu searches when the user asks (ProjectionSource). Shared and never changed,
// so an unchanged projection is the very same object.
using EditorProjection = std::shared_ptr<const EditorProjectionInputs>;

// A new projection over these lists.
EditorProjection editorProjection(const EditorProjectionInputs &inputs);

// The projection as the web editor's page takes it: a map of "tasks", "documents", "taskGroups",
// "sprints", "customStatuses", "workflowItems" and "workflowTaskIds", where the first four hold
// only the items named by `mentioned` (keys "<type>:<id>", see mentionKeysIn): what the page's
// chips show. Its mention menu asks the host for candidates instead of searching a copy of the
// workspace. Custom statuses and the Flow are small and go whole.
Json editorPageProjection(const EditorProjection &projection, const QSet<QString> &mentioned);

// The "<type>:<id>" keys of every mention chip in stored rich text.
QSet<QString> mentionKeysIn(const QString &html);

// A record's "editedAt": its time in whole milliseconds since the epoch, 0 when absent or unreadable.
qint64 editedAtOf(const std::optional<QString> &time);

// One projection per editor: the same object while none of the five lists was replaced and no
// document was added, removed, renamed or re-dated (saving a document's content keeps it).
class EditorProjectionMemo {
public:
    EditorProjection of(const EditorProjectionInputs &inputs);

private:
    struct DocumentKey {
        QString id;
        QString title;
        std::optional<QString> updatedAt;
        std::optional<QString> createdAt;
        bool operator==(const DocumentKey &) const = default;
    };
    struct Key {
        SharedList<TaskItem> tasks;
        SharedList<TaskGroup> groups;
        SharedList<Sprint> sprints;
        SharedList<CustomStatus> customStatuses;
        SharedList<WorkflowItem> workflowItems;
        std::vector<DocumentKey> documents;
    };
    std::optional<Key> m_key;
    EditorProjection m_value;
};

// Stored content the app editor cannot keep: said plainly, with a way to copy it.
class TaskContentReadOnlyNotice : public QWidget {
    Q_OBJECT
public:
    explicit TaskContentReadOnlyNotice(QString content, QWidget *parent = nullptr);
    void setContent(const QString &content) { m_content = content; }
    const QString &content() const { return m_content; }

private:
    QString m_content;
};

// Keeps a content panel open while its editing session holds anything not yet stored on this
// device: a leave attempt flushes a dirty host and then closes, and otherwise is refused with a
// warning.
class EditorCloseGuard : public QObject {
    Q_OBJECT
public:
    explicit EditorCloseGuard(QWidget *page);
    void setSession(EditorSession *session);
    EditorSession *session() const;
    bool canClose() const;
    // Closes `route` now, after the host's flush, or not at all (with the toast).
    void attempt(MvRouteBarrier *route);
    // Installs the guard on the route that holds the page, once.
    void attach();

private:
    static QCoro::Task<> flushThenClose(QPointer<EditorCloseGuard> self, QPointer<MvRouteBarrier> route);
    void warn();

    QPointer<QWidget> m_page;
    QPointer<EditorSession> m_session;
    QPointer<MvRouteBarrier> m_route;
};

// Pops the route that holds `context` (the task detail and the reader without a close handler).
void closeContentPanel(QWidget *context);

// The content editor of one document (and, as TaskContentEditor, of one task): a session bound to
// the resource and the controller's epoch, recovery of a private draft, the native host while
// editing is possible, the state of the draft under it, following changes made elsewhere, the
// conflict review and the close guard.
class ResourceEditor : public QWidget {
    Q_OBJECT
public:
    enum class Kind { document, task };
    struct Options {
        ZidurezController *controller = nullptr;
        // The document's id (TaskContentEditor: the task's).
        QString documentId;
        bool fullscreen = false;
        bool shrinkWrap = false;
        bool autofocus = false;
        QPointer<MvObservable> focusRequests;
        int reloadGeneration = 0;
        std::function<void(const QString &type, const QString &id)> onOpenReference;
        std::function<void(bool)> onUnpersistedChanged;
        // The read-only rendering the web editor shows until its page is ready.
        std::function<QWidget *(const QString &html)> cover;
    };

    ResourceEditor(Options options, QWidget *parent = nullptr);
    ~ResourceEditor() override;

    Kind kind() const { return m_kind; }
    EditorSession *session() const;
    NativeEditorHost *host() const;
    EditorCloseGuard *closeGuard() const { return m_guard; }
    bool showsEditor() const { return m_showEditor; }
    bool blocked() const { return m_blocked; }
    std::optional<QString> conflictOperation() const { return m_conflictOp; }
    bool hasUnpersisted() const;
    // Typing of this content is not yet on the server: the session holds it, or the write queue
    // does. A screen keeps the editor while this holds, even once the right to edit went.
    bool holdsUnsentDraft() const;
    // The draft can no longer be stored here: the right to edit the content is confirmed gone, or
    // the resource is, while the session still holds typing. Offered then: copy it or discard it;
    // after either nothing holds the screens open.
    bool strandedDraft() const { return m_stranded; }
    // Puts the stranded draft on the clipboard and lets it go.
    void copyStrandedDraft();
    // Asks, then lets the stranded draft go.
    QCoro::Task<> discardStrandedDraft();
    int restarts() const { return m_restarts; }
    const QString &base() const { return *m_base; }
    // The texts of the status column now shown, top to bottom.
    QStringList statusLines() const;
    // The centred text shown in place of the editor, or empty.
    QString fallbackText() const;
    void setReloadGeneration(int generation);
    // Makes the host hand over and waits until everything is stored (at most about 16 s).
    QCoro::Task<bool> flush();
    // How long the keys must rest before an editor that may no longer be shown gives way.
    static constexpr int kTypingPauseMs = 600;
    // Fetches the server version beside the draft and applies the user's choice.
    QCoro::Task<> review(QString operationId);

    static QString copyDraftText();
    static QString discardDraftText();
    static QString strandedDraftText();

signals:
    // strandedDraft() changed.
    void strandedChanged(bool stranded);

protected:
    ResourceEditor(Kind kind, Options options, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Resource {
        QString id;
        QString content;
        qint64 revision = 0;
        QString updatedAt;
    };
    std::optional<Resource> resource() const;
    bool canEdit() const;
    // The right or the resource is gone for good, not merely being confirmed again.
    bool lossConfirmed(bool found) const;
    // Once the loss is confirmed, the session takes this content's unsent writes back from the
    // queue (where they could only be refused) and holds them as its stranded draft.
    void takeBackUnsent(bool found);
    void startSession();
    void restart();
    // Quitting waits for what the session holds: the engine's flush asks this editor, once it has
    // found its engine (an editor made before it was placed in a window finds it when shown).
    void joinEngineFlush();
    // The name of the content in the quit question: its document's or task's title.
    QString draftName() const;
    static QCoro::Task<> loadRecovery(QPointer<ResourceEditor> self, QPointer<EditorSession> session);
    void pendingChanged();
    void refresh();
    void refreshStatus(bool found);
    QWidget *makeReadOnlyView(const QString &html);
    void followRemote(const QString &stored, bool queued);
    void setContent(const QString &key, QWidget *widget);
    QWidget *makeHost();
    QWidget *makeWebHost();
    static QCoro::Task<> flushThenReplace(QPointer<ResourceEditor> self, QPointer<EditorSession> session);
    // The editor may no longer be shown (a conflict, a lost right) but is being typed into: it
    // stays, taking the keys into the draft, until the host has handed everything over and the
    // user paused for kTypingPauseMs. True while it stays.
    bool holdWhileTyped(const QString &hostKey);
    void openReference(const QString &type, const QString &id);

    Kind m_kind;
    Options m_options;
    EditorProjectionMemo m_memo;
    QPointer<EditorSession> m_session;
    int m_restarts = 0;
    bool m_loadingRecovery = true;
    bool m_recoveryFailed = false;
    bool m_recovered = false;
    QStringList m_issues;
    bool m_lastUnpersisted = false;
    bool m_followScheduled = false;
    bool m_acceptRemote = false;
    bool m_showEditor = false;
    bool m_blocked = false;
    bool m_refreshing = false;
    bool m_replacing = false;
    // This editor gives the reason the web editor is not used here (once per process).
    bool m_webRefusalNotice = false;
    bool m_lastCanEdit = false;
    bool m_stranded = false;
    // This session took its unsent writes back since the right was last there.
    bool m_tookBack = false;
    bool m_tearingDown = false;
    bool m_refreshQueued = false;
    bool m_joinedEngineFlush = false;
    std::unique_ptr<TimerHandle> m_typingPause;
    bool m_typingPaused = false;
    // The content that replaces a host that had the keyboard takes it.
    bool m_takeFocus = false;
    std::optional<QString> m_conflictOp;
    // The task content last recorded; shared with the session's save step, which may outlive the
    // widget.
    std::shared_ptr<QString> m_base = std::make_shared<QString>();
    QString m_contentKey;
    QVBoxLayout *m_status = nullptr;
    // The status column's widgets by key, kept while their row stays.
    QHash<QString, QPointer<QWidget>> m_statusWidgets;
    QPointer<EditorQuarantinePanel> m_panel;
    QVBoxLayout *m_contentLayout = nullptr;
    QWidget *m_content = nullptr;
    QPointer<NativeEditorHost> m_host;
    QPointer<ZidurezEditorHost> m_webHost;
    EditorCloseGuard *m_guard = nullptr;
    QStringList m_statusLines;
    QString m_fallback;
};

// Fills the card a screen shows once its task or document is gone: `closeLabel` (key `prefix` +
// "close") running `close`, and while `editor` holds a stranded draft, the text that says so and
// "Copy draft" and "Discard draft" (keys `prefix` + "copy-draft" and "discard-draft"). `body` is
// the card's text otherwise (none: no text).
void fillUnavailableCard(MvDialog *card, ResourceEditor *editor, const QString &prefix, const QString &body,
                         const QString &closeLabel, std::function<void()> close);

// The content editor of one task inside the task detail.
class TaskContentEditor : public ResourceEditor {
    Q_OBJECT
public:
    TaskContentEditor(Options options, QWidget *parent = nullptr);
};

// The tap target through which a screen starts editing content: the child, or "Tap to write" for
// empty content, at least 96 high.
class TapToEditContent : public QWidget {
    Q_OBJECT
public:
    TapToEditContent(bool enabled, bool showPlaceholder, std::function<void()> onTap, QWidget *child,
                     std::optional<double> maxWidth = std::nullopt, double gutter = 0, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_enabled;
    std::function<void()> m_onTap;
};

} // namespace zidurez
