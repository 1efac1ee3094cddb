#include "host/host.h"
#include "host/main_host_window.h"

#include "engine/engine.h"
#include "engine/engine_view.h"
#include "engine/multi_window_service.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zidurez::host;

namespace {

QString appDirectory()
{
    return QString::fromLocal8Bit(qgetenv("ZIDUREZ_APP_DIR"));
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
        // An empty themed root: one flat colour.
        QCOMPARE(saved.pixelColor(5, 5), saved.pixelColor(saved.width() - 5, saved.height() - 5));

        // A task window gets an engine of its own running the same application, which recognises
        // its launch arguments and shows the window.
        zengine::MultiWindowService *service = host->multiWindow();
        const QString id = service->createWindow(QStringLiteral(R"({"kind":"task","taskId":"t9","demo":true})"));
        QTRY_VERIFY(service->window(id)->isVisible());
        QWidget *taskRoot = service->window(id)->findChild<QWidget *>(QStringLiteral("zidurezRoot"));
        QVERIFY(taskRoot);
        QCOMPARE(taskRoot->property("taskId").toString(), QStringLiteral("t9"));
        QCOMPARE(zengine::Engine::of(taskRoot), service->engine(id));
        QCOMPARE(service->window(id)->size(), QSize(800, 860));

        // Launch arguments that do not describe a task window start a plain root.
        const QString other = service->createWindow(QStringLiteral(R"({"kind":"task","taskId":""})"));
        QTRY_VERIFY(service->engine(other)->hasRun());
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
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(QDir(appDirectory()).filePath(QStringLiteral("Zidurez")), QStringList());
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
        // Still running after start-up: the window is open and the application loaded.
        QVERIFY2(!program.waitForFinished(3000), program.readAllStandardError().constData());
        program.terminate();
        QVERIFY(program.waitForFinished(20000));
        const QByteArray errors = program.readAllStandardError();
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, errors.constData());
        QVERIFY2(!errors.contains("ERROR") && !errors.contains("Zidurez:"), errors.constData());
    }
};

QTEST_MAIN(TestHost)
#include "tst_host.moc"
