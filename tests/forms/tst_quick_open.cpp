/*
 * Checks the quick-open palette at two levels. QuickOpenIndex and the free tab and column
 * functions are called directly on hand-built tasks and groups, while the palette widget is driven
 * over the rig's controller by key presses and its own setters. The builders at the top turn a
 * minute number into the update time, so an expected order can be read off the numbers passed in.
 * The widget tests each build their own rig, declared before the palette because the palette uses
 * the rig's controller and window. runQuickOpenTests runs the class and hands the number of
 * failures back to main.
 */
#include "forms_rig.h"

#include "app/presentation/quick_open/quick_open.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Pads the minute to two digits, so that the texts sort in time order: 5 gives
// "2026-01-01T10:05:00.000Z". The minute has to stay within 0 to 59 to give a real time.
QString stamp(int minute) { return QStringLiteral("2026-01-01T10:%1:00.000Z").arg(minute, 2, 10, QLatin1Char('0')); }

// The minute is the task's only date, and it decides how new the task counts. A groupId of nullopt
// makes a task outside any group.
TaskItem task(const QString &id, const QString &title, const std::optional<QString> &groupId, int minute,
              const QString &status = QStringLiteral("pending")) {
    TaskItem::Fields f;
    f.id = id;
    f.title = title;
    f.status = status;
    f.groupId = groupId;
    f.updatedAt = stamp(minute);
    return TaskItem(f);
}

TaskGroup group(const QString &id, const QString &title, int minute, bool archived = false) {
    TaskGroup::Fields f;
    f.id = id;
    f.title = title;
    f.updatedAt = stamp(minute);
    f.archived = archived;
    return TaskGroup(f);
}

// A palette over the rig's controller, filling the test window.
QuickOpen *openPalette(FormsRig &rig, QuickOpenOptions options = {}) {
    // Sets the controller itself, so callers fill in only the callbacks they want to observe. The
    // caller deletes the palette it gets back.
    options.controller = rig.controller.get();
    auto *palette = new QuickOpen(std::move(options), rig.env.root.get());
    palette->resize(rig.env.root->size());
    palette->show();
    return palette;
}

// Keeps the order of the items, so comparing the result checks the ranking as well as the content.
QStringList ids(const QuickItems &items) {
    QStringList out;
    for (const QuickItem &item : items.items)
        out << item.id;
    return out;
}

// The click is delivered before this returns, so a test can read the palette's new step or text on
// its next line.
void key(QWidget *target, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(target, k, modifiers);
}

} // namespace

// QTest runs each private slot as a test, except that a slot whose name ends in _data fills the
// table of rows for the test it is named after.
class TestQuickOpen : public QObject {
    Q_OBJECT

private slots:
    // Tokens may be found in different fields, in any case and spacing.
    void tokensMatchAcrossFields() {
        QuickOpenSource source;
        source.groups = std::vector<TaskGroup>{group(QStringLiteral("g-q3"), QStringLiteral("Q3 goals"), 1),
                                               group(QStringLiteral("g-q4"), QStringLiteral("Q4 goals"), 2)};
        source.tasks = std::vector<TaskItem>{task(QStringLiteral("t-1"), QStringLiteral("Plan the launch"),
                                                  QStringLiteral("g-q3"), 3),
                                             task(QStringLiteral("t-2"), QStringLiteral("Plan the party"),
                                                  QStringLiteral("g-q4"), 4),
                                             task(QStringLiteral("t-3"), QStringLiteral("Q3 review"), std::nullopt, 5)};
        QuickOpenIndex index;
        index.update(source, QStringLiteral("Untitled"));
        // Only t-1 has both tokens: "plan" in its own title and "q3" in the title of its group.
        // The party task has "plan" but sits in Q4 goals, and the Q3 review has no "plan".
        QCOMPARE(ids(index.items(QuickTab::all, QStringLiteral("  plan   Q3 "))), QStringList{QStringLiteral("t-1")});
        // Newest first: t-2 was updated at minute 4, t-1 at minute 3.
        QCOMPARE(ids(index.items(QuickTab::pending, QStringLiteral("PLAN"))),
                 (QStringList{QStringLiteral("t-2"), QStringLiteral("t-1")}));
        // The Q3 review matches too, but it is a task and must stay out of the groups tab.
        QCOMPARE(ids(index.items(QuickTab::groups, QStringLiteral("q3"))), QStringList{QStringLiteral("g-q3")});
    }

    // Without a query only the 20 newest show (recent items still first in "all"); with one, all
    // matches show.
    void emptyQueryShowsTheTwentyNewest() {
        QuickOpenSource source;
        std::vector<TaskItem> tasks;
        // One task more than the limit, at minutes 10 to 30: t-20 is the newest and t-0 the one
        // that must be cut.
        for (int i = 0; i < 21; ++i)
            tasks.push_back(task(QStringLiteral("t-%1").arg(i), QStringLiteral("Task %1").arg(i), std::nullopt, i + 10));
        // At minute 59 this would lead the list if trashed tasks were let in.
        tasks.push_back(task(QStringLiteral("t-trash"), QStringLiteral("Gone"), std::nullopt, 59, QStringLiteral("trash")));
        source.tasks = tasks;
        source.groups = std::vector<TaskGroup>{group(QStringLiteral("g-old"), QStringLiteral("Old"), 0),
                                               group(QStringLiteral("g-arch"), QStringLiteral("Archived"), 1, true)};
        QuickOpenIndex index;
        index.update(source, QStringLiteral("Untitled"));
        // A query of spaces counts as no query, so the limit of 20 applies.
        const QuickItems newest = index.items(QuickTab::pending, QStringLiteral("   "));
        QCOMPARE(newest.items.size(), std::size_t(20));
        QCOMPARE(newest.items.front().id, QStringLiteral("t-20"));
        QVERIFY(!ids(newest).contains(QStringLiteral("t-0")));
        QCOMPARE(index.items(QuickTab::pending, QStringLiteral("task")).items.size(), std::size_t(21));

        // g-old, at minute 0, is older than every task, so it can come first only through the
        // recent list. The other two entries point to a trashed task and an archived group and
        // must be skipped, which leaves a recentCount of 1 out of 3.
        source.recent = {{QStringLiteral("group"), QStringLiteral("g-old")},
                         {QStringLiteral("task"), QStringLiteral("t-trash")},
                         {QStringLiteral("group"), QStringLiteral("g-arch")}};
        // The same index is updated a second time, so it has to take over the new recent list.
        index.update(source, QStringLiteral("Untitled"));
        const QuickItems all = index.items(QuickTab::all, QString());
        QCOMPARE(all.recentCount, 1);
        QCOMPARE(all.items.front().id, QStringLiteral("g-old"));
        QVERIFY(!ids(all).contains(QStringLiteral("t-trash")));
        QVERIFY(!ids(all).contains(QStringLiteral("g-arch")));
    }

    void tabsCycle() {
        // Stepping wraps at both ends: forward from documents to all, and back from all to
        // documents.
        QCOMPARE(quickStepTab(QuickTab::documents, 1), QuickTab::all);
        QCOMPARE(quickStepTab(QuickTab::all, -1), QuickTab::documents);
        // The result lies before every number given: 0 and 3 give -1. With only 2 given, 0 is
        // already before it, and an empty list gives 0 as well.
        QCOMPARE(quickStartColumn({0, 3}), qint64(-1));
        QCOMPARE(quickStartColumn({2}), qint64(0));
        QCOMPARE(quickStartColumn({}), qint64(0));
    }

    // Enter creates a task for a fresh query, unless the arrows were used, the tab lists groups or
    // documents, or a listed task has exactly that title.
    void enterDecision_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("arrows");
        // The tab is stored as an int and cast back to QuickTab in the test.
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("creates");
        QTest::newRow("fresh query") << "Brand new thing" << false << int(QuickTab::all) << true;
        QTest::newRow("spaces only") << "   " << false << int(QuickTab::all) << false;
        QTest::newRow("after the arrows") << "Brand new thing" << true << int(QuickTab::all) << false;
        QTest::newRow("groups tab") << "Brand new thing" << false << int(QuickTab::groups) << false;
        QTest::newRow("documents tab") << "Brand new thing" << false << int(QuickTab::documents) << false;
        // Differs in case and in outer spaces from the stored " Release notes ", so both sides
        // have to be trimmed and lowered before they are compared.
        QTest::newRow("a task of that title") << "  release NOTES " << false << int(QuickTab::all) << false;
        // Part of a title is not the same title, so a new task is still offered.
        QTest::newRow("the start of a title") << "release" << false << int(QuickTab::all) << true;
        // A capital I with a dot lowers to two characters: the title is shorter than the text.
        QTest::newRow("a title that lowers longer") << QStringLiteral("i\u0307zmir trip") << false << int(QuickTab::all) << false;
    }
    void enterDecision() {
        QFETCH(QString, input);
        QFETCH(bool, arrows);
        QFETCH(int, tab);
        QFETCH(bool, creates);
        FormsRig rig;
        // The demo tasks are kept and two are added. This happens before the palette is opened,
        // because no change signal is sent here.
        std::vector<TaskItem> tasks = rig.controller->m_data.tasks.toVector();
        tasks.push_back(task(QStringLiteral("t-notes"), QStringLiteral(" Release notes "), std::nullopt, 1));
        // This title has 10 characters and the text typed in its row 11, since the dotted capital
        // lowers to an i plus a combining dot. Comparing lengths before lowering would miss the
        // match.
        tasks.push_back(task(QStringLiteral("t-izmir"), QStringLiteral("\u0130zmir trip"), std::nullopt, 1));
        rig.controller->m_data.tasks = tasks;
        auto *palette = openPalette(rig);
        palette->setTab(QuickTab(tab));
        palette->setInputText(input);
        // Down and then Up is no net move: using the arrows at all is what must turn creation off.
        if (arrows) {
            key(palette->input(), Qt::Key_Down);
            key(palette->input(), Qt::Key_Up);
        }
        QCOMPARE(palette->enterCreates(), creates);
        delete palette;
    }

    // Enter on a fresh query goes to the group step; Enter twice on a group creates one task; the
    // palette closes and opens it.
    void enterTwiceCreatesOnce() {
        FormsRig rig;
        std::vector<TaskItem> opened;
        QuickOpenOptions options;
        // Collects every call instead of keeping the last one, so that opening the task twice
        // would show.
        options.onOpenTask = [&opened](const TaskItem &t) { opened.push_back(t); };
        auto *palette = openPalette(rig, std::move(options));
        palette->setInputText(QStringLiteral("Call the bank"));
        key(palette->input(), Qt::Key_Return);
        QCOMPARE(palette->step(), QuickStep::group);
        QCOMPARE(palette->taskTitle(), QStringLiteral("Call the bank"));
        QCOMPARE(palette->stepOptions().front().id, QStringLiteral("#none"));
        // The second Enter follows with no time allowed in between, as from a key pressed twice in
        // haste, and must not start a second creation.
        key(palette->input(), Qt::Key_Return);
        key(palette->input(), Qt::Key_Return);
        // The results are counted only after time has moved on, so a late second creation would be
        // counted too.
        rig.env.advanceMs(500);
        int created = 0;
        for (const TaskItem &t : rig.controller->tasks())
            if (t.title() == QLatin1String("Call the bank"))
                ++created;
        QCOMPARE(created, 1);
        QCOMPARE(opened.size(), std::size_t(1));
        delete palette;
    }

    // Backspace on an empty input goes back one step with the earlier text restored; with text it
    // deletes.
    void backspaceGoesBackAStep() {
        FormsRig rig;
        auto *palette = openPalette(rig);
        palette->setInputText(QStringLiteral("Write report"));
        palette->startCreate();
        palette->setInputText(QStringLiteral("Fresh group name"));
        const std::vector<QuickStepOption> steps = palette->stepOptions();
        QVERIFY(!steps.empty());
        // No group has the typed name, so the offer to create one is there, as the last option.
        // Its index is therefore the size minus one.
        QCOMPARE(steps.back().id, QStringLiteral("#new"));
        palette->activateStep(int(steps.size()) - 1);
        QCOMPARE(palette->step(), QuickStep::column);
        QCOMPARE(palette->stepOptions().front().id, QStringLiteral("#start"));
        QCOMPARE(palette->stepOptions().back().id, QStringLiteral("#end"));

        // The column step starts with an empty input, so this first Backspace already goes back.
        key(palette->input(), Qt::Key_Backspace);
        QCOMPARE(palette->step(), QuickStep::group);
        QCOMPARE(palette->inputText(), QStringLiteral("Fresh group name"));
        // The cursor must be at the end of the restored text, or the next Backspace would not
        // remove its last letter.
        QCOMPARE(palette->input()->cursorPosition(), int(palette->inputText().size()));
        key(palette->input(), Qt::Key_Backspace);
        QCOMPARE(palette->step(), QuickStep::group);
        QCOMPARE(palette->inputText(), QStringLiteral("Fresh group nam"));
        // Emptied by the setter to spare a key press for each letter. The next Backspace then
        // leaves the group step and brings back the title typed in the search step.
        palette->setInputText(QString());
        key(palette->input(), Qt::Key_Backspace);
        QCOMPARE(palette->step(), QuickStep::search);
        QCOMPARE(palette->inputText(), QStringLiteral("Write report"));
        delete palette;
    }

    // Typing an existing group's name (any case, surrounding spaces) offers no "Create group".
    void existingGroupNameOffersNoCreate() {
        FormsRig rig;
        auto *palette = openPalette(rig);
        palette->setInputText(QStringLiteral("Task"));
        palette->startCreate();
        // Uses a title from the demo data, which must therefore hold at least one group.
        const QString existing = rig.controller->groups()[0].title();
        palette->setInputText(QStringLiteral("  ") + existing.toUpper() + QStringLiteral(" "));
        for (const QuickStepOption &option : palette->stepOptions())
            QVERIFY(option.id != QLatin1String("#new"));
        delete palette;
    }

    // What is typed reads in the theme's text colour, in the dark theme too, and follows a change of
    // theme while the palette is open.
    void typedTextFollowsTheTheme() {
        FormsRig rig;
        const ZidurezPalette &dark = zidurezPaletteOrDark(u"dark");
        const ZidurezPalette &light = zidurezPaletteOrDark(u"light");
        // Set before the palette opens, so that it starts dark. The light theme comes later, with
        // the palette already open.
        rig.env.env.setPalette(dark);
        auto *palette = openPalette(rig);
        palette->setInputText(QStringLiteral("plan"));
        rig.env.settle();
        QLineEdit *field = palette->input();
        QCOMPARE(field->palette().color(QPalette::Text), dark.text);
        QCOMPARE(field->palette().color(QPalette::PlaceholderText), dark.textFaint);
        // The letters drawn are light on the dark card.
        const QImage drawn = field->grab().toImage();
        // The palette colours could be right while the field paints something else, so the pixels
        // are read as well. Grey runs from 0 to 255, and one pixel above 160 is enough. A failure
        // prints the value found.
        int brightest = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                brightest = std::max(brightest, qGray(drawn.pixel(x, y)));
        QVERIFY2(brightest > 160, qPrintable(QString::number(brightest)));
        rig.env.env.setPalette(light);
        rig.env.settle();
        QCOMPARE(field->palette().color(QPalette::Text), light.text);
        delete palette;
    }
};

// qExec returns the number of failed tests. The widgets need a QApplication, which main creates
// before calling this.
int runQuickOpenTests(int argc, char **argv) {
    TestQuickOpen tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_quick_open.moc"
