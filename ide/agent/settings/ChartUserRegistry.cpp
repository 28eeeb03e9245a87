/*
 * Holds who is signed in and derives from that the data folder, the path properties on the
 * application object and the AI settings in use. Signing in, a successful restore and signing out
 * change the identity members first, then publish the paths, reload the settings and emit
 * userContextChanged. userDataPath works from those members on every call and may rename or create
 * folders as it does so. The saved login is separate: it lies in the AI chart folder above the
 * user folders, and setLogin does not write it.
 */
#include "ChartUserRegistry.h"

#include "AiAgentSettings.h"
#include "CredentialCipher.h"
#include "LegacyScrambler.h"
#include "SessionCookie.h"

#include <agent/llm/LlmModels.h>
#include <app/Global.h>
#include <foundation/files/FileBytes.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

const QString defaultUser = QStringLiteral("default_user");

QString loginFilePath()
{
    return QDir(aiChartFolder()).filePath(ChartUserRegistry::loginFileName());
}

// A blank name falls back to "user", so the part after the underscore still has a name before it.
QString namePart(const QString &userName)
{
    return ChartUserRegistry::sanitizeFolderName(userName.trimmed().isEmpty() ? QStringLiteral("user") : userName);
}

// The folder name of earlier versions, which carried the scrambled key.
QString legacyFolderName(const QString &userName, const QString &apiKey)
{
    const QString key = ChartUserRegistry::sanitizeFolderName(LegacyScrambler::encode(apiKey));
    return key.isEmpty() ? QString() : namePart(userName) + QLatin1Char('_') + key;
}

} // namespace

ChartUserRegistry::ChartUserRegistry(QObject *parent)
    : QObject(parent)
    , m_settings(new AiAgentSettings(this))
{
    connect(m_settings, &AiAgentSettings::settingsChanged, this, &ChartUserRegistry::settingsChanged);
}

// A whole run of separators, reserved characters and white space becomes one underscore: "a: b"
// gives "a_b".
QString ChartUserRegistry::sanitizeFolderName(const QString &text)
{
    static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|\s]+)"));
    return text.trimmed().replace(unsafe, QStringLiteral("_"));
}

// The key enters the name only as the first 16 hex digits of its SHA-256, so the same name with a
// different key leads to a different folder. The name "a b" gives "a_b_" and those 16 digits. A
// blank key gives the default folder whatever the name is.
QString ChartUserRegistry::userFolderName(const QString &userName, const QString &apiKey)
{
    const QByteArray key = apiKey.trimmed().toUtf8();
    if (key.isEmpty())
        return defaultUser;
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16);
    return namePart(userName) + QLatin1Char('_') + QString::fromLatin1(digest);
}

QString ChartUserRegistry::userDataPath() const
{
    // Both parts are needed; if either is empty, the path is the default user's folder.
    const bool signedIn = !m_userName.isEmpty() && !m_apiKey.isEmpty();
    const QString name = signedIn ? userFolderName(m_userName, m_apiKey) : defaultUser;
    // The root is the folder the user named, perhaps shared, and keeps its mode; the user's chats, settings and
    // keys lie in the folder below, closed to other accounts.
    const QDir root(aiChartFolder());
    const QString path = root.filePath(name);
    // A folder of the older name moves once, so sessions and settings stay.
    const QString legacy = signedIn ? legacyFolderName(m_userName, m_apiKey) : QString();
    // The rename has to come before the folder is created below: once the new name exists, the
    // older folder is no longer moved.
    if (!legacy.isEmpty() && !QFileInfo::exists(path) && QFileInfo(root.filePath(legacy)).isDir())
        QDir(root).rename(legacy, name);
    (void)makeOwnerOnlyFolder(path);
    return QDir::toNativeSeparators(path);
}

// The properties are a snapshot, so this has to run again whenever the identity changes. Without
// an application object only the folders are made.
void ChartUserRegistry::applyUserPaths() const
{
    const QString data = userDataPath();
    const QString settingsPath = QDir(data).filePath(QStringLiteral("user_settings.ini"));
    QDir().mkpath(QFileInfo(settingsPath).path());
    if (QCoreApplication *app = QCoreApplication::instance()) {
        app->setProperty("userSettingsPath", QDir::toNativeSeparators(settingsPath));
        app->setProperty("userDataPath", data);
    }
}

QString ChartUserRegistry::sessionsDirPath() const
{
    return QDir::toNativeSeparators(QDir(userDataPath()).filePath(QStringLiteral("sessions")));
}

QString ChartUserRegistry::ensureSessionsDir() const
{
    const QString path = sessionsDirPath();
    QDir().mkpath(path);
    return path;
}

void ChartUserRegistry::reloadAiSettings()
{
    // The folder is set first so that load reads the current user's file.
    m_settings->setDataDir(userDataPath());
    m_settings->load();
}

bool ChartUserRegistry::platformConfigured()
{
    return !platformBaseUrl().trimmed().isEmpty();
}

// A login is enough by itself. Without one, a model with a base URL counts only while no platform
// address is configured.
bool ChartUserRegistry::agentReady() const
{
    if (isLoggedIn())
        return true;
    return !platformConfigured() && m_settings->activeModelHasBaseUrl();
}

void ChartUserRegistry::adopt(const QString &userName, const QString &apiKey, const QString &sessionCookie, int userId,
                              bool keepSettingsInUse)
{
    // Taken before the identity changes and the settings are reloaded, as both steps replace what
    // is read here.
    const QString earlierFolder = m_settings->dataDir();
    const QString earlierFile = m_settings->filePath();
    const QList<AiModelConfig> earlierModels = m_settings->models();
    const QString earlierActive = m_settings->activeModelId();
    m_userName = userName.trimmed();
    m_apiKey = apiKey.trimmed();
    m_sessionCookie = sessionCookie.trimmed();
    m_userId = userId > 0 ? userId : 0;
    // This goes through userDataPath, which also moves a folder of the older name, so a settings
    // file inside it is already in place when the copy below checks for one.
    ensureSessionsDir();
    applyUserPaths();
    const QString folder = userDataPath();
    // Nothing is carried over when the folder stays the same, as when the same user signs in
    // again. Canonical paths make two spellings of one folder compare equal.
    const bool carry = keepSettingsInUse && !earlierFolder.isEmpty()
                       && QDir(earlierFolder).canonicalPath() != QDir(folder).canonicalPath();
    // A first sign-in starts from the settings the user made before it.
    const QString ownFile = QDir(folder).filePath(AiAgentSettings::fileName());
    // A settings file the user already has is kept. The copy comes before the reload so that the
    // reload reads it.
    if (carry && QFileInfo::exists(earlierFile) && !QFileInfo::exists(ownFile))
        QFile::copy(earlierFile, ownFile);
    reloadAiSettings();
    // Works on the freshly loaded settings, so it has to follow the reload.
    if (carry)
        m_settings->keepModelsInUse(earlierModels, earlierActive);
    emit userContextChanged(!m_apiKey.isEmpty());
}

void ChartUserRegistry::setLogin(const QString &userName, const QString &apiKey, const QString &sessionCookie, int userId)
{
    adopt(userName, apiKey, sessionCookie, userId, true);
}

// The members are cleared first because the path and reload calls below then resolve to the
// default user. The saved login file stays; removeSavedLogin deletes it.
void ChartUserRegistry::logout()
{
    m_userName.clear();
    m_apiKey.clear();
    m_sessionCookie.clear();
    m_userId = 0;
    applyUserPaths();
    reloadAiSettings();
    emit userContextChanged(false);
}

// Each output pointer may be null. The outputs are reset up front, so a false return leaves them
// empty or zero instead of holding the caller's old values.
bool ChartUserRegistry::loadSavedLogin(QString *userName, QString *apiKey, QString *sessionCookie, int *userId)
{
    if (userName)
        userName->clear();
    if (apiKey)
        apiKey->clear();
    if (sessionCookie)
        sessionCookie->clear();
    if (userId)
        *userId = 0;
    QByteArray bytes;
    if (!readFileBytes(loginFilePath(), bytes))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return false;
    const QJsonObject root = doc.object();
    // toInt gives 0 for a missing or non-numeric value, so a file without this field is refused
    // too.
    if (root.value(QStringLiteral("enc")).toInt() != 2)
        return false;
    const QString name = root.value(QStringLiteral("name")).toString().trimmed();
    const QString stored = root.value(QStringLiteral("uiGeom")).toString().trimmed();
    if (stored.isEmpty())
        return false;
    bool keyUnderLegacyKey = false;
    // The name is the cipher context, as in saveLogin, so it is passed as stored; the "User"
    // fallback is applied only to the output further down.
    const QString key = CredentialCipher::decryptText(stored, name, &keyUnderLegacyKey);
    if (key.isEmpty())
        return false;
    const QString storedCookie = root.value(QStringLiteral("session")).toString().trimmed();
    bool cookieUnderLegacyKey = false;
    const QString cookie =
        storedCookie.isEmpty() ? QString() : CredentialCipher::decryptText(storedCookie, name, &cookieUnderLegacyKey);
    // A stored id above zero wins; otherwise the cookie is asked. With no uid in the file and a
    // cookie that yields 7, the caller gets 7.
    int id = root.value(QStringLiteral("uid")).toInt();
    if (id <= 0 && !cookie.isEmpty())
        id = sessionCookieUserId(cookie);
    // A login of an earlier version, under the machine-only key, is enciphered again at once.
    if (keyUnderLegacyKey || cookieUnderLegacyKey)
        saveLogin(name, key, cookie, root.value(QStringLiteral("uid")).toInt());
    if (userName)
        *userName = name.isEmpty() ? tr("User") : name;
    if (apiKey)
        *apiKey = key;
    if (sessionCookie)
        *sessionCookie = cookie;
    if (userId)
        *userId = qMax(0, id);
    return true;
}

// Returns nothing, so failures show only in the log. When the key cannot be enciphered, the
// function leaves before writing and an earlier login file stays as it was.
void ChartUserRegistry::saveLogin(const QString &userName, const QString &apiKey, const QString &sessionCookie, int userId)
{
    // The login file is the owner's alone by its own mode; the folder the user named is left as it is.
    const QString folder = aiChartFolder();
    if (!QDir().mkpath(folder)) {
        qWarning("The sign-in is not remembered: cannot create %s", qPrintable(folder));
        return;
    }
    const QString name = userName.trimmed();
    const QString key = CredentialCipher::encryptText(apiKey, name);
    if (key.isEmpty()) {
        qWarning("The sign-in is not remembered: no key to protect it with");
        return;
    }
    QJsonObject root{{QStringLiteral("name"), name}, {QStringLiteral("enc"), 2}, {QStringLiteral("uiGeom"), key}};
    // A cookie that cannot be enciphered is left out and the login is still saved; loadSavedLogin
    // reads the missing field as no cookie.
    const QString cookie = sessionCookie.trimmed().isEmpty() ? QString() : CredentialCipher::encryptText(sessionCookie, name);
    if (!cookie.isEmpty())
        root.insert(QStringLiteral("session"), cookie);
    if (userId > 0)
        root.insert(QStringLiteral("uid"), userId);
    const QString path = loginFilePath();
    QString error;
    if (!writeOwnerOnlyFileBytes(path, QJsonDocument(root).toJson(QJsonDocument::Indented), &error))
        qWarning("The sign-in is not remembered: cannot write %s: %s", qPrintable(path), qPrintable(error));
}

void ChartUserRegistry::removeSavedLogin()
{
    QFile::remove(loginFilePath());
}

bool ChartUserRegistry::restoreSavedLogin()
{
    QString name, key, cookie;
    int id = 0;
    if (!loadSavedLogin(&name, &key, &cookie, &id))
        return false;
    adopt(name, key, cookie, id);
    // Writes the login back with the adopted id, so one that came only from the cookie is stored
    // as uid for the next load.
    if (m_userId > 0)
        saveLogin(m_userName, m_apiKey, m_sessionCookie, m_userId);
    return true;
}
