#include "SimulatorInstall.h"

#include <LoopbackPorts.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QHostAddress>
#include <QTcpSocket>

// A port below the kernel's ephemeral range: the simulator listens on it only when the manager first needs it,
// and meanwhile no other test's listen on port 0 can be given it.
quint16 freePort()
{
    return QuorvantisTest::portBelowEphemeralRange();
}

bool installSimulator(const QTemporaryDir &programs, const QString &programPath, const QString &tempDir,
                      quint16 controlPort, const QString &settingsDir, const QString &logPath)
{
    // Without the built program the starter would start nothing: the tests name it as a missing peer.
    if (!QFileInfo(programPath).isExecutable())
        return false;
    QFile script(programs.filePath("QuorvantisSIM"));
    if (!script.open(QIODevice::WriteOnly))
        return false;
    const QString settings =
        settingsDir.isEmpty() ? QString() : QStringLiteral("XDG_CONFIG_HOME='%1' ").arg(settingsDir);
    const QString log = logPath.isEmpty() ? QString() : QStringLiteral(" 2>>'%1'").arg(logPath);
    // The arguments the IDE gives (the language) reach the program. The
    // temporary folder is its runtime folder too, where its lock lies.
    script.write(QStringLiteral("#!/bin/sh\n%1TMPDIR='%2' XDG_RUNTIME_DIR='%2' QT_QPA_PLATFORM=offscreen "
                                "exec '%3' --server "
                                "--control-port %4 --udp-port %5 \"$@\"%6\n")
                     .arg(settings, tempDir, programPath)
                     .arg(controlPort)
                     .arg(freePort())
                     .arg(log)
                     .toUtf8());
    script.close();
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TestSimulator::TestSimulator(const QString &programPath)
    : m_programPath(programPath)
{
    const quint16 controlPort = freePort();
    installed = installSimulator(programs, programPath, temp.path(), controlPort, settings.path());
    manager.setProgramDir(programs.path());
    manager.setControlPort(controlPort);
}

bool TestSimulator::keepLog(const QString &path)
{
    installed = installSimulator(programs, m_programPath, temp.path(), quint16(manager.controlPort()), settings.path(),
                                 path);
    return installed;
}

TestSimulator::~TestSimulator()
{
    if (installed)
        manager.shutdown();
}

namespace {

bool listening(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    return probe.waitForConnected(500);
}

} // namespace

bool TestSimulator::startAndWait(int timeoutMs)
{
    if (!installed)
        return false;
    if (listening(quint16(manager.controlPort())))
        return true;
    QProcess launcher;
    launcher.setProgram(programs.filePath("QuorvantisSIM"));
    // Where the manager would start it: the simulator keeps files in its working folder.
    launcher.setWorkingDirectory(manager.programDir());
    launcher.setStandardInputFile(QProcess::nullDevice());
    launcher.setStandardOutputFile(QProcess::nullDevice());
    launcher.setStandardErrorFile(errorLogPath.isEmpty() ? QProcess::nullDevice() : errorLogPath);
    if (!launcher.startDetached())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (listening(quint16(manager.controlPort())))
            return true;
        QThread::msleep(50);
    }
    return false;
}
