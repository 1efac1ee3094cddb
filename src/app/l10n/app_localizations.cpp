/*
 * Builds interface texts that contain counts, names or dates from English source strings. A method
 * picks a context and a source, has text() of the current language resolve them, and then fills
 * the numbered places. Counted texts choose between a singular context for exactly 1 and a plural
 * one for the rest. English returns the source itself, while Spanish asks its catalogue and falls
 * back to the source. The functions at the end reduce a locale code to a language and hand out
 * shared instances, one per language and thread.
 */
#include "app/l10n/app_localizations.h"

#include "app/core/errors.h"
#include "app/l10n/formatting.h"

#include <QRegularExpression>
#include <QTranslator>

namespace zidurez {

namespace {

// These values must equal the context literals in the QT_TRANSLATE_NOOP marks. The marks feed the
// catalogue and these constants look it up, so a difference would leave the Spanish text in
// English.
const char *const kPlain = "AppLocalizations";
const char *const kOne = "AppLocalizationsOne";
const char *const kOther = "AppLocalizationsOther";
const char *const kStructure = "AppLocalizationsStructure";

// Texts are marked here for the catalogue; the context tells a singular form, a plural form and a
// phrase of the review titles apart where their English words are the same.
struct Phrase {
    const char *key;
    const char *text;
};

// Each phrase is the first half of a review title and is followed by one from kTargets: "move"
// with "sprint" reads "Reorder of a sprint".
const Phrase kActions[] = {
    {"add", QT_TRANSLATE_NOOP("AppLocalizationsStructure", "Addition to")},
    {"remove", QT_TRANSLATE_NOOP("AppLocalizationsStructure", "Removal from")},
    {"move", QT_TRANSLATE_NOOP("AppLocalizationsStructure", "Reorder of")},
    {"clear", QT_TRANSLATE_NOOP("AppLocalizationsStructure", "Clearing of")},
    {"stateChange", QT_TRANSLATE_NOOP("AppLocalizationsStructure", "Status change for")},
    {"delete", QT_TRANSLATE_NOOP("AppLocalizationsStructure", "Deletion of")},
    {"create", QT_TRANSLATE_NOOP("AppLocalizationsStructure", "Creation of")},
};
const char *const kOtherAction = QT_TRANSLATE_NOOP("AppLocalizationsStructure", "Change to");

const Phrase kTargets[] = {
    {"workflow", QT_TRANSLATE_NOOP("AppLocalizationsStructure", "your Flow")},
    {"group", QT_TRANSLATE_NOOP("AppLocalizationsStructure", "a group")},
    {"sprint", QT_TRANSLATE_NOOP("AppLocalizationsStructure", "a sprint")},
    {"document", QT_TRANSLATE_NOOP("AppLocalizationsStructure", "a document")},
};
const char *const kOtherTarget = QT_TRANSLATE_NOOP("AppLocalizationsStructure", "cards");

// Returns the untranslated source, which the caller still has to pass through text() with the
// structure context. An unknown key gives the fallback, so a new action or target yields a general
// title instead of an error.
const char *phraseFor(const Phrase *begin, const Phrase *end, const QString &key, const char *fallback) {
    for (const Phrase *p = begin; p != end; ++p) {
        if (key == QLatin1String(p->key))
            return p->text;
    }
    return fallback;
}

// Holds sources, not finished texts. Where both forms read the same in English, their contexts
// still let a translation tell them apart.
struct PluralPair {
    const char *one;
    const char *other;
    // A message without a plural choice has one text, marked in the plain context.
    bool choice = true;
};

const PluralPair kTasks{QT_TRANSLATE_NOOP("AppLocalizationsOne", "%1 task"),
                        QT_TRANSLATE_NOOP("AppLocalizationsOther", "%1 tasks")};

// countMessage uses the enum's integer value as index, so the rows must stay in the order of
// CountMessage; moving one would show another message's text. The first seven have no "%1": there
// the count selects the form but is not printed.
const PluralPair kCountMessages[] = {
    {QT_TRANSLATE_NOOP("AppLocalizationsOne", "reverted"), QT_TRANSLATE_NOOP("AppLocalizationsOther", "reverted")},
    {QT_TRANSLATE_NOOP("AppLocalizationsOne", "moved to trash"),
     QT_TRANSLATE_NOOP("AppLocalizationsOther", "moved to trash")},
    {QT_TRANSLATE_NOOP("AppLocalizationsOne", "moved"), QT_TRANSLATE_NOOP("AppLocalizationsOther", "moved")},
    {QT_TRANSLATE_NOOP("AppLocalizationsOne", "duplicated"), QT_TRANSLATE_NOOP("AppLocalizationsOther", "duplicated")},
    {QT_TRANSLATE_NOOP("AppLocalizationsOne", "reopened"), QT_TRANSLATE_NOOP("AppLocalizationsOther", "reopened")},
    {QT_TRANSLATE_NOOP("AppLocalizationsOne", "completed"), QT_TRANSLATE_NOOP("AppLocalizationsOther", "completed")},
    {QT_TRANSLATE_NOOP("AppLocalizationsOne", "updated"), QT_TRANSLATE_NOOP("AppLocalizationsOther", "updated")},
    {QT_TRANSLATE_NOOP("AppLocalizationsOne", "%1 overdue"), QT_TRANSLATE_NOOP("AppLocalizationsOther", "%1 overdue")},
    {QT_TRANSLATE_NOOP("AppLocalizationsOne", "%1 completed"),
     QT_TRANSLATE_NOOP("AppLocalizationsOther", "%1 completed")},
    {QT_TRANSLATE_NOOP("AppLocalizations", "%1 in progress"), QT_TRANSLATE_NOOP("AppLocalizations", "%1 in progress"),
     false},
    {QT_TRANSLATE_NOOP("AppLocalizationsOne", "%1 pending"), QT_TRANSLATE_NOOP("AppLocalizationsOther", "%1 pending")},
};

// The language comes from the same object as the surrounding text, so date and sentence match.
QString dayOf(const AppLocalizations &l10n, QDate day) {
    return formatDayMonthLong(DateTime::local(day.year(), day.month(), day.day()), l10n.language());
}

const QString kDot = QStringLiteral(" · ");

} // namespace

// Both sources need a "%1", because the count is filled in either way. Zero takes the plural form:
// "0 tasks", "1 task", "2 tasks".
QString AppLocalizations::plural(int count, const char *one, const char *other) const {
    const bool isOne = count == 1;
    return text(isOne ? kOne : kOther, isOne ? one : other).arg(count);
}

QString AppLocalizations::calendarDayPanelTitle(const QString &weekday, QDate day, bool today) const {
    // The form for today is one translatable sentence; for other days the two parts are simply
    // joined by a comma.
    if (today)
        return text(kPlain, QT_TRANSLATE_NOOP("AppLocalizations", "TODAY · %1, %2")).arg(weekday, dayOf(*this, day));
    return weekday + QStringLiteral(", ") + dayOf(*this, day);
}

// The breakdown is appended as given, directly after the task count, so it has to bring its own
// separator. The mark for today comes last.
QString AppLocalizations::calendarWeekDaySemantic(const QString &weekday, QDate day, int tasks,
                                                  const QString &breakdown, bool today) const {
    QString out = weekday + QStringLiteral(", ") + dayOf(*this, day) + QStringLiteral(", ")
                  + plural(tasks, kTasks.one, kTasks.other) + breakdown;
    if (today)
        out += text(kPlain, QT_TRANSLATE_NOOP("AppLocalizations", ", today"));
    return out;
}

QString AppLocalizations::calendarUrgentSummary(int tasks, int days) const {
    // The singular "day" has no place for a number, so plural() does not fit here. One day reads
    // "due in the next day", two read "due in the next 2 days".
    const QString dayText = days == 1 ? text(kOne, QT_TRANSLATE_NOOP("AppLocalizationsOne", "day"))
                                      : text(kOther, QT_TRANSLATE_NOOP("AppLocalizationsOther", "%1 days")).arg(days);
    return text(kPlain, QT_TRANSLATE_NOOP("AppLocalizations", "%1 · overdue or due in the next %2"))
        .arg(plural(tasks, kTasks.one, kTasks.other), dayText);
}

// Only "document" and "noAccess" are recognised; other values read as a task and as something that
// no longer exists. An unknown pair gives "Change to a task was removed: it no longer exists."
QString AppLocalizations::settingsMainRetiredChange(const QString &kind, const QString &reason) const {
    const QString what = kind == QLatin1String("document")
                             ? text(kPlain, QT_TRANSLATE_NOOP("AppLocalizations", "a document"))
                             : text(kPlain, QT_TRANSLATE_NOOP("AppLocalizations", "a task"));
    const QString why = reason == QLatin1String("noAccess")
                            ? text(kPlain, QT_TRANSLATE_NOOP("AppLocalizations", "no access"))
                            : text(kPlain, QT_TRANSLATE_NOOP("AppLocalizations", "it no longer exists"));
    return text(kPlain, QT_TRANSLATE_NOOP("AppLocalizations", "Change to %1 was removed: %2.")).arg(what, why);
}

QString AppLocalizations::settingsMainStructureTitle(const QString &action, const QString &target) const {
    const char *act = phraseFor(std::begin(kActions), std::end(kActions), action, kOtherAction);
    const char *tgt = phraseFor(std::begin(kTargets), std::end(kTargets), target, kOtherTarget);
    // The phrases are translated separately from the frame, each under the structure context. Two
    // unknown keys give "To review: Change to cards".
    return text(kPlain, QT_TRANSLATE_NOOP("AppLocalizations", "To review: %1 %2"))
        .arg(text(kStructure, act), text(kStructure, tgt));
}

// Each count chooses its own form, so 1 card with none due reads "1 card · 0 due".
QString AppLocalizations::docsDeckStats(int cards, int due) const {
    return plural(cards, QT_TRANSLATE_NOOP("AppLocalizationsOne", "%1 card"),
                  QT_TRANSLATE_NOOP("AppLocalizationsOther", "%1 cards"))
           + kDot
           + plural(due, QT_TRANSLATE_NOOP("AppLocalizationsOne", "%1 due"),
                    QT_TRANSLATE_NOOP("AppLocalizationsOther", "%1 due"));
}

// A zero is not left out: 3 moved without failures still ends in "0 couldn’t be moved", so this
// suits a batch that failed in part.
QString AppLocalizations::workspaceFocusBatchPartial(int moved, int failed) const {
    return plural(moved, QT_TRANSLATE_NOOP("AppLocalizationsOne", "%1 moved"),
                  QT_TRANSLATE_NOOP("AppLocalizationsOther", "%1 moved"))
           + QStringLiteral("; ")
           + plural(failed, QT_TRANSLATE_NOOP("AppLocalizationsOne", "%1 couldn’t be moved"),
                    QT_TRANSLATE_NOOP("AppLocalizationsOther", "%1 couldn’t be moved"));
}

QString AppLocalizations::workspaceFocusTasksPeople(int tasks, int people) const {
    return plural(tasks, kTasks.one, kTasks.other) + kDot
           + plural(people, QT_TRANSLATE_NOOP("AppLocalizationsOne", "%1 person"),
                    QT_TRANSLATE_NOOP("AppLocalizationsOther", "%1 people"));
}

QString AppLocalizations::countMessage(CountMessage message, int count) const {
    // The index is not checked, so a value added to CountMessage needs its row in the table as
    // well.
    const PluralPair &pair = kCountMessages[int(message)];
    const bool one = count == 1;
    // A row without a plural choice is marked in the plain context only; looking it up under the
    // singular or plural one would miss its translation.
    QString out = text(!pair.choice ? kPlain : (one ? kOne : kOther), one ? pair.one : pair.other);
    // Texts such as "moved" have no place for a number, and QString::arg() logs a warning when it
    // finds none.
    if (out.contains(QLatin1String("%1")))
        out = out.arg(count);
    return out;
}

std::function<QString(int)> AppLocalizations::bind(std::shared_ptr<const AppLocalizations> l10n,
                                                    CountMessage message) {
    // The function owns a share of the texts, so it can be kept and called after the caller has
    // released its own pointer.
    return [l10n = std::move(l10n), message](int count) { return l10n->countMessage(message, count); };
}

// This and the next ten methods only name a message; wording and plural rule come from
// kCountMessages. With 3, calendarCountOverdue gives "3 overdue", whereas this one gives just
// "reverted".
QString AppLocalizations::canvasBulkDoneReverted(int count) const { return countMessage(CountMessage::bulkDoneReverted, count); }
QString AppLocalizations::canvasBulkDoneTrashed(int count) const { return countMessage(CountMessage::bulkDoneTrashed, count); }
QString AppLocalizations::canvasBulkDoneMoved(int count) const { return countMessage(CountMessage::bulkDoneMoved, count); }
QString AppLocalizations::canvasBulkDoneDuplicated(int count) const { return countMessage(CountMessage::bulkDoneDuplicated, count); }
QString AppLocalizations::canvasBulkDoneReopened(int count) const { return countMessage(CountMessage::bulkDoneReopened, count); }
QString AppLocalizations::canvasBulkDoneCompleted(int count) const { return countMessage(CountMessage::bulkDoneCompleted, count); }
QString AppLocalizations::canvasBulkDoneUpdated(int count) const { return countMessage(CountMessage::bulkDoneUpdated, count); }
QString AppLocalizations::calendarCountOverdue(int count) const { return countMessage(CountMessage::countOverdue, count); }
QString AppLocalizations::calendarCountCompleted(int count) const { return countMessage(CountMessage::countCompleted, count); }
QString AppLocalizations::calendarCountInProgress(int count) const { return countMessage(CountMessage::countInProgress, count); }
QString AppLocalizations::calendarCountPending(int count) const { return countMessage(CountMessage::countPending, count); }

QString AppLocalizations::canvasGovPerfPersonStats(int closed, double credits) const {
    // Credits can be fractional, so plural() with its int does not fit. Only exactly 1 is
    // singular: 1.5 gives "1.5 credits".
    const bool oneCredit = credits == 1.0;
    // Up to 15 significant digits are printed without trailing zeros: 2.0 gives "2" and 2.5 gives
    // "2.5". QString::number() ignores the locale, so the decimal sign is a point in Spanish too.
    const QString creditText = text(oneCredit ? kOne : kOther,
                                    oneCredit ? QT_TRANSLATE_NOOP("AppLocalizationsOne", "%1 credit")
                                              : QT_TRANSLATE_NOOP("AppLocalizationsOther", "%1 credits"))
                                   .arg(QString::number(credits, 'g', 15));
    return plural(closed, QT_TRANSLATE_NOOP("AppLocalizationsOne", "%1 closure"),
                  QT_TRANSLATE_NOOP("AppLocalizationsOther", "%1 closures"))
           + kDot + creditText;
}

QString AppLocalizations::canvasScopeNewState() const {
    return text(kPlain, QT_TRANSLATE_NOOP("AppLocalizations", "New"));
}

// The whole phrase is marked per form, so a translation can inflect "Unassigned" along with the
// noun.
QString AppLocalizations::canvasGovPerfUnassigned(int count) const {
    return plural(count, QT_TRANSLATE_NOOP("AppLocalizationsOne", "Unassigned · %1 closure"),
                  QT_TRANSLATE_NOOP("AppLocalizationsOther", "Unassigned · %1 closures"));
}

// The number stands apart after the dot, so the label needs no plural form; the other tab titles
// below work the same way.
QString AppLocalizations::calendarSharedTabReceived(int count) const {
    return text(kPlain, QT_TRANSLATE_NOOP("AppLocalizations", "Shared with me · %1")).arg(count);
}

QString AppLocalizations::calendarSharedTabReceivedShort(int count) const {
    return text(kPlain, QT_TRANSLATE_NOOP("AppLocalizations", "With me · %1")).arg(count);
}

QString AppLocalizations::calendarSharedTabOwned(int count) const {
    return text(kPlain, QT_TRANSLATE_NOOP("AppLocalizations", "Shared by me · %1")).arg(count);
}

QString AppLocalizations::calendarSharedTabOwnedShort(int count) const {
    return text(kPlain, QT_TRANSLATE_NOOP("AppLocalizations", "By me · %1")).arg(count);
}

QString AppLocalizations::calendarSharedTabInvitations(int count) const {
    return text(kPlain, QT_TRANSLATE_NOOP("AppLocalizations", "Invitations · %1")).arg(count);
}

// Both values go into one arg() call, which fills the places in a single pass. With chained calls,
// an owner's name containing "%2" would itself be replaced.
QString AppLocalizations::calendarSharedReceivedSubtitle(const QString &type, const QString &owner) const {
    return text(kPlain, QT_TRANSLATE_NOOP("AppLocalizations", "%1 from %2")).arg(type, owner);
}

// The type arrives already worded for display and is not translated here; only the number of
// people is.
QString AppLocalizations::calendarSharedOwnedSubtitle(const QString &type, int people) const {
    return type + kDot + plural(people, QT_TRANSLATE_NOOP("AppLocalizationsOne", "%1 person"),
                                QT_TRANSLATE_NOOP("AppLocalizationsOther", "%1 people"));
}

// Numbered places let a translation put the type before the owner without a change here.
QString AppLocalizations::calendarSharedInvitationSubtitle(const QString &owner, const QString &type) const {
    return text(kPlain, QT_TRANSLATE_NOOP("AppLocalizations", "%1 invited you · %2")).arg(owner, type);
}

QString AppLocalizations::calendarSharedYourRole(const QString &role) const {
    return text(kPlain, QT_TRANSLATE_NOOP("AppLocalizations", "Your role: %1")).arg(role);
}

QString AppLocalizations::calendarSharedRole(const QString &role) const {
    return text(kPlain, QT_TRANSLATE_NOOP("AppLocalizations", "Role: %1")).arg(role);
}

QString AppLocalizations::calendarSharedGrant(const QString &email, const QString &role, const QString &status) const {
    // Stays empty for a status other than these two, so the line then ends with the role. The
    // suffix sources carry their own leading dot, which is why kDot is not added before them.
    QString suffix;
    if (status == u"pending")
        suffix = text(kPlain, QT_TRANSLATE_NOOP("AppLocalizations", " · pending"));
    else if (status == u"declined")
        suffix = text(kPlain, QT_TRANSLATE_NOOP("AppLocalizations", " · declined"));
    return email + kDot + role + suffix;
}

// The halves are counted independently: 0 and 1 give "0 completed tasks · 1 archived group".
QString AppLocalizations::calendarArchiveSubtitle(int completedTasks, int archivedGroups) const {
    return plural(completedTasks, QT_TRANSLATE_NOOP("AppLocalizationsOne", "%1 completed task"),
                  QT_TRANSLATE_NOOP("AppLocalizationsOther", "%1 completed tasks"))
           + kDot
           + plural(archivedGroups, QT_TRANSLATE_NOOP("AppLocalizationsOne", "%1 archived group"),
                    QT_TRANSLATE_NOOP("AppLocalizationsOther", "%1 archived groups"));
}

// The context is ignored because the source already is the English text. Sources must be UTF-8, as
// some hold characters such as the curly apostrophe.
QString AppLocalizationsEn::text(const char *, const char *source) const { return QString::fromUtf8(source); }

// The translator is not installed in the application here; text() asks it directly, so English and
// Spanish objects can be used side by side.
AppLocalizationsEs::AppLocalizationsEs() : m_translator(std::make_unique<QTranslator>()) {
    // Without the catalogue the texts stay in English rather than failing.
    if (!m_translator->load(QStringLiteral(":/i18n/zidurez_es.qm")))
        m_translator.reset();
}

// Deleting the translator through unique_ptr needs its complete type, which this file includes.
AppLocalizationsEs::~AppLocalizationsEs() = default;

QString AppLocalizationsEs::text(const char *context, const char *source) const {
    if (m_translator) {
        const QString translated = m_translator->translate(context, source);
        // An empty result means the catalogue has no text for this context and source, so the
        // English source is shown instead.
        if (!translated.isEmpty())
            return translated;
    }
    return QString::fromUtf8(source);
}

// Keeps only the language part, trimmed and in lower case, and then maps old or three-letter
// codes: "es_MX" gives "es", "EN-us" gives "en" and "spa-ES" gives "es". An unlisted language such
// as "fr" comes back as it is, so the result need not be a supported one.
QString canonicalLanguageCode(const QString &code) {
    static const QRegularExpression cut(QStringLiteral("[-_]"));
    const qsizetype at = code.indexOf(cut);
    QString language = (at < 0 ? code : code.left(at)).trimmed().toLower();
    // Deprecated codes still sent by some systems.
    static const QHash<QString, QString> replaced{
        {QStringLiteral("in"), QStringLiteral("id")},  {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")},  {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},  {QStringLiteral("spa"), QStringLiteral("es")},
        {QStringLiteral("eng"), QStringLiteral("en")}, {QStringLiteral("tl"), QStringLiteral("fil")},
    };
    return replaced.value(language, language);
}

std::shared_ptr<const AppLocalizations> appLocalizationsFor(Language language) {
    // Screens ask for their texts at every refresh, and the Spanish ones load their catalogue: one
    // of each language per thread serves them all (neither changes once made).
    thread_local std::shared_ptr<const AppLocalizations> english;
    thread_local std::shared_ptr<const AppLocalizations> spanish;
    // Instances are made on first request, so a thread that uses only English does not load the
    // Spanish catalogue. Since each thread has its own, pointers from different threads differ
    // even for one language.
    if (language == Language::english) {
        if (!english) english = std::make_shared<AppLocalizationsEn>();
        return english;
    }
    if (!spanish) spanish = std::make_shared<AppLocalizationsEs>();
    return spanish;
}

// Gives the texts for the language at the time of the call; a holder must ask again after the
// language changes.
std::shared_ptr<const AppLocalizations> appLocalizationsOf(const Localization &localization) {
    return appLocalizationsFor(localization.language());
}

std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QString &code) {
    const QString language = canonicalLanguageCode(code);
    if (language == QLatin1String("en"))
        return appLocalizationsFor(Language::english);
    if (language == QLatin1String("es"))
        return appLocalizationsFor(Language::spanish);
    // There is no silent fallback to English here. The message shows the code as received, not its
    // shortened form.
    throw ArgumentError(QStringLiteral("Unsupported locale: %1").arg(code));
}

// Accepts the same two languages as lookupAppLocalizations, so a locale that passes here does not
// make load throw. The "C" locale is not supported, as its name reduces to "c".
bool AppLocalizationsDelegate::isSupported(const QLocale &locale) {
    const QString language = canonicalLanguageCode(locale.name());
    return language == QLatin1String("en") || language == QLatin1String("es");
}

// Throws ArgumentError for an unsupported locale, so callers should ask isSupported first.
std::shared_ptr<const AppLocalizations> AppLocalizationsDelegate::load(const QLocale &locale) {
    return lookupAppLocalizations(locale.name());
}

} // namespace zidurez
