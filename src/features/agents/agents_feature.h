#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace zidurez {

// Which account the AI agents feature works for. One per engine, held by the engine's context;
// the controller keeps `account` current and the workspace frame listens to changed().
class AgentsFeature : public QObject {
    Q_OBJECT

public:
    explicit AgentsFeature(QObject *parent = nullptr);

    // The empty text when there is none.
    const QString &account() const { return m_account; }
    // None becomes the empty text; stored only when it differs. Listeners are not notified.
    void setAccount(const std::optional<QString> &account);

    void notifyListeners() { emit changed(); }

signals:
    void changed();

private:
    QString m_account;
};

} // namespace zidurez
