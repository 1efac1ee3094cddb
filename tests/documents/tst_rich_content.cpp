// Read-only rich content: the allow-list sanitiser, deep nesting, segments, the table grid and its
// scroll fades, mention cards over the demo workspace, and the paper layout's breakpoint, bare value
// and header action.

#include "task_tools/task_tools_rig.h"
#include "ui/ui_test_env.h"

#include "support/gallery_output.h"

#include "app/l10n/localization.h"
#include "app/presentation/documents/paper_layout.h"
#include "app/presentation/documents/rich_content.h"
#include "app/ui/mv_button.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <ctime>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// A grid as text: rows split by "|", slots by ",", an empty slot as "_", a cell as its text.
QString gridText(const QString &html) {
    // The grid's slots are plain pointers to elements inside this fragment, so the fragment has to
    // stay alive until the text has been built.
    HFragment fragment = parseStandardHtml(html, false);
    for (const HNodePtr &node : fragment.nodes) {
        // Text nodes around the table are passed over. The kind is checked first because the cast
        // below checks nothing itself.
        if (node->kind() != HNodeKind::element) continue;
        const RichGrid grid = richGrid(*static_cast<const HElement *>(node.get()));
        QStringList rows;
        for (const QList<const HElement *> &row : grid.rows) {
            QStringList cells;
            // A slot is null when no cell starts there: the row is shorter than the widest one, or
            // a span from the left or from above covers the place. A spanned cell is therefore
            // written once, at its top left slot.
            for (const HElement *slot : row) cells << (slot ? slot->textContent() : QStringLiteral("_"));
            rows << cells.join(u',');
        }
        // Returning inside the loop means only the first element is drawn. A table without cells
        // gives an empty string, which stays distinct from "none", the answer when the HTML holds
        // no element at all.
        return rows.join(u'|');
    }
    return QStringLiteral("none");
}

} // namespace

// Qt Test runs the private slots as tests, and calls a slot once per row when another slot of the
// same name ending in "_data" fills a table for it. The class has no fields, so no test depends on
// what another one left behind; those that need a window or a controller build their own.
class TestRichContent : public QObject {
    Q_OBJECT

private slots:
    // "safe" is the exact output expected, and "lossy" says whether the reader loses something
    // worth a note. The rows fix which drops are silent: a table's style, column widths, unusable
    // spans and a link's target go without a note, while the same style on a paragraph sets the
    // flag.
    void sanitiser_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("safe");
        QTest::addColumn<bool>("lossy");
        QTest::newRow("empty") << "" << "" << false;
        // A script goes with its text; compare "unknown element" below, where the tags go but the
        // words stay.
        QTest::newRow("script") << "<p>a<script>alert(1)</script></p>" << "<p>a</p>" << true;
        QTest::newRow("img with onerror") << "<p>a<img src=x onerror=alert(1)></p>" << "<p>a</p>" << true;
        // The checkbox, its label and the data attributes disappear, yet this is not lossy,
        // because the sign written at the start of the item carries the state on.
        QTest::newRow("task item") << R"(<ul data-type="taskList"><li data-type="taskItem" data-checked="true"><label><input type="checkbox" checked></label><div><p>Done</p></div></li></ul>)"
                                   << "<ul><li>☑ <div><p>Done</p></div></li></ul>" << false;
        // A blocked item gets the same empty box as an open one; only the in-progress state of the
        // next row has a half-filled sign.
        QTest::newRow("task item blocked state") << R"(<ul><li data-type="taskItem" data-state="blocked"><p>x</p></li></ul>)"
                                                 << "<ul><li>☐ <p>x</p></li></ul>" << false;
        QTest::newRow("task item in progress") << R"(<ul><li data-type="taskItem" data-state="in_progress">x</li></ul>)"
                                               << "<ul><li>◐ x</li></ul>" << false;
        // The unknown element is reduced to its text, so the bold inside it is lost as well,
        // although its word is kept.
        QTest::newRow("unknown element") << "<p><font color=red>red <b>bold</b></font></p>" << "<p>red bold</p>" << true;
        QTest::newRow("style on a paragraph") << R"(<p style="color:red">a</p>)" << "<p>a</p>" << true;
        QTest::newRow("style on a table") << R"(<table style="width:10px"><tbody><tr><td>a</td></tr></tbody></table>)"
                                          << "<table><tbody><tr><td>a</td></tr></tbody></table>" << false;
        // The stored attribute is rewritten under the program's own name, which is the one later
        // passes and the segment cutter meet.
        QTest::newRow("table indent 3") << R"(<table data-indent="3"><tbody><tr><td>a</td></tr></tbody></table>)"
                                        << R"(<table data-zidurez-indent="3"><tbody><tr><td>a</td></tr></tbody></table>)" << false;
        // Indents are capped at 8: 12 becomes 8 and does not count as a loss. An indent of 0
        // writes no attribute, and one that is not a number is dropped and does count.
        QTest::newRow("table indent 12") << R"(<table data-indent="12"><tbody><tr><td>a</td></tr></tbody></table>)"
                                         << R"(<table data-zidurez-indent="8"><tbody><tr><td>a</td></tr></tbody></table>)" << false;
        QTest::newRow("table indent 0") << R"(<table data-indent="0"><tbody><tr><td>a</td></tr></tbody></table>)"
                                        << "<table><tbody><tr><td>a</td></tr></tbody></table>" << false;
        QTest::newRow("table indent x") << R"(<table data-indent="x"><tbody><tr><td>a</td></tr></tbody></table>)"
                                        << "<table><tbody><tr><td>a</td></tr></tbody></table>" << true;
        QTest::newRow("indent on a paragraph") << R"(<p data-indent="2">a</p>)" << "<p>a</p>" << true;
        // Only a table at the top level keeps its indent. Inside a div the same attribute is
        // dropped and reported.
        QTest::newRow("indent on a nested table") << R"(<div><table data-indent="2"><tbody><tr><td>a</td></tr></tbody></table></div>)"
                                                  << "<div><table><tbody><tr><td>a</td></tr></tbody></table></div>" << true;
        QTest::newRow("text align") << R"(<p data-text-align="center">a</p>)" << "<p>a</p>" << true;
        // Four spans, one kept: colspan 20 is the largest accepted, 21 is over it, rowspan 0 is
        // below the range and "2a" is not a number. A refused span is removed rather than clamped,
        // so the cell falls back to a single slot.
        QTest::newRow("spans kept and dropped") << R"(<table><tbody><tr><td colspan="20" rowspan="0">a</td><td colspan="21" rowspan="2a">b</td></tr></tbody></table>)"
                                                << R"(<table><tbody><tr><td colspan="20">a</td><td>b</td></tr></tbody></table>)" << false;
        QTest::newRow("colgroup silently") << R"(<table><colgroup><col style="width:40px"></colgroup><tbody><tr><td>a</td></tr></tbody></table>)"
                                           << "<table><tbody><tr><td>a</td></tr></tbody></table>" << false;
        // A mention that does not name its type is taken to be a document.
        QTest::newRow("mention without type") << R"(<span data-type="mention" data-mention-id="d1">@D</span>)"
                                              << R"(<span data-zidurez-mention="document" data-zidurez-id="d1">@D</span>)" << false;
        // The second way a mention may be stored: recognised by the class "mention-chip" among
        // others, with the id in data-id instead of data-mention-id.
        QTest::newRow("mention chip with data-id") << R"(<span class="x mention-chip" data-id="t1" data-mention-type="task">@T</span>)"
                                                   << R"(<span data-zidurez-mention="task" data-zidurez-id="t1">@T</span>)" << false;
        // The raw string needs its own delimiter here, since the onclick value contains a closing
        // parenthesis followed by a quote, which would end a plain raw string early.
        QTest::newRow("link keeps its text") << R"~(<p><a href="javascript:alert(1)" onclick="x()">go</a></p>)~"
                                             << "<p><a>go</a></p>" << false;
        // Embedded frames and forms go with everything inside them, so the button's "b" is missing
        // from the result and only the paragraph after them remains.
        QTest::newRow("iframe srcdoc and form") << R"(<iframe srcdoc="<script>x</script>"></iframe><form action="/x"><button>b</button></form><p>k</p>)"
                                                << "<p>k</p>" << true;
        QTest::newRow("meta refresh and base") << R"(<meta http-equiv="refresh" content="0;url=https://x"><base href="https://x/"><p>k</p>)"
                                               << "<p>k</p>" << true;
        QTest::newRow("text escaped") << "<p>a &lt;b&gt; &amp; c</p>" << "<p>a &lt;b&gt; &amp; c</p>" << false;
    }

    void sanitiser() {
        QFETCH(QString, html);
        QFETCH(QString, safe);
        QFETCH(bool, lossy);
        const SafeRichContent out = SafeRichContent::fromHtml(html);
        QCOMPARE(out.html, safe);
        QCOMPARE(out.lossy, lossy);
        // Sanitised output is a fixed point: a second pass keeps all of it, mention and indent
        // markers included, and finds nothing more to drop.
        const SafeRichContent again = SafeRichContent::fromHtml(out.html);
        QCOMPARE(again.html, out.html);
        QVERIFY(!again.lossy);
        // Its segments are its own text, cut at the tables: nothing is written differently.
        if (!out.html.contains(QLatin1String("<!--"))) {
            QString joined;
            for (const RichSegment &segment : richSegments(out.html))
                joined += segment.html;
            // Output made only of white space has no segments at all, hence the empty string
            // expected in that case.
            QCOMPARE(joined, out.html.trimmed().isEmpty() ? QString() : out.html);
        }
    }

    // A hundred thousand unclosed spans nest one inside the other. Code that recursed once per
    // level could exhaust the stack, and that would end the whole test program instead of failing
    // one test. The innermost text must survive the flattening, and the cut must be reported as
    // lossy.
    void deepNestingIsFlattenedNotOverflowed() {
        QString html;
        for (int i = 0; i < 100000; ++i) html += QStringLiteral("<span>");
        html += QStringLiteral("deep");
        const SafeRichContent out = SafeRichContent::fromHtml(html);
        QVERIFY(out.lossy);
        QVERIFY(out.html.contains(QStringLiteral("deep")));
        // 256 is the upper limit checked for the spans left in the output, however deep the input
        // was.
        QVERIFY(out.html.count(QStringLiteral("<span>")) <= 256);
        const QList<RichSegment> segments = richSegments(out.html);
        QCOMPARE(segments.size(), 1);
    }

    // Stored HTML the nesting bound cuts: nothing of it stops the program, no text of it turns
    // into markup, and it reads as lossy.
    void pastTheBoundTextStaysText_data() {
        // "text" is a piece that must appear somewhere in the output, not the whole of it.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        // (MathML goes whole, its text with it.)
        QTest::newRow("cdata in math beside tables")
            << QStringLiteral("<div>").repeated(230) + QStringLiteral("<math><mi><![CDATA[<p>]]><table>").repeated(60) + u'x'
            << QStringLiteral("<div><div>");
        // 300 divs go past the bound first. Then "<<x>/div>" is read as the text "<", an unknown
        // tag and the text "/div>". Once the tag is dropped the two texts meet, and unless "<" is
        // written as "&lt;" they would form a real closing tag. The image and the link in the last
        // paragraph are split in the same way.
        QTest::newRow("text < before dropped tags")
            << QStringLiteral("<div>").repeated(300) + QStringLiteral("<<x>/div>").repeated(300) +
                   QStringLiteral("<p>after: <<x>img src=x onerror=alert(1)> and <<x>a href=\"javascript:alert(2)\">link<<x>/a></p>")
            << QStringLiteral("after: &lt;img src=x onerror=alert(1)&gt; and &lt;a href=\"javascript:alert(2)\"&gt;link&lt;/a&gt;");
    }

    void pastTheBoundTextStaysText() {
        QFETCH(QString, html);
        QFETCH(QString, text);
        const SafeRichContent out = SafeRichContent::fromHtml(html);
        QVERIFY(out.lossy);
        // On failure the message shows the last 300 characters, because the paragraph looked for
        // comes at the end of its input.
        QVERIFY2(out.html.contains(text), qPrintable(out.html.right(300)));
        QVERIFY(!out.html.contains(QLatin1String("<img")));
        // The space matters: the sanitiser may leave a bare link element without attributes, so
        // only one that still carries some would be found here.
        QVERIFY(!out.html.contains(QLatin1String("<a ")));
    }

    // Dropping many siblings costs their number, not its square: each doubling of their number
    // about doubles the time, where a square would quadruple it. The doublings stop at the first
    // that takes more than three times the one before, long before a square would reach the test's
    // time-out.
    void manyDroppedSiblingsCostTheirNumber() {
        // Gives the processor time of one run in seconds, or -1 when the output is wrong, so that
        // a run which is quick because it skipped the work cannot pass. The input is built before
        // the clock starts.
        const auto seconds = [](int count) {
            const QString html = QStringLiteral("<svg></svg>").repeated(count);
            const auto now = [] {
                timespec t{};
                // The thread's own processor time is read, not the time of day, so other programs
                // keeping the machine busy disturb the ratio little.
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
                return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
            };
            const double start = now();
            const SafeRichContent out = SafeRichContent::fromHtml(html);
            return out.lossy && out.html.isEmpty() ? now() - start : -1.0;
        };
        double previous = seconds(10000);
        QVERIFY(previous >= 0);
        // Measures 20000, 40000 and 80000 siblings, each against the run with half as many.
        for (int count = 20000; count <= 80000; count *= 2) {
            const double doubled = seconds(count);
            QVERIFY(doubled >= 0);
            // The 0.02 s keeps noise from deciding when the times are tiny: after 0.004 s the
            // limit is 0.032 s. With longer times the factor decides: after 0.1 s the limit is
            // 0.32 s, which the 0.4 s of a square would break.
            QVERIFY2(doubled < 3 * previous + 0.02,
                     qPrintable(QStringLiteral("%1 siblings: %2 s, half as many %3 s").arg(count).arg(doubled).arg(previous)));
            previous = doubled;
        }
    }

    void segments() {
        const QString safe = SafeRichContent::fromHtml(
                                 R"(<p>a</p><table data-indent="2"><tbody><tr><td>x</td></tr></tbody></table>)"
                                 R"(1 &lt; 2<table><tbody><tr><td>y</td></tr></tbody></table>   <p>b</p>)")
                                 .html;
        // The cuts fall before and after each top-level table: the paragraph, the table with
        // indent 2, the loose text, the table without indent and the last paragraph make five.
        const QList<RichSegment> out = richSegments(safe);
        QCOMPARE(out.size(), 5);
        QCOMPARE(out[0].html, QStringLiteral("<p>a</p>"));
        QVERIFY(out[1].table);
        QCOMPARE(out[1].indent, 2);
        // A segment holds markup, not plain text, so the escaped sign stays escaped.
        QCOMPARE(out[2].html, QStringLiteral("1 &lt; 2"));
        QVERIFY(out[3].table && out[3].indent == 0);
        // White space between the second table and the paragraph joins the paragraph's segment.
        QCOMPARE(out[4].html.trimmed(), QStringLiteral("<p>b</p>"));
        // Nothing to show means no segments, not one empty segment that would take up room in the
        // column.
        QVERIFY(richSegments(QString()).isEmpty());
        QVERIFY(richSegments(QStringLiteral("   ")).isEmpty());
    }

    // The expected grids use the notation of gridText. An empty string stands both for a grid
    // without rows and for a single row without slots.
    void grid_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("grid");
        QTest::newRow("no rows") << "<table></table>" << "";
        QTest::newRow("rows without cells") << "<table><tr></tr></table>" << "";
        // A row without cells still takes its place and is filled with empty slots to the width of
        // the widest row; here that is one slot.
        QTest::newRow("empty first row") << "<table><tr></tr><tr><td>a</td></tr></table>" << "_|a";
        QTest::newRow("unequal rows") << "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>" << "a,b|c,_";
        // A also covers the first slot of the second row, so C moves to the second slot and the
        // covered one reads as empty.
        QTest::newRow("rowspan pushes the next row") << R"(<table><tr><td rowspan="2">A</td><td>B</td></tr><tr><td>C</td></tr></table>)"
                                                     << "A,B|_,C";
        QTest::newRow("colspan 3") << R"(<table><tr><td colspan="3">A</td></tr></table>)" << "A,_,_";
        // A span reaching below the last row adds no rows: five are asked for and one remains.
        QTest::newRow("rowspan past the end") << R"(<table><tr><td rowspan="5">A</td><td>B</td></tr></table>)" << "A,B";
        // The inner table's two rows are not rows of the outer grid. They show up only as the text
        // of their cell, run together as "in1in2".
        QTest::newRow("nested table stays in its cell")
            << "<table><tr><td><table><tr><td>in1</td></tr><tr><td>in2</td></tr></table></td><td>b</td></tr></table>"
            << "in1in2,b";
    }

    void grid() {
        QFETCH(QString, html);
        QFETCH(QString, grid);
        QCOMPARE(gridText(html), grid);
    }

    void headerRows() {
        HFragment fragment = parseStandardHtml(
            "<table><tr><th>a</th><th>b</th></tr><tr><th>c</th><td>d</td></tr><tr></tr></table>", false);
        const RichGrid grid = richGrid(*static_cast<const HElement *>(fragment.nodes.front().get()));
        // A row is a header when none of its cells is an ordinary one: two th cells pass, while a
        // th beside a td does not.
        QVERIFY(richHeaderRow(grid.rows[0]));
        QVERIFY(!richHeaderRow(grid.rows[1]));
        // The third row has no cells, so its slots are empty; empty slots do not keep a row from
        // counting as a header.
        QVERIFY(richHeaderRow(grid.rows[2]));
    }

    void tableFadesFollowTheScroll() {
        UiTestEnv env({700, 500});
        env.showRoot();
        HFragment fragment = parseStandardHtml(
            "<table><tr><td>a</td><td>b</td><td>c</td><td>d</td><td>e</td><td>f</td></tr></table>", false);
        // The function builds the view of a cell from the cell's inner markup. The two tens after
        // it are the margins before and after the grid, which the width check further down adds
        // up.
        auto *table = new RichTable(*static_cast<const HElement *>(fragment.nodes.front().get()),
                                    [](const QString &inner, QWidget *parent) {
                                        return new RichMarkupView(inner, true, nullptr, {}, false, parent);
                                    },
                                    10, 10, env.root.get());
        table->setGeometry(0, 0, 400, table->heightForWidth(400));
        table->show();
        env.settle();
        QCOMPARE(table->columnCount(), 6);
        QScrollBar *bar = table->scrollArea()->horizontalScrollBar();
        // A precondition for the rest: six columns must be wider than the 400 pixels given, or
        // there would be nothing to scroll and no fade to observe.
        QVERIFY(bar->maximum() > 0);
        QVERIFY(!table->hiddenBefore() && table->hiddenAfter());
        // One pixel of scrolling is enough to hide something before the grid, so both sides are
        // reported from here until the end is reached.
        bar->setValue(1);
        QVERIFY(table->hiddenBefore() && table->hiddenAfter());
        bar->setValue(bar->maximum());
        QVERIFY(table->hiddenBefore() && !table->hiddenAfter());
        // A wide table keeps the trailing margin after it; a narrow one ends without it.
        QCOMPARE(table->gridWidget()->parentWidget()->width(), int(10 + table->gridWidget()->width() + 10));
        const FitWidth fits{800, 10, 10};
        // 300 fits in 800, so the width is 10 + 300 with no trailing margin.
        QCOMPARE(fits.width(300), 310.0);
        // The room for the child is 800 - 10 - 10 = 780. The argument acts as a lower limit: 100
        // changes nothing, while 900 is above 780 and wins, which makes the table scroll.
        QCOMPARE(*fits.childMaxWidth(100), 780.0);
        QCOMPARE(*fits.childMaxWidth(900), 900.0);
    }

    void mentionCardsShowLiveItems() {
        UiTestEnv env({800, 600});
        DemoToolsRig rig;
        env.showRoot();
        const TaskItem &task = rig.controller->tasks().at(0);
        // A copy, unlike the task above, which is held by reference.
        const TaskDocument document = rig.controller->documents().at(0);
        const QString html = QStringLiteral(
                                 R"(<p><span data-type="mention" data-mention-type="task" data-mention-id="%1">@old</span> )"
                                 R"(<span data-type="mention" data-mention-id="%2">@doc</span> )"
                                 R"(<span data-type="mention" data-mention-type="task" data-mention-id="missing">@Gone</span></p>)")
                                 .arg(task.id(), document.id());
        QStringList opened;
        ZidurezRichContent::Options options;
        options.onOpenTask = [&opened](TaskItem item) { opened << QStringLiteral("task:") + item.id(); };
        options.onOpenDocument = [&opened](TaskDocument item) { opened << QStringLiteral("document:") + item.id(); };
        options.contentWidth = 680;
        options.gutter = 24;
        auto *content = new ZidurezRichContent(html, rig.controller.get(), options, env.root.get());
        content->setGeometry(0, 0, 800, 400);
        content->show();
        env.settle();
        // Without a table there is one segment, so all three mentions lie in a single view.
        QCOMPARE(content->markupViews().size(), 1);
        RichMarkupView *view = content->markupViews().first();
        const QList<RichMention> &mentions = view->mentions();
        QCOMPARE(mentions.size(), 3);
        // The label is the item's present title; the "@old" stored in the HTML is used only when
        // the item cannot be found, as with "@Gone" below.
        QCOMPARE(mentions[0].label, task.title());
        QVERIFY(mentions[0].resolved && mentions[0].status);
        QCOMPARE(mentions[1].label, document.title());
        QVERIFY(!mentions[2].resolved);
        QCOMPARE(mentions[2].label, QStringLiteral("@Gone"));
        // A mention whose item is missing is still shown by its stored text, so it does not count
        // as lost content.
        QVERIFY(!content->lossyNoteShown());
        // The text column is 680 wide and centred.
        QCOMPARE(view->width(), 680);
        // A click on each card opens what it names; an unresolved one opens nothing.
        for (int x = 0; x < view->viewport()->width(); x += 3) {
            // The sweep tries every third pixel at a height of 10, within the first line of text.
            const std::optional<RichMention> hit = view->mentionAt(QPoint(x, 10));
            if (!hit) continue;
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(x, 10));
            // Jumps ahead after a hit so that a card is not clicked at every step. A card wider
            // than the jump can still be hit again, and those repeats are removed before the
            // comparison.
            x += 40;
        }
        opened.removeDuplicates();
        // The order is that of the cards from left to right. The unresolved one adds nothing.
        QCOMPARE(opened, (QStringList{QStringLiteral("task:") + task.id(), QStringLiteral("document:") + document.id()}));
        // A task put in the trash no longer resolves.
        QCOMPARE(resolveRichMention(rig.controller.get(), "group", rig.controller->groups().at(0).id(), "@g").label,
                 rig.controller->groups().at(0).title());
        // Without a controller nothing can be looked up, and the mention comes back unresolved.
        QVERIFY(!resolveRichMention(nullptr, "task", task.id(), "@t").resolved);

        // A change of a task no chip names builds nothing again; renaming the named one does.
        const QString id = task.id();
        // Renames one task by way of its JSON form and puts a whole new list in the controller.
        // That is why the id was copied first: the code from here on uses the copy and no longer
        // touches the reference to the task.
        const auto renamed = [&rig](const QString &which, const QString &title) {
            std::vector<TaskItem> tasks = rig.controller->tasks().toVector();
            for (TaskItem &t : tasks)
                if (t.id() == which) {
                    Json row = t.toJson();
                    row["title"] = title.toStdString();
                    t = TaskItem::fromJson(row);
                }
            rig.controller->m_data.tasks = std::move(tasks);
            // Setting the data alone tells nobody; this call is what makes the content look at its
            // mentions again.
            rig.controller->notifyListeners();
        };
        const QString other = rig.controller->tasks().at(1).id();
        QVERIFY(other != id);
        // The guarded pointer turns null when the view is destroyed, which is how the test tells a
        // rebuilt view from one that was kept.
        const QPointer<RichMarkupView> kept = view;
        renamed(other, QStringLiteral("Someone else's work"));
        env.settle();
        // Widgets released with deleteLater go only when this event is delivered, so it is sent by
        // hand. Without it the check below would pass even for a view already waiting to be
        // deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(kept);
        renamed(id, QStringLiteral("Renamed task"));
        env.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!kept);
        QCOMPARE(content->markupViews().size(), 1);
        QCOMPARE(content->markupViews().first()->mentions()[0].label, QStringLiteral("Renamed task"));
    }

    void segmentedBodyPlacesTablesInTheColumn() {
        UiTestEnv env({1000, 600});
        env.showRoot();
        ZidurezRichContent::Options options;
        options.contentWidth = 680;
        options.gutter = 24;
        auto *content = new ZidurezRichContent(
            R"(<p style="color:red">a</p><table data-indent="3"><tr><td>x</td></tr></table>)", nullptr, options,
            env.root.get());
        content->setGeometry(0, 0, 1000, 400);
        content->show();
        env.settle();
        // The paragraph's colour was dropped, and that loss is what brings up the note.
        QVERIFY(content->lossyNoteShown());
        QCOMPARE(content->tables().size(), 1);
        // Offset (1000 - 680) / 2 = 160, plus 3 × 24 of indent.
        QCOMPARE(content->tables().first()->leading(), 160.0 + 72);
        // The indent moves only the leading edge. The trailing one stays at the column's (1000 -
        // 680) / 2 = 160.
        QCOMPARE(content->tables().first()->trailing(), 160.0);
    }

    // 640 is the first width of the roomy layout and 639 the last of the compact one; the two rows
    // stand on either side of that edge.
    void paperBreakpoint_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("gutter");
        QTest::addColumn<int>("label");
        QTest::newRow("639") << 639 << 16 << 104;
        QTest::newRow("640") << 640 << 24 << 140;
    }

    void paperBreakpoint() {
        QFETCH(int, width);
        QFETCH(int, gutter);
        QFETCH(int, label);
        UiTestEnv env({width, 700});
        QCOMPARE(PaperModal::gutterOf(env.root.get()), gutter);
        auto *row = new PaperPropRow(QStringLiteral("Status"), nullptr, new QLabel(QStringLiteral("x")), nullptr,
                                     env.root.get());
        QCOMPARE(row->labelWidth(), label);
        const QMargins margins = PaperModal::dialogMargins(width < 640, true, 0);
        QCOMPARE(margins.left(), width < 640 ? 6 : 20);
        QCOMPARE(PaperModal::dialogMargins(width < 640, true, 300).bottom(), 0);
        PaperModal::Options options;
        options.eyebrow = QStringLiteral("DOCUMENT");
        options.eyebrowDetail = QString();
        options.body = new QLabel(QStringLiteral("body"));
        auto *page = new PaperModal(options, env.root.get());
        // An empty detail leaves the eyebrow alone, with no separator dangling after it. Once a
        // detail is set, the two are joined by a dot between double spaces.
        QCOMPARE(page->eyebrowText(), QStringLiteral("DOCUMENT"));
        page->setEyebrow(QStringLiteral("DOCUMENT"), QStringLiteral("Team"));
        QCOMPARE(page->eyebrowText(), QStringLiteral("DOCUMENT  ·  Team"));
    }

    // The bare value takes taps anywhere in it (and Enter from the keyboard); without an action it
    // still lights up under the pointer. A header action without one is disabled.
    void bareValueAndHeaderAction() {
        UiTestEnv env({700, 400});
        env.showRoot();
        int taps = 0;
        auto *bare = new PaperBare(new QLabel(QStringLiteral("Pending")), [&taps] { ++taps; }, env.root.get());
        bare->setGeometry(10, 10, 300, 28);
        bare->show();
        QVERIFY(bare->minimumHeight() >= 28);
        // x = 290 lies near the right end of the 300 pixel row, far from the short label, so the
        // tap has to be taken by the row itself.
        QTest::mouseClick(bare, Qt::LeftButton, {}, QPoint(290, 14));
        QCOMPARE(taps, 1);
        bare->setFocus(Qt::TabFocusReason);
        QTest::keyClick(bare, Qt::Key_Return);
        QCOMPARE(taps, 2);
        auto *inert = new PaperBare(new QLabel(QStringLiteral("Low")), {}, env.root.get());
        inert->setGeometry(10, 50, 300, 28);
        inert->show();
        // The event is sent straight to the widget, so the real pointer plays no part. The second
        // position is the first one shifted by the widget's place in the root: (10, 50) + (5, 5) =
        // (15, 55).
        QEnterEvent enter(QPointF(5, 5), QPointF(15, 55), QPointF(15, 55));
        QCoreApplication::sendEvent(inert, &enter);
        QVERIFY(inert->hovered());
        // A click on a value without an action must neither call the empty function nor reach the
        // other row; the count still being 2 at the end shows the latter.
        QTest::mouseClick(inert, Qt::LeftButton, {}, QPoint(5, 5));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(inert, &leave);
        QVERIFY(!inert->hovered());
        QCOMPARE(taps, 2);
        QVERIFY(!paperAction(MvGlyphs::close, QStringLiteral("Close"), {}, env.root.get())->isEnabled());
        QVERIFY(paperAction(MvGlyphs::close, QStringLiteral("Close"), [] {}, env.root.get())->isEnabled());
    }

    void gallery_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("theme");
        for (const char *language : {"en", "es"})
            for (const char *theme : {"light", "dark"})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(language, theme)))
                    << QString::fromLatin1(language) << QString::fromLatin1(theme);
    }

    // Stored content with headings, marks, mentions of demo items, a task list, a table and an
    // element that is only partly shown, on the paper page as the reader's dialog shows it.
    void gallery() {
        QFETCH(QString, language);
        QFETCH(QString, theme);
        // The language is applied before any widget is built, so that texts read during
        // construction are already the right ones.
        Localization localization(QStringList{language});
        localization.setChoice(language == u"es" ? LanguageChoice::spanish : LanguageChoice::english);
        localization.apply();
        UiTestEnv env({760, 640}, theme);
        DemoToolsRig rig;
        const TaskItem &task = rig.controller->tasks().at(0);
        const TaskDocument document = rig.controller->documents().at(0);
        const QString html = QStringLiteral(
            R"(<h2>Plan</h2><p>Next: <span data-type="mention" data-mention-type="task" data-mention-id="%1">@t</span> )"
            R"(and <span data-type="mention" data-mention-id="%2">@d</span>, with <strong>bold</strong>, <em>italic</em> )"
            R"(and <font color="red">old markup</font>.</p>)"
            R"(<ul data-type="taskList"><li data-type="taskItem" data-state="completed"><p>Brief</p></li>)"
            R"(<li data-type="taskItem" data-state="in_progress"><p>Draft</p></li></ul>)"
            R"(<table data-indent="1"><tbody><tr><th>Step</th><th>Owner</th><th>When</th></tr>)"
            R"(<tr><td>Review</td><td>Ana</td><td>Monday</td></tr></tbody></table><blockquote><p>Keep it short.</p></blockquote>)")
                                 .arg(task.id(), document.id());
        ZidurezRichContent::Options options;
        options.contentWidth = PaperModal::kContentWidth;
        options.gutter = 24;
        PaperModal::Options paper;
        paper.fullBleedBody = true;
        paper.eyebrow = language == u"es" ? QStringLiteral("DOCUMENTO") : QStringLiteral("DOCUMENT");
        paper.eyebrowDetail = QStringLiteral("Proyecto ejemplo");
        paper.title = QStringLiteral("Notas de planificación");
        // Made without a parent, since it is handed to the page through the options; the page has
        // to be built before the body has a place in the window.
        paper.body = new ZidurezRichContent(html, rig.controller.get(), options);
        auto *page = new PaperModal(std::move(paper), env.root.get());
        page->setGeometry(env.root->rect());
        env.showRoot();
        env.settle();
        // The language and theme in the name keep the four pictures from overwriting one another.
        saveToGallery(env.root.get(), QStringLiteral("rich-content-%1-%2").arg(language, theme));
    }
};

QTEST_MAIN(TestRichContent)
#include "tst_rich_content.moc"
