#pragma once

// Whether a screen shown in Spanish speaks Spanish: every text it shows (labels, buttons, field
// hints, tool tips and what a screen reader hears) holds no word that only the English side of the
// catalogue uses, nor an English name of a month or a weekday. Words that come from the user's
// data (the workspace's own titles and names) are left alone. The catalogue is the Spanish one of
// the tree, read from translations/zidurez_es.ts.

#include "app/core/date_time.h"
#include "app/l10n/formatting.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_text_label.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QTextDocumentFragment>
#include <QWidget>
#include <QXmlStreamReader>

namespace zidurez::test::language_check {

// The words of a text, in lower case: runs of letters of three or more (shorter ones are the same
// in both languages too often to tell anything).
inline QStringList wordsOf(const QString &text)
{
    QStringList words;
    QString word;
    const auto flush = [&] {
        if (word.size() >= 3) words << word.toLower();
        word.clear();
    };
    for (const QChar c : text) {
        if (c.isLetter()) word += c;
        else flush();
    }
    flush();
    return words;
}

// The English words the Spanish catalogue translates away: words of its sources that none of its
// translations uses, with the English names of months and weekdays the date formats use.
inline QSet<QString> englishOnlyWords()
{
    QSet<QString> english, spanish;
    const QString path = QFINDTESTDATA("../../translations/zidurez_es.ts");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"source")
            for (const QString &w : wordsOf(xml.readElementText(QXmlStreamReader::IncludeChildElements))) english.insert(w);
        else if (xml.name() == u"translation" || xml.name() == u"numerusform")
            for (const QString &w : wordsOf(xml.readElementText(QXmlStreamReader::IncludeChildElements))) spanish.insert(w);
    }
    for (int month = 1; month <= 12; ++month) {
        for (int step = 0; step < 7; ++step) {
            const DateTime shown = DateTime::local(2026, month, 1 + step);
            for (const QString &w : wordsOf(formatFullDate(shown, Language::english) + u' ' + formatShortDate(shown, Language::english, true)))
                english.insert(w);
            for (const QString &w : wordsOf(formatFullDate(shown, Language::spanish) + u' ' + formatShortDate(shown, Language::spanish, true)))
                spanish.insert(w);
        }
    }
    return english - spanish;
}

// The texts a widget shows or has read out, each with where it was found.
inline QList<std::pair<QString, QString>> textsOf(QWidget *w)
{
    QList<std::pair<QString, QString>> texts;
    const auto add = [&](const char *what, const QString &text) {
        if (!text.trimmed().isEmpty()) texts.append({QString::fromLatin1(what), text});
    };
    if (auto *label = qobject_cast<MvTextLabel *>(w)) add("text", label->text());
    if (auto *label = qobject_cast<QLabel *>(w))
        add("text", label->textFormat() == Qt::PlainText ? label->text() : QTextDocumentFragment::fromHtml(label->text()).toPlainText());
    if (auto *button = qobject_cast<MvButton *>(w)) add("label", button->label());
    if (auto *button = qobject_cast<QAbstractButton *>(w)) add("label", button->text());
    if (auto *field = qobject_cast<QLineEdit *>(w)) add("hint", field->placeholderText());
    add("tool tip", w->toolTip());
    add("accessible name", w->accessibleName());
    add("accessible description", w->accessibleDescription());
    return texts;
}

// The language faults of what `scope` shows: each text that holds an English-only word not found in
// the user's data (`dataWords`), named after the widget that shows it.
inline QStringList languageFaults(QWidget *scope, const QSet<QString> &englishOnly, const QSet<QString> &dataWords,
                                  const std::function<QString(const QWidget *)> &describe)
{
    QStringList faults;
    QList<QWidget *> all{scope};
    all += scope->findChildren<QWidget *>();
    for (QWidget *w : std::as_const(all)) {
        if (!w->isVisible() || w->width() < 1 || w->height() < 1 || (w != scope && w->isWindow())) continue;
        if (w->visibleRegion().isEmpty() && !qobject_cast<QAbstractButton *>(w)) continue;
        for (const auto &[what, text] : textsOf(w)) {
            QStringList english;
            for (const QString &word : wordsOf(text))
                if (englishOnly.contains(word) && !dataWords.contains(word)) english << word;
            if (!english.isEmpty())
                faults << QStringLiteral("%1: %2 \"%3\" (%4)").arg(describe(w), what, text.left(80), english.join(u", "));
        }
    }
    faults.removeDuplicates();
    return faults;
}

} // namespace zidurez::test::language_check
