#pragma once

#include <QPointer>
#include <QWidget>

namespace zengine {

class Engine;
class EngineView;

// A window that an engine opens for one of its further views: a regular one, or a dialog over the
// window that opened it. Closing it by the window
// system does not close it: it asks, with closeRequested(), and the application decides by calling
// destroyWindow(). With nobody listening, a close request destroys the window.
class ViewWindow : public QWidget {
    Q_OBJECT

public:
    ~ViewWindow() override;

    EngineView *view() const { return m_view; }
    qint64 viewId() const;

    // Hides the window and deletes it (with its view) from the event loop; only the first call acts.
    void destroyWindow();
    bool isDestroying() const { return m_destroying; }

signals:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    friend class Engine;
    // With an `opener`, a dialog window over it; otherwise a regular window of its own.
    ViewWindow(EngineView *view, const QSize &preferredSize, const QString &title, QWidget *opener);

    QPointer<EngineView> m_view;
    qint64 m_viewId = 0;
    bool m_destroying = false;
};

} // namespace zengine
