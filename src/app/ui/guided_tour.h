#pragma once

#include "app/core/json.h"
#include "app/core/serial_chain.h"
#include "app/ui/mv_observable.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace zidurez {

// The guided tour is built in but switched off: its anchors show their child unchanged, the
// tutorials button shows nothing, menus get no decoration, and no progress is read or written.
struct GuidedTourFlag {
    static constexpr bool enabled = false;
};

// The controls a tour can point at.
enum class TourTarget {
    navCanvas, navFlow, navCalendar, navBlockers, createGroup, groupCreateButton, groupNameField, groupCard,
    groupAddTask, groupFocusButton, taskCreateButton, taskTitleField, taskRow, taskStatus, statusOption,
    taskUrgency, taskBlockedSwitch, blockingReason, subtaskField, taskDetailClose, scheduleDate, scheduleSave,
    workflowToggle, workflowSection, workflowMenu, workflowMoveOption, workflowStatus, focusBack,
    focusViewSwitch, focusTimerOpen, focusTimerStart, focusTimerPomodoro, focusTimerClose, timerButton,
    timerModePomodoro, timerStart, timerTaskChip, timerTaskPicker, timerTaskOption, aiFab, calendarMode,
    calendarMine, calendarGrouping, calendarFilterMenu, calendarFilterGroups, calendarFilterPeople,
    calendarSchedule, calendarUndated,
};
inline constexpr int tourTargetCount = int(TourTarget::calendarUndated) + 1;
// "navCanvas" …
QString tourTargetName(TourTarget target);

// Where the tour or one tutorial stands.
enum class GuidedTourStatus { pending, active, completed, dismissed };
QString guidedTourStatusName(GuidedTourStatus status);

// The progress of one tutorial.
struct TutorialProgress {
    GuidedTourStatus status = GuidedTourStatus::pending;
    int step = 0;
    bool stepDone = false;
    bool completedOnce = false;
    std::optional<QString> taskId;
    std::optional<Json> completedAt;
    std::optional<Json> dismissedAt;

    Json toJson() const;
};

// The user's progress through the tour.
struct GuidedTourProgress {
    GuidedTourStatus status = GuidedTourStatus::pending;
    int step = 0;
    int subStep = 0;
    std::optional<QString> groupId;
    std::optional<QString> taskId;
    std::optional<QStringList> baselineGroupIds;
    bool onboardingSeen = false;
    bool completedOnce = false;
    std::optional<QString> firstTaskTitle;
    bool firstTaskCreated = false;
    bool stepDone = false;
    bool autoDecided = false;
    bool newAccount = false;
    bool connectAiOffered = false;
    QMap<QString, TutorialProgress> tutorials;
    bool hubHidden = false;
    // Timestamps as they are held.
    std::optional<Json> updatedAt;
    std::optional<Json> onboardingAt;
    std::optional<Json> tourCompletedAt;
    std::optional<Json> tourDismissedAt;
    std::optional<Json> hubHiddenAt;
    bool syncPending = false;

    Json toJson() const;
};

// The workspace as the tour sees it: the groups and tasks that were there when it looked. Nothing
// fills it while the tour is off.
struct GuidedTourWorld {
    QStringList groupIds;
    QStringList taskIds;

    bool isEmpty() const { return groupIds.isEmpty() && taskIds.isEmpty(); }
};

// Where the tour's progress file stands. Its writes would run one after another on this chain;
// with the tour off nothing is ever read or written, so the chain stays settled.
class FileGuidedTourStore {
public:
    const SerialChain &writeChain() const { return m_writes; }

private:
    SerialChain m_writes;
};

// The tour's progress holder, one per engine. With the tour off nothing drives it: it holds the
// initial progress, an empty world, a synchronisation state at rest and a settled store.
class GuidedTourController : public QObject {
    Q_OBJECT
public:
    // How far synchronising the progress with the account has got.
    struct Sync {
        int pulls = 0;
        int pushes = 0;
        bool pulling = false;
        bool pushing = false;
    };

    explicit GuidedTourController(QObject *parent = nullptr);
    ~GuidedTourController() override;

    const GuidedTourProgress &progress() const { return m_progress; }
    const GuidedTourWorld &world() const { return m_world; }
    const Sync &sync() const { return m_sync; }
    const FileGuidedTourStore &store() const { return m_store; }
    MvObservableValue<int> *changeCounter() const { return m_changeCounter; }
    // Disposes the change counter, then the controller.
    void dispose();

signals:
    void changed();

private:
    GuidedTourProgress m_progress;
    GuidedTourWorld m_world;
    Sync m_sync;
    FileGuidedTourStore m_store;
    QPointer<MvObservableValue<int>> m_changeCounter;
};

class GuidedTourAnchor;

// The engine's registry of mounted anchors; with the tour off nothing is added to it.
class GuidedTourAnchors : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const QList<GuidedTourAnchor *> &anchors() const { return m_anchors; }
    void remove(GuidedTourAnchor *anchor) { m_anchors.removeAll(anchor); }

private:
    QList<GuidedTourAnchor *> m_anchors;
};

// Marks `child` as a control a tour could point at. With the tour off it is exactly its child: same
// size hints and policy, no margins, no painting of its own.
class GuidedTourAnchor : public QWidget {
    Q_OBJECT
public:
    GuidedTourAnchor(TourTarget target, QWidget *child, GuidedTourAnchors *registry = nullptr,
                     std::optional<QString> value = std::nullopt, bool enabled = true, QWidget *parent = nullptr);
    ~GuidedTourAnchor() override;

    TourTarget target() const { return m_target; }
    QWidget *child() const { return m_child; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    TourTarget m_target;
    QPointer<QWidget> m_child;
    QPointer<GuidedTourAnchors> m_registry;
};

// The button of the tutorials hub: while the tour is off it takes no space and shows nothing.
class TutorialsHubButton : public QWidget {
    Q_OBJECT
public:
    explicit TutorialsHubButton(GuidedTourController *controller, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(0, 0); }

private:
    QPointer<GuidedTourController> m_controller;
};

// The tour's decoration of a menu item that marks `target`: none while the tour is off.
inline QWidget *tourMenuDecorator(TourTarget, QWidget *) { return nullptr; }

} // namespace zidurez
