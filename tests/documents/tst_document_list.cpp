// The documents library's list rules: search, filters, order, Flow, task references, preview and
// date, and the scanners of stored HTML against the patterns they stand for, also on inputs that
// make a backtracking matcher run for minutes.

#include "app/features/history_repository.h"
#include "app/l10n/localization.h"
#include "app/state/documents/back_references.h"
#include "app/state/documents/document_list.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace zidurez;
using namespace zidurez::document_list;

namespace {

// Every document starts with its id as title, and the keys of `extra` are written over these
// defaults. A test that gives no title can thus search by id, and one that gives no dates gets a
// document without any.
TaskDocument doc(const QString &id, Json extra = Json::object()) {
    Json map = {{"id", id.toStdString()}, {"userId", "u1"}, {"title", id.toStdString()}};
    for (auto &[key, value] : extra.items())
        map[key] = value;
    return TaskDocument::fromJson(map);
}

// Keeps the order of the input, so a comparison with the expected ids checks sorting as well as
// membership.
QStringList ids(const std::vector<TaskDocument> &documents) {
    QStringList out;
    for (const TaskDocument &d : documents)
        out << d.id();
    return out;
}

// What the scanners must give, by the patterns themselves (fine on small inputs).
QStringList regexMentions(const QString &html) {
    // One alternative for each order of the two attributes. `[^>]*` keeps both inside one tag, and
    // being greedy it pairs a type with the last id before the next `>`. An empty id does not
    // match.
    static const QRegularExpression mention(
        QStringLiteral(R"re(data-mention-type="task"[^>]*data-mention-id="([^"]+)"|data-mention-id="([^"]+)"[^>]*data-mention-type="task")re"));
    QStringList out;
    auto it = mention.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Just one of the two groups takes part in a match; the start of the other is -1. Repeated
        // ids are kept here, since dropping them is the work of `documentTaskIds`.
        out << (m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2));
    }
    return out;
}

// The steps must run in this order: whole script and style blocks, the remaining tags, entities,
// white space, and the cut last.
QString regexPreview(QString html) {
    // `\b` keeps `<scripts>` from counting as a script, and `\1` asks for a closing tag of the
    // same name. Caseless matching here follows Unicode, where U+017F equals s, while the scanner
    // folds A-Z only; inputs compared against this pattern must therefore not contain that letter.
    static const QRegularExpression scripts(QStringLiteral(R"re(<(script|style)\b[^>]*>[\s\S]*?</\1>)re"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    html.replace(scripts, QString());
    // A tag becomes a space, so that `<p>a</p><p>b</p>` reads "a b" and not "ab". A `<` with no
    // `>` after it stays as text.
    html.replace(tags, QStringLiteral(" "));
    html.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    // Decoded only after the tags are gone; otherwise the text `&lt;b&gt;` would turn into a tag
    // and vanish from the preview.
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    html.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    html.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    html.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    // The ampersand comes last, so that nothing is decoded twice: `&amp;lt;` ends as `&lt;`. Done
    // first, it would end as `<`.
    html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    QString out;
    for (const QChar c : html) {
        // A run of white space gives one space, and none at the start, so at most one is left to
        // chop at the end.
        if (isScriptSpace(c)) {
            if (!out.isEmpty() && !out.endsWith(u' '))
                out.append(u' ');
        } else {
            out.append(c);
        }
    }
    if (out.endsWith(u' '))
        out.chop(1);
    // The cut counts UTF-16 units after the white space is collapsed, so indentation in the markup
    // uses up none of the 120.
    return out.left(120);
}

QString repeat(const QString &piece, int times) {
    QString out;
    // Reserved up front because the callers build strings of about a million characters.
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out.append(piece);
    return out;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and finds a slot's rows by the
// suffix `_data`. A test and its data slot must be renamed together, or the test runs without its
// rows.
class TestDocumentList : public QObject {
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void filters_data();
    void filters();
    void order();
    void missingWorkflow_data();
    void missingWorkflow();
    void taskReferences_data();
    void taskReferences();
    void preview_data();
    void preview();
    void dateLabel();
    void scannersAgreeWithPatterns();
    void hostileInputs();
    void backReferences_data();
    void backReferences();
    void backReferencesBenchmark();
    void historyPage();
};

void TestDocumentList::search_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("matches");
    // A query without tokens sets no condition, so it matches.
    QTest::newRow("spaces only") << QStringLiteral("   ") << QStringList{QStringLiteral("x")} << true;
    // Tokens are looked up one by one and ignoring case, and each may be found in another field:
    // "plan" in "Planning", "q3" in "Q3 roadmap".
    QTest::newRow("tokens across fields") << QStringLiteral("Plan  q3")
                                          << QStringList{QStringLiteral("Q3 roadmap"), QStringLiteral("Planning")} << true;
    QTest::newRow("no-break space splits") << QStringLiteral("plan\u00a0q3")
                                           << QStringList{QStringLiteral("Q3"), QStringLiteral("planning")} << true;
    // "plan" is found but "zz" is not, and one missing token is enough to fail.
    QTest::newRow("one token missing") << QStringLiteral("plan zz") << QStringList{QStringLiteral("planning")} << false;
    QTest::newRow("no accent folding") << QStringLiteral("e") << QStringList{QStringLiteral("é")} << false;
    QTest::newRow("inside a word") << QStringLiteral("ANN") << QStringList{QStringLiteral("planning")} << true;
}

void TestDocumentList::search() {
    QFETCH(QString, query);
    QFETCH(QStringList, fields);
    QFETCH(bool, matches);
    QCOMPARE(matchesDocumentSearch(query, fields), matches);
}

void TestDocumentList::filters_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("favorites");
    QTest::addColumn<bool>("notInFlow");
    QTest::addColumn<QStringList>("tags");
    // The ids are compared in order, so these rows also check that the filtered list comes out
    // sorted. With no filter the favourite d4 leads although it dates from 2020, then d1, d2 and
    // d3 follow from March back to January.
    QTest::addColumn<QStringList>("expected");
    // d1 "Q3 roadmap" in g1 "Planning" with tags a,b; d2 mentions content only; d3 no tag list; d4 favourite.
    QTest::newRow("none") << QString() << QString() << false << false << QStringList() << QStringList{"d4", "d1", "d2", "d3"};
    // "plan" occurs only in the group name "Planning" and "q3" only in the title, so d1 matches
    // through both together.
    QTest::newRow("tokens in title and group") << QStringLiteral("Plan  q3") << QString() << false << false << QStringList()
                                               << QStringList{"d1"};
    QTest::newRow("content is not searched") << QStringLiteral("secret") << QString() << false << false << QStringList()
                                             << QStringList();
    // Both d1 and d4 carry tag a, whose name is "Alpha"; the search sees the name looked up for
    // the tag.
    QTest::newRow("tag name searched") << QStringLiteral("alpha") << QString() << false << false << QStringList()
                                       << QStringList{"d4", "d1"};
    // The group of d2 is "gone", which has no entry in the table of names. The document must still
    // be found by its title.
    QTest::newRow("missing group name still searches title") << QStringLiteral("d2") << QString() << false << false
                                                             << QStringList() << QStringList{"d2"};
    QTest::newRow("two tags AND") << QString() << QString() << false << false << QStringList{"a", "b"} << QStringList{"d1"};
    // d1 has tag a but not c, and d4 has only a, so neither meets both.
    QTest::newRow("one of two tags") << QString() << QString() << false << false << QStringList{"a", "c"} << QStringList();
    QTest::newRow("group") << QString() << QStringLiteral("g1") << false << false << QStringList() << QStringList{"d1"};
    QTest::newRow("favourites") << QString() << QString() << true << false << QStringList() << QStringList{"d4"};
    // Only d2 refers to tasks of which none is in Flow: its content mentions t9. The linked task
    // t1 of d1 is in Flow, and d3 and d4 refer to no task, which does not count as missing.
    QTest::newRow("not in Flow") << QString() << QString() << false << true << QStringList() << QStringList{"d2"};
}

void TestDocumentList::filters() {
    QFETCH(QString, query);
    QFETCH(QString, group);
    QFETCH(bool, favorites);
    QFETCH(bool, notInFlow);
    QFETCH(QStringList, tags);
    QFETCH(QStringList, expected);
    const std::vector<TaskDocument> documents = {
        doc("d1", {{"title", "Q3 roadmap"}, {"linkedGroupIds", {"g1"}}, {"tagIds", {"a", "b"}},
                   {"updatedAt", "2026-03-01T00:00:00Z"}, {"linkedTaskIds", {"t1"}}}),
        doc("d2", {{"content", "<p>secret</p><span data-mention-type=\"task\" data-mention-id=\"t9\"></span>"},
                   {"linkedGroupIds", {"gone"}}, {"tagIds", Json::array()}, {"updatedAt", "2026-02-01T00:00:00Z"}}),
        doc("d3", {{"updatedAt", "2026-01-01T00:00:00Z"}}),
        doc("d4", {{"isFavorite", true}, {"tagIds", {"a"}}, {"updatedAt", "2020-01-01T00:00:00Z"}}),
    };
    DocumentFilters filters;
    filters.query = query;
    // An empty group column means no group filter, so the field is left at its default instead of
    // asking for a group with an empty id.
    if (!group.isEmpty())
        filters.groupId = group;
    filters.favoritesOnly = favorites;
    filters.notInFlowOnly = notInFlow;
    filters.tagIds = QSet<QString>(tags.begin(), tags.end());
    const QHash<QString, QString> groupNames = {{"g1", "Planning"}};
    const QHash<QString, QString> tagNames = {{"a", "Alpha"}, {"b", "Beta"}};
    // The last argument is the set of tasks in Flow; t1 is the one that d1 links to.
    QCOMPARE(ids(filterDocuments(documents, filters, groupNames, tagNames, {"t1"})), expected);
}

void TestDocumentList::order() {
    // Four documents share this time, so their order shows how ties are settled: favourites first,
    // and within each kind the order of the input.
    const Json same = "2026-05-01T10:00:00Z";
    const std::vector<TaskDocument> documents = {
        doc("plain1", {{"updatedAt", same}}),
        doc("fav1", {{"isFavorite", true}, {"updatedAt", same}}),
        doc("plain2", {{"updatedAt", same}, {"isFavorite", false}}),
        doc("fav2", {{"isFavorite", true}, {"updatedAt", same}}),
        doc("oldFav", {{"isFavorite", true}, {"updatedAt", "2020-01-01T00:00:00Z"}}),
        // Present but unparsable: time 0, no fall back to the valid creation time.
        doc("bad", {{"updatedAt", "soon"}, {"createdAt", "2030-01-01T00:00:00Z"}}),
        doc("created", {{"createdAt", "2026-01-01T00:00:00Z"}}),
    };
    // A favourite from 2020 still comes before plain documents from 2026. "created" has no update
    // time and is placed by its creation time; "bad" counts as time 0 and goes last.
    QCOMPARE(ids(sortDocuments(documents)),
             (QStringList{"fav1", "fav2", "oldFav", "plain1", "plain2", "created", "bad"}));
    // Index 5 is the document "bad" above; a document inserted before it moves the index.
    QCOMPARE(documentTime(documents[5]), qint64(0));
    // Half a millisecond before the epoch must give -1. Rounding towards zero would give 0, the
    // same value as a time that cannot be parsed.
    QCOMPARE(documentTime(doc("pre", {{"updatedAt", "1969-12-31T23:59:59.999500Z"}})), qint64(-1));
}

void TestDocumentList::missingWorkflow_data() {
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QStringList>("flow");
    QTest::addColumn<bool>("missing");
    // Left without its closing brace on purpose: each row adds either `}` or one more key and then
    // the brace. The two mentions put their attributes in opposite order, so both forms are
    // covered.
    const QString two = QStringLiteral(R"({"content": "<span data-mention-type=\"task\" data-mention-id=\"t1\"></span><span data-mention-id=\"t2\" data-mention-type=\"task\"></span>")");
    // Neither task is in Flow, yet the document's own flag turns the check off.
    QTest::newRow("muted") << two + QStringLiteral(R"(, "skipWorkflowCheck": true})") << QStringList() << false;
    QTest::newRow("no tasks") << QStringLiteral("{}") << QStringList() << false;
    // One referenced task in Flow is enough, although t1 is not.
    QTest::newRow("one of two in Flow") << two + QStringLiteral("}") << QStringList{"t2"} << false;
    QTest::newRow("neither in Flow") << two + QStringLiteral("}") << QStringList{"t9"} << true;
    // Linked tasks count just as mentions in the content do.
    QTest::newRow("linked task in Flow") << QStringLiteral(R"({"linkedTaskIds": ["t3"]})") << QStringList{"t3"} << false;
}

void TestDocumentList::missingWorkflow() {
    QFETCH(QString, extra);
    QFETCH(QStringList, flow);
    QFETCH(bool, missing);
    const Json json = Json::parse(extra.toStdString());
    QCOMPARE(documentMissingWorkflow(doc("d", json), QSet<QString>(flow.begin(), flow.end())), missing);
}

void TestDocumentList::taskReferences_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("expected");
    // The test links every document to t2. The content mentions t1 and then t2, and the second t2
    // is dropped because the link already gave it.
    QTest::newRow("linked first, then mentions") << QStringLiteral(R"(<span data-mention-type="task" data-mention-id="t1">a</span><span data-mention-type="task" data-mention-id="t2">b</span>)")
                                                 << QStringList{"t2", "t1"};
    QTest::newRow("id before type") << QStringLiteral(R"(<span data-mention-id="t7" class="m" data-mention-type="task">)")
                                    << QStringList{"t2", "t7"};
    // The type and the id stand in different tags with a `>` between them, so they do not form a
    // mention.
    QTest::newRow("split over two tags") << QStringLiteral(R"(<span data-mention-type="task"></span><span data-mention-id="t7">)")
                                         << QStringList{"t2"};
    QTest::newRow("document mention") << QStringLiteral(R"(<span data-mention-type="document" data-mention-id="d7">)")
                                      << QStringList{"t2"};
    QTest::newRow("upper case is not a mention") << QStringLiteral(R"(<span DATA-MENTION-TYPE="task" data-mention-id="t7">)")
                                                 << QStringList{"t2"};
}

void TestDocumentList::taskReferences() {
    QFETCH(QString, content);
    QFETCH(QStringList, expected);
    // The link to t2 is why t2 leads every expected list; a row that expects t2 alone shows that
    // its content gave nothing.
    const TaskDocument d = doc("d", {{"linkedTaskIds", {"t2"}}, {"content", content.toStdString()}});
    QCOMPARE(documentTaskIds(d), expected);
}

void TestDocumentList::preview_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    QTest::newRow("escaped entity, script, no-break space")
        << QStringLiteral("<p>A&amp;lt;b</p><script>var x = 1;</script><p>c&nbsp;d</p>") << QStringLiteral("A&lt;b c d");
    QTest::newRow("style of other case") << QStringLiteral("<STYLE type=x>p{}</style>x") << QStringLiteral("x");
    // `</style>` does not close `<script>`, so no block is removed. Both count as ordinary tags
    // and turn into spaces, which leaves "a b".
    QTest::newRow("closing must match") << QStringLiteral("<script>a</style>b") << QStringLiteral("a b");
    QTest::newRow("no word boundary") << QStringLiteral("<scripts>a</scripts>") << QStringLiteral("a");
    // Of the numeric entities only `&#39;` is decoded; `&#38;` stays as written.
    QTest::newRow("numeric entity stays") << QStringLiteral("&#38; &quot;q&quot; &#39;") << QStringLiteral("&#38; \"q\" '");
    QTest::newRow("121 cut") << QString(121, u'x') << QString(120, u'x');
    QTest::newRow("120 whole") << QString(120, u'x') << QString(120, u'x');
    QTest::newRow("unclosed tag stays") << QStringLiteral("a < b") << QStringLiteral("a < b");
    // Names fold as a browser's tokenizer folds them, A-Z only: a long s is no s.
    QTest::newRow("long s ends no style") << QStringLiteral("<style>a</\u017Ftyle>b</style>c") << QStringLiteral("c");
    QTest::newRow("long s opens no script") << QStringLiteral("<\u017Fcript>a</script>b") << QStringLiteral("a b");
}

void TestDocumentList::preview() {
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(documentPreview(html), expected);
}

void TestDocumentList::dateLabel() {
    // An update time that is present but unreadable gives an empty label and does not fall back to
    // the creation time, the same rule as in the sort order.
    QVERIFY(documentDateLabel(doc("d", {{"updatedAt", "nope"}, {"createdAt", "2026-01-01T00:00:00Z"}}), Language::english)
                .isEmpty());
    QVERIFY(documentDateLabel(doc("d"), Language::english).isEmpty());
    // Noon UTC is still 15 March in local zones from UTC-12 to just under UTC+12, so the checks do
    // not hang on the zone of the machine.
    const QString english = documentDateLabel(doc("d", {{"createdAt", "2026-03-15T12:00:00Z"}}), Language::english);
    QVERIFY2(english.contains(QStringLiteral("2026")) && english.contains(QStringLiteral("Mar")), qPrintable(english));
    const QString spanish = documentDateLabel(doc("d", {{"createdAt", "2026-03-15T12:00:00Z"}}), Language::spanish);
    QVERIFY2(spanish.contains(QStringLiteral("mar")) && spanish.contains(QStringLiteral("15")), qPrintable(spanish));
}

// Random small documents built from the pieces the patterns care about: the scanners give what the
// patterns give.
void TestDocumentList::scannersAgreeWithPatterns() {
    // Some pieces are deliberately broken, such as an id attribute whose quote is left open. A
    // task type, that piece, `>` and `"` in a row give the id ">", because an id runs to the next
    // quote even across a `>`.
    const QStringList pieces = {QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<script>"),
                                QStringLiteral("<SCRIPT a>"), QStringLiteral("</script>"), QStringLiteral("</Script>"),
                                QStringLiteral("<style>"), QStringLiteral("</style>"), QStringLiteral("<scripts"),
                                QStringLiteral("script"), QStringLiteral("a"), QStringLiteral(" "),
                                QStringLiteral("\u00a0"), QStringLiteral("&amp;"), QStringLiteral("&lt;"),
                                QStringLiteral("&nbsp;"), QStringLiteral("\""), QStringLiteral("x"),
                                QStringLiteral(R"(data-mention-type="task")"), QStringLiteral(R"(data-mention-id=")"),
                                QStringLiteral(R"(data-mention-id="t1")"), QStringLiteral(R"(data-mention-type="doc")"),
                                QStringLiteral("data-mention-")};
    // A fixed seed repeats the same documents on every run, so a failure can be reproduced.
    QRandomGenerator random(46);
    for (int round = 0; round < 4000; ++round) {
        QString html;
        const int length = 1 + int(random.bounded(14));
        for (int i = 0; i < length; ++i)
            html += pieces.at(int(random.bounded(pieces.size())));
        // The lists are compared whole, so the scanner must also keep repeated ids, as the pattern
        // does.
        QCOMPARE(mentionedTaskIds(html), regexMentions(html));
        QCOMPARE(documentPreview(html), regexPreview(html));
    }
}

// Inputs on which a backtracking matcher takes minutes: each scan ends at once with the result the
// pattern gives.
void TestDocumentList::hostileInputs() {
    QElapsedTimer timer;
    timer.start();
    // Without a single `>`, a matcher that starts afresh at each `<` reads to the end each time,
    // about 2^39 steps for this input.
    const QString lessThans(1 << 20, u'<');
    QCOMPARE(documentPreview(lessThans), QString(120, u'<'));
    QVERIFY(mentionedTaskIds(lessThans).isEmpty());

    const QString scripts = repeat(QStringLiteral("<script>"), 100000);
    // No block is ever closed, so each `<script>` is an ordinary tag and becomes a space, and the
    // spaces collapse to nothing.
    QCOMPARE(documentPreview(scripts), QString());
    // Now the first opening tag pairs with the only closing one, and everything up to it is
    // removed, "ab" included.
    QCOMPARE(documentPreview(scripts + QStringLiteral("ab</script>c")), QStringLiteral("c"));

    const QString types = QStringLiteral("<span ") + repeat(QStringLiteral(R"(data-mention-type="task" )"), 42000);
    // Each piece is 25 characters, so 42,000 of them and the 6 of `<span ` make 1,050,006, just
    // over 2^20 = 1,048,576. The check guards this size if the piece is edited.
    QVERIFY(types.size() >= (1 << 20));
    QVERIFY(mentionedTaskIds(types + QStringLiteral(">")).isEmpty());
    // One id for 42,000 types: the match begins at the first type and takes in the rest on its way
    // to the id.
    QCOMPARE(mentionedTaskIds(types + QStringLiteral(R"(data-mention-id="t5">)")), QStringList{"t5"});
    const QString idsFirst = repeat(QStringLiteral(R"(data-mention-id="x" )"), 40000);
    // The mirror case: ids that wait for a type which never comes.
    QVERIFY(mentionedTaskIds(idsFirst + QStringLiteral(">")).isEmpty());
    // Ten seconds is generous for the sanitizers' build; a backtracking matcher needs far more.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
}

namespace {

TaskItem backRefTask(const QString &id, const QString &title, std::optional<QString> content,
                     std::optional<QString> description = std::nullopt) {
    Json map = {{"id", id.toStdString()}, {"userId", "u1"}, {"title", title.toStdString()}, {"status", "pending"}};
    // A text that is not given leaves its key out of the JSON, which differs from a key with an
    // empty string.
    if (content) map["content"] = content->toStdString();
    if (description) map["description"] = description->toStdString();
    return TaskItem::fromJson(map);
}

// The chip names the type "task" even when a test puts a document's id in it, so the rows for d2
// show that a reference is found by its id, not by the type in the markup.
QString backRefChip(const QString &id) {
    return QStringLiteral("<p><span data-type=\"mention\" data-mention-type=\"task\" data-mention-id=\"%1\">@x</span></p>").arg(id);
}

} // namespace

void TestDocumentList::backReferences_data() {
    QTest::addColumn<QString>("targetId");
    QTest::addColumn<QString>("targetType");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("language");
    // The lists below: documents d1 (mentions t1), d2 (mentions itself and t10), d3 (blank title,
    // mentions t1); tasks t1 (mentions itself), t2 (description mentions t1), t3 (content and
    // description mention t1), t4 (mentions d2).
    QTest::newRow("documents first, then tasks; a task counts once")
        << "t1" << "task" << QStringList{"document:d1:D1", "document:d3:Untitled", "task:t2:T2", "task:t3:T3"} << "en";
    // Chips for t1 and t10 begin like one for "t", but the quote that closes the attribute ends
    // the id, so neither matches.
    QTest::newRow("an id that merely starts with the target does not count") << "t" << "task" << QStringList{} << "en";
    QTest::newRow("a longer id is its own target") << "t10" << "task" << QStringList{"document:d2:D2"} << "en";
    QTest::newRow("a document mentioning itself is left out") << "d2" << "document" << QStringList{"task:t4:T4"} << "en";
    // Only an item with the same kind and the same id is left out. Asked for as a task, d2 is
    // another item, so document d2 and its mention of itself are listed.
    QTest::newRow("the same id as another kind is not the item itself") << "d2" << "task"
                                                                        << QStringList{"document:d2:D2", "task:t4:T4"} << "en";
    QTest::newRow("an empty target") << "" << "task" << QStringList{} << "en";
    QTest::newRow("a blank title reads in the language of the moment")
        << "t1" << "task" << QStringList{"document:d1:D1", "document:d3:Sin título", "task:t2:T2", "task:t3:T3"} << "es";
}

void TestDocumentList::backReferences() {
    QFETCH(QString, targetId);
    QFETCH(QString, targetType);
    QFETCH(QStringList, expected);
    QFETCH(QString, language);
    // Applied before the lookup, because the blank title of d3 is replaced by a translated word
    // while the references are gathered.
    Localization localization({language});
    localization.apply();
    const SharedList<TaskDocument> documents(std::vector<TaskDocument>{
        doc("d1", {{"title", "D1"}, {"content", backRefChip("t1").toStdString()}}),
        doc("d2", {{"title", "D2"}, {"content", (backRefChip("d2") + backRefChip("t10")).toStdString()}}),
        doc("d3", {{"title", "  "}, {"content", backRefChip("t1").toStdString()}})});
    const SharedList<TaskItem> tasks(std::vector<TaskItem>{
        backRefTask("t1", "T1", backRefChip("t1")), backRefTask("t2", "T2", QStringLiteral("<p>no</p>"), backRefChip("t1")),
        backRefTask("t3", "T3", backRefChip("t1"), backRefChip("t1")), backRefTask("t4", "T4", backRefChip("d2"))});
    QStringList got;
    // Kind, id and title are joined into one string, so a single comparison covers all three and
    // the order.
    for (const BackReference &ref : backReferencesTo(targetId, targetType, documents, tasks))
        got << ref.kind + u':' + ref.id + u':' + ref.title;
    QCOMPARE(got, expected);
}

// The scan over a large workspace against one plain indexOf pass over the same texts, in the same
// run: the scan adds no cost of its own beyond the search.
void TestDocumentList::backReferencesBenchmark() {
    // The 7,000 items share 64 different texts, which saves building a new 20 KB text for each
    // one.
    constexpr int kTexts = 64;
    QStringList texts;
    for (int i = 0; i < kTexts; ++i) {
        QString text;
        text.reserve(20 * 1024);
        while (text.size() < 20 * 1024)
            text += QStringLiteral("<p>Paragraph %1 with <span data-type=\"mention\" data-mention-type=\"task\" "
                                   "data-mention-id=\"task-%2\">@Task</span> and words.</p>")
                        .arg(i)
                        .arg(text.size() % 997);
        texts << text;
    }
    std::vector<TaskDocument> documents;
    for (int i = 0; i < 2000; ++i)
        documents.push_back(doc(QStringLiteral("doc-%1").arg(i), {{"content", texts.at(i % kTexts).toStdString()}}));
    std::vector<TaskItem> tasks;
    for (int i = 0; i < 5000; ++i)
        tasks.push_back(backRefTask(QStringLiteral("task-x%1").arg(i), QStringLiteral("T"), texts.at(i % kTexts)));
    const SharedList<TaskDocument> documentList(std::move(documents));
    const SharedList<TaskItem> taskList(std::move(tasks));
    // No text holds this id, so every search has to read to the end. The attribute name before it
    // is found in each paragraph, which gives the search many near hits, as in real content.
    const QString target = QStringLiteral("nowhere-1");
    const QString needle = QStringLiteral("data-mention-id=\"") + target + u'"';
    // The fastest of three rounds is kept on each side, so a pause of the machine in one round
    // does not decide the ratio.
    qint64 bestScan = std::numeric_limits<qint64>::max();
    qint64 bestPass = std::numeric_limits<qint64>::max();
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QList<BackReference> refs = backReferencesTo(target, QStringLiteral("task"), documentList, taskList);
        bestScan = std::min(bestScan, timer.nsecsElapsed());
        QVERIFY(refs.isEmpty());
        timer.restart();
        int hits = 0;
        // The hits are added up and checked below, so the result of the pass is used and the loop
        // cannot be optimized away.
        for (const TaskDocument &d : documentList) hits += d.content().indexOf(needle) >= 0;
        // A task is read twice when its content holds nothing: content, then description.
        for (const TaskItem &t : taskList) hits += t.content()->indexOf(needle) >= 0;
        bestPass = std::min(bestPass, timer.nsecsElapsed());
        QCOMPARE(hits, 0);
    }
    // The lower bound of 1 avoids a division by zero if the clock reports no time for the pass.
    const double ratio = double(bestScan) / double(std::max<qint64>(1, bestPass));
    qInfo("backReferencesTo over 2,000 documents and 5,000 tasks of 20 KB: %.1f ms; one indexOf pass: %.1f ms; "
          "ratio %.2f",
          bestScan / 1e6, bestPass / 1e6, ratio);
    // A ratio within one run holds on slow and fast machines alike, where a fixed number of
    // milliseconds would not.
    QVERIFY2(ratio <= 1.5, qPrintable(QStringLiteral("ratio %1").arg(ratio)));
}

void TestDocumentList::historyPage() {
    // 45 versions, newest first, plus the entries that must be skipped.
    Json versions = Json::array();
    // v0 to v44 get the minutes 00 to 44, so the latest is last in the input. That v44 comes out
    // first below shows that `fromJson` sorts by time. The minute is padded to two digits to stay
    // a valid time.
    for (int i = 0; i < 45; ++i)
        versions.push_back(Json{{"versionKey", QStringLiteral("v%1").arg(i).toStdString()},
                                {"savedAt", QStringLiteral("2026-03-01T10:%1:00Z").arg(i, 2, 10, QLatin1Char('0')).toStdString()},
                                {"title", "T"}});
    // The key v3 is already taken, so this entry is dropped even though its date is later: the
    // first entry with a key wins.
    versions.push_back(Json{{"versionKey", "v3"}, {"savedAt", "2026-12-01T10:00:00Z"}, {"title", "repeated"}});
    // Three entries that are skipped without failing the page: a time that cannot be read, an
    // empty key and a value that is no object.
    versions.push_back(Json{{"versionKey", "bad"}, {"savedAt", "yesterday"}});
    versions.push_back(Json{{"versionKey", ""}, {"savedAt", "2026-03-01T10:00:00Z"}});
    versions.push_back(Json("not an object"));
    // Surrounding spaces are trimmed from the status and the name. The blank `actorUserId` counts
    // as absent, so the id comes from the `actor` object. The date in 2025 makes this the oldest
    // version and puts it last.
    versions.push_back(Json{{"versionKey", "a1"}, {"savedAt", "2025-01-01T00:00:00Z"}, {"status", "  in-progress "},
                            {"actorUserId", " "}, {"actor", Json{{"id", "u9"}, {"name", " Ana "}}}});
    const ResourceHistoryPage page =
        ResourceHistoryPage::fromJson(Json{{"versions", versions}, {"updatedAt", "2026-03-02T00:00:00Z"}});
    // The 45 versions of the loop and a1; the other four entries are gone.
    QCOMPARE(page.versions.size(), 46);
    QCOMPARE(page.versions.first().versionKey, QStringLiteral("v44"));
    QCOMPARE(page.versions.last().versionKey, QStringLiteral("a1"));
    for (const ResourceVersion &v : page.versions)
        QVERIFY(v.title != QLatin1String("repeated"));
    const ResourceVersion &actor = page.versions.last();
    QCOMPARE(actor.status, std::optional<QString>(QStringLiteral("in-progress")));
    QCOMPARE(actor.actorId, std::optional<QString>(QStringLiteral("u9")));
    QCOMPARE(actor.actorName, std::optional<QString>(QStringLiteral("Ana")));
    QCOMPARE(page.updatedAt, std::optional<QString>(QStringLiteral("2026-03-02T00:00:00Z")));
    // "versions" that is not a list gives none; data that is not an object fails.
    QVERIFY(ResourceHistoryPage::fromJson(Json{{"versions", "x"}}).versions.isEmpty());
    QVERIFY_THROWS_EXCEPTION(std::exception, ResourceHistoryPage::fromJson(Json::array()));
    // The id is encoded as a form value: the space becomes `+` and the ampersand `%26`. A bare `&`
    // would end the id at "a b" and start another parameter.
    QCOMPARE(ResourceHistoryRepository::loadPath(QStringLiteral("task"), QStringLiteral("a b&c")),
             QStringLiteral("/api/collaboration/history?type=task&id=a+b%26c"));
}

// Runs on a `QCoreApplication`, so the tests need no display; a test that creates widgets cannot
// be added here. The moc file is included below because the class with `Q_OBJECT` is declared in
// this source file.
QTEST_GUILESS_MAIN(TestDocumentList)
#include "tst_document_list.moc"
