#pragma once

// How a group's rule layers (a member's exceptions, the custom roles in priority order, the group's
// defaults) resolve into one person's rules, the task scope they give, and the one-line texts that
// summarise them. Pure functions over the configuration the caller passes in.

#include "app/core/json.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace zidurez {

class AppLocalizations;

// One person's task scope in a group.
struct GroupTaskScope {
    QString view = QStringLiteral("all");     // "own" or "all"
    QString edit = QStringLiteral("none");    // "none", "own" or "all"
    bool canCreate = false;
    bool assignOnCreate = false;              // the tasks they create are assigned to them
    QString sprintMode = QStringLiteral("none"); // "none", "all" or "selected"
    QStringList sprintIds;                    // only when sprintMode is "selected"

    friend bool operator==(const GroupTaskScope &, const GroupTaskScope &) = default;
};

// The rule keys a layer can set, in the order the resolved rules hold them (`states` aside).
const QStringList &groupRuleKeys();

// The text of an id read from JSON: a string as it is, any other value as its JSON text.
QString groupRuleText(const Json &value);

// `user`'s rules from the configuration's `config` object: each of the eight rule keys from the first
// layer with a non-null value (exceptions, then the held roles in `roles` order, then the defaults),
// and `states` merged key by key, the first layer that mentions a key deciding it.
Json resolveGroupRules(const Json &config, const QString &userId);

GroupTaskScope groupTaskScope(const Json &rules);

// The allowed statuses as text, or none when the person's statuses are not limited (status rules off,
// or an unrestricted admin). `statuses` is the catalog of {id, name} without the trash status.
std::optional<QString> allowedStatesSummary(const Json &rules, const Json &config, const Json &statuses,
                                            const AppLocalizations &l10n);

// "sees all tasks · can create · …": `sprintNames` maps a sprint id to its name.
QString groupScopeSummary(const GroupTaskScope &scope, const QHash<QString, QString> &sprintNames,
                          const std::optional<QString> &states, const AppLocalizations &l10n);

} // namespace zidurez
