/*
 * Shows a rich-text web page inside a Qt widget and keeps what is typed there in step with the
 * session that opened it. The process decides once whether a web engine can run; each host then
 * builds one HTML document with styles, scripts and fonts inlined and loads it. Calls from the
 * page arrive as JSON, pass the bridge's checks, reach the session's callbacks through the link,
 * and then change the host's own screen. In the other direction the host runs scripts in the page,
 * in the order load, initialisation, the page's "ready", then theme, focus, projections and
 * flushes. The link is separate from the widget because it can outlive it while typed text is
 * still being handed over.
 */
#include "app/editor/synthetic_editor.h"

#include "app/core/app_module.h"
#include "app/core/clock.h"
#include "app/core/detach.h"
#include "app/core/json.h"
#include "app/core/secure_random.h"
#include "app/editor/editor_cover_layer.h"
#include "app/editor/native/ui/editor_shared.h"
#include "app/editor/native/ui/editor_theme.h"
#include "app/editor/native/ui/native_editor_host.h"
#include "app/l10n/localization.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_observable.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include "app/editor/editor_web_api.h"
#include "engine/engine.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

const QByteArray kScheme = QByteArrayLiteral("zidurez-editor");
// The top-level name "invalid" is reserved and never resolves, so this host cannot coincide with a
// real site.
const QString kHost = QStringLiteral("page.invalid");
// The page's relay hands over at most this much JSON text per call; a change is far below it.
constexpr qsizetype kMaxCallText = 8 * 1024 * 1024;

// Set on the first call of prepareWebEditorProcess, whatever its outcome, so the decision about
// the engine is made once per process.
bool g_prepared = false;

// The static lives inside the function so that it is built on first use and does not depend on the
// order in which globals are initialised. An empty function means the fonts come from the
// resources.
std::function<std::optional<QByteArray>(const QString &)> &fontReader() {
    static std::function<std::optional<QByteArray>(const QString &)> read;
    return read;
}

// Holds the finished @font-face rules once all four weights were read; nullopt means that no
// complete set was built yet.
std::optional<QString> &fontCache() {
    static std::optional<QString> cache;
    return cache;
}

std::optional<QPair<QString, QString>> &bundleOverride() {
    static std::optional<QPair<QString, QString>> value;
    return value;
}
bool g_bundleOverridden = false;

// A replacement policy is a template too: "%1" in it stands for the nonce.
std::optional<QString> &policyOverride() {
    static std::optional<QString> value;
    return value;
}

// nullopt means the file could not be opened, while an existing empty file gives an empty array.
// Callers that can't use empty data have to test for it, as editorFontFaces does.
std::optional<QByteArray> readResource(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// Pads to two digits, so 10 gives "0a". Values above 255 would need a third digit and break the
// colour notation; QColor's channels stay within 0 to 255.
QString hex2(int value) { return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')); }

// The alpha channel is dropped: red 255, green 128, blue 0 gives "#ff8000" at any opacity. A
// colour that needs transparency has to be written as rgba(), as accentSoft is.
QString colorHex(const QColor &color) { return u'#' + hex2(color.red()) + hex2(color.green()) + hex2(color.blue()); }

// Makes a quoted, escaped literal that can be placed in a script. The text is serialised as a
// one-element array because Qt's document type holds only arrays and objects at its top, and then
// the brackets are cut off: a"b becomes ["a\"b"] and finally "a\"b".
QString jsonString(const QString &text) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

void debugLine(const QString &line) { qDebug().noquote() << line; }

} // namespace

// The document is loaded under this origin, and the same value goes to the bridge, which compares
// the origin of incoming calls with it. Both sides have to use this one function.
QUrl editorOrigin() {
    QUrl url;
    url.setScheme(QString::fromLatin1(kScheme));
    url.setHost(kHost);
    return url;
}

// At scale 1 the page follows the device width. At another scale the same number is used for
// initial, minimum and maximum, which pins the zoom: 1.25 puts "1.250" in all three places, since
// one arg() call replaces every "%1".
QString editorViewportContent(double scale) {
    if (scale == 1.0)
        return QStringLiteral("width=device-width,initial-scale=1,maximum-scale=1,user-scalable=no,viewport-fit=cover");
    const QString s = QString::number(scale, 'f', 3);
    return QStringLiteral("initial-scale=%1,minimum-scale=%1,maximum-scale=%1,user-scalable=no,viewport-fit=cover").arg(s);
}

// Everything is denied first and then opened piece by piece: scripts need the nonce, styles may be
// inline, and fonts may only come from data: URLs. That is why editorFontFaces embeds the files as
// base64; a font referred to by an address would be blocked.
QString editorContentSecurityPolicy(const QString &nonce) {
    if (policyOverride()) return policyOverride()->arg(nonce);
    return QStringLiteral("default-src 'none'; script-src 'nonce-%1'; style-src 'unsafe-inline'; font-src data:; "
                          "img-src 'none'; connect-src 'none'; frame-src 'none'; base-uri 'none'; form-action 'none'")
        .arg(nonce);
}

// The names are keys shared with the page: editorHtmlAttributes maps them to CSS variables and
// applyTheme sends them as JSON. A new colour needs an entry in that map as well, or its value
// would be written into the style without a variable name.
QList<QPair<QString, QString>> editorPaletteColors(const ZidurezPalette &palette) {
    const QColor accent = palette.accent;
    // The soft accent is the accent colour with low opacity, so whatever lies beneath shows
    // through. An accent of 10, 20, 30 gives rgba(10,20,30,0.16) on a dark palette and 0.1 as the
    // last part on a light one.
    const QString soft = QStringLiteral("rgba(%1,%2,%3,%4)")
                             .arg(accent.red())
                             .arg(accent.green())
                             .arg(accent.blue())
                             .arg(palette.isDark ? QStringLiteral("0.16") : QStringLiteral("0.1"));
    return {{QStringLiteral("bg"), colorHex(palette.surface)},
            {QStringLiteral("surface"), colorHex(palette.surfaceAlt)},
            {QStringLiteral("hover"), colorHex(palette.hover)},
            {QStringLiteral("text"), colorHex(palette.text)},
            {QStringLiteral("secondary"), colorHex(palette.textSecondary)},
            {QStringLiteral("muted"), colorHex(palette.textFaint)},
            {QStringLiteral("border"), colorHex(palette.border)},
            {QStringLiteral("line"), colorHex(palette.rowLine())},
            {QStringLiteral("accent"), colorHex(accent)},
            {QStringLiteral("accentSoft"), soft}};
}

// An id outside the list becomes "dark", so the page is never given a theme name that is missing
// here.
QString editorThemeId(const QString &themeId) {
    static const QStringList known{QStringLiteral("light"), QStringLiteral("light-warm"), QStringLiteral("light-cool"),
                                   QStringLiteral("dark"),  QStringLiteral("dark-warm"),  QStringLiteral("dark-github")};
    return known.contains(themeId) ? themeId : QStringLiteral("dark");
}

// Gives the first paint its colours before any script has run. Later changes go through
// applyTheme, which needs a ready page.
QString editorHtmlAttributes(const QString &locale, const ZidurezPalette &palette, bool flow) {
    static const QHash<QString, QString> variables{
        {QStringLiteral("bg"), QStringLiteral("--p-bg")},         {QStringLiteral("surface"), QStringLiteral("--p-surface")},
        {QStringLiteral("hover"), QStringLiteral("--p-hover")},   {QStringLiteral("text"), QStringLiteral("--p-text")},
        {QStringLiteral("secondary"), QStringLiteral("--p-secondary")}, {QStringLiteral("muted"), QStringLiteral("--p-muted")},
        {QStringLiteral("border"), QStringLiteral("--p-border")}, {QStringLiteral("line"), QStringLiteral("--p-line")},
        {QStringLiteral("accent"), QStringLiteral("--p-accent")}, {QStringLiteral("accentSoft"), QStringLiteral("--p-accent-soft")}};
    QStringList classes;
    if (palette.isDark) classes << QStringLiteral("dark");
    if (flow) classes << QStringLiteral("papel-flow");
    QStringList style;
    QString background;
    for (const auto &[key, value] : editorPaletteColors(palette)) {
        // The "bg" value is remembered while the list is walked and is also written below as a
        // plain background property, so the page has its colour even before a stylesheet uses the
        // variables.
        style << variables.value(key) + u':' + value;
        if (key == QLatin1String("bg")) background = value;
    }
    style << QStringLiteral("background:") + background;
    // The four values are substituted in a single pass, so a percent sign in one of them is not
    // taken for another placeholder. The palette id is escaped because it ends up inside a quoted
    // attribute.
    return QStringLiteral("lang=\"%1\" data-theme=\"%2\" class=\"%3\" style=\"%4\"")
        .arg(locale, palette.id.toHtmlEscaped(), classes.join(u' '), style.join(u';'));
}

// Builds the rules for all four weights or none. The first weight that is missing or empty ends
// the attempt with nullopt, which prepare() turns into a failed host.
std::optional<QString> editorFontFaces() {
    if (fontCache()) return fontCache();
    // The two arrays run in parallel: the name at an index belongs to the weight at the same
    // index, so "SemiBold" is 600. Extending them also means changing the loop's bound of 4.
    static const char *names[] = {"Regular", "Medium", "SemiBold", "Bold"};
    static const int weights[] = {400, 500, 600, 700};
    QString rules;
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("Geist-") + QLatin1String(names[i]) + QStringLiteral(".ttf");
        const std::optional<QByteArray> bytes =
            fontReader() ? fontReader()(name) : readResource(QStringLiteral(":/fonts/") + name);
        // Nothing is kept after a failure: a later editor tries again.
        if (!bytes || bytes->isEmpty()) return std::nullopt;
        rules += QStringLiteral("@font-face{font-family:Geist;font-weight:%1;font-style:normal;"
                                "src:url(data:font/ttf;base64,%2) format(\"truetype\")}")
                     .arg(weights[i])
                     .arg(QString::fromLatin1(bytes->toBase64()));
    }
    fontCache() = rules;
    return rules;
}

// The cache is dropped along with the change of reader; otherwise rules built by the previous
// reader would still be returned and the new one would not be called.
void setEditorFontReaderForTest(std::function<std::optional<QByteArray>(const QString &)> read) {
    fontReader() = std::move(read);
    fontCache().reset();
}

// Both parts are needed: if either the stylesheet or the script can't be opened, there is no
// bundle, and prepare() shows its failure label.
std::optional<QPair<QString, QString>> editorBundle() {
    if (g_bundleOverridden) return bundleOverride();
    const std::optional<QByteArray> css = readResource(QStringLiteral(":/migration/editor-assets/bundle/editor.css"));
    const std::optional<QByteArray> js = readResource(QStringLiteral(":/migration/editor-assets/bundle/editor.js"));
    if (!css || !js) return std::nullopt;
    return QPair<QString, QString>(QString::fromUtf8(*css), QString::fromUtf8(*js));
}

void setEditorContentPolicyForTest(std::optional<QString> policy) { policyOverride() = std::move(policy); }

// Passing nullopt clears the override, and editorBundle reads the resources again.
void setEditorBundleForTest(std::optional<QPair<QString, QString>> cssAndJs) {
    g_bundleOverridden = cssAndJs.has_value();
    bundleOverride() = std::move(cssAndJs);
}

namespace {

// Reports the page's height, width, focus and caret band to the host once per frame when they
// changed. In flow layout it also keeps the page itself from scrolling (the caret band is then in
// page coordinates) and focuses the editor on a click below it; a filling page scrolls itself, and
// its band is where the caret is in its view, so the views around the host can keep it in sight.
QString layoutReporter(bool flow) {
    // The "%1" is the only placeholder in this text; another percent sign followed by a digit
    // would be taken for one as well. A collapsed range can have no rectangle, for example on an
    // empty line, so the script falls back to the box of the surrounding element. With a rectangle
    // top of 40 and a page scrolled by 10, a flow page reports 50 and a filling page reports 40. A
    // message equal to the previous one is not sent again.
    return QStringLiteral(R"JS((function(){
var flow=%1;
var root=document.getElementById('root');if(!root||!window.ResizeObserver)return;
var last='',queued=false;
function surface(){return document.querySelector('.ProseMirror');}
function report(){queued=false;var s=surface();if(!s)return;
var focused=s.contains(document.activeElement),top=null,bottom=null;
var sel=window.getSelection();
if(focused&&sel&&sel.focusNode&&s.contains(sel.focusNode)){
var r=document.createRange();try{r.setStart(sel.focusNode,sel.focusOffset);r.collapse(true);}catch(e){}
var rect=r.getClientRects()[0];
if(!rect||(rect.top===0&&rect.bottom===0)){var el=sel.focusNode.nodeType===3?sel.focusNode.parentElement:sel.focusNode;if(el&&el.getBoundingClientRect)rect=el.getBoundingClientRect();}
var y=flow?window.scrollY:0;
if(rect){top=rect.top+y;bottom=rect.bottom+y;}}
var msg={height:Math.ceil(root.getBoundingClientRect().height),width:window.innerWidth,focused:focused,caretTop:top,caretBottom:bottom};
var text=JSON.stringify(msg);if(text===last)return;last=text;
try{window.zidurezLayout&&window.zidurezLayout(msg);}catch(e){}}
function schedule(){if(queued)return;queued=true;requestAnimationFrame(report);}
new ResizeObserver(schedule).observe(root);
document.addEventListener('selectionchange',schedule);document.addEventListener('input',schedule,true);
document.addEventListener('focusin',schedule);document.addEventListener('focusout',schedule);
window.addEventListener('resize',schedule);
if(flow){
window.addEventListener('scroll',function(){if(window.scrollY)window.scrollTo(0,0);});
document.addEventListener('click',function(e){var t=e.target;
if(t===document.documentElement||t===document.body||t===root||t.tagName==='MAIN'){var s=surface();
if(s&&s.editor&&s.editor.isEditable)s.editor.commands.focus('end');}});
}else window.addEventListener('scroll',schedule,true);
schedule();})();)JS")
        .arg(flow ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace

// On failure only the error is filled in and the html stays empty, so callers must check ok()
// before using the page.
EditorPage assembleEditorPage(const QString &css, const QString &js, const QString &nonce, const QString &attributes,
                              const QString &fontFaces, bool flow) {
    EditorPage page;
    // An HTML parser ends a style or script element at the first closing tag it meets, even inside
    // a string literal, and would read the rest as markup. The comparison is made in lower case
    // because tag names ignore case.
    if (css.toLower().contains(QStringLiteral("</style")) || js.toLower().contains(QStringLiteral("</script"))) {
        page.error = QStringLiteral("Bundle inseguro");
        return page;
    }
    QString out;
    // The extra 2048 characters are room for the tags, the policy and the reporter script. It is
    // only a capacity hint; a longer text still works.
    out.reserve(css.size() + js.size() + fontFaces.size() + 2048);
    out += QStringLiteral("<!doctype html><html ") + attributes + QStringLiteral("><head><meta charset=\"utf-8\">");
    out += QStringLiteral("<meta name=\"viewport\" content=\"") + editorViewportContent(1) + QStringLiteral("\">");
    out += QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"") +
           editorContentSecurityPolicy(nonce) + QStringLiteral("\">");
    // The root element comes before both scripts because they run while the document is being
    // parsed. The reporter looks root up at once and gives up if it isn't there.
    out += QStringLiteral("<style>") + fontFaces + css + QStringLiteral("</style></head><body><div id=\"root\"></div>");
    // Both script elements carry the nonce that the policy names; one without it would not run.
    // The bundle goes first and the reporter after it.
    out += QStringLiteral("<script nonce=\"") + nonce + QStringLiteral("\">") + js + QStringLiteral("</script>");
    out += QStringLiteral("<script nonce=\"") + nonce + QStringLiteral("\">") + layoutReporter(flow) +
           QStringLiteral("</script>");
    out += QStringLiteral("</body></html>");
    page.html = out;
    return page;
}

namespace {
// Stays null when the engine was refused or couldn't be found. Hosts then still set up their
// bridge but create no page.
EditorWebEngine *g_engine = nullptr;
bool g_availableForTest = false;
bool g_refused = false;
// Kept apart from g_refused so that the refusal itself remains readable after the notice was
// claimed.
bool g_refusalTold = false;
} // namespace

// Unset variables stay nullopt, which keeps "not set" distinct from "set to nothing". The
// effective user id counts, so a process raised to root is treated as root.
WebEngineStartFacts WebEngineStartFacts::ofProcess() {
    WebEngineStartFacts facts;
    facts.root = ::geteuid() == 0;
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) facts.disableSandbox = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    if (qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS")) facts.engineFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    return facts;
}

// Chromium ends the process when it is started as root with its sandbox on, so this has to be
// settled before the engine is touched. Any other user may always start it; root may only if one
// of the two variables turns the sandbox off.
bool webEngineMayStart(const WebEngineStartFacts &facts) {
    if (!facts.root) return true;
    // An empty or "0" value is read as the sandbox left on: a wrong guess here only means the
    // native editor, a wrong guess the other way ends the process.
    if (facts.disableSandbox && !facts.disableSandbox->trimmed().isEmpty() && facts.disableSandbox->trimmed() != "0")
        return true;
    if (facts.engineFlags) {
        // The flags are compared as whole words after runs of white space were reduced to one
        // space. "--foo  --no-sandbox" matches, while a longer flag that merely begins with the
        // same letters does not.
        const QList<QByteArray> flags = facts.engineFlags->simplified().split(' ');
        if (flags.contains(QByteArrayLiteral("--no-sandbox"))) return true;
    }
    return false;
}

bool webEditorRefused() { return g_refused; }

// Returns true to one caller only, so several hosts or windows asking in turn lead to a single
// notice. Asking before a refusal returns false and doesn't use the notice up.
bool claimWebEditorRefusalNotice() {
    if (!g_refused || g_refusalTold) return false;
    g_refusalTold = true;
    return true;
}

// Resets the told flag too, so each test can claim the notice afresh.
void setWebEditorRefusedForTest(bool refused) {
    g_refused = refused;
    g_refusalTold = false;
}

void prepareWebEditorProcess() {
    if (g_prepared) return;
    g_prepared = true;
    // This check comes before the engine's library is loaded. A refusal ends here, leaving
    // g_engine null and g_refused true, which tells it apart from an engine that is simply not
    // available.
    if (!webEngineMayStart(WebEngineStartFacts::ofProcess())) {
        g_refused = true;
        debugLine(QStringLiteral("Editor: motor web no iniciado (root con sandbox); se usa el editor nativo"));
        return;
    }
    if (auto entry = reinterpret_cast<EditorWebEngineEntry>(
            appModuleEntry(QStringLiteral("libzidurez_webview.so"), "zidurez_editor_web_engine"))) {
        // The entry point may return null, hence the second test. The scheme is registered in the
        // same step, before a host can find g_engine set and create a page under that scheme.
        g_engine = entry();
        if (g_engine) g_engine->registerScheme(kScheme);
    }
    if (!g_engine) debugLine(QStringLiteral("Editor: motor web no disponible"));
}

// The test flag lets hosts be made without an engine: they build the page and the bridge, and
// record scripts without running them.
bool webEditorPrepared() { return g_engine != nullptr || g_availableForTest; }

void setWebEditorAvailableForTest(bool available) { g_availableForTest = available; }

// An empty text means there is nothing to tell the user, and setStatus then hides the label. The
// switch has no default branch, so a compiler can warn when a new status has no text.
QString ZidurezEditorHost::statusTextOf(EditorStatus status, const QString &detail) {
    switch (status) {
    case EditorStatus::preparing:
    case EditorStatus::waitingBridge:
    case EditorStatus::ready:
        return {};
    case EditorStatus::readOnly:
        return tr("Read-only: %1").arg(detail);
    case EditorStatus::pasteRejected:
        return tr("The copied content has unsupported elements and stays on the clipboard.");
    case EditorStatus::originUnverified:
        return tr("Editor origin not verified.");
    case EditorStatus::bundleUnavailable:
        return tr("Editor bundle not available.");
    case EditorStatus::bridgeNoReply:
        return tr("Editor bridge gave no verified response.");
    case EditorStatus::initFailed:
        return tr("The editor failed to initialize.");
    case EditorStatus::loadFailed:
        return tr("Couldn't load the demo editor.");
    case EditorStatus::crashed:
        return tr("The editor page stopped working; typing not yet handed over is lost.");
    }
    return {};
}

// ---- page link ------------------------------------------------------------------------------------

// The bridge, the page and the session's callbacks. It outlives its host while the page still
// holds typing: a disposed host reports clean only once the page handed its edits over.
class EditorPageLink : public QObject {
    Q_OBJECT
public:
    // The options come in by value, so moving the callbacks out empties this copy and not the
    // host's own. The link needs its own set because it goes on calling them after the host is
    // gone.
    EditorPageLink(ZidurezEditorHost *host, ZidurezEditorHost::Options options) : QObject(nullptr), host(host) {
        onChanged = std::move(options.onChanged);
        onIncompatibleChange = std::move(options.onIncompatibleChange);
        onDirty = std::move(options.onDirty);
    }

    QPointer<ZidurezEditorHost> host;
    // Null until prepare() has assembled a page, and still null after a failed shell; the methods
    // that use it check for that first.
    std::unique_ptr<SyntheticEditorBridge> bridge;
    std::function<void(const QString &)> onChanged;
    std::function<void(const QString &)> onIncompatibleChange;
    std::function<void(bool)> onDirty;
    ~EditorPageLink() override = default;
    bool dirty = false;
    // Once set, nothing is asked of the page any more: flushPage and handOverThenClean skip the
    // wait, since no answer could come.
    bool crashed = false;
    QStringList scripts; // what was evaluated, for tests and for diagnostics without an engine
    QPointer<EditorWebSurface> surface;

    // Tells the session about transitions only, so a page that repeats "dirty" while typing causes
    // one call. The field is updated first, so a callback that asks isDirty() sees the new value.
    void setDirty(bool value) {
        if (dirty == value) return;
        dirty = value;
        if (onDirty) onDirty(value);
    }

    // The script is recorded even when there is no page to run it. Its result is dropped; code
    // that needs a result calls the surface directly, as onLoadStopped does.
    void run(const QString &script) {
        scripts << script;
        if (surface) surface->runJavaScript(script, {});
    }

    // Flushes now waiting for the page's answer.
    int waiting = 0;

    // Asks the page to hand over its pending edits and waits until it says "flushed". Three things
    // can end the wait: the page's answer, the timer, or a crash, which emits the same signal. The
    // edits themselves arrive as ordinary "change" calls, so the caller gets no content back.
    QCoro::Task<> flushPage(Clock &clock) {
        if (!bridge || !bridge->ready() || crashed) co_return;
        ++waiting;
        run(QStringLiteral("window.zidurezFlush && window.zidurezFlush(%1)").arg(jsonString(bridge->session())));
        // The engine cannot await the page's promise: the page says it is through with a call.
        QPointer<EditorPageLink> self(this);
        // A page that never answers would otherwise keep the caller waiting for good. The handle
        // is held in the coroutine's frame, so it lives as long as the wait does.
        auto timer = clock.singleShot(std::chrono::milliseconds(ZidurezEditorHost::kFlushWaitMs), [self] {
            if (self) emit self->flushed();
        });
        auto pageFlushed = qCoro(this, &EditorPageLink::flushed);
        co_await std::move(pageFlushed);
        // The link may have been deleted during the wait; its counter is then gone and must not be
        // touched.
        if (self) --self->waiting;
    }

    // Hands over what the page holds, then reports clean; `thenGo` when the host went away and the
    // link goes too.
    static QCoro::Task<> handOverThenClean(EditorPageLink *link, Clock &clock, bool thenGo) {
        QPointer<EditorPageLink> self(link);
        if (link->dirty && link->bridge && link->bridge->ready() && !link->crashed) {
            auto flushing = link->flushPage(clock);
            co_await std::move(flushing);
            if (!self) co_return;
        }
        // Comes after the wait on purpose: the session may take "clean" as leave to drop its
        // state, and by now the page's last changes were either delivered or given up on.
        link->setDirty(false);
        // Deletion is deferred because this code may be running inside one of the link's own
        // signals.
        if (thenGo) link->deleteLater();
    }

    QVariantMap handle(bool mainFrame, const QString &origin, const QString &url, const QVariantList &args);

signals:
    // Emitted for the page's answer, for the timeout and for a crash, so a waiter learns that the
    // wait is over but not why.
    void flushed();
};

// Handles what concerns the session and needs no widget, so it also works after the host has gone.
// A message the bridge doesn't accept changes nothing and is answered with accepted=false.
QVariantMap EditorPageLink::handle(bool mainFrame, const QString &origin, const QString &url, const QVariantList &args) {
    const QVariantMap refused{{QStringLiteral("accepted"), false}};
    const std::optional<EditorMessage> message = bridge ? bridge->accept(mainFrame, origin, url, args) : std::nullopt;
    if (!message) {
        debugLine(QStringLiteral("Editor: mensaje rechazado; frame=%1, origin=%2, url=%3")
                      .arg(mainFrame ? QStringLiteral("true") : QStringLiteral("false"), origin, url));
        return refused;
    }
    const QString &type = message->type;
    if (type == QLatin1String("dirty")) {
        setDirty(message->dirty);
    } else if (type == QLatin1String("change")) {
        if (onChanged) onChanged(message->html);
    } else if (type == QLatin1String("incompatibleChange")) {
        if (onIncompatibleChange) onIncompatibleChange(message->html);
    }
    // The remaining kinds act on the host's screen (ZidurezEditorHost::handleEditorCall).
    return {{QStringLiteral("accepted"), true}};
}

// ---- host -----------------------------------------------------------------------------------------

namespace {

// Runs in its own world, in the main frame only: forwards the page's calls with the document's
// own URL and origin, which the page cannot forge, and hands the replies back.
QString relayScript() {
    // Calls that the page makes before the channel is connected are queued in "pending" and sent
    // in their original order once it is. The id travels with the reply because replies are
    // matched to their promises by it and not by order.
    return QStringLiteral(R"JS(
(function(){
var pending=[],channel=null;
new QWebChannel(qt.webChannelTransport,function(c){channel=c.objects.zidurezEditorChannel;pending.splice(0).forEach(function(f){f();});});
document.addEventListener('zidurez-out',function(e){
 var text=typeof e.detail==='string'?e.detail:'';var call;try{call=JSON.parse(text);}catch(x){return;}
 if(!call||typeof call.handler!=='string')return;
 var send=function(){channel.call(call.handler,JSON.stringify(call.args||[]),document.URL,location.origin,window.top===window,function(reply){
  document.dispatchEvent(new CustomEvent('zidurez-in',{detail:JSON.stringify({id:call.id,reply:reply})}));});};
 if(channel)send();else pending.push(send);
});
})();)JS");
}

// The page's side of the relay: calls leave as events and their replies come back as events.
const char *kPageRelay = R"JS((function(){
var next=0,waiting={};
document.addEventListener('zidurez-in',function(e){var r;try{r=JSON.parse(e.detail);}catch(x){return;}
 var f=waiting[r.id];delete waiting[r.id];if(f){var v;try{v=JSON.parse(r.reply);}catch(x){v={accepted:false};}f(v);}});
function call(handler,args){return new Promise(function(resolve){var id=++next;waiting[id]=resolve;
 document.dispatchEvent(new CustomEvent('zidurez-out',{detail:JSON.stringify({id:id,handler:handler,args:args})}));});}
window.zidurezPost=function(m){return call('zidurezEditor',[m]);};
window.zidurezLayout=function(m){return call('zidurezLayout',[m]);};
window.zidurezMentions=function(m){return call('zidurezMentions',[m]);};
window.zidurezFlushed=function(){return call('flushed',[]);};
})();)JS";

} // namespace

// The session id and the nonce are drawn before prepare(), which writes the nonce into the page
// and gives the session id to the bridge. The link is also made first, since prepare() stores the
// bridge and the surface in it.
ZidurezEditorHost::ZidurezEditorHost(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("web-editor-host"));
    m_session = secureRandomHex(12);
    m_nonce = secureRandomHex(12);
    m_mentionKeys = mentionKeysIn(m_options.html);
    m_themeId = ZidurezPalette::of(this).id;
    // Passing m_options copies it, so the host keeps its own callbacks and settings next to the
    // link's.
    m_link = new EditorPageLink(this, m_options);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_statusLabel = mvPlainLabel(QString(), MvText::caption(QColor()).size, ZidurezPalette::of(this).textSecondary, this);
    m_statusLabel->setObjectName(QStringLiteral("web-editor-status"));
    m_statusLabel->setContentsMargins(0, 0, 0, 8);
    m_statusLabel->hide();
    layout->addWidget(m_statusLabel);
    if (m_options.cover) {
        m_coverLayer = new EditorCoverLayer(m_options.cover, true, this);
        m_coverLayer->setTopAligned(m_options.flow);
    }
    if (m_options.focusRequest)
        connect(m_options.focusRequest, &MvObservable::changed, this, [this] {
            // A request that comes before the page is ready is dropped here; for the first focus
            // there is the autofocus option, which the "ready" message applies.
            if (m_ready) focusEditor();
        });
    if (m_options.attachFlush) {
        QPointer<ZidurezEditorHost> self(this);
        m_options.attachFlush([self]() -> QCoro::Task<> {
            // The session may call this after the widget is gone, in which case there is nothing
            // for the host to flush and the task ends at once.
            if (!self) co_return;
            auto running = self->flush();
            co_await std::move(running);
        });
    }
    observeEngine();
    prepare();
}

// The order matters: outside sources that could call into the host are cut off first, then the
// link is detached from it, and only then does the final hand-over start. That hand-over runs on
// its own, so the destructor does not wait for the page.
ZidurezEditorHost::~ZidurezEditorHost() {
    disconnect(m_lifecycle);
    if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
    // Withdraws the flush function that the constructor gave out, so the session no longer holds
    // one for this host.
    if (m_options.attachFlush) m_options.attachFlush(nullptr);
    EditorPageLink *link = m_link;
    m_link = nullptr;
    link->host = nullptr;
    // The page belongs to the link, which keeps it until it handed its typing over.
    if (link->surface) link->surface->releaseView();
    detach(EditorPageLink::handOverThenClean(link, NativeEditorShared::of(this).clock(), true));
}

SyntheticEditorBridge *ZidurezEditorHost::bridge() const { return m_link ? m_link->bridge.get() : nullptr; }

QObject *ZidurezEditorHost::page() const { return m_link && m_link->surface ? m_link->surface->pageObject() : nullptr; }

bool ZidurezEditorHost::isDirty() const { return m_link && m_link->dirty; }

// Runs once, from the constructor. It ends in one of three states: a failure label and no bridge,
// a bridge without a page when there is no engine, or a page that has begun to load.
void ZidurezEditorHost::prepare() {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    m_pageLocale = editorEnglish(this) ? QStringLiteral("en") : QStringLiteral("es");
    const QString &locale = m_pageLocale;
    const std::optional<QPair<QString, QString>> bundle = editorBundle();
    EditorPage page;
    if (!bundle) page.error = QStringLiteral("missing assets");
    else {
        const QString attributes = editorHtmlAttributes(locale, palette, m_options.flow);
        // Checked before the fonts are read: an unsafe bundle never becomes a page.
        page = assembleEditorPage(bundle->first, bundle->second, m_nonce, attributes, QString(), m_options.flow);
        if (page.ok()) {
            const std::optional<QString> fonts = editorFontFaces();
            if (!fonts) page.error = QStringLiteral("font load failed");
            else page = assembleEditorPage(bundle->first, bundle->second, m_nonce, attributes, *fonts, m_options.flow);
        }
    }
    // No bridge is made on this path, so later calls such as flush, layout reports and projections
    // find nothing to work on. The cover is hidden without a fade so that the message can be seen.
    if (!page.ok()) {
        debugLine(QStringLiteral("Editor: ") + page.error);
        m_shellFailed = true;
        m_failure = mvPlainLabel(tr("Couldn't load the editor."), 13, palette.textSecondary, this);
        m_failure->setObjectName(QStringLiteral("web-editor-failed"));
        m_failure->setAlignment(Qt::AlignCenter);
        layout()->addWidget(m_failure);
        if (m_coverLayer) m_coverLayer->setShown(false, false);
        return;
    }
    m_link->bridge = std::make_unique<SyntheticEditorBridge>(m_session, m_options.revision, editorOrigin(),
                                                             m_options.resourceId, m_options.epoch);
    if (!g_engine) return;
    QPointer<ZidurezEditorHost> self(this);
    QPointer<EditorPageLink> link(m_link);
    EditorWebCallbacks callbacks;
    // Each pointer is checked on every call, because the page can outlive the host. The size is
    // tested before parsing, so an oversized text costs no parsing work.
    callbacks.call = [self, link](const QString &handler, const QString &json, const QString &url,
                                  const QString &origin, bool mainFrame) -> QString {
        const QString refused = QStringLiteral("{\"accepted\":false}");
        if (!link || json.size() > kMaxCallText) return refused;
        const std::optional<QVariantList> parsed = SyntheticEditorBridge::argumentsFromJson(json);
        if (!parsed) return refused;
        const QVariantList &args = *parsed;
        if (handler == QLatin1String("zidurezEditor")) {
            // With the host gone, the link takes the call alone: the late edits of a closing page
            // still reach onChanged, while effects on the screen are left out.
            const QVariantMap reply = self ? self->handleEditorCall(mainFrame, origin, url, args)
                                           : link->handle(mainFrame, origin, url, args);
            return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(reply)).toJson(QJsonDocument::Compact));
        }
        if (handler == QLatin1String("zidurezLayout")) {
            // The answer is the same whatever the bridge makes of the report; the reporter script
            // doesn't look at it.
            if (self) self->handleLayoutCall(mainFrame, origin, args);
            return QStringLiteral("{\"accepted\":true}");
        }
        if (handler == QLatin1String("zidurezMentions")) {
            if (!self) return refused;
            const QVariantMap reply = self->handleMentionsCall(mainFrame, origin, args);
            return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(reply)).toJson(QJsonDocument::Compact));
        }
        // Only the main frame under the editor's own origin may end a wait. An early "flushed"
        // from elsewhere would let handOverThenClean report clean while edits were still on their
        // way.
        if (handler == QLatin1String("flushed") && mainFrame && link->bridge && link->bridge->isTrustedOriginText(origin)) {
            emit link->flushed();
            return QStringLiteral("{\"accepted\":true}");
        }
        return refused;
    };
    callbacks.loaded = [self](bool ok, const QUrl &url) {
        if (!self) return;
        if (ok) self->onLoadStopped(url);
        else self->onLoadError();
    };
    // Without a host the link still has to learn of the crash: the signal ends a hand-over at once
    // that would otherwise last until the timeout.
    callbacks.crashed = [self, link] {
        if (self) self->onCrashed();
        else if (link) {
            link->crashed = true;
            emit link->flushed();
        }
    };
    // Shared because the callback may be copied and its captures are read-only: every copy has to
    // see the same flag change.
    auto first = std::make_shared<bool>(true);
    SyntheticEditorBridge *bridge = m_link->bridge.get();
    // Lets through one navigation, the initial load of the main frame, and refuses everything
    // after it, such as a clicked link. A refused address does not use the permission up. The
    // plain bridge pointer may be used here because the link owns the bridge and is checked first.
    callbacks.allowNavigation = [first, bridge, link](const QUrl &url, bool mainFrame) {
        debugLine(QStringLiteral("Editor navegación inicial=%1 url=%2")
                      .arg(*first ? QStringLiteral("true") : QStringLiteral("false"), url.toString()));
        if (!link || !*first || !mainFrame) return false;
        if (url != QUrl(QStringLiteral("about:blank")) && !bridge->isTrustedDocumentUri(url)) return false;
        *first = false;
        return true;
    };
    m_link->surface = g_engine->create(editorOrigin(), page.html.toUtf8(), relayScript(), QString::fromLatin1(kPageRelay),
                                       !m_options.flow, std::move(callbacks), m_link, this);
    if (QWidget *view = m_link->surface->view()) {
        m_view = view;
        layout()->addWidget(view);
    }
    // The view was added to the widget after the cover and would lie on top of it.
    if (m_coverLayer) m_coverLayer->raise();
}

// The link goes first, so the session's callbacks have run before the screen changes. Its answer
// is also the check: the raw arguments are read again below only after the bridge accepted them.
QVariantMap ZidurezEditorHost::handleEditorCall(bool mainFrame, const QString &origin, const QString &url,
                                                const QVariantList &args) {
    if (!m_link || !m_link->bridge) return {{QStringLiteral("accepted"), false}};
    // Peek at the kind first so the host's own effects run after the link's.
    const QVariantMap before = m_link->handle(mainFrame, origin, url, args);
    if (!before.value(QStringLiteral("accepted")).toBool()) return before;
    const QVariantMap message = args.value(0).toMap();
    const QString type = message.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("ready")) {
        // Set before anything else in this branch because applyTheme returns early while it is
        // false.
        m_ready = true;
        const bool editable = m_link->bridge->editable();
        QStringList issues;
        for (const QVariant &issue : message.value(QStringLiteral("issues")).toList()) issues << issue.toString();
        if (m_options.onReady) m_options.onReady(editable, issues);
        applyTheme();
        if (editable && m_options.autofocus) focusEditor();
        if (editable) setStatus(EditorStatus::ready);
        else setStatus(EditorStatus::readOnly, u'[' + issues.join(QStringLiteral(", ")) + u']');
    } else if (type == QLatin1String("change") || type == QLatin1String("incompatibleChange")) {
        // The chips the page shows now: what the projection sent to it names.
        m_mentionKeys = mentionKeysIn(message.value(QStringLiteral("html")).toString());
        // The notice spoke of the paste before; a paste the page took since makes it stale.
        if (type == QLatin1String("change") && m_status == EditorStatus::pasteRejected &&
            message.value(QStringLiteral("pasted")).toBool())
            setStatus(EditorStatus::ready);
    } else if (type == QLatin1String("pasteRejected")) {
        setStatus(EditorStatus::pasteRejected);
    } else if (type == QLatin1String("open")) {
        if (m_options.onOpenReference)
            m_options.onOpenReference(message.value(QStringLiteral("mentionType")).toString(),
                                      message.value(QStringLiteral("id")).toString());
    } else if (type == QLatin1String("escape")) {
        passEscapeOn();
    } else if (type == QLatin1String("askLink")) {
        const QVariant href = message.value(QStringLiteral("href"));
        std::optional<QString> current;
        // A missing or non-string href leaves the value empty, which tells the dialog that the
        // selection has no link yet.
        if (href.typeId() == QMetaType::QString) current = href.toString();
        // One dialog at a time; another Ctrl+K meanwhile changes nothing.
        if (!m_askingLink) detach(askLink(QPointer<ZidurezEditorHost>(this), std::move(current)));
    }
    // "state" and "menu" go to an app-drawn chrome, which only the mobile platforms have.
    layoutChildren();
    return before;
}

void ZidurezEditorHost::passEscapeOn() {
    // The page keeps its keys from the widgets around it; the Escape it left unused travels up
    // from the host as a native editor's would (to a dialog's close guard, which hands typing over
    // first). After the page's call returns: closing may end this host.
    QPointer<ZidurezEditorHost> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->isVisible()) return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Sent through the application so that Qt's usual rule applies: a key press a widget does
        // not accept is offered to its parent, and so on up to the window.
        QCoreApplication::sendEvent(self, &press);
    });
}

void ZidurezEditorHost::handleLayoutCall(bool mainFrame, const QString &origin, const QVariantList &args) {
    if (!m_link || !m_link->bridge) return;
    const std::optional<EditorLayoutReport> report = m_link->bridge->acceptLayout(mainFrame, origin, args);
    if (!report) return;
    // Only positive widths are kept, since pageScale divides by this value. A report without a
    // width leaves the previous one in place.
    if (report->width && *report->width > 0) m_pageWidth = *report->width;
    m_pageFocused = report->focused;
    const std::optional<QPair<double, double>> previousBand = m_caretBand;
    if (report->caretTop && report->caretBottom && *report->caretTop <= *report->caretBottom)
        m_caretBand = qMakePair(*report->caretTop, *report->caretBottom);
    else
        m_caretBand.reset();
    // Height matters only in flow layout, where the widget grows with its text. updateGeometry()
    // tells the surrounding layout that sizeHint changed, and layoutChildren then fixes the new
    // height.
    if (m_options.flow && report->height && *report->height >= 0 && report->height != m_contentHeight) {
        m_contentHeight = report->height;
        updateGeometry();
        layoutChildren();
    }
    scheduleVisibleArea();
    // The scroll views around the host follow the caret: in flow layout the page never scrolls
    // itself, and a filling page may sit partly beyond their edges.
    if (m_pageFocused && m_caretBand && m_caretBand != previousBand) scheduleReveal(0);
}

void ZidurezEditorHost::scheduleReveal(int delayMs) {
    QPointer<ZidurezEditorHost> self(this);
    // Storing the handle replaces the one from an earlier request, so calls in quick succession
    // leave just the latest in this field.
    m_revealTimer = NativeEditorShared::of(this).clock().singleShot(std::chrono::milliseconds(delayMs), [self] {
        if (!self) return;
        // After the frame, so that a height the same report changed is laid out first.
        QTimer::singleShot(0, self, [self] {
            if (self) self->revealCaret();
        });
    });
}

void ZidurezEditorHost::revealCaret() {
    if (!m_caretBand || !isVisible()) return;
    QWidget *shown = pageWidget();
    const double k = pageScale();
    // The band is in page coordinates and is scaled to widget pixels; 12 pixels above and 28 below
    // are added as breathing space around the caret.
    const double top = m_caretBand->first * k - 12;
    const double bottom = m_caretBand->second * k + 28;
    // Every scroll view around the host, innermost first; an inner one's scroll moves the band for
    // the outer ones.
    struct Move {
        QPointer<QScrollBar> bar;
        int from;
        int to;
    };
    QList<Move> moves;
    int shifted = 0;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        // The second test skips areas that contain the host elsewhere than in their scrolled
        // content. It also guarantees that the viewport is an ancestor, which mapTo below
        // requires.
        if (!area || !area->viewport()->isAncestorOf(this)) continue;
        QScrollBar *bar = area->verticalScrollBar();
        const double offset = shown->mapTo(area->viewport(), QPoint(0, 0)).y() - shifted;
        const double viewTop = top + offset;
        const double viewBottom = bottom + offset;
        const int height = area->viewport()->height();
        // With a viewport 300 high, no offset and a padded band from 288 to 348, the overshoot is
        // 48 and the bar moves by 48. The smaller of overshoot and top is taken so that a band
        // taller than the viewport keeps its top visible: from 10 to 500, the move is 10 and not
        // 200.
        double delta = 0;
        if (viewTop < 0) delta = viewTop;
        else if (viewBottom > height) delta = std::min(viewBottom - height, viewTop);
        const int to = std::clamp(bar->value() + int(std::round(delta)), bar->minimum(), bar->maximum());
        if (to != bar->value()) moves.append({bar, bar->value(), to});
        // Counts the distance after clamping, because a bar at its limit moves less than wanted
        // and the next outer area then has to make up for the rest.
        shifted += to - bar->value();
    }
    if (moves.isEmpty()) return;
    // One run from 0 to 1 drives all bars together. A bar going from 100 to 148 stands at 124 when
    // the value is 0.5. Replacing the object ends the previous run.
    m_revealScroll = std::make_unique<MvValueAnim>(this, 0);
    m_revealScroll->onStep = [this, moves] {
        const double t = m_revealScroll->value();
        for (const Move &move : moves)
            if (move.bar) move.bar->setValue(int(std::round(move.from + (move.to - move.from) * t)));
    };
    m_revealScroll->animateTo(1, MvMotion::d(this, std::chrono::milliseconds(kRevealScrollMs)), MvCurve::easeOutCubic);
}

// Called from the constructor and again on each show, as the engine may only be found once the
// widget has a parent. An existing connection is kept, so a state change is handled once.
void ZidurezEditorHost::observeEngine() {
    if (m_lifecycle) return;
    if (zengine::Engine *engine = zengine::Engine::of(this))
        m_lifecycle = connect(engine, &zengine::Engine::lifecycleStateChanged, this,
                              &ZidurezEditorHost::didChangeAppLifecycleState);
}

// Leaving the foreground is treated as a moment to save: the page is asked for its edits while the
// application may still run. Returning to it needs nothing.
void ZidurezEditorHost::didChangeAppLifecycleState(zengine::AppLifecycleState state) {
    if (state == zengine::AppLifecycleState::Resumed) return;
    // One answer of the page serves the states that follow each other as the application leaves
    // (inactive, hidden, paused): the page is not asked again while a flush waits for it.
    if (m_link && m_link->waiting > 0) return;
    // The session bounds the wait; the page's answer or its silence ends it.
    detach(flush());
}

void ZidurezEditorHost::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A host made before it was placed in a window finds its engine, window and language now.
    observeEngine();
    // The window can change when the host is moved to another parent. The filter follows it, since
    // only the current window's resizes matter.
    if (window() != m_watchedWindow) {
        if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    Localization *localization = Localization::attachedTo(MvEnvironment::of(this));
    if (localization != m_localization) {
        // Drops the connection to the former object before following the new one, so a change in
        // the old environment no longer reaches this host.
        disconnect(m_languageWatch);
        m_localization = localization;
        if (localization)
            m_languageWatch = connect(localization, &Localization::changed, this, &ZidurezEditorHost::followLanguage);
    }
    // Catches a language change made while the host was hidden or not yet connected. It sends
    // nothing if the language is the same.
    followLanguage();
    watchSurroundings();
}

// Watches without consuming: every event goes on to the window as before.
bool ZidurezEditorHost::eventFilter(QObject *watched, QEvent *event) {
    // The window's size changed (an on-screen keyboard, a resize): a focused page brings its caret back.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) {
        if (m_pageFocused) scheduleReveal(kMetricsRevealMs);
        scheduleVisibleArea();
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *ZidurezEditorHost::pageWidget() const { return m_view ? m_view.data() : const_cast<ZidurezEditorHost *>(this); }

// Widget pixels per page pixel: a view 800 wide whose page reported 400 gives 2, so a caret at 100
// lies at 200 in the widget. Until a width is reported the factor is 1.
double ZidurezEditorHost::pageScale() const {
    // The page may be drawn at another width than it reported (a resize on its way).
    return m_pageWidth > 0 ? pageWidget()->width() / m_pageWidth : 1;
}

void ZidurezEditorHost::watchSurroundings() {
    // The old connections go first, because this runs on each show and would otherwise add
    // duplicates, or keep listening to scroll views that no longer surround the host.
    for (const QMetaObject::Connection &c : std::as_const(m_surroundings)) disconnect(c);
    m_surroundings.clear();
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        if (!area) continue;
        for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
            m_surroundings << connect(bar, &QScrollBar::valueChanged, this, &ZidurezEditorHost::scheduleVisibleArea);
            // The range changes when the content or the viewport changes size, which can alter the
            // visible part without the bar's value moving.
            m_surroundings << connect(bar, &QScrollBar::rangeChanged, this, &ZidurezEditorHost::scheduleVisibleArea);
        }
    }
    scheduleVisibleArea();
}

// Merges the many signals of one scroll or resize into a single measurement on the next turn of
// the event loop.
void ZidurezEditorHost::scheduleVisibleArea() {
    if (m_visibleAreaQueued) return;
    m_visibleAreaQueued = true;
    // Once the layout a scroll or a resize started has settled.
    QTimer::singleShot(0, this, [this] {
        // Cleared before sending, so a change that occurs during the send can queue another round.
        m_visibleAreaQueued = false;
        sendVisibleArea();
    });
}

// Waits for the initialisation script to have been sent, since the page knows its session only
// from then on. onLoadStopped schedules a fresh measurement right after it.
void ZidurezEditorHost::sendVisibleArea() {
    if (!m_link || !m_initSent || !isVisible()) return;
    QWidget *view = pageWidget();
    // What every widget around the page leaves of it: scroll views and the window clip.
    QRect shown = view->rect();
    // Each ancestor's rectangle is moved into the view's coordinates and intersected, so what
    // remains is the part that none of them cuts off.
    for (QWidget *w = view->parentWidget(); w; w = w->parentWidget())
        shown &= QRect(view->mapFrom(w, QPoint(0, 0)), w->size());
    const double k = pageScale();
    const double top = shown.isEmpty() ? 0 : shown.top() / k;
    // QRect's bottom() is the last row inside, hence the added 1. A view scrolled by 100 in a
    // viewport 300 high has top 100 and bottom() 399, and at scale 1 the page is told 100.0 to
    // 400.0. A fully hidden page is told 0 and 0.
    const double bottom = shown.isEmpty() ? 0 : (shown.bottom() + 1) / k;
    const QString area = QStringLiteral("{\"top\":%1,\"bottom\":%2}").arg(top, 0, 'f', 1).arg(bottom, 0, 'f', 1);
    // The formatted text is compared, so movements smaller than the one decimal sent don't cause a
    // script call.
    if (area == m_lastVisibleArea) return;
    m_lastVisibleArea = area;
    m_link->run(QStringLiteral("window.zidurezSetVisibleArea && window.zidurezSetVisibleArea(%1,%2)")
                    .arg(jsonString(m_session), area));
}

// Remembers the language even when it can't be sent yet, so the next call compares with the latest
// value. Any language other than English is shown as Spanish.
void ZidurezEditorHost::followLanguage() {
    const QString locale = editorEnglish(this) ? QStringLiteral("en") : QStringLiteral("es");
    if (locale == m_pageLocale) return;
    m_pageLocale = locale;
    // Before the page was initialised, the initialisation carries it.
    if (m_link && m_initSent)
        m_link->run(QStringLiteral("window.zidurezSetLocale && window.zidurezSetLocale(%1,%2)")
                        .arg(jsonString(m_session), jsonString(locale)));
}

// Static with a QPointer, because the host may be closed while the dialog is open. The flag is set
// before the dialog opens, which is what stops handleEditorCall from opening a second one.
QCoro::Task<> ZidurezEditorHost::askLink(QPointer<ZidurezEditorHost> self, std::optional<QString> current) {
    if (!self) co_return;
    self->m_askingLink = true;
    auto asking = NativeEditorHost::askLink(self, std::move(current));
    const std::optional<QString> answer = co_await std::move(asking);
    if (!self) co_return;
    self->m_askingLink = false;
    // The keys go back to the page, where its selection still is.
    if (self->m_view) self->m_view->setFocus(Qt::OtherFocusReason);
    // No answer means that the dialog was left without a decision, and the page's link stays as it
    // was. An empty text is an answer and is passed on as an empty href.
    if (!answer || !self->m_link) co_return;
    Json args = Json::object();
    args["href"] = answer->trimmed();
    self->m_link->run(QStringLiteral("window.zidurezCommand && window.zidurezCommand(%1,'link',%2)")
                          .arg(jsonString(self->m_session), jsonQText(args)));
}

void ZidurezEditorHost::runPageScriptForTest(const QString &script) {
    if (m_link) m_link->run(script);
}

QStringList ZidurezEditorHost::scriptsForTest() const { return m_link ? m_link->scripts : QStringList(); }

// Blocks the caller in a nested event loop until the script's result or the timeout. After a
// timeout the returned value is invalid.
QVariant ZidurezEditorHost::evaluateForTest(const QString &script, int timeoutMs) {
    if (!m_link || !m_link->surface) return {};
    QEventLoop loop;
    QVariant out;
    QPointer<QEventLoop> waiting(&loop);
    m_link->surface->runJavaScript(script, [&out, waiting](const QVariant &value) {
        // A late result may arrive after the function has returned, when both the loop and "out"
        // are gone. The pointer is tested before either is used.
        if (!waiting) return;
        out = value;
        waiting->quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return out;
}

void ZidurezEditorHost::onLoadStopped(const QUrl &url) {
    ++m_loadCount;
    debugLine(QStringLiteral("Editor carga: ") + url.toString());
    if (!m_link || !m_link->bridge) return;
    // The document's text is sent to the page only after its address has been checked; on another
    // address the load ends here, before any session data leaves the host.
    if (url.isEmpty() || !m_link->bridge->isTrustedDocumentUri(url)) {
        setStatus(EditorStatus::originUnverified);
        return;
    }
    const Json projection = pageProjection();
    // Remembered as the last one sent, so a later sendProjection with the same content does
    // nothing.
    m_lastProjection = toQString(jsonText(projection));
    Json init = Json::object();
    init["version"] = 1;
    init["session"] = m_session;
    init["revision"] = m_options.revision;
    init["mode"] = "resource";
    init["resourceId"] = m_options.resourceId;
    init["epoch"] = m_options.epoch;
    init["enableWrite"] = m_options.editable;
    init["nativeChrome"] = editorUsesNativeChrome();
    // Read again because the language may have changed while the page was loading, when
    // followLanguage could only note it.
    m_pageLocale = editorEnglish(this) ? QStringLiteral("en") : QStringLiteral("es");
    init["locale"] = m_pageLocale;
    init["projection"] = projection;
    init["html"] = m_options.html;
    // Both values go in with one arg() call, so a "%1" or "%2" typed in the document's text is
    // left as it is. The function tests for the entry point itself and returns a marker word if
    // the bundle didn't define it.
    const QString call = QStringLiteral("(function(){if(typeof window.zidurezInitialize!=='function')return "
                                        "'bundle-unavailable';return JSON.stringify(window.zidurezInitialize(%1,%2));})()")
                             .arg(jsonString(m_session), jsonQText(init));
    // Recorded by hand because this call bypasses run(), which would drop the result needed below.
    m_link->scripts << call;
    m_initSent = true;
    scheduleVisibleArea();
    if (m_link->surface) {
        QPointer<ZidurezEditorHost> self(this);
        m_link->surface->runJavaScript(call, [self](const QVariant &result) {
            if (!self) return;
            self->onInitResult(result.isValid() ? std::optional<QString>(result.toString()) : std::nullopt);
        });
    }
}

void ZidurezEditorHost::onInitResult(const std::optional<QString> &result) {
    debugLine(QStringLiteral("Editor inicialización: ") + result.value_or(QStringLiteral("(sin resultado)")));
    // A script that fails gives no valid value, which arrives here as nullopt. It ends the start
    // without the wait for "ready".
    if (!result) {
        debugLine(QStringLiteral("Editor error de inicialización: sin resultado"));
        setStatus(EditorStatus::initFailed);
        return;
    }
    m_initReturned = true;
    // The "ready" message can overtake this result; a status it has already set must not be put
    // back to waiting.
    if (!m_ready) setStatus(*result == QLatin1String("bundle-unavailable") ? EditorStatus::bundleUnavailable
                                                                             : EditorStatus::waitingBridge);
    // The wait is not cancelled with the host; a gone host ignores it.
    QPointer<ZidurezEditorHost> self(this);
    // The callback shares ownership of the handle, so the timer outlasts this function without a
    // member to hold it. The callback releases the handle when it fires.
    auto timer = std::make_shared<std::unique_ptr<TimerHandle>>();
    *timer = NativeEditorShared::of(this).clock().singleShot(std::chrono::milliseconds(kNoReplyMs), [self, timer] {
        if (self && !self->m_ready) self->setStatus(EditorStatus::bridgeNoReply);
        timer->reset();
    });
}

void ZidurezEditorHost::onLoadError() {
    ++m_loadCount;
    setStatus(EditorStatus::loadFailed);
    // A page that reported typing may still hold it: the session reads clean once it was handed
    // over, or once the page stayed silent for the flush's wait.
    if (m_link) detach(EditorPageLink::handOverThenClean(m_link, NativeEditorShared::of(this).clock(), false));
}

void ZidurezEditorHost::onCrashed() {
    if (m_link) {
        // The flag is set before the signal, so code resumed by it already sees that the page
        // can't be asked again.
        m_link->crashed = true;
        emit m_link->flushed();
    }
    setStatus(EditorStatus::crashed);
}

// The single place where the status changes: text, label visibility, layout and signal stay in
// step. The layout is redone because the label takes height and because an error status removes
// the cover.
void ZidurezEditorHost::setStatus(EditorStatus status, const QString &detail) {
    m_status = status;
    m_statusDetail = detail;
    const QString text = statusText();
    m_statusLabel->setText(text);
    m_statusLabel->setVisible(!text.isEmpty());
    layoutChildren();
    emit statusChanged();
}

QString ZidurezEditorHost::statusText() const { return statusTextOf(m_status, m_statusDetail); }

// Any error status uncovers the page area, and so does the page's "ready". The cover therefore
// hides only a start that is still going well.
bool ZidurezEditorHost::coverVisible() const {
    return !m_ready &&
           (m_status == EditorStatus::preparing || m_status == EditorStatus::ready ||
            m_status == EditorStatus::waitingBridge) &&
           !m_shellFailed;
}

// Before the page is ready this does nothing, and the colours from the html attributes hold until
// then. The "ready" message calls it, which brings in a theme chosen in the meantime.
void ZidurezEditorHost::applyTheme() {
    if (!m_ready || !m_link) return;
    const QString session = jsonString(m_session);
    m_link->run(QStringLiteral("window.zidurezSetTheme && window.zidurezSetTheme(%1,%2)")
                    .arg(session, jsonString(editorThemeId(m_themeId))));
    QJsonObject colors;
    for (const auto &[key, value] : editorPaletteColors(ZidurezPalette::of(this))) colors.insert(key, value);
    m_link->run(QStringLiteral("window.zidurezSetPalette && window.zidurezSetPalette(%1,%2)")
                    .arg(session, QString::fromUtf8(QJsonDocument(colors).toJson(QJsonDocument::Compact))));
}

void ZidurezEditorHost::setThemeId(const QString &themeId) {
    if (themeId == m_themeId) return;
    m_themeId = themeId;
    applyTheme();
}

// The new value is stored at once, so mention searches use it immediately, while sending to the
// page waits briefly. Each further change restarts the wait, and sendProjection reads the value of
// that later moment.
void ZidurezEditorHost::setProjection(EditorProjection projection) {
    if (projection == m_options.projection) return;
    m_options.projection = std::move(projection);
    if (!m_ready) return;
    QPointer<ZidurezEditorHost> self(this);
    m_projectionTimer = NativeEditorShared::of(this).clock().singleShot(
        std::chrono::milliseconds(kProjectionMs), [self] {
            if (self) self->sendProjection();
        });
}

Json ZidurezEditorHost::pageProjection() const {
    return m_options.projection ? editorPageProjection(m_options.projection, m_mentionKeys) : Json::object();
}

QVariantMap ZidurezEditorHost::handleMentionsCall(bool mainFrame, const QString &origin, const QVariantList &args) {
    const std::optional<EditorMentionQuery> query =
        m_link && m_link->bridge ? m_link->bridge->acceptMentionQuery(mainFrame, origin, args) : std::nullopt;
    if (!query) return {{QStringLiteral("accepted"), false}};
    // One source per projection: its candidates are gathered once, at the first question.
    if (!m_mentionSource || m_mentionSource->projection() != m_options.projection)
        m_mentionSource = std::make_shared<ProjectionSource>(m_options.projection);
    QVariantList items;
    for (const MentionCandidate &c : m_mentionSource->search(query->query, query->kind))
        items << QVariantMap{{QStringLiteral("type"), c.type},
                             {QStringLiteral("id"), c.id},
                             {QStringLiteral("title"), c.title},
                             {QStringLiteral("detail"), c.detail.value_or(QString())}};
    return {{QStringLiteral("accepted"), true}, {QStringLiteral("items"), items}};
}

void ZidurezEditorHost::sendProjection() {
    if (!m_link) return;
    const QString text = toQString(jsonText(pageProjection()));
    // Skips a text equal to the last one sent, and one above the bridge's limit. In the latter
    // case the page keeps the projection it has, and m_lastProjection still describes that one.
    if (text == m_lastProjection || text.size() > SyntheticEditorBridge::kMaxProjectionLength) return;
    m_lastProjection = text;
    ++m_projectionsSent;
    m_link->run(QStringLiteral("window.zidurezSetProjection && window.zidurezSetProjection(%1,%2)")
                    .arg(jsonString(m_session), text));
}

void ZidurezEditorHost::focusEditor() {
    // The widget needs Qt's focus first, or key presses would not reach the page however its own
    // focus is set.
    if (m_view) m_view->setFocus(Qt::OtherFocusReason);
    if (!m_link) return;
    if (m_options.flow)
        m_link->run(QStringLiteral("(function(){var s=document.querySelector('.ProseMirror');"
                                   "if(s&&s.editor&&s.editor.isEditable)s.editor.commands.focus('end');})()"));
    else
        m_link->run(QStringLiteral("window.zidurezFocus && window.zidurezFocus(%1)").arg(jsonString(m_session)));
}

// A page that isn't ready holds no typing, so there is nothing to ask for. The link's own checks
// cover a crash that happened later.
QCoro::Task<> ZidurezEditorHost::flush() {
    if (!m_link || !m_ready) co_return;
    auto running = m_link->flushPage(NativeEditorShared::of(this).clock());
    co_await std::move(running);
}

// A filling host suggests a fixed size and leaves the rest to its layout. A flow host follows its
// content: a height of 512.4 is rounded up to 513, and a status line of 20 makes 533; short
// content still gets 240.
QSize ZidurezEditorHost::sizeHint() const {
    if (!m_options.flow) return {600, 400};
    const int status = m_statusLabel->isVisible() ? m_statusLabel->sizeHint().height() : 0;
    // Until the page is both ready and measured, the cover decides the height, so the surroundings
    // don't jump to the minimum and back.
    if (m_options.cover && !m_shellFailed && !(m_ready && m_contentHeight))
        return {600, status + m_options.cover->sizeHint().height()};
    return {600, status + std::max(240, int(std::ceil(m_contentHeight.value_or(0))))};
}

void ZidurezEditorHost::layoutChildren() {
    if (m_coverLayer) {
        // In flow layout the cover stands in, unfaded, until the page is ready and measured; then it
        // fades out over the page like the cover of a filling host.
        const bool standsIn = m_options.flow && !m_shellFailed && !(m_ready && m_contentHeight);
        if (m_shellFailed) m_coverLayer->setShown(false, false);
        else if (standsIn) m_coverLayer->setShown(true, false);
        else m_coverLayer->setShown(coverVisible());
        // The cover starts below the status line so that a message stays readable above it.
        const int top = m_statusLabel->isVisible() ? m_statusLabel->height() : 0;
        m_coverLayer->setGeometry(0, top, width(), height() - top);
        m_coverLayer->raise();
    }
    if (m_options.flow) {
        const int wanted = sizeHint().height();
        // Minimum and maximum are set to the same value, which fixes the height, so a surrounding
        // scroll view scrolls and the page doesn't. The comparison stops the cycle in which
        // setting the height triggers a resize, which calls this method again.
        if (minimumHeight() != wanted) {
            setMinimumHeight(wanted);
            setMaximumHeight(wanted);
        }
    }
}

void ZidurezEditorHost::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutChildren();
    scheduleVisibleArea();
}

// Moving the host within its parent changes which part of it is clipped, even though its size
// stays the same.
void ZidurezEditorHost::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    scheduleVisibleArea();
}

void ZidurezEditorHost::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        const QString id = ZidurezPalette::of(this).id;
        // An empty id means that no palette was found, so the current theme is kept. setThemeId
        // ignores an unchanged id, so repeated style events cost nothing.
        if (!id.isEmpty()) setThemeId(id);
    }
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) followLanguage();
}

} // namespace zidurez

#include "synthetic_editor.moc"
