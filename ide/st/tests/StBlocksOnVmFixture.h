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
        StCompile body(c.declarations, plc.get(), c.programType, QStringLiteral("PLC1/Blocks/") + name);
        if (!fb) {
            StCompile resultType(QStringLiteral("VAR r : %1; END_VAR").arg(c.resultType));
            auto result = std::make_shared<PLC_Var>(name, qint32(PLC_VarKind::ReturnValue));
            result->setTypeKind(resultType.variables.front()->typeKind());
            result->setId(int(body.variables.size()));
            body.variables.push_back(result);
        }
        plc->resetTempAllocation();
        EXPECT_TRUE(body.compile(c.code)) << body.errors.join('\n').toStdString();

        StCompile main(c.mainDeclarations, plc.get());
        addUserBlock(main.project, name, c.programType, body.variables);
        for (int call = 1; call <= c.calls; ++call)
            main.instances.push_back(instanceRecord(instanceName(call), name, fb, call, 1));
        plc->resetTempAllocation();
        EXPECT_TRUE(main.compile(c.call)) << main.errors.join('\n').toStdString();

        const QStringList il = {QStringLiteral("LD SM0"), main.ilText, QStringLiteral("FEND"),
                                QStringLiteral("%1@PLC1/Blocks/%2").arg(fb ? "FB1" : "FC1", name),
                                QStringLiteral("LD SM0"), body.ilText, QStringLiteral("FBRET"),
                                QStringLiteral("END")};
        *progCfg = programConfiguration(name, fb, body.variables, c.calls);
        return assembleLines(plc.get(), il);
    }

    static QByteArray programConfiguration(const QString &name, bool fb, const std::vector<PLC_VAR_PTR> &variables,
                                           int calls)
    {
        QString text;
        QXmlStreamWriter writer(&text);
        writer.writeStartDocument(QStringLiteral("1.0"));
        writer.writeStartElement(QStringLiteral("ProgCfg"));
        writer.writeEmptyElement(QStringLiteral("Config"));
        writer.writeEmptyElement(QStringLiteral("MAIN"));
        writer.writeStartElement(QStringLiteral("FBInstS"));
        writer.writeAttribute(QStringLiteral("Count"), QString::number(calls));
        for (int call = 1; call <= calls; ++call) {
            writer.writeEmptyElement(QStringLiteral("Inst"));
            writer.writeAttribute(QStringLiteral("Id"), QStringLiteral("1"));
            writer.writeAttribute(QStringLiteral("FB"), fb ? QStringLiteral("true") : QStringLiteral("false"));
            writer.writeAttribute(QStringLiteral("Name"), instanceName(call));
            writer.writeAttribute(QStringLiteral("Path"), QStringLiteral("0,%1").arg(call, 0, 16));
        }
        writer.writeEndElement();
        writer.writeStartElement(fb ? QStringLiteral("FB") : QStringLiteral("FC"));
        writer.writeAttribute(QStringLiteral("Name"), name);
        writer.writeAttribute(QStringLiteral("Id"), QStringLiteral("1"));
        for (const PLC_VAR_PTR &v : variables)
            v->writeXml(writer);
        writer.writeEndElement();
        writer.writeEndElement();
        writer.writeEndDocument();
        return text.toUtf8();
    }
};
