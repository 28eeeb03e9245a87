#pragma once

#include <foundation/widgets/NumberEntryRule.h>
#include <frames/commands/ProjectPartCommands.h>
#include <hardware/pluginapi/FieldbusServices.h>
#include <hardware/modbus/ModbusFrames.h>
#include <hardware/modbus/ModbusManager.h>
#include <hardware/modbus/ModebusCommamdTableView.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/tests/ProjectFixture.h>
#include <variables/frames/VariableFrames.h>

#include <QComboBox>
#include <QLineEdit>

// A project with one PLC whose Modbus branches are made by the real manager.
class ModbusFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // As the IDE's application gives it.
        NumberEntryRule::applyToApplication();
        ModbusManager::install();
        ProjectFixture::SetUp();
        if (withVariableFrames())
            installVariableFrames();
        beforePlc();
        plc = addPlc(*project, plcName());
    }
    void TearDown() override
    {
        ProjectFixture::TearDown();
        IdeCommands::makeModbusManager.unregister();
        if (withVariableFrames())
            for (const char *name : {"User variable", "Var monitor", "Remote Variables", "Program variable"})
                PLC_Project::setStandardFrameFactory(QString::fromLatin1(name), nullptr);
        if (withVariableFrames())
            ProjectMag::setUserTypeFormFactory({});
    }
    virtual QString plcName() const { return QStringLiteral("PLC_0"); }
    virtual bool withVariableFrames() const { return false; }
    // Editors to register before the PLC and its Main frame are made.
    virtual void beforePlc() {}

    // The PLC's register reservations as "consumer/instance/key=address", sorted.
    QStringList bindings() const
    {
        QStringList keys;
        for (const FieldbusMapAllocatedBinding &binding : plc->fieldbusMapAllocations())
            keys << binding.pluginId + "/" + binding.instanceId + "/" + binding.bindingKey + "=" + binding.address;
        keys.sort();
        return keys;
    }

    // Types a text into a cell and finishes the edit as the user would.
    static void edit(ModebusCommamdTableView *table, int row, int column, const QString &text)
    {
        auto *line = qobject_cast<QLineEdit *>(table->cellWidget(row, column));
        ASSERT_NE(line, nullptr);
        line->setText(text);
        emit line->editingFinished();
    }

    static void choose(ModebusCommamdTableView *table, int row, int column, int code)
    {
        QComboBox *box = table->comboBox(row, column);
        ASSERT_NE(box, nullptr);
        box->setCurrentIndex(box->findData(code));
    }

    // A master or slave frame made through the PLC's Modbus branch.
    ModbusConfig *master(bool tcp)
    {
        return static_cast<ModbusConfig *>(static_cast<ModbusManager *>(plc->addModbus(true, true))->addMaster(tcp));
    }
    ModbusSlaveConfig *slave(bool tcp)
    {
        return static_cast<ModbusSlaveConfig *>(static_cast<ModbusManager *>(plc->addModbus(false, true))->addSlave(tcp));
    }

    PLC_Project *plc = nullptr;
};
