// The demo workspace used the way a person uses it: every press, move and key goes to the top-level
// window at its coordinates (the key to whatever holds the focus there), never to a widget's slot.
// Context menus, the notes thread, the progress a group shows on each screen, the tags row, the
// focus timer's task picker and a few dialogs.

#include "presentation/demo_entry.h"
#include "presentation/demo_window.h"

#include "app/presentation/notes/note_rich.h"
#include "app/presentation/notes/notes_panel.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/state/canvas_group_progress.h"
#include "app/state/notes/note_summary.h"
#include "app/state/notes/notes_controller.h"
#include "app/presentation/task_tools/selection_picker.h"
#include "app/presentation/task_tools/task_tag_picker.h"
#include "app/presentation/task_tools/task_tool_sheet.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_combobox.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_popup.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_toggle.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

using namespace zidurez;
using namespace zidurez::test;

namespace {

struct DemoByHand : DemoWindow {
    explicit DemoByHand(int width = 1400, QStringList languages = {QStringLiteral("en")})
        : DemoWindow(QSize(width, 900), std::move(languages)) {}

    QWindow *window() const { return app->windowHandle(); }

    // The visible widget of that name (screens keep hidden ones around).
    template <typename T = QWidget> T *find(const QString &name) const {
        for (T *w : app->findChildren<T *>(name))
            if (w->isVisibleTo(app.get())) return w;
        return nullptr;
    }

    QPoint at(const QWidget *w) const { return w->mapTo(app.get(), w->rect().center()); }

    // A task's detail, opened with a click on its canvas row.
    void openTask(const QString &id) {
        click(find(QStringLiteral("canvas-row-") + id));
        rig.advance(std::chrono::seconds(1));
    }

    void click(const QWidget *w, Qt::MouseButton button = Qt::LeftButton) {
        QVERIFY2(w, "nothing to click");
        clickAt(at(w), button);
    }
    void clickAt(QPoint point, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(window(), button, {}, point);
        rig.advance(std::chrono::milliseconds(400));
    }
    void key(Qt::Key key) {
        QTest::keyClick(window(), key);
        rig.advance(std::chrono::milliseconds(150));
    }
    void type(const QString &text) {
        for (const QChar c : text) QTest::keyClick(window(), c.toLatin1());
        rig.advance(std::chrono::milliseconds(300));
    }

    // Menus and popups that are open now.
    QList<MvPopupRoute *> openMenus() const {
        QList<MvPopupRoute *> open;
        for (MvPopupRoute *route : app->findChildren<MvPopupRoute *>())
            if (!route->isPopped() && route->isVisible()) open << route;
        return open;
    }

    // The notes thread of "Proyecto", opened from its card's bubble.
    NotesPanel *openGroupNotes() {
        QWidget *card = find(QStringLiteral("canvas-card-group-1"));
        if (!card) return nullptr;
        click(card->findChild<QWidget *>(QStringLiteral("note-bubble-group-group-1")));
        rig.advance(std::chrono::milliseconds(600));
        return notesPanel();
    }
    NotesPanel *notesPanel() const {
        for (NotesPanel *panel : app->findChildren<NotesPanel *>())
            if (panel->isVisibleTo(app.get())) return panel;
        return nullptr;
    }
    int groupNoteCount() const { return controller.noteSummary()->of(QStringLiteral("group"), QStringLiteral("group-1")).total; }
    MvMenuRow *menuRow(const QString &label) const {
        for (MvPopupRoute *route : openMenus())
            for (MvMenuRow *row : route->findChildren<MvMenuRow *>())
                if (row->item().label == label) return row;
        return nullptr;
    }

    std::optional<TaskItem> task(const QString &id) const {
        for (const TaskItem &t : controller.tasks())
            if (t.id() == id) return t;
        return std::nullopt;
    }
};

QString labelText(QWidget *w) {
    auto *label = qobject_cast<MvTextLabel *>(w);
    return label ? label->text() : QString();
}

} // namespace

class TestDemoByHand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { MvEnvironment::loadFonts(); }

    // A secondary click on a canvas row opens one menu; the keys move through its rows, and it
    // closes after its action, on Escape and on a press beside it.
    void taskMenuOpensOnceAndCloses_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Complete with the keys") << "complete";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("press beside") << "beside";
    }
    void taskMenuOpensOnceAndCloses() {
        QFETCH(QString, how);
        DemoByHand demo;
        QWidget *row = demo.find(QStringLiteral("canvas-row-task-5"));
        QVERIFY(row);
        demo.click(row, Qt::RightButton);
        QCOMPARE(demo.openMenus().size(), 1);
        if (how == u"complete") {
            // Open in new tab, Open in new window, then Complete.
            for (int i = 0; i < 3; ++i) demo.key(Qt::Key_Down);
            auto *focused = qobject_cast<MvMenuRow *>(QApplication::focusWidget());
            QVERIFY(focused);
            QCOMPARE(focused->item().label, QStringLiteral("Complete"));
            // Up wraps from the first row to the last.
            demo.key(Qt::Key_Home);
            demo.key(Qt::Key_Up);
            QCOMPARE(qobject_cast<MvMenuRow *>(QApplication::focusWidget())->item().label, QStringLiteral("Move to trash"));
            demo.key(Qt::Key_Home);
            demo.key(Qt::Key_Down);
            demo.key(Qt::Key_Down);
            demo.key(Qt::Key_Return);
            QCOMPARE(demo.task(QStringLiteral("task-5"))->status(), QStringLiteral("completed"));
        } else if (how == u"escape") {
            demo.key(Qt::Key_Escape);
        } else {
            demo.clickAt(QPoint(demo.app->width() - 20, demo.app->height() / 2));
        }
        demo.rig.advance(std::chrono::milliseconds(400));
        QVERIFY(demo.openMenus().isEmpty());
        if (how != u"complete") QCOMPARE(demo.task(QStringLiteral("task-5"))->status(), QStringLiteral("pending"));
    }

    // A note written in the thread, deleted from its menu and brought back from the toast: the list
    // and the card's note count follow each step at once, and Escape still closes the thread.
    void undoBringsADeletedNoteBack_data() {
        QTest::addColumn<bool>("reply");
        QTest::newRow("top-level note") << false;
        QTest::newRow("reply") << true;
    }
    void undoBringsADeletedNoteBack() {
        QFETCH(bool, reply);
        DemoByHand demo;
        NotesPanel *panel = demo.openGroupNotes();
        QVERIFY(panel);
        const int before = demo.groupNoteCount();
        if (reply) {
            demo.click(demo.find(QStringLiteral("note-reply-note-group")));
            demo.rig.advance(std::chrono::milliseconds(300));
        }
        // The keys go to whatever field holds the focus: the composer as the thread opens, the
        // reply box once Reply was pressed.
        demo.type(QStringLiteral("Date confirmed"));
        demo.key(Qt::Key_Return);
        demo.rig.advance(std::chrono::milliseconds(800));
        std::optional<WorkflowNote> written;
        for (const WorkflowNote &note : panel->notes()->notes())
            if (note.content() == u"Date confirmed") written = note;
        QVERIFY(written);
        QCOMPARE(bool(written->parentNoteId()), reply);
        QCOMPARE(demo.groupNoteCount(), before + 1);

        demo.click(demo.find(QStringLiteral("note-more-") + written->id()));
        demo.click(demo.menuRow(QStringLiteral("Delete note")));
        const auto shown = [&] {
            for (const WorkflowNote &note : panel->notes()->notes())
                if (note.id() == written->id()) return true;
            return false;
        };
        QVERIFY(!shown());
        QCOMPARE(demo.groupNoteCount(), before);

        demo.rig.advance(std::chrono::seconds(2));
        MvToast *toast = MvToast::current(demo.app.get());
        QVERIFY(toast && toast->isVisible());
        demo.click(toast->findChild<QWidget *>(QStringLiteral("mv-toast-action")));
        QVERIFY(shown());
        QCOMPARE(demo.groupNoteCount(), before + 1);
        // Long after the undo window, nothing was sent: the note stays.
        demo.rig.advance(std::chrono::seconds(8));
        QVERIFY(shown());

        demo.key(Qt::Key_Escape);
        demo.rig.advance(std::chrono::milliseconds(500));
        QVERIFY(!demo.notesPanel());
    }

    // A note sent from the composer leaves the keys there, also when a note was built after the
    // composer (here one deleted and brought back): the next note typed is sent too.
    void composerKeepsTheKeysAfterASend_data() {
        QTest::addColumn<bool>("button");
        QTest::newRow("sent with Enter") << false;
        QTest::newRow("sent with Add note") << true;
    }
    void composerKeepsTheKeysAfterASend() {
        QFETCH(bool, button);
        DemoByHand demo;
        NotesPanel *panel = demo.openGroupNotes();
        QVERIFY(panel);
        const auto written = [&](const QString &text) {
            for (const WorkflowNote &note : panel->notes()->notes())
                if (note.content() == text) return true;
            return false;
        };
        const QString seeded = QStringLiteral("Nota sintética de grupo");
        demo.click(demo.find(QStringLiteral("note-more-note-group")));
        demo.click(demo.menuRow(QStringLiteral("Delete note")));
        QVERIFY(!written(seeded));
        demo.click(MvToast::current(demo.app.get())->findChild<QWidget *>(QStringLiteral("mv-toast-action")));
        QVERIFY(written(seeded));

        QWidget *text = panel->composerEditor()->findChild<QWidget *>(QStringLiteral("note-rich-host"));
        demo.clickAt(text->mapTo(demo.app.get(), QPoint(int(NoteRichEditor::kHandleRoom) + 12, text->height() / 2)));
        demo.type(QStringLiteral("First"));
        if (button) demo.click(demo.find(QStringLiteral("notes-composer-send")));
        else demo.key(Qt::Key_Return);
        demo.rig.advance(std::chrono::milliseconds(800));
        QVERIFY(written(QStringLiteral("First")));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus && panel->composerEditor() && panel->composerEditor()->isAncestorOf(focus),
                 qPrintable(focus ? focus->objectName() : QStringLiteral("nothing")));
        demo.type(QStringLiteral("Second"));
        demo.key(Qt::Key_Return);
        demo.rig.advance(std::chrono::milliseconds(800));
        QVERIFY(written(QStringLiteral("Second")));
    }

    // Two notes written one after the other without waiting for the first to be sent: the keys that
    // follow a send at once, at 100 ms a key, or at a person's pace (the next key 100-150 ms after
    // the send) all land in the next note, in either language, sent with Enter or with Add note.
    void composerKeepsWhatIsTypedRightAfterASend_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("button");
        QTest::addColumn<int>("afterSend");
        QTest::addColumn<int>("perKey");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("en, Enter, at once") << "en" << false << 0 << 0 << "Four" << "Five";
        QTest::newRow("en, Enter, 100 ms a key") << "en" << false << 100 << 100 << "Four" << "Five";
        QTest::newRow("es, Enter, a person's pace") << "es" << false << 120 << 150 << "Cuatro" << "Cinco";
        QTest::newRow("es, Add note, at once") << "es" << true << 0 << 0 << "ocho" << "nueve";
        QTest::newRow("en, Add note, a person's pace") << "en" << true << 200 << 130 << "eight" << "nine";
    }
    void composerKeepsWhatIsTypedRightAfterASend() {
        QFETCH(QString, language);
        QFETCH(bool, button);
        QFETCH(int, afterSend);
        QFETCH(int, perKey);
        QFETCH(QString, first);
        QFETCH(QString, second);
        DemoByHand demo(1400, {language});
        NotesPanel *panel = demo.openGroupNotes();
        QVERIFY(panel);
        const auto pause = [&](int ms) {
            if (ms > 0) demo.rig.advance(std::chrono::milliseconds(ms));
            else demo.rig.settle();
        };
        const auto typeAtPace = [&](const QString &text) {
            for (const QChar c : text) {
                QTest::keyClick(demo.window(), c.toLatin1());
                pause(perKey);
            }
        };
        const auto send = [&] {
            if (button) {
                QWidget *press = demo.find(QStringLiteral("notes-composer-send"));
                QVERIFY(press);
                QTest::mouseClick(demo.window(), Qt::LeftButton, {}, demo.at(press));
            } else {
                QTest::keyClick(demo.window(), Qt::Key_Return);
            }
        };
        typeAtPace(first);
        send();
        pause(afterSend);
        typeAtPace(second);
        send();
        demo.rig.advance(std::chrono::seconds(1));
        QStringList posted;
        for (const WorkflowNote &note : panel->notes()->notes())
            if (note.authorUserId() == demo.controller.user()->id() && note.content() != u"Nota sintética de grupo")
                posted << note.content();
        posted.sort();
        QStringList expected{first, second};
        expected.sort();
        QCOMPARE(posted, expected);
        QVERIFY(panel->composerEditor() && !panel->composerEditor()->hasText());
    }

    // The thread opens with the keys in its composer, and Escape there closes it, the text kept
    // as the draft.
    void notesThreadTakesTheKeysAtOnce() {
        DemoByHand demo;
        NotesPanel *panel = demo.openGroupNotes();
        QVERIFY(panel);
        demo.type(QStringLiteral("First thought"));
        demo.rig.advance(std::chrono::seconds(1));
        QVERIFY2(panel->composerEditor() && panel->composerEditor()->html().contains(QStringLiteral("First thought")),
                 qPrintable(panel->composerEditor() ? panel->composerEditor()->html() : QString()));
        demo.key(Qt::Key_Escape);
        demo.rig.advance(std::chrono::seconds(1));
        QVERIFY(!demo.notesPanel());
        QVERIFY(demo.openGroupNotes());
        QVERIFY(demo.notesPanel()->composerEditor()->html().contains(QStringLiteral("First thought")));
    }

    // The focus timer of "Proyecto": a press on its "Log time to" field (on the text or on the
    // arrow) lists the group's tasks, and a session worked on the chosen one is logged to it.
    void focusTimerLogsTimeInTheDemo_data() {
        QTest::addColumn<bool>("onArrow");
        QTest::newRow("press on the text") << false;
        QTest::newRow("press on the arrow") << true;
    }
    void focusTimerLogsTimeInTheDemo() {
        QFETCH(bool, onArrow);
        DemoByHand demo;
        demo.click(demo.find(QStringLiteral("canvas-card-group-1"))->findChild<QWidget *>(QStringLiteral("canvas-card-focus")));
        demo.rig.advance(std::chrono::milliseconds(600));
        demo.click(demo.find(QStringLiteral("focus-timer-open")));
        auto *field = demo.find<MvTextField>(QStringLiteral("timer-task-field"));
        QVERIFY(field);
        if (onArrow) demo.clickAt(field->mapTo(demo.app.get(), QPoint(field->width() - 16, field->height() / 2)));
        else demo.click(field);
        QWidget *options = demo.find(QStringLiteral("timer-task-options"));
        QVERIFY(options && options->isVisible());
        const QList<MvComboRow *> rows = options->findChildren<MvComboRow *>();
        QCOMPARE(rows.size(), 3);
        MvComboRow *first = rows.front();
        const QString title = first->item().label;
        demo.clickAt(first->mapTo(demo.app.get(), first->rect().center()));
        // The chosen task makes a picker of its own.
        QCOMPARE(demo.find<MvTextField>(QStringLiteral("timer-task-field"))->text(), title);
        demo.click(demo.find(QStringLiteral("focus-timer-start")));
        demo.rig.clock.setNow(DateTime::fromMillisecondsSinceEpoch(demo.rig.clock.now().millisecondsSinceEpoch() + 90'000, true));
        demo.rig.advance(std::chrono::seconds(2));
        demo.click(demo.find(QStringLiteral("focus-timer-log")));
        demo.rig.advance(std::chrono::seconds(2));
        std::optional<TaskItem> logged;
        for (const TaskItem &task : demo.controller.tasks())
            if (task.title() == title) logged = task;
        QVERIFY(logged);
        QVERIFY2(logged->timerElapsed().is_number() && logged->timerElapsed().get<double>() >= 90'000,
                 logged->timerElapsed().dump().c_str());
    }

    // The tags row of a task that already has a tag, in a wide tab: its chip shows the whole
    // name and its search field takes the typing.
    void tagsRowSizesFromItsLayout() {
        DemoByHand demo;
        demo.click(demo.find(QStringLiteral("canvas-row-task-1")));
        demo.rig.advance(std::chrono::seconds(1));
        QWidget *field = demo.find(QStringLiteral("tag-field"));
        QVERIFY(field);
        QVERIFY(field->width() > 300);
        QWidget *chip = field->findChild<QWidget *>(QStringLiteral("tag-chip"));
        QVERIFY(chip);
        auto *name = chip->findChild<QLabel *>();
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("Desarrollo"));
        auto *search = demo.find<MvTextField>(QStringLiteral("tag-search"));
        QVERIFY(search);
        QCOMPARE(search->width(), 85);
        demo.click(search);
        demo.type(QStringLiteral("plan"));
        QCOMPARE(search->text(), QStringLiteral("plan"));
        bool listed = false;
        for (SelectionPickerRow *row : demo.app->findChildren<SelectionPickerRow *>(QStringLiteral("tag-row")))
            if (row->isVisibleTo(demo.app.get()) && row->title() == u"Planeación") listed = true;
        QVERIFY(listed);
    }

    // The task dialog's tag list opens in the page under the search box: Escape there closes the
    // list and leaves the dialog open; a second Escape closes the dialog.
    void escapeClosesTheTagListFirst() {
        DemoByHand demo;
        demo.openTask(QStringLiteral("task-1"));
        QPointer<TaskTagPicker> picker = demo.find<TaskTagPicker>(QStringLiteral("task-tags-task-1"));
        QVERIFY(picker);
        demo.click(demo.find<MvTextField>(QStringLiteral("tag-search")));
        demo.type(QStringLiteral("Pl"));
        QVERIFY(picker->isListOpen());
        QVERIFY(picker->list()->isVisible());

        demo.key(Qt::Key_Escape);
        demo.rig.advance(std::chrono::milliseconds(400));
        QVERIFY2(picker && picker->isVisibleTo(demo.app.get()), "Escape closed the dialog with the list");
        QVERIFY(!picker->isListOpen());
        QVERIFY(!picker->list()->isVisible());
        QVERIFY(picker->searchField()->hasFieldFocus());

        demo.key(Qt::Key_Escape);
        demo.rig.advance(std::chrono::milliseconds(600));
        QVERIFY(!demo.find<TaskTagPicker>(QStringLiteral("task-tags-task-1")));
    }

    // A tag picked from the list, by a click on its row or by Enter, leaves the keys in the search
    // box: the next letters typed search again.
    void theTagSearchKeepsTheKeysAfterAPick_data() {
        QTest::addColumn<bool>("byClick");
        QTest::newRow("click on the row") << true;
        QTest::newRow("Enter") << false;
    }
    void theTagSearchKeepsTheKeysAfterAPick() {
        QFETCH(bool, byClick);
        DemoByHand demo;
        demo.openTask(QStringLiteral("task-1"));
        QPointer<TaskTagPicker> picker = demo.find<TaskTagPicker>(QStringLiteral("task-tags-task-1"));
        QVERIFY(picker);
        demo.click(picker->searchField());
        demo.type(QStringLiteral("plan"));
        if (byClick) {
            SelectionPickerRow *row = nullptr;
            for (SelectionPickerRow *r : picker->findChildren<SelectionPickerRow *>(QStringLiteral("tag-row")))
                if (r->isVisibleTo(demo.app.get()) && r->title() == u"Planeación") row = r;
            QVERIFY(row);
            demo.click(row);
        } else {
            demo.key(Qt::Key_Return);
        }
        demo.rig.advance(std::chrono::seconds(1));
        QCOMPARE(demo.task(QStringLiteral("task-1"))->tagIds(), (QStringList{QStringLiteral("tag-1"), QStringLiteral("tag-2")}));
        QCOMPARE(picker->searchField()->text(), QString());
        QVERIFY2(picker->searchField()->hasFieldFocus(),
                 qPrintable(QStringLiteral("the keys went to %1")
                                .arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing"))));
        demo.type(QStringLiteral("des"));
        QCOMPARE(picker->searchField()->text(), QStringLiteral("des"));
    }

    // A subtask's title edited and committed with Enter (or left with Escape): Alt+Down and Alt+Up
    // move that subtask at once, with no click on its grip first.
    void subtaskKeysMoveItRightAfterAnEdit_data() {
        QTest::addColumn<Qt::Key>("leave");
        QTest::newRow("Enter") << Qt::Key_Return;
        QTest::newRow("Escape") << Qt::Key_Escape;
    }
    void subtaskKeysMoveItRightAfterAnEdit() {
        QFETCH(Qt::Key, leave);
        DemoByHand demo;
        demo.openTask(QStringLiteral("task-1"));
        const auto order = [&] {
            QStringList ids;
            for (const Subtask &s : *demo.task(QStringLiteral("task-1"))->subtasks()) ids << s.id();
            return ids;
        };
        QCOMPARE(order(), (QStringList{QStringLiteral("sub-1"), QStringLiteral("sub-2")}));
        demo.click(demo.find(QStringLiteral("subtask-title-sub-1")));
        demo.type(QStringLiteral("x"));
        QTest::keyClick(demo.window(), leave);
        demo.rig.advance(std::chrono::milliseconds(600));
        const QString title = demo.task(QStringLiteral("task-1"))->subtasks()->at(0).title();
        QCOMPARE(title, leave == Qt::Key_Return ? QStringLiteral("Preparar borradorx") : QStringLiteral("Preparar borrador"));

        QTest::keyClick(demo.window(), Qt::Key_Down, Qt::AltModifier);
        demo.rig.advance(std::chrono::milliseconds(600));
        QCOMPARE(demo.task(QStringLiteral("task-1"))->subtasks()->at(1).id(), QStringLiteral("sub-1"));
        QTest::keyClick(demo.window(), Qt::Key_Up, Qt::AltModifier);
        demo.rig.advance(std::chrono::milliseconds(600));
        QCOMPARE(demo.task(QStringLiteral("task-1"))->subtasks()->at(0).id(), QStringLiteral("sub-1"));
    }

    // While a note's editor holds the focus the zoom pill stays in its corner: the note's toolbar
    // sits in the note, not on the window's bottom edge.
    void zoomPillStaysWhileANoteIsWritten() {
        DemoByHand demo;
        QWidget *pill = demo.find(QStringLiteral("ui-zoom-pill"));
        QVERIFY(pill);
        const QPoint before = demo.at(pill);
        NotesPanel *panel = demo.openGroupNotes();
        QVERIFY(panel);
        // Into the composer's text, as a user starts a note.
        QWidget *text = panel->composerEditor()->findChild<QWidget *>(QStringLiteral("note-rich-host"));
        QVERIFY(text);
        demo.clickAt(text->mapTo(demo.app.get(), QPoint(int(NoteRichEditor::kHandleRoom) + 12, text->height() / 2)));
        demo.type(QStringLiteral("abc"));
        demo.rig.advance(std::chrono::seconds(1));
        QVERIFY(panel->composerEditor()->html().contains(QStringLiteral("abc")));
        QCOMPARE(demo.at(pill), before);
    }

    // The New sprint dialog is as tall as its content: nothing to scroll.
    void newSprintDialogFitsItsContent() {
        DemoByHand demo;
        demo.click(demo.find(QStringLiteral("canvas-card-group-1"))->findChild<QWidget *>(QStringLiteral("canvas-card-focus")));
        demo.rig.advance(std::chrono::milliseconds(600));
        demo.click(demo.find(QStringLiteral("focus-create-sprint")));
        demo.rig.advance(std::chrono::milliseconds(600));
        QWidget *card = demo.find(QStringLiteral("entity-form-dialog-card"));
        QVERIFY(card);
        auto *scroll = card->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
    }

    // The demo keeps group credits as they are: the switch looks disabled, says why, and a click
    // changes nothing.
    void creditsSwitchShowsWhyItIsOff() {
        DemoByHand demo;
        demo.click(demo.find(QStringLiteral("canvas-card-group-1"))->findChild<QWidget *>(QStringLiteral("group-menu-button")));
        demo.click(demo.menuRow(QStringLiteral("Group settings")));
        demo.rig.advance(std::chrono::seconds(1));
        auto *toggle = demo.find<MvSwitch>(QStringLiteral("config-credits"));
        QVERIFY(toggle);
        QVERIFY(toggle->graphicsEffect());
        QCOMPARE(labelText(demo.find(QStringLiteral("config-credits-locked"))), QStringLiteral("The demo keeps credits as they are."));
        const bool value = toggle->value();
        demo.click(toggle);
        QCOMPARE(demo.find<MvSwitch>(QStringLiteral("config-credits"))->value(), value);
    }

    // The new-task form's assignee picker: a pick closes it, the chosen person shows by name (in
    // the chip under the field and in the picker opened again), and the next click on "Short
    // description" types there, not into the picker's people search.
    void newTaskAssigneePickerShowsNamesAndCloses() {
        DemoByHand demo;
        demo.click(demo.find(QStringLiteral("canvas-card-group-1"))->findChild<QWidget *>(QStringLiteral("canvas-card-add-task")));
        demo.rig.advance(std::chrono::seconds(1));
        QWidget *picker = demo.find(QStringLiteral("task-form-assignees-picker"));
        QVERIFY(picker);
        demo.click(picker);
        QCOMPARE(demo.openMenus().size(), 1);
        MvComboRow *me = nullptr;
        for (MvComboRow *row : demo.openMenus().first()->findChildren<MvComboRow *>())
            if (row->item().value.toString() == demo.controller.user()->id()) me = row;
        QVERIFY(me);
        const QString name = me->item().label;
        QVERIFY(name != demo.controller.user()->id());
        demo.click(me);
        demo.rig.advance(std::chrono::milliseconds(600));
        QVERIFY2(demo.openMenus().isEmpty(), "the picker stays open after a pick");
        auto *chip = demo.find<MvChip>(QStringLiteral("task-form-assignee-") + demo.controller.user()->id());
        QVERIFY(chip);
        QCOMPARE(chip->semanticsLabel(), name);
        // Its avatar, like everything it holds, inside it.
        for (QWidget *part : chip->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (part->isVisible()) QVERIFY2(chip->rect().contains(part->geometry()), part->metaObject()->className());

        auto *description = demo.find<MvTextField>(QStringLiteral("task-form-description"));
        QVERIFY(description);
        demo.click(description->editor());
        demo.type(QStringLiteral("abc"));
        QCOMPARE(description->text(), QStringLiteral("abc"));

        demo.click(picker);
        QCOMPARE(demo.openMenus().size(), 1);
        auto *chosen = demo.openMenus().first()->findChild<MvChip *>(QStringLiteral("combo-chip-") + demo.controller.user()->id());
        QVERIFY(chosen);
        QCOMPARE(chosen->semanticsLabel(), name);
    }

    // "Add task" on the card of a group shared with the user, who may not add to it, looks off
    // beside the one of an own group, says why on hover, and a click opens no form.
    void addTaskShowsWhyItIsOff() {
        DemoByHand demo;
        QWidget *shared = demo.find(QStringLiteral("canvas-card-group-shared-1"));
        QWidget *own = demo.find(QStringLiteral("canvas-card-group-1"));
        QVERIFY(shared && own);
        QVERIFY(!demo.controller.canCreateTaskIn(QStringLiteral("group-shared-1")));
        auto *refused = shared->findChild<MvPressable *>(QStringLiteral("canvas-card-add-task"));
        auto *allowed = own->findChild<MvPressable *>(QStringLiteral("canvas-card-add-task"));
        QVERIFY(refused && allowed);
        // How far the button's ink stands from its background.
        const auto contrast = [](QWidget *w) {
            const QImage image = w->grab().toImage();
            const QColor ground = image.pixelColor(image.width() - 2, image.height() / 2);
            int most = 0;
            for (int y = 2; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    most = std::max(most, std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                                              std::abs(c.blue() - ground.blue()));
                }
            return most;
        };
        QVERIFY2(contrast(refused) * 4 < contrast(allowed) * 3,
                 qPrintable(QStringLiteral("%1 against %2").arg(contrast(refused)).arg(contrast(allowed))));
        QCOMPARE(refused->toolTip(), QStringLiteral("Your access to this group doesn't allow adding tasks."));
        QVERIFY(allowed->toolTip().isEmpty());

        demo.click(refused);
        demo.rig.advance(std::chrono::milliseconds(600));
        QVERIFY(!demo.find(QStringLiteral("task-form-title")));
        QVERIFY(demo.app->findChildren<MvDialogRoute *>().isEmpty());
        demo.click(allowed);
        demo.rig.advance(std::chrono::milliseconds(600));
        QVERIFY(!demo.app->findChildren<MvDialogRoute *>().isEmpty());
        demo.key(Qt::Key_Escape);
        demo.rig.advance(std::chrono::milliseconds(600));

        // The shared group's board: its columns' "Add task…" off, with the same reason.
        demo.click(shared->findChild<QWidget *>(QStringLiteral("canvas-card-focus")));
        demo.rig.advance(std::chrono::milliseconds(600));
        QList<QWidget *> adds;
        for (QWidget *add : demo.app->findChildren<QWidget *>(QStringLiteral("focus-col-add")))
            if (add->isVisibleTo(demo.app.get())) adds << add;
        QVERIFY(!adds.isEmpty());
        for (QWidget *add : adds) {
            QVERIFY(!add->isEnabled());
            QCOMPARE(add->toolTip(), QStringLiteral("Your access to this group doesn't allow adding tasks."));
        }
    }

    // The schedule dialog opened from a canvas row's menu stands over the canvas blurred: its picture
    // shows the group cards, lighter than the canvas around them, and not the menu that opened it.
    void scheduleDialogBlursTheCanvasBehindIt() {
        DemoByHand demo;
        QWidget *card = demo.find(QStringLiteral("canvas-card-group-2"));
        QWidget *row = demo.find(QStringLiteral("canvas-row-task-1"));
        QVERIFY(card && row);
        const QRect cardBox(card->mapTo(demo.app.get(), QPoint()), card->size());
        demo.click(row, Qt::RightButton);
        MvMenuRow *entry = demo.menuRow(QStringLiteral("Set date…"));
        QVERIFY(entry);
        const QRect menuBox(entry->mapTo(demo.app.get(), QPoint()), entry->size());
        demo.click(entry);
        demo.rig.advance(std::chrono::milliseconds(600));
        auto *sheet = demo.app->findChild<TaskToolSheet *>();
        QVERIFY(sheet && sheet->isVisible());
        const QImage backdrop = sheet->backdrop();
        QVERIFY(!backdrop.isNull());
        const auto grey = [&](QPoint at) { return qGray(backdrop.pixel(sheet->mapFrom(demo.app.get(), at))); };
        const int lit = grey(cardBox.center() + QPoint(0, cardBox.height() / 4));
        const int canvas = grey(QPoint(cardBox.center().x(), cardBox.bottom() + 120));
        QVERIFY2(lit > canvas + 4, qPrintable(QStringLiteral("card %1, canvas %2").arg(lit).arg(canvas)));
        // Where the menu's entry was, below the cards, the canvas shows.
        const int wasMenu = grey(QPoint(menuBox.right() - 20, cardBox.bottom() + 120));
        QVERIFY2(std::abs(wasMenu - canvas) <= 3, qPrintable(QStringLiteral("menu %1, canvas %2").arg(wasMenu).arg(canvas)));
        demo.key(Qt::Key_Escape);
    }

    // Flashcards: a group chosen from the select brings "Create deck" without moving "Edit decks";
    // the deck form's name takes Enter as "Save".
    void aDeckIsMadeFromItsNameWithEnter() {
        DemoByHand demo;
        demo.click(demo.find(QStringLiteral("nav-link-%1").arg(WorkspaceView::flashcards)));
        demo.rig.advance(std::chrono::milliseconds(600));
        QWidget *edit = demo.find(QStringLiteral("flashcards-edit-decks"));
        QVERIFY(edit);
        QVERIFY(!demo.find(QStringLiteral("flashcards-create-deck")));
        const QRect before(demo.at(edit), edit->size());
        demo.click(demo.find(QStringLiteral("flashcards-group"))->findChild<QWidget *>(QStringLiteral("mv-select-field")));
        demo.click(demo.menuRow(QStringLiteral("Proyecto ejemplo")));
        demo.rig.advance(std::chrono::milliseconds(600));
        QWidget *create = demo.find(QStringLiteral("flashcards-create-deck"));
        QVERIFY(create);
        edit = demo.find(QStringLiteral("flashcards-edit-decks"));
        QCOMPARE(QRect(demo.at(edit), edit->size()), before);

        const int decks = int(demo.controller.flashcardDecks().size());
        demo.click(create);
        demo.rig.advance(std::chrono::milliseconds(600));
        auto *name = demo.find<MvTextField>(QStringLiteral("flashcards-deck-name"));
        QVERIFY(name && name->hasFieldFocus());
        demo.type(QStringLiteral("Verbos"));
        demo.key(Qt::Key_Return);
        demo.rig.advance(std::chrono::seconds(1));
        QCOMPARE(int(demo.controller.flashcardDecks().size()), decks + 1);
        bool made = false;
        for (const FlashcardDeck &deck : demo.controller.flashcardDecks()) made = made || deck.title() == u"Verbos";
        QVERIFY(made);
        QVERIFY(!demo.find(QStringLiteral("flashcards-deck-form")));
    }

    // "Proyecto" holds a task with two subtasks (one done), an open task and a completed one: the
    // canvas, the focus board and Flow all show the same figure for it.
    void oneProgressForAGroupOnEveryScreen() {
        DemoByHand demo;
        const CanvasGroupProgress expected = canvasGroupProgress(QStringLiteral("group-1"), demo.controller.tasks());
        QCOMPARE(expected.percent, 50);
        const QString percent = QStringLiteral("%1%").arg(expected.percent);

        QWidget *card = demo.find(QStringLiteral("canvas-card-group-1"));
        QVERIFY(card);
        QWidget *progress = card->findChild<QWidget *>(QStringLiteral("canvas-card-progress"));
        QVERIFY(progress);
        QStringList shown;
        for (MvTextLabel *label : progress->findChildren<MvTextLabel *>()) shown << label->text();
        QCOMPARE(shown, QStringList{percent});

        demo.click(demo.find(QStringLiteral("nav-link-%1").arg(WorkspaceView::flow)));
        demo.rig.advance(std::chrono::seconds(2));
        QWidget *flow = demo.find(QStringLiteral("workflow-progress-group-group-1"));
        QVERIFY(flow);
        const QString flowText = labelText(flow->findChild<QWidget *>(QStringLiteral("workflow-progress-label")));
        QVERIFY2(flowText.endsWith(percent), qPrintable(flowText));

        demo.click(demo.find(QStringLiteral("nav-link-%1").arg(WorkspaceView::canvas)));
        demo.click(demo.find(QStringLiteral("canvas-card-group-1"))->findChild<QWidget *>(QStringLiteral("canvas-card-focus")));
        demo.rig.advance(std::chrono::milliseconds(600));
        QCOMPARE(labelText(demo.find(QStringLiteral("focus-side-percent"))), percent);
        // Its line still counts the tasks: one of the three is completed.
        QCOMPARE(labelText(demo.find(QStringLiteral("focus-side-completed"))), QStringLiteral("1 of 3 tasks completed"));
    }
};

QTEST_MAIN(TestDemoByHand)
#include "tst_demo_by_hand.moc"
