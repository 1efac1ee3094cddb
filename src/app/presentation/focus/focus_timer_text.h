#pragma once

// How the focus timer's screens, the private review and the settings' pending items write a
// duration and the outcome of a registration's review.

#include <QString>
#include <QtGlobal>

namespace zidurez {

// "mm:ss", or "h:mm:ss" from one hour on (whole seconds, rounded toward zero).
QString focusTimerText(qint64 ms);

// The sentence for a review status: "unsent", "missing", "prepared", "cancelled"; anything else
// reads as a plain update.
QString focusReceiptStatusText(const QString &status);

} // namespace zidurez
