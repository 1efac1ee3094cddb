/*
 * Turns the workspace's lists into one flat set of searchable candidates and answers a query by
 * walking that set in a presorted order. update() has to run before items(): it rebuilds the
 * candidates and both orders when a list or the untitled text changed, and otherwise takes over
 * just the recent entries. items() reads this prepared state without changing it. Typed text
 * yields every match in the tab, while blank text yields a capped list of the newest, led in the
 * tab "all" by the recent entries.
 */
#include "app/presentation/quick_open/quick_open_index.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace zidurez {

QuickMain quickMainOf(QuickTab tab) {
    switch (tab) {
    case QuickTab::all:
        return QuickMain::all;
    case QuickTab::pending:
    case QuickTab::completed:
        return QuickMain::tasks;
    case QuickTab::groups:
        return QuickMain::groups;
    case QuickTab::documents:
        return QuickMain::documents;
    }
    return QuickMain::all;
}

QuickTab quickStepTab(QuickTab tab, int delta) {
    constexpr int count = 5;
    // The second % is needed because the first keeps the sign of a negative sum: from all (0) with
    // delta −1 it gives −1, plus 5 is 4, which is documents. The casts rely on the enum running
    // from 0 without gaps.
    const int next = ((static_cast<int>(tab) + delta) % count + count) % count;
    return static_cast<QuickTab>(next);
}

// items() compares these strings with RecentItem::kind, so changing one stops the stored entries
// of that kind from matching.
QString quickKindName(QuickKind kind) {
    switch (kind) {
    case QuickKind::task:
        return QStringLiteral("task");
    case QuickKind::document:
        return QStringLiteral("document");
    case QuickKind::group:
        return QStringLiteral("group");
    }
    return {};
}

QStringList quickTokens(const QString &text) {
    static const QRegularExpression space(QStringLiteral("[ \\t\\n\\r\\f\\v\\x{00a0}\\x{2000}-\\x{200a}\\x{3000}]+"));
    const QString q = text.toLower().trimmed();
    if (q.isEmpty())
        return {};
    return q.split(space, Qt::SkipEmptyParts);
}

void QuickOpenIndex::update(const QuickOpenSource &source, const QString &untitled) {
    // m_prepared forces the first build even if the lists equal the default ones. The untitled
    // text counts too, since prepare() writes it into the candidates' titles.
    const bool same = m_prepared && source.tasks.sameAs(m_source.tasks) && source.documents.sameAs(m_source.documents) &&
                      source.groups.sameAs(m_source.groups) && source.tags.sameAs(m_source.tags) &&
                      untitled == m_untitled;
    // Taken over before the early return, because items() resolves the recent entries itself and
    // they need no new candidates.
    m_source.recent = source.recent;
    if (same)
        return;
    m_source = source;
    prepare(untitled);
}

void QuickOpenIndex::prepare(const QString &untitled) {
    m_untitled = untitled;
    m_prepared = true;
    m_candidates.clear();
    m_candidates.reserve(m_source.tasks.size() + m_source.documents.size() + m_source.groups.size());

    // Archived groups are included here, so their titles still show and match on tasks and
    // documents although the groups get no candidate of their own.
    QHash<QString, QString> groupTitles;
    for (const TaskGroup &group : m_source.groups)
        groupTitles.insert(group.id(), group.title());

    for (const TaskItem &task : m_source.tasks) {
        // A trashed task gets no candidate, so neither a query nor a recent entry can list it.
        if (task.status() == QLatin1String("trash"))
            continue;
        Candidate c;
        c.item.kind = QuickKind::task;
        c.item.id = task.id();
        c.item.title = task.title();
        const QString groupTitle = task.groupId() ? groupTitles.value(*task.groupId()) : QString();
        if (task.groupId() && groupTitles.contains(*task.groupId()))
            c.item.subtitle = groupTitle;
        c.item.editedAt = quickOpenEditedAt(task.updatedAt(), std::nullopt);
        c.fields = {task.title().toLower(), task.description().value_or(QString()).toLower(), groupTitle.toLower()};
        c.status = task.status();
        m_candidates.push_back(std::move(c));
    }
    for (const TaskDocument &document : m_source.documents) {
        Candidate c;
        c.item.kind = QuickKind::document;
        c.item.id = document.id();
        // The placeholder is for display; the match field below keeps the real, empty title, so
        // the placeholder's text does not find the document by its title.
        c.item.title = document.title().isEmpty() ? untitled : document.title();
        QStringList linked;
        for (const QString &groupId : document.linkedGroupIds()) {
            const auto title = groupTitles.constFind(groupId);
            if (title != groupTitles.cend())
                linked << *title;
        }
        if (!linked.isEmpty())
            c.item.subtitle = linked.join(QStringLiteral(" · "));
        c.item.editedAt = quickOpenEditedAt(document.updatedAt(), document.createdAt());
        c.fields << document.title().toLower();
        // Tag names can be matched but are not part of the subtitle, so a document may be found by
        // a word its item does not show.
        if (document.tagIds() && !document.tagIds()->isEmpty()) {
            const QSet<QString> ids(document.tagIds()->begin(), document.tagIds()->end());
            for (const FocusTag &tag : m_source.tags)
                if (ids.contains(tag.id()))
                    c.fields << tag.name().toLower();
        }
        for (const QString &title : linked)
            c.fields << title.toLower();
        m_candidates.push_back(std::move(c));
    }
    for (const TaskGroup &group : m_source.groups) {
        if (group.archived().value_or(false))
            continue;
        Candidate c;
        c.item.kind = QuickKind::group;
        c.item.id = group.id();
        c.item.title = group.title();
        c.item.subtitle = group.description();
        c.item.editedAt = quickOpenEditedAt(group.updatedAt(), std::nullopt);
        c.fields = {group.title().toLower(), group.description().value_or(QString()).toLower()};
        m_candidates.push_back(std::move(c));
    }

    m_byTime.resize(m_candidates.size());
    for (std::size_t i = 0; i < m_candidates.size(); ++i)
        m_byTime[i] = int(i);
    std::stable_sort(m_byTime.begin(), m_byTime.end(), [this](int a, int b) {
        return m_candidates[a].item.editedAt > m_candidates[b].item.editedAt;
    });
    // Sorting the time order stably by kind alone keeps each kind newest first.
    m_byKindTime = m_byTime;
    std::stable_sort(m_byKindTime.begin(), m_byKindTime.end(), [this](int a, int b) {
        return static_cast<int>(m_candidates[a].item.kind) < static_cast<int>(m_candidates[b].item.kind);
    });
}

// Each token must occur in some field, but not all in the same one: "report home" finds a task
// titled "Report" in the group "Home".
bool QuickOpenIndex::matches(const Candidate &candidate, const QStringList &tokens) {
    for (const QString &token : tokens) {
        bool found = false;
        for (const QString &field : candidate.fields) {
            if (field.contains(token)) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

bool QuickOpenIndex::inTab(const Candidate &candidate, QuickTab tab) const {
    switch (candidate.item.kind) {
    case QuickKind::task:
        if (tab == QuickTab::groups || tab == QuickTab::documents)
            return false;
        // Every status other than completed counts as pending; trash was already dropped in
        // prepare().
        if (tab == QuickTab::pending)
            return candidate.status != QLatin1String("completed");
        if (tab == QuickTab::completed)
            return candidate.status == QLatin1String("completed");
        return true;
    case QuickKind::document:
        return tab == QuickTab::all || tab == QuickTab::documents;
    case QuickKind::group:
        return tab == QuickTab::all || tab == QuickTab::groups;
    }
    return false;
}

QuickItems QuickOpenIndex::items(QuickTab tab, const QString &input) const {
    const QStringList tokens = quickTokens(input);
    QuickItems result;
    if (!tokens.isEmpty()) {
        // Every match shows; the tab "all" lists them by kind.
        const std::vector<int> &order = tab == QuickTab::all ? m_byKindTime : m_byTime;
        for (int i : order) {
            const Candidate &c = m_candidates[i];
            if (inTab(c, tab) && matches(c, tokens))
                result.items.push_back(c.item);
        }
        return result;
    }

    // Without a query only the 20 newest show, and in "all" the recent items come first.
    std::vector<int> newest;
    // The limit counts items that passed the tab filter, so older items of this tab can fill it.
    for (int i : m_byTime) {
        if (newest.size() >= 20)
            break;
        if (inTab(m_candidates[i], tab))
            newest.push_back(i);
    }
    if (tab != QuickTab::all) {
        for (int i : newest)
            result.items.push_back(m_candidates[i].item);
        return result;
    }
    // The cut by time comes before the grouping by kind: if the 20 newest are all tasks, no
    // document or group joins them.
    std::stable_sort(newest.begin(), newest.end(), [this](int a, int b) {
        return static_cast<int>(m_candidates[a].item.kind) < static_cast<int>(m_candidates[b].item.kind);
    });

    std::vector<int> recent;
    for (const RecentItem &entry : m_source.recent) {
        // An entry whose item is deleted, trashed or archived finds no candidate and drops out. A
        // repeated entry keeps its first position.
        for (std::size_t i = 0; i < m_candidates.size(); ++i) {
            const Candidate &c = m_candidates[i];
            if (c.item.id == entry.id && quickKindName(c.item.kind) == entry.kind) {
                if (std::find(recent.begin(), recent.end(), int(i)) == recent.end())
                    recent.push_back(int(i));
                break;
            }
        }
    }
    for (int i : recent)
        result.items.push_back(m_candidates[i].item);
    // Items already listed as recent are skipped, so the total varies: with 5 recent items it is
    // 20 if all are among the 20 newest, and 25 if none is.
    for (int i : newest)
        if (std::find(recent.begin(), recent.end(), i) == recent.end())
            result.items.push_back(m_candidates[i].item);
    result.recentCount = int(recent.size());
    return result;
}

} // namespace zidurez
