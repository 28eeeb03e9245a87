// The engine's login, logout and transfer unlock: the session's operations
// with the thread check, the log and the audit trail, on the side of the
// channel being served.

#include "Engine.h"

#include <palisade/shell/RuntimeLog.h>

namespace Hmi {

bool Engine::login(const QString &userId, const QString &secret, QString *error)
{
    if (!onEngineThread("Engine::login"))
        return false;
    QString reason;
    const bool ok = m_session.login(Session::sideOf(m_currentChannel), userId, secret, &reason);
    if (error)
        *error = reason;
    audit(ok ? QStringLiteral("login") : QStringLiteral("login_fail"), userId, reason);
    if (!ok)
        logWarn(QStringLiteral("login failed user=%1 reason=%2").arg(userId, reason));
    return ok;
}

void Engine::logout()
{
    if (!onEngineThread("Engine::logout"))
        return;
    const Session::Side side = Session::sideOf(m_currentChannel);
    const QString userId = m_session.userId(side);
    // The outputs this session holds go off while the records still name who held them.
    const QString channel = m_currentChannel;
    releaseSessionHolds(side);
    m_currentChannel = channel;
    m_session.logout(side);
    logInfo(QStringLiteral("logout user=%1").arg(userId));
    audit(QStringLiteral("logout"), userId, QString());
}

bool Engine::unlockTransfer(const QString &password)
{
    if (!onEngineThread("Engine::unlockTransfer"))
        return false;
    const bool ok = m_session.unlockTransfer(password);
    audit(ok ? QStringLiteral("transfer_unlock") : QStringLiteral("transfer_fail"), QString(), QString());
    return ok;
}

} // namespace Hmi
