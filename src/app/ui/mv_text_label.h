#pragma once

#include "app/ui/mv_text_run.h"
#include "app/ui/mv_tokens.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace zidurez {

// Plain text in a kit text style, wrapped to at most `maxLines` lines (and no more than its height
// holds) and cut with an ellipsis; a cut text shows whole in the tooltip, unless the owner set one.
class MvTextLabel : public QWidget {
    Q_OBJECT
public:
    explicit MvTextLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setStyle(const MvTextStyle& style);
    MvTextStyle style() const { return m_style; }
    // 0 means unlimited.
    void setMaxLines(int lines);
    void setAlignment(Qt::Alignment alignment);
    // The text as laid out at the current width (with the ellipsis when cut).
    QStringList visibleLines() const;
    // The lines painted: those of visibleLines that the label's height holds, the last one cut
    // with an ellipsis when more would follow.
    QStringList shownLines() const;
    // Whether the painted text is cut.
    bool isCut() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Lines {
        QStringList lines;
        bool cut = false;
    };
    // `limit` is the most lines shown (0: no limit).
    const Lines& layoutLines(double width, int limit) const;
    Lines computeLines(const QFont& font, double width, int limit) const;
    // The lines that fit the label's own height, within maxLines.
    int shownLimit() const;
    void updateCutTip();
    QFont styledFont() const;
    void forgetLines();

    QString m_text;
    MvTextStyle m_style;
    // The palette role the style's colour was taken from, found in the palette of the place the
    // label is built (pending while it is not inside an environment yet): painted from the palette
    // in force, so a theme change reaches labels built before it.
    MvInk m_ink = MvInk::none;
    bool m_inkPending = false;
    void findInk();
    int m_maxLines = 1;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    // Layouts ask the height for a few widths again and again, and painting asks the lines once more:
    // the last few line breaks are kept (for the font they were made with). A dialog that fits itself
    // to its content asks for three widths on every relayout (its widest, the content's and the
    // content's beside a scroll bar); with fewer kept, each relayout would break every long label
    // again.
    struct CachedLines {
        double width = -1;
        int limit = 0;
        QFont font;
        Lines lines;
    };
    mutable CachedLines m_cached[4];
    // The styled font takes a walk up to the nearest scale scope: layouts measure a label many times
    // between the changes that can alter it (style, font, palette or scale restyle, a new parent).
    mutable std::optional<QFont> m_styledFont;
    // The height of one line at that font's size: the lines grow with the text as the scope scales it.
    mutable double m_lineHeight = 0;
    double lineHeight() const;
    // The text on one line, shaped for the font it was measured with; painting a line that is all
    // of it draws the same run.
    double naturalWidth(const QFont& font, const QString& text) const;
    mutable MvTextRun m_natural;
    // The tooltip this label gave itself for a cut text (an owner's own tooltip is left alone).
    QString m_cutTip;
};

} // namespace zidurez
