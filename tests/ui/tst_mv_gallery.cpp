// Renders every widget of the kit in its variants, in a light and a dark palette, and saves the
// pictures as PNG files (see docs/gallery.md). The checks only make sure each page rendered.

#include "app/core/detach.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/ui/mv_autosave.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_combobox.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_expansion.h"
#include "app/ui/mv_list.h"
#include "app/ui/mv_mac_title_strip.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_page.h"
#include "app/ui/mv_pickers.h"
#include "app/ui/mv_reorder.h"
#include "app/ui/mv_row_status.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_subtask_progress.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/mv_zoom_dock.h"

#include "ui_test_env.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Picks the folder for the pictures: the value of ZIDUREZ_GALLERY_DIR when it is set and not
// empty, otherwise a "gallery" folder beside the test executable. save() calls this for each
// picture.
QString outputDir() {
    const QByteArray custom = qgetenv("ZIDUREZ_GALLERY_DIR");
    const QString dir = custom.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/gallery")
                                         : QString::fromLocal8Bit(custom);
    // mkpath() creates missing parent folders too and succeeds when the folder already exists, so
    // calling it again for each picture does no harm.
    QDir().mkpath(dir);
    return dir;
}

// Makes the small faint label that names a row or section of a page. It has no parent yet; the
// layout it is added to hands it to the page's widget, which then owns it.
QLabel* caption(const QString& text, const ZidurezPalette& p) {
    auto* label = new QLabel(text);
    // Plain text keeps QLabel from guessing that a caption is rich text and swallowing characters
    // that look like markup.
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setFamily(mvTextFontFamily());
    label->setFont(MvText::caption(p.textFaint).font(f));
    // The colour is set through the palette as well as the caption style, because QLabel paints
    // plain text with the palette's WindowText role.
    QPalette lp = label->palette();
    lp.setColor(QPalette::WindowText, p.textFaint);
    label->setPalette(lp);
    return label;
}

// An AI effect registry in which every change was made by an agent.
struct AlwaysAiMade : MvProgressEffects {
    // The key is ignored and nothing is used up, so every call reports a subtask progress effect.
    // motion() relies on this to get the AI look without recording a change first.
    std::optional<AiEffectKind> take(const QString&) override { return AiEffectKind::subtaskProgress; }
};

// Puts a widget into its hovered look by sending it an enter event directly, without moving the
// real cursor. sendEvent() delivers before it returns, and no matching leave event is sent here,
// so the look can still be there when the picture is taken.
void hover(QWidget* w) {
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(w, &enter);
}

} // namespace

// Each test follows the same path: begin() opens a fresh window in one palette, the test fills
// canvas, and save() lets time pass, takes the picture and destroys the window. The three fields
// carry that window's state between these steps, so a test that makes several pictures must repeat
// begin() before each one. Time moves through the environment's advanceMs(), which is how a page
// can be caught either at rest or in the middle of an animation.
class TestMvGallery : public QObject {
    Q_OBJECT

    std::unique_ptr<UiTestEnv> t;
    // Borrowed from t, which owns the window. It may be used only between begin() and the end of
    // save(), because save() destroys the environment behind it.
    QWidget* canvas = nullptr;
    // Set again by each begin(), so captions and hand-coloured labels must be built after that
    // call to match the palette under test.
    ZidurezPalette palette;

    // Starts a page: replaces the environment, loads the palette for the id and shows an empty
    // window of the given size. It has to come before anything that uses canvas, palette or t.
    void begin(const QString& id, QSize size) {
        t = std::make_unique<UiTestEnv>(size, id);
        palette = zidurezPaletteOrDark(id);
        QPalette bg = t->root->palette();
        // A plain widget does not necessarily paint its own background, so the palette colour and
        // autoFillBackground are both needed for the page colour to appear behind the widgets.
        bg.setColor(QPalette::Window, palette.background);
        t->root->setPalette(bg);
        t->root->setAutoFillBackground(true);
        canvas = t->root.get();
        // The window is shown while still empty. Widgets added through a layout afterwards become
        // visible by themselves, but a child placed by hand needs its own show(), as the dock in
        // motion() does.
        t->root->show();
    }
    // Finishes a page. The order matters: time advances first so the picture shows the intended
    // moment, then the window is grabbed, then open dialogs are closed, and the environment goes
    // last. settleMs is the time to let pass before the grab; a small value catches an animation
    // part way, as motion() does with 80.
    void save(const QString& page, const QString& id, int settleMs = 1000) {
        t->advanceMs(settleMs); // by default, let every entry animation finish
        const QImage image = t->root->grab().toImage();
        QVERIFY(!image.isNull());
        // Both placeholders are filled in one arg() call. For page "buttons" and id "dark" the
        // file is named buttons-dark.png, so page names must differ between tests or one picture
        // overwrites another.
        const QString file = outputDir() + QStringLiteral("/%1-%2.png").arg(page, id);
        QVERIFY(image.save(file));
        // Close what is still open, so the waiting pickers finish before the window goes.
        for (MvDialogRoute* route : t->root->findChildren<MvDialogRoute*>()) route->pop();
        // Lets the work set off by closing the routes run while the window still exists. Only then
        // may reset() destroy it.
        t->settle();
        t.reset();
    }
    // Installs a top-aligned column with the usual page margins on a widget. The widget must not
    // have a layout yet, since a QWidget accepts only one.
    QVBoxLayout* columnOn(QWidget* w) {
        auto* column = new QVBoxLayout(w);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(12);
        column->setAlignment(Qt::AlignTop);
        return column;
    }
    // Builds the entries shared by menus() and menuSheet(), one for each look an entry can have.
    // The numbers 1 to 6 are the entries' values; both tests mark value 2, "Mark as done", as
    // selected, so changing that number means changing it there too.
    static QList<MvMenuItem> menuEntries() {
        QList<MvMenuItem> items;
        items << MvMenuItem::heading("Task");
        MvMenuItem open = MvMenuItem::of(1, "Open in a tab", MvGlyph{0xE0C7});
        open.shortcut = QStringLiteral("⌘O");
        items << open;
        MvMenuItem status = MvMenuItem::of(2, "Mark as done", MvGlyphs::check);
        status.description = QStringLiteral("Moves it to the archive");
        items << status;
        MvMenuItem dot = MvMenuItem::of(3, "Design");
        // leading holds a function that builds the dot instead of the dot itself. A widget can
        // have only one parent, so a fresh one per call lets the entry be copied and drawn more
        // than once.
        dot.leading = [] { return mvComboDot(QColor(0xE0, 0x6C, 0x4A)); };
        items << dot;
        MvMenuItem disabled = MvMenuItem::of(4, "Duplicate", MvGlyph{0xE09E});
        disabled.enabled = false;
        items << disabled;
        MvMenuItem more = MvMenuItem::of(5, "Move to sprint");
        more.trailingIcon = MvGlyph{0xE06F};
        items << more;
        MvMenuItem del = MvMenuItem::of(6, "Delete", MvGlyphs::trash);
        del.tone = MvTone::danger;
        items << del;
        return items;
    }

private slots:
    // Defines the two data rows. Qt Test runs a test once per row, so each test below draws its
    // pages first in light, then in dark.
    void palettes_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }

    // Qt Test finds the data function by name, test name plus "_data". Each test therefore needs
    // its own forwarding slot; without it, QFETCH would find no "id" column.
    void buttons_data() { palettes_data(); }
    void buttons() {
        QFETCH(QString, id);
        begin(id, {1100, 760});
        auto* grid = new QGridLayout(canvas);
        grid->setContentsMargins(24, 24, 24, 24);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(10);
        int row = 0;
        const QStringList sizes{"sm", "md", "lg"};
        // Walks the variants by number, from 0 up to and including green. This covers the whole
        // enum only while green is its last value and the values have no gaps, so a variant added
        // after green needs a new upper bound here.
        for (int v = 0; v <= int(MvButtonVariant::green); ++v) {
            grid->addWidget(caption(mvButtonVariantName(MvButtonVariant(v)), palette), row, 0);
            for (int s = 0; s < 3; ++s) {
                auto* b = new MvButton(QStringLiteral("Button %1").arg(sizes[s]));
                b->setVariant(MvButtonVariant(v));
                // The loop number serves both as index into the size names and as the enum value,
                // so the "sm", "md", "lg" list has to keep the enum's order. The middle size also
                // gets a leading icon and the last one a trailing icon.
                b->setSize(MvButtonSize(s));
                b->setOnPressed([] {});
                if (s == 1) b->setIcon(MvGlyphs::check);
                if (s == 2) b->setTrailingIcon(MvGlyphs::sparkles);
                grid->addWidget(b, row, 1 + s);
            }
            auto* hovered = new MvButton("Hovered");
            hovered->setVariant(MvButtonVariant(v));
            hovered->setOnPressed([] {});
            grid->addWidget(hovered, row, 4);
            hover(hovered);
            // This button gets no press handler, and that is its only difference from an ordinary
            // one: the kit treats a button without a handler as disabled. It is also why the other
            // buttons are given an empty handler.
            auto* disabled = new MvButton("Disabled");
            disabled->setVariant(MvButtonVariant(v));
            grid->addWidget(disabled, row, 5);
            auto* busy = new MvButton("Busy");
            busy->setVariant(MvButtonVariant(v));
            busy->setOnPressed([] {});
            busy->setBusy(true);
            grid->addWidget(busy, row, 6);
            auto* pill = new MvButton("Pill");
            pill->setVariant(MvButtonVariant(v));
            pill->setPill(true);
            pill->setOnPressed([] {});
            grid->addWidget(pill, row, 7);
            ++row;
        }
        // After the loop, row points at the first free grid row. The wide button spans all eight
        // columns, 0 to 7, and moves row on by one, so the focus sample lands beneath it.
        auto* expand = new MvButton("Expanded with a leading icon");
        expand->setExpand(true);
        expand->setLeading(new ZidurezIcon("rocket", 15));
        expand->setOnPressed([] {});
        grid->addWidget(expand, row++, 0, 1, 8);
        auto* focused = new MvButton("Keyboard focus");
        focused->setOnPressed([] {});
        focused->setVariant(MvButtonVariant::secondary);
        grid->addWidget(focused, row, 1);

        // The row number is raised before use here, so this caption and the icon buttons share the
        // row below the focus sample.
        grid->addWidget(caption("MvIconButton", palette), ++row, 0);
        const QList<MvTone> tones{MvTone::neutral, MvTone::violet, MvTone::danger, MvTone::success, MvTone::warning};
        int col = 1;
        // One box per tone, in columns 1 to 5. Within a box the state number selects the look: 0
        // is hovered, 1 active, 2 has no handler and so is inactive, and 3 shows a child widget as
        // its content.
        for (MvTone tone : tones) {
            auto* box = new QWidget;
            auto* h = new QHBoxLayout(box);
            h->setContentsMargins(0, 0, 0, 0);
            for (int state = 0; state < 4; ++state) {
                auto* b = new MvIconButton(state == 3 ? MvGlyphs::trash : MvGlyphs::sparkles);
                b->setTone(tone);
                if (state != 2) b->setOnPressed([] {});
                b->setActive(state == 1);
                if (state == 3) b->setChild(new ZidurezIcon("settings", 16));
                b->setTooltip(mvToneName(tone));
                h->addWidget(b);
                if (state == 0) hover(b);
            }
            grid->addWidget(box, row, col++, 1, 1);
        }
        // The spare space goes to the row after the last one used and to column 8, just past the
        // buttons, so the samples keep their natural size.
        grid->setRowStretch(row + 1, 1);
        grid->setColumnStretch(8, 1);
        // Focus is set once everything is in place, with the reason Qt gives for the Tab key, so
        // the button can tell it from a mouse click and draw its keyboard focus look.
        focused->setFocus(Qt::TabFocusReason);
        save("buttons", id);
    }

    void selection_data() { palettes_data(); }
    void selection() {
        QFETCH(QString, id);
        begin(id, {900, 420});
        auto* column = new QVBoxLayout(canvas);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(14);
        // Adds a caption and, below it, a left-aligned row, and returns the row's layout for the
        // caller to fill. The box is already part of the column by then, so widgets added to the
        // row belong to the page at once.
        auto rowOf = [&](const QString& title) {
            column->addWidget(caption(title, palette));
            auto* box = new QWidget;
            auto* h = new QHBoxLayout(box);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(10);
            h->setAlignment(Qt::AlignLeft);
            column->addWidget(box);
            return h;
        };
        auto* chips = rowOf("MvChip: resting, hovered, selected per tone, removable, leading dot, icon, dense");
        auto* resting = new MvChip("Resting");
        resting->setOnTap([] {});
        chips->addWidget(resting);
        auto* hovered = new MvChip("Hovered");
        hovered->setOnTap([] {});
        chips->addWidget(hovered);
        for (MvTone tone : {MvTone::violet, MvTone::neutral, MvTone::danger, MvTone::success, MvTone::warning}) {
            // Drops the first seven characters of the tone's name and uses the rest as the chip's
            // text. dialogs() does the same for the toast file names.
            auto* c = new MvChip(mvToneName(tone).mid(7));
            c->setTone(tone);
            c->setSelected(true);
            chips->addWidget(c);
        }
        auto* removable = new MvChip("Ana Ruiz");
        removable->setOnRemove([] {});
        chips->addWidget(removable);
        auto* dot = new MvChip("Design");
        dot->setLeading(new MvColorDot(QColor(0xE0, 0x6C, 0x4A), 10));
        chips->addWidget(dot);
        auto* icon = new MvChip("Urgent");
        icon->setIcon(MvGlyphs::alertTriangle);
        icon->setTone(MvTone::warning);
        icon->setSelected(true);
        chips->addWidget(icon);
        auto* dense = new MvChip("Dense");
        dense->setDense(true);
        chips->addWidget(dense);
        hover(hovered);

        auto* toggles = rowOf("MvCheckbox and MvSwitch: off, on, with label, read-only");
        for (bool v : {false, true}) {
            auto* c = new MvCheckbox(v);
            // The control reports the new value and the handler writes it back, so the owner of
            // the value decides whether a change sticks. The read-only samples of this row are
            // simply built without a handler.
            c->setOnChanged([c](bool x) { c->setValue(x); });
            toggles->addWidget(c);
        }
        auto* labelled = new MvCheckbox(true);
        labelled->setOnChanged([labelled](bool x) { labelled->setValue(x); });
        labelled->setText("Remember this device");
        toggles->addWidget(labelled);
        toggles->addWidget(new MvCheckbox(true));
        for (bool v : {false, true}) {
            auto* s = new MvSwitch(v);
            s->setOnChanged([s](bool x) { s->setValue(x); });
            toggles->addWidget(s);
        }
        toggles->addWidget(new MvSwitch(true));

        auto* segs = rowOf("MvSegmented: text, icons, no selection");
        auto* seg = new MvSegmented<int>();
        // Each segment is a value, a text and an optional glyph. The value, not the position, is
        // what setSelected() takes: 1 selects "List" because that segment carries the value 1.
        seg->setSegments({{0, "Cards", std::nullopt}, {1, "List", std::nullopt}, {2, "Calendar", std::nullopt}});
        seg->setSelected(1);
        seg->setOnChanged([seg](const int& v) { seg->setSelected(v); });
        segs->addWidget(seg);
        auto* iconSeg = new MvSegmented<QString>();
        iconSeg->setSegments({{"sun", "Light", MvGlyph{0xE178}}, {"moon", "Dark", MvGlyph{0xE11E}}});
        iconSeg->setSelected("moon");
        segs->addWidget(iconSeg);
        auto* none = new MvSegmented<int>();
        none->setSegments({{1, "One", std::nullopt}, {2, "Two", std::nullopt}});
        // Neither segment has the value 3, which gives the state with nothing selected.
        none->setSelected(3);
        segs->addWidget(none);

        auto* dots = rowOf("MvColorDot: 8, 10, 14");
        // Three sizes times three colours gives nine dots. The colours are written as alpha, red,
        // green, blue, so the leading FF makes them opaque under fromRgba().
        for (double d : {8.0, 10.0, 14.0})
            for (QRgb c : {0xFF5B4BD6u, 0xFFD0443Au, 0xFF2F8F5Bu}) dots->addWidget(new MvColorDot(QColor::fromRgba(c), d));
        column->addStretch(1);
        save("selection", id);
    }

    void fields_data() { palettes_data(); }
    void fields() {
        QFETCH(QString, id);
        begin(id, {760, 640});
        auto* grid = new QGridLayout(canvas);
        grid->setContentsMargins(24, 24, 24, 24);
        grid->setHorizontalSpacing(24);
        grid->setVerticalSpacing(16);
        // Builds a field from the options, places it in the grid and returns it, so that a test
        // can focus or hover it later. The options are passed by value.
        auto field = [&](MvTextFieldOptions o, int r, int c) {
            auto* f = new MvTextField(o);
            grid->addWidget(f, r, c);
            return f;
        };
        MvTextFieldOptions a;
        a.label = "Title";
        a.hint = "What needs doing?";
        a.helpText = "Shown on the card";
        field(a, 0, 0);
        MvTextFieldOptions b;
        b.label = "Email";
        b.initialValue = "ana@example";
        b.error = "Enter a valid email address";
        b.prefixIcon = MvGlyph{0xE10F};
        field(b, 0, 1);
        MvTextFieldOptions c;
        c.label = "Search (focused)";
        c.hint = "Search";
        c.prefixIcon = MvGlyph{0xE151};
        // The options carry a pointer to a real widget, so this set can serve only one field;
        // using it for a second would have both claim the same button.
        c.suffix = new MvIconButton(MvGlyphs::close);
        auto* focused = field(c, 1, 0);
        MvTextFieldOptions d;
        d.label = "Disabled";
        d.initialValue = "Read only";
        d.enabled = false;
        field(d, 1, 1);
        MvTextFieldOptions e;
        e.label = "Notes";
        // The text has two lines, fewer than the minimum of three, so the sample shows the height
        // set by minLines and not by its content.
        e.maxLines = 4;
        e.minLines = 3;
        e.initialValue = "Several lines\nof notes";
        e.prefixIcon = MvGlyph{0xE1F9};
        field(e, 2, 0);
        MvTextFieldOptions f;
        f.label = "Password";
        f.obscure = true;
        f.initialValue = "secret";
        field(f, 2, 1);
        MvTextFieldOptions g;
        g.bare = true;
        g.initialValue = "Bare field inside another box";
        field(g, 3, 0);
        MvTextFieldOptions h;
        h.label = "Hovered";
        h.hint = "Hover look";
        auto* hovered = field(h, 3, 1);
        grid->setRowStretch(4, 1);
        // The enter event goes to the field's inner box, not to the field itself, and likewise the
        // focus goes to the inner editor. Both are done after the layout is filled.
        hover(hovered->box());
        focused->editor()->setFocus(Qt::TabFocusReason);
        save("fields", id);
    }

    void dialogs_data() { palettes_data(); }
    void dialogs() {
        QFETCH(QString, id);
        // Each pass opens its own window, because save() destroys the one before. With the five
        // toasts below, this test writes seven pictures per palette.
        for (const bool destructive : {false, true}) {
            begin(id, {640, 420});
            MvConfirmOptions options;
            options.destructive = destructive;
            // The confirm dialog yields its answer later, and nobody waits for it here: detach()
            // lets the test go on to the picture while the dialog is open. save() then closes the
            // dialog, which ends the wait. The flag is captured by value, so the text function
            // does not depend on the loop variable.
            detach(showMvConfirm(canvas, [destructive] {
                return MvConfirmTexts{destructive ? "Delete this task?" : "Archive the group?",
                                      "You can find it later in the archive. Its tasks keep their history.",
                                      destructive ? "Delete" : "Archive"};
            }, options));
            save(destructive ? "dialog-destructive" : "dialog-confirm", id);
        }
        const QList<MvTone> tones{MvTone::neutral, MvTone::violet, MvTone::danger, MvTone::success, MvTone::warning};
        for (MvTone tone : tones) {
            begin(id, {520, 160});
            MvToastOptions o;
            o.tone = tone;
            // Only the neutral toast gets an action, so the set shows the toast both with and
            // without a button.
            if (tone == MvTone::neutral) {
                o.actionLabel = "Undo";
                o.onAction = [] {};
            }
            MvToast::show(canvas, QStringLiteral("Toast in %1").arg(mvToneName(tone)), o);
            save(QStringLiteral("toast-%1").arg(mvToneName(tone).mid(7)), id);
        }
    }

    void pages_data() { palettes_data(); }
    void pages() {
        QFETCH(QString, id);
        // One page is drawn wide and once narrow, to show how the same content adapts. The width
        // becomes part of the file name, as in page-560-light.png.
        for (const int width : {900, 560}) {
            begin(id, {width, 860});
            auto* column = new QVBoxLayout(canvas);
            // The margins are asked for with the new canvas, so this must come after begin(). They
            // are fractional and toMargins() rounds them to whole pixels for the layout.
            const QMarginsF pad = MvPageBody::padding(canvas);
            column->setContentsMargins(pad.toMargins());
            column->setSpacing(0);
            auto* header = new MvPageHeader("Flow");
            header->setOverline(QStringLiteral("Workspace"));
            header->setIcon(MvGlyphs::sparkles);
            header->setSubtitle(QStringLiteral("Your own queue of work, in order."));
            auto* add = new MvButton("New task");
            add->setIcon(MvGlyph{0xE13D});
            add->setOnPressed([] {});
            auto* more = new MvButton("Options");
            more->setVariant(MvButtonVariant::secondary);
            more->setOnPressed([] {});
            header->setActions({more, add});
            auto* seg = new MvSegmented<int>();
            seg->setSegments({{0, "Work order", std::nullopt}, {1, "On the radar", std::nullopt}});
            seg->setSelected(0);
            header->setBottom(seg);
            column->addWidget(header);
            column->addSpacing(24);

            QList<QWidget*> rows;
            auto* r1 = new MvListRow("Write the release notes", new MvColorDot(QColor(0x5B, 0x4B, 0xD6), 10));
            r1->setSubtitle(QStringLiteral("Due tomorrow"));
            r1->setDetails({new MvChip("Docs"), new MvChip("Release")});
            r1->setTrailing({new MvButton("Open")});
            r1->setOnTapAction([] {});
            rows << r1;
            // No tap action is set, so this row shows the look of a row that cannot be pressed,
            // next to two that can.
            auto* r2 = new MvListRow("A row without an action and with a title long enough to need a second line of text",
                                     new MvColorDot(QColor(0xD0, 0x44, 0x3A), 10));
            rows << r2;
            auto* r3 = new MvListRow("Hovered row", new MvColorDot(QColor(0x2F, 0x8F, 0x5B), 10));
            r3->setOnTapAction([] {});
            rows << r3;
            auto* section = new MvListSection("Today", "3", rows);
            section->setIcon(MvGlyph{0xE063}, std::nullopt);
            column->addWidget(section);
            auto* surface = new MvSurface(new MvListEmpty(MvGlyph{0xE0F7}, "Nothing here yet",
                                                          "Tasks you add to this list show up here."),
                                          QMargins(0, 0, 0, 0));
            surface->setRaised(true);
            column->addWidget(surface);
            column->addStretch(1);
            // Row three is hovered only after the section has taken it in and the section is on
            // the page.
            hover(r3);
            save(QStringLiteral("page-%1").arg(width), id);
        }
    }

    void chrome_data() { palettes_data(); }
    void chrome() {
        QFETCH(QString, id);
        begin(id, {900, 420});
        // The outer column has no margins so that the title strip reaches the window's edges. The
        // usual page margins are on the inner column instead, below the strip.
        auto* column = new QVBoxLayout(canvas);
        column->setContentsMargins(0, 0, 0, 0);
        auto* content = new QWidget;
        auto* inner = new QVBoxLayout(content);
        inner->setContentsMargins(24, 12, 24, 24);
        inner->addWidget(caption("MvMacTitleStrip: a 28 px drag strip above the content", palette));
        auto* statuses = new QHBoxLayout;
        statuses->setAlignment(Qt::AlignLeft);
        auto* busy = new MvRowStatus;
        busy->setBusy(true);
        statuses->addWidget(busy);
        for (MvTone tone : {MvTone::warning, MvTone::danger, MvTone::neutral}) {
            auto* msg = new MvRowStatus;
            msg->setTone(tone);
            msg->setMessage(QStringLiteral("Not saved"));
            statuses->addWidget(msg);
        }
        auto* saver = TextAutosaver::create("x", [](QString) -> QCoro::Task<bool> { co_return true; },
                                            t->env.autosavers(), t->clock)
                          .get();
        auto* indicator = new MvAutosaveIndicator(&saver->status());
        // The message is set by hand. Nothing is typed into the saver, so the indicator needs no
        // save round to have something to say.
        indicator->setMessage(QStringLiteral("Saved elsewhere"));
        statuses->addWidget(indicator);
        inner->addWidget(caption("MvRowStatus: busy, warning, danger, notice; MvAutosaveIndicator", palette));
        // The status widgets were added to a layout that had no widget behind it. Joining it to
        // the inner column here is what gives them their parent, and the same holds for the icon
        // grid further down.
        inner->addLayout(statuses);
        // The number of icons is plain text in this caption, while the loop below follows names().
        // When an icon is added or removed, the text has to be changed by hand.
        inner->addWidget(caption("ZidurezIcon: the 114 icons in textSecondary", palette));
        auto* icons = new QGridLayout;
        icons->setSpacing(10);
        int i = 0;
        for (const QString& name : ZidurezIcon::names()) {
            auto* icon = new ZidurezIcon(name, 20, palette.textSecondary, name);
            icon->setToolTip(name);
            // Fills the grid with 29 icons to a row, left to right. Icon 30, counting from 0,
            // lands in row 1, column 1, and 114 icons take four rows.
            icons->addWidget(icon, i / 29, i % 29);
            ++i;
        }
        inner->addLayout(icons);
        inner->addStretch(1);
        column->addWidget(new MvMacTitleStrip(content));
        save("chrome", id);
    }

    void menus_data() { palettes_data(); }
    void menus() {
        QFETCH(QString, id);
        begin(id, {760, 520});
        auto* column = columnOn(canvas);
        column->addWidget(caption("MvSelect: value with icon, hint, inactive; MvMenuButton with its menu open (heading, shortcut, description, leading dot, disabled, trailing icon, selected, danger after a divider)", palette));
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        // The values are given as QString, the same type that is later passed to setValue(), so
        // that the chosen value can be matched with its entry.
        QList<MvMenuItem> units{MvMenuItem::of(QString("day"), "Every day", MvGlyph{0xE087}),
                                MvMenuItem::of(QString("week"), "Every week", MvGlyph{0xE087})};
        auto* select = new MvSelect(units);
        select->setLabel(QStringLiteral("Repeat"));
        select->setValue(QString("week"));
        select->setOnChanged([](const QVariant&) {});
        row->addWidget(select);
        auto* empty = new MvSelect(units);
        empty->setLabel(QStringLiteral("Unit"));
        empty->setOnChanged([](const QVariant&) {});
        row->addWidget(empty);
        // Like the buttons, a select without a change handler is shown as inactive. Its value is
        // set, so the picture shows a filled but inactive select.
        auto* inactive = new MvSelect(units);
        inactive->setLabel(QStringLiteral("Inactive"));
        inactive->setValue(QString("day"));
        row->addWidget(inactive);
        // The menu button does not draw itself: this function builds the visible button and
        // receives a callback that opens the menu, which it wires to the press.
        auto* button = new MvMenuButton(menuEntries(), [](std::function<void()> open) {
            auto* b = new MvButton("Task menu");
            b->setVariant(MvButtonVariant::secondary);
            b->setTrailingIcon(MvGlyph{0xE06D});
            b->setOnPressed(open);
            return b;
        });
        button->setSelected(QVariant(2));
        row->addWidget(button, 0, Qt::AlignBottom);
        row->addStretch(1);
        column->addLayout(row);
        column->addStretch(1);
        // Lets the layout give the button its final place before the menu opens, since the menu is
        // positioned from it.
        t->settle();
        button->open();
        save("menus", id);
    }

    void menuSheet_data() { palettes_data(); }
    void menuSheet() {
        QFETCH(QString, id);
        // The width of 560 is deliberate: it lies below the limit of 600 named in the caption,
        // where the menu appears as a bottom sheet. A wider window would lose that case.
        begin(id, {560, 640});
        auto* column = columnOn(canvas);
        column->addWidget(caption("showMvMenu below 600 wide: the bottom sheet", palette));
        auto* anchor = new MvButton("More");
        anchor->setOnPressed([] {});
        column->addWidget(anchor, 0, Qt::AlignLeft);
        t->settle();
        MvMenuOptions o;
        o.selected = QVariant(2);
        detach(showMvMenuValue(anchor, menuEntries(), o));
        save("menu-sheet", id);
    }

    void combobox_data() { palettes_data(); }
    void combobox() {
        QFETCH(QString, id);
        begin(id, {760, 520});
        auto* column = columnOn(canvas);
        column->addWidget(caption("MvCombobox (hint, value) with its pop-up: typed query, active row, create row", palette));
        QList<MvMenuItem> groups;
        for (const auto& [key, name, colour] : {std::tuple{"web", "Website relaunch", 0xFF5B4BD6u},
                                                std::tuple{"ops", "Operations", 0xFF2F8F5Bu},
                                                std::tuple{"wed", "Wedding planning", 0xFFD0443Au},
                                                std::tuple{"wel", "Wellbeing", 0xFFC98A1Bu}}) {
            MvMenuItem item = MvMenuItem::of(QString(key), name);
            // The colour is copied into an ordinary variable that the function below captures by
            // value, so each entry keeps its own colour after the loop has moved on.
            const QColor c = QColor::fromRgba(colour);
            item.leading = [c] { return mvComboDot(c); };
            groups << item;
        }
        auto* row = new QHBoxLayout;
        auto* hint = new MvCombobox(groups);
        hint->setHint("No group");
        hint->setFixedWidth(220);
        row->addWidget(hint);
        auto* box = new MvCombobox(groups);
        box->setValue(QString("ops"));
        // Only this box gets a create handler, which makes the create row in its pop-up possible.
        // The handler does nothing, as the test only needs the look.
        box->setOnCreate([](const QString&) {});
        box->setSearchHint(QStringLiteral("Search groups"));
        box->setFixedWidth(220);
        row->addWidget(box);
        row->addStretch(1);
        column->addLayout(row);
        column->addStretch(1);
        t->settle();
        box->open();
        // The pop-up is given 200 ms to appear before the panel is looked up, because the panel is
        // found as a child of the window and exists only while the box is open.
        t->advanceMs(200);
        auto* panel = t->root->findChild<MvComboPanel*>();
        QVERIFY(panel);
        // "we" occurs in three of the names, but not in "Operations", and it is not itself a full
        // name. That leaves several rows to list and still something to create.
        panel->setQuery(QStringLiteral("we"));
        // The arrow key is sent to the search field, where a user's typing would go, to move the
        // active row before the picture.
        QTest::keyClick(panel->searchField()->lineEdit(), Qt::Key_Down);
        save("combobox", id, 200);
    }

    void multiCombobox_data() { palettes_data(); }
    void multiCombobox() {
        QFETCH(QString, id);
        // The two widths lie on either side of 768, so one pass shows the anchored pop-up and the
        // other the sheet.
        for (const int width : {900, 600}) {
            begin(id, {width, 560});
            auto* column = columnOn(canvas);
            column->addWidget(caption(width >= 768 ? "MvMultiCombobox: anchored pop-up with chips"
                                                   : "MvMultiCombobox below 768 wide: the sheet",
                                      palette));
            // The functions handed to the field below run later, so they share ownership of the
            // list. It then lives as long as the last of them, and a plain local captured by
            // reference would not.
            auto people = std::make_shared<QList<MvMenuItem>>();
            for (const QString& name : {QString("Ana Ruiz"), QString("Bruno Díaz"), QString("Carla Gómez"),
                                        QString("Diego Luna"), QString("Elena Sanz")}) {
                // The lower-case first letter of the name is the entry's value, so the names must
                // start with different letters. Here the values are a, b, c, d and e.
                MvMenuItem item = MvMenuItem::of(name.left(1).toLower(), name);
                item.description = name.left(1).toLower() + QStringLiteral("@example.org");
                *people << item;
            }
            MvMultiComboOptions o;
            // The selection is asked for through a function and here is always the first and third
            // person. onToggle does nothing, so a toggle would not alter it.
            o.selection = [people] { return QList<MvMenuItem>{people->at(0), people->at(2)}; };
            o.onToggle = [](const QVariant&) {};
            o.title = QStringLiteral("Assignees");
            o.emptyText = QStringLiteral("Nobody found");
            o.searchHint = QStringLiteral("Search people");
            auto* field = new MvMultiCombobox(o, [people] { return *people; }, MvGlyph{0xE1A4}, "Add people…");
            field->setFixedWidth(300);
            column->addWidget(field);
            column->addStretch(1);
            t->settle();
            field->open();
            save(QStringLiteral("multi-combobox-%1").arg(width), id, 400);
        }
    }

    void pickers_data() { palettes_data(); }
    void pickers() {
        QFETCH(QString, id);
        begin(id, {560, 420});
        // As with the confirm dialog, the picked time is not waited for. save() closes the picker,
        // so a new begin() is needed before the choice dialog.
        detach(showMvTimePicker(canvas, QTime(9, 35), [] { return QStringLiteral("Notification time"); }));
        save("time-picker", id);
        begin(id, {560, 460});
        QList<MvMenuItem> choices{MvMenuItem::heading("Archive as"), MvMenuItem::of(1, "Done", MvGlyphs::check),
                                  MvMenuItem::of(2, "Cancelled", MvGlyphs::close)};
        MvMenuItem del = MvMenuItem::of(3, "Delete for good", MvGlyphs::trash);
        del.tone = MvTone::danger;
        choices << del;
        // The entries are captured by value, so the function owns its copy and can be called at
        // any time after this test's local list is gone.
        detach(showMvChoiceDialogValue(canvas, [choices] { return choices; }, [] { return QStringLiteral("Archive as..."); }));
        save("choice-dialog", id);
    }

    void motion_data() { palettes_data(); }
    void motion() {
        QFETCH(QString, id);
        begin(id, {900, 560});
        // The scale and, further down, the effects object are locals that widgets keep a pointer
        // to. They work because save() destroys the window before this function returns and the
        // locals go away.
        MvSteppedInterfaceScale scale(1.1);
        auto* content = new QWidget;
        auto* column = columnOn(content);
        column->addWidget(caption("MvAnimatedColumn 80 ms after removing \u201cReview\u201d and adding \u201cShip\u201d: the ghost shrinks in place, the new row grows in", palette));
        auto* list = new MvAnimatedColumn(false);
        // Makes one row of the animated list. The background fill is needed because a QLabel would
        // otherwise leave its surface colour unpainted, and the row's edges could not be seen
        // while it grows or shrinks.
        const auto card = [this](const QString& text) {
            auto* w = new QLabel(text);
            w->setTextFormat(Qt::PlainText);
            w->setFixedHeight(36);
            w->setIndent(12);
            w->setAutoFillBackground(true);
            QPalette lp = w->palette();
            lp.setColor(QPalette::Window, palette.surface);
            lp.setColor(QPalette::WindowText, palette.text);
            w->setPalette(lp);
            return w;
        };
        list->setChildren({{"plan", card("Plan")}, {"review", card("Review")}, {"build", card("Build")}});
        list->setFixedWidth(320);
        column->addWidget(list);
        column->addWidget(caption("MvSubtaskProgress: 2 of 5 at rest, and an AI-made change mid-animation", palette));
        auto* rest = new MvSubtaskProgress;
        rest->setValues("task:1", 2, 5);
        rest->setFixedWidth(320);
        column->addWidget(rest);
        AlwaysAiMade effects;
        auto* ai = new MvSubtaskProgress;
        // The effects source is attached before the first values. Those values, 1 of 5, are only
        // the starting point; the change to 4 of 5 near the end is the one to be caught in motion.
        ai->setEffects(&effects, QStringLiteral("subtasks:task:2"));
        ai->setValues("task:2", 1, 5);
        ai->setFixedWidth(320);
        ai->setFixedHeight(10);
        column->addWidget(ai);
        column->addWidget(caption("MvExpansion: closed and open, bordered", palette));
        const auto text = [this](const QString& value, bool faint = false) {
            auto* l = new QLabel(value);
            l->setTextFormat(Qt::PlainText);
            QPalette lp = l->palette();
            lp.setColor(QPalette::WindowText, faint ? palette.textSecondary : palette.text);
            l->setPalette(lp);
            return l;
        };
        // The last two arguments are whether the section starts open and whether it has a border,
        // so the two samples differ in the first of them.
        auto* closed = new MvExpansion(text("Advanced"), text("Hidden body"), nullptr, nullptr, false, true);
        closed->setFixedWidth(420);
        column->addWidget(closed);
        auto* open = new MvExpansion(text("Notifications"), text("Options shown while the section is open."),
                                     text("Email and push", true), nullptr, true, true);
        open->setFixedWidth(420);
        column->addWidget(open);
        column->addWidget(caption("UiZoomDock: the pill at 110 % in the bottom right corner", palette));
        column->addStretch(1);
        // The dock wraps the whole content and sits directly on the canvas, which has no layout in
        // this test. Its size therefore has to be set by hand.
        auto* dock = new UiZoomDock(content, &scale, canvas);
        dock->setGeometry(canvas->rect());
        dock->show();
        // Lets everything come to rest first. The changes after this line are then the only
        // movement in the picture.
        t->advanceMs(400);
        // Children are matched by key, and a null widget means the existing row is kept. "plan"
        // and "build" stay, "review" is missing and so starts to leave, and "ship" is new and
        // brings its own widget.
        list->setChildren({{"plan", nullptr}, {"build", nullptr}, {"ship", card("Ship")}});
        ai->setValues("task:2", 4, 5);
        // The short 80 ms replaces the default second, which would let both animations finish.
        // Nothing that advances time may be placed between the changes above and this call.
        save("motion", id, 80);
    }
};

// Supplies main() with an application object and runs the private slots as tests. The class is
// declared in a .cpp file, so its moc output has to be included at the end, after the class.
QTEST_MAIN(TestMvGallery)
#include "tst_mv_gallery.moc"
