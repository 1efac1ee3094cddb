#pragma once

#include "app/core/prefs_file.h"
#include "app/core/shared_completion.h"
#include "app/features/workflow_suggestions_repository.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace zidurez {

// Up to which revision each account dismissed each group's suggestion notices on this device, in
// "workflow_suggestions.json" ({account id: {group id: revision}}), shared by all accounts and
// windows. A dismissal reads the file again and merges before it writes, so what another window
// dismissed meanwhile is kept.
class WorkflowSuggestionDismissals : public std::enable_shared_from_this<WorkflowSuggestionDismissals> {
public:
    static constexpr const char *fileName = "workflow_suggestions.json";
    using Map = QHash<QString, QHash<QString, qint64>>;

    // Made with std::make_shared: its reads and writes keep it alive while they run.
    explicit WorkflowSuggestionDismissals(std::shared_ptr<PrefsFolder> folder);

    // The first call reads the file; later calls wait for the same read. Never throws: a missing or
    // unusable file counts as no dismissals.
    QCoro::Task<> load();
    // Remembers the notice's revision as dismissed for its group (overwriting what was there) and
    // writes the merged map. A failed write is ignored; the dismissal lasts for this run.
    QCoro::Task<> dismiss(QString accountId, WorkflowSuggestionNotice notice);

    // -1 when nothing is stored.
    qint64 dismissedRevision(const QString &accountId, const QString &groupId) const;
    const Map &map() const { return m_map; }

    // The usable part of a decoded file: objects of integers under text keys.
    static Map decode(const Json &value);

private:
    static QCoro::Task<> read(std::shared_ptr<WorkflowSuggestionDismissals> self);
    static QCoro::Task<> write(std::shared_ptr<WorkflowSuggestionDismissals> self, QString accountId,
                               QString groupId, qint64 revision);

    std::shared_ptr<PrefsFolder> m_folder;
    Map m_map;
    std::optional<SharedCompletion<void>> m_load;
};

// The notices that groups hold a suggested Flow order for the signed-in account, less those the
// account dismissed on this device. Its button refreshes it; refreshes asked for while one runs are
// folded into one more refresh after it.
class WorkflowSuggestionsController : public QObject {
    Q_OBJECT
public:
    WorkflowSuggestionsController(std::shared_ptr<WorkflowSuggestionsRepository> repository, QString accountId,
                                  std::shared_ptr<PrefsFolder> folder, QObject *parent = nullptr);
    ~WorkflowSuggestionsController() override;

    // The notices whose revision is above the account's dismissed revision for their group.
    QList<WorkflowSuggestionNotice> notices() const;
    const QList<WorkflowSuggestionNotice> &rawNotices() const { return m_raw; }
    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    bool unavailable() const { return m_unavailable; }
    bool disposed() const { return m_disposed; }

    QCoro::Task<> refresh();
    QCoro::Task<> dismiss(WorkflowSuggestionNotice notice);
    void markApplied(const QString &groupId);
    void dispose();

signals:
    void changed();

private:
    void notify();

    std::shared_ptr<WorkflowSuggestionsRepository> m_repository;
    QString m_accountId;
    std::shared_ptr<WorkflowSuggestionDismissals> m_dismissals;
    QList<WorkflowSuggestionNotice> m_raw;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_unavailable = true;
    bool m_succeeded = false;
    bool m_disposed = false;
    bool m_again = false;
    qint64 m_generation = 0;
};

} // namespace zidurez
