#pragma once
// The benchmarks' own workspace: a deterministic account of N tasks shaped like a busy team's, in
// the rows the server answers (GET /api/tasks, /api/groups, ...), so one generated value feeds the
// fake server of a sign-in, the snapshot of an offline start and the seed file of a local
// development server for a run by hand.
//
// The shape, for N tasks: N/50 groups in 6 columns; 10 % of the tasks with 2-5 subtasks; tags and
// custom statuses on part of them; due dates spread over a year around today; N/20 documents of
// 2-21 KB of rich text linked to the groups; N/10 notes (every group has at least one, the rest on
// tasks and documents); a Flow of 200 rows; the first ten groups shared with a second person, who
// may edit them.
//
//   const BenchWorkspace ws = makeBenchWorkspace({.tasks = 20000});
//   ws.rows.tasks        // the task rows, as GET /api/tasks answers them
//   ws.workspace()       // the decoded records, for a snapshot or a controller's _apply
//   ws.seedFile()        // a development server's `--seed` JSON (its built-in accounts stay)
//
// The screen benchmarks hand it to the demo controller instead (BenchWorkspaceRepository, owned by
// the demo user: `.userId = FixtureZidurezRepository::demoUser().id()`).

#include "app/core/json.h"
#include "app/data/fixture_repository.h"
#include "app/models/workspace.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

namespace zidurez::bench {

struct BenchShape {
    int tasks = 1000;
    // The owner of everything: the development server's first account, so the seed signs in as it.
    QString userId = QStringLiteral("u_ana");
    QString userName = QStringLiteral("Ana García");
    QString userEmail = QStringLiteral("ana@example.com");
    // A second person who writes notes and is assigned to some tasks (the development server's second account).
    QString otherId = QStringLiteral("u_ben");
    QString otherName = QStringLiteral("Ben Ortiz");
    QString otherEmail = QStringLiteral("ben@example.com");
    // Due dates and time stamps are laid out around this day.
    QDate today = QDate::currentDate();
    std::uint32_t seed = 105;
};

// Rows in the server's JSON form. Arrays unless said.
struct BenchRows {
    Json tasks = Json::array();
    Json groups = Json::array();
    Json sprints = Json::array();
    Json statuses = Json::array();
    Json tags = Json::array();
    Json columns = Json::array();
    Json documents = Json::array();
    Json notes = Json::array();   // note rows (author, resource, content, times)
    Json flow = Json::array();    // {type, itemId, section}
    Json shares = Json::array();  // the first groups shared with the second person as editor
    Json config = Json::object(); // {theme, config}
};

class BenchWorkspace {
public:
    BenchShape shape;
    BenchRows rows;

    int groupCount() const { return int(rows.groups.size()); }
    // The decoded records, as a load from the server gives them (the Flow items and the calendar as
    // the server would answer them).
    Workspace workspace() const;
    // The workspace's snapshot text (encodeWorkspaceText of workspace()).
    QByteArray snapshotText() const;

    // Server answers built from the rows.
    Json groupNotes(const QString &groupId) const; // GET /api/notes?resourceType=group&resourceId=
    Json calendar(const QString &from, const QString &to) const; // GET /api/calendar (the data)
    Json flowWidget() const;                       // GET /api/workflow/widget (the data)
    Json flowRefs() const;                         // GET /api/workflow (the data)
    Json noteSummary() const;                      // GET /api/notes/summary (the data)
    // The row of a task after `patch` (keys replaced) with a new updatedAt: what "task:updated" carries.
    Json updatedTask(int index, const Json &patch, int sequence) const;

    // A JSON seed for a development server's `--seed`: the generated workspace replaces the built-in one of
    // the first account; both built-in accounts stay (password "demo-pass-1").
    Json seedFile() const;

private:
    friend BenchWorkspace makeBenchWorkspace(BenchShape shape);
    QHash<QString, std::vector<int>> m_notesOfResource; // "type:id" -> indexes into rows.notes
};

BenchWorkspace makeBenchWorkspace(BenchShape shape);

// "YYYY-MM-DDTHH:MM:SS.mmmZ" of `day` at `seconds` after midnight UTC.
QString benchStamp(const QDate &day, int seconds);

// The demo repository whose load answers a generated workspace.
class BenchWorkspaceRepository : public FixtureZidurezRepository {
public:
    BenchWorkspaceRepository(Clock *clock, Workspace workspace)
        : FixtureZidurezRepository(clock), m_workspace(std::move(workspace)) {}
    QCoro::Task<Workspace> loadWorkspace() override
    {
        Workspace copy = m_workspace;
        co_return copy;
    }
    // A status written as the demo workspace writes it, to a task the generated workspace holds (the
    // demo's own records are not there).
    QCoro::Task<TaskItem> updateStatus(TaskItem task, QString status, std::optional<QString> customStatusId) override
    {
        TaskItem::Fields f = task.fields();
        f.status = std::move(status);
        f.customStatusId = std::move(customStatusId);
        if (f.status != u"completed") f.completedAt.reset();
        else if (!f.completedAt) f.completedAt = benchStamp(QDate::currentDate(), 0);
        TaskItem written(std::move(f));
        co_return written;
    }

private:
    Workspace m_workspace;
};


} // namespace zidurez::bench
