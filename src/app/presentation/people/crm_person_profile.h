#pragma once

// The page of one contact: the card (role, company, channels, tags), the circles the person is in,
// the history of saved items with their sensitivity, and the meetings the person took part in.

#include "app/presentation/people/crm_prep.h"

namespace zidurez {

class CrmPersonProfile : public CrmPage {
    Q_OBJECT
public:
    CrmPersonProfile(CrmVaultController *vault, Clock *clock, QString contactId, std::function<void()> onBack,
                     CrmOpenId onOpenMeeting, std::function<void()> onPrepare, std::function<void()> onChanged,
                     QWidget *parent = nullptr);

    const std::optional<CrmProfile> &profile() const { return m_profile; }
    bool showSensitive() const { return m_showSensitive; }
    void setShowSensitive(bool on);

    // "edit", "sensitive", "normal" or "delete" on `item`.
    QCoro::Task<> _itemAction(QString action, CrmItem item);
    QCoro::Task<> _addNote();
    QCoro::Task<> _editCard();
    QCoro::Task<> _deleteCard();

protected:
    void build(QVBoxLayout *column) override;
    QCoro::Task<> load() override;

private:
    void _content(QVBoxLayout *column);
    QWidget *_itemRow(const CrmItem &item, bool divider);
    QCoro::Task<> _openMenu(QPointer<QWidget> anchor, CrmItem item);

    QString m_contactId;
    std::function<void()> m_onBack;
    CrmOpenId m_onOpenMeeting;
    std::function<void()> m_onPrepare;
    std::function<void()> m_onChanged;
    std::optional<CrmProfile> m_profile;
    bool m_loading = true;
    bool m_showSensitive = false;
    std::optional<QString> m_error;
    quint64 m_loads = 0;
};

} // namespace zidurez
