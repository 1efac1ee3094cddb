// The editor's look without widgets on screen: the colour reader, mark styles and spans, the
// mention card's rules, menu matching and the placement of panels and pop-up menus.

#include "app/editor/native/ui/editor_menus.h"
#include "app/editor/native/ui/editor_theme.h"
#include "app/editor/native/ui/mention_card.h"

#include <QtTest>

using namespace zidurez;

namespace {

// The same palette feeds the builder and the expected values, so a link's colour can be compared
// with the accent entry instead of a number.
ZidurezPalette palette() { return zidurezPaletteOrDark(u"light"); }
// Without an argument the lookup is an empty function, which is not the same as one that finds
// nothing: mentionChipsFollowTheLookup depends on that difference.
SpanBuilder builder(MentionLookup lookup = {}) {
    return SpanBuilder(NativeEditorTheme(palette(), QStringLiteral("Sans")), std::move(lookup), {});
}

// Answers from a list held in memory and keeps its order, so a test knows which row comes first.
class FixedSource : public MentionSource {
public:
    QList<MentionCandidate> items;
    // A candidate passes if its type equals the kind, or the kind is all, and its folded title
    // contains the trimmed, folded query. An empty query is contained in every title and so
    // filters by kind alone.
    QList<MentionCandidate> search(const QString &query, const QString &kind) const override {
        QList<MentionCandidate> out;
        for (const auto &c : items)
            if ((kind == QLatin1String("all") || kind == c.type) && foldText(c.title).contains(foldText(query.trimmed())))
                out << c;
        return out;
    }
};

} // namespace

// Nothing here is shown on screen; the application object from QTEST_MAIN is still needed for
// fonts and for the one QWidget used as a context.
class TstNativeEditorLook : public QObject {
    Q_OBJECT
private slots:
    void colours_data() {
        QTest::addColumn<QString>("text");
        // 64 bits keep every 32-bit colour positive, which leaves -1 free as the mark for no
        // colour.
        QTest::addColumn<qint64>("argb"); // -1: no colour
        // Each short digit is doubled, so a, b, c become AA, BB, CC, and a missing alpha means
        // opaque.
        QTest::newRow("short") << "#abc" << qint64(0xFFAABBCC);
        // The text has alpha last, the packed value has it first: 11 22 33 80 turns into 80 11 22
        // 33.
        QTest::newRow("eight digits, alpha last") << "#11223380" << qint64(0x80112233);
        // Both rules at once: the digits 1, 2, 3, 8 are doubled and the last pair moves to the
        // front as alpha 88.
        QTest::newRow("four digits") << "#1238" << qint64(0x88112233);
        QTest::newRow("upper case") << "#A1B2C3" << qint64(0xFFA1B2C3);
        // Half of 255 is 127.5 and ends as 7F for a colour channel, while the alpha of 0.5 in the
        // next row ends as 80. The two results are not interchangeable.
        QTest::newRow("percent channel") << "rgb(100%, 0, 50%)" << qint64(0xFFFF007F);
        QTest::newRow("rgba alpha") << "rgba(0,0,0,0.5)" << qint64(0x80000000);
        QTest::newRow("two parts") << "rgb(1,2)" << qint64(-1);
        // With three parts present a bad one does not spoil the colour: 300 is held at FF and the
        // x counts as 0. Too few parts, as in the row before, give no colour at all.
        QTest::newRow("clamped and unreadable") << "rgb(300, x, 0)" << qint64(0xFFFF0000);
        // Blanks and case are ignored, and the name maps to the editor's own red, not to the
        // FF0000 of CSS.
        QTest::newRow("own red") << "  RED " << qint64(0xFFEF4444);
        // A valid CSS name is still refused when the editor has no colour of its own under it.
        QTest::newRow("css-only name") << "crimson" << qint64(-1);
        QTest::newRow("not hex") << "#zzz" << qint64(-1);
    }
    void colours() {
        QFETCH(QString, text);
        QFETCH(qint64, argb);
        const auto c = parseEditorCssColor(text);
        if (argb < 0) {
            QVERIFY(!c);
            return;
        }
        QVERIFY(c);
        QCOMPARE(qint64(c->rgba()), argb);
        QVERIFY(!parseEditorCssColor(std::nullopt));
    }

    void markStyles() {
        const SpanBuilder b = builder();
        const EditorTextStyle body = b.theme().body();
        const EditorTextStyle boldCode = b.markStyle(body, {Mark(MarkType::bold), Mark(MarkType::code)});
        // Marks add up: the weight comes from bold, the family and the smaller size from code.
        QCOMPARE(boldCode.weight, 600);
        QCOMPARE(boldCode.family, QStringLiteral("Menlo"));
        // The size is a computed fraction, so it is compared with a tolerance and not for
        // equality.
        QVERIFY(qAbs(boldCode.size - 12.04) < 1e-9);
        // A completed task's line-through stays beside a link's underline.
        EditorTextStyle struck = body;
        struck.strike = true;
        const EditorTextStyle link = b.markStyle(struck, {Mark::link(QStringLiteral("https://a.b"))});
        QVERIFY(link.underline && link.strike);
        QCOMPARE(link.color, palette().accent);
        const EditorTextStyle badColour = b.markStyle(body, {Mark::color(QStringLiteral("nonsense"))});
        // An unreadable colour leaves the style's colour as it was rather than falling back to
        // some default.
        QCOMPARE(badColour.color, body.color);
    }

    // The built text must have one character for each model position, so that caret and selection
    // offsets need no translation between the two.
    void spansKeepModelOffsets() {
        BlockIdCounter ids;
        const BlockPtr block = BlockNode::paragraph(
            ids, {TextInline::make("ab"), HardBreakInline::make(),
                  MentionInline::make("7", "Plan", "task", QStringLiteral("completed"), QStringLiteral("Ops")),
                  TextInline::make("hello")});
        // The letters ab take 0 and 1, the break 2, the mention 3 and hello 4 to 8. The composing
        // range from 5 to 7 therefore holds the letters e and l and cuts the word into h, el and
        // lo.
        const StyledText styled = builder().build(*block, std::nullopt, TextRange{5, 7});
        QCOMPARE(styled.text.size(), block->inlineLength());
        QCOMPARE(styled.text.at(2), QChar(QChar::LineSeparator));
        QCOMPARE(styled.chips.size(), 1);
        QCOMPARE(styled.chips.first().offset, 3);
        // The chip stands for one character in the text but reserves the room its title needs.
        QVERIFY(styled.chips.first().width > 20);
        // The composing range over "he" of "hello" splits it in three, the middle underlined.
        QList<QTextLayout::FormatRange> hello;
        // Spans before offset 4 belong to ab, the break and the mention and are left out, so that
        // only the pieces of hello are counted.
        for (const auto &f : styled.formats)
            if (f.start >= 4)
                hello << f;
        QCOMPARE(hello.size(), 3);
        QCOMPARE(hello[1].start, 5);
        QCOMPARE(hello[1].length, 2);
        QVERIFY(hello[1].format.fontUnderline());
        QVERIFY(!hello[0].format.fontUnderline());
    }

    void mentionChipsFollowTheLookup() {
        const MentionInline stored("7", "Old title", "task", QStringLiteral("pending"), QStringLiteral("Grp"), "@");
        // What the lookup finds wins over the title and status stored in the document.
        auto found = builder([](const QString &, const QString &) {
            return std::optional<MentionTarget>(MentionTarget{"New title", QStringLiteral("completed"), std::nullopt});
        }).mentionView(stored);
        QCOMPARE(found.title, QStringLiteral("New title"));
        QCOMPARE(found.status, std::optional<QString>(QStringLiteral("completed")));
        QVERIFY(found.resolved);
        // A lookup that answers with nothing marks the mention as unresolved, while the stored
        // title stays so that there is still something to show.
        auto missing = builder([](const QString &, const QString &) { return std::optional<MentionTarget>(); })
                           .mentionView(stored);
        QCOMPARE(missing.title, QStringLiteral("Old title"));
        QVERIFY(!missing.resolved);
        QVERIFY(builder().mentionView(stored).resolved); // no lookup: nothing to miss
    }

    void mentionCardRules() {
        const ZidurezPalette p = palette();
        QCOMPARE(MentionCard::iconOf("task", QStringLiteral("completed"), true), char32_t(0xE226));
        QCOMPARE(MentionCard::iconOf("task", std::nullopt, true), char32_t(0xE076));
        // With the last argument false the same completed task gets another icon: being unresolved
        // outweighs type and status.
        QCOMPARE(MentionCard::iconOf("task", QStringLiteral("completed"), false), char32_t(0xE0F9));
        QCOMPARE(MentionCard::iconOf("sprint", std::nullopt, true), char32_t(0xE1B4));
        QCOMPARE(MentionCard::toneOf(p, "task", QStringLiteral("completed")), QColor::fromRgba(0xFF2F8F5B));
        QCOMPARE(MentionCard::toneOf(p, "task", std::nullopt), p.textSecondary);
        // A completed status colours tasks only; a group with the same status keeps the secondary
        // text colour.
        QCOMPARE(MentionCard::toneOf(p, "group", QStringLiteral("completed")), p.textSecondary);
        // A document hides its detail even when one is set, and a task hides one that consists of
        // blanks.
        QVERIFY(!MentionCard::shownDetail({"document", "D", std::nullopt, QStringLiteral("G"), true}));
        QVERIFY(!MentionCard::shownDetail({"task", "T", std::nullopt, QStringLiteral("   "), true}));
        QFont f;
        f.setPixelSize(21);
        // Title and detail are both far wider than a card may be, so the measured width has to
        // stop exactly at the limit.
        const MentionCardSpec longOne{"task", QString(200, 'x'), std::nullopt, QString(200, 'y'), true};
        QCOMPARE(MentionCard::measure(longOne, f).width(), MentionCard::kMaxWidth);
    }

    void slashMatching_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("empty lists all") << "" << true
                                         << QStringList{"text", "h1", "h2", "h3", "ul", "ol", "task", "quote", "code",
                                                        "table", "hr", "mention"};
        // The table entry moves to the front; the other six keep the order they have in the full
        // list above.
        QTest::newRow("ta: title lead first") << "ta" << true
                                              << QStringList{"table", "ul", "ol", "task", "quote", "hr", "mention"};
        // The query has neither the accent nor the case of the title and still finds all three
        // headings.
        QTest::newRow("folded accents") << "TITULO" << false << QStringList{"h1", "h2", "h3"};
        // Spanish words find their entry in the English menu too, and every word of the query has
        // to match, which leaves one list out of the two.
        QTest::newRow("both tokens") << "lista numerada" << true << QStringList{"ol"};
    }
    void slashMatching() {
        QFETCH(QString, query);
        QFETCH(bool, english);
        QFETCH(QStringList, ids);
        QStringList got;
        for (const SlashItem &i : slashItems(query, english))
            got << i.id;
        // Comparing whole lists checks the order as well, which is the order the arrow keys walk
        // through.
        QCOMPARE(got, ids);
        QCOMPARE(slashItems(QString::fromUtf8("título"), false).size(), slashItems("TITULO", false).size());
    }

    void mentionRows() {
        QWidget context;
        // The shared state is reached through a widget, so a test with no editor only needs a bare
        // one as its context.
        NativeEditorShared &shared = NativeEditorShared::of(&context);
        auto source = std::make_shared<FixedSource>();
        source->items = {{"1", "Fix login", "task", std::nullopt, QStringLiteral("Web"), 0},
                         {"2", "Login notes", "document", std::nullopt, std::nullopt, 0}};
        shared.mentionSource = source;
        shared.english = true;
        const EditorMenuState menu{QStringLiteral("mention"), 1, 0, QStringLiteral("login"), 0};
        const QList<MenuRow> rows = menuRows(menu, shared);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].icon, QStringLiteral("task-item"));
        // A task without a status is presented as pending, in the text as well as in the status
        // name.
        QCOMPARE(rows[0].meta, QStringLiteral("Pending"));
        QCOMPARE(rows[0].status, QStringLiteral("status-pending"));
        QCOMPARE(rows[1].meta, QStringLiteral("Document"));
        // The key joins type and id, so a task and a document with the same id remain two
        // different rows.
        QCOMPARE(rows[1].key, QStringLiteral("document:2"));
        shared.mentionTab = QStringLiteral("document");
        // The chosen tab narrows the candidates by type: both titles match login, but one of them
        // is a document.
        QCOMPARE(menuCountFor(menu, shared), 1);
        // With no source the menu counts no rows; it must not need one to be set.
        shared.mentionSource.reset();
        QCOMPARE(menuCountFor(menu, shared), 0);
    }

    void panelPlacement() {
        // Caret 780..800 in an overlay 900 high with six rows: no room below, so above.
        const QRectF above = menuPanelRect(100, 780, 800, QSizeF(1000, 900), 0, 8, false);
        // Below the caret a panel 226 high would end beyond 1000 in an overlay of 900. Above it,
        // 780 less a gap of 4 less 226 gives the top of 550.
        QCOMPARE(above, QRectF(100, 550, 260, 226));
        const QRectF mention = menuPanelRect(5, 100, 120, QSizeF(1000, 900), 0, 3, true);
        QCOMPARE(mention.height(), 152.0);
        // The caret at 5 would put the panel closer to the edge than the margin of 8, so it is
        // moved in; its top is the caret's bottom at 120 plus the gap of 4.
        QCOMPARE(mention.left(), 8.0);
        QCOMPARE(mention.top(), 124.0);
        // On the right the same margin holds: 1000 less 8 less the width of 260 gives 732, however
        // far right the caret is.
        QCOMPARE(menuPanelRect(990, 100, 120, QSizeF(1000, 900), 0, 10, true).left(), 1000.0 - 268);
    }

    void popMenuPlacement() {
        QList<PopItem> items(4);
        items[2].divider = true;
        QCOMPARE(popMenuHeight(items, false), 155.0);
        const QRectF r = popMenuRect(QRectF(300, 680, 20, 20), QSizeF(800, 800), 0, 0, items, false);
        // Under the anchor, which ends at 700, a menu of 155 would pass the bottom at 800. It goes
        // above instead: 680 less 6 less 155 is 519.
        QCOMPARE(r, QRectF(300, 519, 248, 155));
        // The overlay is 264 wide, the menu 248 and each margin 8, so only one place is left and
        // anchors far outside on either side must end there.
        for (double x : {-50.0, 0.0, 600.0, 2000.0}) {
            const QRectF e = popMenuRect(QRectF(x, 100, 20, 20), QSizeF(264, 800), 0, 0, items, false);
            QVERIFY(e.left() >= 8 && e.right() <= 264 - 8 + 0.001);
        }
    }
};

QTEST_MAIN(TstNativeEditorLook)
#include "tst_native_editor_look.moc"
