#pragma once

// Whether a screen keeps to the theme in force while the theme changes under it: what a widget
// paints itself, opaque or with transparency, may not be a colour of the palette that is no longer
// in force; an icon, one made without a colour too, stands out from what is behind it; a text in the
// primary or secondary text colour stays readable (4.5:1 against what is behind it); stock widgets
// coloured through their own palette show the palette in force; every scroll bar is the kit's. The
// theme-switch walk of the demo and the gallery tests of the screens only the server build shows
// run the same check.

#include "app/presentation/task_tools/task_status_visuals.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/task_tools/task_tool_sheet.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_route.h"
#include "app/ui/mv_scroll_bar.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/zidurez_palette.h"

#include <QAbstractScrollArea>
#include <QDebug>
#include <QFrame>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace zidurez::test::theme_check {


inline double luminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double contrast(const QColor &a, const QColor &b) { return statusContrastRatio(a, b); }

// How well text in `box` of `shot` reads: the best contrast of any of its colours against the box's
// commonest one, its background.
inline double textContrastIn(const QImage &shot, const QRect &box)
{
    QHash<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) ++counts[shot.pixel(x, y)];
    QRgb back = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (!counts.contains(back) || it.value() > counts.value(back)) back = it.key();
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) best = std::max(best, contrast(QColor(it.key()), QColor(back)));
    return best;
}

// Every opaque colour a palette hands out: its ten colours and the derived ones.
inline QHash<QRgb, QString> paletteColours(const ZidurezPalette &p)
{
    QHash<QRgb, QString> colours;
    const auto add = [&](const QColor &c, const char *name) { colours.insert(c.rgb(), QString::fromLatin1(name)); };
    add(p.background, "background");
    add(p.dot, "dot");
    add(p.accent, "accent");
    add(p.surface, "surface");
    add(p.surfaceAlt, "surfaceAlt");
    add(p.hover, "hover");
    add(p.text, "text");
    add(p.textSecondary, "textSecondary");
    add(p.textFaint, "textFaint");
    add(p.border, "border");
    add(p.borderStrong(), "borderStrong");
    add(p.rowLine(), "rowLine");
    // Not the colours that screens also use as fixed colours, whatever the theme: white, the light
    // palettes' inverse text, and the accent the light palette shares with the brand.
    for (const QRgb fixed : {QRgb(0xFFFFFFFF), QRgb(0xFFFAFAF7), QRgb(0xFF5B4BD6)}) colours.remove(fixed);
    return colours;
}

inline QString describe(const QWidget *widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) name += u'#' + widget->objectName();
    if (const auto *label = qobject_cast<const MvTextLabel *>(widget)) name += QStringLiteral(" \"%1\"").arg(label->text().left(32));
    if (const auto *label = qobject_cast<const QLabel *>(widget)) name += QStringLiteral(" \"%1\"").arg(label->text().left(32));
    // Where it is: the nearest named widget above it.
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (w->objectName().isEmpty()) continue;
        name += QStringLiteral(" in ") + w->objectName();
        break;
    }
    return name;
}

// Widgets whose job is to show other themes: the theme choices of the settings.
inline bool showsOtherThemes(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w->objectName().startsWith(QLatin1String("settings-theme"))) return true;
    return false;
}

// The widgets of `scope` that the window shows now: visible, and not hidden behind what clips them.
inline QList<QWidget *> shownWidgets(QWidget *scope)
{
    QList<QWidget *> shown;
    QList<QWidget *> all{scope};
    all += scope->findChildren<QWidget *>();
    for (QWidget *w : std::as_const(all)) {
        if (!w->isVisible() || w->width() < 1 || w->height() < 1 || (w != scope && w->isWindow())) continue;
        if (w->visibleRegion().isEmpty()) continue;
        shown << w;
    }
    return shown;
}

// Paint drawn with less opacity than this is a shade (an edge, a shadow), not a colour of its own.
constexpr int kLeastAlpha = 48;
// An icon this close to its background cannot be made out.
constexpr double kLeastIconContrast = 1.5;

// The colour of `colours` that the pixel `pixel` (premultiplied) was painted in at its opacity, if
// any: the rounding of a translucent fill is allowed for.
inline std::optional<QRgb> matchingColour(const QHash<QRgb, QString> &colours, QRgb pixel)
{
    const int alpha = qAlpha(pixel);
    if (alpha < kLeastAlpha) return std::nullopt;
    if (alpha == 255) return colours.contains(pixel | 0xFF000000u) ? std::optional<QRgb>(pixel | 0xFF000000u) : std::nullopt;
    const QRgb plain = qUnpremultiply(pixel);
    const int slack = 1 + 128 / alpha;
    for (auto it = colours.cbegin(); it != colours.cend(); ++it) {
        const QRgb c = it.key();
        if (std::abs(qRed(c) - qRed(plain)) <= slack && std::abs(qGreen(c) - qGreen(plain)) <= slack
            && std::abs(qBlue(c) - qBlue(plain)) <= slack)
            return c;
    }
    return std::nullopt;
}

// Whether `colour` differs from every colour of `colours` by more than a blend of them could: two
// translucent layers of the palette in force mix into greys near its own, so only a colour that
// stands apart from all of them tells, drawn with transparency, that it is another palette's.
inline bool standsApart(QRgb colour, const QHash<QRgb, QString> &colours)
{
    constexpr int kApart = 12;
    for (auto it = colours.cbegin(); it != colours.cend(); ++it) {
        const QRgb c = it.key();
        if (std::max({std::abs(qRed(c) - qRed(colour)), std::abs(qGreen(c) - qGreen(colour)), std::abs(qBlue(c) - qBlue(colour))}) < kApart)
            return false;
    }
    return true;
}

// The commonest colour in `box` of `shot`: what is behind something small drawn there.
inline QColor commonestColour(const QImage &shot, const QRect &box)
{
    QHash<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) ++counts[shot.pixel(x, y)];
    QRgb back = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            back = it.key();
        }
    return QColor(back);
}

// The colour an icon draws its lines in, as it paints itself: its most opaque pixel. None for an
// icon that paints nothing.
inline std::optional<QColor> iconInk(QWidget *icon)
{
    QImage own(icon->size(), QImage::Format_ARGB32_Premultiplied);
    own.fill(Qt::transparent);
    icon->render(&own, QPoint(), QRegion(), QWidget::RenderFlags());
    QRgb best = 0;
    for (int y = 0; y < own.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(own.constScanLine(y));
        for (int x = 0; x < own.width(); ++x)
            if (qAlpha(line[x]) > qAlpha(best)) best = line[x];
    }
    if (qAlpha(best) < 128) return std::nullopt;
    return QColor::fromRgba(qUnpremultiply(best) | 0xFF000000u);
}

// The theme faults of what `scope` shows in the window `app`, `now` being the palette in force and
// `before` the one it replaced.
inline QStringList themeFaults(QWidget &app, QWidget *scope, const ZidurezPalette &now, const ZidurezPalette &before)
{
    QStringList faults;
    const QHash<QRgb, QString> current = paletteColours(now);
    const QHash<QRgb, QString> stale = paletteColours(before);
    const QList<QWidget *> widgets = shownWidgets(scope);

    // What each widget paints itself, without its children or a background of its parent. A sheet
    // that shows the window behind it blurred paints a picture of other widgets, not fills of its
    // own: that picture is to show the window as it is now.
    const auto meanLuminance = [](const QImage &image) {
        const QImage small = image.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
        double sum = 0;
        for (int y = 0; y < small.height(); ++y)
            for (int x = 0; x < small.width(); ++x) sum += luminance(QColor(small.pixel(x, y)));
        return sum / (small.width() * small.height());
    };
    for (QWidget *w : widgets) {
        if (showsOtherThemes(w)) continue;
        if (auto *sheet = qobject_cast<TaskToolSheet *>(w)) {
            auto *route = mvEnclosingRoute<MvRouteBarrier>(sheet);
            if (!sheet->backdrop().isNull() && route && route->parentWidget()) {
                const double shown = meanLuminance(sheet->backdrop());
                const double behind = meanLuminance(TaskToolSheet::windowPicture(route->parentWidget(), route));
                if (std::abs(shown - behind) > 0.1)
                    faults << QStringLiteral("%1 shows the window behind it as it was (luminance %2, now %3) on \"%4\"")
                                  .arg(describe(w)).arg(shown, 0, 'f', 2).arg(behind, 0, 'f', 2).arg(now.id);
            }
            continue;
        }
        QImage own(w->size(), QImage::Format_ARGB32_Premultiplied);
        own.fill(Qt::transparent);
        w->render(&own, QPoint(), QRegion(), QWidget::RenderFlags());
        // Only solid paint counts: a 2 × 2 block of one opaque colour, or a line of it (a rule, a
        // border) at least kRun pixels long. The edge of a glyph drawn on the widget's own fill blends
        // into any colour, also one a palette has. Translucent paint laid over translucent paint (a
        // dimmed text on a dimmed fill) mixes into other greys too, so a translucent colour counts
        // only as a line of kTranslucentRun pixels: a rule, a border or a fill.
        constexpr int kRun = 6;
        constexpr int kTranslucentRun = 12;
        QHash<QRgb, int> found;
        QRgb last = 0;
        QRgb lastColour = 0;
        bool lastStale = false;
        const int width = own.width(), height = own.height();
        const auto at = [&own](int x, int y) { return reinterpret_cast<const QRgb *>(own.constScanLine(y))[x]; };
        for (int y = 0; y < height; ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(own.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const QRgb rgb = line[x];
                // A fill or a line drawn with transparency counts as the colour it was drawn in.
                if (qAlpha(rgb) < kLeastAlpha) continue;
                if (rgb != last) {
                    last = rgb;
                    const std::optional<QRgb> was = matchingColour(stale, rgb);
                    lastStale = was && !matchingColour(current, rgb) && (qAlpha(rgb) == 255 || standsApart(*was, current));
                    lastColour = was.value_or(0);
                }
                if (!lastStale) continue;
                const bool opaque = qAlpha(rgb) == 255;
                const bool block = opaque && x + 1 < width && y + 1 < height && line[x + 1] == rgb && at(x, y + 1) == rgb
                                   && at(x + 1, y + 1) == rgb;
                const int run = opaque ? kRun : kTranslucentRun;
                bool across = x + run <= width, down = y + run <= height;
                for (int i = 1; i < run && (across || down); ++i) {
                    across = across && line[x + i] == rgb;
                    down = down && at(x, y + i) == rgb;
                }
                if (block || across || down) ++found[lastColour];
            }
        }
        for (auto it = found.cbegin(); it != found.cend(); ++it) {
            if (it.value() < 2) continue;
            faults << QStringLiteral("%1 paints %2 (%3 of \"%4\") on \"%5\"")
                          .arg(describe(w), QColor(it.key()).name(), stale.value(it.key()), before.id, now.id);
        }
    }

    // Texts in the primary and secondary text colours, as the window shows them: the colour behind
    // is the most common one in the box, the text the pixel that stands out most from it.
    const QImage shot = app.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (QWidget *w : widgets) {
        QColor built;
        QString text;
        if (auto *label = qobject_cast<MvTextLabel *>(w)) {
            built = label->style().color;
            text = label->text();
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            built = label->palette().color(QPalette::WindowText);
            text = label->text();
        } else {
            continue;
        }
        if (text.trimmed().isEmpty()) continue;
        const MvInk ink = now.inkOf(built) != MvInk::none ? now.inkOf(built) : before.inkOf(built);
        if (ink != MvInk::text && ink != MvInk::textSecondary) continue;
        if (built.alpha() < 255) continue;
        const QRect box = QRect(w->mapTo(&app, QPoint()), w->size()) & shot.rect();
        const QRect seen = w->visibleRegion().boundingRect();
        if (box.width() < 8 || box.height() < 8 || seen.width() * seen.height() < w->width() * w->height() / 2) continue;
        const double best = textContrastIn(shot, box);
        if (best < 4.5) faults << QStringLiteral("%1 reads %2:1 on \"%3\"").arg(describe(w)).arg(best, 0, 'f', 2).arg(now.id);
    }

    // Icons, also those made without a colour of their own: drawn in a colour that stands out from
    // what is behind them, and not in one of the palette that is no longer in force.
    for (QWidget *w : widgets) {
        auto *icon = qobject_cast<ZidurezIcon *>(w);
        if (!icon || showsOtherThemes(w)) continue;
        const std::optional<QColor> ink = iconInk(icon);
        if (!ink) continue;
        const QRect box = QRect(w->mapTo(&app, QPoint()), w->size()) & shot.rect();
        if (box.width() < 4 || box.height() < 4 || w->visibleRegion().boundingRect().size() != w->size()) continue;
        const QColor behind = commonestColour(shot, box);
        const std::optional<QRgb> was = matchingColour(stale, ink->rgba());
        if (was && !matchingColour(current, ink->rgba()))
            faults << QStringLiteral("%1 draws its icon in %2 (%3 of \"%4\") on \"%5\"")
                          .arg(describe(w), ink->name(), stale.value(*was), before.id, now.id);
        else if (contrast(*ink, behind) < kLeastIconContrast)
            faults << QStringLiteral("%1 draws its icon in %2 on %3 (%4:1) on \"%5\"")
                          .arg(describe(w), ink->name(), behind.name())
                          .arg(contrast(*ink, behind), 0, 'f', 2)
                          .arg(now.id);
    }

    // Stock widgets coloured through their own palette (plain labels, rules, text boxes) show the
    // palette in force, not a colour kept from when they were built.
    for (QWidget *w : widgets) {
        if (showsOtherThemes(w) || qobject_cast<MvTextLabel *>(w)) continue;
        QPalette::ColorRole role;
        if (qobject_cast<QLabel *>(w)) role = QPalette::WindowText;
        else if (qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)) role = QPalette::Text;
        else if (qobject_cast<QFrame *>(w) && static_cast<QFrame *>(w)->frameShape() == QFrame::HLine) role = QPalette::WindowText;
        else continue;
        const QColor colour = w->palette().color(role);
        if (colour.alpha() == 0 || !stale.contains(colour.rgb()) || current.contains(colour.rgb())) continue;
        faults << QStringLiteral("%1 keeps %2 (%3 of \"%4\") on \"%5\"")
                      .arg(describe(w), colour.name(), stale.value(colour.rgb()), before.id, now.id);
    }

    for (QScrollBar *bar : scope->findChildren<QScrollBar *>())
        if (bar->isVisible() && !mvIsKitScrollBar(bar)) faults << describe(bar->parentWidget()->parentWidget()) + QStringLiteral(" shows a stock scroll bar");
    return faults;
}

// The topmost route open over the window (a dialog, a panel), or null.
inline MvRouteBarrier *openRoute(QWidget &app)
{
    MvRouteBarrier *top = nullptr;
    for (MvRouteBarrier *route : app.findChildren<MvRouteBarrier *>())
        if (route->isVisible()) top = route;
    return top;
}

// One screen of the gallery: how a user reaches it (false when it is not there to reach) and how
// the walk leaves it again.
struct Screen {
    QString name;
    std::function<bool()> open;
    std::function<void()> close;
};

// A window whose theme the walk switches: `setTheme` turns it to a palette and waits for the fade.
struct World {
    QWidget *window = nullptr;
    std::function<bool(const QString &)> setTheme;
    std::function<void(int)> advanceMs;
};

// Turns the theme of `world` dark, light and dark again under the screen it shows now, and each
// time checks what the window shows (the topmost dialog or panel when one is open) against the
// palette in force. The faults, each named after `screen`.
inline QStringList themeSwitchFaults(World &world, const QString &screen)
{
    QStringList faults;
    const auto check = [&](const QString &now, const QString &before) {
        QWidget *scope = openRoute(*world.window);
        if (!scope) scope = world.window;
        const QStringList found = themeFaults(*world.window, scope, zidurezPaletteOrDark(now), zidurezPaletteOrDark(before));
        for (const QString &fault : found) faults << screen + QStringLiteral(" (") + now + QStringLiteral("): ") + fault;
    };
    const QString dark = QStringLiteral("dark"), light = QStringLiteral("light");
    if (!world.setTheme(dark)) faults << screen + QStringLiteral(": the theme did not turn dark");
    world.advanceMs(600);
    check(dark, light);
    if (!world.setTheme(light)) faults << screen + QStringLiteral(": the theme did not turn light");
    check(light, dark);
    if (!world.setTheme(dark)) faults << screen + QStringLiteral(": the theme did not turn dark");
    check(dark, light);
    faults.removeDuplicates();
    return faults;
}

// Opens each screen in dark and runs themeSwitchFaults on it. The faults, each named after its
// screen; a screen that could not be reached is one too.
inline QStringList walkScreens(World &world, const QList<Screen> &screens)
{
    QStringList faults;
    // ZIDUREZ_THEME_SCREENS=name,name walks only the screens whose names hold one of them.
    const QStringList only = qEnvironmentVariable("ZIDUREZ_THEME_SCREENS").split(u',', Qt::SkipEmptyParts);
    for (const Screen &screen : screens) {
        if (!only.isEmpty() && std::none_of(only.cbegin(), only.cend(), [&](const QString &part) { return screen.name.contains(part); }))
            continue;
        if (!world.setTheme(QStringLiteral("dark"))) faults << screen.name + QStringLiteral(": the theme did not turn dark");
        if (!screen.open()) faults << screen.name + QStringLiteral(": not reached");
        else faults << themeSwitchFaults(world, screen.name);
        if (screen.close) screen.close();
        world.advanceMs(600);
    }
    faults.removeDuplicates();
    return faults;
}

// A world over `window` whose theme is `environment`'s palette, set at once; `advanceMs` lets the
// screens' clocks and event loops catch up.
inline World environmentWorld(QWidget *window, MvEnvironment &environment, std::function<void(int)> advanceMs)
{
    World world;
    world.window = window;
    world.advanceMs = advanceMs;
    world.setTheme = [&environment, advanceMs](const QString &id) {
        environment.setPalette(zidurezPaletteOrDark(id));
        advanceMs(300);
        return environment.palette() == zidurezPaletteOrDark(id);
    };
    return world;
}

// For the gallery tests: the theme check of the screen `window` shows now, as a test failure that
// lists each fault; the palette of `environment` is set back afterwards.
#define ZIDUREZ_VERIFY_THEME_SWITCH(window, environment, advanceMs, screen)                                    \
    do {                                                                                                         \
        const ZidurezPalette kept_ = (environment).palette();                                                   \
        ::zidurez::test::theme_check::World world_ =                                                             \
            ::zidurez::test::theme_check::environmentWorld((window), (environment), (advanceMs));                \
        const QStringList faults_ = ::zidurez::test::theme_check::themeSwitchFaults(world_, (screen));         \
        (environment).setPalette(kept_);                                                                         \
        (advanceMs)(300);                                                                                        \
        for (const QString &fault_ : faults_) qWarning().noquote() << fault_;                                   \
        QVERIFY2(faults_.isEmpty(), qPrintable(QStringLiteral("%1 theme faults (listed above)").arg(faults_.size()))); \
    } while (false)

// The visible widget of `root` named `name` is pressed as a click would; false when there is none.
inline bool press(QWidget *root, const QString &name)
{
    for (QWidget *widget : root->findChildren<QWidget *>(name)) {
        if (!widget->isVisible()) continue;
        if (auto *pressable = qobject_cast<MvPressable *>(widget)) pressable->activate();
        else QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        return true;
    }
    return false;
}

// Closes every dialog, panel and menu open over the window, topmost first.
inline void popRoutes(QWidget &app, const std::function<void(int)> &advanceMs)
{
    for (int i = 0; i < 6; ++i) {
        MvRouteBarrier *route = openRoute(app);
        if (!route) return;
        route->pop();
        advanceMs(400);
    }
}

} // namespace zidurez::test::theme_check
