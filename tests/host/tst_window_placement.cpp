// Window placement: the pure functions over lists of screens, then the same rules through the host
// on two screens of the offscreen platform.
#include "host/host.h"
#include "host/main_host_window.h"
#include "host/view_windows.h"
#include "host/window_placement.h"

#include "engine/encodable_value.h"
#include "engine/engine.h"
#include "engine/method_channel.h"
#include "engine/view_window.h"

#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace zidurez::host;
using zengine::Value;
using zengine::ValueMap;

Q_DECLARE_METATYPE(std::optional<QRectF>)

namespace {

// Two screens side by side; the left one has a 40-pixel panel at the top.
const QList<ScreenArea> kScreens = {
    {QRectF(0, 0, 1920, 1080), QRectF(0, 40, 1920, 1040)},
    {QRectF(1920, 0, 1280, 1024), QRectF(1920, 0, 1280, 1024)},
};

// Takes ready-made Values instead of doubles, so a row can put an integer, a text or a NaN in one
// field and leave the other three valid.
Value frameArgument(Value x, Value y, Value w, Value h)
{
    return Value(ValueMap{{Value("x"), x}, {Value("y"), y}, {Value("w"), w}, {Value("h"), h}});
}

// Entry point that does nothing: the host starts its main engine, and the tests play the app's
// part themselves by calling channels through that engine's messenger.
void windowPlacementStubEntry(zengine::Engine *) {}

} // namespace

// The slots up to savedMainFrameText() call plain functions and mostly use kScreens. The later
// ones build a whole Host and depend on the two screens that main() configures, so coordinates in
// both groups refer to the same layout. QtTest runs a slot once per row of its _data partner.
class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void parsesSavedFrames_data()
    {
        QTest::addColumn<Value>("frame");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("floating-point numbers") << frameArgument(Value(10.0), Value(-20.5), Value(800.0), Value(600.0)) << true;
        // One integer among three doubles is enough to refuse the whole frame: the number is not
        // converted, so the sender has to pass floating-point values.
        QTest::newRow("an integer") << frameArgument(Value(10), Value(20.0), Value(800.0), Value(600.0)) << false;
        QTest::newRow("text") << frameArgument(Value("10"), Value(20.0), Value(800.0), Value(600.0)) << false;
        QTest::newRow("zero width") << frameArgument(Value(10.0), Value(20.0), Value(0.0), Value(600.0)) << false;
        QTest::newRow("negative height") << frameArgument(Value(10.0), Value(20.0), Value(800.0), Value(-1.0)) << false;
        // NaN and infinity are valid doubles, and an infinite width is even greater than zero, so
        // a check of type and sign alone would let them through.
        QTest::newRow("not a number") << frameArgument(Value(std::nan("")), Value(20.0), Value(800.0), Value(600.0)) << false;
        QTest::newRow("infinite") << frameArgument(Value(10.0), Value(20.0), Value(std::numeric_limits<double>::infinity()), Value(600.0)) << false;
        QTest::newRow("missing key") << Value(ValueMap{{Value("x"), Value(1.0)}, {Value("y"), Value(1.0)}, {Value("w"), Value(1.0)}}) << false;
        QTest::newRow("not a map") << Value("0 0 800 600") << false;
    }

    void parsesSavedFrames()
    {
        QFETCH(Value, frame);
        QFETCH(bool, accepted);
        // Only acceptance is compared here; the numbers of an accepted frame show up in the host
        // tests below.
        QCOMPARE(parseFrameArgument(&frame).has_value(), accepted);
    }

    void keepsFramesThatOverlapEnough_data()
    {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<bool>("kept");
        // Hanging off the left screen's left edge or the right screen's bottom edge.
        QTest::newRow("120 wide") << QRectF(-680, 100, 800, 600) << true;
        // The part left on the screen is -681 + 800 = 119 pixels wide, one short of the 120
        // needed; the row above leaves exactly 120.
        QTest::newRow("119 wide") << QRectF(-681, 100, 800, 600) << false;
        // The height limit is 80: 1024 - 944 leaves 80 and is kept, while the next row leaves 1024
        // - 945 = 79 and is dropped.
        QTest::newRow("80 high") << QRectF(2000, 944, 800, 600) << true;
        QTest::newRow("79 high") << QRectF(2000, 945, 800, 600) << false;
        // The frame ends at y = -560 + 600 = 40, just where the visible area starts, so the part
        // on the screen is wholly behind the panel.
        QTest::newRow("under the panel only") << QRectF(100, -560, 800, 600) << false;
        QTest::newRow("far away") << QRectF(1e7, 1e7, 800, 600) << false;
    }

    void keepsFramesThatOverlapEnough()
    {
        QFETCH(QRectF, frame);
        QFETCH(bool, kept);
        QCOMPARE(frameOnSomeScreen(frame, kScreens), kept);
        // With no screens at all no frame can count as reachable, whatever its position.
        QVERIFY(!frameOnSomeScreen(frame, {}));
    }

    void placesIntoTheScreenHoldingMost_data()
    {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<std::optional<QPointF>>("anchor");
        QTest::addColumn<QRectF>("placed");
        const std::optional<QPointF> none;
        QTest::newRow("inside stays") << QRectF(100, 100, 800, 600) << none << QRectF(100, 100, 800, 600);
        QTest::newRow("under the panel moves down") << QRectF(100, 0, 800, 600) << none << QRectF(100, 40, 800, 600);
        // The frame spans x 1700 to 2500: 220 pixels on the left screen and 580 on the right, so
        // it is moved fully onto the right one, to x = 1920.
        QTest::newRow("mostly right goes right") << QRectF(1700, 100, 800, 600) << none << QRectF(1920, 100, 800, 600);
        // Here 420 pixels lie left and 380 right, so the frame is pushed back to end at the left
        // screen's edge: 1920 - 800 = 1120.
        QTest::newRow("mostly left stays left") << QRectF(1500, 100, 800, 600) << none << QRectF(1120, 100, 800, 600);
        // Both screens hold 400 pixels. The order of the screen list decides, so a later screen
        // has to hold strictly more to win.
        QTest::newRow("tie keeps the first screen") << QRectF(1520, 100, 800, 600) << none << QRectF(1120, 100, 800, 600);
        // A frame larger than the visible area takes that area's size, 1920 by 1040, and its
        // corner, below the panel.
        QTest::newRow("too big shrinks") << QRectF(0, 0, 4000, 3000) << none << QRectF(0, 40, 1920, 1040);
        // The anchor outranks the overlap: the frame lies wholly on the left screen, yet the point
        // (2500, 10) sends it to the right one. Its y stays, and its x is raised to the nearest
        // one that fits.
        QTest::newRow("anchor picks its screen") << QRectF(100, 100, 800, 600) << std::optional(QPointF(2500, 10))
                                                 << QRectF(1920, 100, 800, 600);
        // An anchor that hits no screen is ignored, and the overlap decides as if none had been
        // given.
        QTest::newRow("anchor off every screen") << QRectF(100, 100, 800, 600) << std::optional(QPointF(-50, -50))
                                                 << QRectF(100, 100, 800, 600);
    }

    void placesIntoTheScreenHoldingMost()
    {
        QFETCH(QRectF, frame);
        QFETCH(std::optional<QPointF>, anchor);
        QFETCH(QRectF, placed);
        QCOMPARE(placeViewWindow(frame, kScreens, anchor), placed);
        // Without screens there is nothing to clamp to, so the frame must come back unchanged,
        // with or without an anchor.
        QCOMPARE(placeViewWindow(frame, {}, anchor), frame);
    }

    void atTheMouse()
    {
        // Near the right screen's right edge: pushed left so that it ends at that edge.
        QCOMPARE(frameAtMouse(QPointF(3150, 300), QSizeF(800, 600), kScreens), QRectF(2400, 282, 800, 600));
        // Away from the edges the offset shows plainly: the frame starts 120 left of the mouse and
        // 18 above it, so (500, 400) gives (380, 382). The other two cases apply the same offset
        // first and clamp afterwards.
        QCOMPARE(frameAtMouse(QPointF(500, 400), QSizeF(800, 600), kScreens), QRectF(380, 382, 800, 600));
        // Near the bottom: pushed up to end at the visible area's bottom.
        QCOMPARE(frameAtMouse(QPointF(500, 1000), QSizeF(800, 600), kScreens), QRectF(380, 480, 800, 600));
    }

    void cascades()
    {
        const QRectF current(0, 0, 700, 500);
        const QRectF reference(200, 100, 900, 700);
        // The shifted spots count from this area's corner (0, 40), which is why the first is (32,
        // 72) and not (32, 32).
        const QRectF shiftArea = kScreens[0].visible;
        // Free spot: 28 right of and below the reference.
        QCOMPARE(cascadeFrame(current, reference, {reference}, shiftArea, kScreens), QRectF(228, 128, 700, 500));
        // Without a reference the window keeps its (clamped) place.
        QCOMPARE(cascadeFrame(current, std::nullopt, {}, shiftArea, kScreens), QRectF(0, 40, 700, 500));
        // Taken (edges within 4): the visible area's corner shifted by 32, then 64.
        QCOMPARE(cascadeFrame(current, reference, {QRectF(231, 125, 10, 10)}, shiftArea, kScreens), QRectF(32, 72, 700, 500));
        // Both the spot beside the reference and the first shifted one are occupied, so the second
        // is used. The occupying frames are only 10 by 10: what counts is where their left and top
        // edges lie, not how much they would cover.
        QCOMPARE(cascadeFrame(current, reference, {QRectF(228, 128, 10, 10), QRectF(32, 72, 10, 10)}, shiftArea, kScreens),
                 QRectF(64, 104, 700, 500));
        // Edges 4 apart do not collide.
        QCOMPARE(cascadeFrame(current, reference, {QRectF(232, 128, 10, 10)}, shiftArea, kScreens), QRectF(228, 128, 700, 500));
        // Every spot taken: after the twelfth shift the frame is taken as it is.
        QList<QRectF> everywhere{QRectF(228, 128, 1, 1)};
        // Blocks every shifted spot from (32, 72) to (384, 424). The twelfth is still the expected
        // result, so the search ends there and accepts a collision instead of going on without
        // limit.
        for (int k = 1; k <= 12; ++k) {
            everywhere.append(QRectF(32 * k, 40 + 32 * k, 1, 1));
        }
        QCOMPARE(cascadeFrame(current, reference, everywhere, shiftArea, kScreens), QRectF(384, 424, 700, 500));
    }

    void wholePixelsStayInRange()
    {
        QCOMPARE(toWindowRect(QRectF(10.4, 20.6, 800, 600)), QRect(10, 21, 800, 600));
        // A double outside the range of int has no defined conversion, so the limits have to apply
        // before the cast. Positions stop at 2^24 in either direction, and a NaN height becomes 1,
        // the smallest size that still gives a window.
        const QRect huge = toWindowRect(QRectF(1e300, -1e300, 1e300, std::nan("")));
        QCOMPARE(huge.x(), 1 << 24);
        QCOMPARE(huge.y(), -(1 << 24));
        QCOMPARE(huge.height(), 1);
    }

    void savedMainFrameText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // A negative position is valid, since a window may start left of or above the first
        // screen; only the size has to be positive.
        QTest::newRow("four numbers") << "10 -20 800 600" << true;
        QTest::newRow("three numbers") << "10 20 800" << false;
        QTest::newRow("zero size") << "10 20 0 600" << false;
        QTest::newRow("fraction") << "10.5 20 800 600" << false;
        // 99999999999 does not fit a 32-bit int, so the text is refused as a whole, not cut down
        // to some other position.
        QTest::newRow("enormous") << "99999999999 20 800 600" << false;
        QTest::newRow("words") << "left top wide high" << false;
        QTest::newRow("empty") << "" << false;
    }

    void savedMainFrameText()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(MainHostWindow::parseSavedFrame(text).has_value(), accepted);
    }

    // ---- through the host, on the offscreen platform's two screens -----------------------------

    void theOffscreenPlatformHasTwoScreens()
    {
        // If the configuration from main() had not been taken up, the host tests below would fail
        // with confusing positions; this check shows the cause directly.
        const QList<ScreenArea> screens = currentScreens();
        QCOMPARE(screens.size(), 2);
        QCOMPARE(screens[1].frame, QRectF(1920, 0, 1280, 1024));
    }

    void viewWindowsAreSetUpOnTheSecondScreen()
    {
        // Declared before the host and so destroyed after it: the folder has to exist for as long
        // as the host may write its settings.
        QTemporaryDir folder;
        HostOptions options;
        options.settingsFile = folder.filePath(QStringLiteral("settings.ini"));
        options.exit = []() {};
        Host host(folder.path(), options);
        host.start(&windowPlacementStubEntry);
        zengine::BinaryMessenger *appEnd = host.mainEngine()->messenger();
        const auto setup = [&](zengine::ViewWindow *view, std::optional<Value> frame) {
            // No activation is asked for, because the second window below is cascaded from the
            // main window, which has to be the active one by then.
            ValueMap arguments{{Value("viewId"), Value(view->viewId())}, {Value("activate"), Value(false)}};
            if (frame) {
                arguments.insert(Value("frame"), *frame);
            }
            // Waits for the reply while events are handled, so the window's geometry can be
            // checked as soon as this returns.
            return QCoro::waitFor(zengine::MethodChannel::invoke(appEnd, kWindowsChannel, QStringLiteral("setup"), Value(arguments)));
        };

        // Mostly on the right screen, hanging over its bottom: clamped into it.
        zengine::ViewWindow *first = host.mainEngine()->createViewWindow(QSize(600, 450), QStringLiteral("One"));
        // The right edge would be 3400 and the bottom 1300. Clamped to 3200 and 1024 the corner
        // becomes (2400, 424), and the reply reports that frame, not the requested one.
        const auto placed = setup(first, frameArgument(Value(2600.0), Value(700.0), Value(800.0), Value(600.0)));
        QCOMPARE(first->geometry(), QRect(2400, 424, 800, 600));
        QVERIFY(*placed.value() == frameValue(QRect(2400, 424, 800, 600)));
        QVERIFY(first->isVisible());
        // Overlapping by 119 only: treated as unsaved and cascaded from the key main window.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(host.mainWindow()));
        zengine::ViewWindow *second = host.mainEngine()->createViewWindow(QSize(600, 450), QStringLiteral("Two"));
        // 3200 - 3081 leaves 119 pixels. The saved frame is dropped with its size, so the window
        // keeps the 600 by 450 it was created with.
        setup(second, frameArgument(Value(3081.0), Value(10.0), Value(800.0), Value(600.0)));
        QCOMPARE(second->geometry(), QRect(host.mainWindow()->geometry().topLeft() + QPoint(28, 28), QSize(600, 450)));
    }

    void mainWindowFrameIsRestoredOnItsScreen()
    {
        QTemporaryDir folder;
        const QString settingsFile = folder.filePath(QStringLiteral("settings.ini"));
        {
            // Scoped so that the destructor writes the value to the file before a host reads it.
            QSettings settings(settingsFile, QSettings::IniFormat);
            settings.setValue(QLatin1String(MainHostWindow::FrameKey), QStringLiteral("2100 50 1000 700"));
        }
        HostOptions options;
        options.settingsFile = settingsFile;
        options.exit = []() {};
        {
            Host host(folder.path(), options);
            host.start(&windowPlacementStubEntry);
            QCOMPARE(host.mainWindow()->geometry(), QRect(2100, 50, 1000, 700));
            // A drag moves the window step by step: the frame is written once it has come to rest.
            const auto saved = [&] {
                // Opens the settings anew at each call, to see what is stored at that moment.
                return QSettings(settingsFile, QSettings::IniFormat).value(QLatin1String(MainHostWindow::FrameKey)).toString();
            };
            // The pauses of 20 ms are shorter than the host's delay before saving, so each step
            // must still find the old text stored.
            for (int x = 2000; x <= 2060; x += 20) {
                host.mainWindow()->move(x, 50);
                QTest::qWait(20);
                QCOMPARE(host.mainWindow()->pos(), QPoint(x, 50));
                QCOMPARE(saved(), QStringLiteral("2100 50 1000 700"));
            }
            QTRY_COMPARE(saved(), QStringLiteral("2060 50 1000 700"));
            // A move the window's end cuts short is still kept.
            host.mainWindow()->move(1950, 60);
        }
        QCOMPARE(QSettings(settingsFile, QSettings::IniFormat).value(QLatin1String(MainHostWindow::FrameKey)).toString(),
                 QStringLiteral("1950 60 1000 700"));
        // A frame off every screen leaves the default place.
        QSettings(settingsFile, QSettings::IniFormat).setValue(QLatin1String(MainHostWindow::FrameKey), QStringLiteral("9000 9000 800 600"));
        Host host(folder.path(), options);
        host.start(&windowPlacementStubEntry);
        // Only shows that x = 9000 was not used: 3200 is the right end of both screens together.
        QVERIFY(host.mainWindow()->geometry().x() < 3200);
    }
};

// The order matters: the configuration is written and closed, then named in the environment, and
// only then is QApplication built, which loads the platform plugin.
int main(int argc, char *argv[])
{
    // Two screens of the offscreen platform, set before the application connects to it.
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        return 2;
    }
    // Without frame margins a window's pos() and the corner of its geometry() agree, and a pixel
    // ratio of 1 keeps sizes unscaled; the exact comparisons above need both.
    file.write(R"({"windowFrameMargins": false, "screens": [
        {"name": "left", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "right", "x": 1920, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    QApplication app(argc, argv);
    // Tests close their windows between hosts, and the last one closing must not end the event
    // loop for those that follow.
    QApplication::setQuitOnLastWindowClosed(false);
    TestWindowPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_placement.moc"
