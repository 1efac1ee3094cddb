/*
 * Reads and writes address book contacts, derives the initials shown for them and checks typed
 * addresses. fromJson() trims the name, so a blank one becomes empty and initials() then falls
 * back to the e-mail. The address check stands apart: fromJson() does not call it, and a contact's
 * e-mail only has to be non-blank.
 */
#include "app/models/contact_suggestion.h"

#include "app/core/errors.h"
#include "app/models/json_read.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace zidurez {

using namespace jsonread;

ContactSuggestion ContactSuggestion::fromJson(const Json &map) {
    const auto email = nonBlankText(map, "email");
    if (!email) throw FormatError(QStringLiteral("Contacto sin correo"));
    return ContactSuggestion(nonBlankText(map, "id"), textOr(map, "name", QString()).trimmed(), email->trimmed(),
                             nonBlankText(map, "avatarUrl"));
}

Json ContactSuggestion::toJson() const {
    Json out = Json::object();
    out["id"] = textOrNull(m_id);
    out["name"] = m_name;
    out["email"] = m_email;
    out["avatarUrl"] = textOrNull(m_avatarUrl);
    return out;
}

QString ContactSuggestion::initials() const {
    QString source = m_name;
    if (source.isEmpty()) {
        const qsizetype at = m_email.indexOf(QLatin1Char('@'));
        source = at < 0 ? m_email : m_email.left(at);
    }
    // Whitespace written out: the separators are the ECMAScript \s class, dots, underscores and hyphens.
    static const QRegularExpression separators(
        QStringLiteral("[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
                       "\\x{205F}\\x{3000}\\x{FEFF}._-]+"));
    const QStringList pieces = source.trimmed().split(separators, Qt::SkipEmptyParts);
    QString out;
    // Only the first two pieces count, so "Ana María López" gives "AM", and a name made of
    // separators alone has no pieces and ends as "?".
    for (qsizetype i = 0; i < pieces.size() && i < 2; ++i) {
        // A whole character as the reader sees it: a letter outside the BMP, an emoji or a letter
        // with its combining marks is more than one UTF-16 unit.
        const QString &piece = pieces[i];
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, piece);
        const qsizetype end = graphemes.toNextBoundary();
        out += piece.left(end > 0 ? end : piece.size()).toUpper();
    }
    return out.isEmpty() ? QStringLiteral("?") : out;
}

QString ContactSuggestion::toString() const { return QStringLiteral("ContactSuggestion(") + m_email + QLatin1Char(')'); }

bool isValidContactEmail(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral(
        "^[^\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}@]+"
        "@[^\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}@]+"
        "\\.[^\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}@.]{2,}\\z"));
    return pattern.match(text.trimmed()).hasMatch();
}

} // namespace zidurez
