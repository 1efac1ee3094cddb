// The canvas in the demo as a new user meets it, headless: "Enter the demo", a new column, a group
// created in it, a task dragged to another group, a column renamed; in English and Spanish, 600 and
// 1400 wide. The canvas of each run is saved as a PNG (see docs/gallery.md).

#include "presentation/shell_rig.h"
#include "support/gallery_output.h"

#include "app/l10n/app_locale_prefs.h"
#include "app/presentation/canvas/canvas_columns.h"
#include "app/presentation/canvas/canvas_view.h"
#include "app/presentation/canvas/group_card.h"
#include "app/presentation/task_tools/task_drag.h"
#include "app/presentation/zidurez_app/login_screen.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/presentation/zidurez_app/zidurez_app.h"
#include "app/ui/drag/drag_kit.h"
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
        QTest::newRow("en-1400") << "en" << 1400 << "New column";
        QTest::newRow("es-1400") << "es" << 1400 << "Nueva columna";
        QTest::newRow("en-600") << "en" << 600 << "New column";
        QTest::newRow("es-600") << "es" << 600 << "Nueva columna";
    }
    void aNewUserOnTheCanvas()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(QString, newColumn);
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
            const QString created = view->column(2)->cards().at(0)->groupId();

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
        saveToGallery(&app, QStringLiteral("canvas-%1-%2").arg(language).arg(width));
    }
};

QTEST_MAIN(TestCanvasDemo)
#include "tst_canvas_demo.moc"
