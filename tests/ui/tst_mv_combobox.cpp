// The combobox panel and its filter, the single- and multi-choice pop-ups and fields, the keyboard
// helpers (with and without an on-screen keyboard) and the expansion section.

#include "app/ui/mv_chip.h"
#include "app/ui/mv_combobox.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_expansion.h"
#include "app/ui/mv_keyboard.h"
#include "app/ui/mv_popup.h"
#include "app/ui/mv_text_field.h"

#include "ui_test_env.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The enabled flag and description overwrite whatever of() set, so an entry built with two
// arguments is enabled and has no description.
MvMenuItem entry(const QString& value, const QString& label, std::optional<QString> description = std::nullopt,
                 bool enabled = true) {
    MvMenuItem i = MvMenuItem::of(value, label);
    i.description = description;
    i.enabled = enabled;
    return i;
}

// One entry of each kind the filter has to tell apart: described, plain, disabled and heading.
// Only the first two can come back from mvComboFilter, while the disabled one still counts when a
// new label is checked against the existing ones.
QList<MvMenuItem> sample() {
    return {entry("design", "Design review", QStringLiteral("Weekly")), entry("sprint", "Sprint planning"),
            entry("release", "Release", std::nullopt, false), MvMenuItem::heading("Archived")};
}

QStringList labels(const QList<MvMenuItem>& items) {
    QStringList out;
    for (const auto& i : items) out << i.label;
    return out;
}

// Values run "a", "b", "c" and labels "Entry A", "Entry B", "Entry C". Keep n at 26 or below,
// since the characters past 'z' are no letters. All labels share the word "entry", so typing it
// filters nothing out.
QList<MvMenuItem> letters(int n) {
    QList<MvMenuItem> out;
    for (int i = 0; i < n; ++i) out << entry(QString(QChar('a' + i)), QStringLiteral("Entry %1").arg(QChar('A' + i)));
    return out;
}

} // namespace

// The owner of a multi-choice selection, as a state holder.
class SelectionOwner : public QObject {
    Q_OBJECT
public:
    QList<MvMenuItem> all = letters(4);
    // Kept in the order the values were toggled on, not in the order of the entries; selection()
    // and the checks on the multi-choice pop-up follow that order.
    QVariantList chosen;
    void toggle(const QVariant& v) {
        if (chosen.contains(v))
            chosen.removeAll(v);
        else
            chosen.append(v);
        // Emitted after the list has changed, so a listener that calls selection() from here reads
        // the new state.
        emit changed();
    }
    // Walks the chosen values first and the entries second, so the result has the order of choice.
    // A chosen value without an entry is left out.
    QList<MvMenuItem> selection() const {
        QList<MvMenuItem> out;
        for (const QVariant& v : chosen)
            for (const auto& i : all)
                if (i.value == v) out << i;
        return out;
    }

signals:
    void changed();
};

// QtTest runs every private slot as a test, and one with a matching _data slot once per row.
// init() and cleanup() surround each of these runs, so no pop-up, focus or clock time carries over
// from one row to the next.
class TestMvCombobox : public QObject {
    Q_OBJECT

    std::unique_ptr<UiTestEnv> t;

    // Looked up afresh on each call, because the route comes and goes with the pop-up. A popped
    // route can still be found until its exit has run, so tests that open a second pop-up advance
    // the clock first.
    MvPopupRoute* route() { return t->root->findChild<MvPopupRoute*>("mv-popup-barrier"); }
    MvComboPanel* panel() { return route() ? route()->findChild<MvComboPanel*>() : nullptr; }
    // Goes through panel() without a null check, so it may be called only while a pop-up is open.
    QLineEdit* search() { return panel()->searchField()->lineEdit(); }
    // The label is a child of the root, which deletes it when cleanup() drops the environment.
    QWidget* anchorAt(QRect g) {
        auto* a = new QLabel("field", t->root.get());
        a->setGeometry(g);
        a->show();
        return a;
    }
    // Opens the pop-up and returns the place where its result will land. The optional stays empty
    // until an entry is picked, and also after Escape, a tap outside or a created entry. It is
    // shared because the result arrives after this method has returned.
    std::shared_ptr<std::optional<QVariant>> openSingle(QList<MvMenuItem> items, QVariant selected = {},
                                                        std::function<void(const QString&)> onCreate = {}) {
        auto out = std::make_shared<std::optional<QVariant>>();
        QWidget* anchor = anchorAt(QRect(40, 40, 200, 32));
        captureInto(showMvCombobox(anchor, std::move(items), selected, std::move(onCreate), QStringLiteral("Search"),
                                        QStringLiteral("Nothing found")),
                    out);
        // Lets the entrance run to its end. typingDuringEntranceIsKept does without this step on
        // purpose.
        t->advanceMs(200);
        return out;
    }
    // Sends the key to the search field itself, whatever has the focus, then settles so that its
    // effects are in place before the next check.
    void key(Qt::Key k) {
        QTest::keyClick(search(), k);
        t->settle();
    }

private slots:
    void init() {
        t = std::make_unique<UiTestEnv>(QSize(900, 700));
        QVERIFY(t->showRoot());
    }
    void cleanup() { t.reset(); }

    // ---- filter ----

    void filterByTokens_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // Split at blanks this gives "des" and "rev", both found in "design review" once case is
        // ignored. The extra blanks make no empty tokens.
        QTest::newRow("tokens in any case") << "  DES  rev " << QStringList{"Design review"};
        // Tokens may match in different places of one entry: "weekly" in the description, "des" in
        // the label.
        QTest::newRow("description token") << "weekly des" << QStringList{"Design review"};
        // "plan" is only in "Sprint planning" and "week" only in the description of "Design
        // review". No single entry holds both, so nothing matches.
        QTest::newRow("tokens across entries") << "plan week" << QStringList{};
        // Without tokens the enabled entries stay, in their own order, but the disabled one and
        // the heading are still left out.
        QTest::newRow("empty query") << "" << QStringList{"Design review", "Sprint planning"};
        QTest::newRow("blank query") << "   " << QStringList{"Design review", "Sprint planning"};
        QTest::newRow("disabled never") << "release" << QStringList{};
        QTest::newRow("headings never") << "archived" << QStringList{};
    }
    void filterByTokens() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QCOMPARE(labels(mvComboFilter(query, sample())), expected);
        // Marks are not folded.
        QVERIFY(mvComboFilter("diseno", {entry("d", "Diseño")}).isEmpty());
    }

    void createQuery_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("partial") << "des" << "des";
        QTest::newRow("exact with blanks") << " design review " << "";
        QTest::newRow("other case") << "SPRINT PLANNING" << "";
        // "Release" never shows among the filtered rows, yet its label is taken, so no second one
        // may be offered.
        QTest::newRow("disabled entry still counts") << "release" << "";
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("trimmed") << "  new tag " << "new tag";
    }
    void createQuery() {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        const std::optional<QString> q = mvComboCreateQuery(query, sample());
        // No query is compared as an empty string, which is how the rows above write it.
        QCOMPARE(q.value_or(QString()), expected);
    }

    // Rows are 40 high and the view 200, so five rows fit. The offset changes only as far as
    // needed to bring the active row inside.
    void scrollMaths_data() {
        QTest::addColumn<int>("active");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("expected");
        // Row 2 covers 80 to 120, inside 0 to 200, so the offset stays.
        QTest::newRow("in view") << 2 << 0.0 << 0.0;
        QTest::newRow("below") << 9 << 0.0 << 200.0;   // 9*40+40-200
        // Row 1 starts at 40, above the offset of 120, so the view goes back to that row's top.
        QTest::newRow("above") << 1 << 120.0 << 40.0;
        // Row 4 ends at exactly 200, the lower edge of the view, and that counts as shown.
        QTest::newRow("last fully shown") << 4 << 0.0 << 0.0;
    }
    void scrollMaths() {
        QFETCH(int, active);
        QFETCH(double, offset);
        QFETCH(double, expected);
        QCOMPARE(mvComboScrollFor(active, 40, offset, 200), expected);
    }

    // ---- the panel in the single-choice pop-up ----

    void activeRowUnderKeys() {
        auto out = openSingle(letters(5), QVariant(QStringLiteral("c")));
        QVERIFY(panel());
        QVERIFY(search()->hasFocus());
        QCOMPARE(panel()->activeIndex(), 2); // the selected entry
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        QCOMPARE(panel()->activeIndex(), 4);
        key(Qt::Key_Down); // no wrap
        QCOMPARE(panel()->activeIndex(), 4);
        // Four steps lead from row 4 to row 0; the other two check that the top does not wrap
        // either.
        for (int i = 0; i < 6; ++i) key(Qt::Key_Up);
        QCOMPARE(panel()->activeIndex(), 0);
        // Moves to row 1 first, so that the return to 0 after typing can be seen.
        key(Qt::Key_Down);
        // The word is in all five labels, so the rows stay the same and only the typing itself can
        // have reset the index.
        QTest::keyClicks(search(), "entry");
        t->settle();
        QCOMPARE(panel()->activeIndex(), 0); // typing resets
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        QCOMPARE(panel()->activeIndex(), 2);
        // Row "c" is at index 2, and no other shown row may carry the active mark.
        for (MvComboRow* row : panel()->shownRows())
            QCOMPARE(row->isActiveRow(), row->item().value == QVariant(QStringLiteral("c")));
        key(Qt::Key_Return);
        QCOMPARE(*out, std::optional<QVariant>(QStringLiteral("c")));
    }

    void typingDuringEntranceIsKept() {
        auto out = std::make_shared<std::optional<QVariant>>();
        QWidget* anchor = anchorAt(QRect(40, 40, 200, 32));
        captureInto(showMvCombobox(anchor, letters(3), {}, {}, std::nullopt, QString()), out);
        // Settles without advancing the clock, so the entrance is still under way at the next
        // check.
        t->settle();
        QVERIFY(route()->animationValue() < 1); // still coming in
        QVERIFY(QApplication::focusWidget() == search());
        // Typed into whatever has the focus rather than into search(), as a user's keys would be.
        QTest::keyClicks(QApplication::focusWidget(), "entry b");
        t->advanceMs(200);
        QCOMPARE(panel()->query(), QStringLiteral("entry b"));
        // Once the entrance has ended, no graphics effect may remain on the page.
        QVERIFY(!route()->page()->graphicsEffect());
        // The query leaves "Entry B" as the only row, so index 0 is "b".
        key(Qt::Key_Return);
        QCOMPARE(*out, std::optional<QVariant>(QStringLiteral("b")));
    }

    void escapeAndTapOutside() {
        auto out = openSingle(letters(3));
        QCOMPARE(route()->accessibleName(), QStringLiteral("Close selector"));
        key(Qt::Key_Escape);
        QVERIFY(!out->has_value());
        QVERIFY(route()->isPopped());
        // Gives the first route time to go, or route() could find it in place of the second one.
        t->advanceMs(200);
        auto second = openSingle(letters(3));
        // The route itself is the barrier around the pop-up. The anchor is near the top left
        // corner, so this point near the bottom right of the 900 by 700 window is outside the
        // page.
        QTest::mouseClick(route(), Qt::LeftButton, {}, QPoint(850, 650));
        t->settle();
        QVERIFY(!second->has_value());
    }

    void filterShrinksBelowActive() {
        auto out = openSingle(letters(5));
        panel()->setQuery("entry");
        for (int i = 0; i < 4; ++i) key(Qt::Key_Down);
        QCOMPARE(panel()->activeIndex(), 4);
        // Replacing the entries (a live list) keeps the index inside the rows.
        panel()->setItems(letters(2));
        // Index 4 has no row among two entries and falls back to the last one, 1.
        QCOMPARE(panel()->activeIndex(), 1);
        key(Qt::Key_Escape);
    }

    void noRowsSwallowsKeys() {
        auto out = openSingle({});
        QCOMPARE(panel()->rowCount(), 0);
        QVERIFY(panel()->findChild<QLabel*>("mv-combo-empty")->isVisible());
        QCOMPARE(panel()->findChild<QLabel*>("mv-combo-empty")->text(), QStringLiteral("Nothing found"));
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        // Down and Return had no row to act on, and Return must not close the pop-up without a
        // result.
        QVERIFY(!route()->isPopped());
        key(Qt::Key_Escape);
        QVERIFY(route()->isPopped());
        QVERIFY(!out->has_value());
    }

    void createRowClosesFirst() {
        QStringList events;
        QWidget* root = t->root.get();
        // The callback looks up the route at the moment it runs, so the recorded word tells
        // whether the pop-up was already popped when the text was handed over.
        auto out = openSingle(sample(), {}, [&events, root](const QString& text) {
            auto* r = root->findChild<MvPopupRoute*>("mv-popup-barrier");
            events << (r && r->isPopped() ? "closed" : "open") << text;
        });
        QTest::keyClicks(search(), "des");
        t->settle();
        QCOMPARE(panel()->rowCount(), 2); // "Design review" and the create row
        QCOMPARE(panel()->createRowLabel(), QStringLiteral("Create “des”"));
        // Apart from blanks and case this is an existing label, so the create row goes and the
        // matching entry is left.
        panel()->setQuery(QStringLiteral(" design review "));
        QCOMPARE(panel()->rowCount(), 1);
        // Nothing matches now, so the one row is the create row. It is active at index 0, and
        // Return creates instead of choosing.
        panel()->setQuery(QStringLiteral("New tag"));
        QCOMPARE(panel()->rowCount(), 1);
        QCOMPARE(panel()->activeIndex(), 0);
        QVERIFY(panel()->findChild<MvComboRow*>("combo-create-row"));
        key(Qt::Key_Return);
        QCOMPARE(events, (QStringList{"closed", "New tag"}));
        // A created text goes to the callback only; the pop-up's own result stays empty.
        QVERIFY(!out->has_value());
    }

    void rowHeightAndMarks() {
        // The selected value belongs to no entry, so no row is marked and the active row falls
        // back to the first.
        auto out = openSingle(sample(), QVariant(QStringLiteral("nothing")));
        // All rows share one height: a single description makes every row 12 taller, also those
        // without one.
        QCOMPARE(panel()->rowHeight(), MvTokens::hRow(panel()) + 12); // one entry has a description
        QCOMPARE(panel()->activeIndex(), 0);
        for (MvComboRow* row : panel()->shownRows()) {
            QVERIFY(!row->isSelected());
            QCOMPARE(row->height(), static_cast<int>(panel()->rowHeight()));
        }
        key(Qt::Key_Escape);
        t->advanceMs(200);
        auto plain = openSingle(letters(3), QVariant(QStringLiteral("b")));
        QCOMPARE(panel()->rowHeight(), MvTokens::hRow(panel()));
        QTest::mouseClick(panel()->shownRows().at(0), Qt::LeftButton);
        t->settle();
        // A click picks the row under the pointer, even though "b" was the selected and active
        // one.
        QCOMPARE(*plain, std::optional<QVariant>(QStringLiteral("a")));
    }

    void longListBuildsOnlyRowsInView() {
        auto out = openSingle(letters(26));
        QVERIFY(panel()->height() <= 280 + MvTokens::hLg(panel()) + 1);
        // Rows exist only for the part in view, so once the list has scrolled a position in
        // shownRows() is not an entry's index.
        QVERIFY(panel()->shownRows().size() < 26);
        for (int i = 0; i < 20; ++i) key(Qt::Key_Down);
        QScrollBar* bar = panel()->results()->verticalScrollBar();
        QVERIFY(bar->value() > 0);
        // Without this flag the loop would pass unnoticed if the active row had not been built at
        // all.
        bool activeShown = false;
        for (MvComboRow* row : panel()->shownRows()) {
            if (!row->isActiveRow()) continue;
            activeShown = true;
            QVERIFY(row->geometry().bottom() <= panel()->results()->viewport()->height());
        }
        QVERIFY(activeShown);
        key(Qt::Key_Escape);
    }

    // ---- fields ----

    void singleField() {
        QList<QVariant> changed;
        QStringList created;
        auto* box = new MvCombobox(letters(3), t->root.get());
        box->setGeometry(20, 600, 240, 32);
        box->setHint("No group");
        // No entry has this value, so the field shows its hint in the faint colour, as if nothing
        // were chosen.
        box->setValue(QVariant(QStringLiteral("zzz")));
        box->show();
        QVERIFY(box->field()->isHint());
        QCOMPARE(box->field()->text(), QStringLiteral("No group"));
        QCOMPARE(box->field()->textColor(), ZidurezPalette::of(box).textFaint);
        QVERIFY(!box->field()->leadingIcon() && !box->field()->leading());
        box->setOnChanged([&](const QVariant& v) { changed << v; });
        box->setOnCreate([&](const QString& s) { created << s; });
        QTest::mouseClick(box->field(), Qt::LeftButton);
        t->advanceMs(200);
        // Near the bottom: the pop-up opens above the field.
        QVERIFY(route()->page()->geometry().bottom() < 600);
        QCOMPARE(route()->page()->width(), 240);
        // The text equals a label, so there is one row and no create row, and Return picks "c".
        QTest::keyClicks(search(), "Entry C");
        t->settle();
        key(Qt::Key_Return);
        QCOMPARE(changed, QList<QVariant>{QVariant(QStringLiteral("c"))});
        // The test plays the owner and hands the reported value back before it reads the field's
        // text.
        box->setValue(changed.first());
        QCOMPARE(box->field()->text(), QStringLiteral("Entry C"));
        t->advanceMs(200);
        QTest::mouseClick(box->field(), Qt::LeftButton);
        t->advanceMs(200);
        QTest::keyClicks(search(), "Fresh");
        t->settle();
        key(Qt::Key_Return);
        QCOMPARE(created, QStringList{"Fresh"});
        // Creating reports through setOnCreate alone; the count is still that of the first choice.
        QCOMPARE(changed.size(), 1);
    }

    // 768 is the narrowest window with an anchored pop-up, 767 the widest that gets a sheet.
    void multiChoice_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("sheet");
        QTest::newRow("768 anchored") << 768 << false;
        QTest::newRow("767 sheet") << 767 << true;
    }
    void multiChoice() {
        QFETCH(int, windowWidth);
        QFETCH(bool, sheet);
        t->root->resize(windowWidth, 700);
        SelectionOwner owner;
        MvMultiComboOptions o;
        o.listenable = &owner;
        o.onToggle = [&owner](const QVariant& v) { owner.toggle(v); };
        // The selection is passed as a function, so the pop-up can ask for the current one each
        // time the owner has changed.
        o.selection = [&owner] { return owner.selection(); };
        o.title = "Assignees";
        o.emptyText = "Nobody";
        auto* field = new MvMultiCombobox(o, [&owner] { return owner.all; }, MvGlyph{0xE1A4}, "Add people…", t->root.get());
        field->setGeometry(20, 20, 300, 40);
        field->show();
        QCOMPARE(field->field()->text(), QStringLiteral("Add people…"));
        QVERIFY(field->field()->isHint());
        QTest::mouseClick(field->field(), Qt::LeftButton);
        t->advanceMs(300);
        QVERIFY(route());
        // Compares the class by its full name, namespace included, through the meta-object.
        QCOMPARE(route()->page()->inherits("zidurez::MvKeyboardSheetFrame"), sheet);
        auto* header = route()->findChild<QWidget*>("mv-multi-combo-header");
        const int emptyHeader = header->height();
        // Without chips the anchored header is 0 high. The sheet's header has a title and a close
        // button, so it keeps its hint's height.
        QCOMPARE(emptyHeader, sheet ? header->sizeHint().height() : 0); // no chips: no room taken
        QCOMPARE(route()->findChild<QWidget*>("mv-multi-combo-title") != nullptr, sheet);

        // One step down from row 0 makes "b" the active row.
        key(Qt::Key_Down);
        key(Qt::Key_Return); // toggles "b"
        QTest::mouseClick(panel()->shownRows().at(3), Qt::LeftButton); // toggles "d"
        t->advanceMs(200);
        QVERIFY(!route()->isPopped());
        // Two toggles with the pop-up still open, listed in the order they were made.
        QCOMPARE(owner.chosen, (QVariantList{"b", "d"}));
        QVERIFY(route()->findChild<MvChip*>("combo-chip-b"));
        QVERIFY(route()->findChild<MvChip*>("combo-chip-d"));
        QVERIFY(header->height() > emptyHeader);
        for (MvComboRow* row : panel()->shownRows())
            QCOMPARE(row->isSelected(), owner.chosen.contains(row->item().value));
        // Removing a chip toggles its entry off.
        QTest::mouseClick(route()->findChild<MvChip*>("combo-chip-b")->removeButton(), Qt::LeftButton);
        t->advanceMs(200);
        QCOMPARE(owner.chosen, QVariantList{"d"});
        QVERIFY(!route()->findChild<MvChip*>("combo-chip-b"));
        if (sheet) QTest::mouseClick(route()->findChild<MvPressable*>("mv-multi-combo-close"), Qt::LeftButton);
        else key(Qt::Key_Escape);
        t->advanceMs(300);
        QVERIFY(!route());
    }

    // ---- keyboard helpers ----

    void sheetHeights_data() {
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("keyboard");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("expected");
        // 800 - 300 - 28 leaves 472, and the result is 12 less. That is below 0.78 of the window,
        // 624, which is the height without a keyboard in the next row.
        QTest::newRow("keyboard up") << 800.0 << 300.0 << 28.0 << 460.0;
        QTest::newRow("no keyboard") << 800.0 << 0.0 << 0.0 << 624.0;
        // The keyboard covers the whole window; the height stops at 0 and does not go negative.
        QTest::newRow("no room") << 300.0 << 300.0 << 0.0 << 0.0;
    }
    void sheetHeights() {
        QFETCH(double, window);
        QFETCH(double, keyboard);
        QFETCH(double, top);
        QFETCH(double, expected);
        QCOMPARE(mvKeyboardSheetHeight(window, keyboard, top), expected);
    }

    void zeroInsetsChangeNothing() {
        auto* reveal = new MvKeyboardReveal(new QWidget, QMarginsF(0, 12, 0, 20), t->root.get());
        reveal->setGeometry(t->root->rect());
        reveal->show();
        auto* inset = new MvKeyboardInset(new QLabel("dialog"), t->root.get());
        inset->setGeometry(0, 0, 200, 100);
        auto* frame = new MvKeyboardSheetFrame(new QLabel("sheet"), t->root.get());
        frame->setGeometry(0, 0, 200, 100);
        inset->show();
        frame->show();
        QCOMPARE(MvWindowInsets::of(inset)->keyboard(), 0.0);
        QCOMPARE(inset->bottomPadding(), 0.0);
        QCOMPARE(inset->child()->height(), 100);
        QCOMPARE(frame->bottomPadding(), 0.0);
        // 0.78 of the root's height of 700, so 546, although the frame itself was given only 100.
        QCOMPARE(frame->sheetHeight(), 0.78 * 700);
        QCOMPARE(frame->sizeHint().height(), static_cast<int>(std::round(0.78 * 700)));
        // Focus moves in a dialog: nothing scrolls without a keyboard.
        auto out = std::make_shared<std::optional<bool>>();
        captureInto(showMvDialog<bool>(t->root.get(), [](MvDialogRoute&) {
            auto* d = new MvDialog("Form");
            MvTextFieldOptions f;
            f.label = "Name";
            d->setBody(new MvTextField(f));
            return d;
        }), out);
        t->advanceMs(250);
        t->root->findChild<MvTextField*>()->editor()->setFocus();
        t->advanceMs(300);
        QCOMPARE(reveal->revealCount(), 0);
        QTest::keyClick(t->root->findChild<MvDialogRoute*>(), Qt::Key_Escape);
        t->settle();
    }

    void keyboardRevealsFieldInDialog() {
        // A low window, so that twelve fields cannot fit in the dialog and its body has to scroll.
        t->root->resize(500, 400);
        auto* reveal = new MvKeyboardReveal(new QWidget, QMarginsF(0, 12, 0, 20), t->root.get());
        reveal->setGeometry(t->root->rect());
        reveal->show();
        auto out = std::make_shared<std::optional<bool>>();
        captureInto(showMvDialog<bool>(t->root.get(), [](MvDialogRoute&) {
            auto* d = new MvDialog("Long form");
            auto* body = new QWidget;
            auto* column = new QVBoxLayout(body);
            for (int i = 0; i < 12; ++i) {
                MvTextFieldOptions f;
                f.label = QStringLiteral("Field %1").arg(i);
                auto* field = new MvTextField(f);
                field->setObjectName(QStringLiteral("field-%1").arg(i));
                column->addWidget(field);
            }
            d->setBody(body);
            return d;
        }), out);
        t->advanceMs(250);
        MvWindowInsets* insets = MvWindowInsets::of(t->root.get());
        insets->setKeyboard(150);
        t->settle();
        QCOMPARE(reveal->keyboardHeight(), 150.0);
        auto* last = t->root->findChild<MvTextField*>("field-9");
        last->editor()->setFocus();
        // Runs what is already due without waiting, which is enough for the first reveal but not
        // for the second.
        t->clock.runDue();
        t->settle();
        QCOMPARE(reveal->revealCount(), 1); // at the next frame
        t->advanceMs(130);
        auto* scroll = t->root->findChild<QScrollArea*>("mv-dialog-body");
        const int value = scroll->verticalScrollBar()->value();
        QVERIFY(value > 0);
        const QPoint top = last->box()->mapTo(scroll->widget(), QPoint(0, 0));
        // The field's box, plus the bottom margin of 20 given to the reveal above, must end within
        // the visible part of the body.
        QVERIFY(top.y() + last->box()->height() + 20 <= value + scroll->viewport()->height());
        // 190 ms after the focus moved, the second reveal has run too.
        t->advanceMs(60);
        QCOMPARE(reveal->revealCount(), 2); // once the keyboard has settled

        // A shrinking keyboard, or one that grows by half a pixel, does not reveal again.
        insets->setKeyboard(100);
        insets->setKeyboard(100.5);
        t->advanceMs(400);
        QCOMPARE(reveal->revealCount(), 2);
        // A real growth, from 100.5 to 200, reveals twice again: 2 becomes 4.
        insets->setKeyboard(200);
        t->advanceMs(400);
        QCOMPARE(reveal->revealCount(), 4);
        QTest::keyClick(t->root->findChild<MvDialogRoute*>(), Qt::Key_Escape);
        t->settle();
    }

    void keyboardInsetPadsOnce() {
        MvWindowInsets::of(t->root.get())->setKeyboard(120);
        auto* inner = new MvKeyboardInset(new QLabel("inner"));
        auto* outer = new MvKeyboardInset(inner, t->root.get());
        outer->setGeometry(0, 0, 300, 400);
        outer->show();
        t->settle();
        // The outer inset takes the whole keyboard, so the inner one gets 400 - 120 = 280 and sees
        // no keyboard of its own. If both padded, the label would be left with 160.
        QCOMPARE(outer->bottomPadding(), 120.0);
        QCOMPARE(inner->height(), 280);
        QCOMPARE(inner->bottomPadding(), 0.0);
        QCOMPARE(inner->child()->height(), 280);
    }

    void expansionToggles() {
        auto* body = new QLabel("Body");
        auto* section = new MvExpansion(new QLabel("Advanced"), body, new QLabel("More options"), nullptr, false, true,
                                        t->root.get());
        section->setGeometry(10, 10, 400, 200);
        section->show();
        t->settle();
        QVERIFY(!body->isVisible());
        QVERIFY(section->header()->height() >= MvTokens::hRow(section));
        QTest::mouseClick(section->header(), Qt::LeftButton);
        QVERIFY(section->isOpen());
        // The body shows at once; only the chevron takes time to turn.
        QVERIFY(body->isVisible());
        t->advanceMs(60);
        QVERIFY(section->chevronTurns() > 0 && section->chevronTurns() < 0.5);
        // 140 ms in all, by which the chevron has made its half turn.
        t->advanceMs(80);
        QCOMPARE(section->chevronTurns(), 0.5);
        QTest::mouseClick(section->header(), Qt::LeftButton);
        QVERIFY(!body->isVisible());
    }
};

// The .moc include below is needed because classes with Q_OBJECT are declared in this .cpp.
QTEST_MAIN(TestMvCombobox)
#include "tst_mv_combobox.moc"
