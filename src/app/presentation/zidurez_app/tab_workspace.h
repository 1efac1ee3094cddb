#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace zidurez {

class TaskDocument;
class TaskGroup;
class TaskItem;
class ZidurezController;

// What the tabs read of the signed-in workspace. It notifies `changed` whenever the controller does.
class TabWorkspace : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The signed-in account, none when nobody is signed in.
    virtual std::optional<QString> userId() const = 0;
    // The workspace is loaded (not signing in, loading or failed).
    virtual bool isReady() const = 0;
    virtual qint64 sessionEpoch() const = 0;
    virtual const std::vector<TaskItem> &tasks() const = 0;
    virtual const std::vector<TaskDocument> &documents() const = 0;
    virtual const std::vector<TaskGroup> &groups() const = 0;
    // The server id of a confirmed temporary id, else the id itself.
    virtual QString resolveId(const QString &id) const = 0;
    // A creation the server has not confirmed yet.
    virtual bool isCreatePending(const QString &id) const = 0;

signals:
    void changed();
};

// The workspace of the engine's controller.
class ControllerTabWorkspace : public TabWorkspace {
public:
    explicit ControllerTabWorkspace(ZidurezController &controller, QObject *parent = nullptr);
    std::optional<QString> userId() const override;
    bool isReady() const override;
    qint64 sessionEpoch() const override;
    const std::vector<TaskItem> &tasks() const override;
    const std::vector<TaskDocument> &documents() const override;
    const std::vector<TaskGroup> &groups() const override;
    QString resolveId(const QString &id) const override;
    bool isCreatePending(const QString &id) const override;

private:
    ZidurezController &m_controller;
};

} // namespace zidurez
