#pragma once

#include <QString>
#include <QStringView>

namespace zidurez {

// HTML names (tags, end tags, attribute names, the ends of raw text) fold as the tokenizer folds
// them: A-Z to a-z and nothing else. QString::toLower() and Qt::CaseInsensitive also fold letters
// such as U+212A KELVIN SIGN to "k", U+017F LATIN SMALL LETTER LONG S to "s" and U+0130 to "i",
// so "<linK>" would read as a link that no browser sees. Every name read from stored HTML, or
// compared with one, goes through these.

constexpr char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// `name` with A-Z lowered; anything else as it is.
inline QString asciiLowered(QStringView name) {
    qsizetype first = 0;
    while (first < name.size() && asciiLower(name[first].unicode()) == name[first].unicode())
        ++first;
    if (first == name.size())
        return name.toString();
    QString out = name.toString();
    QChar *data = out.data();
    for (qsizetype i = first; i < out.size(); ++i)
        data[i] = QChar(asciiLower(data[i].unicode()));
    return out;
}

// The same for a name already held in a string: one already in lower case is shared, not copied
// (the parsers give nearly every tag and attribute name so).
inline bool isAsciiLowerCase(QStringView name) {
    for (const QChar c : name)
        if (asciiLower(c.unicode()) != c.unicode())
            return false;
    return true;
}
inline QString asciiLowered(const QString &name) {
    return isAsciiLowerCase(name) ? name : asciiLowered(QStringView(name));
}

// Whether `a` and `b` are the same name, ASCII letters in either case.
inline bool sameHtmlName(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i].unicode()) != asciiLower(b[i].unicode()))
            return false;
    return true;
}

// Whether `text` starts with `prefix`, ASCII letters in either case.
inline bool startsWithHtmlName(QStringView text, QStringView prefix) {
    return text.size() >= prefix.size() && sameHtmlName(text.first(prefix.size()), prefix);
}

inline bool startsWithHtmlName(QStringView text, QLatin1StringView prefix) {
    if (text.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (asciiLower(text[i].unicode()) != asciiLower(char16_t(uchar(prefix[i].toLatin1()))))
            return false;
    return true;
}

// Whether `text` ends with `suffix`, ASCII letters in either case.
inline bool endsWithHtmlName(QStringView text, QStringView suffix) {
    return text.size() >= suffix.size() && sameHtmlName(text.last(suffix.size()), suffix);
}

// Whether `text` holds `needle` anywhere, ASCII letters in either case.
inline bool containsHtmlName(QStringView text, QStringView needle) {
    for (qsizetype i = 0; i + needle.size() <= text.size(); ++i)
        if (sameHtmlName(text.sliced(i, needle.size()), needle))
            return true;
    return false;
}

} // namespace zidurez
