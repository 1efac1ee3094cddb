/*
 * Turns unread replies to the user's own notes into inbox cards and into toasts on a frame. Both
 * take their data from the controller's NotesSyncService: the section throws its cards away and
 * builds them again on every unreadRepliesChanged signal, while the toast hook handles one notice
 * signal at a time and stores nothing. Both word a reply with noteReplyNoticeText. A tap on a card
 * hands the note to the callback given at construction; "View" on a toast opens the thread
 * directly.
 */
#include "app/presentation/notes/note_replies.h"

#include "app/core/detach.h"
#include "app/presentation/notes/notes_panel.h"
#include "app/presentation/task_tools/notes_thread.h"
#include "app/state/controller/controller_services.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toast.h"
#include "app/ui/zidurez_palette.h"
#include "app/ui/mv_plain_label.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zidurez {

namespace {

constexpr MvGlyph kNoteRepliesGlyph{0xE22A};

std::optional<QString> noteRepliesUserId(const ZidurezController *controller) {
    if (!controller || !controller->user()) return std::nullopt;
    return controller->user()->id();
}

} // namespace

// A title of blanks counts as none: it is trimmed first, so "  " gives the short sentence without
// empty quotes.
QString noteReplyNoticeText(const NoteReplyNotice &notice, const std::optional<QString> &userId) {
    const QString author = noteAuthorLabel(notice.note, userId);
    const QString title = notice.title.value_or(QString()).trimmed();
    if (title.isEmpty()) return QCoreApplication::translate("NoteReplies", "%1 replied to your note").arg(author);
    return QCoreApplication::translate("NoteReplies", "%1 replied to your note on “%2”").arg(author, title);
}

NoteRepliesSection::NoteRepliesSection(ZidurezController *controller, std::function<void(const WorkflowNote &)> onOpen,
                                       QWidget *parent)
    : QWidget(parent), m_controller(controller), m_onOpen(std::move(onOpen)) {
    setObjectName(QStringLiteral("note-replies-section"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    // Without a controller or a sync service there is nothing to connect to; the rebuild below
    // then finds no replies and the section stays hidden.
    if (NotesSyncService *sync = controller ? controller->notesSync() : nullptr)
        connect(sync, &NotesSyncService::unreadRepliesChanged, this, &NoteRepliesSection::rebuild);
    rebuild();
}

void NoteRepliesSection::rebuild() {
    // takeAt gives up the layout item but not its widget, so both are disposed of here. The widget
    // is hidden at once because deleteLater runs only when control is back in the event loop, and
    // the old cards would otherwise show beside the new ones.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    m_cards = 0;
    NotesSyncService *sync = m_controller ? m_controller->notesSync() : nullptr;
    const std::vector<NoteReplyNotice> replies = sync ? sync->unreadReplies() : std::vector<NoteReplyNotice>{};
    // An empty list hides the whole section, so it takes no room in the layout around it.
    setVisible(!replies.empty());
    if (replies.empty()) return;
    const ZidurezPalette palette = ZidurezPalette::of(this);
    auto *heading = new MvTextLabel(QCoreApplication::translate("NoteReplies", "Replies to your notes (%1)").arg(replies.size()).toUpper(), this);
    heading->setObjectName(QStringLiteral("note-replies-heading"));
    heading->setStyle(MvText::overline(palette.textSecondary));
    heading->setContentsMargins(0, 4, 0, 0);
    m_layout->addWidget(heading);
    const std::optional<QString> userId = noteRepliesUserId(m_controller);
    // The heading counts all the replies while the cards stop at 8: with 11 unread it says 11 and
    // 8 cards follow.
    const std::size_t shown = std::min<std::size_t>(replies.size(), 8);
    for (std::size_t i = 0; i < shown; ++i) {
        const NoteReplyNotice notice = replies[i];
        auto *card = new MvPressable(this);
        card->setObjectName(QStringLiteral("note-reply-entry-") + notice.note.id());
        card->setPressedScale(1);
        card->setBuilder([card](QPainter &p, const QRectF &rect, const MvPressState &state) {
            const ZidurezPalette palette = ZidurezPalette::of(card);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            QColor fill = palette.surfaceAlt;
            if (state.hovered || state.pressed) fill = mvBlendOver(palette.hover, fill);
            p.setBrush(fill);
            p.drawRoundedRect(rect, 8, 8);
        });
        auto weak = QPointer<NoteRepliesSection>(this);
        card->setOnTap([weak, notice] {
            if (weak && weak->m_onOpen) {
                // The callback is copied before it runs, because opening the note may close the
                // dialog and destroy this section together with m_onOpen while the call is still
                // going on.
                const auto open = weak->m_onOpen;
                open(notice.note);
            }
        });
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(4);
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *icon = new QLabel(kNoteRepliesGlyph.text(), card);
        icon->setFont(mvIconFont(13));
        icon->setFixedWidth(14);
        mvFollowInk(icon, QPalette::WindowText, palette.accent);
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *text = new MvTextLabel(noteReplyNoticeText(notice, userId), card);
        text->setObjectName(QStringLiteral("note-reply-entry-text"));
        MvTextStyle textStyle = MvText::small(palette.text, 500);
        textStyle.size = 12.5;
        text->setStyle(textStyle);
        text->setMaxLines(2);
        row->addWidget(text, 1);
        column->addLayout(row);
        auto *content = new MvTextLabel(notice.note.content(), card);
        MvTextStyle contentStyle = MvText::small(palette.textSecondary);
        contentStyle.size = 12.5;
        content->setStyle(contentStyle);
        content->setMaxLines(2);
        column->addWidget(content);
        m_layout->addWidget(card);
        ++m_cards;
    }
    updateGeometry();
}

void installNoteReplyToasts(QWidget *frame, ZidurezController *controller) {
    NotesSyncService *sync = controller ? controller->notesSync() : nullptr;
    if (!frame || !sync) return;
    QPointer<ZidurezController> app(controller);
    // The frame is the connection's context, so the toasts end with it. The controller is held
    // weakly and asked for its service again at each notice, since it may go before the frame
    // does.
    QObject::connect(sync, &NotesSyncService::notice, frame, [frame, app](const NoteReplyNotice &notice) {
        NotesSyncService *sync = app ? app->notesSync() : nullptr;
        if (!app || !sync || !frame->isVisible()) return;
        const WorkflowNote &note = notice.note;
        // A thread that is already open shows the reply itself, so no toast is raised for it.
        if (sync->isOpen(note.resourceType(), note.resourceId())) return;
        MvToastOptions options;
        options.actionLabel = QCoreApplication::translate("NoteReplies", "View");
        options.duration = std::chrono::seconds(6);
        QPointer<QWidget> context(frame);
        // The action can run up to the end of the toast's 6 seconds, so it copies the note and
        // checks the frame and the controller again.
        options.onAction = [context, app, note] {
            if (context && app)
                detach(showNotesThread(context, app, note.resourceType(), note.resourceId(), note.id()));
        };
        MvToast::show(frame, noteReplyNoticeText(notice, noteRepliesUserId(app)), options);
    });
}

} // namespace zidurez
