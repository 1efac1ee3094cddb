// One keystroke in the People page's filter over 500 contacts, until the layout has settled, against
// filtering the same contacts and formatting the shown rows' texts in plain code (goal: at most 10).
// The keystrokes go back and forth between a query that keeps about a fifth of the rows and one that
// keeps them all, so each one adds or drops some 400 people; the rows made per keystroke are counted
// (goal: none).

#include "features/crm_vault_rig.h"
#include "presentation/shell_rig.h"

#include "app/presentation/people/crm_page.h"
#include "app/presentation/people/crm_people_screen.h"
#include "app/ui/mv_text_field.h"
#include "support/offscreen_main.h"

#include <QLineEdit>

#include <cstdio>

using namespace zidurez;
using namespace zidurez::test;

namespace {

constexpr int kContacts = 500;
const QString kQueries[2] = {QStringLiteral("person 1"), QStringLiteral("person")};

struct PeopleBench {
    ShellRig shell;
    CrmVaultRig vaultRig;
    std::unique_ptr<CrmVaultController> vault;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    PeopleScreen *screen = nullptr;
    CrmPeopleList *list = nullptr;
    MvTextField *field = nullptr;
    int turn = 0;

    PeopleBench() {
        Json contacts = Json::array();
        for (int i = 0; i < kContacts; ++i) {
            Json c = Json::object();
            c["id"] = QStringLiteral("p%1").arg(i).toStdString();
            c["name"] = QStringLiteral("Person %1 Surname").arg(i).toStdString();
            c["role"] = QStringLiteral("Role %1").arg(i % 7).toStdString();
            c["company"] = QStringLiteral("Company %1").arg(i % 13).toStdString();
            contacts.push_back(c);
        }
        vaultRig.server.setDefaultHandler([this, contacts](const RecordedRequest &r) {
            if (r.path() == "/api/crm/contacts")
                return CrmFakeVaultServer::ok(contacts);
            return vaultRig.vault.answer(r);
        });
        vault = vaultRig.make();
        auto created = vault->create(QStringLiteral("correct horse battery"));
        CrmVaultRig::until([&] { return created.isReady(); });
        shell.context->environment().install(window.get());
        window->resize(900, 760);
        window->show();
        screen = new PeopleScreen(vault.get(), &vaultRig.clock, window.get());
        screen->setGeometry(window->rect());
        screen->show();
        CrmVaultRig::until([&] {
            shell.advance(std::chrono::milliseconds(20));
            return screen->contacts().has_value();
        });
        shell.settle();
        list = qobject_cast<CrmPeopleList *>(screen->body());
        for (MvTextField *candidate : window->findChildren<MvTextField *>(QStringLiteral("crm-people-filter")))
            field = candidate;
        if (!list || !field || list->shownCount() != kContacts)
            std::fprintf(stderr, "the People page did not list the %d contacts\n", kContacts);
    }

    // Types the next query and lets the page settle: the posted layout requests are handled.
    void keystroke() {
        field->lineEdit()->setText(kQueries[turn++ % 2]);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
};

PeopleBench *peopleBench = nullptr;

void BM_FilterPlain(benchmark::State &state) {
    const QList<CrmContact> &contacts = *peopleBench->screen->contacts();
    int turn = 0;
    for (auto _ : state) {
        const QString &query = kQueries[turn++ % 2];
        QStringList lines;
        for (const CrmContact &contact : contacts)
            if (crmContactMatches(contact, query))
                lines.append(contact.name + crmJoin({contact.role.value_or(QString()), contact.company.value_or(QString())}));
        benchmark::DoNotOptimize(lines.size());
    }
}
BENCHMARK(BM_FilterPlain)->Unit(benchmark::kMicrosecond);

double rowsMadePerKeystroke = -1;

void BM_FilterKeystroke(benchmark::State &state) {
    const int before = peopleBench->list->rowsMade();
    for (auto _ : state)
        peopleBench->keystroke();
    rowsMadePerKeystroke = double(peopleBench->list->rowsMade() - before) / double(state.iterations());
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    return zidurez::bench::runOffscreenWithRig(argc, argv, peopleBench, [](const zidurez::bench::RatioReporter &reporter) {
        zidurez::bench::printRatio(reporter.times, "ratio", "BM_FilterKeystroke", "BM_FilterPlain", 10);
        // A keystroke hands the rows in view to other people; it never makes new ones.
        zidurez::bench::printFigure("rows made per keystroke", rowsMadePerKeystroke, "rows", 0);
    });
}
