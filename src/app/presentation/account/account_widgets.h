#pragma once

// Small pieces the account screens share: a glyph of the icon font, the round avatar with the
// account's letters and the eye that shows or hides a password.

#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace zidurez {

class MvIconButton;

// A glyph in a fixed colour, or in a palette role (taken at paint time) when `color` is invalid.
class AccountGlyph : public QWidget {
    Q_OBJECT
public:
    AccountGlyph(MvGlyph glyph, double size, QColor color, QWidget *parent, MvInk ink = MvInk::textSecondary);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MvGlyph m_glyph;
    double m_size;
    QColor m_color;
    MvInk m_ink;
};

// The account's letters on a round soft-accent badge.
class AccountBadge : public QWidget {
    Q_OBJECT
public:
    AccountBadge(QString letters, int diameter, QWidget *parent);
    QString letters() const { return m_letters; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_letters;
};

// The eye at the end of a password field; `onToggle` flips the caller's hidden flag.
MvIconButton *accountPasswordEye(const QString &objectName, std::function<void()> onToggle);
// Shows the field's text hidden or not, and the eye's icon and tooltip to match.
void accountShowPassword(MvIconButton *eye, QLineEdit *line, bool hidden);

} // namespace zidurez
