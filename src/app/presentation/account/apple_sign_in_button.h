#pragma once

// The Apple-styled sign-in button: black on light palettes, white on dark ones, with the logo and
// "Continue with Apple" ("Opening Apple…" while busy).

#include "app/ui/mv_pressable.h"

namespace zidurez {

class AppleSignInButton : public MvPressable {
    Q_OBJECT
public:
    // No action: disabled.
    explicit AppleSignInButton(QWidget *parent = nullptr);
    void setAction(std::function<void()> action);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    bool isButtonEnabled() const { return isActive(); }
    QString label() const;

    QSize sizeHint() const override;

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;

private:
    bool m_hasAction = false;
    bool m_busy = false;
    MvValueAnim m_opacity;
};

} // namespace zidurez
