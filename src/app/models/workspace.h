#pragma once

#include "app/core/json.h"
#include "app/models/calendar_item.h"
#include "app/models/flashcard.h"
#include "app/models/focus_records.h"
#include "app/models/structure.h"
#include "app/models/task_document.h"
#include "app/models/task_item.h"
#include "app/models/workflow_item.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <vector>

namespace zidurez {

// One whole load of the account's data. Never changed once built: a changed copy is a new value.
// A part whose load failed has its data empty (or false) and its error set to the user-facing message.
class Workspace {
public:
    struct Fields {
        std::vector<TaskItem> tasks;
        std::vector<TaskGroup> groups;
        std::vector<Sprint> sprints;
        std::vector<CustomStatus> statuses;
        std::vector<FocusTag> tags;
        std::optional<QString> tagsError;
        std::vector<WorkflowItem> workflowItems;
        std::optional<QString> workflowError;
        std::vector<CanvasColumn> columns;
        std::optional<QString> columnsError;
        std::vector<TaskDocument> documents;
        std::optional<QString> documentsError;
        std::vector<CalendarItem> calendarItems;
        std::optional<QString> calendarError;
        bool calendarTruncated = false;
        std::vector<FlashcardDeck> decks;
        std::vector<FlashcardItem> cards;
        QStringList hiddenDeckIds; // a set: each id once, in insertion order
        bool flashcardsHasMore = false;
        std::optional<QString> flashcardsError;
        std::optional<QString> settingsTheme;
        Json settingsConfig; // null or an object
        std::optional<QString> settingsError;
    };

    Workspace() = default;
    // Repeated hidden deck ids are kept once; a settings configuration that is not an object is none.
    explicit Workspace(Fields f);

    const std::vector<TaskItem> &tasks() const { return m_f.tasks; }
    const std::vector<TaskGroup> &groups() const { return m_f.groups; }
    const std::vector<Sprint> &sprints() const { return m_f.sprints; }
    const std::vector<CustomStatus> &statuses() const { return m_f.statuses; }
    const std::vector<FocusTag> &tags() const { return m_f.tags; }
    const std::optional<QString> &tagsError() const { return m_f.tagsError; }
    const std::vector<WorkflowItem> &workflowItems() const { return m_f.workflowItems; }
    const std::optional<QString> &workflowError() const { return m_f.workflowError; }
    const std::vector<CanvasColumn> &columns() const { return m_f.columns; }
    const std::optional<QString> &columnsError() const { return m_f.columnsError; }
    const std::vector<TaskDocument> &documents() const { return m_f.documents; }
    const std::optional<QString> &documentsError() const { return m_f.documentsError; }
    const std::vector<CalendarItem> &calendarItems() const { return m_f.calendarItems; }
    const std::optional<QString> &calendarError() const { return m_f.calendarError; }
    bool calendarTruncated() const { return m_f.calendarTruncated; }
    const std::vector<FlashcardDeck> &decks() const { return m_f.decks; }
    const std::vector<FlashcardItem> &cards() const { return m_f.cards; }
    const QStringList &hiddenDeckIds() const { return m_f.hiddenDeckIds; }
    bool flashcardsHasMore() const { return m_f.flashcardsHasMore; }
    const std::optional<QString> &flashcardsError() const { return m_f.flashcardsError; }
    const std::optional<QString> &settingsTheme() const { return m_f.settingsTheme; }
    const Json &settingsConfig() const { return m_f.settingsConfig; }
    const std::optional<QString> &settingsError() const { return m_f.settingsError; }
    const Fields &fields() const { return m_f; }
    // A copy that shares no object with this one: every record, text and list in it is its own
    // (implicitly shared buffers aside), so another thread may read it while this one goes on
    // with the original. Copies of records share their fields, and some const QString calls
    // write the string object, so a plain copy is not enough for that.
    Workspace unshared() const;

private:
    Fields m_f;
};

} // namespace zidurez
