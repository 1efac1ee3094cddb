#include "app/editor/native/codec/html_reader.h"

#include "app/core/errors.h"
#include "app/editor/native/codec/css_color.h"
#include "app/editor/native/codec/html_names.h"
#include "app/editor/native/codec/html_nesting.h"
#include "app/editor/native/codec/html_tree.h"
#include "app/editor/native/codec/html_writer.h"
#include "app/editor/native/codec/name_set.h"
#include "app/editor/native/codec/opaque.h"

#include <QSet>

#include <algorithm>

#include <limits>

namespace zidurez {

namespace {

// Thrown when an element does not fit the model; caught where it becomes opaque content.
struct NoFit {
    QString reason;
};

[[noreturn]] void noFit(const QString &reason) { throw NoFit{reason}; }

const NameSet &blockTags() {
    static const NameSet set = {
        u"address", u"article", u"aside", u"blockquote", u"canvas", u"dd", u"div", u"dl", u"dt", u"fieldset",
        u"figcaption", u"figure", u"footer", u"form", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"header", u"hgroup",
        u"hr", u"li", u"noscript", u"ol", u"output", u"p", u"pre", u"section", u"table", u"tfoot", u"ul", u"details",
        u"summary", u"main", u"nav", u"menu", u"tbody", u"thead", u"tr", u"td", u"th", u"caption", u"colgroup", u"col",
        u"iframe", u"video", u"audio", u"object", u"embed", u"meta", u"link", u"style", u"script", u"title",
        u"template", u"svg", u"math", u"center", u"body", u"html", u"head"};
    return set;
}

bool isAsciiSpace(char16_t c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

// White space as ECMAScript's \s understands it.
bool isJsSpace(char16_t c) {
    return c == 9 || c == 10 || c == 11 || c == 12 || c == 13 || c == 32 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000 || c == 0xFEFF;
}

bool isWhitespaceOnly(const QString &text) {
    for (QChar c : text)
        if (!isAsciiSpace(c.unicode()))
            return false;
    return true;
}

bool endsInAsciiSpace(const QString &text) { return !text.isEmpty() && isAsciiSpace(text.back().unicode()); }

// The integer at the start of `value` ("^\s*[+-]?\d+"), or nothing. Digits that do not fit a
// signed 64-bit integer are a failure of the whole read.
std::optional<qint64> leadingInt(const QString &value) {
    qsizetype i = 0;
    while (i < value.size() && isJsSpace(value.at(i).unicode()))
        ++i;
    const qsizetype signAt = i;
    if (i < value.size() && (value.at(i) == QLatin1Char('+') || value.at(i) == QLatin1Char('-')))
        ++i;
    const qsizetype digitsAt = i;
    while (i < value.size() && value.at(i) >= QLatin1Char('0') && value.at(i) <= QLatin1Char('9'))
        ++i;
    if (i == digitsAt)
        return std::nullopt;
    bool ok = false;
    const qint64 n = QStringView(value).mid(signAt, i - signAt).toLongLong(&ok);
    if (!ok)
        throw FormatError(QStringLiteral("Integer attribute out of range"));
    return n;
}

// A whole attribute value as an integer (surrounding white space allowed), or nothing.
std::optional<qint64> wholeInt(const QString &value) {
    const QString t = value.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (t.at(0) == QLatin1Char('+') || t.at(0) == QLatin1Char('-'))
        ++i;
    if (i == t.size())
        return std::nullopt;
    for (qsizetype j = i; j < t.size(); ++j)
        if (t.at(j) < QLatin1Char('0') || t.at(j) > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

Marks addMark(const Marks &marks, const Mark &mark) {
    Marks out;
    out.reserve(marks.size() + 1);
    for (const Mark &m : marks)
        if (m.type() != mark.type())
            out.append(m);
    out.append(mark);
    return out;
}

bool hasMark(const Marks &marks, MarkType type) {
    for (const Mark &m : marks)
        if (m.type() == type)
            return true;
    return false;
}

Marks withCode(const Marks &marks) {
    if (marks.size() >= 2 && hasMark(marks, MarkType::code))
        return {Mark(MarkType::code)};
    return marks;
}

using NodeList = std::vector<const HNode *>;

NodeList nodeList(const HNodes &nodes) {
    NodeList out;
    out.reserve(nodes.size());
    for (const auto &n : nodes)
        out.push_back(n.get());
    return out;
}

const HElement *asElement(const HNode *node) {
    return node && node->kind() == HNodeKind::element ? static_cast<const HElement *>(node) : nullptr;
}

// A formatting text node between tags: a lone line feed, or one followed by two white-space
// characters.
bool isFormattingWhitespace(const QString &t) {
    if (t.isEmpty() || t.at(0) != QLatin1Char('\n'))
        return false;
    if (t.size() == 1)
        return true;
    return t.size() == 3 && isJsSpace(t.at(1).unicode()) && isJsSpace(t.at(2).unicode());
}

// Text that is the whole text of a code block stays, even when it looks like formatting: a code
// block holding only a line break would otherwise come back empty.
bool isCodeText(const HElement *parent, bool soleChild) {
    if (!parent)
        return false;
    if (parent->tag == QLatin1String("code") && parent->parent && parent->parent->tag == QLatin1String("pre"))
        return true;
    return parent->tag == QLatin1String("pre") && soleChild;
}

// Drops the formatting text nodes; the source ranges of those whose place is known are added to
// `removed`.
void removeWhitespaces(HNodes &top, std::vector<std::pair<qsizetype, qsizetype>> &removed) {
    std::vector<std::pair<HNodes *, HElement *>> lists;
    lists.emplace_back(&top, nullptr);
    while (!lists.empty()) {
        auto [nodes, parent] = lists.back();
        lists.pop_back();
        const bool soleChild = nodes->size() == 1;
        const bool keepAll = isCodeText(parent, soleChild);
        bool any = false;
        if (!keepAll)
            for (const auto &n : *nodes)
                if (n->kind() == HNodeKind::text && isFormattingWhitespace(static_cast<HText *>(n.get())->text)) {
                    any = true;
                    break;
                }
        if (any) {
            HNodes kept;
            kept.reserve(nodes->size());
            for (auto &n : *nodes) {
                if (n->kind() == HNodeKind::text && isFormattingWhitespace(static_cast<HText *>(n.get())->text)) {
                    const auto *text = static_cast<const HText *>(n.get());
                    if (text->start >= 0 && text->end > text->start)
                        removed.emplace_back(qsizetype(text->start), qsizetype(text->end));
                    continue; // dropped with `nodes` below
                }
                kept.push_back(std::move(n));
            }
            nodes->swap(kept);
        }
        for (auto &n : *nodes)
            if (n->kind() == HNodeKind::element) {
                auto *e = static_cast<HElement *>(n.get());
                if (!e->nodes.empty())
                    lists.emplace_back(&e->nodes, e);
            }
    }
}

// Every link is written to open apart from this window, also one kept as opaque markup: a stored
// target (a named window, this one) or rel ("opener") is replaced where it stands. What holds
// such a link no longer reads as its source text, so it is written as its tree.
void openLinksApart(HNodes &top) {
    static const QString target = QStringLiteral("target");
    static const QString rel = QStringLiteral("rel");
    static const QString blank = QStringLiteral("_blank");
    static const QString apart = QStringLiteral("noopener noreferrer nofollow");
    std::vector<HNodes *> lists{&top};
    while (!lists.empty()) {
        HNodes *nodes = lists.back();
        lists.pop_back();
        for (auto &n : *nodes) {
            if (n->kind() != HNodeKind::element)
                continue;
            auto *e = static_cast<HElement *>(n.get());
            if (!e->nodes.empty())
                lists.push_back(&e->nodes);
            if (e->tag != QLatin1String("a") && e->tag != QLatin1String("area"))
                continue;
            if (!e->hasAttr(QStringLiteral("href")) && !e->hasAttr(QStringLiteral("xlink:href")) &&
                !e->hasAttr(target) && !e->hasAttr(rel))
                continue;
            HAttrs attrs;
            bool changed = false;
            bool hasTarget = false;
            bool hasRel = false;
            for (const auto &[k, v] : e->attrs) {
                const bool isTarget = k == target;
                if (isTarget || k == rel) {
                    bool &seen = isTarget ? hasTarget : hasRel;
                    const QString &wanted = isTarget ? blank : apart;
                    changed = changed || seen || v != wanted;
                    if (!seen)
                        attrs.append({k, wanted});
                    seen = true;
                    continue;
                }
                attrs.append({k, v});
            }
            if (!hasTarget)
                attrs.append({target, blank});
            if (!hasRel)
                attrs.append({rel, apart});
            if (!changed && hasTarget && hasRel)
                continue;
            e->attrs = std::move(attrs);
            for (HElement *up = e; up; up = up->parent) {
                up->exact = false;
                up->wholeSpan = false;
                up->start = up->end = up->impliedEnd = -1;
            }
        }
    }
}

// Thrown when an element has no written form that reads back as the element: the whole document
// is then kept as the text it was read from.
struct Unkeepable {};

// Thrown when the HTML5 parser could not read a text safely (html_parse_worker.h): the whole
// document is kept as the text it is, and is for reading only.
struct Unreadable {};

bool holdsOpaque(const BlockNode &root);

// Elements read as the blocks they hold, when they have no attributes.
const NameSet &wrapperTags() {
    static const NameSet set = {u"div", u"section", u"article", u"main", u"header", u"footer", u"aside", u"nav", u"body", u"html"};
    return set;
}

// Whether `slice`, the source of an HTML element, is all of it: it ends in the element's end tag,
// or is the start tag of a void element.
bool endsItself(const QString &slice, const HElement &e) {
    static const NameSet voids = {u"area", u"base", u"br", u"col", u"embed", u"hr", u"img", u"input", u"link", u"meta",
                                  u"param", u"source", u"track", u"wbr"};
    if (e.ns != HNamespace::html)
        return false;
    if (voids.contains(e.tag))
        return e.nodes.empty();
    const QString end = QStringLiteral("</") + e.tag + QLatin1Char('>');
    return endsWithHtmlName(slice, end);
}

// Whether the strict block mapping has a block for the element at all (it may still not fit).
bool mapsOntoModel(const HElement &e) {
    static const NameSet mapped = {u"p", u"h1", u"h2", u"h3", u"blockquote", u"pre", u"hr", u"ul", u"ol", u"table"};
    return mapped.contains(e.tag) || (wrapperTags().contains(e.tag) && !e.hasAttrs());
}

// Parsed element and tree element agree: names, namespaces, attributes, and children pairwise.
bool sameTree(const HElement &parsed, const HElement &tree) {
    std::vector<std::pair<const HNode *, const HNode *>> stack;
    stack.emplace_back(&parsed, &tree);
    while (!stack.empty()) {
        auto [a, b] = stack.back();
        stack.pop_back();
        if (a->kind() != b->kind())
            return false;
        switch (a->kind()) {
        case HNodeKind::text:
            if (static_cast<const HText *>(a)->text != static_cast<const HText *>(b)->text)
                return false;
            break;
        case HNodeKind::comment:
            if (static_cast<const HComment *>(a)->data != static_cast<const HComment *>(b)->data)
                return false;
            break;
        case HNodeKind::element: {
            const auto *ea = static_cast<const HElement *>(a);
            const auto *eb = static_cast<const HElement *>(b);
            if (ea->tag != eb->tag || ea->ns != eb->ns || ea->attrs.size() != eb->attrs.size() || ea->nodes.size() != eb->nodes.size())
                return false;
            for (const auto &[k, v] : eb->attrs) {
                const auto pv = ea->attr(k);
                if (!pv || *pv != v)
                    return false;
            }
            for (size_t i = 0; i < ea->nodes.size(); ++i)
                stack.emplace_back(ea->nodes[i].get(), eb->nodes[i].get());
            break;
        }
        }
    }
    return true;
}

} // namespace

class HtmlReaderImpl {
public:
    explicit HtmlReaderImpl(HtmlReader &reader) : r(reader), ids(*reader.m_ids) {}

    EditorDocument read();

private:
    class InlineBuilder;

    HtmlReader &r;
    BlockIdCounter &ids;
    QHash<const HElement *, QList<HElement *>> columnCache;
    int depth = 0;
    int blockDepth = 0;

    struct DepthGuard {
        int &d;
        explicit DepthGuard(int &depth) : d(depth) {
            if (++d > HtmlReader::kMaxDepth) {
                --d;
                noFit(QStringLiteral("depth"));
            }
        }
        ~DepthGuard() { --d; }
    };

    QString sourceOf(const HElement &e, bool inRun = false);
    // An opaque inline of `html` with `marks`: the one made last when it was alike (a page of
    // one element written alike again and again, a key or an icon, shares one).
    InlinePtr opaqueInlineOf(const QString &html, const Marks &marks);
    QString sourceOfComment(const HComment &c) const;

    // How sourceOf finds an element's written form. Reading a document the fast parser could not
    // read, every element that needs one is first only noted, and the forms of all of them are
    // then checked to read back in a few parses (a page of elements the model has no place for
    // would otherwise cost a parse each); the blocks are then read again with those forms.
    enum class Sources { direct, noted, checked } sources = Sources::direct;
    struct Noted {
        const HElement *element;
        bool inRun;
    };
    std::vector<Noted> noted;
    QHash<const HElement *, QString> checkedSources;
    // The last source an exact element gave, and the last opaque inline made (opaqueInlineOf).
    QString lastExactSource;
    InlinePtr lastOpaque;
    void checkNotedSources();

    // Top-level elements kept opaque as their source text before that text was checked to read
    // back as the element: all of them are checked in one parse at the end of the read.
    struct Unchecked {
        const HElement *element;
        qsizetype index; // of its block among the top-level blocks
    };
    bool deferChecks = false;
    bool deferred = false; // the last block() gave such a block
    std::vector<Unchecked> unchecked;
    void checkDeferred(Blocks &top);
    void recordSpan(const BlockPtr &block, const HElement &e, qint64 end, bool endImplied);

    Blocks blocks(const NodeList &nodes, bool itemFirst, bool top);
    Blocks block(const HElement &e);
    Blocks strictBlock(const HElement &e);
    BlockAttrs attrs(const HElement &e, const NameSet &allowed);
    Inlines inlineContent(const HElement &e);
    BlockPtr listBlock(const HElement &e, BlockType type, BlockAttrs a);
    BlockPtr taskList(const HElement &e);
    BlockPtr taskItem(const HElement &e);
    void checkTaskLabel(const HElement &label);
    BlockPtr codeBlock(const HElement &e);
    QString plainTextOnly(const HElement &e);
    BlockPtr table(const HElement &e);
    void readRows(const HElement &parent, const HElement &table, Blocks &rows);
    void checkColgroup(const HElement &e);
    BlockPtr row(const HElement &e, const HElement &table);
    BlockPtr cell(const HElement &e, const HElement &table);
    std::optional<QList<qint64>> colwidth(const HElement &cell, const HElement &table);
};

class HtmlReaderImpl::InlineBuilder {
public:
    // `forRun`: the content of a run of inlines outside any text block, which opaqueOnlyHtml may be
    // asked about.
    explicit InlineBuilder(HtmlReaderImpl &reader, bool forRun = true) : r(reader), m_forRun(forRun) {}

    Inlines list;

    void add(const HNode *node, const Marks &marks, const HNode *previous) {
        switch (node->kind()) {
        case HNodeKind::text: text(static_cast<const HText *>(node)->text, marks, previous); break;
        case HNodeKind::comment:
            list.append(opaqueInline(r.sourceOfComment(*static_cast<const HComment *>(node)), marks));
            break;
        case HNodeKind::element: element(*static_cast<const HElement *>(node), marks); break;
        }
    }

    void addAll(const HNodes &nodes, const Marks &marks) {
        const HNode *previous = nullptr;
        for (const auto &n : nodes) {
            add(n.get(), marks, previous);
            previous = n.get();
        }
    }

    // The html of each opaque inline, and whether it is the exact source of its element.
    std::optional<std::vector<std::pair<QString, bool>>> opaqueOnlyHtml() const {
        Q_ASSERT(m_forRun);
        // Told first, then gathered: a run of thousands of opaque elements ended by a word is not
        // gathered in vain.
        qsizetype opaque = 0;
        for (const InlinePtr &in : list) {
            if (in->kind() == InlineKind::opaque) {
                if (!in->marks().isEmpty())
                    return std::nullopt;
                ++opaque;
            } else if (in->kind() != InlineKind::text ||
                       !isWhitespaceOnly(static_cast<const TextInline &>(*in).text())) {
                return std::nullopt;
            }
        }
        if (opaque == 0)
            return std::nullopt;
        std::vector<std::pair<QString, bool>> out;
        out.reserve(size_t(opaque));
        size_t nextAsWritten = 0;
        for (qsizetype k = 0; k < list.size(); ++k) {
            const InlinePtr &in = list[k];
            if (in->kind() != InlineKind::opaque)
                continue;
            while (nextAsWritten < asWritten.size() && asWritten[nextAsWritten] < k)
                ++nextAsWritten;
            const bool exact = nextAsWritten < asWritten.size() && asWritten[nextAsWritten] == k;
            out.emplace_back(static_cast<const OpaqueInline &>(*in).html(), exact);
        }
        return out;
    }

    Inlines finish() {
        if (!list.isEmpty() && list.last()->kind() == InlineKind::text) {
            const auto &t = static_cast<const TextInline &>(*list.last());
            if (endsInAsciiSpace(t.text())) {
                QString s = t.text();
                while (!s.isEmpty() && isAsciiSpace(s.back().unicode()))
                    s.chop(1);
                if (s.isEmpty())
                    list.removeLast();
                else
                    list.last() = t.withText(s);
            }
        }
        return list;
    }

private:
    HtmlReaderImpl &r;
    bool m_forRun;
    // Indexes in `list` of the opaque inlines that are the exact source of their element, in order
    // (kept for a run only).
    std::vector<qsizetype> asWritten;

    void text(const QString &raw, const Marks &marks, const HNode *previous) {
        QString t = collapseHtmlSpaces(raw);
        if (t.startsWith(QLatin1Char(' '))) {
            const HElement *prevEl = asElement(previous);
            bool drop = list.isEmpty() || (prevEl && prevEl->tag == QLatin1String("br"));
            if (!drop && list.last()->kind() == InlineKind::text)
                drop = endsInAsciiSpace(static_cast<const TextInline &>(*list.last()).text());
            if (drop)
                t.remove(0, 1);
        }
        if (t.isEmpty())
            return;
        list.append(TextInline::make(t, withCode(marks)));
    }

    void element(const HElement &e, const Marks &marks) {
        // An element the model has no inline for is kept as its source without being tried: a
        // page of them would otherwise cost an exception each.
        static const NameSet inlines = {u"br", u"strong", u"b", u"em", u"i", u"s", u"del", u"strike", u"u", u"code", u"a",
                                        u"span"};
        if (!inlines.contains(e.tag) && r.depth < HtmlReader::kMaxDepth) {
            if (e.exact && m_forRun)
                asWritten.push_back(list.size());
            list.append(r.opaqueInlineOf(r.sourceOf(e, true), marks));
            return;
        }
        try {
            DepthGuard guard(r.depth);
            strictElement(e, marks);
        } catch (const NoFit &fault) {
            // Too deep: the enclosing block becomes opaque as a whole, so its written form is its
            // exact source and stays stable.
            if (fault.reason == QLatin1String("depth") && r.blockDepth > 0)
                throw;
            list.append(r.opaqueInlineOf(r.sourceOf(e, true), marks));
        }
    }

    void children(const HElement &e, const Marks &marks) {
        for (const HElement *c : e.children())
            if (blockTags().contains(c->tag))
                noFit(QStringLiteral("tag:") + c->tag);
        addAll(e.nodes, marks);
    }

    void markElement(const HElement &e, const Mark &mark, const Marks &marks) {
        if (e.hasAttrs())
            noFit(QStringLiteral("attribute:") + e.tag + QLatin1Char(':') + e.attrs.first().first);
        const Marks next = addMark(marks, mark);
        if (next.size() >= 2 && hasMark(next, MarkType::code))
            noFit(QStringLiteral("mark:code-combined"));
        children(e, next);
    }

    void link(const HElement &e, const Marks &marks) {
        static const NameSet allowed = {u"href", u"target", u"rel", u"class", u"title"};
        for (const auto &[k, v] : e.attrs)
            if (!allowed.contains(k))
                noFit(QStringLiteral("attribute:a:") + k);
        const auto href = e.attr(QStringLiteral("href"));
        if (!href || href->isEmpty())
            noFit(QStringLiteral("link:no-href"));
        if (!isAllowedLinkUri(*href))
            noFit(QStringLiteral("link:unsupported"));
        if (hasMark(marks, MarkType::code))
            noFit(QStringLiteral("mark:code-combined"));
        // A stored target or rel is not kept: links are always written to open apart from this
        // window (a named window or rel="opener" would let the page reach back into it).
        MarkAttrs a = {{QStringLiteral("href"), *href},
                       {QStringLiteral("target"), QStringLiteral("_blank")},
                       {QStringLiteral("rel"), QStringLiteral("noopener noreferrer nofollow")}};
        if (const auto cls = e.attr(QStringLiteral("class")))
            a.append({QStringLiteral("class"), *cls});
        if (const auto title = e.attr(QStringLiteral("title")))
            a.append({QStringLiteral("title"), *title});
        children(e, addMark(marks, Mark(MarkType::link, a)));
    }

    void colorSpan(const HElement &e, const QString &style, const Marks &marks) {
        QStringList decls;
        for (const QString &part : style.split(QLatin1Char(';'))) {
            const QString t = part.trimmed();
            if (!t.isEmpty())
                decls << t;
        }
        if (decls.size() != 1)
            noFit(QStringLiteral("style:unsupported"));
        QStringList pieces = decls.first().split(QLatin1Char(':'));
        if (pieces.size() < 2 || asciiLowered(pieces.first().trimmed()) != QLatin1String("color"))
            noFit(QStringLiteral("style:unsupported"));
        pieces.removeFirst();
        QString value = pieces.join(QLatin1Char(':')).trimmed();
        value.remove(QLatin1Char('"'));
        value.remove(QLatin1Char('\''));
        if (!isSupportedCssColor(value))
            noFit(QStringLiteral("style:unsupported"));
        children(e, addMark(marks, Mark::color(value)));
    }

    void mention(const HElement &e, const Marks &marks) {
        static const NameSet allowed = {u"class", u"data-type", u"data-id", u"data-label", u"data-mention-type",
                                        u"data-mention-id", u"data-mention-status", u"data-mention-group",
                                        u"data-mention-suggestion-char", u"role", u"tabindex", u"aria-label",
                                        u"contenteditable"};
        for (const auto &[k, v] : e.attrs)
            if (!allowed.contains(k))
                noFit(QStringLiteral("attribute:span:") + k);
        const QStringList classes = e.classes();
        const auto id = e.attr(QStringLiteral("data-id"));
        const auto mentionId = e.attr(QStringLiteral("data-mention-id"));
        const auto label = e.attr(QStringLiteral("data-label"));
        if (!classes.contains(QStringLiteral("mention-chip")) || !id || id->isEmpty() ||
            (mentionId && *mentionId != *id) || !label)
            noFit(QStringLiteral("mention:identity-unverified"));
        for (const QString &c : classes)
            if (c != QLatin1String("mention-chip") && !c.startsWith(QLatin1String("mention-status-")))
                noFit(QStringLiteral("class:unknown"));
        list.append(MentionInline::make(*id, *label,
                                        e.attr(QStringLiteral("data-mention-type")).value_or(QStringLiteral("document")),
                                        e.attr(QStringLiteral("data-mention-status")),
                                        e.attr(QStringLiteral("data-mention-group")),
                                        e.attr(QStringLiteral("data-mention-suggestion-char")).value_or(QStringLiteral("@")),
                                        withCode(marks)));
    }

    void strictElement(const HElement &e, const Marks &marks) {
        const QString &tag = e.tag;
        if (blockTags().contains(tag))
            noFit(QStringLiteral("tag:") + tag);
        if (tag == QLatin1String("br")) {
            if (e.hasAttrs())
                noFit(QStringLiteral("attribute:br"));
            list.append(HardBreakInline::make(withCode(marks)));
            return;
        }
        if (tag == QLatin1String("strong") || tag == QLatin1String("b"))
            return markElement(e, Mark(MarkType::bold), marks);
        if (tag == QLatin1String("em") || tag == QLatin1String("i"))
            return markElement(e, Mark(MarkType::italic), marks);
        if (tag == QLatin1String("s") || tag == QLatin1String("del") || tag == QLatin1String("strike"))
            return markElement(e, Mark(MarkType::strike), marks);
        if (tag == QLatin1String("u"))
            return markElement(e, Mark(MarkType::underline), marks);
        if (tag == QLatin1String("code"))
            return markElement(e, Mark(MarkType::code), marks);
        if (tag == QLatin1String("a"))
            return link(e, marks);
        if (tag == QLatin1String("span")) {
            if (e.classes().contains(QStringLiteral("mention-chip")) ||
                e.attr(QStringLiteral("data-type")) == QStringLiteral("mention"))
                return mention(e, marks);
            if (!e.hasAttrs())
                return children(e, marks);
            if (e.attrs.size() == 1 && e.attrs.first().first == QLatin1String("style"))
                return colorSpan(e, e.attrs.first().second, marks);
            noFit(QStringLiteral("attribute:span:") + e.attrs.first().first);
        }
        noFit(QStringLiteral("tag:") + tag);
    }
};

EditorDocument HtmlReaderImpl::read() {
    std::optional<HFragment> fragment = parseFastHtml(r.m_source);
    const bool fromFast = fragment.has_value();
    if (!fragment)
        fragment = parseHtmlAsBrowser(r.m_source, true);
    const QString stored = r.m_source;
    // Read from a bounded copy of the text, the fast parser's elements are the exact source of
    // that copy: what is taken from the source is taken from it. (Such a document is for reading
    // only: nothing of it is compared with its written form.)
    if (!fragment->boundedText.isNull())
        r.m_source = fragment->boundedText;
    r.m_flattened = fragment->flattened;
    // A span for at most each top-level node: the table is made once, not grown block by block.
    if (r.m_recordsSources)
        r.m_spans.reserve(qsizetype(fragment->nodes.size()));
    removeWhitespaces(fragment->nodes, r.m_removed);
    openLinksApart(fragment->nodes);
    std::sort(r.m_removed.begin(), r.m_removed.end());
    // The HTML5 parser reads CR LF as one line feed and places the text at the line feed; the
    // carriage return before it is part of the same text.
    const QStringView source(r.m_source);
    for (auto &range : r.m_removed)
        while (range.first > 0 && source[range.first - 1] == u'\r')
            --range.first;
    const auto keptAsStored = [this, &stored] {
        // Nothing of the document is rewritten: it stays the text it was stored as, and the
        // codec reports it, so it opens read-only.
        r.m_spans.clear();
        r.m_verified.clear();
        r.m_recorded.clear();
        r.m_itemEnds.clear();
        r.m_source = stored;
        return EditorDocument(ids, {opaqueBlock(ids, stored)});
    };
    try {
        if (fragment->unreadable)
            throw Unreadable{};
        // Where a page without a doctype reads the text otherwise, no written form reads as the
        // text does everywhere: the text stays as it is.
        if (fragment->tableClosedParagraph)
            throw Unkeepable{};
        deferChecks = true;
        // The fast parser's elements are their exact source: nothing to check.
        sources = fromFast ? Sources::direct : Sources::noted;
        Blocks result = blocks(nodeList(fragment->nodes), false, true);
        if (sources == Sources::noted && !noted.empty()) {
            checkNotedSources();
            sources = Sources::checked;
            unchecked.clear();
            r.m_spans.clear();
            r.m_verified.clear();
            r.m_recorded.clear();
            r.m_itemEnds.clear();
            result = blocks(nodeList(fragment->nodes), false, true);
        }
        deferChecks = false;
        sources = Sources::checked;
        checkDeferred(result);
        return EditorDocument(ids, result);
    } catch (const Unkeepable &) {
        r.m_unkeepable = true;
        return keptAsStored();
    } catch (const Unreadable &) {
        r.m_unreadable = true;
        return keptAsStored();
    }
}

namespace {

// The open elements `e` reads back in, outermost first. Inline content (`inRun`) that stands in
// no paragraph or heading of its own is written in a paragraph, which is where it must read back.
QStringList readingContext(const HElement &e, bool inRun) {
    static const NameSet textBlocks = {u"p", u"h1", u"h2", u"h3"};
    QStringList context;
    for (const HElement *up = e.parent; up; up = up->parent) {
        if (inRun && blockTags().contains(up->tag)) {
            if (!textBlocks.contains(up->tag))
                context.prepend(QStringLiteral("p"));
            inRun = false;
        }
        context.prepend(up->tag);
    }
    if (inRun)
        context.prepend(QStringLiteral("p"));
    return context;
}

// The browser's reading of `html` in `context`; throws Unreadable when the parser cannot read it.
HFragment readInContext(const QString &html, const QStringList &context) {
    HFragment parsed = parseHtmlAsBrowser(html, false, context);
    if (parsed.unreadable)
        throw Unreadable{};
    return parsed;
}

// Whether `e` nests deeper than any parse here holds, standing in `context`: read back, its
// deepest elements would be flattened into text, so it cannot read back as itself and no parse
// is needed to tell. (A parse holds elements down to heldHtmlNesting() below the root, the body
// one level below it; of the context only a lone paragraph is sure to add a level as written.)
bool deeperThanAParseHolds(const HElement &e, const QStringList &context) {
    const int standsAt = context == QStringList{QStringLiteral("p")} ? 3 : 2;
    const int levels = heldHtmlNesting() + 1 - standsAt; // of `e` itself and below it
    std::vector<std::pair<const HElement *, int>> pending{{&e, 1}};
    while (!pending.empty()) {
        const auto [element, level] = pending.back();
        pending.pop_back();
        if (level > levels)
            return true;
        for (const HNodePtr &child : element->nodes)
            if (child->kind() == HNodeKind::element)
                pending.push_back({static_cast<const HElement *>(child.get()), level + 1});
    }
    return false;
}

// Whether `html`, parsed where `e` stands, gives exactly `e` and nothing after it, and leaves no
// formatting element for the parser to reopen around what follows: a space after the mark, which
// the parser wraps in any such element (in a table, where it reopens none, it stays a space), is
// read as a plain space. (The text of a link can leave an <i> open that its end tag closed; the
// parser reopens a copy around each run after it, so written as it was read, next to the copies
// the document already holds, it would make more.)
bool readsBackAs(const QString &html, const HElement &e, bool inRun) {
    if (deeperThanAParseHolds(e, readingContext(e, inRun)))
        return false;
    const HFragment parsed = readInContext(html + QStringLiteral("<!--zidurez-codec-end--> "), readingContext(e, inRun));
    if (parsed.nodes.size() != 3)
        return false;
    const HElement *first = asElement(parsed.nodes[0].get());
    const HNode *second = parsed.nodes[1].get();
    const HNode *third = parsed.nodes[2].get();
    return first && second->kind() == HNodeKind::comment &&
           static_cast<const HComment *>(second)->data == QLatin1String("zidurez-codec-end") &&
           third->kind() == HNodeKind::text && static_cast<const HText *>(third)->text == QLatin1String(" ") &&
           sameTree(*first, e);
}

} // namespace

QString HtmlReaderImpl::sourceOf(const HElement &e, bool inRun) {
    const QString &src = r.m_source;
    if (e.exact) {
        const QStringView text = QStringView(src).sliced(e.start, e.end - e.start);
        if (text != lastExactSource)
            lastExactSource = text.toString();
        return lastExactSource;
    }
    if (sources == Sources::noted) {
        noted.push_back({&e, inRun});
        return QString();
    }
    if (sources == Sources::checked) {
        if (const auto found = checkedSources.constFind(&e); found != checkedSources.constEnd())
            return *found;
    }
    if (e.start >= 0 && e.end >= e.start && e.end <= src.size()) {
        const QString slice = src.mid(e.start, e.end - e.start);
        if (readsBackAs(slice, e, inRun))
            return slice;
    }
    // The serialisation of a tree the parser built from misnested markup can parse to another
    // tree, one with markup where there was only text (a browser would run it). Such a form is
    // never written.
    QString html = e.outerHtml();
    if (!readsBackAs(html, e, inRun))
        throw Unkeepable{};
    return html;
}

InlinePtr HtmlReaderImpl::opaqueInlineOf(const QString &html, const Marks &marks) {
    if (lastOpaque) {
        const auto &last = static_cast<const OpaqueInline &>(*lastOpaque);
        if (last.html() == html && last.marks() == marks)
            return lastOpaque;
    }
    lastOpaque = opaqueInline(html, marks);
    return lastOpaque;
}

QString HtmlReaderImpl::sourceOfComment(const HComment &c) const {
    const QString &src = r.m_source;
    if (c.start >= 0 && c.end >= c.start && c.end <= src.size()) {
        const QString slice = src.mid(c.start, c.end - c.start);
        if (slice.startsWith(QLatin1String("<!--")) && slice.endsWith(QLatin1String("-->")))
            return slice;
    }
    return QStringLiteral("<!--") + c.data + QStringLiteral("-->");
}

void HtmlReaderImpl::recordSpan(const BlockPtr &block, const HElement &e, qint64 end, bool endImplied) {
    if (!r.m_recordsSources)
        return;
    const auto first = std::lower_bound(r.m_removed.begin(), r.m_removed.end(),
                                        std::pair<qsizetype, qsizetype>(qsizetype(e.start), 0));
    auto last = first;
    while (last != r.m_removed.end() && last->first < end)
        ++last;
    // An opaque block holding exactly the text it was read from, nothing dropped or implied in it,
    // is its own written form: it is kept among the verified blocks, which the codec's walk finds
    // in order, rather than in the table of spans (a page of a hundred thousand empty SVG images
    // would grow and probe it for each).
    if (const std::optional<QString> html = opaqueBlockHtml(*block);
        html && !endImplied && e.exact && first == last && e.impliedItemEnds.empty() && e.start >= 0 && e.end >= e.start &&
        e.end <= r.m_source.size() && QStringView(r.m_source).sliced(e.start, e.end - e.start) == *html) {
        r.m_verified.insert(block.get(), true);
        r.m_recorded.append(block);
        return;
    }
    const qsizetype firstItemEnd = qsizetype(r.m_itemEnds.size());
    r.m_itemEnds.insert(r.m_itemEnds.end(), e.impliedItemEnds.begin(), e.impliedItemEnds.end());
    r.m_spans.insert(block.get(), HtmlReader::Span{qsizetype(e.start), qsizetype(end), e.exact,
                                                   qsizetype(first - r.m_removed.begin()),
                                                   qsizetype(last - r.m_removed.begin()), firstItemEnd,
                                                   qsizetype(r.m_itemEnds.size()), endImplied});
    r.m_recorded.append(block);
}

namespace {

// A written form to check: whether `html`, parsed where `element` stands, gives it back.
struct ReadBack {
    const HElement *element;
    bool inRun;
    QString html;
    bool fromSource = false; // `html` is the text the element was read from
    bool ok = false;
    // Read in a batch, it left the parser as it found it: what follows it reads as it would
    // without it.
    bool leavesAsFound = false;
    // The batch could not tell: it was read alone.
    bool alone = false;
    // It nests deeper than a parse holds: no written form of it reads back.
    bool tooDeep = false;
};

// Checks each written form, in one parse per context for as many as read back in a row: each text
// followed by a mark, by the end tag of a form when it may have opened one (which sets the
// parser's form back) and by a probe text (which any formatting element the text left for the
// parser to reopen would wrap). A text that gives its element and the mark reads back as its
// element where it stands, as a parse of it alone would tell; with the probe after the mark as
// plain text, the parser is as it was before it for the next one. The first batch takes them all;
// from the first that does not read back, or that leaves the parser otherwise than it found it, a
// new batch starts, as large as what read back before it and growing while all of it reads back,
// so that a failing text costs about the parse of what passed before it. One that fails first in
// its batch is checked alone.
void checkReadBacks(std::vector<ReadBack> &items) {
    static const QString kMark = QStringLiteral("z");
    static const QString kAfter = QStringLiteral("<!--z-->.");
    static const QString kAfterForm = QStringLiteral("<!--z--></form>.");
    QHash<QStringList, std::vector<ReadBack *>> byContext;
    std::vector<QStringList> contexts;
    for (ReadBack &item : items) {
        QStringList context = readingContext(*item.element, item.inRun);
        // As it would come out of a batch of its own.
        if (deeperThanAParseHolds(*item.element, context)) {
            item.alone = item.tooDeep = true;
            continue;
        }
        auto found = byContext.find(context);
        if (found == byContext.end()) {
            contexts.push_back(context);
            found = byContext.insert(context, {});
        }
        found->push_back(&item);
    }
    for (const QStringList &context : contexts) {
        const std::vector<ReadBack *> &group = byContext[context];
        size_t from = 0;
        size_t size = group.size();
        while (from < group.size()) {
            const size_t end = std::min(group.size(), from + size);
            QString batch;
            for (size_t k = from; k < end; ++k) {
                batch += group[k]->html;
                batch += containsHtmlName(group[k]->html, u"form") ? kAfterForm : kAfter;
            }
            const HFragment parsed = readInContext(batch, context);
            size_t at = 0;
            size_t k = from;
            for (; k < end; ++k, at += 3) {
                const HElement *read = at + 2 < parsed.nodes.size() ? asElement(parsed.nodes[at].get()) : nullptr;
                if (!read || !sameTree(*read, *group[k]->element))
                    break;
                const HNode *mark = parsed.nodes[at + 1].get();
                if (mark->kind() != HNodeKind::comment || static_cast<const HComment *>(mark)->data != kMark)
                    break;
                group[k]->ok = true;
                const HNode *probe = parsed.nodes[at + 2].get();
                if (probe->kind() != HNodeKind::text || static_cast<const HText *>(probe)->text != QLatin1String(".")) {
                    ++k;
                    break;
                }
                group[k]->leavesAsFound = true;
            }
            if (k == from) {
                ReadBack &first = *group[from];
                first.alone = true;
                first.ok = readsBackAs(first.html, *first.element, first.inRun);
                ++k;
            }
            size = k == end ? size * 2 : k - from;
            from = k;
        }
    }
}

} // namespace

// The texts of all the top-level elements kept opaque (their source, or what they read as),
// checked to read back where they stand (checkReadBacks). One that reads back as itself but leaves
// the parser otherwise than it found it changes how the blocks after it read: it stays among the
// blocks whose written form is checked. One that does not read back in the batch is read alone
// as any other element is.
void HtmlReaderImpl::checkDeferred(Blocks &top) {
    // An empty SVG or MathML element reads back as itself and leaves nothing behind: it needs no
    // parse (a page of them would cost one as long as the page).
    QSet<qsizetype> clean;
    std::vector<ReadBack> toRead;
    std::vector<qsizetype> indexOf;
    for (const Unchecked &u : unchecked) {
        const HElement &e = *u.element;
        if (e.nodes.empty() && ((e.ns == HNamespace::svg && e.tag == QLatin1String("svg")) ||
                                (e.ns == HNamespace::mathml && e.tag == QLatin1String("math")))) {
            clean.insert(u.index);
        } else {
            toRead.push_back({&e, false, *opaqueBlockHtml(*top[u.index])});
            indexOf.push_back(u.index);
        }
    }
    checkReadBacks(toRead);
    for (size_t k = 0; k < toRead.size(); ++k) {
        if (toRead[k].alone)
            top[indexOf[k]] = opaqueBlock(ids, sourceOf(*toRead[k].element));
        else if (toRead[k].ok && toRead[k].leavesAsFound)
            clean.insert(indexOf[k]);
    }
    // Such a block reads back from its source where all before it leave the parser as they found
    // it: the others of them, and blocks of the model's own without opaque content.
    size_t next = 0;
    for (qsizetype i = 0; i < top.size() && next < unchecked.size(); ++i) {
        if (unchecked[next].index == i) {
            if (!clean.contains(i))
                break;
            if (r.m_recordsSources) {
                r.m_verified.insert(top[i].get(), false);
                r.m_recorded.append(top[i]);
            }
            ++next;
        } else if (holdsOpaque(*top[i])) {
            break;
        }
    }
    unchecked.clear();
}

void HtmlReaderImpl::checkNotedSources() {
    const QString &src = r.m_source;
    std::vector<ReadBack> items;
    QSet<const HElement *> seen;
    for (const Noted &n : noted) {
        if (seen.contains(n.element))
            continue;
        seen.insert(n.element);
        const HElement &e = *n.element;
        ReadBack item{&e, n.inRun, {}};
        // The text it was read from, when the parser tells where that is; else what it reads as.
        if (e.start >= 0 && e.end >= e.start && e.end <= src.size()) {
            item.html = src.mid(e.start, e.end - e.start);
            item.fromSource = true;
        } else {
            item.html = e.outerHtml();
        }
        items.push_back(std::move(item));
    }
    noted.clear();
    // A text that read back in its batch but left a formatting element open (the probe after it
    // came out wrapped) is read alone, where the probe says whether that element is reopened;
    // kept as it stands, its written form would wrap what follows in one more copy.
    const auto readBackLeavingNothing = [](std::vector<ReadBack> &items) {
        checkReadBacks(items);
        for (ReadBack &item : items)
            if (item.ok && !item.alone && !item.leavesAsFound)
                item.ok = readsBackAs(item.html, *item.element, item.inRun);
    };
    readBackLeavingNothing(items);
    // The serialisation of a tree the parser built from misnested markup can parse to another
    // tree, one with markup where there was only text (a browser would run it). Such a form is
    // never written.
    std::vector<ReadBack> again;
    for (const ReadBack &item : items) {
        if (item.ok)
            checkedSources.insert(item.element, item.html);
        else if (!item.fromSource || item.tooDeep)
            throw Unkeepable{};
        else
            again.push_back({item.element, item.inRun, item.element->outerHtml()});
    }
    readBackLeavingNothing(again);
    for (const ReadBack &item : again) {
        if (!item.ok)
            throw Unkeepable{};
        checkedSources.insert(item.element, item.html);
    }
}

Blocks HtmlReaderImpl::blocks(const NodeList &nodes, bool itemFirst, bool top) {
    Blocks out;
    std::optional<InlineBuilder> run;
    const HNode *previous = nullptr;
    auto flush = [&]() {
        if (!run)
            return;
        InlineBuilder taken = std::move(*run);
        run.reset();
        if (!(itemFirst && out.isEmpty())) {
            if (const auto opaque = taken.opaqueOnlyHtml()) {
                for (const auto &[html, exact] : *opaque) {
                    out.append(opaqueBlock(ids, html));
                    // Read at the top from exactly this text, standing where it is written: it
                    // reads back as itself, as a block the parser read as written does.
                    if (top && exact && r.m_recordsSources) {
                        r.m_verified.insert(out.last().get(), false);
                        r.m_recorded.append(out.last());
                    }
                }
                return;
            }
        }
        out.append(BlockNode::paragraph(ids, taken.finish()));
    };
    for (const HNode *node : nodes) {
        switch (node->kind()) {
        case HNodeKind::text:
            if (!run && isWhitespaceOnly(static_cast<const HText *>(node)->text))
                break;
            if (!run)
                run.emplace(*this);
            run->add(node, {}, previous);
            break;
        case HNodeKind::comment:
            if (!run)
                out.append(opaqueBlock(ids, sourceOfComment(*static_cast<const HComment *>(node))));
            else
                run->add(node, {}, previous);
            break;
        case HNodeKind::element: {
            const auto *e = static_cast<const HElement *>(node);
            if (blockTags().contains(e->tag)) {
                flush();
                const Blocks got = block(*e);
                if (deferred)
                    unchecked.push_back({e, out.size()});
                out.append(got);
                if (top && got.size() == 1 && !deferred) {
                    if (e->exact || e->wholeSpan)
                        recordSpan(got.first(), *e, e->end, false);
                    else if (e->impliedEnd > e->start && e->start >= 0 && e->tag == QLatin1String("p"))
                        recordSpan(got.first(), *e, e->impliedEnd, true);
                }
            } else {
                if (!run)
                    run.emplace(*this);
                run->add(node, {}, previous);
            }
            break;
        }
        }
        previous = node;
    }
    flush();
    return out;
}

Blocks HtmlReaderImpl::block(const HElement &e) {
    deferred = false;
    const auto opaque = [&]() -> Blocks {
        if (deferChecks && !e.parent && !e.exact && e.start >= 0 && e.end >= e.start && e.end <= r.m_source.size()) {
            // Its source text when that ends in its own end tag, or is a start tag that
            // ends it; else the text it reads as (an SVG or MathML element's end tag is not
            // where the parser tells, nor an unclosed element's).
            deferred = true;
            const QString slice = r.m_source.mid(e.start, e.end - e.start);
            return {opaqueBlock(ids, endsItself(slice, e) ? slice : e.outerHtml())};
        }
        return {opaqueBlock(ids, sourceOf(e))};
    };
    // An element the model has no block for is opaque without being tried.
    if (!mapsOntoModel(e))
        return opaque();
    try {
        DepthGuard guard(depth);
        ++blockDepth;
        struct Leave {
            int &d;
            ~Leave() { --d; }
        } leave{blockDepth};
        return strictBlock(e);
    } catch (const NoFit &fault) {
        // Too deep: the top-level block around it becomes opaque as a whole, so that its written
        // form is its source, as it was read, and needs no second reading to tell it is stable.
        if (fault.reason == QLatin1String("depth") && blockDepth > 0)
            throw;
        return opaque();
    }
}

BlockAttrs HtmlReaderImpl::attrs(const HElement &e, const NameSet &allowed) {
    BlockAttrs out;
    QString extra;
    for (const auto &[name, value] : e.attrs) {
        if (name == QLatin1String("data-indent") && allowed.contains(name)) {
            out.set(QStringLiteral("indent"), std::clamp<qint64>(leadingInt(value).value_or(0), 0, 5));
        } else if (allowed.contains(name)) {
            continue;
        } else {
            extra += QLatin1Char(' ') + name + QStringLiteral("=\"") + escapeAttr(value) + QLatin1Char('"');
        }
    }
    if (!extra.isEmpty())
        out.set(QStringLiteral("htmlAttrs"), extra);
    return out;
}

Inlines HtmlReaderImpl::inlineContent(const HElement &e) {
    InlineBuilder b(*this, false);
    // White space ending the block is dropped by finish(): it is not made into an inline first
    // (a space after the last element of a paragraph is common).
    size_t count = e.nodes.size();
    if (count > 0 && e.nodes.back()->kind() == HNodeKind::text &&
        isWhitespaceOnly(static_cast<const HText &>(*e.nodes.back()).text))
        --count;
    const HNode *previous = nullptr;
    for (size_t k = 0; k < count; ++k) {
        b.add(e.nodes[k].get(), {}, previous);
        previous = e.nodes[k].get();
    }
    return b.finish();
}

Blocks HtmlReaderImpl::strictBlock(const HElement &e) {
    static const NameSet indentOnly = {u"data-indent"};
    const QString &tag = e.tag;
    if (tag == QLatin1String("p"))
        return {BlockNode::make(ids, BlockType::paragraph, attrs(e, indentOnly), {}, inlineContent(e))};
    if (tag == QLatin1String("h1") || tag == QLatin1String("h2") || tag == QLatin1String("h3")) {
        BlockAttrs a = attrs(e, indentOnly);
        a.set(QStringLiteral("level"), qint64(tag.at(1).digitValue()));
        return {BlockNode::make(ids, BlockType::heading, a, {}, inlineContent(e))};
    }
    if (tag == QLatin1String("blockquote")) {
        const BlockAttrs a = attrs(e, indentOnly);
        Blocks children = blocks(nodeList(e.nodes), false, false);
        if (children.isEmpty())
            children.append(BlockNode::paragraph(ids));
        return {BlockNode::make(ids, BlockType::blockquote, a, children)};
    }
    if (tag == QLatin1String("pre"))
        return {codeBlock(e)};
    if (tag == QLatin1String("hr")) {
        if (!e.nodes.empty())
            noFit(QStringLiteral("hr:content"));
        return {BlockNode::make(ids, BlockType::horizontalRule, attrs(e, indentOnly))};
    }
    if (tag == QLatin1String("ul")) {
        const auto type = e.attr(QStringLiteral("data-type"));
        if (type == QStringLiteral("taskList"))
            return {taskList(e)};
        if (type)
            noFit(QStringLiteral("data-type:unknown"));
        return {listBlock(e, BlockType::bulletList, attrs(e, indentOnly))};
    }
    if (tag == QLatin1String("ol")) {
        static const NameSet allowed = {u"data-indent", u"start", u"type"};
        BlockAttrs a = attrs(e, allowed);
        if (const auto start = e.attr(QStringLiteral("start"))) {
            const auto n = wholeInt(*start);
            if (!n)
                noFit(QStringLiteral("attribute:ol:start"));
            a.set(QStringLiteral("start"), *n);
        }
        if (const auto type = e.attr(QStringLiteral("type")))
            a.set(QStringLiteral("type"), *type);
        return {listBlock(e, BlockType::orderedList, a)};
    }
    if (tag == QLatin1String("table"))
        return {table(e)};
    if (wrapperTags().contains(tag) && !e.hasAttrs())
        return blocks(nodeList(e.nodes), false, false);
    noFit(QStringLiteral("tag:") + tag);
}

BlockPtr HtmlReaderImpl::listBlock(const HElement &e, BlockType type, BlockAttrs a) {
    static const NameSet indentOnly = {u"data-indent"};
    Blocks items;
    for (const auto &node : e.nodes) {
        if (node->kind() == HNodeKind::text && isWhitespaceOnly(static_cast<const HText *>(node.get())->text))
            continue;
        const HElement *li = asElement(node.get());
        if (!li || li->tag != QLatin1String("li"))
            noFit(QStringLiteral("list:content"));
        if (li->hasAttr(QStringLiteral("data-type")))
            noFit(QStringLiteral("data-type:unknown"));
        const BlockAttrs itemAttrs = attrs(*li, indentOnly);
        Blocks content = blocks(nodeList(li->nodes), true, false);
        if (content.isEmpty())
            content.append(BlockNode::paragraph(ids));
        if (content.first()->type() != BlockType::paragraph)
            noFit(QStringLiteral("list-item:first-block"));
        items.append(BlockNode::make(ids, BlockType::listItem, itemAttrs, content));
    }
    if (items.isEmpty())
        noFit(QStringLiteral("list:empty"));
    return BlockNode::make(ids, type, a, items);
}

BlockPtr HtmlReaderImpl::taskList(const HElement &e) {
    static const NameSet allowed = {u"data-indent", u"data-type"};
    const BlockAttrs a = attrs(e, allowed);
    Blocks items;
    for (const auto &node : e.nodes) {
        if (node->kind() == HNodeKind::text && isWhitespaceOnly(static_cast<const HText *>(node.get())->text))
            continue;
        const HElement *li = asElement(node.get());
        if (!li || li->tag != QLatin1String("li") || li->attr(QStringLiteral("data-type")) != QStringLiteral("taskItem"))
            noFit(QStringLiteral("taskList:content"));
        items.append(taskItem(*li));
    }
    if (items.isEmpty())
        noFit(QStringLiteral("list:empty"));
    return BlockNode::make(ids, BlockType::taskList, a, items);
}

BlockPtr HtmlReaderImpl::taskItem(const HElement &e) {
    static const NameSet allowed = {u"data-indent", u"data-type", u"data-checked", u"data-state"};
    BlockAttrs a = attrs(e, allowed);
    bool checked = false;
    if (const auto c = e.attr(QStringLiteral("data-checked"))) {
        if (*c != QLatin1String("true") && *c != QLatin1String("false") && !c->isEmpty())
            noFit(QStringLiteral("checked:unknown"));
        checked = *c == QLatin1String("true") || c->isEmpty();
    }
    std::optional<QString> state = e.attr(QStringLiteral("data-state"));
    if (state && *state != QLatin1String("pending") && *state != QLatin1String("in_progress") &&
        *state != QLatin1String("completed") && *state != QLatin1String("cancelled"))
        noFit(QStringLiteral("state:unknown"));
    a.set(QStringLiteral("state"), state.value_or(checked ? QStringLiteral("completed") : QStringLiteral("pending")));
    NodeList content;
    for (const auto &node : e.nodes) {
        const HElement *child = asElement(node.get());
        if (child && child->tag == QLatin1String("label")) {
            checkTaskLabel(*child);
            continue;
        }
        if (child && child->tag == QLatin1String("div")) {
            if (child->hasAttrs())
                noFit(QStringLiteral("attribute:div"));
            for (const auto &inner : child->nodes)
                content.push_back(inner.get());
            continue;
        }
        content.push_back(node.get());
    }
    Blocks children = blocks(content, true, false);
    if (children.isEmpty())
        children.append(BlockNode::paragraph(ids));
    if (children.first()->type() != BlockType::paragraph)
        noFit(QStringLiteral("list-item:first-block"));
    return BlockNode::make(ids, BlockType::taskItem, a, children);
}

void HtmlReaderImpl::checkTaskLabel(const HElement &label) {
    if (label.hasAttrs())
        noFit(QStringLiteral("attribute:label"));
    for (const auto &node : label.nodes) {
        if (node->kind() == HNodeKind::text && isWhitespaceOnly(static_cast<const HText *>(node.get())->text))
            continue;
        const HElement *e = asElement(node.get());
        if (e && e->tag == QLatin1String("input")) {
            for (const auto &[k, v] : e->attrs)
                if (k != QLatin1String("type") && k != QLatin1String("checked"))
                    noFit(QStringLiteral("attribute:input:") + k);
            if (e->attr(QStringLiteral("type")) != QStringLiteral("checkbox"))
                noFit(QStringLiteral("input:unknown"));
            continue;
        }
        if (e && e->tag == QLatin1String("span") && !e->hasAttrs() && e->nodes.empty())
            continue;
        noFit(QStringLiteral("label:unknown"));
    }
}

QString HtmlReaderImpl::plainTextOnly(const HElement &e) {
    QString out;
    for (const auto &node : e.nodes) {
        switch (node->kind()) {
        case HNodeKind::text: out += static_cast<const HText *>(node.get())->text; break;
        case HNodeKind::element: noFit(QStringLiteral("pre:") + static_cast<const HElement *>(node.get())->tag);
        case HNodeKind::comment: noFit(QStringLiteral("pre:node"));
        }
    }
    return out;
}

BlockPtr HtmlReaderImpl::codeBlock(const HElement &e) {
    static const NameSet indentOnly = {u"data-indent"};
    BlockAttrs a = attrs(e, indentOnly);
    std::optional<QString> language;
    QString text;
    if (e.nodes.size() == 1 && e.nodes.front()->kind() == HNodeKind::element) {
        const auto *code = static_cast<const HElement *>(e.nodes.front().get());
        if (code->tag != QLatin1String("code"))
            noFit(QStringLiteral("pre:content"));
        for (const auto &[k, v] : code->attrs)
            if (k != QLatin1String("class"))
                noFit(QStringLiteral("attribute:code:") + k);
        for (const QString &c : code->classes()) {
            if (!c.startsWith(QLatin1String("language-")))
                noFit(QStringLiteral("class:unknown"));
            if (!language && c.size() > 9)
                language = c.mid(9);
        }
        text = plainTextOnly(*code);
    } else {
        text = plainTextOnly(e);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (language)
        a.set(QStringLiteral("language"), *language);
    Inlines inlines;
    if (!text.isEmpty())
        inlines.append(TextInline::make(text));
    return BlockNode::make(ids, BlockType::codeBlock, a, {}, inlines);
}

BlockPtr HtmlReaderImpl::table(const HElement &e) {
    static const NameSet allowed = {u"data-indent", u"style"};
    const BlockAttrs a = attrs(e, allowed);
    Blocks rows;
    readRows(e, e, rows);
    if (rows.isEmpty())
        noFit(QStringLiteral("table:empty"));
    return BlockNode::make(ids, BlockType::table, a, rows);
}

void HtmlReaderImpl::readRows(const HElement &parent, const HElement &tableEl, Blocks &rows) {
    for (const auto &node : parent.nodes) {
        if (node->kind() == HNodeKind::text) {
            if (isWhitespaceOnly(static_cast<const HText *>(node.get())->text))
                continue;
            noFit(QStringLiteral("table:content"));
        }
        if (node->kind() == HNodeKind::comment)
            noFit(QStringLiteral("table:content"));
        const auto *child = static_cast<const HElement *>(node.get());
        if (child->tag == QLatin1String("colgroup")) {
            checkColgroup(*child);
        } else if (child->tag == QLatin1String("thead") || child->tag == QLatin1String("tbody") ||
                   child->tag == QLatin1String("tfoot")) {
            if (child->hasAttrs())
                noFit(QStringLiteral("attribute:") + child->tag);
            readRows(*child, tableEl, rows);
        } else if (child->tag == QLatin1String("tr")) {
            rows.append(row(*child, tableEl));
        } else {
            noFit(QStringLiteral("tag:") + child->tag);
        }
    }
}

void HtmlReaderImpl::checkColgroup(const HElement &e) {
    if (e.hasAttrs())
        noFit(QStringLiteral("attribute:colgroup"));
    for (const auto &node : e.nodes) {
        if (node->kind() == HNodeKind::text && isWhitespaceOnly(static_cast<const HText *>(node.get())->text))
            continue;
        const HElement *col = asElement(node.get());
        if (!col || col->tag != QLatin1String("col"))
            noFit(QStringLiteral("colgroup:content"));
        for (const auto &[k, v] : col->attrs)
            if (k != QLatin1String("style") && k != QLatin1String("width"))
                noFit(QStringLiteral("attribute:col:") + k);
    }
}

BlockPtr HtmlReaderImpl::row(const HElement &e, const HElement &tableEl) {
    const BlockAttrs a = attrs(e, {});
    Blocks cells;
    for (const auto &node : e.nodes) {
        if (node->kind() == HNodeKind::text && isWhitespaceOnly(static_cast<const HText *>(node.get())->text))
            continue;
        const HElement *c = asElement(node.get());
        if (!c || (c->tag != QLatin1String("td") && c->tag != QLatin1String("th")))
            noFit(QStringLiteral("row:content"));
        cells.append(cell(*c, tableEl));
    }
    if (cells.isEmpty())
        noFit(QStringLiteral("row:empty"));
    return BlockNode::make(ids, BlockType::tableRow, a, cells);
}

BlockPtr HtmlReaderImpl::cell(const HElement &e, const HElement &tableEl) {
    static const NameSet allowed = {u"colspan", u"rowspan", u"colwidth"};
    BlockAttrs a = attrs(e, allowed);
    // A span is read as a number of columns or rows that later code iterates over: beyond the
    // HTML limits it is kept opaque like any other span that does not fit.
    auto span = [&](const QString &name, qint64 max) {
        if (const auto v = e.attr(name)) {
            const auto n = wholeInt(*v);
            if (!n || *n < 1 || *n > max)
                noFit(QStringLiteral("attribute:") + e.tag + QLatin1Char(':') + name);
            a.set(name, *n);
        }
    };
    span(QStringLiteral("colspan"), kMaxColspan);
    span(QStringLiteral("rowspan"), kMaxRowspan);
    if (const auto widths = colwidth(e, tableEl))
        a.set(QStringLiteral("colwidth"), *widths);
    Blocks children = blocks(nodeList(e.nodes), false, false);
    if (children.isEmpty())
        children.append(BlockNode::paragraph(ids));
    return BlockNode::make(ids, e.tag == QLatin1String("th") ? BlockType::tableHeader : BlockType::tableCell, a,
                           children);
}

std::optional<QList<qint64>> HtmlReaderImpl::colwidth(const HElement &cellEl, const HElement &tableEl) {
    const auto attr = cellEl.attr(QStringLiteral("colwidth"));
    if (attr && !attr->isEmpty()) {
        QList<qint64> widths;
        for (const QString &part : attr->split(QLatin1Char(','))) {
            const auto n = leadingInt(part);
            if (!n)
                noFit(QStringLiteral("attribute:td:colwidth"));
            widths.append(*n);
        }
        return widths;
    }
    if (cellEl.tag == QLatin1String("th"))
        return std::nullopt;
    qsizetype position = -1;
    if (cellEl.parent)
        position = cellEl.parent->children().indexOf(const_cast<HElement *>(&cellEl));
    if (position <= 0)
        return std::nullopt;
    auto it = columnCache.find(&tableEl);
    if (it == columnCache.end())
        it = columnCache.insert(&tableEl, tableEl.colgroupCols());
    if (position >= it->size())
        return std::nullopt;
    const auto width = it->at(position)->attr(QStringLiteral("width"));
    if (!width || width->isEmpty())
        return std::nullopt;
    const auto n = leadingInt(*width);
    if (!n)
        return std::nullopt;
    return QList<qint64>{*n};
}

QString collapseHtmlSpaces(const QString &text) {
    bool needed = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == 9 || c == 10 || c == 12 || c == 13 ||
            (c == 32 && i + 1 < text.size() && isAsciiSpace(text.at(i + 1).unicode()))) {
            needed = true;
            break;
        }
    }
    if (!needed)
        return text;
    QString out;
    out.reserve(text.size());
    bool inSpace = false;
    for (QChar c : text) {
        if (isAsciiSpace(c.unicode())) {
            if (!inSpace)
                out += QLatin1Char(' ');
            inSpace = true;
        } else {
            out += c;
            inSpace = false;
        }
    }
    return out;
}

EditorDocument HtmlReader::read() {
    if (m_used)
        throw StateError(QStringLiteral("An HTML reader serves one read"));
    m_used = true;
    HtmlReaderImpl impl(*this);
    return impl.read();
}

std::optional<QString> HtmlReader::spanText(const BlockNode &block, bool exact) const {
    const auto it = m_spans.constFind(&block);
    if (it == m_spans.constEnd()) {
        if (const bool *source = exact ? m_verified.find(&block) : nullptr; source && *source)
            return opaqueBlockHtml(block);
        return std::nullopt;
    }
    if (it->exact != exact || it->firstItemEnd != it->lastItemEnd || it->endImplied)
        return std::nullopt;
    return m_source.mid(it->start, it->end - it->start);
}

std::optional<QString> HtmlReader::sourceOf(const BlockNode &block) const { return spanText(block, true); }

std::optional<QString> HtmlReader::wholeSpanOf(const BlockNode &block) const { return spanText(block, false); }

namespace {

bool holdsOpaque(const BlockNode &root) {
    std::vector<const BlockNode *> pending{&root};
    while (!pending.empty()) {
        const BlockNode *b = pending.back();
        pending.pop_back();
        if (b->type() == BlockType::opaque)
            return true;
        for (const InlinePtr &in : b->inlines())
            if (in->kind() == InlineKind::opaque)
                return true;
        for (const BlockPtr &child : b->children())
            pending.push_back(child.get());
    }
    return false;
}

} // namespace

bool HtmlReader::readFrom(const BlockNode &block, const QString &written) const {
    if (m_verified.contains(&block))
        return opaqueBlockHtml(block) == written;
    const auto it = m_spans.constFind(&block);
    if (it == m_spans.constEnd())
        return false;
    const QStringView source(m_source);
    if (it->endImplied) {
        // Its text with the end tag written in, less the white space the reading drops at the end
        // of a paragraph anyway, parses to the tree that was read but for that white space: when
        // that text is the written form, the paragraph reads back to itself.
        if (it->firstRemoved != it->lastRemoved)
            return false;
        QStringView text = source.sliced(it->start, it->end - it->start);
        while (!text.isEmpty() && isAsciiSpace(text.back().unicode()))
            text.chop(1);
        static constexpr QStringView kEnd = u"</p>";
        return written.size() == text.size() + kEnd.size() && QStringView(written).startsWith(text) &&
               QStringView(written).endsWith(kEnd);
    }
    if (it->firstRemoved == it->lastRemoved && it->firstItemEnd == it->lastItemEnd)
        return source.sliced(it->start, it->end - it->start) == written;
    // Formatting white space between tags was dropped inside the block before it was read, or
    // list items were closed by the next item or their list's end. Its text without that white
    // space and with those end tags written in parses to the very tree that was read, so when that
    // text is the written form, the block reads back to itself. Opaque content keeps its own
    // source text, so a block holding some is not taken on this ground.
    if (holdsOpaque(block))
        return false;
    static constexpr QStringView kItemEnd = u"</li>";
    QStringView rest(written);
    qsizetype from = it->start;
    auto take = [&](qsizetype upTo) {
        const QStringView piece = source.sliced(from, upTo - from);
        if (!rest.startsWith(piece))
            return false;
        rest = rest.sliced(piece.size());
        return true;
    };
    qsizetype removed = it->firstRemoved;
    qsizetype itemEnd = it->firstItemEnd;
    while (removed < it->lastRemoved || itemEnd < it->lastItemEnd) {
        const bool endNext = itemEnd < it->lastItemEnd &&
                             (removed >= it->lastRemoved || m_itemEnds[size_t(itemEnd)] <= m_removed[size_t(removed)].first);
        if (endNext) {
            const qsizetype at = m_itemEnds[size_t(itemEnd++)];
            if (at < from || at > it->end || !take(at) || !rest.startsWith(kItemEnd))
                return false;
            rest = rest.sliced(kItemEnd.size());
            from = at;
        } else {
            const auto &[start, end] = m_removed[size_t(removed++)];
            if (start < from || end > it->end || !take(start))
                return false;
            from = end;
        }
    }
    return rest == source.sliced(from, it->end - from);
}

} // namespace zidurez
