#include "app/data/workspace_codec.h"

#include "app/core/errors.h"
#include "app/models/json_read.h"

#include <algorithm>
#include <iterator>

namespace zidurez {
namespace {

using namespace jsonread;

template <typename T, typename Writer>
Json writeList(const std::vector<T> &records, Writer write) {
    Json out = Json::array();
    for (const auto &r : records) out.push_back(write(r));
    return out;
}

// A list of objects under `key`, each read by `read`.
template <typename T, typename Reader>
std::vector<T> readList(const Json &map, std::string_view key, Reader read) {
    const Json *list = find(map, key);
    if (!list || !list->is_array()) typeError(key);
    std::vector<T> out;
    out.reserve(list->size());
    for (const auto &e : *list) {
        if (!e.is_object()) typeError(key);
        out.push_back(read(e));
    }
    return out;
}

} // namespace

Json encodeWorkspace(const Workspace &w) {
    Json out = objectWithRoom(24);
    out["version"] = 1;
    out["tasks"] = writeList(w.tasks(), [](const TaskItem &t) { return t.toJson(); });
    out["groups"] = writeList(w.groups(), [](const TaskGroup &g) { return g.toJson(); });
    out["sprints"] = writeList(w.sprints(), [](const Sprint &s) { return s.toSnapshotJson(); });
    out["statuses"] = writeList(w.statuses(), [](const CustomStatus &s) { return s.toJson(); });
    out["tags"] = writeList(w.tags(), [](const FocusTag &t) { return t.toJson(); });
    out["tagsError"] = textOrNull(w.tagsError());
    out["columns"] = writeList(w.columns(), [](const CanvasColumn &c) { return c.toJson(); });
    out["documents"] = writeList(w.documents(), [](const TaskDocument &d) { return d.toJson(); });
    out["calendarItems"] = writeList(w.calendarItems(), [](const CalendarItem &c) { return c.toJson(); });
    out["workflowItems"] = writeList(w.workflowItems(), [](const WorkflowItem &i) { return i.toJson(); });
    out["decks"] = writeList(w.decks(), [](const FlashcardDeck &d) { return d.toJson(); });
    out["cards"] = writeList(w.cards(), [](const FlashcardItem &c) { return c.toJson(); });
    out["hiddenDeckIds"] = textList(w.hiddenDeckIds());
    out["flashcardsHasMore"] = w.flashcardsHasMore();
    out["calendarTruncated"] = w.calendarTruncated();
    out["settingsTheme"] = textOrNull(w.settingsTheme());
    out["settingsConfig"] = w.settingsConfig().is_object() ? w.settingsConfig() : Json(nullptr);
    out["workflowError"] = textOrNull(w.workflowError());
    out["columnsError"] = textOrNull(w.columnsError());
    out["documentsError"] = textOrNull(w.documentsError());
    out["calendarError"] = textOrNull(w.calendarError());
    out["flashcardsError"] = textOrNull(w.flashcardsError());
    out["settingsError"] = textOrNull(w.settingsError());
    return out;
}

Workspace decodeWorkspace(const Json &map) {
    // Reading copies task maps and the settings, and copying recurses once per level: a value
    // nested beyond what any parse of outside JSON lets through is refused before anything is
    // copied.
    if (!jsonDepthWithin(map))
        throw FormatError(QStringLiteral("Caché con anidamiento excesivo"));
    const Json *version = find(map, "version");
    if (!version || !version->is_number() || *version != 1)
        throw FormatError(QStringLiteral("Versión de caché inválida"));

    Workspace::Fields f;
    f.tasks = readList<TaskItem>(map, "tasks", [](const Json &e) {
        // A stored task that does not state its flags knows neither its tags, due date nor recurrence.
        // The tasks this codec writes state all three and are read in place; only an older entry
        // is copied to add what it lacks.
        constexpr const char *kFlags[] = {"tagIdsKnown", "dueDateKnown", "recurrenceKnown"};
        if (std::all_of(std::begin(kFlags), std::end(kFlags), [&e](const char *flag) { return e.contains(flag); }))
            return TaskItem::fromJson(e);
        Json task = e;
        for (const char *flag : kFlags)
            if (!task.contains(flag)) task[flag] = false;
        return TaskItem::fromJson(task);
    });
    f.groups = readList<TaskGroup>(map, "groups", TaskGroup::fromJson);
    f.sprints = readList<Sprint>(map, "sprints", Sprint::fromJson);
    f.statuses = readList<CustomStatus>(map, "statuses", CustomStatus::fromJson);
    if (const Json *tags = find(map, "tags"); tags && tags->is_array())
        f.tags = readList<FocusTag>(map, "tags", FocusTag::fromJson);
    f.tagsError = optionalText(map, "tagsError");
    f.columns = readList<CanvasColumn>(map, "columns", CanvasColumn::fromJson);
    f.documents = readList<TaskDocument>(map, "documents", TaskDocument::fromJson);
    f.calendarItems = readList<CalendarItem>(map, "calendarItems", CalendarItem::fromJson);
    f.workflowItems = readList<WorkflowItem>(map, "workflowItems", WorkflowItem::fromJson);
    f.decks = readList<FlashcardDeck>(map, "decks", FlashcardDeck::fromJson);
    f.cards = readList<FlashcardItem>(map, "cards", FlashcardItem::fromJson);
    const Json *hidden = find(map, "hiddenDeckIds");
    if (!hidden || !hidden->is_array()) typeError("hiddenDeckIds");
    f.hiddenDeckIds = textElements(*hidden);
    f.flashcardsHasMore = trueOnly(map, "flashcardsHasMore");
    f.calendarTruncated = trueOnly(map, "calendarTruncated");
    f.settingsTheme = optionalText(map, "settingsTheme");
    if (const Json *config = objectIfObject(map, "settingsConfig")) f.settingsConfig = *config;
    f.workflowError = optionalText(map, "workflowError");
    f.columnsError = optionalText(map, "columnsError");
    f.documentsError = optionalText(map, "documentsError");
    f.calendarError = optionalText(map, "calendarError");
    f.flashcardsError = optionalText(map, "flashcardsError");
    f.settingsError = optionalText(map, "settingsError");
    return Workspace(std::move(f));
}

} // namespace zidurez
