#pragma once

// The tags of one group's documents and the user's choice among them, and the two controls that
// make the choice: the field-like picker and the searchable check list that opens under it.

#include "app/models/focus_records.h"
#include "app/models/task_document.h"
#include "app/state/documents/group_document_tags.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zidurez {

class MvPopupRoute;
class MvTextController;
class MvTextField;
class ZidurezController;

// The group document tags the strip reads and filters by. Notifies `changed` on every change.
class GroupDocumentTagsSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual GroupDocumentTagsView view(const QString &groupId) = 0;
    virtual void load(const QString &groupId) = 0;
    virtual void select(const QString &groupId, const FocusTag &tag, bool on) = 0;
    virtual bool selected(const QString &groupId, const FocusTag &tag) const = 0;
    virtual void clearSelection(const QString &groupId) = 0;
    // The document carries every selected tag (an empty selection lets every document through).
    virtual bool matchesSelection(const QString &groupId, const TaskDocument &document) const = 0;
    // The group's tags the document carries, in the view's order.
    virtual std::vector<FocusTag> tagsForDocument(const QString &groupId, const TaskDocument &document) const = 0;

signals:
    void changed();
};

// The controller's group document tags as the strip reads them; notifies whenever the controller
// does. Without the controller's tags service every group shows no tags.
class ControllerGroupDocumentTags : public GroupDocumentTagsSource {
    Q_OBJECT
public:
    explicit ControllerGroupDocumentTags(ZidurezController *controller, QObject *parent = nullptr);

    GroupDocumentTagsView view(const QString &groupId) override;
    void load(const QString &groupId) override;
    void select(const QString &groupId, const FocusTag &tag, bool on) override;
    bool selected(const QString &groupId, const FocusTag &tag) const override;
    void clearSelection(const QString &groupId) override;
    bool matchesSelection(const QString &groupId, const TaskDocument &document) const override;
    std::vector<FocusTag> tagsForDocument(const QString &groupId, const TaskDocument &document) const override;

private:
    GroupDocumentTagsController *service() const;

    QPointer<ZidurezController> m_controller;
};

// What the picker and the check list are given by their owner.
struct GroupDocumentTagsChoice {
    std::vector<FocusTag> tags;
    std::function<bool(const FocusTag &)> isSelected;
    std::function<void(const FocusTag &)> toggle;
};

// "Filter by tags…", or the selected tags' names in the list's order joined by ", ".
QString groupDocumentTagsLabel(const GroupDocumentTagsChoice &choice);
// The tags whose lower-cased name contains the lower-cased, trimmed query (all for an empty query).
std::vector<FocusTag> matchingDocumentTags(const std::vector<FocusTag> &tags, const QString &query);

// The searchable check list ("group-document-tags-menu").
class GroupDocumentTagsMenu : public QWidget {
    Q_OBJECT
public:
    explicit GroupDocumentTagsMenu(GroupDocumentTagsChoice choice, QWidget *parent = nullptr);

    void setChoice(GroupDocumentTagsChoice choice);
    const QString &query() const { return m_query; }
    MvTextField *searchField() const { return m_search; }
    // Toggles the tag as a tap on its row does.
    void tapTag(const QString &tagId);
    void rebuild();

private:
    GroupDocumentTagsChoice m_choice;
    QString m_query;
    MvTextController *m_text = nullptr;
    MvTextField *m_search = nullptr;
    QWidget *m_rows = nullptr;
    class QVBoxLayout *m_rowsLayout = nullptr;
    class QScrollArea *m_scroll = nullptr;
};

// The field-like picker ("group-document-tags-picker"); a tap opens or closes the check list.
class GroupDocumentTagsPicker : public QWidget {
    Q_OBJECT
public:
    explicit GroupDocumentTagsPicker(GroupDocumentTagsChoice choice, QWidget *parent = nullptr);

    void setChoice(GroupDocumentTagsChoice choice);
    QString labelText() const;
    bool menuOpen() const { return m_panel != nullptr; }
    GroupDocumentTagsMenu *menu() const;
    void toggleMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void closeMenu();
    static QCoro::Task<> watchClose(QPointer<GroupDocumentTagsPicker> self, QPointer<MvPopupRoute> route);

    GroupDocumentTagsChoice m_choice;
    QPointer<QWidget> m_panel;
    bool m_hovered = false;
};

} // namespace zidurez
