/*
 * Supplies the agent's instruction texts from resource files, with a compiled-in English text
 * behind each of them. The named getters only pair a relative path with its fallback; loadPrompt
 * does the work of looking in the cache, reading the file and choosing the fallback. The cache is
 * the one piece of shared state, is guarded by a mutex, and takes in file texts only, so a missing
 * file is tried again on the next call. combinedAgentPrompt passes an empty fallback to learn
 * whether a file really gave a text.
 */
#include <agent/util/PromptBodies.h>

#include <agent/AgentV2Util.h>

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QtDebug>

namespace PromptBodies {

namespace {

// Created on first use, so prompts can be requested even while other static objects are still
// being set up. The mutex is not recursive: do not call loadPrompt while holding it.
QMutex &cacheMutex()
{
    static QMutex mutex;
    return mutex;
}

// Hold cacheMutex() for each access, because an insert in one thread may move the entries another
// thread is reading.
QHash<QString, QString> &cache()
{
    static QHash<QString, QString> texts;
    return texts;
}

// The built-in texts contain non-ASCII characters such as the dash in "3–5", so they must be
// converted with fromUtf8. They end without a line feed, whereas texts from files end with one.
const char *const kCoreFallback =
    "[Reply language: English — highest priority]\n"
    "Write all natural-language output in English, including ask_user questions, JSON string values and reasoning. "
    "Keep keys, tool names, code and paths untranslated.\n\n"
    "[Role]\n"
    "Answer only about this IDE, the current project and the domains of \"[Matched skills this turn]\". Do not ask "
    "about other vendors' platforms.\n\n"
    "[Requirement clarity]\n"
    "Call ask_user once for a contradiction or a missing key fact; never ask about taste.\n\n"
    "[Tool discipline]\n"
    "Modify the project only through tool_calls. The JSON `content` of Write/Upsert is an object, not a string. "
    "Verify paths with the probe tools of the matched skills. Treat \"[Attached image]\" blocks and `injected: full` "
    "attachments as already read. Call ViewAttachImage at most 4 times.\n\n"
    "[Runtime lock]\n"
    "While a PLC is simulated or online, mutation tools answer project_locked_by_runtime with environment, plc_name "
    "and hint. Retry when the runtime is idle; never disconnect it yourself.\n\n"
    "[One decision per step]\n"
    "Probes may run in parallel; do not mix probes and writes in the same round. With an active PLAN work only on "
    "CURRENT_STEP.\n\n"
    "[Thinking discipline]\n"
    "Think in the reply language, in 3–5 bullets, without large write bodies.\n\n"
    "[Output]\n"
    "Done means a natural-language reply without tool_calls. With tool_calls write at most one short sentence.";

// An add-on that carries no reply language rule of its own; in combinedAgentPrompt it follows the
// core text, which has one.
const char *const kPlcAddonFallback =
    "[PLC programming add-on]\n"
    "[Role add-on]\nProgram in LD/IEC-ST; bodies go into FB/FC and the Main/IRQC paths of the skills.\n"
    "[Tool add-on]\nST bodies are a string `content`. Call ListCatalog and LookupBlockPins before Glob/Read.\n"
    "[Thinking add-on]\nName the blocks, their pins and the data flow before writing.\n"
    "[Output add-on]\nShow architecture, control flow, hierarchy and I/O paths as a Markdown code fence tagged "
    "\"corvid-flow\" holding JSON; never mermaid or ASCII diagrams.";

// combinedAgentPrompt does not include this text; it is handed out by hmiAddonPrompt alone.
const char *const kHmiAddonFallback =
    "[HMI add-on]\n"
    "[Split of duties]\nhmi-edit writes screens; CaptureHmiScreen is the visual self-check; hmi-preview diagnoses "
    "read-only; HMI actions never go into the PLC `simulation` skill.\n"
    "[CaptureHmiScreen]\nCapture the screen after a layout change and compare it with the request.\n"
    "[ISA-101 / IEC 63303 — layout & awareness (generation checklist)]\n"
    "1. Four display levels. 2. A stable shell. 3. Quiet normal colours. 4. Blinking only for unacknowledged alarms. "
    "5. Touch height at least 44, prefer 48. 6. Group by process area. 7. Units beside values. 8. Consistent "
    "navigation. 9. Trends for rates of change. 10. No decoration without meaning. 11. Readable contrast. 12. One "
    "action per control.\n"
    "[ISA-18.2 / IEC 62682 — alarm presentation (generation checklist)]\n"
    "1. Alarms only with a real source. 2. Severity alarm or warning. 3. messageKey = object + abnormality. 4. One "
    "alarm per condition. 5. Acknowledge per alarm. 6. Show time and state. 7. No alarm for normal events. 8. "
    "Shelving is visible. 9. Colours reserved for alarms. 10. A summary view of active alarms.";

// Complete in itself, with language rule, role and output format, because promptForAgentFlag
// returns it without the core prompt.
const char *const kReadOnlyFallback =
    "[Reply language: English — highest priority]\n"
    "Write all natural-language output in English; keep keys, tool names, code and paths untranslated.\n\n"
    "[Role]\nYou are a read-only PLC IDE assistant. Never call a command that changes the project.\n\n"
    "[Success criteria]\nNo Write, StrReplace, Delete or ReadLints(build=true).\n\n"
    "[Hard constraints]\nAnswer in plain Markdown. Flow diagrams only as a code fence tagged \"corvid-flow\" holding a "
    "JSON object with `version` 1, `type` \"call_graph\" or \"state_machine\", `title`, `nodes` with `id`, `label` "
    "and `path`, and `edges` with `from`, `to` and `label`. Name external files as `file:` plus an absolute path.\n\n"
    "[Workflow]\nRead what the question needs, then answer.\n\n"
    "[State]\nThe project is not changed in this mode.\n\n"
    "[Output]\nA concise answer without tool_calls.";

const char *const kAuxJsonFallback =
    "[Output discipline]\nEmit the JSON in one pass: no self-verification loops, no redrafts of the JSON, no process "
    "narration and no Markdown fences around the JSON.";

const char *const kAuxTextFallback =
    "[Output discipline]\nWrite the final summary once and stop: no self-verification, no process narration and no "
    "bilingual meta-commentary.";

// The section heading quoted here has to match the heading used where the progress is written, or
// the model is pointed at a section it cannot find.
const char *const kHistoryCompressionFallback =
    "[Narrative — required]\nWrite 2-8 lines on the user's intent, the key decisions and the tool outcomes. Leave out "
    "PLAN step statuses, written paths and CURRENT_STEP: those live in \"[Progress — authoritative]\".";

// Agreement with an added wish, such as "yes, but add a pump", is to be classed as other, so that
// it is not taken as consent to the unchanged plan.
const char *const kPlanConfirmFallback =
    "Classify the user's reply to the PLAN shown to them as confirm, cancel or other. Answer "
    "{\"intent\":\"confirm\"|\"cancel\"|\"other\",\"reason\":\"...\"}. A reply that mixes agreement with a new task "
    "or a change of the plan is other.";

// The input names and the JSON keys form a contract with the code that fills in the request and
// reads the answer; the prompt file and this text have to use the same ones.
const char *const kPlanReviseFallback =
    "Revise the PLAN from original_request, current_plan and user_feedback. Output skill ids from \"[Candidates]\" "
    "only, and a `manifest` with `tasks` ({id, task_fb, comment?, depends_on_tasks[]}) and `main_calls` for new task "
    "FBs. Never make Main or hardware duties tasks; output no `plan_steps`; `task_fb` names are ASCII of the form "
    "FB_<semantic>; `distilled_request` is optional. Format: "
    "{\"skills\":[...],\"manifest\":{\"tasks\":[...],\"main_calls\":[...]},\"distilled_request\":\"...\"}";

const char *const kPendingReadLintsFallback =
    "[Pending before turn exit]\nThe last turn wrote to the project without ReadLints(build=true). Call "
    "ReadLints(build=true) without a path first in this turn. This section takes precedence over "
    "\"[History narrative]\".";

// Text that already ends in a line feed is returned unchanged. Empty text would become a lone line
// feed, so callers test for emptiness first.
QString withFinalLineFeed(const QString &text)
{
    return text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n');
}

} // namespace

// The fallback is returned exactly as given and is not cached. It is not part of the key either:
// once a file text is cached, the fallback passed in no longer matters.
QString loadPrompt(const QString &relativePath, const QString &fallback)
{
    // The key holds the language folder, so after a change of the IDE language the text is looked
    // up afresh and the earlier language keeps its entry.
    const QString key = AgentV2Util::agentLanguageFolder() + QLatin1Char('/') + relativePath;
    {
        // The lock covers the lookup and the copy of the found text, but not the reading of the
        // file. Two threads may therefore both read the same file; the second insert then replaces
        // the first.
        QMutexLocker lock(&cacheMutex());
        const auto cached = cache().constFind(key);
        if (cached != cache().constEnd())
            return *cached;
    }
    const QString path = AgentV2Util::agentResourcePath(relativePath);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning().noquote() << QStringLiteral("[PromptBodies] failed to open %1; using embedded fallback.").arg(path);
        return fallback;
    }
    // Trimming makes a file of blanks count as empty, and withFinalLineFeed then leaves exactly
    // one line feed at the end of the text.
    const QString text = QString::fromUtf8(file.readAll()).trimmed();
    if (text.isEmpty()) {
        qWarning().noquote() << QStringLiteral("[PromptBodies] empty prompt file %1; using embedded fallback.").arg(path);
        return fallback;
    }
    const QString stored = withFinalLineFeed(text);
    QMutexLocker lock(&cacheMutex());
    cache().insert(key, stored);
    return stored;
}

// In these getters the fallback string is built on each call, even when the cache answers, because
// it is an argument of loadPrompt.
QString agentCorePrompt() { return loadPrompt(QStringLiteral("prompts/agent-core.md"), QString::fromUtf8(kCoreFallback)); }
QString plcAddonPrompt() { return loadPrompt(QStringLiteral("prompts/agent-plc-addon.md"), QString::fromUtf8(kPlcAddonFallback)); }
QString hmiAddonPrompt() { return loadPrompt(QStringLiteral("prompts/agent-hmi-addon.md"), QString::fromUtf8(kHmiAddonFallback)); }
QString readOnlyPrompt() { return loadPrompt(QStringLiteral("prompts/read-only.md"), QString::fromUtf8(kReadOnlyFallback)); }
QString auxJsonDiscipline() { return loadPrompt(QStringLiteral("prompts/aux-json-discipline.md"), QString::fromUtf8(kAuxJsonFallback)); }
QString auxTextDiscipline() { return loadPrompt(QStringLiteral("prompts/aux-text-discipline.md"), QString::fromUtf8(kAuxTextFallback)); }
QString historyCompressionDiscipline()
{
    return loadPrompt(QStringLiteral("prompts/history-compression-discipline.md"), QString::fromUtf8(kHistoryCompressionFallback));
}
QString planConfirmIntentPrompt() { return loadPrompt(QStringLiteral("prompts/plan-confirm-intent.md"), QString::fromUtf8(kPlanConfirmFallback)); }
QString planRevisePrompt() { return loadPrompt(QStringLiteral("prompts/plan-revise.md"), QString::fromUtf8(kPlanReviseFallback)); }
QString turnExitPendingReadLints()
{
    return loadPrompt(QStringLiteral("prompts/turn-exit-pending-readlints.md"), QString::fromUtf8(kPendingReadLintsFallback));
}

// As soon as one of the two files gives a text, the built-in texts stay out: core alone or add-on
// alone is returned by itself, not completed from the fallback of the other.
QString combinedAgentPrompt()
{
    // The files themselves: without both, the two built-in texts are joined by one line feed.
    const QString core = loadPrompt(QStringLiteral("prompts/agent-core.md"), QString()).trimmed();
    // Trimming removes the line feed loadPrompt has added, so that "core" and "addon" join as
    // "core", one blank line, "addon" and a final line feed.
    const QString addon = loadPrompt(QStringLiteral("prompts/agent-plc-addon.md"), QString()).trimmed();
    if (!core.isEmpty())
        return addon.isEmpty() ? core + QLatin1Char('\n') : core + QStringLiteral("\n\n") + addon + QLatin1Char('\n');
    if (!addon.isEmpty())
        return withFinalLineFeed(addon);
    // Unlike the results above, this one ends without a line feed.
    return QString::fromUtf8(kCoreFallback) + QLatin1Char('\n') + QString::fromUtf8(kPlcAddonFallback);
}

QString promptForAgentFlag(bool agent)
{
    return agent ? combinedAgentPrompt() : readOnlyPrompt();
}

} // namespace PromptBodies
