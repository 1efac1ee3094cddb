#pragma once

// What every People page shares: the vault and clock it works with, the rule that a reply is used
// only while the page exists and the vault is still open in the opening that asked for it, the one
// busy action at a time, and the texts and labels of failures.

#include "app/core/clock.h"
#include "app/core/date_time.h"
#include "app/features/crm_records.h"
#include "app/state/people/crm_vault_controller.h"
#include "app/ui/mv_tokens.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace zidurez {

class CrmRepository;
class CrmVaultController;
class SettingsText;
enum class SettingsInk;

// One server call of a page, run through the vault's guard.
using CrmCall = std::function<QCoro::Task<>(std::shared_ptr<CrmRepository>)>;

// The text a failure shows: the message of a server or vault error, the generic one for anything
// else (an id the repository refused, a reply it could not read).
QString crmFailureText(std::exception_ptr error);

// Taken before a call: afterwards the reply may be used only while `live()`. A vault that was
// locked, closed or reopened meanwhile has another opening, and its data must not come back.
struct CrmLive {
    QPointer<QObject> page;
    QPointer<CrmVaultController> vault;
    quint64 opening = 0;
    bool live() const;
    static CrmLive of(QObject *page, CrmVaultController *vault);
};

// A text label in a palette role.
SettingsText *crmLabel(const QString &text, const MvTextStyle &style, SettingsInk ink, int maxLines = 0,
                       QWidget *parent = nullptr);
// The facts of a row joined by " · ", empty parts left out.
QString crmJoin(const QStringList &parts);
// "(could not be read)" in the language of the moment.
QString crmUnreadable();
// The "Back" icon button of a detail page, with `key`.
QWidget *crmBackButton(const QString &key, std::function<void()> onBack);
// A small centred progress indicator.
QWidget *crmLoading(QWidget *parent = nullptr);
// A turning arc of `size` pixels in the accent or the secondary text colour.
QWidget *crmSpinner(int size, bool accent, QWidget *parent = nullptr);
// In place of a page's content while it has none: the load's failure as a danger message with
// `key`, else the progress indicator.
QWidget *crmLoadState(const std::optional<QString> &failure, const QString &key);

// The answer of one read through the vault's guard: the value, or the text of its failure.
template <typename T>
struct CrmReply {
    std::optional<T> value;
    std::optional<QString> failure;
};

// Runs `call` (a function of the repository giving a task of T) through `vault`'s guard and never
// throws: every failure becomes its text.
template <typename T, typename F>
QCoro::Task<CrmReply<T>> crmFetch(QPointer<CrmVaultController> vault, F call) {
    CrmReply<T> reply;
    try {
        if (!vault)
            throw ZidurezException(CrmVaultController::genericFailureText());
        auto task = vault->guard(std::move(call));
        reply.value = co_await std::move(task);
    } catch (...) {
        reply.failure = crmFailureText(std::current_exception());
    }
    co_return reply;
}

// The base of the People pages: one content widget built afresh by build() on every change of state.
class CrmPage : public QWidget {
    Q_OBJECT
public:
    CrmPage(CrmVaultController *vault, Clock *clock, QWidget *parent = nullptr);
    bool busy() const { return m_busy; }
    CrmVaultController *vault() const { return m_vault; }
    // Contact id to name of the loaded contacts, for the pages that name people by id; the People
    // page hands them again whenever its contacts change.
    const QHash<QString, QString> &names() const { return m_names; }
    void setNames(QHash<QString, QString> names);

protected:
    virtual void build(QVBoxLayout *column) = 0;
    // The page's own load (none by default).
    virtual QCoro::Task<> load();
    // Builds the content again.
    void rebuild();
    // The one path of every action: dropped while another runs; on success the page loads again
    // when `reload`; a failure shows a danger toast. True when the call succeeded.
    QCoro::Task<bool> act(CrmCall call, bool reload = true);
    void toastFailure(const QString &message);
    // The People date of `date`, in the page's language, against the clock's today.
    QString date(const std::optional<DateTime> &date) const;
    CrmLive liveTicket() { return CrmLive::of(this, m_vault); }

    void changeEvent(QEvent *event) override;

    QPointer<CrmVaultController> m_vault;
    Clock *m_clock = nullptr;
    bool m_busy = false;
    QHash<QString, QString> m_names;

private:
    QWidget *m_content = nullptr;
};

} // namespace zidurez
