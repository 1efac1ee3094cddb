// The demo workspace's state, sign-in, workspace load, settings and card reviews.
#include "app/data/fixture_repository.h"
#include "app/data/fixture_repository_support.h"

#include "app/core/clock.h"
#include "app/data/zidurez_exception.h"

#include <QCoreApplication>
#include <algorithm>

namespace zidurez {

using namespace fixture;

namespace {

// The two custom statuses of the demo; no operation changes them.
std::vector<CustomStatus> demoStatuses() {
    CustomStatus::Fields review;
    review.id = QStringLiteral("status-demo-review");
    review.userId = QString::fromLatin1(kUserId);
    review.name = QStringLiteral("En revisión");
    review.category = QStringLiteral("in_progress");
    review.color = QStringLiteral("#0891B2");
    review.icon = QStringLiteral("eye");
    review.order = 1;
    CustomStatus::Fields waiting;
    waiting.id = QStringLiteral("status-demo-waiting");
    waiting.userId = QString::fromLatin1(kUserId);
    waiting.name = QStringLiteral("Esperando cliente");
    waiting.category = QStringLiteral("pending");
    waiting.color = QStringLiteral("#F97316");
    waiting.icon = QStringLiteral("pause-circle");
    waiting.order = 1;
    return {CustomStatus(std::move(review)), CustomStatus(std::move(waiting))};
}

// Empty for two cases a caller can't tell apart: no id was given, or no group has that id. The
// item then simply shows no group title.
std::optional<QString> groupTitle(const std::vector<TaskGroup> &groups, const std::optional<QString> &id) {
    if (!id)
        return std::nullopt;
    const TaskGroup *group = firstWithId(groups, *id);
    return group ? std::optional<QString>(group->title()) : std::nullopt;
}

// Copies the task's own values, its status included, without filtering: which tasks reach the
// calendar is the caller's choice. Each item is marked editable.
CalendarItem calendarItemOf(const TaskItem &task) {
    CalendarItem::Fields f;
    f.id = task.id();
    f.userId = task.userId();
    f.title = task.title();
    f.status = task.status();
    f.dueDate = task.dueDate();
    f.dueTime = task.dueTime();
    f.dueTimeZone = task.dueTimeZone();
    f.updatedAt = task.updatedAt();
    f.calendarDurationMinutes = task.calendarDurationMinutes();
    f.groupId = task.groupId();
    f.sprintId = task.sprintId();
    f.customStatusId = task.customStatusId();
    f.assigneeUserIds = task.assigneeUserIds();
    f.assignees = task.assignees();
    f.tagIds = task.tagIds();
    f.canEdit = true;
    return CalendarItem(std::move(f));
}

} // namespace

// The clock is kept as a plain pointer and not owned. The seed needs no clock, so the records
// exist before any time is read.
FixtureZidurezRepository::FixtureZidurezRepository(Clock *clock) : m_clock(clock), m_s(seed()) {}

FixtureZidurezRepository::~FixtureZidurezRepository() = default;

// Signed-out calls end here with an exception. Callers run it before they read or change any
// state, so a refused call leaves the data as it was.
void FixtureZidurezRepository::_check() const {
    if (!m_signedIn)
        refuse(401, QCoreApplication::translate("FixtureZidurezRepository", "Sign in."));
}

QString FixtureZidurezRepository::nowText() const { return m_clock->nowUtc().toIso8601String(); }

QCoro::Task<ZidurezUser> FixtureZidurezRepository::login(QString email, QString password) {
    (void)email;
    (void)password;
    // Runs for the first sign-in only. Since signing out keeps the data, loading again would bring
    // the planning content in over changes made meanwhile. The document tags switch therefore has
    // to be set before the first sign-in to have an effect.
    if (!m_workflowFixtureLoaded)
        _loadWorkflowFixture();
    m_signedIn = true;
    co_return demoUser();
}

QCoro::Task<> FixtureZidurezRepository::logout() {
    m_signedIn = false;
    co_return;
}

QCoro::Task<ZidurezUser> FixtureZidurezRepository::me() {
    _check();
    co_return demoUser();
}

QCoro::Task<Workspace> FixtureZidurezRepository::loadWorkspace() {
    _check();
    co_return buildWorkspace();
}

// Puts together a fresh copy of the state on each call, so a caller can change the result without
// touching the stored records. It doesn't check the sign-in itself; loadWorkspace does that first.
Workspace FixtureZidurezRepository::buildWorkspace() const {
    Workspace::Fields w;
    // Groups and sprints may carry no status of their own. The record's own value wins, then the
    // one stored under its type and id, then "pending": a group without a status and without an
    // entry under "group:<id>" shows as "pending".
    const auto recordStatus = [this](const QString &type, const QString &id,
                                     const std::optional<QString> &own) -> QString {
        if (own)
            return *own;
        return m_s.workflowStatuses.value(resourceKey(type, id), QStringLiteral("pending"));
    };

    // Items come out in the stored Flow order. An entry whose record is gone, or whose type is
    // none of the four below, is skipped whole, because the item is added only at the end of the
    // pass.
    for (const WorkflowRef &ref : m_s.workflow) {
        WorkflowItem::Fields item;
        item.workflowType = ref.type();
        item.id = ref.itemId();
        if (ref.type() == u"task") {
            const TaskItem *task = firstWithId(m_s.tasks, ref.itemId());
            if (!task)
                continue;
            item.title = task->title();
            item.groupId = task->groupId();
            item.groupTitle = groupTitle(m_s.groups, task->groupId());
            // A sprint id that matches no sprint leaves just the sprint title empty; the task
            // keeps its place in the Flow.
            if (task->sprintId())
                if (const Sprint *sprint = firstWithId(m_s.sprints, *task->sprintId()))
                    item.sprintTitle = sprint->name();
            item.status = task->status();
        } else if (ref.type() == u"document") {
            const TaskDocument *document = firstWithId(m_s.documents, ref.itemId());
            if (!document)
                continue;
            item.title = document->title();
            item.status = document->status();
        } else if (ref.type() == u"group") {
            const TaskGroup *group = firstWithId(m_s.groups, ref.itemId());
            if (!group)
                continue;
            item.title = group->title();
            // A group's item points to the group itself. No group title is set, as the item's
            // title already holds it.
            item.groupId = group->id();
            item.status = recordStatus(ref.type(), ref.itemId(), group->status());
        } else if (ref.type() == u"sprint") {
            const Sprint *sprint = firstWithId(m_s.sprints, ref.itemId());
            if (!sprint)
                continue;
            item.title = sprint->name();
            item.groupId = sprint->groupId();
            item.groupTitle = groupTitle(m_s.groups, sprint->groupId());
            item.status = recordStatus(ref.type(), ref.itemId(), sprint->status());
        } else {
            continue;
        }
        // An entry without a stored section falls into "focus".
        item.section = m_s.workflowSections.value(ref, QStringLiteral("focus"));

        // Searches from the back, so "latest" means last in the list, not the greatest creation
        // time. With notes stored for task A, task B, task A, the third one is shown for A.
        // Replies count like any other note.
        const auto latest = std::find_if(m_s.notes.rbegin(), m_s.notes.rend(), [&](const WorkflowNote &note) {
            return note.resourceType() == ref.type() && note.resourceId() == ref.itemId();
        });
        if (latest != m_s.notes.rend()) {
            item.noteText = latest->content();
            item.noteCreatedAt = latest->createdAt();
            item.noteOriginKind = latest->originKind();
            item.noteOriginChannel = latest->originChannel();
            // The agent's label wins even when the note names an author. After that an empty name
            // or email counts as missing, so a note with name "" and an email shows the email.
            if (latest->originKind() == u"agent")
                item.noteAuthor = QStringLiteral("IA de Bruno");
            else if (latest->authorName() && !latest->authorName()->isEmpty())
                item.noteAuthor = latest->authorName();
            else if (latest->authorEmail() && !latest->authorEmail()->isEmpty())
                item.noteAuthor = latest->authorEmail();
            else
                item.noteAuthor = QStringLiteral("Usuario");
        }
        w.workflowItems.emplace_back(std::move(item));
    }

    for (const TaskItem &task : m_s.tasks)
        if (task.status() != u"trash")
            w.tasks.push_back(task);
    // Which groups have advanced permissions is kept in a separate set, so the flag is laid over
    // the outgoing copy and the stored group stays unchanged.
    for (const TaskGroup &group : m_s.groups)
        w.groups.push_back(m_s.advancedGroups.contains(group.id()) ? group.copyWith(true) : group);
    w.sprints = m_s.sprints;
    w.tags = m_s.tags;
    w.documents = m_s.documents;
    w.decks = m_s.decks;
    w.cards = m_s.cards;
    w.hiddenDeckIds = m_s.hiddenDeckIds;
    w.statuses = demoStatuses();
    w.columns = m_s.columns;
    // Only the copy is sorted. Columns with equal indexes keep their stored order, so repeated
    // loads agree: indexes 2, 0, 2 give 0, then the first 2, then the second.
    std::stable_sort(w.columns.begin(), w.columns.end(),
                     [](const CanvasColumn &a, const CanvasColumn &b) { return a.index() < b.index(); });
    // Goes over the full task list, so unlike the tasks above this includes trashed ones, with
    // "trash" as their status.
    for (const TaskItem &task : m_s.tasks)
        w.calendarItems.push_back(calendarItemOf(task));
    w.settingsTheme = m_s.theme;
    w.settingsConfig = m_s.sharedConfig;
    return Workspace(std::move(w));
}

QCoro::Task<> FixtureZidurezRepository::saveSharedConfig(Json config) {
    _check();
    // Merges top-level keys only: {"a": 1, "b": {"x": 1}} given {"b": {"y": 2}} becomes {"a": 1,
    // "b": {"y": 2}}. A value that isn't an object changes nothing and raises no error.
    if (config.is_object())
        for (const auto &[key, value] : config.items())
            m_s.sharedConfig[key] = value;
    co_return;
}

QCoro::Task<> FixtureZidurezRepository::saveTheme(std::optional<QString> theme) {
    _check();
    // An empty value clears the stored theme.
    m_s.theme = std::move(theme);
    co_return;
}

QCoro::Task<std::vector<FocusTag>> FixtureZidurezRepository::loadGroupDocumentTags(QString groupId) {
    _check();
    // Collecting ids in a set first lists a tag once even if several documents use it. Walking the
    // tag list afterwards gives the order and drops ids whose tag no longer exists.
    QSet<QString> used;
    for (const TaskDocument &document : m_s.documents)
        if (document.linkedGroupIds().contains(groupId) && document.tagIds())
            for (const QString &id : *document.tagIds())
                used.insert(id);
    std::vector<FocusTag> out;
    for (const FocusTag &tag : m_s.tags)
        if (used.contains(tag.id()))
            out.push_back(tag);
    co_return out;
}

void FixtureZidurezRepository::replaceFlashcards(std::vector<FlashcardDeck> decks, std::vector<FlashcardItem> cards,
                                                 QSet<QString> hiddenDeckIds) {
    // Replaces all three lists together, with no sign-in check.
    m_s.decks = std::move(decks);
    m_s.cards = std::move(cards);
    QStringList hidden(hiddenDeckIds.begin(), hiddenDeckIds.end());
    // A set has no order of its own: the stored list keeps one, so loads compare equal.
    hidden.sort();
    m_s.hiddenDeckIds = std::move(hidden);
}

QCoro::Task<> FixtureZidurezRepository::reviewFlashcard(FlashcardItem card, int grade) {
    _check();
    // Checked before the lookup, so a bad grade for an unknown card gives 400, not 404.
    if (grade < 0 || grade > 4)
        refuse(400, QCoreApplication::translate("FixtureZidurezRepository", "Invalid rating."));
    const auto it = std::find_if(m_s.cards.begin(), m_s.cards.end(),
                                 [&](const FlashcardItem &stored) { return stored.id() == card.id(); });
    // The refusal must throw: the lines below dereference the iterator.
    if (it == m_s.cards.end())
        refuse(404, QCoreApplication::translate("FixtureZidurezRepository", "Card not found."));
    // Starts from the stored card; of the caller's copy only the id is used, so outdated fields in
    // it can't overwrite anything.
    FlashcardItem::Fields f = it->fields();
    if (grade == 0) {
        f.due = true;
        f.dueAt.reset();
    } else {
        // Grades 1 to 4 all give this same result.
        f.due = false;
        f.dueAt = QStringLiteral("2030-01-01T00:00:00.000Z");
    }
    *it = FlashcardItem(std::move(f));
    co_return;
}

} // namespace zidurez
