#pragma once

// The groups or the tags of one document as chips, and, for the document's creator while online, a
// searchable multi-choice panel whose every toggle is saved at once; in the tags panel a new tag can
// be created from the typed text and attached in one step.

#include "app/ui/mv_menu.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

class MvChip;
class MvRowStatus;
class MvTextLabel;
class MvWrapLayout;
class TaskDocument;
class ZidurezController;


enum class DocumentOrganizationKind { groups, tags };
// "DocumentOrganizationKind.groups" or "DocumentOrganizationKind.tags".
QString documentOrganizationKindName(DocumentOrganizationKind kind);

class DocumentOrganizationField : public QWidget {
    Q_OBJECT
public:
    DocumentOrganizationField(ZidurezController *controller, QString documentId, DocumentOrganizationKind kind,
                              bool canEdit, QWidget *parent = nullptr);

    bool editable() const;
    bool busy() const { return m_pendingWrites > 0 || m_creating; }
    int pendingWrites() const { return m_pendingWrites; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QStringList> &retryIds() const { return m_retryIds; }
    QStringList currentIds() const;
    // The choices of the panel, in the controller's order.
    QList<MvMenuItem> options() const;

    void toggle(const QString &id);
    void removeAll(const QStringList &ids);
    QCoro::Task<> createTag(QString text);
    QCoro::Task<> write(QStringList ids);
    QCoro::Task<> open();

protected:
    void changeEvent(QEvent *event) override;

private:
    std::optional<TaskDocument> liveDocument() const;
    void rebuild();

    QPointer<ZidurezController> m_controller;
    QString m_documentId;
    DocumentOrganizationKind m_kind;
    bool m_canEdit;
    int m_pendingWrites = 0;
    bool m_creating = false;
    std::optional<QString> m_error;
    std::optional<QStringList> m_retryIds;
    class QHBoxLayout *m_row = nullptr;
    QWidget *m_area = nullptr;
    MvWrapLayout *m_wrap = nullptr;
    MvRowStatus *m_status = nullptr;
    MvTextLabel *m_none = nullptr;
    QHash<QString, MvChip *> m_chips;
    QHash<QString, QColor> m_dotColors;
};

} // namespace zidurez
