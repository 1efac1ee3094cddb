#include "app/platform/window_bridge.h"

#include <QVariantMap>

namespace zidurez {

QtWindowBridge::QtWindowBridge(QObject* parent) : QObject(parent) {}

void QtWindowBridge::registerWindow(qint64 viewId, QWindow* window) {
    if (!window) return;
    m_windows.insert(viewId, window);
    m_lastFullScreen.insert(viewId, window->windowStates().testFlag(Qt::WindowFullScreen));
    connect(window, &QWindow::windowStateChanged, this, [this, viewId](Qt::WindowState) {
        QWindow* w = windowFor(viewId);
        if (!w) return;
        const bool full = w->windowStates().testFlag(Qt::WindowFullScreen);
        if (m_lastFullScreen.value(viewId) == full) return;
        m_lastFullScreen.insert(viewId, full);
        if (m_handler)
            m_handler(QStringLiteral("fullScreen"),
                      QVariantMap{{QStringLiteral("viewId"), viewId}, {QStringLiteral("value"), full}});
    });
}

void QtWindowBridge::unregisterWindow(qint64 viewId) {
    if (QWindow* w = windowFor(viewId)) disconnect(w, nullptr, this, nullptr);
    m_windows.remove(viewId);
    m_lastFullScreen.remove(viewId);
}

QWindow* QtWindowBridge::windowFor(qint64 viewId) const {
    return m_windows.value(viewId).data();
}

void QtWindowBridge::startDrag(qint64 viewId) {
    if (QWindow* w = windowFor(viewId)) w->startSystemMove();
}

void QtWindowBridge::zoom(qint64 viewId) {
    QWindow* w = windowFor(viewId);
    if (!w) return;
    if (w->windowStates().testFlag(Qt::WindowMaximized)) w->showNormal();
    else w->showMaximized();
}

QCoro::Task<std::optional<bool>> QtWindowBridge::isFullScreen(qint64 viewId) {
    QWindow* w = windowFor(viewId);
    if (!w) co_return std::nullopt;
    co_return w->windowStates().testFlag(Qt::WindowFullScreen);
}

void QtWindowBridge::setHandler(Handler handler) { m_handler = std::move(handler); }

void FakeWindowBridge::startDrag(qint64 viewId) { calls.append({QStringLiteral("startDrag"), viewId}); }

void FakeWindowBridge::zoom(qint64 viewId) { calls.append({QStringLiteral("zoom"), viewId}); }

QCoro::Task<std::optional<bool>> FakeWindowBridge::isFullScreen(qint64 viewId) {
    calls.append({QStringLiteral("isFullScreen"), viewId});
    switch (m_answer) {
    case Answer::value: co_return m_value;
    case Answer::none: co_return std::nullopt;
    case Answer::missing: throw WindowBridgeMissing();
    case Answer::platformError: throw WindowBridgePlatformError("refused");
    case Answer::otherError: throw std::logic_error("unexpected");
    }
    co_return std::nullopt;
}

void FakeWindowBridge::setHandler(Handler handler) {
    if (handler) ++m_installs;
    m_handler = std::move(handler);
}

void FakeWindowBridge::setFullScreenAnswer(Answer answer, bool value) {
    m_answer = answer;
    m_value = value;
}

bool FakeWindowBridge::deliver(const QString& method, const QVariant& arguments) {
    if (!m_handler) return false;
    m_handler(method, arguments);
    return true;
}

} // namespace zidurez
