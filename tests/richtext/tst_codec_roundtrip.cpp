#include "app/editor/native/codec/html_tree.h"
#include "html_shape.h"
#include "app/editor/native/codec/html_writer.h"
#include "app/editor/native/codec/tiptap_html_codec.h"
#include "doc_generator.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace zidurez;
using zidurez::testing::shape;
using zidurez::testing::DocGenerator;

class TestCodecRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void generatedDocumentsRoundTrip();
    void fastAndFallbackParsersAgree();
    void boundedRandomRun();
};

void TestCodecRoundTrip::generatedDocumentsRoundTrip() {
    BlockIdCounter ids;
    DocGenerator gen(ids, 20261216);
    for (int i = 0; i < 400; ++i) {
        const EditorDocument doc = gen.document();
        const QString html = encodeDocument(doc);
        const CodecDecodeResult r = TiptapHtmlCodec().decode(ids, html);
        QVERIFY2(r.issues.isEmpty(), qPrintable(html + " -> " + r.issues.join(',')));
        QVERIFY2(r.document.sameContent(doc), qPrintable(html + "\n" + doc.debugText() + "\n" + r.document.debugText()));
        QCOMPARE(*r.html(), html);
    }
}

void TestCodecRoundTrip::fastAndFallbackParsersAgree() {
    BlockIdCounter ids;
    DocGenerator gen(ids, 7);
    int compared = 0;
    for (int i = 0; i < 300; ++i) {
        const QString html = i % 2 ? encodeDocument(gen.document()) : gen.htmlish(encodeDocument(gen.document()));
        const auto fast = parseFastHtml(html);
        if (!fast)
            continue;
        ++compared;
        QCOMPARE(shape(parseStandardHtml(html, true, QStringLiteral("body"), FastPath::never).nodes), shape(fast->nodes));
    }
    QVERIFY(compared > 150);
}

// The same property the libFuzzer target checks, over a fixed-seed stream of inputs for a bounded
// time: decoding never throws, and a clean decode's written form is settled: it decodes cleanly
// and writes back to itself, or at least reads back to the same content. (The first read may
// differ from its written form by the writer's normalisations, such as colour forms.)
void TestCodecRoundTrip::boundedRandomRun() {
    BlockIdCounter ids;
    DocGenerator gen(ids, 424242);
    QElapsedTimer timer;
    timer.start();
    int runs = 0;
    while (runs < 3000 && timer.elapsed() < 20000) {
        const QString input = gen.htmlish(encodeDocument(gen.document()));
        CodecDecodeResult r{{EditorDocument::empty(ids), {}}, std::nullopt};
        try {
            r = TiptapHtmlCodec().decode(ids, input);
        } catch (...) {
            QFAIL(qPrintable("decode threw on: " + input));
        }
        ++runs;
        if (!r.issues.isEmpty())
            continue;
        const QString html = *r.html();
        const CodecDecodeResult again = TiptapHtmlCodec().decode(ids, html);
        QVERIFY2(again.issues.isEmpty(), qPrintable(input + "\n=> " + html + "\n=> " + again.issues.join(',')));
        if (*again.html() != html) {
            const CodecDecodeResult third = TiptapHtmlCodec().decode(ids, *again.html());
            QVERIFY2(third.document.sameContent(again.document),
                     qPrintable(input + "\n=> " + again.document.debugText() + "\n=> " + third.document.debugText()));
        }
    }
    QVERIFY(runs >= 100);
}

QTEST_GUILESS_MAIN(TestCodecRoundTrip)
#include "tst_codec_roundtrip.moc"
