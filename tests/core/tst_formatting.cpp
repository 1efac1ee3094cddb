// Dates, times and counts in both languages, and the localisations' parameterised messages.

#include "app/core/errors.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/formatting.h"

#include <QtTest>

#include <ctime>

using namespace zidurez;

namespace {
const Language en = Language::english;
const Language es = Language::spanish;
// Current CLDR locale data may put U+202F between the minutes and AM/PM. It looks like a plain
// space in a failure message, so dateFormats() looks for it by its code.
const QChar kNarrowNoBreakSpace(0x202F);
} // namespace

// Qt Test runs the private slots one after another. A slot whose name ends in _data is not a test:
// it fills the table for the slot of the same name, which then runs once per row. A helper added
// under "private slots" would therefore be run as a test too.
class TestFormatting : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test. The local times below are meant in Madrid, one hour ahead
    // of UTC in January, so the expected texts do not depend on the zone of the machine.
    void initTestCase() {
        // Daylight-saving changes on 29 March and 25 October 2026.
        qputenv("TZ", "Europe/Madrid");
        // Makes the C library read TZ again. It has to come after qputenv(), or local time could
        // still follow the zone found earlier.
        tzset();
    }

    // The third column is a key, not an expected text: dateFormats() compares it with its list of
    // names to choose the formatter. A new row needs a matching line there, as an unmatched key
    // ends up in formatNoteFullDate().
    void dateFormats_data() {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("spanish");
        QTest::addColumn<QString>("whichFormat");
        QTest::newRow("short") << "Jan 16" << "16 ene" << "short";
        QTest::newRow("short with year") << "Jan 16, 2026" << "16 ene 2026" << "shortYear";
        QTest::newRow("long") << "January 16, 2026" << "16 de enero de 2026" << "long";
        // Spanish capitalises the weekday here, where it opens the text, but keeps it in lower
        // case in the abbreviated "vie 16 de ene" below. The month alone, "Enero de 2026", also
        // starts with a capital, unlike the one inside "16 de enero".
        QTest::newRow("full") << "Friday, January 16, 2026" << "Viernes, 16 de enero de 2026" << "full";
        QTest::newRow("month year") << "January 2026" << "Enero de 2026" << "monthYear";
        QTest::newRow("time") << "3:05 PM" << "15:05" << "time";
        // The hour has no leading zero in either language, while the minutes keep theirs: 9:05,
        // not 09:05.
        QTest::newRow("morning time") << "9:05 AM" << "9:05" << "morning";
        // Hour 0 is written as 12 on the English 12-hour clock and as 0 on the Spanish 24-hour
        // one.
        QTest::newRow("midnight") << "12:00 AM" << "0:00" << "midnight";
        QTest::newRow("weekday day month") << "Fri, Jan 16" << "vie 16 de ene" << "weekdayDayMonth";
        QTest::newRow("day month long") << "January 16" << "16 de enero" << "dayMonthLong";
        // English gives "Jan 16" here and for "short", but Spanish differs: "16 de ene" against
        // "16 ene". The two formatters cannot stand in for each other.
        QTest::newRow("day month") << "Jan 16" << "16 de ene" << "dayMonth";
        QTest::newRow("day month time") << "Jan 16, 3:05 PM" << "16 de ene, 15:05" << "dayMonthTime";
        QTest::newRow("note full date") << "Friday, January 16, 2026, 3:05 PM" << "Viernes, 16 de enero de 2026, 15:05"
                                        << "noteFull";
    }
    void dateFormats() {
        QFETCH(QString, english);
        QFETCH(QString, spanish);
        QFETCH(QString, whichFormat);
        // An hour after noon tells the two clocks apart (3 against 15), and a minute below ten
        // shows the padding.
        const DateTime afternoon = DateTime::local(2026, 1, 16, 15, 5);
        auto format = [&](Language l) -> QString {
            if (whichFormat == "short") return formatShortDate(afternoon, l);
            if (whichFormat == "shortYear") return formatShortDate(afternoon, l, true);
            if (whichFormat == "long") return formatLongDate(afternoon, l);
            if (whichFormat == "full") return formatFullDate(afternoon, l);
            if (whichFormat == "monthYear") return formatMonthYear(afternoon, l);
            if (whichFormat == "time") return formatTime(afternoon, l);
            if (whichFormat == "morning") return formatTime(DateTime::local(2026, 1, 16, 9, 5), l);
            if (whichFormat == "midnight") return formatTime(DateTime::local(2026, 1, 16), l);
            if (whichFormat == "weekdayDayMonth") return formatWeekdayDayMonth(afternoon, l);
            if (whichFormat == "dayMonthLong") return formatDayMonthLong(afternoon, l);
            if (whichFormat == "dayMonth") return formatDayMonth(afternoon, l);
            if (whichFormat == "dayMonthTime") return formatDayMonthTime(afternoon, l);
            // The value goes in as 14:05 UTC and has to come out as 15:05. This line also takes
            // the rows whose key matched nothing above.
            return formatNoteFullDate(afternoon.toUtc(), l);  // converted back to local time
        };
        QCOMPARE(format(en), english);
        QCOMPARE(format(es), spanish);
        QVERIFY(!format(en).contains(kNarrowNoBreakSpace));
    }

    // formatShortDate() prints the day of the value as it stands, in UTC or local time, and does
    // not convert. A caller that wants the user's day has to call toLocal() first, unlike with
    // formatNoteFullDate().
    void datesKeepTheZoneTheyAreGiven() {
        const DateTime lateUtc = DateTime::utc(2026, 1, 16, 23, 30);  // already the 17th in Madrid
        QCOMPARE(formatShortDate(lateUtc, en), QStringLiteral("Jan 16"));
        // One hour later in Madrid, 23:30 becomes 00:30, so the same instant falls on the next
        // day.
        QCOMPARE(formatShortDate(lateUtc.toLocal(), en), QStringLiteral("Jan 17"));
    }

    void countsAndWeekdays() {
        // Digits are grouped in threes from the right, with a comma in English and a point in
        // Spanish.
        QCOMPARE(formatCount(1234567, en), QStringLiteral("1,234,567"));
        QCOMPARE(formatCount(1234567, es), QStringLiteral("1.234.567"));
        // The sign takes no place in the grouping: four digits still give one separator, after the
        // first.
        QCOMPARE(formatCount(-1234, en), QStringLiteral("-1,234"));
        QCOMPARE(formatCount(999, es), QStringLiteral("999"));
        // Day 0 is Sunday, and 7 is Sunday again, so both the numbering from Sunday and the one
        // that ends the week on 7 work.
        QCOMPARE(weekdayName(0, es), QStringLiteral("Domingo"));
        QCOMPARE(weekdayName(7, es), QStringLiteral("Domingo"));
        // Numbers outside the week wrap round: -1 is one day before Sunday, which is 6, Saturday.
        QCOMPARE(weekdayName(-1, en), QStringLiteral("Saturday"));
        QCOMPARE(weekdayName(1, es), QStringLiteral("Lunes"));
    }

    // agoSeconds is how far the moment lies before "now", so a negative value is in the future.
    // The rows sit on both sides of the limits between units, where a change from "less than" to
    // "at most" would show.
    void relativeShort_data() {
        QTest::addColumn<qint64>("agoSeconds");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("spanish");
        // A moment ten minutes ahead reads as "now" and not as a negative count, which covers
        // clocks that disagree a little.
        QTest::newRow("future") << qint64(-600) << "now" << "ahora";
        QTest::newRow("59 s") << qint64(59) << "now" << "ahora";
        QTest::newRow("1 min") << qint64(60) << "1 min ago" << "hace 1 min";
        // Units are cut, not rounded: 3599 s / 60 is 59.98 and gives 59 min. In the same way 86340
        // s gives 23 h, and one minute more gives 1 d.
        QTest::newRow("59:59") << qint64(59 * 60 + 59) << "59 min ago" << "hace 59 min";
        QTest::newRow("60 min") << qint64(3600) << "1 h ago" << "hace 1 h";
        QTest::newRow("23:59") << qint64(23 * 3600 + 59 * 60) << "23 h ago" << "hace 23 h";
        QTest::newRow("24 h") << qint64(24 * 3600) << "1 d ago" << "hace 1 d";
        // The 5 seconds left over from 259205 / 86400 are dropped, which leaves 3 days.
        QTest::newRow("3 d") << qint64(3 * 24 * 3600 + 5) << "3 d ago" << "hace 3 d";
    }
    void relativeShort() {
        QFETCH(qint64, agoSeconds);
        QFETCH(QString, english);
        QFETCH(QString, spanish);
        const DateTime now = DateTime::local(2026, 1, 16, 15, 5);
        // "now" is a fixed value handed to the formatter, so the result does not depend on when
        // the test runs.
        const DateTime t = now - std::chrono::seconds(agoSeconds);
        QCOMPARE(formatRelativeShort(t, now, AppLocalizationsEn()), english);
        QCOMPARE(formatRelativeShort(t, now, AppLocalizationsEs()), spanish);
    }

    // Both the day and "today" are data, so the real date plays no part. Today and yesterday get a
    // word as label and the date as secondary text; the other days have the date as label and no
    // secondary text, written here as "".
    void noteDays_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("englishSecondary");
        QTest::addColumn<QString>("spanish");
        QTest::addColumn<QString>("spanishSecondary");
        QTest::addColumn<QString>("englishMoment");
        QTest::addColumn<QString>("spanishMoment");
        const QDate friday(2026, 1, 16);
        // The word is capitalised as a label ("Today") but in lower case in the moment ("today,
        // 3:05 PM"), so one cannot be built by copying the other.
        QTest::newRow("today") << friday << friday << "Today" << "Fri, Jan 16" << "Hoy" << "vie 16 de ene"
                               << "today, 3:05 PM" << "hoy, 15:05";
        QTest::newRow("yesterday") << QDate(2026, 1, 15) << friday << "Yesterday" << "Thu, Jan 15" << "Ayer"
                                   << "jue 15 de ene" << "yesterday, 3:05 PM" << "ayer, 15:05";
        QTest::newRow("this year") << QDate(2026, 1, 14) << friday << "Wed, Jan 14" << "" << "mié 14 de ene" << ""
                                   << "Wed, Jan 14, 3:05 PM" << "mié 14 de ene, 15:05";
        // The calendar year decides, not the distance: this day is just 19 days back, yet it shows
        // the year and drops the weekday.
        QTest::newRow("last year") << QDate(2025, 12, 28) << friday << "Dec 28, 2025" << "" << "28 dic 2025" << ""
                                   << "Dec 28, 2025, 3:05 PM" << "28 dic 2025, 15:05";
        // Tomorrow has no word of its own and reads like another date of this year.
        QTest::newRow("tomorrow") << QDate(2026, 1, 17) << friday << "Sat, Jan 17" << "" << "sáb 17 de ene" << ""
                                  << "Sat, Jan 17, 3:05 PM" << "sáb 17 de ene, 15:05";
        // Nights of 23 and 25 hours.
        QTest::newRow("after spring change") << QDate(2026, 3, 29) << QDate(2026, 3, 30) << "Yesterday"
                                             << "Sun, Mar 29" << "Ayer" << "dom 29 de mar" << "yesterday, 3:05 PM"
                                             << "ayer, 15:05";
        // Clocks go back on 25 October, so that day has 25 hours. The label follows the calendar:
        // the 26th less the 25th is one day.
        QTest::newRow("after autumn change") << QDate(2026, 10, 25) << QDate(2026, 10, 26) << "Yesterday"
                                             << "Sun, Oct 25" << "Ayer" << "dom 25 de oct" << "yesterday, 3:05 PM"
                                             << "ayer, 15:05";
    }
    // On 29 March, 00:30 is just 22.5 hours before the next midnight, because the clocks skip an
    // hour. Dividing that by 24 would give 0 days and "Today" instead of "Yesterday", so the days
    // have to be compared as dates.
    void noteDays() {
        QFETCH(QDate, day);
        QFETCH(QDate, today);
        QFETCH(QString, english);
        QFETCH(QString, englishSecondary);
        QFETCH(QString, spanish);
        QFETCH(QString, spanishSecondary);
        QFETCH(QString, englishMoment);
        QFETCH(QString, spanishMoment);
        const AppLocalizationsEn enL10n;
        const AppLocalizationsEs esL10n;
        // Just after midnight, so that counting 24-hour steps would go wrong around a change.
        const DateTime early = DateTime::local(day.year(), day.month(), day.day(), 0, 30);
        const NoteDay a = formatNoteDay(early, today, enL10n);
        const NoteDay b = formatNoteDay(early, today, esL10n);
        QCOMPARE(a.label, english);
        // An absent secondary text is compared as an empty one, so the table can use "" for it.
        // The test does not tell the two apart.
        QCOMPARE(a.secondary.value_or(QString()), englishSecondary);
        QCOMPARE(b.label, spanish);
        QCOMPARE(b.secondary.value_or(QString()), spanishSecondary);
        // Passed in UTC on purpose: 15:05 in Madrid is 14:05 UTC in January but 13:05 on 29 March,
        // after the change. The expected 15:05 appears only if formatNoteMoment() converts back
        // with the offset of that day.
        const DateTime afternoon = DateTime::local(day.year(), day.month(), day.day(), 15, 5).toUtc();
        QCOMPARE(formatNoteMoment(afternoon, today, enL10n), englishMoment);
        QCOMPARE(formatNoteMoment(afternoon, today, esL10n), spanishMoment);
    }

    // An invalid QDate() marks a text that must be refused; isoDays() derives from it whether a
    // value is expected.
    void isoDays_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("day");
        QTest::newRow("plain") << "2026-01-05" << QDate(2026, 1, 5);
        // The time and its "Z" are ignored, not converted. 23:00 UTC is already 6 January in
        // Madrid, but the day written in the text stays the 5th.
        QTest::newRow("with a time") << "2026-01-05T23:00:00Z" << QDate(2026, 1, 5);
        QTest::newRow("leap day") << "2024-02-29" << QDate(2024, 2, 29);
        // A day the month does not have is refused. Rolling it over would turn 30 February into 2
        // March without notice.
        QTest::newRow("past the month's end") << "2026-02-30" << QDate();
        QTest::newRow("no leap day") << "2026-02-29" << QDate();
        QTest::newRow("day 31 of April") << "2026-04-31" << QDate();
        QTest::newRow("month 13") << "2026-13-01" << QDate();
        QTest::newRow("day 0") << "2026-01-00" << QDate();
        // Month and day need two digits, so "1" is refused where "01" is accepted.
        QTest::newRow("short fields") << "2026-1-5" << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("words") << "next friday" << QDate();
    }
    void isoDays() {
        QFETCH(QString, text);
        QFETCH(QDate, day);
        const std::optional<DateTime> parsed = parseIsoDay(text);
        QCOMPARE(parsed.has_value(), day.isValid());
        QCOMPARE(formatIsoDay(text, en).has_value(), day.isValid());
        // Refused rows end here, since the lines below read the parsed value.
        if (!parsed)
            return;
        // The result is midnight in local time. As a UTC midnight it would show the previous day
        // in zones behind UTC.
        QVERIFY(!parsed->isUtc());
        QCOMPARE(parsed->date(), day);
        QCOMPARE(parsed->hour(), 0);
        // Ties the two functions together: formatting the text directly must match parsing it
        // first and formatting the result, with the language and the year passed on.
        QCOMPARE(formatIsoDay(text, es, true), formatShortDate(*parsed, es, true));
    }

    // The first column is a key again. The arguments behind each text are in messages(), so a new
    // row needs a line there as well.
    void messages_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("spanish");
        QTest::newRow("urgent 1/1") << "urgent11" << "1 task · overdue or due in the next day"
                                    << "1 tarea · vencidas o en los próximos 1 día";
        QTest::newRow("urgent 3/7") << "urgent37" << "3 tasks · overdue or due in the next 7 days"
                                    << "3 tareas · vencidas o en los próximos 7 días";
        // Zero takes the plural in both languages; the singular is for 1, as the next row shows.
        QTest::newRow("deck 0/0") << "deck00" << "0 cards · 0 due" << "0 tarjetas · 0 pendientes";
        QTest::newRow("deck 1/1") << "deck11" << "1 card · 1 due" << "1 tarjeta · 1 pendiente";
        QTest::newRow("batch") << "batch" << "1 moved; 2 couldn’t be moved" << "1 movida; 2 no se pudieron mover";
        // The two counts choose their forms separately: 2 gives "tasks" while 1 gives "person" in
        // the same sentence.
        QTest::newRow("tasks people") << "tasksPeople" << "2 tasks · 1 person" << "2 tareas · 1 persona";
        // The kind and the reason are passed as codes ("document", "noAccess"), and the
        // localisation turns them into words, article included. The codes must not reach the
        // reader as they are.
        QTest::newRow("retired") << "retired" << "Change to a document was removed: no access."
                                 << "Cambio en un documento retirado: sin acceso.";
        QTest::newRow("retired task") << "retiredTask" << "Change to a task was removed: it no longer exists."
                                      << "Cambio en una tarea retirado: ya no existe.";
        QTest::newRow("structure") << "structure" << "To review: Addition to a document"
                                   << "Adición de documento por revisar";
        // "rename" and "board" come out as "Change" and "cards", so the wording does not simply
        // repeat the codes.
        QTest::newRow("structure other") << "structureOther" << "To review: Change to cards"
                                         << "Cambio de tarjetas por revisar";
        // The weekday is passed in as finished text and inserted unchanged, which is why "Tuesday"
        // also stands in the Spanish result. The date and the word for today come from the
        // localisation; callers must supply a weekday already in the right language.
        QTest::newRow("panel today") << "panelToday" << "TODAY · Tuesday, March 3" << "HOY · Tuesday, 3 de marzo";
        QTest::newRow("panel") << "panel" << "Tuesday, March 3" << "Tuesday, 3 de marzo";
        // The part about late tasks is inserted as given, with its own leading space and brackets,
        // so the message adds neither.
        QTest::newRow("week day") << "weekDay" << "Tue, March 3, 1 task (1 late), today"
                                  << "Tue, 3 de marzo, 1 tarea (1 late), hoy";
        // These texts hold no number: the count just picks the form, singular for 1 and plural for
        // 2.
        QTest::newRow("bulk one") << "bulk1" << "reverted" << "revertida";
        QTest::newRow("bulk other") << "bulk2" << "moved to trash" << "enviadas a la papelera";
        QTest::newRow("overdue 1") << "overdue1" << "1 overdue" << "1 vencida";
        QTest::newRow("overdue 0") << "overdue0" << "0 overdue" << "0 vencidas";
        QTest::newRow("in progress 1") << "progress1" << "1 in progress" << "1 en progreso";
        QTest::newRow("pending 2") << "pending2" << "2 pending" << "2 pendientes";
        // Credits may be fractions, but a whole number is shown without decimals: 2, not 2.0.
        QTest::newRow("person stats") << "stats" << "1 closure · 2 credits" << "1 cierre · 2 créditos";
        QTest::newRow("person stats fraction") << "statsFraction" << "3 closures · 1.5 credits"
                                               << "3 cierres · 1.5 créditos";
        QTest::newRow("new state") << "newState" << "New" << "Nueva";
        QTest::newRow("archive") << "archive" << "1 completed task · 4 archived groups"
                                 << "1 tarea completada · 4 grupos archivados";
        QTest::newRow("bound counter") << "bound" << "5 completed" << "5 completadas";
    }
    void messages() {
        QFETCH(QString, which);
        QFETCH(QString, english);
        QFETCH(QString, spanish);
        // Takes the shared pointer, not a plain reference, because the last line hands it on to
        // bind().
        auto message = [&](std::shared_ptr<const AppLocalizations> l) -> QString {
            const QDate march3(2026, 3, 3);
            if (which == "urgent11") return l->calendarUrgentSummary(1, 1);
            if (which == "urgent37") return l->calendarUrgentSummary(3, 7);
            if (which == "deck00") return l->docsDeckStats(0, 0);
            if (which == "deck11") return l->docsDeckStats(1, 1);
            if (which == "batch") return l->workspaceFocusBatchPartial(1, 2);
            if (which == "tasksPeople") return l->workspaceFocusTasksPeople(2, 1);
            if (which == "retired") return l->settingsMainRetiredChange("document", "noAccess");
            if (which == "retiredTask") return l->settingsMainRetiredChange("task", "gone");
            if (which == "structure") return l->settingsMainStructureTitle("add", "document");
            if (which == "structureOther") return l->settingsMainStructureTitle("rename", "board");
            if (which == "panelToday") return l->calendarDayPanelTitle("Tuesday", march3, true);
            if (which == "panel") return l->calendarDayPanelTitle("Tuesday", march3, false);
            if (which == "weekDay") return l->calendarWeekDaySemantic("Tue", march3, 1, " (1 late)", true);
            if (which == "bulk1") return l->canvasBulkDoneReverted(1);
            if (which == "bulk2") return l->canvasBulkDoneTrashed(2);
            if (which == "overdue1") return l->calendarCountOverdue(1);
            if (which == "overdue0") return l->calendarCountOverdue(0);
            if (which == "progress1") return l->calendarCountInProgress(1);
            if (which == "pending2") return l->calendarCountPending(2);
            if (which == "stats") return l->canvasGovPerfPersonStats(1, 2);
            if (which == "statsFraction") return l->canvasGovPerfPersonStats(3, 1.5);
            if (which == "newState") return l->canvasScopeNewState();
            if (which == "archive") return l->calendarArchiveSubtitle(1, 4);
            // bind() joins a localisation and one of its count messages into a callable, and the
            // number 5 is supplied later. Keys not matched above end here too.
            return AppLocalizations::bind(l, AppLocalizations::CountMessage::countCompleted)(5);
        };
        QCOMPARE(message(lookupAppLocalizations("en")), english);
        QCOMPARE(message(lookupAppLocalizations("es")), spanish);
    }

    // A name put into a sentence reads as one piece: line breaks and other controls fold into one
    // space each run, the name's own directional openers are closed inside it (stray closers are
    // left out), and it sits in a first-strong isolate of its own.
    void namesAreIsolatedInASentence_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("inside"); // between the isolate's opening and closing marks
        QTest::newRow("plain") << QStringLiteral("Plan") << QStringLiteral("Plan");
        QTest::newRow("right to left") << QStringLiteral("\u05EA\u05D5\u05DB\u05E0\u05D9\u05EA") << QStringLiteral("\u05EA\u05D5\u05DB\u05E0\u05D9\u05EA");
        QTest::newRow("line break") << QStringLiteral("Doc\nName") << QStringLiteral("Doc Name");
        // Three controls in a row leave one space, not three.
        QTest::newRow("carriage return, line feed and tab") << QStringLiteral("A\r\n\tB") << QStringLiteral("A B");
        // These two separators lie outside the ASCII controls, so a test for codes below 32 would
        // miss them.
        QTest::newRow("C1 control and line separator") << QStringLiteral("A\u0085B\u2028C") << QStringLiteral("A B C");
        // Without the added U+2069, the closing mark of the outer isolate would close this inner
        // one, and the outer isolate would stay open into the sentence.
        QTest::newRow("unclosed isolate") << QStringLiteral("\u2067abc") << QStringLiteral("\u2067abc\u2069");
        // An override is closed by U+202C; U+2069 is for isolates.
        QTest::newRow("unclosed override") << QStringLiteral("\u202Eabc") << QStringLiteral("\u202Eabc\u202C");
        // Closers are added in the reverse order of the openers: first the embedding's U+202C,
        // then the isolate's U+2069.
        QTest::newRow("embedding inside an isolate") << QStringLiteral("\u2066a\u202Bb") << QStringLiteral("\u2066a\u202Bb\u202C\u2069");
        // Left in, the stray U+2069 would end the outer isolate after "a" and let the rest of the
        // name affect the sentence.
        QTest::newRow("stray closers") << QStringLiteral("a\u2069b\u202Cc") << QStringLiteral("abc");
        QTest::newRow("balanced") << QStringLiteral("\u2067a\u2069b") << QStringLiteral("\u2067a\u2069b");
        // U+2069 also ends the embedding opened inside its isolate, so no U+202C is owed at the
        // end. Adding one would leave a stray closer.
        QTest::newRow("an isolate's close ends its embeddings") << QStringLiteral("\u2067a\u202Ab\u2069c") << QStringLiteral("\u2067a\u202Ab\u2069c");
        // The U+202C after "b" cannot reach the embedding outside the isolate, so it is dropped.
        // At the end both are still open and get their closers, U+2069 and then U+202C.
        QTest::newRow("an embedding's close never crosses an isolate")
            << QStringLiteral("\u202Aa\u2066b\u202Cc") << QStringLiteral("\u202Aa\u2066bc\u2069\u202C");
    }
    void namesAreIsolatedInASentence() {
        QFETCH(QString, name);
        QFETCH(QString, inside);
        // U+2068 takes its direction from the first strongly directional letter of the name, and
        // U+2069 closes it. Plain names are wrapped as well.
        QCOMPARE(isolatedName(name), QChar(0x2068) + inside + QChar(0x2069));
    }

    // The region does not matter, and both "-" and "_" may separate it.
    void lookupClaimsSpanishAndEnglishOnly() {
        QCOMPARE(lookupAppLocalizations(QStringLiteral("en-GB"))->localeName(), QStringLiteral("en"));
        QCOMPARE(lookupAppLocalizations(QStringLiteral("es_MX"))->localeName(), QStringLiteral("es"));
        // Other languages raise an error here instead of falling back to Spanish, as
        // Localization::resolve() does. isSupported() gives the answer without an exception.
        QVERIFY_THROWS_EXCEPTION(ArgumentError, lookupAppLocalizations(QStringLiteral("fr")));
        QVERIFY(AppLocalizationsDelegate::isSupported(QLocale(QLocale::English, QLocale::UnitedKingdom)));
        QVERIFY(!AppLocalizationsDelegate::isSupported(QLocale(QLocale::French)));
        // "iw" is the old code for Hebrew and is replaced by "he"; the region is dropped.
        QCOMPARE(canonicalLanguageCode(QStringLiteral("iw-IL")), QStringLiteral("he"));
    }
};

// Runs with a QCoreApplication and needs no display. The .moc include after it is required because
// the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestFormatting)
#include "tst_formatting.moc"
