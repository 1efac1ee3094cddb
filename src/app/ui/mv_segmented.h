/*
 * Splits a one-of-few control into an untyped widget that does the work and a thin typed shell
 * over it. The split lets the body be a QObject class with Q_OBJECT, which a template cannot be.
 * Typed values go in as QVariants and are converted back on the way to the caller.
 */
#pragma once

#include "app/ui/mv_pressable.h"
#include "app/ui/mv_tokens.h"

#include <QHBoxLayout>
#include <QVariant>

#include <functional>
#include <optional>

namespace zidurez {

// One option of a segmented control.
template <typename T>
struct MvSegment {
    // Has to fit in a QVariant, and a custom type needs operator== for the selection to find its
    // segment.
    T value;
    QString label;
    std::optional<MvGlyph> icon;
};

// One segment's pressable.
class MvSegmentButton : public MvPressable {
    Q_OBJECT
public:
    MvSegmentButton(const QString& label, std::optional<MvGlyph> icon, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString label() const { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintSurface(QPainter& painter, const QRectF& rect, const MvPressState& state) override;

private:
    QFont labelFont() const;
    QString m_label;
    std::optional<MvGlyph> m_icon;
    bool m_selected = false;
    // A member because the fade has to carry over from one paint to the next.
    MvColorAnim m_fill;
};

// The untyped body of a segmented control; values are compared as QVariants.
class MvSegmentedBase : public QWidget {
    Q_OBJECT
public:
    explicit MvSegmentedBase(QWidget* parent = nullptr);

    struct Option {
        QVariant value;
        QString label;
        std::optional<MvGlyph> icon;
    };
    void setOptions(const QList<Option>& options);
    void setSelectedVariant(const QVariant& value);
    QVariant selectedVariant() const { return m_selected; }
    void setOnChangedVariant(std::function<void(const QVariant&)> onChanged) { m_onChanged = std::move(onChanged); }

    // Null when out of range. The control owns the button, and the next setOptions discards it.
    MvSegmentButton* segmentAt(int index) const;
    int segmentCount() const { return static_cast<int>(m_buttons.size()); }
    // The index of the selected segment, -1 when the value matches none.
    int selectedIndex() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshSelection();

    QList<Option> m_options;
    // Parallel to m_options: taps and refreshSelection use one index for both lists.
    QList<MvSegmentButton*> m_buttons;
    // Invalid until a value is set, which selects nothing.
    QVariant m_selected;
    std::function<void(const QVariant&)> m_onChanged;
    QHBoxLayout* m_layout;
};

// A one-of-few choice drawn as a pill track.
template <typename T>
class MvSegmented : public MvSegmentedBase {
public:
    explicit MvSegmented(QWidget* parent = nullptr) : MvSegmentedBase(parent) {}

    void setSegments(const QList<MvSegment<T>>& segments) {
        QList<Option> options;
        for (const auto& s : segments) options.append({QVariant::fromValue(s.value), s.label, s.icon});
        setOptions(options);
    }
    void setSelected(const T& value) { setSelectedVariant(QVariant::fromValue(value)); }
    // The value last set, even if no segment has it; empty while none has been set.
    std::optional<T> selected() const {
        if (!selectedVariant().isValid()) return std::nullopt;
        return selectedVariant().template value<T>();
    }
    void setOnChanged(std::function<void(const T&)> onChanged) {
        // Wrapping an empty function would give a callback that looks set and throws
        // std::bad_function_call on the first tap, so the emptiness is passed on.
        if (!onChanged) {
            setOnChangedVariant(nullptr);
            return;
        }
        setOnChangedVariant([onChanged](const QVariant& v) { onChanged(v.template value<T>()); });
    }
};

} // namespace zidurez
