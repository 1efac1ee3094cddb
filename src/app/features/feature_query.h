#pragma once

#include "app/data/repository.h" // encodeUriComponent
#include "app/core/date_time.h"

#include <QList>
#include <QString>
#include <variant>

// The encodings of the feature clients: ids placed into paths, and form-encoded query strings.
namespace zidurez {

// A query value: none (skipped), text, an integer or a time (sent as its UTC ISO-8601 text).
using QueryValue = std::variant<std::monostate, QString, qint64, DateTime>;

struct QueryEntry {
    QString name;
    QueryValue value;
};

// UTF-8 bytes with letters, digits, "-", ".", "_" and "~" kept, the space as "+", every other
// byte as %XX.
QString formEncode(const QString &text);
// "?" and the name=value pairs in order, joined by "&", both form-encoded; entries whose value is
// none or whose text is empty are skipped; the empty text when nothing is left.
QString buildQuery(const QList<QueryEntry> &entries);

} // namespace zidurez
