#pragma once

// What the list pages share: the reading of colour texts (of a group, a tag or a status), their
// language, a coloured dot, the scrolling frame of a page and a toast that outlives the page.

#include "app/l10n/localization.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;


namespace zidurez {

// The text without its first "#" (wherever it stands) read as a hexadecimal number of up to
// sixteen digits: the opaque colour of its low 24 bits, so an alpha byte never makes it
// translucent; none when it is not such a number (an absent text counts as empty).
std::optional<QColor> hexColorOrNone(const std::optional<QString> &text);
// The same reading with `fallback` in place of none.
QColor hexColor(const std::optional<QString> &text, const QColor &fallback);

// The language the texts of a page are shown in: its engine's choice, else the catalogue that
// the process has installed.
Language pageLanguageOf(const QWidget *context);

// A round dot in a colour, or in the palette's faint text colour (read at paint time) when none.
class ListDot : public QWidget {
    Q_OBJECT
public:
    ListDot(double diameter, std::optional<QColor> color, QWidget *parent = nullptr);
    QColor shownColor() const;
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_diameter;
    std::optional<QColor> m_color;
};

// The frame of a list page: a vertical scroll view holding one centred column of limited width on
// the page background, kept clear of the frame's top bar and floating controls (MvTopInset).
class ListPage : public QWidget {
    Q_OBJECT
public:
    ListPage(const QString &name, double maxWidth, QWidget *parent = nullptr);

    QScrollArea *scrollArea() const { return m_scroll; }
    // The column the page fills.
    QVBoxLayout *column() const { return m_column; }
    QWidget *columnWidget() const { return m_content; }

private:
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QHBoxLayout *m_centre = nullptr;
    QVBoxLayout *m_column = nullptr;
};

// A toast that a page asks for across a wait: the window and the colours are taken up front, so it
// shows even when the page is gone by then.
struct PageToast {
    QPointer<QWidget> overlay;
    ZidurezPalette palette;

    static PageToast of(QWidget *context);
    void show(const QString &message, MvTone tone, MvToastOptions options = {}) const;
};

} // namespace zidurez
