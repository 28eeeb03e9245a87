#pragma once

#include <hmi-schema/HmiPackLists.h>

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVector>

namespace Hmi {

struct RuntimeConfig;

// The error of what a network client may not ask or do before the login the pack requires.
inline const QString kLoginRequiredError = QStringLiteral("login required");

// A user who can log in: one the pack's reading gives with a stored hash.
using SessionUser = UserRecord;

// Who operates the panel. The local screens and the network clients are two
// sides with a login each, so a login on one never raises the other's level.
class Session : public QObject
{
    Q_OBJECT
public:
    enum Side { Local = 0, Network = 1 };
    static Side sideOf(const QString &channel);

    explicit Session(QObject *parent = nullptr);

    void applyRuntimeSettings(const RuntimeConfig &config);
    bool loadUsers(const QString &path);
    bool login(Side side, const QString &userId, const QString &secret, QString *error = nullptr);
    void logout(Side side);
    bool unlockTransfer(const QString &password);
    QJsonObject toJson(Side side) const;
    int effectiveLevel(Side side) const;
    QString userId(Side side) const { return m_sides[side].userId; }
    bool loggedIn(Side side) const { return !m_sides[side].userId.isEmpty(); }

    QVector<SessionUser> users;
    int guestLevel = 0;
    int inactivityTimeoutSec = 0;
    bool requireLogin = false;
    bool transferUnlocked = false;
    QString loginConfigError;

signals:
    void sessionChanged();

private:
    struct Operator
    {
        QString userId;
        QString userName;
        int level = 0;
    };
    void checkLoginConfig();

    Operator m_sides[2];
    // The salted hash of the transfer password, from the runtime's private settings.
    QString m_transferCredential;
};

} // namespace Hmi
