#include "host/host.h"
#include "host/main_host_window.h"
#include "host/view_windows.h"
#include "host/window_life.h"

#include "engine/engine.h"
#include "engine/engine_view.h"
#include "engine/multi_window_service.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QLockFile>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QWindow>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

using namespace zidurez::host;

namespace {

QString appDirectory()
{
    return QString::fromLocal8Bit(qgetenv("ZIDUREZ_APP_DIR"));
}

// Launches of the built program offscreen, with a home, settings and runtime folder of their own,
// so they never touch the user's settings or each other.
struct Launches {
    QTemporaryDir home;
    std::vector<std::unique_ptr<QProcess>> processes;
    std::map<QProcess *, QByteArray> outputs;
    // The locale the next launches start under (LANG and LC_ALL, LANGUAGE unset); the test's own when empty.
    QString locale;
    // The user the next launches run as (the home becomes theirs); the test's own when none.
    std::optional<uid_t> user;

    QString configFile() const { return home.filePath(QStringLiteral("config/Zidurez/Zidurez.conf")); }
    QString socketPath(const QString &runtime = QStringLiteral("runtime")) const
    {
        return home.filePath(runtime + QStringLiteral("/zidurez-instance"));
    }
    // The lock of the data folder, and what its holder says of itself.
    QString dataFolder() const { return home.filePath(QStringLiteral("data/Zidurez/Zidurez")); }
    QString dataLockPath() const { return QDir(dataFolder()).filePath(QStringLiteral("zidurez.lock")); }
    // The application's choice of language, as its settings write it.
    void chooseLanguage(const char *choice)
    {
        QDir().mkpath(dataFolder());
        QFile file(QDir(dataFolder()).filePath(QStringLiteral("app_locale.json")));
        if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(R"({"language":")") + choice + R"("})");
    }
    QByteArray dataLockText() const
    {
        QFile file(dataLockPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }

    // `inChild` runs in the new process just before the program starts (limits, say). `runtime`
    // names its runtime folder: another one plays a second login on the same home.
    QProcess &start(const QStringList &arguments, std::function<void()> inChild = {},
                    const QString &runtime = QStringLiteral("runtime"))
    {
        QDir(home.path()).mkpath(runtime);
        QFile::setPermissions(home.filePath(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(runtime));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zid.*.info=true"));
        if (!locale.isEmpty()) {
            environment.insert(QStringLiteral("LANG"), locale);
            environment.insert(QStringLiteral("LC_ALL"), locale);
            environment.remove(QStringLiteral("LANGUAGE"));
            environment.remove(QStringLiteral("LC_MESSAGES"));
        }
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        if (user) {
            handHomeTo(*user);
            const uid_t uid = *user;
            process->setChildProcessModifier([inChild, uid]() {
                if (inChild) inChild();
                if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(120);
            });
        } else if (inChild) {
            process->setChildProcessModifier(inChild);
        }
        process->start(QDir(appDirectory()).filePath(QStringLiteral("Zidurez")), arguments);
        processes.push_back(std::move(process));
        return *processes.back();
    }

    // Everything in the home becomes the user's, as their own home would be, except the paths in
    // `othersFiles`, which stay the test's.
    QStringList othersFiles;
    void handHomeTo(uid_t uid)
    {
        QDirIterator entries(home.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        QStringList paths{home.path()};
        while (entries.hasNext()) paths << entries.next();
        for (const QString &path : std::as_const(paths))
            if (!othersFiles.contains(path)) (void)!::lchown(QFile::encodeName(path).constData(), uid, uid);
    }

    QByteArray output(QProcess &process)
    {
        outputs[&process] += process.readAllStandardError();
        return outputs[&process];
    }

    void writeFrame(const QString &frame)
    {
        QSettings(configFile(), QSettings::IniFormat).setValue(QLatin1String(MainHostWindow::FrameKey), frame);
    }

    QString savedFrame() const
    {
        return QSettings(configFile(), QSettings::IniFormat).value(QLatin1String(MainHostWindow::FrameKey)).toString();
    }

    ~Launches()
    {
        for (const auto &process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }
};


// This process's settings, data and caches under `home`.
void useHome(const QTemporaryDir &home)
{
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toLocal8Bit());
}

// A task row the canvas shows, or null.
QWidget *visibleCanvasRow(QWidget *window)
{
    for (QWidget *row : window->findChildren<QWidget *>())
        if (row->objectName().startsWith(QLatin1String("canvas-row-")) && row->isVisible()) return row;
    return nullptr;
}

// A person's click on a top-level window: the events go to its platform window at the
// window's own coordinates, so Qt finds the widget under the pointer as for a real mouse.
void clickInWindow(QWidget *window, const QWidget *target, QPoint local)
{
    QWindow *handle = window->windowHandle();
    const QPoint to = target->mapTo(window, local);
    for (int step = 1; step <= 5; ++step) {
        QTest::mouseMove(handle, to - QPoint(5 - step, 5 - step) * 4);
        QTest::qWait(10);
    }
    QTest::mousePress(handle, Qt::LeftButton, {}, to);
    QTest::qWait(30);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
}

// The demo workspace in a host of this process, under a home of its own, with the editor chosen
// (`web`: the web editor) before the application starts.
std::unique_ptr<Host> startDemoHost(const QTemporaryDir &home, bool web)
{
    useHome(home);
    const QString prefs = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(prefs);
    QFile flag(QDir(prefs).filePath(QStringLiteral("editor_flag.json")));
    if (!flag.open(QIODevice::WriteOnly) || flag.write(web ? R"({"enabled":false})" : R"({"enabled":true})") <= 0)
        return nullptr;
    flag.close();
    auto host = std::make_unique<Host>(appDirectory());
    if (!host->start()) return nullptr;
    host->mainWindow()->resize(1300, 860);
    return host;
}

} // namespace

class TestHost : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!appDirectory().isEmpty(), "ZIDUREZ_APP_DIR names the folder of the built program");
    }

    void opensTheMainWindowAndGrabsIt()
    {
        auto host = std::make_unique<Host>(appDirectory());
        QVERIFY2(host->start(), qPrintable(host->errorString()));
        MainHostWindow *window = host->mainWindow();
        QVERIFY(window->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QStringLiteral("Zidurez"));

        // The application builds its root once its start-up has loaded the device preferences.
        QTRY_VERIFY(window->findChild<QWidget *>(QStringLiteral("zidurezRoot")));
        QPointer<QWidget> root = window->findChild<QWidget *>(QStringLiteral("zidurezRoot"));
        QVERIFY2(root, "the application's root is in the main window");
        QCOMPARE(zengine::Engine::of(root), host->mainEngine());
        QVERIFY(root->isVisible());
        QCOMPARE(root->size(), window->size());
        QVERIFY(!root->property("taskId").isValid());
        QCoro::waitFor(host->mainEngine()->endOfFrame());

        const QImage image = window->grab().toImage();
        QVERIFY(!image.isNull());
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zidurez-main-window.png"));
        QVERIFY(image.save(path, "PNG"));
        const QImage saved(path);
        QCOMPARE(saved.size(), image.size());
        // A themed root: the page background reaches the corners.
        QCOMPARE(saved.pixelColor(5, 5), saved.pixelColor(saved.width() - 5, saved.height() - 5));

        // A task window gets an engine of its own running the same application, which recognises its
        // launch arguments and waits hidden for its task from the main window; nobody is signed in
        // here, so the task never comes and the window goes away without ever being shown.
        zengine::MultiWindowService *service = host->multiWindow();
        const QString id = service->createWindow(QStringLiteral(R"({"kind":"task","taskId":"t9","demo":true})"));
        QVERIFY(service->window(id));
        QVERIFY(!service->window(id)->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!service->window(id), 15000);

        // Launch arguments that do not describe a task window start a plain root.
        const QString other = service->createWindow(QStringLiteral(R"({"kind":"task","taskId":""})"));
        QTRY_VERIFY(service->engine(other)->hasRun());
        QTRY_VERIFY(service->window(other)->findChild<QWidget *>(QStringLiteral("zidurezRoot")));
        QWidget *plainRoot = service->window(other)->findChild<QWidget *>(QStringLiteral("zidurezRoot"));
        QVERIFY(plainRoot);
        QVERIFY(!plainRoot->property("taskId").isValid());

        // Taking the host down removes every engine and window.
        QPointer<zengine::Engine> mainEngine = host->mainEngine();
        QPointer<QWidget> taskWindow = service->window(id);
        host.reset();
        QVERIFY(!mainEngine);
        QVERIFY(!root);
        QVERIFY(!taskWindow);
    }

    // Ctrl+W and Ctrl+N are the window's own shortcuts, but the workspace sees them first: on the
    // home tab of the main window Ctrl+W does nothing, pressed or held, instead of closing the only
    // window and with it the application.
    void theWorkspaceSeesCtrlWFirst()
    {
        QTemporaryDir home;
        useHome(home);
        auto host = std::make_unique<Host>(appDirectory());
        QVERIFY2(host->start(), qPrintable(host->errorString()));
        MainHostWindow *window = host->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QWidget *>(QStringLiteral("login-submit")), 15000);
        QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("login-submit")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QWidget *>(QStringLiteral("workspace-frame")), 15000);
        QPointer<QWidget> frame = window->findChild<QWidget *>(QStringLiteral("workspace-frame"));
        QTRY_VERIFY(frame->isVisible());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));

        QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
        QTest::qWait(300);
        QVERIFY(window->isVisible());
        QTest::simulateEvent(window, true, Qt::Key_W, Qt::ControlModifier, QString(), true);
        QTest::simulateEvent(window, false, Qt::Key_W, Qt::ControlModifier, QString(), false);
        QTest::qWait(300);
        QVERIFY(window->isVisible());
        QVERIFY(frame && frame->isVisible());
        host.reset();
    }

    // With one view per window the workspace runs no view windows: Ctrl+Shift+click on a task opens
    // it in a task window with an engine of its own, shown with the task's title; an edit made there
    // reaches the main window's copy, and the window closes through its own close question.
    void aTaskOpensInATaskWindowWithOneViewPerWindow()
    {
        QTemporaryDir home;
        useHome(home);
        HostOptions options;
        options.singleWindow = true;
        auto host = std::make_unique<Host>(appDirectory(), options);
        QVERIFY2(host->start(), qPrintable(host->errorString()));
        MainHostWindow *window = host->mainWindow();
        window->resize(1200, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QWidget *>(QStringLiteral("login-submit")), 15000);
        QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("login-submit")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QWidget *>(QStringLiteral("workspace-frame")), 15000);
        QVERIFY(!host->views()->supported());

        const auto canvasRow = [window]() { return visibleCanvasRow(window); };
        QTRY_VERIFY_WITH_TIMEOUT(canvasRow(), 15000);
        QWidget *row = canvasRow();
        const QString rowName = row->objectName();
        const QString title = row->accessibleName();
        QVERIFY(!title.isEmpty());
        // Over the row itself, above its title.
        QTest::mouseClick(row, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(row->width() / 2, 3));

        QTRY_VERIFY_WITH_TIMEOUT(host->life()->hasTaskWindows(), 15000);
        QVERIFY(host->views()->liveViewWindows().isEmpty());
        QPointer<QWidget> taskWindow = host->life()->taskWindows().first()->window();
        QTRY_VERIFY_WITH_TIMEOUT(taskWindow->isVisible(), 15000);
        QCOMPARE(taskWindow->windowTitle(), title);
        QVERIFY(zengine::Engine::of(taskWindow) != host->mainEngine());
        QTRY_VERIFY_WITH_TIMEOUT(taskWindow->findChild<QWidget *>(QStringLiteral("task-detail-title")), 15000);
        auto *field = taskWindow->findChild<QWidget *>(QStringLiteral("task-detail-title"))->findChild<QLineEdit *>();
        QVERIFY(field);
        QCOMPARE(field->text(), title);

        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Renamed in its window"));
        QTest::keyClick(field, Qt::Key_Return);
        const auto mainTitle = [window, rowName] {
            QWidget *shown = window->findChild<QWidget *>(rowName);
            return shown ? shown->accessibleName() : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(mainTitle(), QStringLiteral("Renamed in its window"), 15000);

        taskWindow->close();
        QTRY_VERIFY_WITH_TIMEOUT(!host->life()->hasTaskWindows(), 15000);
        QVERIFY(window->isVisible());
        host.reset();
    }

    // Quitting with a reader or a task's detail open: the host takes its windows down, dialogs
    // included, while the engine and the controller their editors use are still there.
    void quitWithAnEditorDialogOpenTearsDownInOrder_data()
    {
        QTest::addColumn<bool>("web");
        QTest::addColumn<bool>("reader");
        QTest::newRow("native editor, reader") << false << true;
        QTest::newRow("native editor, task detail") << false << false;
        QTest::newRow("web editor, reader") << true << true;
        QTest::newRow("web editor, task detail") << true << false;
    }
    void quitWithAnEditorDialogOpenTearsDownInOrder()
    {
        QFETCH(bool, web);
        QFETCH(bool, reader);
        QTemporaryDir home;
        std::unique_ptr<Host> host = startDemoHost(home, web);
        QVERIFY(host);
        MainHostWindow *window = host->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QWidget *>(QStringLiteral("login-submit")), 15000);
        QWidget *enter = window->findChild<QWidget *>(QStringLiteral("login-submit"));
        QTRY_VERIFY(enter->isVisible());
        clickInWindow(window, enter, enter->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QWidget *>(QStringLiteral("workspace-frame")), 15000);

        QPointer<QWidget> dialog;
        if (reader) {
            // Quick open, the document's name, the documents' tab, a click on the document: its reader.
            QTest::qWait(300);
            QTest::keyClick(window->windowHandle(), Qt::Key_O, Qt::ControlModifier);
            QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QWidget *>(QStringLiteral("quick-open-tab-documents")), 10000);
            QWidget *documents = window->findChild<QWidget *>(QStringLiteral("quick-open-tab-documents"));
            QTRY_VERIFY(documents->isVisible());
            for (const char c : QByteArray("Notas de planif"))
                QTest::keyClick(window->windowHandle(), c);
            QTest::qWait(300);
            clickInWindow(window, documents, documents->rect().center());
            QTest::qWait(300);
            // The only document found is the first row.
            QWidget *list = window->findChild<QWidget *>(QStringLiteral("quick-open-list"));
            QVERIFY(list);
            clickInWindow(window, list, QPoint(list->width() / 2, 12));
            QTRY_VERIFY_WITH_TIMEOUT((dialog = window->findChild<QWidget *>(QStringLiteral("document-reader"))), 15000);
        } else {
            const auto canvasRow = [window]() { return visibleCanvasRow(window); };
            // The canvas places its cards as it builds them: the row is clicked once it stays put.
            QPointer<QWidget> row;
            QRect was;
            QTRY_VERIFY_WITH_TIMEOUT(
                [&]() {
                    QWidget *now = canvasRow();
                    const QRect at = now ? QRect(now->mapTo(window, QPoint()), now->size()) : QRect();
                    const bool settled = now && now == row && at == was;
                    row = now;
                    was = at;
                    QTest::qWait(200);
                    return settled;
                }(),
                15000);
            clickInWindow(window, row, QPoint(row->width() / 2, row->height() / 2));
            QTRY_VERIFY_WITH_TIMEOUT((dialog = window->findChild<QWidget *>(QStringLiteral("task-detail"))), 15000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 10000);
        if (reader && !web) {
            // The native editor shows the demo's document (read-only); with the web editor chosen the
            // demo shows it without a page, and its tasks show their content read-only.
            QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<QWidget *>(QStringLiteral("native-editor-host")), 15000);
        }

        QPointer<zengine::Engine> engine = host->mainEngine();
        QPointer<MainHostWindow> shown = window;
        host.reset();
        QVERIFY(!dialog);
        QVERIFY(!shown);
        QVERIFY(!engine);
    }

    void reportsAMissingApplicationLibrary()
    {
        QTemporaryDir empty;
        Host host(empty.path());
        QVERIFY(!host.start());
        QVERIFY2(host.errorString().startsWith(QStringLiteral("Couldn't load the application library")),
                 qPrintable(host.errorString()));
        QVERIFY(!host.mainWindow());
    }

    void programRunsAndQuitsCleanly()
    {
        Launches launches;
        QProcess &program = launches.start({});
        // Still running after start-up: the window is open and the application loaded.
        QVERIFY2(!program.waitForFinished(3000), program.readAllStandardError().constData());
        // SIGTERM goes through the quit sequence and ends with 0.
        program.terminate();
        QVERIFY(program.waitForFinished(20000));
        const QByteArray errors = program.readAllStandardError();
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, errors.constData());
        QVERIFY2(!errors.contains("ERROR") && !errors.contains("Zidurez:"), errors.constData());
        // The main window's frame was kept for the next start.
        QVERIFY(MainHostWindow::parseSavedFrame(launches.savedFrame()));
    }

    // Under a file-size limit every write fails with an error instead of the kernel's signal ending
    // the program: it starts, and quits through its usual sequence.
    void aFileSizeLimitFailsWritesInsteadOfEndingTheProgram()
    {
        Launches launches;
        QProcess &program = launches.start({}, [] {
            const rlimit none{0, 0};
            setrlimit(RLIMIT_FSIZE, &none);
        });
        QVERIFY2(!program.waitForFinished(3000), program.readAllStandardError().constData());
        program.terminate();
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());
    }

    void aSecondLaunchHandsItsUrlToTheFirst()
    {
        Launches launches;
        QProcess &first = launches.start({});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(launches.socketPath()), 20000);

        const QString url = QStringLiteral("zid.urazavuvuz.ezoduvi://auth/cb?code=Sekret&state=s1");
        QProcess &second = launches.start({url});
        QVERIFY2(second.waitForFinished(20000), "the second launch ends");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
        // It says why it ends without a window of its own, in one line.
        const QByteArray said = second.readAllStandardOutput();
        QVERIFY2(said == "Zidurez is already running: its window was brought to the front.\n" ||
                     said == "Zidurez ya está abierto: se ha traído su ventana al frente.\n",
                 said.constData());

        QTRY_VERIFY_WITH_TIMEOUT(launches.output(first).contains("retorno sin acceso en curso"), 10000);
        QVERIFY(first.state() == QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitCode(), 0);
        // Returned addresses may carry sign-in codes: they never reach the log.
        QVERIFY2(!launches.output(first).contains("Sekret"), launches.output(first).constData());
    }

    // Each process rewrites the journal and the preferences whole from its own memory: a second
    // one on the same data folder, started from another login (another runtime folder, so no
    // hand-off), says so and opens nothing. A lock left by a program that was killed is taken over.
    void aSecondProcessOnTheSameDataFolderOpensNothing()
    {
        Launches launches;
        QProcess &first = launches.start({});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(launches.socketPath()), 20000);

        QProcess &second = launches.start({}, {}, QStringLiteral("runtime-2"));
        QVERIFY2(second.waitForFinished(20000), "the second process ends by itself");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        const QByteArray said = second.readAllStandardOutput();
        const QByteArray pid = QByteArray::number(first.processId());
        QVERIFY2(said == "Zidurez is already running with this data folder in another session (process " + pid +
                             "): this launch opens nothing.\n" ||
                     said == "Zidurez ya está abierto con esta carpeta de datos en otra sesión (proceso " + pid +
                                 "): este arranque no abre nada.\n",
                 said.constData());
        // It made no window and no launch socket of its own.
        QVERIFY(!QFile::exists(launches.socketPath(QStringLiteral("runtime-2"))));
        QVERIFY(first.state() == QProcess::Running);

        // Killed, the first leaves its lock file behind; the next start takes it over.
        first.kill();
        QVERIFY(first.waitForFinished(20000));
        QVERIFY(QFile::exists(launches.dataLockPath()));
        QProcess &third = launches.start({}, {}, QStringLiteral("runtime-2"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(launches.socketPath(QStringLiteral("runtime-2"))), 20000);
        QVERIFY(third.state() == QProcess::Running);
        QCOMPARE(launches.dataLockText(), QByteArray::number(third.processId()) + " running");
        third.terminate();
        QVERIFY(third.waitForFinished(20000));
        QVERIFY2(third.exitCode() == 0, launches.output(third).constData());
    }

    // A launch while the running program is quitting is not handed to it (it would end with the
    // launch's window never shown): it waits for the program to end, then opens its own window.
    // The first program is held in its quit by the settings file it writes last, whose lock the
    // test holds.
    void aLaunchWhileTheProgramQuitsWaitsAndOpensAWindow()
    {
        Launches launches;
        QProcess &first = launches.start({});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(launches.socketPath()), 20000);
        QVERIFY(QDir().mkpath(QFileInfo(launches.configFile()).absolutePath()));
        QLockFile settings(launches.configFile() + QStringLiteral(".lock"));
        QVERIFY(settings.tryLock(5000));

        first.terminate();
        // Quitting, it takes no more launches.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(launches.socketPath()), 20000);
        QVERIFY(first.state() == QProcess::Running);
        const QByteArray quitting = QByteArray::number(first.processId()) + " quitting";
        QCOMPARE(launches.dataLockText(), quitting);

        QProcess &second = launches.start({});
        // It waits: no window, no hand-off, no word on the terminal.
        QVERIFY(!second.waitForFinished(3000));
        QVERIFY2(second.readAllStandardOutput().isEmpty(), "nothing said while it waits");
        QCOMPARE(launches.dataLockText(), quitting);

        settings.unlock();
        QVERIFY(first.waitForFinished(20000));
        QVERIFY2(first.exitCode() == 0, launches.output(first).constData());
        // The second one runs now, in its own right.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(launches.socketPath()), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(launches.dataLockText(), QByteArray::number(second.processId()) + " running", 20000);
        QVERIFY(second.state() == QProcess::Running);
        QVERIFY(second.readAllStandardOutput().isEmpty());
        second.terminate();
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
    }

    // Every launch line speaks the application's language: the one chosen in its settings, else
    // the system's by the application's rule (English for English, Spanish for Spanish and for a
    // language the application does not speak). Here the line of a launch handed to the running
    // program and that of a launch from another session on the same data folder.
    void launchLinesSpeakTheApplicationsLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("choice");
        QTest::addColumn<bool>("english");
        QTest::newRow("German") << "de_DE.UTF-8" << QByteArray() << false;
        QTest::newRow("Spanish") << "es_ES.UTF-8" << QByteArray() << false;
        QTest::newRow("British English") << "en_GB.UTF-8" << QByteArray() << true;
        QTest::newRow("German, English chosen") << "de_DE.UTF-8" << QByteArray("en") << true;
        QTest::newRow("British English, Spanish chosen") << "en_GB.UTF-8" << QByteArray("es") << false;
        QTest::newRow("British English, the system's chosen") << "en_GB.UTF-8" << QByteArray("auto") << true;
    }
    void launchLinesSpeakTheApplicationsLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, choice);
        QFETCH(bool, english);
        Launches launches;
        launches.locale = locale;
        if (!choice.isEmpty()) launches.chooseLanguage(choice.constData());
        QProcess &first = launches.start({});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(launches.socketPath()), 20000);
        const QByteArray pid = QByteArray::number(first.processId());

        QProcess &second = launches.start({});
        QVERIFY2(second.waitForFinished(20000), "the second launch ends");
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput(),
                 english ? QByteArray("Zidurez is already running: its window was brought to the front.\n")
                         : QByteArray("Zidurez ya está abierto: se ha traído su ventana al frente.\n"));

        QProcess &elsewhere = launches.start({}, {}, QStringLiteral("runtime-2"));
        QVERIFY2(elsewhere.waitForFinished(20000), "the launch of another session ends");
        QCOMPARE(elsewhere.exitCode(), 1);
        QCOMPARE(elsewhere.readAllStandardOutput(),
                 english ? "Zidurez is already running with this data folder in another session (process " + pid +
                               "): this launch opens nothing.\n"
                         : "Zidurez ya está abierto con esta carpeta de datos en otra sesión (proceso " + pid +
                               "): este arranque no abre nada.\n");
        first.terminate();
        QVERIFY(first.waitForFinished(20000));
    }

    // A lock file the program cannot take for any reason but a live holder is treated as held:
    // each launch says why, on the terminal and in a window of its own, and opens nothing (no
    // launch socket, no application); the file stays as it was.
    void aDataFolderLockThatCannotBeTakenOpensNothing_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("a folder") << "folder" << QByteArray("zidurez.lock is a folder");
        QTest::newRow("mode 000") << "mode 000" << QByteArray("this user may not open");
        QTest::newRow("another owner") << "other owner" << QByteArray("this user may not open");
        QTest::newRow("a FIFO") << "fifo" << QByteArray("zidurez.lock is not a regular file");
    }
    void aDataFolderLockThatCannotBeTakenOpensNothing()
    {
        QFETCH(QString, state);
        QFETCH(QByteArray, reason);
        Launches launches;
        launches.locale = QStringLiteral("en_US.UTF-8");
        // The superuser opens a file whatever its mode and owner: the program runs as an ordinary
        // user then, as a person's would.
        if (::getuid() == 0) launches.user = 65534;
        else if (state == QLatin1String("other owner")) QSKIP("making a file another user's takes the superuser");
        QVERIFY(QDir().mkpath(launches.dataFolder()));
        const QString lock = launches.dataLockPath();
        const QByteArray lockName = QFile::encodeName(lock);
        if (state == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(lock));
        } else if (state == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(lockName.constData(), 0600), 0);
        } else {
            QFile file(lock);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("1 running\n");
            file.close();
            if (state == QLatin1String("mode 000")) QCOMPARE(::chmod(lockName.constData(), 0), 0);
            // What a run as the superuser with this home leaves behind: the file stays the test's.
            else launches.othersFiles << lock;
        }
        // Two launches at once: neither runs.
        QProcess &one = launches.start({});
        QProcess &two = launches.start({});
        struct stat before {};
        QCOMPARE(::lstat(lockName.constData(), &before), 0);
        for (QProcess *program : {&one, &two}) {
            QByteArray said;
            QTRY_VERIFY_WITH_TIMEOUT((said += program->readAllStandardOutput()).endsWith('\n'), 20000);
            QVERIFY2(said.startsWith("Zidurez can't lock its data folder, so this launch opens nothing: "), said.constData());
            QVERIFY2(said.contains(reason), said.constData());
        }
        // Each waits on its window for the person to read it.
        QVERIFY(!one.waitForFinished(1000));
        QVERIFY(two.state() == QProcess::Running);
        QVERIFY(!QFile::exists(launches.socketPath()));
        struct stat after {};
        QCOMPARE(::lstat(lockName.constData(), &after), 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_ino, before.st_ino);
        for (QProcess *program : {&one, &two}) {
            program->terminate();
            QVERIFY(program->waitForFinished(20000));
            QCOMPARE(program->exitStatus(), QProcess::NormalExit);
            QCOMPARE(program->exitCode(), 1);
        }
    }

    // The program that takes the data folder writes its line before any launch can read it: a
    // launch that finds the folder held while the last holder's "quitting" line is still there
    // waits for the new holder's own line, and once it reads "running" says at once that the
    // folder is in use, instead of waiting for a quit that is over. The test plays a program
    // caught between taking the folder and writing its line: it holds the line's lock (a lock of
    // the open file over the whole file) and the folder's.
    void aLaunchReadsTheHoldersOwnLine()
    {
        Launches launches;
        launches.locale = QStringLiteral("en_US.UTF-8");
        QVERIFY(QDir().mkpath(launches.dataFolder()));
        {
            QFile stale(launches.dataLockPath());
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("999999 quitting\n");
        }
        const int fd = ::open(QFile::encodeName(launches.dataLockPath()).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(fd >= 0);
        struct flock line {};
        line.l_type = F_WRLCK;
        line.l_whence = SEEK_SET;
        QCOMPARE(::fcntl(fd, F_OFD_SETLK, &line), 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);

        QProcess &late = launches.start({}, {}, QStringLiteral("runtime-2"));
        QVERIFY(!late.waitForFinished(1500));
        const QByteArray running = QByteArray::number(qint64(::getpid())) + " running\n";
        QCOMPARE(::pwrite(fd, running.constData(), size_t(running.size()), 0), ssize_t(running.size()));
        QCOMPARE(::ftruncate(fd, running.size()), 0);
        line.l_type = F_UNLCK;
        QCOMPARE(::fcntl(fd, F_OFD_SETLK, &line), 0);

        QVERIFY2(late.waitForFinished(10000), "the launch ends as soon as it reads the holder's line");
        QCOMPARE(late.exitCode(), 1);
        QCOMPARE(late.readAllStandardOutput(),
                 "Zidurez is already running with this data folder in another session (process " +
                     QByteArray::number(qint64(::getpid())) + "): this launch opens nothing.\n");
        ::close(fd);
    }

    void theMainWindowFrameIsRestored()
    {
        Launches launches;
        launches.writeFrame(QStringLiteral("100 50 600 450"));
        QProcess &program = launches.start({});
        QVERIFY(!program.waitForFinished(3000));
        program.terminate();
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
        // Restored at start, written back as it was on quitting.
        QCOMPARE(launches.savedFrame(), QStringLiteral("100 50 600 450"));
    }
};

// GCC says it builds with AddressSanitizer by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define ZID_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZID_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(ZID_ADDRESS_SANITIZER)
// The web engine's own library frees some objects through a base of another size, as in the program.
extern "C" const char *__asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif

int main(int argc, char *argv[])
{
    // Test environment only: CI runs as root without a GPU, where the web engine's sandbox cannot start.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    // As the program says it before its application object exists: the web editor shares its GL context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestHost test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_host.moc"
