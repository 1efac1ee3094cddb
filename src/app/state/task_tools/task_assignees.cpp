/*
 * Reads the people who may be assigned to one task and supplies the right, texts and failure
 * handling that the drafted choice in the base class asks for. A fetch fills m_fetched alone; the
 * shown candidates change once the base class adopts that list, so a fetch that fails does not
 * disturb them by itself. Without a guarded client the people come from the fixture repository, if
 * there is one.
 */
#include "app/state/task_tools/task_assignees.h"

#include "app/core/errors.h"
#include "app/data/api_client.h"
#include "app/data/fixture_repository_support.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/state/controller/zidurez_controller.h"

#include <QUrl>

namespace zidurez {

TaskAssigneesController::TaskAssigneesController(ZidurezController *controller, QString taskId, QObject *parent)
    : DraftedSelection(controller, std::move(taskId), QStringLiteral("task-assignees"),
                       QStringLiteral("assigneeUserIds")) {
    setParent(parent);
}

bool TaskAssigneesController::_right(const TaskItem &task) const {
    return controller() && controller()->canAssignTask(task);
}

// One malformed element fails the whole reply, so a partial list is never returned; an empty array
// is valid and gives no people.
std::vector<FocusAssignee> TaskAssigneesController::readCandidates(const Json &data) {
    if (!data.is_array())
        throw FormatError(QStringLiteral("assignees"));
    std::vector<FocusAssignee> people;
    for (const Json &element : data) {
        if (!element.is_object())
            throw FormatError(QStringLiteral("assignees"));
        people.push_back(FocusAssignee::fromJson(element));
    }
    return people;
}

QCoro::Task<> TaskAssigneesController::_fetch() {
    // Taken before the request: after the wait the holder may be gone, and this local can still be
    // asked before m_fetched is written.
    const Guard g = guard();
    ZidurezController *c = controller();
    std::shared_ptr<ZidurezApiClient> client = c->guardedApiClient();
    if (!client) {
        if (!c->repository().fixtureRepository())
            throw ZidurezException(tr("Service unavailable."));
        m_fetched = fixture::assignablePeople();
        co_return;
    }
    // The id is encoded so that it stays one query value: "a/b&c" is sent as "a%2Fb%26c".
    const QString path = QStringLiteral("/api/shares/assignees?taskId=")
                         + QString::fromLatin1(QUrl::toPercentEncoding(taskId()));
    auto request = client->request(QStringLiteral("GET"), path);
    const Json data = co_await std::move(request);
    // The picker that owns this holder may have closed during the request.
    if (!g.alive())
        co_return;
    m_fetched = readCandidates(data);
}

QStringList TaskAssigneesController::_fetchedIds() const {
    QStringList ids;
    for (const FocusAssignee &person : m_fetched)
        ids << person.id();
    return ids;
}

void TaskAssigneesController::_adoptFetched(const TaskItem &) { m_candidates = m_fetched; }

void TaskAssigneesController::_failed(Phase phase, const ZidurezException *error) {
    if (error) {
        // Both statuses invalidate the assignment at the controller; its second argument is true
        // for 404 and false for 403.
        if (error->status() == 403 || error->status() == 404)
            controller()->invalidateTaskAssignment(taskId(), error->status() == 404);
        _setError(error->message());
    } else if (phase == Phase::load) {
        _setError(tr("Couldn't load assignees or the draft."));
    } else {
        _setError(tr("Couldn't check the assignee directory."));
    }
}

QString TaskAssigneesController::_text(Text text) const {
    switch (text) {
    case Text::baseChanged:
        return tr("The assignment changed. Review it before saving.");
    case Text::unavailable:
        return tr("Some assignees no longer have access. Remove them from the selection to save.");
    case Text::writeFailed:
        break;
    }
    return tr("Couldn't save the assignment.");
}

} // namespace zidurez
