#pragma once

// What the fuzz targets share: the input as text, and a check that stops the run with the input
// and what went wrong, so that libFuzzer keeps the input and a replay names the fault.

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace zidurez::fuzzing {

// The bound the fuzz targets are built with (ZIDUREZ_FUZZ_HTML_NESTING): low, so that short
// inputs reach it.
inline constexpr int kNesting = ZIDUREZ_FUZZ_HTML_NESTING;

inline QString inputText(const uint8_t *data, size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline void require(bool holds, const char *what, const QString &detail = {}) {
    if (holds)
        return;
    // A NUL in the detail would end the printed text there.
    QString shown = detail;
    shown.replace(QChar(u'\0'), QStringLiteral("\\0"));
    std::fprintf(stderr, "fuzz check failed: %s\n%s\n", what, qPrintable(shown));
    std::abort();
}

} // namespace zidurez::fuzzing
