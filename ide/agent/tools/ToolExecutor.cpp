/*
 * Takes a tool call from its argument text to a result text. The text overload parses the JSON and
 * lowers the keys, then the object overload passes the call through the gates in order: turn
 * backup, read-only mode, project lock, closed topics. The first refusal is returned as the
 * answer. A call that passes goes to the built-in table, else to the plug-in registry. Results of
 * ListCatalog feed the closed topics kept in ToolContext, which the topic gate consults on later
 * calls.
 */
#include "ToolExecutor.h"

#include "AskUserTool.h"
#include <agent/tools/command/CommandFacadeTool.h>
#include <agent/tools/project/CreateFacadeTool.h>
#include "DeclareSubPlanStepsTool.h"
#include <agent/tools/project/DeleteFacadeTool.h>
#include "FindToolInfoTool.h"
#include <agent/tools/project/GlobFacadeTool.h>
#include <agent/tools/project/GrepFacadeTool.h>
#include <agent/tools/project/ListCatalogFacadeTool.h>
#include <agent/tools/project/ListHmiCatalogFacadeTool.h>
#include <agent/tools/project/ListEipEdsFacadeTool.h>
#include <agent/tools/project/LookupBlockPinsFacadeTool.h>
#include "McpPluginRegistry.h"
#include "PlanAdvanceTool.h"
#include "PlanSubstepAdvanceTool.h"
#include "PlanSubstepReopenTool.h"
#include <agent/tools/project/ReadBackupFacadeTool.h>
#include <agent/tools/project/ReadFacadeTool.h>
#include <agent/tools/project/ReadLintsFacadeTool.h>
#include <agent/tools/project/RenameFacadeTool.h>
#include <agent/tools/project/RestoreProjectBackupFacadeTool.h>
#include <agent/tools/project/StrReplaceFacadeTool.h>
#include "TaskTool.h"
#include <agent/tools/project/ToolCatalogUtil.h>
#include "ToolContext.h"
#include "ToolJson.h"
#include "ToolNames.h"
#include "ToolRegistry.h"
#include "ToolTable.h"
#include "ToolUtil.h"
#include <agent/tools/project/UpsertFacadeTool.h>
#include <agent/tools/project/WriteFacadeTool.h>

#include <agent/knowledge/eds_index/EipEdsIndexService.h>
#include <agent/AgentV2Util.h>
#include <agent/tools/knowledge/CaptureHmiScreenFacadeTool.h>
#include <agent/tools/knowledge/ListAttachFolderFacadeTool.h>
#include <agent/tools/knowledge/SearchAttachDocFacadeTool.h>
#include <agent/tools/knowledge/ReadEipEdsFacadeTool.h>
#include <agent/tools/knowledge/SearchEipEdsFacadeTool.h>
#include <agent/tools/knowledge/ReadManualFacadeTool.h>
#include <agent/tools/knowledge/SearchManualFacadeTool.h>
#include <agent/tools/project/EipEdsLibraryTools.h>
#include <agent/tools/knowledge/ViewAttachImageFacadeTool.h>

#include <agent/log/AiAgentLog.h>

#include <QCoreApplication>
#include <QJsonParseError>
#include <QSet>

#include <algorithm>

namespace {

// Both failures carry the same hint; only the code and message tell the model whether its text was
// cut off or malformed.
QString argumentsError(bool truncated)
{
    return compactJson(
        AiOutcome::failure(truncated ? QStringLiteral("arguments_truncated") : QStringLiteral("invalid_arguments_json"),
                           truncated ? QStringLiteral("Tool arguments JSON was truncated (often at max_tokens).")
                                     : QStringLiteral("Tool arguments JSON is invalid."),
                           QStringLiteral("For HMI/JSON Write or Upsert, pass content as a JSON object in arguments "
                                          "(Right: content:{...}), not a string of JSON. If a screen Write was "
                                          "truncated, do not retry the full page — Upsert remaining widgets and reuse "
                                          "ids already on the page."))
            .toJson());
}

// Tells cut-off text from malformed text. Only text that opens with a brace can count as
// truncated, so empty text or an array is reported as invalid. The missing closing brace catches
// cuts the parser names differently: {"a":tru stops inside a literal, yet still counts as
// truncated.
bool isTruncated(const QString &text, QJsonParseError::ParseError error)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('{')))
        return false;
    return error == QJsonParseError::UnterminatedObject || error == QJsonParseError::UnterminatedArray
        || error == QJsonParseError::UnterminatedString || !trimmed.endsWith(QLatin1Char('}'));
}

// The name goes in after translation, so translators must keep the %1 placeholder.
QString readOnlyError(const QString &what)
{
    return compactJson(AiOutcome::failure(QStringLiteral("read_only_mode"),
                                          QCoreApplication::translate("ToolExecutor",
                                                                      "%1 changes the project or the PLC, which this "
                                                                      "read-only turn does not allow.")
                                              .arg(what))
                           .toJson());
}

// The Command actions that change state; the others only read or propose.
bool commandChangesState(const QJsonObject &arguments)
{
    // Trimmed and lowered before comparing, so " HMI_Interact " is recognised as hmi_interact;
    // entries of the set must therefore be in lower case.
    const QString action = arguments.value(QStringLiteral("action")).toString().trimmed().toLower();
    static const QSet<QString> alwaysChanging = {QStringLiteral("set_user_type_lock"),
                                                 QStringLiteral("set_user_var_lock"), QStringLiteral("hmi_interact")};
    if (alwaysChanging.contains(action))
        return true;
    // The two propose actions depend on the mode: propose_force with mode "apply" changes state,
    // while the same action with another mode or none does not. A new action that changes state
    // has to be added here or to the set above, or read-only turns will let it through.
    const bool applies = arguments.value(QStringLiteral("mode")).toString().trimmed().toLower() == QLatin1String("apply");
    return applies && (action == QLatin1String("propose_breakpoint") || action == QLatin1String("propose_force"));
}

} // namespace

// The executor passes itself as the context's owner, the object from which the open project is
// looked for.
ToolExecutor::ToolExecutor(QObject *parent)
    : QObject(parent), m_toolTable(std::make_unique<ToolTable>()), m_toolContext(std::make_unique<ToolContext>(this))
{
    ToolContext *context = m_toolContext.get();
    // Set before the first tool is built, so the table pointer is already there when tools receive
    // the context.
    context->toolTable = m_toolTable.get();
    // The catalogue and knowledge tools take their places beside these as they land.
    m_toolTable->add(std::make_unique<GlobFacadeTool>(context));
    m_toolTable->add(std::make_unique<ReadFacadeTool>(context));
    m_toolTable->add(std::make_unique<CreateFacadeTool>(context));
    m_toolTable->add(std::make_unique<WriteFacadeTool>(context));
    m_toolTable->add(std::make_unique<UpsertFacadeTool>(context));
    m_toolTable->add(std::make_unique<StrReplaceFacadeTool>(context));
    m_toolTable->add(std::make_unique<DeleteFacadeTool>(context));
    m_toolTable->add(std::make_unique<RenameFacadeTool>(context));
    m_toolTable->add(std::make_unique<ReadBackupFacadeTool>(context));
    m_toolTable->add(std::make_unique<RestoreProjectBackupFacadeTool>(context));
    m_toolTable->add(std::make_unique<GrepFacadeTool>(context));
    m_toolTable->add(std::make_unique<ReadLintsFacadeTool>(context));
    m_toolTable->add(std::make_unique<ListCatalogFacadeTool>(context));
    m_toolTable->add(std::make_unique<LookupBlockPinsFacadeTool>(context));
    m_toolTable->add(std::make_unique<ListHmiCatalogFacadeTool>(context));
    m_toolTable->add(std::make_unique<ListEipEdsFacadeTool>(context));
    m_toolTable->add(std::make_unique<CommandFacadeTool>(context));
    m_toolTable->add(std::make_unique<SearchAttachDocFacadeTool>(context));
    m_toolTable->add(std::make_unique<ListAttachFolderFacadeTool>(context));
    m_toolTable->add(std::make_unique<ViewAttachImageFacadeTool>(context));
    m_toolTable->add(std::make_unique<CaptureHmiScreenFacadeTool>(context));
    // EDS knowledge: the index is brought up to date in the background, not waited for.
    EipEdsIndexService::ensureFresh();
    m_toolTable->add(std::make_unique<SearchEipEdsFacadeTool>(context));
    m_toolTable->add(std::make_unique<ReadEipEdsFacadeTool>(context));
    m_toolTable->add(std::make_unique<EipImportEdsFacadeTool>(context));
    m_toolTable->add(std::make_unique<EipUnloadEdsFacadeTool>(context));
    m_toolTable->add(std::make_unique<SearchManualFacadeTool>(context));
    m_toolTable->add(std::make_unique<ReadManualFacadeTool>(context));
    m_toolTable->add(std::make_unique<AskUserTool>(context));
    m_toolTable->add(std::make_unique<PlanAdvanceTool>(context));
    m_toolTable->add(std::make_unique<DeclareSubPlanStepsTool>(context));
    m_toolTable->add(std::make_unique<PlanSubstepAdvanceTool>(context));
    m_toolTable->add(std::make_unique<PlanSubstepReopenTool>(context));
    m_toolTable->add(std::make_unique<FindToolInfoTool>(context));
    m_toolTable->add(std::make_unique<TaskTool>(context));
    // Set last: context->executor is still null while the tool constructors run, so they must not
    // use it.
    context->executor = this;
}

// The context goes first because it holds a raw pointer to the table. The tools are destroyed
// after it, so their destructors must not touch the context they were given.
ToolExecutor::~ToolExecutor()
{
    m_toolContext.reset();
    m_toolTable.reset();
}

QJsonObject ToolExecutor::lowerCaseArgumentKeys(const QJsonObject &arguments)
{
    return AgentV2Util::lowerCaseKeys(arguments);
}

QString ToolExecutor::discoveryClosedResult(const QString &topic)
{
    QJsonObject result =
        AiOutcome::failure(QStringLiteral("discovery_closed"),
                           tr("Catalog discovery for \"%1\" is already closed this turn.").arg(topic),
                           tr("Do not retry ListCatalog for this topic. Create a user FB, or self-implement the "
                              "algorithm."))
            .toJson();
    // These fields are added to the finished JSON object beside the failure's own: closed_topic
    // repeats the topic as asked, and next lists the ways forward.
    result.insert(QStringLiteral("closed_topic"), topic);
    result.insert(QStringLiteral("next"), QJsonArray{tr("Create a user FB"), tr("Self-implement the algorithm")});
    return compactJson(result);
}

QString ToolExecutor::executeTool(const QString &name, const QString &argumentsText, bool readOnly)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(argumentsText.toUtf8(), &parseError);
    // Valid JSON that is no object, such as [1], is refused here as well, since tools take named
    // arguments only.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return argumentsError(isTruncated(argumentsText, parseError.error));
    // Keys are lowered only on this path; callers of the object overload must have done it. The
    // original text travels along for the mutation log.
    return executeTool(name, lowerCaseArgumentKeys(document.object()), argumentsText, readOnly);
}

QString ToolExecutor::executeTool(const QString &name, const QJsonObject &arguments, const QString &argumentsText,
                                  bool readOnly)
{
    // Every later check uses the trimmed name. Case is kept, so "write" is not the tool "Write".
    const QString tool = name.trimmed();

    // Nothing of the turn reaches the project before its backup is whole, and nothing at all after it failed.
    const QString backupFailure = m_toolContext->waitForTurnBackup();
    if (!backupFailure.isEmpty())
        return compactJson(AiOutcome::failure(QStringLiteral("turn_backup_failed"),
                                              tr("The project backup of this turn failed (%1): nothing is changed "
                                                 "in this turn.")
                                                  .arg(backupFailure))
                               .toJson());
    // Checked before the lock, so a read-only turn gets the read-only reason even when the project
    // is locked too.
    const QString refusal = readOnlyRefusal(tool, arguments, readOnly);
    if (!refusal.isEmpty())
        return refusal;
    // Decided once by name and used twice, for the lock here and for the log below. The check is
    // static and works without a registry set.
    const bool writes = ToolRegistry::isWriteTool(tool);
    if (writes) {
        const QString locked = ToolUtil::projectLockError(m_toolContext.get());
        if (!locked.isEmpty())
            return locked;
    }
    // Asked before dispatch, so a closed topic costs no catalogue or manual search.
    const QString closed = closedTopicRefusal(tool, arguments);
    if (!closed.isEmpty())
        return closed;

    // Built-in tools win over plug-in tools of the same name. readOnlyRefusal relies on this order
    // when it asks the plug-in registry only about names the table lacks.
    if (m_toolTable->contains(tool)) {
        const QString result = m_toolTable->execute(tool, arguments);
        // Logged after the run, with its result, whether that reports success or failure. Calls
        // refused by the gates above have returned already and are not logged here.
        if (writes)
            AiAgentLog::logMutation(tool, argumentsText, result, QString());
        // Must follow the run, because the result itself says which topics are now closed.
        if (tool == ToolNames::ListCatalog)
            recordClosedTopics(result);
        return result;
    }
    if (m_mcpRegistry && m_mcpRegistry->hasTool(tool))
        return m_mcpRegistry->callTool(tool, arguments);
    return unknownToolText();
}

QString ToolExecutor::toolDisplayName(const QString &name) const
{
    // Asks the built-in table alone; plug-in names are not looked up in the plug-in registry.
    return m_toolTable->displayName(name);
}

QString ToolExecutor::readOnlyRefusal(const QString &name, const QJsonObject &arguments, bool readOnly) const
{
    // Either source is enough: the call's own flag or the registry's mode. Without a registry only
    // the flag counts.
    if (!readOnly && (!m_registry || !m_registry->readOnlyMode()))
        return QString();
    if (ToolRegistry::isWriteTool(name))
        return readOnlyError(name);
    // Command is judged by its arguments, not its name, so its reading and proposing actions stay
    // usable in a read-only turn.
    if (name == ToolNames::Command && commandChangesState(arguments))
        return readOnlyError(QStringLiteral("Command %1").arg(arguments.value(QStringLiteral("action")).toString().trimmed()));
    // A plug-in tool has to be known as read-only to run; otherwise it is refused. A name nobody
    // offers passes here and ends as the unknown-tool answer.
    if (!m_toolTable->contains(name) && m_mcpRegistry && m_mcpRegistry->hasTool(name)
        && !m_mcpRegistry->isReadOnlyTool(name))
        return readOnlyError(name);
    return QString();
}

QString ToolExecutor::closedTopicRefusal(const QString &name, const QJsonObject &arguments) const
{
    if (name == ToolNames::ListCatalog) {
        const QStringList keywords = ToolCatalogUtil::collectCatalogKeywords(arguments);
        // Only a search for a single keyword is refused. With two keywords, one closed and one
        // open, the call runs, so the open one can still be found.
        if (keywords.size() == 1 && m_toolContext->isClosedTopic(keywords.first()))
            return discoveryClosedResult(keywords.first());
    } else if (name == ToolNames::SearchManual) {
        const QString query = arguments.value(QStringLiteral("query")).toString().trimmed();
        // The whole query is tested with the looser match, since a question usually wraps the
        // topic in other words: "pid tuning" touches a closed "pid".
        if (!query.isEmpty() && m_toolContext->touchesClosedTopic(query))
            return discoveryClosedResult(query);
    }
    return QString();
}

void ToolExecutor::recordClosedTopics(const QString &result)
{
    // A result that is not a JSON object parses to an empty one, so nothing is closed.
    const QJsonObject object = QJsonDocument::fromJson(result.trimmed().toUtf8()).object();
    auto close = [this](const QJsonObject &entry) {
        const QString topic = entry.value(QStringLiteral("closed_topic")).toString().trimmed();
        // Needs both a true discovery_closed and a topic that is not blank; a topic alone closes
        // nothing.
        if (entry.value(QStringLiteral("discovery_closed")).toBool() && !topic.isEmpty())
            m_toolContext->closeDiscoveryTopic(topic);
    };
    close(object);
    // A batch answer carries one entry per search. With results {PID, closed true} and {CRC,
    // closed false}, only PID is closed.
    if (object.value(QStringLiteral("batch")).toBool()) {
        for (const QJsonValue &entry : object.value(QStringLiteral("results")).toArray())
            close(entry.toObject());
    }
}
