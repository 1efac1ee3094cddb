// Drives the demo as a new user would, headless: the sign-in card, "Enter the demo", the workspace
// frame; in English and Spanish, 600 and 1200 wide. Each screen is saved as a PNG (see
// docs/gallery.md); the checks make sure each step showed what it should.

#include "../shell_rig.h"

#include "app/ui/mv_button.h"
#include "support/gallery_output.h"

#include "app/l10n/app_locale_prefs.h"
#include "app/l10n/localization.h"
#include "app/presentation/zidurez_app/login_screen.h"
#include "app/presentation/zidurez_app/shared_views.h"
#include "app/presentation/task_tools/workspace_tab_bar.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/presentation/zidurez_app/zidurez_app.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/zidurez_palette.h"

#include <QTest>

using namespace zidurez;
using namespace zidurez::test;


class TestShellScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { MvEnvironment::loadFonts(); }

    // The logo is the white artwork on a dark palette and the black one on a light palette, after
    // every switch and at each size it is given, and it stays inside its box.
    void logoFollowsThePaletteAndSize()
    {
        ShellRig rig;
        MvEnvironment &environment = rig.context->environment();
        QWidget host;
        environment.install(&host);
        auto *brand = new Brand(&host);
        int naturalExtent = -1;
        for (const QSize box : {QSize(140, 26), QSize(70, 26), QSize(140, 60)}) {
            brand->resize(box);
            for (const char *theme : {"dark", "light", "dark"}) {
                environment.setPalette(zidurezPaletteOrDark(QString::fromLatin1(theme)));
                const bool dark = ZidurezPalette::of(brand).isDark;
                QImage image(box, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                brand->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
                int inked = 0, wrongInk = 0, left = box.width(), right = -1;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) {
                        const QColor c = image.pixelColor(x, y);
                        if (c.alpha() < 200) continue;
                        ++inked;
                        left = std::min(left, x);
                        right = std::max(right, x);
                        if (dark ? c.lightness() < 128 : c.lightness() > 128) ++wrongInk;
                    }
                const QString at = QStringLiteral("%1 at %2x%3: %4 inked, %5 wrong, dark %6").arg(QLatin1String(theme)).arg(box.width()).arg(box.height()).arg(inked).arg(wrongInk).arg(dark);
                QVERIFY2(inked > 50 && wrongInk == 0, qPrintable(at));
                // Scaled down to the box's width (never up past its natural 140), from its left edge.
                const int extent = right - left + 1;
                if (naturalExtent < 0) naturalExtent = extent;
                QVERIFY2(left <= 2, qPrintable(at));
                QVERIFY2(std::abs(extent - naturalExtent * std::min(140, box.width()) / 140) <= 2, qPrintable(at));
            }
        }
    }

    void demoFromSignInToTheFrame_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("enter");
        QTest::addColumn<QString>("canvas");
        QTest::newRow("en-1200") << "en" << 1200 << "Enter the demo" << "Canvas";
        QTest::newRow("en-600") << "en" << 600 << "Enter the demo" << "Canvas";
        QTest::newRow("es-1200") << "es" << 1200 << "Entrar a la demo" << "Canvas";
        QTest::newRow("es-600") << "es" << 600 << "Entrar a la demo" << "Canvas";
    }
    void demoFromSignInToTheFrame()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(QString, enter);
        ShellRig rig;
        rig.context->localePrefs()->setLanguage(language == QLatin1String("es") ? AppLanguage::spanish : AppLanguage::english);
        ZidurezController &controller = rig.demo();
        ZidurezApp app(rig.context.get(), &controller, true, nullptr);
        app.resize(width, 800);
        app.show();
        rig.advance(std::chrono::milliseconds(500));

        auto *login = app.findChild<LoginScreen *>();
        QVERIFY(login);
        auto *submit = login->findChild<MvButton *>(QStringLiteral("login-submit"));
        QVERIFY(submit);
        QCOMPARE(submit->label(), enter);
        saveToGallery(&app, QStringLiteral("shell-sign-in-%1-%2").arg(language).arg(width));

        QTest::mouseClick(submit, Qt::LeftButton);
        for (int i = 0; i < 100 && app.root()->page() != RootPage::workspace; ++i) rig.advance(std::chrono::milliseconds(100));
        QCOMPARE(app.root()->page(), RootPage::workspace);
        auto *frame = app.findChild<WorkspaceFrame *>();
        QVERIFY(frame);
        rig.advance(std::chrono::milliseconds(500));
        QFETCH(QString, canvas);
        QCOMPARE(frame->page()->findChild<MvTextLabel *>(QStringLiteral("view-page-title"))->text(), canvas);
        if (width >= 640) {
            // A wide window with a group board and a task open in tabs, back on the home tab.
            WorkspaceTabNavigator &tabs = frame->tabs();
            tabs.openFocus(controller.groups().at(0).id());
            tabs.openTaskTab(controller.tasks().at(0));
            rig.advance(std::chrono::milliseconds(500));
            QVERIFY(frame->entityTabShown());
            saveToGallery(&app, QStringLiteral("shell-task-tab-%1-%2").arg(language).arg(width));
            tabs.selectTab(tabs.tabs().home().uid);
            rig.advance(std::chrono::milliseconds(500));
            QVERIFY(frame->tabBarVisible());
            QCOMPARE(frame->tabs().tabBar()->items().size(), 3);
        }
        saveToGallery(&app, QStringLiteral("shell-frame-%1-%2").arg(language).arg(width));
        if (language == QLatin1String("en") && width >= 640) {
            // The light theme reaches the whole frame once its palette fade has run.
            QVERIFY(rig.run(controller.updateTheme(QStringLiteral("light"))));
            // The fade runs on the wall clock: wait for its last step, not for its midpoint.
            QTRY_VERIFY(rig.context->environment().palette() == zidurezPaletteOrDark(QStringLiteral("light")));
            rig.advance(std::chrono::milliseconds(100));
            saveToGallery(&app, QStringLiteral("shell-frame-light-%1-%2").arg(language).arg(width));
        }
    }
};

QTEST_MAIN(TestShellScreens)
#include "tst_shell_screens.moc"
