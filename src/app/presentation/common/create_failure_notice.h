#pragma once

// The line a failed creation shows beside its object (a group's card, a task's row, the task's
// detail): why it failed, and the user's two answers, sending it again or giving the object up.

#include <QPointer>
#include <optional>
#include <QString>
#include <QWidget>

namespace zidurez {

// "Couldn't create: " and the reason the creation failed with, or "error" when none was recorded.
QString createFailureText(const std::optional<QString> &reason);

class MvButton;
class MvTextLabel;
class ZidurezController;

class CreateFailureNotice : public QWidget {
    Q_OBJECT
public:
    // Named "create-failure-" and the id; its buttons "create-failure-retry-" and
    // "create-failure-discard-" and the id.
    CreateFailureNotice(ZidurezController *controller, QString id, QWidget *parent = nullptr);

    const QString &id() const { return m_id; }
    // Another object (a confirmed creation takes its server id).
    void setId(QString id);
    // Reads the controller's failure again; hidden while there is none.
    void refresh();
    QString text() const;

private:
    QPointer<ZidurezController> m_controller;
    QString m_id;
    MvTextLabel *m_message = nullptr;
    MvButton *m_retry = nullptr;
    MvButton *m_discard = nullptr;
};

} // namespace zidurez
