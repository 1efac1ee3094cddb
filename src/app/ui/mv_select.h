#pragma once

#include "app/ui/mv_menu.h"
#include "app/ui/mv_pressable.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

namespace zidurez {

// The kit's drop-down field: an optional caption over a field that shows the current entry and opens
// the menu at the field's own width.
class MvSelect : public QWidget {
    Q_OBJECT
public:
    explicit MvSelect(QList<MvMenuItem> items = {}, QWidget* parent = nullptr);

    void setItems(QList<MvMenuItem> items);
    void setValue(const QVariant& value);
    QVariant value() const { return m_value; }
    // None makes the field inactive.
    void setOnChanged(std::function<void(const QVariant&)> onChanged);
    void setLabel(std::optional<QString> label);
    void setHint(std::optional<QString> hint);
    void setIcon(std::optional<MvGlyph> icon);
    void setEnabledField(bool enabled);
    void setExpand(bool expand);
    void setBorderless(bool borderless);

    template <typename T>
    void setOnChangedTo(std::function<void(const T&)> onChanged) {
        if (!onChanged) return setOnChanged(nullptr);
        setOnChanged([onChanged](const QVariant& v) { onChanged(v.template value<T>()); });
    }

    // The last entry whose value equals the current value, or null.
    const MvMenuItem* currentItem() const;
    bool isActive() const { return m_enabled && static_cast<bool>(m_onChanged); }
    // The text the field shows and whether it is the faint hint.
    QString shownText() const;
    bool showsHint() const { return currentItem() == nullptr; }
    // The colour of the leading icon (red for a danger entry).
    QColor leadingIconColor() const;
    MvPressable* field() const;

    // Opens the menu (what a tap on the field does).
    void open();

    QSize sizeHint() const override;
    // The height of sizeHint() without measuring the shown text, which only the width needs.
    int heightHint() const;
    // Never shorter than its field: a crowded column scrolls rather than cutting the box off.
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Field;
    static QCoro::Task<> run(QPointer<MvSelect> self, QList<MvMenuItem> items, QVariant selected);
    void relayout();
    void refreshField();

    QList<MvMenuItem> m_items;
    QVariant m_value;
    std::function<void(const QVariant&)> m_onChanged;
    std::optional<QString> m_label;
    std::optional<QString> m_hint;
    std::optional<MvGlyph> m_icon;
    bool m_enabled = true;
    bool m_expand = false;
    bool m_borderless = false;
    Field* m_field = nullptr;
    QPointer<QWidget> m_leading;
};

} // namespace zidurez
