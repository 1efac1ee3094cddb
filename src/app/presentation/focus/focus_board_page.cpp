/*
 * Builds the widget that shows a focus board inside the workspace frame and answers the board's
 * requests by forwarding them to that frame. The page holds the host adapter as a member and hands
 * it to the board by reference, so the board reaches tabs, dialogs and navigation through the
 * adapter. Sideways scroll positions live in a child object of the frame, one per group id, which
 * is why a new page finds the position an earlier one left. The factory at the end needs a frame
 * that already has a controller.
 */
#include "app/presentation/focus/focus_board_page.h"

#include "app/core/detach.h"
#include "app/presentation/focus/focus_board.h"
#include "app/presentation/focus/focus_scroll.h"
#include "app/presentation/groups/canvas_group_menu.h"
#include "app/presentation/groups/group_host.h"
#include "app/presentation/groups/group_settings.h"
#include "app/presentation/task_tools/notes_thread.h"
#include "app/presentation/zidurez_app/frame_task_menu.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/workspace_tabs.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_page.h"

#include <QVBoxLayout>

namespace zidurez {

namespace {

// The sideways positions of the groups' boards, kept by the frame: its pages come and go with
// every view or tab switch, the position of a group's board stays.
class FocusBoardScrolls : public QObject {
public:
    // Finds the store among the frame's direct children and creates it on the first request, so a
    // frame gets one store and deletes it along with its other children. The class has no
    // Q_OBJECT, hence dynamic_cast instead of qobject_cast or findChild.
    static FocusBoardScrolls *of(WorkspaceFrame *frame) {
        for (QObject *child : frame->children())
            if (auto *found = dynamic_cast<FocusBoardScrolls *>(child)) return found;
        return new FocusBoardScrolls(frame);
    }
    FocusBoardScrollController *forGroup(const QString &groupId) {
        // The reference matters: operator[] inserts a null pointer for a new id, and the
        // assignment below fills that same slot. A second call with the id returns the same
        // controller.
        FocusBoardScrollController *&scroll = m_byGroup[groupId];
        if (!scroll) scroll = new FocusBoardScrollController(this);
        return scroll;
    }

private:
    explicit FocusBoardScrolls(QObject *parent) : QObject(parent) {}
    QHash<QString, FocusBoardScrollController *> m_byGroup;
};

class FrameFocusHost : public FocusBoardHost {
public:
    explicit FrameFocusHost(WorkspaceFrame *frame) : m_frame(frame) {}

    WorkspaceViewState &focusState() override { return m_frame->tabs().view(); }
    double windowWidth() const override { return m_frame ? m_frame->width() : 0; }
    QString originLabel() const override {
        // An origin of focus would lead back to the board itself, so canvas stands in for it, here
        // and in leaveBoard; the label thus names the view that going back opens.
        const int origin = m_frame->tabs().view().focusReturnView;
        return navLabel(origin == WorkspaceView::focus ? WorkspaceView::canvas : origin);
    }
    void leaveBoard() override {
        WorkspaceTabs &tabs = m_frame->tabs().tabs();
        // A focus tab has no earlier view to return to, so the home tab is selected; in other tabs
        // only the current view changes.
        if (tabs.active().kind == WorkspaceTabKind::focus) {
            m_frame->tabs().selectTab(tabs.home().uid);
            return;
        }
        const int origin = m_frame->tabs().view().focusReturnView;
        m_frame->setCurrentView(origin == WorkspaceView::focus ? WorkspaceView::canvas : origin);
    }
    void retargetFocusTab(const QString &groupId) override {
        WorkspaceTabs &tabs = m_frame->tabs().tabs();
        // In a tab of another kind this does nothing, and the tab keeps its target.
        if (tabs.active().kind == WorkspaceTabKind::focus) tabs.retarget(tabs.activeUid(), groupId);
    }
    void clickTask(const TaskItem &task, std::function<void()> onSelect, Qt::KeyboardModifiers modifiers) override {
        m_frame->tabs().clickTask(task, std::move(onSelect), modifiers);
    }
    void openTask(const TaskItem &task) override { m_frame->tabs().openTask(task); }
    void createTask(const FocusTaskPreset &from) override {
        NewTaskPreset preset;
        // Without a status from the board, the default of NewTaskPreset stays; the optional ids
        // are copied even when empty.
        preset.status = from.status.value_or(preset.status);
        preset.customStatusId = from.customStatusId;
        preset.groupId = from.groupId;
        preset.sprintId = from.sprintId;
        detach(m_frame->createTask(std::move(preset)));
    }
    void syncNow() override { m_frame->syncNow(); }
    void reviewActions() override { m_frame->tabs().reviewActions(); }
    QWidget *entityStateControl(const QString &type, const QString &id, const QString &title, bool compact) override {
        return m_frame->entityStateControl(type, id, title, compact);
    }
    QWidget *groupSettingsButton(const std::optional<TaskGroup> &group, QWidget *parent) override {
        return new GroupSettingsButton(frameGroupHost(m_frame), group, parent);
    }
    void shareGroup(const TaskGroup &group) override { detach(showGroupShare(frameGroupHost(m_frame), group)); }
    void showNotesThread(const QString &type, const QString &id) override {
        // The qualifier is needed: the member of the same name hides the free function.
        detach(zidurez::showNotesThread(m_frame, m_frame->controller(), type, id));
    }
    double floatingReserve() const override { return m_frame->floatingReserveNow(); }
    TaskContextMenuRegion::Fields taskMenuFields(ZidurezController *controller) override {
        return frameTaskMenuFields(m_frame, controller);
    }
    FocusBoardScrollController *boardScroll(const QString &groupId) override {
        return m_frame ? FocusBoardScrolls::of(m_frame)->forGroup(groupId) : nullptr;
    }
    AppContext *appContext() override { return m_frame ? m_frame->context() : nullptr; }

private:
    WorkspaceFrame *m_frame;
};

// Owns the host and the board: the page the frame shows.
class FocusBoardPage : public QWidget {
public:
    FocusBoardPage(WorkspaceFrame *frame, QWidget *parent) : QWidget(parent), m_host(frame) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The host is a member, so it is already constructed when the board receives the
        // reference.
        m_board = new FocusBoard(*frame->controller(), m_host, this);
        layout->addWidget(m_board);
    }

private:
    FrameFocusHost m_host;
    FocusBoard *m_board = nullptr;
};

} // namespace

QWidget *makeFocusBoardPage(WorkspaceFrame *frame, QWidget *parent) {
    // The page constructor dereferences the controller, so this check must come first; callers
    // have to handle a null result.
    if (!frame || !frame->controller()) return nullptr;
    auto *page = new FocusBoardPage(frame, parent);
    mvMarkKeptWhileAway(page);
    return page;
}

} // namespace zidurez
