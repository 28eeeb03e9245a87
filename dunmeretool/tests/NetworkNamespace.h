#pragma once

#include <QString>
#include <QStringList>

// The broadcast and DHCP tests run in network namespaces of their own: the
// test program again under unshare for the tool's side, the module's side in
// a second namespace, joined by veth pairs. Nothing reaches the machine's
// own networks.

// True inside the tool's namespace: the test body runs there.
bool insideToolNamespace();
// Runs the named test again in a namespace of its own; false, with `why`,
// when namespaces cannot be made here, and a failure when the run inside failed.
bool runInToolNamespace(const char *testName, QString &why);
// Runs a command; true when it ended with 0 within 10 s.
bool runCommand(const QString &program, const QStringList &arguments);
// A veth pair from this namespace into the module process's, the tool on
// <net>.1/24 and the module on <net>.10/24, with the module side's MAC when given.
bool linkToModule(qint64 modulePid, const QString &toolSide, const QString &moduleSide, const QString &net,
                  const QString &moduleMac = {});
