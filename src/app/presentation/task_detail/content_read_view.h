#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace zidurez {

// Stored rich text shown read-only: the blocks the codec reads from it, one line of plain text
// each (headings larger, list items with their marks, code in a fixed font), and the tasks and
// documents it mentions as links below.
class ContentReadView : public QWidget {
    Q_OBJECT

public:
    using Opener = std::function<void(const QString &type, const QString &id)>;
    ContentReadView(Opener opener, QWidget *parent = nullptr);

    // Shows `html`; nothing is rebuilt when it did not change.
    void setHtml(const QString &html);
    const QString &html() const { return m_html; }
    // The plain text of the shown blocks, in order.
    QStringList lines() const { return m_lines; }
    // The mentions found, (type, id), each once.
    QList<QPair<QString, QString>> references() const { return m_references; }

private:
    void rebuild();

    Opener m_opener;
    QString m_html;
    bool m_built = false;
    QStringList m_lines;
    QList<QPair<QString, QString>> m_references;
    QVBoxLayout *m_layout = nullptr;
};

} // namespace zidurez
