// The flashcards page over the demo workspace and over the server: the deck row, hidden decks and the
// deck menus, the move buttons, the create buttons, the pending actions and the holds on writing;
// the deck and card forms with their limits and refusals; the review session with its queue, keys
// and states; and the flashcards view of the demo as a user opens it, saved as pictures.

#include "features/flashcards_rig.h"
#include "presentation/demo_entry.h"
#include "support/gallery_output.h"
#include "task_tools/task_tools_rig.h"
#include "ui/ui_test_env.h"

#include "app/core/detach.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/presentation/flashcards/flashcards_screen.h"
#include "app/presentation/zidurez_app/login_screen.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/presentation/zidurez_app/zidurez_app.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The page over the demo workspace with its seed deck "deck-1" of group-1 and its two due cards.
struct FcScreenRig {
    // The member order matters. The page points at the controller inside tools and is a child of
    // env's root widget, so screen is declared last: members die in reverse order, and the page
    // goes before both.
    UiTestEnv env{QSize(1200, 900)};
    DemoToolsRigOf<OpenController> tools;
    // A shorthand bound to the controller in tools, so it has to stay declared after tools. The
    // tests write the controller's data through it.
    OpenController &c = *tools.controller;
    std::unique_ptr<FlashcardsScreen> screen;

    // Shows the root first, then gives the page the root's size and settles, so the first build is
    // complete when a test starts to look for widgets. Call it once per rig: a second call deletes
    // the earlier page and leaves the reference it returned dangling.
    FlashcardsScreen &make() {
        env.showRoot();
        screen = std::make_unique<FlashcardsScreen>(&c, env.root.get());
        screen->resize(env.root->size());
        screen->show();
        env.settle();
        return *screen;
    }
    // The page has two owners, this pointer and its Qt parent. Deleting it here takes it out of
    // the parent's child list, so the root does not delete it again.
    ~FcScreenRig() { screen.reset(); }

    // Widgets of an earlier build that wait for their deletion are not found.
    template <typename T>
    T *find(const QString &name) const {
        // A rebuilt widget has the same object name as the one it replaces, and findChild returns
        // a single match, so the old one could be returned in its place. Passing null runs the
        // pending deletions of every object in this thread, which also means that a widget pointer
        // kept from an earlier call may no longer be valid.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return env.root->findChild<T *>(name);
    }
    // Tells whether the widget exists, not whether it can be seen.
    bool has(const QString &name) const { return find<QWidget>(name) != nullptr; }
    // A missing label and an empty one both give the empty string, so only a comparison with a
    // text that is not empty proves that the label is there.
    QString text(const QString &name) const {
        auto *label = find<MvTextLabel>(name);
        return label ? label->text() : QString();
    }
    // False both for an inactive button and for one that does not exist. A negated check therefore
    // says "cannot be pressed"; combine it with has() where the presence of the button matters.
    bool enabled(const QString &name) const {
        auto *pressable = find<MvPressable>(name);
        return pressable && pressable->isActive();
    }
    // Calls activate() directly, with no mouse or key event, then lets 400 ms pass for routes and
    // rebuilds. A failed QVERIFY2 returns from this helper only: the test is marked as failed, but
    // its next line still runs.
    void press(const QString &name) {
        auto *pressable = find<MvPressable>(name);
        QVERIFY2(pressable, qPrintable(name));
        pressable->activate();
        env.advanceMs(400);
    }
    void pump(int ms = 400) { env.advanceMs(ms); }
    // Replaces the controller's list in memory and leaves the demo repository as it was. A later
    // read from the repository brings the old decks back, so a test that goes on to write must
    // update both, as reviewQueue does.
    void setDecks(std::vector<FlashcardDeck> decks) {
        c.m_data.flashcardDecks = SharedList<FlashcardDeck>(std::move(decks));
        c.notifyListeners();
        env.settle();
    }
    void setCards(std::vector<FlashcardItem> cards) {
        c.m_data.flashcardItems = SharedList<FlashcardItem>(std::move(cards));
        c.notifyListeners();
        env.settle();
    }
    // Returns an open dialog, or null. A popped route can still exist as a widget while it closes,
    // so it is skipped; tests use the null result as "the dialog has closed".
    MvDialogRoute *route() const {
        for (MvDialogRoute *r : env.root->findChildren<MvDialogRoute *>())
            if (r->isVisible() && !r->isPopped()) return r;
        return nullptr;
    }
    // The labels of the menu that the deck's menu button opens.
    QStringList deckMenu(const QString &deckId) {
        auto *trigger = find<MvIconButton>(QStringLiteral("flashcards-deck-menu-") + deckId);
        // The marker makes the caller's comparison fail with a readable list instead of a crash on
        // a null button.
        if (!trigger) return {QStringLiteral("<no menu>")};
        trigger->activate();
        pump();
        QStringList labels;
        // The search covers the whole root and is not limited to this menu, so the visibility
        // check keeps rows that are not on show out of the result.
        for (MvMenuRow *row : env.root->findChildren<MvMenuRow *>())
            if (row->isVisible()) labels << row->item().label;
        // Closes the menu without choosing a row, so reading the labels changes no data. An open
        // menu left behind would add its rows to the next call's list.
        for (MvRouteBarrier *menu : env.root->findChildren<MvRouteBarrier *>())
            if (!menu->isPopped()) menu->pop();
        pump();
        return labels;
    }
    MvTextField *field(const QString &name) const { return find<MvTextField>(name); }
    // Inserts at the cursor of the real editor, so the text is added to what the field already
    // holds. Tests that need to replace the content call setText on the field instead.
    void type(const QString &name, const QString &text) {
        MvTextField *f = field(name);
        QVERIFY2(f, qPrintable(name));
        // A field has either a one-line editor or a multi-line one; a null lineEdit() means that
        // the text has to go to textEdit().
        if (f->lineEdit()) f->lineEdit()->insert(text);
        else f->textEdit()->insertPlainText(text);
        env.settle();
    }
    // Returns a copy of the card as the controller holds it at this moment, so call it again after
    // a grade or a sync change. An unknown id throws, which ends the test instead of handing back
    // an empty card.
    FlashcardItem card(const QString &id) const {
        for (const FlashcardItem &item : c.flashcardItems())
            if (item.id() == id) return item;
        throw std::runtime_error("no such card");
    }
};

// Builds a due card of deck-1 in group-1 at revision 0. The answer is derived from the question:
// "Third" gets the answer "Third answer".
FlashcardItem fcDemoCard(const QString &id, const QString &front) {
    FlashcardItem::Fields f;
    f.id = id;
    f.groupId = QStringLiteral("group-1");
    f.deckId = QStringLiteral("deck-1");
    f.front = front;
    f.back = front + QStringLiteral(" answer");
    f.due = true;
    f.revision = 0;
    return FlashcardItem(std::move(f));
}

} // namespace

// Each test builds its own rig, so no data passes from one test to the next and they can run alone
// or in another order.
class TestFlashcardsScreen : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test, so the fonts are there before any widget is
    // measured or painted.
    void initTestCase() { MvEnvironment::loadFonts(); }
    void filtersStatsAndCreateButtons();
    void moveButtons();
    void hiddenDecksAndMenus();
    void pendingActionsHoldWrites();
    void deckForm();
    void cardForm();
    void formStaysOpenOnConflict();
    void reviewQueue();
    void reviewKeysAndFailures();
    void reviewCardGoneMidSession();
    void deckRowKeepsItsPlaceUnderSync();
    void reviewCardTakesTheKeyboard();
    // Qt Test pairs this with demoFlashcardsView by the _data suffix, so the two have to be
    // renamed together.
    void demoFlashcardsView_data();
    void demoFlashcardsView();
};

void TestFlashcardsScreen::filtersStatsAndCreateButtons() {
    FcScreenRig rig;
    FlashcardsScreen &screen = rig.make();
    QVERIFY(screen.featureController());
    QCOMPARE(rig.text(QStringLiteral("flashcards-visible-value")), QStringLiteral("2"));
    QCOMPARE(rig.text(QStringLiteral("flashcards-due-value")), QStringLiteral("2"));
    QVERIFY(rig.enabled(QStringLiteral("flashcards-review-now")));
    // "Practice all" belongs to the state with cards listed but none due. Both seed cards are due
    // here, so it must be absent.
    QVERIFY(!rig.has(QStringLiteral("flashcards-practice-all")));
    QCOMPARE(rig.text(QStringLiteral("flashcards-deck-mixed-subtitle")), QStringLiteral("2 visible cards"));
    QCOMPARE(rig.text(QStringLiteral("flashcards-deck-deck-1-subtitle")), QStringLiteral("2 cards · 2 due"));
    // "All my groups" offers no creation.
    QVERIFY(!rig.has(QStringLiteral("flashcards-create-deck")));
    QVERIFY(!rig.has(QStringLiteral("flashcards-create-card")));
    screen.chooseGroup(QStringLiteral("group-1"));
    rig.env.settle();
    QVERIFY(rig.enabled(QStringLiteral("flashcards-create-deck")));
    QVERIFY(rig.enabled(QStringLiteral("flashcards-create-card")));
    // A group the demo user does not own takes no writes.
    screen.chooseGroup(QStringLiteral("group-shared-1"));
    rig.env.settle();
    QVERIFY(!rig.has(QStringLiteral("flashcards-create-deck")));

    // The search filters the list; the deck subtitle still counts the whole deck.
    screen.chooseGroup(std::nullopt);
    // The spaces and the capitals are part of the test: the search has to trim and ignore case for
    // "  SPRINT " to match one of the two cards.
    screen.setSearch(QStringLiteral("  SPRINT "));
    rig.env.settle();
    QCOMPARE(int(screen.listedCards().size()), 1);
    QCOMPARE(rig.text(QStringLiteral("flashcards-deck-mixed-subtitle")), QStringLiteral("1 visible card"));
    QCOMPARE(rig.text(QStringLiteral("flashcards-deck-deck-1-subtitle")), QStringLiteral("2 cards · 2 due"));
    QCOMPARE(rig.text(QStringLiteral("flashcards-cards-title-subtitle")), QStringLiteral("1 card in this selection"));

    // Nothing due: "Practice all"; nothing listed: neither review starts.
    std::vector<FlashcardItem> cards = rig.c.flashcardItems().toVector();
    // A card is changed by copying its fields, editing the copy and building a new card from it.
    // The loop turns off due on both cards and keeps their texts, ids and decks.
    for (FlashcardItem &card : cards) {
        FlashcardItem::Fields f = card.fields();
        f.due = false;
        card = FlashcardItem(std::move(f));
    }
    rig.setCards(cards);
    QVERIFY(!rig.enabled(QStringLiteral("flashcards-review-now")));
    QVERIFY(rig.enabled(QStringLiteral("flashcards-practice-all")));
    screen.setSearch(QStringLiteral("nothing like this"));
    rig.env.settle();
    QVERIFY(!rig.has(QStringLiteral("flashcards-practice-all")));
    QVERIFY(rig.has(QStringLiteral("flashcards-empty")));
    // Starts a review directly with an empty list, past the buttons. No dialog may open, because
    // there would be no card to show in it.
    screen.start({});
    rig.pump();
    QVERIFY(!rig.route());
}

void TestFlashcardsScreen::moveButtons() {
    FcScreenRig rig;
    FlashcardsScreen &screen = rig.make();
    // Mixed: no move buttons.
    QVERIFY(rig.has(QStringLiteral("flashcards-card-edit-card-1")));
    QVERIFY(!rig.has(QStringLiteral("flashcards-card-up-card-1")));
    screen.chooseDeck(QStringLiteral("deck-1"));
    rig.env.settle();
    // The ends of the deck have one direction each: the first of the two cards cannot go up and
    // the second cannot go down.
    QVERIFY(!rig.enabled(QStringLiteral("flashcards-card-up-card-1")));
    QVERIFY(rig.enabled(QStringLiteral("flashcards-card-down-card-1")));
    QVERIFY(rig.enabled(QStringLiteral("flashcards-card-up-card-2")));
    QVERIFY(!rig.enabled(QStringLiteral("flashcards-card-down-card-2")));
    QCOMPARE(rig.find<QWidget>(QStringLiteral("flashcards-card-up-card-2"))->toolTip(),
             QStringLiteral("Move card up: ") + rig.card(QStringLiteral("card-2")).front());
    // Moving needs the whole deck in view, since a reorder sends the complete order. A real search
    // therefore removes the buttons, while a search of spaces counts as no search and brings them
    // back.
    screen.setSearch(QStringLiteral("qu"));
    rig.env.settle();
    QVERIFY(!rig.has(QStringLiteral("flashcards-card-up-card-1")));
    screen.setSearch(QStringLiteral("   "));
    rig.env.settle();
    QVERIFY(rig.has(QStringLiteral("flashcards-card-up-card-1")));
    // More cards wait on the server, so the listed ones are not the whole deck and the move
    // buttons go away again. The flag is written straight into the data, so the listeners have to
    // be told by hand.
    rig.c.m_data.flashcardsHasMore = true;
    rig.c.notifyListeners();
    rig.env.settle();
    QVERIFY(!rig.has(QStringLiteral("flashcards-card-up-card-1")));
    QVERIFY(rig.has(QStringLiteral("flashcards-partial")));
    rig.c.m_data.flashcardsHasMore = false;
    rig.c.notifyListeners();
    rig.env.settle();

    // Moving the second card up sends the whole deck in the new order.
    waitResult(screen.reorder(rig.card(QStringLiteral("card-2")), -1));
    rig.env.settle();
    QStringList order;
    for (const FlashcardItem &card : screen.listedCards()) order << card.id();
    QCOMPARE(order, (QStringList{QStringLiteral("card-2"), QStringLiteral("card-1")}));
    // After the move card-2 is first, so its "up" button, active before, must now be off.
    QVERIFY(!rig.enabled(QStringLiteral("flashcards-card-up-card-2")));
}

void TestFlashcardsScreen::hiddenDecksAndMenus() {
    FcScreenRig rig;
    FlashcardsScreen &screen = rig.make();
    // A deck with the "main:" prefix and the group's id. Its menu below offers hiding alone, with
    // no renaming or deleting.
    FlashcardDeck::Fields main;
    main.id = QStringLiteral("main:group-1");
    main.groupId = QStringLiteral("group-1");
    main.title = QStringLiteral("Principal");
    main.revision = 0;
    main.collaborative = false;
    // Copies the group and the revision from main, then changes the id, the title and the
    // collaborative flag, so that its menu differs from main's because of the deck and not because
    // of the setup.
    FlashcardDeck::Fields shared = main;
    shared.id = QStringLiteral("deck-team");
    shared.title = QStringLiteral("Team");
    shared.collaborative = true;
    std::vector<FlashcardDeck> decks = rig.c.flashcardDecks().toVector();
    decks.emplace_back(main);
    decks.emplace_back(shared);
    rig.setDecks(decks);
    rig.c.m_data.hiddenDeckIds = {QStringLiteral("deck-1")};
    rig.c.notifyListeners();
    rig.env.settle();
    QVERIFY(!rig.has(QStringLiteral("flashcards-deck-deck-1")));
    // Both seed cards are in deck-1 and the two added decks have none, so hiding deck-1 leaves the
    // mixed list empty.
    QVERIFY(screen.listedCards().empty());
    // Choosing a hidden deck does not change the list.
    screen.chooseDeck(QStringLiteral("deck-1"));
    QVERIFY(!screen.effectiveDeck());
    // The menu buttons belong to the edit mode, which is still off here.
    QVERIFY(!rig.has(QStringLiteral("flashcards-deck-menu-deck-team")));

    screen.setEditing(true);
    rig.env.settle();
    // The edit mode lists hidden decks too. Without that a user could not reach the "Show" entry
    // of a deck that is hidden.
    QVERIFY(rig.has(QStringLiteral("flashcards-deck-deck-1")));
    QCOMPARE(rig.find<MvButton>(QStringLiteral("flashcards-edit-decks"))->label(), QStringLiteral("Done"));
    // The three menus cover the three kinds of deck: an ordinary one has all entries, the main one
    // has hiding alone, and a collaborative one can be renamed but not deleted. The first entry
    // reads "Show" for deck-1 because it is hidden at this point.
    QCOMPARE(rig.deckMenu(QStringLiteral("deck-1")), (QStringList{QStringLiteral("Show"), QStringLiteral("Rename"), QStringLiteral("Delete")}));
    QCOMPARE(rig.deckMenu(QStringLiteral("main:group-1")), QStringList{QStringLiteral("Hide")});
    QCOMPARE(rig.deckMenu(QStringLiteral("deck-team")), (QStringList{QStringLiteral("Hide"), QStringLiteral("Rename")}));
    QCOMPARE(rig.find<QWidget>(QStringLiteral("flashcards-deck-menu-deck-team"))->toolTip(), QStringLiteral("Manage Team"));

    // "Show" sends the hiding write and the deck comes back.
    FlashcardDeck hidden = decks.front();
    // The same "hide" action works in both directions. Since deck-1 is hidden now, the call takes
    // its id out of the hidden set, and its two cards are listed again.
    waitResult(screen.deckAction(QStringLiteral("hide"), hidden));
    rig.env.settle();
    QVERIFY(!rig.c.hiddenDeckIds().contains(QStringLiteral("deck-1")));
    QCOMPARE(int(screen.listedCards().size()), 2);
}

// Any uncertain action holds every write and the reviews; the pending box leads to a refresh and
// then lets the user allow another attempt.
void TestFlashcardsScreen::pendingActionsHoldWrites() {
    // This test does without FcScreenRig, because it needs a controller that talks to a test
    // server. The page is declared after env and server, so it is destroyed before the root and
    // the controller it uses.
    UiTestEnv env{QSize(1200, 900)};
    FcServerRig server;
    // Gives the user a group with editing allowed and the capabilities marked as loaded, so the
    // create buttons start out active. Otherwise the later checks for inactive buttons would prove
    // nothing about the pending action.
    server.c.m_data.groups = SharedList<TaskGroup>(std::vector<TaskGroup>{TaskGroup::fromJson(Json{{"id", "g1"}, {"userId", "u1"}, {"title", "Group"}})});
    server.c.m_access.capabilitiesLoaded = true;
    server.c.m_access.groupCapabilities.insert(QStringLiteral("g1"), Json{{"canEdit", true}});
    std::vector<FlashcardItem> cards = server.c.flashcardItems().toVector();
    // The cards are made due so that "Review now" is active before the write and its later state
    // can be put down to the pending action.
    for (FlashcardItem &card : cards) {
        FlashcardItem::Fields f = card.fields();
        f.due = true;
        card = FlashcardItem(std::move(f));
    }
    server.c.m_data.flashcardItems = SharedList<FlashcardItem>(cards);
    env.showRoot();
    FlashcardsScreen screen(&server.c, env.root.get());
    screen.resize(env.root->size());
    screen.show();
    screen.chooseGroup(QStringLiteral("g1"));
    env.settle();
    const auto find = [&](const QString &name) { return env.root->findChild<MvPressable *>(name); };
    QVERIFY(find(QStringLiteral("flashcards-create-deck"))->isActive());

    // The server answers the rename with an empty object, which does not confirm the change. The
    // action fails for the caller and stays in the controller's list of uncertain actions.
    server.rig.server.enqueueFor("POST", "/api/flashcards", fcReply(Json::object()));
    QVERIFY(!server.perform(server.rename()));
    env.settle();
    const QString opId = server.uncertainId();
    QVERIFY(!opId.isEmpty());
    QVERIFY(!screen.writable());
    // The held buttons stay on the page but are inactive: each lookup has to succeed before
    // isActive() can be called on it.
    QVERIFY(!find(QStringLiteral("flashcards-create-deck"))->isActive());
    QVERIFY(!find(QStringLiteral("flashcards-create-card"))->isActive());
    QVERIFY(!find(QStringLiteral("flashcards-review-now"))->isActive());
    QVERIFY(!find(QStringLiteral("flashcards-card-edit-c1"))->isActive());
    QVERIFY(!env.root->findChild<QWidget *>(QStringLiteral("flashcards-feature-box")));
    auto *row = env.root->findChild<MvTextLabel *>(QStringLiteral("flashcards-pending-") + opId);
    QVERIFY(row);
    // The row names the kind of action and the id it was meant for, here deck d1.
    QCOMPARE(row->text(), QStringLiteral("Edit deck · d1"));
    // Calls start() directly, past the inactive button, to show that the method itself refuses
    // while an action is pending.
    screen.start(screen.listedCards());
    env.advanceMs(400);
    QVERIFY(!env.root->findChild<QWidget *>(QStringLiteral("flashcards-review")));
    QVERIFY(find(QStringLiteral("flashcards-pending-refresh")));
    // "Allow" is not offered until a refresh is confirmed, so the user sees the server's real
    // state before trying again. The box goes from the refresh button to the allow button and
    // never shows both in this test.
    QVERIFY(!find(QStringLiteral("flashcards-pending-allow-") + opId));

    // Sets the result of a refresh directly, with no request to the test server.
    server.c.m_sync.refreshConfirmed = true;
    server.c.notifyListeners();
    env.settle();
    QVERIFY(!find(QStringLiteral("flashcards-pending-refresh")));
    find(QStringLiteral("flashcards-pending-allow-") + opId)->activate();
    // Allowing the action finishes later than the click, so the test waits until the list is empty
    // before it checks that writing and reviews are open again.
    QVERIFY(spinTill([&] { return server.c.uncertainActions().empty(); }));
    env.settle();
    QVERIFY(!env.root->findChild<QWidget *>(QStringLiteral("flashcards-pending")));
    QVERIFY(screen.writable());
    QVERIFY(find(QStringLiteral("flashcards-review-now"))->isActive());
}

void TestFlashcardsScreen::deckForm() {
    FcScreenRig rig;
    FlashcardsScreen &screen = rig.make();
    const size_t decksBefore = rig.c.flashcardDecks().size();
    // The task is detached and not waited for, because the test itself has to fill in and close
    // the dialog before the form can finish.
    detach(screen.deckForm(QStringLiteral("group-1"), std::nullopt));
    rig.pump();
    QVERIFY(rig.has(QStringLiteral("flashcards-deck-form")));
    // Spaces alone count as no name: the form shows its message, and the number of decks stays as
    // it was.
    rig.type(QStringLiteral("flashcards-deck-name"), QStringLiteral("   "));
    rig.press(QStringLiteral("flashcards-form-save"));
    QCOMPARE(rig.text(QStringLiteral("flashcards-form-message")), QStringLiteral("Enter a deck name."));
    QCOMPARE(rig.c.flashcardDecks().size(), decksBefore);
    // The field still holds three spaces, so 120 more characters would make 123; the limit keeps
    // 100.
    rig.type(QStringLiteral("flashcards-deck-name"), QString(120, QLatin1Char('n')));
    QCOMPARE(rig.field(QStringLiteral("flashcards-deck-name"))->text().size(), 100);
    // Typing does not clear the message.
    QCOMPARE(rig.text(QStringLiteral("flashcards-form-message")), QStringLiteral("Enter a deck name."));
    // Saves with spaces around the name. The deck is looked up as "Verbos" below, so the form must
    // trim before it writes.
    rig.field(QStringLiteral("flashcards-deck-name"))->setText(QStringLiteral("  Verbos  "));
    rig.press(QStringLiteral("flashcards-form-save"));
    QVERIFY(spinTill([&] { return !rig.route(); }));
    bool found = false;
    for (const FlashcardDeck &deck : rig.c.flashcardDecks()) found = found || deck.title() == u"Verbos";
    QVERIFY(found);

    // A group the user cannot edit: the form is unavailable.
    detach(screen.deckForm(QStringLiteral("group-shared-1"), std::nullopt));
    rig.pump();
    // The dialog opens even without the right to edit, but shows a notice with a close button in
    // place of the fields.
    QVERIFY(rig.has(QStringLiteral("flashcards-form-unavailable")));
    rig.press(QStringLiteral("flashcards-form-close"));
    QVERIFY(!rig.route());
}

void TestFlashcardsScreen::cardForm() {
    FcScreenRig rig;
    FlashcardsScreen &screen = rig.make();
    const size_t cardsBefore = rig.c.flashcardItems().size();
    detach(screen.cardForm(QStringLiteral("group-1"), QStringLiteral("deck-1"), std::nullopt));
    rig.pump();
    QVERIFY(rig.has(QStringLiteral("flashcards-card-form")));
    // Each text goes 100 characters over its field's own limit, so a limit swapped between two
    // fields would show: 3100 is cut to 3000, 5100 to 5000 and 1100 to 1000.
    rig.type(QStringLiteral("flashcards-card-front"), QString(3100, QLatin1Char('f')));
    rig.type(QStringLiteral("flashcards-card-back"), QString(5100, QLatin1Char('b')));
    rig.type(QStringLiteral("flashcards-card-hint"), QString(1100, QLatin1Char('h')));
    QCOMPARE(rig.field(QStringLiteral("flashcards-card-front"))->text().size(), 3000);
    QCOMPARE(rig.field(QStringLiteral("flashcards-card-back"))->text().size(), 5000);
    QCOMPARE(rig.field(QStringLiteral("flashcards-card-hint"))->text().size(), 1000);
    rig.field(QStringLiteral("flashcards-card-front"))->setText(QStringLiteral("Capital of Peru"));
    // The question is filled in and the answer is blank: one of the two is not enough to save. The
    // blank hint is no obstacle, as the second save shows.
    rig.field(QStringLiteral("flashcards-card-back"))->setText(QStringLiteral("   "));
    rig.field(QStringLiteral("flashcards-card-hint"))->setText(QStringLiteral("   "));
    rig.press(QStringLiteral("flashcards-form-save"));
    QCOMPARE(rig.text(QStringLiteral("flashcards-form-message")), QStringLiteral("Enter the question and the answer."));
    QCOMPARE(rig.c.flashcardItems().size(), cardsBefore);
    rig.field(QStringLiteral("flashcards-card-back"))->setText(QStringLiteral(" Lima "));
    rig.press(QStringLiteral("flashcards-form-save"));
    QVERIFY(spinTill([&] { return !rig.route(); }));
    QCOMPARE(rig.c.flashcardItems().size(), cardsBefore + 1);
    // The new card is expected at the end of the list, so back() picks it out without knowing its
    // id.
    const FlashcardItem made = rig.c.flashcardItems().toVector().back();
    QCOMPARE(made.back(), QStringLiteral("Lima"));
    // A blank hint is sent as the empty text.
    QCOMPARE(made.hint(), std::optional<QString>(QString()));
    QCOMPARE(made.deckId(), QStringLiteral("deck-1"));

    // Editing keeps the old card's fields in the form.
    detach(screen.cardForm(made.groupId(), made.deckId(), made));
    rig.pump();
    QCOMPARE(rig.field(QStringLiteral("flashcards-card-front"))->text(), QStringLiteral("Capital of Peru"));
    // Passing the existing card turns the form into an edit form, which the title shows.
    QCOMPARE(rig.find<QLabel>(QStringLiteral("mv-dialog-title"))->text(), QStringLiteral("Edit card"));
}

void TestFlashcardsScreen::formStaysOpenOnConflict() {
    FcScreenRig rig;
    FlashcardsScreen &screen = rig.make();
    // Opens the form with a copy of the deck whose revision does not match the stored one. That
    // stands for a deck changed elsewhere after the form was opened, so the save is refused as a
    // conflict.
    FlashcardDeck stale = rig.c.flashcardDecks().toVector().front();
    FlashcardDeck::Fields f = stale.fields();
    f.revision = 9;
    detach(screen.deckForm(QStringLiteral("group-1"), FlashcardDeck(std::move(f))));
    rig.pump();
    rig.field(QStringLiteral("flashcards-deck-name"))->setText(QStringLiteral("Renamed"));
    rig.press(QStringLiteral("flashcards-form-save"));
    QVERIFY(spinTill([&] { return screen.featureController()->needsReview(); }));
    rig.env.settle();
    // The dialog has to stay open, so that the typed name is not lost without a word. Saving is
    // off until a refresh, while cancelling still works.
    QVERIFY(rig.route());
    QCOMPARE(rig.text(QStringLiteral("flashcards-form-error")), QStringLiteral("The collection changed. Refresh and review before saving."));
    QVERIFY(!rig.enabled(QStringLiteral("flashcards-form-save")));
    QVERIFY(rig.enabled(QStringLiteral("flashcards-form-cancel")));
    // The page offers the same way out.
    QVERIFY(rig.has(QStringLiteral("flashcards-feature-refresh")));
    // Refreshing from the form closes it and clears the conflict, and the page can write again.
    rig.press(QStringLiteral("flashcards-form-refresh"));
    QVERIFY(spinTill([&] { return !rig.route(); }));
    QVERIFY(!screen.featureController()->needsReview());
    QVERIFY(screen.writable());
}

void TestFlashcardsScreen::reviewQueue() {
    FcScreenRig rig;
    FlashcardsScreen &screen = rig.make();
    // "Again" on the only card brings it back at once, question side up, and counts the answer.
    screen.start({rig.card(QStringLiteral("card-1"))});
    rig.pump();
    QVERIFY(rig.has(QStringLiteral("flashcards-review")));
    QCOMPARE(rig.text(QStringLiteral("flashcards-review-progress")), QStringLiteral("Review · 1 card left"));
    QCOMPARE(rig.text(QStringLiteral("flashcards-review-side")), QStringLiteral("QUESTION"));
    rig.press(QStringLiteral("flashcards-review-card"));
    QCOMPARE(rig.text(QStringLiteral("flashcards-review-side")), QStringLiteral("ANSWER"));
    rig.press(QStringLiteral("flashcards-review-grade-0"));
    // Waits for the side and not for the progress text: "Again" puts the only card back, so the
    // text reads "1 card left" before and after the grade.
    QVERIFY(spinTill([&] { return rig.text(QStringLiteral("flashcards-review-side")) == u"QUESTION"; }));
    QCOMPARE(rig.text(QStringLiteral("flashcards-review-progress")), QStringLiteral("Review · 1 card left"));
    rig.press(QStringLiteral("flashcards-review-card"));
    rig.press(QStringLiteral("flashcards-review-grade-3"));
    QVERIFY(spinTill([&] { return rig.has(QStringLiteral("flashcards-review-complete")); }));
    // Counts answers and not cards: one "Again" and one passing grade on the same card make 2.
    QCOMPARE(rig.text(QStringLiteral("flashcards-review-answered")), QStringLiteral("2 answers recorded"));
    QVERIFY(!rig.card(QStringLiteral("card-1")).due());
    rig.press(QStringLiteral("flashcards-review-back"));
    QVERIFY(!rig.route());

    // "Again" on the first of three moves it behind the other two.
    std::vector<FlashcardItem> cards = rig.c.flashcardItems().toVector();
    cards.push_back(fcDemoCard(QStringLiteral("card-3"), QStringLiteral("Third")));
    // The demo reads its cards back after every grade: the third card lives there too.
    rig.tools.repo->replaceFlashcards(rig.c.flashcardDecks().toVector(), cards, {});
    rig.setCards(cards);
    // Traced through the queue: it starts as card-2, card-3, card-1. "Again" gives card-3, card-1,
    // card-2 with 3 still left; grade 4 on card-3 removes it, which leaves card-1, card-2 with
    // card-1 on show.
    screen.start({rig.card(QStringLiteral("card-2")), rig.card(QStringLiteral("card-3")), rig.card(QStringLiteral("card-1"))});
    rig.pump();
    QCOMPARE(rig.text(QStringLiteral("flashcards-review-progress")), QStringLiteral("Review · 3 cards left"));
    rig.press(QStringLiteral("flashcards-review-card"));
    rig.press(QStringLiteral("flashcards-review-grade-0"));
    QVERIFY(spinTill([&] { return rig.text(QStringLiteral("flashcards-review-text")) == u"Third"; }));
    QCOMPARE(rig.text(QStringLiteral("flashcards-review-progress")), QStringLiteral("Review · 3 cards left"));
    rig.press(QStringLiteral("flashcards-review-card"));
    rig.press(QStringLiteral("flashcards-review-grade-4"));
    QVERIFY(spinTill([&] { return rig.text(QStringLiteral("flashcards-review-progress")) == u"Review · 2 cards left"; }));
    QCOMPARE(rig.text(QStringLiteral("flashcards-review-text")), rig.card(QStringLiteral("card-1")).front());
}

void TestFlashcardsScreen::reviewKeysAndFailures() {
    FcScreenRig rig;
    FlashcardsScreen &screen = rig.make();
    screen.start({rig.card(QStringLiteral("card-1")), rig.card(QStringLiteral("card-2"))});
    rig.pump();
    QWidget *dialog = rig.find<QWidget>(QStringLiteral("flashcards-review"));
    QVERIFY(dialog);
    // Number keys do nothing while the question is up.
    QTest::keyClick(dialog, Qt::Key_1, Qt::NoModifier);
    rig.pump();
    QCOMPARE(rig.text(QStringLiteral("flashcards-review-progress")), QStringLiteral("Review · 2 cards left"));
    rig.press(QStringLiteral("flashcards-review-card"));
    // 0 and 6 lie just outside the grade keys 1 to 5, and A is no digit. With the answer up, none
    // of them may grade.
    for (const auto key : {Qt::Key_0, Qt::Key_6, Qt::Key_A})
        QTest::keyClick(dialog, key, Qt::NoModifier);
    rig.pump();
    QCOMPARE(rig.text(QStringLiteral("flashcards-review-progress")), QStringLiteral("Review · 2 cards left"));
    // The card is still due, so no grade was written by the ignored keys.
    QVERIFY(rig.card(QStringLiteral("card-1")).due());

    // A refused grade changes nothing in the dialog and shows the controller's message.
    rig.c.m_sync.refreshing = true;
    // While the controller is refreshing it refuses the grade. The flag stays set through the
    // pump, so the whole attempt runs under it, and is cleared before the next key.
    QTest::keyClick(dialog, Qt::Key_5, Qt::NoModifier);
    rig.pump();
    rig.c.m_sync.refreshing = false;
    QCOMPARE(rig.text(QStringLiteral("flashcards-review-side")), QStringLiteral("ANSWER"));
    QCOMPARE(rig.text(QStringLiteral("flashcards-review-progress")), QStringLiteral("Review · 2 cards left"));
    QCOMPARE(rig.text(QStringLiteral("flashcards-review-error")), QStringLiteral("Refresh and review the card before continuing."));

    // Key 5 grades "Easy".
    QTest::keyClick(dialog, Qt::Key_5, Qt::NoModifier);
    QVERIFY(spinTill([&] { return rig.text(QStringLiteral("flashcards-review-progress")) == u"Review · 1 card left"; }));
    QVERIFY(!rig.card(QStringLiteral("card-1")).due());
    // Escape ends the session although one card is left; the dialog is looked up afresh because
    // the session has moved to another card since.
    QTest::keyClick(rig.find<QWidget>(QStringLiteral("flashcards-review")), Qt::Key_Escape, Qt::NoModifier);
    rig.pump();
    QVERIFY(!rig.route());
}

void TestFlashcardsScreen::reviewCardGoneMidSession() {
    FcScreenRig rig;
    FlashcardsScreen &screen = rig.make();
    screen.start({rig.card(QStringLiteral("card-1")), rig.card(QStringLiteral("card-2"))});
    rig.pump();
    // Edited elsewhere: the new text shows at once.
    std::vector<FlashcardItem> cards = rig.c.flashcardItems().toVector();
    // Changes the question alone and keeps the id, which is how the running session still
    // recognises the card.
    FlashcardItem::Fields edited = cards.front().fields();
    edited.front = QStringLiteral("Edited elsewhere");
    cards.front() = FlashcardItem(edited);
    rig.setCards(cards);
    QCOMPARE(rig.text(QStringLiteral("flashcards-review-text")), QStringLiteral("Edited elsewhere"));
    // Its deck hidden: unavailable, and the queue does not move on.
    rig.c.m_data.hiddenDeckIds = {QStringLiteral("deck-1")};
    rig.c.notifyListeners();
    rig.env.settle();
    QVERIFY(rig.has(QStringLiteral("flashcards-review-unavailable")));
    // Showing the deck again brings the same card back, so the session keeps its place while a
    // card is unavailable.
    rig.c.m_data.hiddenDeckIds.clear();
    rig.c.notifyListeners();
    rig.env.settle();
    QVERIFY(!rig.has(QStringLiteral("flashcards-review-unavailable")));
    // Deleted: unavailable.
    cards.erase(cards.begin());
    // The current card is gone and card-2 is still in the queue. The dialog reports this instead
    // of moving on by itself, and closing it ends the session.
    rig.setCards(cards);
    QVERIFY(rig.has(QStringLiteral("flashcards-review-unavailable")));
    rig.press(QStringLiteral("flashcards-review-close-unavailable"));
    QVERIFY(!rig.route());
}

void TestFlashcardsScreen::demoFlashcardsView_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("theme");
    // Two languages and two themes make four rows: en-light, en-dark, es-light and es-dark.
    for (const char *language : {"en", "es"})
        for (const char *theme : {"light", "dark"})
            QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(language, theme))) << QString::fromLatin1(language)
                                                                                 << QString::fromLatin1(theme);
}

// The demo as a user meets it: enter the demo, open the flashcards view from the frame, then the
// deck form and a review session. Each state is saved as a picture.
void TestFlashcardsScreen::demoFlashcardsView() {
    QFETCH(QString, language);
    QFETCH(QString, theme);
    ShellRig rig;
    // The language is set before the app is built, so its texts are in that language from the
    // first build on.
    rig.context->localePrefs()->setLanguage(language == u"es" ? AppLanguage::spanish : AppLanguage::english);
    ZidurezController &controller = rig.demo();
    // Registers the pages before the app is built, so that opening the view gives the frame a real
    // FlashcardsScreen, as the cast below requires.
    installViewPages(rig.context.get());
    ZidurezApp app(rig.context.get(), &controller, true, nullptr);
    app.resize(1200, 860);
    auto *frame = enterDemo(rig, app, theme);
    QVERIFY(frame);
    // The top bar's "Flashcards" link, as a user clicks it.
    auto *link = app.findChild<MvPressable *>(QStringLiteral("nav-link-%1").arg(WorkspaceView::flashcards));
    QVERIFY(link);
    // Sends a real mouse click to the link, so the route from the pointer to the view is tested
    // too, unlike the calls to activate() elsewhere.
    QTest::mouseClick(link, Qt::LeftButton);
    rig.advance(std::chrono::milliseconds(600));
    QCOMPARE(frame->currentView(), WorkspaceView::flashcards);
    auto *screen = qobject_cast<FlashcardsScreen *>(frame->page());
    QVERIFY(screen);
    QVERIFY(screen->featureController());
    QVERIFY(app.findChild<QWidget *>(QStringLiteral("flashcards-card-card-1")));
    // The base name of the row's four pictures, for example "flashcards-es-dark", then the same
    // with "-deck", "-card-form" and "-review" added. Language and theme are in the name so that
    // the rows do not overwrite each other.
    const QString name = QStringLiteral("flashcards-%1-%2").arg(language, theme);
    saveToGallery(&app, name);
    screen->chooseGroup(QStringLiteral("group-1"));
    screen->chooseDeck(QStringLiteral("deck-1"));
    screen->setEditing(true);
    rig.advance(std::chrono::milliseconds(300));
    saveToGallery(&app, name + QStringLiteral("-deck"));
    detach(screen->cardForm(QStringLiteral("group-1"), QStringLiteral("deck-1"), std::nullopt));
    rig.advance(std::chrono::milliseconds(600));
    saveToGallery(&app, name + QStringLiteral("-card-form"));
    // Closes the form and waits for it to go, so that it is not behind the review in the last
    // picture.
    if (MvDialogRoute *route = app.findChild<MvDialogRoute *>()) route->pop();
    rig.advance(std::chrono::milliseconds(600));
    screen->start(screen->dueCards());
    rig.advance(std::chrono::milliseconds(600));
    // Turns the card over, so the picture shows the answer side.
    if (auto *card = app.findChild<MvPressable *>(QStringLiteral("flashcards-review-card"))) card->activate();
    rig.advance(std::chrono::milliseconds(400));
    saveToGallery(&app, name + QStringLiteral("-review"));
}


// The deck row is one strip for the life of the page: choosing a deck, typing a search and a sync
// change from the server leave it scrolled where the user put it, the focus on the tile the user is
// on and the typed text in the search.
void TestFlashcardsScreen::deckRowKeepsItsPlaceUnderSync() {
    FcScreenRig rig;
    FlashcardsScreen &screen = rig.make();
    std::vector<FlashcardDeck> decks = rig.c.flashcardDecks().toVector();
    // Twelve more decks, deck-x0 to deck-x11, make the row wider than the page. They hold no
    // cards, and deck-x11 ends up last in the list.
    for (int i = 0; i < 12; ++i) {
        FlashcardDeck::Fields f;
        f.id = QStringLiteral("deck-x%1").arg(i);
        f.groupId = QStringLiteral("group-1");
        f.title = QStringLiteral("Deck %1").arg(i);
        f.revision = 0;
        decks.emplace_back(f);
    }
    rig.setDecks(decks);
    QScrollArea *strip = screen.deckStrip();
    QVERIFY(strip);
    QScrollBar *bar = strip->horizontalScrollBar();
    // If the row fitted the page, the scroll position could only be 0 and the test would pass
    // without showing anything.
    QVERIFY2(bar->maximum() > 400, "the row must be wider than the page for this test");
    // Stops 50 short of the end, so that a jump to the start or to the end would both change the
    // value.
    bar->setValue(bar->maximum() - 50);
    const int scrolled = bar->value();

    auto *tile = rig.find<MvPressable>(QStringLiteral("flashcards-deck-deck-x10"));
    QVERIFY(tile);
    tile->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tile, Qt::Key_Space);
    rig.pump();
    QCOMPARE(screen.chosenDeck(), std::optional<QString>(QStringLiteral("deck-x10")));

    rig.type(QStringLiteral("flashcards-search"), QStringLiteral("capital"));
    QCOMPARE(screen.search(), QStringLiteral("capital"));
    // The focus goes back to the tile after the typing, so the check below shows what the sync
    // change does to it.
    tile->setFocus(Qt::TabFocusReason);

    // A sync change: a card edited and a deck renamed on the server.
    std::vector<FlashcardItem> cards = rig.c.flashcardItems().toVector();
    FlashcardItem::Fields edited = cards.front().fields();
    edited.front = QStringLiteral("Edited on the server");
    cards.front() = FlashcardItem(edited);
    FlashcardDeck::Fields renamed = decks.back().fields();
    renamed.title = QStringLiteral("Renamed elsewhere");
    decks.back() = FlashcardDeck(renamed);
    // The decks are set without telling the listeners; setCards does that for both lists, so the
    // page sees the card and the deck change as one sync.
    rig.c.m_data.flashcardDecks = SharedList<FlashcardDeck>(decks);
    rig.setCards(cards);
    rig.pump();

    // Compares pointers: the strip and the tile must be the same widgets as before, not new ones
    // with the same names and state.
    QCOMPARE(screen.deckStrip(), strip);
    QCOMPARE(bar->value(), scrolled);
    QCOMPARE(rig.find<MvPressable>(QStringLiteral("flashcards-deck-deck-x10")), tile);
    // QCOMPARE needs both sides to have the same type, hence the cast to QWidget.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(tile));
    // Proves that the sync change did reach the row. Without this, a page that ignored the change
    // would pass the other checks.
    QCOMPARE(rig.text(QStringLiteral("flashcards-deck-deck-x11-title")), QStringLiteral("Renamed elsewhere"));
    QCOMPARE(rig.field(QStringLiteral("flashcards-search"))->lineEdit()->text(), QStringLiteral("capital"));
    QCOMPARE(screen.chosenDeck(), std::optional<QString>(QStringLiteral("deck-x10")));
}

// The review card has the keyboard from the start: Space and Enter flip it without a Tab first, a
// sync change that rebuilds the dialog hands the keyboard to the new card, and number keys grade.
void TestFlashcardsScreen::reviewCardTakesTheKeyboard() {
    FcScreenRig rig;
    FlashcardsScreen &screen = rig.make();
    screen.start({rig.card(QStringLiteral("card-1")), rig.card(QStringLiteral("card-2"))});
    rig.pump();
    // Asks for the focused widget each time, because a rebuild replaces the card and a stored
    // pointer would be left dangling.
    const auto focused = [] { return QApplication::focusWidget(); };
    QVERIFY(focused());
    QCOMPARE(focused()->objectName(), QStringLiteral("flashcards-review-card"));

    QTest::keyClick(focused(), Qt::Key_Space);
    rig.pump();
    QCOMPARE(rig.text(QStringLiteral("flashcards-review-side")), QStringLiteral("ANSWER"));
    QTest::keyClick(focused(), Qt::Key_Return);
    rig.pump();
    QCOMPARE(rig.text(QStringLiteral("flashcards-review-side")), QStringLiteral("QUESTION"));

    // A sync change rebuilds the card; the new one has the keyboard.
    rig.c.notifyListeners();
    rig.pump();
    QVERIFY(focused());
    QCOMPARE(focused()->objectName(), QStringLiteral("flashcards-review-card"));
    // The Enter key of the number pad has its own key code, apart from Return above. Two flips
    // have brought the question back, so this third one shows the answer.
    QTest::keyClick(focused(), Qt::Key_Enter, Qt::KeypadModifier);
    rig.pump();
    QCOMPARE(rig.text(QStringLiteral("flashcards-review-side")), QStringLiteral("ANSWER"));

    // Grading reaches the dialog from the card.
    QTest::keyClick(focused(), Qt::Key_4);
    QVERIFY(spinTill([&] { return rig.text(QStringLiteral("flashcards-review-progress")) == u"Review · 1 card left"; }));
    QVERIFY(focused());
    // The next card has the focus too and starts with its question up, so a user can go through
    // the whole session without a Tab or the mouse.
    QCOMPARE(focused()->objectName(), QStringLiteral("flashcards-review-card"));
    QCOMPARE(rig.text(QStringLiteral("flashcards-review-side")), QStringLiteral("QUESTION"));
}

// Supplies main() with a QApplication and runs the private slots as tests. The class with Q_OBJECT
// is declared in a source file, so the generated moc code has to be included after it.
QTEST_MAIN(TestFlashcardsScreen)
#include "tst_flashcards_screen.moc"
