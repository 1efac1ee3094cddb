// The content editors over the controller, its encrypted store in a temporary folder and the fake
// server: a typed draft becomes a PUT with the session's revision; a stale write hides the editor
// and offers the review, whose "Use server version" and "Reapply draft" settle it; a foreign save
// merged while typing leads to a conflict, not an overwrite; the task editor's expected content
// after a save and a restart; typing held by the native or the web editor through an access
// change; the close guard, the reader's tab guard and the conflict dialog's list of other pending
// fields.

#include "content_window.h"
#include "quit_rig.h"

#include "../presentation/shell_rig.h"
#include "../editor/web_page_messages.h"
#include "../ui/ui_test_env.h"
#include "app/core/detach.h"
#include "app/core/fake_clock.h"
#include "app/data/workspace_codec.h"
#include "app/core/shared_completion.h"
#include "app/editor/editor_conflict_dialog.h"
#include "app/editor/editor_keyboard_box.h"
#include "app/editor/editor_quarantine_panel.h"
#include "app/editor/editor_session.h"
#include "app/editor/native/editor_flag.h"
#include "app/editor/native/engine/editor_controller.h"
#include "app/editor/native/ui/native_editor_host.h"
#include "app/editor/resource_editor.h"
#include "app/editor/synthetic_editor.h"
#include "app/presentation/documents/document_reader.h"
#include "app/presentation/documents/rich_content.h"
#include "app/presentation/settings/settings_sync.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/l10n/localization.h"
#include "app/presentation/task_detail/task_detail.h"
#include "app/editor/native_content_view.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/taskwindow/task_window_mirror.h"
#include "support/gallery_output.h"
#include "app/presentation/zidurez_app/stock_style.h"
#include "app/presentation/zidurez_app/zidurez_theme.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_text_field.h"
#include "app/presentation/zidurez_app/quit_guard.h"
#include "app/presentation/forms/task_form.h"

#include "support/file_secret_store.h"
#include "support/forwarding_store.h"
#include "app/data/editor_quarantine.h"

#include <QClipboard>
#include <QLabel>
#include <QProcess>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Holds every read of the private drafts until the test lets them through.
class HeldQuarantineStore : public ForwardingWorkspaceStore {
public:
    using ForwardingWorkspaceStore::ForwardingWorkspaceStore;
    SharedCompletion<void> gate;

    QCoro::Task<std::optional<Json>> read(WorkspaceScope scope, QString slot) override {
        if (slot == EditorQuarantineStore::kSlot) {
            SharedCompletion<void> held = gate;
            co_await held;
        }
        auto reading = ForwardingWorkspaceStore::read(std::move(scope), std::move(slot));
        co_return co_await std::move(reading);
    }
};

struct EditorsRig {
    ContentRig content;
    UiTestEnv ui{QSize(900, 700)};
    NativeEditorFlag *flag = new NativeEditorFlag(nullptr, {}, false);
    bool web;

    // `web`: the native editor is off and the web editor is chosen, its page played by the test.
    // `store`: the rig's store in place of its own.
    explicit EditorsRig(bool web = false, std::shared_ptr<WorkspaceStore> store = nullptr)
        : content(true, std::move(store)), web(web) {
        flag->attachTo(&ui.env);
        waitResult(flag->set(!web));
        setWebEditorAvailableForTest(web);
        content.activate();
        content.grant({QStringLiteral("d1")}, {}, {QStringLiteral("t1")});
        ui.showRoot();
    }
    ~EditorsRig() {
        setWebEditorAvailableForTest(false);
        delete flag;
    }
    ContentController &c() { return *content.controller; }

    std::unique_ptr<ResourceEditor> editor(bool task, const QString &id) {
        ResourceEditor::Options options;
        options.controller = content.controller.get();
        options.documentId = id;
        options.shrinkWrap = true;
        std::unique_ptr<ResourceEditor> made;
        if (task) made = std::make_unique<TaskContentEditor>(options, ui.root.get());
        else made = std::make_unique<ResourceEditor>(options, ui.root.get());
        made->show();
        return made;
    }
    // The detail of the one task `row`, shown over the root; the server answers the detail's read
    // of the task with the same row.
    std::unique_ptr<TaskDetail> taskDetail(const Json &row) {
        c().m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{TaskItem::fromJson(row)});
        const QString path = QStringLiteral("/api/tasks/") + QString::fromStdString(row["id"].get<std::string>());
        content.server.setDefaultHandler([row, path](const RecordedRequest &r) {
            return r.path() == path.toUtf8() ? ok(row) : ok(Json::object());
        });
        auto detail = std::make_unique<TaskDetail>(c().tasks().at(0), content.controller.get(), TaskDetail::Options{}, ui.root.get());
        detail->resize(ui.root->size());
        detail->show();
        return detail;
    }
    // The editor's host, native or web.
    static QWidget *hostOf(const ResourceEditor &editor) {
        if (editor.host()) return editor.host();
        return editor.findChild<ZidurezEditorHost *>(QStringLiteral("web-editor-host"));
    }
    void typeInto(ResourceEditor &editor, const QString &keys) {
        typeIntoNativeEditor(ui.root.get(), editor, keys, [this] { ui.settle(); });
    }
    // A 409 for the next content write, then that write: the editor is blocked on a conflict.
    void makeConflict(ResourceEditor &editor, const QString &draft) {
        content.server.enqueueFor("PUT", "/api/documents/d1", failure(409, QStringLiteral("Changed")));
        editor.session()->capture(draft);
        QTRY_VERIFY(editor.conflictOperation());
    }
    Json lastBody(const QByteArray &path) {
        const QList<RecordedRequest> puts = requestsTo(content.server, "PUT", path);
        return puts.isEmpty() ? Json() : Json::parse(puts.last().body.toStdString(), nullptr, false);
    }
};

Json editorsDocumentJson(const QString &content, qint64 revision) {
    return Json{{"id", "d1"},           {"userId", "u1"},         {"title", "Doc"},   {"content", content.toStdString()},
                {"contentRevision", revision}, {"updatedAt", "2026-02-01T00:00:00.000Z"}, {"status", "draft"},
                {"linkedGroupIds", Json::array()}};
}

// Ben's document "d1" ("Doc", content "<p>x</p>"), shared with Ana on its own, beside a task of his.
BenShares bensDocument() {
    Json documentRow = editorsDocumentJson(QStringLiteral("<p>x</p>"), 3);
    documentRow["userId"] = "u2";
    return BenShares(Json{{"id", "t0"}, {"userId", "u2"}, {"title", "Other"}, {"status", "pending"}}, documentRow);
}

// Ana types "!" into that document in its tab, and the tab closes once the typing is stored on this
// device; Ben takes the document's share back, as the server does it: the server refuses the write
// and what she typed is kept.
void keepRefusedTyping(ContentWindow &rig, BenShares &shares) {
    WorkspaceTabNavigator &tabs = rig.frame->tabs();
    QPointer<DocumentReader> reader = qobject_cast<DocumentReader *>(rig.openSurface(QStringLiteral("document tab")));
    const int uid = tabs.tabs().activeUid();
    QVERIFY(reader);
    QTRY_VERIFY(reader->editor() && reader->editor()->showsEditor());
    rig.typeInto(*reader->editor(), QStringLiteral("!"));
    detach(reader->editor()->flush());
    QTRY_VERIFY(!requestsTo(rig.content.server, "PUT", "/api/documents/d1").isEmpty());
    QTRY_VERIFY(!reader->editor()->hasUnpersisted());
    // Stored on this device, the tab may close.
    auto *close = reader->findChild<MvIconButton *>(QStringLiteral("document-close"));
    QVERIFY(close);
    QTRY_VERIFY(close->isEnabled());
    rig.click(close);
    QTRY_VERIFY(!tabs.tabs().byUid(uid));
    QVERIFY(rig.c->queue()->unsentContent(PendingKind::document, QStringLiteral("d1")));
    shares.removeShare(false);
    QTRY_COMPARE(rig.c->lastEventName().value_or(QString()), QStringLiteral("share:revoked"));
    rig.content.clock.advance(std::chrono::seconds(1));
    // The save, held back with a 503, is tried again once its wait is over, and refused.
    rig.content.clock.advance(std::chrono::seconds(20));
    QTRY_COMPARE(int(rig.c->keptDrafts().size()), 1);
}

// Ben's document "Doc" (d1), shared with Ana as editor, open in her reader dialog.
struct BensDocumentInTheReader {
    BenShares shares = bensDocument();
    ContentWindow rig{false, [this](ContentRig &content) { shares.seed(content); }};
    QPointer<DocumentReader> reader;

    BensDocumentInTheReader() {
        shares.serve(rig.content, *rig.c);
        reader = qobject_cast<DocumentReader *>(rig.openSurface(QStringLiteral("reader dialog")));
    }
};

} // namespace

class TestContentEditors : public QObject {
    Q_OBJECT

    // The rig's clock and the event loop, moved on together.
    static void advance(QuitRig &rig, int ms) {
        for (int step = 0; step < ms; step += 50) {
            rig.content.clock.advance(std::chrono::milliseconds(50));
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }
    // Waits while the rig's clock moves on (the dialogs' animations run on it).
    template <typename Check>
    static bool eventually(QuitRig &rig, Check check) {
        for (int i = 0; i < 400; ++i) {
            if (check()) return true;
            advance(rig, 50);
        }
        return check();
    }
    static void clickOn(QWidget *window, QWidget *target) {
        const QPoint at = target->mapTo(window, target->rect().center());
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
    }

    // The killed child of aDraftTakenBackSurvivesAKill: types into Ben's document or task, loses it
    // down `road`, says "taken back" once the editor took the draft back and the queue recorded
    // what it does with it, and waits to be killed.
    static void takeBackThenWaitForTheKill(const QString &road, const QString &folder) {
        const bool task = road.startsWith(QLatin1String("task"));
        const Json taskRow{{"id", "t1"}, {"userId", "u2"}, {"groupId", "g1"}, {"title", "T"}, {"status", "pending"},
                           {"content", "<p>x</p>"}, {"updatedAt", "2026-01-01T00:00:00.000Z"}};
        Json documentRow = editorsDocumentJson(QStringLiteral("<p>x</p>"), 3);
        documentRow["userId"] = "u2";
        BenShares shares(taskRow, documentRow);
        auto secrets = std::make_shared<FileSecretStore>(folder + QStringLiteral("/secrets.json"));
        auto store = std::make_shared<EncryptedWorkspaceStore>(folder + QStringLiteral("/store"), secrets);
        ContentWindow rig(false, [&](ContentRig &content) { shares.seed(content); }, false, store);
        shares.serve(rig.content, *rig.c);
        std::printf("origin %s\n", rig.content.server.url().toString().toUtf8().constData());
        std::fflush(stdout);
        QPointer<QWidget> screen = rig.openSurface(task ? QStringLiteral("task detail") : QStringLiteral("reader dialog"));
        ResourceEditor *editor = nullptr;
        QTRY_VERIFY((editor = ContentWindow::editorOf(screen)) && editor->showsEditor());
        if (road.endsWith(QLatin1String("refused"))) shares.documentShared = false;
        rig.typeInto(*editor, QStringLiteral("!"));
        detach(editor->flush());
        const PendingKind kind = task ? PendingKind::task : PendingKind::document;
        const QString id = task ? QStringLiteral("t1") : QStringLiteral("d1");
        const auto queuedContent = [&](bool answered) {
            for (const PendingOperation &op : rig.c->queue()->operations())
                if (op.kind() == kind && op.resourceId() == id && op.patch().contains("content") &&
                    (!answered || op.attempts() > 0))
                    return true;
            return false;
        };
        // On the device: held by the queue (its save answered 503), or kept once refused.
        if (road.endsWith(QLatin1String("refused"))) QTRY_COMPARE(int(rig.c->keptDrafts().size()), 1);
        else QTRY_VERIFY(queuedContent(true));
        // A while later (an event about the item within moments of this device's own write of it
        // is taken for its echo).
        rig.content.clock.advance(std::chrono::seconds(5));
        if (task) shares.removeShare(true);
        else shares.deleteDocument();
        QTRY_VERIFY(rig.c->lastEventName().has_value());
        rig.content.clock.advance(std::chrono::seconds(1));
        QTRY_VERIFY(editor->strandedDraft());
        QTRY_VERIFY(!queuedContent(false));
        // A step of the queue after the take-back's own: that one is committed.
        waitResult(rig.c->queue()->consumeAcknowledgedReceipts({}));
        std::printf("taken back\n");
        std::fflush(stdout);
        for (;;) QTest::qWait(1000);
    }

private slots:
    // With the device refusing every write (a file size limit, as a full disk meets the store's
    // writes), typing stays only in memory. The host's question before the program ends (a quit,
    // the main window's close, the session's end) is answered no, and the user is asked, Cancel
    // first; the user's yes quits. Once the device takes writes again the next save stores the
    // typing and takes the banner of the failed save away, and quitting asks nothing.
    void quittingAsksWhileTypingIsOnlyInMemory() {
        QuitRig rig(false);
        rig.content.setDocuments({TaskDocument::fromJson(editorsDocumentJson(QStringLiteral("<p>x</p>"), 3))});
        rig.content.server.setDefaultHandler([](const RecordedRequest &) { return failure(503, QStringLiteral("later")); });
        DocumentReader *reader = rig.openReader(QStringLiteral("d1"));
        QVERIFY(reader);
        ResourceEditor *editor = nullptr;
        QTRY_VERIFY2((editor = reader->editor()) && editor->showsEditor() && editor->host(),
                      qPrintable(editor ? editor->statusLines().join(u'|') + u'/' + editor->fallbackText() : QStringLiteral("no editor")));
        NativeEditorHost *host = editor->host();
        host->editor().focusBlock(host->editor().index().textIds().first(), 1);
        advance(rig, 100);
        QWindow *window = rig.window->windowHandle();
        const QString banner = QStringLiteral("Couldn't save the draft on this device.");
        {
            FullDisk full;
            for (const char c : {'a', 'b', 'c'}) QTest::keyClick(window, c);
            advance(rig, 600);
            QTRY_VERIFY(editor->session()->heldOnlyInMemory());
            QCOMPARE(rig.content.controller->errorMessage().value_or(QString()), banner);

            QCOMPARE(rig.askShouldQuit(), std::optional(zengine::Value(false)));
            MvButton *cancel = nullptr;
            QVERIFY2(eventually(rig, [&] {
                return (cancel = rig.window->findChild<MvButton *>(QStringLiteral("mv-confirm-cancel"))) && cancel->isVisible() &&
                       cancel->hasFocus();
            }), qPrintable(QStringLiteral("%1 %2 %3").arg(cancel != nullptr).arg(cancel && cancel->isVisible())
                           .arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() + QString::fromLatin1(QApplication::focusWidget()->metaObject()->className()) : QStringLiteral("none"))));
            QWidget *question = cancel;
            while (question && !qobject_cast<MvDialog *>(question)) question = question->parentWidget();
            QVERIFY(question);
            QLabel *title = question->findChild<QLabel *>(QStringLiteral("mv-dialog-title"));
            QVERIFY(title);
            QCOMPARE(title->text(), QuitGuard::questionTitle());
            // Return takes the default: the program stays, nothing is lost.
            QTest::keyClick(window, Qt::Key_Return);
            QVERIFY(eventually(rig, [&] { return !rig.window->findChild<MvButton *>(QStringLiteral("mv-confirm-cancel")); }));
            QVERIFY(!rig.hostCalls.contains(QStringLiteral("quitNow")));
            QVERIFY(editor->session()->currentHtml().contains(QStringLiteral("abc")));

            QCOMPARE(rig.askShouldQuit(), std::optional(zengine::Value(false)));
            MvButton *quit = nullptr;
            QVERIFY(eventually(rig, [&] {
                return (quit = rig.window->findChild<MvButton *>(QStringLiteral("mv-confirm-ok"))) && quit->isVisible();
            }));
            QCOMPARE(quit->label(), QuitGuard::quitAnywayText());
            clickOn(rig.window.get(), quit);
            QVERIFY(eventually(rig, [&] { return rig.hostCalls.contains(QStringLiteral("quitNow")); }));
        }
        // The device writes again: typing more stores it all, and the banner goes with the failure.
        for (const char c : {'d', 'e'}) QTest::keyClick(window, c);
        advance(rig, 600);
        QTRY_VERIFY(!editor->hasUnpersisted());
        QVERIFY(!rig.content.controller->errorMessage());
        QCOMPARE(rig.askShouldQuit(), std::optional(zengine::Value(true)));
    }

    // Typing is recorded and sent with the session's revision, even after a foreign save raised the
    // stored copy's; the server's 409 hides the editor and offers the review; "Use server version"
    // shows the server's text in a fresh editor.
    void documentConflictAndServerVersion() {
        EditorsRig rig;
        rig.content.setDocuments({TaskDocument::fromJson(editorsDocumentJson(QStringLiteral("<p>x</p>"), 3))});
        auto editor = rig.editor(false, QStringLiteral("d1"));
        QTRY_VERIFY(editor->showsEditor());
        QVERIFY(editor->host());
        // While the editor holds typing, someone else's save arrives on the realtime link and is
        // merged: the stored revision rises, and the editor does not take the other text over.
        QPointer<EditorSession> session = editor->session();
        session->markHostDirty(true);
        const int restartsBefore = editor->restarts();
        ApiEvent foreign;
        foreign.event = QStringLiteral("document:updated");
        foreign.data = editorsDocumentJson(QStringLiteral("<p>theirs</p>"), 5);
        rig.c()._onRealtimeEvent(foreign, rig.c().sessionEpoch());
        rig.ui.settle();
        QCOMPARE(rig.c().documents().at(0).contentRevision(), qint64(5));
        QCOMPARE(editor->restarts(), restartsBefore);
        rig.content.server.enqueueFor("PUT", "/api/documents/d1", failure(409, QStringLiteral("Changed")));
        session->capture(QStringLiteral("<p>mine</p>"));
        session->markHostDirty(false);
        QTRY_VERIFY(!rig.lastBody("/api/documents/d1").is_null());
        const Json sent = rig.lastBody("/api/documents/d1");
        QCOMPARE(sent.value("content", std::string()), std::string("<p>mine</p>"));
        QCOMPARE(sent.value("expectedContentRevision", qint64(-1)), qint64(3));
        QTRY_VERIFY(editor->blocked());
        QVERIFY(!editor->showsEditor());
        QVERIFY(editor->conflictOperation());
        QTRY_VERIFY(editor->statusLines().contains(QStringLiteral("Review server version")));

        rig.content.server.setDefaultHandler([](const RecordedRequest &request) {
            if (request.method == "GET" && request.path() == "/api/documents/d1")
                return ok(editorsDocumentJson(QStringLiteral("<p>theirs</p>"), 5));
            return failure(503, QStringLiteral("later"));
        });
        detach(editor->review(*editor->conflictOperation()));
        MvDialogRoute *route = nullptr;
        QTRY_VERIFY((route = rig.ui.root->findChild<MvDialogRoute *>()) && route->findChild<EditorConflictDialog *>());
        auto *dialog = route->findChild<EditorConflictDialog *>();
        QVERIFY(dialog->available() && dialog->choicesEnabled());
        QCOMPARE(dialog->findChild<ZidurezRichContent *>(QStringLiteral("conflict-server"))->html(), QStringLiteral("<p>theirs</p>"));
        QCOMPARE(dialog->findChild<ZidurezRichContent *>(QStringLiteral("conflict-draft"))->html(), QStringLiteral("<p>mine</p>"));
        const int restarts = editor->restarts();
        dialog->choose(QStringLiteral("reload"));
        QTRY_VERIFY(editor->restarts() > restarts);
        QTRY_VERIFY(editor->showsEditor());
        QCOMPARE(editor->session()->currentHtml(), QStringLiteral("<p>theirs</p>"));
        QVERIFY(!editor->blocked());
    }

    // "Use server version" asks the question Settings → Sync asks before the draft goes: cancelled,
    // the review and the draft stay; confirmed, the server's text is edited.
    void useServerVersionAsksFirst() {
        EditorsRig rig;
        rig.content.setDocuments({TaskDocument::fromJson(editorsDocumentJson(QStringLiteral("<p>x</p>"), 3))});
        auto editor = rig.editor(false, QStringLiteral("d1"));
        QTRY_VERIFY(editor->showsEditor());
        rig.makeConflict(*editor, QStringLiteral("<p>mine</p>"));
        rig.content.server.setDefaultHandler([](const RecordedRequest &request) {
            if (request.method == "GET" && request.path() == "/api/documents/d1")
                return ok(editorsDocumentJson(QStringLiteral("<p>theirs</p>"), 5));
            return failure(503, QStringLiteral("later"));
        });
        detach(editor->review(*editor->conflictOperation()));
        QPointer<EditorConflictDialog> dialog;
        QTRY_VERIFY((dialog = rig.ui.root->findChild<EditorConflictDialog *>()));
        rig.ui.advanceMs(400);
        const int restarts = editor->restarts();
        for (const char *answer : {"mv-confirm-cancel", "mv-confirm-ok"}) {
            QTest::mouseClick(dialog->findChild<MvButton *>(QStringLiteral("conflict-reload")), Qt::LeftButton);
            MvButton *choice = nullptr;
            QTRY_VERIFY((choice = rig.ui.root->findChild<MvButton *>(QLatin1String(answer))));
            rig.ui.advanceMs(400);
            const QList<QLabel *> titles = rig.ui.root->findChildren<QLabel *>(QStringLiteral("mv-dialog-title"));
            QVERIFY(std::any_of(titles.begin(), titles.end(), [](QLabel *label) {
                return label->text() == QStringLiteral("Discard the draft on this device?");
            }));
            QCOMPARE(editor->restarts(), restarts);
            QVERIFY(editor->blocked());
            QTest::mouseClick(choice, Qt::LeftButton);
            rig.ui.advanceMs(400);
            if (QLatin1String(answer) == QLatin1String("mv-confirm-cancel")) {
                QVERIFY(dialog);
                QVERIFY(editor->blocked());
                QCOMPARE(rig.c().queue()->operations().size(), size_t(1));
            }
        }
        QTRY_VERIFY(editor->restarts() > restarts);
        QTRY_VERIFY(editor->showsEditor());
        QCOMPARE(editor->session()->currentHtml(), QStringLiteral("<p>theirs</p>"));
    }

    // "Reapply draft" lays the draft over the server's version and sends it again.
    void documentReapplyDraft() {
        EditorsRig rig;
        rig.content.setDocuments({TaskDocument::fromJson(editorsDocumentJson(QStringLiteral("<p>x</p>"), 3))});
        auto editor = rig.editor(false, QStringLiteral("d1"));
        QTRY_VERIFY(editor->showsEditor());
        rig.content.server.enqueueFor("PUT", "/api/documents/d1", failure(409, QStringLiteral("Changed")));
        editor->session()->capture(QStringLiteral("<p>mine</p>"));
        QTRY_VERIFY(editor->conflictOperation());
        rig.content.server.setDefaultHandler([](const RecordedRequest &request) {
            if (request.method == "GET" && request.path() == "/api/documents/d1")
                return ok(editorsDocumentJson(QStringLiteral("<p>theirs</p>"), 6));
            if (request.method == "PUT") return ok(editorsDocumentJson(QStringLiteral("<p>mine</p>"), 7));
            return failure(503, QStringLiteral("later"));
        });
        const int before = int(requestsTo(rig.content.server, "PUT", "/api/documents/d1").size());
        detach(editor->review(*editor->conflictOperation()));
        EditorConflictDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = rig.ui.root->findChild<EditorConflictDialog *>()));
        dialog->choose(QStringLiteral("reapply"));
        QTRY_VERIFY(requestsTo(rig.content.server, "PUT", "/api/documents/d1").size() > before);
        QCOMPARE(rig.lastBody("/api/documents/d1").value("expectedContentRevision", qint64(-1)), qint64(6));
        QTRY_VERIFY(editor->showsEditor());
        QCOMPARE(editor->session()->currentHtml(), QStringLiteral("<p>mine</p>"));
    }

    // The task editor sends the content last recorded as the expected value; a queued title edit
    // does not hide it; a restart takes the base from the task again.
    void taskContentBase() {
        EditorsRig rig;
        rig.c().m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{TaskItem::fromJson(
            Json{{"id", "t1"}, {"userId", "u1"}, {"title", "T"}, {"status", "pending"}, {"content", ""},
                 {"updatedAt", "2026-01-01T00:00:00.000Z"}})});
        auto editor = rig.editor(true, QStringLiteral("t1"));
        QTRY_VERIFY(editor->showsEditor());
        QCOMPARE(editor->base(), QString());
        FakeResponse slow = ok(Json::object());
        slow.headDelayMs = 60000;
        rig.content.server.setDefaultHandler([slow](const RecordedRequest &) { return slow; });
        editor->session()->capture(QStringLiteral("<p>a</p>"));
        QTRY_VERIFY(!editor->session()->hasUnpersisted());
        QCOMPARE(editor->base(), QStringLiteral("<p>a</p>"));
        QVERIFY(editor->showsEditor());
        // A title write waiting in the queue leaves the editor alone.
        QVERIFY(waitResult(rig.c().updateTaskText(QStringLiteral("t1"), Json{{"title", "New"}})));
        rig.ui.settle();
        QVERIFY(editor->showsEditor());
    }

    // A reload the user accepts starts the task editor again from the stored content, which becomes
    // the expected value of the next write; a content write the server refuses as stale hides the
    // editor and offers the review, which names the task's other waiting fields.
    void taskContentRestartAndConflict() {
        EditorsRig rig;
        auto taskWith = [](const char *content) {
            return SharedList<TaskItem>(std::vector<TaskItem>{TaskItem::fromJson(
                Json{{"id", "t1"}, {"userId", "u1"}, {"title", "T"}, {"status", "pending"}, {"content", content},
                     {"updatedAt", "2026-01-01T00:00:00.000Z"}})});
        };
        rig.c().m_data.tasks = taskWith("");
        auto editor = rig.editor(true, QStringLiteral("t1"));
        QTRY_VERIFY(editor->showsEditor());
        rig.content.server.setDefaultHandler([](const RecordedRequest &request) {
            const Json body = Json::parse(request.body.toStdString(), nullptr, false);
            return ok(Json{{"id", "t1"}, {"userId", "u1"}, {"title", "T"}, {"status", "pending"},
                           {"content", body.is_object() ? body.value("content", std::string()) : std::string()},
                           {"updatedAt", "2026-01-02T00:00:00.000Z"}});
        });
        editor->session()->capture(QStringLiteral("<p>a</p>"));
        QTRY_VERIFY(!rig.lastBody("/api/tasks/t1").is_null());
        QTRY_VERIFY(rig.c().queue()->operations().empty());
        QCOMPARE(editor->base(), QStringLiteral("<p>a</p>"));

        rig.c().m_data.tasks = taskWith("<p>b</p>");
        emit rig.c().changed();
        const int restarts = editor->restarts();
        editor->setReloadGeneration(1);
        QTRY_VERIFY(editor->restarts() > restarts);
        QCOMPARE(editor->base(), QStringLiteral("<p>b</p>"));
        QTRY_VERIFY(editor->showsEditor());
        QCOMPARE(editor->session()->currentHtml(), QStringLiteral("<p>b</p>"));

        rig.content.server.enqueueFor("PUT", "/api/tasks/t1", failure(409, QStringLiteral("Changed")));
        editor->session()->capture(QStringLiteral("<p>c</p>"));
        QTRY_VERIFY(editor->blocked());
        QVERIFY(!editor->showsEditor());
        QVERIFY(editor->conflictOperation());
        QTRY_VERIFY(editor->statusLines().contains(QStringLiteral("Review server version")));

        // A title typed meanwhile waits with the content: the review names it beside the content.
        QVERIFY(waitResult(rig.c().updateTaskText(QStringLiteral("t1"), Json{{"title", "New"}})));
        detach(editor->review(*editor->conflictOperation()));
        EditorConflictDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = rig.ui.root->findChild<EditorConflictDialog *>()));
        auto *other = dialog->findChild<QLabel *>(QStringLiteral("conflict-other-fields"));
        QVERIFY(other);
        QVERIFY2(other->text().endsWith(QStringLiteral("Title")), qPrintable(other->text()));
    }

    // The close guard: a dirty host is flushed and the panel closes; an incompatible draft not yet
    // kept privately is refused with the warning.
    void closeGuard() {
        UiTestEnv ui{QSize(600, 400)};
        ui.showRoot();
        QStringList persisted;
        SharedCompletion<std::optional<qint64>> quarantineAnswer;
        EditorSession::Callbacks callbacks;
        callbacks.persist = [&persisted](QString, QString html, qint64) -> QCoro::Task<bool> {
            persisted << html;
            co_return true;
        };
        callbacks.isCurrent = [](qint64) { return true; };
        callbacks.saveQuarantine = [quarantineAnswer](QString) -> QCoro::Task<std::optional<qint64>> {
            SharedCompletion<std::optional<qint64>> answer = quarantineAnswer;
            co_return co_await answer;
        };
        callbacks.discardQuarantine = [](qint64) -> QCoro::Task<bool> { co_return true; };
        EditorSession session(QStringLiteral("d1"), 1, 0, QStringLiteral("<p>x</p>"), std::move(callbacks));
        QPointer<EditorSession> held(&session);
        MvDialogRoute *route = MvDialogRoute::open(ui.root.get(), [](MvDialogRoute &r) -> QWidget * {
            auto *page = new QWidget(&r);
            page->resize(200, 100);
            return page;
        });
        ui.advanceMs(400);
        // The guard belongs to the page it guards.
        QPointer<EditorCloseGuard> guard = new EditorCloseGuard(route->page());
        guard->setSession(&session);
        session.markHostDirty(true);
        session.attachHostFlush([held]() -> QCoro::Task<> {
            if (held) {
                held->capture(QStringLiteral("<p>typed</p>"));
                held->markHostDirty(false);
            }
            co_return;
        });
        QVERIFY(!guard->canClose());
        guard->attempt(route);
        QTRY_VERIFY(route->isPopped());
        QCOMPARE(persisted, QStringList{QStringLiteral("<p>typed</p>")});

        MvDialogRoute *second = MvDialogRoute::open(ui.root.get(), [](MvDialogRoute &r) -> QWidget * { return new QWidget(&r); });
        ui.advanceMs(400);
        QVERIFY(!guard);
        auto *secondGuard = new EditorCloseGuard(second->page());
        secondGuard->setSession(&session);
        session.captureIncompatible(QStringLiteral("<p>odd</p>"));
        secondGuard->attempt(second);
        ui.settle();
        QVERIFY(!second->isPopped());
        QVERIFY(MvToast::current(ui.root.get()));
        QCOMPARE(MvToast::current(ui.root.get())->message(), QStringLiteral("Save the draft on this device before closing."));
        quarantineAnswer.complete(std::optional<qint64>(1));
        QTRY_VERIFY(secondGuard->canClose());
        session.dispose();
    }

    // A "share:updated" from the realtime link reloads the access: while the right to edit is being
    // confirmed again the editor gives way, the typed draft is kept, and it is recorded once the
    // right is back.
    void accessReloadKeepsTheDraft() {
        EditorsRig rig;
        rig.content.setDocuments({TaskDocument::fromJson(editorsDocumentJson(QStringLiteral("<p>x</p>"), 3))});
        auto editor = rig.editor(false, QStringLiteral("d1"));
        QTRY_VERIFY(editor->showsEditor());
        FakeResponse slow = ok(Json::object());
        slow.headDelayMs = 60000;
        rig.content.server.setDefaultHandler([slow](const RecordedRequest &) { return slow; });
        ApiEvent shared;
        shared.event = QStringLiteral("share:updated");
        shared.data = Json{{"id", "s1"}, {"resourceType", "document"}, {"resourceId", "d1"}};
        rig.c()._onRealtimeEvent(shared, rig.c().sessionEpoch());
        rig.ui.settle();
        QVERIFY(rig.c().m_realtime.accessChangePending);
        QVERIFY(!editor->showsEditor());
        editor->session()->capture(QStringLiteral("<p>during</p>"));
        QTRY_VERIFY(editor->session()->localError());
        QVERIFY(editor->statusLines().contains(ResourceEditor::copyDraftText()));
        // The refresh that confirms the access again, played by the test.
        rig.c().m_realtime.accessChangePending = false;
        emit rig.c().changed();
        QTRY_VERIFY(!editor->session()->hasUnpersisted());
        QTRY_VERIFY(!rig.lastBody("/api/documents/d1").is_null());
        QCOMPARE(rig.lastBody("/api/documents/d1").value("content", std::string()), std::string("<p>during</p>"));
        QTRY_VERIFY(editor->showsEditor());
        QCOMPARE(editor->session()->currentHtml(), QStringLiteral("<p>during</p>"));
    }

    // The reader with a durable queue and the native editor: the content is edited in place, the
    // editor's toolbar sits in the reader's dock, and what is typed is sent. Saved as pictures in
    // each palette and language.
    void readerEditsInPlace_data() {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<QString>("language");
        QTest::newRow("light-en") << QStringLiteral("light") << QStringLiteral("en");
        QTest::newRow("dark-es") << QStringLiteral("dark") << QStringLiteral("es");
        QTest::newRow("dark-en") << QStringLiteral("dark") << QStringLiteral("en");
        QTest::newRow("light-es") << QStringLiteral("light") << QStringLiteral("es");
    }
    void readerEditsInPlace() {
        QFETCH(QString, palette);
        QFETCH(QString, language);
        // The reader has no engine here: its texts follow the catalogue in force.
        Localization shown({language});
        shown.apply();
        EditorsRig rig;
        rig.ui.env.setPalette(zidurezPaletteOrDark(palette));
        rig.ui.root->resize(1000, 760);
        rig.content.setDocuments({TaskDocument::fromJson(editorsDocumentJson(
            QStringLiteral("<h2>Launch plan</h2><p>Ship the beta to the first teams.</p><ul><li><p>Docs</p></li></ul>"), 3))});
        DocumentReader reader(rig.c().documents().at(0), rig.content.controller.get(), {}, rig.ui.root.get());
        reader.resize(rig.ui.root->size());
        reader.show();
        QTRY_VERIFY(reader.editor() && reader.editor()->showsEditor());
        QVERIFY(reader.inlineEditing());
        QVERIFY(!reader.findChild<QWidget *>(QStringLiteral("document-read-only-note"))->isVisibleTo(&reader));
        rig.ui.advanceMs(300);
        saveToGallery(rig.ui.root.get(), QStringLiteral("document-reader-editing-%1-%2").arg(language, palette));
        rig.content.server.setDefaultHandler([](const RecordedRequest &) { return ok(Json::object()); });
        reader.editor()->session()->capture(QStringLiteral("<p>Typed here</p>"));
        QTRY_VERIFY(!rig.lastBody("/api/documents/d1").is_null());
        QTRY_VERIFY(!reader.contentUnpersisted());
    }

    // The reader as a dialog: Escape and a press outside wait for the typing the editor still holds
    // to be stored, then close; nothing typed is lost to a quick dismissal.
    void readerDialogDismissalWaitsForTyping_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("press outside") << false;
    }
    void readerDialogDismissalWaitsForTyping() {
        QFETCH(bool, escape);
        EditorsRig rig;
        rig.ui.root->resize(1000, 760);
        rig.content.setDocuments({TaskDocument::fromJson(editorsDocumentJson(QStringLiteral("<p>x</p>"), 3))});
        detach(showDocumentReaderDialog(rig.ui.root.get(), rig.content.controller.get(), rig.c().documents().at(0), {}, {}));
        rig.ui.advanceMs(400);
        auto *reader = rig.ui.root->findChild<DocumentReader *>();
        QVERIFY(reader);
        QTRY_VERIFY(reader->editor() && reader->editor()->showsEditor());
        QPointer<MvDialogRoute> route = MvDialogRoute::of(reader);
        QVERIFY(route);
        rig.content.server.setDefaultHandler([](const RecordedRequest &) { return ok(Json::object()); });
        QPointer<EditorSession> session = reader->editor()->session();
        SharedCompletion<void> typed;
        session->markHostDirty(true);
        session->attachHostFlush([session, typed]() -> QCoro::Task<> {
            SharedCompletion<void> wait = typed;
            co_await wait;
            if (session) {
                session->capture(QStringLiteral("<p>typed</p>"));
                session->markHostDirty(false);
            }
        });
        if (escape) QTest::keyClick(route.data(), Qt::Key_Escape);
        else QTest::mouseClick(route.data(), Qt::LeftButton, {}, QPoint(3, 3));
        rig.ui.settle();
        QVERIFY(route && !route->isPopped());
        typed.complete();
        QTRY_VERIFY(!route || route->isPopped());
        QTRY_VERIFY(!rig.lastBody("/api/documents/d1").is_null());
        QCOMPARE(rig.lastBody("/api/documents/d1").value("content", std::string()), std::string("<p>typed</p>"));
    }

    // A process that kept the web engine out (run as root with its sandbox on) edits with the
    // native editor even where the web editor was chosen, and the first editor says why, once.
    void refusedWebEngineEditsNatively() {
        EditorsRig rig(true);
        setWebEditorRefusedForTest(true);
        rig.content.setDocuments({TaskDocument::fromJson(editorsDocumentJson(QStringLiteral("<p>x</p>"), 3))});
        rig.c().m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{TaskItem::fromJson(
            Json{{"id", "t1"}, {"userId", "u1"}, {"title", "T"}, {"status", "pending"}, {"content", ""},
                 {"updatedAt", "2026-01-01T00:00:00.000Z"}})});
        auto first = rig.editor(false, QStringLiteral("d1"));
        QTRY_VERIFY(first->showsEditor());
        QVERIFY(first->host());
        QVERIFY(!first->findChild<ZidurezEditorHost *>());
        const QString reason = QStringLiteral("The web editor can't run as root with its sandbox on, so the native editor is used.");
        QCOMPARE(first->statusLines().count(reason), 1);
        rig.ui.settle();
        QCOMPARE(first->statusLines().count(reason), 1);
        auto second = rig.editor(true, QStringLiteral("t1"));
        QTRY_VERIFY(second->showsEditor());
        QVERIFY(second->host());
        QVERIFY(!second->statusLines().contains(reason));
        setWebEditorRefusedForTest(false);
    }

    // While the editor may not be shown (the right to edit is being confirmed again) but still
    // holds typing it has not handed over, it stays mounted read-only until its flush is through,
    // then gives way; what it held is recorded once the right is back. The web page is asked for
    // its typing and answers with it, as a page does.
    void heldTypingKeepsTheHostUntilFlushed_data() {
        QTest::addColumn<bool>("web");
        QTest::newRow("native editor") << false;
        QTest::newRow("web editor") << true;
    }
    void heldTypingKeepsTheHostUntilFlushed() {
        QFETCH(bool, web);
        EditorsRig rig(web);
        rig.content.setDocuments({TaskDocument::fromJson(editorsDocumentJson(QStringLiteral("<p>x</p>"), 3))});
        auto editor = rig.editor(false, QStringLiteral("d1"));
        QTRY_VERIFY(editor->showsEditor() && EditorsRig::hostOf(*editor));
        FakeResponse slow = ok(Json::object());
        slow.headDelayMs = 60000;
        rig.content.server.setDefaultHandler([slow](const RecordedRequest &) { return slow; });
        QPointer<EditorSession> session = editor->session();
        QPointer<QWidget> host = EditorsRig::hostOf(*editor);
        SharedCompletion<void> handedOver;
        WebPageMessages page;
        if (web) {
            auto *webHost = qobject_cast<ZidurezEditorHost *>(host.data());
            QVERIFY(webHost);
            page = {webHost, session->contentRevision(), QStringLiteral("d1"), session->epoch()};
            QVERIFY(page.ready());
            QVERIFY(page.send(QStringLiteral(R"({"type":"dirty","dirty":true})")));
            QVERIFY(session->hostDirty());
        } else {
            session->markHostDirty(true);
            session->attachHostFlush([session, handedOver]() -> QCoro::Task<> {
                SharedCompletion<void> wait = handedOver;
                co_await wait;
                if (session) {
                    session->capture(QStringLiteral("<p>held</p>"));
                    session->markHostDirty(false);
                }
            });
        }
        rig.c().m_realtime.accessChangePending = true;
        emit rig.c().changed();
        rig.ui.settle();
        QVERIFY(!editor->showsEditor());
        QVERIFY(host && EditorsRig::hostOf(*editor) == host);
        QVERIFY(!host->isEnabled());
        if (web) {
            QTRY_VERIFY(!page.host->scriptsForTest().filter(QStringLiteral("zidurezFlush")).isEmpty());
            QVERIFY(page.send(QStringLiteral(R"({"type":"change","html":"<p>held</p>"})")));
            QVERIFY(page.send(QStringLiteral(R"({"type":"dirty","dirty":false})")));
            // The page's "through" call is the engine's to relay; without it the host stops waiting.
            rig.ui.advanceMs(ZidurezEditorHost::kFlushWaitMs + 100);
        } else {
            handedOver.complete();
        }
        // Handed over, the typing cannot be recorded without the right: the flush gives up at its limit.
        QTRY_VERIFY_WITH_TIMEOUT(!EditorsRig::hostOf(*editor), EditorSession::kFlushLimitMs + 4000);
        QCOMPARE(session->currentHtml(), QStringLiteral("<p>held</p>"));
        rig.c().m_realtime.accessChangePending = false;
        emit rig.c().changed();
        QTRY_VERIFY(!rig.lastBody("/api/documents/d1").is_null());
        QCOMPARE(rig.lastBody("/api/documents/d1").value("content", std::string()), std::string("<p>held</p>"));
        QTRY_VERIFY(editor->showsEditor());
    }

    // Once the right to edit is confirmed gone, or the document is, typing held by the editor can
    // no longer be stored: it is offered to copy or to discard (Retry cannot help), and after either
    // the reader's dialog, its tab guard (which also holds the window) and the close guard let go.
    void strandedDraftIsCopiedOrDiscardedAndLetsGo_data() {
        QTest::addColumn<QString>("loss");
        QTest::addColumn<bool>("copy");
        for (const char *loss : {"role lowered", "unshared", "deleted"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, copied").arg(QLatin1String(loss)))) << QString::fromLatin1(loss) << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, discarded").arg(QLatin1String(loss)))) << QString::fromLatin1(loss) << false;
        }
    }
    void strandedDraftIsCopiedOrDiscardedAndLetsGo() {
        QFETCH(QString, loss);
        QFETCH(bool, copy);
        EditorsRig rig;
        rig.ui.root->resize(1000, 760);
        rig.content.setDocuments({TaskDocument::fromJson(editorsDocumentJson(QStringLiteral("<p>x</p>"), 3))});
        EntityTabGuard guard;
        ContentController *controller = rig.content.controller.get();
        QPointer<MvDialogRoute> route = MvDialogRoute::open(rig.ui.root.get(), [&guard, controller](MvDialogRoute &r) -> QWidget * {
            DocumentReader::Options options;
            options.tabGuard = &guard;
            return new DocumentReader(controller->documents().at(0), controller, options, &r);
        });
        rig.ui.advanceMs(400);
        auto *reader = route->findChild<DocumentReader *>();
        QTRY_VERIFY(reader->editor() && reader->editor()->showsEditor());
        ResourceEditor *editor = reader->editor();
        rig.typeInto(*editor, QStringLiteral("!"));
        if (loss == QLatin1String("role lowered"))
            rig.c().m_access.documentCapabilities.insert(QStringLiteral("d1"), Json{{"id", "d1"}, {"canEdit", false}});
        else if (loss == QLatin1String("unshared"))
            rig.c().m_access.revokedDocumentIds.insert(QStringLiteral("d1"));
        else {
            rig.content.setDocuments({});
            rig.c().m_access.documentCapabilities.remove(QStringLiteral("d1"));
        }
        emit rig.c().changed();
        // The user stops typing: the editor hands the key over and gives way.
        rig.ui.advanceMs(1500);
        QTRY_VERIFY(editor->strandedDraft());
        const QString draft = editor->session()->currentHtml();
        QCOMPARE(draft, QStringLiteral("<p>x!</p>"));
        QVERIFY(!guard.canClose());
        reader->close();
        rig.ui.settle();
        QVERIFY(route && !route->isPopped());
        QVERIFY(!editor->statusLines().contains(QStringLiteral("Retry")));
        // Where the editor is hidden with its page, the reader's "Document unavailable" offers it.
        const QString prefix = loss == QLatin1String("deleted") ? QStringLiteral("document-unavailable-") : QStringLiteral("editor-");
        auto *copyButton = reader->findChild<MvButton *>(prefix + QStringLiteral("copy-draft"));
        auto *discardButton = reader->findChild<MvButton *>(prefix + QStringLiteral("discard-draft"));
        QVERIFY(copyButton && discardButton);
        QVERIFY(copyButton->isVisible() && discardButton->isVisible());
        // The card's sentence stands above its buttons, whole.
        auto *card = reader->findChild<MvDialog *>(QStringLiteral("document-unavailable"));
        const auto cardMessage = [&]() -> QLabel * {
            for (QLabel *label : card->findChildren<QLabel *>(QStringLiteral("mv-dialog-message")))
                if (label->isVisible()) return label;
            return nullptr;
        };
        if (loss == u"deleted") {
            QLabel *sentence = cardMessage();
            QVERIFY(sentence);
            QCOMPARE(sentence->text(), QStringLiteral("This draft can no longer be saved here. Copy it before you discard it."));
            const QRect text(sentence->mapTo(card, QPoint(0, 0)), sentence->size());
            QVERIFY2(text.height() >= sentence->heightForWidth(sentence->width()), "the sentence is cut");
            QVERIFY2(text.bottom() < copyButton->mapTo(card, QPoint(0, 0)).y(),
                     qPrintable(QStringLiteral("the sentence ends at %1, the buttons start at %2")
                                    .arg(text.bottom()).arg(copyButton->mapTo(card, QPoint(0, 0)).y())));
        }
        if (copy) {
            QTest::mouseClick(copyButton, Qt::LeftButton);
            QCOMPARE(QGuiApplication::clipboard()->text(), draft);
        } else {
            QTest::mouseClick(discardButton, Qt::LeftButton);
            QPointer<MvButton> ok;
            QTRY_VERIFY((ok = rig.ui.root->findChild<MvButton *>(QStringLiteral("mv-confirm-ok"))));
            rig.ui.advanceMs(400);
            QVERIFY(!guard.canClose());
            QTest::mouseClick(ok, Qt::LeftButton);
        }
        QTRY_VERIFY(guard.canClose());
        QVERIFY(!editor->hasUnpersisted());
        QVERIFY(editor->closeGuard()->canClose());
        // A copied draft stays offered (Discard still asks before it goes).
        if (loss == u"deleted" && copy) QVERIFY(reader->findChild<MvButton *>(prefix + QStringLiteral("copy-draft")));
        // With the draft gone the card still says why it stands there, and offers Close alone.
        if (loss == u"deleted" && !copy) {
            QTRY_VERIFY(cardMessage() && !reader->findChild<MvButton *>(prefix + QStringLiteral("copy-draft")));
            QCOMPARE(cardMessage()->text(), QStringLiteral("This document is no longer available."));
            QVERIFY(reader->findChild<MvButton *>(prefix + QStringLiteral("close")));
        }
        reader->close();
        QTRY_VERIFY(!route || route->isPopped());
    }

    // Typing handed to the write queue, whose save the server holds (503, or no answer yet), when
    // Ben changes what he shares with Ana, each as the server plays it: one event over the realtime
    // link, then the refresh and capability check that find what changed, then the answer to the
    // held save. "role lowered": he makes her a viewer ("share:updated"; the item stays, not
    // editable; 403). "unshared": he narrows the group's share to her own tasks ("share:updated";
    // the task leaves her sight; 404), or takes the document's own share back while the document
    // stays readable through his shared group ("share:revoked"; 403). "removed": he takes the share
    // back ("share:revoked"; the item leaves; 404). "deleted": he deletes the document. The reader in
    // a dialog or a tab and the task detail in a dialog or a tab, opened in Ana's window, keep the
    // typed text as a draft that can no longer be saved, offered to copy or discard. The screen is
    // neither replaced nor closed (its Close says why) until the draft is copied, the queue neither
    // sends it again nor logs it as removed (a save still on its way is left to its answer), and
    // once it is copied every guard lets go while the draft is still shown.
    void typedTextSurvivesALostRight_data() {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QString>("loss");
        QTest::addColumn<bool>("web");
        QTest::addColumn<bool>("slow");
        const auto row = [](const char *surface, const char *loss, bool web, bool slow = false) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3%4")
                                         .arg(QLatin1String(surface), QLatin1String(loss),
                                              web ? QStringLiteral("web") : QStringLiteral("native"),
                                              slow ? QStringLiteral(", save unanswered") : QString())))
                << QString::fromLatin1(surface) << QString::fromLatin1(loss) << web << slow;
        };
        for (const bool web : {false, true}) {
            for (const char *surface : {"reader dialog", "document tab", "task detail"})
                for (const char *loss : {"role lowered", "unshared"}) row(surface, loss, web);
            for (const char *surface : {"reader dialog", "document tab", "task detail", "task tab"}) row(surface, "removed", web);
        }
        row("document tab", "deleted", false);
        row("reader dialog", "deleted", true);
        row("document tab", "role lowered", false, true);
        row("task detail", "unshared", true, true);
    }
    void typedTextSurvivesALostRight() {
        QFETCH(QString, surface);
        QFETCH(QString, loss);
        QFETCH(bool, web);
        QFETCH(bool, slow);
        const bool task = surface.startsWith(QLatin1String("task"));
        const bool tab = surface.endsWith(QLatin1String("tab"));
        const bool unshared = loss == QLatin1String("unshared");
        // The document unshared on its own stays readable through the group.
        const bool pageGone = loss != QLatin1String("role lowered") && !(unshared && !task);
        const QString typed = QStringLiteral("<p>x!</p>");
        // Ben's task in the group he shares with Ana, and a document he shares with her.
        const Json taskRow{{"id", "t1"},       {"userId", "u2"},     {"groupId", "g1"},
                           {"title", "T"},     {"status", "pending"}, {"content", "<p>x</p>"},
                           {"updatedAt", "2026-01-01T00:00:00.000Z"}};
        Json documentRow = editorsDocumentJson(QStringLiteral("<p>x</p>"), 3);
        documentRow["userId"] = "u2";
        if (unshared && !task) documentRow["linkedGroupIds"] = Json::array({"g1"});
        BenShares shares(taskRow, documentRow);
        shares.slow = slow;
        ContentWindow rig(web, [&](ContentRig &content) { shares.seed(content); });
        shares.serve(rig.content, *rig.c);
        WorkspaceTabNavigator &tabs = rig.frame->tabs();
        QPointer<QWidget> screen = rig.openSurface(surface);
        const int uid = tabs.tabs().activeUid();
        QVERIFY(screen);
        QPointer<MvDialogRoute> route = tab ? nullptr : MvDialogRoute::of(screen);
        QVERIFY(tab || route);
        ResourceEditor *shown = nullptr;
        QTRY_VERIFY((shown = ContentWindow::editorOf(screen)) && shown->showsEditor() && EditorsRig::hostOf(*shown));
        QPointer<ResourceEditor> editor = shown;
        if (web) {
            auto *webHost = qobject_cast<ZidurezEditorHost *>(EditorsRig::hostOf(*editor));
            QVERIFY(webHost);
            WebPageMessages pageMessages{webHost, editor->session()->contentRevision(), editor->session()->resourceId(),
                                         editor->session()->epoch()};
            QVERIFY(pageMessages.ready());
            QVERIFY(pageMessages.send(QStringLiteral(R"({"type":"dirty","dirty":true})")));
            QVERIFY(pageMessages.send(QStringLiteral(R"({"type":"change","html":"<p>x!</p>"})")));
            QVERIFY(pageMessages.send(QStringLiteral(R"({"type":"dirty","dirty":false})")));
        } else {
            rig.typeInto(*editor, QStringLiteral("!"));
            detach(editor->flush());
        }
        // Stored on this device and sent; the server holds it back.
        const QByteArray path = task ? QByteArray("/api/tasks/t1") : QByteArray("/api/documents/d1");
        const auto lastPut = [&] {
            const QList<RecordedRequest> puts = requestsTo(rig.content.server, "PUT", path);
            return puts.isEmpty() ? Json() : Json::parse(puts.last().body.toStdString(), nullptr, false);
        };
        QTRY_VERIFY(!lastPut().is_null());
        QCOMPARE(lastPut().value("content", std::string()), typed.toStdString());
        const PendingKind kind = task ? PendingKind::task : PendingKind::document;
        const QString id = task ? QStringLiteral("t1") : QStringLiteral("d1");
        const auto queued = [&] {
            for (const PendingOperation &op : rig.c->queue()->operations())
                if (op.kind() == kind && op.resourceId() == id && (slow || op.phase() != PendingPhase::sending)) return true;
            return false;
        };
        QTRY_VERIFY(queued());
        QVERIFY(!editor->hasUnpersisted());

        QString event = QStringLiteral("share:revoked");
        if (loss == QLatin1String("deleted")) {
            // A while later (an event about the item within moments of this device's own write of
            // it is taken for its echo).
            rig.content.clock.advance(std::chrono::seconds(5));
            shares.deleteDocument();
            event = QStringLiteral("document:deleted");
        } else if (loss == QLatin1String("role lowered")) {
            shares.lowerRole(task);
            event = QStringLiteral("share:updated");
        } else if (unshared && task) {
            shares.narrowToOwnTasks();
            event = QStringLiteral("share:updated");
        } else {
            shares.removeShare(task);
        }
        QTRY_COMPARE(rig.c->lastEventName().value_or(QString()), event);
        // The refresh the event asks for, a moment later; an editor that still had the keyboard
        // gives way once the user's pause is over.
        rig.content.clock.advance(std::chrono::seconds(1));
        QTRY_VERIFY(editor && editor->strandedDraft());
        rig.shell.advance(std::chrono::milliseconds(ResourceEditor::kTypingPauseMs + 100));
        QVERIFY(screen);
        QCOMPARE(editor->session()->currentHtml(), typed);
        // Out of the queue, and still on the device (a save on its way is left to its answer).
        const auto keptOnTheDevice = [&] {
            const std::vector<KeptDraft> kept = rig.c->keptDrafts();
            return kept.size() == 1 && jsonString(kept.front().fields["content"]) == typed &&
                   kept.front().status == (pageGone ? 404 : 403);
        };
        if (!slow) {
            QTRY_VERIFY(!queued());
            QTRY_VERIFY(keptOnTheDevice());
        } else {
            QVERIFY(rig.c->keptDrafts().empty());
        }
        QCOMPARE(rig.c->queue()->unsentContent(kind, id), std::optional<QString>(typed));
        QVERIFY(rig.c->retiredSyncChanges().empty());
        EntityTabGuard *guard = tab ? tabs.guard(uid) : nullptr;
        if (tab) {
            QVERIFY(guard && !guard->canClose());
            QVERIFY(guard->holdsStrandedDraft());
        }

        // Where the page is gone with the item, its "unavailable" card offers the draft.
        const QString prefix = !pageGone ? QStringLiteral("editor-")
                               : task    ? QStringLiteral("task-detail-unavailable-")
                                         : QStringLiteral("document-unavailable-");
        MvButton *copy = nullptr;
        QTRY_VERIFY(screen && (copy = screen->findChild<MvButton *>(prefix + QStringLiteral("copy-draft"))) && copy->isVisible());
        QVERIFY(screen->findChild<MvButton *>(prefix + QStringLiteral("discard-draft")));
        // Leaving is refused with what can be done: waiting would not help.
        const QString refused = tab ? QStringLiteral("This draft can no longer be saved. Copy it or discard it before closing the tab.")
                                    : QStringLiteral("This draft can no longer be saved here. Copy it or discard it before closing.");
        MvButton *close = pageGone ? screen->findChild<MvButton *>(prefix + QStringLiteral("close")) : nullptr;
        if (close) {
            QVERIFY(close->isVisible());
            rig.click(close);
        } else if (route) {
            QTest::keyClick(route.data(), Qt::Key_Escape);
        } else {
            tabs.requestCloseTab(uid);
        }
        rig.shell.settle();
        QVERIFY(screen && editor && editor->strandedDraft());
        QVERIFY(tab ? tabs.tabs().byUid(uid).has_value() : route && !route->isPopped());
        QVERIFY(MvToast::current(rig.window.get()));
        QCOMPARE(MvToast::current(rig.window.get())->message(), refused);

        rig.click(copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), typed);
        if (tab) QTRY_VERIFY(guard->canClose());
        QVERIFY(!editor || !editor->hasUnpersisted());
        // The copy holds nothing open: the draft stays on the screen, and the device keeps the text,
        // until it is discarded.
        rig.shell.settle();
        QVERIFY(editor && editor->strandedDraft());
        QVERIFY(copy->isVisible());
        QCOMPARE(editor->session()->currentHtml(), typed);
        if (!slow) QVERIFY(keptOnTheDevice());
        if (!task && !pageGone) {
            MvButton *discard = screen->findChild<MvButton *>(prefix + QStringLiteral("discard-draft"));
            QVERIFY(discard && discard->isVisible());
            rig.click(discard);
            rig.shell.advance(std::chrono::milliseconds(400));
            auto *confirm = rig.window->findChild<MvButton *>(QStringLiteral("mv-confirm-ok"));
            QVERIFY(confirm && confirm->isVisible());
            rig.click(confirm);
            // The reader reads on, and says why it no longer edits; the document's copy in the
            // workspace, which its card shows, holds the server's text again (a save still on its
            // way is left to its answer).
            QLabel *note = nullptr;
            QTRY_VERIFY((note = screen->findChild<QLabel *>(QStringLiteral("document-read-only-note"))) && note->isVisible());
            QCOMPARE(note->text(), QStringLiteral("Your access changed: you can read this document but no longer edit it."));
            if (!slow) QCOMPARE(rig.c->documents().at(0).content(), QStringLiteral("<p>x</p>"));
        }
        if (close) {
            // Nothing holds it any more: the card's Close closes.
            QTRY_VERIFY((close = screen->findChild<MvButton *>(prefix + QStringLiteral("close"))) && close->isVisible());
            rig.click(close);
            if (tab) QTRY_VERIFY(!tabs.tabs().byUid(uid));
            else QTRY_VERIFY(!route || route->isPopped());
        }
    }

    // Ben deletes his document while Ana's typing in its tab was held by the server: the tab holds
    // it as a draft that can no longer be saved. Signing out from the account menu asks first, with
    // the document named as it was and the reason that holds, Cancel first: Return keeps the
    // session, the tab and the draft. "Sign out and lose them" signs out.
    void signingOutAsksWhileADraftCannotBeSaved() {
        BenShares shares = bensDocument();
        ContentWindow rig(false, [&](ContentRig &content) { shares.seed(content); }, true);
        shares.serve(rig.content, *rig.c);
        QPointer<DocumentReader> reader = qobject_cast<DocumentReader *>(rig.openSurface(QStringLiteral("document tab")));
        QVERIFY(reader);
        QTRY_VERIFY(reader->editor() && reader->editor()->showsEditor());
        QPointer<ResourceEditor> editor = reader->editor();
        rig.typeInto(*editor, QStringLiteral("!"));
        detach(editor->flush());
        QTRY_VERIFY(!requestsTo(rig.content.server, "PUT", "/api/documents/d1").isEmpty());
        QTRY_VERIFY(!editor->hasUnpersisted());
        rig.content.clock.advance(std::chrono::seconds(5));
        shares.deleteDocument();
        QTRY_COMPARE(rig.c->lastEventName().value_or(QString()), QStringLiteral("document:deleted"));
        rig.content.clock.advance(std::chrono::seconds(1));
        QTRY_VERIFY(editor && editor->strandedDraft());

        rig.signOutFromAccountMenu();
        MvButton *cancel = nullptr;
        for (int i = 0; i < 100 && !rig.window->findChild<MvButton *>(QStringLiteral("mv-confirm-cancel")); ++i)
            rig.shell.advance(std::chrono::milliseconds(100));
        QTRY_VERIFY((cancel = rig.window->findChild<MvButton *>(QStringLiteral("mv-confirm-cancel"))) && cancel->isVisible());
        QVERIFY(cancel->hasFocus());
        QWidget *question = cancel;
        while (question && !qobject_cast<MvDialog *>(question)) question = question->parentWidget();
        QVERIFY(question);
        QCOMPARE(question->findChild<QLabel *>(QStringLiteral("mv-dialog-title"))->text(), QuitGuard::signOutTitle());
        const QString message = question->findChild<QLabel *>(QStringLiteral("mv-dialog-message"))->text();
        QCOMPARE(message, QStringLiteral("These are no longer available to you, so what you typed in them exists only in "
                                         "memory: “\u2068Doc\u2069”. Cancel to copy them."));
        QTest::keyClick(rig.window->windowHandle(), Qt::Key_Return);
        rig.shell.advance(std::chrono::milliseconds(600));
        QTRY_VERIFY(!rig.window->findChild<MvButton *>(QStringLiteral("mv-confirm-cancel")));
        QVERIFY(rig.c->user());
        QVERIFY(reader && editor && editor->strandedDraft());
        QCOMPARE(editor->session()->currentHtml(), QStringLiteral("<p>x!</p>"));

        rig.signOutFromAccountMenu();
        MvButton *lose = nullptr;
        QTRY_VERIFY((lose = rig.window->findChild<MvButton *>(QStringLiteral("mv-confirm-ok"))) && lose->isVisible());
        QCOMPARE(lose->label(), QuitGuard::signOutAnywayText());
        rig.click(lose);
        QTRY_VERIFY(!rig.c->user());
    }

    // Ben deletes his document while Ana is still typing into its tab (the native editor holds her
    // last key until she pauses), and the server then refuses the save it was holding back: the tab
    // offers everything she typed once she pauses, and no toast says it is kept in Settings → Sync
    // as well.
    void aSaveRefusedWhileTypingIsHeldIsOfferedWhereItWasTyped() {
        BenShares shares = bensDocument();
        ContentWindow rig(false, [&](ContentRig &content) { shares.seed(content); });
        shares.serve(rig.content, *rig.c);
        QPointer<DocumentReader> reader = qobject_cast<DocumentReader *>(rig.openSurface(QStringLiteral("document tab")));
        QVERIFY(reader);
        QTRY_VERIFY(reader->editor() && reader->editor()->showsEditor());
        QPointer<ResourceEditor> editor = reader->editor();
        rig.typeInto(*editor, QStringLiteral("!"));
        detach(editor->flush());
        QTRY_VERIFY(!requestsTo(rig.content.server, "PUT", "/api/documents/d1").isEmpty());
        QTRY_VERIFY(!editor->hasUnpersisted());
        QTest::keyClick(rig.window->windowHandle(), '?');
        QVERIFY(editor->session()->hostDirty());
        rig.content.clock.advance(std::chrono::seconds(5));
        shares.deleteDocument();
        QTRY_VERIFY(rig.c->documents().empty());
        // The queue tries the held save again; the server refuses it and what it held is kept.
        for (int i = 0; i < 60 && rig.c->keptDrafts().empty(); ++i) {
            rig.content.clock.advance(std::chrono::milliseconds(500));
            QTest::qWait(10);
        }
        QVERIFY(!rig.c->keptDrafts().empty());
        QVERIFY(editor && editor->typingHeld());
        // The toast that would name it, if one is shown.
        const auto keptToast = [&] {
            const MvToast *toast = MvToast::current(rig.window.get());
            return toast && toast->message().startsWith(QStringLiteral("Couldn't save what you typed")) ? toast->message()
                                                                                                     : QString();
        };
        rig.shell.advance(std::chrono::milliseconds(100));
        QVERIFY2(keptToast().isEmpty(), qPrintable(keptToast()));
        // Her pause: the tab's card offers all of it.
        detach(editor->flush());
        rig.shell.advance(std::chrono::milliseconds(ResourceEditor::kTypingPauseMs + 200));
        MvButton *copy = nullptr;
        QTRY_VERIFY((copy = reader->findChild<MvButton *>(QStringLiteral("document-unavailable-copy-draft"))) && copy->isVisible());
        QVERIFY2(keptToast().isEmpty(), qPrintable(keptToast()));
        rig.click(copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("<p>x!?</p>"));
    }

    // What Ana typed into a document whose tab she closed is refused once Ben takes the share back
    // (as the server does it), and kept on this device. She signs out (nothing only memory holds:
    // no question) and signs in again on the card: the kept draft is said again, its text to copy,
    // and Settings → Sync still offers it. Ben signing in on the same device is told nothing of it,
    // and Ana, signing in after him, is told again.
    void aKeptDraftIsShownAfterTheNextSignInToItsAccount() {
        const QString typed = QStringLiteral("<p>x!</p>");
        BenShares shares = bensDocument();
        ContentWindow rig(false, [&](ContentRig &content) { shares.seed(content); });
        shares.serve(rig.content, *rig.c);
        keepRefusedTyping(rig, shares);
        if (QTest::currentTestFailed()) return;
        const QString keptId = rig.c->keptDrafts().front().id;
        const QString notice = QStringLiteral("Couldn't save what you typed in “\u2068Doc\u2069”: it no longer exists. It's kept in Settings → Sync.");
        MvToast *refused = nullptr;
        QTRY_VERIFY((refused = MvToast::current(rig.window.get())) && refused->message() == notice);
        const QPointer<MvToast> first = refused;

        const auto signOutAndIn = [&](const QString &email) {
            rig.signOutFromAccountMenu();
            QVERIFY(!rig.window->findChild<MvButton *>(QStringLiteral("mv-confirm-cancel")));
            QTRY_VERIFY(!rig.c->user());
            rig.signInOnCard(email);
            rig.shell.advance(std::chrono::milliseconds(400));
        };
        signOutAndIn(QStringLiteral("ana@example.com"));
        if (QTest::currentTestFailed()) return;
        MvToast *toast = nullptr;
        QTRY_VERIFY((toast = MvToast::current(rig.window.get())) && toast != first && toast->hasAction());
        QCOMPARE(toast->message(), notice);
        QGuiApplication::clipboard()->clear();
        auto *copy = toast->findChild<MvButton *>();
        QVERIFY(copy);
        rig.click(copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), typed);
        QCOMPARE(int(rig.c->keptDrafts().size()), 1);
        rig.frame->tabs().reviewActions();
        rig.shell.advance(std::chrono::milliseconds(400));
        MvButton *offered = nullptr;
        QTRY_VERIFY((offered = rig.window->findChild<MvButton *>(QStringLiteral("kept-copy-") + keptId)) && offered->isVisible());
        QTest::keyClick(rig.window->windowHandle(), Qt::Key_Escape);
        rig.shell.advance(std::chrono::milliseconds(600));

        signOutAndIn(QStringLiteral("ben@example.com"));
        if (QTest::currentTestFailed()) return;
        QVERIFY(rig.c->keptDrafts().empty());
        QVERIFY(!rig.c->hasKeptDraftNotices());
        rig.shell.advance(std::chrono::milliseconds(600));
        QVERIFY(!MvToast::current(rig.window.get()) || MvToast::current(rig.window.get())->message() != notice);

        signOutAndIn(QStringLiteral("ana@example.com"));
        if (QTest::currentTestFailed()) return;
        QTRY_VERIFY((toast = MvToast::current(rig.window.get())) && toast->message() == notice);
    }

    // Ana edits Ben's task in the task form ("Edit task" in its detail) when Ben takes back the
    // share of its group, as the server does it: the form keeps her title and description,
    // read-only, with Copy draft and Discard draft; Escape and Cancel leave it open and say why, and
    // quitting or signing out would ask about it, the task named as it was. Copied, the texts stay
    // shown, nothing is asked about and the form closes; discarded (it asks first), the form says
    // the task is gone.
    void editTaskKeepsWhatWasTypedWhenTheTaskGoes_data() {
        QTest::addColumn<bool>("copy");
        QTest::newRow("copied") << true;
        QTest::newRow("discarded") << false;
    }
    void editTaskKeepsWhatWasTypedWhenTheTaskGoes() {
        QFETCH(bool, copy);
        const Json taskRow{{"id", "t1"},       {"userId", "u2"},     {"groupId", "g1"},
                           {"title", "Plan"},  {"status", "pending"}, {"description", "Short"},
                           {"updatedAt", "2026-01-01T00:00:00.000Z"}};
        BenShares shares(taskRow, editorsDocumentJson(QStringLiteral("<p>x</p>"), 3));
        ContentWindow rig(false, [&](ContentRig &content) { shares.seed(content); }, true);
        shares.serve(rig.content, *rig.c);
        QPointer<QWidget> detail = rig.openSurface(QStringLiteral("task detail"));
        QVERIFY(detail);
        auto *edit = detail->findChild<QWidget *>(QStringLiteral("task-detail-edit"));
        QTRY_VERIFY(edit && edit->isVisible());
        rig.click(edit);
        rig.shell.advance(std::chrono::milliseconds(400));
        QPointer<TaskForm> form = rig.window->findChild<TaskForm *>();
        QVERIFY(form && form->isVisible());
        auto *title = form->findChild<MvTextField *>(QStringLiteral("task-form-title"));
        auto *description = form->findChild<MvTextField *>(QStringLiteral("task-form-description"));
        QVERIFY(title && description);
        rig.click(title->editor());
        QTest::keyClick(rig.window->windowHandle(), Qt::Key_End);
        for (const QChar c : QStringLiteral(" launch")) QTest::keyClick(rig.window->windowHandle(), c.toLatin1());
        rig.click(description->editor());
        QTest::keyClick(rig.window->windowHandle(), Qt::Key_End);
        for (const QChar c : QStringLiteral(" note")) QTest::keyClick(rig.window->windowHandle(), c.toLatin1());
        QCOMPARE(title->text(), QStringLiteral("Plan launch"));
        QCOMPARE(description->text(), QStringLiteral("Short note"));

        shares.removeShare(true);
        QTRY_COMPARE(rig.c->lastEventName().value_or(QString()), QStringLiteral("share:revoked"));
        rig.content.clock.advance(std::chrono::seconds(1));
        QTRY_VERIFY(rig.c->tasks().empty());
        rig.shell.settle();
        QVERIFY(form && form->holdsStrandedText());
        QWidget *stranded = form->findChild<QWidget *>(QStringLiteral("task-form-stranded"));
        QVERIFY(stranded && stranded->isVisible());
        QVERIFY(title->isVisible() && !title->isFieldEnabled());
        QCOMPARE(title->text(), QStringLiteral("Plan launch"));
        QCOMPARE(description->text(), QStringLiteral("Short note"));
        QVERIFY(!form->findChild<QWidget *>(QStringLiteral("task-form-unavailable"))->isVisible());
        const UnsavedWork &unsaved = rig.shell.context->unsavedWork();
        QCOMPARE(QuitGuard::questionText(unsaved.held()),
                 QStringLiteral("These are no longer available to you, so what you typed in them exists only in memory: "
                                "“\u2068Plan\u2069”. Cancel to copy them."));
        // Leaving is refused with what to do.
        QTest::keyClick(rig.window->windowHandle(), Qt::Key_Escape);
        rig.shell.advance(std::chrono::milliseconds(400));
        QVERIFY(form && form->isVisible());
        rig.click(form->findChild<QWidget *>(QStringLiteral("task-form-cancel")));
        rig.shell.advance(std::chrono::milliseconds(400));
        QVERIFY(form && form->isVisible());
        QVERIFY(MvToast::current(rig.window.get()));
        QCOMPARE(MvToast::current(rig.window.get())->message(),
                 QStringLiteral("This draft can no longer be saved here. Copy it or discard it before closing."));
        if (copy) {
            rig.click(form->findChild<QWidget *>(QStringLiteral("task-form-copy-draft")));
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Plan launch\n\nShort note"));
            QCOMPARE(title->text(), QStringLiteral("Plan launch"));
            QVERIFY(unsaved.held().isEmpty());
            rig.click(form->findChild<QWidget *>(QStringLiteral("task-form-cancel")));
            rig.shell.advance(std::chrono::milliseconds(600));
            QTRY_VERIFY(!form || !form->isVisible());
            return;
        }
        rig.click(form->findChild<QWidget *>(QStringLiteral("task-form-discard-draft")));
        rig.shell.advance(std::chrono::milliseconds(400));
        auto *ok = rig.window->findChild<MvButton *>(QStringLiteral("mv-confirm-ok"));
        QVERIFY(ok && ok->isVisible());
        rig.click(ok);
        rig.shell.advance(std::chrono::milliseconds(400));
        QTRY_VERIFY(form->findChild<QWidget *>(QStringLiteral("task-form-unavailable"))->isVisible());
        QVERIFY(!form->holdsStrandedText());
        QVERIFY(unsaved.held().isEmpty());
        rig.click(form->findChild<QWidget *>(QStringLiteral("task-form-unavailable-close")));
        rig.shell.advance(std::chrono::milliseconds(600));
        QTRY_VERIFY(!form || !form->isVisible());
    }

    // A document Ana created in another session arrives over the realtime link: opened at once,
    // without a refresh, its content is edited, not read.
    void aDocumentMadeElsewhereOpensEditable() {
        BenShares shares = bensDocument();
        ContentWindow rig(false, [&](ContentRig &content) { shares.seed(content); });
        shares.serve(rig.content, *rig.c);
        const Json made{{"id", "d2"},          {"userId", "u1"},     {"title", "Fresh"},
                        {"content", "<p>new</p>"}, {"contentRevision", 1}, {"createdAt", "2026-03-01T00:00:00.000Z"},
                        {"updatedAt", "2026-03-01T00:00:00.000Z"}, {"status", "draft"}, {"linkedGroupIds", Json::array()}};
        // Ana's own document: the server answers her capability check for it as the owner's.
        rig.content.server.setDefaultHandler([&shares, made](const RecordedRequest &r) {
            if (r.path() == "/api/client-capabilities") {
                const Json body = bodyOf(r);
                if (body.is_object() && body.contains("documents") && body["documents"] == Json::array({"d2"}))
                    return ok(Json{{"documents", Json::array({Json{{"id", "d2"}, {"canRead", true}, {"canEdit", true}, {"role", "owner"}}})}});
            }
            return shares.answer(r);
        });
        shares.ws.sendText(QString::fromStdString(jsonText(
            Json{{"event", "document:created"}, {"data", made}, {"actorOrigin", Json{{"kind", "human"}, {"userId", "u1"}}}})));
        QTRY_VERIFY(std::any_of(rig.c->documents().begin(), rig.c->documents().end(),
                                [](const TaskDocument &d) { return d.id() == QLatin1String("d2"); }));
        QTRY_VERIFY(rig.c->canEditDocument(QStringLiteral("d2")));
        for (const TaskDocument &d : rig.c->documents())
            if (d.id() == QLatin1String("d2")) rig.frame->tabs().openDocumentTab(d);
        rig.shell.advance(std::chrono::milliseconds(400));
        auto *reader = rig.window->findChild<DocumentReader *>();
        QVERIFY(reader);
        QTRY_VERIFY(reader->editor() && reader->editor()->showsEditor());
    }

    // A click 20 px under the only short paragraph of a document tab or a task detail, still in
    // the content's part of the page, puts the caret at the end of the text: the next keys go there.
    void aClickUnderShortContentPutsTheCaretAtItsEnd_data() {
        QTest::addColumn<QString>("surface");
        QTest::newRow("document tab") << QStringLiteral("document tab");
        QTest::newRow("task tab") << QStringLiteral("task tab");
    }
    void aClickUnderShortContentPutsTheCaretAtItsEnd() {
        QFETCH(QString, surface);
        const Json taskRow{{"id", "t1"},   {"userId", "u2"},      {"groupId", "g1"},
                           {"title", "T"}, {"status", "pending"}, {"content", "<p>x</p>"},
                           {"updatedAt", "2026-01-01T00:00:00.000Z"}};
        Json documentRow = editorsDocumentJson(QStringLiteral("<p>x</p>"), 3);
        documentRow["userId"] = "u2";
        BenShares shares(taskRow, documentRow);
        ContentWindow rig(false, [&](ContentRig &content) { shares.seed(content); });
        shares.serve(rig.content, *rig.c);
        QPointer<QWidget> screen = rig.openSurface(surface);
        ResourceEditor *editor = nullptr;
        QTRY_VERIFY((editor = ContentWindow::editorOf(screen)) && editor->showsEditor() && editor->host());
        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        QWidget *view = editor->host()->view();
        QVERIFY(view);
        const QPoint below = view->mapTo(rig.window.get(), QPoint(30, view->height() + 20));
        QVERIFY2(QApplication::focusWidget() == nullptr || !editor->isAncestorOf(QApplication::focusWidget()),
                 "the editor had the keyboard already");
        QTest::mouseMove(rig.window->windowHandle(), below);
        QTest::mousePress(rig.window->windowHandle(), Qt::LeftButton, {}, below);
        QTest::mouseRelease(rig.window->windowHandle(), Qt::LeftButton, {}, below);
        rig.shell.settle();
        for (const char c : {'y', 'z'}) QTest::keyClick(rig.window->windowHandle(), c);
        rig.shell.advance(std::chrono::milliseconds(2000));
        detach(editor->flush());
        QTRY_COMPARE(editor->session()->currentHtml(), QStringLiteral("<p>xyz</p>"));
    }

    // Typing stored on this device, its document tab closed before the server refused it (Ben takes
    // the share back, as the server does it): the moment it is refused a toast names the document
    // and copies the text; Settings → Sync offers it to copy or discard and does not say "No pending
    // changes." while it is kept; after a restart it is still there, until it is discarded.
    void refusedTypingIsKeptAcrossARestart() {
        const QString typed = QStringLiteral("<p>x!</p>");
        BenShares shares = bensDocument();
        ContentWindow rig(false, [&](ContentRig &content) { shares.seed(content); });
        shares.serve(rig.content, *rig.c);
        keepRefusedTyping(rig, shares);
        if (QTest::currentTestFailed()) return;
        const QString keptId = rig.c->keptDrafts().front().id;
        QVERIFY(rig.c->queue()->operations().empty());
        QGuiApplication::clipboard()->clear();
        MvToast *toast = nullptr;
        QTRY_VERIFY((toast = MvToast::current(rig.window.get())) && toast->hasAction());
        QCOMPARE(toast->message(),
                 QStringLiteral("Couldn't save what you typed in “\u2068Doc\u2069”: it no longer exists. It's kept in Settings → Sync."));
        auto *toastCopy = toast->findChild<MvButton *>();
        QVERIFY(toastCopy);
        rig.click(toastCopy);
        QCOMPARE(QGuiApplication::clipboard()->text(), typed);
        QTRY_COMPARE(rig.c->syncState(), SyncState::error);

        const auto openSync = [&]() -> SyncSettingsPanel * {
            rig.frame->tabs().reviewActions();
            rig.shell.advance(std::chrono::milliseconds(400));
            return rig.window->findChild<SyncSettingsPanel *>();
        };
        const auto statusOf = [](SyncSettingsPanel *panel) {
            auto *status = panel->findChild<SettingsText *>(QStringLiteral("sync-status"));
            return status ? status->text() : QString();
        };
        SyncSettingsPanel *panel = openSync();
        QVERIFY(panel);
        QCOMPARE(statusOf(panel), QStringLiteral("Something you typed couldn't be saved on the server. Copy it or discard it below."));
        QGuiApplication::clipboard()->clear();
        MvButton *copy = nullptr;
        QTRY_VERIFY((copy = panel->findChild<MvButton *>(QStringLiteral("kept-copy-") + keptId)) && copy->isVisible());
        rig.click(copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), typed);

        // The next start holds it still, sealed in the store.
        rig.restart();
        QCOMPARE(int(rig.c->keptDrafts().size()), 1);
        panel = openSync();
        QVERIFY(panel);
        QCOMPARE(statusOf(panel), QStringLiteral("Something you typed couldn't be saved on the server. Copy it or discard it below."));
        MvButton *discard = nullptr;
        QTRY_VERIFY((discard = panel->findChild<MvButton *>(QStringLiteral("kept-discard-") + keptId)) && discard->isVisible());
        rig.click(discard);
        // It asks first.
        rig.shell.advance(std::chrono::milliseconds(400));
        auto *ok = rig.window->findChild<MvButton *>(QStringLiteral("mv-confirm-ok"));
        QVERIFY(ok && ok->isVisible());
        rig.click(ok);
        QTRY_VERIFY(rig.c->keptDrafts().empty());
        QTRY_COMPARE(statusOf(panel), QStringLiteral("No pending changes."));
        QVERIFY(!panel->findChild<MvButton *>(QStringLiteral("kept-copy-") + keptId));
        rig.restart();
        QVERIFY(rig.c->keptDrafts().empty());
    }

    // Ben deletes the document Ana is typing in; the save she made is refused (404) and its text
    // kept, and the reader, finding the document gone, takes the draft back from the queue. The
    // load that follows is written as the snapshot, which reads the queue's receipts; the Sync
    // card and the top bar read them too, and a restart reads the journal written since. Every
    // one of them must find the queue's own records, and the text on the device.
    void aDraftTakenBackAfterItWasKeptLeavesTheJournalWhole() {
        const QString typed = QStringLiteral("<p>x!</p>");
        BensDocumentInTheReader ben;
        ContentWindow &rig = ben.rig;
        BenShares &shares = ben.shares;
        QPointer<DocumentReader> reader = ben.reader;
        QVERIFY(reader);
        QTRY_VERIFY(reader->editor() && reader->editor()->showsEditor());
        QPointer<ResourceEditor> editor = reader->editor();
        // Deleted on the server before the save arrives; Ana's workspace still has it.
        shares.documentShared = false;
        rig.typeInto(*editor, QStringLiteral("!"));
        detach(editor->flush());
        QTRY_COMPARE(int(rig.c->keptDrafts().size()), 1);
        shares.deleteDocument();
        QTRY_COMPARE(rig.c->lastEventName().value_or(QString()), QStringLiteral("document:deleted"));
        rig.content.clock.advance(std::chrono::seconds(1));
        QTRY_VERIFY(editor && editor->strandedDraft());
        QCOMPARE(editor->session()->currentHtml(), typed);
        // The load's snapshot is written: it reads what the queue acknowledged.
        const WorkspaceScope scope{rig.content.server.url(), QStringLiteral("u1")};
        const auto storedDocuments = [&]() -> std::optional<size_t> {
            const std::optional<Json> snapshot = waitResult(rig.content.store->read(scope, QStringLiteral("snapshot")));
            if (!snapshot || !snapshot->contains("documents")) return std::nullopt;
            return (*snapshot)["documents"].size();
        };
        for (int i = 0; i < 20 && storedDocuments() != std::optional<size_t>(0); ++i) {
            rig.content.clock.advance(std::chrono::milliseconds(500));
            QTest::qWait(20);
        }
        QCOMPARE(storedDocuments(), std::optional<size_t>(0));
        QVERIFY(rig.c->queue()->acknowledgedReceipts().empty());
        // The text stays on the device, named as it was.
        const std::vector<KeptDraft> kept = rig.c->keptDrafts();
        QCOMPARE(int(kept.size()), 1);
        QCOMPARE(jsonString(kept.front().fields["content"]), typed);
        QCOMPARE(kept.front().label.value_or(QString()), QStringLiteral("Doc"));
        rig.frame->tabs().reviewActions();
        rig.shell.advance(std::chrono::milliseconds(400));
        QVERIFY(rig.window->findChild<SyncSettingsPanel *>());
        rig.restart();
        QVERIFY(!rig.c->journalUnreadable());
        QCOMPARE(int(rig.c->keptDrafts().size()), 1);
        QCOMPARE(jsonString(rig.c->keptDrafts().front().fields["content"]), typed);
    }

    // A draft an editor took back is on the device twice over while it is stranded: in the
    // editor and as a kept draft. Discarding it in the editor lets both go; the right coming back
    // records it in the queue again, and the kept copy then goes, its part done.
    void aTakenBackDraftLetsItsDeviceCopyGo_data() {
        QTest::addColumn<bool>("discard");
        QTest::newRow("discarded in the reader") << true;
        QTest::newRow("recorded again once the right is back") << false;
    }
    void aTakenBackDraftLetsItsDeviceCopyGo() {
        QFETCH(bool, discard);
        const QString typed = QStringLiteral("<p>x!</p>");
        BensDocumentInTheReader ben;
        ContentWindow &rig = ben.rig;
        QPointer<DocumentReader> reader = ben.reader;
        QVERIFY(reader);
        QTRY_VERIFY(reader->editor() && reader->editor()->showsEditor());
        QPointer<ResourceEditor> editor = reader->editor();
        rig.typeInto(*editor, QStringLiteral("!"));
        detach(editor->flush());
        // Stored, sent, and held back by the server (503): answered, not on its way any more.
        QTRY_VERIFY(!editor->hasUnpersisted());
        QTRY_VERIFY([&] {
            for (const PendingOperation &op : rig.c->queue()->operations())
                if (op.resourceId() == QStringLiteral("d1") && op.attempts() > 0) return true;
            return false;
        }());
        ContentRig::loseEditRightOf(*rig.c, false, false);
        QTRY_VERIFY(editor && editor->strandedDraft());
        QTRY_COMPARE(int(rig.c->keptDrafts().size()), 1);
        if (discard) {
            MvButton *button = nullptr;
            QTRY_VERIFY((button = reader->findChild<MvButton *>(QStringLiteral("editor-discard-draft"))) && button->isVisible());
            rig.click(button);
            rig.shell.advance(std::chrono::milliseconds(400));
            auto *ok = rig.window->findChild<MvButton *>(QStringLiteral("mv-confirm-ok"));
            QVERIFY(ok && ok->isVisible());
            rig.click(ok);
            QTRY_VERIFY(rig.c->keptDrafts().empty());
            QVERIFY(!rig.c->queue()->unsentContent(PendingKind::document, QStringLiteral("d1")));
            rig.restart();
            QVERIFY(rig.c->keptDrafts().empty());
            return;
        }
        rig.c->m_access.documentCapabilities.insert(QStringLiteral("d1"), Json{{"id", "d1"}, {"canEdit", true}});
        emit rig.c->changed();
        QTRY_VERIFY(rig.c->keptDrafts().empty());
        bool queuedAgain = false;
        for (const PendingOperation &op : rig.c->queue()->operations())
            queuedAgain = queuedAgain || (op.resourceId() == QStringLiteral("d1") && op.patch().value("content", Json()) == Json(typed));
        QVERIFY(queuedAgain);
        QVERIFY(editor && !editor->strandedDraft());
    }

    // Typing an open editor takes back once its item is gone (or its save refused) is on the device
    // a moment later: a process killed with SIGKILL right after the take-back leaves it in the
    // journal, and the next start offers it (Settings -> Sync) with the text and the item's name.
    // The test runs itself as the child that is killed (ZID_TAKEN_BACK_FOLDER set).
    void aDraftTakenBackSurvivesAKill_data() {
        QTest::addColumn<QString>("road");
        QTest::newRow("document deleted while its save waits") << QStringLiteral("document queued");
        QTest::newRow("document save refused, then the document goes") << QStringLiteral("document refused");
        QTest::newRow("task unshared while its save waits") << QStringLiteral("task queued");
    }
    void aDraftTakenBackSurvivesAKill() {
        QFETCH(QString, road);
        if (qEnvironmentVariableIsSet("ZID_TAKEN_BACK_FOLDER")) {
            takeBackThenWaitForTheKill(road, qEnvironmentVariable("ZID_TAKEN_BACK_FOLDER"));
            return;
        }
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZID_TAKEN_BACK_FOLDER"), folder.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("tst_content_editors"),
                     QStringLiteral("aDraftTakenBackSurvivesAKill:") + QString::fromLatin1(QTest::currentDataTag())});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        QDeadlineTimer deadline(120000);
        while (!out.contains("taken back\n") && child.state() == QProcess::Running && !deadline.hasExpired()) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
        }
        QVERIFY2(out.contains("taken back\n"), out.constData());
        child.kill(); // SIGKILL: nothing of the process runs after this
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        std::optional<QUrl> origin;
        for (const QByteArray &line : out.split('\n'))
            if (line.startsWith("origin ")) origin = QUrl(QString::fromLatin1(line.mid(7)));
        QVERIFY(origin);

        // The next start, from the same folder and keys.
        FakeClock clock;
        auto secrets = std::make_shared<FileSecretStore>(folder.path() + QStringLiteral("/secrets.json"));
        ZidurezController::Options options;
        options.workspaceStore = std::make_shared<EncryptedWorkspaceStore>(folder.path() + QStringLiteral("/store"), secrets);
        options.workspaceOrigin = *origin;
        options.clock = &clock;
        auto repo = std::make_shared<HttpZidurezRepository>(origin->toString(), std::make_shared<MemorySecureSecretStore>(),
                                                            false, nullptr, &clock);
        OpenController next(repo, options);
        next.m_session.user = userU1();
        next.m_session.phase = ZidurezPhase::ready;
        activateQueueOf(next);
        const std::vector<KeptDraft> kept = next.keptDrafts();
        QCOMPARE(int(kept.size()), 1);
        QCOMPARE(jsonString(kept.front().fields["content"]), QStringLiteral("<p>x!</p>"));
        QCOMPARE(kept.front().label.value_or(QString()),
                 road.startsWith(QLatin1String("task")) ? QStringLiteral("T") : QStringLiteral("Doc"));
        next.dispose();
    }

    // The editor's last typing, still held by the native host, is stored when the editor goes:
    // deleted at once, or taken down with its page a turn later as a tab's page is when the
    // language changes. The task editor's save carries the content it started from.
    void typingHeldWhenTheEditorGoesIsStored_data() {
        QTest::addColumn<bool>("task");
        QTest::addColumn<bool>("withPage");
        QTest::newRow("document, deleted") << false << false;
        QTest::newRow("document, page taken down") << false << true;
        QTest::newRow("task, deleted") << true << false;
        QTest::newRow("task, page taken down") << true << true;
    }
    void typingHeldWhenTheEditorGoesIsStored() {
        QFETCH(bool, task);
        QFETCH(bool, withPage);
        EditorsRig rig;
        rig.content.setDocuments({TaskDocument::fromJson(editorsDocumentJson(QStringLiteral("<p>x</p>"), 3))});
        rig.c().m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{TaskItem::fromJson(
            Json{{"id", "t1"}, {"userId", "u1"}, {"title", "T"}, {"status", "pending"}, {"content", "<p>x</p>"},
                 {"updatedAt", "2026-01-01T00:00:00.000Z"}})});
        rig.content.server.setDefaultHandler([](const RecordedRequest &) { return ok(Json::object()); });
        QPointer<QWidget> page = new QWidget(rig.ui.root.get());
        page->resize(rig.ui.root->size());
        page->show();
        ResourceEditor::Options options;
        options.controller = rig.content.controller.get();
        options.documentId = task ? QStringLiteral("t1") : QStringLiteral("d1");
        options.shrinkWrap = true;
        ResourceEditor *editor = task ? new TaskContentEditor(options, page) : new ResourceEditor(options, page);
        editor->resize(page->size());
        editor->show();
        QTRY_VERIFY(editor->showsEditor());
        rig.typeInto(*editor, QStringLiteral("!"));
        if (withPage) page->deleteLater();
        else delete editor;
        rig.ui.settle();
        const QByteArray path = task ? QByteArray("/api/tasks/t1") : QByteArray("/api/documents/d1");
        QTRY_VERIFY(!rig.lastBody(path).is_null());
        const Json sent = rig.lastBody(path);
        QCOMPARE(sent.value("content", std::string()), std::string("<p>x!</p>"));
        if (task) QCOMPARE(sent["expectedFields"].value("content", std::string("?")), std::string("<p>x</p>"));
        else QCOMPARE(sent.value("expectedContentRevision", qint64(-1)), qint64(3));
        delete page;
    }

    // A change of language remakes the open document tab, and with it its editor; a window that goes
    // takes the tab down without hiding it first, so nothing is handed over on the way out. Either
    // way what the editor still held is stored, not lost with it: the native editor's pending typing,
    // and the typing a web page hands over only after its host is gone.
    void languageChangeStoresTheTypingOfAnOpenTab_data() {
        QTest::addColumn<bool>("web");
        QTest::addColumn<bool>("languageChange");
        QTest::newRow("native editor, language change") << false << true;
        QTest::newRow("native editor, frame deleted") << false << false;
        QTest::newRow("web editor, frame deleted") << true << false;
    }
    void languageChangeStoresTheTypingOfAnOpenTab() {
        QFETCH(bool, web);
        QFETCH(bool, languageChange);
        ContentRig content;
        content.activate();
        content.grant({QStringLiteral("d1")});
        content.setDocuments({TaskDocument::fromJson(editorsDocumentJson(QStringLiteral("<p>x</p>"), 3))});
        content.server.setDefaultHandler([](const RecordedRequest &) { return ok(Json::object()); });
        ContentController *controller = content.controller.get();
        ShellRig shell;
        shell.context->setController(std::move(content.controller), false);
        shell.run(shell.context->editorFlag().set(!web));
        setWebEditorAvailableForTest(web);
        auto window = std::make_unique<QWidget>();
        shell.context->environment().install(window.get());
        QPointer<WorkspaceFrame> frame = new WorkspaceFrame(shell.context.get(), controller, true, window.get());
        window->resize(1200, 800);
        frame->resize(1200, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        shell.settle();
        frame->tabs().openDocumentTab(controller->documents().at(0));
        shell.settle();
        ResourceEditor *editor = nullptr;
        QTRY_VERIFY((editor = frame->findChild<ResourceEditor *>()) && editor->showsEditor() && EditorsRig::hostOf(*editor));
        if (web) {
            auto *host = qobject_cast<ZidurezEditorHost *>(EditorsRig::hostOf(*editor));
            QVERIFY(host);
            WebPageMessages page{host, editor->session()->contentRevision(), QStringLiteral("d1"), editor->session()->epoch()};
            QVERIFY(page.ready());
            // The page holds typing it has not handed over yet.
            QVERIFY(page.send(QStringLiteral(R"({"type":"dirty","dirty":true})")));
            QVERIFY(editor->session()->hostDirty());
        } else {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
            NativeEditorHost *host = editor->host();
            host->editor().focusBlock(host->editor().index().textIds().first(), 1);
            shell.settle();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("!"));
            QVERIFY(editor->session()->hostDirty());
        }
        QVERIFY(requestsTo(content.server, "PUT", "/api/documents/d1").isEmpty());
        QPointer<ResourceEditor> gone(editor);
        QPointer<EditorSession> session = editor->session();
        if (languageChange) shell.context->localePrefs()->setLanguage(AppLanguage::spanish);
        else delete frame;
        QTRY_VERIFY(!gone);
        if (web) {
            // The page hands its typing over after its host went, as its answer to the flush; the
            // session that waits for it takes it.
            QVERIFY(session);
            session->capture(QStringLiteral("<p>x!</p>"));
            shell.advance(std::chrono::milliseconds(ZidurezEditorHost::kFlushWaitMs + 100));
        }
        QTRY_VERIFY(!requestsTo(content.server, "PUT", "/api/documents/d1").isEmpty());
        const QList<RecordedRequest> puts = requestsTo(content.server, "PUT", "/api/documents/d1");
        const Json sent = Json::parse(puts.last().body.toStdString(), nullptr, false);
        QCOMPARE(sent.value("content", std::string()), std::string("<p>x!</p>"));
        setWebEditorAvailableForTest(false);
        window.reset();
    }

    // After a conflict the content reads as the draft stands instead of a text saying the editor
    // cannot run here.
    void blockedContentReadsInPlace_data() {
        QTest::addColumn<bool>("web");
        QTest::newRow("native editor") << false;
        QTest::newRow("web editor") << true;
    }
    void blockedContentReadsInPlace() {
        QFETCH(bool, web);
        EditorsRig rig(web);
        rig.content.setDocuments({TaskDocument::fromJson(editorsDocumentJson(QStringLiteral("<p>x</p>"), 3))});
        auto editor = rig.editor(false, QStringLiteral("d1"));
        QTRY_VERIFY(editor->showsEditor());
        rig.makeConflict(*editor, QStringLiteral("<p>mine</p>"));
        QTRY_VERIFY(editor->blocked());
        QTRY_VERIFY(editor->findChild<QWidget *>(QStringLiteral("editor-read-only")));
        QCOMPARE(editor->fallbackText(), QString());
        QVERIFY(!EditorsRig::hostOf(*editor));
    }

    // A sync change while the user is on the status column or in the review leaves what they are
    // on in place: the focused button stays (and focused), the review's texts stay.
    void syncChangeLeavesTheStatusAndTheReviewInPlace() {
        EditorsRig rig;
        rig.content.setDocuments({TaskDocument::fromJson(editorsDocumentJson(QStringLiteral("<p>x</p>"), 3))});
        auto editor = rig.editor(false, QStringLiteral("d1"));
        QTRY_VERIFY(editor->showsEditor());
        rig.makeConflict(*editor, QStringLiteral("<p>mine</p>"));
        QPointer<MvButton> review;
        QTRY_VERIFY((review = editor->findChild<MvButton *>(QStringLiteral("editor-review-conflict"))));
        rig.ui.root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.ui.root.get()));
        review->setFocus();
        QVERIFY(review->hasFocus());
        emit rig.c().changed();
        rig.ui.settle();
        QVERIFY(review);
        QCOMPARE(editor->findChild<MvButton *>(QStringLiteral("editor-review-conflict")), review.data());
        QVERIFY(review->hasFocus());

        rig.content.server.setDefaultHandler([](const RecordedRequest &request) {
            if (request.method == "GET" && request.path() == "/api/documents/d1")
                return ok(editorsDocumentJson(QStringLiteral("<p>theirs</p>"), 5));
            return failure(503, QStringLiteral("later"));
        });
        QTest::mouseClick(review, Qt::LeftButton);
        EditorConflictDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = rig.ui.root->findChild<EditorConflictDialog *>()));
        QPointer<ZidurezRichContent> server = dialog->findChild<ZidurezRichContent *>(QStringLiteral("conflict-server"));
        QPointer<MvButton> reapply = dialog->findChild<MvButton *>(QStringLiteral("conflict-reapply"));
        QVERIFY(server && reapply);
        emit rig.c().changed();
        rig.ui.settle();
        QVERIFY(server && reapply);
        QVERIFY(dialog->available() && dialog->choicesEnabled());
    }

    // Discarding a recovered private draft, confirmed after a sync change rebuilt nothing, takes
    // the panel away and gives the editor back.
    void recoveredDraftDiscardedAcrossASyncChange() {
        EditorsRig rig;
        rig.content.setDocuments({TaskDocument::fromJson(editorsDocumentJson(QStringLiteral("<p>x</p>"), 3))});
        QVERIFY(waitResult(rig.c().saveEditorQuarantine(QStringLiteral("document"), QStringLiteral("d1"),
                                                        QStringLiteral("<p>private</p>"))));
        auto editor = rig.editor(false, QStringLiteral("d1"));
        EditorQuarantinePanel *panel = nullptr;
        QTRY_VERIFY((panel = editor->findChild<EditorQuarantinePanel *>()));
        QVERIFY(!editor->showsEditor());
        QTest::mouseClick(panel->findChild<MvButton *>(QStringLiteral("editor-quarantine-discard")), Qt::LeftButton);
        QPointer<MvButton> ok;
        QTRY_VERIFY((ok = rig.ui.root->findChild<MvButton *>(QStringLiteral("mv-confirm-ok"))));
        emit rig.c().changed();
        rig.ui.advanceMs(400);
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_VERIFY(!editor->findChild<EditorQuarantinePanel *>());
        QTRY_VERIFY(editor->showsEditor());
        QCOMPARE(editor->session()->currentHtml(), QStringLiteral("<p>x</p>"));
    }

    // The review reads both versions as rich text (made safe), lists the lines that differ, and
    // lets the draft be copied.
    void conflictReviewReadsBothVersionsAndTheirDifferences_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("added");
        QTest::newRow("a line changed, one added")
            << "<h2>Goals</h2><p>Ship in May</p><p>Call Ana</p>" << "<h2>Goals</h2><p>Ship in June</p><p>Call Ana</p><p>Hire two</p>"
            << QStringList{"Ship in May"} << QStringList{"Ship in June", "Hire two"};
        QTest::newRow("formatting only") << "<p>Ship</p>" << "<p><strong>Ship</strong></p>" << QStringList{} << QStringList{};
        QTest::newRow("draft without content") << "<p>a</p><ul><li><p>b</p></li></ul>" << "" << QStringList{"a", "b"}
                                               << QStringList{};
        QTest::newRow("script in the stored text") << "<p>ok</p><script>alert(1)</script>" << "<p>ok</p>" << QStringList{}
                                                   << QStringList{};
    }
    void conflictReviewReadsBothVersionsAndTheirDifferences() {
        QFETCH(QString, server);
        QFETCH(QString, draft);
        QFETCH(QStringList, removed);
        QFETCH(QStringList, added);
        EditorsRig rig;
        rig.content.setDocuments({TaskDocument::fromJson(editorsDocumentJson(QStringLiteral("<p>x</p>"), 3))});
        auto editor = rig.editor(false, QStringLiteral("d1"));
        QTRY_VERIFY(editor->session());
        EditorConflictDialog::Options options;
        options.controller = rig.content.controller.get();
        options.session = editor->session();
        options.kind = QStringLiteral("document");
        options.serverContent = server;
        options.draftContent = draft;
        EditorConflictDialog dialog(options, rig.ui.root.get());
        QVERIFY(dialog.available());
        for (const char *key : {"conflict-server", "conflict-draft"}) {
            auto *view = dialog.findChild<ZidurezRichContent *>(QLatin1String(key));
            QVERIFY(view);
            QString shown;
            for (RichMarkupView *markup : view->markupViews()) shown += markup->toPlainText();
            QVERIFY2(!shown.contains(u'<') && !shown.contains(QStringLiteral("alert")), qPrintable(shown));
        }
        const auto lines = [&dialog](const QString &key, const QString &sign) {
            QStringList texts;
            for (QLabel *label : dialog.findChildren<QLabel *>(key)) texts << label->text().mid(sign.size());
            return texts;
        };
        QCOMPARE(lines(QStringLiteral("conflict-removed"), QStringLiteral("− ")), removed);
        QCOMPARE(lines(QStringLiteral("conflict-added"), QStringLiteral("+ ")), added);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("conflict-same-text")) != nullptr, removed.isEmpty() && added.isEmpty());
        QTest::mouseClick(dialog.findChild<MvButton *>(QStringLiteral("conflict-copy-draft")), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), draft);
    }

    // A task window has no write queue of its own: its content editor says so instead of editing.
    void taskWindowHasNoContentEditing() {
        UiTestEnv ui{QSize(600, 400)};
        ui.showRoot();
        FakeClock clock;
        TaskWindowMirror::Parts parts;
        parts.taskId = QStringLiteral("t1");
        parts.windowId = QStringLiteral("1");
        parts.clock = &clock;
        TaskWindowMirror mirror(std::move(parts));
        Workspace::Fields fields;
        fields.tasks = {TaskItem::fromJson(Json{{"id", "t1"}, {"userId", "u1"}, {"title", "T"}, {"status", "pending"},
                                                {"content", "<p>body</p>"}})};
        mirror.applySnapshot(Json{{"epoch", 1},
                                  {"user", Json{{"id", "u1"}, {"name", "Ana"}}},
                                  {"caps", Json{{"edit", true}}},
                                  {"workspace", encodeWorkspace(Workspace(std::move(fields)))}});
        ResourceEditor::Options options;
        options.controller = &mirror;
        options.documentId = QStringLiteral("t1");
        TaskContentEditor editor(options, ui.root.get());
        editor.show();
        ui.settle();
        QVERIFY(!editor.showsEditor());
        QCOMPARE(editor.fallbackText(), QStringLiteral("Content editing isn't available here."));
        QVERIFY(editor.findChild<QLabel *>(QStringLiteral("editor-fallback")));
    }

    // A description written as HTML does not take the content editor away: the detail offers the
    // editor for the empty content and reads the description below it.
    void htmlDescriptionKeepsTheContentEditor() {
        EditorsRig rig;
        auto detail = rig.taskDetail(Json{{"id", "t1"}, {"userId", "u1"}, {"title", "T"}, {"status", "pending"},
                                          {"description", "<p>Rich <strong>notes</strong></p>"}});
        rig.ui.settle();
        QVERIFY(detail->findChild<TapToEditContent *>());
        auto *below = detail->findChild<QWidget *>(QStringLiteral("task-detail-html-description"));
        QVERIFY(below && below->isVisibleTo(detail.get()));
        NativeContentView *read = below->findChild<NativeContentView *>();
        QVERIFY(read);
        QCOMPARE(read->html(), QStringLiteral("<p>Rich <strong>notes</strong></p>"));
    }

    // Empty content that may be edited invites writing: "Tap to write", in lines as tall as those of
    // the text to come. Saved as pictures in each palette and language.
    void emptyContentInvitesWriting_data() { readerEditsInPlace_data(); }
    void emptyContentInvitesWriting() {
        QFETCH(QString, palette);
        QFETCH(QString, language);
        Localization shown({language});
        shown.apply();
        EditorsRig rig;
        rig.ui.env.setPalette(zidurezPaletteOrDark(palette));
        // The window's stock widgets (the page's scroll area) in the application's own style.
        StockStyle stock;
        StockStyleScope stockScope(rig.ui.root.get(), &stock);
        // The window in the theme's colours, as the application dresses it.
        rig.ui.root->setPalette(zidurezTheme(palette).widgetPalette);
        rig.ui.root->setAutoFillBackground(true);
        rig.ui.root->resize(900, 1000);
        auto detail = rig.taskDetail(Json{{"id", "t1"}, {"userId", "u1"}, {"title", "Plan the launch"}, {"status", "pending"},
                                          {"updatedAt", "2026-01-01T00:00:00.000Z"}});
        rig.ui.advanceMs(300);
        auto *invite = detail->findChild<MvTextLabel *>(QStringLiteral("content-tap-to-write"));
        QVERIFY(invite && invite->isVisibleTo(detail.get()));
        QCOMPARE(invite->text(), language == u"es" ? QStringLiteral("Toca para escribir") : QStringLiteral("Tap to write"));
        saveToGallery(rig.ui.root.get(), QStringLiteral("task-detail-tap-to-write-%1-%2").arg(language, palette));
    }

    // The task's content edited in place sits in the page's "task-inline-editor": the native editor
    // grows with the page, the web page fills a keyboard box of 55 % of the window, within 320..640,
    // that follows the window's height.
    void taskInlineEditorSitsInItsBox_data() {
        QTest::addColumn<bool>("web");
        QTest::newRow("native editor") << false;
        QTest::newRow("web editor") << true;
    }
    void taskInlineEditorSitsInItsBox() {
        QFETCH(bool, web);
        EditorsRig rig(web);
        auto detail = rig.taskDetail(Json{{"id", "t1"}, {"userId", "u1"}, {"title", "T"}, {"status", "pending"},
                                          {"content", "<p>x</p>"}, {"updatedAt", "2026-01-01T00:00:00.000Z"}});
        QTRY_VERIFY(detail->contentEditor() && detail->contentEditor()->showsEditor());
        auto *box = detail->findChild<QWidget *>(QStringLiteral("task-inline-editor"));
        QVERIFY(box && box->isAncestorOf(detail->contentEditor()));
        auto *keyboardBox = qobject_cast<EditorKeyboardBox *>(box);
        QCOMPARE(keyboardBox != nullptr, web);
        if (!web) return;
        QCOMPARE(keyboardBox->height(), 385);
        for (const auto &[window, height] : {std::pair{1400, 640}, std::pair{500, 320}}) {
            rig.ui.root->resize(900, window);
            detail->resize(rig.ui.root->size());
            rig.ui.settle();
            QCOMPARE(keyboardBox->height(), height);
        }
    }

    // A document created here is read under its temporary id; once the server confirms it, the
    // reader builds its editor again under the server's id and typing goes there.
    void readerFollowsAConfirmedTemporaryId() {
        EditorsRig rig;
        rig.content.grant({QStringLiteral("tmp_d1"), QStringLiteral("d1")});
        Json pending = editorsDocumentJson(QStringLiteral("<p>x</p>"), 0);
        pending["id"] = "tmp_d1";
        rig.content.setDocuments({TaskDocument::fromJson(pending)});
        DocumentReader reader(rig.c().documents().at(0), rig.content.controller.get(), {}, rig.ui.root.get());
        reader.resize(rig.ui.root->size());
        reader.show();
        QTRY_VERIFY(reader.editor() && reader.editor()->showsEditor());
        QCOMPARE(reader.editor()->objectName(), QStringLiteral("document-content-tmp_d1"));
        rig.c().m_creates.tmpIds.insert(QStringLiteral("tmp_d1"), QStringLiteral("d1"));
        rig.content.setDocuments({TaskDocument::fromJson(editorsDocumentJson(QStringLiteral("<p>x</p>"), 1))});
        emit rig.c().changed();
        rig.ui.settle();
        QCOMPARE(reader.liveId(), QStringLiteral("d1"));
        QTRY_VERIFY(reader.editor() && reader.editor()->showsEditor());
        QCOMPARE(reader.editor()->objectName(), QStringLiteral("document-content-d1"));
        QCOMPARE(reader.editor()->session()->resourceId(), QStringLiteral("d1"));
        rig.content.server.setDefaultHandler([](const RecordedRequest &) { return ok(Json::object()); });
        reader.editor()->session()->capture(QStringLiteral("<p>after</p>"));
        QTRY_VERIFY(!rig.lastBody("/api/documents/d1").is_null());
        QCOMPARE(rig.lastBody("/api/documents/d1").value("expectedContentRevision", qint64(-1)), qint64(1));
    }

    // While the private drafts are read the reader's native editor says so above the content; the
    // web editor's cover already stands in for the content, with no line above it.
    void checkingDraftsLineOnlyWithoutACover_data() {
        QTest::addColumn<bool>("web");
        QTest::newRow("native editor") << false;
        QTest::newRow("web editor") << true;
    }
    void checkingDraftsLineOnlyWithoutACover() {
        QFETCH(bool, web);
        QTemporaryDir folder;
        auto store = std::make_shared<HeldQuarantineStore>(
            std::make_shared<EncryptedWorkspaceStore>(folder.path(), std::make_shared<MemorySecureSecretStore>()));
        EditorsRig rig(web, store);
        rig.content.setDocuments({TaskDocument::fromJson(editorsDocumentJson(QStringLiteral("<p>x</p>"), 3))});
        DocumentReader reader(rig.c().documents().at(0), rig.content.controller.get(), {}, rig.ui.root.get());
        reader.resize(rig.ui.root->size());
        reader.show();
        rig.ui.settle();
        ResourceEditor *editor = reader.editor();
        QVERIFY(editor);
        QVERIFY(!editor->showsEditor());
        QCOMPARE(editor->statusLines().contains(QStringLiteral("Checking private drafts…")), !web);
        store->gate.complete();
        QTRY_VERIFY(editor->showsEditor());
        QVERIFY(!editor->statusLines().contains(QStringLiteral("Checking private drafts…")));
    }

    // The web editor in the reader takes 0.6 of the window's height, within 320..680.
    void readerWebEditorHeight_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("height");
        QTest::newRow("short window") << 400 << 320;
        QTest::newRow("between") << 1000 << 600;
        QTest::newRow("tall window") << 2000 << 680;
    }
    void readerWebEditorHeight() {
        QFETCH(int, window);
        QFETCH(int, height);
        QCOMPARE(DocumentReader::inlineWebEditorHeight(window), height);
    }

    // In a tab, the reader keeps the tab open exactly while its content holds typing not yet
    // stored on this device; a reader that is gone lets the tab go.
    void readerTabGuardFollowsUnstoredTyping() {
        EditorsRig rig;
        rig.content.setDocuments({TaskDocument::fromJson(editorsDocumentJson(QStringLiteral("<p>x</p>"), 3))});
        EntityTabGuard guard;
        DocumentReader::Options options;
        options.onClose = [] {};
        options.tabGuard = &guard;
        auto reader = std::make_unique<DocumentReader>(rig.c().documents().at(0), rig.content.controller.get(), options,
                                                       rig.ui.root.get());
        reader->resize(rig.ui.root->size());
        reader->show();
        QTRY_VERIFY(reader->editor() && reader->editor()->showsEditor());
        QVERIFY(guard.canClose());
        QPointer<EditorSession> session = reader->editor()->session();
        session->markHostDirty(true);
        QTRY_VERIFY(reader->contentUnpersisted());
        QVERIFY(!guard.canClose());
        session->markHostDirty(false);
        QTRY_VERIFY(!reader->contentUnpersisted());
        QVERIFY(guard.canClose());
        session->markHostDirty(true);
        QTRY_VERIFY(!guard.canClose());
        reader.reset();
        QVERIFY(guard.canClose());
    }

    // Switching the reader's blocker off empties its reason, on screen and in the write.
    void readerBlockerOffSendsAnEmptyReason() {
        EditorsRig rig;
        Json blocked = editorsDocumentJson(QStringLiteral("<p>x</p>"), 3);
        blocked["isBlocked"] = true;
        blocked["blockingReason"] = "Waiting on legal";
        rig.content.setDocuments({TaskDocument::fromJson(blocked)});
        DocumentReader reader(rig.c().documents().at(0), rig.content.controller.get(), {}, rig.ui.root.get());
        reader.resize(rig.ui.root->size());
        reader.show();
        rig.ui.settle();
        QVERIFY(reader.canEditMeta());
        reader.setBlocked(false);
        QTRY_VERIFY(!rig.content.writes->calls.empty());
        ScriptedWrites::Call &call = rig.content.writes->calls.back();
        QCOMPARE(call.method, QStringLiteral("PUT"));
        QVERIFY2(call.path.endsWith(QStringLiteral("/d1")), qPrintable(call.path));
        QCOMPARE(call.body.value("isBlocked", true), false);
        QCOMPARE(call.body.value("blockingReason", std::string("?")), std::string());
        call.answer.complete(true);
        rig.ui.settle();
        QCOMPARE(reader.liveDocument()->blockingReason().value_or(QStringLiteral("?")), QString());
    }

    // "Use server version" drops every queued write of the task, so the dialog names them.
    void conflictDialogListsOtherPendingFields() {
        EditorsRig rig;
        rig.c().m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{TaskItem::fromJson(
            Json{{"id", "t1"}, {"userId", "u1"}, {"title", "T"}, {"status", "pending"}})});
        EditorSession::Callbacks callbacks;
        callbacks.persist = [](QString, QString, qint64) -> QCoro::Task<bool> { co_return true; };
        callbacks.isCurrent = [](qint64) { return true; };
        callbacks.saveQuarantine = [](QString) -> QCoro::Task<std::optional<qint64>> { co_return 1; };
        callbacks.discardQuarantine = [](qint64) -> QCoro::Task<bool> { co_return true; };
        EditorSession session(QStringLiteral("t1"), rig.c().sessionEpoch(), 0, QString(), std::move(callbacks));
        EditorConflictDialog::Options options;
        options.controller = rig.content.controller.get();
        options.session = &session;
        options.kind = QStringLiteral("task");
        options.serverContent = QStringLiteral("<p>s</p>");
        options.draftContent = QStringLiteral("<p>d</p>");
        options.otherPendingFields = {QStringLiteral("title"), QStringLiteral("status"), QStringLiteral("customStatusId"),
                                      QStringLiteral("dueDate")};
        EditorConflictDialog dialog(options, rig.ui.root.get());
        QVERIFY(dialog.available());
        auto *other = dialog.findChild<QLabel *>(QStringLiteral("conflict-other-fields"));
        QVERIFY(other);
        QVERIFY2(other->text().endsWith(QStringLiteral("Title, Status, Due date")), qPrintable(other->text()));
        session.dispose();
    }
};

QTEST_MAIN(TestContentEditors)
#include "tst_content_editors.moc"
