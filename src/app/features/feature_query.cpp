/*
 * Turns a list of named values into the query part of a URL, leaving out the entries that have
 * nothing to send.
 */
#include "app/features/feature_query.h"

#include <QUrl>

namespace zidurez {

QString formEncode(const QString &text) {
    // The space is left alone here so that the next line can turn it into "+"; a literal plus is
    // already %2B by then, so "a b+c" becomes "a+b%2Bc".
    QByteArray encoded = QUrl::toPercentEncoding(text, QByteArrayLiteral(" "));
    encoded.replace(' ', '+');
    return QString::fromLatin1(encoded);
}

QString buildQuery(const QList<QueryEntry> &entries) {
    QStringList pairs;
    for (const QueryEntry &entry : entries) {
        QString text;
        if (std::holds_alternative<std::monostate>(entry.value))
            continue;
        if (const auto *s = std::get_if<QString>(&entry.value))
            text = *s;
        else if (const auto *n = std::get_if<qint64>(&entry.value))
            text = QString::number(*n);
        else if (const auto *t = std::get_if<DateTime>(&entry.value))
            text = t->toUtc().toIso8601String();
        if (text.isEmpty())
            continue;
        pairs.append(formEncode(entry.name) + QLatin1Char('=') + formEncode(text));
    }
    if (pairs.isEmpty())
        return {};
    return QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

} // namespace zidurez
