#pragma once

// Helpers shared by the source files of FixtureZidurezRepository; not for other code.

#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/models/contact_suggestion.h"
#include "app/models/focus_records.h"
#include "app/models/share.h"

#include <QString>
#include <algorithm>
#include <optional>
#include <vector>

namespace zidurez::fixture {

inline constexpr const char *kUserId = "demo-user";
inline constexpr const char *kUserName = "Bruno";

// The demo people's addresses, on a domain reserved for examples.
QString userEmail();
QString rocioEmail();
QString mateoEmail();
QString sofiaEmail();
QString guestEmail();
QString inviteeEmail();

ShareOwner rocioOwner();
ShareOwner mateoOwner();
// The people who can be assigned, in their fixed order: the user, Rocio, Mateo.
std::vector<FocusAssignee> assignablePeople();
// The assignable people whose id is among `ids`, in the fixed order.
std::vector<FocusAssignee> assigneesAmong(const QStringList &ids);
// The address book: Rocio, Mateo, Sofia and a guest known by the address alone.
std::vector<ContactSuggestion> contacts();

// Throws the refusal the server would give: status, message, never uncertain.
[[noreturn]] void refuse(int status, const QString &message, std::optional<QString> code = std::nullopt);
// Throws FormatError for a body that lacks what the request needs.
[[noreturn]] void malformed();

// The first record with that id, or null.
template <typename T>
T *firstWithId(std::vector<T> &list, const QString &id) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const T &record) { return record.id() == id; });
    return it == list.end() ? nullptr : &*it;
}
template <typename T>
const T *firstWithId(const std::vector<T> &list, const QString &id) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const T &record) { return record.id() == id; });
    return it == list.end() ? nullptr : &*it;
}
// Removes every record with that id.
template <typename T>
void removeWithId(std::vector<T> &list, const QString &id) {
    std::erase_if(list, [&](const T &record) { return record.id() == id; });
}

// Reads a body value with one of the record rules, turning a value of the wrong type into the
// error of a malformed request.
template <typename Read>
auto bodyValue(Read read) -> decltype(read()) {
    try {
        return read();
    } catch (const zidurez::FormatError &) {
        malformed();
    }
}

// "<type>:<id>", the key of a resource's read mark and of its Flow status.
inline QString resourceKey(const QString &type, const QString &id) {
    return type + QLatin1Char(':') + id;
}

} // namespace zidurez::fixture
