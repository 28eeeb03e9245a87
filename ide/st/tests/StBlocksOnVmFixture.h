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

#include <QTemporaryDir>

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

private:
    QTemporaryDir m_root;
    QString m_il;
};
