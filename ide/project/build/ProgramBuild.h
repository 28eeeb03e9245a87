#pragma once

#include "FunctionBlockCallPath.h"

#include <plcmodel/PLC_Var.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class PLC;
class PLCFun;
class QXmlStreamWriter;
class ProgramDocument;
class STParseAhead;
class userfunbase;

// One interrupt program the hardware configuration assigns, as the build places it: its section's path and
// interrupt id, the block it compiles (null when the block it refers to is gone) and the name the build
// records it under.
struct InterruptSection
{
    QString sectionPath;
    qint16 id = -1;
    userfunbase *block = nullptr;
    QString referencedPath; // named when the block is gone
    QString usedName;
};

// The blocks a PLC's program build reads: the documents the IDE's editors show, or those read from a saved
// project. Every block is found by its full path; the build compiles a block's document where it has one.
class ProgramBuildBlocks
{
public:
    virtual ~ProgramBuildBlocks() = default;

    virtual userfunbase *mainBlock() const = 0;
    virtual userfunbase *findBlock(const QString &path) const = 0;
    // The content a block's compile reads; null for a block that answers its compile itself.
    virtual ProgramDocument *documentOf(userfunbase *block) const = 0;
    // The compile of a block without a document; *failed when it failed.
    virtual QString compileWithoutDocument(userfunbase *block, bool *failed);
    // The catalogue block of a system function block in the overload of that code.
    virtual userfunbase *blockForInstruction(const PLCFun *definition, qint32 overloadCode) = 0;
    // The checks before the program is linked (the variables, the hardware, the buses), reported as build
    // messages; the failure text the build returns, empty when they passed. *shownIl: what the IL view shows then.
    virtual QString checkBeforeLink(std::optional<QString> *shownIl)
    {
        (void)shownIl;
        return QString();
    }
    // Whether a hardware configuration assigns interrupt programs, and the ones it assigns, in build order.
    virtual bool hasInterruptAssignment() const { return false; }
    virtual std::vector<InterruptSection> interruptSections() const { return {}; }
};

// The program a PLC's build joined and the call instances it numbered. The assembled program (its code words
// and step map) is the PLC's.
struct ProgramBuildResults
{
    QString ilText;
    QString mainIL;
    std::vector<QString> fbBlockNames;
    std::vector<QString> fcBlockNames;
    std::vector<FunctionBlockCallPathPtr> fbInstances;
    std::vector<FunctionBlockCallPathPtr> fcInstances;
    QStringList usedInterruptPrograms;
};

// What a PLC's program build gave.
struct ProgramBuild : ProgramBuildResults
{
    QString failure; // empty when the build made code
    // What the IL view shows after the build; nothing when it keeps what it shows.
    std::optional<QString> shownIl;
};

// The PLC's program built from its blocks: the checks before the link, the call instances collected and
// numbered, the main program, the sub-program, function, function block and interrupt sections joined into
// one IL text with FEND and END, assembled and held against the PLC's capacity. The text blocks are parsed
// on ahead while the ones before them compile. Every finding is reported as a build message of the PLC.
ProgramBuild buildProgram(PLC &plc, ProgramBuildBlocks &blocks, STParseAhead &ahead);

// A check before the link refused the build: reported under the main program as no code made. Gives the
// text the build returns and the IL view shows.
QString refuseBeforeLink(const PLC &plc, const ProgramBuildBlocks &blocks, std::optional<QString> *shownIl);

// The call instances the main program reaches, in call order, each numbered; empty, with the reason, for a
// recursive call or one deeper than the PLC allows.
std::vector<FunctionBlockCallPathPtr> collectCallInstances(const ProgramBuildBlocks &blocks, QString *error);

// The bytes of the variable area the build's block instances take in the PLC, as its heap lays them out
// (its pools counted whole).
qint64 programDataBytes(const ProgramBuildResults &build, const ProgramBuildBlocks &blocks);
// Why the build's code or data does not fit the PLC, naming both sizes; empty when it fits.
QString targetCapacityError(const PLC &plc, const ProgramBuildResults &build, const ProgramBuildBlocks &blocks);

// The program configuration a download sends with the program ("ProgCfg"): the configuration sections named,
// the PLC's variables that are kept or start from a value, the build's call instances and the interface of each
// function block and function it calls; then what writeShared adds (the data sharing section). A called block
// that is gone is left out and named to missing.
QString programConfiguration(const PLC &plc, const ProgramBuildResults &build, const ProgramBuildBlocks &blocks,
                             const QStringList &configSections,
                             const std::function<void(QXmlStreamWriter &)> &writeShared,
                             const std::function<void(const QString &path)> &missing);

// A block's variable with a value of its own in the simulated PLC's variable area (not an in-out, which
// refers to its caller's).
bool holdsOwnValue(const PLC_VAR_PTR &var);

// The function block or function section of the blocks by their paths, each with its header and return; the
// text is empty when one failed (*error), named as a build message of the PLC under its main program.
QString blockSectionText(PLC &plc, ProgramBuildBlocks &blocks, const std::vector<QString> &paths,
                         STParseAhead *ahead, bool *error);
