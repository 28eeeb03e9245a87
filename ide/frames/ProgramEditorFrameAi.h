#pragma once

#include "AiFrameRecords.h"

#include <plcmodel/BuildMessage.h>
#include <plcmodel/PLC_Var.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

class ProgramEditorFrame;
class ProjectMag;

// What the program block frames ask of the project for the assistant; the
// project, which lives above the frames, registers itself when it is made.
class ProgramBlockProjectServices
{
public:
    virtual ~ProgramBlockProjectServices() = default;
    // "known_call_sites" of the block and the caller rules.
    virtual void addCallSiteAwareness(ProjectMag *project, QJsonObject &json, const QString &path) = 0;
    // "interface_changed", "interface_diff" and "affected_call_sites" of a changed interface.
    virtual void addInterfaceChange(ProjectMag *project, QJsonObject &json, const QString &path,
                                    const QJsonObject &diff) = 0;
    // Removes the block's tree item and destroys the frame; false when no block manager holds it.
    virtual bool deleteBlock(ProjectMag *project, ProgramEditorFrame *frame) = 0;
};
void setProgramBlockProjectServices(ProgramBlockProjectServices *services);

// The pieces of the program block frame's answers to the assistant.
namespace ProgramEditorFrameAi {

ProgramBlockProjectServices *projectServices();

bool looksLikeLdJson(const QString &text);
bool containsFbFcCall(const QString &text);
// Output bindings to nothing ("Q =>" before "," or ")") removed; removed counts them.
QString stripEmptyOutputBindings(const QString &text, int *removed);
void addChangedNetworks(QJsonObject &report, const QStringList &names);
bool setNetworkNote(const QString &ldJson, const QString &network, const QString &note, QString *output);

// Ladder read supplement: instructions and user blocks the networks use, with lookups.
QJsonObject ladderReadSupplement(const QString &exportJson);
void addContentStateHint(QJsonObject &metadata, const QJsonObject &root);

// Interface pins of FB/FC blocks and their changes.
QJsonObject interfacePinDiff(const std::vector<PLC_VAR_PTR> &before, const std::vector<PLC_VAR_PTR> &after);
void addInterfaceChangeReport(QJsonObject &report, ProgramEditorFrame *frame, const std::vector<PLC_VAR_PTR> &before);

// The ST syntax check of a text for a program type (3 also reads type declarations).
AiFrameLintResult syntaxLint(int programType, const QString &text);

// Build diagnostics.
QJsonObject ladderDiagnosticJson(const BuildMessage &message);
void addUserIdeHint(QJsonObject &details, const QStringList &errors, const std::vector<BuildMessage> &ladder);
void addCompileLists(QJsonObject &details, const QStringList &errors, const QStringList &warnings,
                     const std::vector<BuildMessage> &ladder);
void addMergedDiagnostics(QJsonObject &details, const QList<AiFrameDiagnostic> &positioned);
void addPostWriteLint(QJsonObject &details, ProgramEditorFrame *frame);
void addStRepairContext(ProgramEditorFrame *frame, QJsonObject &details);
bool isUndefinedIdentifierMessage(const QString &message);
QString extractVarDeclarations(const QString &text);

// Text replacement.
QString longestIdentifier(const QString &text);
bool hasPositiveInt(const QJsonObject &object, const QString &key);
void addStPatchContext(QJsonObject &details, QString *hint, const QString &source, const QString &oldString,
                       const QString &code, int anchorLine);
void addInsertionPointHint(QJsonObject &details, const QString &kind);

} // namespace ProgramEditorFrameAi
