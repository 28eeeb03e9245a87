// The Modbus master table of a PLC: opening a TCP master frame of 64 rows (a
// persistent editor per cell) and switching it to hexadecimal, an assistant
// write of 64 commands with their address allocation and user variables, and
// the spreadsheet export and import of 64 rows.
// Targets: frame open under 200 ms, the write under 100 ms, export plus import under 300 ms.
#include "QtBenchMain.h"

#include <app/PathHelpers.h>
#include <hardware/modbus/ModbusConfigOps.h>
#include <hardware/modbus/ModbusFrames.h>
#include <hardware/modbus/ModbusManager.h>
#include <hardware/modbus/ModebusCommamdTableView.h>
#include <project/PLC_Project.h>
#include <plcmodel/PlcHostServices.h>
#include <project/ProjectMag.h>
#include <variables/VariableFrames.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QJsonArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QJsonObject commands64()
{
    QJsonArray commands;
    for (int i = 0; i < 64; ++i)
        commands.append(QJsonObject{{"ip", QStringLiteral("10.0.0.%1").arg(i + 1)},
                                    {"slave_id", 1},
                                    {"fun_code", 3},
                                    {"reg", i * 10},
                                    {"quantity", 4},
                                    {"variable", QStringLiteral("Cmd%1").arg(i)}});
    return QJsonObject{{"commands", commands}};
}

struct ModbusProject
{
    ModbusProject()
    {
        // The installed model gives the PLC its D and M ranges for the allocation.
        const QString listDir = QCoreApplication::applicationDirPath() + QStringLiteral("/Devicelist/Eng");
        PlcHostServices::setDescriptionLocator([listDir](const QString &family, const QString &type) {
            return deviceDescriptionFile(family, type, listDir);
        });
        ModbusManager::install();
        installVariableFrames();
        project.setFolder(box.filePath(QStringLiteral("Project")));
        plc = project.addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        auto *manager = static_cast<ModbusManager *>(plc->addModbus(true, true));
        frame = static_cast<ModbusConfig *>(manager->addMaster(true));
        ModbusConfigOps::writeMaster(nullptr, frame, commands64(), false);
        element = document.createElement(QStringLiteral("Modbus_Tcp"));
        document.appendChild(element);
        frame->save(&document, &element);
    }

    QTemporaryDir box;
    ProjectMag project;
    PLC_Project *plc = nullptr;
    ModbusConfig *frame = nullptr;
    QDomDocument document;
    QDomElement element;
};

ModbusProject *made = nullptr;

// Made inside the application and gone before it, as the project's widgets need.
ModbusProject &fixture()
{
    if (!made) {
        made = new ModbusProject;
        qAddPostRoutine([] {
            delete made;
            made = nullptr;
        });
    }
    return *made;
}

} // namespace

static void OpenMasterFrameOf64RowsInHex(benchmark::State &state)
{
    ModbusProject &f = fixture();
    for (auto _ : state) {
        ModbusConfig frame(f.plc, true);
        frame.open(f.element);
        frame.commandTable()->setHexDisplay(true);
        benchmark::DoNotOptimize(frame.commandTable()->model()->rowCount());
    }
}
BENCHMARK(OpenMasterFrameOf64RowsInHex)->Unit(benchmark::kMillisecond);

static void AssistantWritesAndAllocates64Commands(benchmark::State &state)
{
    ModbusProject &f = fixture();
    const QJsonObject content = commands64();
    for (auto _ : state) {
        const AiFrameWriteResult result = ModbusConfigOps::writeMaster(nullptr, f.frame, content, false);
        if (!result.ok)
            state.SkipWithError(result.message.toStdString().c_str());
    }
}
BENCHMARK(AssistantWritesAndAllocates64Commands)->Unit(benchmark::kMillisecond);

static void SpreadsheetExportAndImportOf64Rows(benchmark::State &state)
{
    ModbusProject &f = fixture();
    const QString file = f.box.filePath(QStringLiteral("commands.xlsx"));
    for (auto _ : state) {
        if (!f.frame->commandTable()->exportToFile(file) || !f.frame->commandTable()->importFromFile(file))
            state.SkipWithError("spreadsheet round trip failed");
    }
}
BENCHMARK(SpreadsheetExportAndImportOf64Rows)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
