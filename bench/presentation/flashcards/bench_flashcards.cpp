// The flashcards page over 2,000 cards in 10 decks: building it cold against taking a notification
// of the controller that changes the front of one card, measured in the same run.

#include "app/core/system_clock.h"
#include "app/data/fixture_repository.h"
#include "app/presentation/flashcards/flashcards_screen.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_environment.h"
#include "app/ui/zidurez_palette.h"
#include "support/offscreen_main.h"
#include "support/ratio_reporter.h"

#include <QApplication>
#include <QLayout>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

#include <memory>

using namespace zidurez;

namespace {

// Times FlashcardsScreen over one seeded controller and one window: first making the screen from
// nothing, then letting an open screen take in a new front text for one card. FlashBench holds
// everything the screen needs, and its controller subclass writes the session and data straight
// into inherited fields, so nothing has to be loaded. Both benchmarks reach that rig through the
// flashBench pointer, which has to be set before they run. Each timed step ends with
// processEvents, so work the screen posts for later is counted too.
constexpr int kCards = 2000;
constexpr int kDecks = 10;

class FlashBenchController : public ZidurezController {
public:
    using ZidurezController::ZidurezController;

    // Fills the state without notifying anyone, so it has to run before a screen opens; the
    // FlashBench constructor does that.
    void seed() {
        m_session.user = FixtureZidurezRepository::demoUser();
        m_session.phase = ZidurezPhase::ready;
        m_data.groups = SharedList<TaskGroup>(std::vector<TaskGroup>{
            TaskGroup::fromJson(Json{{"id", "group-1"}, {"userId", "demo-user"}, {"title", "Group"}})});
        std::vector<FlashcardDeck> decks;
        for (int d = 0; d < kDecks; ++d)
            decks.push_back(FlashcardDeck::fromJson(Json{{"id", QStringLiteral("deck-%1").arg(d).toStdString()},
                                                         {"groupId", "group-1"},
                                                         {"title", QStringLiteral("Deck %1").arg(d).toStdString()},
                                                         {"revision", 0},
                                                         {"collaborative", false}}));
        m_data.flashcardDecks = SharedList<FlashcardDeck>(std::move(decks));
        std::vector<FlashcardItem> cards;
        // Cards are dealt to the decks in turn, 200 to each: card 57 goes to deck-7 at position 5,
        // is not due and has an empty hint. As i and i % 10 are both odd or both even, the cards
        // of even-numbered decks are all due and those of odd-numbered decks are not.
        for (int i = 0; i < kCards; ++i)
            cards.push_back(FlashcardItem::fromJson(Json{{"id", QStringLiteral("card-%1").arg(i).toStdString()},
                                                         {"groupId", "group-1"},
                                                         {"deckId", QStringLiteral("deck-%1").arg(i % kDecks).toStdString()},
                                                         {"front", QStringLiteral("Question number %1 of the deck").arg(i).toStdString()},
                                                         {"back", "The answer"},
                                                         {"hint", i % 3 ? "A small hint" : ""},
                                                         {"due", i % 2 == 0},
                                                         {"revision", 0},
                                                         {"position", i / kDecks}}));
        m_data.flashcardItems = SharedList<FlashcardItem>(std::move(cards));
    }

    // Copies the whole card list, replaces one entry and stores the result as a new list, so
    // copying 2,000 cards is part of the measured time. The index must be from 0 to kCards - 1.
    void changeFront(int index, const QString &front) {
        std::vector<FlashcardItem> cards = m_data.flashcardItems.toVector();
        FlashcardItem::Fields f = cards[size_t(index)].fields();
        f.front = front;
        cards[size_t(index)] = FlashcardItem(std::move(f));
        m_data.flashcardItems = SharedList<FlashcardItem>(std::move(cards));
        // Comes after the new list is stored, since listeners that read the data now must find the
        // changed front.
        _notify();
    }
};

struct FlashBench {
    // Declared first because the environment, repository and controller are all given this clock;
    // members are destroyed in reverse order, so it outlives them.
    SystemClock clock;
    MvEnvironment env{clock};
    std::shared_ptr<FixtureZidurezRepository> repo = std::make_shared<FixtureZidurezRepository>(&clock);
    std::unique_ptr<FlashBenchController> controller;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    FlashBench() {
        ZidurezController::Options options;
        options.clock = &clock;
        controller = std::make_unique<FlashBenchController>(repo, options);
        controller->seed();
        env.install(window.get());
        env.setPalette(zidurezPaletteOrDark(QStringLiteral("light")));
        window->resize(1200, 900);
        window->show();
        QCoreApplication::processEvents();
    }
    // Runs before any member is destroyed, so the repository and clock still exist while the
    // controller shuts down.
    ~FlashBench() { controller->dispose(); }

    FlashcardsScreen *open() {
        auto *screen = new FlashcardsScreen(controller.get(), window.get());
        screen->setGeometry(window->rect());
        screen->show();
        // Lays the screen out at once instead of waiting for a posted request, which puts the
        // layout into the cold time.
        screen->layout()->activate();
        QCoreApplication::processEvents();
        return screen;
    }
};

FlashBench *flashBench = nullptr;

void BM_FlashcardsCold(benchmark::State &state) {
    for (auto _ : state) {
        FlashcardsScreen *screen = flashBench->open();
        // Taking the screen down and handling the events this leaves behind is not timed, and the
        // next round starts with no screen open.
        state.PauseTiming();
        delete screen;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FlashcardsCold)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FlashcardsOneFront(benchmark::State &state) {
    FlashcardsScreen *screen = flashBench->open();
    int round = 0;
    for (auto _ : state) {
        // Steps of 37 visit different cards in different decks: rounds 0, 1 and 2 change cards 0,
        // 37 and 74, in decks 0, 7 and 4. The round number in the text makes each front differ
        // from the one it replaces.
        flashBench->controller->changeFront(round * 37 % kCards, QStringLiteral("Changed front %1").arg(round));
        ++round;
        QCoreApplication::processEvents();
    }
    delete screen;
}
BENCHMARK(BM_FlashcardsOneFront)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv) {
    return zidurez::bench::runOffscreenWithRig(argc, argv, flashBench, [](const zidurez::bench::RatioReporter &reporter) {
        // The names carry the iteration counts because Iterations() adds them to the reported
        // name; a changed count has to be changed here as well.
        zidurez::bench::printRatio(reporter.times, "ratio", "BM_FlashcardsOneFront/iterations:20",
                                   "BM_FlashcardsCold/iterations:5", 0.2);
    });
}
