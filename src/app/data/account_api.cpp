/*
 * Reads the account deletion summary leniently and turns failures of account operations into text
 * for the screen. In the summary, a field that is missing or of the wrong type falls back on its
 * own without spoiling the others. Error texts are chosen in steps: failures of other types first,
 * then unknown outcomes, then known phrases in the message, and last the message itself.
 */
#include "app/data/account_api.h"

#include "app/data/zidurez_exception.h"

#include <QCoreApplication>
#include <cmath>

namespace zidurez {

namespace {

// Gives 0 for a missing or non-numeric value. Fractions are cut toward zero, so 3.7 gives 3 and
// -3.7 gives -3. Doubles that are not finite or reach 9.2e18 in size also give 0, because
// converting a double outside the qint64 range is undefined.
qint64 countOf(const Json &map, const char *key) {
    const auto it = map.find(key);
    if (it == map.end() || !it->is_number())
        return 0;
    if (it->is_number_integer())
        return it->get<qint64>();
    const double v = it->get<double>();
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18)
        return 0;
    return static_cast<qint64>(std::trunc(v));
}

} // namespace

AccountDeletionSummary AccountDeletionSummary::fromJson(const Json &map) {
    AccountDeletionSummary out;
    if (!map.is_object()) {
        out.confirmationPhrase = QStringLiteral("ELIMINAR");
        return out;
    }
    if (auto it = map.find("email"); it != map.end() && it->is_string())
        out.email = jsonString(*it);
    // Only an explicit false changes this flag and the next; a missing value, null or the string
    // "false" leaves them true.
    if (auto it = map.find("canDelete"); it != map.end() && it->is_boolean() && !it->get<bool>())
        out.canDelete = false;
    if (auto it = map.find("requiresPassword");
        it != map.end() && it->is_boolean() && !it->get<bool>())
        out.requiresPassword = false;
    if (auto it = map.find("confirmationPhrase"); it != map.end() && it->is_string())
        out.confirmationPhrase = jsonString(*it);
    // Covers a missing, non-string or empty phrase, so the summary always carries one to type.
    if (out.confirmationPhrase.isEmpty())
        out.confirmationPhrase = QStringLiteral("ELIMINAR");
    if (auto it = map.find("owned"); it != map.end() && it->is_object()) {
        out.tasks = countOf(*it, "tasks");
        out.groups = countOf(*it, "groups");
        out.documents = countOf(*it, "documents");
    }
    out.sharedWithMe = countOf(map, "sharedWithMe");
    if (auto it = map.find("sharedGroups"); it != map.end() && it->is_array()) {
        for (const Json &element : *it) {
            if (!element.is_object())
                continue;
            const auto id = element.find("id");
            // An entry without a string id is dropped, although the id itself is not kept. A
            // missing title only gets a substitute.
            if (id == element.end() || !id->is_string())
                continue;
            SharedGroupSummary group;
            const auto title = element.find("title");
            group.title = title != element.end() && title->is_string() ? jsonString(*title)
                                                                       : QStringLiteral("Grupo");
            group.collaborators = countOf(element, "collaborators");
            out.sharedGroups.push_back(std::move(group));
        }
    }
    return out;
}

QString accountErrorMessage(std::exception_ptr error) {
    // Copied out of the handler so the checks below can use it. A null error or another exception
    // type leaves it empty and gets the general text.
    std::optional<ZidurezException> failure;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ZidurezException &e) {
        failure = e;
    } catch (...) {
    }
    if (!failure)
        return QCoreApplication::translate("AccountApi",
                                           "Couldn’t complete the request. Try again.");
    // Tested before the message, so an unconfirmed result is never shown as a definite failure.
    if (failure->outcomeUnknown())
        return QCoreApplication::translate(
            "AccountApi", "We couldn’t confirm the result. Check your connection and try again.");
    // Matching is on the lower-cased text, so the phrases below must be written in lower case. The
    // first match wins.
    const QString lower = failure->message().toLower();
    if (lower.contains(u"already registered"))
        return QCoreApplication::translate("AccountApi",
                                           "An account with this email already exists. Sign in or "
                                           "recover your password on the web.");
    if (lower.contains(u"password must be at least"))
        return QCoreApplication::translate("AccountApi",
                                           "Your password must be at least 6 characters.");
    if (lower.contains(u"invalid email") || lower.contains(u"invalid input"))
        return QCoreApplication::translate("AccountApi", "Enter a valid email address.");
    if (lower.contains(u"name is required"))
        return QCoreApplication::translate("AccountApi", "Enter your name.");
    if (lower.contains(u"internal server error"))
        return QCoreApplication::translate("AccountApi",
                                           "Zidurez couldn’t complete the request. Try again later.");
    return failure->message();
}

} // namespace zidurez
