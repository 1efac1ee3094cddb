#pragma once

// The page of one recorded interaction: its facts, its attendees (the ones the AI proposed are
// confirmed or removed here, one by one or all at once) and the items saved from it.

#include "app/presentation/people/crm_prep.h"

#include <QHash>

namespace zidurez {

class CrmMeetingDetail : public CrmPage {
    Q_OBJECT
public:
    CrmMeetingDetail(CrmVaultController *vault, Clock *clock, QString interactionId, QHash<QString, QString> names,
                     std::function<void()> onBack, CrmOpenId onOpenContact, std::function<void()> onPrepare,
                     QWidget *parent = nullptr);
    const std::optional<CrmMeeting> &meeting() const { return m_meeting; }
    // The attendance records still proposed, in list order.
    QList<CrmAttendance> proposed() const;

    void confirm(const QString &attendanceId);
    void remove(const QString &attendanceId);
    void confirmAll();

protected:
    void build(QVBoxLayout *column) override;
    QCoro::Task<> load() override;

private:
    QCoro::Task<> _confirmAll(QStringList ids);

    QString m_interactionId;
    std::function<void()> m_onBack;
    CrmOpenId m_onOpenContact;
    std::function<void()> m_onPrepare;
    std::optional<CrmMeeting> m_meeting;
    std::optional<QString> m_error;
    quint64 m_loads = 0;
};

} // namespace zidurez
