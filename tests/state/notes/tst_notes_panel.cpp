// The notes screens over the fake server: the notes panel (summary, folding, focusing, replying,
// editing, the close guard), its composer with the draft kept in the encrypted store, the rich note
// editor's keys, the note bubbles and the thread sheet's geometry, and the replies section and toast.

#include "../notes_rig.h"

#include "../../ui/ui_test_env.h"

#include "support/gallery_output.h"

#include "app/editor/native/engine/editor_controller.h"
#include "app/editor/native/ui/editor_menus.h"
#include "app/editor/native/ui/editor_rows.h"
#include "app/editor/native/ui/native_editor_host.h"
#include "app/editor/native/ui/text_block_field.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/formatting.h"
#include "app/presentation/notes/note_bubble.h"
#include "app/presentation/notes/note_replies.h"
#include "app/presentation/notes/note_rich.h"
#include "app/presentation/notes/notes_panel.h"
#include "app/presentation/task_tools/notes_thread.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/state/unsaved_work.h"
#include "app/ui/mv_ai_effects.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toast.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QGraphicsOpacityEffect>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The server's answer to the summary request for t1. Its figures are fixed and only the read mark
// varies, which is what decides which of the notes a test loads are new.
Json notesPanelSummary(const QString &lastReadAt) {
    return Json{{"since", "2026-01-01T00:00:00Z"},
                {"resources", {{"task:t1", {{"total", 3}, {"unread", 1}, {"lastNoteAt", "2026-03-01T09:00:00Z"},
                                            {"lastReadAt", lastReadAt.toStdString()}}}}}};
}

// A panel over t1 showing `notes`, loaded.
struct NotesPanelRig {
    // The two flags reach the NotesRig's draft store: the first says whether drafts can be kept at
    // all, the second whether reading them still works when they cannot.
    explicit NotesPanelRig(bool draftsAvailable = true, bool draftReadsWork = false) : rig(draftsAvailable, draftReadsWork) {
        rig.ready();
    }

    // The answer has to be queued before the panel exists, since the panel's first load asks for
    // it. The wait ends on success or on an error, so a test of a failed load does not hang here,
    // and the extra 20 ms let the entries be built.
    NotesPanel &open(const Json &notes, std::optional<QString> focus = std::nullopt) {
        controller = NotesController::make(rig.controller.get(), QStringLiteral("task"), QStringLiteral("t1"));
        rig.server.enqueueFor("GET", "/api/notes", ok(notes));
        panel = std::make_unique<NotesPanel>(controller, false, std::move(focus), nullptr, context);
        env.install(panel.get());
        panel->resize(548, 720);
        panel->show();
        spinUntil([&] { return controller->loaded() || (!controller->loading() && controller->error()); });
        spinFor(20);
        return *panel;
    }

    // Loads the summary, so notes by others after `lastReadAt` are new.
    void readMark(const QString &lastReadAt) {
        // One load asks for the summary and for the replies, so both answers are queued. The tests
        // call this before open(), so the read mark is known when the panel first judges which
        // notes are new.
        rig.server.enqueueFor("GET", "/api/notes/summary", ok(notesPanelSummary(lastReadAt)));
        rig.server.enqueueFor("GET", "/api/notes/replies", ok(Json{{"items", Json::array()}}));
        waitResult(rig.sync->load());
    }

    // The shown widget of that name (replaced ones may linger until deleted).
    template <typename T = QWidget> T *find(const QString &name) const {
        // Falls back to the last hidden match when none is shown, so a result that is not null
        // does not prove that the widget is on screen. Use shown() for that.
        T *any = nullptr;
        for (T *widget : panel->findChildren<T *>(name)) {
            if (widget->isVisibleTo(panel.get())) return widget;
            any = widget;
        }
        return any;
    }
    bool shown(const QString &name) const {
        QWidget *widget = find(name);
        return widget && widget->isVisibleTo(panel.get());
    }
    // Puts `html` in the composer as typing would, and saves it.
    void type(const QString &html) {
        // Setting the text and reporting the change are two steps: the first fills the editor, the
        // second starts the save of the draft. Tests that submit afterwards wait until
        // pendingSaves() is back at 0.
        panel->resetComposer(html);
        panel->onDraftChanged(html);
    }

    // The panel uses the controller, so it is destroyed before the controller is disposed of. A
    // test that never called open() has no controller, hence the check.
    ~NotesPanelRig() {
        panel.reset();
        if (controller) controller->dispose();
    }

    NotesRig rig;
    // Takes its clock from rig, so it has to be declared after it; animations in the panel then
    // move only when a test advances that clock.
    MvEnvironment env{rig.clock};
    std::shared_ptr<NotesController> controller;
    std::unique_ptr<NotesPanel> panel;
    // The engine the panel's dates and clocks take their language from (English without one).
    AppContext *context = nullptr;
};

// The thread of t1 opened as the application opens it, in a window of an engine (Spanish or
// English) that has no engine view, as in the gallery.
struct NotesThreadRig {
    // The preferences go to a temporary folder, so a language saved by one test does not reach the
    // next. The language is given both as the system's and as the stored choice, so the result
    // does not depend on which of the two is asked first.
    explicit NotesThreadRig(Language language = Language::english) {
        rig.ready();
        AppContext::Options options;
        options.prefsRoot = prefs.path();
        options.clock = &rig.clock;
        options.systemLanguages = {language == Language::spanish ? QStringLiteral("es") : QStringLiteral("en")};
        context = std::make_unique<AppContext>(nullptr, options);
        context->localePrefs()->setLanguage(language == Language::spanish ? AppLanguage::spanish : AppLanguage::english);
        window = std::make_unique<QWidget>();
        context->environment().install(window.get());
        // Installed before the window is shown and before open(), which relies on it when it calls
        // showNotesThread().
        installNotesThread(context.get());
        window->resize(900, 860);
        window->show();
    }
    // The window goes first because its widgets use the context. The short spin lets events still
    // queued for them run while the context exists.
    ~NotesThreadRig() {
        window.reset();
        spinFor(20);
        context.reset();
    }

    NotesPanel *open(const Json &notes) {
        rig.server.enqueueFor("GET", "/api/notes", ok(notes));
        // Detached and not awaited, so that open() can go on to wait for the panel and return
        // while the thread is still on screen.
        detach(showNotesThread(window.get(), rig.controller.get(), QStringLiteral("task"), QStringLiteral("t1")));
        spinUntil([&] { return panel() && panel()->notes()->loaded(); });
        settle();
        return panel();
    }
    // Lets the route's motion on the rig's clock run to its end.
    void settle() {
        // Ten steps of 50 ms move the clock by half a second, with the event loop run after each
        // step, so that whatever one step sets off can run before the next. A single large jump
        // would skip those steps in between.
        for (int i = 0; i < 10; ++i) {
            rig.clock.advance(std::chrono::milliseconds(50));
            spinFor(5);
        }
    }
    NotesPanel *panel() const {
        auto *owned = window->findChild<OwnedNotesPanel *>();
        return owned ? owned->panel() : nullptr;
    }
    // A popped route can still be a child of the window while it leaves, so the presence of a
    // route is not enough: only one that has not been popped counts as open.
    bool open() const {
        for (MvDialogRoute *route : window->findChildren<MvDialogRoute *>())
            if (!route->isPopped()) return true;
        return false;
    }

    NotesRig rig;
    QTemporaryDir prefs;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<QWidget> window;
};

// The notes routes answered as the independent server answers them, over the rig's socket: a
// note made gets the next id and is told over realtime before it is answered; a deletion leaves a
// tombstone for a root that has replies, is told over realtime, and answers {id, deleted, tombstone}.
struct SpecNotesServer {
    // The handler captures this, so the object must not be moved and has to live as long as
    // requests can come in. The tests create it right after the rig, so it takes the requests for
    // which no answer was queued.
    explicit SpecNotesServer(NotesRig &rig) : rig(rig) {
        rig.server.setDefaultHandler([this](const RecordedRequest &r) { return answer(r); });
    }

    FakeResponse answer(const RecordedRequest &r) {
        NotesTestController &app = *rig.controller;
        // The list is copied into the answer when the request comes in and the delay applies after
        // that. A slow list therefore shows the state at the time of the request, not at the time
        // it arrives, and that gap is what the ordering rows of the tests play with.
        if (r.path() == "/api/notes" && r.method == "GET") return delayed(ok(Json(stored)), listDelay);
        if (r.path() == "/api/notes" && r.method == "POST") {
            const Json body = bodyOf(r);
            const std::optional<QString> parent =
                body.contains("replyToNoteId") ? std::optional<QString>(toQString(body["replyToNoteId"].get<std::string>())) : std::nullopt;
            // Ids follow the order of creation, s1 and then s2, so a test can name the widgets of
            // a note before it is sent.
            Json note = created(QStringLiteral("s%1").arg(++made), toQString(body["content"].get<std::string>()),
                                rig.clock.nowUtc().toIso8601String(), parent);
            // A reply is taken to answer a note of u1, which holds for the replies that the tests
            // post here.
            if (parent) note["parentAuthorUserId"] = "u1";
            stored.push_back(note);
            // The event goes straight into the controller, within the handler and ahead of the
            // answer. The note can thus be known from the link while the request that made it is
            // still open for answerDelay ms.
            app._onRealtimeEvent(ApiEvent{QStringLiteral("note:created"), note, std::nullopt}, app.sessionEpoch());
            FakeResponse made = ok(note);
            made.status = 201;
            return delayed(made, answerDelay);
        }
        if (r.method == "DELETE" && r.path().startsWith("/api/notes/")) {
            const std::string id = r.path().mid(int(qstrlen("/api/notes/"))).toStdString();
            const auto at = std::find_if(stored.begin(), stored.end(), [&](const Json &n) { return n["id"] == id; });
            if (at == stored.end()) return failure(404, QStringLiteral("The note is gone."));
            // A copy, because erasing below invalidates the iterator and the event still needs the
            // note's resource, author and times.
            const Json gone = *at;
            const bool tombstone = std::any_of(stored.begin(), stored.end(), [&](const Json &n) {
                return n.value("parentNoteId", Json()) == Json(id);
            });
            // A root with replies keeps its place in the list with empty text and a deletion time,
            // so its replies still have a parent. A note without replies is removed outright.
            if (tombstone) {
                (*at)["content"] = "";
                (*at)["deletedAt"] = rig.clock.nowUtc().toIso8601String().toStdString();
            } else {
                stored.erase(at);
            }
            Json event = {{"id", id}, {"resourceType", gone["resourceType"]}, {"resourceId", gone["resourceId"]},
                          {"authorUserId", gone["authorUserId"]}, {"createdAt", gone["createdAt"]}, {"tombstone", tombstone}};
            if (gone.contains("parentNoteId")) event["parentNoteId"] = gone["parentNoteId"];
            app._onRealtimeEvent(ApiEvent{QStringLiteral("note:deleted"), event, std::nullopt}, app.sessionEpoch());
            return ok(Json{{"id", id}, {"deleted", true}, {"tombstone", tombstone}});
        }
        // Anything else gets an empty object with a success status, so requests that a test does
        // not care about do not turn into errors.
        return ok(Json::object());
    }

    NotesRig &rig;
    std::vector<Json> stored;
    int made = 0;
    int answerDelay = 0;
    int listDelay = 0;
};

// A person at the thread's window: every key and press goes to the window at its coordinates, and
// the rig's clock keeps pace with the real time the server's answers take.
struct ThreadHands {
    explicit ThreadHands(NotesThreadRig &t) : t(t) {}
    // Keys are sent to the window and not to a widget, so Qt's own focus decides where they land.
    // A lost focus then shows up as missing text.
    QWindow *window() const { return t.window->windowHandle(); }
    QWidget *shown(const QString &name) const {
        for (QWidget *w : t.window->findChildren<QWidget *>(name))
            if (w->isVisibleTo(t.window.get())) return w;
        return nullptr;
    }
    QPoint centre(const QWidget *w) const { return w->mapTo(t.window.get(), w->rect().center()); }
    // Advances the rig's clock and spends the same real time in steps of 10 ms. A remainder is
    // dropped: 25 runs two steps and 5 runs none. Zero still lets pending events run once.
    void pause(int ms) const {
        if (ms <= 0) spinFor(0);
        for (int i = 0; i < ms / 10; ++i) {
            t.rig.clock.advance(std::chrono::milliseconds(10));
            spinFor(10);
        }
    }
    // Tries up to 300 times with 10 ms between, so about three seconds, and returns null when the
    // widget has not shown by then.
    QWidget *until(const QString &name) const {
        for (int i = 0; i < 300 && !shown(name); ++i) pause(10);
        return shown(name);
    }
    // Types `text` a key every `perKey` ms.
    void type(const QByteArray &text, int perKey) const {
        // With perKey at 0 the event loop still runs between the keys, so each key is handled
        // before the next one comes.
        for (const char c : text) {
            QTest::keyClick(window(), c);
            pause(perKey);
        }
    }
    void click(const QWidget *w) const {
        // The point is taken once, before the press, so the release goes to the same place even if
        // the press makes the widget move or vanish, as it would under a hand.
        const QPoint at = centre(w);
        QTest::mousePress(window(), Qt::LeftButton, {}, at);
        pause(90);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, at);
    }
    // The row of the open menu with that label.
    MvMenuRow *menuRow(const QString &label) const {
        for (MvMenuRow *row : t.window->findChildren<MvMenuRow *>())
            if (row->isVisibleTo(t.window.get()) && row->item().label == label) return row;
        return nullptr;
    }

    NotesThreadRig &t;
};

// Types `html` into the open reply editor.
void typeReply(NotesPanel &panel, const QString &html) {
    panel.replyEditor()->setInitialText(html);
    panel.replyEditor()->setEditingEnabled(false);
    panel.replyEditor()->setEditingEnabled(true);
}

// The creation origin makes this an agent's note, and with it the note can take the agent effect;
// the author stays u2, the person the agent writes for.
Json agentNoteJson(const QString &id, const QString &createdAt) {
    Json map = noteJson(id, QStringLiteral("u2"), createdAt);
    map["creationOrigin"] = {{"kind", "agent"}};
    map["author"] = {{"name", "Dez Ortega"}};
    map["content"] = "The tests pass on the branch; the release notes are drafted.";
    return map;
}

// Makes a note whose author block has just the parts asked for. A name without an e-mail gives a
// null e-mail, an e-mail alone leaves the name out, and with neither no author block is added
// here.
WorkflowNote notesPanelNoteOf(const QString &id, const QString &author, const QString &kind = QStringLiteral("human"),
                    const std::optional<QString> &name = std::nullopt, const std::optional<QString> &email = std::nullopt) {
    Json map = noteJson(id, author, QStringLiteral("2026-03-01T09:00:00Z"));
    map["creationOrigin"] = {{"kind", kind.toStdString()}};
    if (name) map["author"] = {{"name", name->toStdString()}, {"email", email ? Json(email->toStdString()) : Json()}};
    else if (email) map["author"] = {{"email", email->toStdString()}};
    return WorkflowNote::fromJson(map);
}

} // namespace

// Each test builds its own rig, so tests do not share a server, a clock or a draft store.
// Time-based checks mostly move the rig's clock, while spinUntil() and spinFor() wait in real time
// for sockets and queued events.
class TestNotesPanel : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test. Several tests compare label widths and positions, so the
    // fonts have to be there before any widget is measured.
    void initTestCase() { MvEnvironment::loadFonts(); }

    // ---- texts

    void authorLabels_data() {
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own") << "u1" << "human" << "Ana" << "" << "You";
        QTest::newRow("own AI") << "u1" << "agent" << "Ana" << "" << "Your AI";
        QTest::newRow("another's AI") << "u2" << "agent" << "Dez Ortega" << "" << "Dez's AI";
        QTest::newRow("nameless AI") << "u2" << "agent" << "" << "" << "AI";
        QTest::newRow("e-mail part") << "u2" << "human" << "" << "lu@example.com" << "lu";
        QTest::newRow("name") << "u2" << "human" << "  Lu Paz " << "lu@example.com" << "Lu Paz";
        QTest::newRow("nothing") << "u2" << "human" << "" << "" << "User";
    }
    void authorLabels() {
        QFETCH(QString, author);
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, expected);
        // An empty text in the table stands for a field that is not there, so it becomes nullopt
        // and not an empty name.
        const WorkflowNote note = notesPanelNoteOf(QStringLiteral("n1"), author, kind,
                                         name.isEmpty() ? std::nullopt : std::optional<QString>(name),
                                         email.isEmpty() ? std::nullopt : std::optional<QString>(email));
        QCOMPARE(noteAuthorLabel(note, QStringLiteral("u1")), expected);
        // Without a signed-in user the own forms never apply.
        if (author == u"u1") QVERIFY(noteAuthorLabel(note, std::nullopt) != expected);
    }

    // The time is split so the panel can set the day period apart from the digits: "9:05 AM" gives
    // "9:05" and "AM". The Spanish form has 24 hours, so its second part is empty and callers have
    // to cope with that.
    void clock() {
        const DateTime morning = DateTime::local(2026, 3, 1, 9, 5);
        const QString english = noteClockText(morning, Language::english);
        QCOMPARE(english, QStringLiteral("9:05 AM"));
        QCOMPARE(noteClockParts(english), std::make_pair(QStringLiteral("9:05"), QStringLiteral("AM")));
        const QString spanish = noteClockText(morning, Language::spanish);
        QCOMPARE(spanish, QStringLiteral("09:05"));
        QCOMPARE(noteClockParts(spanish), std::make_pair(QStringLiteral("09:05"), QString()));
    }

    // The title is trimmed before it is quoted, so "  Launch " reads “Launch”. A title of spaces
    // and a title that is not there both drop the "on" part instead of leaving empty quotes.
    void replyNoticeTexts() {
        NoteReplyNotice notice{notesPanelNoteOf(QStringLiteral("r1"), QStringLiteral("u2"), QStringLiteral("human"),
                                      QStringLiteral("Lu Paz")),
                               QStringLiteral("  Launch ")};
        QCOMPARE(noteReplyNoticeText(notice, QStringLiteral("u1")), QStringLiteral("Lu Paz replied to your note on “Launch”"));
        notice.title = QStringLiteral("   ");
        QCOMPARE(noteReplyNoticeText(notice, QStringLiteral("u1")), QStringLiteral("Lu Paz replied to your note"));
        notice.note = notesPanelNoteOf(QStringLiteral("r2"), QStringLiteral("u1"), QStringLiteral("agent"));
        notice.title.reset();
        QCOMPARE(noteReplyNoticeText(notice, QStringLiteral("u1")), QStringLiteral("Your AI replied to your note"));
    }

    // ---- the panel

    void summaryLine_data() {
        QTest::addColumn<bool>("fresh");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none new") << false << "3 notes";
        QTest::newRow("one new") << true << "3 notes · 1 new since today, 2:05 PM";
    }
    void summaryLine() {
        QFETCH(bool, fresh);
        QFETCH(QString, expected);
        NotesPanelRig p;
        // The clock is set before anything is loaded, because the line says "today" by comparing
        // the read mark with now. Local times are turned to UTC on the way in, so "2:05 PM" comes
        // out whatever zone the machine is in.
        p.rig.clock.setNow(DateTime::local(2026, 3, 1, 16, 0).toUtc());
        p.readMark(DateTime::local(2026, 3, 1, 14, 5).toUtc().toIso8601String());
        const QString late = DateTime::local(2026, 3, 1, 15, 0).toUtc().toIso8601String();
        const QString early = DateTime::local(2026, 3, 1, 10, 0).toUtc().toIso8601String();
        NotesPanel &panel = p.open(Json::array({noteJson("a", "u1", early), noteJson("b", "u1", early),
                                                noteJson("c", fresh ? "u2" : "u1", late)}));
        QCOMPARE(panel.summaryText(), expected);
    }

    // Two replies are shown whole. From three on, only the last one shows behind a link, unless an
    // earlier reply is new, in which case hiding it would hide news and the thread opens whole.
    void folding_data() {
        QTest::addColumn<int>("replies");
        QTest::addColumn<bool>("firstNew");
        QTest::addColumn<bool>("unfold");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("link");
        QTest::newRow("2 replies") << 2 << false << false << QStringList{"r0", "r1"} << false;
        QTest::newRow("3 none new") << 3 << false << false << QStringList{"r2"} << true;
        QTest::newRow("3 first new") << 3 << true << false << QStringList{"r0", "r1", "r2"} << false;
        QTest::newRow("3 unfolded") << 3 << false << true << QStringList{"r0", "r1", "r2"} << false;
    }
    void folding() {
        QFETCH(int, replies);
        QFETCH(bool, firstNew);
        QFETCH(bool, unfold);
        QFETCH(QStringList, shown);
        QFETCH(bool, link);
        NotesPanelRig p;
        // The mark at 08:30 lies after the root at 08:00 and before the replies from 08:40 on.
        // Only the author then decides whether a reply is new: u2 for the fresh one, u1 for the
        // rest.
        p.readMark(QStringLiteral("2026-03-01T08:30:00Z"));
        Json notes = Json::array({noteJson("root", "u2", "2026-03-01T08:00:00Z")});
        for (int i = 0; i < replies; ++i) {
            const bool fresh = firstNew && i == 0;
            notes.push_back(noteJson(QStringLiteral("r%1").arg(i), fresh ? "u2" : "u1",
                                     QStringLiteral("2026-03-01T08:4%1:00Z").arg(i), QStringLiteral("root")));
        }
        NotesPanel &panel = p.open(notes);
        if (unfold) {
            auto *more = p.find<MvButton>(QStringLiteral("note-more-replies-root"));
            QVERIFY(more);
            // Three replies with the last one already on show leave 2 behind the link.
            QCOMPARE(more->label(), QStringLiteral("Show 2 earlier replies"));
            more->activate();
            spinFor(20);
        }
        QStringList seen;
        for (int i = 0; i < replies; ++i)
            if (p.shown(QStringLiteral("note-r%1").arg(i))) seen << QStringLiteral("r%1").arg(i);
        QCOMPARE(seen, shown);
        QCOMPARE(p.shown(QStringLiteral("note-more-replies-root")), link);
        QCOMPARE(p.find<MvTextLabel>(QStringLiteral("note-reply-count-root"))->text(),
                 replies == 2 ? QStringLiteral("2 replies") : QStringLiteral("3 replies"));
        // A later rebuild keeps the thread unfolded.
        if (unfold) {
            // Announces a change without any new data, which makes the panel go over its entries
            // again; the choice to unfold has to be kept outside the entry to last through that.
            p.controller->changed();
            spinFor(20);
            QVERIFY(p.shown(QStringLiteral("note-r0")));
        }
        Q_UNUSED(panel);
    }

    // The thread of an earlier reply is unfolded and scrolled to once.
    void focusNoteScrollsOnce() {
        NotesPanelRig p;
        Json notes = Json::array();
        // n0 is the oldest thread, so it stands last.
        for (int i = 0; i < 12; ++i)
            notes.push_back(noteJson(QStringLiteral("n%1").arg(i), "u2",
                                     QStringLiteral("2026-03-01T%1:00:00Z").arg(i + 1, 2, 10, QLatin1Char('0'))));
        for (int i = 0; i < 4; ++i)
            notes.push_back(noteJson(QStringLiteral("x%1").arg(i), "u1", QStringLiteral("2026-03-01T01:1%1:00Z").arg(i),
                                     QStringLiteral("n0")));
        NotesPanel &panel = p.open(notes, QStringLiteral("x0"));
        QVERIFY(panel.focused());
        QVERIFY(panel.expanded().contains(QStringLiteral("n0")));
        QVERIFY(p.shown(QStringLiteral("note-x0")));
        QVERIFY(spinUntil([&] { return panel.scrollArea()->verticalScrollBar()->value() > 0; }));
        // Long enough in real time for the scroll to be over, so that the jump back to the top
        // below is not undone by a motion still running.
        spinFor(600);
        const int scrolled = panel.scrollArea()->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        panel.scrollArea()->verticalScrollBar()->setValue(0);
        // The focus request must be used up by now: the panel updates and the position stays at 0.
        // Otherwise each refresh would pull the reader back to the note.
        p.controller->changed();
        spinFor(300);
        QCOMPARE(panel.scrollArea()->verticalScrollBar()->value(), 0);
    }

    // One key closes one layer at a time: the first Escape takes away the open reply without
    // asking to close, and the second, with no reply left, asks once.
    void escapeCancelsReplyThenCloses() {
        NotesPanelRig p;
        NotesPanel &panel = p.open(Json::array({noteJson("root", "u2", "2026-03-01T08:00:00Z")}));
        QSignalSpy closes(&panel, &NotesPanel::closeRequested);
        p.find<MvButton>(QStringLiteral("note-reply-root"))->activate();
        spinFor(20);
        QCOMPARE(panel.replyTo(), std::optional<QString>(QStringLiteral("root")));
        QVERIFY(p.shown(QStringLiteral("note-inline-reply")));
        QTest::keyClick(&panel, Qt::Key_Escape);
        spinFor(20);
        QVERIFY(!panel.replyTo());
        QCOMPARE(closes.count(), 0);
        QTest::keyClick(&panel, Qt::Key_Escape);
        QCOMPARE(closes.count(), 1);
    }

    // Closing waits while typed text could be lost: a save still running, a note on its way, or a
    // save that failed with text in the composer. A failed read does not block, because the
    // composer is then switched off and holds nothing typed.
    void closeGuard_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("pending save") << "pending" << true;
        QTest::newRow("sending") << "sending" << true;
        QTest::newRow("save failed with text") << "saveFailed" << true;
        QTest::newRow("read failed") << "readFailed" << false;
    }
    void closeGuard() {
        QFETCH(QString, state);
        QFETCH(bool, blocked);
        const bool broken = state == u"saveFailed" || state == u"readFailed";
        // Drafts are unavailable for both failures, but for "saveFailed" reading still works, so
        // the composer opens for typing and the failure comes with the first save.
        NotesPanelRig p(!broken, state == u"saveFailed");
        NotesPanel &panel = p.open(Json::array());
        QSignalSpy closes(&panel, &NotesPanel::closeRequested);
        if (state == u"pending") {
            p.type(QStringLiteral("<p>Hi</p>"));
        } else if (state == u"sending") {
            // The answer is held back 400 ms so that the controller is still sending when the
            // guard is checked.
            p.rig.server.enqueueFor("POST", "/api/notes", delayed(ok(created("s1", "Hi", "2026-03-01T10:00:00Z")), 400));
            p.type(QStringLiteral("<p>Hi</p>"));
            // The draft's save has to be over first; otherwise closing would be blocked by the
            // save and the row would not test the sending.
            spinUntil([&] { return panel.pendingSaves() == 0; });
            detach(panel.submit());
            QVERIFY(spinUntil([&] { return p.controller->sending(); }));
        } else if (state == u"saveFailed") {
            p.type(QStringLiteral("<p>Hi</p>"));
            QVERIFY(spinUntil([&] { return panel.pendingSaves() == 0 && p.controller->draftError(); }));
            spinFor(20);
            QVERIFY(p.shown(QStringLiteral("notes-draft-discard")));
        } else {
            QVERIFY(p.controller->draftError());
            QVERIFY(!panel.composerEditor()->editingEnabled());
        }
        QCOMPARE(panel.closeBlocked(), blocked);
        QTest::keyClick(&panel, Qt::Key_Escape);
        QCOMPARE(closes.count(), blocked ? 0 : 1);
        if (state == u"saveFailed") {
            // "Discard unsaved changes" closes all the same.
            p.find<MvButton>(QStringLiteral("notes-draft-discard"))->activate();
            QVERIFY(spinUntil([&] { return closes.count() == 1; }));
        }
    }

    void offlineHidesWrites() {
        NotesPanelRig p;
        // Set before open(), so the entries are built without their write buttons from the start.
        // The notes themselves still load: being offline switches off writing, not the list.
        p.rig.controller->m_sync.offline = true;
        NotesPanel &panel = p.open(Json::array({noteJson("root", "u2", "2026-03-01T08:00:00Z"),
                                                noteJson("mine", "u1", "2026-03-01T08:10:00Z")}));
        QVERIFY(p.controller->loaded());
        QVERIFY(!panel.composerEditor()->editingEnabled());
        QVERIFY(!p.find(QStringLiteral("note-reply-root")));
        QVERIFY(!p.find(QStringLiteral("note-more-mine")));
    }

    // A reload keeps the entries it does not change: their actions menus hide while it runs and
    // come back after it, and a note edited elsewhere rebuilds its own entry only.
    void reloadKeepsEntriesAndTheirMenus() {
        NotesPanelRig p;
        Json notes = Json::array({noteJson("mine", "u1", "2026-03-01T08:10:00Z"),
                                  noteJson("other", "u1", "2026-03-01T08:20:00Z")});
        NotesPanel &panel = p.open(notes);
        // The widgets are remembered by address. An entry that was kept has the same address after
        // the reload, and one that was rebuilt has another.
        QWidget *kept = p.find(QStringLiteral("thread-mine"));
        QWidget *edited = p.find(QStringLiteral("thread-other"));
        QVERIFY(kept && edited);
        QVERIFY(p.shown(QStringLiteral("note-more-mine")));
        notes[1]["content"] = "Changed elsewhere";
        notes[1]["updatedAt"] = "2026-03-01T09:00:00Z";
        // The delay leaves time to look at the panel while the load is running; with an immediate
        // answer the hidden menus could be missed.
        p.rig.server.enqueueFor("GET", "/api/notes", delayed(ok(notes), 200));
        detach(p.controller->load());
        QVERIFY(spinUntil([&] { return p.controller->loading(); }));
        // One turn of the event loop lets the panel act on the loading state before the menus are
        // checked.
        spinFor(0);
        QVERIFY(!p.shown(QStringLiteral("note-more-mine")));
        QVERIFY(spinUntil([&] { return !p.controller->loading(); }));
        spinFor(20);
        QVERIFY(p.shown(QStringLiteral("note-more-mine")));
        QVERIFY(p.shown(QStringLiteral("note-more-other")));
        QCOMPARE(p.find(QStringLiteral("thread-mine")), kept);
        QWidget *now = p.find(QStringLiteral("thread-other"));
        // Both conditions matter: the entry has to exist, and it has to be a new widget, since its
        // content and update time changed.
        QVERIFY(now && now != edited);
        QVERIFY(now->findChild<MvAiText *>(QStringLiteral("note-text-other")));
        QCOMPARE(now->findChild<MvAiText *>(QStringLiteral("note-text-other"))->text(), QStringLiteral("Changed elsewhere"));
        Q_UNUSED(panel);
    }

    // A reload that rebuilds the thread someone is replying in gives the keyboard back to where they
    // were typing, with the reply still open.
    void reloadKeepsTheReplyFocused() {
        NotesPanelRig p;
        Json notes = Json::array({noteJson("root", "u2", "2026-03-01T08:00:00Z")});
        NotesPanel &panel = p.open(notes);
        p.find<MvButton>(QStringLiteral("note-reply-root"))->activate();
        spinFor(20);
        QVERIFY(panel.replyEditor());
        panel.window()->activateWindow();
        QApplication::setActiveWindow(panel.window());
        // This widget has to be the one with the focus again at the end, so the reply editor
        // itself outlives the rebuild of the thread around it.
        QWidget *typing = panel.replyEditor()->host();
        typing->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), typing);
        QWidget *before = p.find(QStringLiteral("thread-root"));
        notes[0]["content"] = "Changed elsewhere";
        notes[0]["updatedAt"] = "2026-03-01T09:00:00Z";
        p.rig.server.enqueueFor("GET", "/api/notes", ok(notes));
        detach(p.controller->load());
        // Waiting for another thread widget proves that the rebuild took place. Without that, the
        // focus check could pass simply because nothing had happened yet.
        QVERIFY(spinUntil([&] { return p.find(QStringLiteral("thread-root")) != before && !p.controller->loading(); }));
        spinFor(20);
        QCOMPARE(panel.replyTo(), std::optional<QString>(QStringLiteral("root")));
        QCOMPARE(QApplication::focusWidget(), typing);
    }

    // A refresh that changes none of what the review notice says keeps its button, and with it the
    // keyboard of someone who tabbed to it.
    void refreshKeepsTheReviewNotice() {
        NotesPanelRig p;
        NotesPanel &panel = p.open(Json::array());
        // A 500 does not tell whether the server stored the note, so the controller can neither
        // call it sent nor failed and asks the user to refresh and look.
        p.rig.server.enqueueFor("POST", "/api/notes", failure(500, QStringLiteral("Server error")));
        QVERIFY(!waitResult(p.rig.post(p.controller, QStringLiteral("maybe"))));
        QVERIFY(p.controller->needsReview());
        spinFor(20);
        // A QPointer turns null when its widget is destroyed, which a plain pointer would not
        // show.
        QPointer<QWidget> button = p.find(QStringLiteral("notes-review-refresh"));
        QVERIFY(button);
        emit p.controller->changed();
        spinFor(20);
        // A widget given to deleteLater() lives until this event is delivered. Delivering it now
        // makes sure that a replaced button would really be gone before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(button);
        QCOMPARE(p.find(QStringLiteral("notes-review-refresh")), button.data());
        Q_UNUSED(panel);
    }

    // ---- the composer

    // Three quick changes start three saves; "Add note" waits for the last, posts it once over the
    // socket, and the stored draft is gone afterwards. A reply goes the same way.
    void quickTypingThenPostAndReply() {
        NotesPanelRig p;
        NotesPanel &panel = p.open(Json::array({noteJson("root", "u2", "2026-03-01T08:00:00Z")}));
        // The composer gets the last of the three texts, since submit() sends what the editor
        // holds, while the three change reports each start a save of their own.
        panel.resetComposer(QStringLiteral("<p>Hi!</p>"));
        panel.onDraftChanged(QStringLiteral("<p>H</p>"));
        panel.onDraftChanged(QStringLiteral("<p>Hi</p>"));
        panel.onDraftChanged(QStringLiteral("<p>Hi!</p>"));
        // Checked before the event loop runs again, so none of the three saves can have finished
        // yet.
        QCOMPARE(panel.pendingSaves(), 3);
        QVERIFY(panel.closeBlocked());
        p.rig.server.enqueueFor("POST", "/api/notes", ok(created("s1", "Hi!", "2026-03-01T10:00:00Z")));
        auto send = panel.submit();
        QVERIFY(spinUntil([&] { return p.rig.requests("POST", "/api/notes").size() == 1; }));
        waitResult(std::move(send));
        // The editor works in HTML but the body sent for unformatted text is plain: "<p>Hi!</p>"
        // goes out as "Hi!".
        QCOMPARE(bodyOf(p.rig.requests("POST", "/api/notes")[0])["content"], Json("Hi!"));
        QVERIFY(spinUntil([&] { return p.controller->draft().isEmpty() && !p.controller->sending(); }));
        // Drafts are kept under the resource type and id, so this key must be gone once the note
        // is sent. A draft left behind would come back as text to send a second time.
        QVERIFY(!p.rig.storedDrafts().contains("task:t1"));
        QVERIFY(panel.draft().isEmpty());

        p.find<MvButton>(QStringLiteral("note-reply-root"))->activate();
        spinFor(20);
        NoteRichEditor *reply = panel.replyEditor();
        QVERIFY(reply);
        reply->setInitialText(QStringLiteral("<p>Yes</p>"));
        reply->setEditingEnabled(false);
        reply->setEditingEnabled(true);
        QVERIFY(reply->hasText() || !reply->body().text.isEmpty());
        p.rig.server.enqueueFor("POST", "/api/notes", ok(created("s2", "Yes", "2026-03-01T10:00:01Z", QStringLiteral("root"))));
        // The first thread is the one of the root note, which came first in the loaded list; the
        // note posted above has a thread of its own after it.
        waitResult(panel.sendReply(buildNoteThreads(p.controller->notes()).front()));
        QVERIFY(spinUntil([&] { return p.rig.requests("POST", "/api/notes").size() == 2; }));
        QCOMPARE(bodyOf(p.rig.requests("POST", "/api/notes")[1])["replyToNoteId"], Json("root"));
        QVERIFY(!panel.replyTo());
    }

    // A note shows at half opacity while it is sent and eases to full once it is (the entry is
    // rebuilt in between), on the panel's clock.
    void sentNoteEasesToFullOpacity() {
        NotesPanelRig p;
        NotesPanel &panel = p.open(Json::array());
        // Held back 200 ms so that the half-opacity state is there long enough to be found.
        p.rig.server.enqueueFor("POST", "/api/notes", delayed(ok(created("s1", "Hi", "2026-03-01T10:00:00Z")), 200));
        p.type(QStringLiteral("<p>Hi</p>"));
        QVERIFY(spinUntil([&] { return panel.pendingSaves() == 0; }));
        detach(panel.submit());
        QVERIFY(spinUntil([&] { return p.controller->sending(); }));
        // Finds a shown widget by its noteOpacity property, which holds the opacity aimed for and
        // not the one painted at the moment. It is looked up anew each time, because sending and
        // sent are shown by different widgets.
        auto block = [&](double opacity) -> QWidget * {
            for (QWidget *widget : panel.findChildren<QWidget *>())
                if (widget->isVisibleTo(&panel) && widget->property("noteOpacity").isValid() &&
                    widget->property("noteOpacity").toDouble() == opacity)
                    return widget;
            return nullptr;
        };
        QVERIFY(spinUntil([&] { return block(0.5) != nullptr; }));
        QVERIFY(spinUntil([&] { return !p.controller->sending() && block(1.0); }));
        QWidget *box = block(1.0);
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(box->graphicsEffect());
        QVERIFY(effect);
        // The target is already 1.0 but the painted value still starts near 0.5, since the rig's
        // clock has not moved. A rebuilt entry that began at full opacity would jump.
        QVERIFY(effect->opacity() < 0.6);
        spinFor(0);
        p.rig.clock.advance(std::chrono::milliseconds(110));
        spinFor(0);
        // After 110 ms the value lies between the two ends.
        QVERIFY(effect->opacity() > 0.5 && effect->opacity() < 1);
        p.rig.clock.advance(std::chrono::milliseconds(200));
        spinFor(0);
        // After 310 ms in all the motion is over and the effect is taken off, so a finished note
        // is no longer painted through an effect.
        QVERIFY(!box->graphicsEffect());
    }

    void blankSubmitDoesNothing() {
        NotesPanelRig p;
        NotesPanel &panel = p.open(Json::array());
        // Spaces inside a paragraph and an empty paragraph both count as no text, although the
        // HTML itself is not empty.
        p.type(QStringLiteral("<p>   </p><p></p>"));
        spinUntil([&] { return panel.pendingSaves() == 0; });
        waitResult(panel.submit());
        spinFor(50);
        QVERIFY(p.rig.requests("POST", "/api/notes").isEmpty());
        auto *send = p.find(QStringLiteral("notes-composer-send"));
        QVERIFY(send && !send->isEnabled());
    }

    void plainDraftOpensAsParagraphs() {
        NotesPanelRig p;
        {
            // An earlier controller on the same rig writes the draft and is disposed of before the
            // panel opens, so the text has to come back from the store and not from memory.
            auto earlier = p.rig.open();
            QVERIFY(waitResult(earlier->saveDraft(QStringLiteral("line one\nline two"))));
            earlier->dispose();
        }
        NotesPanel &panel = p.open(Json::array());
        // The draft keeps its plain form with the line break; only the editor's copy is turned
        // into two paragraphs.
        QVERIFY(spinUntil([&] { return panel.draft() == u"line one\nline two"; }));
        const QString html = panel.composerEditor()->html();
        QCOMPARE(html.count(QStringLiteral("<p")), 2);
        QVERIFY(html.contains(QStringLiteral("line one")) && html.contains(QStringLiteral("line two")));
    }

    // A reply or an edit over the limit keeps its editor open with the text and says why; nothing
    // is sent. The composer says so too.
    void tooLongTextsKeepTheirEditors() {
        NotesPanelRig p;
        NotesPanel &panel = p.open(Json::array({noteJson("root", "u2", "2026-03-01T08:00:00Z"),
                                                noteJson("mine", "u1", "2026-03-01T08:10:00Z")}));
        QCOMPARE(p.controller->maxTextLength(), 500);
        // 600 letters against a limit of 500. The tags are not part of the count, as the body
        // sizes of 600 below show.
        const QString longText = QStringLiteral("<p>") + QString(600, QLatin1Char('a')) + QStringLiteral("</p>");
        p.find<MvButton>(QStringLiteral("note-reply-root"))->activate();
        spinFor(20);
        panel.replyEditor()->setInitialText(longText);
        panel.replyEditor()->setEditingEnabled(false);
        panel.replyEditor()->setEditingEnabled(true);
        waitResult(panel.sendReply(buildNoteThreads(p.controller->notes()).front()));
        QCOMPARE(panel.replyTo(), std::optional<QString>(QStringLiteral("root")));
        // The text is compared by length to show that it was neither cut to the limit nor cleared.
        QVERIFY(panel.replyEditor() && panel.replyEditor()->body().text.size() == 600);
        QVERIFY(MvToast::current(&panel));
        QCOMPARE(MvToast::current(&panel)->message(), QStringLiteral("The note is too long (at most 500 characters)."));

        std::optional<WorkflowNote> mine;
        for (const WorkflowNote &n : p.controller->notes())
            if (n.id() == u"mine") mine = n;
        panel.startEdit(*mine, longText);
        spinFor(20);
        waitResult(panel.saveEdit(*mine));
        QCOMPARE(panel.editingId(), std::optional<QString>(QStringLiteral("mine")));
        QCOMPARE(panel.editEditor()->body().text.size(), 600);

        p.type(longText);
        // By now the reply and the edit have been refused as well, so the two request checks below
        // cover all three ways of sending.
        waitResult(panel.submit());
        QVERIFY(p.rig.requests("POST", "/api/notes").isEmpty());
        QVERIFY(p.rig.requests("PATCH", "/api/notes/mine").isEmpty());
        bool said = false;
        // Looks through every label of that name, because a replaced one may still be a child of
        // the panel, and finding just the first could pick the old one.
        for (MvTextLabel *line : panel.findChildren<MvTextLabel *>(QStringLiteral("notes-composer-error")))
            if (line->text() == u"The note is too long (at most 500 characters).") said = true;
        QVERIFY(said);
    }

    // ---- the editor

    void editorKeys() {
        int submits = 0;
        int cancels = 0;
        NoteRichEditor::Config config;
        config.onSubmit = [&] { ++submits; };
        NoteRichEditor composer(config);
        composer.resize(400, 60);
        composer.show();
        spinFor(20);
        QVERIFY(!composer.hasText());
        // An empty editor ignores both ways of submitting, so the callback needs no check of its
        // own for blank text.
        QTest::keyClick(&composer, Qt::Key_Return, Qt::ControlModifier);
        composer.submitOnEnter();
        QCOMPARE(submits, 0);
        // Escape passes on in the composer.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Without onCancel the editor lets Escape through, which is how the panel gets the key and
        // can close. The reply below has onCancel and keeps the key for itself.
        QVERIFY(!composer.eventFilter(composer.host(), &escape));

        config.initialText = QStringLiteral("<p>Hello</p>");
        config.onCancel = [&] { ++cancels; };
        NoteRichEditor reply(config);
        reply.show();
        QVERIFY(reply.html().contains(QStringLiteral("Hello")));
        QVERIFY(reply.hasText());
        QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(reply.eventFilter(reply.host(), &ctrlEnter));
        QCOMPARE(submits, 1);
        QKeyEvent shiftEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
        // Shift+Enter is left to the field, and the count of submits stays at 1.
        QVERIFY(!reply.eventFilter(reply.host(), &shiftEnter));
        QCOMPARE(submits, 1);
        QVERIFY(reply.eventFilter(reply.host(), &escape));
        QCOMPARE(cancels, 1);
        // Switching editing off and on builds the field again from the kept text.
        reply.setEditingEnabled(false);
        reply.setEditingEnabled(true);
        QVERIFY(reply.html().contains(QStringLiteral("Hello")));
    }

    // The composer's drag handle sits just left of its unit's own column, in the field's own room:
    // shown for the caret's block over the empty field's placeholder, a typed paragraph, the same
    // paragraph indented and outdented again by Tab and Shift+Tab, and a bullet, it covers neither
    // the text nor the bullet's marker, and a press on it opens the block menu.
    void composerGripSitsLeftOfItsUnit() {
        NotesThreadRig t;
        NotesPanel *panel = t.open(Json::array());
        QVERIFY(panel);
        const ThreadHands hands(t);
        NoteRichEditor *field = panel->composerEditor();
        QVERIFY(field && field->host());
        QWidget *window = t.window.get();
        const auto inWindow = [&](const QWidget *w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
        // The handle is found by the start of its object name, since the rest of the name differs
        // from block to block, and only a visible one counts.
        const auto grip = [&]() -> QAbstractButton * {
            for (auto *b : field->findChildren<QAbstractButton *>())
                if (b->objectName().startsWith(u"native-block-handle-") && b->isVisibleTo(window)) return b;
            return nullptr;
        };
        // The topmost visible row, chosen by its y position, because the order of the children
        // says nothing about the order on screen.
        const auto firstRow = [&]() -> EditorRow * {
            EditorRow *top = nullptr;
            for (EditorRow *row : field->findChildren<EditorRow *>())
                if (row->isVisibleTo(window) && (!top || row->y() < top->y())) top = row;
            return top;
        };
        // Where the unit's own column starts: the bullet's marker, or the paragraph's text.
        const auto check = [&](const char *what, bool marker) {
            QAbstractButton *g = grip();
            EditorRow *row = firstRow();
            TextBlockField *text = row ? row->findChild<TextBlockField *>() : nullptr;
            if (!g || !row || !text) return QString::fromLatin1(what) + QStringLiteral(": no grip or row");
            const int column = marker ? inWindow(row).left() + int(row->leftInset()) : inWindow(text).left();
            const QRect at = inWindow(g);
            // QRect::right() is the last pixel inside the handle. With the column at 40 the handle
            // may therefore end at 36 to 39: at 40 it would cover the unit, at 35 it would stand
            // too far off. It also has to be at least 12 wide.
            if (at.right() >= column || column - at.right() > 4 || at.width() < 12)
                return QStringLiteral("%1: grip %2..%3, the unit's column at %4")
                    .arg(QLatin1String(what)).arg(at.left()).arg(at.right()).arg(column);
            return QString();
        };
        hands.pause(100);
        // The composer has a caret as soon as the thread opens, without a click, and the handle
        // belongs to the caret's block; without an active block there would be none to measure.
        QVERIFY(field->host()->editor().activeUnit().value());
        QString said = check("placeholder", false);
        QVERIFY2(said.isEmpty(), qPrintable(said));
        hands.type("Hi", 20);
        said = check("paragraph", false);
        QVERIFY2(said.isEmpty(), qPrintable(said));
        QTest::keyClick(hands.window(), Qt::Key_Tab);
        hands.pause(100);
        said = check("indented", false);
        QVERIFY2(said.isEmpty(), qPrintable(said));
        QTest::keyClick(hands.window(), Qt::Key_Backtab, Qt::ShiftModifier);
        hands.pause(100);
        said = check("outdented", false);
        QVERIFY2(said.isEmpty(), qPrintable(said));
        // Ctrl+Shift+8 turns the paragraph into a bullet. The check then measures from the row's
        // inset, where the marker stands, and not from the text to the right of it.
        QTest::keyClick(hands.window(), Qt::Key_8, Qt::ControlModifier | Qt::ShiftModifier);
        hands.pause(100);
        QVERIFY(field->html().contains(QStringLiteral("<ul")));
        said = check("bullet", true);
        QVERIFY2(said.isEmpty(), qPrintable(said));

        const QPoint at = hands.centre(grip());
        QTest::mousePress(hands.window(), Qt::LeftButton, {}, at);
        hands.pause(50);
        QTest::mouseRelease(hands.window(), Qt::LeftButton, {}, at);
        hands.pause(100);
        bool menu = false;
        // A menu that was closed may still be a child of the window, so both conditions are needed
        // to tell an open one.
        for (PopMenu *m : window->findChildren<PopMenu *>())
            if (!m->isClosed() && m->isVisible()) menu = true;
        QVERIFY(menu);
    }

    // ---- bubbles

    void bubbleLooks_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("unread");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("spoken");
        const int header = int(NoteBubbleStyle::header), badge = int(NoteBubbleStyle::badge),
                  inlined = int(NoteBubbleStyle::inlined), tab = int(NoteBubbleStyle::tab);
        QTest::newRow("header 0") << header << 0 << 0 << false << "" << 28 << "Task notes";
        QTest::newRow("badge 0") << badge << 0 << 0 << false << "" << 28 << "Task notes";
        QTest::newRow("inline 0") << inlined << 0 << 0 << true << "" << 0 << "Task notes";
        QTest::newRow("tab 0") << tab << 0 << 0 << true << "" << 0 << "Task notes";
        QTest::newRow("header 3 read") << header << 3 << 0 << false << "3" << 28 << "3 notes";
        QTest::newRow("inline 3 read") << inlined << 3 << 0 << false << "3" << 20 << "3 notes";
        QTest::newRow("tab 1 of 3") << tab << 3 << 1 << false << "1 new" << 22 << "1 new note of 3";
        QTest::newRow("badge 1 of 3") << badge << 3 << 1 << false << "1" << 28 << "1 new note of 3";
        QTest::newRow("badge 99") << badge << 120 << 99 << false << "99" << 28 << "99 new notes of 120";
        QTest::newRow("badge 120") << badge << 130 << 120 << false << "99+" << 28 << "120 new notes of 130";
    }
    void bubbleLooks() {
        QFETCH(int, style);
        QFETCH(int, total);
        QFETCH(int, unread);
        QFETCH(bool, hidden);
        QFETCH(QString, label);
        QFETCH(int, height);
        QFETCH(QString, spoken);
        NoteBubbleView view(NoteBubbleStyle(style), total, unread, QStringLiteral("Task notes"));
        QCOMPARE(view.look().hidden, hidden);
        QCOMPARE(view.look().label, label);
        QCOMPARE(view.sizeHint().height(), height);
        // The dot belongs to the badge style alone, and only while something is unread.
        QCOMPARE(view.look().dot, NoteBubbleStyle(style) == NoteBubbleStyle::badge && unread > 0);
        if (!hidden) QCOMPARE(view.accessibleName(), spoken);
    }

    // The label shrinks in steps with the room there is: "12 new" without a limit, at most "12" in
    // 40 pixels and nothing in 20. The spoken name keeps the full figures when the label is
    // shortened.
    void inlineBubbleFitsItsWidth() {
        NoteBubbleView view(NoteBubbleStyle::inlined, 30, 12);
        view.setMaxWidth(40);
        QVERIFY(view.look().label == u"12" || view.look().label.isEmpty());
        QVERIFY(view.sizeHint().width() <= 40);
        QCOMPARE(view.accessibleName(), QStringLiteral("12 new notes of 30"));
        view.setMaxWidth(std::nullopt);
        QCOMPARE(view.look().label, QStringLiteral("12 new"));
        view.setMaxWidth(20);
        QVERIFY(view.look().label.isEmpty());
    }

    // A new label on a pill on screen comes in over 220 ms; with reduced motion, or before the pill
    // shows, it is there at once.
    void bubbleLabelSlidesIn() {
        UiTestEnv ui(QSize(300, 100));
        // Made as a child of the root but not yet on screen, so the first change of counts has
        // nobody to show a motion to and ends at 1.0 directly.
        auto *view = new NoteBubbleView(NoteBubbleStyle::header, 3, 0, {}, {}, ui.root.get());
        view->setCounts(3, 1);
        QCOMPARE(view->labelProgress(), 1.0);
        QVERIFY(ui.showRoot());
        view->setCounts(4, 2);
        QCOMPARE(view->look().label, QStringLiteral("2 new"));
        // Read straight after the change, before the clock moves: the new label is already in the
        // look while its motion stands at the start.
        QVERIFY(view->labelProgress() < 0.1);
        ui.advanceMs(120);
        QVERIFY(view->labelProgress() > 0.3 && view->labelProgress() < 1);
        // 270 ms in all, past the 220 ms of the motion.
        ui.advanceMs(150);
        QCOMPARE(view->labelProgress(), 1.0);
        ui.env.setReducedMotion(true);
        view->setCounts(5, 3);
        QCOMPARE(view->labelProgress(), 1.0);
    }

    // The pill's size and colours follow a new look over 320 ms (120 ms with reduced motion); a new
    // badge number grows in over 220 ms, at once with reduced motion.
    void bubbleShapeAndBadgeFollowTheirLook() {
        UiTestEnv ui(QSize(300, 100));
        auto *pill = new NoteBubbleView(NoteBubbleStyle::header, 3, 0, {}, {}, ui.root.get());
        auto *badge = new NoteBubbleView(NoteBubbleStyle::badge, 3, 1, {}, {}, ui.root.get());
        QVERIFY(ui.showRoot());
        const int readWidth = pill->sizeHint().width();
        pill->setCounts(4, 2);
        // look() gives the size aimed for at once, while sizeHint() follows the motion. The layout
        // around the pill therefore widens step by step instead of jumping.
        const int freshWidth = pill->look().size.width();
        QVERIFY(freshWidth > readWidth);
        QCOMPARE(pill->sizeHint().width(), readWidth);
        QCOMPARE(pill->motion().fresh, 0.0);
        // Half of the 320 ms, so both the colour share and the width have to lie between their
        // ends. The limits 0.2 and 0.8 leave room for an easing curve.
        ui.advanceMs(160);
        QVERIFY(pill->motion().fresh > 0.2 && pill->motion().fresh < 0.8);
        QVERIFY(pill->sizeHint().width() > readWidth && pill->sizeHint().width() < freshWidth);
        ui.advanceMs(200);
        QCOMPARE(pill->sizeHint().width(), freshWidth);
        QCOMPARE(pill->motion().fresh, 1.0);

        // Reduced motion shortens the change of shape and colour instead of removing it: 60 of 120
        // ms is halfway and 140 ms is past the end. The label and the badge number have no motion
        // at all then.
        ui.env.setReducedMotion(true);
        pill->setCounts(4, 0);
        QCOMPARE(pill->labelProgress(), 1.0);
        ui.advanceMs(60);
        QVERIFY(pill->motion().fresh > 0 && pill->motion().fresh < 1);
        ui.advanceMs(80);
        QCOMPARE(pill->motion().fresh, 0.0);
        QCOMPARE(pill->sizeHint().width(), readWidth);
        badge->setCounts(5, 2);
        QCOMPARE(badge->motion().badgeScale, 1.0);

        ui.env.setReducedMotion(false);
        badge->setCounts(6, 3);
        // The number starts small again with each change; 110 ms is half of its time and 260 ms is
        // past the end.
        QVERIFY(badge->motion().badgeScale < 0.1);
        ui.advanceMs(110);
        QVERIFY(badge->motion().badgeScale > 0.5 && badge->motion().badgeScale < 1);
        ui.advanceMs(150);
        QCOMPARE(badge->motion().badgeScale, 1.0);
    }

    // The same bubble with and without the right to open. The one without it keeps its spoken
    // name, has no open callback set here and ignores the click; the count stays at 1 after it.
    void disabledBubbleIsNoButton() {
        NotesRig rig;
        rig.ready();
        NotesBubbleButton off(rig.controller.get(), QStringLiteral("document"), QStringLiteral("d1"), NoteBubbleStyle::header,
                              QStringLiteral("Document notes"), false);
        QVERIFY(!off.tappable());
        QCOMPARE(off.accessibleName(), QStringLiteral("Document notes"));
        NotesBubbleButton on(rig.controller.get(), QStringLiteral("document"), QStringLiteral("d1"), NoteBubbleStyle::header,
                             QStringLiteral("Document notes"), true);
        int opened = 0;
        on.setOnOpen([&] { ++opened; });
        QVERIFY(on.tappable());
        // A widget without a layout has no useful size yet, and the click goes to its centre, so
        // it gets the size it asks for first.
        on.resize(on.sizeHint());
        QTest::mouseClick(&on, Qt::LeftButton);
        QCOMPARE(opened, 1);
        QTest::mouseClick(&off, Qt::LeftButton);
        QCOMPARE(opened, 1);
    }

    // A large window centres the panel at its full size: (800 - 548) / 2 = 126 and (900 - 720) / 2
    // = 90. A small one shrinks it between fixed margins: 400 - 2 * 16 = 368 and 300 - 2 * 36 =
    // 228.
    void panelRect_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("800x900") << QSize(800, 900) << QRect(126, 90, 548, 720);
        QTest::newRow("400x300") << QSize(400, 300) << QRect(16, 36, 368, 228);
    }
    void panelRect() {
        QFETCH(QSize, window);
        QFETCH(QRect, expected);
        QCOMPARE(notesPanelRect(window), expected);
        QCOMPARE(NotesSheetFrame::sheetHeight(QSize(400, 1000)), 880);
        // With 90 of the 100 pixels taken by the second argument the height ends at 0 and does not
        // become negative.
        QCOMPARE(NotesSheetFrame::sheetHeight(QSize(400, 100), 90), 0);
    }

    // ---- replies

    void repliesSection() {
        NotesRig rig;
        rig.ready();
        Json items = Json::array();
        // Eleven replies, dated 09:10 to 09:20, so that the single read mark at 11:00 further down
        // covers them all.
        for (int i = 0; i < 11; ++i)
            items.push_back(Json{{"note", noteJson(QStringLiteral("r%1").arg(i), "u2", QStringLiteral("2026-03-01T09:%1:00Z").arg(10 + i),
                                                   QStringLiteral("n1"))},
                                 {"resource", {{"title", "Task"}}}});
        rig.server.enqueueFor("GET", "/api/notes/summary", ok(Json{{"resources", Json::object()}}));
        rig.server.enqueueFor("GET", "/api/notes/replies", ok(Json{{"items", items}}));
        waitResult(rig.sync->load());
        QVERIFY(spinUntil([&] { return rig.sync->unreadReplies().size() == 11; }));
        QStringList opened;
        NoteRepliesSection section(rig.controller.get(), [&](const WorkflowNote &note) { opened << note.id(); });
        // At most 8 cards are built, while the heading counts all 11, so the reader can tell that
        // there are more.
        QCOMPARE(section.cards(), 8);
        QCOMPARE(section.findChild<MvTextLabel *>(QStringLiteral("note-replies-heading"))->text(),
                 QStringLiteral("REPLIES TO YOUR NOTES (11)"));
        auto *card = section.findChild<MvPressable *>(QStringLiteral("note-reply-entry-r0"));
        QVERIFY(card);
        card->activate();
        QCOMPARE(opened, QStringList{QStringLiteral("r0")});
        // Read elsewhere: the section goes at once.
        rig.sync->noteRead(Json{{"resourceType", "task"}, {"resourceId", "t1"}, {"lastReadAt", "2026-03-01T11:00:00Z"}});
        QVERIFY(spinUntil([&] { return section.cards() == 0; }));
        QVERIFY(section.isHidden());
    }

    void replyToastUnlessOpen() {
        NotesRig rig;
        rig.ready();
        QWidget frame;
        MvEnvironment env(rig.clock);
        env.install(&frame);
        frame.resize(600, 400);
        frame.show();
        installNoteReplyToasts(&frame, rig.controller.get());
        const NoteReplyNotice notice{WorkflowNote::fromJson(noteJson("r1", "u2", "2026-03-01T09:00:00Z", QStringLiteral("n1"))),
                                     QStringLiteral("Task")};
        // Marks the thread as open. A notice for the same resource then shows no toast, because
        // the reply is already in front of the user; after closed() the same notice does.
        rig.sync->opened(QStringLiteral("task"), QStringLiteral("t1"));
        emit rig.sync->notice(notice);
        QVERIFY(!MvToast::current(&frame));
        rig.sync->closed(QStringLiteral("task"), QStringLiteral("t1"));
        emit rig.sync->notice(notice);
        QVERIFY(MvToast::current(&frame));
        QCOMPARE(MvToast::current(&frame)->message(), QStringLiteral("User replied to your note on “Task”"));
        QVERIFY(MvToast::current(&frame)->hasAction());
        // Six seconds, since the toast has an action that the user needs time to reach.
        QCOMPARE(MvToast::current(&frame)->duration(), Duration(std::chrono::seconds(6)));
    }

    // ---- typed work kept

    // A reply queued behind another write and refused when its turn comes (offline, or while an
    // access change is checked) stays under its thread as a failed note with its text, Retry and
    // Discard; nothing is posted for it.
    void refusedReplyStaysFailed_data() {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("reason");
        QTest::newRow("offline") << true << "You're offline: the note wasn't sent.";
        QTest::newRow("access change") << false << "The note wasn't sent: you can't comment here right now.";
    }
    void refusedReplyStaysFailed() {
        QFETCH(bool, offline);
        QFETCH(QString, reason);
        NotesPanelRig p;
        const Json root = noteJson("root", "u2", "2026-03-01T08:00:00Z");
        NotesPanel &panel = p.open(Json::array({root}));
        // The first note is held back 300 ms, so the reply sent below has to queue behind it and
        // the state can change while it waits.
        p.rig.server.enqueueFor("POST", "/api/notes", delayed(ok(created("s1", "First", "2026-03-01T10:00:00Z")), 300));
        p.type(QStringLiteral("<p>First</p>"));
        QVERIFY(spinUntil([&] { return panel.pendingSaves() == 0; }));
        detach(panel.submit());
        QVERIFY(spinUntil([&] { return p.rig.requests("POST", "/api/notes").size() == 1; }));
        p.find<MvButton>(QStringLiteral("note-reply-root"))->activate();
        spinFor(20);
        typeReply(panel, QStringLiteral("<p>Kept reply</p>"));
        // The thread is looked up by its id, because the note being sent has a thread of its own
        // in the list by now.
        for (const NoteThread &thread : buildNoteThreads(p.controller->notes()))
            if (thread.root().id() == u"root") detach(panel.sendReply(thread));
        if (offline) p.rig.controller->m_sync.offline = true;
        else p.rig.controller->m_realtime.accessChangePending = true;
        // The flags are set directly on the test controller, so nobody has heard of the change
        // until this call tells the listeners.
        p.rig.controller->_notify();
        QVERIFY(spinUntil([&] { return !p.controller->sending(); }));
        spinFor(20);
        if (!offline) {
            // Access stays: the notes come back with the failed reply still among them.
            p.rig.server.enqueueFor("GET", "/api/notes", ok(Json::array({root, created("s1", "First", "2026-03-01T10:00:00Z")})));
            p.rig.controller->m_realtime.accessChangePending = false;
            p.rig.controller->_notify();
            QVERIFY(spinUntil([&] { return p.controller->loaded() && !p.controller->loading(); }));
            spinFor(20);
        }
        std::optional<WorkflowNote> reply;
        for (const WorkflowNote &note : p.controller->notes())
            if (note.parentNoteId() == QStringLiteral("root")) reply = note;
        QVERIFY(reply);
        QCOMPARE(reply->content(), QStringLiteral("Kept reply"));
        QCOMPARE(p.controller->sendState(*reply), NoteSendState::failed);
        QCOMPARE(p.find<MvTextLabel>(QStringLiteral("note-send-error-") + reply->id())->text(), reason);
        QVERIFY(p.shown(QStringLiteral("note-retry-") + reply->id()));
        QVERIFY(p.shown(QStringLiteral("note-discard-") + reply->id()));
        // Just the first note went out; the reply was refused before it reached the socket.
        QCOMPARE(p.rig.requests("POST", "/api/notes").size(), 1);
    }

    // Retry under a failed note that cannot go out now says why instead of doing nothing.
    void retryWhileOfflineSaysWhy() {
        NotesPanelRig p;
        NotesPanel &panel = p.open(Json::array());
        // A 400 is a clear refusal, so the note counts as failed and offers Retry. That differs
        // from a 500, after which it is unknown whether the note was stored.
        p.rig.server.enqueueFor("POST", "/api/notes", failure(400, QStringLiteral("Rejected.")));
        p.type(QStringLiteral("<p>Hi</p>"));
        QVERIFY(spinUntil([&] { return panel.pendingSaves() == 0; }));
        waitResult(panel.submit());
        QVERIFY(spinUntil([&] { return !p.controller->sending(); }));
        spinFor(20);
        // A note that the server has not accepted has a local id with the prefix "pending-"; this
        // is the first one of the controller.
        const QString error = QStringLiteral("note-send-error-pending-1");
        QCOMPARE(p.find<MvTextLabel>(error)->text(), QStringLiteral("Rejected."));
        p.rig.controller->m_sync.offline = true;
        p.rig.controller->_notify();
        spinFor(20);
        p.find<MvButton>(QStringLiteral("note-retry-pending-1"))->activate();
        spinFor(20);
        // The reason under the note changes from the server's words to the present one, and the
        // single request below shows that the retry did not reach the server.
        QCOMPARE(p.find<MvTextLabel>(error)->text(), QStringLiteral("You're offline: the note wasn't sent."));
        QCOMPARE(p.rig.requests("POST", "/api/notes").size(), 1);
    }

    // Closing the panel sends a deletion still in its undo window, so the "Note deleted" toast,
    // whose Undo would now do nothing, goes with the panel.
    void deleteToastGoesWithThePanel() {
        NotesRig rig;
        rig.ready();
        MvEnvironment env(rig.clock);
        QWidget window;
        env.install(&window);
        window.resize(600, 720);
        window.show();
        rig.server.enqueueFor("GET", "/api/notes", ok(Json::array({noteJson("mine", "u1", "2026-03-01T08:00:00Z")})));
        auto *owned = new OwnedNotesPanel(rig.controller.get(), QStringLiteral("task"), QStringLiteral("t1"), false,
                                          std::nullopt, &window);
        owned->resize(window.size());
        owned->show();
        QVERIFY(spinUntil([&] { return owned->panel()->notes()->loaded(); }));
        std::optional<WorkflowNote> mine = find(owned->panel()->notes()->notes(), QStringLiteral("mine"));
        QVERIFY(mine);
        // The deletion only starts its undo window here. The note leaves the list, and the request
        // waits until the window is over or the panel goes.
        owned->panel()->deleteNote(*mine);
        QVERIFY(MvToast::current(&window) && MvToast::current(&window)->hasAction());
        // Queued before the panel is deleted, since the deletion itself sends the waiting request.
        rig.server.enqueueFor("DELETE", "/api/notes/mine", ok(Json{{"id", "mine"}, {"deleted", true}, {"tombstone", false}}));
        delete owned;
        spinFor(20);
        QVERIFY(!MvToast::current(&window));
        // The request still gets through after the panel is gone, so closing the notes does not
        // lose the deletion.
        QVERIFY(spinUntil([&] { return rig.requests("DELETE", "/api/notes/mine").size() == 1; }));
    }

    // A reply written to a note just posted, deleted at once from its menu and brought back from
    // the toast a second later, with a person's pointer and keys on the window: the reply is there
    // and nothing is deleted on the server once the undo window is over. The server stores a note
    // and tells the link before it answers; the rows order its answer and the reload the link asks
    // for.
    void replyDeletedAtOnceComesBackOnUndo_data() {
        QTest::addColumn<int>("answerDelay");
        QTest::addColumn<int>("listDelay");
        QTest::newRow("reload answered first") << 250 << 0;
        QTest::newRow("creation answered first") << 30 << 150;
        // The reply shows from the reload while its own creation is unanswered when it is deleted.
        QTest::newRow("creation answered after the delete") << 800 << 0;
    }
    void replyDeletedAtOnceComesBackOnUndo() {
        QFETCH(int, answerDelay);
        QFETCH(int, listDelay);
        NotesThreadRig t;
        SpecNotesServer server(t.rig);
        server.answerDelay = answerDelay;
        server.listDelay = listDelay;
        NotesPanel *panel = t.open(Json::array());
        QVERIFY(panel);
        const ThreadHands hands(t);
        // Types without a pause between the keys, waits 200 ms for the draft, then sends with
        // Enter. The keys go to whatever has the focus, so the second use also proves that the
        // reply editor took it.
        const auto send = [&](const QByteArray &text) {
            hands.type(text, 0);
            hands.pause(200);
            QTest::keyClick(hands.window(), Qt::Key_Return);
        };

        send("Plan");
        QVERIFY(hands.until(QStringLiteral("note-reply-s1")));
        hands.pause(500);
        // The point is looked up at the moment of the press, because entries can move when an
        // answer rebuilds the list.
        QTest::mouseClick(hands.window(), Qt::LeftButton, {}, hands.centre(hands.shown(QStringLiteral("note-reply-s1"))));
        hands.pause(300);
        send("Answer");
        QVERIFY(hands.until(QStringLiteral("note-more-s2")));
        hands.pause(200);
        QTest::mouseClick(hands.window(), Qt::LeftButton, {}, hands.centre(hands.shown(QStringLiteral("note-more-s2"))));
        hands.pause(300);
        MvMenuRow *remove = hands.menuRow(QStringLiteral("Delete note"));
        QVERIFY(remove);
        QTest::mouseClick(hands.window(), Qt::LeftButton, {}, hands.centre(remove));
        hands.pause(300);
        // The note is gone from the list at once, although nothing has been sent to the server
        // yet.
        QVERIFY(!find(panel->notes()->notes(), QStringLiteral("s2")));

        hands.pause(700);
        MvToast *toast = MvToast::current(t.window.get());
        QVERIFY(toast && toast->isVisible());
        hands.click(toast->findChild<QWidget *>(QStringLiteral("mv-toast-action")));
        hands.pause(300);
        QVERIFY(find(panel->notes()->notes(), QStringLiteral("s2")));
        QVERIFY(hands.shown(QStringLiteral("note-more-s2")));
        // Moves the clock past the whole undo window in one step. A deletion whose timer was left
        // running by the undo would be sent now, and the 200 ms give it time to arrive.
        t.rig.clock.advance(NotesController::kUndoWindow);
        spinFor(200);
        QVERIFY(t.rig.requests("DELETE", "/api/notes/s2").isEmpty());
        QVERIFY(find(panel->notes()->notes(), QStringLiteral("s2")));
        // The note and its reply are both still on the server.
        QCOMPARE(int(server.stored.size()), 2);
    }

    // Ana deletes her reply and, 300 ms later, Ben's reply to another of her notes comes in over
    // realtime and its toast takes the window's one place. The Undo comes back once that toast has
    // gone, and the deletion waits for it: it is sent only once the Undo was shown for its whole
    // time, and the server's answer confirms it. An Undo that comes too late says so.
    void undoOutlivesAToastThatTakesItsPlace_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("undone after the other toast") << "undo";
        QTest::newRow("left to run out") << "wait";
        QTest::newRow("undone too late") << "late";
    }
    void undoOutlivesAToastThatTakesItsPlace() {
        QFETCH(QString, how);
        NotesThreadRig t;
        SpecNotesServer server(t.rig);
        installNoteReplyToasts(t.window.get(), t.rig.controller.get());
        NotesPanel *panel = t.open(Json::array());
        QVERIFY(panel);
        const ThreadHands hands(t);
        // Minutes of the clock pass quicker than the hands' pace: nothing answers late here.
        const auto wait = [&](int ms) {
            for (int i = 0; i < ms / 100; ++i) {
                t.rig.clock.advance(std::chrono::milliseconds(100));
                spinFor(5);
            }
        };
        hands.type("Plan", 0);
        QTest::keyClick(hands.window(), Qt::Key_Return);
        QVERIFY(hands.until(QStringLiteral("note-reply-s1")));
        hands.pause(300);
        hands.click(hands.shown(QStringLiteral("note-reply-s1")));
        hands.pause(300);
        hands.type("Answer", 0);
        QTest::keyClick(hands.window(), Qt::Key_Return);
        QVERIFY(hands.until(QStringLiteral("note-more-s2")));
        hands.pause(300);
        hands.click(hands.shown(QStringLiteral("note-more-s2")));
        hands.pause(300);
        QVERIFY(hands.menuRow(QStringLiteral("Delete note")));
        hands.click(hands.menuRow(QStringLiteral("Delete note")));
        hands.pause(100);
        QVERIFY(!find(panel->notes()->notes(), QStringLiteral("s2")));
        // Kept as a QPointer, because the toast may be destroyed once it has run out, which the
        // last checks allow for.
        const QPointer<MvToast> undo = MvToast::current(t.window.get());
        QVERIFY(undo && undo->message() == u"Note deleted");

        if (how == u"late") {
            wait(3000);
            // The deletion leaves its window behind the toast's back (here its notes are closed,
            // which sends what waits), so the press comes too late.
            panel->notes()->dispose();
            QVERIFY(spinUntil([&] { return t.rig.requests("DELETE", "/api/notes/s2").size() == 1; }));
            // The toast does not know that its deletion was sent and is still on screen, so it can
            // be pressed.
            QVERIFY(undo && undo->isVisible());
            hands.click(undo->findChild<QWidget *>(QStringLiteral("mv-toast-action")));
            hands.pause(50);
            MvToast *said = MvToast::current(t.window.get());
            QVERIFY(said);
            QCOMPARE(said->message(), QStringLiteral("Too late to undo: the note was already deleted."));
            QVERIFY(!find(panel->notes()->notes(), QStringLiteral("s2")));
            return;
        }

        // With the pause before it, this puts Ben's reply well inside the deletion's own undo
        // window.
        hands.pause(300);
        Json reply = noteJson(QStringLiteral("b1"), QStringLiteral("u2"), t.rig.clock.nowUtc().toIso8601String(),
                              QStringLiteral("n-t2"), QStringLiteral("t2"));
        reply["parentAuthorUserId"] = "u1";
        reply["author"] = {{"name", "Ben"}};
        // The reply belongs to t2, a task whose notes are not open, so its toast is shown. A reply
        // on t1 would be suppressed.
        t.rig.controller->_onRealtimeEvent(ApiEvent{QStringLiteral("note:created"), reply, std::nullopt},
                                           t.rig.controller->sessionEpoch());
        hands.pause(50);
        MvToast *other = MvToast::current(t.window.get());
        QVERIFY(other && other != undo.data());
        QVERIFY(other->message().startsWith(QStringLiteral("Ben replied to your note")));
        // The Undo is hidden but not destroyed: it waits for the place to be free again, and the
        // deletion is tied to it.
        QVERIFY(undo && !undo->isVisible() && undo->waiting());

        // Past the deletion's own six seconds: nothing is sent while its Undo is away.
        wait(6000);
        QVERIFY(t.rig.requests("DELETE", "/api/notes/s2").isEmpty());
        // Ben's toast lasted its own six seconds and left, and the very same Undo widget is back
        // in its place.
        QVERIFY(undo && undo->isVisible() && MvToast::current(t.window.get()) == undo.data());
        if (how == u"undo") {
            hands.click(undo->findChild<QWidget *>(QStringLiteral("mv-toast-action")));
            hands.pause(100);
            QVERIFY(find(panel->notes()->notes(), QStringLiteral("s2")));
            // Longer than the Undo's full time, so a deletion that was merely put off would show
            // up as a request by now.
            wait(8000);
            QVERIFY(t.rig.requests("DELETE", "/api/notes/s2").isEmpty());
            QCOMPARE(int(server.stored.size()), 2);
            return;
        }
        // Five seconds after its return the Undo is still there, so it was given its whole time
        // again and not just the rest. The 1200 ms that follow carry it past six seconds and the
        // deletion goes out.
        wait(5000);
        QVERIFY(t.rig.requests("DELETE", "/api/notes/s2").isEmpty());
        QVERIFY(undo && undo->isVisible());
        wait(1200);
        // Waits for the request and for its answer: deletePending() turns false only once the
        // deletion is settled. The note is built again just to ask for it by its id.
        QVERIFY(spinUntil([&] { return t.rig.requests("DELETE", "/api/notes/s2").size() == 1 && !panel->notes()->deletePending(WorkflowNote::fromJson(created("s2", "Answer", "2026-03-01T10:00:00Z"))); }));
        QVERIFY(!undo || !undo->isVisible());
        QCOMPARE(int(server.stored.size()), 1);
        // The server's answer confirms the deletion: nothing waits for review, and no error shows.
        QVERIFY(t.rig.controller->uncertainActions().empty());
        QVERIFY(!panel->notes()->error());
        QVERIFY(!t.rig.controller->syncError());
    }

    // Ana is editing her note, or replying to Ben's, when the item goes: Ben takes the share back
    // (realtime "share:revoked", then the refresh finds no task) or deletes the note. What she
    // typed stays on screen, read-only, with Copy text and Discard; closing and quitting ask for
    // it; and when the item comes back the editor opens again with the text.
    void typingInANoteOutlivesItsItem_data() {
        QTest::addColumn<bool>("reply");
        QTest::addColumn<QString>("how");
        QTest::newRow("edit, share revoked") << false << "revoked";
        QTest::newRow("reply, share revoked") << true << "revoked";
        QTest::newRow("edit, share revoked and back") << false << "back";
        QTest::newRow("reply, note deleted") << true << "deleted";
    }
    void typingInANoteOutlivesItsItem() {
        QFETCH(bool, reply);
        QFETCH(QString, how);
        NotesThreadRig t;
        SpecNotesServer server(t.rig);
        // u1's note comes first and Ben's second; the deletion below takes the second element by
        // its position, so this order matters.
        server.stored.push_back(noteJson(QStringLiteral("mine"), QStringLiteral("u1"), QStringLiteral("2026-03-01T08:00:00Z")));
        server.stored.push_back(noteJson(QStringLiteral("bens"), QStringLiteral("u2"), QStringLiteral("2026-03-01T08:30:00Z")));
        NotesPanel *panel = t.open(Json(server.stored));
        QVERIFY(panel);
        const ThreadHands hands(t);
        const QString note = reply ? QStringLiteral("bens") : QStringLiteral("mine");
        if (reply) {
            hands.click(hands.shown(QStringLiteral("note-reply-bens")));
        } else {
            hands.click(hands.shown(QStringLiteral("note-more-mine")));
            hands.pause(300);
            QVERIFY(hands.menuRow(QStringLiteral("Edit note")));
            hands.click(hands.menuRow(QStringLiteral("Edit note")));
        }
        hands.pause(300);
        hands.type(" kept words", 40);
        NoteRichEditor *editor = reply ? panel->replyEditor() : panel->editEditor();
        QVERIFY(editor && editor->body().text.endsWith(QStringLiteral("kept words")));
        const QString typed = editor->body().text;

        NotesTestController &app = *t.rig.controller;
        if (how == u"deleted") {
            // Taken out of the server's list before the event is told, so a reload set off by the
            // event does not bring the note back.
            server.stored.erase(server.stored.begin() + 1);
            app._onRealtimeEvent(ApiEvent{QStringLiteral("note:deleted"),
                                          Json{{"id", "bens"}, {"resourceType", "task"}, {"resourceId", "t1"},
                                               {"authorUserId", "u2"}, {"createdAt", "2026-03-01T08:30:00Z"}, {"tombstone", false}},
                                          std::nullopt},
                                 app.sessionEpoch());
        } else {
            app._onRealtimeEvent(ApiEvent{QStringLiteral("share:revoked"),
                                          Json{{"id", "sh1"}, {"ownerId", "u2"}, {"granteeUserId", "u1"},
                                               {"resourceType", "task"}, {"resourceId", "t1"}},
                                          std::nullopt},
                                 app.sessionEpoch());
            hands.pause(100);
            // The refresh has to find a world without t1, so the tasks are replaced by a list that
            // holds just t2 before the refresh is let go.
            app.m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{taskRow(QStringLiteral("t2"))});
            // The revocation may have started a refresh already, which the rig holds back. If it
            // has not, one is started here, so releaseRefresh() has something to release either
            // way.
            if (app.held.empty()) detach(app.refresh());
            app.releaseRefresh();
        }
        QVERIFY(hands.until(QStringLiteral("notes-held-text-") + (reply ? QStringLiteral("reply-") : QStringLiteral("edit-")) + note));
        const QString key = (reply ? QStringLiteral("reply-") : QStringLiteral("edit-")) + note;
        QCOMPARE(panel->findChild<MvTextLabel *>(QStringLiteral("notes-held-text-") + key)->text(), typed);
        QVERIFY(panel->closeBlocked());
        // Quitting asks the context's unsavedWork(), which is separate from the panel's own close
        // guard, so both have to know of the text.
        QVERIFY(t.context->unsavedWork().contains(panel));
        // The thread must still be open after Escape, even though neither editor exists any more
        // to hold the text.
        QTest::keyClick(hands.window(), Qt::Key_Escape);
        t.settle();
        QVERIFY(t.open());
        // Emptied first, so the text found afterwards can only come from the press on Copy text.
        QGuiApplication::clipboard()->clear();
        hands.click(hands.shown(QStringLiteral("notes-held-copy-") + key));
        QCOMPARE(QGuiApplication::clipboard()->text(), typed);

        if (how == u"back") {
            // Ben shares it again: the share comes back over realtime and the refresh finds the task.
            app._onRealtimeEvent(ApiEvent{QStringLiteral("share:updated"),
                                          Json{{"id", "sh2"}, {"ownerId", "u2"}, {"granteeUserId", "u1"}, {"resourceType", "task"},
                                               {"resourceId", "t1"}, {"role", "editor"}, {"status", "active"}},
                                          std::nullopt},
                                 app.sessionEpoch());
            hands.pause(100);
            app.m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{taskRow(QStringLiteral("t1")), taskRow(QStringLiteral("t2"))});
            // The task alone is not enough to write again: the capabilities must allow comments
            // and edits before the editor may open.
            app.m_access.taskCapabilities.insert(QStringLiteral("t1"),
                                                 Json{{"id", "t1"}, {"canReadNotes", true}, {"canComment", true}, {"canEdit", true}});
            if (app.held.empty()) detach(app.refresh());
            app.releaseRefresh();
            QVERIFY(spinUntil([&] { return panel->editEditor() != nullptr; }));
            QCOMPARE(panel->editEditor()->body().text, typed);
            // The text has moved back into the editor and is no longer held, and the application
            // may quit again. Holding it in both places would ask the user twice for the same
            // words.
            QVERIFY(panel->held().isEmpty());
            QVERIFY(!t.context->unsavedWork().contains(panel));
            return;
        }
        // Discarding asks first. The route of the question needs its motion to end before its
        // button can be pressed, and again before the result is checked.
        hands.click(hands.shown(QStringLiteral("notes-held-discard-") + key));
        t.settle();
        QWidget *ok = hands.shown(QStringLiteral("mv-confirm-ok"));
        QVERIFY(ok);
        hands.click(ok);
        t.settle();
        QVERIFY(panel->held().isEmpty());
        QVERIFY(!t.context->unsavedWork().contains(panel));
        QVERIFY(!panel->closeBlocked());
    }

    // Two notes written one after the other against the server, the second begun while the first
    // is still being stored and sent: each goes out whole, with none of the other's keys, and the
    // composer ends empty.
    void keysAfterASendBelongToTheNextNote_data() {
        QTest::addColumn<int>("perKey");
        QTest::addColumn<int>("afterSend");
        QTest::addColumn<int>("answerDelay");
        QTest::newRow("at once") << 0 << 0 << 0;
        QTest::newRow("100 ms a key") << 100 << 100 << 0;
        QTest::newRow("a person's pace, slow answer") << 150 << 120 << 400;
    }
    void keysAfterASendBelongToTheNextNote() {
        QFETCH(int, perKey);
        QFETCH(int, afterSend);
        QFETCH(int, answerDelay);
        NotesThreadRig t;
        SpecNotesServer server(t.rig);
        server.answerDelay = answerDelay;
        NotesPanel *panel = t.open(Json::array());
        QVERIFY(panel);
        const ThreadHands hands(t);
        hands.type("Four", perKey);
        QTest::keyClick(hands.window(), Qt::Key_Return);
        hands.pause(afterSend);
        hands.type("Five", perKey);
        QTest::keyClick(hands.window(), Qt::Key_Return);
        // Both notes have to be out and settled. The order and the whole texts are checked below,
        // since a key that slipped over would give something like "FourF" and "ive".
        QVERIFY(spinUntil([&] { return t.rig.requests("POST", "/api/notes").size() == 2 && !panel->notes()->sending(); }));
        hands.pause(300);
        QStringList sent;
        for (const RecordedRequest &r : t.rig.requests("POST", "/api/notes"))
            sent << toQString(bodyOf(r)["content"].get<std::string>());
        QCOMPARE(sent, (QStringList{QStringLiteral("Four"), QStringLiteral("Five")}));
        QVERIFY(!panel->composerEditor()->hasText());
        // The draft of the first note must not be written back after the second was sent, so the
        // store has to be empty as well.
        QVERIFY(!t.rig.storedDrafts().contains("task:t1"));
    }

    // A press beside the floating thread leaves it open with the reply being written.
    void threadStaysOpenOnAPressBeside() {
        NotesThreadRig t;
        NotesPanel *panel = t.open(Json::array({noteJson("root", "u2", "2026-03-01T08:00:00Z")}));
        QVERIFY(panel);
        panel->findChild<MvButton *>(QStringLiteral("note-reply-root"))->activate();
        spinFor(20);
        QVERIFY(panel->replyEditor());
        typeReply(*panel, QStringLiteral("<p>Half a thought</p>"));
        // A reply being written does not block closing by itself, so the thread stays open below
        // because presses beside it are ignored and not because the guard stepped in.
        QVERIFY(!panel->closeBlocked());
        // Two opposite corners of the window, both outside the centred panel.
        for (const QPoint at : {QPoint(10, 10), QPoint(t.window->width() - 10, t.window->height() - 10)}) {
            QWidget *beside = t.window->childAt(at);
            QVERIFY(beside);
            // The click goes to the widget that really lies at that point, with the position
            // turned into that widget's own coordinates.
            QTest::mouseClick(beside, Qt::LeftButton, {}, beside->mapFrom(t.window.get(), at));
            t.settle();
        }
        QVERIFY(t.open());
        QCOMPARE(t.panel(), panel);
        QVERIFY(panel->replyEditor()->html().contains(QStringLiteral("Half a thought")));
        // Escape still ends the reply, then the thread.
        QTest::keyClick(panel, Qt::Key_Escape);
        QTest::keyClick(panel, Qt::Key_Escape);
        t.settle();
        QVERIFY(!t.open());
    }

    // Dates and clocks follow the engine's language also where the window has no engine view.
    void threadDatesInTheEnginesLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("period");
        QTest::newRow("en") << int(Language::english) << "9:05" << "AM";
        QTest::newRow("es") << int(Language::spanish) << "09:05" << "";
    }
    // The rig's window has no engine view to take a language from, so the panel must get it from
    // the context it was opened with.
    void threadDatesInTheEnginesLanguage() {
        QFETCH(int, language);
        QFETCH(QString, clock);
        QFETCH(QString, period);
        NotesThreadRig t{Language(language)};
        // A local time is sent as UTC and shown as local again, so the clock reads 9:05 in
        // whatever zone the test runs.
        const DateTime written = DateTime::local(2026, 2, 20, 9, 5);
        NotesPanel *panel = t.open(Json::array({noteJson("root", "u2", written.toUtc().toIso8601String())}));
        QVERIFY(panel);
        QCOMPARE(panel->language(), Language(language));
        QCOMPARE(panel->findChild<MvTextLabel *>(QStringLiteral("note-clock-time-root"))->text(), clock);
        auto *periodLabel = panel->findChild<MvTextLabel *>(QStringLiteral("note-clock-period-root"));
        // In Spanish there is no day period; a label that does not exist and one with no text are
        // both accepted.
        QCOMPARE(periodLabel ? periodLabel->text() : QString(), period);
        const NoteDay day = formatNoteDay(written, QDate::currentDate(), *appLocalizationsFor(Language(language)));
        // The expected label is made with the same function and the same current date as the panel
        // would use, because the wording of a day depends on how far back it lies.
        QCOMPARE(panel->findChild<QWidget *>(QStringLiteral("notes-day-header"))->accessibleName(), day.label.toUpper());
    }

    // An agent's new note glows once as it first shows, its text settling from cycling glyphs; a
    // person's note does not. The gallery keeps the thread a quarter of a second in, in each palette
    // and language.
    void agentNoteGlows_data() {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<QString>("language");
        QTest::newRow("light-en") << "light" << "en";
        QTest::newRow("dark-es") << "dark" << "es";
        QTest::newRow("dark-en") << "dark" << "en";
        QTest::newRow("light-es") << "light" << "es";
    }
    void agentNoteGlows() {
        QFETCH(QString, palette);
        QFETCH(QString, language);
        QTemporaryDir prefs;
        AppContext::Options options;
        options.prefsRoot = prefs.path();
        options.systemLanguages = {language};
        AppContext context(nullptr, options);
        // Declared after the context, so it is destroyed before it: the panel holds a pointer to
        // that context.
        NotesPanelRig p;
        p.context = &context;
        p.env.setPalette(zidurezPaletteOrDark(palette));
        // The mark has to be there before the note is first shown, because the entry looks for it
        // when it is built.
        p.rig.effects->mark(AiEffectRegistry::noteKey(QStringLiteral("agent1")), AiEffectKind::note);
        NotesPanel &panel = p.open(Json::array({noteJson("h1", "u2", "2026-03-01T08:00:00Z"),
                                                agentNoteJson(QStringLiteral("agent1"), QStringLiteral("2026-03-01T09:00:00Z"))}));
        auto *host = p.find<MvAiEffectHost>(QStringLiteral("note-effect-agent1"));
        QVERIFY(host);
        QVERIFY(host->isPlaying());
        QCOMPARE(host->kind(), std::optional<AiEffectKind>(AiEffectKind::note));
        QVERIFY(!p.find(QStringLiteral("note-effect-h1")));
        auto *text = p.find<MvAiText>(QStringLiteral("note-text-agent1"));
        QVERIFY(text && text->isActive());
        // The picture is taken a quarter of a second in, at a fixed point of the rig's clock, so
        // each run catches the glow at the same stage.
        p.rig.clock.advance(std::chrono::milliseconds(250));
        spinFor(0);
        saveToGallery(&panel, QStringLiteral("notes-agent-note-%1-%2").arg(language, palette));
        // Together with the 250 ms before, this is past the end of the effect.
        p.rig.clock.advance(std::chrono::milliseconds(2400));
        spinFor(0);
        QVERIFY(!host->isPlaying());
        // The mark is used up: a rebuilt entry does not play again.
        p.controller->changed();
        spinFor(20);
        QVERIFY(!p.find<MvAiEffectHost>(QStringLiteral("note-effect-agent1"))->isPlaying());
    }

    // A bubble that opens the thread is reached with Tab and opened with Enter or Space, and a
    // screen reader hears a button named by its figures; one that cannot open is skipped.
    void bubbleOpensFromTheKeyboard() {
        NotesRig rig;
        rig.ready();
        MvEnvironment env(rig.clock);
        QWidget window;
        env.install(&window);
        auto *row = new QHBoxLayout(&window);
        auto *before = new QLineEdit(&window);
        auto *off = new NotesBubbleButton(rig.controller.get(), QStringLiteral("document"), QStringLiteral("d1"),
                                          NoteBubbleStyle::header, QStringLiteral("Document notes"), false, &window);
        auto *on = new NotesBubbleButton(rig.controller.get(), QStringLiteral("document"), QStringLiteral("d2"),
                                         NoteBubbleStyle::header, QStringLiteral("Document notes"), true, &window);
        auto *after = new QLineEdit(&window);
        for (QWidget *widget : {static_cast<QWidget *>(before), static_cast<QWidget *>(off), static_cast<QWidget *>(on),
                                static_cast<QWidget *>(after)})
            row->addWidget(widget);
        int opened = 0;
        on->setOnOpen([&] { ++opened; });
        off->setOnOpen([&] { ++opened; });
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window, so the test waits for it instead of letting the
        // focus checks fail at random.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), on);
        QTest::keyClick(on, Qt::Key_Return);
        QTest::keyClick(on, Qt::Key_Space);
        // The Enter key of the number pad is a key of its own and comes with the keypad modifier,
        // so it has to open the bubble too. With Ctrl held, as in the check after it, Return is no
        // longer a plain press and opens nothing.
        QTest::keyClick(on, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(opened, 3);
        QTest::keyClick(on, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(opened, 3);
        QTest::keyClick(on, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        // Going back with Shift+Tab has to reach the same bubble, so the focus order is the same
        // in both directions.
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), on);

        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(on);
        QVERIFY(button);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Document notes"));
        QAccessibleInterface *plain = QAccessible::queryAccessibleInterface(off);
        QVERIFY(plain);
        // The bubble that cannot open still has its name for a screen reader but does not claim to
        // be a button that could be pressed.
        QVERIFY(plain->role() != QAccessible::Button);
        QCOMPARE(plain->text(QAccessible::Name), QStringLiteral("Document notes"));
    }

    // ---- reuse

    // With many threads shown, a new note builds one entry: the others are reused by key.
    void newNoteReusesEntries() {
        NotesPanelRig p;
        Json notes = Json::array();
        for (int i = 0; i < 300; ++i)
            notes.push_back(noteJson(QStringLiteral("n%1").arg(i), i % 2 ? "u2" : "u1",
                                     QStringLiteral("2026-02-%1T08:00:00Z").arg(1 + i % 27, 2, 10, QLatin1Char('0'))));
        QElapsedTimer first;
        first.start();
        NotesPanel &panel = p.open(notes);
        const qint64 firstMs = first.elapsed();
        // Only what is near the visible part is built; the rest waits for a scroll.
        const int built = panel.entriesBuilt();
        // A few entries near the visible part, far below 300. The exact number depends on the
        // heights, so the test sets just a ceiling of 100.
        QVERIFY2(built > 0 && built < 100, qPrintable(QString::number(built)));
        notes.push_back(noteJson("fresh", "u2", "2026-03-01T09:00:00Z"));
        p.rig.server.enqueueFor("GET", "/api/notes", ok(notes));
        QElapsedTimer again;
        again.start();
        waitResult(p.controller->load());
        spinFor(0);
        const qint64 againMs = again.elapsed();
        // The reload brings 301 notes and may add at most one entry to the count. A panel that
        // built its visible entries again would exceed that at once.
        QVERIFY(panel.entriesBuilt() <= built + 1);
        qInfo("first build %lld ms, rebuild after one new note %lld ms", firstMs, againMs);

        // Scrolling to the end builds the entries that come into view.
        QScrollBar *bar = panel.scrollArea()->verticalScrollBar();
        // Entries built on the way can change the height of the content and with it the maximum,
        // so the end is aimed for again until it holds, with 40 rounds as a limit.
        for (int i = 0; i < 40 && bar->value() < bar->maximum(); ++i) {
            bar->setValue(bar->maximum());
            spinFor(0);
        }
        QVERIFY(panel.entriesBuilt() > built + 1);
        // The visible part in the coordinates of the scrolled content: the bar's value is its top
        // edge.
        const QRect view(QPoint(0, bar->value()), panel.scrollArea()->viewport()->size());
        int seen = 0;
        for (QWidget *entry : panel.findChildren<QWidget *>(QRegularExpression(QStringLiteral("^thread-")))) {
            if (!entry->isVisible() || !view.intersects(entry->geometry())) continue;
            ++seen;
            // An entry in view has to have real content. A mere placeholder has no label inside
            // and would leave a blank stretch on screen.
            QVERIFY2(entry->findChild<MvTextLabel *>(), qPrintable(entry->objectName()));
        }
        // Guards the loop above, which would also pass if it had found no entry in view.
        QVERIFY(seen > 0);
    }
};

// Widgets need a QApplication, which this main creates because the Qt Widgets module is in use;
// the test of the notes model does without one.
QTEST_MAIN(TestNotesPanel)
#include "tst_notes_panel.moc"
