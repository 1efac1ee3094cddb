/*
 * Turns the editor's block tree into the HTML text that is stored. A Writer walks the tree depth
 * first and appends to one string: block picks the tag, the helpers write attributes and recurse
 * into child blocks, and inlines writes runs of text with their marks. Output order is call order,
 * so attributes must be appended before the closing bracket of their tag, and a table works out
 * its columns before its own tag is written. Values pass through the escaping functions, except
 * for stored attribute text and opaque content, which go out as they are. Link addresses are
 * checked before they are written.
 */
#include "app/editor/native/codec/html_writer.h"

#include "app/editor/native/codec/css_color.h"
#include "app/editor/native/codec/html_names.h"
#include "app/editor/native/codec/opaque.h"

#include <algorithm>

namespace zidurez {

namespace {

// One body serves text and attribute values; the parameter only decides whether a double quote is
// escaped. "a<b" becomes "a&lt;b" either way.
template <bool ForAttr>
QString escape(const QString &text) {
    // The first pass looks for a character that needs escaping. Text without one is returned as it
    // is, which for a QString shares the data instead of building a new string.
    qsizetype first = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'&' || c == u'<' || c == u'>' || c == 0xA0 || (ForAttr && c == u'"')) {
            first = i;
            break;
        }
    }
    if (first < 0)
        return text;
    QString out;
    out.reserve(text.size() + 16);
    // Everything before the first hit is already known to be plain, so it is copied in one go and
    // the loop resumes at the hit.
    out.append(QStringView(text).left(first));
    for (qsizetype i = first; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        switch (ch.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        // A no-break space is written as an entity so that it stays distinguishable from an
        // ordinary space in the stored text.
        case 0xA0: out += QLatin1String("&nbsp;"); break;
        case u'"':
            if (ForAttr)
                out += QLatin1String("&quot;");
            else
                out += ch;
            break;
        default: out += ch;
        }
    }
    return out;
}

// Counts every code unit up to U+0020 as whitespace, control characters included, so a tab or a
// NUL inside an address is dropped as well.
bool isUnicodeWhitespace(char16_t c) {
    return c <= 0x20 || c == 0xA0 || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x2029) ||
           c == 0x205F || c == 0x3000;
}

bool writerIsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Collects the output in `out`; nothing is ever taken back from it, so each method must leave the
// tags it opened closed before it returns. openMark and closeMark are the exception, paired by
// inlines.
class Writer {
public:
    QString out;

    void block(const BlockNode &b);

private:
    // Only the value is escaped; the name must be a literal that is valid as it stands. The
    // leading space lets calls follow one another directly after the tag name.
    void attr(QLatin1String name, const QString &value) {
        out += QLatin1Char(' ');
        out += name;
        out += QLatin1String("=\"");
        out += escapeAttr(value);
        out += QLatin1Char('"');
    }
    // Zero and negative indents write nothing and larger ones are capped: 3 gives data-indent="3",
    // 9 gives data-indent="5".
    void indent(const BlockNode &b) {
        const qint64 n = b.indent();
        if (n >= 1)
            attr(QLatin1String("data-indent"), QString::number(std::min<qint64>(n, 5)));
    }
    // The stored text is appended without escaping or a separating space, so it must already be
    // attribute markup that begins with its own space. Callers put it after the generated
    // attributes: when a name occurs twice, an HTML parser keeps the first.
    void extra(const BlockNode &b) {
        if (const auto html = b.attrs().textValue(QStringLiteral("htmlAttrs")))
            out += *html;
    }
    // Recurses through block, so the call stack grows with the nesting of the document.
    void children(const BlockNode &b) {
        for (const BlockPtr &c : b.children())
            block(*c);
    }
    void container(const BlockNode &b, QLatin1String tag) {
        out += QLatin1Char('<');
        out += tag;
        indent(b);
        extra(b);
        out += QLatin1Char('>');
        children(b);
        close(tag);
    }
    void close(QLatin1String tag) {
        out += QLatin1String("</");
        out += tag;
        out += QLatin1Char('>');
    }
    void textBlock(const BlockNode &b, QLatin1String tag) {
        out += QLatin1Char('<');
        out += tag;
        indent(b);
        extra(b);
        out += QLatin1Char('>');
        inlines(b.inlines());
        close(tag);
    }
    void table(const BlockNode &b);
    void cell(const BlockNode &b, QLatin1String tag);
    void inlines(const Inlines &list);
    void openMark(const Mark &m);
    void closeMark(const Mark &m);
    void mention(const MentionInline &m);
};

void Writer::block(const BlockNode &b) {
    switch (b.type()) {
    case BlockType::paragraph: textBlock(b, QLatin1String("p")); break;
    case BlockType::heading: {
        // Levels outside the range are pulled to its ends: 0 becomes h1 and 5 becomes h3.
        const qint64 level = std::clamp<qint64>(b.level(), 1, 3);
        textBlock(b, level == 1 ? QLatin1String("h1") : level == 2 ? QLatin1String("h2") : QLatin1String("h3"));
        break;
    }
    case BlockType::blockquote: container(b, QLatin1String("blockquote")); break;
    case BlockType::codeBlock: {
        out += QLatin1String("<pre");
        indent(b);
        extra(b);
        out += QLatin1String("><code");
        const auto lang = b.language();
        if (lang && !lang->isEmpty())
            attr(QLatin1String("class"), QStringLiteral("language-") + *lang);
        out += QLatin1Char('>');
        // Code keeps only its text: marks are not written, and inlines of other kinds, such as
        // breaks and mentions, are skipped.
        for (const InlinePtr &in : b.inlines())
            if (in->kind() == InlineKind::text)
                out += escapeText(static_cast<const TextInline &>(*in).text());
        out += QLatin1String("</code></pre>");
        break;
    }
    case BlockType::horizontalRule:
        out += QLatin1String("<hr");
        indent(b);
        extra(b);
        out += QLatin1Char('>');
        break;
    case BlockType::bulletList: container(b, QLatin1String("ul")); break;
    case BlockType::orderedList: {
        out += QLatin1String("<ol");
        indent(b);
        // 1 is where an HTML list starts anyway, so only another number is written.
        if (const auto start = b.attrs().intValue(QStringLiteral("start")); start && *start != 1)
            attr(QLatin1String("start"), QString::number(*start));
        if (const auto type = b.attrs().textValue(QStringLiteral("type")))
            attr(QLatin1String("type"), *type);
        extra(b);
        out += QLatin1Char('>');
        children(b);
        close(QLatin1String("ol"));
        break;
    }
    case BlockType::listItem: container(b, QLatin1String("li")); break;
    case BlockType::taskList:
        out += QLatin1String("<ul");
        indent(b);
        attr(QLatin1String("data-type"), QStringLiteral("taskList"));
        extra(b);
        out += QLatin1Char('>');
        children(b);
        close(QLatin1String("ul"));
        break;
    case BlockType::taskItem: {
        const QString state = b.taskState();
        // Only "completed" ticks the box. Any other state gives data-checked="false", while
        // data-state keeps the exact state, so "in_progress" is not lost.
        const bool checked = state == QLatin1String("completed");
        out += QLatin1String("<li");
        indent(b);
        attr(QLatin1String("data-checked"), checked ? QStringLiteral("true") : QStringLiteral("false"));
        attr(QLatin1String("data-state"), state);
        attr(QLatin1String("data-type"), QStringLiteral("taskItem"));
        extra(b);
        out += QLatin1String("><label><input type=\"checkbox\"");
        if (checked)
            out += QLatin1String(" checked=\"checked\"");
        // The item's blocks go into a div beside the label, not into the label itself; both the
        // div and the item are closed by hand below.
        out += QLatin1String("><span></span></label><div>");
        children(b);
        out += QLatin1String("</div></li>");
        break;
    }
    case BlockType::table: table(b); break;
    case BlockType::tableRow:
        out += QLatin1String("<tr");
        extra(b);
        out += QLatin1Char('>');
        children(b);
        close(QLatin1String("tr"));
        break;
    case BlockType::tableCell: cell(b, QLatin1String("td")); break;
    case BlockType::tableHeader: cell(b, QLatin1String("th")); break;
    // Opaque content that yields no HTML adds nothing to the output.
    case BlockType::opaque: out += opaqueBlockHtml(b).value_or(QString()); break;
    }
}

// The columns come from the first row alone. A first row with one cell of colspan 2 and widths 100
// and 0 gives one col of 100px and one with a minimum of 25px; the total is 125 and the table gets
// "min-width: 125px;".
void Writer::table(const BlockNode &b) {
    // Widths can be any stored number: add with wrap-around instead of overflowing.
    quint64 total = 0;
    bool allWidths = true;
    QString cols;
    if (!b.children().isEmpty()) {
        for (const BlockPtr &c : b.children().first()->children()) {
            const auto widths = c->colwidth();
            // The cap bounds how many col elements one cell can produce, however large its stored
            // colspan is.
            const qint64 span = std::min(c->colspan(), kMaxColspan);
            for (qint64 j = 0; j < span; ++j) {
                // A missing width list, or one shorter than the span, reads as 0, which means the
                // column has no width of its own.
                const qint64 w = widths && j < widths->size() ? widths->at(j) : 0;
                if (w < 1) {
                    cols += QLatin1String("<col style=\"min-width: 25px;\">");
                    total += 25;
                    allWidths = false;
                } else {
                    cols += QLatin1String("<col style=\"width: ");
                    cols += QString::number(std::max<qint64>(w, 25));
                    cols += QLatin1String("px;\">");
                    total += quint64(w);
                }
            }
        }
    }
    out += QLatin1String("<table");
    indent(b);
    // One column without a width turns the exact width into a minimum. A table with no rows keeps
    // allWidths true and a total of 0, so it is written with "width: 0px;".
    attr(QLatin1String("style"), (allWidths ? QStringLiteral("width: ") : QStringLiteral("min-width: ")) +
                                     QString::number(qint64(total)) + QStringLiteral("px;"));
    extra(b);
    out += QLatin1String("><colgroup>");
    out += cols;
    out += QLatin1String("</colgroup><tbody>");
    children(b);
    out += QLatin1String("</tbody></table>");
}

void Writer::cell(const BlockNode &b, QLatin1String tag) {
    out += QLatin1Char('<');
    out += tag;
    // Both spans are written even when they are 1. The widths follow as a comma-separated list:
    // 120 and 80 give colwidth="120,80".
    attr(QLatin1String("colspan"), QString::number(b.colspan()));
    attr(QLatin1String("rowspan"), QString::number(b.rowspan()));
    if (const auto widths = b.colwidth()) {
        QString joined;
        for (qsizetype i = 0; i < widths->size(); ++i) {
            if (i)
                joined += QLatin1Char(',');
            joined += QString::number(widths->at(i));
        }
        attr(QLatin1String("colwidth"), joined);
    }
    extra(b);
    out += QLatin1Char('>');
    children(b);
    close(tag);
}

// The nesting order of marks, lowest outermost: a link wraps a bold, which wraps an italic. A
// fixed order makes the same set of marks give the same HTML however it was stored.
int markRank(MarkType t) {
    switch (t) {
    case MarkType::link: return 0;
    case MarkType::textStyle: return 1;
    case MarkType::bold: return 2;
    case MarkType::code: return 3;
    case MarkType::italic: return 4;
    case MarkType::strike: return 5;
    case MarkType::underline: return 6;
    }
    return 7;
}

// Keeps the marks now open, outermost first, and changes only what differs between neighbours.
// Bold "a" followed by bold italic "b" shares the prefix of one mark, so it gives
// <strong>a<em>b</em></strong> instead of two strong elements.
void Writer::inlines(const Inlines &list) {
    Marks open;
    for (const InlinePtr &in : list) {
        Marks ranked = in->marks();
        // A stable sort keeps marks of the same type in their stored order.
        if (ranked.size() > 1)
            std::stable_sort(ranked.begin(), ranked.end(),
                             [](const Mark &a, const Mark &b) { return markRank(a.type()) < markRank(b.type()); });
        qsizetype prefix = 0;
        // The cheap type test comes first; the full comparison then keeps two neighbouring links
        // with different attributes from merging into one.
        while (prefix < open.size() && prefix < ranked.size() && open[prefix].type() == ranked[prefix].type() &&
               open[prefix] == ranked[prefix])
            ++prefix;
        // Closes from the innermost outwards, down to the shared prefix, so that the tags nest
        // properly. A mark that itself continues is closed and reopened if one outside it ends.
        while (open.size() > prefix)
            closeMark(open.takeLast());
        for (qsizetype i = prefix; i < ranked.size(); ++i) {
            openMark(ranked[i]);
            open.append(ranked[i]);
        }
        switch (in->kind()) {
        case InlineKind::text: out += escapeText(static_cast<const TextInline &>(*in).text()); break;
        case InlineKind::hardBreak: out += QLatin1String("<br>"); break;
        case InlineKind::mention: mention(static_cast<const MentionInline &>(*in)); break;
        case InlineKind::opaque: out += static_cast<const OpaqueInline &>(*in).html(); break;
        }
    }
    // Whatever the last inline left open must end here, before the caller writes the end tag of
    // the block.
    while (!open.isEmpty())
        closeMark(open.takeLast());
}

// Must open exactly one element per mark, the one closeMark ends for the same type.
void Writer::openMark(const Mark &m) {
    switch (m.type()) {
    case MarkType::bold: out += QLatin1String("<strong>"); break;
    case MarkType::italic: out += QLatin1String("<em>"); break;
    case MarkType::underline: out += QLatin1String("<u>"); break;
    case MarkType::strike: out += QLatin1String("<s>"); break;
    case MarkType::code: out += QLatin1String("<code>"); break;
    case MarkType::textStyle: {
        const auto color = m.attr(QStringLiteral("color"));
        // Without a colour the span is still written, because closeMark looks only at the type and
        // will write its end tag.
        if (!color) {
            out += QLatin1String("<span>");
        } else {
            // The colour is written in the form cssColorForStyle returns; when it returns nothing,
            // the style attribute is left empty and the stored value does not appear.
            const auto normal = cssColorForStyle(*color);
            out += QLatin1String("<span");
            attr(QLatin1String("style"), normal ? QStringLiteral("color: ") + *normal + QLatin1Char(';') : QString());
            out += QLatin1Char('>');
        }
        break;
    }
    case MarkType::link: {
        out += QLatin1String("<a");
        // Every link opens in a new window that gets no handle on, and no address of, this one;
        // whatever target or rel the mark carries is not written.
        attr(QLatin1String("target"), QStringLiteral("_blank"));
        attr(QLatin1String("rel"), QStringLiteral("noopener noreferrer nofollow"));
        if (const auto cls = m.attr(QStringLiteral("class")))
            attr(QLatin1String("class"), *cls);
        // A link without an address writes no href; a refused address writes an empty one.
        if (const auto href = m.attr(QStringLiteral("href")))
            attr(QLatin1String("href"), isAllowedLinkUri(*href) ? *href : QString());
        if (const auto title = m.attr(QStringLiteral("title")))
            attr(QLatin1String("title"), *title);
        out += QLatin1Char('>');
        break;
    }
    }
}

void Writer::closeMark(const Mark &m) {
    switch (m.type()) {
    case MarkType::bold: out += QLatin1String("</strong>"); break;
    case MarkType::italic: out += QLatin1String("</em>"); break;
    case MarkType::underline: out += QLatin1String("</u>"); break;
    case MarkType::strike: out += QLatin1String("</s>"); break;
    case MarkType::code: out += QLatin1String("</code>"); break;
    case MarkType::textStyle: out += QLatin1String("</span>"); break;
    case MarkType::link: out += QLatin1String("</a>"); break;
    }
}

// Writes a mention as one span that carries its data in attributes and a readable text inside.
void Writer::mention(const MentionInline &m) {
    const QString type = m.mentionType().isEmpty() ? QStringLiteral("document") : m.mentionType();
    const bool task = type == QLatin1String("task");
    // Whether the status was stored or is the default matters later: it decides which of two
    // places the status attribute is written in.
    const bool ownStatus = m.status() && !m.status()->isEmpty();
    const QString state = ownStatus ? *m.status() : QStringLiteral("pending");
    QString glyph;
    QString stateClass;
    if (task) {
        if (state == QLatin1String("in_progress")) {
            glyph = QStringLiteral("\u25D0");
            stateClass = QStringLiteral("mention-status-in-progress");
        } else if (state == QLatin1String("completed")) {
            glyph = QStringLiteral("\u25CF");
            stateClass = QStringLiteral("mention-status-completed");
        } else {
            // Any other status looks pending, but the attribute keeps the stored word: "blocked"
            // gets the pending glyph and class along with data-mention-status="blocked".
            glyph = QStringLiteral("\u25CB");
            stateClass = QStringLiteral("mention-status-pending");
        }
    } else if (type == QLatin1String("group")) {
        glyph = QStringLiteral("\U0001F4C1");
    } else if (type == QLatin1String("sprint")) {
        glyph = QStringLiteral("\u26A1");
    } else {
        glyph = QStringLiteral("\U0001F4C4");
    }
    // The accessible label is Spanish whatever the interface language: it is stored.
    const QString noun = task                               ? QStringLiteral("tarea")
                         : type == QLatin1String("group")  ? QStringLiteral("grupo de tareas")
                         : type == QLatin1String("sprint") ? QStringLiteral("sprint")
                                                           : QStringLiteral("documento");
    // Only tasks show a group; for other types a stored group is ignored.
    const QString groupText = task && m.group() && !m.group()->isEmpty() ? *m.group() : QString();

    out += QLatin1String("<span");
    if (!m.id().isEmpty())
        attr(QLatin1String("data-id"), m.id());
    if (!m.label().isEmpty())
        attr(QLatin1String("data-label"), m.label());
    attr(QLatin1String("data-mention-suggestion-char"), m.suggestionChar());
    attr(QLatin1String("data-mention-type"), type);
    if (task && ownStatus)
        attr(QLatin1String("data-mention-status"), state);
    if (!groupText.isEmpty())
        attr(QLatin1String("data-mention-group"), groupText);
    attr(QLatin1String("class"), task ? QStringLiteral("mention-chip ") + stateClass : QStringLiteral("mention-chip"));
    if (!m.id().isEmpty())
        attr(QLatin1String("data-mention-id"), m.id());
    // The counterpart of the earlier status attribute: a task without its own status gets
    // "pending" here, after the id. The two conditions exclude each other, so the attribute occurs
    // once.
    if (task && !ownStatus)
        attr(QLatin1String("data-mention-status"), QStringLiteral("pending"));
    attr(QLatin1String("role"), QStringLiteral("link"));
    attr(QLatin1String("tabindex"), QStringLiteral("0"));
    attr(QLatin1String("aria-label"), QStringLiteral("Abrir ") + noun + QStringLiteral(": ") + m.label());
    out += QLatin1Char('>');
    // A completed task "Informe" in the group "Casa" reads "● Informe · Casa". The text is put
    // together raw and escaped once below; escaping the parts first would double the entities.
    QString text = glyph + QLatin1Char(' ') + m.label();
    if (!groupText.isEmpty())
        text += QStringLiteral(" \u00B7 ") + groupText;
    out += escapeText(text);
    out += QLatin1String("</span>");
}

} // namespace

QString escapeText(const QString &text) { return escape<false>(text); }
QString escapeAttr(const QString &text) { return escape<true>(text); }

// Decides by the scheme: an empty address, a listed scheme, or text that does not look like it
// starts with a scheme is accepted. It only answers; the caller still writes the address as
// stored.
bool isAllowedLinkUri(const QString &uri) {
    if (uri.isEmpty())
        return true;
    QString s;
    s.reserve(uri.size());
    // Whitespace goes first, so a scheme broken up by it, such as "java script:", is judged as the
    // joined word.
    for (QChar c : uri)
        if (!isUnicodeWhitespace(c.unicode()))
            s += c;
    // An address made only of whitespace is refused, unlike an empty one.
    if (s.isEmpty())
        return false;
    static constexpr QStringView schemes[] = {u"http", u"https", u"ftp", u"ftps", u"mailto", u"tel", u"callto", u"sms", u"cid", u"xmpp"};
    for (const QStringView scheme : schemes) {
        // The size test comes first so that reading the character after the scheme stays in range;
        // a bare "http" fails it and falls through to the checks below.
        if (s.size() > scheme.size() && startsWithHtmlName(s, scheme) && s.at(scheme.size()) == QLatin1Char(':'))
            return true;
    }
    // "/page" and "#top" cannot begin with a scheme, which needs a letter first.
    if (!writerIsAsciiLetter(s.at(0).unicode()))
        return true;
    // A run of letters, digits, "+", "." and "-", then the end or a character other than a
    // letter, "+" and the range "." to ":".
    qsizetype i = 0;
    while (i < s.size()) {
        const char16_t c = s.at(i).unicode();
        if (writerIsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'.' || c == u'-')
            ++i;
        else
            break;
    }
    // The whole text is one run with no colon, as in "example.com".
    if (i == s.size())
        return true;
    // The loop has already consumed letters, digits and ".", so only "/" and ":" can still fall in
    // this range. "javascript:x" stops at the colon and is refused; "page?x" stops at "?" and is
    // accepted.
    const char16_t next = s.at(i).unicode();
    return !(next >= u'.' && next <= u':');
}

QString encodeBlock(const BlockNode &block) {
    Writer w;
    w.block(block);
    return w.out;
}

// All top-level blocks go through one Writer and follow one another with nothing between them; a
// document without blocks gives an empty string.
QString encodeDocument(const EditorDocument &document) {
    Writer w;
    for (const BlockPtr &b : document.blocks())
        w.block(*b);
    return w.out;
}

} // namespace zidurez
