#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace zidurez {

class MvButton;

// Stored content the system's HTML parser could not read safely (it aborted or hung on it, in its
// own process): said plainly, with how large the stored text is and a way to copy that text. What
// shows below it is the content as one block of stored text; nothing of it is read as markup, and
// nothing of it is ever saved back.
class UnreadableContentNotice : public QWidget {
    Q_OBJECT
public:
    explicit UnreadableContentNotice(QString content, QWidget *parent = nullptr);
    const QString &content() const { return m_content; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QString m_content;
    QLabel *m_text = nullptr;
    QLabel *m_size = nullptr;
    MvButton *m_copy = nullptr;
};

} // namespace zidurez
