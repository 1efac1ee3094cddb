#pragma once

#include "app/ui/mv_dialog.h"
#include "app/ui/mv_menu.h"

#include <QTime>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace zidurez {

// One press of a time column's arrow: (value ± step) modulo count, as a non-negative remainder.
int mvTimeColumnStep(int value, int count, int step, bool up);

// Asks for a time of day with an hour and a minute column stepped by buttons; none when cancelled.
// Without a title it reads "Time".
QCoro::Task<std::optional<QTime>> showMvTimePicker(QWidget* context, QTime initial, MvLiveText title = {});

// Asks the user to pick one of the entries that have a value; none when cancelled. The entries and
// the title are made each time the dialog is made.
QCoro::Task<std::optional<QVariant>> showMvChoiceDialogValue(QWidget* context, std::function<QList<MvMenuItem>()> items,
                                                             MvLiveText title);

template <typename T>
QCoro::Task<std::optional<T>> showMvChoiceDialog(QWidget* context, std::function<QList<MvMenuItem>()> items,
                                                 MvLiveText title) {
    QCoro::Task<std::optional<QVariant>> dialog = showMvChoiceDialogValue(context, std::move(items), std::move(title));
    const std::optional<QVariant> chosen = co_await std::move(dialog);
    if (!chosen || !chosen->template canConvert<T>()) co_return std::nullopt;
    co_return chosen->template value<T>();
}

// One row of the choice dialog.
class MvChoiceRow : public MvPressable {
    Q_OBJECT
public:
    MvChoiceRow(const MvMenuItem& item, QWidget* parent = nullptr);
    const MvMenuItem& item() const { return m_item; }
    QSize sizeHint() const override;

protected:
    void paintSurface(QPainter& painter, const QRectF& rect, const MvPressState& state) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MvMenuItem m_item;
    QPointer<QWidget> m_leading;
    MvColorAnim m_fill;
};

} // namespace zidurez
