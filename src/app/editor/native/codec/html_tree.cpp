#include "app/editor/native/codec/html_tree.h"

#include "app/editor/native/codec/html_arena.h"
#include "app/editor/native/codec/html_names.h"
#include "app/editor/native/codec/html_nesting.h"
#include "app/editor/native/codec/html_parse_wire.h"
#include "app/editor/native/codec/html_parse_worker.h"
#include "app/editor/native/codec/name_set.h"

#include <gumbo.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <iterator>
#include <cstdlib>
#include <new>
#include <unordered_set>

namespace zidurez {

// ---- tree ------------------------------------------------------------------------------------

void HNodeDelete::operator()(HNode *node) const {
    if (node->inArena)
        node->~HNode();
    else
        delete node;
}

namespace {

// A node of type T cut from `arena` (allocated on its own without one).
template <typename T, typename... Args>
HNodePtr makeNode(HNodeArena *arena, Args &&...args) {
    if (!arena)
        return HNodePtr(new T(std::forward<Args>(args)...));
    T *node = new (arena->take(sizeof(T))) T(std::forward<Args>(args)...);
    node->inArena = true;
    return HNodePtr(node);
}

} // namespace

namespace {

void drainNodes(HNodes &stack) {
    while (!stack.empty()) {
        HNodePtr node = std::move(stack.back());
        stack.pop_back();
        if (node->kind() == HNodeKind::element) {
            auto *e = static_cast<HElement *>(node.get());
            for (auto &child : e->nodes)
                stack.push_back(std::move(child));
            e->nodes.clear();
        }
    }
}

} // namespace

void destroyNodes(HNodes &nodes) {
    HNodes stack = std::move(nodes);
    nodes.clear();
    drainNodes(stack);
}

void destroyNodes(HNodes &nodes, HNodes &stack) {
    stack.clear();
    stack.swap(nodes);
    drainNodes(stack);
}

HElement::~HElement() { destroyNodes(nodes); }

HFragment::~HFragment() { destroyNodes(nodes); }

HFragment &HFragment::operator=(HFragment &&other) {
    if (this != &other) {
        destroyNodes(nodes);
        nodes = std::move(other.nodes);
        arena = std::move(other.arena);
        flattened = other.flattened;
        tableClosedParagraph = other.tableClosedParagraph;
        unreadable = other.unreadable;
    }
    return *this;
}

HNode *HElement::add(HNodePtr node) {
    node->parent = this;
    // Room for three at once: the allocator's smallest block holds them anyway, and most elements
    // hold no more, so they need no second allocation.
    if (nodes.capacity() == 0)
        nodes.reserve(3);
    nodes.push_back(std::move(node));
    return nodes.back().get();
}

std::optional<QString> HElement::attr(const QString &name) const {
    for (const auto &[k, v] : attrs)
        if (k == name)
            return v;
    return std::nullopt;
}

namespace {

bool isHtmlSpace(char16_t c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

QStringList splitSpaces(const QString &text) {
    QStringList out;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && isHtmlSpace(text.at(i).unicode()))
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !isHtmlSpace(text.at(i).unicode()))
            ++i;
        if (i > start)
            out << text.mid(start, i - start);
    }
    return out;
}

} // namespace

QStringList HElement::classes() const { return splitSpaces(attr(QStringLiteral("class")).value_or(QString())); }

bool HElement::hasClass(const QString &name) const {
    const auto cls = attr(QStringLiteral("class"));
    if (!cls || !cls->contains(name))
        return false;
    return splitSpaces(*cls).contains(name);
}

QList<HElement *> HElement::children() const {
    QList<HElement *> out;
    for (const auto &n : nodes)
        if (n->kind() == HNodeKind::element)
            out.append(static_cast<HElement *>(n.get()));
    return out;
}

QString HElement::textContent() const {
    QString out;
    HNodeWalk walk;
    appendTextContent(out, walk);
    return out;
}

void HElement::appendTextContent(QString &out, HNodeWalk &walk) const {
    forEachNode(
        nodes,
        [&out](const HNode *n) {
            if (n->kind() == HNodeKind::text)
                out += static_cast<const HText *>(n)->text;
        },
        walk);
}

QList<HElement *> HElement::colgroupCols() const {
    QList<HElement *> out;
    forEachNode(nodes, [&](const HNode *n) {
        if (n->kind() != HNodeKind::element)
            return;
        auto *e = const_cast<HElement *>(static_cast<const HElement *>(n));
        if (e->tag == QLatin1String("col") && e->parent && e->parent->tag == QLatin1String("colgroup"))
            out.append(e);
    });
    return out;
}

namespace {

const NameSet &voidElements() {
    static const NameSet set = {u"area", u"base", u"br", u"col", u"embed", u"hr", u"img",
                                      u"input", u"link", u"meta", u"source", u"track", u"wbr"};
    return set;
}

// HTML elements whose text is written as it is. The text of a textarea or title is escaped like any
// other: written raw, a "</textarea>" inside it would end the element and let what follows parse
// as markup. noscript is escaped too, as the parser that read it took its content for markup.
const NameSet &rawTextParents() {
    static const NameSet set = {u"script", u"style", u"xmp", u"iframe", u"noembed", u"noframes", u"plaintext"};
    return set;
}

bool isHtml(const HElement &e) { return e.ns == HNamespace::html; }

bool isVoid(const HElement &e) { return isHtml(e) && voidElements().contains(e.tag); }

bool writesRawText(const HElement &e) { return isHtml(e) && rawTextParents().contains(e.tag); }

// The parser drops a line feed right after these start tags, so one that begins the text must be
// written twice.
bool dropsLeadingLineFeed(const HElement &e) {
    if (!isHtml(e) || e.nodes.empty() || e.nodes.front()->kind() != HNodeKind::text)
        return false;
    if (e.tag != QLatin1String("pre") && e.tag != QLatin1String("textarea") && e.tag != QLatin1String("listing"))
        return false;
    return static_cast<const HText *>(e.nodes.front().get())->text.startsWith(QLatin1Char('\n'));
}

void escText(QString &out, const QString &text) {
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case 0xA0: out += QLatin1String("&nbsp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        default: out += c;
        }
    }
}

void escAttr(QString &out, const QString &text) {
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case 0xA0: out += QLatin1String("&nbsp;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
}

void startTag(QString &out, const HElement &e) {
    out += QLatin1Char('<');
    out += e.tag;
    for (const auto &[k, v] : e.attrs) {
        out += QLatin1Char(' ');
        out += k;
        out += QLatin1String("=\"");
        escAttr(out, v);
        out += QLatin1Char('"');
    }
    out += QLatin1Char('>');
    if (dropsLeadingLineFeed(e))
        out += QLatin1Char('\n');
}

} // namespace

namespace {

// Serialises the child nodes of `root`, and its own tags when `outer` is set, without recursion.
void treeSerialize(QString &out, const HElement &root, bool outer) {
    if (outer) {
        startTag(out, root);
        if (isVoid(root))
            return;
    }
    std::vector<std::pair<const HElement *, size_t>> stack;
    stack.emplace_back(&root, 0);
    while (!stack.empty()) {
        auto &[el, index] = stack.back();
        if (index >= el->nodes.size()) {
            if (outer || stack.size() > 1) {
                out += QLatin1String("</");
                out += el->tag;
                out += QLatin1Char('>');
            }
            stack.pop_back();
            continue;
        }
        const HNode *node = el->nodes[index++].get();
        switch (node->kind()) {
        case HNodeKind::text:
            if (writesRawText(*el))
                out += static_cast<const HText *>(node)->text;
            else
                escText(out, static_cast<const HText *>(node)->text);
            break;
        case HNodeKind::comment:
            out += QLatin1String("<!--");
            out += static_cast<const HComment *>(node)->data;
            out += QLatin1String("-->");
            break;
        case HNodeKind::element: {
            const auto *child = static_cast<const HElement *>(node);
            startTag(out, *child);
            if (!isVoid(*child))
                stack.emplace_back(child, 0);
            break;
        }
        }
    }
}

} // namespace

QString HElement::outerHtml() const {
    QString out;
    treeSerialize(out, *this, true);
    return out;
}

QString HElement::innerHtml() const {
    QString out;
    treeSerialize(out, *this, false);
    return out;
}

// ---- fast parser -----------------------------------------------------------------------------

namespace {

struct Bail {};

const QSet<QString> &acceptedTags() {
    static const QSet<QString> set = {
        "p", "h1", "h2", "h3", "h4", "h5", "h6", "strong", "b", "em", "i", "s", "del", "strike", "u",
        "code", "a", "span", "br", "ul", "ol", "li", "blockquote", "pre", "hr", "table", "thead", "tbody",
        "tfoot", "tr", "th", "td", "colgroup", "col", "label", "input", "div", "img", "sub", "sup", "mark",
        "kbd", "section", "article", "header", "footer", "main", "nav", "aside", "figure", "figcaption",
        "details", "summary", "small", "abbr", "cite", "q", "time"};
    return set;
}

const NameSet &tableStructure() {
    static const NameSet set = {u"table", u"tbody", u"thead", u"tfoot", u"tr", u"colgroup"};
    return set;
}

const NameSet &closesParagraph() {
    static const NameSet set = {
        u"address", u"article", u"aside", u"blockquote", u"center", u"details", u"dialog", u"dir", u"div", u"dl",
        u"fieldset", u"figcaption", u"figure", u"footer", u"header", u"hgroup", u"main", u"menu", u"nav", u"ol", u"p",
        u"search", u"section", u"summary", u"ul", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"pre", u"listing", u"form",
        u"li", u"dd", u"dt", u"plaintext", u"table", u"hr", u"xmp"};
    return set;
}

const NameSet &listItemSearch() {
    static const NameSet set = {
        u"address", u"article", u"aside", u"blockquote", u"details", u"div", u"figcaption", u"figure", u"footer",
        u"header", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"hr", u"img", u"input", u"li", u"main", u"nav", u"ol", u"p",
        u"pre", u"section", u"summary", u"table", u"tbody", u"td", u"tfoot", u"th", u"thead", u"tr", u"ul", u"col",
        u"colgroup", u"br"};
    return set;
}

const QHash<QString, char16_t> &namedReferences() {
    static const QHash<QString, char16_t> map = {
        {"amp", u'&'},      {"lt", u'<'},        {"gt", u'>'},       {"quot", u'"'},     {"apos", u'\''},
        {"nbsp", 0x00A0},   {"copy", 0x00A9},    {"reg", 0x00AE},    {"trade", 0x2122},  {"hellip", 0x2026},
        {"mdash", 0x2014},  {"ndash", 0x2013},   {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"ldquo", 0x201C},
        {"rdquo", 0x201D},  {"laquo", 0x00AB},   {"raquo", 0x00BB},  {"bull", 0x2022},   {"middot", 0x00B7},
        {"euro", 0x20AC},   {"deg", 0x00B0},     {"times", 0x00D7},  {"divide", 0x00F7}, {"iexcl", 0x00A1},
        {"iquest", 0x00BF}, {"aacute", 0x00E1},  {"eacute", 0x00E9}, {"iacute", 0x00ED}, {"oacute", 0x00F3},
        {"uacute", 0x00FA}, {"Aacute", 0x00C1},  {"Eacute", 0x00C9}, {"Iacute", 0x00CD}, {"Oacute", 0x00D3},
        {"Uacute", 0x00DA}, {"ntilde", 0x00F1},  {"Ntilde", 0x00D1}, {"uuml", 0x00FC},   {"Uuml", 0x00DC},
        {"ccedil", 0x00E7}, {"Ccedil", 0x00C7},  {"auml", 0x00E4},   {"ouml", 0x00F6},   {"Auml", 0x00C4},
        {"Ouml", 0x00D6},   {"szlig", 0x00DF},   {"agrave", 0x00E0}, {"egrave", 0x00E8}, {"igrave", 0x00EC},
        {"ograve", 0x00F2}, {"ugrave", 0x00F9},  {"acirc", 0x00E2},  {"ecirc", 0x00EA},  {"icirc", 0x00EE},
        {"ocirc", 0x00F4},  {"ucirc", 0x00FB},   {"zwj", 0x200D},    {"zwnj", 0x200C},   {"shy", 0x00AD},
        {"ordm", 0x00BA},   {"ordf", 0x00AA}};
    return map;
}

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isAsciiAlnum(char16_t c) { return isAsciiLetter(c) || isAsciiDigit(c); }
bool isHexDigit(char16_t c) {
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Names the HTML parsing rules treat by a rule of their own somewhere (in any insertion mode, or in
// the tokenizer), including those newer than the system's parser: an element of any other name is
// an ordinary element to a browser and to that parser alike, opened where it stands and closed by
// its own end tag.
const NameSet &namesWithRules() {
    static const NameSet set = {
        u"a", u"address", u"applet", u"area", u"article", u"aside", u"b", u"base", u"basefont", u"bgsound", u"big",
        u"blockquote", u"body", u"br", u"button", u"caption", u"center", u"code", u"col", u"colgroup", u"dd", u"details",
        u"dialog", u"dir", u"div", u"dl", u"dt", u"em", u"embed", u"fieldset", u"figcaption", u"figure", u"font", u"footer",
        u"form", u"frame", u"frameset", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"head", u"header", u"hgroup", u"hr",
        u"html", u"i", u"iframe", u"image", u"img", u"input", u"isindex", u"keygen", u"li", u"link", u"listing", u"main",
        u"marquee", u"math", u"menu", u"menuitem", u"meta", u"nav", u"nobr", u"noembed", u"noframes", u"noscript",
        u"object", u"ol", u"optgroup", u"option", u"p", u"param", u"plaintext", u"pre", u"rb", u"rp", u"rt", u"rtc", u"ruby",
        u"s", u"script", u"search", u"section", u"select", u"selectedcontent", u"slot", u"small", u"source", u"span",
        u"strike", u"strong", u"style", u"sub", u"summary", u"sup", u"svg", u"table", u"tbody", u"td", u"template",
        u"textarea", u"tfoot", u"th", u"thead", u"title", u"tr", u"track", u"tt", u"u", u"ul", u"wbr", u"xmp", u"sarcasm",
        u"annotation", u"mi", u"mo", u"mn", u"ms", u"mtext", u"desc", u"foreignobject", u"mglyph", u"malignmark"};
    return set;
}

// Whether `name` (ASCII lower case) is that of an ordinary element to both: no rule names it, and
// the system's parser does not know it either (it would read a name it knows by that name's rules).
bool ordinaryElementName(const QString &name) {
    if (namesWithRules().contains(name))
        return false;
    const QByteArray latin = name.toLatin1();
    return gumbo_tagn_enum(latin.constData(), unsigned(latin.size())) == GUMBO_TAG_UNKNOWN;
}

// What the fast parser asks of a tag name, worked out once per name: a page of tags asks it of a
// few names again and again.
enum NameFlag : quint32 {
    nameSvg = 1u << 0,
    nameMath = 1u << 1,
    nameTextArea = 1u << 2,
    nameAccepted = 1u << 3,
    nameOrdinary = 1u << 4,
    nameVoid = 1u << 5,
    nameClosesParagraph = 1u << 6,
    nameTableOnly = 1u << 7,
    nameTableStructure = 1u << 8,
    nameHeading = 1u << 9,
    nameLi = 1u << 10,
    nameA = 1u << 11,
    nameP = 1u << 12,
    namePre = 1u << 13,
    nameTableScope = 1u << 14, // table, td, th
    nameTable = 1u << 15,
};

// htmlNameFlags of a name the parser does not accept. A start tag of such a name is read only as
// SVG, MathML, a text area or an ordinary element, and no rule the other flags stand for names one
// of those: they are not asked.
quint32 unacceptedNameFlags(const QString &name) {
    if (name == QLatin1String("svg"))
        return nameSvg;
    if (name == QLatin1String("math"))
        return nameMath;
    if (name == QLatin1String("textarea"))
        return nameTextArea;
    return ordinaryElementName(name) ? nameOrdinary : 0;
}

quint32 htmlNameFlags(const QString &name) {
    static const NameSet tableOnly = {u"td", u"th", u"tr", u"tbody", u"thead", u"tfoot", u"colgroup", u"col"};
    // (No accepted name is SVG, MathML, a text area or ordinary.)
    quint32 f = acceptedTags().contains(name) ? nameAccepted : unacceptedNameFlags(name);
    if (voidElements().contains(name))
        f |= nameVoid;
    if (closesParagraph().contains(name))
        f |= nameClosesParagraph;
    if (tableOnly.contains(name))
        f |= nameTableOnly;
    if (tableStructure().contains(name))
        f |= nameTableStructure;
    if (name.size() == 2 && name.at(0) == QLatin1Char('h') && name.at(1) >= QLatin1Char('1') && name.at(1) <= QLatin1Char('6'))
        f |= nameHeading;
    if (name == QLatin1String("li"))
        f |= nameLi;
    if (name == QLatin1String("a"))
        f |= nameA;
    if (name == QLatin1String("p"))
        f |= nameP;
    if (name == QLatin1String("pre"))
        f |= namePre;
    if (name == QLatin1String("table"))
        f |= nameTable | nameTableScope;
    if (name == QLatin1String("td") || name == QLatin1String("th"))
        f |= nameTableScope;
    return f;
}

// How much of stored HTML the fast parser reads.
struct FastReading {
    // Elements nested deeper than this (the open elements of `context` counted) are left to the
    // HTML5 parser.
    int maxDepth = std::numeric_limits<int>::max();
    // Also what a browser reads by simple rules of its own beyond the writer's dialect: a start tag
    // that closes a paragraph while that paragraph is the current element (its end tag implied),
    // and elements still open at the end of the text. The tree is the HTML5 parser's, but such
    // elements are not their exact source.
    bool impliedEnds = false;
    // The open elements the text stands in, outermost first (none: the body). The text may not
    // close them.
    const QStringList *context = nullptr;
    // Also SVG and MathML content and text areas. How HTML start tags read in SVG and MathML
    // depends on the reading: in a whole document they leave it, in a fragment the system's
    // parser keeps them there.
    bool foreignContent = false;
    bool document = false;
    // Takes the top-level nodes read, as they are finished with (parseStoredHtml).
    HNodeSink *sink = nullptr;
};

// The HTML start tags that leave SVG and MathML content in a document.
bool breaksOutOfForeignContent(const QString &name) {
    static const NameSet set = {u"b", u"big", u"blockquote", u"body", u"br", u"center", u"code", u"dd", u"div", u"dl",
                                      u"dt", u"em", u"embed", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"head", u"hr", u"i",
                                      u"img", u"li", u"listing", u"menu", u"meta", u"nobr", u"ol", u"p", u"pre", u"ruby", u"s",
                                      u"small", u"span", u"strong", u"strike", u"sub", u"sup", u"table", u"tt", u"u", u"ul",
                                      u"var"};
    return set.contains(name);
}

// SVG's attribute names written in mixed case: the parser gives them that case.
const QHash<QString, QString> &svgAttributeNames() {
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> out;
        for (const char *name :
             {"attributeName", "attributeType", "baseFrequency", "baseProfile", "calcMode", "clipPathUnits",
              "diffuseConstant", "edgeMode", "filterUnits", "glyphRef", "gradientTransform", "gradientUnits",
              "kernelMatrix", "kernelUnitLength", "keyPoints", "keySplines", "keyTimes", "lengthAdjust",
              "limitingConeAngle", "markerHeight", "markerUnits", "markerWidth", "maskContentUnits", "maskUnits",
              "numOctaves", "pathLength", "patternContentUnits", "patternTransform", "patternUnits", "pointsAtX",
              "pointsAtY", "pointsAtZ", "preserveAlpha", "preserveAspectRatio", "primitiveUnits", "refX", "refY",
              "repeatCount", "repeatDur", "requiredExtensions", "requiredFeatures", "specularConstant",
              "specularExponent", "spreadMethod", "startOffset", "stdDeviation", "stitchTiles", "surfaceScale",
              "systemLanguage", "tableValues", "targetX", "targetY", "textLength", "viewBox", "viewTarget",
              "xChannelSelector", "yChannelSelector", "zoomAndPan"}) {
            const QString mixed = QString::fromLatin1(name);
            out.insert(mixed.toLower(), mixed);
        }
        return out;
    }();
    return map;
}

// A text of one ASCII character, shared: the spaces between tags and one-letter texts (keys, marks)
// are a large part of the text nodes of many pages, and need no memory of their own. The strings
// refer to static storage, so copying them out of the tree costs nothing either.
QString asciiCharacter(char16_t c) {
    static const std::array<char16_t, 128> characters = [] {
        std::array<char16_t, 128> out{};
        for (size_t k = 0; k < out.size(); ++k)
            out[k] = char16_t(k);
        return out;
    }();
    return QString::fromRawData(reinterpret_cast<const QChar *>(&characters[c]), 1);
}

class FastParser {
public:
    FastParser(const QString &source, const FastReading &reading)
        : m_src(source), m_s(reinterpret_cast<const char16_t *>(source.constData())), m_n(source.size()),
          m_maxDepth(reading.maxDepth), m_impliedEnds(reading.impliedEnds), m_foreignContent(reading.foreignContent),
          m_document(reading.document), m_sink(reading.sink),
          m_arena(std::make_shared<HNodeArena>(size_t(source.size()))) {
        if (reading.context) {
            for (const QString &tag : *reading.context) {
                m_contextNodes.push_back(makeNode<HElement>(nullptr, tag, HAttrs()));
                push(static_cast<HElement *>(m_contextNodes.back().get()), htmlNameFlags(tag));
            }
            m_context = m_open.size();
        }
    }

    HFragment parse() {
        while (m_pos < m_n) {
            if (m_sink && m_open.size() == m_context)
                handOver();
            if (m_s[m_pos] == u'<')
                tag();
            else
                text();
        }
        // At the end of the text the parser stops where it is: what is still open stays so.
        if (m_open.size() > m_context && !m_impliedEnds)
            throw Bail{};
        if (!m_openP.empty() && m_openP.back() + 1 == m_open.size() && m_open.size() > m_context)
            m_open.back()->impliedEnd = m_n;
        if (!m_deferred.empty())
            decodeDeferred();
        HFragment fragment;
        fragment.arena = m_arena;
        fragment.nodes = std::move(m_top);
        return fragment;
    }

private:
    const QString &m_src;
    const char16_t *m_s;
    qsizetype m_n;
    int m_maxDepth;
    bool m_impliedEnds;
    bool m_foreignContent;
    bool m_document;
    HNodeSink *m_sink;
    qsizetype m_pos = 0;
    qsizetype m_endsCheckedAt = 64; // see checkEndsAhead
    std::shared_ptr<HNodeArena> m_arena;
    HNodes m_top;
    HNodes m_handedOver; // (room for freeing what went to the sink)
    std::vector<HElement *> m_open;
    std::vector<size_t> m_openP;
    std::vector<size_t> m_openTableScopes;
    int m_openLinks = 0;
    // The context's elements: open below everything the text opens, never in the tree.
    HNodes m_contextNodes;
    size_t m_context = 0;
    // What is asked of each open element's name (htmlNameFlags), alongside m_open.
    std::vector<quint32> m_openFlags;
    QHash<QString, bool> m_ordinary;
    QHash<QString, quint32> m_names;
    QString m_lastName; // the last of m_names met: a page of one unknown element asks for it again and again
    quint32 m_lastFlags = 0;
    QHash<QString, QString> m_svgNames;
    struct Deferred {
        HText *node;
        qsizetype from;
        qsizetype to;
    };
    std::vector<Deferred> m_deferred;
    // The open elements below this many hold an end tag that was dropped; so did the last one popped.
    size_t m_holdingADrop = 0;
    bool m_poppedHeldADrop = false;
    // The last end tag droppedInHtmlContent dropped, and the HTML element it reached.
    struct Dropped {
        const HElement *element = nullptr;
        QString name;
    } m_droppedAt;

    HElement *current() const { return m_open.empty() ? nullptr : m_open.back(); }
    quint32 currentFlags() const { return m_openFlags.empty() ? 0 : m_openFlags.back(); }

    // The current element when the text opened it.
    HElement *currentOwn() const { return m_open.size() > m_context ? m_open.back() : nullptr; }

    HNode *append(HNodePtr node) {
        if (HElement *e = currentOwn())
            return e->add(std::move(node));
        m_top.push_back(std::move(node));
        return m_top.back().get();
    }

    // With nothing open, the top-level nodes read so far go to the sink, and their memory is cut
    // again. Not a text the next run of text would join, nor while text waits for the HTML5
    // parser's reading (it fills in nodes at the end).
    void handOver() {
        if (m_top.empty() || m_top.back()->kind() == HNodeKind::text || !m_deferred.empty())
            return;
        m_sink->take(m_top);
        destroyNodes(m_top, m_handedOver);
        m_droppedAt = {};
        m_arena->rewind();
    }

    HNode *lastNode() const {
        if (const HElement *e = currentOwn())
            return e->nodes.empty() ? nullptr : e->nodes.back().get();
        return m_top.empty() ? nullptr : m_top.back().get();
    }

    // A tag's name in lower case, shared with the names met before: a page of tags makes no
    // name anew for each.
    QString knownName(QStringView raw, quint32 &flags) {
        char16_t lowered[16];
        if (raw.size() > qsizetype(std::size(lowered))) {
            QString made = asciiLowered(raw);
            flags = unacceptedNameFlags(made);
            return made;
        }
        for (qsizetype k = 0; k < raw.size(); ++k)
            lowered[k] = asciiLower(raw[k].unicode());
        const QStringView key(lowered, raw.size());
        // The accepted names by length and first letter: a tag is compared with a few names, not
        // hashed.
        static const auto accepted = [] {
            std::array<std::vector<std::pair<QString, quint32>>, 64> buckets;
            for (const QString &name : acceptedTags())
                buckets[acceptedBucket(name)].emplace_back(name, htmlNameFlags(name));
            return buckets;
        }();
        if (!key.isEmpty()) {
            for (const auto &[name, nameFlags] : accepted[acceptedBucket(key)])
                if (name == key) {
                    flags = nameFlags;
                    return name;
                }
        }
        if (!m_lastName.isNull() && m_lastName == key) {
            flags = m_lastFlags;
            return m_lastName;
        }
        const auto met = m_names.constFind(QString::fromRawData(key.data(), key.size()));
        if (met != m_names.constEnd()) {
            m_lastName = met.key();
            m_lastFlags = flags = *met;
            return m_lastName;
        }
        const QString made(reinterpret_cast<const QChar *>(lowered), raw.size());
        flags = unacceptedNameFlags(made);
        m_names.insert(made, flags);
        m_lastName = made;
        m_lastFlags = flags;
        return made;
    }
    static size_t acceptedBucket(QStringView name) {
        return name.isEmpty() ? 0 : size_t(name.size() * 7 + name.front().unicode()) % 64;
    }

    bool ordinary(const QString &name) {
        auto it = m_ordinary.constFind(name);
        if (it == m_ordinary.constEnd())
            it = m_ordinary.insert(name, ordinaryElementName(name));
        return *it;
    }

    // Decodes the character reference at `pos` (an "&") into `out`; returns the position after it,
    // or -1 (and appends nothing) for a reference only the HTML5 parser's full table decodes.
    qsizetype entity(qsizetype pos, qsizetype limit, QString &out) const {
        qsizetype i = pos + 1;
        if (i < limit && m_s[i] == u'#') {
            ++i;
            bool hex = false;
            if (i < limit && (m_s[i] == u'x' || m_s[i] == u'X')) {
                hex = true;
                ++i;
            }
            const qsizetype digitsStart = i;
            while (i < limit && (hex ? isHexDigit(m_s[i]) : isAsciiDigit(m_s[i])))
                ++i;
            const qsizetype digits = i - digitsStart;
            if (digits < 1 || digits > 7 || i >= limit || m_s[i] != u';')
                return -1;
            bool ok = false;
            const uint value = QStringView(m_s + digitsStart, digits).toUInt(&ok, hex ? 16 : 10);
            if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF) ||
                (value >= 0x80 && value <= 0x9F) || value == 0x0D)
                return -1;
            if (QChar::requiresSurrogates(value)) {
                out += QChar(QChar::highSurrogate(value));
                out += QChar(QChar::lowSurrogate(value));
            } else {
                out += QChar(char16_t(value));
            }
            return i + 1;
        }
        if (i < limit && isAsciiAlnum(m_s[i])) {
            const qsizetype nameStart = i;
            while (i < limit && isAsciiAlnum(m_s[i]))
                ++i;
            if (i >= limit || m_s[i] != u';')
                return -1;
            const auto it = namedReferences().constFind(
                QString::fromRawData(reinterpret_cast<const QChar *>(m_s + nameStart), i - nameStart));
            if (it == namedReferences().constEnd())
                return -1;
            out += QChar(it.value());
            return i + 1;
        }
        out += QLatin1Char('&');
        return pos + 1;
    }

    void text() {
        const qsizetype start = m_pos;
        QString buffer;
        bool buffered = false;
        bool deferred = false;
        qsizetype plainFrom = start;
        qsizetype i = start;
        while (i < m_n) {
            const char16_t c = m_s[i];
            if (c == 0) {
                // The HTML5 parser's tree construction drops it; the run is left to it.
                deferred = true;
                ++i;
                continue;
            }
            if (c == u'\r') {
                // The input stream reads CR LF, and a CR alone, as one line feed.
                if (!deferred) {
                    if (!buffered) {
                        buffered = true;
                        buffer.reserve(i - start + 16);
                    }
                    buffer.append(QStringView(m_s + plainFrom, i - plainFrom));
                    buffer.append(u'\n');
                    plainFrom = i + (i + 1 < m_n && m_s[i + 1] == u'\n' ? 2 : 1);
                }
                ++i;
                continue;
            }
            if (c == u'&' && !deferred) {
                if (!buffered) {
                    buffered = true;
                    buffer.reserve(i - start + 16);
                }
                buffer.append(QStringView(m_s + plainFrom, i - plainFrom));
                const qsizetype next = entity(i, m_n, buffer);
                if (next < 0) {
                    deferred = true;
                    ++i;
                    continue;
                }
                i = next;
                plainFrom = i;
                continue;
            }
            if (c == u'<' && i + 1 < m_n) {
                const char16_t d = m_s[i + 1];
                if (d == u'!' || d == u'/' || d == u'?' || isAsciiLetter(d))
                    break;
            }
            ++i;
        }
        m_pos = i;
        const HNode *last = lastNode();
        const bool afterText = last && last->kind() == HNodeKind::text;
        if (deferred) {
            // Its characters come from the HTML5 parser once the whole text is read. Runs in
            // table structure or next to other text stay with the fallback as a whole.
            if (const HElement *e = current();
                (e && ((currentFlags() & nameTableStructure) || e->ns != HNamespace::html)) || afterText)
                throw Bail{};
            HNode *node = append(makeNode<HText>(m_arena.get(), QString(), start, i));
            m_deferred.push_back({static_cast<HText *>(node), start, i});
            return;
        }
        QString run;
        if (buffered) {
            buffer.append(QStringView(m_s + plainFrom, i - plainFrom));
            run = std::move(buffer);
        } else if (i - start == 1 && m_s[start] < 0x80) {
            run = asciiCharacter(m_s[start]);
        } else {
            run = m_src.mid(start, i - start);
        }
        if (run.isEmpty())
            return;
        if (currentFlags() & nameTableStructure) {
            for (QChar c : run)
                if (!isHtmlSpace(c.unicode()))
                    throw Bail{};
        }
        if (afterText) {
            auto *text = static_cast<HText *>(lastNode());
            if (!m_deferred.empty() && m_deferred.back().node == text)
                throw Bail{};
            text->text += run;
            if (text->end == start)
                text->end = i;
            else
                text->start = text->end = -1;
        }
        else
            append(makeNode<HText>(m_arena.get(), std::move(run), start, i));
    }

    // The text runs left to the HTML5 parser, read by it in one pass: each run followed by an
    // empty comment, so its characters are what the parser puts between two comments. Outside
    // tables, text in body content is read the same wherever it stands, and a run holds no tag.
    void decodeDeferred() {
        static constexpr QStringView kMark = u"<!---->";
        qsizetype total = kMark.size();
        for (const Deferred &d : m_deferred)
            total += d.to - d.from + kMark.size();
        QString batch;
        batch.reserve(total);
        // A leading mark keeps every run off the start of the input, as it was in the document.
        batch.append(kMark);
        for (const Deferred &d : m_deferred) {
            batch.append(QStringView(m_s + d.from, d.to - d.from));
            batch.append(kMark);
        }
        const QByteArray utf8 = batch.toUtf8();
        HNodeArena memory(size_t(utf8.size()));
        parsewire::Request request;
        request.context = GUMBO_TAG_BODY;
        request.budgetSeconds = HtmlParseLimits().seconds + HtmlParseLimits().secondsPerByte * double(utf8.size());
        request.utf8 = std::string_view(utf8.constData(), size_t(utf8.size()));
        const WorkerParse parsed = std::move(parseInWorker({request}, memory).front());
        // Read neither here nor there: the HTML5 parser reads the whole text, or says it cannot.
        if (parsed.result != WorkerParse::tree)
            throw Bail{};
        const GumboOutput *output = parsed.output;
        if (!output->root || output->root->type != GUMBO_NODE_ELEMENT)
            throw Bail{};
        const GumboVector &nodes = output->root->v.element.children;
        size_t next = 0;
        bool started = false;
        QString text;
        for (unsigned k = 0; k < nodes.length; ++k) {
            const auto *node = static_cast<const GumboNode *>(nodes.data[k]);
            if (node->type == GUMBO_NODE_COMMENT && node->v.text.text[0] == 0) {
                if (started) {
                    // A run the parser drops whole (NUL characters only) has no node of its own.
                    if (next >= m_deferred.size() || text.isEmpty())
                        throw Bail{};
                    m_deferred[next++].node->text = text;
                }
                started = true;
                text.clear();
            } else if (started && (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE)) {
                text += QString::fromUtf8(node->v.text.text);
            } else {
                throw Bail{};
            }
        }
        if (next != m_deferred.size())
            throw Bail{};
    }

    void tag() {
        const qsizetype lt = m_pos;
        // A "<" that starts no tag is text, as the tokenizer reads it.
        if (lt + 1 >= m_n) {
            text();
            return;
        }
        const char16_t c = m_s[lt + 1];
        if (c == u'!')
            comment();
        else if (c == u'/')
            endTag();
        else if (isAsciiLetter(c))
            startTagAt();
        else if (c == u'?')
            throw Bail{};
        else
            text();
    }

    void comment() {
        const qsizetype lt = m_pos;
        if (m_n - lt < 4 || QStringView(m_s + lt, 4) != u"<!--")
            throw Bail{};
        const qsizetype dataStart = lt + 4;
        const qsizetype close = m_src.indexOf(QLatin1String("-->"), dataStart);
        if (close < 0)
            throw Bail{};
        const QStringView data(m_s + dataStart, close - dataStart);
        // (The tokenizer reads a NUL in a comment as U+FFFD, and a CR as a line feed: left to it.)
        if (data.startsWith(u">") || data.startsWith(u"->") || data.contains(u"--!>") || data.contains(u"<!--") ||
            data.contains(u'\r') || data.contains(QChar(0)))
            throw Bail{};
        if (currentFlags() & nameTableStructure)
            throw Bail{};
        const qsizetype end = close + 3;
        append(makeNode<HComment>(m_arena.get(), data.toString(), lt, end));
        m_pos = end;
    }

    void endTag() {
        qsizetype i = m_pos + 2;
        const qsizetype nameStart = i;
        while (i < m_n && isAsciiAlnum(m_s[i]))
            ++i;
        if (i == nameStart)
            throw Bail{};
        const QStringView name(m_s + nameStart, i - nameStart);
        while (i < m_n && isHtmlSpace(m_s[i]))
            ++i;
        if (i >= m_n || m_s[i] != u'>')
            throw Bail{};
        // (A void element is never the current one.)
        HElement *e = currentOwn();
        if (e && e->ns != HNamespace::html) {
            foreignEndTag(name, i);
            return;
        }
        // An SVG or MathML end tag in HTML content closes nothing: no such element is open below
        // HTML content here.
        if (m_foreignContent && (sameHtmlName(name, u"svg") || sameHtmlName(name, u"math"))) {
            m_pos = i + 1;
            return;
        }
        if (!e || !sameHtmlName(e->tag, name)) {
            // Read beyond the dialect, one the body's rules drop is dropped here too (not where a
            // table's rules read it first).
            if (!m_foreignContent || (currentFlags() & nameTableStructure) ||
                !droppedInHtmlContent(name, m_open.size()))
                throw Bail{};
            dropEndTag(i + 1);
            return;
        }
        pop();
        e->end = i + 1;
        e->exact = !m_poppedHeldADrop;
        m_pos = i + 1;
    }

    void checkNesting(const QString &tag, quint32 flags) {
        const HElement *cur = current();
        const quint32 curFlags = currentFlags();
        if (curFlags & nameTableStructure) {
            const QString &p = cur->tag;
            bool ok = false;
            if (p == QLatin1String("table"))
                ok = tag == QLatin1String("tbody") || tag == QLatin1String("thead") || tag == QLatin1String("tfoot") ||
                     tag == QLatin1String("colgroup");
            else if (p == QLatin1String("tbody") || p == QLatin1String("thead") || p == QLatin1String("tfoot"))
                ok = tag == QLatin1String("tr");
            else if (p == QLatin1String("tr"))
                ok = tag == QLatin1String("td") || tag == QLatin1String("th");
            else if (p == QLatin1String("colgroup"))
                ok = tag == QLatin1String("col");
            if (!ok)
                throw Bail{};
            return;
        }
        if (flags & nameTableOnly)
            throw Bail{};
        // An open p counts unless a table or cell opened inside it; kept as positions in the open
        // stack so deep documents do not walk the whole stack per tag.
        if ((flags & nameClosesParagraph) && !m_openP.empty() &&
            (m_openTableScopes.empty() || m_openP.back() > m_openTableScopes.back()))
            throw Bail{};
        if ((flags & nameHeading) && cur && (curFlags & nameHeading))
            throw Bail{};
        if (flags & nameLi) {
            for (auto it = m_open.rbegin(); it != m_open.rend(); ++it) {
                const QString &t = (*it)->tag;
                if (t == QLatin1String("li"))
                    throw Bail{};
                if (listItemSearch().contains(t) && t != QLatin1String("address") && t != QLatin1String("div") &&
                    t != QLatin1String("p"))
                    break;
            }
        }
        if ((flags & nameA) && m_openLinks > 0)
            throw Bail{};
    }

    // A start tag that closes a paragraph while the paragraph is the current element: its end tag
    // is implied there, and nothing else is closed or reopened. (A table is left to the HTML5
    // parser: a page without a doctype keeps it in the paragraph.)
    void closeParagraphFor(quint32 flags) {
        if (!m_impliedEnds || m_openP.empty() || m_openP.back() + 1 != m_open.size() || m_open.size() <= m_context ||
            (flags & nameTable) || !(flags & nameClosesParagraph))
            return;
        m_open.back()->impliedEnd = m_pos;
        pop();
        // (Before the element that closed it is made, so that its memory is cut again.)
        if (m_sink && m_open.size() == m_context)
            handOver();
    }

    // An SVG or MathML element that holds nothing: "<svg></svg>", or "<svg/>". Anything inside one
    // is read by the rules of foreign content, and attributes there by names of their own: both
    // are left to the HTML5 parser.
    void emptyForeign(const QString &name, HAttrs attrs, qsizetype lt, qsizetype i, bool selfClosing) {
        if (!attrs.isEmpty())
            throw Bail{};
        // Its end tag as the system's parser closes it in foreign content: written exactly so (it
        // leaves one with a space or capitals open).
        if (!selfClosing) {
            const QString end = QStringLiteral("</") + name + QLatin1Char('>');
            if (!QStringView(m_s + i, m_n - i).startsWith(end))
                throw Bail{};
            i += end.size();
        }
        HNodePtr element = makeNode<HElement>(m_arena.get(), name, std::move(attrs));
        auto *e = static_cast<HElement *>(element.get());
        e->ns = name == QLatin1String("svg") ? HNamespace::svg : HNamespace::mathml;
        e->start = lt;
        e->end = i;
        e->exact = true;
        append(std::move(element));
        m_pos = i;
    }

    // Read without implied ends or foreign content, every element the text opens is closed by an
    // end tag of its own further on, or the text is not read here: with fewer "</" left than
    // elements open, that is known at once, not at the end of a tree built in vain (a page of
    // start tags alone would nest as deep as it is long). Asked as the nesting doubles.
    void checkEndsAhead() {
        if (m_impliedEnds || m_foreignContent)
            return;
        const qsizetype open = qsizetype(m_open.size() - m_context);
        if (open < m_endsCheckedAt)
            return;
        m_endsCheckedAt = 2 * open;
        qsizetype ends = 0;
        for (qsizetype k = m_pos; k + 1 < m_n && ends < open; ++k)
            if (m_s[k] == u'<' && m_s[k + 1] == u'/')
                ++ends;
        if (ends < open)
            throw Bail{};
    }

    // `flags`: htmlNameFlags of the element's tag.
    void push(HElement *e, quint32 flags) {
        const size_t at = m_open.size();
        m_open.push_back(e);
        m_openFlags.push_back(flags);
        if (e->ns != HNamespace::html)
            return;
        if (flags & nameP)
            m_openP.push_back(at);
        else if (flags & nameTableScope)
            m_openTableScopes.push_back(at);
        else if (flags & nameA)
            ++m_openLinks;
    }

    void pop() {
        const HElement *e = m_open.back();
        const quint32 flags = m_openFlags.back();
        m_open.pop_back();
        m_openFlags.pop_back();
        m_poppedHeldADrop = m_open.size() < m_holdingADrop;
        m_holdingADrop = std::min(m_holdingADrop, m_open.size());
        if (e->ns != HNamespace::html)
            return;
        if (flags & nameP)
            m_openP.pop_back();
        else if (flags & nameTableScope)
            m_openTableScopes.pop_back();
        else if (flags & nameA)
            --m_openLinks;
    }

    QString attrValue(qsizetype from, qsizetype to) const {
        QString out;
        bool buffered = false;
        qsizetype plainFrom = from;
        qsizetype i = from;
        while (i < to) {
            const char16_t c = m_s[i];
            if (c == 0 || c == u'\r')
                throw Bail{};
            if (c == u'&') {
                buffered = true;
                out.append(QStringView(m_s + plainFrom, i - plainFrom));
                i = entity(i, to, out);
                if (i < 0)
                    throw Bail{};
                plainFrom = i;
                continue;
            }
            ++i;
        }
        if (!buffered)
            return m_src.mid(from, to - from);
        out.append(QStringView(m_s + plainFrom, to - plainFrom));
        return out;
    }

    void startTagAt() {
        const qsizetype lt = m_pos;
        qsizetype i = lt + 1;
        while (i < m_n && isAsciiAlnum(m_s[i]))
            ++i;
        quint32 flags = 0;
        QString name = knownName(QStringView(m_s + lt + 1, i - lt - 1), flags);
        const bool foreign = flags & (nameSvg | nameMath);
        const HElement *own = currentOwn();
        const bool inForeign = own && own->ns != HNamespace::html;
        const bool textArea = m_foreignContent && (flags & nameTextArea);
        if (!inForeign && !foreign && !textArea && !(flags & (nameAccepted | nameOrdinary)))
            throw Bail{};
        // The HTML5 tokenizer reads a tag name up to whitespace, "/" or ">"; anything else here
        // would make the two parsers disagree on the name.
        if (i < m_n && !isHtmlSpace(m_s[i]) && m_s[i] != u'/' && m_s[i] != u'>')
            throw Bail{};
        HAttrs attrs;
        bool selfClosing = false;
        for (;;) {
            while (i < m_n && isHtmlSpace(m_s[i]))
                ++i;
            if (i >= m_n)
                throw Bail{};
            const char16_t c = m_s[i];
            if (c == u'>') {
                ++i;
                break;
            }
            if (c == u'/') {
                if (i + 1 < m_n && m_s[i + 1] == u'>') {
                    selfClosing = true;
                    i += 2;
                    break;
                }
                throw Bail{};
            }
            const qsizetype nameStart = i;
            while (i < m_n) {
                const char16_t d = m_s[i];
                if (d == 0 || isHtmlSpace(d) || d == u'"' || d == u'\'' || d == u'/' || d == u'<' || d == u'=' ||
                    d == u'>')
                    break;
                ++i;
            }
            if (i == nameStart)
                throw Bail{};
            const QString attrName = asciiLowered(QStringView(m_s + nameStart, i - nameStart));
            qsizetype j = i;
            while (j < m_n && isHtmlSpace(m_s[j]))
                ++j;
            QString value;
            if (j < m_n && m_s[j] == u'=') {
                ++j;
                while (j < m_n && isHtmlSpace(m_s[j]))
                    ++j;
                if (j >= m_n)
                    throw Bail{};
                const char16_t q = m_s[j];
                if (q == u'"' || q == u'\'') {
                    const qsizetype vStart = j + 1;
                    qsizetype k = vStart;
                    while (k < m_n && m_s[k] != q)
                        ++k;
                    if (k >= m_n)
                        throw Bail{};
                    value = attrValue(vStart, k);
                    i = k + 1;
                    if (i < m_n && !isHtmlSpace(m_s[i]) && m_s[i] != u'>' && m_s[i] != u'/')
                        throw Bail{};
                    if (i >= m_n)
                        throw Bail{};
                } else {
                    const qsizetype vStart = j;
                    qsizetype k = vStart;
                    while (k < m_n && !isHtmlSpace(m_s[k]) && m_s[k] != u'>') {
                        const char16_t d = m_s[k];
                        if (d == u'"' || d == u'\'' || d == u'<' || d == u'=' || d == u'`')
                            throw Bail{};
                        ++k;
                    }
                    if (k == vStart)
                        throw Bail{};
                    value = attrValue(vStart, k);
                    i = k;
                }
            } else {
                i = j;
            }
            bool seen = false;
            for (const auto &a : attrs)
                if (a.first == attrName) {
                    seen = true;
                    break;
                }
            if (!seen)
                attrs.append({attrName, value});
        }
        if (inForeign) {
            const bool leaves = m_document && (breaksOutOfForeignContent(name) ||
                                               (name == QLatin1String("font") && std::any_of(attrs.begin(), attrs.end(), [](const auto &a) {
                                                    return a.first == QLatin1String("color") || a.first == QLatin1String("face") ||
                                                           a.first == QLatin1String("size");
                                                })));
            if (!leaves) {
                if (qsizetype(m_open.size()) >= m_maxDepth)
                    throw Bail{};
                foreignElement(name, std::move(attrs), own->ns, lt, i, selfClosing);
                return;
            }
            // It closes the SVG or MathML elements (their end tags implied) and is read as HTML.
            while (currentOwn() && currentOwn()->ns != HNamespace::html)
                pop();
            if (!(flags & nameAccepted))
                throw Bail{};
        }
        const bool isVoid = flags & nameVoid;
        if (selfClosing && !isVoid && !foreign)
            throw Bail{};
        closeParagraphFor(flags);
        checkNesting(name, flags);
        // A level past `m_maxDepth` is the HTML5 parser's to bound.
        if (qsizetype(m_open.size()) >= m_maxDepth)
            throw Bail{};
        if (foreign) {
            if (m_foreignContent)
                foreignElement(name, std::move(attrs), (flags & nameSvg) ? HNamespace::svg : HNamespace::mathml,
                               lt, i, selfClosing);
            else
                emptyForeign(name, std::move(attrs), lt, i, selfClosing);
            return;
        }
        HNodePtr element = makeNode<HElement>(m_arena.get(), std::move(name), std::move(attrs));
        static_cast<HElement *>(element.get())->start = lt;
        HElement *e = static_cast<HElement *>(append(std::move(element)));
        m_pos = i;
        if (isVoid) {
            e->end = i;
            e->exact = true;
            return;
        }
        push(e, flags);
        checkEndsAhead();
        if ((flags & namePre) && m_pos < m_n && (m_s[m_pos] == u'\n' || m_s[m_pos] == u'\r'))
            throw Bail{};
        if (textArea)
            textAreaText(e);
    }

    // An SVG or MathML element in `ns` (the namespace of the content it stands in), its name and
    // attribute names as the parser gives them. Elements inside which HTML is read again, and
    // attributes of other namespaces, are left to the HTML5 parser.
    void foreignElement(const QString &name, HAttrs attrs, HNamespace ns, qsizetype lt, qsizetype i, bool selfClosing) {
        static const NameSet integrationPoints = {u"foreignobject", u"desc", u"title", u"mi", u"mo", u"mn", u"ms", u"mtext"};
        if (integrationPoints.contains(name))
            throw Bail{};
        for (auto &attr : attrs) {
            if (attr.first.contains(QLatin1Char(':')) || attr.first == QLatin1String("xmlns"))
                throw Bail{};
            if (ns == HNamespace::svg) {
                if (const auto mixed = svgAttributeNames().constFind(attr.first); mixed != svgAttributeNames().constEnd())
                    attr.first = *mixed;
            } else if (attr.first == QLatin1String("definitionurl")) {
                attr.first = QStringLiteral("definitionURL");
            }
        }
        QString tag = name;
        if (ns == HNamespace::svg) {
            auto known = m_svgNames.constFind(name);
            if (known == m_svgNames.constEnd()) {
                const QByteArray latin = name.toLatin1();
                GumboStringPiece piece{latin.constData(), size_t(latin.size())};
                const char *mixed = gumbo_normalize_svg_tagname(&piece);
                known = m_svgNames.insert(name, mixed ? QString::fromLatin1(mixed) : name);
            }
            tag = *known;
        }
        HNodePtr element = makeNode<HElement>(m_arena.get(), tag, std::move(attrs));
        auto *e = static_cast<HElement *>(element.get());
        e->ns = ns;
        e->start = lt;
        append(std::move(element));
        m_pos = i;
        if (selfClosing) {
            e->end = i;
            e->exact = true;
            return;
        }
        // Of what is asked of an open element's name, only whether it is table structure is asked
        // of one in SVG or MathML (by text and comments in it).
        const bool tableLike = (tag.startsWith(QLatin1Char('t')) || tag.startsWith(QLatin1Char('c'))) &&
                               tableStructure().contains(tag);
        push(e, tableLike ? nameTableStructure : 0);
    }

    // An end tag in SVG or MathML content: it closes the innermost element of its name there. The
    // parser matches the end tag's text as written, so one with anything after the name is left
    // to it. One that reaches HTML content is read there, by the rules of the body: it is read
    // here only where those rules drop it.
    void foreignEndTag(QStringView name, qsizetype close) {
        if (m_s[close - 1] == u' ' || m_s[close - 1] == u'\t' || m_s[close - 1] == u'\n' || m_s[close - 1] == u'\f' ||
            m_s[close - 1] == u'\r')
            throw Bail{};
        for (size_t k = m_open.size(); k-- > m_context;) {
            HElement *e = m_open[k];
            if (e->ns == HNamespace::html) {
                if (!droppedInHtmlContent(name, k + 1))
                    throw Bail{};
                dropEndTag(close + 1);
                return;
            }
            if (sameHtmlName(e->tag, name)) {
                while (m_open.size() > k)
                    pop();
                e->end = close + 1;
                e->exact = !m_poppedHeldADrop;
                m_pos = close + 1;
                return;
            }
        }
        if (!droppedInHtmlContent(name, m_context))
            throw Bail{};
        dropEndTag(close + 1);
    }

    // The elements open around a dropped end tag are not their source as written: read alone
    // elsewhere (as an element kept as its source is), the tag could close something there.
    void dropEndTag(qsizetype next) {
        m_holdingADrop = m_open.size();
        m_pos = next;
    }

    // Whether the body's rules drop the end tag `name` read in HTML content at the open element
    // m_open[below - 1] (none: below every open element): a name those rules treat like any
    // element's, when no HTML element of that name is open before an element that stops the search
    // for one (the root, at the latest). Text areas after SVG left for a paragraph have many: a
    // fragment keeps the paragraph in SVG, where a text area holds tags, and a document does not.
    bool droppedInHtmlContent(QStringView rawName, size_t below) {
        // Names the body (and a cell or caption, which defer to it) closes by that rule alone,
        // known to the system's parser by name.
        static const NameSet closedByName = {u"textarea", u"span", u"label", u"sub", u"sup", u"mark",
                                             u"kbd",      u"abbr", u"cite",  u"q",   u"time"};
        // Open elements that stop the search, and those it passes, as that parser knows them.
        static const NameSet stopsTheSearch = {
            u"p",       u"h1",     u"h2",     u"h3",     u"h4",      u"h5",     u"h6",         u"ul",      u"ol",
            u"li",      u"blockquote", u"pre", u"table", u"thead",  u"tbody",  u"tfoot",      u"tr",      u"th",
            u"td",      u"colgroup", u"div",  u"section", u"article", u"header", u"footer",   u"nav",     u"aside",
            u"figure",  u"figcaption", u"details", u"summary"};
        static const NameSet passed = {u"strong", u"b",    u"em",  u"i",   u"s",    u"del",  u"strike",
                                       u"u",      u"code", u"a",   u"span", u"label", u"sub", u"sup",
                                       u"mark",   u"kbd",  u"small", u"abbr", u"cite", u"q",  u"time"};
        char16_t lowered[16];
        if (rawName.size() > qsizetype(std::size(lowered)))
            return false;
        for (qsizetype k = 0; k < rawName.size(); ++k)
            lowered[k] = asciiLower(rawName[k].unicode());
        const QStringView name(lowered, rawName.size());
        if (!closedByName.contains(name))
            return false;
        char latin[16];
        for (qsizetype k = 0; k < name.size(); ++k)
            latin[k] = char(name[k].unicode());
        if (gumbo_tagn_enum(latin, unsigned(name.size())) == GUMBO_TAG_UNKNOWN)
            return false;
        // What is open below an element stays so while it is open: the answer at it holds until
        // it closes.
        const HElement *innermost = below > 0 ? m_open[below - 1] : nullptr;
        if (innermost && innermost == m_droppedAt.element && name == m_droppedAt.name)
            return true;
        for (size_t k = below; k-- > 0;) {
            const HElement *e = m_open[k];
            if (e->ns != HNamespace::html)
                continue; // (those that would stop it are left to the HTML5 parser when they open)
            if (sameHtmlName(e->tag, name))
                return false;
            if (stopsTheSearch.contains(e->tag))
                break;
            if (!passed.contains(e->tag) && !ordinary(e->tag))
                return false;
        }
        m_droppedAt = {innermost, name.toString()};
        return true;
    }

    // A text area's text, up to its end tag: character references are read there, tags are not.
    void textAreaText(HElement *e) {
        qsizetype i = m_pos;
        // A line feed right after the start tag is not part of the text.
        if (i < m_n && m_s[i] == u'\n')
            ++i;
        else if (i < m_n && m_s[i] == u'\r')
            i += i + 1 < m_n && m_s[i + 1] == u'\n' ? 2 : 1;
        const qsizetype from = i;
        qsizetype end = -1;
        for (qsizetype k = from; k + 10 < m_n; ++k) {
            if (m_s[k] == u'<' && m_s[k + 1] == u'/' && sameHtmlName(QStringView(m_s + k + 2, 8), u"textarea") &&
                m_s[k + 10] == u'>') {
                end = k;
                break;
            }
            if (m_s[k] == u'<' && m_s[k + 1] == u'/' && k + 10 < m_n && sameHtmlName(QStringView(m_s + k + 2, 8), u"textarea"))
                throw Bail{}; // an end tag with more than its name
        }
        if (end < 0)
            throw Bail{};
        QString text;
        qsizetype plainFrom = from;
        for (qsizetype k = from; k < end;) {
            const char16_t c = m_s[k];
            if (c == 0)
                throw Bail{};
            if (c == u'\r') {
                text.append(QStringView(m_s + plainFrom, k - plainFrom));
                text.append(u'\n');
                k += k + 1 < end && m_s[k + 1] == u'\n' ? 2 : 1;
                plainFrom = k;
                continue;
            }
            if (c == u'&') {
                text.append(QStringView(m_s + plainFrom, k - plainFrom));
                const qsizetype next = entity(k, end, text);
                if (next < 0)
                    throw Bail{};
                k = next;
                plainFrom = k;
                continue;
            }
            ++k;
        }
        text.append(QStringView(m_s + plainFrom, end - plainFrom));
        if (!text.isEmpty())
            e->add(makeNode<HText>(m_arena.get(), std::move(text), -1, -1));
        pop();
        e->end = end + 11;
        e->exact = true;
        m_pos = end + 11;
    }
};

} // namespace

namespace {

// Whether the fast parser would only give up on `html` after building much of its tree: it does
// on characters the HTML5 parser replaces with U+FFFD (controls, non-characters, lone
// surrogates), so that both parsers always give the same tree. One quick pass finds them first.
// (Character references it does not know, carriage returns and NUL characters in text it leaves
// to the HTML5 parser run by run.) The pass does not tell text from tags and comments, so it may
// send a document the fast parser would have read to the HTML5 parser; that costs time, never a
// different document.
bool leftToTheFallback(const QString &html) {
    const qsizetype n = html.size();
    const char16_t *s = reinterpret_cast<const char16_t *>(html.constData());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c >= 0x20 && c < 0x7F)
            continue;
        if (c == 9 || c == 10 || c == 12 || c == 13 || c == 0)
            continue; // white space, and the two the fast parser handles itself (CR may stand between attributes)
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFFFE || c == 0xFFFF)
            return true;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= n || !QChar::isLowSurrogate(s[i + 1]))
                return true;
            const char32_t cp = QChar::surrogateToUcs4(c, s[i + 1]);
            if ((cp & 0xFFFE) == 0xFFFE)
                return true;
            ++i;
            continue;
        }
        if (QChar::isLowSurrogate(c))
            return true;
    }
    return false;
}

} // namespace

namespace {

std::optional<HFragment> readFast(const QString &html, const FastReading &reading) {
    if (leftToTheFallback(html))
        return std::nullopt;
    try {
        FastParser parser(html, reading);
        return parser.parse();
    } catch (const Bail &) {
        if (reading.sink)
            reading.sink->restart();
        return std::nullopt;
    }
}

std::optional<HFragment> readFastWithImpliedEnds(const QString &html, int maxDepth, bool document,
                                                 const QStringList &context, HNodeSink *sink) {
    FastReading reading;
    reading.maxDepth = maxDepth;
    reading.impliedEnds = true;
    reading.context = &context;
    reading.foreignContent = true;
    reading.document = document;
    reading.sink = sink;
    return readFast(html, reading);
}

} // namespace

std::optional<HFragment> parseFastHtml(const QString &html, int maxDepth) {
    FastReading reading;
    reading.maxDepth = maxDepth;
    return readFast(html, reading);
}

std::optional<HFragment> parseFastHtmlWithImpliedEnds(const QString &html, int maxDepth, bool document,
                                                      const QStringList &context) {
    return readFastWithImpliedEnds(html, maxDepth, document, context, nullptr);
}

// ---- HTML5 fallback --------------------------------------------------------------------------

namespace {

// Byte offsets into the UTF-8 text handed to the parser, mapped back to UTF-16 offsets of the
// original string. Lone surrogates become U+FFFD (three bytes) when encoded. Only every 64th byte
// is marked, and a lookup walks on from the mark before it: a table of every byte would take
// eight bytes of memory per byte of text.
class OffsetMap {
public:
    // `utf8Size` is the length of the text's UTF-8 form: when it equals the text's length, every
    // character is ASCII and offsets are the same in both.
    // `base` is the length of the ASCII prefix the parser read before the text: bytes within it
    // map to nothing.
    OffsetMap(const QString &text, qsizetype utf8Size, qint64 base = 0)
        : m_s(reinterpret_cast<const char16_t *>(text.constData())), m_n(text.size()), m_ascii(utf8Size == text.size()),
          m_base(base) {
        if (m_ascii) {
            m_total = m_n;
            return;
        }
        m_marks.reserve(size_t(m_n / kStep) + 2);
        qint64 bytes = 0;
        for (qsizetype i = 0; i < m_n;) {
            while (bytes >= qint64(m_marks.size()) * kStep)
                m_marks.push_back({bytes, i});
            const Unit u = unitAt(i);
            bytes += u.bytes;
            i += u.units;
        }
        m_total = bytes;
        if (m_marks.empty())
            m_marks.push_back({0, 0});
    }
    // The offset of the character holding that byte; the length for the byte just past the end.
    qint64 at(size_t parserOffset) const {
        if (qint64(parserOffset) < m_base || qint64(parserOffset) - m_base > m_total)
            return -1;
        const size_t byteOffset = parserOffset - size_t(m_base);
        if (m_ascii)
            return qint64(byteOffset);
        size_t k = std::min<size_t>(byteOffset / size_t(kStep), m_marks.size() - 1);
        while (k > 0 && m_marks[k].bytes > qint64(byteOffset))
            --k;
        qint64 bytes = m_marks[k].bytes;
        qsizetype i = m_marks[k].index;
        while (i < m_n) {
            const Unit u = unitAt(i);
            if (bytes + u.bytes > qint64(byteOffset))
                break;
            bytes += u.bytes;
            i += u.units;
        }
        return i;
    }

private:
    static constexpr qint64 kStep = 64;
    struct Mark {
        qint64 bytes;
        qsizetype index;
    };
    struct Unit {
        int bytes;
        int units;
    };
    Unit unitAt(qsizetype i) const {
        const char16_t c = m_s[i];
        if (c < 0x80)
            return {1, 1};
        if (c < 0x800)
            return {2, 1};
        if (QChar::isHighSurrogate(c) && i + 1 < m_n && QChar::isLowSurrogate(m_s[i + 1]))
            return {4, 2};
        return {3, 1};
    }

    const char16_t *m_s;
    qsizetype m_n;
    bool m_ascii;
    qint64 m_base;
    qint64 m_total = 0;
    std::vector<Mark> m_marks;
};

// The names of the tags the parser knows, made once: an element's name then costs no allocation.
const QString &knownTagName(GumboTag tag) {
    static const std::vector<QString> names = [] {
        std::vector<QString> out;
        out.reserve(GUMBO_TAG_UNKNOWN);
        for (int t = 0; t < GUMBO_TAG_UNKNOWN; ++t)
            out.push_back(QString::fromUtf8(gumbo_normalized_tagname(GumboTag(t))));
        return out;
    }();
    return names[size_t(tag)];
}

QString tagNameOf(const GumboNode *node) {
    const GumboElement &e = node->v.element;
    if (e.tag_namespace != GUMBO_NAMESPACE_SVG && e.tag != GUMBO_TAG_UNKNOWN && e.tag < GUMBO_TAG_UNKNOWN)
        return knownTagName(e.tag);
    GumboStringPiece piece = e.original_tag;
    if (piece.length > 0)
        gumbo_tag_from_original_text(&piece);
    if (e.tag_namespace == GUMBO_NAMESPACE_SVG && piece.length > 0)
        if (const char *svg = gumbo_normalize_svg_tagname(&piece))
            return QString::fromUtf8(svg);
    if (e.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromUtf8(gumbo_normalized_tagname(e.tag));
    if (piece.length == 0)
        return QString();
    return asciiLowered(QString::fromUtf8(piece.data, qsizetype(piece.length)));
}

bool hasOwnEndTag(const GumboNode *node) {
    const GumboElement &e = node->v.element;
    if (e.original_end_tag.length == 0 || (node->parse_flags & GUMBO_INSERTION_IMPLICIT_END_TAG))
        return false;
    GumboStringPiece piece = e.original_end_tag;
    gumbo_tag_from_original_text(&piece);
    GumboStringPiece start = e.original_tag;
    if (start.length == 0)
        return false;
    gumbo_tag_from_original_text(&start);
    return piece.length == start.length && qstrnicmp(piece.data, start.data, piece.length) == 0;
}

// The parser keeps an attribute's namespace apart from its local name; written without its prefix,
// "xlink:href" would come back as a plain "href".
QString qualifiedAttrName(const GumboAttribute *a) {
    const QString name = QString::fromUtf8(a->name);
    switch (a->attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK: return QStringLiteral("xlink:") + name;
    case GUMBO_ATTR_NAMESPACE_XML: return QStringLiteral("xml:") + name;
    case GUMBO_ATTR_NAMESPACE_XMLNS:
        return name == QLatin1String("xmlns") ? name : QStringLiteral("xmlns:") + name;
    default: return name;
    }
}

HNodePtr convertLeaf(const GumboNode *node, const OffsetMap *map, HNodeArena *arena) {
    if (node->type == GUMBO_NODE_COMMENT) {
        qint64 start = -1, end = -1;
        if (map && node->v.text.original_text.length > 0) {
            start = map->at(node->v.text.start_pos.offset);
            end = map->at(node->v.text.start_pos.offset + node->v.text.original_text.length);
            if (start < 0 || end < 0)
                start = end = -1;
        }
        return makeNode<HComment>(arena, QString::fromUtf8(node->v.text.text), start, end);
    }
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
        qint64 start = -1, end = -1;
        if (map && node->type != GUMBO_NODE_CDATA && node->v.text.original_text.length > 0) {
            start = map->at(node->v.text.start_pos.offset);
            end = map->at(node->v.text.start_pos.offset + node->v.text.original_text.length);
            if (start < 0 || end < 0)
                start = end = -1;
        }
        return makeNode<HText>(arena, QString::fromUtf8(node->v.text.text), start, end);
    }
    return makeNode<HText>(arena, QString());
}

HNodePtr convertElement(const GumboNode *node, const OffsetMap *map, HNodeArena *arena) {
    const GumboElement &e = node->v.element;
    HAttrs attrs;
    attrs.reserve(qsizetype(e.attributes.length));
    for (unsigned i = 0; i < e.attributes.length; ++i) {
        const auto *a = static_cast<const GumboAttribute *>(e.attributes.data[i]);
        attrs.append({qualifiedAttrName(a), QString::fromUtf8(a->value)});
    }
    HNodePtr made = makeNode<HElement>(arena, tagNameOf(node), std::move(attrs));
    auto *out = static_cast<HElement *>(made.get());
    out->ns = e.tag_namespace == GUMBO_NAMESPACE_SVG      ? HNamespace::svg
              : e.tag_namespace == GUMBO_NAMESPACE_MATHML ? HNamespace::mathml
                                                          : HNamespace::html;
    out->nodes.reserve(e.children.length);
    if (map) {
        const bool hasStart = e.original_tag.length > 0 && !(node->parse_flags & GUMBO_INSERTION_BY_PARSER);
        qint64 start = hasStart ? map->at(e.start_pos.offset) : -1;
        qint64 end = -1;
        if (hasStart && hasOwnEndTag(node))
            end = map->at(e.end_pos.offset + e.original_end_tag.length);
        else if (hasStart && e.children.length == 0)
            end = map->at(e.start_pos.offset + e.original_tag.length);
        if (end < 0 || start < 0)
            start = end = -1;
        out->start = start;
        out->end = end;
    }
    return made;
}

void convertChildren(const GumboVector &children, HNodes &top, const OffsetMap *map, HNodeArena *arena) {
    // Iterative: the parser accepts any depth.
    struct Frame {
        const GumboVector *children;
        unsigned index;
        HElement *target;
    };
    std::vector<Frame> stack;
    stack.push_back({&children, 0, nullptr});
    while (!stack.empty()) {
        Frame &f = stack.back();
        if (f.index >= f.children->length) {
            stack.pop_back();
            continue;
        }
        const auto *node = static_cast<const GumboNode *>(f.children->data[f.index++]);
        HElement *target = f.target;
        HNodePtr converted;
        const GumboVector *grandChildren = nullptr;
        if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
            converted = convertElement(node, map, arena);
            grandChildren = &node->v.element.children;
        } else {
            converted = convertLeaf(node, map, arena);
        }
        HNode *placed;
        if (target) {
            placed = target->add(std::move(converted));
        } else {
            top.push_back(std::move(converted));
            placed = top.back().get();
        }
        if (grandChildren && grandChildren->length > 0)
            stack.push_back({grandChildren, 0, static_cast<HElement *>(placed)});
    }
}

bool isVoidTag(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_AREA: case GUMBO_TAG_BASE: case GUMBO_TAG_BR: case GUMBO_TAG_COL:
    case GUMBO_TAG_EMBED: case GUMBO_TAG_HR: case GUMBO_TAG_IMG: case GUMBO_TAG_INPUT:
    case GUMBO_TAG_LINK: case GUMBO_TAG_META: case GUMBO_TAG_PARAM: case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK: case GUMBO_TAG_WBR:
        return true;
    default:
        return false;
    }
}

// A list item whose end tag the parser implied where writing "</li>" gives the same tree: it is
// closed right where the next item of its list starts, or where its list's own end tag stands.
// Everything else inside it is required to be built as written, so the item was the open element
// at that point and the end tag would close it alone.
bool itemEndImpliedInPlace(const GumboNode *list, unsigned index) {
    const GumboElement &parent = list->v.element;
    const auto *item = static_cast<const GumboNode *>(parent.children.data[index]);
    if (item->type != GUMBO_NODE_ELEMENT || (parent.tag != GUMBO_TAG_UL && parent.tag != GUMBO_TAG_OL))
        return false;
    const GumboElement &e = item->v.element;
    if (e.tag != GUMBO_TAG_LI || item->parse_flags != GUMBO_INSERTION_IMPLICIT_END_TAG)
        return false;
    const unsigned at = e.end_pos.offset;
    if (index + 1 < parent.children.length) {
        const auto *next = static_cast<const GumboNode *>(parent.children.data[index + 1]);
        return next->type == GUMBO_NODE_ELEMENT && next->v.element.tag == GUMBO_TAG_LI &&
               next->v.element.original_tag.length > 0 && next->v.element.start_pos.offset == at &&
               e.original_end_tag.length == 0;
    }
    return hasOwnEndTag(list) && parent.end_pos.offset == at;
}

// Whether the parser built `root` and everything below it exactly as the text wrote it: every
// element opened and closed by its own tags (a void element by its start tag alone), and nothing
// inserted, implied, reopened, moved or fostered by the parser's error handling, except list items
// whose end tags were implied in place: the byte offsets where those end tags would stand are
// added to `impliedItemEnds`.
bool builtAsWritten(const GumboNode *root, std::vector<unsigned> &impliedItemEnds) {
    struct Pending {
        const GumboNode *node;
        bool impliedItem;
    };
    std::vector<Pending> pending{{root, false}};
    while (!pending.empty()) {
        const auto [node, impliedItem] = pending.back();
        pending.pop_back();
        if (node->type == GUMBO_NODE_TEMPLATE)
            return false;
        if (node->type != GUMBO_NODE_ELEMENT) {
            if (node->parse_flags != GUMBO_INSERTION_NORMAL)
                return false;
            continue;
        }
        const GumboElement &e = node->v.element;
        const bool isVoid = isVoidTag(e.tag);
        if (e.original_tag.length == 0 || e.tag_namespace != GUMBO_NAMESPACE_HTML)
            return false;
        if (impliedItem) {
            impliedItemEnds.push_back(e.end_pos.offset);
        } else {
            const unsigned allowed = isVoid ? unsigned(GUMBO_INSERTION_IMPLICIT_END_TAG) : 0u;
            if ((node->parse_flags & ~allowed) != 0)
                return false;
            if (isVoid ? e.children.length != 0 : !hasOwnEndTag(node))
                return false;
        }
        for (unsigned i = 0; i < e.children.length; ++i)
            pending.push_back({static_cast<const GumboNode *>(e.children.data[i]), itemEndImpliedInPlace(node, i)});
    }
    std::sort(impliedItemEnds.begin(), impliedItemEnds.end());
    return true;
}

} // namespace

namespace {

// Where the HTML5 parser put the nodes read from the text itself.
struct ParsedTop {
    std::vector<void *> nodes;
    // The parser placed them as no fragment of the text can be read back: the reading is void.
    bool misplaced = false;
};

bool startsBefore(const GumboNode *node, size_t base) {
    return (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) &&
           node->v.element.original_tag.length > 0 && node->v.element.start_pos.offset < base;
}

const GumboNode *childAt(const GumboNode *parent, unsigned i) {
    return static_cast<const GumboNode *>(parent->v.element.children.data[i]);
}

// The document the parser built around "<!DOCTYPE html><body>" and the open `chain`, followed by
// the text: the text's nodes are the children of the innermost element of the chain (the body for
// none). The body's own start tag keeps a leading <frameset> from taking the body's place.
ParsedTop documentTop(const GumboOutput *output, const QStringList &chain, size_t base) {
    ParsedTop out;
    const GumboNode *root = output->root;
    if (!root || root->type != GUMBO_NODE_ELEMENT) {
        out.misplaced = true;
        return out;
    }
    const GumboNode *body = nullptr;
    std::vector<void *> after;
    for (unsigned i = 0; i < root->v.element.children.length; ++i) {
        const GumboNode *node = childAt(root, i);
        if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_BODY)
            body = node;
        else if (body && node->type == GUMBO_NODE_COMMENT)
            after.push_back(const_cast<GumboNode *>(node));
        else if (node->type != GUMBO_NODE_ELEMENT || node->v.element.tag != GUMBO_TAG_HEAD)
            out.misplaced = true;
    }
    // Comments after the end of the body or of the document: still the text's own nodes.
    const GumboVector &top = output->document->v.document.children;
    bool pastRoot = false;
    for (unsigned i = 0; i < top.length; ++i) {
        const auto *node = static_cast<const GumboNode *>(top.data[i]);
        if (node == root)
            pastRoot = true;
        else if (pastRoot && node->type == GUMBO_NODE_COMMENT)
            after.push_back(const_cast<GumboNode *>(node));
    }
    if (!body) {
        out.misplaced = true;
        return out;
    }
    const GumboNode *container = body;
    for (const QString &tag : chain) {
        // Each element of the chain must still hold everything after it: text that closed it or
        // was moved out of it did not read back where it stands.
        if (container->v.element.children.length != 1) {
            out.misplaced = true;
            return out;
        }
        const GumboNode *next = childAt(container, 0);
        if (!startsBefore(next, base) || next->v.element.tag_namespace != GUMBO_NAMESPACE_HTML ||
            QString::fromUtf8(gumbo_normalized_tagname(next->v.element.tag)) != tag) {
            out.misplaced = true;
            return out;
        }
        container = next;
    }
    if (!chain.isEmpty() && !after.empty())
        out.misplaced = true;
    const GumboElement &e = container->v.element;
    out.nodes.assign(e.children.data, e.children.data + e.children.length);
    out.nodes.insert(out.nodes.end(), after.begin(), after.end());
    return out;
}

// Whether a table's start tag closed a paragraph below `root`: the paragraph's implied end is
// where a table starts.
bool tableClosedParagraph(const GumboNode *root) {
    std::vector<const GumboNode *> paragraphs;
    std::vector<unsigned> tables;
    std::vector<const GumboNode *> pending{root};
    while (!pending.empty()) {
        const GumboNode *node = pending.back();
        pending.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        const GumboElement &e = node->v.element;
        if (e.tag_namespace == GUMBO_NAMESPACE_HTML) {
            if (e.tag == GUMBO_TAG_P && (node->parse_flags & GUMBO_INSERTION_IMPLICIT_END_TAG) && e.original_end_tag.length == 0)
                paragraphs.push_back(node);
            else if (e.tag == GUMBO_TAG_TABLE && e.original_tag.length > 0)
                tables.push_back(e.start_pos.offset);
        }
        for (unsigned i = 0; i < e.children.length; ++i)
            pending.push_back(static_cast<const GumboNode *>(e.children.data[i]));
    }
    if (paragraphs.empty() || tables.empty())
        return false;
    std::sort(tables.begin(), tables.end());
    return std::any_of(paragraphs.begin(), paragraphs.end(), [&](const GumboNode *p) {
        return std::binary_search(tables.begin(), tables.end(), p->v.element.end_pos.offset);
    });
}

enum class ParseMode { fragment, document };

// A tree without its places in the text.
void forgetOffsets(HNodes &nodes) {
    forEachNode(nodes, [](const HNode *constNode) {
        auto *node = const_cast<HNode *>(constNode);
        switch (node->kind()) {
        case HNodeKind::element: {
            auto *e = static_cast<HElement *>(node);
            e->start = e->end = e->impliedEnd = -1;
            e->exact = false;
            break;
        }
        case HNodeKind::text: static_cast<HText *>(node)->start = static_cast<HText *>(node)->end = -1; break;
        case HNodeKind::comment: static_cast<HComment *>(node)->start = static_cast<HComment *>(node)->end = -1; break;
        }
    });
}

// `fastOffsets`: without spans, a fast reading of the text as it stands keeps its offsets rather
// than being walked to forget them, for a caller that reads no offsets anyway.
HFragment parseWithGumbo(const QString &source, bool generateSpans, ParseMode mode, const QString &contextTag,
                         const QStringList &chain, FastPath fastPath, bool fastOffsets = false,
                         HNodeSink *sink = nullptr) {
    QByteArray prefix;
    if (mode == ParseMode::document) {
        prefix = QByteArrayLiteral("<!DOCTYPE html><body>");
        for (const QString &tag : chain)
            prefix += '<' + tag.toLatin1() + '>';
    }
    // A whole document for the browser's reading (an empty context), else a fragment in its element.
    const QString context = mode == ParseMode::document ? QString()
                            : contextTag.isEmpty()      ? QStringLiteral("div")
                                                        : contextTag;
    const HtmlParseMode boundMode = mode == ParseMode::document ? HtmlParseMode::document : HtmlParseMode::fragment;
    // What a browser reads by simple rules (the app's own dialect, and much of what others write)
    // the fast parser reads here, held to the same bound: the HTML5 parser's worker is for the rest.
    // In a fragment, only where the context reads as the body does.
    const bool fastFirst = fastPath == FastPath::allowed &&
                           (mode == ParseMode::document || context == QLatin1String("body") || context == QLatin1String("div"));
    // A document's body stands one level below its root.
    const int depth = heldHtmlNesting() - (mode == ParseMode::document ? 1 : 0);
    const QStringList fastContext = mode == ParseMode::document ? chain : QStringList();
    // The text as it stands, when it keeps within the bound: it needs no bounding.
    if (fastFirst) {
        if (std::optional<HFragment> fast = readFastWithImpliedEnds(source, depth, mode == ParseMode::document, fastContext, sink)) {
            if (!generateSpans && !fastOffsets)
                forgetOffsets(fast->nodes);
            return std::move(*fast);
        }
    }
    const BoundedHtml bounded = boundHtmlNesting(source, heldHtmlNesting(), boundMode);
    if (fastFirst && bounded.html != source) {
        if (std::optional<HFragment> fast = readFastWithImpliedEnds(bounded.html, depth, mode == ParseMode::document, fastContext, sink)) {
            fast->flattened = bounded.flattened;
            // Its offsets point into the bounded copy, which goes with them.
            if (generateSpans)
                fast->boundedText = bounded.html;
            else
                forgetOffsets(fast->nodes);
            return std::move(*fast);
        }
    }
    const HtmlParseLimits limits;
    const StoredHtmlTree tree(source, context, limits, prefix, &bounded);
    HFragment fragment;
    if (tree.unreadable()) {
        fragment.unreadable = true;
        return fragment;
    }
    const GumboOutput *output = tree.output();
    // Offsets into a flattened copy would point at the wrong places of the source.
    generateSpans = generateSpans && !tree.flattened();
    const qsizetype textBytes = generateSpans ? source.toUtf8().size() : source.size();
    fragment.flattened = tree.flattened();
    ParsedTop parsed;
    if (mode == ParseMode::document) {
        parsed = documentTop(output, chain, size_t(prefix.size()));
        fragment.tableClosedParagraph = output->root && tableClosedParagraph(output->root);
    } else if (output->root &&
               (output->root->type == GUMBO_NODE_ELEMENT || output->root->type == GUMBO_NODE_TEMPLATE)) {
        const GumboVector &children = output->root->v.element.children;
        parsed.nodes.assign(children.data, children.data + children.length);
    }
    if (parsed.misplaced)
        return fragment;
    fragment.arena = std::make_shared<HNodeArena>(size_t(prefix.size() + textBytes));
    std::optional<OffsetMap> map;
    if (generateSpans)
        map.emplace(source, textBytes, qint64(prefix.size()));
    const GumboVector top{parsed.nodes.data(), unsigned(parsed.nodes.size()), unsigned(parsed.nodes.size())};
    convertChildren(top, fragment.nodes, map ? &*map : nullptr, fragment.arena.get());
    // One converted node per top-level node, in order.
    if (map && fragment.nodes.size() == top.length) {
        for (unsigned i = 0; i < top.length; ++i) {
            auto *e = fragment.nodes[i]->kind() == HNodeKind::element ? static_cast<HElement *>(fragment.nodes[i].get())
                                                                       : nullptr;
            std::vector<unsigned> impliedEnds;
            if (!e || e->start < 0 || e->end <= e->start ||
                !builtAsWritten(static_cast<const GumboNode *>(top.data[i]), impliedEnds))
                continue;
            e->impliedItemEnds.reserve(impliedEnds.size());
            for (const unsigned byte : impliedEnds)
                e->impliedItemEnds.push_back(map->at(byte));
            if (std::all_of(e->impliedItemEnds.begin(), e->impliedItemEnds.end(),
                            [e](qint64 at) { return at > e->start && at < e->end; }))
                e->wholeSpan = true;
            else
                e->impliedItemEnds.clear();
        }
    }
    return fragment;
}

} // namespace

HFragment parseStandardHtml(const QString &source, bool generateSpans, const QString &contextTag, FastPath fast) {
    return parseWithGumbo(source, generateSpans, ParseMode::fragment, contextTag, {}, fast);
}

HFragment parseHtmlAsBrowser(const QString &source, bool generateSpans, const QStringList &context, FastPath fast) {
    return parseWithGumbo(source, generateSpans, ParseMode::document, QStringLiteral("body"), context, fast);
}

HFragment parseStoredHtml(const QString &source, const QString &contextTag, HNodeSink *sink) {
    FastReading strict;
    strict.maxDepth = heldHtmlNesting();
    strict.sink = sink;
    if (std::optional<HFragment> fast = readFast(source, strict))
        return std::move(*fast);
    // Its readers take no offsets: like the strict reading above, the fast one keeps its own.
    return parseWithGumbo(source, false, ParseMode::fragment, contextTag, {}, FastPath::allowed, true, sink);
}

} // namespace zidurez
