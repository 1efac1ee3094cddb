#include "app/presentation/ui/zidurez_icon.h"

#include "app/ui/mv_environment.h"
#include "app/ui/mv_tokens.h"

#include <QCache>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace zidurez {

namespace {
const QString kAssetPrefix = QStringLiteral(":/migration/icon-assets/");

// A rendered icon: by name, device size and tint (none: the artwork's own colours).
struct IconKey {
    QString name;
    QSize size;
    bool tinted = false;
    quint64 tint = 0;
    friend bool operator==(const IconKey& a, const IconKey& b) {
        return a.name == b.name && a.size == b.size && a.tinted == b.tinted && a.tint == b.tint;
    }
    friend size_t qHash(const IconKey& key, size_t seed = 0) {
        return qHashMulti(seed, key.name, key.size.width(), key.size.height(), key.tinted, key.tint);
    }
};

// Every row, chip and button paints its icons again on each paint: parsing the artwork each time
// costs more than the rest of a row, so the pictures are kept (bounded by their bytes).
QCache<IconKey, QImage>& iconCache() {
    static QCache<IconKey, QImage> cache(8 * 1024 * 1024);
    return cache;
}
QMutex& iconCacheLock() {
    static QMutex lock;
    return lock;
}

QImage renderIcon(const QString& path, QSize size, std::optional<QColor> color) {
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    if (color) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), *color);
    }
    return image;
}
} // namespace

const QStringList& ZidurezIcon::names() {
    static const QStringList list = {
        "alert-circle", "alert-triangle", "archive", "arrow-down", "arrow-down-to-line", "arrow-left",
        "arrow-left-to-line", "arrow-right", "arrow-right-to-line", "arrow-up", "arrow-up-to-line",
        "bell", "bell-off", "bold", "bug", "calendar", "calendar-check", "calendar-off",
        "chart-no-axes-combined", "check", "check-circle", "check-square", "chevron-down",
        "chevron-left", "chevron-right", "chevron-up", "circle", "clock", "cloud", "cloud-download",
        "cloud-upload", "code", "coins", "columns-3", "copy", "credit-card", "crown", "database", "edit",
        "external-link", "eye", "eye-off", "file-plus", "file-text", "flame", "folder", "folder-plus",
        "git-branch", "grid-2x2", "grip", "grip-vertical", "heading-1", "heading-2", "heading-3",
        "history", "inbox", "info", "italic", "layers", "layout", "layout-dashboard", "lightbulb",
        "list", "list-checks", "list-ordered", "loader-2", "lock", "lock-open", "log-out", "mail-check",
        "mail-warning", "maximize", "menu", "message-square", "minus", "moon", "more-vertical",
        "package", "palette", "panel-left", "pause", "pause-circle", "play", "plus", "plus-circle",
        "quote", "rocket", "rotate-cw", "save", "search", "send", "settings", "shield", "shield-check",
        "sparkles", "square-code", "star", "strikethrough", "sun", "sunset", "tags", "target",
        "terminal", "thumbs-up", "trash", "trash-2", "trending-up", "user", "user-x", "users",
        "workflow", "x", "x-circle", "zap"};
    return list;
}

bool ZidurezIcon::isKnownName(const QString& name) { return names().contains(name); }

QString ZidurezIcon::assetPath(const QString& name) {
    return kAssetPrefix + (isKnownName(name) ? name : QStringLiteral("circle")) + QStringLiteral(".svg");
}

QImage ZidurezIcon::render(const QString& name, QSize size, std::optional<QColor> color) {
    const IconKey key{name, size, color.has_value(), color ? quint64(color->rgba64()) : 0u};
    {
        QMutexLocker locker(&iconCacheLock());
        if (const QImage* kept = iconCache().object(key)) return *kept;
    }
    const QImage image = renderIcon(assetPath(name), size, color);
    // A tint given in another colour model (HSV, HSL, CMYK) is painted as given and not kept under
    // its RGB key, which may not name it exactly.
    if (color && color->toRgb() != *color) return image;
    QMutexLocker locker(&iconCacheLock());
    iconCache().insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
    return image;
}

ZidurezIcon::ZidurezIcon(const QString& name, double size, std::optional<QColor> color,
                         const QString& semanticsLabel, QWidget* parent)
    : QWidget(parent), m_name(name), m_size(size), m_color(color) {
    setObjectName(QStringLiteral("zidurez-icon"));
    setAccessibleName(semanticsLabel);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Made in its place, the icon finds its colour's role in the palette the colour was just taken
    // from, before a theme change can come between.
    findInk();
}

QColor ZidurezIcon::effectiveColor() const {
    if (m_color) return mvInk(this, m_ink, *m_color);
    for (const QWidget* w = this; w; w = w->parentWidget()) {
        const QVariant v = w->property("mvIconColor");
        if (v.isValid()) return v.value<QColor>();
    }
    return ZidurezPalette::of(this).text;
}

void ZidurezIcon::setColor(std::optional<QColor> color) {
    if (m_color == color) return;
    m_color = std::move(color);
    m_ink = MvInk::none;
    m_inkPending = true;
    findInk();
    update();
}

double ZidurezIcon::shownSize() const { return m_size * MvTokens::interfaceScale(this); }

QSize ZidurezIcon::sizeHint() const {
    const int side = static_cast<int>(std::lround(shownSize()));
    return QSize(side, side);
}

bool ZidurezIcon::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Polish) findInk();
    return QWidget::event(event);
}

void ZidurezIcon::findInk() {
    if (!m_inkPending || !m_color) return;
    if (!MvEnvironment::of(this)) {
        // Outside every environment the colour was taken from the fallback palette: its role is read
        // there now. Read later, in a palette a theme fade is passing through, another role can hold
        // the same colour for a frame and the icon would keep that role.
        const MvInk fallback = ZidurezPalette::of(this).inkOf(*m_color);
        if (fallback != MvInk::none) {
            m_inkPending = false;
            m_ink = fallback;
        }
        return;
    }
    m_inkPending = false;
    m_ink = mvInkOf(this, *m_color);
}

void ZidurezIcon::paintEvent(QPaintEvent*) {
    // Polished before it was moved into its place, the icon finds its colour's role at its first paint.
    findInk();
    QPainter painter(this);
    const qreal dpr = devicePixelRatioF();
    const double size = shownSize();
    const QSize px(static_cast<int>(std::lround(size * dpr)), static_cast<int>(std::lround(size * dpr)));
    QImage image = render(m_name, px, effectiveColor());
    image.setDevicePixelRatio(dpr);
    const QPointF origin((width() - size) / 2, (height() - size) / 2);
    painter.drawImage(origin, image);
}

} // namespace zidurez
