/*
 * Checks how a recovered private draft is held by an EditorSession and offered by an
 * EditorQuarantinePanel, from its restoring to its discarding. The rig builds a real session whose
 * callbacks are answered from the rig's own fields, so a test sets those fields, restores a draft
 * with restoreQuarantine and then asks for its deletion, either on the session or by clicking in
 * the panel. Deletion is a coroutine, so its answer is read only after events have run. The panel
 * tests also use a UiTestEnv built anew for every test, because the confirmation dialog is looked
 * up under its root.
 */
#include "app/core/shared_completion.h"
#include "app/editor/editor_quarantine_panel.h"
#include "app/editor/editor_session.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/ui_scale.h"

#include "../support/held_prefs_folder.h"

#include "../ui/ui_test_env.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// A session over scripted controller answers: whether it is still current, and what the
// quarantine deletion answers (or that it fails).
struct EditorQuarantinePanelSessionRig {
    // Read at each isCurrent call, so a test can make the session stale after it was built.
    bool current = true;
    // With fails the callback throws instead of returning false, which tries the session's
    // handling of an exception apart from a plain refusal.
    enum class Discard { yes, no, fails } answer = Discard::yes;
    // Filled on entry to discard, before any wait or failure: it counts the requests that reached
    // the store, not the copies that were deleted.
    QList<qint64> discardedVersions;
    // When set, deletions wait for it.
    std::optional<SharedCompletion<void>> gate;
    // Declared last, so it is destroyed first, while the fields its callbacks reach through this
    // still exist.
    std::unique_ptr<EditorSession> session;

    // The callbacks capture this, so a rig has to stay where it was built; a moved one would leave
    // them pointing at the old object.
    EditorQuarantinePanelSessionRig() {
        EditorSession::Callbacks callbacks;
        // The 3 repeats the second argument given to the session below. The two must change
        // together, or every test would run with a stale session.
        callbacks.isCurrent = [this](qint64 epoch) { return current && epoch == 3; };
        callbacks.discardQuarantine = [this](qint64 version) { return discard(version); };
        session = std::make_unique<EditorSession>(QStringLiteral("d1"), 3, 7, QStringLiteral("<p>saved</p>"),
                                                  std::move(callbacks));
    }
    // Records the version, waits if there is a gate, and reads answer only after that, so a test
    // may still change the answer while the deletion hangs.
    QCoro::Task<bool> discard(qint64 version) {
        discardedVersions.append(version);
        if (gate) {
            // The copy lives in the coroutine frame, so the wait does not hang on the optional
            // member. Copies share their state: completing gate from a test ends this wait.
            const SharedCompletion<void> wait = *gate;
            co_await wait;
        }
        // Inside a coroutine the exception is kept in the task and rethrown where the task is
        // awaited, not out of this call.
        if (answer == Discard::fails) throw std::runtime_error("store failed");
        co_return answer == Discard::yes;
    }
    // Returns false both for a refusal and for an answer that has not come yet, so it only makes
    // sense without a gate. The result is shared so that a late answer still has a place to be
    // written.
    bool discardNow() {
        auto result = std::make_shared<bool>(false);
        captureInto(session->discardRecoveredQuarantine(), result);
        QCoreApplication::processEvents();
        return *result;
    }
};

} // namespace

// Qt Test runs init and cleanup around each test function and each of its data rows, so no widget
// or open dialog carries over.
class TestEditorQuarantinePanel : public QObject {
    Q_OBJECT

    std::unique_ptr<UiTestEnv> t;

    // Searches at each call because the dialog exists only after a click on the discard button;
    // gives null when none is open.
    MvDialogRoute* route() {
        return t->root->findChild<MvDialogRoute*>(QStringLiteral("mv-dialog-barrier"));
    }

private slots:
    // A failed check here keeps the test function from running, so the tests can use the root
    // without checking it again.
    void init() {
        t = std::make_unique<UiTestEnv>();
        QVERIFY(t->showRoot());
    }
    // Panels are children of the root and go here, after the rig local to the test is gone. A
    // panel's destruction therefore must not reach for its session.
    void cleanup() { t.reset(); }

    void sessionRecoveredCopy() {
        EditorQuarantinePanelSessionRig rig;
        // Attached before the first restore, so the counts of 1 and 2 below cover exactly the
        // restore and the successful discard.
        QSignalSpy changed(rig.session.get(), &EditorSession::changed);
        rig.session->restoreQuarantine(QStringLiteral("<x-table>kept</x-table>"), 4);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rig.session->currentHtml(), QStringLiteral("<x-table>kept</x-table>"));
        QVERIFY(rig.session->incompatible() && rig.session->quarantineSaved());
        // The two answers differ on purpose: the copy is already kept in the quarantine, so
        // nothing is unpersisted, yet it is not the saved text and so counts as a local change.
        QVERIFY(!rig.session->hasUnpersisted());
        QVERIFY(rig.session->hasLocalChanges());

        QVERIFY(rig.discardNow());
        // The version given to restoreQuarantine is the one named to the store, here 4, not the 7
        // the session was built with.
        QCOMPARE(rig.discardedVersions, QList<qint64>({4}));
        // After the deletion the session falls back to the text it was constructed with.
        QCOMPARE(rig.session->currentHtml(), QStringLiteral("<p>saved</p>"));
        QVERIFY(!rig.session->quarantineVersion() && !rig.session->incompatible());
        QCOMPARE(changed.count(), 2);
        // Nothing left to discard.
        QVERIFY(!rig.discardNow());
        // Still 1: the second call is turned down in the session and never reaches the callback.
        QCOMPARE(rig.discardedVersions.size(), 1);
    }

    // The deletions column tells the two kinds of refusal apart: 0 where the session declines
    // before asking, 1 where the store was asked and the copy has to stay all the same.
    void sessionDiscardRefusals_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("deletions");
        QTest::newRow("host dirty") << "dirty" << 0;
        QTest::newRow("not current") << "stale" << 0;
        QTest::newRow("store keeps it") << "no" << 1;
        QTest::newRow("store fails") << "fails" << 1;
        QTest::newRow("restored again meanwhile") << "changed" << 1;
    }
    void sessionDiscardRefusals() {
        QFETCH(QString, situation);
        QFETCH(int, deletions);
        EditorQuarantinePanelSessionRig rig;
        rig.session->restoreQuarantine(QStringLiteral("<x/>"), 2);
        if (situation == "dirty") rig.session->markHostDirty(true);
        if (situation == "stale") rig.current = false;
        if (situation == "no") rig.answer = EditorQuarantinePanelSessionRig::Discard::no;
        if (situation == "fails") rig.answer = EditorQuarantinePanelSessionRig::Discard::fails;
        bool answer = true;
        if (situation == "changed") {
            // Starts as true, unlike in discardNow, so an answer that never arrives fails the test
            // instead of passing for a refusal.
            auto result = std::make_shared<bool>(true);
            // The deletion is answered after a newer copy arrived.
            rig.gate.emplace();
            captureInto(rig.session->discardRecoveredQuarantine(), result);
            // Version 3 replaces 2 while the deletion of 2 hangs at the gate. The store then
            // answers yes, but for the old version, so the session must report false and keep the
            // newer copy.
            rig.session->restoreQuarantine(QStringLiteral("<y/>"), 3);
            rig.gate->complete();
            QCoreApplication::processEvents();
            answer = *result;
        } else {
            answer = rig.discardNow();
        }
        QVERIFY(!answer);
        QCOMPARE(rig.discardedVersions.size(), deletions);
        QVERIFY(rig.session->quarantineVersion().has_value());
        // Compared with the saved text rather than with one draft, since the kept copy is version
        // 3 in the last row and version 2 in the others.
        QVERIFY(rig.session->currentHtml() != QStringLiteral("<p>saved</p>"));
    }

    void panelShowsTheRecoveredText() {
        EditorQuarantinePanelSessionRig rig;
        // Markup and a line break are in the draft so that a box that rendered the tags or joined
        // the lines would show something else than the source.
        rig.session->restoreQuarantine(QStringLiteral("<p>a</p>\n<x-board/>"), 1);
        auto* panel = new EditorQuarantinePanel(rig.session.get(), {}, t->root.get());
        panel->resize(360, panel->sizeHint().height());
        panel->show();
        t->settle();
        QCOMPARE(panel->findChild<MvTextLabel*>("editor-quarantine-title")->text(),
                 QStringLiteral("Private draft recovered"));
        QCOMPARE(panel->findChild<MvTextLabel*>("editor-quarantine-hint")->text(),
                 QStringLiteral("Copy its content, or keep it to review later."));
        auto* text = panel->findChild<QPlainTextEdit*>("editor-quarantine-text");
        QCOMPARE(text->toPlainText(), QStringLiteral("<p>a</p>\n<x-board/>"));
        QVERIFY(text->isReadOnly());
        // Read-only must not switch off selecting with the mouse, or a part of the draft could not
        // be copied by hand.
        QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(text->height() <= EditorQuarantinePanel::kTextMaxHeight);
        auto* copy = panel->findChild<MvButton*>("editor-quarantine-copy");
        auto* discard = panel->findChild<MvButton*>("editor-quarantine-discard");
        QCOMPARE(copy->label(), QStringLiteral("Copy draft"));
        QCOMPARE(copy->variant(), MvButtonVariant::ghost);
        QCOMPARE(discard->label(), QStringLiteral("Discard draft"));
        QCOMPARE(discard->variant(), MvButtonVariant::dangerSoft);
        QVERIFY(copy->isButtonEnabled() && discard->isButtonEnabled());

        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("<p>a</p>\n<x-board/>"));

        // A newer recovered copy shows at once.
        rig.session->restoreQuarantine(QStringLiteral("<p>b</p>"), 2);
        // The text box is the one found before the restore, so the panel has to refill it in
        // place; a rebuilt box would leave this pointer behind.
        QCOMPARE(text->toPlainText(), QStringLiteral("<p>b</p>"));
    }

    // The source box is as tall as the text up to 160 px: a short draft leaves no empty band
    // under it, a long one scrolls inside the cap.
    void panelTextBoxFollowsTheText_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("capped");
        QTest::newRow("one line") << QStringLiteral("<p>a</p>") << false;
        // 120 letters without a space can wrap only inside the word; at a panel width of 360 they
        // need several lines but stay below the cap.
        QTest::newRow("a few wrapped lines") << QStringLiteral("<p>%1</p>").arg(QString(120, QLatin1Char('w'))) << false;
        QString many;
        for (int i = 0; i < 40; ++i) many += QStringLiteral("<p>line %1</p>\n").arg(i);
        QTest::newRow("forty lines") << many << true;
    }
    void panelTextBoxFollowsTheText() {
        QFETCH(QString, html);
        QFETCH(bool, capped);
        EditorQuarantinePanelSessionRig rig;
        // A one-line draft comes first so that the box has to change its height after it was
        // already laid out and shown.
        rig.session->restoreQuarantine(QStringLiteral("<p>first</p>"), 1);
        auto* panel = new EditorQuarantinePanel(rig.session.get(), {}, t->root.get());
        panel->resize(360, panel->sizeHint().height());
        panel->show();
        t->settle();
        auto* text = panel->findChild<QPlainTextEdit*>("editor-quarantine-text");
        // A newer copy arriving while shown refits the box too.
        rig.session->restoreQuarantine(html, 2);
        t->settle();
        QVERIFY(text->height() <= EditorQuarantinePanel::kTextMaxHeight);
        if (capped) {
            QCOMPARE(text->height(), EditorQuarantinePanel::kTextMaxHeight);
            // At the cap the rest must be reachable by scrolling, not cut off.
            QVERIFY(text->verticalScrollBar()->maximum() > 0);
        } else {
            QVERIFY2(text->height() < EditorQuarantinePanel::kTextMaxHeight, qPrintable(QString::number(text->height())));
            QCOMPARE(text->verticalScrollBar()->maximum(), 0);
            // The lower bound keeps a box squeezed to nothing from passing as one without a scroll
            // range.
            QVERIFY(text->height() >= text->fontMetrics().lineSpacing());
        }
    }

    // At 150 % the panel's paddings, the source's size and the box's cap grow with the rest.
    void panelFollowsTheInterfaceScale() {
        // The folder is declared before the scale, so it is removed only after the scale that uses
        // it is destroyed.
        QTemporaryDir dir;
        UiScale scale(std::make_shared<HeldPrefsFolder>(dir.path()));
        scale.setInterface(1.5);
        auto* content = new QWidget;
        auto* scope = new UiScaleScope(content, &scale, t->root.get());
        scope->setGeometry(t->root->rect());
        (new QVBoxLayout(content))->setContentsMargins(0, 0, 0, 0);
        EditorQuarantinePanelSessionRig rig;
        QString many;
        for (int i = 0; i < 40; ++i) many += QStringLiteral("<p>line %1</p>\n").arg(i);
        rig.session->restoreQuarantine(many, 1);
        // Parented to content, the widget handed to the scope, and not to the root as in the other
        // tests; the scale has to reach the panel through it.
        auto* panel = new EditorQuarantinePanel(rig.session.get(), {}, content);
        content->layout()->addWidget(panel);
        scope->show();
        t->settle();
        auto* text = panel->findChild<QPlainTextEdit*>("editor-quarantine-text");
        // All lengths are 1.5 times those checked at the end: 160 becomes 240, 12 becomes 18, and
        // the paddings 16 and 14 become 24 and 21.
        QCOMPARE(text->height(), 240);
        QCOMPARE(text->font().pixelSize(), 18);
        QCOMPARE(panel->layout()->contentsMargins(), QMargins(24, 21, 24, 21));

        // Back to 100 %: everything returns to the design's lengths.
        scale.setInterface(1.0);
        t->settle();
        QCOMPARE(text->height(), EditorQuarantinePanel::kTextMaxHeight);
        QCOMPARE(text->font().pixelSize(), 12);
        QCOMPARE(panel->layout()->contentsMargins(), QMargins(16, 14, 16, 14));
    }

    void panelDiscardAsksFirst_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("storeDeletes");
        QTest::addColumn<bool>("discarded");
        QTest::newRow("confirmed") << "mv-confirm-ok" << true << true;
        // The store would delete here too, so the copy stays only because the answer in the dialog
        // kept the request from being made.
        QTest::newRow("kept") << "mv-confirm-cancel" << true << false;
        QTest::newRow("store keeps it") << "mv-confirm-ok" << false << false;
    }
    void panelDiscardAsksFirst() {
        QFETCH(QString, button);
        QFETCH(bool, storeDeletes);
        QFETCH(bool, discarded);
        EditorQuarantinePanelSessionRig rig;
        rig.answer = storeDeletes ? EditorQuarantinePanelSessionRig::Discard::yes : EditorQuarantinePanelSessionRig::Discard::no;
        rig.session->restoreQuarantine(QStringLiteral("<x/>"), 5);
        int callbacks = 0;
        auto* panel = new EditorQuarantinePanel(rig.session.get(), [&] { ++callbacks; }, t->root.get());
        panel->resize(400, panel->sizeHint().height());
        panel->show();
        t->settle();

        QTest::mouseClick(panel->findChild<MvButton*>("editor-quarantine-discard"), Qt::LeftButton);
        t->advanceMs(250);
        QVERIFY(route());
        auto* dialog = qobject_cast<MvDialog*>(route()->page());
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>("mv-dialog-message")->text(),
                 QStringLiteral("The recovered copy will be deleted from this device."));
        auto* ok = route()->findChild<MvButton*>("mv-confirm-ok");
        QCOMPARE(ok->label(), QStringLiteral("Discard"));
        QCOMPARE(ok->variant(), MvButtonVariant::danger);
        QCOMPARE(route()->findChild<MvButton*>("mv-confirm-cancel")->label(), QStringLiteral("Keep"));
        // Opening the dialog alone must not ask for the deletion; only its confirming button may.
        QVERIFY(rig.discardedVersions.isEmpty());

        QTest::mouseClick(route()->findChild<MvButton*>(button), Qt::LeftButton);
        t->advanceMs(250);
        // The callback stands for a deletion that went through: when the store keeps the copy, one
        // request is recorded and yet the counter stays 0.
        QCOMPARE(callbacks, discarded ? 1 : 0);
        QCOMPARE(rig.discardedVersions.size(), button == "mv-confirm-ok" ? 1 : 0);
        QCOMPARE(rig.session->quarantineVersion().has_value(), !discarded);
    }

    void panelGoneBeforeTheAnswer() {
        EditorQuarantinePanelSessionRig rig;
        rig.session->restoreQuarantine(QStringLiteral("<x/>"), 1);
        int callbacks = 0;
        auto* panel = new EditorQuarantinePanel(rig.session.get(), [&] { ++callbacks; }, t->root.get());
        panel->show();
        t->settle();
        QTest::mouseClick(panel->findChild<MvButton*>("editor-quarantine-discard"), Qt::LeftButton);
        t->advanceMs(250);
        // The dialog hangs under the root and not under the panel, so it is still there to be
        // confirmed afterwards.
        delete panel;
        QTest::mouseClick(route()->findChild<MvButton*>("mv-confirm-ok"), Qt::LeftButton);
        t->advanceMs(250);
        // The answer arrives with no panel left, so the panel's callback must not run any more.
        QCOMPARE(callbacks, 0);
        // The session outlives the panel and still deleted its copy.
        QCOMPARE(rig.discardedVersions.size(), 1);
        QCOMPARE(rig.session->currentHtml(), QStringLiteral("<p>saved</p>"));
    }
};

QTEST_MAIN(TestEditorQuarantinePanel)
#include "tst_editor_quarantine_panel.moc"
