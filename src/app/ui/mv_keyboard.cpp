/*
 * Tracks how much of a window the on-screen keyboard covers and lets content give way to it. One
 * MvWindowInsets per window reports the height, from the platform or from a value set on it, and
 * emits changed. The frames follow that signal through mvFollowWindowInsets and lay their child
 * out above the keyboard, while MvKeyboardReveal scrolls the focused input of a dialog or pop-up
 * into view. Followers look their insets up again on a parent change or show, since they may then
 * be in another window. Reveals also need an MvEnvironment, whose clock runs them.
 */
#include "app/ui/mv_keyboard.h"

#include "app/ui/mv_async.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_popup.h"
#include "app/ui/mv_text_field.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zidurez {

namespace {

bool isTextInput(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (qobject_cast<const QLineEdit*>(p) || qobject_cast<const QTextEdit*>(p)
            || qobject_cast<const QPlainTextEdit*>(p))
            return true;
    return false;
}

// The text input that `w` is or lies in.
const QWidget* textInputOf(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (qobject_cast<const QLineEdit*>(p) || qobject_cast<const QTextEdit*>(p)
            || qobject_cast<const QPlainTextEdit*>(p))
            return p;
    return nullptr;
}

} // namespace

// ---- MvWindowInsets ------------------------------------------------------------------------------

MvWindowInsets::MvWindowInsets(QWidget* window) : QObject(window) {
    setObjectName(QStringLiteral("mv-window-insets"));
    if (QInputMethod* im = QGuiApplication::inputMethod()) {
        connect(im, &QInputMethod::keyboardRectangleChanged, this, [this] {
            // A negative m_keyboard means that no height was set through setKeyboard; once one is,
            // the platform's changes no longer matter.
            if (m_keyboard < 0) emit changed();
        });
        connect(im, &QInputMethod::visibleChanged, this, [this] {
            if (m_keyboard < 0) emit changed();
        });
    }
}

MvWindowInsets* MvWindowInsets::of(const QWidget* context) {
    if (!context) return nullptr;
    QWidget* window = const_cast<QWidget*>(context)->window();
    // Found by the name the constructor gives it: the two strings must stay equal, or each call
    // would add another object to the window.
    if (auto* found = window->findChild<MvWindowInsets*>(QStringLiteral("mv-window-insets"), Qt::FindDirectChildrenOnly))
        return found;
    return new MvWindowInsets(window);
}

// Returns true only when `owner` now follows a different object. `onChanged` is not run here, so
// the caller must read the current state itself. The old object loses every connection to `owner`,
// not just the one made here.
bool mvFollowWindowInsets(QWidget* owner, QPointer<MvWindowInsets>& tracked, std::function<void()> onChanged) {
    MvWindowInsets* insets = MvWindowInsets::of(owner);
    if (insets == tracked) return false;
    if (tracked) QObject::disconnect(tracked, nullptr, owner, nullptr);
    tracked = insets;
    if (insets) QObject::connect(insets, &MvWindowInsets::changed, owner, std::move(onChanged));
    return true;
}

double MvWindowInsets::keyboard() const {
    if (m_keyboard >= 0) return m_keyboard;
    const QInputMethod* im = QGuiApplication::inputMethod();
    if (!im || !im->isVisible()) return 0;
    return std::max(0.0, im->keyboardRectangle().height());
}

void MvWindowInsets::setKeyboard(double height) {
    // Zero counts as a set height, so setKeyboard(0) reports a closed keyboard and does not return
    // to the platform's value.
    height = std::max(0.0, height);
    if (height == m_keyboard) return;
    m_keyboard = height;
    emit changed();
}

void MvWindowInsets::setPadding(QMarginsF padding) {
    if (padding == m_padding) return;
    m_padding = padding;
    emit changed();
}

double mvKeyboardInsetFor(const QWidget* context) {
    // An MvKeyboardInset above `context` already gives up the keyboard's height, so a nested frame
    // gets 0 and the space isn't taken twice. `context` itself is skipped, or the inset would
    // cancel its own padding.
    for (const QWidget* w = context; w; w = w->parentWidget())
        if (qobject_cast<const MvKeyboardInset*>(w) && w != context) return 0;
    const MvWindowInsets* insets = MvWindowInsets::of(context);
    return insets ? insets->keyboard() : 0;
}

double mvKeyboardSheetHeight(double windowHeight, double keyboard, double topPadding) {
    // In an 800 high window with 24 on top, a closed keyboard gives min(624, 764) = 624 and one of
    // 300 gives min(624, 464) = 464.
    return std::max(0.0, std::min(0.78 * windowHeight, windowHeight - keyboard - topPadding - 12));
}

// ---- MvKeyboardReveal ----------------------------------------------------------------------------

MvKeyboardReveal::MvKeyboardReveal(QWidget* child, QMarginsF margin, QWidget* parent)
    : QWidget(parent), m_child(child), m_margin(margin) {
    setObjectName(QStringLiteral("mv-keyboard-reveal"));
    if (child) child->setParent(this);
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this] { focusChanged(); });
    attach();
}

MvKeyboardReveal::~MvKeyboardReveal() {
    // Left to the QObject destructor, the connection would outlive the members its handler reads.
    disconnect(m_focusConnection);
    mvRetireTimer(m_timer);
    mvRetireTimer(m_frame);
}

void MvKeyboardReveal::attach() {
    if (!mvFollowWindowInsets(this, m_insets, [this] { metricsChanged(); })) return;
    // Taking the current height as the baseline keeps a keyboard that is already up from counting
    // as a rise.
    if (m_insets) m_keyboard = m_insets->keyboard();
}

bool MvKeyboardReveal::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) attach();
    return QWidget::event(event);
}

void MvKeyboardReveal::resizeEvent(QResizeEvent*) {
    if (m_child) m_child->setGeometry(rect());
}

void MvKeyboardReveal::metricsChanged() {
    if (!m_insets) return;
    const double height = m_insets->keyboard();
    const double previous = m_keyboard;
    m_keyboard = height;
    // Only a rise asks for a reveal: 0 to 300 does, 300 to 300.4 or back to 0 does not.
    if (height > previous + 0.5) schedule();
}

void MvKeyboardReveal::focusChanged() {
    if (m_keyboard > 0) schedule();
}

void MvKeyboardReveal::schedule() {
    MvEnvironment* env = MvEnvironment::of(this);
    if (!env) return;
    // One pass is asked for now and one after `settle`, when sizes may have changed again; each
    // new call replaces the late pass, so a burst ends in one.
    requestReveal();
    mvRetireTimer(m_timer);
    QPointer<MvKeyboardReveal> self = this;
    m_timer = env->clock().singleShot(settle, [self] {
        if (!self || !self->isVisible()) return;
        self->requestReveal();
    });
}

void MvKeyboardReveal::requestReveal() {
    if (m_revealRequested) return;
    MvEnvironment* env = MvEnvironment::of(this);
    if (!env) return;
    m_revealRequested = true;
    QPointer<MvKeyboardReveal> self = this;
    mvRetireTimer(m_frame);
    m_frame = env->clock().singleShot(Duration{0}, [self] {
        if (!self) return;
        self->m_revealRequested = false;
        self->reveal();
    });
}

void MvKeyboardReveal::reveal() {
    if (!isVisible() || m_keyboard <= 0) return;
    QWidget* focused = QApplication::focusWidget();
    // The kit's overlays are children of the window, beside the application this widget wraps.
    if (!focused || focused->window() != window() || !isTextInput(focused)) return;
    // Fields on full pages are left alone; only dialogs, sheets and the kit's pop-ups scroll.
    if (!MvDialogRoute::of(focused) && !MvPopupRoute::of(focused)) return;
    const QWidget* input = textInputOf(focused);
    const QWidget* target = focused;
    // The walk starts above the input because QTextEdit and QPlainTextEdit are scroll areas
    // themselves and would end it at once. An enclosing MvTextField widens the target to its whole
    // box; a scroll area met first leaves the focused widget as the target.
    for (const QWidget* w = input ? input->parentWidget() : focused->parentWidget(); w; w = w->parentWidget()) {
        if (auto* field = qobject_cast<const MvTextField*>(w)) {
            target = field->box();
            break;
        }
        if (qobject_cast<const QAbstractScrollArea*>(w)) break;
    }
    if (!target || !target->isVisible()) return;
    ++m_reveals;
    m_scrolls.clear();
    for (QWidget* w = target->parentWidget(); w; w = w->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(w);
        if (!scroll || !scroll->widget() || !scroll->widget()->isAncestorOf(target)) continue;
        QScrollBar* bar = scroll->verticalScrollBar();
        // Content coordinates compare directly with the bar's value: with a viewport of 400 at
        // value 0, a 48 high target at 500 and a bottom margin of 20, bottom is 568 and wanted
        // becomes 168.
        const QPoint topLeft = target->mapTo(scroll->widget(), QPoint(0, 0));
        const double top = topLeft.y() - m_margin.top();
        const double bottom = topLeft.y() + target->height() + m_margin.bottom();
        const double viewport = scroll->viewport()->height();
        const double value = bar->value();
        double wanted = value;
        if (top < value) wanted = top;
        else if (bottom > value + viewport) wanted = bottom - viewport;
        wanted = std::clamp(wanted, static_cast<double>(bar->minimum()), static_cast<double>(bar->maximum()));
        if (std::lround(wanted) == bar->value()) continue;
        auto anim = std::make_unique<MvValueAnim>(scroll, value);
        MvValueAnim* raw = anim.get();
        QPointer<QScrollBar> b = bar;
        // The callback can hold a raw pointer because it belongs to the animation itself, which
        // m_scrolls keeps; the bar belongs to the scroll area and may go first.
        raw->onStep = [b, raw] {
            if (b) b->setValue(static_cast<int>(std::lround(raw->value())));
        };
        m_scrolls.push_back(std::move(anim));
        raw->animateTo(wanted, std::chrono::milliseconds(120), MvCurve::easeOut);
    }
}

// ---- MvKeyboardFrame -----------------------------------------------------------------------------

MvKeyboardFrame::MvKeyboardFrame(QWidget* child, QWidget* parent, const QString& objectName)
    : QWidget(parent), m_child(child) {
    setObjectName(objectName);
    if (child) child->setParent(this);
}

double MvKeyboardFrame::bottomPadding() const { return mvKeyboardInsetFor(this); }

void MvKeyboardFrame::insetsChanged() {
    updateGeometry();
    relayout();
}

bool MvKeyboardFrame::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        mvFollowWindowInsets(this, m_insets, [this] { insetsChanged(); });
        // Runs even when the insets are the same object, as a new parent can put an
        // MvKeyboardInset above this frame or take one away, which changes bottomPadding.
        relayout();
    }
    return QWidget::event(event);
}

void MvKeyboardFrame::resizeEvent(QResizeEvent*) { relayout(); }

// ---- MvKeyboardInset -----------------------------------------------------------------------------

MvKeyboardInset::MvKeyboardInset(QWidget* child, QWidget* parent)
    : MvKeyboardFrame(child, parent, QStringLiteral("mv-keyboard-inset")) {}

QSize MvKeyboardInset::sizeHint() const {
    const QSize child = m_child ? m_child->sizeHint() : QSize();
    // Rounded up so that the hint is not short: for 300.4 it adds 301, while relayout takes off
    // 300.
    return QSize(child.width(), child.height() + static_cast<int>(std::ceil(bottomPadding())));
}

void MvKeyboardInset::relayout() {
    if (!m_child) return;
    const int pad = static_cast<int>(std::round(bottomPadding()));
    m_child->setGeometry(0, 0, width(), std::max(0, height() - pad));
}

// ---- MvKeyboardSheetFrame ------------------------------------------------------------------------

MvKeyboardSheetFrame::MvKeyboardSheetFrame(QWidget* child, QWidget* parent)
    : MvKeyboardFrame(child, parent, QStringLiteral("mv-keyboard-sheet-frame")) {}

double MvKeyboardSheetFrame::sheetHeight() const {
    const QWidget* window = this->window();
    const MvWindowInsets* insets = MvWindowInsets::of(this);
    const double top = insets ? insets->padding().top() : 0;
    return mvKeyboardSheetHeight(window->height(), bottomPadding(), top);
}

QSize MvKeyboardSheetFrame::sizeHint() const {
    const QSize child = m_child ? m_child->sizeHint() : QSize();
    // A sheet of 464 over a keyboard of 300 gives a hint of 764, which in an 800 high window
    // leaves 24 of top padding and the gap of 12.
    return QSize(child.width(), static_cast<int>(std::round(sheetHeight() + bottomPadding())));
}

void MvKeyboardSheetFrame::insetsChanged() {
    MvKeyboardFrame::insetsChanged();
    if (MvPopupRoute* route = MvPopupRoute::of(this)) route->relayoutPage();
}

void MvKeyboardSheetFrame::relayout() {
    if (!m_child) return;
    m_child->setGeometry(0, 0, width(), static_cast<int>(std::round(sheetHeight())));
}

} // namespace zidurez
