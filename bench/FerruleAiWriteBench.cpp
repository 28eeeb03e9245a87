/*
 * Times two kinds of JSON write against a prepared bus of 32 devices, then a save and load through
 * the editor widget for comparison. WriteBench builds that bus: it generates an EDS file, points
 * the library at it, creates a project with a plug-in frame and fills the frame with one replace
 * document. The benchmarks take it by reference and keep writing to the same frame, so each must
 * leave a bus the next iteration can start from. Failures are gathered in ok flags and one refusal
 * text, and the two write benchmarks report them after their loops.
 */
#include "QtBenchMain.h"

#include <agent/frameai/PluginFrameAi.h>
#include <agent/frameai/UserVarTabBind.h>
#include <ferrule/ai/EipAiEdsLibrary.h>
#include <ferrule/eds/EdsLibrary.h>
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipConnectionOps.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/plugin/FerrulePlugin.h>
#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <project/PLC_Project.h>
#include <project/PluginFramebase.h>
#include <project/ProjectMag.h>
#include <variables/frames/Var_formForm.h>
#include <variables/frames/VariableFrames.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

// The assistant's EtherNet/IP write through the plug-in frame on a bus of 32 devices with 16 mapped items each
// (target: a transaction under 1 s), checkpoint, commit, verification, read-back and the rewrite of
// "EtherNetIP_var" included, beside the bus editor's own save and load of the same bus as the floor.
namespace {

// Two data items in each direction; four connections give a device its 16 items.
QByteArray sixteenItemEds()
{
    QString params, members;
    // The offset of 3 keeps the items clear of Param1 to Param3, which the template below defines
    // itself: i = 1 gives Param4 and i = 16 gives Param19. After the eighth item the list ends
    // Assem100 and opens Assem101, so Param4 to Param11 go out and Param12 to Param19 come in.
    for (int i = 1; i <= 16; ++i) {
        params += QStringLiteral("        Param%1 = 0, , , 0x0000, 0xC3, 2, \"Value%1\", \"\", \"\", 0, 100, 0;\n").arg(i + 3);
        members += QStringLiteral(", 16, Param%1").arg(i + 3) + (i == 8 ? QStringLiteral(";\n        Assem101 = \"In\", , 16, 0x0000, , ") : QString());
    }
    // The template already has a comma before %2, so mid(2) cuts the one that the first member
    // brings along. Eight members of 16 bits make 16 bytes, which agrees with the 16 given for
    // both assemblies and as the default of Param2 and Param3; a change to the item count has to
    // change these too.
    return QStringLiteral("[File]\n        Revision = 1.0;\n[Device]\n        VendCode = 9;\n        VendName = \"Bench\";\n"
                          "        ProdType = 12;\n        ProdCode = 1;\n        MajRev = 1;\n        MinRev = 1;\n"
                          "        ProdName = \"Block\";\n[Params]\n"
                          "        Param1 = 0, , , 0x0000, 0xC8, 4, \"RPI\", \"us\", \"\", 2000, 1000000, 10000;\n"
                          "        Param2 = 0, , , 0x0000, 0xC7, 2, \"Out Size\", \"\", \"\", 0, 16, 16;\n"
                          "        Param3 = 0, , , 0x0000, 0xC7, 2, \"In Size\", \"\", \"\", 0, 16, 16;\n%1"
                          "[Assembly]\n        Assem100 = \"Out\", , 16, 0x0000, %2;\n"
                          "[Connection Manager]\n        Connection1 =\n                0x04010002, 0x44640405,\n"
                          "                Param1, Param2, Assem100,\n                Param1, Param3, Assem101,\n"
                          "                , , , ,\n                \"Exclusive Owner\", \"\",\n"
                          "                \"20 04 24 01 2C 64 2C 65\";\n")
        .arg(params, members.mid(2))
        .toUtf8();
}

class WriteBench
{
public:
    WriteBench()
    {
        // The constructor's order matters: the EDS file is closed, and so flushed to disk, before
        // the library is scanned, the application folder is set before the scan that depends on
        // it, and the plug-in is registered before a frame is created under its key.
        const QString root = temp.filePath("app/plugins/EtherNetIP_EDS/Bench");
        QDir().mkpath(root);
        QFile eds(root + "/block.eds");
        eds.open(QIODevice::WriteOnly);
        eds.write(sixteenItemEds());
        eds.close();
        setEipApplicationFolder(temp.filePath("app"));
        installVariableFrames();
        registerPluginFrameAiCommands();
        FieldbusPluginManager::instance().registerPlugin(&plugin);
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(temp.filePath("project"));
        plc = project->addPlc("PLC_0", "QV100", "QV110", 0x110);
        frame = plc->createPluginFrame("EthernetIP_Master");
        // value(0) gives a default-constructed entry when the list is empty, so a scan that found
        // nothing does not stop here but leaves an empty key in the documents.
        key = eipAiScanEdsLibrary().value(0).edsKey;
        // A throwaway device, never put on the bus; it only lends its EDS file so that the
        // template id can be looked up. The 32 devices share this id and the key.
        EipDeviceItem block("b", "1.1.1.1");
        block.setEdsFile(root + "/block.eds");
        templateId = eipAiConnectionTemplates(&block).value(0).templateId;
        QJsonArray devices;
        for (int i = 0; i < 32; ++i)
            devices.append(device(i));
        replaceAll = QString::fromUtf8(QJsonDocument(QJsonObject{{"schema_version", 1}, {"mode", "replace"},
                                                                 {"devices", devices}})
                                           .toJson(QJsonDocument::Compact));
        ok = write(replaceAll);
    }
    // Keeps the first refusal's code and message, which the benchmark reports.
    bool write(const QString &content)
    {
        const AiFrameWriteResult result = frame->aiWriteContent(content, AiFrameContext());
        if (!result.ok && refusal.isEmpty())
            refusal = result.errorCode + ": " + result.message;
        return result.ok;
    }
    ~WriteBench()
    {
        // The project goes first, while the plug-in that its frame was created from is still
        // registered; the remaining steps undo the constructor's registrations.
        project.reset();
        FieldbusPluginManager::instance().unregisterPlugin("EthernetIP_Master");
        unregisterPluginFrameAiCommands();
        uninstallVariableFrames();
        setEipApplicationFolder(QString());
    }
    QJsonObject device(int i) const
    {
        const QJsonObject connection{{"template_id", templateId}};
        return {{"element_id", QStringLiteral("device:%1").arg(i)}, {"eds_key", key}, {"name", QStringLiteral("B%1").arg(i)},
                {"general", QJsonObject{{"ip", QStringLiteral("10.0.%1.%2").arg(i / 200).arg(i % 200 + 1)}}},
                {"connections", QJsonArray{connection, connection, connection, connection}},
                {"io_mapping", QJsonObject{{"auto", true}}}};
    }
    // The cast is unchecked, so it holds only while the frame's plug-in supplies an
    // EipConfigWidget.
    EipConfigWidget *widget() const { return static_cast<EipConfigWidget *>(frame->configWidget()); }

    QTemporaryDir temp;
    FerrulePlugin plugin;
    std::unique_ptr<ProjectMag> project;
    // Plain pointers obtained from the project and the PLC; nothing in this class deletes them,
    // and they must not be used once project is reset.
    PLC_Project *plc = nullptr;
    PluginFramebase *frame = nullptr;
    QString key;
    QString templateId;
    QString replaceAll;
    bool ok = false;
    QString refusal;
};

// The IDE's event loop runs between two writes and deletes what they left for later.
void settle()
{
    // Deferred deletes are asked for by type because processEvents alone does not deliver them
    // when no event loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

static void AiAddElementTransactionOn32Devices(benchmark::State &state)
{
    WriteBench &bench = madeInsideTheApplication<WriteBench>();
    // Index 32 is the first one the setup left free. The element goes in without an id, and the
    // removal below counts on the new device being known as device:32.
    QJsonObject added = bench.device(32);
    added.remove("element_id");
    const QString add = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"schema_version", 1}, {"op", "add_element"}, {"element", added}})
            .toJson(QJsonDocument::Compact));
    const QString remove = R"({"schema_version":1,"op":"remove_element","element_id":"device:32"})";
    bool ok = bench.ok;
    for (auto _ : state) {
        // The write stands left of && so that it runs even after an earlier failure, while ok,
        // once false, stays false. Only the add is timed; the removal brings the bus back to 32
        // devices, otherwise it would grow with the iteration count.
        ok = bench.write(add) && ok;
        state.PauseTiming();
        ok = bench.write(remove) && ok;
        settle();
        state.ResumeTiming();
    }
    if (!ok)
        state.SkipWithError(("a write was refused: " + bench.refusal).toStdString().c_str());
}
BENCHMARK(AiAddElementTransactionOn32Devices)->Unit(benchmark::kMillisecond);

static void AiReplaceOfAll32Devices(benchmark::State &state)
{
    WriteBench &bench = madeInsideTheApplication<WriteBench>();
    bool ok = bench.ok;
    for (auto _ : state) {
        ok = bench.write(bench.replaceAll) && ok;
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
    // The row count shows how much variable data the replace left behind, so that timings can be
    // compared for equal work. Without a variable form the counter is simply absent.
    if (Var_formForm *users = findUserVarForm(bench.plc))
        state.counters["tab_rows"] = double(users->exportTabVarManifest("EtherNetIP_var").size());
    if (!ok)
        state.SkipWithError(("a write was refused: " + bench.refusal).toStdString().c_str());
}
BENCHMARK(AiReplaceOfAll32Devices)->Unit(benchmark::kMillisecond);

static void EditorSaveAndLoadOf32Devices(benchmark::State &state)
{
    WriteBench &bench = madeInsideTheApplication<WriteBench>();
    const QString folder = bench.temp.filePath("floor");
    for (auto _ : state) {
        // Both halves count towards one figure, and the load reads the folder that the same
        // iteration has just saved.
        bench.widget()->saveToFold(folder);
        bench.widget()->loadFromFold(folder);
    }
}
BENCHMARK(EditorSaveAndLoadOf32Devices)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
