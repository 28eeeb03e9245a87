#pragma once

#include "PulseWizardProposal.h"

#include <hardware/proposal/HardwareDialogOps.h>

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

class Hardwareconfig;
class menubase;

// Which onboard port each pulse signal gets, and whether the PLC can take the axes and counters asked for.
// Sets of ports in use hold trimmed, upper-cased labels.

// The menu's channel count; 0 without a menu or below 1.
int menuChannelCapacity(const menubase *menu);
const menubase *cpuPulseMenu(const Hardwareconfig *hardware, const QString &name);

PortOption pickFreePort(const menubase *menu, const QString &role, const QSet<QString> &inUse);
QString portCatalogText(const menubase *menu, const QString &role);
QString freePortText(const menubase *menu, const QString &role, const QSet<QString> &inUse);

QJsonObject resolvePortRequest(const menubase *menu, const QString &role, const PortIntent &intent, bool isPulseOutput,
                               QSet<QString> *inUse, QString *error = nullptr, PulsePortError *detail = nullptr);
bool runPortPass(const QList<RolePortRequest> &requests, int pass, QSet<QString> &inUse, QString *error,
                 PulsePortError *detail);
bool resolvePulseProposalPorts(const QJsonObject &proposal, const menubase *pulseMenu, const menubase *counterMenu,
                               const QSet<QString> &inUse, QString *error, PulsePortError *detail);
bool checkPulseProposal(const QJsonObject &proposal, const Hardwareconfig *hardware, QString *error = nullptr,
                        PulsePortError *detail = nullptr);
