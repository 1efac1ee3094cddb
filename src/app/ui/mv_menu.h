#pragma once

#include "app/ui/mv_popup.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_tokens.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zidurez {

// Makes a fresh widget each time a chooser shows an entry (an entry can be shown many times).
using MvWidgetFactory = std::function<QWidget*()>;

// The places an entry's decorator is called for.
enum class MvMenuItemSlot { row };

enum class MvMenuKind { item, divider, heading };

// One entry of every menu, select, combobox and choice dialog of the kit. Values are carried as
// QVariant (compared with QVariant equality); the typed helpers (MvMenuItem::of<T>, showMvMenu<T>)
// keep call sites typed. An invalid QVariant is "no value".
struct MvMenuItem {
    MvMenuKind kind = MvMenuKind::item;
    QVariant value;
    QString label;
    std::optional<MvGlyph> icon;
    MvWidgetFactory leading;
    MvWidgetFactory trailing;
    std::optional<MvGlyph> trailingIcon;
    std::optional<QString> description;
    std::optional<QString> shortcut;
    MvTone tone = MvTone::neutral;
    bool enabled = true;
    // Wraps the finished row; the result is shown in its place.
    std::function<QWidget*(QWidget* row, MvMenuItemSlot slot)> decorator;

    bool hasValue() const { return value.isValid(); }

    template <typename T>
    static MvMenuItem of(const T& value, const QString& label, std::optional<MvGlyph> icon = std::nullopt) {
        MvMenuItem item;
        item.value = QVariant::fromValue(value);
        item.label = label;
        item.icon = icon;
        return item;
    }
    static MvMenuItem heading(const QString& label) {
        MvMenuItem item;
        item.kind = MvMenuKind::heading;
        item.label = label;
        return item;
    }
};

// The shared divider entry: no value, no label, neutral, disabled.
const MvMenuItem& mvMenuDivider();

// The entries with a divider put in front of every danger item that directly follows a non-danger
// item (in the list as built so far).
QList<MvMenuItem> mvMenuWithDangerDivider(const QList<MvMenuItem>& items);

struct MvMenuOptions {
    // The panel takes the anchor's width and the menu is never a sheet.
    bool matchAnchorWidth = false;
    std::optional<double> maxHeight;
    // Rows whose value equals it are marked (invalid: none).
    QVariant selected;
    std::optional<double> width;
};

// The box of a menu panel for a window: width limits, height limit and corner radius.
struct MvMenuPanelBox {
    double minWidth = 0;
    double maxWidth = 0;
    double maxHeight = 0;
    double radius = 10;
};
MvMenuPanelBox mvMenuPanelBox(bool sheet, std::optional<double> width, std::optional<double> maxHeight,
                              QSizeF window);
// A menu opens as a sheet on windows narrower than 600, unless it matches its anchor's width.
bool mvMenuIsSheet(bool matchAnchorWidth, double windowWidth);
// The height an anchored menu has on the larger side of `anchor` in `window`, at least `least`.
double mvMenuRoomBeside(const QRectF& anchor, QSizeF window, double least);

// One item row of a menu panel.
class MvMenuRow : public MvPressable {
    Q_OBJECT
public:
    MvMenuRow(const MvMenuItem& item, bool selected, bool sheet, QWidget* parent = nullptr);

    const MvMenuItem& item() const { return m_item; }
    bool isSelected() const { return m_selected; }
    // The colour of the label and icon for the entry's tone.
    QColor contentColor() const;
    // The background the row shows for its state now (target of the animation).
    QColor targetBackground() const;
    int naturalWidth() const;

    QSize sizeHint() const override;

protected:
    void paintSurface(QPainter& painter, const QRectF& rect, const MvPressState& state) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double minHeight() const;
    QMarginsF padding() const;
    QFont labelFont() const;
    QFont smallFont() const;
    void placeChildren();

    MvMenuItem m_item;
    bool m_selected;
    bool m_sheet;
    QPointer<QWidget> m_leading;
    QPointer<QWidget> m_trailing;
    MvColorAnim m_fill;
};

// Shows the menu anchored to `context` (or as a sheet on narrow windows) and answers the chosen
// entry's value, or none when it was closed.
QCoro::Task<std::optional<QVariant>> showMvMenuValue(QWidget* context, QList<MvMenuItem> items,
                                                     MvMenuOptions options = {});

template <typename T>
QCoro::Task<std::optional<T>> showMvMenu(QWidget* context, QList<MvMenuItem> items, MvMenuOptions options = {}) {
    QCoro::Task<std::optional<QVariant>> menu = showMvMenuValue(context, std::move(items), std::move(options));
    const std::optional<QVariant> chosen = co_await std::move(menu);
    if (!chosen || !chosen->template canConvert<T>()) co_return std::nullopt;
    co_return chosen->template value<T>();
}

// Lets any trigger open a menu: the builder receives the function that opens it, and the chosen
// value comes back through `onSelected`. The menu anchors at this widget (the trigger's box).
class MvMenuButton : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(std::function<void()> open)>;

    MvMenuButton(QList<MvMenuItem> items, Builder builder, QWidget* parent = nullptr);

    void setItems(QList<MvMenuItem> items) { m_items = std::move(items); }
    void setOnSelected(std::function<void(const QVariant&)> onSelected) { m_onSelected = std::move(onSelected); }
    void setSelected(QVariant selected) { m_selected = std::move(selected); }
    void setMenuWidth(std::optional<double> width) { m_width = width; }
    // A long menu takes the room the window has below or above the trigger (at least the usual
    // height) rather than scrolling with room left.
    void setTakesRoom(bool takes) { m_takesRoom = takes; }
    QWidget* trigger() const { return m_trigger; }

    // Opens the menu (what the trigger's `open` does).
    void open();

private:
    static QCoro::Task<> run(QPointer<MvMenuButton> self, QList<MvMenuItem> items, MvMenuOptions options);

    QList<MvMenuItem> m_items;
    std::function<void(const QVariant&)> m_onSelected;
    QVariant m_selected;
    std::optional<double> m_width;
    bool m_takesRoom = false;
    QPointer<QWidget> m_trigger;
};

} // namespace zidurez
