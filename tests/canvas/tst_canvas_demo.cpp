// The canvas in the demo as a new user meets it, headless: "Enter the demo", a new column, a group
// created in it, a task added from quick open, a task dragged to another group, a column renamed; in
// English and Spanish, 600 and 1400 wide. The canvas of each run is saved as a PNG (see docs/gallery.md).

#include "presentation/shell_rig.h"
#include "support/gallery_output.h"

#include "app/l10n/app_locale_prefs.h"
#include "app/presentation/canvas/canvas_columns.h"
#include "app/presentation/canvas/canvas_view.h"
#include "app/presentation/canvas/group_card.h"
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

#include <QLineEdit>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;


class TestCanvasDemo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { MvEnvironment::loadFonts(); }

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
        for (GroupCard *card : app.findChildren<GroupCard *>())
            if (card->isVisible())
                QVERIFY2(card->height() >= card->heightForWidth(card->width()), qPrintable(card->objectName()));
        saveToGallery(&app, QStringLiteral("canvas-%1-%2").arg(language).arg(width));
    }
};

QTEST_MAIN(TestCanvasDemo)
#include "tst_canvas_demo.moc"
