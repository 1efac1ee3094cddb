/*
 * Turns the kit's design sizes, tones and text styles into the colours, fonts and pixel lengths a
 * given widget needs. Scale factors come from UiScaleScope; MvTextStyle::at applies them to a
 * style, and font then rounds the result to whole pixels. The tree helpers carry a change of
 * palette or scale into widgets and layouts that already exist, working from design values where
 * these are kept, so they can run again after each change.
 */
#include "app/ui/mv_tokens.h"

#include "app/ui/mv_environment.h"
#include "app/ui/ui_scale.h"

#include <QCoreApplication>
#include <QPointer>
#include <QEvent>
#include <QLayout>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace zidurez {

QString mvToneName(MvTone tone) {
    switch (tone) {
    case MvTone::violet: return QStringLiteral("MvTone.violet");
    case MvTone::neutral: return QStringLiteral("MvTone.neutral");
    case MvTone::danger: return QStringLiteral("MvTone.danger");
    case MvTone::success: return QStringLiteral("MvTone.success");
    case MvTone::warning: return QStringLiteral("MvTone.warning");
    }
    // Reached only by a value outside the enumeration. Leaving out a default case lets the
    // compiler warn when a new tone is not handled.
    return {};
}

QColor MvToneColors::color(MvTone tone) {
    switch (tone) {
    // fromRgba reads the alpha from the top byte, so the leading FF is what makes these colours
    // opaque.
    case MvTone::violet: return QColor::fromRgba(0xFF5B4BD6);
    case MvTone::neutral: return QColor::fromRgba(0xFF8D8A82);
    case MvTone::danger: return QColor::fromRgba(0xFFD0443A);
    case MvTone::success: return QColor::fromRgba(0xFF2F8F5B);
    case MvTone::warning: return QColor::fromRgba(0xFFC98A1B);
    }
    return {};
}

QColor MvToneColors::hoverColor(MvTone tone) {
    switch (tone) {
    case MvTone::violet: return QColor::fromRgba(0xFF4C3DC2);
    case MvTone::danger: return QColor::fromRgba(0xFFB8382F);
    case MvTone::success: return QColor::fromRgba(0xFF277A4D);
    case MvTone::neutral:
    // These two have no hover colour of their own: black at alpha 0x22, about 13 %, is laid over
    // the base colour, so the result follows any change made in color().
    case MvTone::warning: return mvBlendOver(QColor::fromRgba(0x22000000), color(tone));
    }
    return {};
}

bool MvTokens::compactFor(double width, bool desktopPlatform) {
    if (std::isnan(width)) return false;
    // The limit is inclusive: a desktop window exactly 720 wide is compact.
    return desktopPlatform && width >= compactWidth;
}

// Measures the window in design pixels, so zooming in can end compactness: 1000 px is compact at
// scale 1, but at 1.5 it counts as about 667 and is not. Without an environment the platform is
// taken to be a desktop; a null context gives false.
bool MvTokens::compact(const QWidget* context) {
    const MvEnvironment* env = MvEnvironment::of(context);
    const bool desktop = env ? env->desktopPlatform() : true;
    if (!context) return false;
    const QWidget* view = context->window();
    return compactFor(view ? view->width() / interfaceScale(context) : std::nan(""), desktop);
}

double MvTokens::interfaceScale(const QWidget* context) { return UiScaleScope::effectiveInterfaceOf(context); }

double MvTokens::textScale(const QWidget* context) {
    return interfaceScale(context) * UiScaleScope::textOf(context);
}

void mvRestyleTree(QWidget* root, bool sizes) {
    if (!root) return;
    // A widget that restyles by rebuilding its children deletes some of the ones listed here: those
    // are skipped, and the new ones were built in the palette in force.
    QList<QPointer<QWidget>> widgets{root};
    for (QWidget* child : root->findChildren<QWidget*>()) widgets << child;
    for (const QPointer<QWidget>& w : std::as_const(widgets)) {
        if (!w) continue;
        // Widgets that keep palette colours or token fonts in their child labels restyle on this.
        QEvent paletteChanged(QEvent::PaletteChange);
        // sendEvent delivers at once, so the widget has finished restyling before its layout and
        // paint are requested below.
        QCoreApplication::sendEvent(w, &paletteChanged);
        // The restyle may have taken the widget itself.
        if (!w) continue;
        if (sizes) w->updateGeometry();
        w->update();
    }
}

// Always scales from the stored design lengths, never from the current ones, so rounding does not
// build up: a margin of 10 becomes 13 at 1.25 and is 10 again at 1. Margins or spacing set
// directly on a layout after its first visit are overwritten by the next call, because the stored
// values win.
void mvScaleLayouts(QWidget* root) {
    if (!root) return;
    QList<QLayout*> layouts = root->findChildren<QLayout*>();
    // findChildren normally lists the root's own layout already; the check keeps it from being
    // handled twice.
    if (root->layout() && !layouts.contains(root->layout())) layouts.prepend(root->layout());
    for (QLayout* layout : std::as_const(layouts)) {
        QVariant margins = layout->property("mvDesignMargins");
        if (!margins.isValid()) {
            margins = QVariant::fromValue(layout->contentsMargins());
            layout->setProperty("mvDesignMargins", margins);
            layout->setProperty("mvDesignSpacing", layout->spacing());
        }
        // The scale is read at the widget that holds the layout, since a subtree may have a
        // different factor from the root.
        QWidget* owner = layout->parentWidget();
        const double s = MvTokens::interfaceScale(owner ? owner : root);
        const QMargins m = margins.value<QMargins>();
        const auto scaled = [s](int v) { return static_cast<int>(std::lround(v * s)); };
        const QMargins zoomed(scaled(m.left()), scaled(m.top()), scaled(m.right()), scaled(m.bottom()));
        // Writing only real differences avoids invalidating layouts that are already right.
        if (layout->contentsMargins() != zoomed) layout->setContentsMargins(zoomed);
        const int spacing = layout->property("mvDesignSpacing").toInt();
        // Zero needs no scaling, and a negative spacing is not a length: a grid reports -1 when
        // its horizontal and vertical gaps differ.
        if (spacing > 0 && layout->spacing() != scaled(spacing)) layout->setSpacing(scaled(spacing));
    }
}

void mvSetFontLook(QWidget* widget, QFont::Weight weight, bool strikeOut) {
    if (!widget) return;
    // A fresh font resolves only what is set on it here; everything else comes from the parent.
    QFont own;
    own.setWeight(weight);
    own.setStrikeOut(strikeOut);
    // This replaces any font set on the widget earlier, so a family or size given to it directly
    // is dropped and inherited again.
    widget->setFont(own);
}

void mvDeleteChildWidgets(QWidget* widget) {
    if (!widget) return;
    // One child's going may take others with it.
    QList<QPointer<QWidget>> children;
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) children.append(child);
    // A child already taken by a sibling's destruction leaves a null pointer here, and deleting
    // null does nothing.
    for (const QPointer<QWidget>& child : std::as_const(children)) delete child.data();
}

QFont MvTextStyle::font(const QFont& base) const {
    QFont f = base;
    // Qt rejects pixel sizes of zero or less, hence the floor of 1. Sizes become whole pixels, so
    // 13.5 is set as 14 and 12.5 as 13, while letter spacing keeps its fraction.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

// The result is already in the context's pixels, so calling this on it again would zoom it twice.
MvTextStyle MvTextStyle::at(const QWidget* context) const {
    const double text = MvTokens::textScale(context);
    if (text == 1.0) return *this;
    MvTextStyle out = *this;
    out.size = size * text;
    // Letter spacing follows the interface factor only. For the overline style with interface 1.25
    // and text 1.2, the size is 11 * 1.5 = 16.5 and the spacing 0.5 * 1.25 = 0.625.
    out.letterSpacing = letterSpacing * MvTokens::interfaceScale(context);
    return out;
}

MvTextStyle MvText::s(const QColor& color, int weight, double size, double letterSpacing) {
    return MvTextStyle{color, size, weight, letterSpacing, 1.35};
}

MvTextStyle MvText::display(const QColor& c) { return s(c, 600, 24, -0.5); }
MvTextStyle MvText::heading(const QColor& c) { return s(c, 600, 18, -0.3); }
MvTextStyle MvText::title(const QColor& c) { return s(c, 600, 14.5, -0.15); }
MvTextStyle MvText::body(const QColor& c, std::optional<int> w) { return s(c, w.value_or(400), 13.5, 0); }
MvTextStyle MvText::label(const QColor& c) { return s(c, 500, 13, 0); }
MvTextStyle MvText::small(const QColor& c, std::optional<int> w) { return s(c, w.value_or(400), 12.5, 0); }
MvTextStyle MvText::caption(const QColor& c, std::optional<int> w) { return s(c, w.value_or(400), 11.5, 0); }
MvTextStyle MvText::overline(const QColor& c) { return s(c, 500, 11, 0.5); }

QString mvTextFontFamily() { return QStringLiteral("Geist"); }
QString mvIconFontFamily() { return QStringLiteral("lucide"); }

QString MvGlyph::text() const {
    const char32_t cp = codePoint;
    // Converting from UCS-4 also handles code points above U+FFFF, which take two QChars.
    return QString::fromUcs4(&cp, 1);
}

QFont mvIconFont(double pixelSize) {
    QFont f(mvIconFontFamily());
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    // Keeps Qt from filling in a missing glyph from another font, which would show an unrelated
    // symbol.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QFont mvIconFont(const QWidget* context, double logical) { return mvIconFont(MvTokens::px(context, logical)); }

} // namespace zidurez
