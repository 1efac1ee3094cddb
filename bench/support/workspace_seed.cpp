// Writes the benchmarks' workspace of N tasks as a seed file for a local development server, for a
// run by hand against the same shape the benchmarks measure:
//
//   zid_workspace_seed --tasks 20000 --out /tmp/seed-20k.json
//   <development server> --port 8798 --seed /tmp/seed-20k.json
//
// The built-in accounts stay: sign in as ana@example.com (the owner) or ben@example.com (who may
// edit the first ten groups), password "demo-pass-1".

#include "support/bench_workspace.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    int tasks = 20000;
    QString out;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--tasks") && i + 1 < args.size()) tasks = args[++i].toInt();
        else if (args[i] == QLatin1String("--out") && i + 1 < args.size()) out = args[++i];
        else {
            std::fprintf(stderr, "usage: zid_workspace_seed [--tasks N] --out FILE\n");
            return 2;
        }
    }
    if (out.isEmpty() || tasks < 1) {
        std::fprintf(stderr, "usage: zid_workspace_seed [--tasks N] --out FILE\n");
        return 2;
    }
    zidurez::bench::BenchShape shape;
    shape.tasks = tasks;
    const zidurez::bench::BenchWorkspace workspace = zidurez::bench::makeBenchWorkspace(shape);
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(zidurez::jsonBytes(workspace.seedFile())) < 0 || !file.commit()) {
        std::fprintf(stderr, "zid_workspace_seed: cannot write %s\n", qPrintable(out));
        return 1;
    }
    std::printf("%s: %d tasks, %d groups, %zu documents, %zu notes\n", qPrintable(out), tasks, workspace.groupCount(),
                workspace.rows.documents.size(), workspace.rows.notes.size());
    return 0;
}
