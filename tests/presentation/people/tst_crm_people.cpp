// The People screens offscreen over an open vault (fake server over real sockets, real
// cryptography): the People page with its list, filter, tabs and detail stack, the contact form,
// circles, the person profile, the meeting detail, the meeting brief, who knows and the history
// search; replies that come back after the vault locked or after a newer request are dropped.
// Saves the People tab, a profile and a meeting for the gallery.

#include "features/crm_vault_rig.h"
#include "../shell_rig.h"

#include "app/core/detach.h"
#include "app/presentation/people/crm_circles.h"
#include "app/presentation/people/crm_common.h"
#include "app/presentation/people/crm_contact_form.h"
#include "app/presentation/people/crm_meeting_detail.h"
#include "app/presentation/people/crm_people_screen.h"
#include "app/presentation/people/crm_person_profile.h"
#include "app/presentation/people/crm_prep.h"
#include "app/presentation/people/crm_search.h"
#include "app/presentation/settings/settings_sections.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_recycled_list.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/ui_scale.h"
#include "app/ui/zidurez_palette.h"
#include "support/gallery_output.h"
#include "support/theme_check.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QAccessible>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <ctime>

using namespace zidurez;
using namespace zidurez::test;
using namespace std::chrono_literals;

namespace {

// Role and company are left out when empty rather than sent as empty strings, so a row built from
// this reply has no second line at all. The scrolling test uses that to get rows of two heights,
// and the contact list test to get one person with a company and no role.
Json peopleContactJson(const QString &id, const QString &name, const QString &role = QString(),
                 const QString &company = QString()) {
    Json c = Json::object();
    c["id"] = id.toStdString();
    c["name"] = name.toStdString();
    if (!role.isEmpty())
        c["role"] = role.toStdString();
    if (!company.isEmpty())
        c["company"] = company.toStdString();
    return c;
}

// An open vault, a window with the design kit, and per-request answers in front of the vault's.
struct CrmPeopleRig {
    // Members are destroyed in reverse order of declaration, and the order matters: the window
    // goes first with the pages it owns, which hold raw pointers to the vault and to the clock in
    // vaultRig, then the vault, then the rig that made it, and the shell last. Moving window above
    // vault would leave pages alive with a dangling vault pointer.
    ShellRig shell;
    CrmVaultRig vaultRig;
    std::unique_ptr<CrmVaultController> vault;
    std::unique_ptr<QWidget> window;
    // Read anew for each request, so a test may assign it after the rig is built and replace it
    // halfway through. An empty function, or an answer of nullopt, hands the request on to the
    // fake vault. Lambdas stored here often hold references to locals of the test, which must
    // therefore outlive the requests.
    std::function<std::optional<FakeResponse>(const RecordedRequest &)> route;

    explicit CrmPeopleRig(QStringList languages = {QStringLiteral("en")}, QSize size = QSize(900, 760))
        : shell(std::move(languages)) {
        // The handler goes in before the controller is made, because creating the vault already
        // talks to this server. During construction route is still empty, so those first requests
        // all reach the fake vault.
        vaultRig.server.setDefaultHandler([this](const RecordedRequest &r) {
            if (route)
                if (std::optional<FakeResponse> answer = route(r))
                    return *answer;
            return vaultRig.vault.answer(r);
        });
        vault = vaultRig.make();
        // The lock tests and keepOpen() pass this same password again. Change it here and they can
        // no longer open the vault.
        auto created = vault->create(QStringLiteral("correct horse battery"));
        CrmVaultRig::until([&] { return created.isReady(); });
        window = std::make_unique<QWidget>();
        shell.context->environment().install(window.get());
        window->resize(size);
        window->show();
        settle();
        // Drops the traffic of creating the vault, so that counts and request lists in the tests
        // begin at zero with the first page.
        vaultRig.server.clearRequests();
    }
    // Alternates shell time with vault rig time, since a reply handled in one may start a
    // transition or a layout in the other. The default of three rounds gives the shell 450 ms and
    // the vault rig 60 ms. It does not advance vaultRig.clock, so a delay that runs on that clock,
    // such as the search debounce, has to be moved by hand.
    void settle(int rounds = 3) {
        for (int i = 0; i < rounds; ++i) {
            shell.advance(std::chrono::milliseconds(150));
            CrmVaultRig::settle(20);
        }
    }
    // Advances the shell 20 ms before every look at the condition, so a wait that depends on a
    // transition can end. The settling afterwards lets follow-up work finish, and the returned
    // value is the condition as it stood before that. False means the wait ran out, so callers
    // wrap the call in QVERIFY.
    bool until(const std::function<bool()> &condition) {
        const bool ok = CrmVaultRig::until([&] {
            shell.advance(std::chrono::milliseconds(20));
            return condition();
        });
        settle();
        return ok;
    }
    // Looks through all descendants of the window with exactly this object name and returns the
    // first that is not hidden, or null. Skipping hidden ones matters: a spare list row or a page
    // out of view may still exist under its name, and tests use a null result to mean "not on
    // screen". Where two visible widgets share a name, the first found wins.
    template <typename T>
    T *find(const QString &name) const {
        for (T *candidate : window->findChildren<T *>(name))
            if (candidate->isVisibleTo(window.get()))
                return candidate;
        return nullptr;
    }
    // Gives the CRM requests in order of arrival as "METHOD target", query included, for example
    // "GET /api/crm/contacts?limit=500". Tests compare whole lists, so an extra, missing or
    // reordered request fails. Vault requests are left out, because opening and closing the vault
    // would otherwise disturb those lists; count() on the vault rig is used for them. An empty
    // method lists every method.
    QStringList targets(const QByteArray &method = QByteArray()) const {
        QStringList out;
        for (const RecordedRequest &r : vaultRig.server.requests())
            if ((method.isEmpty() || r.method == method) && r.path().startsWith("/api/crm/") &&
                !r.path().startsWith("/api/crm/vault"))
                out.append(QString::fromUtf8(r.method + ' ' + r.target));
        return out;
    }
    // The window owns the screen. It loads the contacts by itself once shown, so route must be set
    // before this call, or the first load goes to the fake vault's own answer. The settling does
    // not promise that the contacts have arrived; tests wait for contacts() where they need them.
    PeopleScreen *screen() {
        auto *s = new PeopleScreen(vault.get(), &vaultRig.clock, window.get());
        s->setGeometry(window->rect());
        s->show();
        settle();
        return s;
    }
    // An empty string stands for "no toast", so one call serves both for comparing a message and
    // for checking that none appeared.
    QString toast() const {
        MvToast *t = MvToast::current(window.get());
        return t ? t->message() : QString();
    }
    // Activates the control directly rather than through a mouse click, so it needs neither focus
    // nor a position on screen. A failed QVERIFY2 returns from this helper only: the test is
    // marked as failed, yet its next line still runs.
    void press(const QString &name) {
        auto *p = find<MvPressable>(name);
        QVERIFY2(p, qPrintable(name));
        p->activate();
        settle();
    }
    // Auto-lock chosen and "keep open on this device" on: a vault the server closes reopens by itself.
    void keepOpen() {
        QVERIFY(CrmVaultRig::wait(vault->setAutoLock(30)));
        QVERIFY(CrmVaultRig::wait(vault->enableKeepOpen(QStringLiteral("correct horse battery"))));
        QVERIFY(vault->keepOpen());
        // The setup above makes requests of its own. Clearing them lets a test expect exactly one
        // call to the vault's open path afterwards.
        vaultRig.server.clearRequests();
    }
    // Tries a message first and a plain label second, as the pages use both for text. When neither
    // is visible the result is a marker such as "<no crm-prep-line>", so a failed comparison names
    // the missing widget instead of crashing on a null pointer.
    QString textOf(const QString &name) const {
        if (auto *message = find<CrmMessage>(name))
            return message->text();
        if (auto *label = find<MvTextLabel>(name))
            return label->text();
        return QStringLiteral("<no %1>").arg(name);
    }
};

FakeResponse peopleOk(const Json &data) { return CrmFakeVaultServer::ok(data); }

// Four contacts, of which the page lists three: m1 is merged into c1 and must disappear. The
// positions matter to the tests: c1 comes first and is renamed through index 0, and c3 comes last,
// so its row is the one without a separator. c3 has a company but no role, which covers the second
// line with one part missing.
Json peopleContactsReply() {
    Json merged = peopleContactJson(QStringLiteral("m1"), QStringLiteral("Old Ana"));
    merged["mergedInto"] = "c1";
    Json withTags = peopleContactJson(QStringLiteral("c3"), QStringLiteral("Carmen"), QString(), QStringLiteral("Nimbus"));
    withTags["tags"] = Json::array({"investor"});
    withTags["aliases"] = Json::array({"Menchu"});
    return Json::array({peopleContactJson(QStringLiteral("c1"), QStringLiteral("Ana Ruiz"), QStringLiteral("CTO"), QStringLiteral("Acme")),
                        merged, peopleContactJson(QStringLiteral("c2"), QStringLiteral("Bruno"), QStringLiteral("Designer")),
                        withTags});
}

// The id is used for both the contact and the attendance of meeting i1. The commitment n1 is the
// first item in either form, and tests rely on that through items.first() and index 0. Its dates
// lie in 2026 and those of s1 in 2025, so the two show a date without and with its year.
Json peopleProfileReply(const QString &id, bool sensitive) {
    Json items = Json::array();
    Json note = Json::object();
    note["id"] = "n1";
    note["kind"] = "commitment";
    note["text"] = "Send the offer";
    note["occurredAt"] = "2026-02-10T10:00:00Z";
    note["dueDate"] = "2026-03-20T10:00:00Z";
    items.push_back(note);
    // Plays the server's part: without the request for sensitive items, s1 is absent from the
    // reply rather than flagged. It carries no "kind" on purpose of the date test, which expects
    // such an entry to be written as a note.
    if (sensitive) {
        Json secret = Json::object();
        secret["id"] = "s1";
        secret["text"] = "Health issue, keep private";
        secret["sensitivity"] = "sensitive";
        secret["occurredAt"] = "2025-11-03T10:00:00Z";
        items.push_back(secret);
    }
    Json contact = peopleContactJson(id, QStringLiteral("Ana Ruiz"), QStringLiteral("CTO"), QStringLiteral("Acme"));
    contact["channels"] = Json::array({Json{{"type", "email"}, {"value", "ana@acme.test"}}});
    contact["tags"] = Json::array({"investor"});
    Json interaction = Json::object();
    interaction["id"] = "i1";
    interaction["type"] = "meeting";
    interaction["title"] = "Quarterly review";
    interaction["occurredAt"] = "2026-02-10T10:00:00Z";
    // A proposed attendance, so the profile shows a "proposed" chip on this meeting's row.
    interaction["attendance"] = Json{{"id", "a1"}, {"contactId", id.toStdString()}, {"status", "proposed"}};
    Json profile = Json::object();
    profile["contact"] = contact;
    // k2 has an id and nothing else. The page must still draw a chip for it, with the text "(could
    // not be read)" in place of a name.
    profile["circles"] = Json::array({Json{{"id", "k1"}, {"name", "Board"}, {"status", "proposed"}}, Json{{"id", "k2"}}});
    profile["interactions"] = Json::array({interaction});
    profile["items"] = items;
    return profile;
}

// Position i in statuses becomes attendance a(i+1) of contact c(i+1): {"", "proposed"} gives a1
// for c1 with no status and a2 for c2 as proposed. Attendance ids go into the confirm requests and
// contact ids open profiles, so the two must not be mixed up.
Json peopleMeetingReply(const QStringList &statuses) {
    Json attendance = Json::array();
    for (int i = 0; i < statuses.size(); ++i) {
        Json a = Json::object();
        a["id"] = QStringLiteral("a%1").arg(i + 1).toStdString();
        a["contactId"] = QStringLiteral("c%1").arg(i + 1).toStdString();
        // An empty string leaves the key out, which is a different case from "proposed". The
        // confirm-all test shows that an attendee with no status still counts as waiting to be
        // confirmed.
        if (!statuses[i].isEmpty())
            a["status"] = statuses[i].toStdString();
        attendance.push_back(a);
    }
    Json interaction = Json::object();
    interaction["id"] = "i1";
    interaction["type"] = "call";
    interaction["title"] = "Quarterly review";
    interaction["occurredAt"] = "2026-02-10T10:00:00Z";
    interaction["durationMin"] = 45;
    Json meeting = Json::object();
    meeting["interaction"] = interaction;
    meeting["attendance"] = attendance;
    meeting["items"] = Json::array({Json{{"id", "x1"}, {"kind", "decision"}, {"text", "Hire two people"}}});
    return meeting;
}

// Answers the contacts, c1's profile (with its sensitive item when `sensitive`) and meeting i1 with
// attendees of `statuses`.
std::function<std::optional<FakeResponse>(const RecordedRequest &)> peopleRoute(bool sensitive, QStringList statuses) {
    // Captured by value, because the returned function outlives this call. The sensitive flag is
    // fixed here and the query is not looked at, so with true the item s1 comes back whether or
    // not the page asked for it. Every profile path gets c1's profile, whatever id it names.
    return [sensitive, statuses](const RecordedRequest &r) -> std::optional<FakeResponse> {
        if (r.path() == "/api/crm/contacts")
            return peopleOk(peopleContactsReply());
        if (r.path().endsWith("/profile"))
            return peopleOk(peopleProfileReply(QStringLiteral("c1"), sensitive));
        if (r.path().startsWith("/api/crm/interactions/"))
            return peopleOk(peopleMeetingReply(statuses));
        return std::nullopt;
    };
}

// One person's row as seen while scrolling: its top in the list, its height and its separator.
struct PeopleSeen {
    int top = 0;
    int height = 0;
    bool divider = false;
};

// Scrolls the People list from top to bottom by half a screen at a time and notes every row seen.
template <typename Rig>
QHash<int, PeopleSeen> peopleScrollThrough(Rig &rig, CrmPeopleList *list) {
    // Rows are keyed by the number in their name, "crm-person-p12" giving 12, since that prefix is
    // 12 characters long. Rows pass from person to person while scrolling, so each stop must be
    // recorded before the next; a person seen at two stops is simply written again. The size of
    // the result is the number of different people seen.
    QHash<int, PeopleSeen> seen;
    // The word template is needed because Rig is a template parameter; without it the compiler
    // reads the angle bracket as "less than". With no list on screen the result is empty, and the
    // callers' size checks fail.
    auto *area = rig.template find<QScrollArea>(QStringLiteral("crm-people-list"));
    if (!area)
        return seen;
    QScrollBar *bar = area->verticalScrollBar();
    bar->setValue(0);
    // The bottom is tested after the rows are read, so the last position is noted before the loop
    // ends. The maximum is read again each round, as it may change while rows are laid out.
    // setValue() clamps to it, and the step is at least 1, so the loop moves on even for a
    // viewport less than two pixels high.
    for (;;) {
        rig.settle(1);
        // Hidden spare rows are skipped, because their names and places say nothing about the
        // list. The top is taken relative to the rows' container, not the viewport, so values
        // noted at different scroll positions can be compared with each other.
        for (CrmRow *row : list->findChildren<CrmRow *>())
            if (row->isVisibleTo(rig.window.get()) && row->objectName().startsWith(QStringLiteral("crm-person-p")))
                seen.insert(row->objectName().mid(12).toInt(),
                            PeopleSeen{row->mapTo(list->rows(), QPoint(0, 0)).y(), row->height(), row->divider()});
        if (bar->value() >= bar->maximum())
            break;
        bar->setValue(bar->value() + std::max(1, area->viewport()->height() / 2));
    }
    return seen;
}

// Makes the window the active one, so that keyboard focus and Tab work offscreen.
void peopleActivate(QWidget *window) {
    // Key events go to the focus widget, and QApplication::focusWidget() is null while no window
    // of the program is active. Tests that send keys must call this after the window is shown and
    // before the first setFocus().
    QApplication::setActiveWindow(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows that
// QFETCH reads in the slot it is named after. Apart from filter(), each test builds its own rig
// with its own server, vault and window, so tests neither share state nor depend on their order.
class TestCrmPeople : public QObject {
    Q_OBJECT

private slots:
    void filter_data();
    void filter();
    void peopleList();
    void lockDropsLoadsAndEmptiesPage();
    void olderContactsLoadIsDropped();
    void addPersonOpensProfile();
    void viewsNameFromTheLatestContacts();
    void silentReopenKeepsTheReply_data();
    void silentReopenKeepsTheReply();
    void stackWalksBack();
    void profile();
    void datesFollowTheEnginesLanguage_data();
    void datesFollowTheEnginesLanguage();
    void instantsShowInLocalTime_data();
    void instantsShowInLocalTime();
    void sensitiveRowKeepsItsControlsWhole_data();
    void sensitiveRowKeepsItsControlsWhole();
    void profileSwitchKeepsLatestReply();
    void profileEditSendsOnePatch();
    void meetingConfirmAll();
    void meetingConfirmAllFailsMidway_data();
    void meetingConfirmAllFailsMidway();
    void prepAndWhoKnowsRequests();
    void contactForm();
    void contactFormKeepsEveryChannel();
    void circles();
    void searchDebounceAndParameters();
    void searchHits();
    void refusedIdShowsError();
    void filterKeystrokeCost();
    void longListScrollFocusAndTap();
    void rowsSayWhoAndOpenFromTheKeyboard();
    void gallery_data();
    void gallery();
};

void TestCrmPeople::filter_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("passes");
    // Surrounding spaces are dropped and case is ignored, while the space inside counts: "ana r"
    // is found within "Ana Ruiz".
    QTest::newRow("upper case with spaces") << "  ANA R " << true;
    QTest::newRow("company") << "acme" << true;
    // The contact does have the role CTO, yet the filter must not find it: name, company, aliases
    // and tags are searched, the role is not.
    QTest::newRow("role only") << "cto" << false;
    QTest::newRow("alias") << "bubu" << true;
    QTest::newRow("tag") << "INVEST" << true;
    // Blank input counts as no filter at all, so everyone passes.
    QTest::newRow("blank") << "   " << true;
    QTest::newRow("nothing") << "zeta" << false;
}

void TestCrmPeople::filter() {
    QFETCH(QString, query);
    QFETCH(bool, passes);
    // Aliases and tags are set on the parsed contact, so this test covers the matching alone and
    // not how those lists are read from JSON.
    CrmContact contact = CrmContact::fromJson(peopleContactJson(QStringLiteral("c1"), QStringLiteral("Ana Ruiz"), QStringLiteral("CTO"),
                                                          QStringLiteral("Acme")));
    contact.aliases = {QStringLiteral("Bubu")};
    contact.tags = {QStringLiteral("investor")};
    QCOMPARE(crmContactMatches(contact, query), passes);
}

void TestCrmPeople::peopleList() {
    CrmPeopleRig rig;
    rig.route = [](const RecordedRequest &r) -> std::optional<FakeResponse> {
        if (r.path() == "/api/crm/contacts")
            return peopleOk(peopleContactsReply());
        return std::nullopt;
    };
    PeopleScreen *screen = rig.screen();
    QVERIFY(rig.until([&] { return screen->contacts().has_value(); }));
    // Opening the page costs exactly one CRM request. The other tabs are not loaded in advance.
    QCOMPARE(rig.targets(), QStringList{QStringLiteral("GET /api/crm/contacts?limit=500")});
    // The merged contact is neither listed nor named.
    QCOMPARE(screen->contacts()->size(), 3);
    // _names() supplies attendee and member names to other views, so a merged contact has to be
    // missing there as well as in the list.
    QVERIFY(!screen->_names().contains(QStringLiteral("m1")));
    QVERIFY(!rig.find<CrmRow>(QStringLiteral("crm-person-m1")));
    QVERIFY(rig.find<CrmRow>(QStringLiteral("crm-person-c1")));
    QVERIFY(rig.find<MvSegmentedBase>(QStringLiteral("crm-tabs")));
    QVERIFY(rig.find<MvButton>(QStringLiteral("crm-vault-close")));
    // Only the last shown row has no separator.
    QVERIFY(rig.find<CrmRow>(QStringLiteral("crm-person-c1"))->divider());
    QVERIFY(!rig.find<CrmRow>(QStringLiteral("crm-person-c3"))->divider());
    // "Old Ana" belongs to the merged contact only, so the query must find nobody even though the
    // server sent that name.
    screen->setQuery(QStringLiteral("old ana"));
    rig.settle();
    QCOMPARE(rig.textOf(QStringLiteral("crm-people-message")), QStringLiteral("No one matches."));
    // Only c1 matches. It is now the last row shown and must lose the separator it had a moment
    // ago, so separators follow the filtered list and not the full one.
    screen->setQuery(QStringLiteral("ana"));
    rig.settle();
    QVERIFY(rig.find<CrmRow>(QStringLiteral("crm-person-c1")));
    QVERIFY(!rig.find<CrmRow>(QStringLiteral("crm-person-c2")));
    QVERIFY(!rig.find<CrmRow>(QStringLiteral("crm-person-c1"))->divider());

    // Only merged contacts: still "No people yet.".
    rig.route = [](const RecordedRequest &r) -> std::optional<FakeResponse> {
        if (r.path() == "/api/crm/contacts") {
            Json merged = peopleContactJson(QStringLiteral("m1"), QStringLiteral("Old Ana"));
            merged["mergedInto"] = "c1";
            return peopleOk(Json::array({merged}));
        }
        return std::nullopt;
    };
    // The filter is cleared first, so that the message below speaks of an empty list and not of a
    // query without matches.
    screen->setQuery(QString());
    // contacts() already holds a value here, so waiting for has_value() would succeed before the
    // reload answered. A changed revision shows that a new list was taken in.
    const quint64 before = screen->contactsRevision();
    detach(screen->_loadContacts());
    QVERIFY(rig.until([&] { return screen->contactsRevision() != before; }));
    QCOMPARE(rig.textOf(QStringLiteral("crm-people-message")), QStringLiteral("No people yet."));
}

void TestCrmPeople::lockDropsLoadsAndEmptiesPage() {
    CrmPeopleRig rig;
    bool slow = false;
    rig.route = [&slow](const RecordedRequest &r) -> std::optional<FakeResponse> {
        if (r.path() == "/api/crm/contacts") {
            FakeResponse answer = peopleOk(peopleContactsReply());
            // 400 ms is longer than the 50 ms waited before the lock and shorter than the 700 ms
            // waited after it, so the reply is on its way when the vault locks and has arrived by
            // the last check.
            if (slow)
                answer.headDelayMs = 400;
            return answer;
        }
        if (r.path().startsWith("/api/crm/meeting-prep"))
            return peopleOk(Json::object());
        return std::nullopt;
    };
    PeopleScreen *screen = rig.screen();
    QVERIFY(rig.until([&] { return screen->contacts().has_value(); }));
    // A tab other than the first one, so that the reopening below can show that the choice
    // outlives the lock while the detail page on top of it does not.
    screen->setTab(CrmTab::circles);
    screen->_push(CrmPrepDetail{std::nullopt, {QStringLiteral("c1")}});
    rig.settle();
    QVERIFY(rig.find<CrmMeetingPrepView>(QStringLiteral("crm-prep")));
    QVERIFY(!rig.find<MvSegmentedBase>(QStringLiteral("crm-tabs")));

    // A contacts load still on its way when the vault locks must not bring the names back.
    slow = true;
    detach(screen->_loadContacts());
    // Lets the request leave before the vault locks. Locking at once could stop the load before it
    // was sent, and the late reply would never be tested.
    rig.vaultRig.settle(50);
    rig.vault->lock(CrmVaultController::inactivityText());
    rig.settle();
    // Locking must at once remove everything readable: the contacts, the open detail pages and the
    // page body, which becomes the gate. The close button goes too.
    QVERIFY(!screen->contacts());
    QVERIFY(screen->stack().isEmpty());
    QVERIFY(qobject_cast<CrmVaultGate *>(screen->body()));
    QVERIFY(!rig.find<MvButton>(QStringLiteral("crm-vault-close")));
    // Outlasts the delayed reply. contacts() must still be empty afterwards, so a reply is matched
    // against the opening it was asked in and not merely against the vault being open now.
    CrmVaultRig::settle(700);
    rig.settle();
    QVERIFY(!screen->contacts());

    // Reopening shows the tab chosen before, with no detail page, and loads afresh.
    slow = false;
    auto opened = rig.vault->openWithPassword(QStringLiteral("correct horse battery"));
    QVERIFY(rig.until([&] { return opened.isReady() && screen->contacts().has_value(); }));
    QCOMPARE(screen->tab(), CrmTab::circles);
    QVERIFY(screen->stack().isEmpty());
    QVERIFY(qobject_cast<CrmCirclesView *>(screen->body()));
}

void TestCrmPeople::olderContactsLoadIsDropped() {
    CrmPeopleRig rig;
    int served = 0;
    rig.route = [&served](const RecordedRequest &r) -> std::optional<FakeResponse> {
        if (r.path() != "/api/crm/contacts")
            return std::nullopt;
        // Numbers the loads as they reach the server: 1 is the page's own, 2 the older reload, 3
        // the newer one. Only the second is held back, so the replies arrive in the order 1, 3, 2.
        ++served;
        // The first (older) load answers last, with a list that no longer holds.
        if (served == 2) {
            FakeResponse slow = peopleOk(Json::array({peopleContactJson(QStringLiteral("old"), QStringLiteral("Stale"))}));
            slow.headDelayMs = 500;
            return slow;
        }
        return peopleOk(peopleContactsReply());
    };
    PeopleScreen *screen = rig.screen();
    QVERIFY(rig.until([&] { return screen->contacts().has_value(); }));
    detach(screen->_loadContacts());
    // The pause lets the older load reach the server first. Without it the two could arrive in
    // either order and the wrong one might be delayed.
    CrmVaultRig::settle(60);
    detach(screen->_loadContacts());
    // Longer than the 500 ms delay, so the stale list has arrived and been dropped by the time the
    // names are checked.
    CrmVaultRig::settle(900);
    rig.settle();
    QCOMPARE(served, 3);
    QVERIFY(!screen->_names().contains(QStringLiteral("old")));
    QCOMPARE(screen->contacts()->size(), 3);
}

void TestCrmPeople::addPersonOpensProfile() {
    CrmPeopleRig rig;
    int loads = 0;
    bool failCreate = true;
    rig.route = [&](const RecordedRequest &r) -> std::optional<FakeResponse> {
        // The first load succeeds and every later one fails, which includes the reload after the
        // person is created. GET and POST share this path, so the method has to be checked too.
        if (r.path() == "/api/crm/contacts" && r.method == "GET")
            return ++loads == 1 ? peopleOk(peopleContactsReply()) : CrmFakeVaultServer::fail(500, "Contacts are down");
        if (r.path() == "/api/crm/contacts" && r.method == "POST")
            return failCreate ? CrmFakeVaultServer::fail(400, "Name taken")
                              : peopleOk(peopleContactJson(QStringLiteral("new1"), QStringLiteral("Dora")));
        if (r.path().startsWith("/api/crm/contacts/new1/profile"))
            return peopleOk(peopleProfileReply(QStringLiteral("new1"), false));
        return std::nullopt;
    };
    PeopleScreen *screen = rig.screen();
    QVERIFY(rig.until([&] { return screen->contacts().has_value(); }));
    // Opens the form, types a name with spaces around it and saves. It runs twice, once for a
    // refused creation and once for an accepted one.
    auto fill = [&] {
        rig.press(QStringLiteral("crm-add-person"));
        QVERIFY(rig.until([&] { return rig.find<MvTextField>(QStringLiteral("crm-card-name")); }));
        rig.find<MvTextField>(QStringLiteral("crm-card-name"))->lineEdit()->setText(QStringLiteral("  Dora "));
        rig.press(QStringLiteral("crm-card-save"));
    };
    // A refused creation: a danger toast, the list and stack unchanged, the button usable again.
    fill();
    QVERIFY(rig.until([&] { return rig.toast() == QStringLiteral("Name taken"); }));
    QVERIFY(screen->stack().isEmpty());
    QVERIFY(!screen->busy());
    QVERIFY(rig.find<MvButton>(QStringLiteral("crm-add-person"))->isButtonEnabled());
    // Created, though the reload after it fails: the new person's profile opens.
    failCreate = false;
    fill();
    // The profile opens although the contacts could not be reloaded. The new id therefore has to
    // come from the reply to the creation and not from a fresh list.
    QVERIFY(rig.until([&] { return !screen->stack().isEmpty(); }));
    QCOMPARE(crmDetailKey(screen->stack().last()), QStringLiteral("crm-profile-new1"));
    const RecordedRequest *post = nullptr;
    // The refused attempt posted as well, so the loop keeps the latest match: the accepted
    // creation.
    for (const RecordedRequest &r : rig.vaultRig.server.requests())
        if (r.method == "POST" && r.path() == "/api/crm/contacts")
            post = &r;
    QVERIFY(post);
    QCOMPARE(tryParseJson(post->body)["name"], Json("Dora"));
    // Holds for a null company as well as for a missing one. What must not be sent is an empty
    // string for a field left blank.
    QVERIFY(tryParseJson(post->body)["company"].is_null());
    // A failed reload keeps the earlier list instead of emptying the page.
    QVERIFY(screen->contacts().has_value());
}

void TestCrmPeople::viewsNameFromTheLatestContacts() {
    CrmPeopleRig rig;
    bool renamed = false;
    rig.route = [&renamed](const RecordedRequest &r) -> std::optional<FakeResponse> {
        if (r.path() == "/api/crm/contacts") {
            Json contacts = peopleContactsReply();
            if (!renamed)
                return peopleOk(contacts);
            // Index 0 is c1, the contact that attends meeting i1. The 400 ms delay below keeps the
            // old name in use while the meeting opens.
            contacts[0]["name"] = "Ana María";
            FakeResponse slow = peopleOk(contacts);
            slow.headDelayMs = 400;
            return slow;
        }
        if (r.path() == "/api/crm/circles")
            return peopleOk(Json::array({Json{{"id", "k1"}, {"name", "Board"}, {"memberIds", Json::array({"c1", "c2"})}}}));
        if (r.path() == "/api/crm/interactions/i1")
            return peopleOk(peopleMeetingReply({QStringLiteral("confirmed")}));
        return std::nullopt;
    };
    PeopleScreen *screen = rig.screen();
    QVERIFY(rig.until([&] { return screen->contacts().has_value(); }));
    screen->setTab(CrmTab::circles);
    const QString members = QStringLiteral("crm-circle-members-k1");
    QVERIFY(rig.until([&] { return rig.find<MvTextLabel>(members); }));
    QCOMPARE(rig.textOf(members), QStringLiteral("Ana Ruiz, Bruno"));

    // Closed and opened again: the Circles tab is back before the contacts are.
    rig.vault->lock(CrmVaultController::inactivityText());
    rig.settle();
    auto opened = rig.vault->openWithPassword(QStringLiteral("correct horse battery"));
    QVERIFY(rig.until([&] { return opened.isReady() && screen->contacts() && rig.find<MvTextLabel>(members); }));
    QCOMPARE(rig.textOf(members), QStringLiteral("Ana Ruiz, Bruno"));

    // A meeting opened while the contacts reload names its attendee as the new list has it.
    renamed = true;
    detach(screen->_loadContacts());
    screen->_push(CrmMeetingDetailEntry{QStringLiteral("i1")});
    QVERIFY(rig.until([&] { return rig.find<CrmRow>(QStringLiteral("crm-attendee-a1")); }));
    // Read once the attendee's row is on screen, so the change waited for is the slow reload
    // landing on an open meeting. The row must then take the new name without being opened again.
    const quint64 before = screen->contactsRevision();
    QVERIFY(rig.until([&] { return screen->contactsRevision() != before; }));
    QCOMPARE(rig.find<CrmRow>(QStringLiteral("crm-attendee-a1"))->findChild<MvTextLabel *>()->text(), QStringLiteral("Ana María"));
}

void TestCrmPeople::silentReopenKeepsTheReply_data() {
    QTest::addColumn<bool>("addPerson");
    QTest::newRow("profile load") << false;
    QTest::newRow("add person") << true;
}

void TestCrmPeople::silentReopenKeepsTheReply() {
    // The server closes the vault under a waiting call; the device key reopens it, the call runs
    // again, and its reply reaches the page as if nothing had happened.
    QFETCH(bool, addPerson);
    CrmPeopleRig rig;
    rig.keepOpen();
    CrmFakeVaultServer &server = rig.vaultRig.vault;
    rig.route = [&server](const RecordedRequest &r) -> std::optional<FakeResponse> {
        // Vault requests are let through before the closed check. Otherwise the reopening would
        // itself be refused with 423, and the vault could never come back.
        if (r.path().startsWith("/api/crm/vault"))
            return std::nullopt;
        if (!server.open)
            return CrmFakeVaultServer::fail(423, "Vault closed", "vault_closed");
        if (r.path() == "/api/crm/contacts" && r.method == "GET")
            return peopleOk(peopleContactsReply());
        if (r.path() == "/api/crm/contacts" && r.method == "POST")
            return peopleOk(peopleContactJson(QStringLiteral("new1"), QStringLiteral("Dora")));
        if (r.path().endsWith("/profile"))
            return peopleOk(peopleProfileReply(QStringLiteral("c1"), false));
        return std::nullopt;
    };
    // Noted before the server closes the vault and compared at the end: a silent reopening must
    // count as the same opening. Replies from an earlier opening are dropped, so a changed number
    // here would throw away the very reply that is awaited.
    const quint64 opening = rig.vault->openingEpoch();
    if (addPerson) {
        PeopleScreen *screen = rig.screen();
        QVERIFY(rig.until([&] { return screen->contacts().has_value(); }));
        // Closed only after the first load, so it is the creation that meets the 423 and has to be
        // sent again.
        server.open = false;
        rig.press(QStringLiteral("crm-add-person"));
        QVERIFY(rig.until([&] { return rig.find<MvTextField>(QStringLiteral("crm-card-name")); }));
        rig.find<MvTextField>(QStringLiteral("crm-card-name"))->lineEdit()->setText(QStringLiteral("Dora"));
        rig.press(QStringLiteral("crm-card-save"));
        QVERIFY(rig.until([&] { return !screen->stack().isEmpty(); }));
        QCOMPARE(crmDetailKey(screen->stack().last()), QStringLiteral("crm-profile-new1"));
        QCOMPARE(rig.vaultRig.count("/api/crm/contacts"), 4); // first load, refused and retried POST, reload
        QVERIFY(rig.toast().isEmpty());
    } else {
        // Closed before the page exists, so its very first profile request is the refused one. The
        // count of 2 below is that refusal and the repeat after reopening.
        server.open = false;
        auto *page = new CrmPersonProfile(rig.vault.get(), &rig.vaultRig.clock, QStringLiteral("c1"), [] {},
                                          [](const QString &) {}, [] {}, [] {}, rig.window.get());
        page->show();
        QVERIFY(rig.until([&] { return page->profile().has_value(); }));
        QVERIFY(rig.find<MvIconButton>(QStringLiteral("crm-profile-edit")));
        QCOMPARE(rig.vaultRig.count("/api/crm/contacts/c1/profile"), 2);
    }
    // One reopening serves the waiting call. The vault ends up open, with no notice, so the user
    // sees no trace of what happened.
    QCOMPARE(rig.vaultRig.count("/api/crm/vault/open"), 1);
    QCOMPARE(rig.vault->phase(), CrmVaultPhase::open);
    QCOMPARE(rig.vault->openingEpoch(), opening);
    QVERIFY(!rig.vault->notice());
}

void TestCrmPeople::stackWalksBack() {
    CrmPeopleRig rig;
    // Attendance a1 belongs to c1, so the walk goes from c1's profile to the meeting and on to
    // c1's profile again. The stack must hold both visits, three entries in all, and not jump back
    // to the first.
    rig.route = peopleRoute(false, {QStringLiteral("confirmed")});
    PeopleScreen *screen = rig.screen();
    QVERIFY(rig.until([&] { return screen->contacts().has_value(); }));
    rig.press(QStringLiteral("crm-person-c1"));
    QVERIFY(rig.until([&] { return rig.find<CrmRow>(QStringLiteral("crm-meeting-i1")); }));
    rig.press(QStringLiteral("crm-meeting-i1"));
    QVERIFY(rig.until([&] { return rig.find<CrmRow>(QStringLiteral("crm-attendee-a1")); }));
    // The attendee's name comes from the loaded contacts.
    QVERIFY(rig.find<CrmRow>(QStringLiteral("crm-attendee-a1"))->findChild<MvTextLabel *>()->text() == QStringLiteral("Ana Ruiz"));
    rig.press(QStringLiteral("crm-attendee-a1"));
    QCOMPARE(screen->stack().size(), 3);
    QCOMPARE(crmDetailKey(screen->stack().last()), QStringLiteral("crm-profile-c1"));
    // Each press of the back button removes one entry, and the loop variable is the size expected
    // after it. The page on top alternates between profile and meeting, so either back button may
    // be the one present.
    for (int left : {2, 1, 0}) {
        QVERIFY(rig.until([&] { return rig.find<MvIconButton>(QStringLiteral("crm-profile-back")) ||
                                       rig.find<MvIconButton>(QStringLiteral("crm-meeting-back")); }));
        auto *back = rig.find<MvIconButton>(QStringLiteral("crm-profile-back"));
        if (!back)
            back = rig.find<MvIconButton>(QStringLiteral("crm-meeting-back"));
        back->activate();
        rig.settle();
        QCOMPARE(screen->stack().size(), left);
    }
    QVERIFY(rig.find<MvSegmentedBase>(QStringLiteral("crm-tabs")));
    // Going back on an empty stack does nothing.
    screen->_pop();
    QCOMPARE(screen->stack().size(), 0);
}

void TestCrmPeople::profile() {
    CrmPeopleRig rig;
    bool refuseMark = false;
    rig.route = [&](const RecordedRequest &r) -> std::optional<FakeResponse> {
        // The exact query decides whether s1 is in the reply, so the test also covers how the page
        // asks for it: "includeSensitive=true" when on and no query at all when off.
        if (r.path().endsWith("/profile"))
            return peopleOk(peopleProfileReply(QStringLiteral("c1"), r.query() == "includeSensitive=true"));
        if (r.path() == "/api/crm/items/n1" && r.method == "PATCH")
            return refuseMark ? CrmFakeVaultServer::fail(409, "Cannot mark that") : peopleOk(Json{{"id", "n1"}});
        return std::nullopt;
    };
    auto *page = new CrmPersonProfile(rig.vault.get(), &rig.vaultRig.clock, QStringLiteral("c1"), [] {}, [](const QString &) {},
                                      [] {}, [] {}, rig.window.get());
    page->resize(800, 700);
    page->show();
    QVERIFY(rig.until([&] { return page->profile().has_value(); }));
    QCOMPARE(rig.textOf(QStringLiteral("crm-profile-facts")), QStringLiteral("CTO · Acme"));
    QCOMPARE(rig.find<MvChip>(QStringLiteral("crm-profile-circle-k1"))->accessibleName(), QStringLiteral("Board"));
    QCOMPARE(rig.find<MvChip>(QStringLiteral("crm-profile-circle-k2"))->accessibleName(), QStringLiteral("(could not be read)"));
    QVERIFY(rig.find<MvChip>(QStringLiteral("crm-meeting-proposed-i1")));
    QVERIFY(rig.find<CrmMessage>(QStringLiteral("crm-not-shareable")));
    // The switch asks for sensitive items; the sensitive one is blurred and marked.
    rig.press(QStringLiteral("crm-show-sensitive"));
    // The item appears only after a new request, since the page did not hold it before. Showing
    // the row is one step and reveal is another: its text stays covered until revealed.
    QVERIFY(rig.until([&] { return rig.find<CrmRow>(QStringLiteral("crm-item-s1")); }));
    auto *hidden = rig.find<CrmRow>(QStringLiteral("crm-item-s1"))->findChild<CrmSensitiveText *>();
    QVERIFY(hidden && !hidden->revealed());
    QVERIFY(rig.find<QWidget>(QStringLiteral("crm-item-sensitive-s1")));
    rig.press(QStringLiteral("crm-show-sensitive"));
    QVERIFY(rig.until([&] { return !rig.find<CrmRow>(QStringLiteral("crm-item-s1")); }));
    // Each turn of the switch asks the server again. Turning it off does not just hide a row that
    // is still held in memory.
    QCOMPARE(rig.targets(), (QStringList{QStringLiteral("GET /api/crm/contacts/c1/profile"),
                                         QStringLiteral("GET /api/crm/contacts/c1/profile?includeSensitive=true"),
                                         QStringLiteral("GET /api/crm/contacts/c1/profile")}));
    // Marking with the switch off: the hint after the server accepted it; a refusal only warns.
    rig.vaultRig.server.clearRequests();
    // The future is kept, so the test can wait for the whole action, its reload included. With the
    // switch off the marked item leaves the page, which is why the toast says where to find it.
    // The order PATCH, then GET shows that the reload waits for the server's yes.
    auto marking = page->_itemAction(QStringLiteral("sensitive"), page->profile()->items.first());
    QVERIFY(rig.until([&] { return marking.isReady(); }));
    QCOMPARE(rig.toast(), QStringLiteral("Marked as sensitive. Turn on “Show sensitive” to see it."));
    QCOMPARE(rig.targets(), (QStringList{QStringLiteral("PATCH /api/crm/items/n1"), QStringLiteral("GET /api/crm/contacts/c1/profile")}));
    // A refusal shows the server's own text. The hint about the switch must not appear, as nothing
    // was marked, and the page has to be free for the next action.
    refuseMark = true;
    auto refused = page->_itemAction(QStringLiteral("sensitive"), page->profile()->items.first());
    QVERIFY(rig.until([&] { return refused.isReady(); }));
    QCOMPARE(rig.toast(), QStringLiteral("Cannot mark that"));
    QVERIFY(!page->busy());
}

// The dates of the profile and of a meeting are written in the engine's language, like the words
// around them: this year's without the year, an older one with it.
void TestCrmPeople::datesFollowTheEnginesLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("commitment");
    QTest::addColumn<QString>("older");
    QTest::addColumn<QString>("meetingRow");
    QTest::addColumn<QString>("meetingFacts");
    // The year is left out for dates in the rig clock's year, 2026, and written for 2025. The
    // sensitive entry has no kind in the reply and is expected as "Note", in Spanish "Nota".
    QTest::newRow("en") << "en" << "Commitment · Feb 10 · due Mar 20" << "Note · Nov 3, 2025" << "Meeting · Feb 10"
                        << "Call · Feb 10 · 45 min";
    QTest::newRow("es") << "es" << "Compromiso · 10 feb · vence 20 mar" << "Nota · 3 nov 2025" << "Reunión · 10 feb"
                        << "Llamada · 10 feb · 45 min";
}

void TestCrmPeople::datesFollowTheEnginesLanguage() {
    QFETCH(QString, language);
    QFETCH(QString, commitment);
    QFETCH(QString, older);
    QFETCH(QString, meetingRow);
    QFETCH(QString, meetingFacts);
    CrmPeopleRig rig({language});
    rig.route = peopleRoute(true, {QStringLiteral("proposed")});
    PeopleScreen *screen = rig.screen();
    // Pushed without waiting for the contacts: the profile page loads its own data and does not
    // need the list.
    screen->_push(CrmPersonDetail{QStringLiteral("c1")});
    auto *profile = qobject_cast<CrmPersonProfile *>(screen->body());
    QVERIFY(profile);
    profile->setShowSensitive(true);
    QVERIFY(rig.until([&] { return rig.find<CrmRow>(QStringLiteral("crm-item-s1")); }));
    // Gathers the text of each label inside a row. The checks look for one label with exactly the
    // expected text, so the position of labels within the row does not matter, and a failure
    // prints them all.
    const auto texts = [&](const QString &row) {
        QStringList out;
        if (auto *found = rig.find<CrmRow>(row))
            for (MvTextLabel *label : found->findChildren<MvTextLabel *>())
                out << label->text();
        return out;
    };
    QVERIFY2(texts(QStringLiteral("crm-item-n1")).contains(commitment), qPrintable(texts(QStringLiteral("crm-item-n1")).join(u'|')));
    QVERIFY2(texts(QStringLiteral("crm-item-s1")).contains(older), qPrintable(texts(QStringLiteral("crm-item-s1")).join(u'|')));
    QVERIFY2(texts(QStringLiteral("crm-meeting-i1")).contains(meetingRow), qPrintable(texts(QStringLiteral("crm-meeting-i1")).join(u'|')));
    screen->_push(CrmMeetingDetailEntry{QStringLiteral("i1")});
    auto *meeting = qobject_cast<CrmMeetingDetail *>(screen->body());
    QVERIFY(meeting);
    QVERIFY(rig.until([&] { return meeting->meeting().has_value(); }));
    QCOMPARE(rig.textOf(QStringLiteral("crm-meeting-facts")), meetingFacts);
}

// Instants from the server (a zone designator) show the local day, also a few minutes either side of
// midnight; a day sent alone stays that day in every zone.
void TestCrmPeople::instantsShowInLocalTime_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("instant");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("meeting");
    // 03:30 UTC on 11 February is 22:30 on the 10th five hours behind; 16:30 UTC on the 10th is
    // 01:30 on the 11th nine hours ahead.
    QTest::newRow("five hours behind") << QByteArray("EST5") << "2026-02-11T03:30:00Z" << "Commitment · Feb 10 · due Mar 20" << "Meeting · Feb 10";
    QTest::newRow("nine hours ahead") << QByteArray("JST-9") << "2026-02-10T16:30:00Z" << "Commitment · Feb 11 · due Mar 20" << "Meeting · Feb 11";
}

void TestCrmPeople::instantsShowInLocalTime() {
    QFETCH(QByteArray, zone);
    QFETCH(QString, instant);
    QFETCH(QString, item);
    QFETCH(QString, meeting);
    const QByteArray kept = qgetenv("TZ");
    // Runs on every way out, including the early return of a failed QVERIFY; otherwise the
    // remaining tests would run in the wrong zone. An unset and an empty variable both read as
    // empty here, and both are restored as unset. tzset() makes the C library read the variable
    // again.
    const auto restore = qScopeGuard([kept] {
        if (kept.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", kept);
        tzset();
    });
    // The zone is in force before the rig is built, so no part of the page can have worked with
    // the old one.
    qputenv("TZ", zone);
    tzset();
    CrmPeopleRig rig;
    rig.route = [instant](const RecordedRequest &r) -> std::optional<FakeResponse> {
        if (!r.path().endsWith("/profile"))
            return std::nullopt;
        Json profile = peopleProfileReply(QStringLiteral("c1"), false);
        profile["items"][0]["occurredAt"] = instant.toStdString();
        // A day without a time has no zone to convert from. Read as midnight UTC it would become
        // 19 March five hours behind, while the expected text says Mar 20 in both rows.
        profile["items"][0]["dueDate"] = "2026-03-20";
        profile["interactions"][0]["occurredAt"] = instant.toStdString();
        return peopleOk(profile);
    };
    auto *page = new CrmPersonProfile(rig.vault.get(), &rig.vaultRig.clock, QStringLiteral("c1"), [] {}, [](const QString &) {},
                                      [] {}, [] {}, rig.window.get());
    page->resize(800, 700);
    page->show();
    QVERIFY(rig.until([&] { return rig.find<CrmRow>(QStringLiteral("crm-item-n1")); }));
    const auto texts = [&](const QString &row) {
        QStringList out;
        if (auto *found = rig.find<CrmRow>(row))
            for (MvTextLabel *label : found->findChildren<MvTextLabel *>())
                out << label->text();
        return out;
    };
    QVERIFY2(texts(QStringLiteral("crm-item-n1")).contains(item), qPrintable(texts(QStringLiteral("crm-item-n1")).join(u'|')));
    QVERIFY2(texts(QStringLiteral("crm-meeting-i1")).contains(meeting), qPrintable(texts(QStringLiteral("crm-meeting-i1")).join(u'|')));
}

// A hidden history entry shows its whole "Reveal" pill inside its row, and the "Show sensitive" label
// keeps to the switch's centre line, in either language and at any interface and text scale.
void TestCrmPeople::sensitiveRowKeepsItsControlsWhole_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<double>("interface");
    QTest::addColumn<double>("text");
    QTest::newRow("en") << "en" << 1.0 << 1.0;
    QTest::newRow("es") << "es" << 1.0 << 1.0;
    // Longer Spanish words with both scales raised, text growing by more than the interface: 1.5
    // times 1.3 is 1.95 if the two multiply. This is the row most likely to cut off the pill.
    QTest::newRow("es at 150 %, text 130 %") << "es" << 1.5 << 1.3;
    QTest::newRow("en at 50 %") << "en" << 0.5 << 1.0;
}

void TestCrmPeople::sensitiveRowKeepsItsControlsWhole() {
    QFETCH(QString, language);
    QFETCH(double, interface);
    QFETCH(double, text);
    CrmPeopleRig rig({language}, QSize(900, 1000));
    rig.route = [](const RecordedRequest &r) -> std::optional<FakeResponse> {
        if (r.path().endsWith("/profile"))
            return peopleOk(peopleProfileReply(QStringLiteral("c1"), true));
        return std::nullopt;
    };
    UiScale &scale = rig.shell.context->uiScale();
    // Both scales are set before the page is built, so the test covers a page made at that scale
    // and not one rescaled while open.
    scale.setInterface(interface);
    scale.setText(text);
    auto *content = new QWidget;
    // The page sits inside content, which the scope shows at the chosen scale. Placed straight in
    // the window it would not go through this scope.
    auto *scope = new UiScaleScope(content, &scale, rig.window.get());
    scope->setGeometry(rig.window->rect());
    scope->show();
    auto *page = new CrmPersonProfile(rig.vault.get(), &rig.vaultRig.clock, QStringLiteral("c1"), [] {},
                                      [](const QString &) {}, [] {}, [] {}, content);
    (new QVBoxLayout(content))->addWidget(page);
    page->setShowSensitive(true);
    QVERIFY(rig.until([&] { return rig.find<CrmRow>(QStringLiteral("crm-item-s1")); }));
    rig.settle();

    auto *pill = rig.find<QWidget>(QStringLiteral("crm-sensitive-reveal-pill"));
    QVERIFY(pill);
    // A widget squeezed below its size hint can still lie wholly inside its row, so the height is
    // checked on its own before the position.
    QVERIFY(pill->height() >= pill->sizeHint().height());
    // Climbs from the pill to the page and requires each widget to lie within its parent. Qt clips
    // a child to its parent, so one ancestor that is too small is enough to cut the pill. Checking
    // against the page alone would miss that. The message names the level that fails.
    for (QWidget *inner = pill; inner != page; inner = inner->parentWidget()) {
        QWidget *outer = inner->parentWidget();
        const QRect placed(inner->mapTo(outer, QPoint()), inner->size());
        QVERIFY2(outer->rect().contains(placed),
                 qPrintable(QStringLiteral("%1 %2,%3 %4x%5 outside %6 %7x%8")
                                .arg(inner->objectName(), QString::number(placed.x()), QString::number(placed.y()))
                                .arg(placed.width()).arg(placed.height())
                                .arg(QString::fromLatin1(outer->metaObject()->className())).arg(outer->width()).arg(outer->height())));
    }

    auto *label = rig.find<MvTextLabel>(QStringLiteral("crm-show-sensitive-label"));
    auto *toggle = rig.find<QWidget>(QStringLiteral("crm-show-sensitive"));
    QVERIFY(label && toggle);
    QVERIFY(label->height() >= label->sizeHint().height());
    // Centres are computed in fractions, as half of an odd height is not a whole pixel. Rounding
    // may still move label and switch apart slightly, which the tolerance of one pixel allows for.
    const auto centre = [&](QWidget *widget) { return widget->mapTo(rig.window.get(), QPointF(0, widget->height() / 2.0)).y(); };
    QVERIFY2(std::abs(centre(label) - centre(toggle)) <= 1.0,
             qPrintable(QStringLiteral("label at %1, switch at %2").arg(centre(label)).arg(centre(toggle))));
}

void TestCrmPeople::profileSwitchKeepsLatestReply() {
    // "Show sensitive" on then off, the sensitive reply arriving last: the switch's position wins.
    CrmPeopleRig rig;
    rig.route = [](const RecordedRequest &r) -> std::optional<FakeResponse> {
        if (!r.path().endsWith("/profile"))
            return std::nullopt;
        // Only the sensitive reply is slow. The switch goes on, then off, so the answer for "off"
        // arrives first and the one for "on" about half a second later, when it no longer fits the
        // switch.
        const bool sensitive = r.query() == "includeSensitive=true";
        FakeResponse answer = peopleOk(peopleProfileReply(QStringLiteral("c1"), sensitive));
        if (sensitive)
            answer.headDelayMs = 500;
        return answer;
    };
    auto *page = new CrmPersonProfile(rig.vault.get(), &rig.vaultRig.clock, QStringLiteral("c1"), [] {}, [](const QString &) {},
                                      [] {}, [] {}, rig.window.get());
    page->show();
    QVERIFY(rig.until([&] { return page->profile().has_value(); }));
    page->setShowSensitive(true);
    // Gives the "on" request time to leave. Were the switch turned back at once, there might be no
    // late reply to drop, and the count of 3 below makes sure that there was one.
    CrmVaultRig::settle(50);
    page->setShowSensitive(false);
    CrmVaultRig::settle(900);
    rig.settle();
    QCOMPARE(rig.vaultRig.count("/api/crm/contacts/c1/profile"), 3);
    // One item means n1 alone. The late reply holds two, so showing it would fail here.
    QCOMPARE(page->profile()->items.size(), 1);
    QVERIFY(!rig.find<CrmRow>(QStringLiteral("crm-item-s1")));
}

void TestCrmPeople::profileEditSendsOnePatch() {
    CrmPeopleRig rig;
    int changed = 0;
    rig.route = [](const RecordedRequest &r) -> std::optional<FakeResponse> {
        if (r.path().endsWith("/profile")) {
            Json profile = peopleProfileReply(QStringLiteral("c1"), false);
            // With no company in the profile, the form opens with an empty field, and saving must
            // turn that back into null and not into an empty string.
            profile["contact"].erase("company");
            return peopleOk(profile);
        }
        if (r.method == "PATCH" && r.path() == "/api/crm/contacts/c1")
            return peopleOk(peopleContactJson(QStringLiteral("c1"), QStringLiteral("Ana Ruiz")));
        return std::nullopt;
    };
    auto *page = new CrmPersonProfile(rig.vault.get(), &rig.vaultRig.clock, QStringLiteral("c1"), [] {}, [](const QString &) {},
                                      [] {}, [&changed] { ++changed; }, rig.window.get());
    page->show();
    QVERIFY(rig.until([&] { return page->profile().has_value(); }));
    rig.vaultRig.server.clearRequests();
    rig.press(QStringLiteral("crm-profile-edit"));
    QVERIFY(rig.until([&] { return rig.find<MvButton>(QStringLiteral("crm-card-save")); }));
    QCOMPARE(rig.find<MvTextField>(QStringLiteral("crm-card-company"))->text(), QString());
    // Saved without touching a field, and still sent as a single PATCH, followed by one reload of
    // the profile. The callback counted in changed must run once.
    rig.press(QStringLiteral("crm-card-save"));
    QVERIFY(rig.until([&] { return changed == 1; }));
    QCOMPARE(rig.targets(), (QStringList{QStringLiteral("PATCH /api/crm/contacts/c1"), QStringLiteral("GET /api/crm/contacts/c1/profile")}));
    const Json body = tryParseJson(rig.vaultRig.server.requests().first().body);
    // The key has to be present and null. contains() is asked first, so that a missing key fails
    // the check instead of passing for null.
    QVERIFY(body.contains("company") && body["company"].is_null());
    QCOMPARE(body["channels"], Json::array({Json{{"type", "email"}, {"value", "ana@acme.test"}}}));
}

void TestCrmPeople::meetingConfirmAll() {
    CrmPeopleRig rig;
    int gets = 0;
    rig.route = [&gets](const RecordedRequest &r) -> std::optional<FakeResponse> {
        // The first reply has a1 without a status, a2 and a3 proposed and a4 confirmed. Every
        // later one has all four confirmed, as a server would after accepting the requests. The
        // counter rises inside the condition, so it also tells how often the meeting was loaded.
        if (r.path() == "/api/crm/interactions/i1")
            return peopleOk(peopleMeetingReply(++gets == 1 ? QStringList{"", "proposed", "proposed", "confirmed"}
                                               : QStringList{"confirmed", "confirmed", "confirmed", "confirmed"}));
        if (r.path().startsWith("/api/crm/attendance/"))
            return peopleOk(Json{{"id", "a"}, {"status", "confirmed"}});
        return std::nullopt;
    };
    QStringList opened;
    // Only c1 has a name in the map given to the page; the other three attendees are unknown to
    // it.
    auto *page = new CrmMeetingDetail(rig.vault.get(), &rig.vaultRig.clock, QStringLiteral("i1"),
                                      {{QStringLiteral("c1"), QStringLiteral("Ana Ruiz")}}, [] {},
                                      [&opened](const QString &id) { opened.append(id); }, [] {}, rig.window.get());
    page->resize(800, 700);
    page->show();
    QVERIFY(rig.until([&] { return page->meeting().has_value(); }));
    QCOMPARE(rig.textOf(QStringLiteral("crm-meeting-facts")), QStringLiteral("Call · Feb 10 · 45 min"));
    QVERIFY(rig.find<CrmMessage>(QStringLiteral("crm-meeting-proposed-note")));
    // A contact that is not loaded is an unknown person, and still opens.
    rig.press(QStringLiteral("crm-attendee-a2"));
    QCOMPARE(opened, QStringList{QStringLiteral("c2")});
    rig.vaultRig.server.clearRequests();
    rig.press(QStringLiteral("crm-confirm-all"));
    // press() settles before it returns, so the requests may already be on their way. Three
    // outcomes are therefore accepted: the row has no button any more, its button is disabled, or
    // something has been sent.
    QVERIFY(!rig.find<MvButton>(QStringLiteral("crm-confirm-a2")) || !rig.find<MvButton>(QStringLiteral("crm-confirm-a2"))->isButtonEnabled() ||
            rig.vaultRig.server.requestCount() > 0);
    // Waits for the second load of the meeting and for the page to be free. The list below shows
    // one request per open attendee, in order, then a single reload at the end instead of one
    // after each. a4 was confirmed already and is not sent again.
    QVERIFY(rig.until([&] { return gets == 2 && !page->busy(); }));
    QCOMPARE(rig.targets(), (QStringList{QStringLiteral("PATCH /api/crm/attendance/a1"), QStringLiteral("PATCH /api/crm/attendance/a2"),
                                         QStringLiteral("PATCH /api/crm/attendance/a3"), QStringLiteral("GET /api/crm/interactions/i1")}));
    QVERIFY(!rig.find<MvButton>(QStringLiteral("crm-confirm-all")));
    QVERIFY(rig.find<QWidget>(QStringLiteral("crm-confirmed-a1")));
}

void TestCrmPeople::meetingConfirmAllFailsMidway_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("refused") << 409;
    QTest::newRow("vault closed") << 423;
}

void TestCrmPeople::meetingConfirmAllFailsMidway() {
    QFETCH(int, status);
    CrmPeopleRig rig;
    int gets = 0;
    // Stands for what the server has stored. Replies about the meeting are built from it, so a
    // reload shows the effect of exactly those confirmations that were accepted.
    QSet<QString> confirmed;
    rig.route = [&](const RecordedRequest &r) -> std::optional<FakeResponse> {
        if (r.path() == "/api/crm/interactions/i1") {
            ++gets;
            QStringList statuses;
            for (const char *id : {"a1", "a2", "a3"})
                statuses.append(confirmed.contains(QString::fromLatin1(id)) ? QStringLiteral("confirmed") : QStringLiteral("proposed"));
            return peopleOk(peopleMeetingReply(statuses));
        }
        // Checked before the general attendance path, so the second attendee fails without being
        // stored. Confirming goes one at a time and stops here: a3 is missing from both request
        // lists below.
        if (r.path() == "/api/crm/attendance/a2")
            return status == 423 ? CrmFakeVaultServer::fail(423, "Vault closed", "vault_closed")
                                 : CrmFakeVaultServer::fail(status, "Attendance is down");
        if (r.path().startsWith("/api/crm/attendance/")) {
            // The prefix "/api/crm/attendance/" is 20 characters long, so what remains is the id,
            // for example "a1".
            confirmed.insert(QString::fromUtf8(r.path().mid(20)));
            return peopleOk(Json{{"id", "a"}});
        }
        return std::nullopt;
    };
    auto *page = new CrmMeetingDetail(rig.vault.get(), &rig.vaultRig.clock, QStringLiteral("i1"), {}, [] {},
                                      [](const QString &) {}, [] {}, rig.window.get());
    page->show();
    QVERIFY(rig.until([&] { return page->meeting().has_value(); }));
    rig.vaultRig.server.clearRequests();
    page->confirmAll();
    // A 423 is not an ordinary refusal: it locks the vault, and this rig has not turned on
    // keepOpen(), so nothing reopens it. Reloading the meeting would then only be refused again.
    if (status == 423) {
        // The vault locked: nothing more is asked of the server.
        QVERIFY(rig.until([&] { return !page->busy() && rig.vault->phase() == CrmVaultPhase::closed; }));
        // Time for an unwanted reload to show itself. Without this wait the list could be compared
        // before such a request was sent. The single load counted below is the one from opening
        // the page.
        CrmVaultRig::settle(200);
        rig.settle();
        QCOMPARE(rig.targets(), (QStringList{QStringLiteral("PATCH /api/crm/attendance/a1"),
                                             QStringLiteral("PATCH /api/crm/attendance/a2")}));
        QCOMPARE(gets, 1);
        return;
    }
    // After an ordinary refusal the page does load the meeting again. Part of the work was
    // accepted, and only the server knows which part.
    QVERIFY(rig.until([&] { return gets == 2; }));
    rig.settle();
    QCOMPARE(rig.targets(), (QStringList{QStringLiteral("PATCH /api/crm/attendance/a1"), QStringLiteral("PATCH /api/crm/attendance/a2"),
                                         QStringLiteral("GET /api/crm/interactions/i1")}));
    // The first attendee is shown confirmed, as the server holds it; the failure stays on screen.
    QVERIFY(rig.find<QWidget>(QStringLiteral("crm-confirmed-a1")));
    QVERIFY(rig.find<MvButton>(QStringLiteral("crm-confirm-a2")));
    QCOMPARE(rig.toast(), QStringLiteral("Attendance is down"));
    QVERIFY(!page->busy());
}

void TestCrmPeople::prepAndWhoKnowsRequests() {
    CrmPeopleRig rig;
    rig.route = [](const RecordedRequest &r) -> std::optional<FakeResponse> {
        if (r.path() == "/api/crm/meeting-prep") {
            // The same path serves both kinds of brief, told apart by the query: chosen contacts,
            // or one meeting. The first reply has attendees and no meeting, the second a meeting
            // and no attendees, so each leaves one part of the page empty.
            if (r.query().startsWith("contactIds")) {
                Json attendee = Json::object();
                attendee["contact"] = peopleContactJson(QStringLiteral("c1"), QStringLiteral("Ana Ruiz"), QStringLiteral("CTO"));
                Json followUp = Json{{"id", "f1"}, {"kind", "follow_up"}, {"text", "Call back"}};
                Json recent = Json{{"id", "r1"}, {"kind", "note"}, {"text", "Likes tea"}, {"interactionId", "i9"},
                                   {"occurredAt", "2025-05-01T10:00:00Z"}, {"dueDate", "2026-05-01T10:00:00Z"}};
                attendee["openFollowUps"] = Json::array({followUp});
                attendee["recentItems"] = Json::array({recent});
                return peopleOk(Json{{"attendees", Json::array({attendee})}});
            }
            return peopleOk(Json{{"interaction", Json{{"id", "i1"}, {"type", "meeting"}, {"occurredAt", "2026-02-10T10:00:00Z"}}}});
        }
        if (r.path() == "/api/crm/who-knows")
            return peopleOk(Json::object());
        return std::nullopt;
    };
    QStringList meetings;
    auto *prep = new CrmMeetingPrepView(rig.vault.get(), &rig.vaultRig.clock, std::nullopt, {QStringLiteral("c1")}, [] {},
                                        [](const QString &) {}, [&meetings](const QString &id) { meetings.append(id); },
                                        rig.window.get());
    prep->show();
    QVERIFY(rig.until([&] { return prep->prep().has_value(); }));
    QCOMPARE(rig.textOf(QStringLiteral("crm-detail-title")), QStringLiteral("Meeting brief"));
    QVERIFY(!rig.find<QWidget>(QStringLiteral("crm-prep-line")));
    QVERIFY(rig.find<QWidget>(QStringLiteral("crm-prep-c1")));
    // Deleted before the next view is made, since both carry the same object names and find()
    // would return whichever visible one came first.
    delete prep;
    auto *fromMeeting = new CrmMeetingPrepView(rig.vault.get(), &rig.vaultRig.clock, QStringLiteral("i1"), {}, [] {},
                                               [](const QString &) {}, [](const QString &) {}, rig.window.get());
    fromMeeting->show();
    QVERIFY(rig.until([&] { return fromMeeting->prep().has_value(); }));
    QCOMPARE(rig.textOf(QStringLiteral("crm-prep-line")), QStringLiteral("Meeting brief · Feb 10"));
    QCOMPARE(rig.textOf(QStringLiteral("crm-prep-empty")), QStringLiteral("No attendees to prepare."));
    delete fromMeeting;
    // The topic has a letter outside ASCII and a space. In the request the letter becomes its two
    // UTF-8 bytes, %C3%B1, and the space a plus sign, while the title shows the topic as typed. An
    // empty object as the reply counts as no results and not as an error.
    auto *who = new CrmWhoKnowsView(rig.vault.get(), &rig.vaultRig.clock, QStringLiteral("año nuevo"), [] {},
                                    [](const QString &) {}, [](const QString &) {}, rig.window.get());
    who->show();
    QVERIFY(rig.until([&] { return rig.find<CrmMessage>(QStringLiteral("crm-who-knows-empty")); }));
    QCOMPARE(rig.textOf(QStringLiteral("crm-detail-title")), QStringLiteral("Who knows about “año nuevo”?"));
    QCOMPARE(rig.targets(), (QStringList{QStringLiteral("GET /api/crm/meeting-prep?contactIds=c1"),
                                         QStringLiteral("GET /api/crm/meeting-prep?interactionId=i1"),
                                         QStringLiteral("GET /api/crm/who-knows?topic=a%C3%B1o+nuevo")}));
}

void TestCrmPeople::contactForm() {
    CrmPeopleRig rig;
    // Parts are trimmed and empty ones dropped, but a repeated part stays: "a,, b, a" gives three
    // entries.
    QCOMPARE(CrmContactForm::split(QStringLiteral("a,, b, a")), (QStringList{"a", "b", "a"}));
    QCOMPARE(CrmContactForm::split(QString()), QStringList());
    CrmContact contact;
    contact.id = QStringLiteral("c1");
    contact.name = QStringLiteral("Ana");
    contact.channels = {CrmChannel{QStringLiteral("signal"), QStringLiteral("+34 600")}};
    auto *form = new CrmContactForm(contact.toDraft(), rig.window.get());
    form->show();
    rig.settle();
    // A blank name is refused with a message.
    form->findChild<MvTextField *>(QStringLiteral("crm-card-name"))->lineEdit()->setText(QStringLiteral("   "));
    QVERIFY(!form->save());
    QCOMPARE(form->findChild<CrmMessage *>(QStringLiteral("crm-card-error"))->text(), QStringLiteral("Enter a name."));
    form->findChild<MvTextField *>(QStringLiteral("crm-card-name"))->lineEdit()->setText(QStringLiteral("Ana"));
    // A pasted value keeps its first 320 characters; an unknown type stays as it came.
    auto *value = form->findChild<MvTextField *>(QStringLiteral("crm-card-channel-value"));
    // 400 characters against a limit of 320, set through the line edit as a paste would be.
    value->lineEdit()->setText(QString(400, QLatin1Char('x')));
    auto *add = form->findChild<MvButton *>(QStringLiteral("crm-card-add-channel"));
    // Starts from the one channel of the card and adds until the limit of 20. The button must be
    // usable before each step and unusable after the last.
    while (form->channelCount() < CrmContactForm::kMaxChannels) {
        QVERIFY(add->isButtonEnabled());
        add->activate();
    }
    QVERIFY(!add->isButtonEnabled());
    const std::optional<CrmContactDraft> draft = form->save();
    QVERIFY(draft);
    QCOMPARE(draft->channels.size(), 20);
    QCOMPARE(draft->channels.first().type, QStringLiteral("signal"));
    QCOMPARE(draft->channels.first().value.size(), 320);
    // Rows left blank stay in the draft with an empty value; save() does not drop them here.
    QCOMPARE(draft->channels.last().value, QString());
    form->removeChannel(3);
    QVERIFY(add->isButtonEnabled());
}

void TestCrmPeople::contactFormKeepsEveryChannel() {
    // A card written elsewhere with more channels, or longer values, than this form lets one type.
    CrmPeopleRig rig;
    CrmContact contact;
    contact.id = QStringLiteral("c1");
    contact.name = QStringLiteral("Ana");
    for (int i = 0; i < 22; ++i)
        contact.channels.append(CrmChannel{QStringLiteral("email"), QStringLiteral("a%1@acme.test").arg(i)});
    // The last channel is longer than the 320 characters the form takes from typing. It must come
    // back whole, because the card may be saved for some other change and would otherwise lose
    // data the user never touched.
    contact.channels[21].value = QString(400, QLatin1Char('y'));
    auto *form = new CrmContactForm(contact.toDraft(), rig.window.get());
    form->show();
    rig.settle();
    auto *add = form->findChild<MvButton *>(QStringLiteral("crm-card-add-channel"));
    QCOMPARE(form->channelCount(), 22);
    // Above the limit already when opened: nothing can be added, but nothing is cut either, and
    // save() returns all 22.
    QVERIFY(!add->isButtonEnabled());
    const std::optional<CrmContactDraft> draft = form->save();
    QVERIFY(draft);
    QCOMPARE(draft->channels.size(), 22);
    for (int i = 0; i < 22; ++i)
        QCOMPARE(draft->channels[i].value, contact.channels[i].value);
    // 22 less two is 20, which is the limit itself, so the button stays disabled. Only the third
    // removal, down to 19, leaves room for a new channel.
    form->removeChannel(0);
    form->removeChannel(0);
    QVERIFY(!add->isButtonEnabled());
    form->removeChannel(0);
    QVERIFY(add->isButtonEnabled());
}

void TestCrmPeople::circles() {
    CrmPeopleRig rig;
    // Eight members, of whom the row shows the first six: c1, x and c1 four times, giving "Ana, …,
    // Ana, Ana, Ana, Ana". An unknown id becomes "…", repeats are kept, and c7 and c8 fall away.
    Json many = Json{{"id", "k1"}, {"name", "Board"}, {"approvedAt", "2026-01-15T10:00:00Z"},
                     {"memberIds", Json::array({"c1", "x", "c1", "c1", "c1", "c1", "c7", "c8"})}};
    Json old = Json{{"id", "k2"}, {"name", "School"}, {"approvedAt", "2024-06-01T10:00:00Z"}};
    Json proposed = Json{{"id", "k3"}, {"name", "Runners"}, {"status", "proposed"}, {"unreadable", true}};
    bool slowAction = false;
    rig.route = [&](const RecordedRequest &r) -> std::optional<FakeResponse> {
        // The order counts: k1 is the second circle, and the rename and the deletion below take it
        // through at(1). This reply never changes, so that holds after each reload as well.
        if (r.path() == "/api/crm/circles" && r.method == "GET")
            return peopleOk(Json::array({proposed, many, old}));
        if (r.path().startsWith("/api/crm/circles")) {
            FakeResponse answer = peopleOk(r.method == "DELETE" ? Json() : many);
            // Delays the actions but not the loading of the circles, so that the test can look at
            // the page while an action is still waiting for its answer.
            if (slowAction)
                answer.headDelayMs = 300;
            return answer;
        }
        return std::nullopt;
    };
    auto *view = new CrmCirclesView(rig.vault.get(), &rig.vaultRig.clock, {{QStringLiteral("c1"), QStringLiteral("Ana")}},
                                    rig.window.get());
    view->resize(800, 700);
    view->show();
    QVERIFY(rig.until([&] { return view->circles().has_value(); }));
    QCOMPARE(rig.textOf(QStringLiteral("crm-circle-members-k1")), QStringLiteral("Ana, …, Ana, Ana, Ana, Ana"));
    QCOMPARE(rig.textOf(QStringLiteral("crm-circle-members-k2")), QStringLiteral("No people"));
    QCOMPARE(rig.textOf(QStringLiteral("crm-circle-approved-k1")), QStringLiteral("Approved on Jan 15"));
    QCOMPARE(rig.textOf(QStringLiteral("crm-circle-approved-k2")), QStringLiteral("Approved on Jun 1, 2024"));
    // An unreadable circle cannot be renamed.
    QVERIFY(!rig.find<MvIconButton>(QStringLiteral("crm-circle-rename-k3"))->isActive());
    QVERIFY(rig.find<MvIconButton>(QStringLiteral("crm-circle-rename-k1"))->isActive());
    rig.vaultRig.server.clearRequests();
    // While one action runs every action control is disabled.
    slowAction = true;
    view->approve(QStringLiteral("k3"));
    // 30 ms is enough to send the request and far less than the 300 ms its answer takes, so the
    // controls are checked in the middle of the action. Those of k1 must be disabled too, although
    // the action concerns k3.
    rig.vaultRig.settle(30);
    QVERIFY(view->busy());
    QVERIFY(!rig.find<MvButton>(QStringLiteral("crm-circle-approve-k3"))->isButtonEnabled());
    QVERIFY(!rig.find<MvButton>(QStringLiteral("crm-circle-new"))->isButtonEnabled());
    QVERIFY(!rig.find<MvIconButton>(QStringLiteral("crm-circle-rename-k1"))->isActive());
    QVERIFY(!rig.find<MvIconButton>(QStringLiteral("crm-circle-delete-k1"))->isActive());
    QVERIFY(rig.until([&] { return !view->busy(); }));
    slowAction = false;
    auto rename = view->_rename(view->circles()->at(1));
    QVERIFY(rig.until([&] { return rig.find<MvTextField>(QStringLiteral("crm-prompt-field")); }));
    // The spaces are trimmed before sending: the body checked at the end has "Board 2".
    rig.find<MvTextField>(QStringLiteral("crm-prompt-field"))->lineEdit()->setText(QStringLiteral(" Board 2 "));
    rig.press(QStringLiteral("crm-prompt-save"));
    QVERIFY(rig.until([&] { return rename.isReady() && !view->busy(); }));
    auto removal = view->_delete(view->circles()->at(1));
    QVERIFY(rig.until([&] { return rig.find<MvButton>(QStringLiteral("mv-confirm-confirm")) || rig.window->findChild<MvDialog *>(); }));
    // The dialog's button is found by its label, among visible ones only. Until it is pressed, the
    // removal waits for the answer and no DELETE is sent.
    for (MvButton *button : rig.window->findChildren<MvButton *>())
        if (button->isVisibleTo(rig.window.get()) && button->label() == QStringLiteral("Delete"))
            button->activate();
    QVERIFY(rig.until([&] { return removal.isReady() && !view->busy(); }));
    // Three actions, each followed by its own reload, and none overlapping the next. Renaming and
    // approving go to the same kind of path and differ only in the body.
    QCOMPARE(rig.targets(), (QStringList{QStringLiteral("PATCH /api/crm/circles/k3"), QStringLiteral("GET /api/crm/circles"),
                                         QStringLiteral("PATCH /api/crm/circles/k1"), QStringLiteral("GET /api/crm/circles"),
                                         QStringLiteral("DELETE /api/crm/circles/k1"), QStringLiteral("GET /api/crm/circles")}));
    const QList<RecordedRequest> &requests = rig.vaultRig.server.requests();
    QStringList bodies;
    // Each PATCH carries just the field it changes. A rename that also sent the status could undo
    // an approval made elsewhere.
    for (const RecordedRequest &r : requests)
        if (r.method == "PATCH")
            bodies.append(QString::fromUtf8(tryParseJson(r.body).dump().c_str()));
    QCOMPARE(bodies, (QStringList{QStringLiteral("{\"status\":\"approved\"}"), QStringLiteral("{\"name\":\"Board 2\"}")}));
}

void TestCrmPeople::searchDebounceAndParameters() {
    CrmPeopleRig rig;
    bool slow = false;
    rig.route = [&slow](const RecordedRequest &r) -> std::optional<FakeResponse> {
        if (r.path() != "/api/crm/search")
            return std::nullopt;
        // The hit names its contact by id alone, so the row's "Ana" must come from the map given
        // to the view.
        Json hit = Json{{"id", "h1"}, {"snippet", "the <mark>offer</mark>"}, {"contacts", Json::array({Json{{"id", "c1"}}})}};
        FakeResponse answer = peopleOk(Json{{"results", Json::array({hit})}, {"truncated", true}});
        if (slow)
            answer.headDelayMs = 400;
        return answer;
    };
    QStringList topics;
    auto *view = new CrmSearchView(rig.vault.get(), &rig.vaultRig.clock, {{QStringLiteral("c1"), QStringLiteral("Ana")}},
                                   [](const QString &) {}, [](const QString &) {},
                                   [&topics](const QString &t) { topics.append(t); }, rig.window.get());
    view->resize(800, 600);
    view->show();
    rig.settle();
    // Typing fast sends one request, 350 ms after the last key, on the injected clock.
    for (const QString &text : {QStringLiteral("o"), QStringLiteral("of"), QStringLiteral("off"), QStringLiteral("offer")}) {
        // Each key comes 200 ms after the one before, less than the 350 ms the search waits, so
        // the wait starts over each time. After four keys 800 ms have passed on this clock and
        // nothing has been sent.
        view->setQuery(text);
        rig.vaultRig.clock.advance(200ms);
        CrmVaultRig::settle(5);
    }
    QCOMPARE(rig.targets().size(), 0);
    // 200 ms have gone by since the last key, and 150 more make exactly 350.
    rig.vaultRig.clock.advance(150ms);
    QVERIFY(rig.until([&] { return view->page().has_value(); }));
    QCOMPARE(rig.targets(), QStringList{QStringLiteral("GET /api/crm/search?q=offer")});
    QVERIFY(rig.find<CrmMessage>(QStringLiteral("crm-search-truncated")));
    QCOMPARE(rig.find<CrmRow>(QStringLiteral("crm-result-h1"))->findChild<MvTextLabel *>()->text(), QStringLiteral("Ana"));
    rig.press(QStringLiteral("crm-who-knows"));
    QCOMPARE(topics, QStringList{QStringLiteral("offer")});
    // Kind and the switch search at once, with "q", "kind" and "includeSensitive" in that order.
    view->setKind(QStringLiteral("follow_up"));
    view->setIncludeSensitive(true);
    QVERIFY(rig.until([&] { return rig.targets().size() == 3 && !view->loading(); }));
    QCOMPARE(rig.targets().last(), QStringLiteral("GET /api/crm/search?q=offer&kind=follow_up&includeSensitive=true"));
    // Clearing: nothing is sent, the hits go, and a late answer to the earlier query stays unseen.
    slow = true;
    // Sends the fourth request, whose answer takes 400 ms. The query is blanked while it waits,
    // the clock then passes the 350 ms limit, and the last wait outlasts the answer. The count
    // stays at four: a blank query sends nothing.
    view->submit();
    CrmVaultRig::settle(40);
    view->setQuery(QStringLiteral("   "));
    rig.vaultRig.clock.advance(400ms);
    CrmVaultRig::settle(700);
    rig.settle();
    QCOMPARE(rig.targets().size(), 4);
    QVERIFY(!view->page());
    QVERIFY(!rig.find<CrmRow>(QStringLiteral("crm-result-h1")));
    QVERIFY(!rig.find<MvButton>(QStringLiteral("crm-who-knows"))->isButtonEnabled());
}

void TestCrmPeople::searchHits() {
    CrmPeopleRig rig;
    rig.route = [](const RecordedRequest &r) -> std::optional<FakeResponse> {
        if (r.path() != "/api/crm/search")
            return std::nullopt;
        // Of the three contacts only the first has a name. One has a number for an id, and one has
        // an id unknown to the empty name map. Neither may leave a gap or a placeholder in the
        // subtitle.
        Json viaInteraction = Json{{"id", "h1"}, {"kind", "decision"}, {"occurredAt", "2025-02-10T10:00:00Z"},
                                   {"interaction", Json{{"id", "i7"}, {"title", "Budget"}}},
                                   {"contacts", Json::array({Json{{"id", "c1"}, {"name", "Ana"}}, Json{{"id", 5}}, Json{{"id", "zz"}}})}};
        Json bare = Json{{"id", "h2"}, {"snippet", "nothing tied"}};
        return peopleOk(Json{{"results", Json::array({viaInteraction, bare})}});
    };
    QStringList meetings;
    auto *view = new CrmSearchView(rig.vault.get(), &rig.vaultRig.clock, {}, [](const QString &) {},
                                   [&meetings](const QString &id) { meetings.append(id); }, [](const QString &) {},
                                   rig.window.get());
    view->resize(800, 600);
    view->show();
    view->setQuery(QStringLiteral("budget"));
    // Submitting searches at once. The injected clock stands still in this test, so waiting for
    // the typing delay would never end.
    view->submit();
    QVERIFY(rig.until([&] { return view->page().has_value(); }));
    QCOMPARE(view->subtitleOf(view->page()->results.first()), QStringLiteral("Decision · Feb 10, 2025 · Budget · Ana"));
    QVERIFY(!rig.find<CrmMessage>(QStringLiteral("crm-search-truncated")));
    // The hit has both a meeting and a contact, and the meeting wins: i7 opens, not c1. The second
    // hit has neither, so its row cannot be pressed.
    rig.press(QStringLiteral("crm-result-h1"));
    QCOMPARE(meetings, QStringList{QStringLiteral("i7")});
    QVERIFY(!rig.find<CrmRow>(QStringLiteral("crm-result-h2"))->isActive());
}

void TestCrmPeople::refusedIdShowsError() {
    // A hit naming a contact ".." opens a profile the repository refuses before sending anything: the
    // page says so instead of waiting forever, and an action on a refused id ends in a toast.
    CrmPeopleRig rig;
    rig.route = [](const RecordedRequest &r) -> std::optional<FakeResponse> {
        if (r.path() == "/api/crm/contacts")
            return peopleOk(peopleContactsReply());
        // The hit has no meeting, so pressing it opens the contact, whose id is "..". As part of a
        // path that would mean the folder above.
        if (r.path() == "/api/crm/search")
            return peopleOk(Json{{"results", Json::array({Json{{"id", "h1"}, {"contacts", Json::array({Json{{"id", ".."}}})}}})}});
        return std::nullopt;
    };
    PeopleScreen *screen = rig.screen();
    QVERIFY(rig.until([&] { return screen->contacts().has_value(); }));
    screen->setTab(CrmTab::search);
    auto *search = qobject_cast<CrmSearchView *>(screen->body());
    QVERIFY(search);
    search->setQuery(QStringLiteral("x"));
    search->submit();
    QVERIFY(rig.until([&] { return rig.find<CrmRow>(QStringLiteral("crm-result-h1")); }));
    rig.press(QStringLiteral("crm-result-h1"));
    QVERIFY(rig.until([&] { return rig.find<CrmMessage>(QStringLiteral("crm-profile-error")); }));
    QCOMPARE(rig.textOf(QStringLiteral("crm-profile-error")), QStringLiteral("Something went wrong. Please try again."));
    // The id is refused before a request exists, so no reply will ever end the loading state. The
    // page has to leave it by itself.
    QVERIFY(!rig.find<QWidget>(QStringLiteral("crm-loading")));
    auto *meeting = new CrmMeetingDetail(rig.vault.get(), &rig.vaultRig.clock, QStringLiteral("i1"), {}, [] {},
                                         [](const QString &) {}, [] {}, rig.window.get());
    Q_UNUSED(meeting);
    rig.route = [](const RecordedRequest &r) -> std::optional<FakeResponse> {
        if (r.path() == "/api/crm/interactions/i1")
            return peopleOk(peopleMeetingReply({QStringLiteral("proposed")}));
        return std::nullopt;
    };
    meeting->show();
    QVERIFY(rig.until([&] { return meeting->meeting().has_value(); }));
    // The same refusal for an action: no request is sent, the general message appears as a toast,
    // and busy must be cleared or every button would stay disabled.
    meeting->confirm(QStringLiteral(".."));
    QVERIFY(rig.until([&] { return !meeting->busy(); }));
    QCOMPARE(rig.toast(), QStringLiteral("Something went wrong. Please try again."));
}

void TestCrmPeople::filterKeystrokeCost() {
    CrmPeopleRig rig;
    Json many = Json::array();
    // Names hold the running number and ids are p0 to p499 in the same order, so a row's number is
    // also its place in the list.
    for (int i = 0; i < 500; ++i)
        many.push_back(peopleContactJson(QStringLiteral("p%1").arg(i), QStringLiteral("Person %1 Surname").arg(i),
                                   QStringLiteral("Role %1").arg(i % 7), QStringLiteral("Company %1").arg(i % 13)));
    rig.route = [&many](const RecordedRequest &r) -> std::optional<FakeResponse> {
        if (r.path() == "/api/crm/contacts")
            return peopleOk(many);
        return std::nullopt;
    };
    PeopleScreen *screen = rig.screen();
    QVERIFY(rig.until([&] { return screen->contacts().has_value(); }));
    auto *list = qobject_cast<CrmPeopleList *>(screen->body());
    QVERIFY(list);
    // Noted before any filtering. The checks below compare with it to show that later changes
    // reuse these rows.
    const int made = list->rowsMade();
    // Rows for the view only, not one per person.
    QVERIFY2(made > 0 && made < 40, qPrintable(QString::number(made)));
    auto *field = rig.find<MvTextField>(QStringLiteral("crm-people-filter"));
    QElapsedTimer timer;
    timer.start();
    field->lineEdit()->setText(QStringLiteral("person 1"));
    // Until the layout has settled: the posted layout requests are handled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    const qint64 screenNs = timer.nsecsElapsed();
    // The same work in plain code: filter the contacts and format the rows' texts.
    timer.restart();
    // The yardstick: the same filter and the same texts without any widgets. The times are only
    // printed, with no limit to fail on, since they depend on the machine. What the test requires
    // is that no rows are made.
    int kept = 0;
    QStringList lines;
    for (const CrmContact &contact : *screen->contacts())
        if (crmContactMatches(contact, QStringLiteral("person 1"))) {
            ++kept;
            lines.append(contact.name + crmJoin({contact.role.value_or(QString()), contact.company.value_or(QString())}));
        }
    // At least 1 ns, so that the ratio below never divides by zero.
    const qint64 plainNs = std::max<qint64>(timer.nsecsElapsed(), 1);
    const double ratio = double(screenNs) / double(plainNs);
    qInfo("filter keystroke over 500 contacts: %.2f ms on screen, %.3f ms in plain code, ratio %.1f (%d rows)",
          screenNs / 1e6, plainNs / 1e6, ratio, kept);
    // No keystroke makes a row: the rows of the view are handed to the people now shown.
    QCOMPARE(list->rowsMade(), made);
    field->lineEdit()->setText(QStringLiteral("person 12"));
    rig.settle();
    QCOMPARE(list->rowsMade(), made);
    // "person 12" is found in Person 12 and in Person 120 to Person 129, which makes 1 + 10 = 11.
    QCOMPARE(list->shownCount(), 11);
    QVERIFY(rig.find<CrmRow>(QStringLiteral("crm-person-p12")));
    QVERIFY(!rig.find<CrmRow>(QStringLiteral("crm-person-p13")));
    // Clearing the filter brings every person back, in order, laid out end to end, with only the
    // last undivided: seen by scrolling through the list, which makes no row either.
    field->lineEdit()->setText(QString());
    rig.settle();
    QCOMPARE(list->rowsMade(), made);
    // Rows outside the view do not exist as widgets, so the whole list can only be checked by
    // scrolling through it.
    const QHash<int, PeopleSeen> seen = peopleScrollThrough(rig, list);
    QCOMPARE(seen.size(), 500);
    for (int i = 0; i < 500; ++i) {
        QVERIFY2(seen.contains(i), qPrintable(QString::number(i)));
        QVERIFY(seen[i].height > 0);
        // Each row starts exactly where the one before ends. A gap or an overlap would mean that
        // the places computed for unseen rows differ from their real heights.
        if (i > 0)
            QCOMPARE(seen[i].top, seen[i - 1].top + seen[i - 1].height);
        QCOMPARE(seen[i].divider, i < 499);
    }
    // A full screen of rows at most, made once: scrolling through again makes none.
    const int screenful = list->rowsMade();
    QVERIFY2(screenful < 40, qPrintable(QString::number(screenful)));
    QCOMPARE(peopleScrollThrough(rig, list).size(), 500);
    QCOMPARE(list->rowsMade(), screenful);
}

void TestCrmPeople::longListScrollFocusAndTap() {
    CrmPeopleRig rig;
    // People with and without a second line (rows of two heights) and one id listed twice.
    Json many = Json::array();
    // Every fourth person, starting with p3, has neither role nor company and so a lower row.
    // Mixed heights make a place computed as number times height wrong.
    for (int i = 0; i < 300; ++i)
        many.push_back(i % 4 == 3 ? peopleContactJson(QStringLiteral("p%1").arg(i), QStringLiteral("Person %1").arg(i))
                                  : peopleContactJson(QStringLiteral("p%1").arg(i), QStringLiteral("Person %1").arg(i),
                                                      QStringLiteral("Role %1").arg(i % 7)));
    // Repeats the id p3 at the end under another name. The list must show that id once, so 300
    // people remain of 301 entries.
    many.push_back(peopleContactJson(QStringLiteral("p3"), QStringLiteral("Person 3 again")));
    rig.route = [&many](const RecordedRequest &r) -> std::optional<FakeResponse> {
        if (r.path() == "/api/crm/contacts")
            return peopleOk(many);
        return std::nullopt;
    };
    PeopleScreen *screen = rig.screen();
    QVERIFY(rig.until([&] { return screen->contacts().has_value(); }));
    auto *list = qobject_cast<CrmPeopleList *>(screen->body());
    QVERIFY(list);
    QCOMPARE(list->shownCount(), 300);
    auto *area = rig.find<QScrollArea>(QStringLiteral("crm-people-list"));
    QVERIFY(area);
    const QHash<int, PeopleSeen> seen = peopleScrollThrough(rig, list);
    QCOMPARE(seen.size(), 300);
    QVERIFY(seen[3].height < seen[2].height);
    // Checked across both row heights, so the top of each row must be the sum of the real heights
    // above it.
    for (int i = 1; i < 300; ++i)
        QCOMPARE(seen[i].top, seen[i - 1].top + seen[i - 1].height);
    const int screenful = list->rowsMade();
    QVERIFY2(screenful < 40, qPrintable(QString::number(screenful)));

    // Tab walks the people in order past the first screen, the area following the focus.
    area->verticalScrollBar()->setValue(0);
    rig.settle();
    peopleActivate(rig.window.get());
    // From "Add person" the first step goes to the first person.
    rig.find<MvButton>(QStringLiteral("crm-add-person"))->setFocus(Qt::TabFocusReason);
    // The list must take the focus at its first person. Rows are reused, so the order in which
    // they were created says nothing about the order of the people.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    rig.settle(1);
    QCOMPARE(QApplication::focusWidget(), list->rows()->rowAt(0));
    // 40 steps are more than the number of rows that exist, so rows have to be handed on to new
    // people while the focus moves through them. After each step the focused row must lie wholly
    // inside the viewport.
    for (int i = 1; i <= 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        rig.settle(1);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(focus->objectName(), QStringLiteral("crm-person-p%1").arg(i));
        const int y = focus->mapTo(area->viewport(), QPoint(0, 0)).y();
        QVERIFY2(y >= 0 && y + focus->height() <= area->viewport()->height(), qPrintable(QString::number(i)));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    rig.settle(1);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("crm-person-p39"));
    // The focused row stays on its person while the list scrolls away and while it still passes the
    // filter.
    QWidget *focused = QApplication::focusWidget();
    // Scrolls the focused row far out of view. Handing that row to someone else would silently
    // move the keyboard focus to another person, so it has to be kept aside as p39.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    rig.settle();
    QCOMPARE(QApplication::focusWidget(), focused);
    QCOMPARE(focused->objectName(), QStringLiteral("crm-person-p39"));
    screen->setQuery(QStringLiteral("person 3"));
    rig.settle();
    QCOMPARE(QApplication::focusWidget(), focused);
    QCOMPARE(focused->objectName(), QStringLiteral("crm-person-p39"));
    // "person 3" matches Person 3 and Person 30 to 39, eleven people in all, so p39 is the last of
    // them, at index 10.
    QCOMPARE(list->rows()->indexOf(focused), 10);
    QCOMPARE(list->rowsMade(), screenful);

    // A row handed from person to person opens the person it shows.
    screen->setQuery(QString());
    rig.settle();
    // reveal() brings a place in the list into view and returns its row. The far end was reached
    // by handing rows on, so this row has most likely shown others before.
    QWidget *last = list->rows()->reveal(299);
    rig.settle();
    QVERIFY(last);
    QCOMPARE(last->objectName(), QStringLiteral("crm-person-p299"));
    QVERIFY(last->isVisibleTo(rig.window.get()));
    QVERIFY(!static_cast<CrmRow *>(last)->divider());
    rig.press(QStringLiteral("crm-person-p299"));
    QCOMPARE(screen->stack().size(), 1);
    // The press must use the person shown now. A row that kept the id it was first made for would
    // open someone else.
    QCOMPARE(std::get<CrmPersonDetail>(screen->stack().last()).contactId, QStringLiteral("p299"));

    // Back on the list, scrolled, focused and then taken down with its page: the list still hears
    // from its scroll area while the area is being destroyed.
    screen->_pop();
    rig.settle();
    // Going back puts a list in the body again, so the pointer is fetched anew; the one from
    // before the detail page may no longer be valid.
    list = qobject_cast<CrmPeopleList *>(screen->body());
    QVERIFY(list);
    QWidget *middle = list->rows()->reveal(150);
    QVERIFY(middle);
    middle->setFocus(Qt::TabFocusReason);
    rig.settle();
    // A QPointer becomes null when its object is destroyed, so it can be checked after the screen
    // is deleted, which a plain pointer could not.
    QPointer<CrmPeopleList> gone(list);
    delete screen;
    rig.settle();
    QVERIFY(!gone);
}

// Each row is named for a screen reader after the person it shows now (rows pass from person to
// person as the filter changes), and Enter or Space on a row reached with Tab opens that person.
void TestCrmPeople::rowsSayWhoAndOpenFromTheKeyboard() {
    CrmPeopleRig rig;
    rig.route = [](const RecordedRequest &r) -> std::optional<FakeResponse> {
        if (r.path() == "/api/crm/contacts")
            return peopleOk(peopleContactsReply());
        return std::nullopt;
    };
    PeopleScreen *screen = rig.screen();
    QVERIFY(rig.until([&] { return screen->contacts().has_value(); }));
    // Reads what a screen reader would say for the row: the name, a comma, then the second line as
    // shown. For c3, with no role, only the company follows, without a stray separator.
    const auto spoken = [&](const QString &id) {
        CrmRow *row = rig.find<CrmRow>(QStringLiteral("crm-person-") + id);
        QAccessibleInterface *face = row ? QAccessible::queryAccessibleInterface(row) : nullptr;
        return face ? face->text(QAccessible::Name) : QStringLiteral("<no row>");
    };
    QCOMPARE(spoken(QStringLiteral("c1")), QStringLiteral("Ana Ruiz, CTO · Acme"));
    QCOMPARE(spoken(QStringLiteral("c2")), QStringLiteral("Bruno, Designer"));
    QCOMPARE(spoken(QStringLiteral("c3")), QStringLiteral("Carmen, Nimbus"));
    // With only c3 left, the first row is handed to Carmen. Its spoken name must change with it
    // and not stay Ana's.
    screen->setQuery(QStringLiteral("carmen"));
    rig.settle();
    QCOMPARE(spoken(QStringLiteral("c3")), QStringLiteral("Carmen, Nimbus"));
    screen->setQuery(QString());
    rig.settle();

    peopleActivate(rig.window.get());
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        // Each round starts again from the button above the list. Two Tabs then lead past c1 to
        // c2, so the test also shows that the key opens the focused row and not simply the first.
        rig.find<MvButton>(QStringLiteral("crm-add-person"))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        rig.settle(1);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("crm-person-c2"));
        QTest::keyClick(QApplication::focusWidget(), key);
        rig.settle();
        QCOMPARE(screen->stack().size(), 1);
        QCOMPARE(std::get<CrmPersonDetail>(screen->stack().last()).contactId, QStringLiteral("c2"));
        // Back to the list, so the second key starts from the same state as the first.
        screen->_pop();
        rig.settle();
    }
}

void TestCrmPeople::gallery_data() { addGalleryRows(); }

void TestCrmPeople::gallery() {
    QFETCH(QString, theme);
    QFETCH(QString, language);
    CrmPeopleRig rig({language}, QSize(900, 800));
    // The theme is applied before the screen is created, so its widgets are built under that
    // theme.
    paintAsFrame(rig.shell, rig.window.get(), theme);
    // Sensitive items are included and the three attendees have mixed statuses, so the pictures
    // show a covered entry, a confirmed person and proposed ones.
    rig.route = peopleRoute(true, {QStringLiteral("confirmed"), QStringLiteral("proposed"), QStringLiteral("proposed")});
    PeopleScreen *screen = rig.screen();
    QVERIFY(rig.until([&] { return screen->contacts().has_value(); }));
    // Settles first, so that no picture is taken halfway through a transition. The file name
    // carries page, theme and language, which keeps the rows of the data table from overwriting
    // each other. The check of switching themes runs in the dark rows only, once for each page.
    auto picture = [&](const QString &name) {
        rig.settle();
        saveToGallery(rig.window.get(), QStringLiteral("crm-people-%1-%2-%3").arg(name, theme, language));
        if (theme == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(rig.window.get(), rig.shell.context->environment(), [&](int ms) { rig.shell.advance(std::chrono::milliseconds(ms)); }, QStringLiteral("crm-people-%1-%2-%3").arg(name, theme, language));
    };
    picture(QStringLiteral("list"));
    screen->_push(CrmPersonDetail{QStringLiteral("c1")});
    auto *profile = qobject_cast<CrmPersonProfile *>(screen->body());
    QVERIFY(profile);
    QVERIFY(rig.until([&] { return profile->profile().has_value(); }));
    // Pictured with the switch on, after the sensitive row has appeared, so the covered text is
    // part of the profile's picture.
    profile->setShowSensitive(true);
    QVERIFY(rig.until([&] { return rig.find<CrmRow>(QStringLiteral("crm-item-s1")); }));
    picture(QStringLiteral("profile"));
    screen->_push(CrmMeetingDetailEntry{QStringLiteral("i1")});
    auto *meeting = qobject_cast<CrmMeetingDetail *>(screen->body());
    QVERIFY(meeting);
    QVERIFY(rig.until([&] { return meeting->meeting().has_value(); }));
    picture(QStringLiteral("meeting"));
}

QTEST_MAIN(TestCrmPeople)
#include "tst_crm_people.moc"
