#pragma once

// The Circles tab of the People page: the user's named groups of contacts, the ones the AI proposed
// listed apart, with creation, renaming, approval and deletion.

#include "app/presentation/people/crm_page.h"

#include <QHash>

namespace zidurez {

class CrmCirclesView : public CrmPage {
    Q_OBJECT
public:
    CrmCirclesView(CrmVaultController *vault, Clock *clock, QHash<QString, QString> names, QWidget *parent = nullptr);
    const std::optional<QList<CrmCircle>> &circles() const { return m_circles; }

    // The first line under a circle's name: up to six member names ("…" for one not loaded).
    static QString membersLine(const CrmCircle &circle, const QHash<QString, QString> &names);

    QCoro::Task<> _create();
    QCoro::Task<> _rename(CrmCircle circle);
    QCoro::Task<> _delete(CrmCircle circle);
    void approve(const QString &circleId);

protected:
    void build(QVBoxLayout *column) override;
    QCoro::Task<> load() override;

private:
    QWidget *_surface(const QList<CrmCircle> &circles);

    std::optional<QList<CrmCircle>> m_circles;
    std::optional<QString> m_error;
    quint64 m_loads = 0;
};

} // namespace zidurez
