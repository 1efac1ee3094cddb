#pragma once

// The dialog that settles a group's pending focus-time registration from outside the focus board:
// the settings' "Review focus time" opens it for the registration's group.

#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

namespace zidurez {

class ZidurezController;

// Shows the private review of the group's registration over the window of `context`; a press outside
// does not close it. Completes when the dialog closes.
QCoro::Task<> showFocusTimePrivateReview(QWidget *context, ZidurezController *controller, QString groupId);

} // namespace zidurez
