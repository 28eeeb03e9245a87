#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <functional>

class Hardwareconfig;

namespace AgentV2 {

// The rule twin of the semantic audit: a port that a pulse axis or counter binds
// through "hsp", "hsc" or the pulse wizard must not come back as an ordinary
// variable's address, and the pulse ports asked for must exist and be free.
struct HardwareProposeEngineAuditResult
{
    bool passed = true;
    QStringList issues;
    QString message;
    QString reason;
    QStringList availablePorts;
};

using RolePorts = QMap<QString, QStringList>;
using DeclaredVariableVisitor = std::function<void(const QString &name, const QString &comment, const QString &at)>;

const QStringList &pulseCompanionRoles();
QString pulsePortLabel(const QJsonValue &companion);
RolePorts collectRolePorts(const QJsonObject &content);
// The proposal's companion ports, with those of the project's axes and counters when a frame is given.
QSet<QString> pulseCompanionPortSet(const QJsonObject &content, const Hardwareconfig *frame = nullptr);
void readVariableEntry(const QJsonValue &entry, QString *name, QString *comment, QString *at);
void forEachDeclaredVariable(const QJsonObject &content, const DeclaredVariableVisitor &visit);

HardwareProposeEngineAuditResult runHardwareProposeEngineAudit(const QJsonObject &content, const Hardwareconfig *frame);
// The computed allocation's mappings against the proposal's own companion ports.
bool auditRequirementMappingPorts(const QJsonArray &mappings, const QJsonObject &content, QStringList *issues = nullptr);

} // namespace AgentV2
