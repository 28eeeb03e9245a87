#pragma once

#include <hardware/modbus/ModbusManager.h>
#include <hardware/modbus/ModebusCommamdTableView.h>
#include <project/PLC_Project.h>
#include <project/tests/ProjectFixture.h>

#include <QComboBox>
#include <QLineEdit>

// A project with one PLC whose Modbus branches are made by the real manager.
class ModbusFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ModbusManager::install();
        ProjectFixture::SetUp();
        plc = addPlc(*project, plcName());
    }
    void TearDown() override
    {
        ProjectFixture::TearDown();
        PLC_Project::setModbusManagerFactory({});
    }
    virtual QString plcName() const { return QStringLiteral("PLC_0"); }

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

    PLC_Project *plc = nullptr;
};
