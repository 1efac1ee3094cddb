/*
 * Receives actions from the host over a method channel and queues them for a consumer. Live
 * messages and those waiting since launch both pass through submit(), which validates, drops
 * repeated ids, appends and emits changed(). The consumer then calls take(), and may hand an
 * action back with requeue().
 */
#include "app/state/external_actions.h"

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

#include <QRegularExpression>

namespace zidurez {

using zengine::MethodCall;
using zengine::MethodChannel;
using zengine::MethodResult;
using zengine::Value;
using zengine::ValueMap;

ExternalActions::ExternalActions(zengine::BinaryMessenger *messenger, QObject *parent)
    : QObject(parent), m_messenger(messenger) {}

// Defined here because the unique_ptr member needs the complete MethodChannel type to delete it.
ExternalActions::~ExternalActions() = default;

QCoro::Task<> ExternalActions::attach() {
    if (m_attached || !m_messenger)
        co_return;
    // Set before the first suspension, so a second call made while this one waits returns at once.
    m_attached = true;
    m_channel = std::make_unique<MethodChannel>(m_messenger, QString::fromLatin1(kChannel));
    QPointer<ExternalActions> self(this);
    // The handler is in place before the waiting actions are asked for, so one arriving meanwhile
    // is queued; if it comes by both routes, its id stops the second.
    m_channel->setMethodCallHandler([self](const MethodCall &call) -> MethodResult {
        if (self && call.method == u"action" && call.arguments && call.arguments->isMap())
            self->submit(call.arguments->toMap());
        return MethodResult::success();
    });
    auto initial = m_channel->invokeMethod(QStringLiteral("takeInitial"));
    MethodResult result = co_await std::move(initial);
    // The object may have been destroyed during the wait, so self is tested before any member is
    // used.
    if (!self || !result.isSuccess() || !result.value() || !result.value()->isList())
        co_return;
    const zengine::ValueList waiting = result.value()->toList();
    for (const Value &message : waiting) {
        if (message.isMap())
            submit(message.toMap());
    }
}

std::optional<QString> ExternalActions::cleanText(const QString &text) {
    static const QRegularExpression kControls(QStringLiteral("[\\x{0000}-\\x{001F}\\x{007F}]+"));
    QString cleaned = QString(text).replace(kControls, QStringLiteral(" ")).trimmed();
    if (cleaned.size() > kMaxTextLength) {
        // With a pair at indexes 499 and 500 the cut moves back to 499, dropping both halves.
        qsizetype cut = kMaxTextLength;
        // Never keep half of a surrogate pair.
        if (cleaned.at(cut - 1).isHighSurrogate() && cleaned.at(cut).isLowSurrogate())
            --cut;
        cleaned = cleaned.left(cut).trimmed();
    }
    if (cleaned.isEmpty())
        return std::nullopt;
    return cleaned;
}

bool ExternalActions::submit(const ValueMap &message) {
    const Value *id = message.find(QStringLiteral("id"));
    if (!id || !id->isString())
        return false;
    const QString idText = id->toString();
    if (idText.isEmpty() || idText.size() > kMaxIdLength)
        return false;
    const Value *kind = message.find(QStringLiteral("kind"));
    if (!kind || !kind->isString())
        return false;
    ExternalAction action;
    if (kind->toString() == u"create_task")
        action.kind = ExternalActionKind::createTask;
    else if (kind->toString() == u"search")
        action.kind = ExternalActionKind::search;
    else
        return false;
    if (m_recentIds.contains(idText))
        return false;
    // Text is optional, and text that cleans to nothing still leaves a valid action without text.
    if (const Value *text = message.find(QStringLiteral("text"))) {
        if (!text->isString())
            return false;
        action.text = cleanText(text->toString());
    }
    // "trusted" is the sender's own claim and is not honoured (see ExternalAction::trusted).
    action.trusted = false;
    // Recorded only after every check has passed, so a refused message can be sent again under the
    // same id. The id stays known after take(), until 64 newer ones push it out.
    m_recentIds.append(idText);
    while (m_recentIds.size() > kRememberedIds)
        m_recentIds.removeFirst();
    m_queue.push_back(action);
    Q_EMIT changed();
    return true;
}

std::optional<ExternalAction> ExternalActions::take() {
    if (m_queue.empty())
        return std::nullopt;
    ExternalAction action = m_queue.front();
    m_queue.pop_front();
    return action;
}

void ExternalActions::requeue(const ExternalAction &action) {
    m_queue.push_front(action);
}

} // namespace zidurez
