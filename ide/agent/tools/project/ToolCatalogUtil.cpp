/*
 * Answers catalog and block-pin lookups as JSON built from the instruction library, the project's
 * blocks and user types, and the hardware and PLC sources. lookupCatalogText cleans the keywords,
 * refuses topics the context reports as closed and sends the rest to lookupKeyword, which tries
 * hardware resources and PLC names before the fuzzy search in collectMatches. The pin lookups go
 * through lookupBlockPins instead, which compares whole names or paths. Searches append to one
 * QJsonArray, so the order of calls sets the order of results and decides what still fits below
 * matchCap.
 */
#include "ToolCatalogUtil.h"

#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolUtil.h>

#include <frames/AiFrameAccess.h>
#include <hardware/ops/HardwareCatalogResources.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/PLC_Var.h>
#include <plcmodel/userfunbase.h>
#include <frames/Framebase.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <set>

namespace ToolCatalogUtil {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ToolCatalogUtil", text);
}

const QString kKind = QStringLiteral("kind");
const QString kName = QStringLiteral("name");
const QString kPath = QStringLiteral("path");

// Shared by the not-found and closed answers, so both steer the caller away from repeating the
// same search.
QString retryHint()
{
    return tr("Do not retry ListCatalog for this keyword. Create a user FB, or self-implement the algorithm.");
}

// The limit applies to the whole array and not to one source, so an early source with many hits
// leaves less room for later ones.
bool full(const QJsonArray &matches)
{
    return matches.size() >= matchCap;
}

// Trimmed, blanks dropped, the first of two case variants kept in its own case.
class TermCollector
{
public:
    void add(const QString &value)
    {
        const QString term = value.trimmed();
        // The insert both tests and records the lower-case form: after "TON", a later "ton"
        // reports false in second and is dropped.
        if (term.isEmpty() || !m_taken.insert(term.toLower()).second)
            return;
        m_terms.append(term);
    }
    // Values that are not strings are ignored, including the undefined value QJsonObject returns
    // for a missing key, so callers need not test for presence.
    void add(const QJsonValue &value)
    {
        if (value.isString())
            add(value.toString());
    }
    QStringList terms() const { return m_terms; }

private:
    // Holds lower-case forms for comparison only; m_terms keeps the original spelling and the
    // order of arrival.
    std::set<QString> m_taken;
    QStringList m_terms;
};

QStringList cleanTerms(const QStringList &values)
{
    TermCollector collector;
    for (const QString &value : values)
        collector.add(value);
    return collector.terms();
}

// Removes one matching pair of quotes, so "TON" in double or single quotes becomes TON. A string
// holding just the two quotes becomes empty, which lookupKeyword has to handle.
QString stripQuotes(const QString &keyword)
{
    QString text = keyword.trimmed();
    // A single quote character both starts and ends with itself, so without the size test it would
    // count as a quoted pair.
    if (text.size() > 1) {
        for (QChar quote : {QLatin1Char('"'), QLatin1Char('\'')}) {
            if (text.startsWith(quote) && text.endsWith(quote))
                return text.mid(1, text.size() - 2).trimmed();
        }
    }
    return text;
}

// True when the keyword is a conversion name served by the generic ANYTO instruction. The keyword
// ANYTO itself is excluded, because that is a direct hit and needs no redirection.
bool isAnyToConversion(const PLCFun &definition, const QString &keyword)
{
    return definition.name().compare(QLatin1String("ANYTO"), Qt::CaseInsensitive) == 0 && isConversionName(keyword)
        && keyword.compare(definition.name(), Qt::CaseInsensitive) != 0;
}

bool containsKeyword(const QString &text, const QString &keyword)
{
    return text.contains(keyword, Qt::CaseInsensitive);
}

// The path is searched too, so a folder name in the keyword brings up the blocks below it.
bool programPathMatches(const QString &name, const QString &path, const QString &comment, const QString &keyword)
{
    return ToolUtil::looseNameEquals(name, keyword) || containsKeyword(name, keyword) || containsKeyword(path, keyword)
        || (!comment.isEmpty() && containsKeyword(comment, keyword));
}

// Needs a non-null project; a path with no block behind it gives an empty comment, which leaves
// name and path to decide the match.
QString blockComment(ProjectMag *project, const QString &path)
{
    const userfunbase *block = project->findProgramBlock(path);
    return block ? block->comment.trimmed() : QString();
}

// Ties an instructionList flag to the kind string reported in the JSON; other code compares
// against these strings, so they must change together.
struct Family
{
    quint32 flag;
    const char *kind;
};
// The scan follows this order, so function blocks come before functions and plain instructions in
// the results and have first claim on the cap.
constexpr Family kFamilies[] = {{InstructionFamily::FunctionBlock, "std_fb"},
                                {InstructionFamily::Function, "std_fc"},
                                {InstructionFamily::Instruction, "std_fun"}};

// Walks the instruction library once for both the fuzzy and the exact search: test decides whether
// a definition belongs in the result and record builds its entry. Hidden and nameless definitions
// are left out, and reaching the cap ends the scan for the remaining families too.
template <typename Test, typename Record>
void scanStdLibrary(const QString &keyword, QJsonArray &matches, Test test, Record record)
{
    for (const Family &family : kFamilies) {
        const QString kind = QLatin1String(family.kind);
        for (const PLCFun *definition : instructionList(family.flag)) {
            if (full(matches))
                return;
            if (definition->name().trimmed().isEmpty() || !definition->visible())
                continue;
            // The duplicate check ignores kind, so a name already listed under one family is not
            // repeated under another.
            if (!test(*definition, kind) || hasNamedEntry(matches, definition->name()))
                continue;
            QJsonObject entry = record(*definition, kind);
            // Tells the caller how to write the call when the match is the generic instruction: if
            // isConversionName accepts int_to_real, the entry gets "resolved_to" with ANYTO and
            // "st_call_example" with INT_TO_REAL(expr).
            if (kind == QLatin1String("std_fun") && isAnyToConversion(*definition, keyword)) {
                entry.insert(QStringLiteral("resolved_to"), definition->name());
                entry.insert(QStringLiteral("st_call_example"), keyword.toUpper() + QStringLiteral("(expr)"));
            }
            matches.append(entry);
        }
    }
}

// For a block named TON this gives "MyInst : TON;".
QString instanceDeclaration(const QString &name)
{
    return QStringLiteral("MyInst : %1;").arg(name);
}

// Maps the attribute numbers used by library parameters and also by user block variables. Any
// other number gives an empty string, and addPin then leaves "dir" out.
QString pinDirection(qint32 attribute)
{
    switch (attribute) {
    case 0: return QStringLiteral("in");
    case 1: return QStringLiteral("out");
    case 2: return QStringLiteral("io");
    case 7: return QStringLiteral("ret");
    default: return QString();
    }
}

// keyField names the field that echoes the search term: "keyword" for catalog lookups and "name"
// for pin lookups.
QJsonObject matchesResult(const QString &keyField, const QString &keyword, const QJsonArray &matches)
{
    return QJsonObject{{QStringLiteral("ok"), true},
                       {keyField, keyword},
                       {QStringLiteral("count"), matches.size()},
                       {QStringLiteral("matches"), matches}};
}

// "ok" describes the batch and stays true even if single lookups failed. "count" is the number of
// results and "total_matches" the sum over the successful ones: keywords with 2 hits, no hit and 5
// hits give 3 and 7.
QJsonObject batchResult(const QJsonArray &results)
{
    int total = 0;
    for (const QJsonValue &result : results) {
        const QJsonObject object = result.toObject();
        if (object.value(QStringLiteral("ok")).toBool())
            total += object.value(QStringLiteral("count")).toInt();
    }
    return QJsonObject{{QStringLiteral("ok"), true},
                       {QStringLiteral("batch"), true},
                       {QStringLiteral("count"), results.size()},
                       {QStringLiteral("total_matches"), total},
                       {QStringLiteral("results"), results}};
}

} // namespace

// The shape of the answer depends on how many terms remain after cleaning: none gives an error,
// one gives its plain result, and more give a batch. "TON" together with "ton" therefore yields a
// plain result. context may be null, in which case no topic counts as closed.
QString lookupCatalogText(ProjectMag *project, const QStringList &keywords, const ToolContext *context)
{
    const QStringList kept = cleanTerms(keywords);
    auto one = [&](const QString &keyword) {
        // Checked for each keyword, so one closed topic in a batch does not block the others.
        if (context && context->isClosedTopic(keyword))
            return discoveryClosedResult(keyword);
        return lookupKeyword(project, keyword);
    };
    if (kept.isEmpty())
        return compactJson(QJsonObject{{QStringLiteral("ok"), false},
                                       {QStringLiteral("error"), QStringLiteral("keyword_required")},
                                       {QStringLiteral("message"), tr("keyword, keywords[], or name is required")}});
    if (kept.size() == 1)
        return compactJson(one(kept.first()));
    QJsonArray results;
    for (const QString &keyword : kept)
        results.append(one(keyword));
    QJsonObject batch = batchResult(results);
    setMatchMode(batch);
    return compactJson(batch);
}

// Tries the most specific answer first: a hardware catalog resource, then a PLC name, then the
// fuzzy search over the sources. The order matters, because either of the first two returns at
// once and the search never runs.
QJsonObject lookupKeyword(ProjectMag *project, const QString &rawKeyword)
{
    const QString keyword = stripQuotes(rawKeyword);
    QString catalogAnswer;
    if (hardwareCatalogResource(project, keyword, &catalogAnswer)) {
        // The resource answer arrives as text. A JSON object is used as it is, and anything else
        // is wrapped under "raw" so that the caller still receives an object.
        const QJsonDocument document = QJsonDocument::fromJson(catalogAnswer.trimmed().toUtf8());
        QJsonObject result = document.isObject()
            ? document.object()
            : QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("keyword"), keyword},
                          {QStringLiteral("raw"), catalogAnswer}};
        setMatchMode(result);
        return result;
    }
    // A keyword made of two quotes gets this far, because cleaning the terms happens before the
    // quotes are stripped.
    if (keyword.isEmpty()) {
        QJsonObject result{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("keyword_required")}};
        setMatchMode(result);
        return result;
    }
    // A PLC name is answered with a view of its workspace, since as a search term it would match
    // the paths beneath that PLC.
    const QString plcName = canonicalPlcName(project, keyword);
    if (!plcName.isEmpty())
        return workspaceResult(project, keyword, plcName);
    QJsonArray matches;
    // The whole phrase is searched before its words, so closer hits come first and are kept if the
    // cap is reached. For "motor speed" the searches run with "motor speed", "motor" and "speed",
    // all filling the same array, and the duplicate checks in the sources absorb the overlap.
    collectMatches(project, keyword, matches);
    const QStringList tokens = keywordTokens(keyword);
    if (tokens.size() > 1) {
        for (const QString &token : tokens)
            collectMatches(project, token, matches);
    }
    if (matches.isEmpty()) {
        QJsonObject result = notFoundResult(keyword);
        setMatchMode(result);
        // Must follow notFoundResult, because for a PLC-like keyword it replaces the general hint
        // set there.
        addPlcPrefixHint(result, keyword);
        markDiscoveryClosed(result, keyword);
        return result;
    }
    QJsonObject result = matchesResult(QStringLiteral("keyword"), keyword, matches);
    setMatchMode(result);
    if (matches.size() == 1) {
        const QJsonObject only = matches.first().toObject();
        const QString name = only.value(kName).toString();
        const QString path = only.value(kPath).toString();
        // Reports an alias when the only hit carries a path and its name equals the keyword
        // loosely but not literally, so the caller can go on with the real spelling. Entries
        // without a "path", such as library blocks, get none.
        if (!path.isEmpty() && name != keyword && ToolUtil::looseNameEquals(name, keyword))
            result.insert(QStringLiteral("alias"),
                          QJsonObject{{QStringLiteral("input"), keyword},
                                      {QStringLiteral("resolved"), name},
                                      {kPath, path}});
    }
    return result;
}

// Runs the sources in a fixed order: library, program blocks, user types, hardware modules, PLC
// variables. A later source sees only the room left by the earlier ones.
void collectMatches(ProjectMag *project, const QString &rawKeyword, QJsonArray &matches)
{
    const QString keyword = rawKeyword.trimmed();
    if (keyword.isEmpty())
        return;
    matchStdBlocks(keyword, matches);
    matchProgramBlocks(project, keyword, matches);
    matchUserTypes(project, keyword, matches);
    matchHardwareModules(project, keyword, matches);
    matchPlcVariables(project, keyword, matches);
}

// A single name returns its plain result and two or more return a batch, as lookupCatalogText
// does, but without a match mode or closed topics.
QString lookupBlockPinsBatchText(ProjectMag *project, const QStringList &names)
{
    const QStringList kept = cleanTerms(names);
    if (kept.isEmpty())
        return compactJson(
            QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("name_required")}});
    if (kept.size() == 1)
        return lookupBlockPinsText(project, kept.first());
    QJsonArray results;
    for (const QString &name : kept)
        results.append(lookupBlockPins(project, name));
    return compactJson(batchResult(results));
}

// Finds blocks by whole name, or by path for project blocks, and returns them with their pins.
// Several entries are possible, for instance when blocks in different folders share a name.
QJsonObject lookupBlockPins(ProjectMag *project, const QString &rawName)
{
    const QString name = rawName.trimmed();
    if (name.isEmpty())
        return QJsonObject{{QStringLiteral("ok"), false},
                           {QStringLiteral("error"), QStringLiteral("name_required")},
                           {QStringLiteral("message"), tr("name or names[] is required")}};
    QJsonArray matches;
    matchStdBlocksExact(name, matches);
    // Without a project the library is still searched, so library pins can be looked up with
    // nothing open.
    if (project) {
        matchUserBlocksExact(project, QStringLiteral("user_fb"), name, matches);
        matchUserBlocksExact(project, QStringLiteral("user_fc"), name, matches);
    }
    if (matches.isEmpty())
        return QJsonObject{{QStringLiteral("ok"), false},
                           {QStringLiteral("error"), QStringLiteral("not_found")},
                           {kName, name},
                           {QStringLiteral("message"), tr("No stdlib or project FB/FC/FUN matched name/path \"%1\"").arg(name)},
                           {QStringLiteral("hint"), tr("Check spelling; use ListCatalog for fuzzy discover")}};
    return matchesResult(kName, name, matches);
}

QString lookupBlockPinsText(ProjectMag *project, const QString &name)
{
    return compactJson(lookupBlockPins(project, name));
}

// Empty text or an empty keyword never matches. The test is needed because QString::contains
// reports true for an empty search string, which would turn a blank keyword into a match for
// everything.
bool fuzzyTextMatch(const QString &rawText, const QString &rawKeyword)
{
    const QString text = rawText.trimmed();
    const QString keyword = rawKeyword.trimmed();
    if (text.isEmpty() || keyword.isEmpty())
        return false;
    return ToolUtil::looseNameEquals(text, keyword) || containsKeyword(text, keyword);
}

// Applies only to keywords with a slash; a bare name is left to the comparison with the last path
// segment. Both sides are normalized first, so differences in spelling that normalizePath removes
// do not matter.
bool pathEqualsKeyword(const QString &path, const QString &rawKeyword)
{
    const QString keyword = rawKeyword.trimmed();
    if (!keyword.contains(QLatin1Char('/')))
        return false;
    return ToolUtil::normalizePath(path).compare(ToolUtil::normalizePath(keyword), Qt::CaseInsensitive) == 0;
}

// Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole text is returned;
// "A/B/Motor" gives "Motor".
QString lastPathSegment(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).trimmed();
}

// Repeated words collapse regardless of case, so "Motor motor" yields one token and lookupKeyword
// skips the search by words.
QStringList keywordTokens(const QString &keyword)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return cleanTerms(keyword.split(space, Qt::SkipEmptyParts));
}

// Accepts PLC followed by an optional underscore or space and digits, in any case: PLC1, plc_2 and
// "PLC 3" pass, while PLC_1A and PLC do not. It judges the form alone and not whether such a PLC
// exists.
bool looksLikePlcName(const QString &rawKeyword)
{
    static const QRegularExpression plc(QStringLiteral("^PLC[_ ]?\\d+$"), QRegularExpression::CaseInsensitiveOption);
    const QString keyword = rawKeyword.trimmed();
    return !keyword.isEmpty() && !keyword.contains(QLatin1Char('/')) && plc.match(keyword).hasMatch();
}

// Returns the project's own spelling of the PLC name, or an empty string if none fits. A slash
// rules the keyword out, since it then names something inside a PLC.
QString canonicalPlcName(const ProjectMag *project, const QString &rawKeyword)
{
    const QString keyword = rawKeyword.trimmed();
    if (!project || keyword.isEmpty() || keyword.contains(QLatin1Char('/')))
        return QString();
    for (const QString &name : project->plcNames()) {
        if (ToolUtil::looseNameEquals(name.trimmed(), keyword))
            return name;
    }
    return QString();
}

// Compares case-sensitively and without normalizing, so callers must pass the path in the same
// form in which it was stored.
bool hasPathEntry(const QJsonArray &matches, const QString &path)
{
    return std::any_of(matches.begin(), matches.end(),
                       [&](const QJsonValue &entry) { return entry.toObject().value(kPath).toString() == path; });
}

// Ignores case and looks at the name alone, whatever the kind of the entry.
bool hasNamedEntry(const QJsonArray &matches, const QString &name)
{
    return std::any_of(matches.begin(), matches.end(), [&](const QJsonValue &entry) {
        return entry.toObject().value(kName).toString().compare(name, Qt::CaseInsensitive) == 0;
    });
}

// Kind, name and PLC must all agree, so equal names in two PLCs remain separate entries. Kind is
// compared exactly, the other two without regard to case.
bool hasPlcEntry(const QJsonArray &matches, const QString &plcName, const QString &kind, const QString &name)
{
    return std::any_of(matches.begin(), matches.end(), [&](const QJsonValue &value) {
        const QJsonObject entry = value.toObject();
        return entry.value(kKind).toString() == kind
            && entry.value(kName).toString().compare(name, Qt::CaseInsensitive) == 0
            && entry.value(QStringLiteral("plc")).toString().compare(plcName, Qt::CaseInsensitive) == 0;
    });
}

QJsonObject notFoundResult(const QString &keyword)
{
    return QJsonObject{{QStringLiteral("ok"), false},
                       {QStringLiteral("error"), QStringLiteral("not_found")},
                       {QStringLiteral("keyword"), keyword},
                       {QStringLiteral("message"), tr("No catalog match for keyword \"%1\"").arg(keyword)},
                       {QStringLiteral("hint"), retryHint()},
                       {QStringLiteral("next"), nextSteps()}};
}

// Returned in place of a search when the context has the topic closed; it carries the same hint
// and next steps as a failed search.
QJsonObject discoveryClosedResult(const QString &keyword)
{
    return QJsonObject{{QStringLiteral("ok"), false},
                       {QStringLiteral("error"), QStringLiteral("discovery_closed")},
                       {QStringLiteral("closed_topic"), keyword},
                       {QStringLiteral("message"), tr("Catalog discovery for \"%1\" is already closed this turn.").arg(keyword)},
                       {QStringLiteral("hint"), retryHint()},
                       {QStringLiteral("next"), nextSteps()}};
}

QJsonArray nextSteps()
{
    return QJsonArray{tr("Create a user FB"), tr("Self-implement the algorithm")};
}

// Only a keyword that no PLC in the project answers to gets here, because lookupKeyword returns
// the workspace for a known name. For "PLC_9" the result suggests Glob with that path and replaces
// the earlier hint.
void addPlcPrefixHint(QJsonObject &result, const QString &keyword)
{
    if (!looksLikePlcName(keyword))
        return;
    const QString trimmed = keyword.trimmed();
    result.insert(QStringLiteral("suggested_call"),
                  QJsonObject{{QStringLiteral("tool"), QStringLiteral("Glob")},
                              {QStringLiteral("arguments"), QJsonObject{{kPath, trimmed}}}});
    result.insert(QStringLiteral("hint"),
                  tr("PLC name is a path prefix, not a catalog symbol. Use Glob({\"path\":\"%1\"}) to list all paths.")
                      .arg(trimmed));
}

// Only writes the markers into the answer; the context that lookupCatalogText consults is not
// changed here.
void markDiscoveryClosed(QJsonObject &result, const QString &keyword)
{
    result.insert(QStringLiteral("discovery_closed"), true);
    result.insert(QStringLiteral("closed_topic"), keyword);
}

void setMatchMode(QJsonObject &result)
{
    result.insert(QStringLiteral("match_mode"), QStringLiteral("fuzzy"));
}

// The record step asks stdExactMatch again, because an exact hit deserves full details even when
// it was found by the fuzzy search.
void matchStdBlocks(const QString &rawKeyword, QJsonArray &matches)
{
    const QString keyword = rawKeyword.trimmed();
    scanStdLibrary(
        keyword, matches, [&](const PLCFun &definition, const QString &) { return stdFuzzyMatch(definition, keyword); },
        [&](const PLCFun &definition, const QString &kind) {
            return stdBlockRecord(definition, kind, stdExactMatch(definition, keyword, kind));
        });
}

// The test uses the kind as well, since a conversion name may stand for ANYTO only in the std_fun
// family.
void matchStdBlocksExact(const QString &rawKeyword, QJsonArray &matches)
{
    const QString keyword = rawKeyword.trimmed();
    scanStdLibrary(
        keyword, matches,
        [&](const PLCFun &definition, const QString &kind) { return stdExactMatch(definition, keyword, kind); },
        [](const PLCFun &definition, const QString &kind) {
            QJsonObject entry = stdBlockRecord(definition, kind, true);
            entry.insert(QStringLiteral("exact_match"), true);
            return entry;
        });
}

// Looks in name, comment, notes and group name. The last step finds ANYTO for a conversion name,
// which would otherwise be missed because the keyword need not occur in any of those texts.
bool stdFuzzyMatch(const PLCFun &definition, const QString &rawKeyword)
{
    const QString keyword = rawKeyword.trimmed();
    if (keyword.isEmpty())
        return false;
    if (ToolUtil::looseNameEquals(definition.name(), keyword))
        return true;
    for (const QString &text : {definition.name(), definition.comment(), definition.notes(), definition.groupName()}) {
        if (containsKeyword(text, keyword))
            return true;
    }
    return definition.name().compare(QLatin1String("ANYTO"), Qt::CaseInsensitive) == 0 && isConversionName(keyword);
}

bool stdExactMatch(const PLCFun &definition, const QString &rawKeyword, const QString &kind)
{
    const QString keyword = rawKeyword.trimmed();
    if (keyword.isEmpty())
        return false;
    return ToolUtil::looseNameEquals(definition.name(), keyword)
        || (kind == QLatin1String("std_fun") && isAnyToConversion(definition, keyword));
}

// Builds an entry whose detail depends on kind and closeness. Function blocks and functions always
// get the call template and pins when they have them; a plain instruction gets them only on an
// exact match, which keeps broad searches short.
QJsonObject stdBlockRecord(const PLCFun &definition, const QString &kind, bool exact)
{
    QJsonObject entry{{kName, definition.name()}, {kKind, kind}};
    // Notes take precedence over the comment, which serves only when the notes are blank.
    const QString comment =
        definition.notes().trimmed().isEmpty() ? definition.comment().trimmed() : definition.notes().trimmed();
    if (!comment.isEmpty())
        entry.insert(QStringLiteral("comment"), comment);
    if (kind == QLatin1String("std_fb"))
        entry.insert(QStringLiteral("var_decl_example"), instanceDeclaration(definition.name()));
    if (exact || kind == QLatin1String("std_fb") || kind == QLatin1String("std_fc")) {
        if (!definition.stText().isEmpty())
            entry.insert(QStringLiteral("call_template"), definition.stText());
        const QJsonArray pins = stdBlockPins(definition);
        if (!pins.isEmpty())
            entry.insert(QStringLiteral("pins"), pins);
    }
    return entry;
}

// Keeps the parameter order of the definition. A parameter may accept several types, of which the
// first is shown, and one without any goes in with no "type".
QJsonArray stdBlockPins(const PLCFun &definition)
{
    QJsonArray pins;
    for (const InstructionParam &param : definition.params()) {
        const QList<PLC_DataType> &types = param.acceptedTypes();
        addPin(pins, param.name(), pinDirection(param.attribute()), types.isEmpty() ? QString() : types.first().toText(),
               param.elementText());
    }
    return pins;
}

// Lists a user block's interface from its variables; a null block gives an empty array.
QJsonArray userBlockPins(const userfunbase *block)
{
    QJsonArray pins;
    if (!block)
        return pins;
    const std::vector<PLC_VAR_PTR> variables = block->variables();
    // One pass per kind groups the pins as in, io, out and ret, with the declared order kept
    // inside each group. Variables of other kinds, which are not pins, are left out.
    for (qint32 kind : {0, 2, 1, 7}) {
        for (const PLC_VAR_PTR &variable : variables) {
            if (variable && variable->kind() == kind)
                addPin(pins, variable->name(), pinDirection(kind), variable->dataType().toText(), variable->comment());
        }
    }
    return pins;
}

// Drops a pin without a name and leaves out blank fields, so a missing "dir" or "type" means it is
// unknown.
void addPin(QJsonArray &pins, const QString &name, const QString &dir, const QString &type, const QString &comment)
{
    if (name.trimmed().isEmpty())
        return;
    QJsonObject pin{{kName, name.trimmed()}};
    if (!dir.isEmpty())
        pin.insert(QStringLiteral("dir"), dir);
    if (!type.trimmed().isEmpty())
        pin.insert(QStringLiteral("type"), type.trimmed());
    if (!comment.trimmed().isEmpty())
        pin.insert(QStringLiteral("comment"), comment.trimmed());
    pins.append(pin);
}

// Collects the normalized paths of one block kind. Anything other than "user_fc" is treated as a
// function block, so callers should pass one of the two kinds.
QStringList userBlockPaths(const ProjectMag *project, const QString &kind)
{
    QStringList paths;
    if (!project)
        return paths;
    const QString wanted = kind == QLatin1String("user_fc") ? QStringLiteral("fc") : QStringLiteral("fb");
    for (const QString &path : project->allToolPaths()) {
        // Normalizing before the contains test merges different spellings of the same path into
        // one.
        const QString normalized = ToolUtil::normalizePath(path);
        if (!normalized.isEmpty() && ToolUtil::pathKind(normalized, QStringLiteral("program")) == wanted
            && !paths.contains(normalized))
            paths.append(normalized);
    }
    return paths;
}

// A null project gives an empty path list, so blockComment is never reached without one.
void matchUserBlocks(ProjectMag *project, const QString &kind, const QString &rawKeyword, QJsonArray &matches)
{
    const QString keyword = rawKeyword.trimmed();
    if (keyword.isEmpty())
        return;
    for (const QString &path : userBlockPaths(project, kind)) {
        if (full(matches))
            return;
        const QString comment = blockComment(project, path);
        if (programPathMatches(lastPathSegment(path), path, comment, keyword))
            addProgramPathEntry(matches, project, path, kind, comment);
    }
}

void matchUserBlocksExact(ProjectMag *project, const QString &kind, const QString &rawName, QJsonArray &matches)
{
    const QString name = rawName.trimmed();
    if (name.isEmpty())
        return;
    for (const QString &path : userBlockPaths(project, kind)) {
        if (full(matches))
            return;
        // A bare name can match blocks in several places, while a name with a slash can single out
        // one path.
        if (ToolUtil::looseNameEquals(lastPathSegment(path), name) || pathEqualsKeyword(path, name))
            addProgramPathEntry(matches, project, path, kind, blockComment(project, path));
    }
}

// Adds function blocks, then functions, and then goes over the paths once more for the remaining
// program kinds.
void matchProgramBlocks(ProjectMag *project, const QString &rawKeyword, QJsonArray &matches)
{
    const QString keyword = rawKeyword.trimmed();
    if (!project || keyword.isEmpty())
        return;
    matchUserBlocks(project, QStringLiteral("user_fb"), keyword, matches);
    matchUserBlocks(project, QStringLiteral("user_fc"), keyword, matches);
    static const QSet<QString> listed{QStringLiteral("sub"), QStringLiteral("main"), QStringLiteral("hmi")};
    for (const QString &path : project->allToolPaths()) {
        if (full(matches))
            return;
        // Must be normalized before the duplicate check, because the entries added so far store
        // normalized paths and hasPathEntry compares exactly.
        const QString normalized = ToolUtil::normalizePath(path);
        if (normalized.isEmpty() || hasPathEntry(matches, normalized))
            continue;
        const QString kind = ToolUtil::pathKind(normalized, QStringLiteral("program"));
        if (!listed.contains(kind))
            continue;
        const QString comment = blockComment(project, normalized);
        if (programPathMatches(lastPathSegment(normalized), normalized, comment, keyword))
            addProgramPathEntry(matches, project, normalized, kind, comment);
    }
}

// Also serves user types. Only the two block kinds look up pins in the project, and only a
// function block gets a declaration example, since a function has no instance.
void addProgramPathEntry(QJsonArray &matches, ProjectMag *project, const QString &rawPath, const QString &kind,
                         const QString &comment)
{
    const QString path = rawPath.trimmed();
    if (hasPathEntry(matches, path))
        return;
    const QString name = lastPathSegment(path);
    QJsonObject entry{{kKind, kind}, {kPath, path}, {kName, name}};
    const bool block = kind == QLatin1String("user_fb") || kind == QLatin1String("user_fc");
    if (block && !path.isEmpty()) {
        const QJsonArray pins = userBlockPins(project->findProgramBlock(path));
        if (!pins.isEmpty())
            entry.insert(QStringLiteral("pins"), pins);
        if (kind == QLatin1String("user_fb") && !name.isEmpty())
            entry.insert(QStringLiteral("var_decl_example"), instanceDeclaration(name));
    }
    if (!comment.trimmed().isEmpty())
        entry.insert(QStringLiteral("comment"), comment.trimmed());
    matches.append(entry);
}

void matchUserTypes(ProjectMag *project, const QString &rawKeyword, QJsonArray &matches)
{
    const QString keyword = rawKeyword.trimmed();
    if (!project || keyword.isEmpty())
        return;
    matchUserTypeForm(project, project->structForm, QStringLiteral("user_struct"), keyword, matches);
    matchUserTypeForm(project, project->enumForm, QStringLiteral("user_enum"), keyword, matches);
}

// Lists the types of one form whose name, path or member comments match, or the whole form when
// the keyword names the form itself.
void matchUserTypeForm(ProjectMag *project, const Framebase *form, const QString &kind, const QString &rawKeyword,
                       QJsonArray &matches)
{
    const QString keyword = rawKeyword.trimmed();
    // The cast also covers a null form: it then yields null and the method returns before form is
    // dereferenced.
    const auto *types = dynamic_cast<const UserTypeAccess *>(form);
    if (!types || keyword.isEmpty())
        return;
    const QString formPath = ToolUtil::normalizePath(form->fullPath(true));
    if (formPath.isEmpty())
        return;
    const bool namesForm = keywordNamesTypeForm(keyword, form, formPath);
    int added = 0;
    for (const QString &rawName : types->visibleTypeNames()) {
        if (full(matches))
            return;
        const QString name = rawName.trimmed();
        if (name.isEmpty())
            continue;
        const QString path = formPath + QLatin1Char('/') + name;
        // Comments of the type's members are searched as well, so a type can be found by what its
        // fields are described as, and the same text becomes the entry's comment.
        const QString comment = typeMemberComments(form, name);
        if (!namesForm && !programPathMatches(name, path, comment, keyword))
            continue;
        if (!hasPathEntry(matches, path)) {
            addProgramPathEntry(matches, project, path, kind, comment);
            ++added;
        }
    }
    if (namesForm && added == 0)
        addEmptyTypeFormEntry(matches, form, kind);
}

// Decides whether the keyword means the form as a whole. The form name, any part of its path, or
// the word "struct" or "enum" in English or Chinese will do, so even a short fragment of the path
// selects the complete form.
bool keywordNamesTypeForm(const QString &rawKeyword, const Framebase *form, const QString &formPath)
{
    const QString keyword = rawKeyword.trimmed();
    const auto *types = dynamic_cast<const UserTypeAccess *>(form);
    if (keyword.isEmpty() || !types)
        return false;
    const bool enumeration = types->isEnumerationForm();
    const QString formName = enumeration ? QStringLiteral("UserEnumForm") : QStringLiteral("UserStructForm");
    if (keyword.compare(formName, Qt::CaseInsensitive) == 0 || containsKeyword(formPath, keyword))
        return true;
    if (enumeration)
        return keyword.compare(QLatin1String("enum"), Qt::CaseInsensitive) == 0 || keyword == QStringLiteral("枚举");
    return keyword.compare(QLatin1String("struct"), Qt::CaseInsensitive) == 0 || keyword == QStringLiteral("结构体");
}

// Describes the form itself and not a type in it, hence "dir" as its type and the form's own path.
void addEmptyTypeFormEntry(QJsonArray &matches, const Framebase *form, const QString &kind)
{
    const auto *types = dynamic_cast<const UserTypeAccess *>(form);
    if (!types)
        return;
    const QString path = ToolUtil::normalizePath(form->fullPath(true));
    if (path.isEmpty() || hasPathEntry(matches, path))
        return;
    matches.append(QJsonObject{{kKind, kind},
                               {QStringLiteral("type"), QStringLiteral("dir")},
                               {kName, types->isEnumerationForm() ? QStringLiteral("UserEnumForm")
                                                                  : QStringLiteral("UserStructForm")},
                               {kPath, path},
                               {QStringLiteral("empty"), true}});
}

// Calls describeType through Qt's meta-object system, so this code needs no knowledge of the
// concrete form class. A form without that method, or a call that fails, gives an empty string,
// and the type can still match by name or path.
QString typeMemberComments(const Framebase *form, const QString &typeName)
{
    QJsonObject description;
    // The index test comes first because invokeMethod prints a warning for an unknown method. The
    // direct connection makes the call run at once in this thread, which is needed to have the
    // return value here. The const_cast is there because invokeMethod takes a non-const object.
    if (!form || form->metaObject()->indexOfMethod("describeType(QString)") < 0
        || !QMetaObject::invokeMethod(const_cast<Framebase *>(form), "describeType", Qt::DirectConnection,
                                      Q_RETURN_ARG(QJsonObject, description), Q_ARG(QString, typeName)))
        return QString();
    QStringList comments;
    // Both keys are read and a missing one counts as an empty array, so either layout of the
    // description works.
    for (const char *key : {"fields", "members"}) {
        for (const QJsonValue &entry : description.value(QLatin1String(key)).toArray()) {
            const QString comment = entry.toObject().value(QStringLiteral("comment")).toString().trimmed();
            if (!comment.isEmpty())
                comments.append(comment);
        }
    }
    return comments.join(QLatin1Char(' '));
}

// The caller supplies the translation context, so the message is looked up among that caller's own
// strings.
QString noProjectText(const char *translationContext)
{
    return compactJson(QJsonObject{{QStringLiteral("ok"), false},
                                   {QStringLiteral("error"), QStringLiteral("no_project_opened")},
                                   {QStringLiteral("message"),
                                    QCoreApplication::translate(translationContext, "No project opened")}});
}

// Puts the single value ahead of the array and removes duplicates across both: keyword "TON" with
// keywords ["ton", "TOF"] gives TON, TOF.
QStringList collectListArgument(const QJsonObject &arguments, const QString &singleKey, const QString &arrayKey)
{
    TermCollector collector;
    collector.add(arguments.value(singleKey));
    const QJsonValue list = arguments.value(arrayKey);
    if (list.isArray()) {
        for (const QJsonValue &value : list.toArray())
            collector.add(value);
    }
    return collector.terms();
}

// "name" is only a fallback: it is read when "keyword" and "keywords" together yield no usable
// term, and is otherwise ignored.
QStringList collectCatalogKeywords(const QJsonObject &arguments)
{
    const QStringList terms = collectListArgument(arguments, QStringLiteral("keyword"), QStringLiteral("keywords"));
    if (!terms.isEmpty())
        return terms;
    return collectListArgument(arguments, QStringLiteral("name"), QString());
}

} // namespace ToolCatalogUtil
