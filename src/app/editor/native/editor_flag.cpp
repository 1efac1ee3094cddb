/*
 * Settles which editor to use from a stored choice laid over a default worked out from the package
 * and the distribution. The first load starts one detached run, and later calls wait for its
 * completion; run fills in the default, reads the file, emits changed and then releases the
 * waiters. A set call changes the value in memory before it touches the file, so readers never
 * wait for the disk. The flag can be looked up only while it is a direct child of the design
 * environment.
 */
#include "app/editor/native/editor_flag.h"

#include "app/core/detach.h"
#include "app/core/json.h"
#include "app/core/prefs_file.h"
#include "app/core/shared_completion.h"
#include "app/data/app_update_sources.h"
#include "app/platform/mac_updater.h"
#include "app/ui/mv_environment.h"

#include "zidurez_build_config.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

namespace zidurez {

namespace {

const char *const kObjectName = "native-editor-flag";

// The version built into the program stands in when the application object has none.
std::optional<NativeEditorFlag::PackageInfo> runningPackage() {
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty()) version = QString::fromUtf8(build::kVersion);
    return NativeEditorFlag::PackageInfo{QGuiApplication::desktopFileName(), version};
}

} // namespace

// Held by both the flag and the running load, so waiters can be released even if the flag is
// destroyed meanwhile.
struct NativeEditorFlag::Loading {
    SharedCompletion<void> done;
};

// "1.4.0-dev+12" is cut at the plus sign to "1.4.0-dev" before parsing. The name's ending is
// tested here only when that version does not parse.
bool isDevelopmentPackage(const QString &name, const QString &version) {
    const qsizetype plus = version.indexOf(u'+');
    const QString bare = plus < 0 ? version : version.left(plus);
    const std::optional<BuildVersion> build = BuildVersion::from(QString(), bare, name);
    return build ? build->development : name.trimmed().endsWith(QLatin1String(".dev"));
}

NativeEditorFlag::NativeEditorFlag(std::shared_ptr<PrefsFolder> folder, ReadPackage readPackage,
                                   std::optional<bool> storeBuild, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_readPackage(std::move(readPackage)),
      m_configuredStore(storeBuild) {
    // This name is the key that the lookup through the environment searches for.
    setObjectName(QString::fromLatin1(kObjectName));
    if (!m_readPackage) m_readPackage = runningPackage;
}

NativeEditorFlag::~NativeEditorFlag() = default;

NativeEditorFlag *NativeEditorFlag::of(const QWidget *context) {
    MvEnvironment *env = MvEnvironment::of(context);
    if (!env) return nullptr;
    return env->findChild<NativeEditorFlag *>(QString::fromLatin1(kObjectName), Qt::FindDirectChildrenOnly);
}

// As the Qt parent, the environment also takes over deleting the flag.
void NativeEditorFlag::attachTo(QObject *environment) { setParent(environment); }

// Until the load has run both build flags are false, so without a choice this answers false.
bool NativeEditorFlag::enabled() const {
    if (m_choice) return *m_choice;
    return buildDefault();
}

QCoro::Task<> NativeEditorFlag::load() {
    if (!m_loading) {
        m_loading = std::make_shared<Loading>();
        // The load is static and gets a guarded pointer, so it may outlive the flag.
        detach(run(QPointer<NativeEditorFlag>(this), m_folder, m_loading));
    }
    // The copy lives in this coroutine, so the wait itself does not depend on the flag staying
    // alive.
    const SharedCompletion<void> done = m_loading->done;
    co_await done;
}

QCoro::Task<> NativeEditorFlag::run(QPointer<NativeEditorFlag> self, std::shared_ptr<PrefsFolder> folder,
                                    std::shared_ptr<Loading> loading) {
    if (self) {
        self->m_storeBuild = self->m_configuredStore.value_or(buildDistribution() == ZidurezDistribution::store);
        std::optional<PackageInfo> package;
        try {
            package = self->m_readPackage();
        } catch (...) {
            package.reset();
        }
        // A package reader that throws or returns nothing counts as not a development build.
        self->m_devBuild = package && isDevelopmentPackage(package->name, package->version);
    }
    std::optional<bool> choice;
    if (folder) {
        try {
            auto reading = readPrefsJson(folder, QString::fromLatin1(fileName));
            const std::optional<Json> value = co_await std::move(reading);
            if (value && value->is_object()) {
                const auto found = value->find("enabled");
                // A value of another type, such as the string "true", is ignored and leaves no
                // choice.
                if (found != value->end() && found->is_boolean()) choice = found->get<bool>();
            }
        } catch (...) {
            // An unreadable or malformed file means no choice.
            choice.reset();
        }
    }
    // Tested again because the flag may have been destroyed during the file read.
    if (self) {
        // A choice made while the file was being read wins over the file.
        if (!self->m_loaded && !self->m_choice) self->m_choice = choice;
        self->m_loaded = true;
        emit self->changed();
    }
    // Reached with or without the flag, since waiters would otherwise hang.
    loading->done.complete();
}

QCoro::Task<> NativeEditorFlag::set(std::optional<bool> value) {
    // Setting the current value again neither emits nor writes.
    if (value == m_choice) co_return;
    m_choice = value;
    emit changed();
    // From here on only locals are used, so the write does not need the flag to survive the wait.
    std::shared_ptr<PrefsFolder> folder = m_folder;
    if (!folder) co_return;
    const QString name = QString::fromLatin1(fileName);
    if (!value) {
        auto removing = deletePrefsFile(folder, name);
        co_await std::move(removing);
        co_return;
    }
    const bool stored = *value;
    auto writing = savePrefsJson(folder, name, [stored]() -> std::optional<Json> { return Json{{"enabled", stored}}; });
    co_await std::move(writing);
}

} // namespace zidurez
