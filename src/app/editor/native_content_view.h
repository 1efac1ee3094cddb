#pragma once

#include "app/editor/resource_editor.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace zidurez {

class NativeEditorHost;
class ZidurezController;

enum class NativeContentMode { fill, flow, sliver };

// Stored rich text shown read-only through the native editor, with live mention chips: a tap on a
// mention opens what it points to (only when that is loaded and visible to the user), and, with
// `onEditAt`, a tap on the text opens editing there. A changed text gets a new host.
class NativeContentView : public QWidget {
    Q_OBJECT
public:
    using Opener = std::function<void(const QString &type, const QString &id)>;
    using EditAt = std::function<void(const QList<int> &path, qint64 offset)>;

    NativeContentView(QString html, ZidurezController *controller, Opener onOpen, NativeContentMode mode,
                      EditAt onEditAt = {}, QWidget *parent = nullptr);
    ~NativeContentView() override;

    const QString &html() const { return m_html; }
    void setHtml(const QString &html);
    NativeEditorHost *host() const { return m_host; }
    // Opens a mention when the item is loaded (tasks not in the trash); nothing while signed out.
    void open(const QString &type, const QString &id);

private:
    void refresh();
    EditorProjection projection();

    QString m_html;
    QPointer<ZidurezController> m_controller;
    Opener m_onOpen;
    NativeContentMode m_mode;
    EditAt m_onEditAt;
    EditorProjectionMemo m_memo;
    NativeEditorHost *m_host = nullptr;
};

} // namespace zidurez
