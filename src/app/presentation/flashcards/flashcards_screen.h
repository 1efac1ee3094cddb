#pragma once

// The flashcards view of the workspace: the decks of the user's groups and their cards, filtered by
// group, deck and text, the number of cards due, the review session, and the editing of decks and
// cards through the shared flashcards feature controller.

#include "app/models/flashcard.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace zidurez {

class FlashcardsFeatureController;
class MvSelect;
class MvTextController;
class MvTextField;
class MvTextLabel;
class MvWrapLayout;
class WorkspaceFrame;
class ZidurezController;

class FlashcardsScreen : public QWidget {
    Q_OBJECT
public:
    explicit FlashcardsScreen(ZidurezController *controller, QWidget *parent = nullptr);
    ~FlashcardsScreen() override;

    // ---- page state
    const std::optional<QString> &chosenGroup() const { return m_groupId; }
    void chooseGroup(std::optional<QString> groupId);
    const std::optional<QString> &chosenDeck() const { return m_deckId; }
    void chooseDeck(std::optional<QString> deckId);
    const QString &search() const { return m_search; }
    void setSearch(const QString &text);
    bool editing() const { return m_editing; }
    void setEditing(bool editing);
    FlashcardsFeatureController *featureController() const;

    // ---- derived on every build
    std::optional<QString> effectiveGroup() const;
    std::vector<FlashcardDeck> visibleDecks() const;
    std::vector<FlashcardDeck> groupDecks() const;
    std::optional<QString> effectiveDeck() const;
    std::vector<FlashcardItem> listedCards() const;
    std::vector<FlashcardItem> dueCards() const;
    bool writable() const;
    bool canEdit(const QString &groupId) const;

    // ---- actions
    void start(std::vector<FlashcardItem> cards);
    QCoro::Task<> deckForm(QString groupId, std::optional<FlashcardDeck> deck);
    QCoro::Task<> cardForm(QString groupId, std::optional<QString> deckId, std::optional<FlashcardItem> card);
    QCoro::Task<> deckAction(QString choice, FlashcardDeck deck);
    QCoro::Task<> reorder(FlashcardItem card, int step);
    QCoro::Task<> deleteCard(FlashcardItem card);

    // Rebuilds what depends on the controller (also on every notification).
    void refresh();
    // The row of deck tiles, kept across refreshes.
    QScrollArea *deckStrip() const { return m_deckStrip; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The texts that do not depend on the data, in the language of the moment.
    void setFixedTexts();
    // Asks before a deck (or a card) is deleted.
    QCoro::Task<bool> confirm(bool deck);
    void rebuildNotices();
    void rebuildFilters();
    void rebuildStats();
    void rebuildDecks();
    void rebuildCards();
    QString cardSignature(const FlashcardItem &card, const QHash<QString, FlashcardDeck> &decks,
                          const std::vector<FlashcardItem> &listed, int index);
    QWidget *makeCardTile(const FlashcardItem &card, const QHash<QString, FlashcardDeck> &decks,
                          const std::vector<FlashcardItem> &listed, int index);
    // Whether the card's edit buttons show, and its move buttons, within one pass over the cards.
    bool cardEditable(const FlashcardItem &card);
    bool cardMovable(const FlashcardItem &card, const QHash<QString, FlashcardDeck> &decks);

    QPointer<ZidurezController> m_controller;
    QPointer<FlashcardsFeatureController> m_feature;
    std::optional<QString> m_groupId;
    std::optional<QString> m_deckId;
    QString m_search;
    bool m_editing = false;
    MvTextController *m_searchText = nullptr;

    QVBoxLayout *m_noticesLayout = nullptr;
    QWidget *m_filterBox = nullptr;
    MvTextLabel *m_overline = nullptr;
    MvTextLabel *m_title = nullptr;
    MvTextLabel *m_lead = nullptr;
    MvSelect *m_groupSelect = nullptr;
    MvTextField *m_searchField = nullptr;
    bool m_filtersNarrow = false;
    QVBoxLayout *m_statsLayout = nullptr;
    QVBoxLayout *m_decksLayout = nullptr;
    QWidget *m_decksHeader = nullptr;
    QString m_decksHeaderKey;
    QScrollArea *m_deckStrip = nullptr;
    QWidget *m_deckRow = nullptr;
    QHash<QString, QWidget *> m_deckTiles;
    QStringList m_deckOrder;
    QVBoxLayout *m_cardsHeaderLayout = nullptr;
    QWidget *m_grid = nullptr;
    MvWrapLayout *m_gridLayout = nullptr;
    QHash<QString, QWidget *> m_tiles;
    QHash<QString, QString> m_tileSignatures;
    QStringList m_shownOrder;
    QString m_decor;
    int m_statsWide = -1;
    // Worked out once per rebuild.
    std::vector<FlashcardItem> m_passListed;
    bool m_passWritable = false;
    std::optional<QString> m_passDeck;
    QHash<QString, bool> m_passEditable;
};

// The flashcards page of a workspace frame.
QWidget *makeFlashcardsPage(WorkspaceFrame *frame, QWidget *parent);

} // namespace zidurez
