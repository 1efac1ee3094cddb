// main() of a folder's test executable: `zid_tests_<folder> <test> [Qt Test options]` runs one test.

#include "test_entry.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    const auto &tests = zidurez::test::registeredTests();
    const auto found = argc > 1 ? tests.find(QByteArray(argv[1])) : tests.end();
    if (found == tests.end()) {
        std::fprintf(stderr, "usage: %s <test> [Qt Test options]\ntests:", argv[0]);
        for (const auto &test : tests)
            std::fprintf(stderr, " %s", test.first.constData());
        std::fprintf(stderr, "\n");
        return 2;
    }
    // The test sees the command line it had as an executable of its own: the program path ends in
    // its name, which names the application (and so its settings and data folders), then its options.
    std::string program = argv[0];
    program = program.substr(0, program.rfind('/') + 1) + argv[1];
    std::vector<char *> args{program.data()};
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    return found->second(int(args.size()) - 1, args.data());
}
