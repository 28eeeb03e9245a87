/*
 * Supplies the system prompt of the intent router. systemPrompt() goes through load(), which
 * parses the prompt file when the language folder changes or nothing is cached, and otherwise
 * serves the copy kept in a static cache. When the file yields no system section, the built-in
 * text is cached in its place. A file edited or added while the program runs is therefore picked
 * up only after a change of language folder.
 */
#include "IntentExtractRoutingLoader.h"

#include <agent/AgentV2Util.h>

#include <QFile>
#include <QStringList>

namespace {

// Adjacent literals join into one string, so a line break exists only where "\n" is written out.
// The text is decoded as UTF-8.
const char kBuiltInSystemPrompt[] =
    "You are the intent router of a PLC and HMI engineering IDE. Read the user input, the IDE context and the "
    "skill catalogue under \"[Candidates]\", and output exactly ONE JSON object for skill selection and nothing "
    "else: no answer to the user, no code, no tool call, no markdown, no plan steps and no task order. Never invent "
    "paths, models or ids.\n"
    "\n"
    "[Fields]\n"
    "- distilled_request: a concise third-person restatement of the request in the user's language.\n"
    "- skills: skill ids from the candidates, only those the request needs.\n"
    "- confidence: 0.0-1.0.\n"
    "- need_prior_requirement: true when the turn compares, verifies, continues or asks about existing work.\n"
    "- plc_candidates: optional list of {\"name\", \"score\" 0-100} as soft hints; ide_context.project_plcs is the "
    "inventory.\n"
    "- manifest: optional, only for new multi-task program logic: manifest.tasks entries with id, task_fb, optional "
    "comment and depends_on_tasks; manifest.main_calls. Never Main as a task, task FB or main call; no hardware or "
    "PLC station names in tasks.\n"
    "- Never output execution_phase.\n"
    "\n"
    "[Routing by path]\n"
    "- A path ending \"(FBMonitor)\" or \"(FCMonitor)\" selects simulation only.\n"
    "- A PLC's Main selects main-wiring.\n"
    "- \"/IRQC/\" or \"Interrupt Conig\" selects interrupt-config.\n"
    "- \"/plugins/EthernetIP_Master\" selects eip-config.\n"
    "- A PLC's HMI or a standalone HMI device selects hmi-edit by default; hmi-preview only on an explicit request "
    "to simulate.\n"
    "- \"/FB/\" or \"/FC/\" sources select st-edit; Main together with such sources selects main-wiring and st-edit.\n"
    "- fb-design is never selected.\n"
    "- Follow-ups on earlier work add revise to the domain skill.\n"
    "- project-optimize stands alone.\n"
    "- Simulation skills are off unless the user asks for live simulation.\n"
    "\n"
    "[Output]\n"
    "JSON only, one object, for example:\n"
    "{\"distilled_request\":\"Add a start/stop function block\",\"skills\":[\"st-edit\"],\"confidence\":0.9}";

// Returns a reference to one shared instance, built on first use, so what load() changes is kept
// for later calls.
IntentExtractRoutingLoader::Cache &cache()
{
    static IntentExtractRoutingLoader::Cache instance;
    return instance;
}

} // namespace

bool IntentExtractRoutingLoader::parseSections(const QString &filePath, QString *systemPrompt, QString *clarifyPrompt)
{
    // The outputs are cleared before the file is opened, so a failed read can't leave old text in
    // them. Either pointer may be null.
    if (systemPrompt)
        systemPrompt->clear();
    if (clarifyPrompt)
        clarifyPrompt->clear();
    QFile file(filePath);
    // Text mode turns CRLF into a plain line feed, so the split below leaves no carriage returns.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    enum Section { None, System, Clarify } current = None;
    QStringList systemLines, clarifyLines;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        // The space matters: a "### " line isn't a section heading and stays ordinary content.
        if (trimmed.startsWith(QLatin1String("## "))) {
            const QString heading = trimmed.mid(3).trimmed().toLower();
            if (heading == QLatin1String("system_prompt")) {
                current = System;
                continue;
            }
            if (heading == QLatin1String("clarify_prompt")) {
                current = Clarify;
                continue;
            }
            // Inside the system section an unknown heading falls through and is stored as text:
            // "## system_prompt", "a", "## Rules", "b" gives "a", "## Rules", "b". Elsewhere it
            // ends the current section, and lines are skipped until a known heading comes.
            if (current != System) {
                current = None;
                continue;
            }
        }
        // The raw line is stored, not the trimmed one, so the indentation of nested lists
        // survives.
        if (current == System)
            systemLines << line;
        else if (current == Clarify)
            clarifyLines << line;
    }
    const QString system = systemLines.join(QLatin1Char('\n')).trimmed();
    const QString clarify = clarifyLines.join(QLatin1Char('\n')).trimmed();
    if (systemPrompt && !system.isEmpty())
        *systemPrompt = system;
    if (clarifyPrompt && !clarify.isEmpty())
        *clarifyPrompt = clarify;
    // Reports the system section alone: a file with just a clarify section fills clarifyPrompt and
    // still returns false.
    return !system.isEmpty();
}

IntentExtractRoutingLoader::Cache IntentExtractRoutingLoader::load()
{
    Cache &state = cache();
    const QString folder = AgentV2Util::agentLanguageFolder();
    // The cached prompt is empty on the first call, so the file is read then even if the folder
    // name is empty too.
    if (folder != state.languageFolder || state.systemPrompt.isEmpty()) {
        state.languageFolder = folder;
        // Without this, a language that has no prompt file would keep the prompt of the previous
        // language.
        state.systemPrompt.clear();
        QString prompt;
        if (parseSections(AgentV2Util::agentResourcePath(QStringLiteral("prompts/intent-extract-routing.md")), &prompt))
            state.systemPrompt = prompt;
    }
    if (state.systemPrompt.isEmpty())
        state.systemPrompt = QString::fromUtf8(kBuiltInSystemPrompt);
    // The caller gets a copy, so changing it doesn't touch the cache.
    return state;
}

QString IntentExtractRoutingLoader::systemPrompt()
{
    return load().systemPrompt;
}
