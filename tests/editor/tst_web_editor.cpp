// The web editor page in the real web engine: the handshake, a round trip of generated documents of
// the stored dialect through the page's editor, a hostile document that must not run, load, navigate
// or reach the bridge, and disposal that hands typing over before it reports clean. The engine
// runs without its sandbox and GPU (test environment only); where it cannot start at all the tests
// say so and skip.

#include "../richtext/doc_generator.h"
#include "app/editor/native/codec/html_writer.h"
#include "app/editor/native/codec/task_content_gate.h"
#include "app/editor/native/codec/tiptap_html_codec.h"
#include "app/editor/synthetic_editor.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

using namespace zidurez;
using zidurez::testing::DocGenerator;

namespace {

struct Page {
    std::unique_ptr<ZidurezEditorHost> host;
    QStringList changes;
    QList<bool> dirty;
    std::optional<bool> editable;
    QStringList opened;
};

std::shared_ptr<Page> openPage(const QString &html) {
    auto page = std::make_shared<Page>();
    ZidurezEditorHost::Options options;
    options.html = html;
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
    page->host = std::make_unique<ZidurezEditorHost>(std::move(options));
    page->host->resize(800, 600);
    return page;
}

} // namespace

class TestWebEditor : public QObject {
    Q_OBJECT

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
                                  QStringLiteral("The copied content has unsupported elements and stays on the clipboard."), 20000);
        QTest::qWait(500);
        for (const QString &change : std::as_const(page->changes)) QVERIFY(!change.contains(u'b'));
        const QString text = page->host->evaluateForTest(
            QStringLiteral("document.querySelector('.ProseMirror').editor.getHTML()")).toString();
        QVERIFY(!text.contains(u'b'));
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

#if defined(__SANITIZE_ADDRESS__)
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
    TestWebEditor test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_editor.moc"
