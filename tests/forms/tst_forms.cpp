// One executable for the forms and the quick-open palette: each part runs its own test class.

#include <QApplication>

int runEntityFormTests(int argc, char **argv);
int runTaskFormTests(int argc, char **argv);
int runQuickOpenTests(int argc, char **argv);

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    int failures = 0;
    failures += runEntityFormTests(argc, argv);
    failures += runTaskFormTests(argc, argv);
    failures += runQuickOpenTests(argc, argv);
    return failures;
}
