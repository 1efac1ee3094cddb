// Schedule blocks, schedule receipts, conflict review and the withdrawal of local task rights.

#include "task_peek.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The custom status id is set from the start, so that its later absence shows it was cleared and
// not merely missing from the input.
CalendarItem entryFor(const QString &id, bool canEdit) {
    return CalendarItem::fromJson(Json{{"id", id},
                                       {"userId", "u1"},
                                       {"title", "Task"},
                                       {"status", "pending"},
                                       {"customStatusId", "cs1"},
                                       {"canEdit", canEdit}});
}

bool hasTask(const ZidurezController &c, const QString &id) {
    const std::vector<TaskItem> &tasks = c.tasks();
    return std::any_of(tasks.begin(), tasks.end(), [&](const TaskItem &t) { return t.id() == id; });
}

} // namespace

class TestControllerSchedule : public QObject {
    Q_OBJECT
private slots:
    void withdrawingRightsKeepsOrDropsTheTask();
};

void TestControllerSchedule::withdrawingRightsKeepsOrDropsTheTask() {
    StructRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    c.m_data.tasks = std::vector<TaskItem>{taskRow(QStringLiteral("t1")), taskRow(QStringLiteral("t2"))};
    // t1 has to come first, because the read-only check below takes the front entry of the
    // calendar.
    c.m_data.calendarItems = std::vector<CalendarItem>{entryFor(QStringLiteral("t1"), true), entryFor(QStringLiteral("t2"), true)};
    for (const char *id : {"t1", "t2"})
        c.m_access.taskCapabilities.insert(QString::fromLatin1(id), Json{{"id", id}, {"canEdit", true}, {"canAssign", true}});

    // Not gone: only assigning is switched off; the task stays editable.
    c.invalidateTaskAssignment(QStringLiteral("t1"), false);
    // A missing key would give a null value, which equals neither true nor false, so these two
    // comparisons also prove that the capability entry still holds both keys.
    QCOMPARE(c.taskCapabilities()[QStringLiteral("t1")].value("canAssign", Json()), Json(false));
    QCOMPARE(c.taskCapabilities()[QStringLiteral("t1")].value("canEdit", Json()), Json(true));
    QVERIFY(hasTask(c, QStringLiteral("t1")));

    // Access withdrawn without removal: the capability goes, the calendar entry turns read-only and
    // loses its custom status.
    c.invalidateFocusTaskAccess(QStringLiteral("t1"), false);
    QVERIFY(!c.taskCapabilities().contains(QStringLiteral("t1")));
    const CalendarItem &entry = static_cast<const std::vector<CalendarItem> &>(c.calendarItems()).front();
    QVERIFY(!entry.canEdit());
    QCOMPARE(entry.customStatusId(), std::nullopt);
    QVERIFY(hasTask(c, QStringLiteral("t1")));

    // Gone: the task leaves every local list.
    const qint64 revision = c.localRevision();
    c.invalidateTaskAssignment(QStringLiteral("t2"), true);
    QVERIFY(!hasTask(c, QStringLiteral("t2")));
    // Two entries went in and only t2's was removed; the read-only entry of t1 is the one left.
    QCOMPARE(c.calendarItems().size(), size_t(1));
    QVERIFY(!c.taskCapabilities().contains(QStringLiteral("t2")));
    // The count was read just before the call, so the two earlier calls do not matter here.
    // Leaving the task list, the calendar and the capabilities together raises it by one, not by
    // one per list.
    QCOMPARE(c.localRevision(), revision + 1);
}

// Runs on a plain core application, so the tests here cannot create widgets.
QTEST_GUILESS_MAIN(TestControllerSchedule)
#include "tst_controller_schedule.moc"
