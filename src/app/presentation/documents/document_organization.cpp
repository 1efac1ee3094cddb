/*
 * Shows the groups or tags linked to a document as a row of chips and lets its owner add, remove
 * or create them. No list of linked ids is held here: each rebuild reads them again from the
 * controller's documents. A user's change works out the complete new id list and hands it to
 * write(), which sends it as a document patch and records a failed list for the Retry action.
 * Controller changes, palette or parent changes and the start and end of a write all lead back to
 * rebuild(), which reconciles the existing widgets. Code that runs after a wait or from a callback
 * goes through a QPointer, since the field may be gone by then.
 */
#include "app/presentation/documents/document_organization.h"

#include "app/core/detach.h"
#include "app/core/secure_random.h"
#include "app/presentation/documents/tag_manager_dialog.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_combobox.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_row_status.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QRandomGenerator>

namespace zidurez {

namespace {

constexpr MvGlyph kAddGlyph{0xE13D};

QString organizationUntitled() { return QCoreApplication::translate("DocumentOrganizationField", "Untitled"); }

// The field area: a box that opens the panel when the document may be organised.
class FieldArea : public MvPressable {
public:
    explicit FieldArea(bool editable) : m_editable(editable) { setMinimumHeight(34); }
    void setEditable(bool editable) {
        // An unchanged value returns early, so the frequent calls from rebuild() cause no repaint.
        if (editable == m_editable) return;
        m_editable = editable;
        update();
    }

protected:
    void paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) override {
        p.setRenderHint(QPainter::Antialiasing);
        // The hover fill marks the area as clickable, so a read-only field does not get it; the
        // focus ring below is drawn regardless of editability.
        if (m_editable && (state.hovered || state.focusVisible)) {
            p.setPen(Qt::NoPen);
            p.setBrush(MvTokens::palette(this).hover);
            p.drawRoundedRect(rect, 8, 8);
        }
        mvFocusRing(p, rect, 8, state.focusVisible);
    }

private:
    bool m_editable;
};

} // namespace

// Any kind other than groups is named as tags, the same two-way split used throughout this file.
QString documentOrganizationKindName(DocumentOrganizationKind kind) {
    return kind == DocumentOrganizationKind::groups ? QStringLiteral("DocumentOrganizationKind.groups")
                                                    : QStringLiteral("DocumentOrganizationKind.tags");
}

DocumentOrganizationField::DocumentOrganizationField(ZidurezController *controller, QString documentId,
                                                     DocumentOrganizationKind kind, bool canEdit, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_documentId(std::move(documentId)), m_kind(kind), m_canEdit(canEdit) {
    setObjectName((kind == DocumentOrganizationKind::groups ? QStringLiteral("document-groups-")
                                                            : QStringLiteral("document-tags-")) +
                  m_documentId);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(4);
    // Passing this as the context ends the connection when the field is destroyed.
    if (controller)
        connect(controller, &ZidurezController::changed, this, [this] { rebuild(); });
    // m_row has to exist by now, because the first rebuild that finds the document puts the area
    // and the status into it.
    rebuild();
}

// Returns a copy of the document as the controller holds it now, or none when the controller is
// gone or the document is not in its list. Callers look it up again after a wait, since it may
// have changed or disappeared.
std::optional<TaskDocument> DocumentOrganizationField::liveDocument() const {
    if (!m_controller)
        return std::nullopt;
    // The held id is resolved at every lookup, so the comparison uses the id the controller gives
    // for it at this moment.
    const QString id = m_controller->resolveTaskId(m_documentId);
    for (const TaskDocument &document : m_controller->documents())
        if (document.id() == id)
            return document;
    return std::nullopt;
}

QStringList DocumentOrganizationField::currentIds() const {
    const std::optional<TaskDocument> document = liveDocument();
    if (!document)
        return {};
    // Tags that are not known read as an empty list here. editable() tells the two cases apart and
    // refuses the edit, so an unknown list is not replaced by one built from nothing.
    return m_kind == DocumentOrganizationKind::groups ? document->linkedGroupIds()
                                                      : document->tagIds().value_or(QStringList());
}

// Needs the document, the caller's permission, a signed-in user and a connection, then ownership
// and a known list. The null checks come first because the later lines dereference the document
// and the user.
bool DocumentOrganizationField::editable() const {
    const std::optional<TaskDocument> document = liveDocument();
    if (!document || !m_canEdit || !m_controller || !m_controller->user() || m_controller->offline())
        return false;
    const bool owner = document->userId() == m_controller->user()->id();
    // An empty but known list may be edited; one that was not supplied may not.
    const bool known = m_kind == DocumentOrganizationKind::groups ? document->linkedGroupIdsKnown()
                                                                  : document->tagIds().has_value();
    return owner && known;
}

QList<MvMenuItem> DocumentOrganizationField::options() const {
    QList<MvMenuItem> items;
    const std::optional<TaskDocument> document = liveDocument();
    if (!document || !m_controller)
        return items;
    const QColor faint = MvTokens::palette(this).textFaint;
    if (m_kind == DocumentOrganizationKind::groups) {
        for (const TaskGroup &group : m_controller->groups()) {
            // Offers only groups that belong to the document's owner.
            if (group.userId() != document->userId())
                continue;
            // An archived group stays in the list while it is linked, so that it can still be
            // unticked; once unlinked it is no longer offered.
            if (group.archived() == true && !document->linkedGroupIds().contains(group.id()))
                continue;
            MvMenuItem item = MvMenuItem::of(group.id(), group.title().isEmpty() ? organizationUntitled() : group.title());
            const QColor color = hexColor(group.color(), faint);
            // The item carries a function that makes a new dot on each call, with the colour
            // captured by value because the loop variable will be gone.
            item.leading = [color]() -> QWidget * { return mvComboDot(color); };
            items << item;
        }
    } else {
        for (const FocusTag &tag : m_controller->tags()) {
            // A tag without an owner is offered for any document; a tag with one must match the
            // document's owner.
            if (tag.userId() && *tag.userId() != document->userId())
                continue;
            MvMenuItem item = MvMenuItem::of(tag.id(), tag.name());
            const QColor color = tagColor(tag.color());
            item.leading = [color]() -> QWidget * { return mvComboDot(color); };
            items << item;
        }
    }
    return items;
}

// Replaces the whole list of the field's kind with ids, leaving the other kind out of the patch.
// Failure does not throw to the caller; it ends up in m_error and m_retryIds.
QCoro::Task<> DocumentOrganizationField::write(QStringList ids) {
    const std::optional<TaskDocument> document = liveDocument();
    if (!document || !editable())
        co_return;
    QPointer<DocumentOrganizationField> self(this);
    // Copied into the coroutine so that it can still be read after the wait without going through
    // the field.
    QPointer<ZidurezController> controller = m_controller;
    // A count rather than a flag: with two overlapping writes it goes 2, 1, 0, so the first to
    // finish does not end the busy state of the other.
    ++m_pendingWrites;
    m_error.reset();
    m_retryIds.reset();
    // Shows the pending write and clears the old error and Retry before the wait begins.
    rebuild();
    DocumentPatch patch;
    if (m_kind == DocumentOrganizationKind::groups)
        patch.linkedGroupIds = ids;
    else
        patch.tagIds = ids;
    bool ok = false;
    // An exception is treated like a false result, so the count below is still lowered and the
    // user gets a message.
    try {
        auto update = controller->updateDocumentFields(document->id(), patch);
        ok = co_await std::move(update);
    } catch (...) {
        ok = false;
    }
    // The field may have been destroyed during the wait; nothing of it may be touched before this
    // check.
    if (!self)
        co_return;
    --self->m_pendingWrites;
    if (!ok) {
        // Being offline has its own text; otherwise the controller's message is used, with a
        // general one when it has none.
        if (controller && controller->offline())
            self->m_error = tr("You're offline: the change wasn't saved.");
        else
            self->m_error = (controller ? controller->errorMessage() : std::nullopt).value_or(tr("Couldn't save the change."));
        // Keeps the complete list, not the single change, so Retry can pass it straight back to
        // write().
        self->m_retryIds = ids;
    }
    self->rebuild();
}

// Removes a linked id or appends an unlinked one. With [a, b], toggling a sends [b], and toggling
// c sends [a, b, c].
void DocumentOrganizationField::toggle(const QString &id) {
    if (!liveDocument() || !editable())
        return;
    QStringList ids = currentIds();
    const qsizetype at = ids.indexOf(id);
    if (at >= 0)
        ids.removeAt(at);
    else
        ids << id;
    // The write runs on its own; its outcome reaches the user through rebuild(), not through this
    // call.
    detach(write(ids));
}

// Drops several ids in a single write. With [a, x, b, y] and gone [x, y], it sends [a, b].
void DocumentOrganizationField::removeAll(const QStringList &gone) {
    if (!liveDocument() || !editable())
        return;
    QStringList ids;
    for (const QString &id : currentIds())
        if (!gone.contains(id))
            ids << id;
    detach(write(ids));
}

// Links an existing tag of that name if there is one, and otherwise creates it first. The text is
// taken by value because the coroutine outlives the callback that passes it.
QCoro::Task<> DocumentOrganizationField::createTag(QString text) {
    const QString name = text.trimmed();
    // m_creating turns away a second request while one creation is still waiting, and a name of
    // only spaces is ignored.
    if (m_creating || name.isEmpty() || !liveDocument() || !editable())
        co_return;
    const QString owner = liveDocument()->userId();
    // Names are compared trimmed and without regard to case, so typing " Work " finds the tag
    // "work" instead of creating another.
    const auto matching = [&](const FocusTag &tag) {
        return tag.name().trimmed().toLower() == name.toLower() && (!tag.userId() || *tag.userId() == owner);
    };
    std::optional<FocusTag> found;
    for (const FocusTag &tag : m_controller->tags())
        if (!found && matching(tag))
            found = tag;
    QPointer<DocumentOrganizationField> self(this);
    if (!found) {
        m_creating = true;
        m_error.reset();
        rebuild();
        const QStringList &colors = tagSwatchColors();
        // The upper bound is exclusive, so the index stays within the list; the list must not be
        // empty.
        const QString color = colors.at(int(QRandomGenerator::global()->bounded(colors.size())));
        bool created = false;
        try {
            auto create = m_controller->createWorkspaceTag(name, color);
            created = co_await std::move(create);
        } catch (...) {
            created = false;
        }
        if (!self)
            co_return;
        // The creation reports only success or failure, so the new tag's id is found by searching
        // the controller's tags by name. If it is not there, this counts as a failure even when
        // created is true.
        if (created && self->m_controller)
            for (const FocusTag &tag : self->m_controller->tags())
                if (matching(tag))
                    found = tag;
        // Reset after success and failure alike, or no further tag could be created from this
        // field.
        self->m_creating = false;
        if (!found)
            self->m_error = tr("Couldn't create the tag.");
        self->rebuild();
        if (!found || !self->liveDocument())
            co_return;
    }
    // toggle() would unlink a tag that is already on the document, so it is called only when the
    // id is absent.
    if (!self->currentIds().contains(found->id()))
        self->toggle(found->id());
}

QCoro::Task<> DocumentOrganizationField::open() {
    if (!liveDocument() || !editable())
        co_return;
    const bool groups = m_kind == DocumentOrganizationKind::groups;
    QPointer<DocumentOrganizationField> self(this);
    MvMultiComboOptions options;
    options.title = groups ? tr("Document groups") : tr("Document tags");
    options.searchHint = groups ? tr("Search groups…") : tr("Search or create a tag…");
    options.emptyText = groups ? tr("You have no groups to link") : tr("No tags yet. Type a name to create one.");
    // this-> is needed because the local variable options hides the method of the same name.
    options.items = this->options();
    options.listenable = m_controller.data();
    // Chosen items follow the order of the document's ids, not that of the option list. A linked
    // id with no matching option is left out here; rebuild() counts ids it cannot find among the
    // chips.
    const auto selection = [self]() {
        QList<MvMenuItem> chosen;
        if (!self)
            return chosen;
        const QList<MvMenuItem> all = self->options();
        for (const QString &id : self->currentIds())
            for (const MvMenuItem &item : all)
                if (item.value.toString() == id)
                    chosen << item;
        return chosen;
    };
    options.selection = selection;
    // Read anew on each call, so the open panel can pick up a tag just created.
    options.liveItems = [self]() { return self ? self->options() : QList<MvMenuItem>(); };
    options.onToggle = [self](const QVariant &value) {
        if (self)
            self->toggle(value.toString());
    };
    // Creation is offered for tags only, and only to a user who may manage them; without onCreate
    // the panel has no handler for new names.
    if (!groups && m_controller->canManageTags())
        options.onCreate = [self](const QString &text) {
            if (self)
                detach(self->createTag(text));
        };
    options.createLabel = [](const QString &text) -> std::optional<QString> {
        return tr("Create tag “%1”").arg(text);
    };
    auto panel = showMvMultiCombobox(this, std::move(options));
    co_await std::move(panel);
}

void DocumentOrganizationField::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Chip dots and the empty label take colours from the palette, which can also change with a
    // new parent, so both events need a rebuild.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        rebuild();
}

// Brings the widgets into line with the current state. It may be called at any time and often, so
// it updates existing widgets and creates or removes only what differs.
void DocumentOrganizationField::rebuild() {
    const std::optional<TaskDocument> document = liveDocument();
    // Without a document the field is hidden but its widgets are kept; a later rebuild that finds
    // the document shows them again.
    if (!document || !m_controller) {
        if (m_area) m_area->hide();
        if (m_status) m_status->hide();
        return;
    }
    const bool groups = m_kind == DocumentOrganizationKind::groups;
    const bool canChange = editable();
    const ZidurezPalette palette = MvTokens::palette(this);
    QPointer<DocumentOrganizationField> self(this);
    const auto openPanel = [self] {
        if (self)
            detach(self->open());
    };

    // The field is made once; its chips are kept by id, so a save, a sync change or a theme change
    // leaves the keyboard focus on the chip the user is on.
    if (!m_area) {
        auto *area = new FieldArea(canChange);
        area->setObjectName(groups ? QStringLiteral("document-groups-field") : QStringLiteral("document-tags-field"));
        m_area = area;
        m_wrap = new MvWrapLayout(area, 5, 5);
        m_wrap->setContentsMargins(8, 6, 8, 6);
        m_row->addWidget(area, 1);
        m_status = new MvRowStatus;
        m_status->setObjectName(groups ? QStringLiteral("document-groups-status") : QStringLiteral("document-tags-status"));
        m_status->setFixedHeight(34);
        m_status->setBusyLabel(tr("Saving…"));
        m_status->setTitle(groups ? tr("Groups") : tr("Tags"));
        m_status->setTone(MvTone::warning);
        m_status->setDelay(std::chrono::milliseconds(300));
        m_row->addWidget(m_status);
    }
    m_area->show();
    m_status->show();
    // The cast relies on m_area having been created as a FieldArea in the block above.
    auto *area = static_cast<FieldArea *>(m_area);
    area->setEditable(canChange);
    if (canChange) {
        area->setOnTap(openPanel);
        area->setSemanticsLabel(groups ? tr("Add group") : tr("Add tag"));
        area->setCursorShape(std::nullopt);
    } else {
        area->setOnTap(nullptr);
        area->setSemanticsLabel(QString());
        area->setCursorShape(Qt::ArrowCursor);
    }
    // The explanation appears only when the caller allowed editing but the signed-in user is not
    // the owner, or nobody is signed in. Other reasons for a read-only field give no tooltip.
    area->setToolTip(m_canEdit && (!m_controller->user() || document->userId() != m_controller->user()->id())
                         ? tr("Only the person who created the document can change its groups and tags.")
                         : QString());

    // Returns the chip kept under key, creating it on first use; name is set only at creation.
    const auto chip = [this](const QString &key, const QString &name) {
        MvChip *found = m_chips.value(key);
        if (!found) {
            found = new MvChip(QString(), m_area);
            found->setObjectName(name);
            found->setTone(MvTone::neutral);
            m_chips.insert(key, found);
        }
        return found;
    };
    const auto dot = [this](MvChip *target, const QString &key, const QColor &color) {
        // contains() is needed because value() gives an invalid QColor for an absent key, which
        // would equal an invalid colour and leave a new chip without its dot.
        if (m_dotColors.value(key) == color && m_dotColors.contains(key)) return;
        m_dotColors.insert(key, color);
        target->setLeading(new MvColorDot(color, 8));
    };
    // Collects the widgets wanted this time, in display order; clean-up and layout below both work
    // from it.
    QList<QWidget *> order;
    QStringList missing;
    for (const QString &id : currentIds()) {
        QString label;
        QColor color;
        bool known = false;
        if (groups) {
            for (const TaskGroup &group : m_controller->groups())
                if (group.id() == id) {
                    known = true;
                    label = group.title().isEmpty() ? organizationUntitled() : group.title();
                    color = hexColor(group.color(), palette.textFaint);
                }
        } else {
            for (const FocusTag &tag : m_controller->tags())
                if (tag.id() == id) {
                    known = true;
                    label = tag.name();
                    color = tagColor(tag.color());
                }
        }
        // The document links an id that the controller's list does not contain. Such ids share one
        // summary chip instead of showing a raw id.
        if (!known) {
            missing << id;
            continue;
        }
        // The prefix keeps document ids apart from the fixed keys, so an id that happened to be
        // "add" or "missing" would not take over that chip.
        const QString key = QStringLiteral("id:") + id;
        MvChip *item = chip(key, (groups ? QStringLiteral("document-group-chip-") : QStringLiteral("document-tag-chip-")) + id);
        item->setLabel(label);
        dot(item, key, color);
        if (canChange) {
            item->setOnTap(openPanel);
            // The id is captured by value, as the chip outlives this loop; the handler is set
            // again at each rebuild.
            item->setOnRemove([self, id] {
                if (self)
                    self->toggle(id);
            });
        } else {
            item->setOnTap(nullptr);
            item->setOnRemove(nullptr);
        }
        order << item;
    }
    if (!missing.isEmpty()) {
        // Three unknown groups give "3 groups you can't access"; a single one has its own wording.
        const int n = int(missing.size());
        const QString label = groups ? (n == 1 ? tr("1 group you can't access") : tr("%1 groups you can't access").arg(n))
                                     : (n == 1 ? tr("1 tag you can't access") : tr("%1 tags you can't access").arg(n));
        const QString key = QStringLiteral("missing");
        MvChip *item = chip(key, groups ? QStringLiteral("document-group-chip-missing") : QStringLiteral("document-tag-chip-missing"));
        item->setLabel(label);
        dot(item, key, palette.textFaint);
        if (canChange) {
            item->setOnTap(openPanel);
            // Removing this chip unlinks every id it stood for at this rebuild, in one write.
            item->setOnRemove([self, missing] {
                if (self)
                    self->removeAll(missing);
            });
        } else {
            item->setOnTap(nullptr);
            item->setOnRemove(nullptr);
        }
        order << item;
    }
    if (canChange) {
        MvChip *add = chip(QStringLiteral("add"), groups ? QStringLiteral("document-groups-add") : QStringLiteral("document-tags-add"));
        add->setLabel(groups ? tr("Add group") : tr("Add tag"));
        add->setIcon(kAddGlyph);
        add->setOnTap(openPanel);
        // The add chip goes last, after the linked and the inaccessible ones.
        order << add;
    } else if (currentIds().isEmpty()) {
        if (!m_none) {
            m_none = new MvTextLabel(QString(), m_area);
        }
        m_none->setText(groups ? tr("No groups") : tr("No tags"));
        m_none->setStyle(MvText::small(palette.textFaint));
        order << m_none;
    }
    // Chips of ids no longer on the document go; the rest keep their widgets.
    for (auto it = m_chips.begin(); it != m_chips.end();) {
        if (order.contains(it.value())) {
            ++it;
            continue;
        }
        // Hidden at once but deleted later, because a handler of this very chip may still be on
        // the call stack.
        it.value()->hide();
        it.value()->deleteLater();
        // The remembered colour must go with the chip; otherwise a new chip for the same key would
        // be taken to have its dot already.
        m_dotColors.remove(it.key());
        it = m_chips.erase(it);
    }
    // The empty label is kept for reuse, not deleted like the chips.
    if (m_none && !order.contains(m_none)) m_none->hide();
    QList<QWidget *> placed;
    for (int i = 0; i < m_wrap->count(); ++i)
        if (QWidget *w = m_wrap->itemAt(i)->widget()) placed << w;
    // The layout is refilled only when the widgets or their order differ. Deleting a layout item
    // does not delete its widget, so the chips survive the move.
    if (placed != order) {
        while (QLayoutItem *item = m_wrap->takeAt(0)) delete item;
        for (QWidget *w : order) m_wrap->addWidget(w);
    }
    for (QWidget *w : order) w->show();

    m_status->setBusy(busy());
    const bool uncertain = !m_controller->uncertainActions().empty();
    std::optional<QString> message = m_error;
    // While the controller has actions of uncertain outcome, the error also asks for a review, and
    // Retry is withheld below.
    if (message && uncertain)
        *message += QStringLiteral("\n") +
                    tr("Refresh and review your documents and any duplicates before allowing another attempt.");
    m_status->setMessage(message);
    QList<MvRowStatusAction> actions;
    // Retry needs a failed list, no write in progress, no uncertain action and no guarded action
    // running.
    if (m_retryIds && !busy() && !uncertain && !m_controller->guardedActionRunning()) {
        // Copied for the handler, because write() clears m_retryIds as it starts.
        const QStringList ids = *m_retryIds;
        actions << MvRowStatusAction{tr("Retry"), [self, ids] {
                                         if (self)
                                             detach(self->write(ids));
                                     }};
    }
    m_status->setActions(actions);
}

} // namespace zidurez
