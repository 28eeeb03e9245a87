#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// A second account of this machine for the tests about other local users:
// "quorvantis-other", which scripts/install-deps.sh adds. Running as it takes
// root; a test without the account or the right names the reason as a missing peer.
namespace QuorvantisTest {

class OtherAccount
{
public:
    OtherAccount() : m_who(QString::fromLatin1(name()))
    {
        m_problem = find() ? switchProblem()
                           : QStringLiteral("no account %1 (scripts/install-deps.sh adds it)").arg(m_who);
    }

    // An account the kernel knows by its number alone, as the user and group of processes and sockets: the tests
    // of several local accounts need no entry of the password database for each.
    explicit OtherAccount(uint uid) : m_who(QStringLiteral("uid %1").arg(uid)), m_uid(uid), m_gid(uid)
    {
        m_problem = switchProblem();
    }

    static const char *name() { return "quorvantis-other"; }
    bool available() const { return m_problem.isEmpty(); }
    QString problem() const { return m_problem; }
    uint uid() const { return m_uid; }
    uint gid() const { return m_gid; }

    // Runs program as that account; its standard output once it ended. The
    // test's own events go on meanwhile, for a server in the test's process.
    // A run that did not switch, start the program or end in time fails the
    // test here: its empty output would otherwise read as the program's answer.
    QByteArray run(const QString &program, const QStringList &arguments, int timeoutMs = 30000) const
    {
        QProcess process;
        start(&process, program, arguments);
        const QDeadlineTimer deadline(timeoutMs);
        while (!process.waitForFinished(10) && process.state() != QProcess::NotRunning && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const bool ended = process.state() == QProcess::NotRunning;
        if (!ended) {
            process.kill();
            process.waitForFinished(5000);
        }
        const QString failure = runFailure(process, ended, timeoutMs);
        if (!failure.isEmpty())
            ADD_FAILURE() << "running " << program.toStdString() << " as " << m_who.toStdString() << ": "
                          << failure.toStdString();
        return process.readAllStandardOutput();
    }

    // Starts program as that account, to run beside the test, which talks to it over its standard input and output.
    void start(QProcess *process, const QString &program, const QStringList &arguments) const
    {
        process->setWorkingDirectory(QStringLiteral("/"));
        process->start(switcher(), switchedArguments(program, arguments));
    }

    // The program and arguments that run program as that account, for a test's own process classes.
    static QString switcher() { return QStringLiteral("setpriv"); }
    QStringList switchedArguments(const QString &program, const QStringList &arguments) const
    {
        return QStringList{QStringLiteral("--reuid=%1").arg(m_uid), QStringLiteral("--regid=%1").arg(m_gid),
                           QStringLiteral("--clear-groups"), program}
               + arguments;
    }

    // The first folder on the way to path that the account may not enter, or path itself when it may
    // not read it; empty when it reaches path.
    QString barrier(const QString &path) const
    {
        const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        for (QString folder = QFileInfo(absolute).path(); folder != QLatin1String("/");
             folder = QFileInfo(folder).path()) {
            if (!grants(folder, S_IXUSR, S_IXGRP, S_IXOTH))
                return folder;
        }
        return grants(absolute, S_IRUSR, S_IRGRP, S_IROTH) ? QString() : absolute;
    }

private:
    // Why the tests cannot run a program as the account; empty when they can.
    QString switchProblem() const
    {
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            return QStringLiteral("setpriv (util-linux) is not installed");
        if (m_uid == ::geteuid())
            return QStringLiteral("the tests run as %1 itself").arg(m_who);
        if (::geteuid() != 0)
            return QStringLiteral("switching to another account needs root");
        return QString();
    }

    // Why a run gave no answer of the program's own; empty when the program ran and ended.
    static QString runFailure(QProcess &process, bool ended, int timeoutMs)
    {
        if (process.error() == QProcess::FailedToStart)
            return QStringLiteral("setpriv did not start: %1").arg(process.errorString());
        if (!ended)
            return QStringLiteral("it did not end within %1 ms").arg(timeoutMs);
        if (process.exitStatus() == QProcess::CrashExit)
            return QStringLiteral("it crashed");
        // setpriv ends with 127 when it cannot switch accounts or execute the program, 126 when it may not execute it.
        if (process.exitCode() == 126 || process.exitCode() == 127)
            return QStringLiteral("setpriv ended with %1: %2")
                .arg(process.exitCode())
                .arg(QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return QString();
    }

    // Whether the mode of path lets the account do what user, group or other names, by which of them it is.
    bool grants(const QString &path, mode_t user, mode_t group, mode_t other) const
    {
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return false;
        if (st.st_uid == m_uid)
            return st.st_mode & user;
        if (st.st_gid == m_gid)
            return st.st_mode & group;
        return st.st_mode & other;
    }

    bool find()
    {
        const passwd *entry = ::getpwnam(name());
        if (!entry)
            return false;
        m_uid = entry->pw_uid;
        m_gid = entry->pw_gid;
        return true;
    }

    QString m_who;
    uint m_uid = 0;
    uint m_gid = 0;
    QString m_problem;
};

// A private temporary folder of that account (mode 0700; root reaches it too), for what it must run
// or read: a checkout may lie in a folder the account cannot enter, such as root's home, so a test
// copies the program, script or data there. What cannot be done fails the test, naming why. The
// folder goes with the object.
class OtherAccountFolder
{
public:
    explicit OtherAccountFolder(const OtherAccount &account)
        : m_account(account), m_folder(QDir::tempPath() + QStringLiteral("/qv-other-XXXXXX"))
    {
        if (!m_folder.isValid())
            fail(QStringLiteral("no folder in %1: %2").arg(QDir::tempPath(), m_folder.errorString()));
        else if (!own(m_folder.path()))
            fail(QStringLiteral("%1 could not be given to it").arg(m_folder.path()));
        else if (const QString barrier = account.barrier(m_folder.path()); !barrier.isEmpty())
            fail(QStringLiteral("it cannot enter %1, on the way to its folder %2").arg(barrier, m_folder.path()));
    }

    // Empty while all went well; otherwise the first failure.
    QString problem() const { return m_problem; }
    QString path() const { return m_folder.path(); }

    // Copies a file, or a folder with all below it, to name in the folder. The copy's path; empty on failure.
    QString copy(const QString &source, const QString &name)
    {
        const QString target = m_folder.filePath(name);
        if (!m_problem.isEmpty())
            return QString();
        if (!makeFolders(QFileInfo(target).path()) || !copyTree(source, target)) {
            fail(QStringLiteral("%1 could not be copied to %2").arg(source, target));
            return QString();
        }
        return target;
    }

    // Copies program to bin/, and each library it loads from where the account cannot reach to lib/,
    // which libraryPath() names for LD_LIBRARY_PATH. The program's copy; empty on failure.
    QString copyProgram(const QString &program)
    {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {program});
        if (!ldd.waitForFinished(60000) || ldd.exitStatus() != QProcess::NormalExit || ldd.exitCode() != 0) {
            fail(QStringLiteral("ldd %1 failed: %2 %3")
                     .arg(program, ldd.errorString(), QString::fromLocal8Bit(ldd.readAllStandardError())));
            return QString();
        }
        static const QRegularExpression resolved(QStringLiteral("=> (/\\S+) \\("));
        for (const QString &line : QString::fromLocal8Bit(ldd.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QString library = resolved.match(line).captured(1);
            if (!library.isEmpty() && !m_account.barrier(library).isEmpty())
                copy(library, QStringLiteral("lib/") + QFileInfo(library).fileName());
        }
        return m_problem.isEmpty() ? copy(program, QStringLiteral("bin/") + QFileInfo(program).fileName()) : QString();
    }
    QString libraryPath() const { return m_folder.filePath(QStringLiteral("lib")); }

    // An empty folder at name in the folder, for the account to write in; empty on failure.
    QString makeFolder(const QString &name)
    {
        const QString target = m_folder.filePath(name);
        if (m_problem.isEmpty() && !makeFolders(target))
            fail(QStringLiteral("no folder %1").arg(target));
        return m_problem.isEmpty() ? target : QString();
    }

private:
    void fail(const QString &why)
    {
        if (m_problem.isEmpty())
            m_problem = QStringLiteral("a folder for %1: %2").arg(QString::fromLatin1(OtherAccount::name()), why);
        ADD_FAILURE() << m_problem.toStdString();
    }

    bool own(const QString &path) const
    {
        return ::lchown(QFile::encodeName(path).constData(), m_account.uid(), m_account.gid()) == 0;
    }

    // The folder and those on the way to it below the private one, all the account's.
    bool makeFolders(const QString &folder) const
    {
        if (!QDir().mkpath(folder))
            return false;
        for (QString f = folder; f.length() > m_folder.path().length(); f = QFileInfo(f).path())
            if (!own(f))
                return false;
        return true;
    }

    // A link is copied as what it points to; one to a folder is left out, as it may lead back up.
    bool copyTree(const QString &source, const QString &target) const
    {
        if (!QFileInfo(source).isDir())
            return QFile::copy(source, target) && own(target);
        if (!QDir().mkdir(target) || !own(target))
            return false;
        QDirIterator entries(source, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        while (entries.hasNext()) {
            const QFileInfo entry(entries.next());
            if (entry.isSymLink() && entry.isDir())
                continue;
            if (!copyTree(entry.filePath(), target + QLatin1Char('/') + entry.fileName()))
                return false;
        }
        return true;
    }

    const OtherAccount &m_account;
    QTemporaryDir m_folder;
    QString m_problem;
};

// A lock of path (a folder too) that the account holds with flock(1), as a script of its or a backup program would,
// from construction until the object goes: the test waits until it is held. The account must be able to read path.
class LockHeldByAccount
{
public:
    LockHeldByAccount(const OtherAccount &account, const QString &path)
    {
        account.start(&m_holder, QStringLiteral("sh"),
                      {QStringLiteral("-c"), QStringLiteral("exec 9<\"$1\" && flock 9 && echo held && read end"), QStringLiteral("sh"), path});
        const QDeadlineTimer deadline(30000);
        while (!m_output.contains("held\n") && m_holder.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            m_holder.waitForReadyRead(50);
            m_output += m_holder.readAllStandardOutput();
        }
        if (!held())
            ADD_FAILURE() << "the lock of " << path.toStdString() << " was not taken: "
                          << QString::fromLocal8Bit(m_output + m_holder.readAllStandardError()).toStdString();
    }
    ~LockHeldByAccount()
    {
        m_holder.closeWriteChannel();
        if (!m_holder.waitForFinished(10000)) {
            m_holder.kill();
            m_holder.waitForFinished(5000);
        }
    }
    LockHeldByAccount(const LockHeldByAccount &) = delete;
    LockHeldByAccount &operator=(const LockHeldByAccount &) = delete;

    bool held() const { return m_output.contains("held\n") && m_holder.state() == QProcess::Running; }

private:
    QProcess m_holder;
    QByteArray m_output;
};

// A small TCP and UDP client of Python's standard library, run as another
// account: sends the hex bytes to 127.0.0.1:port, then prints the hex of what
// came back and how it ended ("closed", or "quiet" after two seconds without a byte).
inline QStringList peerScript(const char *transport, quint16 port, const QByteArray &bytes,
                              const QString &host = QStringLiteral("127.0.0.1"))
{
    static const char *script = R"(import socket, sys
kind, host, port, data = sys.argv[1], sys.argv[2], int(sys.argv[3]), bytes.fromhex(sys.argv[4])
got, end = b"", "quiet"
if kind == "udp":
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.settimeout(2)
    s.sendto(data, (host, port))
    try:
        got = s.recv(65536)
    except socket.timeout:
        pass
else:
    s = socket.create_connection((host, port), timeout=10)
    try:
        s.sendall(data)
        s.settimeout(2)
        while True:
            part = s.recv(65536)
            if not part:
                end = "closed"
                break
            got += part
    except socket.timeout:
        pass
    except (ConnectionResetError, BrokenPipeError):
        end = "closed"
print(got.hex(), end)
)";
    return {QStringLiteral("-c"), QString::fromLatin1(script), QString::fromLatin1(transport), host,
            QString::number(port), QString::fromLatin1(bytes.toHex())};
}

} // namespace QuorvantisTest
