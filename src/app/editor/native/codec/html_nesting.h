#pragma once

#include <QString>

namespace zidurez {

// How deep stored HTML may nest before the HTML5 parser sees it. The parser's work grows far faster
// than the depth (twenty thousand nested elements take seconds and gigabytes), and a document of a
// group shared by someone else is enough to bring it.
inline constexpr int kMaxHtmlNesting = 256;

struct BoundedHtml {
    QString html;
    // Some markup was dropped: what is read from `html` is a lossy copy of the source.
    bool flattened = false;
};

// `html` with no element nested deeper than `maxDepth`: the tags of deeper elements are dropped and
// their text kept (the bodies of deeper scripts and styles go with their tags). One pass over the
// text, whatever its shape; HTML within the bound comes back unchanged.
BoundedHtml boundHtmlNesting(const QString &html, int maxDepth = kMaxHtmlNesting);

} // namespace zidurez
