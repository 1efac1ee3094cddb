#pragma once

// A demo repository on virtual time, and short ways to run its calls and read their refusals.

#include "app/core/errors.h"
#include "app/core/fake_clock.h"
#include "app/data/fixture_repository.h"
#include "app/data/zidurez_exception.h"
#include "support/task_result.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <functional>
#include <memory>

namespace zidurez::test {

// The time the demo's clock shows, as the repository writes it.
inline const QString kNow = QStringLiteral("2026-11-10T09:00:00.000Z");

struct DemoRig {
    FakeClock clock{DateTime::utc(2026, 11, 10, 9)};
    std::unique_ptr<FixtureZidurezRepository> repo = std::make_unique<FixtureZidurezRepository>(&clock);

    // Signs in with the main window's settings (document tags on).
    void signIn() {
        repo->setDocumentTagsEnabled(true);
        run(repo->login(QStringLiteral("a@b.c"), QStringLiteral("x")));
    }
    Workspace workspace() { return run(repo->loadWorkspace()); }

    template <typename T>
    static T run(QCoro::Task<T> task) {
        return takeResult(task);
    }
};

// How a call ended: "" for success, "<status> <message>" for a refusal (and " <code>" when it has
// one), "plain <message>" for an error without a status.
inline QString outcomeOf(const std::function<void()> &call) {
    try {
        call();
        return {};
    } catch (const ZidurezException &e) {
        QString text = QString::number(e.status().value_or(0)) + QLatin1Char(' ') + e.message();
        if (e.code())
            text += QLatin1Char(' ') + *e.code();
        return text;
    } catch (const ZidurezError &e) {
        return QStringLiteral("plain ") + e.message();
    }
}

// The ids of records, in order.
template <typename T>
QStringList idsOf(const std::vector<T> &records) {
    QStringList out;
    for (const T &record : records)
        out << record.id();
    return out;
}

// Two JSON values compared by their canonical text, so a failure shows both.
#define DEMO_JSON(actual, expected) QCOMPARE(zidurez::jsonText(actual), zidurez::jsonText(zidurez::Json(expected)))

// The refusal `call` throws; fails the test when it throws none or another kind.
inline std::optional<ZidurezException> refusalOf(const std::function<void()> &call) {
    try {
        call();
    } catch (const ZidurezException &e) {
        return e;
    } catch (...) {
        return std::nullopt;
    }
    return std::nullopt;
}

// Whether `actual` equals the checked-in file under tests/data/fixtures. On a difference the actual
// text is written to the temporary folder, so that a deliberate change can be reviewed and copied.
inline bool matchesGolden(const QString &goldenPath, const QByteArray &actual, QString *detail) {
    QFile golden(goldenPath);
    if (!golden.open(QIODevice::ReadOnly)) {
        *detail = QStringLiteral("cannot read ") + goldenPath;
        return false;
    }
    if (golden.readAll().trimmed() == actual)
        return true;
    QFile out(QDir::temp().filePath(QFileInfo(goldenPath).completeBaseName() + QStringLiteral(".actual.json")));
    if (out.open(QIODevice::WriteOnly))
        out.write(actual + '\n');
    *detail = QStringLiteral("differs from ") + goldenPath + QStringLiteral("; actual text in ") + out.fileName();
    return false;
}

} // namespace zidurez::test

#define DEMO_GOLDEN(file, actualText)                                                            \
    do {                                                                                        \
        QString detail_;                                                                        \
        QVERIFY2(zidurez::test::matchesGolden(QFINDTESTDATA(file), actualText, &detail_),        \
                 qPrintable(detail_));                                                          \
    } while (false)

// Checks that `call` is refused with `status` and `message`.
#define DEMO_REFUSED(call, expectedStatus, expectedMessage)                                                     \
    do {                                                                                        \
        const auto refusal_ = zidurez::test::refusalOf([&] { call; });                          \
        QVERIFY2(refusal_.has_value(), "expected a refusal");                                   \
        QCOMPARE(refusal_->status(), std::optional<int>(expectedStatus));                               \
        QCOMPARE(refusal_->message(), QString(expectedMessage));                                        \
        QVERIFY(!refusal_->outcomeUnknown());                                                   \
    } while (false)
