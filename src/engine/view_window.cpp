/*
 * Turns a close from the window system into a request the application can leave unanswered.
 * Teardown runs through destroyWindow(), whose flag turns later calls and close events into
 * no-ops.
 */
#include "engine/view_window.h"

#include "engine/engine_view.h"

#include <QCloseEvent>
#include <QMetaMethod>
#include <QVBoxLayout>

namespace zengine {

ViewWindow::ViewWindow(EngineView *view, const QSize &preferredSize, const QString &title, QWidget *opener)
    : QWidget(opener, opener ? Qt::Dialog : Qt::Window), m_view(view), m_viewId(view->viewId())
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view);
    if (preferredSize.isValid()) {
        resize(preferredSize);
    }
}

ViewWindow::~ViewWindow() = default;

qint64 ViewWindow::viewId() const
{
    return m_viewId;
}

void ViewWindow::destroyWindow()
{
    if (m_destroying) {
        return;
    }
    m_destroying = true;
    hide();
    // Deferred because closeEvent() can call this: deleting at once would destroy the window while
    // its own handler still runs.
    deleteLater();
}

void ViewWindow::closeEvent(QCloseEvent *event)
{
    // Ignored before any branch, since an accepted close would hide the window by itself.
    event->ignore();
    if (m_destroying) {
        return;
    }
    if (isSignalConnected(QMetaMethod::fromSignal(&ViewWindow::closeRequested))) {
        emit closeRequested();
    } else {
        destroyWindow();
    }
}

} // namespace zengine
