#pragma once

#include "app/l10n/localization.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTranslator;

namespace zidurez {

// The messages of one language that take counts or selectors, and the few texts the formatting
// functions need. Its language is fixed, whatever catalogue the process has installed, so an
// engine can build a message in a given language. A plural form takes the singular text exactly
// when the count is 1, in both languages.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;

    virtual Language language() const = 0;
    // "es" or "en": the locale of the numbers, plurals and dates inside the messages.
    QString localeName() const { return language() == Language::english ? QStringLiteral("en") : QStringLiteral("es"); }
    bool isSpanish() const { return language() == Language::spanish; }

    // One text of the catalogue in this language (the English source text stays as it is).
    virtual QString text(const char *context, const char *source) const = 0;

    // "TODAY · Friday, January 16" when `today`, else "Friday, January 16".
    QString calendarDayPanelTitle(const QString &weekday, QDate day, bool today) const;
    // "Friday, January 16, 3 tasks (…), today": `breakdown` is empty or " (" + parts + ")".
    QString calendarWeekDaySemantic(const QString &weekday, QDate day, int tasks, const QString &breakdown,
                                    bool today) const;
    QString calendarUrgentSummary(int tasks, int days) const;
    // `kind` "document" or a task; `reason` "noAccess" or gone.
    QString settingsMainRetiredChange(const QString &kind, const QString &reason) const;
    // `action` add, remove, move, clear, stateChange, delete, create or other; `target` workflow,
    // group, sprint, document or other (cards).
    QString settingsMainStructureTitle(const QString &action, const QString &target) const;
    QString docsDeckStats(int cards, int due) const;
    QString workspaceFocusBatchPartial(int moved, int failed) const;
    QString workspaceFocusTasksPeople(int tasks, int people) const;

    QString canvasBulkDoneReverted(int count) const;
    QString canvasBulkDoneTrashed(int count) const;
    QString canvasBulkDoneMoved(int count) const;
    QString canvasBulkDoneDuplicated(int count) const;
    QString canvasBulkDoneReopened(int count) const;
    QString canvasBulkDoneCompleted(int count) const;
    QString canvasBulkDoneUpdated(int count) const;
    QString calendarCountOverdue(int count) const;
    QString calendarCountCompleted(int count) const;
    QString calendarCountInProgress(int count) const;
    QString calendarCountPending(int count) const;
    QString canvasGovPerfPersonStats(int closed, double credits) const;
    QString canvasScopeNewState() const;
    // "Unassigned · 1 closure" / "Unassigned · N closures".
    QString canvasGovPerfUnassigned(int count) const;
    // The shared-with-me page: tab labels with their counts, row subtitles and chips.
    QString calendarSharedTabReceived(int count) const;
    QString calendarSharedTabReceivedShort(int count) const;
    QString calendarSharedTabOwned(int count) const;
    QString calendarSharedTabOwnedShort(int count) const;
    QString calendarSharedTabInvitations(int count) const;
    QString calendarSharedReceivedSubtitle(const QString &type, const QString &owner) const;
    QString calendarSharedOwnedSubtitle(const QString &type, int people) const;
    QString calendarSharedInvitationSubtitle(const QString &owner, const QString &type) const;
    QString calendarSharedYourRole(const QString &role) const;
    QString calendarSharedRole(const QString &role) const;
    // "<email> · <role>" and " · pending" or " · declined" by the status.
    QString calendarSharedGrant(const QString &email, const QString &role, const QString &status) const;
    QString calendarArchiveSubtitle(int completedTasks, int archivedGroups) const;

    // The messages of one count that screens receive as functions.
    enum class CountMessage {
        bulkDoneReverted, bulkDoneTrashed, bulkDoneMoved, bulkDoneDuplicated, bulkDoneReopened,
        bulkDoneCompleted, bulkDoneUpdated, countOverdue, countCompleted, countInProgress, countPending,
    };
    QString countMessage(CountMessage message, int count) const;
    // The message bound to this localisation.
    static std::function<QString(int)> bind(std::shared_ptr<const AppLocalizations> l10n, CountMessage message);

private:
    // The form for one or for any other count of a message that has two.
    QString plural(int count, const char *one, const char *other) const;
};

class AppLocalizationsEn : public AppLocalizations {
public:
    Language language() const override { return Language::english; }
    QString text(const char *context, const char *source) const override;
};

class AppLocalizationsEs : public AppLocalizations {
public:
    AppLocalizationsEs();
    ~AppLocalizationsEs() override;
    Language language() const override { return Language::spanish; }
    QString text(const char *context, const char *source) const override;

private:
    std::unique_ptr<QTranslator> m_translator;
};

// The localisation of a language code ("en", "es", "en-GB"; deprecated codes read as their current
// ones). Any other language is a programming error: ArgumentError.
std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QString &code);
std::shared_ptr<const AppLocalizations> appLocalizationsFor(Language language);
// The localisation of an engine's language in effect, for code that builds messages away from a screen.
std::shared_ptr<const AppLocalizations> appLocalizationsOf(const Localization &localization);

// The language of a language code after the replacement of deprecated codes ("iw" → "he").
QString canonicalLanguageCode(const QString &code);

// The application's localisation delegate: it claims Spanish and English only.
struct AppLocalizationsDelegate {
    static bool isSupported(const QLocale &locale);
    // The localisation of a supported locale (ArgumentError for another).
    static std::shared_ptr<const AppLocalizations> load(const QLocale &locale);
    static bool shouldReload() { return false; }
};

} // namespace zidurez
