// The roles-and-people tab of the group settings with 300 people and 30 roles: one rule change
// until the layout settles, against resolving and summarising the 300 people alone, in the same run.

#include "app/core/detach.h"
#include "app/l10n/app_localizations.h"
#include "app/presentation/governance/group_governance_dialogs.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/startup.h"
#include "app/state/group_scopes.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_environment.h"
#include "support/finish_task.h"
#include "support/offscreen_main.h"
#include "support/ratio_reporter.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>

using namespace zidurez;
using zidurez::bench::finish;

namespace {

// Times single rule changes in an open group dialog and sets them against resolving the rules of
// the same people without any widgets. One document built in memory feeds both sides: the rig
// loads it into the dialog, and the reference reads its config and statuses directly. The two
// change benchmarks share that dialog, so each starts from the state the last one left. After each
// change the layout is settled inside the timing: three rounds, because handling one event can
// post another, with deferred deletions sent explicitly since processEvents alone can leave them
// waiting.
void settleLayout() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// 300 people, 30 roles (each person holding two), status rules on in targets mode.
Json governanceDocument() {
    Json roles = Json::array();
    // Varies the rules by index so that roles differ when combined. Role r7 is an editor, is not
    // limited to its own tasks and names status s1 (7 % 6). The 6 has to match the number of
    // statuses created below.
    for (int r = 0; r < 30; ++r)
        roles.push_back(Json{{"id", "r" + std::to_string(r)}, {"name", "Role " + std::to_string(r)},
                             {"rules", Json{{"role", r % 2 ? "editor" : "commenter"},
                                            {"editOwnTasksOnly", r % 3 == 0},
                                            {"states", Json{{"s" + std::to_string(r % 6), true}}}}}});
    // The owner is a user but gets no entry in members, so there are 301 users and 300 members.
    Json users = Json::array({Json{{"id", "owner"}, {"name", "Owner"}, {"email", "owner@example.com"}}});
    Json members = Json::array();
    for (int u = 0; u < 300; ++u) {
        const std::string id = "u" + std::to_string(u);
        users.push_back(Json{{"id", id}, {"name", "Person " + std::to_string(u)}, {"email", id + "@example.com"}});
        // Person u4 holds r4 and r28 and has no override. Person u5 gets r5 from both formulas, as
        // does every multiple of five with its own role, and those same people carry the
        // viewOwnTasksOnly override.
        members.push_back(Json{{"userId", id},
                               {"roleIds", Json::array({"r" + std::to_string(u % 30), "r" + std::to_string((u * 7) % 30)})},
                               {"overrides", u % 5 ? Json::object() : Json{{"viewOwnTasksOnly", true}}}});
    }
    Json statuses = Json::array();
    // Two statuses fall in each category: s0 and s1 pending, s2 and s3 in progress, s4 and s5
    // completed.
    for (int s = 0; s < 6; ++s)
        statuses.push_back(Json{{"id", "s" + std::to_string(s)}, {"name", "Status " + std::to_string(s)},
                                {"category", s < 2 ? "pending" : s < 4 ? "in_progress" : "completed"}});
    return Json{{"revision", 1},
                {"canManage", true},
                {"ownerId", "owner"},
                {"canDelegateLifecycle", true},
                {"users", users},
                {"statuses", statuses},
                {"sprints", Json::array({Json{{"id", "sp1"}, {"name", "Sprint 1"}}})},
                {"advancedPermissions", Json{{"enabled", true}}},
                {"config", Json{{"defaults", Json{{"role", "viewer"}}},
                                {"roles", roles},
                                {"members", members},
                                {"statusEnabled", true},
                                {"statusMode", "targets"}}}};
}

// Member order matters here. Members are destroyed from last to first, so the window and the
// dialog inside it go before the context they use, and the preferences folder goes last.
struct GovernanceBench {
    QTemporaryDir prefs;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Owned by the window, its parent, so it is never deleted here.
    GroupConfigDialog *dialog = nullptr;
    Json document = governanceDocument();

    GovernanceBench() {
        AppContext::Options options;
        options.prefsRoot = prefs.path();
        context = std::make_unique<AppContext>(nullptr, options);
        context->setController(finish(createZidurezController(context.get(), StartupOptions{})), true);
        ZidurezController &controller = *context->controller();
        // Login has to finish before the groups are read below.
        finish(controller.login(QString(), QString()));
        context->environment().install(window.get());
        window->resize(1100, 900);
        window->show();
        // Falls back to a made-up group when the workspace has none, so that the dialog can always
        // be opened.
        const TaskGroup group = controller.groups().empty() ? TaskGroup::fromJson(Json{{"id", "g"}, {"userId", "x"}, {"title", "G"}})
                                                             : controller.groups()[0];
        dialog = new GroupConfigDialog(&controller, group, window.get());
        dialog->setGeometry(20, 20, 560, 860);
        dialog->show();
        // The demo's own load first, then the document of the benchmark in its place.
        for (int i = 0; i < 50 && dialog->loading(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Comes after the wait so that the demo's load does not replace this document. The wait
        // lasts at most 50 rounds of about 5 ms each.
        dialog->applyLoaded(document, 0, true);
        // Opening the tab and settling it here keeps the first build of the cards out of the
        // timings and out of the build counts.
        dialog->selectTab(QStringLiteral("roles"));
        settleLayout();
    }
};

// A pointer rather than an object, because widgets cannot exist before QApplication does. The
// benchmarks use it without a null check, so the rig must be in place before they run.
GovernanceBench *governance = nullptr;

// The reference: every person's rules resolved and their scope line built.
void BM_ResolveAndSummarise300(benchmark::State &state) {
    // Taken from the rig's own document rather than the dialog's working copy, and copied before
    // the timing starts.
    const Json config = governance->document["config"];
    const Json statuses = governance->document["statuses"];
    const std::shared_ptr<const AppLocalizations> l10n = appLocalizationsFor(Language::english);
    const QHash<QString, QString> sprints{{QStringLiteral("sp1"), QStringLiteral("Sprint 1")}};
    for (auto _ : state) {
        int length = 0;
        for (int u = 0; u < 300; ++u) {
            const Json rules = resolveGroupRules(config, QStringLiteral("u%1").arg(u));
            // Adding up the lengths uses every summary, so none of the work can be optimised away.
            length += int(groupScopeSummary(groupTaskScope(rules), sprints,
                                            allowedStatesSummary(rules, config, statuses, *l10n), *l10n)
                              .size());
        }
        benchmark::DoNotOptimize(length);
    }
}
// A fixed iteration count becomes part of the reported name, as "/iterations:20". Changing it here
// means changing the names looked up in main.
BENCHMARK(BM_ResolveAndSummarise300)->Unit(benchmark::kMillisecond)->Iterations(20);

// One person's exception changed: only that card is built again.
void BM_PersonRuleChange(benchmark::State &state) {
    GroupConfigDialog *dialog = governance->dialog;
    bool on = false;
    const int before = dialog->personCardBuilds();
    int changes = 0;
    for (auto _ : state) {
        // Flipping the value makes each pass a real change instead of writing the same rules
        // again. After 20 passes it is back at false.
        on = !on;
        dialog->_updateMember(QStringLiteral("u150"), Json{{"overrides", Json{{"createTasks", on}, {"editOwnTasksOnly", on}}}});
        settleLayout();
        ++changes;
    }
    // Only builds since the benchmark began are counted: 20 more builds over 20 changes gives 1.
    // The max avoids dividing by zero.
    state.counters["cardsBuiltPerChange"] = double(dialog->personCardBuilds() - before) / std::max(1, changes);
}
BENCHMARK(BM_PersonRuleChange)->Unit(benchmark::kMillisecond)->Iterations(20);

// A default every person without a role of their own inherits: every summary changes.
void BM_DefaultRuleChange(benchmark::State &state) {
    GroupConfigDialog *dialog = governance->dialog;
    bool limited = false;
    const int before = dialog->personCardBuilds();
    int changes = 0;
    for (auto _ : state) {
        limited = !limited;
        // The edited defaults come back through the callback, which stores them in the working
        // copy. Capturing the raw pointer works because the rig keeps the dialog for the whole
        // run.
        dialog->_setRule(dialog->workingCopy()["defaults"], QStringLiteral("viewOwnTasksOnly"), Json(limited),
                         [dialog](Json rules) { dialog->setWorking("defaults", std::move(rules)); });
        settleLayout();
        ++changes;
    }
    state.counters["cardsBuiltPerChange"] = double(dialog->personCardBuilds() - before) / std::max(1, changes);
}
BENCHMARK(BM_DefaultRuleChange)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv) {
    return zidurez::bench::runOffscreenWithRig(argc, argv, governance, [](const zidurez::bench::RatioReporter &reporter) {
        // The reported times are per iteration, so a benchmark of 10 iterations can be divided by
        // one of 20.
        zidurez::bench::printRatio(reporter.times, "person rule change", "BM_PersonRuleChange/iterations:20",
                                   "BM_ResolveAndSummarise300/iterations:20", 5);
        zidurez::bench::printRatio(reporter.times, "default rule change", "BM_DefaultRuleChange/iterations:10",
                                   "BM_ResolveAndSummarise300/iterations:20");
    });
}
