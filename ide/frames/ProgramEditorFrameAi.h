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

// The pieces of the program block frame's answers to the assistant.
namespace ProgramEditorFrameAi {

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
