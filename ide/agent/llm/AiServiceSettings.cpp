/*
 * Reads the addresses, stream time-outs and credential label of the AI services from an INI file
 * and holds the one settings object in force. fromFile only returns a value; it takes effect when
 * passed to setCurrent. The host name functions read the current settings on each call and
 * therefore follow a later change. Configured hosts win over the one taken from the base URL.
 */
#include "AiServiceSettings.h"

#include <QSettings>
#include <QUrl>

namespace {

AiServiceSettings &settingsInForce()
{
    static AiServiceSettings settings;
    return settings;
}

QString authorityOf(const QString &url)
{
    const QUrl parsed(url.trimmed());
    if (parsed.host().isEmpty())
        return QString();
    return parsed.port() > 0 ? QStringLiteral("%1:%2").arg(parsed.host()).arg(parsed.port()) : parsed.host();
}

} // namespace

QByteArray AiServiceSettings::defaultLegacyScrambleLabel()
{
    return QByteArrayLiteral("Quorvantis-AI-Model-Key-Scramble1");
}

AiServiceSettings AiServiceSettings::fromFile(const QString &path)
{
    AiServiceSettings s;
    QSettings ini(path, QSettings::IniFormat);
    s.platformBaseUrl = ini.value(QStringLiteral("platform/base_url")).toString().trimmed();
    s.platformHost = ini.value(QStringLiteral("platform/host")).toString().trimmed();
    s.qwenBaseUrl = ini.value(QStringLiteral("qwen/base_url")).toString().trimmed();
    // Blank entries, as a stray comma leaves them, are dropped and do not count as hosts.
    for (const QString &host : ini.value(QStringLiteral("qwen/hosts")).toStringList()) {
        if (!host.trimmed().isEmpty())
            s.qwenHosts.append(host.trimmed());
    }
    // A missing key keeps the built-in address, but a key that is present and empty replaces it
    // with an empty one.
    s.openAiBaseUrl = ini.value(QStringLiteral("providers/openai_base_url"), s.openAiBaseUrl).toString().trimmed();
    s.deepSeekBaseUrl = ini.value(QStringLiteral("providers/deepseek_base_url"), s.deepSeekBaseUrl).toString().trimmed();
    // toInt gives 0 for a missing or unreadable number, so such values, like negative ones, leave
    // the default in place.
    const int firstByte = ini.value(QStringLiteral("stream/first_byte_timeout_ms")).toInt();
    if (firstByte > 0)
        s.streamFirstByteMs = firstByte;
    const int idle = ini.value(QStringLiteral("stream/idle_timeout_ms")).toInt();
    if (idle > 0)
        s.streamIdleMs = idle;
    const QByteArray label = ini.value(QStringLiteral("credentials/legacy_label")).toString().toLatin1();
    if (!label.isEmpty())
        s.legacyScrambleLabel = label;
    return s;
}

const AiServiceSettings &AiServiceSettings::current()
{
    return settingsInForce();
}

void AiServiceSettings::setCurrent(const AiServiceSettings &settings)
{
    // Assigns into the shared object, so references obtained earlier from current show the new
    // values too.
    settingsInForce() = settings;
}

QString platformHostName()
{
    const AiServiceSettings &s = AiServiceSettings::current();
    const QString host = s.platformHost.isEmpty() ? authorityOf(s.platformBaseUrl) : s.platformHost;
    return host.trimmed().toLower();
}

QStringList qwenServiceHostNames()
{
    const AiServiceSettings &s = AiServiceSettings::current();
    QStringList hosts;
    for (const QString &host : s.qwenHosts)
        hosts.append(host.trimmed().toLower());
    // The base URL is used only when no host is listed; with neither, the list stays empty.
    if (hosts.isEmpty() && !authorityOf(s.qwenBaseUrl).isEmpty())
        hosts.append(authorityOf(s.qwenBaseUrl).toLower());
    return hosts;
}
