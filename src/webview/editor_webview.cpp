// The web engine behind the web editor host, in a module of its own: an off-the-record profile
// whose only loadable URL is the page itself, a page that allows its first navigation only, and
// a web channel that lives in the relay's own world.

#include "app/editor/editor_web_api.h"

#include <QBuffer>
#include <QFile>
#include <QPointer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <memory>

namespace zidurez {
namespace {

// The one test of what counts as the page, shared by the scheme handler and the interceptor so
// that both accept the same URL. An empty path equals "/", but a query or a fragment makes it
// another URL: "/?a" is refused.
bool isPageUrl(const QUrl &url, const QUrl &origin) {
    return url.scheme() == origin.scheme() && url.host() == origin.host() && url.port() == origin.port() &&
           url.userInfo().isEmpty() && (url.path() == QLatin1String("/") || url.path().isEmpty()) && !url.hasQuery() &&
           !url.hasFragment();
}

// Serves the page from the bytes held in memory; a request for another URL, or with a method other
// than GET, fails as not found.
class SchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    SchemeHandler(QUrl origin, QByteArray page, QObject *parent)
        : QWebEngineUrlSchemeHandler(parent), m_origin(std::move(origin)), m_page(std::move(page)) {}
    void requestStarted(QWebEngineUrlRequestJob *job) override {
        if (job->requestMethod() != "GET" || !isPageUrl(job->requestUrl(), m_origin)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The job reads the buffer after this method has returned, so the buffer is made the job's
        // child and goes away with it.
        auto *buffer = new QBuffer(job);
        buffer->setData(m_page);
        buffer->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html"), buffer);
    }

private:
    QUrl m_origin;
    QByteArray m_page;
};

// Blocks whatever is not the page loading as the main frame: images, style sheets and subframes
// are stopped even when they name the page's own URL.
class Interceptor : public QWebEngineUrlRequestInterceptor {
public:
    Interceptor(QUrl origin, QObject *parent) : QWebEngineUrlRequestInterceptor(parent), m_origin(std::move(origin)) {}
    void interceptRequest(QWebEngineUrlRequestInfo &info) override {
        if (!(isPageUrl(info.requestUrl(), m_origin) &&
              info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame))
            info.block(true);
    }

private:
    QUrl m_origin;
};

class Page : public QWebEnginePage {
public:
    Page(QWebEngineProfile *profile, std::function<bool(const QUrl &, bool)> allow, QObject *parent)
        : QWebEnginePage(profile, parent), m_allow(std::move(allow)) {}

protected:
    // The load that create() starts is put to this callback too, so it must accept that one for
    // the page to appear. An empty callback refuses every navigation.
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override {
        return m_allow && m_allow(url, isMainFrame);
    }
    // Null drops the request for a new window.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
    // Swallows the page's console output, which Qt would otherwise write to the program's log.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}

private:
    std::function<bool(const QUrl &, bool)> m_allow;
};

// The object scripts reach through the web channel. It needs Q_OBJECT and Q_INVOKABLE because the
// channel finds methods through Qt's meta-object, hence the moc include at the end.
class Channel : public QObject {
    Q_OBJECT
public:
    Channel(std::function<QString(const QString &, const QString &, const QString &, const QString &, bool)> call,
            QObject *parent)
        : QObject(parent), m_call(std::move(call)) {}
    // The returned JSON text travels back to the calling script. With no callback set, the script
    // still gets an answer, one that says it was not accepted.
    Q_INVOKABLE QString call(const QString &handler, const QString &json, const QString &url, const QString &origin,
                             bool mainFrame) {
        return m_call ? m_call(handler, json, url, origin, mainFrame) : QStringLiteral("{\"accepted\":false}");
    }

private:
    std::function<QString(const QString &, const QString &, const QString &, const QString &, bool)> m_call;
};

// Ties together the profile, page and view of one editor. It deletes the first two itself; the
// view belongs to its parent widget and is only watched.
class Surface : public EditorWebSurface {
public:
    Surface(QObject *owner) : EditorWebSurface(owner) {}
    ~Surface() override {
        // The page goes before the profile it was made in.
        delete m_page;
        delete m_profile;
    }
    QWidget *view() const override { return m_view; }
    // Forgets the view without deleting it; the page stays and can still run scripts.
    void releaseView() override { m_view = nullptr; }
    // Runs in the page's own world, not the relay's. Once the page is gone the script is dropped
    // and `done` is never called.
    void runJavaScript(const QString &script, std::function<void(const QVariant &)> done) override {
        if (!m_page) return;
        // An empty std::function throws when called, so it is not wrapped.
        if (done)
            m_page->runJavaScript(script, QWebEngineScript::MainWorld, [done](const QVariant &v) { done(v); });
        else
            m_page->runJavaScript(script, QWebEngineScript::MainWorld);
    }
    QObject *pageObject() const override { return m_page; }

    QWebEngineProfile *m_profile = nullptr;
    // Guarded pointers turn null if Qt deletes the object first, so the destructor cannot delete
    // the page twice.
    QPointer<QWebEnginePage> m_page;
    QPointer<QWebEngineView> m_view;
};

// Builds a script that runs at document creation, before the page's own scripts, and in the main
// frame only. `world` picks the JavaScript world whose globals it sees.
QWebEngineScript script(const QString &name, quint32 world, const QString &source) {
    QWebEngineScript out;
    out.setName(name);
    out.setWorldId(world);
    out.setInjectionPoint(QWebEngineScript::DocumentCreation);
    out.setRunsOnSubFrames(false);
    out.setSourceCode(source);
    return out;
}

class Engine : public EditorWebEngine {
public:
    // Must run early at startup, before other web engine classes are created, since Qt ignores
    // late registrations.
    void registerScheme(const QByteArray &name) override {
        QWebEngineUrlScheme scheme(name);
        // Host syntax gives URLs a host but no port or user info.
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
        QWebEngineUrlScheme::registerScheme(scheme);
    }

    // Builds everything first and loads last. The surface comes back with the load still under
    // way; its outcome arrives through the `loaded` callback.
    EditorWebSurface *create(const QUrl &origin, const QByteArray &html, const QString &relayScript,
                             const QString &pageScript, bool scrollBars, EditorWebCallbacks callbacks, QObject *owner,
                             QWidget *viewParent) override {
        auto *surface = new Surface(owner);
        auto *profile = new QWebEngineProfile(); // no storage name: off the record
        surface->m_profile = profile;
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->setSpellCheckEnabled(false);
        profile->setUrlRequestInterceptor(new Interceptor(origin, profile));
        profile->installUrlSchemeHandler(origin.scheme().toLatin1(), new SchemeHandler(origin, html, profile));
        // Made without a parent, so that the surface alone decides when the page goes, ahead of
        // its profile.
        auto *page = new Page(profile, callbacks.allowNavigation, nullptr);
        surface->m_page = page;
        QWebEngineSettings *settings = page->settings();
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
        settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
        settings->setAttribute(QWebEngineSettings::ShowScrollBars, scrollBars);
        settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        page->setBackgroundColor(Qt::transparent);

        auto *channel = new QWebChannel(page);
        channel->registerObject(QStringLiteral("zidurezEditorChannel"), new Channel(callbacks.call, page));
        // The channel's transport exists only in this world, so scripts in the main world cannot
        // reach it directly.
        page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
        QString relay;
        QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        // Qt's library goes ahead of the relay in one script, so QWebChannel is defined by the
        // time the relay runs.
        if (library.open(QIODevice::ReadOnly)) relay = QString::fromUtf8(library.readAll());
        relay += relayScript;
        page->scripts().insert(script(QStringLiteral("zidurez-relay"), QWebEngineScript::ApplicationWorld, relay));
        page->scripts().insert(script(QStringLiteral("zidurez-page-relay"), QWebEngineScript::MainWorld, pageScript));

        // Copied out because the lambda outlives the `callbacks` parameter. The surface is the
        // connection's context, so the connection ends with it.
        auto loaded = callbacks.loaded;
        QObject::connect(page, &QWebEnginePage::loadFinished, surface, [loaded, page](bool ok) {
            if (loaded) loaded(ok, page->url());
        });
        auto crashed = callbacks.crashed;
        QObject::connect(page, &QWebEnginePage::renderProcessTerminated, surface,
                         [crashed](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                             // A renderer that ends normally is not reported as a crash.
                             if (crashed && status != QWebEnginePage::NormalTerminationStatus) crashed();
                         });
        // Without a parent widget the page runs with no view, and view() returns null.
        if (viewParent) {
            auto *view = new QWebEngineView(viewParent);
            view->setObjectName(QStringLiteral("web-editor-view"));
            view->setContextMenuPolicy(Qt::NoContextMenu);
            view->setPage(page);
            surface->m_view = view;
        }
        // Last on purpose: the interceptor, the scripts and the signal handlers must be in place
        // before the document starts to load.
        QUrl document = origin;
        document.setPath(QStringLiteral("/"));
        page->load(document);
        return surface;
    }
};

} // namespace
} // namespace zidurez

// C linkage keeps the symbol's name plain, so it can be looked up by name in the loaded module.
// The engine is a static built on the first call; callers must not delete it.
extern "C" Q_DECL_EXPORT zidurez::EditorWebEngine *zidurez_editor_web_engine() {
    static zidurez::Engine engine;
    return &engine;
}

#include "editor_webview.moc"
