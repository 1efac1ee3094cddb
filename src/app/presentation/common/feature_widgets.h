#pragma once

// Small builders the feature screens share: a styled text label, a button, a glyph in a palette
// colour, emptying a layout whose widgets are made again, and keeping a page clear of the frame's bars.

#include "app/ui/mv_button.h"
#include "app/ui/mv_text_label.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QWidget>

#include <functional>
#include <optional>

namespace zidurez::features {

MvTextLabel *textLabel(const QString &text, const MvTextStyle &style, const QString &name = {}, int maxLines = 0);
MvButton *button(const QString &label, MvButtonVariant variant, const QString &name, std::function<void()> action,
                 std::optional<MvGlyph> icon = std::nullopt, MvButtonSize size = MvButtonSize::sm);
// Takes every item out of `layout` (and its inner layouts) and deletes their widgets later.
void clearLayout(QLayout *layout);

// A glyph of the icon font drawn in a palette colour picked at paint time.
class GlyphBox : public QWidget {
public:
    using Color = std::function<QColor(const ZidurezPalette &)>;
    GlyphBox(MvGlyph glyph, double size, Color color, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MvGlyph m_glyph;
    double m_size;
    Color m_color;
};

// Lays `screen` out as a page that scrolls vertically around a centred column at most `maxWidth` wide,
// kept clear of the frame's bars and floating buttons (mvFollowPageInsets); gives the column, to be
// filled by the caller.
QWidget *scrollingColumn(QWidget *screen, const QString &scrollName, int maxWidth);

} // namespace zidurez::features
