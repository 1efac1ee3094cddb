// The interface scale and handedness preferences, their scopes, the floating button popover and
// the switched-off guided tour.

#include "app/ui/guided_tour.h"
#include "app/ui/handedness.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_keyboard.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/ui_scale.h"

#include "../support/held_prefs_folder.h"
#include "../support/task_result.h"
#include "ui_test_env.h"

#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace zidurez;
using zidurez::test::HeldPrefsFolder;
using zidurez::test::takeResult;

namespace {
const QString kScale = QStringLiteral("ui_scale.json");
const QString kHand = QStringLiteral("handedness.json");

// Takes the task by value, so a load can be passed straight in as a temporary. Tests that must act
// while a load is pending keep the task in a variable instead and call takeResult() themselves
// after release().
void finish(QCoro::Task<> task) { takeResult(task); }
} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot it is named after. The objects under test get the same m_folder the test holds, so
// a test can plant a file, pause the storage with hold() and release(), and read back what was
// written.
class TestShellUi : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and again before each data row, so a file stored by one row
    // cannot be read by the next. Replacing m_dir also deletes the previous directory.
    void init() {
        m_dir.reset(new QTemporaryDir());
        m_folder = std::make_shared<HeldPrefsFolder>(m_dir->path() + QStringLiteral("/app"));
    }

    // The interface scale is clamped to 0.5–2.0 and rounded to two decimals, while the text scale
    // snaps to a step between 0.85 and 1.3. One input checks both: 1.234 gives 1.23 for the
    // interface and 1.2 for the text. Halfway between two text steps the smaller one wins, so 1.15
    // becomes 1.1 and 1.25 becomes 1.2.
    void normaliseAndSnap_data() {
        QTest::addColumn<double>("input");
        QTest::addColumn<double>("interface");
        QTest::addColumn<double>("text");
        QTest::newRow("3") << 3.0 << 2.0 << 1.3;
        QTest::newRow("0.3") << 0.3 << 0.5 << 0.85;
        QTest::newRow("0.333") << 0.333 << 0.5 << 0.85;
        QTest::newRow("1.234") << 1.234 << 1.23 << 1.2;
        QTest::newRow("1.15") << 1.15 << 1.15 << 1.1;
        QTest::newRow("0.875 tie") << 0.875 << 0.88 << 0.85;
        QTest::newRow("1.05 tie") << 1.05 << 1.05 << 1.0;
        QTest::newRow("1.25 tie") << 1.25 << 1.25 << 1.2;
        QTest::newRow("5") << 5.0 << 2.0 << 1.3;
        QTest::newRow("0") << 0.0 << 0.5 << 0.85;
        // This row settles the rounding mode: 1.125 is exact in binary, and rounding halves to
        // even would give 1.12. The 0.875 row cannot tell the modes apart, since both give 0.88.
        QTest::newRow("halves away from zero") << 1.125 << 1.13 << 1.1;
        // The two columns differ in kind here: snapText() has to return something and yields the
        // largest step, whereas the interface column shows the default of a fresh UiScale.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 1.0 << 1.3;
    }
    void normaliseAndSnap() {
        QFETCH(double, input);
        QFETCH(double, interface);
        QFETCH(double, text);
        QCOMPARE(UiScale::snapText(input), text);
        UiScale scale(m_folder);
        scale.setInterface(input);  // a value that is not a number leaves the scale as it is
        QCOMPARE(scale.interfaceScale(), interface);
    }

    // The notifications column counts the changed signals sent by load() alone. An empty stored
    // value means that no file is created. A JSON object counts as a stored scale and notifies
    // once; a list or broken JSON is treated like a missing file.
    void readsTheStoredScale_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<double>("interface");
        QTest::addColumn<double>("text");
        QTest::addColumn<int>("notifications");
        QTest::newRow("no file") << QByteArray() << 1.0 << 1.0 << 0;
        QTest::newRow("out of range") << QByteArray(R"({"interface":3,"text":5})") << 2.0 << 1.3 << 1;
        QTest::newRow("rounded and snapped") << QByteArray(R"({"interface":1.234,"text":1.15})") << 1.23 << 1.1 << 1;
        QTest::newRow("text 0") << QByteArray(R"({"interface":0.333,"text":0})") << 0.5 << 0.85 << 1;
        // Keys are judged one at a time: the string "1.5" is not converted and leaves the
        // interface at 1.0, while the valid text value beside it still applies.
        QTest::newRow("wrong type for one key") << QByteArray(R"({"interface":"1.5","text":1.2})") << 1.0 << 1.2 << 1;
        QTest::newRow("list") << QByteArray("[1.5,1.2]") << 1.0 << 1.0 << 0;
        QTest::newRow("invalid JSON") << QByteArray("{\"interface\":1.5") << 1.0 << 1.0 << 0;
        // One signal is expected although both values stay at their defaults, so listeners cannot
        // take a signal during loading as proof that a value differs.
        QTest::newRow("object without keys") << QByteArray("{}") << 1.0 << 1.0 << 1;
    }
    void readsTheStoredScale() {
        QFETCH(QByteArray, stored);
        QFETCH(double, interface);
        QFETCH(double, text);
        QFETCH(int, notifications);
        if (!stored.isEmpty())
            m_folder->put(kScale, stored);
        UiScale scale(m_folder);
        // Connected before load() so that the signal sent while reading is counted.
        QSignalSpy spy(&scale, &MvInterfaceScale::changed);
        finish(scale.load());
        QVERIFY(scale.isLoaded());
        QCOMPARE(scale.interfaceScale(), interface);
        QCOMPARE(scale.textScale(), text);
        QCOMPARE(spy.count(), notifications);
        QCOMPARE(m_folder->contents(kScale), stored);  // reading writes nothing back
        // 0.7 differs from the interface value in every row, so this is a real change and must
        // write. The file then holds both keys in normalised form, even where the stored file was
        // missing or broken: the out of range row ends with 0.7 and 1.3.
        scale.setInterface(0.7);
        QCOMPARE(m_folder->contents(kScale), QByteArray(jsonText(Json{{"interface", 0.7}, {"text", text}}).c_str()));
    }

    void changesAreWrittenOnceLoaded() {
        UiScale scale(m_folder);
        QSignalSpy spy(&scale, &MvInterfaceScale::changed);
        // A change before loading takes effect in memory and notifies at once, but it is not
        // stored. It accounts for the single signal counted further down, because a load without a
        // file adds none.
        scale.setText(1.2);
        QVERIFY(!m_folder->has(kScale));  // before the read nothing is written
        finish(scale.load());
        QVERIFY(!m_folder->has(kScale));
        // Both calls repeat the values already in force: 1.0 is the default, and the 1.2 chosen
        // before the load survived it because there was no file to replace it.
        scale.setInterface(1.0);
        scale.setText(1.2);
        QCOMPARE(spy.count(), 1);  // unchanged values notify nobody and write nothing
        QVERIFY(!m_folder->has(kScale));
        // Comparison happens after rounding: 1.0000001 becomes 1.0, which equals the current
        // scale, so no write follows.
        scale.setInterface(1.0000001);
        QVERIFY(!m_folder->has(kScale));
        scale.setInterface(1.5);
        scale.setText(0.9);
        QCOMPARE(m_folder->contents(kScale), QByteArray(R"({"interface":1.5,"text":0.9})"));
        // Resetting the zoom touches the interface scale alone; the text scale of 0.9 stays in the
        // file.
        scale.resetZoom();
        QCOMPARE(m_folder->contents(kScale), QByteArray(R"({"interface":1.0,"text":0.9})"));
    }

    void choiceDuringTheLoadKeepsKeysTheFileLacks() {
        // The stored scale replaces a change made while it was read, key by key: a key the file
        // does not hold leaves the change in force.
        m_folder->put(kScale, R"({"text":1.1})");
        UiScale scale(m_folder);
        // The folder must be held before load() starts, otherwise the read could finish before the
        // two setters run and the test would no longer cover a change made during the load.
        m_folder->hold();
        QCoro::Task<> loading = scale.load();
        scale.setInterface(1.4);
        scale.setText(1.3);
        m_folder->release();
        takeResult(loading);
        // The file has no interface key, so 1.4 stays; it does have a text key, so 1.1 replaces
        // the 1.3 chosen meanwhile. The file itself is untouched, which means that 1.4 exists in
        // memory only at this point.
        QCOMPARE(scale.interfaceScale(), 1.4);
        QCOMPARE(scale.textScale(), 1.1);
        QCOMPARE(m_folder->contents(kScale), QByteArray(R"({"text":1.1})"));
    }

    // A label's lines grow with its text as the scope scales it: at twice the interface size its line
    // is twice as tall, and the text wrapped in its old width stacks its lines without overlapping them.
    void labelLinesFollowTheScale() {
        UiScale scale(m_folder);
        finish(scale.load());
        auto *label = new MvTextLabel(QStringLiteral("Explore the workspace with the demo data"));
        const MvTextStyle style = MvText::heading(Qt::white);
        label->setStyle(style);
        label->setMaxLines(4);
        // Declared after the scale it points to, so it is destroyed first and does not outlive it.
        UiScaleScope scope(label, &scale);
        QCOMPARE(label->sizeHint().height(), int(std::ceil(style.lineHeightPx())));
        const int wide = label->sizeHint().width();
        scale.setInterface(2.0);
        // The line height is scaled first and rounded up afterwards. A line of 22.4 px would give
        // 45 at 200 %, not 2 × 23 = 46, so rounding before scaling would fail here.
        QCOMPARE(label->sizeHint().height(), int(std::ceil(2 * style.lineHeightPx())));
        // The old width held the whole text on one line at 100 %. At twice the size the text needs
        // about twice that width, so it must wrap, and the limit of four lines leaves room for it.
        label->resize(wide, 400);
        const int lines = int(label->visibleLines().size());
        QVERIFY(lines >= 2);
        QCOMPARE(label->heightForWidth(wide), int(std::ceil(lines * 2 * style.lineHeightPx())));
    }

    // A field of several lines keeps room for a whole line of its text at every scale: zoomed,
    // its text grows and its box grows with it instead of scrolling its one line.
    void multiLineFieldLinesFollowTheScale() {
        UiScale scale(m_folder);
        finish(scale.load());
        MvTextFieldOptions options;
        options.minLines = 1;
        options.maxLines = 3;
        auto *field = new MvTextField(options);
        UiScaleScope scope(field, &scale);
        scope.resize(400, 200);
        scope.show();
        // The cast doubles as a check that a field with maxLines above one uses a multi-line
        // editor; a null result stops the test before the pointer is used.
        auto *lines = qobject_cast<QPlainTextEdit *>(field->editor());
        QVERIFY(lines);
        // The list ends at 1.0 so that shrinking back is covered as well as growing.
        for (const double factor : {1.5, 2.0, 1.0}) {
            scale.setInterface(factor);
            QCoreApplication::processEvents();
            const int line = QFontMetrics(lines->font()).height();
            // The lower bound shows that a whole line fits without scrolling, the upper one that
            // the box has not grown to a second line, as minLines is 1. The line height is read
            // from the editor's current font, so it follows the factor.
            QVERIFY2(lines->height() >= line && lines->height() < 2 * line,
                     qPrintable(QStringLiteral("%1: %2 for a line of %3").arg(factor).arg(lines->height()).arg(line)));
        }
    }

    void zoomSteps() {
        UiScale scale(m_folder);
        finish(scale.load());
        QSignalSpy spy(&scale, &MvInterfaceScale::changed);
        // 1.05 lies between the steps 1.0 and 1.1. Zooming goes to the neighbouring step in the
        // chosen direction and does not add a fixed amount to the current value, so it leads to
        // 1.1 or 1.0.
        scale.setInterface(1.05);
        scale.zoomIn();
        QCOMPARE(scale.interfaceScale(), 1.1);
        scale.setInterface(1.05);
        scale.zoomOut();
        QCOMPARE(scale.interfaceScale(), 1.0);
        scale.setInterface(2.0);
        spy.clear();
        scale.zoomIn();
        QCOMPARE(scale.interfaceScale(), 2.0);
        scale.setInterface(0.5);
        // Setting 0.5 sends a signal of its own, so the spy is emptied first. Zooming out at the
        // lower end must then stay silent.
        spy.clear();
        scale.zoomOut();
        QCOMPARE(spy.count(), 0);

        QCOMPARE(UiScale::options().size(), 16);
        QCOMPARE(scale.interfaceChoices(), UiScale::options());
        // 1.23 is not one of the 16 steps. The choices therefore gain it as a 17th entry, placed
        // in order right after 1.2, so that a selector can show the current value.
        scale.setInterface(1.23);
        const QList<double> choices = scale.interfaceChoices();
        QCOMPARE(choices.size(), 17);
        QCOMPARE(choices.indexOf(1.23), choices.indexOf(1.2) + 1);
        QCOMPARE(UiScale::label(0.5), QStringLiteral("50 %"));
        QCOMPARE(UiScale::label(0.85), QStringLiteral("85 %"));
        QCOMPARE(UiScale::label(2.0), QStringLiteral("200 %"));
    }

    void scopeScalesMetricsAndFonts() {
        UiScaleMetrics outer;
        outer.size = QSizeF(1000, 800);
        outer.viewInsets = QMarginsF(0, 0, 0, 100);
        outer.padding = QMarginsF(0, 50, 0, 0);
        // The content sees a window divided by the interface factor: 1000 / 1.25 = 800, 800 / 1.25
        // = 640, and the insets shrink likewise from 100 to 80 and from 50 to 40. The text factor
        // does not affect these lengths; it is passed on in textScale.
        const UiScaleMetrics zoomed = UiScaleScope::scaledMetrics(outer, 1.25, 1.1);
        QCOMPARE(zoomed.size, QSizeF(800, 640));
        QCOMPARE(zoomed.viewInsets.bottom(), 80.0);
        QCOMPARE(zoomed.padding.top(), 40.0);
        QCOMPARE(zoomed.textScale, 1.1);
        const UiScaleMetrics textOnly = UiScaleScope::scaledMetrics(outer, 1.0, 1.2);
        QCOMPARE(textOnly.size, outer.size);
        QCOMPARE(textOnly.textScale, 1.2);
        UiScaleMetrics unbounded = outer;
        unbounded.size.setHeight(std::numeric_limits<double>::infinity());
        // With an infinite height the size is not divided at all: the width stays 1000 instead of
        // becoming 500.
        QCOMPARE(UiScaleScope::scaledMetrics(unbounded, 2.0, 1.0).size.width(), 1000.0);
        // NaN does not compare equal to itself, so even two NaN factors count as a change.
        QVERIFY(UiScaleScope::factorChanged(std::nan(""), std::nan("")));
        QVERIFY(!UiScaleScope::factorChanged(1.5, 1.5));

        test::UiTestEnv env({1000, 800});
        UiScale scale(m_folder);
        auto *content = new QWidget;
        auto *label = new QPushButton(QStringLiteral("x"), content);
        auto *web = new QWidget;
        auto *neutral = new UiScaleNeutral(web, true, content);
        auto *off = new UiScaleNeutral(new QWidget, false, content);
        auto *scope = new UiScaleScope(content, &scale, env.root.get());
        scope->setGeometry(env.root->rect());
        // A base size of 20 px set on the scope gives the descendants a known font to inherit,
        // which makes the scaled sizes below exact whole numbers.
        QFont base = scope->font();
        base.setPixelSize(20);
        scope->setFont(base);
        QSignalSpy spy(scope, &UiScaleScope::factorsChanged);
        QCOMPARE(UiScaleScope::interfaceOf(label), 1.0);
        QCOMPARE(UiScaleScope::interfaceOf(env.root.get()), 1.0);
        QCOMPARE(label->font().pixelSize(), 20);

        scale.setInterface(1.25);
        scale.setText(1.2);
        // Each setter causes its own signal; the two changes are not merged into one.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(UiScaleScope::interfaceOf(label), 1.25);
        QCOMPARE(UiScaleScope::textOf(label), 1.2);
        QCOMPARE(label->font().pixelSize(), 30);  // 20 × 1.25 × 1.2
        QCOMPARE(UiScaleScope::metricsOf(label).size, QSizeF(800, 640));
        // The neutral subtree gets its text back at the size it would have without the zoom.
        QCOMPARE(neutral->factor(), 1.25);
        QCOMPARE(neutral->objectName(), QStringLiteral("ui-scale-neutral"));
        // 20 × 1.2 = 24: the zoom is taken back but the user's text scale still applies. The
        // neutral widget built with false keeps factor 1.0, so its child has the same 30 px as the
        // label.
        QCOMPARE(web->font().pixelSize(), 24);
        QCOMPARE(off->factor(), 1.0);
        QCOMPARE(off->child()->font().pixelSize(), 30);
        // The inverse of scaledMetrics(): multiplying by the factor gives the subtree its unzoomed
        // room again, 800 × 1.25 = 1000.
        QCOMPARE(UiScaleNeutral::neutralSize(QSizeF(800, 640), 1.25), QSizeF(1000, 800));
    }

    void kitTokensFollowTheNearestScope() {
        // 800 wide: the denser controls at 100 %; at 125 % the content sees a window 640 wide.
        test::UiTestEnv env({800, 600});
        UiScale scale(m_folder);
        auto *content = new QWidget;
        auto *button = new MvButton(QStringLiteral("Save"), content);
        auto *checkbox = new MvCheckbox(false, content);
        checkbox->setText(QStringLiteral("Remember"));
        auto *webButton = new MvButton(QStringLiteral("Web"));
        new UiScaleNeutral(webButton, true, content);
        auto *scope = new UiScaleScope(content, &scale, env.root.get());
        scope->setGeometry(env.root->rect());
        // A child of the root and a sibling of the scope, so it serves as the control that must
        // not react to the scale.
        auto *outside = new MvButton(QStringLiteral("Outside"), env.root.get());
        const auto pixelSize = [](QWidget *w) { return w->font().pixelSize(); };

        QCOMPARE(MvTokens::hMd(button), 32.0);
        QCOMPARE(button->sizeHint().height(), 32);
        QCOMPARE(pixelSize(checkbox->label()), 14);  // 13.5

        scale.setInterface(1.25);
        QCOMPARE(MvTokens::interfaceScale(button), 1.25);
        // Zooming in makes the control height grow by more than the factor. The narrower apparent
        // window switches from the dense 32 px controls to the 40 px ones, which are then scaled
        // to 50, where 32 × 1.25 would give 40.
        QVERIFY(!MvTokens::compact(button));
        QCOMPARE(MvTokens::hMd(button), 50.0);  // 40 × 1.25
        QCOMPARE(button->sizeHint().height(), 50);
        // Restyled without being asked: the label was styled once, when it was set.
        QCOMPARE(pixelSize(checkbox->label()), 17);  // 13.5 × 1.25
        // Outside the scope and inside the neutral subtree the design sizes hold.
        QCOMPARE(MvTokens::interfaceScale(outside), 1.0);
        QCOMPARE(outside->sizeHint().height(), 32);
        QCOMPARE(MvTokens::interfaceScale(webButton), 1.0);

        scale.setText(1.2);
        // The token combines both factors, 1.25 × 1.2 = 1.5, so callers must not multiply by the
        // interface scale again. Letter spacing, by contrast, follows the interface factor alone.
        QCOMPARE(MvTokens::textScale(button), 1.5);
        QCOMPARE(MvText::body(QColor()).font(button, QFont()).pixelSize(), 20);  // 13.5 × 1.5
        QCOMPARE(MvText::overline(QColor()).at(button).letterSpacing, 0.625);  // 0.5 × 1.25
        // In the neutral subtree the zoom drops out and the text choice of 1.2 remains.
        QCOMPARE(MvTokens::textScale(webButton), 1.2);
        QCOMPARE(pixelSize(checkbox->label()), 20);
        QCOMPARE(MvText::body(QColor()).font(outside, QFont()).pixelSize(), 14);

        // The text scale of 1.2 survives the reset. The label therefore ends at 16 px (16.2
        // rounded) and not at its first 14, while the button's height is back to 32.
        scale.resetZoom();
        QCOMPARE(button->sizeHint().height(), 32);
        QCOMPARE(pixelSize(checkbox->label()), 16);  // 13.5 × 1.2
    }

    // At 150 % the kit's controls are drawn at 150 %: their inner paddings, icons and boxes grow
    // with their text, not only the text. What opens over the window after the scope is there (a
    // menu) zooms with it; what stood beside the scope before it came keeps its design size.
    void innerPaddingsFollowTheScale() {
        test::UiTestEnv env({1400, 900});
        UiScale scale(m_folder);
        auto *content = new QWidget;
        auto *chip = new MvChip(QStringLiteral("Design"), content);
        // The icon and the remove action make the chip's size hint include more than text, so
        // parts left unscaled would show up in the comparison.
        chip->setIcon(MvGlyphs::check);
        chip->setOnRemove([] {});
        auto *segments = new MvSegmentedBase(content);
        segments->setOptions({{0, QStringLiteral("Board"), MvGlyphs::check}, {1, QStringLiteral("List"), std::nullopt}});
        auto *toggle = new MvSwitch(true, content);
        auto *box = new MvCheckbox(false, content);
        auto *anchor = new MvButton(QStringLiteral("Open"), content);
        // Must be created before the scope, because widgets added to the window later are meant to
        // zoom with it.
        auto *before = new MvButton(QStringLiteral("Beside"), env.root.get());
        auto *scope = new UiScaleScope(content, &scale, env.root.get());
        scope->setGeometry(env.root->rect());
        QVERIFY(env.showRoot());
        const auto sizes = [&] {
            return QList<QSize>{chip->sizeHint(), segments->sizeHint(), segments->segmentAt(0)->sizeHint(), toggle->sizeHint(),
                                box->sizeHint()};
        };
        const QList<QSize> natural = sizes();
        scale.setInterface(1.5);
        env.settle();
        const QList<QSize> zoomed = sizes();
        // Text sizes are whole pixels: a text is within a few percent of 1.5 times as wide.
        const auto near = [](int zoomedLength, int naturalLength) {
            return std::abs(zoomedLength - 1.5 * naturalLength) <= std::max(2.0, 0.05 * 1.5 * naturalLength);
        };
        for (int i = 0; i < natural.size(); ++i) {
            QVERIFY2(near(zoomed[i].width(), natural[i].width()) && near(zoomed[i].height(), natural[i].height()),
                     qPrintable(QStringLiteral("control %1: %2×%3 at 100 %, %4×%5 at 150 %").arg(i).arg(natural[i].width()).arg(natural[i].height())
                                    .arg(zoomed[i].width()).arg(zoomed[i].height())));
        }
        // The expected height is taken from the root's own tokens, which the scope inside it does
        // not scale.
        QCOMPARE(before->sizeHint().height(), int(MvTokens::hMd(env.root.get())));

        // A menu opened from inside: its rows' paddings and the panel's insets are 1.5 times the kit's.
        MvMenuItem item = MvMenuItem::of(1, QStringLiteral("Group settings"), MvGlyphs::info);
        auto menu = showMvMenu<int>(anchor, QList<MvMenuItem>{item});
        env.advance(std::chrono::milliseconds(400));
        auto *row = env.root->findChild<MvMenuRow *>();
        QVERIFY(row);
        QCOMPARE(MvTokens::interfaceScale(row), 1.5);
        QCOMPARE(row->height(), 48);  // the dense row, 32 × 1.5
        QWidget *panel = env.root->findChild<QWidget *>(QStringLiteral("mv-menu-panel"));
        QVERIFY(panel);
        // The panel's side insets come to 12 px together, which is 8 × 1.5.
        QCOMPARE(row->width(), panel->width() - 12);
        // Closes the menu and lets time pass while the window and its anchor still exist, so the
        // test does not end with the menu open.
        QTest::keyClick(row, Qt::Key_Escape);
        env.advance(std::chrono::milliseconds(400));
    }

    // Only a real JSON true selects the left hand; the string "true" is not converted. Unlike the
    // stored scale, unusable content and a missing file both leave the right-handed default
    // without any signal.
    void handednessPrefs_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("left");
        QTest::addColumn<int>("notifications");
        QTest::newRow("no file") << QByteArray() << false << 0;
        QTest::newRow("left") << QByteArray(R"({"leftHanded":true})") << true << 1;
        QTest::newRow("text") << QByteArray(R"({"leftHanded":"true"})") << false << 0;
        QTest::newRow("list") << QByteArray("[true]") << false << 0;
        QTest::newRow("broken") << QByteArray("{\"leftHanded\":tr") << false << 0;
    }
    void handednessPrefs() {
        QFETCH(QByteArray, stored);
        QFETCH(bool, left);
        QFETCH(int, notifications);
        if (!stored.isEmpty())
            m_folder->put(kHand, stored);
        HandednessPrefs prefs(m_folder);
        QSignalSpy spy(&prefs, &HandednessPrefs::changed);
        finish(prefs.load());
        QCOMPARE(prefs.leftHanded(), left);
        QCOMPARE(spy.count(), notifications);
    }

    void handednessChoiceDuringTheReadAndQuickChanges() {
        m_folder->put(kHand, R"({"leftHanded":false})");
        HandednessPrefs prefs(m_folder);
        m_folder->hold();
        QCoro::Task<> loading = prefs.load();
        // The opposite rule to the scale: a choice made during the read wins over the stored
        // value, and it is also written once the folder is released. The file said false and must
        // end up true.
        prefs.setLeftHanded(true);
        m_folder->release();
        takeResult(loading);
        QVERIFY(prefs.leftHanded());
        QCOMPARE(m_folder->contents(kHand), QByteArray(R"({"leftHanded":true})"));

        // The preference is true at this point, so the three calls are all real changes that
        // arrive while storage is paused. After the release the file must hold the last one;
        // writes finishing out of order could leave true behind.
        m_folder->hold();
        prefs.setLeftHanded(false);
        prefs.setLeftHanded(true);
        prefs.setLeftHanded(false);
        m_folder->release();
        QCOMPARE(m_folder->contents(kHand), QByteArray(R"({"leftHanded":false})"));
    }

    void handednessValuesAndScope() {
        test::UiTestEnv env;
        QWidget outside;
        // A widget with no scope above it falls back to right-handed, so callers need no null
        // check.
        const Handedness none = Handedness::of(&outside);
        QVERIFY(!none.isLeftHanded());
        // left() and right() return an optional that is filled for the matching hand alone. A
        // position can therefore be given for both sides and just one takes effect: here
        // right(4.0) holds 4.0 and left(4.0) is empty.
        QVERIFY(!none.left(4.0));
        QCOMPARE(none.right(4.0), std::optional<double>(4.0));
        const QList<int> row{1, 2, 3};
        // For the right hand the list comes back still sharing its data with the input, so no copy
        // is made; the left hand gets a reversed list.
        QVERIFY(none.row(row).isSharedWith(row));
        QCOMPARE(Handedness::leftHanded().row(row), (QList<int>{3, 2, 1}));
        QVERIFY(Handedness::leftHanded() == Handedness::leftHanded());
        QCOMPARE(qHash(Handedness::leftHanded()), qHash(Handedness::leftHanded()));

        HandednessPrefs prefs(m_folder);
        auto *inner = new QWidget;
        auto *scope = new HandednessScope(inner, &prefs, env.root.get());
        QSignalSpy spy(scope, &HandednessScope::handednessChanged);
        QVERIFY(!Handedness::of(inner).isLeftHanded());
        prefs.setLeftHanded(true);
        QVERIFY(Handedness::of(inner).isLeftHanded());
        // The value keeps its type: an int goes in and an optional int comes out, where the calls
        // above used double.
        QCOMPARE(Handedness::of(inner).left(12), std::optional<int>(12));
        QCOMPARE(spy.count(), 1);
        // A scope without preferences (a task window) is right-handed.
        HandednessScope bare(new QWidget, nullptr);
        QVERIFY(!Handedness::of(bare.child()).isLeftHanded());
    }

    // The bottom inset is the distance from the window's lower edge to the anchor's top plus a gap
    // of 8: 700 − 620 + 8 = 88. The width is capped at 380 and leaves 12 on both sides, so a 300
    // wide window gives 276. The height is what remains above the bottom inset less 12: 700 − 88 −
    // 12 = 600.
    void popoverGeometry_data() {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<double>("keyboard");
        QTest::addColumn<QRectF>("anchor");
        QTest::addColumn<bool>("left");
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("maxWidth");
        QTest::addColumn<double>("maxHeight");
        QTest::newRow("right-handed") << QSizeF(1000, 700) << 0.0 << QRectF(940, 620, 48, 48) << false << 12.0
                                      << 88.0 << 380.0 << 600.0;
        QTest::newRow("left-handed") << QSizeF(1000, 700) << 0.0 << QRectF(12, 620, 48, 48) << true << 12.0 << 88.0
                                     << 380.0 << 600.0;
        // An anchor near the top leaves nothing above it: 400 − 388 − 12 = 0. The maximum height
        // then stops at its floor of 200.
        QTest::newRow("narrow, near the top") << QSizeF(300, 400) << 0.0 << QRectF(240, 20, 48, 48) << false << 12.0
                                              << 388.0 << 276.0 << 200.0;
        // The anchor would give 700 − 650 + 8 = 58, but the keyboard covers 300, so the bottom
        // inset becomes 300 + 12 = 312 and the height 700 − 312 − 12 = 376.
        QTest::newRow("keyboard") << QSizeF(1000, 700) << 300.0 << QRectF(940, 650, 48, 48) << false << 12.0 << 312.0
                                  << 380.0 << 376.0;
    }
    void popoverGeometry() {
        QFETCH(QSizeF, window);
        QFETCH(double, keyboard);
        QFETCH(QRectF, anchor);
        QFETCH(bool, left);
        QFETCH(double, side);
        QFETCH(double, bottom);
        QFETCH(double, maxWidth);
        QFETCH(double, maxHeight);
        const FabPopoverGeometry g = fabPopoverGeometry(window, 0, keyboard, anchor, left);
        QCOMPARE(g.sideInset, side);
        QCOMPARE(g.bottom, bottom);
        QCOMPARE(g.maxWidth, maxWidth);
        QCOMPARE(g.maxHeight, maxHeight);
        // A content height of 10000 exceeds the limit in every row, so the panel must come out at
        // exactly maxHeight.
        const QRectF panel = g.panelRect(window, 10000);
        QCOMPARE(panel.width(), maxWidth);
        QCOMPARE(panel.height(), maxHeight);
        // The side inset is measured from the edge of the hand in use: the left edge for the left
        // hand, the right edge otherwise.
        QCOMPARE(left ? panel.left() : window.width() - panel.right(), side);
        QCOMPARE(window.height() - panel.bottom(), bottom);
    }

    void popoverFollowsTheHand() {
        test::UiTestEnv env({1000, 700});
        HandednessPrefs prefs(m_folder);
        prefs.setLeftHanded(true);
        auto *scope = new HandednessScope(new QWidget, &prefs, env.root.get());
        scope->setGeometry(env.root->rect());
        auto *content = new QWidget;
        content->setMinimumHeight(150);
        content->setFixedHeight(150);
        // The popover is given the scope as its parent and receives no hand directly, so it has to
        // find the left-handed preference through its ancestors.
        FabPopoverPlacement popover(QRectF(12, 620, 48, 48), content, scope);
        QCOMPARE(popover.panelRect(), QRectF(12, 700 - 88 - 150, 380, 150));
        QCOMPARE(content->size(), QSize(380, 150));
    }

    void popoverIsAFadingLayerOverTheWindow() {
        test::UiTestEnv env({1000, 700});
        auto *content = new QWidget;
        content->setFixedHeight(150);
        auto *popover = new FabPopoverPlacement(QRectF(940, 620, 48, 48), content, env.root.get());
        QCOMPARE(popover->geometry(), env.root->rect());
        // panelRect() has fractional coordinates while widgets sit on whole pixels, so it is
        // aligned before being compared with the content's position.
        const QRect card = popover->panelRect().toAlignedRect();
        QCOMPARE(card, QRect(1000 - 12 - 380, 700 - 88 - 150, 380, 150));
        QCOMPARE(content->mapTo(env.root.get(), QPoint(0, 0)), card.topLeft());
        // Only the card (and its shadow) takes presses; the rest of the window stays reachable.
        QVERIFY(popover->mask().contains(card.center()));
        QVERIFY(!popover->mask().contains(QPoint(100, 100)));

        // The fade starts at 0, is under way after 100 ms and has finished by 220 ms. The graphics
        // effect exists only while fading and must be gone once the card is opaque.
        QCOMPARE(popover->opacity(), 0.0);
        QVERIFY(popover->card()->graphicsEffect());
        env.advanceMs(100);
        QVERIFY(popover->opacity() > 0 && popover->opacity() < 1);
        env.advanceMs(120);
        QCOMPARE(popover->opacity(), 1.0);
        QVERIFY(!popover->card()->graphicsEffect());

        // It follows the window.
        QVERIFY(env.showRoot());
        env.root->resize(800, 600);
        QCOMPARE(popover->geometry(), env.root->rect());
        QCOMPARE(popover->panelRect().right(), 800 - 12.0);

        // Under reduced motion the card is there at once.
        env.env.setReducedMotion(true);
        FabPopoverPlacement instant(QRectF(12, 500, 48, 48), new QWidget, env.root.get());
        QCOMPARE(instant.opacity(), 1.0);
        QVERIFY(!instant.card()->graphicsEffect());
    }

    void guidedTourIsInert() {
        QCOMPARE(tourTargetCount, 48);
        QCOMPARE(tourTargetName(TourTarget::navCanvas), QStringLiteral("navCanvas"));
        QCOMPARE(tourTargetName(TourTarget::calendarUndated), QStringLiteral("calendarUndated"));
        // A fresh progress leaves out the tutorials and hubHidden keys; they appear once they are
        // set, as the next checks show. The comparison is on text, so the order of the keys counts
        // too.
        QCOMPARE(QString::fromStdString(jsonText(GuidedTourProgress().toJson())),
                 QStringLiteral(R"({"version":1,"status":"pending","step":0,"subStep":0,"onboardingSeen":false,)"
                                R"("completedOnce":false})"));
        GuidedTourProgress progress;
        progress.tutorials.insert(QStringLiteral("timer"), TutorialProgress{GuidedTourStatus::completed, 2, false, true});
        progress.hubHidden = true;
        // The false passed as the third value does not appear in the output, while the true
        // completedOnce does.
        QCOMPARE(QString::fromStdString(jsonText(progress.toJson()["tutorials"])),
                 QStringLiteral(R"({"timer":{"status":"completed","step":2,"completedOnce":true}})"));
        QCOMPARE(progress.toJson()["hubHidden"], Json(true));

        // An anchored button lays out exactly as the button alone, and the hub button takes no room.
        test::UiTestEnv env({600, 200});
        GuidedTourAnchors registry;
        GuidedTourController controller;
        auto *plain = new QWidget(env.root.get());
        auto *plainRow = new QHBoxLayout(plain);
        plainRow->addWidget(new QPushButton(QStringLiteral("Create")));
        plainRow->addWidget(new QPushButton(QStringLiteral("Next")));
        auto *marked = new QWidget(env.root.get());
        auto *markedRow = new QHBoxLayout(marked);
        auto *button = new QPushButton(QStringLiteral("Create"));
        auto *anchor = new GuidedTourAnchor(TourTarget::createGroup, button, &registry);
        markedRow->addWidget(anchor);
        markedRow->addWidget(new TutorialsHubButton(&controller));
        markedRow->addWidget(new QPushButton(QStringLiteral("Next")));
        plain->setGeometry(0, 0, 600, 100);
        marked->setGeometry(0, 100, 600, 100);
        QVERIFY(env.showRoot());
        // Only the sizes are compared, because the marked button's position is relative to its
        // anchor. The anchor stands in its place in the row, so its full geometry must match the
        // plain button's.
        QCOMPARE(button->geometry().size(), plainRow->itemAt(0)->widget()->geometry().size());
        QCOMPARE(anchor->geometry(), plainRow->itemAt(0)->widget()->geometry());
        // Index 2 is set against index 1 because the hub button sits between them. Equal geometry
        // shows that it adds neither width nor spacing.
        QCOMPARE(markedRow->itemAt(2)->widget()->geometry(), plainRow->itemAt(1)->widget()->geometry());
        // The anchor was given this registry and has been shown, yet it must not have entered
        // itself.
        QVERIFY(registry.anchors().isEmpty());
        delete anchor;
        QVERIFY(tourMenuDecorator(TourTarget::workflowMenu, button) == nullptr);

        // Nothing drives the controller: an empty world, synchronisation at rest, a settled store.
        QVERIFY(controller.world().isEmpty());
        QCOMPARE(controller.sync().pulls + controller.sync().pushes, 0);
        QVERIFY(!controller.sync().pulling && !controller.sync().pushing);
        QVERIFY(controller.store().writeChain().isIdle());
        // Allocated on the heap because dispose() ends the controller's life. The guarded pointers
        // turn null by themselves on deletion, and settle() runs first so that the check does not
        // depend on deletion inside the call.
        auto *disposed = new GuidedTourController;
        QPointer<MvObservableValue<int>> counter = disposed->changeCounter();
        QPointer<GuidedTourController> held = disposed;
        disposed->dispose();
        env.settle();
        QVERIFY(!counter && !held);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir, so this reference is dropped before the directory is removed.
    std::shared_ptr<HeldPrefsFolder> m_folder;
};

// Supplies main() with the application object that widgets need. The generated moc file has to be
// included because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestShellUi)
#include "tst_shell_ui.moc"
