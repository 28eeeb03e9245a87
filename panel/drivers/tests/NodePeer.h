#pragma once

#include <modbus/tests/ModbusPeers.h>

#include <QFileInfo>
#include <QStandardPaths>

// A Node.js protocol peer from the project's npm test peers (scripts/npm-peers): a server run as a
// ScriptPeer, or one run that prints "RESULT <json>".
class NodePeer : public ScriptPeer
{
public:
    // Empty when node and the package are there; otherwise why the peer cannot be had.
    static QString missing(const char *package)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            return QStringLiteral("node is not installed");
        const QString dir = QStringLiteral(QUORVANTIS_NPM_PEERS "/") + QLatin1String(package);
        if (!QFileInfo::exists(dir + QStringLiteral("/package.json")))
            return QStringLiteral("npm test peer %1 is not installed (scripts/install-deps.sh)").arg(package);
        return {};
    }

    bool start(const QString &script, const QStringList &arguments)
    {
        // Loading a package such as node-opcua takes seconds when the machine is busy.
        return startProgram(QStringLiteral("node"), QStringList{script} + arguments, environment(), 60000);
    }

    // One run: the text after "RESULT " of its output; empty when there is none, and then why in *why.
    static QByteArray run(const QString &script, const QStringList &arguments, int timeoutMs = 20000,
                          QString *why = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral("node"), QStringList{script} + arguments);
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished(3000);
        }
        for (const QByteArray &line : process.readAllStandardOutput().split('\n'))
            if (line.startsWith("RESULT "))
                return line.mid(7).trimmed();
        if (why)
            *why = QStringLiteral("node %1 gave no result (exit code %2); its errors: %3")
                       .arg(script)
                       .arg(process.exitCode())
                       .arg(QString::fromUtf8(process.readAllStandardError().left(2000)));
        return {};
    }

private:
    static QProcessEnvironment environment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(QUORVANTIS_NPM_PEERS));
        return env;
    }
};
