/*
 * Decides whether a task passes the Blockers filters, and supplies the day keys for it. Each
 * filter in turn can reject the task; the query is compared with case and accents folded away, and
 * due days are compared as text. The date filter comes last and gives the final answer.
 */
#include "app/state/signals/blocker_filters.h"

#include "app/l10n/formatting.h"

namespace zidurez {

namespace {

// Lower case without the Spanish accents, so "accion" finds "Acción".
QString fold(const QString &text) {
    // The two strings pair up by position, so a letter added to one needs its plain form at the
    // same place in the other.
    static const QString from = QStringLiteral("áàäâãéèëêíìïîóòöôõúùüûñç");
    static const QString to = QStringLiteral("aaaaaeeeeiiiiooooouuuunc");
    QString out = text.toLower();
    for (QChar &c : out) {
        const qsizetype at = from.indexOf(c);
        if (at >= 0) c = to.at(at);
    }
    return out;
}

} // namespace

// Fields change independently: switching person to mine keeps the old personId, which matching
// then ignores.
BlockerFilters BlockerFilters::copyWith(const Changes &changes) const {
    BlockerFilters next = *this;
    if (changes.query) next.query = *changes.query;
    if (changes.groupId) next.groupId = *changes.groupId;
    if (changes.sprintId) next.sprintId = *changes.sprintId;
    if (changes.person) next.person = *changes.person;
    if (changes.personId) next.personId = *changes.personId;
    if (changes.date) next.date = *changes.date;
    return next;
}

bool BlockerFilters::active() const {
    // A query of spaces alone is no filter, as matching trims it too.
    return groupId || sprintId || person != BlockerPersonScope::all || date != BlockerDateScope::all ||
           !query.trimmed().isEmpty();
}

size_t BlockerFilters::hash(size_t seed) const {
    // has_value() is hashed beside each id because an absent id and an empty one compare unequal
    // but give the same value_or text.
    return qHashMulti(seed, query, groupId.value_or(QString()), groupId.has_value(), sprintId.value_or(QString()),
                      sprintId.has_value(), int(person), personId.value_or(QString()), personId.has_value(), int(date));
}

std::optional<std::array<int, 3>> leadingDayFields(QStringView text) {
    // Read by its characters, not with a pattern: the urgent tasks and the focus board ask this of
    // every task.
    if (text.size() < 10) return std::nullopt;
    std::array<int, 3> fields{0, 0, 0};
    for (qsizetype i = 0, field = 0; i < 10; ++i) {
        const char16_t c = text[i].unicode();
        if (i == 4 || i == 7) {
            if (c != u'-') return std::nullopt;
            ++field;
            continue;
        }
        if (c < u'0' || c > u'9') return std::nullopt;
        // Builds the number digit by digit: "2024-03-05T10:00" gives {2024, 3, 5}, and nothing
        // after the tenth character is read.
        fields[std::size_t(field)] = fields[std::size_t(field)] * 10 + (c - u'0');
    }
    return fields;
}

std::optional<QString> taskDueDay(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    const std::optional<std::array<int, 3>> day = leadingDayFields(*text);
    // Only ranges are tested, so "2024-02-31" passes while "2024-13-01" gives none.
    if (!day || (*day)[1] < 1 || (*day)[1] > 12 || (*day)[2] < 1 || (*day)[2] > 31) return std::nullopt;
    return text->left(10);
}

QString localDayKey(const DateTime &time) {
    // Zero padding makes text order equal date order: "2024-03-05" sorts before "2024-03-10".
    return QStringLiteral("%1-%2-%3")
        .arg(time.year(), 4, 10, QLatin1Char('0'))
        .arg(time.month(), 2, 10, QLatin1Char('0'))
        .arg(time.day(), 2, 10, QLatin1Char('0'));
}

QString shortDayLabel(const QString &day, Language language) { return formatIsoDay(day, language).value_or(day); }

bool matchesBlockerFilters(const TaskItem &task, const BlockerFilters &filters, const DateTime &now,
                           const QString &userId) {
    if (filters.groupId && task.groupId() != filters.groupId) return false;
    if (filters.sprintId && task.sprintId() != filters.sprintId) return false;
    const QStringList &assignees = task.assigneeUserIds();
    switch (filters.person) {
    case BlockerPersonScope::all: break;
    case BlockerPersonScope::mine:
        if (userId.isEmpty() || !assignees.contains(userId)) return false;
        break;
    case BlockerPersonScope::unassigned:
        if (!assignees.isEmpty()) return false;
        break;
    case BlockerPersonScope::person:
        // With no person chosen, this scope lets the task through.
        if (filters.personId && !assignees.contains(*filters.personId)) return false;
        break;
    }
    const QString query = fold(filters.query.trimmed());
    if (!query.isEmpty() && !fold(task.title() + QLatin1Char(' ') + task.blockingReason().value_or(QString())).contains(query))
        return false;
    const std::optional<QString> due = taskDueDay(task.dueDate());
    switch (filters.date) {
    case BlockerDateScope::all: return true;
    case BlockerDateScope::undated: return !due;
    // A task due today is not overdue; it counts as upcoming. An undated task is neither.
    case BlockerDateScope::overdue: return due && *due < localDayKey(now);
    case BlockerDateScope::upcoming: return due && *due >= localDayKey(now);
    }
    return true;
}

} // namespace zidurez
