#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QWidget;

namespace zidurez {

// What the web editor host asks of the web engine. The engine lives in a module of its own that
// is loaded only when the application prepares the web editor, so that nothing else (the tests
// among them) starts it.

// The page's side: every call the relay forwards (handler, JSON argument list, document URL, origin,
// main frame) gets a JSON reply; load, crash and trust events come back through these.
struct EditorWebCallbacks {
    std::function<QString(const QString &handler, const QString &json, const QString &url, const QString &origin,
                          bool mainFrame)>
        call;
    std::function<void(bool ok, const QUrl &url)> loaded;
    std::function<void()> crashed;
    // Whether a navigation may go ahead: asked for every request.
    std::function<bool(const QUrl &url, bool mainFrame)> allowNavigation;
};

// One loaded page and its view.
class EditorWebSurface : public QObject {
public:
    using QObject::QObject;
    ~EditorWebSurface() override = default;
    // The view showing the page; it belongs to the surface's view parent.
    virtual QWidget *view() const = 0;
    // Detaches the page from its view (the view may go; the page keeps running).
    virtual void releaseView() = 0;
    virtual void runJavaScript(const QString &script, std::function<void(const QVariant &result)> done) = 0;
    // The engine's page object, for tests.
    virtual QObject *pageObject() const = 0;
};

class EditorWebEngine {
public:
    virtual ~EditorWebEngine() = default;
    // Registers the page's scheme; before any other engine object.
    virtual void registerScheme(const QByteArray &scheme) = 0;
    // Serves `page` at "/" of `origin` (nothing else loads) and loads it into a new view.
    virtual EditorWebSurface *create(const QUrl &origin, const QByteArray &page, const QString &relayScript,
                                     const QString &pageScript, bool scrollBars, EditorWebCallbacks callbacks,
                                     QObject *owner, QWidget *viewParent) = 0;
};

// The engine module's entry point.
using EditorWebEngineEntry = EditorWebEngine *(*)();

} // namespace zidurez
