#include "SimulatorInstall.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool installSimulator(const QTemporaryDir &programs, const QString &programPath, const QString &tempDir,
                      quint16 controlPort)
{
    QFile script(programs.filePath("QuorvantisSIM"));
    if (!script.open(QIODevice::WriteOnly))
        return false;
    script.write(QStringLiteral("#!/bin/sh\nTMPDIR='%1' QT_QPA_PLATFORM=offscreen exec '%2' --server "
                                "--control-port %3 --udp-port %4\n")
                     .arg(tempDir, programPath)
                     .arg(controlPort)
                     .arg(freePort())
                     .toUtf8());
    script.close();
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TestSimulator::TestSimulator(const QString &programPath)
{
    const quint16 controlPort = freePort();
    installed = installSimulator(programs, programPath, temp.path(), controlPort);
    manager.setProgramDir(programs.path());
    manager.setControlPort(controlPort);
}
