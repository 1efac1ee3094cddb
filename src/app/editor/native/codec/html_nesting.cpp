#include "app/editor/native/codec/html_nesting.h"

#include <QStringView>

#include <vector>

namespace zidurez {

namespace {

bool oneOf(QStringView name, std::initializer_list<QStringView> names) {
    for (QStringView n : names) {
        if (name == n)
            return true;
    }
    return false;
}

// Elements that never hold anything: they add no depth.
bool voidElement(QStringView name) {
    return oneOf(name, {u"area", u"base", u"basefont", u"bgsound", u"br", u"col", u"embed", u"frame", u"hr",
                        u"img", u"input", u"keygen", u"link", u"meta", u"param", u"source", u"track", u"wbr"});
}

// Elements whose content is not markup: it runs to their end tag.
bool rawTextElement(QStringView name) {
    return oneOf(name, {u"script", u"style", u"xmp", u"iframe", u"noembed", u"noframes", u"textarea", u"title"});
}

// Raw text that is text to a reader (the rest is code).
bool textualRawText(QStringView name) { return name == u"textarea" || name == u"title"; }

// Elements a start tag of the same name closes (their end tags may be left out).
bool closedBySibling(QStringView name) {
    return oneOf(name, {u"p", u"li", u"dt", u"dd", u"option", u"tr", u"td", u"th", u"rb", u"rt", u"rp"});
}

// Elements whose dropped tags leave a space, so the words on both sides stay apart.
bool blockElement(QStringView name) {
    return oneOf(name, {u"address", u"article", u"aside", u"blockquote", u"dd", u"details", u"div", u"dl", u"dt",
                        u"figure", u"footer", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"header", u"li", u"main",
                        u"nav", u"ol", u"p", u"pre", u"section", u"table", u"td", u"th", u"tr", u"ul"});
}

bool htmlSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

bool asciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

} // namespace

BoundedHtml boundHtmlNesting(const QString &html, int maxDepth) {
    // Fewer tags than the bound allows cannot nest past it.
    if (html.count(u'<') <= maxDepth)
        return {html, false};
    const QChar *s = html.constData();
    const qsizetype n = html.size();
    QString out;
    out.reserve(n);
    std::vector<QString> open; // the kept elements still open, innermost last; never longer than maxDepth
    qsizetype deeper = 0;      // elements opened past the bound and not closed yet
    bool flattened = false;
    qsizetype copied = 0; // everything before it is in `out` or dropped
    const auto drop = [&](qsizetype from, qsizetype to, QStringView replacement) {
        out.append(QStringView(s + copied, from - copied));
        out.append(replacement);
        copied = to;
        flattened = true;
    };
    // Where the raw text of `name` that starts at `from` ends: the start of its end tag, or the end.
    const auto rawTextEnd = [&](qsizetype from, const QString &name) {
        const QString closing = QStringLiteral("</") + name;
        for (qsizetype at = html.indexOf(closing, from, Qt::CaseInsensitive); at >= 0;
             at = html.indexOf(closing, at + 1, Qt::CaseInsensitive)) {
            const qsizetype after = at + closing.size();
            if (after >= n || htmlSpace(s[after]) || s[after] == u'/' || s[after] == u'>')
                return at;
        }
        return n;
    };

    qsizetype i = 0;
    while (i < n) {
        const qsizetype lt = html.indexOf(u'<', i);
        if (lt < 0)
            break;
        if (QStringView(s + lt, n - lt).startsWith(u"<!--")) {
            const qsizetype end = html.indexOf(QStringLiteral("-->"), lt + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        if (lt + 1 < n && (s[lt + 1] == u'!' || s[lt + 1] == u'?')) {
            const qsizetype end = html.indexOf(u'>', lt + 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        const bool closing = lt + 1 < n && s[lt + 1] == u'/';
        const qsizetype nameStart = lt + (closing ? 2 : 1);
        if (nameStart >= n || !asciiLetter(s[nameStart])) {
            i = lt + 1; // a "<" that starts no tag is text
            continue;
        }
        qsizetype p = nameStart;
        while (p < n && !htmlSpace(s[p]) && s[p] != u'/' && s[p] != u'>')
            ++p;
        const QString name = QStringView(s + nameStart, p - nameStart).toString().toLower();
        // The attributes: a quote opens a value only right after "=" (spaces aside).
        QChar last;
        while (p < n && s[p] != u'>') {
            if ((s[p] == u'"' || s[p] == u'\'') && last == u'=') {
                const qsizetype q = html.indexOf(s[p], p + 1);
                p = q < 0 ? n : q + 1;
                last = QChar();
                continue;
            }
            if (!htmlSpace(s[p]))
                last = s[p];
            ++p;
        }
        const bool selfClosing = p > lt && p < n && s[p - 1] == u'/';
        const qsizetype tagEnd = p < n ? p + 1 : n;
        const QStringView gap = blockElement(name) ? QStringView(u" ") : QStringView();
        i = tagEnd;

        if (closing) {
            if (deeper > 0) {
                --deeper;
                drop(lt, tagEnd, gap);
                continue;
            }
            // Closes the innermost open element of that name, with everything inside it; an end tag
            // that closes nothing is left to the parser, which ignores it.
            for (auto it = open.rbegin(); it != open.rend(); ++it) {
                if (*it == name) {
                    open.erase(std::next(it).base(), open.end());
                    break;
                }
            }
            continue;
        }
        if (voidElement(name) || selfClosing)
            continue;
        if (deeper == 0 && !open.empty() && open.back() == name && closedBySibling(name))
            open.pop_back();
        const bool raw = rawTextElement(name);
        if (deeper > 0 || int(open.size()) >= maxDepth) {
            if (raw) {
                // The element goes whole, its end tag included; only a reader's text stays.
                const qsizetype end = rawTextEnd(tagEnd, name);
                const qsizetype close = end < n ? html.indexOf(u'>', end) : -1;
                const qsizetype after = close < 0 ? n : close + 1;
                if (textualRawText(name)) {
                    // Its text, written so that it reads back as text.
                    drop(lt, end, gap);
                    out.append(QStringView(s + tagEnd, end - tagEnd).toString().replace(u'<', QStringLiteral("&lt;")));
                    drop(end, after, gap);
                } else {
                    drop(lt, after, gap);
                }
                i = after;
                continue;
            }
            ++deeper;
            drop(lt, tagEnd, gap);
            continue;
        }
        open.push_back(name);
        if (raw)
            i = rawTextEnd(tagEnd, name); // its content is no markup: the end tag closes it as usual
    }
    if (!flattened)
        return {html, false};
    out.append(QStringView(s + copied, n - copied));
    return {out, true};
}

} // namespace zidurez
