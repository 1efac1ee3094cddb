// The demo's screens at a real window size, 1280 × 800, in English and Spanish and at 150 %: texts
// that do not fit wrap or are cut with their whole text in the tooltip, controls stand where they
// belong, and the interface scale reaches the top bar, the floating buttons and the dialogs. Each
// screen is saved as a PNG (see docs/gallery.md).

#include "presentation/demo_entry.h"
#include "support/gallery_output.h"

#include "app/core/detach.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/presentation/calendar/calendar_filters.h"
#include "app/presentation/calendar/calendar_screen.h"
#include "app/presentation/canvas/canvas_columns.h"
#include "app/presentation/canvas/embedded_pieces.h"
#include "app/presentation/common/feature_widgets.h"
#include "app/presentation/task_tools/workspace_tab_bar.h"
#include "app/presentation/canvas/group_card.h"
#include "app/presentation/flashcards/flashcards_screen.h"
#include "app/presentation/focus/focus_widgets.h"
#include "app/presentation/settings/settings_screen.h"
#include "app/presentation/signals/ai_signals_fab.h"
#include "app/presentation/signals/urgent_tasks_fab.h"
#include "app/presentation/timers/shared_timer_views.h"
#include "app/presentation/zidurez_app/floating_buttons.h"
#include "app/state/signals/task_signals.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/top_bar.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/ui_scale.h"
#include "app/presentation/ui/zidurez_icon.h"

#include <QFontInfo>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// A person's click: delivered to the window at the target's place, not to the widget.
void clickInWindow(QWidget &window, QWidget *target)
{
    QVERIFY(target && target->isVisible());
    const QPoint at = target->mapTo(&window, target->rect().center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
}

QRect boxIn(QWidget &window, const QWidget *w) { return QRect(w->mapTo(&window, QPoint()), w->size()); }

// The demo at 1280 × 800 in `language` and `theme`, at an interface scale.
struct DemoAt {
    DemoAt(const QString &language, const QString &theme, double scale = 1.0)
    {
        // The day the demo's tasks are late or due soon on, so the Urgent button shows.
        rig.clock.setNow(DateTime::local(2026, 12, 28, 9));
        rig.context->localePrefs()->setLanguage(language == QLatin1String("es") ? AppLanguage::spanish : AppLanguage::english);
        rig.context->uiScale().setInterface(scale);
        controller = &rig.demo();
        installViewPages(rig.context.get());
        app = std::make_unique<ZidurezApp>(rig.context.get(), controller, true, nullptr);
        app->resize(1280, 800);
        frame = enterDemo(rig, *app, theme);
        rig.advance(std::chrono::milliseconds(600));
    }
    void settle() { rig.advance(std::chrono::milliseconds(500)); }
    void save(const QString &name) { saveToGallery(app.get(), name); }

    ShellRig rig;
    ZidurezController *controller = nullptr;
    std::unique_ptr<ZidurezApp> app;
    WorkspaceFrame *frame = nullptr;
};

// Every canvas column header visible in the window starts below the top bar.
void expectHeadersBelowBar(QWidget &app, WorkspaceFrame &frame)
{
    const int barBottom = boxIn(app, frame.topOverlay()->bar()).top() + int(frame.topBarHeight());
    int headers = 0;
    for (QWidget *header : app.findChildren<QWidget *>()) {
        if (!header->objectName().startsWith(QLatin1String("canvas-column-header-")) || !header->isVisible()) continue;
        ++headers;
        QVERIFY2(boxIn(app, header).top() >= barBottom,
                 qPrintable(QStringLiteral("%1 at %2, bar to %3").arg(header->objectName()).arg(boxIn(app, header).top()).arg(barBottom)));
    }
    QVERIFY(headers > 0);
}

// The visible children of `box`, top to bottom, stand no further apart than its layout's spacing.
void expectStackedTightly(QWidget &app, QWidget *box)
{
    QVERIFY(box && box->layout());
    const int spacing = box->layout()->spacing();
    QList<QWidget *> shown;
    for (QWidget *child : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible()) shown << child;
    std::sort(shown.begin(), shown.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    QVERIFY(shown.size() >= 2);
    for (int i = 0; i < shown.size(); ++i) {
        // A child stretched past what its content asks for hides the gap inside itself.
        QWidget *child = shown[i];
        const int wanted = child->hasHeightForWidth() ? child->heightForWidth(child->width()) : child->sizeHint().height();
        QVERIFY2(child->height() <= std::max(wanted, child->minimumHeight()),
                 qPrintable(QStringLiteral("%1 in %2 is %3 px tall for %4 px of content")
                                .arg(child->metaObject()->className(), box->objectName()).arg(child->height()).arg(wanted)));
        if (i == 0) continue;
        const int gap = boxIn(app, shown[i]).top() - boxIn(app, shown[i - 1]).bottom() - 1;
        QVERIFY2(gap <= spacing, qPrintable(QStringLiteral("%1 px between %2 and %3 in %4, spacing %5")
                                                .arg(gap).arg(shown[i - 1]->metaObject()->className(), shown[i]->metaObject()->className(),
                                                              box->objectName()).arg(spacing)));
    }
}

} // namespace

class TestScreenFit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { MvEnvironment::loadFonts(); }

    void textsFitOrShowWhole_data() { addGalleryRows(); }
    void textsFitOrShowWhole();
    void placesAt1280_data() { addGalleryRows(); }
    void placesAt1280();
    void canvasUnderBarAfterFocusTab_data() { addGalleryRows(); }
    void canvasUnderBarAfterFocusTab();
    void emptyFocusColumnKeepsHeader_data() { addGalleryRows(); }
    void emptyFocusColumnKeepsHeader();
    void vaultSettingsWithoutGaps_data() { addGalleryRows(); }
    void vaultSettingsWithoutGaps();
    void rowsLineUpAt1280_data() { addGalleryRows(); }
    void rowsLineUpAt1280();
    void everythingZoomsAt150_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("live");
        // Started at 150 % in the light rows, zoomed there with the pill's button in the dark ones.
        QTest::newRow("light-en") << "light" << "en" << false;
        QTest::newRow("dark-es") << "dark" << "es" << true;
        QTest::newRow("dark-en") << "dark" << "en" << true;
        QTest::newRow("light-es") << "light" << "es" << false;
    }
    void everythingZoomsAt150();
    void floatingButtonsCoverNoCard_data();
    void floatingButtonsCoverNoCard();
    void partsZoomWithTheInterface_data() { addGalleryRows(); }
    void partsZoomWithTheInterface();
    void docsAndTaskDetailFollowTheScale_data() { addGalleryRows(); }
    void docsAndTaskDetailFollowTheScale();
};

// The focus board's filters, the calendar's assignee filter and a group card's menu keep their
// whole texts at 1280 px in both languages: the filters wrap to a second line rather than cutting
// their labels, the filter is as wide as its summary, the menu is as wide as its rows and as tall
// as they are while the window has room.
void TestScreenFit::textsFitOrShowWhole()
{
    QFETCH(QString, theme);
    QFETCH(QString, language);
    DemoAt demo(language, theme);
    QVERIFY(demo.frame);
    QWidget &app = *demo.app;
    const QString suffix = QStringLiteral("%1-1280-%2").arg(language, theme);

    // The options menu of the user's own first group, the longest.
    GroupCard *card = nullptr;
    for (GroupCard *c : app.findChildren<GroupCard *>()) {
        if (c->isVisible() && c->findChild<QWidget *>(QStringLiteral("group-menu-button"))
            && c->findChild<MvTextLabel *>(QStringLiteral("canvas-card-title"))->text() == demo.controller->groups().at(0).title()) {
            card = c;
            break;
        }
    }
    QVERIFY(card);
    clickInWindow(app, card->findChild<QWidget *>(QStringLiteral("group-menu-button")));
    demo.settle();
    QWidget *panel = app.findChild<QWidget *>(QStringLiteral("mv-menu-panel"));
    QVERIFY(panel);
    demo.save(QStringLiteral("fit-group-menu-") + suffix);
    const QList<MvMenuRow *> rows = panel->findChildren<MvMenuRow *>();
    QVERIFY2(rows.size() >= 8, qPrintable(QString::number(rows.size())));
    for (MvMenuRow *row : rows)
        QVERIFY2(row->width() >= row->naturalWidth(), qPrintable(row->item().label + QStringLiteral(" is cut")));
    auto *scroll = panel->findChild<QScrollArea *>(QStringLiteral("mv-menu-scroll"));
    QVERIFY(scroll);
    QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
    QVERIFY(boxIn(app, panel).bottom() < app.height());
    QTest::keyClick(app.windowHandle(), Qt::Key_Escape);
    demo.settle();
    QVERIFY(!app.findChild<QWidget *>(QStringLiteral("mv-menu-panel")));

    // The focus board's filters.
    demo.frame->tabs().openFocus(demo.controller->groups().at(0).id());
    demo.settle();
    const QStringList filters{QStringLiteral("focus-filter-flow"), QStringLiteral("focus-filter-tags"),
                              QStringLiteral("focus-filter-people"), QStringLiteral("focus-filter-scope"),
                              QStringLiteral("focus-filter-date")};
    QWidget *toolbar = app.findChild<QWidget *>(QStringLiteral("focus-toolbar"));
    QVERIFY(toolbar && toolbar->isVisible());
    for (const QString &name : filters) {
        auto *filter = toolbar->findChild<FocusFilterButton *>(name);
        QVERIFY2(filter && filter->isVisible(), qPrintable(name));
        QVERIFY2(!filter->labelCut(), qPrintable(QStringLiteral("%1 cuts \"%2\" at %3 px").arg(name, filter->label()).arg(filter->width())));
        QVERIFY2(boxIn(app, toolbar).contains(boxIn(app, filter)), qPrintable(name));
    }
    demo.save(QStringLiteral("fit-focus-board-") + suffix);

    // The calendar's assignee filter.
    demo.frame->tabs().selectTab(demo.frame->tabs().tabs().home().uid);
    demo.settle();
    clickInWindow(app, app.findChild<QWidget *>(QStringLiteral("nav-link-%1").arg(WorkspaceView::calendar)));
    demo.settle();
    auto *people = app.findChild<CalendarMultiFilter *>(QStringLiteral("calendar-filter-RESPONSABLE"));
    QVERIFY(people && people->isVisible());
    const QString all = language == QLatin1String("es") ? QStringLiteral("Todos los responsables") : QStringLiteral("All assignees");
    QCOMPARE(people->summary(), all);
    QVERIFY2(people->width() >= people->sizeHint().width(), qPrintable(QString::number(people->width())));
    QVERIFY(people->toolTip().isEmpty());
    demo.save(QStringLiteral("fit-calendar-") + suffix);

    // A task's overline names its group whole beside the header's actions.
    clickInWindow(app, app.findChild<QWidget *>(QStringLiteral("nav-link-%1").arg(WorkspaceView::canvas)));
    demo.settle();
    QWidget *row = nullptr;
    for (QWidget *w : app.findChildren<QWidget *>(QStringLiteral("canvas-row-task-1")))
        if (w->isVisibleTo(&app)) row = w;
    QVERIFY(row);
    clickInWindow(app, row);
    demo.settle();
    auto *overline = app.findChild<MvTextLabel *>(QStringLiteral("task-detail-overline"));
    QVERIFY(overline && overline->isVisibleTo(&app));
    const QString group = demo.controller->groups().at(0).title();
    QCOMPARE(overline->text(), (language == QLatin1String("es") ? QStringLiteral("TAREA") : QStringLiteral("TASK")) + QStringLiteral("  ·  ") + group);
    QVERIFY2(!overline->isCut(), qPrintable(QStringLiteral("\"%1\" in %2 px").arg(overline->shownLines().join(QString())).arg(overline->width())));
    for (const char *action : {"task-detail-edit", "task-detail-trash", "task-detail-expand", "task-detail-close"}) {
        QWidget *button = app.findChild<QWidget *>(QString::fromLatin1(action));
        QVERIFY2(button && button->isVisibleTo(&app) && !button->toolTip().isEmpty(), action);
        QVERIFY2(boxIn(app, button).left() > boxIn(app, overline).right(), action);
    }
    demo.save(QStringLiteral("fit-task-header-") + suffix);
    QTest::keyClick(app.windowHandle(), Qt::Key_Escape);
    demo.settle();
}

// Controls stand where they belong at 1280 px: a group card's count on its buttons' middle line,
// the canvas's column headers below the top bar once the last extra tab has closed, and the
// flashcards' filters level with each other.
void TestScreenFit::placesAt1280()
{
    QFETCH(QString, theme);
    QFETCH(QString, language);
    DemoAt demo(language, theme);
    QVERIFY(demo.frame);
    QWidget &app = *demo.app;

    QWidget *count = nullptr;
    QWidget *menuButton = nullptr;
    for (GroupCard *card : app.findChildren<GroupCard *>()) {
        if (!card->isVisible()) continue;
        count = card->findChild<QWidget *>(QStringLiteral("canvas-card-count"));
        menuButton = card->findChild<QWidget *>(QStringLiteral("group-menu-button"));
        if (count && menuButton) break;
    }
    QVERIFY(count && menuButton);
    auto *countLabel = qobject_cast<MvTextLabel *>(count);
    QVERIFY(countLabel);
    // The line the text is drawn on, not the box the row gave the label.
    const double textMiddle = boxIn(app, count).top() + std::min(double(count->height()), double(countLabel->sizeHint().height())) / 2;
    const double buttonMiddle = boxIn(app, menuButton).center().y();
    QVERIFY2(std::abs(textMiddle - buttonMiddle) <= 1.5, qPrintable(QStringLiteral("count at %1, buttons at %2").arg(textMiddle).arg(buttonMiddle)));

    // A task tab opened and closed again: the strip folds away and the columns move up with it,
    // still under the bar, not behind it.
    WorkspaceTabNavigator &tabs = demo.frame->tabs();
    tabs.openTaskTab(demo.controller->tasks().at(0));
    demo.settle();
    QVERIFY(demo.frame->tabBarVisible());
    tabs.closeTab(tabs.tabs().active().uid);
    demo.settle();
    QVERIFY(!demo.frame->tabBarVisible());
    expectHeadersBelowBar(app, *demo.frame);
    if (QTest::currentTestFailed()) return;
    demo.save(QStringLiteral("fit-canvas-%1-1280-%2").arg(language, theme));

    // The flashcards' group select and card search side by side: one line for their labels, one
    // for their boxes, of one height, each box whole inside its control.
    clickInWindow(app, app.findChild<QWidget *>(QStringLiteral("nav-link-%1").arg(WorkspaceView::flashcards)));
    demo.settle();
    QWidget *select = app.findChild<QWidget *>(QStringLiteral("flashcards-group"));
    QWidget *search = app.findChild<QWidget *>(QStringLiteral("flashcards-search"));
    QVERIFY(select && search && select->isVisible());
    QWidget *field = select->findChild<QWidget *>(QStringLiteral("mv-select-field"));
    QWidget *box = search->findChild<QWidget *>(QStringLiteral("mv-text-field-box"));
    QVERIFY(field && box);
    QCOMPARE(boxIn(app, field).top(), boxIn(app, box).top());
    QCOMPARE(field->height(), box->height());
    QVERIFY(select->rect().contains(field->geometry()));
    QVERIFY(search->rect().contains(box->geometry()));
    demo.save(QStringLiteral("fit-flashcards-%1-1280-%2").arg(language, theme));
}

// A group's focus board opened from its card's Focus button comes up in a tab; closing that tab
// with Ctrl+W brings the canvas back with its column headers below the top bar, not under it.
void TestScreenFit::canvasUnderBarAfterFocusTab()
{
    QFETCH(QString, theme);
    QFETCH(QString, language);
    DemoAt demo(language, theme);
    QVERIFY(demo.frame);
    QWidget &app = *demo.app;
    expectHeadersBelowBar(app, *demo.frame);
    if (QTest::currentTestFailed()) return;

    QWidget *focus = nullptr;
    for (GroupCard *card : app.findChildren<GroupCard *>()) {
        if (!card->isVisible()) continue;
        if ((focus = card->findChild<QWidget *>(QStringLiteral("canvas-card-focus")))) break;
    }
    QVERIFY(focus);
    clickInWindow(app, focus);
    demo.settle();
    QVERIFY(demo.frame->tabBarVisible());
    QCOMPARE(demo.frame->currentView(), int(WorkspaceView::focus));
    QTest::keyClick(app.windowHandle(), Qt::Key_W, Qt::ControlModifier);
    demo.settle();
    QVERIFY(!demo.frame->tabBarVisible());
    QCOMPARE(demo.frame->currentView(), int(WorkspaceView::canvas));
    expectHeadersBelowBar(app, *demo.frame);
}

// An empty column of a focus board keeps its status icon in its header beside the title, and its
// notice stands in the column's body below them.
void TestScreenFit::emptyFocusColumnKeepsHeader()
{
    QFETCH(QString, theme);
    QFETCH(QString, language);
    DemoAt demo(language, theme);
    QVERIFY(demo.frame);
    QWidget &app = *demo.app;
    demo.frame->tabs().openFocus(QStringLiteral("group-2"));
    demo.settle();
    int empty = 0;
    for (QWidget *column : app.findChildren<QWidget *>()) {
        if (!column->objectName().startsWith(QLatin1String("focus-col-")) || !column->isVisible()) continue;
        QWidget *notice = column->findChild<QWidget *>(QStringLiteral("focus-col-empty"));
        if (!notice || !notice->isVisible()) continue;
        ++empty;
        const QRect icon = boxIn(app, column->findChild<QWidget *>(QStringLiteral("focus-col-icon")));
        // The line the title is drawn on, not the box the row gave the label.
        QWidget *titleLabel = column->findChild<QWidget *>(QStringLiteral("focus-col-title"));
        const int titleTop = boxIn(app, titleLabel).top();
        const int titleBottom = titleTop + titleLabel->sizeHint().height();
        QVERIFY2(icon.center().y() >= titleTop && icon.center().y() <= titleBottom,
                 qPrintable(QStringLiteral("%1: icon at %2, title %3 to %4")
                                .arg(column->objectName()).arg(icon.center().y()).arg(titleTop).arg(titleBottom)));
        QVERIFY2(boxIn(app, notice).top() > std::max(icon.bottom(), titleBottom), qPrintable(column->objectName()));
        // Centred in the column's body, not left at its top.
        const QRect body = boxIn(app, column);
        QVERIFY2(boxIn(app, notice).center().y() > body.top() + body.height() / 3, qPrintable(column->objectName()));
    }
    QVERIFY(empty > 0);
    demo.save(QStringLiteral("fit-focus-empty-%1-1280-%2").arg(language, theme));
}

// Settings → Vault stacks its heading and its message with the panel's spacing, however tall the
// dialog leaves the panel.
void TestScreenFit::vaultSettingsWithoutGaps()
{
    QFETCH(QString, theme);
    QFETCH(QString, language);
    DemoAt demo(language, theme);
    QVERIFY(demo.frame);
    QWidget &app = *demo.app;
    detach(demo.frame->tabs().openSettings());
    demo.settle();
    clickInWindow(app, app.findChild<QWidget *>(QStringLiteral("settings-section-entry-%1").arg(SettingsScreen::kVault)));
    demo.settle();
    QWidget *panel = app.findChild<QWidget *>(QStringLiteral("settings-vault"));
    QVERIFY(panel && panel->isVisible());
    expectStackedTightly(app, panel);
    demo.save(QStringLiteral("fit-settings-vault-%1-1280-%2").arg(language, theme));
}

// At 150 % the top bar, the Urgent button and the settings dialog are drawn at 150 %, and nothing
// of them leaves the window.
void TestScreenFit::everythingZoomsAt150()
{
    QFETCH(QString, theme);
    QFETCH(QString, language);
    QFETCH(bool, live);
    DemoAt demo(language, theme, live ? 1.0 : 1.5);
    QVERIFY(demo.frame);
    QWidget &app = *demo.app;
    const QString suffix = QStringLiteral("%1-1280-150-%2").arg(language, theme);
    if (live) {
        for (int i = 0; i < 5; ++i) {
            clickInWindow(app, app.findChild<QWidget *>(QStringLiteral("ui-zoom-in")));
            demo.settle();
        }
        QCOMPARE(demo.rig.context->uiScale().interfaceScale(), 1.5);
    }

    TopBar *bar = demo.frame->topOverlay()->bar();
    QCOMPARE(bar->barHeight(), 68 * 1.5);
    QCOMPARE(demo.frame->topBarHeight(), 68 * 1.5);
    for (TopLink *link : bar->links()) {
        QCOMPARE(link->height(), 54);
        QVERIFY(boxIn(app, link).right() < app.width());
    }
    auto *avatar = bar->findChild<QWidget *>(QStringLiteral("account-avatar"));
    QVERIFY(avatar);
    QCOMPARE(avatar->size(), QSize(48, 48));
    QVERIFY(app.rect().contains(boxIn(app, avatar)));

    auto *urgent = app.findChild<UrgentTasksFab *>();
    QVERIFY(urgent && urgent->isVisible());
    QVERIFY2(app.rect().contains(boxIn(app, urgent)),
             qPrintable(QStringLiteral("Urgent at %1..%2 of %3").arg(boxIn(app, urgent).left()).arg(boxIn(app, urgent).right()).arg(app.width())));
    QVERIFY(urgent->width() >= urgent->sizeHint().width());
    QVERIFY2(urgent->height() >= 66, qPrintable(QString::number(urgent->height())));  // the pill, 44 × 1.5
    // So does the timer's circle below them, and the room the pages keep free holds the whole column.
    auto *timer = qobject_cast<SharedTimerButton *>(demo.frame->floatingButtons()->button(FloatingButtons::Button::timer));
    QVERIFY(timer && timer->isVisible());
    QVERIFY2(timer->height() >= 93, qPrintable(QString::number(timer->height())));  // 62 × 1.5
    QWidget *buttons = demo.frame->floatingButtons();
    const int columnTop = buttons->mapTo(demo.frame, QPoint(0, 0)).y();
    QVERIFY2(demo.frame->height() - columnTop <= demo.frame->pageBottomInset(),
             qPrintable(QStringLiteral("column from %1 of %2, room %3").arg(columnTop).arg(demo.frame->height()).arg(demo.frame->pageBottomInset())));
    // The AI alerts button below it zooms the same way, closed and open.
    QVERIFY(!demo.controller->tasks().empty());
    const Json signalTask = demo.controller->tasks()[0].id().toStdString();
    demo.controller->taskSignals()->applyEvent(
        Json{{"taskId", signalTask}, {"signal", Json{{"id", "zoom-signal"}, {"taskId", signalTask}, {"kind", "needs_review"}}}});
    demo.settle();
    auto *ai = app.findChild<AiSignalsFab *>();
    QVERIFY(ai && ai->isVisible());
    QCOMPARE(ai->total(), 1);
    const int closedWidth = ai->width();
    QVERIFY2(ai->height() >= 66 && closedWidth >= 66, qPrintable(QStringLiteral("%1×%2").arg(closedWidth).arg(ai->height())));
    QVERIFY(app.rect().contains(boxIn(app, ai)));
    clickInWindow(app, ai);
    demo.settle();
    QVERIFY(ai->expanded());
    QVERIFY(ai->width() > closedWidth && ai->height() >= 66);
    QVERIFY(app.rect().contains(boxIn(app, ai)));
    static_cast<AiSignalsPanel *>(ai->panel())->close();
    demo.settle();
    demo.controller->taskSignals()->applyEvent(Json{{"taskId", signalTask}});
    demo.settle();
    // The canvas's columns, 320 wide at 100 %.
    auto *column = app.findChild<QWidget *>(QStringLiteral("canvas-column-0"));
    QVERIFY(column);
    QCOMPARE(column->width(), 480);
    demo.save(QStringLiteral("scale-canvas-") + suffix);

    detach(demo.frame->tabs().openSettings());
    demo.settle();
    auto *settings = app.findChild<SettingsScreen *>();
    QVERIFY(settings && settings->isVisible());
    QCOMPARE(MvTokens::interfaceScale(settings), 1.5);
    auto *title = settings->findChild<QWidget *>(QStringLiteral("settings-title"));
    QVERIFY(title);
    QCOMPARE(MvText::heading(QColor()).font(title, QFont()).pixelSize(), 27);
    QVERIFY(app.rect().contains(boxIn(app, settings)));
    const QMargins page = settings->layout()->contentsMargins();
    QCOMPARE(page.left(), 2);  // 1 × 1.5, rounded
    demo.save(QStringLiteral("scale-settings-") + suffix);
}

// What stands side by side lines up, and every box is whole: in a task's detail each property's
// label with the first line of its value and the tag search box inside its field; in Flow's list
// every column's header over its values and the controls of the actions column at one place in
// every row; the focus board's "All tasks" in the middle of its highlight; on Flashcards "Edit
// decks" where it was once a group is chosen.
void TestScreenFit::rowsLineUpAt1280()
{
    QFETCH(QString, theme);
    QFETCH(QString, language);
    DemoAt demo(language, theme);
    QVERIFY(demo.frame);
    QWidget &app = *demo.app;
    const QString suffix = QStringLiteral("%1-1280-%2").arg(language, theme);
    const auto visible = [&](const QString &name, QWidget *in = nullptr) -> QWidget * {
        for (QWidget *w : (in ? in : &app)->findChildren<QWidget *>(name))
            if (w->isVisibleTo(&app)) return w;
        return nullptr;
    };
    const auto middle = [&](const QWidget *w) { return boxIn(app, w).top() + w->height() / 2.0; };

    // The detail of "Revisar propuesta", opened from its row.
    clickInWindow(app, visible(QStringLiteral("canvas-row-task-1")));
    demo.settle();
    const QList<std::pair<QString, QString>> properties{
        {QStringLiteral("ESTADO"), QStringLiteral("task-detail-status-menu")},
        {QStringLiteral("URGENCIA"), QStringLiteral("task-detail-urgency-menu")},
        {QStringLiteral("FECHA LÍMITE"), QStringLiteral("task-detail-date")},
        {QStringLiteral("REPETICIÓN"), QStringLiteral("mv-select-field")},
        {QStringLiteral("GRUPO"), QStringLiteral("task-detail-group-box")},
        {QStringLiteral("SPRINT"), QStringLiteral("task-detail-sprint-box")},
        {QStringLiteral("RESPONSABLES"), QStringLiteral("assignee-trigger")},
        {QStringLiteral("ETIQUETAS"), QStringLiteral("tag-search")},
        {QStringLiteral("BLOQUEANTE"), QStringLiteral("task-detail-blocked-switch")},
        {QStringLiteral("FLUJO"), QStringLiteral("task-detail-workflow-toggle")},
    };
    for (const auto &[key, valueName] : properties) {
        QWidget *row = visible(QStringLiteral("task-detail-field-") + key);
        QVERIFY2(row, qPrintable(key));
        auto *label = qobject_cast<QLabel *>(visible(QStringLiteral("task-detail-row-label"), row));
        QWidget *value = visible(valueName, row);
        QVERIFY2(label && value, qPrintable(key));
        // The label's first line, not the box the row gave it.
        const double text = boxIn(app, label).top() + label->contentsMargins().top() + label->fontMetrics().height() / 2.0;
        QVERIFY2(std::abs(text - middle(value)) <= 1.5,
                 qPrintable(QStringLiteral("%1 at %2, its value at %3").arg(label->text()).arg(text).arg(middle(value))));
    }
    auto *search = qobject_cast<MvTextField *>(visible(QStringLiteral("tag-search")));
    QVERIFY(search && search->box());
    QVERIFY2(search->rect().contains(search->box()->geometry()),
             qPrintable(QStringLiteral("a box %1 high in a field %2 high").arg(search->box()->height()).arg(search->height())));
    demo.save(QStringLiteral("fit-task-detail-") + suffix);
    QTest::keyClick(app.windowHandle(), Qt::Key_Escape);
    demo.settle();

    // Flow as a list: at 1280 every column shows.
    clickInWindow(app, visible(QStringLiteral("nav-link-%1").arg(WorkspaceView::flow)));
    demo.settle();
    if (demo.controller->workflowLayout() != QLatin1String("list")) {
        clickInWindow(app, static_cast<MvSegmentedBase *>(visible(QStringLiteral("workflow-layout")))->segmentAt(1));
        demo.settle();
    }
    QCOMPARE(demo.controller->workflowLayout(), QStringLiteral("list"));
    QWidget *list = visible(QStringLiteral("workflow-list"));
    QVERIFY(list);
    const auto headerX = [&](const QString &column) {
        QWidget *header = visible(QStringLiteral("workflow-column-") + column, list);
        return header ? boxIn(app, header).left() : -1;
    };
    int rows = 0;
    int placed = 0;
    QSet<int> statuses;
    QSet<int> menus;
    for (QWidget *entry : list->findChildren<QWidget *>()) {
        if (!entry->objectName().startsWith(QLatin1String("workflow-entry-")) || entry->objectName() == QLatin1String("workflow-entry-status")
            || !entry->isVisibleTo(&app))
            continue;
        ++rows;
        // "workflow-entry-<type>-<id>", the id holding dashes of its own.
        const QString type = entry->objectName().section(u'-', 2, 2);
        const QString id = entry->objectName().section(u'-', 3);
        QWidget *progress = visible(QStringLiteral("workflow-progress-none"), entry);
        if (!progress) progress = visible(QStringLiteral("workflow-progress-%1-%2").arg(type, id), entry);
        const QList<std::pair<QString, QWidget *>> cells{
            {QStringLiteral("group"), visible(QStringLiteral("workflow-group-") + id, entry)},
            {QStringLiteral("progress"), progress},
            {QStringLiteral("due"), visible(QStringLiteral("workflow-deadline"), entry)},
            {QStringLiteral("actions"), visible(QStringLiteral("workflow-actions-") + id, entry)},
        };
        QVERIFY2(cells.at(0).second && cells.at(3).second, qPrintable(entry->objectName()));
        for (const auto &[column, cell] : cells) {
            if (!cell) continue;
            ++placed;
            QVERIFY2(std::abs(boxIn(app, cell).left() - headerX(column)) <= 1,
                     qPrintable(QStringLiteral("%1 of %2 at %3, its header at %4").arg(column, id).arg(boxIn(app, cell).left()).arg(headerX(column))));
        }
        if (QWidget *status = visible(QStringLiteral("workflow-entry-status"), entry)) statuses << boxIn(app, status).left();
        if (QWidget *menu = visible(QStringLiteral("workflow-menu"), entry)) menus << boxIn(app, menu).left();
    }
    QVERIFY(rows >= 4);
    // Group and actions in every row, progress in most, a due date in one.
    QVERIFY2(placed >= 2 * rows + 4, qPrintable(QString::number(placed)));
    QCOMPARE(statuses.size(), 1);
    QVERIFY2(menus.size() == 1, qPrintable(QStringLiteral("the menus stand at %1 places").arg(menus.size())));
    demo.save(QStringLiteral("fit-flow-list-") + suffix);

    // The focus board's sidebar.
    demo.frame->tabs().openFocus(demo.controller->groups().at(0).id());
    demo.settle();
    QWidget *all = visible(QStringLiteral("focus-all-tasks"));
    QVERIFY(all);
    auto *allLabel = qobject_cast<MvTextLabel *>(visible(QStringLiteral("focus-side-label"), all));
    QVERIFY(allLabel);
    // A text label draws from its top: the middle of its text, not of its box.
    const double allText = boxIn(app, allLabel).top() + allLabel->sizeHint().height() / 2.0;
    QVERIFY2(std::abs(allText - middle(all)) <= 1.5, qPrintable(QStringLiteral("text at %1, its highlight's middle at %2").arg(allText).arg(middle(all))));
    demo.save(QStringLiteral("fit-focus-sidebar-") + suffix);

    // Flashcards with a group chosen: "Create deck" comes, "Edit decks" stays.
    demo.frame->tabs().selectTab(demo.frame->tabs().tabs().home().uid);
    demo.settle();
    clickInWindow(app, visible(QStringLiteral("nav-link-%1").arg(WorkspaceView::flashcards)));
    demo.settle();
    QWidget *edit = visible(QStringLiteral("flashcards-edit-decks"));
    QVERIFY(edit);
    const QRect editBefore = boxIn(app, edit);
    auto *screen = app.findChild<FlashcardsScreen *>();
    QVERIFY(screen);
    screen->chooseGroup(QStringLiteral("group-1"));
    demo.settle();
    QVERIFY(visible(QStringLiteral("flashcards-create-deck")));
    QCOMPARE(boxIn(app, visible(QStringLiteral("flashcards-edit-decks"))), editBefore);
    demo.save(QStringLiteral("fit-flashcards-group-") + suffix);
}

// The part of `w` that its ancestors let show, in window coordinates.
QRect shownPart(QWidget &window, const QWidget *w)
{
    QRect shown = boxIn(window, w);
    for (const QWidget *p = w->parentWidget(); p && p != &window; p = p->parentWidget()) shown &= boxIn(window, p);
    return shown;
}

void TestScreenFit::floatingButtonsCoverNoCard_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("language");
    // The smallest window, whose only card used to lie under the buttons; a laptop's 1280 × 720,
    // where the shared group's card did; 860 wide, where a focus board's second column did; and
    // 150 %, where the toolbar lay over the new column slot and the calendar's rows under the buttons.
    const struct {
        const char *name;
        QSize size;
        double scale;
        const char *language;
    } sizes[] = {{"480x400", QSize(480, 400), 1.0, "en"},
                 {"1280x720", QSize(1280, 720), 1.0, "es"},
                 {"860x700", QSize(860, 700), 1.0, "en"},
                 {"1280x800 at 150 %", QSize(1280, 800), 1.5, "en"},
                 {"1280x800 at 150 %, Spanish", QSize(1280, 800), 1.5, "es"}};
    const char *pages[] = {"canvas",    "focus",      "flow-list", "flow-cards", "calendar-month", "calendar-agenda",
                           "documents", "flashcards", "blockers",  "archive",    "shared",         "people"};
    for (const char *page : pages)
        for (const auto &size : sizes)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(page), QLatin1String(size.name))))
                << QString::fromLatin1(page) << size.size << size.scale << QString::fromLatin1(size.language);
}

// Every page keeps the corner of the floating buttons (urgent tasks, timer) free, and the canvas that
// of its toolbar too: nothing a page shows (a card, a row, a header, a check, a notice) lies under
// them, at any window size, so all of it can be seen and pressed.
void TestScreenFit::floatingButtonsCoverNoCard()
{
    QFETCH(QString, page);
    QFETCH(QSize, size);
    QFETCH(double, scale);
    QFETCH(QString, language);
    DemoAt demo(language, QStringLiteral("dark"), scale);
    QVERIFY(demo.frame);
    QWidget &app = *demo.app;
    app.resize(size);
    demo.settle();
    QCOMPARE(demo.frame->currentView(), int(WorkspaceView::canvas));
    if (page == u"focus") {
        demo.frame->tabs().openFocus(demo.controller->groups().at(0).id());
    } else if (page.startsWith(u"flow")) {
        detach(demo.controller->updateWorkflowLayout(page == u"flow-list" ? QStringLiteral("list") : QStringLiteral("cards")));
        demo.settle();
        demo.frame->setCurrentView(WorkspaceView::flow);
    } else if (page.startsWith(u"calendar")) {
        demo.frame->setCurrentView(WorkspaceView::calendar);
        demo.settle();
        auto *calendar = app.findChild<CalendarScreen *>();
        QVERIFY(calendar);
        calendar->chooseMode(page == u"calendar-agenda" ? QStringLiteral("agenda") : QStringLiteral("month"));
    } else if (page != u"canvas") {
        const QHash<QString, int> views{{QStringLiteral("documents"), WorkspaceView::documents},
                                        {QStringLiteral("flashcards"), WorkspaceView::flashcards},
                                        {QStringLiteral("blockers"), WorkspaceView::blockers},
                                        {QStringLiteral("archive"), WorkspaceView::archive},
                                        {QStringLiteral("shared"), WorkspaceView::shared},
                                        {QStringLiteral("people"), WorkspaceView::people}};
        demo.frame->setCurrentView(views.value(page));
    }
    demo.settle();
    demo.settle();
    QWidget *shownPage = demo.frame->page();
    QVERIFY(shownPage && shownPage->isVisible());

    QList<std::pair<QString, QRect>> covers;
    auto *urgent = app.findChild<UrgentTasksFab *>();
    QVERIFY(urgent && urgent->isVisible());
    for (QWidget *button : app.findChild<QWidget *>(QStringLiteral("floating-buttons"))->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (button->isVisible()) covers.append({QStringLiteral("floating button"), boxIn(app, button)});
    // The narrow focus board shows no timer.
    QVERIFY(covers.size() >= (size.width() < 640 && page == u"focus" ? 1 : 2));
    QWidget *toolbar = app.findChild<QWidget *>(QStringLiteral("canvas-toolbar"));
    if (toolbar && toolbar->isVisible()) covers.append({QStringLiteral("toolbar"), boxIn(app, toolbar)});

    // What the page shows: every widget in it but the scroll views that hold it, their bars and the
    // surfaces they scroll, which reach the window's edges under everything by design.
    QSet<const QWidget *> frames;
    for (QAbstractScrollArea *area : shownPage->findChildren<QAbstractScrollArea *>()) {
        frames << area << area->viewport() << area->verticalScrollBar() << area->horizontalScrollBar();
        if (auto *scroll = qobject_cast<QScrollArea *>(area)) frames << scroll->widget();
        for (QWidget *bar : area->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (bar->objectName().startsWith(QLatin1String("qt_scrollarea"))) frames << bar;
    }
    int shown = 0;
    for (QWidget *w : shownPage->findChildren<QWidget *>()) {
        if (frames.contains(w) || !w->isVisible() || w->width() >= shownPage->width()) continue;
        if (toolbar && (w == toolbar || toolbar->isAncestorOf(w))) continue;
        const QRect part = shownPart(app, w);
        if (part.isEmpty()) continue;
        ++shown;
        const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        for (const auto &[what, box] : std::as_const(covers))
            QVERIFY2(!part.intersects(box), qPrintable(QStringLiteral("%1 at %2,%3 %4×%5 lies under the %6 at %7,%8 %9×%10")
                                                           .arg(name).arg(part.x()).arg(part.y()).arg(part.width()).arg(part.height())
                                                           .arg(what).arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
    }
    QVERIFY(shown >= 2);
    demo.save(QStringLiteral("fab-room-%1-%2-%3x%4-%5-dark").arg(page, language).arg(size.width()).arg(size.height()).arg(int(scale * 100)));
}

// The ink of what `w` shows, as the window draws it: the bounding box of the pixels of `area` (a part
// of `w`, all of it when empty) that differ from its most frequent colour. With `leftmost`, only the
// first run of columns with ink from the left: the icon before a label.
QRect inkBox(QWidget &window, const QWidget *w, QRectF area = {}, bool leftmost = false)
{
    QRect part = boxIn(window, w);
    if (!area.isEmpty())
        part = QRect(part.left() + int(area.left() * part.width()), part.top() + int(area.top() * part.height()),
                     int(area.width() * part.width()), int(area.height() * part.height()));
    const QImage image = window.grab(part).toImage().convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) { most = it.value(); ground = it.key(); }
    const auto ink = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return std::abs(qRed(p) - qRed(ground)) + std::abs(qGreen(p) - qGreen(ground)) + std::abs(qBlue(p) - qBlue(ground)) > 90;
    };
    int first = -1, last = -1;
    for (int x = 0, gap = 0; x < image.width(); ++x) {
        bool any = false;
        for (int y = 0; y < image.height() && !any; ++y) any = ink(x, y);
        if (any) {
            if (first < 0) first = x;
            last = x;
            gap = 0;
        } else if (first >= 0 && leftmost && ++gap > 3) {
            break;
        }
    }
    if (first < 0) return {};
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = first; x <= last; ++x)
            if (ink(x, y)) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    return QRect(first, top, last - first + 1, bottom - top + 1);
}

// What the parts the interface scale must reach measure in the demo's window: icons, texts and boxes
// of the canvas, Docs, a focus board, the tab strip and Settings, by name. Saves Docs and the focus
// board when `gallery` names them.
QMap<QString, double> measureParts(DemoAt &demo, const QString &gallery)
{
    QMap<QString, double> sizes;
    QWidget &app = *demo.app;
    WorkspaceFrame &frame = *demo.frame;
    const auto named = [&](const QString &name) -> QWidget * {
        for (QWidget *w : app.findChildren<QWidget *>(name))
            if (w->isVisible()) return w;
        return nullptr;
    };
    const auto need = [&](QWidget *w, const QString &what) {
        if (!w) qWarning().noquote() << what << "not found";
        return w;
    };

    // The canvas: the group card's chip, its documents button, a row's date and note bubble, Add task
    // and the new column slot.
    if (QWidget *chip = need(named(QStringLiteral("canvas-card-group-chip")), QStringLiteral("group chip"))) sizes[QStringLiteral("group card icon")] = chip->width();
    if (QWidget *documents = need(named(QStringLiteral("canvas-card-documents")), QStringLiteral("documents")))
        sizes[QStringLiteral("Documents 1 text")] = inkBox(app, documents).height();
    if (QWidget *add = need(named(QStringLiteral("canvas-card-add-task")), QStringLiteral("add task")))
        sizes[QStringLiteral("Add task text")] = inkBox(app, add, QRectF(0.03, 0.12, 0.6, 0.76)).height();
    for (const TaskItem &task : demo.controller->tasks()) {
        QWidget *row = named(QStringLiteral("canvas-row-") + task.id());
        if (!row) continue;
        if (task.dueDate() && !sizes.contains(QStringLiteral("row date text")))
            sizes[QStringLiteral("row date text")] = inkBox(app, row, QRectF(0.6, 0.05, 0.3, 0.9)).height();
        for (NotesBubbleButton *bubble : row->findChildren<NotesBubbleButton *>())
            if (bubble->isVisible() && bubble->width() > 0 && !sizes.contains(QStringLiteral("note bubble icon")))
                sizes[QStringLiteral("note bubble icon")] = inkBox(app, bubble, {}, true).height();
    }
    if (QWidget *slot = need(named(QStringLiteral("canvas-new-column")), QStringLiteral("new column"))) sizes[QStringLiteral("new column slot")] = slot->height();
    for (QWidget *note : app.findChildren<QWidget *>())
        if (note->isVisible() && note->objectName().startsWith(QLatin1String("canvas-last-note-")) && !sizes.contains(QStringLiteral("latest note icon")))
            sizes[QStringLiteral("latest note icon")] = inkBox(app, note, {}, true).width();

    // The calendar's month: the circle of today.
    clickInWindow(app, named(QStringLiteral("nav-link-%1").arg(WorkspaceView::calendar)));
    demo.settle();
    if (auto *calendar = app.findChild<CalendarScreen *>()) calendar->chooseMode(QStringLiteral("month"));
    demo.settle();
    const QDate today = demo.rig.clock.now().toLocal().date();
    if (QWidget *day = need(named(QStringLiteral("calendar-month-day-") + today.toString(Qt::ISODate)), QStringLiteral("today"))) {
        if (auto *scroll = app.findChild<QScrollArea *>(QStringLiteral("calendar-scroll"))) scroll->ensureWidgetVisible(day, 0, 40);
        demo.settle();
        sizes[QStringLiteral("today circle")] = inkBox(app, day, QRectF(0, 0, 0.5, 0.45), true).height();
        sizes[QStringLiteral("month day")] = day->height();
    }
    if (!gallery.isEmpty()) demo.save(QStringLiteral("scale-calendar-") + gallery);

    // Docs: the search field's icon and a card's.
    clickInWindow(app, named(QStringLiteral("nav-link-%1").arg(WorkspaceView::documents)));
    demo.settle();
    if (QWidget *search = need(named(QStringLiteral("documents-search")), QStringLiteral("search")))
        if (QWidget *icon = need(search->findChild<QWidget *>(QStringLiteral("mv-text-field-prefix")), QStringLiteral("search icon")))
            sizes[QStringLiteral("search field icon")] = icon->height();
    for (QWidget *tile : app.findChildren<QWidget *>())
        if (tile->isVisible() && tile->objectName().startsWith(QLatin1String("document-tile-")))
            for (QWidget *child : tile->findChildren<QWidget *>())
                if (dynamic_cast<features::GlyphBox *>(child) && !sizes.contains(QStringLiteral("document card icon")))
                    sizes[QStringLiteral("document card icon")] = child->height();
    if (!gallery.isEmpty()) demo.save(QStringLiteral("scale-documents-") + gallery);

    // A focus board in a tab: its cards' chips, the tab strip beside the window's buttons.
    frame.tabs().openFocus(demo.controller->groups().at(0).id());
    demo.settle();
    if (auto *pill = qobject_cast<FocusPill *>(need(named(QStringLiteral("focus-tag-chip")), QStringLiteral("focus chip"))))
        sizes[QStringLiteral("focus card chip text")] = pill->pillFont().pixelSize();
    if (auto *bar = qobject_cast<WorkspaceTabBar *>(need(named(QStringLiteral("workspace-tab-bar")), QStringLiteral("tab bar")))) {
        sizes[QStringLiteral("tab strip")] = bar->height();
        if (QWidget *home = bar->tab(bar->items().at(0).uid)) sizes[QStringLiteral("home tab left")] = boxIn(app, home).left();
    }
    if (QWidget *sidebar = need(named(QStringLiteral("focus-sidebar")), QStringLiteral("focus sidebar")))
        sizes[QStringLiteral("focus sidebar")] = sidebar->width();
    if (!gallery.isEmpty()) demo.save(QStringLiteral("scale-focus-") + gallery);
    frame.tabs().selectTab(frame.tabs().tabs().home().uid);
    demo.settle();

    // Settings: the sidebar's icons and the theme tiles' captions.
    detach(frame.tabs().openSettings());
    demo.settle();
    if (QWidget *entry = need(named(QStringLiteral("settings-section-entry-1")), QStringLiteral("settings entry")))
        sizes[QStringLiteral("settings sidebar icon")] = inkBox(app, entry, {}, true).height();
    if (QWidget *tile = need(named(QStringLiteral("settings-theme-light")), QStringLiteral("theme tile")))
        sizes[QStringLiteral("theme tile caption")] = inkBox(app, tile, QRectF(0.05, 0.66, 0.9, 0.26)).height();
    for (MvRouteBarrier *route : app.findChildren<MvRouteBarrier *>())
        if (!route->isPopped()) route->pop();
    demo.settle();
    return sizes;
}

// At 150 % the icons, the texts and the boxes that hold them measure half as much again as at 100 %,
// everywhere a user looks first: the canvas's group card (its chip, row dates, note bubbles, latest
// note's icon, Documents, Add task) and new column slot, the calendar's circle of today, Docs' search
// field and cards, a focus card's chips and the board's sidebar, the tab strip (which keeps clear of
// the window's own buttons) and Settings' sidebar and theme tiles.
void TestScreenFit::partsZoomWithTheInterface()
{
    QFETCH(QString, theme);
    QFETCH(QString, language);
    QMap<QString, double> at100;
    {
        DemoAt demo(language, theme);
        QVERIFY(demo.frame);
        at100 = measureParts(demo, QString());
    }
    DemoAt demo(language, theme, 1.5);
    QVERIFY(demo.frame);
    const QMap<QString, double> at150 = measureParts(demo, QStringLiteral("%1-1280-150-%2").arg(language, theme));
    // Every part was found at both scales.
    const QStringList parts{QStringLiteral("Add task text"), QStringLiteral("Documents 1 text"), QStringLiteral("document card icon"),
                            QStringLiteral("focus card chip text"), QStringLiteral("focus sidebar"), QStringLiteral("group card icon"),
                            QStringLiteral("home tab left"), QStringLiteral("latest note icon"), QStringLiteral("month day"),
                            QStringLiteral("new column slot"),
                            QStringLiteral("note bubble icon"), QStringLiteral("row date text"), QStringLiteral("search field icon"),
                            QStringLiteral("settings sidebar icon"), QStringLiteral("tab strip"), QStringLiteral("theme tile caption"),
                            QStringLiteral("today circle")};
    QCOMPARE(at100.keys(), parts);
    QCOMPARE(at150.keys(), parts);
    QStringList faults;
    // The window's buttons are drawn by the window at their own size: the strip starts after them.
    if (at150.value(QStringLiteral("home tab left")) < 78)
        faults << QStringLiteral("the Home tab starts at %1, under the window's buttons").arg(at150.value(QStringLiteral("home tab left")));
    for (auto it = at100.cbegin(); it != at100.cend(); ++it) {
        if (it.key() == u"home tab left") continue;
        const double ratio = at150.value(it.key()) / it.value();
        if (!(ratio >= 1.35 && ratio <= 1.65))
            faults << QStringLiteral("%1: %2 at 100 %, %3 at 150 %").arg(it.key()).arg(it.value()).arg(at150.value(it.key()));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; ")));
}

// At 150 % Docs keeps whole what 100 % shows whole: a card's title (the cards share out the width
// the window has at 100 % of its size) and the group filter's "All groups". Zoomed back to 100 %
// with the keys while a task is open, the task's section headings and a done subtask's title take
// the smaller size with the rest of the text, and the filter its 220 again.
void TestScreenFit::docsAndTaskDetailFollowTheScale()
{
    QFETCH(QString, theme);
    QFETCH(QString, language);
    DemoAt demo(language, theme, 1.5);
    QVERIFY(demo.frame);
    QWidget &app = *demo.app;
    const bool es = language == QLatin1String("es");
    const auto shown = [&app](const QString &prefix) {
        QList<QWidget *> found;
        for (QWidget *w : app.findChildren<QWidget *>())
            if (w->isVisible() && w->objectName().startsWith(prefix)) found << w;
        return found;
    };
    int groupsWidth = 0;
    const auto checkDocs = [&] {
        clickInWindow(app, app.findChild<QWidget *>(QStringLiteral("nav-link-%1").arg(WorkspaceView::documents)));
        demo.settle();
        const QList<QWidget *> titles = shown(QStringLiteral("document-tile-title-"));
        QVERIFY(!titles.isEmpty());
        for (QWidget *w : titles) {
            auto *title = qobject_cast<MvTextLabel *>(w);
            QVERIFY(title);
            QVERIFY2(!title->isCut(), qPrintable(QStringLiteral("\"%1\" shows as \"%2\" in %3 px")
                                                     .arg(title->text(), title->shownLines().join(u' ')).arg(title->width())));
        }
        auto *groups = app.findChild<MvSelect *>(QStringLiteral("documents-group"));
        QVERIFY(groups && groups->isVisible());
        QCOMPARE(groups->shownText(), es ? QStringLiteral("Todos los grupos") : QStringLiteral("All groups"));
        QVERIFY2(groups->width() >= groups->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 px for %2").arg(groups->width()).arg(groups->sizeHint().width())));
        groupsWidth = groups->width();
    };
    checkDocs();
    if (QTest::currentTestFailed()) return;
    const int at150 = groupsWidth;
    demo.save(QStringLiteral("fit-documents-150-%1-%2").arg(language, theme));

    // A task with a done subtask, opened from its canvas row.
    clickInWindow(app, app.findChild<QWidget *>(QStringLiteral("nav-link-%1").arg(WorkspaceView::canvas)));
    demo.settle();
    QWidget *row = nullptr;
    for (QWidget *w : app.findChildren<QWidget *>(QStringLiteral("canvas-row-task-1")))
        if (w->isVisibleTo(&app)) row = w;
    QVERIFY(row);
    clickInWindow(app, row);
    demo.settle();
    const QString detailsText = es ? QStringLiteral("Detalles de la tarea") : QStringLiteral("Task details");
    const auto texts = [&] {
        QList<QLabel *> found;
        for (QLabel *label : app.findChildren<QLabel *>()) {
            if (!label->isVisible()) continue;
            if (label->text() == detailsText || label->objectName() == u"subtasks-heading"
                || (label->objectName().startsWith(QLatin1String("subtask-title-")) && label->font().strikeOut()))
                found << label;
        }
        std::sort(found.begin(), found.end(), [](QLabel *a, QLabel *b) { return a->objectName() < b->objectName(); });
        return found;
    };
    const QList<QLabel *> before = texts();
    QCOMPARE(before.size(), 3);
    QList<int> sizes;
    for (QLabel *label : before) sizes << QFontInfo(label->font()).pixelSize();

    QTest::keyClick(app.windowHandle(), Qt::Key_0, Qt::ControlModifier);
    demo.settle();
    demo.settle();
    QCOMPARE(demo.rig.context->uiScale().interfaceScale(), 1.0);
    const QList<QLabel *> after = texts();
    QCOMPARE(after.size(), 3);
    for (int i = 0; i < after.size(); ++i) {
        const double ratio = double(QFontInfo(after[i]->font()).pixelSize()) / sizes[i];
        QVERIFY2(ratio > 0.6 && ratio < 0.75, qPrintable(QStringLiteral("\"%1\": %2 px at 150 %, %3 px at 100 %")
                                                             .arg(after[i]->text()).arg(sizes[i]).arg(QFontInfo(after[i]->font()).pixelSize())));
    }
    demo.save(QStringLiteral("fit-task-detail-zoomed-out-%1-%2").arg(language, theme));
    QTest::keyClick(app.windowHandle(), Qt::Key_Escape);
    demo.settle();

    checkDocs();
    if (QTest::currentTestFailed()) return;
    QCOMPARE(groupsWidth, 220);
    QVERIFY(at150 >= 320);
}

QTEST_MAIN(TestScreenFit)
#include "tst_screen_fit.moc"
