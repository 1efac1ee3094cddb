#pragma once

#include "app/models/focus_records.h"
#include "app/presentation/task_tools/selection_picker.h"

#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zidurez {

class MvIconButton;
class MvTextField;
class TaskTagsController;

// The "Tags" property of a task: the chosen tags as coloured chips with an inline search box, a
// drop-down of the user's own tags that never takes the focus from the search box, a row that
// creates a tag from the search text, and a status slot with its recovery actions. Every change is
// saved at once.
class TaskTagPicker : public SelectionPicker {
    Q_OBJECT
public:
    TaskTagPicker(ZidurezController *controller, QString taskId, std::function<void(bool)> onBusyChanged,
                  bool enabled = true, QWidget *parent = nullptr);
    ~TaskTagPicker() override;

    // The colours a new tag gets one of.
    static const QStringList &tagColors();
    // The colour of a tag's "#rrggbb" text; an unreadable one gives grey.
    static QColor tagColor(const QString &color);

    TaskTagsController *editor() const { return m_editor; }
    void setEditingEnabled(bool enabled);

    bool authorized() const { return _allowed(); }
    bool editable() const;
    bool interactive() const;
    QStringList shownIds() const;
    std::vector<FocusTag> catalog() const;
    QString query() const;
    std::vector<FocusTag> matches() const;
    bool canCreate() const;
    bool createReview() const;
    QStringList unavailableIds() const;
    QStringList listedUnavailable() const;
    std::optional<QString> statusMessage() const;

    bool isListOpen() const { return m_open; }
    void setListOpen(bool open);
    QWidget *list() const { return m_list; }
    // The field of chips and the search box, its first line centred in its least height.
    QWidget *field() const { return m_field; }
    static int fieldLineHeight();
    MvTextField *searchField() const { return m_searchField; }
    // The rows of the drop-down now shown: (object name, text).
    QList<std::pair<QString, QString>> listRows() const;

    void toggle(const QString &id);
    // What Enter in the search box does.
    void submitSearch();
    QCoro::Task<> create(QString name);
    QCoro::Task<> recoverCreatedTag();

protected:
    bool _allowed() const override;
    bool _editorAllows() const override;
    bool _mayChange() const override { return m_enabled; }
    void _refresh() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool _createAllowed() const;
    void _rebuildField();
    // Sizes the chip names and the search box from the field's laid-out width.
    void _fitField();
    void _rebuildList();
    void _refreshTagStatus();

    TaskTagsController *m_editor = nullptr;
    bool m_enabled = true;
    bool m_open = false;
    QLabel *m_unavailable = nullptr;
    QWidget *m_row = nullptr;
    QWidget *m_field = nullptr;
    QList<QWidget *> m_fieldItems;
    QList<QPointer<QLabel>> m_chipNames;
    MvTextField *m_searchField = nullptr;
    QWidget *m_list = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

} // namespace zidurez
