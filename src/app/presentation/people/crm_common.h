#pragma once

// The building blocks the People screens share: a list row, an inline message, a section title, a
// search snippet with highlighted words, a text kept blurred until the user asks to see it, a
// one-field text prompt, and the labels of the server's codes and the People date.

#include "app/core/date_time.h"
#include "app/l10n/localization.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_tokens.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace zidurez {

class MvButton;
class MvIconButton;
class SettingsText;

namespace CrmGlyphs {
inline constexpr MvGlyph lock{0xE10B};
inline constexpr MvGlyph lockOpen{0xE10C};
inline constexpr MvGlyph eye{0xE0BA};
inline constexpr MvGlyph eyeOff{0xE0BB};
} // namespace CrmGlyphs

// A row: leading widget, the title with the subtitle below it, trailing widget. With a tap action
// the whole row is pressable and takes the hover fill; `divider` draws the row separator under it.
class CrmRow : public MvPressable {
    Q_OBJECT
public:
    CrmRow(QWidget *title, QWidget *subtitle = nullptr, QWidget *leading = nullptr, QWidget *trailing = nullptr,
           std::function<void()> onTap = {}, bool divider = false, QWidget *parent = nullptr);
    // A list that hides rows keeps the separator off its last shown row.
    void setDivider(bool divider);
    bool divider() const { return m_divider; }
    // A pressable row is named after its title and subtitle as they read now (a sensitive text
    // still hidden adds nothing); a row that shows new texts names itself again.
    void refreshName();

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;

private:
    bool m_divider;
    QPointer<QWidget> m_title;
    QPointer<QWidget> m_subtitle;
};

// A box with a thin border holding an optional icon, a wrapping text and an optional action button,
// coloured by its tone (neutral takes the palette's own colours).
class CrmMessage : public QWidget {
    Q_OBJECT
public:
    CrmMessage(const QString &text, std::optional<MvGlyph> icon = std::nullopt, MvTone tone = MvTone::neutral,
               MvButton *action = nullptr, QWidget *parent = nullptr);
    QString text() const;
    MvTone tone() const { return m_tone; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    MvTone m_tone;
    class QLabel *m_icon = nullptr;
    SettingsText *m_text = nullptr;
};

// A section's title in upper case, in the overline style, with an optional trailing widget.
class CrmSectionTitle : public QWidget {
    Q_OBJECT
public:
    explicit CrmSectionTitle(const QString &title, QWidget *trailing = nullptr, QWidget *parent = nullptr);
};

// A search snippet drawn from its runs: marked runs in the text colour, weight 600, on a warning
// tint; at most `maxLines` lines, the last cut with an ellipsis.
class CrmSnippetText : public QWidget {
    Q_OBJECT
public:
    explicit CrmSnippetText(const std::optional<QString> &snippet, int maxLines = 3, QWidget *parent = nullptr);
    // The plain text shown (the runs joined), for accessibility and tests.
    QString plainText() const { return m_plain; }
    // The marked stretches as (start, length) in plainText().
    QList<QPair<int, int>> marks() const { return m_marks; }
    // The lines as laid out at the current width (the last one elided when cut).
    QStringList visibleLines() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Laid;
    Laid layoutAt(double width) const;
    QString m_plain;
    QList<QPair<int, int>> m_marks;
    int m_maxLines;
};

// A text that stays blurred until the user reveals it. While hidden no child holds the text: the
// blurred layer paints an image of it, so accessibility and selection cannot read it.
class CrmSensitiveText : public QWidget {
    Q_OBJECT
public:
    explicit CrmSensitiveText(const QString &text, std::optional<MvTextStyle> style = std::nullopt,
                              QWidget *parent = nullptr);
    bool revealed() const { return m_revealed; }
    void setRevealed(bool revealed);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    QString m_text;
    std::optional<MvTextStyle> m_style;
    bool m_revealed = false;
    QWidget *m_content = nullptr;
};

// Asks for one text in a modal dialog; the trimmed text, or none when cancelled or dismissed. The title
// and the label are made each time the dialog is made, in the language in force then.
QCoro::Task<std::optional<QString>> crmPromptText(QWidget *context, int maxLength, std::function<QString()> title,
                                                  QString initial = QString(),
                                                  std::function<QString()> label = {}, int maxLines = 1);

// Labels of the server's codes, in the language of the moment; unknown codes take the last row.
QString crmKindLabel(const std::optional<QString> &code);
QString crmInteractionTypeLabel(const std::optional<QString> &code);
QString crmChannelLabel(const std::optional<QString> &code);
// The contact channel codes in the order the contact form offers them.
QStringList crmChannelCodes();

// The People date: "MMMd" in the current year, "yMMMd" otherwise; empty without a date.
QString crmDate(const std::optional<DateTime> &date, Language language, const DateTime &now);

// Takes `widget` out of its layout and deletes it later: a rebuild may run inside a press of one of
// its buttons. Sets the pointer to null.
void crmRetire(QWidget *&widget);

// The language of the engine `widget` belongs to; without one (a widget not placed yet, a window
// with no engine view) the language whose texts the process shows.
Language crmLanguageOf(const QWidget *widget);

// A box blur of `image` three times over, close to a Gaussian blur of `sigma` pixels of the image.
QImage crmBlurred(const QImage &image, double sigma);

} // namespace zidurez
