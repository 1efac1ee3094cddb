/*
 * Builds a made-up account as JSON rows from one seeded random source, then derives from those
 * rows the replies, the decoded workspace and the seed file that a benchmark needs.
 * makeBenchWorkspace() fills the rows parents first, because tasks, documents, notes and flow
 * entries refer to group, status and tag ids by position. It also indexes the notes by "type:id",
 * which the note and flow methods read later. The const methods work on these shared rows without
 * changing them, so each view describes the same account. Times and dates are compared as strings
 * throughout, which works because their format has a fixed width.
 */
#include "support/bench_workspace.h"

#include "app/data/workspace_codec.h"

#include <QSet>

#include <algorithm>
#include <random>

namespace zidurez::bench {

namespace {

// Plain lower-case ASCII words, and the rest relies on that: richText() puts them into HTML
// without escaping, a string's length equals its size in bytes, and no word holds a % that a later
// arg() call would replace. Adding or moving a word changes the generated text for every seed.
const char *const kWords[] = {
    "plan",    "review",   "budget",  "launch",  "draft",    "client",   "design",  "release", "sprint",  "invoice",
    "meeting", "roadmap",  "survey",  "feature", "backlog",  "metrics",  "support", "partner", "content", "hiring",
    "audit",   "security", "mobile",  "website", "campaign", "training", "report",  "vendor",  "testing", "pricing",
    "quality", "research", "summary", "update",  "migrate",  "refactor", "deploy",  "onboard", "contract", "schedule"};
constexpr int kWordCount = int(sizeof kWords / sizeof kWords[0]);

// Eight entries, and the callers index with a literal % 8, so removing a colour means changing
// those places too.
const char *const kColors[] = {"#1a73e8", "#f29900", "#188038", "#a142f4", "#d93025", "#12b5cb", "#e8710a", "#9334e6"};
const char *const kUrgencies[] = {"low", "medium", "high"};

// The single source of chance. The same seed gives the same rows only while the draws keep their
// number and order, so a new draw in the middle shifts everything generated after it. The standard
// does not fix how uniform_int_distribution maps engine output, so another standard library may
// give other rows for the same seed.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : m_engine(seed) {}
    // 0 .. n-1
    int below(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_engine); }
    // Both ends are included: between(2, 5) is 2 + below(4), so 2 to 5. When hi is not above lo,
    // below() returns 0 without drawing, and the result is lo.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // below(100) gives 0 to 99, so chance(30) is true for 0 to 29; 0 is never true and 100 is
    // always true, yet both still use up a draw.
    bool chance(int percent) { return below(100) < percent; }
    QString words(int count)
    {
        QString out;
        for (int i = 0; i < count; ++i) {
            if (i) out += QLatin1Char(' ');
            out += QLatin1String(kWords[below(kWordCount)]);
        }
        return out;
    }
    // The result ends in a full stop even for a count of 0, which is why callers that want a title
    // or a heading cut it off with chopped(1).
    QString sentence(int count)
    {
        QString s = words(count);
        // words(0) is empty and has no first character to raise.
        if (!s.isEmpty()) s[0] = s[0].toUpper();
        return s + QLatin1Char('.');
    }

private:
    std::mt19937 m_engine;
};

// Pads the number to five digits, so idOf("task", 7) is "task_00007". Other rows rebuild an id
// from its number instead of looking it up, so prefix and padding must stay the same for each
// kind.
QString idOf(const char *prefix, int n) { return QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(n, 5, 10, QLatin1Char('0')); }

// Rich text of about `bytes` bytes in the stored dialect: headings, paragraphs with marks, lists.
QString richText(Dice &dice, int bytes)
{
    QString html;
    int section = 1;
    // The size is checked only before a section starts, so the text ends at or above the asked
    // size, over it by at most part of one section. A size of 0 gives an empty text.
    while (html.size() < bytes) {
        html += QStringLiteral("<h2>%1 %2</h2>").arg(dice.sentence(3).chopped(1)).arg(section++);
        const int paragraphs = dice.between(1, 3);
        for (int p = 0; p < paragraphs; ++p) {
            html += QStringLiteral("<p>%1 <strong>%2</strong> %3 <em>%4</em> %5</p>")
                        .arg(dice.sentence(dice.between(8, 20)), dice.words(2), dice.sentence(dice.between(10, 30)),
                             dice.words(3), dice.sentence(dice.between(6, 18)));
        }
        if (dice.chance(50)) {
            html += QStringLiteral("<ul>");
            const int items = dice.between(2, 5);
            for (int i = 0; i < items; ++i) html += QStringLiteral("<li><p>%1</p></li>").arg(dice.sentence(dice.between(3, 9)));
            html += QStringLiteral("</ul>");
        }
    }
    return html;
}

Json text(const QString &s) { return Json(s.toStdString()); }

} // namespace

// UTC with milliseconds and a fixed width, so string order is time order; the sorts and the
// searches for the latest note depend on it. Second 3661 of a day gives "T01:01:01.000Z" after the
// date.
QString benchStamp(const QDate &day, int seconds)
{
    // QTime::addSecs() wraps at midnight, so 86400 would come out as 00:00:00 of the same day; the
    // clamp holds it at 23:59:59.
    const QDateTime at(day, QTime(0, 0).addSecs(std::clamp(seconds, 0, 86399)), Qt::UTC);
    return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// Generates the whole account from the shape. With 1000 tasks there are 20 groups, 50 documents,
// 100 notes and 200 flow rows. The draws sit inside the row literals, and a braced list is
// evaluated from left to right, so even the order of the fields in a row affects the values that
// follow.
BenchWorkspace makeBenchWorkspace(BenchShape shape)
{
    BenchWorkspace ws;
    ws.shape = shape;
    BenchRows &r = ws.rows;
    Dice dice(shape.seed);
    const std::string user = shape.userId.toStdString();
    const QDate today = shape.today;
    // Each call draws a second of the day, so every use moves the random sequence on by one, even
    // when the day is a constant such as stamp(60).
    const auto stamp = [&](int daysAgo) { return text(benchStamp(today.addDays(-daysAgo), dice.below(86400))); };
    // One-element arrays whose element is the person's record; tasks copy owner[0] and other[0]
    // into their assignees.
    const Json owner = Json::array({Json{{"id", user}, {"name", text(shape.userName)}, {"email", text(shape.userEmail)}}});
    const Json other = Json::array({Json{{"id", text(shape.otherId)}, {"name", text(shape.otherName)}, {"email", text(shape.otherEmail)}}});

    // Columns, custom statuses and tags of the account.
    const char *columnTitles[] = {"Now", "Next", "Later", "Waiting", "Ideas", "Done"};
    for (int c = 0; c < 6; ++c)
        r.columns.push_back(Json{{"id", text(idOf("col", c))}, {"index", c}, {"title", columnTitles[c]},
                                 {"description", c == 1 ? Json("Coming up this month") : Json()}, {"userId", user}});
    // Name and base status in pairs. Each of the three base statuses appears twice, so a custom
    // status drawn evenly gives each of them one time in three.
    const char *statusNames[][2] = {{"Backlog", "pending"},      {"Triage", "pending"},       {"In review", "in_progress"},
                                    {"Testing", "in_progress"},  {"Shipped", "completed"},    {"Archived", "completed"}};
    // Two lists with matching positions: entry s of one is the id, entry s of the other its
    // category. The task loop draws one index and uses it for both.
    QStringList statusIds, statusCategories;
    for (int s = 0; s < 6; ++s) {
        statusIds << idOf("st", s);
        statusCategories << QLatin1String(statusNames[s][1]);
        r.statuses.push_back(Json{{"id", text(statusIds.last())}, {"userId", user}, {"name", statusNames[s][0]},
                                  {"category", statusNames[s][1]}, {"isDefault", false},
                                  {"color", kColors[s % 8]}, {"icon", Json()}, {"order", s}});
    }
    QStringList tagIds;
    for (int t = 0; t < 24; ++t) {
        tagIds << idOf("tag", t);
        // The number after the word keeps the 24 names distinct even when the same word is drawn
        // twice.
        r.tags.push_back(Json{{"id", text(tagIds.last())}, {"name", text(dice.words(1) + QString::number(t))},
                              {"color", kColors[t % 8]}, {"userId", user}});
    }

    // Groups, N/50 of them, in 6 columns; every fourth has two sprints.
    const int groups = std::max(1, shape.tasks / 50);
    QStringList groupIds;
    for (int g = 0; g < groups; ++g) {
        groupIds << idOf("grp", g);
        // The age in days bounds the update as well: below(age) is at most age - 1, so updatedAt
        // falls on a later day than createdAt.
        const int age = dice.between(20, 400);
        // Groups fill the six columns row by row: group 13 gets column 13 % 6 = 1 and position 13
        // / 6 = 2, so the positions in a column run from 0 without gaps.
        r.groups.push_back(Json{
            {"id", text(groupIds.last())}, {"userId", user},
            {"title", text(QStringLiteral("%1 %2").arg(dice.sentence(2).chopped(1)).arg(g))},
            {"color", kColors[g % 8]},
            {"description", dice.chance(60) ? text(dice.sentence(dice.between(5, 14))) : Json()},
            {"createdAt", stamp(age)}, {"updatedAt", stamp(dice.below(age))}, {"urgency", Json()},
            {"status", g % 3 ? "pending" : "in_progress"}, {"customStatusId", Json()}, {"completed", false},
            {"completedAt", Json()}, {"dueDate", dice.chance(30) ? text(today.addDays(dice.between(-60, 300)).toString(Qt::ISODate)) : Json()},
            {"archived", false}, {"archivedAt", Json()}, {"archiveStatus", Json()},
            {"focusSubcategoriesEnabled", false}, {"advancedPermissions", false},
            {"columnIndex", g % 6}, {"positionInColumn", g / 6}, {"sharedWithMe", false}, {"owner", Json()},
            {"sharedVia", Json()}});
        // The task loop repeats this g % 4 test and builds the same "spr_<group>_<0 or 1>" ids, so
        // the condition, the id form and the count of two must change in both places.
        if (g % 4 == 0) {
            for (int s = 0; s < 2; ++s)
                r.sprints.push_back(Json{{"id", text(QStringLiteral("spr_%1_%2").arg(g).arg(s))}, {"groupId", text(groupIds.last())},
                                         {"name", text(QStringLiteral("Sprint %1").arg(s + 1))}, {"icon", Json()}, {"order", s},
                                         {"userId", user}, {"createdAt", stamp(60)}, {"updatedAt", stamp(10)},
                                         {"urgency", Json()}, {"status", s ? "pending" : "in_progress"},
                                         {"customStatusId", Json()}, {"completedAt", Json()}, {"sharedWithMe", false},
                                         {"sharedVia", Json()}});
        }
    }

    // Tasks: spread over the groups in turn; 10 % with subtasks, due dates over a year.
    int subtaskNumber = 0;
    for (int i = 0; i < shape.tasks; ++i) {
        // Task i belongs to group i % groups. The documents use this rule backwards to find a task
        // of their own group.
        const int g = i % groups;
        const int roll = dice.below(100);
        // 55 % pending, 20 % in progress and 25 % completed, before a custom status replaces the
        // value for some of the tasks.
        std::string status = roll < 55 ? "pending" : roll < 75 ? "in_progress" : "completed";
        Json customStatus;
        if (dice.chance(15)) {
            const int s = dice.below(int(statusIds.size()));
            customStatus = text(statusIds.at(s));
            // The base status follows the category of the custom one, so the two never disagree,
            // and completedAt below is decided on the final value.
            status = statusCategories.at(s).toStdString();
        }
        Json subtasks = Json::array();
        // Tasks 3, 13, 23 and so on. The subtask number runs on across tasks, so no two tasks
        // share a subtask id.
        if (i % 10 == 3) {
            const int count = dice.between(2, 5);
            for (int s = 0; s < count; ++s)
                subtasks.push_back(Json{{"id", text(idOf("sub", subtaskNumber++))}, {"title", text(dice.sentence(dice.between(2, 5)))},
                                        {"status", dice.chance(40) ? "completed" : "pending"},
                                        {"parentTaskId", text(idOf("task", i))}, {"order", s}});
        }
        Json tags = Json::array();
        const int tagCount = dice.chance(60) ? dice.between(1, 3) : 0;
        QSet<int> picked;
        for (int t = 0; t < tagCount; ++t) {
            const int tag = dice.below(int(tagIds.size()));
            // A tag drawn twice is added once, so a task can end up with fewer tags than tagCount.
            if (!picked.contains(tag)) tags.push_back(text(tagIds.at(tag)));
            picked.insert(tag);
        }
        const bool assigned = dice.chance(30);
        const bool assignedOther = dice.chance(10);
        Json assigneeIds = Json::array();
        Json assignees = Json::array();
        // The ids and the records are filled together, so both arrays list the same people in the
        // same order; a task can have neither person, one or both.
        if (assigned) {
            assigneeIds.push_back(user);
            assignees.push_back(owner[0]);
        }
        if (assignedOther) {
            assigneeIds.push_back(text(shape.otherId));
            assignees.push_back(other[0]);
        }
        const int age = dice.between(1, 365);
        const Json created = stamp(age);
        // updatedAt and completedAt draw fewer days than the task's age, so both fall after the
        // day of creation; at an age of 1 they are today. completedAt is set exactly when the
        // final status is "completed". The chance for a sprint is drawn only in groups that have
        // sprints, so the number of draws varies from task to task.
        r.tasks.push_back(Json{
            {"id", text(idOf("task", i))}, {"userId", user},
            {"title", text(dice.sentence(dice.between(3, 9)).chopped(1))}, {"status", status},
            {"customStatusId", customStatus}, {"groupId", text(groupIds.at(g))},
            {"sprintId", g % 4 == 0 && dice.chance(50) ? text(QStringLiteral("spr_%1_%2").arg(g).arg(dice.below(2))) : Json()},
            {"description", dice.chance(35) ? text(dice.sentence(dice.between(6, 24))) : Json()},
            {"content", dice.chance(10) ? text(QStringLiteral("<p>%1</p>").arg(dice.sentence(dice.between(10, 40)))) : Json()},
            {"urgency", kUrgencies[dice.below(3)]},
            {"dueDate", dice.chance(80) ? text(today.addDays(dice.between(-182, 182)).toString(Qt::ISODate)) : Json()},
            {"dueTime", Json()}, {"dueTimeZone", Json()}, {"createdAt", created},
            {"updatedAt", stamp(dice.below(age))},
            {"completedAt", status == "completed" ? stamp(dice.below(age)) : Json()},
            {"calendarDurationMinutes", Json()}, {"recurrence", Json()}, {"recurrenceNextAt", Json()},
            {"recurrenceHistory", Json()}, {"timerElapsed", dice.chance(10) ? Json(dice.between(1, 7200) * 1000) : Json()},
            {"subtasks", subtasks}, {"isBlocked", dice.chance(3)}, {"blockingReason", Json()},
            {"assigneeUserIds", assigneeIds}, {"assignees", assignees}, {"tagIds", tags},
            {"stateCapabilities", Json{{"enabled", false}, {"allowed", Json()}}}, {"sharedWithMe", false},
            {"sharedVia", Json()},
            {"lifecycleCapabilities", Json{{"canTrash", true}, {"canRestore", true}, {"canPermanentlyDelete", true}}}});
    }

    // Documents: N/20 of 2-21 KB, each linked to a group and some to a task.
    const int documents = std::max(1, shape.tasks / 20);
    for (int d = 0; d < documents; ++d) {
        const int g = d % groups;
        Json linkedTasks = Json::array();
        // Picks a task of the document's own group. With 1000 tasks in 20 groups, document 23 has
        // g = 3; a draw of 4 out of 50 gives 4 * 20 + 3 = 83, and 83 % 20 is 3 again. The highest
        // is 49 * 20 + 3 = 983, still below 1000.
        if (dice.chance(40)) linkedTasks.push_back(text(idOf("task", dice.below(shape.tasks / groups) * groups + g)));
        Json tags = Json::array();
        if (dice.chance(50)) tags.push_back(text(tagIds.at(dice.below(int(tagIds.size())))));
        // The content aims at 2048 to 21504 characters. Creation lies 30 to 300 days back and the
        // update at most 29, so the update is the later of the two.
        r.documents.push_back(Json{
            {"id", text(idOf("doc", d))}, {"userId", user},
            {"title", text(dice.sentence(dice.between(2, 6)).chopped(1))},
            {"content", text(richText(dice, dice.between(2, 21) * 1024))}, {"contentRevision", dice.between(1, 30)},
            {"status", d % 3 ? "pending" : "in_progress"}, {"urgency", kUrgencies[dice.below(3)]},
            {"customStatusId", Json()}, {"createdAt", stamp(dice.between(30, 300))}, {"updatedAt", stamp(dice.below(30))},
            {"linkedGroupIds", Json::array({text(groupIds.at(g))})}, {"linkedTaskIds", linkedTasks}, {"tagIds", tags},
            {"isFavorite", dice.chance(5)}, {"skipWorkflowCheck", false}, {"isBlocked", false},
            {"blockingReason", Json()}, {"sharedWithMe", false}, {"sharedVia", Json()}});
    }

    // Notes: N/10; every group gets one or two, the rest go to tasks (and a few to documents).
    const int notes = std::max(groups, shape.tasks / 10);
    for (int n = 0; n < notes; ++n) {
        QString type, resource;
        // With 20 groups and 100 notes, notes 0 to 19 go to one group each, 20 to 29 to groups
        // drawn at random, where one group may be drawn more than once, and the other 70 to
        // documents or tasks.
        if (n < groups) {
            type = QStringLiteral("group");
            resource = groupIds.at(n);
        } else if (n < groups + groups / 2) {
            type = QStringLiteral("group");
            resource = groupIds.at(dice.below(groups));
        } else if (dice.chance(8)) {
            type = QStringLiteral("document");
            resource = idOf("doc", dice.below(documents));
        } else {
            type = QStringLiteral("task");
            resource = idOf("task", dice.below(shape.tasks));
        }
        const bool mine = dice.chance(60);
        const Json created = stamp(dice.between(0, 90));
        // The index is taken before the row is added, so it is the position the note is about to
        // get. Positions, unlike pointers, stay right when the rows grow or the workspace is
        // copied. A note added without this line would be in the rows but missing from the notes
        // views.
        ws.m_notesOfResource[type + QLatin1Char(':') + resource].push_back(int(r.notes.size()));
        r.notes.push_back(Json{
            {"id", text(idOf("note", n))}, {"ownerId", user}, {"authorUserId", mine ? Json(user) : text(shape.otherId)},
            {"resourceType", text(type)}, {"resourceId", text(resource)},
            {"content", text(dice.sentence(dice.between(4, 30)))}, {"contentHtml", Json()}, {"createdAt", created},
            {"updatedAt", created},
            {"author", mine ? Json{{"name", text(shape.userName)}, {"email", text(shape.userEmail)}}
                            : Json{{"name", text(shape.otherName)}, {"email", text(shape.otherEmail)}}},
            {"editedAt", Json()}, {"creationOrigin", Json{{"kind", "human"}, {"channel", Json()}}},
            {"parentNoteId", Json()}, {"parentAuthorUserId", Json()}, {"deletedAt", Json()}});
    }

    // The Flow: 200 rows, mostly open tasks, some documents and groups; a quarter on the radar.
    QSet<QString> inFlow;
    // The second condition makes the loop end on small shapes. There are tasks + documents +
    // groups possible entries, so while fewer than tasks + documents are used an unused one
    // remains to be drawn; 40 tasks and 2 documents stop at 42 rows.
    for (int f = 0; f < 200 && int(inFlow.size()) < shape.tasks + documents; ++f) {
        QString type, id;
        const int pick = dice.below(10);
        if (pick < 7) {
            type = QStringLiteral("task");
            id = idOf("task", dice.below(shape.tasks));
        } else if (pick < 9) {
            type = QStringLiteral("document");
            id = idOf("doc", dice.below(documents));
        } else {
            type = QStringLiteral("group");
            id = groupIds.at(dice.below(groups));
        }
        if (inFlow.contains(type + id)) {
            // Cancels the loop's own increment, so a repeated draw is tried again for the same
            // slot. f therefore counts accepted rows, and every fourth one is "watch": 50 of 200.
            --f;
            continue;
        }
        inFlow.insert(type + id);
        r.flow.push_back(Json{{"type", text(type)}, {"itemId", text(id)}, {"section", f % 4 == 3 ? "watch" : "focus"}});
    }
    // Shares the first groups with the second person, ten at most.
    for (int g = 0; g < std::min(groups, 10); ++g)
        r.shares.push_back(Json{{"id", text(idOf("shr", g))}, {"ownerId", user}, {"granteeEmail", text(shape.otherEmail)},
                                {"granteeUserId", text(shape.otherId)}, {"resourceType", "group"},
                                {"resourceId", text(groupIds.at(g))}, {"status", "active"}, {"role", "editor"},
                                {"viewOwnTasksOnly", false}, {"editOwnTasksOnly", false}, {"updatedAt", stamp(30)}});
    r.config = Json{{"theme", "dark"}, {"config", Json{{"defaultView", "canvas"}, {"urgencyDaysThreshold", 7}}}};
    return ws;
}

// The notes of one group, oldest first; notes with the same stamp keep their generated order. A
// group without notes, or an unknown id, gives an empty array. The index list is copied, so
// sorting leaves the shared index as it was.
Json BenchWorkspace::groupNotes(const QString &groupId) const
{
    std::vector<int> found = m_notesOfResource.value(QStringLiteral("group:") + groupId);
    std::stable_sort(found.begin(), found.end(), [this](int a, int b) {
        return rows.notes[size_t(a)]["createdAt"].get<std::string>() < rows.notes[size_t(b)]["createdAt"].get<std::string>();
    });
    Json out = Json::array();
    for (int n : found) out.push_back(rows.notes[size_t(n)]);
    return out;
}

// Tasks due from `from` to `to`, both days included, ordered by due date and, within a day, by row
// order. The bounds must be written yyyy-MM-dd, because they are compared as text.
Json BenchWorkspace::calendar(const QString &from, const QString &to) const
{
    const std::string first = from.toStdString(), last = to.toStdString();
    std::vector<const Json *> due;
    for (const Json &task : rows.tasks) {
        // Tasks without a due date hold null here, and get<std::string>() would throw on it.
        if (!task["dueDate"].is_string()) continue;
        const std::string day = task["dueDate"].get<std::string>().substr(0, 10);
        if (day >= first && day <= last) due.push_back(&task);
    }
    std::stable_sort(due.begin(), due.end(), [](const Json *a, const Json *b) {
        return (*a)["dueDate"].get<std::string>() < (*b)["dueDate"].get<std::string>();
    });
    Json items = Json::array();
    for (const Json *t : due) {
        const Json &task = *t;
        Json row{{"id", task["id"]}, {"userId", task["userId"]}, {"title", task["title"]}, {"status", task["status"]},
                 {"dueDate", task["dueDate"]}, {"dueTime", task["dueTime"]}, {"dueTimeZone", task["dueTimeZone"]},
                 {"updatedAt", task["updatedAt"]}, {"calendarDurationMinutes", task["calendarDurationMinutes"]},
                 {"groupId", task["groupId"]}, {"sprintId", task["sprintId"]}, {"customStatusId", task["customStatusId"]},
                 {"assigneeUserIds", task["assigneeUserIds"]}, {"assignees", task["assignees"]},
                 {"tagIds", task["tagIds"]}, {"canEdit", true}};
        // The full status record is added only for tasks that have a custom status; for the others
        // the key is absent, not null.
        if (task["customStatusId"].is_string()) {
            for (const Json &s : rows.statuses)
                if (s["id"] == task["customStatusId"])
                    row["customStatus"] = Json{{"id", s["id"]}, {"userId", s["userId"]}, {"name", s["name"]},
                                               {"category", s["category"]}, {"color", s["color"]}, {"icon", s["icon"]},
                                               {"isDefault", s["isDefault"]}};
        }
        items.push_back(std::move(row));
    }
    return Json{{"userId", shape.userId.toStdString()}, {"truncated", false}, {"items", std::move(items)}};
}

// Joins each flow reference with its entity, its group's title and its latest note, in the order
// of the flow rows.
Json BenchWorkspace::flowWidget() const
{
    // The keys have the same "type:id" form as the note index, so one key finds both the entity
    // and its notes. The values point into the rows and are used only within this call.
    QHash<QString, const Json *> byKey;
    for (const Json &t : rows.tasks) byKey.insert(QStringLiteral("task:") + jsonString(t["id"]), &t);
    for (const Json &d : rows.documents) byKey.insert(QStringLiteral("document:") + jsonString(d["id"]), &d);
    for (const Json &g : rows.groups) byKey.insert(QStringLiteral("group:") + jsonString(g["id"]), &g);
    QHash<QString, QString> groupTitles;
    for (const Json &g : rows.groups) groupTitles.insert(jsonString(g["id"]), jsonString(g["title"]));
    Json items = Json::array();
    for (const Json &ref : rows.flow) {
        const QString type = jsonString(ref["type"]);
        const QString key = type + QLatin1Char(':') + jsonString(ref["itemId"]);
        const Json *e = byKey.value(key);
        // A reference whose entity is not among the rows is left out, so there can be fewer items
        // than flow rows.
        if (!e) continue;
        QString groupId;
        if (type == u"task") groupId = jsonString((*e)["groupId"]);
        const std::vector<int> notes = m_notesOfResource.value(key);
        const Json *latest = nullptr;
        // With >= the later row wins when two notes have the same stamp. noteSummary() breaks ties
        // the same way, so both name the same latest note.
        for (int n : notes)
            if (!latest || rows.notes[size_t(n)]["createdAt"].get<std::string>() >= (*latest)["createdAt"].get<std::string>())
                latest = &rows.notes[size_t(n)];
        // Only tasks carry a group id and title; documents and groups get null for both, and a
        // group has a null status as well.
        Json row{{"workflowType", text(type)}, {"id", (*e)["id"]}, {"title", (*e)["title"]},
                 {"groupId", groupId.isEmpty() ? Json() : text(groupId)},
                 {"groupTitle", groupId.isEmpty() ? Json() : text(groupTitles.value(groupId))}, {"sprintTitle", Json()},
                 {"status", type == u"group" ? Json() : (*e)["status"]},
                 {"noteText", latest ? (*latest)["content"] : Json()},
                 {"noteAuthor", latest ? (*latest)["author"]["name"] : Json()},
                 {"noteCreatedAt", latest ? (*latest)["createdAt"] : Json()}, {"section", ref["section"]}};
        if (latest) row["noteCreationOrigin"] = Json{{"kind", "human"}};
        items.push_back(std::move(row));
    }
    return Json{{"userId", shape.userId.toStdString()}, {"items", std::move(items)}};
}

// The flow rows as they are, plus the ids of the tasks among them in the same order.
Json BenchWorkspace::flowRefs() const
{
    Json taskIds = Json::array();
    for (const Json &ref : rows.flow)
        if (ref["type"] == "task") taskIds.push_back(ref["itemId"]);
    return Json{{"items", rows.flow}, {"taskIds", std::move(taskIds)}};
}

// One entry for each resource that has a note; the others are absent rather than listed with a
// total of 0.
Json BenchWorkspace::noteSummary() const
{
    Json resources = Json::object();
    for (auto it = m_notesOfResource.cbegin(); it != m_notesOfResource.cend(); ++it) {
        const Json *latest = nullptr;
        for (int n : it.value())
            if (!latest || rows.notes[size_t(n)]["createdAt"].get<std::string>() >= (*latest)["createdAt"].get<std::string>())
                latest = &rows.notes[size_t(n)];
        // `latest` is set by now: a list enters the index only together with its first note, and
        // the const lookups elsewhere add no empty ones.
        resources[it.key().toStdString()] = Json{{"total", int(it.value().size())}, {"unread", 0},
                                                 {"lastNoteAt", (*latest)["createdAt"]}, {"lastReadAt", Json()},
                                                 {"latest", *latest}};
    }
    return Json{{"resources", std::move(resources)}, {"since", text(benchStamp(shape.today.addDays(-400), 0))}};
}

// Returns a changed copy and leaves the rows alone, so patches do not add up: a second call for
// the same task starts again from the generated row. The caller must raise `sequence` with each
// call for the stamps to keep rising; 1 gives tomorrow at 00:00:00.001Z.
Json BenchWorkspace::updatedTask(int index, const Json &patch, int sequence) const
{
    // at() checks the range, and a negative index becomes a huge size_t, so it is rejected too.
    Json row = rows.tasks.at(size_t(index));
    // Replaces whole top-level values: a patch with "subtasks" swaps the entire array. updatedAt
    // is written afterwards, so a value for it in the patch has no effect.
    for (auto it = patch.begin(); it != patch.end(); ++it) row[it.key()] = it.value();
    // Later than every generated stamp, and later each time.
    row["updatedAt"] = text(QDateTime(shape.today.addDays(1), QTime(0, 0), Qt::UTC)
                                .addMSecs(sequence)
                                .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
    return row;
}

Workspace BenchWorkspace::workspace() const
{
    Workspace::Fields f;
    for (const Json &t : rows.tasks) f.tasks.push_back(TaskItem::fromJson(t));
    for (const Json &g : rows.groups) f.groups.push_back(TaskGroup::fromJson(g));
    for (const Json &s : rows.sprints) f.sprints.push_back(Sprint::fromJson(s));
    for (const Json &s : rows.statuses) f.statuses.push_back(CustomStatus::fromJson(s));
    for (const Json &t : rows.tags) f.tags.push_back(FocusTag::fromJson(t));
    for (const Json &c : rows.columns) f.columns.push_back(CanvasColumn::fromJson(c));
    for (const Json &d : rows.documents) f.documents.push_back(TaskDocument::fromJson(d));
    for (const Json &w : flowWidget()["items"]) f.workflowItems.push_back(WorkflowItem::fromJson(w));
    // The window reaches from 45 days back to 120 days ahead, both ends included, so tasks due
    // outside it appear among the tasks but not among the calendar items.
    const Json cal = calendar(shape.today.addDays(-45).toString(Qt::ISODate), shape.today.addDays(120).toString(Qt::ISODate));
    for (const Json &c : cal["items"]) f.calendarItems.push_back(CalendarItem::fromJson(c));
    f.settingsTheme = jsonString(rows.config["theme"]);
    f.settingsConfig = rows.config["config"];
    return Workspace(std::move(f));
}

// Decodes and encodes everything again on each call, so keep the result if it is needed more than
// once.
QByteArray BenchWorkspace::snapshotText() const { return encodeWorkspaceText(workspace()); }

Json BenchWorkspace::seedFile() const
{
    // The server keeps its rows in its own form: the generated rows carry every key it reads, and
    // those it works out itself (assignees, sharedWithMe, ...) it ignores.
    Json notes = Json::array();
    for (const Json &n : rows.notes) {
        // Works on a copy, since the other views still read "author" from the stored notes.
        Json row = n;
        row.erase("author");
        row.erase("ownerId");
        row.erase("creationOrigin");
        notes.push_back(std::move(row));
    }
    const std::string user = shape.userId.toStdString();
    // The flow and the config are stored under the user's id, while the other rows are plain
    // lists.
    return Json{{"tasks", rows.tasks},
                {"groups", rows.groups},
                {"sprints", rows.sprints},
                {"statuses", rows.statuses},
                {"tags", rows.tags},
                {"columns", rows.columns},
                {"documents", rows.documents},
                {"notes", std::move(notes)},
                {"shares", rows.shares},
                {"workflow", Json{{user, rows.flow}}},
                {"config", Json{{user, rows.config}}},
                {"decks", Json::array()},
                {"cards", Json::array()},
                {"workflowSuggestions", Json::array()}};
}

} // namespace zidurez::bench
