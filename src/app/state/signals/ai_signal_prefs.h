#pragma once

#include "app/core/prefs_file.h"

#include <QObject>
#include <memory>

namespace zidurez {

// Whether new AI signals that need the user raise a device notification: "ai_signals.json" in the
// application-support folder, {"notify": bool}. One per engine. A switch made before the file was
// read wins over the file and is written as soon as the read ends.
class AiSignalPrefs : public QObject {
    Q_OBJECT
public:
    static constexpr const char *fileName = "ai_signals.json";

    explicit AiSignalPrefs(std::shared_ptr<PrefsFolder> folder, QObject *parent = nullptr);

    // The first call reads the file; every later call waits for that same read.
    QCoro::Task<> load();
    bool loaded() const { return m_file.isLoaded(); }

    bool notify() const { return m_notify; }
    void setNotify(bool value);

    // Completes when every save asked for so far has ended.
    QCoro::Task<> settled();

signals:
    void changed();

private:
    void apply(const Json &value);

    bool m_notify = true;
    std::shared_ptr<PrefsFolder> m_folder;
    PrefsHolderFile m_file;
};

} // namespace zidurez
