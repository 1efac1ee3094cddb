/*
 * Runs web sign-in attempts on request from a method channel and keeps the calling side waiting
 * until the attempt ends. A valid "authenticate" call stores a pending reply and starts a platform
 * session; a session that does not start, fails or shows nothing by the watchdog's check gives way
 * to the default browser, with the same reply still open. Completions and timers carry the attempt
 * number, so one left over from an earlier attempt changes nothing. finishAttempt clears the
 * shared state and answers the caller, and the destructor does the same for a call still open.
 */
#include "host/web_auth.h"

#include "engine/standard_message_codec.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>

namespace zidurez::host {

using zengine::MethodCall;
using zengine::MethodResult;
using zengine::Value;

namespace {

Q_LOGGING_CATEGORY(webAuthLog, "zid.urazavuvuz.ezoduvi.webauth")

MethodResult authError(const QString &code, const char *message)
{
    return MethodResult::error(code, QCoreApplication::translate("WebAuth", message));
}

// Only ASCII counts, as URL schemes require; QChar::isLetter would also let accented letters
// through. Digits, "+", "-" and "." are allowed from the second character on.
bool isSchemeCharacter(QChar c, bool first)
{
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    return first ? letter : letter || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

} // namespace

void logWebAuth(const QString &text)
{
    qCInfo(webAuthLog, "ZidurezWebAuth: %s", qUtf8Printable(text));
}

bool isSignInReturn(const QString &text)
{
    const qsizetype colon = text.indexOf(u':');
    // Covers both a text without a colon (-1) and one that starts with it (0), which has an empty
    // scheme.
    if (colon <= 0) {
        return false;
    }
    for (qsizetype i = 0; i < colon; ++i) {
        if (!isSchemeCharacter(text.at(i), i == 0)) {
            return false;
        }
    }
    // The "//" must follow the colon directly, which is what makes colon + 3 the start of the
    // authority below.
    if (text.left(colon).toLower() != kAppScheme || !text.mid(colon + 1).startsWith(QLatin1String("//"))) {
        return false;
    }
    // The authority runs to the first "/", "?" or "#"; its host drops the user part and the port.
    QString authority = text.mid(colon + 3);
    const qsizetype end = authority.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (end >= 0) {
        authority.truncate(end);
    }
    // The last "@" ends the user part, so "a@b@auth:80" becomes "auth:80" here and "auth" after
    // the port is cut.
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
        authority = authority.mid(at + 1);
    }
    // A bracketed IPv6 host such as "[::1]" has colons of its own, so it is left whole.
    if (const qsizetype port = authority.lastIndexOf(u':'); port >= 0 && !authority.startsWith(u'[')) {
        authority.truncate(port);
    }
    // The host must match in case too, although the scheme was lower-cased before its comparison.
    return authority == kAuthReturnHost && QUrl(text, QUrl::StrictMode).isValid();
}

WebAuth::WebAuth(zengine::BinaryMessenger *messenger, LinkOpener openBrowser, WebAuthSessionFactory sessions,
                 HostTimings timings, QObject *parent)
    : QObject(parent), m_channel(std::make_unique<zengine::MethodChannel>(messenger, kWebAuthChannel)),
      m_openBrowser(std::move(openBrowser)), m_sessions(std::move(sessions)), m_timings(timings)
{
    QPointer<WebAuth> self = this;
    m_channel->setMethodCallHandler([self](MethodCall call) { return handle(self, std::move(call)); });
}

WebAuth::~WebAuth()
{
    if (m_session) {
        std::unique_ptr<WebAuthSession> session = std::move(m_session);
        session->cancel();
    }
    // A caller still waiting gets an error, so its coroutine is not left suspended once this
    // object is gone.
    if (m_pending) {
        const zengine::ReplySender reply = *std::exchange(m_pending, std::nullopt);
        reply(zengine::StandardMethodCodec::encodeResult(
            authError(QStringLiteral("failed"), QT_TRANSLATE_NOOP("WebAuth", "The sign-in window was closed."))));
    }
}

// Static, with both parameters by value: they are copied into the coroutine's frame, so they
// outlive the handler call that started it. The QPointer shows whether the object still existed
// when the coroutine began.
QCoro::Task<MethodResult> WebAuth::handle(QPointer<WebAuth> self, MethodCall call)
{
    if (!self) {
        co_return MethodResult::success(Value());
    }
    if (call.method == QLatin1String("authenticate")) {
        const std::optional<std::shared_ptr<zengine::PendingReply>> pending = self->startAttempt(call);
        if (!pending) {
            co_return authError(QStringLiteral("invalid"), QT_TRANSLATE_NOOP("WebAuth", "The sign-in address isn’t valid."));
        }
        // From here on the coroutine uses only the shared reply and no member, so the object may
        // be destroyed during the wait.
        QCoro::Task<MethodResult> outcome = awaitOutcome(*pending);
        co_return co_await std::move(outcome);
    }
    if (call.method == QLatin1String("cancel")) {
        // Two calls are answered: the waiting "authenticate" gets a null value, then "cancel" gets
        // its own. With no attempt open, only the second happens.
        self->finishAttempt(MethodResult::success(Value()), QStringLiteral("cancelada por la biblioteca"));
        co_return MethodResult::success(Value());
    }
    if (call.method == QLatin1String("nativeAppleAvailable")) {
        // Native Apple sign-in does not exist on this platform.
        co_return MethodResult::success(Value(false));
    }
    co_return MethodResult::notImplemented();
}

QCoro::Task<MethodResult> WebAuth::awaitOutcome(std::shared_ptr<zengine::PendingReply> pending)
{
    zengine::PendingReply::Awaiter awaiter(std::move(pending));
    const std::optional<QByteArray> bytes = co_await std::move(awaiter);
    // A reply without bytes reads as a null value, the same result as a cancelled attempt.
    if (!bytes) {
        co_return MethodResult::success(Value());
    }
    co_return zengine::StandardMethodCodec::decodeResult(bytes);
}

// Returns nothing when the arguments are refused. The checks all come before the first change of
// state, so a bad call leaves a running attempt as it was.
std::optional<std::shared_ptr<zengine::PendingReply>> WebAuth::startAttempt(const MethodCall &call)
{
    if (!call.arguments || !call.arguments->isMap()) {
        return std::nullopt;
    }
    for (const auto &[key, value] : call.arguments->toMap()) {
        if (!key.isString()) {
            return std::nullopt;
        }
    }
    const Value *urlText = mapEntry(*call.arguments, "url");
    const Value *scheme = mapEntry(*call.arguments, "callbackScheme");
    if (!urlText || !urlText->isString() || !scheme || !scheme->isString() || scheme->toString() != kAppScheme) {
        return std::nullopt;
    }
    const QUrl url(urlText->toString(), QUrl::StrictMode);
    const QString urlScheme = url.scheme().toLower();
    // Plain http is accepted just for these two hosts, on any port, because host() leaves the port
    // out. Other hosts need https.
    const bool local = url.host() == QLatin1String("localhost") || url.host() == QLatin1String("127.0.0.1");
    if (!url.isValid() || !(urlScheme == QLatin1String("https") || (urlScheme == QLatin1String("http") && local))) {
        return std::nullopt;
    }

    // Must come before the new number and reply are stored: it answers the earlier caller with
    // null and logs the end under the earlier number.
    finishAttempt(MethodResult::success(Value()), QStringLiteral("reemplazada por un intento nuevo"));
    const qint64 attempt = ++m_attempt;
    auto pending = zengine::PendingReply::create();
    // The reply, address and flag are in place before start(), because openInBrowser gives up when
    // either the reply or the address is missing.
    m_pending = zengine::ReplySender(pending);
    m_url = url;
    m_inBrowser = false;

    m_session = m_sessions ? m_sessions() : nullptr;
    logWebAuth(QStringLiteral("intento %1: start()").arg(attempt));
    QPointer<WebAuth> self = this;
    const bool started = m_session
        && m_session->start(url, scheme->toString(), [self, attempt](WebAuthSession::Outcome outcome) {
               if (self) {
                   self->onSessionCompleted(attempt, std::move(outcome));
               }
           });
    if (started) {
        // Using this object as the timer's context drops the callback if the object is destroyed
        // first.
        QTimer::singleShot(m_timings.webAuthWatchdog, this, [this, attempt]() { checkPresented(attempt); });
    } else {
        logWebAuth(QStringLiteral("start() devolvió false; se abre el navegador"));
        openInBrowser(attempt);
    }
    // The reply may already be answered at this point, since openInBrowser ends the attempt at
    // once when no browser opens.
    return pending;
}

void WebAuth::finishAttempt(const MethodResult &result, const QString &reason)
{
    // The members are emptied before cancel() and the reply run, so a completion or new attempt
    // they set off does not meet the old state.
    const std::optional<zengine::ReplySender> pending = std::exchange(m_pending, std::nullopt);
    std::unique_ptr<WebAuthSession> session = std::move(m_session);
    m_inBrowser = false;
    m_url.reset();
    if (session) {
        session->cancel();
    }
    if (pending) {
        logWebAuth(QStringLiteral("intento %1: fin (%2)").arg(m_attempt).arg(reason));
        (*pending)(zengine::StandardMethodCodec::encodeResult(result));
    }
}

void WebAuth::onSessionCompleted(qint64 attempt, WebAuthSession::Outcome outcome)
{
    // Drops a completion from an older attempt, from a session already replaced by the browser, or
    // after the answer was given.
    if (attempt != m_attempt || m_inBrowser || !m_pending) {
        return;
    }
    if (outcome.callbackUrl) {
        finishAttempt(MethodResult::success(Value(*outcome.callbackUrl)), QStringLiteral("retorno"));
    } else if (outcome.cancelledByUser) {
        finishAttempt(MethodResult::success(Value()), QStringLiteral("cancelada por la persona"));
    } else {
        logWebAuth(QStringLiteral("error de la sesión: %1; se abre el navegador").arg(outcome.error));
        openInBrowser(attempt);
    }
}

void WebAuth::checkPresented(qint64 attempt)
{
    if (attempt != m_attempt || !m_pending || m_inBrowser) {
        return;
    }
    // A session on screen gets no further time limit; the person may take as long as needed.
    if (m_session && m_session->shown()) {
        logWebAuth(QStringLiteral("intento %1: presentada").arg(attempt));
        return;
    }
    logWebAuth(QStringLiteral("intento %1: no se presentó en 3 s; se abre el navegador").arg(attempt));
    openInBrowser(attempt);
}

void WebAuth::openInBrowser(qint64 attempt)
{
    if (attempt != m_attempt || !m_pending || !m_url) {
        return;
    }
    // Set before cancel(), because the reply is still open here: a completion caused by the
    // cancelling would otherwise be taken as the attempt's result.
    m_inBrowser = true;
    if (std::unique_ptr<WebAuthSession> session = std::move(m_session)) {
        session->cancel();
    }
    if (m_openBrowser && m_openBrowser(*m_url)) {
        logWebAuth(QStringLiteral("intento %1: abierto en el navegador predeterminado").arg(attempt));
        // The reply and address stay set, so the caller goes on waiting until finishAttempt is
        // called.
        return;
    }
    finishAttempt(authError(QStringLiteral("failed"), QT_TRANSLATE_NOOP("WebAuth", "The browser could not be opened.")),
                  QStringLiteral("no se pudo abrir el navegador"));
}

} // namespace zidurez::host
