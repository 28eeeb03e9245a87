#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class DialogCmdInput;
class Element;
class LDScene;
class ProgramEditorFrame;
class userfunbase;

// What a ladder editing dialog hands back once the user accepted it.
struct InstructionEntry
{
    QString instruction;   // upper-cased mnemonic
    QStringList operands;
    QString comment;
    bool acceptedByEnter = false;
};

// The block and instance name the function block dialog hands back.
struct FunctionChoice
{
    ProgramEditorFrame *block = nullptr;
    QString instance;
};

// The dialogs the network's editing commands open. Each runner shows its
// dialog modally and answers false when the user cancelled it (or when no
// dialog is installed). The ladder editor installs the real dialogs; a test
// may put its own answer in place of one.
namespace LadderDialogs {

// The instruction dialog, preset with `preset`; `edited` is the cell being
// edited, or null for a new line.
using InstructionRunner = std::function<bool(LDScene *scene, const QString &preset, Element *edited,
                                             InstructionEntry *entry)>;
// The contact and coil operand dialog of `kind` ("LD" for a new contact) or of `edited`.
using OperandRunner = std::function<bool(LDScene *scene, const QString &kind, Element *edited,
                                         InstructionEntry *entry)>;
// The row and column count dialog under a caption ("Insert row" ...).
using CountRunner = std::function<bool(LDScene *scene, const QString &caption, int *count)>;
// The CALL target dialog: answers the chosen sub-program path.
using CallRunner = std::function<bool(LDScene *scene, const QString &name, const QString &path, QString *chosen)>;
// The function block or function dialog, opened on the block a box calls (null for a new box).
using FunctionRunner = std::function<bool(LDScene *scene, userfunbase *current, const QString &instance,
                                          const QString &inputs, const QString &outputs, FunctionChoice *choice)>;

void setInstructionRunner(InstructionRunner runner);
void setOperandRunner(OperandRunner runner);
void setCountRunner(CountRunner runner);
void setCallRunner(CallRunner runner);
void setFunctionRunner(FunctionRunner runner);

// With `checkEntry` the dialog refuses, while it is open, a line that the
// entry at the cursor (or in place of `edited`) would refuse.
bool runInstruction(LDScene *scene, const QString &preset, Element *edited, InstructionEntry *entry,
                    bool checkEntry = false);
// The real instruction dialog as runInstruction shows it, not yet shown; and
// what an accepted one hands back.
DialogCmdInput *makeInstructionDialog(LDScene *scene, const QString &preset, Element *edited, bool checkEntry);
void readInstructionEntry(const DialogCmdInput &dialog, InstructionEntry *entry);
// A test put its own answer in place of the instruction dialog.
bool hasInstructionRunner();
bool runOperand(LDScene *scene, const QString &kind, Element *edited, InstructionEntry *entry);
bool runCount(LDScene *scene, const QString &caption, int *count);
bool runCall(LDScene *scene, const QString &name, const QString &path, QString *chosen);
bool runFunction(LDScene *scene, userfunbase *current, const QString &instance, const QString &inputs,
                 const QString &outputs, FunctionChoice *choice);

} // namespace LadderDialogs
