#pragma once

// The short effects that tell the user an AI agent just changed an element: a glow, sweep or edge
// bar with a small sparkle over the element (MvAiEffectHost), its text settling from cycling glyphs
// (MvAiText) and a control wiped in like a clock hand (MvAiDrawIn). Everything is skipped under
// reduced motion.

#include "app/ui/mv_ai_effect_source.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_text_label.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QStaticText>
#include <QWidget>

#include <optional>

namespace zidurez {

// How long each kind plays, and where its sweep ends (0 for the edge bar of a move).
struct MvAiEffectLook {
    static Duration length(AiEffectKind kind);
    static double sweepEnd(AiEffectKind kind);
    static double sparkleBase(AiEffectKind kind);
};

// (t − a) / (b − a) clamped to 0..1.
double mvAiSeg(double t, double a, double b);

// The running effect of the nearest host, as the widgets inside the element read it.
class MvAiEffectScope : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The scope of the nearest host up the parent chain, or null.
    static MvAiEffectScope* maybeOf(const QWidget* context);

    // Raised by every new animation, so that a restart is told from the one before.
    quint64 animation() const { return m_animation; }
    std::optional<AiEffectKind> kind() const { return m_kind; }
    // The animation value (0 to 1), or 1 when nothing plays.
    double t() const { return m_t; }

signals:
    // The animation or the kind changed.
    void changed();
    void ticked();

private:
    friend class MvAiEffectHost;
    quint64 m_animation = 0;
    std::optional<AiEffectKind> m_kind;
    double m_t = 1;
};

// Wraps an element and plays the mark of `effectKey`: polled when first shown and on each
// refresh() by the element's owner. Polling costs one test while nothing is pending, and a host
// that never plays holds no more than its element: the glow and the scope are made when needed.
class MvAiEffectHost : public QWidget {
    Q_OBJECT
public:
    // `source` must outlive the host (the controller's registry does).
    MvAiEffectHost(MvAiEffectSource* source, QString effectKey, QWidget* child, QWidget* parent = nullptr);
    ~MvAiEffectHost() override;

    void setRadius(double radius);
    // In −1..1 on both axes; (1, −1) is the top right corner.
    void setSparkleAlignment(QPointF alignment);
    void setEffectKey(const QString& key) { m_key = key; }

    // The owner rebuilt the element: take its pending mark, if any.
    void refresh();

    QWidget* child() const { return m_child; }
    // Made on first use (by a widget inside that follows the effect, or the first effect).
    MvAiEffectScope* scope() const;
    std::optional<AiEffectKind> kind() const { return m_scope ? m_scope->kind() : std::nullopt; }
    bool isPlaying() const { return kind().has_value(); }
    double t() const { return m_scope ? m_scope->t() : 1; }
    double radius() const { return m_radius; }
    QPointF sparkleAlignment() const { return m_alignment; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Glow;
    void poll();
    void stepped(quint64 animation);
    void finish();

    MvAiEffectSource* m_source;
    QString m_key;
    QPointer<QWidget> m_child;
    Glow* m_glow = nullptr;
    mutable MvAiEffectScope* m_scope = nullptr;
    MvValueAnim m_anim;
    double m_radius = 0;
    QPointF m_alignment{1, -1};
    bool m_polled = false;
};

// What a text or control inside a host follows: the host's animation until `end`.
class MvAiPhase {
public:
    MvAiPhase(QWidget* owner, std::function<double(AiEffectKind)> end, double start);
    // Reads the nearest scope again (after a move into another host).
    void attach();
    bool active() const { return m_active; }
    // 1 when not active; else the share of [start, end] the animation has covered.
    double phase() const;
    double t() const { return m_scope ? m_scope->t() : 1; }
    std::optional<AiEffectKind> kind() const { return m_kind; }
    // Called whenever the phase moved or ended.
    std::function<void()> onChange;

private:
    void changed();
    void tick();

    QWidget* m_owner;
    std::function<double(AiEffectKind)> m_end;
    double m_start;
    QPointer<MvAiEffectScope> m_scope;
    quint64 m_animation = 0;
    std::optional<AiEffectKind> m_kind;
    bool m_active = false;
    QMetaObject::Connection m_changed;
    QMetaObject::Connection m_ticked;
};

// One hidden character of an AI text: its UTF-16 range and the glyph shown in its place.
struct MvAiGlyphSlot {
    int start = 0;
    int end = 0;
    QString glyph;
};

// Where a glyph goes in a character's box: its left, top and horizontal squeeze.
struct MvAiGlyphPlacement {
    double x = 0;
    double y = 0;
    double scale = 1;
};

// Plain text whose characters appear from cycling glyphs, left to right, while the nearest host
// plays an appear or note effect. The hidden part keeps its place, so lines never move.
class MvAiText : public MvTextLabel {
    Q_OBJECT
public:
    explicit MvAiText(const QString& text = {}, QWidget* parent = nullptr);
    ~MvAiText() override;

    // Hides the label's own setter so the active drawing wraps the text the same way.
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }

    bool isActive() const { return m_phase.active(); }
    double phase() const { return m_phase.phase(); }
    // The frame (60 over the whole effect), the revealed characters and the glyphs of the rest.
    int frame() const;
    int revealed() const;
    QList<MvAiGlyphSlot> glyphs() const;
    int cachedGlyphs() const { return static_cast<int>(m_glyphCache.size()); }

    // The glyph shown in place of a hidden character: deterministic per slot and frame.
    static QString _scramble(const QString& character, int index, int frame);
    static MvAiGlyphPlacement placeGlyph(const QRectF& box, const QSizeF& glyph);
    // The user-perceived characters of `text` with their UTF-16 starts.
    static QList<QPair<int, QString>> characters(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void paintActive(QPainter& painter);
    void clearGlyphs();

    MvAiPhase m_phase;
    int m_maxLines = 1;
    QHash<QString, QStaticText> m_glyphCache;
    QFont m_cachedFont;
    QColor m_cachedColor;
    int m_lastFrame = -1;
};

// Wipes its child in clockwise from 12 o'clock during the first fifth of an appear effect.
class MvAiDrawIn : public QWidget {
    Q_OBJECT
public:
    explicit MvAiDrawIn(QWidget* child, QWidget* parent = nullptr);

    bool isActive() const { return m_phase.active(); }
    double phase() const { return m_phase.phase(); }
    // The share of the turn shown (1 when plain).
    double reveal() const;
    QWidget* child() const { return m_child; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply();

    QPointer<QWidget> m_child;
    MvAiPhase m_phase;
};

} // namespace zidurez
