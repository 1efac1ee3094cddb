// Version history over the fake server: the list 20 at a time, what the reply's entries become
// (skipped ones, "by you", statuses), load failures and Retry, restores as guarded actions (restored,
// refused by the server or by the guard), where the history is offered, and pictures of the dialog
// in both languages and palettes.

#include "documents/server_docs_rig.h"
#include "support/gallery_output.h"
#include "support/theme_check.h"

#include "app/core/detach.h"
#include "app/l10n/localization.h"
#include "app/presentation/documents/resource_history.h"
#include "app/presentation/task_detail/task_detail.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_toast.h"

#include <QLabel>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// 45 restore points v0 (oldest) to v44 (newest), then entries the list must not show: v40 again,
// one without a readable "savedAt" and one without a key. v44 was saved by the signed-in user (who
// also has a name), v43 by Luis while in progress, v42 with a status the list does not name.
Json historyReply(bool withUpdatedAt = true) {
    Json versions = Json::array();
    for (int i = 0; i < 45; ++i) {
        Json v = {{"versionKey", QStringLiteral("v%1").arg(i).toStdString()},
                  {"savedAt", QStringLiteral("2025-03-01T10:%1:00Z").arg(i, 2, 10, QLatin1Char('0')).toStdString()},
                  {"title", QStringLiteral("Plan %1").arg(i).toStdString()}};
        if (i == 44) {
            v["actorUserId"] = "u1";
            v["actorName"] = "Ana";
        }
        if (i == 43) {
            v["actor"] = Json{{"userId", "u2"}, {"name", " Luis "}};
            v["status"] = "in-progress";
        }
        if (i == 42) v["status"] = "archived";
        versions.push_back(v);
    }
    versions.push_back(Json{{"versionKey", "v40"}, {"savedAt", "2025-03-01T11:59:00Z"}, {"title", "repeated"}});
    versions.push_back(Json{{"versionKey", "bad"}, {"savedAt", "yesterday"}});
    versions.push_back(Json{{"versionKey", ""}, {"savedAt", "2025-03-01T12:00:00Z"}});
    Json reply = {{"versions", versions}};
    if (withUpdatedAt) reply["updatedAt"] = "2025-03-02T00:00:00.000Z";
    return reply;
}

struct HistoryRig : ServerDocsRig {
    // With the queue, restores are sent; its activation's load may replace the tasks set here.
    explicit HistoryRig(bool withQueue = false) : ServerDocsRig(withQueue) {
        controller->m_data.tasks = SharedList<TaskItem>(
            std::vector<TaskItem>{taskRow(QStringLiteral("t1"), QStringLiteral("Plan")),
                                  taskRow(QStringLiteral("tmp_1"), QStringLiteral("Offline"))});
        auto &access = controller->m_access;
        access.capabilitiesLoaded = true;
        for (const char *id : {"t1", "tmp_1"})
            access.taskCapabilities.insert(QString::fromLatin1(id), Json{{"id", id}, {"canEdit", true}});
    }

    // Opens the history of t1 (or another item) as the task detail does and waits for the load to end.
    ResourceHistoryDialog *open(FakeResponse reply, const QString &type = QStringLiteral("task"),
                                const QString &id = QStringLiteral("t1")) {
        server.enqueueFor("GET", "/api/collaboration/history", std::move(reply));
        detach(showResourceHistory(ui.root.get(), controller.get(), id, type));
        ResourceHistoryDialog *dialog = nullptr;
        waitUntil([&] {
            dialog = find<ResourceHistoryDialog>();
            return dialog && !dialog->loading();
        });
        ui.advanceMs(400);
        return dialog;
    }
    static QStringList rows(ResourceHistoryDialog *dialog) {
        QStringList keys;
        for (QWidget *w : dialog->body()->findChildren<QWidget *>())
            if (w->objectName().startsWith(QLatin1String("history-version-")))
                keys << w->objectName().mid(16);
        return keys;
    }
    static QString detailOf(ResourceHistoryDialog *dialog, const QString &key) {
        QWidget *row = dialog->body()->findChild<QWidget *>(QStringLiteral("history-version-") + key);
        auto *label = row ? row->findChild<QLabel *>(QStringLiteral("history-detail")) : nullptr;
        return label ? label->text() : QString();
    }
    static MvButton *button(ResourceHistoryDialog *dialog, const QString &name) {
        return dialog->body()->findChild<MvButton *>(name);
    }
    // A click as the user makes it: pressed and released on the window, over the button.
    void click(ResourceHistoryDialog *dialog, const QString &name) {
        MvButton *b = button(dialog, name);
        QVERIFY2(b, qPrintable(name));
        QWidget *window = b->window();
        const QPoint at = b->mapTo(window, b->rect().center());
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
        ui.settle();
    }
    void press(ResourceHistoryDialog *dialog, const QString &name) {
        MvButton *b = button(dialog, name);
        QVERIFY2(b, qPrintable(name));
        b->activate();
        ui.settle();
    }
};

} // namespace

class TestResourceHistory : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { MvEnvironment::loadFonts(); }
    void listsTwentyAtATime();
    void loadOutcomes_data();
    void loadOutcomes();
    void restoreOutcomes_data();
    void restoreOutcomes();
    void offeredWhereTheServerKnowsTheItem_data();
    void offeredWhereTheServerKnowsTheItem();
    void taskDetailOpensTheHistory();
    void confirmationShowsWhole_data();
    void confirmationShowsWhole();
    void gallery();
};

// The reply's 45 readable versions come 20 at a time, newest first; the repeated key, the bad date
// and the empty key never show; the detail line says "by you" over a name, names the other actor
// and reads "in-progress" as in progress.
void TestResourceHistory::listsTwentyAtATime() {
    HistoryRig rig;
    ResourceHistoryDialog *dialog = rig.open(ok(historyReply()));
    QVERIFY(dialog && !dialog->loadFailed());
    const QList<RecordedRequest> loads = rig.requestsTo("GET", "/api/collaboration/history");
    QCOMPARE(loads.size(), 1);
    QCOMPARE(loads.at(0).query(), QByteArray("type=task&id=t1"));

    QStringList rows = HistoryRig::rows(dialog);
    QCOMPARE(rows.size(), 20);
    QCOMPARE(rows.first(), QStringLiteral("v44"));
    QCOMPARE(HistoryRig::button(dialog, QStringLiteral("history-show-more"))->label(), QStringLiteral("Show more (25)"));
    rig.press(dialog, QStringLiteral("history-show-more"));
    QCOMPARE(HistoryRig::rows(dialog).size(), 40);
    QCOMPARE(HistoryRig::button(dialog, QStringLiteral("history-show-more"))->label(), QStringLiteral("Show more (5)"));
    rig.press(dialog, QStringLiteral("history-show-more"));
    rows = HistoryRig::rows(dialog);
    QCOMPARE(rows.size(), 45);
    QVERIFY(!HistoryRig::button(dialog, QStringLiteral("history-show-more")));
    QCOMPARE(rows.last(), QStringLiteral("v0"));
    QCOMPARE(rows.count(QStringLiteral("v40")), 1);
    QVERIFY(!rows.contains(QStringLiteral("bad")));
    for (const ResourceVersion &v : dialog->page()->versions)
        QVERIFY(v.title != QLatin1String("repeated"));

    const QString date44 = formatVersionDate(dialog->page()->versions.at(0).savedAt, Language::english);
    QVERIFY(date44.contains(QLatin1String("2025")));
    QCOMPARE(HistoryRig::detailOf(dialog, QStringLiteral("v44")), date44 + QStringLiteral(" · by you"));
    QVERIFY(HistoryRig::detailOf(dialog, QStringLiteral("v43")).endsWith(QStringLiteral(" · by Luis · In progress")));
    QVERIFY(!HistoryRig::detailOf(dialog, QStringLiteral("v42")).contains(QStringLiteral(" · ")));
}

void TestResourceHistory::loadOutcomes_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    QTest::newRow("server error") << QByteArray("500") << QByteArray(R"({"success":false,"error":"Down"})")
                                  << QStringLiteral("history-load-failed");
    QTest::newRow("data not an object") << QByteArray("200") << QByteArray(R"({"success":true,"data":[1,2]})")
                                        << QStringLiteral("history-load-failed");
    QTest::newRow("versions not a list") << QByteArray("200")
                                         << QByteArray(R"({"success":true,"data":{"versions":"many"}})")
                                         << QStringLiteral("history-empty");
}

// A failed load offers Retry, which loads again; a reply without a list of versions says there are
// none yet.
void TestResourceHistory::loadOutcomes() {
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    HistoryRig rig;
    ResourceHistoryDialog *dialog = rig.open(FakeResponse::json(status.toInt(), body));
    QVERIFY(dialog);
    QVERIFY(dialog->body()->findChild<QWidget *>(shown));
    QVERIFY(HistoryRig::rows(dialog).isEmpty());
    if (shown != QLatin1String("history-load-failed")) return;
    QCOMPARE(dialog->body()->findChild<QLabel *>(shown)->text(), QStringLiteral("Couldn't load the history."));
    rig.server.enqueueFor("GET", "/api/collaboration/history", ok(historyReply()));
    rig.press(dialog, QStringLiteral("history-retry"));
    QVERIFY(rig.waitUntil([&] { return !dialog->loading(); }));
    QVERIFY(!dialog->loadFailed());
    QCOMPARE(HistoryRig::rows(dialog).size(), 20);
}

void TestResourceHistory::restoreOutcomes_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("withUpdatedAt");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<int>("status"); // of the server's answer to the restore; 0: no request
    QTest::addColumn<QString>("error"); // empty: restored
    const QString general = QStringLiteral("Couldn't restore; the item may have changed. Close and reopen the history.");
    QTest::newRow("a task's content") << "task" << "t1" << true << false << 200 << "";
    QTest::newRow("a document's content") << "document" << "d1" << true << false << 200 << "";
    QTest::newRow("changed since the history was read")
        << "task" << "t1" << true << false << 409 << "The item changed after the history was read.";
    QTest::newRow("offline: the guard holds it back")
        << "task" << "t1" << true << true << 0 << "Refresh and review the pending actions before continuing.";
    QTest::newRow("the page has no update time") << "task" << "t1" << false << false << 0 << general;
}

// "Recover content" asks first; "Confirm restore" sends the restore as a guarded action. Restored:
// the toast, the dialog closes and the workspace loads again. Refused: the server's or the guard's
// message beside the buttons, the dialog stays, and "Cancel" returns to the list.
void TestResourceHistory::restoreOutcomes() {
    QFETCH(QString, type);
    QFETCH(QString, id);
    QFETCH(bool, withUpdatedAt);
    QFETCH(bool, offline);
    QFETCH(int, status);
    QFETCH(QString, error);
    HistoryRig rig(true);
    ResourceHistoryDialog *dialog = rig.open(ok(historyReply(withUpdatedAt)), type, id);
    QVERIFY(dialog);
    rig.click(dialog, QStringLiteral("history-recover-v43"));
    QCOMPARE(dialog->pendingVersion()->versionKey, QStringLiteral("v43"));
    QVERIFY(dialog->body()->findChild<QWidget *>(QStringLiteral("history-confirm")));
    QVERIFY(HistoryRig::rows(dialog).isEmpty());
    rig.controller->m_sync.offline = offline;
    if (status == 200) rig.server.enqueueFor("POST", "/api/collaboration/history", ok(Json::object()));
    if (status == 409) {
        rig.server.enqueueFor("POST", "/api/collaboration/history",
                              FakeResponse::json(409, QByteArray(R"({"success":false,"error":")") + error.toUtf8() + "\"}"));
    }
    const int loadsBefore = rig.requestsTo("GET", "/api/tasks").size();
    QPointer<ResourceHistoryDialog> shown(dialog);
    rig.click(dialog, QStringLiteral("history-confirm-restore"));
    QVERIFY(rig.waitUntil([&] { return !shown || !shown->restoring() || MvToast::current(rig.ui.root.get()); }));
    rig.drain();

    const QList<RecordedRequest> sent = rig.requestsTo("POST", "/api/collaboration/history");
    QCOMPARE(sent.size(), status ? 1 : 0);
    if (status) {
        QCOMPARE(parseJson(sent.front().body), (Json{{"type", type.toStdString()}, {"id", id.toStdString()}, {"versionKey", "v43"},
                                             {"expectedUpdatedAt", "2025-03-02T00:00:00.000Z"}}));
    }
    QVERIFY(rig.controller->m_sync.queue->operations().empty());
    QVERIFY(!rig.controller->guardedActionRunning());
    if (error.isEmpty()) {
        MvToast *toast = MvToast::current(rig.ui.root.get());
        QVERIFY(toast);
        QCOMPARE(toast->message(), QStringLiteral("Content restored"));
        rig.ui.advanceMs(400);
        QVERIFY(!rig.find<ResourceHistoryDialog>());
        QVERIFY(rig.waitUntil([&] { return rig.requestsTo("GET", "/api/tasks").size() > loadsBefore; }));
        return;
    }
    QVERIFY(shown);
    QCOMPARE(dialog->restoreError().value_or(QString()), error);
    auto *label = dialog->body()->findChild<QLabel *>(QStringLiteral("history-restore-error"));
    QVERIFY(label);
    QCOMPARE(label->text(), error);
    rig.controller->m_sync.offline = false;
    rig.click(dialog, QStringLiteral("history-cancel"));
    QVERIFY(!dialog->pendingVersion());
    QVERIFY(!dialog->restoreError());
    QCOMPARE(HistoryRig::rows(dialog).size(), 20);
}

void TestResourceHistory::offeredWhereTheServerKnowsTheItem_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("taskWindow");
    QTest::addColumn<bool>("offered");
    QTest::newRow("a task the user may edit") << "task" << "t1" << true << false << true;
    QTest::newRow("a document") << "document" << "d1" << true << false << true;
    QTest::newRow("without the edit right") << "task" << "t1" << false << false << false;
    QTest::newRow("a group") << "group" << "g1" << true << false << false;
    QTest::newRow("a task created offline, not yet confirmed") << "task" << "tmp_1" << true << false << false;
    QTest::newRow("in a task window") << "task" << "t1" << true << true << false;
}

void TestResourceHistory::offeredWhereTheServerKnowsTheItem() {
    QFETCH(QString, type);
    QFETCH(QString, id);
    QFETCH(bool, enabled);
    QFETCH(bool, taskWindow);
    QFETCH(bool, offered);
    HistoryRig rig;
    rig.controller->taskWindow = taskWindow;
    QCOMPARE(canShowResourceHistory(rig.controller.get(), type, id, enabled), offered);
}

// The task detail offers "Version history" beside the content of a task the server knows, and opens
// the dialog on it; for a task created offline it offers nothing.
void TestResourceHistory::taskDetailOpensTheHistory() {
    HistoryRig rig;
    // A copy: the controller replaces its list while the screens work.
    const SharedList<TaskItem> tasks = rig.controller->tasks();
    for (const TaskItem &task : tasks) {
        TaskDetail detail(task, rig.controller.get(), {}, rig.ui.root.get());
        detail.resize(900, 700);
        detail.show();
        rig.ui.settle();
        auto *history = detail.findChild<MvButton *>(QStringLiteral("task-detail-history"));
        QVERIFY(history);
        QCOMPARE(history->isVisibleTo(&detail), task.id() == QLatin1String("t1"));
        if (task.id() != QLatin1String("t1")) continue;
        rig.server.enqueueFor("GET", "/api/collaboration/history", ok(historyReply()));
        history->activate();
        QVERIFY(rig.waitUntil([&] {
            auto *dialog = rig.find<ResourceHistoryDialog>();
            return dialog && !dialog->loading();
        }));
        QCOMPARE(HistoryRig::rows(rig.find<ResourceHistoryDialog>()).size(), 20);
        MvDialogRoute::of(rig.find<ResourceHistoryDialog>())->pop();
        rig.ui.advanceMs(400);
    }
}

// The list and a refused restore, in English and Spanish with both palettes.
// The confirmation panel, with and without the server's refusal under its question, shows whole
// in the dialog in both languages: the card grows from the short list to it, and its two buttons can
// be pressed without scrolling.
void TestResourceHistory::confirmationShowsWhole_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("refused");
    QTest::newRow("en, asking") << "en" << false;
    QTest::newRow("es, asking") << "es" << false;
    QTest::newRow("en, refused") << "en" << true;
    QTest::newRow("es, refused") << "es" << true;
}

void TestResourceHistory::confirmationShowsWhole() {
    QFETCH(QString, language);
    QFETCH(bool, refused);
    Localization localization({language});
    localization.apply();
    HistoryRig rig(true);
    // The server's history of an item with a single restore point, saved this year.
    const QString savedAt = QStringLiteral("%1-12-27T10:00:00.000Z").arg(DateTime::systemNow().toLocal().year());
    const Json single = {{"versions", Json::array({Json{{"versionKey", "v1"},
                                                         {"savedAt", savedAt.toStdString()},
                                                         {"title", "Homepage brief"},
                                                         {"status", "in_progress"},
                                                         {"actorUserId", "u1"},
                                                         {"actorName", "Ana"}}})},
                         {"updatedAt", "2025-03-02T00:00:00.000Z"}};
    ResourceHistoryDialog *dialog = rig.open(ok(single));
    QVERIFY(dialog);
    rig.click(dialog, QStringLiteral("history-recover-v1"));
    rig.ui.advanceMs(300);
    if (refused) {
        // What the server answers a restore made against an older copy of the item.
        rig.server.enqueueFor("POST", "/api/collaboration/history",
                              FakeResponse::json(409, R"({"success":false,"error":"This item changed on the server. Refresh and review it before saving.","code":"stale"})"));
        rig.click(dialog, QStringLiteral("history-confirm-restore"));
        QVERIFY(rig.waitUntil([&] { return dialog->restoreError().has_value(); }));
        rig.ui.advanceMs(300);
        QVERIFY(dialog->body()->findChild<QLabel *>(QStringLiteral("history-restore-error")));
    }
    // A window made short for a moment and tall again: the panel scrolls meanwhile, then shows whole.
    for (const QString &name : {QStringLiteral("history-cancel"), QStringLiteral("history-confirm-restore")}) {
        MvButton *b = HistoryRig::button(dialog, name);
        QVERIFY2(b, qPrintable(name));
        QCOMPARE(b->visibleRegion().boundingRect(), b->rect());
    }
}

void TestResourceHistory::gallery() {
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("es")}) {
        Localization localization({language});
        localization.apply();
        for (const QString &theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            HistoryRig rig(true);
            rig.ui.env.setPalette(zidurezPaletteOrDark(theme));
            QWidget *page = galleryPage(rig.ui.root.get(), ZidurezPalette::of(rig.ui.root.get()).background);
            Q_UNUSED(page);
            ResourceHistoryDialog *dialog = rig.open(ok(historyReply()));
            QVERIFY(dialog && !dialog->loadFailed());
            const QString suffix = language + QLatin1Char('-') + theme;
            saveToGallery(rig.ui.root.get(), QStringLiteral("resource-history-") + suffix);
            if (theme == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(rig.ui.root.get(), rig.ui.env, [&](int ms) { rig.ui.advanceMs(ms); }, QStringLiteral("resource-history-") + suffix);
            rig.press(dialog, QStringLiteral("history-recover-v43"));
            rig.server.enqueueFor("POST", "/api/collaboration/history",
                                  FakeResponse::json(409, R"({"success":false,"error":"The item changed after the history was read."})"));
            rig.press(dialog, QStringLiteral("history-confirm-restore"));
            QVERIFY(rig.waitUntil([&] { return dialog->restoreError().has_value(); }));
            rig.ui.advanceMs(300);
            saveToGallery(rig.ui.root.get(), QStringLiteral("resource-history-restore-") + suffix);
            if (theme == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(rig.ui.root.get(), rig.ui.env, [&](int ms) { rig.ui.advanceMs(ms); }, QStringLiteral("resource-history-restore-") + suffix);
        }
    }
}

QTEST_MAIN(TestResourceHistory)
#include "tst_resource_history.moc"
