/*
 * Turns a millisecond count into clock text and a review status into a translated sentence,
 * keeping no state between calls.
 */
#include "app/presentation/focus/focus_timer_text.h"

#include <QCoreApplication>

#include <algorithm>

namespace zidurez {

namespace {

struct FocusTimerTexts {
    Q_DECLARE_TR_FUNCTIONS(FocusTimerTexts)
};

QString focusClockDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

QString focusTimerText(qint64 ms) {
    // A duration never runs backwards; a negative one reads as nothing yet.
    const qint64 s = std::max<qint64>(0, ms / 1000);
    // 3,725,999 ms gives s = 3725, so h = 1, m = 62 % 60 = 2 and r = 5, which reads "1:02:05".
    // Hours are neither padded nor capped.
    const qint64 h = s / 3600;
    const qint64 m = (s / 60) % 60;
    const qint64 r = s % 60;
    if (h > 0) return QString::number(h) + QLatin1Char(':') + focusClockDigits(m) + QLatin1Char(':') + focusClockDigits(r);
    return focusClockDigits(m) + QLatin1Char(':') + focusClockDigits(r);
}

// The match is exact and case-sensitive, so an empty status falls through to the last sentence
// too.
QString focusReceiptStatusText(const QString &status) {
    if (status == QLatin1String("unsent")) return FocusTimerTexts::tr("The log is still on this device.");
    if (status == QLatin1String("missing")) return FocusTimerTexts::tr("No receipt was found for this log.");
    if (status == QLatin1String("prepared")) return FocusTimerTexts::tr("The log is ready and waiting for confirmation.");
    if (status == QLatin1String("cancelled")) return FocusTimerTexts::tr("The log was cancelled.");
    return FocusTimerTexts::tr("Review updated.");
}

} // namespace zidurez
