/*
 * Cuts, joins, marks and compares the inline content of a text block, using offsets that match the
 * text its field shows. sliceInlines does the cutting, and replaceInlines joins two slices around
 * new content. The mark functions go through mapRange, which slices, transforms and splices back.
 * diffText and inlinesFromTyped serve the other direction, from changed field text to inlines.
 */
#include "app/editor/native/engine/inline_ops.h"

#include <algorithm>
#include <functional>

namespace zidurez {

namespace {

bool isText(const InlinePtr &in) { return in->kind() == InlineKind::text; }

const TextInline &asText(const InlinePtr &in) { return static_cast<const TextInline &>(*in); }

bool hasMarkType(const Marks &marks, MarkType type) {
    return std::any_of(marks.begin(), marks.end(), [type](const Mark &m) { return m.type() == type; });
}

Marks withoutType(const Marks &marks, MarkType type) {
    Marks out;
    for (const Mark &m : marks)
        if (m.type() != type)
            out.append(m);
    return out;
}

// Cutting first means the transform sees only what lies in the range. The pieces are not merged
// again here: bolding [1, 3) of one inline "abcd" leaves "a", "bc" and "d".
Inlines mapRange(const Inlines &inlines, qint64 start, qint64 end,
                 const std::function<InlinePtr(const InlinePtr &)> &transform) {
    const Inlines slice = sliceInlines(inlines, start, end);
    Inlines mapped;
    mapped.reserve(slice.size());
    for (const InlinePtr &in : slice)
        mapped.append(transform(in));
    return replaceInlines(inlines, start, end, mapped);
}

} // namespace

qint64 inlinesLength(const Inlines &inlines) {
    qint64 n = 0;
    for (const InlinePtr &in : inlines)
        n += in->length();
    return n;
}

// Each inline must add exactly as many code units as its length(), or field offsets and inline
// offsets drift apart.
QString inlineText(const Inlines &inlines) {
    QString s;
    for (const InlinePtr &in : inlines) {
        switch (in->kind()) {
        case InlineKind::text: s += asText(in).text(); break;
        case InlineKind::hardBreak: s += QLatin1Char('\n'); break;
        case InlineKind::mention:
        case InlineKind::opaque: s += QChar(kObjectReplacement); break;
        }
    }
    return s;
}

Inlines sliceInlines(const Inlines &inlines, qint64 start, std::optional<qint64> endArg) {
    const qint64 total = inlinesLength(inlines);
    // The end is clamped before the start, so that the start's upper limit is already valid and
    // start never exceeds end.
    const qint64 end = std::clamp<qint64>(endArg.value_or(total), 0, total);
    start = std::clamp<qint64>(start, 0, end);
    if (start == 0 && end == total)
        return inlines;
    Inlines out;
    qint64 o = 0;
    for (const InlinePtr &in : inlines) {
        const qint64 len = in->length();
        if (o + len > start && o < end) {
            if (isText(in)) {
                // Field offsets become offsets inside this inline. With "hello" beginning at 3 and
                // the range [5, 7), from is 2 and to is 4, which keeps "ll".
                const qint64 from = o >= start ? 0 : start - o;
                const qint64 to = end >= o + len ? len : end - o;
                out.append(asText(in).withText(asText(in).text().mid(from, to - from)));
            } else {
                // Other inlines count as one and cannot be cut, so an overlapping one is kept
                // whole.
                out.append(in);
            }
        }
        o += len;
        if (o >= end && o > start)
            break;
    }
    return out;
}

// Equal start and end make a pure insertion. The start must not lie after the end, because the
// stretch between them would then appear in both slices.
Inlines replaceInlines(const Inlines &inlines, qint64 start, qint64 end, const Inlines &replacement) {
    Inlines out = sliceInlines(inlines, 0, start);
    out.detach();
    out.append(replacement);
    out.append(sliceInlines(inlines, end));
    return out;
}

Inlines addMark(const Inlines &inlines, qint64 start, qint64 end, const Mark &mark) {
    return mapRange(inlines, start, end, [&mark](const InlinePtr &in) -> InlinePtr {
        if (!isText(in) && mark.type() != MarkType::textStyle)
            return in;
        // An older mark of the same type goes first, so a new link or colour replaces the previous
        // one instead of joining it.
        Marks marks = withoutType(in->marks(), mark.type());
        marks.append(mark);
        return in->withMarks(marks);
    });
}

Inlines removeMark(const Inlines &inlines, qint64 start, qint64 end, MarkType type) {
    return mapRange(inlines, start, end, [type](const InlinePtr &in) -> InlinePtr {
        if (!hasMarkType(in->marks(), type))
            return in;
        return in->withMarks(withoutType(in->marks(), type));
    });
}

// An empty range answers for the caret, with the marks typing would get there. Otherwise all text
// in the range must carry the type; chips and breaks are skipped, and a range without text gives
// false.
bool rangeHasMark(const Inlines &inlines, qint64 start, qint64 end, MarkType type) {
    if (start >= end)
        return hasMarkType(marksAt(inlines, start), type);
    bool any = false;
    for (const InlinePtr &in : sliceInlines(inlines, start, end)) {
        if (!isText(in))
            continue;
        if (!hasMarkType(in->marks(), type))
            return false;
        any = true;
    }
    return any;
}

Marks marksAt(const Inlines &inlines, qint64 offset) {
    if (inlines.isEmpty())
        return {};
    offset = std::clamp<qint64>(offset, 0, inlinesLength(inlines));
    const Inline *before = nullptr;
    const Inline *after = nullptr;
    qint64 o = 0;
    for (const InlinePtr &in : inlines) {
        const qint64 len = in->length();
        // "before" is the inline ending at or spanning the offset, "after" the one starting at or
        // spanning it. Both are the same inline only when the offset is strictly inside it.
        if (o < offset && offset <= o + len)
            before = in.get();
        if (!after && o <= offset && offset < o + len)
            after = in.get();
        o += len;
    }
    // The left neighbour wins: at offset 2 between a bold "ab" and a plain "cd", typing continues
    // in bold. At offset 0 only the right neighbour exists.
    const Inline *deciding = before ? before : after;
    if (!deciding || deciding->kind() != InlineKind::text)
        return {};
    if (!hasMarkType(deciding->marks(), MarkType::link))
        return deciding->marks();
    if (before && before == after)
        return deciding->marks();
    // At either edge of a link the other marks go on but the link does not.
    return withoutType(deciding->marks(), MarkType::link);
}

std::optional<Mark> markInRange(const Inlines &inlines, qint64 start, qint64 end) {
    // A caret is widened by one position on both sides, so that a link it merely touches is found.
    const Inlines slice = start < end ? sliceInlines(inlines, start, end)
                                      : sliceInlines(inlines, std::max<qint64>(0, start - 1), start + 1);
    for (const InlinePtr &in : slice)
        for (const Mark &m : in->marks())
            if (m.type() == MarkType::link)
                return m;
    return std::nullopt;
}

Inlines inlinesFromTyped(const QString &text, const Marks &marks) {
    Inlines out;
    QString run;
    auto flush = [&] {
        if (!run.isEmpty())
            out.append(TextInline::make(run, marks));
        run.clear();
    };
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            flush();
            out.append(HardBreakInline::make());
        } else if (c.unicode() != kObjectReplacement) {
            run.append(c);
        }
    }
    flush();
    return out;
}

TextDiff diffText(const QString &oldText, const QString &newText) {
    const qint64 oldLen = oldText.size();
    const qint64 newLen = newText.size();
    const qint64 m = std::min(oldLen, newLen);
    qint64 p = 0;
    while (p < m && oldText.at(p) == newText.at(p))
        ++p;
    qint64 s = 0;
    // The suffix may not reach into the prefix, which matters for repeated characters: "aa" to
    // "aaa" has prefix 2 and suffix 0, an insertion of "a" at 2.
    while (s < m - p && oldText.at(oldLen - 1 - s) == newText.at(newLen - 1 - s))
        ++s;
    // Two emoji can share their first half and differ in the second. The prefix then ends inside
    // the pair, and stepping back makes the whole character count as changed. The suffix is
    // shortened below for the same reason.
    if (p > 0 && p < oldLen && oldText.at(p).isLowSurrogate())
        --p;
    while (s > 0 && oldText.at(oldLen - s).isLowSurrogate())
        --s;
    s = std::min(s, std::min(oldLen - p, newLen - p));
    return {p, oldLen - s, newText.mid(p, newLen - s - p)};
}

} // namespace zidurez
