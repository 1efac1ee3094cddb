// The AI-signal look, pill, titles and chips, dialogs, section and floating button.

#include "app/core/detach.h"
#include "app/core/shared_completion.h"
#include "app/data/zidurez_exception.h"
#include "app/presentation/signals/ai_signal_views.h"
#include "app/presentation/signals/ai_signals_fab.h"
#include "app/presentation/zidurez_app/stock_style.h"
#include "app/state/signals/task_signals.h"
#include "app/ui/mv_ai_signal.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_signal_style.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toast.h"
#include "app/l10n/localization.h"
#include "support/gallery_output.h"
#include "ui_test_env.h"

#include <QVBoxLayout>

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// An absent subtaskId or an empty source leaves its key out of the JSON altogether, so a signal of
// the task itself carries no subtaskId. A source of one space is not empty and is written, which
// threads() uses to test a blank label.
Json signalJson(const QString &id, const QString &taskId, const QString &kind = u"needs_review"_s,
                std::optional<QString> subtaskId = std::nullopt, const QString &source = QString()) {
    Json out = {{"id", id.toStdString()}, {"taskId", taskId.toStdString()}, {"kind", kind.toStdString()},
                {"message", "Please look"}};
    if (subtaskId) out["subtaskId"] = subtaskId->toStdString();
    if (!source.isEmpty()) out["sourceLabel"] = source.toStdString();
    return out;
}

// A signals table whose server refuses the dismissals the test names and accepts the others.
struct Signals {
    FakeClock &clock;
    // Read afresh at each request, so a test can fill or clear it between two dismissals on the
    // same table.
    QSet<QString> refuse;
    // Declared after clock and refuse because its initialiser takes the address of the first and
    // its requests read the second. The lambdas capture this, so a Signals must stay where it was
    // built and not be copied or moved.
    TaskSignalsController table{{}, [this]() -> TaskSignalsController::Request {
                                    return [this](QString, QString path, std::optional<Json>) -> QCoro::Task<Json> {
                                        // The id is matched with a slash on both sides: refusing
                                        // t1 hits a path that contains /t1/ but not one with
                                        // /t10/.
                                        const bool no = std::any_of(refuse.begin(), refuse.end(), [&](const QString &t) {
                                            return path.contains(u"/"_s + t + u"/"_s);
                                        });
                                        // The choice is made here and handed on by value. This
                                        // lambda is not a coroutine itself, so the task it returns
                                        // keeps no reference to the lambda, its captures or the
                                        // path.
                                        return respond(no);
                                    };
                                },
                                &clock};
    explicit Signals(FakeClock &c) : clock(c) {}
    // The co_return makes this a coroutine, so the exception is stored in the returned task and
    // comes out where that task is awaited. The table therefore sees a failed request, not a throw
    // from the call.
    static QCoro::Task<Json> respond(bool refuse) {
        if (refuse) throw ZidurezException(u"no"_s, 500);
        co_return Json::object();
    }
    // Puts the signal in through the event path, with the task id repeated beside it in the
    // envelope. The tests read the table straight after this call.
    void add(const Json &signal) { table.applyEvent(Json{{"taskId", signal["taskId"]}, {"signal", signal}}); }
};

// Sent straight to the widget and handled before the call returns: there is no hit test and no
// need for a shown window, so the caller can check the result on the next line.
void press(QWidget *w, QPoint at = QPoint(4, 4)) {
    QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
// The button state is the one after the event, so the released button is named as the cause but no
// longer listed as held.
void release(QWidget *w, QPoint at = QPoint(4, 4)) {
    QMouseEvent e(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
// A move has no causing button; the left one is listed as held, which makes this a drag and not a
// hover.
void move(QWidget *w, QPoint at) {
    QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

// Qt Test runs the slots in the order they are declared. gallery() comes last because it switches
// the application's language, while the tests before it compare English texts.
class TestAiSignalWidgets : public QObject {
    Q_OBJECT
private slots:
    void styles();
    void iconSpins();
    void pillLooks();
    void pillHold();
    void titleRoom();
    void chipFit();
    void hitSlop();
    void freshRowPlaysOnce();
    void dialogs();
    void sourceLinks();
    void section();
    void threads();
    void fab();
    void fabEasesBetweenItsLooks();
    void gallery();
};

// Pins the colours and fill strengths of one emphasised kind in both palettes, then the points in
// which a kind that is not emphasised and a whole group differ from it.
void TestAiSignalWidgets::styles() {
    ZidurezPalette light, dark;
    dark.isDark = true;
    const MvSignalStyle l = MvSignalStyle::of(light, TaskSignalKind::needsReview);
    const MvSignalStyle d = MvSignalStyle::of(dark, TaskSignalKind::needsReview);
    QCOMPARE(l.color.rgba(), 0xFFC2550Au);
    // rgb() leaves the alpha out, so this says the fill is the signal's own colour made
    // translucent; the lines below check how translucent.
    QCOMPARE(l.background.rgb(), l.color.rgb());
    // Compared in whole percent because a colour stores its alpha in steps. In 8 bits, for
    // example, 0.13 becomes 33/255 = 0.1294, which still rounds to 13.
    QCOMPARE(qRound(l.background.alphaF() * 100), 13);
    QCOMPARE(qRound(l.border.alphaF() * 100), 42);
    QCOMPARE(d.color.rgba(), 0xFFFFA264u);
    QCOMPARE(qRound(d.background.alphaF() * 100), 20);
    QCOMPARE(qRound(d.border.alphaF() * 100), 55);
    QCOMPARE(l.label, d.label);
    QVERIFY(l.emphasis && d.emphasis);
    // Not emphasised: lighter fills.
    const MvSignalStyle working = MvSignalStyle::of(dark, TaskSignalKind::working);
    QCOMPARE(qRound(working.background.alphaF() * 100), 14);
    QVERIFY(working.spins);
    // The needs-you group has its own labels, not those of its kinds.
    const MvSignalStyle group = MvSignalStyle::group(light, TaskSignalGroup::needsYou);
    QCOMPARE(group.label, u"Needs you"_s);
    QCOMPARE(group.shortLabel, u"Needs you"_s);
    QCOMPARE(l.label, u"Needs you · review"_s);
    QCOMPARE(MvSignalStyle::of(light, TaskSignalKind::waitingReply).label, u"Needs you · reply"_s);
    QCOMPARE(group.color.rgba(), 0xFFC2550Au);
    QVERIFY(MvSignalStyle::group(light, TaskSignalGroup::working).spins);
}

void TestAiSignalWidgets::iconSpins() {
    UiTestEnv env;
    QVERIFY(env.showRoot());
    const ZidurezPalette palette = ZidurezPalette::of(env.root.get());
    auto *icon = new MvAiSignalIcon(MvSignalStyle::of(palette, TaskSignalKind::working), 12, env.root.get());
    icon->show();
    env.settle();
    QVERIFY(icon->spinning());
    env.advanceMs(450);
    QVERIFY(icon->angle() > 0);
    // The setting changes while the icon is on screen, so the icon has to follow it in both
    // directions without being given a new style.
    env.env.setReducedMotion(true);
    env.settle();
    QVERIFY(!icon->spinning());
    env.env.setReducedMotion(false);
    env.settle();
    QVERIFY(icon->spinning());
    // A new style takes effect at once: blocked does not spin, and the check follows without a
    // settle().
    icon->setStyle(MvSignalStyle::of(palette, TaskSignalKind::blocked));
    QVERIFY(!icon->spinning());
}

void TestAiSignalWidgets::pillLooks() {
    UiTestEnv env;
    const std::optional<TaskSignal> signal = TaskSignal::tryParse(signalJson("s", "t"));
    MvAiSignalPill::Options one;
    one.group = TaskSignalGroup::needsYou;
    auto *pill = new MvAiSignalPill(one, env.root.get());
    // The count is left at its default here and the description ends at the label. With a count of
    // 2 the number is added after a comma.
    QCOMPARE(pill->description(), u"AI alert: Needs you"_s);
    MvAiSignalPill::Options two = one;
    two.count = 2;
    pill->setOptions(two);
    QCOMPARE(pill->description(), u"AI alert: Needs you, 2"_s);

    // Compact: the label from 56 px, the icon alone below.
    MvAiSignalPill::Options compact;
    compact.signal = signal;
    compact.compact = true;
    auto *small = new MvAiSignalPill(compact, env.root.get());
    // This pill is not shown, and Qt holds back resize events for hidden widgets, so
    // showsIconOnly() has to answer from the present width and not from the last event.
    small->resize(56, 18);
    QVERIFY(!small->showsIconOnly());
    small->resize(55, 18);
    QVERIFY(small->showsIconOnly());

    // The predicted width.
    const MvSignalStyle style = MvSignalStyle::group(ZidurezPalette::of(pill), TaskSignalGroup::needsYou);
    // Measured with the pill's own text style and base font, so the expected width follows
    // whatever font the machine running the test has.
    const double label = QFontMetricsF(MvAiSignalPill::textStyle(style, false).font(pill, pill->font()))
                             .horizontalAdvance(style.label);
    // The fixed parts add up to 14 + 2 + 11 + 4 = 31. A label of 52.3 px would give 83.3, rounded
    // up to 84, plus 1 = 85. Rounding up comes before the int conversion, which would otherwise
    // cut the fraction off.
    QCOMPARE(MvAiSignalPill::widthOf(pill, style, false, 1, false, false), int(std::ceil(2 * 7 + 2 + 11 + 4 + label)) + 1);
    // With the last argument true the label's length plays no part and the width is a fixed 20.
    QCOMPARE(MvAiSignalPill::widthOf(pill, style, false, 1, false, true), 20);
}

// Walks one pill through each way a press can end. The counters run on through the whole test, so
// each check also proves that the steps before it left nothing behind: taps stop at 2, and
// dismissals go from 0 to 1 with the mouse and to 2 by touch.
void TestAiSignalWidgets::pillHold() {
    UiTestEnv env;
    int taps = 0, dismissals = 0;
    MvAiSignalPill::Options options;
    options.signal = TaskSignal::tryParse(signalJson("s", "t"));
    options.onTap = [&] { ++taps; };
    options.onDismiss = [&] { ++dismissals; };
    auto *pill = new MvAiSignalPill(options, env.root.get());
    // No layout manages the pill, so it has to be given its size by hand before it is pressed.
    pill->resize(pill->sizeHint());
    pill->show();
    env.settle();
    // This pill has a signal and a dismiss action, and its description ends with the hint. The
    // group pills in pillLooks(), which have neither, end at the label or the count.
    QVERIFY(pill->description().endsWith(u". Press and hold to dismiss"_s));

    // A short press is one tap.
    press(pill);
    env.advanceMs(100);
    release(pill);
    QCOMPARE(taps, 1);
    // A long press released before 2 s is one tap too.
    press(pill);
    env.advanceMs(900);
    release(pill);
    QCOMPARE(taps, 2);
    QCOMPARE(dismissals, 0);
    // Moving 19 px away cancels: the release runs nothing.
    press(pill);
    env.advanceMs(700);
    move(pill, QPoint(4 + 19, 4));
    QVERIFY(!pill->holding());
    release(pill, QPoint(4 + 19, 4));
    // Runs well past the two-second mark, so a hold timer that outlived the cancel would show up
    // here as a dismissal.
    env.advanceMs(2000);
    QCOMPARE(taps, 2);
    QCOMPARE(dismissals, 0);

    // A two-second hold: one dismissal 220 ms later, then full size again. A second pointer is ignored.
    press(pill);
    // Pointer 7 goes down and up while the mouse is still holding. Neither may restart or end the
    // hold, which belongs to the pointer that began it.
    pill->pointerDown(7, QPointF(2, 2));
    pill->pointerEnd(7);
    QVERIFY(pill->holding());
    env.advanceMs(2000);
    QVERIFY(pill->exiting());
    // Stops 1 ms short of the 220 ms, so the two checks around the next step pin the exact moment
    // of the callback.
    env.advanceMs(219);
    QCOMPARE(dismissals, 0);
    env.advanceMs(1);
    QCOMPARE(dismissals, 1);
    env.advanceMs(16);
    QVERIFY(!pill->exiting());
    QCOMPARE(pill->exitValue(), 0.0);
    // The button was down all through the dismissal. Letting go afterwards must not count as a tap
    // as well, so taps stays at 2.
    release(pill);
    QCOMPARE(taps, 2);
    QCOMPARE(dismissals, 1);

    // A finger held on a touch screen dismisses too.
    QVERIFY(env.showRoot());
    // Touch events are delivered through the window, unlike those of press() and release(), which
    // is why the root is shown first.
    QPointingDevice *finger = QTest::createTouchDevice();
    QTest::touchEvent(pill, finger).press(0, QPoint(4, 4));
    QVERIFY(pill->holding());
    // The 2000 ms hold and the 220 ms exit in a single step: the exit has to start and finish
    // within one advance of the clock.
    env.advanceMs(2220);
    QCOMPARE(dismissals, 2);
    QTest::touchEvent(pill, finger).release(0, QPoint(4, 4));
    env.advanceMs(16);
    QCOMPARE(taps, 2);
}

// First the room calculation with plain numbers, then a real title at 60 and 40 px to show that
// the widget follows it.
void TestAiSignalWidgets::titleRoom() {
    // The room is the width less 6, times the share: (60 - 6) x 0.5 = 27, well under the 130 given
    // as the second argument.
    QCOMPARE(MvAiSignalTitle::pillRoom(60, 130, 0.5), 27.0);
    QVERIFY(MvAiSignalTitle::pillRoom(40, 130, 0.5) < 18);
    // 100 - 6 = 94, of which 0.55 is 51.7. At 40 px, the case above, (40 - 6) x 0.5 = 17 falls
    // short of 18, and the title below hides its pill at that width.
    QCOMPARE(MvAiSignalTitle::pillRoom(100, 220, 0.55), 94 * 0.55);
    // With no known width there is nothing to take a share of, and the result is the second
    // argument itself.
    QCOMPARE(MvAiSignalTitle::pillRoom(std::nullopt, 220, 0.55), 220.0);

    UiTestEnv env;
    QVERIFY(env.showRoot());
    Signals s(env.clock);
    s.add(signalJson("a", "t1", "blocked", u"st"_s));
    s.add(signalJson("b", "t1", "working"));
    MvAiSignalTitle::Options sub;
    sub.subtaskId = u"st"_s;
    sub.controller = &s.table;
    auto *subtask = new MvAiSignalTitle(u"t1"_s, new MvTextLabel(u"Subtask title"_s), sub, env.root.get());
    subtask->show();
    subtask->resize(60, 20);
    env.settle();
    QVERIFY(subtask->pill());
    QVERIFY(subtask->pill()->isVisibleTo(subtask));
    QVERIFY(subtask->pill()->width() <= 27);
    // Same title and same signal, only narrower. The pill object may stay, so the check is whether
    // it is visible within its title.
    subtask->resize(40, 20);
    env.settle();
    QVERIFY(!subtask->pill()->isVisibleTo(subtask));

    // A task title without showTaskSignals shows no chips.
    MvAiSignalTitle::Options hidden;
    hidden.controller = &s.table;
    hidden.showTaskSignals = false;
    auto *plain = new MvAiSignalTitle(u"t1"_s, new MvTextLabel(u"T"_s), hidden, env.root.get());
    QVERIFY(!plain->pill());
}

void TestAiSignalWidgets::chipFit() {
    // 80 + 4 + 60 > 140 without wrap: icon-only; a third that does not fit is not shown.
    MvAiTaskChips::Fit fit = MvAiTaskChips::fit({80, 60}, {20, 20}, 140, false);
    QVERIFY(fit.iconOnly);
    QCOMPARE(fit.shown, 2);
    // Labelled, the three need 80 + 4 + 60 + 4 + 70 = 218. As icons two take 60 + 4 + 60 = 124,
    // and the third would bring that to 188, over the 140 there is.
    fit = MvAiTaskChips::fit({80, 60, 70}, {60, 60, 60}, 140, false);
    QVERIFY(fit.iconOnly);
    QCOMPARE(fit.shown, 2);
    // With wrap they stay labelled and the second moves to a second row.
    fit = MvAiTaskChips::fit({80, 60}, {20, 20}, 140, true);
    QVERIFY(!fit.iconOnly);
    QCOMPARE(fit.shown, 2);
    // The first row holds the 80; adding 4 + 60 would make 144, over 140, so the second chip
    // starts a new row.
    QCOMPARE(fit.rows, 2);
    // One chip wider than the whole width turns all of them icon-only.
    fit = MvAiTaskChips::fit({160, 60}, {20, 20}, 140, true);
    QVERIFY(fit.iconOnly);
    // Turned into icons the two take 20 + 4 + 20 = 44, so the wrap that was allowed is no longer
    // needed.
    QCOMPARE(fit.rows, 1);
    // Unbounded: everything labelled on one row.
    fit = MvAiTaskChips::fit({160, 60}, {20, 20}, std::nullopt, false);
    QVERIFY(!fit.iconOnly);
    QCOMPARE(fit.shown, 2);
}

void TestAiSignalWidgets::hitSlop() {
    UiTestEnv env;
    QVERIFY(env.showRoot());
    auto *host = new QWidget(env.root.get());
    host->resize(200, 200);
    int taps = 0;
    MvAiSignalPill::Options options;
    options.signal = TaskSignal::tryParse(signalJson("s", "t"));
    options.onTap = [&] { ++taps; };
    auto *slop = new MvHitSlop(new MvAiSignalPill(options), QMargins(6, 12, 6, 12), host);
    // The top edge is at y = 50 in the host. The clicks below go to the host and not to the pill,
    // so a tap can be counted only if the slop watches its parent's events.
    slop->setGeometry(50, 50, 60, 20);
    host->show();
    env.settle();
    // 10 px above the pill: taken as a tap on its top edge; 13 px above: passes.
    press(host, QPoint(60, 40));
    release(host, QPoint(60, 40));
    QCOMPARE(taps, 1);
    // 50 - 37 = 13 px, one more than the 12 px margin, so the host keeps the click and the count
    // stays at 1.
    press(host, QPoint(60, 37));
    release(host, QPoint(60, 37));
    QCOMPARE(taps, 1);
    // A chip of a second row has 2 px above it.
    slop->setSlop(QMargins(2, 2, 2, 2));
    // With a 2 px margin, y = 49 is 1 px above the edge and still a tap, while y = 47 is 3 px
    // above it and is not.
    press(host, QPoint(60, 49));
    release(host, QPoint(60, 49));
    QCOMPARE(taps, 2);
    press(host, QPoint(60, 47));
    release(host, QPoint(60, 47));
    QCOMPARE(taps, 2);
}

// The first build marks the pill as fresh and a rebuild of the same signal does not, so an
// entrance is not repeated each time the chips are rebuilt. The signal belongs to a subtask and
// still gives its task a chip.
void TestAiSignalWidgets::freshRowPlaysOnce() {
    UiTestEnv env;
    Signals s(env.clock);
    s.add(signalJson("a", "t1", "blocked", u"st"_s));
    auto *chips = new MvAiTaskChips(&s.table, u"t1"_s, false, false, env.root.get());
    QCOMPARE(chips->pills().size(), 1);
    QVERIFY(chips->pills().front()->options().fresh);
    chips->rebuild();
    // The pills are asked for again after the rebuild, as the ones from before may be gone.
    QVERIFY(!chips->pills().front()->options().fresh);
    QCOMPARE(chips->chipSlots().front()->objectName(), u"ai-signal-chip-blocked"_s);
}

void TestAiSignalWidgets::dialogs() {
    UiTestEnv env;
    QVERIFY(env.showRoot());
    Signals s(env.clock);
    s.add(signalJson("a", "t1", "blocked", u"s1"_s));
    s.add(signalJson("b", "t1", "blocked", u"s2"_s));
    // Both signals are of the same kind on one task, so one dialog lists them, with a dismiss
    // button named after each subtask.
    auto running = showMvAiTaskSignals(env.root.get(), {TaskSignalKind::blocked}, &s.table, {}, u"t1"_s, u"Task"_s);
    env.settle();
    auto *dialog = env.root->findChild<MvDialog *>(u"ai-task-signals"_s);
    QVERIFY(dialog);
    // Dismissing one entry leaves the dialog open with the other; the last one closes it.
    auto *first = dialog->findChild<MvButton *>(u"ai-signal-dismiss-s1"_s);
    QVERIFY(first);
    first->activate();
    env.advanceMs(10);
    QVERIFY(env.root->findChild<MvDialog *>(u"ai-task-signals"_s));
    // Looked up again from the root, so the test does not depend on the dialog's contents
    // surviving the first dismissal.
    auto *second = env.root->findChild<MvButton *>(u"ai-signal-dismiss-s2"_s);
    QVERIFY(second);
    second->activate();
    // findChild() also finds hidden widgets, so the dialog has to be destroyed and not just
    // hidden. The clock covers its closing, and the retry gives the event loop time to delete it.
    env.advanceMs(400);
    QTRY_VERIFY(!env.root->findChild<MvDialog *>(u"ai-task-signals"_s));

    // Three dismissals, one refused: one toast. A second dismissal of a held key shows none.
    s.add(signalJson("x", "t7", "working"));
    s.add(signalJson("y", "t8", "working"));
    s.add(signalJson("z", "t9", "working"));
    // The refused request is the one whose path names t8; t7 and t9 go through.
    s.refuse = {u"t8"_s};
    mvAiSignalDismissAll(env.root.get(), &s.table, s.table.signalList());
    env.settle();
    QVERIFY(MvToast::current(env.root.get()));
    QCOMPARE(MvToast::current(env.root.get())->message(), TaskSignalsController::dismissFailed());
    // The table was empty before the three were added. Two dismissals were accepted, and the
    // refused signal is in the table again or still.
    QCOMPARE(s.table.count(), 1);
    // Outlasts the toast, so that one seen further down could come only from the two dismissals
    // there.
    env.advanceMs(9000);
    QVERIFY(!MvToast::current(env.root.get()));
    // A copy, because the dismissals below take the signal out of the table and it is passed to
    // both of them.
    const TaskSignal held = s.table.signalList().front();
    s.refuse.clear();
    mvAiSignalDismiss(env.root.get(), &s.table, held);
    mvAiSignalDismiss(env.root.get(), &s.table, held);
    env.settle();
    QVERIFY(!MvToast::current(env.root.get()));
    QCOMPARE(s.table.count(), 0);

    // Naming subtasks.
    const TaskSignal sub = *TaskSignal::tryParse(signalJson("q", "t", "working", u"st"_s));
    // Without a lookup the name falls back to a general word. A name that is found is trimmed, and
    // a signal without a subtask gives an empty string, not the fallback.
    QCOMPARE(mvAiSignalSubtaskTitle(sub), u"Subtask"_s);
    QCOMPARE(mvAiSignalSubtaskTitle(sub, [](const QString &, const QString &) { return std::optional<QString>(u" Mine "_s); }),
             u"Mine"_s);
    QCOMPARE(mvAiSignalSubtaskTitle(*TaskSignal::tryParse(signalJson("r", "t"))), QString());
}

// Neither address is opened: the first is not a web link and the second has no host. The text is
// copied instead, and a toast says so.
void TestAiSignalWidgets::sourceLinks() {
    UiTestEnv env;
    QVERIFY(env.showRoot());
    for (const QString &url : {u"mailto:someone@example.com"_s, u"https:///nohost"_s}) {
        // The clipboard is shared and outlives a turn of the loop, so it is emptied for the text
        // to be this turn's own.
        QGuiApplication::clipboard()->clear();
        auto task = mvAiSignalOpenSource(env.root.get(), url);
        env.settle();
        QCOMPARE(QGuiApplication::clipboard()->text(), url);
        QVERIFY(MvToast::current(env.root.get()));
        QCOMPARE(MvToast::current(env.root.get())->message(), u"Link copied"_s);
    }
}

void TestAiSignalWidgets::section() {
    UiTestEnv env;
    Signals s(env.clock);
    s.add(signalJson("a", "loaded", "blocked"));
    s.add(signalJson("b", "elsewhere", "needs_review"));
    QString opened;
    // Returning nothing means the task is unknown here. The signal on "elsewhere" is therefore in
    // the table but gets no row, and the first count is 1.
    auto lookup = [](const QString &id) -> std::optional<QString> {
        if (id == u"loaded") return u"Loaded task"_s;
        if (id == u"second") return u"Second task"_s;
        return std::nullopt;
    };
    auto *section = new MvAiSignalsSection(&s.table, lookup, {}, [&](const QString &id) { opened = id; }, true,
                                           env.root.get());
    QCOMPARE(section->itemCount(), 1);
    auto *row = section->findChild<MvPressable *>(u"ai-signal-row-loaded"_s);
    QVERIFY(row);
    row->activate();
    QCOMPARE(opened, u"loaded"_s);

    // A signal event elsewhere keeps the rows that did not change; the changed row shows its new kind.
    s.add(signalJson("c", "second", "blocked"));
    env.settle();
    QCOMPARE(section->itemCount(), 2);
    // A QPointer turns null when its object is deleted, so the later check on it proves that this
    // very row survived the event. Comparing it with a fresh lookup then shows that it is still
    // the row in use.
    QPointer<MvPressable> kept = section->findChild<MvPressable *>(u"ai-signal-row-loaded"_s);
    auto *second = section->findChild<MvPressable *>(u"ai-signal-row-second"_s);
    QVERIFY(kept && second);
    // The text is copied before the event, because the changed row may be replaced and the old
    // pointer must not be read afterwards.
    const QString before = second->semanticsLabel();
    s.add(signalJson("c2", "second", "working"));
    env.settle();
    QVERIFY(kept);
    QCOMPARE(section->findChild<MvPressable *>(u"ai-signal-row-loaded"_s), kept.data());
    second = section->findChild<MvPressable *>(u"ai-signal-row-second"_s);
    QVERIFY(second);
    QVERIFY(second->semanticsLabel() != before);
    QVERIFY(second->semanticsLabel().startsWith(u"Second task. "_s));

    // Folding removes the rows and does not merely hide them, since findChild() would still find a
    // hidden one. Unfolding has to build them again.
    section->toggle();
    env.settle();
    QVERIFY(!section->findChild<MvPressable *>(u"ai-signal-row-loaded"_s));
    section->toggle();
    env.settle();
    QVERIFY(section->findChild<MvPressable *>(u"ai-signal-row-second"_s));
    section->toggle();
    env.settle();
    // Cleared while the section is folded, with no settle() before the checks: the count and the
    // hiding have to follow the table at once, whether or not rows exist.
    s.table.clear();
    QCOMPARE(section->itemCount(), 0);
    QVERIFY(section->isHidden());
}

void TestAiSignalWidgets::threads() {
    std::vector<TaskSignal> list;
    // The three labels are "Bot", a single space and "Bot " with a space at its end. Trimmed, the
    // first and third are the same thread, and the blank one falls under the general name.
    for (const Json &j : {signalJson("a", "t", "working", std::nullopt, u"Bot"_s), signalJson("b", "t", "working", std::nullopt, u" "_s),
                          signalJson("c", "t", "working", std::nullopt, u"Bot "_s)})
        list.push_back(*TaskSignal::tryParse(j));
    const auto threads = aiSignalsByThread(list);
    QCOMPARE(threads.size(), size_t(2));
    // Threads stand in the order in which their first signal appears, so "Bot" leads although its
    // second signal comes after the blank one.
    QCOMPARE(threads[0].first, u"Bot"_s);
    QCOMPARE(threads[0].second.size(), size_t(2));
    QCOMPARE(threads[1].first, u"AI assistant"_s);
    QVERIFY(aiSignalNeedsAttention(list[0]) == false);
    QVERIFY(aiSignalNeedsAttention(*TaskSignal::tryParse(signalJson("d", "t", "blocked"))));
}

void TestAiSignalWidgets::fab() {
    // One width below the 768 px limit and one exactly on it, so the check on popover() sees both
    // answers.
    for (const int width : {640, 768}) {
        UiTestEnv env(QSize(width, 600));
        QVERIFY(env.showRoot());
        Signals s(env.clock);
        s.add(signalJson("a", "t1", "needs_review", std::nullopt, u"Bot"_s));
        AiSignalsFab::Options options;
        options.controller = &s.table;
        options.taskTitleById = [](const QString &id) -> std::optional<QString> {
            // Ids that begin with t are known. "other" does not, so its blocked signal must
            // neither count nor start the shimmer, although that kind asks for attention.
            if (id.startsWith(u"t")) return u"Task "_s + id;
            return std::nullopt;
        };
        QString opened;
        options.onOpenTask = [&](const QString &id) { opened = id; };
        auto *fab = new AiSignalsFab(options, env.root.get());
        fab->resize(fab->sizeHint());
        fab->move(100, 400);
        fab->show();
        env.settle();
        // Signals at start: shown at once, no shimmer.
        QCOMPARE(fab->visibility(), 1.0);
        QVERIFY(!fab->shimmering());
        QCOMPARE(fab->total(), 1);
        // A working signal alone does not shimmer; a signal that needs attention does. Unknown tasks do not count.
        s.add(signalJson("w", "t2", "working"));
        // There is no settle() after these events: the button takes in a change to the table
        // before add() returns.
        QVERIFY(!fab->shimmering());
        s.add(signalJson("x", "other", "blocked"));
        QCOMPARE(fab->total(), 2);
        QVERIFY(!fab->shimmering());
        s.add(signalJson("r", "t3", "waiting_reply", std::nullopt, u"Bot"_s));
        QVERIFY(fab->shimmering());
        // Needs you counts the review on t1 and the reply on t3, and Working the one on t2. The
        // blocked signal of the unknown task is in neither number.
        QVERIFY(fab->description().startsWith(u"AI alerts: Needs you 2, Working 1"_s));

        fab->open();
        env.settle();
        QVERIFY(fab->expanded());
        QCOMPARE(fab->popover(), width >= 768);
        auto *panel = qobject_cast<AiSignalsPanel *>(fab->panel());
        QVERIFY(panel);
        // One thread of two ("Bot") with its header, one of one without.
        QCOMPARE(panel->threadCount(), 2);
        QVERIFY(panel->findChild<QWidget *>(u"ai-fab-group-Bot"_s));
        QVERIFY(!panel->findChild<QWidget *>(u"ai-fab-group-AI assistant"_s));
        // The panel closes after its last signal; the button collapses and fades out.
        s.table.clear();
        env.advanceMs(400);
        QVERIFY(!fab->expanded());
        QCOMPARE(fab->visibility(), 0.0);
        // The table is destroyed before the environment that owns the root. Deleted here, the
        // button goes while the table it points to still exists.
        delete fab;
        env.settle();
    }
}

// Opened, the button grows from its total badge to its group chips and they cross-fade; closed, it
// goes back the same way. Under reduced motion both changes are immediate.
void TestAiSignalWidgets::fabEasesBetweenItsLooks() {
    for (const bool reduced : {false, true}) {
        UiTestEnv env(QSize(900, 600));
        // Set before the button is made, so no animation is under way when the mode takes effect.
        env.env.setReducedMotion(reduced);
        QVERIFY(env.showRoot());
        Signals s(env.clock);
        s.add(signalJson("a", "t1", "needs_review", std::nullopt, u"Bot"_s));
        s.add(signalJson("w", "t2", "working"));
        AiSignalsFab::Options options;
        options.controller = &s.table;
        options.taskTitleById = [](const QString &id) -> std::optional<QString> { return u"Task "_s + id; };
        auto *fab = new AiSignalsFab(options, env.root.get());
        // Placed as the column of floating buttons places it: its outer edge stays.
        const auto place = [fab] {
            // The x position is worked out from the new width, so the resize has to come first.
            // The right edge then stays 16 px from the side while the button grows to the left.
            fab->resize(fab->sizeHint());
            fab->move(900 - 16 - fab->width(), 600 - 16 - 44);
        };
        // The button asks for room and does not resize itself, so without this connection its
        // width would stay the same through the whole animation. With fab as the context, the
        // connection ends when the button is deleted.
        QObject::connect(fab, &AiSignalsFab::geometryWanted, fab, place);
        place();
        fab->show();
        env.settle();
        const int badge = fab->width();
        QCOMPARE(fab->badgeOpacity(), 1.0);
        QCOMPARE(fab->chipsOpacity(), 0.0);
        // A real click through the window, so that hit testing and the button's own mouse handling
        // are covered as well as open().
        QTest::mouseClick(env.root->windowHandle(), Qt::LeftButton, {}, fab->geometry().center());
        env.settle();
        QVERIFY(fab->expanded());
        if (!reduced) {
            // The click has been handled but the clock has not reached any part of the animation,
            // so the width is still that of the badge.
            QCOMPARE(fab->width(), badge);
            env.advanceMs(110);
            QVERIFY(fab->width() > badge);
            QVERIFY(fab->badgeOpacity() > 0 && fab->badgeOpacity() < 1);
            QVERIFY(fab->chipsOpacity() > 0 && fab->chipsOpacity() < 1);
            const int between = fab->width();
            // 110 + 150 = 260 ms after the click the change has to be complete: the opacities
            // below are compared with exactly 0 and 1.
            env.advanceMs(150);
            QVERIFY(fab->width() > between);
        }
        const int chips = fab->width();
        QVERIFY(chips > badge);
        QCOMPARE(fab->badgeOpacity(), 0.0);
        QCOMPARE(fab->chipsOpacity(), 1.0);
        // QRect::right() is left + width - 1, hence the extra 1: an edge 16 px from the side of a
        // 900 px window reads 883.
        QCOMPARE(fab->geometry().right(), 900 - 16 - 1);
        static_cast<AiSignalsPanel *>(fab->panel())->close();
        env.settle();
        QVERIFY(!fab->expanded());
        if (!reduced) {
            // Closing starts from the full width, just as opening started from the badge, and must
            // not jump before the clock moves.
            QCOMPARE(fab->width(), chips);
            env.advanceMs(110);
            QVERIFY(fab->width() < chips && fab->width() > badge);
            env.advanceMs(150);
        }
        QCOMPARE(fab->width(), badge);
        QCOMPARE(fab->badgeOpacity(), 1.0);
        delete fab;
        env.settle();
    }
}

// Makes pictures to look at and compares nothing: four views in two languages and two palettes, 16
// images in all. Each view needs the one before it closed, so the order of steps and waits
// matters.
void TestAiSignalWidgets::gallery() {
    for (const QString &language : {u"en"_s, u"es"_s}) {
        Localization localization({language});
        localization.apply();
        for (const QString &paletteName : {u"light"_s, u"dark"_s}) {
            UiTestEnv env(QSize(900, 640), paletteName);
            // The window's stock widgets (the panel's scroll bar) in the application's own style.
            StockStyle stock;
            // The scope is given a pointer to the style and is declared after it, so it ends
            // first; both end before the environment whose root they serve.
            StockStyleScope stockScope(env.root.get(), &stock);
            QVERIFY(env.showRoot());
            Signals s(env.clock);
            s.add(signalJson("a", "t1", "needs_review", std::nullopt, u"Release bot"_s));
            s.add(signalJson("b", "t1", "working", u"st1"_s, u"Release bot"_s));
            s.add(signalJson("c", "t2", "blocked", std::nullopt, u"Planner"_s));
            s.add(signalJson("d", "t2", "done_fyi", u"st2"_s));
            s.add(signalJson("e", "t3", "waiting_reply", std::nullopt, u"Release bot"_s));
            env.advanceMs(1500);
            auto titles = [](const QString &id) -> std::optional<QString> {
                if (id == u"t1") return u"Prepare the launch notes"_s;
                if (id == u"t2") return u"Fix the billing export"_s;
                if (id == u"t3") return u"Answer the supplier"_s;
                return std::nullopt;
            };
            // Owned by the root. The titles below are given no controller, unlike those in
            // titleRoom(), and find the table through this scope.
            new MvAiSignalScope(&s.table, titles, {}, env.root.get());
            auto *page = new QWidget(env.root.get());
            page->setGeometry(0, 0, 900, 640);
            // A plain child widget does not paint its own background. With this set it fills
            // itself with the Window colour chosen just below.
            page->setAutoFillBackground(true);
            QPalette look = page->palette();
            look.setColor(QPalette::Window, ZidurezPalette::of(page).background);
            page->setPalette(look);
            auto *column = new QVBoxLayout(page);
            column->setContentsMargins(24, 24, 24, 24);
            column->setSpacing(14);
            for (const QString &task : {u"t1"_s, u"t2"_s, u"t3"_s}) {
                // The lookup has a title for each of the three ids in this loop, so the optional
                // is not empty here.
                auto *label = new MvTextLabel(*titles(task));
                label->setStyle(MvText::body(ZidurezPalette::of(page).text, 500));
                auto *title = new MvAiSignalTitle(task, label, page);
                title->setMaximumWidth(520);
                column->addWidget(title);
            }
            MvAiSignalTitle::Options sub;
            sub.subtaskId = u"st1"_s;
            sub.subtaskTitle = u"Check the screenshots"_s;
            auto *subLabel = new MvTextLabel(u"Check the screenshots"_s);
            subLabel->setStyle(MvText::body(ZidurezPalette::of(page).textSecondary));
            auto *subtask = new MvAiSignalTitle(u"t1"_s, subLabel, sub, page);
            subtask->setMaximumWidth(360);
            column->addWidget(subtask);
            auto *section = new MvAiSignalsSection(&s.table, titles, {}, {}, true, page);
            section->setFixedWidth(300);
            column->addWidget(section);
            // Takes up the height that is left over, so the titles and the section keep to the top
            // and are not spread down the page.
            column->addStretch(1);
            AiSignalsFab::Options options;
            options.controller = &s.table;
            options.taskTitleById = titles;
            auto *fab = new AiSignalsFab(options, page);
            fab->resize(fab->sizeHint());
            fab->move(900 - 16 - fab->width(), 640 - 16 - 44);
            // The button is a child of the page but not part of its column, so it has to be placed
            // again, from its right edge, whenever its size changes.
            QObject::connect(fab, &AiSignalsFab::geometryWanted, fab, [fab] {
                fab->resize(fab->sizeHint());
                fab->move(900 - 16 - fab->width(), 640 - 16 - 44);
            });
            fab->show();
            page->show();
            env.advanceMs(300);
            const QString suffix = language + u'-' + paletteName;
            saveToGallery(env.root.get(), u"ai-signals-"_s + suffix);
            fab->open();
            // Half-way: the badge giving way to the chips as the button grows.
            env.advanceMs(110);
            saveToGallery(env.root.get(), u"ai-signals-opening-"_s + suffix);
            // 110 + 290 = 400 ms after opening, when the button and its panel have come to rest.
            env.advanceMs(290);
            saveToGallery(env.root.get(), u"ai-signals-panel-"_s + suffix);
            // Closed, with time to go away, so that the panel is not in the picture of the detail
            // dialog.
            static_cast<AiSignalsPanel *>(fab->panel())->close();
            env.advanceMs(400);
            // The dialog's task is not awaited: the function has to go on to take the picture and
            // then close the dialog itself.
            detach(showMvAiSignalDetail(env.root.get(), s.table.signalList().front(), &s.table, std::nullopt,
                                        u"Prepare the launch notes"_s, [] {}));
            env.advanceMs(400);
            saveToGallery(env.root.get(), u"ai-signal-detail-"_s + suffix);
            // Taken off and given 400 ms to leave, so that the dialog is gone before its signals
            // table and window are destroyed.
            if (auto *route = env.root->findChild<MvDialogRoute *>()) route->pop();
            env.advanceMs(400);
            delete fab;
            env.settle();
        }
    }
    // The loop ends with Spanish applied, and the language belongs to the application and not to
    // one window, so English is put back.
    Localization english({u"en"_s});
    english.apply();
}

QTEST_MAIN(TestAiSignalWidgets)
#include "tst_ai_signal_widgets.moc"
