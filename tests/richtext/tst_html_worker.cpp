// The system's HTML5 parser in its worker process, a real one: a text the parser aborts on, a
// worker killed in the middle of a request, one that stops, one that answers garbage, each fails
// that one request at every entry point (the document unreadable, nothing of it read as markup),
// and the next request gets a fresh worker. The program's own dialect never asks the worker; an
// answer that is none is refused whatever it claims; the worker ends itself past its CPU time.

#include "app/editor/native/codec/html_arena.h"
#include "app/editor/native/codec/html_nesting.h"
#include "app/editor/native/codec/html_parse_wire.h"
#include "app/editor/native/codec/html_parse_worker.h"
#include "app/editor/native/codec/html_tree.h"
#include "app/editor/native/codec/html_writer.h"
#include "app/editor/native/codec/opaque.h"
#include "app/editor/native/codec/task_content_gate.h"
#include "app/editor/native/codec/tiptap_html_codec.h"
#include "app/presentation/documents/rich_content.h"
#include "app/presentation/groups/group_documents_strip.h"

#include <QProcess>
#include <QtTest>

#include <gumbo.h>

#include <csignal>
#include <functional>
#include <thread>

using namespace zidurez;

namespace {

HtmlParseWorker &worker() { return HtmlParseWorker::shared(); }

// A text the fast parser leaves to the HTML5 parser, which reads it.
const QString kOrdinary = QStringLiteral("<p>a <font>b</font> c</p>");

// The system's parser (libgumbo 0.10.1) asserts on these: it resets its insertion mode by tag
// without namespace, so a MathML or SVG select, td or th open in a table sends it looking for an
// HTML one that is not there.
const QString kMathSelect = QStringLiteral("<table><math><select><mi><select><table>");
const QString kSvgCell = QStringLiteral("<table><svg><td><title><select></table>");

enum class Trouble { text, killed, stopped, garbage };

struct Entry {
    const char *name;
    // Which request of the entry point the trouble meets (the first is the parse of the text).
    int request;
    std::function<bool(const QString &)> unreadable;
};

unsigned childrenOfRoot(const StoredHtmlTree &tree) { return tree.output()->root->v.element.children.length; }

const std::vector<Entry> &entries() {
    static const std::vector<Entry> list = {
        {"tree in a body", 1, [](const QString &h) { const StoredHtmlTree t(h); return t.unreadable() && childrenOfRoot(t) == 0; }},
        {"tree in a div", 1,
         [](const QString &h) { const StoredHtmlTree t(h, QStringLiteral("div")); return t.unreadable() && childrenOfRoot(t) == 0; }},
        {"tree of a document", 1,
         [](const QString &h) { const StoredHtmlTree t(h, QString()); return t.unreadable() && childrenOfRoot(t) == 0; }},
        {"tree as it stands", 1,
         [](const QString &h) { return StoredHtmlTree::asItStands(h.toUtf8(), QStringLiteral("body"))->unreadable(); }},
        {"fragment with spans", 1,
         [](const QString &h) { const HFragment f = parseStandardHtml(h, true); return f.unreadable && f.nodes.empty(); }},
        {"as a browser reads it", 1,
         [](const QString &h) { const HFragment f = parseHtmlAsBrowser(h, true); return f.unreadable && f.nodes.empty(); }},
        {"codec decode", 1,
         [](const QString &h) {
             BlockIdCounter ids;
             const CodecDecodeResult r = TiptapHtmlCodec().decode(ids, h);
             return r.issues == QStringList{QStringLiteral("parser:unreadable")} && r.document.blocks().size() == 1 &&
                    opaqueBlockHtml(*r.document.blocks().first()) == h && r.html() == h && encodeDocument(r.document) == h;
         }},
        // The main parse read it; reading back the form it writes of the unknown element did not.
        {"codec decode, reading back its written form", 2,
         [](const QString &h) {
             BlockIdCounter ids;
             const CodecDecodeResult r = TiptapHtmlCodec().decode(ids, h);
             return r.issues == QStringList{QStringLiteral("parser:unreadable")} && r.html() == h;
         }},
        {"native content gate", 1,
         [](const QString &h) {
             BlockIdCounter ids;
             return inspectTaskContent(h, true, ids).contains(QStringLiteral("parser:unreadable"));
         }},
        {"web content gate", 1,
         [](const QString &h) {
             BlockIdCounter ids;
             return inspectTaskContent(h, false, ids) == QStringList{QStringLiteral("parser:unreadable")};
         }},
        {"reader's safe content", 1,
         [](const QString &h) { const SafeRichContent s = SafeRichContent::fromHtml(h); return s.unreadable && s.html.isEmpty(); }},
        {"documents strip preview", 1, [](const QString &h) { return !readablePreview(h).has_value(); }},
    };
    return list;
}

} // namespace

class TestHtmlWorker : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void oneRequestFailsAtEveryEntryPoint_data();
    void oneRequestFailsAtEveryEntryPoint();
    void theDialectNeverAsksTheWorker();
    void aWorkerEndedWhileIdleIsReplacedUnasked();
    void aWorkerKeptLongServesOn();
    void previewsGoTogetherAndFailAlone();
    void answersThatAreNoneAreRefused();
    void theWorkerEndsPastItsCpuTime();
};

void TestHtmlWorker::cleanup() {
    worker().setRequestHook({});
    worker().setProgram(QString());
    worker().setStallSeconds(0);
}

void TestHtmlWorker::oneRequestFailsAtEveryEntryPoint_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("trouble");
    QTest::addColumn<QString>("html");
    for (int e = 0; e < int(entries().size()); ++e) {
        const char *name = entries()[size_t(e)].name;
        // What makes the parser read on past the text: an element the reader keeps as its source,
        // which only the HTML5 parser reads (a font element).
        const QString ordinary = kOrdinary;
        QTest::addRow("%s, math select in a table", name) << e << int(Trouble::text) << kMathSelect;
        QTest::addRow("%s, svg cell in a table", name) << e << int(Trouble::text) << kSvgCell;
        QTest::addRow("%s, worker killed mid-request", name) << e << int(Trouble::killed) << ordinary;
        QTest::addRow("%s, worker stopped", name) << e << int(Trouble::stopped) << ordinary;
        QTest::addRow("%s, garbage answered", name) << e << int(Trouble::garbage) << ordinary;
    }
}

void TestHtmlWorker::oneRequestFailsAtEveryEntryPoint() {
    QFETCH(int, entry);
    QFETCH(int, trouble);
    QFETCH(QString, html);
    const Entry &point = entries()[size_t(entry)];
    // A worker that reads: the trouble meets a running one.
    QVERIFY(!StoredHtmlTree(kOrdinary).unreadable());
    const qint64 before = worker().pid();
    QVERIFY(before > 0);
    const quint64 spawns = worker().stats().spawns;
    std::thread killer;
    int requests = 0;
    switch (Trouble(trouble)) {
    case Trouble::text: break;
    case Trouble::killed:
        // Held still until it is killed, so that it cannot answer first.
        worker().setRequestHook([&](qint64 pid) {
            if (++requests != point.request)
                return;
            kill(pid_t(pid), SIGSTOP);
            killer = std::thread([pid] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                kill(pid_t(pid), SIGKILL);
            });
        });
        break;
    case Trouble::stopped:
        worker().setStallSeconds(0.3);
        worker().setRequestHook([&](qint64 pid) {
            if (++requests == point.request)
                kill(pid_t(pid), SIGSTOP);
        });
        break;
    case Trouble::garbage:
        // From the first request on, a worker that lies answers.
        worker().setProgram(QFINDTESTDATA("fake_html_worker.sh"));
        break;
    }
    const bool unreadable = point.unreadable(html);
    if (killer.joinable())
        killer.join();
    cleanup();
    QVERIFY2(unreadable, point.name);
    const HtmlParseWorker::Failure expected = Trouble(trouble) == Trouble::stopped   ? HtmlParseWorker::Failure::hung
                                              : Trouble(trouble) == Trouble::garbage ? HtmlParseWorker::Failure::garbage
                                                                                     : HtmlParseWorker::Failure::died;
    QCOMPARE(int(worker().lastFailure()), int(expected));
    if (Trouble(trouble) == Trouble::text)
        QCOMPARE(worker().lastSignal(), SIGABRT);
    // The next request gets a fresh worker, which reads.
    QVERIFY(!StoredHtmlTree(kOrdinary).unreadable());
    QVERIFY(worker().pid() > 0);
    QVERIFY(worker().pid() != before);
    QVERIFY(worker().stats().spawns > spawns);
}

// Stored text the application wrote never waits on the worker, CR LF line ends included: read by
// the codec, both gates, the reader's sanitiser and the strip's preview, it asks nothing.
void TestHtmlWorker::theDialectNeverAsksTheWorker() {
    BlockIdCounter ids;
    const Blocks blocks = {
        BlockNode::heading(ids, 2, {TextInline::make(QStringLiteral("Plan"))}),
        BlockNode::paragraph(ids, {TextInline::make(QStringLiteral("a < b & c, ")),
                                   TextInline::make(QStringLiteral("bold"), {Mark(MarkType::bold)}),
                                   TextInline::make(QStringLiteral(" and a "), {}),
                                   TextInline::make(QStringLiteral("link"), {Mark::link(QStringLiteral("https://e.example/?a=1&b=2"))}),
                                   TextInline::make(QStringLiteral("."))}),
        BlockNode::make(ids, BlockType::taskList, {},
                        {BlockNode::make(ids, BlockType::taskItem, {{"state", QStringLiteral("completed")}},
                                         {BlockNode::paragraph(ids, {TextInline::make(QStringLiteral("done"))})})}),
        BlockNode::code(ids, QStringLiteral("if (a < b)\n  return;"), QStringLiteral("cpp")),
    };
    const QString written = encodeDocument(EditorDocument(ids, blocks));
    const QString crlf = QString(written).replace(QStringLiteral("</h2>"), QStringLiteral("</h2>\r\n"));
    const quint64 exchanges = worker().stats().exchanges;
    const quint64 spawns = worker().stats().spawns;
    for (const QString &html : {written, crlf}) {
        const CodecDecodeResult decoded = TiptapHtmlCodec().decode(ids, html);
        QCOMPARE(decoded.issues, QStringList());
        QCOMPARE(inspectTaskContent(html, true, ids), QStringList());
        QCOMPARE(inspectTaskContent(html, false, ids), QStringList());
        const SafeRichContent safe = SafeRichContent::fromHtml(html);
        QVERIFY(!safe.lossy);
        QVERIFY(!richSegments(safe.html).isEmpty());
        // (No text stands between the writer's blocks; the line end after the heading is a space.)
        QCOMPARE(documentPreview(html), html == crlf ? QStringLiteral("Plan a < b & c, bold and a link.doneif (a < b) return;")
                                                     : QStringLiteral("Plana < b & c, bold and a link.doneif (a < b) return;"));
    }
    QCOMPARE(worker().stats().exchanges, exchanges);
    QCOMPARE(worker().stats().spawns, spawns);
}

// A worker that ended between requests (killed, say) was not reading anything: the next request
// goes to a fresh one and succeeds.
void TestHtmlWorker::aWorkerEndedWhileIdleIsReplacedUnasked() {
    QVERIFY(!StoredHtmlTree(kOrdinary).unreadable());
    const qint64 pid = worker().pid();
    const quint64 failures = worker().stats().failures;
    QCOMPARE(kill(pid_t(pid), SIGKILL), 0);
    QTest::qWait(50);
    const StoredHtmlTree tree(kOrdinary);
    QVERIFY(!tree.unreadable());
    QVERIFY(childrenOfRoot(tree) > 0);
    QVERIFY(worker().pid() != pid);
    QCOMPARE(worker().stats().failures, failures);
}

// A frame's CPU time is counted from when it went to the worker: one that has served for longer
// than any frame may take goes on serving.
void TestHtmlWorker::aWorkerKeptLongServesOn() {
    const QString large = kOrdinary.repeated(20000);
    QVERIFY(!StoredHtmlTree(kOrdinary).unreadable());
    const qint64 pid = worker().pid();
    const quint64 failures = worker().stats().failures;
    // Past the limit of a frame of a smaller text (twice its budget and a fifth of a second, with
    // half a second over it allowed: about a second), which takes the worker long enough to be
    // watched while it parses.
    const QString smaller = kOrdinary.repeated(2000);
    while (worker().cpuSeconds() < 1.6)
        QVERIFY(!StoredHtmlTree(large).unreadable());
    QVERIFY(!StoredHtmlTree(smaller).unreadable());
    QCOMPARE(worker().pid(), pid);
    QCOMPARE(worker().stats().failures, failures);
}

// Previews of many documents written elsewhere take one exchange; one the parser aborts on among
// them fails alone.
void TestHtmlWorker::previewsGoTogetherAndFailAlone() {
    QStringList htmls;
    for (int i = 0; i < 200; ++i)
        htmls << QStringLiteral("<p>Note %1 <font color=red>in red</font></p><script>x()</script>").arg(i);
    const quint64 exchanges = worker().stats().exchanges;
    std::vector<std::optional<QString>> previews = readablePreviews(htmls);
    QCOMPARE(worker().stats().exchanges, exchanges + 1);
    QCOMPARE(previews.size(), size_t(200));
    QCOMPARE(previews[7], std::optional<QString>(QStringLiteral("Note 7 in red")));
    htmls[57] = kMathSelect;
    previews = readablePreviews(htmls);
    QVERIFY(!previews[57]);
    QCOMPARE(std::count_if(previews.begin(), previews.end(), [](const auto &p) { return p.has_value(); }), 199);
    QCOMPARE(previews[199], std::optional<QString>(QStringLiteral("Note 199 in red")));
}

// Whatever an answer claims is checked against its request: every answer cut short, every answer
// with one byte changed, the answer to another text, a tree deeper than the bound held, are none
// the program reads past. (The answers are made here by the worker's own code, on texts it reads.)
void TestHtmlWorker::answersThatAreNoneAreRefused() {
    const QByteArray text = "<p class=a>x &amp; <b>y</b><!--c--></p><svg><g xlink:href=\"#t\"></g></svg><div><div><i>z</i></div></div>";
    parsewire::Request request;
    request.context = GUMBO_TAG_BODY;
    request.budgetSeconds = 1;
    request.utf8 = std::string_view(text.constData(), size_t(text.size()));
    std::vector<std::string_view> answers;
    const std::string frame = parsewire::answerRequests({request});
    QVERIFY(parsewire::splitAnswers(frame, 1, answers));
    const std::string answer(answers.front());
    HNodeArena arena(0);
    QCOMPARE(int(parsewire::readAnswer(answer, request, arena).outcome), int(parsewire::Outcome::tree));
    QVERIFY(!parsewire::splitAnswers(frame, 2, answers));
    QVERIFY(!parsewire::splitAnswers(frame.substr(0, frame.size() - 1), 1, answers));
    for (size_t n = 0; n < answer.size(); ++n)
        QVERIFY2(parsewire::readAnswer(answer.substr(0, n), request, arena).outcome == parsewire::Outcome::garbage,
                 qPrintable(QString::number(n)));
    QVERIFY(parsewire::readAnswer(answer + '\0', request, arena).outcome == parsewire::Outcome::garbage);
    // One byte changed anywhere: refused, or a tree whose every piece of text lies in the request's.
    const char *begin = text.constData();
    const char *end = begin + text.size();
    for (size_t at = 0; at < answer.size(); ++at) {
        for (const char value : {'\x00', '\x01', '\x7f', '\xff'}) {
            std::string changed = answer;
            changed[at] = value;
            const parsewire::TreeAnswer read = parsewire::readAnswer(changed, request, arena);
            if (read.outcome != parsewire::Outcome::tree)
                continue;
            bool inside = true;
            std::vector<const GumboNode *> pending{read.output->document};
            while (!pending.empty()) {
                const GumboNode *node = pending.back();
                pending.pop_back();
                const auto within = [&](const GumboStringPiece &piece) {
                    return !piece.data || (piece.data >= begin && piece.data + piece.length <= end);
                };
                if (node->type == GUMBO_NODE_DOCUMENT || node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
                    const GumboVector &children =
                        node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
                    if (node->type != GUMBO_NODE_DOCUMENT)
                        inside = inside && within(node->v.element.original_tag) && within(node->v.element.original_end_tag) &&
                                 node->v.element.tag < GUMBO_TAG_LAST;
                    for (unsigned i = 0; i < children.length; ++i)
                        pending.push_back(static_cast<const GumboNode *>(children.data[i]));
                } else {
                    inside = inside && within(node->v.text.original_text) && node->v.text.text;
                }
            }
            QVERIFY2(inside, qPrintable(QStringLiteral("byte %1 set to %2").arg(at).arg(int(uchar(value)))));
        }
    }
    // The answer to this text read as the answer to a shorter one: its places lie outside that.
    parsewire::Request shorter = request;
    shorter.utf8 = request.utf8.substr(0, 20);
    QVERIFY(parsewire::readAnswer(answer, shorter, arena).outcome == parsewire::Outcome::garbage);
    // A tree deeper than the bound the program asked the worker to hold.
    parsewire::Request held = request;
    held.holdDepth = 2;
    QVERIFY(parsewire::readAnswer(answer, held, arena).outcome == parsewire::Outcome::garbage);
    held.holdDepth = 4;
    QVERIFY(parsewire::readAnswer(answer, held, arena).outcome == parsewire::Outcome::tree);
}

// A frame's CPU time is limited in the worker itself: past it the system ends the worker
// (SIGPROF), whatever budget its request set. The frame here is written by hand.
void TestHtmlWorker::theWorkerEndsPastItsCpuTime() {
    const QByteArray text = QByteArrayLiteral("<p>x <b>y</b> z</p>").repeated(100000);
    parsewire::Request request;
    request.context = GUMBO_TAG_BODY;
    request.budgetSeconds = HUGE_VAL;
    request.utf8 = std::string_view(text.constData(), size_t(text.size()));
    const std::string payload = parsewire::encodeRequests({request}, 0.02);
    QByteArray frame(4, '\0');
    for (int i = 0; i < 4; ++i)
        frame[i] = char(uint8_t(payload.size() >> (8 * i)));
    frame += QByteArray(payload.data(), qsizetype(payload.size()));
    QProcess process;
    process.start(worker().program(), {QStringLiteral("--serve")});
    QVERIFY(process.waitForStarted());
    process.write(frame);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(process.exitCode(), SIGPROF);
}

QTEST_GUILESS_MAIN(TestHtmlWorker)
#include "tst_html_worker.moc"
