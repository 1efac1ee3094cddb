/*
 * Fits an editor's box into the space an on-screen keyboard leaves. Inset changes reach
 * insetsChanged(), which waits for them to settle; settled() then adopts the inset, fixes the new
 * height and, if a keyboard is up, scrolls the box to the top of its scroll area. currentHeight()
 * gathers the window, inset and viewport figures for heightFor().
 */
#include "app/editor/editor_keyboard_box.h"

#include "app/editor/native/ui/editor_shared.h"
#include "app/ui/mv_keyboard.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zidurez {

namespace {

// The search starts at the parent, so a widget that is itself a scroll area does not find itself;
// null gives null.
QAbstractScrollArea *enclosingScroll(const QWidget *widget) {
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) return area;
    return nullptr;
}

} // namespace

EditorKeyboardBox::EditorKeyboardBox(double height, QWidget *child, QWidget *parent)
    : QWidget(parent), m_height(height), m_child(child) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
    setFixedHeight(int(currentHeight()));
}

EditorKeyboardBox::~EditorKeyboardBox() = default;

// A window of 800, a keyboard of 300 and a top inset of 24 leave 476, and a viewport of 450 lowers
// that to 450. `height` plays no part while a keyboard is up, so a box of 400 grows here. The
// minimum comes last and wins over a smaller viewport: 100 gives 160.
double EditorKeyboardBox::heightFor(double height, double keyboard, double windowHeight, double topInset,
                                    std::optional<double> viewport) {
    if (keyboard <= 0) return height;
    double h = windowHeight - keyboard - topInset;
    if (viewport) h = std::min(h, *viewport);
    return std::max(h, kMinHeight);
}

double EditorKeyboardBox::currentHeight() const {
    const QWidget *win = window();
    const double windowHeight = win ? win->height() : 0;
    const double top = m_insets ? m_insets->padding().top() : 0;
    std::optional<double> viewport;
    if (QAbstractScrollArea *area = enclosingScroll(this)) viewport = area->viewport()->height();
    return heightFor(m_height, m_keyboard, windowHeight, top, viewport);
}

void EditorKeyboardBox::setHeight(double height) {
    if (m_height == height) return;
    m_height = height;
    setFixedHeight(int(currentHeight()));
}

QSize EditorKeyboardBox::sizeHint() const { return QSize(QWidget::sizeHint().width(), int(currentHeight())); }

bool EditorKeyboardBox::event(QEvent *event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        if (mvFollowWindowInsets(this, m_insets, [this] { insetsChanged(); })) insetsChanged();
    return QWidget::event(event);
}

void EditorKeyboardBox::insetsChanged() {
    const double inset = m_insets ? m_insets->keyboard() : 0;
    // Dropped before the comparison, so that an inset returning to the settled value also gives up
    // the wait for the value in between.
    m_settleTimer.reset();
    if (inset == m_keyboard) return;
    QPointer<EditorKeyboardBox> self(this);
    m_settleTimer = NativeEditorShared::of(this).clock().singleShot(kSettle, [self, inset] {
        if (self) self->settled(inset);
    });
}

void EditorKeyboardBox::settled(double inset) {
    m_keyboard = inset;
    setFixedHeight(int(currentHeight()));
    if (inset <= 0) return;
    QPointer<EditorKeyboardBox> self(this);
    // Put off to the event loop so that the scroll area can first lay out its content at the new
    // height; mapped now, the position could be that of the old layout.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Other kinds of scroll area cap the height but are not scrolled here, as the position is
        // taken within QScrollArea's content widget.
        if (auto *area = qobject_cast<QScrollArea *>(enclosingScroll(self))) {
            // Its top at the top of the view, without animation.
            const QPoint at = self->mapTo(area->widget(), QPoint(0, 0));
            area->verticalScrollBar()->setValue(at.y());
        }
    });
}

} // namespace zidurez
