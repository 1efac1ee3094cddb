// Start-up: launch arguments, the server address, the demo start and a start without a storage folder.

#include "../shell_rig.h"
#include "state/controller_rig.h"

#include "app/data/bootstrap.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "engine/engine.h"
#include "engine/engine_view.h"
#include "app/data/fixture_repository.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/l10n/localization.h"
#include "app/models/task_draft.h"
#include "app/platform/secure_secret_store.h"

#include "app/core/errors.h"
#include "app/presentation/task_detail/task_detail.h"
#include "app/presentation/task_tools/task_inline_fields.h"
#include "app/ui/mv_row_status.h"
#include "ui/ui_test_env.h"

#include <QDir>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QFile>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void launchArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("taskWindow");
        QTest::addColumn<QString>("taskId");
        QTest::addColumn<bool>("demo");
        QTest::newRow("task window") << QStringList{"multi_window", "7", R"({"kind":"task","taskId":"t1"})"} << true
                                     << "t1" << false;
        QTest::newRow("demo task window") << QStringList{"multi_window", "7", R"({"kind":"task","taskId":"t1","demo":true})"}
                                          << true << "t1" << true;
        QTest::newRow("demo not a boolean") << QStringList{"multi_window", "7", R"({"kind":"task","taskId":"t1","demo":"yes"})"}
                                            << true << "t1" << false;
        QTest::newRow("third not json") << QStringList{"multi_window", "7", "{kind"} << false << "" << false;
        QTest::newRow("third not an object") << QStringList{"multi_window", "7", "[1]"} << false << "" << false;
        QTest::newRow("wrong first") << QStringList{"window", "7", R"({"kind":"task","taskId":"t1"})"} << false << "" << false;
        QTest::newRow("too few") << QStringList{"multi_window", "7"} << false << "" << false;
        QTest::newRow("other kind") << QStringList{"multi_window", "7", R"({"kind":"view","taskId":"t1"})"} << false << ""
                                    << false;
        QTest::newRow("empty task id") << QStringList{"multi_window", "7", R"({"kind":"task","taskId":""})"} << false << ""
                                       << false;
        QTest::newRow("task id not text") << QStringList{"multi_window", "7", R"({"kind":"task","taskId":5})"} << false << ""
                                          << false;
        QTest::newRow("no arguments") << QStringList{} << false << "" << false;
    }
    void launchArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, taskWindow);
        const std::optional<TaskWindowArgs> args = parseTaskWindowArgs(arguments);
        QCOMPARE(args.has_value(), taskWindow);
        if (!args) return;
        QFETCH(QString, taskId);
        QFETCH(bool, demo);
        QCOMPARE(args->windowId, QStringLiteral("7"));
        QCOMPARE(args->taskId, taskId);
        QCOMPARE(args->demo, demo);
    }

    void blankServerAddressIsTheDemo()
    {
        QCOMPARE(resolveApiBaseUrl(QStringLiteral("  \t\n")), QString());
        QCOMPARE(resolveApiBaseUrl(QStringLiteral(" https://example.test ")), QStringLiteral("https://example.test"));

        ShellRig rig;
        StartupOptions options;
        options.baseUrl = QStringLiteral("   ");
        options.showRoot = false;
        rig.run(runMainApplication(rig.context.get(), options));
        ZidurezController *controller = rig.context->controller();
        QVERIFY(controller);
        QVERIFY(rig.context->demo());
        QVERIFY(dynamic_cast<FixtureZidurezRepository *>(&controller->repository()));
        QVERIFY(!controller->workspaceStore());
        QVERIFY(!rig.context->updateChecker());
        // Nothing restored: the demo waits on the sign-in screen for its one button.
        QCOMPARE(controller->phase(), ZidurezPhase::signedOut);
        QVERIFY(!controller->syncError());
    }

    // The demo of the main window shows its planning document with the two seed tags.
    void theDemoDocumentCarriesItsTags()
    {
        ShellRig rig;
        ZidurezController &controller = rig.demo();
        rig.run(controller.login(QStringLiteral("demo"), QStringLiteral("demo")));
        QVERIFY(!controller.documents().empty());
        QCOMPARE(controller.documents()[0].tagIds(),
                 std::optional<QStringList>(QStringList{QStringLiteral("tag-1"), QStringLiteral("tag-2")}));
    }

    // No secret service answers: the sign-in screen still comes up, the session would live in memory,
    // the device keeps no encrypted copy and the sync state says how to get secure storage.
    void withoutASecretServiceTheSignInComesUp()
    {
        ShellRig rig;
        auto secrets = std::make_shared<MemorySecureSecretStore>();
        for (auto op : {MemorySecureSecretStore::Operation::read, MemorySecureSecretStore::Operation::write,
                        MemorySecureSecretStore::Operation::remove})
            secrets->setFailing(op, true);
        StartupOptions options;
        options.baseUrl = QStringLiteral("http://127.0.0.1:9");
        options.applicationData = rig.dir.filePath(QStringLiteral("data"));
        options.secretStore = secrets;
        options.showRoot = false;
        rig.run(runMainApplication(rig.context.get(), options));
        ZidurezController *controller = rig.context->controller();
        QVERIFY(controller);
        rig.advance(std::chrono::seconds(1));
        QCOMPARE(controller->phase(), ZidurezPhase::signedOut);
        QVERIFY(!controller->errorMessage());
        QVERIFY(!controller->workspaceStore());
        QVERIFY(!QDir(rig.dir.filePath(QStringLiteral("data/zidurez"))).exists());
        QCOMPARE(controller->syncError().value_or(QString()),
                 QStringLiteral("Secure local storage isn't available. To keep your session and an encrypted copy "
                                "on this device, start a secret service such as GNOME Keyring or KWallet and open "
                                "Zidurez again."));
        QCOMPARE(secrets->count(MemorySecureSecretStore::Operation::write), 0);
    }

    // Signed in without a secret service, the user is told how to get secure storage wherever the
    // missing store stops something: the sync state, a notice, the sign-in card and a refused edit.
    void withoutASecretServiceEveryRefusalSaysHow()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        AccountServer account;
        // The task may be edited: only the missing store can refuse the edit.
        account.overrides.insert("/api/client-capabilities",
                                 AccountServer::ok(R"({"tasks":[{"id":"t-u1","canRead":true,"canEdit":true}],)"
                                                   R"("documents":[],"groups":[],"sprints":[]})"));
        server.setDefaultHandler([&account](const RecordedRequest &r) { return account.answer(r); });
        ShellRig rig;
        auto secrets = std::make_shared<MemorySecureSecretStore>();
        secrets->setFailing(MemorySecureSecretStore::Operation::read, true);
        StartupOptions options;
        options.baseUrl = server.url().toString();
        options.applicationData = rig.dir.filePath(QStringLiteral("data"));
        options.secretStore = secrets;
        options.showRoot = false;
        rig.run(runMainApplication(rig.context.get(), options));
        ZidurezController *controller = rig.context->controller();
        QVERIFY(controller);
        const QString how = QStringLiteral(
            "Secure local storage isn't available. To keep your session and an encrypted copy on this device, start "
            "a secret service such as GNOME Keyring or KWallet and open Zidurez again.");
        QCOMPARE(controller->secretServiceNotice(), std::optional<QString>(how));

        rig.run(controller->login(QStringLiteral("u1@example.com"), QStringLiteral("pw")));
        QCOMPARE(controller->phase(), ZidurezPhase::ready);
        QCOMPARE(controller->syncError(), std::optional<QString>(how));
        QCOMPARE(controller->takeSyncNotice(), std::optional<QString>(how));
        QVERIFY(!controller->tasks().empty());
        QVERIFY(!rig.run(controller->updateTask(controller->tasks().items().front(), TaskPatch(Json{{"title", "Renamed"}}))));
        QCOMPARE(controller->errorMessage(), std::optional<QString>(how));
        {
            // A title typed in the task detail is refused with the same words.
            UiTestEnv ui{QSize(900, 700)};
            ui.showRoot();
            TaskDetail detail(controller->tasks().items().front(), controller, {}, ui.root.get());
            detail.resize(900, 700);
            detail.show();
            ui.settle();
            auto *title = detail.findChild<InlineAutosaveField *>(QStringLiteral("task-detail-title"));
            QVERIFY(title);
            QLineEdit *line = title->field()->lineEdit();
            line->setFocus();
            ui.settle();
            QTest::keyClicks(line, QStringLiteral(" again"));
            ui.advanceMs(700);
            for (int i = 0; i < 50 && title->saver()->status().value() != AutosaveStatus::error; ++i) ui.advanceMs(20);
            QCOMPARE(title->saver()->status().value(), AutosaveStatus::error);
            QCOMPARE(title->indicator()->rowStatus()->message(), std::optional<QString>(QStringLiteral("Couldn't save the title. ") + how));
            QCOMPARE(line->text(), controller->tasks().items().front().title() + QStringLiteral(" again"));
        }
        controller->dispose();
        // Requests still on their way finish against the live server and clock, not in the next test.
        QTest::qWait(1000);
    }

    // Asking the secret service may take seconds: the window shows the progress page meanwhile.
    void theProgressPageShowsWhileTheSecretServiceIsAsked()
    {
        QTemporaryDir dir;
        FakeClock clock;
        zengine::Engine engine;
        AppContext::Options contextOptions;
        contextOptions.prefsRoot = dir.path();
        contextOptions.clock = &clock;
        auto context = std::make_unique<AppContext>(&engine, contextOptions);
        auto secrets = std::make_shared<MemorySecureSecretStore>();
        secrets->setHeld(true);
        StartupOptions options;
        options.baseUrl = QStringLiteral("http://127.0.0.1:9");
        options.applicationData = dir.filePath(QStringLiteral("data"));
        options.secretStore = secrets;
        auto started = runMainApplication(context.get(), options);
        QCoreApplication::processEvents();
        QVERIFY(engine.implicitView()->content());
        QCOMPARE(engine.implicitView()->content()->objectName(), QStringLiteral("loading-page"));
        QVERIFY(!context->controller());
        // It paints all of itself (the window does not fill under it): its corners are the page's
        // background.
        QWidget *page = engine.implicitView()->content();
        page->resize(400, 300);
        const QImage shot = page->grab().toImage();
        const QColor background = ZidurezPalette::of(page).background;
        QCOMPARE(shot.pixelColor(0, 0), background);
        QCOMPARE(shot.pixelColor(shot.width() - 1, shot.height() - 1), background);
        // No answer within the probe's time: the start goes on without secure storage.
        clock.advance(std::chrono::seconds(5));
        for (int i = 0; i < 400 && !started.isReady(); ++i) {
            QCoreApplication::processEvents();
            clock.advance(std::chrono::milliseconds(50));
        }
        QVERIFY(started.isReady());
        QVERIFY(context->controller());
        QVERIFY(engine.implicitView()->content()->objectName() != QStringLiteral("loading-page"));
        secrets->setHeld(false);
        QCoreApplication::processEvents();
        context->controller()->dispose();
        context.reset();
    }

    // The demo's controller is made at once: no progress page is put up only to be replaced, and
    // the first content the view gets is the application.
    void theDemoStartPutsUpNoProgressPage()
    {
        QTemporaryDir dir;
        zengine::Engine engine;
        AppContext::Options contextOptions;
        contextOptions.prefsRoot = dir.path();
        auto context = std::make_unique<AppContext>(&engine, contextOptions);
        auto started = runMainApplication(context.get(), StartupOptions{});
        const QWidget *first = engine.implicitView()->content();
        QVERIFY(!first || first->objectName() != QStringLiteral("loading-page"));
        for (int i = 0; i < 200 && !started.isReady(); ++i) QCoreApplication::processEvents();
        QVERIFY(started.isReady());
        QVERIFY(engine.implicitView()->content());
        QVERIFY(engine.implicitView()->content()->objectName() != QStringLiteral("loading-page"));
        context->controller()->dispose();
        context.reset();
    }

    // A folder that cannot be made gives no store, and the sync error text follows the language in
    // force when it is shown, not the one of the moment the controller was made.
    void noStorageFolderShowsTheSyncErrorInTheCurrentLanguage()
    {
        ShellRig rig({QStringLiteral("en")});
        QFile blocker(rig.dir.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QFile prefs(rig.dir.filePath(QStringLiteral("app_locale.json")));
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        prefs.write(R"({"language":"es"})");
        prefs.close();

        StartupOptions options;
        options.baseUrl = QStringLiteral("http://127.0.0.1:9");
        options.applicationData = blocker.fileName();
        options.secretStore = std::make_shared<MemorySecureSecretStore>();
        options.showRoot = false;
        rig.run(runMainApplication(rig.context.get(), options));
        ZidurezController *controller = rig.context->controller();
        QVERIFY(controller);
        QVERIFY(!controller->workspaceStore());
        QVERIFY(!rig.context->demo());
        rig.advance(std::chrono::seconds(1));
        QCOMPARE(rig.context->localization().language(), Language::spanish);
        QCOMPARE(controller->syncError().value_or(QString()),
                 QStringLiteral("El almacenamiento local seguro no está disponible."));

        rig.context->localePrefs()->setLanguage(AppLanguage::english);
        rig.settle();
        QCOMPARE(controller->syncError().value_or(QString()), QStringLiteral("Secure local storage isn't available."));
    }

    void storageFolderIsMadeUnderTheDataFolder()
    {
        QTemporaryDir dir;
        const QString folder = appStorageDirectory(dir.path());
        QCOMPARE(folder, QDir(dir.path()).filePath(QStringLiteral("zidurez")));
        QVERIFY(QDir(folder).exists());
        QVERIFY(openEncryptedStore(dir.path(), std::make_shared<MemorySecureSecretStore>()));
        QFile file(dir.filePath(QStringLiteral("plain-file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY_THROWS_EXCEPTION(StateError, appStorageDirectory(file.fileName()));
        QVERIFY(!openEncryptedStore(file.fileName(), std::make_shared<MemorySecureSecretStore>()));
    }

    // A panel laid over a window that holds the engine's view beside other widgets finds the
    // workspace's context (its language), and asking while the window is torn down is harmless.
    void widgetsBesideTheViewFindTheContext()
    {
        struct Probe : QWidget {
            using QWidget::QWidget;
            bool *found = nullptr;
            ~Probe() override { *found = AppContext::of(this) != nullptr; }
        };
        QTemporaryDir dir;
        zengine::Engine engine;
        AppContext::Options options;
        options.prefsRoot = dir.path();
        AppContext context(&engine, options);
        bool foundOnTeardown = true;
        {
            QWidget window;
            auto *early = new Probe(&window);
            early->found = &foundOnTeardown;
            (new QVBoxLayout(&window))->addWidget(engine.implicitView());
            auto *panel = new QWidget(&window);
            auto *inside = new QWidget(panel);
            QCOMPARE(AppContext::of(inside), &context);
            QCOMPARE(AppContext::of(engine.implicitView()), &context);
            QVERIFY(!AppContext::of(static_cast<QWidget *>(nullptr)));
            QWidget elsewhere;
            QVERIFY(!AppContext::of(&elsewhere));
            engine.implicitView()->setParent(nullptr);
        }
        // The view had left the window before it closed: nothing to find, and no crash.
        QVERIFY(!foundOnTeardown);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
