/*
 * Lets a person view and edit the settings of one group: credits, roles, people and status rules.
 * A load stores the answer in m_document and its config in m_working; controls edit m_working,
 * mostly through setWorking, and rebuild() then draws the dialog again from that state. Edits to
 * m_working stay in the dialog until runSave sends them with the revision they started from. The
 * coroutines hold the dialog through a QPointer and test it after a wait before touching it,
 * because it can be closed meanwhile. Cards are cached by key and signature, and their bodies are
 * built when first shown.
 */
#include "app/presentation/governance/group_governance_dialogs.h"

#include "app/core/detach.h"
#include "app/l10n/app_localizations.h"
#include "app/presentation/governance/advanced_permissions_ui.h"
#include "app/presentation/governance/governance_widgets.h"
#include "app/presentation/documents/tag_manager_dialog.h"
#include "app/presentation/groups/group_glyphs.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/state/group_scopes.h"
#include "app/state/sprint_order.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_expansion.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace zidurez {

namespace {

// A chip's tap on a list of ids: the id leaves the list when it is in it, else joins at the end.
Json governanceToggledId(const Json &ids, const QString &id) {
    // With ["a","b"], tapping b gives ["a"] and tapping c gives ["a","b","c"]. A repeated id loses
    // all its copies at once: tapping a in ["a","b","a"] leaves ["b"]. The input list is not
    // changed, so a control can keep it as its snapshot.
    Json next = Json::array();
    bool removed = false;
    for (const Json &entry : ids) {
        if (groupRuleText(entry) == id)
            removed = true;
        else
            next.push_back(entry);
    }
    if (!removed)
        next.push_back(id);
    return next;
}

constexpr MvGlyph kConfigPlusGlyph{0xE13D};
constexpr MvGlyph kConfigUpGlyph{0xE070};
constexpr MvGlyph kConfigDownGlyph{0xE06D};
constexpr MvGlyph kConfigDeleteGlyph{0xE18D};

// Returns a reference to the entry, or to a shared null when the key is missing or `map` is not an
// object, so lookups can be chained without checks: configAt(configAt(rules, "states"), key) is
// null when there is no states object. The reference points into `map`, so a map returned by value
// has to be kept in a local for as long as the result is used.
const Json &configAt(const Json &map, const char *key) {
    static const Json absent;
    if (!map.is_object())
        return absent;
    const auto it = map.find(key);
    return it == map.end() ? absent : *it;
}

// Just a JSON true counts: a missing key, null, 1 or the text "true" all read as false.
bool configTrue(const Json &map, const char *key) {
    const Json &value = configAt(map, key);
    return value.is_boolean() && value.get<bool>();
}

// A body that builds its content the first time it is shown: a closed card costs its header only.
class ConfigLazyBody : public QWidget {
public:
    explicit ConfigLazyBody(std::function<QWidget *()> build) : m_build(std::move(build)) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // The builder is moved out and cleared before it runs, so a second show event, even one caused
    // by adding the new widget, finds nothing left to build. Clearing is needed because a
    // moved-from std::function need not be empty. The values captured by the builder are released
    // when this call ends.
    void ensureBuilt() {
        if (!m_build)
            return;
        const auto build = std::move(m_build);
        m_build = nullptr;
        layout()->addWidget(build());
    }

protected:
    void showEvent(QShowEvent *event) override {
        ensureBuilt();
        QWidget::showEvent(event);
    }

private:
    std::function<QWidget *()> m_build;
};

QWidget *configLine(const QString &label, QWidget *control, const MvTextStyle &style) {
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(governanceText(label, style), 1);
    row->addWidget(control, 0, Qt::AlignVCenter);
    return line;
}

// The change handler is attached last, after the stored value has been put in, so filling the
// field cannot be mistaken for a choice and written back.
MvSelect *configSelect(const QList<MvMenuItem> &items, const QVariant &value, const QString &name, bool enabled,
                       std::function<void(const QVariant &)> onChanged, int width = 130) {
    auto *select = new MvSelect(items);
    select->setObjectName(name);
    select->setValue(value);
    select->setFixedWidth(width);
    select->setExpand(true);
    select->setEnabledField(enabled);
    select->setOnChanged(std::move(onChanged));
    return select;
}


QString configEntryName(const Json &entry) {
    const QString name = groupRuleText(configAt(entry, "name"));
    return name.isEmpty() ? groupRuleText(configAt(entry, "id")) : name;
}

// Turns the parts, in the given order, into one text for comparing cards. Parts convert to Json
// values, so a bool, a list and a whole rules object can stand side by side, and two signatures
// match when that text is identical.
std::string configSignature(std::initializer_list<Json> parts) { return jsonText(Json(Json::array_t(parts))); }

} // namespace

// ---- document ------------------------------------------------------------------------------------------

Json GroupConfigDialog::_deepMap(const Json &value) { return value.is_object() ? value : Json::object(); }

// Keeps the objects of a list and drops the rest: [{"id":"a"}, null, 5] becomes [{"id":"a"}], and
// a value that is no list becomes []. Callers can then read fields without testing each entry.
// Indexes refer to this filtered copy, so code that moves or deletes by index has to start from
// the same filtered list.
Json GroupConfigDialog::_mapList(const Json &value) {
    Json out = Json::array();
    if (value.is_array()) {
        for (const Json &entry : value) {
            if (entry.is_object())
                out.push_back(entry);
        }
    }
    return out;
}

// The text controllers belong to the dialog and not to a field, so typed text outlives the fields
// that rebuild() throws away. A first rebuild runs before data is there, and the load is queued
// for the event loop, so it starts after construction has finished.
GroupConfigDialog::GroupConfigDialog(ZidurezController *controller, TaskGroup group, QWidget *parent)
    : MvDialog(tr("Group settings"), parent), m_controller(controller), m_group(std::move(group)) {
    setObjectName(QStringLiteral("group-config-dialog"));
    setIcon(GroupGlyphs::settings);
    setTone(MvTone::violet);
    setMaxWidth(560);
    m_defaultValue = new MvTextController(QString(), this);
    m_timeZone = new MvTextController(QString(), this);
    m_content = new QWidget;
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
    setBody(m_content);
    if (controller) {
        m_seenPolicy = controller->groupPolicyVersion(m_group.id());
        connect(controller, &ZidurezController::changed, this, [this] { _onController(); });
    }
    rebuild();
    QPointer<GroupConfigDialog> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            detach(runLoad(self, true));
    });
}

const AppLocalizations &GroupConfigDialog::l10n() const {
    // m_l10n keeps shared ownership, which is what lets a plain reference be returned. A later
    // call may replace the catalogue, so callers use the reference within one drawing pass or
    // callback and don't store it.
    m_l10n = l10nOf(this);
    return *m_l10n;
}

// A document that grants canManage but carries no config leaves m_working as {} and so counts as
// not manageable; otherwise a save would send empty roles and members over the stored ones.
bool GroupConfigDialog::canManage() const {
    return m_document && configTrue(*m_document, "canManage") && !m_working.empty();
}

// Compares the group's owner with the signed-in user and excludes groups received through sharing;
// without a controller or a user it is false. This decides who sees the advanced permissions
// section while the feature is off, and _isOwner also requires canEditGroupMenu before the
// subcategories switch is offered.
bool GroupConfigDialog::_ownerLike() const {
    return m_controller && m_controller->user() && m_group.userId() == m_controller->user()->id() && !m_group.sharedWithMe();
}

bool GroupConfigDialog::_isOwner() const { return _ownerLike() && m_controller->canEditGroupMenu(m_group); }

std::optional<AdvancedPermissionsState> GroupConfigDialog::_adv() const {
    if (!m_document)
        return std::nullopt;
    const Json &value = configAt(*m_document, "advancedPermissions");
    return value.is_object() ? AdvancedPermissionsState::fromJson(value, m_group.id()) : std::nullopt;
}

// When the document says nothing about advanced permissions, or none is loaded, they count as on,
// so the controls that depend on them are withheld just when a state is present and reads
// disabled.
bool GroupConfigDialog::_advOn() const {
    const std::optional<AdvancedPermissionsState> adv = _adv();
    return adv ? adv->enabled() : true;
}

// Looks first in the working copy, then in the document's own credits, then gives {}. The value is
// returned as a copy, and the first edit of the credits switch writes that copy into m_working,
// after which the document's object is no longer consulted.
Json GroupConfigDialog::_credits() const {
    const Json &own = configAt(m_working, "credits");
    if (own.is_object())
        return own;
    if (m_document && configAt(*m_document, "credits").is_object())
        return configAt(*m_document, "credits");
    return Json::object();
}

// The group's own choice wins, even when it is false. A group of one's own without a choice takes
// the shared config's value, and a group received through sharing gets false.
bool GroupConfigDialog::_subcategoriesDefault() const {
    if (m_group.focusSubcategoriesEnabled())
        return *m_group.focusSubcategoriesEnabled();
    if (!m_group.sharedWithMe() && m_controller)
        return configTrue(m_controller->sharedConfig(), "focusSubcategoriesEnabled");
    return false;
}

Json GroupConfigDialog::_members() const { return _mapList(configAt(m_working, "members")); }
Json GroupConfigDialog::_roles() const { return _mapList(configAt(m_working, "roles")); }
Json GroupConfigDialog::_users() const { return m_document ? _mapList(configAt(*m_document, "users")) : Json::array(); }

// Trash is recognised by id or by category, and either one is enough to leave a status out. The
// rule editors and the summaries work from this list, so trash gets no line in the editors.
Json GroupConfigDialog::_statuses() const {
    Json out = Json::array();
    if (!m_document)
        return out;
    for (const Json &entry : _mapList(configAt(*m_document, "statuses"))) {
        if (groupRuleText(configAt(entry, "id")) != u"trash" && groupRuleText(configAt(entry, "category")) != u"trash")
            out.push_back(entry);
    }
    return out;
}

std::optional<Json> GroupConfigDialog::_member(const QString &userId) const {
    for (const Json &entry : _members()) {
        if (groupRuleText(configAt(entry, "userId")) == userId)
            return entry;
    }
    return std::nullopt;
}

// The usual way to change the working copy: it replaces one top-level key and redraws. The redraw
// may retire the control whose callback is running, which is why widgets are removed with
// deleteLater and not deleted on the spot.
void GroupConfigDialog::setWorking(const char *key, Json value) {
    m_working[key] = std::move(value);
    rebuild();
}

void GroupConfigDialog::_updateMember(const QString &userId, const Json &patch) {
    // The person's first entry (or a new one) goes to the end with the patch laid over it; their
    // other entries and anything that is not an entry go. The list is moved through, not copied.
    Json old = std::move(m_working["members"]);
    // From here until setWorking the members key holds a moved-out value, so no path in between
    // may return early. Other people's entries keep their order: patching A in [A, B, C] gives [B,
    // C, A].
    std::optional<Json> entry;
    Json members = Json::array();
    if (old.is_array()) {
        for (Json &other : old) {
            if (!other.is_object())
                continue;
            if (groupRuleText(configAt(other, "userId")) != userId)
                members.push_back(std::move(other));
            else if (!entry)
                entry = std::move(other);
        }
    }
    if (!entry)
        entry = Json{{"userId", userId}, {"roleIds", Json::array()}, {"overrides", Json::object()}};
    // The patch replaces whole top-level keys: {"roleIds": [...]} swaps the role list and leaves
    // the overrides as they were, and nested objects are not merged.
    for (const auto &[key, value] : patch.items())
        (*entry)[key] = value;
    members.push_back(std::move(*entry));
    setWorking("members", std::move(members));
}

void GroupConfigDialog::_setRoles(Json roles) { setWorking("roles", std::move(roles)); }

// Position is priority, as the first role with an explicit rule decides. Both indexes count in the
// current list, and `to` is the final position. Taking the role out first makes that hold in both
// directions: in [A, B, C], 0 to 2 gives [B, C, A] and 2 to 0 gives [C, A, B]. Out-of-range or
// equal indexes change nothing.
void GroupConfigDialog::_moveRole(int from, int to) {
    Json roles = _roles();
    const int count = int(roles.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    Json moved = roles[std::size_t(from)];
    roles.erase(roles.begin() + from);
    roles.insert(roles.begin() + to, std::move(moved));
    _setRoles(std::move(roles));
}

void GroupConfigDialog::createRole() {
    if (_ro())
        return;
    Json roles = _roles();
    QSet<QString> taken;
    for (const Json &role : roles)
        taken.insert(groupRuleText(configAt(role, "id")));
    qint64 micros = m_controller ? m_controller->clock().now().microsecondsSinceEpoch()
                                 : QDateTime::currentMSecsSinceEpoch() * 1000;
    // Two roles made within one tick of the clock would share an id, and deleting one would strip
    // both from every member: the id moves on until it is free.
    while (taken.contains(QStringLiteral("role-") + QString::number(micros)))
        ++micros;
    // The new role joins at the end, the lowest priority, with empty rules, so it inherits
    // everything until someone sets a rule.
    roles.push_back(Json{{"id", QStringLiteral("role-") + QString::number(micros)},
                         {"name", l10n().isSpanish() ? QStringLiteral("Nuevo rol") : QStringLiteral("New role")},
                         {"rules", Json::object()}});
    _setRoles(std::move(roles));
}

void GroupConfigDialog::selectTab(const QString &tab) {
    m_tab = tab;
    rebuild();
}

void GroupConfigDialog::setRulesScope(const QString &scope) {
    m_rulesScope = scope;
    rebuild();
}

// Kept apart from m_working because it belongs to the group and not to its configuration; runSave
// compares it with m_subcategoriesAtLoad and sends it in a separate write.
void GroupConfigDialog::setSubcategories(bool value) {
    m_subcategories = value;
    rebuild();
}

// ---- loading and saving --------------------------------------------------------------------------------

QCoro::Task<> GroupConfigDialog::runLoad(QPointer<GroupConfigDialog> self, bool first) {
    // Takes what it needs from the dialog before waiting. While the request runs the dialog may be
    // closed, which empties `self`, and the answer is then dropped. The coroutine takes the
    // pointer by value, so the copy in its frame stays readable even when the dialog is gone.
    if (!self || !self->m_controller)
        co_return;
    ZidurezController *controller = self->m_controller;
    const QString groupId = self->m_group.id();
    // Read before the request: an event that arrives while it runs is flagged afterwards.
    const qint64 version = controller->groupPolicyVersion(groupId);
    auto load = controller->getGroupConfiguration(groupId);
    std::optional<Json> document = co_await std::move(load);
    if (self)
        self->applyLoaded(std::move(document), version, first);
}

// Replaces the whole editing state with the answer, so unsaved edits in m_working are lost. An
// empty `document` means failure: m_working becomes {} and canManage() turns false. `first`
// decides what the text fields do when no credits object exists.
void GroupConfigDialog::applyLoaded(std::optional<Json> document, qint64 version, bool first) {
    m_seenPolicy = version;
    m_loading = false;
    m_loadFailed = !document;
    m_document = std::move(document);
    m_working = m_document ? _deepMap(configAt(*m_document, "config")) : Json::object();
    // Kept in a local because _credits() returns by value, and `value` and `zone` below point into
    // it.
    const Json credits = _credits();
    const bool hasCredits = configAt(m_working, "credits").is_object() ||
                            (m_document && configAt(*m_document, "credits").is_object());
    if (hasCredits || first) {
        // Without any credits object the first load still shows the defaults, so a save can pass
        // the default-value check; a reload keeps what was typed.
        const Json &value = configAt(credits, "defaultValue");
        const Json &zone = configAt(credits, "timeZone");
        m_defaultValue->setText(value.is_null() ? QStringLiteral("0") : groupRuleText(value));
        m_timeZone->setText(zone.is_null() ? QStringLiteral("America/Bogota") : groupRuleText(zone));
    }
    // The comparison value is taken from the group and the shared config, not from the document,
    // and resetting both fields together makes a fresh load count as unchanged.
    m_subcategoriesAtLoad = _subcategoriesDefault();
    m_subcategories = m_subcategoriesAtLoad;
    rebuild();
}

// m_loading goes up first, so the redraw shows the spinner and gives Save no handler, and
// _onController stays quiet until the answer is in. The notice is cleared here rather than on
// arrival, because the version that later changes are measured against is read when the request
// starts.
QCoro::Task<> GroupConfigDialog::_reload() {
    m_loading = true;
    m_remoteChanges = false;
    rebuild();
    return runLoad(this, false);
}

// Runs at each `changed` signal of the controller, whatever changed, and reacts just to a
// different policy version. During a load or save it does nothing, so signals sent during the
// dialog's own requests raise no notice. The edits stay untouched, and the notice remains until
// the person reloads.
void GroupConfigDialog::_onController() {
    if (m_loading || m_saving || m_remoteChanges || !m_controller)
        return;
    if (m_controller->groupPolicyVersion(m_group.id()) != m_seenPolicy) {
        m_remoteChanges = true;
        rebuild();
    }
}

QCoro::Task<> GroupConfigDialog::_save() { return runSave(this); }

// Works in three stages: validate and build the body, send the configuration, then send the
// subcategories switch in a separate group patch. Someone who may do just one of the two still
// saves that part. The checks come before m_saving is set, so an early return leaves the dialog
// usable.
QCoro::Task<> GroupConfigDialog::runSave(QPointer<GroupConfigDialog> self) {
    if (!self || self->m_saving || self->m_loading)
        co_return;
    ZidurezController *controller = self->m_controller;
    // Compares with the value at load, so switching on and off again counts as no change. A value
    // that was not set counts as false.
    const bool subcategoriesChanged =
        self->_isOwner() && self->m_subcategories.value_or(false) != self->m_subcategoriesAtLoad;
    if (!self->m_document || !controller || (!self->canManage() && !subcategoriesChanged))
        co_return;
    std::optional<Json> body;
    if (self->canManage()) {
        bool ok = false;
        // Parses as a base-10 whole number: "007" becomes 7, while empty text, "12a" and "1.5"
        // fail. 0 and 1000000 are both accepted. The field's digit filter doesn't make this test
        // redundant, as an emptied field or a very long number still gets through it.
        const qlonglong value = self->m_defaultValue->text().trimmed().toLongLong(&ok, 10);
        if (!ok || value < 0 || value > 1000000) {
            governanceToast(self, tr("The default value must be a whole number between 0 and 1,000,000"), MvTone::danger);
            co_return;
        }
        QString zone = self->m_timeZone->text().trimmed();
        if (zone.isEmpty()) {
            // An emptied field means the stored zone, not an error. `credits` is a named copy
            // because `stored` points into it.
            const Json credits = self->_credits();
            const Json &stored = configAt(credits, "timeZone");
            zone = stored.is_string() ? groupRuleText(stored) : QStringLiteral("America/Bogota");
        }
        // Checks the form, not whether the zone exists: "America/Bogota", "UTC" and "Etc/GMT+5"
        // pass, "UTC+5" fails because digits and signs are allowed only after a slash, and
        // "America/" fails on the empty last part.
        static const QRegularExpression zonePattern(QStringLiteral("^[A-Za-z_]+(?:/[A-Za-z0-9_+\\-]+)*$"));
        if (!zonePattern.match(zone).hasMatch()) {
            governanceToast(self, tr("Enter a valid time zone, for example America/Bogota"), MvTone::danger);
            co_return;
        }
        const Json &revision = configAt(*self->m_document, "revision");
        const Json &working = self->m_working;
        Json out = Json::object();
        // The revision the edits started from travels with the body; a document without an integer
        // revision sends 0.
        out["expectedRevision"] = revision.is_number_integer() ? revision.get<qint64>() : qint64(0);
        // The default value and zone come from the text fields, which are not mirrored in
        // m_working while typing; just the switch is read from the credits object.
        out["credits"] = Json{{"enabled", configTrue(self->_credits(), "enabled")},
                              {"defaultValue", qint64(value)},
                              {"timeZone", zone}};
        // Missing or malformed parts are sent as an empty object or list, and a statusMode other
        // than "transitions" goes out as "targets", the same reading the statuses tab uses.
        out["defaults"] = _deepMap(configAt(working, "defaults"));
        out["roles"] = configAt(working, "roles").is_array() ? configAt(working, "roles") : Json::array();
        out["members"] = configAt(working, "members").is_array() ? configAt(working, "members") : Json::array();
        out["statusEnabled"] = configTrue(working, "statusEnabled");
        out["statusMode"] = groupRuleText(configAt(working, "statusMode")) == u"transitions" ? "transitions" : "targets";
        body = std::move(out);
    }
    // The flag goes up before the first wait; the redraw then leaves Save and Cancel without
    // handlers, so neither can interfere while the writes are under way.
    self->m_saving = true;
    self->rebuild();
    // Read before the writes, so that governanceFailureToast can tell a message set by them from
    // one that was already there.
    const std::optional<QString> before = controller->errorMessage();
    const QString groupId = self->m_group.id();
    bool ok = true;
    // Tells a failed configuration write from a failed second write after a stored configuration;
    // the failure branch below needs the difference.
    bool stored = false;
    if (body) {
        auto write = controller->updateGroupConfiguration(groupId, *body);
        ok = co_await std::move(write);
        stored = ok;
    }
    // Runs when the configuration went through or when there was none to send, as `ok` starts out
    // true.
    if (ok && subcategoriesChanged && self) {
        GroupPatch patch;
        patch.focusSubcategoriesEnabled = self->m_subcategories.value_or(false);
        const TaskGroup group = self->m_group;
        auto write = controller->updateGroup(group, patch);
        ok = co_await std::move(write);
    }
    if (!self)
        co_return;
    self->m_saving = false;
    if (ok) {
        governanceToast(self, tr("Settings saved"), MvTone::success);
        // Popping the route closes the dialog, so the coroutine ends right after it and does not
        // touch the dialog again.
        if (MvDialogRoute *route = MvDialogRoute::of(self))
            route->pop();
        co_return;
    }
    if (stored && self->m_controller) {
        // The configuration is stored under a new revision; keep the edits and the switch, but hold
        // that revision so "Save" again sends the subcategories without a stale-revision refusal.
        const auto cached = self->m_controller->groupConfigurations().constFind(groupId);
        if (cached != self->m_controller->groupConfigurations().constEnd())
            self->m_document = *cached;
    }
    governanceFailureToast(self, tr("Couldn't save the settings"), before, self->m_controller);
    self->rebuild();
}

QCoro::Task<> GroupConfigDialog::_enableAdvanced() { return runEnable(this); }

// m_enabling blocks a second request and is passed on to the section until the answer arrives.
// After success the configuration is loaded afresh, which also discards unsaved edits; after a
// failure the edits stay and a redraw frees the section again.
QCoro::Task<> GroupConfigDialog::runEnable(QPointer<GroupConfigDialog> self) {
    if (!self || !self->m_controller || self->m_enabling)
        co_return;
    ZidurezController *controller = self->m_controller;
    self->m_enabling = true;
    self->rebuild();
    const std::optional<QString> before = controller->errorMessage();
    auto enable = controller->enableAdvancedPermissions(self->m_group.id());
    const bool ok = co_await std::move(enable);
    if (!self)
        co_return;
    self->m_enabling = false;
    if (ok) {
        governanceToast(self, tr("Advanced permissions turned on"), MvTone::success);
        auto reload = self->_reload();
        co_await std::move(reload);
        co_return;
    }
    governanceFailureToast(self, tr("Could not turn on advanced permissions"), before, self->m_controller);
    self->rebuild();
}

QCoro::Task<> GroupConfigDialog::_toSimple() { return runToSimple(this); }

// The flow reports whether the group was switched. If it was, the configuration is loaded again,
// because the roles and rules held here describe the earlier state; if not, a redraw is enough.
QCoro::Task<> GroupConfigDialog::runToSimple(QPointer<GroupConfigDialog> self) {
    if (!self)
        co_return;
    auto flow = showSimpleSharingFlow(self, self->m_controller, self->m_group);
    const bool switched = co_await std::move(flow);
    if (switched && self) {
        auto reload = self->_reload();
        co_await std::move(reload);
    } else if (self) {
        self->rebuild();
    }
}

// ---- the dialog ----------------------------------------------------------------------------------------

void GroupConfigDialog::changeEvent(QEvent *event) {
    MvDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_layout) {
        // Card signatures carry just palette.isDark, so a change of colours within the same mode
        // would find them equal and keep cards in the old colours. Forgetting the cards makes
        // rebuild() treat them as plain widgets: it removes them from the layout, deletes them and
        // builds new ones.
        m_cards.clear();
        rebuild();
    }
}

// Queues the widget for the current pass; rebuild() puts the queue into the layout at the end. A
// widget queued outside rebuild() would not appear, as the queue is cleared when a pass begins.
void GroupConfigDialog::add(QWidget *widget) { m_next.push_back(widget); }

// Reuses the card last shown under `key` if its signature is unchanged, which keeps its open state
// and its built body. With a different signature the old card is retired and a new one is built
// with the same open state. Input that isn't in the signature triggers no redraw. `build` runs
// before this method returns, so it may capture locals by reference; bodies it creates for later
// may not.
void GroupConfigDialog::placeCard(const QString &key, const std::string &signature,
                                  const std::function<QWidget *(bool open)> &build) {
    auto it = m_previousCards.find(key);
    bool open = false;
    if (it != m_previousCards.end() && it->widget) {
        if (it->signature == signature) {
            m_next.push_back(it->widget);
            m_cards.insert(key, *it);
            // Taking the entry out of m_previousCards marks the card as used; what is left there
            // at the end of rebuild() is deleted.
            m_previousCards.erase(it);
            return;
        }
        if (auto *expansion = qobject_cast<MvExpansion *>(it->widget.data()))
            open = expansion->isOpen();
        // The old card may hold the control whose callback led here, so it is hidden now and
        // deleted when control returns to the event loop.
        it->widget->hide();
        it->widget->deleteLater();
        m_previousCards.erase(it);
    }
    QWidget *card = build(open);
    m_next.push_back(card);
    m_cards.insert(key, Card{card, signature});
}

// Draws the whole dialog from the current fields in four steps: set the previous cards aside,
// queue the wanted widgets in m_next, drop what is no longer wanted, and bring the layout into the
// queued order. Plain widgets are made new each time; cards can be carried over. Methods that
// change several fields set them first and call this once.
void GroupConfigDialog::rebuild() {
    m_previousCards = std::move(m_cards);
    m_cards.clear();
    QSet<QWidget *> kept;
    for (const Card &card : std::as_const(m_previousCards)) {
        if (card.widget)
            kept.insert(card.widget);
    }
    // What the content shows now, in order; kept cards stay where they are in the layout, so a
    // change to one card does not take the other three hundred out and put them back.
    std::vector<QPointer<QWidget>> shown;
    for (int i = 0; i < m_layout->count(); ++i) {
        if (QWidget *widget = m_layout->itemAt(i)->widget())
            shown.emplace_back(widget);
    }
    m_next.clear();

    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPointer<GroupConfigDialog> self(this);
    const bool editable = canManage() || _isOwner();

    if (m_loading) {
        auto *centre = new QWidget;
        auto *line = new QHBoxLayout(centre);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(governanceProgress(), 0, Qt::AlignHCenter);
        add(centre);
    } else if (m_loadFailed) {
        add(governanceText(tr("Couldn't load the settings."), MvText::body(palette.textSecondary)));
    } else {
        const std::optional<AdvancedPermissionsState> adv = _adv();
        auto *titleRow = new QWidget;
        auto *titleLine = new QHBoxLayout(titleRow);
        titleLine->setContentsMargins(0, 0, 0, 0);
        titleLine->setSpacing(6);
        titleLine->addWidget(governanceText(m_group.title(), MvText::title(palette.text), 1), 1);
        if (adv && adv->enabled())
            titleLine->addWidget(new AdvancedPermissionsCrown(14));
        add(titleRow);
        // Owners see the section even when advanced permissions are off, because that is where
        // they turn them on; others see it once they are on.
        if (adv && (_ownerLike() || adv->enabled())) {
            add(new AdvancedPermissionsSection(
                *adv, _ownerLike(), m_saving || m_enabling,
                [self] {
                    if (self)
                        detach(self->_enableAdvanced());
                },
                [self] {
                    if (self)
                        detach(self->_toSimple());
                }));
        }
        if (m_remoteChanges) {
            auto *line = new QWidget;
            line->setObjectName(QStringLiteral("config-remote-changed"));
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(governanceText(tr("There are remote changes. Reload to see them; anything unsaved will be lost."),
                                          MvText::small(MvToneColors::color(MvTone::warning))),
                           1);
            auto *reload = new MvButton(tr("Reload"));
            reload->setObjectName(QStringLiteral("config-reload"));
            reload->setVariant(MvButtonVariant::secondary);
            reload->setSize(MvButtonSize::sm);
            // Without a handler the button does nothing, so a reload cannot start from here in the
            // middle of a save and replace the state being saved.
            if (!m_saving)
                reload->setOnPressed([self] {
                    if (self)
                        detach(self->_reload());
                });
            row->addWidget(reload);
            add(line);
        }
        // Subcategories are offered to an owner even when canManage() is false, and this is the
        // case in which runSave sends no configuration body.
        if (_isOwner()) {
            auto *toggle = new MvSwitch(m_subcategories.value_or(false));
            toggle->setObjectName(QStringLiteral("config-subcategories"));
            if (!m_saving)
                toggle->setOnChanged([self](bool value) {
                    if (self)
                        self->setSubcategories(value);
                });
            add(_row(tr("Kanban subcategories"), tr("The Focus board shows one column per group status."), toggle));
        }
        if (canManage()) {
            auto *tabs = new MvSegmented<QString>;
            tabs->setObjectName(QStringLiteral("config-tabs"));
            tabs->setSegments({{QStringLiteral("credits"), tr("Credits")},
                               {QStringLiteral("roles"), tr("Roles and people")},
                               {QStringLiteral("states"), tr("Statuses")}});
            tabs->setSelected(m_tab);
            tabs->setOnChanged([self](const QString &tab) {
                if (self)
                    self->selectTab(tab);
            });
            add(tabs);
            if (m_tab == u"roles")
                _rolesTab();
            else if (m_tab == u"states")
                _statesTab();
            else
                _creditsTab();
        } else {
            _creditsTab();
            add(governanceText(tr("Only group admins can change the settings."), MvText::small(palette.textSecondary)));
        }
    }
    // Cards left over belong to another tab, to a role or person that is gone, or to content
    // hidden by a load.
    for (const Card &card : std::as_const(m_previousCards)) {
        if (card.widget) {
            card.widget->hide();
            card.widget->deleteLater();
        }
    }
    m_previousCards.clear();
    const QSet<QWidget *> next(m_next.begin(), m_next.end());
    for (const QPointer<QWidget> &widget : shown) {
        if (widget && !next.contains(widget)) {
            m_layout->removeWidget(widget);
            // Widgets in `kept` were cards, and placeCard or the loop above has already scheduled
            // their deletion; the remaining ones are plain widgets of the previous pass.
            if (!kept.contains(widget)) {
                widget->hide();
                widget->deleteLater();
            }
        }
    }
    // Walks the wanted order and touches just what is out of place. If the layout holds [A, C]
    // after the removal and N, A, C is wanted, N is inserted at 0, and A and C are then already
    // right. indexOf gives -1 for a new widget, which never equals i.
    for (int i = 0; i < int(m_next.size()); ++i) {
        QWidget *widget = m_next[std::size_t(i)];
        if (m_layout->indexOf(widget) == i)
            continue;
        m_layout->removeWidget(widget);
        m_layout->insertWidget(i, widget);
        // A widget that gets a new parent is hidden by Qt, so it has to be shown explicitly.
        widget->show();
    }
    m_next.clear();

    // The buttons are created anew at each pass; while saving, Cancel gets no handler, so this
    // button cannot close the dialog before the result is known.
    auto *close = new MvButton(editable ? tr("Cancel") : tr("Close"));
    close->setObjectName(QStringLiteral("config-close"));
    close->setVariant(MvButtonVariant::ghost);
    if (!m_saving)
        close->setOnPressed([self] {
            if (MvDialogRoute *route = self ? MvDialogRoute::of(self) : nullptr)
                route->pop();
        });
    QList<QWidget *> actions{close};
    if (editable) {
        auto *save = new MvButton(tr("Save"));
        save->setObjectName(QStringLiteral("config-save"));
        save->setBusy(m_saving);
        if (!m_loading && !m_saving)
            save->setOnPressed([self] {
                if (self)
                    detach(self->_save());
            });
        actions.append(save);
    }
    setActions(actions);
    refitDialog(this);
}

QWidget *GroupConfigDialog::_row(const QString &title, const QString &subtitle, QWidget *control) {
    return governanceSwitchRow(this, title, subtitle, control);
}

void GroupConfigDialog::_creditsTab() {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPointer<GroupConfigDialog> self(this);
    const bool enabled = canManage() && !m_saving;
    auto *toggle = new MvSwitch(configTrue(_credits(), "enabled"));
    toggle->setObjectName(QStringLiteral("config-credits"));
    if (enabled)
        toggle->setOnChanged([self](bool value) {
            if (!self)
                return;
            // The switch writes a full credits object. If m_working has none yet, this copies the
            // document's credits first, so the stored default value and zone stay with it.
            Json credits = self->_credits();
            credits["enabled"] = value;
            self->setWorking("credits", std::move(credits));
        });
    add(_row(tr("Credits per task"), tr("New closures only. Past tasks aren't credited."), toggle));
    if (!enabled && m_document && !m_loading && !m_saving) {
        // A switch that cannot change looks it, and says why.
        auto *dim = new QGraphicsOpacityEffect(toggle);
        dim->setOpacity(0.4);
        toggle->setGraphicsEffect(dim);
        const QString reason = m_controller && m_controller->demoMode()
                                   ? tr("The demo keeps credits as they are.")
                                   : tr("Only people who manage the group can change credits.");
        toggle->setToolTip(reason);
        auto *why = governanceText(reason, MvText::caption(palette.textSecondary));
        why->setObjectName(QStringLiteral("config-credits-locked"));
        add(why);
    }

    MvTextFieldOptions value;
    // The controllers outlive the fields, so a rebuild shows the typed text again without going
    // through m_working.
    value.controller = m_defaultValue;
    value.label = tr("Default value");
    value.enabled = enabled;
    value.keyboardType = Qt::ImhDigitsOnly;
    // Pasted text is reduced to ASCII digits: "1.500" becomes "1500" and "-5" becomes "5". The
    // second test is needed because QChar::isDigit also accepts digits of other scripts. The upper
    // limit is checked in runSave.
    value.inputFormatters = {[](const QString &text) {
        QString digits;
        for (const QChar c : text) {
            if (c.isDigit() && c.unicode() < 128)
                digits.append(c);
        }
        return digits;
    }};
    auto *valueField = new MvTextField(value);
    valueField->setObjectName(QStringLiteral("config-credit-default"));
    add(valueField);

    MvTextFieldOptions zone;
    zone.controller = m_timeZone;
    zone.label = tr("Time zone");
    zone.hint = QStringLiteral("America/Bogota");
    zone.enabled = enabled;
    auto *zoneField = new MvTextField(zone);
    zoneField->setObjectName(QStringLiteral("config-timezone"));
    add(zoneField);
    add(governanceText(tr("Sets the day each closure counts toward performance."), MvText::caption(palette.textSecondary)));
}

// ---- statuses tab --------------------------------------------------------------------------------------

std::pair<Json, std::function<void(Json)>> GroupConfigDialog::_stateRules() {
    // Returns the rule object of the scope in m_rulesScope together with a function that writes a
    // changed one back to the same place. The id is captured, not the position, so the write finds
    // its role even if the order has changed; if the role is gone by then, no role gets the rules.
    // A role scope that matches nothing falls through to the group default.
    QPointer<GroupConfigDialog> self(this);
    if (m_rulesScope.startsWith(u"role:")) {
        // Both prefixes are five characters long: "role:role-17" gives the id "role-17".
        const QString id = m_rulesScope.mid(5);
        const Json roles = _mapList(configAt(m_working, "roles"));
        for (std::size_t i = 0; i < roles.size(); ++i) {
            if (groupRuleText(configAt(roles[i], "id")) != id)
                continue;
            return {_deepMap(configAt(roles[i], "rules")), [self, id](Json rules) {
                        if (!self)
                            return;
                        Json list = _mapList(configAt(self->m_working, "roles"));
                        for (Json &role : list) {
                            if (groupRuleText(configAt(role, "id")) == id) {
                                role["rules"] = rules;
                                break;
                            }
                        }
                        self->_setRoles(std::move(list));
                    }};
        }
    } else if (m_rulesScope.startsWith(u"user:")) {
        const QString id = m_rulesScope.mid(5);
        // A person without an entry reads as {}, and the first write creates the entry through
        // _updateMember.
        const std::optional<Json> member = _member(id);
        return {member ? _deepMap(configAt(*member, "overrides")) : Json::object(), [self, id](Json rules) {
                    if (self)
                        self->_updateMember(id, Json{{"overrides", std::move(rules)}});
                }};
    }
    return {_deepMap(configAt(m_working, "defaults")), [self](Json rules) {
                if (self)
                    self->setWorking("defaults", std::move(rules));
            }};
}

// `key` is a status id in target mode and "from>to" in transition mode. Three answers are stored
// in two ways: Allow and Block as true and false, Inherit by removing the key, because a stored
// false would block instead of passing the question on.
QWidget *GroupConfigDialog::_stateSelect(const QString &key, const Json &rules, std::function<void(Json)> store) {
    const Json &value = configAt(configAt(rules, "states"), key.toStdString().c_str());
    const QString current = value.is_boolean() ? (value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false"))
                                               : QString();
    const QList<MvMenuItem> items{MvMenuItem::of(QString(), tr("Inherit")), MvMenuItem::of(QStringLiteral("true"), tr("Allow")),
                                  MvMenuItem::of(QStringLiteral("false"), tr("Block"))};
    return configSelect(items, current, QStringLiteral("state-rule-") + m_rulesScope + u'-' + key, !_ro(),
                        [rules, key, store](const QVariant &choice) {
                            Json copy = rules;
                            Json states = GroupConfigDialog::_deepMap(configAt(rules, "states"));
                            const QString picked = choice.toString();
                            if (picked.isEmpty())
                                states.erase(key.toStdString());
                            else
                                states[key.toStdString()] = picked == u"true";
                            copy["states"] = std::move(states);
                            store(std::move(copy));
                        });
}

void GroupConfigDialog::_statesTab() {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPointer<GroupConfigDialog> self(this);
    const bool enabledRules = configTrue(m_working, "statusEnabled");
    auto *toggle = new MvSwitch(enabledRules);
    toggle->setObjectName(QStringLiteral("config-status"));
    if (!_ro() && _advOn())
        toggle->setOnChanged([self](bool value) {
            if (self)
                self->setWorking("statusEnabled", value);
        });
    add(_row(tr("Restrict statuses"), tr("Owners and unrestricted admins can use all statuses."), toggle));
    if (!_advOn()) {
        auto *note = governanceText(tr("Turn on «Advanced permissions» to create custom roles, let each collaborator see "
                                       "only what is assigned to them, and limit states per role."),
                                    MvText::small(palette.textSecondary));
        note->setObjectName(QStringLiteral("states-advanced-off"));
        add(note);
    }
    // With the restriction off the editors are hidden, but rules already in m_working stay there.
    if (!enabledRules)
        return;
    const QString mode = groupRuleText(configAt(m_working, "statusMode")) == u"transitions" ? QStringLiteral("transitions")
                                                                                           : QStringLiteral("targets");
    auto *modes = new MvSegmented<QString>;
    modes->setObjectName(QStringLiteral("state-mode"));
    modes->setSegments({{QStringLiteral("targets"), tr("Targets")}, {QStringLiteral("transitions"), tr("Transitions")}});
    modes->setSelected(mode);
    modes->setOnChanged([self](const QString &picked) {
        // The handler is attached even during a save, so the test is made when it is used. The
        // mode changes after a confirmation, not here.
        if (self && !self->m_saving)
            detach(self->_changeStatusMode(picked));
    });
    add(modes);

    // `scopes` is what the select offers and `scopeValues` the same values in plain form, kept for
    // the check that the current scope still exists.
    QList<MvMenuItem> scopes{MvMenuItem::of(QStringLiteral("defaults"), tr("Group default"))};
    QStringList scopeValues{QStringLiteral("defaults")};
    for (const Json &role : _roles()) {
        const QString value = QStringLiteral("role:") + groupRuleText(configAt(role, "id"));
        scopes.append(MvMenuItem::of(value, tr("Role: ") + groupRuleText(configAt(role, "name"))));
        scopeValues.append(value);
    }
    const QString ownerId = m_document ? groupRuleText(configAt(*m_document, "ownerId")) : QString();
    for (const Json &user : _users()) {
        const QString id = groupRuleText(configAt(user, "id"));
        // The owner is left out, since the restrictions don't apply to owners.
        if (id == ownerId)
            continue;
        QString label = groupRuleText(configAt(user, "name"));
        if (label.isEmpty())
            label = groupRuleText(configAt(user, "email"));
        if (label.isEmpty())
            label = tr("Member");
        scopes.append(MvMenuItem::of(QStringLiteral("user:") + id, tr("Person: ") + label));
        scopeValues.append(QStringLiteral("user:") + id);
    }
    // A scope whose role was deleted or whose person left shows the group default.
    if (!scopeValues.contains(m_rulesScope))
        m_rulesScope = QStringLiteral("defaults");
    // m_rulesScope is set directly above because setRulesScope would start a second rebuild inside
    // the running one.
    add(configLine(tr("Configure rules for"),
                   configSelect(scopes, m_rulesScope, QStringLiteral("state-scope"), !_ro(),
                                [self](const QVariant &value) {
                                    if (self)
                                        self->setRulesScope(value.toString());
                                },
                                220),
                   MvText::body(palette.text)));
    add(governanceText(tr("Inherit checks the next rule. If none allows a change, it's blocked. “New task” controls the "
                          "initial status."),
                       MvText::caption(palette.textSecondary)));
    const Json statuses = _statuses();
    if (statuses.empty()) {
        add(governanceText(tr("There are no statuses to configure."), MvText::body(palette.textSecondary)));
        return;
    }
    const std::pair<Json, std::function<void(Json)>> scoped = _stateRules();
    const Json rules = scoped.first;
    const std::function<void(Json)> store = scoped.second;
    const std::string lang = l10n().localeName().toStdString();
    if (mode == u"transitions") {
        Json froms = Json::array({Json{{"id", "$new"}, {"name", tr("New task")}}});
        for (const Json &status : statuses)
            froms.push_back(status);
        for (const Json &from : froms) {
            const QString fromId = groupRuleText(configAt(from, "id"));
            Json relevant = Json::object();
            for (const Json &target : statuses) {
                const std::string key = (fromId + u'>' + groupRuleText(configAt(target, "id"))).toStdString();
                relevant[key] = configAt(configAt(rules, "states"), key.c_str());
            }
            const std::string signature =
                configSignature({m_rulesScope, relevant, statuses, from, _ro(), lang, palette.isDark});
            // This function runs at once and may use the locals by reference. The body's builder
            // runs when the section is first shown, possibly after this method has returned, so it
            // gets copies and looks up the palette again.
            placeCard(QStringLiteral("state-from-") + fromId, signature, [&, fromId, from](bool open) -> QWidget * {
                const Json rulesCopy = rules;
                const auto storeCopy = store;
                auto *body = new ConfigLazyBody([self, fromId, statuses, rulesCopy, storeCopy]() -> QWidget * {
                    auto *box = new QWidget;
                    auto *column = new QVBoxLayout(box);
                    column->setContentsMargins(8, 4, 8, 8);
                    column->setSpacing(6);
                    if (!self)
                        return box;
                    const ZidurezPalette palette = ZidurezPalette::of(self);
                    for (const Json &target : statuses) {
                        const QString key = fromId + u'>' + groupRuleText(configAt(target, "id"));
                        column->addWidget(configLine(QStringLiteral("→ ") + configEntryName(target),
                                                     self->_stateSelect(key, rulesCopy, storeCopy),
                                                     MvText::body(palette.text)));
                    }
                    return box;
                });
                auto *section = new MvExpansion(governanceText(tr("From ") + configEntryName(from),
                                                               MvText::body(palette.text, 500), 1),
                                                body, nullptr, nullptr, open, true);
                section->setObjectName(QStringLiteral("state-from-") + fromId);
                return section;
            });
        }
        return;
    }
    // QT_TR_NOOP marks the labels for translation while they stay plain text; tr() translates them
    // at drawing time.
    const std::pair<const char *, const char *> categories[] = {
        {"pending", QT_TR_NOOP("Pending")}, {"in_progress", QT_TR_NOOP("In progress")}, {"completed", QT_TR_NOOP("Completed")}};
    for (const auto &[category, categoryLabel] : categories) {
        bool heading = false;
        for (const Json &status : statuses) {
            if (groupRuleText(configAt(status, "category")) != QLatin1String(category))
                continue;
            // The heading is added with the first matching status, so a category without statuses
            // leaves no empty heading.
            if (!heading) {
                add(governanceText(tr(categoryLabel), MvText::label(palette.textSecondary)));
                heading = true;
            }
            add(configLine(configEntryName(status), _stateSelect(groupRuleText(configAt(status, "id")), rules, store),
                           MvText::body(palette.text)));
        }
    }
}

QCoro::Task<> GroupConfigDialog::_changeStatusMode(QString mode) { return runChangeMode(this, std::move(mode)); }

// The two modes use different keys, a status id against "from>to", so rules of one mean nothing in
// the other. After confirmation the states of the defaults, the roles and the members are emptied
// together with the switch. This touches the working copy; the change is sent with the next save.
QCoro::Task<> GroupConfigDialog::runChangeMode(QPointer<GroupConfigDialog> self, QString mode) {
    if (!self)
        co_return;
    const QString current = groupRuleText(configAt(self->m_working, "statusMode")) == u"transitions"
                                ? QStringLiteral("transitions")
                                : QStringLiteral("targets");
    if (mode == current)
        co_return;
    auto ask = showMvConfirm(self, [] {
        return MvConfirmTexts{tr("Change rule type"), tr("Changing mode clears the existing status rules. Continue?"), tr("Change")};
    });
    const bool confirmed = co_await std::move(ask);
    if (!self)
        co_return;
    if (!confirmed) {
        // The segmented control moved on its own; show the mode in force again.
        self->rebuild();
        co_return;
    }
    // Writes m_working directly and not through setWorking, so that the four changes cause one
    // redraw and no half-changed state is drawn.
    Json &working = self->m_working;
    working["statusMode"] = mode;
    Json defaults = _deepMap(configAt(working, "defaults"));
    defaults["states"] = Json::object();
    working["defaults"] = std::move(defaults);
    Json roles = _mapList(configAt(working, "roles"));
    for (Json &role : roles) {
        Json rules = _deepMap(configAt(role, "rules"));
        rules["states"] = Json::object();
        role["rules"] = std::move(rules);
    }
    working["roles"] = std::move(roles);
    Json members = _mapList(configAt(working, "members"));
    for (Json &member : members) {
        Json overrides = _deepMap(configAt(member, "overrides"));
        overrides["states"] = Json::object();
        member["overrides"] = std::move(overrides);
    }
    working["members"] = std::move(members);
    self->rebuild();
}

// ---- roles and people tab ------------------------------------------------------------------------------

Json GroupConfigDialog::_groupSprints() const {
    // The document's sprints come first; the controller's own list is used when the document has
    // none, brought into the same id and name form.
    const Json listed = m_document ? _mapList(configAt(*m_document, "sprints")) : Json::array();
    if (!listed.empty())
        return listed;
    Json out = Json::array();
    if (m_controller) {
        for (const Sprint &sprint : sprintsOf(*m_controller, m_group.id()))
            out.push_back(Json{{"id", sprint.id()}, {"name", sprint.name()}});
    }
    return out;
}

// Gives one person's line on its own. _rolesTab calls scopeSummaryWith directly instead, as it
// prepares names and statuses once for everybody.
QString GroupConfigDialog::_scopeSummary(const QString &userId) const {
    QHash<QString, QString> names;
    for (const Json &sprint : _groupSprints())
        names.insert(groupRuleText(configAt(sprint, "id")), groupRuleText(configAt(sprint, "name")));
    return scopeSummaryWith(userId, resolveGroupRules(m_working, userId), names, _statuses(), l10n());
}

QString GroupConfigDialog::scopeSummaryWith(const QString &userId, const Json &rules,
                                            const QHash<QString, QString> &sprintNames, const Json &statuses,
                                            const AppLocalizations &t) const {
    const Json &scopes = configAt(m_document ? *m_document : m_working, m_document ? "scopes" : "");
    if (scopes.is_array()) {
        // The document's ready-made line is used for people whose groupMember is explicitly false;
        // a missing or non-boolean value counts as a member. Everybody else gets a line worked out
        // from the rules passed in, so unsaved edits show in it.
        for (const Json &scope : scopes) {
            const Json &member = configAt(scope, "groupMember");
            if (groupRuleText(configAt(scope, "userId")) == userId && member.is_boolean() && !member.get<bool>())
                return groupRuleText(configAt(scope, "summary"));
        }
    }
    return groupScopeSummary(groupTaskScope(rules), sprintNames, allowedStatesSummary(rules, m_working, statuses, t), t);
}

// Changes one key in a copy of `rules` and hands the whole object to `onChanged`. No value means
// inherit and removes the key: clearing viewOwnTasksOnly leaves no entry, whereas false would be
// an explicit No.
void GroupConfigDialog::_setRule(const Json &rules, const QString &key, std::optional<Json> value,
                                 const std::function<void(Json)> &onChanged) {
    Json copy = _deepMap(rules);
    if (!value)
        copy.erase(key.toStdString());
    else
        copy[key.toStdString()] = std::move(*value);
    onChanged(std::move(copy));
}

// Builds the rule controls used alike for the defaults, a role and a person. `onChanged` decides
// where the result goes; `scopeKey` just makes the object names distinct. Each control starts from
// the `rules` given here, so the caller has to redraw after storing, or a second change would
// bring back the old value of the first.
QWidget *GroupConfigDialog::_ruleFields(const Json &rules, std::function<void(Json)> onChanged, const QString &scopeKey) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPointer<GroupConfigDialog> self(this);
    const bool enabled = !_ro();
    const bool advOn = _advOn();
    const bool canDelegate = m_document && configTrue(*m_document, "canDelegateLifecycle");
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(8, 4, 8, 8);
    column->setSpacing(6);
    const auto set = [self, rules, onChanged](const QString &key, std::optional<Json> value) {
        if (self)
            self->_setRule(rules, key, std::move(value), onChanged);
    };
    const QString prefix = QStringLiteral("rule-") + scopeKey + u'-';
    const QString inherit = tr("Inherit");

    const QList<MvMenuItem> access{MvMenuItem::of(QString(), inherit),
                                   MvMenuItem::of(QStringLiteral("viewer"), simpleSharingLevelLabel(QStringLiteral("viewer"))),
                                   MvMenuItem::of(QStringLiteral("commenter"), simpleSharingLevelLabel(QStringLiteral("commenter"))),
                                   MvMenuItem::of(QStringLiteral("editor"), simpleSharingLevelLabel(QStringLiteral("editor"))),
                                   MvMenuItem::of(QStringLiteral("admin"), simpleSharingLevelLabel(QStringLiteral("admin")))};
    const Json &role = configAt(rules, "role");
    column->addWidget(configLine(tr("Access"),
                                 configSelect(access, role.is_string() ? groupRuleText(role) : QString(), prefix + QStringLiteral("role"),
                                              enabled,
                                              [set](const QVariant &value) {
                                                  const QString picked = value.toString();
                                                  set(QStringLiteral("role"), picked.isEmpty() ? std::nullopt
                                                                                               : std::optional<Json>(picked));
                                              }),
                                 MvText::body(palette.text)));

    const QList<MvMenuItem> yesNo{MvMenuItem::of(QString(), inherit), MvMenuItem::of(QStringLiteral("true"), tr("Yes")),
                                  MvMenuItem::of(QStringLiteral("false"), tr("No"))};
    const std::pair<const char *, const char *> boolRules[] = {
        {"viewOwnTasksOnly", QT_TR_NOOP("View only their tasks")},
        {"editOwnTasksOnly", QT_TR_NOOP("Edit only their tasks")},
        {"manageWorkflowSuggestions", QT_TR_NOOP("Organize suggested Flows")},
        {"manageTaskTrash", QT_TR_NOOP("Trash and restore")},
        {"permanentlyDeleteTasks", QT_TR_NOOP("Permanently delete tasks")},
        {"createTasks", QT_TR_NOOP("Create tasks (assigned to their creator if they view or edit only their own)")}};
    for (const auto &[key, ruleLabel] : boolRules) {
        const QString name = QString::fromLatin1(key);
        // Hidden rather than cleared: a value stored earlier stays in `rules` and is carried
        // through other changes.
        if (!advOn && (name == u"viewOwnTasksOnly" || name == u"editOwnTasksOnly"))
            continue;
        // Trash and permanent deletion need canDelegateLifecycle from the document; without it
        // their selects still show the value but are disabled.
        const bool lifecycle = name == u"manageTaskTrash" || name == u"permanentlyDeleteTasks";
        const Json &value = configAt(rules, key);
        const QString current =
            value.is_boolean() ? (value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false")) : QString();
        column->addWidget(configLine(tr(ruleLabel),
                                     configSelect(yesNo, current, prefix + name, enabled && (!lifecycle || canDelegate),
                                                  [set, name](const QVariant &picked) {
                                                      const QString text = picked.toString();
                                                      set(name, text.isEmpty() ? std::nullopt
                                                                               : std::optional<Json>(text == u"true"));
                                                  }),
                                     MvText::body(palette.text)));
    }

    const Json &sprintScope = configAt(rules, "sprintScope");
    const QString mode = groupRuleText(configAt(sprintScope, "mode"));
    // A copy, as the callbacks of the select and the chips need the list later. Choosing All
    // stores {"mode":"all"} without ids, so returning to Selected afterwards starts with an empty
    // list.
    const Json chosen = configAt(sprintScope, "sprintIds").is_array() ? configAt(sprintScope, "sprintIds") : Json::array();
    const QList<MvMenuItem> sprintItems{MvMenuItem::of(QString(), inherit),
                                        MvMenuItem::of(QStringLiteral("all"), tr("All sprints")),
                                        MvMenuItem::of(QStringLiteral("selected"), tr("Selected"))};
    column->addWidget(configLine(tr("Sprints (if they view or edit only their tasks)"),
                                 configSelect(sprintItems, mode, prefix + QStringLiteral("sprintScope"), enabled,
                                              [set, chosen](const QVariant &picked) {
                                                  const QString text = picked.toString();
                                                  if (text.isEmpty())
                                                      set(QStringLiteral("sprintScope"), std::nullopt);
                                                  else if (text == u"all")
                                                      set(QStringLiteral("sprintScope"), Json{{"mode", "all"}});
                                                  else
                                                      set(QStringLiteral("sprintScope"),
                                                          Json{{"mode", "selected"}, {"sprintIds", chosen}});
                                              }),
                                 MvText::body(palette.text)));
    if (mode == u"selected") {
        const Json sprints = _groupSprints();
        if (sprints.empty()) {
            column->addWidget(governanceText(tr("This group has no sprints yet."), MvText::small(palette.textSecondary)));
        } else {
            auto *chips = new QWidget;
            auto *wrap = new MvWrapLayout(chips, 6, 6);
            QStringList ids;
            for (const Json &id : chosen)
                ids.append(groupRuleText(id));
            for (const Json &sprint : sprints) {
                const QString id = groupRuleText(configAt(sprint, "id"));
                auto *chip = new MvChip(groupRuleText(configAt(sprint, "name")));
                chip->setObjectName(prefix + QStringLiteral("sprint-") + id);
                chip->setTone(MvTone::violet);
                chip->setSelected(ids.contains(id));
                if (enabled)
                    chip->setOnTap([set, chosen, id] {
                        set(QStringLiteral("sprintScope"), Json{{"mode", "selected"}, {"sprintIds", governanceToggledId(chosen, id)}});
                    });
                wrap->addWidget(chip);
            }
            column->addWidget(chips);
        }
    }
    return box;
}

// Queues the default rules, the roles in priority order and the people, each as a card. Shared
// lookups are done once before the people loop, summaries are cached between passes, and a card
// whose signature is unchanged is reused.
void GroupConfigDialog::_rolesTab() {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPointer<GroupConfigDialog> self(this);
    const bool advOn = _advOn();
    const bool ro = _ro();
    const bool canDelegate = m_document && configTrue(*m_document, "canDelegateLifecycle");
    const Json sprints = _groupSprints();
    const std::string lang = l10n().localeName().toStdString();
    // What influences the look of all cards goes into one value, so a change of language, theme,
    // permission or sprints redraws the defaults, role and person cards alike.
    const Json flags = Json::array({advOn, ro, canDelegate, sprints, lang, palette.isDark});

    const Json defaults = _deepMap(configAt(m_working, "defaults"));
    // The rules are captured as they are now; an edit changes the signature, so the card is built
    // again with the new rules.
    placeCard(QStringLiteral("defaults"), configSignature({defaults, flags}), [&](bool open) -> QWidget * {
        auto *body = new ConfigLazyBody([self, defaults]() -> QWidget * {
            if (!self)
                return new QWidget;
            return self->_ruleFields(defaults, [self](Json rules) {
                if (self)
                    self->setWorking("defaults", std::move(rules));
            }, QStringLiteral("defaults"));
        });
        auto *card = new MvExpansion(governanceText(tr("Default settings"), MvText::body(palette.text, 600), 1), body,
                                     governanceText(tr("Individual exception, then the first role with an explicit rule, then the default."),
                                                    MvText::small(palette.textSecondary)),
                                     nullptr, open, true);
        card->setObjectName(QStringLiteral("rules-defaults"));
        return card;
    });

    const Json roles = _roles();
    if (!advOn) {
        auto *hint = new QWidget;
        hint->setObjectName(QStringLiteral("roles-advanced-off"));
        auto *row = new QHBoxLayout(hint);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new ZidurezIcon(QStringLiteral("info"), 15, palette.textSecondary), 0, Qt::AlignTop);
        row->addWidget(governanceText(tr("Turn on «Advanced permissions» to create custom roles, let each collaborator "
                                         "see only what is assigned to them, and limit states per role."),
                                      MvText::small(palette.textSecondary)),
                       1);
        add(hint);
    } else {
        auto *heading = new QWidget;
        auto *row = new QHBoxLayout(heading);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(governanceText(tr("Roles in priority order"), MvText::title(palette.text)), 1);
        auto *create = new MvButton(tr("Create role"));
        create->setObjectName(QStringLiteral("role-add"));
        create->setVariant(MvButtonVariant::secondary);
        create->setSize(MvButtonSize::sm);
        create->setIcon(kConfigPlusGlyph);
        if (!ro)
            create->setOnPressed([self] {
                if (self)
                    self->createRole();
            });
        row->addWidget(create);
        add(heading);
        if (roles.empty())
            add(governanceText(tr("There are no custom roles. You can start with each person's permissions."),
                               MvText::small(palette.textSecondary)));
        const int count = int(roles.size());
        for (int index = 0; index < count; ++index) {
            const Json role = roles[std::size_t(index)];
            const QString id = groupRuleText(configAt(role, "id"));
            // Index and count belong to the signature because the number and the two arrows depend
            // on them. Moving a role up by one therefore redraws the two cards that trade places
            // and no other role card.
            placeCard(QStringLiteral("role-card-") + id, configSignature({role, index, count, flags}), [&, role, id, index, count](bool open) -> QWidget * {
                auto *leading = governanceText(QString::number(index + 1), MvText::body(palette.textSecondary, 600));
                auto *body = new ConfigLazyBody([self, role, id, index, count, ro]() -> QWidget * {
                    auto *box = new QWidget;
                    if (!self)
                        return box;
                    auto *column = new QVBoxLayout(box);
                    column->setContentsMargins(0, 0, 0, 0);
                    column->setSpacing(6);
                    auto *top = new QHBoxLayout;
                    top->setContentsMargins(8, 4, 8, 0);
                    MvTextFieldOptions options;
                    options.initialValue = groupRuleText(configAt(role, "name"));
                    options.hint = tr("Role name");
                    options.enabled = !ro;
                    options.inputFormatters = {[](const QString &text) { return text.left(60); }};
                    options.onChanged = [self, id](const QString &text) {
                        if (!self)
                            return;
                        // Stored as typed without a rebuild: the field keeps its own text.
                        Json list = _mapList(configAt(self->m_working, "roles"));
                        for (Json &entry : list) {
                            if (groupRuleText(configAt(entry, "id")) == id)
                                entry["name"] = text;
                        }
                        // The name is in m_working for the next save, while the card's header
                        // keeps the earlier name until something causes a rebuild.
                        self->m_working["roles"] = std::move(list);
                    };
                    auto *name = new MvTextField(options);
                    name->setObjectName(QStringLiteral("role-name-") + id);
                    top->addWidget(name, 1);
                    // The first role cannot go up and the last cannot go down; those buttons are
                    // drawn but get no handler, so the row keeps its shape.
                    const auto iconButton = [&](MvGlyph glyph, const QString &tooltip, const QString &objectName,
                                                bool active, std::function<void()> action) {
                        auto *button = new MvIconButton(glyph);
                        button->setObjectName(objectName);
                        button->setTooltip(tooltip);
                        if (active && !ro)
                            button->setOnPressed(std::move(action));
                        top->addWidget(button);
                        return button;
                    };
                    iconButton(kConfigUpGlyph, tr("Move role up"), QStringLiteral("role-up-") + id, index > 0, [self, index] {
                        if (self)
                            self->_moveRole(index, index - 1);
                    });
                    iconButton(kConfigDownGlyph, tr("Move role down"), QStringLiteral("role-down-") + id, index < count - 1,
                               [self, index] {
                                   if (self)
                                       self->_moveRole(index, index + 1);
                               });
                    iconButton(kConfigDeleteGlyph, tr("Delete role"), QStringLiteral("role-delete-") + id, true, [self, index] {
                        if (self)
                            detach(self->_deleteRole(index));
                    })->setTone(MvTone::danger);
                    column->addLayout(top);
                    column->addWidget(self->_ruleFields(_deepMap(configAt(role, "rules")), [self, id](Json rules) {
                        if (!self)
                            return;
                        Json list = _mapList(configAt(self->m_working, "roles"));
                        for (Json &entry : list) {
                            if (groupRuleText(configAt(entry, "id")) == id)
                                entry["rules"] = rules;
                        }
                        self->_setRoles(std::move(list));
                    }, id));
                    return box;
                });
                auto *card = new MvExpansion(governanceText(groupRuleText(configAt(role, "name")), MvText::body(palette.text, 600), 1),
                                             body, nullptr, leading, open, true);
                card->setObjectName(QStringLiteral("role-card-") + id);
                return card;
            });
        }
    }

    add(governanceText(tr("People and exceptions"), MvText::title(palette.text)));
    add(governanceText(tr("Roles combine in the order above. Only the owner can delegate trash/restore and permanent deletion."),
                       MvText::small(palette.textSecondary)));
    const QString ownerId = m_document ? groupRuleText(configAt(*m_document, "ownerId")) : QString();
    // A named empty list, so that `users` can bind to either list as a reference and the people
    // aren't copied.
    const Json noUsers = Json::array();
    const Json &users = m_document && configAt(*m_document, "users").is_array() ? configAt(*m_document, "users") : noUsers;
    // A person's card shows role names as chips, so id and name are enough here. Changed rules of
    // a role reach the card through the summary and access texts in its signature.
    const Json roleHeads = [&] {
        Json out = Json::array();
        for (const Json &role : roles)
            out.push_back(Json::array({configAt(role, "id"), configAt(role, "name")}));
        return out;
    }();
    QHash<QString, QString> sprintNames;
    for (const Json &sprint : sprints)
        sprintNames.insert(groupRuleText(configAt(sprint, "id")), groupRuleText(configAt(sprint, "name")));
    const Json statuses = _statuses();
    const std::string sharedSignature = configSignature({roleHeads, flags}) + '\n';
    // One pass over the member entries, pointing into the working copy: a card shows the first
    // entry that names the person, the rules read the first such entry whose id is a text.
    const Json &memberList = configAt(m_working, "members");
    // The pointers lead into m_working, so m_working must not change until the loop below has
    // ended. Looking people up in a hash replaces a search through the member list for each of
    // them.
    QHash<QString, const Json *> memberOf;
    QHash<QString, const Json *> ruleMemberOf;
    if (memberList.is_array()) {
        for (const Json &entry : memberList) {
            if (!entry.is_object())
                continue;
            const QString id = groupRuleText(configAt(entry, "userId"));
            if (!memberOf.contains(id))
                memberOf.insert(id, &entry);
            if (configAt(entry, "userId").is_string() && !ruleMemberOf.contains(id))
                ruleMemberOf.insert(id, &entry);
        }
    }
    // Everything a summary is worked out from besides the person's own entry: the rest of the
    // working copy, the server's scope lines, the sprints, the statuses and the language.
    const std::string summaryInputs = [&] {
        // The members are left out here, because otherwise editing one person would discard the
        // cached summaries of everybody.
        Json rest = Json::object();
        if (m_working.is_object()) {
            for (auto it = m_working.begin(); it != m_working.end(); ++it)
                if (it.key() != "members")
                    rest[it.key()] = it.value();
        }
        const Json scopes = m_document ? configAt(*m_document, "scopes") : Json();
        return configSignature({rest, scopes, sprints, statuses, lang});
    }();
    // A difference in the common inputs can affect anybody's summary, so the cached ones are
    // dropped together; a change to one member entry is caught per person further down.
    if (summaryInputs != m_summaryInputs) {
        m_personSummaries.clear();
        m_summaryInputs = summaryInputs;
    }
    QHash<QString, PersonSummary> summaries;
    const AppLocalizations &language = l10n();
    bool anyone = false;
    for (const Json &user : users) {
        if (!user.is_object())
            continue;
        const QString userId = groupRuleText(configAt(user, "id"));
        if (userId == ownerId)
            continue;
        anyone = true;
        const Json *member = memberOf.value(userId);
        const Json *ruleMember = ruleMemberOf.value(userId);
        const std::string memberText = jsonText(member ? *member : Json());
        PersonSummary person;
        // This text is the person's cache key. When both lookups agree, the text above is reused.
        // When they differ, the rules read a later entry than the card shows, and that entry's
        // text is the key; an empty key means there is no such entry.
        person.member = ruleMember == member ? memberText : ruleMember ? jsonText(*ruleMember) : std::string();
        const auto known = m_personSummaries.constFind(userId);
        // Resolving the rules and composing the summary is skipped while the person's entry is
        // unchanged; the other inputs were compared above.
        if (known != m_personSummaries.constEnd() && known->member == person.member) {
            person.summary = known->summary;
            person.access = known->access;
        } else {
            const Json resolved = resolveGroupRules(m_working, userId);
            person.summary = scopeSummaryWith(userId, resolved, sprintNames, statuses, language);
            person.access = simpleSharingLevelLabel(groupRuleText(configAt(resolved, "role")));
        }
        const QString summary = person.summary;
        const QString access = person.access;
        summaries.insert(userId, std::move(person));
        // The parts every card shares are written once; a card adds its own.
        const std::string signature =
            sharedSignature + jsonText(user) + '\n' + memberText + '\n' + (summary + u'\n' + access).toStdString();
        // Summary and access are part of the signature, so editing a role's rules redraws just the
        // people whose texts it changes. The build function may use `user` and `member` because it
        // runs while the loop is still on this person.
        placeCard(QStringLiteral("person-") + userId, signature, [&, userId, member, summary, access](bool open) -> QWidget * {
            ++m_personCardBuilds;
            QString title = groupRuleText(configAt(user, "name"));
            if (title.isEmpty())
                title = groupRuleText(configAt(user, "email"));
            if (title.isEmpty())
                title = tr("Member");
            auto *subtitle = new QWidget;
            auto *lines = new QVBoxLayout(subtitle);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(1);
            lines->addWidget(governanceText(groupRuleText(configAt(user, "email")) + QStringLiteral(" · ") + access,
                                            MvText::small(palette.textSecondary), 1));
            auto *scope = governanceText(summary, MvText::caption(palette.textSecondary));
            scope->setObjectName(QStringLiteral("person-") + userId + QStringLiteral("-scope"));
            lines->addWidget(scope);
            // Copies are taken because `member` points into m_working, and the body may be built
            // after an edit has replaced that list.
            const Json overrides = member ? _deepMap(configAt(*member, "overrides")) : Json::object();
            const Json roleIds = member && configAt(*member, "roleIds").is_array() ? configAt(*member, "roleIds") : Json::array();
            auto *body = new ConfigLazyBody([self, userId, overrides, roleIds, roles, advOn, ro]() -> QWidget * {
                auto *box = new QWidget;
                if (!self)
                    return box;
                auto *column = new QVBoxLayout(box);
                column->setContentsMargins(0, 0, 0, 0);
                column->setSpacing(6);
                // Without advanced permissions the chips are hidden, but the roleIds stay in the
                // member entry.
                if (advOn && !roles.empty()) {
                    auto *chips = new QWidget;
                    auto *wrap = new MvWrapLayout(chips, 6, 6);
                    chips->setContentsMargins(8, 4, 8, 0);
                    QStringList held;
                    for (const Json &id : roleIds)
                        held.append(groupRuleText(id));
                    for (const Json &role : roles) {
                        const QString roleId = groupRuleText(configAt(role, "id"));
                        auto *chip = new MvChip(groupRuleText(configAt(role, "name")));
                        chip->setObjectName(QStringLiteral("person-") + userId + QStringLiteral("-role-") + roleId);
                        chip->setTone(MvTone::violet);
                        chip->setSelected(held.contains(roleId));
                        if (!ro)
                            chip->setOnTap([self, userId, roleId, roleIds] {
                                if (!self)
                                    return;
                                self->_updateMember(userId, Json{{"roleIds", governanceToggledId(roleIds, roleId)}});
                            });
                        wrap->addWidget(chip);
                    }
                    column->addWidget(chips);
                }
                column->addWidget(self->_ruleFields(overrides, [self, userId](Json rules) {
                    if (self)
                        self->_updateMember(userId, Json{{"overrides", std::move(rules)}});
                }, QStringLiteral("user-") + userId));
                return box;
            });
            auto *card = new MvExpansion(governanceText(title, MvText::body(palette.text, 600), 1), body, subtitle, nullptr,
                                         open, true);
            card->setObjectName(QStringLiteral("person-") + userId);
            return card;
        });
    }
    // Replacing the cache with this pass's people drops those who are no longer in the list.
    m_personSummaries = std::move(summaries);
    if (!anyone)
        add(governanceText(tr("There are no other people in this group yet."), MvText::small(palette.textSecondary)));
}

QCoro::Task<> GroupConfigDialog::_deleteRole(int index) { return runDeleteRole(this, index); }

// Deletes a role from the working copy after a confirmation. Id and name are read before the
// question, and the deletion goes by id, because the list may have changed while the question was
// open and the index may then mean another role.
QCoro::Task<> GroupConfigDialog::runDeleteRole(QPointer<GroupConfigDialog> self, int index) {
    if (!self)
        co_return;
    const Json roles = self->_roles();
    if (index < 0 || index >= int(roles.size()))
        co_return;
    const QString id = groupRuleText(configAt(roles[std::size_t(index)], "id"));
    const QString name = groupRuleText(configAt(roles[std::size_t(index)], "name"));
    MvConfirmOptions options;
    options.destructive = true;
    auto ask = showMvConfirm(self, [name] {
        return MvConfirmTexts{tr("Delete role"), tr("Delete the role “%1”? Its people will inherit the remaining rules.").arg(name),
                              tr("Delete")};
    }, options);
    const bool confirmed = co_await std::move(ask);
    if (!self || !confirmed)
        co_return;
    Json kept = Json::array();
    for (const Json &role : self->_roles()) {
        if (groupRuleText(configAt(role, "id")) != id)
            kept.push_back(role);
    }
    // The id has to leave the members as well, or they would keep pointing to a role that no
    // longer exists: deleting r1 turns roleIds ["r1","r2"] into ["r2"]. A missing or malformed
    // roleIds becomes [].
    Json members = self->_members();
    for (Json &member : members) {
        Json roleIds = Json::array();
        for (const Json &roleId : configAt(member, "roleIds").is_array() ? configAt(member, "roleIds") : Json::array()) {
            if (groupRuleText(roleId) != id)
                roleIds.push_back(roleId);
        }
        member["roleIds"] = std::move(roleIds);
    }
    // Both keys are set before the single redraw, so no card is drawn with the role gone and its
    // id still held by members.
    self->m_working["roles"] = std::move(kept);
    self->m_working["members"] = std::move(members);
    self->rebuild();
}

} // namespace zidurez
