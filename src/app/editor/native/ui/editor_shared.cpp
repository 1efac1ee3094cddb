/*
 * Gives an environment, or a window where there is none, one shared object that is made on first
 * use, supplies the clock and remembers the last copied blocks with their text. The widget
 * environment fills that memory on copy and gathers post-frame callbacks into one turn of the
 * event loop, while the focus node passes requests to its widget until disposed.
 */
#include "app/editor/native/ui/editor_shared.h"

#include "app/core/system_clock.h"
#include "app/ui/mv_environment.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

namespace zidurez {

NativeEditorShared::NativeEditorShared(QObject *parent) : QObject(parent) {
    setObjectName(QStringLiteral("native-editor-shared"));
}

NativeEditorShared &NativeEditorShared::of(const QWidget *context) {
    QObject *owner = nullptr;
    if (MvEnvironment *env = MvEnvironment::of(context))
        owner = env;
    else if (context)
        owner = context->window();
    Q_ASSERT(owner);
    // Only direct children count, so an object belonging to a nested owner is not taken for this
    // one's.
    if (auto *found = owner->findChild<NativeEditorShared *>(QStringLiteral("native-editor-shared"),
                                                               Qt::FindDirectChildrenOnly))
        return *found;
    auto *made = new NativeEditorShared(owner);
    if (auto *env = qobject_cast<MvEnvironment *>(owner))
        made->m_clock = &env->clock();
    return *made;
}

Clock &NativeEditorShared::clock() {
    // Without an environment's clock, a system clock is made on first use and owned here.
    if (!m_clock) {
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }
    return *m_clock;
}

void NativeEditorShared::remember(const Blocks &blocks, const QString &text) {
    m_clipText = text;
    m_clipBlocks = blocks;
}

std::optional<Blocks> NativeEditorShared::match(const QString &text) const {
    // The blocks are handed out only while the given text equals the copied one; text copied
    // elsewhere since then gives none.
    if (!m_clipText || *m_clipText != text)
        return std::nullopt;
    return m_clipBlocks;
}

void NativeEditorShared::clearClipboard() {
    m_clipText.reset();
    m_clipBlocks.clear();
}

// ---- environment ------------------------------------------------------------------------------

WidgetEditorEnvironment::WidgetEditorEnvironment(QWidget *context, QObject *parent)
    : QObject(parent), m_context(context) {}

WidgetEditorEnvironment::~WidgetEditorEnvironment() = default;

std::unique_ptr<EditorFocusNode> WidgetEditorEnvironment::createFocusNode(const QString &debugLabel) {
    return std::make_unique<WidgetFocusNode>(debugLabel);
}

void WidgetEditorEnvironment::scheduleFrame() { post(); }

void WidgetEditorEnvironment::addPostFrameCallback(std::function<void()> callback) {
    m_postFrame.push_back(std::move(callback));
    post();
}

void WidgetEditorEnvironment::post() {
    // Several requests before the flush share one timer.
    if (m_posted)
        return;
    m_posted = true;
    // Widgets lay out synchronously on a change, so the next turn of the loop is after the frame.
    QTimer::singleShot(0, this, [this] { flushFrame(); });
}

void WidgetEditorEnvironment::flushFrame() {
    m_posted = false;
    // The list is moved out and the flag cleared first, so a callback that adds another gets it
    // run in the next turn instead of changing the list being walked.
    auto due = std::move(m_postFrame);
    m_postFrame.clear();
    for (auto &callback : due)
        callback();
}

void WidgetEditorEnvironment::copyToClipboard(const Blocks &blocks, const QString &text) {
    if (m_context)
        NativeEditorShared::of(m_context).remember(blocks, text);
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void WidgetFocusNode::requestFocus() {
    if (m_widget && !m_disposed)
        m_widget->setFocus(Qt::OtherFocusReason);
}

void WidgetFocusNode::unfocus() {
    if (m_widget && m_widget->hasFocus())
        m_widget->clearFocus();
}

// Dropping the widget here makes later focus calls do nothing.
void WidgetFocusNode::dispose() {
    m_disposed = true;
    m_listener = nullptr;
    m_widget = nullptr;
}

} // namespace zidurez
