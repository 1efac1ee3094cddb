#pragma once

// Reading the failures that reach the controller: most are ZidurezException (or a subclass), some
// are local errors. These helpers answer the questions the failure handling asks of one.

#include "app/data/zidurez_exception.h"

#include <QString>
#include <exception>
#include <memory>
#include <optional>

namespace zidurez {

// The exception as a ZidurezException copy (sliced: the base fields only), or none.
std::optional<ZidurezException> zidurezErrorOf(std::exception_ptr error);
// A ZidurezException with this HTTP status.
bool hasStatus(std::exception_ptr error, int status);
// A ZidurezException without a status: no usable answer came.
bool isUnanswered(std::exception_ptr error);
// The partial workspace a failed load carries, or null.
std::shared_ptr<const Workspace> partialWorkspaceOf(std::exception_ptr error);
// The message of a ZidurezException, else `fallback`.
QString errorText(std::exception_ptr error, const QString &fallback);

} // namespace zidurez
