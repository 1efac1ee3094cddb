/*
 * Shows a group's latest note in a tinted box and fetches such notes through one queue per
 * controller. A new GroupLastNote queues a load if its note is not loaded yet, registers itself
 * with follow() and draws what the controller already has. When a load or an edit makes the
 * controller emit groupLastNoteChanged, noteChanged() picks the boxes of that group and refresh()
 * reads the note again. The box never takes the note from the load itself, so the controller stays
 * the one source.
 */
#include "app/presentation/canvas/group_last_note.h"

#include "app/core/detach.h"
#include "app/presentation/zidurez_app/frame_chrome.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace zidurez {

GroupNoteLoads::GroupNoteLoads(ZidurezController *controller) : QObject(controller), m_controller(controller)
{
    connect(controller, &ZidurezController::groupLastNoteChanged, this, &GroupNoteLoads::noteChanged);
}

void GroupNoteLoads::follow(GroupLastNote *box, const QString &groupId)
{
    // A multi-hash, since several boxes may show the same group; the removal below therefore names
    // both the group and the box.
    m_boxes.insert(groupId, box);
    // A widget tells of its end before it stops being one: the box is only compared, never used.
    connect(box, &QObject::destroyed, this, [this, groupId, box] { m_boxes.remove(groupId, box); });
}

void GroupNoteLoads::noteChanged(const QString &groupId)
{
    // Guarded copies: a box's refresh may make or destroy boxes.
    QList<QPointer<GroupLastNote>> boxes;
    // An empty group id stands for every group, so all boxes refresh.
    for (GroupLastNote *box : groupId.isEmpty() ? m_boxes.values() : m_boxes.values(groupId)) boxes << box;
    for (const QPointer<GroupLastNote> &box : boxes)
        if (box) box->refresh();
}

GroupNoteLoads *GroupNoteLoads::of(ZidurezController *controller)
{
    if (!controller) return nullptr;
    // The constructor parents the queue to the controller, so a later call finds it here and it
    // dies with the controller.
    if (auto *found = controller->findChild<GroupNoteLoads *>(QString(), Qt::FindDirectChildrenOnly)) return found;
    return new GroupNoteLoads(controller);
}

void GroupNoteLoads::enqueue(const QString &groupId)
{
    m_pending << groupId;
    // A running loop picks up the new entry by itself. Three cards built in one turn leave three
    // entries and start one loop, because the flag is set before the loop begins.
    if (m_running) return;
    m_running = true;
    // The loads start at the next turn of the event loop: a load that completes at once (the demo)
    // notifies the controller, and a card being built must not make its page build again.
    QPointer<GroupNoteLoads> self(this);
    QMetaObject::invokeMethod(this, [self] {
        if (self) detach(run(self));
    }, Qt::QueuedConnection);
}

// Static, with the guarded pointer passed by value, so the coroutine's frame keeps its own copy
// and can tell after each wait whether the queue still exists.
QCoro::Task<> GroupNoteLoads::run(QPointer<GroupNoteLoads> self)
{
    while (self && !self->m_pending.isEmpty()) {
        const QString groupId = self->m_pending.takeFirst();
        QPointer<ZidurezController> controller = self->m_controller;
        // Checked when the entry's turn comes, not when it was queued: of two entries for one
        // group, the second is skipped if the first has loaded the note. With the controller gone,
        // the rest of the queue just drains.
        if (!controller || controller->groupLastNoteLoaded(groupId)) continue;
        try {
            auto load = controller->loadGroupLastNote(groupId);
            co_await std::move(load);
        } catch (...) {
            // The card shows nothing; its next creation tries again.
        }
    }
    // Nothing is awaited between finding the queue empty and clearing the flag, so an entry added
    // on this thread either joins this loop or starts a new one.
    if (self) self->m_running = false;
}

GroupLastNote::GroupLastNote(ZidurezController *controller, QString groupId, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_groupId(std::move(groupId))
{
    setObjectName(QStringLiteral("canvas-last-note-") + m_groupId);
    auto *layout = new QVBoxLayout(this);
    const ZidurezPalette palette = ZidurezPalette::of(parent);
    m_authorLabel = new MvTextLabel(QString(), this);
    m_authorLabel->setStyle(MvText::caption(palette.text, 600));
    m_authorLabel->setMaxLines(1);
    m_textLabel = new MvTextLabel(QString(), this);
    m_textLabel->setStyle(MvText::small(palette.textSecondary));
    m_textLabel->setMaxLines(2);
    layout->addWidget(m_authorLabel);
    layout->addWidget(m_textLabel);
    applyScale();
    if (controller) {
        GroupNoteLoads *loads = GroupNoteLoads::of(controller);
        if (!controller->groupLastNoteLoaded(m_groupId)) loads->enqueue(m_groupId);
        loads->follow(this, m_groupId);
    }
    // A note loaded earlier shows at once; without a note or a controller the box starts hidden.
    refresh();
}

void GroupLastNote::refresh()
{
    ++m_refreshes;
    std::optional<WorkflowNote> note;
    if (m_controller) note = m_controller->lastNoteForGroup(m_groupId);
    // The texts are emptied along with hiding, so author() and text() do not report a note that is
    // no longer shown.
    if (!note || note->deletedAt()) {
        m_author.clear();
        m_text.clear();
        hide();
        return;
    }
    const QString name = note->authorName().value_or(QString());
    const QString email = note->authorEmail().value_or(QString());
    m_author = !name.isEmpty() ? name : !email.isEmpty() ? email : QCoreApplication::translate("CanvasCard", "Notes");
    m_text = note->content();
    m_authorLabel->setText(m_author);
    m_textLabel->setText(m_text);
    show();
}

void GroupLastNote::applyScale()
{
    const auto px = [this](double logical) { return int(std::lround(MvTokens::px(this, logical))); };
    // The left margin of 30 clears the icon painted by paintEvent(): it starts at 8 and is 16
    // wide, which leaves 6 before the text.
    layout()->setContentsMargins(px(30), px(6), px(8), px(6));
    layout()->setSpacing(px(2));
}

void GroupLastNote::changeEvent(QEvent *event)
{
    // A change of the interface scale comes as a restyle.
    if (event->type() == QEvent::PaletteChange) applyScale();
    QWidget::changeEvent(event);
}

void GroupLastNote::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    // Read at each paint and applied to every measure: a scale of 1.5 gives a corner radius of 12
    // and an icon square of 24.
    const double s = MvTokens::interfaceScale(this);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.accentSoft());
    p.drawRoundedRect(rect(), 8 * s, 8 * s);
    paintGlyph(p, QRectF(8 * s, 6 * s, 16 * s, 16 * s), MvGlyph{0xE0CC}, 13 * s, palette.accent);
}

} // namespace zidurez
