// The stock widgets inside a root: drawn by the engine's stock style from the theme's palette (scroll
// bars by the kit's own), restyled by a theme switch, and every text in the kit's family however its
// widget was built.

#include "../shell_rig.h"

#include "app/presentation/zidurez_app/stock_style.h"
#include "app/presentation/zidurez_app/zidurez_app.h"
#include "app/presentation/zidurez_app/zidurez_theme.h"
#include "app/ui/mv_local_sheet.h"
#include "app/ui/mv_scroll_bar.h"
#include "app/ui/mv_tokens.h"

#include <QFontDatabase>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Renders the widget by itself, so `at` is in its own coordinates. The point indexes the grabbed
// image directly, so it matches the layout position only at a device pixel ratio of 1.
QColor pixel(QWidget *widget, QPoint at) { return widget->grab().toImage().pixelColor(at); }

// The demo's root shown at 800 × 600 (signed in or on its sign-in screen), with a page on its
// current screen to put test widgets on.
struct ShownRoot {
    // The sign-in has to finish and settle before `root()->current()` is read, or the page would
    // be put on the sign-in screen instead of the workspace. The page is created under a parent
    // that is already shown, so it stays hidden until the test calls `page->show()`.
    explicit ShownRoot(bool signedIn)
    {
        app.resize(800, 600);
        app.show();
        if (signedIn) rig.run(rig.context->controller()->login(QString(), QString()));
        rig.settle();
        page = new QWidget(app.root()->current());
        page->setGeometry(0, 0, 400, 300);
        new QVBoxLayout(page);
    }
    // The layout reparents the widget to the page, so a widget built without a parent gets an
    // owner here.
    void add(QWidget *widget) { page->layout()->addWidget(widget); }

    // Declared before `app`, whose initializer uses it; destruction runs in reverse, so the app
    // goes while the context and controller still exist.
    ShellRig rig;
    ZidurezApp app{rig.context.get(), &rig.demo(), true, nullptr};
    // Owned by the screen it was put on, not by this struct.
    QWidget *page = nullptr;
};

} // namespace

// Each test builds its own ShownRoot, so a theme switched in one test does not carry over to the
// next.
class TestStockStyle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { MvEnvironment::loadFonts(); }

    // Samples single pixels under the dark theme, switches to light on the same live widgets, then
    // samples the same points again.
    void stockWidgetsFollowTheTheme()
    {
        ShownRoot root(true);
        ShellRig &rig = root.rig;
        ZidurezController &controller = *rig.context->controller();
        ZidurezApp &app = root.app;
        QCOMPARE(app.root()->page(), RootPage::workspace);
        QWidget *page = root.page;
        auto *area = new QScrollArea(page);
        auto *content = new QWidget;
        // Far taller than the 300-pixel page, so the vertical scroll bar has to appear.
        content->setMinimumSize(300, 2000);
        area->setWidget(content);
        auto *edit = new QLineEdit(page);
        edit->setMinimumWidth(200);
        auto *notes = new QPlainTextEdit(page);
        root.add(area);
        root.add(edit);
        root.add(notes);
        page->show();
        rig.settle();

        QScrollBar *bar = area->verticalScrollBar();
        QVERIFY(bar->isVisible());
        QVERIFY(mvIsKitScrollBar(bar));
        QCOMPARE(edit->style(), rig.context->themes().stockStyle());
        QCOMPARE(bar->width(), MvScrollBarStyle::kExtent);
        // The area itself and widgets outside a root keep the application's style.
        QVERIFY(area->style() != rig.context->themes().stockStyle());
        QLineEdit outside;
        // Polishing is forced because this widget is never shown, and its style is compared right
        // after.
        outside.ensurePolished();
        QVERIFY(outside.style() != rig.context->themes().stockStyle());

        const ZidurezTheme dark = zidurezTheme(QStringLiteral("dark"));
        const ZidurezTheme light = zidurezTheme(QStringLiteral("light"));
        // The area is scrolled to its top, so a point half the minimum handle length down falls on
        // the handle whatever its actual length.
        const QPoint handle(MvScrollBarStyle::kExtent / 2, MvScrollBarStyle::kHandleMin / 2);
        // Top row at mid-width: on the outline and away from the corners.
        const QPoint editEdge(edit->width() / 2, 0);
        const QPoint editInside(edit->width() / 2, edit->height() / 2);
        QCOMPARE(pixel(bar, handle), MvScrollBarStyle::handleColor(dark.palette, false));
        QCOMPARE(pixel(edit, editEdge), dark.inputBorder);
        QCOMPARE(pixel(notes, QPoint(notes->width() / 2, 0)), dark.inputBorder);
        // The editor is empty, so its centre shows the fill and not a glyph.
        QCOMPARE(pixel(notes, QPoint(notes->width() / 2, notes->height() / 2)), dark.inputFill);
        // Focus draws the outline in the accent.
        edit->setFocus();
        rig.settle();
        QCOMPARE(pixel(edit, editEdge), dark.inputFocusedBorder);

        QVERIFY(rig.run(controller.updateTheme(QStringLiteral("light"))));
        rig.settle();
        QCOMPARE(app.themeId(), QStringLiteral("light"));
        // The kit's bar paints from the environment's palette, which fades to the new theme.
        for (int i = 0; i < 200 && rig.context->environment().palette() != light.palette; ++i) {
            // Both clocks have to move: this advances the rig's, and the wait below lets real time
            // pass for the fade. The loop ends once the palette matches, or after 200 rounds, when
            // the comparison below fails.
            rig.advance(std::chrono::milliseconds(20));
            QTest::qWait(5);
        }
        QCOMPARE(rig.context->environment().palette(), light.palette);
        QCOMPARE(pixel(bar, handle), MvScrollBarStyle::handleColor(light.palette, false));
        // The edit still has the focus it was given under the dark theme, so its focused colour is
        // expected; the notes never got it and show the plain border.
        QCOMPARE(pixel(edit, editEdge), light.inputFocusedBorder);
        QCOMPARE(pixel(edit, editInside), light.inputFill);
        QCOMPARE(pixel(notes, QPoint(notes->width() / 2, 0)), light.inputBorder);
    }

    // Covers fonts set in code, by a local sheet and before joining the root: the family has to
    // become the kit's while size and weight survive, and fixed-pitch text is left alone.
    void everyTextKeepsTheKitsFamily()
    {
        ShownRoot root(false);
        ShellRig &rig = root.rig;
        QWidget *page = root.page;
        const QString geist = mvTextFontFamily();

        // A label made with its own font, in place.
        auto *own = new QLabel(QStringLiteral("Own"), page);
        QFont big;
        big.setPixelSize(22);
        big.setWeight(QFont::DemiBold);
        own->setFont(big);
        root.add(own);

        // A subtree built apart and polished before it is added, one label with a local sheet.
        auto *apart = new QWidget;
        auto *apartLayout = new QVBoxLayout(apart);
        auto *plain = new QLabel(QStringLiteral("Plain"), apart);
        auto *sheeted = new QLabel(QStringLiteral("1"), apart);
        // The sheet names a size and a weight but no family; its 600 is the DemiBold checked
        // below.
        mvSetLocalStyleSheet(sheeted, QStringLiteral("QLabel { font-size: 10pt; font-weight: 600; }"));
        apartLayout->addWidget(plain);
        apartLayout->addWidget(sheeted);
        // Polishes the subtree while it is still outside the root, so the family has to be applied
        // when it is added.
        apart->ensurePolished();
        root.add(apart);

        // Code text keeps its fixed-pitch font.
        auto *code = new QLabel(QStringLiteral("let x = 1"), page);
        code->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        root.add(code);
        page->show();
        rig.settle();

        QCOMPARE(own->font().family(), geist);
        QCOMPARE(own->font().pixelSize(), 22);
        QCOMPARE(plain->font().family(), geist);
        QCOMPARE(sheeted->font().family(), geist);
        QCOMPARE(sheeted->font().weight(), QFont::DemiBold);
        QCOMPARE(code->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        // Without this, the check above would prove nothing on a system whose fixed font is the
        // kit's own family.
        QVERIFY(code->font().family() != geist);
    }

    void toolTipsWearTheRootsTheme()
    {
        ShownRoot root(false);
        ShellRig &rig = root.rig;
        QWidget *page = root.page;
        auto *target = new QLabel(QStringLiteral("Hover"), page);
        target->setToolTip(QStringLiteral("A tip"));
        root.add(target);
        page->show();
        rig.settle();

        // Sent by hand, the event brings the tip up at once, without a real pointer or the hover
        // delay.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(target, &help);
        QWidget *tip = nullptr;
        // Qt's tip widget is a private class, so it is found by class name among the visible
        // top-level windows.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->inherits("QTipLabel") && top->isVisible()) tip = top;
        QVERIFY(tip);
        const ZidurezTheme dark = zidurezTheme(QStringLiteral("dark"));
        QCOMPARE(tip->palette().color(QPalette::ToolTipBase), dark.palette.surface);
        QCOMPARE(tip->palette().color(QPalette::ToolTipText), dark.palette.text);
        QCOMPARE(tip->font().family(), mvTextFontFamily());
        QCOMPARE(tip->style(), rig.context->themes().stockStyle());
        QCOMPARE(pixel(tip, QPoint(0, tip->height() / 2)), dark.palette.border);
        // One pixel in from the right edge: in a tip 50 wide, column 49 is the border and column
        // 48 already the surface.
        QCOMPARE(pixel(tip, QPoint(tip->width() - 2, tip->height() / 2)), dark.palette.surface);
        // The tip is a top-level window of its own, so it is hidden here and not left showing
        // after the test.
        tip->hide();
    }
};

QTEST_MAIN(TestStockStyle)
#include "tst_stock_style.moc"
