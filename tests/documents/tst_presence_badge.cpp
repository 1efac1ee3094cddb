// The presence badge over the fake server: who joins (only a shared resource the server knows, in
// the main window, while signed in), following a share that starts and ends, editing passed on
// once per change, the others drawn as circles with their count, and the list behind a tap.

#include "documents/server_docs_rig.h"

#include "app/models/share.h"
#include "app/presentation/documents/resource_presence_badge.h"
#include "app/ui/mv_dialog.h"

#include <QLabel>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

struct PresenceBadgeRig : ServerDocsRig {
    PresenceBadgeRig() {
        // Every heartbeat is answered with the signed-in user, Luis (editing) and someone nameless.
        server.setDefaultHandler([](const RecordedRequest &request) {
            if (request.path() != "/api/presence") return FakeResponse::json(404, R"({"error":"Not found"})");
            return ok(Json{{"users", Json::array({Json{{"userId", "u1"}, {"name", "Ana"}},
                                                  Json{{"userId", "u2"}, {"name", "Luis Pérez"}, {"editing", true}},
                                                  Json{{"userId", "u3"}, {"name", "  "}}})}});
        });
        controller->m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{
            TaskItem::fromJson(Json{{"id", "t-shared"}, {"userId", "u2"}, {"title", "Theirs"}, {"status", "pending"}}),
            taskRow(QStringLiteral("t-mine"), QStringLiteral("Mine")),
            TaskItem::fromJson(Json{{"id", "tmp_1"}, {"userId", "u2"}, {"title", "Offline"}, {"status", "pending"}})});
        controller->m_data.documents =
            SharedList<TaskDocument>(std::vector<TaskDocument>{documentRow(QStringLiteral("d1"), QStringLiteral("Doc"))});
    }
    // The heartbeats sent so far.
    QList<Json> beats() const {
        QList<Json> out;
        for (const RecordedRequest &r : requestsTo("POST", "/api/presence")) out << bodyOf(r);
        return out;
    }
    void shareDocument(bool shared) {
        std::vector<ShareInvitation> shares;
        if (shared) {
            ShareInvitation::Fields f;
            f.id = QStringLiteral("sh1");
            f.ownerId = QStringLiteral("u1");
            f.resourceType = QStringLiteral("document");
            f.resourceId = QStringLiteral("d1");
            f.status = QStringLiteral("active");
            shares.push_back(ShareInvitation(f));
        }
        controller->m_access.ownedShares = SharedList<ShareInvitation>(std::move(shares));
        emit controller->changed();
    }
};

} // namespace

class TestPresenceBadge : public QObject {
    Q_OBJECT
private slots:
    void joinsOnlyWhereOthersCanSee_data();
    void joinsOnlyWhereOthersCanSee();
    void followsSharingAndEditing();
};

void TestPresenceBadge::joinsOnlyWhereOthersCanSee_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("joins");
    QTest::newRow("a task someone shared with the user") << "t-shared" << "" << true;
    QTest::newRow("the user's own task, shared with nobody") << "t-mine" << "" << false;
    QTest::newRow("signed out") << "t-shared" << "signedOut" << false;
    QTest::newRow("a task created offline, not yet confirmed") << "tmp_1" << "" << false;
    QTest::newRow("in a task window") << "t-shared" << "taskWindow" << false;
}

// Where the badge joins, a heartbeat goes out at once and the others appear (without the user):
// two circles, no "+N", "2 more people here"; a tap lists them. Elsewhere nothing is sent and
// nothing is shown.
void TestPresenceBadge::joinsOnlyWhereOthersCanSee() {
    QFETCH(QString, id);
    QFETCH(QString, condition);
    QFETCH(bool, joins);
    PresenceBadgeRig rig;
    if (condition == u"signedOut") rig.controller->m_session.user.reset();
    if (condition == u"taskWindow") rig.controller->taskWindow = true;
    auto *badge = new ResourcePresenceBadge(rig.controller.get(), QStringLiteral("task"), id, false, 2, rig.ui.root.get());
    if (!joins) {
        rig.drain();
        QVERIFY(!badge->joined());
        QVERIFY(rig.beats().isEmpty());
        QVERIFY(!badge->isVisible());
        return;
    }
    QVERIFY(badge->joined());
    QCOMPARE(badge->joinedKey().value_or(QString()), QStringLiteral("task:t-shared"));
    QVERIFY(rig.waitUntil([&] { return badge->avatars() != nullptr; }));
    const Json beat = rig.beats().at(0);
    QCOMPARE(beat.value("resourceId", std::string()), std::string("t-shared"));
    QCOMPARE(beat.value("editing", true), false);
    PresenceAvatars *avatars = badge->avatars();
    QVERIFY(badge->isVisible());
    QCOMPARE(avatars->shownCount(), 2);
    QCOMPARE(avatars->moreText(), QString());
    QCOMPARE(avatars->toolTip(), QStringLiteral("2 more people here"));
    avatars->activate();
    rig.ui.advanceMs(400);
    auto *list = rig.find<PresenceListDialog>();
    QVERIFY(list);
    QStringList texts;
    for (const char *user : {"presence-user-u2", "presence-user-u3"})
        for (QLabel *label : list->findChild<QWidget *>(QString::fromLatin1(user))->findChildren<QLabel *>())
            texts << label->text();
    QCOMPARE(texts, (QStringList{"Luis Pérez", "Editing now", "Collaborator", "Viewing now"}));
    QVERIFY(!list->findChild<QWidget *>(QStringLiteral("presence-user-u1")));
}

// A document becomes shared while the badge is shown: the next notification joins. Editing reaches
// the presence service on every change and not on a repeated value. When the share ends, the
// badge leaves (a leave heartbeat) and shows nothing.
void TestPresenceBadge::followsSharingAndEditing() {
    PresenceBadgeRig rig;
    ResourcePresenceBadge badge(rig.controller.get(), QStringLiteral("document"), QStringLiteral("d1"), false, 2,
                                rig.ui.root.get());
    QVERIFY(!badge.joined());
    rig.shareDocument(true);
    QVERIFY(badge.joined());
    QVERIFY(rig.waitUntil([&] { return rig.beats().size() == 1 && badge.avatars(); }));
    badge.setEditing(true);
    badge.setEditing(true);
    QVERIFY(rig.waitUntil([&] { return rig.beats().size() >= 2; }));
    rig.drain();
    QCOMPARE(rig.beats().size(), 2);
    QCOMPARE(rig.beats().at(1).value("editing", false), true);
    badge.setEditing(false);
    QVERIFY(rig.waitUntil([&] { return rig.beats().size() >= 3; }));
    QCOMPARE(rig.beats().at(2).value("editing", true), false);
    rig.shareDocument(false);
    QVERIFY(!badge.joined());
    QVERIFY(!badge.avatars());
    QVERIFY(rig.waitUntil([&] { return rig.beats().size() >= 4; }));
    QCOMPARE(rig.beats().at(3).value("leave", false), true);
    rig.drain();
    QCOMPARE(rig.beats().size(), 4);
}

QTEST_MAIN(TestPresenceBadge)
#include "tst_presence_badge.moc"
