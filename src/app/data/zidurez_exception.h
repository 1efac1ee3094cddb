#pragma once

#include "app/core/json.h"

#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace zidurez {

class Workspace;

// The one error of server calls and of the user-facing local checks. The message is already
// localised (or is the server's own "error" text); it never carries a secret.
// At most one of the two flags is set:
// - outcomeUnknown: a write was sent and its outcome cannot be known; the caller must treat it as
//   neither failed nor done;
// - notDelivered: a write failed before it was handed to the connection and may be sent again.
class ZidurezException : public std::exception {
public:
    explicit ZidurezException(QString message, std::optional<int> status = std::nullopt,
                              bool outcomeUnknown = false, bool notDelivered = false,
                              std::optional<QString> code = std::nullopt,
                              std::optional<Json> body = std::nullopt);
    ~ZidurezException() override;
    ZidurezException(const ZidurezException &) = default;
    ZidurezException &operator=(const ZidurezException &) = default;

    const QString &message() const noexcept { return m_message; }
    // The HTTP status; absent when no usable answer came.
    std::optional<int> status() const noexcept { return m_status; }
    bool outcomeUnknown() const noexcept { return m_outcomeUnknown; }
    bool notDelivered() const noexcept { return m_notDelivered; }
    // The server's machine-readable "code" of an error reply.
    const std::optional<QString> &code() const noexcept { return m_code; }
    // The whole decoded error reply.
    const std::optional<Json> &body() const noexcept { return m_body; }

    const char *what() const noexcept override { return m_what.c_str(); }
    // A one-line description for logs: class, status, flags, code and message (never the body).
    virtual QString toString() const;
    // Rethrows this exception with its dynamic type, so that a stored failure can be raised again
    // to several waiters.
    [[noreturn]] virtual void raise() const { throw *this; }
    virtual std::unique_ptr<ZidurezException> clone() const {
        return std::make_unique<ZidurezException>(*this);
    }

protected:
    virtual QString typeName() const { return QStringLiteral("ZidurezException"); }

private:
    QString m_message;
    std::optional<int> m_status;
    bool m_outcomeUnknown = false;
    bool m_notDelivered = false;
    std::optional<QString> m_code;
    std::optional<Json> m_body;
    std::string m_what;
};

// A required part of the workspace failed while some optional parts loaded; carries the partial
// workspace (empty required lists, the optional parts as they loaded) so the caller can use it.
class PartialWorkspaceException : public ZidurezException {
public:
    PartialWorkspaceException(QString message, std::optional<int> status,
                              std::optional<QString> code, std::optional<Json> body,
                              std::shared_ptr<const Workspace> workspace);
    // The partial workspace; never null.
    const Workspace &workspace() const { return *m_workspace; }
    std::shared_ptr<const Workspace> sharedWorkspace() const { return m_workspace; }

    [[noreturn]] void raise() const override { throw *this; }
    std::unique_ptr<ZidurezException> clone() const override {
        return std::make_unique<PartialWorkspaceException>(*this);
    }

protected:
    QString typeName() const override { return QStringLiteral("PartialWorkspaceException"); }

private:
    std::shared_ptr<const Workspace> m_workspace;
};

// How a sign-in through Google or Apple ended when it did not give a grant.
enum class GoogleSignInOutcome {
    cancelled, // the user stopped the attempt; nothing is shown
    linkSent,  // the server sent an e-mail to link an existing account; shown as information
    failed,    // shown as an error, with an offer to try the same provider again
};

// The failure of a browser or native sign-in with a provider (the name covers both providers).
// No status, both flags false.
class GoogleSignInException : public ZidurezException {
public:
    GoogleSignInException(GoogleSignInOutcome outcome, QString message);
    GoogleSignInOutcome outcome() const noexcept { return m_outcome; }

    [[noreturn]] void raise() const override { throw *this; }
    std::unique_ptr<ZidurezException> clone() const override {
        return std::make_unique<GoogleSignInException>(*this);
    }
    QString toString() const override;

protected:
    QString typeName() const override { return QStringLiteral("GoogleSignInException"); }

private:
    GoogleSignInOutcome m_outcome;
};

// The server holds the people vault closed (status 423, code "vault_closed").
class CrmVaultClosed : public ZidurezException {
public:
    explicit CrmVaultClosed(QString message);

    [[noreturn]] void raise() const override { throw *this; }
    std::unique_ptr<ZidurezException> clone() const override {
        return std::make_unique<CrmVaultClosed>(*this);
    }

protected:
    QString typeName() const override { return QStringLiteral("CrmVaultClosed"); }
};

// The server refused the vault's data key (status 403, code "invalid_vault_key").
class CrmInvalidVaultKey : public ZidurezException {
public:
    explicit CrmInvalidVaultKey(QString message);

    [[noreturn]] void raise() const override { throw *this; }
    std::unique_ptr<ZidurezException> clone() const override {
        return std::make_unique<CrmInvalidVaultKey>(*this);
    }

protected:
    QString typeName() const override { return QStringLiteral("CrmInvalidVaultKey"); }
};

} // namespace zidurez
