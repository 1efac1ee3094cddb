/*
 * Gives windows a frame drawn by the application and answers the channels for window actions and
 * web links. Unless native decorations are kept, attaching a window removes its system frame, lays
 * three round buttons over its corner and registers it with an edge resizer shared by the windows
 * of one WindowChrome. Each window is recorded under a view id, which channel calls use to find it
 * and full-screen notices use to name it. An event filter on the window sends those notices and
 * keeps the buttons on top, while the resizer filters mouse events of the whole application.
 */
#include "host/window_chrome.h"

#include "engine/event_target.h"
#include "host/host_channels.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

namespace zidurez::host {

using zengine::MethodCall;
using zengine::MethodResult;
using zengine::Value;
using zengine::ValueMap;

namespace {

// Links the button widget to the code that looks for it: attachChrome and eventFilter search a
// window's direct children by this name.
const char kButtonsName[] = "zidurezWindowButtons";

// The close, minimise and full-screen buttons drawn over the top-left corner of a window whose
// system title bar is gone.
class WindowButtons : public QWidget {
public:
    // Painting and hit testing both step by diameter + gap, so the buttons start at x = 0, 20 and
    // 40, and the widget is 3 * 12 + 2 * 8 = 52 pixels wide.
    static constexpr int diameter = 12;
    static constexpr int gap = 8;
    static constexpr int left = 12;
    static constexpr int top = 8;

    explicit WindowButtons(QWidget *window) : QWidget(window)
    {
        setObjectName(QLatin1String(kButtonsName));
        // The space between the circles is not filled, so what lies beneath stays visible there.
        setAttribute(Qt::WA_NoSystemBackground);
        // Without tracking, move events would come only while a mouse button is held, and the
        // tooltip could not follow the pointer.
        setMouseTracking(true);
        setGeometry(left, top, 3 * diameter + 2 * gap, diameter);
        setToolTip(QString());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colours[3] = {QColor(0xff5f57), QColor(0xfebc2e), QColor(0x28c840)};
        for (int i = 0; i < 3; ++i) {
            // The half-pixel inset keeps the outline inside the button's 12 pixels: the second
            // circle runs from x = 20.5 to 31.5.
            const QRectF circle(i * (diameter + gap) + 0.5, 0.5, diameter - 1, diameter - 1);
            painter.setPen(QPen(colours[i].darker(120), 0.5));
            // The buttons turn grey in an inactive window but regain their colours while the
            // pointer is over them.
            painter.setBrush(isActiveWindow() || m_hover ? colours[i] : QColor(0xc8c8c8));
            painter.drawEllipse(circle);
            if (m_hover) {
                painter.setPen(QPen(QColor(0, 0, 0, 150), 1.2));
                const QPointF c = circle.center();
                if (i == 0) {
                    painter.drawLine(c + QPointF(-2.5, -2.5), c + QPointF(2.5, 2.5));
                    painter.drawLine(c + QPointF(-2.5, 2.5), c + QPointF(2.5, -2.5));
                } else if (i == 1) {
                    painter.drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
                } else {
                    painter.drawLine(c + QPointF(-2.5, 2.5), c + QPointF(2.5, -2.5));
                }
            }
        }
    }

    void enterEvent(QEnterEvent *) override { setHover(true); }
    void leaveEvent(QEvent *) override { setHover(false); }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        static const char *const tips[3] = {QT_TRANSLATE_NOOP("WindowChrome", "Close"),
                                            QT_TRANSLATE_NOOP("WindowChrome", "Minimise"),
                                            QT_TRANSLATE_NOOP("WindowChrome", "Full screen")};
        // Over a gap the index is -1, which clears the tooltip so that the last button's text does
        // not linger.
        const int index = buttonAt(event->position().toPoint());
        setToolTip(index < 0 ? QString() : QCoreApplication::translate("WindowChrome", tips[index]));
    }

    // The action follows the point where the mouse button is let go, so a release outside the
    // buttons does nothing.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QWidget *target = window();
        if (event->button() != Qt::LeftButton || !target) {
            return;
        }
        switch (buttonAt(event->position().toPoint())) {
        case 0:
            // Goes through the ordinary close event, so an event filter on the window can still
            // hold the closing back.
            target->close();
            break;
        case 1:
            target->showMinimized();
            break;
        case 2:
            toggleFullScreen(target);
            break;
        default:
            break;
        }
    }

private:
    // The hit area is the full 12 by 12 square, corners included. A point at x = 25 gives 1, while
    // x = 15 lies in a gap and gives -1.
    int buttonAt(QPoint point) const
    {
        for (int i = 0; i < 3; ++i) {
            if (QRect(i * (diameter + gap), 0, diameter, diameter).contains(point)) {
                return i;
            }
        }
        return -1;
    }

    void setHover(bool hover)
    {
        m_hover = hover;
        update();
    }

    bool m_hover = false;
};

} // namespace

// Lets the user resize a window without a system frame by pressing near its edges. It watches the
// application's mouse events, because the library's content covers the window.
class EdgeResizer : public QObject {
public:
    static constexpr int band = 5;

    explicit EdgeResizer(QObject *parent) : QObject(parent) { QCoreApplication::instance()->installEventFilter(this); }
    ~EdgeResizer() override
    {
        // The application object may already be gone when this one is destroyed during shutdown.
        if (QCoreApplication::instance()) {
            QCoreApplication::instance()->removeEventFilter(this);
        }
    }

    void add(QWidget *window)
    {
        // Entries of destroyed windows have turned null and are cleared out here; the check below
        // keeps a window from being listed twice.
        m_windows.removeAll(QPointer<QWidget>());
        if (!m_windows.contains(window)) {
            m_windows.append(window);
        }
    }

    // Takes a point in window coordinates. In a window 800 pixels wide, x from 0 to 4 is the left
    // edge and x from 795 the right; (2, 3) gives left and top together, which is a corner. A
    // maximised or full-screen window has no edges to pull.
    static Qt::Edges edgesAt(const QWidget *window, QPoint point)
    {
        Qt::Edges edges;
        if (window->isMaximized() || window->isFullScreen()) {
            return edges;
        }
        if (point.x() < band) {
            edges |= Qt::LeftEdge;
        } else if (point.x() >= window->width() - band) {
            edges |= Qt::RightEdge;
        }
        if (point.y() < band) {
            edges |= Qt::TopEdge;
        } else if (point.y() >= window->height() - band) {
            edges |= Qt::BottomEdge;
        }
        return edges;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // This filter sees every event sent to the application's objects in this thread, so the
        // cheap test on the type comes first.
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove) {
            return false;
        }
        QWidget *widget = zengine::objectAs<QWidget>(watched);
        QWidget *window = widget ? widget->window() : nullptr;
        // The handle is null until the window has a native counterpart, and the resize below needs
        // it.
        if (!window || !m_windows.contains(window) || !window->windowHandle()) {
            return false;
        }
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The event's position is relative to the widget under the pointer, while the edges are
        // measured on the whole window.
        const Qt::Edges edges = edgesAt(window, widget->mapTo(window, mouse->position().toPoint()));
        // The cursor changes only while no button is held, so a drag that crosses the edge keeps
        // its own cursor.
        if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
            if (edges) {
                window->setCursor(cursorFor(edges));
                m_cursorSet = window;
            } else if (m_cursorSet == window) {
                // Removes only a cursor set by this filter, and just once on leaving the band.
                window->unsetCursor();
                m_cursorSet = nullptr;
            }
            return false;
        }
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && edges) {
            // The press is swallowed only if the system took over the resize; otherwise it still
            // reaches the content.
            return window->windowHandle()->startSystemResize(edges);
        }
        return false;
    }

private:
    static Qt::CursorShape cursorFor(Qt::Edges edges)
    {
        const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
        const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        if (horizontal && vertical) {
            // The top-left and bottom-right corners share the diagonal that falls from left to
            // right; the other two corners use the rising one.
            const bool falling = (edges & Qt::LeftEdge && edges & Qt::TopEdge) || (edges & Qt::RightEdge && edges & Qt::BottomEdge);
            return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
        }
        // Expects at least one edge: an empty set would come out as the vertical cursor.
        return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
    }

    QList<QPointer<QWidget>> m_windows;
    QPointer<QWidget> m_cursorSet;
};

LinkOpener defaultLinkOpener()
{
    return [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

void toggleFullScreen(QWidget *window)
{
    if (!window) {
        return;
    }
    if (window->isFullScreen()) {
        // showNormal also clears the maximised state, so a window that was maximised before full
        // screen comes back at its normal size.
        window->showNormal();
    } else {
        window->showFullScreen();
    }
}

void toggleZoom(QWidget *window)
{
    if (!window) {
        return;
    }
    if (window->isMaximized()) {
        window->showNormal();
    } else {
        // Reached from full screen as well, where it leaves full screen for the maximised state.
        window->showMaximized();
    }
}

WindowChrome::WindowChrome(QWidget *window, zengine::BinaryMessenger *messenger, ChromeOptions options,
                           QObject *parent)
    : QObject(parent), m_options(std::move(options)),
      m_channel(std::make_unique<zengine::MethodChannel>(messenger, kWindowChannel)),
      m_links(std::make_unique<zengine::MethodChannel>(messenger, kLinksChannel))
{
    // Must be settled before the links handler is set, because that handler keeps its own copy of
    // the opener.
    if (!m_options.openLink) {
        m_options.openLink = defaultLinkOpener();
    }
    QPointer<WindowChrome> self = this;
    m_channel->setMethodCallHandler([self](const MethodCall &call) {
        // A call that arrives after this object is gone gets a null value.
        return self ? self->handleChromeCall(call) : MethodResult::success(Value());
    });
    m_links->setMethodCallHandler(
        [open = m_options.openLink](const MethodCall &call) { return handleLinksCall(call, open); });
    attachChrome(window, 0);
}

WindowChrome::~WindowChrome()
{
    for (const View &view : std::as_const(m_windows)) {
        if (view.window) {
            view.window->removeEventFilter(this);
        }
    }
}

// May be called again for the same window: the flag, the buttons and the resizer's entry are each
// checked before being added.
void WindowChrome::attachChrome(QWidget *window, qint64 viewId)
{
    if (!window) {
        return;
    }
    if (!m_options.nativeDecorations) {
        // Changing window flags hides a widget in Qt, so a window that was visible has to be shown
        // again.
        const bool wasVisible = window->isVisible();
        if (!window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
            window->setWindowFlag(Qt::FramelessWindowHint, true);
            if (wasVisible) {
                window->show();
            }
        }
        if (!window->findChild<QWidget *>(QLatin1String(kButtonsName), Qt::FindDirectChildrenOnly)) {
            // The window is the parent and deletes the buttons along with itself.
            new WindowButtons(window);
        }
        if (auto *buttons = window->findChild<QWidget *>(QLatin1String(kButtonsName), Qt::FindDirectChildrenOnly)) {
            buttons->raise();
            buttons->show();
        }
        // Created for the first frameless window and owned by this object as its parent.
        if (!m_resizer) {
            m_resizer = new EdgeResizer(this);
        }
        m_resizer->add(window);
    }
    // When the id now stands for another window, the earlier one must no longer be watched by this
    // filter.
    if (const View old = m_windows.value(viewId); old.window && old.window != window) {
        old.window->removeEventFilter(this);
    }
    // The present state is the starting point, so a window attached while in full screen sends no
    // notice until it leaves it.
    m_windows.insert(viewId, View{window, window->isFullScreen()});
    window->installEventFilter(this);
}

void WindowChrome::forgetChromeView(qint64 viewId)
{
    const View view = m_windows.take(viewId);
    // Several view ids may share a window. The entry has already been taken out, so this looks
    // only at the others, and the filter stays while one of them needs it.
    const bool stillUsed = std::any_of(m_windows.begin(), m_windows.end(),
                                       [&](const View &other) { return other.window == view.window; });
    if (view.window && !stillUsed) {
        view.window->removeEventFilter(this);
    }
}

void WindowChrome::sendFullScreen(qint64 viewId, bool value)
{
    callChannel(m_channel->messenger(), kWindowChannel, QStringLiteral("fullScreen"),
                Value(ValueMap{{Value("viewId"), Value(viewId)}, {Value("value"), Value(value)}}));
}

QWidget *WindowChrome::windowFor(qint64 viewId) const
{
    // An unknown id yields a default View, whose window pointer is null.
    return m_windows.value(viewId).window.data();
}

bool WindowChrome::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowStateChange:
        // Goes on after a match, because the same window may be recorded under more than one id,
        // and each gets its own notice.
        for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
            if (it->window != watched) {
                continue;
            }
            const bool full = it->window->isFullScreen();
            // The event also comes for minimising and maximising; comparing with the stored value
            // keeps those from sending a notice.
            if (full != it->fullScreen) {
                it->fullScreen = full;
                sendFullScreen(it.key(), full);
            }
        }
        break;
    case QEvent::ChildAdded:
    case QEvent::LayoutRequest:
    case QEvent::Resize:
        // Content put into the window later must not cover the window buttons.
        if (auto *window = qobject_cast<QWidget *>(watched)) {
            // Finds nothing when native decorations are kept, and the event then passes without
            // effect.
            if (auto *buttons = window->findChild<QWidget *>(QLatin1String(kButtonsName), Qt::FindDirectChildrenOnly)) {
                buttons->raise();
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

MethodResult WindowChrome::handleChromeCall(const MethodCall &call)
{
    QWidget *window = windowFor(viewIdArgument(call));
    // With no live window for the view, every method is answered with a null value, even one that
    // is not known.
    if (!window) {
        return MethodResult::success(Value());
    }
    if (call.method == QLatin1String("startDrag")) {
        // Only a drag that the user is making with the mouse moves the window.
        if (QGuiApplication::mouseButtons().testFlag(Qt::LeftButton) && window->windowHandle()) {
            window->windowHandle()->startSystemMove();
        }
        return MethodResult::success(Value());
    }
    if (call.method == QLatin1String("zoom")) {
        toggleZoom(window);
        return MethodResult::success(Value());
    }
    if (call.method == QLatin1String("isFullScreen")) {
        return MethodResult::success(Value(window->isFullScreen()));
    }
    return MethodResult::notImplemented();
}

MethodResult WindowChrome::handleLinksCall(const MethodCall &call, const LinkOpener &open)
{
    // Unlike the window channel, an unknown method here is answered with false, just like an
    // argument that is not a string.
    if (call.method != QLatin1String("openUrl") || !call.arguments || !call.arguments->isString()) {
        return MethodResult::success(Value(false));
    }
    // The text goes to the browser as the library wrote it; only its scheme is judged here.
    const QString text = call.arguments->toString();
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Schemes such as "file" or "mailto" are refused, and so is a text that strict parsing
    // rejects.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return MethodResult::success(Value(false));
    }
    // False also when the opener is empty or could not hand the address over.
    return MethodResult::success(Value(open && open(url)));
}

} // namespace zidurez::host
