// The workspace load, the repository operations and the account and sign-in flows of
// HttpZidurezRepository; the request layer and the session live in http_repository.cpp.
#include "app/data/http_repository.h"

#include "app/data/read_timeouts.h"
#include "app/models/contact_suggestion.h"
#include "app/platform/web_authenticator.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <memory>

namespace zidurez {

namespace {

const QString kGet = QStringLiteral("GET");

// Reads a reply that must be an array of objects with `read`.
template <typename T, typename Read> std::vector<T> readObjects(const Json &reply, Read read) {
    // Reading is all or nothing: one element that isn't an object, or that `read` refuses, throws
    // and the elements already read are dropped with `out`. A field the caller found missing
    // arrives here as a null Json, so it fails this check too and isn't mistaken for an empty
    // list.
    if (!reply.is_array())
        throw FormatError(QStringLiteral("Lista inválida"));
    std::vector<T> out;
    out.reserve(reply.size());
    for (const Json &element : reply) {
        if (!element.is_object())
            throw FormatError(QStringLiteral("Elemento inválido"));
        out.push_back(read(element));
    }
    return out;
}

// Declared ahead of its definition because readServerTask, just below, calls it.
TaskItem readServerTaskInPlace(Json &map);

// A task as the server lists or returns it: both the due date and the rule are stated.
TaskItem readServerTask(const Json &map) {
    // Working on a copy keeps the two markers out of the caller's reply, which the write
    // operations hold as const.
    Json copy = map;
    return readServerTaskInPlace(copy);
}

// The same, marking the row itself instead of a copy of it: for rows read once and dropped.
TaskItem readServerTaskInPlace(Json &map) {
    map["recurrenceKnown"] = true;
    map["dueDateKnown"] = true;
    return TaskItem::fromJson(map);
}

// Task rows read into records, or the failure of the first row that could not be.
struct ReadTasks {
    std::vector<TaskItem> tasks;
    std::exception_ptr failure;
};

// Runs on a worker, from rows nobody else holds; the rows are freed there too.
std::shared_ptr<ReadTasks> readTaskRows(std::shared_ptr<Json> rows) {
    // A failure travels back as data inside the result instead of escaping the worker. The caller
    // gets either every task with a null `failure`, or no tasks and the exception to rethrow on
    // its own side.
    auto read = std::make_shared<ReadTasks>();
    try {
        if (!rows->is_array())
            throw FormatError(QStringLiteral("Lista inválida"));
        read->tasks.reserve(rows->size());
        for (Json &row : *rows) {
            if (!row.is_object())
                throw FormatError(QStringLiteral("Elemento inválido"));
            read->tasks.push_back(readServerTaskInPlace(row));
        }
    } catch (...) {
        // Rows before the bad one were already read. If row 3 of 5 fails, two tasks are in the
        // list, and clearing them keeps a half-read list from passing for a full one.
        read->tasks.clear();
        read->failure = std::current_exception();
    }
    rows.reset();
    return read;
}

// Uses 409, the same status that requests still in flight get when the session changes, so callers
// handle both cases alike.
ZidurezException sessionChangedError() {
    return ZidurezException(
        QCoreApplication::translate("HttpZidurezRepository", "Your session changed."), 409);
}

// True when the exception is a ZidurezException with `status`.
bool hasStatus(const std::exception_ptr &error, int status) {
    // Rethrowing is how the type behind an exception_ptr is reached. `error` must not be null,
    // since rethrowing a null pointer is undefined; callers test for null first or pass the
    // exception they are handling.
    try {
        std::rethrow_exception(error);
    } catch (const ZidurezException &e) {
        return e.status() == status;
    } catch (...) {
        return false;
    }
}

} // namespace

// ---- workspace load ---------------------------------------------------------------------------

// The result load of one load; shared by its parts and local to one call.
struct HttpZidurezRepository::LoadSlots {
    // Required group.
    std::optional<Json> required[4];
    // Null once loading ends means that all four slots are filled, because captureRequired sets
    // either its slot or this pointer. loadWorkspace relies on that when it dereferences the slots
    // without testing them.
    std::exception_ptr requiredFailure;
    int requiredPending = 4;
    // Optional parts: filled as they load; an error text when a part failed.
    Workspace::Fields fields;
    // A lost session seen by an optional part.
    std::exception_ptr lostSession;
};

namespace {

// Fetches one required path into `slot`. `slot` and `failure` point inside the LoadSlots that
// `keep` holds, so `keep` must stay a parameter by value: it lives in the coroutine frame and
// keeps both pointers valid while the request is suspended.
QCoro::Task<> captureRequired(QPointer<HttpZidurezRepository> repository,
                              std::shared_ptr<void> keep, std::optional<Json> *slot,
                              std::exception_ptr *failure, QString path) {
    (void)keep;
    // Everything is caught here, so awaiting this task doesn't throw and loadRequired can wait for
    // all four in a plain loop.
    try {
        if (!repository)
            throw ZidurezException(
                QCoreApplication::translate("HttpZidurezRepository", "Your session changed."), 409);
        auto pending = repository->request(QStringLiteral("GET"), path);
        *slot = co_await std::move(pending);
    } catch (...) {
        // The first failure to happen is the one the load reports, except that a lost session
        // wins over the 409s it causes in the requests still running.
        const std::exception_ptr error = std::current_exception();
        // For example, a 500 from one path followed by a 401 from another ends as the 401, while a
        // 409 that arrives after a 401 is ignored.
        if (!*failure || (hasStatus(error, 401) && !hasStatus(*failure, 401)))
            *failure = error;
    }
}

} // namespace

// Sends the four required requests and waits until each has ended, whether it worked or not. The
// outcome is left in `load`; nothing is thrown for a failed request.
QCoro::Task<> HttpZidurezRepository::loadRequired(std::shared_ptr<LoadSlots> load) {
    QPointer<HttpZidurezRepository> self(this);
    // The position in this table is the slot index that loadWorkspace reads back: 0 tasks, 1
    // groups, 2 sprints, 3 custom statuses. Reordering it means changing those reads too.
    static const char *const paths[4] = {"/api/tasks", "/api/groups", "/api/sprints",
                                         "/api/custom-statuses"};
    std::vector<QCoro::Task<>> tasks;
    tasks.reserve(4);
    // A QCoro task starts running when it is called, so this loop sends all four requests; the
    // waiting happens in the next loop.
    for (int i = 0; i < 4; ++i)
        tasks.push_back(captureRequired(self, load, &load->required[i], &load->requiredFailure,
                                        QString::fromLatin1(paths[i])));
    for (auto &task : tasks)
        co_await task;
}


// The pattern shared by the optional parts: a result goes into `fields`, a 401 goes into
// `lostSession` for loadWorkspace to rethrow, and other failures become an error text. That text
// is also how loadWorkspace tells that the part failed. A 409 becomes a text as well, and the
// generation check in loadWorkspace then reports the session change.
QCoro::Task<> HttpZidurezRepository::loadTags(std::shared_ptr<LoadSlots> load) {
    try {
        auto pending = request(kGet, QStringLiteral("/api/tags"));
        const Json reply = co_await std::move(pending);
        load->fields.tags = readObjects<FocusTag>(reply, FocusTag::fromJson);
    } catch (...) {
        if (hasStatus(std::current_exception(), 401)) {
            // Keeps the first 401 seen, since several parts may meet the same lost session.
            if (!load->lostSession)
                load->lostSession = std::current_exception();
        } else {
            load->fields.tagsError =
                QCoreApplication::translate("HttpZidurezRepository", "Couldn't load the tags.");
        }
    }
}

QCoro::Task<> HttpZidurezRepository::loadSettings(std::shared_ptr<LoadSlots> load) {
    try {
        auto pending = request(kGet, QStringLiteral("/api/config"));
        const Json reply = co_await std::move(pending);
        if (!reply.is_object())
            throw FormatError(QStringLiteral("Configuración inválida"));
        const auto theme = reply.find("theme");
        // A theme that is missing or null means that none is set. One of another type, such as a
        // number, fails the whole part.
        if (theme != reply.end() && !theme->is_null() && !theme->is_string())
            throw FormatError(QStringLiteral("Tema inválido"));
        load->fields.settingsTheme =
            theme != reply.end() && theme->is_string() ? std::optional<QString>(jsonString(*theme))
                                                       : std::nullopt;
        const auto config = reply.find("config");
        // Unlike the theme, a config that is missing or isn't an object doesn't fail the part; it
        // is stored as a null Json.
        load->fields.settingsConfig =
            config != reply.end() && config->is_object() ? *config : Json();
    } catch (...) {
        if (hasStatus(std::current_exception(), 401)) {
            if (!load->lostSession)
                load->lostSession = std::current_exception();
        } else {
            load->fields.settingsError =
                QCoreApplication::translate("HttpZidurezRepository", "Couldn't load the settings.");
        }
    }
}

QCoro::Task<> HttpZidurezRepository::loadFlashcards(std::shared_ptr<LoadSlots> load) {
    try {
        auto pending = request(kGet, QStringLiteral("/api/flashcards"));
        const Json reply = co_await std::move(pending);
        if (!reply.is_object())
            throw FormatError(QStringLiteral("Tarjetas inválidas"));
        // Decks and cards are both mandatory: a missing key is passed on as null, which
        // readObjects refuses, so the part fails instead of showing an empty collection.
        load->fields.decks = readObjects<FlashcardDeck>(
            reply.contains("decks") ? reply["decks"] : Json(), FlashcardDeck::fromJson);
        load->fields.cards = readObjects<FlashcardItem>(
            reply.contains("cards") ? reply["cards"] : Json(), FlashcardItem::fromJson);
        const auto hidden = reply.find("hiddenDeckIds");
        if (hidden == reply.end() || !hidden->is_array())
            throw FormatError(QStringLiteral("Mazos ocultos inválidos"));
        QStringList ids;
        // Entries that aren't strings are skipped and repeats dropped, keeping first-seen order:
        // ["a", 7, "b", "a"] gives "a", "b".
        for (const Json &id : *hidden) {
            if (id.is_string() && !ids.contains(jsonString(id)))
                ids.push_back(jsonString(id));
        }
        load->fields.hiddenDeckIds = ids;
        const auto more = reply.find("hasMore");
        // Counts as true for a literal boolean true; a missing key or another type means there is
        // nothing more to fetch.
        load->fields.flashcardsHasMore =
            more != reply.end() && more->is_boolean() && more->get<bool>();
    } catch (...) {
        if (hasStatus(std::current_exception(), 401)) {
            if (!load->lostSession)
                load->lostSession = std::current_exception();
        } else {
            load->fields.flashcardsError = QCoreApplication::translate(
                "HttpZidurezRepository", "Couldn't load the cards. Refresh to try again.");
        }
    }
}

QCoro::Task<> HttpZidurezRepository::loadDocuments(std::shared_ptr<LoadSlots> load) {
    try {
        auto pending = request(kGet, QStringLiteral("/api/documents"));
        // Not const, so that the move below hands over the tree itself; moving from a const value
        // would copy it.
        Json reply = co_await std::move(pending);
        load->fields.documents = readObjects<TaskDocument>(reply, TaskDocument::fromJson);
        // Every document's content is in it: megabytes left for a worker to free.
        releaseInBackground(std::move(reply));
    } catch (...) {
        if (hasStatus(std::current_exception(), 401)) {
            if (!load->lostSession)
                load->lostSession = std::current_exception();
        } else {
            load->fields.documentsError = QCoreApplication::translate(
                "HttpZidurezRepository", "Couldn't load the documents. Refresh to try again.");
        }
    }
}

// Loads the calendar as several date windows around the current time and merges them into one
// list. The windows count as one part: if one fails, the whole calendar is reported as failed.
QCoro::Task<> HttpZidurezRepository::loadCalendar(std::shared_ptr<LoadSlots> load) {
    try {
        const std::vector<CalendarWindow> windows = calendarWindowRanges(m_clock->now());
        QPointer<HttpZidurezRepository> self(this);
        // Every window is requested before any is awaited.
        std::vector<QCoro::Task<Json>> requests;
        for (const CalendarWindow &window : windows)
            requests.push_back(request(kGet, QStringLiteral("/api/calendar?from=") + window.from +
                                                 QStringLiteral("&to=") + window.to));
        std::vector<Json> replies;
        std::exception_ptr failure;
        // The loop goes on after a failure so that every window's request has ended before the
        // part does. The failure is kept and rethrown once the loop is over.
        for (auto &pending : requests) {
            try {
                replies.push_back(co_await pending);
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
        // The repository may have been destroyed while the requests were pending. This must come
        // before the first use of m_userId below, which belongs to it.
        if (!self)
            throw sessionChangedError();
        std::vector<CalendarItem> items;
        QSet<QString> seen;
        bool truncated = false;
        for (const Json &reply : replies) {
            if (!reply.is_object())
                throw FormatError(QStringLiteral("Calendario inválido"));
            const auto user = reply.find("userId");
            // Each reply names the account it was made for. It must match the signed-in user, so
            // one account's calendar isn't shown under another; with no user id known, no reply is
            // accepted.
            if (!m_userId || user == reply.end() || !user->is_string() ||
                jsonString(*user) != *m_userId)
                throw FormatError(QStringLiteral("Calendario de otra cuenta"));
            const auto truncatedIt = reply.find("truncated");
            // One truncated window is enough to mark the merged calendar as truncated.
            if (truncatedIt != reply.end() && truncatedIt->is_boolean() && truncatedIt->get<bool>())
                truncated = true;
            const auto list = reply.find("items");
            for (CalendarItem &item : readObjects<CalendarItem>(
                     list == reply.end() ? Json() : *list, CalendarItem::fromJson)) {
                // An item can be returned by more than one window. The first copy is kept: if
                // windows 1 and 2 both hold the id "x", it is listed once, at its place in window
                // 1.
                if (seen.contains(item.id()))
                    continue;
                seen.insert(item.id());
                items.push_back(std::move(item));
            }
        }
        for (Json &reply : replies)
            releaseInBackground(std::move(reply));
        // The calendar fields are written last, after every window has been checked and read, so a
        // failure above leaves them untouched.
        load->fields.calendarItems = std::move(items);
        load->fields.calendarTruncated = truncated;
    } catch (...) {
        if (hasStatus(std::current_exception(), 401)) {
            if (!load->lostSession)
                load->lostSession = std::current_exception();
        } else {
            load->fields.calendarError = QCoreApplication::translate(
                "HttpZidurezRepository", "Couldn't load the calendar. Refresh to try again.");
        }
    }
}

QCoro::Task<> HttpZidurezRepository::loadColumns(std::shared_ptr<LoadSlots> load) {
    try {
        auto pending = request(kGet, QStringLiteral("/api/columns"));
        const Json reply = co_await std::move(pending);
        // One malformed column fails the whole part, so a list with gaps isn't presented as
        // complete.
        load->fields.columns = readObjects<CanvasColumn>(reply, CanvasColumn::fromJson);
    } catch (...) {
        if (hasStatus(std::current_exception(), 401)) {
            if (!load->lostSession)
                load->lostSession = std::current_exception();
        } else {
            load->fields.columnsError = QCoreApplication::translate(
                "HttpZidurezRepository", "Couldn't load the columns. Refresh to try again.");
        }
    }
}

// Loads the short workflow list and, when its rows carry no section at all, makes a second request
// through withWorkflowSections to fill it in.
QCoro::Task<> HttpZidurezRepository::loadFlow(std::shared_ptr<LoadSlots> load) {
    try {
        QPointer<HttpZidurezRepository> self(this);
        auto pending = request(kGet, QStringLiteral("/api/workflow/widget"));
        const Json reply = co_await std::move(pending);
        // Needed before m_userId is read and before the member call further down, since the object
        // may have gone during the wait.
        if (!self)
            throw sessionChangedError();
        if (!reply.is_object())
            throw FormatError(QStringLiteral("Flujo inválido"));
        const auto user = reply.find("userId");
        // The same account check as for the calendar: a reply for another user, or one that names
        // no user, is refused.
        if (!m_userId || user == reply.end() || !user->is_string() ||
            jsonString(*user) != *m_userId)
            throw FormatError(QStringLiteral("Flujo de otra cuenta"));
        const auto list = reply.find("items");
        const Json items = list == reply.end() ? Json() : *list;
        load->fields.workflowItems = readObjects<WorkflowItem>(items, WorkflowItem::fromJson);
        bool anySection = false;
        for (const Json &raw : items)
            anySection = anySection || WorkflowItem::hasSection(raw);
        // One row with a section is enough to show that the server states them, so the rows are
        // taken as they are. An empty list needs no second request either. With three rows and no
        // section among them, the full list is fetched.
        if (!items.empty() && !anySection) {
            auto sectioned = withWorkflowSections(load->fields.workflowItems);
            load->fields.workflowItems = co_await std::move(sectioned);
        }
    } catch (...) {
        if (hasStatus(std::current_exception(), 401)) {
            if (!load->lostSession)
                load->lostSession = std::current_exception();
        } else {
            load->fields.workflowError = QCoreApplication::translate(
                "HttpZidurezRepository", "Couldn't load the Flow. Refresh to try again.");
        }
    }
}

QCoro::Task<std::vector<WorkflowItem>>
HttpZidurezRepository::withWorkflowSections(std::vector<WorkflowItem> items) {
    // Filling in sections is an extra: if the full list can't be fetched or read, the items come
    // back unchanged and the Flow still loads. The exception is a 401, which is passed on so that
    // loadFlow can record the lost session.
    try {
        auto pending = request(kGet, QStringLiteral("/api/workflow"));
        const Json reply = co_await std::move(pending);
        if (!reply.is_object() || !reply.contains("items") || !reply["items"].is_array())
            co_return items;
        QSet<QString> watched;
        // Turns a JSON value into the text used in a lookup key. A string is used as it is and
        // other values as their JSON text, so the id 42 and the id "42" give the same key.
        const auto asText = [](const Json &value) {
            if (value.is_string())
                return jsonString(value);
            if (value.is_null())
                return QStringLiteral("null");
            return toQString(value.dump());
        };
        for (const Json &element : reply["items"]) {
            if (!element.is_object())
                continue;
            const auto section = element.find("section");
            // Rows of the full list in other sections are skipped, so their items keep what the
            // short list said.
            if (section == element.end() || !section->is_string() || jsonString(*section) != u"watch")
                continue;
            const Json type = element.contains("type") ? element["type"] : Json();
            const Json itemId = element.contains("itemId") ? element["itemId"] : Json();
            // Type and id are joined because the same id could occur under two types. The key must
            // have the same form as the one built from each item below, for example "task:42".
            watched.insert(asText(type) + u':' + asText(itemId));
        }
        if (watched.isEmpty())
            co_return items;
        std::vector<WorkflowItem> out;
        out.reserve(items.size());
        for (const WorkflowItem &item : items) {
            // Items are matched one by one, so the result has the same length and order as the
            // input; a watched row that isn't in `items` adds nothing.
            if (watched.contains(item.workflowType() + u':' + item.id()))
                out.push_back(item.withSection(QStringLiteral("watch")));
            else
                out.push_back(item);
        }
        co_return out;
    } catch (const ZidurezException &error) {
        if (error.status() == 401)
            throw;
    } catch (...) {
    }
    co_return items;
}

QCoro::Task<Workspace> HttpZidurezRepository::loadWorkspace() {
    // Taken before the first request is sent. Comparing it after each wait shows whether the
    // session changed during the load, in which case the results belong to an earlier session and
    // must not be returned.
    const quint64 generation = m_generation;
    QPointer<HttpZidurezRepository> self(this);
    auto load = std::make_shared<LoadSlots>();
    // All eleven parts are requested before any is awaited: the required group first, then the
    // optional parts in their order.
    QCoro::Task<> required = loadRequired(load);
    // Each call sends its requests straight away, and the vector keeps the running tasks until
    // they are awaited below.
    std::vector<QCoro::Task<>> optional;
    optional.push_back(loadTags(load));
    optional.push_back(loadSettings(load));
    optional.push_back(loadFlashcards(load));
    optional.push_back(loadDocuments(load));
    optional.push_back(loadCalendar(load));
    optional.push_back(loadColumns(load));
    optional.push_back(loadFlow(load));
    // A failure in the required group doesn't end the wait early: the optional results are still
    // needed to build the partial workspace. The parts store their failures in `load`, so these
    // awaits don't throw them.
    co_await required;
    for (auto &part : optional)
        co_await part;

    // Say the tags get a 401 at generation 5. Dropping the session makes it 6, and /api/tasks,
    // still running, ends with 409. Checking this first lets the caller see the 401 that caused it
    // all and not the 409 that followed.
    if (load->lostSession)
        std::rethrow_exception(load->lostSession);
    // A lost session is reported as such even though dropping it raised the generation.
    if (load->requiredFailure && hasStatus(load->requiredFailure, 401))
        std::rethrow_exception(load->requiredFailure);
    // `self` is tested first because m_generation can't be read once the object is gone. This also
    // catches a session change after which every reply still arrived without an error.
    if (!self || self->m_generation != generation)
        throw sessionChangedError();

    Workspace::Fields &fields = load->fields;
    std::exception_ptr failure = load->requiredFailure;
    if (!failure) {
        // The task rows, tens of thousands of them, are read into records (and freed) on a worker:
        // they are this load's alone.
        auto rows = std::make_shared<Json>(std::move(*load->required[0]));
        // A moved-from optional still counts as holding a value. Resetting it makes the release
        // loop below skip this slot.
        load->required[0].reset();
        // The last reference to the rows is moved into the call, so this thread has no access to
        // them while the worker changes them in place.
        QFuture<std::shared_ptr<ReadTasks>> reading = QtConcurrent::run(&readTaskRows, std::move(rows));
        std::shared_ptr<ReadTasks> read = co_await std::move(reading);
        // Waiting for the worker gave the session another chance to change, so the same check is
        // made again before the tasks are used.
        if (!self || self->m_generation != generation)
            throw sessionChangedError();
        failure = read->failure;
        fields.tasks = std::move(read->tasks);
    }
    // Groups, sprints and statuses are read here, on the calling thread. A bad element in one of
    // them fails the required group just as a failed request does.
    if (!failure) {
        try {
            fields.groups = readObjects<TaskGroup>(*load->required[1], TaskGroup::fromJson);
            fields.sprints = readObjects<Sprint>(*load->required[2], Sprint::fromJson);
            fields.statuses =
                readObjects<CustomStatus>(*load->required[3], CustomStatus::fromJson);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The rows are read: freeing tens of thousands of them is left to a worker.
    for (std::optional<Json> &rows : load->required) {
        // When a required request failed, the slots of the others may still hold replies,
        // including the task rows; those are released here too.
        if (rows)
            releaseInBackground(std::move(*rows));
        rows.reset();
    }
    if (!failure)
        co_return Workspace(std::move(fields));

    // Stays empty when the failure is of another type, such as a malformed list, which has no
    // status or code to pass on.
    std::optional<ZidurezException> known;
    try {
        std::rethrow_exception(failure);
    } catch (const ZidurezException &e) {
        known = e;
    } catch (...) {
    }
    // After a lost or changed session no partial result is offered, because the optional parts
    // would belong to a session that is no longer current.
    if (known && (known->status() == 401 || known->status() == 409))
        std::rethrow_exception(failure);
    // An optional part counts as loaded when it has no error text. With six texts set and one
    // missing, a partial workspace is worth returning; with all seven set there is nothing to show
    // and the failure is thrown as it is.
    const bool someOptionalLoaded = !fields.tagsError || !fields.settingsError ||
                                    !fields.flashcardsError || !fields.documentsError ||
                                    !fields.calendarError || !fields.columnsError ||
                                    !fields.workflowError;
    if (!someOptionalLoaded)
        std::rethrow_exception(failure);
    // The required group is delivered whole or not at all. The tasks may have been read well
    // before the groups failed, so all four lists are emptied before the optional parts are handed
    // over.
    fields.tasks.clear();
    fields.groups.clear();
    fields.sprints.clear();
    fields.statuses.clear();
    auto partial = std::make_shared<const Workspace>(std::move(fields));
    // The original message, status, code and body are kept, so a caller can treat the partial case
    // like the failure behind it and also use the workspace attached.
    if (known)
        throw PartialWorkspaceException(known->message(), known->status(), known->code(),
                                        known->body(), partial);
    throw PartialWorkspaceException(
        QCoreApplication::translate("HttpZidurezRepository", "The request couldn't be completed."),
        std::nullopt, std::nullopt, std::nullopt, partial);
}

// ---- repository operations ------------------------------------------------------------------

TaskItem HttpZidurezRepository::writeTask(const Json &reply) const {
    // Shared by createTask and updateTask. The server has already answered, so an unreadable task
    // doesn't mean that the change was refused, just that it can't be confirmed. The exception
    // therefore has no status and asks the user to check before going on.
    try {
        if (!reply.is_object())
            throw FormatError(QStringLiteral("Tarea inválida"));
        return readServerTask(reply);
    } catch (const std::exception &) {
        throw ZidurezException(
            QCoreApplication::translate(
                "HttpZidurezRepository",
                "Couldn't confirm the change. Refresh and review before continuing."),
            std::nullopt, true, false);
    }
}

QCoro::Task<TaskItem> HttpZidurezRepository::updateStatus(TaskItem task, QString status,
                                                          std::optional<QString> customStatusId) {
    // Checked against the caller's copy of the task before anything is sent; a change that isn't
    // allowed costs no request and gets a 403, as if a server had refused it.
    if (!task.allows(status, customStatusId))
        throw ZidurezException(QCoreApplication::translate("HttpZidurezRepository",
                                                           "This status change isn't allowed."),
                               403);
    Json body = Json::object();
    body["status"] = status;
    // With no custom status the key is sent as an explicit null instead of being left out.
    body["customStatusId"] = customStatusId ? Json(*customStatusId) : Json();
    Json expected = Json::object();
    // Sends the values the caller started from next to the new ones. Moving from status "a" to "b"
    // sends status "b" with expectedFields.status "a", which lets the receiver see what the change
    // was based on.
    expected["status"] = task.status();
    expected["customStatusId"] = task.customStatusId() ? Json(*task.customStatusId()) : Json();
    body["expectedFields"] = std::move(expected);
    auto pending = request(QStringLiteral("PUT"), taskPath(task.id()), std::move(body));
    const Json reply = co_await std::move(pending);
    // The request is awaited outside this block, so its own errors reach the caller unchanged.
    // What is converted here is a reply that arrived but can't be read as a task.
    try {
        if (!reply.is_object())
            throw FormatError(QStringLiteral("Tarea inválida"));
        co_return readServerTask(reply);
    } catch (const std::exception &) {
        throw ZidurezException(QCoreApplication::translate(
                                   "HttpZidurezRepository",
                                   "Couldn't confirm the change. Refresh the list and check the "
                                   "status before trying again."),
                               std::nullopt, true, false);
    }
}

QCoro::Task<TaskItem> HttpZidurezRepository::createTask(TaskDraft draft) {
    // Runs before the request is built, so a draft that makes it throw is not sent.
    validateTaskDraft(draft);
    auto pending = request(QStringLiteral("POST"), QStringLiteral("/api/tasks"), draft.toJson());
    const Json reply = co_await std::move(pending);
    co_return writeTask(reply);
}

QCoro::Task<TaskItem> HttpZidurezRepository::updateTask(TaskItem task, TaskPatch patch) {
    // The body is made from both the task as the caller knew it and the patch, so pass the task
    // the edit began from.
    Json body = taskPatchBody(task, patch);
    auto pending = request(QStringLiteral("PUT"), taskPath(task.id()), std::move(body));
    const Json reply = co_await std::move(pending);
    co_return writeTask(reply);
}

QCoro::Task<> HttpZidurezRepository::reviewFlashcard(FlashcardItem card, int grade) {
    // Valid grades are 0 to 4 inclusive; -1 or 5 ends here with a 400 and no request.
    if (grade < 0 || grade > 4)
        throw ZidurezException(
            QCoreApplication::translate("HttpZidurezRepository", "Invalid rating."), 400);
    Json body = Json::object();
    body["action"] = "review";
    body["cardId"] = card.id();
    body["grade"] = grade;
    auto pending =
            request(QStringLiteral("POST"), QStringLiteral("/api/flashcards"), std::move(body));
    const Json reply = co_await std::move(pending);
    // The review counts as saved when the reply repeats the same card id and the same grade and
    // gives a due date as text. A reply with grade 2 to a review sent with grade 3 is treated as
    // unconfirmed. The presence tests come first so that a missing key isn't read.
    const bool confirmed = reply.is_object() && reply.contains("cardId") &&
                           reply["cardId"].is_string() && jsonString(reply["cardId"]) == card.id() &&
                           reply.contains("grade") && reply["grade"].is_number() &&
                           reply["grade"] == Json(grade) && reply.contains("dueAt") &&
                           reply["dueAt"].is_string();
    if (!confirmed)
        throw ZidurezException(
            QCoreApplication::translate(
                "HttpZidurezRepository",
                "Couldn't confirm the review. Refresh and review before continuing."),
            std::nullopt, true, false);
}

QCoro::Task<std::vector<ContactSuggestion>>
HttpZidurezRepository::contactSuggestions(QString query, int limit) {
    const QString trimmed = query.trimmed();
    // A query of nothing but spaces gives no suggestions and makes no request.
    if (trimmed.isEmpty())
        co_return std::vector<ContactSuggestion>{};
    try {
        auto pending = request(kGet, contactSuggestionsPath(trimmed, limit));
        const Json reply = co_await std::move(pending);
        co_return contactSuggestionsFromJson(reply);
    } catch (const ZidurezException &error) {
        // Too many requests is expected while someone types, so a 429 gives an empty list; other
        // failures are passed on.
        if (error.status() != 429)
            throw;
    }
    co_return std::vector<ContactSuggestion>{};
}

QCoro::Task<> HttpZidurezRepository::saveSharedConfig(Json config) {
    // The body holds `config` and no theme. saveTheme writes to the same path with `theme` alone,
    // so each sends just its own half of the settings.
    Json body = Json::object();
    body["config"] = std::move(config);
    auto pending = request(QStringLiteral("PUT"), QStringLiteral("/api/config"), std::move(body));
    co_await std::move(pending);
}

QCoro::Task<> HttpZidurezRepository::saveTheme(std::optional<QString> theme) {
    Json body = Json::object();
    // No theme is sent as an explicit null, which loadSettings reads back as none.
    body["theme"] = theme ? Json(*theme) : Json();
    auto pending = request(QStringLiteral("PUT"), QStringLiteral("/api/config"), std::move(body));
    co_await std::move(pending);
}

QCoro::Task<std::vector<FocusTag>> HttpZidurezRepository::loadGroupDocumentTags(QString groupId) {
    // Spaces are left out of the percent-encoding and then turned into '+', as in form encoding. A
    // real '+' has already become %2B by then, so the two stay distinct: "a b+c" gives "a+b%2Bc".
    // The order of the two steps matters.
    QByteArray encoded = QUrl::toPercentEncoding(groupId, QByteArrayLiteral(" "));
    encoded.replace(' ', '+');
    auto pending =
            request(kGet, QStringLiteral("/api/tags?groupId=") + QString::fromLatin1(encoded));
    const Json reply = co_await std::move(pending);
    if (!reply.is_array())
        throw FormatError(QStringLiteral("Etiquetas inválidas"));
    co_return readObjects<FocusTag>(reply, FocusTag::fromJson);
}

// ---- account flows ------------------------------------------------------------------------

QCoro::Task<RegistrationResult> HttpZidurezRepository::registerAccount(QString email, QString name,
                                                                       QString password) {
    // The account calls made before sign-in go straight to _request with `authenticated` false,
    // since there may be no session yet.
    Json body = Json::object();
    body["name"] = name;
    body["email"] = email;
    body["password"] = password;
    auto pending = _request(QStringLiteral("POST"), QStringLiteral("/api/auth/register"),
                            std::move(body), false);
    const Json reply = co_await std::move(pending);
    RegistrationResult result;
    // A reply that isn't an object is read as an empty one. Registration still returns normally,
    // with the email marked as not sent and the default message.
    const Json object = reply.is_object() ? reply : Json::object();
    const auto sent = object.find("verificationEmailSent");
    result.verificationEmailSent = sent != object.end() && sent->is_boolean() && sent->get<bool>();
    const auto message = object.find("message");
    result.message =
        message != object.end() && message->is_string()
            ? jsonString(*message)
            : QCoreApplication::translate("HttpZidurezRepository",
                                          "Account created. Check your email to verify it.");
    co_return result;
}

QCoro::Task<QString> HttpZidurezRepository::resendVerification(QString email) {
    Json body = Json::object();
    body["email"] = email;
    auto pending = _request(QStringLiteral("POST"), QStringLiteral("/api/auth/resend-verification"),
                            std::move(body), false);
    const Json reply = co_await std::move(pending);
    // The server's own message is preferred. The fallback is worded so that it doesn't reveal
    // whether the address has an account.
    if (reply.is_object() && reply.contains("message") && reply["message"].is_string())
        co_return jsonString(reply["message"]);
    co_return QCoreApplication::translate(
        "HttpZidurezRepository",
        "If the account exists and isn't verified, we've sent you a new email.");
}

QCoro::Task<> HttpZidurezRepository::requestPasswordReset(QString email) {
    Json body = Json::object();
    body["email"] = email;
    auto pending = _request(QStringLiteral("POST"), QStringLiteral("/api/auth/forgot-password"),
                            std::move(body), false);
    co_await std::move(pending);
}

QCoro::Task<AccountDeletionSummary> HttpZidurezRepository::accountDeletionSummary() {
    auto pending = request(kGet, QStringLiteral("/api/account/delete"));
    const Json reply = co_await std::move(pending);
    if (!reply.is_object())
        throw FormatError(QStringLiteral("Resumen inválido"));
    co_return AccountDeletionSummary::fromJson(reply);
}

QCoro::Task<> HttpZidurezRepository::deleteAccount(QString confirmation,
                                                   std::optional<QString> password) {
    Json body = Json::object();
    body["confirmation"] = confirmation;
    // An absent password and an empty one are treated alike: the key is left out of the body.
    if (password && !password->isEmpty())
        body["password"] = *password;
    auto pending =
            request(QStringLiteral("POST"), QStringLiteral("/api/account/delete"), std::move(body));
    const Json reply = co_await std::move(pending);
    // Needs a literal boolean true: {"deleted": "true"} or an empty reply raises the error below,
    // so a deletion isn't reported without clear confirmation.
    const bool deleted = reply.is_object() && reply.contains("deleted") &&
                         reply["deleted"].is_boolean() && reply["deleted"].get<bool>();
    if (!deleted)
        throw ZidurezException(
            QCoreApplication::translate("HttpZidurezRepository",
                                        "We couldn't confirm the deletion. Try again."),
            std::nullopt, true, false);
}

// Both conditions are required: a server flow passed at construction, and one of the two provider
// names in exactly this lower-case form.
bool HttpZidurezRepository::supportsServerOAuth(const QString &provider) const {
    return m_serverOAuth && (provider == u"google" || provider == u"apple");
}

QCoro::Task<MobileGrant> HttpZidurezRepository::authorizeWithServer(QString provider) {
    if (!supportsServerOAuth(provider)) {
        // Called on the class and not through m_serverOAuth, which may be null on this path.
        const QString name = ServerOAuth::displayName(provider);
        throw ZidurezException(
            QCoreApplication::translate("HttpZidurezRepository",
                                        "%1 sign-in isn't available on this device.")
                .arg(name));
    }
    // The local copy of the shared pointer keeps the flow object alive while this coroutine is
    // suspended, even if the repository is destroyed meanwhile.
    auto flow = m_serverOAuth;
    auto pending = flow->authorize(provider);
    co_return co_await std::move(pending);
}

QCoro::Task<> HttpZidurezRepository::cancelServerOAuth() {
    // Cancelling with no flow or no authenticator is not an error; there is nothing to stop.
    if (!m_serverOAuth || !m_serverOAuth->authenticator())
        co_return;
    auto flow = m_serverOAuth;
    auto cancelled = flow->authenticator()->cancel();
    co_await std::move(cancelled);
}

QCoro::Task<ZidurezUser> HttpZidurezRepository::exchangeMobileGrant(MobileGrant grant) {
    // Grants come from the server flow, so without one the exchange is refused before any request
    // is made.
    if (!m_serverOAuth)
        throw ZidurezException(QCoreApplication::translate(
            "HttpZidurezRepository", "Browser sign-in isn't available on this device."));
    Json body = Json::object();
    body["code"] = grant.code;
    body["verifier"] = grant.verifier;
    // Goes through cookieSignIn, as the Apple sign-in below does, so both take the same path to a
    // new session.
    auto pending = cookieSignIn(QStringLiteral("/api/auth/mobile/exchange"), std::move(body));
    co_return co_await std::move(pending);
}

QCoro::Task<> HttpZidurezRepository::startGoogle() {
    throw ZidurezException(QCoreApplication::translate(
        "HttpZidurezRepository", "Google sign-in isn't available on this device yet."));
    // Not reached, but it makes this function a coroutine. Because of that the exception is stored
    // in the returned task and surfaces when the caller awaits it, not at the call.
    co_return;
}

QCoro::Task<ZidurezUser> HttpZidurezRepository::loginWithApple(AppleCredential credential,
                                                               QString nonce) {
    if (!m_nativeAppleAvailable)
        throw ZidurezException(QCoreApplication::translate(
            "HttpZidurezRepository", "Sign in with Apple isn't available on this device."));
    Json body = Json::object();
    body["identityToken"] = credential.identityToken;
    // A missing authorization code is sent as an explicit null, whereas the names below are left
    // out when they are absent or blank.
    body["authorizationCode"] =
        credential.authorizationCode ? Json(*credential.authorizationCode) : Json();
    body["nonce"] = nonce;
    // Names are trimmed before they are sent: " Ana " becomes "Ana", and a name made of spaces
    // alone is not sent.
    if (credential.givenName && !credential.givenName->trimmed().isEmpty())
        body["givenName"] = credential.givenName->trimmed();
    if (credential.familyName && !credential.familyName->trimmed().isEmpty())
        body["familyName"] = credential.familyName->trimmed();
    auto pending = cookieSignIn(QStringLiteral("/api/auth/mobile/apple"), std::move(body));
    co_return co_await std::move(pending);
}

} // namespace zidurez
