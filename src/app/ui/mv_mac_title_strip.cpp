/*
 * Connects the window's title area to the platform bridge and keeps the content below it in place.
 * The drag area turns mouse gestures into requests on the shared window object, which forwards
 * them with the view id found among the widget's ancestors. In the other direction, platform
 * notices and the answer to the initial query both end in a per-view flag; the strip listens to
 * that flag and animates its height. The strip finds its window and view through its ancestors, so
 * it looks them up again when it is reparented, shown or polished.
 */
#include "app/ui/mv_mac_title_strip.h"

#include "app/platform/window_bridge.h"
#include "app/core/detach.h"
#include "app/ui/mv_async.h"
#include "app/ui/mv_environment.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantMap>

namespace zidurez {

namespace {

constexpr const char* kViewIdProperty = "zidurezViewId";

} // namespace

// ---- MvWindowDragArea ----------------------------------------------------------------------------

MvWindowDragArea::MvWindowDragArea(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// Null while no environment is found for this widget; the handlers then drop the request.
MvMacWindow* MvWindowDragArea::macWindow() const {
    MvEnvironment* env = MvEnvironment::of(this);
    return env ? &env->macWindow() : nullptr;
}

void MvWindowDragArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_pressAt = event->position().toPoint();
    m_panning = false;
    m_down = true;
    event->accept();
}

void MvWindowDragArea::mouseMoveEvent(QMouseEvent* event) {
    if (!m_down || m_panning) return;
    // The distance is horizontal plus vertical: a move of (2, 1) gives 3 and starts the drag, (1,
    // 1) gives 2 and is still taken as jitter within a click.
    if ((event->position().toPoint() - m_pressAt).manhattanLength() < 3) return;
    // Set before the request, so one press asks for at most one drag; the next press clears it.
    m_panning = true;
    if (MvMacWindow* w = macWindow()) w->startDrag(MvMacWindow::viewIdOf(this));
}

void MvWindowDragArea::mouseReleaseEvent(QMouseEvent*) { m_down = false; }

// Qt delivers the second press of a double click here instead of to mousePressEvent, so m_down
// stays false and moving with that press held starts no drag.
void MvWindowDragArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // An unset zoomAllowed means that zooming is allowed.
    if (zoomAllowed && !zoomAllowed()) return;
    if (MvMacWindow* w = macWindow()) w->zoom(MvMacWindow::viewIdOf(this));
}

// ---- MvMacWindow --------------------------------------------------------------------------------

MvMacWindow::MvMacWindow(WindowBridge* bridge, QObject* parent) : QObject(parent), m_bridge(bridge) {}

MvMacWindow::~MvMacWindow() {
    if (m_listeners > 0 && m_bridge) m_bridge->setHandler({});
}

qint64 MvMacWindow::viewIdOf(const QWidget* context) {
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        const QVariant v = w->property(kViewIdProperty);
        // Presence counts, not the value: an ancestor explicitly marked 0 ends the walk too.
        if (v.isValid()) return v.toLongLong();
    }
    return 0;
}

void MvMacWindow::setViewId(QWidget* root, qint64 viewId) {
    if (root) root->setProperty(kViewIdProperty, viewId);
}

// The flag is created on first request and owned by this object, so later calls for the same id
// return the same pointer and listeners can stay connected to it.
MvFlag* MvMacWindow::fullScreenOf(qint64 viewId) {
    auto it = m_fullScreen.find(viewId);
    if (it == m_fullScreen.end()) it = m_fullScreen.insert(viewId, new MvFlag(this));
    return *it;
}

MvFlag* MvMacWindow::embeddedBarOf(qint64 viewId) {
    auto it = m_embeddedBar.find(viewId);
    if (it == m_embeddedBar.end()) it = m_embeddedBar.insert(viewId, new MvFlag(this));
    return *it;
}

void MvMacWindow::startDrag(qint64 viewId) {
    if (!m_bridge) return;
    try {
        m_bridge->startDrag(viewId);
    } catch (...) {
        // Dragging is a convenience: a platform without chrome simply does not move the window.
    }
}

void MvMacWindow::zoom(qint64 viewId) {
    if (!m_bridge) return;
    try {
        m_bridge->zoom(viewId);
    } catch (...) {
    }
}

// Being a coroutine, it hands the missing-bridge exception to the caller at co_await, not at the
// call itself.
QCoro::Task<std::optional<bool>> MvMacWindow::isFullScreen(qint64 viewId) {
    if (!m_bridge) throw WindowBridgeMissing();
    QCoro::Task<std::optional<bool>> query = m_bridge->isFullScreen(viewId);
    co_return co_await std::move(query);
}

void MvMacWindow::listen() {
    const int before = m_listeners++;
    if (before <= 0 && m_bridge) {
        // The bridge keeps the handler, which may outlive this object, so it holds a guarded
        // pointer.
        QPointer<MvMacWindow> self = this;
        m_bridge->setHandler([self](const QString& method, const QVariant& arguments) {
            if (self) self->handleNotice(method, arguments);
        });
    }
}

// With two listeners the first call leaves the handler installed and the second removes it. A
// surplus call would make the count -1; it is put back to 0 so that the next listen() installs the
// handler again.
void MvMacWindow::unlisten() {
    const int before = m_listeners--;
    if (before == 1 || m_listeners < 0) {
        m_listeners = 0;
        if (m_bridge) m_bridge->setHandler({});
    }
}

// Accepts a map or a bare boolean. A map with viewId 7 and value true sets the flag of view 7; a
// bare true sets that of view 0. A value that is not a boolean counts as false.
void MvMacWindow::handleNotice(const QString& method, const QVariant& arguments) {
    if (method != QLatin1String("fullScreen")) return;
    if (arguments.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = arguments.toMap();
        const QVariant id = map.value(QStringLiteral("viewId"));
        // The stored type is checked because toLongLong() would also convert text such as "7"; ids
        // that are not integers fall back to view 0.
        const bool isInt = id.typeId() == QMetaType::Int || id.typeId() == QMetaType::LongLong
            || id.typeId() == QMetaType::UInt || id.typeId() == QMetaType::ULongLong;
        const QVariant value = map.value(QStringLiteral("value"));
        fullScreenOf(isInt ? id.toLongLong() : 0)
            ->setValue(value.typeId() == QMetaType::Bool && value.toBool());
        return;
    }
    fullScreenOf(0)->setValue(arguments.typeId() == QMetaType::Bool && arguments.toBool());
}

// ---- MvMacTitleStrip ----------------------------------------------------------------------------

MvMacTitleStrip::MvMacTitleStrip(QWidget* child, QWidget* parent)
    : QWidget(parent), m_child(child), m_height(this, stripHeight) {
    // It covers itself with the background: the window need not fill what lies under it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_strip = new MvWindowDragArea(this);
    m_strip->setObjectName(QStringLiteral("mac-title-strip"));
    if (child) child->setParent(this);
    m_height.onStep = [this] { relayout(); };
    // Must come after m_strip exists, because it can reach relayout(), which uses the strip
    // unchecked.
    dependenciesChanged();
}

MvMacTitleStrip::~MvMacTitleStrip() {
    // The content below goes after this strip: a frame that lets go of the window's bar on its way
    // out must not reach a strip that is half gone.
    if (m_fullFlag) disconnect(m_fullFlag, nullptr, this, nullptr);
    if (m_barFlag) disconnect(m_barFlag, nullptr, this, nullptr);
    // Balances the listen() made in dependenciesChanged(); the guarded pointer is null if the
    // window object went first.
    if (m_listeningTo) m_listeningTo->unlisten();
}

MvMacWindow* MvMacTitleStrip::macWindow() const {
    MvEnvironment* env = MvEnvironment::of(this);
    return env ? &env->macWindow() : nullptr;
}

bool MvMacTitleStrip::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show
        || event->type() == QEvent::Polish)
        dependenciesChanged();
    return handled;
}

// Safe to repeat: it returns early while both the window object and the view id are unchanged.
void MvMacTitleStrip::dependenciesChanged() {
    MvMacWindow* window = macWindow();
    if (window != m_listeningTo) {
        if (m_listeningTo) m_listeningTo->unlisten();
        m_listeningTo = window;
        if (window) window->listen();
        // Forgetting the id forces new flag connections below, even if the new window object uses
        // the same id.
        m_viewId.reset();
    }
    if (!window) return;
    const qint64 id = MvMacWindow::viewIdOf(this);
    if (m_viewId == id) return;
    m_viewId = id;
    if (m_fullFlag) disconnect(m_fullFlag, nullptr, this, nullptr);
    if (m_barFlag) disconnect(m_barFlag, nullptr, this, nullptr);
    m_fullFlag = window->fullScreenOf(id);
    m_barFlag = window->embeddedBarOf(id);
    connect(m_fullFlag, &MvFlag::changed, this, &MvMacTitleStrip::refreshTarget);
    connect(m_barFlag, &MvFlag::changed, this, &MvMacTitleStrip::refreshTarget);
    // The first height for a view is set without animation; only later flag changes animate.
    m_height.jumpTo((m_fullFlag->value() || m_barFlag->value()) ? 0 : stripHeight);
    relayout();
    // Without a platform the query could only fail: it is not made.
    if (window->hasBridge()) detach(queryFullScreen(QPointer<MvMacTitleStrip>(this), id));
}

QCoro::Task<> MvMacTitleStrip::queryFullScreen(QPointer<MvMacTitleStrip> self, qint64 viewId) {
    QPointer<MvMacWindow> window = self->macWindow();
    if (!window) co_return;
    std::optional<bool> answer;
    try {
        QCoro::Task<std::optional<bool>> query = window->isFullScreen(viewId);
        answer = co_await std::move(query);
    } catch (const WindowBridgeMissing&) {
        co_return;
    } catch (const WindowBridgePlatformError&) {
        co_return;
    }
    // The strip or the window object may have been destroyed during the wait. The answer goes
    // through the shared flag, so other strips on the same view follow it as well.
    if (!self || !window || !answer) co_return;
    window->fullScreenOf(viewId)->setValue(*answer);
}

void MvMacTitleStrip::refreshTarget() {
    // Either flag is enough to collapse; the strip returns only when both are false.
    const bool collapsed = (m_fullFlag && m_fullFlag->value()) || (m_barFlag && m_barFlag->value());
    m_height.animateTo(collapsed ? 0 : stripHeight, MvMotion::d(this), MvCurve::easeInOutCubic);
    relayout();
}

void MvMacTitleStrip::relayout() {
    // Strip and content share one rounded edge: at 13.6 the strip is 14 high and the content
    // starts at 14, with no gap or overlap.
    const int h = static_cast<int>(std::lround(m_height.value()));
    m_strip->setGeometry(0, 0, width(), h);
    m_strip->setVisible(h > 0);
    if (m_child) m_child->setGeometry(0, h, width(), std::max(0, height() - h));
}

void MvMacTitleStrip::resizeEvent(QResizeEvent*) { relayout(); }

void MvMacTitleStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ZidurezPalette::of(this).background);
}

} // namespace zidurez
