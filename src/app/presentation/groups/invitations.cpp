/*
 * Shows a button with a badge for pending share invitations and unread note replies, and a dialog
 * that lists both and lets the user answer. The button's refresh() and the dialog's rebuild() read
 * the same two sources through the host and run again when the controller or the notes service
 * signals a change. An answer goes through respondToInvitation(), which sends it and shows a toast
 * but does not touch the list; cards come and go only through rebuild().
 */
#include "app/presentation/groups/invitations.h"

#include "app/core/detach.h"
#include "app/l10n/app_localizations.h"
#include "app/presentation/common/list_view_parts.h"
#include "app/presentation/notes/note_replies.h"
#include "app/presentation/groups/group_glyphs.h"
#include "app/presentation/groups/group_host.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/entity_state.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_local_sheet.h"
#include "app/ui/mv_route.h"
#include "app/ui/mv_toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zidurez {

namespace {

// Outside an engine (a dialog body not placed in its window yet) the catalogue in force decides.
std::shared_ptr<const AppLocalizations> localizationsOf(const QWidget *widget) {
    return appLocalizationsFor(pageLanguageOf(widget));
}

// Invitations and replies are added up: two invitations and one unread reply give 3. Without a
// controller the invitations count as 0.
int badgeCount(const GroupHost &host) {
    const ZidurezController *controller = host.controller();
    const int invitations = controller ? int(controller->pendingInvitations().size()) : 0;
    return invitations + int(host.replyNotices().size());
}

QLabel *invitationsPlainLabel(const QString &value, QWidget *parent = nullptr) {
    auto *label = new QLabel(value, parent);
    // Titles and names are written by users, and a QLabel left to itself guesses the format; plain
    // text shows any markup in them as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Prefers the name, then the e-mail address, then a general phrase. Values are trimmed first, so a
// name made only of spaces counts as missing.
QString invitationOwnerLabel(const ShareInvitation &invitation) {
    if (invitation.owner()) {
        const QString name = invitation.owner()->name().value_or(QString()).trimmed();
        if (!name.isEmpty())
            return name;
        const QString email = invitation.owner()->email().value_or(QString()).trimmed();
        if (!email.isEmpty())
            return email;
    }
    return QCoreApplication::translate("Invitations", "another user");
}

// Any role other than the three tested, an empty or unknown one included, is labelled as a viewer,
// the label with the least claim.
QString invitationRoleLabel(const QString &role) {
    if (role == u"admin")
        return QCoreApplication::translate("Invitations", "Admin");
    if (role == u"editor")
        return QStringLiteral("Editor");
    if (role == u"commenter")
        return QCoreApplication::translate("Invitations", "Commenter");
    return QCoreApplication::translate("Invitations", "Viewer");
}

// ---- button -------------------------------------------------------------------------------------------

InvitationsButton::InvitationsButton(std::shared_ptr<GroupHost> host, QWidget *parent)
    : QWidget(parent), m_host(std::move(host)) {
    setObjectName(QStringLiteral("canvas-invitations"));
    m_button = new MvIconButton(GroupGlyphs::invitations, this);
    m_button->setObjectName(QStringLiteral("canvas-invitations-button"));
    m_button->setIconSize(16);
    // The press handler holds the host weakly and so does not prolong its life; once locked, the
    // shared pointer is handed to the coroutine, which keeps the host while the dialog is open.
    std::weak_ptr<GroupHost> weak = m_host;
    m_button->setOnPressed([weak] {
        if (auto host = weak.lock())
            detach(showInvitations(host));
    });
    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("canvas-invitations-badge"));
    m_badge->setAlignment(Qt::AlignCenter);
    // The badge overlaps the button's corner; mouse events pass through it, so a click on the
    // number still presses the button.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (ZidurezController *controller = m_host->controller()) {
        connectBesideTasks(controller, this, &InvitationsButton::refresh);
        // The notes service may be absent; the button then follows the controller alone.
        if (NotesSyncService *sync = controller->notesSync())
            connect(sync, &NotesSyncService::unreadRepliesChanged, this, &InvitationsButton::refresh);
    }
    refresh();
}

QString InvitationsButton::tooltipText() const {
    return m_count > 0 ? QCoreApplication::translate("Invitations", "Pending invitations: %1").arg(m_count) : QCoreApplication::translate("Invitations", "Shared invitations");
}

// Asks whether the badge was hidden on purpose. isVisible() would also be false while the window
// itself is not on screen.
bool InvitationsButton::badgeShown() const { return !m_badge->isHidden(); }

void InvitationsButton::refresh() {
    // The count comes first, since the tooltip, tone, text and visibility below all derive from
    // it.
    m_count = badgeCount(*m_host);
    m_button->setTooltip(tooltipText());
    m_button->setTone(m_count > 0 ? MvTone::violet : MvTone::neutral);
    m_button->setActive(m_count > 0);
    mvFollowLocalStyleSheet(m_badge, [](const ZidurezPalette &palette) {
        // The 9px radius in this sheet is half the badge's fixed height of 18, which gives it
        // round ends.
        const QColor ink = palette.isDark ? palette.background : QColor(0xFA, 0xFA, 0xFA);
        return QStringLiteral("QLabel { background: %1; color: %2; border-radius: 9px; padding: 0 5px; font-size: 10pt; font-weight: 600; }")
            .arg(MvToneColors::color(MvTone::danger).name(), ink.name());
    });
    m_badge->setText(QString::number(m_count));
    m_badge->setVisible(m_count > 0);
    // Badge and button are overlapping siblings, so the badge has to be on top to be seen whole.
    m_badge->raise();
    updateGeometry();
    // A longer number widens the badge while this widget may keep its size, in which case Qt sends
    // no resize event. The handler is therefore called directly; it ignores its argument, so null
    // is fine.
    resizeEvent(nullptr);
}

QSize InvitationsButton::sizeHint() const {
    const QSize button = m_button->sizeHint();
    // Room for the badge standing 4 beyond the top right corner.
    return button + QSize(4, 4);
}

void InvitationsButton::resizeEvent(QResizeEvent *) {
    const QSize button = m_button->sizeHint();
    // The button starts 4 down, which leaves the strip above it for the badge.
    m_button->setGeometry(0, 4, button.width(), button.height());
    // At least 18 wide, so a single digit sits in a circle. The right edge stays fixed and the
    // badge grows to the left: for a button 32 wide, a badge of 18 starts at 32 + 4 - 18 = 18 and
    // one of 24 at 12, and both end at 36, the width sizeHint() asks for.
    const QSize badge = m_badge->sizeHint().expandedTo(QSize(18, 18));
    m_badge->setGeometry(button.width() + 4 - badge.width(), 0, badge.width(), 18);
}

// ---- dialog -------------------------------------------------------------------------------------------

InvitationsDialog::InvitationsDialog(std::shared_ptr<GroupHost> host, std::function<void(const WorkflowNote &)> openNote,
                                     std::function<void()> showAll, QWidget *parent)
    : QWidget(parent), m_host(std::move(host)), m_openNote(std::move(openNote)), m_showAll(std::move(showAll)) {
    setObjectName(QStringLiteral("invitations-dialog"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (ZidurezController *controller = m_host->controller()) {
        // Any change of the controller builds the whole list again, so no card has to be updated
        // in place.
        connect(controller, &ZidurezController::changed, this, &InvitationsDialog::rebuild);
        if (NotesSyncService *sync = controller->notesSync())
            connect(sync, &NotesSyncService::unreadRepliesChanged, this, &InvitationsDialog::rebuild);
    }
    rebuild();
}

void InvitationsDialog::rebuild() {
    // Every change builds the list again, and the focused button would go with it: the keys would
    // then reach nothing, not even Escape.
    const std::optional<QString> focused = mvFocusedNameIn(this);
    while (QLayoutItem *old = m_layout->takeAt(0)) {
        if (QWidget *widget = old->widget()) {
            // A rebuild can be set off by a button inside the very widget being removed, so the
            // widget is deleted later, from the event loop. Hiding it first keeps it from showing
            // beside the new content until then.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands the layout item to the caller; deleting the item does not delete its
        // widget.
        delete old;
    }
    fill();
    // Focus can return only after fill() has made the new widgets. It is found by object name, and
    // the answer buttons carry the invitation's id in theirs, so focus does not jump to another
    // card.
    if (focused) mvRefocusIn(this, *focused);
}

void InvitationsDialog::fill() {
    ZidurezController *controller = m_host->controller();
    const std::vector<ShareInvitation> invitations = controller ? controller->pendingInvitations()
                                                                : std::vector<ShareInvitation>{};
    const std::vector<WorkflowNote> replies = m_host->replyNotices();
    // The empty text appears only when both lists are empty; replies alone still get the scrolling
    // list.
    if (invitations.empty() && replies.empty()) {
        auto *empty = invitationsPlainLabel(QCoreApplication::translate("Invitations", "You have no pending invitations."));
        empty->setObjectName(QStringLiteral("invitations-empty"));
        empty->setAlignment(Qt::AlignCenter);
        m_layout->addWidget(empty);
        return;
    }
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("invitations-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list scrolls beyond this height: 420 when only replies are shown, 360 as soon as there
    // is an invitation.
    scroll->setMaximumHeight(invitations.empty() ? 420 : 360);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    if (!replies.empty()) {
        auto *section = new NoteRepliesSection(controller, m_openNote);
        column->addWidget(section);
    }

    // The first build runs before the dialog is placed in its window: the language is the one of
    // the screen it opens over.
    const std::shared_ptr<const AppLocalizations> l10n =
        localizationsOf(AppContext::of(this) ? static_cast<const QWidget *>(this) : m_host->context());
    for (const ShareInvitation &invitation : invitations) {
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("invitation-") + invitation.id());
        auto *box = new QVBoxLayout(card);
        box->setContentsMargins(12, 10, 12, 10);
        const QString title = invitation.resourceTitle().value_or(QString()).trimmed();
        auto *name = invitationsPlainLabel(title.isEmpty() ? QCoreApplication::translate("Invitations", "Shared resource") : title);
        QFont bold = name->font();
        bold.setWeight(QFont::DemiBold);
        name->setFont(bold);
        box->addWidget(name);
        auto *line = invitationsPlainLabel(QCoreApplication::translate("Invitations", "%1 from %2 · %3")
                                    .arg(resourceTypeLabel(invitation.resourceType(), *l10n),
                                         invitationOwnerLabel(invitation), invitationRoleLabel(invitation.role())));
        line->setObjectName(QStringLiteral("invitation-line"));
        box->addWidget(line);
        auto *buttons = new QHBoxLayout;
        const bool allowed = controller && controller->canRespondToShare(invitation);
        // A later rebuild() deletes the card, perhaps while its answer is still on the way, so the
        // handler keeps a guarded pointer that turns null by then.
        QPointer<QWidget> cardGuard = card;
        // A local copy lets the handler capture the host itself; capturing the member would
        // capture this dialog, which may be gone first.
        std::shared_ptr<GroupHost> host = m_host;
        for (const bool accept : {true, false}) {
            auto *button = new MvButton(accept ? QCoreApplication::translate("Invitations", "Accept") : QCoreApplication::translate("Invitations", "Decline"));
            button->setObjectName((accept ? QStringLiteral("invitation-accept-") : QStringLiteral("invitation-decline-")) +
                                  invitation.id());
            button->setVariant(accept ? MvButtonVariant::primary : MvButtonVariant::secondary);
            button->setExpand(true);
            if (allowed) {
                button->setOnPressed([host, cardGuard, invitation, accept] {
                    detach(respondToInvitation(host, cardGuard, invitation, accept));
                });
            } else {
                // Without the right to respond, both buttons stay in the card but get an empty
                // handler, so the card keeps its layout and pressing them sends nothing.
                button->setOnPressed({});
            }
            buttons->addWidget(button, 1);
        }
        box->addLayout(buttons);
        column->addWidget(card);
    }
    // The stretch takes up spare height, so a few cards stay together at the top instead of
    // spreading out.
    column->addStretch(1);
    scroll->setWidget(content);
    m_layout->addWidget(scroll);
}

QCoro::Task<> showInvitations(std::shared_ptr<GroupHost> host) {
    QWidget *context = host->context();
    if (!context)
        co_return;
    // The builder holds the host strongly, as it may run after this call has handed it over; the
    // button callbacks inside hold it weakly.
    MvDialogRoute::Builder builder = [host](MvDialogRoute &route) -> QWidget * {
        auto *dialog = new MvDialog(QCoreApplication::translate("Invitations", "Shared invitations"));
        dialog->setObjectName(QStringLiteral("invitations"));
        dialog->setIcon(GroupGlyphs::invitations);
        dialog->setTone(MvTone::violet);
        dialog->setMaxWidth(460);
        dialog->setParent(&route);
        // The callbacks may run when the route has already gone, so they check this pointer before
        // closing it.
        QPointer<MvDialogRoute> r = &route;
        std::weak_ptr<GroupHost> weak = host;
        auto openNote = [r, weak](const WorkflowNote &note) {
            // The dialog is closed first, so the notes thread does not open behind it.
            if (r)
                r->pop();
            if (auto h = weak.lock(); h && h->shown())
                h->showNotesThread(note.resourceType(), note.resourceId(), note.id());
        };
        auto showAll = [r, weak] {
            if (r)
                r->pop();
            // The dialog closes in any case, but the view is switched only if no inline group form
            // holds work.
            if (auto h = weak.lock(); h && h->shown() && !h->inlineBusy())
                h->showSharedWithMe();
        };
        dialog->setBody(new InvitationsDialog(host, openNote, showAll));
        auto *all = new MvButton(QCoreApplication::translate("Invitations", "View all access"));
        all->setObjectName(QStringLiteral("invitations-show-all"));
        all->setVariant(MvButtonVariant::secondary);
        all->setOnPressed(showAll);
        auto *close = new MvButton(QCoreApplication::translate("Invitations", "Close"));
        close->setObjectName(QStringLiteral("invitations-close"));
        close->setOnPressed([r] {
            if (r)
                r->pop();
        });
        dialog->setActions({all, close});
        return dialog;
    };
    auto dialog = showMvDialog<bool>(context, std::move(builder), true);
    co_await std::move(dialog);
}

// Returns whether the answer was accepted by the controller; without a controller it returns false
// and shows no toast. Card and invitation are passed by value because the button that started this
// may be deleted during the wait.
QCoro::Task<bool> respondToInvitation(std::shared_ptr<GroupHost> host, QPointer<QWidget> card,
                                      ShareInvitation invitation, bool accept) {
    QPointer<ZidurezController> controller = host->controller();
    if (!controller)
        co_return false;
    // The card may be rebuilt away before the answer comes back; the toast then goes to the screen.
    QPointer<QWidget> window = card ? card->window() : nullptr;
    auto answer = controller->respondToShare(invitation, accept);
    const bool ok = co_await std::move(answer);
    // With both card and window gone there is nowhere to show a toast, but the caller still gets
    // the result.
    if (!card && !window)
        co_return ok;
    QWidget *context = card ? card.data() : window.data();
    MvToastOptions options;
    options.tone = ok ? MvTone::success : MvTone::danger;
    const QString message = ok ? (accept ? QCoreApplication::translate("Invitations", "Invitation accepted") : QCoreApplication::translate("Invitations", "Invitation declined"))
                               : QCoreApplication::translate("Invitations", "Couldn't respond to the invitation");
    MvToast::show(context, message, options);
    co_return ok;
}

} // namespace zidurez
