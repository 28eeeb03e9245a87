// The generated grammar first: Qt's keyword macros would break its declarations.
#include <st/grammar/STParseAhead.h>
#include "ProgramBuild.h"

#include <foundation/plcarea/VariableAreaLayout.h>
#include <frames/ProgramDocument.h>
#include <plcmodel/BuildMessage.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/userfunbase.h>

#include <QCoreApplication>
#include <QXmlStreamWriter>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>

namespace {

// The build's texts are the project PLC's, as its catalogue has them.
QString tr_(const char *text)
{
    return QCoreApplication::translate("PLC_Project", text);
}

// Blocks called straight from Main are walked at depth 1, so a chain of 63 nested calls passes and
// the 64th level fails the build.
constexpr int kCallDepthLimit = 63;

// The calls a block's editor delivers, each as one call instance.
std::vector<FunctionBlockCallPathPtr> callsOf(const userfunbase *block)
{
    // The instances are new objects on each call, but the call sites in them are shared pointers:
    // a number written to a site is seen by whoever else holds that site.
    std::vector<FunctionBlockCallPathPtr> calls;
    if (!block)
        return calls;
    for (const BlockCall &call : block->blockCalls()) {
        auto instance = std::make_shared<FunctionBlockCallPath>();
        // The call site's own path comes before the block's; a call with neither keeps an empty
        // path.
        instance->blockPath = call.info ? call.info->funpath : call.block ? call.block->fullPath(true) : QString();
        instance->instanceName = call.instanceName;
        // This site has to go in first: callsFunctionBlock and the Id in the program configuration
        // read only the front one.
        if (call.info)
            instance->callSites.push_back(call.info);
        // Every box of one instance calls it with the same numbers.
        instance->callSites.insert(instance->callSites.end(), call.sharedSites.begin(), call.sharedSites.end());
        calls.push_back(instance);
    }
    return calls;
}

// The number is the call's position within its calling block, counted from 1. A block walked again
// for a second instance gives its sites the same numbers, as long as blockCalls lists them in the
// same order.
void setCallNumber(const FunctionBlockCallPath &instance, int number)
{
    for (const auto &site : instance.callSites) {
        if (site)
            site->callIndex = number;
    }
}

// A block's IL compiled for this PLC from its document (an open editor's holds its unsaved edits); a block
// without one answers itself.
QString compileBlock(PLC &plc, ProgramBuildBlocks &blocks, userfunbase *block, STParseAhead *ahead, bool *error)
{
    if (ProgramDocument *document = blocks.documentOf(block))
        return compileInBuild(*document, &plc, ahead, error);
    // A flag of its own keeps a block that compiles well from wiping out a failure that the
    // caller's flag already holds from an earlier block; on this path *error is only ever raised.
    bool failed = false;
    const QString il = blocks.compileWithoutDocument(block, &failed);
    if (failed)
        *error = true;
    return il;
}

// A null block and one without a document have nothing to parse ahead and are skipped, so callers
// can pass the result of findBlock unchecked.
void queueParse(const ProgramBuildBlocks &blocks, userfunbase *block, STParseAhead &ahead)
{
    if (ProgramDocument *document = block ? blocks.documentOf(block) : nullptr)
        document->queueParse(ahead);
}

// Empty without a main block. In buildProgram the sections that report through this path are
// joined only after a main program has compiled.
QString mainPathOf(const ProgramBuildBlocks &blocks)
{
    const userfunbase *main = blocks.mainBlock();
    return main ? main->fullPath(true) : QString();
}

// Only reports; the caller raises its own error flag and goes on to the next block, so one build
// names all the missing ones.
void reportMissingBlock(const PLC &plc, const ProgramBuildBlocks &blocks, const QString &path)
{
    BuildMessage message;
    message.setText(tr_("Can't find the %1 library? Is it undefined").arg(path));
    reportBuildMessage(plc.name, mainPathOf(blocks), message);
}

// Adds the values a block's variables take in the simulated PLC's variable
// area, once per instance: each variable with a value of its own, as many
// bytes as its bits fill, the scalars together in one value.
void addBlockValues(const userfunbase *block, plcarea::AreaUse &use)
{
    plcarea::PackedValues scalars;
    for (const PLC_VAR_PTR &var : block->variables()) {
        if (!holdsOwnValue(var))
            continue;
        // Rounds up to whole bytes: 1 bit gives 8 / 8 = 1, 12 bits give 19 / 8 = 2, 16 bits give
        // 23 / 8 = 2. The sum is taken in 64 bits.
        const qint64 bytes = (qint64(var->dataType().bitSize()) + 7) / 8;
        if (plcarea::isPackedValue(bytes))
            scalars.place(bytes);
        else
            use.addValue(bytes);
    }
    // The scalars enter as one value once the loop has placed them all; adding them one by one
    // would count them as separate values of the area.
    use.addValue(scalars.bytes());
}

// The instance's call sites take its block's number among the distinct blocks called, the
// block listed last where it is new.
void numberCalledBlock(const FunctionBlockCallPath &instance, std::vector<QString> &names)
{
    // The number is the position in the list plus 1: paths A, B, A give 1, 2, 1. Section headers
    // and configuration ids are counted from the same list, so it may only grow at its end;
    // removing or reordering names would leave the sites with numbers of other blocks.
    auto at = std::find(names.begin(), names.end(), instance.blockPath);
    if (at == names.end())
        at = names.insert(names.end(), instance.blockPath);
    const int number = int(at - names.begin()) + 1;
    for (const auto &site : instance.callSites) {
        if (site)
            site->blockNumber = number;
    }
}

// Compares the types in declaration order and ignores the names. Lists of different length are not
// the same, and a null variable on either side makes the layouts differ.
bool sameLayout(const userfunbase &one, const userfunbase &other)
{
    const std::vector<PLC_VAR_PTR> a = one.variables();
    const std::vector<PLC_VAR_PTR> b = other.variables();
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const PLC_VAR_PTR &x, const PLC_VAR_PTR &y) {
        return x && y && x->dataType().equals(y->dataType());
    });
}

// A system block's instance holds its values in the widths of the overload its calls name (a CTU
// counting DINT keeps a DINT PV and CV); an instance called in two overloads of other widths is refused.
QString layOutOverloadedInstances(ProgramBuild &build, ProgramBuildBlocks &blocks)
{
    // Has to run after the blocks have compiled: buildProgram clears the overload codes before
    // that, so the codes read here were set since. It also has to run before the capacity check,
    // because programDataBytes sizes an instance by its blockPath.
    for (const FunctionBlockCallPathPtr &instance : build.fbInstances) {
        if (!instance->blockPath.startsWith(QLatin1String("INNER/")))
            continue;
        const userfunbase *own = blocks.findBlock(instance->blockPath);
        const PLCFun *definition = own ? findInstruction(own->name(), InstructionFamily::FunctionBlock) : nullptr;
        if (!definition)
            continue;
        // The first overload that resolves to a block sets the layout, and the later ones are held
        // against it. Two different codes pass when their variables have the same types; a code
        // without a block is passed over.
        const userfunbase *laidOut = nullptr;
        for (const auto &site : instance->callSites) {
            for (const qint32 code : site ? site->overloadCodes : QVector<qint32>()) {
                const userfunbase *named = blocks.blockForInstruction(definition, code);
                if (laidOut && named && !sameLayout(*named, *laidOut)) {
                    return tr_("The instance %1 is called in two overloads (%2 and %3); one instance holds its values "
                               "in one width.")
                        .arg(instance->instanceName, laidOut->name(), named->name());
                }
                laidOut = laidOut ? laidOut : named;
            }
        }
        // Without a named overload, or with one laid out like the instance's own block, the path
        // and number stay as they are.
        if (!laidOut || sameLayout(*laidOut, *own))
            continue;
        // The overload's block is appended to the list if it is new, and the old name stays in
        // place. With two names listed, a new one becomes 3 and the numbers 1 and 2 given earlier
        // still hold.
        instance->blockPath = laidOut->fullPath(true);
        numberCalledBlock(*instance, build.fbBlockNames);
    }
    return QString();
}

QString interruptSectionText(PLC &plc, ProgramBuildBlocks &blocks, STParseAhead *ahead, QStringList &used,
                             bool *error)
{
    *error = false;
    used.clear();
    // No assignment is not an error: the section is empty and the build goes on.
    if (!blocks.hasInterruptAssignment())
        return QString();
    const QString mainPath = mainPathOf(blocks);
    QString text;
    for (const InterruptSection &section : blocks.interruptSections()) {
        if (!section.block) {
            reportMissingBlock(plc, blocks, section.referencedPath);
            *error = true;
            continue;
        }
        // Compiled before the header is checked, so the block's own findings are reported even
        // when its interrupt id is refused.
        const QString il = compileBlock(plc, blocks, section.block, ahead, error);
        const QString header = plc.blockHeader(section.sectionPath, unsigned(section.id));
        // An empty header is how the PLC refuses an interrupt id.
        if (header.isEmpty()) {
            reportBuildError(plc.name, mainPath,
                             QStringLiteral("Error:")
                                 + tr_("Interrupt id %1 of %2 is not one of the PLC's interrupt numbers 16 to 47")
                                       .arg(section.id)
                                       .arg(section.sectionPath));
            *error = true;
        } else {
            text += header + il + QStringLiteral("IRET\r");
        }
        // Recorded even when the compile or the id failed; only a section whose block is gone is
        // left out.
        used << section.usedName;
    }
    // Each section ends with its line end, so the caller's "\r" is the empty line before END.
    return *error ? QString() : text;
}

QString subroutineSections(PLC &plc, ProgramBuildBlocks &blocks, const std::map<QString, int> &pointers,
                           STParseAhead *ahead, bool *error)
{
    *error = false;
    QString text;
    // std::map orders its keys by plain code-unit comparison.
    for (const auto &entry : pointers) {
        // The map's value is the number passed to the header. A missing or failed subroutine does
        // not stop the loop, so the rest are still compiled and their findings reported, but the
        // text is dropped at the end.
        userfunbase *block = blocks.findBlock(entry.first);
        if (!block) {
            reportMissingBlock(plc, blocks, entry.first);
            *error = true;
            continue;
        }
        text += plc.blockHeader(entry.first, unsigned(entry.second));
        text += compileBlock(plc, blocks, block, ahead, error);
        text += QStringLiteral("SRET\r");
    }
    return *error ? QString() : text;
}

QString boolText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

QString hexBytes(const QByteArray &bytes)
{
    // The cast to quint8 keeps bytes from 0x80 up from turning into negative numbers: the bytes
    // 0x0A and 0xFF give "0a,ff".
    QStringList hex;
    for (char byte : bytes)
        hex << QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0'));
    return hex.join(QLatin1Char(','));
}

QString pathText(const std::vector<quint16> &indexPath)
{
    // Hexadecimal without padding: the path 0, 1, 12 is written as "0,1,c".
    QStringList parts;
    for (quint16 number : indexPath)
        parts << QString::number(number, 16);
    return parts.join(QLatin1Char(','));
}

// The PLC's variables the controller keeps or starts from a value of their own.
void writeMainVariables(QXmlStreamWriter &writer, const PLC &plc)
{
    writer.writeStartElement(QStringLiteral("MAIN"));
    for (const PLC_VAR_PTR &var : plc.globalVars) {
        if (!var)
            continue;
        const PLC_DataType type = var->dataType();
        // Variables of kind 0, those whose names start with SM or SD and those without an address
        // are not written.
        if (type.kind() == 0 || var->name().startsWith(QLatin1String("SM")) || var->name().startsWith(QLatin1String("SD"))
            || var->address().isEmpty())
            continue;
        const QByteArray initial = var->initialValueBytes();
        const bool nonZero = std::any_of(initial.begin(), initial.end(), [](char byte) { return byte != 0; });
        // A variable that is neither kept nor open to external access and starts from zero bytes
        // only would add nothing, so it is left out. One set byte in the initial value is enough
        // to write it.
        if (!var->nvm() && !var->externalAccess() && !nonZero)
            continue;
        writer.writeStartElement(QStringLiteral("Var"));
        // The attribute called Name carries the address, not the variable's name.
        writer.writeAttribute(QStringLiteral("Name"), var->address());
        writer.writeAttribute(QStringLiteral("Type"), QString::number(type.kind()));
        // The length is in bits, while the initial value below is written byte by byte.
        writer.writeAttribute(QStringLiteral("Len"), QString::number(type.bitSize()));
        writer.writeAttribute(QStringLiteral("Nvm"), boolText(var->nvm()));
        writer.writeAttribute(QStringLiteral("ExternAccess"), boolText(var->externalAccess()));
        writer.writeStartElement(QStringLiteral("DefV"));
        writer.writeAttribute(QStringLiteral("Value"), hexBytes(initial));
        writer.writeEndElement();
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

} // namespace

QString programConfiguration(const PLC &plc, const ProgramBuildResults &build, const ProgramBuildBlocks &blocks,
                             const QStringList &configSections,
                             const std::function<void(QXmlStreamWriter &)> &writeShared,
                             const std::function<void(const QString &path)> &missing)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(false);
    writer.writeStartDocument(QStringLiteral("1.0"));
    writer.writeStartElement(QStringLiteral("ProgCfg"));

    writer.writeStartElement(QStringLiteral("Config"));
    for (const QString &section : configSections)
        writer.writeEmptyElement(section);
    writer.writeEndElement();

    writeMainVariables(writer, plc);

    if (!build.fbInstances.empty() || !build.fcInstances.empty()) {
        writer.writeStartElement(QStringLiteral("FBInstS"));
        // Counts both lists in full, also an instance the loop would skip for an empty path. Those
        // from collectCallInstances have at least two numbers in their path, so for them the count
        // matches the elements written.
        writer.writeAttribute(QStringLiteral("Count"),
                              QString::number(build.fbInstances.size() + build.fcInstances.size()));
        for (const auto *group : {&build.fbInstances, &build.fcInstances}) {
            for (const FunctionBlockCallPathPtr &instance : *group) {
                if (instance->indexPath.empty())
                    continue;
                const auto &sites = instance->callSites;
                // The first site speaks for the instance, since numberCalledBlock gives its sites
                // the same number; -1 when there is no such site.
                const int id = sites.empty() || !sites.front() ? -1 : sites.front()->blockNumber;
                writer.writeStartElement(QStringLiteral("Inst"));
                writer.writeAttribute(QStringLiteral("Id"), QString::number(id));
                // Function blocks and functions are numbered separately, both from 1, so an Id
                // names a block only together with this attribute.
                writer.writeAttribute(QStringLiteral("FB"), boolText(group == &build.fbInstances));
                writer.writeAttribute(QStringLiteral("Name"), instance->instanceName);
                writer.writeAttribute(QStringLiteral("Path"), pathText(instance->indexPath));
                writer.writeEndElement();
            }
        }
        writer.writeEndElement();
    }

    auto writeBlocks = [&](const std::vector<QString> &paths, const QString &element) {
        int number = 0;
        for (const QString &path : paths) {
            // Counts before anything is skipped, so that the Id equals the number at the call
            // sites: with the second of three paths gone, the third still gets 3.
            ++number;
            // System functions are left out, but system function blocks are written with their
            // variables.
            if (element == QLatin1String("FC") && path.startsWith(QLatin1String("INNER")))
                continue;
            userfunbase *block = blocks.findBlock(path);
            if (!block) {
                missing(path);
                continue;
            }
            writer.writeStartElement(element);
            writer.writeAttribute(QStringLiteral("Name"), block->name());
            writer.writeAttribute(QStringLiteral("Id"), QString::number(number));
            for (const PLC_VAR_PTR &var : block->variables()) {
                const int kind = var ? var->kind() : -1;
                if ((kind >= 0 && kind <= 5) || kind == 7)
                    var->writeXml(writer);
            }
            writer.writeEndElement();
        }
    };
    writeBlocks(build.fbBlockNames, QStringLiteral("FB"));
    writeBlocks(build.fcBlockNames, QStringLiteral("FC"));

    // Runs while ProgCfg is still open, so writeShared must close each element it starts;
    // otherwise the end element below would close one of its elements instead.
    writeShared(writer);

    writer.writeEndElement();
    writer.writeEndDocument();
    return text;
}

// A null variable is turned down here, which lets addBlockValues read the type of an accepted one
// without a check of its own.
bool holdsOwnValue(const PLC_VAR_PTR &var)
{
    const int kind = var ? var->kind() : -1;
    return kind == PLC_VarKind::Input || kind == PLC_VarKind::Output || kind == PLC_VarKind::Static
           || kind == PLC_VarKind::Temp || kind == PLC_VarKind::ReturnValue;
}

// The block is used unchecked and must not be null; compileBlock's callers in the build test it
// first.
QString ProgramBuildBlocks::compileWithoutDocument(userfunbase *block, bool *failed)
{
    return block->compile(failed);
}

std::vector<FunctionBlockCallPathPtr> collectCallInstances(const ProgramBuildBlocks &blocks, QString *error)
{
    // Filled depth first, a call ahead of the calls inside its block. If Main calls A and B, and B
    // calls A, the result is A, B, A with the index paths 0,1 then 0,2 then 0,2,1.
    std::vector<FunctionBlockCallPathPtr> result;
    // The blocks on the way from Main to the current call, not all those seen. The same block may
    // therefore be called many times side by side; only a call back into the open chain counts as
    // recursion.
    std::vector<QString> stack;
    QString failure;

    auto blockName = [&blocks](const QString &path) {
        userfunbase *block = blocks.findBlock(path);
        return block ? block->name() : path;
    };

    std::function<void(const FunctionBlockCallPath &, int)> walk = [&](const FunctionBlockCallPath &caller,
                                                                        int depth) {
        // Once a failure is set, every level returns without further work, so the first reason
        // found is the one reported.
        if (!failure.isEmpty())
            return;
        if (depth > kCallDepthLimit) {
            failure = tr_("Function block call depth exceeds the limit of %1.").arg(kCallDepthLimit);
            return;
        }
        userfunbase *block = blocks.findBlock(caller.blockPath);
        // An unknown block ends its branch without an error here; its instance stays in the
        // result, and the missing block is reported when the sections are joined.
        if (!block)
            return;
        int number = 0;
        for (const FunctionBlockCallPathPtr &call : callsOf(block)) {
            if (!failure.isEmpty())
                return;
            ++number;
            if (std::find(stack.begin(), stack.end(), call->blockPath) != stack.end()) {
                // The message shows the chain down to the repeated block, such as A > B > A.
                QStringList chain;
                for (const QString &path : stack)
                    chain << blockName(path);
                chain << blockName(call->blockPath);
                failure = tr_("Recursive function block or function call is not allowed: %1")
                              .arg(chain.join(QStringLiteral(" > ")));
                return;
            }
            // The chain and the index path are copied from the caller and extended by one entry
            // each, so calls side by side do not affect one another. Below the caller 0,2, a third
            // call gets 0,2,3.
            call->callChain = caller.callChain;
            call->callChain << caller.instanceName;
            call->indexPath = caller.indexPath;
            call->indexPath.push_back(quint16(number));
            setCallNumber(*call, number);
            result.push_back(call);
            // On the stack only while its own calls are walked. Leaving it there would make a
            // later call of the same block elsewhere look recursive.
            stack.push_back(call->blockPath);
            walk(*call, depth + 1);
            stack.pop_back();
        }
    };

    int number = 0;
    for (const FunctionBlockCallPathPtr &call : callsOf(blocks.mainBlock())) {
        if (!failure.isEmpty())
            break;
        ++number;
        call->callChain = QStringList{QStringLiteral("Main")};
        // The leading 0 is the main program's place in the path; Main's calls are numbered from 1
        // after it.
        call->indexPath = {0, quint16(number)};
        setCallNumber(*call, number);
        result.push_back(call);
        stack.push_back(call->blockPath);
        walk(*call, 1);
        stack.pop_back();
    }

    // Written on success too, so an old text in *error is replaced by an empty one.
    if (error)
        *error = failure;
    // A partial list could be mistaken for a complete one, so a failure returns none.
    if (!failure.isEmpty())
        result.clear();
    return result;
}

QString blockSectionText(PLC &plc, ProgramBuildBlocks &blocks, const std::vector<QString> &paths,
                         STParseAhead *ahead, bool *error)
{
    *error = false;
    QString text;
    unsigned int number = 0;
    for (const QString &path : paths) {
        // System blocks get no text but still take their number: with one in front of a user
        // block, the user block's header gets 2, the number its call sites hold.
        if (path.startsWith(QLatin1String("INNER"))) {
            ++number;
            continue;
        }
        userfunbase *block = blocks.findBlock(path);
        if (!block) {
            reportMissingBlock(plc, blocks, path);
            *error = true;
            continue;
        }
        ++number;
        text += QStringLiteral("/*******************%1******************/\r").arg(path);
        text += plc.blockHeader(path, number);
        text += compileBlock(plc, blocks, block, ahead, error);
        // Functions and function blocks both pass through here and end with the same return. The
        // leading line end separates it from the block's last line.
        text += QStringLiteral("\rFBRET\r");
    }
    return *error ? QString() : text;
}

qint64 programDataBytes(const ProgramBuildResults &build, const ProgramBuildBlocks &blocks)
{
    plcarea::AreaUse use;
    // Function blocks count once per instance and functions once per distinct block: three
    // instances of one function block take its data three times, while a function called ten times
    // takes it once. A block that cannot be found counts as nothing.
    for (const FunctionBlockCallPathPtr &instance : build.fbInstances) {
        if (const userfunbase *block = blocks.findBlock(instance->blockPath))
            addBlockValues(block, use);
    }
    for (const QString &path : build.fcBlockNames) {
        if (const userfunbase *block = blocks.findBlock(path))
            addBlockValues(block, use);
    }
    return use.bytesTaken();
}

QString targetCapacityError(const PLC &plc, const ProgramBuildResults &build, const ProgramBuildBlocks &blocks)
{
    // Two entries of codeWords make one code word, so 200 entries are 100 words.
    const qint64 words = plc.codeWords.size() / 2;
    // A capacity of 0 or less means no limit is checked, and a program of exactly the capacity
    // fits. The data is looked at only when the code fits, so one text names one reason.
    if (plc.codeWordCapacity > 0 && words > plc.codeWordCapacity)
        return tr_("The program takes %1 code words; the PLC's code buffer holds %2.")
            .arg(words)
            .arg(plc.codeWordCapacity);
    const qint64 data = programDataBytes(build, blocks);
    if (plc.variableAreaBytes > 0 && data > plc.variableAreaBytes)
        return tr_("The blocks' data takes %1 bytes; the PLC's variable area holds %2.")
            .arg(data)
            .arg(plc.variableAreaBytes);
    return QString();
}

QString refuseBeforeLink(const PLC &plc, const ProgramBuildBlocks &blocks, std::optional<QString> *shownIl)
{
    const userfunbase *main = blocks.mainBlock();
    reportBuildError(plc.name, main ? main->fullPath(true) : plc.name + QStringLiteral("/Main"),
                     QStringLiteral("Info:") + tr_("Conversion failed and NO Program code generated"));
    *shownIl = tr_("Conversion failed");
    return **shownIl;
}

ProgramBuild buildProgram(PLC &plc, ProgramBuildBlocks &blocks, STParseAhead &ahead)
{
    ProgramBuild build;
    userfunbase *main = blocks.mainBlock();
    const QString mainPath = main ? main->fullPath(true) : plc.name + QStringLiteral("/Main");
    auto report = [&](const QString &text) { reportBuildError(plc.name, mainPath, text); };
    const QString failedText = tr_("Conversion failed");
    const QString noCode = QStringLiteral("Info:") + tr_("Conversion failed and NO Program code generated");
    // Returns a copy of the build with what has been gathered so far, so a failed build can still
    // hold IL text and instances; only an empty failure text tells success. An empty shown leaves
    // the IL view as it is.
    auto fail = [&](const std::optional<QString> &shown) {
        build.failure = failedText;
        build.shownIl = shown;
        return build;
    };

    plc.resetBuildState();
    // The check fills in shownIl itself and reports its own messages, so nothing is added to them
    // here.
    if (const QString refused = blocks.checkBeforeLink(&build.shownIl); !refused.isEmpty()) {
        build.failure = refused;
        return build;
    }

    QString callError;
    const std::vector<FunctionBlockCallPathPtr> instances = collectCallInstances(blocks, &callError);
    if (!callError.isEmpty()) {
        report(QStringLiteral("Error:") + callError);
        return fail(failedText);
    }

    for (const FunctionBlockCallPathPtr &instance : instances) {
        for (const auto &site : instance->callSites) {
            // Codes left from an earlier build would count as calls of this one: a call changed
            // from one width to another would then look like an instance used in two overloads.
            if (site)
                site->overloadCodes.clear();
        }
        const bool fb = instance->callsFunctionBlock();
        (fb ? build.fbInstances : build.fcInstances).push_back(instance);
        numberCalledBlock(*instance, fb ? build.fbBlockNames : build.fcBlockNames);
    }

    // The text blocks are parsed on a worker while the ones before them compile.
    queueParse(blocks, main, ahead);
    for (const std::vector<QString> *names : {&build.fcBlockNames, &build.fbBlockNames}) {
        for (const QString &path : *names)
            queueParse(blocks, blocks.findBlock(path), ahead);
    }

    // A called block whose declarations are refused is told first, by its own compile at the refused
    // line: what its callers are told follows from it.
    std::set<QString> told;
    for (const std::vector<QString> *names : {&build.fcBlockNames, &build.fbBlockNames}) {
        for (const QString &path : *names) {
            userfunbase *block = blocks.findBlock(path);
            bool failed = false;
            // The insert comes last in the condition, so only refused blocks enter the set, and
            // each is compiled here once. The compile's result and flag are dropped, because a
            // non-empty set fails the build further down.
            if (block && !block->callRefusal().isEmpty() && told.insert(path).second)
                (void)compileBlock(plc, blocks, block, &ahead, &failed);
        }
    }
    // Leaves out the blocks compiled above, whose findings would otherwise be reported twice. The
    // remaining ones may get other numbers in their headers, which does no harm: with a block left
    // out, the text is never assembled.
    auto untold = [&told](const std::vector<QString> &names) {
        std::vector<QString> rest;
        std::copy_if(names.begin(), names.end(), std::back_inserter(rest),
                     [&told](const QString &path) { return !told.count(path); });
        return rest;
    };

    bool mainFailed = false;
    build.ilText = main ? compileBlock(plc, blocks, main, &ahead, &mainFailed) : QString();
    // The other sections are not tried without a main program, and the IL view keeps what it
    // shows.
    if (!main || mainFailed)
        return fail(std::nullopt);
    // Taken before FEND is added, so mainIL holds the main program alone.
    build.mainIL = build.ilText;
    build.ilText += QStringLiteral("FEND\r");

    // One flag per section, because each section function sets its flag to false at the start;
    // with a shared flag a later section would erase an earlier failure. All four run whatever the
    // others gave, so one build reports the findings of them all.
    bool subFailed = false;
    bool fcFailed = false;
    bool fbFailed = false;
    bool irqFailed = false;
    build.ilText += subroutineSections(plc, blocks, plc.subroutinePointers, &ahead, &subFailed);
    build.ilText += blockSectionText(plc, blocks, untold(build.fcBlockNames), &ahead, &fcFailed);
    build.ilText += blockSectionText(plc, blocks, untold(build.fbBlockNames), &ahead, &fbFailed);
    build.ilText += interruptSectionText(plc, blocks, &ahead, build.usedInterruptPrograms, &irqFailed)
                    + QStringLiteral("\r");
    if (subFailed || fcFailed || fbFailed || irqFailed || !told.empty()) {
        report(noCode);
        return fail(failedText);
    }
    // Waits until the sections have compiled without failure, since it reads the overload codes of
    // the calls.
    if (const QString twoWidths = layOutOverloadedInstances(build, blocks); !twoWidths.isEmpty()) {
        report(QStringLiteral("Error:") + twoWidths);
        report(noCode);
        return fail(failedText);
    }

    build.ilText += QStringLiteral("END\r");
    // Set before assembling, so that after a refused line or an exceeded capacity the view shows
    // the IL the messages are about.
    build.shownIl = build.ilText;

    // The assembler's findings fail the build: code with a refused line would
    // run differently from the program the user sees.
    if (!plc.assemble(build.ilText)) {
        for (const QString &line : plc.assemblyErrors.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            report(QStringLiteral("Error:") + line);
        // A failed build must not leave code words in the PLC that look like a finished program.
        plc.codeWords.clear();
        report(noCode);
        build.failure = failedText;
        return build;
    }
    // Comes after assembling, which gives the number of code words. The text is kept before the
    // code words are cleared, since the sizes in it are read from them.
    const QString tooLarge = targetCapacityError(plc, build, blocks);
    if (!tooLarge.isEmpty()) {
        report(QStringLiteral("Error:") + tooLarge);
        plc.codeWords.clear();
        report(noCode);
        build.failure = failedText;
        return build;
    }

    // The FB and FC numbers count distinct blocks, system blocks included, not call instances.
    report(QStringLiteral("Info:") + tr_("Build end step: %1   FB number :%2    FC number: %3")
                                         .arg(plc.codeWords.size() / 2)
                                         .arg(build.fbBlockNames.size())
                                         .arg(build.fcBlockNames.size()));
    return build;
}
