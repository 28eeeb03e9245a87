#pragma once

#include <QObject>
#include <QString>

class AiAgentSettings;

// Who is signed in to the cloud account of the AI assistant and where that
// user's data lives: the saved login (protected, login_config.json in the AI
// folder), the per-user data folder with its sessions and settings, and the
// user's AI settings, reloaded whenever the user changes. GUI thread only.
class ChartUserRegistry : public QObject
{
    Q_OBJECT
public:
    explicit ChartUserRegistry(QObject *parent = nullptr);

    static QString loginFileName() { return QStringLiteral("login_config.json"); }

    // The current data folder, created when missing.
    QString userDataPath() const;
    void applyUserPaths() const;
    QString ensureSessionsDir() const;
    QString sessionsDirPath() const;
    void reloadAiSettings();

    void setLogin(const QString &userName, const QString &apiKey, const QString &sessionCookie, int userId);
    void logout();
    bool restoreSavedLogin();
    static bool loadSavedLogin(QString *userName, QString *apiKey, QString *sessionCookie, int *userId);
    static void saveLogin(const QString &userName, const QString &apiKey, const QString &sessionCookie, int userId);
    static void removeSavedLogin();

    // The name part, "_" and 16 hexadecimal digits of the key's SHA-256.
    static QString userFolderName(const QString &userName, const QString &apiKey);
    static QString sanitizeFolderName(const QString &text);

    QString userName() const { return m_userName; }
    QString apiKey() const { return m_apiKey; }
    QString sessionCookie() const { return m_sessionCookie; }
    int userId() const { return m_userId; }
    bool isLoggedIn() const { return !m_apiKey.isEmpty(); }
    // Whether this installation names a cloud platform to sign in to.
    static bool platformConfigured();
    // Without a platform the user's own models run under a local identity.
    bool isLocalIdentity() const { return !isLoggedIn() && !platformConfigured(); }
    // The agent may run: signed in, or under the local identity with an active
    // model of the user's own that names a base URL.
    bool agentReady() const;
    AiAgentSettings *aiSettings() const { return m_settings; }

signals:
    void userContextChanged(bool loggedIn);
    void settingsChanged();

private:
    void adopt(const QString &userName, const QString &apiKey, const QString &sessionCookie, int userId,
               bool keepSettingsInUse = false);

    QString m_userName;
    QString m_apiKey;
    QString m_sessionCookie;
    int m_userId = 0;
    AiAgentSettings *m_settings = nullptr;
};
