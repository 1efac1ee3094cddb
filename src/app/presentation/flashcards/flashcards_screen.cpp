/*
 * Builds the flashcards page and the two dialogs it opens: a form for decks and cards, and a
 * review session. Decks, cards and rights are read from ZidurezController, while deck and card
 * edits are wrapped as closures and handed to FlashcardsFeatureController::perform; the changed
 * signals of both objects lead back to refresh() on the page or rebuild() in a dialog. refresh()
 * first stores the listed cards in m_passListed, and the sections built after it read that one
 * snapshot. The chosen group and deck are kept as raw ids and resolved against current data on
 * use, so an id that no longer matches falls back to showing everything. Coroutines take a
 * QPointer to their page or dialog before waiting and test it before touching that object again,
 * because the user may have closed it meanwhile.
 */
#include "app/presentation/flashcards/flashcards_screen.h"

#include "app/core/detach.h"
#include "app/data/pending_operation.h"
#include "app/features/flashcards_repository.h"
#include "app/models/json_read.h"
#include "app/presentation/common/feature_widgets.h"
#include "app/presentation/documents/tag_manager_dialog.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_page.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zidurez {

using features::button;
using features::GlyphBox;
using features::clearLayout;
using features::textLabel;

namespace {

// These values lie in Unicode's private use area, so they mean an icon only in the icon font.
// Painting code here sets mvIconFont on the painter before it calls mvDrawGlyph.
constexpr MvGlyph kFcCardsGlyph{0xE0FF};
constexpr MvGlyph kFcPlusGlyph{0xE13D};
constexpr MvGlyph kFcSearchGlyph{0xE151};
constexpr MvGlyph kFcMoreGlyph{0xE0B6};
constexpr MvGlyph kFcEditGlyph{0xE1F9};
constexpr MvGlyph kFcDeleteGlyph{0xE18E};
constexpr MvGlyph kFcUpGlyph{0xE070};
constexpr MvGlyph kFcDownGlyph{0xE06D};
constexpr MvGlyph kFcRefreshGlyph{0xE145};
constexpr MvGlyph kFcReviewGlyph{0xE077};
constexpr MvGlyph kFcEyeGlyph{0xE0BA};
constexpr MvGlyph kFcEyeOffGlyph{0xE0BB};
constexpr MvGlyph kFcDueGlyph{0xE087};
constexpr MvGlyph kFcCheckGlyph{0xE06C};
constexpr MvGlyph kFcCompleteGlyph{0xE07C};
constexpr MvGlyph kFcHintGlyph{0xE0F9};
constexpr MvGlyph kFcHardGlyph{0xE193};
constexpr MvGlyph kFcEasyGlyph{0xE412};
constexpr MvGlyph kFcCloseGlyph{0xE1B2};
// The leading FF is the alpha byte, which QColor::fromRgba keeps, so 0xFFD0443A is an opaque red
// of 208, 68, 58. These three stay the same in light and dark palettes, unlike the colours taken
// from ZidurezPalette.
constexpr QRgb kFcRed = 0xFFD0443A;
constexpr QRgb kFcAmber = 0xFFC98A1B;
constexpr QRgb kFcGreen = 0xFF2F8F5B;
constexpr double kFcMaxWidth = 1200;

// The id of a group's main deck is derived from the group: "g7" gives "main:g7". deckAction() and
// rebuildDecks() compare against it to keep that deck out of renaming and deleting.
QString fcMainDeckId(const QString &groupId) { return QStringLiteral("main:") + groupId; }

// ---- small builders --------------------------------------------------------------------------------


// `_IconBox`: an icon in a small square tinted with the accent.
class FcIconBox : public QWidget {
public:
    explicit FcIconBox(MvGlyph glyph, QWidget *parent = nullptr) : QWidget(parent), m_glyph(glyph) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Clicks pass through to the widget underneath, so the icon does not swallow a press meant
        // for its parent.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The box and its icon zoom with the interface.
    QSize sizeHint() const override {
        // Rounded to whole pixels so that the box stays square at any zoom: a scaled size of 42.5
        // gives 43 by 43.
        const int side = int(std::lround(MvTokens::px(this, 34)));
        return {side, side};
    }
    // The minimum equals the hint, so a tight row takes space from the texts beside the icon and
    // not from the icon.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override {
        const ZidurezPalette palette = MvTokens::palette(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette.accentSoft());
        p.drawRoundedRect(QRectF(rect()), MvTokens::px(this, 9), MvTokens::px(this, 9));
        p.setPen(palette.accent);
        p.setFont(mvIconFont(this, 17));
        mvDrawGlyph(p, rect(), m_glyph);
    }

private:
    MvGlyph m_glyph;
};

// `_box`: the framed panel of every box of the page.
class FcBox : public QWidget {
public:
    explicit FcBox(QWidget *parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override {
        const ZidurezPalette palette = MvTokens::palette(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A widget cannot paint outside its own rectangle, so the frame is drawn smaller to leave
        // room for the shadow, with most of it below because the shadow falls 2 down. A widget of
        // 300 by 100 gets a frame of 296 by 95.
        const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -4);
        mvPaintShadows(p, box, 12, {MvShadow{QColor(0, 0, 0, palette.isDark ? 60 : 18), QPointF(0, 2), 6, 0}});
        mvPaintOutlinedBox(p, box, palette.border, palette.surface, 12);
    }
};

// Wraps `child` in a framed panel. Adding it to the box's layout makes the box its parent, so the
// two are deleted together; the box itself has no parent yet, and the caller must put it into a
// layout. With an empty name the object name is left unset.
FcBox *fcBox(QWidget *child, const QString &name = {}) {
    auto *box = new FcBox;
    if (!name.isEmpty()) box->setObjectName(name);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(18, 14, 18, 18);
    layout->addWidget(child);
    return box;
}

// `_SectionTitle`: a heading with its icon in a tinted square.
QWidget *fcSectionTitle(const ZidurezPalette &palette, MvGlyph icon, const QString &title, const QString &subtitle,
                        const QString &name) {
    auto *widget = new QWidget;
    widget->setObjectName(name);
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new FcIconBox(icon));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    // The labels' object names are derived from the row's name, so "flashcards-decks-title" yields
    // "flashcards-decks-title-title" and "flashcards-decks-title-subtitle".
    texts->addWidget(textLabel(title, MvText::title(palette.text), name + QStringLiteral("-title")));
    texts->addWidget(textLabel(subtitle, MvText::small(palette.textSecondary), name + QStringLiteral("-subtitle")));
    // Stretch 1 gives the texts all the width left over, while the icon keeps its fixed size.
    row->addLayout(texts, 1);
    return widget;
}

// `_stat`: a statistic tile 165 wide.
QWidget *fcStat(const ZidurezPalette &palette, MvGlyph icon, int value, const QString &label, const QString &name) {
    auto *tile = new QWidget;
    tile->setObjectName(name);
    // The fixed width keeps the tiles from moving when a count gains a digit. Two tiles and their
    // gap of 12 take 342, which is why rebuildStats() puts the buttons on a row of their own in a
    // narrow page.
    tile->setFixedWidth(165);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new FcIconBox(icon));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    MvTextStyle big = MvText::heading(palette.text);
    big.weight = 600;
    texts->addWidget(textLabel(QString::number(value), big, name + QStringLiteral("-value")));
    texts->addWidget(textLabel(label, MvText::small(palette.textSecondary), name + QStringLiteral("-label"), 1));
    row->addLayout(texts, 1);
    return tile;
}

// `_deck`: a deck tile, accent-tinted when selected, with an optional menu at the top right. Made
// once per deck and brought up to date in place, so the keyboard focus stays on it.
class FcDeckTile : public MvPressable {
public:
    // The labels start without text or a valid colour. present() fills in both, so a new tile has
    // to be presented before it is shown, as rebuildDecks() does.
    explicit FcDeckTile(const QString &name, QWidget *parent = nullptr) : MvPressable(parent) {
        setObjectName(name);
        setFixedWidth(190);
        setMinimumHeight(96);
        setPressedScale(0.98);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(14, 12, 10, 12);
        layout->setSpacing(4);
        m_top = new QHBoxLayout;
        // The stretch after the icon pushes whatever is added later to the far end of the row,
        // which is where setMenu() places the menu button.
        m_top->addWidget(new GlyphBox(kFcCardsGlyph, 16, [](const ZidurezPalette &p) { return p.accent; }));
        m_top->addStretch(1);
        layout->addLayout(m_top);
        m_title = textLabel({}, MvText::title(QColor()), name + QStringLiteral("-title"), 1);
        layout->addWidget(m_title);
        m_subtitle = textLabel({}, MvText::small(QColor()), name + QStringLiteral("-subtitle"), 2);
        layout->addWidget(m_subtitle);
        layout->addStretch(1);
    }

    // Brings the tile in line with the deck. Styles, texts and selection are compared first and
    // set only on a difference, so a pass that changes nothing causes no new layout or repaint.
    // The tap handler is replaced on every call, because a closure cannot be compared and may
    // carry newer values.
    void present(const QString &title, const QString &subtitle, bool selected, std::function<void()> onTap) {
        const ZidurezPalette palette = MvTokens::palette(this);
        if (palette.id != m_paletteId) {
            m_paletteId = palette.id;
            m_title->setStyle(MvText::title(palette.text));
            m_subtitle->setStyle(MvText::small(palette.textSecondary));
        }
        if (m_title->text() != title) m_title->setText(title);
        if (m_subtitle->text() != subtitle) m_subtitle->setText(subtitle);
        // Selection is read only while painting, so a repaint is enough and the layout is not
        // touched.
        if (selected != m_selected) {
            m_selected = selected;
            update();
        }
        setOnTap(std::move(onTap));
    }
    MvMenuButton *menu() const { return m_menu; }
    // Puts `menu` at the end of the top row, or removes the present one when it is null. The old
    // button is hidden at once but deleted only when control is back in the event loop, so a
    // handler of its own that is still running can finish.
    void setMenu(MvMenuButton *menu) {
        if (m_menu == menu) return;
        if (m_menu) {
            m_menu->hide();
            m_menu->deleteLater();
        }
        m_menu = menu;
        if (menu) m_top->addWidget(menu);
        // The tile is 16 taller with a menu, to make room for the button in the top row.
        setMinimumHeight(menu ? 112 : 96);
    }
    bool selected() const { return m_selected; }

protected:
    void paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) override {
        const ZidurezPalette palette = MvTokens::palette(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset puts the centre of the 1 pixel outline on the middle of a pixel, so
        // it is drawn sharp: on a tile 190 wide it runs from 0.5 to 189.5.
        const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        // A selected tile gets the accent at 14 percent blended over the surface colour, and
        // ignores hover; hover changes fill and border only on the other tiles.
        const QColor fill = m_selected ? mvBlendOver(mvWithOpacity(palette.accent, 0.14), palette.surface)
                                       : (state.hovered ? palette.hover : palette.surface);
        p.setPen(QPen(m_selected ? palette.accent : (state.hovered ? palette.borderStrong() : palette.border), 1));
        p.setBrush(fill);
        p.drawRoundedRect(box, 12, 12);
        mvFocusRing(p, rect, 12, state.focusVisible);
    }

private:
    bool m_selected = false;
    // The palette the label styles were last made for; present() restyles the labels when the
    // current palette's id differs.
    QString m_paletteId;
    QHBoxLayout *m_top = nullptr;
    MvTextLabel *m_title = nullptr;
    MvTextLabel *m_subtitle = nullptr;
    // Null outside edit mode, since rebuildDecks() calls setMenu(nullptr) for tiles that are not
    // being managed.
    MvMenuButton *m_menu = nullptr;
};

// A card tile 290 wide, painted as a box.
class FcCardTile : public FcBox {
public:
    using FcBox::FcBox;
};

// Maps the action name stored with a pending operation to a readable label. An unknown or absent
// name ends in the general "Pending action", so there is text to show in every case. translate()
// names the FlashcardsScreen context because a free function has no tr() of its own.
QString fcActionLabel(const QString &action) {
    if (action == u"review") return QCoreApplication::translate("FlashcardsScreen", "Card review");
    if (action == u"create-deck") return QCoreApplication::translate("FlashcardsScreen", "Create deck");
    if (action == u"update-deck") return QCoreApplication::translate("FlashcardsScreen", "Edit deck");
    if (action == u"set-deck-hidden") return QCoreApplication::translate("FlashcardsScreen", "Deck visibility");
    if (action == u"create-cards") return QCoreApplication::translate("FlashcardsScreen", "Create cards");
    if (action == u"update-card") return QCoreApplication::translate("FlashcardsScreen", "Edit card");
    if (action == u"delete-card") return QCoreApplication::translate("FlashcardsScreen", "Delete card");
    if (action == u"delete-deck") return QCoreApplication::translate("FlashcardsScreen", "Delete deck");
    if (action == u"reorder") return QCoreApplication::translate("FlashcardsScreen", "Reorder cards");
    return QCoreApplication::translate("FlashcardsScreen", "Pending action");
}

// Describes a pending operation as its label plus the name of what it concerns. The card is looked
// up first, then the deck, then the group, and the first one still known wins. An edit of a card
// whose front is "Capital of Peru" gives "Edit card · Capital of Peru"; if that card is gone but
// its deck "Geography" is known, "Edit card · Geography"; with no match, just the label.
QString fcActionDescription(const PendingOperation &op, const ZidurezController &controller) {
    const Json &body = op.patch();
    QString text = fcActionLabel(jsonread::textIfText(body, "action").value_or(QString()));
    std::optional<QString> name;
    if (const std::optional<QString> cardId = jsonread::textIfText(body, "cardId"))
        for (const FlashcardItem &card : controller.flashcardItems())
            if (!name && card.id() == *cardId) name = card.front();
    if (const std::optional<QString> deckId = jsonread::textIfText(body, "deckId"); !name && deckId)
        for (const FlashcardDeck &deck : controller.flashcardDecks())
            if (!name && deck.id() == *deckId) name = deck.title();
    if (const std::optional<QString> groupId = jsonread::textIfText(body, "groupId"); !name && groupId)
        for (const TaskGroup &group : controller.groups())
            if (!name && group.id() == *groupId) name = group.title();
    if (name) text += QStringLiteral(" · ") + *name;
    return text;
}

// The path is read from base(), while the description above reads patch(). An operation without a
// path compares as an empty optional, which equals no text, so it does not count.
bool fcIsFlashcardAction(const PendingOperation &op) {
    return jsonread::textIfText(op.base(), "path") == QStringLiteral("/api/flashcards");
}

// False for a null widget, for one outside a dialog route, and for a route already popped. The
// coroutines ask this after waiting, so that a dialog the user has closed in the meantime is not
// popped a second time.
bool fcRouteShown(const QWidget *widget) {
    const MvDialogRoute *route = widget ? MvDialogRoute::of(widget) : nullptr;
    return route && !route->isPopped();
}

// Closes the dialog that holds `widget` and passes on `result`; the default, nullopt, means it was
// closed without an answer. Does nothing when there is no widget or no route.
void fcPop(QWidget *widget, MvDialogRoute::Result result = std::nullopt) {
    if (MvDialogRoute *route = widget ? MvDialogRoute::of(widget) : nullptr) route->pop(std::move(result));
}

// Finds the title label by its object name, so the result is null if the dialog has no label of
// that name; callers test it.
QLabel *fcDialogTitle(MvDialog *dialog) { return dialog->findChild<QLabel *>(QStringLiteral("mv-dialog-title")); }

// ---- the deck and card forms --------------------------------------------------------------------------

class FcForm : public MvDialog {
public:
    // Tells the form what to edit. cardForm picks the fields, and a set `deck` or `card` means
    // editing while an empty one means creating. deckId matters only when a card is created, since
    // updateCard() gets the card itself. groupId is what the edit right is checked against.
    struct Target {
        QString groupId;
        bool cardForm = false;
        std::optional<FlashcardDeck> deck;
        std::optional<QString> deckId;
        std::optional<FlashcardItem> card;
    };

    // The title is worked out in the base initialiser, before `target` is moved into m_target; it
    // would be empty of content if read afterwards. The input fields are built once here, and
    // rebuild() later touches just the status rows and the button actions, so what the user has
    // typed survives every change signal.
    FcForm(QPointer<ZidurezController> controller, QPointer<FlashcardsFeatureController> feature,
           std::function<bool(const QString &)> canEdit, Target target, QWidget *parent)
        : MvDialog(titleFor(target), parent), m_controller(std::move(controller)), m_feature(std::move(feature)),
          m_canEdit(std::move(canEdit)), m_target(std::move(target)) {
        setObjectName(m_target.cardForm ? QStringLiteral("flashcards-card-form") : QStringLiteral("flashcards-deck-form"));
        setIcon(m_target.cardForm ? kFcCardsGlyph : kFcEditGlyph);
        setTone(MvTone::violet);
        setMaxWidth(480);
        auto *body = new QWidget;
        auto *layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        if (m_target.cardForm) {
            const FlashcardItem *card = m_target.card ? &*m_target.card : nullptr;
            // The two numbers are the visible lines and the longest text allowed: 2 lines and 3000
            // for the front, 3 and 5000 for the answer, 1 and 1000 for the hint. When creating,
            // `card` is null and the fields start empty.
            m_front = field(QStringLiteral("flashcards-card-front"),
                            QCoreApplication::translate("FlashcardsScreen", "Question or front"),
                            QCoreApplication::translate("FlashcardsScreen", "What do you want to remember?"), 2, 3000,
                            card ? card->front() : QString(), false);
            m_back = field(QStringLiteral("flashcards-card-back"), QCoreApplication::translate("FlashcardsScreen", "Answer"),
                           QCoreApplication::translate("FlashcardsScreen", "A clear, short answer"), 3, 5000,
                           card ? card->back() : QString(), false);
            m_hint = field(QStringLiteral("flashcards-card-hint"), QCoreApplication::translate("FlashcardsScreen", "Optional hint"),
                           QCoreApplication::translate("FlashcardsScreen", "A little nudge"), 1, 1000,
                           card ? card->hint().value_or(QString()) : QString(), false);
            layout->addWidget(m_front);
            layout->addWidget(m_back);
            layout->addWidget(m_hint);
        } else {
            // Enter in the name saves, as "Save" does while it may.
            QPointer<FcForm> self(this);
            m_title = field(QStringLiteral("flashcards-deck-name"), QCoreApplication::translate("FlashcardsScreen", "Deck name"),
                            std::nullopt, 1, 100, m_target.deck ? m_target.deck->title() : QString(), true, [self] {
                                // Enter does not pass through the Save button, so the rule that
                                // takes the button's action away has to be asked here as well.
                                if (self && self->saveAllowed()) detach(self->save());
                            });
            layout->addWidget(m_title);
        }
        // Kept apart from the fields so that rebuild() can clear messages and the refresh button
        // without disturbing the inputs above.
        m_status = new QVBoxLayout;
        m_status->setSpacing(6);
        layout->addLayout(m_status);
        setBody(body);

        m_cancel = button(QCoreApplication::translate("FlashcardsScreen", "Cancel"), MvButtonVariant::secondary,
                          QStringLiteral("flashcards-form-cancel"), {}, std::nullopt, MvButtonSize::md);
        m_save = button(QCoreApplication::translate("FlashcardsScreen", "Save"), MvButtonVariant::primary,
                        QStringLiteral("flashcards-form-save"), {}, std::nullopt, MvButtonSize::md);
        setActions({m_cancel, m_save});

        if (m_controller) QObject::connect(m_controller, &ZidurezController::changed, this, [this] { rebuild(); });
        if (m_feature) QObject::connect(m_feature, &FlashcardsFeatureController::changed, this, [this] { rebuild(); });
        // The buttons were made without actions; this first call gives them theirs, or turns the
        // form into the unavailable notice if the edit right is already gone.
        rebuild();
    }

    // Static because it runs while the base class is being constructed, when no member of the form
    // exists yet.
    static QString titleFor(const Target &target) {
        if (target.cardForm)
            return target.card ? QCoreApplication::translate("FlashcardsScreen", "Edit card")
                               : QCoreApplication::translate("FlashcardsScreen", "Create card");
        return target.deck ? QCoreApplication::translate("FlashcardsScreen", "Rename deck")
                           : QCoreApplication::translate("FlashcardsScreen", "Create deck");
    }

    // Trims and checks the input, packs the change into a closure and lets the feature controller
    // run it. The form closes with true only if the write succeeded; otherwise it stays open with
    // its text, and rebuild() shows whatever error the feature reports.
    QCoro::Task<> save() {
        FlashcardsFeatureController *feature = m_feature;
        // After becomeUnavailable() the field pointers are null, so m_unavailable must be tested
        // before any field is read below.
        if (!feature || m_unavailable) co_return;
        const QString group = m_target.groupId;
        FlashcardsFeatureController::Write write;
        if (m_target.cardForm) {
            const QString front = m_front->text().trimmed();
            const QString back = m_back->text().trimmed();
            const QString hint = m_hint->text().trimmed();
            // A lost edit right takes this branch too, but the message is not seen then: rebuild()
            // tests the right before it draws messages and swaps in the unavailable notice. Text
            // made only of spaces counts as empty because of the trimming.
            if (front.isEmpty() || back.isEmpty() || !m_canEdit(group)) {
                m_validation = QCoreApplication::translate("FlashcardsScreen", "Enter the question and the answer.");
                rebuild();
                co_return;
            }
            // The closures capture copies of the card, the ids and the texts, so the write does
            // not depend on the form, which may be closed while it is running.
            if (const std::optional<FlashcardItem> card = m_target.card)
                write = [card, front, back, hint](FlashcardsFeatureRepository &r) { return r.updateCard(*card, front, back, hint); };
            else
                write = [group, deckId = m_target.deckId, front, back, hint](FlashcardsFeatureRepository &r) {
                    return r.createCard(group, deckId, front, back, hint);
                };
        } else {
            const QString name = m_title->text().trimmed();
            if (name.isEmpty() || !m_canEdit(group)) {
                m_validation = QCoreApplication::translate("FlashcardsScreen", "Enter a deck name.");
                rebuild();
                co_return;
            }
            if (const std::optional<FlashcardDeck> deck = m_target.deck)
                write = [deck, name](FlashcardsFeatureRepository &r) { return r.renameDeck(*deck, name); };
            else
                write = [group, name](FlashcardsFeatureRepository &r) { return r.createDeck(group, name); };
        }
        // Taken before the wait, because `this` may be deleted by the time the coroutine resumes;
        // after co_await only `self` is used.
        QPointer<FcForm> self(this);
        auto run = feature->perform(std::move(write), group);
        const bool saved = co_await std::move(run);
        if (saved && self && fcRouteShown(self)) fcPop(self, QVariant(true));
    }

    // Lets the user leave a write that is held back for review. On success the form closes with
    // false, as nothing was saved through it, and the user is back at the refreshed list; on
    // failure it stays open.
    QCoro::Task<> refreshAndReview() {
        FlashcardsFeatureController *feature = m_feature;
        if (!feature) co_return;
        QPointer<FcForm> self(this);
        auto run = feature->refreshAndReview();
        const bool done = co_await std::move(run);
        if (done && self && fcRouteShown(self)) fcPop(self, QVariant(false));
    }

private:
    // The one rule for saving, used by both the button and the Enter key. A write already running,
    // or an earlier one still awaiting review, blocks a new one.
    bool saveAllowed() const {
        FlashcardsFeatureController *feature = m_feature;
        return feature && !m_unavailable && !feature->busy() && !feature->needsReview();
    }

    // Builds one input field. Passing onSubmitted also switches the input action to "done";
    // without it Enter gets no handler here. A count of one line leaves the line options at their
    // defaults.
    MvTextField *field(const QString &name, const QString &label, std::optional<QString> hint, int lines, int limit,
                       const QString &text, bool autofocus, std::function<void()> onSubmitted = {}) {
        MvTextFieldOptions options;
        if (onSubmitted) {
            options.inputAction = MvInputAction::done;
            options.onSubmitted = [onSubmitted](const QString &) { onSubmitted(); };
        }
        // The text controller is parented to the form, so it is freed with the form and not with
        // the field.
        options.controller = new MvTextController(text, this);
        options.label = label;
        options.hint = std::move(hint);
        options.autofocus = autofocus;
        if (lines > 1) {
            options.minLines = lines;
            options.maxLines = lines;
        }
        // Anything past the limit is cut off at the end: with a limit of 100, a pasted text of 120
        // keeps its first 100. QString counts UTF-16 units, so a character outside the basic
        // plane, such as many emoji, uses two.
        options.inputFormatters = {[limit](const QString &value) { return value.left(limit); }};
        auto *f = new MvTextField(options);
        f->setObjectName(name);
        return f;
    }

    // Runs on each change signal and after a refused save. The order matters: an unavailable form
    // returns at once because its buttons are already replaced, and a lost edit right is handled
    // before anything is drawn.
    void rebuild() {
        if (m_unavailable) return;
        if (!m_canEdit(m_target.groupId)) {
            becomeUnavailable();
            return;
        }
        clearLayout(m_status);
        const ZidurezPalette palette = MvTokens::palette(this);
        FlashcardsFeatureController *feature = m_feature;
        const bool busy = feature && feature->busy();
        const bool needsReview = feature && feature->needsReview();
        if (m_validation)
            m_status->addWidget(textLabel(*m_validation, MvText::small(QColor::fromRgba(kFcRed)),
                                          QStringLiteral("flashcards-form-message")));
        if (feature)
            if (const std::optional<QString> error = feature->error())
                m_status->addWidget(textLabel(*error, MvText::small(QColor::fromRgba(kFcRed)),
                                              QStringLiteral("flashcards-form-error")));
        // The refresh button appears only while the feature holds writes back. During a running
        // write it is shown with an empty action, so it cannot start a second run.
        if (needsReview) {
            QPointer<FcForm> self(this);
            std::function<void()> action;
            if (!busy)
                action = [self] {
                    if (self) detach(self->refreshAndReview());
                };
            auto *row = new QHBoxLayout;
            row->addWidget(button(QCoreApplication::translate("FlashcardsScreen", "Refresh and review"), MvButtonVariant::ghost,
                                  QStringLiteral("flashcards-form-refresh"), std::move(action), kFcRefreshGlyph));
            row->addStretch(1);
            m_status->addLayout(row);
        }
        QPointer<FcForm> self(this);
        // Cancel loses its action during a write as well, so the form stays in place until the
        // result is known and can be shown.
        m_cancel->setOnPressed(busy ? std::function<void()>() : [self] { if (self) fcPop(self); });
        m_save->setOnPressed(!saveAllowed() ? std::function<void()>() : [self] {
            if (self) detach(self->save());
        });
        // The status rows may have changed the height of the body, so the dialog is fitted to its
        // content after they are in place.
        refitDialog(this);
    }

    // Turns the form into a notice with a single Close button when the right to edit its group is
    // lost. There is no way back: m_unavailable is not cleared again, and from then on rebuild()
    // and save() return early.
    void becomeUnavailable() {
        m_unavailable = true;
        if (QLabel *title = fcDialogTitle(this)) title->setText(QCoreApplication::translate("FlashcardsScreen", "Content unavailable"));
        setObjectName(QStringLiteral("flashcards-form-unavailable"));
        setIcon(kFcReviewGlyph);
        setTone(MvTone::neutral);
        setBody(nullptr);
        // The fields belonged to the body just taken out, so their pointers are cleared and cannot
        // be followed into deleted widgets.
        m_title = m_front = m_back = m_hint = nullptr;
        QPointer<FcForm> self(this);
        auto *close = button(QCoreApplication::translate("FlashcardsScreen", "Close"), MvButtonVariant::secondary,
                             QStringLiteral("flashcards-form-close"), [self] { if (self) fcPop(self); }, std::nullopt,
                             MvButtonSize::md);
        // Cleared for the same reason before setActions() replaces the two old buttons.
        m_cancel = m_save = nullptr;
        setActions({close});
        refitDialog(this);
    }

    QPointer<ZidurezController> m_controller;
    QPointer<FlashcardsFeatureController> m_feature;
    // Supplied by the page and answered through a QPointer to it, so it gives false once the page
    // is gone, and the form then becomes unavailable at its next rebuild.
    std::function<bool(const QString &)> m_canEdit;
    Target m_target;
    MvTextField *m_title = nullptr;
    MvTextField *m_front = nullptr;
    MvTextField *m_back = nullptr;
    MvTextField *m_hint = nullptr;
    QVBoxLayout *m_status = nullptr;
    MvButton *m_cancel = nullptr;
    MvButton *m_save = nullptr;
    // Empty until save() has refused the input.
    std::optional<QString> m_validation;
    bool m_unavailable = false;
};

// ---- the review session --------------------------------------------------------------------------

struct FcGrade {
    int grade;
    const char *label;
    MvGlyph icon;
};

// Grades run from 0 to 4, and `default` stands for 4 in this function and the two that follow. The
// keyboard uses 1 to 5 for the same grades, so key 4 means grade 3, "Good".
QString fcGradeLabel(int grade) {
    switch (grade) {
    case 0: return QCoreApplication::translate("FlashcardsScreen", "Again");
    case 1: return QCoreApplication::translate("FlashcardsScreen", "Hard");
    case 2: return QCoreApplication::translate("FlashcardsScreen", "Fair");
    case 3: return QCoreApplication::translate("FlashcardsScreen", "Good");
    default: return QCoreApplication::translate("FlashcardsScreen", "Easy");
    }
}

MvGlyph fcGradeIcon(int grade) {
    switch (grade) {
    case 0: return kFcRefreshGlyph;
    case 1: return kFcHardGlyph;
    case 2: return kFcDueGlyph;
    case 3: return kFcCheckGlyph;
    default: return kFcEasyGlyph;
    }
}

// Grades 2 and 4 take their colour from the palette and so follow the theme; the other three use
// the fixed colours from the top.
QColor fcGradeColor(int grade, const ZidurezPalette &palette) {
    switch (grade) {
    case 0: return QColor::fromRgba(kFcRed);
    case 1: return QColor::fromRgba(kFcAmber);
    case 2: return palette.textSecondary;
    case 3: return QColor::fromRgba(kFcGreen);
    default: return palette.accent;
    }
}

// One of the five grade buttons: icon over label in the grade's colour, outlined, tinted on hover.
class FcGradeButton : public MvPressable {
public:
    // m_fill is tied to this widget so that the tint can animate on it. The object name carries
    // the grade, as in "flashcards-review-grade-3".
    FcGradeButton(int grade, bool enabled, std::function<void()> onTap) : m_grade(grade), m_fill(this) {
        setObjectName(QStringLiteral("flashcards-review-grade-%1").arg(grade));
        setMinimumHeight(64);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setOnTap(std::move(onTap));
        setActionEnabled(enabled);
        setSemanticsLabel(fcGradeLabel(grade));
    }
    // Only a starting size: the Expanding policy and equal stretch in the row let the five buttons
    // share the full width.
    QSize sizeHint() const override { return {90, 64}; }

protected:
    void paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) override {
        const ZidurezPalette palette = MvTokens::palette(this);
        QColor color = fcGradeColor(m_grade, palette);
        // Border, icon, label and tint all derive from `color`, so fading it once here dims the
        // whole button while it is off.
        if (!isActive()) color = mvWithOpacity(color, 0.4);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(color, 1));
        // Hover and press tint in and out over 120 ms.
        const QColor tint = state.hovered || state.pressed ? mvWithOpacity(color, 0.14) : mvWithOpacity(color, 0);
        // The idle tint is the same colour at zero opacity and not a plain transparent one, so the
        // fade changes only the strength and keeps the hue.
        p.setBrush(m_fill.resolve(tint, std::chrono::milliseconds(120), MvCurve::easeInOut));
        p.drawRoundedRect(box, 11, 11);
        p.setPen(color);
        p.setFont(mvIconFont(18));
        // The icon fills a band from 8 to 32 and the label one from 34 to 56, within a minimum
        // height of 64.
        mvDrawGlyph(p, QRectF(rect.left(), rect.top() + 8, rect.width(), 24), fcGradeIcon(m_grade));
        // The painter still has the icon font set, so a text font must replace it before the label
        // is drawn.
        QFont label = font();
        label.setFamily(mvTextFontFamily());
        label.setPixelSize(13);
        label.setWeight(QFont::DemiBold);
        p.setFont(label);
        p.drawText(QRectF(rect.left(), rect.top() + 34, rect.width(), 22), Qt::AlignCenter, fcGradeLabel(m_grade));
        mvFocusRing(p, rect, 11, state.focusVisible);
    }

private:
    int m_grade;
    MvColorAnim m_fill;
};

// The card panel: tap to flip between question and answer.
class FcFlipCard : public MvPressable {
public:
    // The side is fixed when the card is made. Flipping does not change this widget; the dialog
    // builds a new one with the other value.
    FcFlipCard(bool answer, std::function<void()> onTap) : m_answer(answer) {
        setObjectName(QStringLiteral("flashcards-review-card"));
        setPressedScale(0.99);
        setOnTap(std::move(onTap));
    }

protected:
    void paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) override {
        const ZidurezPalette palette = MvTokens::palette(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Leaves more room than FcBox does, since the shadow here is larger in dark palettes: a
        // card 400 high paints a frame 392 high.
        const QRectF box = rect.adjusted(3, 2, -3, -6);
        mvPaintShadows(p, box, 12,
                       {MvShadow{QColor(0, 0, 0, palette.isDark ? 90 : 24), QPointF(0, palette.isDark ? 3 : 2),
                                 palette.isDark ? 8.0 : 6.0, 0}});
        mvPaintOutlinedBox(p, box, palette.border, m_answer ? palette.surfaceAlt : palette.surface, 12);
        mvFocusRing(p, rect, 12, state.focusVisible);
    }

private:
    bool m_answer;
};

// Runs a review session over a queue of cards whose front is the one being asked. rebuild() draws
// one of three states: the session is complete, the front card is not available, or the card with
// its grades. grade() is the only step that changes the queue. The stored cards mainly supply ids,
// because current() looks up the up-to-date card for each use.
class FcReviewDialog : public MvDialog {
public:
    FcReviewDialog(QPointer<ZidurezController> controller, std::vector<FlashcardItem> cards, QWidget *parent)
        : MvDialog(QString(), parent), m_controller(std::move(controller)), m_queue(std::move(cards)) {
        setObjectName(QStringLiteral("flashcards-review"));
        setMaxWidth(680);
        // Lets the dialog itself hold the focus, so Escape still reaches keyPressEvent() in the
        // states that have no flip card.
        setFocusPolicy(Qt::StrongFocus);
        // The dialog's own title has no text; buildCard() draws a header with the progress and a
        // close button in its place.
        if (QLabel *title = fcDialogTitle(this)) title->hide();
        if (m_controller) QObject::connect(m_controller, &ZidurezController::changed, this, [this] { rebuild(); });
        rebuild();
        // The card takes the keyboard at once: Space or Enter flips it, 1 to 5 grade it.
        QTimer::singleShot(0, this, [this] { takeKeyboard(); });
    }

    const std::vector<FlashcardItem> &queue() const { return m_queue; }
    int answered() const { return m_answered; }
    bool answerShown() const { return m_answerShown; }

    // The queue's first card as the controller holds it now; none when it is gone or hidden.
    std::optional<FlashcardItem> current() const {
        // Looking the card up by id means an edit made elsewhere during the session shows up here,
        // and that grade() sends the current version.
        if (m_queue.empty() || !m_controller) return std::nullopt;
        const QString &id = m_queue.front().id();
        const QSet<QString> &hidden = m_controller->hiddenDeckIds();
        for (const FlashcardItem &card : m_controller->flashcardItems())
            if (card.id() == id && !hidden.contains(card.deckId())) return card;
        return std::nullopt;
    }

    // Why the grade buttons may be off: `saving` while an answer for this card is being sent,
    // `needsCheck` when the outcome of an earlier one is unknown, `held` when some other action
    // awaits review. Any one of them blocks grading.
    struct Flags {
        bool saving = false, needsCheck = false, held = false;
        bool enabled() const { return !saving && !needsCheck && !held; }
    };
    Flags flags(const FlashcardItem &card) const {
        Flags f;
        if (!m_controller) return f;
        f.saving = m_controller->flashcardReviewSending(card.id());
        f.needsCheck = m_controller->flashcardReviewsUnknown().contains(card.id());
        // This card's own unknown review is left to needsCheck, which has its own message and
        // refresh button. If the only uncertain action is a deck rename, `held` is true and the
        // user is told to review pending actions first.
        f.held = !m_controller->uncertainActions().empty() && !f.needsCheck;
        return f;
    }

    // Sends the grade and moves on only if that succeeded; on failure the queue and the shown side
    // stay as they are, so the user can try again. With a queue of A, B, grading A with 3 leaves
    // B, while 0 ("Again") gives B, A.
    QCoro::Task<> grade(int value) {
        if (m_queue.empty() || !m_controller) co_return;
        const std::optional<FlashcardItem> card = current();
        if (!card) co_return;
        QPointer<FcReviewDialog> self(this);
        auto review = m_controller->reviewFlashcard(*card, value);
        const bool ok = co_await std::move(review);
        // The dialog may have been closed during the wait, and erasing from an empty queue is
        // undefined, so both are tested before the queue is touched.
        if (!ok || !self || !fcRouteShown(self) || self->m_queue.empty()) co_return;
        self->m_queue.erase(self->m_queue.begin());
        // Put at the end, so the other cards come first. A lone card graded 0 comes straight back
        // and the session goes on; it completes only when the queue runs empty.
        if (value == 0) self->m_queue.push_back(*card);
        ++self->m_answered;
        // The next card starts on its question side with the hint covered.
        self->m_answerShown = false;
        self->m_hintShown = false;
        if (self->m_queue.empty()) self->m_complete = true;
        self->rebuild();
    }

    // Offered when the outcome of a review is unknown. The session closes after the refresh so
    // that the user can look at the progress before answering again.
    QCoro::Task<> refreshAndReview() {
        ZidurezController *controller = m_controller;
        if (!controller) co_return;
        QPointer<FcReviewDialog> self(this);
        auto run = controller->refresh();
        co_await std::move(run);
        if (!self || !fcRouteShown(self)) co_return;
        const std::optional<FlashcardItem> card = self->current();
        const bool stillUnknown = card && self->flags(*card).needsCheck;
        // Stays open only if the refresh was not confirmed and the front card is still uncertain.
        // A confirmed refresh closes it, and so does a card that is gone or no longer uncertain.
        if (self->m_controller && !self->m_controller->refreshConfirmed() && stillUnknown) co_return;
        fcPop(self);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override {
        // A key held down repeats; leaving repeats out keeps one long press on a number from
        // grading several cards in a row.
        if (event->isAutoRepeat()) return QWidget::keyPressEvent(event);
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            fcPop(this);
            return;
        }
        bool number = false;
        // Keys without text, such as the arrows, convert to 0 with `number` false. Key 1 becomes
        // grade 0 and key 5 grade 4.
        const int n = event->text().toInt(&number);
        const std::optional<FlashcardItem> card = current();
        // The same conditions as for the grade buttons: they exist only on the answer side and
        // work only while the flags allow it.
        if (!m_complete && m_answerShown && number && n >= 1 && n <= 5 && card && flags(*card).enabled()) {
            event->accept();
            detach(grade(n - 1));
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    void rebuild() {
        // Read before the body is replaced, since the flip card that had the focus goes away with
        // the old body. Without it the keys would stop working after the first flip.
        const bool hadFocus = hasFocus() || (focusWidget() && isAncestorOf(focusWidget()));
        auto *body = new QWidget;
        auto *layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        const ZidurezPalette palette = MvTokens::palette(this);
        QPointer<FcReviewDialog> self(this);
        const auto centred = [](MvTextLabel *label) {
            label->setAlignment(Qt::AlignHCenter);
            return label;
        };
        // The queue is empty once the session is complete, so there is no card to ask for.
        const std::optional<FlashcardItem> card = m_complete ? std::nullopt : current();
        if (m_complete) {
            layout->addWidget(new GlyphBox(kFcCompleteGlyph, 40, [](const ZidurezPalette &) { return QColor::fromRgba(kFcGreen); }),
                              0, Qt::AlignHCenter);
            MvTextStyle overline = MvText::overline(palette.accent);
            overline.letterSpacing = 2;
            layout->addWidget(centred(textLabel(QCoreApplication::translate("FlashcardsScreen", "SESSION COMPLETE"), overline,
                                                QStringLiteral("flashcards-review-complete-overline"))));
            layout->addWidget(centred(textLabel(QCoreApplication::translate("FlashcardsScreen", "Review complete!"),
                                                MvText::display(palette.text), QStringLiteral("flashcards-review-complete"))));
            layout->addWidget(centred(textLabel(
                QCoreApplication::translate("FlashcardsScreen",
                                            "Your progress is saved. The next cards will show up when they're due for review."),
                MvText::body(palette.textSecondary))));
            // Counts answers and not cards: a card graded "Again" and later "Good" adds 2.
            layout->addWidget(centred(textLabel(m_answered == 1 ? QCoreApplication::translate("FlashcardsScreen", "1 answer recorded")
                                                                : QCoreApplication::translate("FlashcardsScreen", "%1 answers recorded").arg(m_answered),
                                                MvText::small(palette.textSecondary), QStringLiteral("flashcards-review-answered"))));
            layout->addWidget(button(QCoreApplication::translate("FlashcardsScreen", "Back to my cards"), MvButtonVariant::primary,
                                     QStringLiteral("flashcards-review-back"), [self] { if (self) fcPop(self); },
                                     std::nullopt, MvButtonSize::md),
                              0, Qt::AlignHCenter);
        } else if (!card) {
            // Reached when the front card was deleted or its deck was hidden during the session,
            // or when the controller is gone.
            layout->addWidget(centred(textLabel(QCoreApplication::translate("FlashcardsScreen", "This card is no longer available."),
                                                MvText::title(palette.text), QStringLiteral("flashcards-review-unavailable"))));
            layout->addWidget(button(QCoreApplication::translate("FlashcardsScreen", "Close review"), MvButtonVariant::ghost,
                                     QStringLiteral("flashcards-review-close-unavailable"), [self] { if (self) fcPop(self); }),
                              0, Qt::AlignHCenter);
        } else {
            buildCard(layout, *card, palette);
        }
        setBody(body);
        refitDialog(this);
        // Focus is moved only if it was in this dialog before, so a change signal does not pull it
        // away from another window.
        if (hadFocus) takeKeyboard();
    }

    // The flip card when one is shown, else the dialog (its keys close it).
    void takeKeyboard() {
        // m_flip is not reset when a body without a card is built. The QPointer turns null on
        // deletion, and the visibility test rules out a card that is no longer showing.
        if (m_flip && m_flip->isVisibleTo(this)) m_flip->setFocus(Qt::OtherFocusReason);
        else setFocus(Qt::OtherFocusReason);
    }

    // Called only with a card from current(), which needs a live controller; that is why
    // m_controller is used below without a test.
    void buildCard(QVBoxLayout *layout, const FlashcardItem &card, const ZidurezPalette &palette) {
        QPointer<FcReviewDialog> self(this);
        const Flags f = flags(card);
        auto *header = new QHBoxLayout;
        header->setSpacing(8);
        header->addWidget(new GlyphBox(kFcCardsGlyph, 16, [](const ZidurezPalette &p) { return p.accent; }));
        // Includes the card on screen and any put back by "Again", so that grade does not lower
        // the number.
        const int left = int(m_queue.size());
        header->addWidget(textLabel(left == 1 ? QCoreApplication::translate("FlashcardsScreen", "Review · 1 card left")
                                              : QCoreApplication::translate("FlashcardsScreen", "Review · %1 cards left").arg(left),
                                    MvText::title(palette.text), QStringLiteral("flashcards-review-progress")),
                          1);
        auto *close = new MvIconButton(kFcCloseGlyph);
        close->setObjectName(QStringLiteral("flashcards-review-close"));
        close->setTooltip(QCoreApplication::translate("FlashcardsScreen", "Close review"));
        close->setTone(MvTone::neutral);
        close->setOnPressed([self] { if (self) fcPop(self); });
        header->addWidget(close);
        layout->addLayout(header);

        auto *flip = new FcFlipCard(m_answerShown, [self] {
            if (!self) return;
            self->m_answerShown = !self->m_answerShown;
            self->rebuild();
        });
        m_flip = flip;
        const QWidget *top = window();
        // The height depends on the window: at 700 and above the card is 400 high, at 699 it is
        // 270, which leaves room for the grades below it.
        flip->setFixedHeight(top && top->height() >= 700 ? 400 : 270);
        auto *inside = new QVBoxLayout(flip);
        inside->setContentsMargins(28, 24, 28, 24);
        inside->setSpacing(10);
        MvTextStyle side = MvText::overline(m_answerShown ? QColor::fromRgba(kFcGreen) : palette.accent);
        side.letterSpacing = 2;
        auto *sideLabel = textLabel(m_answerShown ? QCoreApplication::translate("FlashcardsScreen", "ANSWER")
                                                  : QCoreApplication::translate("FlashcardsScreen", "QUESTION"),
                                    side, QStringLiteral("flashcards-review-side"));
        sideLabel->setAlignment(Qt::AlignHCenter);
        inside->addWidget(sideLabel);
        inside->addStretch(1);
        auto *text = textLabel(m_answerShown ? card.back() : card.front(), MvText::display(palette.text),
                               QStringLiteral("flashcards-review-text"));
        text->setAlignment(Qt::AlignHCenter);
        inside->addWidget(text);
        inside->addStretch(1);
        auto *prompt = textLabel(m_answerShown ? QCoreApplication::translate("FlashcardsScreen", "Tap to flip back")
                                               : QCoreApplication::translate("FlashcardsScreen", "Tap to see the answer"),
                                 MvText::small(palette.textSecondary), QStringLiteral("flashcards-review-prompt"));
        prompt->setAlignment(Qt::AlignHCenter);
        inside->addWidget(prompt);
        // A tap on any label should flip the card, so the labels let the mouse through.
        // findChildren() sees only what exists already, so this has to come after the last label
        // is added.
        for (QWidget *child : flip->findChildren<QWidget *>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(flip);

        const QString hint = card.hint().value_or(QString());
        // The hint is offered on the question side alone, and an empty hint counts as none. The
        // button's own text turns into the hint when it is pressed.
        if (!m_answerShown && !hint.isEmpty()) {
            auto *hintButton = button(m_hintShown ? hint : QCoreApplication::translate("FlashcardsScreen", "Show hint"),
                                      MvButtonVariant::ghost, QStringLiteral("flashcards-review-hint"),
                                      [self] {
                                          if (!self) return;
                                          // The state outlasts a flip to the answer and back;
                                          // grade() covers the hint again for the next card.
                                          self->m_hintShown = !self->m_hintShown;
                                          self->rebuild();
                                      },
                                      kFcHintGlyph);
            layout->addWidget(hintButton, 0, Qt::AlignHCenter);
        }
        if (m_answerShown) {
            auto *question = textLabel(QCoreApplication::translate("FlashcardsScreen", "How well did you remember?"),
                                       MvText::body(palette.textSecondary, 500), QStringLiteral("flashcards-review-question"));
            question->setAlignment(Qt::AlignHCenter);
            layout->addWidget(question);
            auto *grades = new QHBoxLayout;
            grades->setSpacing(4);
            // The buttons stay in place when grading is blocked and are only switched off, so the
            // layout does not jump while an answer is being saved.
            for (int g = 0; g <= 4; ++g)
                grades->addWidget(new FcGradeButton(g, f.enabled(), [self, g] { if (self) detach(self->grade(g)); }), 1);
            layout->addLayout(grades);
        }
        // Captures by reference, which holds because it is called only within this function.
        const auto centredLine = [&](const QString &message, const QColor &color, const QString &name) {
            auto *label = textLabel(message, MvText::small(color), name);
            label->setAlignment(Qt::AlignHCenter);
            layout->addWidget(label);
        };
        if (f.saving)
            centredLine(QCoreApplication::translate("FlashcardsScreen", "Saving answer…"), palette.textSecondary,
                        QStringLiteral("flashcards-review-saving"));
        // An error is not shown while a new answer is being sent, so it does not stand next to
        // "Saving answer…".
        if (const std::optional<QString> &error = m_controller->flashcardsError(); error && !f.saving)
            centredLine(*error, QColor::fromRgba(kFcRed), QStringLiteral("flashcards-review-error"));
        if (f.held)
            centredLine(QCoreApplication::translate("FlashcardsScreen", "Review the pending actions before continuing."),
                        palette.textSecondary, QStringLiteral("flashcards-review-held"));
        if (f.needsCheck) {
            centredLine(QCoreApplication::translate("FlashcardsScreen", "Refresh and review your progress before answering again."),
                        QColor::fromRgba(kFcAmber), QStringLiteral("flashcards-review-check"));
            // Stays empty during a running refresh, so a second one cannot be started from here.
            std::function<void()> action;
            if (!m_controller->refreshing())
                action = [self] { if (self) detach(self->refreshAndReview()); };
            layout->addWidget(button(QCoreApplication::translate("FlashcardsScreen", "Refresh and review"), MvButtonVariant::ghost,
                                     QStringLiteral("flashcards-review-refresh"), std::move(action), kFcRefreshGlyph),
                              0, Qt::AlignHCenter);
        }
    }

    QPointer<ZidurezController> m_controller;
    // The front is the card being asked. These are the cards as they were when the session began
    // or when they were put back.
    std::vector<FlashcardItem> m_queue;
    bool m_answerShown = false;
    // A QPointer, because each rebuild() replaces the body that owns the flip card.
    QPointer<FcFlipCard> m_flip;
    bool m_hintShown = false;
    int m_answered = 0;
    bool m_complete = false;
};

// Opens the session and finishes when the dialog closes. The builder holds its own copies of the
// controller pointer and the cards, so nothing in it refers to the page; if the page is gone
// before the start, no dialog opens.
QCoro::Task<> fcShowReview(QPointer<QWidget> context, QPointer<ZidurezController> controller,
                           std::vector<FlashcardItem> cards) {
    if (!context) co_return;
    MvDialogRoute::Builder builder = [controller, cards](MvDialogRoute &route) -> QWidget * {
        return new FcReviewDialog(controller, cards, &route);
    };
    auto dialog = showMvDialog<bool>(context, std::move(builder));
    co_await std::move(dialog);
}

} // namespace

// ---- the screen ---------------------------------------------------------------------------------------

FlashcardsScreen::FlashcardsScreen(ZidurezController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller) {
    // The constructor lays out a skeleton that stays for the life of the page. Notices, stats,
    // decks and cards are empty containers that refresh() fills, so one section can be redone
    // without moving the others.
    setObjectName(QStringLiteral("flashcards-screen"));
    // The group, the deck and the edit mode the user chose stay through a change of language.
    mvMarkFollowsLanguage(this);
    // Later code tests m_feature before use, and without it canEdit() and writable() are false.
    m_feature = FlashcardsFeatureController::obtain(controller);
    m_searchText = new MvTextController(QString(), this);

    QWidget *content = features::scrollingColumn(this, QStringLiteral("flashcards-scroll"), int(kFcMaxWidth));

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const ZidurezPalette palette = MvTokens::palette(this);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(4);
    m_overline = textLabel(QString(), MvText::overline(palette.accent), QStringLiteral("flashcards-overline"));
    m_title = textLabel(QString(), MvText::display(palette.text), QStringLiteral("flashcards-title"));
    m_lead = textLabel(QString(), MvText::body(palette.textSecondary), QStringLiteral("flashcards-lead"));
    heading->addWidget(m_overline);
    heading->addWidget(m_title);
    heading->addWidget(m_lead);
    column->addLayout(heading);
    m_noticesLayout = new QVBoxLayout;
    m_noticesLayout->setSpacing(10);
    column->addLayout(m_noticesLayout);

    // The filters are made once, so typing in the search keeps its focus across rebuilds.
    auto *filters = new QWidget;
    m_groupSelect = new MvSelect;
    m_groupSelect->setObjectName(QStringLiteral("flashcards-group"));
    m_groupSelect->setExpand(true);
    QPointer<FlashcardsScreen> self(this);
    m_groupSelect->setOnChanged([self](const QVariant &value) {
        if (!self) return;
        const QString id = value.toString();
        // The entry "All my groups" carries an empty id, which becomes nullopt here; any other
        // value is the id of a group.
        self->chooseGroup(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    MvTextFieldOptions options;
    options.controller = m_searchText;
    options.prefixIcon = kFcSearchGlyph;
    options.onChanged = [self](const QString &text) {
        if (!self) return;
        // Must be stored before refresh(), because listedCards() filters by m_search and does not
        // read the field.
        self->m_search = text;
        self->refresh();
    };
    m_searchField = new MvTextField(options);
    m_searchField->setObjectName(QStringLiteral("flashcards-search"));
    // A plain QBoxLayout and not a QHBoxLayout, since rebuildFilters() switches its direction to
    // stack the two filters in a narrow page.
    auto *filterLayout = new QBoxLayout(QBoxLayout::LeftToRight, filters);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->setSpacing(14);
    // Side by side from the top: their labels on one line and their boxes on the next.
    filterLayout->addWidget(m_groupSelect, 1, Qt::AlignTop);
    filterLayout->addWidget(m_searchField, 1, Qt::AlignTop);
    m_filterBox = fcBox(filters, QStringLiteral("flashcards-filters"));
    column->addWidget(m_filterBox);

    auto *stats = new QWidget;
    m_statsLayout = new QVBoxLayout(stats);
    m_statsLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(fcBox(stats, QStringLiteral("flashcards-stats")));

    m_decksLayout = new QVBoxLayout;
    m_decksLayout->setSpacing(10);
    column->addLayout(m_decksLayout);
    // The header has a layout of its own because it is cleared on every pass, while the grid below
    // keeps its tiles.
    m_cardsHeaderLayout = new QVBoxLayout;
    m_cardsHeaderLayout->setSpacing(10);
    column->addLayout(m_cardsHeaderLayout);
    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("flashcards-grid"));
    m_gridLayout = new MvWrapLayout(m_grid, 12, 12);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_grid);
    column->addStretch(1);

    // Naming `this` as the context ends the connection when the page is destroyed.
    if (controller) connect(controller, &ZidurezController::changed, this, [this] { refresh(); });
    if (m_feature) connect(m_feature, &FlashcardsFeatureController::changed, this, [this] { refresh(); });
    // Both calls use widgets made above, so they come last: first the texts that change only with
    // the language, then everything that depends on data.
    setFixedTexts();
    refresh();
}

FlashcardsScreen::~FlashcardsScreen() = default;

FlashcardsFeatureController *FlashcardsScreen::featureController() const { return m_feature; }

// The deck choice is dropped along with the group, as a deck of the former group would not be in
// the new one. nullopt stands for all groups.
void FlashcardsScreen::chooseGroup(std::optional<QString> groupId) {
    m_groupId = std::move(groupId);
    m_deckId.reset();
    refresh();
}

// nullopt selects "Mixed", that is, the cards of all visible decks.
void FlashcardsScreen::chooseDeck(std::optional<QString> deckId) {
    m_deckId = std::move(deckId);
    refresh();
}

// Sets both the text in the field and m_search, so the filter is right whether or not setting the
// text reports a change.
void FlashcardsScreen::setSearch(const QString &text) {
    m_searchText->setText(text);
    m_search = text;
    refresh();
}

void FlashcardsScreen::setEditing(bool editing) {
    m_editing = editing;
    refresh();
}

// The chosen group, provided it is still in the controller's list. m_groupId itself is left alone,
// so the page shows all groups while the chosen one is absent and returns to it if it comes back.
std::optional<QString> FlashcardsScreen::effectiveGroup() const {
    if (!m_controller || !m_groupId) return std::nullopt;
    for (const TaskGroup &group : m_controller->groups())
        if (group.id() == *m_groupId) return m_groupId;
    return std::nullopt;
}

// Decks that are not hidden and belong to the chosen group, or to any group when none is in
// effect. listedCards() and effectiveDeck() build on this, so hiding a deck takes its cards out of
// the list, the counts and the review.
std::vector<FlashcardDeck> FlashcardsScreen::visibleDecks() const {
    std::vector<FlashcardDeck> out;
    if (!m_controller) return out;
    const std::optional<QString> group = effectiveGroup();
    const QSet<QString> &hidden = m_controller->hiddenDeckIds();
    for (const FlashcardDeck &deck : m_controller->flashcardDecks())
        if (!hidden.contains(deck.id()) && (!group || deck.groupId() == *group)) out.push_back(deck);
    return out;
}

// Like visibleDecks() but with the hidden ones, so that edit mode can offer "Show" on them.
std::vector<FlashcardDeck> FlashcardsScreen::groupDecks() const {
    std::vector<FlashcardDeck> out;
    if (!m_controller) return out;
    const std::optional<QString> group = effectiveGroup();
    for (const FlashcardDeck &deck : m_controller->flashcardDecks())
        if (!group || deck.groupId() == *group) out.push_back(deck);
    return out;
}

// Checked against the visible decks, so when the chosen deck is hidden or leaves the chosen group
// the page falls back to "Mixed".
std::optional<QString> FlashcardsScreen::effectiveDeck() const {
    if (!m_deckId) return std::nullopt;
    for (const FlashcardDeck &deck : visibleDecks())
        if (deck.id() == *m_deckId) return m_deckId;
    return std::nullopt;
}

// The cards the page shows, in the controller's order: those in a visible deck, then those in the
// chosen deck if there is one, then those that match the search.
std::vector<FlashcardItem> FlashcardsScreen::listedCards() const {
    std::vector<FlashcardItem> out;
    if (!m_controller) return out;
    QSet<QString> visible;
    for (const FlashcardDeck &deck : visibleDecks()) visible.insert(deck.id());
    const std::optional<QString> deck = effectiveDeck();
    const QString needle = m_search.trimmed().toLower();
    for (const FlashcardItem &card : m_controller->flashcardItems()) {
        if (!visible.contains(card.deckId()) || (deck && card.deckId() != *deck)) continue;
        // Front and back are searched as one text in lower case, joined by a space so the two do
        // not run together: "Peru" and "Lima" are found by "lim" but not by "perulima". The hint
        // is not searched, and a blank search lets every card through.
        if (!needle.isEmpty() && !(card.front() + QLatin1Char(' ') + card.back()).toLower().contains(needle)) continue;
        out.push_back(card);
    }
    return out;
}

std::vector<FlashcardItem> FlashcardsScreen::dueCards() const {
    std::vector<FlashcardItem> out;
    for (const FlashcardItem &card : listedCards())
        if (card.due()) out.push_back(card);
    return out;
}

// Says whether the page is in a state to write at all; whether the user may change a given group
// is the separate question of canEdit(). Any uncertain action blocks writing, even one that has
// nothing to do with flashcards.
bool FlashcardsScreen::writable() const {
    return m_feature && m_controller && !m_feature->busy() && !m_feature->needsReview() && !m_controller->refreshing() &&
           m_controller->uncertainActions().empty();
}

bool FlashcardsScreen::canEdit(const QString &groupId) const {
    // A task window's mirror answers from its snapshot, whatever the group.
    return m_feature && m_controller && m_controller->canEditGroup(groupId);
}

// The conditions are tested again although the buttons follow them, because a button's closure may
// be from an earlier pass. The list is handed over by value, so later changes to the filters do
// not alter a running session.
void FlashcardsScreen::start(std::vector<FlashcardItem> cards) {
    if (cards.empty() || !m_controller || !m_controller->uncertainActions().empty()) return;
    detach(fcShowReview(QPointer<QWidget>(this), m_controller, std::move(cards)));
}

// Asks before a deletion, with `deck` choosing between the deck and the card wording. The page and
// the user's rights can change while the question is open, so callers check both again after a
// yes.
QCoro::Task<bool> FlashcardsScreen::confirm(bool deck) {
    MvConfirmOptions options;
    options.destructive = true;
    auto ask = showMvConfirm(this, [deck] {
        return deck ? MvConfirmTexts{tr("Delete deck"), tr("The deck, its cards and their reviews will be deleted."), tr("Delete")}
                    : MvConfirmTexts{tr("Delete card"), tr("The card and its reviews will be deleted."), tr("Delete")};
    }, options);
    const bool yes = co_await std::move(ask);
    co_return yes;
}

// Opens the form to rename `deck`, or to create one when it is empty, and finishes when the form
// closes. The dialog's result is not used: a successful write reaches the page through the change
// signals.
QCoro::Task<> FlashcardsScreen::deckForm(QString groupId, std::optional<FlashcardDeck> deck) {
    QPointer<FlashcardsScreen> self(this);
    QPointer<ZidurezController> controller = m_controller;
    QPointer<FlashcardsFeatureController> feature = m_feature;
    std::function<bool(const QString &)> canEdit = [self](const QString &group) { return self && self->canEdit(group); };
    // The values are matched by position to groupId, cardForm, deck, deckId and card, so their
    // order must follow the struct.
    FcForm::Target target{groupId, false, std::move(deck), std::nullopt, std::nullopt};
    MvDialogRoute::Builder builder = [controller, feature, canEdit, target](MvDialogRoute &route) -> QWidget * {
        return new FcForm(controller, feature, canEdit, target, &route);
    };
    auto dialog = showMvDialog<bool>(this, std::move(builder));
    co_await std::move(dialog);
}

// The counterpart for cards: an empty `card` creates one, in `deckId` if that is given.
QCoro::Task<> FlashcardsScreen::cardForm(QString groupId, std::optional<QString> deckId, std::optional<FlashcardItem> card) {
    QPointer<FlashcardsScreen> self(this);
    QPointer<ZidurezController> controller = m_controller;
    QPointer<FlashcardsFeatureController> feature = m_feature;
    std::function<bool(const QString &)> canEdit = [self](const QString &group) { return self && self->canEdit(group); };
    // `true` selects the card fields, and the deck entry stays empty as it belongs to the other
    // form.
    FcForm::Target target{groupId, true, std::nullopt, std::move(deckId), std::move(card)};
    MvDialogRoute::Builder builder = [controller, feature, canEdit, target](MvDialogRoute &route) -> QWidget * {
        return new FcForm(controller, feature, canEdit, target, &route);
    };
    auto dialog = showMvDialog<bool>(this, std::move(builder));
    co_await std::move(dialog);
}

// Carries out a choice from a deck's menu. The arguments are taken by value because the coroutine
// goes on after the menu's callback has returned. The state is checked again here, since it may
// have changed while the menu was open.
QCoro::Task<> FlashcardsScreen::deckAction(QString choice, FlashcardDeck deck) {
    FlashcardsFeatureController *feature = m_feature;
    if (!feature || !m_controller || feature->busy() || feature->needsReview()) co_return;
    if (choice == u"hide") {
        // The new state is the opposite of the current one, read now and not from the menu's
        // label. Hiding is handled before the edit check below, so it is open to users who may not
        // edit the group.
        const bool hidden = !m_controller->hiddenDeckIds().contains(deck.id());
        FlashcardsFeatureController::Write write = [deck, hidden](FlashcardsFeatureRepository &r) {
            return r.hideDeck(deck, hidden);
        };
        auto run = feature->perform(std::move(write), deck.groupId());
        co_await std::move(run);
        co_return;
    }
    // Renaming and deleting need the edit right, a known revision and a deck other than the
    // group's main one; rebuildDecks() uses the same test to decide which entries to offer.
    if (!canEdit(deck.groupId()) || !deck.revision() || deck.id() == fcMainDeckId(deck.groupId())) co_return;
    if (choice == u"rename") {
        auto form = deckForm(deck.groupId(), deck);
        co_await std::move(form);
    } else if (choice == u"delete" && deck.collaborative() == std::optional<bool>(false)) {
        QPointer<FlashcardsScreen> self(this);
        auto ask = confirm(true);
        const bool yes = co_await std::move(ask);
        // The question may have stayed open for a long time, so the page, the right and the
        // feature are all checked anew before the write.
        if (!yes || !self || !self->canEdit(deck.groupId()) || !self->m_feature) co_return;
        FlashcardsFeatureController::Write write = [deck](FlashcardsFeatureRepository &r) { return r.deleteDeck(deck); };
        auto run = self->m_feature->perform(std::move(write), deck.groupId());
        co_await std::move(run);
    }
}

// Moves a card by `step` places, -1 for up and 1 for down, and sends the deck's new order as a
// list of ids. It stops when the collection is only partly loaded, because the list would then
// lack cards.
QCoro::Task<> FlashcardsScreen::reorder(FlashcardItem card, int step) {
    if (!m_feature || !m_controller || !canEdit(card.groupId()) || m_controller->flashcardsHasMore()) co_return;
    std::optional<FlashcardDeck> deck;
    for (const FlashcardDeck &d : visibleDecks())
        if (d.id() == card.deckId()) deck = d;
    if (!deck || !deck->revision()) co_return;
    // Takes the order from the list on screen. That equals the deck's full order only with one
    // deck chosen and no search, which is when cardMovable() lets the arrows appear.
    std::vector<FlashcardItem> copy = listedCards();
    const auto it = std::find_if(copy.begin(), copy.end(), [&](const FlashcardItem &c) { return c.id() == card.id(); });
    if (it != copy.end()) {
        const int index = int(it - copy.begin());
        const int target = index + step;
        // A step past either end leaves the order unchanged.
        if (target >= 0 && target < int(copy.size())) {
            // Copied first, because erase() invalidates the iterator. Inserting at `target` after
            // the erase is right in both directions: in A, B, C, moving A down gives B, C and then
            // B, A, C; moving C up gives A, B and then A, C, B.
            const FlashcardItem moved = *it;
            copy.erase(it);
            copy.insert(copy.begin() + target, moved);
        }
    }
    QStringList ids;
    for (const FlashcardItem &c : copy) ids << c.id();
    const FlashcardDeck target = *deck;
    FlashcardsFeatureController::Write write = [target, ids](FlashcardsFeatureRepository &r) { return r.reorder(target, ids); };
    auto run = m_feature->perform(std::move(write), target.groupId());
    co_await std::move(run);
}

// Needs a revision on the card as well as the edit right, and tests the right a second time after
// the question, when `this` may no longer exist.
QCoro::Task<> FlashcardsScreen::deleteCard(FlashcardItem card) {
    if (!canEdit(card.groupId()) || !card.revision()) co_return;
    QPointer<FlashcardsScreen> self(this);
    auto ask = confirm(false);
    const bool yes = co_await std::move(ask);
    if (!yes || !self || !self->canEdit(card.groupId()) || !self->m_feature) co_return;
    FlashcardsFeatureController::Write write = [card](FlashcardsFeatureRepository &r) { return r.deleteCard(card); };
    auto run = self->m_feature->perform(std::move(write), card.groupId());
    co_await std::move(run);
}

// ---- building -----------------------------------------------------------------------------------------

void FlashcardsScreen::refresh() {
    // The rebuild functions below use m_controller without testing it and rely on this check.
    if (!m_controller) return;
    // Put aside while the user is on another view: the decks and cards catch up when it shows again.
    if (mvDeferWhileAside(this, [this] { refresh(); })) return;
    // Taken once per pass, so that the counts, the "Mixed" tile and the grid agree with each other
    // and the filter runs a single time.
    m_passListed = listedCards();
    rebuildNotices();
    rebuildFilters();
    rebuildStats();
    rebuildDecks();
    rebuildCards();
}

// Redone in full on each pass. At most one of the first three notices appears: the feature's own
// message needs an empty list of uncertain actions, and the other two split the case where there
// are some.
void FlashcardsScreen::rebuildNotices() {
    clearLayout(m_noticesLayout);
    const ZidurezPalette palette = MvTokens::palette(this);
    QPointer<FlashcardsScreen> self(this);
    QPointer<ZidurezController> controller = m_controller;
    QPointer<FlashcardsFeatureController> feature = m_feature;
    const std::vector<PendingOperation> uncertain = m_controller->uncertainActions();

    // The feature's message, and its way out whenever writes are held back for a review.
    if (m_feature && uncertain.empty() && (m_feature->error() || m_feature->needsReview())) {
        auto *inner = new QWidget;
        auto *layout = new QVBoxLayout(inner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        if (const std::optional<QString> error = m_feature->error())
            layout->addWidget(textLabel(*error, MvText::body(palette.text), QStringLiteral("flashcards-feature-message")));
        if (m_feature->needsReview()) {
            std::function<void()> action;
            // Without an action the button stays visible while a write runs but cannot start
            // another.
            if (!m_feature->busy())
                action = [feature] { if (feature) detach(feature->refreshAndReview()); };
            auto *row = new QHBoxLayout;
            row->addWidget(button(tr("Refresh and review"), MvButtonVariant::secondary, QStringLiteral("flashcards-feature-refresh"),
                                  std::move(action), kFcRefreshGlyph));
            row->addStretch(1);
            layout->addLayout(row);
        }
        m_noticesLayout->addWidget(fcBox(inner, QStringLiteral("flashcards-feature-box")));
    }

    // Only actions on flashcards are settled here. If all the uncertain ones belong to other parts
    // of the app, a line points to Settings instead.
    std::vector<PendingOperation> pending;
    for (const PendingOperation &op : uncertain)
        if (fcIsFlashcardAction(op)) pending.push_back(op);
    if (!pending.empty()) {
        auto *inner = new QWidget;
        auto *layout = new QVBoxLayout(inner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        layout->addWidget(fcSectionTitle(palette, kFcReviewGlyph, tr("Actions pending review"),
                                         tr("Refresh and review the collection and any duplicates before allowing another attempt."),
                                         QStringLiteral("flashcards-pending-title")));
        // Settling goes in two stages: until a refresh is confirmed there is only the refresh
        // button, and after it each action gets its own button to allow another attempt. That way
        // the user decides with current data in view.
        const bool refreshed = m_controller->refreshConfirmed();
        for (const PendingOperation &op : pending) {
            auto *row = new QHBoxLayout;
            row->addWidget(textLabel(fcActionDescription(op, *m_controller), MvText::body(palette.text),
                                     QStringLiteral("flashcards-pending-") + op.id()),
                           1);
            if (refreshed) {
                const QString id = op.id();
                std::function<void()> allow;
                if (!m_controller->guardedActionRunning())
                    allow = [feature, controller, id] {
                        // Goes through the feature controller when there is one and straight to
                        // the controller otherwise. Both are QPointers, so a press after either
                        // has gone does nothing with it.
                        if (feature) detach(feature->acknowledge(id));
                        else if (controller) detach(controller->resolveUncertainAction(id));
                    };
                row->addWidget(button(tr("I've reviewed it; allow another attempt"), MvButtonVariant::ghost,
                                      QStringLiteral("flashcards-pending-allow-") + id, std::move(allow)));
            }
            layout->addLayout(row);
        }
        if (!refreshed) {
            std::function<void()> action;
            if (!m_controller->refreshing())
                action = [controller] { if (controller) detach(controller->refresh()); };
            auto *row = new QHBoxLayout;
            row->addWidget(button(tr("Refresh and review"), MvButtonVariant::secondary, QStringLiteral("flashcards-pending-refresh"),
                                  std::move(action), kFcRefreshGlyph));
            row->addStretch(1);
            layout->addLayout(row);
        }
        m_noticesLayout->addWidget(fcBox(inner, QStringLiteral("flashcards-pending")));
    } else if (!uncertain.empty()) {
        m_noticesLayout->addWidget(textLabel(tr("There are actions pending review in Settings."),
                                             MvText::small(palette.textSecondary), QStringLiteral("flashcards-settings-review")));
    }

    if (const std::optional<QString> &loadError = m_controller->flashcardsError()) {
        auto *inner = new QWidget;
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(textLabel(*loadError, MvText::body(QColor::fromRgba(kFcRed)), QStringLiteral("flashcards-load-error")), 1);
        row->addWidget(button(tr("Refresh"), MvButtonVariant::secondary, QStringLiteral("flashcards-load-refresh"),
                              [controller] { if (controller) detach(controller->refresh()); }, kFcRefreshGlyph));
        m_noticesLayout->addWidget(fcBox(inner, QStringLiteral("flashcards-load-box")));
    }
    // The same flag stops reordering in cardMovable() and reorder().
    if (m_controller->flashcardsHasMore())
        m_noticesLayout->addWidget(textLabel(tr("Showing partial results. The collection exceeds this view's limit."),
                                             MvText::small(QColor::fromRgba(kFcAmber)), QStringLiteral("flashcards-partial")));
}

void FlashcardsScreen::rebuildFilters() {
    QList<MvMenuItem> items;
    // The empty id of the first entry is what the select's handler turns into "no group".
    items << MvMenuItem::of(QString(), tr("All my groups"));
    for (const TaskGroup &group : m_controller->groups()) items << MvMenuItem::of(group.id(), group.title());
    m_groupSelect->setItems(items);
    m_groupSelect->setValue(m_groupId.value_or(QString()));
    // A width of 599 stacks the filters and 600 puts them side by side; a width of 0 counts as
    // wide. resizeEvent() uses the same limit to decide when to refresh.
    const bool narrow = width() > 0 && width() < 600;
    if (narrow != m_filtersNarrow) {
        m_filtersNarrow = narrow;
        // The layout is reached through the field's parent, the plain widget made in the
        // constructor, since no member points to it.
        if (auto *box = qobject_cast<QBoxLayout *>(m_searchField->parentWidget()->layout()))
            box->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    }
}

void FlashcardsScreen::rebuildStats() {
    clearLayout(m_statsLayout);
    const ZidurezPalette palette = MvTokens::palette(this);
    const std::vector<FlashcardItem> &listed = m_passListed;
    std::vector<FlashcardItem> due;
    // Counted from the snapshot and not through dueCards(), which would filter the cards again.
    for (const FlashcardItem &card : listed)
        if (card.due()) due.push_back(card);
    // While any action is uncertain the buttons stay but do nothing, in line with the check in
    // start().
    const bool calm = m_controller->uncertainActions().empty();
    QPointer<FlashcardsScreen> self(this);
    // The closure keeps its own copy of the due cards. With 12 cards listed and 3 due, the session
    // starts with those 3.
    auto *review = button(tr("Review now"), MvButtonVariant::primary, QStringLiteral("flashcards-review-now"),
                          !due.empty() && calm ? std::function<void()>([self, due] { if (self) self->start(due); })
                                               : std::function<void()>(),
                          kFcCardsGlyph, MvButtonSize::md);
    // "Practice all" is offered only when cards are listed but none is due: with 12 listed and 0
    // due it starts all 12.
    MvButton *practice = nullptr;
    if (due.empty() && !listed.empty())
        practice = button(tr("Practice all"), MvButtonVariant::secondary, QStringLiteral("flashcards-practice-all"),
                          calm ? std::function<void()>([self, listed] { if (self) self->start(listed); }) : std::function<void()>(),
                          kFcRefreshGlyph, MvButtonSize::md);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    tiles->addWidget(fcStat(palette, kFcCardsGlyph, int(listed.size()), tr("visible cards"), QStringLiteral("flashcards-visible")));
    tiles->addWidget(fcStat(palette, kFcDueGlyph, int(due.size()), tr("to review"), QStringLiteral("flashcards-due")));
    // At 500 and above tiles and buttons share a row with "Review now" at its end; at 499 the
    // buttons move to a second row, with "Review now" first. The choice is stored so that
    // resizeEvent() can tell when the limit is crossed.
    const bool wide = width() <= 0 || width() >= 500;
    m_statsWide = wide;
    if (wide) {
        tiles->addStretch(1);
        if (practice) tiles->addWidget(practice);
        tiles->addWidget(review);
        m_statsLayout->addLayout(tiles);
    } else {
        tiles->addStretch(1);
        m_statsLayout->addLayout(tiles);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(review);
        if (practice) buttons->addWidget(practice);
        buttons->addStretch(1);
        m_statsLayout->addLayout(buttons);
    }
}

void FlashcardsScreen::rebuildDecks() {
    const ZidurezPalette palette = MvTokens::palette(this);
    QPointer<FlashcardsScreen> self(this);
    const std::optional<QString> group = effectiveGroup();
    const bool write = writable();

    // The strip is made once: choosing a deck, typing a search or a sync change leave it where the
    // user scrolled it, and each tile is kept by deck.
    if (!m_deckStrip) {
        m_decksHeader = new QWidget;
        m_decksHeader->setObjectName(QStringLiteral("flashcards-decks-header"));
        auto *headerRow = new QHBoxLayout(m_decksHeader);
        headerRow->setContentsMargins(0, 0, 0, 0);
        m_decksLayout->addWidget(m_decksHeader);
        m_deckStrip = new QScrollArea;
        m_deckStrip->setObjectName(QStringLiteral("flashcards-deck-row"));
        m_deckStrip->setFrameShape(QFrame::NoFrame);
        // The row grows to the width of the viewport, where its final stretch takes up the spare
        // room, and scrolls sideways when the tiles need more.
        m_deckStrip->setWidgetResizable(true);
        m_deckStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_deckStrip->viewport()->setAutoFillBackground(false);
        m_deckRow = new QWidget;
        m_deckRow->setAutoFillBackground(false);
        auto *rowLayout = new QHBoxLayout(m_deckRow);
        rowLayout->setContentsMargins(0, 2, 0, 6);
        rowLayout->setSpacing(10);
        m_deckStrip->setWidget(m_deckRow);
        m_decksLayout->addWidget(m_deckStrip);
    }

    const bool creatable = group && canEdit(*group);
    // Joins everything the header depends on, and the header is rebuilt only when that text
    // changes, so its buttons keep the focus through other updates. The group id is included
    // because the "Create deck" handler holds it, and the translated "Decks" makes a change of
    // language count. Anything new the header shows must be added here.
    const QString headerKey = QStringList{palette.id, tr("Decks"), QString::number(bool(m_feature)), QString::number(m_editing),
                                          creatable ? *group : QString(), QString::number(write)}
                                  .join(u'|');
    if (headerKey != m_decksHeaderKey) {
        m_decksHeaderKey = headerKey;
        auto *header = static_cast<QHBoxLayout *>(m_decksHeader->layout());
        clearLayout(header);
        header->addWidget(fcSectionTitle(palette, kFcCardsGlyph, tr("Decks"), tr("Pick a deck or review everything mixed"),
                                         QStringLiteral("flashcards-decks-title")),
                          1);
        // "Create deck" comes and goes with the chosen group: it stands before "Edit decks", so that
        // "Edit decks" stays where it is at the end of the row.
        if (creatable) {
            const QString id = *group;
            header->addWidget(button(tr("Create deck"), MvButtonVariant::secondary, QStringLiteral("flashcards-create-deck"),
                                     write ? std::function<void()>([self, id] { if (self) detach(self->deckForm(id, std::nullopt)); })
                                           : std::function<void()>(),
                                     kFcPlusGlyph));
        }
        if (m_feature)
            header->addWidget(button(m_editing ? tr("Done") : tr("Edit decks"), MvButtonVariant::ghost,
                                     QStringLiteral("flashcards-edit-decks"),
                                     [self] { if (self) self->setEditing(!self->m_editing); }, kFcEditGlyph));
    }

    // Returns the tile of that name or creates it. Only this lambda adds to m_deckTiles, so the
    // cast to FcDeckTile holds. A new tile enters the layout further down, once the order is
    // known.
    const auto tile = [this](const QString &name) {
        FcDeckTile *found = static_cast<FcDeckTile *>(m_deckTiles.value(name));
        if (!found) {
            found = new FcDeckTile(name, m_deckRow);
            m_deckTiles.insert(name, found);
        }
        return found;
    };
    QStringList order;
    const std::optional<QString> chosen = effectiveDeck();
    const int listed = int(m_passListed.size());
    {
        const QString name = QStringLiteral("flashcards-deck-mixed");
        FcDeckTile *mixed = tile(name);
        // Selected whenever no deck is in effect. Its count comes from the filtered list, so it
        // follows the search.
        mixed->present(tr("Mixed"), listed == 1 ? tr("1 visible card") : tr("%1 visible cards").arg(listed), !chosen,
                    [self] { if (self) self->chooseDeck(std::nullopt); });
        order << name;
    }

    // Total and due cards per deck, over all the controller's cards. The search does not affect
    // these, so a deck's numbers stay the same while the user types.
    QHash<QString, std::pair<int, int>> counts;
    for (const FlashcardItem &card : m_controller->flashcardItems()) {
        auto &entry = counts[card.deckId()];
        ++entry.first;
        if (card.due()) ++entry.second;
    }
    const QSet<QString> &hidden = m_controller->hiddenDeckIds();
    // Edit mode adds the hidden decks, since its menu is where they can be shown again.
    const std::vector<FlashcardDeck> decks = m_editing ? groupDecks() : visibleDecks();
    for (const FlashcardDeck &deck : decks) {
        // value() gives a pair of zeros for a deck without cards, which reads "0 cards · 0 due".
        const auto [total, due] = counts.value(deck.id());
        const QString stats = (total == 1 ? tr("1 card") : tr("%1 cards").arg(total)) + QStringLiteral(" · ") +
                              (due == 1 ? tr("1 due") : tr("%1 due").arg(due));
        const QString name = QStringLiteral("flashcards-deck-") + deck.id();
        FcDeckTile *deckTile = tile(name);
        if (m_editing && m_feature) {
            const bool isHidden = hidden.contains(deck.id());
            const bool manageable = canEdit(deck.groupId()) && deck.id() != fcMainDeckId(deck.groupId()) && deck.revision();
            QList<MvMenuItem> items;
            MvMenuItem hide = MvMenuItem::of(QStringLiteral("hide"), isHidden ? tr("Show") : tr("Hide"),
                                             isHidden ? kFcEyeGlyph : kFcEyeOffGlyph);
            // While writing is blocked the entries remain in the menu but are disabled, so the
            // menu keeps its shape.
            hide.enabled = write;
            items << hide;
            if (manageable) {
                MvMenuItem rename = MvMenuItem::of(QStringLiteral("rename"), tr("Rename"), kFcEditGlyph);
                rename.enabled = write;
                items << rename;
                // Compared with an explicit false, so a deck for which collaborative() has no
                // value gets no "Delete" entry; deckAction() makes the same comparison.
                if (deck.collaborative() == std::optional<bool>(false)) {
                    MvMenuItem remove = MvMenuItem::of(QStringLiteral("delete"), tr("Delete"), kFcDeleteGlyph);
                    remove.tone = MvTone::danger;
                    remove.enabled = write;
                    items << remove;
                }
            }
            const QString tip = tr("Manage %1").arg(deck.title());
            const QString menuName = QStringLiteral("flashcards-deck-menu-") + deck.id();
            MvMenuButton *menu = deckTile->menu();
            // The menu button is made once per tile and keeps its focus; its entries, tooltip and
            // handler are renewed on every pass below.
            if (!menu) {
                menu = new MvMenuButton({}, [menuName](std::function<void()> open) {
                    auto *more = new MvIconButton(kFcMoreGlyph);
                    more->setObjectName(menuName);
                    more->setButtonSize(28);
                    more->setIconSize(15);
                    more->setOnPressed(std::move(open));
                    return more;
                });
                menu->setMenuWidth(200);
                deckTile->setMenu(menu);
            }
            menu->setItems(mvMenuWithDangerDivider(items));
            // The icon button is made inside the builder given to MvMenuButton, so it is found
            // again by its object name.
            if (auto *more = menu->findChild<MvIconButton *>(menuName)) more->setTooltip(tip);
            // The handler holds the deck as of this pass, and with it the revision that the write
            // will refer to.
            const FlashcardDeck copy = deck;
            menu->setOnSelected([self, copy](const QVariant &value) {
                if (self) detach(self->deckAction(value.toString(), copy));
            });
        } else {
            deckTile->setMenu(nullptr);
        }
        const QString id = deck.id();
        deckTile->present(deck.title(), stats, chosen == deck.id(), [self, id] { if (self) self->chooseDeck(id); });
        order << name;
    }
    // Removes the tiles of decks no longer listed. Each removal also means a different order, so
    // the layout is refilled without them just below.
    for (auto it = m_deckTiles.begin(); it != m_deckTiles.end();) {
        if (order.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->hide();
        it.value()->deleteLater();
        it = m_deckTiles.erase(it);
    }
    auto *rowLayout = static_cast<QHBoxLayout *>(m_deckRow->layout());
    // The row is laid out anew only when the order has changed. Deleting the items taken from a
    // layout frees the items and not the tiles, which keep their state and focus.
    if (order != m_deckOrder) {
        m_deckOrder = order;
        while (QLayoutItem *item = rowLayout->takeAt(0)) delete item;
        for (const QString &name : order) rowLayout->addWidget(m_deckTiles.value(name));
        rowLayout->addStretch(1);
    }
    // A child created under a parent that is already on screen stays hidden until it is shown.
    for (const QString &name : order) m_deckTiles.value(name)->setVisible(true);
    // The strip has no vertical scroll bar, so it must be as tall as its row; a row of 120 gives
    // 124.
    m_deckStrip->setFixedHeight(m_deckRow->sizeHint().height() + 4);
}

// Remembers the answer of canEdit() per group for the length of a pass, so 200 cards from 3 groups
// ask 3 times. rebuildCards() empties the memory first, and calling this outside such a pass would
// give stale answers. A card without a revision is not editable.
bool FlashcardsScreen::cardEditable(const FlashcardItem &card) {
    auto it = m_passEditable.find(card.groupId());
    if (it == m_passEditable.end()) it = m_passEditable.insert(card.groupId(), canEdit(card.groupId()));
    return it.value() && card.revision();
}

// Arrows are offered only when the list on screen is the deck's complete order: this deck chosen,
// no search, nothing left unloaded. Under "Mixed" or with a search, reorder() would send a list
// that does not match the deck.
bool FlashcardsScreen::cardMovable(const FlashcardItem &card, const QHash<QString, FlashcardDeck> &decks) {
    return cardEditable(card) && m_passDeck && card.deckId() == *m_passDeck && m_search.trimmed().isEmpty() &&
           !m_controller->flashcardsHasMore() && decks.value(card.deckId(), FlashcardDeck({})).revision();
}

QString FlashcardsScreen::cardSignature(const FlashcardItem &card, const QHash<QString, FlashcardDeck> &decks,
                                        const std::vector<FlashcardItem> &listed, int index) {
    // Every field the tile shows, joined with separators no text of a card contains.
    static const QChar kSep(0x1F);
    // Two equal signatures mean the existing tile can stay. Whatever makeCardTile() shows or
    // captures must be part of it, or a tile would keep old content.
    QString signature;
    signature.reserve(card.front().size() + card.back().size() + 96);
    // A card without a hint gets a control character in that place, so it differs from one with an
    // empty hint. The revision is included although it is not shown: the tile's buttons hold a
    // copy of the card, and after a change they must hold the new one.
    signature += card.front() + kSep + card.back() + kSep + card.hint().value_or(QStringLiteral("\x1E")) + kSep +
                 card.deckId() + kSep + card.groupId() + kSep + (card.due() ? u'D' : u'-') +
                 QString::number(card.revision().value_or(-1)) + kSep;
    signature += decks.value(card.deckId(), FlashcardDeck({})).title();
    signature += cardEditable(card) ? u'E' : u'-';
    signature += m_passWritable ? u'W' : u'-';
    // The position counts only as "first" and "last", as that is what enables the arrows: M10 is
    // the first of several, M01 the last, M00 one in between and M11 a single card. Moving from
    // third to fourth of ten therefore does not remake the tile.
    if (cardMovable(card, decks))
        signature += QStringLiteral("M%1%2").arg(index == 0 ? 1 : 0).arg(index + 1 == int(listed.size()) ? 1 : 0);
    signature += m_decor;
    return signature;
}

QWidget *FlashcardsScreen::makeCardTile(const FlashcardItem &card, const QHash<QString, FlashcardDeck> &decks,
                                        const std::vector<FlashcardItem> &listed, int index) {
    const ZidurezPalette palette = MvTokens::palette(this);
    auto *tile = new FcCardTile;
    tile->setObjectName(QStringLiteral("flashcards-card-") + card.id());
    tile->setFixedWidth(290);
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(8);

    auto *status = new QHBoxLayout;
    // The status colours are picked for each theme separately, so the small text stays readable on
    // light and dark surfaces.
    const QColor dueColor = palette.isDark ? QColor(0xFF, 0xD1, 0x66) : QColor(0x8A, 0x5A, 0x12);
    const QColor doneColor = palette.isDark ? QColor(0x4F, 0xD1, 0xC5) : QColor::fromRgba(kFcGreen);
    status->addWidget(textLabel(card.due() ? tr("●  Due") : tr("✓  Scheduled"),
                                MvText::caption(card.due() ? dueColor : doneColor, 600),
                                QStringLiteral("flashcards-card-status-") + card.id()));
    status->addStretch(1);
    const FlashcardDeck deck = decks.value(card.deckId(), FlashcardDeck({}));
    status->addWidget(textLabel(deck.title(), MvText::caption(palette.textFaint), QStringLiteral("flashcards-card-deck-") + card.id(), 1));
    layout->addLayout(status);
    layout->addWidget(textLabel(card.front(), MvText::body(palette.text, 600), QStringLiteral("flashcards-card-front-") + card.id(), 4));
    // The tile does not show the answer: it has the hint if there is one, and otherwise a sentence
    // saying the answer comes while studying.
    const QString hint = card.hint().value_or(QString());
    layout->addWidget(textLabel(hint.isEmpty() ? tr("The answer appears while studying.") : tr("Hint: %1").arg(hint),
                                MvText::small(palette.textSecondary), QStringLiteral("flashcards-card-hint-") + card.id(), 3));
    layout->addStretch(1);

    // Without the edit right there are no buttons at all; with it, but while writing is blocked,
    // they are shown without an action.
    if (cardEditable(card)) {
        QPointer<FlashcardsScreen> self(this);
        const bool write = m_passWritable;
        // The handlers outlive this call and `card` is only a reference, so they capture a copy.
        const FlashcardItem copy = card;
        auto *actions = new QHBoxLayout;
        actions->setSpacing(6);
        actions->addWidget(button(tr("Edit"), MvButtonVariant::ghost, QStringLiteral("flashcards-card-edit-") + card.id(),
                                  write ? std::function<void()>([self, copy] {
                                      if (self) detach(self->cardForm(copy.groupId(), copy.deckId(), copy));
                                  })
                                        : std::function<void()>(),
                                  kFcEditGlyph));
        actions->addWidget(button(tr("Delete"), MvButtonVariant::dangerSoft, QStringLiteral("flashcards-card-delete-") + card.id(),
                                  write ? std::function<void()>([self, copy] { if (self) detach(self->deleteCard(copy)); })
                                        : std::function<void()>(),
                                  kFcDeleteGlyph));
        actions->addStretch(1);
        if (cardMovable(card, decks)) {
            // The outer lambda captures by reference because it is used at once; the press handler
            // inside captures by value because it stays with the button.
            const auto mover = [&](MvGlyph glyph, const QString &name, const QString &tip, int step, bool enabled) {
                auto *b = new MvIconButton(glyph);
                b->setObjectName(name + card.id());
                b->setTooltip(tip);
                b->setButtonSize(28);
                b->setIconSize(15);
                if (enabled) b->setOnPressed([self, copy, step] { if (self) detach(self->reorder(copy, step)); });
                actions->addWidget(b);
            };
            // "Up" is off for index 0 and "down" for the last one: with 3 cards, index 2 fails the
            // test 2 + 1 < 3.
            mover(kFcUpGlyph, QStringLiteral("flashcards-card-up-"), tr("Move card up: %1").arg(card.front()), -1,
                  write && index > 0);
            mover(kFcDownGlyph, QStringLiteral("flashcards-card-down-"), tr("Move card down: %1").arg(card.front()), 1,
                  write && index + 1 < int(listed.size()));
        }
        layout->addLayout(actions);
    }
    tile->setMinimumHeight(150);
    return tile;
}

// Redoes the header on every pass but keeps the card tiles, comparing signatures to find those
// that need new content. The grid has one slot widget per card, so replacing a tile does not
// change the order of the layout.
void FlashcardsScreen::rebuildCards() {
    clearLayout(m_cardsHeaderLayout);
    const std::vector<FlashcardItem> &listed = m_passListed;
    const ZidurezPalette palette = MvTokens::palette(this);
    QPointer<FlashcardsScreen> self(this);
    auto *header = new QHBoxLayout;
    const int count = int(listed.size());
    header->addWidget(fcSectionTitle(palette, kFcCardsGlyph, tr("Cards"),
                                     count == 1 ? tr("1 card in this selection") : tr("%1 cards in this selection").arg(count),
                                     QStringLiteral("flashcards-cards-title")),
                      1);
    // A card has to be created in a definite group, so the button needs a chosen group that the
    // user may edit. The deck may be empty, and the form then passes none on.
    if (const std::optional<QString> group = effectiveGroup(); group && canEdit(*group)) {
        const QString id = *group;
        const std::optional<QString> deck = effectiveDeck();
        header->addWidget(button(tr("Create card"), MvButtonVariant::primary, QStringLiteral("flashcards-create-card"),
                                 writable() ? std::function<void()>([self, id, deck] {
                                     if (self) detach(self->cardForm(id, deck, std::nullopt));
                                 })
                                            : std::function<void()>(),
                                 kFcPlusGlyph));
    }
    m_cardsHeaderLayout->addLayout(header);
    if (listed.empty())
        m_cardsHeaderLayout->addWidget(textLabel(tr("No cards in this selection."), MvText::body(palette.textSecondary),
                                                 QStringLiteral("flashcards-empty")));

    // Tiles are kept by card and made again only when what they show changed.
    m_passWritable = writable();
    // These members hold for this pass and are read by cardSignature(), cardMovable() and
    // makeCardTile(), so they are set before the loop. The remembered edit rights are dropped
    // because they may have changed since the last pass.
    m_passDeck = effectiveDeck();
    m_passEditable.clear();
    // Palette and text direction go into every signature, so a change of either remakes all the
    // tiles.
    m_decor = palette.id + (isRightToLeft() ? u'r' : u'l');
    // Maps ids to decks once, so that the loop does not search the deck list for each card.
    QHash<QString, FlashcardDeck> decks;
    for (const FlashcardDeck &deck : m_controller->flashcardDecks()) decks.insert(deck.id(), deck);
    QStringList order;
    order.reserve(count);
    QSet<QString> live;
    for (int i = 0; i < count; ++i) {
        const FlashcardItem &card = listed[size_t(i)];
        order << card.id();
        live.insert(card.id());
        const QString signature = cardSignature(card, decks, listed, i);
        QWidget *slot = m_tiles.value(card.id());
        // Nothing visible has changed, so the tile stays, along with any focus on its buttons.
        if (slot && m_tileSignatures.value(card.id()) == signature) continue;
        if (!slot) {
            // A slot per card keeps its place in the grid; only its tile is made again.
            slot = new QWidget(m_grid);
            slot->setObjectName(QStringLiteral("flashcards-slot-") + card.id());
            auto *holder = new QVBoxLayout(slot);
            holder->setContentsMargins(0, 0, 0, 0);
            // Kept hidden until the grid has placed it; the loop near the end shows it.
            slot->hide();
            m_tiles.insert(card.id(), slot);
        } else {
            // Hidden before it is cleared away, so the old tile is not seen next to the new one
            // even if it is deleted a little later.
            for (QWidget *old : slot->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) old->hide();
            clearLayout(slot->layout());
        }
        slot->layout()->addWidget(makeCardTile(card, decks, listed, i));
        // Stored only once the tile exists, so the next pass compares with what is really on
        // screen.
        m_tileSignatures.insert(card.id(), signature);
    }
    // Drops the slots of cards no longer listed, from the grid, the slot map and the signatures
    // together; a signature left behind would have no slot to go with it.
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (live.contains(it.key())) {
            ++it;
            continue;
        }
        m_gridLayout->removeWidget(it.value());
        it.value()->hide();
        it.value()->deleteLater();
        m_tileSignatures.remove(it.key());
        it = m_tiles.erase(it);
    }
    // Adds every slot again in list order when that order has changed. takeAt() hands over the
    // layout item, so deleting it leaves the slot widget alive.
    if (order != m_shownOrder) {
        while (QLayoutItem *item = m_gridLayout->takeAt(0)) delete item;
        for (const QString &id : order) m_gridLayout->addWidget(m_tiles.value(id));
        m_shownOrder = order;
    }
    // Only slots made in this pass are still hidden.
    for (const QString &id : order)
        if (QWidget *tile = m_tiles.value(id); tile->isHidden()) tile->show();
    // An empty grid is hidden, so it takes up no room under the line saying there are no cards.
    m_grid->setVisible(count > 0);
}

// ---- geometry and events --------------------------------------------------------------------------

void FlashcardsScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool narrow = width() < 600;
    const bool wide = width() >= 500;
    // Refreshes only when a limit is crossed and not at every step of a resize: from 610 to 590 it
    // runs once, from 700 to 650 not at all. The limits must match those in rebuildFilters() and
    // rebuildStats(), which store the state compared here.
    if (narrow != m_filtersNarrow || int(wide) != m_statsWide) refresh();
}

// Texts that do not depend on data. refresh() does not set them, so they are set from the
// constructor and again on a change of language.
void FlashcardsScreen::setFixedTexts() {
    m_overline->setText(tr("YOUR REVIEW SPACE"));
    m_title->setText(tr("Cards"));
    m_lead->setText(tr("Review at your own pace. Decks belong to the group; your progress is yours alone."));
    m_groupSelect->setLabel(tr("Group"));
    m_searchField->setLabel(tr("Search cards"));
    m_searchField->setHint(tr("Question or answer..."));
}

void FlashcardsScreen::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The event can arrive before the constructor is done. m_searchField is the last of the
    // widgets used by setFixedTexts() to be made, so testing it covers the others.
    if (event->type() == QEvent::LanguageChange && m_searchField) setFixedTexts();
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange) {
        // Existing tiles hold colours and translated texts from when they were built. Forgetting
        // the signatures and the header key makes the next refresh build them all again.
        m_tileSignatures.clear();
        m_decksHeaderKey.clear();
        if (m_noticesLayout) refresh();
    }
}

// Creates the page for a workspace frame, or returns null when the frame or its controller is
// missing, so callers must be ready for that. The mark keeps the page while the user is on another
// view, which goes with refresh() putting its work aside until the page shows again.
QWidget *makeFlashcardsPage(WorkspaceFrame *frame, QWidget *parent) {
    if (!frame || !frame->controller()) return nullptr;
    auto *screen = new FlashcardsScreen(frame->controller(), parent);
    mvMarkKeptWhileAway(screen);
    return screen;
}

} // namespace zidurez
