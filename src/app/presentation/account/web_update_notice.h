#pragma once

// The web build's reload notice has no counterpart on the desktop: the host shows its content as
// it is, so the root's wrappers keep one shape on every platform.

#include <QPointer>
#include <QWidget>

namespace zidurez {

class WebUpdateHost : public QWidget {
    Q_OBJECT
public:
    explicit WebUpdateHost(QWidget *content, QWidget *parent = nullptr);
    QWidget *content() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_content;
};

} // namespace zidurez
