// The contact autocomplete field: one request per pause, late answers dropped, the "use this
// address" row, the keys of the panel; the avatar's address and decoding limits.

#include "app/core/shared_completion.h"
#include "app/presentation/task_tools/contact_autocomplete_field.h"
#include "app/ui/mv_text_field.h"

#include "ui/ui_test_env.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The address book: each call is recorded and answered when the test says so.
struct Book {
    // Holds one lookup. The answer shares its state with the copy that ask() awaits, so completing
    // it from here resumes that lookup.
    struct Call {
        QString query;
        int limit;
        SharedCompletion<std::vector<ContactSuggestion>> answer;
    };
    // In the order the lookups were made: calls[1] is the second request, even when the test
    // answers it first or leaves calls[0] open.
    std::vector<Call> calls;
};

// The book and the query are taken by value, so the coroutine frame owns them for as long as it
// waits. The call is recorded before the wait, which lets a test inspect a lookup that has no
// answer yet.
QCoro::Task<std::vector<ContactSuggestion>> ask(std::shared_ptr<Book> book, QString query, int limit) {
    SharedCompletion<std::vector<ContactSuggestion>> answer;
    book->calls.push_back({query, limit, answer});
    co_return co_await answer;
}

// Three shapes of contact: an address in mixed case, a plain one, and one with a null id and an
// empty name, which the panel shows as a pending invitation. Tests rely on this order, for example
// people()[1] is Mario.
std::vector<ContactSuggestion> people() {
    std::vector<ContactSuggestion> out;
    for (const Json &row : {Json{{"id", "u2"}, {"name", "Mar Gil"}, {"email", "Mar@Example.com"}},
                            Json{{"id", "u3"}, {"name", "Mario Paz"}, {"email", "mario@example.com"}},
                            Json{{"id", nullptr}, {"name", ""}, {"email", "marta@example.com"}}})
        out.push_back(ContactSuggestion::fromJson(row));
    return out;
}

} // namespace

class TestContactAutocomplete : public QObject {
    Q_OBJECT

    std::unique_ptr<UiTestEnv> t;
    // New for each test, so call indexes start at 0 every time.
    std::shared_ptr<Book> book;
    // The controller and the field below get the root widget as parent; the test never deletes
    // them, and the pointers must not be used after cleanup().
    MvTextController *text = nullptr;
    ContactAutocompleteField *field = nullptr;
    // Filled by the field's callbacks; comparing whole lists also catches a callback that fires
    // once too often.
    QStringList submitted;
    QStringList changed;
    QList<bool> opens;

    // Replaces the whole text in one step, not key by key. Settling lets the field react but does
    // not use up the pause before a lookup; only advanceMs() does that.
    void type(const QString &value) {
        text->setText(value);
        t->settle();
    }
    // Reads the rows from their object names. The prefix is 19 characters long, so what is left is
    // the address, or "use" for the row that takes the typed address. The title and subtitle
    // labels share the prefix and are filtered out, so a test address must not contain "title".
    QStringList rowNames() const {
        QStringList names;
        for (QWidget *w : field->panel()->findChildren<QWidget *>()) {
            if (w->objectName().startsWith(QStringLiteral("contact-suggestion-")) && !w->objectName().contains("title") &&
                !w->objectName().contains("subtitle"))
                names << w->objectName().mid(19);
        }
        return names;
    }
    // Keys go to the inner line edit, which holds the focus, so they take the same way as a user's
    // typing.
    void key(int k) {
        QTest::keyClick(field->field()->lineEdit(), Qt::Key(k));
        t->settle();
    }

private slots:
    void init() {
        t = std::make_unique<UiTestEnv>(QSize(600, 500));
        book = std::make_shared<Book>();
        text = new MvTextController(QString(), t->root.get());
        submitted.clear();
        changed.clear();
        opens.clear();
        ContactAutocompleteField::Options options;
        // The lambda holds its own reference to the book, so it does not depend on the fixture's
        // member.
        std::shared_ptr<Book> b = book;
        options.suggestions = [b](QString query, int limit) { return ask(b, std::move(query), limit); };
        options.textController = text;
        options.label = QStringLiteral("Person's email");
        options.onSubmitted = [this](const QString &s) { submitted << s; };
        options.onChanged = [this](const QString &s) { changed << s; };
        options.onOpenChanged = [this](bool open) { opens << open; };
        field = new ContactAutocompleteField(options, t->root.get());
        field->setGeometry(10, 10, 400, 400);
        QVERIFY(t->showRoot());
        t->root->activateWindow();
        // A line edit gets the focus only in an active window; without this wait the key and focus
        // tests would depend on timing.
        QVERIFY(QTest::qWaitForWindowActive(t->root.get()));
        field->field()->lineEdit()->setFocus();
        t->settle();
    }
    void cleanup() { t.reset(); }

    // Each change restarts the 200 ms pause. The text changes at 0, 100 and 200 ms, so nothing is
    // asked up to 399 ms and one request, for the last text, leaves at 400 ms.
    void oneRequestPerPause() {
        type("m");
        t->advanceMs(100);
        type("ma");
        t->advanceMs(100);
        type("mar");
        t->advanceMs(199);
        QVERIFY(book->calls.empty());
        t->advanceMs(1);
        QCOMPARE(book->calls.size(), size_t(1));
        QCOMPARE(book->calls[0].query, QStringLiteral("mar"));
        QCOMPARE(book->calls[0].limit, 8);
        book->calls[0].answer.complete(people());
        t->settle();
        QVERIFY(field->isOpen());
        QCOMPARE(rowNames(), (QStringList{"Mar@Example.com", "mario@example.com", "marta@example.com"}));
        // Opening is reported once, although typing, asking and answering all happened before it.
        QCOMPARE(opens, (QList<bool>{true}));
        auto *pending = field->panel()->findChild<QWidget *>("contact-suggestion-marta@example.com");
        QVERIFY(pending->findChild<QLabel *>("contact-suggestion-subtitle"));
        QCOMPARE(pending->findChild<QLabel *>("contact-suggestion-subtitle")->text(), QStringLiteral("Pending invitation"));
    }

    // Both lookups are open at once when the answer for "mar" arrives. The text is already "mari",
    // so that answer must neither open the panel nor fill it.
    void lateAnswersAndBlankText() {
        type("mar");
        t->advanceMs(200);
        type("mari");
        t->advanceMs(200);
        QCOMPARE(book->calls.size(), size_t(2));
        book->calls[0].answer.complete(people()); // for "mar": too late
        t->settle();
        QVERIFY(!field->isOpen());
        book->calls[1].answer.complete({people()[1]});
        t->settle();
        QCOMPARE(rowNames(), QStringList{"mario@example.com"});

        // Blank text closes the panel and asks nothing, even after 500 ms, well past the pause.
        type("   ");
        t->advanceMs(500);
        QCOMPARE(book->calls.size(), size_t(2));
        QVERIFY(!field->isOpen());
    }

    void useAddressRow() {
        // A suggestion with the same address in another case hides the row.
        type("mar@example.com");
        t->advanceMs(200);
        book->calls[0].answer.complete({people()[0]});
        t->settle();
        QCOMPARE(rowNames(), QStringList{"Mar@Example.com"});
        QVERIFY(!field->useEmail());

        type("new@example.com");
        QVERIFY(field->isOpen()); // offered before any answer
        t->advanceMs(200);
        // Mario's address differs from the typed one, so the "use" row stays, below the
        // suggestions.
        book->calls[1].answer.complete({people()[1]});
        t->settle();
        QCOMPARE(rowNames(), (QStringList{"mario@example.com", "use"}));

        // A failed lookup still offers the address.
        type("other@example.com");
        t->advanceMs(200);
        // The exception comes out of the await in ask(). The field has to absorb it and also drop
        // Mario's row from the previous answer.
        book->calls[2].answer.completeWith(std::runtime_error("down"));
        t->settle();
        QCOMPARE(rowNames(), QStringList{"use"});
    }

    void keys() {
        type("mar");
        t->advanceMs(200);
        book->calls[0].answer.complete(people());
        t->settle();
        key(Qt::Key_Escape);
        QVERIFY(!field->isOpen());
        key(Qt::Key_Down);
        QVERIFY(field->isOpen());
        // Down on a closed panel opens it again with the first row highlighted, without a new
        // lookup; Up then stays at 0 and does not wrap.
        QCOMPARE(field->highlight(), 0);
        key(Qt::Key_Up);
        QCOMPARE(field->highlight(), 0);
        key(Qt::Key_Escape);
        key(Qt::Key_Down);
        key(Qt::Key_Escape);
        // Up from no highlight goes to the last row; Down on the last row stays.
        type("mar ");
        t->advanceMs(200);
        // The trailing space makes it a new text, so a second lookup runs and its answer starts
        // without a highlight.
        book->calls[1].answer.complete(people());
        t->settle();
        key(Qt::Key_Up);
        QCOMPARE(field->highlight(), 2);
        key(Qt::Key_Down);
        QCOMPARE(field->highlight(), 2);
        // Enter on a row fills the field and does not submit.
        key(Qt::Key_Up);
        // Up moved the highlight from row 2 to row 1, so Enter takes Mario's address.
        key(Qt::Key_Return);
        QCOMPARE(text->text(), QStringLiteral("mario@example.com"));
        QCOMPARE(changed, (QStringList{"mar", "mar ", "mario@example.com"}));
        QVERIFY(submitted.isEmpty());
        QVERIFY(!field->isOpen());
        // Enter without a highlight closes the panel and submits.
        key(Qt::Key_Return);
        // Choosing a row cleared the highlight, so this second Enter submits, and exactly once.
        QCOMPARE(submitted, QStringList{"mario@example.com"});
    }

    void focusAndDisabled() {
        type("mar");
        t->advanceMs(200);
        book->calls[0].answer.complete(people());
        t->settle();
        QVERIFY(field->isOpen());
        // A second line edit in the same window takes the focus away while the window stays
        // active.
        auto *other = new QLineEdit(t->root.get());
        other->show();
        other->setFocus();
        t->settle();
        QVERIFY(!field->isOpen());
        field->field()->lineEdit()->setFocus();
        t->settle();
        // No time passes and no answer is given here, so the panel reopens with the suggestions it
        // already had.
        QVERIFY(field->isOpen());
        field->setFieldEnabled(false);
        t->settle();
        QVERIFY(!field->isOpen());
    }

    void avatarLimits() {
        QVERIFY(ContactAvatar::pictureUrl(ContactSuggestion(std::nullopt, "A", "a@x.com", "https://x.com/a.png")));
        QVERIFY(ContactAvatar::pictureUrl(ContactSuggestion(std::nullopt, "A", "a@x.com", "http://x.com/a.png")));
        // Only http and https addresses count as pictures; other schemes give no address to load.
        QVERIFY(!ContactAvatar::pictureUrl(ContactSuggestion(std::nullopt, "A", "a@x.com", "file:///etc/passwd")));
        QVERIFY(!ContactAvatar::pictureUrl(ContactSuggestion(std::nullopt, "A", "a@x.com", "javascript:alert(1)")));

        auto png = [](QSize size) {
            QImage image(size, QImage::Format_ARGB32);
            image.fill(Qt::red);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return bytes;
        };
        const QImage small = ContactAvatar::decodePicture(png(QSize(64, 32)), 28);
        QVERIFY(!small.isNull());
        QCOMPARE(small.height(), 28);
        // A valid image only one pixel too wide and 4 pixels high: the limit holds for a single
        // side, not just for the total area.
        QVERIFY(ContactAvatar::decodePicture(png(QSize(ContactAvatar::maxPixels + 1, 4)), 28).isNull());
        QVERIFY(ContactAvatar::decodePicture(QByteArray("not an image"), 28).isNull());
    }
};

// Widgets need a full QApplication, which this main creates.
QTEST_MAIN(TestContactAutocomplete)
#include "tst_contact_autocomplete.moc"
