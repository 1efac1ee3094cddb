#pragma once

#include "app/ui/mv_pressable.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_tokens.h"

#include <QPointer>

#include <optional>

namespace zidurez {

enum class MvButtonVariant { primary, secondary, soft, ghost, danger, dangerSoft, green };
enum class MvButtonSize { sm, md, lg };

QString mvButtonVariantName(MvButtonVariant variant); // "MvButtonVariant.primary" ...
QString mvButtonSizeName(MvButtonSize size);          // "MvButtonSize.sm" ...

// A circular progress arc rotating with the clock's monotonic time.
void mvPaintSpinner(QPainter& painter, const QRectF& box, const QColor& color, double strokeWidth,
                    Duration phase);

// Keeps repainting `owner` while `running` answers true (drives spinners on the clock).
class MvTicker {
public:
    explicit MvTicker(QWidget* owner) : m_owner(owner) {}
    void setRunning(bool running);
    bool isRunning() const { return m_timer != nullptr; }

private:
    QPointer<QWidget> m_owner;
    std::unique_ptr<TimerHandle> m_timer;
};

// The standard text button: seven looks, three sizes, an optional busy spinner.
class MvButton : public MvPressable {
    Q_OBJECT
public:
    explicit MvButton(const QString& label = {}, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return m_label; }
    // None disables the button.
    void setOnPressed(std::function<void()> onPressed);
    void setVariant(MvButtonVariant variant);
    MvButtonVariant variant() const { return m_variant; }
    void setSize(MvButtonSize size);
    MvButtonSize size() const { return m_size; }
    // Shown before the label in place of the icon; the button takes ownership (kept hidden and
    // painted by the button).
    void setLeading(QWidget* leading);
    void setIcon(std::optional<MvGlyph> icon);
    void setTrailingIcon(std::optional<MvGlyph> icon);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setExpand(bool expand);
    void setPill(bool pill);

    // Enabled when it has an action and is not busy.
    bool isButtonEnabled() const { return isActive(); }

    struct Look {
        QColor fill;
        QColor label;
        QColor border;
    };
    // The colours for a state, with the disabled rule applied.
    static Look look(MvButtonVariant variant, const ZidurezPalette& palette, bool hovered,
                     bool pressed, bool enabled);
    Look currentLook() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintSurface(QPainter& painter, const QRectF& rect, const MvPressState& state) override;

private:
    struct Metrics {
        double height, font, padding, gap, icon, spinner;
    };
    Metrics metrics() const;
    QFont labelFont() const;

    QString m_label;
    // The label shaped once for its font: measured for the size, then painted.
    mutable MvTextRun m_labelRun;
    MvButtonVariant m_variant = MvButtonVariant::primary;
    MvButtonSize m_size = MvButtonSize::md;
    QPointer<QWidget> m_leading;
    std::optional<MvGlyph> m_icon;
    std::optional<MvGlyph> m_trailing;
    bool m_busy = false;
    bool m_expand = false;
    bool m_pill = false;

    MvColorAnim m_fill;
    MvColorAnim m_border;
    MvColorAnim m_labelColor;
    MvValueAnim m_boxScale;
    MvTicker m_spinner;
};

// The square icon button.
class MvIconButton : public MvPressable {
    Q_OBJECT
public:
    explicit MvIconButton(MvGlyph icon = {}, QWidget* parent = nullptr);

    void setIcon(MvGlyph icon);
    // Drawn centred in place of the glyph; nested icons take the button's icon size and colour.
    void setChild(QWidget* child);
    void setOnPressed(std::function<void()> onPressed);
    void setTooltip(const QString& tooltip);
    void setTone(MvTone tone);
    // Side of the square; MvTokens::hMd when not set.
    void setButtonSize(std::optional<double> size);
    void setIconSize(double size);
    void setActive(bool active);
    bool isSelectedLook() const { return m_active; }

    struct Look {
        QColor fill;
        QColor glyph;
    };
    static Look look(MvTone tone, const ZidurezPalette& palette, bool hovered, bool active,
                     bool enabled);

    QSize sizeHint() const override;

protected:
    void paintSurface(QPainter& painter, const QRectF& rect, const MvPressState& state) override;

private:
    MvGlyph m_icon;
    QPointer<QWidget> m_child;
    MvTone m_tone = MvTone::neutral;
    std::optional<double> m_size;
    double m_iconSize = 16;
    bool m_active = false;
    MvColorAnim m_fill;
};

} // namespace zidurez
