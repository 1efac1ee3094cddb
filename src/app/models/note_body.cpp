/*
 * Converts note bodies between editor HTML, plain text and the HTML a note is shown or edited
 * with. HTML made of bare paragraphs and breaks is reduced to text; richer HTML is kept next to a
 * text form of it. The conversions to text depend on their order: tags that carry structure become
 * breaks and markers, then the remaining tags are removed, and references are decoded last.
 * Markdown from agent notes is rendered once and then served from the caller's cache, keyed by the
 * note's content.
 */
#include "app/models/note_body.h"

#include "app/editor/native/codec/html_writer.h"
#include "app/editor/native/engine/markdown_paste.h"
#include "app/models/workflow_note.h"

#include <QRegularExpression>

namespace zidurez {

namespace {

// ECMAScript's \s, written out for QRegularExpression.
#define JS_SPACE "[\\t\\n\\x{0b}\\f\\r \\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}]"

// The same characters as JS_SPACE plus U+0085, so trimming removes one character that the patterns
// do not treat as space.
bool isTrimSpace(char16_t c) {
    return (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

QString trimAll(const QString &s) {
    qsizetype start = 0, end = s.size();
    while (start < end && isTrimSpace(s.at(start).unicode()))
        ++start;
    while (end > start && isTrimSpace(s.at(end - 1).unicode()))
        --end;
    return start == 0 && end == s.size() ? s : s.mid(start, end - start);
}

QString trimLeft(const QString &s) {
    qsizetype start = 0;
    while (start < s.size() && isTrimSpace(s.at(start).unicode()))
        ++start;
    return s.mid(start);
}

QRegularExpression caseless(const char *pattern) {
    return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::CaseInsensitiveOption);
}

const QRegularExpression &rxBr() {
    static const QRegularExpression rx = caseless("<br" JS_SPACE "*/?>");
    return rx;
}
const QRegularExpression &rxParagraphSeam() {
    // The word boundary after "<p" keeps "<pre>" from matching. Replacing the whole seam makes
    // "<p>a</p> <p>b</p>" two lines with a single break between them.
    static const QRegularExpression rx = caseless("</p>" JS_SPACE "*<p\\b[^>]*>");
    return rx;
}
const QRegularExpression &rxAnyTag() {
    static const QRegularExpression rx(QStringLiteral("<[^>]+>"));
    return rx;
}

QString decodeReferences(const QString &text) {
    if (!text.contains(QLatin1Char('&')))
        return text;
    // One pass over the source, never over its own output: "&amp;lt;" becomes "&lt;" and stops
    // there. References that are unknown or out of range stay as written.
    static const QRegularExpression rx(QStringLiteral("&(#x[0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);"));
    QString out;
    qsizetype last = 0;
    auto it = rx.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString body = m.captured(1);
        std::optional<QString> replacement;
        if (body.startsWith(QLatin1Char('#'))) {
            const bool hex = body.startsWith(QLatin1String("#x"));
            bool ok = false;
            // For "&#x41;" the body is "#x41", the digits "41" are read in base 16 and give 65,
            // "A". A number too long for 64 bits clears `ok`.
            const qulonglong value = QStringView(body).mid(hex ? 2 : 1).toULongLong(&ok, hex ? 16 : 10);
            if (ok && value >= 1 && value <= 0x10FFFF) {
                // Code points above 0xFFFF take two UTF-16 units, which a single QChar cannot
                // hold.
                if (value > 0xFFFF) {
                    const char32_t cp = char32_t(value);
                    replacement = QString::fromUcs4(&cp, 1);
                } else {
                    replacement = QString(QChar(char16_t(value)));
                }
            }
        } else {
            const QString name = body.toLower();
            if (name == QLatin1String("amp"))
                replacement = QStringLiteral("&");
            else if (name == QLatin1String("lt"))
                replacement = QStringLiteral("<");
            else if (name == QLatin1String("gt"))
                replacement = QStringLiteral(">");
            else if (name == QLatin1String("quot"))
                replacement = QStringLiteral("\"");
            else if (name == QLatin1String("apos"))
                replacement = QStringLiteral("'");
            else if (name == QLatin1String("nbsp"))
                replacement = QStringLiteral(" ");
        }
        out += replacement ? *replacement : m.captured(0);
    }
    out += QStringView(text).mid(last);
    return out;
}

QString escapeHtml(const QString &text) {
    QString out = text;
    // The ampersand goes first; later it would also hit the references made below and turn "&lt;"
    // into "&amp;lt;".
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return out;
}

bool isPlainHtml(const QString &html) {
    // Matches a tag other than p and br, opening or closing. Text without tags passes as plain.
    static const QRegularExpression otherTag = caseless("<(?!/?(?:p|br)\\b)[^>]*>");
    // A paragraph with attributes carries formatting that plain text would lose, so it makes the
    // HTML rich.
    static const QRegularExpression paragraphWithAttrs = caseless("<p" JS_SPACE "[^>]*>");
    if (otherTag.match(html).hasMatch())
        return false;
    return !paragraphWithAttrs.match(html).hasMatch();
}

QString plainText(const QString &html) {
    QString s = html;
    s.replace(rxBr(), QStringLiteral("\n"));
    s.replace(rxParagraphSeam(), QStringLiteral("\n"));
    s.replace(rxAnyTag(), QString());
    // Decoding follows tag removal, so an escaped "&lt;b&gt;" survives as the literal text "<b>".
    s = decodeReferences(s);
    static const QRegularExpression manyBreaks(QStringLiteral("\\n{3,}"));
    // One blank line between paragraphs is kept: three or more breaks become two.
    s.replace(manyBreaks, QStringLiteral("\n\n"));
    return trimAll(s);
}

bool isWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// First index >= from of `needle`, case-insensitively; the answer is remembered so that scans
// with growing `from` stay linear.
struct CaselessFinder {
    // Held by reference: the text must outlive the finder and must not change, or remembered
    // positions go stale.
    const QString &text;
    QString needle;
    qsizetype from = -1;
    qsizetype at = -1;
    qsizetype next(qsizetype start) {
        // The last answer holds for any start between the one it was searched from and the hit.
        // Searched from 10 with a hit at 50, a start of 30 returns 50 at once and 60 searches
        // again. A miss holds for all later starts.
        if (from >= 0 && start >= from && (at < 0 || at >= start))
            return at;
        from = start;
        at = text.indexOf(needle, start, Qt::CaseInsensitive);
        return at;
    }
};

// Flattens the content of every table cell ("<td ...>…</td>" and "<th ...>…</th>", the shortest
// content up to the matching end tag) into one line.
QString flattenCells(const QString &s) {
    static const QRegularExpression seam = caseless("</p>" JS_SPACE "*<p\\b[^>]*>");
    static const QRegularExpression br = caseless("<br" JS_SPACE "*/?>");
    static const QRegularExpression paragraphTag = caseless("</?p\\b[^>]*>");
    CaselessFinder closeD{s, QStringLiteral("</td>")};
    CaselessFinder closeH{s, QStringLiteral("</th>")};
    CaselessFinder openFinder{s, QStringLiteral("<t")};
    QString out;
    // `copied` is the end of the source already in `out`, `i` the scan position. Text the scan
    // skips is copied in one piece before the next cell or at the end.
    qsizetype copied = 0;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const qsizetype open = openFinder.next(i);
        if (open < 0 || open + 2 >= n)
            break;
        const QChar letter = s.at(open + 2);
        const char16_t lower = letter.toLower().unicode();
        // Accepts "<td>" and "<th class", but not "<tr>", "<table>" or "<thead>", whose third
        // letter or following word character rules them out.
        if ((lower != u'd' && lower != u'h') || (open + 3 < n && isWordChar(s.at(open + 3)))) {
            i = open + 1;
            continue;
        }
        const qsizetype gt = s.indexOf(QLatin1Char('>'), open + 3);
        if (gt < 0)
            break; // no start tag can close any more
        const qsizetype close = (lower == u'd' ? closeD : closeH).next(gt + 1);
        // Without an end tag of its kind the cell stays as it is; the scan goes on because a cell
        // of the other kind may still close.
        if (close < 0) {
            i = open + 1;
            continue;
        }
        QString content = s.mid(gt + 1, close - gt - 1);
        // Seams and breaks become spaces before the paragraph tags go; otherwise
        // "<p>a</p><p>b</p>" would run together as "ab" instead of "a b".
        content.replace(seam, QStringLiteral(" "));
        content.replace(br, QStringLiteral(" "));
        content.replace(paragraphTag, QString());
        out += QStringView(s).mid(copied, open - copied);
        out += QStringLiteral("<t") + letter + s.mid(open + 3, gt - open - 3) + QLatin1Char('>') + content +
               QStringLiteral("</t") + letter + QLatin1Char('>');
        // Five is the length of "</td>" and "</th>". The scan resumes after the cell, so its
        // content is not searched again.
        i = close + 5;
        copied = i;
    }
    out += QStringView(s).mid(copied);
    return out;
}

} // namespace

bool NoteBody::isEmpty() const { return trimAll(text).isEmpty(); }

std::optional<QString> NoteMarkdownCache::find(const QString &content) const {
    const auto it = m_entries.constFind(content);
    if (it == m_entries.constEnd())
        return std::nullopt;
    return *it;
}

void NoteMarkdownCache::insert(const QString &content, const QString &html) {
    // The size is checked before the insertion, so the cache holds at most kBound + 1 entries; the
    // next insertion then empties it and starts over.
    if (m_entries.size() > kBound)
        m_entries.clear();
    m_entries.insert(content, html);
}

NoteBody noteBodyFromDraft(const QString &draft) {
    const QString trimmed = trimAll(draft);
    // The first non-blank character decides. A text such as "<3 you" also goes the HTML way, but
    // has no complete tag, counts as plain and comes out unchanged.
    if (trimmed.startsWith(QLatin1Char('<')))
        return noteBodyFromEditorHtml(trimmed);
    return NoteBody{trimmed, std::nullopt};
}

NoteBody noteBodyFromEditorHtml(const QString &html) {
    const QString trimmed = trimAll(html);
    if (isPlainHtml(trimmed))
        return NoteBody{plainText(trimmed), std::nullopt};
    // The HTML is kept only here, where the text alone could not restore the formatting.
    return NoteBody{noteTextFromHtml(trimmed), trimmed};
}

QString noteTextFromHtml(const QString &html) {
    if (html.isEmpty())
        return QString();
    QString s = html;
    // A line break between two tags is source layout, not content. It has to go before tags are
    // turned into breaks of their own; blanks without a line break stay.
    static const QRegularExpression betweenTags(QStringLiteral(">[ \\t]*\\n" JS_SPACE "*<"));
    s.replace(betweenTags, QStringLiteral("><"));
    // Cells are flattened before block ends become breaks, so a table row stays on one line.
    s = flattenCells(s);
    // The lookahead leaves the next cell's start tag whole for the tag removal below, attributes
    // included. The last cell of a row has no neighbour and gets no separator: cells a and b give
    // "a | b".
    static const QRegularExpression cellSeam = caseless("</t[dh]>" JS_SPACE "*(?=<t[dh](?:" JS_SPACE "|>))");
    s.replace(cellSeam, QStringLiteral(" | "));
    static const QRegularExpression itemTag = caseless("<li\\b([^>]*)>");
    {
        QString out;
        qsizetype last = 0;
        auto it = itemTag.globalMatch(s);
        while (it.hasNext()) {
            const auto m = it.next();
            out += QStringView(s).mid(last, m.capturedStart() - last);
            last = m.capturedEnd();
            const QString attrs = m.captured(1);
            // The checked state is tested first, since a checked item can also carry the task type
            // and would otherwise get "[ ]".
            if (attrs.contains(QLatin1String("data-checked=\"true\""), Qt::CaseInsensitive))
                out += QStringLiteral("\n[x] ");
            else if (attrs.contains(QLatin1String("data-type=\"taskItem\""), Qt::CaseInsensitive))
                out += QStringLiteral("\n[ ] ");
            else
                out += QStringLiteral("\n- ");
        }
        out += QStringView(s).mid(last);
        s = out;
    }
    s.replace(rxBr(), QStringLiteral("\n"));
    static const QRegularExpression hr = caseless("<hr" JS_SPACE "*/?>");
    s.replace(hr, QStringLiteral("\n---\n"));
    // List items are left out because their marker already begins with a break:
    // "<ul><li>a</li><li>b</li></ul>" ends as "- a" and "- b" on two lines.
    static const QRegularExpression blockEnd = caseless("</(p|h[1-6]|blockquote|pre|tr|table|ul|ol|div)>");
    s.replace(blockEnd, QStringLiteral("\n"));
    s.replace(rxAnyTag(), QString());
    s = decodeReferences(s);
    static const QRegularExpression markerAlone(QStringLiteral("^(- |\\[[ x]\\] )[ \\t]*\\n+"),
                                                QRegularExpression::MultilineOption);
    // Joins a marker to its text when a break came between them: "- " followed by "milk" on the
    // next line becomes "- milk".
    s.replace(markerAlone, QStringLiteral("\\1"));
    QStringList lines = s.split(QLatin1Char('\n'));
    // Blanks at line ends go before breaks are collapsed, so a line of blanks only becomes empty
    // and disappears with the next step.
    for (QString &line : lines) {
        qsizetype end = line.size();
        while (end > 0 && (line.at(end - 1) == QLatin1Char(' ') || line.at(end - 1) == QLatin1Char('\t') ||
                           line.at(end - 1) == QChar(0xA0)))
            --end;
        line.truncate(end);
    }
    s = lines.join(QLatin1Char('\n'));
    static const QRegularExpression breaks(QStringLiteral("\\n{2,}"));
    // Unlike plainText, this leaves no blank lines at all.
    s.replace(breaks, QStringLiteral("\n"));
    return trimAll(s);
}

QString plainTextToNoteHtml(const QString &text) {
    if (text.isEmpty())
        return QString();
    QString out;
    // Empty lines become empty paragraphs, so the blank line in "a", "", "b" survives as
    // "<p></p>".
    for (const QString &line : text.split(QLatin1Char('\n')))
        out += QStringLiteral("<p>") + escapeHtml(line) + QStringLiteral("</p>");
    return out;
}

QString noteDraftToHtml(const QString &draft) {
    if (trimLeft(draft).startsWith(QLatin1Char('<')))
        return draft;
    return plainTextToNoteHtml(draft);
}

std::optional<QString> noteDisplayHtml(const WorkflowNote &note, NoteMarkdownCache &cache, BlockIdCounter &ids) {
    // Deletion is checked before richness, so a deleted note gives none even when it holds HTML.
    if (note.deletedAt() && !note.deletedAt()->isEmpty())
        return std::nullopt;
    if (note.isRich())
        return note.contentHtml();
    if (note.originKind() == QLatin1String("agent") && looksLikeMarkdown(note.content())) {
        if (const auto cached = cache.find(note.content()))
            return cached;
        // The text is trimmed for parsing, while the cache key is the content as it stands; lookup
        // and insertion must use the same form, or entries are never found.
        const EditorDocument document(ids, markdownToBlocks(ids, trimAll(note.content())));
        const QString html = encodeDocument(document);
        cache.insert(note.content(), html);
        return html;
    }
    return std::nullopt;
}

QString noteHtmlForEditing(const WorkflowNote &note, NoteMarkdownCache &cache, BlockIdCounter &ids) {
    if (const auto html = noteDisplayHtml(note, cache, ids))
        return *html;
    // Reached for plain notes and for deleted ones, which are then edited from their text content.
    return plainTextToNoteHtml(note.content());
}

} // namespace zidurez
