/*
 * Decides, before a tool call runs, whether it goes ahead or is refused. An empty HookDecision
 * lets the call through. A refusal carries a code, a message and a tool-error JSON, mostly built
 * by blockWith. The hooks keep no count or pending state of their own: what happened earlier in
 * the turn is worked out again on each run from the call records in the HookContext, so a decision
 * is only as good as the name, arguments and ok fields of those records.
 */
#include "PolicyHooks.h"

#include <agent/AgentV2Util.h>
#include <agent/routing/IToolRegistry.h>

#include <QCoreApplication>

namespace AgentV2 {

namespace {

QString recordName(const QJsonObject &record)
{
    return record.value(QStringLiteral("name")).toString();
}

// The long message goes both into the decision and into the tool-error JSON, while shortText
// appears in the JSON only. The code is the same in both places, so a caller can match on either.
HookDecision blockWith(const QString &code, const QString &shortText, const QString &message)
{
    return HookDecision::block(code, message, AgentV2Util::toolErrorJson(code, shortText, message));
}

// The context argument is the translation context, so each hook passes its own class name and the
// placeholder is looked up among that hook's texts.
QString moduleOr(const QString &path, const char *context)
{
    return path.isEmpty() ? QCoreApplication::translate(context, "(module)") : path;
}

// Shared by ReadOnlyModeHook and the lock setters in DangerousCommandHook, so both refusals look
// the same. The translation context stays ReadOnlyModeHook for either caller.
HookDecision readOnlyBlock()
{
    return blockWith(QStringLiteral("read_only_mode"),
                     QCoreApplication::translate("ReadOnlyModeHook", "Write tools are not allowed in Chat mode."),
                     QCoreApplication::translate("ReadOnlyModeHook",
                                                 "Chat mode blocks write tools; switch to Agent mode or use read-only tools."));
}

// Ignores case just as the allow-list test does; a stricter comparison here would let
// "Set_User_Var_Lock" pass the list and then escape the Chat mode refusal.
bool isLockSetter(const QString &action)
{
    return action.compare(QLatin1String("set_user_type_lock"), Qt::CaseInsensitive) == 0
           || action.compare(QLatin1String("set_user_var_lock"), Qt::CaseInsensitive) == 0;
}

// A missing key and a value that is not a JSON string both come back empty, so an element_id sent
// as the number 5 is treated as no element at all.
QString argString(const QJsonObject &arguments, const char *key)
{
    return arguments.value(QLatin1String(key)).toString().trimmed();
}

// An hmi_interact press that counts: neither "goto" nor "write".
bool isCountedPress(const QJsonObject &arguments)
{
    // A missing event is empty and thus neither of the two exceptions, so an hmi_interact without
    // an event counts as a press.
    const QString event = argString(arguments, "event").toLower();
    return argString(arguments, "action").compare(QLatin1String("hmi_interact"), Qt::CaseInsensitive) == 0
           && event != QLatin1String("goto") && event != QLatin1String("write");
}

bool isRead(const QString &name)
{
    return AgentV2Util::isToolNamed(name, "Read") || AgentV2Util::isToolNamed(name, "ReadBackup");
}

// Normalises a number so that equal windows give equal text: 10, 10.7 and the string " 10 " all
// become "o=10" for the label o. Strings that are no whole number, and values of other types, add
// nothing.
void appendNumberPart(QStringList &parts, const QJsonObject &arguments, const char *key, const char *label)
{
    const QJsonValue value = arguments.value(QLatin1String(key));
    if (value.isDouble()) {
        parts << QStringLiteral("%1=%2").arg(QLatin1String(label)).arg(qint64(value.toDouble()));
        return;
    }
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    if (value.isString() && ok)
        parts << QStringLiteral("%1=%2").arg(QLatin1String(label)).arg(number);
}

} // namespace

HookDecision ReadOnlyModeHook::run(HookContext &context)
{
    // Mode 0 is Chat mode; in other modes this hook has no say.
    if (context.mode != 0)
        return {};
    // The null test comes first, both to protect the call behind it and to refuse the tool when
    // nothing can tell whether it writes.
    if (!m_registry || m_registry->isWriteTool(context.toolName))
        return readOnlyBlock();
    return {};
}

HookDecision CallerSyncHook::run(HookContext &context)
{
    // Unlike ReadOnlyModeHook, a missing registry lets the call through here. Reads pass as well,
    // so the model can still look at the callers it has to change.
    if (!m_registry || context.mode != 1 || !m_registry->isWriteTool(context.toolName))
        return {};
    const AgentV2Util::CallerSyncState state = AgentV2Util::pendingCallerSync(context.turnToolCalls);
    if (state.pendingCallSites.isEmpty())
        return {};
    // A write aimed at a caller that is still pending is the way out of the block, so it passes;
    // the callers may be written in whatever order. Without this test the hook would refuse the
    // very writes it asks for.
    const QString target = AgentV2Util::toolArgPath(context.argumentsObject()).trimmed();
    for (const QString &caller : state.pendingCallSites) {
        if (caller.trimmed().compare(target, Qt::CaseInsensitive) == 0)
            return {};
    }
    const QString message =
        QCoreApplication::translate("CallerSyncHook", "Interface changed on %1; update pending callers before other writes: %2")
            .arg(moduleOr(state.changedPath, "CallerSyncHook"), state.pendingCallSites.join(QStringLiteral(", ")));
    return blockWith(QStringLiteral("caller_sync_pending"),
                     QCoreApplication::translate("CallerSyncHook", "Caller sync pending after interface change."), message);
}

HookDecision RenameCallerConfirmHook::run(HookContext &context)
{
    if (!m_registry || context.mode != 1)
        return {};
    const AgentV2Util::RenameConfirmState state = AgentV2Util::pendingRenameConfirmation(context.turnToolCalls);
    // ask_user is exempt whatever the registry says about it, because the refusal tells the model
    // to call it; blocking it would leave the turn no way forward.
    if (!state.pending || AgentV2Util::isToolNamed(context.toolName, "ask_user") || !m_registry->isWriteTool(context.toolName))
        return {};
    // The path is preferred and the old path is the fallback; with both empty, moduleOr supplies
    // the placeholder.
    const QString renamed = !state.path.isEmpty() ? state.path : state.oldPath;
    const QString message =
        QCoreApplication::translate("RenameCallerConfirmHook",
                                    "Rename of %1 may leave ST callers referencing the old name (%2). Tell the user the "
                                    "affected files, then call ask_user to ask whether to update them now.")
            .arg(moduleOr(renamed, "RenameCallerConfirmHook"), state.affectedFiles.join(QStringLiteral(", ")));
    return blockWith(QStringLiteral("rename_caller_update_needs_confirm"),
                     QCoreApplication::translate("RenameCallerConfirmHook",
                                                 "ST caller update after Rename requires user confirmation via ask_user."),
                     message);
}

const QStringList &DangerousCommandHook::allowedActions()
{
    // Built once on first use and returned by reference. The list is both the rule run checks and
    // the text of its error messages, so a new action added here is allowed and advertised
    // together. An entry that changes the project also belongs in isLockSetter if Chat mode is to
    // refuse it.
    static const QStringList actions{"list_modules",       "set_user_type_lock", "set_user_var_lock",
                                     "debug_runtime_env",  "debug_list_call_paths", "debug_snapshot",
                                     "propose_breakpoint", "propose_force",      "submit_diagnosis_report",
                                     "hmi_runtime_env",    "hmi_snapshot",       "hmi_interact"};
    return actions;
}

// The checks run from general to specific: action present, action on the list, lock setter in Chat
// mode, repeated press. The later ones rely on a known action, and tools other than Command leave
// at once.
HookDecision DangerousCommandHook::run(HookContext &context)
{
    if (!AgentV2Util::isToolNamed(context.toolName, "Command"))
        return {};
    const QJsonObject arguments = context.argumentsObject();
    const QString action = argString(arguments, "action");
    const QString supported = allowedActions().join(QStringLiteral(", "));
    if (action.isEmpty()) {
        const QString hint = QCoreApplication::translate("DangerousCommandHook", "Supported: %1").arg(supported);
        // Built without blockWith because the two texts differ here: the decision carries a plain
        // sentence, the tool-error JSON the list of supported actions.
        return HookDecision::block(
            QStringLiteral("missing_command_action"),
            QCoreApplication::translate("DangerousCommandHook", "Command requires a supported action field."),
            AgentV2Util::toolErrorJson(QStringLiteral("missing_command_action"),
                                       QCoreApplication::translate("DangerousCommandHook", "Command tool requires action."),
                                       hint));
    }
    if (!allowedActions().contains(action, Qt::CaseInsensitive))
        return blockWith(QStringLiteral("command_action_not_allowed"),
                         QCoreApplication::translate("DangerousCommandHook", "Command action blocked by policy."),
                         QCoreApplication::translate("DangerousCommandHook", "Action %1 is not allowed. Supported: %2")
                             .arg(action, supported));
    // Both setters are on the allow list, so this test is what stops them in mode 0.
    if (context.mode == 0 && isLockSetter(action))
        return readOnlyBlock();
    const QString element = argString(arguments, "element_id");
    // Presses are counted per element, so a call without an element_id has nothing to be compared
    // with and passes.
    if (element.isEmpty() || !isCountedPress(arguments))
        return {};
    // Counts earlier presses on this element from the budget records. A record counts when it
    // succeeded or is marked _batch_pending, so presses whose result is not in yet use up the
    // limit too; a failed press does not.
    int presses = 0;
    for (const QJsonValue &value : context.budgetRecords()) {
        const QJsonObject record = value.toObject();
        if (!AgentV2Util::isToolNamed(recordName(record), "Command")
            || !(record.value(QStringLiteral("ok")).toBool() || record.value(QStringLiteral("_batch_pending")).toBool()))
            continue;
        // A record stores its arguments as text, so they are parsed again and put through the same
        // isCountedPress test as the current call. Element ids are compared without case.
        QJsonObject pressed;
        AgentV2Util::parseToolArgs(record.value(QStringLiteral("arguments")).toString(), &pressed);
        if (isCountedPress(pressed) && argString(pressed, "element_id").compare(element, Qt::CaseInsensitive) == 0)
            ++presses;
    }
    // Two earlier presses are the limit: the first and second call on an element find 0 and 1 and
    // pass, the third finds 2 and is refused.
    if (presses < 2)
        return {};
    return blockWith(QStringLiteral("hmi_interact_repeated_element"),
                     QCoreApplication::translate("DangerousCommandHook", "Repeated hmi_interact on the same element is blocked."),
                     QCoreApplication::translate("DangerousCommandHook",
                                                 "element_id %1 was already clicked/pressed %2 time(s) this turn. Do not "
                                                 "repeat the same hmi_interact. Conclude with a narrative diagnosis, or ask "
                                                 "the user to start an hmi-edit turn to change scripts/bindings.")
                         .arg(element)
                         .arg(presses));
}

HookDecision AskUserBudgetHook::run(HookContext &context)
{
    if (!AgentV2Util::isToolNamed(context.toolName, "ask_user"))
        return {};
    // Only successful questions use up the budget, so a failed or refused ask_user can be tried
    // again. With a budget of 2, the third question finds asked at 2 and is blocked. The
    // constructor raises a budget below 1 to 1, so the first question is not refused by this
    // count.
    int asked = 0;
    for (const QJsonValue &value : context.turnToolCalls) {
        const QJsonObject record = value.toObject();
        if (AgentV2Util::isToolNamed(recordName(record), "ask_user") && record.value(QStringLiteral("ok")).toBool())
            ++asked;
    }
    if (asked < m_budget)
        return {};
    return blockWith(QStringLiteral("ask_user_budget_exceeded"),
                     QCoreApplication::translate("AskUserBudgetHook", "ask_user budget exceeded for this turn."),
                     QCoreApplication::translate("AskUserBudgetHook",
                                                 "ask_user was already used %1 time(s) this turn; continue with available "
                                                 "facts or end with a concise answer.")
                         .arg(asked));
}

// Form for recorded calls, whose arguments are text. Text that cannot be parsed gives the empty
// key, the same key as a Read that names no window; run does likewise when the current arguments
// are no object.
QString ReadRepeatedPathHook::readWindowKey(const QString &toolName, const QString &argumentsText)
{
    QJsonObject arguments;
    return AgentV2Util::parseToolArgs(argumentsText, &arguments) ? readWindowKey(toolName, arguments) : QString();
}

// Builds a comparable text for the part of a document a call asks for. A Read with offset 10 and
// limit "50" gives "o=10;l=50"; without window arguments the key is empty. The parts are added in
// a fixed order, so the order of the JSON keys does not matter. The path is not part of the key
// and is compared separately in run.
QString ReadRepeatedPathHook::readWindowKey(const QString &toolName, const QJsonObject &arguments)
{
    QStringList parts;
    if (AgentV2Util::isToolNamed(toolName, "ReadBackup")) {
        const QString backup = argString(arguments, "user_backup_id");
        if (!backup.isEmpty())
            parts << QStringLiteral("bid=%1").arg(backup);
        const QJsonValue turn = arguments.value(QStringLiteral("user_turn"));
        // A turn given as the number 3 or as the string "3" yields the same "turn=3".
        if (turn.isDouble())
            parts << QStringLiteral("turn=%1").arg(turn.toDouble());
        else if (turn.isString())
            parts << QStringLiteral("turn=%1").arg(turn.toString());
    }
    if (AgentV2Util::isToolNamed(toolName, "Read")) {
        const QString path = arguments.value(QStringLiteral("path")).toString();
        // Line windows are left out for HMI documents, so changing only the offset of such a Read
        // does not make it a new window; ids and id still do.
        if (!AgentV2Util::isHmiDocumentPath(path)) {
            appendNumberPart(parts, arguments, "offset", "o");
            appendNumberPart(parts, arguments, "limit", "l");
            appendNumberPart(parts, arguments, "end_line", "e");
        }
        const QJsonValue ids = arguments.value(QStringLiteral("ids"));
        // An array and a comma-separated string meet in one form: ["a", " b "] and "a,b" both give
        // "ids=a,b". The order of the ids is kept, so the same ids in another order count as a
        // different window.
        if (ids.isArray()) {
            QStringList names;
            for (const QJsonValue &id : ids.toArray()) {
                if (!id.toString().trimmed().isEmpty())
                    names << id.toString().trimmed();
            }
            parts << QStringLiteral("ids=%1").arg(names.join(QLatin1Char(',')));
        } else if (!ids.toString().trimmed().isEmpty()) {
            parts << QStringLiteral("ids=%1").arg(ids.toString().trimmed());
        }
        const QString id = argString(arguments, "id");
        if (!id.isEmpty())
            parts << QStringLiteral("id=%1").arg(id);
    }
    return parts.join(QLatin1Char(';'));
}

HookDecision ReadRepeatedPathHook::run(HookContext &context)
{
    if (!isRead(context.toolName))
        return {};
    const QString path = AgentV2Util::toolArgPath(context.argumentsObject()).trimmed();
    // Calls without a path and paths starting with "file:" are not budgeted.
    if (path.isEmpty() || path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return {};
    const QJsonArray records = context.budgetRecords();
    const QString key =
        context.argumentsAreObject() ? readWindowKey(context.toolName, context.argumentsObject()) : QString();
    // Finds the newest record that names a tool other than Read or ReadBackup. It ends the streak
    // whether it succeeded or not, while records without a name are passed over. If there is none,
    // last stays -1 and the count below starts at record 0.
    int last = -1;
    for (int i = records.size() - 1; i >= 0 && last < 0; --i) {
        const QString name = recordName(records.at(i).toObject()).trimmed();
        if (!name.isEmpty() && !isRead(name))
            last = i;
    }
    // Counts the reads after that point that succeeded and match in both path and window. Reads of
    // other paths in between neither count nor reset the streak: with a budget of 2, the sequence
    // A, B, A makes a further read of A blocked.
    int reads = 0;
    for (int i = last + 1; i < records.size(); ++i) {
        const QJsonObject record = records.at(i).toObject();
        const QString name = recordName(record);
        const QString arguments = record.value(QStringLiteral("arguments")).toString();
        const QString readPath = AgentV2Util::toolArgPath(arguments);
        if (isRead(name) && record.value(QStringLiteral("ok")).toBool()
            && (AgentV2Util::equalsTrimmedNoCase(readPath, path) || AgentV2Util::samePath(readPath, path))
            && readWindowKey(name, arguments) == key)
            ++reads;
    }
    if (reads < m_budget)
        return {};
    return blockWith(QStringLiteral("read_repeated_path_budget"),
                     QCoreApplication::translate("ReadRepeatedPathHook", "Consecutive Read budget exceeded for this path and range."),
                     QCoreApplication::translate("ReadRepeatedPathHook",
                                                 "Path %1 with the same Read range was already Read %2 consecutive time(s) "
                                                 "with no other tool in between. Do not re-read the same path and range. "
                                                 "Call StrReplace/Write/ReadLints (or any non-Read tool) first; other paths "
                                                 "or different Read windows (e.g. text line ranges or HMI widget ids) are "
                                                 "still allowed.")
                         .arg(path)
                         .arg(reads));
}

} // namespace AgentV2
