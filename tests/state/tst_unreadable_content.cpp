// A colleague's document and task whose stored text the system's HTML parser aborts on, opened in
// Ana's window as she opens them: in the reader, in a tab, in the task's detail and its tab, and
// from the documents strip of the group's card; with the native editor and with the web editor.
// The parser's worker dies on the text; the program lives on, the content is read-only, one block
// of its stored text, a notice says why with the text's size, and Copy text copies what was stored.

#include "content_window.h"

#include "app/editor/native/codec/html_parse_worker.h"
#include "app/editor/native/ui/native_editor_host.h"
#include "app/editor/unreadable_content_notice.h"
#include "app/presentation/documents/document_reader.h"
#include "app/ui/mv_button.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>

#include <csignal>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// libgumbo 0.10.1 asserts on a MathML or SVG select, td or th open in a table.
const QString kMathSelect = QStringLiteral("<table><math><select><mi><select><table>");
const QString kSvgCell = QStringLiteral("<table><svg><td><title><select></table>");

// Ben's task in the group he shares with Ana, and his document linked to that group, both holding
// `text`, both hers to edit.
BenShares sharesHolding(const QString &text) {
    const Json task{{"id", "t1"},   {"userId", "u2"},        {"groupId", "g1"},   {"title", "T"},
                    {"status", "pending"}, {"content", text.toStdString()}, {"updatedAt", "2026-01-01T00:00:00.000Z"}};
    const Json document{{"id", "d1"},        {"userId", "u2"},   {"title", "Doc"},
                        {"content", text.toStdString()},  {"contentRevision", 3},  {"updatedAt", "2026-02-01T00:00:00.000Z"},
                        {"status", "draft"}, {"linkedGroupIds", Json::array({"g1"})}};
    return BenShares(task, document);
}

UnreadableContentNotice *shownNotice(QWidget *screen) {
    for (UnreadableContentNotice *notice : screen->findChildren<UnreadableContentNotice *>())
        if (notice->isVisibleTo(screen->window()))
            return notice;
    return nullptr;
}

// The content reads and nothing edits it.
void checkReadOnly(QWidget *screen, const QString &text) {
    for (NativeEditorHost *host : screen->findChildren<NativeEditorHost *>())
        QVERIFY(!host->editable());
    if (ResourceEditor *editor = ContentWindow::editorOf(screen))
        QVERIFY(!editor->showsEditor());
    QVERIFY(!screen->findChild<ZidurezEditorHost *>());
    UnreadableContentNotice *notice = shownNotice(screen);
    QVERIFY(notice);
    // One notice says why: not also the one for formatting the editor does not support.
    for (QWidget *other : screen->findChildren<QWidget *>(QStringLiteral("task-content-readonly-notice")))
        QVERIFY(!other->isVisibleTo(screen->window()));
    QCOMPARE(notice->findChild<QLabel *>(QStringLiteral("unreadable-content-size"))->text(),
             QStringLiteral("Stored text: %1 bytes").arg(text.toUtf8().size()));
}

} // namespace

class TestUnreadableContent : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QGuiApplication::clipboard()->clear(); }

    void openedWhereverItIsShown_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("surface");
        QTest::addColumn<bool>("web");
        for (const bool web : {false, true})
            for (const char *surface : {"reader dialog", "document tab", "task detail", "task tab"}) {
                QTest::addRow("%s, %s, math select", surface, web ? "web" : "native") << kMathSelect << surface << web;
                QTest::addRow("%s, %s, svg cell", surface, web ? "web" : "native") << kSvgCell << surface << web;
            }
    }
    void openedWhereverItIsShown() {
        QFETCH(QString, text);
        QFETCH(QString, surface);
        QFETCH(bool, web);
        BenShares shares = sharesHolding(text);
        ContentWindow rig(web, [&](ContentRig &content) { shares.seed(content); });
        shares.serve(rig.content, *rig.c);
        const HtmlParseWorker::Stats before = HtmlParseWorker::shared().stats();
        QPointer<QWidget> screen = rig.openSurface(surface);
        QVERIFY(screen);
        QTRY_VERIFY(shownNotice(screen));
        // The worker died on the text, and the program is here to say so.
        QVERIFY(HtmlParseWorker::shared().stats().failures > before.failures);
        QCOMPARE(HtmlParseWorker::shared().lastSignal(), SIGABRT);
        checkReadOnly(screen, text);
        auto *copy = shownNotice(screen)->findChild<MvButton *>(QStringLiteral("unreadable-content-copy"));
        // Scrolled to where it is, as a person scrolls to it.
        for (QWidget *up = copy->parentWidget(); up; up = up->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(up))
                area->ensureWidgetVisible(copy);
        rig.shell.settle();
        rig.click(copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        // A refresh of the workspace (as the server's events bring) reads it again, as unreadable.
        emit rig.c->changed();
        rig.shell.settle();
        QVERIFY(screen);
        checkReadOnly(screen, text);
        // Nothing of it is ever written back.
        QVERIFY(requestsTo(rig.content.server, "PUT", "/api/documents/d1").isEmpty());
        QVERIFY(requestsTo(rig.content.server, "PUT", "/api/tasks/t1").isEmpty());
    }

    // The group's card on the canvas lists the document with a preview that says it cannot be
    // shown; a click on its tile opens it, read-only.
    void theDocumentsStripPreviewsItAndOpensIt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("web");
        for (const bool web : {false, true}) {
            QTest::addRow("%s, math select", web ? "web" : "native") << kMathSelect << web;
            QTest::addRow("%s, svg cell", web ? "web" : "native") << kSvgCell << web;
        }
    }
    void theDocumentsStripPreviewsItAndOpensIt() {
        QFETCH(QString, text);
        QFETCH(bool, web);
        BenShares shares = sharesHolding(text);
        ContentWindow rig(web, [&](ContentRig &content) { shares.seed(content); });
        shares.serve(rig.content, *rig.c);
        QWidget *documents = nullptr;
        QTRY_VERIFY((documents = rig.window->findChild<QWidget *>(QStringLiteral("canvas-card-documents"))) &&
                    documents->isVisible());
        rig.click(documents);
        QWidget *tile = nullptr;
        QTRY_VERIFY((tile = rig.window->findChild<QWidget *>(QStringLiteral("canvas-document-d1"))) && tile->isVisible());
        auto *preview = tile->findChild<QLabel *>(QStringLiteral("document-preview"));
        QVERIFY(preview);
        QCOMPARE(preview->text(), QStringLiteral("This document can't be previewed safely."));
        QCOMPARE(preview->textFormat(), Qt::PlainText);
        rig.click(tile);
        rig.shell.advance(std::chrono::milliseconds(400));
        auto *reader = rig.window->findChild<DocumentReader *>();
        QVERIFY(reader);
        QTRY_VERIFY(shownNotice(reader));
        checkReadOnly(reader, text);
    }
};

QTEST_MAIN(TestUnreadableContent)
#include "tst_unreadable_content.moc"
