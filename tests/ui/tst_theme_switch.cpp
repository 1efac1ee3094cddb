// Every screen of the gallery keeps to the theme in force while the theme changes under it: built in
// dark, switched to light and back, each screen is looked at as the window shows it (the check is
// support/theme_check.h); shown in Spanish, no screen shows an English text of the catalogue
// (support/language_check.h). Labels beside toggles and counters sit on the centre line of their row.
// The kit's scroll bar and the theme-following plain labels are checked on their own first.

#include "presentation/demo_entry.h"
#include "presentation/shell_rig.h"
#include "support/language_check.h"
#include "support/theme_check.h"

#include "app/presentation/account/account_deletion.h"
#include "app/presentation/governance/advanced_permissions_ui.h"
#include "app/presentation/signals/ai_signal_views.h"
#include "app/presentation/people/crm_vault_gate.h"
#include "app/presentation/calendar/google_calendar_events.h"
#include "app/presentation/account/password_reset.h"
#include "app/presentation/signals/archive_screen.h"
#include "app/presentation/documents/back_references_section.h"
#include "app/presentation/documents/documents_screen.h"
#include "app/presentation/flashcards/flashcards_screen.h"
#include "app/presentation/notes/notes_panel.h"
#include "app/presentation/settings/settings_screen.h"
#include "app/presentation/governance/shared_screen.h"
#include "app/presentation/timers/shared_timer_views.h"
#include "app/state/signals/task_signals.h"
#include "app/data/account_api.h"
#include "app/presentation/focus/focus_time_private_review_view.h"
#include "app/presentation/groups/canvas_group_menu.h"
#include "app/presentation/groups/group_host.h"
#include "app/presentation/task_tools/task_tool_sheet.h"
#include "app/presentation/calendar/calendar_screen.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/login_screen.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/presentation/zidurez_app/zidurez_app.h"
#include "app/core/detach.h"
#include "app/data/repository.h"
#include "app/data/workspace_codec.h"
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

} // namespace theme_switch_check

using namespace theme_switch_check;
using namespace zidurez::test::theme_check;

class TestThemeSwitch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { MvEnvironment::loadFonts(); }
    void scrollBarsAreTheKitsAndFollowTheTheme();
    void plainLabelsFollowTheTheme();
    void demoViewsFollowTheThemeBothWays();
    void demoDialogsFollowTheThemeBothWays();
    void demoViewsSpeakSpanish();
    void demoDialogsSpeakSpanish();
    void labelsBesideTogglesAndCountersAreCentred();
    void welcomeCardFollowsTheThemeChosenInTheDemo();

private:
    // The screens of the gallery, the views or the panels and dialogs: their theme check, or in
    // Spanish their language check.
    void walkTheDemo(bool dialogs, bool spanish = false);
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

// The same screens with the interface in Spanish: none shows a word that only the English texts of
// the catalogue use (support/language_check.h), in what it shows or what a screen reader hears.
void TestThemeSwitch::demoViewsSpeakSpanish() { walkTheDemo(false, true); }
void TestThemeSwitch::demoDialogsSpeakSpanish() { walkTheDemo(true, true); }

void TestThemeSwitch::walkTheDemo(bool dialogs, bool spanish)
{
    ShellRig rig(QStringList{spanish ? QStringLiteral("es") : QStringLiteral("en")});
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
        {QStringLiteral("flow sections menu"), then(then([&] { return view(WorkspaceView::flow); }, [&] { return layout(0); }),
                                                    [&] { return named(QStringLiteral("workflow-sections-menu")) && (advanceMs(400), openRoute(app)); }), home},
        {QStringLiteral("flow columns menu"), then(then([&] { return view(WorkspaceView::flow); }, [&] { return layout(1); }),
                                                   [&] { return named(QStringLiteral("workflow-columns-menu")) && (advanceMs(400), openRoute(app)); }), home},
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
    const QList<Screen> walked = dialogs ? screens.mid(split) : screens.mid(0, split);
    if (spanish) {
        QVERIFY(rig.context->localization().isSpanish());
        const QSet<QString> englishOnly = language_check::englishOnlyWords();
        QVERIFY2(englishOnly.size() > 500, "the catalogue was not read");
        QSet<QString> dataWords;
        const Workspace workspace = rig.run(controller.repository().loadWorkspace());
        // The user's data: the workspace, and what the dialogs above are given as if from the server.
        const QString data = QString::fromUtf8(encodeWorkspaceText(workspace)) + u' ' + signal.message + u' ' + event.title;
        for (const QString &word : language_check::wordsOf(data)) dataWords.insert(word);
        QStringList faults;
        const QStringList only = qEnvironmentVariable("ZIDUREZ_THEME_SCREENS").split(u',', Qt::SkipEmptyParts);
        for (const Screen &screen : walked) {
            if (!only.isEmpty() && std::none_of(only.cbegin(), only.cend(), [&](const QString &part) { return screen.name.contains(part); }))
                continue;
            if (!screen.open()) {
                faults << screen.name + QStringLiteral(": not reached");
            } else {
                advanceMs(300);
                QWidget *scope = openRoute(app);
                for (const QString &fault : language_check::languageFaults(scope ? scope : &app, englishOnly, dataWords,
                                                                           [](const QWidget *w) { return describe(w); }))
                    faults << screen.name + QStringLiteral(": ") + fault;
            }
            if (screen.close) screen.close();
            advanceMs(600);
        }
        faults.removeDuplicates();
        for (const QString &fault : faults) qWarning().noquote() << fault;
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 texts in English (listed above)").arg(faults.size())));
        return;
    }
    const QStringList faults = walkScreens(world, walked);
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

// The light theme chosen in the demo's Settings, with a click on its tile: once the user leaves the
// demo, the welcome card it comes back to is drawn in that theme, not in the dark one it opened in;
// and it follows a later theme as it is shown.
void TestThemeSwitch::welcomeCardFollowsTheThemeChosenInTheDemo()
{
    ShellRig rig;
    ZidurezController &controller = rig.demo();
    installViewPages(rig.context.get());
    ZidurezApp app(rig.context.get(), &controller, true, nullptr);
    app.resize(1200, 800);
    WorkspaceFrame *frame = enterDemo(rig, app);
    QVERIFY(frame);
    QVERIFY(paletteReached(rig, QStringLiteral("dark")));
    const auto click = [&](QWidget *target) {
        QVERIFY(target && target->isVisible());
        QTest::mouseClick(app.windowHandle(), Qt::LeftButton, {}, target->mapTo(&app, target->rect().center()));
        rig.advance(std::chrono::milliseconds(600));
    };
    detach(frame->tabs().openSettings());
    rig.advance(std::chrono::milliseconds(600));
    click(app.findChild<QWidget *>(QStringLiteral("settings-theme-light")));
    QVERIFY(paletteReached(rig, QStringLiteral("light")));
    click(app.findChild<QWidget *>(QStringLiteral("settings-done")));
    click(app.findChild<QWidget *>(QStringLiteral("account-avatar")));
    click(app.findChild<QWidget *>(QStringLiteral("account-menu-logout")));
    for (int i = 0; i < 50 && app.root()->page() != RootPage::signIn; ++i) rig.advance(std::chrono::milliseconds(100));
    auto *login = app.findChild<LoginScreen *>();
    QVERIFY(login && login->isVisible());
    rig.advance(std::chrono::milliseconds(600));
    QCOMPARE(rig.context->environment().palette().id, QStringLiteral("light"));
    const QStringList faults = themeFaults(app, &app, zidurezPaletteOrDark(QStringLiteral("light")), zidurezPaletteOrDark(QStringLiteral("dark")));
    for (const QString &fault : faults) qWarning().noquote() << fault;
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 theme faults (listed above)").arg(faults.size())));
    // A theme that comes while the card is shown reaches it at once, and back.
    World world = environmentWorld(&app, rig.context->environment(), [&](int ms) { rig.advance(std::chrono::milliseconds(ms)); });
    const QStringList switched = walkScreens(world, {Screen{QStringLiteral("welcome card"), [] { return true; }, {}}});
    for (const QString &fault : switched) qWarning().noquote() << fault;
    QVERIFY2(switched.isEmpty(), qPrintable(QStringLiteral("%1 theme faults (listed above)").arg(switched.size())));
}

QTEST_MAIN(TestThemeSwitch)
#include "tst_theme_switch.moc"
