/*
 * Keeps a frame window's address in a dynamic property of a widget and finds it again by walking
 * up the parents.
 */
#include "app/presentation/zidurez_app/frame_window.h"

#include <QVariant>
#include <QWidget>

namespace zidurez {

namespace {
constexpr const char *kProperty = "zidurezFrameWindow";
}

void FrameWindow::attach(QWidget *holder, FrameWindow *window)
{
    if (!holder) return;
    // Setting an invalid QVariant removes the property, so a lookup then goes on to the parents.
    holder->setProperty(kProperty, window ? QVariant::fromValue(reinterpret_cast<quintptr>(window)) : QVariant());
}

FrameWindow *FrameWindow::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kProperty);
        if (value.isValid()) return reinterpret_cast<FrameWindow *>(value.value<quintptr>());
    }
    return nullptr;
}

} // namespace zidurez
