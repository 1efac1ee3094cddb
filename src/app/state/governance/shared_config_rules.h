#pragma once

// What the account's shared configuration and theme accept: the rules the controller checks before
// it writes them, shared with the screens that must check a whole set before writing any of it.

#include "app/core/json.h"

#include <QStringList>

#include <string>

namespace zidurez {

// The nine fields a task card can show, in their default order.
const QStringList &focusCardFieldKeys();
// The eight keys of the shared configuration that follow the account, in their export order.
const QStringList &sharedConfigKeys();
// The six theme ids of the built-in palettes.
const QStringList &settingsThemeIds();

// Whether `value` is acceptable under `key` of the shared configuration; false for other keys.
bool isValidSharedSetting(const std::string &key, const Json &value);
// A non-empty object whose every entry is acceptable.
bool isValidSharedConfigChange(const Json &changes);

} // namespace zidurez
