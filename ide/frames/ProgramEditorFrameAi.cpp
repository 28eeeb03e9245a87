#include "ProgramEditorFrameAi.h"

#include "AiTextReplace.h"
#include "ProgramEditorFrame.h"

#include <frames/commands/ProgramBlockCommands.h>
#include <st/editor/TreeSitterParser.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {


QString trAi(const char *text)
{
    return QCoreApplication::translate("ProgramEditorFrameAi", text);
}

QString trIde(const char *text)
{
    return QCoreApplication::translate("ElementBuildDiagnostic", text);
}

QJsonObject parsedObject(const QString &text, bool *ok)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    *ok = error.error == QJsonParseError::NoError && document.isObject();
    return document.object();
}

bool isError(const QString &severity)
{
    return severity.compare(QLatin1String("error"), Qt::CaseInsensitive) == 0;
}

int replaceAll(QString &text, const QRegularExpression &pattern, const QString &replacement)
{
    int matches = 0;
    for (QRegularExpressionMatchIterator it = pattern.globalMatch(text); it.hasNext(); it.next())
        ++matches;
    if (matches)
        text.replace(pattern, replacement);
    return matches;
}

const int kSmallLines = 400;
const int kSmallChars = 48000;

} // namespace

namespace ProgramEditorFrameAi {

bool looksLikeLdJson(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('{')) && !trimmed.startsWith(QLatin1Char('[')))
        return false;
    bool ok = false;
    const QJsonObject object = parsedObject(trimmed, &ok);
    return ok && object.value(QStringLiteral("networks")).isArray();
}

bool containsFbFcCall(const QString &text)
{
    static const QRegularExpression call(QStringLiteral("\\bCALL\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression box(QStringLiteral("USERFB_TYPE|CALLFB_TYPE"), QRegularExpression::CaseInsensitiveOption);
    return call.match(text).hasMatch() || box.match(text).hasMatch();
}

QString stripEmptyOutputBindings(const QString &text, int *removed)
{
    static const QRegularExpression inList(QStringLiteral(",\\s*[A-Za-z_][A-Za-z0-9_]*\\s*=>\\s*(?=[,);])"));
    static const QRegularExpression alone(QStringLiteral("\\(\\s*[A-Za-z_][A-Za-z0-9_]*\\s*=>\\s*(?=\\))"));
    static const QRegularExpression ownLine(
        QStringLiteral("(?:\\r?\\n)[ \\t]*[A-Za-z_][A-Za-z0-9_]*\\s*=>\\s*,[ \\t]*(?=\\r?\\n)"));
    QString result = text;
    int total = 0;
    for (int pass = 0; pass < 32; ++pass) {
        const int found = replaceAll(result, inList, QString()) + replaceAll(result, alone, QStringLiteral("("))
                          + replaceAll(result, ownLine, QStringLiteral("\n"));
        total += found;
        if (!found)
            break;
    }
    if (removed)
        *removed = total;
    return result;
}

void addChangedNetworks(QJsonObject &report, const QStringList &names)
{
    if (!names.isEmpty())
        report.insert(QStringLiteral("changed_networks"), QJsonArray::fromStringList(names));
}

bool setNetworkNote(const QString &ldJson, const QString &network, const QString &note, QString *output)
{
    if (!output)
        return false;
    bool ok = false;
    QJsonObject root = parsedObject(ldJson, &ok);
    if (!ok)
        return false;
    QJsonArray networks = root.value(QStringLiteral("networks")).toArray();
    bool matched = false;
    for (int i = 0; i < networks.size() && !matched; ++i) {
        QJsonObject entry = networks.at(i).toObject();
        if (!networks.at(i).isObject() || entry.value(QStringLiteral("network")).toString() != network)
            continue;
        entry.insert(QStringLiteral("note"), note);
        networks.replace(i, entry);
        matched = true;
    }
    if (!matched)
        networks.append(QJsonObject{{"network", network}, {"logic_st", QString()}, {"note", note}});
    root.insert(QStringLiteral("networks"), networks);
    *output = QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return true;
}

// ---- ladder read supplement

namespace {

bool isBasicLadderCommand(const QString &command)
{
    static const QSet<QString> basic{"RST", "SET", "OUT", "END", "NOP"};
    return basic.contains(command.trimmed().toUpper());
}

QJsonArray collectLadderElements(const QJsonObject &root)
{
    QJsonArray elements;
    const QJsonArray networks = root.value(QStringLiteral("networks")).toArray();
    if (networks.isEmpty()) {
        for (const QJsonValue &element : root.value(QStringLiteral("elements")).toArray())
            elements.append(element);
        return elements;
    }
    for (const QJsonValue &network : networks)
        for (const QJsonValue &element : network.toObject().value(QStringLiteral("elements")).toArray())
            elements.append(element);
    return elements;
}

} // namespace

QJsonObject ladderReadSupplement(const QString &exportJson)
{
    bool ok = false;
    const QJsonObject root = parsedObject(exportJson, &ok);
    if (!ok)
        return QJsonObject();
    QStringList instructions;
    QStringList modules;
    QJsonArray calls;
    bool edge = false;
    for (const QJsonValue &value : collectLadderElements(root)) {
        if (!value.isObject())
            continue;
        const QJsonObject element = value.toObject();
        const QString type = element.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("LDP_TYPE") || type == QLatin1String("LDF_TYPE")) {
            edge = true;
        } else if (type == QLatin1String("FB_TYPE")) {
            const QString command = element.value(QStringLiteral("cmd")).toString().trimmed();
            if (command.isEmpty() || isBasicLadderCommand(command) || instructions.contains(command, Qt::CaseInsensitive))
                continue;
            instructions << command;
            calls.append(QJsonObject{{"tool", "ListCatalog"},
                                     {"arguments", QJsonObject{{"name", command}}},
                                     {"reason", trAi("Instruction manual")}});
        } else if (type == QLatin1String("USERFB_TYPE") || type == QLatin1String("CALLFB_TYPE")) {
            const QString name = element.value(QStringLiteral("operands")).toArray().first().toString().trimmed();
            if (name.isEmpty() || modules.contains(name, Qt::CaseInsensitive))
                continue;
            modules << name;
            calls.append(QJsonObject{{"tool", "Glob"},
                                     {"arguments", QJsonObject{{"pattern", QLatin1Char('*') + name + QLatin1Char('*')}}},
                                     {"reason", trAi("Find module path before Read")}});
        }
    }
    QJsonObject result;
    QStringList rules;
    if (!instructions.isEmpty())
        rules << trAi("Catalog lookup: %1").arg(instructions.join(QStringLiteral(", ")));
    if (!modules.isEmpty())
        rules << trAi("User FB/FC: %1").arg(modules.join(QStringLiteral(", ")));
    if (!rules.isEmpty())
        result.insert(QStringLiteral("editing_rules_supplement"), rules.join(QLatin1Char('\n')));
    if (!instructions.isEmpty())
        result.insert(QStringLiteral("referenced_instructions"), QJsonArray::fromStringList(instructions));
    if (!modules.isEmpty())
        result.insert(QStringLiteral("referenced_user_modules"), QJsonArray::fromStringList(modules));
    if (!calls.isEmpty())
        result.insert(QStringLiteral("suggested_calls"), calls);
    if (edge)
        result.insert(QStringLiteral("edge_contact_hint"),
                      trAi("Edge contacts in logic_st: LDP→R_EDGE(var), LDF→F_EDGE(var) (BOOL only). Forbidden: NOT "
                           "R_EDGE(x), R_EDGE(a AND b)."));
    addContentStateHint(result, root);
    return result;
}

void addContentStateHint(QJsonObject &metadata, const QJsonObject &root)
{
    const QString allEmpty = trAi("All networks have empty logic_st — Write the first network by default "
                                  "(network_names[0] / Network_1); do not ask_user to pick a network unless the user "
                                  "asked to choose.");
    auto mark = [&metadata](const char *state, const QString &hint) {
        metadata.insert(QStringLiteral("content_state"), QLatin1String(state));
        metadata.insert(QStringLiteral("default_pick_hint"), hint);
    };
    const QJsonArray networks = root.value(QStringLiteral("networks")).toArray();
    if (networks.isEmpty()) {
        if (root.contains(QStringLiteral("logic_st")) && root.value(QStringLiteral("logic_st")).toString().trimmed().isEmpty())
            mark("all_networks_logic_empty", allEmpty);
        return;
    }
    int objects = 0;
    int empty = 0;
    for (const QJsonValue &network : networks) {
        if (!network.isObject())
            continue;
        ++objects;
        if (network.toObject().value(QStringLiteral("logic_st")).toString().trimmed().isEmpty())
            ++empty;
    }
    if (objects == 0 || empty == 0)
        return;
    if (empty == objects)
        mark("all_networks_logic_empty", allEmpty);
    else
        mark("partial_networks_logic_empty", trAi("Some networks have empty logic_st — Write empty networks as needed; "
                                                  "prefer the first empty network unless the user named one."));
}

// ---- interface pins

namespace {

struct InterfacePin
{
    QString name;
    int kind = 0;
    QString type;
};

std::vector<InterfacePin> interfacePins(const std::vector<PLC_VAR_PTR> &vars)
{
    std::vector<InterfacePin> pins;
    for (int kind : {int(PLC_VarKind::Input), int(PLC_VarKind::InOut), int(PLC_VarKind::Output),
                     int(PLC_VarKind::ReturnValue)})
        for (const PLC_VAR_PTR &var : vars)
            if (var && var->kind() == kind)
                pins.push_back({var->name(), kind, var->dataType().toText()});
    return pins;
}

const InterfacePin *pinNamed(const std::vector<InterfacePin> &pins, const QString &name)
{
    for (const InterfacePin &pin : pins)
        if (pin.name.compare(name, Qt::CaseInsensitive) == 0)
            return &pin;
    return nullptr;
}

} // namespace

QJsonObject interfacePinDiff(const std::vector<PLC_VAR_PTR> &before, const std::vector<PLC_VAR_PTR> &after)
{
    const std::vector<InterfacePin> b = interfacePins(before);
    const std::vector<InterfacePin> a = interfacePins(after);
    bool same = a.size() == b.size();
    for (size_t i = 0; same && i < a.size(); ++i)
        same = a[i].name.compare(b[i].name, Qt::CaseInsensitive) == 0 && a[i].kind == b[i].kind && a[i].type == b[i].type;
    if (same)
        return QJsonObject{{"changed", false}};
    QJsonArray added, removed, changed;
    for (const InterfacePin &pin : a) {
        const InterfacePin *old = pinNamed(b, pin.name);
        if (!old) {
            added.append(pin.name);
            continue;
        }
        if (old->kind == pin.kind && old->type == pin.type)
            continue;
        QJsonObject entry{{"name", pin.name}};
        if (old->type != pin.type) {
            entry.insert(QStringLiteral("type_before"), old->type);
            entry.insert(QStringLiteral("type_after"), pin.type);
        }
        changed.append(entry);
    }
    for (const InterfacePin &pin : b)
        if (!pinNamed(a, pin.name))
            removed.append(pin.name);
    QJsonObject diff{{"changed", true}};
    if (!added.isEmpty())
        diff.insert(QStringLiteral("added_pins"), added);
    if (!removed.isEmpty())
        diff.insert(QStringLiteral("removed_pins"), removed);
    if (!changed.isEmpty())
        diff.insert(QStringLiteral("changed_pins"), changed);
    return diff;
}

void addInterfaceChangeReport(QJsonObject &report, ProgramEditorFrame *frame, const std::vector<PLC_VAR_PTR> &before)
{
    if (!frame || !frame->hasContent() || (frame->programType() != 3 && frame->programType() != 4)
        || !frame->projectMag() || !IdeCommands::addInterfaceChange.isRegistered())
        return;
    IdeCommands::addInterfaceChange(frame->projectMag(), report, frame->fullPath(true),
                                    interfacePinDiff(before, frame->panelVariables()));
}

// ---- build diagnostics

AiFrameLintResult syntaxLint(int programType, const QString &text)
{
    TreeSitterParser parser(programType);
    parser.parseDocument(text);
    AiFrameLintResult result;
    result.lintSupported = true;
    for (const SyntaxDiagnostic &found : parser.diagnostics())
        result.diagnostics.append(aiDiagnosticOf(found));
    result.ok = result.diagnostics.isEmpty();
    return result;
}

QJsonObject ladderDiagnosticJson(const BuildMessage &message)
{
    QJsonObject json{{"code", buildMessageCodeName(message.code)}, {"severity", message.severity}, {"message", message.text}};
    if (!message.network.isEmpty())
        json.insert(QStringLiteral("network"), message.network);
    if (message.row >= 0)
        json.insert(QStringLiteral("row"), message.row);
    if (message.column >= 0)
        json.insert(QStringLiteral("col"), message.column);
    if (!message.elementKind.isEmpty())
        json.insert(QStringLiteral("element_kind"), message.elementKind);
    const bool userIde = message.fixDisposition == 1;
    json.insert(QStringLiteral("fix_disposition"), userIde ? QStringLiteral("user_ide_only") : QStringLiteral("ai_editable"));
    if (userIde)
        json.insert(QStringLiteral("requires_user_ide"), true);
    return json;
}

namespace {

bool allErrorsUserIdeOnly(const std::vector<BuildMessage> &ladder, bool errorsPresent)
{
    if (!errorsPresent)
        return false;
    bool any = false;
    for (const BuildMessage &message : ladder) {
        if (message.severity != QLatin1String("error"))
            continue;
        any = true;
        if (message.fixDisposition != 1)
            return false;
    }
    return any;
}

void addLintHint(QJsonObject &details)
{
    if (details.contains(QStringLiteral("lint_hint")))
        return;
    const QString shape = details.value(QStringLiteral("content_shape")).toString().trimmed().toLower();
    QString hint = trAi("Fix errors[] from this result and retry ReadLints(build=true).");
    if (shape == QLatin1String("ld"))
        hint = trAi("Fix ai_editable errors in logic_st, Write, then ReadLints(build=true).");
    else if (shape == QLatin1String("st"))
        hint = trAi("Fix compile errors using returned content/variables and fix_hint; prefer StrReplace on the same "
                    "path; do NOT Read again.");
    details.insert(QStringLiteral("lint_hint"), hint);
}

bool hasCode(const std::vector<BuildMessage> &ladder, std::initializer_list<const char *> names)
{
    for (const BuildMessage &message : ladder)
        for (const char *name : names)
            if (buildMessageCodeName(message.code) == QLatin1String(name))
                return true;
    return false;
}

} // namespace

void addUserIdeHint(QJsonObject &details, const QStringList &errors, const std::vector<BuildMessage> &ladder)
{
    if (!allErrorsUserIdeOnly(ladder, !errors.isEmpty()))
        return;
    QString hint = trIde("These compile errors must be fixed in the IDE; Write cannot resolve them. Recompile after fixing.");
    if (hasCode(ladder, {"link_error"}))
        hint = trIde("Ladder link_error: disconnected element(s). Fix wiring in the LD graphic editor (logic_st export may "
                     "be unavailable). LLM cannot Write until Re-Read returns logic_st.");
    else if (hasCode(ladder, {"logic_loop", "missing_upstream", "output_at_power_rail", "for_next_unpaired",
                              "output_without_input"}))
        hint = trIde("Ladder layout errors (logic loop, missing upstream, FOR/NEXT, output placement) must be fixed in the "
                     "LD graphic editor before logic_st can be exported for Write.");
    else if (hasCode(ladder, {"call_site_source_missing"}))
        hint = trIde("Missing FB/FC source: restore or create the module in the project tree, then Re-Read and retry.");
    else if (hasCode(ladder, {"subroutine_call_limit"}))
        hint = trIde("Subroutine call depth limit exceeded: restructure the program manually; logic_st edits alone cannot "
                     "resolve this.");
    details.insert(QStringLiteral("requires_user_ide"), true);
    details.insert(QStringLiteral("user_ide_hint"), hint);
}

void addCompileLists(QJsonObject &details, const QStringList &errors, const QStringList &warnings,
                     const std::vector<BuildMessage> &ladder)
{
    if (!errors.isEmpty())
        details.insert(QStringLiteral("errors"), QJsonArray::fromStringList(errors));
    if (!warnings.isEmpty())
        details.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(warnings));
    if (!ladder.empty()) {
        QJsonArray structured;
        for (const BuildMessage &message : ladder)
            structured.append(ladderDiagnosticJson(message));
        details.insert(QStringLiteral("structured_errors"), structured);
    }
    addUserIdeHint(details, errors, ladder);
    if (!errors.isEmpty() && !allErrorsUserIdeOnly(ladder, true))
        addLintHint(details);
}

void addMergedDiagnostics(QJsonObject &details, const QList<AiFrameDiagnostic> &positioned)
{
    if (positioned.isEmpty())
        return;
    bool sectioned = false;
    bool errors = false;
    QJsonArray list;
    for (const AiFrameDiagnostic &diagnostic : positioned) {
        QJsonObject entry{{"line", diagnostic.line}, {"column", diagnostic.column}};
        if (diagnostic.length > 0)
            entry.insert(QStringLiteral("length"), diagnostic.length);
        entry.insert(QStringLiteral("message"), diagnostic.message);
        entry.insert(QStringLiteral("severity"), diagnostic.severity);
        if (!diagnostic.section.isEmpty())
            entry.insert(QStringLiteral("section"), diagnostic.section);
        list.append(entry);
        sectioned = sectioned || !diagnostic.section.isEmpty();
        errors = errors || isError(diagnostic.severity);
    }
    details.insert(QStringLiteral("line_coordinate"), sectioned ? QStringLiteral("editor") : QStringLiteral("merged"));
    details.insert(QStringLiteral("diagnostics"), list);
    if (details.contains(QStringLiteral("lint_hint")))
        return;
    QString hint = trAi("diagnostics[] has warnings only; fix only if they affect correctness or this task—otherwise you "
                        "may proceed.");
    if (errors && sectioned)
        hint = trAi("Fix diagnostics[] errors per section=vars|body.");
    else if (errors && details.value(QStringLiteral("content_shape")).toString().trimmed().toLower() == QLatin1String("ld"))
        hint = trAi("Fix logic_st errors, then ReadLints(build=true).");
    else if (errors)
        hint = trAi("Fix diagnostics[] errors using returned content/variables and fix_hint; prefer StrReplace on the same "
                    "path.");
    details.insert(QStringLiteral("lint_hint"), hint);
}

void addPostWriteLint(QJsonObject &details, ProgramEditorFrame *frame)
{
    details.insert(QStringLiteral("content_shape"), QStringLiteral("st"));
    const AiFrameLintResult lint = frame->aiCollectDiagnostics(frame->projectMag(), true, AiFrameContext());
    const bool clean = lint.ok && lint.lintSupported;
    details.insert(QStringLiteral("lint_clean"), clean);
    details.insert(QStringLiteral("lint_mode"), QStringLiteral("build"));
    for (auto it = lint.details.begin(); it != lint.details.end(); ++it)
        details.insert(it.key(), it.value());
    if (!lint.ok && lint.diagnostics.isEmpty() && !lint.errorMessage.isEmpty())
        details.insert(QStringLiteral("lint_hint"), lint.errorMessage);
    if (!clean)
        addStRepairContext(frame, details);
}

bool isUndefinedIdentifierMessage(const QString &message)
{
    static const QRegularExpression pattern(
        QString::fromUtf8("(?i)(undefined|undeclared|not\\s+declared|unknown\\s+identifier|undeclared\\s+identifier|"
                          "variable\\s+\\S+\\s+not\\s+found|"
                          "未定义|未声明|找不到标识符|标识符.*不存在)"));
    return !message.trimmed().isEmpty() && pattern.match(message).hasMatch();
}

QString extractVarDeclarations(const QString &text)
{
    static const QRegularExpression open(
        QStringLiteral("(?i)\\bVAR(?:_INPUT|_OUTPUT|_IN_OUT|_TEMP|_STAT|_EXTERNAL|_GLOBAL)?\\b(?:\\s+RETAIN|\\s+CONSTANT)*"));
    static const QRegularExpression close(QStringLiteral("(?i)\\bEND_VAR\\b"));
    const QRegularExpressionMatch first = open.match(text);
    int end = -1;
    for (QRegularExpressionMatchIterator it = close.globalMatch(text); it.hasNext();)
        end = it.next().capturedEnd();
    if (!first.hasMatch() || end < 0 || first.capturedStart() >= end)
        return QString();
    return text.mid(first.capturedStart(), end - first.capturedStart()).trimmed();
}

void addStRepairContext(ProgramEditorFrame *frame, QJsonObject &details)
{
    if (!frame || !frame->hasContent())
        return;
    const QString text = frame->sourceText();
    if (text.isEmpty())
        return;
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int count = lines.size();
    details.insert(QStringLiteral("total_lines"), count);
    details.insert(QStringLiteral("content_shape"), QStringLiteral("st"));
    QList<int> errorLines;
    bool undefined = false;
    for (const QJsonValue &value : details.value(QStringLiteral("diagnostics")).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject diagnostic = value.toObject();
        const QString severity = diagnostic.value(QStringLiteral("severity")).toString();
        if (!severity.isEmpty() && !isError(severity))
            continue;
        if (diagnostic.value(QStringLiteral("line")).toInt() > 0)
            errorLines << diagnostic.value(QStringLiteral("line")).toInt();
        undefined = undefined || isUndefinedIdentifierMessage(diagnostic.value(QStringLiteral("message")).toString());
    }
    std::sort(errorLines.begin(), errorLines.end());
    errorLines.erase(std::unique(errorLines.begin(), errorLines.end()), errorLines.end());
    if (count <= kSmallLines && text.size() <= kSmallChars) {
        details.insert(QStringLiteral("content"), text);
        details.insert(QStringLiteral("start_line"), 1);
        details.insert(QStringLiteral("end_line"), count);
        details.insert(QStringLiteral("truncated"), false);
    } else {
        int start = 1;
        int end = qMin(count, 81);
        if (!errorLines.isEmpty()) {
            start = qMax(errorLines.first() - 40, 1);
            end = qMin(errorLines.last() + 40, count);
            if (end - start + 1 > 243)
                end = qMin(errorLines.first() + 40, count);
        }
        details.insert(QStringLiteral("content"),
                       lines.mid(start - 1, end - start + 1).join(QLatin1Char('\n')).left(kSmallChars));
        details.insert(QStringLiteral("start_line"), start);
        details.insert(QStringLiteral("end_line"), end);
        details.insert(QStringLiteral("truncated"), true);
    }
    const QString declarations = undefined ? extractVarDeclarations(text) : QString();
    if (!declarations.isEmpty())
        details.insert(QStringLiteral("variables"), declarations);
    if (!details.contains(QStringLiteral("fix_hint")))
        details.insert(QStringLiteral("fix_hint"), trAi("content/variables already reflect the current body; do NOT Read "
                                                        "again; fix with StrReplace/Write from the returned text."));
}

// ---- text replacement

QString longestIdentifier(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]{2,}"));
    QString longest;
    for (QRegularExpressionMatchIterator it = word.globalMatch(text); it.hasNext();) {
        const QString found = it.next().captured();
        if (found.size() > longest.size())
            longest = found;
    }
    return longest;
}

bool hasPositiveInt(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() && value.toDouble() == double(value.toInt()) && value.toInt() > 0;
}

void addStPatchContext(QJsonObject &details, QString *hint, const QString &source, const QString &oldString,
                       const QString &code, int anchorLine)
{
    const QStringList lines = source.split(QLatin1Char('\n'));
    const int count = lines.size();
    details.insert(QStringLiteral("total_lines"), count);
    details.insert(QStringLiteral("content_shape"), QStringLiteral("st"));
    QList<int> occurrenceLines;
    for (int at : aiOccurrences(source, oldString))
        occurrenceLines << 1 + int(source.leftRef(at).count(QLatin1Char('\n')));
    const bool notUnique = code == QLatin1String("old_string_not_unique");
    if (notUnique && !occurrenceLines.isEmpty()) {
        QJsonArray matches;
        for (int line : occurrenceLines) {
            QJsonObject entry{{"line", line}};
            if (line <= count)
                entry.insert(QStringLiteral("text"), lines.at(line - 1));
            matches.append(entry);
        }
        details.insert(QStringLiteral("match_lines"), matches);
    }
    const bool small = count <= kSmallLines && source.size() <= kSmallChars;
    QString text;
    if (code == QLatin1String("old_string_not_found") && !small) {
        text = trAi("old_string not found and the module body is too large to embed; no source was returned. Call "
                    "Read(path) to locate the span, then retry StrReplace, or use Write for a full rewrite.");
        details.insert(QStringLiteral("content_omitted"), true);
        details.insert(QStringLiteral("reason"), QStringLiteral("body_too_large"));
        details.insert(QStringLiteral("truncated"), false);
    } else if (small) {
        text = trAi("content is already the current body; do not Read again; retry StrReplace from it");
        details.insert(QStringLiteral("content"), source);
        details.insert(QStringLiteral("start_line"), 1);
        details.insert(QStringLiteral("end_line"), count);
        details.insert(QStringLiteral("truncated"), false);
    } else {
        text = trAi("content is already the current body; do not Read again; retry StrReplace from it");
        int anchor = anchorLine;
        if (anchor <= 0 && !occurrenceLines.isEmpty())
            anchor = occurrenceLines.first();
        const QString word = longestIdentifier(oldString);
        for (int i = 0; anchor <= 0 && !word.isEmpty() && i < count; ++i)
            if (lines.at(i).contains(word))
                anchor = i + 1;
        if (anchor <= 0)
            anchor = 1;
        int start = qMax(anchor - 40, 1);
        int end = qMin(anchor + 40, count);
        if (notUnique && occurrenceLines.size() >= 2) {
            const int spanStart = qMax(occurrenceLines.first() - 40, 1);
            const int spanEnd = qMin(occurrenceLines.last() + 40, count);
            if (spanEnd - spanStart < 162) {
                start = spanStart;
                end = spanEnd;
            }
        }
        details.insert(QStringLiteral("content"),
                       start <= end ? lines.mid(start - 1, end - start + 1).join(QLatin1Char('\n')) : QString());
        details.insert(QStringLiteral("start_line"), start);
        details.insert(QStringLiteral("end_line"), end);
        details.insert(QStringLiteral("truncated"), true);
        details.insert(QStringLiteral("nearest_line"), anchor);
    }
    if (hint)
        *hint = text;
}

void addInsertionPointHint(QJsonObject &details, const QString &kind)
{
    details.insert(QStringLiteral("insertion_point_required"), true);
    details.insert(QStringLiteral("insertion_point_hint"),
                   kind == QLatin1String("ld")
                       ? QStringLiteral("StrReplace requires an explicit section key from Read content. If the user did "
                                        "not specify it, ask_user once (e.g. which network name) — never auto-pick; do "
                                        "not enumerate all section keys in speak.")
                       : QStringLiteral("ST StrReplace default: omit line; old_string must uniquely match one span. Use "
                                        "line= only when old_string is not unique. Large rewrites may still use Write. "
                                        "If business intent is unclear, ask_user once."));
}

} // namespace ProgramEditorFrameAi
