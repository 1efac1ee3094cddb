/*
 * Answers the group widgets by forwarding their calls to a workspace frame held through a guarded
 * pointer. Once the frame is destroyed, commands do nothing and questions get null, false, an
 * empty list or a spare object, so a widget or coroutine may keep its host longer than the screen
 * lives. State kept per frame sits in named child objects that are made on first request and found
 * again by later calls.
 */
#include "app/presentation/groups/group_host.h"

#include "app/core/detach.h"
#include "app/presentation/groups/group_document_tags.h"
#include "app/presentation/groups/group_documents_strip.h"
#include "app/presentation/task_tools/notes_thread.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

namespace {

// These names are the lookup keys of frameChild(), so each kind of child needs its own.
const char *const kMemoryName = "group-documents-memory";
const char *const kTagsName = "group-document-tags";

// The object of type T kept as a child of the frame under `name`, made on first use.
template <typename T, typename... Args>
T &frameChild(WorkspaceFrame *frame, const char *name, Args &&...args) {
    // Both type and name must match, and only direct children count, so an object of the same name
    // deeper in the frame is not taken.
    if (T *found = frame->findChild<T *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
        return *found;
    // The frame goes in as the last constructor argument, the parent, and so owns the object. The
    // other arguments matter only on this first call; later calls return the object as it was
    // made.
    auto *made = new T(std::forward<Args>(args)..., frame);
    made->setObjectName(QLatin1String(name));
    return *made;
}

class FrameGroupHost final : public GroupHost {
public:
    explicit FrameGroupHost(WorkspaceFrame *frame)
        : m_frame(frame),
          // The fallbacks serve a host whose frame is already gone: nothing reads them for long.
          m_spareMemory(std::make_unique<GroupDocumentsMemory>()),
          m_spareTags(std::make_unique<ControllerGroupDocumentTags>(nullptr)) {}

    ZidurezController *controller() const override { return m_frame ? m_frame->controller() : nullptr; }
    bool demo() const override { return m_frame && m_frame->demo(); }
    bool shown() const override { return m_frame && m_frame->isMounted(); }
    bool inlineBusy() const override { return m_frame && m_frame->inlineFormBusy(); }
    QWidget *context() const override { return m_frame; }

    void openFocus(const QString &groupId) override {
        if (m_frame)
            m_frame->tabs().openFocus(groupId);
    }
    void openSettings() override {
        if (m_frame)
            detach(m_frame->tabs().openSettings());
    }
    void reviewActions() override {
        if (m_frame)
            m_frame->tabs().reviewActions();
    }
    void showNotesThread(const QString &resourceType, const QString &resourceId,
                         const std::optional<QString> &noteId) override {
        if (m_frame)
            detach(zidurez::showNotesThread(m_frame, m_frame->controller(), resourceType, resourceId, noteId));
    }
    std::vector<WorkflowNote> replyNotices() const override {
        std::vector<WorkflowNote> notes;
        // The controller and its notes service may each be absent; either case gives an empty
        // list.
        ZidurezController *controller = m_frame ? m_frame->controller() : nullptr;
        NotesSyncService *sync = controller ? controller->notesSync() : nullptr;
        if (!sync)
            return notes;
        for (const NoteReplyNotice &notice : sync->unreadReplies())
            notes.push_back(notice.note);
        return notes;
    }
    void showSharedWithMe() override {
        if (m_frame)
            m_frame->setCurrentView(WorkspaceView::shared);
    }
    void clickDocument(const TaskDocument &document) override {
        if (m_frame)
            m_frame->tabs().clickDocument(document);
    }

    GroupDocumentsMemory &documentsMemory() override {
        if (!m_frame)
            return *m_spareMemory;
        return frameChild<GroupDocumentsMemory>(m_frame, kMemoryName);
    }
    GroupDocumentTagsSource &documentTags() override {
        if (!m_frame)
            return *m_spareTags;
        return frameChild<ControllerGroupDocumentTags>(m_frame, kTagsName, m_frame->controller());
    }

private:
    QPointer<WorkspaceFrame> m_frame;
    std::unique_ptr<GroupDocumentsMemory> m_spareMemory;
    std::unique_ptr<ControllerGroupDocumentTags> m_spareTags;
};

} // namespace

// A null frame is accepted: the host then answers as if the screen were already gone.
std::shared_ptr<GroupHost> frameGroupHost(WorkspaceFrame *frame) {
    return std::make_shared<FrameGroupHost>(frame);
}

} // namespace zidurez
