/*
 * Builds the shared widgets of the settings dialog (themed text and glyphs, cards,
 * label-and-control rows) and, from them, the Focus, pace and Data sections. The Focus and pace
 * panels show values from the controller's shared configuration in refresh() and send changes
 * through SharedConfigDrafts, so a press does not set the shown value itself. Where a new value
 * depends on the previous one, it is worked out from the drafts, which can be ahead of what is on
 * screen. Data turns the theme and the known configuration keys into JSON and back, checking a
 * pasted document before its first write. Handlers and coroutines hold QPointers and test them
 * again after each suspension, because the dialog or the controller can go away meanwhile.
 */
#include "app/presentation/settings/settings_sections.h"

#include "app/core/detach.h"
#include "app/state/governance/shared_config_drafts.h"
#include "app/state/governance/shared_config_rules.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_reorder.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_toggle.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace zidurez {

namespace {

QString settingsSectionsTx(const char *source) { return QCoreApplication::translate("SettingsSections", source); }

} // namespace

// ---- texts, glyphs and the card look -------------------------------------------------------------

QColor settingsInk(const ZidurezPalette &palette, SettingsInk ink) {
    switch (ink) {
    case SettingsInk::text: return palette.text;
    case SettingsInk::secondary: return palette.textSecondary;
    case SettingsInk::faint: return palette.textFaint;
    case SettingsInk::accent: return palette.accent;
    case SettingsInk::danger: return QColor::fromRgba(kSettingsDanger);
    case SettingsInk::warning: return QColor::fromRgba(kSettingsWarning);
    }
    // Reached only by a value that has no case above. The switch has no default, which lets the
    // compiler warn when an enumerator is added without a colour.
    return palette.text;
}

SettingsSpinner::SettingsSpinner(int diameter, QWidget *parent)
    : QWidget(parent), m_diameter(diameter), m_ticker(std::make_unique<MvTicker>(this)) {
    // The 2 px added on each side match the offset of the rectangle in paintEvent: a diameter of
    // 16 gives a 20 px widget with the spinner drawn from 2 to 18. Change the two together.
    setFixedSize(diameter + 4, diameter + 4);
    m_ticker->setRunning(true);
}

// Defined here because the unique_ptr member needs the complete MvTicker type wherever its
// destructor is generated.
SettingsSpinner::~SettingsSpinner() = default;

void SettingsSpinner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    MvEnvironment *env = MvEnvironment::of(this);
    // The phase comes from the environment's clock and not from a counter in the widget. With no
    // environment the time stays zero, so every repaint draws the same frame.
    mvPaintSpinner(painter, QRectF(2, 2, m_diameter, m_diameter), ZidurezPalette::of(this).textSecondary, 2,
                   env ? env->clock().monotonic() : Duration{0});
}

// The colour in `style` is ignored, which is why callers pass QColor(): restyle() fills it in from
// the ink and the palette. The base style is kept so that later restyles start from the original
// size and weight.
SettingsText::SettingsText(const QString &text, const MvTextStyle &style, SettingsInk ink, int maxLines, QWidget *parent)
    : MvTextLabel(text, parent), m_base(style), m_ink(ink) {
    setMaxLines(maxLines);
    restyle();
}

void SettingsText::setInk(SettingsInk ink) {
    if (ink == m_ink) return;
    m_ink = ink;
    restyle();
}

void SettingsText::setTextIfChanged(const QString &text) {
    // Panels set their texts again on every refresh, so an unchanged text must not reach setText()
    // and the work that follows from it.
    if (text != this->text()) setText(text);
}

void SettingsText::restyle() {
    MvTextStyle style = m_base;
    style.color = settingsInk(ZidurezPalette::of(this), m_ink);
    const MvTextStyle now = this->style();
    // Colour, size and weight are the only fields compared. If restyle() ever changes another
    // field of the style, add it here, or the change will not reach the label.
    if (now.color != style.color || now.size != style.size || now.weight != style.weight) setStyle(style);
}

void SettingsText::changeEvent(QEvent *event) {
    MvTextLabel::changeEvent(event);
    // The palette is looked up through the widget, so the colour has to be resolved again after a
    // palette change and also after a move to another parent. Labels built before their final
    // parent is known depend on the second case.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) restyle();
}

SettingsGlyph::SettingsGlyph(MvGlyph glyph, double size, SettingsInk ink, QWidget *parent)
    : QWidget(parent), m_glyph(glyph), m_size(size), m_ink(ink) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks on the icon go to the widget beneath it, so a glyph placed on something clickable
    // leaves no dead spot.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize SettingsGlyph::sizeHint() const {
    // The glyph and its room zoom with the interface.
    const int side = int(std::lround(MvTokens::px(this, m_size + 2)));
    // Two units of room are added before zooming and the result is rounded once: size 16 gives a
    // side of 18 where the zoom leaves lengths unchanged. The widget stays square.
    return {side, side};
}

QSize SettingsGlyph::minimumSizeHint() const { return sizeHint(); }

void SettingsGlyph::setInk(SettingsInk ink) {
    if (ink == m_ink) return;
    m_ink = ink;
    // A repaint is enough here and in setGlyph(), because sizeHint() depends on m_size and the
    // zoom, not on the ink or the glyph.
    update();
}

void SettingsGlyph::setGlyph(MvGlyph glyph) {
    if (glyph == m_glyph) return;
    m_glyph = glyph;
    update();
}

void SettingsGlyph::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(mvIconFont(this, m_size));
    p.setPen(settingsInk(ZidurezPalette::of(this), m_ink));
    mvDrawGlyph(p, rect(), m_glyph);
}

// Space a card leaves around its box for the shadow, largest at the bottom because the shadow is
// shifted 2 px down. Layouts add it to their padding and paint code removes it from the widget's
// rectangle. Both sides must use this function, or the content drifts away from the painted box.
QMargins settingsCardShadowRoom() { return QMargins(2, 1, 2, 4); }

void paintSettingsCard(QPainter &painter, const QRectF &box, const ZidurezPalette &palette) {
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow is painted first so that the filled box covers its inner part. Dark palettes get
    // a much higher opacity (0.32 against 0.06), since black hardly shows on a dark background.
    const QList<MvShadow> shadows = {
        MvShadow{mvWithOpacity(QColor(0, 0, 0), palette.isDark ? 0.32 : 0.06), QPointF(0, 2), 6, 0}};
    mvPaintShadows(painter, box, 12, shadows);
    mvPaintOutlinedBox(painter, box, palette.border, palette.surface, 12);
}

QColor settingsDivider(const ZidurezPalette &palette) { return palette.rowLine(); }

QVBoxLayout *settingsColumn(QWidget *owner, int spacing) {
    // Passing the owner to the constructor installs the layout on it, so `owner` must not have a
    // layout yet: Qt refuses a second one.
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// ---- section box and card ------------------------------------------------------------------------

SettingsBox::SettingsBox(QWidget *parent, int padding, int spacing) : QWidget(parent) {
    m_body = new QVBoxLayout(this);
    const QMargins room = settingsCardShadowRoom();
    // Padding is counted from the painted box, not from the widget's edge. With a padding of 14
    // the margins become 16 left, 15 top, 16 right and 18 bottom.
    m_body->setContentsMargins(padding + room.left(), padding + room.top(), padding + room.right(),
                               padding + room.bottom());
    m_body->setSpacing(spacing);
}

void SettingsBox::add(QWidget *widget) { m_body->addWidget(widget); }

void SettingsBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintSettingsCard(p, QRectF(rect()).marginsRemoved(QMarginsF(settingsCardShadowRoom())), ZidurezPalette::of(this));
}

QWidget *settingsBoxTitle(const QString &title, std::optional<QString> line, QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *column = settingsColumn(box, 2);
    MvTextStyle titleStyle = MvText::body(QColor(), 600);
    column->addWidget(new SettingsText(title, titleStyle, SettingsInk::text, 0, box));
    // An absent line adds no widget, while an empty string still adds a label and takes up the
    // column's spacing.
    if (line) {
        MvTextStyle lineStyle = MvText::small(QColor());
        lineStyle.size = 12;
        column->addWidget(new SettingsText(*line, lineStyle, SettingsInk::secondary, 0, box));
    }
    return box;
}

SettingsToggleCard::SettingsToggleCard(const QString &title, const QString &description, QWidget *parent)
    : SettingsBox(parent, 14, 0) {
    auto *line = new QWidget(this);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(settingsBoxTitle(title, description, line), 1);
    // The switch starts off and has no handler. Whoever creates the card has to set its value and
    // connect it.
    m_switch = new MvSwitch(false, line);
    m_switch->setSemanticsLabel(title);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    add(line);
}

SettingsCard::SettingsCard(const QString &title, std::optional<QString> subtitle, QWidget *parent) : QWidget(parent) {
    auto *outer = new QVBoxLayout(this);
    const QMargins room = settingsCardShadowRoom();
    outer->setContentsMargins(16 + room.left(), 14 + room.top(), 16 + room.right(), 10 + room.bottom());
    outer->setSpacing(2);
    m_title = new SettingsText(title, MvText::title(QColor()), SettingsInk::text, 0, this);
    // The subtitle label is created even when there is no subtitle, and is hidden instead. That
    // lets setSubtitle() show or remove it later without touching the layout.
    m_subtitle = new SettingsText(subtitle.value_or(QString()), MvText::small(QColor()), SettingsInk::secondary, 0, this);
    m_subtitle->setVisible(subtitle.has_value());
    outer->addWidget(m_title);
    outer->addWidget(m_subtitle);
    outer->addSpacing(6);
    m_children = new QVBoxLayout();
    m_children->setContentsMargins(0, 0, 0, 0);
    // This 1 px of spacing is where paintEvent() draws the dividers. With a spacing of 0 each line
    // would fall on the last pixel row of the child above and be covered by whatever that child
    // paints there.
    m_children->setSpacing(1);
    outer->addLayout(m_children);
}

void SettingsCard::setTitle(const QString &title) { m_title->setTextIfChanged(title); }

void SettingsCard::setSubtitle(std::optional<QString> subtitle) {
    m_subtitle->setTextIfChanged(subtitle.value_or(QString()));
    m_subtitle->setVisible(subtitle.has_value());
}

void SettingsCard::addChild(QWidget *child) { m_children->addWidget(child); }

void SettingsCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(settingsCardShadowRoom()));
    paintSettingsCard(p, box, palette);
    // A divider in the 1-px gap between two consecutive children that are shown.
    QWidget *previous = nullptr;
    p.setPen(Qt::NoPen);
    p.setBrush(settingsDivider(palette));
    for (int i = 0; i < m_children->count(); ++i) {
        QWidget *w = m_children->itemAt(i)->widget();
        // Layout items without a widget and hidden children are passed over without becoming
        // `previous`. With A shown, B hidden and C shown, one line is drawn just above C, and none
        // above A, so hiding the first or last child leaves no stray divider.
        if (!w || w->isHidden()) continue;
        if (previous) p.drawRect(QRectF(w->x(), w->y() - 1, w->width(), 1));
        previous = w;
    }
}

// ---- row and heading -----------------------------------------------------------------------------

namespace {
constexpr int kRowGap = 12;
constexpr int kRowPadding = 8;
} // namespace

SettingsRow::SettingsRow(const QString &label, std::optional<QString> description, QWidget *control, QWidget *parent)
    : QWidget(parent), m_control(control) {
    m_label = new SettingsText(label, MvText::label(QColor()), SettingsInk::text, 0, this);
    m_description = new SettingsText(description.value_or(QString()), MvText::small(QColor()), SettingsInk::secondary, 0, this);
    m_description->setVisible(description.has_value());
    // The row adopts the control, so Qt deletes the two together and callers can build the control
    // without a parent. No layout manages it: place() sets its geometry by hand.
    if (m_control) m_control->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void SettingsRow::setLabel(const QString &label) {
    m_label->setTextIfChanged(label);
    // A new text can wrap to a different number of lines at the same width. No resize event has to
    // follow from that, so the children are placed again here.
    place();
}

void SettingsRow::setDescription(std::optional<QString> description) {
    m_description->setTextIfChanged(description.value_or(QString()));
    // The two sides are equal exactly when visibility is out of date: hidden although a text was
    // given, or shown although there is none. Only then does the set of visible parts change, and
    // updateGeometry() makes the parent layout ask for the height again.
    if (m_description->isHidden() == description.has_value()) {
        m_description->setVisible(description.has_value());
        updateGeometry();
    }
    place();
}

int SettingsRow::labelHeight(int width) const {
    // The width is kept at 1 or more because a wide control in a narrow row can leave a zero or
    // negative width for the label. The 2 px between label and description are repeated in
    // place().
    int h = m_label->heightForWidth(std::max(1, width));
    if (!m_description->isHidden()) h += 2 + m_description->heightForWidth(std::max(1, width));
    return h;
}

// Both hints take their height from heightForWidth(), so they follow the current texts and the
// same wide or stacked arrangement that place() would choose at that width.
QSize SettingsRow::sizeHint() const { return QSize(420, heightForWidth(420)); }

QSize SettingsRow::minimumSizeHint() const { return QSize(120, heightForWidth(120)); }

namespace {

// The size the control is given: its hint within the limits it set itself (a fixed width wins).
QSize settingsControlSize(const QWidget *control) {
    // QSize() is -1 by -1, so without a control its height never wins the maximum against the
    // label's height.
    if (!control) return QSize();
    return control->sizeHint().expandedTo(control->minimumSize()).boundedTo(control->maximumSize());
}

} // namespace

int SettingsRow::heightForWidth(int width) const {
    const QSize control = settingsControlSize(m_control);
    // Must agree with place() on the threshold, the gaps and the padding, or the row gets a height
    // that its children do not fit. With 36 px of text and a control 24 px high, a wide row needs
    // 36 + 16 = 52 px, and a stacked one 36 + 8 + 24 + 16 = 84 px.
    if (width >= kWideFrom) {
        const int labelWidth = width - control.width() - kRowGap;
        return std::max(labelHeight(labelWidth), control.height()) + 2 * kRowPadding;
    }
    return labelHeight(width) + (m_control ? 8 + control.height() : 0) + 2 * kRowPadding;
}

void SettingsRow::resizeEvent(QResizeEvent *) { place(); }

void SettingsRow::place() {
    const int w = width();
    const QSize control = settingsControlSize(m_control);
    const bool beside = w >= kWideFrom;
    const int labelWidth = beside ? std::max(1, w - control.width() - kRowGap) : w;
    const int lh = m_label->heightForWidth(labelWidth);
    const int total = labelHeight(labelWidth);
    // Beside a control, the shorter of the two is centred on the taller. With 20 px of text and a
    // 32 px control, the text starts at 8 + 6 = 14 and the control at 8. In the stacked
    // arrangement the text simply starts below the padding.
    const int top = beside ? kRowPadding + std::max(0, (std::max(total, control.height()) - total) / 2) : kRowPadding;
    m_label->setGeometry(0, top, labelWidth, lh);
    if (!m_description->isHidden())
        m_description->setGeometry(0, top + lh + 2, labelWidth, m_description->heightForWidth(labelWidth));
    if (!m_control) return;
    if (beside) {
        const int rowH = std::max(total, control.height());
        m_control->setGeometry(w - control.width(), kRowPadding + (rowH - control.height()) / 2, control.width(),
                               control.height());
    } else {
        // Stacked, the control keeps its own width but is cut to the row's, so that it cannot
        // reach past the right edge.
        m_control->setGeometry(0, kRowPadding + total + 8, std::min(w, control.width()), control.height());
    }
}

void SettingsListRow::setFirst(bool first) {
    if (first == m_first) return;
    m_first = first;
    update();
}

void SettingsListRow::paintEvent(QPaintEvent *) {
    // The divider belongs to the row itself and lies along its top edge, so it travels with the
    // row when the order changes. The first row has nothing above it to be separated from.
    if (m_first) return;
    QPainter p(this);
    p.fillRect(QRectF(0, 0, width(), 1), settingsDivider(ZidurezPalette::of(this)));
}

SettingsHeading::SettingsHeading(const QString &title, std::optional<QString> subtitle, QWidget *parent) : QWidget(parent) {
    auto *column = settingsColumn(this, 4);
    column->addWidget(new SettingsText(title, MvText::heading(QColor()), SettingsInk::text, 0, this));
    if (subtitle) column->addWidget(new SettingsText(*subtitle, MvText::small(QColor()), SettingsInk::secondary, 0, this));
}

// ---- Focus ---------------------------------------------------------------------------------------

// One field of "Card information": its glyph, label, the two moves and the show switch.
class FocusFieldRow : public SettingsListRow {
public:
    FocusFieldRow(FocusSettingsPanel *panel, const QString &key) : m_key(key) {
        setObjectName(QStringLiteral("focus-field-") + key);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 6, 0, 6);
        row->setSpacing(8);
        row->addWidget(new SettingsGlyph(MvGlyph{0xE0EB}, 16, SettingsInk::faint, this));
        const QString label = FocusSettingsPanel::fieldLabel(key);
        m_label = new SettingsText(label, MvText::body(QColor(), 400), SettingsInk::text, 1, this);
        row->addWidget(m_label, 1, Qt::AlignVCenter);
        m_up = new MvIconButton(MvGlyph{0xE070}, this);
        m_up->setObjectName(QStringLiteral("focus-field-up-") + key);
        m_up->setTooltip(QCoreApplication::translate("SettingsSections", "Move %1 up").arg(label));
        m_down = new MvIconButton(MvGlyph{0xE06D}, this);
        m_down->setObjectName(QStringLiteral("focus-field-down-") + key);
        m_down->setTooltip(QCoreApplication::translate("SettingsSections", "Move %1 down").arg(label));
        m_show = new MvSwitch(true, this);
        m_show->setObjectName(QStringLiteral("focus-field-show-") + key);
        m_show->setSemanticsLabel(QCoreApplication::translate("SettingsSections", "Show %1").arg(label));
        row->addWidget(m_up);
        row->addWidget(m_down);
        row->addWidget(m_show);
        QPointer<FocusSettingsPanel> owner(panel);
        // The index is read when the button is pressed, not when the handler is made, because
        // bind() gives the row a new index after each reorder. The buttons are children of the
        // row, so `this` lives at least as long as they do, while the panel is reached through a
        // QPointer.
        m_up->setOnPressed([owner, this] { if (owner) owner->move(m_index, -1); });
        m_down->setOnPressed([owner, this] { if (owner) owner->move(m_index, 1); });
        const QString field = key;
        // The switch names its field by key and not by index, so a reorder between painting and
        // pressing cannot make it act on another field.
        m_show->setOnChanged([owner, field](bool shown) { if (owner) owner->setShown(field, shown); });
    }

    // Called on every refresh for new and reused rows alike; it sets what depends on position and
    // visibility, while the key and the label stay as built. With 9 fields, row 0 cannot move up
    // and row 8 cannot move down.
    void bind(int index, int count, bool hidden) {
        m_index = index;
        setFirst(index == 0);
        m_up->setActionEnabled(index > 0);
        m_down->setActionEnabled(index < count - 1);
        m_show->setValue(!hidden);
        m_label->setInk(hidden ? SettingsInk::faint : SettingsInk::text);
    }

private:
    QString m_key;
    int m_index = 0;
    SettingsText *m_label;
    MvIconButton *m_up;
    MvIconButton *m_down;
    MvSwitch *m_show;
};

QString FocusSettingsPanel::fieldLabel(const QString &key) {
    // The table is built once and holds source strings; translation happens on each call, so the
    // language in force at that moment applies. QT_TRANSLATE_NOOP only marks the strings for
    // extraction.
    static const QHash<QString, const char *> labels = {
        {QStringLiteral("status"), QT_TRANSLATE_NOOP("SettingsSections", "Status")},
        {QStringLiteral("urgency"), QT_TRANSLATE_NOOP("SettingsSections", "Priority")},
        {QStringLiteral("tags"), QT_TRANSLATE_NOOP("SettingsSections", "Tags")},
        {QStringLiteral("dueDate"), QT_TRANSLATE_NOOP("SettingsSections", "Due date")},
        {QStringLiteral("assignee"), QT_TRANSLATE_NOOP("SettingsSections", "Assignee")},
        {QStringLiteral("timer"), QT_TRANSLATE_NOOP("SettingsSections", "Time")},
        {QStringLiteral("sprint"), QT_TRANSLATE_NOOP("SettingsSections", "Sprint")},
        {QStringLiteral("subtasks"), QT_TRANSLATE_NOOP("SettingsSections", "Subtasks")},
        {QStringLiteral("notes"), QT_TRANSLATE_NOOP("SettingsSections", "Notes")}};
    // A key missing from the table yields a null pointer, and the key itself is then used as the
    // label.
    const char *source = labels.value(key);
    return source ? settingsSectionsTx(source) : key;
}

QStringList FocusSettingsPanel::effectiveOrder(const Json &storedOrder) {
    // Produces each known key exactly once, whatever was stored. A stored ["tags", "bogus", 3,
    // "tags"] gives "tags" first and then the remaining known keys in their default order. A field
    // added to focusCardFieldKeys() later therefore appears even for users who saved an order
    // before it existed.
    QStringList order;
    if (storedOrder.is_array()) {
        for (const Json &element : storedOrder) {
            if (!element.is_string()) continue;
            const QString key = jsonString(element);
            if (focusCardFieldKeys().contains(key) && !order.contains(key)) order << key;
        }
    }
    for (const QString &key : focusCardFieldKeys())
        if (!order.contains(key)) order << key;
    return order;
}

QSet<QString> FocusSettingsPanel::hiddenSet(const Json &storedHidden) {
    QSet<QString> hidden;
    // Anything but an array means that nothing is hidden. Unknown keys and elements that are not
    // strings are dropped, so setShown() does not write them back.
    if (!storedHidden.is_array()) return hidden;
    for (const Json &element : storedHidden) {
        if (element.is_string() && focusCardFieldKeys().contains(jsonString(element))) hidden.insert(jsonString(element));
    }
    return hidden;
}

FocusSettingsPanel::FocusSettingsPanel(ZidurezController *controller, QWidget *parent)
    : SettingsPanel(parent), m_controller(controller) {
    setObjectName(QStringLiteral("settings-focus"));
    auto *column = settingsColumn(this);
    column->addWidget(new SettingsHeading(QStringLiteral("Focus"), QCoreApplication::translate("SettingsSections", "Organize your focus space."), this));

    auto *board = new SettingsCard(QCoreApplication::translate("SettingsSections", "Board organization"), std::nullopt, this);
    // Created without a parent; the SettingsRow it is handed to below adopts it.
    m_subcategories = new MvSwitch(false);
    m_subcategories->setObjectName(QStringLiteral("settings-focus-subcategories"));
    m_subcategories->setSemanticsLabel(QCoreApplication::translate("SettingsSections", "Kanban subcategories"));
    QPointer<FocusSettingsPanel> self(this);
    m_subcategories->setOnChanged([self](bool value) {
        if (self && self->m_controller)
            detach(SharedConfigDrafts::of(*self->m_controller).write(Json{{"focusSubcategoriesEnabled", value}}));
    });
    board->addChild(new SettingsRow(QCoreApplication::translate("SettingsSections", "Kanban subcategories"),
                                    QCoreApplication::translate("SettingsSections", "Default organization for your groups; each group can have its own shared preference."),
                                    m_subcategories));
    column->addWidget(board);

    auto *fields = new SettingsCard(QCoreApplication::translate("SettingsSections", "Card information"),
                                    QCoreApplication::translate("SettingsSections", "Choose what to show and in what order. Use the arrows to move each field."), this);
    m_rows = new MvAnimatedColumn(false);
    m_rows->setObjectName(QStringLiteral("settings-focus-fields"));
    fields->addChild(m_rows);
    column->addWidget(fields);
    column->addStretch(1);
    // Has to come last, since refresh() uses the switch and the column of rows created above.
    refresh();
}

void FocusSettingsPanel::refresh() {
    if (!m_controller) return;
    const Json &config = m_controller->sharedConfig();
    // Gives a null value when the configuration is not an object or lacks the key, and the checks
    // that follow turn null into the default. The contains() test must come first, because
    // indexing a const object requires the key to exist.
    auto read = [&](const char *key) { return config.is_object() && config.contains(key) ? config[key] : Json(); };
    const Json sub = read("focusSubcategoriesEnabled");
    m_subcategories->setValue(sub.is_boolean() && sub.get<bool>());
    m_order = effectiveOrder(read("focusCardFieldOrder"));
    const QSet<QString> hidden = hiddenSet(read("focusCardHiddenFields"));
    QList<MvKeyedWidget> children;
    for (int i = 0; i < m_order.size(); ++i) {
        const QString &key = m_order[i];
        // Rows are kept by key and reused, so a refresh after a move binds the existing widgets to
        // new positions instead of replacing the button the user is pressing.
        FocusFieldRow *row = m_rowWidgets.value(key);
        if (!row) {
            row = new FocusFieldRow(this, key);
            m_rowWidgets.insert(key, row);
        }
        row->bind(i, int(m_order.size()), hidden.contains(key));
        children << MvKeyedWidget{key, row};
    }
    m_rows->setChildren(children);
}

void FocusSettingsPanel::move(int index, int delta) {
    if (!m_controller) return;
    SharedConfigDrafts &drafts = SharedConfigDrafts::of(*m_controller);
    // Works on the draft order, not on m_order, so that quick presses add up. Say the screen shows
    // status, urgency, tags and a first press has already sent status, tags, urgency. A second
    // press on the row still shown at index 2 finds "tags" at 1 in the draft and moves it to 0.
    // Using index 2 on the draft would have moved "urgency".
    QStringList order = effectiveOrder(drafts.value(QStringLiteral("focusCardFieldOrder")));
    // The row tapped is the one shown; find it in the order this device last sent.
    if (index < 0 || index >= m_order.size()) return;
    const QString key = m_order[index];
    const int from = int(order.indexOf(key));
    const int to = from + delta;
    // The draft can already have the field at an end while the screen still shows an enabled
    // button. Such a press writes nothing.
    if (from < 0 || to < 0 || to >= order.size()) return;
    order.move(from, to);
    // The complete order is written, including keys that effectiveOrder() filled in, so the stored
    // array replaces the old one as a whole.
    Json list = Json::array();
    for (const QString &k : order) list.push_back(k.toStdString());
    detach(drafts.write(Json{{"focusCardFieldOrder", list}}));
}

void FocusSettingsPanel::setShown(const QString &field, bool shown) {
    if (!m_controller) return;
    SharedConfigDrafts &drafts = SharedConfigDrafts::of(*m_controller);
    const QStringList order = effectiveOrder(drafts.value(QStringLiteral("focusCardFieldOrder")));
    const QSet<QString> hidden = hiddenSet(drafts.value(QStringLiteral("focusCardHiddenFields")));
    Json list = Json::array();
    for (const QString &key : order) {
        // Keeps the other hidden fields as they are and lists this one only when it is being
        // hidden. With tags and notes hidden, showing "tags" writes ["notes"]. Walking the field
        // order instead of the set gives a stable sequence, since a QSet has none, and repeating
        // the same choice writes the same list.
        if ((key != field && hidden.contains(key)) || (key == field && !shown)) list.push_back(key.toStdString());
    }
    detach(drafts.write(Json{{"focusCardHiddenFields", list}}));
}

// ---- pace card -----------------------------------------------------------------------------------

int PaceSettingsCard::threshold(const Json &stored) {
    // Missing values, strings and fractions such as 3.5 fall back to 7; integers are clamped to 1
    // through 30, so 0 gives 1 and 45 gives 30.
    if (!stored.is_number_integer()) return 7;
    // Unsigned values are clamped in their own type. Read as qint64, a number above that type's
    // range would turn negative and end up as 1 instead of 30.
    if (stored.is_number_unsigned()) return int(std::clamp<quint64>(stored.get<quint64>(), 1, 30));
    return int(std::clamp<qint64>(stored.get<qint64>(), 1, 30));
}

QString PaceSettingsCard::daysLabel(int days) {
    return days == 1 ? QCoreApplication::translate("SettingsSections", "1 day") : QCoreApplication::translate("SettingsSections", "%1 days").arg(days);
}

PaceSettingsCard::PaceSettingsCard(ZidurezController *controller, QWidget *parent)
    : SettingsCard(QCoreApplication::translate("SettingsSections", "At your pace"), std::nullopt, parent),
      m_controller(controller) {
    setObjectName(QStringLiteral("settings-pace"));
    QPointer<PaceSettingsCard> self(this);

    auto *stepper = new QWidget();
    auto *steps = new QHBoxLayout(stepper);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(4);
    m_fewer = new MvIconButton(MvGlyph{0xE11C}, stepper);
    m_fewer->setObjectName(QStringLiteral("settings-fewer-days"));
    m_fewer->setTooltip(QCoreApplication::translate("SettingsSections", "Fewer days"));
    m_fewer->setOnPressed([self] { if (self) self->stepDays(-1); });
    m_days = new SettingsText(QString(), MvText::body(QColor(), 500), SettingsInk::text, 1, stepper);
    m_days->setObjectName(QStringLiteral("settings-urgency-days"));
    m_days->setAlignment(Qt::AlignCenter);
    // A fixed width keeps the two buttons still under the pointer while the text changes between
    // "1 day" and "30 days".
    m_days->setFixedWidth(64);
    m_more = new MvIconButton(MvGlyph{0xE13D}, stepper);
    m_more->setObjectName(QStringLiteral("settings-more-days"));
    m_more->setTooltip(QCoreApplication::translate("SettingsSections", "More days"));
    m_more->setOnPressed([self] { if (self) self->stepDays(1); });
    steps->addWidget(m_fewer);
    steps->addWidget(m_days, 0, Qt::AlignVCenter);
    steps->addWidget(m_more);
    addChild(new SettingsRow(QCoreApplication::translate("SettingsSections", "Urgency lead time"), QCoreApplication::translate("SettingsSections", "How many days ahead to highlight tasks that are about to be due."), stepper));

    m_memory = new MvSwitch(false);
    m_memory->setObjectName(QStringLiteral("settings-personal-memory"));
    m_memory->setSemanticsLabel(QCoreApplication::translate("SettingsSections", "Personal memory"));
    m_memory->setOnChanged([self](bool value) {
        if (self && self->m_controller)
            detach(SharedConfigDrafts::of(*self->m_controller).write(Json{{"personalMemoryBetaEnabled", value}}));
    });
    addChild(new SettingsRow(QCoreApplication::translate("SettingsSections", "Personal memory (Beta)"), QCoreApplication::translate("SettingsSections", "Turn on memory and context features."), m_memory));

    m_countOwn = new MvSwitch(false);
    m_countOwn->setObjectName(QStringLiteral("settings-count-own-ai-notes"));
    m_countOwn->setSemanticsLabel(QCoreApplication::translate("SettingsSections", "Count my AI's notes as new"));
    // Goes through a method of its own, unlike the switch above, because a successful write has to
    // be followed by a fresh note summary.
    m_countOwn->setOnChanged([self](bool value) { if (self) self->setCountOwnAiNotes(value); });
    addChild(new SettingsRow(QCoreApplication::translate("SettingsSections", "Count my AI's notes as new"),
                             QCoreApplication::translate("SettingsSections", "What your AI leaves as a record lights up the notes bubble, just like what other people write."),
                             m_countOwn));
    refresh();
}

void PaceSettingsCard::refresh() {
    if (!m_controller) return;
    const Json &config = m_controller->sharedConfig();
    auto read = [&](const char *key) { return config.is_object() && config.contains(key) ? config[key] : Json(); };
    const int days = threshold(read("urgencyDaysThreshold"));
    m_days->setTextIfChanged(daysLabel(days));
    // The limits 1 and 30 appear here, in threshold() and in stepDays(); change them together.
    m_fewer->setActionEnabled(days > 1);
    m_more->setActionEnabled(days < 30);
    const Json memory = read("personalMemoryBetaEnabled");
    m_memory->setValue(memory.is_boolean() && memory.get<bool>());
    // The switch shows the rule the note bubbles follow: the stored choice, else the notes sync's
    // own (which counts them until a summary says otherwise).
    const Json own = read("countOwnAgentNotes");
    NotesSyncService *notes = m_controller->notesSync();
    // With a notes service its answer is shown. Without one, the switch is off only for a stored
    // false: a missing value, or one that is not a boolean, counts as on.
    m_countOwn->setValue(notes ? notes->countOwnAgentNotes() : !own.is_boolean() || own.get<bool>());
}

void PaceSettingsCard::stepDays(int delta) {
    if (!m_controller) return;
    SharedConfigDrafts &drafts = SharedConfigDrafts::of(*m_controller);
    // Starts from the draft, so two quick presses at 7 write 8 and then 9, even if the screen
    // still shows 7.
    const int next = threshold(drafts.value(QStringLiteral("urgencyDaysThreshold"))) + delta;
    // The buttons are enabled from the shown value, which can lag behind the draft, so the limits
    // are checked again. At 30, one more step gives 31 and nothing is written.
    if (next < 1 || next > 30) return;
    detach(drafts.write(Json{{"urgencyDaysThreshold", next}}));
}

void PaceSettingsCard::setCountOwnAiNotes(bool value) { detach(writeCountOwnAiNotes(m_controller, value)); }

QCoro::Task<> PaceSettingsCard::writeCountOwnAiNotes(QPointer<ZidurezController> controller, bool value) {
    // Uses its arguments and no member of the card, so the write and the follow-up still finish if
    // the dialog is closed in the meantime. The controller is tested again after the wait for the
    // same reason.
    if (!controller) co_return;
    auto write = SharedConfigDrafts::of(*controller).write(Json{{"countOwnAgentNotes", value}});
    const bool ok = co_await std::move(write);
    // The note bubbles follow the new rule once the server holds it.
    if (ok && controller) controller->invalidateNoteSummary();
}

// ---- Data ----------------------------------------------------------------------------------------

namespace {

// An export or import card: icon, title, description and one button.
QWidget *dataCard(QWidget *parent, MvGlyph icon, const QString &title, const QString &description,
                  const QString &buttonLabel, const QString &buttonKey, std::function<void()> action) {
    auto *box = new SettingsBox(parent, 14, 6);
    box->add(new SettingsGlyph(icon, 16, SettingsInk::secondary, box));
    box->add(new SettingsText(title, MvText::title(QColor()), SettingsInk::text, 0, box));
    box->add(new SettingsText(description, MvText::small(QColor()), SettingsInk::secondary, 0, box));
    auto *button = new MvButton(buttonLabel, box);
    button->setObjectName(buttonKey);
    button->setVariant(MvButtonVariant::secondary);
    button->setSize(MvButtonSize::md);
    button->setOnPressed(std::move(action));
    // Added through the body layout and not with add(), because the left alignment keeps the
    // button at its own width instead of stretching it across the card.
    box->body()->addWidget(button, 0, Qt::AlignLeft);
    return box;
}

// Runs one import attempt of the dialog: closes it on success, else shows the message under the field.
QCoro::Task<> attemptImport(QPointer<MvDialogRoute> route, QPointer<MvTextField> field, QPointer<MvButton> button,
                            QPointer<ZidurezController> controller) {
    // The busy check stops a second press from starting another import while the first is still
    // waiting.
    if (!field || !button || button->isBusy()) co_return;
    button->setBusy(true);
    // The text is read before the wait and passed by value, so the import does not depend on the
    // field staying alive.
    auto import = DataSettingsPanel::importJson(controller, field->text());
    const std::optional<QString> failure = co_await std::move(import);
    // The dialog can be closed during the import, so the route, the field and the button are each
    // tested again. The button is freed on success and failure alike, which lets the user correct
    // the text and try again.
    if (button) button->setBusy(false);
    if (!failure) {
        if (route) route->pop(QVariant(true));
        co_return;
    }
    if (field) field->setError(*failure);
}

} // namespace

QString DataSettingsPanel::importFailure() { return QCoreApplication::translate("SettingsSections", "Couldn't import. Paste a valid Zidurez settings file."); }

DataSettingsPanel::DataSettingsPanel(ZidurezController *controller, QWidget *parent)
    : SettingsPanel(parent), m_controller(controller) {
    setObjectName(QStringLiteral("settings-data"));
    auto *column = settingsColumn(this);
    column->addWidget(new SettingsHeading(QCoreApplication::translate("SettingsSections", "Data"), QCoreApplication::translate("SettingsSections", "Take your preferences with you or restore a copy."), this));
    QPointer<DataSettingsPanel> self(this);
    column->addWidget(dataCard(this, MvGlyph{0xE09E}, QCoreApplication::translate("SettingsSections", "Export settings"), QCoreApplication::translate("SettingsSections", "Copy your theme and preferences as JSON."),
                               QCoreApplication::translate("SettingsSections", "Copy settings"), QStringLiteral("settings-export"), [self] {
                                   if (self) self->copySettings();
                               }));
    column->addWidget(dataCard(this, MvGlyph{0xE089}, QCoreApplication::translate("SettingsSections", "Import settings"),
                               QCoreApplication::translate("SettingsSections", "Apply the preferences from a file you exported earlier."), QCoreApplication::translate("SettingsSections", "Paste settings"),
                               QStringLiteral("settings-import"), [self] {
                                   if (self) detach(self->pasteSettings());
                               }));
    column->addStretch(1);
}

QString DataSettingsPanel::exportJson(const ZidurezController &controller) {
    Json config = Json::object();
    const Json &shared = controller.sharedConfig();
    if (shared.is_object()) {
        // Only keys in sharedConfigKeys() are exported, the same filter importJson() applies, so
        // anything else in the shared configuration stays out of the clipboard. If the
        // configuration is not an object, "config" is written as an empty object.
        for (auto it = shared.begin(); it != shared.end(); ++it)
            if (sharedConfigKeys().contains(toQString(it.key()))) config[it.key()] = it.value();
    }
    Json out = Json::object();
    out["version"] = 1;
    out["theme"] = controller.theme().toStdString();
    out["config"] = config;
    return toQString(out.dump(2));
}

QCoro::Task<std::optional<QString>> DataSettingsPanel::importJson(QPointer<ZidurezController> controller, QString text) {
    // Every way to fail returns this one message; an empty optional means success. The controller
    // and the text are taken by value because the coroutine outlives its caller's expressions once
    // it suspends.
    const QString failure = importFailure();
    if (!controller) co_return failure;
    Json pasted;
    try {
        pasted = Json::parse(text.toStdString());
    } catch (...) {
        co_return failure;
    }
    if (!pasted.is_object()) co_return failure;
    Json entries = Json::object();
    // Theme and configuration are each optional, and what is not recognised is skipped, not
    // rejected. An unknown theme id beside one known, valid configuration entry still imports that
    // entry.
    if (pasted.contains("config") && pasted["config"].is_object()) {
        const Json &config = pasted["config"];
        for (auto it = config.begin(); it != config.end(); ++it)
            if (sharedConfigKeys().contains(toQString(it.key()))) entries[it.key()] = it.value();
    }
    std::optional<QString> theme;
    if (pasted.contains("theme") && pasted["theme"].is_string()) {
        const QString id = jsonString(pasted["theme"]);
        if (settingsThemeIds().contains(id)) theme = id;
    }
    // Nothing usable was found, as in {"theme": "nope", "config": {}}. Reporting success here
    // would tell the user that preferences were applied when none were.
    if (!theme && entries.empty()) co_return failure;
    // The whole file is checked before anything is written: a rule broken by one entry must not
    // leave the theme applied on its own.
    if (!entries.empty() && !isValidSharedConfigChange(entries)) co_return failure;
    try {
        if (theme) {
            auto write = controller->updateTheme(*theme);
            const bool ok = co_await std::move(write);
            // The controller is dereferenced again for the configuration write, so it has to be
            // tested after this wait, not only at the start.
            if (!ok || !controller) co_return failure;
        }
        if (!entries.empty()) {
            auto write = SharedConfigDrafts::of(*controller).write(entries);
            const bool ok = co_await std::move(write);
            if (!ok) co_return failure;
        }
    } catch (...) {
        co_return failure;
    }
    co_return std::nullopt;
}

void DataSettingsPanel::copySettings() {
    if (!m_controller) return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    // Exports from the controller's shared configuration, so a draft it does not hold yet is not
    // part of the copy.
    clipboard->setText(exportJson(*m_controller), QClipboard::Clipboard);
    MvToast::show(this, QCoreApplication::translate("SettingsSections", "Settings copied to the clipboard."));
}

QCoro::Task<> DataSettingsPanel::pasteSettings() {
    QPointer<DataSettingsPanel> self(this);
    QPointer<ZidurezController> controller = m_controller;
    // Looked up before the wait and handed to the toast afterwards, so the message goes to the
    // overlay the panel had when the dialog was opened.
    QPointer<QWidget> overlay = MvEnvironment::overlayOf(this);
    // The builder captures the controller but not the panel, so the dialog can finish its import
    // even if the panel beneath it is replaced.
    MvDialogRoute::Builder builder = [controller](MvDialogRoute &route) -> QWidget * {
        auto *dialog = new MvDialog(QCoreApplication::translate("SettingsSections", "Import settings"));
        dialog->setObjectName(QStringLiteral("settings-import-dialog"));
        dialog->setTone(MvTone::violet);
        dialog->setMaxWidth(480);
        auto *body = new QWidget();
        auto *column = settingsColumn(body, 10);
        column->addWidget(new SettingsText(QCoreApplication::translate("SettingsSections", "Paste the contents of the file you exported earlier."),
                                           MvText::body(QColor()), SettingsInk::secondary, 0, body));
        MvTextFieldOptions options;
        options.hint.emplace(QStringLiteral("{ \"version\": 1, ... }"));
        options.minLines = 4;
        options.maxLines = 8;
        options.capitalization = MvCapitalization::none;
        auto *field = new MvTextField(options, body);
        field->setObjectName(QStringLiteral("settings-import-field"));
        column->addWidget(field);
        dialog->setBody(body);
        // The route comes in as a reference, but the handlers run later, so they hold a QPointer
        // to it that turns null once it is destroyed.
        QPointer<MvDialogRoute> routeRef(&route);
        auto *cancel = new MvButton(QCoreApplication::translate("SettingsSections", "Cancel"));
        cancel->setObjectName(QStringLiteral("settings-import-cancel"));
        cancel->setVariant(MvButtonVariant::secondary);
        cancel->setOnPressed([routeRef] { if (routeRef) routeRef->pop(QVariant(false)); });
        auto *import = new MvButton(QCoreApplication::translate("SettingsSections", "Import"));
        import->setObjectName(QStringLiteral("settings-import-confirm"));
        QPointer<MvTextField> fieldRef(field);
        // The handler needs the button it is attached to, because attemptImport() uses the busy
        // state as its guard.
        QPointer<MvButton> importRef(import);
        import->setOnPressed([routeRef, fieldRef, importRef, controller] {
            detach(attemptImport(routeRef, fieldRef, importRef, controller));
        });
        dialog->setActions({cancel, import});
        return dialog;
    };
    auto shown = showMvDialog<bool>(this, builder);
    const std::optional<bool> imported = co_await std::move(shown);
    // The toast appears only after attemptImport() has closed the route with true. Cancel gives
    // false, and a dialog that ends without a result gives no value. The panel must also still
    // exist, since the toast is shown from it.
    if (!imported || !*imported || !self) co_return;
    MvToastOptions options;
    options.overlay = overlay;
    MvToast::show(self, QCoreApplication::translate("SettingsSections", "Settings imported. Your preferences are now applied."), options);
}

} // namespace zidurez
