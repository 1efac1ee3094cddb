#pragma once

// The system's HTML5 parser's tree as the tests and the fuzz targets judge it: its nodes and depth,
// and what a browser would run, load or embed of stored HTML as the parser reads it, the judge
// that a written form is no more active than the text it was written from. The judge reads the
// text as it stands, in the parser's worker process: the parser aborts on some stored text (no
// browser does), and the judge must read every input.

#include "app/editor/native/codec/html_names.h"
#include "app/editor/native/codec/html_nesting.h"
#include "app/editor/native/codec/html_tree.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <gumbo.h>

namespace zidurez::testing {

// The element's name as the parser keeps it: its own for an element it has no tag for, folded as
// the tokenizer folds names (ASCII only).
inline QString gumboTagName(const GumboElement &e) {
    if (e.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromUtf8(gumbo_normalized_tagname(e.tag));
    GumboStringPiece piece = e.original_tag;
    gumbo_tag_from_original_text(&piece);
    return asciiLowered(QString::fromUtf8(piece.data, qsizetype(piece.length)));
}

// `root` and every node below it, in document order, without recursing.
inline void forEachGumboNode(const GumboNode *root, const std::function<void(const GumboNode *)> &visit) {
    std::vector<const GumboNode *> pending{root};
    while (!pending.empty()) {
        const GumboNode *node = pending.back();
        pending.pop_back();
        visit(node);
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        for (unsigned i = node->v.element.children.length; i-- > 0;)
            pending.push_back(static_cast<const GumboNode *>(node->v.element.children.data[i]));
    }
}

inline bool gumboElement(const GumboNode *node) {
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

// How many element levels the parser built below `root` (its children are level 1).
inline int gumboDepthBelow(const GumboNode *root) {
    int deepest = 0;
    std::vector<std::pair<const GumboNode *, int>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, level);
        if (!gumboElement(node))
            continue;
        for (unsigned i = 0; i < node->v.element.children.length; ++i) {
            const auto *child = static_cast<const GumboNode *>(node->v.element.children.data[i]);
            if (gumboElement(child))
                pending.push_back({child, level + 1});
        }
    }
    return deepest;
}

// The text an element holds, in document order.
inline QString gumboTextBelow(const GumboNode *root) {
    QString out;
    forEachGumboNode(root, [&out](const GumboNode *node) {
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA)
            out += QString::fromUtf8(node->v.text.text);
    });
    return out;
}

// `root` and every element below it, in document order, with its tag name, its attributes as
// (name, value) pairs (names folded as the tokenizer folds them) and its text.
inline void forEachGumboElement(const GumboNode *root,
                                const std::function<void(const QString &, const HAttrs &, const GumboNode *)> &visit) {
    forEachGumboNode(root, [&visit](const GumboNode *node) {
        if (!gumboElement(node))
            return;
        const GumboElement &e = node->v.element;
        HAttrs attrs;
        for (unsigned i = 0; i < e.attributes.length; ++i) {
            const auto *a = static_cast<const GumboAttribute *>(e.attributes.data[i]);
            attrs.append({asciiLowered(QString::fromUtf8(a->name)), QString::fromUtf8(a->value)});
        }
        visit(gumboTagName(e), attrs, node);
    });
}

// What browserReading reads as a whole document, as it stands.
inline const QString kWholeDocument = QStringLiteral("#document");

// Where a "<![CDATA[" in `html` opens a CDATA section when a browser reads it, by `read` (one reading
// of the text; null where the parser cannot read it): the text so far, with the sections before it
// as the text they hold, and a section of its own after it, makes a CDATA node only where one
// starts there. Elsewhere (in HTML, where it opens a bogus comment up to the first ">"; in a tag,
// a comment or raw text) it stays as it stands. The sections become the text they hold, which
// reads the same but for the parser's abort on a section in a table.
inline QString cdataSectionsAsText(const QString &html,
                                   const std::function<std::unique_ptr<StoredHtmlTree>(const QString &)> &read) {
    static const QString open = QStringLiteral("<![CDATA[");
    static const QString probe = QStringLiteral("zidurez-judge-probe");
    const auto sectionAt = [&read](const QString &before) {
        const std::unique_ptr<StoredHtmlTree> tree = read(before + open + probe + QStringLiteral("]]>"));
        bool found = false;
        if (tree)
            forEachGumboNode(tree->output()->root, [&found](const GumboNode *node) {
                found = found || (node->type == GUMBO_NODE_CDATA && QString::fromUtf8(node->v.text.text).contains(probe));
            });
        return found;
    };
    QString out;
    qsizetype from = 0;
    for (qsizetype at = html.indexOf(open); at >= 0; at = html.indexOf(open, from)) {
        out += QStringView(html).sliced(from, at - from);
        if (!sectionAt(out)) {
            out += open;
            from = at + open.size();
            continue;
        }
        const qsizetype end = html.indexOf(QLatin1String("]]>"), at + open.size());
        const qsizetype textEnd = end < 0 ? html.size() : end;
        out += html.mid(at + open.size(), textEnd - at - open.size()).toHtmlEscaped();
        from = end < 0 ? html.size() : end + 3;
    }
    return out + html.mid(from);
}

// How browserReading reads a text in `context` (see there): null where the parser cannot read it.
inline std::function<std::unique_ptr<StoredHtmlTree>(const QString &)> readingIn(const QString &context) {
    return [context](const QString &text) -> std::unique_ptr<StoredHtmlTree> {
        std::unique_ptr<StoredHtmlTree> tree =
            context.isEmpty() ? StoredHtmlTree::asItStands(QByteArrayLiteral("<body>") + text.toUtf8(), QString())
                              : StoredHtmlTree::asItStands(text.toUtf8(), context == kWholeDocument ? QString() : context);
        return tree->unreadable() ? nullptr : std::move(tree);
    };
}

// The browser's reading of `html`, by the system's parser in its worker: as its page's body, as a
// fragment in the element `context` names, or as a whole document (kWholeDocument). Where the
// parser aborts on a CDATA section a browser reads (in a table, in SVG or MathML), the reading
// with each section the text it holds, which reads the same. Nothing when the parser cannot read
// it even so.
inline std::unique_ptr<StoredHtmlTree> browserReading(const QString &html, const QString &context = QString()) {
    const auto read = readingIn(context);
    std::unique_ptr<StoredHtmlTree> tree = read(html);
    if (!tree && html.contains(QLatin1String("<![CDATA[")))
        tree = read(cdataSectionsAsText(html, read));
    return tree;
}

// Every element of `html` read as a document's body, as a browser reads it.
inline void forEachElement(const QString &html, const std::function<void(const QString &, const HAttrs &)> &visit) {
    if (const std::unique_ptr<StoredHtmlTree> tree = browserReading(html))
        forEachGumboElement(tree->output()->root, [&visit](const QString &tag, const HAttrs &attrs, const GumboNode *) {
            visit(tag, attrs);
        });
}

// Whether CSS text loads something: an @import or a url(), in either case (CSS folds ASCII).
inline bool cssLoads(const QString &css) {
    const QString folded = asciiLowered(css);
    return folded.contains(QLatin1String("@import")) || folded.contains(QLatin1String("url("));
}

// What of `root` and the elements below it a browser would run, load or embed, sorted: script,
// frame, object and embed elements; event handler attributes and javascript:/data: addresses;
// style sheets that import or load (a style element, a style attribute); every link element
// (style sheets, icons, preloads); a meta refresh; a base address, which moves every relative
// address; form actions; and the resources an element loads (images, media, their sources and
// posters, SVG images and uses, backgrounds).
inline QStringList activeBelow(const GumboNode *root) {
    static const QSet<QString> activeTags = {"script", "iframe", "frame", "object", "embed", "link", "base", "applet"};
    static const QSet<QString> addresses = {"href", "src", "data", "action", "formaction", "srcdoc", "xlink:href"};
    static const QSet<QString> loads = {"src", "srcset", "poster", "background", "data", "lowsrc", "dynsrc"};
    static const QSet<QString> loaders = {"img", "image", "video", "audio", "source", "track", "input", "picture",
                                          "body", "table", "td", "th", "tr", "svg", "feimage", "use"};
    static const QRegularExpression controls(QStringLiteral("[\\x00-\\x20]"));
    QStringList out;
    forEachGumboElement(root, [&out](const QString &tag, const HAttrs &attrs, const GumboNode *node) {
        if (activeTags.contains(tag))
            out << tag;
        if (tag == QLatin1String("style") && cssLoads(gumboTextBelow(node)))
            out << QStringLiteral("style ") + gumboTextBelow(node);
        const auto attr = [&attrs](const char *name) -> std::optional<QString> {
            for (const auto &[k, v] : attrs)
                if (k == QLatin1String(name))
                    return v;
            return std::nullopt;
        };
        if (tag == QLatin1String("meta") && sameHtmlName(attr("http-equiv").value_or(QString()).trimmed(), u"refresh"))
            out << QStringLiteral("meta refresh ") + attr("content").value_or(QString());
        for (const auto &[name, value] : attrs) {
            const QString bare = QString(value).remove(controls);
            const QString item = tag + u' ' + name + u'=' + value;
            if (name.startsWith(QLatin1String("on")) ||
                (addresses.contains(name) && (startsWithHtmlName(bare, u"javascript:") || startsWithHtmlName(bare, u"data:"))))
                out << item;
            else if (name == QLatin1String("style") && cssLoads(value))
                out << item;
            else if ((name == QLatin1String("action") && tag == QLatin1String("form")) || name == QLatin1String("formaction"))
                out << item;
            else if (loaders.contains(tag) && loads.contains(name) && !value.trimmed().isEmpty())
                out << item;
            else if ((tag == QLatin1String("image") || tag == QLatin1String("use") || tag == QLatin1String("feimage")) &&
                     (name == QLatin1String("href") || name == QLatin1String("xlink:href")))
                out << item;
        }
    });
    out.sort();
    return out;
}

// What a browser reading `html` as its page's body would run, load or embed; "unreadable" alone
// when the system's parser cannot read it at all.
inline QStringList activeContent(const QString &html) {
    const std::unique_ptr<StoredHtmlTree> tree = browserReading(html);
    if (!tree)
        return {QStringLiteral("unreadable")};
    return activeBelow(tree->output()->root);
}

// What `written` has that `have` has not (each occurrence counted).
inline QStringList extraActive(QStringList have, const QStringList &written) {
    QStringList extra;
    for (const QString &item : written)
        if (!have.removeOne(item))
            extra << item;
    return extra;
}

// What of `written` is active in a way nothing of `have` is: each kind counted once, since the
// parser's copies of a formatting element (reopened, or split by a misnested end tag) repeat the
// attributes of one the text has, more or fewer of them as the elements around them go.
inline QStringList newlyActive(const QStringList &have, const QStringList &written) {
    const QSet<QString> known(have.begin(), have.end());
    QStringList extra;
    for (const QString &item : written)
        if (!known.contains(item) && !extra.contains(item))
            extra << item;
    return extra;
}

// Whether the system's parser reads a character as U+FFFD: NUL (its tokenizer), and controls but
// white space and noncharacters (its decoder, where a browser keeps them).
constexpr bool readAsReplacement(char32_t c) {
    return c <= 0x8 || c == 0xB || (c >= 0xE && c <= 0x1F) || (c >= 0x7F && c <= 0x9F) || (c >= 0xFDD0 && c <= 0xFDEF) ||
           (c & 0xFFFE) == 0xFFFE;
}

// Stored text as the parser hands its names on: the characters it reads as U+FFFD so, every line
// end as LF.
inline QString asTokenized(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t point = QChar::surrogateToUcs4(c, text[i + 1]);
            if (readAsReplacement(point))
                out += QChar(0xFFFD);
            else
                out += QStringView(text).sliced(i, 2);
            ++i;
        } else if (c == u'\r') {
            out += u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            out += readAsReplacement(c.unicode()) ? QChar(0xFFFD) : c;
        }
    }
    return out;
}

// Stored text as the tokenizer hands its attribute values on: as asTokenized, and its character
// references read. The parser reads it, as a text area's text (where only a reference is markup).
inline QString valuesReadIn(const QString &text) {
    static const QRegularExpression areaEnd(QStringLiteral("<(/[Tt][Ee][Xx][Tt][Aa][Rr][Ee][Aa])"));
    QString escaped = text;
    escaped.replace(areaEnd, QStringLiteral("&lt;\\1"));
    const std::unique_ptr<StoredHtmlTree> tree = StoredHtmlTree::asItStands(
        QByteArrayLiteral("<textarea>\n") + escaped.toUtf8() + QByteArrayLiteral("</textarea>"), QStringLiteral("body"));
    return tree->unreadable() ? asTokenized(text) : gumboTextBelow(tree->output()->root);
}

// Whether a text names what an item of activeBelow says: its tag, and the attribute's name and
// value (names folded as the tokenizer folds them; each as the tokenizer reads the text).
inline bool namedIn(const QString &text, const QString &item) {
    const QString folded = asciiLowered(asTokenized(text));
    const QString said = asTokenized(item);
    const qsizetype space = said.indexOf(u' ');
    const QString tag = said.left(space);
    // In HTML the parser makes an <image> an img, and an <isindex> a form with an input.
    static const QHash<QString, QString> madeOf = {{QStringLiteral("img"), QStringLiteral("image")},
                                                   {QStringLiteral("form"), QStringLiteral("isindex")},
                                                   {QStringLiteral("input"), QStringLiteral("isindex")}};
    if (!folded.contains(u'<' + tag) && !(madeOf.contains(tag) && folded.contains(u'<' + madeOf.value(tag))))
        return false;
    if (space < 0)
        return true;
    const QString rest = said.mid(space + 1);
    if (tag == QLatin1String("style"))
        return cssLoads(text);
    if (tag == QLatin1String("meta"))
        return folded.contains(QLatin1String("refresh"));
    const qsizetype equals = rest.indexOf(u'=');
    if (!folded.contains(rest.left(equals)))
        return false;
    const QString value = equals < 0 ? QString() : rest.mid(equals + 1);
    return asTokenized(text).contains(value) || valuesReadIn(text).contains(value);
}

// What of `written` (as activeBelow lists it) the stored text does not hold, read as a browser
// reads it (`context` as for browserReading); each occurrence counted, or with `eachKindOnce` each
// kind once. Where the parser cannot read the stored text at all, what the text does not name is
// new: all a text unread can be said to hold is what it spells out.
inline QStringList beyondStored(const QString &stored, const QStringList &written, bool eachKindOnce,
                                const QString &context = QString()) {
    if (const std::unique_ptr<StoredHtmlTree> tree = browserReading(stored, context)) {
        const QStringList have = activeBelow(tree->output()->root);
        return eachKindOnce ? newlyActive(have, written) : extraActive(have, written);
    }
    // Nothing of a CDATA section a browser reads as text is spelled out as markup.
    const QString spelled =
        stored.contains(QLatin1String("<![CDATA[")) ? cdataSectionsAsText(stored, readingIn(context)) : stored;
    QStringList extra;
    for (const QString &item : written)
        if (!namedIn(spelled, item))
            extra << item;
    return extra;
}

// What `written` has active that `stored` has not (the same text has nothing of its own); a
// written form the parser cannot read is a fault of its own.
inline QStringList moreActive(const QString &stored, const QString &written) {
    if (written == stored)
        return {};
    return beyondStored(stored, activeContent(written), false);
}

} // namespace zidurez::testing
