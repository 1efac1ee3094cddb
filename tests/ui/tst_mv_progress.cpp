// The row status slot (delayed spinner, message dialog with its actions) and the subtask progress bar
// with its painter, on the fake clock.

#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_row_status.h"
#include "app/ui/mv_subtask_progress.h"

#include "ui_test_env.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// An AI effect registry that holds one pending effect per key.
class FakeEffects : public MvProgressEffects {
public:
    // Keyed by effect key, with the kind stored as text; an entry stays until take is called for
    // its key.
    QHash<QString, QString> pending;
    // QHash::take removes the entry it returns, so a second call for the same key gives nullopt.
    // That is why an empty pending proves in the tests that the bar has asked for its effect.
    std::optional<AiEffectKind> take(const QString& key) override {
        if (!pending.contains(key)) return std::nullopt;
        return aiEffectKindNamed(pending.take(key));
    }
};

} // namespace

class TestMvProgress : public QObject {
    Q_OBJECT

    std::unique_ptr<UiTestEnv> t;

    // Null while no dialog is under the root. A dialog that is closing is still found, so callers
    // that need to tell the two apart also ask isPopped().
    MvDialogRoute* route() { return t->root->findChild<MvDialogRoute*>("mv-dialog-barrier"); }
    // Returns a bar with no values yet, so the first setValues in a test counts as the first
    // display. The show() is needed because a child added to a parent that is already visible
    // stays hidden.
    MvSubtaskProgress* bar() {
        auto* b = new MvSubtaskProgress(t->root.get());
        b->setGeometry(10, 10, 200, 20);
        b->show();
        return b;
    }

private slots:
    // Runs before each test function and again before each data row; if the QVERIFY fails, Qt Test
    // skips the test body.
    void init() {
        t = std::make_unique<UiTestEnv>(QSize(600, 400));
        QVERIFY(t->showRoot());
    }
    void cleanup() { t.reset(); }

    // ---- row status ----

    void spinnerOnlyAfterDelay_data() {
        // The two durations lie on either side of the 300 ms delay that the test body checks.
        QTest::addColumn<int>("busyMs");
        QTest::addColumn<bool>("spinnerShown");
        QTest::newRow("quick save") << 250 << false;
        QTest::newRow("slow save") << 400 << true;
    }
    void spinnerOnlyAfterDelay() {
        QFETCH(int, busyMs);
        QFETCH(bool, spinnerShown);
        auto* status = new MvRowStatus(t->root.get());
        status->show();
        status->setBusy(true);
        bool sawSpinner = false;
        // Steps of 10 ms instead of one jump, so that the moment the spinner appears is seen.
        // After a step the elapsed time is ms + 10, so the earliest step that may show it is ms =
        // 290. The 250 ms row ends before that.
        for (int ms = 0; ms < busyMs; ms += 10) {
            t->advanceMs(10);
            if (status->face() == MvRowStatus::Face::busy) {
                sawSpinner = true;
                QVERIFY(ms + 10 >= 300);
            }
        }
        QCOMPARE(sawSpinner, spinnerShown);
        // The face returns to idle at once, while the spinner widget stays visible for its fade.
        // The two are therefore checked separately, and the fade only in the row where a spinner
        // had appeared.
        status->setBusy(false);
        QCOMPARE(status->face(), MvRowStatus::Face::idle);
        if (spinnerShown) QVERIFY(status->findChild<QWidget*>("mv-row-status-busy")->isVisible()); // fading out
        // Long enough for the fade. In the quick row it also brings the time since setBusy(true)
        // to 450 ms, so a delay that kept running after setBusy(false) would show up here as a
        // visible spinner.
        t->advanceMs(200);
        QVERIFY(!status->findChild<QWidget*>("mv-row-status-busy")->isVisible());
        QCOMPARE(status->findChild<QWidget*>("mv-row-status-busy")->accessibleName(), QStringLiteral("Saving"));
    }

    // Busy starts at 0, stops at 200 and starts again at 250 ms. The checks fall at 540 and 560
    // ms, around the 550 ms at which a restarted delay ends; a delay counted from the first start
    // would have been over by 300 ms.
    void busyAgainRestartsTheDelay() {
        auto* status = new MvRowStatus(t->root.get());
        status->show();
        status->setBusy(true);
        t->advanceMs(200);
        status->setBusy(false);
        t->advanceMs(50);
        status->setBusy(true);
        t->advanceMs(290);
        QCOMPARE(status->face(), MvRowStatus::Face::idle);
        t->advanceMs(20);
        QCOMPARE(status->face(), MvRowStatus::Face::busy);
        // Busy is still set here, so both faces have a claim.
        status->setMessage(QStringLiteral("Couldn't save."));
        QCOMPARE(status->face(), MvRowStatus::Face::message); // the message wins over busy
    }

    void retryAndDiscard_data() {
        // The number pressed is the position in the list given to setActions, which is also the
        // suffix of the button's object name.
        QTest::addColumn<int>("pressed");
        QTest::addColumn<QString>("ran");
        QTest::newRow("discard") << 0 << "discard";
        QTest::newRow("retry") << 1 << "retry";
    }
    void retryAndDiscard() {
        QFETCH(int, pressed);
        QFETCH(QString, ran);
        QStringList log;
        auto* status = new MvRowStatus(t->root.get());
        status->show();
        status->setTone(MvTone::danger);
        status->setMessage(QStringLiteral("Couldn't save the title."));
        // Each action logs its name and whether the dialog was still open when it ran. The name is
        // captured by value because the parameter is gone by the time of the click. A popped route
        // can still be in the tree while it closes, hence the isPopped test.
        const auto action = [&](const QString& name) {
            return [&log, name, this] { log << name << (route() && !route()->isPopped() ? "dialog open" : "dialog closed"); };
        };
        status->setActions({{"Discard", action("discard")}, {"Retry", action("retry")}});
        QCOMPARE(status->findChild<MvPressable*>("mv-row-status-message")->toolTip(), QStringLiteral("Couldn't save the title."));
        QTest::mouseClick(status->findChild<MvPressable*>("mv-row-status-message"), Qt::LeftButton);
        t->advanceMs(250);
        QVERIFY(route());
        // No setTitle was called, so this is the default title.
        QCOMPARE(route()->findChild<QLabel*>("mv-dialog-title")->text(), QStringLiteral("Details"));
        QCOMPARE(route()->findChild<QLabel*>("mv-dialog-message")->text(), QStringLiteral("Couldn't save the title."));
        auto* close = route()->findChild<MvButton*>("mv-row-status-close");
        auto* discard = route()->findChild<MvButton*>("mv-row-status-action-0");
        auto* retry = route()->findChild<MvButton*>("mv-row-status-action-1");
        QCOMPARE(close->variant(), MvButtonVariant::ghost);
        QCOMPARE(discard->label(), QStringLiteral("Discard"));
        QCOMPARE(discard->variant(), MvButtonVariant::ghost);
        // The last action gets the stronger variant; the one before it and the close button stay
        // ghost.
        QCOMPARE(retry->variant(), MvButtonVariant::secondary);
        QTest::mouseClick(pressed == 0 ? discard : retry, Qt::LeftButton);
        // Checked before the clock moves: the action runs within the click itself, exactly once,
        // and after the route has been popped.
        QCOMPARE(log, (QStringList{ran, "dialog closed"}));
        // The route leaves the tree only after its closing animation, so time has to pass before
        // it can be found gone.
        t->advanceMs(250);
        QVERIFY(!route());
    }

    // With no actions the close button is the dialog's only button and takes the secondary
    // variant, where beside actions it is ghost.
    void messageWithoutActions() {
        auto* status = new MvRowStatus(t->root.get());
        status->show();
        status->setTone(MvTone::neutral);
        status->setTitle(QStringLiteral("Not stored"));
        status->setMessage(QStringLiteral("The server kept its own value."));
        QTest::mouseClick(status->findChild<MvPressable*>("mv-row-status-message"), Qt::LeftButton);
        t->advanceMs(250);
        QCOMPARE(route()->findChild<QLabel*>("mv-dialog-title")->text(), QStringLiteral("Not stored"));
        QCOMPARE(route()->findChildren<MvButton*>().size(), 1);
        QCOMPARE(route()->findChild<MvButton*>("mv-row-status-close")->variant(), MvButtonVariant::secondary);
        QTest::mouseClick(route()->findChild<MvButton*>("mv-row-status-close"), Qt::LeftButton);
        t->advanceMs(250);
        QVERIFY(!route());
    }

    // ---- progress ----

    void timingCurves_data() {
        // Positions are shares of the whole run. The fill eases over the first 85% and then stays
        // full, while the height swells from 4 to 6, holds, and falls back to 4 at the end.
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("fill");
        QTest::addColumn<double>("height");
        QTest::newRow("start") << 0.0 << 0.0 << 4.0;
        QTest::newRow("swollen") << 0.18 << mvCurve(MvCurve::easeInOutCubic, 0.18 / 0.85) << 6.0;
        QTest::newRow("middle") << 0.5 << mvCurve(MvCurve::easeInOutCubic, 0.5 / 0.85) << 6.0;
        // The fill is already complete here, but the height is only halfway through its fall: with
        // a symmetric ease that is 4 + 2 * (1 - 0.5) = 5.
        QTest::newRow("settling") << 0.86 << 1.0 << 4 + 2 * (1 - mvCurve(MvCurve::easeInOutCubic, 0.5));
        QTest::newRow("end") << 1.0 << 1.0 << 4.0;
    }
    void timingCurves() {
        // This local hides the member of the same name, which is harmless because the motion
        // functions are static and need neither widgets nor a clock.
        QFETCH(double, t);
        QFETCH(double, fill);
        QFETCH(double, height);
        QVERIFY(std::abs(MvProgressMotion::fillAt(t) - fill) < 1e-9);
        QVERIFY(std::abs(MvProgressMotion::heightAt(t) - height) < 1e-9);
    }

    void firstDisplayAndUserChange() {
        MvSubtaskProgress* b = bar();
        QList<int> counts;
        // The builder gets the bar, the count to show and the widget it returned before. Returning
        // previous keeps the box; only the first call makes one and moves the bar into it.
        b->setBuilder([&counts](QWidget* barWidget, int count, double, QWidget* previous) -> QWidget* {
            counts << count;
            if (previous) return previous;
            auto* box = new QWidget;
            barWidget->setParent(box);
            barWidget->setGeometry(0, 0, 200, 8);
            return box;
        });
        // The first values for a key are shown without animation: 2 of 5 gives 0.4 straight away.
        b->setValues("task:1", 2, 5);
        QVERIFY(!b->isAnimating());
        QCOMPARE(b->shownFraction(), 0.4);
        QCOMPARE(b->valueText(), QStringLiteral("40%"));
        QCOMPARE(b->bar()->accessibleName(), QStringLiteral("Progress"));
        b->setValues("task:1", 3, 5);
        QVERIFY(b->isAnimating());
        QVERIFY(!b->aiLook());
        QCOMPARE(b->valueText(), QStringLiteral("60%")); // the target, not the shown value
        t->advanceMs(480);
        // The run lasts 950 ms, so this is about 0.505 of it, inside the stretch where the height
        // holds at 6. The second 480 ms reaches 960, just past the end.
        const double tt = 480.0 / 950;
        QVERIFY(std::abs(b->shownFraction() - (0.4 + 0.2 * MvProgressMotion::fillAt(tt))) < 1e-6);
        QCOMPARE(b->barHeight(), 6.0);
        QCOMPARE(b->bar()->height(), 6);
        t->advanceMs(480);
        QVERIFY(!b->isAnimating());
        QCOMPARE(b->shownFraction(), 0.6);
        QCOMPARE(b->barHeight(), 4.0);
        // The builder has already run with a count of 0 before the 2 arrives. The later counts are
        // checked by membership, since this test doesn't fix how often the builder runs during an
        // animation.
        QCOMPARE(counts.first(), 0);
        QVERIFY(counts.contains(2) && counts.contains(3));
        QCOMPARE(counts.last(), 3);
    }

    void secondChangeContinuesFromShown() {
        MvSubtaskProgress* b = bar();
        b->setValues("task:1", 1, 4);
        b->setValues("task:1", 3, 4);
        // About a third of the way from 1/4 to 3/4, so the shown value matches neither end and a
        // restart from either would be noticed.
        t->advanceMs(320);
        const double shown = b->shownFraction();
        const int shownCount = b->shownCount();
        b->setValues("task:1", 4, 4);
        QCOMPARE(b->shownFraction(), shown); // no jump
        QCOMPARE(b->shownCount(), shownCount);
        t->advanceMs(1000);
        QCOMPARE(b->shownFraction(), 1.0);
    }

    void aiChangeGlows() {
        FakeEffects effects;
        MvSubtaskProgress* b = bar();
        // The effect key is separate from the row key passed to setValues; the registry is
        // searched by this one.
        b->setEffects(&effects, QStringLiteral("subtasks:task:7"));
        b->setValues("task:7", 2, 5);
        // Has to be pending before setValues, which is the call that takes it and chooses the look
        // of that run.
        effects.pending.insert("subtasks:task:7", "subtaskProgress");
        b->setValues("task:7", 3, 5);
        QVERIFY(b->aiLook());
        QVERIFY(effects.pending.isEmpty()); // consumed: one effect animates one bar once
        t->advanceMs(960);
        QVERIFY(!b->aiLook());
        b->setValues("task:7", 4, 5);
        QVERIFY(b->isAnimating() && !b->aiLook());
        t->advanceMs(960);
        // Another kind of effect is not an AI-made progress change.
        effects.pending.insert("subtasks:task:7", "statusChange");
        // The kind that was taken decides the look, not the mere presence of an entry.
        b->setValues("task:7", 5, 5);
        QVERIFY(!b->aiLook());
        t->advanceMs(960);
    }

    void changesShownAtOnce() {
        FakeEffects effects;
        MvSubtaskProgress* b = bar();
        b->setEffects(&effects, QStringLiteral("k"));
        b->setValues("task:1", 0, 0);
        QCOMPARE(b->shownFraction(), 0.0);
        b->setValues("task:1", 2, 0); // a total of 0 fills nothing
        t->advanceMs(960);
        QCOMPARE(b->shownFraction(), 0.0);
        // A different row key makes this a first display again, so 4 of 5 appears at 0.8 with no
        // run from the old row's value.
        b->setValues("task:2", 4, 5); // another row
        QVERIFY(!b->isAnimating());
        QCOMPARE(b->shownFraction(), 0.8);
        // Reduced motion skips the run but still consumes the effect, so it can't play on a later
        // change.
        t->env.setReducedMotion(true);
        effects.pending.insert("k", "subtaskProgress");
        b->setValues("task:2", 5, 5);
        QVERIFY(!b->isAnimating());
        QCOMPARE(b->shownFraction(), 1.0);
        QVERIFY(effects.pending.isEmpty());
    }

    void painter() {
        QImage image(200, 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            // The fill ends at 0.5 * 200 = 100, so x = 50 and x = 150 sample the middle of each
            // half, well away from the edge. The inner scope ends the painter before the image is
            // read and refilled.
            MvProgressPaint paint{0.5, QColor(255, 0, 0), QColor(0, 0, 255), false, 1, false};
            mvPaintSubtaskProgress(p, QSizeF(200, 4), paint);
        }
        QCOMPARE(image.pixelColor(50, 2), QColor(255, 0, 0));
        QCOMPARE(image.pixelColor(150, 2), QColor(0, 0, 255));
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            // A fraction of 1 spreads the fill over the whole width, so both samples below fall on
            // it, and the first true switches on the AI colours.
            MvProgressPaint paint{1.0, QColor(255, 0, 0), QColor(0, 0, 255), true, 0.9, false};
            mvPaintSubtaskProgress(p, QSizeF(200, 4), paint);
        }
        // Close to the left end the gradient has hardly left its first colour, so a tolerance of
        // 24 per channel is enough.
        const QColor left = image.pixelColor(4, 2);
        const QColor first = MvAiProgressColors::gradient(false).first();
        QVERIFY(std::abs(left.red() - first.red()) < 24 && std::abs(left.blue() - first.blue()) < 24);
        QVERIFY(image.pixelColor(150, 2) != QColor(255, 0, 0));
        // Nothing at all for an empty size.
        QPainter p(&image);
        mvPaintSubtaskProgress(p, QSizeF(0, 4), MvProgressPaint{});
    }
};

// Q_OBJECT in a .cpp file needs its moc output included at the end, once the class is complete.
QTEST_MAIN(TestMvProgress)
#include "tst_mv_progress.moc"
