#pragma once

#include "engine/method_channel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

namespace zidurez::host {

class EdgeResizer;

// Opens a web link in the user's browser; true when it was handed over.
using LinkOpener = std::function<bool(const QUrl &url)>;
LinkOpener defaultLinkOpener();

struct ChromeOptions {
    // Keep the window system's own title bar instead of drawing the window buttons.
    bool nativeDecorations = false;
    LinkOpener openLink;
};

// The window chrome of one engine: its windows lose the system frame (the library draws its own
// title strip in the top 28 pixels, the host draws the close, minimise and full-screen buttons over
// it and lets the edges resize the window), and the engine's "window" and "links" channels are answered here: dragging,
// zooming, the full-screen query and notices, and opening web links.
class WindowChrome : public QObject {
    Q_OBJECT

public:
    // Styles `window` as view 0 and opens both channels on the engine's host end.
    WindowChrome(QWidget *window, zengine::BinaryMessenger *messenger, ChromeOptions options,
                 QObject *parent = nullptr);
    ~WindowChrome() override;

    void attachChrome(QWidget *window, qint64 viewId);
    void forgetChromeView(qint64 viewId);
    void sendFullScreen(qint64 viewId, bool value);
    // The live window recorded for the view, or null.
    QWidget *windowFor(qint64 viewId) const;

    bool nativeDecorations() const { return m_options.nativeDecorations; }

    // What the links channel does with a call.
    static zengine::MethodResult handleLinksCall(const zengine::MethodCall &call, const LinkOpener &open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    zengine::MethodResult handleChromeCall(const zengine::MethodCall &call);

    struct View {
        QPointer<QWidget> window;
        bool fullScreen = false;
    };

    ChromeOptions m_options;
    std::unique_ptr<zengine::MethodChannel> m_channel;
    std::unique_ptr<zengine::MethodChannel> m_links;
    QHash<qint64, View> m_windows;
    EdgeResizer *m_resizer = nullptr;
};

// Toggles the window between full screen and its normal state.
void toggleFullScreen(QWidget *window);
// Zooms the window: maximised or back to the size the user gave it.
void toggleZoom(QWidget *window);

} // namespace zidurez::host
