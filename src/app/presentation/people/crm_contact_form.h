#pragma once

// The one dialog in which a person's card is written: for a new person from the People page and
// for an existing contact from the person profile. It sends nothing; the caller sends the draft.

#include "app/features/crm_records.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace zidurez {

class CrmMessage;
class MvButton;
class MvTextController;

// The form's body: name, company, role, contact channels, tags and aliases.
class CrmContactForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxChannels = 20;
    static constexpr int kMaxChannelValue = 320;
    static constexpr int kMaxField = 200;

    explicit CrmContactForm(const std::optional<CrmContactDraft> &draft, QWidget *parent = nullptr);

    // The draft, or none after showing "Enter a name." when the name is blank.
    std::optional<CrmContactDraft> save();
    int channelCount() const { return int(m_channels.size()); }
    void addChannel(const QString &type = QStringLiteral("phone"), const QString &value = QString());
    void removeChannel(int index);

    // Cuts at every ",", trims the pieces and drops the empty ones; order and repeats are kept.
    static QStringList split(const QString &text);

private:
    struct Channel {
        QString type;
        QPointer<MvTextController> value;
        QPointer<QWidget> row;
    };
    void refreshAdd();
    // A row for the channel as given, beyond the limits of "Add".
    void appendChannel(const QString &type, const QString &value);
    QWidget *channelRow(int index);

    MvTextController *m_name;
    MvTextController *m_company;
    MvTextController *m_role;
    MvTextController *m_tags;
    MvTextController *m_aliases;
    QList<Channel> m_channels;
    QVBoxLayout *m_channelColumn = nullptr;
    MvButton *m_add = nullptr;
    QPointer<CrmMessage> m_error;
    QVBoxLayout *m_column = nullptr;
};

// Opens the form for `contact` (a new person without one); the draft that "Save" returned, or none.
QCoro::Task<std::optional<CrmContactDraft>> showCrmContactForm(QWidget *context,
                                                               std::optional<CrmContact> contact = std::nullopt);

} // namespace zidurez
