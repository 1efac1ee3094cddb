/*
 * Builds a time picker and a single-choice list as modal dialogs and hands the user's answer back
 * through coroutines. Each coroutine passes a builder to a dialog route. The builder makes the
 * dialog with the route as its parent and wires its buttons and rows to pop that route, with a
 * value for an answer and without one for a cancel. The coroutine resumes with that result as an
 * optional. The time columns share one state object that is read when OK is pressed, while a
 * choice row carries its value in its own tap handler.
 */
#include "app/ui/mv_pickers.h"

#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_text_run.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zidurez {

namespace {

constexpr MvGlyph kClock{0xE087};
constexpr MvGlyph kChevronUp{0xE070};
constexpr MvGlyph kPickersChevronDown{0xE06D};
constexpr auto kPickersFixed = std::chrono::milliseconds(120);
// Opaque and the same in every theme, unlike the other colours here, which come from the palette.
// Rows of danger tone use it for label and icon, and at 12% opacity as the hover fill.
const QColor kPickersDanger = QColor::fromRgba(0xFFD0443A);

// Starts from the widget's own font and replaces the family. `w` is also handed to the text style,
// so pass a widget that stands where the text will be shown.
QFont pickersKitFont(const QWidget* w, double size, int weight) {
    QFont f = w->font();
    f.setFamily(mvTextFontFamily());
    return MvTextStyle{QColor(), size, weight, 0, 1.35}.font(w, f);
}

// The value box of a time column: two digits with tabular figures.
class TimeValue : public QWidget {
public:
    explicit TimeValue(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }
    // 64 wide, the digits' line and 10 above and below, zoomed with the interface as the digits are.
    QSize sizeHint() const override {
        // Measured with the same font that paintEvent draws with, so the two must change together.
        // With a 22 px font and 20 px of padding the height is ceil(22 * 1.35 + 20) = 50.
        const QFont font = pickersKitFont(this, 22, 600);
        return QSize(static_cast<int>(std::lround(MvTokens::px(this, 64))),
                     static_cast<int>(std::ceil(font.pixelSize() * 1.35 + MvTokens::px(this, 20))));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The digits are painted rather than held by a label, so the accessible name has to be renewed
    // with each value. text() reads m_value, which is why that is assigned first.
    void setValue(int value) {
        m_value = value;
        setAccessibleName(text());
        update();
    }
    // Pads to two places with zeros: 7 gives "07".
    QString text() const { return QStringLiteral("%1").arg(m_value, 2, 10, QLatin1Char('0')); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette pal = ZidurezPalette::of(this);
        mvPaintOutlinedBox(p, QRectF(rect()), pal.border, pal.surface, MvTokens::px(this, 8));
        p.setFont(pickersKitFont(this, 22, 600));
        p.setPen(pal.text);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    int m_value = 0;
};

// Held through a shared_ptr by the arrow handlers of both columns and by the OK handler, so it
// lives as long as any of them.
struct TimeState {
    int hour = 0;
    int minute = 0;
};

// One column: up button, value, down button.
QWidget* timeColumn(const QString& name, std::shared_ptr<TimeState> state, int TimeState::*field, int count,
                    int step) {
    auto* column = new QWidget;
    column->setObjectName(name);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* up = new MvIconButton(kChevronUp);
    up->setObjectName(name + QStringLiteral("-up"));
    up->setIconSize(16);
    auto* value = new TimeValue(column);
    value->setObjectName(name + QStringLiteral("-value"));
    // The starting value is shown as given, not rounded to `step`: minute 17 stays 17, and the up
    // arrow then leads to 22.
    value->setValue((*state).*field);
    auto* down = new MvIconButton(kPickersChevronDown);
    down->setObjectName(name + QStringLiteral("-down"));
    down->setIconSize(16);
    QPointer<TimeValue> shown = value;
    // `field` selects the hour or the minute, so one handler serves both columns. A wrap changes
    // that field alone: minute 55 stepped up becomes 0 and the hour stays.
    up->setOnPressed([state, field, count, step, shown] {
        (*state).*field = mvTimeColumnStep((*state).*field, count, step, true);
        if (shown) shown->setValue((*state).*field);
    });
    down->setOnPressed([state, field, count, step, shown] {
        (*state).*field = mvTimeColumnStep((*state).*field, count, step, false);
        if (shown) shown->setValue((*state).*field);
    });
    layout->addWidget(up, 0, Qt::AlignHCenter);
    layout->addWidget(value, 0, Qt::AlignHCenter);
    layout->addWidget(down, 0, Qt::AlignHCenter);
    return column;
}

QWidget* buildTimeDialog(MvDialogRoute& route, QTime initial, const MvLiveText& title) {
    auto state = std::make_shared<TimeState>();
    // An invalid `initial` starts the picker at 00:00. Seconds are not kept, so the answer is
    // always a whole minute.
    state->hour = initial.isValid() ? initial.hour() : 0;
    state->minute = initial.isValid() ? initial.minute() : 0;
    auto* dialog = new MvDialog(title ? title() : QCoreApplication::translate("MvPickers", "Time"));
    dialog->setObjectName(QStringLiteral("mv-time-picker"));
    dialog->setMaxWidth(320);
    dialog->setIcon(kClock);
    dialog->setTone(MvTone::violet);
    dialog->setParent(&route);

    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(timeColumn(QStringLiteral("mv-time-hour"), state, &TimeState::hour, 24, 1));
    auto* colon = new QLabel(QStringLiteral(":"));
    colon->setObjectName(QStringLiteral("mv-time-colon"));
    colon->setContentsMargins(10, 0, 10, 0);
    // The label has no parent at this point, so the font is worked out from the dialog.
    colon->setFont(pickersKitFont(dialog, 22, 400));
    mvFollowInk(colon, QPalette::WindowText, ZidurezPalette::of(&route).textFaint);
    row->addWidget(colon);
    row->addWidget(timeColumn(QStringLiteral("mv-time-minute"), state, &TimeState::minute, 60, 5));
    row->addStretch(1);
    dialog->setBody(body);

    // The handlers hold a guarded pointer: once the route is destroyed it reads null and a press
    // does nothing.
    QPointer<MvDialogRoute> r = &route;
    auto* cancel = new MvButton(QCoreApplication::translate("MvPickers", "Cancel"));
    cancel->setObjectName(QStringLiteral("mv-time-cancel"));
    cancel->setVariant(MvButtonVariant::secondary);
    cancel->setSize(MvButtonSize::md);
    cancel->setOnPressed([r] { if (r) r->pop(); });
    auto* ok = new MvButton(QCoreApplication::translate("MvPickers", "OK"));
    ok->setObjectName(QStringLiteral("mv-time-ok"));
    ok->setVariant(MvButtonVariant::primary);
    ok->setSize(MvButtonSize::md);
    // The time is put together at the press, from the shared state, so it includes every step made
    // since the dialog opened.
    ok->setOnPressed([r, state] { if (r) r->pop(QVariant(QTime(state->hour, state->minute))); });
    dialog->setActions({cancel, ok});
    return dialog;
}

QWidget* buildChoiceDialog(MvDialogRoute& route, const QList<MvMenuItem>& items, const QString& title) {
    auto* dialog = new MvDialog(title);
    dialog->setObjectName(QStringLiteral("mv-choice-dialog"));
    dialog->setMaxWidth(340);
    dialog->setIcon(std::nullopt);
    dialog->setTone(MvTone::violet);
    dialog->setParent(&route);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("mv-choice-list"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QPointer<MvDialogRoute> r = &route;
    for (const MvMenuItem& item : items) {
        // Entries without a value get no row, as tapping one would have nothing to return.
        // Disabled entries do get one. With no usable entry the dialog shows only Cancel.
        if (!item.hasValue()) continue;
        auto* row = new MvChoiceRow(item, list);
        // A copy, because the tap handler runs long after the loop's reference to the item has
        // ended.
        const QVariant value = item.value;
        row->setOnTap([r, value] { if (r) r->pop(value); });
        column->addWidget(row);
    }
    dialog->setBody(list);
    auto* cancel = new MvButton(QCoreApplication::translate("MvPickers", "Cancel"));
    cancel->setObjectName(QStringLiteral("mv-choice-cancel"));
    cancel->setVariant(MvButtonVariant::ghost);
    cancel->setSize(MvButtonSize::md);
    cancel->setOnPressed([r] { if (r) r->pop(); });
    dialog->setActions({cancel});
    return dialog;
}

} // namespace

// Wraps at both ends. Hour 23 up gives 24 % 24 = 0. Minute 0 down gives -5, and as % keeps the
// sign in C++, adding 60 and taking the remainder again yields 55. Values off the step keep their
// offset: 58 up gives 3. A `count` of zero or less returns 0 before the division.
int mvTimeColumnStep(int value, int count, int step, bool up) {
    if (count <= 0) return 0;
    const int next = up ? value + step : value - step;
    return ((next % count) + count) % count;
}

QCoro::Task<std::optional<QTime>> showMvTimePicker(QWidget* context, QTime initial, MvLiveText title) {
    // Captures by value, so each run of the builder starts from `initial` with a fresh state.
    MvDialogRoute::Builder builder = [initial, title](MvDialogRoute& route) {
        return buildTimeDialog(route, initial, title);
    };
    QCoro::Task<std::optional<QTime>> dialog = showMvDialog<QTime>(context, std::move(builder), true);
    const std::optional<QTime> chosen = co_await std::move(dialog);
    co_return chosen;
}

QCoro::Task<std::optional<QVariant>> showMvChoiceDialogValue(QWidget* context, std::function<QList<MvMenuItem>()> items,
                                                             MvLiveText title) {
    MvDialogRoute::Builder builder = [items, title](MvDialogRoute& route) {
        // `items` and `title` are called here, at build time. An empty function stands for no
        // entries or an empty title.
        return buildChoiceDialog(route, items ? items() : QList<MvMenuItem>(), title ? title() : QString());
    };
    MvDialogRoute* route = MvDialogRoute::open(context, builder, true);
    if (!route) co_return std::nullopt;
    const SharedCompletion<MvDialogRoute::Result> completion = route->result();
    const MvDialogRoute::Result chosen = co_await completion;
    // No result and an invalid QVariant both count as no choice, so callers have a single case to
    // handle.
    if (!chosen || !chosen->isValid()) co_return std::nullopt;
    co_return chosen;
}

// ---- MvChoiceRow ---------------------------------------------------------------------------------

MvChoiceRow::MvChoiceRow(const MvMenuItem& item, QWidget* parent)
    : MvPressable(parent), m_item(item), m_fill(this) {
    setObjectName(QStringLiteral("mv-choice-row"));
    setSemanticsLabel(item.label);
    setActionEnabled(item.enabled);
    // `leading` is a factory and may return null, in which case the row falls back to the icon, if
    // there is one. The widget made becomes the row's child and lets mouse events through, so a
    // press on it still reaches the row.
    if (item.leading) {
        m_leading = item.leading();
        if (m_leading) {
            m_leading->setParent(this);
            m_leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Adds up the same paddings and gaps that paintSurface uses, so change both together. Unzoomed, a
// 100 px label with an icon needs 16 + 100 + 15 + 8 = 139.
QSize MvChoiceRow::sizeHint() const {
    const QFontMetricsF fm(pickersKitFont(this, 13, 400));
    double w = MvTokens::px(this, 16) + fm.horizontalAdvance(m_item.label);
    if (m_leading) w += m_leading->sizeHint().width() + MvTokens::px(this, 8);
    else if (m_item.icon) w += MvTokens::px(this, 15 + 8);
    return QSize(static_cast<int>(std::ceil(w)),
                 static_cast<int>(std::max(MvTokens::hRow(this), fm.height() + MvTokens::px(this, 8))));
}

// No layout manages the leading widget, so it is placed by hand, centred vertically: 20 high in a
// row of 32 puts it at 6.
void MvChoiceRow::resizeEvent(QResizeEvent*) {
    if (!m_leading) return;
    const QSize s = m_leading->sizeHint();
    mvPlaceChild(m_leading, QRectF(MvTokens::px(this, 8), (height() - s.height()) / 2.0, s.width(), s.height()));
}

void MvChoiceRow::paintSurface(QPainter& p, const QRectF& rect, const MvPressState& s) {
    const ZidurezPalette pal = ZidurezPalette::of(this);
    const bool danger = m_item.tone == MvTone::danger;
    // Without hover the target is transparent, so the surface behind the row shows through.
    const QColor target = s.hovered ? (danger ? mvWithOpacity(kPickersDanger, 0.12) : pal.hover) : QColor(Qt::transparent);
    const QColor fill = m_fill.resolve(target, kPickersFixed, MvCurve::easeInOut);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const double radius = MvTokens::px(this, 6);
    p.drawRoundedRect(rect, radius, radius);
    // Drawn after the fill, which would otherwise cover it.
    mvFocusRing(p, rect, radius, s.focusVisible);
    double x = rect.left() + MvTokens::px(this, 8);
    if (m_leading) {
        x += m_leading->width() + MvTokens::px(this, 8);
    } else if (m_item.icon) {
        p.setFont(mvIconFont(this, 15));
        p.setPen(danger ? kPickersDanger : pal.textSecondary);
        mvDrawGlyph(p, QRectF(x, rect.top(), MvTokens::px(this, 15), rect.height()), *m_item.icon);
        x += MvTokens::px(this, 15 + 8);
    }
    const QFont font = pickersKitFont(this, 13, 400);
    const QFontMetricsF fm(font);
    // Unzoomed, a row from 0 to 200 with an icon starts its label at 8 + 23 = 31 and leaves 200 -
    // 8 - 31 = 161. The floor of 0 keeps a very narrow row from asking for a negative width, and a
    // label too long for the room is elided.
    const double room = std::max(0.0, rect.right() - MvTokens::px(this, 8) - x);
    // Set again because the icon branch leaves the icon font and its colour on the painter.
    p.setFont(font);
    p.setPen(danger ? kPickersDanger : pal.text);
    p.drawText(QRectF(x, rect.top(), room, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
               fm.elidedText(m_item.label, Qt::ElideRight, room));
}

} // namespace zidurez
