#pragma once

// The Search tab of the People page: the user's People history searched on the server, with a
// kind filter, sensitive entries on request, and hits that open their meeting or person.

#include "app/presentation/people/crm_prep.h"

#include <QHash>

#include <memory>

namespace zidurez {

class MvTextController;

class CrmSearchView : public CrmPage {
    Q_OBJECT
public:
    static constexpr Duration kDebounce = std::chrono::milliseconds(350);

    CrmSearchView(CrmVaultController *vault, Clock *clock, QHash<QString, QString> names, CrmOpenId onOpenContact,
                  CrmOpenId onOpenMeeting, CrmOpenId onWhoKnows, QWidget *parent = nullptr);
    ~CrmSearchView() override;

    // What typing does: the text changes and the debounce starts again.
    void setQuery(const QString &text);
    // Enter in the field: searches at once (a pending debounce still fires).
    void submit();
    void setKind(const QString &kind);
    void setIncludeSensitive(bool on);
    const std::optional<CrmSearchPage> &page() const { return m_page; }
    bool loading() const { return m_loading; }

    // The line under a hit: kind, date, meeting title and contact names.
    QString subtitleOf(const CrmSearchResult &hit) const;

protected:
    void build(QVBoxLayout *column) override;

private:
    QCoro::Task<> _search();
    QWidget *_controls();
    void _refreshControls();

    CrmOpenId m_onOpenContact;
    CrmOpenId m_onOpenMeeting;
    CrmOpenId m_onWhoKnows;
    MvTextController *m_query;
    QString m_kind;
    bool m_includeSensitive = false;
    bool m_loading = false;
    std::optional<CrmSearchPage> m_page;
    std::optional<QString> m_error;
    std::unique_ptr<TimerHandle> m_debounce;
    quint64 m_request = 0;
    QWidget *m_controls = nullptr;
    class MvButton *m_whoKnows = nullptr;
};

} // namespace zidurez
