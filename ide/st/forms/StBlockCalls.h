#pragma once

#include <plcmodel/InstructionLineChecks.h>

#include <QList>
#include <QString>

#include <list>
#include <memory>
#include <tuple>
#include <vector>

class PLC;
class ProjectMag;
class StCallOutline;
struct userFunInfo;

// The calls of an ST block as the build collects them: the function block instances its declarations name
// (each as its catalogue folder, type and name) and the functions its source calls, resolved in the project
// (a system block of the catalogue as the project's block of it). The call records the build numbers go to
// entries, in place of what it held; what cannot be resolved is reported under the block (its PLC's name and its path).
QList<BlockCall> stBlockCalls(ProjectMag *project, PLC *plc,
                              const std::vector<std::tuple<QString, QString, QString>> &instances,
                              const std::list<QString> &functions, const QString &plcName, const QString &path,
                              std::list<std::shared_ptr<userFunInfo>> &entries);

// The calls of an ST block's source read without an editor, resolved as its editor resolves them (the outline
// parses the source again only when it changed); the call records the build numbers go to entries.
QList<BlockCall> stSourceBlockCalls(const QString &source, int programType, StCallOutline &outline, ProjectMag *project,
                                    PLC *plc, const QString &path, std::list<std::shared_ptr<userFunInfo>> &entries);
