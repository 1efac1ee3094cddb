/*
 * Lets the user edit a document's title, status, urgency, favourite mark and links in a dialog,
 * and saves the edits without a save button. An edit is first written as a local draft, then
 * handed as a JSON snapshot to an autosaver, whose save step sends only what differs from a base
 * document. That base and the newest draft write live in a Core shared with the save step, so a
 * save can finish after the form is gone. Order matters: the stored draft is read before edits are
 * written, and a running draft write ends before the draft is deleted. When the document changes
 * elsewhere, an untouched form takes over the new copy, while a form with edits holds its saves
 * until the user has confirmed a comparison.
 */
#include "app/presentation/documents/document_forms.h"

#include "app/presentation/common/feature_widgets.h"

#include "app/core/clock.h"
#include "app/core/system_clock.h"
#include "app/core/detach.h"
#include "app/models/structure.h"
#include "app/models/task_item.h"
#include "app/presentation/task_tools/notes_thread.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_autosave.h"
#include "app/ui/mv_bare_scroll.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_expansion.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"
#include "app/presentation/ui/zidurez_icon.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zidurez {

using features::clearLayout;
using features::textLabel;

namespace {

constexpr MvGlyph kStarGlyph{0xE176};
constexpr MvGlyph kStarOffGlyph{0xE2B0};
constexpr MvGlyph kCloseGlyph{0xE1B2};
constexpr MvGlyph kDocumentFormsSearchGlyph{0xE151};
const QString kOrganizeIcon = QStringLiteral("folder");
constexpr MvGlyph kStatusGlyph{0xE345};
constexpr MvGlyph kUrgencyGlyph{0xE0D1};
const QString kNotesIcon = QStringLiteral("message-square");
const QString kContentIcon = QStringLiteral("file-text");
// These two colours are fixed ARGB values rather than palette entries, so the messages painted
// with them look the same under each theme.
constexpr QRgb kDanger = 0xFFD0443A;
constexpr QRgb kWarning = 0xFFC98A1B;
// The kind under which drafts are stored. Reading, writing and discarding must all use the same
// one together with the document id, or a draft would be written in one place and looked for in
// another.
const QString kDraftKind = QStringLiteral("document");


// Takes the list by value so that sorting leaves the caller's order alone. Sorted ids make two
// snapshots equal as text when they hold the same ids: "b, a" and "a, b" both become ["a","b"].
Json sortedIds(QStringList ids) {
    std::sort(ids.begin(), ids.end());
    Json list = Json::array();
    for (const QString &id : ids)
        list.push_back(id.toStdString());
    return list;
}

// Keeps the order in which the ids were chosen. It serves the draft, which should bring the form
// back as the user left it, while snapshots use sortedIds() because they are compared.
Json idList(const QStringList &ids) {
    Json list = Json::array();
    for (const QString &id : ids)
        list.push_back(id.toStdString());
    return list;
}

// Reads ids from stored JSON without trusting its shape: elements that aren't strings are skipped
// and a repeated id is kept once, at its first place. For example ["b","a","b",3] gives b, a.
QStringList textList(const Json &value) {
    QStringList ids;
    for (const Json &element : value)
        if (element.is_string()) {
            const QString id = toQString(element.get<std::string>());
            if (!ids.contains(id))
                ids << id;
        }
    return ids;
}

// Builds the one form in which the form's values and a document's values are compared, both as
// text. Each key is written even when it has no value (customStatusId becomes null), so the texts
// differ only where a value differs. patchFromSnapshot() reads the same keys, so a key renamed
// here must be renamed there.
Json snapshotOf(const QString &title, const QString &status, const std::optional<QString> &customStatusId,
                const QString &urgency, bool favorite, const QStringList &groups, const QStringList &tasks,
                const QStringList &tags) {
    Json map = Json::object();
    map["title"] = title.toStdString();
    map["status"] = status.toStdString();
    map["customStatusId"] = customStatusId ? Json(customStatusId->toStdString()) : Json(nullptr);
    map["urgency"] = urgency.toStdString();
    map["isFavorite"] = favorite;
    map["linkedGroupIds"] = sortedIds(groups);
    map["linkedTaskIds"] = sortedIds(tasks);
    map["tagIds"] = sortedIds(tags);
    return map;
}

// The stored list holds the same ids as the set: as many distinct ids, all of them chosen.
bool sameIds(const QStringList &chosen, const std::optional<QStringList> &stored) {
    // A missing stored list counts as different from any choice, even an empty one. The callers
    // therefore check first that the document carries the field, or an unknown list would be sent
    // as a change.
    if (!stored)
        return false;
    const QSet<QString> distinct(stored->begin(), stored->end());
    const QSet<QString> set(chosen.begin(), chosen.end());
    return set == distinct;
}

// Turns a stored status into its translated name. A value outside the three known ones, including
// the empty text that reviewPanel() passes for a document without a status, reads "No data".
QString statusLabel(const QString &status) {
    if (status == u"pending")
        return QCoreApplication::translate("DocumentMetadataForm", "Pending");
    if (status == u"in_progress")
        return QCoreApplication::translate("DocumentMetadataForm", "In progress");
    if (status == u"completed")
        return QCoreApplication::translate("DocumentMetadataForm", "Completed");
    return QCoreApplication::translate("DocumentMetadataForm", "No data");
}

// Works as statusLabel() does, for the four urgencies. rebuild() also uses it to name the entries
// of its urgency menu, so a new level needs both a branch here and an entry there.
QString urgencyLabel(const QString &urgency) {
    if (urgency == u"low")
        return QCoreApplication::translate("DocumentMetadataForm", "Low");
    if (urgency == u"medium")
        return QCoreApplication::translate("DocumentMetadataForm", "Medium");
    if (urgency == u"high")
        return QCoreApplication::translate("DocumentMetadataForm", "High");
    if (urgency == u"critical")
        return QCoreApplication::translate("DocumentMetadataForm", "Critical");
    return QCoreApplication::translate("DocumentMetadataForm", "No data");
}


// Passes the action on as it is. Callers hand in an empty function when the button must do nothing
// at the moment, for example while a discard is running.
MvButton *ghost(const QString &label, const QString &name, std::function<void()> action) {
    return features::button(label, MvButtonVariant::ghost, name, std::move(action));
}


// The autosaver is held by value in the coroutine's frame, so it stays alive until the flush has
// ended even if the form closes or replaces its autosaver meanwhile. The two helpers below rely on
// the same ownership.
QCoro::Task<> flushSaver(std::shared_ptr<TextAutosaver> saver) {
    auto flush = saver->flush();
    co_await std::move(flush);
}

QCoro::Task<> suspendSaver(std::shared_ptr<TextAutosaver> saver) {
    auto suspend = saver->suspend();
    co_await std::move(suspend);
}

// Suspends before closing. Closing alone would let a pending save go out, and this autosaver's
// values belong to a base that the form has already replaced.
QCoro::Task<> retireSaver(std::shared_ptr<TextAutosaver> saver) {
    auto suspend = saver->suspend();
    co_await std::move(suspend);
    saver->close();
}

// A missing key and a value of another type both read as an empty string, so a malformed snapshot
// doesn't throw here.
QString textOf(const Json &map, const char *key) {
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? toQString(it->get<std::string>()) : QString();
}

// Like textOf(), answers empty for a missing or mistyped value. An empty answer can therefore also
// mean "not there", which is why patchFromSnapshot() looks at the base document to decide whether
// a list takes part at all.
QStringList idsOf(const Json &map, const char *key) {
    const auto it = map.find(key);
    return it != map.end() && it->is_array() ? textList(*it) : QStringList();
}

// The changed fields of a form snapshot against the base document.
DocumentPatch patchFromSnapshot(const Json &snapshot, const TaskDocument &base, bool owner, std::optional<QString> title) {
    // A field goes into the patch only if the base carries it and the value differs. A field the
    // base lacks is unknown rather than empty, and the form shows a default for it; sending that
    // default would overwrite something the user never saw. Example: base status "pending",
    // urgency unknown, snapshot "completed" and "low" give a patch with the status alone.
    DocumentPatch patch;
    // The title is decided by the caller, and no value means it stays as it is.
    patch.title = std::move(title);
    const QString status = textOf(snapshot, "status");
    if (base.status() && *base.status() != status)
        patch.status = status;
    const auto custom = snapshot.find("customStatusId");
    const std::optional<QString> customStatusId =
        custom != snapshot.end() && custom->is_string() ? std::optional<QString>(toQString(custom->get<std::string>()))
                                                        : std::nullopt;
    // Clearing a custom status needs its own flag, because an empty optional in the patch already
    // means "unchanged". From "c1" to "c2" sets customStatusId to "c2"; from "c1" to none sets
    // clearCustomStatus.
    if (customStatusId != base.customStatusId()) {
        if (customStatusId)
            patch.customStatusId = customStatusId;
        else
            patch.clearCustomStatus = true;
    }
    const QString urgency = textOf(snapshot, "urgency");
    if (base.urgency() && *base.urgency() != urgency)
        patch.urgency = urgency;
    const auto favorite = snapshot.find("isFavorite");
    const bool isFavorite = favorite != snapshot.end() && favorite->is_boolean() && favorite->get<bool>();
    if (base.isFavorite() && *base.isFavorite() != isFavorite)
        patch.isFavorite = isFavorite;
    const QStringList groups = idsOf(snapshot, "linkedGroupIds");
    // Linked groups are sent only by the document's owner. rebuild() hides the group list under
    // the same two conditions, so what can't be edited isn't sent either.
    if (owner && base.linkedGroupIdsKnown() && !sameIds(groups, base.linkedGroupIds()))
        patch.linkedGroupIds = groups;
    const QStringList tasks = idsOf(snapshot, "linkedTaskIds");
    if (base.linkedTaskIds() && !sameIds(tasks, base.linkedTaskIds()))
        patch.linkedTaskIds = tasks;
    const QStringList tags = idsOf(snapshot, "tagIds");
    if (base.tagIds() && !sameIds(tags, base.tagIds()))
        patch.tagIds = tags;
    return patch;
}

// A rounded fill of one palette colour, read when painted so it follows the theme.
class RoundedFill : public QWidget {
public:
    // The colour source is a plain function pointer, so only a lambda without captures can be
    // passed. It gets the widget itself and is called on each paint.
    RoundedFill(QColor (*fill)(const QWidget *), double radius, QWidget *parent = nullptr)
        : QWidget(parent), m_fill(fill), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill(this));
        p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    QColor (*m_fill)(const QWidget *);
    double m_radius;
};

// A card of the form's body: the raised surface, radius 12.
class FormCard : public RoundedFill {
public:
    FormCard() : RoundedFill([](const QWidget *w) { return MvTokens::palette(w).surfaceAlt; }, 12) {}
};

// The organisation card's mark: its icon in the accent colour on a soft accent tile.
class AccentTile : public RoundedFill {
public:
    explicit AccentTile(const QString &icon)
        : RoundedFill([](const QWidget *w) { return MvTokens::palette(w).accentSoft(); }, 8) {
        setFixedSize(30, 30);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ZidurezIcon(icon, 16, MvTokens::palette(this).accent), 0, Qt::AlignCenter);
    }
};

} // namespace

// The values the form edits are copied out of the document into members, while the document itself
// goes into the shared Core as the base for patches. Edits change the members alone; the base
// moves only when a save succeeds, a remote copy is adopted or a review is confirmed.
DocumentMetadataForm::DocumentMetadataForm(ZidurezController *controller, TaskDocument document, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_core(std::make_shared<Core>(Core{document, {}, {}})),
      m_documentId(document.id()) {
    setObjectName(QStringLiteral("document-metadata-form"));
    // These defaults for missing fields must match those in documentSnapshot(). If they differed,
    // a form nobody has touched would already look edited, and controllerChanged() would refuse to
    // adopt remote copies.
    m_status = document.status().value_or(QStringLiteral("pending"));
    m_urgency = document.urgency().value_or(QStringLiteral("low"));
    m_customStatusId = document.customStatusId();
    m_favorite = document.isFavorite().value_or(false);
    m_groupIds = document.linkedGroupIds();
    m_taskIds = document.linkedTaskIds().value_or(QStringList());
    m_tagIds = document.tagIds().value_or(QStringList());
    m_title = new MvTextController(document.title(), this);
    // Comes before buildFrame(), which ends in rebuild(), and that reads the autosaver's status
    // for the footer. The title controller above is needed by buildFrame() too, since the title
    // field is bound to it.
    newAutosaver(documentSnapshot(document));
    buildFrame();
    if (controller)
        connect(controller, &ZidurezController::changed, this, [this] { controllerChanged(); });
    // Starts last, when the widgets and the autosaver exist, because the end of the read rebuilds
    // the screen and may save at once.
    detach(restoreDraft());
}

DocumentMetadataForm::~DocumentMetadataForm() { close(); }

// Can be called more than once; the destructor calls it as well. The flag is set before anything
// else because the coroutines check it after each wait and then leave the form alone.
void DocumentMetadataForm::close() {
    if (m_closed)
        return;
    m_closed = true;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    // A pending save is still carried out as the autosaver retires, unless it was suspended.
    if (m_autosaver)
        m_autosaver->close();
}

// Makes an autosaver whose starting point is the given snapshot, meaning the state that counts as
// already saved. It is called at construction and again by reviewed(), which needs a new starting
// point.
void DocumentMetadataForm::newAutosaver(const QString &saved) {
    MvEnvironment *env = MvEnvironment::of(this);
    TextAutosaverRegistry *registry = env ? &env->autosavers() : nullptr;
    Clock *clock = env && m_controller ? &env->clock() : nullptr;
    if (!registry) {
        // Outside an MvEnvironment the form brings its own registry and, below, its own clock.
        // Both are made once and reused when a later call replaces the autosaver.
        if (!m_ownRegistry)
            m_ownRegistry = std::make_unique<TextAutosaverRegistry>();
        registry = m_ownRegistry.get();
    }
    if (!clock) {
        if (!m_ownClock)
            m_ownClock = std::make_unique<SystemClock>();
        clock = m_ownClock.get();
    }
    // The save step gets copies and guarded pointers instead of "this", because the autosaver may
    // run it after the form is destroyed. The Core is shared, so the step still has the base
    // document to compare with.
    QPointer<DocumentMetadataForm> self(this);
    QPointer<ZidurezController> controller = m_controller;
    const QString id = m_documentId;
    std::shared_ptr<Core> core = m_core;
    m_autosaver = TextAutosaver::create(
        saved,
        [self, core, controller, id](QString snapshot) { return saveStep(self, core, controller, id, std::move(snapshot)); },
        *registry, *clock);
    // Retry and "Discard draft" follow the autosaver's status, which changes after the save step
    // has answered.
    connect(&m_autosaver->status(), &AutosaveStatusValue::changed, this, [this] {
        if (!m_closed && m_frame && m_frame->isVisible()) refreshFooter();
    });
}

// ---- values -------------------------------------------------------------------------------------

QString DocumentMetadataForm::titleText() const { return m_title->text(); }

const QStringList &DocumentMetadataForm::ids(Section section) const {
    switch (section) {
    case Section::tags:
        return m_tagIds;
    case Section::tasks:
        return m_taskIds;
    case Section::groups:
        return m_groupIds;
    }
    return m_tagIds;
}

// Whose tags, tasks, groups and custom statuses are offered: those of the document's owner, or of
// the signed-in user if the document names no owner. For a document shared by someone else this is
// that other person, not the user at the screen.
QString DocumentMetadataForm::ownerId() const {
    if (!m_core->document.userId().isEmpty())
        return m_core->document.userId();
    return m_controller && m_controller->user() ? m_controller->user()->id() : QString();
}

// A title of nothing but spaces falls back to the base document's title, so clearing the field
// doesn't save an empty title. With the base "Plan", typing "  " gives "Plan" and typing " Trip "
// gives "Trip".
QString DocumentMetadataForm::formTitle() const {
    const QString trimmed = m_title->text().trimmed();
    return trimmed.isEmpty() ? m_core->document.title() : trimmed;
}

// The values as they would be saved, with the title trimmed and the ids sorted. The autosaver,
// controllerChanged() and saveStep() all compare this text, so picking a tag and removing it again
// leads back to the same snapshot.
QString DocumentMetadataForm::formSnapshot() const {
    return toQString(jsonText(snapshotOf(formTitle(), m_status, m_customStatusId, m_urgency, m_favorite,
                                                      m_groupIds, m_taskIds, m_tagIds)));
}

// The same text for a document, with the constructor's defaults for missing fields. Equal to
// formSnapshot() it means that the form holds no edits against that document.
QString DocumentMetadataForm::documentSnapshot(const TaskDocument &document) {
    return toQString(jsonText(snapshotOf(document.title(), document.status().value_or(QStringLiteral("pending")),
                               document.customStatusId(), document.urgency().value_or(QStringLiteral("low")),
                               document.isFavorite().value_or(false), document.linkedGroupIds(),
                               document.linkedTaskIds().value_or(QStringList()),
                               document.tagIds().value_or(QStringList()))));
}

// Looks the document up in the controller's current list and returns a copy. The id is resolved
// first and either the resolved or the original id may match, so the form still finds its document
// if the id it was opened with has been replaced. It is empty without a controller or once the
// document has left the list.
std::optional<TaskDocument> DocumentMetadataForm::liveCopy() const {
    if (!m_controller)
        return std::nullopt;
    const QString id = m_controller->resolveId(m_documentId);
    for (const TaskDocument &document : m_controller->documents())
        if (document.id() == id || document.id() == m_documentId)
            return document;
    return std::nullopt;
}

bool DocumentMetadataForm::available() const {
    return m_controller && m_controller->user() && m_controller->canEditDocument(m_documentId);
}

// Compares time stamps for equality only, not for which is later. While a save runs the answer is
// no, since the save itself can change the stamp in the controller before the base in the Core has
// followed.
bool DocumentMetadataForm::remoteChanged() const {
    const std::optional<TaskDocument> copy = liveCopy();
    return copy && copy->updatedAt() != m_core->document.updatedAt() && m_autosaver->statusValue() != AutosaveStatus::saving;
}

// Decides whether an edit may go to the autosaver. It may not until the draft has been read, nor
// while the draft is unreadable or was made against another version of the document; the edit then
// stays in the draft alone.
bool DocumentMetadataForm::canAutosave() const {
    if (m_restoring || m_draftReadFailed || m_draftConflict)
        return false;
    // Edits made during a save must still reach the autosaver. The stamp test below could turn
    // them away, because the live copy may already carry the new stamp while the base still has
    // the old one.
    if (m_autosaver->statusValue() == AutosaveStatus::saving)
        return true;
    const std::optional<TaskDocument> copy = liveCopy();
    // Equal stamps mean that the base is the version the controller holds now. If they differ, a
    // save would compare against old values, so it waits until the copy is adopted or reviewed.
    return copy && copy->updatedAt() == m_core->document.updatedAt() && m_controller->canEditDocument(m_documentId);
}

DocumentPatch DocumentMetadataForm::metadataPatch(std::optional<QString> title) const {
    return patchFromSnapshot(Json::parse(formSnapshot().toStdString()), m_core->document, ownsDocument(m_controller, m_core->document),
                             std::move(title));
}

bool DocumentMetadataForm::ownsDocument(const ZidurezController *controller, const TaskDocument &document) {
    return controller && controller->user() && controller->user()->id() == document.userId();
}

// Unlike formSnapshot(), this keeps the title exactly as typed and the ids in chosen order, so a
// half-typed title survives closing the form. restoreDraft() reads these same keys.
Json DocumentMetadataForm::draftFields() const {
    Json fields = Json::object();
    fields["title"] = m_title->text().toStdString();
    fields["status"] = m_status.toStdString();
    fields["customStatusId"] = m_customStatusId ? Json(m_customStatusId->toStdString()) : Json(nullptr);
    fields["urgency"] = m_urgency.toStdString();
    fields["isFavorite"] = m_favorite;
    fields["linkedGroupIds"] = idList(m_groupIds);
    fields["linkedTaskIds"] = idList(m_taskIds);
    fields["tagIds"] = idList(m_tagIds);
    return fields;
}

// Names the version of the document the draft was made against. A base restored with the draft is
// written back unchanged until a save, an adopted copy or a review clears it. With the current
// stamp in its place, a conflicting draft would look up to date the next time the form is opened,
// and the comparison would be skipped.
Json DocumentMetadataForm::draftBase() const {
    if (m_core->restoredBase)
        return *m_core->restoredBase;
    Json base = Json::object();
    base["updatedAt"] = m_core->document.updatedAt() ? Json(m_core->document.updatedAt()->toStdString()) : Json(nullptr);
    return base;
}

// ---- the draft and the saves --------------------------------------------------------------------

QCoro::Task<> DocumentMetadataForm::restoreDraft() {
    // The form may be destroyed during the read, so everything after the wait goes through this
    // guarded pointer instead of "this".
    QPointer<DocumentMetadataForm> self(this);
    QPointer<ZidurezController> controller = m_controller;
    if (!controller)
        co_return;
    std::optional<Json> draft;
    try {
        auto read = controller->getEntityFormDraft(kDraftKind, m_documentId);
        draft = co_await std::move(read);
    } catch (...) {
        draft.reset();
    }
    if (!self || self->m_closed)
        co_return;
    // A failed read must not pass for "no draft": the stored one could then be overwritten. With
    // this flag set the fields are disabled, saving is off and rebuild() shows a row to try again.
    self->m_draftReadFailed = controller && controller->entityDraftError().has_value() &&
                              !controller->entityDraftError()->isEmpty();
    // Each field is taken only if it is present with the expected type; otherwise the form keeps
    // the document's value. A damaged or partial draft thus restores what can be read.
    if (draft && draft->is_object() && draft->contains("fields") && (*draft)["fields"].is_object()) {
        const Json &fields = (*draft)["fields"];
        if (fields.contains("title") && fields["title"].is_string())
            self->m_title->setText(toQString(fields["title"].get<std::string>()));
        if (fields.contains("status") && fields["status"].is_string())
            self->m_status = toQString(fields["status"].get<std::string>());
        if (fields.contains("urgency") && fields["urgency"].is_string())
            self->m_urgency = toQString(fields["urgency"].get<std::string>());
        // Here null has a meaning of its own: the user removed the custom status. Only a missing
        // key leaves the document's value in place.
        if (fields.contains("customStatusId"))
            self->m_customStatusId = fields["customStatusId"].is_string()
                                         ? std::optional<QString>(toQString(fields["customStatusId"].get<std::string>()))
                                         : std::nullopt;
        if (fields.contains("isFavorite") && fields["isFavorite"].is_boolean())
            self->m_favorite = fields["isFavorite"].get<bool>();
        if (fields.contains("linkedGroupIds") && fields["linkedGroupIds"].is_array())
            self->m_groupIds = textList(fields["linkedGroupIds"]);
        if (fields.contains("linkedTaskIds") && fields["linkedTaskIds"].is_array())
            self->m_taskIds = textList(fields["linkedTaskIds"]);
        if (fields.contains("tagIds") && fields["tagIds"].is_array())
            self->m_tagIds = textList(fields["tagIds"]);
        const bool hasBase = draft->contains("base") && (*draft)["base"].is_object();
        if (hasBase)
            self->m_core->restoredBase = (*draft)["base"];
        const Json *updatedAt = hasBase && (*draft)["base"].contains("updatedAt") ? &(*draft)["base"]["updatedAt"] : nullptr;
        const std::optional<QString> baseStamp =
            updatedAt && updatedAt->is_string() ? std::optional<QString>(toQString(updatedAt->get<std::string>()))
                                                : std::nullopt;
        // A draft without a base can't be matched to a version, so it counts as a conflict.
        // Otherwise the stamps must be equal: a draft based on "T1" conflicts with a document at
        // "T2", while two missing stamps agree.
        self->m_draftConflict = !hasBase || baseStamp != self->m_core->document.updatedAt();
    }
    // Lifted only after the draft's values and the conflict flag are set. Until then
    // persistDraft() and canAutosave() both refuse, so the document's values can't replace the
    // draft being read.
    self->m_restoring = false;
    self->rebuild();
    // Sends a restored draft at once when it has no conflict. With one, canAutosave() says no and
    // the values wait for the review.
    self->autosave(false);
}

// The common end of each change except typing in the title. The draft comes first so that its
// write is recorded in the Core before a save can start; saveStep() waits for that write before it
// deletes the draft. rebuild() comes last, to show the new values and state.
void DocumentMetadataForm::edited(bool debounced) {
    persistDraft();
    autosave(debounced);
    rebuild();
}

// Runs one draft write to its end and reports a failure in the form. The parameters are held by
// value, so the write can finish without the form.
QCoro::Task<> DocumentMetadataForm::trackDraftWrite(QCoro::Task<bool> write, SharedCompletion<void> done,
                                                    QPointer<DocumentMetadataForm> self) {
    bool ok = false;
    try {
        ok = co_await std::move(write);
    } catch (...) {
        ok = false;
    }
    // Completed after a failure as well. saveStep() and discardDraft() wait for this signal, and a
    // write that failed without giving it would leave them waiting for good.
    done.complete();
    if (!ok && self && !self->m_closed) {
        const std::optional<QString> error = self->m_controller ? self->m_controller->errorMessage() : std::nullopt;
        self->m_message = error.value_or(tr("Couldn't save the draft."));
        self->rebuild();
    }
}

void DocumentMetadataForm::persistDraft() {
    // Refuses while the stored draft is being read, and while a discard is under way, when a new
    // write could bring back the draft being deleted.
    if (m_restoring || m_busy || !m_controller)
        return;
    // The signal is stored in the Core before the write starts, replacing the one before it.
    // Whoever deletes the draft waits for the write recorded here.
    SharedCompletion<void> done;
    m_core->draftWrite = done;
    auto write = m_controller->saveEntityFormDraft(kDraftKind, m_documentId, draftFields(), draftBase());
    detach(trackDraftWrite(std::move(write), done, QPointer<DocumentMetadataForm>(this)));
}

void DocumentMetadataForm::autosave(bool debounced) {
    if (!canAutosave())
        return;
    // Gives the autosaver the newest snapshot, and leaves the waiting to it if the edit is
    // debounced. Typing uses that delay; a single choice such as a status is flushed right away.
    m_autosaver->edit(formSnapshot());
    if (!debounced)
        detach(flushSaver(m_autosaver));
}

// The autosaver's save step. It works from the saved snapshot and the shared base, so a save that
// the retiring autosaver still carries out after the form closed is made, and deletes the draft.
QCoro::Task<bool> DocumentMetadataForm::saveStep(QPointer<DocumentMetadataForm> self, std::shared_ptr<Core> core,
                                                 QPointer<ZidurezController> controller, QString documentId,
                                                 QString snapshot) {
    if (!controller)
        co_return false;
    // Parsed without exceptions: unreadable text gives a value that isn't an object, and the step
    // answers false before anything is sent.
    const Json values = Json::parse(snapshot.toStdString(), nullptr, false);
    if (!values.is_object())
        co_return false;
    // The title is sent only if it changed. An unset title in the patch leaves the document's
    // title untouched.
    const QString title = textOf(values, "title");
    const std::optional<QString> sentTitle =
        title == core->document.title() ? std::nullopt : std::optional<QString>(title);
    // The patch is worked out when the save runs rather than when the edit was made. After an
    // earlier save has moved the base forward, only what is still different goes out.
    const DocumentPatch patch = patchFromSnapshot(values, core->document, ownsDocument(controller, core->document), sentTitle);
    bool ok = false;
    try {
        auto write = controller->updateDocumentFields(documentId, patch);
        ok = co_await std::move(write);
    } catch (...) {
        ok = false;
    }
    // A failed save leaves both the draft and the base as they are. The edits are still stored,
    // and a retry works out the same differences again.
    if (!ok) {
        if (self && !self->m_closed) {
            if (controller && controller->offline())
                self->m_saveError = tr("You're offline: the change wasn't saved.");
            else
                self->m_saveError =
                    (controller ? controller->errorMessage() : std::nullopt).value_or(tr("Couldn't save the document."));
            self->rebuild();
        }
        co_return false;
    }
    // The controller may have gone during the wait, so it is tested again. Its copy of the
    // document becomes the new base with the new time stamp; with the old base, canAutosave()
    // would see different stamps and block the next edit.
    if (controller) {
        const QString id = controller->resolveId(documentId);
        for (const TaskDocument &document : controller->documents())
            if (document.id() == id || document.id() == documentId)
                core->document = document;
    }
    // The draft's old base has served its purpose: what is written from here on is based on the
    // version just saved.
    core->restoredBase.reset();
    if (self && !self->m_closed) {
        self->m_saveError.reset();
        self->rebuild();
    }
    // The user may have gone on editing during the save. The draft is deleted only if the form
    // still shows exactly what was saved, or if there is no open form left whose edits could be
    // lost.
    const bool unchanged = !self || self->m_closed || self->formSnapshot() == snapshot;
    if (unchanged) {
        // A draft write still running could land after the deletion and bring the draft back. The
        // signal is copied because the Core's own may be replaced by another write during the
        // wait.
        if (core->draftWrite) {
            SharedCompletion<void> pending = *core->draftWrite;
            co_await pending;
        }
        if (controller) {
            auto discard = controller->discardEntityFormDraft(kDraftKind, documentId);
            co_await std::move(discard);
        }
    } else {
        // There are newer edits than those saved. The draft is written again so that it carries
        // them along with the stamp of the version just saved.
        self->persistDraft();
    }
    co_return true;
}

// Runs on each change the controller reports, related to this document or not, so it compares
// before it acts. It either adopts a new copy, holds the saves for a review, or just redraws.
void DocumentMetadataForm::controllerChanged() {
    if (m_closed)
        return;
    const std::optional<TaskDocument> copy = liveCopy();
    // A remote copy is taken over silently only if nothing of the user's could be lost: the draft
    // has been read and has no conflict, the autosaver has nothing unsaved, and the form equals
    // its base. One changed tag is enough to prevent it.
    if (!m_restoring && !m_draftConflict && !m_autosaver->dirty() && formSnapshot() == documentSnapshot(m_core->document) &&
        copy && copy->updatedAt() != m_core->document.updatedAt()) {
        adopt(*copy);
        // Called after adopt(), so the snapshot already holds the copy's values. They become the
        // autosaver's saved state and aren't sent back as if the user had typed them.
        m_autosaver->acceptRemote(formSnapshot());
    }
    // Entering review: a save still waiting for its delay must not go out against the newer copy;
    // the value stays in the draft until the user has compared and confirmed it.
    if (reviewShown() && !m_reviewHeld) {
        m_reviewHeld = true;
        std::shared_ptr<TextAutosaver> saver = m_autosaver;
        detach(suspendSaver(saver));
    }
    rebuild();
}

// Moves the base and the form's values to the copy together. Status, urgency, favourite mark and
// groups keep their present value if the copy doesn't carry them, while missing task and tag lists
// become empty.
void DocumentMetadataForm::adopt(const TaskDocument &copy) {
    m_core->document = copy;
    m_core->restoredBase.reset();
    if (m_title->text() != copy.title())
        m_title->setText(copy.title());
    if (copy.status())
        m_status = *copy.status();
    if (copy.urgency())
        m_urgency = *copy.urgency();
    if (copy.isFavorite())
        m_favorite = *copy.isFavorite();
    m_customStatusId = copy.customStatusId();
    if (copy.linkedGroupIdsKnown())
        m_groupIds = copy.linkedGroupIds();
    m_taskIds = copy.linkedTaskIds().value_or(QStringList());
    m_tagIds = copy.tagIds().value_or(QStringList());
}

// The user has compared the versions and keeps the form's values. The live copy becomes the base,
// so the next patch holds the differences between the form and that copy. With no live copy there
// is nothing to compare with, and the call does nothing.
void DocumentMetadataForm::reviewed() {
    const std::optional<TaskDocument> copy = liveCopy();
    if (m_busy || !copy)
        return;
    m_draftConflict = false;
    m_core->document = *copy;
    m_core->restoredBase.reset();
    // Written after the base has moved, so the draft carries the copy's stamp. Written earlier it
    // would keep the old one and ask for the same review when the form is opened again.
    persistDraft();
    // The held autosaver retires with what it held; a new one starts from the copy as saved, so the
    // next save sends every field in which the form differs from it.
    std::shared_ptr<TextAutosaver> held = m_autosaver;
    newAutosaver(documentSnapshot(*copy));
    detach(retireSaver(held));
    m_reviewHeld = false;
    autosave(false);
    rebuild();
}

QCoro::Task<> DocumentMetadataForm::discardDraft() {
    if (m_busy || m_restoring || !m_controller)
        co_return;
    QPointer<DocumentMetadataForm> self(this);
    QPointer<ZidurezController> controller = m_controller;
    // Blocks further draft writes and disables the form's fields and close buttons until the
    // deletion has been answered.
    m_busy = true;
    rebuild();
    std::shared_ptr<TextAutosaver> saver = m_autosaver;
    auto suspend = saver->suspend();
    co_await std::move(suspend);
    // As in saveStep(), a draft write under way must end first, or it could store the draft again
    // after the deletion.
    if (self && self->m_core->draftWrite) {
        SharedCompletion<void> pending = *self->m_core->draftWrite;
        co_await pending;
    }
    bool ok = false;
    if (controller) {
        auto discard = controller->discardEntityFormDraft(kDraftKind, m_documentId);
        ok = co_await std::move(discard);
    }
    if (!self || self->m_closed)
        co_return;
    self->m_busy = false;
    // The dialog stays open with a message after a failure. Saving resumes unless a review is
    // holding it, because the held values must not go out before the user has confirmed them.
    if (!ok) {
        self->m_message = (controller ? controller->errorMessage() : std::nullopt).value_or(tr("Couldn't discard the draft."));
        if (!self->m_reviewHeld)
            saver->resume();
        self->rebuild();
        co_return;
    }
    // The autosaver is still suspended here, so closing the form doesn't send the edits the user
    // has just thrown away.
    if (MvDialogRoute *route = MvDialogRoute::of(self))
        route->pop();
}

// ---- what the user does -------------------------------------------------------------------------

void DocumentMetadataForm::setTitleText(const QString &text) {
    // When the call comes from the field itself the controller may already hold this text; setting
    // it again while the user types would serve no purpose.
    if (m_title->text() != text)
        m_title->setText(text);
    persistDraft();
    autosave(true);
    // Typing normally skips the rebuild, which would recreate the buttons, checkboxes and selects
    // at each key press. During a review it is needed, because the panel shows the draft title
    // beside the current one.
    if (reviewShown())
        rebuild();
}

// The value is an entry's key from the status menu, with a prefix that tells the kinds apart:
// "base:completed" gives the status "completed" and no custom status, and "custom:42" gives the
// custom status "42". The prefixes must match those rebuild() puts into the menu; 7 and 5 are
// their lengths.
void DocumentMetadataForm::chooseStatus(const QString &value) {
    if (value.startsWith(QLatin1StringView("custom:"))) {
        const QString id = value.mid(7);
        if (!m_controller)
            return;
        for (const CustomStatus &status : m_controller->customStatuses()) {
            // A custom status counts only if it belongs to the owner. The base status follows its
            // category, so the two are changed together. An unknown id changes neither.
            if (status.id() == id && status.userId() == ownerId()) {
                m_customStatusId = id;
                m_status = status.category();
            }
        }
    } else if (value.startsWith(QLatin1StringView("base:"))) {
        m_customStatusId.reset();
        m_status = value.mid(5);
    }
    edited();
}

void DocumentMetadataForm::chooseUrgency(const QString &value) {
    m_urgency = value;
    edited();
}

void DocumentMetadataForm::toggleFavorite() {
    m_favorite = !m_favorite;
    edited();
}

// A newly chosen id goes to the end, so the summary line lists names in the order they were
// picked. The snapshot sorts them, so this order alone isn't a change to save.
void DocumentMetadataForm::toggle(Section section, const QString &id) {
    QStringList &list = section == Section::tags ? m_tagIds : section == Section::tasks ? m_taskIds : m_groupIds;
    if (list.contains(id))
        list.removeAll(id);
    else
        list << id;
    edited();
}

// ---- the screen ---------------------------------------------------------------------------------

void DocumentMetadataForm::buildFrame() {
    auto *outer = new QVBoxLayout(this);
    // One pixel on each side keeps the child widgets off the border that paintEvent() draws.
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    m_frame = new QWidget;
    outer->addWidget(m_frame);
    auto *frame = new QVBoxLayout(m_frame);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    auto *header = new QHBoxLayout;
    m_headerLayout = header;
    header->setContentsMargins(20, 10, 14, 10);
    header->setSpacing(6);
    MvTextFieldOptions options;
    options.controller = m_title;
    options.hint = tr("Document title");
    options.bare = true;
    options.autofocus = true;
    options.style = MvText::heading(MvTokens::palette(this).text);
    // Cuts the title at 300 UTF-16 units, also for pasted text: of 305 plain letters the last five
    // are dropped.
    options.inputFormatters = {[](const QString &text) { return text.left(300); }};
    options.onChanged = [this](const QString &text) { setTitleText(text); };
    m_titleField = new MvTextField(options);
    m_titleField->setObjectName(QStringLiteral("document-form-title"));
    // Lets eventFilter() see the title field lose focus, which is when a waiting save is sent.
    if (QLineEdit *edit = m_titleField->lineEdit())
        edit->installEventFilter(this);
    header->addWidget(m_titleField, 1);
    m_headerButtons = new QHBoxLayout;
    header->addLayout(m_headerButtons);
    frame->addLayout(header);
    const auto line = [](const ZidurezPalette &palette) { return palette.border; };
    frame->addWidget(mvRule(m_frame, line));

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget;
    m_bodyLayout = new QVBoxLayout(body);
    m_bodyLayout->setContentsMargins(24, 24, 24, 24);
    m_bodyLayout->setSpacing(14);
    scroll->setWidget(body);
    // The body lies on the dialog's surface, as the header and footer do.
    mvClearScrollBackground(scroll);
    frame->addWidget(scroll, 1);

    // Organisation: tags, then linked tasks and groups.
    auto *organization = new FormCard;
    organization->setObjectName(QStringLiteral("document-form-organization"));
    auto *org = new QVBoxLayout(organization);
    org->setContentsMargins(12, 12, 12, 12);
    org->setSpacing(10);
    auto *orgTitle = new QHBoxLayout;
    orgTitle->addWidget(new AccentTile(kOrganizeIcon), 0, Qt::AlignVCenter);
    auto *orgTexts = new QVBoxLayout;
    orgTexts->setSpacing(0);
    orgTexts->addWidget(textLabel(tr("Document organization"), MvText::title(MvTokens::palette(this).text)));
    orgTexts->addWidget(textLabel(tr("Categorize the document and connect related context"),
                                  MvText::caption(MvTokens::palette(this).textSecondary)));
    orgTitle->addLayout(orgTexts, 1);
    org->addLayout(orgTitle);
    org->addWidget(choices(Section::tags));
    m_choicePair = new QBoxLayout(QBoxLayout::LeftToRight);
    m_choicePair->setSpacing(12);
    m_choicePair->addWidget(choices(Section::tasks), 1, Qt::AlignTop);
    m_choicePair->addWidget(choices(Section::groups), 1, Qt::AlignTop);
    org->addLayout(m_choicePair);
    // Linked tasks and groups side by side only where the card leaves each a usable width.
    m_organization = organization;
    organization->installEventFilter(this);
    m_bodyLayout->addWidget(organization);

    auto *properties = new FormCard;
    properties->setObjectName(QStringLiteral("document-form-properties"));
    m_propertiesLayout = new QVBoxLayout(properties);
    m_propertiesLayout->setContentsMargins(12, 12, 12, 12);
    m_bodyLayout->addWidget(properties);

    auto *notes = new QHBoxLayout;
    notes->setSpacing(6);
    notes->addWidget(new ZidurezIcon(kNotesIcon, 16), 0, Qt::AlignVCenter);
    notes->addWidget(textLabel(tr("Notes"), MvText::body(MvTokens::palette(this).text, 600)), 0, Qt::AlignVCenter);
    QPointer<DocumentMetadataForm> self(this);
    notes->addWidget(ghost(tr("Open notes"), QStringLiteral("document-form-notes"), [self] {
        if (self && self->m_controller)
            detach(showNotesThread(self, self->m_controller, QStringLiteral("document"), self->m_documentId));
    }));
    notes->addStretch();
    m_bodyLayout->addLayout(notes);
    auto *content = new QHBoxLayout;
    content->setSpacing(6);
    content->addWidget(new ZidurezIcon(kContentIcon, 16, MvTokens::palette(this).accent), 0, Qt::AlignVCenter);
    content->addWidget(textLabel(tr("Content"), MvText::body(MvTokens::palette(this).text, 600)), 0, Qt::AlignVCenter);
    content->addStretch();
    m_bodyLayout->addLayout(content);
    m_bodyLayout->addWidget(textLabel(tr("Open the details to view the content."),
                                      MvText::small(MvTokens::palette(this).textSecondary)));
    // Filled by rebuild() with messages and the review panel, and empty when there is nothing to
    // report.
    m_dynamicLayout = new QVBoxLayout;
    m_dynamicLayout->setSpacing(8);
    m_bodyLayout->addLayout(m_dynamicLayout);
    m_bodyLayout->addStretch(1);

    frame->addWidget(mvRule(m_frame, line));
    m_footerLayout = new QHBoxLayout;
    m_footerLayout->setContentsMargins(16, 8, 16, 8);
    frame->addLayout(m_footerLayout);

    // Lies in the same outer layout as the frame. rebuild() shows one or the other, depending on
    // whether the user may still edit the document.
    m_unavailable = new QWidget;
    outer->addWidget(m_unavailable);
    auto *unavailable = new QVBoxLayout(m_unavailable);
    auto *dialog = new MvDialog(tr("Document unavailable"));
    dialog->setObjectName(QStringLiteral("document-form-unavailable"));
    dialog->setMaxWidth(420);
    dialog->setTone(MvTone::violet);
    dialog->setActions({ghost(tr("Close"), QStringLiteral("document-form-unavailable-close"), [self] {
        if (self)
            if (MvDialogRoute *route = MvDialogRoute::of(self))
                route->pop();
    })});
    unavailable->addWidget(dialog);
    rebuild();
}

// Builds one foldable list with its own search field and records its parts under the section's
// number, where refreshChoices() and rebuild() look them up. Only the inner list is refilled
// later, so the search text and the folded state last.
QWidget *DocumentMetadataForm::choices(Section section) {
    const int key = int(section);
    auto *box = new QWidget;
    box->setObjectName(section == Section::tags    ? QStringLiteral("document-form-tags")
                       : section == Section::tasks ? QStringLiteral("document-form-tasks")
                                                   : QStringLiteral("document-form-groups"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString label = section == Section::tags ? tr("Tags") : section == Section::tasks ? tr("Linked tasks") : tr("Linked groups");
    const QString hint = section == Section::tags    ? tr("Search tags...")
                         : section == Section::tasks ? tr("Search linked tasks...")
                                                     : tr("Search linked groups...");
    auto *inner = new QWidget;
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 6, 0, 0);
    MvTextFieldOptions options;
    options.hint = hint;
    options.prefixIcon = kDocumentFormsSearchGlyph;
    // A search redraws just this section. The query is kept by section, so a later rebuild applies
    // it again.
    options.onChanged = [this, key](const QString &text) {
        m_queries[key] = text;
        refreshChoices(Section(key));
    };
    auto *search = new MvTextField(options);
    search->setObjectName(box->objectName() + QStringLiteral("-search"));
    innerLayout->addWidget(search);
    auto *list = new QVBoxLayout;
    list->setSpacing(2);
    innerLayout->addLayout(list);
    MvTextStyle summaryStyle = MvText::caption(MvTokens::palette(this).textSecondary);
    summaryStyle.size = 12;
    auto *summary = textLabel(QString(), summaryStyle, box->objectName() + QStringLiteral("-summary"));
    summary->setMaxLines(1);
    auto *expansion = new MvExpansion(textLabel(label, MvText::overline(MvTokens::palette(this).textSecondary)), inner,
                                      summary, nullptr, false, true);
    layout->addWidget(expansion);
    m_choiceLists.insert(key, list);
    m_choiceSummaries.insert(key, summary);
    m_choiceSearch.insert(key, search);
    m_choiceBoxes.insert(key, box);
    return box;
}

void DocumentMetadataForm::refreshChoices(Section section) {
    const int key = int(section);
    QVBoxLayout *list = m_choiceLists.value(key);
    // Without a list for the section or a controller there is nothing to fill, and the section
    // stays as it was.
    if (!list || !m_controller)
        return;
    const QString owner = ownerId();
    std::vector<std::pair<QString, QString>> options;
    if (section == Section::tags) {
        // A tag without a user belongs to nobody in particular and is offered to each owner. Tasks
        // and groups must be the owner's, and tasks in the trash are left out.
        for (const FocusTag &tag : m_controller->tags())
            if (!tag.userId() || *tag.userId() == owner)
                options.emplace_back(tag.id(), tag.name());
    } else if (section == Section::tasks) {
        for (const TaskItem &task : m_controller->tasks())
            if (task.userId() == owner && task.status() != u"trash")
                options.emplace_back(task.id(), task.title());
    } else {
        for (const TaskGroup &group : m_controller->groups())
            if (group.userId() == owner)
                options.emplace_back(group.id(), group.title());
    }
    const QStringList &chosen = ids(section);
    QStringList names;
    // The summary names all chosen ids, whatever the search hides. An id with no matching option,
    // such as a task now in the trash, reads "Unavailable"; it stays chosen and has no checkbox to
    // remove it with.
    for (const QString &id : chosen) {
        const auto it = std::find_if(options.begin(), options.end(), [&id](const auto &o) { return o.first == id; });
        names << (it == options.end() ? tr("Unavailable") : it->second);
    }
    const QString hint = section == Section::tags    ? tr("Search tags...")
                         : section == Section::tasks ? tr("Search linked tasks...")
                                                     : tr("Search linked groups...");
    m_choiceSummaries.value(key)->setText(names.isEmpty() ? hint : names.join(QStringLiteral(", ")));
    const bool enabled = !m_busy && !m_restoring && !m_draftReadFailed;
    m_choiceSearch.value(key)->setFieldEnabled(enabled);
    clearLayout(list);
    // Search ignores case and outer spaces: " PLA " finds "Holiday plans". An empty query matches
    // each name and so shows the whole list.
    const QString needle = m_queries.value(key).trimmed().toLower();
    int shown = 0;
    for (const auto &[id, name] : options) {
        if (!name.toLower().contains(needle))
            continue;
        ++shown;
        auto *box = new MvCheckbox(chosen.contains(id));
        box->setObjectName(m_choiceBoxes.value(key)->objectName() + u'-' + id);
        box->setText(name);
        // While the form is disabled the boxes still show what is chosen but get no handler, so a
        // click can't change the form's values.
        if (enabled) {
            const QString value = id;
            box->setOnChanged([this, section, value](bool) { toggle(section, value); });
        }
        list->addWidget(box);
    }
    if (shown == 0)
        list->addWidget(textLabel(tr("No options available"), MvText::small(MvTokens::palette(this).textSecondary)));
}

// Sets the document's current values beside the draft's, line by line, and offers the button that
// calls reviewed(). A field the live copy doesn't carry gets no line if it is the favourite mark
// or one of the lists; a missing status or urgency reads "No data".
QWidget *DocumentMetadataForm::reviewPanel() {
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("document-form-review"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const ZidurezPalette palette = MvTokens::palette(this);
    layout->addWidget(textLabel(tr("Compare the current values with the draft before continuing."),
                                MvText::body(QColor::fromRgba(kWarning), 500)));
    const std::optional<TaskDocument> copy = liveCopy();
    if (copy) {
        const QString draftWord = tr(" · Draft: ");
        const auto line = [&](const QString &prefix, const QString &current, const QString &draft) {
            layout->addWidget(textLabel(prefix + current + draftWord + draft, MvText::small(palette.text)));
        };
        // A custom status shows its own name if the owner still has it, otherwise the base status
        // stands in. A draft with a deleted custom status and "completed" reads "Completed".
        const auto statusText = [this](const QString &status, const std::optional<QString> &custom) {
            if (custom && m_controller)
                for (const CustomStatus &s : m_controller->customStatuses())
                    if (s.id() == *custom && s.userId() == ownerId())
                        return s.name();
            return statusLabel(status);
        };
        // Looks in the controller's full lists rather than among the options on offer. A linked
        // task in the trash therefore shows its title here, though the summary in refreshChoices()
        // calls it unavailable.
        const auto names = [this](Section section, const QStringList &ids) {
            QStringList out;
            for (const QString &id : ids) {
                QString name;
                if (m_controller) {
                    if (section == Section::tags) {
                        for (const FocusTag &t : m_controller->tags())
                            if (t.id() == id)
                                name = t.name();
                    } else if (section == Section::tasks) {
                        for (const TaskItem &t : m_controller->tasks())
                            if (t.id() == id)
                                name = t.title();
                    } else {
                        for (const TaskGroup &g : m_controller->groups())
                            if (g.id() == id && g.userId() == ownerId())
                                name = g.title();
                    }
                }
                out << (name.isEmpty() ? tr("Unavailable") : name);
            }
            return out.join(QStringLiteral(", "));
        };
        line(tr("Current title: "), copy->title(), m_title->text());
        line(tr("Current status: "), statusText(copy->status().value_or(QString()), copy->customStatusId()),
             statusText(m_status, m_customStatusId));
        line(tr("Current urgency: "), urgencyLabel(copy->urgency().value_or(QString())), urgencyLabel(m_urgency));
        if (copy->isFavorite())
            line(tr("Current favorite: "), *copy->isFavorite() ? tr("yes") : tr("no"), m_favorite ? tr("yes") : tr("no"));
        if (copy->linkedGroupIdsKnown())
            line(tr("Current groups: "), names(Section::groups, copy->linkedGroupIds()), names(Section::groups, m_groupIds));
        if (copy->tagIds())
            line(tr("Current tags: "), names(Section::tags, *copy->tagIds()), names(Section::tags, m_tagIds));
        if (copy->linkedTaskIds())
            line(tr("Current tasks: "), names(Section::tasks, *copy->linkedTaskIds()), names(Section::tasks, m_taskIds));
    }
    QPointer<DocumentMetadataForm> self(this);
    // The button acts only under the conditions reviewed() itself checks: no discard running and a
    // live copy to take as the new base.
    auto *confirm = ghost(tr("I've reviewed the changes"), QStringLiteral("document-form-reviewed"),
                          (!m_busy && copy) ? std::function<void()>([self] {
                              if (self)
                                  self->reviewed();
                          })
                                            : std::function<void()>());
    auto *row = new QHBoxLayout;
    row->addWidget(confirm);
    row->addStretch();
    layout->addLayout(row);
    return panel;
}

// Separate from rebuild() because the autosaver's status changes far more often than the rest of
// the form. Each change then replaces only this row.
void DocumentMetadataForm::refreshFooter() {
    clearLayout(m_footerLayout);
    QPointer<DocumentMetadataForm> self(this);
    auto *indicator = new MvAutosaveIndicator(&m_autosaver->status());
    indicator->setObjectName(QStringLiteral("document-form-autosave"));
    indicator->setErrorMessage(m_saveError.value_or(tr("Not saved")));
    m_footerLayout->addWidget(indicator);
    const bool error = m_autosaver->statusValue() == AutosaveStatus::error;
    // Retry is left out during a review, since sending again would skip the comparison. The draft
    // can be discarded in both cases.
    if (error && !reviewShown())
        m_footerLayout->addWidget(ghost(tr("Retry"), QStringLiteral("document-form-retry"), [self] {
            if (self)
                detach(flushSaver(self->m_autosaver));
        }));
    if (error || reviewShown())
        m_footerLayout->addWidget(ghost(tr("Discard draft"), QStringLiteral("document-form-discard"),
                                        (!m_busy && !m_restoring) ? std::function<void()>([self] {
                                            if (self)
                                                detach(self->discardDraft());
                                        })
                                                                  : std::function<void()>()));
    m_footerLayout->addStretch();
    m_footerLayout->addWidget(ghost(tr("Close"), QStringLiteral("document-form-close"),
                                    !m_busy ? std::function<void()>([self] {
                                        if (self)
                                            if (MvDialogRoute *route = MvDialogRoute::of(self))
                                                route->pop();
                                    })
                                            : std::function<void()>()));
}

// Brings the screen in line with the members by emptying the changing layouts and filling them
// again. It keeps no state of its own and can be called after any change. Before buildFrame() has
// made the frame, for instance on an early change event, it does nothing.
void DocumentMetadataForm::rebuild() {
    if (!m_frame)
        return;
    // If the user signs out or loses the right to edit, the fields give way to the notice. Nothing
    // behind it is refreshed until editing is possible again.
    const bool shown = available();
    m_frame->setVisible(shown);
    m_unavailable->setVisible(!shown);
    if (!shown)
        return;
    const ZidurezPalette palette = MvTokens::palette(this);
    // Editing is off while a discard runs, while the draft is being read, and after a failed read
    // until a retry succeeds.
    const bool enabled = !m_busy && !m_restoring && !m_draftReadFailed;
    m_titleField->setFieldEnabled(enabled);
    QPointer<DocumentMetadataForm> self(this);

    clearLayout(m_headerButtons);
    // The star, the lists and the two selects appear only if the base document carries the field.
    // patchFromSnapshot() applies the same test, so a field that isn't shown isn't sent.
    if (m_core->document.isFavorite()) {
        auto *star = new MvIconButton(m_favorite ? kStarGlyph : kStarOffGlyph);
        star->setObjectName(QStringLiteral("document-form-favorite"));
        star->setTooltip(m_favorite ? tr("Remove from favorites") : tr("Mark as favorite"));
        star->setTone(m_favorite ? MvTone::warning : MvTone::neutral);
        star->setActive(m_favorite);
        star->setOnPressed(enabled ? std::function<void()>([self] {
            if (self)
                self->toggleFavorite();
        })
                                   : std::function<void()>());
        m_headerButtons->addWidget(star);
    }
    auto *close = new MvIconButton(kCloseGlyph);
    close->setObjectName(QStringLiteral("document-form-x"));
    close->setTooltip(tr("Close"));
    close->setOnPressed(!m_busy ? std::function<void()>([self] {
        if (self)
            if (MvDialogRoute *route = MvDialogRoute::of(self))
                route->pop();
    })
                                : std::function<void()>());
    m_headerButtons->addWidget(close);

    m_choiceBoxes.value(int(Section::tags))->setVisible(m_core->document.tagIds().has_value());
    m_choiceBoxes.value(int(Section::tasks))->setVisible(m_core->document.linkedTaskIds().has_value());
    const bool owner = m_controller && m_controller->user() && m_controller->user()->id() == m_core->document.userId();
    m_choiceBoxes.value(int(Section::groups))->setVisible(owner && m_core->document.linkedGroupIdsKnown());
    for (Section section : {Section::tags, Section::tasks, Section::groups})
        refreshChoices(section);

    clearLayout(m_propertiesLayout);
    auto *props = new QWidget;
    auto *wrap = new MvWrapLayout(props, 16, 8);
    wrap->setContentsMargins(0, 0, 0, 0);
    if (m_core->document.status()) {
        QList<MvMenuItem> items;
        items << MvMenuItem::of(QStringLiteral("base:pending"), tr("Pending"))
              << MvMenuItem::of(QStringLiteral("base:in_progress"), tr("In progress"))
              << MvMenuItem::of(QStringLiteral("base:completed"), tr("Completed"));
        // Records whether the chosen custom status is still among the owner's, because the select
        // can only show an entry it has.
        bool customKnown = false;
        if (m_controller)
            for (const CustomStatus &status : m_controller->customStatuses())
                if (status.userId() == ownerId()) {
                    items << MvMenuItem::of(QStringLiteral("custom:") + status.id(), status.name());
                    customKnown = customKnown || (m_customStatusId && *m_customStatusId == status.id());
                }
        auto *select = new MvSelect(items);
        select->setObjectName(QStringLiteral("document-form-status"));
        select->setIcon(kStatusGlyph);
        // With the custom status "c7" gone and the base status "in_progress", the select shows
        // "base:in_progress". Only the display falls back; the stored id stays until the user
        // picks something.
        select->setValue(customKnown ? QStringLiteral("custom:") + *m_customStatusId : QStringLiteral("base:") + m_status);
        select->setEnabledField(enabled);
        select->setOnChanged([self](const QVariant &value) {
            if (self)
                self->chooseStatus(value.toString());
        });
        wrap->addWidget(select);
    }
    if (m_core->document.urgency()) {
        QList<MvMenuItem> items;
        for (const char *value : {"low", "medium", "high", "critical"})
            items << MvMenuItem::of(QString::fromLatin1(value), urgencyLabel(QString::fromLatin1(value)));
        auto *select = new MvSelect(items);
        select->setObjectName(QStringLiteral("document-form-urgency"));
        select->setIcon(kUrgencyGlyph);
        const QStringList known = {QStringLiteral("low"), QStringLiteral("medium"), QStringLiteral("high"),
                                   QStringLiteral("critical")};
        // An urgency outside the four levels is shown as "low" so that the select has a valid
        // entry. The member keeps its value until the user chooses.
        select->setValue(known.contains(m_urgency) ? m_urgency : QStringLiteral("low"));
        select->setEnabledField(enabled);
        select->setOnChanged([self](const QVariant &value) {
            if (self)
                self->chooseUrgency(value.toString());
        });
        wrap->addWidget(select);
    }
    m_propertiesLayout->addWidget(props);

    clearLayout(m_dynamicLayout);
    if (m_draftReadFailed) {
        auto *row = new QHBoxLayout;
        row->addWidget(textLabel(tr("Couldn't read the local draft."), MvText::small(QColor::fromRgba(kDanger))), 1);
        row->addWidget(ghost(tr("Retry"), QStringLiteral("document-form-draft-retry"), [self] {
            if (!self)
                return;
            // The flags change before the rebuild, so the error row goes away while the fields
            // stay disabled until the second read has ended.
            self->m_restoring = true;
            self->m_draftReadFailed = false;
            self->rebuild();
            detach(self->restoreDraft());
        }));
        m_dynamicLayout->addLayout(row);
    }
    if (reviewShown())
        m_dynamicLayout->addWidget(reviewPanel());
    if (m_message)
        m_dynamicLayout->addWidget(textLabel(*m_message, MvText::small(QColor::fromRgba(kDanger)),
                                             QStringLiteral("document-form-message")));
    if (m_controller && !m_controller->uncertainActions().empty())
        m_dynamicLayout->addWidget(textLabel(tr("Review the pending actions in Settings before continuing."),
                                             MvText::small(palette.textSecondary)));
    refreshFooter();
    update();
}

bool DocumentMetadataForm::eventFilter(QObject *watched, QEvent *event) {
    // Places the two lists beside or below each other by the card's own width rather than the
    // window's, since the margins around the card vary.
    if (watched == m_organization && event->type() == QEvent::Resize && m_choicePair)
        m_choicePair->setDirection(m_organization->width() >= kPairMinWidth ? QBoxLayout::LeftToRight
                                                                             : QBoxLayout::TopToBottom);
    // Leaving the title field sends what was typed without waiting for the autosaver's delay,
    // provided that saving is allowed at the moment. The event is then passed on, so the field
    // still handles its loss of focus.
    if (event->type() == QEvent::FocusOut && m_titleField && watched == m_titleField->lineEdit() && !m_closed &&
        canAutosave())
        detach(flushSaver(m_autosaver));
    return QWidget::eventFilter(watched, event);
}

// Many colours are read from the palette when the widgets are made, so a new palette calls for new
// widgets. A new parent can bring another palette with it and is treated alike.
void DocumentMetadataForm::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        rebuild();
}

void DocumentMetadataForm::paintEvent(QPaintEvent *) {
    if (!m_frame || !m_frame->isVisible())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = MvTokens::palette(this);
    const bool narrow = m_narrow;
    p.setPen(QPen(palette.border, 1));
    p.setBrush(palette.surface);
    const double radius = narrow ? 22 : 14;
    // Moving the edges in by half a pixel centres the one-pixel pen on whole pixels, which keeps
    // straight borders sharp and inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    if (narrow) {
        // The sheet's grab handle.
        p.setPen(Qt::NoPen);
        p.setBrush(palette.border);
        // 40 wide and centred: on a form 360 wide it runs from 160 to 200, between 8 and 12 from
        // the top.
        p.drawRoundedRect(QRectF(width() / 2.0 - 20, 8, 40, 4), 4, 4);
    }
}

// Called by the page each time it places the form, so an unchanged value returns early and doesn't
// disturb the layout while the window is being resized.
void DocumentMetadataForm::setNarrow(bool narrow) {
    if (narrow == m_narrow) return;
    m_narrow = narrow;
    if (narrow) m_headerLayout->setContentsMargins(12, 10, 8, 10);
    else m_headerLayout->setContentsMargins(20, 10, 14, 10);
    const int inset = narrow ? 16 : 24;
    m_bodyLayout->setContentsMargins(inset, inset, inset, inset);
    update();
}

namespace {

// Covers the dialog's barrier and places the form on it: on a narrow window a sheet from 72 below
// the top down to the bottom edge, else a card of at most 896 by 810 with margins. A press beside it
// dismisses the dialog, as a press on the barrier does.
class FormPage : public QWidget {
public:
    // The form is made inside the page, once the page sits in its window, so it takes the window's
    // palette from the start.
    FormPage(QPointer<ZidurezController> controller, const TaskDocument &document, MvDialogRoute &route)
        : QWidget(&route), m_route(&route) {
        setObjectName(QStringLiteral("document-metadata-page"));
        m_form = new DocumentMetadataForm(controller, document, this);
    }
    QSize sizeHint() const override { return parentWidget() ? parentWidget()->size() : QSize(1000, 800); }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    void showEvent(QShowEvent *) override { place(); }
    void mousePressEvent(QMouseEvent *event) override {
        // Accepted so that the press isn't passed on to the route beneath, which is this page's
        // parent.
        event->accept();
        // Only a press outside the form's rectangle closes the dialog, and only if the route
        // allows it at that moment.
        if (m_route && m_route->isDismissible() && !m_form->geometry().contains(event->position().toPoint()))
            m_route->pop();
    }

private:
    void place() {
        const bool narrow = width() < DocumentMetadataForm::kNarrow;
        m_form->setNarrow(narrow);
        if (narrow) {
            // The height can't go below zero: a page 700 high gives the sheet 628, and one 60 high
            // gives it 0 instead of -12.
            m_form->setGeometry(0, 72, width(), std::max(0, height() - 72));
            return;
        }
        // Leaves at least 24 at each side and 40 above and below, as long as the page is large
        // enough. A page of 1200 by 900 gives a card of 896 by 810 at 152, 45; a height of 600
        // gives 520.
        const int w = std::max(0, std::min(896, width() - 48));
        const int h = std::clamp(height() - 80, 0, 810);
        m_form->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    }

    QPointer<MvDialogRoute> m_route;
    DocumentMetadataForm *m_form;
};

} // namespace

// Ends when the dialog has closed, however that happened; its result isn't used because the form
// saves by itself. The controller and the document are taken by value, so they outlast the
// caller's own variables while the dialog is open.
QCoro::Task<> showDocumentMetadataForm(QWidget *context, QPointer<ZidurezController> controller, TaskDocument document) {
    auto dialog = showMvDialog<bool>(context, [controller, document](MvDialogRoute &route) -> QWidget * {
        return new FormPage(controller, document, route);
    });
    co_await std::move(dialog);
}

} // namespace zidurez
