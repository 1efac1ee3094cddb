#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zidurez {

class PrefsFolder;

// The device's choice between the native editor (true) and the web editor (false), one per engine.
// The user's choice lives in "editor_flag.json" as {"enabled": boolean} and exists only while it
// differs from the build's default; without it, development builds use the native editor and
// other builds use it only when they are store builds.
class NativeEditorFlag : public QObject {
    Q_OBJECT
public:
    static constexpr const char *fileName = "editor_flag.json";

    // What the application package says of itself.
    struct PackageInfo {
        QString name;
        QString version;
    };
    using ReadPackage = std::function<std::optional<PackageInfo>()>;

    // `readPackage` none: the running application's; `storeBuild` none: the build's distribution.
    explicit NativeEditorFlag(std::shared_ptr<PrefsFolder> folder, ReadPackage readPackage = {},
                              std::optional<bool> storeBuild = std::nullopt, QObject *parent = nullptr);
    ~NativeEditorFlag() override;

    // The flag of the engine `context` belongs to, or null outside an engine's design kit.
    static NativeEditorFlag *of(const QWidget *context);
    // Hangs the flag on the engine's design environment so `of` finds it.
    void attachTo(QObject *environment);

    bool enabled() const;
    // The build's default, what `enabled` answers without a stored choice.
    bool buildDefault() const { return m_devBuild || m_storeBuild; }
    bool devBuild() const { return m_devBuild; }
    bool storeBuild() const { return m_storeBuild; }
    std::optional<bool> choice() const { return m_choice; }
    bool isLoaded() const { return m_loaded; }

    // Reads the package and the file once; every call waits for that same load. Never throws.
    QCoro::Task<> load();
    // Stores the choice (none deletes the file); the new value applies at once even when writing
    // fails. Never throws.
    QCoro::Task<> set(std::optional<bool> value);

signals:
    void changed();

private:
    struct Loading;
    static QCoro::Task<> run(QPointer<NativeEditorFlag> self, std::shared_ptr<PrefsFolder> folder,
                             std::shared_ptr<Loading> loading);

    std::shared_ptr<PrefsFolder> m_folder;
    ReadPackage m_readPackage;
    std::optional<bool> m_configuredStore;
    bool m_devBuild = false;
    bool m_storeBuild = false;
    std::optional<bool> m_choice;
    bool m_loaded = false;
    std::shared_ptr<Loading> m_loading;
};

// Whether a package name and version mark a development build (".dev" at the end of the name, or
// "-dev" at the end of the version before any "+build").
bool isDevelopmentPackage(const QString &name, const QString &version);

} // namespace zidurez
