/*
 * Connects the IDE's command objects to the HMI manager frame, so that callers can work with a
 * plain Framebase pointer. serve wraps a handler: it casts the frame, gives an empty answer if the
 * cast fails, and otherwise forwards the arguments to the handler. registerHmiFrameCommands does
 * this for the commands once per process; installHmiDesigner calls it and then registers the two
 * factories that make manager frames for a PLC and for an HMI device.
 */
#include "HmiDesigner.h"

#include "HmiManagerFrame.h"

#include <frames/commands/HmiFrameCommands.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>

namespace {

using IdeCommands::HmiFrameAction;

// Gives null for a null frame as well as for one of another class, so serve needs one check for
// both.
HmiManagerFrame *managerOf(Framebase *frame)
{
    return qobject_cast<HmiManagerFrame *>(frame);
}

// A command of the frame; the empty answer for a frame of another kind.
template <typename R, typename... Args, typename Call>
void serve(const Command<R(Framebase *, Args...)> &command, Call call)
{
    // call is captured by value, because the handler is used long after serve has returned.
    command.registerHandler([call](Framebase *frame, Args... args) -> R {
        HmiManagerFrame *manager = managerOf(frame);
        // R() is false, an empty string or list, or an optional without a value, depending on the
        // command; it is also valid where R is void.
        if (!manager)
            return R();
        return call(manager, std::forward<Args>(args)...);
    });
}

// There is no default branch, so a compiler that checks enum switches can report an action added
// to HmiFrameAction without a case here.
void runAction(HmiManagerFrame *frame, HmiFrameAction action)
{
    switch (action) {
    case HmiFrameAction::Open: frame->openManagerTriggered(); break;
    case HmiFrameAction::Download: frame->downloadHmiTriggered(); break;
    case HmiFrameAction::Simulate: frame->simulateHmiTriggered(); break;
    case HmiFrameAction::CommunicationSettings: frame->communicationSettingsTriggered(); break;
    case HmiFrameAction::NewScreen: frame->newScreenTriggered(); break;
    case HmiFrameAction::NewTemplate: frame->newTemplateTriggered(); break;
    case HmiFrameAction::NewDialog: frame->newDialogTriggered(); break;
    case HmiFrameAction::ImportScreen: frame->importScreenTriggered(); break;
    case HmiFrameAction::ExportPack: frame->exportPackTriggered(); break;
    case HmiFrameAction::Validate: frame->validateProjectTriggered(); break;
    case HmiFrameAction::OpenPackFolder: frame->openPackFolderTriggered(); break;
    case HmiFrameAction::ReloadRuntime: frame->reloadRuntimeTriggered(); break;
    }
}

} // namespace

void registerHmiFrameCommands()
{
    // The initialiser of the static runs at the first call and is skipped later, so repeated calls
    // do not register the handlers again.
    static const bool registered = [] {
        using namespace IdeCommands;
        serve(hmiEnsureScreenEditor,
              [](HmiManagerFrame *f, const QString &id, bool *created, const QString &kind, QString *refusal) {
                  return f->ensureScreenEditorObject(id, created, kind, refusal);
              });
        serve(hmiCreateScreenWithContent,
              [](HmiManagerFrame *f, const QString &id, const QString &kind, const QString &content,
                 AiFrameWriteResult *write, QString *refusal) {
                  return f->aiCreateScreenWithContent(id, kind, content, write, refusal);
              });
        serve(hmiDeleteScreen, [](HmiManagerFrame *f, const QString &id) { return f->deleteScreen(id); });
        serve(hmiOpenScreenEditor, [](HmiManagerFrame *f, const QString &id) { return f->openEditorForScreen(id); });
        serve(hmiScreenIds, [](HmiManagerFrame *f) { return f->screenIds(); });
        serve(hmiRootDir, [](HmiManagerFrame *f) { return f->hmiRootDir(); });
        serve(hmiScreenKind, [](HmiManagerFrame *f, const QString &id) { return f->screenKind(id); });
        serve(hmiAttachTreeItem, [](HmiManagerFrame *f, QTreeWidgetItem *item) { f->attachTreeItem(item); });
        serve(hmiTreeMenu, [](HmiManagerFrame *f) { f->treeMenu(); });
        serve(hmiFillStartupMenu, [](HmiManagerFrame *f, QMenu *menu) { f->fillStartupMenu(menu); });
        serve(hmiRunAction, &runAction);
        serve(hmiStartNewDevice,
              [](HmiManagerFrame *f, const QString &host, int port) { f->startNewDevice(host, port); });
        serve(hmiExportCosimPack, [](HmiManagerFrame *f, const QString &path, QString *error) {
            return f->exportCosimPackFile(path, error);
        });
        // The optional tells two answers apart: no value means that the frame is not an HMI
        // manager, while false comes from the manager itself. The host, port and size answers
        // returned as optionals below work the same way.
        serve(hmiSimulationBlocked, [](HmiManagerFrame *f, QString *error) -> std::optional<bool> {
            return f->simulationContractBlocks(error);
        });
        serve(hmiRuntimeHost, [](HmiManagerFrame *f) -> std::optional<QString> { return f->runtimeHost(); });
        serve(hmiSetRuntimeHost, [](HmiManagerFrame *f, const QString &host) { f->setRuntimeHost(host); });
        serve(hmiTransferPort, [](HmiManagerFrame *f) -> std::optional<int> { return f->transferPortSetting(); });
        serve(hmiSetTransferPort, [](HmiManagerFrame *f, int port) { return f->setTransferPort(port); });
        serve(hmiResolveDownloadHost, [](HmiManagerFrame *f, QString *error) -> std::optional<QString> {
            return f->resolveDownloadHost(error);
        });
        serve(hmiPreparePack, [](HmiManagerFrame *f, QString *error) -> std::optional<int> {
            return f->preparedPackSize(error);
        });
        serve(hmiDownloadPack, [](HmiManagerFrame *f, PLCConnect *link) -> std::optional<int> {
            return f->downloadPack(link);
        });
        return true;
    }();
    (void)registered;
}

void installHmiDesigner()
{
    // The commands go in first, so a frame made by a factory can be reached through them at once.
    // A repeated call registers the factories again, unlike the commands.
    registerHmiFrameCommands();
    // The new frame is handed over as a bare pointer and not kept here.
    IdeCommands::makePlcHmiFrame.registerHandler(
        [](PLC_Project *plc) -> Framebase * { return new HmiManagerFrame(plc, nullptr); });
    IdeCommands::makeHmiDeviceFrame.registerHandler(
        [](HmiDevice *device) -> Framebase * { return new HmiManagerFrame(device, nullptr); });
}
