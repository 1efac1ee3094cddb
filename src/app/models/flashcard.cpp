/*
 * Converts decks and cards between JSON and their value classes. Identifying and content texts go
 * through requiredText(), while the remaining values are optional or default to false. The writers
 * emit every key each time, with null for an unset value, so the key set of the output does not
 * vary.
 */
#include "app/models/flashcard.h"

#include "app/models/json_read.h"

namespace zidurez {

using namespace jsonread;

FlashcardDeck FlashcardDeck::fromJson(const Json &map) {
    Fields f;
    f.id = requiredText(map, "id");
    f.groupId = requiredText(map, "groupId");
    f.title = requiredText(map, "title");
    f.description = optionalText(map, "description");
    // Kept unset when there is no value, so an unknown revision is not mistaken for revision 0.
    f.revision = optionalIntegerPart(map, "revision");
    f.collaborative = optionalBool(map, "collaborative");
    return FlashcardDeck(std::move(f));
}

Json FlashcardDeck::toJson() const {
    Json out = Json::object();
    out["id"] = m_f.id;
    out["groupId"] = m_f.groupId;
    out["title"] = m_f.title;
    out["description"] = textOrNull(m_f.description);
    out["revision"] = intOrNull(m_f.revision);
    out["collaborative"] = boolOrNull(m_f.collaborative);
    return out;
}

FlashcardItem FlashcardItem::fromJson(const Json &map) {
    Fields f;
    f.id = requiredText(map, "id");
    f.groupId = requiredText(map, "groupId");
    f.deckId = requiredText(map, "deckId");
    f.front = requiredText(map, "front");
    f.back = requiredText(map, "back");
    f.hint = optionalText(map, "hint");
    f.dueAt = optionalText(map, "dueAt");
    // Taken from the map as it stands; nothing here works it out from dueAt, so the two can
    // disagree.
    f.due = trueOnly(map, "due");
    f.revision = optionalIntegerPart(map, "revision");
    f.position = optionalIntegerPart(map, "position");
    return FlashcardItem(std::move(f));
}

Json FlashcardItem::toJson() const {
    Json out = Json::object();
    out["id"] = m_f.id;
    out["groupId"] = m_f.groupId;
    out["deckId"] = m_f.deckId;
    out["front"] = m_f.front;
    out["back"] = m_f.back;
    out["hint"] = textOrNull(m_f.hint);
    out["dueAt"] = textOrNull(m_f.dueAt);
    out["due"] = m_f.due;
    out["revision"] = intOrNull(m_f.revision);
    out["position"] = intOrNull(m_f.position);
    return out;
}

} // namespace zidurez
