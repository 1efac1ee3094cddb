/*
 * Turns tour progress into JSON and provides the widgets that stand around tour targets. Enum
 * values become text first, through a table or a switch, and the two toJson methods build on that,
 * with the tour's nesting one object per tutorial. Optional values and most flags are left out
 * when unset or false, so a missing key carries meaning. An anchor takes over its child, mirrors
 * its size hints and fills itself with it, then leaves its registry when destroyed.
 */
#include "app/ui/guided_tour.h"

#include <QResizeEvent>

namespace zidurez {

namespace {

// Indexed by the integer value of TourTarget, so the order must follow the enum: navCanvas is 0,
// navFlow is 1. Swapped entries still compile but give the wrong names.
const char *const kTargetNames[] = {
    "navCanvas", "navFlow", "navCalendar", "navBlockers", "createGroup", "groupCreateButton", "groupNameField",
    "groupCard", "groupAddTask", "groupFocusButton", "taskCreateButton", "taskTitleField", "taskRow", "taskStatus",
    "statusOption", "taskUrgency", "taskBlockedSwitch", "blockingReason", "subtaskField", "taskDetailClose",
    "scheduleDate", "scheduleSave", "workflowToggle", "workflowSection", "workflowMenu", "workflowMoveOption",
    "workflowStatus", "focusBack", "focusViewSwitch", "focusTimerOpen", "focusTimerStart", "focusTimerPomodoro",
    "focusTimerClose", "timerButton", "timerModePomodoro", "timerStart", "timerTaskChip", "timerTaskPicker",
    "timerTaskOption", "aiFab", "calendarMode", "calendarMine", "calendarGrouping", "calendarFilterMenu",
    "calendarFilterGroups", "calendarFilterPeople", "calendarSchedule", "calendarUndated",
};
// The array takes its length from its entries, so a target added without a name stops the build
// here. Order is not checked.
static_assert(std::size(kTargetNames) == tourTargetCount);

// Leaves the key out when there is no value; a string that is set but empty is still written.
void putText(Json &out, const char *key, const std::optional<QString> &value) {
    if (value)
        out[key] = *value;
}

void putValue(Json &out, const char *key, const std::optional<Json> &value) {
    if (value)
        out[key] = *value;
}

// Writes only true, so a missing key stands for false.
void putTrue(Json &out, const char *key, bool value) {
    if (value)
        out[key] = true;
}

} // namespace

QString tourTargetName(TourTarget target) { return QString::fromLatin1(kTargetNames[int(target)]); }

// There is no default label, which lets a compiler warn about an unhandled new status. Pending, or
// a value outside the enum, reaches the last return.
QString guidedTourStatusName(GuidedTourStatus status) {
    switch (status) {
    case GuidedTourStatus::active:
        return QStringLiteral("active");
    case GuidedTourStatus::completed:
        return QStringLiteral("completed");
    case GuidedTourStatus::dismissed:
        return QStringLiteral("dismissed");
    case GuidedTourStatus::pending:
        break;
    }
    return QStringLiteral("pending");
}

// Untouched progress gives just {"status": "pending", "step": 0}.
Json TutorialProgress::toJson() const {
    Json out = Json::object();
    out["status"] = guidedTourStatusName(status);
    out["step"] = step;
    putTrue(out, "stepDone", stepDone);
    putTrue(out, "completedOnce", completedOnce);
    putText(out, "taskId", taskId);
    putValue(out, "completedAt", completedAt);
    putValue(out, "dismissedAt", dismissedAt);
    return out;
}

Json GuidedTourProgress::toJson() const {
    Json out = Json::object();
    out["version"] = 1;
    out["status"] = guidedTourStatusName(status);
    out["step"] = step;
    out["subStep"] = subStep;
    putText(out, "groupId", groupId);
    putText(out, "taskId", taskId);
    // A list that is set but empty is written as [], which stays distinct from no baseline at all.
    if (baselineGroupIds) {
        Json ids = Json::array();
        for (const QString &id : *baselineGroupIds)
            ids.push_back(id);
        out["baselineGroupIds"] = ids;
    }
    // Unlike the flags written through putTrue, these two are present even when false.
    out["onboardingSeen"] = onboardingSeen;
    out["completedOnce"] = completedOnce;
    putText(out, "firstTaskTitle", firstTaskTitle);
    putTrue(out, "firstTaskCreated", firstTaskCreated);
    putTrue(out, "stepDone", stepDone);
    putTrue(out, "autoDecided", autoDecided);
    putTrue(out, "newAccount", newAccount);
    putTrue(out, "connectAiOffered", connectAiOffered);
    if (!tutorials.isEmpty()) {
        Json map = Json::object();
        for (auto it = tutorials.begin(); it != tutorials.end(); ++it)
            map[it.key().toStdString()] = it.value().toJson();
        out["tutorials"] = map;
    }
    putTrue(out, "hubHidden", hubHidden);
    putValue(out, "updatedAt", updatedAt);
    putValue(out, "onboardingAt", onboardingAt);
    putValue(out, "tourCompletedAt", tourCompletedAt);
    putValue(out, "tourDismissedAt", tourDismissedAt);
    putValue(out, "hubHiddenAt", hubHiddenAt);
    putTrue(out, "syncPending", syncPending);
    return out;
}

// The counter is a child of the controller, so it is freed with it even if dispose() is never
// called.
GuidedTourController::GuidedTourController(QObject *parent)
    : QObject(parent), m_changeCounter(new MvObservableValue<int>(this)) {}

GuidedTourController::~GuidedTourController() = default;

// Both deletions wait for the event loop, but the pointer is cleared at once, so changeCounter()
// answers null straight after this call.
void GuidedTourController::dispose() {
    if (m_changeCounter)
        m_changeCounter->deleteLater();
    m_changeCounter = nullptr;
    deleteLater();
}

// The unnamed value and enabled arguments have no effect, and the anchor does not add itself to
// the registry.
GuidedTourAnchor::GuidedTourAnchor(TourTarget target, QWidget *child, GuidedTourAnchors *registry,
                                   std::optional<QString>, bool, QWidget *parent)
    : QWidget(parent), m_target(target), m_child(child), m_registry(registry) {
    if (m_child) {
        m_child->setParent(this);
        setSizePolicy(m_child->sizePolicy());
        // Focus given to the anchor lands on the child, so tabbing and setFocus() work as if the
        // wrapper were not there.
        setFocusProxy(m_child);
    }
}

// The guarded pointer is null if the registry died first. Removing an anchor that was never listed
// does nothing.
GuidedTourAnchor::~GuidedTourAnchor() {
    if (m_registry)
        m_registry->remove(this);
}

QSize GuidedTourAnchor::sizeHint() const { return m_child ? m_child->sizeHint() : QSize(0, 0); }

QSize GuidedTourAnchor::minimumSizeHint() const { return m_child ? m_child->minimumSizeHint() : QSize(0, 0); }

// Without a layout the child must be sized by hand; rect() starts at (0, 0), so it covers the
// anchor entirely.
void GuidedTourAnchor::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_child)
        m_child->setGeometry(rect());
}

bool GuidedTourAnchor::event(QEvent *event) {
    // The anchor has no layout: a child whose size hint moved (a longer summary, a new font) tells
    // it with a layout request, and the anchor passes it on to whatever lays the anchor out.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::event(event);
}

TutorialsHubButton::TutorialsHubButton(GuidedTourController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("tutorialsHubButton"));
    // Fixes minimum and maximum alike, so a layout cannot stretch the widget even if something
    // shows it.
    setFixedSize(0, 0);
    // Hidden so that a layout gives it no spacing either.
    hide();
}

} // namespace zidurez
