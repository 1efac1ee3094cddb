#pragma once

#include "app/core/clock.h"
#include "app/editor/native/engine/editor_environment.h"
#include "app/editor/native/model/doc_model.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <memory>
#include <optional>

namespace zidurez {

class PopMenu;

// One candidate of the mention menu.
struct MentionCandidate {
    QString id;
    QString title;
    QString type; // "task", "document", "group" or "sprint"
    std::optional<QString> status;
    std::optional<QString> detail;
    qint64 editedAt = 0;
};

// Where the mention menu finds tasks, documents and groups; the editor host provides it.
class MentionSource {
public:
    virtual ~MentionSource() = default;
    // At most 20 candidates of `kind` ("all" or a type) matching the query, newest first.
    virtual QList<MentionCandidate> search(const QString &query, const QString &kind) const = 0;
};

// What all native editors of one engine share: the rich clipboard memory, the one notice toast, the
// mention settings and the one open pop-up menu. It hangs off the engine's design environment (the
// window when there is none), so two engines never see each other's state.
class NativeEditorShared : public QObject {
    Q_OBJECT
public:
    static NativeEditorShared &of(const QWidget *context);

    Clock &clock();

    // ---- rich clipboard memory ----
    void remember(const Blocks &blocks, const QString &text);
    // The remembered blocks when `text` is exactly the text of the last copy.
    std::optional<Blocks> match(const QString &text) const;
    // Forgets the last copy (the session that made it ended).
    void clearClipboard();

    // ---- mention settings, written by the host ----
    std::shared_ptr<MentionSource> mentionSource;
    bool english = true;
    QString mentionTab = QStringLiteral("all");

    // ---- the engine's block-id counter, for every document its editors open ----
    BlockIdCounter blockIds;

    // ---- the one open pop-up menu and the one toast ----
    QPointer<PopMenu> openMenu;
    QPointer<QWidget> toast;
    std::unique_ptr<TimerHandle> toastTimer;

private:
    explicit NativeEditorShared(QObject *parent);
    std::unique_ptr<Clock> m_ownClock;
    Clock *m_clock = nullptr;
    std::optional<QString> m_clipText;
    Blocks m_clipBlocks;
};

// The editor controller's surroundings for real widgets: focus nodes that follow a text field's
// keyboard focus, callbacks run after the next frame, and the rich clipboard of the engine.
class WidgetEditorEnvironment final : public QObject, public EditorEnvironment {
    Q_OBJECT
public:
    // `context` is any widget of the engine; it decides whose clipboard memory copies go to.
    explicit WidgetEditorEnvironment(QWidget *context, QObject *parent = nullptr);
    ~WidgetEditorEnvironment() override;

    std::unique_ptr<EditorFocusNode> createFocusNode(const QString &debugLabel) override;
    void scheduleFrame() override;
    void addPostFrameCallback(std::function<void()> callback) override;
    void copyToClipboard(const Blocks &blocks, const QString &text) override;

    // Runs the callbacks queued so far (the frame they waited for has been drawn).
    void flushFrame();

private:
    void post();

    QPointer<QWidget> m_context;
    std::deque<std::function<void()>> m_postFrame;
    bool m_posted = false;
};

// The focus node of one block: attached while a field widget is bound to it.
class WidgetFocusNode final : public EditorFocusNode {
public:
    explicit WidgetFocusNode(QString label) : m_label(std::move(label)) {}
    bool hasFocus() const override { return m_widget && m_widget->hasFocus(); }
    bool hasPrimaryFocus() const override { return hasFocus(); }
    bool attached() const override { return m_widget && !m_disposed; }
    void requestFocus() override;
    void unfocus() override;
    void setFocusListener(std::function<void()> listener) override { m_listener = std::move(listener); }
    void dispose() override;

    void bind(QWidget *widget) { m_widget = widget; }
    void unbind(const QWidget *widget) {
        if (m_widget == widget)
            m_widget = nullptr;
    }
    QWidget *widget() const { return m_widget; }
    // The bound field reports its focus changes.
    void focusChanged() {
        if (m_listener && !m_disposed)
            m_listener();
    }

private:
    QString m_label;
    QPointer<QWidget> m_widget;
    std::function<void()> m_listener;
    bool m_disposed = false;
};

} // namespace zidurez
