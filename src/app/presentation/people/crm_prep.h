#pragma once

// The brief before a meeting (each attendee's latest interactions, open commitments both ways,
// follow-ups and most recent items) and the "who knows" answer for a topic, with the page header
// and loading indicator they share.

#include "app/presentation/people/crm_page.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace zidurez {

using CrmOpenId = std::function<void(const QString &)>;

// A page header: a back button with `key`, then the title in the heading style on at most
// `titleLines` lines, the last cut with an ellipsis, then `actions`.
QWidget *crmDetailHeader(const QString &title, std::function<void()> onBack, const QString &key,
                         const QList<QWidget *> &actions = {}, int titleLines = 2);

class CrmMeetingPrepView : public CrmPage {
    Q_OBJECT
public:
    CrmMeetingPrepView(CrmVaultController *vault, Clock *clock, std::optional<QString> interactionId,
                       QStringList contactIds, std::function<void()> onBack, CrmOpenId onOpenContact,
                       CrmOpenId onOpenMeeting, QWidget *parent = nullptr);
    const std::optional<CrmMeetingPrep> &prep() const { return m_prep; }

protected:
    void build(QVBoxLayout *column) override;
    QCoro::Task<> load() override;

private:
    QWidget *_attendee(const CrmPrepAttendee &attendee);
    QWidget *_items(const QString &title, const QList<CrmItem> &items, bool due);

    std::optional<QString> m_interactionId;
    QStringList m_contactIds;
    std::function<void()> m_onBack;
    CrmOpenId m_onOpenContact;
    CrmOpenId m_onOpenMeeting;
    std::optional<CrmMeetingPrep> m_prep;
    std::optional<QString> m_error;
};

class CrmWhoKnowsView : public CrmPage {
    Q_OBJECT
public:
    CrmWhoKnowsView(CrmVaultController *vault, Clock *clock, QString topic, std::function<void()> onBack,
                    CrmOpenId onOpenContact, CrmOpenId onOpenMeeting, QWidget *parent = nullptr);

protected:
    void build(QVBoxLayout *column) override;
    QCoro::Task<> load() override;

private:
    QWidget *_person(const CrmWhoKnowsPerson &person);

    QString m_topic;
    std::function<void()> m_onBack;
    CrmOpenId m_onOpenContact;
    CrmOpenId m_onOpenMeeting;
    std::optional<QList<CrmWhoKnowsPerson>> m_people;
    std::optional<QString> m_error;
};

} // namespace zidurez
