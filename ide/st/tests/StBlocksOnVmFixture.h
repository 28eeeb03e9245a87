#pragma once

// ST programs with their block bodies assembled and loaded on the virtual machine as the firmware
// loads a download: the program configuration first, the code after it.
#include "StCompileFixture.h"

#include <st/ILLabelResolver.h>
#include <quillon/IL_compiled.h>
#include <plcmodel/PLC.h>
#include <vm/tests/VmFixture.h>

#include <firmware/ConfigLoader.h>
#include <firmware/tests/FirmwareFixture.h>

#include <plcmodel/PLC_Var.h>

#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <cstring>

// A block in a program configuration: its name, number, kind and compiled variables, and the
// records of its instances or of a function's calls, each a name and the number its call finds
// the record by.
struct ConfiguredBlock
{
    QString name;
    int id;
    bool fb;
    std::vector<PLC_VAR_PTR> variables;
    std::vector<std::pair<QString, int>> records;
};

class StBlocksOnVm : public VmFixture
{
protected:
    static void SetUpTestSuite() { StCompile::loadCatalogue(); }
    static void TearDownTestSuite() { StCompile::clearCatalogue(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        fsSetRoot(m_root.path().toUtf8().constData());
    }
    void TearDown() override { fsSetRoot(nullptr); }

    // The IL of the main program and the block sections, labels resolved and assembled.
    QByteArray assembleLines(PLC *plc, const QStringList &il)
    {
        m_il = il.join('\r');
        QString resolved;
        QString error;
        EXPECT_TRUE(ILLabelResolver::resolve(plc, m_il, &resolved, &error)) << error.toStdString();
        QByteArray bytes;
        IL_compiled assembler(plc, resolved, bytes, false);
        EXPECT_TRUE(assembler.succeeded()) << assembler.errorText().toStdString() << "\n" << ilLines();
        return bytes;
    }

    void loadWithConfiguration(const QByteArray &code, const QByteArray &progCfg)
    {
        storeDeviceFile(m_root, "ProgCfg", progCfg);
        storeDeviceFile(m_root, "APP", code);
        ConfigLoader loader(ctx.get());
        ASSERT_TRUE(loader.parsingProgramConfig()) << progCfg.toStdString();
        ASSERT_TRUE(reloadProgram(*ctx));
        setBit(Asm::SM(0), true);  // the firmware keeps SM0 on
    }

    std::string ilLines() const { return QString(m_il).replace('\r', '\n').toStdString(); }

    // The block `name` of the declarations and body compiled as the project build compiles it
    // (a function with its return value of resultType last), its section of the number appended
    // to *il; false, with the errors, when it does not build.
    static bool compileBlock(PLC *plc, const QString &name, int number, int programType, const QString &declarations,
                             const QString &code, const QString &resultType, std::vector<PLC_VAR_PTR> *variables,
                             QStringList *il, QStringList *errors)
    {
        StCompile body(declarations, plc, programType, QStringLiteral("PLC1/Blocks/") + name);
        if (programType == 4) {
            StCompile result(QStringLiteral("VAR r : %1; END_VAR").arg(resultType));
            auto value = std::make_shared<PLC_Var>(name, qint32(PLC_VarKind::ReturnValue));
            value->setTypeKind(result.variables.front()->typeKind());
            value->setId(int(body.variables.size()));
            body.variables.push_back(value);
        }
        plc->resetTempAllocation();
        const bool built = body.compile(code);
        *errors = body.errors;
        *variables = body.variables;
        *il << QStringLiteral("%1%2@PLC1/Blocks/%3").arg(programType == 3 ? "FB" : "FC").arg(number).arg(name)
            << QStringLiteral("LD SM0") << body.ilText << QStringLiteral("FBRET");
        return built;
    }

    static QByteArray programConfiguration(const std::vector<ConfiguredBlock> &blocks)
    {
        QString text;
        QXmlStreamWriter writer(&text);
        writer.writeStartDocument(QStringLiteral("1.0"));
        writer.writeStartElement(QStringLiteral("ProgCfg"));
        writer.writeEmptyElement(QStringLiteral("Config"));
        writer.writeEmptyElement(QStringLiteral("MAIN"));
        writer.writeStartElement(QStringLiteral("FBInstS"));
        int records = 0;
        for (const ConfiguredBlock &block : blocks)
            records += int(block.records.size());
        writer.writeAttribute(QStringLiteral("Count"), QString::number(records));
        for (const ConfiguredBlock &block : blocks) {
            for (const auto &[name, number] : block.records) {
                writer.writeEmptyElement(QStringLiteral("Inst"));
                writer.writeAttribute(QStringLiteral("Id"), QString::number(block.id));
                writer.writeAttribute(QStringLiteral("FB"), block.fb ? QStringLiteral("true") : QStringLiteral("false"));
                writer.writeAttribute(QStringLiteral("Name"), name);
                writer.writeAttribute(QStringLiteral("Path"), QStringLiteral("0,%1").arg(number, 0, 16));
            }
        }
        writer.writeEndElement();
        for (const ConfiguredBlock &block : blocks) {
            writer.writeStartElement(block.fb ? QStringLiteral("FB") : QStringLiteral("FC"));
            writer.writeAttribute(QStringLiteral("Name"), block.name);
            writer.writeAttribute(QStringLiteral("Id"), QString::number(block.id));
            for (const PLC_VAR_PTR &v : block.variables)
                v->writeXml(writer);
            writer.writeEndElement();
        }
        writer.writeEndElement();
        writer.writeEndDocument();
        return text.toUtf8();
    }

    // The REAL at D`n` and D`n`+1.
    float realAt(int n) const
    {
        const quint32 bits = quint32(d32(n));
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    QTemporaryDir m_root;
    QString m_il;
};

// One block `Blk` of the project called from the main program.
struct OneBlockProgram
{
    int programType;                              // 3 function block, 4 function
    QString declarations;                         // the block's
    QString code;                                 // the block's body
    QString call;                                 // the main program
    QString resultType = QStringLiteral("INT");  // a function's
    int calls = 1;                                // of the block in the main program, each with its own record
    QString mainDeclarations = QString();         // the main program's globals
};

// A main program and one block compiled, assembled and loaded with a program configuration
// written from the block's compiled variables, as the project build writes it.
class StOneBlockOnVm : public StBlocksOnVm
{
protected:
    // The first call is the instance `inst`; further calls of a function take records of their own.
    static QString instanceName(int call)
    {
        return call == 1 ? QStringLiteral("inst") : QStringLiteral("inst%1").arg(call);
    }

    // The block compiled first, its interface given to the main program, both assembled.
    QByteArray assemble(const OneBlockProgram &c, QByteArray *progCfg)
    {
        const std::unique_ptr<PLC> plc = StCompile::installedPlc();
        const QString name = QStringLiteral("Blk");
        const bool fb = c.programType == 3;
        std::vector<PLC_VAR_PTR> variables;
        QStringList sections;
        QStringList errors;
        EXPECT_TRUE(compileBlock(plc.get(), name, 1, c.programType, c.declarations, c.code, c.resultType, &variables,
                                 &sections, &errors))
            << errors.join('\n').toStdString();

        StCompile main(c.mainDeclarations, plc.get());
        addUserBlock(main.project, name, c.programType, variables);
        ConfiguredBlock block{name, 1, fb, variables, {}};
        for (int call = 1; call <= c.calls; ++call) {
            main.instances.push_back(instanceRecord(instanceName(call), name, fb, call, 1));
            block.records.emplace_back(instanceName(call), call);
        }
        plc->resetTempAllocation();
        EXPECT_TRUE(main.compile(c.call)) << main.errors.join('\n').toStdString();

        const QStringList il = QStringList{QStringLiteral("LD SM0"), main.ilText, QStringLiteral("FEND")} + sections
                               + QStringList{QStringLiteral("END")};
        *progCfg = programConfiguration({block});
        return assembleLines(plc.get(), il);
    }
};
