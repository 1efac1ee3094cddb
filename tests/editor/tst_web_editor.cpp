// The web editor page in the real web engine: the handshake, a round trip of generated documents of
// the stored dialect through the page's editor, a hostile document that must not run, load, navigate
// or reach the bridge, hostile nodes put past the schema into the page (its content policy and its
// request refusal), the codec's written form of hostile stored HTML judged by the page's own HTML
// parser, disposal that hands typing over before it reports clean, checklist ticks,
// mention candidates, links and mention ids as the page writes and sends them, and real key
// events through the demo workspace's window into the page. The engine runs without its sandbox
// and GPU (test environment only); where it cannot start at all the tests say so and skip.

#include "../presentation/demo_entry.h"
#include "../state/content_window.h"
#include "../state/quit_rig.h"
#include "../ui/ui_test_env.h"
#include "../richtext/doc_generator.h"
#include "../richtext/hostile_html.h"
#include "app/editor/native/codec/html_writer.h"
#include "app/editor/native/codec/task_content_gate.h"
#include "app/editor/native/codec/tiptap_html_codec.h"
#include "app/editor/synthetic_editor.h"
#include "editor_projection_fixture.h"
#include "app/core/detach.h"
#include "app/editor/editor_session.h"
#include "app/editor/native/editor_flag.h"
#include "app/editor/resource_editor.h"
#include "app/presentation/documents/document_reader.h"
#include "app/presentation/task_detail/task_detail.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_pop_guard.h"
#include "app/ui/mv_text_field.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/l10n/localization.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

using namespace zidurez;
using zidurez::testing::DocGenerator;

namespace {

// Messages the bridge refused, counted from the host's diagnostic line.
int g_refusedMessages = 0;
QtMessageHandler g_previousHandler = nullptr;
void countRefusals(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (message.startsWith(QStringLiteral("Editor: mensaje rechazado"))) ++g_refusedMessages;
    if (g_previousHandler) g_previousHandler(type, context, message);
}

struct Page {
    std::unique_ptr<ZidurezEditorHost> host;
    QStringList changes;
    QList<bool> dirty;
    std::optional<bool> editable;
    QStringList opened;
};

std::shared_ptr<Page> openPage(const QString &html, QWidget *parent = nullptr, EditorProjection projection = {}) {
    auto page = std::make_shared<Page>();
    ZidurezEditorHost::Options options;
    options.html = html;
    options.projection = std::move(projection);
    options.autofocus = parent != nullptr;
    options.revision = 3;
    options.resourceId = QStringLiteral("doc-1");
    options.epoch = 1;
    // The page's link may outlive the host (it drains typing first): it keeps the record alive.
    std::weak_ptr<Page> weak = page;
    options.onChanged = [weak](const QString &text) {
        if (auto p = weak.lock()) p->changes << text;
    };
    options.onDirty = [weak](bool value) {
        if (auto p = weak.lock()) p->dirty << value;
    };
    options.onReady = [weak](bool editable, const QStringList &) {
        if (auto p = weak.lock()) p->editable = editable;
    };
    options.onOpenReference = [weak](const QString &type, const QString &id) {
        if (auto p = weak.lock()) p->opened << type + u':' + id;
    };
    page->host = std::make_unique<ZidurezEditorHost>(std::move(options), parent);
    page->host->resize(800, 600);
    if (parent) page->host->show();
    return page;
}

QString pageHtml(ZidurezEditorHost &host) {
    return host.evaluateForTest(QStringLiteral("document.querySelector('.ProseMirror').editor.getHTML()")).toString();
}
QString pageHtml(Page &page) { return pageHtml(*page.host); }

// A checklist of one item in the stored dialect.
QString checklist(const QString &state) {
    return QStringLiteral("<ul data-type=\"taskList\"><li data-checked=\"%1\" data-state=\"%2\" data-type=\"taskItem\">"
                          "<label><input type=\"checkbox\"%3><span></span></label><div><p>Ship it</p></div></li></ul>")
        .arg(state == QLatin1String("completed") ? QStringLiteral("true") : QStringLiteral("false"), state,
             state == QLatin1String("completed") ? QStringLiteral(" checked=\"checked\"") : QString());
}

QString storedTaskState(const QString &html) {
    BlockIdCounter ids;
    const CodecDecodeResult decoded = TiptapHtmlCodec().decode(ids, html);
    QString state;
    std::function<void(const Blocks &)> walk = [&](const Blocks &blocks) {
        for (const BlockPtr &b : blocks) {
            if (b->type() == BlockType::taskItem && state.isEmpty()) state = b->taskState();
            walk(b->children());
        }
    };
    walk(decoded.document.blocks());
    return state;
}

// The demo workspace's window: the application's own key handling (the frame's and the zoom dock's
// filters over every object) sees each key a page in it gets.
struct AppWindow {
    zidurez::test::ShellRig rig;
    std::unique_ptr<ZidurezApp> app;
    WorkspaceFrame *frame = nullptr;
    explicit AppWindow(QStringList languages = {QStringLiteral("en")}) : rig(std::move(languages)) {
        ZidurezController &controller = rig.demo();
        app = std::make_unique<ZidurezApp>(rig.context.get(), &controller, true, nullptr);
        app->resize(1000, 760);
        frame = zidurez::test::enterDemo(rig, *app);
        if (frame) {
            app->activateWindow();
            (void)QTest::qWaitForWindowActive(app.get(), 2000);
        }
    }
    // Keys as the window system delivers them: to the window, which hands them to its focus.
    void type(const QString &text) {
        for (const QChar c : text) QTest::keyClick(app->windowHandle(), c.toLatin1());
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(app->windowHandle(), key, modifiers);
    }
    // A page over the frame's top-left corner, focused once ready.
    std::shared_ptr<Page> page(const QString &html, EditorProjection projection = {}) {
        auto out = openPage(html, frame, std::move(projection));
        out->host->setGeometry(0, 0, 800, 600);
        out->host->raise();
        return out;
    }
    // What the clipboard holds, pasted with Ctrl+V.
    void paste(QMimeData *data) {
        QGuiApplication::clipboard()->setMimeData(data);
        press(Qt::Key_V, Qt::ControlModifier);
    }
    // A click of the mouse at a point of the page (its view's coordinates), through the window.
    void clickPage(Page &page, QPointF at) {
        QWidget *view = page.host->findChild<QWidget *>(QStringLiteral("web-editor-view"));
        const QPoint point = view->mapTo(app.get(), at.toPoint());
        QTest::mouseMove(app->windowHandle(), point);
        QTest::mouseClick(app->windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
    }
};

const QString kPageFocused =
    QStringLiteral("!!(document.activeElement&&document.activeElement.classList.contains('ProseMirror'))");

// The rectangle of the first element `selector` finds, in the page's viewport; empty when none.
QRectF pageRect(Page &page, const QString &selector) {
    const QString text = page.host->evaluateForTest(QStringLiteral(
        "(function(){var e=document.querySelector(%1);if(!e)return '';var r=e.getBoundingClientRect();"
        "return [r.left,r.top,r.width,r.height].join(',');})()").arg(QString::fromUtf8(QJsonDocument(QJsonArray{selector}).toJson(QJsonDocument::Compact)).mid(1).chopped(1))).toString();
    const QStringList parts = text.split(u',');
    if (parts.size() != 4) return {};
    return QRectF(parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble());
}

// What the gate of the web editor finds in a stored text: nothing, for a text the page may save.
QStringList webGate(const QString &html) {
    BlockIdCounter ids;
    return inspectTaskContent(html, false, ids);
}

// What a close guard does with a page that may hold typing: hands it over, then closes.
QCoro::Task<> flushThenPop(QPointer<ZidurezEditorHost> host, QPointer<MvDialogRoute> route) {
    if (host) {
        auto flushing = host->flush();
        co_await std::move(flushing);
    }
    if (route) route->pop();
}

} // namespace

class TestWebEditor : public QObject {
    Q_OBJECT

    // One page whose HTML parser judges many documents.
    std::shared_ptr<Page> m_judge;

    // Waits for the page's ready reply (or its failure), at most a minute.
    static bool waitReady(Page &page) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 60000) {
            const EditorStatus status = page.host->status();
            if (page.host->isReady() || status == EditorStatus::loadFailed || status == EditorStatus::crashed ||
                status == EditorStatus::bridgeNoReply || status == EditorStatus::initFailed)
                break;
            QTest::qWait(50);
        }
        return page.host->isReady();
    }

    // The reader of a document in its dialog over the rig's window, its content in the web editor,
    // the keyboard in the page at the end of the text; null when the engine gives no page here.
    static ZidurezEditorHost *openWebReader(zidurez::test::QuitRig &rig) {
        using namespace zidurez::test;
        rig.content.setDocuments({TaskDocument::fromJson(Json{{"id", "d1"}, {"userId", "u2"}, {"title", "Doc"},
                                                              {"content", "<p>start</p>"}, {"contentRevision", 3},
                                                              {"updatedAt", "2026-02-01T00:00:00.000Z"}, {"status", "draft"},
                                                              {"linkedGroupIds", Json::array()}})});
        rig.content.server.setDefaultHandler([](const RecordedRequest &r) {
            if (r.method == "GET" && r.path() == "/api/shares")
                return ok(Json{{"owned", Json::array()}, {"received", Json::array()}});
            return failure(503, QStringLiteral("later"));
        });
        DocumentReader *reader = rig.openReader(QStringLiteral("d1"));
        if (!reader) return nullptr;
        ZidurezEditorHost *host = nullptr;
        QElapsedTimer waited;
        waited.start();
        while (!(host && host->isReady()) && waited.elapsed() < 60000) {
            host = reader->findChild<ZidurezEditorHost *>(QStringLiteral("web-editor-host"));
            QTest::qWait(50);
        }
        if (!host || !host->isReady()) return nullptr;
        if (QWidget *view = host->findChild<QWidget *>(QStringLiteral("web-editor-view"))) view->setFocus();
        host->runPageScriptForTest(QStringLiteral("document.querySelector('.ProseMirror').editor.commands.focus('end')"));
        const QString focused = QStringLiteral("!!(document.activeElement&&document.activeElement.classList.contains('ProseMirror'))");
        for (int i = 0; i < 200 && !host->evaluateForTest(focused).toBool(); ++i) QTest::qWait(50);
        return host->evaluateForTest(focused).toBool() ? host : nullptr;
    }

private slots:
    void initTestCase() {
        if (!webEditorPrepared()) QSKIP("The web engine module is not built or cannot be loaded here.");
    }

    void handshakeAndRoundTrip() {
        BlockIdCounter ids;
        DocGenerator generator(ids, 20261217);
        // The documents the web editor is given: those its gate lets through.
        int tried = 0;
        for (int i = 0; i < 12 && tried < 400; ++tried) {
            const EditorDocument document = generator.document();
            const QString html = encodeDocument(document);
            if (!inspectTaskContent(html, false, ids).isEmpty()) continue;
            ++i;
            auto page = openPage(html);
            if (!waitReady(*page)) {
                if (i == 1)
                    QSKIP(qPrintable(QStringLiteral("The web engine gave no page here (status %1): no GPU or sandbox.")
                                         .arg(page->host->statusText())));
                QFAIL("the page did not become ready");
            }
            QCOMPARE(page->editable, std::optional<bool>(true));
            QCOMPARE(page->host->statusText(), QString());
            // What the page's editor writes back of what it read.
            const QString out = page->host->evaluateForTest(
                QStringLiteral("document.querySelector('.ProseMirror').editor.getHTML()")).toString();
            QVERIFY2(!out.isEmpty(), qPrintable(QStringLiteral("document %1 gave no HTML").arg(i)));
            const CodecDecodeResult back = TiptapHtmlCodec().decode(ids, out);
            // The page keeps no HTML comments (they show nothing); the rest must come back as it was.
            static const QRegularExpression comments(QStringLiteral("<!--.*?-->"),
                                                     QRegularExpression::DotMatchesEverythingOption);
            const EditorDocument expected = TiptapHtmlCodec().decode(ids, QString(html).remove(comments)).document;
            qsizetype same = 0;
            while (same < html.size() && same < out.size() && html[same] == out[same]) ++same;
            QVERIFY2(back.document.sameContent(expected),
                     qPrintable(QStringLiteral("from %1:\n%2\n=> %3").arg(same).arg(html.mid(same, 300), out.mid(same, 300))));
        }
    }

    void hostileDocumentDoesNothing() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
        const QString hostile =
            QStringLiteral("<p>a<script>window.__pwned=1;zidurezPost({type:'change',html:'x'})</script></p>"
                           "<img src=\"%1i.png\" onerror=\"window.__pwned=2\" onload=\"window.__pwned=3\">"
                           "<p><a href=\"javascript:window.__pwned=4\" id=\"hostile-link\">click</a></p>"
                           "<iframe srcdoc=\"<script>parent.__pwned=5</script>\"></iframe>"
                           "<meta http-equiv=\"refresh\" content=\"0;url=%1refresh\"><base href=\"%1\">"
                           "<link rel=\"stylesheet\" href=\"%1s.css\"><style>@import url('%1i.css');</style>"
                           "<object data=\"%1o\"></object>"
                           "<form action=\"%1f\" id=\"hostile-form\"><input name=q value=1></form>")
                .arg(base);
        auto page = openPage(hostile);
        if (!waitReady(*page)) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        const qint64 sequence = page->host->bridge()->expectedSequence();
        page->host->runPageScriptForTest(QStringLiteral(
            "(function(){var a=document.getElementById('hostile-link');if(a)a.click();"
            "var f=document.getElementById('hostile-form');if(f)f.submit();})()"));
        QTest::qWait(1500);
        QVariant marker = page->host->evaluateForTest(QStringLiteral("String(window.__pwned)"));
        QCOMPARE(marker.toString(), QStringLiteral("undefined"));
        QVERIFY(!server.hasPendingConnections());
        QVERIFY(!server.waitForNewConnection(200));
        // Nothing the document carried reached the bridge; the page is still the one page.
        QCOMPARE(page->host->bridge()->expectedSequence(), sequence);
        QCOMPARE(page->host->loadCountForTest(), 1);
        QVERIFY(page->changes.isEmpty());
    }

    // Nodes that got past the page's schema, as the page's content: the content policy stops
    // inline script and handlers, and with the policy lifted every load they start still meets
    // the engine's refusal, so nothing reaches the network.
    void hostileNodesPastTheSchema_data() {
        QTest::addColumn<bool>("policyLifted");
        QTest::newRow("page policy") << false;
        QTest::newRow("policy lifted") << true;
    }
    void hostileNodesPastTheSchema() {
        QFETCH(bool, policyLifted);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
        if (policyLifted)
            setEditorContentPolicyForTest(QStringLiteral("default-src * data: blob:; script-src 'nonce-%1'; style-src * 'unsafe-inline'"));
        struct Restore {
            ~Restore() { setEditorContentPolicyForTest(std::nullopt); }
        } restore;
        auto page = openPage(QStringLiteral("<p>start</p>"));
        if (!waitReady(*page)) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        const QString policy = page->host->evaluateForTest(
            QStringLiteral("document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content")).toString();
        QCOMPARE(policy.startsWith(QStringLiteral("default-src *")), policyLifted);
        const QVariant inserted = page->host->evaluateForTest(QStringLiteral(R"JS((function(base){try{
window.__violations=[];window.__failed=[];
document.addEventListener('securitypolicyviolation',function(e){window.__violations.push(e.effectiveDirective);});
var root=document.querySelector('.ProseMirror');
var holder=document.createElement('div');
holder.innerHTML='<img id="hostile-img" src="'+base+'i.png" onerror="window.__pwned=2" onload="window.__pwned=3">'+
 '<iframe src="'+base+'f"></iframe><object data="'+base+'o"></object><embed src="'+base+'e">'+
 '<link rel="stylesheet" href="'+base+'s.css"><video poster="'+base+'p.png" src="'+base+'v.mp4"></video>'+
 '<style>@import url('+base+'i.css);.ProseMirror{background:url('+base+'b.png)}</style>'+
 '<p onclick="window.__pwned=4" id="hostile-p">x</p><a id="hostile-a" href="javascript:window.__pwned=5">y</a>';
holder.querySelector('#hostile-img').addEventListener('error',function(){window.__failed.push('img');});
var nodes=[].slice.call(holder.childNodes);
for(var i=0;i<nodes.length;i++)root.appendChild(nodes[i]);
var s=document.createElement('script');s.textContent='window.__pwned=1';root.appendChild(s);
var p=document.getElementById('hostile-p');if(p)p.click();
var a=document.getElementById('hostile-a');if(a)a.click();
return 'inserted';}catch(e){return String(e);}
})('%1'))JS").arg(base));
        QCOMPARE(inserted.toString(), QStringLiteral("inserted"));
        QTRY_VERIFY_WITH_TIMEOUT(page->host->evaluateForTest(QStringLiteral("window.__failed.length")).toInt() > 0, 10000);
        QTest::qWait(1000);
        QCOMPARE(page->host->evaluateForTest(QStringLiteral("String(window.__pwned)")).toString(), QStringLiteral("undefined"));
        const QStringList violations =
            page->host->evaluateForTest(QStringLiteral("window.__violations.join(',')")).toString().split(u',', Qt::SkipEmptyParts);
        // The policy itself stopped the inline script and the handlers.
        QVERIFY2(violations.contains(QStringLiteral("script-src-elem")), qPrintable(violations.join(u' ')));
        QVERIFY2(violations.contains(QStringLiteral("script-src-attr")), qPrintable(violations.join(u' ')));
        // The page's policy stops each load itself; lifted, it stops none, so each one reached the
        // engine's refusal, and nothing got past that either.
        for (const char *loads : {"img-src", "frame-src", "object-src", "style-src-elem", "media-src"})
            QVERIFY2(violations.contains(QLatin1String(loads)) != policyLifted, loads);
        QVERIFY(!server.hasPendingConnections());
        QVERIFY(!server.waitForNewConnection(300));
        QCOMPARE(page->host->loadCountForTest(), 1);
    }

    // The codec's written form of stored HTML, read by the page's own HTML parser, runs, loads and
    // embeds nothing the stored text did not.
    void browserReadsWrittenFormNoMoreActive_data() {
        QTest::addColumn<QString>("stored");
        for (const auto &[name, html] : zidurez::testing::hostileStoredHtml())
            QTest::newRow(qPrintable(name)) << html;
    }
    void browserReadsWrittenFormNoMoreActive() {
        QFETCH(QString, stored);
        if (!m_judge) {
            m_judge = openPage(QStringLiteral("<p>judge</p>"));
            if (!waitReady(*m_judge)) {
                m_judge.reset();
                QSKIP("The web engine gave no page here: no GPU or sandbox.");
            }
        }
        BlockIdCounter ids(1);
        const CodecDecodeResult result = TiptapHtmlCodec().decode(ids, stored);
        QVERIFY(result.html());
        const auto active = [this](const QString &html) {
            const QString arg = QString::fromUtf8(QJsonDocument(QJsonArray{html}).toJson(QJsonDocument::Compact));
            return m_judge->host->evaluateForTest(QStringLiteral(R"JS((function(html){
var doc=new DOMParser().parseFromString('<body>'+html+'</body>','text/html');
var out=[],tags=['script','iframe','frame','object','embed'],urls=['href','src','data','action','formaction','srcdoc','xlink:href'];
function visit(root){root.querySelectorAll('*').forEach(function(el){var tag=el.localName;if(tags.indexOf(tag)>=0)out.push(tag);
for(var i=0;i<el.attributes.length;i++){var a=el.attributes[i],name=a.name.toLowerCase(),bare=a.value.replace(/[\u0000-\u0020]/g,'').toLowerCase();
if(name.indexOf('on')===0||(urls.indexOf(name)>=0&&(bare.indexOf('javascript:')===0||bare.indexOf('data:')===0)))out.push(tag+' '+name+'='+a.value);}
if(tag==='template')visit(el.content);});}
visit(doc);return out.sort().join('\n');})(%1[0]))JS").arg(arg)).toString().split(u'\n', Qt::SkipEmptyParts);
        };
        for (const QString &written : {*result.html(), encodeDocument(result.document)}) {
            QStringList have = active(stored);
            QStringList extra;
            for (const QString &item : active(written))
                if (!have.removeOne(item)) extra << item;
            QVERIFY2(extra.isEmpty(), qPrintable(stored + QStringLiteral(" => ") + written + QStringLiteral(": ") + extra.join(u", ")));
        }
    }

    void cleanupTestCase() { m_judge.reset(); }

    void documentsPastTheLimit() {
        // A stored text past what a change may carry opens read-only: it could never be saved.
        {
            auto page = openPage(QStringLiteral("<p>%1</p>").arg(QString(1000001, u'a')));
            if (!waitReady(*page)) QSKIP("The web engine gave no page here: no GPU or sandbox.");
            QCOMPARE(page->editable, std::optional<bool>(false));
            QCOMPARE(page->host->statusText(), QStringLiteral("Read-only: [content:too-large]"));
        }
        // Just under it, an edit that would pass it is taken back and said so; nothing over the limit
        // reaches the session.
        auto page = openPage(QStringLiteral("<p>%1</p>").arg(QString(1000000 - 20, u'a')));
        if (!waitReady(*page)) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        QCOMPARE(page->editable, std::optional<bool>(true));
        page->host->runPageScriptForTest(QStringLiteral(
            "(function(){var s=document.querySelector('.ProseMirror');s.editor.commands.insertContentAt(1,'%1');})()")
                                             .arg(QString(40, u'b')));
        QTRY_COMPARE_WITH_TIMEOUT(page->host->statusText(),
                                  QStringLiteral("The copied content has unsupported elements and stays on the clipboard."), 60000);
        QTest::qWait(500);
        for (const QString &change : std::as_const(page->changes)) QVERIFY(!change.contains(u'b'));
        const QString text = page->host->evaluateForTest(
            QStringLiteral("document.querySelector('.ProseMirror').editor.getHTML()")).toString();
        QVERIFY(!text.contains(u'b'));
    }

    // A tick or an untick of the checkbox is what gets stored, and what a reload shows again.
    void checklistTicksAreStored_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("pending ticked") << "pending" << "completed";
        QTest::newRow("in progress ticked") << "in_progress" << "completed";
        QTest::newRow("cancelled ticked") << "cancelled" << "completed";
        QTest::newRow("completed unticked") << "completed" << "pending";
    }
    void checklistTicksAreStored() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        auto page = openPage(checklist(before));
        if (!waitReady(*page)) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        const QString box = QStringLiteral("document.querySelector('ul[data-type=taskList] li input[type=checkbox]')");
        QVERIFY2(page->host->evaluateForTest(box + QStringLiteral(".checked")).toBool() == (before == QLatin1String("completed")),
                 qPrintable(pageHtml(*page)));
        page->host->runPageScriptForTest(box + QStringLiteral(".click()"));
        QTRY_VERIFY2_WITH_TIMEOUT(!page->changes.isEmpty() && storedTaskState(page->changes.last()) == after,
                                  qPrintable(pageHtml(*page)), 10000);
        const QString stored = page->changes.last();
        // Reloaded from what was stored: the same state, the box as it was left.
        auto reloaded = openPage(stored);
        QVERIFY(waitReady(*reloaded));
        QCOMPARE(reloaded->host->evaluateForTest(box + QStringLiteral(".checked")).toBool(), after == QLatin1String("completed"));
        QCOMPARE(storedTaskState(pageHtml(*reloaded)), after);
        // And back again.
        reloaded->host->runPageScriptForTest(box + QStringLiteral(".click()"));
        const QString back = before == QLatin1String("completed") ? QStringLiteral("completed") : QStringLiteral("pending");
        QTRY_VERIFY_WITH_TIMEOUT(!reloaded->changes.isEmpty() && storedTaskState(reloaded->changes.last()) == back, 10000);
    }

    // What "@" offers the page asks its host for, which searches the workspace's lists: tasks (not in
    // the trash, matched on their group's title too), documents and open groups, newest edit first;
    // archived groups and sprints are only named on chips, and an id the page may not keep is not
    // offered.
    void mentionCandidates_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("offered");
        QTest::newRow("everything") << "" << "Roadmap|Launch|Alpha team|Budget página|—";
        QTest::newRow("a group's word finds its task") << "alpha" << "Launch|Alpha team";
        QTest::newRow("without accents") << "pagina" << "Budget página";
        QTest::newRow("in capitals") << "ROAD" << "Roadmap";
        QTest::newRow("archived group") << "old" << "";
        QTest::newRow("sprint") << "sprint" << "";
        QTest::newRow("trashed task") << "binned" << "";
    }
    void mentionCandidates() {
        QFETCH(QString, query);
        QFETCH(QString, offered);
        const auto at = [](int ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toStdString(); };
        const EditorProjection projection = zidurez::test::projectionOf(Json{
            {"taskGroups", Json::array({Json{{"id", "g1"}, {"title", "Alpha team"}, {"archived", false}, {"updatedAt", at(300)}},
                                        Json{{"id", "g2"}, {"title", "Old stuff"}, {"archived", true}, {"updatedAt", at(900)}}})},
            {"tasks", Json::array({Json{{"id", "t1"}, {"title", "Launch"}, {"groupId", "g1"}, {"updatedAt", at(400)}},
                                   Json{{"id", "t2"}, {"title", "Binned"}, {"status", "trash"}, {"groupId", "g1"}, {"updatedAt", at(800)}},
                                   Json{{"id", "t3"}, {"title", "  "}, {"updatedAt", at(10)}},
                                   Json{{"id", "t-9'><img src=x>"}, {"title", "Hostile"}, {"updatedAt", at(950)}}})},
            {"documents", Json::array({Json{{"id", "d1"}, {"title", "Roadmap"}, {"updatedAt", at(500)}},
                                       Json{{"id", "d2"}, {"title", "Budget página"}, {"updatedAt", at(200)}}})},
            {"sprints", Json::array({Json{{"id", "s1"}, {"name", "Sprint nine"}, {"groupId", "g1"}}})}});
        auto page = openPage(QStringLiteral("<p></p>"), nullptr, projection);
        if (!waitReady(*page)) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        page->host->runPageScriptForTest(QStringLiteral(
            "(function(){var e=document.querySelector('.ProseMirror').editor;e.commands.focus('end');"
            "e.commands.insertContent('@%1');})()").arg(query));
        const QString rows = QStringLiteral("[...document.querySelectorAll('.z-menu-row')].map(function(r){return r.textContent;}).join('|')");
        QTRY_VERIFY_WITH_TIMEOUT(page->host->evaluateForTest(QStringLiteral("!!document.querySelector('.z-menu')")).toBool(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(page->host->evaluateForTest(rows).toString(), offered, 5000);
    }

    // Chips name what they point to from the projection: a sprint by its name, an archived group by
    // its title, a task by its current title. The page is told of those items alone.
    void mentionChipsNameTheirItems() {
        const EditorProjection projection = zidurez::test::projectionOf(Json{
            {"taskGroups", Json::array({Json{{"id", "g2"}, {"title", "Old stuff"}, {"archived", true}},
                                        Json{{"id", "g3"}, {"title", "Not named in the text"}}})},
            {"tasks", Json::array({Json{{"id", "t1"}, {"title", "Launch now"}}})},
            {"sprints", Json::array({Json{{"id", "s1"}, {"name", "Sprint nine"}, {"groupId", "g2"}}})}});
        const auto chip = [](const char *type, const char *id) {
            return QStringLiteral("<span data-type=\"mention\" data-mention-type=\"%1\" data-mention-id=\"%2\" "
                                  "data-label=\"stale\">@stale</span>").arg(QLatin1String(type), QLatin1String(id));
        };
        auto page = openPage(QStringLiteral("<p>%1 %2 %3</p>").arg(chip("sprint", "s1"), chip("group", "g2"), chip("task", "t1")),
                             nullptr, projection);
        if (!waitReady(*page)) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        const QString text = page->host->evaluateForTest(
            QStringLiteral("[...document.querySelectorAll('.mention-chip')].map(function(c){return c.textContent;}).join('|')")).toString();
        const QStringList chips = text.split(u'|');
        QCOMPARE(chips.size(), 3);
        QVERIFY2(chips[0].endsWith(QStringLiteral("Sprint nine")), qPrintable(text));
        QVERIFY2(chips[1].endsWith(QStringLiteral("Old stuff")), qPrintable(text));
        QVERIFY2(chips[2].endsWith(QStringLiteral("Launch now")), qPrintable(text));
        QVERIFY(!page->host->lastProjection().contains(QStringLiteral("Not named in the text")));
    }

    // Every link the page writes opens in a new context that cannot reach back or be named: the
    // target and rel a stored link carried are not kept.
    void linksAreWrittenSafe_data() {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("keptClass");
        QTest::newRow("blank with opener") << R"(target="_blank" rel="opener")" << "";
        QTest::newRow("blank without noopener") << R"(target="_blank")" << "";
        QTest::newRow("named window") << R"(target="zidurez-main" rel="noopener")" << "";
        QTest::newRow("parent frame") << R"(target="_parent")" << "";
        QTest::newRow("no target") << "" << "";
        // The page's own chrome classes are not the stored text's to wear.
        QTest::newRow("chrome classes") << R"(class="z-toolbar ProseMirror keep z-menu ProseMirror-focused tiptap")" << "keep";
        QTest::newRow("only a menu's class") << R"(class="z-menu")" << "";
    }
    void linksAreWrittenSafe() {
        QFETCH(QString, attributes);
        QFETCH(QString, keptClass);
        auto page = openPage(QStringLiteral("<p><a href=\"https://example.org/x\" %1>x</a></p>").arg(attributes));
        if (!waitReady(*page)) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        const QString html = pageHtml(*page);
        static const QRegularExpression anchor(QStringLiteral("<a [^>]*>"));
        const QRegularExpressionMatch match = anchor.match(html);
        QVERIFY2(match.hasMatch(), qPrintable(html));
        const QString tag = match.captured();
        QVERIFY2(tag.contains(QStringLiteral("target=\"_blank\"")), qPrintable(tag));
        QVERIFY2(tag.contains(QStringLiteral("rel=\"noopener noreferrer nofollow\"")), qPrintable(tag));
        QCOMPARE(tag.count(QStringLiteral("target=")), 1);
        QCOMPARE(tag.count(QStringLiteral("rel=")), 1);
        static const QRegularExpression classAttr(QStringLiteral(" class=\"([^\"]*)\""));
        QCOMPARE(classAttr.match(tag).captured(1), keptClass);
        const QString chrome = page->host->evaluateForTest(QStringLiteral(
            "[...document.querySelectorAll('.ProseMirror a')].map(function(a){return a.className;}).join('|')")).toString();
        QCOMPARE(chrome, keptClass);
    }

    // A chip's id goes to the host only in the forms record ids take.
    void mentionIdsThePageSends_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("sent");
        QTest::newRow("server id") << "t-9" << true;
        QTest::newRow("temporary id") << "tmp_0123456789abcdef" << true;
        QTest::newRow("markup") << "t-9\"><img src=x onerror=alert(1)>" << false;
        QTest::newRow("path") << "../t-9" << false;
        QTest::newRow("129 characters") << QString(129, u'a') << false;
    }
    void mentionIdsThePageSends() {
        QFETCH(QString, id);
        QFETCH(bool, sent);
        auto page = openPage(QStringLiteral("<p><span data-type=\"mention\" data-mention-type=\"task\" data-mention-id=\"%1\" "
                                            "data-label=\"x\">@x</span></p>").arg(id.toHtmlEscaped()));
        if (!waitReady(*page)) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        const qint64 sequence = page->host->bridge()->expectedSequence();
        const int refusedBefore = g_refusedMessages;
        page->host->runPageScriptForTest(QStringLiteral("document.querySelector('.mention-chip').click()"));
        if (sent) {
            QTRY_COMPARE_WITH_TIMEOUT(page->opened, QStringList{QStringLiteral("task:") + id}, 10000);
        } else {
            QTest::qWait(1000);
            QVERIFY(page->opened.isEmpty());
            // The page itself kept it back: nothing reached the bridge to be refused there.
            QCOMPARE(g_refusedMessages, refusedBefore);
            QCOMPARE(page->host->bridge()->expectedSequence(), sequence);
        }
    }

    // Keys typed into the window reach the page through the application's own key handling, which
    // sees the engine's internal objects too (the sanitizer build stopped there); the toolbar works
    // from the keyboard and says what each button does.
    void keysThroughTheWindow() {
        AppWindow w;
        QVERIFY(w.frame);
        auto page = openPage(QStringLiteral("<p>start</p>"), w.frame);
        page->host->setGeometry(0, 0, 800, 600);
        page->host->raise();
        if (!waitReady(*page)) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        const QString focused = QStringLiteral("!!(document.activeElement&&document.activeElement.classList.contains('ProseMirror'))");
        QTRY_VERIFY_WITH_TIMEOUT(page->host->evaluateForTest(focused).toBool(), 10000);
        w.type(QStringLiteral("abc"));
        QTRY_VERIFY_WITH_TIMEOUT(!page->changes.isEmpty() && page->changes.last().contains(QStringLiteral("startabc")), 10000);

        // Each toolbar button has a tooltip and a name, and Space or Enter on it acts.
        const QStringList labels = page->host->evaluateForTest(QStringLiteral(
            "[...document.querySelectorAll('.z-toolbar button:not([hidden])')].map(function(b){return b.title+'='+b.getAttribute('aria-label');}).join('|')"))
                                       .toString().split(u'|');
        QCOMPARE(labels.size(), 13);
        QVERIFY2(labels.contains(QStringLiteral("Bold=Bold")) || labels.contains(QStringLiteral("Negrita=Negrita")),
                 qPrintable(labels.join(u'|')));
        for (const QString &label : labels) {
            const QStringList parts = label.split(u'=');
            QVERIFY2(parts.size() == 2 && !parts[0].isEmpty() && parts[0] == parts[1], qPrintable(label));
        }
        const auto pressOn = [&](const char *tool, Qt::Key key) {
            // A button's command hands the focus back to the text on the page's next frame, which
            // a loaded machine draws late: that comes first, or it takes the focus from this button.
            QTRY_VERIFY_WITH_TIMEOUT(page->host->evaluateForTest(focused).toBool(), 10000);
            page->host->runPageScriptForTest(QStringLiteral(
                "(function(){var e=document.querySelector('.ProseMirror').editor;e.commands.setTextSelection({from:1,to:9});"
                "document.querySelector('[data-tool=%1]').focus();})()").arg(QLatin1String(tool)));
            QTRY_VERIFY_WITH_TIMEOUT(page->host->evaluateForTest(
                QStringLiteral("document.activeElement.dataset.tool==='%1'").arg(QLatin1String(tool))).toBool(), 5000);
            w.press(key);
        };
        pressOn("bold", Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(pageHtml(*page).contains(QStringLiteral("<strong>startabc</strong>")), 5000);
        pressOn("italic", Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(pageHtml(*page).contains(QStringLiteral("<em>")), 5000);
    }

    // Ctrl+K asks for the address in the native editor's link dialog and the page links the
    // selection with the address as the dialog writes it; on a link the dialog offers to take it off;
    // at a caret outside any link the address comes in as linked text. Nothing of the text goes on
    // the way, and what is saved opens in the web editor again.
    void ctrlKAsksForALink() {
        AppWindow w;
        QVERIFY(w.frame);
        auto page = w.page(QStringLiteral("<p>see docs</p>"));
        if (!waitReady(*page)) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        QTRY_VERIFY_WITH_TIMEOUT(page->host->evaluateForTest(kPageFocused).toBool(), 10000);
        const auto selected = [&] { return page->host->evaluateForTest(QStringLiteral("String(window.getSelection())")).toString(); };
        for (int i = 0; i < 4; ++i) w.press(Qt::Key_Left, Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(selected(), QStringLiteral("docs"), 5000);
        const auto field = [&] { return w.app->findChild<MvTextField *>(QStringLiteral("native-link-field")); };
        const auto askWithCtrlK = [&] {
            w.press(Qt::Key_K, Qt::ControlModifier);
            return QTest::qWaitFor([&] { return field() && field()->isVisible() && field()->hasFocus(); }, 10000);
        };

        QVERIFY(askWithCtrlK());
        QCOMPARE(field()->text(), QString());
        QVERIFY(!w.app->findChild<QWidget *>(QStringLiteral("native-link-remove")));
        w.type(QStringLiteral("example.org/docs"));
        w.press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(pageHtml(*page).contains(QStringLiteral("href=\"https://example.org/docs\">docs</a>")), 10000);
        QVERIFY2(pageHtml(*page).startsWith(QStringLiteral("<p>see <a ")), qPrintable(pageHtml(*page)));
        QTRY_VERIFY_WITH_TIMEOUT(page->host->evaluateForTest(kPageFocused).toBool(), 10000);

        // Inside the link: the dialog shows its address and takes it off.
        w.press(Qt::Key_Left);
        w.press(Qt::Key_Right);
        QVERIFY(askWithCtrlK());
        QCOMPARE(field()->text(), QStringLiteral("https://example.org/docs"));
        QWidget *remove = w.app->findChild<QWidget *>(QStringLiteral("native-link-remove"));
        QVERIFY(remove && remove->isVisible());
        const QPoint at = remove->mapTo(w.app.get(), remove->rect().center());
        QTest::mouseMove(w.app->windowHandle(), at);
        QTest::mouseClick(w.app->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_COMPARE_WITH_TIMEOUT(pageHtml(*page), QStringLiteral("<p>see docs</p>"), 10000);
        // The caret is where it was, not on the whole word the link held.
        QTRY_VERIFY_WITH_TIMEOUT(page->host->evaluateForTest(kPageFocused).toBool(), 10000);
        w.type(QStringLiteral("!"));
        QTRY_COMPARE_WITH_TIMEOUT(pageHtml(*page), QStringLiteral("<p>see d!ocs</p>"), 10000);

        // A caret outside any link: the address as linked text.
        w.press(Qt::Key_End);
        w.type(QStringLiteral(" "));
        QVERIFY(askWithCtrlK());
        w.type(QStringLiteral("ana@example.org"));
        w.press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!page->changes.isEmpty() && page->changes.last().contains(
                                     QStringLiteral("href=\"mailto:ana@example.org\">mailto:ana@example.org</a>")), 10000);
        QVERIFY2(page->changes.last().startsWith(QStringLiteral("<p>see d!ocs <a ")), qPrintable(page->changes.last()));
        QVERIFY2(webGate(page->changes.last()).isEmpty(), qPrintable(webGate(page->changes.last()).join(u' ')));
    }

    // Tab and Shift+Tab indent and outdent a paragraph and nest and lift a list item; the keys stay in
    // the page, where the frame around it has buttons the focus would otherwise move to.
    void tabIndentsWithoutLeavingThePage() {
        AppWindow w;
        QVERIFY(w.frame);
        auto page = w.page(QStringLiteral("<p>one</p><ul><li><p>a</p></li><li><p>b</p></li></ul>"));
        if (!waitReady(*page)) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        QTRY_VERIFY_WITH_TIMEOUT(page->host->evaluateForTest(kPageFocused).toBool(), 10000);
        // Waits for the page to have moved its caret: a key sent while the script is still on its
        // way would reach the old place.
        const auto caretIn = [&](const char *text) {
            QVERIFY(page->host->evaluateForTest(QStringLiteral(
                "(function(){var e=document.querySelector('.ProseMirror').editor,at=null;"
                "e.state.doc.descendants(function(n,p){if(n.isText&&n.text==='%1')at=p+1;});"
                "e.commands.setTextSelection(at);return e.state.selection.from===at;})()").arg(QLatin1String(text))).toBool());
        };
        const auto keysInPage = [&] {
            return page->host->evaluateForTest(kPageFocused).toBool() && page->host->isAncestorOf(QApplication::focusWidget());
        };
        const QString list = QStringLiteral("<ul><li><p>a</p></li><li><p>b</p></li></ul>");
        const QString nested = QStringLiteral("<ul><li><p>a</p><ul><li><p>b</p></li></ul></li></ul>");
        struct Step {
            Qt::Key key;
            QString html;
        };
        caretIn("one");
        for (const Step &step : {Step{Qt::Key_Tab, QStringLiteral("<p data-indent=\"1\">one</p>") + list},
                                 Step{Qt::Key_Tab, QStringLiteral("<p data-indent=\"2\">one</p>") + list},
                                 Step{Qt::Key_Backtab, QStringLiteral("<p data-indent=\"1\">one</p>") + list},
                                 Step{Qt::Key_Backtab, QStringLiteral("<p>one</p>") + list},
                                 Step{Qt::Key_Backtab, QStringLiteral("<p>one</p>") + list}}) {
            w.press(step.key, step.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QTRY_COMPARE_WITH_TIMEOUT(pageHtml(*page), step.html, 5000);
            QTest::qWait(200);
            QVERIFY(keysInPage());
        }
        caretIn("b");
        w.press(Qt::Key_Tab);
        QTRY_COMPARE_WITH_TIMEOUT(pageHtml(*page), QStringLiteral("<p>one</p>") + nested, 5000);
        w.press(Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(pageHtml(*page), QStringLiteral("<p>one</p>") + list, 5000);
        QVERIFY(keysInPage());
        QTRY_VERIFY_WITH_TIMEOUT(!page->changes.isEmpty() && page->changes.last() == pageHtml(*page), 10000);
    }

    // A pasted link is kept only with an address the web editor's gate accepts (its text stays
    // either way), from pasted markup as from a web address pasted over a selection: what the page
    // saves opens in the editor again.
    void pastedLinksThePageKeeps_data() {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("markup");
        QTest::addColumn<bool>("kept");
        QTest::newRow("relative path") << "docs/manual.html" << true << false;
        QTest::newRow("protocol-relative") << "//example.org/manual" << true << false;
        QTest::newRow("ftp") << "ftp://example.org/manual" << true << false;
        QTest::newRow("script") << "javascript:alert(1)" << true << false;
        QTest::newRow("https") << "https://example.org/manual" << true << true;
        QTest::newRow("scheme in capitals") << "HTTP://EXAMPLE.ORG/manual" << true << true;
        QTest::newRow("mail") << "mailto:ana@example.org" << true << true;
        QTest::newRow("anchor") << "#manual" << true << true;
        QTest::newRow("ftp address over a selection") << "ftp://example.org/manual" << false << false;
        QTest::newRow("web address over a selection") << "https://example.org/manual" << false << true;
    }
    void pastedLinksThePageKeeps() {
        QFETCH(QString, href);
        QFETCH(bool, markup);
        QFETCH(bool, kept);
        AppWindow w;
        QVERIFY(w.frame);
        auto page = w.page(QStringLiteral("<p>see manual</p>"));
        if (!waitReady(*page)) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        QTRY_VERIFY_WITH_TIMEOUT(page->host->evaluateForTest(kPageFocused).toBool(), 10000);
        auto *data = new QMimeData;
        if (markup) {
            w.type(QStringLiteral(" "));
            data->setHtml(QStringLiteral("<p>the <a href=\"%1\">guide</a> now</p>").arg(href.toHtmlEscaped()));
            data->setText(QStringLiteral("the guide now"));
        } else {
            for (int i = 0; i < 6; ++i) w.press(Qt::Key_Left, Qt::ShiftModifier);
            data->setText(href);
        }
        w.paste(data);
        const QString text = markup ? QStringLiteral("guide") : href.toHtmlEscaped();
        QTRY_VERIFY2_WITH_TIMEOUT(!page->changes.isEmpty() && page->changes.last().contains(text), qPrintable(pageHtml(*page)), 10000);
        const QString saved = page->changes.last();
        QVERIFY2(saved.contains(QStringLiteral("<a ")) == kept, qPrintable(saved));
        if (kept) QVERIFY2(saved.contains(QStringLiteral("href=\"") + href.toHtmlEscaped() + u'"'), qPrintable(saved));
        QVERIFY2(webGate(saved).isEmpty(), qPrintable(saved + u' ' + webGate(saved).join(u' ')));
    }

    // The page speaks the application's language, which here is not the system's, and follows a
    // change of it made while the page is open.
    void pageSpeaksTheApplicationsLanguage() {
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
        AppWindow w({QStringLiteral("es-ES")});
        QVERIFY(w.frame);
        w.rig.context->localePrefs()->setLanguage(AppLanguage::english);
        QCOMPARE(w.rig.context->localization().language(), Language::english);
        auto page = w.page(QStringLiteral("<p></p>"));
        if (!waitReady(*page)) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        const auto spoken = [&] {
            return page->host->evaluateForTest(QStringLiteral(
                "[document.documentElement.lang,document.querySelector('[data-tool=bold]').title,"
                "document.querySelector('.ProseMirror p').getAttribute('data-placeholder')].join('|')")).toString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(spoken(), QStringLiteral("en|Bold|Write, or type / for blocks"), 10000);
        w.rig.context->localePrefs()->setLanguage(AppLanguage::spanish);
        QTRY_COMPARE_WITH_TIMEOUT(spoken(), QStringLiteral("es|Negrita|Escribe, o pulsa / para bloques"), 10000);
    }

    // The slash and mention menus open where they are seen: above a caret on the last line the page
    // shows, and above a caret near the edge of a scroll view that hides the rest of the page.
    void menusOpenWhereTheyAreSeen_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("inScrollView");
        QTest::newRow("slash on the page's last visible line") << "/" << false;
        QTest::newRow("mention on the page's last visible line") << "@" << false;
        QTest::newRow("slash at a scroll view's edge") << "/" << true;
    }
    void menusOpenWhereTheyAreSeen() {
        QFETCH(QString, trigger);
        QFETCH(bool, inScrollView);
        AppWindow w;
        QVERIFY(w.frame);
        QString lines;
        for (int i = 1; i <= 40; ++i) lines += QStringLiteral("<p>line %1</p>").arg(i);
        Json tasks = Json::array();
        for (int i = 1; i <= 8; ++i) tasks.push_back(Json{{"id", "t" + std::to_string(i)}, {"title", "Task " + std::to_string(i)}});
        const EditorProjection projection = zidurez::test::projectionOf(Json{{"tasks", tasks}});
        QWidget *parent = w.frame;
        int shownHeight = 600;
        if (inScrollView) {
            // A view that shows only the page's top 300 pixels, as a dialog's edge does.
            auto *area = new QScrollArea(w.frame);
            area->setFrameShape(QFrame::NoFrame);
            area->setGeometry(0, 0, 820, 300);
            auto *inner = new QWidget;
            inner->resize(800, 900);
            area->setWidget(inner);
            area->show();
            area->raise();
            parent = inner;
            shownHeight = 300;
        }
        auto page = openPage(lines, parent, projection);
        page->host->setGeometry(0, 0, 800, 600);
        page->host->raise();
        if (!waitReady(*page)) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        QTRY_VERIFY_WITH_TIMEOUT(page->host->evaluateForTest(kPageFocused).toBool(), 10000);
        // The caret at the end of the last line fully shown.
        page->host->runPageScriptForTest(QStringLiteral(
            "(function(){var e=document.querySelector('.ProseMirror').editor,limit=%1,at=null;"
            "e.view.dom.querySelectorAll('p').forEach(function(p){if(p.getBoundingClientRect().bottom<=limit-4)at=p;});"
            "e.commands.setTextSelection(e.view.posAtDOM(at,at.childNodes.length));})()").arg(shownHeight));
        QTest::qWait(300);
        const QRectF caret = pageRect(*page, QStringLiteral(".ProseMirror p:nth-child(1)"));
        QVERIFY(!caret.isEmpty());
        w.type(QStringLiteral(" ") + trigger);
        QTRY_VERIFY_WITH_TIMEOUT(!pageRect(*page, QStringLiteral(".z-menu")).isEmpty(), 10000);
        const double caretTop = page->host->evaluateForTest(QStringLiteral(
            "window.getSelection().getRangeAt(0).getBoundingClientRect().top")).toDouble();
        QVERIFY2(caretTop > shownHeight - 80 && caretTop < shownHeight, qPrintable(QString::number(caretTop)));
        // Where the menu settles: inside what is shown, above the caret.
        QTRY_VERIFY2_WITH_TIMEOUT(pageRect(*page, QStringLiteral(".z-menu")).bottom() <= caretTop &&
                                      pageRect(*page, QStringLiteral(".z-menu")).top() >= 0,
                                  qPrintable(QStringLiteral("menu %1..%2, caret %3")
                                                 .arg(pageRect(*page, QStringLiteral(".z-menu")).top())
                                                 .arg(pageRect(*page, QStringLiteral(".z-menu")).bottom())
                                                 .arg(caretTop)),
                                  5000);
        QVERIFY(pageRect(*page, QStringLiteral(".z-menu")).height() >= 76);
    }

    // In the task detail the page fills a box of its own that reaches past the bottom of the detail's
    // view: lines typed at the end take the caret down the box, and the view follows it, so the
    // caret stays in sight.
    void taskDetailFollowsTheCaret() {
        using namespace zidurez::test;
        ContentRig content;
        UiTestEnv ui{QSize(1000, 600)};
        auto flag = std::make_unique<NativeEditorFlag>(nullptr, NativeEditorFlag::ReadPackage{}, false);
        flag->attachTo(&ui.env);
        waitResult(flag->set(false));
        content.activate();
        content.grant({}, {}, {QStringLiteral("t1")});
        QVERIFY(ui.showRoot());
        const Json row{{"id", "t1"}, {"userId", "u1"}, {"title", "Plan"}, {"status", "pending"},
                       {"content", "<p>start</p>"}, {"updatedAt", "2026-01-01T00:00:00.000Z"}};
        content.controller->m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{TaskItem::fromJson(row)});
        content.server.setDefaultHandler([row](const RecordedRequest &r) {
            if (r.method == "GET" && r.path() == "/api/tasks/t1") return ok(row);
            return failure(503, QStringLiteral("later"));
        });
        TaskDetail::Options options;
        options.close = [] {};
        TaskDetail detail(content.controller->tasks().at(0), content.controller.get(), options, ui.root.get());
        detail.resize(ui.root->size());
        detail.show();
        QTRY_VERIFY(detail.contentEditor() && detail.contentEditor()->showsEditor());
        ZidurezEditorHost *host = nullptr;
        QTRY_VERIFY((host = detail.contentEditor()->findChild<ZidurezEditorHost *>(QStringLiteral("web-editor-host"))));
        QElapsedTimer waited;
        waited.start();
        while (!host->isReady() && waited.elapsed() < 60000) QTest::qWait(50);
        if (!host->isReady()) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        QAbstractScrollArea *area = nullptr;
        for (QWidget *w = host->parentWidget(); w && !area; w = w->parentWidget()) area = qobject_cast<QAbstractScrollArea *>(w);
        QVERIFY(area);
        QWidget *view = host->findChild<QWidget *>(QStringLiteral("web-editor-view"));
        QVERIFY(view);
        // The fixture: the box's lower part lies under the view's bottom edge.
        QVERIFY(view->mapTo(area->viewport(), QPoint(0, view->height())).y() > area->viewport()->height());

        ui.root->activateWindow();
        (void)QTest::qWaitForWindowActive(ui.root.get(), 2000);
        view->setFocus();
        host->runPageScriptForTest(QStringLiteral("document.querySelector('.ProseMirror').editor.commands.focus('end')"));
        QTRY_VERIFY_WITH_TIMEOUT(host->evaluateForTest(kPageFocused).toBool(), 10000);
        const auto caretShown = [&] {
            // The host's timers and the scroll's animation run on the fake clock of the test.
            ui.advanceMs(50);
            const auto band = host->caretBand();
            if (!band) return false;
            const int top = view->mapTo(area->viewport(), QPoint(0, int(band->first))).y();
            const int bottom = view->mapTo(area->viewport(), QPoint(0, int(std::ceil(band->second)))).y();
            return top >= 0 && bottom <= area->viewport()->height();
        };
        const int before = area->verticalScrollBar()->value();
        for (int line = 0; line < 16; ++line) {
            QTest::keyClick(ui.root->windowHandle(), Qt::Key_Return);
            QTest::keyClick(ui.root->windowHandle(), 'x');
            QTRY_VERIFY2_WITH_TIMEOUT(caretShown(), qPrintable(QStringLiteral("line %1 band %2..%3 view at %4 of %5 scroll %6/%7").arg(line)
                .arg(host->caretBand() ? host->caretBand()->first : -1).arg(host->caretBand() ? host->caretBand()->second : -1)
                .arg(view->mapTo(area->viewport(), QPoint(0, 0)).y()).arg(area->viewport()->height())
                .arg(area->verticalScrollBar()->value()).arg(area->verticalScrollBar()->maximum())), 15000);
        }
        QVERIFY(area->verticalScrollBar()->value() > before);
    }

    // The table's operations as the native editor offers them, from the page's toolbar once the caret
    // is in a table, each clicked with the mouse; what they leave opens in the web editor again.
    void tableOperationsFromTheToolbar_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("headers");
        QTest::newRow("row above") << "addRowBefore" << 3 << 2 << 2;
        QTest::newRow("row below") << "addRowAfter" << 3 << 2 << 2;
        QTest::newRow("column left") << "addColumnBefore" << 2 << 3 << 3;
        QTest::newRow("column right") << "addColumnAfter" << 2 << 3 << 3;
        QTest::newRow("delete row") << "deleteRow" << 1 << 2 << 2;
        QTest::newRow("delete column") << "deleteColumn" << 2 << 1 << 1;
        QTest::newRow("header row off") << "toggleHeaderRow" << 2 << 2 << 0;
        QTest::newRow("header column on") << "toggleHeaderColumn" << 2 << 2 << 3;
        QTest::newRow("delete table") << "deleteTable" << 0 << 0 << 0;
    }
    void tableOperationsFromTheToolbar() {
        QFETCH(QString, tool);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(int, headers);
        AppWindow w;
        QVERIFY(w.frame);
        auto page = w.page(QStringLiteral("<table><tbody><tr><th><p>h1</p></th><th><p>h2</p></th></tr>"
                                          "<tr><td><p>a</p></td><td><p>b</p></td></tr></tbody></table><p>after</p>"));
        if (!waitReady(*page)) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        const QString button = QStringLiteral("[data-tool=%1]").arg(tool);
        QVERIFY(pageRect(*page, button).isEmpty() || pageRect(*page, button).width() == 0);
        w.clickPage(*page, pageRect(*page, QStringLiteral("td p")).center());
        QTRY_VERIFY_WITH_TIMEOUT(pageRect(*page, button).width() > 0, 10000);
        QVERIFY(pageRect(*page, QStringLiteral("[data-tool=ul]")).width() == 0);
        w.clickPage(*page, pageRect(*page, button).center());
        const auto shape = [&] {
            return page->host->evaluateForTest(QStringLiteral(
                "(function(){var t=document.querySelector('.ProseMirror table');if(!t)return '0 0 0';"
                "return [t.rows.length,t.rows[0].cells.length,t.querySelectorAll('th').length].join(' ');})()")).toString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(shape(), QStringLiteral("%1 %2 %3").arg(rows).arg(columns).arg(headers), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->changes.isEmpty() && page->changes.last() == pageHtml(*page), 10000);
        QVERIFY(page->changes.last().contains(QStringLiteral("<p>after</p>")));
        QVERIFY2(webGate(page->changes.last()).isEmpty(), qPrintable(webGate(page->changes.last()).join(u' ')));
    }

    // A pasted mention of a kind the workspace has none of comes in as its text, not as a chip that
    // would be read out as a document; a document's chip stays one.
    void pastedMentionsOfOtherKinds_data() {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("saved");
        QTest::newRow("person") << R"(<span data-type="mention" class="mention-chip" data-id="u2" data-label="Ben Ortiz" data-mention-type="person">@Ben Ortiz</span>)"
                                << "ask @Ben Ortiz today";
        QTest::newRow("no kind") << R"(<span data-type="mention" data-id="u2" data-label="Ben Ortiz">@Ben Ortiz</span>)"
                                 << "ask @Ben Ortiz today";
        QTest::newRow("document") << R"(<span data-type="mention" class="mention-chip" data-id="d1" data-mention-id="d1" data-label="Plan" data-mention-type="document">Plan</span>)"
                                  << "aria-label=\"Abrir documento: Plan\"";
    }
    void pastedMentionsOfOtherKinds() {
        QFETCH(QString, chip);
        QFETCH(QString, saved);
        AppWindow w;
        QVERIFY(w.frame);
        auto page = w.page(QStringLiteral("<p>start</p>"));
        if (!waitReady(*page)) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        QTRY_VERIFY_WITH_TIMEOUT(page->host->evaluateForTest(kPageFocused).toBool(), 10000);
        auto *data = new QMimeData;
        data->setHtml(QStringLiteral("<p>ask %1 today</p>").arg(chip));
        data->setText(QStringLiteral("ask @Ben Ortiz today"));
        w.paste(data);
        QTRY_VERIFY_WITH_TIMEOUT(!page->changes.isEmpty() && page->changes.last().contains(QStringLiteral("today")), 10000);
        const QString html = page->changes.last();
        QVERIFY2(html.contains(saved), qPrintable(html));
        if (!chip.contains(QStringLiteral("\"document\""))) {
            QVERIFY2(!html.contains(QStringLiteral("mention")), qPrintable(html));
            QVERIFY(!page->host->evaluateForTest(QStringLiteral("!!document.querySelector('.ProseMirror [data-type=mention]')")).toBool());
        }
        QVERIFY2(webGate(html).isEmpty(), qPrintable(webGate(html).join(u' ')));
    }

    // The page's own scroll bar takes the theme's colours: on a dark page it is dark as well.
    void scrollBarFollowsTheTheme_data() {
        QTest::addColumn<QString>("theme");
        QTest::newRow("dark") << "dark";
        QTest::newRow("light") << "light";
    }
    void scrollBarFollowsTheTheme() {
        QFETCH(QString, theme);
        AppWindow w;
        QVERIFY(w.frame);
        w.rig.run(w.rig.context->controller()->updateTheme(theme));
        QString lines;
        for (int i = 1; i <= 80; ++i) lines += QStringLiteral("<p>line %1</p>").arg(i);
        auto page = w.page(lines);
        if (!waitReady(*page)) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        QWidget *view = page->host->findChild<QWidget *>(QStringLiteral("web-editor-view"));
        QVERIFY(view);
        const QColor background = ZidurezPalette::of(page->host.get()).surface;
        QCOMPARE(ZidurezPalette::of(page->host.get()).isDark, theme == QLatin1String("dark"));
        // The bar's column at the right edge of the view, from top to bottom.
        const auto farthest = [&] {
            const QImage image = view->grab().toImage();
            double worst = 0;
            for (int y = 20; y < image.height() - 20; y += 10)
                for (int x = image.width() - 9; x < image.width() - 1; ++x)
                    worst = std::max(worst, double(std::abs(image.pixelColor(x, y).lightnessF() - background.lightnessF())));
            return worst;
        };
        QTest::qWait(500);
        QTRY_VERIFY2_WITH_TIMEOUT(farthest() < 0.3, qPrintable(QString::number(farthest())), 10000);
        // The handle is still there to see.
        QVERIFY(farthest() > 0.02);
    }

    // Escape typed into a page inside a dialog reaches the dialog's close guard, as it does from
    // the native editor (the guard of a reader hands the typing over, then closes): here the guard
    // flushes the page and closes, and what was typed a moment before comes over. A slash menu open
    // in the page takes the first Escape for itself.
    // A stored link dressed as the page's menu does not keep Escape from the guard.
    void escapeReachesTheDialogsCloseGuard_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "<p>start</p>";
        QTest::newRow("link with a menu's class") << "<p><a href=\"https://x.org\" class=\"z-menu\">m</a> start</p>";
    }
    void escapeReachesTheDialogsCloseGuard() {
        QFETCH(QString, stored);
        AppWindow w;
        QVERIFY(w.frame);
        std::shared_ptr<Page> page;
        QPointer<MvDialogRoute> route = MvDialogRoute::open(w.frame, [&page, stored](MvDialogRoute &) -> QWidget * {
            auto *box = new QWidget;
            box->setFixedSize(700, 480);
            page = openPage(stored, box);
            page->host->setGeometry(0, 0, 700, 480);
            return box;
        });
        QVERIFY(route && page);
        int attempts = 0;
        MvPopGuard::install(route, route->page(), [&attempts, route, host = QPointer<ZidurezEditorHost>(page->host.get())] {
            ++attempts;
            detach(flushThenPop(host, route));
        });
        if (!waitReady(*page)) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        // The keyboard in the page, at the end of its text.
        w.rig.advance(std::chrono::milliseconds(500));
        if (QWidget *view = page->host->findChild<QWidget *>(QStringLiteral("web-editor-view"))) view->setFocus();
        page->host->runPageScriptForTest(QStringLiteral("document.querySelector('.ProseMirror').editor.commands.focus('end')"));
        const QString focused = QStringLiteral("!!(document.activeElement&&document.activeElement.classList.contains('ProseMirror'))");
        QTRY_VERIFY_WITH_TIMEOUT(page->host->evaluateForTest(focused).toBool(), 10000);
        const QString menuOpen = QStringLiteral("!!document.querySelector('body > .z-menu')");

        w.type(QStringLiteral(" /"));
        QTRY_VERIFY2_WITH_TIMEOUT(page->host->evaluateForTest(menuOpen).toBool(),
                                  qPrintable(pageHtml(*page) + QStringLiteral(" focus: ") +
                                             (QApplication::focusWidget() ? QString::fromLatin1(QApplication::focusWidget()->metaObject()->className()) : QString())),
                                  10000);
        w.press(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!page->host->evaluateForTest(menuOpen).toBool(), 10000);
        QTest::qWait(300);
        QCOMPARE(attempts, 0);
        QVERIFY(route && !route->isPopped());

        w.type(QStringLiteral(" qzx"));
        QTRY_VERIFY_WITH_TIMEOUT(pageHtml(*page).contains(QStringLiteral("qzx")), 10000);
        // At once, before the page's own pause would have handed the typing over.
        w.press(Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(attempts, 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!route || route->isPopped(), 10000);
        QVERIFY(!page->changes.isEmpty());
        QVERIFY2(page->changes.last().contains(QStringLiteral("qzx")), qPrintable(page->changes.last()));
    }

    // The reader in a tab and the task detail in a dialog or a tab, in Ana's window over the
    // controller and the fake server, their content in the web editor: text typed through the
    // window into the page goes to the write queue, whose save the server holds (503); Ben lowers
    // her role to viewer, removes the share (the state played at once), or removes it as the server
    // does ("removed": one "share:revoked" over the realtime link, the refresh without the item, 404
    // for the held save). The screen keeps the typed text as a draft that can no longer be saved,
    // and lets go once it is copied.
    void typedTextSurvivesALostRight_data() {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QString>("loss");
        for (const char *surface : {"document tab", "task detail"})
            for (const char *loss : {"role lowered", "unshared"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(surface), QLatin1String(loss))))
                    << QString::fromLatin1(surface) << QString::fromLatin1(loss);
        for (const char *surface : {"document tab", "task detail", "task tab"})
            QTest::newRow(qPrintable(QStringLiteral("%1, removed").arg(QLatin1String(surface))))
                << QString::fromLatin1(surface) << QStringLiteral("removed");
    }
    void typedTextSurvivesALostRight() {
        using namespace zidurez::test;
        QFETCH(QString, surface);
        QFETCH(QString, loss);
        const bool task = surface.startsWith(QLatin1String("task"));
        const bool tab = surface.endsWith(QLatin1String("tab"));
        // Ben's document and Ben's task in the group he shares with Ana.
        const Json documentRow{{"id", "d1"},           {"userId", "u2"},   {"title", "Doc"},
                               {"content", "<p>start</p>"}, {"contentRevision", 3}, {"updatedAt", "2026-02-01T00:00:00.000Z"},
                               {"status", "draft"},    {"linkedGroupIds", Json::array()}};
        const Json taskRow{{"id", "t1"},   {"userId", "u2"},      {"groupId", "g1"},
                           {"title", "T"}, {"status", "pending"}, {"content", "<p>start</p>"},
                           {"updatedAt", "2026-01-01T00:00:00.000Z"}};
        BenShares shares(taskRow, documentRow);
        ContentWindow rig(true, [&](ContentRig &content) { shares.seed(content); });
        shares.serve(rig.content, *rig.c);
        WorkspaceTabNavigator &tabs = rig.frame->tabs();
        QPointer<QWidget> screen = rig.openSurface(surface);
        const int uid = tabs.tabs().activeUid();
        QVERIFY(screen);
        ResourceEditor *shown = nullptr;
        QTRY_VERIFY((shown = ContentWindow::editorOf(screen)) && shown->showsEditor());
        QPointer<ResourceEditor> editor = shown;
        ZidurezEditorHost *host = nullptr;
        QTRY_VERIFY((host = editor->findChild<ZidurezEditorHost *>(QStringLiteral("web-editor-host"))));
        QElapsedTimer waited;
        waited.start();
        while (!host->isReady() && waited.elapsed() < 60000) QTest::qWait(50);
        if (!host->isReady()) QSKIP("The web engine gave no page here: no GPU or sandbox.");

        rig.window->activateWindow();
        (void)QTest::qWaitForWindowActive(rig.window.get(), 2000);
        if (QWidget *view = host->findChild<QWidget *>(QStringLiteral("web-editor-view"))) view->setFocus();
        host->runPageScriptForTest(QStringLiteral("document.querySelector('.ProseMirror').editor.commands.focus('end')"));
        const QString focused = QStringLiteral("!!(document.activeElement&&document.activeElement.classList.contains('ProseMirror'))");
        QTRY_VERIFY_WITH_TIMEOUT(host->evaluateForTest(focused).toBool(), 10000);
        for (const char c : {'q', 'z', 'x'}) QTest::keyClick(rig.window->windowHandle(), c);
        // The page's pause hands it over, the queue sends it and the server holds it back.
        const QByteArray path = task ? QByteArray("/api/tasks/t1") : QByteArray("/api/documents/d1");
        QTRY_VERIFY_WITH_TIMEOUT(!requestsTo(rig.content.server, "PUT", path).isEmpty(), 20000);
        const QString id = task ? QStringLiteral("t1") : QStringLiteral("d1");
        const auto queuedAndSettled = [&] {
            for (const PendingOperation &op : rig.c->queue()->operations())
                if (op.resourceId() == id && op.phase() != PendingPhase::sending) return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(queuedAndSettled(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!editor->hasUnpersisted(), 10000);

        if (loss == QLatin1String("removed")) {
            shares.removeShare(task);
            QTRY_COMPARE(rig.c->lastEventName().value_or(QString()), QStringLiteral("share:revoked"));
            rig.content.clock.advance(std::chrono::seconds(1));
        } else {
            ContentRig::loseEditRightOf(*rig.c, task, loss == QLatin1String("unshared"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(editor && editor->strandedDraft(), 10000);
        QVERIFY(screen);
        const QString draft = editor->session()->currentHtml();
        QVERIFY2(draft.contains(QStringLiteral("startqzx")), qPrintable(draft));
        if (tab) QVERIFY(tabs.guard(uid) && !tabs.guard(uid)->canClose());
        const bool pageGone = loss != QLatin1String("role lowered");
        const QString copyKey = !pageGone ? QStringLiteral("editor-copy-draft")
                                : task    ? QStringLiteral("task-detail-unavailable-copy-draft")
                                          : QStringLiteral("document-unavailable-copy-draft");
        MvButton *copy = nullptr;
        QTRY_VERIFY(screen && (copy = screen->findChild<MvButton *>(copyKey)) && copy->isVisible());
        rig.click(copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), draft);
        QTRY_VERIFY(!editor || !editor->hasUnpersisted());
        if (tab) QTRY_VERIFY(tabs.guard(uid)->canClose());
        QVERIFY(rig.c->keptDrafts().empty());
    }

    // Quitting right after a key: the page sends its change a quarter second after the last key,
    // and the quit's flush (the host's last step before the program ends) takes it whatever that
    // timer says, for the reader in its dialog beside the engine's view too: when the flush is
    // through, the journal on the device holds the typing.
    void aQuitRightAfterAKeyKeepsTheTyping() {
        using namespace zidurez::test;
        QuitRig rig(true);
        ZidurezEditorHost *host = openWebReader(rig);
        if (!host) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        QPointer<EditorSession> session = rig.window->findChild<DocumentReader *>()->editor()->session();

        const WorkspaceScope scope{rig.content.server.url(), QStringLiteral("u1")};
        const auto journalHas = [&](const QString &text) {
            auto read = rig.content.store->read(scope, QStringLiteral("journal"));
            const std::optional<Json> journal = waitResult(read);
            return journal && QString::fromStdString(journal->dump()).contains(text);
        };
        // A key the page has and has not handed over yet (a loaded machine may be slower than the
        // page's quarter second: then another key is tried).
        bool quitInTime = false;
        QString typed = QStringLiteral("start");
        for (const char key : {'q', 'w', 'x', 'y', 'z'}) {
            QTest::keyClick(rig.window->windowHandle(), key);
            typed += QLatin1Char(key);
            QTRY_VERIFY_WITH_TIMEOUT(pageHtml(*host).contains(typed), 10000);
            if (session->currentHtml().contains(typed)) continue;
            auto quit = rig.engine->flushPendingWork();
            QTRY_VERIFY_WITH_TIMEOUT(quit.isReady(), 20000);
            QVERIFY2(journalHas(typed + QStringLiteral("</p>")), "the typing is on the device");
            quitInTime = true;
            break;
        }
        QVERIFY2(quitInTime, "the page handed every key over before the quit could start");
    }

    // A conflict (the server refused the save as stale) or a lost right (the role lowered to
    // viewer) takes the editor away while the user is typing: the keys typed in that moment go to
    // the draft, not to the next button of the dialog, and the editor gives way at the next pause,
    // keeping the keyboard in its place.
    void keysTypedAsTheNoticeComesBelongToTheDraft_data() {
        QTest::addColumn<bool>("conflict");
        QTest::newRow("conflict") << true;
        QTest::newRow("role lowered") << false;
    }
    void keysTypedAsTheNoticeComesBelongToTheDraft() {
        using namespace zidurez::test;
        QFETCH(bool, conflict);
        QuitRig rig(true);
        ZidurezEditorHost *host = openWebReader(rig);
        if (!host) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        DocumentReader *reader = rig.window->findChild<DocumentReader *>();
        QPointer<ResourceEditor> editor = reader->editor();
        QPointer<EditorSession> session = editor->session();
        QWindow *window = rig.window->windowHandle();
        if (conflict)
            rig.content.server.enqueueFor("PUT", "/api/documents/d1", failure(409, QStringLiteral("Changed")));
        for (const char key : {'a', 'b'}) QTest::keyClick(window, key);
        QTRY_VERIFY_WITH_TIMEOUT(session->currentHtml().contains(QStringLiteral("startab")), 10000);
        if (conflict) {
            QTRY_VERIFY_WITH_TIMEOUT(editor->conflictOperation(), 10000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!requestsTo(rig.content.server, "PUT", "/api/documents/d1").isEmpty(), 10000);
            rig.content.loseEditRight(false, false);
        }
        QVERIFY(!editor->showsEditor());
        // The user goes on typing for a moment.
        for (const char key : {'c', 'd'}) QTest::keyClick(window, key);
        QTRY_VERIFY_WITH_TIMEOUT(session->currentHtml().contains(QStringLiteral("startabcd")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!session->hostDirty(), 10000);
        // The pause: the editor gives way, the keyboard stays with it.
        for (int i = 0; i < 20 && editor->findChild<ZidurezEditorHost *>(QStringLiteral("web-editor-host")); ++i) {
            rig.content.clock.advance(std::chrono::milliseconds(100));
            QTest::qWait(20);
        }
        QTRY_VERIFY(!editor->findChild<ZidurezEditorHost *>(QStringLiteral("web-editor-host")));
        QWidget *focused = QApplication::focusWidget();
        QVERIFY2(focused == editor.data(),
                 focused ? qPrintable(focused->objectName() + u' ' + QString::fromLatin1(focused->metaObject()->className()))
                         : "nothing has the keyboard");
        QVERIFY2(session->currentHtml().contains(QStringLiteral("startabcd")), qPrintable(session->currentHtml()));
        if (conflict) {
            // The review's "Your saved draft" is what was typed to the end.
            const Json draft = rig.content.controller->queue()->conflictDraft(*editor->conflictOperation());
            QVERIFY2(QString::fromStdString(draft.value("content", std::string())).contains(QStringLiteral("startabcd")),
                     draft.dump().c_str());
        } else {
            QTRY_VERIFY(editor->strandedDraft());
        }
    }

    void disposalHandsTypingOverFirst() {
        auto page = openPage(QStringLiteral("<p>start</p>"));
        if (!waitReady(*page)) QSKIP("The web engine gave no page here: no GPU or sandbox.");
        page->host->runPageScriptForTest(QStringLiteral(
            "(function(){var s=document.querySelector('.ProseMirror');s.editor.commands.insertContentAt(1,'typed ');})()"));
        QTRY_VERIFY_WITH_TIMEOUT(page->dirty.contains(true), 10000);
        std::shared_ptr<Page> raw = page;
        page->host.reset();
        // Clean only after the page's edits came over.
        QTRY_VERIFY_WITH_TIMEOUT(!raw->dirty.isEmpty() && raw->dirty.last() == false, 10000);
        QVERIFY(!raw->changes.isEmpty());
        QVERIFY(raw->changes.last().contains(QStringLiteral("typed")));
    }
};

// GCC says it builds with AddressSanitizer by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define ZID_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZID_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(ZID_ADDRESS_SANITIZER)
// The web engine's own library frees some objects through a base of another size; that is not
// this program's code, and the sanitizer would stop at it.
extern "C" const char *__asan_default_options() { return "new_delete_type_mismatch=0:detect_leaks=0"; }
#endif

int main(int argc, char *argv[]) {
    // Test environment only: CI runs as root without a GPU.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    prepareWebEditorProcess();
    g_previousHandler = qInstallMessageHandler(countRefusals);
    TestWebEditor test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_editor.moc"
