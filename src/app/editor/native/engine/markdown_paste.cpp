/*
 * Converts pasted text into document blocks, reading it as Markdown if at least one line looks
 * like it and as plain paragraphs otherwise. markdownToBlocks unifies the line endings and hands
 * the text to a BlockReader, which walks the lines and lets tables, lists and quotes consume
 * several at once. Quoted text goes through the same steps again one level deeper. The text within
 * a line goes to InlineParser, which calls itself for the content of marks. Blocks at all levels
 * take their ids from the one counter passed in.
 */
#include "app/editor/native/engine/markdown_paste.h"

#include <QRegularExpression>

#include <algorithm>

namespace zidurez {

namespace {

// ECMAScript's \s, `.` and \w, written out: QRegularExpression's own classes differ.
#define JS_SPACE "[\\t\\n\\x{0b}\\f\\r \\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}]"
#define JS_DOT "[^\\n\\r\\x{2028}\\x{2029}]"
#define JS_WORD "[A-Za-z0-9_]"

// Nesting beyond this is read flat, so pasted text of any shape cannot exhaust the stack.
constexpr int kMaxNesting = 64;

// Must accept the same characters as JS_SPACE, because indentOf and isBlank measure the white
// space that the patterns match.
bool pasteIsJsSpace(char16_t c) {
    return c == 9 || c == 10 || c == 11 || c == 12 || c == 13 || c == 32 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000 || c == 0xFEFF;
}

// The characters JS_DOT excludes. Lines are split at line feeds only, so U+2028 and U+2029 can
// still occur within one.
bool isLineTerminator(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; }

// ASCII only: an accented letter does not count as a word character next to an asterisk or
// underscore.
bool isWordChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

const QRegularExpression &rxHeading() {
    // Compiled once, on the first call, like the patterns below. They end in \z because $ would
    // also match before a final line feed.
    static const QRegularExpression rx(QStringLiteral("^(#{1,6})" JS_SPACE "+(" JS_DOT "*)\\z"));
    return rx;
}
const QRegularExpression &rxBullet() {
    // Captures the indent and the text. A task line such as "- [ ] a" matches as well, so callers
    // that need the kind must test rxTask first.
    static const QRegularExpression rx(QStringLiteral("^(" JS_SPACE "*)[-*+]" JS_SPACE "+(" JS_DOT "*)\\z"));
    return rx;
}
const QRegularExpression &rxOrdered() {
    // Captures the indent, the number and the text; both "1." and "1)" are accepted.
    static const QRegularExpression rx(QStringLiteral("^(" JS_SPACE "*)([0-9]+)[.)]" JS_SPACE "+(" JS_DOT "*)\\z"));
    return rx;
}
const QRegularExpression &rxTask() {
    static const QRegularExpression rx(
        QStringLiteral("^(" JS_SPACE "*)[-*+]" JS_SPACE "+\\[([ xX])\\]" JS_SPACE "+(" JS_DOT "*)\\z"));
    return rx;
}
const QRegularExpression &rxQuote() {
    // The mark must be in the first column. Only one space after it is swallowed, so "> > a"
    // leaves "> a" for the next level.
    static const QRegularExpression rx(QStringLiteral("^>" JS_SPACE "?(" JS_DOT "*)\\z"));
    return rx;
}
const QRegularExpression &rxFence() {
    // Serves for the opening and the closing line; the captured language may be empty.
    static const QRegularExpression rx(QStringLiteral("^```" JS_SPACE "*([A-Za-z0-9_+-]*)" JS_SPACE "*\\z"));
    return rx;
}
const QRegularExpression &rxRule() {
    // The three or more characters must be adjacent: "- - -" is not a rule but a bullet item.
    static const QRegularExpression rx(QStringLiteral("^" JS_SPACE "*(?:-{3,}|\\*{3,}|_{3,})" JS_SPACE "*\\z"));
    return rx;
}
const QRegularExpression &rxTableRow() {
    // Both outer pipes are required here, while the separator line below may omit them.
    static const QRegularExpression rx(QStringLiteral("^" JS_SPACE "*\\|" JS_DOT "*\\|" JS_SPACE "*\\z"));
    return rx;
}
const QRegularExpression &rxTableSep() {
    static const QRegularExpression rx(QStringLiteral("^" JS_SPACE "*\\|?" JS_SPACE "*:?-{2,}:?" JS_SPACE "*(\\|" JS_SPACE
                                                      "*:?-{2,}:?" JS_SPACE "*)*\\|?" JS_SPACE "*\\z"));
    return rx;
}

bool matches(const QRegularExpression &rx, const QString &line) { return rx.match(line).hasMatch(); }

// Bold with two asterisks, inline code, or a link, anywhere in the line; one pass.
bool hasInlineMarkdown(const QString &s) {
    const qsizetype n = s.size();
    // Bold: "**", one or more non-asterisks, "**".
    for (qsizetype i = 0; i + 1 < n;) {
        if (s.at(i) == QLatin1Char('*') && s.at(i + 1) == QLatin1Char('*')) {
            qsizetype j = i + 2;
            while (j < n && s.at(j) != QLatin1Char('*'))
                ++j;
            if (j > i + 2 && j + 1 < n && s.at(j + 1) == QLatin1Char('*'))
                return true;
            i = std::max(j, i + 1);
        } else {
            ++i;
        }
    }
    // Code: a backtick, one or more others, a backtick.
    const qsizetype tick = s.indexOf(QLatin1Char('`'));
    if (tick >= 0) {
        // Moves from backtick to backtick. Two adjacent ones enclose nothing, so the search goes
        // on from the second.
        for (qsizetype i = tick; i < n;) {
            const qsizetype next = s.indexOf(QLatin1Char('`'), i + 1);
            if (next < 0)
                break;
            if (next > i + 1)
                return true;
            i = next;
        }
    }
    // Link: "[", one or more non-"]", "](", one or more non-")", ")".
    qsizetype lastOpen = -1; // an "[" after the last "]"
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('[')) {
            // The first "[" is kept, as the label may itself contain further opening brackets.
            if (lastOpen < 0)
                lastOpen = i;
        } else if (c == QLatin1Char(']')) {
            if (lastOpen >= 0 && i > lastOpen + 1 && i + 1 < n && s.at(i + 1) == QLatin1Char('(')) {
                // White space in the target is not checked here, although InlineParser::link
                // refuses it. "[a](b c)" therefore makes the text count as Markdown but stays
                // literal.
                const qsizetype close = s.indexOf(QLatin1Char(')'), i + 2);
                if (close > i + 2)
                    return true;
            }
            lastOpen = -1;
        }
    }
    return false;
}

// Decides what makes a text Markdown at all. Italic, strike or a table row alone does not; a line
// of dashes does, because the separator pattern matches "---".
bool looksLikeMarkdownLine(const QString &line) {
    return matches(rxHeading(), line) || matches(rxBullet(), line) || matches(rxOrdered(), line) ||
           matches(rxQuote(), line) || matches(rxFence(), line) || matches(rxTableSep(), line) ||
           hasInlineMarkdown(line);
}

bool isBlank(const QString &line) {
    for (QChar c : line)
        if (!pasteIsJsSpace(c.unicode()))
            return false;
    return true;
}

// Counts characters, not columns, so a tab weighs as much as one space.
qsizetype indentOf(const QString &line) {
    qsizetype i = 0;
    while (i < line.size() && pasteIsJsSpace(line.at(i).unicode()))
        ++i;
    return i;
}

// Expects a line already known to be a list item, since bullet is the answer for whatever else
// comes in. Tasks are tested first because they match the bullet pattern too.
BlockType kindOf(const QString &line) {
    if (matches(rxTask(), line))
        return BlockType::taskList;
    if (matches(rxOrdered(), line))
        return BlockType::orderedList;
    return BlockType::bulletList;
}

// Takes one pipe off each end before splitting, or every row would gain an empty cell on both
// sides: "| a | b |" gives "a" and "b". A backslash does not protect a pipe.
QStringList cells(const QString &line) {
    QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('|')))
        t.remove(0, 1);
    if (t.endsWith(QLatin1Char('|')))
        t.chop(1);
    QStringList out = t.split(QLatin1Char('|'));
    for (QString &c : out)
        c = c.trimmed();
    return out;
}

// For other targets, relative paths included, link() keeps the label and drops the address.
bool allowedLinkTarget(const QString &target) {
    return target.startsWith(QLatin1String("http:"), Qt::CaseInsensitive) ||
           target.startsWith(QLatin1String("https:"), Qt::CaseInsensitive) ||
           target.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive) || target.startsWith(QLatin1Char('#'));
}

Marks plus(const Marks &marks, const Mark &mark) {
    Marks out = marks;
    out.append(mark);
    return out;
}

// Reads inline markdown in one left-to-right pass. At each position the alternatives are tried in
// order (bold, strike, code, link, italic with asterisks, italic with underscores); the searches
// for closing delimiters are remembered, so a text full of unclosed openers stays linear.
class InlineParser {
public:
    // Text and marks are held by reference and must outlive the parser. The output accumulates in
    // a member, so one parser serves for one parse() call.
    InlineParser(const QString &text, const Marks &marks) : s(text), n(text.size()), marks(marks) {}

    Inlines parse() {
        // Marks where plain text not yet emitted begins. In "a **b** c" the match at 2 first emits
        // "a ", then the bold "b"; reading resumes at 7 and " c" follows after the loop.
        qsizetype textFrom = 0;
        qsizetype p = 0;
        while (p < n) {
            Match m;
            if (tryAt(p, m)) {
                if (p > textFrom)
                    out.append(TextInline::make(s.mid(textFrom, p - textFrom), marks));
                out.append(m.inlines);
                p = m.end;
                textFrom = p;
            } else {
                ++p;
            }
        }
        if (n > textFrom)
            out.append(TextInline::make(s.mid(textFrom), marks));
        return out;
    }

private:
    // The end is the index just after the closing delimiter, where parsing resumes.
    struct Match {
        qsizetype end = 0;
        Inlines inlines;
    };
    // Remembers the last search: where it began, -1 if there was none yet, and what it found, -1
    // for nothing.
    struct Cache {
        qsizetype from = -1;
        qsizetype at = -1;
    };

    const QString &s;
    const qsizetype n;
    const Marks &marks;
    Inlines out;
    Cache nextTerminator, nextBold, nextUnderBold, nextStrike, nextTick, nextClose, nextStar, nextUnder;
    QHash<qsizetype, qsizetype> linkTargetEnd;

    // First index >= from where `needle` starts; queries come with growing `from`.
    qsizetype find(Cache &cache, qsizetype from, QStringView needle) {
        // After a search from 3 that found 10, a query from 7 has the same answer, while one from
        // 11 must scan again. A miss holds for all later starts. The needle is not part of the
        // check, so a cache must serve one needle only.
        if (cache.from >= 0 && from >= cache.from && (cache.at < 0 || cache.at >= from))
            return cache.at;
        cache.from = from;
        cache.at = -1;
        for (qsizetype i = from; i + needle.size() <= n; ++i)
            if (QStringView(s).mid(i, needle.size()) == needle) {
                cache.at = i;
                break;
            }
        return cache.at;
    }

    qsizetype findTerminator(qsizetype from) {
        Cache &cache = nextTerminator;
        if (cache.from >= 0 && from >= cache.from && (cache.at < 0 || cache.at >= from))
            return cache.at;
        cache.from = from;
        cache.at = -1;
        for (qsizetype i = from; i < n; ++i)
            if (isLineTerminator(s.at(i).unicode())) {
                cache.at = i;
                break;
            }
        return cache.at;
    }

    // "**x**", "__x__" or "~~x~~": the inner text is one or more characters other than line
    // terminators, closed by the first following delimiter.
    bool delimited(qsizetype p, QStringView delim, Cache &cache, qsizetype &innerEnd) {
        if (QStringView(s).mid(p, 2) != delim)
            return false;
        // Starting at p + 3 leaves room for at least one inner character, so "****" is not an
        // empty bold.
        const qsizetype close = find(cache, p + 3, delim);
        if (close < 0)
            return false;
        // A line terminator before the closing delimiter cancels the match, and the delimiter
        // stays as text.
        const qsizetype term = findTerminator(p + 2);
        if (term >= 0 && term < close)
            return false;
        innerEnd = close;
        return true;
    }

    // Double delimiters come before single ones, otherwise "**a**" could be taken for italic. The
    // match is filled in only when the result is true.
    bool tryAt(qsizetype p, Match &m) {
        const char16_t c = s.at(p).unicode();
        qsizetype innerEnd = 0;
        if (c == u'*' && delimited(p, u"**", nextBold, innerEnd)) {
            // The inner text is parsed again with the added mark, so "**a ~~b~~**" gives a bold "a
            // " and a "b" that is bold and struck. The recursion ends because the inner text is
            // shorter.
            m.inlines = parseInlineMarkdown(s.mid(p + 2, innerEnd - p - 2), plus(marks, Mark(MarkType::bold)));
            m.end = innerEnd + 2;
            return true;
        }
        if (c == u'_' && delimited(p, u"__", nextUnderBold, innerEnd)) {
            m.inlines = parseInlineMarkdown(s.mid(p + 2, innerEnd - p - 2), plus(marks, Mark(MarkType::bold)));
            m.end = innerEnd + 2;
            return true;
        }
        if (c == u'~' && delimited(p, u"~~", nextStrike, innerEnd)) {
            m.inlines = parseInlineMarkdown(s.mid(p + 2, innerEnd - p - 2), plus(marks, Mark(MarkType::strike)));
            m.end = innerEnd + 2;
            return true;
        }
        if (c == u'`' && p + 1 < n && s.at(p + 1) != QLatin1Char('`')) {
            const qsizetype close = find(nextTick, p + 1, u"`");
            if (close > p + 1) {
                // Code content is taken literally; asterisks or brackets within it are not parsed.
                m.inlines = {TextInline::make(s.mid(p + 1, close - p - 1), plus(marks, Mark(MarkType::code)))};
                m.end = close + 1;
                return true;
            }
        }
        if (c == u'[' && link(p, m))
            return true;
        // An opening asterisk may not follow a word character or precede white space, which leaves
        // "2*3*4" alone.
        if (c == u'*' && (p == 0 || (s.at(p - 1) != QLatin1Char('*') && !isWordChar(s.at(p - 1).unicode()))) &&
            p + 1 < n && s.at(p + 1) != QLatin1Char('*') && !pasteIsJsSpace(s.at(p + 1).unicode())) {
            const qsizetype close = find(nextStar, p + 2, u"*");
            // Only the first asterisk found is considered as the closer. If another one follows
            // it, there is no italic at this position.
            if (close >= 0 && (close + 1 >= n || s.at(close + 1) != QLatin1Char('*'))) {
                m.inlines = parseInlineMarkdown(s.mid(p + 1, close - p - 1), plus(marks, Mark(MarkType::italic)));
                m.end = close + 1;
                return true;
            }
        }
        if (c == u'_' && (p == 0 || (s.at(p - 1) != QLatin1Char('_') && !isWordChar(s.at(p - 1).unicode()))) &&
            p + 1 < n && s.at(p + 1) != QLatin1Char('_') && !pasteIsJsSpace(s.at(p + 1).unicode())) {
            const qsizetype close = find(nextUnder, p + 2, u"_");
            // Unlike the asterisk, a closing underscore may not touch a following word character:
            // "_a_b" stays plain, whereas "*a*b" sets "a" in italic. Names like snake_case are
            // already stopped by the opening condition.
            if (close >= 0 &&
                (close + 1 >= n || (s.at(close + 1) != QLatin1Char('_') && !isWordChar(s.at(close + 1).unicode())))) {
                m.inlines = parseInlineMarkdown(s.mid(p + 1, close - p - 1), plus(marks, Mark(MarkType::italic)));
                m.end = close + 1;
                return true;
            }
        }
        return false;
    }

    // "[label](target)": the label runs to the first "]", the target is one or more characters
    // other than ")" and white space, closed by ")".
    bool link(qsizetype p, Match &m) {
        const qsizetype close = find(nextClose, p + 1, u"]");
        // A missing bracket, -1, and an empty label both fall below p + 2.
        if (close < p + 2 || close + 1 >= n || s.at(close + 1) != QLatin1Char('('))
            return false;
        qsizetype end;
        // Several "[" can share the same next "]", as in "[[[a](b". The result of scanning the
        // target is stored under that bracket, failure included, so the scan runs once.
        const auto known = linkTargetEnd.constFind(close);
        if (known != linkTargetEnd.constEnd()) {
            end = *known;
        } else {
            qsizetype i = close + 2;
            while (i < n && s.at(i) != QLatin1Char(')') && !pasteIsJsSpace(s.at(i).unicode()))
                ++i;
            end = (i > close + 2 && i < n && s.at(i) == QLatin1Char(')')) ? i : -1;
            linkTargetEnd.insert(close, end);
        }
        if (end < 0)
            return false;
        const QString label = s.mid(p + 1, close - p - 1);
        const QString target = s.mid(close + 2, end - close - 2);
        m.inlines = allowedLinkTarget(target) ? parseInlineMarkdown(label, plus(marks, Mark::link(target)))
                                              : parseInlineMarkdown(label, marks);
        m.end = end + 1;
        return true;
    }
};

class BlockReader {
public:
    // Depth counts the quotes around this text; list nesting is counted separately, by the level
    // argument of list().
    BlockReader(BlockIdCounter &ids, int depth) : ids(ids), depth(depth) {}

    // Tries the block forms in a fixed order and must advance i in each branch, or the loop would
    // not end.
    Blocks read(const QString &text) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        Blocks out;
        qsizetype i = 0;
        while (i < lines.size()) {
            const QString &line = lines[i];
            if (const auto fence = rxFence().match(line); fence.hasMatch()) {
                qsizetype j = i + 1;
                while (j < lines.size() && !matches(rxFence(), lines[j]))
                    ++j;
                const QString code = lines.mid(i + 1, j - i - 1).join(QLatin1Char('\n'));
                const QString lang = fence.captured(1);
                out.append(BlockNode::code(ids, code, lang.isEmpty() ? std::nullopt : std::optional<QString>(lang)));
                i = j + 1;
                continue;
            }
            if (isBlank(line)) {
                ++i;
                continue;
            }
            if (const auto h = rxHeading().match(line); h.hasMatch()) {
                // The pattern allows six levels but headings here go up to 3, so "#####" becomes
                // level 3.
                const qint64 level = std::clamp<qint64>(h.captured(1).size(), 1, 3);
                out.append(BlockNode::heading(ids, level, parseInlineMarkdown(h.captured(2))));
                ++i;
                continue;
            }
            if (matches(rxRule(), line)) {
                out.append(BlockNode::rule(ids));
                ++i;
                continue;
            }
            // A row opens a table only when a separator follows directly; otherwise it becomes a
            // paragraph with its pipes.
            if (matches(rxTableRow(), line) && i + 1 < lines.size() && matches(rxTableSep(), lines[i + 1])) {
                i = table(lines, i, out);
                continue;
            }
            // Past the nesting limit a quoted line falls through to the paragraph case and keeps
            // its ">".
            if (rxQuote().match(line).hasMatch() && depth < kMaxNesting) {
                QStringList quoted;
                while (i < lines.size()) {
                    const auto q = rxQuote().match(lines[i]);
                    if (!q.hasMatch())
                        break;
                    quoted << q.captured(1);
                    ++i;
                }
                out.append(BlockNode::make(ids, BlockType::blockquote, {}, markdownBlocks(quoted.join(QLatin1Char('\n')), depth + 1)));
                continue;
            }
            if (matches(rxTask(), line) || matches(rxBullet(), line) || matches(rxOrdered(), line)) {
                auto [block, next] = list(lines, i, indentOf(line), 0);
                out.append(block);
                i = next;
                continue;
            }
            out.append(BlockNode::paragraph(ids, parseInlineMarkdown(line)));
            ++i;
        }
        // Keeps the result from being empty, so a caller can count on at least one block.
        if (out.isEmpty())
            out.append(BlockNode::paragraph(ids));
        return out;
    }

    // The Markdown check is repeated for each quote's content, so a quote of ordinary lines
    // becomes one plain paragraph per line.
    Blocks markdownBlocks(const QString &text, int nextDepth) {
        if (!looksLikeMarkdown(text))
            return plainParagraphs(ids, text);
        BlockReader inner(ids, nextDepth);
        return inner.read(text);
    }

    // Empty lines survive as empty paragraphs here, whereas read() skips blank lines between
    // blocks.
    static Blocks plainParagraphs(BlockIdCounter &ids, const QString &text) {
        Blocks out;
        for (const QString &line : text.split(QLatin1Char('\n')))
            out.append(BlockNode::paragraph(ids, line.isEmpty() ? Inlines{} : Inlines{TextInline::make(line)}));
        return out;
    }

private:
    BlockIdCounter &ids;
    int depth;

    // Takes the header at i, skips the separator and reads rows until a line does not match.
    // Returns the index of that line.
    qsizetype table(const QStringList &lines, qsizetype i, Blocks &out) {
        QList<QStringList> rows;
        rows << cells(lines[i]);
        qsizetype j = i + 2;
        while (j < lines.size() && matches(rxTableRow(), lines[j])) {
            rows << cells(lines[j]);
            ++j;
        }
        // The widest row sets the width, and shorter ones are filled with empty cells, so that all
        // rows have equally many.
        qsizetype columns = 0;
        for (const QStringList &r : rows)
            columns = std::max(columns, r.size());
        Blocks rowBlocks;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            Blocks cellBlocks;
            for (qsizetype c = 0; c < columns; ++c) {
                const QString text = c < rows[r].size() ? rows[r][c] : QString();
                cellBlocks.append(BlockNode::make(ids, r == 0 ? BlockType::tableHeader : BlockType::tableCell, {},
                                                  {BlockNode::paragraph(ids, parseInlineMarkdown(text))}));
            }
            rowBlocks.append(BlockNode::make(ids, BlockType::tableRow, {}, cellBlocks));
        }
        out.append(BlockNode::make(ids, BlockType::table, {}, rowBlocks));
        return j;
    }

    // Builds one list of a single kind and indent, starting at a line known to be an item of that
    // indent. Returns it with the index of the first line not used, which is beyond start because
    // the first line is always taken.
    std::pair<BlockPtr, qsizetype> list(const QStringList &lines, qsizetype start, qsizetype indent, int level) {
        const BlockType kind = kindOf(lines[start]);
        Blocks items;
        std::optional<qint64> startNumber;
        qsizetype i = start;
        while (i < lines.size()) {
            const QString &line = lines[i];
            if (isBlank(line))
                break;
            const auto task = rxTask().match(line);
            const auto bullet = rxBullet().match(line);
            const auto ordered = rxOrdered().match(line);
            if (!task.hasMatch() && !bullet.hasMatch() && !ordered.hasMatch())
                break;
            const qsizetype ind = indentOf(line);
            if (ind < indent)
                break;
            // A deeper line starts a list inside the last item. For "- a", "  - b", "- c" the
            // inner call takes "b" and stops at "- c", which then becomes the second item here. At
            // the nesting limit deeper lines are read as items of the current list.
            if (ind > indent && level < kMaxNesting) {
                if (items.isEmpty())
                    break;
                auto [nested, next] = list(lines, i, ind, level + 1);
                BlockNode::Parts parts;
                Blocks children = items.last()->children();
                children.append(nested);
                parts.children = children;
                // The item is replaced by a copy that has the nested list as an added child, after
                // the paragraph and earlier nested lists.
                items.last() = items.last()->copyWith(ids, parts);
                i = next;
                continue;
            }
            const BlockType lineKind = task.hasMatch() ? BlockType::taskList
                                       : ordered.hasMatch() ? BlockType::orderedList
                                                            : BlockType::bulletList;
            // A change of kind ends the list. At the top level read() starts a new one; within an
            // item the outer call nests a second list beside the first.
            if (lineKind != kind)
                break;
            if (kind == BlockType::taskList) {
                const QString box = task.captured(2);
                BlockAttrs attrs;
                // An open box sets no state attribute at all.
                if (box == QLatin1String("x") || box == QLatin1String("X"))
                    attrs.set(QStringLiteral("state"), QStringLiteral("completed"));
                items.append(BlockNode::make(ids, BlockType::taskItem, attrs,
                                             {BlockNode::paragraph(ids, parseInlineMarkdown(task.captured(3)))}));
            } else if (kind == BlockType::orderedList) {
                if (!startNumber) {
                    bool ok = false;
                    // A number too large for 64 bits leaves ok false and is not used as the start.
                    const qint64 number = ordered.captured(2).toLongLong(&ok);
                    if (ok)
                        startNumber = number;
                }
                items.append(BlockNode::make(ids, BlockType::listItem, {}, {BlockNode::paragraph(ids, parseInlineMarkdown(ordered.captured(3)))}));
            } else {
                items.append(BlockNode::make(ids, BlockType::listItem, {}, {BlockNode::paragraph(ids, parseInlineMarkdown(bullet.captured(2)))}));
            }
            ++i;
        }
        BlockAttrs attrs;
        // Only the starting number is stored, and only if it is not 1: "3. a" and "7. b" give a
        // list with start 3.
        if (kind == BlockType::orderedList && startNumber && *startNumber != 1)
            attrs.set(QStringLiteral("start"), *startNumber);
        return {BlockNode::make(ids, kind, attrs, items), i};
    }
};

} // namespace

// One matching line is enough to have the whole text read as Markdown.
bool looksLikeMarkdown(const QString &text) {
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (looksLikeMarkdownLine(line))
            return true;
    return false;
}

Inlines parseInlineMarkdown(const QString &text, const Marks &marks) {
    InlineParser parser(text, marks);
    return parser.parse();
}

Blocks markdownToBlocks(BlockIdCounter &ids, const QString &text) {
    QString normal = text;
    // CRLF pairs must go before single carriage returns, otherwise each pair would turn into two
    // line feeds and add a blank line.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    BlockReader reader(ids, 0);
    return reader.markdownBlocks(normal, 0);
}

} // namespace zidurez
