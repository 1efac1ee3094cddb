#pragma once

#include "app/core/json.h"
#include "app/data/pending_operation.h"

#include <QString>
#include <optional>

namespace zidurez {

// The fields of a write that carry text the user typed, in the order a person reads them.
inline constexpr const char *kTypedTextFields[] = {"title", "description", "blockingReason", "content"};

// Text the user typed that the server refused to take once it was queued (403 or 404, typically
// after the editor closed or the application quit): kept, sealed in the journal, until the user
// copies or discards it.
struct KeptDraft {
    QString id; // the refused write's operation id
    PendingKind kind = PendingKind::task;
    // The task or document; for a note, the key of its thread ("notes:task:<id>").
    QString resourceId;
    // "task", "document", "note" or "reply".
    QString subject;
    // The item's name when the write was queued.
    std::optional<QString> label;
    // Field name -> the typed text ("content", "title", "description", "blockingReason").
    Json fields = Json::object();
    int status = 0;
    QString keptAt;

    // Everything it holds as one text, for the clipboard.
    QString text() const;
    Json toJson() const;
    // None when the record does not read as one.
    static std::optional<KeptDraft> fromJson(const Json &value);
};

// A journal receipt that holds a kept draft.
bool isKeptDraftReceipt(const Json &receipt);

} // namespace zidurez
