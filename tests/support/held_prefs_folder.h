#pragma once

#include "app/core/prefs_file.h"
#include "app/core/shared_completion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace zidurez::test {

// A preference folder inside a temporary directory whose file look-ups can be held back, so that a
// test can act while a holder's read (or write) is under way.
class HeldPrefsFolder : public AppPrefsFolder {
public:
    explicit HeldPrefsFolder(const QString &root) : AppPrefsFolder(root), m_root(root) {}

    void hold() {
        if (!m_held)
            m_gate = SharedCompletion<void>();
        m_held = true;
    }
    // Resumes every held look-up, in the order they began.
    void release() {
        m_held = false;
        SharedCompletion<void> gate = m_gate;
        if (!gate.isCompleted())
            gate.complete();
    }
    int lookups() const { return m_lookups; }

    QString pathOf(const QString &name) const { return m_root + QLatin1Char('/') + name; }
    void put(const QString &name, const QByteArray &bytes) const {
        QDir().mkpath(QFileInfo(pathOf(name)).absolutePath());
        QFile file(pathOf(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
    QByteArray contents(const QString &name) const {
        QFile file(pathOf(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool has(const QString &name) const { return QFileInfo::exists(pathOf(name)); }

    QCoro::Task<std::shared_ptr<PrefsFile>> appPrefsFile(QString name) override {
        ++m_lookups;
        if (m_held) {
            SharedCompletion<void> gate = m_gate;
            co_await gate;
        }
        QCoro::Task<std::shared_ptr<PrefsFile>> located = AppPrefsFolder::appPrefsFile(name);
        std::shared_ptr<PrefsFile> file = co_await std::move(located);
        co_return file;
    }

private:
    QString m_root;
    bool m_held = false;
    int m_lookups = 0;
    SharedCompletion<void> m_gate;
};

} // namespace zidurez::test
