#include "app/state/documents/document_list.h"

#include "app/editor/native/codec/html_names.h"

#include "app/core/date_time.h"
#include "app/l10n/formatting.h"

#include <QStringMatcher>

#include <algorithm>
#include <numeric>

namespace zidurez::document_list {

namespace {

constexpr int kPreviewLength = 120;

QStringList searchTokens(const QString &query) {
    QStringList tokens;
    const QString lowered = query.toLower();
    qsizetype start = -1;
    for (qsizetype i = 0; i <= lowered.size(); ++i) {
        const bool space = i == lowered.size() || isScriptSpace(lowered.at(i));
        if (space) {
            if (start >= 0)
                tokens.append(lowered.mid(start, i - start));
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    return tokens;
}

bool matchesTokens(const QStringList &tokens, const QStringList &loweredFields) {
    for (const QString &token : tokens) {
        const bool found = std::any_of(loweredFields.cbegin(), loweredFields.cend(),
                                       [&token](const QString &field) { return field.contains(token); });
        if (!found)
            return false;
    }
    return true;
}

// The next position at or after `from` of a needle, remembered between calls, so a run of starts
// before one far occurrence (or before none) costs one search in all. A query before the remembered
// start searches only the gap up to it.
class ForwardFinder {
public:
    ForwardFinder(const QString &text, const QString &needle, Qt::CaseSensitivity cs = Qt::CaseSensitive)
        : m_text(text), m_matcher(needle, cs), m_char(needle.size() == 1 && cs == Qt::CaseSensitive ? needle.at(0) : QChar()) {}

    qsizetype next(qsizetype from) {
        if (m_from >= 0 && from >= m_from && (m_found < 0 || from <= m_found))
            return m_found;
        if (m_from >= 0 && from < m_from) {
            const qsizetype gap = find(from, m_from - 1 + m_matcher.pattern().size());
            return gap >= 0 && gap < m_from ? gap : m_found;
        }
        m_from = from;
        m_found = find(from, m_text.size());
        return m_found;
    }

private:
    // The first occurrence starting at or after `from` and ending by `end`. Without case, only
    // ASCII letters fold, as a browser folds HTML names: the matcher also takes U+017F for "s".
    qsizetype find(qsizetype from, qsizetype end) const {
        end = std::min(end, m_text.size());
        const QStringView pattern(m_matcher.pattern());
        for (qsizetype start = from; start < end;) {
            const QStringView window = QStringView(m_text).sliced(start, end - start);
            const qsizetype at = m_char.isNull() ? m_matcher.indexIn(window) : window.indexOf(m_char);
            if (at < 0)
                return -1;
            if (m_matcher.caseSensitivity() == Qt::CaseSensitive || sameHtmlName(window.sliced(at, pattern.size()), pattern))
                return start + at;
            start += at + 1;
        }
        return -1;
    }

    const QString &m_text;
    QStringMatcher m_matcher;
    QChar m_char;
    qsizetype m_from = -1;
    qsizetype m_found = -1;
};

bool startsWithAt(const QString &text, qsizetype at, QLatin1StringView word, Qt::CaseSensitivity cs) {
    if (cs == Qt::CaseSensitive)
        return QStringView(text).sliced(at).startsWith(word, cs);
    // An HTML name: ASCII letters only fold.
    return startsWithHtmlName(QStringView(text).sliced(at), word);
}

bool isAsciiWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// Removes every script or style element with its content: an opening "<script" or "<style" (any
// case) ending a word, the rest of its tag up to ">", and the shortest content up to "</script>"
// (or "</style>"). An opening without its closing stays as text.
QString stripScriptsAndStyles(const QString &html) {
    static const QLatin1StringView kNames[2] = {QLatin1StringView("script"), QLatin1StringView("style")};
    ForwardFinder gt(html, QStringLiteral(">"));
    ForwardFinder closes[2] = {ForwardFinder(html, QStringLiteral("</script>"), Qt::CaseInsensitive),
                               ForwardFinder(html, QStringLiteral("</style>"), Qt::CaseInsensitive)};
    QString out;
    qsizetype copied = 0;
    qsizetype i = 0;
    while ((i = html.indexOf(u'<', i)) >= 0) {
        int kind = -1;
        for (int k = 0; k < 2; ++k) {
            if (startsWithAt(html, i + 1, kNames[k], Qt::CaseInsensitive)) {
                kind = k;
                break;
            }
        }
        if (kind < 0) {
            ++i;
            continue;
        }
        const qsizetype nameEnd = i + 1 + kNames[kind].size();
        if (nameEnd < html.size() && isAsciiWordChar(html.at(nameEnd))) {
            ++i;
            continue;
        }
        const qsizetype tagEnd = gt.next(nameEnd);
        if (tagEnd < 0)
            break; // no ">" is left: no later element can open either
        const qsizetype close = closes[kind].next(tagEnd + 1);
        if (close < 0) {
            ++i;
            continue;
        }
        out.append(QStringView(html).sliced(copied, i - copied));
        copied = close + 3 + kNames[kind].size();
        i = copied;
    }
    if (copied == 0)
        return html;
    out.append(QStringView(html).sliced(copied));
    return out;
}

// The entity decoded at `at`, with its length; the six are tried as whole words, so "&amp;lt;"
// gives "&" and leaves "lt;" as text (decoding them one after another, "&amp;" last, gives the same,
// since no two of them can overlap and none decodes to a character another one is made of).
std::optional<std::pair<QChar, qsizetype>> entityAt(const QString &text, qsizetype at) {
    static const std::pair<QLatin1StringView, QChar> kEntities[] = {
        {QLatin1StringView("&nbsp;"), QChar(u' ')}, {QLatin1StringView("&lt;"), QChar(u'<')},
        {QLatin1StringView("&gt;"), QChar(u'>')},   {QLatin1StringView("&quot;"), QChar(u'"')},
        {QLatin1StringView("&#39;"), QChar(u'\'')}, {QLatin1StringView("&amp;"), QChar(u'&')}};
    for (const auto &[name, decoded] : kEntities) {
        if (startsWithAt(text, at, name, Qt::CaseSensitive))
            return std::make_pair(decoded, name.size());
    }
    return std::nullopt;
}

std::optional<DateTime> documentMoment(const TaskDocument &document) {
    const std::optional<QString> &text = document.updatedAt() ? document.updatedAt() : document.createdAt();
    if (!text)
        return std::nullopt;
    return DateTime::tryParse(*text);
}

} // namespace

bool isScriptSpace(QChar c) {
    switch (c.unicode()) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return c.unicode() >= 0x2000 && c.unicode() <= 0x200A;
    }
}

bool matchesDocumentSearch(const QString &query, const QStringList &fields) {
    const QStringList tokens = searchTokens(query);
    if (tokens.isEmpty())
        return true;
    QStringList lowered;
    lowered.reserve(fields.size());
    for (const QString &field : fields)
        lowered.append(field.toLower());
    return matchesTokens(tokens, lowered);
}

QStringList documentSearchFields(const TaskDocument &document, const QHash<QString, QString> &groupNames,
                                 const QHash<QString, QString> &tagNames) {
    QStringList fields;
    fields.append(document.title().toLower());
    for (const QString &id : document.tagIds().value_or(QStringList()))
        fields.append(tagNames.value(id).toLower());
    for (const QString &id : document.linkedGroupIds())
        fields.append(groupNames.value(id).toLower());
    return fields;
}

QStringList documentSearchTokens(const QString &query) { return searchTokens(query); }

namespace {

// Everything but the search.
bool passesFilters(const TaskDocument &document, const DocumentFilters &filters, const QSet<QString> &flowTaskIds) {
    if (filters.groupId && !document.linkedGroupIds().contains(*filters.groupId))
        return false;
    if (filters.favoritesOnly && document.isFavorite() != true)
        return false;
    if (filters.notInFlowOnly && !documentMissingWorkflow(document, flowTaskIds))
        return false;
    if (!filters.tagIds.isEmpty()) {
        if (!document.tagIds())
            return false;
        const QStringList &carried = *document.tagIds();
        return std::all_of(filters.tagIds.cbegin(), filters.tagIds.cend(),
                           [&carried](const QString &id) { return carried.contains(id); });
    }
    return true;
}

} // namespace

bool documentPasses(const TaskDocument &document, const DocumentFilters &filters, const QStringList &tokens,
                    const QStringList &searchFields, const QSet<QString> &flowTaskIds) {
    return passesFilters(document, filters, flowTaskIds) && (tokens.isEmpty() || matchesTokens(tokens, searchFields));
}

std::vector<TaskDocument> filterDocuments(const std::vector<TaskDocument> &documents, const DocumentFilters &filters,
                                          const QHash<QString, QString> &groupNames,
                                          const QHash<QString, QString> &tagNames, const QSet<QString> &flowTaskIds) {
    const QStringList tokens = searchTokens(filters.query);
    std::vector<TaskDocument> kept;
    for (const TaskDocument &document : documents) {
        if (!passesFilters(document, filters, flowTaskIds))
            continue;
        if (!tokens.isEmpty() && !matchesTokens(tokens, documentSearchFields(document, groupNames, tagNames)))
            continue;
        kept.push_back(document);
    }
    return sortDocuments(kept);
}

qint64 documentTime(const TaskDocument &document) {
    const std::optional<DateTime> moment = documentMoment(document);
    if (!moment)
        return 0;
    const qint64 us = moment->microsecondsSinceEpoch();
    return us >= 0 ? us / 1000 : -((-us + 999) / 1000);
}

std::vector<TaskDocument> sortDocuments(const std::vector<TaskDocument> &documents) {
    struct Key {
        bool favorite;
        qint64 time;
        size_t position;
    };
    std::vector<Key> keys;
    keys.reserve(documents.size());
    for (size_t i = 0; i < documents.size(); ++i)
        keys.push_back({documents[i].isFavorite() == true, documentTime(documents[i]), i});
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.favorite != b.favorite)
            return a.favorite;
        if (a.time != b.time)
            return a.time > b.time;
        return a.position < b.position;
    });
    std::vector<TaskDocument> sorted;
    sorted.reserve(documents.size());
    for (const Key &key : keys)
        sorted.push_back(documents[key.position]);
    return sorted;
}

bool documentMissingWorkflow(const TaskDocument &document, const QSet<QString> &flowTaskIds) {
    if (document.skipWorkflowCheck() == true)
        return false;
    const QStringList ids = documentTaskIds(document);
    if (ids.isEmpty())
        return false;
    return std::none_of(ids.cbegin(), ids.cend(), [&flowTaskIds](const QString &id) { return flowTaskIds.contains(id); });
}

QStringList documentTaskIds(const TaskDocument &document) {
    QStringList ids;
    QSet<QString> seen;
    auto add = [&](const QString &id) {
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    };
    for (const QString &id : document.linkedTaskIds().value_or(QStringList()))
        add(id);
    for (const QString &id : mentionedTaskIds(document.content()))
        add(id);
    return ids;
}

// A task mention is, inside one tag (no ">" between the two attributes), data-mention-type="task"
// followed later by data-mention-id="…", or the id first and the type later; the id is the whole
// quoted value. Matches are the leftmost, non-overlapping ones, and where a tag offers several
// candidates the farthest one before the tag's ">" wins (as a greedy run of non-">" characters
// would take it). Every occurrence of the two attribute names is found once and later looked up by
// binary search, and the ">" that ends a tag is remembered between lookups, so the scan stays linear
// however the attributes are repeated.
QStringList mentionedTaskIds(const QString &html) {
    static const QStringMatcher typeMatcher(QStringLiteral("data-mention-type=\"task\""));
    static const QStringMatcher idMatcher(QStringLiteral("data-mention-id=\""));
    const qsizetype typeLength = typeMatcher.pattern().size();
    const qsizetype idLength = idMatcher.pattern().size();
    QStringList ids;

    // The ids first: a text with no usable id (most texts, or a tag stuffed with types) is done
    // after one search.
    std::vector<qsizetype> validIds;
    qsizetype lastQuote = -2;
    for (qsizetype at = idMatcher.indexIn(html); at >= 0; at = idMatcher.indexIn(html, at + 1)) {
        const qsizetype value = at + idLength;
        if (lastQuote == -2)
            lastQuote = html.lastIndexOf(u'"');
        // The value needs one character other than a quote, and a closing quote somewhere after.
        if (value < html.size() && html.at(value) != u'"' && lastQuote > value)
            validIds.push_back(at);
    }
    if (validIds.empty())
        return ids;
    std::vector<qsizetype> types;
    for (qsizetype at = typeMatcher.indexIn(html); at >= 0; at = typeMatcher.indexIn(html, at + 1))
        types.push_back(at);
    if (types.empty())
        return ids;

    struct Occurrence {
        qsizetype position;
        bool type;
    };
    std::vector<Occurrence> occurrences;
    occurrences.reserve(validIds.size() + types.size());
    {
        size_t a = 0, b = 0;
        while (a < types.size() || b < validIds.size()) {
            if (b == validIds.size() || (a < types.size() && types[a] < validIds[b]))
                occurrences.push_back({types[a++], true});
            else
                occurrences.push_back({validIds[b++], false});
        }
    }

    ForwardFinder closers(html, QStringLiteral(">"));
    const auto tagEnd = [&](qsizetype from) -> qsizetype {
        const qsizetype at = closers.next(from);
        return at < 0 ? html.size() : at;
    };
    // The last entry of `sorted` in [from, limit], or -1.
    const auto lastWithin = [](const std::vector<qsizetype> &sorted, qsizetype from, qsizetype limit) -> qsizetype {
        const auto it = std::upper_bound(sorted.begin(), sorted.end(), limit);
        if (it == sorted.begin())
            return -1;
        const qsizetype found = *std::prev(it);
        return found >= from ? found : -1;
    };

    qsizetype cursor = 0;
    for (const Occurrence &occurrence : occurrences) {
        if (occurrence.position < cursor)
            continue;
        if (occurrence.type) {
            const qsizetype from = occurrence.position + typeLength;
            const qsizetype end = tagEnd(from);
            const qsizetype id = lastWithin(validIds, from, end - idLength);
            if (id < 0)
                continue;
            const qsizetype value = id + idLength;
            const qsizetype quote = html.indexOf(u'"', value);
            ids.append(html.mid(value, quote - value));
            cursor = quote + 1;
        } else {
            const qsizetype value = occurrence.position + idLength;
            const qsizetype quote = html.indexOf(u'"', value);
            const qsizetype end = tagEnd(quote + 1);
            const qsizetype type = lastWithin(types, quote + 1, end - typeLength);
            if (type < 0)
                continue;
            ids.append(html.mid(value, quote - value));
            cursor = type + typeLength;
        }
    }
    return ids;
}

// One pass after the scripts are gone: a tag (a "<" with a ">" after it) counts as a space, the
// six entities are decoded, whitespace runs become one space, and the pass stops once the preview
// is full.
QString documentPreview(const QString &html) {
    const QString text = html.contains(QLatin1StringView("</")) ? stripScriptsAndStyles(html) : html;
    // Any "<" before the last ">" opens a tag that ends at the next ">".
    const qsizetype lastGt = text.lastIndexOf(u'>');
    QString out;
    out.reserve(kPreviewLength + 1);
    bool pendingSpace = false;
    const auto put = [&](QChar c) {
        if (isScriptSpace(c)) {
            pendingSpace = !out.isEmpty();
            return;
        }
        if (pendingSpace)
            out.append(u' ');
        pendingSpace = false;
        out.append(c);
    };
    qsizetype i = 0;
    while (i < text.size() && out.size() < kPreviewLength) {
        const QChar c = text.at(i);
        if (c == u'<') {
            if (i < lastGt) {
                // A run of tags is one space: skip to the end of the last tag of the run.
                qsizetype end = text.indexOf(u'>', i + 1);
                while (end + 1 < lastGt && text.at(end + 1) == u'<')
                    end = text.indexOf(u'>', end + 2);
                put(QChar(u' '));
                i = end + 1;
                continue;
            }
        } else if (c == u'&') {
            if (const auto entity = entityAt(text, i)) {
                put(entity->first);
                i += entity->second;
                continue;
            }
        }
        put(c);
        ++i;
    }
    if (out.size() > kPreviewLength)
        out.truncate(kPreviewLength);
    return out;
}

QString documentDateLabel(const TaskDocument &document, Language language) {
    const std::optional<DateTime> moment = documentMoment(document);
    if (!moment)
        return QString();
    return formatShortDate(moment->toLocal(), language, true);
}

} // namespace zidurez::document_list
