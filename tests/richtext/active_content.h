#pragma once

// The system's HTML5 parser's tree as the tests and the fuzz targets judge it: its nodes and depth,
// and what a browser would run, load or embed of stored HTML as the parser reads it, the judge
// that a written form is no more active than the text it was written from.

#include "app/editor/native/codec/html_tree.h"

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include <gumbo.h>

namespace zidurez::testing {

// The element's name as the parser keeps it: its own for an element it has no tag for.
inline QString gumboTagName(const GumboElement &e) {
    if (e.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromUtf8(gumbo_normalized_tagname(e.tag));
    GumboStringPiece piece = e.original_tag;
    gumbo_tag_from_original_text(&piece);
    return QString::fromUtf8(piece.data, qsizetype(piece.length)).toLower();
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

// `root` and every element below it, in document order, with its tag name and its attributes as
// (name, value) pairs, names in lower case.
inline void forEachGumboElement(const GumboNode *root, const std::function<void(const QString &, const HAttrs &)> &visit) {
    forEachGumboNode(root, [&visit](const GumboNode *node) {
        if (!gumboElement(node))
            return;
        const GumboElement &e = node->v.element;
        HAttrs attrs;
        for (unsigned i = 0; i < e.attributes.length; ++i) {
            const auto *a = static_cast<const GumboAttribute *>(e.attributes.data[i]);
            attrs.append({QString::fromUtf8(a->name).toLower(), QString::fromUtf8(a->value)});
        }
        visit(gumboTagName(e), attrs);
    });
}

// Every element of `html` read as a document's body, as a browser reads it.
inline void forEachElement(const QString &html, const std::function<void(const QString &, const HAttrs &)> &visit) {
    const QByteArray utf8 = QByteArrayLiteral("<body>") + html.toUtf8();
    GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size()));
    forEachGumboElement(output->root, visit);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
}

// What of `root` and the elements below it a browser would run, load or embed: script, frame, object and
// embed elements, event handler attributes and javascript:/data: addresses, sorted.
inline QStringList activeBelow(const GumboNode *root) {
    static const QSet<QString> activeTags = {"script", "iframe", "frame", "object", "embed"};
    static const QSet<QString> addresses = {"href", "src", "data", "action", "formaction", "srcdoc"};
    static const QRegularExpression controls(QStringLiteral("[\\x00-\\x20]"));
    QStringList out;
    forEachGumboElement(root, [&out](const QString &tag, const HAttrs &attrs) {
        if (activeTags.contains(tag))
            out << tag;
        for (const auto &[name, value] : attrs) {
            const QString bare = QString(value).remove(controls);
            if (name.startsWith(QLatin1String("on")) ||
                (addresses.contains(name) && (bare.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive) ||
                                              bare.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))))
                out << tag + u' ' + name + u'=' + value;
        }
    });
    out.sort();
    return out;
}

// What a browser reading `html` as its page's body would run, load or embed.
inline QStringList activeContent(const QString &html) {
    const QByteArray utf8 = QByteArrayLiteral("<body>") + html.toUtf8();
    GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size()));
    QStringList out = activeBelow(output->root);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return out;
}

// What `written` has that `have` has not (each occurrence counted).
inline QStringList extraActive(QStringList have, const QStringList &written) {
    QStringList extra;
    for (const QString &item : written)
        if (!have.removeOne(item))
            extra << item;
    return extra;
}

// What `written` has active that `stored` has not.
inline QStringList moreActive(const QString &stored, const QString &written) {
    return extraActive(activeContent(stored), activeContent(written));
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

} // namespace zidurez::testing
