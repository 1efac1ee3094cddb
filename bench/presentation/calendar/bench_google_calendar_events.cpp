// The Google events of a six-week month grid spread over its days: 2,000 events (all-day ones over
// several days, timed ones with and without an offset) against a reference pass that only reads each
// event's start and end, measured in the same run.

#include "app/core/date_time.h"
#include "app/features/google_calendar_repository.h"
#include "app/presentation/calendar/google_calendar_events.h"
#include "support/ratio_reporter.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace zidurez;

namespace {

// Builds a fixed list of 2,000 events on first use and hands that same list to two benchmarks. One
// parses both date strings of each event and adds up the instants; the other has googleEventsByDay
// spread the events over the days of the grid. main gathers the times in one reporter and prints
// the second relative to the first, with 3 as the goal.
QList<GoogleCalendarEvent> sixWeeksOfEvents() {
    QList<GoogleCalendarEvent> out;
    const QDate first(2025, 2, 24);
    for (int i = 0; i < 2000; ++i) {
        const QDate day = first.addDays(i % 42);
        Json json = {{"id", "e" + std::to_string(i)}, {"calendarId", "c"}, {"title", "Event " + std::to_string(i)}};
        // Each fifth event is all-day, with an end key one to four days after its start: i = 15
        // starts on 2025-03-11 and has 2025-03-15 as its end.
        if (i % 5 == 0) {
            json["allDay"] = true;
            json["start"] = googleDayKey(day).toStdString();
            json["end"] = googleDayKey(day.addDays(1 + i % 4)).toStdString();
        } else {
            // Start hours run from 06 to 19, so i = 1 gives 2025-02-25T07:15:00Z. Even a 19:15Z
            // start stays before the shared 21:45Z end.
            const QString at = googleDayKey(day) + QStringLiteral("T%1:15:00").arg(6 + i % 14, 2, 10, QLatin1Char('0'));
            json["start"] = (at + (i % 2 ? QStringLiteral("Z") : QStringLiteral("+05:00"))).toStdString();
            json["end"] = (googleDayKey(day) + QStringLiteral("T21:45:00Z")).toStdString();
        }
        out.append(*GoogleCalendarEvent::tryParse(json));
    }
    return out;
}

const QList<GoogleCalendarEvent> &events() {
    static const QList<GoogleCalendarEvent> all = sixWeeksOfEvents();
    return all;
}

void BM_ReadStartsAndEnds(benchmark::State &state) {
    for (auto _ : state) {
        qint64 sum = 0;
        for (const GoogleCalendarEvent &e : events()) {
            const auto start = DateTime::tryParse(e.start);
            const auto end = DateTime::tryParse(e.end);
            // A string that does not parse adds 0, so the pass goes on to the next event.
            sum += (start ? start->microsecondsSinceEpoch() : 0) + (end ? end->microsecondsSinceEpoch() : 0);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadStartsAndEnds)->Unit(benchmark::kMillisecond);

void BM_ByDaySixWeeks(benchmark::State &state) {
    for (auto _ : state) {
        // The two keys lie 42 days apart, matching the i % 42 spread of the start days.
        auto days = googleEventsByDay(events(), QStringLiteral("2025-02-24"), QStringLiteral("2025-04-07"));
        benchmark::DoNotOptimize(days);
    }
}
BENCHMARK(BM_ByDaySixWeeks)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    zidurez::bench::RatioReporter reporter;
    ::benchmark::RunSpecifiedBenchmarks(&reporter);
    zidurez::bench::printRatio(reporter.times, "ratio", "BM_ByDaySixWeeks", "BM_ReadStartsAndEnds", 3);
    ::benchmark::Shutdown();
    return 0;
}
