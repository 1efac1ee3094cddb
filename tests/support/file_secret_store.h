#pragma once

// A secret store whose entries outlive the process, as the platform keychain's do: the tests that
// kill a process and start again from its folder keep the store's keys here.

#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/platform/secure_secret_store.h"

#include <QFile>
#include <QSaveFile>

namespace zidurez::test {

// The platform keychain outlives the process; this one keeps its entries in a file for the same reason.
class FileSecretStore : public SecureSecretStore {
public:
    explicit FileSecretStore(QString path) : m_path(std::move(path)) {}

    QCoro::Task<std::optional<QString>> read(QString name) override {
        const Json all = load();
        if (!all.contains(name.toStdString())) co_return std::nullopt;
        co_return jsonString(all[name.toStdString()]);
    }
    QCoro::Task<> write(QString name, QString value) override {
        Json all = load();
        all[name.toStdString()] = value;
        save(all);
        co_return;
    }
    QCoro::Task<> remove(QString name) override {
        Json all = load();
        all.erase(name.toStdString());
        save(all);
        co_return;
    }

private:
    Json load() const {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly)) return Json::object();
        return parseJson(file.readAll());
    }
    void save(const Json &all) const {
        QSaveFile file(m_path);
        if (!file.open(QIODevice::WriteOnly)) throw IoError(QStringLiteral("secrets"));
        file.write(jsonBytes(all));
        if (!file.commit()) throw IoError(QStringLiteral("secrets"));
    }
    QString m_path;
};

} // namespace zidurez::test
