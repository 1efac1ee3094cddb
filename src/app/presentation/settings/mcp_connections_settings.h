#pragma once

// The "MCP assistants" card of the Connections section: the address assistants connect to, the
// account's active connections (personal access tokens), the dialog that creates one and shows its
// token once, and the revocation of a connection.

#include "app/core/date_time.h"
#include "app/data/mcp_tokens_api.h"
#include "app/l10n/localization.h"
#include "app/presentation/settings/settings_sections.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace zidurez {

class MvButton;
class MvCheckbox;
class MvDialog;
class MvIconButton;
class MvSelect;
class MvTextController;
class MvTextField;

// One permission an assistant may be given.
struct McpScopeOption {
    QString scope;

    // The catalogue in display order.
    static QList<McpScopeOption> catalogue();
    // The name and the description in the active language; an unknown scope is its own label and
    // has no description.
    static QString labelFor(const QString &scope);
    static QString descriptionFor(const QString &scope);
};

// The short date with the year, "" for none.
QString mcpDate(const std::optional<DateTime> &date, Language language);

// A value in a framed box with its copy button; selectable up to 3 lines, else one line cut short.
class McpCopyBox : public QWidget {
    Q_OBJECT
public:
    McpCopyBox(const QString &value, const QString &tooltip, std::function<void()> onCopy, bool selectable,
               QWidget *parent = nullptr);
    void setValue(const QString &value);
    QString value() const;
    MvIconButton *copyButton() const { return m_copy; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    SettingsText *m_text = nullptr;
    QLabel *m_selectable = nullptr;
    MvIconButton *m_copy;
};

// One connection of the list: its kind's icon, name, prefix, dates and scopes, and its revoke button
// (a spinner while it is being revoked).
class McpConnectionTile : public QWidget {
    Q_OBJECT
public:
    McpConnectionTile(const McpConnection &connection, bool revoking, std::function<void()> onRevoke,
                      Language language, QWidget *parent = nullptr);
    // "Created …" · "Used …" · "Expires …".
    static QString detailsLine(const McpConnection &connection, Language language);
    MvIconButton *revokeButton() const { return m_revoke; }
    bool revoking() const { return m_revoking; }

private:
    MvIconButton *m_revoke = nullptr;
    bool m_revoking;
};

// The dialog that creates a connection: the form (name, expiry, permissions) and, once created, the
// token with its copy buttons. The token lives only here and is dropped when the dialog closes.
// Only "Cancel" and "Done" close it.
class McpCreateConnectionDialog : public QWidget {
    Q_OBJECT
public:
    McpCreateConnectionDialog(std::shared_ptr<McpTokensApi> api, std::function<void(McpConnection)> onCreated,
                              QWidget *parent = nullptr);
    ~McpCreateConnectionDialog() override;

    QString name() const;
    const QSet<QString> &scopes() const { return m_scopes; }
    int days() const { return m_days; }
    bool submitting() const { return m_submitting; }
    const std::optional<QString> &error() const { return m_error; }
    bool holdsToken() const { return m_token.has_value(); }
    bool copied() const { return m_copied; }
    MvDialog *face() const { return m_face; }

    void setScope(const QString &scope, bool selected);
    void setDays(int days);
    QCoro::Task<> submit();
    void copyToken();
    // Drops the token and closes the dialog.
    void close();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showForm();
    void showToken();
    void setFace(MvDialog *face);
    void place();
    void refreshForm();

    std::shared_ptr<McpTokensApi> m_api;
    std::function<void(McpConnection)> m_onCreated;
    MvTextController *m_nameController;
    QSet<QString> m_scopes;
    int m_days = 0;
    bool m_submitting = false;
    bool m_copied = false;
    std::optional<QString> m_error;
    std::optional<QString> m_token;
    QPointer<MvDialog> m_face;
    // Form face.
    MvTextField *m_nameField = nullptr;
    MvSelect *m_expiry = nullptr;
    // The permission options, by scope.
    QList<QPair<QString, QWidget *>> m_options;
    SettingsText *m_errorLine = nullptr;
    MvButton *m_cancel = nullptr;
    MvButton *m_submit = nullptr;
    // Token face.
    McpCopyBox *m_tokenBox = nullptr;
    MvButton *m_copy = nullptr;
};

// The card. Without an API (demo workspace, task window) it shows the address alone.
class McpConnectionsCard : public SettingsCard {
    Q_OBJECT
public:
    McpConnectionsCard(std::shared_ptr<McpTokensApi> api, QString url, QWidget *parent = nullptr);

    bool loading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QList<McpConnection>> &connections() const { return m_connections; }
    const std::optional<QString> &revokingId() const { return m_revoking; }

    QCoro::Task<> load();
    void copyUrl();
    QCoro::Task<> create();
    QCoro::Task<> revoke(McpConnection connection);

private:
    void rebuild();
    Language language() const;

    std::shared_ptr<McpTokensApi> m_api;
    QString m_url;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::optional<QList<McpConnection>> m_connections;
    std::optional<QString> m_revoking;
    QWidget *m_listBlock = nullptr;
    MvIconButton *m_refresh = nullptr;
    SettingsText *m_errorLine = nullptr;
    SettingsText *m_loadingLine = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_tiles = nullptr;
};

} // namespace zidurez
