#pragma once

#include <modbus/tests/ModbusPeers.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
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

    // The package folders below the npm test peers that packages load: each, and through their
    // dependencies every package those need. A package nested in another's node_modules comes
    // with that one's folder, so only the outermost folders are listed.
    static QStringList packageFolders(const QStringList &packages)
    {
        QStringList needed;
        QStringList pending;
        const auto want = [&](const QString &from, const QString &package) {
            const QString folder = resolve(from, package);
            if (!folder.isEmpty() && !needed.contains(folder)) {
                needed.append(folder);
                pending.append(folder);
            }
        };
        for (const QString &package : packages)
            want(QString(), package);
        while (!pending.isEmpty()) {
            const QString folder = pending.takeFirst();
            QFile manifest(QStringLiteral(QUORVANTIS_NPM_PEERS "/") + folder + QStringLiteral("/package.json"));
            if (!manifest.open(QIODevice::ReadOnly))
                continue;
            const QJsonObject json = QJsonDocument::fromJson(manifest.readAll()).object();
            for (const char *kind : {"dependencies", "optionalDependencies", "peerDependencies"})
                for (const QString &package : json.value(QLatin1String(kind)).toObject().keys())
                    want(folder, package);
        }
        QStringList outermost;
        for (const QString &folder : needed)
            if (!folder.contains(QLatin1String("/node_modules/")))
                outermost.append(folder);
        return outermost;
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
    // Where npm put package for the package in folder: that one's own node_modules, then each above it.
    static QString resolve(QString folder, const QString &package)
    {
        for (;;) {
            const QString candidate = folder.isEmpty() ? package : folder + QStringLiteral("/node_modules/") + package;
            if (QFileInfo::exists(QStringLiteral(QUORVANTIS_NPM_PEERS "/") + candidate + QStringLiteral("/package.json")))
                return candidate;
            if (folder.isEmpty())
                return QString();
            const int above = folder.lastIndexOf(QLatin1String("/node_modules/"));
            folder = above < 0 ? QString() : folder.left(above);
        }
    }

    static QProcessEnvironment environment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(QUORVANTIS_NPM_PEERS));
        return env;
    }
};
