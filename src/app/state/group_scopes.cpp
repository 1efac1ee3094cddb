/*
 * Resolves a group's layered rules for one member, derives from them what that person may see,
 * edit and create, and words the result as a short summary. Data flows one way:
 * resolveGroupRules() gives the rules object, groupTaskScope() and allowedStatesSummary() read it,
 * and groupScopeSummary() joins their results. The JSON is read through small helpers that treat a
 * missing or wrongly typed part as empty, so a malformed configuration falls back to defaults
 * instead of throwing. No state is kept between calls.
 */
#include "app/state/group_scopes.h"

#include "app/l10n/app_localizations.h"

#include <QSet>

namespace zidurez {

namespace {

// Must equal the context named in the QT_TRANSLATE_NOOP marks below, or the lookups would miss
// their translations.
constexpr const char *kScopeContext = "GroupScopes";

// A nested object as read here: anything but an object counts as empty.
const Json &scopeMap(const Json &value) {
    static const Json empty = Json::object();
    return value.is_object() ? value : empty;
}

const Json &scopeList(const Json &value) {
    static const Json empty = Json::array();
    return value.is_array() ? value : empty;
}

// Returns a reference into `map`, or to a shared null when the key is absent, so a result must not
// outlive the JSON it was read from. Calls can be nested without checking each level.
const Json &scopeMember(const Json &map, const char *key) {
    static const Json absent;
    if (!map.is_object())
        return absent;
    const auto it = map.find(key);
    return it == map.end() ? absent : *it;
}

// Only a real JSON true counts; 1 and "true" read as false.
bool scopeIsTrue(const Json &map, const char *key) {
    const Json &value = scopeMember(map, key);
    return value.is_boolean() && value.get<bool>();
}

// An id that is not in the catalog is shown as the id itself.
QString scopeStatusName(const Json &statuses, const QString &id) {
    for (const Json &entry : scopeList(statuses)) {
        if (entry.is_object() && groupRuleText(scopeMember(entry, "id")) == id)
            return groupRuleText(scopeMember(entry, "name"));
    }
    return id;
}

} // namespace

const QStringList &groupRuleKeys() {
    static const QStringList keys = {
        QStringLiteral("role"),           QStringLiteral("viewOwnTasksOnly"),       QStringLiteral("editOwnTasksOnly"),
        QStringLiteral("manageWorkflowSuggestions"), QStringLiteral("manageTaskTrash"),
        QStringLiteral("permanentlyDeleteTasks"),    QStringLiteral("createTasks"), QStringLiteral("sprintScope")};
    return keys;
}

QString groupRuleText(const Json &value) {
    if (value.is_string())
        return toQString(value.get<std::string>());
    if (value.is_null())
        return QString();
    return jsonQText(value);
}

Json resolveGroupRules(const Json &config, const QString &userId) {
    // Stays null for someone who is not listed; they then get the defaults alone. With duplicate
    // entries the first one counts.
    const Json *member = nullptr;
    for (const Json &entry : scopeList(scopeMember(config, "members"))) {
        // The is_string() test has to come first: it proves the key exists, which the const
        // operator[] requires.
        if (entry.is_object() && scopeMember(entry, "userId").is_string() && groupRuleText(entry["userId"]) == userId) {
            member = &entry;
            break;
        }
    }
    QSet<QString> held;
    if (member) {
        for (const Json &id : scopeList(scopeMember(*member, "roleIds")))
            held.insert(groupRuleText(id));
    }
    // Highest priority first. The pointers refer into `config` or to the static empty object, so
    // no layer is copied and each is safe to search.
    std::vector<const Json *> layers;
    if (member)
        layers.push_back(&scopeMap(scopeMember(*member, "overrides")));
    // The order of the roles list decides, not the order the member lists them in.
    for (const Json &role : scopeList(scopeMember(config, "roles"))) {
        if (role.is_object() && held.contains(groupRuleText(scopeMember(role, "id"))))
            layers.push_back(&scopeMap(scopeMember(role, "rules")));
    }
    layers.push_back(&scopeMap(scopeMember(config, "defaults")));

    Json rules = Json::object();
    for (const QString &key : groupRuleKeys()) {
        const std::string name = key.toStdString();
        for (const Json *layer : layers) {
            const auto it = layer->find(name);
            // A null means "not set here" and lets the next layer decide, while false is a real
            // value. With createTasks null in the overrides, false in a held role and true in the
            // defaults, the result is false. A key that no layer sets stays absent.
            if (it != layer->end() && !it->is_null()) {
                rules[name] = *it;
                break;
            }
        }
    }
    Json states = Json::object();
    for (const Json *layer : layers) {
        for (const auto &[key, value] : scopeMap(scopeMember(*layer, "states")).items()) {
            if (!states.contains(key))
                states[key] = value;
        }
    }
    rules["states"] = std::move(states);
    return rules;
}

// Only the editor and admin roles can work; any other role, or none, still gets a view but no
// editing, creating or sprints.
GroupTaskScope groupTaskScope(const Json &rules) {
    const QString role = groupRuleText(scopeMember(rules, "role"));
    const bool canWork = role == u"editor" || role == u"admin";
    const bool viewOwn = scopeIsTrue(rules, "viewOwnTasksOnly");
    // Seeing only one's own tasks implies editing only those, whatever editOwnTasksOnly says.
    const bool ownOnly = viewOwn || scopeIsTrue(rules, "editOwnTasksOnly");
    GroupTaskScope scope;
    scope.view = viewOwn ? QStringLiteral("own") : QStringLiteral("all");
    scope.edit = !canWork ? QStringLiteral("none") : ownOnly ? QStringLiteral("own") : QStringLiteral("all");
    const Json &create = scopeMember(rules, "createTasks");
    // An explicit false blocks creating, and only for people limited to their own tasks; a missing
    // or non-boolean createTasks allows it. An unrestricted editor can create even with
    // createTasks false.
    scope.canCreate = canWork && (!ownOnly || !(create.is_boolean() && !create.get<bool>()));
    // Set even when canCreate is false, so it means something only together with canCreate.
    scope.assignOnCreate = ownOnly;
    if (!canWork) {
        scope.sprintMode = QStringLiteral("none");
    } else if (!ownOnly) {
        scope.sprintMode = QStringLiteral("all");
    } else {
        const Json &sprintScope = scopeMap(scopeMember(rules, "sprintScope"));
        const QString mode = groupRuleText(scopeMember(sprintScope, "mode"));
        // An unknown or missing mode falls back to "none", the narrowest choice.
        scope.sprintMode = mode == u"all" || mode == u"selected" ? mode : QStringLiteral("none");
        if (scope.sprintMode == u"selected") {
            for (const Json &id : scopeList(scopeMember(sprintScope, "sprintIds"))) {
                if (id.is_string())
                    scope.sprintIds.append(toQString(id.get<std::string>()));
            }
        }
    }
    return scope;
}

// No value and an empty string differ: no value means the statuses are unrestricted, an empty
// string that none is allowed. groupScopeSummary() words the two as "all" and "none".
std::optional<QString> allowedStatesSummary(const Json &rules, const Json &config, const Json &statuses,
                                            const AppLocalizations &l10n) {
    if (!scopeIsTrue(config, "statusEnabled"))
        return std::nullopt;
    // An admin who is held to their own tasks loses the exemption and gets the list like anyone
    // else.
    const bool limited = scopeIsTrue(rules, "viewOwnTasksOnly") || scopeIsTrue(rules, "editOwnTasksOnly");
    if (groupRuleText(scopeMember(rules, "role")) == u"admin" && !limited)
        return std::nullopt;
    QStringList allowed;
    for (const auto &[key, value] : scopeMap(scopeMember(rules, "states")).items()) {
        if (value.is_boolean() && value.get<bool>())
            allowed.append(toQString(key));
    }
    if (groupRuleText(scopeMember(config, "statusMode")) == u"transitions") {
        QStringList pairs;
        for (const QString &key : allowed) {
            QStringList names;
            for (const QString &part : key.split(u'>'))
                names.append(part == u"$new" ? l10n.canvasScopeNewState() : scopeStatusName(statuses, part));
            pairs.append(names.join(QStringLiteral("→")));
        }
        return pairs.join(QStringLiteral(", "));
    }
    // Walks the catalog rather than the allowed keys so the names come out in catalog order; an
    // allowed id that the catalog lacks is dropped.
    const QSet<QString> wanted(allowed.begin(), allowed.end());
    QStringList names;
    for (const Json &entry : scopeList(statuses)) {
        if (!entry.is_object())
            continue;
        const QString id = groupRuleText(scopeMember(entry, "id"));
        if (wanted.contains(id))
            names.append(scopeStatusName(statuses, id));
    }
    return names.join(QStringLiteral("→"));
}

QString groupScopeSummary(const GroupTaskScope &scope, const QHash<QString, QString> &sprintNames,
                          const std::optional<QString> &states, const AppLocalizations &l10n) {
    // QT_TRANSLATE_NOOP only marks a text for extraction and returns it unchanged; the translation
    // happens here, at run time, in the language of `l10n`.
    const auto t = [&l10n](const char *source) { return l10n.text(kScopeContext, source); };
    QStringList parts;
    parts.append(scope.view == u"own" ? t(QT_TRANSLATE_NOOP("GroupScopes", "sees only their own tasks"))
                                      : t(QT_TRANSLATE_NOOP("GroupScopes", "sees all tasks")));
    if (scope.canCreate && scope.assignOnCreate)
        parts.append(t(QT_TRANSLATE_NOOP("GroupScopes", "can create (assigned to self)")));
    else if (scope.canCreate)
        parts.append(t(QT_TRANSLATE_NOOP("GroupScopes", "can create")));
    else
        parts.append(t(QT_TRANSLATE_NOOP("GroupScopes", "can't create tasks")));
    if (scope.edit == u"none")
        parts.append(t(QT_TRANSLATE_NOOP("GroupScopes", "can't edit")));
    else if (scope.edit == u"own")
        parts.append(t(QT_TRANSLATE_NOOP("GroupScopes", "edits only their own")));
    else
        parts.append(t(QT_TRANSLATE_NOOP("GroupScopes", "edits all")));
    // Statuses are left out for someone who can't edit, since they could not change one anyway.
    if (scope.edit != u"none") {
        const QString text = !states ? t(QT_TRANSLATE_NOOP("GroupScopes", "all"))
                             : states->isEmpty() ? t(QT_TRANSLATE_NOOP("GroupScopes", "none"))
                                                 : *states;
        parts.append(t(QT_TRANSLATE_NOOP("GroupScopes", "statuses: %1")).arg(text));
    }
    if (scope.sprintMode == u"all") {
        parts.append(t(QT_TRANSLATE_NOOP("GroupScopes", "sprints: all")));
    } else if (scope.sprintMode == u"selected") {
        if (scope.sprintIds.isEmpty()) {
            parts.append(t(QT_TRANSLATE_NOOP("GroupScopes", "sprints: none")));
        } else {
            QStringList names;
            // A sprint without a known name is listed by its id.
            for (const QString &id : scope.sprintIds)
                names.append(sprintNames.value(id, id));
            parts.append(QStringLiteral("sprints: ") + names.join(QStringLiteral(", ")));
        }
    } else if (scope.view == u"own") {
        parts.append(t(QT_TRANSLATE_NOOP("GroupScopes", "sprints: only where they have tasks")));
    } else {
        parts.append(t(QT_TRANSLATE_NOOP("GroupScopes", "sprints: sees all, can't work in them")));
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace zidurez
