/*
 * Opens an exception_ptr by rethrowing it locally and catching the type of interest, while other
 * types end as an empty result; the status and text helpers build on zidurezErrorOf().
 */
#include "app/state/controller/controller_errors.h"

namespace zidurez {

std::optional<ZidurezException> zidurezErrorOf(std::exception_ptr error) {
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const ZidurezException &e) {
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

bool hasStatus(std::exception_ptr error, int status) {
    const auto e = zidurezErrorOf(error);
    return e && e->status() == status;
}

bool isUnanswered(std::exception_ptr error) {
    const auto e = zidurezErrorOf(error);
    // Both parts matter: a local error that is no ZidurezException gives false here, so it does
    // not pass for a missing answer.
    return e && !e->status();
}

std::shared_ptr<const Workspace> partialWorkspaceOf(std::exception_ptr error) {
    if (!error)
        return nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const PartialWorkspaceException &e) {
        return e.sharedWorkspace();
    } catch (...) {
        return nullptr;
    }
}

QString errorText(std::exception_ptr error, const QString &fallback) {
    const auto e = zidurezErrorOf(error);
    return e ? e->message() : fallback;
}

} // namespace zidurez
