#pragma once

#include <agent/plan/SkillRouteResult.h>
#include <agent/plan/TurnInput.h>

#include <QString>
#include <QStringList>
#include <QVector>

class ProjectMag;

enum TargetGateDecision : int { TargetResolved = 1, TargetChoose = 2, TargetCreate = 3 };

struct TargetGateResult
{
    int decision = TargetResolved;
    QString targetPlc;
    QString targetHmiRoot;
    QString hmiMode;   // "embedded" or "standalone" with a resolved HMI owner
    QString kind;      // "hmi" for the HMI gate
    QStringList options;
    QStringList hinted;
    QString question;
};

// Which PLC, or which HMI owner ("PLC_x/HMI" or a standalone device), a
// routed turn works on: from the target chosen earlier, the paths the user
// cited, the PLCs named in the text and attachments, and the router's PLC
// candidates. Asks nothing and changes nothing; names compare loosely.
namespace PlcTargetGate {

using AgentV2::PlcCandidate;

TargetGateResult resolvePlc(const TurnInput &input, const QStringList &plcNames,
                            const QVector<PlcCandidate> &candidates);
TargetGateResult resolveHmi(const TurnInput &input, const QStringList &owners);

bool needsPlcTarget(const QStringList &skillIds);
bool hasHmiSkill(const QStringList &skillIds);
void removeHmiSkills(QStringList &skillIds);
// A standalone HMI device, or an HMI-capable target PLC (any PLC without a target).
bool hasHmiOwner(const ProjectMag *project, const QString &targetPlc);
// Drops the HMI skills of a PLC and HMI request that no HMI can serve; true when it did.
bool stripUnsupportedHmiSkills(AgentV2::SkillRouteResult &route, const ProjectMag *project, const QString &targetPlc);

// A reply typed instead of a click on the target card; empty when it names none or several.
QString matchTypedPlc(const QString &text, const QStringList &plcNames);
QString matchTypedOwner(const QString &text, const QStringList &owners);
QString matchOwner(const QString &text, const QStringList &owners);
QString firstLooseMatch(const QString &text, const QStringList &candidates);

// The frame paths of the turn, then the paths of its "[@path]]" and "[[@path]]" tags.
QStringList explicitFramePaths(const TurnInput &input);
QString plcOfPath(const QString &path);
QStringList plcsFromPaths(const QStringList &paths, const QStringList &plcNames);
QStringList hmiOwnersFromPaths(const QStringList &paths, const QStringList &owners);
// Every PLC the text or the attachments' texts name, each scored 60.
QVector<PlcCandidate> mentionedPlcs(const TurnInput &input, const QStringList &plcNames);

} // namespace PlcTargetGate
