#pragma once

#include "app/models/focus_records.h"
#include "app/models/structure.h"
#include "app/models/task_document.h"
#include "app/models/task_item.h"
#include "app/state/recent_items.h"
#include "app/state/shared_list.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace zidurez {

enum class QuickTab { all, pending, completed, groups, documents };
enum class QuickMain { all, tasks, groups, documents };
enum class QuickKind { task, document, group };
enum class QuickStep { search, group, column };

QuickMain quickMainOf(QuickTab tab);
// The tab `delta` steps away, cyclically over the five.
QuickTab quickStepTab(QuickTab tab, int delta);
// The kind's name as recent items store it.
QString quickKindName(QuickKind kind);
// The text lower-cased and trimmed, split at runs of white space.
QStringList quickTokens(const QString &text);

struct QuickItem {
    QuickKind kind = QuickKind::task;
    QString id;
    QString title;
    std::optional<QString> subtitle;
    qint64 editedAt = 0;
};

// What the palette searches: the workspace's lists as the controller holds them and the recent items.
struct QuickOpenSource {
    SharedList<TaskItem> tasks;
    SharedList<TaskDocument> documents;
    SharedList<TaskGroup> groups;
    SharedList<FocusTag> tags;
    QList<RecentItem> recent;
};

struct QuickItems {
    std::vector<QuickItem> items;
    int recentCount = 0;
};

// The palette's search over the workspace. The candidates (their texts lower-cased and their edit
// times read) are prepared once per list object, so a keystroke only matches and cuts.
class QuickOpenIndex {
public:
    // Prepares the candidates again when one of the lists is another object than last time.
    // `untitled` is what a document without a title is listed as.
    void update(const QuickOpenSource &source, const QString &untitled);

    // The items of `tab` for the typed `input`, in the order they are listed.
    QuickItems items(QuickTab tab, const QString &input) const;

private:
    struct Candidate {
        QuickItem item;
        QStringList fields; // lower-cased match fields
        QString status;     // a task's status
    };
    void prepare(const QString &untitled);
    static bool matches(const Candidate &candidate, const QStringList &tokens);
    bool inTab(const Candidate &candidate, QuickTab tab) const;

    QuickOpenSource m_source;
    bool m_prepared = false;
    QString m_untitled;
    std::vector<Candidate> m_candidates;
    // Indexes into m_candidates, newest first (ties keep tasks, documents, groups in their order).
    std::vector<int> m_byTime;
    // The same per kind, in the kind order (task, document, group).
    std::vector<int> m_byKindTime;
};

} // namespace zidurez
