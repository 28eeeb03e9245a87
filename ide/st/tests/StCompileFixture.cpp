/*
 * Compiles ST text in two passes over one shared set of variables: the constructor parses the
 * declarations into them, and each later compile hands them, with the project's blocks and the
 * instance records, to a new generator. The catalogue has to be loaded before a PLC is created or
 * code compiled, and cleared after the suite. Blocks and instance records that the code refers to
 * are added by the caller between construction and compile.
 */
#include "StCompileFixture.h"

#include <st/BuildMessage.h>
#include <plcmodel/InstructionCatalogue.h>
#include <plcmodel/PLC.h>
#include <quillon/tests/TestCatalogue.h>
#include <plcmodel/PlcHostServices.h>
#include <st/STErrorListener.h>
#include <st/grammar/STParseSession.h>
#include <ladder/cells/userFunInfo.h>
#include <plcmodel/userfunbase.h>

#include <plcmodel/TypeTable.h>

namespace {

const QString kDeviceList = QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/Devicelist/Eng");

} // namespace

void StCompile::loadCatalogue()
{
    const QStringList problems = InstructionCatalogue::load(kDeviceList, kDeviceList);
    // A fatal assertion leaves the function here, so after a load problem neither host service
    // below is set.
    ASSERT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    PlcHostServices::setDescriptionLocator(descriptionsIn(kDeviceList));
    // The empty callback swallows notifications.
    PlcHostServices::setNotifier([](const QString &, const QString &) {});
}

void StCompile::clearCatalogue()
{
    PlcHostServices::reset();
    InstructionCatalogue::clear();
}

std::unique_ptr<PLC> StCompile::installedPlc()
{
    auto plc = std::make_unique<PLC>(nullptr, "QV100", "QV110", 0x110);
    plc->name = QStringLiteral("PLC1");
    // Tests expect fixed temporaries such as SD500, so a PLC reused for another compile needs this
    // call again first.
    plc->resetTempAllocation();
    return plc;
}

StCompile::StCompile(const QString &declarations, PLC *plc, int programType, const QString &pouPath)
    : m_plc(plc), m_programType(programType), m_pouPath(pouPath)
{
    // Empty declarations skip parsing and leave the variables empty.
    if (declarations.isEmpty())
        return;
    STErrorListener listener(pouPath, 0);
    STParseSession session(declarations, &listener);
    STParser::VarSectionStrictContext *root = session.parser().varSectionStrict();
    // A constructor cannot hold a fatal assertion, so errors are recorded as test failures and
    // reading goes on.
    EXPECT_TRUE(listener.syntaxErrors.isEmpty()) << listener.syntaxErrors.join('\n').toStdString();
    // No PLC and no code generation: this generator only collects variables.
    ILCodeGenerator reader(&project, nullptr, pouPath, 0, false);
    reader.programType = 2;  // declared like the global table, so AT addresses are allowed
    reader.setTokenStream(&session.tokens());
    reader.visit(root);
    EXPECT_TRUE(reader.errors().isEmpty()) << reader.errors().join('\n').toStdString();
    variables = reader.variables();
}

bool StCompile::compile(const QString &code, bool generateCode)
{
    STErrorListener listener(m_pouPath, 0);
    STParseSession session(code, &listener);
    STParser::CodeSectionStrictContext *root = session.parser().codeSectionStrict();
    EXPECT_TRUE(listener.syntaxErrors.isEmpty()) << listener.syntaxErrors.join('\n').toStdString();
    // Cleared before capturing, so a second compile on the same object shows only its own
    // messages.
    messages.clear();
    BuildMessageCapture capture(&messages, nullptr);
    ILCodeGenerator generator(&project, m_plc, m_pouPath, 0, generateCode);
    generator.programType = m_programType;
    generator.fbInstances = instances;
    generator.setVariables(variables);
    generator.setTokenStream(&session.tokens());
    const bool ok = generator.compileTree(root);
    ilText = generator.ilText();
    // Works on a copy, as ilText must keep the carriage returns that the label resolver is given.
    il = QString(ilText).replace('\r', '\n');
    errors = generator.errors();
    return ok;
}

void addUserBlock(BlockTable &project, const QString &name, int programType,
                  const std::vector<std::tuple<QString, qint32, qint32>> &variables)
{
    std::vector<PLC_VAR_PTR> list;
    int id = 0;
    for (const auto &[varName, kind, typeKind] : variables) {
        auto variable = std::make_shared<PLC_Var>(varName, kind);
        variable->setTypeKind(typeKind);
        // Ids follow list order from 0: three variables get 0, 1 and 2.
        variable->setId(id++);
        list.push_back(variable);
    }
    addUserBlock(project, name, programType, list);
}

void addUserBlock(BlockTable &project, const QString &name, int programType, const std::vector<PLC_VAR_PTR> &variables)
{
    auto block = std::make_unique<userfunbase>(name, QStringLiteral("PLC1/Blocks"), programType);
    block->setVariables(variables);
    // The project owns the block from here on.
    project.addBlock(std::move(block));
}

std::shared_ptr<userFunInfo> instanceRecord(const QString &instance, const QString &type, bool fb, int number,
                                            int block)
{
    auto record = std::make_shared<userFunInfo>();
    record->instname = instance;
    record->funpath = type;
    record->isFB = fb;
    record->callIndex = number;
    record->blockNumber = block;
    return record;
}
