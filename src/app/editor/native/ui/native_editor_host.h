#pragma once

#include "app/editor/editor_chrome.h"
#include "app/editor/native/engine/editor_notifier.h"
#include "app/editor/native/model/doc_model.h"
#include "app/editor/native/ui/editor_shared.h"
#include "app/editor/native/ui/editor_theme.h"
#include "app/editor/resource_editor.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zidurez {

class MvObservable;
class NativeEditorController;
class NativeSaveLifecycle;
class NativeSaveScheduler;
class WidgetEditorEnvironment;

// A caret in a document: the path of the block (top-level index, then child indexes) and the offset.
struct EditorCaret {
    qint64 offset = 0;
    QList<int> path;
};

// Encodes a document block by block, keeping the HTML of each block object it has seen: blocks are
// immutable and shared, so only blocks that changed since their last encoding are written again.
// The map holds blocks weakly: a block dropped by the document is forgotten.
class IncrementalHtmlEncoder {
public:
    // Block i of the document gets entry i of `blockHtml`; extra entries on either side are ignored.
    void prime(const EditorDocument &document, const QStringList &blockHtml);
    QString encode(const EditorDocument &document);
    int cached() const { return int(m_html.size()); }

private:
    struct Entry {
        std::weak_ptr<const BlockNode> block;
        QString html;
    };
    void sweep();

    QHash<const BlockNode *, Entry> m_html;
    // The blocks of the last encoding by position, its text and where each block's part begins
    // (one more entry: the end).
    Blocks m_lastBlocks;
    QString m_lastText;
    std::vector<qsizetype> m_lastOffsets;
};

// The mention candidates of one projection: tasks (not in the trash), documents and open groups to
// offer, newest edit first, and also archived groups and sprints to resolve. A lookup reads the
// item from the projection's lists by id; the candidates are gathered on the first search, so an
// editor whose menu never opens pays nothing for them.
class ProjectionSource final : public MentionSource {
public:
    explicit ProjectionSource(EditorProjection projection);

    QList<MentionCandidate> search(const QString &query, const QString &kind) const override;
    std::optional<MentionTarget> lookup(const QString &type, const QString &id) const;
    const EditorProjection &projection() const { return m_projection; }

private:
    void build() const;

    EditorProjection m_projection;
    mutable bool m_built = false;
    mutable QList<MentionCandidate> m_candidates;
    // The folded search text of each candidate, made when a search first reaches it.
    mutable std::vector<std::optional<QString>> m_folded;
};

// A link typed by the user, made usable: trimmed; empty stays empty (removes the link); http, https,
// mailto and "#" anchors stay as typed; an address with "@" and no "/" gets "mailto:"; anything else
// gets "https://".
QString normalizeEditorLink(const QString &text);

// The widget through which a screen shows or edits one stored rich text with the native editor. It
// decodes the HTML once (any decode issue makes it read-only), owns the editor's engine, hands
// each changed HTML text to its caller debounced (never the same text twice; the content as loaded
// counts as handed over), keeps its toolbar chrome in step with the editor and offers mentions from
// its projection. A new text means a new host: it never reads `html` again.
class NativeEditorHost : public QWidget {
    Q_OBJECT
public:
    using FlushOperation = std::function<QCoro::Task<>()>;

    struct Options {
        // Flow layout: rows without side insets and without bottom padding (note editors).
        bool compact = false;
        // Compact rows: room on the left for the drag handle, so its grip never covers the first
        // letter or a list marker (an editable note field takes it from the box it sits in).
        double compactLeft = 0;
        std::optional<QString> placeholder;
        // Enter without Shift in a top-level paragraph calls it instead of splitting.
        std::function<void()> onSubmit;
        // Read-only content: a tap on the text reports where, so the caller can open an editor there.
        std::function<void(const QList<int> &path, qint64 offset)> onEditAt;
        std::optional<EditorCaret> initialCaret;
        QString html;
        std::function<void(const QString &html)> onChanged;
        std::function<void(bool editable, const QStringList &issues)> onReady;
        bool editable = false;
        // None: no mention lookup; chips show their stored labels.
        EditorProjection projection;
        MentionOpener onOpenReference;
        std::function<void(bool dirty)> onDirty;
        // Receives the host's flush once at start, and none when the host goes away.
        std::function<void(FlushOperation flush)> attachFlush;
        bool avoidKeyboard = false;
        bool autofocus = false;
        // Every change asks the host to put the caret at the end of the text.
        QPointer<MvObservable> focusRequest;
        // Shrink-wrapped inside an outer scroll view.
        bool flow = false;
        // One part of an outer scroll view (wins over `flow`).
        bool sliver = false;
    };

    static constexpr int kIdleMs = 400;
    static constexpr int kMaxWaitMs = 1500;

    explicit NativeEditorHost(Options options, QWidget *parent = nullptr);
    ~NativeEditorHost() override;

    // Hands over what the editor holds now.
    QCoro::Task<> flush();
    // The current document as HTML (no save, no timer change).
    QString currentHtml();
    bool editable() const { return m_editable; }
    const QStringList &issues() const { return m_issues; }
    NativeEditorController &editor() const { return *m_editor; }
    EditorChromeController &chrome() const { return *m_chrome; }
    NativeSaveScheduler &saver() const;
    IncrementalHtmlEncoder &encoder() { return m_encoder; }
    const std::shared_ptr<ProjectionSource> &source() const { return m_source; }
    EditorToolbarSlot *attachedSlot() const { return m_slot; }
    int projectionRevision() const { return m_projectionRevision.value(); }
    // The bar shown below a flowing editor without a slot, or null.
    EditorToolbarBar *inlineBar() const { return m_inlineBar; }
    QWidget *view() const { return m_view; }

    // ---- what a caller may change later ----
    void setOnSubmit(std::function<void()> onSubmit);
    void setCallbacks(std::function<void(const QString &)> onChanged, std::function<void(bool)> onDirty,
                      std::function<void(bool, const QStringList &)> onReady);
    void setFocusRequest(MvObservable *request);
    // A projection of another identity builds a new mention source and refreshes the chips.
    void setProjection(EditorProjection projection);

    // The tools for the caret in or out of a table, labels in the widget's language.
    static QList<EditorTool> tools(bool inTable);
    // Asks for a link in a dialog: the typed link normalised, empty to remove it, none when
    // cancelled.
    static QCoro::Task<std::optional<QString>> askLink(QWidget *context, std::optional<QString> current);

    // The first frame has been drawn; start-up's last steps ran.
    bool isReady() const { return m_ready; }

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void dependenciesChanged();
    void publishSource();
    void afterFirstFrame();
    void changed();
    void syncChrome();
    void command(const QString &id);
    static QCoro::Task<> linkCommand(QPointer<NativeEditorHost> self);
    void focusEntry(bool end);
    bool focusCaret(const std::optional<EditorCaret> &caret);
    void buildView();
    void updateInlineBar();
    std::optional<MentionTarget> lookup(const QString &type, const QString &id) const;

    Options m_options;
    bool m_editable = false;
    QStringList m_issues;
    std::unique_ptr<WidgetEditorEnvironment> m_environment;
    std::unique_ptr<NativeEditorController> m_editor;
    IncrementalHtmlEncoder m_encoder;
    std::unique_ptr<NativeSaveLifecycle> m_lifecycle;
    EditorChromeController *m_chrome = nullptr;
    QPointer<EditorToolbarSlot> m_slot;
    bool m_slotTaken = false;
    std::shared_ptr<ProjectionSource> m_source;
    ValueNotifier<int> m_projectionRevision{0};
    bool m_inTable = false;
    bool m_focused = false;
    bool m_ready = false;
    bool m_disposed = false;
    int m_docListener = 0;
    int m_toolbarListener = 0;
    QMetaObject::Connection m_focusConnection;
    QWidget *m_view = nullptr;
    class NativeEditorSliver *m_sliver = nullptr;
    EditorToolbarBar *m_inlineBar = nullptr;
};

} // namespace zidurez
