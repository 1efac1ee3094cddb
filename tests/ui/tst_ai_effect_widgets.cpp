// The AI effect widgets: the host takes its mark once and plays it (or not, under reduced motion),
// the text settles from glyphs by user-perceived characters, and the draw-in follows only an
// appear effect.

#include "app/ui/mv_ai_effects.h"
#include "support/gallery_output.h"
#include "ui_test_env.h"

#include "app/ui/zidurez_palette.h"

#include <QVBoxLayout>

using namespace zidurez;
using namespace zidurez::test;

namespace ai_effect_widgets_tests {

namespace {

class FakeSource : public MvAiEffectSource {
public:
    QHash<QString, AiEffectKind> pending;
    int takes = 0;
    bool isEmpty() const override { return pending.isEmpty(); }
    std::optional<AiEffectKind> take(const QString &key) override {
        ++takes;
        if (!pending.contains(key)) return std::nullopt;
        return pending.take(key);
    }
};

} // namespace

class TestAiEffectWidgets : public QObject {
    Q_OBJECT

    std::unique_ptr<UiTestEnv> t;
    FakeSource source;

    MvAiEffectHost *host(QWidget *child, const QString &key = QStringLiteral("k")) {
        auto *h = new MvAiEffectHost(&source, key, child, t->root.get());
        h->setGeometry(10, 10, 300, 60);
        return h;
    }

private slots:
    void init() {
        t = std::make_unique<UiTestEnv>();
        source.pending.clear();
        source.takes = 0;
        QVERIFY(t->showRoot());
    }
    void cleanup() { t.reset(); }

    void hostTakesItsMarkOnceAndPlaysItsLength() {
        // Nothing pending: showing and refreshing never even look the key up.
        MvAiEffectHost *idle = host(new QWidget);
        idle->show();
        idle->refresh();
        t->settle();
        QCOMPARE(source.takes, 0);

        source.pending.insert("k", AiEffectKind::note);
        source.pending.insert("other", AiEffectKind::move);
        MvAiEffectHost *h = host(new QWidget);
        h->show();
        t->settle();
        QCOMPARE(h->kind(), AiEffectKind::note);
        QVERIFY(!source.pending.contains("k"));
        t->advanceMs(1200);
        QVERIFY(h->isPlaying());
        QVERIFY(h->t() > 0.4 && h->t() < 0.6);
        // A second mark restarts the effect with its own kind and length.
        source.pending.insert("k", AiEffectKind::move);
        h->refresh();
        t->settle();
        QCOMPARE(h->kind(), AiEffectKind::move);
        QVERIFY(h->t() < 0.1);
        t->advanceMs(950);
        QVERIFY(!h->isPlaying());
        QCOMPARE(h->t(), 1.0);
        QVERIFY(source.pending.contains("other"));
    }

    void reducedMotionUsesTheMarkUp() {
        t->env.setReducedMotion(true);
        source.pending.insert("k", AiEffectKind::appear);
        MvAiEffectHost *h = host(new QWidget);
        h->show();
        t->settle();
        QVERIFY(!h->isPlaying());
        QVERIFY(source.pending.isEmpty());
        t->env.setReducedMotion(false);
        h->refresh();
        t->settle();
        QVERIFY(!h->isPlaying());
    }

    void textSettlesByCharacter() {
        // "é" written as e + combining accent, and a family emoji of several code points.
        const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
        const QString text = QStringLiteral("Cafe\u0301 ") + family + QStringLiteral(" ok");
        QCOMPARE(MvAiText::characters(text).size(), 9);

        auto *label = new MvAiText(text);
        label->setMaxLines(2);
        source.pending.insert("k", AiEffectKind::note);
        MvAiEffectHost *h = host(label);
        h->show();
        t->settle();
        QVERIFY(label->isActive());
        QCOMPARE(label->revealed(), 0);
        const QList<MvAiGlyphSlot> glyphs = label->glyphs();
        // Spaces get no glyph; the accent and the emoji are hidden as wholes.
        QCOMPARE(glyphs.size(), 7);
        QCOMPARE(glyphs.at(3).start, 3);
        QCOMPARE(glyphs.at(3).end, 5);
        QCOMPARE(glyphs.at(4).start, 6);
        QCOMPARE(glyphs.at(4).end, 6 + family.size());
        label->grab(); // paints the glyphs
        QVERIFY(label->cachedGlyphs() > 0);

        // Past the reveal's end (0.29 of 2.4 s) the text is plain again and the glyphs are gone.
        t->advanceMs(400);
        QVERIFY(label->revealed() > 0 && label->revealed() < 9);
        t->advanceMs(400);
        QVERIFY(!label->isActive());
        QCOMPARE(label->revealed(), 9);
        QCOMPARE(label->cachedGlyphs(), 0);
        QVERIFY(h->isPlaying());
    }

    void blankTextHasNoGlyphsAndMovesDoNotScramble() {
        auto *spaces = new MvAiText(QStringLiteral("   "));
        source.pending.insert("k", AiEffectKind::appear);
        host(spaces)->show();
        t->settle();
        QVERIFY(spaces->isActive());
        QVERIFY(spaces->glyphs().isEmpty());

        auto *moved = new MvAiText(QStringLiteral("Moved"));
        source.pending.insert("m", AiEffectKind::move);
        MvAiEffectHost *h = host(moved, QStringLiteral("m"));
        h->show();
        t->settle();
        QVERIFY(h->isPlaying());
        QVERIFY(!moved->isActive());
    }

    void scrambleAndPlacement() {
        // The same slot shows the same glyph within a frame and, from a letter's alphabet, another
        // one in the next.
        QCOMPARE(MvAiText::_scramble("a", 2, 5), MvAiText::_scramble("a", 2, 5));
        QVERIFY(QStringLiteral("abcdefghkmnoprstuvxyz").contains(MvAiText::_scramble("q", 0, 0)));
        QVERIFY(QStringLiteral("ABCDEFGHKLMNPRSTUVXYZ").contains(MvAiText::_scramble("Q", 0, 0)));
        QVERIFY(QStringLiteral("0123456789#%&*+<>/=").contains(MvAiText::_scramble("7", 3, 1)));
        QCOMPARE(MvAiText::_scramble(" ", 1, 1), QStringLiteral(" "));
        // A wide glyph in a narrow box is squeezed to the box; a narrow one is centred.
        const QRectF box(10, 0, 4, 16);
        const MvAiGlyphPlacement wide = MvAiText::placeGlyph(box, QSizeF(12, 14));
        QCOMPARE(wide.scale, 1.0 / 3);
        QCOMPARE(wide.x, 10.0);
        QCOMPARE(wide.x + 12 * wide.scale, box.right());
        const MvAiGlyphPlacement narrow = MvAiText::placeGlyph(QRectF(0, 0, 10, 16), QSizeF(6, 14));
        QCOMPARE(narrow.scale, 1.0);
        QCOMPARE(narrow.x, 2.0);
        QCOMPARE(narrow.y, 1.0);
    }

    void drawInFollowsAnAppearOnly() {
        auto *plain = new MvAiDrawIn(new QWidget);
        source.pending.insert("k", AiEffectKind::note);
        host(plain)->show();
        t->settle();
        QVERIFY(!plain->isActive());
        QCOMPARE(plain->reveal(), 1.0);
        QVERIFY(!plain->child()->graphicsEffect());

        auto *wiped = new MvAiDrawIn(new QWidget);
        source.pending.insert("a", AiEffectKind::appear);
        host(wiped, QStringLiteral("a"))->show();
        t->settle();
        QVERIFY(wiped->isActive());
        QCOMPARE(wiped->reveal(), 0.0); // hidden until 0.03 of the effect
        t->advanceMs(300);                // t = 0.1
        QVERIFY(wiped->reveal() > 0 && wiped->reveal() < 1);
        QVERIFY(wiped->child()->graphicsEffect());
        t->advanceMs(400);                // t > 0.2
        QVERIFY(!wiped->isActive());
        QVERIFY(!wiped->child()->graphicsEffect());
    }

    // Three elements caught mid-effect: a new Flow row (appear), a note line (note) and a moved row.
    void gallery() {
        for (const QString &palette : {QStringLiteral("light"), QStringLiteral("dark")}) {
            UiTestEnv env(QSize(420, 220), palette);
            QVERIFY(env.showRoot());
            auto *page = galleryPage(env.root.get(), ZidurezPalette::of(env.root.get()).surface);
            auto *column = new QVBoxLayout(page);
            FakeSource marks;
            const QList<QPair<QString, AiEffectKind>> shown{{QStringLiteral("Draft the pricing page"), AiEffectKind::appear},
                                                             {QStringLiteral("Agent: the tests pass on the branch"), AiEffectKind::note},
                                                             {QStringLiteral("Call the supplier"), AiEffectKind::move}};
            int n = 0;
            for (const auto &[text, kind] : shown) {
                auto *element = new QWidget;
                auto *inside = new QVBoxLayout(element);
                inside->setContentsMargins(12, 10, 12, 10);
                auto *label = new MvAiText(text);
                label->setStyle(MvText::body(ZidurezPalette::of(page).text));
                inside->addWidget(label);
                const QString key = QString::number(n++);
                marks.pending.insert(key, kind);
                auto *host = new MvAiEffectHost(&marks, key, element);
                host->setRadius(8);
                host->setMinimumHeight(44);
                column->addWidget(host);
            }
            page->show();
            env.advanceMs(260);
            saveToGallery(env.root.get(), QStringLiteral("ai-effects-") + palette);
            delete page;
            env.settle();
        }
    }
};

} // namespace ai_effect_widgets_tests

QTEST_MAIN(ai_effect_widgets_tests::TestAiEffectWidgets)
#include "tst_ai_effect_widgets.moc"
