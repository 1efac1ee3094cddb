/*
 * Turns the state of a group, sprint or document into labels, icons and colours, and lets the user
 * change it. entityStateModel() reads the entity from the controller and yields a snapshot with
 * the current status, the possible choices and whether a change is allowed now; EntityStateControl
 * compares each new snapshot with the last and rebuilds its face and menu only if they would look
 * different. A choice travels as an index into the snapshot's options, from a menu in wide windows
 * or a bottom sheet in narrow ones. Both ways meet in carryOut(), which calls the owner's handler
 * or starts the controller's change and reports a failure as a toast.
 */
#include "app/presentation/zidurez_app/entity_state.h"

#include "app/core/detach.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/formatting.h"
#include "app/presentation/task_tools/task_status_visuals.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/shared_views.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_bare_scroll.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_popup.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_toast.h"
#include "app/ui/zidurez_palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

// Must equal the literal context in the QT_TRANSLATE_NOOP calls below, because the translation
// tools collect the texts under that literal while the lookup uses this constant.
const char *const kContext = "EntityState";
// Completed work is green in every palette; an unreadable colour text stands for the kit's violet.
constexpr QRgb kCompletedColor = 0xFF2F8F5B;
constexpr QRgb kFallbackColor = 0xFF5B4BD6;

QString text(const AppLocalizations &l10n, const char *source) { return l10n.text(kContext, source); }

// The look of each category's own entry in the choices.
StatusVisual categoryOptionVisual(const QString &category)
{
    // These are the looks of the plain category entries; an owner's own statuses bring their icon
    // and colour with them.
    if (category == QLatin1String("completed")) return {QStringLiteral("check-circle"), QColor::fromRgba(kCompletedColor)};
    if (category == QLatin1String("in_progress")) return {QStringLiteral("rotate-cw"), QColor::fromRgba(0xFF4A7FD0)};
    return {QStringLiteral("circle"), QColor::fromRgba(kFallbackColor)};
}

MvGlyph statusGlyph(const QString &status)
{
    if (status == QLatin1String("completed")) return MvGlyph{0xE226};
    if (status == QLatin1String("in_progress")) return MvGlyph{0xE144};
    return MvGlyph{0xE076};
}

// The glyph of a status badge: the full one in a tinted box of 8 around a 16 glyph, the compact
// one bare in a 28 box.
void paintStatusBadge(QPainter &p, const QWidget *w, const QRectF &box, const QString &status, bool compact)
{
    const ZidurezPalette palette = ZidurezPalette::of(w);
    p.setRenderHint(QPainter::Antialiasing);
    QColor glyph;
    double size;
    if (compact) {
        size = 15;
        // Only the compact badge varies its colour by status; the full one uses the accent
        // throughout and tells statuses apart by glyph.
        glyph = status == QLatin1String("completed")     ? QColor::fromRgba(kCompletedColor)
                : status == QLatin1String("in_progress") ? palette.accent
                                                         : palette.textSecondary;
    } else {
        size = 16;
        glyph = palette.accent;
        const double radius = MvTokens::px(w, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(palette.accentSoft());
        p.drawRoundedRect(box, radius, radius);
    }
    // The glyph size goes through the same scaling as the box, so both grow together.
    p.setFont(mvIconFont(MvTokens::px(w, size)));
    p.setPen(glyph);
    mvDrawGlyph(p, box, statusGlyph(status));
}

// A badge is 32 (8 + 16 + 8) or 28 across.
double badgeSide(bool compact) { return compact ? 28 : 32; }

std::shared_ptr<const AppLocalizations> frameLocalizations(const WorkspaceFrame *frame)
{
    // Without a frame or its context the texts fall back to English, so that callers still have
    // localisations to work with.
    if (frame && frame->context()) return appLocalizationsOf(frame->context()->localization());
    return appLocalizationsFor(Language::english);
}

} // namespace

// ---- labels and visuals -------------------------------------------------------------------------

QColor parseColor(const std::optional<QString> &text)
{
    // A missing text and one that statusHexColor() can't read end in the same fallback, so callers
    // need no error path.
    return statusHexColor(text.value_or(QString())).value_or(QColor::fromRgba(kFallbackColor));
}

QString statusLabel(const QString &status, const AppLocalizations &l10n)
{
    // Accepts both spellings of work in progress. Any status not named here, including an empty
    // one, reads as pending.
    if (status == QLatin1String("completed")) return text(l10n, QT_TRANSLATE_NOOP("EntityState", "Completed"));
    if (status == QLatin1String("in_progress") || status == QLatin1String("in-progress"))
        return text(l10n, QT_TRANSLATE_NOOP("EntityState", "In progress"));
    if (status == QLatin1String("blocked")) return text(l10n, QT_TRANSLATE_NOOP("EntityState", "Blocked"));
    return text(l10n, QT_TRANSLATE_NOOP("EntityState", "Pending"));
}

// Starts from the category's look and lets the custom status override it piece by piece. An icon
// counts if it isn't empty; a colour counts only on a status that isn't a default one, so a
// default status may bring its own icon yet keeps the category's colour.
StatusVisual statusVisual(const ZidurezPalette &palette, const QString &status, const CustomStatus *custom)
{
    StatusVisual visual{taskStatusCategoryIcon(status), taskStatusCategoryColor(palette, status)};
    if (custom) {
        if (custom->icon() && !custom->icon()->isEmpty()) visual.icon = *custom->icon();
        if (!custom->isDefault() && custom->color()) visual.color = parseColor(custom->color());
    }
    return visual;
}

QString urgencyLabel(const std::optional<QString> &urgency, const AppLocalizations &l10n)
{
    // A missing or unknown urgency is labelled "Low". urgencyVisual() does keep the two apart.
    const QString value = urgency.value_or(QString());
    if (value == QLatin1String("critical")) return text(l10n, QT_TRANSLATE_NOOP("EntityState", "Critical"));
    if (value == QLatin1String("high")) return text(l10n, QT_TRANSLATE_NOOP("EntityState", "High"));
    if (value == QLatin1String("medium")) return text(l10n, QT_TRANSLATE_NOOP("EntityState", "Medium"));
    return text(l10n, QT_TRANSLATE_NOOP("EntityState", "Low"));
}

StatusVisual urgencyVisual(const ZidurezPalette &palette, const std::optional<QString> &urgency)
{
    const QString value = urgency.value_or(QString());
    if (value == QLatin1String("critical")) return {QStringLiteral("alert-triangle"), QColor::fromRgba(0xFFEF4444)};
    if (value == QLatin1String("high")) return {QStringLiteral("arrow-up"), QColor::fromRgba(0xFFF97316)};
    if (value == QLatin1String("medium")) return {QStringLiteral("minus"), QColor::fromRgba(0xFFF59E0B)};
    if (value == QLatin1String("low")) return {QStringLiteral("arrow-down"), palette.textSecondary};
    // Reached when the urgency is missing or unknown: a faint dash, unlike the down arrow of a
    // real "low".
    return {QStringLiteral("minus"), palette.textFaint};
}

QWidget *visualIcon(const StatusVisual &visual, QWidget *parent)
{
    return new ZidurezIcon(visual.icon, 14, visual.color, QString(), parent);
}

QString dateLabel(const QString &day, const AppLocalizations &l10n, bool year)
{
    // A day that can't be formatted is shown as it was given, so the label isn't lost.
    return formatIsoDay(day, l10n.language(), year).value_or(day);
}

QString resourceTypeLabel(const QString &type, const AppLocalizations &l10n)
{
    if (type == QLatin1String("group")) return text(l10n, QT_TRANSLATE_NOOP("EntityState", "Group"));
    if (type == QLatin1String("task")) return text(l10n, QT_TRANSLATE_NOOP("EntityState", "Task"));
    if (type == QLatin1String("document")) return text(l10n, QT_TRANSLATE_NOOP("EntityState", "Document"));
    // The one type name that isn't looked up in the translations.
    if (type == QLatin1String("sprint")) return QStringLiteral("Sprint");
    return text(l10n, QT_TRANSLATE_NOOP("EntityState", "Resource"));
}

// ---- badges -------------------------------------------------------------------------------------

StatusBadge::StatusBadge(const QString &status, bool compact, const AppLocalizations &l10n, QWidget *parent)
    : QWidget(parent), m_status(status), m_compact(compact)
{
    setObjectName(compact ? QStringLiteral("workflow-status-badge") : QStringLiteral("status-badge"));
    setAccessibleName(text(l10n, QT_TRANSLATE_NOOP("EntityState", "Status: %1")).arg(statusLabel(status, l10n)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize StatusBadge::sizeHint() const
{
    // Rounded to whole pixels: at a scale of 1.1 a full badge of 35.2 becomes 35 and a compact one
    // of 30.8 becomes 31.
    const int side = int(std::round(MvTokens::px(this, badgeSide(m_compact))));
    return {side, side};
}

void StatusBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QSize side = sizeHint();
    // A layout may give the widget more room than its hint; the badge then stays its own size in
    // the middle.
    const QRectF box(QPointF((width() - side.width()) / 2.0, (height() - side.height()) / 2.0), QSizeF(side));
    paintStatusBadge(p, this, box, m_status, m_compact);
}

StatusBadge *statusBadge(const QString &status, const AppLocalizations &l10n, QWidget *parent)
{
    return new StatusBadge(status, false, l10n, parent);
}

StatusBadge *workflowStatusBadge(const QString &status, const AppLocalizations &l10n, QWidget *parent)
{
    return new StatusBadge(status, true, l10n, parent);
}

// ---- options and model --------------------------------------------------------------------------

QList<CustomStatus> ownerStatusCatalog(const std::vector<CustomStatus> &statuses, const std::optional<QString> &owner)
{
    QList<CustomStatus> catalog;
    // Without an owner there is nobody whose statuses could apply, so only the categories remain
    // as choices.
    if (!owner) return catalog;
    for (const CustomStatus &status : statuses)
        if (status.userId() == *owner) catalog << status;
    // The stable sort leaves statuses of equal name in the order of the source list, so the
    // choices don't swap places between rebuilds.
    std::stable_sort(catalog.begin(), catalog.end(),
                     [](const CustomStatus &a, const CustomStatus &b) { return a.name() < b.name(); });
    return catalog;
}

// Lists each category's own entry first, without an id, and then that category's custom statuses
// in catalog order. With one custom status "Waiting" under in_progress, the in_progress entry is
// directly followed by "Waiting". The order matters beyond display: menu and sheet identify a
// choice by its index here, and the sheet starts a section at each entry without an id.
QList<EntityStatusOption> entityStatusOptions(const QList<CustomStatus> &catalog, const AppLocalizations &l10n)
{
    QList<EntityStatusOption> options;
    for (const QString &category : taskStatusCategories()) {
        const StatusVisual look = categoryOptionVisual(category);
        options << EntityStatusOption{category, std::nullopt, statusLabel(category, l10n), look.icon, look.color};
        for (const CustomStatus &status : catalog) {
            // A default status is left out because the category's own entry already stands for it.
            if (status.category() != category || status.isDefault()) continue;
            const QString icon = status.icon() && !status.icon()->isEmpty() ? *status.icon() : QStringLiteral("circle");
            options << EntityStatusOption{category, status.id(), status.name(), icon, parseColor(status.color())};
        }
    }
    return options;
}

QString statusSectionTitle(const QString &category, const AppLocalizations &l10n)
{
    if (category == QLatin1String("completed")) return text(l10n, QT_TRANSLATE_NOOP("EntityState", "COMPLETED"));
    if (category == QLatin1String("in_progress")) return text(l10n, QT_TRANSLATE_NOOP("EntityState", "IN PROGRESS"));
    return text(l10n, QT_TRANSLATE_NOOP("EntityState", "PENDING"));
}

// Returns nothing if the controller doesn't hold the entity or the type isn't one of the three
// handled here. `choices` is an optional cache owned by the caller; it is read and refilled here,
// so one cache should stay with one control.
std::optional<EntityStateModel> entityStateModel(const ZidurezController &controller, const QString &type, const QString &id,
                                                 const QString &title, const QSet<QString> &busy, const AppLocalizations &l10n,
                                                 EntityStatusChoices *choices)
{
    std::optional<QString> owner;
    std::optional<QString> status;
    std::optional<QString> customId;
    // Reads the owner and the status of the entity with that id; false when the list lacks it.
    const auto read = [&](const auto &list, auto statusOf) {
        const auto *entity = list.findById(id);
        // Leaves the three outputs untouched on a miss, which is what makes the early return below
        // sufficient.
        if (!entity) return false;
        owner = entity->userId();
        status = statusOf(*entity);
        customId = entity->customStatusId();
        return true;
    };
    const auto own = [](const auto &entity) { return entity.status(); };
    bool found = false;
    if (type == QLatin1String("group")) {
        // A group without a status reads from its completed flag.
        found = read(controller.groups(), [](const TaskGroup &group) {
            // The status wins over the flag. Only a group with no status at all looks at it, and a
            // missing flag counts as not completed.
            return group.status().value_or(group.completed().value_or(false) ? QStringLiteral("completed")
                                                                              : QStringLiteral("pending"));
        });
    } else if (type == QLatin1String("sprint")) {
        found = read(controller.sprints(), own);
    } else if (type == QLatin1String("document")) {
        found = read(controller.documents(), own);
    }
    if (!found) return std::nullopt;

    EntityStateModel model;
    model.status = status.value_or(QStringLiteral("pending"));
    const SharedList<CustomStatus> &statuses = controller.customStatuses();
    // The choices depend only on the status list, the owner and the language. If all three match,
    // the stored lists are reused; copies of a QList share their data, which samePresentation()
    // later uses for its quick comparison.
    if (choices && choices->statuses.sameAs(statuses) && choices->owner == owner &&
        choices->language == l10n.language()) {
        model.catalog = choices->catalog;
        model.options = choices->options;
    } else {
        model.catalog = ownerStatusCatalog(statuses, owner);
        model.options = entityStatusOptions(model.catalog, l10n);
        if (choices) *choices = EntityStatusChoices{statuses, owner, l10n.language(), model.catalog, model.options};
    }
    // An id that isn't in the owner's catalog leaves `current` empty, and the control then shows
    // the plain category.
    if (customId) {
        for (const CustomStatus &custom : model.catalog) {
            if (custom.id() == *customId) {
                model.current = custom;
                break;
            }
        }
    }
    // A change is offered only when it is permitted, no guarded action is running, no earlier
    // action has an uncertain outcome, no refresh is under way and the entity isn't in the busy
    // set. That set is keyed by type and id: sprint 42 is looked up as "sprint:42".
    model.enabled = controller.canChangeEntityState(type, id) && !controller.guardedActionRunning()
                    && controller.uncertainActions().empty() && !controller.refreshing()
                    && !busy.contains(type + QLatin1Char(':') + id);
    model.name = model.current ? model.current->name() : statusLabel(model.status, l10n);
    // Serves as tooltip and accessible name, so the title is part of it: several of these controls
    // can be on screen at once.
    model.label = text(l10n, QT_TRANSLATE_NOOP("EntityState", "Status of %1: %2")).arg(title, model.name);
    return model;
}

// ---- the sheet ----------------------------------------------------------------------------------

namespace {

// Shared by the painted panel and the popup route, so that the shadow follows the panel's corners.
constexpr double kSheetRadius = 16;

// The panel of the sheet: header, then the choices in a scrolling column.
class StatusSheet : public QWidget {
public:
    // Hands its result to the route: the index of the tapped row, or nothing from the close
    // button. The rows capture only the index, so the list must be the same one that the caller
    // resolves it with.
    StatusSheet(MvPopupRoute &route, const QList<EntityStatusOption> &options, bool sectioned,
                const AppLocalizations &l10n)
    {
        setObjectName(QStringLiteral("entity-status-sheet"));
        const ZidurezPalette palette = ZidurezPalette::of(&route);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 8, 16, 12);
        layout->setSpacing(0);

        auto *header = new QHBoxLayout;
        auto *title = new MvTextLabel(text(l10n, QT_TRANSLATE_NOOP("EntityState", "Actions")), this);
        MvTextStyle titleStyle = MvText::body(palette.text, 700);
        titleStyle.size = 13;
        title->setStyle(titleStyle);
        header->addWidget(title, 1);
        auto *close = new MvIconButton(MvGlyphs::close, this);
        close->setObjectName(QStringLiteral("entity-status-sheet-close"));
        close->setTooltip(text(l10n, QT_TRANSLATE_NOOP("EntityState", "Close statuses")));
        close->setTone(MvTone::neutral);
        close->setIconSize(16);
        // The callbacks hold a guarded pointer, so a tap that arrives after the route is gone does
        // nothing.
        QPointer<MvPopupRoute> r(&route);
        close->setOnPressed([r] {
            if (r) r->pop(std::nullopt);
        });
        header->addWidget(close);
        layout->addLayout(header);

        auto *column = new QWidget;
        auto *rows = new QVBoxLayout(column);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (int i = 0; i < options.size(); ++i) {
            const EntityStatusOption &option = options.at(i);
            // The entry without a custom id opens its category, so the heading goes directly above
            // it. Unsectioned sheets skip headings, since they hold one entry per category.
            if (sectioned && !option.customStatusId) {
                auto *section = new MvTextLabel(statusSectionTitle(option.category, l10n), column);
                section->setObjectName(QStringLiteral("entity-status-section"));
                MvTextStyle sectionStyle = MvText::caption(palette.textSecondary);
                sectionStyle.size = 10;
                section->setStyle(sectionStyle);
                section->setContentsMargins(8, 20, 0, 0);
                rows->addWidget(section);
            }
            auto *row = new TapListRow(option.label, new ZidurezIcon(option.icon, 16, option.color), [r, i] {
                if (r) r->pop(QVariant(i));
            }, column);
            row->setObjectName(QStringLiteral("entity-status-option"));
            rows->addWidget(row);
        }
        // Takes up spare height, so that a short list stays at the top.
        rows->addStretch(1);
        m_scroll = new QScrollArea(this);
        m_scroll->setWidget(column);
        mvMakeBareScroll(m_scroll, QStringLiteral("entity-status-scroll"));
        layout->addWidget(m_scroll, 1);
    }

    // As tall as the header and every row, so the placer can cap it.
    QSize sizeHint() const override
    {
        // Adds the parts by hand because a scroll area's own hint doesn't report the full height
        // of its content. With a header of 32 and rows of 440 the result is 8 + 32 + 440 + 12 =
        // 492. The width of 320 is nominal; the placer sets the real one from the window.
        const QMargins m = layout()->contentsMargins();
        const QWidget *column = m_scroll->widget();
        const int header = layout()->itemAt(0)->sizeHint().height();
        return {320, m.top() + header + column->sizeHint().height() + m.bottom()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        mvPaintOutlinedBox(p, QRectF(rect()), palette.border, palette.surface, kSheetRadius);
    }

private:
    QScrollArea *m_scroll = nullptr;
};

} // namespace

// Opens the sheet over the window of `context` and resumes once it closes. The result is empty if
// the sheet was closed without a choice or couldn't be asked for.
QCoro::Task<std::optional<EntityStatusOption>> showEntityStatusSheet(QWidget *context, QList<EntityStatusOption> options,
                                                                     bool sectioned, std::shared_ptr<const AppLocalizations> l10n)
{
    if (!context || !l10n) co_return std::nullopt;
    MvPopupRoute::Options route;
    route.entrance = MvPopupRoute::Entrance::slide;
    route.barrierColor = Qt::transparent;
    route.barrierLabel = text(*l10n, QT_TRANSLATE_NOOP("EntityState", "Close statuses"));
    route.shadows = {MvShadow{QColor::fromRgba(0x26000000), QPointF(0, 6), 20, 0}};
    route.radius = kSheetRadius;
    route.focusFirst = false;
    // Captures by value, so the page can be built without relying on the caller's list.
    MvPopupRoute::Builder builder = [options, sectioned, l10n](MvPopupRoute &r) -> QWidget * {
        return new StatusSheet(r, options, sectioned, *l10n);
    };
    // Fills the width but for 16 on each side and sits 8 above the lower edge, at most 80 percent
    // of the window high. In a window of 400 by 800, content of 492 is placed at y 300; content of
    // 900 is cut to 640, placed at y 152, and scrolls.
    MvPopupRoute::Placer placer = [](QSize window, QWidget *page) {
        const int width = std::max(0, window.width() - 32);
        const int height = std::min(page->sizeHint().height(), int(window.height() * 0.8));
        return QRect(16, window.height() - 8 - height, width, height);
    };
    QPointer<MvPopupRoute> opened = MvPopupRoute::open(context, route, builder, placer);
    QCoro::Task<MvPopupRoute::Result> waiting = mvAwaitPopup(opened);
    const MvPopupRoute::Result result = co_await std::move(waiting);
    // Covers the close button, which pops the route with no value.
    if (!result || !result->isValid()) co_return std::nullopt;
    const int index = result->toInt();
    // toInt() gives 0 for a value that isn't a number, so validity is checked before and the range
    // here.
    if (index < 0 || index >= options.size()) co_return std::nullopt;
    co_return options.at(index);
}

// ---- the control --------------------------------------------------------------------------------

// The tappable face: the status badge, or the custom status's icon in its colour.
class EntityStateControl::Face : public MvPressable {
public:
    explicit Face(QWidget *parent) : MvPressable(parent)
    {
        setObjectName(QStringLiteral("entity-state-face"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    void present(const EntityStateModel &model, bool compact)
    {
        m_status = model.status;
        m_compact = compact;
        m_custom = model.current.has_value();
        // The icon is made anew with each look, because its name, size and colour are given at
        // construction. Clearing the pointer keeps paintSurface() from touching the deleted one
        // when the next status has no icon.
        delete m_icon;
        m_icon = nullptr;
        if (m_custom) {
            const CustomStatus &custom = *model.current;
            m_color = parseColor(custom.color());
            const QString icon = custom.icon() && !custom.icon()->isEmpty() ? *custom.icon() : QStringLiteral("circle");
            m_icon = new ZidurezIcon(icon, compact ? 15 : 16, m_color, QString(), this);
            // The icon lies on top of the face and would otherwise receive the presses meant for
            // it.
            m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        setSemanticsLabel(model.label);
        setToolTip(model.label);
        setActionEnabled(model.enabled);
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        // The same side as StatusBadge, so switching between a category and a custom status
        // doesn't move the layout.
        const int side = int(std::round(MvTokens::px(this, badgeSide(m_compact))));
        return {side, side};
    }


protected:
    void paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) override
    {
        const double side = std::min(rect.width(), rect.height());
        // A centred square, even if the face was given an oblong area.
        const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
        if (!m_custom) {
            paintStatusBadge(p, this, box, m_status, m_compact);
        } else {
            p.setRenderHint(QPainter::Antialiasing);
            const double radius = MvTokens::px(this, 8);
            // As with the plain badge, only the full size has a tinted box.
            if (!m_compact) {
                p.setPen(Qt::NoPen);
                p.setBrush(mvWithOpacity(m_color, 0.12));
                p.drawRoundedRect(box, radius, radius);
            }
            if (m_icon) {
                const QSize hint = m_icon->sizeHint();
                // The icon is a child widget that paints itself; the face only keeps it centred in
                // the box.
                mvPlaceChild(m_icon, QRectF(box.center().x() - hint.width() / 2.0, box.center().y() - hint.height() / 2.0,
                                            hint.width(), hint.height()));
            }
        }
        mvFocusRing(p, box, MvTokens::px(this, 8), state.focusVisible);
    }

private:
    QString m_status;
    bool m_compact = false;
    bool m_custom = false;
    QColor m_color;
    ZidurezIcon *m_icon = nullptr;
};

// Builds the menu around the face, subscribes to what can alter the snapshot, and refreshes last,
// because refresh() needs both m_menu and the m_face that the menu's builder creates. Without a
// frame there is no controller, and the control stays hidden and empty.
EntityStateControl::EntityStateControl(WorkspaceFrame *frame, QString type, QString id, QString title, bool compact,
                                       OnChoose onChoose, QWidget *parent)
    : QWidget(parent), m_frame(frame), m_controller(frame ? frame->controller() : nullptr), m_type(std::move(type)),
      m_id(std::move(id)), m_title(std::move(title)), m_compact(compact), m_onChoose(std::move(onChoose))
{
    setObjectName(QStringLiteral("entity-state-control"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<EntityStateControl> self(this);
    // The opener handed to the builder is ignored: the tap goes to open(), which first decides
    // between menu and sheet.
    m_menu = new MvMenuButton({}, [self](std::function<void()>) -> QWidget * {
        if (!self) return nullptr;
        self->m_face = new Face(self.data());
        self->m_face->setOnTap([self] {
            if (self) self->open();
        });
        return self->m_face;
    }, this);
    m_menu->setOnSelected([self](const QVariant &value) {
        if (!self || !self->m_model) return;
        const int index = value.toInt();
        // The index is resolved against the current model, which may have been replaced by a
        // shorter one since the menu was filled.
        if (index < 0 || index >= self->m_model->options.size()) return;
        // A copy, because carrying out the choice can lead to a refresh that replaces the model it
        // came from.
        const EntityStatusOption option = self->m_model->options.at(index);
        self->choose(option.category, option.customStatusId);
    });
    layout->addWidget(m_menu);

    // A group, sprint or document shows nothing of the tasks.
    if (m_controller) connectBesideTasks(m_controller.data(), this, &EntityStateControl::refresh);
    if (m_frame) {
        // The frame's set of leaving entities is the `busy` set of the model, so a change to it
        // can enable or disable the control.
        connect(m_frame, &WorkspaceFrame::workflowLeavingChanged, this, &EntityStateControl::refresh);
        if (m_frame->context())
            connect(&m_frame->context()->localization(), &Localization::changed, this, &EntityStateControl::refresh);
    }
    refresh();
}

void EntityStateControl::setTitle(const QString &title)
{
    if (title == m_title) return;
    m_title = title;
    // The title is part of the label, so the model has to be built again.
    refresh();
}

namespace {

// Whether two models look the same in the control: its face, its menu and its name.
bool samePresentation(const EntityStateModel &a, const EntityStateModel &b)
{
    // Cheap fields first. The catalog isn't compared, as it has no look of its own; its effect
    // shows in the options.
    if (a.status != b.status || a.enabled != b.enabled || a.name != b.name || a.label != b.label ||
        a.current != b.current || a.options.size() != b.options.size())
        return false;
    // Options taken from the same choices are the same list.
    if (a.options.constData() == b.options.constData()) return true;
    // The lists were built separately but may still be equal, for instance after the status list
    // was reloaded with the same content.
    for (int i = 0; i < a.options.size(); ++i) {
        const EntityStatusOption &x = a.options.at(i);
        const EntityStatusOption &y = b.options.at(i);
        if (x.category != y.category || x.customStatusId != y.customStatusId || x.label != y.label || x.icon != y.icon ||
            x.color != y.color)
            return false;
    }
    return true;
}

} // namespace

// Rebuilds the snapshot and brings the widgets in line with it. Runs after every relevant signal,
// so the usual case is an early return without touching a widget.
void EntityStateControl::refresh()
{
    const std::shared_ptr<const AppLocalizations> l10n = frameLocalizations(m_frame);
    std::optional<EntityStateModel> next = m_controller && m_frame
                  ? entityStateModel(*m_controller, m_type, m_id, m_title, m_frame->workflowLeaving(), *l10n, &m_choices)
                  : std::nullopt;
    // Every change of the workspace reaches every control (a canvas holds one per card): one that
    // would show the same keeps its widgets, and the layouts around it stay valid.
    const bool unchanged = m_model && next && samePresentation(*m_model, *next);
    // Stored even when the look is the same, so that open() reads the newest catalog and options.
    m_model = std::move(next);
    if (unchanged) return;
    if (!m_model) {
        // An entity no longer held shows nothing and takes no room.
        m_menu->hide();
        updateGeometry();
        return;
    }
    QList<MvMenuItem> items;
    for (int i = 0; i < m_model->options.size(); ++i) {
        const EntityStatusOption &option = m_model->options.at(i);
        // The item's value is its index in the options, which the selection handler above turns
        // back into a status.
        MvMenuItem item = MvMenuItem::of(i, option.label);
        const QString icon = option.icon;
        const QColor color = option.color;
        // A factory with its own copies: it may run after the model has been replaced, and each
        // call makes a new icon.
        item.leading = [icon, color]() -> QWidget * { return new ZidurezIcon(icon, 16, color); };
        item.tone = MvTone::neutral;
        item.enabled = m_model->enabled;
        items << item;
    }
    m_menu->setItems(std::move(items));
    m_face->present(*m_model, m_compact);
    setAccessibleName(m_model->label);
    // Undoes the hiding from a time when the entity wasn't held, so a control recovers when its
    // entity comes back.
    m_menu->show();
    updateGeometry();
}

bool EntityStateControl::isChoosable() const { return m_model && m_model->enabled; }

// Zero size without a model makes the surrounding layout close the gap; m_face is used only once
// there is a model.
QSize EntityStateControl::sizeHint() const { return m_model ? m_face->sizeHint() : QSize(0, 0); }

void EntityStateControl::open()
{
    if (!isChoosable()) return;
    const QWidget *top = window();
    // The menu needs kMenuWidth to fit; a window narrower than that gets the sheet.
    if (!top || top->width() >= kMenuWidth) {
        m_menu->open();
        return;
    }
    // Headings are worth showing only when the owner has statuses of their own. The options are
    // copied into the coroutine, since a refresh may replace the model while the sheet is open.
    detach(openSheet(QPointer<EntityStateControl>(this), m_model->options, !m_model->catalog.isEmpty()));
}

QCoro::Task<> EntityStateControl::openSheet(QPointer<EntityStateControl> self, QList<EntityStatusOption> options, bool sectioned)
{
    if (!self) co_return;
    // The choice belongs to the frame: it is carried out even when a rebuild replaced this control
    // while the sheet was open.
    QPointer<WorkspaceFrame> frame = self->m_frame;
    QPointer<ZidurezController> controller = self->m_controller;
    const QString type = self->m_type;
    const QString id = self->m_id;
    const OnChoose onChoose = self->m_onChoose;
    // The sheet hangs on the frame where possible, because this control may be deleted before the
    // user chooses.
    QWidget *context = frame ? static_cast<QWidget *>(frame.data()) : self.data();
    QCoro::Task<std::optional<EntityStatusOption>> sheet =
        showEntityStatusSheet(context, std::move(options), sectioned, frameLocalizations(frame));
    const std::optional<EntityStatusOption> chosen = co_await std::move(sheet);
    // Everything after the wait uses the copies taken above and never `self`. A frame that is gone
    // or no longer mounted drops the choice.
    if (!chosen || !frame || !frame->isMounted()) co_return;
    carryOut(frame, controller, type, id, onChoose, chosen->category, chosen->customStatusId);
}

void EntityStateControl::choose(const QString &category, const std::optional<QString> &customStatusId)
{
    carryOut(m_frame, m_controller, m_type, m_id, m_onChoose, category, customStatusId);
}

void EntityStateControl::carryOut(QPointer<WorkspaceFrame> frame, QPointer<ZidurezController> controller, const QString &type,
                                  const QString &id, const OnChoose &onChoose, const QString &category,
                                  const std::optional<QString> &customStatusId)
{
    // An owner's handler replaces the controller's change completely: nothing is sent and no toast
    // is shown from here.
    if (onChoose) {
        onChoose(category, customStatusId);
        return;
    }
    detach(apply(std::move(frame), std::move(controller), type, id, category, customStatusId));
}

// Takes its arguments by value because it outlives the call that started it; references would
// dangle at the first wait.
QCoro::Task<> EntityStateControl::apply(QPointer<WorkspaceFrame> frame, QPointer<ZidurezController> controller, QString type,
                                        QString id, QString category, std::optional<QString> customStatusId)
{
    if (!controller) co_return;
    QCoro::Task<bool> change = controller->mutateEntityState(type, id, category, customStatusId);
    const bool changed = co_await std::move(change);
    // Both pointers are checked again, as either object may have been destroyed during the change.
    // Success needs no message here.
    if (changed || !frame || !frame->isMounted() || !controller) co_return;
    const std::shared_ptr<const AppLocalizations> l10n = frameLocalizations(frame);
    // The controller's own message is preferred; the general sentence only fills in when it has
    // none.
    const QString message = controller->errorMessage().value_or(
        text(*l10n, QT_TRANSLATE_NOOP("EntityState", "Couldn’t change the status.")));
    MvToastOptions options;
    options.tone = MvTone::neutral;
    // An uncertain outcome also blocks further changes in entityStateModel(), so the toast offers
    // the way to the actions that are waiting.
    if (!controller->uncertainActions().empty()) {
        options.actionLabel = text(*l10n, QT_TRANSLATE_NOOP("EntityState", "Review"));
        options.onAction = [frame] {
            if (frame && frame->isMounted()) frame->tabs().reviewActions();
        };
    }
    MvToast::show(frame.data(), message, options);
}

} // namespace zidurez
