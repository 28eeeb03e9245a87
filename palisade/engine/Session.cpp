/*
 * Keeps who is logged in on each of the two sides, and the settings that govern login.
 * applyRuntimeSettings sets the base values and logs both sides out; loadUsers then lays the
 * pack's settings over them and rebuilds the list that login searches, so it has to come second. A
 * side with an empty user id is a guest and works at guestLevel. State changes end with
 * sessionChanged, and toJson gives one side's view of the result.
 */
#include "Session.h"

#include <palisade/shell/PackJson.h>
#include <palisade/shell/RuntimeConfig.h>
#include <palisade/shell/RuntimeLog.h>

#include <hmi-schema/HmiSecretHash.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace Hmi {

// The start of the channel name decides, and case counts: net1 is Network, while main and Net1 are
// Local.
Session::Side Session::sideOf(const QString &channel)
{
    return channel.startsWith(QLatin1String("net")) ? Network : Local;
}

Session::Session(QObject *parent)
    : QObject(parent)
{
}

void Session::applyRuntimeSettings(const RuntimeConfig &config)
{
    requireLogin = config.requireLogin;
    // The guest level is held within 0 to 9: 12 becomes 9 and -1 becomes 0.
    guestLevel = qBound(0, config.guestLevel, 9);
    inactivityTimeoutSec = config.idleTimeoutSec > 0 ? config.idleTimeoutSec : 0;
    transferUnlocked = false;
    // A malformed hash is stored as empty, and with an empty one unlockTransfer refuses whatever
    // password it gets.
    m_transferCredential = secretHashLooksValid(config.transferUnlockHash) ? config.transferUnlockHash : QString();
    // This has to follow the new guestLevel, which the reset operators copy.
    for (Operator &side : m_sides)
        side = Operator{QString(), QString(), guestLevel};
    emit sessionChanged();
}

bool Session::loadUsers(const QString &path)
{
    users.clear();
    QJsonValue doc;
    if (!readJsonFile(path, doc) || !doc.isObject()) {
        // The list is already empty here, so requireLogin has to be settled on this path too.
        checkLoginConfig();
        emit sessionChanged();
        return false;
    }
    const QJsonObject root = doc.toObject();
    // What users.json's settings give stands over runtime.json; a setting it leaves out or mistypes keeps runtime.json's.
    const QJsonObject settings = root.value(QLatin1String("settings")).toObject();
    const UserSettingsRecord read = readUserSettingsRecord(settings, {requireLogin, inactivityTimeoutSec, guestLevel});
    requireLogin = read.requireLogin;
    guestLevel = read.guestLevel;
    inactivityTimeoutSec = read.inactivityTimeoutSec;
    for (const QJsonValue &value : root.value(QLatin1String("users")).toArray()) {
        const QJsonObject o = value.toObject();
        const SessionUser record = readUserRecord(o);
        if (o.contains(QLatin1String("pin")))
            logWarn(QStringLiteral("users.json contains plaintext credential for user %1; ignored").arg(record.id));
        // A user without a stored hash has no secret to log in with.
        if (!record.id.isEmpty() && !record.pinHash.isEmpty())
            users.append(record);
    }
    // Guest sides got their level from the earlier guestLevel, so they are brought up to the one
    // just read.
    for (Operator &side : m_sides) {
        if (side.userId.isEmpty()) {
            side.userName.clear();
            side.level = guestLevel;
        }
    }
    checkLoginConfig();
    logInfo(QStringLiteral("users.json count=%1 requireLogin=%2").arg(users.size()).arg(requireLogin ? 1 : 0));
    emit sessionChanged();
    return true;
}

// Call this once users and requireLogin have their new values. With an empty list no login can
// succeed, so the requirement is dropped and the reason kept for toJson.
void Session::checkLoginConfig()
{
    loginConfigError.clear();
    if (requireLogin && users.isEmpty()) {
        requireLogin = false;
        loginConfigError = QStringLiteral("requireLogin with no credential users");
        logWarn(QStringLiteral("requireLogin ignored: no loginable users"));
    }
}

bool Session::login(Side side, const QString &userId, const QString &secret, QString *error)
{
    const SessionUser *user = nullptr;
    for (const SessionUser &candidate : users) {
        // The first entry wins if two users share an id.
        if (candidate.id == userId) {
            user = &candidate;
            break;
        }
    }
    if (!user) {
        if (error)
            *error = QStringLiteral("unknown user");
        return false;
    }
    if (!verifySecretHash(user->pinHash, secret)) {
        if (error)
            *error = QStringLiteral("invalid credentials");
        return false;
    }
    // The operator is a copy, since loadUsers may rebuild the list that user points into. A failed
    // login returns earlier and leaves the side's operator as it was.
    m_sides[side] = Operator{user->id, user->name, user->level};
    if (error)
        error->clear();
    logInfo(QStringLiteral("login %1 level=%2").arg(user->id).arg(user->level));
    emit sessionChanged();
    return true;
}

void Session::logout(Side side)
{
    m_sides[side] = Operator{QString(), QString(), guestLevel};
    emit sessionChanged();
}

bool Session::unlockTransfer(const QString &password)
{
    if (m_transferCredential.isEmpty() || !verifySecretHash(m_transferCredential, password))
        return false;
    // Within this class only applyRuntimeSettings sets this back to false.
    transferUnlocked = true;
    emit sessionChanged();
    return true;
}

int Session::effectiveLevel(Side side) const
{
    // A guest's level is read from guestLevel itself, so a change to that public field counts at
    // once.
    return loggedIn(side) ? m_sides[side].level : guestLevel;
}

QJsonObject Session::toJson(Side side) const
{
    const Operator &op = m_sides[side];
    QJsonArray list;
    // The entries carry no hash, and a user without a name is listed under the id.
    for (const SessionUser &user : users)
        list.append(QJsonObject{{QStringLiteral("id"), user.id},
                                {QStringLiteral("name"), user.name.isEmpty() ? user.id : user.name},
                                {QStringLiteral("secretKind"), user.secretKind}});
    QJsonObject json{{QStringLiteral("requireLogin"), requireLogin},
                     {QStringLiteral("loggedIn"), !op.userId.isEmpty()},
                     {QStringLiteral("userId"), op.userId},
                     {QStringLiteral("userName"), op.userName},
                     {QStringLiteral("level"), effectiveLevel(side)},
                     {QStringLiteral("guestLevel"), guestLevel},
                     {QStringLiteral("inactivityTimeoutSec"), inactivityTimeoutSec},
                     {QStringLiteral("idleTimeoutSec"), inactivityTimeoutSec},
                     {QStringLiteral("transferUnlocked"), transferUnlocked},
                     {QStringLiteral("users"), list}};
    if (!loginConfigError.isEmpty())
        json.insert(QStringLiteral("loginConfigError"), loginConfigError);
    return json;
}

} // namespace Hmi
