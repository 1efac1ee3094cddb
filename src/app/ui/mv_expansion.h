#pragma once

#include "app/ui/mv_pressable.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace zidurez {

// A collapsible section: a pressable header (leading widget, title, subtitle, chevron) over a body
// that is shown while open.
class MvExpansion : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of the widgets; `subtitle` and `leading` may be null.
    MvExpansion(QWidget* title, QWidget* body, QWidget* subtitle = nullptr, QWidget* leading = nullptr,
                bool initiallyOpen = false, bool bordered = false, QWidget* parent = nullptr);

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    MvPressable* header() const;
    QWidget* body() const { return m_body; }
    // The chevron's turn now, 0 closed to 0.5 open (animated).
    double chevronTurns() const;
    bool isBordered() const { return m_bordered; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Header;
    bool m_open;
    bool m_bordered;
    Header* m_header = nullptr;
    QWidget* m_bodyBox = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QPointer<QWidget> m_body;

    void scaleBody();
};

} // namespace zidurez
