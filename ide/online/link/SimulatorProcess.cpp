#include "SimulatorProcess.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QMutexLocker>
#include <QThread>

#include <vector>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {
constexpr int ReapPollMs = 50;

// The spawn's attributes and file actions, released however the start ends.
class SpawnSetup
{
public:
    SpawnSetup()
    {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
};
} // namespace

qint64 SimulatorProcess::start(const QString &program, const QStringList &arguments, const QString &workingDir,
                               QString *error)
{
    QList<QByteArray> encoded{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        encoded << argument.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const QByteArray folder = QFile::encodeName(workingDir);

    SpawnSetup setup;
    // A session of its own: the hang-up of the IDE's terminal and a Ctrl+C
    // there do not reach it. A thread of the IDE may block signals, and
    // SIGPIPE is ignored once a QProcess has started; the simulator starts
    // with neither, as a QProcess would start it.
    sigset_t none;
    sigemptyset(&none);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &pipe);
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, folder.constData());

    QMutexLocker lock(&m_mutex);
    pid_t pid = 0;
    const int failure = posix_spawn(&pid, argv.front(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (failure != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(failure));
        return 0;
    }
    m_started.append(pid);
    return pid;
}

bool SimulatorProcess::reap()
{
    QMutexLocker lock(&m_mutex);
    for (int i = m_started.size() - 1; i >= 0; --i) {
        int status = 0;
        pid_t result = 0;
        do {
            result = ::waitpid(m_started.at(i), &status, WNOHANG);
        } while (result < 0 && errno == EINTR);
        if (result != 0)  // ended and collected, or no longer ours to collect
            m_started.remove(i);
    }
    return m_started.isEmpty();
}

bool SimulatorProcess::waitForExit(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!reap()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(ReapPollMs);
    }
    return true;
}
