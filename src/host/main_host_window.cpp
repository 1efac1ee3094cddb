#include "host/main_host_window.h"

#include "engine/engine.h"
#include "engine/engine_view.h"

#include <QVBoxLayout>

namespace zidurez::host {

MainHostWindow::MainHostWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZidurezMainWindow"));
    setWindowTitle(QStringLiteral("Zidurez"));
    setMinimumSize(480, 400);
    resize(1280, 820);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

MainHostWindow::~MainHostWindow() = default;

void MainHostWindow::setUpMainWindow(zengine::Engine *engine)
{
    if (m_engine || !engine) {
        return;
    }
    m_engine = engine;
    const QSize size = this->size();
    layout()->addWidget(engine->implicitView());
    resize(size);
}

} // namespace zidurez::host
