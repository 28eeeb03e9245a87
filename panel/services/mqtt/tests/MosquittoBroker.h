#pragma once

// Debian's mosquitto broker on free 127.0.0.1 ports, with a plain listener and a TLS listener
// whose CA and server certificate are made with openssl; mosquitto_sub and mosquitto_pub watch
// and publish. Every process is stopped by the destructors.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

#include <LoopbackPorts.h>

#include <unistd.h>

namespace MqttTest {

// Below the kernel's ephemeral range: no other program's listen on port 0 takes it before the broker listens.
inline int pickPort()
{
    return QuorvantisTest::portBelowEphemeralRange();
}

// Polls until the condition holds; false after the bound.
inline bool waitUntil(const std::function<bool()> &done, int boundMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > boundMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

inline bool runTool(const QString &program, const QStringList &arguments, const QString &dir)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A CA (ca.pem) and a server certificate it signed (server.pem, server.key) for the names given,
// localhost and 127.0.0.1 unless told otherwise.
inline bool makeCertificates(const QString &dir, const QString &prefix = QString(),
                             const QByteArray &names = "DNS:localhost,IP:127.0.0.1")
{
    const QString ca = prefix + QStringLiteral("ca");
    const QString server = prefix + QStringLiteral("server");
    QFile ext(dir + QLatin1Char('/') + prefix + QStringLiteral("san.ext"));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    ext.write("subjectAltName=" + names + "\n");
    ext.close();
    const QString openssl = QStringLiteral("openssl");
    return runTool(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                             "/CN=Test CA " + prefix, "-keyout", ca + ".key", "-out", ca + ".pem"}, dir)
           && runTool(openssl, {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout",
                                server + ".key", "-out", server + ".csr"}, dir)
           && runTool(openssl, {"x509", "-req", "-in", server + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
                                "-CAcreateserial", "-days", "2", "-extfile", prefix + "san.ext", "-out",
                                server + ".pem"}, dir);
}

class MosquittoBroker
{
public:
    static QString missing()
    {
        for (const char *tool : {"mosquitto", "mosquitto_sub", "mosquitto_pub", "openssl"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()
                && !QFile::exists(QStringLiteral("/usr/sbin/") + QLatin1String(tool)))
                return QStringLiteral("%1 is not installed (scripts/install-deps.sh)").arg(QLatin1String(tool));
        return {};
    }

    ~MosquittoBroker() { stop(); }

    // Starts the broker on new free ports; false when it did not come up.
    bool start(bool withTls = true)
    {
        if (!dir.isValid())
            return false;
        return startOn(pickPort(), withTls);
    }

    // The same on a given plain port (a broker that comes back where a client waits).
    bool startOn(int plainPort, bool withTls = false)
    {
        if (withTls && !QFile::exists(dir.filePath(QStringLiteral("ca.pem")))
            && !makeCertificates(dir.path(), QString(), serverNames))
            return false;
        port = plainPort;
        tlsPort = withTls ? pickPort() : 0;
        QFile conf(dir.filePath(QStringLiteral("mosquitto.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        QByteArray text = "per_listener_settings false\nallow_anonymous true\npersistence false\n"
                          "log_type all\nlog_dest file " + dir.filePath("broker.log").toUtf8() + "\n";
        if (::geteuid() == 0)
            text += "user root\n";
        text += extraSettings;
        text += "listener " + QByteArray::number(port) + " 127.0.0.1\n";
        if (withTls)
            text += "listener " + QByteArray::number(tlsPort) + " 127.0.0.1\ncafile " + dir.filePath("ca.pem").toUtf8()
                    + "\ncertfile " + dir.filePath("server.pem").toUtf8() + "\nkeyfile "
                    + dir.filePath("server.key").toUtf8() + "\n";
        conf.write(text);
        conf.close();
        QString program = QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
        if (program.isEmpty())
            program = QStringLiteral("/usr/sbin/mosquitto");
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {QStringLiteral("-c"), conf.fileName()});
        if (!process.waitForStarted(5000))
            return false;
        return waitUntil([this] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, quint16(port));
            return probe.waitForConnected(200);
        });
    }

    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }

    qint64 processId() const { return process.processId(); }

    // The broker's log so far.
    QByteArray brokerLog() const
    {
        QFile file(dir.filePath(QStringLiteral("broker.log")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // mosquitto_pub of one message; extra arguments such as "-r" or "-q 1".
    bool publish(const QString &topic, const QByteArray &payload, const QStringList &extra = QStringList()) const
    {
        return runTool(QStringLiteral("mosquitto_pub"),
                       QStringList{"-h", "127.0.0.1", "-p", QString::number(port), "-t", topic, "-m",
                                   QString::fromUtf8(payload)} + extra,
                       dir.path());
    }

    // Commands writing value to tag under the ids idPrefix0 to idPrefix(count-1) on prefix/cmd/write, one message
    // each at QoS 1 from one mosquitto_pub; true once it has published them all. One caller at a time.
    bool publishWrites(const QString &prefix, const QByteArray &idPrefix, int count, const QByteArray &tag = "T1",
                       const QByteArray &value = "1") const
    {
        QFile lines(dir.filePath(QStringLiteral("commands.txt")));
        if (!lines.open(QIODevice::WriteOnly))
            return false;
        for (int i = 0; i < count; ++i)
            lines.write(R"({"id":")" + idPrefix + QByteArray::number(i) + R"(","tag":")" + tag + R"(","value":)" + value
                        + "}\n");
        lines.close();
        QProcess feeder;
        feeder.setStandardInputFile(lines.fileName());
        feeder.start(QStringLiteral("mosquitto_pub"), {"-h", "127.0.0.1", "-p", QString::number(port), "-t",
                                                      prefix + QStringLiteral("/cmd/write"), "-q", "1", "-l", "-i",
                                                      "feeder"});
        return feeder.waitForFinished(15000) && feeder.exitCode() == 0;
    }

    // The first count messages on the topic filter as "topic payload" lines, waiting at most waitSec.
    QStringList receive(const QString &filter, int count, int waitSec = 10) const
    {
        QProcess sub;
        sub.start(QStringLiteral("mosquitto_sub"), {"-h", "127.0.0.1", "-p", QString::number(port), "-t", filter,
                                                   "-v", "-C", QString::number(count), "-W",
                                                   QString::number(waitSec)});
        sub.waitForFinished(waitSec * 1000 + 5000);
        QStringList lines = QString::fromUtf8(sub.readAllStandardOutput()).split(QLatin1Char('\n'));
        lines.removeAll(QString());
        return lines;
    }

    QString caFile() const { return dir.filePath(QStringLiteral("ca.pem")); }
    QString folder() const { return dir.path(); }

    int port = 0;
    int tlsPort = 0;
    // The names the TLS listener's certificate is made for.
    QByteArray serverNames = "DNS:localhost,IP:127.0.0.1";
    // Lines added to the broker's configuration, each ended by a newline.
    QByteArray extraSettings;

private:
    QTemporaryDir dir;
    QProcess process;
};

// A mosquitto_sub running in the background, collecting "topic payload" lines.
class Subscriber
{
public:
    ~Subscriber() { stop(); }

    bool start(int port, const QString &filter)
    {
        // The debug lines (-d) go to standard error; the SUBACK among them means the subscription stands.
        process.setProcessChannelMode(QProcess::MergedChannels);
        // Line-buffered, so that every line reaches the pipe when it is printed.
        process.start(QStringLiteral("stdbuf"), {"-oL", "-eL", "mosquitto_sub", "-h", "127.0.0.1", "-p",
                                                 QString::number(port), "-t", filter, "-v", "-q", "1", "-d"});
        if (!process.waitForStarted(5000))
            return false;
        return waitUntil([this] { return !pump().filter(QStringLiteral("received SUBACK")).isEmpty(); });
    }

    // Lines received so far, without the client's debug lines.
    QStringList lines()
    {
        QStringList out;
        for (const QString &line : pump())
            if (!line.startsWith(QStringLiteral("Client ")) && !line.startsWith(QStringLiteral("Subscribed")))
                out.append(line);
        return out;
    }

    bool waitForLine(const std::function<bool(const QString &)> &match, int boundMs = 15000)
    {
        return waitUntil([&] {
            for (const QString &line : lines())
                if (match(line))
                    return true;
            return false;
        }, boundMs);
    }

    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.kill();
        process.waitForFinished(3000);
    }

private:
    QStringList pump()
    {
        process.waitForReadyRead(10);
        buffer += QString::fromUtf8(process.readAll());
        QStringList all = buffer.split(QLatin1Char('\n'));
        all.removeAll(QString());
        return all;
    }

    QProcess process;
    QString buffer;
};

} // namespace MqttTest
