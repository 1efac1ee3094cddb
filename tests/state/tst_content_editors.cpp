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

#include <QClipboard>
#include <QLabel>

using namespace zidurez;
using namespace zidurez::test;

namespace {

struct EditorsRig {
    ContentRig content;
    UiTestEnv ui{QSize(900, 700)};
    NativeEditorFlag *flag = new NativeEditorFlag(nullptr, {}, false);
    bool web;

    // `web`: the native editor is off and the web editor is chosen, its page played by the test.
    explicit EditorsRig(bool web = false) : web(web) {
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
        reader->close();
        QTRY_VERIFY(!route || route->isPopped());
    }

    // Typing handed to the write queue, whose save the server holds (503, or no answer yet), when
    // Ben lowers Ana's role to viewer or takes his share back: the reader in a dialog or a tab and
    // the task detail in a dialog or a tab, opened in Ana's window, keep the typed text as a draft
    // that can no longer be saved, offered to copy or discard. "removed" plays the server's own
    // sequence: one "share:revoked" over the realtime link, then the refresh whose loads no longer
    // hold the item, then 404 for the held save; "deleted" the owner deleting the document. The
    // screen is neither replaced nor closed (its Close says why) until the draft is copied, the queue
    // neither sends it again nor logs it as removed (a save still on its way is left to its answer),
    // and once it is copied every guard lets go.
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
        const bool pageGone = loss != QLatin1String("role lowered");
        const QString typed = QStringLiteral("<p>x!</p>");
        // Ben's task in the group he shares with Ana, and a document he shares with her.
        const Json taskRow{{"id", "t1"},       {"userId", "u2"},     {"groupId", "g1"},
                           {"title", "T"},     {"status", "pending"}, {"content", "<p>x</p>"},
                           {"updatedAt", "2026-01-01T00:00:00.000Z"}};
        Json documentRow = editorsDocumentJson(QStringLiteral("<p>x</p>"), 3);
        documentRow["userId"] = "u2";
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

        if (loss == QLatin1String("removed") || loss == QLatin1String("deleted")) {
            const QString event = loss == QLatin1String("deleted") ? QStringLiteral("document:deleted") : QStringLiteral("share:revoked");
            if (loss == QLatin1String("deleted")) {
                // A while later (an event about the item within moments of this device's own write
                // of it is taken for its echo).
                rig.content.clock.advance(std::chrono::seconds(5));
                shares.deleteDocument();
            } else {
                shares.removeShare(task);
            }
            QTRY_COMPARE(rig.c->lastEventName().value_or(QString()), event);
            // The refresh the event asks for, a moment later.
            rig.content.clock.advance(std::chrono::seconds(1));
        } else {
            ContentRig::loseEditRightOf(*rig.c, task, loss == QLatin1String("unshared"));
        }
        QTRY_VERIFY(editor && editor->strandedDraft());
        QVERIFY(screen);
        QCOMPARE(editor->session()->currentHtml(), typed);
        if (!slow) QTRY_VERIFY(!rig.c->queue()->unsentContent(kind, id));
        QVERIFY(rig.c->retiredSyncChanges().empty());
        QVERIFY(rig.c->keptDrafts().empty());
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
        if (!task && !pageGone) {
            // The reader reads on, and says why it no longer edits.
            QLabel *note = nullptr;
            QTRY_VERIFY((note = screen->findChild<QLabel *>(QStringLiteral("document-read-only-note"))) && note->isVisible());
            QCOMPARE(note->text(), QStringLiteral("Your access changed: you can read this document but no longer edit it."));
        }
        if (close) {
            // Nothing holds it any more: the card's Close closes.
            QTRY_VERIFY((close = screen->findChild<MvButton *>(prefix + QStringLiteral("close"))) && close->isVisible());
            rig.click(close);
            if (tab) QTRY_VERIFY(!tabs.tabs().byUid(uid));
            else QTRY_VERIFY(!route || route->isPopped());
        }
    }

    // Typing stored on this device, its document tab closed before the server refused it (Ben takes
    // the share back, as the server does it): the moment it is refused a toast names the document
    // and copies the text; Settings → Sync offers it to copy or discard and does not say "No pending
    // changes." while it is kept; after a restart it is still there, until it is discarded.
    void refusedTypingIsKeptAcrossARestart() {
        const QString typed = QStringLiteral("<p>x!</p>");
        Json documentRow = editorsDocumentJson(QStringLiteral("<p>x</p>"), 3);
        documentRow["userId"] = "u2";
        BenShares shares(Json{{"id", "t0"}, {"userId", "u2"}, {"title", "Other"}, {"status", "pending"}}, documentRow);
        ContentWindow rig(false, [&](ContentRig &content) { shares.seed(content); });
        shares.serve(rig.content, *rig.c);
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
        QTRY_COMPARE(int(rig.c->keptDrafts().size()), 1);
        const QString keptId = rig.c->keptDrafts().front().id;
        QVERIFY(rig.c->queue()->operations().empty());
        QGuiApplication::clipboard()->clear();
        MvToast *toast = nullptr;
        QTRY_VERIFY((toast = MvToast::current(rig.window.get())) && toast->hasAction());
        QCOMPARE(toast->message(),
                 QStringLiteral("Couldn't save what you typed in “Doc”: it no longer exists. It's kept in Settings → Sync."));
        auto *toastCopy = toast->findChild<MvButton *>();
        QVERIFY(toastCopy);
        rig.click(toastCopy);
        QCOMPARE(QGuiApplication::clipboard()->text(), typed);
        QCOMPARE(rig.c->syncState(), SyncState::error);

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
