// The canvas in the demo as a new user meets it, headless: "Enter the demo", a new column, a group
// created in it, a task added from quick open, a task dragged to another group, a column renamed; in
// English and Spanish, 600 and 1400 wide. The canvas of each run is saved as a PNG (see docs/gallery.md).
// Its titles, and those of the focus board, the task detail and the sign-in card, stay readable
// through theme changes.

#include "presentation/shell_rig.h"
#include "support/gallery_output.h"
#include "support/theme_check.h"

#include "app/l10n/app_locale_prefs.h"
#include "app/presentation/canvas/canvas_columns.h"
#include "app/presentation/canvas/canvas_view.h"
#include "app/presentation/canvas/group_card.h"
#include "app/presentation/notes/note_bubble.h"
#include "app/presentation/notes/note_rich.h"
#include "app/presentation/notes/notes_panel.h"
#include "app/presentation/groups/group_host.h"
#include "app/state/notes/notes_controller.h"
#include "app/presentation/quick_open/quick_open.h"
#include "app/presentation/task_tools/task_drag.h"
#include "app/presentation/zidurez_app/login_screen.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/presentation/zidurez_app/zidurez_app.h"
#include "app/ui/drag/drag_kit.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_text_field.h"

#include "app/ui/mv_text_label.h"
#include "app/ui/zidurez_palette.h"

#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <cmath>

using namespace zidurez;
using namespace zidurez::test;

namespace {

QString titleText(QWidget *widget)
{
    if (auto *label = qobject_cast<MvTextLabel *>(widget)) return label->text();
    if (auto *field = qobject_cast<QLineEdit *>(widget)) return field->text();
    if (auto *field = qobject_cast<QPlainTextEdit *>(widget->parentWidget())) return field->toPlainText();
    return QString();
}

// Every visible label of `app` drawn in a palette's primary text colour (its titles: group and task
// titles, headings, note authors), as the window shows it: the colour behind it is the most common
// one in its box, its text the pixel that stands out most from that. Those under 4.5:1.
QStringList unreadableTitles(QWidget &app)
{
    const QImage shot = app.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor dark = zidurezPaletteOrDark(u"dark").text;
    const QColor light = zidurezPaletteOrDark(u"light").text;
    QStringList unreadable;
    int checked = 0;
    // Titles: labels in the primary text colour, and the text of the fields that edit them.
    QList<QWidget *> titles;
    for (MvTextLabel *label : app.findChildren<MvTextLabel *>()) {
        const QColor built = label->style().color;
        if ((built.rgb() == dark.rgb() || built.rgb() == light.rgb()) && !label->text().trimmed().isEmpty())
            titles << label;
    }
    for (QLineEdit *field : app.findChildren<QLineEdit *>())
        if (!field->text().trimmed().isEmpty()) titles << field;
    for (QPlainTextEdit *field : app.findChildren<QPlainTextEdit *>())
        if (!field->toPlainText().trimmed().isEmpty()) titles << field->viewport();
    for (QWidget *label : std::as_const(titles)) {
        if (!label->isVisibleTo(&app)) continue;
        const QRect box = QRect(label->mapTo(&app, QPoint()), label->size()) & shot.rect();
        const QRect seen = label->visibleRegion().boundingRect();
        if (box.width() < 8 || box.height() < 8 || seen.width() * seen.height() < label->width() * label->height() / 2)
            continue;
        const double best = theme_check::textContrastIn(shot, box);
        ++checked;
        if (best < 4.5)
            unreadable << QStringLiteral("\"%1\" (%2) %3:1").arg(titleText(label).left(32), QLatin1String(label->metaObject()->className())).arg(best, 0, 'f', 2);
    }
    if (checked == 0) unreadable << QStringLiteral("no title was checked");
    return unreadable;
}

// Waits for the palette fade to reach `id`.
bool paletteReached(ShellRig &rig, const QString &id)
{
    for (int i = 0; i < 200 && rig.context->environment().palette() != zidurezPaletteOrDark(id); ++i) QTest::qWait(10);
    rig.advance(std::chrono::milliseconds(100));
    return rig.context->environment().palette() == zidurezPaletteOrDark(id);
}

} // namespace

class TestCanvasDemo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { MvEnvironment::loadFonts(); }
    void titlesFollowTheThemeBothWays();
    void notesThreadInTheDemo_data();
    void notesThreadInTheDemo();

    void aNewUserOnTheCanvas_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("newColumn");
        QTest::addColumn<QString>("taskTitle");
        QTest::newRow("en-1400") << "en" << 1400 << "New column" << "Draft the agenda";
        QTest::newRow("es-1400") << "es" << 1400 << "Nueva columna" << "Preparar la agenda";
        QTest::newRow("en-600") << "en" << 600 << "New column" << "Draft the agenda";
        QTest::newRow("es-600") << "es" << 600 << "Nueva columna" << "Preparar la agenda";
    }
    void aNewUserOnTheCanvas()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(QString, newColumn);
        QFETCH(QString, taskTitle);
        ShellRig rig;
        rig.context->localePrefs()->setLanguage(language == QLatin1String("es") ? AppLanguage::spanish : AppLanguage::english);
        ZidurezController &controller = rig.demo();
        installViewPages(rig.context.get());
        ZidurezApp app(rig.context.get(), &controller, true, nullptr);
        app.resize(width, 800);
        app.show();
        rig.advance(std::chrono::milliseconds(500));
        auto *submit = app.findChild<LoginScreen *>()->findChild<MvPressable *>(QStringLiteral("login-submit"));
        QTest::mouseClick(submit, Qt::LeftButton);
        for (int i = 0; i < 100 && app.root()->page() != RootPage::workspace; ++i) rig.advance(std::chrono::milliseconds(100));
        auto *frame = app.findChild<WorkspaceFrame *>();
        QVERIFY(frame);
        rig.advance(std::chrono::milliseconds(500));
        auto *view = qobject_cast<CanvasView *>(frame->page());
        QVERIFY(view);

        // Narrow windows add the quick-open task to "Personal"; wide ones to a group made first.
        QString target = QStringLiteral("group-2");
        if (width >= 768) {
            // A new column at the end of the strip, then a group created to the right of the last one.
            auto *button = view->newColumnSlot()->findChild<MvPressable *>(QStringLiteral("canvas-new-column-button"));
            QCOMPARE(button->semanticsLabel(), newColumn);
            QTest::mouseClick(button, Qt::LeftButton);
            rig.advance(std::chrono::milliseconds(300));
            QCOMPARE(view->shownColumns(), (QList<qint64>{0, 1, 2}));
            auto *menu = view->card(QStringLiteral("group-2"))->findChild<MvMenuButton *>(QStringLiteral("canvas-create-relative-group-2"));
            QVERIFY(menu);
            rig.run(view->createRelativeGroup(view->card(QStringLiteral("group-2"))->model().group, QStringLiteral("right")));
            rig.advance(std::chrono::milliseconds(300));
            QCOMPARE(view->column(2)->cards().size(), 1);
            target = view->column(2)->cards().at(0)->groupId();
        }

        // A task added from quick open: its shortcut, a title, Enter on the create-task row, then the
        // group searched by its title and chosen. The palette closes and the new task opens.
        QTest::keyClick(frame, Qt::Key_O, Qt::ControlModifier);
        rig.advance(std::chrono::milliseconds(300));
        auto *palette = app.findChild<QuickOpen *>();
        QVERIFY(palette);
        QTest::keyClicks(palette->input(), taskTitle);
        QVERIFY(palette->enterCreates());
        QTest::keyClick(palette->input(), Qt::Key_Return);
        QCOMPARE(palette->step(), QuickStep::group);
        QString groupTitle;
        for (const TaskGroup &group : controller.groups())
            if (group.id() == target) groupTitle = group.title();
        QTest::keyClicks(palette->input(), groupTitle);
        const std::vector<QuickStepOption> options = palette->stepOptions();
        const auto option = std::find_if(options.begin(), options.end(), [&](const QuickStepOption &o) { return o.id == target; });
        QVERIFY(option != options.end());
        for (auto it = options.begin(); it != option; ++it) QTest::keyClick(palette->input(), Qt::Key_Down);
        QTest::keyClick(palette->input(), Qt::Key_Return);
        rig.settle();
        QVERIFY(!frame->quickOpenShowing());
        std::optional<TaskItem> added;
        for (const TaskItem &task : controller.tasks())
            if (task.title() == taskTitle) added = task;
        QVERIFY(added);
        QCOMPARE(added->groupId(), std::optional<QString>(target));
        const QList<MvDialogRoute *> opened = app.findChildren<MvDialogRoute *>();
        QVERIFY(!opened.isEmpty());
        for (MvDialogRoute *route : opened) route->pop();
        rig.advance(std::chrono::milliseconds(300));
        GroupCard *card = view->card(target);
        QVERIFY(card);
        bool shown = false;
        for (CanvasTaskRow *row : card->rows()) shown = shown || row->task().id() == added->id();
        QVERIFY(shown);

        if (width >= 768) {
            const QString created = target;

            // A task dragged from "Personal" onto the new group.
            CanvasTaskRow *row = view->card(QStringLiteral("group-2"))->rows().at(0);
            const QString taskId = row->task().id();
            GroupCard *target = view->card(created);
            DragSession *session =
                DragKit::of(row).begin(row, {QString::fromLatin1(kTaskDragKind), taskId}, row->mapToGlobal(QPoint(20, 10)));
            TaskDrag::of(row).setActive(row->task());
            session->move(target->mapToGlobal(QPoint(target->width() / 2, 12)));
            session->drop();
            rig.advance(std::chrono::milliseconds(300));
            bool moved = false;
            for (const TaskItem &task : controller.tasks())
                if (task.id() == taskId) moved = task.groupId() == created;
            QVERIFY(moved);

            // The new column gets a title typed in place.
            CanvasColumnHeader *header = view->column(2)->header();
            header->edit(false);
            header->titleField()->lineEdit()->setText(language == QLatin1String("es") ? QStringLiteral("Ideas") : QStringLiteral("Ideas"));
            QTest::keyClick(header->titleField()->lineEdit(), Qt::Key_Return);
            rig.advance(std::chrono::milliseconds(300));
            QCOMPARE(header->shownTitle(), QStringLiteral("Ideas"));
        } else {
            QCOMPARE(view->mode(), CanvasView::Mode::narrow);
            QCOMPARE(view->pageCount(), 3);
        }
        rig.advance(std::chrono::milliseconds(500));
        // After all that, every card shown is as tall as what it holds (none is cut off).
        int cardsShown = 0;
        for (GroupCard *card : app.findChildren<GroupCard *>()) {
            if (!card->isVisible()) continue;
            ++cardsShown;
            QVERIFY2(card->height() >= card->heightForWidth(card->width()), qPrintable(card->objectName()));
        }
        QVERIFY(cardsShown > 0);
        saveToGallery(&app, QStringLiteral("canvas-%1-%2").arg(language).arg(width));
    }
};

// Screens stay readable when the theme changes under them: every title takes the palette in force
// when it paints, not the one it was built with. Dark to light on the settings' switch; signing out
// keeps the light look for the sign-in card, and signing in again to the account whose theme is light
// stays light all the way. The demo canvas in both themes goes to the gallery.
void TestCanvasDemo::titlesFollowTheThemeBothWays()
{
    ShellRig rig;
    ZidurezController &controller = rig.demo();
    installViewPages(rig.context.get());
    ZidurezApp app(rig.context.get(), &controller, true, nullptr);
    app.resize(1200, 800);
    app.show();
    rig.advance(std::chrono::milliseconds(500));
    const auto readable = [&](const QString &where) {
        const QStringList unreadable = unreadableTitles(app);
        if (!unreadable.isEmpty())
            QTest::qFail(qPrintable(where + QStringLiteral(": ") + unreadable.join(QStringLiteral(", "))), __FILE__, __LINE__);
        return unreadable.isEmpty();
    };
    const auto signIn = [&] {
        auto *login = app.findChild<LoginScreen *>();
        QVERIFY(login && login->isVisible());
        QTest::mouseClick(login->findChild<MvPressable *>(QStringLiteral("login-submit")), Qt::LeftButton);
        for (int i = 0; i < 100 && app.root()->page() != RootPage::workspace; ++i) rig.advance(std::chrono::milliseconds(100));
        QCOMPARE(app.root()->page(), RootPage::workspace);
    };
    // Canvas, focus board and task detail, each as it shows.
    const auto everyScreen = [&](const QString &theme, bool gallery) {
        auto *frame = app.findChild<WorkspaceFrame *>();
        QVERIFY(frame);
        WorkspaceTabNavigator &tabs = frame->tabs();
        tabs.openFocus(controller.groups().at(0).id());
        rig.advance(std::chrono::milliseconds(300));
        QVERIFY(readable(QStringLiteral("focus board, ") + theme));
        tabs.openTaskTab(controller.tasks().at(0));
        rig.advance(std::chrono::milliseconds(300));
        QVERIFY(readable(QStringLiteral("task detail, ") + theme));
        tabs.selectTab(tabs.tabs().home().uid);
        rig.advance(std::chrono::milliseconds(300));
        QVERIFY(qobject_cast<CanvasView *>(frame->page()));
        QVERIFY(readable(QStringLiteral("canvas, ") + theme));
        if (gallery) saveToGallery(&app, QStringLiteral("demo-canvas-") + theme);
    };

    QVERIFY(readable(QStringLiteral("sign-in card, dark")));
    signIn();
    if (QTest::currentTestFailed()) return;
    everyScreen(QStringLiteral("dark"), true);
    if (QTest::currentTestFailed()) return;

    QVERIFY(rig.run(controller.updateTheme(QStringLiteral("light"))));
    QVERIFY(paletteReached(rig, QStringLiteral("light")));
    everyScreen(QStringLiteral("light"), false);
    if (QTest::currentTestFailed()) return;

    rig.run(controller.logout());
    for (int i = 0; i < 50 && app.root()->page() == RootPage::workspace; ++i) rig.advance(std::chrono::milliseconds(100));
    QVERIFY(paletteReached(rig, QStringLiteral("light")));
    QVERIFY(readable(QStringLiteral("sign-in card, still light")));

    signIn();
    if (QTest::currentTestFailed()) return;
    QVERIFY(paletteReached(rig, QStringLiteral("light")));
    everyScreen(QStringLiteral("light"), true);
}

void TestCanvasDemo::notesThreadInTheDemo_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<int>("width");
    QTest::newRow("en-dark") << "en" << "dark" << 1200;
    QTest::newRow("es-light") << "es" << "light" << 1200;
    QTest::newRow("en-light-sheet") << "en" << "light" << 599;
    QTest::newRow("es-dark-floating") << "es" << "dark" << 600;
}

// The group menu's "Notes" opens the thread over the workspace: a floating panel from 600 wide, a
// bottom sheet below. A note and a reply are written there, and the panel closes with its button.
void TestCanvasDemo::notesThreadInTheDemo()
{
    QFETCH(QString, language);
    QFETCH(QString, theme);
    QFETCH(int, width);
    ShellRig rig;
    rig.context->localePrefs()->setLanguage(language == QLatin1String("es") ? AppLanguage::spanish : AppLanguage::english);
    ZidurezController &controller = rig.demo();
    installViewPages(rig.context.get());
    ZidurezApp app(rig.context.get(), &controller, true, nullptr);
    app.resize(width, 860);
    app.show();
    rig.advance(std::chrono::milliseconds(500));
    QTest::mouseClick(app.findChild<LoginScreen *>()->findChild<MvPressable *>(QStringLiteral("login-submit")), Qt::LeftButton);
    for (int i = 0; i < 100 && app.root()->page() != RootPage::workspace; ++i) rig.advance(std::chrono::milliseconds(100));
    auto *frame = app.findChild<WorkspaceFrame *>();
    QVERIFY(frame);
    if (theme == QLatin1String("light")) {
        QVERIFY(rig.run(controller.updateTheme(QStringLiteral("light"))));
        QVERIFY(paletteReached(rig, QStringLiteral("light")));
    }
    rig.advance(std::chrono::milliseconds(300));

    frameGroupHost(frame)->showNotesThread(QStringLiteral("group"), QStringLiteral("group-shared-1"));
    rig.advance(std::chrono::milliseconds(600));
    auto *owned = app.findChild<OwnedNotesPanel *>();
    QVERIFY(owned);
    NotesPanel *panel = owned->panel();
    QVERIFY(panel->notes()->loaded());
    auto *card = app.findChild<QWidget *>(QStringLiteral("notes-thread-card"));
    QVERIFY(card);
    const QRect box(card->mapTo(&app, QPoint()), card->size());
    if (width >= 600) {
        QCOMPARE(box, notesPanelRect(app.size()));
    } else {
        QCOMPARE(box.width(), app.width());
        QCOMPARE(box.bottom(), app.height() - 1);
        QVERIFY(box.height() <= int(app.height() * 0.88));
    }
    QVERIFY(panel->findChild<QWidget *>(QStringLiteral("thread-demo-note-shared-1")));

    const QString text = language == QLatin1String("es") ? QStringLiteral("Confirmo la fecha") : QStringLiteral("Date confirmed");
    // Typed into the composer: its draft is saved, then "Add note".
    panel->resetComposer(QStringLiteral("<p>") + text + QStringLiteral("</p>"));
    panel->onDraftChanged(QStringLiteral("<p>") + text + QStringLiteral("</p>"));
    rig.run(panel->submit());
    rig.advance(std::chrono::milliseconds(500));
    bool posted = false;
    for (const WorkflowNote &note : panel->notes()->notes())
        if (note.content() == text && !note.parentNoteId()) posted = true;
    QVERIFY(posted);
    QVERIFY(panel->draft().isEmpty());

    for (const NoteThread &thread : buildNoteThreads(panel->notes()->notes())) {
        if (thread.root().id() != QLatin1String("demo-note-shared-1")) continue;
        panel->startReply(thread);
        rig.advance(std::chrono::milliseconds(100));
        QVERIFY(panel->replyEditor());
        panel->replyEditor()->setInitialText(QStringLiteral("<p>OK</p>"));
        panel->replyEditor()->setEditingEnabled(false);
        panel->replyEditor()->setEditingEnabled(true);
        rig.run(panel->sendReply(thread));
    }
    rig.advance(std::chrono::milliseconds(500));
    QCOMPARE(buildNoteThreads(panel->notes()->notes()).size(), std::size_t(2));
    saveToGallery(&app, QStringLiteral("notes-panel-%1-%2-%3").arg(language, theme).arg(width));

    // The bubbles in their four looks beside the panel's colours.
    {
        auto *strip = new QWidget(frame);
        strip->setObjectName(QStringLiteral("bubble-strip"));
        auto *row = new QHBoxLayout(strip);
        row->setContentsMargins(12, 14, 12, 8);
        row->setSpacing(14);
        const QList<std::pair<int, int>> counts = {{0, 0}, {3, 0}, {3, 1}, {130, 120}};
        for (NoteBubbleStyle style : {NoteBubbleStyle::header, NoteBubbleStyle::badge, NoteBubbleStyle::inlined, NoteBubbleStyle::tab})
            for (const auto &[total, unread] : counts) row->addWidget(new NoteBubbleView(style, total, unread, QString(), [] {}, strip));
        strip->setAutoFillBackground(true);
        QPalette back = strip->palette();
        back.setColor(QPalette::Window, ZidurezPalette::of(frame).surface);
        strip->setPalette(back);
        strip->adjustSize();
        strip->show();
        rig.advance(std::chrono::milliseconds(50));
        saveToGallery(strip, QStringLiteral("note-bubbles-%1-%2").arg(language, theme));
        delete strip;
    }

    panel->findChild<MvPressable *>(QStringLiteral("notes-close"))->activate();
    rig.advance(std::chrono::milliseconds(500));
    QVERIFY(!app.findChild<OwnedNotesPanel *>());
}

QTEST_MAIN(TestCanvasDemo)
#include "tst_canvas_demo.moc"
