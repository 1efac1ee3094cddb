#include "app/data/workspace_codec.h"

#include "app/core/errors.h"
#include "app/models/json_read.h"

#include <algorithm>
#include <iterator>

namespace zidurez {
namespace {

using namespace jsonread;

// The snapshot map's keys in their order, each handed to `sink` (jsonread::MapFields, or TextFields
// for its text) with its value: a list of records with the function that gives one record's map, or
// that write themselves, any other value as it is.
template <typename Sink>
void writeWorkspace(const Workspace &w, Sink &sink) {
    sink.value("version", 1);
    sink.records("tasks", w.tasks());
    sink.list("groups", w.groups(), [](const TaskGroup &g) { return g.toJson(); });
    sink.list("sprints", w.sprints(), [](const Sprint &s) { return s.toSnapshotJson(); });
    sink.list("statuses", w.statuses(), [](const CustomStatus &s) { return s.toJson(); });
    sink.list("tags", w.tags(), [](const FocusTag &t) { return t.toJson(); });
    sink.value("tagsError", textOrNull(w.tagsError()));
    sink.list("columns", w.columns(), [](const CanvasColumn &c) { return c.toJson(); });
    sink.list("documents", w.documents(), [](const TaskDocument &d) { return d.toJson(); });
    sink.list("calendarItems", w.calendarItems(), [](const CalendarItem &c) { return c.toJson(); });
    sink.list("workflowItems", w.workflowItems(), [](const WorkflowItem &i) { return i.toJson(); });
    sink.list("decks", w.decks(), [](const FlashcardDeck &d) { return d.toJson(); });
    sink.list("cards", w.cards(), [](const FlashcardItem &c) { return c.toJson(); });
    sink.value("hiddenDeckIds", textList(w.hiddenDeckIds()));
    sink.value("flashcardsHasMore", w.flashcardsHasMore());
    sink.value("calendarTruncated", w.calendarTruncated());
    sink.value("settingsTheme", textOrNull(w.settingsTheme()));
    sink.value("settingsConfig", w.settingsConfig().is_object() ? w.settingsConfig() : Json(nullptr));
    sink.value("workflowError", textOrNull(w.workflowError()));
    sink.value("columnsError", textOrNull(w.columnsError()));
    sink.value("documentsError", textOrNull(w.documentsError()));
    sink.value("calendarError", textOrNull(w.calendarError()));
    sink.value("flashcardsError", textOrNull(w.flashcardsError()));
    sink.value("settingsError", textOrNull(w.settingsError()));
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
    MapFields sink(24);
    writeWorkspace(w, sink);
    return sink.take();
}

QByteArray encodeWorkspaceText(const Workspace &w) {
    // The map's text, one record at a time: the tasks write their own, the other records their
    // maps' one by one.
    QByteArray text;
    JsonTextWriter writer(text);
    TextFields sink(writer);
    writeWorkspace(w, sink);
    sink.close();
    return text;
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
            return TaskItem::fromStoredJson(e);
        Json task = e;
        for (const char *flag : kFlags)
            if (!task.contains(flag)) task[flag] = false;
        return TaskItem::fromStoredJson(task);
    });
    f.groups = readList<TaskGroup>(map, "groups", TaskGroup::fromJson);
    f.sprints = readList<Sprint>(map, "sprints", Sprint::fromJson);
    f.statuses = readList<CustomStatus>(map, "statuses", CustomStatus::fromJson);
    if (const Json *tags = find(map, "tags"); tags && tags->is_array())
        f.tags = readList<FocusTag>(map, "tags", FocusTag::fromJson);
    f.tagsError = optionalText(map, "tagsError");
    f.columns = readList<CanvasColumn>(map, "columns", CanvasColumn::fromJson);
    f.documents = readList<TaskDocument>(map, "documents", TaskDocument::fromJson);
    f.calendarItems = readList<CalendarItem>(map, "calendarItems", CalendarItem::fromStoredJson);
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
