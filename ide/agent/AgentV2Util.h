#pragma once

#include <agent/base/AgentResources.h>
#include <agent/base/ToolPaths.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>

class QRegularExpression;

struct TurnInput;
namespace AgentV2 {
struct ExecutionPlan;
struct IntentExtraction;
struct PlanDirectiveContext;
struct ToolCall;
}

// The agent's shared text helpers: pure functions of JSON values and texts.
// JSON that does not parse reads as an empty object or array; nothing here
// reports errors or keeps state beyond function-local constants.
namespace AgentV2Util {

// ---- Tool arguments, results and calls ----

bool parseJsonObject(const QString &text, QJsonObject *out);
// Keys in lower case; a key written in lower case wins over its other spellings.
QJsonObject lowerCaseKeys(const QJsonObject &object);
bool parseToolArgs(const QString &argumentsText, QJsonObject *out);
QString toolArgPath(const QString &argumentsText);
// "path" trimmed.
QString toolArgPath(const QJsonObject &arguments);
bool buildFlagArg(const QString &argumentsText);
bool toolResultOk(const QString &resultText);
QString toolResultErrorCode(const QString &resultText);
// {"error","hint","message","ok":false}, compact; "hint" only when given.
QString toolErrorJson(const QString &code, const QString &message, const QString &hint = QString());
bool toolArgsContentObject(const QJsonObject &arguments, QJsonObject *out);
QString toolArgsContentText(const QJsonObject &arguments);
QString withToolArgsContent(const QJsonObject &arguments, const QJsonObject &content);

// Write, Upsert, StrReplace, Create, Delete, Rename.
bool isProjectWriteTool(const QString &name);
bool isReadOnlyTool(const QString &name);
bool isHowToQuestion(const QString &text);
bool hasWriteIntent(const QString &text);
// The tool name, trimmed, is the wanted one ignoring letter case.
bool isToolNamed(const QString &name, const char *wanted);

QString hardwareWriteMode(const QString &argumentsText);
QString hardwareWriteMode(const QJsonObject &arguments);
bool isHardwareProposalContent(const QJsonObject &content);
bool isChannelParamsWrite(const QJsonObject &record);
bool isHardwareProposalWrite(const QJsonObject &record);
bool isModbusConfigWrite(const QJsonObject &record);
bool isEipConfigWrite(const QJsonObject &record);
bool isHardwareConfirmWrite(const QJsonObject &record);
bool hardwareWriteChangesConfig(const QJsonObject &result);

// Questions over the turn's tool-call records ("name", "arguments", "result", "ok").
bool hasProjectWrite(const QJsonArray &records);
bool writesNeedBuild(const QJsonArray &records, bool whenNoWrite);
bool hasBuildLint(const QJsonArray &records);
bool buildCheckPending(const QJsonArray &records, bool whenNoWrite);
bool hasCleanBuildLint(const QJsonArray &records);
// The latest successful write of every path that needs a build reported a clean build of its own.
bool writesReportedCleanBuild(const QJsonArray &records);
// "<path>: <errors>" for every path whose latest successful write was checked with errors.
QStringList writeCheckErrors(const QJsonArray &records);
bool buildLintAfterLastWrite(const QJsonArray &records);
bool onlyReadOnlyTools(const QJsonArray &records);
bool lastWriteDeniedByUser(const QJsonArray &records);
bool hasHardwareConfirmWrite(const QJsonArray &records);
int trailingChannelParamsAuditFailures(const QJsonArray &records);
int trailingProposalEngineAuditFailures(const QJsonArray &records);
int trailingProposalSemanticAuditFailures(const QJsonArray &records);
int trailingModbusAuditFailures(const QJsonArray &records);
int trailingEipAuditFailures(const QJsonArray &records);

struct CallerSyncState
{
    QStringList pendingCallSites;
    QString changedPath;
};
CallerSyncState pendingCallerSync(const QJsonArray &records);
QStringList affectedCallSites(const QString &resultText);

struct RenameConfirmState
{
    bool pending = false;
    QString path;
    QString oldPath;
    QStringList affectedFiles;
};
RenameConfirmState pendingRenameConfirmation(const QJsonArray &records);
QStringList renameAffectedStFiles(const QJsonObject &renameResult);

// ---- Conversation scans and the markers the agent puts into the conversation ----

// "Q: ...\nA: ..." of each answered ask_user call from start on, a blank line between.
QString askUserTranscript(const QJsonArray &messages, int start);
QStringList collectWrittenPaths(const QJsonArray &messages);
QString toolNameForCallId(const QJsonArray &messages, int index, const QString &callId);
bool isRepeatedUserRequest(const QJsonArray &messages, const TurnInput &request);
bool toolResultSucceeded(const QString &resultText);
bool isSummaryMessageText(const QString &text);
QString attachedFilesHeader();
QString attachedFilesMarker();
QString planUserRequestMarker();

// ---- Plan manifests: "type_names", "type_paths", "tab_names", "tab_paths" ----

QString lockedAddressContractKey();
QJsonObject lockedAddressContract(const AgentV2::ExecutionPlan &plan);
QJsonObject mergeManifestArtifacts(const QJsonObject &a, const QJsonObject &b);
QJsonArray unionJsonTexts(const QJsonArray &a, const QJsonArray &b);
void appendUniqueJsonText(QJsonArray &array, const QString &text);
bool manifestCoversPath(const QJsonObject &manifest, const QString &path);

// What a plan is expected to produce.
struct PlanArtifact
{
    enum Kind { FunctionBlock = 1, UserType = 2, VariableTable = 3 };
    QString name;
    QString path;  // normalised, or empty
    int kind = 0;
};

// Groups of the paths a compile error names.
enum ArtifactGroup {
    RepairablePaths = 0,  // program blocks, and types or tables the contract does not lock
    LockedPaths = 1,      // types and tables under the locked address contract
    OtherPaths = 2,
    CurrentStepPaths = 3, // in the scope of the current plan step
};
using ArtifactGroups = std::array<QStringList, 4>;

// The name, or the type name or last segment of the path; nothing when both are empty.
void addPlanArtifact(QVector<PlanArtifact> *artifacts, const QString &name, const QString &path, int kind);
void collectPlanArtifacts(const AgentV2::ExecutionPlan &plan, QVector<PlanArtifact> *artifacts);
// The artifact's path, else its default path under plcName ("PLC_0" when empty).
QString artifactDefaultPath(const PlanArtifact &artifact, const QString &plcName);
void appendPathUnique(QStringList *paths, const QString &path);
void bucketArtifactPath(ArtifactGroups *groups, const AgentV2::ExecutionPlan &plan, int stepIndex, const QString &path);
// The entry replaces one of the same path and goes last; at most 20, oldest first.
QJsonObject planStepUserTypes(const QJsonObject &previous, const QJsonObject &entry);
QJsonArray userVarEntries(const QJsonObject &object);

// Where a failing project build's errors lie.
struct CompileErrorAttribution
{
    ArtifactGroups groups;
    int unattributedErrors = 0;
};
// Blank, "error" or "fatal", ignoring case.
bool isErrorSeverity(const QString &severity);
void collectErrorDiagnostics(const QJsonArray &diagnostics, QStringList *paths, QStringList *messages, int *unattributed);
CompileErrorAttribution attributeCompileErrors(const QString &buildResultText, const AgentV2::ExecutionPlan &plan,
                                               int stepIndex);

// ---- Checks and repairs of tool results ----

// A raw JSON string body decoded; an escape without meaning gives its letter,
// a backslash-u without four hex digits gives "u", a trailing backslash stays.
QString unescapeJsonString(const QString &raw);
// Block comments "(* *)" and "//" line comments removed, blank lines dropped, trimmed.
QString stripStComments(const QString &text);
// No code between the last END_VAR and END_FUNCTION_BLOCK (or END_FUNCTION); blank text counts as empty.
bool isProgramBodyEmpty(const QString &text);
// A successful write of a program block without a body gets "program_body_empty" and the fill hint.
QString markEmptyProgramBody(const AgentV2::ToolCall &call, const QString &resultText);

// Salvage of a Write, Create or Upsert whose argument text was cut at the
// output limit: Structured Text up to the cut, or a screen with its complete
// widgets. The salvaged call runs as a partial write; a later full rewrite of
// the path in the same turn is refused until a StrReplace or a full write lands.
bool salvageTruncatedToolArgs(const QString &argumentsText, QJsonObject *out);
bool salvageScreenArgs(const QString &argumentsText, const QString &path, QJsonObject *out);
// The "content" string up to the cut, decoded; empty when there is none.
QString contentStringValue(const QString &text);
// From the "{" of an object "content" to the end of the text.
QString contentObjectText(const QString &text);
bool looksLikeStSource(const QString &text);
bool hasLandedTruncatedWrite(const QJsonArray &records, const QString &path);
QString truncatedWriteBlockedResult(const QString &path);
// "partial", "truncated_salvaged", the hint and the "mutate" that allows only the continuing tools.
QString annotateSalvagedWrite(const QString &resultText, const QString &path);

// Lint results of ReadLints and the compiling write tools, and the plan-step
// directive ("mutate") that keeps the model on the current sub-step.
// The interface hints read the open project, so the caller above hands them in.
using InterfaceHintFunction = std::function<QJsonObject(const QJsonObject &result)>;
bool lintHasErrors(const QString &resultText);
// At most maximum (at least 1) error messages, "line N: " before those with a line, joined by "; ".
QString lintErrorSummary(const QString &resultText, int maximum);
bool toolResultPassesLint(const AgentV2::ToolCall &call, const QString &resultText);
QJsonObject toolCallRecordObject(const AgentV2::ToolCall &call, const QString &resultText, bool ok);
// The target was written since firstRecord, and for program code compiled cleanly.
bool hasSubStepEvidence(const QJsonArray &records, const QString &target, int firstRecord);
QString withMutateDirective(QJsonObject result, const QString &text, const QStringList &allowedTools);
QString applyPlanStepDirective(const AgentV2::ToolCall &call, const QString &resultText,
                               const AgentV2::PlanDirectiveContext &context, const QJsonArray &records,
                               const InterfaceHintFunction &addHints = {});
// A failing lint result of an earlier round shrunk to its summary, hints and directive.
QString elideLintResult(const QString &resultText, const InterfaceHintFunction &addHints = {});

// ---- The turn outcome record (schema_version 2) and its two renderings ----

// The previous record with this turn's changes, artifacts, build checks, request and conclusion folded in.
QJsonObject buildTurnRecord(const QJsonArray &toolCalls, const QJsonObject &previous,
                            const AgentV2::IntentExtraction &intent, const QString &status, const QString &requestText,
                            const QJsonArray &attachedFiles, const QString &userBackupId, const QString &finalText);
// Entries with a "path" or "local_path", keeping only the members the record stores.
QJsonArray normalizeAttachedFiles(const QJsonArray &files);
bool turnRecordHasContent(const QJsonObject &record);
QStringList turnRecordArtifactPaths(const QJsonObject &record);
// The text before an embedded outcome report, trimmed.
QString stripOutcomeReport(const QString &text);
const QString &userVariablesKey();
// The table the user sees with the final answer; empty without changes.
QString outcomeReportMarkdown(const QJsonObject &record);
// The record as the next turn's model reads it, with the findings of earlier analyses.
QString previousTurnReportText(const QJsonObject &record);

// ---- LLM failures ----

QString llmErrorMessage(const QString &code, const QString &detail);
bool isRetryableLlmError(const QString &code);
// The pause before the retry-th new attempt of a failed model request: 2 s, then 5 s.
int llmRetryDelayMs(int retry);

// ---- Mention tags "[@path]" and "[[@path]]" ----

// Shared with the chat's own token reading, so that both see the same tags.
const QRegularExpression &mentionTagPattern();
// Every tag removed, then trimmed; the blanks around a tag stay.
QString stripMentionTags(const QString &text);

} // namespace AgentV2Util
