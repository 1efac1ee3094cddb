#pragma once

// Stored HTML whose active content (scripts, event handlers, script URLs, frames and plugins) a
// browser reads as inert text or not at all, while a parser that never leaves SVG or MathML reads
// it as live markup: a codec judging its written form by such a parser would write the live form.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace zidurez::testing {

inline QList<QPair<QString, QString>> hostileStoredHtml() {
    const QString img = QStringLiteral("<img src=x onerror=alert(1)>");
    const QList<QPair<QString, QString>> payloads = {
        {QStringLiteral("img onerror"), img},
        {QStringLiteral("iframe javascript"), QStringLiteral("<iframe src=\"javascript:alert(1)\"></iframe>")},
        {QStringLiteral("a javascript"), QStringLiteral("<a href=\"javascript:alert(1)\">x</a>")},
        {QStringLiteral("script"), QStringLiteral("<script>alert(1)</script>")},
        {QStringLiteral("object javascript"), QStringLiteral("<object data=\"javascript:alert(1)\"></object>")},
    };
    const QStringList rawText = {QStringLiteral("style"), QStringLiteral("textarea"), QStringLiteral("xmp"),
                                 QStringLiteral("iframe"), QStringLiteral("noembed"), QStringLiteral("noframes"),
                                 QStringLiteral("title")};
    const QStringList breakers = {QStringLiteral("p"), QStringLiteral("b"), QStringLiteral("div"), QStringLiteral("ul"),
                                  QStringLiteral("table"), QStringLiteral("h1"), QStringLiteral("em"),
                                  QStringLiteral("s"), QStringLiteral("font color=x")};
    QList<QPair<QString, QString>> out;
    // An HTML start tag leaves the foreign element; the raw text element after it swallows the
    // payload as text. The foreign parse keeps both inside the SVG element and the payload live.
    for (const QString &raw : rawText)
        for (const auto &[name, payload] : payloads)
            out.append({QStringLiteral("svg p %1, %2").arg(raw, name),
                        QStringLiteral("<svg><p><%1></p>%2").arg(raw, payload)});
    for (const QString &breaker : breakers) {
        const QString tag = breaker.section(u' ', 0, 0);
        out.append({QStringLiteral("svg %1 style").arg(tag), QStringLiteral("<svg><%1><style></%2>%3").arg(breaker, tag, img)});
    }
    for (const QString &raw : rawText)
        out.append({QStringLiteral("math p %1").arg(raw), QStringLiteral("<math><p><%1></p>%2").arg(raw, img)});
    out.append({QStringLiteral("after text in a paragraph"), QStringLiteral("<p>a<svg><p><style></p>%1").arg(img)});
    out.append({QStringLiteral("in a list item"), QStringLiteral("<ul><li><svg><p><style></p>%1").arg(img)});
    out.append({QStringLiteral("closed svg, later blocks"),
                QStringLiteral("<svg><p><style></svg><p>b</p><p>%1</p>").arg(img)});
    out.append({QStringLiteral("svg inside an mtext"), QStringLiteral("<math><mtext><svg><p><style></p>%1").arg(img)});
    out.append({QStringLiteral("html integration point"),
                QStringLiteral("<svg><desc><svg><div><textarea></div>%1</textarea>").arg(img)});
    out.append({QStringLiteral("link in a breaking svg"),
                QStringLiteral("<p><svg><b><title></b><a href=\"javascript:alert(1)\">x</a></title></svg></p>")});
    out.append({QStringLiteral("in a table cell"),
                QStringLiteral("<table><tbody><tr><td><svg><p><style></p>%1</td></tr></tbody></table>").arg(img)});
    // End tags a browser takes out of foreign content too.
    out.append({QStringLiteral("end p in svg"), QStringLiteral("<svg></p><style></svg>%1").arg(img)});
    out.append({QStringLiteral("end br in math"), QStringLiteral("<math></br><textarea></math>%1").arg(img)});
    out.append({QStringLiteral("end p in svg, then a paragraph"),
                QStringLiteral("<svg><g></p><style></g></svg><p>a</p><p>%1</p>").arg(img)});
    out.append({QStringLiteral("noscript attribute"),
                QStringLiteral("<noscript><p title=\"</noscript>%1\"></p></noscript>").arg(img)});
    return out;
}

} // namespace zidurez::testing
