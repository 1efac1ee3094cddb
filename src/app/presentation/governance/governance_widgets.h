#pragma once

// Small pieces shared by the group governance dialogs and the shared-with-me screen.

#include "app/ui/mv_button.h"
#include "app/ui/mv_tokens.h"

#include <QElapsedTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QLayout;

namespace zidurez {

class AppLocalizations;
class MvTextLabel;

// The localisation of the engine that shows `widget` (English without one).
std::shared_ptr<const AppLocalizations> l10nOf(const QWidget *widget);

// Takes every item out of `layout`: widgets are hidden and deleted later (one of them may be running
// the callback that asked for the rebuild), nested layouts are emptied the same way and deleted.
void governanceClearLayout(QLayout *layout);

// A plain-text label in a style; `maxLines` 0 wraps freely, otherwise cuts with an ellipsis.
MvTextLabel *governanceText(const QString &text, const MvTextStyle &style, int maxLines = 0);

class ZidurezController;

// A toast in a tone.
void governanceToast(QWidget *context, const QString &message, MvTone tone);
// The danger toast of a failed action: `message`, then ": " and the controller's message when the
// action set one (it differs from `before`, read when the action started).
void governanceFailureToast(QWidget *context, QString message, const std::optional<QString> &before,
                            const ZidurezController *controller);

// A settings line: a title and an explanation on the left, `control` (a switch) on the right, in the
// palette of `context`.
QWidget *governanceSwitchRow(const QWidget *context, const QString &title, const QString &subtitle, QWidget *control);

// A small spinning arc in the accent colour.
class GovernanceProgress : public QWidget {
    Q_OBJECT
public:
    explicit GovernanceProgress(double size = 22, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_size;
    QElapsedTimer m_clock;
    MvTicker m_ticker;
};
QWidget *governanceProgress(QWidget *parent = nullptr);

// A rounded framed box painted from the palette at paint time: the line colour, or the strong border
// colour when `strong`; `fill` a palette role or none for the surface colour.
class GovernanceFrame : public QWidget {
    Q_OBJECT
public:
    explicit GovernanceFrame(bool strong = false, MvInk fill = MvInk::surface, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_strong;
    MvInk m_fill;
};

} // namespace zidurez
