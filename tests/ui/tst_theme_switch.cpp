// Every screen of the gallery keeps to the theme in force while the theme changes under it: built in
// dark, switched to light and back, each screen is looked at as the window shows it. What a widget
// paints itself may not be a colour of the palette that is no longer in force; a text in the primary
// or secondary text colour stays readable (4.5:1 against what is behind it); every scroll bar is the
// kit's. Labels beside toggles and counters sit on the centre line of their row. The kit's scroll bar
// and the theme-following plain labels are checked on their own first.

#include "presentation/shell_rig.h"

#include "app/presentation/features/account_deletion.h"
#include "app/presentation/features/advanced_permissions_ui.h"
#include "app/presentation/features/ai_signal_views.h"
#include "app/presentation/features/crm_vault_gate.h"
#include "app/presentation/features/google_calendar_events.h"
#include "app/presentation/features/password_reset.h"
#include "app/presentation/features/archive_screen.h"
#include "app/presentation/features/back_references_section.h"
#include "app/presentation/features/documents_screen.h"
#include "app/presentation/features/flashcards_screen.h"
#include "app/presentation/features/notes_panel.h"
#include "app/presentation/features/settings_screen.h"
#include "app/presentation/features/shared_screen.h"
#include "app/presentation/features/shared_timer_views.h"
#include "app/state/task_signals.h"
#include "app/data/account_api.h"
#include "app/presentation/focus/focus_time_private_review_view.h"
#include "app/presentation/groups/canvas_group_menu.h"
#include "app/presentation/groups/group_host.h"
#include "app/presentation/task_tools/task_tool_sheet.h"
#include "app/presentation/zidurez_app/calendar_screen.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/login_screen.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/presentation/zidurez_app/zidurez_app.h"
#include "app/core/detach.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_route.h"
#include "app/ui/mv_scroll_bar.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/zidurez_palette.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

using namespace zidurez;
using namespace zidurez::test;

namespace theme_switch_check {

double luminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// Every opaque colour a palette hands out: its ten colours and the derived ones.
QHash<QRgb, QString> paletteColours(const ZidurezPalette &p)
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

QString describe(const QWidget *widget)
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
bool showsOtherThemes(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w->objectName().startsWith(QLatin1String("settings-theme"))) return true;
    return false;
}

// The widgets of `scope` that the window shows now: visible, and not hidden behind what clips them.
QList<QWidget *> shownWidgets(QWidget *scope)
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

// The theme faults of what `scope` shows in the window `app`, `now` being the palette in force and
// `before` the one it replaced.
QStringList themeFaults(QWidget &app, QWidget *scope, const ZidurezPalette &now, const ZidurezPalette &before)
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
        // into any colour, also one a palette has.
        constexpr int kRun = 6;
        QHash<QRgb, int> found;
        QRgb last = 0;
        bool lastStale = false;
        const int width = own.width(), height = own.height();
        const auto at = [&own](int x, int y) { return reinterpret_cast<const QRgb *>(own.constScanLine(y))[x]; };
        for (int y = 0; y < height; ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(own.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const QRgb rgb = line[x];
                if (qAlpha(rgb) != 255) continue;
                if (rgb != last) {
                    last = rgb;
                    lastStale = stale.contains(rgb) && !current.contains(rgb);
                }
                if (!lastStale) continue;
                const bool block = x + 1 < width && y + 1 < height && line[x + 1] == rgb && at(x, y + 1) == rgb && at(x + 1, y + 1) == rgb;
                bool across = x + kRun <= width, down = y + kRun <= height;
                for (int i = 1; i < kRun && (across || down); ++i) {
                    across = across && line[x + i] == rgb;
                    down = down && at(x, y + i) == rgb;
                }
                if (block || across || down) ++found[rgb];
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
        QHash<QRgb, int> counts;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) ++counts[shot.pixel(x, y)];
        QRgb back = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (!counts.contains(back) || it.value() > counts.value(back)) back = it.key();
        double best = 1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) best = std::max(best, contrast(QColor(it.key()), QColor(back)));
        if (best < 4.5) faults << QStringLiteral("%1 reads %2:1 on \"%3\"").arg(describe(w)).arg(best, 0, 'f', 2).arg(now.id);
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
MvRouteBarrier *openRoute(QWidget &app)
{
    MvRouteBarrier *top = nullptr;
    for (MvRouteBarrier *route : app.findChildren<MvRouteBarrier *>())
        if (route->isVisible()) top = route;
    return top;
}

// Waits for the palette fade to reach `id`.
bool paletteReached(ShellRig &rig, const QString &id)
{
    for (int i = 0; i < 200 && rig.context->environment().palette() != zidurezPaletteOrDark(id); ++i) {
        rig.advance(std::chrono::milliseconds(20));
        QTest::qWait(5);
    }
    rig.advance(std::chrono::milliseconds(100));
    return rig.context->environment().palette() == zidurezPaletteOrDark(id);
}

// The vertical centre of a widget in `app`'s coordinates.
double centreY(QWidget &app, const QWidget *widget)
{
    return widget->mapTo(&app, QPointF(0, widget->height() / 2.0)).y();
}

// A label's line box: a one-line label keeps to its line's height when nothing stretches it.
double lineCentreY(QWidget &app, const MvTextLabel *label)
{
    const double line = label->style().lineHeightPx();
    const double top = label->mapTo(&app, QPointF(0, 0)).y();
    // The text is drawn in the first line box from the top of the label.
    return top + line / 2;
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

// Opens each screen in dark, turns the theme light and back while it is shown, and each time checks
// what the window shows against the palette in force. The faults, each named after its screen; a
// screen that could not be reached is one too.
QStringList walkScreens(World &world, const QList<Screen> &screens)
{
    QStringList faults;
    const auto check = [&](const QString &screen, const QString &now, const QString &before) {
        QWidget *scope = openRoute(*world.window);
        if (!scope) scope = world.window;
        const QStringList found = themeFaults(*world.window, scope, zidurezPaletteOrDark(now), zidurezPaletteOrDark(before));
        for (const QString &fault : found) faults << screen + QStringLiteral(" (") + now + QStringLiteral("): ") + fault;
    };
    const QString dark = QStringLiteral("dark"), light = QStringLiteral("light");
    // ZIDUREZ_THEME_SCREENS=name,name walks only the screens whose names hold one of them.
    const QStringList only = qEnvironmentVariable("ZIDUREZ_THEME_SCREENS").split(u',', Qt::SkipEmptyParts);
    for (const Screen &screen : screens) {
        if (!only.isEmpty() && std::none_of(only.cbegin(), only.cend(), [&](const QString &part) { return screen.name.contains(part); }))
            continue;
        if (!world.setTheme(dark)) faults << screen.name + QStringLiteral(": the theme did not turn dark");
        if (!screen.open()) {
            faults << screen.name + QStringLiteral(": not reached");
        } else {
            world.advanceMs(600);
            check(screen.name, dark, light);
            if (!world.setTheme(light)) faults << screen.name + QStringLiteral(": the theme did not turn light");
            check(screen.name, light, dark);
            if (!world.setTheme(dark)) faults << screen.name + QStringLiteral(": the theme did not turn dark");
            check(screen.name, dark, light);
        }
        if (screen.close) screen.close();
        world.advanceMs(600);
    }
    faults.removeDuplicates();
    return faults;
}

// The visible widget of `root` named `name` is pressed as a click would; false when there is none.
bool press(QWidget *root, const QString &name)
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
void popRoutes(QWidget &app, const std::function<void(int)> &advanceMs)
{
    for (int i = 0; i < 6; ++i) {
        MvRouteBarrier *route = openRoute(app);
        if (!route) return;
        route->pop();
        advanceMs(400);
    }
}

} // namespace theme_switch_check

using namespace theme_switch_check;

class TestThemeSwitch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { MvEnvironment::loadFonts(); }
    void scrollBarsAreTheKitsAndFollowTheTheme();
    void plainLabelsFollowTheTheme();
    void demoViewsFollowTheThemeBothWays();
    void demoDialogsFollowTheThemeBothWays();
    void labelsBesideTogglesAndCountersAreCentred();

private:
    void walkTheDemo(bool dialogs);
};

// Scroll bars made anywhere inside an environment's root get the kit's bar: bars shown in place, in
// a subtree built apart and moved in once polished, and in a dialog's body laid over the root. Its
// handle takes the palette in force on every paint; it has no arrow buttons; its track is clear.
void TestThemeSwitch::scrollBarsAreTheKitsAndFollowTheTheme()
{
    FakeClock clock;
    MvEnvironment environment(clock);
    QWidget root;
    root.resize(400, 300);
    environment.install(&root);
    auto *layout = new QVBoxLayout(&root);
    auto *inPlace = new QScrollArea(&root);
    auto *content = new QWidget;
    content->setMinimumSize(200, 2000);
    inPlace->setWidget(content);
    layout->addWidget(inPlace);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));

    // Built apart and polished before it moves in.
    auto *apart = new QScrollArea;
    auto *apartContent = new QWidget;
    apartContent->setMinimumSize(200, 2000);
    apart->setWidget(apartContent);
    apart->ensurePolished();
    apart->verticalScrollBar()->ensurePolished();
    QVERIFY(!mvIsKitScrollBar(apart->verticalScrollBar()));
    layout->addWidget(apart);
    apart->show();

    // A widget outside every environment keeps the application's bar.
    QScrollArea outside;
    outside.verticalScrollBar()->ensurePolished();
    QVERIFY(!mvIsKitScrollBar(outside.verticalScrollBar()));

    QCoreApplication::processEvents();
    for (QScrollArea *area : {inPlace, apart}) {
        QScrollBar *bar = area->verticalScrollBar();
        QVERIFY(bar->isVisible());
        QVERIFY(mvIsKitScrollBar(bar));
        QCOMPARE(bar->width(), MvScrollBarStyle::kExtent);
    }

    QScrollBar *bar = inPlace->verticalScrollBar();
    const auto handlePixel = [bar] {
        return bar->grab().toImage().pixelColor(MvScrollBarStyle::kExtent / 2, MvScrollBarStyle::kHandleMin / 2);
    };
    const auto trackPixel = [bar] {
        QImage own(bar->size(), QImage::Format_ARGB32_Premultiplied);
        own.fill(Qt::transparent);
        bar->render(&own, QPoint(), QRegion(), QWidget::RenderFlags());
        return own.pixelColor(MvScrollBarStyle::kExtent / 2, bar->height() - 4);
    };
    const ZidurezPalette &dark = zidurezPaletteOrDark(u"dark");
    const ZidurezPalette &light = zidurezPaletteOrDark(u"light");
    QCOMPARE(handlePixel(), MvScrollBarStyle::handleColor(dark, false));
    QCOMPARE(trackPixel().alpha(), 0);
    environment.setPalette(light);
    QCOMPARE(handlePixel(), MvScrollBarStyle::handleColor(light, false));
    // In the middle of a fade the bar shows the colours of that step.
    const ZidurezPalette halfway = dark.lerp(&light, 0.5);
    environment.setPalette(halfway);
    QCOMPARE(handlePixel(), MvScrollBarStyle::handleColor(halfway, false));

    // No arrow buttons: a press at the very end of the track pages instead of stepping.
    environment.setPalette(dark);
    QCOMPARE(bar->value(), 0);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 2));
    QCOMPARE(bar->value(), bar->pageStep());
}

// The plain labels of dialogs and the rules drawn with a widget palette take the palette in force,
// including labels built before they were placed and a colour their screen sets later.
void TestThemeSwitch::plainLabelsFollowTheTheme()
{
    FakeClock clock;
    MvEnvironment environment(clock);
    environment.setPalette(zidurezPaletteOrDark(u"light"));
    QWidget root;
    environment.install(&root);
    const ZidurezPalette &dark = zidurezPaletteOrDark(u"dark");
    const ZidurezPalette &light = zidurezPaletteOrDark(u"light");
    const QColor red = QColor::fromRgb(0xD0443A);

    struct Case {
        const char *name;
        QLabel *label;
        std::function<QColor(const ZidurezPalette &)> expected;
    };
    QList<Case> cases;
    // In place, from the palette where it is built.
    cases << Case{"title", mvPlainLabel(QStringLiteral("Title"), 21, light.text, &root, 600),
                  [](const ZidurezPalette &p) { return p.text; }};
    // Built without a parent, so from the palette outside every environment, then placed.
    QLabel *loose = mvPlainLabel(QStringLiteral("Loose"), 13, ZidurezPalette::of(nullptr).textSecondary, nullptr);
    loose->setParent(&root);
    cases << Case{"loose", loose, [](const ZidurezPalette &p) { return p.textSecondary; }};
    // A fixed colour stays.
    cases << Case{"error", mvPlainLabel(QStringLiteral("Failed"), 12, red, &root), [red](const ZidurezPalette &) { return red; }};
    // Coloured again by its screen: the new role is followed.
    QLabel *recoloured = mvPlainLabel(QStringLiteral("Status"), 12, light.textFaint, &root);
    QPalette again = recoloured->palette();
    again.setColor(QPalette::WindowText, light.text);
    recoloured->setPalette(again);
    cases << Case{"recoloured", recoloured, [](const ZidurezPalette &p) { return p.text; }};
    // A rule in a derived colour.
    auto *rule = new QLabel(&root);
    mvFollowPalette(rule, QPalette::WindowText, [](const ZidurezPalette &p) { return p.rowLine(); });
    cases << Case{"rule", rule, [](const ZidurezPalette &p) { return p.rowLine(); }};

    // A rule filled through its palette, and a frame dressed by a style sheet, built apart.
    QWidget *line = mvRule(&root, [](const ZidurezPalette &p) { return p.rowLine(); });
    auto *apart = new QWidget;
    auto *dressed = new QWidget(apart);
    dressed->setFixedSize(20, 20);
    mvFollowStyleSheet(dressed, [](const ZidurezPalette &p) { return QStringLiteral("background: %1;").arg(p.accent.name()); });
    dressed->ensurePolished();
    apart->setParent(&root);

    root.show();
    apart->show();
    QCoreApplication::processEvents();
    for (const ZidurezPalette *palette : {&light, &dark, &light}) {
        environment.setPalette(*palette);
        for (const Case &c : std::as_const(cases))
            QVERIFY2(c.label->palette().color(QPalette::WindowText) == c.expected(*palette),
                     qPrintable(QStringLiteral("%1 on %2: %3").arg(QLatin1String(c.name), palette->id,
                                                                  c.label->palette().color(QPalette::WindowText).name())));
        QCOMPARE(line->palette().color(QPalette::Window), palette->rowLine());
        QCOMPARE(dressed->grab().toImage().pixelColor(10, 10), palette->accent);
    }
}

// The demo signed in at 1200 × 800: every screen of the gallery that the demo reaches, opened as a
// user opens it (the dialogs the demo has no road to on their own, over its window), is shown in
// dark, the theme turns light and back to dark while it is shown, and each time what it shows is
// checked against the palette in force. One table; the views and the panels and dialogs are walked
// by two test functions, so that the test's parts run side by side.
void TestThemeSwitch::demoViewsFollowTheThemeBothWays() { walkTheDemo(false); }
void TestThemeSwitch::demoDialogsFollowTheThemeBothWays() { walkTheDemo(true); }

void TestThemeSwitch::walkTheDemo(bool dialogs)
{
    ShellRig rig;
    ZidurezController &controller = rig.demo();
    installViewPages(rig.context.get());
    ZidurezApp app(rig.context.get(), &controller, true, nullptr);
    app.resize(1200, 800);
    app.show();
    rig.advance(std::chrono::milliseconds(500));
    auto *login = app.findChild<LoginScreen *>();
    QVERIFY(login && login->isVisible());
    QTest::mouseClick(login->findChild<MvPressable *>(QStringLiteral("login-submit")), Qt::LeftButton);
    for (int i = 0; i < 100 && app.root()->page() != RootPage::workspace; ++i) rig.advance(std::chrono::milliseconds(100));
    QCOMPARE(app.root()->page(), RootPage::workspace);
    QVERIFY(paletteReached(rig, QStringLiteral("dark")));
    auto *frame = app.findChild<WorkspaceFrame *>();
    QVERIFY(frame);

    const auto advanceMs = [&](int ms) { rig.advance(std::chrono::milliseconds(ms)); };
    World world{&app,
                [&](const QString &theme) {
                    if (rig.context->environment().palette() == zidurezPaletteOrDark(theme)) return true;
                    const bool reached = rig.run(controller.updateTheme(theme)) && paletteReached(rig, theme);
                    // The hover and fill animations a repaint in the new palette starts come to rest.
                    rig.advance(std::chrono::milliseconds(300));
                    return reached;
                },
                advanceMs};
    const auto home = [&] {
        popRoutes(app, advanceMs);
        frame->setZenMode(false);
        WorkspaceTabNavigator &tabs = frame->tabs();
        tabs.selectTab(tabs.tabs().home().uid);
    };
    const auto view = [&](int number) {
        home();
        frame->setCurrentView(number);
        advanceMs(600);
        return true;
    };
    const auto page = [&]<typename T>(T *) { return qobject_cast<T *>(frame->page()) ? qobject_cast<T *>(frame->page()) : app.findChild<T *>(); };
    const auto named = [&](const QString &name) { return press(&app, name); };
    // A step that leads on from the screen before.
    const auto then = [&](std::function<bool()> first, std::function<bool()> next) {
        return [first, next, advanceMs] {
            if (!first()) return false;
            advanceMs(400);
            return next();
        };
    };
    const auto opened = [&](auto task) {
        detach(std::move(task));
        advanceMs(600);
        return openRoute(app) != nullptr;
    };
    const TaskItem task = controller.tasks().at(0);
    const TaskDocument document = controller.documents().at(0);
    const QString group = controller.groups().at(0).id();
    const auto groupOf = [&](const QString &id) {
        for (const TaskGroup &g : controller.groups())
            if (g.id() == id) return g;
        return controller.groups().at(0);
    };
    const auto layout = [&](int segment) {
        auto *segments = app.findChild<MvSegmentedBase *>(QStringLiteral("workflow-layout"));
        if (!segments || !segments->segmentAt(segment)) return false;
        segments->segmentAt(segment)->activate();
        advanceMs(400);
        return true;
    };
    const auto calendar = [&](const QString &mode) {
        return then([&] { return view(WorkspaceView::calendar); }, [&, mode] {
            auto *screen = page(static_cast<CalendarScreen *>(nullptr));
            if (!screen) return false;
            screen->chooseMode(mode);
            return true;
        });
    };
    const auto taskTab = [&] {
        home();
        frame->tabs().openTaskTab(task);
        advanceMs(600);
        return true;
    };
    const auto focusBoard = [&] {
        home();
        frame->tabs().openFocus(group);
        advanceMs(600);
        return true;
    };
    const auto flashcards = [&] {
        return view(WorkspaceView::flashcards) && page(static_cast<FlashcardsScreen *>(nullptr));
    };
    const auto hostOf = [&] { return frameGroupHost(frame); };

    QList<Screen> screens = {
        {QStringLiteral("canvas"), [&] { return view(WorkspaceView::canvas); }, {}},
        {QStringLiteral("flow cards"), then([&] { return view(WorkspaceView::flow); }, [&] { return layout(0); }), {}},
        {QStringLiteral("flow list"), then([&] { return view(WorkspaceView::flow); }, [&] { return layout(1); }), {}},
        {QStringLiteral("flow zen"), then([&] { return view(WorkspaceView::flow); }, [&] { frame->setZenMode(true); return frame->zenActive(); }), home},
        {QStringLiteral("calendar month"), calendar(QStringLiteral("month")), {}},
        {QStringLiteral("calendar week"), calendar(QStringLiteral("week")), {}},
        {QStringLiteral("calendar agenda"), calendar(QStringLiteral("agenda")), {}},
        {QStringLiteral("blockers"), [&] { return view(WorkspaceView::blockers); }, {}},
        {QStringLiteral("documents"), [&] { return view(WorkspaceView::documents); }, {}},
        {QStringLiteral("documents tag manager"), then([&] { return view(WorkspaceView::documents); }, [&] {
             auto *screen = page(static_cast<DocumentsScreen *>(nullptr));
             return screen && opened(screen->showTagManager());
         }), home},
        {QStringLiteral("flashcards"), flashcards, {}},
        {QStringLiteral("flashcards deck"), then(flashcards, [&] {
             auto *screen = page(static_cast<FlashcardsScreen *>(nullptr));
             screen->chooseGroup(QStringLiteral("group-1"));
             screen->chooseDeck(QStringLiteral("deck-1"));
             screen->setEditing(true);
             return true;
         }), [&] { if (auto *screen = page(static_cast<FlashcardsScreen *>(nullptr))) screen->setEditing(false); }},
        {QStringLiteral("flashcards card form"), then(flashcards, [&] {
             auto *screen = page(static_cast<FlashcardsScreen *>(nullptr));
             return opened(screen->cardForm(QStringLiteral("group-1"), QStringLiteral("deck-1"), std::nullopt));
         }), home},
        {QStringLiteral("flashcards review"), then(flashcards, [&] {
             auto *screen = page(static_cast<FlashcardsScreen *>(nullptr));
             screen->start(screen->dueCards());
             advanceMs(600);
             return named(QStringLiteral("flashcards-review-card"));
         }), home},
        {QStringLiteral("archive tasks"), then([&] { return view(WorkspaceView::archive); }, [&] {
             auto *screen = page(static_cast<ArchiveScreen *>(nullptr));
             if (screen) screen->setTab(ArchiveScreen::Tab::tasks);
             return screen != nullptr;
         }), {}},
        {QStringLiteral("archive groups"), then([&] { return view(WorkspaceView::archive); }, [&] {
             auto *screen = page(static_cast<ArchiveScreen *>(nullptr));
             if (screen) screen->setTab(ArchiveScreen::Tab::groups);
             return screen != nullptr;
         }), [&] { if (auto *screen = page(static_cast<ArchiveScreen *>(nullptr))) screen->setTab(ArchiveScreen::Tab::tasks); }},
        {QStringLiteral("shared invitations"), then([&] { return view(WorkspaceView::shared); }, [&] {
             auto *screen = page(static_cast<SharedScreen *>(nullptr));
             if (screen) screen->setTab(SharedTab::invitations);
             return screen != nullptr;
         }), {}},
        {QStringLiteral("shared by me"), then([&] { return view(WorkspaceView::shared); }, [&] {
             auto *screen = page(static_cast<SharedScreen *>(nullptr));
             if (screen) screen->setTab(SharedTab::owned);
             return screen != nullptr;
         }), {}},
        {QStringLiteral("people"), [&] { return view(WorkspaceView::people); }, {}},
        {QStringLiteral("focus board"), focusBoard, home},
        {QStringLiteral("focus timer dialog"), then(focusBoard, [&] { return named(QStringLiteral("focus-timer-open")) && openRoute(app); }), home},
        {QStringLiteral("focus private review"), then(focusBoard, [&] { return opened(showFocusTimePrivateReview(&app, &controller, group)); }), home},
        {QStringLiteral("task detail"), taskTab, home},
        {QStringLiteral("task schedule dialog"), then(taskTab, [&] { return named(QStringLiteral("task-detail-schedule")) && openRoute(app); }), home},
        {QStringLiteral("task tag picker"), then(taskTab, [&] { return named(QStringLiteral("tag-field")); }), home},
        {QStringLiteral("task assignee menu"), then(taskTab, [&] { return named(QStringLiteral("assignee-trigger")); }), home},
        {QStringLiteral("task back references"), then(taskTab, [&] {
             auto *section = app.findChild<BackReferencesSection *>();
             if (section) section->setExpanded(true);
             return section != nullptr;
         }), home},
        {QStringLiteral("document tab"), [&] { home(); frame->tabs().openDocumentTab(document); return true; }, home},
        {QStringLiteral("document dialog"), [&] { home(); frame->tabs().showDocument(document); advanceMs(600); return openRoute(app) != nullptr; }, home},
        {QStringLiteral("notes panel"), [&] {
             home();
             hostOf()->showNotesThread(QStringLiteral("group"), QStringLiteral("group-shared-1"));
             advanceMs(600);
             return app.findChild<OwnedNotesPanel *>() != nullptr;
         }, home},
        {QStringLiteral("group settings"), [&] { home(); return opened(showGroupConfiguration(hostOf(), groupOf(group))); }, home},
        {QStringLiteral("group performance"), [&] { home(); return opened(showGroupPerformance(hostOf(), groupOf(group))); }, home},
        {QStringLiteral("group share"), [&] { home(); return opened(showGroupShare(hostOf(), groupOf(group))); }, home},
        {QStringLiteral("simple sharing"), [&] { home(); return opened(showSimpleSharingFlow(&app, &controller, groupOf(group))); }, home},
        {QStringLiteral("shared timer panel"), [&] { home(); frame->requestOpenTimer(); advanceMs(600); return openRoute(app) != nullptr; }, home},
        {QStringLiteral("account menu"), [&] { home(); return opened(frame->openAccountMenu()); }, home},
        {QStringLiteral("account deletion"), [&] { home(); detach(openAccountDeletion(&app, &controller)); advanceMs(600); return app.findChild<AccountDeletionPage *>() != nullptr; }, home},
        {QStringLiteral("quick open"), [&] { home(); return opened(frame->openQuick()); }, home},
        {QStringLiteral("new task form"), [&] { home(); return opened(frame->createTask()); }, home},
    };
    for (int section = 0; section < SettingsScreen::sections().size(); ++section)
        screens << Screen{QStringLiteral("settings ") + QString::fromLatin1(SettingsScreen::sections().at(section).label),
                          [&, section] { home(); detach(frame->tabs().openSettings(section)); advanceMs(600); return openRoute(app) != nullptr; }, home};
    // Dialogs the demo has no road to, each on its own over the demo's window.
    TaskSignal::Fields signal;
    signal.id = QStringLiteral("signal-1");
    signal.taskId = task.id();
    signal.message = QStringLiteral("Waiting for the client's answer on the budget.");
    signal.sourceLabel = QStringLiteral("Agent");
    signal.kind = TaskSignalKind::waitingReply;
    AccountDeletionSummary summary;
    summary.email = QStringLiteral("bruno@example.com");
    summary.confirmationPhrase = AccountDeletionFinalDialog::phrase();
    summary.tasks = 12;
    summary.groups = 3;
    GoogleCalendarEvent event;
    event.id = QStringLiteral("event-1");
    event.calendarId = QStringLiteral("primary");
    event.title = QStringLiteral("Client call");
    event.start = QStringLiteral("2026-12-18T10:00:00Z");
    event.end = QStringLiteral("2026-12-18T10:30:00Z");
    const auto alone = [&](const QString &name, std::function<QCoro::Task<>()> show) {
        return Screen{name, [&, show] { home(); return opened(show()); }, home};
    };
    screens << alone(QStringLiteral("AI signal detail"), [&] {
                return showMvAiSignalDetail(&app, TaskSignal(signal), dynamic_cast<TaskSignalsController *>(controller.taskSignals()),
                                            std::nullopt, task.title());
            })
            << Screen{QStringLiteral("account deletion dialog"), [&] { home(); return opened(showAccountDeletionFinalDialog(&app, &controller, summary)); }, home}
            << alone(QStringLiteral("password reset"), [&] { return showForgotPasswordDialog(&app, &controller, QStringLiteral("bruno@example.com")); })
            << alone(QStringLiteral("vault recovery code"), [&] { return showCrmRecoveryCode(&app, QStringLiteral("K7QX-2M9P-R4TD-8WVB")); })
            << alone(QStringLiteral("Google event details"), [&] { return showGoogleEventDetails(&app, event); });

    // The views and what they open in place come first; the panels and dialogs from the notes on.
    qsizetype split = 0;
    while (split < screens.size() && screens.at(split).name != u"notes panel") ++split;
    QVERIFY(split < screens.size());
    const QStringList faults = walkScreens(world, dialogs ? screens.mid(split) : screens.mid(0, split));
    for (const QString &fault : faults) qWarning().noquote() << fault;
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 theme faults (listed above)").arg(faults.size())));
}

// The Flow toolbar's "Subtasks", the count beside a section's title, the counter of the empty "On
// the radar" pill and the labels beside the shared timer's steppers and switches sit on the centre
// line of what they stand beside.
void TestThemeSwitch::labelsBesideTogglesAndCountersAreCentred()
{
    ShellRig rig;
    ZidurezController &controller = rig.demo();
    installViewPages(rig.context.get());
    ZidurezApp app(rig.context.get(), &controller, true, nullptr);
    app.resize(1200, 800);
    app.show();
    rig.advance(std::chrono::milliseconds(500));
    QTest::mouseClick(app.findChild<LoginScreen *>()->findChild<MvPressable *>(QStringLiteral("login-submit")), Qt::LeftButton);
    for (int i = 0; i < 100 && app.root()->page() != RootPage::workspace; ++i) rig.advance(std::chrono::milliseconds(100));
    auto *frame = app.findChild<WorkspaceFrame *>();
    QVERIFY(frame);
    frame->setCurrentView(WorkspaceView::flow);
    rig.advance(std::chrono::milliseconds(600));

    const auto labelIn = [&](QWidget *box, const QString &text) -> MvTextLabel * {
        if (!box) return nullptr;
        for (MvTextLabel *label : box->findChildren<MvTextLabel *>())
            if (label->text() == text && label->isVisible()) return label;
        return nullptr;
    };
    struct Pair {
        QString name;
        MvTextLabel *label;
        QWidget *beside;
    };
    QList<Pair> pairs;
    auto *subtasks = app.findChild<QWidget *>(QStringLiteral("workflow-subtasks-toggle"));
    QVERIFY(subtasks);
    pairs << Pair{QStringLiteral("Subtasks"), labelIn(subtasks, QStringLiteral("Subtasks")), subtasks->findChild<MvSwitch *>()};
    auto *header = app.findChild<QWidget *>(QStringLiteral("workflow-section-header-focus"));
    QVERIFY(header);
    pairs << Pair{QStringLiteral("section count"), header->findChild<MvTextLabel *>(QStringLiteral("workflow-section-count-focus")), header};
    if (auto *pill = app.findChild<QWidget *>(QStringLiteral("workflow-empty-watch")))
        pairs << Pair{QStringLiteral("radar count"), pill->findChild<MvTextLabel *>(QStringLiteral("workflow-section-count-watch")), pill};

    frame->requestOpenTimer();
    rig.advance(std::chrono::milliseconds(600));
    for (const QString &key : {QStringLiteral("work"), QStringLiteral("sounds")}) {
        QWidget *row = app.findChild<QWidget *>(QStringLiteral("shared-timer-stepper-") + key);
        if (!row) row = app.findChild<QWidget *>(QStringLiteral("shared-timer-switch-") + key);
        if (!row) continue;
        QWidget *control = row->findChild<MvSwitch *>();
        if (!control) control = row->findChild<QWidget *>(QStringLiteral("shared-timer-increase-") + key);
        MvTextLabel *label = nullptr;
        for (MvTextLabel *candidate : row->findChildren<MvTextLabel *>())
            if (candidate->objectName().isEmpty()) label = candidate;
        pairs << Pair{QStringLiteral("timer ") + key, label, control};
    }
    QVERIFY(pairs.size() >= 4);

    for (const Pair &pair : std::as_const(pairs)) {
        QVERIFY2(pair.label && pair.beside, qPrintable(pair.name));
        const double label = lineCentreY(app, pair.label);
        const double beside = centreY(app, pair.beside);
        QVERIFY2(std::abs(label - beside) <= 1.0,
                 qPrintable(QStringLiteral("%1: text centred at %2, beside %3").arg(pair.name).arg(label).arg(beside)));
    }
}

QTEST_MAIN(TestThemeSwitch)
#include "tst_theme_switch.moc"
