/*
 * Declares the value classes for a flashcard deck and a single card. Each wraps a plain Fields
 * struct that is filled first and then moved into the object, after which only const access is
 * offered. A changed deck or card is made by copying fields(), editing the copy and constructing a
 * new object from it.
 */
#pragma once

#include "app/core/json.h"

#include <QString>
#include <optional>

namespace zidurez {

// A deck of flashcards in a group.
class FlashcardDeck {
public:
    struct Fields {
        QString id;
        QString groupId;
        QString title;
        std::optional<QString> description;
        std::optional<qint64> revision;
        // Has three states: unset means the deck did not say, which differs from false and is
        // written as null.
        std::optional<bool> collaborative;
    };

    // Takes the fields as given, without checking them; the required texts are enforced only on
    // the way through fromJson().
    explicit FlashcardDeck(Fields f) : m_f(std::move(f)) {}

    static FlashcardDeck fromJson(const Json &map);
    // {"id", "groupId", "title", "description", "revision", "collaborative"}.
    Json toJson() const;

    const QString &id() const { return m_f.id; }
    const QString &groupId() const { return m_f.groupId; }
    const QString &title() const { return m_f.title; }
    const std::optional<QString> &description() const { return m_f.description; }
    const std::optional<qint64> &revision() const { return m_f.revision; }
    const std::optional<bool> &collaborative() const { return m_f.collaborative; }
    const Fields &fields() const { return m_f; }

    // Compares through toJson(), so a new field takes part in equality only once it is written
    // there. Each comparison serialises both decks, which costs more than comparing fields.
    friend bool operator==(const FlashcardDeck &a, const FlashcardDeck &b) {
        return jsonText(a.toJson()) == jsonText(b.toJson());
    }

private:
    Fields m_f;
};

// One flashcard.
class FlashcardItem {
public:
    struct Fields {
        QString id;
        QString groupId;
        QString deckId;
        QString front;
        QString back;
        std::optional<QString> hint;
        std::optional<QString> dueAt;
        // Unlike the optional values around it, this has no unset state; a card built without it
        // counts as not due.
        bool due = false;
        std::optional<qint64> revision;
        std::optional<qint64> position;
    };

    explicit FlashcardItem(Fields f) : m_f(std::move(f)) {}

    static FlashcardItem fromJson(const Json &map);
    // {"id", "groupId", "deckId", "front", "back", "hint", "dueAt", "due", "revision", "position"}.
    Json toJson() const;

    const QString &id() const { return m_f.id; }
    const QString &groupId() const { return m_f.groupId; }
    const QString &deckId() const { return m_f.deckId; }
    const QString &front() const { return m_f.front; }
    const QString &back() const { return m_f.back; }
    const std::optional<QString> &hint() const { return m_f.hint; }
    const std::optional<QString> &dueAt() const { return m_f.dueAt; }
    bool due() const { return m_f.due; }
    const std::optional<qint64> &revision() const { return m_f.revision; }
    const std::optional<qint64> &position() const { return m_f.position; }
    const Fields &fields() const { return m_f; }

    // Covers every field, the revision and position included: two cards with the same id and texts
    // but positions 1 and 2 are unequal.
    friend bool operator==(const FlashcardItem &a, const FlashcardItem &b) {
        return jsonText(a.toJson()) == jsonText(b.toJson());
    }

private:
    Fields m_f;
};

} // namespace zidurez
