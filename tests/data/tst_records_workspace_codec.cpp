// The snapshot map of a whole workspace: exact round trips, defaults of stored tasks, damaged maps.
#include "app/core/errors.h"
#include "app/data/workspace_codec.h"
#include "app/features/crm_records.h"
#include "app/features/history_repository.h"
#include "app/models/task_document.h"
#include "store_queue_support.h"

#include <QTest>

using namespace zidurez;

namespace {

// Records are built with the library's own parse and not with parseJson, so the tests of parseJson
// further down do not depend on it for their expected values.
Json CodecJ(const char *text) { return Json::parse(text); }
std::string CodecT(const Json &j) { return jsonText(j); }

// A workspace in which every optional part is present.
Workspace richWorkspace() {
    // Tests that need every key filled, or one key damaged among sound ones, start from this
    // workspace. A part added to the snapshot belongs here too, or the round trip would only ever
    // see its default.
    Workspace::Fields f;
    f.tasks.push_back(TaskItem::fromJson(CodecJ(R"({"id":"t1","userId":"u","title":"A","status":"completed",
        "completedAt":"2024-01-01T00:00:00.000Z","dueDate":"2024-01-02","recurrence":{"interval":1,"unit":"day","resetSubtasks":false},
        "recurrenceHistory":[{"reopenedAt":"x"}],"timerElapsed":12,"subtasks":[{"id":"s","order":0}],"assigneeUserIds":["a"],
        "assignees":[{"id":"a","name":"Ann"}],"tagIds":["x"],"stateCapabilities":{"enabled":true,"allowed":["pending"]},
        "lifecycleCapabilities":{"canTrash":false}})")));
    // The list names x twice, and roundTripRich expects the tags of this task to be reported as
    // not known, in contrast to t1, whose list holds x once.
    f.tasks.push_back(TaskItem::fromJson(CodecJ(R"({"id":"t2","userId":"u","tagIds":["x","x"]})")));
    f.groups.push_back(TaskGroup::fromJson(CodecJ(R"({"id":"g","userId":"u","taskIds":["t1"],"owner":{"id":"o"},"sharedVia":"task"})")));
    f.sprints.push_back(Sprint::fromJson(CodecJ(R"({"id":"s","groupId":"g","order":2,"icon":"star"})")));
    f.statuses.push_back(CustomStatus::fromJson(CodecJ(R"({"id":"cs","userId":"u","name":"N","category":"pending","order":1})")));
    f.tags.push_back(FocusTag::fromJson(CodecJ(R"({"id":"x","name":"X","color":"red","userId":"u"})")));
    // The error texts in this function all differ, so a decoder that put one part's error in
    // another's place would change the text that is written next.
    f.tagsError = "tags failed";
    f.workflowItems.push_back(WorkflowItem::fromJson(CodecJ(R"({"workflowType":"task","id":"t1","title":"A","section":"watch","noteCreationOrigin":{"kind":"agent","channel":"c"}})")));
    f.workflowError = "flow failed";
    f.columns.push_back(CanvasColumn::fromJson(CodecJ(R"({"id":"c","index":0,"title":"Now","description":"d"})")));
    f.columnsError = "columns failed";
    f.documents.push_back(TaskDocument::fromJson(CodecJ(R"({"id":"d1","userId":"u","linkedGroupIds":["g"],"tagIds":["x"],"linkedTaskIds":["t1"],"isFavorite":false})")));
    // Has none of the lists that d1 has, which gives the round trip a document whose linked groups
    // are not known.
    f.documents.push_back(TaskDocument::fromJson(CodecJ(R"({"id":"d2","userId":"u"})")));
    f.documentsError = "documents failed";
    f.calendarItems.push_back(CalendarItem::fromJson(CodecJ(R"({"id":"t1","userId":"u","customStatus":{"id":"cs","name":"N","category":"pending"},"canEdit":true})")));
    f.calendarError = "calendar failed";
    f.calendarTruncated = true;
    f.decks.push_back(FlashcardDeck::fromJson(CodecJ(R"({"id":"k","groupId":"g","title":"Deck","revision":1})")));
    f.cards.push_back(FlashcardItem::fromJson(CodecJ(R"({"id":"q","groupId":"g","deckId":"k","front":"F","back":"B","due":true})")));
    // No deck here has the id z. Hidden ids are kept as they are and not checked against the
    // decks.
    f.hiddenDeckIds = {"k", "z"};
    f.flashcardsHasMore = true;
    f.flashcardsError = "cards failed";
    f.settingsTheme = "dark";
    f.settingsConfig = CodecJ(R"({"weekStart":1,"nested":{"a":[1,2.5]}})");
    f.settingsError = "settings failed";
    return Workspace(std::move(f));
}

// An array nested `depth` levels deep around 1, built without recursion.
Json nestedValue(int depth) {
    // Each round moves the value into a new array, so depth 2 gives [[1]]. A copy in its place
    // would walk through all levels built so far on every round.
    Json value = 1;
    for (int i = 0; i < depth; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(value));
        value = std::move(outer);
    }
    return value;
}

// The text form of what nestedValue builds: depth 2 gives [[1]], and depth 0 the bare 1.
QByteArray nestedText(int depth) { return QByteArray(depth, '[') + '1' + QByteArray(depth, ']'); }

// Same kinds (integer, unsigned, float are told apart), same values, same key order, all the way down.
bool sameDocument(const Json &a, const Json &b) {
    // The kinds have to be compared first, because the library's own comparison holds 1 and 1.0
    // for equal. The equal sizes are what lets the loops below step through both values and test
    // the end of only one.
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_object()) {
        auto x = a.begin();
        // Both iterators advance together, so two objects with the same members in another order
        // are different. That is how a repeated key that ended up in the wrong place is noticed.
        for (auto y = b.begin(); y != b.end(); ++x, ++y)
            if (x.key() != y.key() || !sameDocument(x.value(), y.value())) return false;
        return true;
    }
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameDocument(a[i], b[i])) return false;
        return true;
    }
    // Only scalars of the same kind get this far, so the library's comparison no longer converts
    // between numbers.
    return a == b;
}

// An object of `count` members k0, k1, … with k1 and the last given again at the end.
QByteArray wideObject(int count) {
    QByteArray text = "{";
    // Every member ends in a comma because the repeated ones always follow. A count of 3 gives k0,
    // k1, k2 with the values 0, 1, 2, then k1 as an object and k2 as a list, so the kind of the
    // value tells which of the two was kept.
    for (int i = 0; i < count; ++i) text += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
    return text + "\"k1\":{\"again\":true},\"k" + QByteArray::number(count - 1) + "\":[null]}";
}

} // namespace

// Lets a Workspace be stored in a column of a test table and fetched from it. The macro has to
// stand outside any namespace, hence the full name of the type.
Q_DECLARE_METATYPE(zidurez::Workspace)

class TestWorkspaceCodec : public QObject {
    Q_OBJECT

private slots:
    void roundTripRich() {
        const Json encoded = encodeWorkspace(richWorkspace());
        // The number of top-level keys, version included. A key added to the map changes this
        // count as well as the literal text in minimalWorkspace.
        QCOMPARE(encoded.size(), size_t(24));
        const Workspace decoded = decodeWorkspace(encoded);
        // The two workspaces are compared through their encoded text, so the checks further down
        // are for what that comparison alone does not spell out, such as the known flags.
        QCOMPARE(CodecT(encodeWorkspace(decoded)), CodecT(encoded));
        // Through text too, as the snapshot is stored and sent.
        QCOMPARE(CodecT(encodeWorkspace(decodeWorkspace(Json::parse(CodecT(encoded))))), CodecT(encoded));
        QVERIFY(decoded.tasks()[0].tagIdsKnown());
        QVERIFY(!decoded.tasks()[1].tagIdsKnown());
        QVERIFY(decoded.tasks()[0].recurrenceKnown());
        QCOMPARE(decoded.hiddenDeckIds(), (QStringList{"k", "z"}));
        QVERIFY(!decoded.documents()[1].linkedGroupIdsKnown());
        QCOMPARE(*decoded.documentsError(), QString("documents failed"));
        QCOMPARE(*decoded.workflowItems()[0].noteOriginChannel(), QString("c"));
    }
    void minimalWorkspace() {
        Workspace::Fields f;
        f.tasks.push_back(TaskItem::fromJson(CodecJ(R"({"id":"t","userId":"u"})")));
        const Json encoded = encodeWorkspace(Workspace(std::move(f)));
        // Pins the whole layout: the order of the keys, and that a part without data is still
        // written, as an empty list, false or null. The text of the task itself comes from its own
        // toJson, so a change in the task's format does not break this test.
        QCOMPARE(CodecT(encoded),
                 std::string(R"({"version":1,"tasks":[)") + CodecT(TaskItem::fromJson(CodecJ(R"({"id":"t","userId":"u"})")).toJson()) +
                     R"(],"groups":[],"sprints":[],"statuses":[],"tags":[],"tagsError":null,"columns":[],"documents":[],)"
                     R"("calendarItems":[],"workflowItems":[],"decks":[],"cards":[],"hiddenDeckIds":[],"flashcardsHasMore":false,)"
                     R"("calendarTruncated":false,"settingsTheme":null,"settingsConfig":null,"workflowError":null,"columnsError":null,)"
                     R"("documentsError":null,"calendarError":null,"flashcardsError":null,"settingsError":null})");
        QCOMPARE(CodecT(encodeWorkspace(decodeWorkspace(encoded))), CodecT(encoded));
        QCOMPARE(CodecT(encodeWorkspace(Workspace())), CodecT(encodeWorkspace(decodeWorkspace(encodeWorkspace(Workspace())))));
    }
    // The snapshot's text is written record by record, not from the map: it must be the map's
    // text byte for byte, whatever the records hold.
    void textIsTheMapsText_data() {
        QTest::addColumn<Workspace>("workspace");
        QTest::newRow("empty") << Workspace();
        QTest::newRow("rich") << richWorkspace();
        Workspace::Fields f;
        f.tasks.push_back(TaskItem::fromJson(Json{{"id", "t1"}, {"userId", "u"}, {"title", "\xc3\xb1 \"quoted\" \\ tab\t \xf0\x9f\x98\x80"}}));
        // The inner list starts with a number and so becomes an array, while the braces around it
        // hold key and value pairs and become objects. The byte 0xff is no valid UTF-8, and both
        // writers have to put the same text in its place.
        f.settingsConfig = Json{{"deep", {{"list", {1, 2.5, -3, "x\x01", "not UTF-8 \xff"}}, {"empty", Json::object()}}}};
        QTest::newRow("escapes, bytes that are not UTF-8") << Workspace(std::move(f));
        // Tasks write their own text, escaping their texts themselves: every control character,
        // the quote, the backslash, DEL, letters beyond ASCII and a lone half of a surrogate pair.
        QString every;
        // Runs from NUL up to DEL, so each character that JSON requires to be escaped occurs once.
        for (char16_t c = 0; c < 0x80; ++c) every += QChar(c);
        // The first two surrogates form one character. The third is a high half followed by a
        // plain letter, so it has no partner, and both writers must treat it alike.
        every += QStringLiteral("\u00f1\u20ac") + QChar(0xD83D) + QChar(0xDE00) + QChar(0xD800) + QStringLiteral("end");
        TaskItem::Fields own;
        own.id = QStringLiteral("t\u00e9");
        // A QString without content, as opposed to a field that is never set: the second task
        // leaves its userId alone.
        own.userId = QString();
        own.title = every;
        own.description = QString();
        own.content = QStringLiteral("<p>\"a\"</p>\n");
        own.completedAt = QStringLiteral("2024-01-01T00:00:00.000Z");
        own.calendarDurationMinutes = -15;
        // The null entry checks that an element of a list is written out and not skipped.
        own.recurrenceHistory = std::vector<Json>{Json{{"at", "x"}}, Json(nullptr)};
        own.timerElapsed = 2.5;
        // The first subtask fills every field, with a fraction as its order; the second leaves the
        // optional ones unset and has an order of null. Between them each optional field is
        // written once with and once without a value.
        own.subtasks = std::vector<Subtask>{
            Subtask(Subtask::Fields{"s1", every, "completed", QString("t"), QString("d\t"), QString("high"), QString("2024-01-01"), Json(1.5)}),
            Subtask(Subtask::Fields{"s2", QString(), "pending", std::nullopt, std::nullopt, std::nullopt, std::nullopt, Json(nullptr)})};
        own.assigneeUserIds = {QStringLiteral("a\"b"), QString()};
        own.assignees = {FocusAssignee(QStringLiteral("a"), every, QStringLiteral("a@x"), QStringLiteral("av")), FocusAssignee("b", "", "")};
        own.tagIds = {every};
        own.stateCapabilitiesEnabled = true;
        // Set, but to an empty list. The second task never sets it, so both forms pass through the
        // writer.
        own.allowedStatuses = QStringList{};
        own.lifecycleCapabilities = Json{{"canTrash", false}};
        Workspace::Fields tasks;
        tasks.tasks.push_back(TaskItem(std::move(own)));
        TaskItem::Fields bare;
        bare.id = QStringLiteral("t2");
        bare.subtasks = std::vector<Subtask>{};
        // This is 9223372036854775808, one more than the largest signed 64-bit integer, so a
        // writer that went through a signed type would print a negative number.
        bare.timerElapsed = Json(std::uint64_t(1) << 63);
        tasks.tasks.push_back(TaskItem(std::move(bare)));
        QTest::newRow("tasks' own text") << Workspace(std::move(tasks));
    }
    void textIsTheMapsText() {
        QFETCH(Workspace, workspace);
        // encodeWorkspace is the reference here. Whatever changes in the format of a record has to
        // change in both writers, or this comparison fails at the first differing byte.
        QCOMPARE(encodeWorkspaceText(workspace).toStdString(), CodecT(encodeWorkspace(workspace)));
    }
    void storedTaskFlagsDefaultToUnknown() {
        Json map = encodeWorkspace(Workspace());
        // Carries the values but none of the flags that tell whether they are known. The
        // recurrence of null matters as well: from a server the key alone makes it known, as the
        // last check shows.
        map["tasks"] = CodecJ(R"([{"id":"t","userId":"u","tagIds":["a"],"dueDate":"2024-01-01","recurrence":null}])");
        const TaskItem stored = decodeWorkspace(map).tasks()[0];
        // A stored task that does not say its fields are known must not claim it. The same map
        // read by TaskItem::fromJson counts as the server's word, and there the presence of a key
        // is enough.
        QVERIFY(!stored.tagIdsKnown());
        QVERIFY(!stored.dueDateKnown());
        QVERIFY(!stored.recurrenceKnown());
        const TaskItem server = TaskItem::fromJson(map["tasks"][0]);
        QVERIFY(server.tagIdsKnown());
        QVERIFY(server.dueDateKnown());
        QVERIFY(server.recurrenceKnown());
    }
    void lenientParts() {
        Json map = encodeWorkspace(richWorkspace());
        // A snapshot may lack tags and then has none. Other lists are required: the damaged table
        // has a row in which groups is missing and the decoder refuses the map.
        map.erase("tags");
        // A settings value that is not an object is read as null, and the rest of the workspace is
        // kept.
        map["settingsConfig"] = CodecJ("[1]");
        // Only a JSON true switches a flag on. The text "true" here and the number 1 in the next
        // line are both read as false.
        map["flashcardsHasMore"] = "true";
        map["calendarTruncated"] = 1;
        // The number is skipped and the second a is dropped, so of three elements one is left.
        map["hiddenDeckIds"] = CodecJ(R"(["a",3,"a"])");
        const Workspace w = decodeWorkspace(map);
        QVERIFY(w.tags().empty());
        QVERIFY(w.settingsConfig().is_null());
        QVERIFY(!w.flashcardsHasMore());
        QVERIFY(!w.calendarTruncated());
        QCOMPARE(w.hiddenDeckIds(), QStringList{"a"});
    }
    void damaged_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // JSON, or "missing"
        QTest::addColumn<QString>("message");
        // Only the version rows state a message. An empty message means that the kind of the error
        // is checked and its wording is left open.
        const QString version = QStringLiteral("Versión de caché inválida");
        QTest::newRow("version 2") << "version" << "2" << version;
        QTest::newRow("version missing") << "version" << "missing" << version;
        QTest::newRow("version text") << "version" << R"("1")" << version;
        QTest::newRow("groups missing") << "groups" << "missing" << "";
        QTest::newRow("tasks not list") << "tasks" << "{}" << "";
        QTest::newRow("task not object") << "tasks" << R"(["t"])" << "";
        QTest::newRow("task without id") << "tasks" << R"([{"userId":"u"}])" << "";
        QTest::newRow("tag element not object") << "tags" << R"([1])" << "";
        QTest::newRow("theme number") << "settingsTheme" << "1" << "";
        QTest::newRow("error list") << "calendarError" << "[]" << "";
        QTest::newRow("hidden not list") << "hiddenDeckIds" << R"("a")" << "";
        QTest::newRow("flow item without title") << "workflowItems" << R"([{"workflowType":"task","id":"x"}])" << "";
        QTest::newRow("column without index") << "columns" << R"([{"id":"c"}])" << "";
    }
    void damaged() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // Starts from a sound map and damages one key, so the refusal can only come from that key.
        Json map = encodeWorkspace(richWorkspace());
        if (value == "missing") map.erase(key.toStdString());
        else map[key.toStdString()] = Json::parse(value.toStdString());
        try {
            decodeWorkspace(map);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test too, so the decoder has to turn the library's errors into
            // FormatError.
            QFAIL("decoded a damaged snapshot");
        } catch (const FormatError &e) {
            if (!message.isEmpty()) QCOMPARE(e.message(), message);
        }
    }
    void truncatedText() {
        // Whatever prefix of the stored text survives, reading it ends in an error, never a crash.
        const std::string text = CodecT(encodeWorkspace(richWorkspace()));
        // The cut stays below the full size, so the complete text is never tried, and every
        // shorter prefix leaves the outer object open. Steps of 7 keep the number of parses low
        // and still end inside keys, numbers and texts.
        for (size_t cut = 0; cut < text.size(); cut += 7)
            QVERIFY_THROWS_EXCEPTION(FormatError, decodeWorkspace(parseJson(QByteArray::fromStdString(text.substr(0, cut)))));
        // This and the next are valid JSON, so the parse accepts them and it is the decoder that
        // must refuse a document that is not an object.
        QVERIFY_THROWS_EXCEPTION(FormatError, decodeWorkspace(CodecJ("[]")));
        QVERIFY_THROWS_EXCEPTION(FormatError, decodeWorkspace(CodecJ("null")));
    }
    void parseReadsAsTheLibrary_data() {
        QTest::addColumn<QByteArray>("text");
        // The kind has to survive along with the value: 18446744073709551615 is the largest
        // unsigned 64-bit integer, while 5.0 and 1e3 are whole numbers that must stay floats.
        QTest::newRow("numbers of each kind") << QByteArray(R"([0,-5,18446744073709551615,5.0,1e3,-0.25])");
        QTest::newRow("scalar document") << QByteArray("\"text\"");
        QTest::newRow("nested and empty") << QByteArray(R"({"a":{"b":[1,{"c":[]}],"d":{}},"e":[[],[{}]],"f":null})");
        // Both the value that is kept for a and its place before or after b have to agree with the
        // library, since sameDocument compares the order of the keys.
        QTest::newRow("key given twice") << QByteArray(R"({"a":1,"b":{"x":[2]},"a":{"y":3},"c":false})");
        QTest::newRow("key given twice inside a list") << QByteArray(R"([{"id":"t","id":"u"},{"id":"v"}])");
        // The sizes 40 and 12 are there so that repeated keys are tried in a large and in a
        // moderate object, next to the very small ones above.
        QTest::newRow("wide object, keys given twice") << wideObject(40);
        QTest::newRow("middling object, keys given twice") << wideObject(12);
        // The two repeated members are renamed to k100 and k101, which leaves 102 different keys.
        // The patterns include the start of the value, so the first k1 and k99, whose values are
        // numbers, are not touched.
        QTest::newRow("wide object, every key once") << QByteArray(wideObject(100)).replace("\"k1\":{", "\"k100\":{")
                                                                .replace("\"k99\":[null]", "\"k101\":[null]");
        // The first value is the largest signed integer, and the next fits only an unsigned one.
        // One step below the smallest signed value, and one above the largest unsigned, the number
        // becomes a float. 1e-400 is too small for a double and turns into zero without an error.
        QTest::newRow("integers at the edges of 64 bits")
            << QByteArray("[9223372036854775807,9223372036854775808,-9223372036854775808,"
                          "-9223372036854775809,18446744073709551616,-0,0,-0.0,1e-400,-0e1]");
        // The library reads 0 as unsigned and -0 as a signed integer. The values are equal, so
        // only the comparison of kinds in sameDocument can tell whether the minus was respected.
        QTest::newRow("minus zero") << QByteArray("[0,1,-1,{\"z\": -0}]");
        QTest::newRow("minus zero first") << QByteArray("-0");
        // Here the dash and zero stand inside texts and must not be taken for a number, while the
        // real 0 at the end stays unsigned.
        QTest::newRow("dashes and zeros in texts") << QByteArray(R"({"d":"2026-01-05","n":"x-0 y","c":"a,-0","z":0})");
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"a\":[1]}");
        // The limit itself is still allowed; deepValues checks that one level more is refused.
        QTest::newRow("as deep as allowed") << nestedText(kJsonMaxDepth);
        QTest::newRow("long keys and escapes")
            << QByteArray(R"({"a key longer than the short-string buffer":"\u00e9\ud83d\ude00","tab\tkey":"line\nbreak"})");
    }
    void parseReadsAsTheLibrary() {
        // The parse builds objects its own way; what it builds is what the library's reader builds.
        QFETCH(QByteArray, text);
        // The library gets a pointer and so reads up to the first NUL byte. None of the rows
        // contains one, so both parsers see the same text.
        QVERIFY(sameDocument(parseJson(text), Json::parse(text.constData())));
        QVERIFY(sameDocument(tryParseJson(text), Json::parse(text.constData())));
    }
    void parseRefusesWhatIsNotJson_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("trailing comma") << QByteArray(R"({"a":1,})");
        QTest::newRow("key without value") << QByteArray(R"({"a"})");
        QTest::newRow("unclosed inside an object") << QByteArray(R"({"a":[1,{"b":2})");
        QTest::newRow("text after the document") << QByteArray(R"({"a":1} {})");
        // Too large for a double, and refused, unlike 1e-400 in the table above, which is accepted
        // as zero.
        QTest::newRow("infinite number") << QByteArray("[1e400]");
        QTest::newRow("lone surrogate") << QByteArray(R"(["\ud800"])");
        QTest::newRow("surrogates the wrong way round") << QByteArray(R"(["\udc00\ud800"])");
        QTest::newRow("not UTF-8") << QByteArray("[\"\xff\"]");
        QTest::newRow("control character in a text") << QByteArray("[\"a\x01\"]");
        QTest::newRow("leading zero") << QByteArray("[01]");
    }
    void parseRefusesWhatIsNotJson() {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(FormatError, parseJson(text));
        // The two functions refuse the same texts in different ways: parseJson throws, and
        // tryParseJson returns a discarded value that the caller has to test for.
        QVERIFY(tryParseJson(text).is_discarded());
    }
    void textsKeepALeadingZeroWidthNoBreakSpace_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("escaped") << QByteArray(R"({"id":"t","userId":"u","title":"\ufeffPlan"})");
        QTest::newRow("as UTF-8") << QByteArray("{\"id\":\"t\",\"userId\":\"u\",\"title\":\"\xEF\xBB\xBFPlan\"}");
        // The mark before the whole text is skipped; the one inside the title stays.
        QTest::newRow("after a mark on the whole text")
            << QByteArray("\xEF\xBB\xBF{\"id\":\"t\",\"userId\":\"u\",\"title\":\"\xEF\xBB\xBFPlan\"}");
    }
    void textsKeepALeadingZeroWidthNoBreakSpace() {
        QFETCH(QByteArray, text);
        // QString::fromUtf8 drops a byte-order mark at the start of its input, so a reader that
        // hands it the bytes of a title directly would return Plan without the first character.
        const QString title = QStringLiteral("\uFEFFPlan");
        const TaskItem task = TaskItem::fromJson(parseJson(text));
        QCOMPARE(task.title(), title);
        Workspace::Fields f;
        f.tasks = {task};
        const Workspace back = decodeWorkspace(parseJson(encodeWorkspaceText(Workspace(std::move(f)))));
        QCOMPARE(back.tasks().front().title(), title);
        // With two marks in a row, a reader that removes one or puts just one back would be
        // noticed.
        QCOMPARE(jsonString(parseJson(QByteArray("[\"\\ufeff\\ufeffx\"]"))[0]), QStringLiteral("\uFEFF\uFEFFx"));
    }
    // Every reader of a JSON string keeps a leading U+FEFF, whether it goes through the shared text
    // helpers or reads a record of its own.
    void readersKeepALeadingZeroWidthNoBreakSpace_data() {
        QTest::addColumn<QString>("reader");
        for (const char *reader : {"get<QString>", "toQString", "jsonString", "contact name", "contact company",
                                   "contact role", "contact channel", "version title", "object key", "queued write label",
                                   "renamed unconfirmed document"})
            QTest::newRow(reader) << QString::fromLatin1(reader);
    }
    void readersKeepALeadingZeroWidthNoBreakSpace() {
        QFETCH(QString, reader);
        const QString text = QStringLiteral("\uFEFFAna");
        // The literal is split because a hex escape takes in every hex digit that follows, and the
        // A of Ana is one. In Plan the P is not, so the literals of the test above need no split.
        const std::string utf8 = "\xEF\xBB\xBF" "Ana";
        const Json contact = parseJson(QByteArray(
            "{\"id\":\"c\",\"name\":\"\xEF\xBB\xBF" "Ana\",\"company\":\"\xEF\xBB\xBF" "Ana\","
            "\"role\":\"\xEF\xBB\xBF" "Ana\",\"channels\":[{\"type\":\"email\",\"value\":\"\xEF\xBB\xBF" "Ana\"}]}"));
        const CrmContact read = CrmContact::fromJson(contact);
        // The row's name selects the branch below. A name that no branch knows leaves this empty,
        // so a misspelt row fails in the comparison and does not pass unnoticed.
        QString got;
        if (reader == u"get<QString>") got = Json(utf8).get<QString>();
        else if (reader == u"toQString") got = toQString(utf8);
        else if (reader == u"jsonString") got = jsonString(Json(utf8));
        else if (reader == u"contact name") got = read.name;
        else if (reader == u"contact company") got = read.company.value_or(QString());
        else if (reader == u"contact role") got = read.role.value_or(QString());
        else if (reader == u"contact channel") got = read.channels.value(0).value;
        else if (reader == u"version title") {
            const auto version = ResourceVersion::tryParse(parseJson(QByteArray(
                "{\"versionKey\":\"v1\",\"savedAt\":\"2024-01-01T00:00:00.000Z\",\"title\":\"\xEF\xBB\xBF" "Ana\"}")));
            QVERIFY(version);
            got = version->title;
        } else if (reader == u"object key") {
            // The parsed document is a temporary that lives until the end of this statement, which
            // is long enough for toQString to make its own copy of the key.
            got = toQString(parseJson(QByteArray("{\"\xEF\xBB\xBF" "Ana\":1}")).begin().key());
        } else if (reader == u"queued write label") {
            Json op = {{"id", "o"}, {"resourceId", "t"}, {"kind", "task"}, {"patch", Json::object()}, {"base", Json::object()},
                       {"phase", "queued"}, {"label", utf8}};
            got = PendingOperation::fromJson(op).label().value_or(QString());
        } else if (reader == u"renamed unconfirmed document") {
            // A document still being created, renamed, and read back from the journal as the
            // workspace shows it until the server confirms it.
            auto store = std::make_shared<test::MemoryStore>();
            auto client = std::make_shared<test::ScriptedClient>();
            // Declared ahead of the queues because they are given its address: locals are
            // destroyed in reverse order, so the clock outlives both queues.
            FakeClock clock;
            DurableQueue::Options options;
            options.clock = &clock;
            const WorkspaceScope scope{QUrl(QStringLiteral("https://z.example")), QStringLiteral("u1")};
            // Every call makes a new queue on the same store. The second queue thus knows only
            // what the first one wrote to the journal, much as after a restart.
            const auto queueOf = [&] { return std::make_shared<DurableQueue>(client, [] { return true; }, scope, store, options); };
            auto queue = queueOf();
            test::waitResult(queue->restore());
            DurableQueue::ActionOptions create;
            // The temporary id appears twice, as tmpId and as the id of the entity, and the rename
            // below uses it to find the create that is still waiting.
            create.meta = Json{{"kind", "document"}, {"tmpId", "tmp_1"},
                               {"entity", Json{{"id", "tmp_1"}, {"userId", "u1"}, {"title", "Doc"}, {"content", ""},
                                               {"contentRevision", 0}, {"status", "draft"}, {"linkedGroupIds", Json::array()}}}};
            test::waitResult(queue->enqueueAction(QStringLiteral("create-document"), QStringLiteral("/api/documents"),
                                                  Json{{"title", "Doc"}}, create));
            // The rename must report success, or the test would read back the title Doc and blame
            // the reader for it.
            QVERIFY(test::waitResult(queue->updateQueuedCreate(QStringLiteral("tmp_1"), Json{{"title", utf8}})));
            auto again = queueOf();
            test::waitResult(again->restore());
            // The journal holds one operation, the create, with the rename folded into it. The
            // entity that was passed as meta is found under its base, and its title is the new
            // one.
            got = TaskDocument::fromJson(again->operations().front().base()["meta"]["entity"]).title();
        }
        QCOMPARE(got, text);
        // Written back, the mark is still the first character.
        QCOMPARE(Json(got).get_ref<const std::string &>(), utf8);
    }
    // A server map whose assignee id key is not a list of texts shows the task's assignees as it
    // reads them; the snapshot gives back exactly that.
    void assigneesReadBackAsShown_data() {
        QTest::addColumn<QByteArray>("ids"); // the value of "assigneeUserIds", or empty for none
        QTest::newRow("a text") << QByteArray(R"("b")");
        QTest::newRow("a number") << QByteArray("7");
        QTest::newRow("an object") << QByteArray(R"({"id":"a"})");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("absent") << QByteArray();
        QTest::newRow("a list of other types") << QByteArray(R"([1,null,{"id":"b"},["a"],"a"])");
        QTest::newRow("a list of texts") << QByteArray(R"(["a","b"])");
    }
    void assigneesReadBackAsShown() {
        QFETCH(QByteArray, ids);
        // The singular assigneeUserId names only a, while the list of assignees holds a and b. The
        // sources disagree on purpose, so it shows when the snapshot falls back on another one
        // than the first reading did.
        QByteArray map = R"({"id":"t","userId":"u","title":"T","assigneeUserId":"a",)"
                         R"("assignees":[{"id":"a","name":"Ana"},{"id":"b","name":"Ben"}])";
        // An empty column means that the key is left out altogether, which is a different case
        // from the row that writes null.
        if (!ids.isEmpty()) map += ",\"assigneeUserIds\":" + ids;
        map += "}";
        Workspace::Fields f;
        f.tasks = {TaskItem::fromJson(parseJson(map))};
        // Tasks and calendar items have separate types, so the same map goes through both.
        f.calendarItems = {CalendarItem::fromJson(parseJson(map))};
        const Workspace shown(std::move(f));
        const Workspace back = decodeWorkspace(parseJson(encodeWorkspaceText(shown)));
        // The result is compared with the task as first read and not with the server's map: what
        // was shown has to come back, even where the map was odd.
        QCOMPARE(jsonQText(back.tasks().front().toJson()), jsonQText(shown.tasks().front().toJson()));
        QCOMPARE(jsonQText(back.calendarItems().front().toJson()), jsonQText(shown.calendarItems().front().toJson()));
        // And the same again: what was read back is what is written next.
        const Workspace again = decodeWorkspace(parseJson(encodeWorkspaceText(back)));
        QCOMPARE(jsonQText(again.tasks().front().toJson()), jsonQText(shown.tasks().front().toJson()));
    }
    void deepValues_data() {
        QTest::addColumn<QByteArray>("snapshot"); // holds "DEEP" where the deep value goes
        QTest::addColumn<int>("levelsAbove");     // arrays and objects around that place
        Json inTask = encodeWorkspace(Workspace(Workspace::Fields{}));
        inTask["tasks"] = Json::array({CodecJ(R"({"id":"t","userId":"u","lifecycleCapabilities":{"x":"DEEP"}})")});
        Json inConfig = encodeWorkspace(Workspace(Workspace::Fields{}));
        inConfig["settingsConfig"] = CodecJ(R"({"x":"DEEP"})");
        // Four levels stand around the value here: the snapshot, its list of tasks, the task and
        // its capabilities. In the settings there are two, the snapshot and the settings object.
        QTest::newRow("inside a task") << QByteArray::fromStdString(CodecT(inTask)) << 4;
        QTest::newRow("inside the settings") << QByteArray::fromStdString(CodecT(inConfig)) << 2;
    }
    void deepValues() {
        QFETCH(QByteArray, snapshot);
        QFETCH(int, levelsAbove);
        const auto withDepth = [&](int depth) {
            // The quotes are part of what is replaced, so the text becomes a real nested array.
            // The replacement works on a copy, which leaves the fetched snapshot usable for the
            // next depth.
            return QByteArray(snapshot).replace("\"DEEP\"", nestedText(depth));
        };
        // From stored text: refused by the parse, before anything holds the value.
        QVERIFY_THROWS_EXCEPTION(FormatError, parseJson(withDepth(10000)));
        // One level above the limit. In a task the value gets the maximum less 3 levels, and the 4
        // around it bring the total to the maximum plus 1.
        QVERIFY_THROWS_EXCEPTION(FormatError, parseJson(withDepth(kJsonMaxDepth - levelsAbove + 1)));
        // At the limit it still reads.
        const Workspace atLimit = decodeWorkspace(parseJson(withDepth(kJsonMaxDepth - levelsAbove)));
        // Each row fills just one of the two places, so the sum is 1 when the part with the deep
        // value was kept, and 0 if it had been dropped without an error.
        QCOMPARE(atLimit.tasks().size() + (atLimit.settingsConfig().is_object() ? 1 : 0), size_t(1));
        // Built in memory (a message from another engine, a merge): refused by the decoder itself.
        Json map = parseJson(snapshot);
        // An empty task list marks the row for the settings. The reference points into map, so the
        // next assignment changes the map itself.
        Json &place = map["tasks"].empty() ? map["settingsConfig"]["x"]
                                           : map["tasks"][0]["lifecycleCapabilities"]["x"];
        // The temporary is moved into its place, so the deep value is never copied. At this depth
        // a function that calls itself once per level could exhaust the stack, and the decoder has
        // to refuse the value before it comes to that.
        place = nestedValue(10000);
        QVERIFY_THROWS_EXCEPTION(FormatError, decodeWorkspace(map));
    }
    void documentsErrorWithoutDocuments() {
        Workspace::Fields f;
        // The list of documents is never set here. It must still be written as an empty list next
        // to the error, because the decoder should find both keys in every snapshot.
        f.documentsError = "failed";
        const Json encoded = encodeWorkspace(Workspace(std::move(f)));
        QCOMPARE(CodecT(encoded["documents"]), "[]");
        QCOMPARE(CodecT(encoded["documentsError"]), R"("failed")");
    }
};

// Defines a main of its own, as the other test does, so the two sources have to be built as
// separate programs.
QTEST_GUILESS_MAIN(TestWorkspaceCodec)
#include "tst_records_workspace_codec.moc"
