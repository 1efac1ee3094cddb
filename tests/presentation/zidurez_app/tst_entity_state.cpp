// Status, urgency, date and resource-type labels and looks, the status choices of an owner, and the
// status control of groups, sprints and documents in a workspace frame: its face, label and enabled
// state, the menu of wide windows, the sheet of narrow ones, a refused change and a handler of its own.
// Also the AI signal's way to its task from the floating buttons.

#include "../shell_rig.h"
#include "support/gallery_output.h"

#include "app/data/fixture_repository.h"
#include "app/l10n/app_localizations.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/zidurez_app/entity_state.h"
#include "app/presentation/zidurez_app/shared_views.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/ui/guided_tour.h"
#include "app/ui/mv_list.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_toast.h"
#include "app/ui/zidurez_palette.h"
#include "features/agents/agents_feature.h"

#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

const AppLocalizations &en()
{
    // Made on the first call and kept until the program ends, so the returned reference stays good
    // across tests and both languages can be in use side by side.
    static const std::shared_ptr<const AppLocalizations> english = appLocalizationsFor(Language::english);
    return *english;
}
const AppLocalizations &es()
{
    static const std::shared_ptr<const AppLocalizations> spanish = appLocalizationsFor(Language::spanish);
    return *spanish;
}

// Goes through fromJson, so a null colour or icon is a status that has none. Each status gets
// order 0: a sequence that a test sees among these statuses cannot come from that field.
CustomStatus customStatus(const char *id, const char *owner, const char *name, const char *category, bool isDefault = false,
                          Json color = nullptr, Json icon = nullptr)
{
    // The id and owner are plain C strings read during the call. A caller may therefore pass
    // constData() of a temporary QByteArray, which lives to the end of the full expression.
    return CustomStatus::fromJson(Json{{"id", id},         {"userId", owner},  {"name", name}, {"category", category},
                                       {"isDefault", isDefault}, {"color", color}, {"icon", icon}, {"order", 0}});
}

// The demo controller with its lists reachable, so a test can give it the groups it needs.
class OpenDemo : public ZidurezController {
public:
    using ZidurezController::ZidurezController;
    using ZidurezController::_notify;
    using ZidurezController::m_data;
    using ZidurezController::m_sync;
};

// A demo workspace in a window of a chosen width. Members are destroyed in reverse order, so the
// window, with the frame inside it, goes before the shell that owns the context and the
// controller.
struct StateRig {
    ShellRig shell;
    OpenDemo *controller = nullptr;
    std::unique_ptr<QWidget> window;
    WorkspaceFrame *frame = nullptr;

    // The width decides how a control offers its choices: the tests get a menu at 1200 and a sheet
    // at 700 and 600.
    explicit StateRig(int width, QStringList languages = {QStringLiteral("en")}) : shell(std::move(languages))
    {
        ZidurezControllerOptions options;
        // The controller and its repository share the shell's clock, so time moved on by the rig
        // is the same for both.
        options.clock = &shell.clock;
        options.agents = &shell.context->agents();
        auto made = std::make_unique<OpenDemo>(std::make_shared<FixtureZidurezRepository>(&shell.clock), std::move(options));
        // The plain pointer is taken before the move, which leaves `made` empty. From then on the
        // context owns the controller and this pointer just borrows it.
        controller = made.get();
        shell.context->setController(std::move(made), true);
        // Logging in comes before the frame is built, and me() reads the user without a check, so
        // it depends on this step.
        shell.run(controller->login(QString(), QString()));
        window = std::make_unique<QWidget>();
        shell.context->environment().install(window.get());
        // The window is the frame's parent and deletes it, which is why the frame is held as a
        // plain pointer.
        frame = new WorkspaceFrame(shell.context.get(), controller, true, window.get());
        window->resize(width, 800);
        frame->resize(width, 800);
        // Qt gives a top-level widget its windowHandle() once the native window exists. The tests
        // that send mouse events through that handle need the window shown first.
        window->show();
        shell.settle();
    }

    QString me() const { return controller->user()->id(); }
    // One group of the signed-in user, with `extra` fields, and the custom statuses given.
    void setGroup(Json extra, std::vector<CustomStatus> statuses = {})
    {
        // The basic fields come first and `extra` is laid over them, so a key given twice takes
        // the extra value. With {"id", "nope"} the row becomes group "nope", and "g1" is no longer
        // held.
        Json row{{"id", "g1"}, {"userId", me().toStdString()}, {"title", "Launch"}, {"updatedAt", "2026-01-01T00:00:00.000Z"}};
        for (auto it = extra.begin(); it != extra.end(); ++it) row[it.key()] = it.value();
        // The whole list is replaced, demo groups included, so group() finds this row at index 0.
        // The row exists in the controller's memory and is not written to the repository.
        controller->m_data.groups = std::vector<TaskGroup>{TaskGroup::fromJson(row)};
        // Leaving out `statuses` empties the list, which also drops the statuses of an earlier
        // call.
        controller->m_data.customStatuses = std::move(statuses);
        // Writing to m_data directly tells no listener, so without this call an existing control
        // would keep its old model.
        controller->_notify();
        shell.settle();
    }
    // Without `onChoose` a choice goes to the controller; with one, the handler gets it instead.
    EntityStateControl *control(const QString &id = QStringLiteral("g1"), bool compact = false,
                                EntityStateControl::OnChoose onChoose = {})
    {
        // The cast is unchecked: it relies on the frame returning an EntityStateControl for the
        // "group" type, also for an id that is not held.
        auto *made = static_cast<EntityStateControl *>(
            frame->entityStateControl(QStringLiteral("group"), id, QStringLiteral("Launch"), compact, std::move(onChoose)));
        // The frame takes ownership here. setParent() hides a widget, so show() has to come after
        // it.
        made->setParent(frame);
        made->show();
        shell.settle();
        return made;
    }
    const TaskGroup &group() const { return controller->groups().at(0); }
    // Returns a copy, which stays good when the controller replaces its list after a change.
    TaskGroup groupById(const QString &id) const
    {
        for (const TaskGroup &group : controller->groups())
            if (group.id() == id) return group;
        // An id that is not held gives a group with nothing but the id "missing", so callers can
        // read the status without a null check.
        return TaskGroup::fromJson(Json{{"id", "missing"}});
    }
    // The rows belong to the open sheet and go with it, so tests ask again after each opening. A
    // closed sheet gives an empty list, hence the size checks before at().
    QList<TapListRow *> sheetRows() const
    {
        QWidget *sheet = window->findChild<QWidget *>(QStringLiteral("entity-status-sheet"));
        return sheet ? sheet->findChildren<TapListRow *>(QStringLiteral("entity-status-option")) : QList<TapListRow *>{};
    }
};

// Turns each option into "category/customId". The category's own entry has nothing after the
// slash, so "pending/" is plain Pending and "pending/a" is custom status "a" within it. One list
// comparison then checks both content and order.
QStringList optionKeys(const QList<EntityStatusOption> &options)
{
    QStringList keys;
    for (const EntityStatusOption &option : options) keys << option.category + QLatin1Char('/') + option.customStatusId.value_or(QString());
    return keys;
}

} // namespace

// Qt Test runs each private slot as a test and uses the slot with the same name plus "_data" for
// its rows. Tests that need a workspace build their own StateRig, so no workspace state passes
// from one to the next.
class TestEntityState : public QObject {
    Q_OBJECT

private slots:
    // `kind` picks the function under test and `input` is its argument. The "other" rows pin the
    // fallback for values outside the known set: Pending for a status, Low for an urgency,
    // Resource for a type.
    void labels_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("spanish");
        QTest::newRow("status completed") << "status" << "completed" << "Completed" << "Completada";
        QTest::newRow("status in_progress") << "status" << "in_progress" << "In progress" << "En progreso";
        QTest::newRow("status in-progress") << "status" << "in-progress" << "In progress" << "En progreso";
        QTest::newRow("status blocked") << "status" << "blocked" << "Blocked" << "Bloqueada";
        QTest::newRow("status other") << "status" << "done" << "Pending" << "Pendiente";
        QTest::newRow("urgency critical") << "urgency" << "critical" << "Critical" << "Crítica";
        QTest::newRow("urgency high") << "urgency" << "high" << "High" << "Alta";
        QTest::newRow("urgency medium") << "urgency" << "medium" << "Medium" << "Media";
        QTest::newRow("urgency low") << "urgency" << "low" << "Low" << "Baja";
        QTest::newRow("urgency other") << "urgency" << "urgent" << "Low" << "Baja";
        QTest::newRow("type group") << "type" << "group" << "Group" << "Grupo";
        QTest::newRow("type task") << "type" << "task" << "Task" << "Tarea";
        QTest::newRow("type document") << "type" << "document" << "Document" << "Documento";
        QTest::newRow("type sprint") << "type" << "sprint" << "Sprint" << "Sprint";
        QTest::newRow("type other") << "type" << "note" << "Resource" << "Recurso";
        // Spanish month abbreviations follow the system's locale data: only the English form is fixed.
        QTest::newRow("day") << "day" << "2026-01-16" << "Jan 16" << "";
        // The same input as the row before; the kind "day+year" is what turns on the year
        // argument.
        QTest::newRow("day with year") << "day+year" << "2026-01-16" << "Jan 16, 2026" << "";
        // February has no 30th, so the text cannot be read as a date and comes back unchanged in
        // both languages.
        QTest::newRow("not a calendar day") << "day" << "2026-02-30" << "2026-02-30" << "2026-02-30";
        QTest::newRow("free text") << "day" << "soon" << "soon" << "soon";
    }
    void labels()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        // Each row is checked in both languages in one run, with the same input.
        for (const AppLocalizations *l10n : {&en(), &es()}) {
            QString got;
            if (kind == "status") got = statusLabel(input, *l10n);
            else if (kind == "urgency") got = urgencyLabel(input, *l10n);
            else if (kind == "type") got = resourceTypeLabel(input, *l10n);
            else got = dateLabel(input, *l10n, kind == "day+year");
            // The row's name chooses the Spanish check: "day" and "day with year" are tested for
            // the leading "16 ", while "not a calendar day" and "free text" are compared in full.
            // Renaming a row can move it to the other branch.
            if (!l10n->isSpanish()) QTEST(got, "english");
            else if (QString(QTest::currentDataTag()).startsWith("day")) QVERIFY(got.startsWith("16 "));
            else QTEST(got, "spanish");
        }
        // A QString column cannot hold an absent value, so the nullopt case is tested here, and on
        // a single row so that it runs once.
        if (kind == "urgency" && input == "low") QCOMPARE(urgencyLabel(std::nullopt, en()), QStringLiteral("Low"));
    }

    void visuals()
    {
        const ZidurezPalette &palette = zidurezPaletteOrDark(u"light");
        // Written out as a number because the completed green does not vary with the palette in
        // these checks, unlike accent, textFaint and textSecondary below.
        const QColor green = QColor::fromRgba(0xFF2F8F5B);
        QCOMPARE(statusVisual(palette, "completed"), (StatusVisual{"check-circle", green}));
        QCOMPARE(statusVisual(palette, "in_progress"), (StatusVisual{"rotate-cw", palette.accent}));
        // The hyphenated spelling reads "In progress" but looks pending.
        QCOMPARE(statusVisual(palette, "in-progress"), (StatusVisual{"circle", palette.textFaint}));

        // A custom status brings its icon; its colour only when it is not a default status.
        const CustomStatus review = customStatus("cs1", "u1", "Review", "in_progress", false, "#3366CC", "eye");
        QCOMPARE(statusVisual(palette, "in_progress", &review), (StatusVisual{"eye", QColor(0x33, 0x66, 0xCC)}));
        const CustomStatus done = customStatus("cs2", "u1", "Done", "completed", true, "#3366CC", "flag");
        QCOMPARE(statusVisual(palette, "completed", &done), (StatusVisual{"flag", green}));
        // Neither icon nor colour is given, so the look of the category remains: a circle in the
        // faint text colour for pending.
        const CustomStatus bare = customStatus("cs3", "u1", "Bare", "pending");
        QCOMPARE(statusVisual(palette, "pending", &bare), (StatusVisual{"circle", palette.textFaint}));

        // "low" has a look of its own; anything unlisted is neutral although it reads "Low".
        QCOMPARE(urgencyVisual(palette, QStringLiteral("critical")), (StatusVisual{"alert-triangle", QColor::fromRgba(0xFFEF4444)}));
        QCOMPARE(urgencyVisual(palette, QStringLiteral("high")), (StatusVisual{"arrow-up", QColor::fromRgba(0xFFF97316)}));
        QCOMPARE(urgencyVisual(palette, QStringLiteral("medium")), (StatusVisual{"minus", QColor::fromRgba(0xFFF59E0B)}));
        QCOMPARE(urgencyVisual(palette, QStringLiteral("low")), (StatusVisual{"arrow-down", palette.textSecondary}));
        QCOMPARE(urgencyVisual(palette, QStringLiteral("urgent")), (StatusVisual{"minus", palette.textFaint}));
        // No urgency looks like an unlisted one, a faint minus, although its label reads "Low" as
        // it does for a real "low".
        QCOMPARE(urgencyVisual(palette, std::nullopt), (StatusVisual{"minus", palette.textFaint}));

        // The icon comes without a parent, so the test has to own it; the same holds for the two
        // badges below.
        std::unique_ptr<QWidget> icon(visualIcon(StatusVisual{"arrow-up", Qt::red}));
        auto *zicon = qobject_cast<ZidurezIcon *>(icon.get());
        QVERIFY(zicon);
        // No size was passed, so this pins the default of 14.
        QCOMPARE(zicon->iconSize(), 14.0);
        QCOMPARE(zicon->name(), QStringLiteral("arrow-up"));

        // Badges announce the status they show.
        std::unique_ptr<StatusBadge> badge(statusBadge("in_progress", es()));
        QCOMPARE(badge->accessibleName(), QStringLiteral("Estado: En progreso"));
        QCOMPARE(badge->sizeHint(), QSize(32, 32));
        // The workflow badge is the smaller one, 28 against 32, the same two sizes that the
        // compact and normal status controls take.
        std::unique_ptr<StatusBadge> compact(workflowStatusBadge("completed", en()));
        QCOMPARE(compact->accessibleName(), QStringLiteral("Status: Completed"));
        QCOMPARE(compact->sizeHint(), QSize(28, 28));
    }

    // Rows with usable hex digits give an opaque colour; the rest give the violet 0xFF5B4BD6.
    // Expected values are written as 0xAARRGGBB.
    void parseColor_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("rgba");
        QTest::newRow("with hash") << true << "#3366CC" << 0xFF3366CCu;
        QTest::newRow("without hash") << true << "3366CC" << 0xFF3366CCu;
        QTest::newRow("alpha ignored") << true << "FF3366CC" << 0xFF3366CCu;
        // Of 803366CC the low 24 bits, 3366CC, are kept and the alpha byte 80 gives way to FF.
        QTest::newRow("alpha ignored, hash") << true << "#803366cc" << 0xFF3366CCu;
        // Three digits are read as a plain number and not doubled as in CSS: fff is 0x000FFF,
        // which makes a blue-cyan and not white.
        QTest::newRow("short") << true << "#fff" << 0xFF000FFFu;
        QTest::newRow("a word") << true << "blue" << 0xFF5B4BD6u;
        QTest::newRow("empty") << true << "" << 0xFF5B4BD6u;
        QTest::newRow("hash alone") << true << "#" << 0xFF5B4BD6u;
        // This row and the next two have a prefix, a sign or a space that a lenient number parser
        // could let through. They must be refused as a whole, not read as 3366CC.
        QTest::newRow("prefixed") << true << "0x3366CC" << 0xFF5B4BD6u;
        QTest::newRow("signed") << true << "-3366CC" << 0xFF5B4BD6u;
        QTest::newRow("spaced") << true << " 3366CC" << 0xFF5B4BD6u;
        // With `present` false the text is not used; the parser gets nullopt.
        QTest::newRow("absent") << false << "" << 0xFF5B4BD6u;
    }
    void parseColor()
    {
        QFETCH(bool, present);
        QFETCH(QString, text);
        QFETCH(uint, rgba);
        // The namespace is needed: inside this class a bare parseColor would find the test slot of
        // that name, not the function under test.
        QCOMPARE(zidurez::parseColor(present ? std::optional<QString>(text) : std::nullopt).rgba(), QRgb(rgba));
    }

    void choicesOfAnOwner()
    {
        // The input is out of name order, holds one default status and one of another owner. The
        // checks below then show sorting, the owner filter and the later removal of the default
        // one separately.
        const std::vector<CustomStatus> all{
            customStatus("z", "u1", "Zeta", "pending"),          customStatus("a", "u1", "Alpha", "pending"),
            customStatus("d", "u1", "Default done", "completed", true), customStatus("r", "u1", "Review", "in_progress"),
            customStatus("x", "u2", "Theirs", "pending"),
        };
        // The catalogue keeps "Default done": a default status can be an entity's current one and
        // has to be found there, even though entityStatusOptions leaves it out of the choices.
        const QList<CustomStatus> catalog = ownerStatusCatalog(all, QStringLiteral("u1"));
        QStringList names;
        for (const CustomStatus &status : catalog) names << status.name();
        QCOMPARE(names, (QStringList{"Alpha", "Default done", "Review", "Zeta"}));
        // An entity without an owner has no custom statuses, not everybody's.
        QVERIFY(ownerStatusCatalog(all, std::nullopt).isEmpty());

        const QList<EntityStatusOption> options = entityStatusOptions(catalog, en());
        // Each category, then its own statuses by name; a default status is never offered.
        QCOMPARE(optionKeys(options), (QStringList{"pending/", "pending/a", "pending/z", "in_progress/", "in_progress/r", "completed/"}));
        // The positions follow the list just checked: 0, 3 and 5 are the categories' own entries,
        // and 1 is the custom status "a".
        QCOMPARE(options.at(0).label, QStringLiteral("Pending"));
        QCOMPARE(options.at(0).color.rgba(), 0xFF5B4BD6u);
        QCOMPARE(options.at(3).color.rgba(), 0xFF4A7FD0u);
        QCOMPARE(options.at(5).icon, QStringLiteral("check-circle"));
        // A custom status without an icon or colour takes the circle and the violet.
        QCOMPARE(options.at(1).icon, QStringLiteral("circle"));
        QCOMPARE(options.at(1).color.rgba(), 0xFF5B4BD6u);
        // A section title is a plural in capitals, a text apart from the status label
        // "Completada".
        QCOMPARE(statusSectionTitle("completed", es()), QStringLiteral("COMPLETADOS"));
    }

    void faceAndLabel()
    {
        StateRig rig(1200);
        // A group without a status whose completed flag is set reads as completed.
        rig.setGroup(Json{{"completed", true}});
        EntityStateControl *control = rig.control();
        QVERIFY(control->model());
        QCOMPARE(control->model()->status, QStringLiteral("completed"));
        QCOMPARE(control->model()->label, QStringLiteral("Status of Launch: Completed"));
        // The face is looked up once and used again after the next change: the control updates it
        // in place and does not build a new one.
        auto *face = control->findChild<MvPressable *>(QStringLiteral("entity-state-face"));
        QVERIFY(face);
        QCOMPARE(face->semanticsLabel(), control->model()->label);
        QCOMPARE(face->toolTip(), control->model()->label);
        QCOMPARE(control->sizeHint(), QSize(32, 32));
        QVERIFY(control->isChoosable());

        // The current custom status is shown even when it is a default one, which is not offered.
        rig.setGroup(Json{{"status", "completed"}, {"customStatusId", "d"}},
                     {customStatus("d", rig.me().toUtf8().constData(), "Shipped", "completed", true, "#00AA00", "flag")});
        QCOMPARE(control->model()->name, QStringLiteral("Shipped"));
        QCOMPARE(control->model()->label, QStringLiteral("Status of Launch: Shipped"));
        // "Shipped" is the current status, yet "completed/d" is not among the options: the name
        // comes from the catalogue, the choices from the filtered list.
        QCOMPARE(optionKeys(control->model()->options), (QStringList{"pending/", "in_progress/", "completed/"}));
        // The icon is looked up after the change, so the check holds whether the face keeps its
        // icon widget or replaces it.
        auto *icon = face->findChild<ZidurezIcon *>();
        QVERIFY(icon);
        QCOMPARE(icon->name(), QStringLiteral("flag"));

        // The compact face is smaller.
        EntityStateControl *compact = rig.control(QStringLiteral("g1"), true);
        QCOMPARE(compact->sizeHint(), QSize(28, 28));

        // An entity the controller does not hold is an empty box.
        EntityStateControl *unknown = rig.control(QStringLiteral("nope"));
        QVERIFY(!unknown->model());
        // An empty size hint asks for no room in a layout, and the widget stays there to follow
        // the workspace, as the next step shows.
        QCOMPARE(unknown->sizeHint(), QSize(0, 0));
        // ...until it arrives.
        rig.setGroup(Json{{"id", "nope"}});
        QVERIFY(unknown->model());
    }

    // A control keeps the owner's choices between changes of the workspace and makes them again when
    // the statuses or the group's owner change.
    void choicesFollowTheStatusesAndTheOwner()
    {
        StateRig rig(1200);
        // Kept in a named variable because several statuses below are built from its constData(),
        // which points into this array.
        const QByteArray me = rig.me().toUtf8();
        rig.setGroup(Json{{"status", "pending"}}, {customStatus("r", me.constData(), "Review", "in_progress"),
                                                   customStatus("o", "other", "Theirs", "pending")});
        EntityStateControl *control = rig.control();
        // "Theirs" has another owner, so "pending/o" is absent although the controller holds that
        // status.
        const QStringList mine{"pending/", "in_progress/", "in_progress/r", "completed/"};
        QCOMPARE(optionKeys(control->model()->options), mine);
        // A change elsewhere leaves the choices as they are.
        rig.controller->_notify();
        rig.shell.settle();
        QCOMPARE(optionKeys(control->model()->options), mine);

        // Another list of statuses.
        rig.setGroup(Json{{"status", "pending"}}, {customStatus("q", me.constData(), "QA", "completed"),
                                                   customStatus("o", "other", "Theirs", "pending")});
        QCOMPARE(optionKeys(control->model()->options), (QStringList{"pending/", "in_progress/", "completed/", "completed/q"}));

        // The same statuses, another owner: the owner's own.
        Json row{{"id", "g1"}, {"userId", "other"}, {"title", "Launch"}, {"status", "pending"}};
        // Only the group is written here. setGroup would also replace the statuses, and then a
        // change of owner alone would not be what is tested.
        rig.controller->m_data.groups = std::vector<TaskGroup>{TaskGroup::fromJson(row)};
        rig.controller->_notify();
        rig.shell.settle();
        QCOMPARE(optionKeys(control->model()->options), (QStringList{"pending/", "pending/o", "in_progress/", "completed/"}));
    }

    void spanishLabel()
    {
        StateRig rig(1200, {QStringLiteral("es")});
        rig.setGroup(Json{{"completed", true}});
        // The title "Launch" is user data and stays as it is; the words around it and the status
        // name follow the language.
        QCOMPARE(rig.control()->model()->label, QStringLiteral("Estado de Launch: Completada"));
    }

    // Three separate causes disable the control: its "type:id" key marked as leaving in the frame,
    // a guarded action, and a refresh. Each is turned on without the others, so each is shown to
    // be enough by itself.
    void disabledWhileBusy()
    {
        StateRig rig(1200);
        rig.setGroup(Json{{"status", "pending"}});
        EntityStateControl *control = rig.control();
        auto *face = control->findChild<MvPressable *>(QStringLiteral("entity-state-face"));
        QVERIFY(control->isChoosable());
        QVERIFY(face->isActive());

        // Flow changing this group's status.
        rig.frame->setWorkflowLeaving(QStringLiteral("group:g1"), true);
        // There is no settle() between the change and the check, so the control and its face have
        // to follow within the call itself.
        QVERIFY(!control->isChoosable());
        QVERIFY(!face->isActive());
        rig.frame->setWorkflowLeaving(QStringLiteral("group:g1"), false);
        QVERIFY(control->isChoosable());
        // Another entity's key does not matter.
        rig.frame->setWorkflowLeaving(QStringLiteral("sprint:g1"), true);
        QVERIFY(control->isChoosable());

        // A guarded action running.
        rig.controller->m_sync.guardedActionRunning = true;
        rig.controller->_notify();
        QVERIFY(!control->isChoosable());
        // A disabled control opens nothing.
        control->open();
        rig.shell.settle();
        QVERIFY(!rig.window->findChild<MvMenuRow *>());
        rig.controller->m_sync.guardedActionRunning = false;
        // The guarded action ends and the refresh starts before a single notification, so the
        // control staying disabled is due to the refresh alone.
        rig.controller->m_sync.refreshing = true;
        rig.controller->_notify();
        QVERIFY(!control->isChoosable());
        rig.controller->m_sync.refreshing = false;
        rig.controller->_notify();
        QVERIFY(control->isChoosable());
    }

    void menuOnWideWindows()
    {
        StateRig rig(1200);
        // A group of the demo workspace, so that its write goes through; it starts pending.
        const TaskGroup demo = rig.controller->groups().at(0);
        // Sets a known starting point through the controller's own write, so that ending at
        // "completed" is a real change whatever status the demo gave the group.
        QVERIFY(rig.shell.run(rig.controller->mutateEntityState(QStringLiteral("group"), demo.id(), QStringLiteral("pending"))));
        // The status takes the group's own owner, otherwise it would be filtered out and the menu
        // would have three rows.
        rig.controller->m_data.customStatuses =
            std::vector<CustomStatus>{customStatus("r", demo.userId().toUtf8().constData(), "Review", "in_progress")};
        rig.controller->_notify();
        EntityStateControl *control = rig.control(demo.id());
        control->open();
        // Moves the rig's time on so that the menu has opened before its rows are looked up.
        rig.shell.advance(std::chrono::milliseconds(300));
        QList<MvMenuRow *> rows = rig.window->findChildren<MvMenuRow *>();
        // Three categories plus Review. The order is pending, in progress, Review, completed, so
        // index 2 is the custom status and index 3 is completed.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(2)->item().label, QStringLiteral("Review"));
        QVERIFY(!rig.window->findChild<QWidget *>(QStringLiteral("entity-status-sheet")));
        rows.at(3)->activate();
        rig.shell.advance(std::chrono::milliseconds(500));
        // Checks the controller's data first and the control's model next: the write went through,
        // and the control heard of it.
        QCOMPARE(rig.groupById(demo.id()).status(), std::optional<QString>(QStringLiteral("completed")));
        QCOMPARE(control->model()->status, QStringLiteral("completed"));
    }

    void sheetOnNarrowWindows()
    {
        StateRig rig(700);
        const TaskGroup demo = rig.controller->groups().at(0);
        QVERIFY(rig.shell.run(rig.controller->mutateEntityState(QStringLiteral("group"), demo.id(), QStringLiteral("pending"))));
        // Emptied so that custom statuses of the demo workspace cannot add rows or section titles.
        rig.controller->m_data.customStatuses = std::vector<CustomStatus>{};
        rig.controller->_notify();
        EntityStateControl *control = rig.control(demo.id());

        // An owner without custom statuses: the three categories and no section titles.
        control->open();
        rig.shell.advance(std::chrono::milliseconds(400));
        QWidget *sheet = rig.window->findChild<QWidget *>(QStringLiteral("entity-status-sheet"));
        QVERIFY(sheet);
        QCOMPARE(rig.sheetRows().size(), 3);
        QVERIFY(sheet->findChildren<QWidget *>(QStringLiteral("entity-status-section")).isEmpty());
        // The sheet keeps 16 from each side, so it is 700 - 32 = 668 wide, and its lower edge is
        // at 792, 8 above the window's. QRect::bottom() is the last row inside the rectangle,
        // hence the + 1.
        QCOMPARE(sheet->geometry().left(), 16);
        QCOMPARE(sheet->geometry().width(), 700 - 32);
        QCOMPARE(sheet->geometry().bottom() + 1, 800 - 8);
        QVERIFY(!rig.window->findChild<MvMenuRow *>());

        // Closing it changes nothing.
        sheet->findChild<MvPressable *>(QStringLiteral("entity-status-sheet-close"))->activate();
        rig.shell.advance(std::chrono::milliseconds(500));
        // findChild also finds hidden widgets, so this asks for the sheet to be deleted, not just
        // out of sight. The old `sheet` pointer must not be used after this point.
        QVERIFY(!rig.window->findChild<QWidget *>(QStringLiteral("entity-status-sheet")));
        QCOMPARE(rig.groupById(demo.id()).status(), std::optional<QString>(QStringLiteral("pending")));

        // With a catalog every category has its title; a row carries out its choice.
        rig.controller->m_data.customStatuses =
            std::vector<CustomStatus>{customStatus("r", demo.userId().toUtf8().constData(), "Review", "in_progress")};
        rig.controller->_notify();
        control->open();
        rig.shell.advance(std::chrono::milliseconds(400));
        sheet = rig.window->findChild<QWidget *>(QStringLiteral("entity-status-sheet"));
        QVERIFY(sheet);
        // One custom status is enough to bring all three titles, also over the categories that
        // have none.
        QCOMPARE(sheet->findChildren<QWidget *>(QStringLiteral("entity-status-section")).size(), 3);
        QCOMPARE(rig.sheetRows().size(), 4);
        QCOMPARE(rig.sheetRows().at(2)->label(), QStringLiteral("Review"));
        // A floor on the height, so that each row stays easy to hit with a finger.
        for (TapListRow *row : rig.sheetRows()) QVERIFY(row->height() >= 48);
        // A click on the row, where the pointer meets it in the window.
        TapListRow *completed = rig.sheetRows().at(3);
        // Mouse events sent to a window handle use window coordinates, so the row's centre is
        // mapped up to the window first.
        const QPoint at = completed->mapTo(rig.window.get(), completed->rect().center());
        // The event goes to the window and Qt finds the widget under that point. A row covered by
        // something else would not get it, which a direct activate() would not show.
        QTest::mouseClick(rig.window->windowHandle(), Qt::LeftButton, {}, at);
        rig.shell.advance(std::chrono::milliseconds(500));
        QCOMPARE(rig.groupById(demo.id()).status(), std::optional<QString>(QStringLiteral("completed")));
    }

    // The sheet of a narrow window with its section titles, one row under the keyboard and another
    // under the pointer, saved as a picture per theme and language.
    void sheetGallery_data() { addGalleryRows(); }
    void sheetGallery()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        // Narrow enough for the sheet, and in the row's language from the start.
        StateRig rig(600, {language});
        paintAsFrame(rig.shell, rig.window.get(), theme);
        const TaskGroup demo = rig.controller->groups().at(0);
        rig.controller->m_data.customStatuses =
            std::vector<CustomStatus>{customStatus("r", demo.userId().toUtf8().constData(), "Review", "in_progress")};
        rig.controller->_notify();
        rig.control(demo.id())->open();
        rig.shell.advance(std::chrono::milliseconds(400));
        const QList<TapListRow *> rows = rig.sheetRows();
        QCOMPARE(rows.size(), 4);
        // The reason matters: focus that arrives by Tab shows the focus ring, which is what the
        // picture is meant to hold.
        rows.at(1)->setFocus(Qt::TabFocusReason);
        QTest::mouseMove(rig.window->windowHandle(), rows.at(3)->mapTo(rig.window.get(), rows.at(3)->rect().center()));
        // Gives the focus and hover looks time to finish before the picture is taken.
        rig.shell.advance(std::chrono::milliseconds(300));
        QVERIFY(rows.at(1)->pressState().focusVisible);
        // Language and theme are both in the name, so no row overwrites the picture of another.
        saveToGallery(rig.window.get(), QStringLiteral("entity-status-sheet-%1-%2").arg(language, theme));
    }

    void refusedChangeShowsWhy()
    {
        StateRig rig(1200);
        rig.setGroup(Json{{"status", "pending"}});
        EntityStateControl *control = rig.control();
        // A custom status of another owner is refused by the controller, with its reason.
        control->choose(QStringLiteral("completed"), QStringLiteral("theirs"));
        rig.shell.advance(std::chrono::milliseconds(500));
        // Looked up after the advance, because the refusal has to come back from the controller
        // before there is a toast to find.
        MvToast *toast = MvToast::current(rig.frame);
        QVERIFY(toast);
        QCOMPARE(toast->message(), rig.controller->errorMessage().value_or(QString()));
        // Needed beside the comparison above: with no error message, value_or gives an empty
        // string and an empty toast would match it.
        QVERIFY(!toast->message().isEmpty());
        QVERIFY(!toast->hasAction());
        // A refusal must leave the status as it was, without a half-made change in the
        // controller's list.
        QCOMPARE(rig.group().status(), std::optional<QString>(QStringLiteral("pending")));
    }

    void ownHandlerTakesTheChoice()
    {
        StateRig rig(1200);
        rig.setGroup(Json{{"status", "pending"}});
        QStringList chosen;
        EntityStateControl *control = rig.control(QStringLiteral("g1"), true,
                                                  [&chosen](const QString &category, const std::optional<QString> &custom) {
                                                      chosen << category + QLatin1Char('/') + custom.value_or(QString());
                                                  });
        // The rig holds no status "r", and the pair is still handed on as given: with a handler of
        // its own, the control leaves judging the choice to the handler.
        control->choose(QStringLiteral("in_progress"), QStringLiteral("r"));
        rig.shell.advance(std::chrono::milliseconds(300));
        QCOMPARE(chosen, QStringList{"in_progress/r"});
        // The handler just records, so a changed status here would mean that the control had also
        // written to the controller.
        QCOMPARE(rig.group().status(), std::optional<QString>(QStringLiteral("pending")));
    }

    void aiSignalOpensOnlyAHeldTask()
    {
        StateRig rig(1200);
        QVERIFY(!rig.controller->tasks().empty());
        // A copy, so the id stays good while the frame opens and the controller may change its
        // list.
        const TaskItem task = rig.controller->tasks().at(0);
        // A signal can outlast its task. An id that is not held must give false and, as checked
        // after settling, open no detail.
        QVERIFY(!rig.frame->openSignalTask(task.id() + QStringLiteral("-gone")));
        rig.shell.settle();
        QVERIFY(!rig.window->findChild<QWidget *>(QStringLiteral("task-detail")));
        QVERIFY(rig.frame->openSignalTask(task.id()));
        rig.shell.advance(std::chrono::milliseconds(300));
        QVERIFY(rig.window->findChild<QWidget *>(QStringLiteral("task-detail")));
    }

    void floatingButtonsSitInTheirTourAnchors()
    {
        StateRig rig(1200);
        FloatingButtons *column = rig.frame->floatingButtons();
        // Made without a parent: setButton puts the button into an anchor, which then owns it, so
        // the test does not delete it.
        auto *ai = new QWidget;
        ai->setFixedSize(44, 44);
        auto *timer = new QWidget;
        timer->setFixedSize(62, 62);
        column->setButton(FloatingButtons::Button::aiSignals, ai);
        column->setButton(FloatingButtons::Button::timer, timer);
        auto *aiAnchor = qobject_cast<GuidedTourAnchor *>(ai->parentWidget());
        QVERIFY(aiAnchor);
        QCOMPARE(aiAnchor->target(), TourTarget::aiFab);
        QCOMPARE(qobject_cast<GuidedTourAnchor *>(timer->parentWidget())->target(), TourTarget::timerButton);
        // The sizes and positions below are read after this call, since it is what lays the column
        // out.
        column->place(rig.frame->floatingSlotNow(), true, false, false, rig.frame->rect());
        // The anchors take their buttons' sizes: AI above the timer, 10 apart, right-aligned.
        QCOMPARE(column->size(), QSize(62, 44 + 10 + 62));
        // Right-aligned in a column as wide as the timer: 62 - 44 = 18 from the left. The timer
        // would start at 44 + 10 = 54.
        QCOMPARE(aiAnchor->geometry(), QRect(18, 0, 44, 44));
        QCOMPARE(ai->size(), QSize(44, 44));
        // Replacing a button removes the old one with its anchor.
        QPointer<QWidget> oldAnchor(aiAnchor);
        // Null empties the place. The AI button is deleted together with its anchor, so `ai` and
        // `aiAnchor` must not be used below.
        column->setButton(FloatingButtons::Button::aiSignals, nullptr);
        // QPointer turns null when its widget is destroyed. There is no settle() before this, so
        // the deletion has to happen within setButton and not later in the event loop.
        QVERIFY(!oldAnchor);
        QVERIFY(!column->button(FloatingButtons::Button::aiSignals));
    }
};

// Supplies main() with an application object, which widgets need. The test class is declared in a
// .cpp file, so its generated meta-object code has to be included after it.
QTEST_MAIN(TestEntityState)
#include "tst_entity_state.moc"
