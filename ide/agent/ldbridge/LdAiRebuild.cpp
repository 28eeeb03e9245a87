/*
 * Turns the AI's JSON into IL and hands it to the ladder network, which is touched only in the
 * last step. The elements are indexed by operand, the logic text is parsed into rungs, the rungs
 * are checked, their missing variables are declared, and the IL is emitted. All steps share one
 * LdAiBuildContext, which carries the index, the project lookups and the record of what was
 * declared. Errors gather in two lists, one for parsing and one for semantics, and the IL is used
 * only if both are empty. Any failure after the context is set up goes through a rollback of the
 * declared variables.
 */
#include "LdAiRebuild.h"

#include "LdActionChecks.h"
#include "LdAiBuildContext.h"
#include "LdCallerVariables.h"
#include <agent/ldbridge/ldsafe/LdConditions.h>
#include "LdIlEmitter.h"
#include <agent/ldbridge/ldsafe/LdSafeStDriver.h>

#include <ladder/LadderNetwork.h>
#include <ladder/LadderProgram.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

const QString kLogic = QStringLiteral("logic_st");
const QString kElements = QStringLiteral("elements");
const QString kNetworks = QStringLiteral("networks");
const QString kBranches = QStringLiteral("branches");

// The translation context is named by hand because free functions have no class to supply one. The
// call lowering uses the same context name, so the texts of both are translated together.
QString tr(const char *text)
{
    return QCoreApplication::translate("LdAiBridge", text);
}

LdAiRebuildResult refused(const QString &message)
{
    return LdAiRebuildResult{false, message};
}

// The first element of an operand wins and later ones with the same operand are ignored. The index
// is shared by all networks of a rebuild, so this holds across branches and networks too.
void indexElement(LdAiBuildContext *context, const QString &operand, const LdAiElementInfo &info)
{
    if (!operand.isEmpty() && !context->elementIndex.contains(operand))
        context->elementIndex.insert(operand, info);
}

void indexSingleNetworkElements(const QJsonArray &elements, LdAiBuildContext *context)
{
    for (const QJsonValue &value : elements) {
        const QJsonObject element = value.toObject();
        // An element without operands yields an undefined value and so an empty string, which
        // indexElement then skips.
        const QString operand = element.value(QStringLiteral("operands")).toArray().at(0).toString();
        const QString type = element.value(QStringLiteral("type")).toString();
        // Only the two edge types keep a distinction: "LDP_TYPE" becomes "LDP", "LDF_TYPE" becomes
        // "LDF", and any other type is stored as "LD".
        const QString kept = type == QLatin1String("LDP_TYPE")   ? QStringLiteral("LDP")
                             : type == QLatin1String("LDF_TYPE") ? QStringLiteral("LDF")
                                                                 : QStringLiteral("LD");
        indexElement(context, operand,
                     LdAiElementInfo{QString::number(element.value(QStringLiteral("id")).toInt()), kept, operand,
                                     element.value(QStringLiteral("cmd")).toString()});
    }
}

// The hybrid form names its operand in "var", has a text id and stores its type unchanged, whereas
// the single-network form has a numeric id and an operand list.
void indexHybridElements(const QJsonArray &elements, LdAiBuildContext *context)
{
    for (const QJsonValue &value : elements) {
        const QJsonObject element = value.toObject();
        const QString operand = element.value(QStringLiteral("var")).toString();
        indexElement(context, operand,
                     LdAiElementInfo{element.value(QStringLiteral("id")).toString(),
                                     element.value(QStringLiteral("type")).toString(), operand,
                                     element.value(QStringLiteral("cmd")).toString()});
    }
}

// The checked rungs of one network as IL, with the caller variables they need.
QStringList networkIl(const QVector<LdRebuildResult> &results, const LdTmpConditions &named,
                      LdAiBuildContext *context, QStringList *parseErrors)
{
    // The checks run before collectImplicitTargets, so rungs that are refused here do not get as
    // far as having variables declared for them. An empty list is the sign of failure for the
    // callers; the reasons are in the error lists.
    if (!checkRungActions(results, context, parseErrors))
        return {};
    if (!collectImplicitTargets(results, context))
        return {};
    return emitNetworkIl(buildIlRungs(results, expandTmpConditions(named), context), context);
}

} // namespace

// The presence of "networks" settles the matter: an object that has it is read as the hybrid form
// even if "logic_st" and "elements" are there as well.
bool isSingleNetworkLdAiJson(const QJsonObject &object)
{
    return object.contains(kLogic) && object.contains(kElements) && !object.contains(kNetworks);
}

LdRebuildOptions makeLdRebuildOptions(LdAiBuildContext *context)
{
    LdRebuildOptions options;
    // The lambda keeps the bare context pointer, so the options must not outlive the context. For
    // a name that does not resolve, it returns false and leaves the kind untouched.
    options.typeOf = [context](const QString &name, quint32 &kind) {
        PLC_DataType type;
        if (!context->resolveOperandType(name, type))
            return false;
        kind = quint32(type.kind());
        return true;
    };
    return options;
}

QStringList buildIlFromLogicNetwork(const QJsonObject &object, LdAiBuildContext *context, QStringList *parseErrors)
{
    indexSingleNetworkElements(object.value(kElements).toArray(), context);
    const QString text = object.value(kLogic).toString();
    if (text.trimmed().isEmpty())
        return {};
    const LdRebuildOptions options = makeLdRebuildOptions(context);
    const LdRebuildResult result = parseLdRebuild(text, &options);
    if (!result.ok) {
        *parseErrors << result.errors;
        return {};
    }
    return networkIl({result}, result.tmpConditions, context, parseErrors);
}

// Works in two passes: first the elements of all branches are indexed, then each branch is parsed.
// The rungs are lowered together at the end, so a rung can rely on the elements and named
// conditions of any branch in the network.
QStringList buildIlFromHybridNetwork(const QJsonObject &network, LdAiBuildContext *context, QStringList *parseErrors)
{
    const QJsonArray branches = network.value(kBranches).toArray();
    for (const QJsonValue &branch : branches)
        indexHybridElements(branch.toObject().value(kElements).toArray(), context);
    // Temporaries of the network's branches continue one numbering.
    LdRebuildOptions options = makeLdRebuildOptions(context);
    QVector<LdRebuildResult> results;
    LdTmpConditions named;
    for (const QJsonValue &branch : branches) {
        const QString text = branch.toObject().value(kLogic).toString();
        if (text.trimmed().isEmpty())
            continue;
        const LdRebuildResult result = parseLdRebuild(text, &options);
        if (!result.ok) {
            *parseErrors << result.errors;
            // Parsing goes on after a bad branch so that the user sees the errors of all branches
            // at once. The test after the loop then keeps the good branches from being lowered
            // alone.
            continue;
        }
        // The counters move on only after a successful parse. If a branch ends with nextLdcIndex
        // at 3, the next one starts from 3 and does not reuse the names of the first.
        options.nextLdcIndex = result.nextLdcIndex;
        options.nextCvtIndex = result.nextCvtIndex;
        results << result;
        for (auto it = result.tmpConditions.cbegin(); it != result.tmpConditions.cend(); ++it)
            named.insert(it.key(), it.value());
    }
    // The list is shared by all networks of the JSON, so an error in an earlier network also stops
    // the lowering of this one. Its own branches have been parsed by then and their errors added.
    if (!parseErrors->isEmpty())
        return {};
    return networkIl(results, named, context, parseErrors);
}

QStringList ldAiLogicSkeleton(const QJsonObject &object)
{
    QStringList skeleton;
    if (isSingleNetworkLdAiJson(object)) {
        skeleton = normalizeLogicSt(object.value(kLogic).toString());
    } else {
        for (const QJsonValue &network : object.value(kNetworks).toArray()) {
            for (const QJsonValue &branch : network.toObject().value(kBranches).toArray())
                skeleton += normalizeLogicSt(branch.toObject().value(kLogic).toString());
        }
    }
    // Sorting takes the order of rungs, branches and networks out of the comparison, so two texts
    // that differ only in that order give the same skeleton.
    std::sort(skeleton.begin(), skeleton.end());
    return skeleton;
}

LdAiRebuildResult rebuildLadderFromLdAiJson(LadderNetwork *network, const QString &json, PLC *plc)
{
    if (!network)
        return refused(tr("No ladder scene"));
    if (network->isReadOnly())
        return refused(tr("Current network is read-only"));
    // A null PLC means the network's own.
    if (!plc)
        plc = network->plc();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return refused(tr("Invalid LD AI JSON: %1").arg(parseError.errorString()));
    const QJsonObject object = document.object();
    const bool single = isSingleNetworkLdAiJson(object);
    const QJsonArray networks = object.value(kNetworks).toArray();
    if (!single && networks.isEmpty())
        return refused(tr("JSON has neither LD AI logic_st nor Hybrid IR networks"));
    LadderProgram *program = network->program();
    if (!program)
        return refused(tr("No ladder editor context"));

    // The context points at this list, so the list is declared first and outlives it.
    QStringList semanticErrors;
    LdAiBuildContext context;
    // The bridge looks blocks up in the IDE's project (its managers and catalogue), the program's lookup.
    context.project = dynamic_cast<ProjectMag *>(program->project());
    context.plc = plc;
    context.program = program;
    context.editor = network->editorForm();
    context.semanticErrors = &semanticErrors;
    QStringList parseErrors;
    QStringList il;
    if (single) {
        il = buildIlFromLogicNetwork(object, &context, &parseErrors);
    } else {
        for (const QJsonValue &network : networks)
            il += buildIlFromHybridNetwork(network.toObject(), &context, &parseErrors);
    }
    // A refused network leaves the variables as they were.
    const auto fail = [&context](const QString &message) {
        context.rollbackCallerVariables();
        return refused(message);
    };
    // Parse errors are reported ahead of semantic ones.
    if (!parseErrors.isEmpty())
        return fail(tr("LD-Safe ST parse error:\n%1").arg(parseErrors.join(QLatin1Char('\n'))));
    if (!semanticErrors.isEmpty())
        return fail(semanticErrors.join(QLatin1Char('\n')));
    // Empty IL without any error also counts as a failure, for instance when all logic texts are
    // blank. Otherwise the network would be rebuilt from nothing.
    if (il.isEmpty())
        return fail(tr("No elements produced from JSON"));
    QString message;
    // The message serves both outcomes: the reason when the rebuild fails, and a possible warning
    // that goes out with the success.
    if (!network->rebuildFromIl(il, &message))
        return fail(message);
    return LdAiRebuildResult{true, message};
}
