#pragma once

// What the focus board needs of the workspace around it: the view state it shares with the tabs,
// the window's width and the navigation it asks for. The workspace frame answers it in the
// application; tests give a small fake.

#include "app/models/structure.h"
#include "app/models/task_item.h"
#include "app/presentation/task_tools/task_context_menu.h"

#include <QString>
#include <Qt>

#include <functional>
#include <optional>

class QWidget;

namespace zidurez {

class AppContext;
class FocusBoardScrollController;
struct WorkspaceViewState;

// What the new-task dialog is opened with from the board.
struct FocusTaskPreset {
    std::optional<QString> groupId;
    std::optional<QString> sprintId;
    std::optional<QString> status;
    std::optional<QString> customStatusId;
};

class FocusBoardHost {
public:
    virtual ~FocusBoardHost() = default;

    // The focused group, sprint, layout, filters and selection; saved and restored per tab.
    virtual WorkspaceViewState &focusState() = 0;
    virtual double windowWidth() const = 0;
    // The label of the view the board was opened from.
    virtual QString originLabel() const = 0;
    // The board's back action once the drawer is closed: the first tab when the active tab is a focus
    // tab, else the view the board came from.
    virtual void leaveBoard() = 0;
    // A new group chosen in the picker: the active focus tab follows it.
    virtual void retargetFocusTab(const QString &groupId) = 0;

    // A click on a card: the held keys choose between opening, a tab, a window and selecting.
    virtual void clickTask(const TaskItem &task, std::function<void()> onSelect, Qt::KeyboardModifiers modifiers) = 0;
    virtual void openTask(const TaskItem &task) = 0;
    virtual void createTask(const FocusTaskPreset &preset) = 0;
    virtual void syncNow() = 0;
    virtual void reviewActions() = 0;
    // The status control of a group or sprint; null when the workspace has none.
    virtual QWidget *entityStateControl(const QString &type, const QString &id, const QString &title, bool compact) = 0;
    // The focused group's settings button (none when the workspace has none) and its share dialog.
    virtual QWidget *groupSettingsButton(const std::optional<TaskGroup> &, QWidget *) { return nullptr; }
    virtual void shareGroup(const TaskGroup &) {}
    // The note thread of a resource ("task", "sprint", "group").
    virtual void showNotesThread(const QString &type, const QString &id) = 0;
    // Room the floating buttons take at the bottom of compact windows.
    virtual double floatingReserve() const { return 12; }
    // The actions of the cards' task menu that lead out of the board (open the group's board, the
    // task, a tab, a window); without a workspace the menu keeps the actions on the task itself.
    virtual TaskContextMenuRegion::Fields taskMenuFields(ZidurezController *controller) {
        TaskContextMenuRegion::Fields fields;
        fields.controller = controller;
        return fields;
    }
    // Whether the user drags something in the workspace now (animations hold still).
    virtual bool userDragging() const { return false; }
    // The sideways position of a group's board, kept by the workspace so that it survives the
    // board's page (a view or tab switch makes a new one); null lets the board keep its own.
    virtual FocusBoardScrollController *boardScroll(const QString & /*groupId*/) { return nullptr; }
    // The engine's context the workspace runs in (the focus timer's demo queue and lifecycle); null
    // without one.
    virtual AppContext *appContext() { return nullptr; }
};

} // namespace zidurez
