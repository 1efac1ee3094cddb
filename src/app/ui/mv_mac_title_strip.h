#pragma once

#include "app/ui/mv_motion.h"
#include "app/ui/mv_observable.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zidurez {

class WindowBridge;

// A boolean that notifies its listeners only when it really changes.
class MvFlag : public MvObservableValue<bool> {
    Q_OBJECT
public:
    using MvObservableValue::MvObservableValue;
};

// The library side of the window chrome, once per engine: drag and zoom requests for a view, the
// full-screen query, the platform's full-screen notices, and one full-screen and one embedded-bar
// flag per view.
class MvMacWindow : public QObject {
    Q_OBJECT
public:
    explicit MvMacWindow(WindowBridge* bridge, QObject* parent = nullptr);
    ~MvMacWindow() override;

    // The id of the view that holds `context`: the "zidurezViewId" property of the nearest ancestor
    // that has one, 0 when none does.
    static qint64 viewIdOf(const QWidget* context);
    static void setViewId(QWidget* root, qint64 viewId);

    MvFlag* fullScreenOf(qint64 viewId);
    MvFlag* embeddedBarOf(qint64 viewId);

    // Fire-and-forget; failures are swallowed.
    void startDrag(qint64 viewId);
    void zoom(qint64 viewId);
    // Asks the platform; none when it has no answer. Throws what the bridge throws.
    QCoro::Task<std::optional<bool>> isFullScreen(qint64 viewId);
    // Whether there is a platform to ask at all (a window without an engine has none).
    bool hasBridge() const { return m_bridge != nullptr; }

    // Reference-counted installation of the notice handler (used by the title strips).
    void listen();
    void unlisten();
    int listenerCount() const { return m_listeners; }

    // Applies a notice from the platform.
    void handleNotice(const QString& method, const QVariant& arguments);

private:
    WindowBridge* m_bridge;
    QHash<qint64, MvFlag*> m_fullScreen;
    QHash<qint64, MvFlag*> m_embeddedBar;
    int m_listeners = 0;
};

// An empty area that stands for the window's title bar: a pan moves the window, a double click zooms
// it (while `zoomAllowed` agrees, when set).
class MvWindowDragArea : public QWidget {
    Q_OBJECT
public:
    explicit MvWindowDragArea(QWidget* parent = nullptr);

    std::function<bool()> zoomAllowed;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    MvMacWindow* macWindow() const;

    QPoint m_pressAt;
    bool m_down = false;
    bool m_panning = false;
};

// The empty strip above the application's content in which the window can be dragged and
// double-clicked to zoom; it collapses in full screen or when the page draws its own bar there.
class MvMacTitleStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripHeight = 28;

    explicit MvMacTitleStrip(QWidget* child, QWidget* parent = nullptr);
    ~MvMacTitleStrip() override;

    QWidget* child() const { return m_child; }
    QWidget* strip() const { return m_strip; }
    // The strip's height now (animated towards 0 or 28).
    double currentStripHeight() const { return m_height.value(); }
    std::optional<qint64> watchedViewId() const { return m_viewId; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void dependenciesChanged();
    void refreshTarget();
    void relayout();
    MvMacWindow* macWindow() const;
    QCoro::Task<> queryFullScreen(QPointer<MvMacTitleStrip> self, qint64 viewId);

    QPointer<QWidget> m_child;
    QWidget* m_strip = nullptr;
    std::optional<qint64> m_viewId;
    QPointer<MvMacWindow> m_listeningTo;
    QPointer<MvFlag> m_fullFlag;
    QPointer<MvFlag> m_barFlag;
    MvValueAnim m_height;
};

} // namespace zidurez
