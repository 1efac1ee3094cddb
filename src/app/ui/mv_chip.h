/*
 * Declares two widgets: a painted colour circle, and a pressable label whose look depends on tone,
 * selection, density and an optional leading widget or icon. Both keep their state privately and
 * change it through setters. The label's colour fades are members, so a fade can carry on from one
 * paint to the next.
 */
#pragma once

#include "app/ui/mv_pressable.h"
#include "app/ui/mv_tokens.h"

#include <QPointer>

#include <optional>

namespace zidurez {

// A filled circle that shows a colour.
class MvColorDot : public QWidget {
    Q_OBJECT
public:
    explicit MvColorDot(const QColor& color = {}, double diameter = 14, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    double diameter() const { return m_diameter; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    double m_diameter;
};

// A compact label that can be selected, tapped or removed.
class MvChip : public MvPressable {
    Q_OBJECT
public:
    explicit MvChip(const QString& label = {}, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    const QString& label() const { return m_label; }
    void setSelected(bool selected);
    void setDense(bool dense);
    void setTone(MvTone tone);
    void setOnRemove(std::function<void()> onRemove);
    // Takes ownership; painted by the chip.
    void setLeading(QWidget* leading);
    void setIcon(std::optional<MvGlyph> icon);

    bool isTinted() const;
    // Follows the stored callback alone: an empty std::function means the chip is not removable.
    bool isRemovable() const { return static_cast<bool>(m_onRemove); }
    MvPressable* removeButton() const { return m_remove; }
    QColor fillColor() const;
    QColor labelColor() const;

    QSize sizeHint() const override;

protected:
    void paintSurface(QPainter& painter, const QRectF& rect, const MvPressState& state) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor toneColor() const;
    QColor targetFill(bool hovered) const;
    QFont labelFont() const;
    void placeRemove();

    QString m_label;
    bool m_selected = false;
    bool m_dense = false;
    MvTone m_tone = MvTone::violet;
    std::function<void()> m_onRemove;
    // A QPointer, so it reads as null once the leading widget has been deleted elsewhere.
    QPointer<QWidget> m_leading;
    std::optional<MvGlyph> m_icon;
    // Starts out null, so users of removeButton() must allow for a chip that has no such button.
    MvPressable* m_remove = nullptr;
    MvColorAnim m_fill;
    // The remove button's hover fade; owned by the button so its repaints follow.
    std::optional<MvColorAnim> m_removeFill;
    std::optional<MvColorAnim> m_removeGlyph;
};

} // namespace zidurez
