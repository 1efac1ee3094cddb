#pragma once

// The look of an AI signal: one place that turns a signal kind or group into its labels, icon and
// colours, and the icon that turns while work is in progress.

#include "app/models/task_signal.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace zidurez {

struct MvSignalStyle {
    // The five hues of the signal palette, each with a shade for light and one for dark palettes.
    enum class Hue { orange, amber, red, violet, green };

    QString label;
    QString shortLabel;
    MvGlyph icon;
    QColor color;
    QColor background;
    QColor border;
    bool emphasis = false;
    bool spins = false;

    static MvSignalStyle of(const ZidurezPalette &palette, TaskSignalKind kind);
    static MvSignalStyle group(const ZidurezPalette &palette, TaskSignalGroup group);
    static MvSignalStyle make(const ZidurezPalette &palette, Hue hue, MvGlyph icon, QString label, QString shortLabel,
                              bool emphasis, bool spins = false);
    static QColor hueColor(Hue hue, bool dark);
    static Hue hueOf(TaskSignalKind kind);

    // Draws the style's icon in its colour, turned by `degrees` about the centre of `box`.
    void paintIcon(QPainter &painter, const QRectF &box, double degrees = 0) const;
};

// The style's icon at `size`; it turns once every 1.8 s while the style spins and motion is not
// reduced.
class MvAiSignalIcon : public QWidget {
    Q_OBJECT
public:
    static constexpr Duration kTurn = std::chrono::milliseconds(1800);

    MvAiSignalIcon(const MvSignalStyle &style, double size, QWidget *parent = nullptr);
    void setStyle(const MvSignalStyle &style);
    const MvSignalStyle &style() const { return m_style; }
    bool spinning() const { return m_ticker.isRunning(); }
    // The current turn in degrees (0 while still).
    double angle() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    void sync();

    MvSignalStyle m_style;
    double m_size;
    MvTicker m_ticker;
    Duration m_startedAt{0};
};

// The angle of a turn that runs once every `period` and started at `start`, at `now`.
double mvTurnAngle(Duration start, Duration now, Duration period);

} // namespace zidurez
