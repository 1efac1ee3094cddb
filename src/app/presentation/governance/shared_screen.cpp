/*
 * Shows what others share with the user, what the user shares, and pending invitations, with
 * actions to open, manage or answer them. The controller's change signal, a tab choice, a search
 * edit, a crossing of the 640 px window width and a palette change all end in rebuild(), which
 * derives the lists again and replaces the tab strip and rows. The picked tab, the query and the
 * ids being answered survive a rebuild. Row actions are closures, left empty where an action is
 * not possible. Answering runs as a coroutine that tests the screen again after its wait.
 */
#include "app/presentation/governance/shared_screen.h"

#include "app/core/detach.h"
#include "app/l10n/app_localizations.h"
#include "app/models/task_document.h"
#include "app/models/task_item.h"
#include "app/presentation/governance/governance_widgets.h"
#include "app/presentation/governance/group_share_dialog.h"
#include "app/presentation/documents/tag_manager_dialog.h"
#include "app/presentation/groups/canvas_group_menu.h"
#include "app/presentation/groups/group_host.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_list.h"
#include "app/ui/mv_page.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_toast.h"
#include "app/ui/zidurez_palette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zidurez {

namespace {

constexpr MvGlyph kSharedShareGlyph{0xE1A4};
constexpr MvGlyph kSharedSearchGlyph{0xE151};
constexpr MvGlyph kSharedInboxGlyph{0xE0F7};
constexpr MvGlyph kSharedReceivedGlyph{0xE156};
constexpr MvGlyph kSharedGroupGlyph{0xE0FF};
constexpr MvGlyph kSharedTaskGlyph{0xE06C};
constexpr MvGlyph kSharedDocumentGlyph{0xE0CC};
constexpr MvGlyph kSharedSprintGlyph{0xE29E};
// Opaque ARGB that does not come from the palette, so the error text keeps this red whatever
// palette is in use.
constexpr QRgb kSharedErrorRed = 0xFFD0443A;

// A type that is not recognised is no error: it gets the general share glyph, so the share still
// appears as a row. A new type needs a branch here and in sharedTypeLabel, and in _title and
// _opener before it can show a local title or be opened.
MvGlyph sharedTypeIcon(const QString &type) {
    if (type == u"group")
        return kSharedGroupGlyph;
    if (type == u"task")
        return kSharedTaskGlyph;
    if (type == u"document")
        return kSharedDocumentGlyph;
    if (type == u"sprint")
        return kSharedSprintGlyph;
    return kSharedShareGlyph;
}

// The translation context is spelled out because a free function has no tr() of its own;
// "SharedScreen" is also the class part of the context used for labels that depend on the same
// vocabulary.
QString sharedTypeLabel(const QString &type) {
    if (type == u"group")
        return QCoreApplication::translate("SharedScreen", "Group");
    if (type == u"task")
        return QCoreApplication::translate("SharedScreen", "Task");
    if (type == u"document")
        return QCoreApplication::translate("SharedScreen", "Document");
    if (type == u"sprint")
        return QStringLiteral("Sprint");
    return QCoreApplication::translate("SharedScreen", "Resource");
}

// A glyph of the icon font at 17 px, or a dot of the group's colour centred in that square.
class SharedLeading : public QWidget {
public:
    // The dot wins when both values are given, and painting reads the glyph without a test when
    // there is no dot. A caller must therefore supply at least one, as _typeLeading and
    // _groupDotOr do.
    SharedLeading(std::optional<MvGlyph> glyph, std::optional<QColor> dot) : m_glyph(glyph), m_dot(dot) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The square zooms with the interface.
    QSize sizeHint() const override {
        // QSize holds whole pixels, so a fractional side is rounded: 25.5 becomes 26, where a
        // plain cast would give 25.
        const int side = int(std::lround(MvTokens::px(this, 17)));
        return {side, side};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override {
        // Looked up on each paint, so the glyph's colour follows a palette change without a new
        // widget. The dot's colour is fixed at construction instead.
        const ZidurezPalette palette = ZidurezPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_dot) {
            p.setPen(Qt::NoPen);
            p.setBrush(*m_dot);
            const double s = MvTokens::interfaceScale(this);
            // The numbers are unscaled units of the 17 px square: 3.5 + 10 + 3.5 = 17 puts the dot
            // in the middle. At a scale of 2 it is 20 wide and starts at 7.
            p.drawEllipse(QRectF(3.5 * s, 3.5 * s, 10 * s, 10 * s));
            return;
        }
        p.setPen(palette.textSecondary);
        p.setFont(mvIconFont(this, 14));
        mvDrawGlyph(p, rect(), *m_glyph);
    }

private:
    std::optional<MvGlyph> m_glyph;
    std::optional<QColor> m_dot;
};

MvChip *sharedChip(const QString &label, MvTone tone, bool selected, const QString &name = {}) {
    auto *chip = new MvChip(label);
    chip->setDense(true);
    chip->setTone(tone);
    chip->setSelected(selected);
    if (!name.isEmpty())
        chip->setObjectName(name);
    return chip;
}

} // namespace

QString shareRoleLabel(const QString &role, const AppLocalizations *l10n) {
    // QT_TRANSLATE_NOOP only marks a literal for the translation tools and leaves the English
    // source in the pointer. The branches can thus pick a source text first, and the single lookup
    // at the end translates whichever was picked.
    const char *roleSource = QT_TRANSLATE_NOOP("SharedScreen", "Viewer");
    if (role == QLatin1String("admin"))
        roleSource = QT_TRANSLATE_NOOP("SharedScreen", "Admin");
    else if (role == QLatin1String("editor"))
        roleSource = QT_TRANSLATE_NOOP("SharedScreen", "Editor");
    else if (role == QLatin1String("commenter"))
        roleSource = QT_TRANSLATE_NOOP("SharedScreen", "Commenter");
    return l10n ? l10n->text("SharedScreen", roleSource) : QCoreApplication::translate("SharedScreen", roleSource);
}

QString shareOwnerLabel(const std::optional<ShareOwner> &owner, const AppLocalizations *l10n) {
    // An owner record may lack a name, an e-mail or both. value_or turns an absent field into an
    // empty string, so absent and blank fall through alike: a name of two spaces gives way to the
    // e-mail.
    if (owner) {
        const QString name = owner->name().value_or(QString()).trimmed();
        if (!name.isEmpty())
            return name;
        const QString email = owner->email().value_or(QString()).trimmed();
        if (!email.isEmpty())
            return email;
    }
    const char *ownerSource = QT_TRANSLATE_NOOP("SharedScreen", "A collaborator");
    return l10n ? l10n->text("SharedScreen", ownerSource) : QCoreApplication::translate("SharedScreen", ownerSource);
}

// Creates the parts that live as long as the screen. rebuild() later replaces widgets only in the
// tab slot and the content area, which is why the search field is made here: replacing it on each
// keystroke would cost the user the focus and the cursor position.
SharedScreen::SharedScreen(ZidurezController *controller, OpenGroup onOpenGroup, OpenTask onOpenTask,
                           OpenDocument onOpenDocument, ManageGroup onManageGroup, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_onOpenGroup(std::move(onOpenGroup)), m_onOpenTask(std::move(onOpenTask)),
      m_onOpenDocument(std::move(onOpenDocument)), m_onManageGroup(std::move(onManageGroup)) {
    setObjectName(QStringLiteral("shared-screen"));
    m_search = new MvTextController(QString(), this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("shared-list"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width and the horizontal bar is off, so rows have to fit the
    // window; anything wider would be cut off and not scrollable.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(20, 24, 20, 80);
    auto *column = new QWidget;
    // The column has stretch 1 against 0 at the sides, so it takes the room first and the sides
    // share what is left beyond its maximum. With 1360 px of inner width the column gets 960 and
    // each side 200.
    column->setMaximumWidth(960);
    centre->addStretch(0);
    centre->addWidget(column, 1);
    centre->addStretch(0);
    scroll->setWidget(page);
    mvFollowPageInsets(this, centre, 960, 20, 80);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    m_header = new MvPageHeader(tr("Shared"));
    m_header->setIcon(kSharedShareGlyph);
    auto *bottom = new QWidget;
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(10);
    m_tabsSlot = new QWidget;
    auto *tabsLayout = new QHBoxLayout(m_tabsSlot);
    tabsLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(m_tabsSlot);
    MvTextFieldOptions options;
    options.controller = m_search;
    options.hint = tr("Search resource, person or email...");
    options.prefixIcon = kSharedSearchGlyph;
    // Captured in place of a bare `this`: the pointer becomes null when the screen is destroyed,
    // so a callback that fires late does nothing.
    QPointer<SharedScreen> self(this);
    options.onChanged = [self](const QString &text) {
        if (self)
            self->setQuery(text);
    };
    auto *search = new MvTextField(options);
    search->setObjectName(QStringLiteral("shared-search"));
    bottomLayout->addWidget(search);
    m_header->setBottom(bottom);
    layout->addWidget(m_header);
    m_content = new QWidget;
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(10);
    layout->addWidget(m_content);
    layout->addStretch(1);

    // With `this` as the context object, Qt drops the connection when the screen dies. A null
    // controller is allowed: the lists are then empty and the page shows the empty state of the
    // received tab.
    if (controller)
        connect(controller, &ZidurezController::changed, this, [this] { rebuild(); });
    rebuild();
    // After the first frame: the controller loads the share lists once (nothing when one runs).
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_controller)
            detach(self->m_controller->loadShares());
    });
}

SharedTab SharedScreen::shownTab() const {
    // A picked tab wins over the data and is not reset anywhere. Until one is picked the answer
    // follows the lists, so the page moves to the invitations when a first one arrives during
    // loading.
    if (m_tab)
        return *m_tab;
    return m_controller && !m_controller->pendingInvitations().empty() ? SharedTab::invitations : SharedTab::received;
}

void SharedScreen::setTab(SharedTab tab) {
    m_tab = tab;
    rebuild();
}

// Stores the text as typed; _matches trims and lower-cases it when comparing.
void SharedScreen::setQuery(const QString &query) {
    m_query = query;
    rebuild();
}

// Measures the whole window and not this widget, so a slim pane in a wide window still counts as
// wide. At 639 px the layout is narrow, at 640 it is not.
bool SharedScreen::_narrow() const { return window() && window()->width() < 640; }

std::vector<ShareInvitation> SharedScreen::_received() const {
    std::vector<ShareInvitation> out;
    if (!m_controller)
        return out;
    for (const ShareInvitation &share : m_controller->receivedShares()) {
        // Pending shares belong to the invitations tab, and revoked ones are hidden. Any other
        // status passes, so a declined share stays in this list, where _receivedRow marks it and
        // gives it no actions.
        if (share.status() != u"pending" && share.status() != u"revoked")
            out.push_back(share);
    }
    return out;
}

std::vector<OwnedResource> SharedScreen::_owned() const {
    std::vector<OwnedResource> out;
    if (!m_controller)
        return out;
    for (const ShareInvitation &share : m_controller->ownedShares()) {
        if (share.status() == u"revoked")
            continue;
        // Both type and id must match, since ids are looked up per type. Searching the output
        // keeps resources in the order of their first share: shares of document 7, group 3 and
        // document 7 again give document 7 with two shares, then group 3 with one.
        auto it = std::find_if(out.begin(), out.end(), [&](const OwnedResource &resource) {
            return resource.type == share.resourceType() && resource.id == share.resourceId();
        });
        if (it == out.end()) {
            out.push_back(OwnedResource{share.resourceType(), share.resourceId(),
                                        _title(share.resourceType(), share.resourceId(), share.resourceTitle()), {}});
            // push_back may move the vector's storage and invalidate `it`, so the iterator is set
            // again before the share is added through it.
            it = out.end() - 1;
        }
        it->shares.push_back(share);
    }
    return out;
}

QString SharedScreen::_title(const QString &type, const QString &id, const std::optional<QString> &resourceTitle) const {
    // The title carried by the share comes first, because the resource itself need not be held
    // locally. Only the test for blank uses a trimmed copy; the title is returned with its spaces.
    if (resourceTitle && !resourceTitle->trimmed().isEmpty())
        return *resourceTitle;
    QString local;
    if (m_controller) {
        if (type == u"group") {
            if (const TaskGroup *group = m_controller->groups().findById(id))
                local = group->title();
        } else if (type == u"task") {
            if (const TaskItem *task = m_controller->tasks().findById(id))
                local = task->title();
        } else if (type == u"document") {
            if (const TaskDocument *document = m_controller->documents().findById(id))
                local = document->title();
        } else if (type == u"sprint") {
            if (const Sprint *sprint = m_controller->sprints().findById(id))
                local = sprint->name();
        }
    }
    // Catches a missing controller, an unknown type, an id that is not held and a blank local
    // title alike, so a row has text to show in each of these cases.
    return local.trimmed().isEmpty() ? tr("Shared resource") : local;
}

// An empty function is the signal that the resource can't be opened, and the row builders test for
// it before adding a button or a tap action. The lookup happens while the row is built and not at
// the click, so actions reflect the lists as of the last rebuild.
std::function<void()> SharedScreen::_opener(const QString &type, const QString &id) const {
    if (!m_controller)
        return {};
    // QPointer needs a non-const widget although this method is const. Nothing is changed through
    // it here; the closures use it later to reach the callbacks.
    QPointer<SharedScreen> self(const_cast<SharedScreen *>(this));
    if (type == u"group" && m_controller->groups().findById(id)) {
        return [self, id] {
            if (self && self->m_onOpenGroup)
                self->m_onOpenGroup(id, std::nullopt);
        };
    }
    if (type == u"sprint") {
        const Sprint *sprint = m_controller->sprints().findById(id);
        // The sprint opens inside its group, so both must be held.
        if (sprint && m_controller->groups().findById(sprint->groupId())) {
            const QString groupId = sprint->groupId();
            return [self, groupId, id] {
                if (self && self->m_onOpenGroup)
                    self->m_onOpenGroup(groupId, id);
            };
        }
        return {};
    }
    if (type == u"task") {
        if (const TaskItem *task = m_controller->tasks().findById(id)) {
            // The closure keeps its own copy, because the found pointer leads into the
            // controller's list, which may change between building the row and the click.
            const TaskItem copy = *task;
            return [self, copy] {
                if (self && self->m_onOpenTask)
                    self->m_onOpenTask(copy);
            };
        }
    }
    if (type == u"document") {
        if (const TaskDocument *document = m_controller->documents().findById(id)) {
            const TaskDocument copy = *document;
            return [self, copy] {
                if (self && self->m_onOpenDocument)
                    self->m_onOpenDocument(copy);
            };
        }
    }
    return {};
}

// Follows the same contract as _opener: an empty result means no Manage button. Only groups and
// documents can be managed from here, and only when the user has the right and the item is held
// locally, since the share dialogs are opened from the item itself.
std::function<void()> SharedScreen::_manager(const QString &type, const QString &id) const {
    if (!m_controller)
        return {};
    QPointer<SharedScreen> self(const_cast<SharedScreen *>(this));
    if (type == u"group" && m_controller->canManageGroupAccess(id)) {
        if (const TaskGroup *group = m_controller->groups().findById(id)) {
            const TaskGroup copy = *group;
            return [self, copy] {
                if (self && self->m_onManageGroup)
                    self->m_onManageGroup(copy);
            };
        }
    }
    if (type == u"document" && m_controller->canManageDocumentAccess(id)) {
        if (const TaskDocument *document = m_controller->documents().findById(id)) {
            const TaskDocument copy = *document;
            QPointer<ZidurezController> controller = m_controller;
            return [self, copy, controller] {
                // Either object may be gone by the time of the click, so both are tested. A group
                // is handed to the owner's callback, while the document dialog is opened right
                // here.
                if (!self || !controller)
                    return;
                QWidget *context = self.data();
                detach(showMvDialog<bool>(context, [controller, copy](MvDialogRoute &) -> QWidget * {
                    return GroupShareDialog::document(controller, copy);
                }));
            };
        }
    }
    return {};
}

bool SharedScreen::_matches(const QString &text) const {
    // The query is one case-insensitive substring and not a set of words. Against "Roadmap Ann"
    // the query " ann " matches, but "ann roadmap" does not. A blank query matches every row.
    const QString query = m_query.trimmed().toLower();
    return query.isEmpty() || text.toLower().contains(query);
}

QWidget *SharedScreen::_typeLeading(const QString &type) const { return new SharedLeading(sharedTypeIcon(type), std::nullopt); }

QWidget *SharedScreen::_groupDotOr(const QString &type, const QString &id) const {
    if (type == u"group" && m_controller) {
        // The dot needs the local group, which is where the colour comes from. A group that is not
        // held falls back to the icon of its type.
        if (const TaskGroup *group = m_controller->groups().findById(id))
            return new SharedLeading(std::nullopt, hexColor(group->color(), ZidurezPalette::of(this).textFaint));
    }
    return _typeLeading(type);
}

QWidget *SharedScreen::_manageButton(const QString &resourceId, std::function<void()> action) const {
    auto *button = new MvButton(tr("Manage"));
    button->setObjectName(QStringLiteral("shared-manage-") + resourceId);
    button->setVariant(MvButtonVariant::secondary);
    button->setSize(MvButtonSize::sm);
    button->setIcon(kSharedShareGlyph);
    button->setOnPressed(std::move(action));
    return button;
}

QWidget *SharedScreen::_receivedRow(const ShareInvitation &share) {
    // Held for the whole method because the label helpers receive the raw pointer taken from it.
    const std::shared_ptr<const AppLocalizations> l10n = l10nOf(this);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    auto *row = new MvListRow(_title(share.resourceType(), share.resourceId(), share.resourceTitle()),
                              _groupDotOr(share.resourceType(), share.resourceId()));
    row->setObjectName(QStringLiteral("shared-received-") + share.id());
    row->setSubtitle(l10n->calendarSharedReceivedSubtitle(sharedTypeLabel(share.resourceType()),
                                                          shareOwnerLabel(share.owner(), l10n.get())));
    QList<QWidget *> chips{sharedChip(l10n->calendarSharedYourRole(shareRoleLabel(share.role(), l10n.get())),
                                      share.role() == u"admin" ? MvTone::violet : MvTone::neutral, true)};
    // Either flag alone is enough, so someone limited in editing but not in viewing gets the same
    // chip.
    if (share.viewOwnTasksOnly() || share.editOwnTasksOnly())
        chips.append(sharedChip(tr("Only your tasks"), MvTone::violet, true));
    if (share.status() == u"declined")
        chips.append(governanceText(tr("Declined"), MvText::caption(palette.textFaint)));
    row->setDetails(chips);
    // Buttons and the tap action depend on an active share; a declined row is there for
    // information only.
    if (share.status() == u"active") {
        QList<QWidget *> trailing;
        const std::function<void()> opener = _opener(share.resourceType(), share.resourceId());
        // On a narrow window the button makes room for the text, and the tap action set below
        // still opens the resource. Manage has no such substitute, so it stays at any width.
        if (opener && !_narrow()) {
            auto *open = new MvButton(tr("Open"));
            open->setObjectName(QStringLiteral("shared-open-") + share.id());
            open->setVariant(MvButtonVariant::ghost);
            open->setSize(MvButtonSize::sm);
            open->setOnPressed(opener);
            trailing.append(open);
        }
        if (const std::function<void()> manager = _manager(share.resourceType(), share.resourceId()))
            trailing.append(_manageButton(share.resourceId(), manager));
        row->setTrailing(trailing);
        if (opener)
            row->setOnTapAction(opener);
    }
    return row;
}

QWidget *SharedScreen::_ownedRow(const OwnedResource &resource) {
    const std::shared_ptr<const AppLocalizations> l10n = l10nOf(this);
    auto *row = new MvListRow(resource.title, _groupDotOr(resource.type, resource.id));
    // An owned row stands for several shares and has no single share id, so its name is built from
    // the resource, as in "shared-owned-group-42".
    row->setObjectName(QStringLiteral("shared-owned-") + resource.type + u'-' + resource.id);
    // Counts the shares _owned kept: three grants, one of them revoked, show as 2. A grant that is
    // still pending is counted too, and its chip carries the status.
    row->setSubtitle(l10n->calendarSharedOwnedSubtitle(sharedTypeLabel(resource.type), int(resource.shares.size())));
    QList<QWidget *> chips;
    for (const ShareInvitation &share : resource.shares) {
        MvChip *chip = sharedChip(l10n->calendarSharedGrant(share.granteeEmail(), shareRoleLabel(share.role(), l10n.get()),
                                                            share.status()),
                                  MvTone::violet, false);
        chip->setIcon(MvGlyph{0xE1A4});
        chips.append(chip);
    }
    row->setDetails(chips);
    QList<QWidget *> trailing;
    const std::function<void()> opener = _opener(resource.type, resource.id);
    if (opener && !_narrow()) {
        auto *open = new MvButton(tr("Open"));
        open->setObjectName(QStringLiteral("shared-open-") + resource.type + u'-' + resource.id);
        open->setVariant(MvButtonVariant::ghost);
        open->setSize(MvButtonSize::sm);
        open->setOnPressed(opener);
        trailing.append(open);
    }
    if (const std::function<void()> manager = _manager(resource.type, resource.id))
        trailing.append(_manageButton(resource.id, manager));
    row->setTrailing(trailing);
    if (opener)
        row->setOnTapAction(opener);
    return row;
}

QWidget *SharedScreen::_invitationRow(const ShareInvitation &share) {
    const std::shared_ptr<const AppLocalizations> l10n = l10nOf(this);
    auto *row = new MvListRow(_title(share.resourceType(), share.resourceId(), share.resourceTitle()),
                              _typeLeading(share.resourceType()));
    row->setObjectName(QStringLiteral("shared-invitation-") + share.id());
    row->setSubtitle(l10n->calendarSharedInvitationSubtitle(shareOwnerLabel(share.owner(), l10n.get()),
                                                            sharedTypeLabel(share.resourceType())));
    row->setDetails({sharedChip(l10n->calendarSharedRole(shareRoleLabel(share.role(), l10n.get())), MvTone::neutral, true)});
    // While an answer is on its way the id sits in m_responding, so a rebuild triggered by the
    // controller in the meantime still draws both buttons without handlers.
    const bool enabled = m_controller && m_controller->canRespondToShare(share) && !m_responding.contains(share.id());
    QPointer<SharedScreen> self(this);
    auto *accept = new MvButton(tr("Accept"));
    accept->setObjectName(QStringLiteral("shared-accept-") + share.id());
    accept->setSize(MvButtonSize::sm);
    auto *decline = new MvButton(tr("Decline"));
    decline->setObjectName(QStringLiteral("shared-decline-") + share.id());
    decline->setVariant(MvButtonVariant::secondary);
    decline->setSize(MvButtonSize::sm);
    if (enabled) {
        // The handlers copy the share, because the reference leads into a vector that is local to
        // rebuild() and gone by the time of a click.
        accept->setOnPressed([self, share] {
            if (self)
                detach(self->_respond(share, true));
        });
        decline->setOnPressed([self, share] {
            if (self)
                detach(self->_respond(share, false));
        });
    }
    row->setTrailing({accept, decline});
    return row;
}

QCoro::Task<> SharedScreen::_respond(ShareInvitation share, bool accept) { return runRespond(this, std::move(share), accept); }

// Static, with a guarded pointer, because a member coroutine would carry a bare `this` across the
// wait while the page can be closed before the reply. The share and the flag are passed by value
// so that they live in the coroutine's own frame.
QCoro::Task<> SharedScreen::runRespond(QPointer<SharedScreen> self, ShareInvitation share, bool accept) {
    if (!self || !self->m_controller || self->m_responding.contains(share.id()))
        co_return;
    if (!self->m_tab)
        self->m_tab = SharedTab::invitations; // the page stays there once the answered one leaves
    // Must come before rebuild(), which reads the set to leave the handlers off. In the other
    // order the buttons would be drawn live again during the request.
    self->m_responding.insert(share.id());
    self->rebuild();
    ZidurezController *controller = self->m_controller;
    const QString id = share.id();
    auto respond = controller->respondToShare(share, accept);
    const bool ok = co_await std::move(respond);
    // The page may have been destroyed during the wait. There is then no state to update and no
    // place for a toast.
    if (!self)
        co_return;
    // Done on failure as well, so that the rebuild below gives a still pending invitation its
    // handlers back for another try.
    self->m_responding.remove(id);
    governanceToast(self,
                    ok ? (accept ? tr("Invitation accepted") : tr("Invitation declined")) : tr("Couldn't respond to the invitation"),
                    ok ? MvTone::success : MvTone::danger);
    self->rebuild();
}

void SharedScreen::rebuild() {
    const std::shared_ptr<const AppLocalizations> l10n = l10nOf(this);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const bool narrow = _narrow();
    // Remembered so that resizeEvent can tell a crossing of the width limit from an ordinary
    // resize.
    m_shownNarrow = narrow;
    QPointer<SharedScreen> self(this);
    m_header->setSubtitle(narrow ? tr("Access and invitations.")
                                 : tr("What others shared with you, what you share, and your invitations."));

    const std::vector<ShareInvitation> received = _received();
    const std::vector<OwnedResource> owned = _owned();
    const std::vector<ShareInvitation> invitations =
        m_controller ? m_controller->pendingInvitations() : std::vector<ShareInvitation>{};
    const SharedTab tab = shownTab();

    governanceClearLayout(m_tabsSlot->layout());
    auto *tabs = new MvSegmented<int>;
    tabs->setObjectName(QStringLiteral("shared-tabs"));
    // Counts are taken before the search filter: with 5 shares received and 2 matching, the tab
    // says 5 and the section heading says 2. For the owned tab the unit is the resource and not
    // the share.
    const int receivedCount = int(received.size());
    const int ownedCount = int(owned.size());
    tabs->setSegments({{int(SharedTab::received), narrow ? l10n->calendarSharedTabReceivedShort(receivedCount)
                                                         : l10n->calendarSharedTabReceived(receivedCount)},
                       {int(SharedTab::owned), narrow ? l10n->calendarSharedTabOwnedShort(ownedCount)
                                                      : l10n->calendarSharedTabOwned(ownedCount)},
                       {int(SharedTab::invitations), l10n->calendarSharedTabInvitations(int(invitations.size()))}});
    tabs->setSelected(int(tab));
    tabs->setOnChanged([self](const int &value) {
        if (self)
            self->setTab(SharedTab(value));
    });
    static_cast<QHBoxLayout *>(m_tabsSlot->layout())->addWidget(tabs, 0, Qt::AlignLeft);
    static_cast<QHBoxLayout *>(m_tabsSlot->layout())->addStretch(1);

    governanceClearLayout(m_contentLayout);
    // There is no return after the error, so it stands above whatever rows the lists still hold.
    if (m_controller && m_controller->sharesError()) {
        auto *error = governanceText(*m_controller->sharesError(), MvText::small(QColor::fromRgba(kSharedErrorRed)));
        error->setObjectName(QStringLiteral("shared-error"));
        m_contentLayout->addWidget(error);
    }
    // The progress mark replaces the content only while both share lists are empty. During a
    // reload the existing rows stay visible instead of flickering away.
    if (m_controller && m_controller->sharesLoading() && m_controller->ownedShares().empty() &&
        m_controller->receivedShares().empty()) {
        m_contentLayout->addWidget(governanceProgress(), 0, Qt::AlignHCenter);
        return;
    }
    QList<QWidget *> rows;
    QString section;
    if (tab == SharedTab::received) {
        section = tr("Shared with me");
        for (const ShareInvitation &share : received) {
            const QString owner = shareOwnerLabel(share.owner(), l10n.get());
            // Lets a search by e-mail find an owner who is shown by name. Where the label already
            // is the e-mail, it merely occurs twice in the searched text.
            const QString email = share.owner() ? share.owner()->email().value_or(QString()) : QString();
            if (_matches(_title(share.resourceType(), share.resourceId(), share.resourceTitle()) + u' ' + owner + u' ' + email))
                rows.append(_receivedRow(share));
        }
    } else if (tab == SharedTab::owned) {
        section = tr("Shared by me");
        for (const OwnedResource &resource : owned) {
            QStringList emails;
            for (const ShareInvitation &share : resource.shares)
                emails.append(share.granteeEmail());
            // The people are joined into one text, so a match on one of them keeps the whole row
            // with all its chips.
            if (_matches(resource.title + u' ' + emails.join(u' ')))
                rows.append(_ownedRow(resource));
        }
    } else {
        section = tr("Pending invitations");
        for (const ShareInvitation &share : invitations) {
            // The owner's e-mail counts only where it is the owner's label.
            if (_matches(_title(share.resourceType(), share.resourceId(), share.resourceTitle()) + u' ' +
                         shareOwnerLabel(share.owner(), l10n.get())))
                rows.append(_invitationRow(share));
        }
    }
    if (!rows.isEmpty()) {
        auto *list = new MvListSection(section, QString::number(rows.size()), rows);
        list->setObjectName(QStringLiteral("shared-section"));
        m_contentLayout->addWidget(list);
        return;
    }
    MvListEmpty *empty = nullptr;
    // The query is tested first, because with a search active the lack of rows doesn't mean the
    // tab is empty. A query of spaces counts as none, as it does in _matches.
    if (!m_query.trimmed().isEmpty())
        empty = new MvListEmpty(kSharedSearchGlyph, tr("No results"), tr("Nothing matches your search."));
    else if (tab == SharedTab::invitations)
        empty = new MvListEmpty(kSharedInboxGlyph, tr("No pending invitations"), tr("You decide which resources to join."));
    else if (tab == SharedTab::owned)
        empty = new MvListEmpty(kSharedShareGlyph, tr("You aren't sharing anything"),
                                tr("Share a group from its menu to work with other people."));
    else
        empty = new MvListEmpty(kSharedReceivedGlyph, tr("Nothing has been shared with you yet"),
                                tr("When you accept an invitation, the resource will show up here with its owner and your role."));
    empty->setObjectName(QStringLiteral("shared-empty"));
    m_contentLayout->addWidget(empty);
    Q_UNUSED(palette);
}

void SharedScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Going from 800 to 700 px does nothing; going from 650 to 630 rebuilds once, and since
    // rebuild() stores the new state, shrinking further is quiet again.
    if (_narrow() != m_shownNarrow)
        rebuild();
}

void SharedScreen::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Some colours, such as that of the "Declined" text, are fixed when a row is built, so new
    // colours need new rows. The event may come while the constructor is still running;
    // m_contentLayout is the last member rebuild() depends on to be created, so once it is set the
    // others are too.
    if (event->type() == QEvent::PaletteChange && m_contentLayout)
        rebuild();
}

QWidget *makeSharedPage(WorkspaceFrame *frame, QWidget *parent) {
    // Without a frame or its controller there is no page at all, so the caller has to be ready for
    // a null result.
    if (!frame || !frame->controller())
        return nullptr;
    QPointer<WorkspaceFrame> owner(frame);
    // The screen knows nothing of tabs or group hosts; the frame's abilities reach it as these
    // callbacks. Each guards the frame with a QPointer, so a click after the frame has gone is
    // ignored.
    auto *screen = new SharedScreen(
        frame->controller(),
        [owner](const QString &groupId, const std::optional<QString> &sprint) {
            if (owner)
                owner->tabs().openFocus(groupId, sprint);
        },
        [owner](const TaskItem &task) {
            if (owner)
                owner->tabs().clickTask(task);
        },
        [owner](const TaskDocument &document) {
            if (owner)
                owner->tabs().clickDocument(document);
        },
        [owner](const TaskGroup &group) {
            if (owner)
                detach(showGroupShare(frameGroupHost(owner), group));
        },
        parent);
    return screen;
}

} // namespace zidurez
