#pragma once

// The People page of the workspace frame: the private address book behind the vault. While the vault
// is not open it shows the vault gate; once open, three tabs (People, Circles, Search) and a stack of
// detail pages (person, meeting, meeting brief, who knows) walked into and back out of in place.

#include "app/core/clock.h"
#include "app/features/crm_records.h"
#include "app/state/people/crm_vault_controller.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

class QHBoxLayout;
class QVBoxLayout;

namespace zidurez {

class CrmPeopleList;
class MvPageHeader;
class MvRecycledList;

enum class CrmTab { people, circles, search };
// "CrmTab.people", ...
QString crmTabName(CrmTab tab);

struct CrmPersonDetail {
    QString contactId;
};
struct CrmMeetingDetailEntry {
    QString interactionId;
};
struct CrmWhoKnowsDetail {
    QString topic;
};
struct CrmPrepDetail {
    std::optional<QString> interactionId;
    QStringList contactIds;
};
// One entry of the detail stack.
using CrmDetail = std::variant<CrmPersonDetail, CrmMeetingDetailEntry, CrmWhoKnowsDetail, CrmPrepDetail>;
// The key of the page an entry shows: another entry gets a fresh page.
QString crmDetailKey(const CrmDetail &detail);

// Whether `contact` passes the people filter `query` (trimmed, case-insensitive substring of the
// name, company, an alias or a tag; the role is not searched).
bool crmContactMatches(const CrmContact &contact, const QString &query);

class PeopleScreen : public QWidget {
    Q_OBJECT
public:
    PeopleScreen(CrmVaultController *vault, Clock *clock, QWidget *parent = nullptr);
    ~PeopleScreen() override;

    // Moves the page to another vault, keeping its own state.
    void setVault(CrmVaultController *vault);
    CrmVaultController *vault() const { return m_vault; }

    CrmTab tab() const { return m_tab; }
    void setTab(CrmTab tab);
    const QList<CrmDetail> &stack() const { return m_stack; }
    const std::optional<QList<CrmContact>> &contacts() const { return m_contacts; }
    const std::optional<QString> &error() const { return m_error; }
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    bool busy() const { return m_busy; }
    // Contact id to name of the loaded contacts (merged ones are never loaded).
    QHash<QString, QString> _names() const;
    // The widget now shown as the page's body (the gate, a tab's view or the top detail page).
    QWidget *body() const { return m_body; }
    // Raised by every list of contacts taken in.
    quint64 contactsRevision() const { return m_contactsRevision; }

    void _push(CrmDetail detail);
    void _pop();
    QCoro::Task<> _loadContacts();
    QCoro::Task<> _addPerson();
    QCoro::Task<> _closeVault();

private:
    void _onVault();
    void _refresh();
    void _refreshHeader();
    void _placeBody();
    QWidget *_makeBody();
    QString _bodyKey() const;

    QPointer<CrmVaultController> m_vault;
    Clock *m_clock = nullptr;
    QMetaObject::Connection m_listener;

    CrmTab m_tab = CrmTab::people;
    QList<CrmDetail> m_stack;
    std::optional<QList<CrmContact>> m_contacts;
    std::optional<QString> m_error;
    QString m_query;
    bool m_busy = false;
    std::optional<CrmVaultPhase> m_lastPhase;
    quint64 m_contactLoads = 0;
    quint64 m_contactsRevision = 0;

    QHBoxLayout *m_padded = nullptr;
    QVBoxLayout *m_column = nullptr;
    MvPageHeader *m_header = nullptr;
    QWidget *m_status = nullptr;
    QWidget *m_body = nullptr;
    QString m_bodyKey;
    QPointer<CrmPeopleList> m_list;
    bool m_refreshing = false;
};

// The people list of the People tab: filter, "Add person" and the people who pass the filter, of
// whom only those in view have row widgets, handed from person to person as the list scrolls or the
// filter changes.
class CrmPeopleList : public QWidget {
    Q_OBJECT
public:
    explicit CrmPeopleList(PeopleScreen *screen, QWidget *parent = nullptr);
    void sync();
    // Row widgets made since the list was built (a filter keystroke makes none).
    int rowsMade() const;
    // The people passing the filter, in the order listed.
    int shownCount() const { return int(m_shown.size()); }
    // The list of rows, for scrolling to a person and finding the row that shows one.
    MvRecycledList *rows() const { return m_rows; }

private:
    void _filter();
    QWidget *_state();
    const CrmContact &_contact(int index) const;

    QPointer<PeopleScreen> m_screen;
    QVBoxLayout *m_column = nullptr;
    class MvButton *m_add = nullptr;
    QWidget *m_message = nullptr;
    QString m_messageKey;
    QWidget *m_surface = nullptr;
    MvRecycledList *m_rows = nullptr;
    // Indices into the screen's contacts: each id's first contact, and those of them shown.
    QList<int> m_unique;
    QList<int> m_shown;
    quint64 m_revision = 0;
};

} // namespace zidurez
