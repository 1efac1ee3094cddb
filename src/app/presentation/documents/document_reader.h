#pragma once

#include "app/models/task_document.h"
#include "app/models/task_item.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zidurez {

class BackReferencesSection;
class ZidurezRichContent;
class DocumentOrganizationField;
class EditorKeyboardBox;
class EditorToolbarSlot;
struct EntityTabGuard;
class InlineAutosaveField;
class InlineDocumentTitle;
class MvButton;
class MvIconButton;
class MvDialog;
class MvMenuButton;
class MvObservable;
class MvSwitch;
class NativeContentView;
class NotesBubbleButton;
class ResourceEditor;
class ResourcePresenceBadge;
class ZidurezController;
struct MvMenuItem;

// The screen of one document: its groups, tags and blocker, who else is here, its notes, the more
// menu, the items that mention it, its version history and its content, read-only or in the
// content editor. It always shows the controller's current copy, found again on every notification
// (a temporary id confirmed meanwhile, a remote change, a removal).
class DocumentReader : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void(TaskItem)> onOpenTask;
        // Offered in the dialog form (the workspace gives it from 640 wide).
        std::function<void(TaskDocument)> onOpenInTab;
        // Present exactly when the reader fills a workspace tab.
        std::function<void()> onClose;
        EntityTabGuard *tabGuard = nullptr;
    };

    static constexpr int kMoreMenuMinWidth = 480;
    // The web editor shown in place gets a share of the window's height, within bounds.
    static int inlineWebEditorHeight(int windowHeight);

    DocumentReader(TaskDocument document, ZidurezController *controller, Options options, QWidget *parent = nullptr);
    ~DocumentReader() override;

    ZidurezController *controller() const { return m_controller.data(); }
    // The controller's current copy, or none (removed, signed out).
    std::optional<TaskDocument> liveDocument() const;
    QString liveId() const;
    bool canEditMeta() const;
    bool contentUnpersisted() const { return m_contentUnpersisted; }
    void setContentUnpersisted(bool value);
    // The entries of the more menu that apply now.
    QList<MvMenuItem> moreItems() const;
    void runMore(const QString &value);
    void setBlocked(bool value);
    void openReference(const QString &type, const QString &id);
    void close();
    QCoro::Task<> openHistory();
    // Raised after each visit to the version history: the editor takes the stored content again.
    int restoreCount() const { return m_restoreCount; }
    bool inlineEditing() const { return m_inlineEditing; }
    ResourceEditor *editor() const { return m_editor; }

    QSize sizeHint() const override;

signals:
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    void refresh();
    void refreshHeader(const TaskDocument &document);
    void refreshBody(const TaskDocument &document);
    void refreshContent(const TaskDocument &document);
    void placeReadOnlyNote();
    // "Document unavailable", with a way out for a draft the editor can no longer store.
    void refreshUnavailable();
    void syncReason(const TaskDocument &document);
    void placeMoreMenu();
    QCoro::Task<> patch(DocumentPatch patch);
    QCoro::Task<> toggleWorkflow();
    QCoro::Task<> share();
    QWidget *row(const QString &key, const QString &label, QWidget *value, QWidget *trailing = nullptr);

    QPointer<ZidurezController> m_controller;
    TaskDocument m_document;
    Options m_options;
    bool m_focusTitle = false;
    int m_restoreCount = 0;
    bool m_editingStarted = false;
    // The user held the right to edit this document while the reader was open.
    bool m_hadEditRight = false;
    std::optional<bool> m_compatible;
    bool m_unreadable = false;
    bool m_announceEditing = false;
    bool m_contentUnpersisted = false;
    bool m_inlineEditing = false;
    bool m_refreshing = false;
    bool m_unavailableStranded = false;
    QString m_shownId;
    QString m_organizationKey;
    // How the content is shown now ("editor", "native", "read") and for which id.
    QString m_contentKey;

    MvDialog *m_unavailable = nullptr;
    QWidget *m_page = nullptr;
    QLabel *m_eyebrow = nullptr;
    QLabel *m_plainTitle = nullptr;
    InlineDocumentTitle *m_title = nullptr;
    ResourcePresenceBadge *m_presence = nullptr;
    NotesBubbleButton *m_notes = nullptr;
    QWidget *m_notesBox = nullptr;
    MvMenuButton *m_moreHeader = nullptr;
    MvMenuButton *m_moreBody = nullptr;
    MvIconButton *m_expand = nullptr;
    MvIconButton *m_close = nullptr;
    QScrollArea *m_scroll = nullptr;
    class PaperModal *m_paper = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_createFailed = nullptr;
    QLabel *m_createError = nullptr;
    QWidget *m_groupsRow = nullptr;
    QWidget *m_tagsRow = nullptr;
    QWidget *m_groupsSlot = nullptr;
    QWidget *m_tagsSlot = nullptr;
    MvSwitch *m_blocked = nullptr;
    QLabel *m_blockedText = nullptr;
    QWidget *m_reasonBlock = nullptr;
    InlineAutosaveField *m_reason = nullptr;
    QLabel *m_reasonText = nullptr;
    BackReferencesSection *m_backReferences = nullptr;
    MvIconButton *m_history = nullptr;
    QWidget *m_readOnlyNotice = nullptr;
    QLabel *m_readOnlyNote = nullptr;
    QWidget *m_contentBox = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    NativeContentView *m_nativeRead = nullptr;
    ZidurezRichContent *m_readView = nullptr;
    ResourceEditor *m_editor = nullptr;
    // Holds the web form of the inline editor (none for the native form).
    QPointer<EditorKeyboardBox> m_editorBox;
    EditorToolbarSlot *m_toolbarSlot = nullptr;
    MvObservable *m_focusRequest = nullptr;
};

// Adds the document to the Flow, or takes it out when it is there.
QCoro::Task<> toggleDocumentWorkflow(QPointer<ZidurezController> controller, QString documentId);

// Shows a document referenced from content in a reader dialog over `context` (a tap outside closes
// it); completes when the dialog closes.
QCoro::Task<> showLinkedDocument(QWidget *context, ZidurezController *controller, TaskDocument document,
                                 std::function<void(TaskItem)> onOpenTask);
// The workspace's dialog form: with the open-in-tab action when given.
QCoro::Task<> showDocumentReaderDialog(QWidget *context, ZidurezController *controller, TaskDocument document,
                                       std::function<void(TaskItem)> onOpenTask,
                                       std::function<void(TaskDocument)> onOpenInTab);

} // namespace zidurez
