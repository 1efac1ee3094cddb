#pragma once

// The focus board's people and tag picker: a searchable list of check boxes that changes the board's
// selection at once, with "Clear" and "Done".

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <qcoro/qcorotask.h>

namespace zidurez {

struct FocusOption {
    QString id;
    QString label;
    // May be empty.
    QString secondLine;
};

// The board's selection, read and replaced while the dialog is open.
struct FocusOptionsAccess {
    std::function<QSet<QString>()> selected;
    std::function<void(const QSet<QString> &)> setSelected;
};

// The options whose label, a space and second line, lower-cased, contain the lower-cased query.
QList<FocusOption> focusMatchingOptions(const QList<FocusOption> &options, const QString &query);

// Completes when the dialog closes.
QCoro::Task<> showFocusOptions(QPointer<QWidget> context, bool people, QList<FocusOption> options,
                               FocusOptionsAccess access);

} // namespace zidurez
