/*
 * Runs a real palisade for the tests and reads back what it did from its log, the captured debug
 * messages or its HTTP answers. Nearly all waiting goes through waitFor, which keeps the test's
 * event loop turning. Panel starts the runtime as its own child process, while
 * SimulationEnvironment only sets variables of the test process for a runtime that the code under
 * test starts. Both write the slot's files first, because the runtime is pointed at that slot when
 * it starts.
 */
#include "HmiTransferSupport.h"

#include <foundation/zip/ZipHelper.h>
#include <online/link/tests/SimulatorInstall.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <OtherAccount.h>

#include <unistd.h>

// Each round handles events and then sleeps 20 ms, so replies and timers of this thread move on
// while it waits. The condition is asked once more after the time is up: a change during the last
// sleep still counts, and a bound of 0 still asks once.
bool waitFor(const std::function<bool()> &condition, int boundMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < boundMs) {
        if (condition())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return condition();
}

// Replaces what the file held. A failed open ends only this function, so the caller goes on
// without the file; the content is flushed when the QFile is destroyed on return.
void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
}

// A missing file reads as empty, so a log the runtime has not created yet simply counts 0 matches
// while a test polls it.
QByteArray readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int countOf(const QString &path, const QString &text)
{
    return QString::fromUtf8(readText(path)).count(text);
}

// An empty key is written as an empty entry, not left out. The mode is set explicitly to 0600,
// whatever the umask gave the new file.
void writePrivateSettings(const QString &path, const QByteArray &key, int port)
{
    writeText(path, "[transfer]\nkey=" + key + "\nport=" + QByteArray::number(port) + "\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QStringList zipNames(const QByteArray &zip)
{
    ZipHelper reader;
    QStringList names;
    if (!reader.open(zip))
        return names;
    for (int i = 0; i < reader.entryCount(); ++i)
        names.append(reader.entryName(i));
    return names;
}

void expectPackLayout(const QStringList &names)
{
    for (const char *name : {"index.json", "screens/Home.json", "fonts/ui.ttf"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name << " in " << names.join(' ').toStdString();
    bool driver = false;
    for (const QString &name : names) {
        EXPECT_FALSE(name.startsWith("pack/") || name.startsWith("HMI_1/")) << name.toStdString();
        driver = driver || (name.startsWith("drivers/") && name.endsWith("/tarnlink_modbus_tcp.so"));
    }
    EXPECT_TRUE(driver) << names.join(' ').toStdString();
}

QJsonObject gatewayJson(quint16 port, const QString &path, const QByteArray &postBody)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
    QNetworkReply *reply = nullptr;
    if (postBody.isEmpty()) {
        reply = network.get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        reply = network.post(request, postBody);
    }
    // The result is not needed: a reply cut off by the timeout does not parse and gives an empty
    // object. The HTTP status is not looked at either, so the JSON of an error answer reaches the
    // caller.
    waitFor([reply] { return reply->isFinished(); }, 10000);
    const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return body;
}

void writeRuntimeJson(const QString &folder, quint16 httpPort, quint16 wsPort)
{
    writeText(folder + QStringLiteral("/runtime.json"),
              QStringLiteral(R"({"display":{"network":{"bind":"127.0.0.1","httpPort":%1,"wsPort":%2}}})")
                  .arg(httpPort)
                  .arg(wsPort)
                  .toUtf8());
}

QByteArray idlePack(const QString &folder)
{
    const QString path = folder + QStringLiteral("/idle-pack.zip");
    QDir().mkpath(folder);
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
        "z.writestr('index.json', '{\"schemaVersion\":1,\"screens\":[{\"screenId\":\"Idle\",\"file\":\"screens/Idle.json\"}]}')\n"
        "z.writestr('screens/Idle.json', '{\"screenId\":\"Idle\",\"elements\":[]}')\n"
        "z.close()\n");
    // The path goes in as an argument, so its spaces or quotes need no escaping in the script. The
    // call blocks until python ends, so the archive is closed before it is read.
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path}) != 0)
        return {};
    return readText(path);
}

qint64 StartedPidCapture::pid() const
{
    static const QString marker = QStringLiteral("palisade started, pid ");
    const QStringList texts = m_log.texts();
    // Searched from the newest message back, so a second start wins over the first. Only the
    // number may follow the marker: "palisade started, pid 4711" gives 4711, other trailing text
    // gives 0.
    for (auto text = texts.crbegin(); text != texts.crend(); ++text) {
        const int at = text->indexOf(marker);
        if (at >= 0)
            return text->mid(at + marker.size()).trimmed().toLongLong();
    }
    return 0;
}

SimulationEnvironment::SimulationEnvironment(const QString &root, const QByteArray &startPack, quint16 gatewayHttpPort)
    : log(root + QStringLiteral("/palisade.log")), httpPort(gatewayHttpPort ? gatewayHttpPort : freePort()),
      wsPort(freePort())
{
    const QString slot = root + QStringLiteral("/slot");
    writeText(slot + QStringLiteral("/HMI"), startPack);
    writeRuntimeJson(slot, httpPort, wsPort);
    m_variables = {{"HMI_LOG", log},
                   {"HMI_PACK", slot},
                   {"HMI_PACK_SLOT", QStringLiteral("1")},
                   {"XDG_CONFIG_HOME", root + QStringLiteral("/config")},
                   {"QT_QUICK_BACKEND", QStringLiteral("software")}};
    for (const auto &entry : m_variables)
        qputenv(entry.first, entry.second.toLocal8Bit());
}

// A runtime already started keeps its own copy of the environment, so the object may go as soon as
// the start has returned.
SimulationEnvironment::~SimulationEnvironment()
{
    for (const auto &entry : m_variables)
        qunsetenv(entry.first);
}

namespace {

// The folder and all below it become the account's.
void giveTree(const QString &root, const QuorvantisTest::OtherAccount &account)
{
    QStringList paths{root};
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        paths.append(entries.next());
    // lchown changes a symbolic link itself and not the file it points to, which may lie outside
    // the tree.
    for (const QString &path : paths)
        EXPECT_EQ(::lchown(QFile::encodeName(path).constData(), account.uid(), account.gid()), 0) << path.toStdString();
}

} // namespace

Panel::Panel(const QString &root, const QByteArray &firstPack, int transferPort, const QByteArray &key,
             quint16 gatewayHttpPort, const QuorvantisTest::OtherAccount *account)
    : slot(root + QStringLiteral("/slot")), log(root + QStringLiteral("/palisade.log")),
      httpPort(gatewayHttpPort ? gatewayHttpPort : freePort()), wsPort(freePort())
{
    if (!firstPack.isEmpty())
        writeText(slot + QStringLiteral("/HMI"), firstPack);
    writeRuntimeJson(slot, httpPort, wsPort);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HMI_LOG"), log);
    env.insert(QStringLiteral("HMI_PACK_SLOT"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("HMI_TRANSFER_KEY"), QString::fromLatin1(key));
    // The slot is given by --pack below; a value inherited from the test's environment must not
    // name another one.
    env.remove(QStringLiteral("HMI_PACK"));
    process.setProcessEnvironment(env);
    // The display's ports are fixed at the start: a pack loaded later would name its own (8080 by default), which a
    // runtime of a test running beside this one may hold.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/palisade");
    const QStringList arguments{QStringLiteral("--no-local"), QStringLiteral("--pack"), slot,
                                QStringLiteral("--transfer-port"), QString::number(transferPort),
                                QStringLiteral("--http-port"), QString::number(httpPort), QStringLiteral("--ws-port"),
                                QString::number(wsPort)};
    if (account) {
        // The log is created first so that it is handed over with the rest. The handover has to
        // follow the last file written here and precede the start.
        writeText(log, QByteArray());
        giveTree(root, *account);
        account->start(&process, program, arguments);
    } else {
        process.start(program, arguments);
    }
    // Ready means the log names the transfer port, not just that the process runs. A process that
    // does not start skips the second wait. Nothing is asserted here: the test has to check ok.
    ok = process.waitForStarted(10000)
         && waitFor([&] { return countOf(log, QStringLiteral("FILE_TR :%1").arg(transferPort)) > 0; });
}

Panel::~Panel()
{
    process.terminate();
    // Also false at once when the process has already ended, as after a test killed it; the kill
    // and second wait then do nothing. A runtime that ignores the request to end is killed after
    // 20 s.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

int Panel::packsLoaded() const
{
    // A running total since the start: the first pack makes it 1, a download that loads makes it
    // 2. Packs with more screens or another startup screen are not counted.
    return countOf(log, QStringLiteral("pack ok screens=1 startup=Home"));
}
