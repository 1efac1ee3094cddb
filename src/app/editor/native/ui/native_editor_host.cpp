/*
 * Decodes one stored rich text, runs an editor engine on it and hands changed HTML back after a
 * pause. The constructor wires the parts in order: decoding, controller, encoder cache, save
 * scheduler, toolbar chrome, mention source and view; a zero timer then finishes start-up. An edit
 * ticks the document, which notifies the scheduler, which gets the HTML from the encoder and
 * passes it to the caller. Toolbar state flows from the controller to the chrome, and tool presses
 * come back as command ids. The destructor hands over pending text first and keeps the engine
 * alive until its widgets are gone.
 */
#include "app/editor/native/ui/native_editor_host.h"

#include "app/editor/unreadable_content_notice.h"

#include "app/core/detach.h"
#include "app/editor/editor_chrome.h"
#include "app/editor/native/codec/html_writer.h"
#include "app/editor/native/codec/tiptap_html_codec.h"
#include "app/editor/native/engine/editor_controller.h"
#include "app/editor/native/integration/native_save_lifecycle.h"
#include "app/editor/native/integration/native_save_scheduler.h"
#include "app/editor/native/ui/editor_menus.h"
#include "app/editor/native/ui/native_editor.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_observable.h"
#include "app/ui/mv_text_field.h"

#include "engine/engine.h"

#include <QEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zidurez {

// ---- incremental encoder -------------------------------------------------------------------------

void IncrementalHtmlEncoder::prime(const EditorDocument &document, const QStringList &blockHtml) {
    // Primed text is later copied out as given, without a call to encodeBlock, so it must be the
    // exact HTML of its block. With 5 blocks and 3 entries, the last 2 blocks are encoded when
    // encode first reaches them.
    const Blocks &blocks = document.blocks();
    const qsizetype n = std::min(blocks.size(), blockHtml.size());
    for (qsizetype i = 0; i < n; ++i) m_html.insert(blocks.at(i).get(), Entry{blocks.at(i), blockHtml.at(i)});
}

// A block's text comes from the first source that has it: the last output at the same position,
// the map entry of the same block object, or encodeBlock. A block inserted near the top shifts
// those after it, so they come from the map rather than from a run.
QString IncrementalHtmlEncoder::encode(const EditorDocument &document) {
    const Blocks &blocks = document.blocks();
    const BlockPtr *last = m_lastBlocks.constData();
    const qsizetype lastCount = m_lastBlocks.size();
    QString out;
    out.reserve(m_lastText.size() + 256);
    std::vector<qsizetype> offsets(size_t(blocks.size()) + 1);
    // Blocks that sit where they sat at the last encoding are copied from its text in runs, so a
    // typed character costs a few copies instead of one per block.
    qsizetype runStart = -1;
    // Copies old blocks from runStart up to, but not including, `end` as one piece and closes the
    // run. `end` may equal the old block count, because m_lastOffsets holds one entry past the
    // last block.
    const auto flushRun = [&](qsizetype end) {
        if (runStart < 0) return;
        out += QStringView(m_lastText).mid(m_lastOffsets[size_t(runStart)],
                                           m_lastOffsets[size_t(end)] - m_lastOffsets[size_t(runStart)]);
        runStart = -1;
    };
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const BlockPtr &block = blocks.at(i);
        // Comparing pointers is enough here: m_lastBlocks still owns its blocks, so none of their
        // addresses can have been reused.
        if (i < lastCount && last[i] == block) {
            if (runStart < 0) runStart = i;
            // The run is not yet in `out`, so the position is worked out ahead. With 10 characters
            // written, a run that began at old offset 40 and this block at old offset 65, the new
            // offset is 10 + 65 - 40 = 35.
            offsets[size_t(i)] = out.size() + m_lastOffsets[size_t(i)] - m_lastOffsets[size_t(runStart)];
            continue;
        }
        // The pending run has to be written before out.size() is read, or this block's offset
        // would miss the length of the run.
        flushRun(i);
        offsets[size_t(i)] = out.size();
        const auto found = m_html.constFind(block.get());
        // The address alone could belong to a new block made where a dropped one lived: the entry
        // must share ownership with this very block.
        if (found != m_html.constEnd() && !found->block.owner_before(block) && !block.owner_before(found->block)) {
            out += found->html;
            continue;
        }
        const QString html = encodeBlock(*block);
        // Inserting also replaces a stale entry left under the same address by a block that is
        // gone.
        m_html.insert(block.get(), Entry{block, html});
        out += html;
    }
    flushRun(blocks.size());
    offsets.back() = out.size();
    // Blocks, offsets and text must describe the same encoding, so they are replaced together once
    // the text is complete.
    m_lastBlocks = blocks;
    m_lastOffsets = std::move(offsets);
    m_lastText = out;
    // Sweeping walks the whole map, so it waits until the map has clearly outgrown the document:
    // with 100 blocks, until there are more than 264 entries. It comes after m_lastBlocks is
    // replaced, so blocks held only by the previous encoding have already expired.
    if (m_html.size() > 2 * blocks.size() + 64) sweep();
    return out;
}

// Drops entries whose block no longer exists. A block that something else still holds keeps its
// HTML and costs no new encoding if it returns to the document.
void IncrementalHtmlEncoder::sweep() {
    for (auto it = m_html.begin(); it != m_html.end();) {
        if (it->block.expired()) it = m_html.erase(it);
        else ++it;
    }
}

// ---- mention candidates --------------------------------------------------------------------------

namespace {

// With blankCounts, a title of spaces alone also becomes the dash; without it the title is
// returned unchanged, even when empty.
QString titleOrDash(const QString &title, bool blankCounts) {
    if (blankCounts && title.trimmed().isEmpty()) return QStringLiteral("—");
    return title;
}

// The title of the task's group (archived or not), none when it has none or it is unknown.
std::optional<QString> groupTitleOf(const EditorProjectionInputs &lists, const TaskItem &task) {
    if (!task.groupId()) return std::nullopt;
    const TaskGroup *group = lists.groups.findById(*task.groupId());
    return group ? std::optional<QString>(group->title()) : std::nullopt;
}

} // namespace

ProjectionSource::ProjectionSource(EditorProjection projection) : m_projection(std::move(projection)) {}

void ProjectionSource::build() const {
    // The flag is set before the projection is checked, so a source without a projection ends up
    // with an empty list and does not try again.
    if (m_built) return;
    m_built = true;
    if (!m_projection) return;
    const EditorProjectionInputs &lists = *m_projection;
    QHash<QString, QString> groupTitles;
    groupTitles.reserve(qsizetype(lists.groups.size()));
    // Archived groups are included, so a task in one still shows its group title, although the
    // group itself is not offered below.
    for (const TaskGroup &g : lists.groups) groupTitles.insert(g.id(), g.title());
    QList<MentionCandidate> candidates;
    candidates.reserve(qsizetype(lists.tasks.size() + lists.documents.size() + lists.groups.size()));
    for (const TaskItem &t : lists.tasks) {
        if (t.status() == QLatin1String("trash")) continue;
        MentionCandidate c;
        c.id = t.id();
        c.title = titleOrDash(t.title(), true);
        c.type = QStringLiteral("task");
        c.status = t.status();
        if (t.groupId()) {
            const auto group = groupTitles.constFind(*t.groupId());
            if (group != groupTitles.constEnd()) c.detail = *group;
        }
        c.editedAt = editedAtOf(t.updatedAt());
        candidates.append(std::move(c));
    }
    for (const TaskDocument &d : lists.documents) {
        MentionCandidate c;
        c.id = d.id();
        c.title = titleOrDash(d.title(), true);
        c.type = QStringLiteral("document");
        // A document that was never updated is ranked by its creation time.
        c.editedAt = editedAtOf(d.updatedAt() ? d.updatedAt() : d.createdAt());
        candidates.append(std::move(c));
    }
    for (const TaskGroup &g : lists.groups) {
        if (g.archived().value_or(false)) continue;
        MentionCandidate c;
        c.id = g.id();
        c.title = g.title();
        c.type = QStringLiteral("group");
        c.editedAt = editedAtOf(g.updatedAt());
        candidates.append(std::move(c));
    }
    // The sort is stable, so candidates with equal edit times keep the order they were gathered
    // in: tasks, then documents, then groups.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const MentionCandidate &a, const MentionCandidate &b) { return a.editedAt > b.editedAt; });
    m_candidates = std::move(candidates);
    // One empty slot per candidate, matched by index. The list must not be reordered after this,
    // or a candidate would be searched by another one's text.
    m_folded.assign(size_t(m_candidates.size()), std::nullopt);
}

// A candidate matches when its title and group title together contain every word of the query, in
// any order: "plan road" finds "road plan". An empty query matches every candidate of the kind.
QList<MentionCandidate> ProjectionSource::search(const QString &query, const QString &kind) const {
    build();
    static const QRegularExpression spaces(QStringLiteral("[ \\t\\n\\r\\f\\v\\x{00A0}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{3000}]+"));
    const QStringList tokens = foldText(query.trimmed()).split(spaces, Qt::SkipEmptyParts);
    QList<MentionCandidate> out;
    for (qsizetype i = 0; i < m_candidates.size(); ++i) {
        const MentionCandidate &c = m_candidates.at(i);
        if (kind != QLatin1String("all") && kind != c.type) continue;
        if (!tokens.isEmpty()) {
            // Folding happens once per candidate and is kept for later searches. Query and text go
            // through the same foldText, so they compare alike.
            std::optional<QString> &text = m_folded[size_t(i)];
            if (!text) text = foldText(c.title + u' ' + c.detail.value_or(QString()));
            bool all = true;
            for (const QString &token : tokens)
                if (!text->contains(token)) {
                    all = false;
                    break;
                }
            if (!all) continue;
        }
        out.append(c);
        // The candidates are sorted newest first, so stopping at 20 keeps the 20 most recently
        // edited matches and leaves the rest unfolded.
        if (out.size() >= 20) break;
    }
    return out;
}

std::optional<MentionTarget> ProjectionSource::lookup(const QString &type, const QString &id) const {
    // Reads the projection directly and never calls build, so naming a chip does not gather the
    // candidates.
    if (!m_projection) return std::nullopt;
    const EditorProjectionInputs &lists = *m_projection;
    if (type == QLatin1String("task")) {
        const TaskItem *task = lists.tasks.findById(id);
        // A task in the trash is neither offered nor named.
        if (!task || task->status() == QLatin1String("trash")) return std::nullopt;
        return MentionTarget{titleOrDash(task->title(), true), task->status(), groupTitleOf(lists, *task)};
    }
    if (type == QLatin1String("document")) {
        const TaskDocument *document = lists.documents.findById(id);
        if (!document) return std::nullopt;
        return MentionTarget{titleOrDash(document->title(), true), std::nullopt, std::nullopt};
    }
    if (type == QLatin1String("group")) {
        const TaskGroup *group = lists.groups.findById(id);
        if (!group) return std::nullopt;
        return MentionTarget{group->title(), std::nullopt, std::nullopt};
    }
    if (type == QLatin1String("sprint")) {
        const Sprint *sprint = lists.sprints.findById(id);
        if (!sprint) return std::nullopt;
        return MentionTarget{sprint->name(), std::nullopt, std::nullopt};
    }
    return std::nullopt;
}

// ---- links ---------------------------------------------------------------------------------------

QString normalizeEditorLink(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return t;
    static const QRegularExpression kept(QStringLiteral("^(https?:|mailto:|#)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // This check has to come before the "@" test: an address already typed with "mailto:" also
    // contains "@" and would get the prefix twice.
    if (kept.match(t).hasMatch()) return t;
    if (t.contains(u'@') && !t.contains(u'/')) return QStringLiteral("mailto:") + t;
    return QStringLiteral("https://") + t;
}

// The answer has three forms: a non-empty link to set, an empty string to remove the link, and no
// value when the dialog is cancelled. Callers must keep the last two apart, since only the empty
// string changes the text.
QCoro::Task<std::optional<QString>> NativeEditorHost::askLink(QWidget *context, std::optional<QString> current) {
    const bool hasCurrent = current.has_value();
    const QString initial = current.value_or(QString());
    MvDialogRoute::Builder builder = [hasCurrent, initial](MvDialogRoute &route) -> QWidget * {
        auto *dialog = new MvDialog(tr("Link"));
        dialog->setObjectName(QStringLiteral("native-link-dialog"));
        dialog->setParent(&route);
        dialog->setMaxWidth(420);
        // The button and field callbacks hold the route weakly, so one that fires after the route
        // is gone does nothing.
        QPointer<MvDialogRoute> r = &route;
        MvTextFieldOptions options;
        options.hint = QStringLiteral("https://…");
        options.autofocus = true;
        options.initialValue = initial;
        options.keyboardType = Qt::ImhUrlCharactersOnly;
        options.onSubmitted = [r](const QString &text) {
            if (r) r->pop(QVariant(normalizeEditorLink(text)));
        };
        auto *field = new MvTextField(options);
        field->setObjectName(QStringLiteral("native-link-field"));
        dialog->setBody(field);
        QPointer<MvTextField> fieldRef(field);
        QList<QWidget *> actions;
        if (hasCurrent) {
            auto *remove = new MvButton(tr("Remove link"));
            remove->setObjectName(QStringLiteral("native-link-remove"));
            remove->setVariant(MvButtonVariant::ghost);
            remove->setOnPressed([r] {
                if (r) r->pop(QVariant(QString()));
            });
            actions << remove;
        }
        auto *cancel = new MvButton(tr("Cancel"));
        cancel->setObjectName(QStringLiteral("native-link-cancel"));
        cancel->setVariant(MvButtonVariant::secondary);
        cancel->setOnPressed([r] {
            if (r) r->pop(std::nullopt);
        });
        actions << cancel;
        auto *save = new MvButton(tr("Save"));
        save->setObjectName(QStringLiteral("native-link-save"));
        save->setOnPressed([r, fieldRef] {
            // Saving an empty field pops the same empty string as the remove button, so clearing
            // the text also removes the link.
            if (r) r->pop(QVariant(normalizeEditorLink(fieldRef ? fieldRef->text() : QString())));
        });
        actions << save;
        dialog->setActions(actions);
        return dialog;
    };
    auto dialog = showMvDialog<QString>(context, std::move(builder), true);
    co_return co_await std::move(dialog);
}

// ---- host ----------------------------------------------------------------------------------------

QList<EditorTool> NativeEditorHost::tools(bool inTable) {
    // The middle group is swapped as a whole: table commands inside a table, block commands
    // outside it. The divider flag sits on the last tool of a group. Apart from "link", which
    // command handles itself, these ids go unchanged to the controller's run.
    const auto tool = [](const char *id, char32_t glyph, std::optional<QString> label = std::nullopt,
                         bool divider = false) {
        return EditorTool{QString::fromLatin1(id), MvGlyph{glyph}, std::move(label), divider};
    };
    QList<EditorTool> list{tool("slash", 0xE51D),
                           tool("mention", 0xE04E, std::nullopt, true),
                           tool("heading", 0xE384),
                           tool("bold", 0xE05D),
                           tool("italic", 0xE0FB),
                           tool("underline", 0xE19A, tr("Underline")),
                           tool("strike", 0xE177, tr("Strikethrough"), true)};
    if (inTable) {
        list << tool("addRowAfter", 0xE439, tr("Add row")) << tool("addColumnAfter", 0xE098, tr("Add column"))
             << tool("deleteRow", 0xE5CA, tr("Delete row")) << tool("deleteColumn", 0xE5C9, tr("Delete column"))
             << tool("toggleHeaderRow", 0xE435, tr("Header row"))
             << tool("deleteTable", 0xE18E, tr("Delete table"), true);
    } else {
        list << tool("ul", 0xE106) << tool("ol", 0xE1D1, tr("Numbered list")) << tool("task", 0xE1D0)
             << tool("quote", 0xE49E) << tool("code", 0xE093) << tool("link", 0xE102, tr("Link"))
             << tool("table", 0xE17D) << tool("hr", 0xE1C8, tr("Divider"), true);
    }
    list << tool("outdent", 0xE107) << tool("indent", 0xE108, std::nullopt, true) << tool("undo", 0xE19B)
         << tool("redo", 0xE143);
    return list;
}

NativeEditorHost::NativeEditorHost(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("native-editor-host"));
    NativeEditorShared &shared = NativeEditorShared::of(this);
    const CodecDecodeResult decoded = TiptapHtmlCodec().decode(shared.blockIds, m_options.html);
    m_issues = decoded.issues;
    // Any issue at all keeps the text read-only: nothing the editor cannot keep is ever saved.
    m_editable = m_options.editable && m_issues.isEmpty();
    // The controller keeps working with this environment, so it is made first. It is also declared
    // before the controller, so it is destroyed after it.
    m_environment = std::make_unique<WidgetEditorEnvironment>(this);
    m_editor = std::make_unique<NativeEditorController>(shared.blockIds, shared.clock(), *m_environment,
                                                        decoded.document, m_editable);
    setOnSubmit(m_options.onSubmit);
    if (decoded.blockHtml) m_encoder.prime(m_editor->document(), *decoded.blockHtml);
    // The scheduler starts from the decoded form of the text when there is one, otherwise from the
    // text as given, so opening a document does not by itself count as a change.
    const QString baseline = decoded.html().value_or(m_options.html);
    QPointer<NativeEditorHost> self(this);
    // The callbacks look up m_options when they run, so functions replaced through setCallbacks
    // take effect without a new scheduler.
    auto scheduler = std::make_unique<NativeSaveScheduler>(
        shared.clock(), [this] { return m_encoder.encode(m_editor->document()); },
        [this](const QString &html) {
            if (m_options.onChanged) m_options.onChanged(html);
        },
        [this](bool pending) {
            if (m_options.onDirty) m_options.onDirty(pending);
        },
        baseline, std::chrono::milliseconds(kIdleMs), std::chrono::milliseconds(kMaxWaitMs));
    m_lifecycle = std::make_unique<NativeSaveLifecycle>(std::move(scheduler), zengine::Engine::of(this));
    // Registered after m_lifecycle exists, because changed reaches the scheduler through it.
    m_docListener = m_editor->docTick().addListener([this] { changed(); });
    // The chrome outlives the host by a frame when a slot shows it: its commands then reach nobody.
    m_chrome = new EditorChromeController(
        [self](const QString &id) {
            // m_disposed covers the time inside the destructor, when the weak pointer can still be
            // set although the host is being taken down.
            if (self && !self->m_disposed) self->command(id);
        },
        [](const QVariantMap &) {});
    m_toolbarListener = m_editor->toolbar().addListener([this] { syncChrome(); });
    m_source = std::make_shared<ProjectionSource>(m_options.projection);
    // The caller may keep this function longer than the host lives; it then returns a task that is
    // already finished.
    if (m_options.attachFlush) m_options.attachFlush([self]() -> QCoro::Task<> {
            if (!self) return []() -> QCoro::Task<> { co_return; }();
            return self->flush();
        });
    setFocusRequest(m_options.focusRequest);
    m_chrome->setTools(tools(m_inTable));
    // The view comes before the slot lookup: dependenciesChanged may remove the inline bar that
    // buildView has just added.
    buildView();
    dependenciesChanged();
    // The host is the timer's context, so nothing runs if it is destroyed before the event loop
    // gets there.
    QTimer::singleShot(0, this, [this] { afterFirstFrame(); });
}

NativeEditorHost::~NativeEditorHost() {
    m_disposed = true;
    m_projectionRevision.dispose();
    if (m_focusConnection) disconnect(m_focusConnection);
    // The final flush hands a pending edit over now, while the document still exists.
    try {
        // An exception leaving a destructor would end the program, so a failing hand-over is
        // caught and the release below still happens.
        m_lifecycle->dispose();
        saver().dispose();
    } catch (...) {
        // The engine and the chrome are released whatever happened.
    }
    if (m_options.attachFlush) m_options.attachFlush(nullptr);
    EditorChromeController *chrome = m_chrome;
    if (!m_slot) {
        delete chrome;
    } else {
        // The slot lets go first (only if it still shows this chrome); the chrome goes a frame later,
        // once the dock has rebuilt without it.
        QPointer<EditorToolbarSlot> slot = m_slot;
        QPointer<EditorChromeController> held(chrome);
        QTimer::singleShot(0, chrome, [slot, held] {
            if (slot && held) slot->release(held);
            if (held) QTimer::singleShot(0, held.data(), [held] { delete held.data(); });
        });
    }
    m_chrome = nullptr;
    m_editor->toolbar().removeListener(m_toolbarListener);
    m_editor->docTick().removeListener(m_docListener);
    // The editor's widgets read the engine until they go: they go first.
    delete m_view;
    m_view = nullptr;
    m_editor->dispose();
}

NativeSaveScheduler &NativeEditorHost::saver() const { return m_lifecycle->scheduler(); }

QCoro::Task<> NativeEditorHost::flush() {
    auto flushing = saver().flush();
    co_await std::move(flushing);
}

// Shares the encoder with the saves, so the blocks encoded here are not encoded again for the next
// save.
QString NativeEditorHost::currentHtml() { return m_encoder.encode(m_editor->document()); }

void NativeEditorHost::setOnSubmit(std::function<void()> onSubmit) {
    // The argument is taken by value, so the constructor can pass m_options.onSubmit itself. With
    // no callback the controller's hook is cleared rather than wrapped, so the controller can see
    // that nobody takes the submit.
    m_options.onSubmit = std::move(onSubmit);
    if (!m_options.onSubmit) {
        m_editor->onSubmit = nullptr;
        return;
    }
    m_editor->onSubmit = [this] {
        if (m_options.onSubmit) m_options.onSubmit();
        return true;
    };
}

void NativeEditorHost::setCallbacks(std::function<void(const QString &)> onChanged, std::function<void(bool)> onDirty,
                                    std::function<void(bool, const QStringList &)> onReady) {
    // A new onChanged or onDirty is used from the next call on. onReady is called once, after the
    // first frame; setting it later only stores it.
    m_options.onChanged = std::move(onChanged);
    m_options.onDirty = std::move(onDirty);
    m_options.onReady = std::move(onReady);
}

void NativeEditorHost::setFocusRequest(MvObservable *request) {
    // The old connection goes first, so one request source at most can move the caret. A null
    // request leaves the host with none.
    if (m_focusConnection) disconnect(m_focusConnection);
    m_options.focusRequest = request;
    if (request)
        m_focusConnection = connect(request, &MvObservable::changed, this, [this] {
            if (m_editor->editable()) focusEntry(true);
        });
}

void NativeEditorHost::setProjection(EditorProjection projection) {
    if (projection == m_options.projection) return;
    // The lookup option exists only while there is a projection, so the view needs new options
    // when one appears or goes away. A swap from one projection to another does not, because the
    // lookup reads m_source each time it is called.
    const bool presence = bool(projection) != bool(m_options.projection);
    m_options.projection = std::move(projection);
    m_source = std::make_shared<ProjectionSource>(m_options.projection);
    publishSource();
    if (presence) buildView();
    // Raised last: the tick makes the view look mentions up again, and by then the new source must
    // be in place.
    m_projectionRevision.setValue(m_projectionRevision.value() + 1);
}

void NativeEditorHost::publishSource() {
    // The shared values are overwritten on each call, so this has to run again after a change of
    // projection, language or parent.
    NativeEditorShared &shared = NativeEditorShared::of(this);
    shared.mentionSource = m_source;
    shared.english = editorEnglish(this);
}

bool NativeEditorHost::event(QEvent *event) {
    // A host built without a parent cannot find a toolbar slot in its constructor, so the search
    // is repeated when it gets a parent or is shown.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) dependenciesChanged();
    return QWidget::event(event);
}

void NativeEditorHost::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LanguageChange) {
        // The labels were translated when the list was made, so a language change needs a new
        // list.
        if (m_chrome) m_chrome->setTools(tools(m_inTable));
        publishSource();
    }
}

void NativeEditorHost::dependenciesChanged() {
    if (m_disposed) return;
    publishSource();
    // Only the flow and sliver layouts look for an outer slot; the full layout shows its chrome
    // itself. The first slot found is kept for good: m_slotTaken stays set even if that slot is
    // destroyed and m_slot becomes null.
    if ((!m_options.flow && !m_options.sliver) || m_slotTaken) return;
    EditorToolbarSlot *slot = EditorToolbarScope::maybeOf(this);
    if (!slot) return;
    m_slotTaken = true;
    m_slot = slot;
    updateInlineBar();
    QPointer<NativeEditorHost> self(this);
    // The slot receives the chrome on a later turn of the event loop, as this can run while the
    // host is still being constructed. All three pointers are checked again because each may have
    // gone by then.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_slot && self->m_chrome) self->m_slot->setValue(self->m_chrome);
    });
}

void NativeEditorHost::afterFirstFrame() {
    if (m_disposed) return;
    m_ready = true;
    // For read-only content the chrome never becomes ready, which also keeps the inline bar
    // hidden.
    m_chrome->setReady(m_editable);
    if (m_options.onReady) m_options.onReady(m_editable, m_issues);
    // The requested caret is tried first; focusEntry steps in when there is none or it does not
    // fit the document.
    if (m_editable && m_options.autofocus && !focusCaret(m_options.initialCaret)) focusEntry(false);
    updateInlineBar();
}

void NativeEditorHost::changed() {
    if (m_editor->editable()) saver().notifyChange();
}

void NativeEditorHost::syncChrome() {
    if (!m_chrome) return;
    const EditorToolbarState &state = m_editor->toolbar().value();
    // Leaving the editor saves at once rather than after the pause.
    if (m_focused && !state.focused) saver().flushNow();
    m_focused = state.focused;
    if (state.inTable != m_inTable) {
        m_inTable = state.inTable;
        // The tools are replaced only when the caret crosses a table's edge, not on each toolbar
        // update.
        m_chrome->setTools(tools(m_inTable));
    }
    QStringList active(state.active.begin(), state.active.end());
    QStringList disabled(state.disabled.begin(), state.disabled.end());
    m_chrome->applyState(QVariantMap{{QStringLiteral("active"), active},
                                     {QStringLiteral("disabled"), disabled},
                                     {QStringLiteral("heading"), state.heading},
                                     {QStringLiteral("focused"), state.focused || m_editor->focusedId().has_value()}});
    updateInlineBar();
}

void NativeEditorHost::command(const QString &id) {
    if (id == QLatin1String("dismiss")) {
        m_editor->unfocus();
        return;
    }
    if (id == QLatin1String("link")) {
        // The link needs an answer from a dialog, so it runs as a detached coroutine and this call
        // returns at once.
        detach(linkCommand(QPointer<NativeEditorHost>(this)));
        return;
    }
    m_editor->run(id);
}

// Static, with a weak pointer, because the host can be destroyed while the dialog is open. After
// the await no member may be touched before `self` is checked again. Cancelling leaves the text
// alone; an empty answer is still passed on and removes the link.
QCoro::Task<> NativeEditorHost::linkCommand(QPointer<NativeEditorHost> self) {
    if (!self) co_return;
    const std::optional<QString> current = self->m_editor->currentLink();
    auto asking = askLink(self, current);
    const std::optional<QString> answer = co_await std::move(asking);
    if (!self || !answer) co_return;
    self->m_editor->run(QStringLiteral("link"), QVariantMap{{QStringLiteral("href"), answer->trimmed()}});
}

void NativeEditorHost::focusEntry(bool end) {
    const QList<qint64> &ids = m_editor->index().textIds();
    if (ids.isEmpty()) return;
    // Short documents open with the caret at the end: with 12 top-level blocks it goes after the
    // last text, with 13 it goes to the start of the first text block unless `end` is set.
    const bool atEnd = end || m_editor->document().blocks().size() <= 12;
    const qint64 id = atEnd ? ids.last() : ids.first();
    qint64 offset = 0;
    if (atEnd) {
        if (const std::optional<BlockPath> path = m_editor->index().pathOf(id))
            if (const BlockPtr block = m_editor->document().nodeAt(*path)) offset = block->inlineLength();
    }
    m_editor->focusBlock(id, offset);
}

// Returns false, without moving the caret, when the path leads to no block or to one that is not a
// paragraph, heading or code block. An exception from a path that does not fit the document counts
// as the same failure.
bool NativeEditorHost::focusCaret(const std::optional<EditorCaret> &caret) {
    if (!caret) return false;
    try {
        const BlockPtr block = m_editor->document().nodeAt(caret->path);
        if (!block) return false;
        const BlockType type = block->type();
        if (type != BlockType::paragraph && type != BlockType::heading && type != BlockType::codeBlock) return false;
        // The offset is forced into the block: in a text of length 20, 50 becomes 20 and -3
        // becomes 0.
        m_editor->focusBlock(block->id(), std::clamp<qint64>(caret->offset, 0, block->inlineLength()));
        return true;
    } catch (...) {
        return false;
    }
}

std::optional<MentionTarget> NativeEditorHost::lookup(const QString &type, const QString &id) const {
    return m_source ? m_source->lookup(type, id) : std::nullopt;
}

void NativeEditorHost::buildView() {
    // Runs once to create the widgets and again when a projection appears or goes away. The second
    // time m_sliver exists, so only fresh options are passed on and no layout is added.
    NativeEditorOptions options;
    options.lookupTick = &m_projectionRevision;
    options.onTapText = m_options.onEditAt;
    if (m_editor->editable()) options.placeholder = m_options.placeholder.value_or(tr("Write here, or / for commands"));
    if (m_options.projection) {
        QPointer<NativeEditorHost> self(this);
        options.lookup = [self](const QString &type, const QString &id) -> std::optional<MentionTarget> {
            return self ? self->lookup(type, id) : std::nullopt;
        };
    }
    options.onOpenMention = m_options.onOpenReference;
    {
        QPointer<NativeEditorHost> self(this);
        options.askLink = [self](std::optional<QString> current) -> QCoro::Task<std::optional<QString>> {
            return askLink(self, std::move(current));
        };
    }
    if (m_sliver) {
        // Only the lookup can change after start; the view stays, the rows take the new options.
        m_sliver->setOptions(std::move(options));
        return;
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // What the parser could not read is one block of its stored text: the notice says why.
    if (m_issues.contains(QStringLiteral("parser:unreadable")))
        layout->addWidget(new UnreadableContentNotice(m_options.html, this));
    // The full layout puts the editor inside its own chrome. The other two give a plain column
    // that an outer view scrolls.
    if (!m_options.flow && !m_options.sliver) {
        auto *editor = new NativeEditor(*m_editor, std::move(options), {}, 72);
        m_sliver = &editor->sliver();
        EditorNativeChrome::Options chrome;
        chrome.avoidKeyboard = m_options.avoidKeyboard;
        m_view = new EditorNativeChrome(m_chrome, editor, chrome, this);
        layout->addWidget(m_view);
        return;
    }
    m_view = new QWidget(this);
    m_view->setObjectName(QStringLiteral("native-editor-flow"));
    auto *column = new QVBoxLayout(m_view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_sliver = new NativeEditorSliver(*m_editor, std::move(options));
    m_sliver->setSelectionArea(!m_options.sliver && !m_options.onEditAt);
    // Compact applies to flow alone, since sliver wins over it. It takes its left inset from the
    // caller and does without the 24 pixels added below the text otherwise.
    if (m_options.flow && !m_options.sliver && m_options.compact) {
        column->addWidget(new NativeEditorInsets(m_options.compactLeft, 0, true, m_sliver, m_view));
    } else {
        column->addWidget(m_sliver);
        column->addSpacing(24);
    }
    layout->addWidget(m_view);
    updateInlineBar();
}

void NativeEditorHost::updateInlineBar() {
    // Needed for flow only: the full layout has its own chrome, and a sliver never gets an inline
    // bar.
    if (!m_view || !m_options.flow || m_options.sliver) return;
    // The bar is created on the first call without a slot but stays hidden until the chrome is
    // ready, editable and focused.
    const bool wanted = !m_slot && m_chrome && m_chrome->ready() && m_chrome->editable() && m_chrome->focused();
    // A slot found later takes over, so the inline bar is deleted to avoid two toolbars. If that
    // slot is destroyed, m_slot turns null and the next call creates the bar again.
    if (m_slot && m_inlineBar) {
        delete m_inlineBar;
        m_inlineBar = nullptr;
        return;
    }
    if (m_slot) return;
    if (!m_inlineBar) {
        m_inlineBar = new EditorToolbarBar(m_chrome, [this] { command(QStringLiteral("dismiss")); }, 0, m_view);
        m_inlineBar->setObjectName(QStringLiteral("native-inline-toolbar"));
        m_view->layout()->addWidget(m_inlineBar);
    }
    m_inlineBar->setVisible(wanted);
}

} // namespace zidurez
