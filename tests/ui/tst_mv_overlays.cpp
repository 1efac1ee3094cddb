/*
 * Drives the dialogs, toasts, row status and title strip through a window built by UiTestEnv, and
 * checks what the user would see and what each waiter or callback is told. Time moves when a test
 * calls advanceMs(), so lifetimes and transitions are checked at chosen moments, some to the
 * millisecond. settle() lets pending work run, and a result or a removal is often checked after
 * it. Widgets are found by object name, which makes those names part of what the tests rely on.
 */
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_mac_title_strip.h"
#include "app/ui/mv_row_status.h"
#include "app/ui/mv_toast.h"

#include "support/shadow_check.h"
#include "ui_test_env.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

class TestMvOverlays : public QObject {
    Q_OBJECT

    std::unique_ptr<UiTestEnv> t;

    // Opens a confirm dialog on the root and returns the slot its answer lands in. The slot stays
    // empty while the dialog is open, so has_value() tells "not answered yet" apart from an answer
    // of false.
    std::shared_ptr<std::optional<bool>> confirm(MvConfirmOptions options = {}) {
        auto out = std::make_shared<std::optional<bool>>();
        captureInto(showMvConfirm(t->root.get(), [] { return MvConfirmTexts{"Delete task?", "It goes to the trash.", "Delete"}; }, options), out);
        t->settle();
        return out;
    }
    // Null once no dialog is left. With two open it returns just one of them, so a test that needs
    // a particular one takes its pointer before opening the second.
    MvDialogRoute* route() { return t->root->findChild<MvDialogRoute*>(QStringLiteral("mv-dialog-barrier")); }

private slots:
    // Qt Test runs this before every test function and every data row, so no dialog, toast or
    // clock time carries over from one row to the next.
    void init() {
        t = std::make_unique<UiTestEnv>();
        QVERIFY(t->showRoot());
    }
    void cleanup() { t.reset(); }

    void confirmResults_data() {
        QTest::addColumn<QString>("how");
        // "how" is either the object name of the button to click or one of the words "escape" and
        // "barrier", which confirmResults() handles itself.
        QTest::addColumn<bool>("expected");
        QTest::newRow("confirm") << "mv-confirm-ok" << true;
        QTest::newRow("cancel") << "mv-confirm-cancel" << false;
        QTest::newRow("escape") << "escape" << false;
        QTest::newRow("barrier") << "barrier" << false;
    }
    void confirmResults() {
        QFETCH(QString, how);
        QFETCH(bool, expected);
        auto result = confirm();
        // Gives the dialog time to come in, so its page is visible before the input is sent.
        t->advanceMs(250);
        MvDialogRoute* r = route();
        QVERIFY(r);
        QVERIFY(r->page()->isVisible());
        if (how == "escape") {
            QTest::keyClick(r, Qt::Key_Escape);
        } else if (how == "barrier") {
            // A point in the route's corner, away from the card, so the press lands on the
            // barrier.
            QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(3, 3));
        } else {
            auto* button = r->findChild<MvButton*>(how);
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        t->settle();
        QCOMPARE(*result, std::optional<bool>(expected));
        // The answer was already there after settle(); the route itself is looked for only after
        // its closing time has passed.
        t->advanceMs(250);
        QVERIFY(!route());
    }

    // Deleting the route skips the normal closing path. The waiter must still get false, or code
    // waiting for the answer would wait for ever.
    void dialogTornDownWhileOpenAnswersItsWaiter() {
        auto result = confirm();
        t->advanceMs(250);
        QVERIFY(route());
        delete route();
        t->settle();
        QCOMPARE(*result, std::optional<bool>(false));
    }

    // A dialog opened over another while a field of the lower one had the keys; the field goes
    // while the upper dialog is up. Escape closes the upper one, then, with the keys now on the
    // lower one, that one too.
    void escapeReachesTheDialogBeneathOnceItsFieldWent() {
        // The screen behind the dialogs has a field of its own.
        auto* behind = new QLineEdit(t->root.get());
        behind->show();
        // The lower route is looked up while it is the only one, since route() could return either
        // once the second is open.
        auto lower = confirm();
        t->advanceMs(250);
        MvDialogRoute* beneath = route();
        QVERIFY(beneath);
        auto* field = new QLineEdit(beneath->page());
        field->show();
        field->setFocus();
        QCOMPARE(QApplication::focusWidget(), field);
        auto upper = confirm();
        t->advanceMs(250);
        delete field;
        // The key goes to the window, not to a chosen widget, so Qt's own focus decides who
        // receives it. Sending it straight to a route would pass even if focus had been lost with
        // the field or had gone to the one behind.
        QTest::keyClick(t->root->windowHandle(), Qt::Key_Escape);
        t->advanceMs(250);
        QCOMPARE(*upper, std::optional<bool>(false));
        // One Escape closes one dialog: the lower one must still be waiting here.
        QVERIFY(!lower->has_value());
        QTest::keyClick(t->root->windowHandle(), Qt::Key_Escape);
        t->advanceMs(250);
        QCOMPARE(*lower, std::optional<bool>(false));
    }

    void clickOnCardIsNotBarrierTap() {
        auto result = confirm();
        t->advanceMs(250);
        auto* dialog = qobject_cast<MvDialog*>(route()->page());
        QVERIFY(dialog);
        // cardRect() is in the dialog's coordinates, so the dialog's own position is added to get
        // a point for the route. The click is sent to the route, which must tell the card from the
        // barrier by position.
        QTest::mouseClick(route(), Qt::LeftButton, {}, dialog->geometry().topLeft() + dialog->cardRect().center());
        t->settle();
        QVERIFY(!result->has_value());
        // Escape still answers, which shows that the click on the card left the dialog open and
        // working.
        QTest::keyClick(route(), Qt::Key_Escape);
        t->settle();
        QCOMPARE(*result, std::optional<bool>(false));
    }

    void destructiveConfirmLooksDangerous() {
        MvConfirmOptions options;
        options.destructive = true;
        auto result = confirm(options);
        auto* ok = route()->findChild<MvButton*>("mv-confirm-ok");
        QCOMPARE(ok->variant(), MvButtonVariant::danger);
        // isVisibleTo() asks whether the icon would show once the page does, so the check holds
        // without waiting for the opening transition.
        QVERIFY(route()->findChild<QWidget*>("mv-dialog-icon")->isVisibleTo(route()->page()));
        // The texts passed in confirm() name only the confirming button; "Cancel" is the label the
        // dialog supplies itself.
        QCOMPARE(route()->findChild<MvButton*>("mv-confirm-cancel")->label(), QStringLiteral("Cancel"));
    }

    void nonDismissibleBarrierIgnoresTaps() {
        auto out = std::make_shared<std::optional<int>>();
        // The last argument, false, is what turns off closing by the barrier. The value popped by
        // the button, QVariant(7), reaches the waiter as an int.
        captureInto(showMvDialog<int>(
                        t->root.get(),
                        [](MvDialogRoute& r) {
                            auto* d = new MvDialog("Pick");
                            auto* b = new MvButton("Seven");
                            b->setObjectName("seven");
                            QPointer<MvDialogRoute> rp = &r;
                            b->setOnPressed([rp] { rp->pop(QVariant(7)); });
                            d->setActions({b});
                            return d;
                        },
                        false),
                    out);
        t->advanceMs(250);
        QTest::mouseClick(route(), Qt::LeftButton, {}, QPoint(3, 3));
        t->settle();
        // Still empty after the tap, so the 7 below can only come from the button.
        QVERIFY(!out->has_value());
        QTest::mouseClick(route()->findChild<MvButton*>("seven"), Qt::LeftButton);
        t->settle();
        QCOMPARE(*out, std::optional<int>(7));
    }

    void reducedMotionOpensAtOnceAndLongBodyScrolls() {
        t->env.setReducedMotion(true);
        // The small window and 200 copies of a 14-character line (2800 characters) make the body
        // far taller than the space for it.
        t->root->resize(500, 300);
        auto out = std::make_shared<std::optional<bool>>();
        captureInto(showMvConfirm(t->root.get(), [] { return MvConfirmTexts{"Long", QString("Line of text. ").repeated(200), "OK"}; }), out);
        t->settle();
        QVERIFY(route()->page()->isVisible());
        // No time was advanced since the dialog opened, so a transition of any length would still
        // be short of 1.0 here.
        QCOMPARE(route()->transitionValue(), 1.0);
        auto* dialog = qobject_cast<MvDialog*>(route()->page());
        // The dialog must stay within the window's 300 and let its body scroll, with the buttons
        // still visible; a maximum above 0 means there is more text than fits.
        QVERIFY(dialog->height() <= 300);
        QVERIFY(route()->findChild<MvButton*>("mv-confirm-ok")->isVisible());
        auto* scroll = dialog->findChild<QScrollArea*>("mv-dialog-body");
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        QTest::keyClick(route(), Qt::Key_Escape);
        t->settle();
        QVERIFY(!route()); // closes without an exit animation
    }

    void toastLifetimes_data() {
        QTest::addColumn<bool>("withAction");
        QTest::addColumn<bool>("withLabelOnly");
        QTest::addColumn<int>("lifetimeMs");
        QTest::newRow("plain") << false << false << 3000;
        QTest::newRow("action") << true << false << 8000;
        // A label without a callback gives no button, so the toast counts as a plain one and keeps
        // the shorter time.
        QTest::newRow("label without callback") << false << true << 3000;
    }
    void toastLifetimes() {
        QFETCH(bool, withAction);
        QFETCH(bool, withLabelOnly);
        QFETCH(int, lifetimeMs);
        MvToastOptions o;
        if (withAction || withLabelOnly) o.actionLabel = "Undo";
        if (withAction) o.onAction = [] {};
        MvToast::show(t->root.get(), "Moved to trash", o);
        MvToast* toast = MvToast::current(t->root.get());
        QVERIFY(toast);
        QCOMPARE(toast->hasAction(), withAction);
        // Without an action the toast lets clicks through to what lies beneath; with one it must
        // take them itself.
        QCOMPARE(toast->testAttribute(Qt::WA_TransparentForMouseEvents), !withAction);
        // Checks both sides of the limit: a plain toast is still there at 2999 ms and gone at
        // 3000.
        t->advanceMs(lifetimeMs - 1);
        QVERIFY(MvToast::current(t->root.get()));
        t->advanceMs(1);
        QVERIFY(!MvToast::current(t->root.get()));
        // current() is empty as soon as the time is up; the widget is looked for only after
        // pending work, such as a delayed deletion, has run.
        t->settle();
        QVERIFY(!t->root->findChild<MvToast*>());
    }

    void toastsShadowFadesOutInsideIt_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("withAction");
        QTest::newRow("light") << QStringLiteral("light") << false;
        QTest::newRow("dark, with an action") << QStringLiteral("dark") << true;
    }
    // The toast paints its box's whole shadow inside its widget (no grey edge where the widget ends),
    // and the box itself stays 20 above the window's foot, centred.
    void toastsShadowFadesOutInsideIt() {
        QFETCH(QString, theme);
        QFETCH(bool, withAction);
        // Replaces the environment init() made, because this test needs its own window size and
        // theme.
        t = std::make_unique<UiTestEnv>(QSize(800, 600), theme);
        QVERIFY(t->showRoot());
        MvToastOptions o;
        if (withAction) {
            o.actionLabel = "Undo";
            o.onAction = [] {};
        }
        MvToast::show(t->root.get(), "Moved to trash", o);
        // Long enough for the toast to have come in, and well below the 3000 ms a plain one lives.
        t->advanceMs(400);
        MvToast* toast = MvToast::current(t->root.get());
        QVERIFY(toast && toast->isVisible());
        int boxBottom = -1;
        // An empty string means no fault. The call also reports where the painted box ends, and
        // comparing that with boxRect() below ties the pixels to the geometry the toast claims.
        const QString fault = shadowFault(toast, &boxBottom);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const QRect box = toast->boxRect().translated(toast->pos());
        QCOMPARE(toast->y() + boxBottom, box.bottom());
        // bottom() is the last row inside the box. In a window 600 high the last row is 599, so
        // the box must end at row 579 to leave 20 rows below it.
        QCOMPARE(t->root->height() - 1 - box.bottom(), 20);
        // One pixel of slack covers the rounding of the centre for odd and even widths.
        QVERIFY(std::abs(box.center().x() - t->root->width() / 2) <= 1);
    }

    void newerToastReplacesAtOnce() {
        MvToast::show(t->root.get(), "First");
        t->advanceMs(2000);
        MvToast::show(t->root.get(), "Second");
        // No settle() before this: the first toast's widget must be gone by the time show()
        // returns.
        QCOMPARE(t->root->findChildren<MvToast*>().size(), 1);
        QCOMPARE(MvToast::current(t->root.get())->message(), QStringLiteral("Second"));
        // 3500 ms after "First" was shown, past its 3000, but only 1500 into "Second". A timer
        // left over from the first would have removed the second by now.
        t->advanceMs(1500); // the first toast's timer is gone
        QCOMPARE(MvToast::current(t->root.get())->message(), QStringLiteral("Second"));
        t->advanceMs(1500);
        QVERIFY(!MvToast::current(t->root.get()));
    }

    // A toast that must be offered whole steps aside for a newer one and comes back for the rest
    // of its time (at least two seconds) once that one has gone; its owner hears each step. Two
    // of them replaced in turn come back latest first.
    void replacedToastComesBackForItsRest() {
        QStringList heard;
        const auto comingBack = [&](const QString &name) {
            MvToastOptions o;
            o.actionLabel = "Undo";
            o.onAction = [] {};
            o.duration = std::chrono::seconds(6);
            o.comesBack = true;
            o.onShownChanged = [&heard, name](bool shown, Duration left) {
                // Dividing the count by 1000 gives milliseconds, so five seconds left are noted as
                // "A away 5000".
                heard << QStringLiteral("%1 %2 %3").arg(name, shown ? "back" : "away").arg(left.count() / 1000);
            };
            MvToast::show(t->root.get(), name, o);
        };
        comingBack("A");
        // A has used one of its six seconds, so five are left. "Reply" takes three, and A then
        // runs its remaining 5000 ms, checked as 4990 and 10.
        t->advanceMs(1000);
        MvToast::show(t->root.get(), "Reply"); // 3 s
        QCOMPARE(MvToast::current(t->root.get())->message(), QStringLiteral("Reply"));
        t->advanceMs(3000);
        QCOMPARE(MvToast::current(t->root.get())->message(), QStringLiteral("A"));
        t->advanceMs(4990);
        QCOMPARE(MvToast::current(t->root.get())->message(), QStringLiteral("A"));
        t->advanceMs(10);
        QVERIFY(!MvToast::current(t->root.get()));

        comingBack("B");
        // B has 500 ms left when C replaces it, and C has five seconds left when "Plain" arrives.
        // C comes back first for its 5000 ms, then B for 2000.
        t->advanceMs(5500);
        comingBack("C");
        t->advanceMs(1000);
        MvToast::show(t->root.get(), "Plain"); // 3 s: C waits, then B
        t->advanceMs(3000);
        QCOMPARE(MvToast::current(t->root.get())->message(), QStringLiteral("C"));
        t->advanceMs(5000);
        QCOMPARE(MvToast::current(t->root.get())->message(), QStringLiteral("B"));
        t->advanceMs(2000); // B had half a second left: it is shown for two
        QVERIFY(!MvToast::current(t->root.get()));
        // B's rest is already raised to two seconds in the "away" notice, not just when it
        // returns. Running out for good is not reported: neither A, B nor C adds an entry at its
        // end.
        QCOMPARE(heard, (QStringList{"A away 5000", "A back 5000", "B away 2000", "C away 5000", "C back 5000",
                                     "B back 2000"}));
        t->settle();
        QVERIFY(!t->root->findChild<MvToast*>());
    }

    void toastActionRemovesThenCalls() {
        bool called = false;
        bool goneWhenCalled = false;
        MvToastOptions o;
        o.actionLabel = "Undo";
        QWidget* root = t->root.get();
        o.onAction = [&] {
            called = true;
            // Asked inside the callback itself, so it shows the order: the toast is no longer
            // current by the time the action runs.
            goneWhenCalled = MvToast::current(root) == nullptr;
        };
        o.tone = MvTone::success;
        MvToast::show(root, "Done", o);
        QTest::mouseClick(root->findChild<MvButton*>("mv-toast-action"), Qt::LeftButton);
        QVERIFY(called);
        QVERIFY(goneWhenCalled);
        // Runs past the 8000 ms an action toast lives, so a timer left behind by the removed toast
        // would fire here.
        t->advanceMs(9000);
    }

    void toastWithoutOverlayDoesNothing() {
        // Nothing to check afterwards: returning without a crash is the result.
        MvToast::show(nullptr, "Nowhere");
        QWidget orphan; // no environment above it
        MvToast::show(&orphan, "Nowhere");
        QVERIFY(!orphan.findChild<MvToast*>());
    }

    void rowStatusDetailDialog() {
        int retried = 0;
        bool dialogGoneFirst = false;
        auto* row = new MvRowStatus(t->root.get());
        row->show();
        row->setTone(MvTone::danger);
        row->setMessage(QStringLiteral("Couldn't save."));
        row->setActions({{"Later", [] {}}, {"Retry", [&] {
                              ++retried;
                              // The dialog may still be on screen for its closing transition, so
                              // either no route or an already popped one counts as gone.
                              dialogGoneFirst = route() == nullptr || route()->isPopped();
                          }}});
        QCOMPARE(MvRowStatus::iconFor(MvTone::neutral).codePoint, MvGlyphs::info.codePoint);
        QTest::mouseClick(row->findChild<MvPressable*>("mv-row-status-message"), Qt::LeftButton);
        t->advanceMs(250);
        QVERIFY(route());
        // Close and every action but the last are ghost buttons; the last action stands out as
        // secondary. The number in an action's name is its place in the list given to
        // setActions().
        QCOMPARE(route()->findChild<MvButton*>("mv-row-status-close")->variant(), MvButtonVariant::ghost);
        QCOMPARE(route()->findChild<MvButton*>("mv-row-status-action-0")->variant(), MvButtonVariant::ghost);
        QCOMPARE(route()->findChild<MvButton*>("mv-row-status-action-1")->variant(), MvButtonVariant::secondary);
        QTest::mouseClick(route()->findChild<MvButton*>("mv-row-status-action-1"), Qt::LeftButton);
        // Checked straight after the click, so the action must run during it and just once.
        QCOMPARE(retried, 1);
        QVERIFY(dialogGoneFirst);
        t->advanceMs(250);
    }

    void titleStripFollowsFullScreen() {
        t->bridge.setFullScreenAnswer(FakeWindowBridge::Answer::value, true);
        // The id is set before the strip is built, and the strip must then watch view 3 rather
        // than 0.
        MvMacWindow::setViewId(t->root.get(), 3);
        auto* strip = new MvMacTitleStrip(new QLabel("content"), t->root.get());
        strip->resize(400, 300);
        strip->show();
        t->settle();
        QCOMPARE(strip->watchedViewId(), std::optional<qint64>(3));
        QVERIFY(t->env.macWindow().fullScreenOf(3)->value()); // already full screen: collapses
        t->advanceMs(300);
        QCOMPARE(strip->currentStripHeight(), 0.0);

        QVERIFY(t->bridge.deliver("fullScreen", QVariantMap{{"viewId", 3}, {"value", false}}));
        // Caught part way through opening: at 110 ms the height lies strictly between 0 and 28,
        // and at 220 ms it is exactly 28.
        t->advanceMs(110);
        QVERIFY(strip->currentStripHeight() > 0 && strip->currentStripHeight() < 28);
        t->advanceMs(110);
        QCOMPARE(strip->currentStripHeight(), 28.0);
        // The content moves down with the strip rather than being covered by it.
        QCOMPARE(strip->child()->y(), 28);

        // An embedded bar collapses the strip too, even though the window is no longer full
        // screen.
        t->env.macWindow().embeddedBarOf(3)->setValue(true);
        t->advanceMs(220);
        QCOMPARE(strip->currentStripHeight(), 0.0);
        t->env.macWindow().embeddedBarOf(3)->setValue(false);
        t->advanceMs(220);

        // Drag on a pan, zoom on a double click.
        QWidget* area = strip->findChild<QWidget*>("mac-title-strip");
        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(10, 10));
        // A move of 30 px sideways, so that the press counts as a drag and not as a click.
        QTest::mouseMove(area, QPoint(40, 12));
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(40, 12));
        QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(10, 10));
        QStringList methods;
        for (const auto& c : t->bridge.calls) methods << c.method;
        QVERIFY(methods.contains("startDrag"));
        QVERIFY(methods.contains("zoom"));
        delete strip;
        // This was the only strip, so its going must also take the handler off the bridge.
        QVERIFY(!t->bridge.hasHandler());
    }

    void titleStripWithoutHost() {
        t->bridge.setFullScreenAnswer(FakeWindowBridge::Answer::missing);
        auto* strip = new MvMacTitleStrip(new QLabel("content"), t->root.get());
        strip->show();
        t->advanceMs(300);
        // Without an answer from the host the strip stays at its full height, as for a window that
        // is not full screen.
        QCOMPARE(strip->currentStripHeight(), 28.0);
        t->env.macWindow().startDrag(0); // fire and forget
    }

    void noticesAndListenerCount() {
        MvMacWindow& w = t->env.macWindow();
        auto* a = new MvMacTitleStrip(new QWidget, t->root.get());
        auto* b = new MvMacTitleStrip(new QWidget, t->root.get());
        QCOMPARE(w.listenerCount(), 2);
        // Two strips listen but share one handler; it must stay until the second of them goes.
        QCOMPARE(t->bridge.handlerInstallCount(), 1);
        delete a;
        QVERIFY(t->bridge.hasHandler());
        // A notice for a view no strip watches still creates and sets its flag.
        t->bridge.deliver("fullScreen", QVariantMap{{"viewId", 42}, {"value", true}});
        QVERIFY(w.fullScreenOf(42)->value());
        // The id must be a real integer: the text "9" is not turned into 9.
        t->bridge.deliver("fullScreen", QVariantMap{{"viewId", "9"}, {"value", true}});
        QVERIFY(w.fullScreenOf(0)->value()); // a non-integer id counts as view 0
        // A payload that is not a map carries no id, so it too falls to view 0, and its value
        // counts as false.
        t->bridge.deliver("fullScreen", QVariant(false));
        QVERIFY(!w.fullScreenOf(0)->value());
        // Only a real bool can be true. QVariant's own conversion would take the text "yes" as
        // true.
        t->bridge.deliver("fullScreen", QVariantMap{{"viewId", 42}, {"value", "yes"}});
        QVERIFY(!w.fullScreenOf(42)->value());
        delete b;
        QCOMPARE(w.listenerCount(), 0);
        QVERIFY(!t->bridge.hasHandler());
        // One call more than there were listeners must not push the count below zero, or the next
        // strip would start from a wrong count.
        w.unlisten();
        QCOMPARE(w.listenerCount(), 0);
    }
};

// Supplies main() with a QApplication. The moc include below is needed because the Q_OBJECT class
// is declared in a .cpp file.
QTEST_MAIN(TestMvOverlays)
#include "tst_mv_overlays.moc"
