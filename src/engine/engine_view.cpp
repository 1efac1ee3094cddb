/*
 * Hosts one content widget at a time in a margin-free layout and lets code find the enclosing view
 * by walking up the parent chain from a widget.
 */
#include "engine/engine_view.h"

#include "engine/engine.h"

#include <QVBoxLayout>

namespace zengine {

EngineView::EngineView(Engine *engine, qint64 viewId, QWidget *parent)
    : QWidget(parent), m_engine(engine), m_viewId(viewId)
{
    setObjectName(QStringLiteral("zengineView%1").arg(viewId));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

EngineView::~EngineView() = default;

Engine *EngineView::engine() const
{
    return m_engine;
}

void EngineView::setContent(QWidget *content)
{
    // Setting the same widget again must stop here, or the delete below would destroy the very
    // content being set. Passing null just removes the current content.
    if (content == m_content) {
        return;
    }
    if (m_content) {
        delete m_content.data();
    }
    m_content = content;
    if (content) {
        layout()->addWidget(content);
        // A child added to an already visible parent stays hidden until shown explicitly.
        if (isVisible()) {
            content->show();
        }
    }
}

EngineView *EngineView::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *view = qobject_cast<const EngineView *>(w)) {
            return const_cast<EngineView *>(view);
        }
    }
    return nullptr;
}

} // namespace zengine
