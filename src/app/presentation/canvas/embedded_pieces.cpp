/*
 * Shows the note counts of one resource as a bubble that opens its notes thread when tapped,
 * pressed by key or triggered by a screen reader. A change in the summary store reaches follow(),
 * which keeps the new counts and has refreshLook() pass the new look to the motion object, whose
 * steps then resize and repaint the widget. Size, painting and tappability are worked out afresh
 * from the same style, counts and width bound, so they agree without a stored look.
 */
#include "app/presentation/canvas/embedded_pieces.h"

#include "app/core/detach.h"
#include "app/presentation/notes/note_bubble.h"
#include "app/presentation/task_tools/notes_thread.h"
#include "app/state/notes/note_summary.h"
#include "app/state/controller/zidurez_controller.h"

#include "app/ui/mv_pressable.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zidurez {

namespace {

// A screen reader hears the bubble as its figures; it is a button, which "press" opens, only while
// a tap opens the thread.
class NotesBubbleAccessible : public QAccessibleWidget {
public:
    explicit NotesBubbleAccessible(NotesBubbleButton *bubble) : QAccessibleWidget(bubble, QAccessible::Button) {}
    QAccessible::Role role() const override { return bubble()->tappable() ? QAccessible::Button : QAccessible::StaticText; }
    QString text(QAccessible::Text t) const override {
        // The name is returned as it stands, so a hidden bubble's empty name does not go through
        // the base class's fallbacks.
        if (t == QAccessible::Name) return bubble()->accessibleName();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return bubble()->tappable() ? QStringList{pressAction()} : QStringList{}; }
    void doAction(const QString &name) override {
        if (name == pressAction() && bubble()->tappable()) bubble()->open();
    }
    int childCount() const override { return 0; }

private:
    NotesBubbleButton *bubble() const { return static_cast<NotesBubbleButton *>(widget()); }
};

// Null for other objects lets Qt go on to the other installed factories.
QAccessibleInterface *notesBubbleAccessibleFactory(const QString &, QObject *object) {
    if (auto *bubble = qobject_cast<NotesBubbleButton *>(object)) return new NotesBubbleAccessible(bubble);
    return nullptr;
}

void installNotesBubbleAccessibility() {
    QCoreApplication *app = QCoreApplication::instance();
    // The bubble constructor calls this each time; the flag on the application object lets one
    // call through. With no application object nothing is marked, so a later bubble can still
    // install the factory.
    if (!app || app->property("zidurezNotesBubbleAccessibility").toBool()) return;
    app->setProperty("zidurezNotesBubbleAccessibility", true);
    QAccessible::installFactory(notesBubbleAccessibleFactory);
}

} // namespace

NotesBubbleButton::NotesBubbleButton(ZidurezController *controller, QString resourceType, QString resourceId,
                                     int maxWidth, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_type(std::move(resourceType)), m_id(std::move(resourceId)),
      m_maxWidth(maxWidth), m_motion(std::make_unique<NoteBubbleMotion>(this))
{
    setObjectName(QStringLiteral("note-bubble-%1-%2").arg(m_type, m_id));
    // sizeHint() reads the motion's current size, so each step needs a new layout as well as a
    // repaint.
    m_motion->onStep = [this] {
        updateGeometry();
        update();
    };
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    installNotesBubbleAccessibility();
    NoteSummaryStore *summary = controller ? controller->noteSummary() : nullptr;
    if (summary) {
        NoteCountsHolder *holder = summary->listen(m_type, m_id);
        connect(holder, &NoteCountsHolder::changed, this, &NotesBubbleButton::follow);
    }
    // No real count is -1, so the first follow() gets past its equality check and sets the look
    // even for a resource with no notes.
    m_total = -1;
    follow();
}

NotesBubbleButton::~NotesBubbleButton() = default;

void NotesBubbleButton::follow()
{
    NoteSummaryStore *summary = m_controller ? m_controller->noteSummary() : nullptr;
    const NoteCounts counts = summary ? summary->of(m_type, m_id) : NoteCounts{};
    // Unchanged counts stop here, so the motion is not fed again and contentChanged is not emitted
    // for nothing.
    if (counts.total == m_total && counts.unread == m_unread) return;
    m_total = counts.total;
    m_unread = counts.unread;
    refreshLook();
}

void NotesBubbleButton::refreshLook()
{
    // The width bound applies to the inlined style alone; other styles are measured without one.
    const std::optional<int> bound = m_style == NoteBubbleStyle::inlined ? std::optional<int>(m_maxWidth) : std::nullopt;
    const NoteBubbleLook look = noteBubbleLook(m_style, m_total, m_unread, bound, this);
    m_motion->follow(look, m_unread > 0);
    setAccessibleName(look.hidden ? QString() : noteBubbleAccessibleName(m_total, m_unread, toolTip()));
    setCursor(!look.hidden && m_enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Reached with Tab and opened with Enter or Space while a tap would open it.
    const bool tappable = !look.hidden && m_enabled;
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    // Changing the focus policy does not take away focus already held, so a bubble that stops
    // being tappable gives it up here.
    if (!tappable && hasFocus()) clearFocus();
    updateGeometry();
    update();
    emit contentChanged();
}

QString NotesBubbleButton::label() const
{
    const std::optional<int> bound = m_style == NoteBubbleStyle::inlined ? std::optional<int>(m_maxWidth) : std::nullopt;
    return noteBubbleLook(m_style, m_total, m_unread, bound, this).label;
}

QSize NotesBubbleButton::sizeHint() const
{
    const std::optional<int> bound = m_style == NoteBubbleStyle::inlined ? std::optional<int>(m_maxWidth) : std::nullopt;
    const NoteBubbleLook look = noteBubbleLook(m_style, m_total, m_unread, bound, this);
    // A hidden bubble drops its padding too, so it asks for no room at all.
    if (look.hidden) return QSize(0, 0);
    return m_motion->size() + QSize(m_padding.left() + m_padding.right(), m_padding.top() + m_padding.bottom());
}

void NotesBubbleButton::paintEvent(QPaintEvent *)
{
    const std::optional<int> bound = m_style == NoteBubbleStyle::inlined ? std::optional<int>(m_maxWidth) : std::nullopt;
    NoteBubbleLook look = noteBubbleLook(m_style, m_total, m_unread, bound, this);
    if (look.hidden) return;
    look.size = m_motion->size();
    QPainter p(this);
    // Centres the bubble between the top and bottom padding. With height 30, bubble height 20, top
    // 6 and bottom 2 the offset is 5 + 2 = 7, which leaves 1 pixel spare on each side inside the
    // padding.
    p.translate(m_padding.left(), (height() - look.size.height()) / 2.0 + (m_padding.top() - m_padding.bottom()) / 2.0);
    paintNoteBubble(p, this, m_style, m_total, m_unread, look, m_hover && m_enabled, m_motion->frame());
    if (m_focusRing && hasFocus() && tappable())
        mvFocusRing(p, QRectF(QPointF(), QSizeF(look.size)), look.size.height() / 2.0, true);
}

void NotesBubbleButton::changeEvent(QEvent *event)
{
    // In its place, or under a new interface scale, the bubble takes the size it shows at there.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange) refreshLook();
    QWidget::changeEvent(event);
}

bool NotesBubbleButton::tappable() const
{
    const std::optional<int> bound = m_style == NoteBubbleStyle::inlined ? std::optional<int>(m_maxWidth) : std::nullopt;
    return m_enabled && !noteBubbleLook(m_style, m_total, m_unread, bound, this).hidden;
}

void NotesBubbleButton::mousePressEvent(QMouseEvent *event)
{
    if (!tappable() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Accepting the press keeps it from the parent and brings the matching release to this widget.
    event->accept();
}

void NotesBubbleButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the bubble cancels the tap.
    if (!tappable() || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    open();
}

void NotesBubbleButton::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool activates = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    // The keypad's Enter carries KeypadModifier, so that one is masked out; with Ctrl, Shift or
    // Alt held the key goes to the base class.
    if (!activates || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !tappable()) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    m_focusRing = true;
    open();
}

void NotesBubbleButton::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // The ring is for focus that came by keyboard; a click or the window becoming active again
    // leaves it off.
    m_focusRing = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void NotesBubbleButton::focusOutEvent(QFocusEvent *event)
{
    m_focusRing = false;
    update();
    QWidget::focusOutEvent(event);
}

// Checks m_enabled but not whether the bubble is hidden; the mouse, key and accessibility paths
// test tappable() first.
void NotesBubbleButton::open()
{
    if (!m_enabled) return;
    if (m_onOpen) {
        // Runs a copy, because the handler may replace m_onOpen or delete this bubble while it
        // runs; no member is touched afterwards.
        const auto run = m_onOpen;
        run();
        return;
    }
    detach(showNotesThread(this, m_controller, m_type, m_id));
}

void NotesBubbleButton::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void NotesBubbleButton::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

// The delegated constructor has already built a look with the default style, so it is built again
// once style, enabled state and tooltip are set. The tooltip must come before refreshLook(), which
// puts it into the accessible name. The 96 matters only for the inlined style.
NotesBubbleButton::NotesBubbleButton(ZidurezController *controller, QString resourceType, QString resourceId,
                                     NoteBubbleStyle style, QString tooltip, bool enabled, QWidget *parent)
    : NotesBubbleButton(controller, std::move(resourceType), std::move(resourceId), 96, parent)
{
    m_style = style;
    m_enabled = enabled;
    setToolTip(tooltip);
    refreshLook();
}

void NotesBubbleButton::setOnOpen(std::function<void()> onOpen) { m_onOpen = std::move(onOpen); }

// Padding is added outside the look, so a new layout is enough and the look is not rebuilt.
void NotesBubbleButton::setPadding(QMargins padding)
{
    m_padding = padding;
    updateGeometry();
}

} // namespace zidurez
