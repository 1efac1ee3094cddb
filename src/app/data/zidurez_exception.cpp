/*
 * Builds the errors of server calls and turns them into text. The base constructor sets status,
 * flags, code and body in one place, and the subclasses reach them through it. toString asks the
 * virtual typeName for the class name, so an error held as the base type still logs under its real
 * class.
 */
#include "app/data/zidurez_exception.h"

#include <utility>

namespace zidurez {

// outcomeUnknown wins over notDelivered: with both passed as true only outcomeUnknown is set, so a
// write that may have happened is not marked as one to send again. m_what is made from m_message
// because the parameter has already been moved from, so m_message must stay declared before it.
ZidurezException::ZidurezException(QString message, std::optional<int> status, bool outcomeUnknown,
                                   bool notDelivered, std::optional<QString> code,
                                   std::optional<Json> body)
    : m_message(std::move(message)),
      m_status(status),
      m_outcomeUnknown(outcomeUnknown),
      m_notDelivered(notDelivered && !outcomeUnknown),
      m_code(std::move(code)),
      m_body(std::move(body)),
      m_what(m_message.toStdString()) {}

ZidurezException::~ZidurezException() = default;

// With status 423, code "vault_closed" and message M, a CrmVaultClosed gives "CrmVaultClosed 423
// (vault_closed): M". Absent parts leave no gap.
QString ZidurezException::toString() const {
    QString text = typeName();
    if (m_status)
        text += QStringLiteral(" %1").arg(*m_status);
    if (m_outcomeUnknown)
        text += QStringLiteral(" [outcome unknown]");
    if (m_notDelivered)
        text += QStringLiteral(" [not delivered]");
    if (m_code)
        text += QStringLiteral(" (%1)").arg(*m_code);
    text += QStringLiteral(": ") + m_message;
    return text;
}

PartialWorkspaceException::PartialWorkspaceException(QString message, std::optional<int> status,
                                                     std::optional<QString> code,
                                                     std::optional<Json> body,
                                                     std::shared_ptr<const Workspace> workspace)
    : ZidurezException(std::move(message), status, false, false, std::move(code), std::move(body)),
      m_workspace(std::move(workspace)) {}

GoogleSignInException::GoogleSignInException(GoogleSignInOutcome outcome, QString message)
    : ZidurezException(std::move(message)), m_outcome(outcome) {}

QString GoogleSignInException::toString() const {
    // A value other than the first two prints as "failed", so a new outcome needs its own branch
    // here.
    const char *name = m_outcome == GoogleSignInOutcome::cancelled ? "cancelled"
                       : m_outcome == GoogleSignInOutcome::linkSent ? "linkSent"
                                                                    : "failed";
    return QStringLiteral("GoogleSignInException [%1]: %2").arg(QLatin1String(name), message());
}

CrmVaultClosed::CrmVaultClosed(QString message)
    : ZidurezException(std::move(message), 423, false, false, QStringLiteral("vault_closed")) {}

CrmInvalidVaultKey::CrmInvalidVaultKey(QString message)
    : ZidurezException(std::move(message), 403, false, false, QStringLiteral("invalid_vault_key")) {}

} // namespace zidurez
