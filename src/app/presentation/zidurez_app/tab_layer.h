#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace zidurez {

class WorkspaceTabNavigator;

// The page shown for a tab whose task or document is gone: the message and a "Close tab" button.
class TabUnavailable : public QWidget {
    Q_OBJECT
public:
    TabUnavailable(const QString &message, std::function<void()> onClose, QWidget *parent = nullptr);
    QString message() const { return m_message; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    QString m_message;
    QLabel *m_label;
};

// The screen of one task or document tab. Until the task detail and the document reader are part
// of the application it shows the entity's title and, for a task, its description.
class EntityTabPage : public QWidget {
    Q_OBJECT
public:
    explicit EntityTabPage(QWidget *parent = nullptr);
    void setContent(const QString &title, const QString &body);
    QString title() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    QLabel *m_title;
    QLabel *m_body;
};

// The task and document tabs over the frame's view stack: one full-size child per tab that has
// been shown, keyed "entity-tab-" + uid, kept alive while hidden; only the active tab's child is
// visible (a hidden child takes no focus).
class EntityTabLayer : public QWidget {
    Q_OBJECT
public:
    explicit EntityTabLayer(WorkspaceTabNavigator &navigator, QWidget *parent = nullptr);
    // Follows the tabs: creates, refreshes and removes children, shows the active one.
    void sync();
    // Makes every child again, as after a change of language.
    void remakeAll();
    QWidget *childFor(int uid) const { return m_children.value(uid); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    WorkspaceTabNavigator &m_navigator;
    QHash<int, QWidget *> m_children;
    QHash<int, bool> m_available;
};

} // namespace zidurez
