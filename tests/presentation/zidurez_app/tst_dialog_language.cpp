// A dialog open while the language changes is made again in the new language: every text it shows
// comes from its opener again, none stays as the opener made it in the old language. Each dialog is
// opened in the demo's window as a user opens it (clicks at window coordinates), the language turns
// Spanish, and the dialog must show no English-only word (support/language_check.h).

#include "presentation/demo_entry.h"
#include "support/language_check.h"
#include "support/theme_check.h"

#include "app/core/detach.h"
#include "app/data/workspace_codec.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/presentation/canvas/group_card.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_route.h"

#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// A person's click: delivered to the window at the target's place, not to the widget.
bool clickAt(QWidget &window, QWidget *target)
{
    if (!target || !target->isVisible()) return false;
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, target->mapTo(&window, target->rect().center()));
    return true;
}

QWidget *visibleNamed(QWidget &root, const QString &name)
{
    for (QWidget *w : root.findChildren<QWidget *>(name))
        if (w->isVisible()) return w;
    return nullptr;
}

// The row of the open menu whose entry has `value`.
QWidget *menuRow(QWidget &root, const QString &value)
{
    for (MvMenuRow *row : root.findChildren<MvMenuRow *>())
        if (row->isVisible() && row->item().value.toString() == value) return row;
    return nullptr;
}

} // namespace

class TestDialogLanguage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { MvEnvironment::loadFonts(); }
    void aDialogMadeAgainTakesItsOpenersTextsInTheNewLanguage_data();
    void aDialogMadeAgainTakesItsOpenersTextsInTheNewLanguage();
};

void TestDialogLanguage::aDialogMadeAgainTakesItsOpenersTextsInTheNewLanguage_data()
{
    QTest::addColumn<QString>("dialog");
    // Handed their heading and field label by the focus board's sprint and group menus.
    QTest::newRow("new sprint") << "new sprint";
    QTest::newRow("group title form") << "group title";
    // Handed their entries and title by their opener.
    QTest::newRow("sprint icon choice") << "sprint icon";
    QTest::newRow("archive choice") << "archive";
    QTest::newRow("people filter") << "people filter";
    // Questions handed their title, message and buttons.
    QTest::newRow("delete group question") << "delete group";
    QTest::newRow("clear flow question") << "clear flow";
    // A date grid handed its title, over the new task form.
    QTest::newRow("due date grid") << "due date";
}

void TestDialogLanguage::aDialogMadeAgainTakesItsOpenersTextsInTheNewLanguage()
{
    QFETCH(QString, dialog);
    ShellRig rig;
    rig.context->localePrefs()->setLanguage(AppLanguage::english);
    ZidurezController &controller = rig.demo();
    installViewPages(rig.context.get());
    ZidurezApp app(rig.context.get(), &controller, true, nullptr);
    app.resize(1280, 800);
    WorkspaceFrame *frame = enterDemo(rig, app);
    QVERIFY(frame);
    const auto settle = [&] { rig.advance(std::chrono::milliseconds(500)); };
    settle();
    const QString groupId = controller.groups().at(0).id();
    const auto focusBoard = [&] {
        frame->tabs().openFocus(groupId);
        settle();
    };
    const auto groupCardMenu = [&] {
        for (GroupCard *card : app.findChildren<GroupCard *>()) {
            if (!card->isVisible()) continue;
            if (card->findChild<MvTextLabel *>(QStringLiteral("canvas-card-title"))->text() != controller.groups().at(0).title()) continue;
            if (!clickAt(app, card->findChild<QWidget *>(QStringLiteral("group-menu-button")))) return false;
            settle();
            return true;
        }
        return false;
    };

    bool opened = false;
    if (dialog == u"new sprint") {
        focusBoard();
        opened = clickAt(app, visibleNamed(app, QStringLiteral("focus-create-sprint")));
    } else if (dialog == u"group title") {
        focusBoard();
        opened = clickAt(app, visibleNamed(app, QStringLiteral("focus-settings")));
        settle();
        opened = opened && clickAt(app, menuRow(app, QStringLiteral("title")));
    } else if (dialog == u"sprint icon") {
        focusBoard();
        opened = clickAt(app, visibleNamed(app, QStringLiteral("focus-sprint-menu")));
        settle();
        opened = opened && clickAt(app, menuRow(app, QStringLiteral("icon")));
    } else if (dialog == u"archive") {
        opened = groupCardMenu() && clickAt(app, menuRow(app, QStringLiteral("archive")));
    } else if (dialog == u"people filter") {
        focusBoard();
        opened = clickAt(app, visibleNamed(app, QStringLiteral("focus-filter-people")));
    } else if (dialog == u"delete group") {
        opened = groupCardMenu() && clickAt(app, menuRow(app, QStringLiteral("delete")));
    } else if (dialog == u"clear flow") {
        opened = clickAt(app, visibleNamed(app, QStringLiteral("nav-link-%1").arg(WorkspaceView::flow)));
        settle();
        opened = opened && clickAt(app, visibleNamed(app, QStringLiteral("workflow-clear")));
    } else if (dialog == u"due date") {
        detach(frame->createTask());
        settle();
        opened = clickAt(app, visibleNamed(app, QStringLiteral("task-form-pick-date")));
    }
    QVERIFY2(opened, qPrintable(dialog));
    settle();
    QPointer<MvRouteBarrier> route = theme_check::openRoute(app);
    QVERIFY(route && qobject_cast<MvDialogRoute *>(route.data()));
    // It is shown in English first.
    QVERIFY(!rig.context->localization().isSpanish());

    rig.context->localePrefs()->setLanguage(AppLanguage::spanish);
    settle();
    QVERIFY(rig.context->localization().isSpanish());
    QVERIFY2(route && !route->isPopped() && route->page(), "the dialog stays open");
    QCOMPARE(theme_check::openRoute(app), route.data());

    const QSet<QString> englishOnly = language_check::englishOnlyWords();
    QVERIFY2(englishOnly.size() > 500, "the catalogue was not read");
    QSet<QString> dataWords;
    const Workspace workspace = rig.run(controller.repository().loadWorkspace());
    for (const QString &word : language_check::wordsOf(QString::fromUtf8(encodeWorkspaceText(workspace)))) dataWords.insert(word);
    const QStringList faults = language_check::languageFaults(route->page(), englishOnly, dataWords, [](const QWidget *w) {
        return QString::fromLatin1(w->metaObject()->className()) + u'#' + w->objectName();
    });
    for (const QString &fault : faults) qWarning().noquote() << fault;
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1: %2 texts in English").arg(dialog).arg(faults.size())));
    theme_check::popRoutes(app, [&](int ms) { rig.advance(std::chrono::milliseconds(ms)); });
}

QTEST_MAIN(TestDialogLanguage)
#include "tst_dialog_language.moc"
