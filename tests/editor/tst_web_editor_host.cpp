// The web editor host without the web engine: the page it assembles (policy, fonts, palette,
// attributes, an unsafe bundle), the handshake's statuses, what a read-only page may do, the
// projection's quiet period, the theme, flow layout sizes and disposal of a page that holds typing.
// The page's messages are handed in as the relay would hand them over.

#include "../ui/ui_test_env.h"
#include "editor_projection_fixture.h"
#include "web_page_messages.h"
#include "app/editor/editor_cover_layer.h"
#include "app/editor/synthetic_editor.h"
#include "app/ui/zidurez_palette.h"

#include <QJsonDocument>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;
using namespace std::chrono_literals;

namespace {

const QString kPageUrl = WebPageMessages::pageUrl();
const QString kPageOrigin = WebPageMessages::pageOrigin();

struct HostRig {
    UiTestEnv env{QSize(800, 600)};
    QStringList changes;
    QList<bool> dirty;
    std::optional<bool> readyEditable;
    std::unique_ptr<ZidurezEditorHost> host;
    WebPageMessages page;

    explicit HostRig(bool flow = false, QWidget *cover = nullptr) {
        ZidurezEditorHost::Options options;
        options.html = QStringLiteral("<p>a</p>");
        options.revision = 2;
        options.resourceId = QStringLiteral("doc-1");
        options.epoch = 5;
        options.flow = flow;
        options.cover = cover;
        options.projection = projectionOf(Json::object());
        options.onChanged = [this](const QString &html) { changes << html; };
        options.onDirty = [this](bool value) { dirty << value; };
        options.onReady = [this](bool editable, const QStringList &) { readyEditable = editable; };
        host = std::make_unique<ZidurezEditorHost>(std::move(options), env.root.get());
        page = {host.get(), 2, QStringLiteral("doc-1"), 5};
    }
    ~HostRig() {
        host.reset();
        env.advanceMs(9000);
    }
    bool send(const QString &body) { return page.send(body); }
    int flushesAsked() const {
        return int(host->scriptsForTest().filter(QStringLiteral("zidurezFlush")).size());
    }
    void layout(const QVariantMap &report) { host->handleLayoutCall(true, kPageOrigin, {report}); }
    void ready(bool editable = true) { QVERIFY(page.ready(editable)); }
};

} // namespace

class TestWebEditorHost : public QObject {
    Q_OBJECT

private slots:
    // Run as root, the web engine starts only when the user turned its sandbox off; otherwise it
    // would end the process, and the application keeps it out (the native editor edits).
    void webEngineStartDecision_data() {
        QTest::addColumn<bool>("root");
        QTest::addColumn<QVariant>("disableSandbox");
        QTest::addColumn<QVariant>("engineFlags");
        QTest::addColumn<bool>("starts");
        const QVariant unset;
        QTest::newRow("user, nothing set") << false << unset << unset << true;
        QTest::newRow("user, sandbox off") << false << QVariant("1") << unset << true;
        QTest::newRow("root, nothing set") << true << unset << unset << false;
        QTest::newRow("root, sandbox off") << true << QVariant("1") << unset << true;
        QTest::newRow("root, sandbox variable empty") << true << QVariant("") << unset << false;
        QTest::newRow("root, sandbox variable 0") << true << QVariant("0") << unset << false;
        QTest::newRow("root, --no-sandbox flag") << true << unset << QVariant("--disable-gpu --no-sandbox") << true;
        QTest::newRow("root, flags without it") << true << unset << QVariant("--disable-gpu") << false;
        QTest::newRow("root, a longer flag") << true << unset << QVariant("--no-sandbox-and-more") << false;
    }
    void webEngineStartDecision() {
        QFETCH(bool, root);
        QFETCH(QVariant, disableSandbox);
        QFETCH(QVariant, engineFlags);
        QFETCH(bool, starts);
        WebEngineStartFacts facts;
        facts.root = root;
        if (disableSandbox.isValid()) facts.disableSandbox = disableSandbox.toByteArray();
        if (engineFlags.isValid()) facts.engineFlags = engineFlags.toByteArray();
        QCOMPARE(webEngineMayStart(facts), starts);
    }

    void pageAssembly() {
        QCOMPARE(editorViewportContent(1),
                 QStringLiteral("width=device-width,initial-scale=1,maximum-scale=1,user-scalable=no,viewport-fit=cover"));
        QCOMPARE(editorViewportContent(1.5),
                 QStringLiteral("initial-scale=1.500,minimum-scale=1.500,maximum-scale=1.500,user-scalable=no,viewport-fit=cover"));
        QCOMPARE(editorContentSecurityPolicy(QStringLiteral("n1")),
                 QStringLiteral("default-src 'none'; script-src 'nonce-n1'; style-src 'unsafe-inline'; font-src data:; "
                                "img-src 'none'; connect-src 'none'; frame-src 'none'; base-uri 'none'; form-action 'none'"));
        const EditorPage page = assembleEditorPage(QStringLiteral("b{}"), QStringLiteral("go()"), QStringLiteral("n1"),
                                                   QStringLiteral("lang=\"en\""), QStringLiteral("@font-face{}"), true);
        QVERIFY(page.ok());
        QVERIFY(page.html.startsWith(QStringLiteral("<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">")));
        QCOMPARE(page.html.count(QStringLiteral("<script nonce=\"n1\">")), 2);
        QVERIFY(page.html.contains(QStringLiteral("<style>@font-face{}b{}</style>")));
        QCOMPARE(assembleEditorPage(QString(), QStringLiteral("x='</SCRIPT>'"), QStringLiteral("n"), QString(), QString(), false).error,
                 QStringLiteral("Bundle inseguro"));
        QCOMPARE(assembleEditorPage(QStringLiteral("</Style>"), QString(), QStringLiteral("n"), QString(), QString(), false).error,
                 QStringLiteral("Bundle inseguro"));
        QCOMPARE(editorThemeId(QStringLiteral("x")), QStringLiteral("dark"));
        QCOMPARE(editorThemeId(QStringLiteral("light-warm")), QStringLiteral("light-warm"));
    }

    void paletteAndAttributes() {
        UiTestEnv env;
        const ZidurezPalette palette = ZidurezPalette::of(env.root.get());
        const auto colors = editorPaletteColors(palette);
        QCOMPARE(colors.size(), 10);
        QCOMPARE(colors.first().first, QStringLiteral("bg"));
        QVERIFY(colors.first().second.startsWith(u'#') && colors.first().second.size() == 7);
        QVERIFY(colors.last().second.startsWith(QStringLiteral("rgba(")));
        QVERIFY(colors.last().second.endsWith(palette.isDark ? QStringLiteral(",0.16)") : QStringLiteral(",0.1)")));
        const QString attributes = editorHtmlAttributes(QStringLiteral("es"), palette, true);
        QVERIFY(attributes.startsWith(QStringLiteral("lang=\"es\" data-theme=\"") + palette.id + u'"'));
        QVERIFY(attributes.contains(QStringLiteral("papel-flow")));
        QVERIFY(attributes.contains(QStringLiteral(";background:") + colors.first().second + u'"'));
    }

    void unsafeBundleFailsTheShell() {
        setEditorBundleForTest(QPair<QString, QString>(QString(), QStringLiteral("a='</SCRIPT'")));
        HostRig rig;
        setEditorBundleForTest(std::nullopt);
        QVERIFY(rig.host->shellFailed());
        QVERIFY(!rig.host->coverVisible());
        QVERIFY(rig.host->findChild<QLabel *>(QStringLiteral("web-editor-failed")));
        QVERIFY(!rig.host->bridge());
    }

    void aFailedFontLoadIsNotKept() {
        int reads = 0;
        setEditorFontReaderForTest([&reads](const QString &) -> std::optional<QByteArray> {
            return ++reads == 1 ? std::nullopt : std::optional<QByteArray>(QByteArrayLiteral("font"));
        });
        {
            HostRig first;
            QVERIFY(first.host->shellFailed());
        }
        HostRig second;
        QVERIFY(!second.host->shellFailed());
        QVERIFY(second.host->bridge());
        setEditorFontReaderForTest({});
    }

    void handshakeStatuses() {
        {
            HostRig rig;
            rig.host->onLoadStopped(QUrl(QStringLiteral("https://example.invalid/")));
            QCOMPARE(rig.host->statusText(), QStringLiteral("Editor origin not verified."));
        }
        HostRig rig;
        rig.host->onLoadStopped(QUrl(kPageUrl));
        rig.host->onInitResult(QStringLiteral("bundle-unavailable"));
        QCOMPARE(rig.host->statusText(), QStringLiteral("Editor bundle not available."));
        rig.env.advanceMs(7999);
        QCOMPARE(rig.host->statusText(), QStringLiteral("Editor bundle not available."));
        rig.env.advanceMs(1);
        QCOMPARE(rig.host->statusText(), QStringLiteral("Editor bridge gave no verified response."));
        rig.host->onInitResult(std::nullopt);
        QCOMPARE(rig.host->statusText(), QStringLiteral("The editor failed to initialize."));
    }

    void readOnlyPageNeverCaptures() {
        HostRig rig;
        rig.ready(false);
        QCOMPARE(rig.host->statusText(), QStringLiteral("Read-only: [a, b]"));
        QCOMPARE(rig.readyEditable, std::optional<bool>(false));
        QVERIFY(!rig.send(QStringLiteral(R"({"type":"change","html":"<p>x</p>"})")));
        QVERIFY(!rig.send(QStringLiteral(R"({"type":"dirty","dirty":true})")));
        QVERIFY(rig.changes.isEmpty() && rig.dirty.isEmpty());
        QVERIFY(rig.send(QStringLiteral(R"({"type":"open","id":"t1","mentionType":"task"})")));
    }

    // An Escape the page left unused goes up from the host the way a native editor leaves it, to
    // whatever holds the editor (a dialog's close guard): once per message, after the page's call
    // returned, and only from a page that said it is ready, read-only or not.
    void pageEscapeTravelsUp_data() {
        QTest::addColumn<bool>("editable");
        QTest::newRow("editable") << true;
        QTest::newRow("read-only") << false;
    }
    void pageEscapeTravelsUp() {
        QFETCH(bool, editable);
        struct EscapeCounter : QObject {
            int count = 0;
            bool eventFilter(QObject *, QEvent *event) override {
                if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
                    static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier)
                    ++count;
                return false;
            }
        } counter;
        HostRig rig;
        QVERIFY(rig.env.showRoot());
        rig.env.root->installEventFilter(&counter);
        QVERIFY(!rig.send(QStringLiteral(R"({"type":"escape"})")));
        rig.env.settle();
        QCOMPARE(counter.count, 0);
        rig.ready(editable);
        QVERIFY(rig.send(QStringLiteral(R"({"type":"escape"})")));
        QCOMPARE(counter.count, 0);
        rig.env.settle();
        QCOMPARE(counter.count, 1);
        // A host gone before its turn passes nothing on.
        QVERIFY(rig.send(QStringLiteral(R"({"type":"escape"})")));
        rig.host.reset();
        rig.env.settle();
        QCOMPARE(counter.count, 1);
        rig.env.root->removeEventFilter(&counter);
    }

    void editablePageHandsOverAndRejectsPastes() {
        HostRig rig;
        rig.ready();
        QCOMPARE(rig.host->statusText(), QString());
        QVERIFY(rig.send(QStringLiteral(R"({"type":"dirty","dirty":true})")));
        QVERIFY(rig.send(QStringLiteral(R"({"type":"change","html":"<p>b</p>"})")));
        QCOMPARE(rig.changes, QStringList{QStringLiteral("<p>b</p>")});
        QCOMPARE(rig.dirty, QList<bool>{true});
        QVERIFY(rig.send(QStringLiteral(R"({"type":"pasteRejected","issues":["content:too-large"]})")));
        QCOMPARE(rig.host->statusText(),
                 QStringLiteral("The copied content has unsupported elements and stays on the clipboard."));
    }

    void projectionQuietPeriod() {
        HostRig rig;
        rig.ready();
        const auto titled = [](const std::string &title) {
            return projectionOf(Json{{"tasks", Json::array({Json{{"id", "t"}, {"title", title}},
                                                            Json{{"id", "other"}, {"title", "Not named here"}}})}});
        };
        // The page's text names the task: what the page is told holds it, and nothing else.
        const Json change{{"type", "change"},
                          {"html", "<p><span data-type=\"mention\" data-mention-type=\"task\" data-mention-id=\"t\">@t</span></p>"}};
        QVERIFY(rig.send(toQString(jsonText(change))));
        for (int i = 1; i <= 3; ++i) {
            rig.host->setProjection(titled(std::to_string(i)));
            rig.env.advanceMs(300);
        }
        QCOMPARE(rig.host->projectionsSent(), 0);
        rig.env.advanceMs(1199 - 300);
        QCOMPARE(rig.host->projectionsSent(), 0);
        rig.env.advanceMs(1);
        QCOMPARE(rig.host->projectionsSent(), 1);
        QVERIFY(rig.host->lastProjection().contains(QStringLiteral("\"3\"")));
        QVERIFY(!rig.host->lastProjection().contains(QStringLiteral("Not named here")));
        // The same text again is not sent.
        rig.host->setProjection(titled("3"));
        rig.env.advanceMs(2000);
        QCOMPARE(rig.host->projectionsSent(), 1);
    }

    // The page's mention menu asks the host, which searches the whole workspace it was given; a
    // question from another session, frame or origin, of an unknown kind or too long is refused.
    void mentionQuestions_data() {
        QTest::addColumn<QVariantMap>("question");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QStringList>("answer");
        const QVariantMap all{{"query", "plan"}, {"kind", "all"}};
        QTest::newRow("all kinds, newest first") << all << true << kPageOrigin << QStringList{"task:t2", "document:d1", "task:t1"};
        QVariantMap groups = all;
        groups["query"] = QString();
        groups["kind"] = QStringLiteral("group");
        QTest::newRow("groups only") << groups << true << kPageOrigin << QStringList{"group:g1"};
        QTest::newRow("a sub-frame") << all << false << kPageOrigin << QStringList{"refused"};
        QTest::newRow("another origin") << all << true << QStringLiteral("https://example.com") << QStringList{"refused"};
        QVariantMap sprint = all;
        sprint["kind"] = QStringLiteral("sprint");
        QTest::newRow("a kind never offered") << sprint << true << kPageOrigin << QStringList{"refused"};
        QVariantMap longQuery = all;
        longQuery["query"] = QString(201, u'a');
        QTest::newRow("201 characters") << longQuery << true << kPageOrigin << QStringList{"refused"};
        QVariantMap longest = all;
        longest["query"] = QString(200, u'a');
        QTest::newRow("200 characters") << longest << true << kPageOrigin << QStringList{};
        QVariantMap stranger = all;
        stranger["session"] = QStringLiteral("0123456789abcdef01234567");
        QTest::newRow("another session") << stranger << true << kPageOrigin << QStringList{"refused"};
    }
    void mentionQuestions() {
        QFETCH(QVariantMap, question);
        QFETCH(bool, mainFrame);
        QFETCH(QString, origin);
        QFETCH(QStringList, answer);
        HostRig rig;
        rig.ready();
        rig.host->setProjection(projectionOf(Json{
            {"tasks", Json::array({Json{{"id", "t1"}, {"title", "Plan A"}, {"updatedAt", "2026-01-01T00:00:00.000Z"}},
                                   Json{{"id", "t2"}, {"title", "Plan B"}, {"updatedAt", "2026-01-03T00:00:00.000Z"}}})},
            {"documents", Json::array({Json{{"id", "d1"}, {"title", "The plan"}, {"updatedAt", "2026-01-02T00:00:00.000Z"}}})},
            {"taskGroups", Json::array({Json{{"id", "g1"}, {"title", "Team"}}})}}));
        if (!question.contains(QStringLiteral("session"))) question.insert(QStringLiteral("session"), rig.host->session());
        const QVariantMap reply = rig.host->handleMentionsCall(mainFrame, origin, {question});
        QStringList got;
        if (!reply.value(QStringLiteral("accepted")).toBool()) got << QStringLiteral("refused");
        for (const QVariant &item : reply.value(QStringLiteral("items")).toList())
            got << item.toMap().value(QStringLiteral("type")).toString() + u':' + item.toMap().value(QStringLiteral("id")).toString();
        QCOMPARE(got, answer);
    }

    void disposalReportsCleanOnlyAfterTheFlush() {
        HostRig rig;
        rig.ready();
        QVERIFY(rig.send(QStringLiteral(R"({"type":"dirty","dirty":true})")));
        rig.host.reset();
        // Without an answer from the page the session still reads dirty, for at most 8 s.
        rig.env.advanceMs(7000);
        QCOMPARE(rig.dirty, QList<bool>{true});
        rig.env.advanceMs(1100);
        QCOMPARE(rig.dirty, (QList<bool>{true, false}));
    }

    void loadErrorAndCrashAfterTyping() {
        {
            // A load error after the page reported typing: clean only once the page had its chance
            // to hand it over.
            HostRig rig;
            rig.ready();
            QVERIFY(rig.send(QStringLiteral(R"({"type":"dirty","dirty":true})")));
            const int asked = rig.flushesAsked();
            rig.host->onLoadError();
            QCOMPARE(rig.host->statusText(), QStringLiteral("Couldn't load the demo editor."));
            QCOMPARE(rig.flushesAsked(), asked + 1);
            rig.env.advanceMs(7000);
            QCOMPARE(rig.dirty, QList<bool>{true});
            rig.env.advanceMs(1100);
            QCOMPARE(rig.dirty, (QList<bool>{true, false}));
        }
        // A crashed page cannot hand anything over: it says so, and the session is not kept waiting.
        HostRig rig;
        rig.ready();
        QVERIFY(rig.send(QStringLiteral(R"({"type":"dirty","dirty":true})")));
        rig.host->onCrashed();
        QCOMPARE(rig.host->statusText(),
                 QStringLiteral("The editor page stopped working; typing not yet handed over is lost."));
        rig.host.reset();
        rig.env.advanceMs(1);
        QCOMPARE(rig.dirty, (QList<bool>{true, false}));
    }

    void flowLayoutHeights() {
        auto *cover = new QWidget();
        cover->setMinimumHeight(90);
        cover->resize(600, 90);
        HostRig rig(true, cover);
        // The cover sets the height until the page is ready and measured.
        QVERIFY(rig.host->coverVisible());
        QCOMPARE(rig.host->sizeHint().height(), cover->sizeHint().height());
        rig.ready();
        QVERIFY(!rig.host->coverVisible());
        QCOMPARE(rig.host->sizeHint().height(), cover->sizeHint().height());
        rig.host->handleLayoutCall(true, kPageOrigin, {QVariantMap{{QStringLiteral("height"), 100}, {QStringLiteral("width"), 800}}});
        QCOMPARE(rig.host->sizeHint().height(), 240);
        rig.host->handleLayoutCall(true, kPageOrigin, {QVariantMap{{QStringLiteral("height"), 612.2}}});
        QCOMPARE(rig.host->sizeHint().height(), 613);
        // A report from elsewhere changes nothing.
        rig.host->handleLayoutCall(false, kPageOrigin, {QVariantMap{{QStringLiteral("height"), 900}}});
        QCOMPARE(rig.host->sizeHint().height(), 613);
        // Measured, the cover no longer sets the height and fades out over the page.
        QVERIFY(!rig.host->coverLayer()->shown());
        rig.env.advanceMs(200);
        QCOMPARE(rig.host->coverLayer()->opacity(), 0.0);
    }

    // The cover lies over the page until it is ready, then fades out and lets taps through.
    void coverFadesOutWhenReady() {
        HostRig rig(false, new QWidget());
        rig.env.showRoot();
        rig.host->resize(600, 400);
        EditorCoverLayer *layer = rig.host->coverLayer();
        QVERIFY(layer && layer->shown() && layer->isVisible());
        QCOMPARE(layer->geometry(), rig.host->rect());
        rig.ready();
        QVERIFY(!layer->shown());
        QVERIFY(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
        rig.env.advanceMs(60);
        QVERIFY(layer->opacity() > 0 && layer->opacity() < 1);
        rig.env.advanceMs(120);
        QCOMPARE(layer->opacity(), 0.0);
        QVERIFY(layer->isHidden());
    }

    // Any lifecycle change but a return to the foreground hands the page's typing over, once the
    // page is ready.
    void lifecycleChangesFlushThePage() {
        HostRig rig;
        rig.host->didChangeAppLifecycleState(zengine::AppLifecycleState::Paused);
        QCOMPARE(rig.flushesAsked(), 0);
        rig.ready();
        rig.host->didChangeAppLifecycleState(zengine::AppLifecycleState::Resumed);
        QCOMPARE(rig.flushesAsked(), 0);
        int asked = 0;
        for (const auto state : {zengine::AppLifecycleState::Inactive, zengine::AppLifecycleState::Hidden,
                                 zengine::AppLifecycleState::Paused, zengine::AppLifecycleState::Detached}) {
            rig.host->didChangeAppLifecycleState(state);
            QCOMPARE(rig.flushesAsked(), ++asked);
            // While the page has not answered, the states that follow do not ask it again.
            rig.host->didChangeAppLifecycleState(zengine::AppLifecycleState::Hidden);
            QCOMPARE(rig.flushesAsked(), asked);
            // A silent page ends the wait after 8 s.
            rig.env.advanceMs(ZidurezEditorHost::kFlushWaitMs + 100);
        }
    }

    // A focused flow page keeps its caret in view: the scroll view around the host follows the
    // band the page reports, at the host's scale.
    void caretRevealScrollsTheOuterView() {
        HostRig rig(true);
        rig.env.showRoot();
        auto *scroll = new QScrollArea(rig.env.root.get());
        scroll->setWidgetResizable(true);
        scroll->setGeometry(0, 0, 400, 300);
        auto *content = new QWidget();
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 50, 0, 0);
        rig.host->setParent(content);
        column->addWidget(rig.host.get());
        rig.host->show();
        scroll->setWidget(content);
        scroll->show();
        rig.ready();
        QScrollBar *bar = scroll->verticalScrollBar();
        const auto report = [&](bool focused, QVariant top, QVariant bottom) {
            rig.layout({{QStringLiteral("height"), 2000}, {QStringLiteral("width"), 2 * rig.host->width()},
                        {QStringLiteral("focused"), focused}, {QStringLiteral("caretTop"), top},
                        {QStringLiteral("caretBottom"), bottom}});
            rig.env.advanceMs(200);
        };
        // An unfocused page reports no caret, and nothing scrolls.
        report(false, QVariant(), QVariant());
        QCOMPARE(bar->value(), 0);
        QVERIFY(!rig.host->caretBand());
        // Page pixels are twice the host's: the band 1600..1640 sits at 800..820 in the host.
        report(true, 1600, 1640);
        const std::optional<QPair<double, double>> band = qMakePair(1600.0, 1640.0);
        QCOMPARE(rig.host->caretBand(), band);
        const int bottomInView = rig.host->mapTo(scroll->viewport(), QPoint(0, 820 + 28)).y();
        QCOMPARE(bottomInView, scroll->viewport()->height());
        // The same band again moves nothing; a band above the view brings its top in with room.
        bar->setValue(0);
        report(true, 1600, 1640);
        QCOMPARE(bar->value(), 0);
        bar->setValue(bar->maximum());
        report(true, 200, 240);
        QCOMPARE(rig.host->mapTo(scroll->viewport(), QPoint(0, 100 - 12)).y(), 0);
        // A band whose top is below its bottom is no band.
        report(true, 300, 280);
        QVERIFY(!rig.host->caretBand());
        // A window resize brings the caret back 220 ms later.
        report(true, 1600, 1640);
        bar->setValue(0);
        rig.env.root->resize(810, 600);
        rig.env.advanceMs(200);
        QCOMPARE(bar->value(), 0);
        rig.env.advanceMs(200);
        QVERIFY(bar->value() > 0);
    }
};

QTEST_MAIN(TestWebEditorHost)
#include "tst_web_editor_host.moc"
