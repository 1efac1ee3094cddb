// The calendar's month view over 2,000 dated tasks against the same month with 100: the month grid
// reads each day's items from one pass, shows at most three chips and four dots a day, and the day
// panel makes the rows that are on screen. Goal: the large month builds in at most twice the time.

#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/calendar/calendar_screen.h"
#include "app/presentation/zidurez_app/startup.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_environment.h"
#include "support/finish_task.h"
#include "support/offscreen_main.h"
#include "support/ratio_reporter.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

using namespace zidurez;
using zidurez::bench::finish;

namespace {


// Replaces the controller's lists as a full load would.
struct CalendarPeek : ZidurezController {
    static void set(ZidurezController &c, std::vector<TaskItem> tasks, std::vector<CalendarItem> items) {
        (c.*(&CalendarPeek::m_data)).tasks = std::move(tasks);
        (c.*(&CalendarPeek::m_data)).calendarItems = std::move(items);
    }
};

struct CalendarBench {
    QTemporaryDir prefs;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    CalendarBench() {
        AppContext::Options options;
        options.prefsRoot = prefs.path();
        context = std::make_unique<AppContext>(nullptr, options);
        context->setController(finish(createZidurezController(context.get(), StartupOptions{})), true);
        finish(controller().login(QString(), QString()));
        context->environment().install(window.get());
        window->resize(1300, 1000);
        window->show();
        QCoreApplication::processEvents();
    }
    ZidurezController &controller() { return *context->controller(); }
    // `count` tasks spread over the 42 days of this month's grid, each with its calendar row.
    void fill(int count) {
        const QString user = controller().user()->id();
        const QDate today = controller().clock().now().toLocal().date();
        const QDate first = QDate(today.year(), today.month(), 1);
        const QDate start = first.addDays(1 - first.dayOfWeek());
        std::vector<TaskItem> tasks;
        std::vector<CalendarItem> items;
        const char *statuses[] = {"pending", "in_progress", "completed"};
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("t%1").arg(i);
            const QString due = start.addDays(i % 42).toString(Qt::ISODate);
            const char *status = statuses[i % 3];
            Json person = {{"id", QStringLiteral("p%1").arg(i % 7).toStdString()},
                           {"name", QStringLiteral("Person %1").arg(i % 7).toStdString()},
                           {"email", QStringLiteral("p%1@example.com").arg(i % 7).toStdString()}};
            tasks.push_back(TaskItem::fromJson(Json{{"id", id.toStdString()}, {"userId", user.toStdString()},
                                                    {"title", QStringLiteral("Task %1").arg(i).toStdString()},
                                                    {"status", status}, {"dueDate", due.toStdString()},
                                                    {"updatedAt", "2026-01-01T00:00:00Z"}}));
            items.push_back(CalendarItem::fromJson(Json{{"id", id.toStdString()}, {"userId", user.toStdString()},
                                                        {"title", QStringLiteral("Task %1").arg(i).toStdString()},
                                                        {"status", status}, {"dueDate", due.toStdString()},
                                                        {"canEdit", true},
                                                        {"assigneeUserIds", Json::array({user.toStdString(), person["id"]})},
                                                        {"assignees", Json::array({person})}}));
        }
        CalendarPeek::set(controller(), std::move(tasks), std::move(items));
        controller().notifyListeners();
        QCoreApplication::processEvents();
    }
};

// The two months, each over a workspace of its own.
struct CalendarMonths {
    CalendarBench small;
    CalendarBench large;
    CalendarMonths() {
        small.fill(100);
        large.fill(2000);
    }
};

CalendarMonths *months = nullptr;

// The month view over `bench`'s tasks, built and shown to its first settled frame; `shown` keeps it
// for the untimed teardown.
void buildMonth(CalendarBench &bench, std::unique_ptr<QWidget> &shown) {
    CalendarScreen::Inputs in;
    in.controller = &bench.controller();
    in.initialMode = QStringLiteral("month");
    shown.reset(new CalendarScreen(std::move(in), bench.window.get()));
    shown->setGeometry(0, 0, 1300, 1000);
    shown->show();
    QCoreApplication::processEvents();
}

// Both months in the same iterations (run one after the other, their ratio moved by a third from run
// to run).
double monthRatio = -1;

void BM_Month2000VsMonth100(benchmark::State &state) {
    std::unique_ptr<QWidget> shown;
    monthRatio = zidurez::bench::timeAgainst(
        state, "month2000", [&] { buildMonth(months->large, shown); }, "month100",
        [&] { buildMonth(months->small, shown); },
        [&] {
            shown.reset();
            QCoreApplication::processEvents();
        });
}
BENCHMARK(BM_Month2000VsMonth100)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv) {
    return zidurez::bench::runOffscreenWithRig(argc, argv, months, [](const zidurez::bench::RatioReporter &) {
        zidurez::bench::printFigure("month of 2,000 tasks / month of 100", monthRatio, "", 2);
    });
}
