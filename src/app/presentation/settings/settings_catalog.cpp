/*
 * Builds the Statuses and Connections sections of the settings, with the icon, colour and category
 * tables the first one draws on. In StatusesSettingsPanel, refresh() reads the controller's own
 * statuses, sorts those of the chosen category and binds one StatusRow to each; what the user does
 * in a row or in a StatusAppearancePicker goes back to the panel, which asks the controller for
 * the change and leaves the shown data alone until the next refresh(). A single m_picker id says
 * which picker is open, a row's or the new-status form's, so opening one closes the other.
 * Controller calls are coroutines, and what runs after a wait reaches the panel through a
 * QPointer, since it may be gone by then. ConnectionsSettingsPanel owns a calendar controller that
 * its card borrows, which fixes the order of teardown.
 */
#include "app/presentation/settings/settings_catalog.h"

#include "app/core/detach.h"
#include "app/data/fixture_repository.h"
#include "app/models/structure.h"
#include "app/platform/external_links.h"
#include "app/presentation/calendar/google_calendar_settings.h"
#include "app/presentation/settings/mcp_connections_settings.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/state/calendar/google_calendar.h"
#include "app/state/account/platform_sign_in.h"
#include "engine/engine.h"
#include "app/presentation/account/onboarding/onboarding_connect_ai.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_bare_scroll.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_reorder.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_wrap_layout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zidurez {

namespace {

// Given to the picker for a status that has no colour, and the starting colour of a new pending
// status. It equals the first swatch, so a picker opened with it has that swatch ringed.
const QString kDefaultColor = QStringLiteral("#7C3AED");
// Drawn by StatusTile and shown as current in the picker when a status has no icon; createStep()
// also puts the new-status form back to it after a successful creation.
const QString kDefaultIcon = QStringLiteral("circle");

// `label` holds the English source text, only marked for extraction by QT_TRANSLATE_NOOP. It is
// translated at lookup, so the table can be a plain constant built before any translator is
// installed.
struct IconLabel {
    const char *name;
    const char *label;
};

// One label per icon of the catalogue. "plus-circle" says "Add" like "plus" but reads otherwise in
// Spanish, so it has a context of its own.
const IconLabel kIconLabels[] = {
    {"alert-circle", QT_TRANSLATE_NOOP("StatusIcons", "Alert")},
    {"alert-triangle", QT_TRANSLATE_NOOP("StatusIcons", "Warning")},
    {"archive", QT_TRANSLATE_NOOP("StatusIcons", "Archive")},
    {"arrow-down", QT_TRANSLATE_NOOP("StatusIcons", "Down")},
    {"arrow-down-to-line", QT_TRANSLATE_NOOP("StatusIcons", "Last")},
    {"arrow-left", QT_TRANSLATE_NOOP("StatusIcons", "Left")},
    {"arrow-left-to-line", QT_TRANSLATE_NOOP("StatusIcons", "Go to start")},
    {"arrow-right", QT_TRANSLATE_NOOP("StatusIcons", "Right")},
    {"arrow-right-to-line", QT_TRANSLATE_NOOP("StatusIcons", "Go to end")},
    {"arrow-up", QT_TRANSLATE_NOOP("StatusIcons", "Up")},
    {"arrow-up-to-line", QT_TRANSLATE_NOOP("StatusIcons", "First")},
    {"bell", QT_TRANSLATE_NOOP("StatusIcons", "Reminder")},
    {"bell-off", QT_TRANSLATE_NOOP("StatusIcons", "Mute")},
    {"bold", QT_TRANSLATE_NOOP("StatusIcons", "Bold")},
    {"bug", QT_TRANSLATE_NOOP("StatusIcons", "Bug")},
    {"calendar", QT_TRANSLATE_NOOP("StatusIcons", "Calendar")},
    {"calendar-check", QT_TRANSLATE_NOOP("StatusIcons", "Confirmed date")},
    {"calendar-off", QT_TRANSLATE_NOOP("StatusIcons", "No date")},
    {"chart-no-axes-combined", QT_TRANSLATE_NOOP("StatusIcons", "Performance")},
    {"check", QT_TRANSLATE_NOOP("StatusIcons", "Done")},
    {"check-circle", QT_TRANSLATE_NOOP("StatusIcons", "Completed")},
    {"check-square", QT_TRANSLATE_NOOP("StatusIcons", "Checkbox")},
    {"chevron-down", QT_TRANSLATE_NOOP("StatusIcons", "Show more")},
    {"chevron-left", QT_TRANSLATE_NOOP("StatusIcons", "Previous")},
    {"chevron-right", QT_TRANSLATE_NOOP("StatusIcons", "Next")},
    {"chevron-up", QT_TRANSLATE_NOOP("StatusIcons", "Show less")},
    {"circle", QT_TRANSLATE_NOOP("StatusIcons", "Pending")},
    {"clock", QT_TRANSLATE_NOOP("StatusIcons", "Time")},
    {"cloud", QT_TRANSLATE_NOOP("StatusIcons", "Cloud")},
    {"cloud-download", QT_TRANSLATE_NOOP("StatusIcons", "Download")},
    {"cloud-upload", QT_TRANSLATE_NOOP("StatusIcons", "Upload")},
    {"code", QT_TRANSLATE_NOOP("StatusIcons", "Code")},
    {"coins", QT_TRANSLATE_NOOP("StatusIcons", "Coins")},
    {"columns-3", QT_TRANSLATE_NOOP("StatusIcons", "Columns")},
    {"copy", QT_TRANSLATE_NOOP("StatusIcons", "Copy")},
    {"credit-card", QT_TRANSLATE_NOOP("StatusIcons", "Payment")},
    {"crown", QT_TRANSLATE_NOOP("StatusIcons", "Crown")},
    {"database", QT_TRANSLATE_NOOP("StatusIcons", "Database")},
    {"edit", QT_TRANSLATE_NOOP("StatusIcons", "Edit")},
    {"external-link", QT_TRANSLATE_NOOP("StatusIcons", "External link")},
    {"eye", QT_TRANSLATE_NOOP("StatusIcons", "Review")},
    {"eye-off", QT_TRANSLATE_NOOP("StatusIcons", "Hidden")},
    {"file-plus", QT_TRANSLATE_NOOP("StatusIcons", "New file")},
    {"file-text", QT_TRANSLATE_NOOP("StatusIcons", "Document")},
    {"flame", QT_TRANSLATE_NOOP("StatusIcons", "Fire")},
    {"folder", QT_TRANSLATE_NOOP("StatusIcons", "Folder")},
    {"folder-plus", QT_TRANSLATE_NOOP("StatusIcons", "New folder")},
    {"git-branch", QT_TRANSLATE_NOOP("StatusIcons", "Branch")},
    {"grid-2x2", QT_TRANSLATE_NOOP("StatusIcons", "Board")},
    {"grip", QT_TRANSLATE_NOOP("StatusIcons", "Grip")},
    {"grip-vertical", QT_TRANSLATE_NOOP("StatusIcons", "Vertical grip")},
    {"heading-1", QT_TRANSLATE_NOOP("StatusIcons", "Heading 1")},
    {"heading-2", QT_TRANSLATE_NOOP("StatusIcons", "Heading 2")},
    {"heading-3", QT_TRANSLATE_NOOP("StatusIcons", "Heading 3")},
    {"history", QT_TRANSLATE_NOOP("StatusIcons", "History")},
    {"inbox", QT_TRANSLATE_NOOP("StatusIcons", "Inbox")},
    {"info", QT_TRANSLATE_NOOP("StatusIcons", "Information")},
    {"italic", QT_TRANSLATE_NOOP("StatusIcons", "Italic")},
    {"layers", QT_TRANSLATE_NOOP("StatusIcons", "Layers")},
    {"layout", QT_TRANSLATE_NOOP("StatusIcons", "Layout")},
    {"layout-dashboard", QT_TRANSLATE_NOOP("StatusIcons", "Dashboard")},
    {"lightbulb", QT_TRANSLATE_NOOP("StatusIcons", "Idea")},
    {"list", QT_TRANSLATE_NOOP("StatusIcons", "List")},
    {"list-checks", QT_TRANSLATE_NOOP("StatusIcons", "Checklist")},
    {"list-ordered", QT_TRANSLATE_NOOP("StatusIcons", "Numbered list")},
    {"loader-2", QT_TRANSLATE_NOOP("StatusIcons", "Loading")},
    {"lock", QT_TRANSLATE_NOOP("StatusIcons", "Locked")},
    {"lock-open", QT_TRANSLATE_NOOP("StatusIcons", "Unlocked")},
    {"log-out", QT_TRANSLATE_NOOP("StatusIcons", "Sign out")},
    {"mail-check", QT_TRANSLATE_NOOP("StatusIcons", "Confirmed email")},
    {"mail-warning", QT_TRANSLATE_NOOP("StatusIcons", "Pending email")},
    {"maximize", QT_TRANSLATE_NOOP("StatusIcons", "Maximize")},
    {"menu", QT_TRANSLATE_NOOP("StatusIcons", "Menu")},
    {"message-square", QT_TRANSLATE_NOOP("StatusIcons", "Message")},
    {"minus", QT_TRANSLATE_NOOP("StatusIcons", "Minus")},
    {"moon", QT_TRANSLATE_NOOP("StatusIcons", "Moon")},
    {"more-vertical", QT_TRANSLATE_NOOP("StatusIcons", "More")},
    {"package", QT_TRANSLATE_NOOP("StatusIcons", "Delivery")},
    {"palette", QT_TRANSLATE_NOOP("StatusIcons", "Colors")},
    {"panel-left", QT_TRANSLATE_NOOP("StatusIcons", "Side panel")},
    {"pause", QT_TRANSLATE_NOOP("StatusIcons", "Pause")},
    {"pause-circle", QT_TRANSLATE_NOOP("StatusIcons", "On hold")},
    {"play", QT_TRANSLATE_NOOP("StatusIcons", "Start")},
    {"plus", QT_TRANSLATE_NOOP("StatusIcons", "Add")},
    {"plus-circle", QT_TRANSLATE_NOOP("StatusIconsAlt", "Add")},
    {"quote", QT_TRANSLATE_NOOP("StatusIcons", "Quote")},
    {"rocket", QT_TRANSLATE_NOOP("StatusIcons", "Launch")},
    {"rotate-cw", QT_TRANSLATE_NOOP("StatusIcons", "In progress")},
    {"save", QT_TRANSLATE_NOOP("StatusIcons", "Save")},
    {"search", QT_TRANSLATE_NOOP("StatusIcons", "Search")},
    {"send", QT_TRANSLATE_NOOP("StatusIcons", "Send")},
    {"settings", QT_TRANSLATE_NOOP("StatusIcons", "Settings")},
    {"shield", QT_TRANSLATE_NOOP("StatusIcons", "Security")},
    {"shield-check", QT_TRANSLATE_NOOP("StatusIcons", "Verified")},
    {"sparkles", QT_TRANSLATE_NOOP("StatusIcons", "Artificial intelligence")},
    {"square-code", QT_TRANSLATE_NOOP("StatusIcons", "Programming")},
    {"star", QT_TRANSLATE_NOOP("StatusIcons", "Star")},
    {"strikethrough", QT_TRANSLATE_NOOP("StatusIcons", "Strikethrough")},
    {"sun", QT_TRANSLATE_NOOP("StatusIcons", "Sun")},
    {"sunset", QT_TRANSLATE_NOOP("StatusIcons", "Sunset")},
    {"tags", QT_TRANSLATE_NOOP("StatusIcons", "Tags")},
    {"target", QT_TRANSLATE_NOOP("StatusIcons", "Target")},
    {"terminal", QT_TRANSLATE_NOOP("StatusIcons", "Console")},
    {"thumbs-up", QT_TRANSLATE_NOOP("StatusIcons", "Approved")},
    {"trash", QT_TRANSLATE_NOOP("StatusIcons", "Trash")},
    {"trash-2", QT_TRANSLATE_NOOP("StatusIcons", "Delete")},
    {"trending-up", QT_TRANSLATE_NOOP("StatusIcons", "Growth")},
    {"user", QT_TRANSLATE_NOOP("StatusIcons", "Person")},
    {"user-x", QT_TRANSLATE_NOOP("StatusIcons", "Unassigned")},
    {"users", QT_TRANSLATE_NOOP("StatusIcons", "Team")},
    {"workflow", QT_TRANSLATE_NOOP("StatusIcons", "Workflow")},
    {"x", QT_TRANSLATE_NOOP("StatusIcons", "Close")},
    {"x-circle", QT_TRANSLATE_NOOP("StatusIcons", "Canceled")},
    {"zap", QT_TRANSLATE_NOOP("StatusIcons", "Energy")},
};

// The colour is written with its "#" and upper-case digits, and statusSwatchLabel() compares it
// exactly, so a new entry has to keep that form to be found by the same text.
struct Swatch {
    const char *color;
    const char *label;
};

// The order here is the order of the circles in the picker. Each colour also ends up in its
// button's object name, which refreshMarks() reads back to find the current one.
const Swatch kSwatches[] = {
    {"#7C3AED", QT_TRANSLATE_NOOP("SettingsCatalog", "Purple")},   {"#A78BFA", QT_TRANSLATE_NOOP("SettingsCatalog", "Lavender")},
    {"#C084FC", QT_TRANSLATE_NOOP("SettingsCatalog", "Lilac")},    {"#EC4899", QT_TRANSLATE_NOOP("SettingsCatalog", "Pink")},
    {"#EF4444", QT_TRANSLATE_NOOP("SettingsCatalog", "Red")},      {"#F97316", QT_TRANSLATE_NOOP("SettingsCatalog", "Orange")},
    {"#F59E0B", QT_TRANSLATE_NOOP("SettingsCatalog", "Amber")},    {"#EAB308", QT_TRANSLATE_NOOP("SettingsCatalog", "Yellow")},
    {"#34D399", QT_TRANSLATE_NOOP("SettingsCatalog", "Green")},    {"#14B8A6", QT_TRANSLATE_NOOP("SettingsCatalog", "Teal")},
    {"#38BDF8", QT_TRANSLATE_NOOP("SettingsCatalog", "Sky blue")}, {"#60A5FA", QT_TRANSLATE_NOOP("SettingsCatalog", "Blue")},
    {"#6366F1", QT_TRANSLATE_NOOP("SettingsCatalog", "Indigo")},   {"#94A3B8", QT_TRANSLATE_NOOP("SettingsCatalog", "Gray")},
};

// The category ids, in the order of the segments. They are compared as text with
// CustomStatus::category(), so they must stay equal to what the statuses carry; the visible names
// come from statusCategoryLabel().
const char *const kCategories[] = {"pending", "in_progress", "completed"};

// The colour that selectCategory() puts in the new-status form: blue for in progress, green for
// completed, the default for the rest. All three are in kSwatches, so one circle is ringed when
// the form's picker opens.
QString categoryColor(const QString &category) {
    if (category == QLatin1String("in_progress")) return QStringLiteral("#60A5FA");
    if (category == QLatin1String("completed")) return QStringLiteral("#34D399");
    return kDefaultColor;
}

// For texts taken from a table, where the source is not a literal at the call. The entry must have
// been marked with this same "SettingsCatalog" context, or the lookup finds no translation and
// returns the English source.
QString trCatalog(const char *source) { return QCoreApplication::translate("SettingsCatalog", source); }

} // namespace

// ---- catalogue -----------------------------------------------------------------------------------

std::optional<QString> statusIconLabel(const QString &name) {
    for (const IconLabel &entry : kIconLabels) {
        if (name != QLatin1String(entry.name)) continue;
        // The table does not record the context an entry was marked with, so the exception is
        // repeated here. Another icon with a context of its own needs both its entry and this line
        // changed.
        const char *context = name == QLatin1String("plus-circle") ? "StatusIconsAlt" : "StatusIcons";
        return QCoreApplication::translate(context, entry.label);
    }
    return std::nullopt;
}

// The comparison is exact and case-sensitive: "#7C3AED" gives "Purple", while "#7c3aed" or a
// colour outside the table falls through to "Gray". StatusSwatch passes only colours taken from
// statusSwatches(), which are found.
QString statusSwatchLabel(const QString &color) {
    for (const Swatch &swatch : kSwatches)
        if (color == QLatin1String(swatch.color)) return trCatalog(swatch.label);
    return QCoreApplication::translate("SettingsCatalog", "Gray");
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid and the picker can loop over it directly.
const QStringList &statusSwatches() {
    static const QStringList list = [] {
        QStringList out;
        for (const Swatch &swatch : kSwatches) out << QString::fromLatin1(swatch.color);
        return out;
    }();
    return list;
}

// Reads a stored colour text without ever failing: no text, or text that is not six hex digits,
// gives the caller's fallback. That lets the paint code use whatever a status carries.
QColor statusHex(const std::optional<QString> &text, const QColor &fallback) {
    if (!text) return fallback;
    QString rest = *text;
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    // One "#" is dropped before the test, so "#7C3AED" and "7C3AED" read alike. submitHex() is
    // stricter and wants the "#" from the user.
    if (hash >= 0) rest.remove(hash, 1);
    // Anchored at both ends, so short forms such as "#FFF" and eight-digit ones with alpha are
    // refused and do not get read as some other colour.
    static const QRegularExpression six(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (!six.match(rest).hasMatch()) return fallback;
    bool ok = false;
    const uint value = rest.toUInt(&ok, 16);
    if (!ok) return fallback;
    // Each shift brings one byte to the bottom: 0x7C3AED gives red 0x7C (124), green 0x3A (58) and
    // blue 0xED (237). The colour is fully opaque; the translucent tints are made by the painters.
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

// Whatever is not one of the first two ids reads "Completed", so a further category needs a branch
// here as well as a place in kCategories.
QString statusCategoryLabel(const QString &category) {
    if (category == QLatin1String("pending")) return QCoreApplication::translate("SettingsCatalog", "Pending");
    if (category == QLatin1String("in_progress")) return QCoreApplication::translate("SettingsCatalog", "In progress");
    return QCoreApplication::translate("SettingsCatalog", "Completed");
}

// Returns the names of the icons whose label or name contains the query, in the order of
// ZidurezIcon::names(). With the English labels, "Time" finds "clock" through its label and
// "clock" finds it through its name.
QStringList matchingStatusIcons(const QString &query) {
    // The query goes through the same folding as the text it is compared with; folding only one
    // side would lose matches. Trimming makes a query of spaces count as empty, which matches
    // every icon.
    const QString folded = FixtureZidurezRepository::_fold(query.trimmed());
    QStringList out;
    for (const QString &name : ZidurezIcon::names()) {
        // The space keeps the end of the label and the start of the name from running together
        // into a word that is in neither. An icon without a label is searched by its name alone.
        const QString haystack = FixtureZidurezRepository::_fold(statusIconLabel(name).value_or(QString()) + QLatin1Char(' ') + name);
        if (folded.isEmpty() || haystack.contains(folded)) out << name;
    }
    return out;
}

// ---- the drawn pieces ----------------------------------------------------------------------------

// A status's tile: its colour at 14 % behind its icon tinted in the colour.
class StatusTile : public QWidget {
public:
    explicit StatusTile(int size, QWidget *parent = nullptr) : QWidget(parent), m_size(size) {
        setFixedSize(size, size);
        // Presses go through the tile to the widget under it, as the tile is only a picture.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void set(const std::optional<QString> &color, const std::optional<QString> &icon) {
        // bind() and refreshNewForm() call this at every refresh, so unchanged values return
        // before the picture is dropped and a repaint asked for.
        if (color == m_color && icon == m_icon) return;
        m_color = color;
        m_icon = icon;
        // paintEvent() compares only the colour of the cached picture. If the icon alone changes,
        // nothing but this reset makes it draw the new one.
        m_image = QImage();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Resolved while painting and not in set(), so a tile without a readable colour takes the
        // accent of the palette in force and follows a change of theme.
        const QColor color = statusHex(m_color, ZidurezPalette::of(this).accent);
        p.setPen(Qt::NoPen);
        p.setBrush(mvWithOpacity(color, 0.14));
        p.drawRoundedRect(QRectF(rect()), 7, 7);
        // Rounded down to whole pixels: a 28-px tile gets a 16-px icon (16.24) and a 30-px one a
        // 17-px icon (17.4). The halves in the drawing offset below centre the odd remainder: (30
        // - 17) / 2 = 6.5.
        const int glyph = int(m_size * 0.58);
        const qreal dpr = devicePixelRatioF();
        if (m_image.isNull() || m_imageColor != color) {
            // Rendered in device pixels and then tagged with the ratio, so it is sharp and still
            // measures `glyph` logical pixels: at a ratio of 2 a 16-px icon is a 32-px image drawn
            // 16 wide.
            m_image = ZidurezIcon::render(m_icon.value_or(kDefaultIcon), QSize(int(glyph * dpr), int(glyph * dpr)), color);
            m_image.setDevicePixelRatio(dpr);
            m_imageColor = color;
        }
        p.drawImage(QPointF((m_size - glyph) / 2.0, (m_size - glyph) / 2.0), m_image);
    }

private:
    int m_size;
    std::optional<QString> m_color;
    std::optional<QString> m_icon;
    // The rendered icon, kept between paints. A null image means "render again", and m_imageColor
    // tells which colour it was made for.
    QImage m_image;
    QColor m_imageColor;
};

// A swatch: a 24-px circle, ringed when it is the current colour.
class StatusSwatch : public MvPressable {
public:
    StatusSwatch(const QString &color, QWidget *parent) : MvPressable(parent), m_color(color) {
        // The name is data as well as a label: refreshMarks() cuts off the 14 characters of
        // "status-swatch-" to get the digits back. Changing the prefix means changing that number.
        setObjectName(QStringLiteral("status-swatch-") + color.mid(1));
        setFixedSize(28, 28);
        setSemanticsLabel(statusSwatchLabel(color));
        setToolTip(statusSwatchLabel(color));
        setCursorShape(Qt::PointingHandCursor);
    }
    void setCurrent(bool current) {
        // refreshMarks() calls this on all the swatches at each change, so only the one losing the
        // ring and the one gaining it are repainted.
        if (current == m_current) return;
        m_current = current;
        update();
    }
    bool isCurrent() const { return m_current; }

protected:
    void paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) override {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF dot = QRectF(rect.center() - QPointF(12, 12), QSizeF(24, 24));
        p.setPen(Qt::NoPen);
        p.setBrush(statusHex(m_color, Qt::gray));
        // The current circle shrinks by 3 px on each side, from 24 to 18, to make room for its
        // ring.
        p.drawEllipse(dot.adjusted(m_current ? 3 : 0, m_current ? 3 : 0, m_current ? -3 : 0, m_current ? -3 : 0));
        if (m_current) {
            p.setPen(QPen(ZidurezPalette::of(this).text, 2));
            p.setBrush(Qt::NoBrush);
            // The outline is 22 px across with a 2-px pen, so it covers the band from 20 to 24 px.
            // That leaves a 1-px gap around the 18-px disc, and the ring ends where an unmarked
            // circle does.
            p.drawEllipse(dot.adjusted(1, 1, -1, -1));
        }
        mvFocusRing(p, rect, 14, state.focusVisible);
    }

private:
    QString m_color;
    bool m_current = false;
};

// An icon of the grid: 34 px, the current one tinted on its colour at 16 %.
class StatusIconTile : public MvPressable {
public:
    StatusIconTile(const QString &name, QWidget *parent) : MvPressable(parent), m_name(name), m_fill(this) {
        setObjectName(QStringLiteral("status-icon-") + name);
        setFixedSize(34, 34);
        // An icon that is in the catalogue but not in kIconLabels still gets a tooltip and a
        // spoken label, namely its raw name.
        const QString label = statusIconLabel(name).value_or(name);
        setSemanticsLabel(label);
        setToolTip(label);
        setCursorShape(Qt::PointingHandCursor);
    }
    QString name() const { return m_name; }
    // The colour is passed to every tile, current or not, so a new status colour gives the whole
    // grid a repaint while a new icon alone touches two tiles.
    void setMark(bool current, const QColor &color) {
        if (current == m_current && color == m_color) return;
        m_current = current;
        m_color = color;
        m_image = QImage();
        update();
    }
    bool isCurrent() const { return m_current; }

protected:
    void paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) override {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The mark wins over hovering: the current tile keeps its tint under the pointer, and only
        // the others show the hover colour.
        const QColor target = m_current ? mvWithOpacity(m_color, 0.16) : state.hovered ? palette.hover : QColor(Qt::transparent);
        // The target is handed to the animation at each paint and the returned colour is what gets
        // drawn, so setMark() and a hover change have no animation of their own to start.
        const QColor fill = m_fill.resolve(target, MvMotion::d(this, std::chrono::milliseconds(150)), MvCurve::easeInOut);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(rect, 6, 6);
        const QColor ink = m_current ? m_color : palette.textSecondary;
        const qreal dpr = devicePixelRatioF();
        // The ink is compared as well, because the secondary text colour of an unmarked tile
        // changes with the theme without setMark() being called.
        if (m_image.isNull() || m_imageInk != ink) {
            m_image = ZidurezIcon::render(m_name, QSize(int(18 * dpr), int(18 * dpr)), ink);
            m_image.setDevicePixelRatio(dpr);
            m_imageInk = ink;
        }
        p.drawImage(QPointF(rect.center().x() - 9, rect.center().y() - 9), m_image);
        mvFocusRing(p, rect, 6, state.focusVisible);
    }

private:
    QString m_name;
    bool m_current = false;
    QColor m_color;
    QImage m_image;
    QColor m_imageInk;
    MvColorAnim m_fill;
};

// ---- picker --------------------------------------------------------------------------------------

StatusAppearancePicker::StatusAppearancePicker(const QString &color, const QString &icon, OnChange onChange,
                                               std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_color(color), m_icon(icon), m_onChange(std::move(onChange)) {
    setObjectName(QStringLiteral("status-appearance-picker"));
    // Both text controllers are made before the fields whose options refer to them. The picker
    // keeps them so that setCurrent(), setSearch() and submitHex() can change the text from
    // outside the fields.
    m_hexText = new MvTextController(color, this);
    m_searchText = new MvTextController(QString(), this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(new SettingsText(QCoreApplication::translate("SettingsCatalog", "Icon and color"),
                                          MvText::label(QColor()), SettingsInk::text, 1, header), 1);
    auto *close = new MvIconButton(MvGlyphs::close, header);
    close->setObjectName(QStringLiteral("status-picker-close"));
    close->setTooltip(QCoreApplication::translate("SettingsCatalog", "Close appearance picker"));
    close->setButtonSize(28);
    // The callback may be empty. The picker does not close itself: the owner decides, and in both
    // uses here that is togglePicker() with the id the picker was opened for.
    close->setOnPressed([onClose] { if (onClose) onClose(); });
    headerRow->addWidget(close);
    column->addWidget(header);

    column->addWidget(new SettingsText(QCoreApplication::translate("SettingsCatalog", "Color"), MvText::caption(QColor(), 500),
                                       SettingsInk::secondary, 1, this));
    auto *swatches = new QWidget(this);
    auto *wrap = new MvWrapLayout(swatches, 4, 4);
    // The callbacks below hold the picker weakly, so one that fires after it is gone does nothing.
    QPointer<StatusAppearancePicker> self(this);
    for (const QString &swatch : statusSwatches()) {
        auto *button = new StatusSwatch(swatch, swatches);
        // A pick reports only the part it changes, the colour here and the icon in the grid below,
        // with nullopt for the other. The ring does not move yet; it does when the owner answers
        // with setCurrent().
        button->setOnTap([self, swatch] { if (self && self->m_onChange) self->m_onChange(swatch, std::nullopt); });
        wrap->addWidget(button);
        m_swatches << button;
    }
    column->addWidget(swatches);

    auto *custom = new QWidget(this);
    auto *customRow = new QHBoxLayout(custom);
    customRow->setContentsMargins(0, 0, 0, 0);
    customRow->setSpacing(8);
    m_dot = new MvColorDot(QColor(), 14, custom);
    customRow->addWidget(m_dot, 0, Qt::AlignVCenter);
    MvTextFieldOptions hexOptions;
    hexOptions.controller = m_hexText;
    hexOptions.label = QCoreApplication::translate("SettingsCatalog", "Custom color");
    hexOptions.hint.emplace(QStringLiteral("#7C3AED"));
    hexOptions.onSubmitted = [self](const QString &text) { if (self) self->submitHex(text); };
    m_hex = new MvTextField(hexOptions, custom);
    m_hex->setObjectName(QStringLiteral("status-hex-field"));
    m_hex->setMaximumWidth(200);
    customRow->addWidget(m_hex);
    customRow->addStretch(1);
    column->addWidget(custom);

    column->addWidget(new SettingsText(QCoreApplication::translate("SettingsCatalog", "Icon"), MvText::caption(QColor(), 500),
                                       SettingsInk::secondary, 1, this));
    MvTextFieldOptions searchOptions;
    searchOptions.controller = m_searchText;
    searchOptions.hint.emplace(QCoreApplication::translate("SettingsCatalog", "Search: idea, team, time…"));
    searchOptions.prefix = new ZidurezIcon(QStringLiteral("search"), 14);
    // The text is already in the controller when this runs. setSearch() sees that and goes
    // straight to filtering.
    searchOptions.onChanged = [self](const QString &text) { if (self) self->setSearch(text); };
    auto *search = new MvTextField(searchOptions, this);
    search->setObjectName(QStringLiteral("status-icon-search"));
    column->addWidget(search);
    MvTextStyle countStyle = MvText::caption(QColor());
    m_count = new SettingsText(QString(), countStyle, SettingsInk::faint, 1, this);
    m_count->setObjectName(QStringLiteral("status-icon-count"));
    column->addWidget(m_count);

    auto *scroll = new QScrollArea(this);
    mvMakeBareScroll(scroll, QStringLiteral("status-icon-grid"));
    scroll->setWidgetResizable(true);
    // Enough for four rows of 34-px tiles with 4-px gaps (4 × 38 = 152) and 28 px of a fifth; the
    // rest is reached by scrolling.
    scroll->setMaximumHeight(180);
    auto *grid = new QWidget();
    auto *gridWrap = new MvWrapLayout(grid, 4, 4);
    // All the tiles are built once, and a search only shows or hides them. They therefore keep
    // their rendered pictures and their marks while the user types.
    for (const QString &name : ZidurezIcon::names()) {
        auto *tile = new StatusIconTile(name, grid);
        tile->setOnTap([self, name] { if (self && self->m_onChange) self->m_onChange(std::nullopt, name); });
        gridWrap->addWidget(tile);
        m_tiles << tile;
    }
    // The scroll area becomes the owner of the grid, which was made without a parent for that
    // reason.
    scroll->setWidget(grid);
    // Has to follow setWidget(), because QScrollArea turns on the background fill of the widget it
    // is given.
    mvClearScrollBackground(scroll);
    column->addWidget(scroll);
    m_none = new SettingsText(QCoreApplication::translate("SettingsCatalog", "We couldn't find that icon. Try another name."),
                              MvText::small(QColor()), SettingsInk::secondary, 0, this);
    m_none->setObjectName(QStringLiteral("status-icon-none"));
    column->addWidget(m_none);
    // These two come last because they use the count, the empty message, the colour dot, the
    // swatches and the tiles made above. Until applySearch() runs, m_shown is empty and the count
    // has no text.
    applySearch();
    refreshMarks();
}

StatusAppearancePicker::~StatusAppearancePicker() = default;

// The way in for the owner's values, called after a pick and at each refresh. It reports nothing
// back through m_onChange, so owner and picker cannot call each other in a loop.
void StatusAppearancePicker::setCurrent(const QString &color, const QString &icon) {
    // The hex field is rewritten only when the colour really changed. A refresh for another
    // reason, such as a new icon, leaves a half-typed code in place.
    if (color != m_color) {
        m_color = color;
        if (m_hexText->text() != color) m_hexText->setText(color);
    }
    m_icon = icon;
    refreshMarks();
}

void StatusAppearancePicker::setSearch(const QString &text) {
    // Serves both typing and a call from outside. The test stops the field's own text from being
    // written back into it at each keystroke.
    if (m_searchText->text() != text) m_searchText->setText(text);
    applySearch();
}

QString StatusAppearancePicker::countText() const {
    // Reads m_shown, so it is right only after the filter has run; applySearch() fills the list
    // before it asks for this text.
    return QCoreApplication::translate("SettingsCatalog", "%1 of %2 icons").arg(m_shown.size()).arg(ZidurezIcon::names().size());
}

void StatusAppearancePicker::applySearch() {
    m_shown = matchingStatusIcons(m_searchText->text());
    // A set, because each tile asks once whether it is shown and a search through the list would
    // repeat the walk for every tile.
    const QSet<QString> shown(m_shown.begin(), m_shown.end());
    for (StatusIconTile *tile : std::as_const(m_tiles)) tile->setVisible(shown.contains(tile->name()));
    m_count->setTextIfChanged(countText());
    m_none->setVisible(m_shown.isEmpty());
}

void StatusAppearancePicker::submitHex(const QString &text) {
    // The whole text must be "#" and six digits: "#7C3AED" is taken, "7C3AED" and "#FFF" are not.
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    const QString trimmed = text.trimmed();
    if (hex.match(trimmed).hasMatch()) {
        // Sent in the case it was typed in, so "#7c3aed" travels in lower case. refreshMarks()
        // allows for that by comparing both sides in lower case.
        if (m_onChange) m_onChange(trimmed, std::nullopt);
        return;
    }
    // A refused text is replaced by the colour still in force, so the field does not go on showing
    // something that was never applied.
    m_hexText->setText(m_color);
}

void StatusAppearancePicker::refreshMarks() {
    // The tiles and the dot get a resolved colour and not the stored text, so an unreadable one
    // shows as the accent here just as it does in StatusTile.
    const QColor color = statusHex(m_color, ZidurezPalette::of(this).accent);
    m_dot->setColor(color);
    // The digits are compared without the "#": for "#7c3aed" both sides become "7c3aed" and the
    // first circle is ringed. A custom colour, or one stored without its "#", rings none.
    for (StatusSwatch *swatch : std::as_const(m_swatches))
        swatch->setCurrent(swatch->objectName().mid(14).toLower() == m_color.mid(1).toLower() && m_color.startsWith(QLatin1Char('#')));
    for (StatusIconTile *tile : std::as_const(m_tiles)) tile->setMark(tile->name() == m_icon, color);
}

void StatusAppearancePicker::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ZidurezPalette::of(this).surfaceAlt);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

// ---- a status row --------------------------------------------------------------------------------

// One status: drag handle (or the default marker), tile, name, the actions and, when open, its picker.
class StatusRow : public SettingsListRow {
public:
    static constexpr int kOneLineFrom = 420;

    // The row is made for one status id and keeps it. What may change later, such as name, colour,
    // place and open picker, comes through bind(), which refresh() calls right after construction.
    StatusRow(StatusesSettingsPanel *panel, const CustomStatus &status)
        : m_panel(panel), m_id(status.id()), m_status(status), m_opening(this), m_lift(this) {
        setObjectName(QStringLiteral("status-row-") + status.id());
        // Settled for the life of the row, since the widgets differ: a default status has a fixed
        // label, no drag handle and no delete button. When a status changes kind, refresh() makes
        // a new row.
        m_default = status.isDefault();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 6, 0, 6);
        column->setSpacing(6);
        m_line = new QWidget(this);
        m_lineRow = new QHBoxLayout(m_line);
        m_lineRow->setContentsMargins(0, 0, 0, 0);
        m_lineRow->setSpacing(8);
        if (m_default) {
            m_lineRow->addWidget(new SettingsGlyph(MvGlyph{0xE0EB}, 14, SettingsInk::faint, m_line));
        } else {
            m_handle = new SettingsGlyph(MvGlyph{0xE0EB}, 16, SettingsInk::secondary, m_line);
            m_handle->setObjectName(QStringLiteral("status-handle-") + m_id);
            // The handle has to receive the mouse itself; if it let events through, the filter
            // installed below would see no press.
            m_handle->setAttribute(Qt::WA_TransparentForMouseEvents, false);
            m_handle->setCursor(Qt::OpenHandCursor);
            m_handle->setToolTip(QCoreApplication::translate("SettingsCatalog", "Drag to reorder"));
            // The panel watches the handle and not the row, because placing a dropped row needs
            // the positions of its neighbours and the shown order, which only the panel has.
            m_handle->installEventFilter(panel);
            m_lineRow->addWidget(m_handle);
        }
        m_tile = new StatusTile(28, m_line);
        m_lineRow->addWidget(m_tile);
        if (m_default) {
            m_nameText = new SettingsText(status.name(), MvText::body(QColor()), SettingsInk::text, 1, m_line);
            m_lineRow->addWidget(m_nameText, 0, Qt::AlignVCenter);
            auto *tag = new SettingsText(QCoreApplication::translate("SettingsCatalog", "Default"), MvText::caption(QColor()),
                                         SettingsInk::faint, 1, m_line);
            m_lineRow->addWidget(tag, 1, Qt::AlignVCenter);
        } else {
            m_nameController = new MvTextController(status.name(), this);
            MvTextFieldOptions options;
            options.controller = m_nameController;
            options.bare = true;
            QPointer<StatusRow> self(this);
            options.onSubmitted = [self](const QString &) { if (self) self->commit(); };
            m_name = new MvTextField(options, m_line);
            m_name->setObjectName(QStringLiteral("status-name-") + m_id);
            // Losing the focus saves the name just as Enter does. The filter goes on the inner
            // editor because that is the widget that gets the focus events.
            if (QWidget *editor = m_name->editor()) editor->installEventFilter(this);
            m_lineRow->addWidget(m_name, 1);
        }
        m_actions = new QWidget(this);
        auto *actions = new QHBoxLayout(m_actions);
        actions->setContentsMargins(0, 0, 0, 0);
        actions->setSpacing(2);
        // The button callbacks hold the panel weakly and the id by value, so they do not depend on
        // the status object the row was built from.
        QPointer<StatusesSettingsPanel> owner(panel);
        const QString id = m_id;
        m_appearance = new MvIconButton(MvGlyph{0xE29A}, m_actions);
        m_appearance->setChild(new ZidurezIcon(QStringLiteral("palette"), 16));
        m_appearance->setObjectName(QStringLiteral("status-appearance-") + id);
        m_appearance->setOnPressed([owner, id] { if (owner) owner->togglePicker(id); });
        m_up = new MvIconButton(MvGlyph{0xE070}, m_actions);
        m_up->setObjectName(QStringLiteral("status-up-") + id);
        m_up->setOnPressed([owner, id] { if (owner) owner->move(id, -1); });
        m_down = new MvIconButton(MvGlyph{0xE06D}, m_actions);
        m_down->setObjectName(QStringLiteral("status-down-") + id);
        m_down->setOnPressed([owner, id] { if (owner) owner->move(id, 1); });
        actions->addWidget(m_appearance);
        actions->addWidget(m_up);
        actions->addWidget(m_down);
        if (!m_default) {
            m_delete = new MvIconButton(MvGlyphs::trash, m_actions);
            m_delete->setObjectName(QStringLiteral("status-delete-") + id);
            m_delete->setTone(MvTone::danger);
            // m_status is read when the button is pressed, so the question names the status as
            // last bound. remove() takes its own copy, which outlasts the row while the question
            // is open.
            m_delete->setOnPressed([owner, this] { if (owner) detach(owner->remove(m_status)); });
            actions->addWidget(m_delete);
        }
        m_lineRow->addWidget(m_actions);
        column->addWidget(m_line);
        // An empty, closed reveal holds the place under the line until bind() swaps in one with a
        // picker.
        m_reveal = new MvSliverReveal(nullptr, 0, this);
        column->addWidget(m_reveal);
        // Steps go to whichever reveal is current. bind() deletes and replaces it, so the pointer
        // is looked up at each step and tested, not captured.
        m_opening.onStep = [this] { if (m_reveal) m_reveal->setFactor(m_opening.value()); };
    }

    bool isDefault() const { return m_default; }

    // Brings the row in line with its status: texts, tile, buttons and picker. `index` and `count`
    // are the place in the shown list and its length, and must be fresh, since they decide the
    // separator and the arrows.
    void bind(const CustomStatus &status, int index, int count, bool pickerOpen) {
        m_status = status;
        setFirst(index == 0);
        m_tile->set(status.color(), status.icon());
        const QString name = status.name();
        if (m_nameText) m_nameText->setTextIfChanged(name);
        // A name being typed is left alone: a refresh caused by something else must not replace it
        // under the cursor. commit() settles it when the field loses the focus.
        if (m_name && !m_name->hasFieldFocus() && m_nameController->text() != name) m_nameController->setText(name);
        m_appearance->setTooltip(QCoreApplication::translate("SettingsCatalog", "Icon and color for %1").arg(name));
        m_up->setTooltip(QCoreApplication::translate("SettingsCatalog", "Move %1 up").arg(name));
        m_down->setTooltip(QCoreApplication::translate("SettingsCatalog", "Move %1 down").arg(name));
        if (m_delete) m_delete->setTooltip(QCoreApplication::translate("SettingsCatalog", "Delete %1").arg(name));
        m_up->setActionEnabled(!m_default && index > 0);
        // The first row cannot go up nor the last one down: with three rows, index 2 fails 2 < 2.
        // A default status has both arrows off, in line with the refusal in reorder().
        m_down->setActionEnabled(!m_default && index < count - 1);
        const QString color = status.color().value_or(kDefaultColor);
        const QString icon = status.icon().value_or(kDefaultIcon);
        // The picker exists only while it is open. Later refreshes with it open skip this branch,
        // so its search text and scroll position are kept.
        if (pickerOpen && !m_picker) {
            QPointer<StatusesSettingsPanel> owner(m_panel);
            const QString id = m_id;
            m_picker = new StatusAppearancePicker(
                color, icon,
                [owner, id](std::optional<QString> c, std::optional<QString> i) { if (owner) owner->changeAppearance(id, c, i); },
                [owner, id] { if (owner) owner->togglePicker(id); });
            delete m_reveal;
            m_reveal = new MvSliverReveal(m_picker, 0, this);
            static_cast<QVBoxLayout *>(layout())->addWidget(m_reveal);
            // The picker opens with the kit's standard size animation.
            m_opening.jumpTo(0);
            m_opening.animateTo(1, MvMotion::d(this), MvCurve::easeInOut);
            // The fresh reveal takes the animation's present value at once and does not wait for
            // the first step.
            m_reveal->setFactor(m_opening.value());
        } else if (!pickerOpen && m_picker) {
            // Closing is not animated: the reveal that held the picker is deleted and an empty one
            // at 0 takes its place.
            m_picker = nullptr;
            delete m_reveal;
            m_reveal = new MvSliverReveal(nullptr, 0, this);
            static_cast<QVBoxLayout *>(layout())->addWidget(m_reveal);
        }
        // A pick in the picker only asks the panel for a change; this call is what moves the ring
        // and the tint, once the changed status is bound.
        if (m_picker) m_picker->setCurrent(color, icon);
        placeActions();
    }

    // Commits the name field: blank puts the name back, a changed name is sent, an equal one is not.
    void commit() {
        // A default status has a plain label and no name controller, so there is nothing to
        // commit.
        if (!m_nameController) return;
        const QString trimmed = m_nameController->text().trimmed();
        if (trimmed.isEmpty()) {
            m_nameController->setText(m_status.name());
            return;
        }
        // Compared with the status as last bound, so just passing through the field sends nothing.
        // The trimmed text is sent: "  Doing " goes out as "Doing".
        if (trimmed != m_status.name() && m_panel) m_panel->rename(m_id, trimmed);
    }

    StatusAppearancePicker *picker() const { return m_picker; }

    // Lifted while dragged: drawn on the surface with a shadow that grows in as it rises.
    void setLifted(bool lifted) {
        if (lifted == m_lifted) return;
        m_lifted = lifted;
        // Only the rise is animated. On the drop the value jumps to 0, so the next drag starts its
        // shadow from nothing.
        if (lifted) m_lift.animateTo(1, MvMotion::d(this), MvCurve::easeOut);
        else m_lift.jumpTo(0);
        update();
    }
    bool isLifted() const { return m_lifted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Only watched, not consumed: the event goes on to the base class and the editor, which
        // still need it to drop the cursor and the focus marks.
        if (m_name && watched == m_name->editor() && event->type() == QEvent::FocusOut) commit();
        return SettingsListRow::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent *event) override {
        SettingsListRow::resizeEvent(event);
        placeActions();
    }
    // A row being dragged is drawn lifted on the surface with a shadow.
    void paintEvent(QPaintEvent *event) override {
        if (!m_lifted) {
            SettingsListRow::paintEvent(event);
            return;
        }
        QPainter p(this);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        // The plate is drawn a little inside the row, with the most room (3 px) at the bottom
        // where the shadow falls; outside the row's own rectangle nothing could be painted.
        const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -3);
        const double lift = m_lift.value();
        // Opacity, offset and size all scale with the lift. Halfway up in the light theme that is
        // an opacity of 0.07, an offset of 1 px and a size of 4.
        mvPaintShadows(p, box, 8, {MvShadow{mvWithOpacity(QColor(0, 0, 0), (palette.isDark ? 0.4 : 0.14) * lift),
                                            QPointF(0, 2 * lift), 8 * lift, 0}});
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette.surface);
        p.drawRoundedRect(box, 8, 8);
    }

private:
    // On one line from 420 px; narrower, the actions go to a second line, right-aligned.
    void placeActions() {
        const bool oneLine = width() >= kOneLineFrom;
        auto *column = static_cast<QVBoxLayout *>(layout());
        // The layout itself is asked where the buttons are, so there is no flag to keep in step,
        // and a call that changes nothing costs only this lookup. That matters as each resize and
        // each bind() comes here.
        const bool inLine = m_lineRow->indexOf(m_actions) >= 0;
        if (oneLine && !inLine) {
            column->removeWidget(m_actions);
            m_lineRow->addWidget(m_actions);
        } else if (!oneLine && inLine) {
            m_lineRow->removeWidget(m_actions);
            // Position 1 is between the name line (0) and the reveal, so an open picker stays
            // below the buttons.
            column->insertWidget(1, m_actions, 0, Qt::AlignRight);
        }
    }

    QPointer<StatusesSettingsPanel> m_panel;
    QString m_id;
    // The status as last bound; commit() compares the typed name with it and goes back to its name
    // when the field is left blank.
    CustomStatus m_status;
    bool m_default = false;
    QWidget *m_line;
    QHBoxLayout *m_lineRow;
    QWidget *m_handle = nullptr;
    StatusTile *m_tile;
    SettingsText *m_nameText = nullptr;
    MvTextField *m_name = nullptr;
    // Set only for a row with an editable name, as are m_name, m_handle and m_delete. Code that
    // uses one of them tests it first, because a default row leaves it null.
    MvTextController *m_nameController = nullptr;
    QWidget *m_actions;
    MvIconButton *m_appearance;
    MvIconButton *m_up;
    MvIconButton *m_down;
    MvIconButton *m_delete = nullptr;
    // Weak, as are the picker below and the animation's use of it, because bind() deletes and
    // replaces these widgets while the row lives on.
    QPointer<MvSliverReveal> m_reveal;
    QPointer<StatusAppearancePicker> m_picker;
    MvValueAnim m_opening;
    bool m_lifted = false;
    MvValueAnim m_lift;

    // The panel's eventFilter() reads m_handle and m_id directly to recognise a drag.
    friend class StatusesSettingsPanel;
};

// ---- the section ---------------------------------------------------------------------------------

StatusesSettingsPanel::StatusesSettingsPanel(ZidurezController *controller, QWidget *parent)
    : SettingsPanel(parent), m_controller(controller) {
    setObjectName(QStringLiteral("settings-statuses"));
    auto *column = settingsColumn(this);
    column->addWidget(new SettingsHeading(QCoreApplication::translate("SettingsCatalog", "Statuses"),
                                          QCoreApplication::translate("SettingsCatalog", "Shape your workflow stages to the way you work."),
                                          this));
    m_segments = new MvSegmentedBase(this);
    m_segments->setObjectName(QStringLiteral("status-categories"));
    QPointer<StatusesSettingsPanel> self(this);
    // Each segment carries its category id as a variant, so the choice does not depend on the
    // translated label or on the count in it.
    m_segments->setOnChangedVariant([self](const QVariant &v) { if (self) self->selectCategory(v.toString()); });
    column->addWidget(m_segments, 0, Qt::AlignLeft);

    m_listCard = new SettingsCard(QString(), QString(), this);
    m_listCard->setObjectName(QStringLiteral("status-list"));
    m_empty = new SettingsText(QCoreApplication::translate("SettingsCatalog", "Create your first status in this category."),
                               MvText::small(QColor()), SettingsInk::secondary, 0);
    m_empty->setObjectName(QStringLiteral("status-empty"));
    m_empty->setContentsMargins(0, 10, 0, 10);
    m_listCard->addChild(m_empty);
    m_rows = new MvAnimatedColumn(false);
    // While a row is dragged its position belongs to the pointer. The predicate reads m_dragId,
    // which eventFilter() sets on the press and clears on the release.
    m_rows->setSuppress([self] { return self && self->m_dragId.has_value(); });
    m_listCard->addChild(m_rows);
    column->addWidget(m_listCard);

    m_newCard = new SettingsCard(QCoreApplication::translate("SettingsCatalog", "New status"), QString(), this);
    m_newCard->setObjectName(QStringLiteral("status-new"));
    auto *form = new QWidget();
    auto *formRow = new QHBoxLayout(form);
    formRow->setContentsMargins(0, 4, 0, 4);
    formRow->setSpacing(8);
    m_newTile = new StatusTile(30, form);
    formRow->addWidget(m_newTile);
    m_newNameText = new MvTextController(QString(), this);
    MvTextFieldOptions nameOptions;
    nameOptions.controller = m_newNameText;
    nameOptions.hint.emplace(QCoreApplication::translate("SettingsCatalog", "Status name"));
    // Enter comes here whatever the state of the Add button, so create() checks for a blank name
    // and a running creation itself.
    nameOptions.onSubmitted = [self](const QString &) { if (self) detach(self->create()); };
    m_newName = new MvTextField(nameOptions, form);
    // Each change of the name decides anew whether Add has an action, including the clearing that
    // createStep() does after a success.
    connect(m_newNameText, &MvTextController::changed, this, &StatusesSettingsPanel::refreshNewForm);
    m_newName->setObjectName(QStringLiteral("status-new-name"));
    formRow->addWidget(m_newName, 1);
    auto *appearance = new MvButton(QCoreApplication::translate("SettingsCatalog", "Icon and color"), form);
    appearance->setObjectName(QStringLiteral("status-new-appearance"));
    appearance->setVariant(MvButtonVariant::secondary);
    appearance->setOnPressed([self] { if (self) self->togglePicker(QString::fromLatin1(kNewPicker)); });
    formRow->addWidget(appearance);
    m_add = new MvButton(QCoreApplication::translate("SettingsCatalog", "Add"), form);
    m_add->setObjectName(QStringLiteral("status-add"));
    formRow->addWidget(m_add);
    m_newCard->addChild(form);
    // A closed placeholder that fixes where the form's picker goes; replaceNewReveal() later
    // exchanges it in the same place.
    m_newReveal = new MvSliverReveal(nullptr, 0);
    m_newCard->addChild(m_newReveal);
    column->addWidget(m_newCard);
    column->addStretch(1);

    QList<MvSegmentedBase::Option> options;
    // The segments start with empty labels. refresh() finds that they differ and puts in the names
    // with their counts; without a controller it returns early and the ids alone are in place.
    for (const char *category : kCategories) options.append({QVariant(QString::fromLatin1(category)), QString(), std::nullopt});
    m_segments->setOptions(options);
    refresh();
}

StatusesSettingsPanel::~StatusesSettingsPanel() = default;

// Returns copies, so the list stays valid if the controller changes its own while rows are being
// bound. Without a controller it is empty.
std::vector<CustomStatus> StatusesSettingsPanel::inCategory(const QString &category) const {
    std::vector<CustomStatus> list;
    if (!m_controller) return list;
    for (const CustomStatus &status : m_controller->ownStatuses())
        if (status.category() == category) list.push_back(status);
    // By order, then by name where two orders are equal, as the name test is only reached then.
    // Statuses equal in both keep the controller's sequence, so the rows do not swap between
    // refreshes.
    std::stable_sort(list.begin(), list.end(), [](const CustomStatus &a, const CustomStatus &b) {
        if (a.order() != b.order()) return a.order() < b.order();
        return a.name() < b.name();
    });
    return list;
}

// Safe to call after any change of m_category, m_picker or the controller's data: it works
// everything out again from those three and keeps no difference to apply.
void StatusesSettingsPanel::refresh() {
    if (!m_controller) return;
    // Segments with their counts.
    QList<MvSegmentedBase::Option> options;
    for (const char *category : kCategories) {
        const QString id = QString::fromLatin1(category);
        // Gives for example "Pending · 3". The count is part of the label, which is why adding or
        // deleting a status changes the segments too.
        options.append({QVariant(id), statusCategoryLabel(id) + QStringLiteral(" · ") + QString::number(inCategory(id).size()),
                        std::nullopt});
    }
    // The options are set again only when a label or the number of segments differs, so an
    // ordinary refresh leaves the segment widgets as they are.
    bool sameLabels = m_segments->segmentCount() == int(options.size());
    for (int i = 0; sameLabels && i < options.size(); ++i) sameLabels = m_segments->segmentAt(i)->label() == options[i].label;
    if (!sameLabels) m_segments->setOptions(options);
    m_segments->setSelectedVariant(QVariant(m_category));

    const std::vector<CustomStatus> shown = inCategory(m_category);
    m_listCard->setTitle(statusCategoryLabel(m_category));
    m_listCard->setSubtitle(shown.size() == 1 ? QCoreApplication::translate("SettingsCatalog", "1 status")
                                              : QCoreApplication::translate("SettingsCatalog", "%1 statuses").arg(shown.size()));
    m_empty->setVisible(shown.empty());
    // An open picker whose status is no longer in this list, deleted or moved elsewhere, is
    // closed, or the id would keep a picker reserved that no row can show. The form's own id is
    // not a status and is left alone.
    if (m_picker && *m_picker != QLatin1String(kNewPicker)) {
        const bool present = std::any_of(shown.begin(), shown.end(), [&](const CustomStatus &s) { return s.id() == *m_picker; });
        if (!present) m_picker.reset();
    }
    QList<MvKeyedWidget> children;
    QHash<QString, QPointer<StatusRow>> kept;
    // Rebuilt in the same sequence as the rows, so a position in it is a row's place. move(),
    // reorder() and the drop code rely on that.
    m_shownIds.clear();
    for (size_t i = 0; i < shown.size(); ++i) {
        const CustomStatus &status = shown[i];
        // Rows are found again by id and reused, which keeps the focus, a half-typed name and an
        // open picker across a refresh. Building them anew would lose all three.
        StatusRow *row = m_rowWidgets.value(status.id());
        if (row && row->isDefault() != status.isDefault()) row = nullptr; // a row of the other kind
        if (!row) row = new StatusRow(this, status);
        // m_picker is optional, and an empty one equals no id, so with nothing open every row is
        // bound closed.
        row->bind(status, int(i), int(shown.size()), m_picker == status.id());
        kept.insert(status.id(), row);
        m_shownIds << status.id();
        children << MvKeyedWidget{status.id(), row};
    }
    // The new table replaces the old one whole, so ids that are gone are forgotten. Its entries
    // are weak pointers and turn null when a row is deleted.
    m_rowWidgets = kept;
    m_rows->setChildren(children);
    m_rows->setVisible(!children.isEmpty());
    refreshNewForm();
}

// Runs on its own as well as from refresh(), because typing or picking for a status that does not
// exist yet changes only this card and not the list.
void StatusesSettingsPanel::refreshNewForm() {
    m_newCard->setSubtitle(statusCategoryLabel(m_category));
    m_newTile->set(m_newColor, m_newIcon);
    m_add->setBusy(m_creating);
    QPointer<StatusesSettingsPanel> self(this);
    const bool can = !m_newNameText->text().trimmed().isEmpty();
    // Set anew each time, since the action depends on the name: a blank one leaves the button with
    // no action at all.
    m_add->setOnPressed(can ? std::function<void()>([self] { if (self) detach(self->create()); }) : std::function<void()>());
    const bool open = m_picker == QLatin1String(kNewPicker);
    if (open && !m_newPicker) {
        m_newPicker = new StatusAppearancePicker(
            m_newColor, m_newIcon,
            [self](std::optional<QString> color, std::optional<QString> icon) {
                if (!self) return;
                // Nothing is sent: the pick is kept in the panel until the status is created. The
                // refresh after it comes back to setCurrent() below, which marks the choice.
                if (color) self->m_newColor = *color;
                if (icon) self->m_newIcon = *icon;
                self->refreshNewForm();
            },
            [self] { if (self) self->togglePicker(QString::fromLatin1(kNewPicker)); });
        // Built at 1, so this picker is fully open at once, unlike the one in a row, which grows
        // from 0.
        replaceNewReveal(new MvSliverReveal(m_newPicker, 1));
    } else if (!open && m_newPicker) {
        m_newPicker = nullptr;
        replaceNewReveal(new MvSliverReveal(nullptr, 0));
    }
    if (m_newPicker) m_newPicker->setCurrent(m_newColor, m_newIcon);
}

void StatusesSettingsPanel::replaceNewReveal(MvSliverReveal *reveal) {
    // replaceWidget() hands back the layout item of the old widget, which then belongs to the
    // caller, hence the delete. It does not delete the widget, so the line after this does.
    delete m_newCard->childLayout()->replaceWidget(m_newReveal, reveal);
    delete m_newReveal;
    m_newReveal = reveal;
}

void StatusesSettingsPanel::selectCategory(const QString &category) {
    m_category = category;
    m_picker.reset();
    // The form takes the colour of the new category and drops one picked before; its icon and the
    // typed name stay.
    m_newColor = categoryColor(category);
    refresh();
}

void StatusesSettingsPanel::togglePicker(const QString &which) {
    // The same id again closes the picker; another id moves it, so the row that had it is bound
    // closed and the new one open in the same refresh.
    if (m_picker == which) m_picker.reset();
    else m_picker = which;
    refresh();
}

QCoro::Task<> StatusesSettingsPanel::create() {
    const QString name = m_newNameText->text();
    // A second Enter or click while a creation is under way is dropped here, so one name cannot be
    // sent twice.
    if (name.trimmed().isEmpty() || m_creating || !m_controller) co_return;
    // Set before the call starts, so the refresh after it already shows the button busy.
    m_creating = true;
    refreshNewForm();
    // Category, colour, icon and name are copied now. Switching category or picking again while
    // the call runs does not alter what is being created, and the step works through its arguments
    // and not through `this`.
    auto step = createStep(QPointer<StatusesSettingsPanel>(this), m_category, m_newColor, m_newIcon, name);
    co_await std::move(step);
}

QCoro::Task<> StatusesSettingsPanel::createStep(QPointer<StatusesSettingsPanel> self, QString category, QString color,
                                                QString icon, QString name) {
    QPointer<ZidurezController> controller = self->m_controller;
    auto run = controller->createCustomStatus(category, color, icon, name);
    const bool ok = co_await std::move(run);
    // The settings may have been closed during the wait. Nothing of the panel may be touched
    // before this test.
    if (!self) co_return;
    // Cleared on failure too, or the form would stay busy and refuse further attempts.
    self->m_creating = false;
    // Only a success empties the form. After a failure the name, the icon and the open picker are
    // still there to try again.
    if (ok) {
        self->m_newNameText->setText(QString());
        self->m_newIcon = kDefaultIcon;
        // Closes the form's picker only; one the user opened in a row meanwhile stays open.
        if (self->m_picker == QLatin1String(kNewPicker)) self->m_picker.reset();
    }
    self->refresh();
}

QCoro::Task<> StatusesSettingsPanel::remove(CustomStatus status) {
    QPointer<StatusesSettingsPanel> self(this);
    MvConfirmOptions options;
    options.destructive = true;
    const QString quoted = QLatin1Char('"') + status.name() + QLatin1Char('"');
    auto ask = showMvConfirm(this, [quoted] {
        return MvConfirmTexts{QCoreApplication::translate("SettingsCatalog", "Delete %1").arg(quoted),
                              QCoreApplication::translate("SettingsCatalog",
                                                          "Tasks with this status will go back to the base status of their category."),
                              QCoreApplication::translate("SettingsCatalog", "Delete"),
                              QCoreApplication::translate("SettingsCatalog", "Cancel")};
    }, options);
    const bool confirmed = co_await std::move(ask);
    // The panel can disappear while the question is open, so it is tested along with the answer,
    // and before its controller is reached.
    if (!confirmed || !self || !self->m_controller) co_return;
    if (self->m_picker == status.id()) self->m_picker.reset();
    // The row is not removed here. It goes at the refresh() that no longer finds the status, so a
    // refused deletion leaves the list as it was.
    auto run = self->m_controller->deleteCustomStatus(status.id());
    co_await std::move(run);
}

// Steps a row by `delta` places, -1 for up. An id not shown gives -1 and is ignored, and a step
// past either end is refused by reorder(). The name hides QWidget::move() within this class.
void StatusesSettingsPanel::move(const QString &id, int delta) {
    const qsizetype from = m_shownIds.indexOf(id);
    if (from < 0) return;
    reorder(int(from), int(from) + delta);
}

// `to` is the place in the finished list, as with QList::move(): in A, B, C, moving 0 to 2 gives
// B, C, A. Equal or out-of-range places are ignored, so callers need not check them.
void StatusesSettingsPanel::reorder(int from, int to) {
    if (!m_controller || from == to || from < 0 || from >= m_shownIds.size() || to < 0 || to >= m_shownIds.size()) return;
    StatusRow *row = m_rowWidgets.value(m_shownIds.at(from));
    // A default status keeps its place whatever the caller, also when the request does not come
    // from its buttons or a drag.
    if (!row || row->isDefault()) return;
    QStringList ids = m_shownIds;
    // Done on a copy: m_shownIds goes on describing the rows on screen until refresh() shows the
    // order the controller holds.
    ids.move(from, to);
    detach(m_controller->reorderCustomStatuses(m_category, ids));
}

void StatusesSettingsPanel::rename(const QString &id, const QString &name) {
    if (m_controller) detach(m_controller->updateCustomStatus(id, name));
}

void StatusesSettingsPanel::changeAppearance(const QString &id, std::optional<QString> color, std::optional<QString> icon) {
    // Passes on only what was picked, a colour or an icon. The name is left as nullopt, just as
    // rename() gives only the name.
    if (m_controller) detach(m_controller->updateCustomStatus(id, std::nullopt, color, icon));
}

bool StatusesSettingsPanel::eventFilter(QObject *watched, QEvent *event) {
    // Dragging starts only from a row's handle; the drop index counts the rows above the drop point.
    auto *handle = qobject_cast<QWidget *>(watched);
    StatusRow *row = nullptr;
    // Climbs from the watched widget to the row around it. If the watched object is not a widget
    // the loop does not run, `row` stays null and the event goes to the base class.
    for (QWidget *w = handle; w && !row; w = w->parentWidget()) row = dynamic_cast<StatusRow *>(w);
    if (!row || row->m_handle != handle) return SettingsPanel::eventFilter(watched, event);
    const bool pointer = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
                         || event->type() == QEvent::MouseButtonRelease;
    if (!pointer) return SettingsPanel::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        m_dragId = row->m_id;
        // Kept in screen coordinates, because the handle moves with its row: a position relative
        // to the handle would shift with every step of the drag.
        m_dragFrom = mouse->globalPosition().toPoint();
        m_dragRest = row->pos();
        // Siblings are painted in stacking order, so without this the row would slide under the
        // ones after it.
        row->raise();
        row->setLifted(true);
        handle->setCursor(Qt::ClosedHandCursor);
        // Consumed, so that the press does not reach the row. Qt goes on sending the moves to the
        // pressed handle until the release, even when the pointer leaves it.
        return true;
    }
    // The lifted row follows the pointer up and down, over the rows it passes.
    if (event->type() == QEvent::MouseMove && m_dragId == row->m_id) {
        // Worked from the start and not from the last step, so rounding cannot add up: a row
        // resting at y 80, pressed at 300 with the pointer now at 345, goes to 125. x stays fixed.
        row->move(m_dragRest.x(), m_dragRest.y() + mouse->globalPosition().toPoint().y() - m_dragFrom.y());
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && m_dragId) {
        const QString id = *m_dragId;
        // Cleared before the reorder, so the column no longer treats a drag as running when the
        // new order arrives.
        m_dragId.reset();
        // Back to its place first: the new order, once the controller has it, slides it from there.
        row->move(m_dragRest);
        row->setLifted(false);
        handle->setCursor(Qt::OpenHandCursor);
        // The drop point is put in the coordinates of m_rows, the same ones the row centres are
        // measured in below.
        const QPoint at = m_rows->mapFromGlobal(mouse->globalPosition().toPoint());
        const int from = int(m_shownIds.indexOf(id));
        int to = 0;
        for (const QString &other : std::as_const(m_shownIds)) {
            // The dragged row is left out, so `to` is its place among the others, which is what
            // reorder() expects. Four 40-px rows have centres at 20, 60, 100 and 140; the first
            // one dropped at 110 passes 60 and 100 and goes to place 2.
            if (other == id) continue;
            StatusRow *w = m_rowWidgets.value(other);
            if (w && w->mapTo(m_rows, w->rect().center()).y() < at.y()) ++to;
        }
        // A click on the handle without a drag counts the same rows above as before, so `from`
        // equals `to` and reorder() sends nothing.
        reorder(from, to);
        return true;
    }
    return SettingsPanel::eventFilter(watched, event);
}

// ---- connections ---------------------------------------------------------------------------------

namespace {

// The arguments are taken by value because the coroutine keeps them while it waits. Without a
// context or an engine the answer is false, as for a page that could not be opened.
QCoro::Task<bool> openGoogleCalendarPage(QPointer<AppContext> app, QUrl url) {
    if (!app || !app->engine())
        co_return false;
    auto opened = WebAppLinks::open(ExternalLinks(app->engine()->messenger()), url);
    co_return co_await std::move(opened);
}

} // namespace

ConnectionsSettingsPanel::ConnectionsSettingsPanel(ZidurezController *controller, AppContext *app, QWidget *parent)
    : SettingsPanel(parent), m_controller(controller), m_app(app) {
    setObjectName(QStringLiteral("settings-connections"));
    auto *column = settingsColumn(this);
    column->addWidget(new SettingsHeading(QCoreApplication::translate("SettingsScreen", "Connections"),
                                          QCoreApplication::translate("SettingsScreen", "Connect your calendar and manage your assistants’ access."), this));
    // Without a controller, or with one that has no calendar repository, m_googleCalendar stays
    // null and the card below is built with that null.
    if (std::shared_ptr<GoogleCalendarRepository> repository = controller ? controller->googleCalendarRepository() : nullptr) {
        GoogleCalendarController::Options options;
        // Only a return channel of the platform kind is of use here; one of another kind gives a
        // null pointer.
        options.browserReturn = std::dynamic_pointer_cast<PlatformBrowserReturn>(controller->browserReturn());
        options.workspaceOrigin = controller->workspaceOrigin();
        // Borrowed, so the app controller has to outlive the calendar one that holds this pointer.
        options.clock = &controller->clock();
        QPointer<ConnectionsSettingsPanel> self(this);
        // The context is looked up when a link is opened and not now, since the panel may not be
        // in a window yet. If the panel is gone, the call gets an empty pointer and answers false.
        options.openLink = [self](QUrl url) { return openGoogleCalendarPage(self ? QPointer<AppContext>(self->context()) : QPointer<AppContext>(), url); };
        if (AppContext *context = this->context()) options.changes = &context->googleCalendarChanges();
        // Made before the card, which takes a plain pointer to it and does not own it.
        m_googleCalendar = std::make_unique<GoogleCalendarController>(repository, std::move(options));
    }
    m_googleCard = new GoogleCalendarSettingsCard(m_googleCalendar.get(), this);
    column->addWidget(m_googleCard);
    std::shared_ptr<McpTokensApi> api = controller ? controller->mcpTokensApi() : nullptr;
    const std::optional<QUrl> origin = controller ? controller->workspaceOrigin() : std::nullopt;
    column->addWidget(new McpConnectionsCard(api, onbMcpUrlFor(origin), this));
    column->addStretch(1);
}

// A context given at construction wins. Otherwise it is searched for from this widget, which can
// give another answer once the panel is placed in its window.
AppContext *ConnectionsSettingsPanel::context() const { return m_app ? m_app.data() : AppContext::of(this); }

// Fills in the counter that the constructor could not reach. Once it is set, later shows skip the
// lookup.
void ConnectionsSettingsPanel::showEvent(QShowEvent *event) {
    SettingsPanel::showEvent(event);
    // The engine's counter is reached once the panel hangs in its window.
    if (m_googleCalendar && !m_googleCalendar->changesCounter())
        if (AppContext *app = context()) m_googleCalendar->setChanges(&app->googleCalendarChanges());
}

// Left to Qt, the card would be deleted in the QWidget destructor, after the members of this
// class, and would still point at a calendar controller already destroyed. Deleting it here also
// takes it off the parent's list, so it is not deleted twice.
ConnectionsSettingsPanel::~ConnectionsSettingsPanel() {
    // The card lets go of the controller before it is disposed.
    delete m_googleCard;
    if (m_googleCalendar) m_googleCalendar->dispose();
}

} // namespace zidurez
