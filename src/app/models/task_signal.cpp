/*
 * Reads signals about tasks and their subtasks from JSON, sorts them into groups and composes the
 * texts shown for them. A kind is found by its wire name, each kind belongs to one group, and a
 * flat list is split along that mapping in the groups' own order. Methods that vary a signal
 * return a new one built from copied fields. Labels are kept as source texts and translated on
 * request, either through the application's installed translations or for the language of a given
 * Localization.
 */
#include "app/models/task_signal.h"

#include "app/models/json_read.h"

#include <QCoreApplication>
#include <QTranslator>

namespace zidurez {

using namespace jsonread;

namespace {

const QString kSeparator = QStringLiteral(" \u00B7 ");

// A text in a given language, whatever catalogue the process has installed: the labels of a
// notification follow the language of the engine that shows it.
QString translatedIn(Language language, const char *context, const char *source) {
    if (language == Language::spanish) {
        // Loaded anew on each call and never installed, so the application's own translators are
        // not affected. If the catalogue does not load or has no entry for the text, the source
        // text is returned.
        QTranslator spanish;
        if (spanish.load(QStringLiteral(":/i18n/zidurez_es.qm"))) {
            const QString text = spanish.translate(context, source);
            if (!text.isEmpty()) return text;
        }
    }
    return QString::fromUtf8(source);
}

} // namespace

const std::array<TaskSignalKind, 5> &TaskSignalKind::values() {
    static const std::array<TaskSignalKind, 5> all{needsReview, waitingReply, working, blocked, doneFyi};
    return all;
}

// The match is exact: "blocked" is found, "Blocked" is not. Comparing against wireValue() keeps
// reading and writing on one table.
std::optional<TaskSignalKind> TaskSignalKind::parse(const Json &value) {
    if (!value.is_string()) return std::nullopt;
    const QString text = toText(value);
    for (TaskSignalKind kind : values())
        if (kind.wireValue() == text) return kind;
    return std::nullopt;
}

// These texts are the JSON form, used by both parse() and toJson(). Changing one means that
// signals already written with the old text no longer parse.
QString TaskSignalKind::wireValue() const {
    switch (m_v) {
    case needsReview: return QStringLiteral("needs_review");
    case waitingReply: return QStringLiteral("waiting_reply");
    case working: return QStringLiteral("working");
    case blocked: return QStringLiteral("blocked");
    case doneFyi: return QStringLiteral("done_fyi");
    }
    return {};
}

// QT_TRANSLATE_NOOP only marks a text for extraction and returns it unchanged. The context named
// here must equal the one passed in label() and labelOf(), or the lookup finds no translation.
const char *TaskSignalKind::labelSource() const {
    switch (m_v) {
    case needsReview: return QT_TRANSLATE_NOOP("TaskSignalKind", "Needs you · review");
    case waitingReply: return QT_TRANSLATE_NOOP("TaskSignalKind", "Needs you · reply");
    case working: return QT_TRANSLATE_NOOP("TaskSignalKind", "Working");
    case blocked: return QT_TRANSLATE_NOOP("TaskSignalKind", "Blocked");
    case doneFyi: return QT_TRANSLATE_NOOP("TaskSignalKind", "Done");
    }
    return "";
}

const char *TaskSignalKind::shortLabelSource() const {
    switch (m_v) {
    case needsReview: return QT_TRANSLATE_NOOP("TaskSignalKind", "Review");
    case waitingReply: return QT_TRANSLATE_NOOP("TaskSignalKind", "Reply");
    case working: return QT_TRANSLATE_NOOP("TaskSignalKind", "Working");
    case blocked: return QT_TRANSLATE_NOOP("TaskSignalKind", "Blocked");
    case doneFyi: return QT_TRANSLATE_NOOP("TaskSignalKind", "Done");
    }
    return "";
}

QString TaskSignalKind::label() const { return QCoreApplication::translate("TaskSignalKind", labelSource()); }
QString TaskSignalKind::shortLabel() const { return QCoreApplication::translate("TaskSignalKind", shortLabelSource()); }
QString TaskSignalKind::labelOf(const Localization &localization) const {
    return translatedIn(localization.language(), "TaskSignalKind", labelSource());
}
QString TaskSignalKind::shortLabelOf(const Localization &localization) const {
    return translatedIn(localization.language(), "TaskSignalKind", shortLabelSource());
}

QString TaskSignalKind::toString() const {
    // Indexed by the enumerator's value, so the names must stay in that order.
    static const char *const names[] = {"needsReview", "waitingReply", "working", "blocked", "doneFyi"};
    return QStringLiteral("TaskSignalKind.") + QLatin1String(names[m_v]);
}

const std::array<TaskSignalGroup, 4> &TaskSignalGroup::values() {
    // This is the order in which split() returns the groups. It puts blocked before working, while
    // the list of kinds has them the other way round.
    static const std::array<TaskSignalGroup, 4> all{needsYou, blocked, working, done};
    return all;
}

// Both kinds that wait for the user share one group. A kind without a case here would end up in
// done.
TaskSignalGroup TaskSignalGroup::of(TaskSignalKind kind) {
    switch (kind) {
    case TaskSignalKind::needsReview:
    case TaskSignalKind::waitingReply: return needsYou;
    case TaskSignalKind::working: return working;
    case TaskSignalKind::blocked: return blocked;
    case TaskSignalKind::doneFyi: return done;
    }
    return done;
}

// The reverse of of(), computed from it so the two cannot disagree: needsYou gives needsReview,
// then waitingReply.
std::vector<TaskSignalKind> TaskSignalGroup::kinds() const {
    std::vector<TaskSignalKind> out;
    for (TaskSignalKind kind : TaskSignalKind::values())
        if (of(kind) == m_v) out.push_back(kind);
    return out;
}

const char *TaskSignalGroup::labelSource() const {
    switch (m_v) {
    case needsYou: return QT_TRANSLATE_NOOP("TaskSignalGroup", "Needs you");
    case blocked: return QT_TRANSLATE_NOOP("TaskSignalGroup", "Blocked");
    case working: return QT_TRANSLATE_NOOP("TaskSignalGroup", "Working");
    case done: return QT_TRANSLATE_NOOP("TaskSignalGroup", "Done");
    }
    return "";
}

QString TaskSignalGroup::label() const { return QCoreApplication::translate("TaskSignalGroup", labelSource()); }
QString TaskSignalGroup::labelOf(const Localization &localization) const {
    return translatedIn(localization.language(), "TaskSignalGroup", labelSource());
}

QString TaskSignalGroup::toString() const {
    static const char *const names[] = {"needsYou", "blocked", "working", "done"};
    return QStringLiteral("TaskSignalGroup.") + QLatin1String(names[m_v]);
}

// Signals keep their input order within a group, and empty groups are left out. A list of done,
// reply, blocked and review gives needsYou with reply and review, then blocked, then done, and no
// entry for working.
std::vector<std::pair<TaskSignalGroup, std::vector<TaskSignal>>>
TaskSignalGroup::split(const std::vector<TaskSignal> &list) {
    // The group's value is the index, so the four values must run from 0 to 3.
    std::array<std::vector<TaskSignal>, 4> byGroup;
    for (const auto &s : list) byGroup[of(s.kind())].push_back(s);
    std::vector<std::pair<TaskSignalGroup, std::vector<TaskSignal>>> out;
    for (TaskSignalGroup group : values())
        if (!byGroup[group].empty()) out.emplace_back(group, std::move(byGroup[group]));
    return out;
}

// Only the id, the task id and a recognised kind are required; without one of them there is no
// signal. Faults in the other fields fall back to an absent or default value.
std::optional<TaskSignal> TaskSignal::tryParse(const Json &value) {
    if (!value.is_object()) return std::nullopt;
    const auto id = nonEmptyText(value, "id");
    const auto taskId = nonEmptyText(value, "taskId");
    const Json *kindValue = find(value, "kind");
    const auto kind = kindValue ? TaskSignalKind::parse(*kindValue) : std::nullopt;
    if (!id || !taskId || !kind) return std::nullopt;
    Fields f;
    f.id = *id;
    f.taskId = *taskId;
    f.kind = *kind;
    f.subtaskId = nonEmptyText(value, "subtaskId");
    if (auto title = nonBlankText(value, "subtaskTitle")) f.subtaskTitle = title->trimmed();
    f.message = textIfText(value, "message").value_or(QString());
    f.sourceLabel = textIfText(value, "sourceLabel").value_or(QString());
    if (auto url = nonBlankText(value, "sourceUrl")) f.sourceUrl = url->trimmed();
    const auto createdBy = textIfText(value, "createdBy");
    // Only the exact text "human" is kept; any other text, or none, becomes "agent".
    f.createdBy = createdBy == QStringLiteral("human") ? QStringLiteral("human") : QStringLiteral("agent");
    // An expiry that cannot be parsed is dropped, and the signal then never expires.
    if (auto expires = textIfText(value, "expiresAt")) {
        if (auto parsed = DateTime::tryParse(*expires)) f.expiresAt = *parsed;
    }
    f.createdAt = textIfText(value, "createdAt");
    f.updatedAt = textIfText(value, "updatedAt");
    return TaskSignal(std::move(f));
}

Json TaskSignal::toJson() const {
    Json out = Json::object();
    out["id"] = m_d->id;
    out["taskId"] = m_d->taskId;
    out["subtaskId"] = textOrNull(m_d->subtaskId);
    out["subtaskTitle"] = textOrNull(m_d->subtaskTitle);
    out["kind"] = m_d->kind.wireValue();
    out["message"] = m_d->message;
    out["sourceLabel"] = m_d->sourceLabel;
    out["sourceUrl"] = textOrNull(m_d->sourceUrl);
    out["createdBy"] = m_d->createdBy;
    // The expiry is written in UTC, so its text can differ from the one received; the creation and
    // update times go back as they were read.
    out["expiresAt"] = m_d->expiresAt ? Json(m_d->expiresAt->toUtc().toIso8601String().toStdString()) : Json(nullptr);
    out["createdAt"] = textOrNull(m_d->createdAt);
    out["updatedAt"] = textOrNull(m_d->updatedAt);
    return out;
}

// Id "s1" updated at "T2" gives "s1|T2"; with neither time it gives "s1|". The key changes only
// with the id or the time, so a new message under an unchanged time keeps the old key.
QString TaskSignal::versionKey() const {
    const auto &time = m_d->updatedAt ? m_d->updatedAt : m_d->createdAt;
    return m_d->id + QLatin1Char('|') + time.value_or(QString());
}

// The expiry moment itself already counts as expired.
bool TaskSignal::isExpired(const DateTime &now) const {
    return m_d->expiresAt && !m_d->expiresAt->isAfter(now);
}

TaskSignal TaskSignal::forSubtask(const std::optional<QString> &subtaskId) const {
    if (subtaskId == m_d->subtaskId) return *this;
    Fields f = *m_d;
    f.subtaskId = subtaskId;
    // The stored title described a subtask, so it goes when the signal is moved to the task
    // itself.
    if (!subtaskId) f.subtaskTitle.reset();
    return TaskSignal(std::move(f));
}

// With kind needsReview, subtask title "Draft" and message "Check", the untranslated result is
// "Needs you · review · Draft: Check". Without context or message only the label remains.
QString TaskSignal::notificationBody(const std::optional<QString> &subtaskTitle) const {
    const QString body = m_d->message.trimmed();
    QString context;
    if (!m_d->subtaskId) {
        context = m_d->sourceLabel.trimmed();
    } else {
        // A title passed in wins over the stored one even when it is blank; the source label then
        // takes its place.
        const auto &title = subtaskTitle ? subtaskTitle : m_d->subtaskTitle;
        context = title.value_or(QString()).trimmed();
        if (context.isEmpty()) context = m_d->sourceLabel.trimmed();
    }
    const QString label = m_d->kind.label();
    const QString head = context.isEmpty() ? label : label + kSeparator + context;
    return body.isEmpty() ? head : head + QStringLiteral(": ") + body;
}

} // namespace zidurez
