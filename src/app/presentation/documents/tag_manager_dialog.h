#pragma once

// The dialog in which the user creates, renames, recolours, reorders and deletes their own tags,
// and the one rule that turns a tag's hex text into a colour.

#include "app/presentation/common/list_view_parts.h"
#include "app/ui/mv_dialog.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace zidurez {

class MvButton;
class MvTextController;
class MvTextField;
class ZidurezController;
class FocusTag;

// hexColor with violet as the fallback: how tag colours are shown everywhere.
QColor tagColor(const QString &hex);
// The eight colours offered for tags, in order.
const QStringList &tagSwatchColors();

// Lets the dialog route that holds `dialog` size it again once its contents changed.
void refitDialog(QWidget *dialog);

class TagManagerDialog : public MvDialog {
    Q_OBJECT
public:
    explicit TagManagerDialog(ZidurezController *controller, QWidget *parent = nullptr);

    bool busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &editingId() const { return m_editingId; }
    const QString &newColor() const { return m_newColor; }
    const QString &editColor() const { return m_editColor; }
    // The tags listed: the workspace's, without owner or owned by the signed-in user.
    std::vector<FocusTag> ownTags() const;

    void create();
    void startEdit(const QString &tagId);
    void saveEdit();
    void cancelEdit();
    void move(int index, int step);
    QCoro::Task<> remove(QString tagId);

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild(bool force = false);
    void refreshCreate();
    QWidget *tagRow(const FocusTag &tag, int index, int count);
    QWidget *editRow(const FocusTag &tag);
    QWidget *swatches(const QString &selected, std::function<void(const QString &)> pick, bool enabled);
    // One write at a time: `write` is not started while another runs.
    void run(std::function<QCoro::Task<bool>()> write, QString failure, std::function<void()> onSuccess = {});
    static QCoro::Task<> runWrite(QPointer<TagManagerDialog> self, QCoro::Task<bool> write, QString failure,
                                  std::function<void()> onSuccess);

    QPointer<ZidurezController> m_controller;
    MvTextController *m_newName = nullptr;
    MvTextController *m_editName = nullptr;
    QString m_newColor;
    QString m_editColor;
    std::optional<QString> m_editingId;
    bool m_busy = false;
    std::optional<QString> m_error;
    QString m_shown;

    QWidget *m_rows = nullptr;
    class QVBoxLayout *m_rowsLayout = nullptr;
    class MvTextLabel *m_errorLabel = nullptr;
    MvTextField *m_newField = nullptr;
    QWidget *m_newSwatches = nullptr;
    class QVBoxLayout *m_newSwatchesLayout = nullptr;
    MvButton *m_createButton = nullptr;
};

} // namespace zidurez
