#include "app/ui/mv_environment.h"

#include "app/ui/mv_autosave.h"
#include "app/ui/mv_mac_title_strip.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_scroll_bar.h"
#include "app/ui/mv_tokens.h"

#include <QFontDatabase>
#include <QResource>
#include <QVariant>

#include <utility>

namespace zidurez {

namespace {
constexpr const char* kEnvironmentProperty = "zidurezMvEnvironment";
}

MvEnvironment::MvEnvironment(Clock& clock, WindowBridge* bridge, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_palette(zidurezPaletteOrDark(u"dark")),
      m_autosavers(std::make_unique<TextAutosaverRegistry>()),
      m_macWindow(std::make_unique<MvMacWindow>(bridge)) {
    loadFonts();
    mvInstallAccessibility();
    // Owned as a child: the scroll bars of every root installed here.
    new MvScrollBars(this);
}

MvEnvironment::~MvEnvironment() {
    // Nothing comes back into a slot that is going away.
    m_toast.waiting.clear();
    if (m_toast.widget) delete m_toast.widget.data();
    m_toast.timer.reset();
    for (const auto& root : std::as_const(m_roots))
        if (root) root->setProperty(kEnvironmentProperty, QVariant());
}

namespace {

// The nearest widget, from `context` up, that carries an environment, and that environment.
std::pair<const QWidget*, MvEnvironment*> rootWithEnvironment(const QWidget* context) {
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        // The environment is a dynamic property of its roots. Most widgets have none, and looking the
        // name up among a widget's declared properties first costs more than the rest of the walk.
        if (w->dynamicPropertyNames().isEmpty()) continue;
        const QVariant value = w->property(kEnvironmentProperty);
        if (value.isValid()) return {w, qobject_cast<MvEnvironment*>(value.value<QObject*>())};
    }
    return {nullptr, nullptr};
}

} // namespace

MvEnvironment* MvEnvironment::of(const QWidget* context) { return rootWithEnvironment(context).second; }

QWidget* MvEnvironment::overlayOf(QWidget* context) {
    if (!context) return nullptr;
    QWidget* window = context->window();
    if (of(window)) return window;
    return const_cast<QWidget*>(rootWithEnvironment(context).first);
}

void MvEnvironment::install(QWidget* root) {
    if (!root) return;
    root->setProperty(kEnvironmentProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    if (!m_roots.contains(root)) m_roots.append(root);
    if (auto* bars = findChild<MvScrollBars*>(QString(), Qt::FindDirectChildrenOnly)) bars->adoptTree(root);
    root->update();
}

void MvEnvironment::uninstall(QWidget* root) {
    if (!root) return;
    root->setProperty(kEnvironmentProperty, QVariant());
    m_roots.removeAll(root);
}

void MvEnvironment::setPalette(const ZidurezPalette& palette) {
    if (palette == m_palette) return;
    m_palette = palette;
    refreshRoots(false);
}

void MvEnvironment::setReducedMotion(bool reduced) {
    if (reduced == m_reducedMotion) return;
    m_reducedMotion = reduced;
    emit changed();
}

void MvEnvironment::setDesktopPlatform(bool desktop) {
    if (desktop == m_desktop) return;
    m_desktop = desktop;
    refreshRoots(true);
}

void MvEnvironment::refreshRoots(bool sizes) {
    emit changed();
    for (const auto& root : std::as_const(m_roots))
        mvRestyleTree(root, sizes);
}

namespace {

// Adds the font stored at `path` among the resources. A font added by its resource name is copied out
// of the resources whole each time one of its faces is opened (the icon font is a megabyte, the first
// frame opens it and three text faces); one added from the stored bytes is read where it lies.
void addResourceFont(const QString& path) {
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression) {
        const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                                         qsizetype(resource.size()));
        if (QFontDatabase::addApplicationFontFromData(bytes) >= 0) return;
    }
    QFontDatabase::addApplicationFont(path);
}

} // namespace

void MvEnvironment::loadFonts() {
    const QStringList families = QFontDatabase::families();
    if (!families.contains(QStringLiteral("lucide"))) addResourceFont(QStringLiteral(":/fonts/lucide.ttf"));
    if (!families.contains(QStringLiteral("Geist"))) {
        for (const char* file : {":/fonts/Geist-Regular.ttf", ":/fonts/Geist-Medium.ttf",
                                 ":/fonts/Geist-SemiBold.ttf"})
            addResourceFont(QString::fromLatin1(file));
    }
}

} // namespace zidurez
