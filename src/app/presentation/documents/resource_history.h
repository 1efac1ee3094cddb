#pragma once

#include "app/features/history_repository.h"
#include "app/l10n/localization.h"

#include "app/ui/mv_dialog.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace zidurez {

class ZidurezController;

// When the version was saved: day, month and time within this year, else the short date with the
// year and the time.
QString formatVersionDate(const DateTime &savedAt, Language language);

// The earlier versions of a task's or document's content, 20 at a time, with "Recover content" and
// its confirmation. Results that arrive after the dialog closed are dropped.
class ResourceHistoryDialog : public MvDialog {
    Q_OBJECT
public:
    struct Options {
        std::shared_ptr<ResourceHistoryRepository> repository;
        QString type;
        QString id;
        std::optional<QString> currentUserId;
        std::function<void()> onRestored;
        int pageSize = 20;
    };

    explicit ResourceHistoryDialog(Options options, QWidget *parent = nullptr);

    const std::optional<ResourceHistoryPage> &page() const { return m_page; }
    bool loading() const { return m_loading; }
    bool restoring() const { return m_restoring; }
    bool loadFailed() const { return m_loadFailed; }
    const std::optional<QString> &restoreError() const { return m_restoreError; }
    const std::optional<ResourceVersion> &pendingVersion() const { return m_pending; }
    int visibleCount() const { return m_visible; }

    void reload();
    void choose(const ResourceVersion &version);
    void cancelRestore();
    void showMore();
    void confirmRestore();

    // "by you", "by <name>" or none.
    static std::optional<QString> actorText(const ResourceVersion &version, const std::optional<QString> &currentUserId);
    // The task status at that point, or empty.
    static QString statusText(const std::optional<QString> &status);

protected:
    void changeEvent(QEvent *event) override;

private:
    static QCoro::Task<> loadStep(QPointer<ResourceHistoryDialog> self);
    static QCoro::Task<> restoreStep(QPointer<ResourceHistoryDialog> self);
    void rebuild();
    QWidget *versionRow(const ResourceVersion &version, QWidget *parent);
    Language language() const;

    Options m_options;
    std::optional<ResourceHistoryPage> m_page;
    bool m_loading = true;
    bool m_restoring = false;
    bool m_loadFailed = false;
    std::optional<QString> m_restoreError;
    std::optional<ResourceVersion> m_pending;
    int m_visible = 20;
    class MvButton *m_close = nullptr;
};

// Whether a screen offers the history: the caller may edit, the type is a task or a document, the
// controller talks to a server, it is not a task window's, and the resource exists on the server.
bool canShowResourceHistory(ZidurezController *controller, const QString &type, const QString &id, bool enabled);

// Shows the history dialog and completes when it closes; nothing without a server client.
QCoro::Task<> showResourceHistory(QWidget *context, ZidurezController *controller, QString id, QString type);

} // namespace zidurez
