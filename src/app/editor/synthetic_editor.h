#pragma once

#include "app/editor/editor_bridge.h"
#include "app/editor/resource_editor.h"

#include "engine/app_lifecycle.h"

#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QTimer;

namespace zidurez {

class EditorCoverLayer;
class Localization;
class MvObservable;
class MvValueAnim;
class ProjectionSource;
class TimerHandle;
struct ZidurezPalette;
class EditorPageLink;

// The page's fixed origin: a secure scheme of our own, at a host that can never resolve.
QUrl editorOrigin();

// The content of the page's viewport meta element at a page scale.
QString editorViewportContent(double scale);

// The Content-Security-Policy of the page: only the two inline scripts carrying `nonce` run,
// styles are inline, fonts come as data URLs, and nothing is loaded, connected to or embedded.
QString editorContentSecurityPolicy(const QString &nonce);
// For tests: the policy pages are made with from now on, "%1" standing for the nonce (none
// restores the real one), so that what the policy would have stopped reaches the engine's own
// refusals.
void setEditorContentPolicyForTest(std::optional<QString> policy);

// The palette the page paints with, as the ten (key, colour text) pairs it takes.
QList<QPair<QString, QString>> editorPaletteColors(const ZidurezPalette &palette);
// The theme id the page is told: one of the six palette ids, else "dark".
QString editorThemeId(const QString &themeId);
// The html element's attributes: lang, data-theme, class and style.
QString editorHtmlAttributes(const QString &locale, const ZidurezPalette &palette, bool flow);

// The page's @font-face rules for Geist 400, 500, 600 and 700, made once per process. A failed
// load is not kept, so a passing failure does not disable every later editor.
std::optional<QString> editorFontFaces();
// For tests: reads fonts through `read` (name -> bytes, none when missing) and forgets the cache.
void setEditorFontReaderForTest(std::function<std::optional<QByteArray>(const QString &name)> read);

// The whole page, or none with the reason ("Bundle inseguro" for a bundle that could close its
// own element, or a missing asset or font).
struct EditorPage {
    QString html;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
EditorPage assembleEditorPage(const QString &css, const QString &js, const QString &nonce, const QString &attributes,
                              const QString &fontFaces, bool flow);
// The bundle assets compiled into the application, or none when missing.
std::optional<QPair<QString, QString>> editorBundle();
// For tests: the assets read instead of the compiled ones (none restores them).
void setEditorBundleForTest(std::optional<QPair<QString, QString>> cssAndJs);

// What decides whether this process may start the web engine. Run as root with its sandbox on,
// the engine refuses to start and ends the whole process, unsaved work and all; only the user can
// turn the sandbox off (QTWEBENGINE_DISABLE_SANDBOX, or --no-sandbox among the engine's flags).
struct WebEngineStartFacts {
    bool root = false;
    std::optional<QByteArray> disableSandbox; // QTWEBENGINE_DISABLE_SANDBOX, when set
    std::optional<QByteArray> engineFlags;    // QTWEBENGINE_CHROMIUM_FLAGS, when set
    static WebEngineStartFacts ofProcess();
};
bool webEngineMayStart(const WebEngineStartFacts &facts);

// Registers the page's scheme; the application calls it once, before any web engine object. Until
// then the web editor is not available (tests that do not need it never start the engine). A
// process the engine would end never loads it: the native editor edits instead.
void prepareWebEditorProcess();
bool webEditorPrepared();
// Whether the web engine was kept out of this process (then the native editor is used whatever
// the device's editor choice).
bool webEditorRefused();
// The one line saying why; true for the first editor that asks in this process, so the reason is
// given once rather than under every editor.
bool claimWebEditorRefusalNotice();
// For tests: the refusal as if decided at start (false also forgets that the reason was given).
void setWebEditorRefusedForTest(bool refused);
// For tests: screens choose the web editor as if the engine were there; its host then runs without
// a page, and the test hands it the page's messages.
void setWebEditorAvailableForTest(bool available);

enum class EditorStatus {
    preparing,
    waitingBridge,
    ready,
    readOnly,
    pasteRejected,
    originUnverified,
    bundleUnavailable,
    bridgeNoReply,
    initFailed,
    loadFailed,
    crashed,
};

// Edits one task's or document's content in the web editor page: builds the page, loads it in an
// off-the-record web view that may load nothing else, runs the handshake and hands every message
// the bridge believed to the editing session; a one-line status says what went wrong.
class ZidurezEditorHost : public QWidget {
    Q_OBJECT
public:
    using FlushOperation = std::function<QCoro::Task<>()>;

    struct Options {
        QString html;
        qint64 revision = 0;
        QString resourceId;
        qint64 epoch = 0;
        EditorProjection projection;
        bool editable = true;
        bool flow = false;
        bool autofocus = false;
        QPointer<MvObservable> focusRequest;
        // Shown in place of the page until it is ready (the read-only rendering of the content).
        QWidget *cover = nullptr;
        std::function<void(const QString &html)> onChanged;
        std::function<void(const QString &html)> onIncompatibleChange;
        std::function<void(bool editable, const QStringList &issues)> onReady;
        std::function<void(const QString &type, const QString &id)> onOpenReference;
        std::function<void(bool dirty)> onDirty;
        std::function<void(FlushOperation flush)> attachFlush;
    };

    static constexpr int kNoReplyMs = 8000;
    static constexpr int kProjectionMs = 1200;
    static constexpr int kFlushWaitMs = 8000;
    // The caret is brought into view this long after the window's size changed.
    static constexpr int kMetricsRevealMs = 220;
    static constexpr int kRevealScrollMs = 120;

    explicit ZidurezEditorHost(Options options, QWidget *parent = nullptr);
    ~ZidurezEditorHost() override;

    EditorStatus status() const { return m_status; }
    // The status line now shown, empty when none.
    QString statusText() const;
    static QString statusTextOf(EditorStatus status, const QString &detail);
    bool isReady() const { return m_ready; }
    bool isDirty() const;
    bool shellFailed() const { return m_shellFailed; }
    bool coverVisible() const;
    const QString &session() const { return m_session; }
    SyntheticEditorBridge *bridge() const;
    // The page this host loaded (none without the web engine or after a failed shell).
    QObject *page() const;
    // The caret's band on the page (top and bottom in page pixels), as the page reported it last.
    std::optional<QPair<double, double>> caretBand() const { return m_caretBand; }
    // "en" or "es": the language the page was told to speak last.
    const QString &pageLocale() const { return m_pageLocale; }
    // Whether the link dialog the page asked for is open.
    bool askingLink() const { return m_askingLink; }
    // The cover layer laid over the page until it can be shown (none without a cover).
    EditorCoverLayer *coverLayer() const { return m_coverLayer; }
    QString lastProjection() const { return m_lastProjection; }
    int projectionsSent() const { return m_projectionsSent; }

    void setProjection(EditorProjection projection);
    void setThemeId(const QString &themeId);
    // Hands over what the page holds now.
    QCoro::Task<> flush();
    // Leaving the foreground in any way (inactive, hidden, paused, detached) hands the page's
    // typing over to the session, as a native editor saves.
    void didChangeAppLifecycleState(zengine::AppLifecycleState state);

    QSize sizeHint() const override;

    // The effects of one page message (from the relay, or a test): the reply map.
    QVariantMap handleEditorCall(bool mainFrame, const QString &origin, const QString &url, const QVariantList &args);
    void handleLayoutCall(bool mainFrame, const QString &origin, const QVariantList &args);
    // The page's mention menu asks for candidates: {"accepted": true, "items": [{type, id, title,
    // detail}, ...]} (at most 20), or {"accepted": false} for a question the bridge refuses.
    QVariantMap handleMentionsCall(bool mainFrame, const QString &origin, const QVariantList &args);
    // The handshake steps, from the engine's load events.
    void onLoadStopped(const QUrl &url);
    void onInitResult(const std::optional<QString> &result);
    void onLoadError();
    void onCrashed();

    // Test hooks: run a script in the page, evaluate one and wait for its value, count page loads.
    void runPageScriptForTest(const QString &script);
    QVariant evaluateForTest(const QString &script, int timeoutMs = 5000);
    int loadCountForTest() const { return m_loadCount; }
    // What was evaluated in the page (also without a web engine).
    QStringList scriptsForTest() const;

signals:
    void statusChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepare();
    void setStatus(EditorStatus status, const QString &detail = QString());
    void applyTheme();
    void sendProjection();
    // What the page is told of the projection: the items its chips name.
    Json pageProjection() const;
    void focusEditor();
    void passEscapeOn();
    void runScript(const QString &script);
    void layoutChildren();
    void observeEngine();
    void scheduleReveal(int delayMs);
    void revealCaret();
    // The widget the page is drawn in (the host itself without a web engine) and the factor from
    // page pixels to its pixels.
    QWidget *pageWidget() const;
    double pageScale() const;
    // The page learns what of it the views around it show, so its menus open where they are seen.
    void watchSurroundings();
    void scheduleVisibleArea();
    void sendVisibleArea();
    // The page speaks the application's language, also after a change.
    void followLanguage();
    static QCoro::Task<> askLink(QPointer<ZidurezEditorHost> self, std::optional<QString> current);

    Options m_options;
    QString m_session;
    QString m_nonce;
    QString m_themeId;
    EditorStatus m_status = EditorStatus::preparing;
    QString m_statusDetail;
    bool m_ready = false;
    bool m_shellFailed = false;
    bool m_initReturned = false;
    int m_loadCount = 0;
    QString m_lastProjection;
    int m_projectionsSent = 0;
    // The "<type>:<id>" of every chip in the text the page holds (as loaded, then as last sent).
    QSet<QString> m_mentionKeys;
    std::shared_ptr<ProjectionSource> m_mentionSource;
    std::optional<double> m_contentHeight;
    double m_pageWidth = 0;
    bool m_pageFocused = false;
    std::optional<QPair<double, double>> m_caretBand;
    std::unique_ptr<TimerHandle> m_revealTimer;
    std::unique_ptr<MvValueAnim> m_revealScroll;
    QPointer<QWidget> m_watchedWindow;
    QList<QMetaObject::Connection> m_surroundings;
    QPointer<Localization> m_localization;
    QMetaObject::Connection m_languageWatch;
    QString m_pageLocale;
    bool m_initSent = false;
    bool m_askingLink = false;
    bool m_visibleAreaQueued = false;
    QString m_lastVisibleArea;
    QMetaObject::Connection m_lifecycle;
    EditorCoverLayer *m_coverLayer = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_failure = nullptr;
    QPointer<QWidget> m_view;
    std::unique_ptr<TimerHandle> m_projectionTimer;
    // Owns the bridge and the page; it outlives the host while the page still holds typing.
    EditorPageLink *m_link = nullptr;
};

} // namespace zidurez
