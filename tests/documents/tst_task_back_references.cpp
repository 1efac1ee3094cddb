// "Referenced from" in the task detail as a user meets it in the demo: a task mentioned from
// another task's text lists it below its description, and the chip opens that task; pictures in
// both languages and palettes.

#include "presentation/demo_entry.h"
#include "support/gallery_output.h"

#include "app/l10n/app_locale_prefs.h"
#include "app/presentation/documents/back_references_section.h"
#include "app/presentation/task_detail/task_detail.h"
#include "app/presentation/zidurez_app/login_screen.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/presentation/zidurez_app/zidurez_app.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_pressable.h"

#include <QScrollArea>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {


} // namespace

class TestTaskBackReferences : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { MvEnvironment::loadFonts(); }
    void demoTaskBackReferences_data();
    void demoTaskBackReferences();
};

void TestTaskBackReferences::demoTaskBackReferences_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("theme");
    for (const char *language : {"en", "es"})
        for (const char *theme : {"light", "dark"})
            QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(language, theme)))
                << QString::fromLatin1(language) << QString::fromLatin1(theme);
}

// A demo task in its tab, mentioned from another task's text (its description holds a mention chip,
// as text written on another device would): "Referenced from" appears below the description after
// the first frame, opens on a tap and its chip opens the mentioning task.
void TestTaskBackReferences::demoTaskBackReferences() {
    QFETCH(QString, language);
    QFETCH(QString, theme);
    ShellRig rig;
    rig.context->localePrefs()->setLanguage(language == u"es" ? AppLanguage::spanish : AppLanguage::english);
    ZidurezController &controller = rig.demo();
    installViewPages(rig.context.get());
    auto owned = std::make_unique<ZidurezApp>(rig.context.get(), &controller, true, nullptr);
    ZidurezApp &app = *owned;
    app.resize(1200, 800);
    WorkspaceFrame *frame = enterDemo(rig, app, theme);
    QVERIFY(frame);
    const Json description = {{"description", "<p>Depends on <span data-type=\"mention\" data-mention-type=\"task\" "
                                              "data-mention-id=\"task-1\">@task</span></p>"}};
    QVERIFY(rig.run(controller.updateTaskText(QStringLiteral("task-2"), description)));
    std::optional<TaskItem> task;
    for (const TaskItem &t : controller.tasks())
        if (t.id() == QLatin1String("task-1")) task = t;
    QVERIFY(task);
    frame->tabs().openTaskTab(*task);
    rig.advance(std::chrono::milliseconds(800));
    auto *section = app.findChild<BackReferencesSection *>(QStringLiteral("task-back-references-task-1"));
    QVERIFY(section);
    QCOMPARE(section->references().size(), 1);
    QCOMPARE(section->references().at(0).id, QStringLiteral("task-2"));
    QVERIFY(section->isVisible());
    section->findChild<MvPressable *>(QStringLiteral("back-references-toggle"))->activate();
    rig.advance(std::chrono::milliseconds(400));
    QVERIFY(section->expanded());
    auto *chip = section->findChild<MvChip *>(QStringLiteral("back-reference-task-task-2"));
    QVERIFY(chip && chip->isVisible());
    // The section sits below the description: scroll the page to it, as a reader would.
    for (QWidget *w = section->parentWidget(); w; w = w->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
            scroll->ensureWidgetVisible(section, 0, 120);
            break;
        }
    }
    rig.advance(std::chrono::milliseconds(200));
    saveToGallery(&app, QStringLiteral("task-back-references-%1-%2").arg(language, theme));
    const auto shownTasks = [&] {
        QStringList ids;
        for (TaskDetail *detail : app.findChildren<TaskDetail *>())
            if (detail->isVisible() && detail->shownTask()) ids << detail->shownTask()->id();
        return ids;
    };
    QVERIFY(!shownTasks().contains(QStringLiteral("task-2")));
    QTest::mouseClick(chip, Qt::LeftButton);
    rig.advance(std::chrono::milliseconds(800));
    QVERIFY2(shownTasks().contains(QStringLiteral("task-2")), qPrintable(shownTasks().join(u',')));
    // The details' fields finish closing while the rig's clock still runs.
    owned.reset();
    rig.advance(std::chrono::milliseconds(1500));
}

QTEST_MAIN(TestTaskBackReferences)
#include "tst_task_back_references.moc"
