/*
 * Points process-wide state (data home, log root, token folder and service settings) at a
 * temporary folder and the scripted server before each test, and puts the environment and settings
 * back afterwards. The other methods read back what was logged there.
 */
#include "TransportFixture.h"

#include <agent/log/AiAgentLog.h>
#include <agent/llm/TokenCostTracker.h>

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>

void TransportFixture::SetUp()
{
    ASSERT_TRUE(server.isRunning());
    ASSERT_TRUE(dir.isValid());
    savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    // Logs left open would keep writing to their old files; closed, they open under the new
    // folders at the next entry.
    AiAgentLog::shutdown();
    AiAgentLog::setConversationLogRoot(dir.filePath("conversations"));
    TokenCostTracker::instance()->setDataDir(dir.filePath("user"));
    savedSettings = AiServiceSettings::current();
    AiServiceSettings settings;
    settings.platformBaseUrl = server.url("/platform");
    // The host entries carry the port and a path prefix but no scheme, unlike the base URLs.
    settings.platformHost = QStringLiteral("127.0.0.1:%1/platform").arg(server.port());
    settings.qwenBaseUrl = server.url("/compatible-mode/v1");
    settings.qwenHosts = QStringList{QStringLiteral("127.0.0.1:%1/compatible-mode").arg(server.port())};
    AiServiceSettings::setCurrent(settings);
}

void TransportFixture::TearDown()
{
    // Closes the log files before the dir member is destroyed and removes its folder.
    AiAgentLog::shutdown();
    AiAgentLog::setConversationLogRoot(QString());
    AiServiceSettings::setCurrent(savedSettings);
    qputenv("XDG_DATA_HOME", savedDataHome);
}

QString TransportFixture::conversationLog(const QString &id) const
{
    return dir.filePath("conversations/" + id + "/ai_agent_conversation.log");
}

QList<QJsonObject> TransportFixture::conversationLines(const QString &id) const
{
    QList<QJsonObject> lines;
    QFile file(conversationLog(id));
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            // The text after the last line break is an empty piece, not an entry.
            if (!line.isEmpty())
                lines.append(QJsonDocument::fromJson(line).object());
        }
    }
    return lines;
}

QString TransportFixture::everyLogText() const
{
    QString text;
    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}
