#pragma once

#include <frames/CommandRegistry.h>

#include <QString>
#include <QStringList>

#include <optional>

struct AiFrameWriteResult;
class Framebase;
class HmiDevice;
class PLCConnect;
class PLC_Project;
class QMenu;
class QObject;
class QTreeWidgetItem;

// What the project, its tree and the online dialogs ask of an HMI designer
// frame (the first argument); the HMI designer registers the handlers. A
// frame of another kind gets the command's empty answer.
namespace IdeCommands {

// ---- The frames themselves: the HMI designer makes the frame of a PLC's
// integrated HMI (without it the PLC keeps a stand-in frame) and of a
// stand-alone HMI device.
inline const Command<Framebase *(PLC_Project *plc)> makePlcHmiFrame{"hmi.makePlcFrame"};
inline const Command<Framebase *(HmiDevice *device)> makeHmiDeviceFrame{"hmi.makeDeviceFrame"};

// ---- Screens
// The editor of a screen, made (and `*created` set) when it has none yet;
// `kind` is "page", "template" or "popup". Without an editor `*refusal` says why.
inline const Command<QObject *(Framebase *hmi, const QString &screenId, bool *created, const QString &kind,
                               QString *refusal)>
    hmiEnsureScreenEditor{"hmi.ensureScreenEditor"};
// A screen the HMI does not list made with the assistant's content as one step of its history: the editor made,
// or null with the write's answer in `*write` (a refused write makes no screen) or `*refusal` when no screen of
// that id may be made.
inline const Command<QObject *(Framebase *hmi, const QString &screenId, const QString &kind, const QString &content,
                               AiFrameWriteResult *write, QString *refusal)>
    hmiCreateScreenWithContent{"hmi.createScreenWithContent"};
inline const Command<bool(Framebase *hmi, const QString &screenId)> hmiDeleteScreen{"hmi.deleteScreen"};
// The open editor of a screen, else null.
inline const Command<QObject *(Framebase *hmi, const QString &screenId)> hmiOpenScreenEditor{"hmi.openScreenEditor"};
inline const Command<QStringList(Framebase *hmi)> hmiScreenIds{"hmi.screenIds"};
inline const Command<QString(Framebase *hmi)> hmiRootDir{"hmi.rootDir"};
// "page", "template" or "popup".
inline const Command<QString(Framebase *hmi, const QString &screenId)> hmiScreenKind{"hmi.screenKind"};

// ---- The project tree
inline const Command<void(Framebase *hmi, QTreeWidgetItem *item)> hmiAttachTreeItem{"hmi.attachTreeItem"};
inline const Command<void(Framebase *hmi)> hmiTreeMenu{"hmi.treeMenu"};
inline const Command<void(Framebase *hmi, QMenu *menu)> hmiFillStartupMenu{"hmi.fillStartupMenu"};

// The entries of an HMI device's menu that the frame carries out.
enum class HmiFrameAction {
    Open,
    Download,
    Simulate,
    CommunicationSettings,
    NewScreen,
    NewTemplate,
    NewDialog,
    ImportScreen,
    ExportPack,
    Validate,
    OpenPackFolder,
    ReloadRuntime,
};
inline const Command<void(Framebase *hmi, HmiFrameAction action)> hmiRunAction{"hmi.runAction"};

// ---- Device, simulation and transfer
inline const Command<void(Framebase *hmi, const QString &host, int httpPort)> hmiStartNewDevice{"hmi.startNewDevice"};
inline const Command<bool(Framebase *hmi, const QString &packPath, QString *error)> hmiExportCosimPack{
    "hmi.exportCosimPack"};
// Whether the simulation contract keeps the HMI from running; no answer for a frame of another kind.
inline const Command<std::optional<bool>(Framebase *hmi, QString *error)> hmiSimulationBlocked{
    "hmi.simulationBlocked"};
inline const Command<std::optional<QString>(Framebase *hmi)> hmiRuntimeHost{"hmi.runtimeHost"};
inline const Command<void(Framebase *hmi, const QString &host)> hmiSetRuntimeHost{"hmi.setRuntimeHost"};
inline const Command<std::optional<int>(Framebase *hmi)> hmiTransferPort{"hmi.transferPort"};
// The refusal text; empty when the port is taken.
inline const Command<QString(Framebase *hmi, int port)> hmiSetTransferPort{"hmi.setTransferPort"};
inline const Command<std::optional<QString>(Framebase *hmi, QString *error)> hmiResolveDownloadHost{
    "hmi.resolveDownloadHost"};
// The pack prepared for a download: its size in bytes, or 0 with the reason it cannot be sent.
inline const Command<std::optional<int>(Framebase *hmi, QString *error)> hmiPreparePack{"hmi.preparePack"};
// The link's result code of the pack's download.
inline const Command<std::optional<int>(Framebase *hmi, PLCConnect *link)> hmiDownloadPack{"hmi.downloadPack"};

} // namespace IdeCommands
