// The documents library over the demo workspace: the header count and columns, failed creations,
// filters and the tag filter, the create guard, each tile's menu and its rules, the context menu's
// anchor, the delete re-check; the tag manager and tagColor; the metadata form's drafts, review and
// patches; and the documents view of the demo as a user opens it, saved as pictures.

#include "presentation/demo_entry.h"
#include "support/gallery_output.h"
#include "task_tools/task_tools_rig.h"
#include "ui/ui_test_env.h"

#include "app/core/detach.h"
#include "app/data/durable_queue.h"
#include "app/data/memory_focus_store.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/presentation/documents/document_forms.h"
#include "app/presentation/documents/document_organization.h"
#include "app/presentation/documents/document_reader.h"
#include "app/presentation/documents/resource_history.h"
#include "app/presentation/documents/rich_content.h"
#include "app/presentation/documents/resource_presence_badge.h"
#include "app/presentation/documents/back_references_section.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/ui/mv_toggle.h"
#include "app/presentation/documents/documents_screen.h"
#include "app/presentation/documents/tag_manager_dialog.h"
#include "app/presentation/zidurez_app/login_screen.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/presentation/zidurez_app/zidurez_app.h"
#include "app/ui/mv_autosave.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/state/entity_open.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QTest>
#include <QScrollBar>
#include <QScrollArea>
#include <QWheelEvent>
#include <QWindow>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The controller with its realtime entry open to the tests.
class DocsController : public OpenController {
public:
    using OpenController::OpenController;
    using ZidurezController::_onRealtimeEvent;
};

TaskDocument document(const QString &id, Json extra = Json::object()) {
    Json map = {{"id", id.toStdString()},
                {"userId", "demo-user"},
                {"title", id.toStdString()},
                {"content", "<p>Body</p>"},
                {"status", "pending"},
                {"urgency", "low"},
                {"linkedGroupIds", Json::array()},
                {"tagIds", Json::array()},
                {"linkedTaskIds", Json::array()},
                {"isFavorite", false},
                {"updatedAt", "2026-10-26T12:00:00.000Z"}};
    for (auto &[key, value] : extra.items())
        map[key] = value;
    return TaskDocument::fromJson(map);
}

struct ScreenRig {
    UiTestEnv env{QSize(1200, 800)};
    DemoToolsRigOf<DocsController> tools;
    DocsController &controller = *tools.controller;
    QStringList opened;
    std::unique_ptr<DocumentsScreen> screen;

    ScreenRig() {
        // The demo's user owns the documents made here.
        const QString user = controller.user()->id();
        std::vector<TaskDocument> documents;
        for (const TaskDocument &d : controller.documents())
            documents.push_back(d);
        for (int i = 1; i <= 4; ++i)
            documents.push_back(document(QStringLiteral("d%1").arg(i), {{"userId", user.toStdString()}}));
        controller.m_data.documents = documents;
        env.showRoot();
    }
    ~ScreenRig() { screen.reset(); }

    DocumentsScreen &make(bool withTab = true, bool withWindow = true) {
        const auto record = [this](const QString &kind) {
            return [this, kind](const TaskDocument &d) { opened << kind + u':' + d.id(); };
        };
        screen = std::make_unique<DocumentsScreen>(&controller, record(QStringLiteral("open")),
                                                   withTab ? record(QStringLiteral("tab")) : DocumentsScreen::Open(),
                                                   withWindow ? record(QStringLiteral("window")) : DocumentsScreen::Open(),
                                                   env.root.get());
        screen->resize(env.root->size());
        screen->show();
        env.settle();
        return *screen;
    }
    template <typename T>
    T *find(const QString &name) const {
        return env.root->findChild<T *>(name);
    }
    QString text(const QString &name) const {
        auto *label = find<MvTextLabel>(name);
        return label ? label->text() : QString();
    }
    void resize(int width) {
        env.root->resize(width, 800);
        screen->resize(width, 800);
        env.settle();
        screen->refresh();
        env.settle();
    }
    MvDialogRoute *route() const {
        const QList<MvDialogRoute *> routes = env.root->findChildren<MvDialogRoute *>();
        for (MvDialogRoute *r : routes)
            if (r->isVisible())
                return r;
        return nullptr;
    }
};

QStringList labels(const std::vector<DocumentAction> &actions) {
    QStringList out;
    for (const DocumentAction &a : actions)
        out << (a.dividerBefore ? QStringLiteral("|") : QString()) + a.label;
    return out;
}

} // namespace

class TestDocumentsScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { MvEnvironment::loadFonts(); }
    void countAndColumns();
    void filtersAndTags();
    void tagFilterClosesWithScreen();
    void failedCreation();
    void reviewCard();
    void createsOnce();
    void menuTable();
    void pendingCreationOffersOpenOnly();
    void contextMenuAnchorGoes();
    void deleteRechecksAfterConfirm();
    void tagColorTable_data();
    void tagColorTable();
    void tagManager();
    void formDrafts_data();
    void formDrafts();
    void formHoldsDelayedSaveInReview();
    void formPatches();
    void formFooterFollowsTheSave();
    void formSheetAndCardOnTheWindow_data();
    void formSheetAndCardOnTheWindow();
    void organizationField();
    void organizationFieldKeepsFocusUnderSync();
    void searchMakesOnlyTheTilesInView();
    void keyboardAndSyncAcrossTheTilesInView();
    void demoDocumentsView_data();
    void demoDocumentsView();
    void readerMoreMenuAndBlocker();
    void readerFollowsTheDocument();
    void readOnlyTextSelectsAndCopies();
    void readerFailedCreation_data();
    void readerFailedCreation();
    void backReferencesScanOncePerFrame();
    void backReferencesSearchOnlyWhatChanged();
    void presenceAvatars_data();
    void presenceAvatars();
    void demoDocumentReader_data();
    void demoDocumentReader();
};

void TestDocumentsScreen::countAndColumns() {
    ScreenRig rig;
    DocumentsScreen &screen = rig.make();
    QCOMPARE(rig.text(QStringLiteral("documents-count")), QStringLiteral("5 documents"));
    screen.setQuery(QStringLiteral("d1"));
    rig.env.settle();
    QCOMPARE(int(screen.shownDocuments().size()), 1);
    QCOMPARE(rig.text(QStringLiteral("documents-count")), QStringLiteral("5 documents"));
    // Spaces alone do not make filters active.
    screen.setQuery(QStringLiteral("   "));
    rig.env.settle();
    QVERIFY(!screen.filtersActive());
    QVERIFY(!rig.find<MvButton>(QStringLiteral("documents-clear-filters")));

    rig.resize(1023);
    QCOMPARE(screen.columns(), 2);
    rig.resize(1024);
    QCOMPARE(screen.columns(), 3);
    screen.setListLayout(true);
    QCOMPARE(screen.columns(), 1);
    screen.setListLayout(false);
    rig.resize(767);
    QCOMPARE(screen.columns(), 1);

    // Below 600 the create button sits under the header.
    rig.resize(600);
    auto *button = rig.find<MvButton>(QStringLiteral("documents-new"));
    auto *count = rig.find<MvTextLabel>(QStringLiteral("documents-count"));
    QVERIFY(button && count);
    QVERIFY(button->mapTo(rig.env.root.get(), QPoint()).y() < count->mapTo(rig.env.root.get(), QPoint()).y() + count->height());
    rig.resize(599);
    button = rig.find<MvButton>(QStringLiteral("documents-new"));
    count = rig.find<MvTextLabel>(QStringLiteral("documents-count"));
    QVERIFY(button->mapTo(rig.env.root.get(), QPoint()).y() >= count->mapTo(rig.env.root.get(), QPoint()).y() + count->height());
}

void TestDocumentsScreen::filtersAndTags() {
    ScreenRig rig;
    std::vector<TaskDocument> documents = rig.controller.documents().toVector();
    documents[1] = document(QStringLiteral("d1"), {{"userId", rig.controller.user()->id().toStdString()},
                                                   {"tagIds", {"gone", "tag-1"}}});
    rig.controller.m_data.documents = documents;
    DocumentsScreen &screen = rig.make();
    // A selected tag the workspace no longer has still filters and counts, with no chip.
    screen.tagIds().insert(QStringLiteral("gone"));
    screen.refresh();
    rig.env.settle();
    QCOMPARE(int(screen.shownDocuments().size()), 1);
    QCOMPARE(rig.find<MvButton>(QStringLiteral("documents-filter-tags"))->label(), QStringLiteral("Tags (1)"));
    QVERIFY(!rig.find<QWidget>(QStringLiteral("documents-tag-chip-gone")));
    // A tile's group chip sets the group; "All groups" (clearing) restores the list.
    screen.setGroupId(QStringLiteral("group-1"));
    rig.env.settle();
    QCOMPARE(int(screen.shownDocuments().size()), 0);
    QCOMPARE(rig.text(QStringLiteral("documents-empty-title")), QStringLiteral("No documents match these filters."));
    QTest::mouseClick(rig.find<MvButton>(QStringLiteral("documents-clear-filters")), Qt::LeftButton);
    rig.env.settle();
    QVERIFY(screen.tagIds().isEmpty());
    QVERIFY(!screen.groupId());
    QCOMPARE(int(screen.shownDocuments().size()), 5);

    // The tag filter dialog changes the screen's set in place; "Done" closes it.
    rig.controller.m_data.tags = std::vector<FocusTag>{FocusTag(QStringLiteral("tag-1"), QStringLiteral("Alpha"),
                                                                QStringLiteral("#22c55e"))};
    screen.refresh();
    rig.env.settle();
    detach(screen.showTagFilter());
    rig.env.advanceMs(400);
    auto *box = rig.find<QWidget>(QStringLiteral("documents-tag-tag-1"));
    QVERIFY(box);
    QTest::mouseClick(box, Qt::LeftButton);
    rig.env.settle();
    QVERIFY(screen.tagIds().contains(QStringLiteral("tag-1")));
    QCOMPARE(int(screen.shownDocuments().size()), 1);
    QVERIFY(rig.find<QWidget>(QStringLiteral("documents-tag-chip-tag-1")));
}

// The frame drops the screen (sign-out, a language change) while the tag filter is open on the
// window: the dialog goes with it, and a click that reaches it meanwhile touches nothing freed.
void TestDocumentsScreen::tagFilterClosesWithScreen() {
    ScreenRig rig;
    rig.controller.m_data.tags = std::vector<FocusTag>{FocusTag(QStringLiteral("tag-1"), QStringLiteral("Alpha"),
                                                                QStringLiteral("#22c55e"))};
    DocumentsScreen &screen = rig.make();
    auto shown = screen.showTagFilter();
    rig.env.advanceMs(400);
    QPointer<QWidget> box = rig.find<QWidget>(QStringLiteral("documents-tag-tag-1"));
    QVERIFY(box && rig.route());
    rig.screen.reset();
    if (box)
        QTest::mouseClick(box, Qt::LeftButton);
    rig.env.settle();
    rig.env.advanceMs(400);
    QVERIFY(shown.isReady());
    QVERIFY(!rig.route());
}

void TestDocumentsScreen::failedCreation() {
    ScreenRig rig;
    std::vector<TaskDocument> documents = rig.controller.documents().toVector();
    documents.push_back(document(QStringLiteral("temp_doc"), {{"title", ""}}));
    rig.controller.m_data.documents = documents;
    rig.controller.m_creates.createFailures.insert(QStringLiteral("temp_doc"), QString());
    rig.make();
    const QString message = rig.text(QStringLiteral("documents-failed-temp_doc"));
    QVERIFY2(message.startsWith(QStringLiteral("Couldn't create \"Untitled\": ")), qPrintable(message));
}

// An action on a document that the server never confirmed fills the review card: before a refresh
// it offers only "Refresh and review", after one each row can be allowed another attempt; the create
// buttons are hidden meanwhile. An action on something else only points to Settings.
void TestDocumentsScreen::reviewCard() {
    ScreenRig rig;
    DurableQueue::Options options;
    options.synthetic = true;
    options.clock = &rig.tools.clock;
    const QString user = rig.controller.user()->id();
    auto queue = std::make_shared<DurableQueue>(nullptr, [] { return true; },
                                                WorkspaceScope{QUrl(QStringLiteral("https://demo.example")), user},
                                                std::make_shared<MemoryFocusStore>(), options);
    waitResult(queue->restore());
    DurableQueue::ActionOptions put;
    put.method = QStringLiteral("PUT");
    const QString change = waitResult(queue->enqueueAction(
        QStringLiteral("document:d1"), QStringLiteral("/api/documents/d1"),
        Json{{"isFavorite", true}, {"expectedUpdatedAt", "2026-10-26T12:00:00.000Z"}}, put));
    rig.controller.m_sync.queue = queue;
    rig.controller.m_sync.refreshConfirmed = false;
    DocumentsScreen &screen = rig.make();
    QVERIFY(rig.find<QWidget>(QStringLiteral("documents-review-card")));
    QCOMPARE(rig.text(QStringLiteral("documents-review-") + change), QStringLiteral("Change document"));
    QVERIFY(rig.find<QWidget>(QStringLiteral("documents-review-refresh")));
    QVERIFY(!rig.find<QWidget>(QStringLiteral("documents-review-resolve-") + change));
    QVERIFY(!rig.find<QWidget>(QStringLiteral("documents-settings-review")));
    QVERIFY(!rig.find<QWidget>(QStringLiteral("documents-new")));

    rig.controller.m_sync.refreshConfirmed = true;
    screen.refresh();
    rig.env.settle();
    QVERIFY(rig.find<QWidget>(QStringLiteral("documents-review-resolve-") + change));
    QVERIFY(!rig.find<QWidget>(QStringLiteral("documents-review-refresh")));

    // The same kind of outcome on a group: no card, the line that points to Settings.
    waitResult(queue->discardAction(change));
    waitResult(queue->enqueueAction(QStringLiteral("group:g1"), QStringLiteral("/api/groups/g1"),
                                    Json{{"title", "x"}, {"expectedUpdatedAt", "2026-10-26T12:00:00.000Z"}}, put));
    screen.refresh();
    rig.env.settle();
    QVERIFY(!rig.find<QWidget>(QStringLiteral("documents-review-card")));
    QVERIFY(rig.find<QWidget>(QStringLiteral("documents-settings-review")));
    QVERIFY(!rig.find<QWidget>(QStringLiteral("documents-new")));
    rig.controller.m_sync.queue.reset();
}

// A second press while the first creation is still being answered creates nothing more: here it
// comes from the open step of the first, the last moment the guard holds.
void TestDocumentsScreen::createsOnce() {
    ScreenRig rig;
    int opens = 0;
    QPointer<DocumentsScreen> screen;
    screen = new DocumentsScreen(&rig.controller, [&](const TaskDocument &) {
        ++opens;
        if (screen)
            detach(screen->createBlank());
    }, {}, {}, rig.env.root.get());
    screen->show();
    rig.env.settle();
    auto *button = rig.find<MvButton>(QStringLiteral("documents-new"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    rig.env.advanceMs(500);
    int untitled = 0;
    for (const TaskDocument &d : rig.controller.documents())
        untitled += d.title() == u"Untitled" ? 1 : 0;
    QCOMPARE(untitled, 1);
    QCOMPARE(opens, 1);
    delete screen;
}

void TestDocumentsScreen::menuTable() {
    ScreenRig rig;
    DocumentsScreen &screen = rig.make();
    const TaskDocument d1 = rig.controller.documents()[1];
    QVERIFY(screen.canEdit(d1));
    const QStringList all = labels(screen.actions(d1));
    QStringList expected = {"Open document", "Open in tab", "Open in window", "|Mark as favorite", "Add to Flow",
                            "Mute Flow alert", "Share", "|Edit details"};
    if (screen.canDelete(d1))
        expected << "Delete";
    QCOMPARE(all, expected);
    // The keys of this platform: Ctrl, Shift.
    QCOMPARE(screen.actions(d1)[1].shortcut, std::optional<QString>(entityClickHint()));
    QCOMPARE(screen.actions(d1)[2].shortcut, std::optional<QString>(entityClickHint(false, true)));

    // Without a known favourite mark: no favourite entry and no star.
    const TaskDocument noMark = document(QStringLiteral("d9"), {{"userId", rig.controller.user()->id().toStdString()},
                                                                {"isFavorite", nullptr}});
    QVERIFY(!labels(screen.actions(noMark)).join(u',').contains(QStringLiteral("favorite")));

    // While an action runs that needs review no entry that writes the document is offered.
    rig.controller.m_sync.guardedActionRunning = true;
    const QStringList guarded = labels(screen.actions(d1));
    QCOMPARE(guarded, (QStringList{"Open document", "Open in tab", "Open in window", "Add to Flow", "Share"}));
    rig.controller.m_sync.guardedActionRunning = false;

    // Narrow windows offer no tab; no view windows, no window entry.
    ScreenRig narrow;
    DocumentsScreen &small = narrow.make(false, false);
    QCOMPARE(labels(small.actions(narrow.controller.documents()[1])).mid(0, 2),
             (QStringList{"Open document", "|Mark as favorite"}));
}

void TestDocumentsScreen::pendingCreationOffersOpenOnly() {
    ScreenRig rig;
    // A creation queued on this device and not yet confirmed: its tile offers only the ways to open it.
    DurableQueue::Options options;
    options.synthetic = true;
    options.clock = &rig.tools.clock;
    auto queue = std::make_shared<DurableQueue>(nullptr, [] { return true; },
                                                WorkspaceScope{QUrl(QStringLiteral("https://demo.example")), rig.controller.user()->id()},
                                                std::make_shared<MemoryFocusStore>(), options);
    waitResult(queue->restore());
    rig.controller.m_sync.queue = queue;
    rig.controller.m_sync.offline = true; // queued while offline, so nothing sends it
    const Json body{{"title", "Draft plan"}, {"status", "pending"}, {"urgency", "low"}, {"isFavorite", false},
                    {"tagIds", Json::array()}, {"linkedTaskIds", Json::array()}, {"linkedGroupIds", Json::array()}};
    const std::optional<QString> id =
        waitResult(rig.controller._enqueueStructureCreate(QStringLiteral("document"), body, rig.controller.sessionEpoch()));
    QVERIFY(id);
    rig.controller.m_sync.offline = false;
    QVERIFY(rig.controller.isCreatePending(*id));
    DocumentsScreen &screen = rig.make();
    const TaskDocument *pending = rig.controller.documents().findById(*id);
    QVERIFY(pending);
    QCOMPARE(labels(screen.actions(*pending)), (QStringList{"Open document", "Open in tab", "Open in window"}));
    // A confirmed document beside it keeps its whole menu.
    const TaskDocument *confirmed = rig.controller.documents().findById(QStringLiteral("d1"));
    QVERIFY(confirmed);
    QVERIFY(labels(screen.actions(*confirmed)).size() > 3);
    rig.controller.m_sync.queue.reset();
}

void TestDocumentsScreen::contextMenuAnchorGoes() {
    ScreenRig rig;
    DocumentsScreen &screen = rig.make();
    auto *tile = rig.find<DocumentTile>(QStringLiteral("document-tile-d1"));
    QVERIFY(tile);
    const QPoint at = tile->mapToGlobal(QPoint(30, 20));
    QTest::mouseClick(tile, Qt::RightButton, {}, QPoint(30, 20));
    rig.env.advanceMs(400);
    QVERIFY(rig.find<QWidget>(QStringLiteral("task-menu-anchor")));
    MvDialogRoute *menu = nullptr;
    for (auto *route : rig.env.root->findChildren<MvRouteBarrier *>())
        if (route->isVisible())
            route->pop();
    rig.env.advanceMs(400);
    QVERIFY(!rig.find<QWidget>(QStringLiteral("task-menu-anchor")));
    QVERIFY(rig.opened.isEmpty());
    Q_UNUSED(menu);
    Q_UNUSED(at);
    Q_UNUSED(screen);
}

void TestDocumentsScreen::deleteRechecksAfterConfirm() {
    ScreenRig rig;
    DocumentsScreen &screen = rig.make();
    const TaskDocument d1 = rig.controller.documents()[1];
    QVERIFY(screen.canDelete(d1));
    detach(screen.deleteDocument(d1));
    rig.env.advanceMs(400);
    rig.controller.m_sync.guardedActionRunning = true;
    auto *confirm = rig.env.root->findChild<MvButton *>(QStringLiteral("mv-confirm-ok"));
    QVERIFY(confirm);
    QTest::mouseClick(confirm, Qt::LeftButton);
    rig.env.advanceMs(400);
    bool still = false;
    for (const TaskDocument &d : rig.controller.documents())
        still = still || d.id() == d1.id();
    QVERIFY(still);
}

void TestDocumentsScreen::tagColorTable_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRgb>("color");
    QTest::newRow("swatch") << "#3b82f6" << QRgb(0xFF3B82F6);
    QTest::newRow("no hash") << "3b82f6" << QRgb(0xFF3B82F6);
    QTest::newRow("empty") << "" << QRgb(0xFF8B5CF6);
    QTest::newRow("not hex") << "#zzzzzz" << QRgb(0xFF8B5CF6);
    QTest::newRow("alpha ignored") << "#803b82f6" << QRgb(0xFF3B82F6);
    QTest::newRow("short not expanded") << "#fff" << QRgb(0xFF000FFF);
}

void TestDocumentsScreen::tagColorTable() {
    QFETCH(QString, text);
    QFETCH(QRgb, color);
    QCOMPARE(tagColor(text).rgba(), color);
}

void TestDocumentsScreen::tagManager() {
    ScreenRig rig;
    const QString user = rig.controller.user()->id();
    rig.controller.m_data.tags = std::vector<FocusTag>{
        FocusTag(QStringLiteral("t1"), QStringLiteral("One"), QStringLiteral("#ef4444")),
        FocusTag(QStringLiteral("t2"), QStringLiteral("Two"), QStringLiteral("#22c55e"), user),
        FocusTag(QStringLiteral("t3"), QStringLiteral("Theirs"), QStringLiteral("#22c55e"), QStringLiteral("someone"))};
    TagManagerDialog dialog(&rig.controller);
    dialog.setParent(rig.env.root.get());
    dialog.show();
    rig.env.settle();
    QCOMPARE(int(dialog.ownTags().size()), 2);
    QVERIFY(!rig.find<QWidget>(QStringLiteral("tag-row-t3")));
    QVERIFY(!rig.find<MvIconButton>(QStringLiteral("tag-up-t1"))->isActive());
    QVERIFY(!rig.find<MvIconButton>(QStringLiteral("tag-down-t2"))->isActive());

    // "Create tag" stays off for spaces; two creations keep the chosen colour.
    auto *field = rig.find<MvTextField>(QStringLiteral("tag-new-name"));
    QTest::keyClicks(field->lineEdit(), QStringLiteral("   "));
    QVERIFY(!rig.find<MvButton>(QStringLiteral("tag-new-submit"))->isButtonEnabled());
    QTest::mouseClick(rig.find<QWidget>(QStringLiteral("tag-color-#3b82f6")), Qt::LeftButton);
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), QStringLiteral("Alpha"));
    QVERIFY(rig.find<MvButton>(QStringLiteral("tag-new-submit"))->isButtonEnabled());
    dialog.create();
    rig.env.advanceMs(300);
    rig.tools.clock.advance(std::chrono::milliseconds(5));
    QTest::keyClicks(rig.find<MvTextField>(QStringLiteral("tag-new-name"))->lineEdit(), QStringLiteral("Beta"));
    dialog.create();
    rig.env.advanceMs(300);
    QStringList colors;
    for (const FocusTag &tag : rig.controller.tags())
        if (tag.name() == u"Alpha" || tag.name() == u"Beta")
            colors << tag.color();
    QCOMPARE(colors, (QStringList{"#3b82f6", "#3b82f6"}));

    // Moving the second row up sends the first two swapped.
    dialog.move(1, -1);
    rig.env.advanceMs(300);
    QCOMPARE(dialog.ownTags()[0].id(), QStringLiteral("t2"));

    // An emptied name saves nothing and keeps the row in edit mode.
    dialog.startEdit(QStringLiteral("t1"));
    rig.env.settle();
    auto *edit = rig.find<MvTextField>(QStringLiteral("tag-edit-name"));
    edit->lineEdit()->clear();
    dialog.saveEdit();
    rig.env.settle();
    QCOMPARE(dialog.editingId(), std::optional<QString>(QStringLiteral("t1")));
    dialog.cancelEdit();

    // Cancelling the delete confirmation sends nothing.
    detach(dialog.remove(QStringLiteral("t1")));
    rig.env.advanceMs(400);
    auto *cancel = rig.env.root->findChild<MvButton *>(QStringLiteral("mv-confirm-cancel"));
    QVERIFY(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    rig.env.advanceMs(400);
    bool kept = false;
    for (const FocusTag &tag : rig.controller.tags())
        kept = kept || tag.id() == u"t1";
    QVERIFY(kept);
}

void TestDocumentsScreen::formDrafts_data() {
    QTest::addColumn<QString>("title");
    QTest::newRow("plain title") << QStringLiteral("Renamed");
    // Read back from the stored draft as typed.
    QTest::newRow("title led by U+FEFF") << QStringLiteral("\uFEFFRenamed");
}

void TestDocumentsScreen::formDrafts() {
    QFETCH(QString, title);
    ScreenRig rig;
    const TaskDocument d1 = rig.controller.documents()[0];
    // A draft made on this version is restored and saved at once.
    Json fields = {{"title", title}, {"status", "pending"}, {"customStatusId", nullptr}, {"urgency", "high"},
                   {"isFavorite", false}, {"linkedGroupIds", Json::array()}, {"linkedTaskIds", Json::array()},
                   {"tagIds", Json::array()}};
    QVERIFY(waitResult(rig.controller.saveEntityFormDraft(QStringLiteral("document"), d1.id(), fields,
                                                          Json{{"updatedAt", d1.updatedAt()->toStdString()}})));
    {
        DocumentMetadataForm form(&rig.controller, d1);
        form.setParent(rig.env.root.get());
        form.show();
        rig.env.advanceMs(800);
        QVERIFY(!form.restoring());
        QVERIFY(!form.reviewShown());
        QCOMPARE(form.titleText(), title);
        const TaskDocument now = rig.controller.documents()[0];
        QCOMPARE(now.title(), title);
        QCOMPARE(now.urgency(), std::optional<QString>(QStringLiteral("high")));
    }
    // A draft of another version is restored and waits for review.
    const TaskDocument d2 = rig.controller.documents()[0];
    fields["title"] = "Renamed again";
    QVERIFY(waitResult(rig.controller.saveEntityFormDraft(QStringLiteral("document"), d2.id(), fields,
                                                          Json{{"updatedAt", "2020-01-01T00:00:00.000Z"}})));
    DocumentMetadataForm form(&rig.controller, d2);
    form.setParent(rig.env.root.get());
    form.show();
    rig.env.advanceMs(800);
    QVERIFY(form.draftConflict());
    QVERIFY(form.reviewShown());
    QVERIFY(rig.find<QWidget>(QStringLiteral("document-form-review")));
    QCOMPARE(rig.controller.documents()[0].title(), d2.title());
    form.reviewed();
    rig.env.advanceMs(800);
    QVERIFY(!form.reviewShown());
    QCOMPARE(rig.controller.documents()[0].title(), QStringLiteral("Renamed again"));
}

// A title typed just before a newer copy arrives waits in the draft; it goes out only once the user
// confirmed the review.
void TestDocumentsScreen::formHoldsDelayedSaveInReview() {
    ScreenRig rig;
    const TaskDocument d1 = rig.controller.documents()[0];
    DocumentMetadataForm form(&rig.controller, d1);
    form.setParent(rig.env.root.get());
    form.show();
    rig.env.advanceMs(300);
    form.setTitleText(QStringLiteral("Mine"));
    rig.env.advanceMs(100);
    // Another user's change lands during the autosave delay.
    std::vector<TaskDocument> documents = rig.controller.documents().toVector();
    Json remote = documents[0].toJson();
    remote["title"] = "Theirs";
    remote["updatedAt"] = "2026-11-01T00:00:00.000Z";
    documents[0] = TaskDocument::fromJson(remote);
    rig.controller.m_data.documents = documents;
    rig.controller.notifyListeners();
    rig.env.advanceMs(1500);
    QVERIFY(form.reviewShown());
    QCOMPARE(rig.controller.documents()[0].title(), QStringLiteral("Theirs"));
    const std::optional<Json> draft =
        waitResult(rig.controller.getEntityFormDraft(QStringLiteral("document"), d1.id()));
    QVERIFY(draft);
    QCOMPARE(QString::fromStdString((*draft)["fields"]["title"].get<std::string>()), QStringLiteral("Mine"));
    form.reviewed();
    rig.env.advanceMs(1000);
    QCOMPARE(rig.controller.documents()[0].title(), QStringLiteral("Mine"));
}

void TestDocumentsScreen::formPatches() {
    ScreenRig rig;
    rig.controller.m_data.customStatuses = std::vector<CustomStatus>{CustomStatus::fromJson(
        Json{{"id", "cs1"}, {"userId", rig.controller.user()->id().toStdString()}, {"name", "Review"},
             {"category", "in_progress"}, {"color", "#ef4444"}, {"icon", "circle"}})};
    const TaskDocument custom = document(QStringLiteral("d1"), {{"userId", rig.controller.user()->id().toStdString()},
                                                                {"status", "in_progress"},
                                                                {"customStatusId", "cs1"},
                                                                {"urgency", "weird"}});
    DocumentMetadataForm form(&rig.controller, custom);
    form.setParent(rig.env.root.get());
    rig.env.advanceMs(300);
    // Back to a base status: "customStatusId": null, and the status only when it differs.
    form.chooseStatus(QStringLiteral("base:in_progress"));
    QCOMPARE(QString::fromStdString(jsonText(form.metadataPatch(std::nullopt).toJson())),
             QStringLiteral(R"({"customStatusId":null})"));
    QCOMPARE(form.urgency(), QStringLiteral("weird"));
    // An empty title keeps the document's title in the snapshot.
    form.setTitleText(QString());
    QVERIFY(form.formSnapshot().contains(QStringLiteral("\"title\":\"d1\"")));
    // Another user is not the owner: linked groups never go into the patch.
    const TaskDocument theirs = document(QStringLiteral("d2"), {{"userId", "someone"}, {"linkedGroupIds", {"group-1"}}});
    DocumentMetadataForm other(&rig.controller, theirs);
    other.toggle(DocumentMetadataForm::Section::groups, QStringLiteral("group-1"));
    QVERIFY(!other.metadataPatch(std::nullopt).linkedGroupIds);
}

// A save that fails turns the footer to its error with Retry and "Discard draft"; Retry, pressed
// once the device is online again, saves and takes them away.
void TestDocumentsScreen::formFooterFollowsTheSave() {
    ScreenRig rig;
    // A document of the demo's own, which its repository saves.
    const TaskDocument shown = rig.controller.documents()[0];
    detach(showDocumentMetadataForm(rig.env.root.get(), &rig.controller, shown));
    rig.env.advanceMs(600);
    QPointer<DocumentMetadataForm> form = rig.find<DocumentMetadataForm>(QStringLiteral("document-metadata-form"));
    QVERIFY(form && !form->restoring());
    rig.controller.m_sync.offline = true;
    form->chooseUrgency(QStringLiteral("high"));
    rig.env.advanceMs(300);
    QCOMPARE(form->autosaver().statusValue(), AutosaveStatus::error);
    QCOMPARE(form->saveError(), std::optional<QString>(QStringLiteral("You're offline: the change wasn't saved.")));
    QVERIFY(rig.find<MvButton>(QStringLiteral("document-form-discard")));
    auto *retry = rig.find<MvButton>(QStringLiteral("document-form-retry"));
    QVERIFY(retry);
    rig.controller.m_sync.offline = false;
    const QPoint at = retry->mapTo(rig.env.root.get(), retry->rect().center());
    QTest::mousePress(rig.env.root->windowHandle(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(rig.env.root->windowHandle(), Qt::LeftButton, {}, at);
    rig.env.advanceMs(300);
    QCOMPARE(form->autosaver().statusValue(), AutosaveStatus::saved);
    QVERIFY(!rig.find<MvButton>(QStringLiteral("document-form-retry")));
    QVERIFY(!rig.find<MvButton>(QStringLiteral("document-form-discard")));
    QCOMPARE(rig.controller.documents()[0].urgency(), std::optional<QString>(QStringLiteral("high")));
}

void TestDocumentsScreen::formSheetAndCardOnTheWindow_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<bool>("sideBySide");
    QTest::newRow("sheet at 560") << 560 << true << false;
    // A card, but too narrow for linked tasks and groups side by side.
    QTest::newRow("card at 640") << 640 << false << false;
    QTest::newRow("card at 1200") << 1200 << false << true;
}

// The form is a sheet from 72 below the top to the bottom edge on a narrow window and a card of at
// most 896 wide otherwise; linked tasks and groups stand side by side only where the card is 600
// wide; a press beside it closes it.
void TestDocumentsScreen::formSheetAndCardOnTheWindow() {
    QFETCH(int, width);
    QFETCH(bool, narrow);
    QFETCH(bool, sideBySide);
    ScreenRig rig;
    rig.env.root->resize(width, 800);
    rig.env.settle();
    std::optional<TaskDocument> d1;
    for (const TaskDocument &d : rig.controller.documents())
        if (d.id() == QLatin1String("d1")) d1 = d;
    QVERIFY(d1);
    detach(showDocumentMetadataForm(rig.env.root.get(), &rig.controller, *d1));
    rig.env.advanceMs(600);
    QPointer<DocumentMetadataForm> form = rig.find<DocumentMetadataForm>(QStringLiteral("document-metadata-form"));
    QVERIFY(form);
    const QRect card(form->mapTo(rig.env.root.get(), QPoint(0, 0)), form->size());
    QCOMPARE(form->narrow(), narrow);
    if (narrow) QCOMPARE(card, QRect(0, 72, width, 800 - 72));
    else QCOMPARE(card, QRect((width - std::min(896, width - 48)) / 2, 40, std::min(896, width - 48), 720));
    QWidget *tasks = rig.find<QWidget>(QStringLiteral("document-form-tasks"));
    QWidget *groups = rig.find<QWidget>(QStringLiteral("document-form-groups"));
    QVERIFY(tasks && groups && tasks->isVisible() && groups->isVisible());
    QCOMPARE(tasks->y() == groups->y(), sideBySide);
    QCOMPARE(groups->x() > tasks->x(), sideBySide);
    saveToGallery(rig.env.root.get(), QStringLiteral("document-form-%1").arg(width));
    const QPoint beside = narrow ? QPoint(width / 2, 30) : QPoint(card.left() / 2, 400);
    QTest::mousePress(rig.env.root->windowHandle(), Qt::LeftButton, {}, beside);
    QTest::mouseRelease(rig.env.root->windowHandle(), Qt::LeftButton, {}, beside);
    rig.env.advanceMs(600);
    QVERIFY(!form);
}

// The groups and tags field of a document: only its creator, online, changes them; ids the user
// cannot see count as one chip whose removal keeps the rest; a typed name of an existing tag in
// another case attaches that tag.
void TestDocumentsScreen::organizationField() {
    ScreenRig rig;
    const QString user = rig.controller.user()->id();
    std::vector<TaskDocument> documents = rig.controller.documents().toVector();
    documents[0] = document(QStringLiteral("doc-1"), {{"userId", user.toStdString()},
                                                      {"linkedGroupIds", {"group-1", "hidden-1"}},
                                                      {"tagIds", Json::array()}});
    documents.push_back(document(QStringLiteral("theirs"), {{"userId", "someone"}, {"linkedGroupIds", {"group-1"}}}));
    rig.controller.m_data.documents = documents;
    rig.controller.m_data.tags = std::vector<FocusTag>{
        FocusTag(QStringLiteral("tag-p"), QStringLiteral("Planning"), QStringLiteral("#22c55e"))};

    DocumentOrganizationField theirs(&rig.controller, QStringLiteral("theirs"), DocumentOrganizationKind::groups, true,
                                     rig.env.root.get());
    QVERIFY(!theirs.editable());
    rig.env.settle();
    QVERIFY(!theirs.findChild<QWidget *>(QStringLiteral("document-groups-add")));
    QCOMPARE(theirs.findChild<QWidget *>(QStringLiteral("document-groups-field"))->toolTip(),
             QStringLiteral("Only the person who created the document can change its groups and tags."));

    DocumentOrganizationField groups(&rig.controller, QStringLiteral("doc-1"), DocumentOrganizationKind::groups, true,
                                     rig.env.root.get());
    rig.env.settle();
    QVERIFY(groups.editable());
    auto *missing = groups.findChild<MvChip *>(QStringLiteral("document-group-chip-missing"));
    QVERIFY(missing);
    QCOMPARE(missing->semanticsLabel(), QStringLiteral("1 group you can't access"));
    rig.controller.m_sync.offline = true;
    QVERIFY(!groups.editable());
    rig.controller.m_sync.offline = false;

    DocumentOrganizationField tags(&rig.controller, QStringLiteral("doc-1"), DocumentOrganizationKind::tags, true,
                                   rig.env.root.get());
    rig.tools.repo->setDocumentTagsEnabled(true);
    waitResult(tags.createTag(QStringLiteral("  planning ")));
    rig.env.advanceMs(300);
    // No second tag of that name was created: the existing one was attached.
    for (const FocusTag &tag : rig.controller.tags())
        QVERIFY2(!tag.id().startsWith(QStringLiteral("tag-demo-")), qPrintable(tag.id()));
    QVERIFY(tags.pendingWrites() == 0);
}

// A chip of the groups field has the keyboard while another chip is removed and a sync change
// renames its group: the field updates in place and the focus stays on that chip.
void TestDocumentsScreen::organizationFieldKeepsFocusUnderSync() {
    ScreenRig rig;
    const QString user = rig.controller.user()->id();
    std::vector<TaskDocument> documents = rig.controller.documents().toVector();
    documents[0] = document(QStringLiteral("doc-1"), {{"userId", user.toStdString()},
                                                      {"linkedGroupIds", {"group-1", "group-2"}},
                                                      {"tagIds", Json::array()}});
    rig.controller.m_data.documents = documents;
    DocumentOrganizationField groups(&rig.controller, QStringLiteral("doc-1"), DocumentOrganizationKind::groups, true,
                                     rig.env.root.get());
    groups.resize(600, 40);
    groups.show();
    rig.env.settle();
    auto *second = groups.findChild<MvChip *>(QStringLiteral("document-group-chip-group-2"));
    auto *add = groups.findChild<MvChip *>(QStringLiteral("document-groups-add"));
    QVERIFY(second && add);
    second->setFocus(Qt::TabFocusReason);

    groups.findChild<MvChip *>(QStringLiteral("document-group-chip-group-1"))->removeButton()->activate();
    rig.env.advanceMs(400);
    QCOMPARE(groups.currentIds(), QStringList{QStringLiteral("group-2")});
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(second));

    std::vector<TaskGroup> renamed = rig.controller.groups().toVector();
    for (TaskGroup &group : renamed) {
        if (group.id() != u"group-2") continue;
        Json row = group.toJson();
        row["title"] = "Renamed on the server";
        group = TaskGroup::fromJson(row);
    }
    rig.controller.m_data.groups = renamed;
    rig.controller.notifyListeners();
    rig.env.advanceMs(400);
    QCOMPARE(groups.findChild<MvChip *>(QStringLiteral("document-group-chip-group-2")), second);
    QCOMPARE(groups.findChild<MvChip *>(QStringLiteral("document-groups-add")), add);
    QVERIFY(!groups.findChild<MvChip *>(QStringLiteral("document-group-chip-group-1")));
    QCOMPARE(second->semanticsLabel(), QStringLiteral("Renamed on the server"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(second));
}

namespace {

// Enters the demo from the sign-in screen, takes the theme and opens the documents view.
WorkspaceFrame *enterDemoDocuments(ShellRig &rig, ZidurezApp &app, const QString &theme) {
    auto *frame = enterDemo(rig, app, theme);
    if (!frame) return nullptr;
    frame->setCurrentView(WorkspaceView::documents);
    rig.advance(std::chrono::milliseconds(600));
    return frame;
}

} // namespace

namespace {

// 300 documents of the demo's user, "Plan …" and "Note …" in turn, newest first.
void fillLibrary(ScreenRig &rig) {
    std::vector<TaskDocument> documents;
    for (int i = 0; i < 300; ++i)
        documents.push_back(document(QStringLiteral("lib-%1").arg(i, 3, 10, QLatin1Char('0')),
                                     {{"userId", rig.controller.user()->id().toStdString()},
                                      {"title", (i % 2 ? QStringLiteral("Note %1") : QStringLiteral("Plan %1")).arg(i).toStdString()},
                                      {"updatedAt", QStringLiteral("2026-10-26T12:%1:%2.000Z").arg(59 - i / 60, 2, 10, QLatin1Char('0'))
                                                        .arg(59 - i % 60, 2, 10, QLatin1Char('0')).toStdString()}}));
    rig.controller.m_data.documents = documents;
}

// The tiles that show a part of themselves in the screen's scroll view, top to bottom.
QList<DocumentTile *> tilesInView(const DocumentsScreen &screen) {
    auto *area = screen.findChild<QScrollArea *>(QStringLiteral("documents-scroll"));
    QList<DocumentTile *> tiles;
    for (DocumentTile *tile : screen.findChildren<DocumentTile *>())
        if (area && tile->isVisible() &&
            QRect(tile->mapTo(area->viewport(), QPoint()), tile->size()).intersects(area->viewport()->rect()))
            tiles << tile;
    std::sort(tiles.begin(), tiles.end(), [area](DocumentTile *a, DocumentTile *b) {
        const QPoint pa = a->mapTo(area, QPoint()), pb = b->mapTo(area, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return tiles;
}

} // namespace

// A library of 300 documents holds the tiles of one screen, and each keystroke of the search makes
// at most the tiles it brings into view; what is in view is the start of the filtered list.
void TestDocumentsScreen::searchMakesOnlyTheTilesInView() {
    ScreenRig rig;
    fillLibrary(rig);
    DocumentsScreen &screen = rig.make();
    const int inView = int(tilesInView(screen).size());
    QVERIFY(inView >= 6);
    QVERIFY2(screen.findChildren<DocumentTile *>().size() <= 2 * inView,
             qPrintable(QString::number(screen.findChildren<DocumentTile *>().size())));
    auto *field = rig.find<MvTextField>(QStringLiteral("documents-search"));
    QVERIFY(field && field->lineEdit());
    QTest::mouseClick(rig.env.root->windowHandle(), Qt::LeftButton, {}, field->lineEdit()->mapTo(rig.env.root.get(), field->lineEdit()->rect().center()));
    rig.env.settle();
    for (const QChar c : QStringLiteral("note")) {
        QSet<DocumentTile *> before;
        for (DocumentTile *tile : screen.findChildren<DocumentTile *>())
            before.insert(tile);
        QTest::keyClick(rig.env.root->windowHandle(), c.toLatin1());
        rig.env.settle();
        int made = 0;
        for (DocumentTile *tile : screen.findChildren<DocumentTile *>())
            made += !before.contains(tile);
        QVERIFY2(made <= int(tilesInView(screen).size()), qPrintable(QStringLiteral("%1 made for '%2'").arg(made).arg(c)));
    }
    QCOMPARE(screen.query(), QStringLiteral("note"));
    const std::vector<TaskDocument> shown = screen.shownDocuments();
    QCOMPARE(int(shown.size()), 150);
    const QList<DocumentTile *> tiles = tilesInView(screen);
    QVERIFY(!tiles.isEmpty());
    for (int i = 0; i < tiles.size(); ++i)
        QCOMPARE(tiles[i]->document().id(), shown[size_t(i)].id());
}

// Tab goes on from the last tile in view to the next document's tile, brought into view, and
// Shift+Tab back; scrolled out of view (Page Down) the tile keeps the keyboard, and a change of the
// workspace meanwhile, its own document's included, leaves the keyboard on its tile and the list
// where it was scrolled.
void TestDocumentsScreen::keyboardAndSyncAcrossTheTilesInView() {
    ScreenRig rig;
    fillLibrary(rig);
    DocumentsScreen &screen = rig.make();
    QWindow *window = rig.env.root->windowHandle();
    auto *area = screen.findChild<QScrollArea *>(QStringLiteral("documents-scroll"));
    QVERIFY(area);
    QScrollBar *bar = area->verticalScrollBar();
    const std::vector<TaskDocument> shown = screen.shownDocuments();
    const auto indexOf = [&shown](const QString &id) {
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i].id() == id)
                return int(i);
        return -1;
    };
    // The tile of the document the keyboard is on, if any.
    const auto focusedTile = []() -> DocumentTile * {
        for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (auto *tile = qobject_cast<DocumentTile *>(w))
                return tile;
        return nullptr;
    };
    const QList<DocumentTile *> before = tilesInView(screen);
    QVERIFY(!before.isEmpty());
    QPointer<DocumentTile> last = before.last();
    const int lastIndex = indexOf(last->document().id());
    QVERIFY(lastIndex >= 0 && lastIndex + 1 < int(shown.size()));
    const QString nextId = shown[size_t(lastIndex + 1)].id();
    for (DocumentTile *tile : before)
        QVERIFY(tile->document().id() != nextId);

    // Tab through the last tile in view goes on to the next document's tile, brought into view.
    last->setFocus(Qt::TabFocusReason);
    rig.env.settle();
    const int top = bar->value();
    for (int i = 0; i < 12 && focusedTile() == last.data(); ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        rig.env.settle();
    }
    QPointer<DocumentTile> next = focusedTile();
    QVERIFY(next);
    QCOMPARE(next->document().id(), nextId);
    QVERIFY(bar->value() > top);
    QVERIFY(tilesInView(screen).contains(next.data()));
    // Shift+Tab from it goes back to the one before.
    QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
    rig.env.settle();
    QVERIFY(focusedTile());
    QCOMPARE(focusedTile()->document().id(), last->document().id());
    QTest::keyClick(window, Qt::Key_Tab);
    rig.env.settle();
    QCOMPARE(focusedTile(), next.data());

    // Page Down, pressed on the tile, scrolls the list far on: the tile keeps the keyboard.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(window, Qt::Key_PageDown);
        rig.env.settle();
    }
    const int away = bar->value();
    QVERIFY2(away > top + 2 * area->viewport()->height(), qPrintable(QString::number(away)));
    QVERIFY(next && !tilesInView(screen).contains(next.data()));
    QCOMPARE(focusedTile(), next.data());

    // A change of the workspace meanwhile (another document renamed, and then this one) leaves the
    // keyboard on this document's tile and the list where it was scrolled.
    const auto rename = [&rig](const QString &id, const QString &title) {
        std::vector<TaskDocument> documents = rig.controller.documents().toVector();
        for (TaskDocument &d : documents)
            if (d.id() == id) {
                Json row = d.toJson();
                row["title"] = title.toStdString();
                d = TaskDocument::fromJson(row);
            }
        rig.controller.m_data.documents = documents;
        rig.controller.notifyListeners();
        rig.env.settle();
    };
    rename(shown.front().id(), QStringLiteral("Renamed elsewhere"));
    QCOMPARE(bar->value(), away);
    QCOMPARE(focusedTile(), next.data());
    rename(nextId, QStringLiteral("Plan renamed on the server"));
    QCOMPARE(bar->value(), away);
    QVERIFY(focusedTile());
    QCOMPARE(focusedTile()->document().id(), nextId);
    QCOMPARE(focusedTile()->document().title(), QStringLiteral("Plan renamed on the server"));
}

void TestDocumentsScreen::demoDocumentsView_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("theme");
    for (const char *language : {"en", "es"})
        for (int width : {600, 1200})
            for (const char *theme : {"light", "dark"})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2-%3").arg(language).arg(width).arg(theme)))
                    << QString::fromLatin1(language) << width << QString::fromLatin1(theme);
}

// The demo as a user meets it: enter the demo, open the documents view from the top bar's link,
// see the planning document, then open the tag manager. Each state is saved as a picture.
void TestDocumentsScreen::demoDocumentsView() {
    QFETCH(QString, language);
    QFETCH(int, width);
    QFETCH(QString, theme);
    ShellRig rig;
    rig.context->localePrefs()->setLanguage(language == u"es" ? AppLanguage::spanish : AppLanguage::english);
    ZidurezController &controller = rig.demo();
    installViewPages(rig.context.get());
    ZidurezApp app(rig.context.get(), &controller, true, nullptr);
    app.resize(width, 800);
    WorkspaceFrame *frame = enterDemoDocuments(rig, app, theme);
    QVERIFY(frame);
    auto *screen = qobject_cast<DocumentsScreen *>(frame->page());
    QVERIFY(screen);
    QVERIFY(app.findChild<DocumentTile *>(QStringLiteral("document-tile-doc-1")));
    const QString name = QStringLiteral("documents-%1-%2-%3").arg(language).arg(width).arg(theme);
    saveToGallery(&app, name);
    if (controller.canManageTags()) {
        detach(screen->showTagManager());
        rig.advance(std::chrono::milliseconds(600));
        saveToGallery(&app, name + QStringLiteral("-tags"));
    }
}

namespace {

DocumentReader *openReader(ScreenRig &rig, const QString &id, DocumentReader::Options options = {}) {
    std::optional<TaskDocument> shown;
    for (const TaskDocument &d : rig.controller.documents())
        if (d.id() == id) shown = d;
    auto *reader = new DocumentReader(*shown, &rig.controller, std::move(options), rig.env.root.get());
    reader->resize(rig.env.root->size());
    reader->show();
    rig.env.settle();
    return reader;
}

} // namespace

// The more menu sits in the header from 480 wide and under the tags below; switching the blocker
// off empties the reason, switching it on leaves the reason as it is.
void TestDocumentsScreen::readerMoreMenuAndBlocker() {
    ScreenRig rig;
    std::unique_ptr<DocumentReader> reader(openReader(rig, QStringLiteral("doc-1")));
    QVERIFY(!reader->moreItems().isEmpty());
    const auto headerMore = [&] { return reader->findChild<MvMenuButton *>(QStringLiteral("document-more-menu-header")); };
    const auto bodyMore = [&] { return reader->findChild<MvMenuButton *>(QStringLiteral("document-more-menu-body")); };
    for (const int width : {480, 479, 1200}) {
        rig.env.root->resize(width, 800);
        reader->resize(width, 800);
        rig.env.settle();
        QCOMPARE(headerMore()->isVisibleTo(reader.get()), width >= 480);
        QCOMPARE(bodyMore()->isVisibleTo(reader.get()), width < 480);
    }
    // The demo talks to no server: no version history.
    QVERIFY(!reader->findChild<QWidget *>(QStringLiteral("document-history"))->isVisibleTo(reader.get()));

    DocumentPatch blocked;
    blocked.isBlocked = true;
    blocked.blockingReason = QStringLiteral("Waiting on legal");
    QVERIFY(waitResult(rig.controller.updateDocumentFields(QStringLiteral("doc-1"), blocked)));
    rig.env.settle();
    QVERIFY(reader->findChild<MvSwitch *>(QStringLiteral("document-blocked"))->value());
    reader->setBlocked(true);
    rig.env.advanceMs(700);
    QCOMPARE(reader->liveDocument()->blockingReason(), std::optional<QString>(QStringLiteral("Waiting on legal")));
    reader->setBlocked(false);
    rig.env.advanceMs(700);
    QCOMPARE(reader->liveDocument()->isBlocked(), std::optional<bool>(false));
    QCOMPARE(reader->liveDocument()->blockingReason().value_or(QStringLiteral("?")), QString());
}

// The screen shows the controller's copy: a referenced document opens a second reader, a task
// reference goes to the opener, an unknown id does nothing, and a removed document turns the screen
// into "Document unavailable".
void TestDocumentsScreen::readerFollowsTheDocument() {
    ScreenRig rig;
    QStringList tasks;
    DocumentReader::Options options;
    options.onOpenTask = [&tasks](TaskItem task) { tasks << task.id(); };
    std::unique_ptr<DocumentReader> reader(openReader(rig, QStringLiteral("d1"), options));
    QVERIFY(!reader->findChild<MvDialog *>(QStringLiteral("document-unavailable"))->isVisibleTo(reader.get()));
    reader->openReference(QStringLiteral("document"), QStringLiteral("d2"));
    reader->openReference(QStringLiteral("document"), QStringLiteral("nope"));
    const QString someTask = rig.controller.tasks().at(0).id();
    reader->openReference(QStringLiteral("task"), someTask);
    rig.env.advanceMs(400);
    MvDialogRoute *second = rig.route();
    QVERIFY(second);
    auto *linked = second->findChild<DocumentReader *>();
    QVERIFY(linked);
    QCOMPARE(linked->liveId(), QStringLiteral("d2"));
    QCOMPARE(tasks, QStringList{someTask});
    QCOMPARE(rig.env.root->findChildren<DocumentReader *>().size(), 2);
    second->pop();
    rig.env.advanceMs(400);

    std::vector<TaskDocument> rest;
    for (const TaskDocument &d : rig.controller.documents())
        if (d.id() != QLatin1String("d1")) rest.push_back(d);
    rig.controller.m_data.documents = rest;
    emit rig.controller.changed();
    rig.env.settle();
    QVERIFY(reader->findChild<MvDialog *>(QStringLiteral("document-unavailable"))->isVisibleTo(reader.get()));
}

// A document whose creation failed opens with the reason in its reader: the server's message, or
// "error" when none was recorded.
void TestDocumentsScreen::readerFailedCreation_data() {
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no message") << QString() << QStringLiteral("Couldn't create: error");
    QTest::newRow("blank message") << QStringLiteral("  ") << QStringLiteral("Couldn't create: error");
    QTest::newRow("the server's message") << QStringLiteral("Title already taken.")
                                          << QStringLiteral("Couldn't create: Title already taken.");
}

void TestDocumentsScreen::readerFailedCreation() {
    QFETCH(QString, recorded);
    QFETCH(QString, shown);
    ScreenRig rig;
    std::vector<TaskDocument> documents = rig.controller.documents().toVector();
    documents.push_back(document(QStringLiteral("temp_doc"), {{"title", "Launch notes"}}));
    rig.controller.m_data.documents = documents;
    rig.controller.m_creates.createFailures.insert(QStringLiteral("temp_doc"), recorded);
    std::unique_ptr<DocumentReader> reader(openReader(rig, QStringLiteral("temp_doc")));
    QWidget *failed = reader->findChild<QWidget *>(QStringLiteral("document-create-failed"));
    QVERIFY(failed && failed->isVisibleTo(reader.get()));
    auto *line = failed->findChild<QLabel *>();
    QVERIFY(line);
    QCOMPARE(line->text(), shown);
}


// A burst of notifications scans once, after the frame; an unchanged result rebuilds nothing.
void TestDocumentsScreen::backReferencesScanOncePerFrame() {
    ScreenRig rig;
    std::vector<TaskDocument> documents = rig.controller.documents().toVector();
    documents.push_back(document(QStringLiteral("refers"),
                                 {{"title", ""},
                                  {"content", "<p><span data-type=\"mention\" data-mention-type=\"document\" "
                                              "data-mention-id=\"d1\">@d1</span></p>"}}));
    rig.controller.m_data.documents = documents;
    QStringList opened;
    BackReferencesSection section(&rig.controller, QStringLiteral("document"), QStringLiteral("d1"),
                                  [&opened](const QString &kind, const QString &id) { opened << kind + u':' + id; },
                                  rig.env.root.get());
    // Nothing before the first frame.
    QVERIFY(section.references().isEmpty());
    QVERIFY(section.isHidden());
    rig.env.settle();
    QCOMPARE(section.scanCount(), 1);
    QCOMPARE(section.references().size(), 1);
    QCOMPARE(section.references().at(0).title, QStringLiteral("Untitled"));
    for (int i = 0; i < 5; ++i) emit rig.controller.changed();
    rig.env.settle();
    QCOMPARE(section.scanCount(), 2);
    section.setExpanded(true);
    rig.env.settle();
    QPointer<MvChip> chip = section.findChild<MvChip *>(QStringLiteral("back-reference-document-refers"));
    QVERIFY(chip);
    // A scan that finds the same list leaves the chips as they are.
    emit rig.controller.changed();
    rig.env.settle();
    QCOMPARE(section.scanCount(), 3);
    QVERIFY(chip);
    QCOMPARE(section.findChild<MvChip *>(QStringLiteral("back-reference-document-refers")), chip.data());
    QTest::mouseClick(chip, Qt::LeftButton);
    QCOMPARE(opened, QStringList{QStringLiteral("document:refers")});

    // A task created offline: its references are looked up under the server id once the server
    // confirmed the creation.
    documents.push_back(document(QStringLiteral("mentions-server-id"),
                                 {{"content", "<p><span data-type=\"mention\" data-mention-type=\"task\" "
                                              "data-mention-id=\"t-server\">@t</span></p>"}}));
    rig.controller.m_data.documents = documents;
    BackReferencesSection created(&rig.controller, QStringLiteral("task"), QStringLiteral("tmp_9"), {},
                                  rig.env.root.get());
    rig.env.settle();
    QVERIFY(created.references().isEmpty());
    QVERIFY(created.isHidden());
    rig.controller.m_creates.tmpIds.insert(QStringLiteral("tmp_9"), QStringLiteral("t-server"));
    emit rig.controller.changed();
    rig.env.settle();
    QCOMPARE(created.references().size(), 1);
    QCOMPARE(created.references().at(0).id, QStringLiteral("mentions-server-id"));
    QVERIFY(!created.isHidden());
}

// A notification that leaves the lists as they were searches nothing; a teammate's change of a task
// searches that task alone, and one that mentions the document shows it; lists replaced around a
// changed record search that record.
void TestDocumentsScreen::backReferencesSearchOnlyWhatChanged() {
    ScreenRig rig;
    const QString chip = QStringLiteral("<p><span data-type=\"mention\" data-mention-type=\"document\" "
                                        "data-mention-id=\"d1\">@d1</span></p>");
    std::vector<TaskDocument> documents = rig.controller.documents().toVector();
    documents.push_back(document(QStringLiteral("refers"), {{"content", chip.toStdString()}}));
    rig.controller.m_data.documents = documents;
    std::vector<TaskItem> tasks = rig.controller.tasks().toVector();
    const QString unrelated = QStringLiteral("task-unrelated");
    const QString mentioning = QStringLiteral("task-mentioning");
    for (const QString &id : {unrelated, mentioning})
        tasks.push_back(TaskItem::fromJson({{"id", id.toStdString()}, {"userId", rig.controller.user()->id().toStdString()},
                                            {"title", id.toStdString()}, {"status", "pending"}}));
    rig.controller.m_data.tasks = tasks;
    BackReferencesSection section(&rig.controller, QStringLiteral("document"), QStringLiteral("d1"), {}, rig.env.root.get());
    section.setExpanded(true);
    rig.env.settle();
    const auto refs = [&section] {
        QStringList out;
        for (const BackReference &ref : section.references()) out << ref.kind + u':' + ref.id;
        return out;
    };
    QCOMPARE(refs(), QStringList{QStringLiteral("document:refers")});
    // Every record but the document itself.
    QCOMPARE(section.recordsSearched(), qint64(documents.size() - 1 + rig.controller.tasks().size()));
    const auto searchedBy = [&](const std::function<void()> &change) {
        const qint64 before = section.recordsSearched();
        change();
        rig.env.settle();
        return section.recordsSearched() - before;
    };
    const auto teammateChanges = [&rig](const QString &id, const Json &fields) {
        Json row = rig.controller.tasks().findById(id)->toJson();
        for (const auto &[key, value] : fields.items()) row[key] = value;
        row["updatedAt"] = "2030-01-01T00:00:00.000Z";
        rig.controller._onRealtimeEvent(ApiEvent{QStringLiteral("task:updated"), row}, rig.controller.sessionEpoch());
    };

    QCOMPARE(searchedBy([&] { rig.controller.notifyListeners(); }), 0);
    QCOMPARE(searchedBy([&] { teammateChanges(unrelated, {{"title", "Renamed elsewhere"}}); }), 1);
    QCOMPARE(refs(), QStringList{QStringLiteral("document:refers")});
    QCOMPARE(searchedBy([&] { teammateChanges(mentioning, {{"description", chip.toStdString()}}); }), 1);
    QCOMPARE(refs(), (QStringList{QStringLiteral("document:refers"), QStringLiteral("task:") + mentioning}));
    QVERIFY(section.findChild<MvChip *>(QStringLiteral("back-reference-task-") + mentioning));
    QVERIFY(section.isVisible());

    // A document list made again around one document whose text now mentions it.
    QCOMPARE(searchedBy([&] {
                 documents = rig.controller.documents().toVector();
                 documents.front() = document(documents.front().id(), {{"content", chip.toStdString()}, {"title", ""}});
                 rig.controller.m_data.documents = documents;
                 rig.controller.notifyListeners();
             }),
             1);
    QCOMPARE(refs().first(), QStringLiteral("document:") + documents.front().id());
    QCOMPARE(section.references().first().title, QStringLiteral("Untitled"));
    // The mention taken out again.
    QCOMPARE(searchedBy([&] { teammateChanges(mentioning, {{"description", "<p>No chip</p>"}}); }), 1);
    QVERIFY(!refs().contains(QStringLiteral("task:") + mentioning));
    QVERIFY(!section.findChild<MvChip *>(QStringLiteral("back-reference-task-") + mentioning));
}

void TestDocumentsScreen::presenceAvatars_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("more");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("one") << 1 << QString() << QStringLiteral("1 more person here");
    QTest::newRow("two") << 2 << QString() << QStringLiteral("2 more people here");
    QTest::newRow("five") << 5 << QStringLiteral("+3") << QStringLiteral("5 more people here");
}

void TestDocumentsScreen::presenceAvatars() {
    QFETCH(int, count);
    QFETCH(QString, more);
    QFETCH(QString, tooltip);
    UiTestEnv env{QSize(400, 300)};
    QList<PresenceUser> users;
    for (int i = 0; i < count; ++i) users << PresenceUser{QStringLiteral("u%1").arg(i), QStringLiteral("User %1").arg(i), std::nullopt, i == 0};
    PresenceAvatars avatars(users, 2, {}, 24, env.root.get());
    QCOMPARE(avatars.shownCount(), std::min(count, 2));
    QCOMPARE(avatars.moreText(), more);
    QCOMPARE(avatars.toolTip(), tooltip);
    // Two circles overlap by 16.8 px.
    if (count == 1) QCOMPARE(avatars.sizeHint().width(), 24 + 8);
    // Without a colour of their own, users take one of five by their id: "ab" sums to 195.
    QCOMPARE(presenceColor(PresenceUser{QStringLiteral("ab"), {}, std::nullopt, false}), QColor::fromRgba(0xFF7C3AED));
    QCOMPARE(presenceColor(PresenceUser{QStringLiteral("ab"), {}, 0xFF112233u, false}), QColor::fromRgba(0xFF112233));
}

// Content the reader cannot edit (the demo keeps no durable queue) is still text: dragged across
// through the window and copied, it lands on the clipboard; the read-only note follows the content.
void TestDocumentsScreen::readOnlyTextSelectsAndCopies() {
    ScreenRig rig;
    std::vector<TaskDocument> documents = rig.controller.documents().toVector();
    for (TaskDocument &d : documents)
        if (d.id() == QLatin1String("d1"))
            d = document(QStringLiteral("d1"), {{"userId", rig.controller.user()->id().toStdString()},
                                                {"content", "<p>Copy this sentence from the page</p>"}});
    rig.controller.m_data.documents = documents;
    std::unique_ptr<DocumentReader> reader(openReader(rig, QStringLiteral("d1")));
    auto *read = reader->findChild<ZidurezRichContent *>(QStringLiteral("document-content-read"));
    QVERIFY(read && !read->markupViews().isEmpty());
    auto *note = reader->findChild<QLabel *>(QStringLiteral("document-read-only-note"));
    QVERIFY(note && note->isVisible());
    QVERIFY(note->mapTo(reader.get(), QPoint(0, 0)).y() >= read->mapTo(reader.get(), QPoint(0, read->height())).y());
    QGuiApplication::clipboard()->clear();
    RichMarkupView *text = read->markupViews().first();
    QWidget *window = rig.env.root.get();
    const QPoint from = text->mapTo(window, QPoint(1, text->height() / 2));
    const QPoint to = text->mapTo(window, QPoint(text->width() - 2, text->height() / 2));
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 8; ++step) QTest::mouseMove(window->windowHandle(), from + (to - from) * step / 8);
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, to);
    QTest::keyClick(window->windowHandle(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Copy this sentence from the page"));
}

void TestDocumentsScreen::demoDocumentReader_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("tab");
    for (const char *language : {"en", "es"})
        for (const char *theme : {"light", "dark"})
            for (const bool tab : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2-%3").arg(language, theme, tab ? "tab" : "dialog")))
                    << QString::fromLatin1(language) << QString::fromLatin1(theme) << tab;
}

// A demo document as a user opens it from the documents view: in the reader's dialog at 1200 px and
// in a tab at 640 px (opened wide, then the window narrowed to the last width with tabs), read-only
// since the demo keeps no durable queue.
void TestDocumentsScreen::demoDocumentReader() {
    QFETCH(QString, language);
    QFETCH(QString, theme);
    QFETCH(bool, tab);
    ShellRig rig;
    rig.context->localePrefs()->setLanguage(language == u"es" ? AppLanguage::spanish : AppLanguage::english);
    ZidurezController &controller = rig.demo();
    installViewPages(rig.context.get());
    ZidurezApp app(rig.context.get(), &controller, true, nullptr);
    app.resize(1200, 800);
    WorkspaceFrame *frame = enterDemoDocuments(rig, app, theme);
    QVERIFY(frame);
    auto *tile = app.findChild<DocumentTile *>(QStringLiteral("document-tile-doc-1"));
    QVERIFY(tile);
    std::optional<TaskDocument> shown;
    for (const TaskDocument &d : controller.documents())
        if (d.id() == QLatin1String("doc-1")) shown = d;
    QVERIFY(shown);
    if (tab) frame->tabs().openDocumentTab(*shown);
    else frame->tabs().showDocument(*shown);
    rig.advance(std::chrono::milliseconds(800));
    auto *reader = app.findChild<DocumentReader *>();
    QVERIFY(reader);
    QCOMPARE(reader->liveId(), QStringLiteral("doc-1"));
    QVERIFY(!reader->editor());
    QVERIFY(reader->findChild<QWidget *>(QStringLiteral("document-read-only-note"))->isVisibleTo(reader));
    if (tab) {
        // The narrowest window that still shows tabs.
        app.resize(int(WorkspaceTabNavigator::kTabsMinWidth), 800);
        rig.advance(std::chrono::milliseconds(600));
        QVERIFY(reader->isVisible());
    }
    saveToGallery(&app, QStringLiteral("document-reader-%1-%2-%3").arg(tab ? QStringLiteral("tab-640") : QStringLiteral("dialog-1200"), language, theme));
}

QTEST_MAIN(TestDocumentsScreen)
#include "tst_documents_screen.moc"
