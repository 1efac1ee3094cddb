#include "app/ui/mv_plain_label.h"

#include "app/ui/mv_environment.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QEvent>
#include <QFont>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zidurez {

namespace {

// Sets one role of its widget's palette from the palette in force, whenever that can have changed:
// the widget polished or moved, a palette change (the environment sends one to every widget of its
// roots on a theme change and on each step of its fade), the widget shown.
class PaletteFollower : public QObject {
public:
    PaletteFollower(QWidget* widget, QPalette::ColorRole role) : QObject(widget), m_widget(widget), m_role(role) {
        widget->installEventFilter(this);
    }

    QPalette::ColorRole role() const { return m_role; }

    void resolveWith(std::function<QColor(const ZidurezPalette&)> resolve) {
        m_resolve = std::move(resolve);
        m_last = QColor();
        apply();
    }

    void followInk(const QColor& color) {
        m_resolve = nullptr;
        m_source = color;
        m_inkKnown = false;
        m_last = QColor();
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget) {
            switch (event->type()) {
            case QEvent::Polish:
            case QEvent::ParentChange:
            case QEvent::PaletteChange:
            case QEvent::Show: apply(); break;
            default: break;
            }
        }
        return false;
    }

private:
    QColor wanted(const ZidurezPalette& palette) {
        if (m_resolve) return m_resolve(palette);
        // Coloured again by its screen since (a status line that turns to an error): that colour is
        // the one to follow from now on.
        const QColor current = m_widget->palette().color(m_role);
        if (m_last.isValid() && current != m_last) {
            m_source = current;
            m_inkKnown = false;
        }
        if (!m_inkKnown) {
            m_ink = mvInkOf(m_widget, m_source);
            m_inkKnown = true;
        }
        return mvInk(m_widget, m_ink, m_source);
    }

    void apply() {
        if (m_applying) return;
        const MvEnvironment* environment = MvEnvironment::of(m_widget);
        if (!environment) return;
        const QColor color = wanted(environment->palette());
        if (!color.isValid()) return;
        m_last = color;
        if (m_widget->palette().color(m_role) == color) return;
        m_applying = true;
        QPalette palette = m_widget->palette();
        palette.setColor(m_role, color);
        m_widget->setPalette(palette);
        m_applying = false;
    }

    QWidget* m_widget;
    QPalette::ColorRole m_role;
    std::function<QColor(const ZidurezPalette&)> m_resolve;
    QColor m_source;
    MvInk m_ink = MvInk::none;
    bool m_inkKnown = false;
    // The colour set last, to tell a colour the screen set since.
    QColor m_last;
    bool m_applying = false;
};

// Hands the palette in force to its function whenever that can have changed: the widget polished,
// moved or shown, and every theme change and step of its fade.
class ThemeHook : public QObject {
public:
    ThemeHook(QWidget* widget, std::function<void(const ZidurezPalette&)> apply)
        : QObject(widget), m_widget(widget), m_apply(std::move(apply)) {
        widget->installEventFilter(this);
        run();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget) {
            switch (event->type()) {
            case QEvent::Polish:
            case QEvent::ParentChange:
            case QEvent::PaletteChange:
            case QEvent::Show: run(); break;
            default: break;
            }
        }
        return false;
    }

private:
    void run() {
        if (m_running) return;
        m_running = true;
        // Until the widget is inside an environment, the palette it would be given there.
        m_apply(ZidurezPalette::of(m_widget));
        m_running = false;
    }

    QWidget* m_widget;
    std::function<void(const ZidurezPalette&)> m_apply;
    bool m_running = false;
};

PaletteFollower* followerOf(QWidget* widget, QPalette::ColorRole role) {
    for (QObject* child : widget->children()) {
        if (auto* follower = dynamic_cast<PaletteFollower*>(child); follower && follower->role() == role) return follower;
    }
    return new PaletteFollower(widget, role);
}

void setRole(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

} // namespace

void mvFollowPalette(QWidget* widget, QPalette::ColorRole role, std::function<QColor(const ZidurezPalette&)> resolve) {
    if (!widget || !resolve) return;
    // Until the widget is inside an environment, the palette it would be given there.
    setRole(widget, role, resolve(ZidurezPalette::of(widget)));
    followerOf(widget, role)->resolveWith(std::move(resolve));
}

void mvFollowInk(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    if (!widget) return;
    setRole(widget, role, color);
    if (color.isValid()) followerOf(widget, role)->followInk(color);
}

void mvFollowFill(QWidget* widget, std::function<QColor(const ZidurezPalette&)> resolve) {
    if (!widget) return;
    widget->setAutoFillBackground(true);
    mvFollowPalette(widget, QPalette::Window, std::move(resolve));
}

QWidget* mvRule(QWidget* parent, std::function<QColor(const ZidurezPalette&)> resolve, int height) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(height);
    mvFollowFill(line, std::move(resolve));
    return line;
}

void mvOnThemeChange(QWidget* widget, std::function<void(const ZidurezPalette&)> apply) {
    if (!widget || !apply) return;
    new ThemeHook(widget, std::move(apply));
}

void mvFollowStyleSheet(QWidget* widget, std::function<QString(const ZidurezPalette&)> sheet) {
    if (!widget || !sheet) return;
    mvOnThemeChange(widget, [widget, sheet = std::move(sheet)](const ZidurezPalette& palette) {
        const QString wanted = sheet(palette);
        if (wanted != widget->styleSheet()) widget->setStyleSheet(wanted);
    });
}

void mvFollowFontSize(QWidget* widget, double pixelSize, bool glyphs) {
    if (!widget) return;
    mvOnThemeChange(widget, [widget, pixelSize, glyphs](const ZidurezPalette&) {
        const double scale = glyphs ? MvTokens::interfaceScale(widget) : MvTokens::textScale(widget);
        const int size = std::max(1, int(std::lround(pixelSize * scale)));
        if (widget->font().pixelSize() == size) return;
        QFont font = widget->font();
        font.setPixelSize(size);
        widget->setFont(font);
    });
}

void mvFollowPointSize(QWidget* widget, double pointSize) {
    if (!widget) return;
    mvOnThemeChange(widget, [widget, pointSize](const ZidurezPalette&) {
        const double size = pointSize * MvTokens::textScale(widget);
        if (std::abs(widget->font().pointSizeF() - size) < 0.01) return;
        QFont font = widget->font();
        font.setPointSizeF(size);
        widget->setFont(font);
    });
}

QLabel* mvPlainLabel(const QString& text, double pixelSize, const QColor& color, QWidget* parent, int weight) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    mvFollowInk(label, QPalette::WindowText, color);
    mvFollowFontSize(label, pixelSize);
    return label;
}

} // namespace zidurez
