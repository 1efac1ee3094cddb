// The web editor page's bridge: who may send, the envelope, the order of messages, every kind and
// its limits, menus and layout reports; all from JSON text, as the page's relay hands it over.

#include "app/editor/editor_bridge.h"

#include <QJsonDocument>
#include <QtTest>

using namespace zidurez;

namespace {

// These four values and makeBridge() must stay in step with the envelope written in message(). The
// session id there comes from kSession, while the revision 7, the resource doc-1 and the epoch 3
// are spelled out a second time, so changing one copy alone makes the bridge refuse each test
// message.
const QString kSession = QStringLiteral("0123456789abcdef01234567");
const QString kOrigin = QStringLiteral("zidurez-editor://page.invalid");
const QString kUrl = QStringLiteral("zidurez-editor://page.invalid/");

// Each test builds its own bridge, because a bridge carries state from one message to the next:
// the last believed sequence number and whether the page has reported ready. A fresh one stands at
// sequence 0, so the first message has to carry 1.
SyntheticEditorBridge makeBridge() {
    return SyntheticEditorBridge(kSession, 7, QUrl(kOrigin), QStringLiteral("doc-1"), 3);
}

// As the relay hands a call over: JSON text, integers kept apart from other numbers.
QVariantMap fromJson(const QString &json) {
    // The parser takes the text of a whole argument list, so the object is wrapped in brackets and
    // then picked out as element 0. If the parser gives no value, the chain ends in an empty map
    // instead of failing. A mistyped body in a data row therefore adds no keys to the envelope.
    return SyntheticEditorBridge::argumentsFromJson(u'[' + json + u']').value_or(QVariantList()).value(0).toMap();
}

// The envelope of the next message, with `body`'s keys laid over it.
QVariantList message(const SyntheticEditorBridge &bridge, const QString &body) {
    // expectedSequence() is the number of the last believed message, so the next one carries that
    // number plus 1: a fresh bridge gives 1, and after a ready message it gives 2. The first arg()
    // call fills %1 and the second fills %2.
    QVariantMap out = fromJson(QStringLiteral(R"({"version":1,"session":"%1","revision":7,"resourceId":"doc-1",
        "epoch":3,"sequence":%2})").arg(kSession).arg(bridge.expectedSequence() + 1));
    // insert() replaces a key that is already there, so a body can spoil one envelope field and
    // leave the others right. A body with "epoch":4, for example, gives a message whose session,
    // revision, resource and sequence still match.
    const QVariantMap extra = fromJson(body);
    for (auto it = extra.begin(); it != extra.end(); ++it) out.insert(it.key(), it.value());
    return {out};
}

// Builds a JSON array of equal strings to probe the limits on count and length. strings(2, 3)
// gives ["xxx","xxx"], and a count of 0 gives an empty array.
QString strings(int count, int length) {
    QStringList out;
    for (int i = 0; i < count; ++i) out << u'"' + QString(length, u'x') + u'"';
    return u'[' + out.join(u',') + u']';
}

// Builds an open menu with the given number of items. The optional detail text brings its own
// trailing comma and the optional status icon its own leading one, so the JSON stays well formed
// whichever of them is left out. The single tab has no icon, which normalisedForms() relies on.
QString menuJson(int items, bool detail = true, bool statusIcon = true) {
    QStringList rows;
    for (int i = 0; i < items; ++i)
        rows << QStringLiteral(R"({"key":"k%1","icon":"i","title":"T",%2"meta":"m"%3})")
                    .arg(i)
                    .arg(detail ? QStringLiteral(R"("detail":"d",)") : QString())
                    .arg(statusIcon ? QStringLiteral(R"(,"statusIcon":"s")") : QString());
    return QStringLiteral(R"({"type":"menu","open":true,"kind":"mention","selected":0,"items":[%1],
        "tabs":[{"value":"all","label":"All"}],"caret":{"left":4,"top":10,"bottom":28},
        "viewport":{"width":800,"height":600},"empty":"Nothing","activeTab":"all"})")
        .arg(rows.join(u','));
}

} // namespace

// Covers the bridge without a web view: messages() drives the whole accept() path with sender and
// payload, while later tests call acceptPayload(), the trust checks and acceptLayout() directly.
// The class is declared in a .cpp file, so the generated .moc file has to be included after it.
class TestEditorBridge : public QObject {
    Q_OBJECT

private slots:
    // Each row names a prelude that puts the bridge into a state, then one message and its sender,
    // then whether that message is believed. The values are streamed in the order in which the
    // columns are added here.
    void messages_data() {
        QTest::addColumn<QString>("prelude");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        const QString ready = QStringLiteral(R"({"type":"ready","editable":true,"issues":[]})");
        // Rows made through this helper come from the main frame with the right origin and
        // address, so their outcome depends on the message and the prelude alone. The rows that
        // vary the sender are written out in full at the end.
        const auto row = [&](const char *name, const QString &prelude, const QString &body, bool accepted) {
            QTest::newRow(name) << prelude << body << true << kOrigin << kUrl << accepted;
        };
        row("first ready", "none", ready, true);
        row("first with sequence 0", "none", R"({"type":"ready","editable":true,"issues":[],"sequence":0})", false);
        row("first with sequence 2", "none", R"({"type":"ready","editable":true,"issues":[],"sequence":2})", false);
        row("second ready", "ready", ready, false);
        // The parser keeps integers apart from other numbers, so 1.0 does not arrive as the
        // integer 1. The sequence field insists on an integer, whereas the version in the next row
        // is accepted as 1.0.
        row("sequence written as 1.0", "none", R"({"type":"ready","editable":true,"issues":[],"sequence":1.0})", false);
        row("version written as 1.0", "none", R"({"type":"ready","editable":true,"issues":[],"version":1.0})", true);
        row("version 2", "none", R"({"type":"ready","editable":true,"issues":[],"version":2})", false);
        row("other session", "none", R"({"type":"ready","editable":true,"issues":[],"session":"ffffffffffffffffffffffff"})", false);
        row("other revision", "none", R"({"type":"ready","editable":true,"issues":[],"revision":8})", false);
        row("other resource", "none", R"({"type":"ready","editable":true,"issues":[],"resourceId":"doc-2"})", false);
        row("other epoch", "none", R"({"type":"ready","editable":true,"issues":[],"epoch":4})", false);
        row("unknown kind", "ready", R"({"type":"save"})", false);
        row("change before ready", "none", R"({"type":"change","html":"<p>a</p>"})", false);
        // Both limits are met at once here: 100 issues of 200 characters each are still accepted.
        // The rows for 101 issues and for one issue of 201 characters then go over one limit at a
        // time.
        row("read-only ready with issues", "none",
            QStringLiteral(R"({"type":"ready","editable":false,"issues":%1})").arg(strings(100, 200)), true);
        // Issues go with a read-only page. A ready message that claims the page is editable and
        // also lists an issue contradicts itself and is refused.
        row("editable ready with issues", "none", R"({"type":"ready","editable":true,"issues":["a"]})", false);
        row("101 issues", "none", QStringLiteral(R"({"type":"ready","editable":false,"issues":%1})").arg(strings(101, 1)), false);
        row("issue of 201", "none", QStringLiteral(R"({"type":"ready","editable":false,"issues":%1})").arg(strings(1, 201)), false);
        row("issue not a string", "none", R"({"type":"ready","editable":false,"issues":[3]})", false);
        row("html of 1,000,000", "ready",
            QStringLiteral(R"({"type":"change","html":"%1"})").arg(QString(1000000, u'a')), true);
        row("html of 1,000,001", "ready",
            QStringLiteral(R"({"type":"change","html":"%1"})").arg(QString(1000001, u'a')), false);
        row("incompatible change without issues", "ready", R"({"type":"incompatibleChange","html":"x","issues":[]})", false);
        row("incompatible change", "ready", R"({"type":"incompatibleChange","html":"x","issues":["table:merged"]})", true);
        row("paste rejected without issues", "ready", R"({"type":"pasteRejected","issues":[]})", false);
        // What the page said in its ready message binds it afterwards. After a read-only ready the
        // change, dirty and askLink messages are refused, while open and escape are still
        // believed.
        row("change from a read-only page", "readonly", R"({"type":"change","html":"x"})", false);
        row("dirty from a read-only page", "readonly", R"({"type":"dirty","dirty":true})", false);
        row("open from a read-only page", "readonly", R"({"type":"open","id":"t1","mentionType":"task"})", true);
        row("escape before ready", "none", R"({"type":"escape"})", false);
        row("escape from a read-only page", "readonly", R"({"type":"escape"})", true);
        row("open with an id of 129", "ready",
            QStringLiteral(R"({"type":"open","id":"%1","mentionType":"task"})").arg(QString(129, u'i')), false);
        row("open a note", "ready", R"({"type":"open","id":"n1","mentionType":"note"})", false);
        // Only the forms record ids take reach the screen that opens the item.
        row("open an id of 128", "ready",
            QStringLiteral(R"({"type":"open","id":"%1","mentionType":"task"})").arg(QString(128, u'i')), true);
        row("open a temporary id", "ready", R"({"type":"open","id":"tmp_0123456789abcdef","mentionType":"document"})", true);
        row("open a uuid", "ready", R"({"type":"open","id":"3f2b8c1e-9d4a-4e2b-8f00-1a2b3c4d5e6f","mentionType":"group"})", true);
        row("open an empty id", "ready", R"({"type":"open","id":"","mentionType":"task"})", false);
        // Two layers of escaping apply. C++ turns \\\" into \", which JSON then reads as a plain
        // quote inside the id, so the bridge sees t-9"> followed by an image tag. The line break
        // row works the same way and ends in a real newline character.
        row("open an id with markup", "ready",
            "{\"type\":\"open\",\"id\":\"t-9\\\"><img src=x onerror=alert(1)>\",\"mentionType\":\"task\"}", false);
        row("open an id with a path", "ready", R"({"type":"open","id":"../tasks/t1","mentionType":"task"})", false);
        row("open an id with a space", "ready", R"({"type":"open","id":"t 1","mentionType":"sprint"})", false);
        row("open an id with a line break", "ready", "{\"type\":\"open\",\"id\":\"t1\\n\",\"mentionType\":\"task\"}", false);
        // A null address is a valid answer and means that the caret is in no link. Leaving the key
        // out is a malformed message, which a later row refuses, so the two cases must not be
        // folded together.
        row("ask for a link outside any link", "ready", R"({"type":"askLink","href":null})", true);
        row("ask for a link of 65,536", "ready",
            QStringLiteral(R"({"type":"askLink","href":"%1"})").arg(QString(65536, u'h')), true);
        row("ask for a link of 65,537", "ready",
            QStringLiteral(R"({"type":"askLink","href":"%1"})").arg(QString(65537, u'h')), false);
        row("ask for a link without its address", "ready", R"({"type":"askLink"})", false);
        row("ask for a link with a number", "ready", R"({"type":"askLink","href":3})", false);
        row("ask for a link from a read-only page", "readonly", R"({"type":"askLink","href":null})", false);
        row("menu closed", "ready", R"({"type":"menu","open":false})", true);
        row("menu open", "ready", menuJson(50), true);
        row("menu of 51 items", "ready", menuJson(51), false);
        // The detail text is required in a menu item. The status icon may be missing, as
        // normalisedForms() shows.
        row("menu item without detail", "ready", menuJson(1, false), false);
        row("menu open not a boolean", "ready", R"({"type":"menu","open":1})", false);
        row("state", "ready", R"({"type":"state","active":["bold"],"disabled":[],"heading":2,"focused":true})", true);
        row("state heading 4", "ready", R"({"type":"state","active":[],"disabled":[],"heading":4,"focused":true})", false);
        row("state 41 active", "ready",
            QStringLiteral(R"({"type":"state","active":%1,"disabled":[],"heading":0,"focused":true})").arg(strings(41, 2)), false);
        // The message in these rows is valid after the ready prelude, so whatever refusal they
        // expect comes from the frame, the origin or the address. The one accepted row shows that
        // the page address may leave out its final slash.
        const QString change = QStringLiteral(R"({"type":"change","html":"x"})");
        QTest::newRow("sub-frame") << "ready" << change << false << kOrigin << kUrl << false;
        QTest::newRow("other origin") << "ready" << change << true << "zidurez-editor://other.invalid" << kUrl << false;
        QTest::newRow("https origin") << "ready" << change << true << "https://page.invalid" << kUrl << false;
        QTest::newRow("url with query") << "ready" << change << true << kOrigin << kUrl + "?x=1" << false;
        QTest::newRow("url with fragment") << "ready" << change << true << kOrigin << kUrl + "#a" << false;
        QTest::newRow("url with user info") << "ready" << change << true << kOrigin
                                            << "zidurez-editor://me@page.invalid/" << false;
        QTest::newRow("url on another path") << "ready" << change << true << kOrigin << kUrl + "x" << false;
        QTest::newRow("url without path") << "ready" << change << true << kOrigin << kOrigin << true;
        QTest::newRow("url that does not parse") << "ready" << change << true << kOrigin << "zidurez-editor://pa ge/" << false;
    }

    // Runs once for each row. The prelude, if any, goes through the same accept() call from a good
    // sender, and then the message under test is sent with the row's own sender.
    void messages() {
        QFETCH(QString, prelude);
        QFETCH(QString, body);
        QFETCH(bool, mainFrame);
        QFETCH(QString, origin);
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        SyntheticEditorBridge bridge = makeBridge();
        if (prelude != QLatin1String("none")) {
            const QString ready = prelude == QLatin1String("ready")
                                      ? QStringLiteral(R"({"type":"ready","editable":true,"issues":[]})")
                                      : QStringLiteral(R"({"type":"ready","editable":false,"issues":["x"]})");
            QVERIFY(bridge.accept(true, kOrigin, kUrl, message(bridge, ready)));
        }
        // Read after the prelude, so the comparison below covers the tested message alone. With a
        // ready prelude it is 1, and it must become 2 if the message is believed or stay 1 if it
        // is refused.
        const qint64 before = bridge.expectedSequence();
        const std::optional<EditorMessage> out = bridge.accept(mainFrame, origin, url, message(bridge, body));
        QCOMPARE(out.has_value(), accepted);
        // Only a believed message moves the sequence on.
        QCOMPARE(bridge.expectedSequence(), before + (accepted ? 1 : 0));
    }

    void refusedNumberMustBeSentAgain() {
        SyntheticEditorBridge bridge = makeBridge();
        QVERIFY(bridge.acceptPayload(message(bridge, R"({"type":"ready","editable":true,"issues":[]})")));
        // Together with the ready message these make four believed messages, numbered 1 to 4.
        // message() works out the number anew on each call, so the loop needs no counter of its
        // own.
        for (int i = 0; i < 3; ++i) QVERIFY(bridge.acceptPayload(message(bridge, R"({"type":"dirty","dirty":true})")));
        QCOMPARE(bridge.expectedSequence(), 4);
        // Sequence 5 refused (a bad field), then 6 is refused too; 5 again is believed.
        QVERIFY(!bridge.acceptPayload(message(bridge, R"({"type":"dirty","dirty":"yes"})")));
        QVERIFY(!bridge.acceptPayload(message(bridge, R"({"type":"dirty","dirty":true,"sequence":6})")));
        const std::optional<EditorMessage> resent = bridge.acceptPayload(message(bridge, R"({"type":"dirty","dirty":true})"));
        QVERIFY(resent && resent->dirty);
        QCOMPARE(bridge.expectedSequence(), 5);
        // Two arguments, or one that is not a map, are refused.
        QVERIFY(!bridge.acceptPayload({}));
        QVERIFY(!bridge.acceptPayload({QVariant(QStringLiteral("x"))}));
        QVariantList two = message(bridge, R"({"type":"dirty","dirty":false})");
        two << QVariant(1);
        QVERIFY(!bridge.acceptPayload(two));
    }

    // Checks what the accepted messages look like once they are turned into typed values. Two
    // bridges are needed, because a bridge takes one ready message and the first one is made
    // read-only here.
    void normalisedForms() {
        SyntheticEditorBridge bridge = makeBridge();
        const std::optional<EditorMessage> ready =
            bridge.acceptPayload(message(bridge, R"({"type":"ready","editable":false,"issues":["a","b"]})"));
        QVERIFY(ready && !ready->editable);
        QCOMPARE(ready->issues, (QStringList{"a", "b"}));
        QVERIFY(bridge.ready() && !bridge.editable());

        SyntheticEditorBridge editing = makeBridge();
        QVERIFY(editing.acceptPayload(message(editing, R"({"type":"ready","editable":true,"issues":[]})")));
        const std::optional<EditorMessage> menu = editing.acceptPayload(message(editing, menuJson(2, true, false)));
        QVERIFY(menu && menu->open && menu->menu);
        QCOMPARE(menu->menu->items.size(), 2);
        QCOMPARE(menu->menu->items.first().statusIcon, QString());
        QCOMPARE(menu->menu->tabs.first().icon, QString());
        // The page sends left 4, top 10 and bottom 28. These become a rectangle with no width at x
        // 4 and a height of 18, since a caret has no right edge of its own.
        QCOMPARE(menu->menu->caret, QRectF(QPointF(4, 10), QPointF(4, 28)));
        QCOMPARE(menu->menu->viewport, QSizeF(800, 600));
        const std::optional<EditorMessage> state = editing.acceptPayload(
            message(editing, R"({"type":"state","active":["bold"],"disabled":["undo"],"heading":1,"focused":false})"));
        QVERIFY(state);
        QCOMPARE(state->stateMap().value("active").toStringList(), QStringList{"bold"});
        QCOMPARE(state->stateMap().value("heading").toInt(), 1);
    }

    // The document check takes the page address with or without its final slash. The origin check
    // takes the bare origin and refuses one that has a path behind it. A port or user info is
    // refused even when the scheme and host match.
    void trustRules() {
        const SyntheticEditorBridge bridge = makeBridge();
        QVERIFY(bridge.isTrustedDocumentUri(QUrl(kUrl)));
        QVERIFY(bridge.isTrustedDocumentUri(QUrl(kOrigin)));
        QVERIFY(bridge.isTrustedOriginUri(QUrl(kOrigin)));
        QVERIFY(!bridge.isTrustedOriginUri(QUrl(kUrl + "page")));
        QVERIFY(!bridge.isTrustedUri(QUrl("zidurez-editor://page.invalid:8080/")));
        QVERIFY(!bridge.isTrustedUri(QUrl("zidurez-editor://u:p@page.invalid/")));
        QVERIFY(!bridge.isTrustedDocumentText(QString()));
        QVERIFY(!bridge.isTrustedDocumentText(QStringLiteral("about:blank")));
    }

    void layoutReports() {
        // No ready message is sent here, and the report has no session or sequence, so layout
        // reports stand outside the message envelope. They still need the main frame, the right
        // origin and an argument.
        const SyntheticEditorBridge bridge = makeBridge();
        const QVariantList report{fromJson(R"({"height":100.5,"width":800,"focused":true,"caretTop":"x","caretBottom":20})")};
        const std::optional<EditorLayoutReport> out = bridge.acceptLayout(true, kOrigin, report);
        QVERIFY(out);
        QCOMPARE(*out->height, 100.5);
        QVERIFY(out->focused);
        // A value that is not a finite number counts as absent.
        QVERIFY(!out->caretTop);
        QCOMPARE(*out->caretBottom, 20.0);
        QVERIFY(!bridge.acceptLayout(false, kOrigin, report));
        QVERIFY(!bridge.acceptLayout(true, QStringLiteral("https://evil.invalid"), report));
        QVERIFY(!bridge.acceptLayout(true, kOrigin, {}));
    }
};

// The bridge is tested without windows or widgets, so a core application is enough and the test
// needs no display.
QTEST_GUILESS_MAIN(TestEditorBridge)
#include "tst_editor_bridge.moc"
