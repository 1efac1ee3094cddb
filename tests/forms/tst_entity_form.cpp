/*
 * Runs entity forms over a demo controller, as plain widgets, in a dialog and inline, and checks
 * what becomes of the typed text: kept as a draft, restored, dropped or submitted. The tests share
 * one pattern: build a rig, open a form from groupOptions, type through the field's inner editor,
 * settle so that pending work runs, then look at the form, the stored draft and the recorded
 * submit. A Submitted record stands in for the real write, so no submit here changes a group.
 * Drafts are looked up by kind and entity key, with the field named inside the draft, which is why
 * two fields of one group can get in each other's way.
 */
#include "forms_rig.h"

#include "app/l10n/localization.h"
#include "app/presentation/forms/entity_form.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_text_field.h"

#include <QFocusEvent>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

const QString kGroup = QStringLiteral("group-1");

// What the form handed to onSubmit. The test and the submit callback share it through a
// shared_ptr, so it outlives whichever of them ends first.
struct Submitted {
    int calls = 0;
    QString value;
    Json base;
    // The result the form gets back from its submit; true stands for a write that succeeded.
    bool answer = true;
};

// A coroutine, so its parameters are taken by value: the copies live in the coroutine frame and
// stay valid if it is still unfinished when the caller's own objects are gone.
QCoro::Task<bool> recordSubmit(std::shared_ptr<Submitted> out, QString value, Json base) {
    ++out->calls;
    out->value = value;
    out->base = base;
    co_return out->answer;
}

// The options most tests start from: one group, with label deciding which of its fields the form
// edits. Tests that need another key, look or close callback change the returned copy.
EntityFormOptions groupOptions(ZidurezController *controller, const QString &label, const QString &initial,
                               std::shared_ptr<Submitted> submitted) {
    EntityFormOptions options;
    options.controller = controller;
    options.kind = QStringLiteral("group");
    options.entityKey = kGroup;
    options.heading = [] { return QStringLiteral("Edit title"); };
    options.label = [label] { return label; };
    options.initialValue = initial;
    // The base a form starts with when no draft is restored. Its title is "Old", so it can be told
    // apart from a base that came with a stored draft.
    options.base = Json{{"id", "group-1"}, {"title", "Old"}};
    options.onSubmit = [submitted](QString value, Json base) { return recordSubmit(submitted, value, base); };
    return options;
}

// Waits for the controller's answer and returns the draft under kGroup, whichever field it belongs
// to; empty when there is none. Drafts under another key, such as "create", are not seen here.
std::optional<Json> storedDraft(FormsRig &rig) {
    auto read = rig.controller->getEntityFormDraft(QStringLiteral("group"), kGroup);
    return waitResult(read);
}

// Keys and focus events have to go to the widget inside the text field, not to the field itself.
// The form must already contain its input, as the lookup is not checked for null.
QWidget *editorOf(EntityForm *form) {
    return form->findChild<MvTextField *>(QStringLiteral("entity-form-input"))->editor();
}

// Replaces the field's text by typing, as a user would.
void type(EntityForm *form, const QString &text) {
    QWidget *editor = editorOf(form);
    editor->setFocus();
    // Select all and delete first, so the result is exactly the given text and not an addition to
    // the old one. With an empty text the work ends there and the field stays empty.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    if (!text.isEmpty())
        QTest::keyClicks(editor, text);
}

} // namespace

// Every test function builds its own rig, and Qt Test calls the function again for each data row,
// so a row never works with the controller or window of the one before.
class TestEntityForm : public QObject {
    Q_OBJECT

private slots:
    // A draft stored under a label of one language is the same field's draft for the form in the
    // other language: the field id travels, not the label.
    void draftFollowsTheFieldAcrossLanguages_data() {
        QTest::addColumn<QString>("storedField");
        QTest::addColumn<QString>("openLabel");
        QTest::addColumn<bool>("restored");
        // The draft names its field by the Spanish title label and the form opens with the English
        // one; both mean the title, so "Typed" replaces "Old".
        QTest::newRow("old Spanish label, English form") << "Título del grupo" << "Group title" << true;
        QTest::newRow("old English label, Spanish form") << "Group description" << "Descripción del grupo" << true;
        QTest::newRow("field id, Spanish form") << "title" << "Título del grupo" << true;
        // Same group but another field: the draft must not land in the title, so the form keeps
        // "Old" and reports the other field's draft.
        QTest::newRow("description draft, title form") << "Descripción del grupo" << "Group title" << false;
    }
    void draftFollowsTheFieldAcrossLanguages() {
        QFETCH(QString, storedField);
        QFETCH(QString, openLabel);
        QFETCH(bool, restored);
        FormsRig rig;
        // Differs on purpose from the "Old" title in groupOptions: after a restore the working
        // base must be the one saved with the draft, not the one passed in the options.
        const Json base = {{"id", "group-1"}, {"title", "Server"}};
        QVERIFY(waitResult(rig.controller->saveEntityFormDraft(
            QStringLiteral("group"), kGroup, Json{{"field", toStdString(storedField)}, {"value", "Typed"}}, base)));
        auto submitted = std::make_shared<Submitted>();
        auto *form = new EntityForm(groupOptions(rig.controller.get(), openLabel, QStringLiteral("Old"), submitted),
                                    rig.env.root.get());
        form->show();
        rig.env.settle();
        QVERIFY(!form->isLoading());
        // A found draft is either restored or reported as another field's, so this flag is the
        // opposite of restored in each row.
        QCOMPARE(form->hasOtherFieldDraft(), !restored);
        QCOMPARE(form->text(), restored ? QStringLiteral("Typed") : QStringLiteral("Old"));
        QCOMPARE(form->isDirty(), restored);
        if (restored)
            QCOMPARE(jsonText(form->workingBase()), jsonText(base));
        // Another field's draft: nothing can be typed or saved, and Cancel closes without asking.
        auto *input = form->findChild<MvTextField *>(QStringLiteral("entity-form-input"));
        QCOMPARE(input->isFieldEnabled(), restored);
        QCOMPARE(form->findChild<MvPressable *>(QStringLiteral("entity-form-primary"))->isActive(), restored);
        // The notice is looked up without a null check: it has to exist in both cases and differ
        // only in being visible.
        QVERIFY(form->findChild<QWidget *>(QStringLiteral("entity-form-other-draft"))->isVisible() != restored);
        delete form;
    }

    // Typing and going back to the initial text leaves no draft behind, so the group's other field
    // opens free.
    void revertedTypingDiscardsTheDraft() {
        FormsRig rig;
        auto submitted = std::make_shared<Submitted>();
        auto *title = new EntityForm(groupOptions(rig.controller.get(), QStringLiteral("Group title"),
                                                  QStringLiteral("Old"), submitted),
                                     rig.env.root.get());
        title->show();
        rig.env.settle();
        // One letter more than the initial "Old", so a single Backspace brings the initial text
        // back.
        type(title, QStringLiteral("Olde"));
        rig.env.settle();
        // Shows that a draft really was stored; without this, its absence further down would prove
        // nothing.
        QVERIFY(storedDraft(rig));
        QTest::keyClick(editorOf(title), Qt::Key_Backspace);
        rig.env.settle();
        QVERIFY(!title->isDirty());
        QVERIFY(!title->draftSaveFailed());
        // Being unchanged is not enough: the draft already stored has to be removed from the
        // controller too.
        QVERIFY(!storedDraft(rig));
        delete title;

        // Same kind and key as the title form, so a draft left over from it would show up here as
        // another field's and lock the input.
        auto *description = new EntityForm(groupOptions(rig.controller.get(), QStringLiteral("Group description"),
                                                        QString(), submitted),
                                           rig.env.root.get());
        description->show();
        rig.env.settle();
        QVERIFY(!description->hasOtherFieldDraft());
        QVERIFY(description->findChild<MvTextField *>(QStringLiteral("entity-form-input"))->isFieldEnabled());
        delete description;
    }

    // The primary button submits the trimmed text with the working base; a title of spaces cannot be
    // submitted, an empty description can.
    void submitRules_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("value");
        QTest::newRow("title trimmed") << "Group title" << "  New name  " << true << "New name";
        // Three spaces trim to nothing, which a title does not accept: no call, and the form stays
        // open. The value column is not read for this row.
        QTest::newRow("title of spaces") << "Group title" << "   " << false << "";
        // type() with an empty text clears "Old", so the form holds a real change whose value is
        // the empty string.
        QTest::newRow("empty description") << "Group description" << "" << true << "";
    }
    void submitRules() {
        QFETCH(QString, label);
        QFETCH(QString, typed);
        QFETCH(bool, written);
        QFETCH(QString, value);
        FormsRig rig;
        auto submitted = std::make_shared<Submitted>();
        const QString initial = QStringLiteral("Old");
        auto *form = new EntityForm(groupOptions(rig.controller.get(), label, initial, submitted), rig.env.root.get());
        bool closed = false;
        // The form is not in a dialog here, so its finished signal is what tells that it closed.
        QObject::connect(form, &EntityForm::finished, [&closed] { closed = true; });
        form->show();
        rig.env.settle();
        type(form, typed);
        rig.env.settle();
        // Called directly and not through the primary button, so the title of spaces has to be
        // turned down by the form itself, not just by a disabled button.
        form->submit();
        rig.env.settle();
        QCOMPARE(submitted->calls, written ? 1 : 0);
        QCOMPARE(closed, written);
        if (written) {
            QCOMPARE(submitted->value, value);
            // The id shows that the base travelled with the value.
            QCOMPARE(submitted->base["id"].get<std::string>(), std::string("group-1"));
        }
        delete form;
    }

    // In a dialog, Escape on unsaved changes asks; "Close and keep" leaves the draft, "Discard" drops
    // it; Escape on an unchanged form closes at once.
    void dialogAsksBeforeClosing_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("draftKept");
        QTest::newRow("close and keep") << "keep" << true;
        QTest::newRow("discard") << "discard" << false;
    }
    void dialogAsksBeforeClosing() {
        QFETCH(QString, answer);
        QFETCH(bool, draftKept);
        FormsRig rig;
        auto submitted = std::make_shared<Submitted>();
        // The returned task is kept so that isReady() can tell whether the dialog has ended.
        auto showing = showEntityFormDialog(rig.env.root.get(), groupOptions(rig.controller.get(),
                                                                             QStringLiteral("Group title"),
                                                                             QStringLiteral("Old"), submitted));
        rig.env.advanceMs(400);
        auto *form = rig.find<EntityForm>(QStringLiteral("entity-form"));
        QVERIFY(form);
        type(form, QStringLiteral("Changed"));
        rig.env.settle();
        // Taken before Escape, so the check below looks at the form's own dialog and not at the
        // question that opens over it.
        auto *route = MvDialogRoute::of(form);
        QTest::keyClick(editorOf(form), Qt::Key_Escape);
        rig.env.advanceMs(400);
        QVERIFY(!route->isPopped());
        QVERIFY(rig.find<QWidget>(QStringLiteral("entity-form-changes")));
        // The answer column completes the button's name: "keep" presses entity-form-changes-keep.
        // press() returns false for a missing or disabled button, so this also checks that the
        // answer is offered.
        QVERIFY(rig.press(QStringLiteral("entity-form-changes-") + answer));
        rig.env.advanceMs(400);
        QVERIFY(showing.isReady());
        QCOMPARE(storedDraft(rig).has_value(), draftKept);
        // Neither answer may write the group, not even the one that keeps the text.
        QCOMPARE(submitted->calls, 0);
    }

    // A dialog form typed in Spanish and torn down without being closed (its window went away)
    // keeps what was typed: the same form opened in English finds the draft.
    void dialogDraftSurvivesTeardownAcrossLanguages_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("initial");
        QTest::newRow("existing group") << kGroup << "Old";
        // A group that does not exist yet has no id of its own; its draft goes under the key
        // "create" and its initial text is empty.
        QTest::newRow("new group") << "create" << "";
    }
    void dialogDraftSurvivesTeardownAcrossLanguages() {
        QFETCH(QString, key);
        QFETCH(QString, initial);
        FormsRig rig;
        auto submitted = std::make_shared<Submitted>();
        // Opens the dialog with the row's key in place of kGroup and returns its form, or null if
        // none appeared. The task is dropped on return, and the dialog is used after that.
        const auto open = [&](const QString &label) {
            EntityFormOptions options = groupOptions(rig.controller.get(), label, initial, submitted);
            options.entityKey = key;
            auto showing = showEntityFormDialog(rig.env.root.get(), std::move(options));
            rig.env.advanceMs(400);
            return rig.find<EntityForm>(QStringLiteral("entity-form"));
        };
        {
            // Lives in its own block, so the Spanish localization is gone before the English one
            // is made.
            Localization spanish(QStringList{QStringLiteral("es")});
            QVERIFY(spanish.apply());
            EntityForm *form = open(QStringLiteral("Título del grupo"));
            QVERIFY(form);
            type(form, QStringLiteral("Escrito"));
            rig.env.settle();
            // Destroys the dialog without Escape or a button, so no question is asked and no
            // answer can save the draft. The form goes with its route, so its pointer must not be
            // used after this.
            delete MvDialogRoute::of(form);
            rig.env.settle();
            QVERIFY(!rig.find<EntityForm>(QStringLiteral("entity-form")));
        }
        Localization english(QStringList{QStringLiteral("en")});
        QVERIFY(english.apply());
        EntityForm *again = open(QStringLiteral("Group title"));
        QVERIFY(again);
        rig.env.settle();
        QCOMPARE(again->text(), QStringLiteral("Escrito"));
        // "Escrito" differs from the initial text in both rows, "Old" and empty, so the restored
        // form counts as changed.
        QVERIFY(again->isDirty());
        QCOMPARE(submitted->calls, 0);
    }

    // The dialog is modal: a press beside its card, unchanged or typed in, leaves it open.
    void aPressBesideTheDialogLeavesItOpen_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("unchanged") << "";
        QTest::newRow("typed in") << "Changed";
    }
    void aPressBesideTheDialogLeavesItOpen() {
        QFETCH(QString, typed);
        FormsRig rig;
        auto submitted = std::make_shared<Submitted>();
        auto showing = showEntityFormDialog(rig.env.root.get(), groupOptions(rig.controller.get(),
                                                                             QStringLiteral("Group title"),
                                                                             QStringLiteral("Old"), submitted));
        rig.env.advanceMs(400);
        auto *form = rig.find<EntityForm>(QStringLiteral("entity-form"));
        QVERIFY(form);
        // An empty text means "leave the form alone" here; calling type() with it would clear the
        // field and make the form changed.
        if (!typed.isEmpty()) type(form, typed);
        rig.env.settle();
        QWidget *card = rig.find<QWidget>(QStringLiteral("entity-form-dialog-card"));
        QVERIFY(card);
        // 12 px above the middle of the card's top edge, in the root's coordinates: for a card 400
        // px wide, the card's own point (200, -12).
        const QPoint beside = card->mapTo(rig.env.root.get(), QPoint(card->width() / 2, -12));
        // geometry() is in the coordinates of the card's parent, so the point is mapped there
        // first. This guards the test itself: a click that hit the card would also leave the
        // dialog open.
        QVERIFY(!card->geometry().contains(card->parentWidget()->mapFrom(rig.env.root.get(), beside)));
        // Sent to the window and not to a chosen widget, so Qt picks the receiver by position, as
        // for a real press.
        QTest::mouseClick(rig.env.root->windowHandle(), Qt::LeftButton, Qt::NoModifier, beside);
        rig.env.advanceMs(400);
        QVERIFY(!showing.isReady());
        QVERIFY(!MvDialogRoute::of(form)->isPopped());
        QVERIFY(!rig.find<QWidget>(QStringLiteral("entity-form-changes")));
        QCOMPARE(submitted->calls, 0);
    }

    // Cancel on a changed form asks, and the "stay" answer calls the closing off: the dialog's
    // task is still pending, the form no longer counts as closing, and it can be edited and closed
    // again afterwards.
    void dialogStaysWhenTheAnswerIsKeepEditing() {
        FormsRig rig;
        auto submitted = std::make_shared<Submitted>();
        auto showing = showEntityFormDialog(rig.env.root.get(), groupOptions(rig.controller.get(),
                                                                             QStringLiteral("Group title"),
                                                                             QStringLiteral("Old"), submitted));
        rig.env.advanceMs(400);
        auto *form = rig.find<EntityForm>(QStringLiteral("entity-form"));
        type(form, QStringLiteral("Changed"));
        rig.env.settle();
        QVERIFY(rig.press(QStringLiteral("entity-form-cancel")));
        QVERIFY(rig.press(QStringLiteral("entity-form-changes-stay")));
        QVERIFY(!showing.isReady());
        QVERIFY(!form->isClosing());
        // Unchanged again: the close icon closes without a question.
        type(form, QStringLiteral("Old"));
        rig.env.settle();
        QVERIFY(rig.press(QStringLiteral("entity-form-close")));
        rig.env.advanceMs(400);
        QVERIFY(showing.isReady());
    }

    // Inline: Escape closes and keeps the draft, which the next edit of the field restores; leaving a
    // changed field submits it.
    void inlineEscapeKeepsAndBlurSubmits() {
        FormsRig rig;
        auto submitted = std::make_shared<Submitted>();
        int closes = 0;
        EntityFormOptions options =
            groupOptions(rig.controller.get(), QStringLiteral("Group title"), QStringLiteral("Old"), submitted);
        // The same options serve both forms below, so closes and submitted count over the two of
        // them.
        options.inlineLook = true;
        options.onClose = [&closes] { ++closes; };
        auto *form = new EntityForm(options, rig.env.root.get());
        form->show();
        rig.env.settle();
        type(form, QStringLiteral("Inline"));
        rig.env.settle();
        QTest::keyClick(editorOf(form), Qt::Key_Escape);
        rig.env.settle();
        QCOMPARE(closes, 1);
        QCOMPARE(submitted->calls, 0);
        delete form;

        auto *again = new EntityForm(options, rig.env.root.get());
        again->show();
        rig.env.settle();
        // The options still say "Old", so this text can only have come from the draft that Escape
        // kept.
        QCOMPARE(again->text(), QStringLiteral("Inline"));
        // The window losing its activation (it closes, another application comes up) is not leaving
        // the field and writes nothing.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        // Sent straight to the editor, so the focus reason is chosen exactly; it is the one thing
        // that differs between this event and the next.
        QCoreApplication::sendEvent(editorOf(again), &away);
        rig.env.settle();
        QCOMPARE(submitted->calls, 0);
        // Leaving the field (focus going elsewhere) submits it.
        QFocusEvent leave(QEvent::FocusOut, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(editorOf(again), &leave);
        rig.env.settle();
        QCOMPARE(submitted->calls, 1);
        QCOMPARE(submitted->value, QStringLiteral("Inline"));
        // One close from Escape on the first form and one from the submit on this form.
        QCOMPARE(closes, 2);
        delete again;
    }

    // Without the right to keep a draft for the key, nothing can be edited and closing asks nothing.
    void noAccess() {
        FormsRig rig;
        auto submitted = std::make_shared<Submitted>();
        EntityFormOptions options =
            groupOptions(rig.controller.get(), QStringLiteral("Group title"), QStringLiteral("Old"), submitted);
        // A key the demo workspace has no group for, so the controller grants no draft for it.
        options.entityKey = QStringLiteral("no-such-group");
        options.card = true;
        int closes = 0;
        options.onClose = [&closes] { ++closes; };
        auto *form = new EntityForm(options, rig.env.root.get());
        form->show();
        rig.env.settle();
        QVERIFY(form->findChild<QWidget *>(QStringLiteral("entity-form-no-access"))->isVisible());
        QVERIFY(!form->findChild<QWidget *>(QStringLiteral("entity-form-primary"))->isVisible());
        // Cancel has to stay active while editing is barred, or the form could not be left. The
        // single close right after it shows that no question came first.
        QVERIFY(rig.press(QStringLiteral("entity-form-cancel")));
        QCOMPARE(closes, 1);
        delete form;
    }
};

// Lets a caller run these tests from its own main and returns the result of qExec, which is 0 when
// all pass. The application object must exist before the call, since the tests create widgets.
int runEntityFormTests(int argc, char **argv) {
    TestEntityForm tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_entity_form.moc"
