#include "engine/multi_window_service.h"

#include "engine/engine_view.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace zengine {

namespace {

// The top-level window of one service window. A close that nobody vetoes (the host may filter
// close events) retires the window and its engine.
class ServiceWindow : public QWidget {
public:
    explicit ServiceWindow(std::function<void()> onClosed) : m_onClosed(std::move(onClosed))
    {
        setWindowTitle(QStringLiteral("Zidurez"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        QWidget::closeEvent(event);
        if (event->isAccepted() && m_onClosed) {
            std::exchange(m_onClosed, {})();
        }
    }

private:
    std::function<void()> m_onClosed;
};

} // namespace

MultiWindowService::MultiWindowService(EntryPoint entry, QObject *parent)
    : QObject(parent), m_entry(entry), m_channels(new BinaryMessenger(this))
{
}

MultiWindowService::~MultiWindowService()
{
    const QList<qint64> ids = m_windows.keys();
    for (qint64 id : ids) {
        Entry entry = m_windows.take(id);
        // The engine first: its application may still use the widgets in the window.
        delete entry.engine.data();
        delete entry.window.data();
    }
}

QString MultiWindowService::createWindow(const QString &argumentText, bool hiddenAtLaunch)
{
    const qint64 id = m_nextId++;
    const QString windowId = QString::number(id);
    auto *window = new ServiceWindow([this, id]() { retire(id); });
    window->setObjectName(QStringLiteral("zengineWindow%1").arg(windowId));
    auto *engine = new Engine(
        Engine::Options{QStringList{QString::fromLatin1(LaunchMarker), windowId, argumentText}, windowId, this},
        this);
    window->layout()->addWidget(engine->implicitView());
    m_windows.insert(id, Entry{window, engine});
    if (!hiddenAtLaunch) {
        window->show();
    }
    QMetaObject::invokeMethod(this, [this, id]() { start(id); }, Qt::QueuedConnection);
    announceChange();
    return windowId;
}

void MultiWindowService::start(qint64 id)
{
    const auto it = m_windows.constFind(id);
    if (it == m_windows.constEnd() || !it->engine) {
        return;
    }
    QPointer<Engine> engine = it->engine;
    if (m_windowCreated) {
        const WindowCreatedCallback callback = m_windowCreated;
        callback(engine);
    }
    if (engine) {
        engine->run(m_entry);
    }
}

void MultiWindowService::retire(qint64 id)
{
    const auto it = m_windows.find(id);
    if (it == m_windows.end()) {
        return;
    }
    Entry entry = *it;
    m_windows.erase(it);
    if (entry.engine) {
        entry.engine->shutdown();
        entry.engine->deleteLater();
    }
    if (entry.window) {
        entry.window->hide();
        entry.window->deleteLater();
    }
    announceChange();
}

void MultiWindowService::announceChange()
{
    if (m_changeQueued) {
        return;
    }
    m_changeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            m_changeQueued = false;
            emit windowsChanged();
        },
        Qt::QueuedConnection);
}

QStringList MultiWindowService::windowIds() const
{
    QStringList ids;
    for (auto it = m_windows.constBegin(); it != m_windows.constEnd(); ++it) {
        if (it->window) {
            ids.append(QString::number(it.key()));
        }
    }
    return ids;
}

bool MultiWindowService::showWindow(const QString &windowId)
{
    QWidget *w = window(windowId);
    if (!w) {
        return false;
    }
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}

bool MultiWindowService::hideWindow(const QString &windowId)
{
    QWidget *w = window(windowId);
    if (!w) {
        return false;
    }
    w->hide();
    return true;
}

Engine *MultiWindowService::engine(const QString &windowId) const
{
    bool ok = false;
    const qint64 id = windowId.toLongLong(&ok);
    return ok ? m_windows.value(id).engine.data() : nullptr;
}

QWidget *MultiWindowService::window(const QString &windowId) const
{
    bool ok = false;
    const qint64 id = windowId.toLongLong(&ok);
    return ok ? m_windows.value(id).window.data() : nullptr;
}

void MultiWindowService::setWindowCreatedCallback(WindowCreatedCallback callback)
{
    m_windowCreated = std::move(callback);
}

} // namespace zengine
