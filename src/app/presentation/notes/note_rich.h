#pragma once

// The rich-text field notes are written in (the notes panel's composer, the inline reply and the
// edit of a note) and the read-only view of one rich note. Both use the native editor set up for
// short texts: sized by their content, with a toolbar strip of their own under the field.

#include "app/editor/resource_editor.h"
#include "app/models/note_body.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace zidurez {

class EditorToolbarSlot;
class NativeEditorHost;
class ZidurezController;

class NoteRichEditor : public QWidget {
    Q_OBJECT
public:
    struct Config {
        // Stored-dialect HTML or a plain-text draft.
        QString initialText;
        std::function<void(const QString &html)> onChanged;
        std::function<void()> onSubmit;
        std::function<void()> onCancel;
        QString placeholder;
        bool autofocus = false;
        bool enabled = true;
        QPointer<ZidurezController> controller;
        int minHeight = 22;
        int maxHeight = 220;
    };

    // The field brings the left inner space of the box it sits in: its rows keep this room left of
    // the text for the drag handle, and its toolbar strip starts `kToolbarLeft` in.
    static constexpr double kHandleRoom = 16;
    static constexpr int kToolbarLeft = 12;

    explicit NoteRichEditor(Config config, QWidget *parent = nullptr);
    ~NoteRichEditor() override;

    // The editor's HTML; the starting text while the editor is not built.
    QString html() const;
    NoteBody body() const { return noteBodyFromEditorHtml(html()); }
    bool hasText() const { return m_hasText; }
    // Reports the current content at once.
    void flush() { changed(); }
    // The starting text a rebuild uses (the composer keeps its saved draft here).
    void setInitialText(const QString &text) { m_config.initialText = text; }
    const QString &initialText() const { return m_config.initialText; }
    // Switching editing off or on builds the field again from the starting text.
    void setEditingEnabled(bool enabled);
    bool editingEnabled() const { return m_config.enabled; }
    void setOnSubmit(std::function<void()> onSubmit) { m_config.onSubmit = std::move(onSubmit); }

    NativeEditorHost *host() const { return m_host; }
    EditorToolbarSlot *toolbarSlot() const { return m_toolbarSlot; }
    // What the native editor's Enter key calls: sends non-blank text, and is handled in any case.
    void submitOnEnter();

    // Command or Control with Enter sends non-blank text; Escape leaves when there is a cancel action.
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void hasTextChanged(bool hasText);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildHost();
    void attach();
    void changed();
    void fitHeight();
    bool blank() const;

    Config m_config;
    EditorToolbarSlot *m_toolbarSlot = nullptr;
    EditorProjectionMemo m_projection;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_area = nullptr;
    NativeEditorHost *m_host = nullptr;
    int m_listened = 0;
    QPointer<NativeEditorHost> m_listenedHost;
    std::optional<QString> m_lastHtml;
    bool m_hasText = false;
};

// A note's rich content, read-only. A different HTML builds a new host.
class NoteRichView : public QWidget {
    Q_OBJECT
public:
    NoteRichView(QString html, ZidurezController *controller, QWidget *parent = nullptr);
    const QString &html() const { return m_html; }
    void setHtml(const QString &html);
    NativeEditorHost *host() const { return m_host; }

private:
    void refresh();

    QString m_html;
    QPointer<ZidurezController> m_controller;
    EditorProjectionMemo m_projection;
    NativeEditorHost *m_host = nullptr;
};

// Builds a widget from whether an editor holds text, and builds it again at each change; false
// while there is no editor.
class EditorTextButton : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(bool hasText)>;
    EditorTextButton(NoteRichEditor *editor, Builder builder, QWidget *parent = nullptr);
    QWidget *current() const { return m_current; }
    void setEditor(NoteRichEditor *editor);

private:
    void rebuild();

    QPointer<NoteRichEditor> m_editor;
    Builder m_builder;
    QWidget *m_current = nullptr;
    QMetaObject::Connection m_connection;
};

// The slot read-only note views offer, so they never take the toolbar of the screen around them.
EditorToolbarSlot *noteNoSlot(QWidget *context);

} // namespace zidurez
