#pragma once

// The tests of one folder are compiled into one executable (see zid_test in
// cmake/ZidurezTargets.cmake); this header comes before each of their sources. QTEST_MAIN and
// QTEST_GUILESS_MAIN then register the test under the name of its source file instead of defining
// main(), and the executable's main() (test_main.cpp) runs the one test it is named, alone in its
// process, with the application object the test asked for.

#include <QtTest/QtTest>

#include <QByteArray>

#include <map>

namespace zidurez::test {

using TestEntry = int (*)(int argc, char **argv);

inline std::map<QByteArray, TestEntry> &registeredTests() {
    static std::map<QByteArray, TestEntry> tests;
    return tests;
}

// `sourcePath` is the test's __FILE__: "…/tst_column_ops.cpp" registers "tst_column_ops".
inline bool registerTest(const char *sourcePath, TestEntry entry) {
    QByteArray name(sourcePath);
    name = name.mid(name.lastIndexOf('/') + 1);
    if (const qsizetype dot = name.lastIndexOf('.'); dot > 0)
        name.truncate(dot);
    registeredTests().emplace(name, entry);
    return true;
}

} // namespace zidurez::test

#define ZID_TEST_CONCAT_(a, b) a##b
#define ZID_TEST_CONCAT(a, b) ZID_TEST_CONCAT_(a, b)

// The body is Qt Test's own main(), as a function the registry can call.
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                               \
    static const bool ZID_TEST_CONCAT(zidTestRegistered, __COUNTER__) =                                    \
        ::zidurez::test::registerTest(__FILE__, [](int argc, char **argv) -> int {                          \
            TESTLIB_SELFCOVERAGE_START(#TestObject)                                                       \
            QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                            \
            __VA_ARGS__                                                                                   \
            TestObject tc;                                                                                \
            QTEST_SET_MAIN_SOURCE_PATH                                                                    \
            return QTest::qExec(&tc, argc, argv);                                                         \
        });
