/*
 * Opens the modal dialogs behind the ladder editing commands and copies their answers into the
 * caller's structures. Each run function first looks into one shared set of runners: an installed
 * runner answers in place of the dialog, while an empty one lets the matching show function build
 * the real dialog. Project, PLC and variables come from the scene and its program editor, either
 * of which may be null. The show functions write their output arguments only after the user
 * accepted, so a cancelled dialog leaves the caller's values alone.
 */
#include "LadderDialogs.h"

#include "CallInputDialog.h"
#include "DialogCmdInput.h"
#include "LDScene.h"
#include "LD_InputDialog.h"
#include "addFunctionDlg.h"
#include "ldeditsForm.h"
#include "lineinsertDialog.h"

#include <plcmodel/PLC.h>
#include <plcmodel/PLCFun.h>

#include <memory>

namespace {

// A default-built std::function is empty and tests as false, which the run functions take as "no
// replacement installed".
struct Runners
{
    LadderDialogs::InstructionRunner instruction;
    LadderDialogs::OperandRunner operand;
    LadderDialogs::CountRunner count;
    LadderDialogs::CallRunner call;
    LadderDialogs::FunctionRunner function;
};

Runners &runners()
{
    // Built on first use, so a setter called during static initialisation elsewhere still finds a
    // constructed object.
    static Runners r;
    return r;
}

bool showInstructionDialog(LDScene *scene, const QString &preset, Element *edited, InstructionEntry *entry,
                           bool checkEntry)
{
    // The factory returns a raw pointer; the unique_ptr deletes the dialog on accept and cancel
    // alike.
    std::unique_ptr<DialogCmdInput> dialog(LadderDialogs::makeInstructionDialog(scene, preset, edited, checkEntry));
    if (dialog->exec() != QDialog::Accepted)
        return false;
    LadderDialogs::readInstructionEntry(*dialog, entry);
    return true;
}

bool showOperandDialog(LDScene *scene, const QString &kind, Element *edited, InstructionEntry *entry)
{
    ldeditsForm *editor = scene ? scene->programEditor() : nullptr;
    ProjectMag *project = editor ? editor->projectMag() : nullptr;
    PLC *plc = scene ? scene->plc() : nullptr;
    const std::vector<PLC_VAR_PTR> locals = scene ? scene->pouVars() : std::vector<PLC_VAR_PTR>();
    std::unique_ptr<LD_InputDialog> dialog;
    // The dialog lists the areas it is given; they must outlive it.
    std::vector<std::unique_ptr<DeviceParam>> areas;
    // An edited cell is handed to the constructor together with project, PLC and locals, and
    // `kind` is ignored. A new cell starts from `kind` and gets the same context through the
    // setters.
    if (edited) {
        dialog = std::make_unique<LD_InputDialog>(project, plc, locals, edited);
    } else {
        dialog = std::make_unique<LD_InputDialog>(kind);
        dialog->setLocalVariables(locals);
        dialog->setProject(project);
        QList<DeviceParam *> list;
        if (plc) {
            areas = LD_InputDialog::deviceParamsOf(plc);
            for (const auto &a : areas)
                list << a.get();
        } else {
            // Without a PLC the dialog offers the areas of the global list, which are not owned
            // here.
            list = deviceParamList();
        }
        dialog->setDeviceAreas(list);
        if (plc)
            dialog->setPlc(plc);
    }
    if (dialog->exec() != QDialog::Accepted)
        return false;
    entry->instruction = dialog->instruction();
    entry->operands = dialog->operands();
    entry->comment = dialog->comment();
    return true;
}

bool showCountDialog(LDScene *, const QString &caption, int *count)
{
    lineinsertDialog dialog;
    dialog.setTitlePrefix(caption);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *count = dialog.count();
    return true;
}

bool showCallDialog(LDScene *scene, const QString &name, const QString &path, QString *chosen)
{
    ldeditsForm *editor = scene ? scene->programEditor() : nullptr;
    CallInputDialog dialog(editor ? editor->projectMag() : nullptr, editor ? editor->plcProject() : nullptr, name,
                           path);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *chosen = dialog.functionPath();
    return true;
}

bool showFunctionDialog(LDScene *scene, userfunbase *current, const QString &instance, const QString &inputs,
                        const QString &outputs, FunctionChoice *choice)
{
    ldeditsForm *editor = scene ? scene->programEditor() : nullptr;
    addFunctionDlg dialog(editor ? editor->projectMag() : nullptr, editor ? editor->plcProject() : nullptr, editor,
                          current, instance, inputs, outputs);
    // Accepting without a chosen block counts as cancelling, so a true answer comes with a
    // non-null block.
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedBlock())
        return false;
    choice->block = dialog.selectedBlock();
    choice->instance = dialog.instanceName();
    return true;
}

} // namespace

namespace LadderDialogs {

// Passing an empty function to one of these setters brings the real dialog back.
void setInstructionRunner(InstructionRunner runner) { runners().instruction = std::move(runner); }
void setOperandRunner(OperandRunner runner) { runners().operand = std::move(runner); }
void setCountRunner(CountRunner runner) { runners().count = std::move(runner); }
void setCallRunner(CallRunner runner) { runners().call = std::move(runner); }
void setFunctionRunner(FunctionRunner runner) { runners().function = std::move(runner); }

// Fills the dialog step by step with whatever the scene and editor can supply, skipping what is
// missing. The caller owns the result.
DialogCmdInput *makeInstructionDialog(LDScene *scene, const QString &preset, Element *edited, bool checkEntry)
{
    ldeditsForm *editor = scene ? scene->programEditor() : nullptr;
    auto *dialog = edited ? new DialogCmdInput(edited, editor) : new DialogCmdInput(QString(), editor);
    if (scene)
        dialog->setLocalVariables(scene->pouVars());
    if (editor)
        dialog->setProject(editor->projectMag());
    PLC *plc = scene ? scene->plc() : nullptr;
    if (plc) {
        // A list of PLCFun pointers does not convert to a list of InstructionDef pointers, so a
        // second list is built from the range. Only pointers are copied, not the instructions they
        // point to.
        const std::list<PLCFun *> list = plc->instructionList(1);
        dialog->setInstructionList(std::list<InstructionDef *>(list.begin(), list.end()));
        if (editor)
            dialog->setPlc(editor->plcProject());
    } else if (edited) {
        // With no PLC, only an edited cell gets the general instruction list; for a new line none
        // is set here.
        const QList<PLCFun *> list = instructionList(1);
        dialog->setInstructionList(std::list<InstructionDef *>(list.begin(), list.end()));
    }
    // For an edited cell `preset` is ignored, as the dialog was built from the cell itself.
    if (!edited)
        dialog->setText(preset);
    if (scene && checkEntry) {
        // The lambda keeps the raw scene and cell pointers, so both must outlive the dialog. For a
        // new line `edited` is null, and entryRefusal is asked without a cell to replace.
        dialog->setPlacementCheck([scene, edited](const QString &instruction, const QStringList &operands) {
            return scene->entryRefusal(instruction, operands, edited);
        });
    }
    return dialog;
}

void readInstructionEntry(const DialogCmdInput &dialog, InstructionEntry *entry)
{
    entry->instruction = dialog.instruction();
    entry->operands = dialog.operands();
    entry->comment = dialog.comment();
    entry->acceptedByEnter = dialog.acceptedByEnter();
}

bool hasInstructionRunner()
{
    return bool(runners().instruction);
}

bool runInstruction(LDScene *scene, const QString &preset, Element *edited, InstructionEntry *entry, bool checkEntry)
{
    // An installed runner is not told about checkEntry, since its signature has no such argument;
    // the flag matters for the real dialog only.
    if (runners().instruction)
        return runners().instruction(scene, preset, edited, entry);
    return showInstructionDialog(scene, preset, edited, entry, checkEntry);
}

bool runOperand(LDScene *scene, const QString &kind, Element *edited, InstructionEntry *entry)
{
    if (runners().operand)
        return runners().operand(scene, kind, edited, entry);
    return showOperandDialog(scene, kind, edited, entry);
}

bool runCount(LDScene *scene, const QString &caption, int *count)
{
    // A runner receives the scene, whereas the real count dialog makes no use of it.
    if (runners().count)
        return runners().count(scene, caption, count);
    return showCountDialog(scene, caption, count);
}

bool runCall(LDScene *scene, const QString &name, const QString &path, QString *chosen)
{
    if (runners().call)
        return runners().call(scene, name, path, chosen);
    return showCallDialog(scene, name, path, chosen);
}

} // namespace LadderDialogs

namespace LadderDialogs {

bool runFunction(LDScene *scene, userfunbase *current, const QString &instance, const QString &inputs,
                 const QString &outputs, FunctionChoice *choice)
{
    // The runner's answer goes back unchanged, without the block test of showFunctionDialog, so a
    // runner that answers true must itself fill choice->block.
    if (runners().function)
        return runners().function(scene, current, instance, inputs, outputs, choice);
    return showFunctionDialog(scene, current, instance, inputs, outputs, choice);
}

} // namespace LadderDialogs
