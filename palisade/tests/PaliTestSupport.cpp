/*
 * Redirects a test's log and runtime folder into a scratch folder, writes packs and zips as
 * fixtures, and talks to servers over loopback sockets or from python3 children. A server may live
 * on the calling thread, so httpExchange and runPackClient wait through waitFor, which runs an
 * event loop between looks at its condition; runPython and connectAtOnce run no event loop.
 * writeZip and writePack take the same "name=content" items, cut at the first equals sign, and
 * screenFile builds one for writePack. The process and socket helpers report failure in their
 * results, so the calling test has to check them.
 */
#include "PaliTestSupport.h"

#include <LoopbackPorts.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

LogSandbox::LogSandbox()
{
    // Whether the variable was set is kept beside its value, since an unset variable and an empty
    // one both read as empty and the destructor must restore the right one.
    m_hadLog = qEnvironmentVariableIsSet("HMI_LOG");
    m_oldLog = qgetenv("HMI_LOG");
    qputenv("HMI_LOG", logPath().toLocal8Bit());
    m_hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QString runtime = path(QStringLiteral("run"));
    QDir().mkpath(runtime);
    // Owner-only access is what the XDG rules demand of a runtime folder. The folder has to exist
    // before its permissions can be set.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
}

LogSandbox::~LogSandbox()
{
    if (m_hadLog)
        qputenv("HMI_LOG", m_oldLog);
    else
        qunsetenv("HMI_LOG");
    if (m_hadRuntime)
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

QString LogSandbox::path(const QString &name) const
{
    return QDir(m_dir.path()).filePath(name);
}

QStringList LogSandbox::logLines() const
{
    // The file is read afresh on each call, so lines written since the last one count; a log that
    // does not exist yet gives an empty list.
    return QString::fromUtf8(readText(logPath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool LogSandbox::logged(const QString &text) const
{
    for (const QString &line : logLines()) {
        if (line.contains(text))
            return true;
    }
    return false;
}

bool LogSandbox::loggedAt(const QString &level, const QString &text) const
{
    for (const QString &line : logLines()) {
        // The brackets and the space keep a level from matching the same word inside a message,
        // and both parts must stand on one line.
        if (line.contains(QStringLiteral("[%1] ").arg(level)) && line.contains(text))
            return true;
    }
    return false;
}

void writeText(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QByteArray readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool runPython(const QString &script, const QStringList &args)
{
    QProcess python;
    // No shell is involved: the script is a single argument, quotes and line breaks included, and
    // args begin at sys.argv[1].
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    // Blocks for up to a minute without an event loop, so the script must not depend on a server
    // living on this thread. A failed start also ends here.
    if (!python.waitForFinished(60000))
        return false;
    // The exit code means nothing after a crash, hence the look at the exit status first.
    return python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

bool writeZip(const QString &zipPath, const QStringList &items)
{
    // The "@link:" test comes first and cuts six characters: "@link:a=../b" becomes entry "a" with
    // content "../b". System 3 is Unix, whose file mode sits in the upper 16 bits of
    // external_attr; that mode makes the entry a link.
    static const QString script = QStringLiteral(R"PY(
import sys, zipfile, stat
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for item in sys.argv[2:]:
        name, _, content = item.partition('=')
        if name.startswith('@link:'):
            info = zipfile.ZipInfo(name[6:])
            info.create_system = 3
            info.external_attr = (stat.S_IFLNK | 0o777) << 16
            z.writestr(info, content)
        elif name.endswith('/'):
            z.writestr(zipfile.ZipInfo(name), '')
        else:
            z.writestr(zipfile.ZipInfo(name), content, zipfile.ZIP_DEFLATED)
)PY");
    return runPython(script, QStringList{zipPath} + items);
}

void writePack(const QString &folder, const QStringList &screenIds, const QStringList &extraFiles)
{
    QJsonArray screens;
    for (const QString &id : screenIds) {
        const QString file = QStringLiteral("screens/%1.json").arg(id);
        screens.append(QJsonObject{{QStringLiteral("screenId"), id}, {QStringLiteral("file"), file}});
        const QJsonObject screen{{QStringLiteral("screenId"), id},
                                 {QStringLiteral("elements"),
                                  QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("b1")},
                                                         {QStringLiteral("type"), QStringLiteral("Button")}}}}};
        writeText(QDir(folder).filePath(file), QJsonDocument(screen).toJson());
    }
    const QJsonObject index{{QStringLiteral("schemaVersion"), 1}, {QStringLiteral("screens"), screens}};
    writeText(QDir(folder).filePath(QStringLiteral("index.json")), QJsonDocument(index).toJson());
    // Written last, so an extra item named index.json or like one of the screens replaces the
    // generated file.
    for (const QString &item : extraFiles) {
        // Only the first equals sign separates, so the content may hold more of them.
        const int eq = item.indexOf(QLatin1Char('='));
        writeText(QDir(folder).filePath(item.left(eq)), item.mid(eq + 1).toUtf8());
    }
}

QString screenFile(const QString &id, const QString &kind, const QString &templateId, const QString &elements)
{
    // All four values go in with one arg call, so a "%1" inside elements is not replaced again.
    // They are inserted unescaped and must already fit into JSON.
    return QStringLiteral("screens/%1.json={\"screenId\":\"%1\",\"kind\":\"%2\",\"templateScreenId\":\"%3\","
                          "\"elements\":[%4]}")
        .arg(id, kind, templateId, elements);
}

int freePort()
{
    return QuorvantisTest::portBelowEphemeralRange();
}

bool waitFor(const std::function<bool()> &condition, int boundMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns without running
    // any events. The bound is checked between rounds of about 10 ms; a slow handler can stretch
    // it.
    while (!condition()) {
        if (clock.elapsed() > boundMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

QString packAckHex(int sub, int status)
{
    const int sum = 0x22 + 0x80 + (sub >> 8) + (sub & 0xff) + 1 + status;
    // The check value brings the sum to zero modulo 0x10000. For sub 1 and status 0 the sum is
    // 0x22 + 0x80 + 1 + 1 = 0xa4, the check ff5c and the line "ack 228000010000000100ff5c".
    const int check = (0x10000 - sum) & 0xffff;
    return QStringLiteral("ack 228000%1%2%3%4")
        .arg(sub, 2, 16, QLatin1Char('0'))
        .arg(QStringLiteral("00000001"))
        .arg(status, 2, 16, QLatin1Char('0'))
        .arg(check, 4, 16, QLatin1Char('0'));
}

QStringList runPackClient(int port, const QJsonArray &steps)
{
    QProcess client;
    client.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QUORVANTIS_SOURCE_DIR "/palisade/tests/data/pack_client.py"), QString::number(port),
                  QString::fromUtf8(QJsonDocument(steps).toJson(QJsonDocument::Compact))});
    // Waiting with waitForFinished here would stop a server on this thread from answering the
    // client, and both would hang until the bound.
    if (!waitFor([&]() { return client.state() == QProcess::NotRunning; }, 60000))
        client.kill();
    client.waitForFinished(5000);
    const QString err = QString::fromUtf8(client.readAllStandardError());
    if (!err.isEmpty())
        std::fprintf(stderr, "pack client: %s\n", qPrintable(err));
    return QString::fromUtf8(client.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray HttpAnswer::header(const char *name) const
{
    for (const QByteArray &line : head().split('\n')) {
        // The colon belongs to the match, so "Content" does not find "Content-Length". The first
        // matching line wins, and trimmed drops the carriage return left by the split.
        if (line.toLower().startsWith(QByteArray(name).toLower() + ':'))
            return line.mid(int(qstrlen(name)) + 1).trimmed();
    }
    return QByteArray();
}

HttpAnswer httpExchange(quint16 port, const QList<QByteArray> &segments, const QHostAddress &from)
{
    QTcpSocket socket;
    HttpAnswer answer;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&]() { answer.raw += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [&]() { answer.closed = true; });
    if (!from.isNull() && !socket.bind(from))
        return answer;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // A refused connection ends the wait at once: nobody listens yet.
    waitFor([&]() { return socket.state() != QAbstractSocket::ConnectingState || answer.closed; }, 10000);
    if (socket.state() != QAbstractSocket::ConnectedState)
        return answer;
    for (int i = 0; i < segments.size(); ++i) {
        // A condition that never holds turns waitFor into a 50 ms pause with events running, in
        // which a server on this thread can read the previous segment by itself.
        if (i > 0)
            waitFor([]() { return false; }, 50);
        socket.write(segments.at(i));
        socket.flush();
    }
    // If the server keeps the connection open, this takes the full 20 seconds and returns what has
    // arrived, with closed still false.
    waitFor([&]() { return answer.closed; }, 20000);
    return answer;
}

int connectAtOnce(int port, const QByteArray &bytes)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    // The kernel completes the handshake for a listening socket before the server accepts, so this
    // blocking connect needs no events. A short write counts as a failure; empty bytes pass, as 0
    // equals 0.
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size()) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    // The caller owns the descriptor and has to close it.
    return fd;
}

HttpAnswer httpRequest(quint16 port, const QByteArray &target, const QByteArray &method, const QByteArray &body,
                       const QByteArray &extra, const QHostAddress &from)
{
    // Each line in extra must bring its own line end, as the blank line that closes the head is
    // added directly behind it.
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n"
                         + extra;
    if (!body.isEmpty())
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return httpExchange(port, {request + "\r\n" + body}, from);
}
