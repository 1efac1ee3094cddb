/*
 * Checks the icon widget by the pixels it draws and the colour it reports. The first tests call
 * the static render() with no widget and compare whole images, or the sum of their alpha values,
 * to cover asset lookup, the circle for unknown names, tinting and repeated renders. The last two
 * put icons under the root window of a UiTestEnv and change its palette, so that a colour taken
 * once and kept would show up as a wrong one after the change. Each test builds what it needs, so
 * none depends on another having run.
 */
#include "app/presentation/ui/zidurez_icon.h"
#include "app/ui/mv_button.h"

#include "ui_test_env.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

class TestZidurezIcon : public QObject {
    Q_OBJECT

    static int coverage(const QImage& image) {
        // The sum stays far inside an int: the largest image measured here, 48 by 48, gives at
        // most 48 * 48 * 255 = 587520.
        int sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) sum += qAlpha(image.pixel(x, y));
        return sum;
    }

private slots:
    void everyNameHasAnAsset() {
        // Adding or removing a name means changing this number as well.
        QCOMPARE(ZidurezIcon::names().size(), 114);
        for (const QString& name : ZidurezIcon::names()) {
            QVERIFY2(QFile::exists(ZidurezIcon::assetPath(name)), qPrintable(name));
            // An asset that exists but draws nothing fails here. Black counts like any other tint,
            // since coverage() reads alpha alone.
            QVERIFY2(coverage(ZidurezIcon::render(name, QSize(24, 24), Qt::black)) > 0, qPrintable(name));
        }
    }

    void unknownNamesDrawTheCircle_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << "not-an-icon";
        QTest::newRow("empty") << "";
        QTest::newRow("other case") << "Check";
        QTest::newRow("underscore") << "alert_circle";
    }
    void unknownNamesDrawTheCircle() {
        QFETCH(QString, name);
        QCOMPARE(ZidurezIcon::assetPath(name), QStringLiteral(":/migration/icon-assets/circle.svg"));
        QCOMPARE(ZidurezIcon::render(name, QSize(32, 32), Qt::red),
                 ZidurezIcon::render("circle", QSize(32, 32), Qt::red));
        // Without a second, known name a render() that ignored its name would pass the comparison
        // above.
        QVERIFY(ZidurezIcon::render(name, QSize(32, 32), Qt::red)
                != ZidurezIcon::render("check", QSize(32, 32), Qt::red));
    }

    void tintKeepsCoverage() {
        const QImage own = ZidurezIcon::render("sparkles", QSize(48, 48), std::nullopt);
        const QImage tinted = ZidurezIcon::render("sparkles", QSize(48, 48), QColor(0x5B, 0x4B, 0xD6));
        QCOMPARE(coverage(own), coverage(tinted));
        for (int y = 0; y < tinted.height(); ++y)
            for (int x = 0; x < tinted.width(); ++x) {
                const QRgb p = tinted.pixel(x, y);
                QCOMPARE(qAlpha(p), qAlpha(own.pixel(x, y)));
                // Colour is compared at full alpha only, because a premultiplied pixel with
                // partial alpha gives its colour back rounded.
                if (qAlpha(p) == 255) QCOMPARE(QColor(p).rgb(), QColor(0x5B, 0x4B, 0xD6).rgb());
            }
    }

    // Renders are kept and handed out again: each stays what its name, size and tint draw, and
    // what a caller paints into its copy stays in that copy.
    void keptRendersFollowTheirKey() {
        const QColor violet(0x5B, 0x4B, 0xD6);
        const QImage first = ZidurezIcon::render("check", QSize(24, 24), violet);
        QImage scribbled = ZidurezIcon::render("check", QSize(24, 24), violet);
        // The fill must detach the copy; if it reached a kept image, the next render would come
        // back blue.
        scribbled.fill(Qt::blue);
        QCOMPARE(ZidurezIcon::render("check", QSize(24, 24), violet), first);
        QColor nearViolet = violet;
        // One 8-bit step more blue, 0xD6 to 0xD7, so a key that treats close colours as equal
        // hands out the wrong render.
        nearViolet.setRgbF(violet.redF(), violet.greenF(), violet.blueF() + 1.0f / 255);
        const struct {
            QSize size;
            std::optional<QColor> tint;
        } cases[] = {{QSize(24, 24), QColor(Qt::red)}, {QSize(24, 24), nearViolet}, {QSize(25, 24), violet},
                     {QSize(24, 24), std::nullopt}};
        for (const auto& c : cases) {
            const QImage image = ZidurezIcon::render("check", c.size, c.tint);
            QCOMPARE(image.size(), c.size);
            QCOMPARE(coverage(image) > 0, true);
            // With no tint there is no colour to expect, so it is enough that the violet render
            // was not handed out.
            if (!c.tint) {
                QVERIFY(image != first);
                continue;
            }
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) == 255) QCOMPARE(QColor(image.pixel(x, y)).rgb(), c.tint->rgb());
        }
    }

    // An icon made without a colour paints in the text colour of the palette in force, never in the
    // artwork's own black, and follows a change of theme; inside a button it takes the button's.
    void takesTheIconThemeColour() {
        UiTestEnv t;
        auto* loose = new ZidurezIcon("check", 16, std::nullopt, {}, t.root.get());
        loose->resize(16, 16);
        const auto strongest = [loose] {
            QImage image(loose->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            // The cast is needed because the icon's static render() hides the one of QWidget.
            // Empty flags leave out the window background, so the pixels found are the icon's own.
            static_cast<QWidget*>(loose)->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
            QRgb best = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) > qAlpha(best)) best = image.pixel(x, y);
            return QColor(best).rgb();
        };
        // Light comes twice to show that the way back from dark works too.
        for (const char* theme : {"light", "dark", "light"}) {
            t.env.setPalette(zidurezPaletteOrDark(QString::fromLatin1(theme)));
            QCOMPARE(loose->effectiveColor(), zidurezPaletteOrDark(QString::fromLatin1(theme)).text);
            QCOMPARE(strongest(), zidurezPaletteOrDark(QString::fromLatin1(theme)).text.rgb());
        }
        auto* icon = new ZidurezIcon("check", 16);
        MvIconButton button(MvGlyphs::check, t.root.get());
        button.setChild(icon);
        button.setActive(true);
        button.setOnPressed([] {});
        button.resize(32, 32);
        button.grab();
        QCOMPARE(icon->effectiveColor(), ZidurezPalette::of(t.root.get()).inverseText());
        ZidurezIcon own("check", 16, QColor(Qt::green));
        QCOMPARE(own.effectiveColor(), QColor(Qt::green));
    }

    // An icon made before its row is placed takes the fallback (dark) palette's faint text. Placed
    // while a fade to light passes the frame whose dot is that very colour, it must still be drawn in
    // the faint text once the theme is dark again, not in the dot.
    void roleTakenBeforePlacingSurvivesAFade() {
        UiTestEnv t(QSize(200, 100), QStringLiteral("dark"));
        const ZidurezPalette dark = zidurezPaletteOrDark(u"dark");
        const ZidurezPalette light = zidurezPaletteOrDark(u"light");
        auto* icon = new ZidurezIcon("check", 16, ZidurezPalette::of(nullptr).textFaint);
        const ZidurezPalette frame = dark.lerp(&light, 0.486);
        // Guards the fraction 0.486 above: if either palette changes, a new fraction has to be
        // found at which the two colours meet.
        QCOMPARE(frame.dot.rgb(), dark.textFaint.rgb());
        t.env.setPalette(frame);
        icon->setParent(t.root.get());
        icon->ensurePolished();
        icon->grab();
        t.env.setPalette(dark);
        QCOMPARE(icon->effectiveColor().rgb(), dark.textFaint.rgb());
        t.env.setPalette(light);
        // The light check rules out an icon that simply kept the dark colour it was made with.
        QCOMPARE(icon->effectiveColor().rgb(), light.textFaint.rgb());
    }
};

QTEST_MAIN(TestZidurezIcon)
#include "tst_zidurez_icon.moc"
