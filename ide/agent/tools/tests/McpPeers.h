/*
 * Locates the scripts and npm modules the tests need, runs the HTTP responder as a child process
 * and reads back what a peer has received. Test and responder exchange their data through files in
 * the test's folder: url() takes the port from one, requests() the messages from the other.
 */
#pragma once

#include <MissingPeer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTest>

#include <memory>

// Where the test peers of the MCP client lie.
namespace McpPeers {

inline QString supportFile(const char *name)
{
    return QStringLiteral(QUORVANTIS_MCP_SUPPORT_DIR "/") + QLatin1String(name);
}

inline QString npmModules()
{
    return QStringLiteral(QUORVANTIS_NPM_PEERS);
}

inline bool sdkInstalled()
{
    return QFileInfo::exists(npmModules() + "/@modelcontextprotocol/sdk/package.json");
}

// The JSON-RPC messages a peer recorded, one per line.
inline QList<QJsonObject> recorded(const QString &path)
{
    // A file that is not there yet gives an empty list, so a test may poll while the peer is still
    // starting.
    QList<QJsonObject> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            messages.append(QJsonDocument::fromJson(line).object());
    }
    return messages;
}

// The HTTP responder on a free 127.0.0.1 port, stopped with the object.
class HttpResponder
{
public:
    HttpResponder(const QString &folder) : m_portFile(QDir(folder).filePath("port")), m_record(QDir(folder).filePath("http.jsonl"))
    {
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {supportFile("mcp_responder.py"), QStringLiteral("--http"), m_portFile,
                         QStringLiteral("--record"), m_record});
        // A started process is not yet a listening one, so the second wait is for the port file,
        // without which url() has no port.
        m_started = m_process.waitForStarted(10000)
            && QTest::qWaitFor([this] { return QFileInfo::exists(m_portFile); }, 10000);
    }
    ~HttpResponder()
    {
        // Waiting after the kill lets the process end before its QProcess is destroyed.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool started() const { return m_started; }
    QString url() const
    {
        QFile file(m_portFile);
        const QString port = file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QString();
        return QStringLiteral("http://127.0.0.1:%1/rpc").arg(port);
    }
    QList<QJsonObject> requests() const { return recorded(m_record); }

private:
    QString m_portFile;
    QString m_record;
    QProcess m_process;
    bool m_started = false;
};

} // namespace McpPeers
