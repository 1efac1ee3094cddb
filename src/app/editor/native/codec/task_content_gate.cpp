/*
 * Reports what in a stored HTML text falls outside a fixed set of elements, attributes and values,
 * as a list of issue codes; an empty list means nothing was found. With the native editor enabled,
 * the codec's own decoding supplies the issues. Otherwise the parser hands nodes to a sink, which
 * passes each element to one Inspector. That Inspector lives through the whole reading, so a code
 * is listed once per document, in the order first met. A text the parser marks unreadable yields a
 * single code in place of whatever was gathered.
 */
#include "app/editor/native/codec/task_content_gate.h"

#include "app/editor/native/codec/html_names.h"
#include "app/editor/native/codec/html_tree.h"
#include "app/editor/native/codec/name_set.h"
#include "app/editor/native/codec/tiptap_html_codec.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace zidurez {

namespace {

// ECMAScript's \s, written out for QRegularExpression.
#define JS_SPACE "[\\t\\n\\x{0b}\\f\\r \\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}]"

// Matches a typed checkbox at the start of a text: `[]`, `[ ]`, `[x]` or `[X]`, with white space
// allowed before it. At most one character may stand between the brackets, so `[xx]` is ordinary
// text.
const QRegularExpression &legacyCheck() {
    static const QRegularExpression rx(QStringLiteral("^" JS_SPACE "*\\[(?:[ \\t]|[xX])?\\]"));
    return rx;
}

// Finds white space at either end, two or more in a row, or any tab or line break: `[x] a  b`
// matches through its double space. `\z` is the very end of the text, where `$` would also match
// before a final newline.
const QRegularExpression &untidyText() {
    static const QRegularExpression rx(
        QStringLiteral("(?:^" JS_SPACE "|" JS_SPACE "\\z|" JS_SPACE "{2,}|[\\t\\r\\n])"));
    return rx;
}

// The whole value must consist of color and pixel width declarations. `color: red; width: 12.5px`
// passes, while `color: red; position: fixed` fails because the anchors leave no room for the
// second declaration, and `width: 50%` fails for its unit.
const QRegularExpression &styleOk() {
    static const QRegularExpression rx(
        QStringLiteral("^(" JS_SPACE "*(color" JS_SPACE "*:" JS_SPACE "*(#[0-9a-f]{3,8}|[a-z]+|rgb\\((?:[0-9,.%]|" JS_SPACE
                       ")+\\))|(?:min-)?width" JS_SPACE "*:" JS_SPACE "*[0-9]+(?:\\.[0-9]+)?px)" JS_SPACE "*;?" JS_SPACE
                       "*)+\\z"),
        QRegularExpression::CaseInsensitiveOption);
    return rx;
}

bool gateIsHtmlSpace(char16_t c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

// Runs of white space and white space at the ends give no empty parts: ` a  b ` becomes `a` and
// `b`.
QStringList gateSplitSpaces(const QString &text) {
    QStringList out;
    QString cur;
    for (QChar c : text) {
        if (gateIsHtmlSpace(c.unicode()) || c.isSpace()) {
            if (!cur.isEmpty())
                out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.isEmpty())
        out << cur;
    return out;
}

// An empty string is refused, which makes safeClass reject a bare `language-`.
bool isAsciiWordOrHyphen(const QString &s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-'))
            return false;
    }
    return true;
}

bool safeClass(const QString &c) {
    if (c == QLatin1String("mention-chip") || c == QLatin1String("mention-status-pending") ||
        c == QLatin1String("mention-status-in-progress") || c == QLatin1String("mention-status-completed"))
        return true;
    // The prefix is 9 characters long, so `language-cpp` is judged by `cpp` and accepted, while
    // `language-c++` fails on the plus signs.
    return c.startsWith(QLatin1String("language-")) && isAsciiWordOrHyphen(c.mid(9));
}

// Keyed by lower-case element name. An element without an entry, such as `div` or `strong`, may
// carry no attribute at all. Being listed here settles only the name; element() checks values and
// narrower conditions separately.
const QHash<QString, QSet<QString>> &allowedAttributes() {
    static const QHash<QString, QSet<QString>> map = {
        {"p", {"data-indent"}},
        {"h1", {"data-indent"}},
        {"h2", {"data-indent"}},
        {"h3", {"data-indent"}},
        {"blockquote", {"data-indent"}},
        {"pre", {"data-indent"}},
        {"li", {"data-indent", "data-type", "data-state", "data-checked"}},
        {"ul", {"data-type"}},
        {"ol", {"start"}},
        {"span", {"style", "class", "data-type", "data-id", "data-label", "data-mention-type", "data-mention-id",
                  "data-mention-status", "data-mention-group", "data-mention-suggestion-char", "role", "tabindex",
                  "aria-label"}},
        {"a", {"href", "target", "rel"}},
        {"code", {"class"}},
        {"input", {"type", "checked"}},
        {"table", {"style"}},
        {"col", {"style"}},
        {"td", {"colspan", "rowspan", "colwidth"}},
        {"th", {"colspan", "rowspan", "colwidth"}},
    };
    return map;
}

// Lookup is exact, so the name asked for must already be in lower case.
const NameSet &knownTags() {
    static const NameSet set = {u"p", u"br", u"h1", u"h2", u"h3", u"strong", u"b", u"em", u"i", u"s", u"del", u"u",
                                u"a", u"span", u"ul", u"ol", u"li", u"label", u"input", u"div", u"blockquote", u"pre",
                                u"code", u"hr", u"table", u"tbody", u"thead", u"tfoot", u"tr", u"th", u"td",
                                u"colgroup", u"col"};
    return set;
}

// `name` in ASCII lower case: itself when it is so already (as the parsers give HTML names).
const QString &lowerCase(const QString &name, QString &buffer) {
    if (isAsciiLowerCase(name))
        return name;
    // The returned reference points into `buffer` here and at `name` above, so both must outlive
    // its use.
    buffer = asciiLowered(QStringView(name));
    return buffer;
}

// Gathers issue codes over many calls to element(). State is kept between calls, so a fresh
// document needs a fresh Inspector.
class Inspector {
public:
    QStringList issues;

    void add(const QString &code) {
        if (!m_seen.contains(code)) {
            m_seen.insert(code);
            issues << code;
        }
    }

    // Judges one element by its own attributes, its text and up to two levels of ancestors, so the
    // parent pointers must still be valid when it is called. The checks are independent: one
    // element can add several codes.
    void element(const HElement &e) {
        QString lowered;
        const QString &tag = lowerCase(e.tag, lowered);
        const HElement *parent = e.parent;
        if (tag == QLatin1String("p")) {
            // Put together in one buffer for every paragraph, which keeps its room.
            m_text.resize(0);
            e.appendTextContent(m_text, m_walk);
            const QString &text = m_text;
            if (legacyCheck().match(text).hasMatch()) {
                // A typed checkbox is accepted only in a paragraph without a parent, with tidy
                // text and no indent of "0", and with the brackets opening the inner HTML too. In
                // `<p><strong>[x]</strong> a</p>` the text matches but the inner HTML starts with
                // a tag, so it is reported.
                if (parent || !legacyCheck().match(e.innerHtml()).hasMatch() || untidyText().match(text).hasMatch() ||
                    e.attr(QStringLiteral("data-indent")) == QStringLiteral("0"))
                    add(QStringLiteral("legacy:unsupported-structure"));
            }
        }
        // Either sign is enough to treat the span as a mention, so a half-formed one reaches the
        // stricter test below instead of passing as a plain span.
        const bool mention = tag == QLatin1String("span") &&
                             (e.attr(QStringLiteral("data-type")) == QStringLiteral("mention") ||
                              gateSplitSpaces(e.attr(QStringLiteral("class")).value_or(QString())).contains(QStringLiteral("mention-chip")));
        if (mention) {
            const auto id = e.attr(QStringLiteral("data-id"));
            const auto mid = e.attr(QStringLiteral("data-mention-id"));
            // Both ids must be present, non-empty and equal, next to the chip class. The label
            // only has to exist; its text may be empty.
            if (!(gateSplitSpaces(e.attr(QStringLiteral("class")).value_or(QString())).contains(QStringLiteral("mention-chip")) &&
                  id && !id->isEmpty() && mid && !mid->isEmpty() && *id == *mid && e.hasAttr(QStringLiteral("data-label"))))
                add(QStringLiteral("mention:identity-unverified"));
        }
        // Only the direct parent counts: a `div` inside another `div` of a task item is still
        // reported.
        const bool inTaskItem = parent && sameHtmlName(parent->tag, u"li") &&
                                parent->attr(QStringLiteral("data-type")) == QStringLiteral("taskItem");
        if (tag == QLatin1String("div") && !inTaskItem)
            add(QStringLiteral("wrapper:unknown"));
        if (tag == QLatin1String("label") && !inTaskItem)
            add(QStringLiteral("label:unknown"));
        if (tag == QLatin1String("input")) {
            // The expected chain is task item, label, input. Each parent is tested for null before
            // it is followed, so an input at the top level is simply reported.
            const bool ok = parent && sameHtmlName(parent->tag, u"label") && parent->parent &&
                            parent->parent->attr(QStringLiteral("data-type")) == QStringLiteral("taskItem");
            if (!ok)
                add(QStringLiteral("input:unknown"));
        }
        // Each unknown name is told once; its issue is written only the first time it is met.
        if ((m_lastUnknownTag.isNull() || tag != m_lastUnknownTag) && !knownTags().contains(tag)) {
            // Remembering the latest unknown name lets a run of the same element skip both set
            // lookups.
            m_lastUnknownTag = tag;
            if (!m_unknownTags.contains(tag)) {
                m_unknownTags.insert(tag);
                add(QStringLiteral("tag:") + tag);
            }
        }

        const bool taskLi = tag == QLatin1String("li") && e.attr(QStringLiteral("data-type")) == QStringLiteral("taskItem");
        for (const auto &[rawName, v] : e.attrs) {
            const QString n = asciiLowered(rawName);
            const auto allowed = allowedAttributes().constFind(tag);
            if (allowed == allowedAttributes().constEnd() || !allowed->contains(n))
                add(QStringLiteral("attribute:") + tag + QLatin1Char(':') + n);
            // The table lists the mention attributes for every span; this narrows a plain span to
            // `style`. `<span class="x">` therefore gives `attribute:span:class` here and
            // `class:unknown` further down. Where the table check has already added the same code,
            // add() drops the repeat.
            if (tag == QLatin1String("span") && !mention && n != QLatin1String("style"))
                add(QStringLiteral("attribute:span:") + n);
            // Likewise, the table allows the state attributes on any `li`, but they belong to task
            // items only.
            if (tag == QLatin1String("li") && !taskLi && (n == QLatin1String("data-state") || n == QLatin1String("data-checked")))
                add(QStringLiteral("attribute:li:") + n);
            // Looks only at how the value begins; the full pattern is applied below. `width: 20px`
            // satisfies that pattern yet is refused on a span, because color must come first.
            if (n == QLatin1String("style") && tag == QLatin1String("span")) {
                static const QRegularExpression rx(QStringLiteral("^" JS_SPACE "*color" JS_SPACE "*:"),
                                                   QRegularExpression::CaseInsensitiveOption);
                if (!rx.match(v).hasMatch())
                    add(QStringLiteral("style:unsupported"));
            }
            // The reverse of the span rule: tables and columns must start with a width, so `color:
            // red` is refused here.
            if (n == QLatin1String("style") && (tag == QLatin1String("table") || tag == QLatin1String("col"))) {
                static const QRegularExpression rx(QStringLiteral("^" JS_SPACE "*(?:min-)?width" JS_SPACE "*:"),
                                                   QRegularExpression::CaseInsensitiveOption);
                if (!rx.match(v).hasMatch())
                    add(QStringLiteral("style:unsupported"));
            }
            if (n == QLatin1String("class")) {
                for (const QString &part : gateSplitSpaces(v))
                    if (!safeClass(part)) {
                        add(QStringLiteral("class:unknown"));
                        // One unknown class decides the matter, as the code does not name the
                        // class.
                        break;
                    }
            }
            // Anything without one of these beginnings is reported, including an empty value and a
            // relative path such as `/a`.
            if (n == QLatin1String("href")) {
                const bool ok = startsWithHtmlName(v, u"http:") || startsWithHtmlName(v, u"https:") ||
                                startsWithHtmlName(v, u"mailto:") ||
                                v.startsWith(QLatin1Char('#'));
                if (!ok)
                    add(QStringLiteral("link:unsupported"));
            }
            if (n == QLatin1String("style") && !styleOk().match(v).hasMatch())
                add(QStringLiteral("style:unsupported"));
            if (n == QLatin1String("data-mention-suggestion-char") && v != QLatin1String("@"))
                add(QStringLiteral("mention:suggestion-char"));
            // The value is tied to its element: `taskList` is accepted on `ul` but reported on
            // `li`.
            if (n == QLatin1String("data-type")) {
                const bool ok = (tag == QLatin1String("span") && v == QLatin1String("mention")) ||
                                (tag == QLatin1String("ul") && v == QLatin1String("taskList")) ||
                                (tag == QLatin1String("li") && v == QLatin1String("taskItem"));
                if (!ok)
                    add(QStringLiteral("data-type:unknown"));
            }
            // Exactly one digit from 0 to 5, so `6`, `05` and an empty value are all reported.
            if (n == QLatin1String("data-indent") &&
                !(v.size() == 1 && v.at(0) >= QLatin1Char('0') && v.at(0) <= QLatin1Char('5')))
                add(QStringLiteral("indent:unknown"));
            if (n == QLatin1String("data-state") && v != QLatin1String("pending") && v != QLatin1String("in_progress") &&
                v != QLatin1String("completed") && v != QLatin1String("cancelled"))
                add(QStringLiteral("state:unknown"));
            // An empty value is accepted besides the two words.
            if (n == QLatin1String("data-checked") && v != QLatin1String("true") && v != QLatin1String("false") && !v.isEmpty())
                add(QStringLiteral("checked:unknown"));
            // Shares its code with a misplaced input, so a document with both faults lists it
            // once.
            if (n == QLatin1String("type") && tag == QLatin1String("input") && v != QLatin1String("checkbox"))
                add(QStringLiteral("input:unknown"));
        }
    }

private:
    // Holds the same codes as `issues`: the set answers whether one was added, the list keeps
    // their order.
    QSet<QString> m_seen;
    QSet<QString> m_unknownTags;
    QString m_lastUnknownTag; // a page of one unknown element names it again and again
    QString m_text;
    // Kept apart from the sink's `walk`, which is in the middle of its own traversal whenever
    // element() runs.
    HNodeWalk m_walk;
};

} // namespace

// `ids` is used only by the native decoding; the inspection creates no blocks.
QStringList inspectTaskContent(const QString &html, bool nativeEditorEnabled, BlockIdCounter &ids) {
    if (nativeEditorEnabled)
        return TiptapHtmlCodec().decode(ids, html).issues;
    if (html.isEmpty())
        return {};
    // Each element is looked at once, in document order, as the reading finishes with it.
    struct InspectingSink final : HNodeSink {
        Inspector inspector;
        HNodeWalk walk;
        // Runs during parsing, whenever the parser hands over nodes, and once more afterwards for
        // the rest.
        void take(const HNodes &nodes) override {
            forEachNode(
                nodes,
                [this](const HNode *node) {
                    if (node->kind() == HNodeKind::element)
                        inspector.element(*static_cast<const HElement *>(node));
                },
                walk);
        }
        // Drops the issues together with the names already seen. Clearing only the list would make
        // add() suppress those codes when they are met again.
        void restart() override { inspector = Inspector(); }
    } sink;
    const HFragment fragment = parseStoredHtml(html, QStringLiteral("div"), &sink);
    // What the parser cannot read safely the web editor is never given.
    if (fragment.unreadable)
        return {QStringLiteral("parser:unreadable")};
    // Nodes still held by the returned fragment are inspected here; without this call their issues
    // would be missing from the result.
    sink.take(fragment.nodes);
    return sink.inspector.issues;
}

} // namespace zidurez
