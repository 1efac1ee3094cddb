/*
 * Builds the dialog through which a group or a document is shared by e-mail and through which
 * shares already granted are changed or revoked. The constructor creates the lasting frame once
 * (help line, address field, role slot, dynamic area), and rebuild() refills the changing parts
 * from member state plus the controller's owned shares. User input takes one of two paths: setters
 * change the pending role and limits and rebuild at once, while submit, update and revoke run as
 * coroutines that await the controller and then rebuild with an error or notice. Since the dialog
 * can be destroyed during such a wait, callbacks and coroutines hold it through a QPointer and
 * test it before use.
 */
#include "app/presentation/governance/group_share_dialog.h"

#include "app/core/detach.h"
#include "app/models/contact_suggestion.h"
#include "app/models/task_document.h"
#include "app/presentation/governance/governance_widgets.h"
#include "app/presentation/documents/tag_manager_dialog.h"
#include "app/presentation/groups/group_glyphs.h"
#include "app/presentation/task_tools/contact_autocomplete_field.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/zidurez_palette.h"

#include <QBoxLayout>
#include <QEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>

namespace zidurez {

namespace {

// Free functions have no tr() of their own, so the translation context is named here. It has to
// match the context given to QT_TRANSLATE_NOOP at the call sites, which marks the literal for
// extraction and yields it unchanged; with a different context the lookup would fall back to the
// source text.
QString shareText(const char *source) { return QCoreApplication::translate("GroupShareDialog", source); }

// Any role other than the three tested falls through to the admin text, so a new role needs its
// own branch here and in shareDialogRoleLabel().
QString shareRoleHelp(const QString &role) {
    if (role == u"viewer")
        return shareText(QT_TRANSLATE_NOOP("GroupShareDialog", "Can read, but not edit or comment."));
    if (role == u"commenter")
        return shareText(QT_TRANSLATE_NOOP("GroupShareDialog", "Can read and add notes, but not change the content."));
    if (role == u"editor")
        return shareText(QT_TRANSLATE_NOOP("GroupShareDialog",
                                           "Can edit and organize; can't delete the task or manage access."));
    return shareText(QT_TRANSLATE_NOOP("GroupShareDialog", "Can edit and manage access to this resource."));
}

// Builds the choices for both the new-share select and the select in each row. Each item pairs the
// raw role string, which the change handlers pass on as the role, with its translated label. The
// labels are looked up on every call, so a rebuild picks up the language in force.
QList<MvMenuItem> shareRoleItems() {
    QList<MvMenuItem> items;
    for (const char *role : {"viewer", "commenter", "editor", "admin"})
        items.append(MvMenuItem::of(QString::fromLatin1(role), shareDialogRoleLabel(QString::fromLatin1(role))));
    return items;
}

// An already empty result in task form. The suggestions callback is an ordinary lambda that
// returns a task rather than a coroutine, so it needs a task to hand back when the dialog or
// controller is gone.
QCoro::Task<std::vector<ContactSuggestion>> shareNoSuggestions() { co_return {}; }

} // namespace

// Unknown or empty roles are labelled "Admin", the same fallback as in shareRoleHelp().
QString shareDialogRoleLabel(const QString &role) {
    if (role == u"viewer")
        return shareText(QT_TRANSLATE_NOOP("GroupShareDialog", "View"));
    if (role == u"commenter")
        return shareText(QT_TRANSLATE_NOOP("GroupShareDialog", "Comment"));
    if (role == u"editor")
        return shareText(QT_TRANSLATE_NOOP("GroupShareDialog", "Edit"));
    return shareText(QT_TRANSLATE_NOOP("GroupShareDialog", "Admin"));
}

// These are the roles that cannot be combined with the limit of editing one's own tasks;
// setRole(), setEditOwn() and runUpdate() all rely on this test to keep the two consistent.
bool shareDialogReadOnlyRole(const QString &role) { return role == u"viewer" || role == u"commenter"; }

// The base class is initialised before the members, so resourceType is still intact when the
// dialog title is chosen and is moved from only afterwards. A type other than "document" gets the
// group title, whereas isGroup() requires exactly "group".
GroupShareDialog::GroupShareDialog(ZidurezController *controller, QString resourceType, QString resourceId,
                                   QString title, QWidget *parent)
    : MvDialog(resourceType == u"document" ? tr("Share document") : tr("Share group"), parent), m_controller(controller),
      m_resourceType(std::move(resourceType)), m_resourceId(std::move(resourceId)), m_title(std::move(title)) {
    setObjectName(QStringLiteral("group-share-dialog"));
    setIcon(GroupGlyphs::share);
    setTone(MvTone::violet);
    setMaxWidth(520);
    // The text lives in this controller, shared with the address field below, so rebuild() and
    // runSubmit() read the address from here and a successful submit clears it here.
    m_email = new MvTextController(QString(), this);
    const ZidurezPalette palette = ZidurezPalette::of(this);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(governanceText(tr("They'll see: ") + m_title, MvText::body(palette.text, 600)));
    column->addWidget(governanceText(isGroup() ? tr("This project, its sprints and tasks. Documents need separate access.")
                                               : tr("This resource only; linked references keep their own permissions."),
                                     MvText::small(palette.textSecondary)));
    m_help = governanceText(QString(), MvText::small(palette.textSecondary));
    m_help->setObjectName(QStringLiteral("share-role-help"));
    column->addWidget(m_help);

    // Callbacks capture this guarded pointer instead of the raw dialog, so a late call after
    // destruction does nothing.
    QPointer<GroupShareDialog> self(this);
    ContactAutocompleteField::Options options;
    options.suggestions = [self](QString query, int limit) -> QCoro::Task<std::vector<ContactSuggestion>> {
        if (!self || !self->m_controller)
            return shareNoSuggestions();
        return self->m_controller->contactSuggestions(std::move(query), limit);
    };
    options.textController = m_email;
    options.label = tr("Person's email");
    options.hint = QStringLiteral("name@example.com");
    // Each reported edit rebuilds, because the submit button has a press handler only while the
    // trimmed address is not empty.
    options.onChanged = [self](const QString &) {
        if (self)
            self->rebuild();
    };
    options.onSubmitted = [self](const QString &) {
        if (self)
            detach(self->_submit());
    };
    options.onOpenChanged = [self](bool open) {
        if (self)
            self->_revealSubmit(open);
    };
    // The address field is created once and stays outside the areas that rebuild() clears.
    // Recreating it there would replace the field under the user while they type, since onChanged
    // itself triggers a rebuild.
    m_field = new ContactAutocompleteField(options);
    m_field->setObjectName(QStringLiteral("share-email"));
    m_formRow = new QWidget;
    m_formLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_formRow);
    m_formLayout->setContentsMargins(0, 0, 0, 0);
    m_formLayout->setSpacing(8);
    m_formLayout->addWidget(m_field, 1);
    // A fixed holder in the form row: rebuild() replaces the select inside it without disturbing
    // the row's order or alignment.
    m_roleSlot = new QWidget;
    auto *slotLayout = new QVBoxLayout(m_roleSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    m_formLayout->addWidget(m_roleSlot, 0, Qt::AlignBottom);
    column->addWidget(m_formRow);
    m_dynamic = new QWidget;
    m_dynamicLayout = new QVBoxLayout(m_dynamic);
    m_dynamicLayout->setContentsMargins(0, 0, 0, 0);
    m_dynamicLayout->setSpacing(10);
    column->addWidget(m_dynamic);
    setBody(body);

    auto *close = new MvButton(tr("Close"));
    close->setObjectName(QStringLiteral("share-close"));
    close->setVariant(MvButtonVariant::ghost);
    close->setOnPressed([self] {
        if (MvDialogRoute *route = self ? MvDialogRoute::of(self) : nullptr)
            route->pop();
    });
    setActions({close});
    // The list of shares is not cached, so this connection is what refreshes it when the
    // controller reports a change. With the dialog as context object, Qt drops the connection when
    // the dialog is destroyed.
    if (controller)
        connect(controller, &ZidurezController::changed, this, [this] { rebuild(); });
    rebuild();
}

// A title of only blanks counts as missing, so "   " becomes "Untitled"; any other title is passed
// on untrimmed. The "document" type turns isGroup() off, which hides the own-task limits and keeps
// them out of requests.
GroupShareDialog *GroupShareDialog::document(ZidurezController *controller, const TaskDocument &document, QWidget *parent) {
    const QString title = document.title().trimmed().isEmpty() ? QCoreApplication::translate("GroupShareDialog", "Untitled")
                                                     : document.title();
    return new GroupShareDialog(controller, QStringLiteral("document"), document.id(), title, parent);
}

// Pending and declined shares stay in the list and are told apart by their status line in _row().
// The result holds copies, so rows can keep a share beyond this call. Without a controller the
// list is empty.
std::vector<ShareInvitation> GroupShareDialog::_shares() const {
    std::vector<ShareInvitation> out;
    if (!m_controller)
        return out;
    for (const ShareInvitation &share : m_controller->ownedShares()) {
        if (share.resourceType() == m_resourceType && share.resourceId() == m_resourceId && share.status() != u"revoked")
            out.push_back(share);
    }
    return out;
}

// Keeps the pending form consistent: with the edit limit on, choosing "commenter" switches that
// limit off. The view limit is left alone, as it fits any role.
void GroupShareDialog::setRole(const QString &role) {
    m_role = role;
    if (shareDialogReadOnlyRole(role))
        m_editOwn = false;
    rebuild();
}

void GroupShareDialog::setViewOwn(bool value) {
    m_viewOwn = value;
    rebuild();
}

// The counterpart of setRole(): turning the limit on while the role is "viewer" raises the role to
// "editor", while "admin" stays as it is. Turning it off never lowers the role again.
void GroupShareDialog::setEditOwn(bool value) {
    m_editOwn = value;
    // Editing one's own tasks needs a role that edits.
    if (value && shareDialogReadOnlyRole(m_role))
        m_role = QStringLiteral("editor");
    rebuild();
}

QCoro::Task<> GroupShareDialog::_submit() { return runSubmit(this); }

// Static, with the guarded pointer as a parameter, because coroutine parameters are copied into
// the coroutine frame. The pointer therefore survives the suspension and turns null if the dialog
// dies, which a member coroutine's implicit this would not do.
QCoro::Task<> GroupShareDialog::runSubmit(QPointer<GroupShareDialog> self) {
    if (!self)
        co_return;
    const QString email = self->m_email->text().trimmed();
    // A blank address or a submit already under way ends silently; only a malformed address
    // produces an error message.
    if (email.isEmpty() || self->m_sharing)
        co_return;
    if (!isValidContactEmail(email)) {
        self->m_error = tr("Enter a valid email address.");
        self->rebuild();
        co_return;
    }
    ZidurezController *controller = self->m_controller;
    if (!controller)
        co_return;
    // Set before the await, so a second submit returns early, and before rebuild(), so the form is
    // drawn disabled and the button busy.
    self->m_sharing = true;
    self->m_error.reset();
    self->m_notice.reset();
    self->rebuild();
    const bool group = self->isGroup();
    // The two limits are sent only for a group. For a document they are nullopt, which is distinct
    // from an explicit false.
    auto create = controller->createShare(email, self->m_resourceType, self->m_resourceId, self->m_role,
                                          group ? std::optional<bool>(self->m_viewOwn) : std::nullopt,
                                          group ? std::optional<bool>(self->m_editOwn) : std::nullopt);
    const bool ok = co_await std::move(create);
    // The wait may have outlasted the dialog, so no member may be touched before this test. The
    // controller is likewise tested again below, as it is held by its own guarded pointer.
    if (!self)
        co_return;
    std::optional<ShareInvitation> found;
    if (self->m_controller) {
        for (const ShareInvitation &share : self->m_controller->ownedShares()) {
            if (share.resourceId() == self->m_resourceId && share.granteeEmail().compare(email, Qt::CaseInsensitive) == 0) {
                found = share;
                break;
            }
        }
    }
    self->m_sharing = false;
    // The notice depends on the share looked up above: an "active" one reads as updated
    // permissions, while any other status, or no match, reads as an invitation still to be
    // accepted. Only success empties the address; after a failure it stays for another try.
    if (ok) {
        self->m_notice = found && found->status() == u"active"
                             ? tr("Collaborator permissions updated.")
                             : tr("Invitation sent. The person must accept it in Notifications.");
        self->m_email->setText(QString());
    } else {
        // The controller's own message is preferred, with the generic text used when it has none
        // or is gone.
        const std::optional<QString> message = self->m_controller ? self->m_controller->errorMessage() : std::nullopt;
        self->m_error = message ? *message : tr("Couldn't share the resource.");
    }
    self->rebuild();
}

QCoro::Task<> GroupShareDialog::_update(ShareInvitation share, QString failure, Change change) {
    return runUpdate(this, std::move(share), std::move(failure), std::move(change));
}

// Applies one change to an existing share and adds whatever the role and the edit limit require of
// each other. Only one update runs at a time: while m_busyShare is set, further calls are dropped.
// The share is the copy captured when its row was built, so its role() is the role shown in that
// row.
QCoro::Task<> GroupShareDialog::runUpdate(QPointer<GroupShareDialog> self, ShareInvitation share, QString failure,
                                          Change change) {
    if (!self || self->m_busyShare || !self->m_controller)
        co_return;
    self->m_busyShare = share.id();
    self->m_error.reset();
    self->rebuild();
    std::optional<QString> role = change.role;
    std::optional<bool> viewOwn;
    std::optional<bool> editOwn;
    // For a group, choosing "viewer" gives role = viewer and editOwn = false, with viewOwn left
    // unset. Turning the edit limit on for a "commenter" share gives role = editor and editOwn =
    // true. For a document only the role is passed on, whatever the change holds.
    if (self->isGroup()) {
        viewOwn = change.viewOwn;
        editOwn = change.editOwn;
        if (role && shareDialogReadOnlyRole(*role))
            editOwn = false;
        if (change.editOwn == true && shareDialogReadOnlyRole(share.role()))
            role = QStringLiteral("editor");
    }
    ZidurezController *controller = self->m_controller;
    auto update = controller->updateShare(share, role, viewOwn, editOwn);
    const bool ok = co_await std::move(update);
    if (!self)
        co_return;
    // Cleared on success and failure alike, since a leftover id would keep all rows locked. The
    // rebuild then recreates the controls from the controller's shares, so a rejected choice does
    // not linger in the select or switch.
    self->m_busyShare.reset();
    if (!ok)
        self->m_error = failure;
    self->rebuild();
}

QCoro::Task<> GroupShareDialog::_revoke(ShareInvitation share) { return runRevoke(this, std::move(share)); }

// Rebuilds after the await only on failure, to show the message. After a success the list is
// refreshed through the controller's changed signal connected in the constructor.
QCoro::Task<> GroupShareDialog::runRevoke(QPointer<GroupShareDialog> self, ShareInvitation share) {
    if (!self || !self->m_controller)
        co_return;
    self->m_error.reset();
    self->rebuild();
    ZidurezController *controller = self->m_controller;
    auto revoke = controller->revokeShare(share);
    const bool ok = co_await std::move(revoke);
    if (self && !ok) {
        self->m_error = tr("Couldn't revoke access.");
        self->rebuild();
    }
}

// Scrolls the submit button into view when the suggestion list opens.
void GroupShareDialog::_revealSubmit(bool open) {
    if (!open)
        return;
    QPointer<GroupShareDialog> self(this);
    // The zero timer puts the scrolling off until control returns to the event loop. The button is
    // looked up at that moment rather than captured, because a rebuild in between replaces it and
    // m_submit then refers to the new one.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_submit)
            return;
        if (auto *scroll = self->findChild<QScrollArea *>())
            scroll->ensureWidgetVisible(self->m_submit, 0, 0);
    });
}

void GroupShareDialog::changeEvent(QEvent *event) {
    MvDialog::changeEvent(event);
    // Colours are read from the palette while widgets are built, so a palette change needs a
    // rebuild. m_dynamicLayout is the last of the members rebuild() depends on to be created in
    // the constructor; once it is set, the others exist too.
    if (event->type() == QEvent::PaletteChange && m_dynamicLayout)
        rebuild();
}

void GroupShareDialog::resizeEvent(QResizeEvent *event) {
    MvDialog::resizeEvent(event);
    if (m_formLayout) {
        // The form row sits side by side from 420 pixels of its own width and is stacked below
        // that: 420 gives a row, 419 a column.
        const QBoxLayout::Direction direction =
            m_formRow->width() >= 420 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (m_formLayout->direction() != direction)
            m_formLayout->setDirection(direction);
    }
}

// A disabled switch still shows its value but gets no change handler, so it cannot start an
// action.
QWidget *GroupShareDialog::_scope(const QString &title, const QString &text, bool value, bool enabled,
                                  const QString &name, std::function<void(bool)> onChanged) {
    auto *toggle = new MvSwitch(value);
    toggle->setObjectName(name);
    if (enabled)
        toggle->setOnChanged(std::move(onChanged));
    return governanceSwitchRow(this, title, text, toggle);
}

// Builds the row of one granted share. The share id is part of the object names, which keeps the
// controls of different rows distinguishable, and the handlers capture their own copy of the
// share.
QWidget *GroupShareDialog::_row(const ShareInvitation &share, bool first) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPointer<GroupShareDialog> self(this);
    // An update of any one share locks the controls of all rows, matching the single update that
    // runUpdate() lets through.
    const bool locked = m_busyShare.has_value();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("share-row-") + share.id());
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, first ? 0 : 8, 0, 0);
    column->setSpacing(6);
    if (!first) {
        auto *separator = new GovernanceFrame(false, MvInk::border);
        separator->setFixedHeight(1);
        column->addWidget(separator);
    }
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *who = new QVBoxLayout;
    who->setSpacing(1);
    who->addWidget(governanceText(share.granteeEmail(), MvText::body(palette.text, 500), 1));
    // "Active" is the default for any status other than pending or declined; revoked shares were
    // already filtered out by _shares().
    QString status = tr("Active");
    QColor statusColor = palette.textFaint;
    if (share.status() == u"pending") {
        status = tr("Awaiting acceptance");
        statusColor = MvToneColors::color(MvTone::warning);
    } else if (share.status() == u"declined") {
        status = tr("Declined");
        statusColor = MvToneColors::color(MvTone::danger);
    }
    who->addWidget(governanceText(status, MvText::caption(statusColor)));
    top->addLayout(who, 1);
    auto *revoke = new MvButton(tr("Revoke"));
    revoke->setObjectName(QStringLiteral("share-revoke-") + share.id());
    revoke->setVariant(MvButtonVariant::ghost);
    revoke->setSize(MvButtonSize::sm);
    if (!locked)
        revoke->setOnPressed([self, share] {
            if (self)
                detach(self->_revoke(share));
        });
    top->addWidget(revoke, 0, Qt::AlignVCenter);
    auto *role = new MvSelect(shareRoleItems());
    role->setObjectName(QStringLiteral("share-role-") + share.id());
    role->setValue(share.role());
    role->setFixedWidth(160);
    role->setExpand(true);
    role->setEnabledField(!locked);
    role->setOnChanged([self, share](const QVariant &value) {
        // The members of Change are set by position: role, view limit, edit limit. An unset member
        // means that this action does not ask for a change there, and runUpdate() may still fill
        // in the edit limit.
        if (self)
            detach(self->_update(share, tr("Couldn't change the permission."), Change{value.toString(), {}, {}}));
    });
    top->addWidget(role, 0, Qt::AlignVCenter);
    column->addLayout(top);
    if (isGroup()) {
        column->addWidget(_scope(tr("View only their tasks"), tr("Only tasks assigned to this person and the sprints that contain them."),
                                 share.viewOwnTasksOnly(), !locked, QStringLiteral("share-view-own-") + share.id(),
                                 [self, share](bool value) {
                                     if (self)
                                         detach(self->_update(share, tr("Couldn't save the restrictions."), Change{{}, value, {}}));
                                 }));
        // Goes through runUpdate(), which raises a read-only role to "editor" when this is turned
        // on, as the description promises.
        column->addWidget(_scope(tr("Edit only their tasks"), tr("Turning this on selects Edit. Other visible tasks stay read-only."),
                                 share.editOwnTasksOnly(), !locked, QStringLiteral("share-edit-own-") + share.id(),
                                 [self, share](bool value) {
                                     if (self)
                                         detach(self->_update(share, tr("Couldn't save the restrictions."), Change{{}, {}, value}));
                                 }));
    }
    return box;
}

// Redraws all that depends on state: texts and enabled state of the lasting widgets are updated,
// while the role select and the dynamic area are emptied and built anew. It must not run before
// the constructor has created those widgets. Values worth keeping across a call have to live in
// members, as the replaced controls lose theirs.
void GroupShareDialog::rebuild() {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPointer<GroupShareDialog> self(this);
    m_help->setStyle(MvText::small(palette.textSecondary));
    m_help->setText(shareRoleHelp(m_role) + QStringLiteral(" ") + tr("Inherited permissions add up: the broadest one wins."));
    m_field->setFieldEnabled(!m_sharing);

    // The slot itself remains and only its content is replaced, so the select keeps its place
    // beside the address field.
    governanceClearLayout(m_roleSlot->layout());
    auto *role = new MvSelect(shareRoleItems());
    role->setObjectName(QStringLiteral("share-role"));
    role->setLabel(tr("Permission"));
    role->setValue(m_role);
    role->setFixedWidth(150);
    role->setExpand(true);
    role->setEnabledField(!m_sharing);
    role->setOnChanged([self](const QVariant &value) {
        if (self)
            self->setRole(value.toString());
    });
    m_roleSlot->layout()->addWidget(role);

    governanceClearLayout(m_dynamicLayout);
    if (isGroup()) {
        m_dynamicLayout->addWidget(_scope(tr("View only their tasks"),
                                          tr("Only tasks assigned to this person and the sprints that contain them."), m_viewOwn,
                                          !m_sharing, QStringLiteral("share-view-own"), [self](bool value) {
                                              if (self)
                                                  self->setViewOwn(value);
                                          }));
        m_dynamicLayout->addWidget(_scope(tr("Edit only their tasks"),
                                          tr("Turning this on selects Edit. Other visible tasks stay read-only."), m_editOwn,
                                          !m_sharing, QStringLiteral("share-edit-own"), [self](bool value) {
                                              if (self)
                                                  self->setEditOwn(value);
                                          }));
        m_dynamicLayout->addWidget(governanceText(
            tr("These options are independent. With restrictions, they can't reorganize the project or its sprints. “Their "
               "tasks” means they're the assigned owner."),
            MvText::caption(palette.textSecondary)));
    }
    // Both messages are state and reappear on each rebuild until an operation resets them. A
    // submit that passes its checks clears both; an update or a revoke clears only the error.
    if (m_error) {
        auto *error = governanceText(*m_error, MvText::small(MvToneColors::color(MvTone::danger)));
        error->setObjectName(QStringLiteral("share-error"));
        m_dynamicLayout->addWidget(error);
    }
    if (m_notice) {
        auto *notice = governanceText(*m_notice, MvText::small(palette.textSecondary));
        notice->setObjectName(QStringLiteral("share-notice"));
        m_dynamicLayout->addWidget(notice);
    }
    auto *submit = new MvButton(m_sharing ? tr("Sharing...") : tr("Share"));
    submit->setObjectName(QStringLiteral("share-submit"));
    submit->setExpand(true);
    submit->setBusy(m_sharing);
    // Without a usable address, or while a share is being created, the button gets no press
    // handler. runSubmit() repeats both tests because the address field can also submit directly.
    if (!m_sharing && !m_email->text().trimmed().isEmpty())
        submit->setOnPressed([self] {
            if (self)
                detach(self->_submit());
        });
    // Remembered for _revealSubmit(); it has to be reassigned on every rebuild because the
    // previous button belonged to the cleared content.
    m_submit = submit;
    m_dynamicLayout->addWidget(submit);
    m_dynamicLayout->addWidget(governanceText(tr("CURRENT ACCESS"), MvText::overline(palette.textSecondary)));
    const std::vector<ShareInvitation> shares = _shares();
    if (shares.empty()) {
        auto *none = governanceText(tr("No collaborators yet."), MvText::small(palette.textSecondary));
        none->setAlignment(Qt::AlignHCenter);
        none->setObjectName(QStringLiteral("share-none"));
        m_dynamicLayout->addWidget(none);
    }
    // The first row is told so that it leaves out the separator line and top margin that divide
    // later rows from the one above.
    for (std::size_t i = 0; i < shares.size(); ++i)
        m_dynamicLayout->addWidget(_row(shares[i], i == 0));
    // Comes last, once all rows and messages are in place, because the content's height varies
    // with them.
    refitDialog(this);
}

} // namespace zidurez
