/*
 * Checks the painting helpers by drawing into images and comparing pixels, then the palettes,
 * tones, size tokens, motion lengths and text styles by value. The painting tests draw the same
 * thing twice, once through the helper and once in a plain, slower way, and allow only a small
 * difference. Scaled images are painted in logical coordinates but read in device pixels, which is
 * why positions are multiplied by the scale. Loops over colours and sizes matter: they would show
 * a helper reusing a picture made for other values.
 */
#include "app/ui/mv_dot_grid.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include "app/core/fake_clock.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QtTest>

using namespace zidurez;

class TestMvPalette : public QObject {
    Q_OBJECT
private slots:
    // The grid's dots sit every 22 px from (11, 11), whether the tile is repeated (whole-pixel scales)
    // or the dots are drawn one by one, and a theme fade's many shades never leave a stale tile.
    void dotGridPlacesEveryDot_data() {
        QTest::addColumn<double>("scale");
        QTest::newRow("tiled") << 1.0;
        QTest::newRow("drawn one by one") << 1.25;
    }
    void dotGridPlacesEveryDot() {
        QFETCH(double, scale);
        // Forty greens from 0 to 234, each different, so a tile kept from an earlier shade would
        // give the wrong green.
        for (int shade = 0; shade < 40; ++shade) {
            const QColor dot(200, shade * 6, 40);
            QImage image(int(100 * scale), int(60 * scale), QImage::Format_ARGB32_Premultiplied);
            // From here the painter works in logical units: at 1.25 the 100 by 60 area covers 125
            // by 75 pixels.
            image.setDevicePixelRatio(scale);
            image.fill(Qt::black);
            {
                // The inner block ends the painter before the pixels are read.
                QPainter p(&image);
                // The last argument is the dot's diameter: dotGridOverPartOfTheSurface() passes 4
                // too and compares with circles of radius 2.
                mvPaintDotGrid(p, QRect(0, 0, 100, 60), dot, 4);
            }
            // Centres on the 22 px grid: 33 is 11 + 22 and 77 is 11 + 3 * 22. At scale 1.25 the
            // point (77, 33) is read at pixel (96, 41).
            for (const QPoint centre : {QPoint(11, 11), QPoint(33, 11), QPoint(77, 33)}) {
                const QColor seen = image.pixelColor(int(centre.x() * scale), int(centre.y() * scale));
                QCOMPARE(seen.green(), dot.green());
            }
            // (22, 22) lies midway between four dots, so it must keep the background.
            QCOMPARE(image.pixelColor(int(22 * scale), int(22 * scale)), QColor(Qt::black));
        }
    }

    // Part of a surface gets exactly the dots the whole would have there, whichever rows of dots it
    // starts or ends in, and nothing outside it is touched.
    void dotGridOverPartOfTheSurface_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<double>("scale");
        QTest::newRow("from the top") << QRect(0, 0, 90, 70) << 1.0;
        // The first row of dots spans y 9 to 13, so an area starting at 12 cuts through it. In the
        // last data row, 16 and 61 both fall between rows.
        QTest::newRow("starting inside a row of dots") << QRect(5, 12, 80, 41) << 1.0;
        QTest::newRow("ending inside a row of dots") << QRect(20, 30, 50, 27) << 1.0;
        QTest::newRow("between rows, at twice the scale") << QRect(3, 16, 60, 45) << 2.0;
    }
    void dotGridOverPartOfTheSurface() {
        QFETCH(QRect, area);
        QFETCH(double, scale);
        const QColor dot(210, 120, 40);
        // Paints the grid over the given rectangle of an otherwise plain 100 by 80 surface.
        // Background and dot differ widely in red and blue, the two channels compared below.
        const auto painted = [scale, dot](const QRect &rect) {
            QImage image(int(100 * scale), int(80 * scale), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            image.fill(QColor(20, 30, 200));
            QPainter p(&image);
            mvPaintDotGrid(p, rect, dot, 4);
            return image;
        };
        const QImage whole = painted(QRect(0, 0, 100, 80));
        const QImage part = painted(area);
        // An empty rectangle draws no dots, which gives the bare background to compare with
        // outside the area.
        const QImage untouched = painted(QRect());
        // The whole grid, every dot with its soft edge, as if each were drawn on its own.
        QImage drawn = untouched.copy();
        {
            QPainter p(&drawn);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(dot);
            // Goes one step past the surface, so a dot whose centre or edge lies at the border is
            // drawn as well.
            for (int y = 11; y < 80 + 22; y += 22)
                for (int x = 11; x < 100 + 22; x += 22)
                    p.drawEllipse(QPointF(x, y), 2, 2);
        }
        // The area in device pixels, to match the pixel loop: at twice the scale (3, 16, 60, 45)
        // becomes (6, 32, 120, 90).
        const QRect inside(area.topLeft() * scale, area.size() * scale);
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x) {
                const QString at = QStringLiteral("at %1, %2").arg(x).arg(y);
                const QColor a = whole.pixelColor(x, y);
                const QColor b = drawn.pixelColor(x, y);
                // Up to 3 levels of difference are allowed for the smoothing of the dots' edges
                // against circles drawn one by one.
                QVERIFY2(std::abs(a.red() - b.red()) <= 3 && std::abs(a.blue() - b.blue()) <= 3, qPrintable(at));
                const QImage &expected = inside.contains(x, y) ? whole : untouched;
                // Here the match is exact. The grid must be anchored to the surface and not to the
                // area; dots counted from the area's own corner would be shifted against the
                // whole.
                QVERIFY2(part.pixel(x, y) == expected.pixel(x, y), qPrintable(at));
            }
    }

    // A dotted fill looks as the background filled and the grid drawn over it do, at whole and
    // fractional scales and over part of a surface, and leaves the rest untouched.
    void dottedFillMatchesFillAndGrid_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<double>("scale");
        QTest::newRow("whole, tiled") << QRect(0, 0, 100, 80) << 1.0;
        QTest::newRow("part, twice the scale") << QRect(7, 13, 61, 45) << 2.0;
        QTest::newRow("part, drawn one by one") << QRect(3, 9, 70, 50) << 1.25;
    }
    void dottedFillMatchesFillAndGrid() {
        QFETCH(QRect, area);
        QFETCH(double, scale);
        // A see-through dot, so its final colour depends on the background under it and a wrong
        // blend would show.
        const QColor dot(255, 255, 255, 40);
        const auto blank = [scale] {
            QImage image(int(100 * scale), int(80 * scale), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            image.fill(QColor(200, 30, 30));
            return image;
        };
        // A second background is never served the tile of the first.
        for (const QColor background : {QColor(24, 24, 27), QColor(245, 242, 236)}) {
            QImage layered = blank();
            {
                QPainter p(&layered);
                // The reference: a flat fill first, then the grid on top of it.
                p.fillRect(area, background);
                mvPaintDotGrid(p, area, dot, 2);
            }
            QImage dotted = blank();
            {
                QPainter p(&dotted);
                mvFillDotted(p, area, background, dot, 2);
            }
            int worst = 0;
            for (int y = 0; y < dotted.height(); ++y)
                for (int x = 0; x < dotted.width(); ++x) {
                    const QColor a = dotted.pixelColor(x, y);
                    const QColor b = layered.pixelColor(x, y);
                    worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                      std::abs(a.blue() - b.blue())});
                }
            // One level of slack for rounding when see-through dots are blended; the largest
            // difference over the three channels is what counts.
            QVERIFY2(worst <= 1, qPrintable(QStringLiteral("%1 off over %2").arg(worst).arg(background.name())));
            // Two blank images would also agree, so this makes sure that something was painted.
            QVERIFY(dotted != blank());
        }
    }

    // A fill in strips lands as one fill of the whole area would, whatever the strips' edges, at whole
    // and twice the scale and with a see-through colour, where a seam would show as a line.
    void fillInStripsMatchesOneFill_data() {
        QTest::addColumn<QRectF>("area");
        QTest::addColumn<double>("scale");
        // The tall areas, 300 and 280 high, are the ones with room for many strips; the short one
        // is only 20 high.
        QTest::newRow("tall") << QRectF(3, 0, 40, 300) << 1.0;
        QTest::newRow("tall at twice the scale") << QRectF(5, 7, 31, 280) << 2.0;
        QTest::newRow("short") << QRectF(0, 10, 50, 20) << 1.0;
    }
    void fillInStripsMatchesOneFill() {
        QFETCH(QRectF, area);
        QFETCH(double, scale);
        const auto blank = [scale] {
            QImage image(int(60 * scale), int(320 * scale), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            image.fill(QColor(20, 90, 160));
            return image;
        };
        // See-through, so a row painted by two strips gives itself away. Red goes from 20 to about
        // 128 when covered once and to about 185 when covered twice; a row missed between strips
        // would stay at 20.
        const QColor colour(250, 200, 10, 120);
        QImage whole = blank();
        {
            QPainter p(&whole);
            p.fillRect(area, colour);
        }
        QImage strips = blank();
        {
            QPainter p(&strips);
            mvFillInStrips(p, area, colour);
        }
        QVERIFY(whole != blank());
        // No tolerance: the strips must give exactly the pixels of a single fillRect().
        QCOMPARE(strips, whole);
    }

    // A shadow copied from its finished picture looks as its layers drawn in place do, wherever the
    // box sits within a pixel and at any scale, and another colour or size is never served the
    // picture of an earlier one.
    void shadowsMatchTheirLayers_data() {
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<double>("scale");
        QTest::newRow("on whole pixels") << QRectF(20, 20, 60, 30) << 1.0;
        // Starts half a pixel across and a quarter down, so a copied picture must respect the
        // fraction and not snap to whole pixels.
        QTest::newRow("between pixels") << QRectF(20.5, 19.25, 60, 30) << 1.0;
        QTest::newRow("at twice the scale") << QRectF(15, 18, 40, 40) << 2.0;
    }
    void shadowsMatchTheirLayers() {
        QFETCH(QRectF, box);
        QFETCH(double, scale);
        const auto blank = [scale] {
            QImage image(int(120 * scale), int(90 * scale), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            image.fill(QColor(240, 236, 228));
            return image;
        };
        // Two colours and two sizes in turn, all in one run, so a picture kept from one round and
        // wrongly reused in the next would differ from its layers.
        for (const QColor colour : {QColor(0, 0, 0, 90), QColor(120, 20, 200, 160)}) {
            for (const double grow : {0.0, 6.0}) {
                // Grows to the right and downwards only: the position stays the same while the
                // size changes.
                const QRectF shown = box.adjusted(0, 0, grow, grow);
                // Two layers of the same colour, so the way they blend over each other is compared
                // as well.
                const QList<MvShadow> shadows{{colour, QPointF(0, 4), 10, -2}, {colour, QPointF(0, 1), 3, 0}};
                QImage copied = blank();
                {
                    QPainter p(&copied);
                    mvPaintShadows(p, shown, 12, shadows);
                }
                // Recorded, then played back: the layers themselves land on the image.
                QPicture recorded;
                {
                    QPainter p(&recorded);
                    mvPaintShadows(p, shown, 12, shadows);
                }
                QImage layered = blank();
                {
                    QPainter p(&layered);
                    // Played onto an image of the same scale and background, so the only
                    // difference left is how the shadow got there.
                    recorded.play(&p);
                }
                int worst = 0;
                for (int y = 0; y < copied.height(); ++y)
                    for (int x = 0; x < copied.width(); ++x) {
                        const QColor a = copied.pixelColor(x, y);
                        const QColor b = layered.pixelColor(x, y);
                        worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                          std::abs(a.blue() - b.blue())});
                    }
                // A copied picture is blended once as a whole and the layers one after another,
                // which may round differently; 3 levels are allowed for that.
                QVERIFY2(worst <= 3, qPrintable(QStringLiteral("%1 off for %2").arg(worst).arg(colour.name(QColor::HexArgb))));
                QVERIFY(copied != blank());
            }
        }
    }

    // An outlined box looks as its outline stroked with the pen over its fill does, whether the
    // border is solid or see-through, on whole or fractional positions, at twice the scale and round
    // as a pill; and the painter keeps that pen and brush afterwards.
    void outlinedBoxMatchesItsStrokedOutline_data() {
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("scale");
        QTest::newRow("card") << QRectF(10, 10, 90, 60) << 14.0 << 1.0;
        QTest::newRow("wide card, large corners") << QRectF(6, 5, 104, 76) << 20.0 << 1.0;
        QTest::newRow("small corners") << QRectF(20, 14, 40, 30) << 3.0 << 1.0;
        QTest::newRow("between pixels") << QRectF(10.5, 9.25, 90, 60) << 8.0 << 1.0;
        // A radius of 14 is half the height of 28, so the two ends are full half circles.
        QTest::newRow("pill at twice the scale") << QRectF(12, 20, 80, 28) << 14.0 << 2.0;
    }
    void outlinedBoxMatchesItsStrokedOutline() {
        QFETCH(QRectF, box);
        QFETCH(double, radius);
        QFETCH(double, scale);
        const auto blank = [scale] {
            QImage image(int(120 * scale), int(90 * scale), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            image.fill(QColor(240, 236, 228));
            return image;
        };
        for (const QColor border : {QColor(60, 70, 90), QColor(0, 0, 0, 70)}) {
            // With NoBrush only the border may be painted, and the background must show through
            // the middle.
            for (const QBrush &fill : {QBrush(QColor(250, 250, 252)), QBrush(Qt::NoBrush)}) {
                QImage filled = blank();
                {
                    QPainter p(&filled);
                    p.setRenderHint(QPainter::Antialiasing);
                    mvPaintOutlinedBox(p, box, border, fill, radius);
                    // Has to be checked while the painter is still active. Code that draws on with
                    // the same painter can count on this pen and brush being set.
                    QCOMPARE(p.pen(), QPen(border, 1));
                    QCOMPARE(p.brush(), fill);
                }
                QImage stroked = blank();
                {
                    QPainter p(&stroked);
                    p.setRenderHint(QPainter::Antialiasing);
                    p.setPen(QPen(border, 1));
                    p.setBrush(fill);
                    // The outline runs half a pixel inside the box, so a pen 1 wide stays within
                    // it: for a box starting at 10 the line is centred on 10.5 and covers 10 to
                    // 11.
                    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
                }
                // Curves are smoothed a little differently (the pen's line against the ring's area);
                // straight edges and the inside agree.
                const double corner = (radius + 2) * scale;
                // The box in device pixels; for the pill that is (24, 40, 160, 56). A corner
                // reaches two units beyond the radius, so there it is (14 + 2) * 2 = 32 pixels.
                const QRectF device(box.topLeft() * scale, box.size() * scale);
                int worstOnCurves = 0;
                int worstElsewhere = 0;
                for (int y = 0; y < filled.height(); ++y)
                    for (int x = 0; x < filled.width(); ++x) {
                        const QColor a = filled.pixelColor(x, y);
                        const QColor b = stroked.pixelColor(x, y);
                        const int off = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                                  std::abs(a.blue() - b.blue())});
                        const bool nearX = x < device.left() + corner || x > device.right() - corner;
                        const bool nearY = y < device.top() + corner || y > device.bottom() - corner;
                        // A pixel counts as a curve only when it is near both a side and the top
                        // or bottom. The middle of the top edge is near in y alone and falls under
                        // the strict limit. On the pill, 32 is more than half of 56, so each whole
                        // end counts as curve.
                        int &worst = nearX && nearY ? worstOnCurves : worstElsewhere;
                        worst = std::max(worst, off);
                    }
                const QString what = border.name(QColor::HexArgb) + (fill.style() == Qt::NoBrush ? " bare" : " filled");
                // The wide limit holds only for the corners, where the two ways of smoothing
                // differ; sides and inside may be off by 2 at most.
                QVERIFY2(worstOnCurves <= 72, qPrintable(QStringLiteral("%1 off on a curve for %2").arg(worstOnCurves).arg(what)));
                QVERIFY2(worstElsewhere <= 2, qPrintable(QStringLiteral("%1 off on a side for %2").arg(worstElsewhere).arg(what)));
                QVERIFY(filled != blank());
            }
        }
    }

    // Pins the ids and their order; adding or moving a palette means changing this list too.
    void tableOrder() {
        QStringList ids;
        for (const auto& p : zidurezPalettes()) ids << p.id;
        QCOMPARE(ids, QStringList({"light", "light-warm", "light-cool", "dark", "dark-warm", "dark-github"}));
        // An unknown id and a null argument both end up at "dark", so a caller always gets a
        // usable palette.
        QCOMPARE(zidurezPaletteOrDark(u"unknown").id, QStringLiteral("dark"));
        QCOMPARE(ZidurezPalette::of(nullptr).id, QStringLiteral("dark"));
    }

    void derivedColours_data() {
        QTest::addColumn<QString>("id");
        // The colours are written as alpha, red, green, blue. accentSoft is see-through, with an
        // alpha of 26 out of 255 in the light palettes and 41 in the dark ones; the other three
        // are opaque.
        QTest::addColumn<QRgb>("accentSoft");
        QTest::addColumn<QRgb>("borderStrong");
        QTest::addColumn<QRgb>("rowLine");
        QTest::addColumn<QRgb>("inverse");
        // borderStrong: text at 0.08 (light) / 0.10 (dark) over border; rowLine: border at 0.55 over surface.
        QTest::newRow("light") << "light" << QRgb(0x1A5B4BD6) << QRgb(0xFFD4D2CC) << QRgb(0xFFF0EFEB) << QRgb(0xFFFAFAF7);
        QTest::newRow("light-warm") << "light-warm" << QRgb(0x1AB5651D) << QRgb(0xFFDACFB9) << QRgb(0xFFF2EBDD) << QRgb(0xFFFAFAF7);
        QTest::newRow("light-cool") << "light-cool" << QRgb(0x1A2F64C9) << QRgb(0xFFCDD4DB) << QRgb(0xFFECF0F3) << QRgb(0xFFFAFAF7);
        QTest::newRow("dark") << "dark" << QRgb(0x29B1A6FF) << QRgb(0xFF403F3B) << QRgb(0xFF252422) << QRgb(0xFF141413);
        QTest::newRow("dark-warm") << "dark-warm" << QRgb(0x29F0B46A) << QRgb(0xFF47413B) << QRgb(0xFF2B2622) << QRgb(0xFF171412);
        QTest::newRow("dark-github") << "dark-github" << QRgb(0x298AB4FF) << QRgb(0xFF3D444E) << QRgb(0xFF212730) << QRgb(0xFF0D1117);
    }
    void derivedColours() {
        QFETCH(QString, id);
        QFETCH(QRgb, accentSoft);
        QFETCH(QRgb, borderStrong);
        QFETCH(QRgb, rowLine);
        QFETCH(QRgb, inverse);
        // The pointer is used unchecked, so each id in the data must be one that the table holds.
        const ZidurezPalette& p = *zidurezPaletteById(id);
        QCOMPARE(p.accentSoft().rgba(), accentSoft);
        QCOMPARE(p.borderStrong().rgba(), borderStrong);
        QCOMPARE(p.rowLine().rgba(), rowLine);
        QCOMPARE(p.inverseText().rgba(), inverse);
        // These two are mixed with what lies beneath them in advance, so they must come out
        // opaque.
        QCOMPARE(p.borderStrong().alpha(), 255);
        QCOMPARE(p.rowLine().alpha(), 255);
    }

    void lerpEndPointsAndSwitch() {
        const ZidurezPalette& light = *zidurezPaletteById(u"light");
        const ZidurezPalette& dark = *zidurezPaletteById(u"dark");
        // The ends must be equal in every field, with no rounding left over from the blend.
        QCOMPARE(light.lerp(&dark, 0), light);
        QCOMPARE(light.lerp(&dark, 1), dark);
        // With nothing to blend towards, the palette stays as it is at any position.
        QCOMPARE(light.lerp(nullptr, 0.7), light);

        // Colours blend gradually, but an id and a dark flag cannot be mixed: they stay with the
        // first palette below 0.5 and change to the other at exactly 0.5.
        const ZidurezPalette almost = light.lerp(&dark, 0.49);
        QCOMPARE(almost.id, QStringLiteral("light"));
        QCOMPARE(almost.isDark, false);
        QVERIFY(std::abs(almost.background.red() - mvLerpColor(light.background, dark.background, 0.49).red()) == 0);
        QVERIFY(almost.background.red() < 0x90); // nearly half way towards the dark background

        const ZidurezPalette half = light.lerp(&dark, 0.5);
        QCOMPARE(half.id, QStringLiteral("dark"));
        QCOMPARE(half.isDark, true);
        // NaN is not below 0.5, as every comparison with it is false, so it takes the id of the
        // other palette.
        QCOMPARE(light.lerp(&dark, std::nan("")).id, QStringLiteral("dark"));
        // Neither input changes.
        QCOMPARE(light.id, QStringLiteral("light"));
    }

    void toneColours() {
        QCOMPARE(MvToneColors::hoverColor(MvTone::violet).rgba(), QRgb(0xFF4C3DC2));
        QCOMPARE(MvToneColors::hoverColor(MvTone::danger).rgba(), QRgb(0xFFB8382F));
        QCOMPARE(MvToneColors::hoverColor(MvTone::success).rgba(), QRgb(0xFF277A4D));
        // For these two the exact hover colour is left open; it must be darker than the base in
        // red and green, and opaque.
        for (MvTone tone : {MvTone::neutral, MvTone::warning}) {
            const QColor base = MvToneColors::color(tone);
            const QColor hover = MvToneColors::hoverColor(tone);
            QVERIFY(hover.red() < base.red() && hover.green() < base.green());
            QCOMPARE(hover.alpha(), 255);
        }
        // The name carries its type as a prefix.
        QCOMPARE(mvToneName(MvTone::danger), QStringLiteral("MvTone.danger"));
    }

    void compactTokens() {
        // The limit is inclusive: 720 is compact and 719 is not. A width that is NaN counts as not
        // compact.
        QVERIFY(MvTokens::compactFor(720, true));
        QVERIFY(!MvTokens::compactFor(719, true));
        QVERIFY(!MvTokens::compactFor(2000, false)); // touch platforms never get the dense heights
        QVERIFY(!MvTokens::compactFor(std::nan(""), true));

        // The clock is declared before the environment that is given it, so it is destroyed after
        // it.
        FakeClock clock;
        MvEnvironment env(clock);
        QWidget window;
        env.install(&window);
        // The heights follow the window's present width: one pixel less, at 719, brings back the
        // taller set without installing the environment again.
        window.resize(720, 400);
        QCOMPARE(MvTokens::hSm(&window), 28.0);
        QCOMPARE(MvTokens::hMd(&window), 32.0);
        QCOMPARE(MvTokens::hRow(&window), 32.0);
        QCOMPARE(MvTokens::hLg(&window), 38.0);
        window.resize(719, 400);
        QCOMPARE(MvTokens::hSm(&window), 34.0);
        QCOMPARE(MvTokens::hMd(&window), 40.0);
        QCOMPARE(MvTokens::hRow(&window), 44.0);
        QCOMPARE(MvTokens::hLg(&window), 46.0);
        window.resize(1400, 400);
        // At 1400 wide only the platform can be the reason for not being compact.
        env.setDesktopPlatform(false);
        QVERIFY(!MvTokens::compact(&window));
    }

    void motionAndText() {
        FakeClock clock;
        MvEnvironment env(clock);
        QWidget window;
        env.install(&window);
        // 220 ms is the length used when none is given; a length passed in is taken as it is.
        QCOMPARE(MvMotion::d(&window), Duration(std::chrono::milliseconds(220)));
        QCOMPARE(MvMotion::d(&window, std::chrono::milliseconds(150)), Duration(std::chrono::milliseconds(150)));
        QCOMPARE(MvMotion::popup(&window, 0, true), 0.0);
        // Reduced motion brings every length to zero, including one asked for explicitly. An
        // opening popup at progress 0 then counts as fully open, where it was fully closed a
        // moment before.
        env.setReducedMotion(true);
        QCOMPARE(MvMotion::d(&window), Duration(0));
        QCOMPARE(MvMotion::d(&window, std::chrono::milliseconds(500)), Duration(0));
        QCOMPARE(MvMotion::popup(&window, 0, true), 1.0);

        const MvTextStyle body = MvText::body(Qt::black);
        QCOMPARE(body.weight, 400);
        // Asking for another weight changes the weight and leaves the size as it was.
        const MvTextStyle medium = MvText::body(Qt::black, 500);
        QCOMPARE(medium.weight, 500);
        QCOMPARE(medium.size, body.size);
        QCOMPARE(medium.letterSpacing, 0.0);
        QCOMPARE(medium.lineHeight, 1.35);
        QCOMPARE(MvText::display(Qt::black).letterSpacing, -0.5);
        QCOMPARE(MvText::overline(Qt::black).size, 11.0);
    }
};

// Gives the program its main(), with a QApplication for the tests that create a QWidget.
QTEST_MAIN(TestMvPalette)
#include "tst_mv_palette.moc"
