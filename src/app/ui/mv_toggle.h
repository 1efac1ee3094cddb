#pragma once

#include "app/ui/mv_pressable.h"

#include <QPointer>

namespace zidurez {

// A boolean toggle drawn as a 16 px box with a check mark; the label (if any) is part of the target.
class MvCheckbox : public MvPressable {
    Q_OBJECT
public:
    explicit MvCheckbox(bool value = false, QWidget* parent = nullptr);

    void setValue(bool value);
    bool value() const { return m_value; }
    // None makes the checkbox show its value only.
    void setOnChanged(std::function<void(bool)> onChanged);
    // A label widget (owned) or a plain text.
    void setLabel(QWidget* label);
    void setText(const QString& text);
    QWidget* label() const { return m_label; }

    double markOpacity() const { return m_mark.value(); }
    double markScale() const { return m_pop.value(); }

    QSize sizeHint() const override;

protected:
    void paintSurface(QPainter& painter, const QRectF& rect, const MvPressState& state) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void styleLabel();

    std::function<void(bool)> m_onChanged;
    bool m_value;
    QPointer<QWidget> m_label;
    MvColorAnim m_fill;
    MvColorAnim m_border;
    MvValueAnim m_mark;
    MvValueAnim m_pop;
};

// A boolean switch: a pill track with a sliding knob.
class MvSwitch : public MvPressable {
    Q_OBJECT
public:
    explicit MvSwitch(bool value = false, QWidget* parent = nullptr);

    void setValue(bool value);
    bool value() const { return m_value; }
    void setOnChanged(std::function<void(bool)> onChanged);

    double trackHeight() const;
    double knobDiameter() const;
    double trackWidth() const;
    // The knob's left edge relative to the track's left edge (2 when off).
    double knobOffset() const;

    QSize sizeHint() const override;

protected:
    void paintSurface(QPainter& painter, const QRectF& rect, const MvPressState& state) override;

private:
    std::function<void(bool)> m_onChanged;
    bool m_value;
    MvValueAnim m_position;
    MvColorAnim m_track;
    MvColorAnim m_knob;
};

} // namespace zidurez
