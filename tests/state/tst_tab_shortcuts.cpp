/*
 * Checks how key presses become tab actions and how modifier keys choose where a clicked entity
 * opens. Each key row is built into a QKeyEvent and passed to decideTabKey with a context
 * describing the window, and the returned action is compared. The click tests take the modifiers
 * through entityOpenTargetFor, then through dispatchEntityOpen, which runs the matching callback.
 * The functions get their whole input as arguments, so no window is opened and no state passes
 * between tests.
 */
#include "app/state/entity_open.h"
#include "app/state/tab_shortcuts.h"

#include <QKeyEvent>
#include <QTest>

using namespace zidurez;

// Registers the types with QVariant, through which Qt Test stores the columns and QFETCH reads
// them back. The macro has to stand at global scope, hence the qualified names.
Q_DECLARE_METATYPE(zidurez::TabKeyAction)
Q_DECLARE_METATYPE(zidurez::EntityOpenTarget)
Q_DECLARE_METATYPE(zidurez::TabKeyContext)

namespace {
// The baseline context: wide enough for tab keys, with fields not set here left at their defaults.
// Rows that need a dialog, a view window or a busy form change a copy.
TabKeyContext wide(int tabs, bool homeActive = false) {
    TabKeyContext context;
    context.windowWidth = 1000;
    context.tabCount = tabs;
    context.homeActive = homeActive;
    return context;
}
} // namespace

// The key and click tables are exhaustive by modifier combination where precedence matters, so a
// change in the order of the checks should show up as a named row.
class TestTabShortcuts : public QObject {
    Q_OBJECT

private slots:
    // `handled` means the key is consumed without doing anything, while `notHandled` lets it
    // travel on. An index of -1 is a filler, since the index is compared just for activateIndex.
    void table_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<TabKeyContext>("context");
        QTest::addColumn<TabKeyAction>("action");
        QTest::addColumn<int>("index");
        const int ctrl = Qt::ControlModifier;
        const int meta = Qt::MetaModifier;
        const int shift = Qt::ShiftModifier;
        const int alt = Qt::AltModifier;
        using A = TabKeyAction;

        QTest::newRow("ctrl+w closes the active tab") << int(Qt::Key_W) << ctrl << false << wide(2) << A::closeActive << -1;
        QTest::newRow("command+w too") << int(Qt::Key_W) << meta << false << wide(2) << A::closeActive << -1;
        // The repeat is consumed rather than passed on, so holding the keys closes one tab and the
        // repeats reach nothing else.
        QTest::newRow("held w: one tab, not one per repeat") << int(Qt::Key_W) << ctrl << true << wide(3) << A::handled << -1;
        QTest::newRow("ctrl+shift+w is not close") << int(Qt::Key_W) << (ctrl | shift) << false << wide(2) << A::notHandled << -1;
        QTest::newRow("ctrl+alt+w is not close") << int(Qt::Key_W) << (ctrl | alt) << false << wide(2) << A::notHandled << -1;
        QTest::newRow("w on home, main window: swallowed") << int(Qt::Key_W) << ctrl << false << wide(2, true) << A::handled << -1;
        // The same key on the home tab has two outcomes: the main window swallows it, whereas a
        // view window passes it on so that the window itself can be closed.
        TabKeyContext viewWindow = wide(2, true);
        viewWindow.viewWindow = true;
        QTest::newRow("w on home, view window: passed on") << int(Qt::Key_W) << ctrl << false << viewWindow << A::notHandled << -1;
        // Closing the main window would quit the application: its close combination never leaves.
        QTest::newRow("only the home tab, main window: swallowed") << int(Qt::Key_W) << ctrl << false << wide(1, true) << A::handled << -1;
        TabKeyContext lonelyView = wide(1, true);
        lonelyView.viewWindow = true;
        QTest::newRow("only the home tab, view window: passed on") << int(Qt::Key_W) << ctrl << false << lonelyView << A::notHandled << -1;
        // Repeat outranks the view window rule. Otherwise, keeping the keys down after closing the
        // last tab would go on to close the window.
        QTest::newRow("held w in a view window: never the window") << int(Qt::Key_W) << ctrl << true << lonelyView << A::handled << -1;
        // At 639 the window is already narrow and tab keys are off, yet the close combination is
        // still swallowed in the main window, so the width check must not return before that rule
        // applies.
        TabKeyContext narrow = wide(3);
        narrow.windowWidth = 639;
        QTest::newRow("narrow window: no tab keys") << int(Qt::Key_Tab) << ctrl << false << narrow << A::notHandled << -1;
        QTest::newRow("narrow main window: close swallowed") << int(Qt::Key_W) << ctrl << false << narrow << A::handled << -1;
        TabKeyContext coveredView = lonelyView;
        coveredView.covered = true;
        QTest::newRow("dialog in a view window: close swallowed") << int(Qt::Key_W) << ctrl << false << coveredView << A::handled << -1;
        // Comparisons with NaN are false, so a plain "width below the limit" test would take an
        // unknown width for a wide one. This row pins the opposite result.
        TabKeyContext unknownWidth = wide(3);
        unknownWidth.windowWidth = std::nan("");
        QTest::newRow("unknown width counts as narrow") << int(Qt::Key_Tab) << ctrl << false << unknownWidth << A::notHandled << -1;
        TabKeyContext covered = wide(3);
        covered.covered = true;
        QTest::newRow("dialog: close swallowed") << int(Qt::Key_W) << ctrl << false << covered << A::handled << -1;
        QTest::newRow("dialog: other keys passed on") << int(Qt::Key_Tab) << ctrl << false << covered << A::notHandled << -1;

        QTest::newRow("ctrl+tab next") << int(Qt::Key_Tab) << ctrl << false << wide(3) << A::cycleForward << -1;
        // Qt reports Shift+Tab as Key_Backtab, not as Key_Tab with Shift, so the backward
        // direction has a key code of its own.
        QTest::newRow("ctrl+shift+tab previous") << int(Qt::Key_Backtab) << (ctrl | shift) << false << wide(3) << A::cycleBackward << -1;
        QTest::newRow("ctrl+tab repeats") << int(Qt::Key_Tab) << ctrl << true << wide(3) << A::cycleForward << -1;
        QTest::newRow("plain tab untouched") << int(Qt::Key_Tab) << 0 << false << wide(3) << A::notHandled << -1;

        QTest::newRow("ctrl+1 home") << int(Qt::Key_1) << ctrl << false << wide(3) << A::activateIndex << 0;
        // Digits map to position minus one and are not limited to the tabs present: with three
        // tabs, Ctrl+5 still yields index 4. Whoever acts on the decision must check the range.
        QTest::newRow("ctrl+5 position 4") << int(Qt::Key_5) << ctrl << false << wide(3) << A::activateIndex << 4;
        QTest::newRow("ctrl+9 last") << int(Qt::Key_9) << meta << false << wide(3) << A::activateLast << -1;
        QTest::newRow("ctrl+shift+2 untouched") << int(Qt::Key_2) << (ctrl | shift) << false << wide(3) << A::notHandled << -1;
        // Qt marks keypad digits with KeypadModifier while the key code stays the same, so just
        // the modifiers tell the two apart.
        QTest::newRow("keypad digit untouched") << int(Qt::Key_2) << (ctrl | int(Qt::KeypadModifier)) << false << wide(3) << A::notHandled << -1;

        // A busy form swallows the tab keys, unlike a dialog, which lets Ctrl+Tab through.
        TabKeyContext busy = wide(3);
        busy.inlineFormBusy = true;
        QTest::newRow("busy: cycle swallowed") << int(Qt::Key_Tab) << ctrl << false << busy << A::handled << -1;
        QTest::newRow("busy: digit swallowed") << int(Qt::Key_2) << ctrl << false << busy << A::handled << -1;
        QTest::newRow("other keys") << int(Qt::Key_O) << ctrl << false << wide(3) << A::notHandled << -1;
    }
    void table() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, repeat);
        QFETCH(TabKeyContext, context);
        QFETCH(TabKeyAction, action);
        QFETCH(int, index);
        const QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), repeat);
        const TabKeyDecision decision = decideTabKey(press, context);
        QCOMPARE(decision.action, action);
        if (action == TabKeyAction::activateIndex)
            QCOMPARE(decision.index, index);
        // The release of the same keys must be left alone in every row, including those whose
        // press is swallowed; otherwise one stroke could act twice.
        const QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(decideTabKey(release, context).action, TabKeyAction::notHandled);
    }

    void openTargets_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<EntityOpenTarget>("target");
        const int ctrl = Qt::ControlModifier;
        const int meta = Qt::MetaModifier;
        const int shift = Qt::ShiftModifier;
        const int alt = Qt::AltModifier;
        using T = EntityOpenTarget;
        QTest::newRow("none") << 0 << false << T::normal;
        QTest::newRow("shift alone") << shift << true << T::normal;
        QTest::newRow("cmd") << meta << false << T::tab;
        QTest::newRow("ctrl") << ctrl << false << T::tab;
        QTest::newRow("cmd+alt") << (meta | alt) << false << T::tab;
        QTest::newRow("cmd+shift") << (meta | shift) << false << T::window;
        // Selecting requires Command or Ctrl with neither Shift nor Alt. Shift turns the click
        // into a new window, and Alt forces a tab even where a selection is possible.
        QTest::newRow("cmd, selection") << meta << true << T::select;
        QTest::newRow("ctrl, selection") << ctrl << true << T::select;
        QTest::newRow("cmd+shift, selection") << (meta | shift) << true << T::window;
        QTest::newRow("cmd+alt, selection") << (meta | alt) << true << T::tab;
        // With both held, Alt outranks Shift: the result is a tab, not a window.
        QTest::newRow("cmd+alt+shift, selection") << (meta | alt | shift) << true << T::tab;
    }
    void openTargets() {
        QFETCH(int, modifiers);
        QFETCH(bool, selection);
        QFETCH(EntityOpenTarget, target);
        QCOMPARE(entityOpenTargetFor(Qt::KeyboardModifiers(modifiers), selection), target);
    }

    void dispatchRunsExactlyOne() {
        QStringList ran;
        const EntityOpenAction open = [&] { ran << "open"; };
        const EntityOpenAction window = [&] { ran << "window"; };
        const EntityOpenAction tab = [&] { ran << "tab"; };
        const EntityOpenAction select = [&] { ran << "select"; };
        dispatchEntityOpen(Qt::NoModifier, open, window, tab, select);
        // Leaving out the select callback tells the dispatcher that there is no selection, so Ctrl
        // opens a tab. The next call passes it, and the same modifier selects.
        dispatchEntityOpen(Qt::ControlModifier, open, window, tab);
        dispatchEntityOpen(Qt::ControlModifier, open, window, tab, select);
        dispatchEntityOpen(Qt::ControlModifier | Qt::ShiftModifier, open, window, tab);
        // No window action: a Command-Shift-click opens like a plain click.
        dispatchEntityOpen(Qt::ControlModifier | Qt::ShiftModifier, open, {}, tab);
        // Five calls leave five entries, so no call ran two callbacks or none. The last is "open",
        // not "tab": a missing window action falls back to the plain click.
        QCOMPARE(ran, (QStringList{"open", "tab", "select", "window", "open"}));
    }

    // The hints name this platform's keys: symbols on macOS, Ctrl, Shift and Alt elsewhere.
    void shortcutHints() {
#ifdef Q_OS_MACOS
        // The second argument adds Alt and the third Shift. The macOS symbols run together with
        // Command last, while elsewhere Ctrl comes first and plus signs separate the names. The
        // given word is appended unchanged.
        QCOMPARE(entityShortcut(QStringLiteral("clic")), QStringLiteral("⌘clic"));
        QCOMPARE(entityShortcut(QStringLiteral("clic"), false, true), QStringLiteral("⇧⌘clic"));
        QCOMPARE(entityShortcut(QStringLiteral("W"), true, true), QStringLiteral("⌥⇧⌘W"));
#else
        QCOMPARE(entityShortcut(QStringLiteral("clic")), QStringLiteral("Ctrl+clic"));
        QCOMPARE(entityShortcut(QStringLiteral("clic"), false, true), QStringLiteral("Ctrl+Shift+clic"));
        QCOMPARE(entityShortcut(QStringLiteral("W"), true, true), QStringLiteral("Ctrl+Shift+Alt+W"));
        QCOMPARE(entityClickHint(true), QStringLiteral("Ctrl+Alt+click"));
#endif
    }
};

QTEST_GUILESS_MAIN(TestTabShortcuts)
#include "tst_tab_shortcuts.moc"
