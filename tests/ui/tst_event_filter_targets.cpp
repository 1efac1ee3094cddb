// The filters that watch every event of the application see objects of the web engine, built
// without type information, and must not read them as widgets: each filter gets the events it
// looks at aimed at such an object, and the process carries on (the sanitizer build would stop it
// at the first call or cast through one).

#include "typeless_object.h"
#include "ui_test_env.h"

#include "app/presentation/notes/note_rich.h"
#include "app/presentation/zidurez_app/stock_style.h"
#include "app/ui/mv_text_field.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

class TestEventFilterTargets : public QObject {
    Q_OBJECT

private slots:
    void filtersLeaveTypelessObjectsAlone_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::newRow("scroll bars of an environment") << "scroll bars";
        QTest::newRow("a focused text field") << "text field";
        QTest::newRow("the notes composer") << "notes composer";
        QTest::newRow("the stock style of a window") << "stock style";
    }
    void filtersLeaveTypelessObjectsAlone()
    {
        QFETCH(QString, owner);
        UiTestEnv ui;
        QVERIFY(ui.showRoot());
        std::unique_ptr<QProxyStyle> style;
        std::unique_ptr<StockStyleScope> scope;
        bool tappedOutside = false;
        if (owner == QLatin1String("text field")) {
            MvTextFieldOptions options;
            options.onTapOutside = [&] { tappedOutside = true; };
            auto *field = new MvTextField(options, ui.root.get());
            field->show();
            field->editor()->setFocus(Qt::OtherFocusReason);
            QVERIFY(field->hasFieldFocus());
        } else if (owner == QLatin1String("notes composer")) {
            auto *composer = new NoteRichEditor(NoteRichEditor::Config{}, ui.root.get());
            composer->show();
        } else if (owner == QLatin1String("stock style")) {
            style = std::make_unique<QProxyStyle>();
            scope = std::make_unique<StockStyleScope>(ui.root.get(), style.get());
        }
        ui.settle();

        // Goes with the root: even its deletion here would be a call the sanitizer stops at.
        QObject *typeless = makeTypelessObject(ui.root.get());
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(typeless, &key);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(typeless, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(6, 6), QPointF(6, 6), Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(typeless, &move);
        for (QEvent::Type type : {QEvent::Polish, QEvent::Show, QEvent::ParentChange, QEvent::ToolTip}) {
            QEvent event(type);
            QCoreApplication::sendEvent(typeless, &event);
        }
        // Not a widget, so nothing was pressed outside the field.
        QVERIFY(!tappedOutside);
    }
};

QTEST_MAIN(TestEventFilterTargets)
#include "tst_event_filter_targets.moc"
