#pragma once

#include "app/core/clock.h"
#include "app/core/json.h"
#include "app/core/serial_chain.h"
#include "app/data/account_api.h"
#include "app/data/api_client.h"
#include "app/data/group_document_tags_api.h"
#include "app/data/realtime_stream.h"
#include "app/data/repository.h"
#include "app/data/session_store.h"
#include "app/data/settings_api.h"
#include "app/data/zidurez_exception.h"
#include "app/models/zidurez_user.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QWebSocket;

namespace zidurez {

class SecureSecretStore;
class ServerOAuth;

// The repository against the Zidurez server. Every call goes through one request path
// (_request) with fixed headers, the session cookie "token" sent and read by hand, per-phase time
// limits and the not-delivered / uncertain split that the durable queue relies on. It counts its
// own sessions: sign-in, sign-out, restore and a lost session raise the generation, close every
// realtime socket and make every request still in flight end with 409.
class HttpZidurezRepository final : public QObject,
                                    public ZidurezRepository,
                                    public ZidurezApiClient,
                                    public SessionPersistenceHealth,
                                    public SettingsApi,
                                    public GroupDocumentTagsApi,
                                    public AccountApi,
                                    public ServerOAuthRepository,
                                    public GoogleSessionRepository,
                                    public AppleSessionRepository {
    Q_OBJECT
public:
    static constexpr Duration kConnectTimeout = std::chrono::seconds(10);
    static constexpr Duration kWriteTimeout = std::chrono::seconds(120);
    static constexpr Duration kLargeReadIdle = std::chrono::seconds(30);
    static constexpr Duration kLargeReadBudget = std::chrono::seconds(90);
    static constexpr Duration kCredentialSaveInterval = std::chrono::seconds(60);

    // Throws ArgumentError("URL de API inválida") for an unacceptable base address, and
    // ArgumentError("El acceso por el servidor apunta a otro origen.") when `serverOAuth` is for
    // another origin. `store` and `serverOAuth` may be null; `clock` must outlive the repository.
    HttpZidurezRepository(const QString &baseUrl, std::shared_ptr<SecureSecretStore> store,
                          bool nativeAppleAvailable, std::shared_ptr<ServerOAuth> serverOAuth,
                          Clock *clock, QObject *parent = nullptr);
    ~HttpZidurezRepository() override;

    const QUrl &baseUri() const { return m_baseUri; }
    Clock *clock() const { return m_clock; }

    // ---- ZidurezApiClient
    QCoro::Task<Json> request(QString method, QString path,
                              std::optional<Json> body = std::nullopt) override;

    // ---- SessionPersistenceHealth
    std::optional<QString> persistenceNotice() const override { return m_persistenceNotice; }

    // ---- session
    // The stored session, at once and without the network; none when there is none or it is
    // unreadable.
    QCoro::Task<std::optional<RestoredSession>> cachedSession();
    // The stored session confirmed by the server (or, when the server cannot answer, the stored
    // profile unverified). Raises the session generation first.
    QCoro::Task<std::optional<RestoredSession>> restoreSession();
    // A new realtime stream for the current session; not started.
    std::unique_ptr<RealtimeStream> events();

    // The state of the session, for the controller and for checks. The cookie value itself is
    // never exposed.
    quint64 sessionGeneration() const { return m_generation; }
    bool hasSessionCookie() const { return m_cookie.has_value(); }
    const std::optional<QString> &userId() const { return m_userId; }
    const std::optional<ZidurezUser> &profile() const { return m_profile; }
    bool hasSecureStore() const { return m_store != nullptr; }
    int openSocketCount() const;

    // ---- ZidurezRepository
    QCoro::Task<Workspace> loadWorkspace() override;
    QCoro::Task<ZidurezUser> me() override;
    QCoro::Task<std::vector<ContactSuggestion>> contactSuggestions(QString query,
                                                                   int limit = 8) override;
    QCoro::Task<ZidurezUser> login(QString email, QString password) override;
    QCoro::Task<TaskItem> updateStatus(TaskItem task, QString status,
                                       std::optional<QString> customStatusId) override;
    QCoro::Task<TaskItem> createTask(TaskDraft draft) override;
    QCoro::Task<TaskItem> updateTask(TaskItem task, TaskPatch patch) override;
    QCoro::Task<> reviewFlashcard(FlashcardItem card, int grade) override;
    QCoro::Task<> logout() override;

    SettingsApi *settingsApi() override { return this; }
    GroupDocumentTagsApi *groupDocumentTagsApi() override { return this; }
    ZidurezApiClient *apiClient() override { return this; }
    AccountApi *accountApi() override { return this; }
    ServerOAuthRepository *serverOAuthRepository() override { return this; }
    GoogleSessionRepository *googleSessionRepository() override { return this; }
    AppleSessionRepository *appleSessionRepository() override { return this; }

    // ---- SettingsApi, GroupDocumentTagsApi
    QCoro::Task<> saveSharedConfig(Json config) override;
    QCoro::Task<> saveTheme(std::optional<QString> theme) override;
    QCoro::Task<std::vector<FocusTag>> loadGroupDocumentTags(QString groupId) override;

    // ---- AccountApi
    QCoro::Task<RegistrationResult> registerAccount(QString email, QString name,
                                                    QString password) override;
    QCoro::Task<QString> resendVerification(QString email) override;
    QCoro::Task<> requestPasswordReset(QString email) override;
    QCoro::Task<AccountDeletionSummary> accountDeletionSummary() override;
    QCoro::Task<> deleteAccount(QString confirmation, std::optional<QString> password) override;

    // ---- ServerOAuthRepository, GoogleSessionRepository, AppleSessionRepository
    bool supportsServerOAuth(const QString &provider) const override;
    QCoro::Task<MobileGrant> authorizeWithServer(QString provider) override;
    QCoro::Task<> cancelServerOAuth() override;
    QCoro::Task<ZidurezUser> exchangeMobileGrant(MobileGrant grant) override;
    QCoro::Task<> startGoogle() override;
    bool nativeAppleAvailable() const override { return m_nativeAppleAvailable; }
    QCoro::Task<ZidurezUser> loginWithApple(AppleCredential credential, QString nonce) override;

private:
    friend class RealtimeStream;

    QCoro::Task<Json> _request(QString method, QString path, std::optional<Json> body,
                               bool authenticated);
    QCoro::Task<Json> _send(QString method, QString path, std::optional<Json> body,
                            bool authenticated, quint64 generation,
                            std::optional<QString> sentCookie, bool write, bool large);
    QNetworkAccessManager *client();
    void applyCookies(const QByteArray &setCookieHeader, bool authenticated,
                      const std::optional<QString> &sentCookie);

    // Stored credential.
    QString credentialKey() const { return sessionCredentialKey(m_baseUri); }
    QCoro::Task<> withSecret(std::function<QCoro::Task<>()> operation);
    bool credentialSaveDue() const;
    QCoro::Task<> saveCredential(quint64 generation);
    // Saves the credential; a failure becomes the persistence notice instead of an error.
    QCoro::Task<> saveCredentialNoted(quint64 generation);
    QCoro::Task<> deleteCredential(quint64 generation);
    QCoro::Task<> saveCredentialNow(quint64 generation);
    QCoro::Task<> deleteCredentialNow(quint64 generation);
    void closeSockets();
    void clearSession();
    void adoptStoredSession(const StoredSession &stored);
    QCoro::Task<quint64> signInPreamble();
    QCoro::Task<ZidurezUser> cookieSignIn(QString path, Json body);

    // Workspace load parts.
    struct LoadSlots;
    QCoro::Task<> loadRequired(std::shared_ptr<LoadSlots> load);
    QCoro::Task<> loadTags(std::shared_ptr<LoadSlots> load);
    QCoro::Task<> loadSettings(std::shared_ptr<LoadSlots> load);
    QCoro::Task<> loadFlashcards(std::shared_ptr<LoadSlots> load);
    QCoro::Task<> loadDocuments(std::shared_ptr<LoadSlots> load);
    QCoro::Task<> loadCalendar(std::shared_ptr<LoadSlots> load);
    QCoro::Task<> loadColumns(std::shared_ptr<LoadSlots> load);
    QCoro::Task<> loadFlow(std::shared_ptr<LoadSlots> load);
    QCoro::Task<std::vector<WorkflowItem>> withWorkflowSections(std::vector<WorkflowItem> items);
    TaskItem writeTask(const Json &reply) const;

    QUrl m_baseUri;
    std::unique_ptr<QNetworkAccessManager> m_client;
    std::shared_ptr<SecureSecretStore> m_store;
    bool m_nativeAppleAvailable = false;
    std::shared_ptr<ServerOAuth> m_serverOAuth;
    Clock *m_clock;
    std::optional<QString> m_cookie;
    std::optional<QString> m_userId;
    std::optional<QString> m_epoch;
    std::optional<ZidurezUser> m_profile;
    std::optional<QString> m_persistenceNotice;
    SerialChain m_credentialChain;
    quint64 m_generation = 0;
    std::vector<QPointer<QWebSocket>> m_sockets;
    std::optional<Duration> m_lastCredentialSave;
};

} // namespace zidurez
