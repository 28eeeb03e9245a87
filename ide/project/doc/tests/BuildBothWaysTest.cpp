// A saved project built both ways: by the IDE, its editors showing the blocks, and with no window from the
// documents read from its files. Both give the same program byte for byte: the IL, the code words, the
// step map, the call instances, the program configuration the download sends and every build message with
// the block it names.
// The generated grammar first: Qt's keyword macros would break its declarations.
#include <st/tests/StCompileFixture.h>
#include <project/doc/SavedLadderWrite.h>
#include <project/doc/SavedProject.h>

#include <agent/ldbridge/LdSafeLadderBridge.h>
#include <app/FolderOps.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <ladder/CallBoxRules.h>
#include <ladder/Call_Element.h>
#include <ladder/Coil_Element.h>
#include <ladder/Contacts.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/doc/LadderNetwork.h>
#include <ladder/doc/LadderProgram.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/cells/CompareCell.h>
#include <ladder/cells/InstructionCell.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/BuildMessage.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLCConstValueEdit.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PlcHostServices.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <project/ModbusNodeManager.h>
#include <project/tests/TestBusPlugin.h>
#include <project/ShadowManager.h>
#include <project/SubsManager.h>
#include <st/forms/PouText.h>
#include <st/forms/StEditor.h>
#include <frames/commands/LadderPanelCommands.h>
#include <frames/commands/HmiFrameCommands.h>
#include <frames/commands/ProjectPartCommands.h>
#include <hardware/frame/HardwareFrames.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hmidesigner/HmiDesigner.h>
#include <hardware/modbus/ModbusFrames.h>
#include <hardware/modbus/ModbusManager.h>
#include <hardware/modbus/ModebusCommamdTableView.h>
#include <hardware/tree/HSCForm.h>
#include <hardware/tree/HSPulseForm.h>
#include <hardware/tree/HSPulseHWConfForm.h>
#include <hardware/tree/HSPulseHomeForm.h>
#include <hardware/tree/HscConfig.h>
#include <hardware/tree/InterruptConfigForm.h>
#include <variables/const/DefineVar_Form.h>
#include <variables/const/VarTreeWidget.h>
#include <variables/frames/UserVarTreeModel.h>
#include <variables/frames/UserVarTreeView.h>
#include <variables/frames/Var_formForm.h>
#include <variables/frames/VariableFrames.h>
#include <variables/panel/LadderVarPanelForm.h>
#include <variables/tables/VarTreeOps.h>
#include <variables/types/UserTypeForm.h>

#include <PrintQt.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// The data folder comes from the build as a macro. The test copies this project into its temporary
// folder and opens the copy, so the original files are not the ones worked on.
const QString kFixture = QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/saved-project");

// What one PLC's build gave, as both roads can tell it.
struct Outcome
{
    // Empty for a build that succeeded. Both roads test it before they ask for the program
    // configuration, so a failed build leaves that field empty on both sides and the comparison
    // still holds.
    QString failure;
    QString il;
    QByteArray code;
    // Steps, calls and messages are flattened to text so that two outcomes compare with one
    // equality each and a mismatch prints the lines that differ.
    QStringList steps;
    QStringList calls;
    QStringList messages;
    QString configuration; // of a build that made code
};

// Writes one line for a block and one indented line for each of its networks. A block from step 0
// to 12 with a network from 0 to 5 gives its name with "0..12", then the label with "0..5". The
// order is that of the step map, so a difference in order fails the comparison as well.
QStringList stepTexts(const PLC &plc)
{
    QStringList steps;
    for (const auto &[name, block] : plc.stepMap) {
        steps << QStringLiteral("%1 %2..%3").arg(name).arg(block.start).arg(block.end);
        for (const auto &[label, network] : block.networks)
            steps << QStringLiteral("  %1 %2..%3").arg(label).arg(network.start).arg(network.end);
    }
    return steps;
}

// Both an IDE PLC and a window-free build can be passed as these results, so one function
// describes the two. Instances come first, each with its call chain, instance name and block path,
// then the block names. Function blocks precede functions in both groups.
QStringList callTexts(const ProgramBuildResults &build)
{
    QStringList calls;
    // The braces hold pointers to the two containers, so neither is copied for the loop.
    for (const auto *group : {&build.fbInstances, &build.fcInstances}) {
        for (const FunctionBlockCallPathPtr &instance : *group)
            calls << instance->callChain.join('>') + " " + instance->instanceName + " " + instance->blockPath;
    }
    for (const auto *names : {&build.fbBlockNames, &build.fcBlockNames}) {
        for (const QString &name : *names)
            calls << name;
    }
    return calls;
}

// The messages a build reports, each with its PLC and the block it names.
class MessageLog
{
public:
    MessageLog()
    {
        // The output hook is shared by the process and captures this object. A log must therefore
        // outlive the build it listens to, and only one can listen at a time. Each line has the
        // form "PLC_0 | PLC_0/Main | text", the form in which the cases below state the messages
        // they expect.
        setBuildOutput([this](const QString &plc, const QString &path, const QString &text) {
            lines << plc + " | " + path + " | " + text;
        });
    }
    // Clears the hook rather than restoring an earlier one. Each build function below keeps its
    // log in its own scope, so the messages of one road cannot land in the list of the other.
    ~MessageLog() { setBuildOutput({}); }
    QStringList lines;
};

Outcome ideBuild(PLC_Project &plc)
{
    Outcome outcome;
    MessageLog log;
    // The conversion returns the reason of a failure and leaves its results on the PLC, so the IL,
    // code words, steps and calls are read only after it.
    outcome.failure = plc.convert();
    outcome.il = plc.ilText;
    outcome.code = plc.codeWords;
    outcome.steps = stepTexts(plc);
    outcome.calls = callTexts(plc);
    if (outcome.failure.isEmpty())
        outcome.configuration = plc.writeProgCfg();
    // Copied last, so a message reported while the configuration is written is included; the
    // window-free build takes its messages at the same point.
    outcome.messages = log.lines;
    return outcome;
}

// A block of the saved PLC or a global one, by path.
SavedBlock *savedBlock(SavedPlc &plc, const QString &path)
{
    // The PLC's own blocks are tried first, then the global ones it may call. The pointer refers
    // into the saved project and is null when neither list has the path.
    if (SavedBlock *own = plc.block(path))
        return own;
    const auto global = std::find_if(plc.globalBlocks.begin(), plc.globalBlocks.end(),
                                     [&path](const SavedBlock *block) { return block->path == path; });
    return global == plc.globalBlocks.end() ? nullptr : *global;
}

Outcome windowFreeBuild(SavedProject &project, SavedPlc &plc)
{
    Outcome outcome;
    MessageLog log;
    // The results of this road lie in two places: the IL, the failure and the calls are in the
    // returned build, while the code words and the step map are left in the PLC model. The build
    // has to run before either is read.
    const ProgramBuild build = buildProgram(plc);
    outcome.failure = build.failure;
    outcome.il = build.ilText;
    outcome.code = plc.plc->codeWords;
    outcome.steps = stepTexts(*plc.plc);
    outcome.calls = callTexts(build);
    if (outcome.failure.isEmpty())
        outcome.configuration = project.programConfiguration(plc, build);
    outcome.messages = log.lines;
    return outcome;
}

// The saved ladder networks a scene shows.
int shownNetworks(SavedProject &project)
{
    int shown = 0;
    const auto count = [&shown](const std::vector<SavedBlock> &blocks) {
        for (const SavedBlock &block : blocks) {
            // An ST block has no ladder and counts as an empty list. A network with a presenter is
            // one that a scene shows, so the tests expect a count of zero after the open, the
            // write and the build.
            for (const LadderNetwork *network : block.ladder ? block.ladder->networks() : QList<LadderNetwork *>())
                shown += network->presenter() ? 1 : 0;
        }
    };
    count(project.globalBlocks());
    for (SavedPlc &plc : project.plcs())
        count(plc.blocks);
    return shown;
}

// Puts cells into a network (1-based) of a ladder block.
void rung(ProgramEditorFrame *frame, int network, const QList<Element *> &cells)
{
    // The cast gives null for a block whose editor is not the ladder editor. A failed assertion
    // here returns from this helper only; the caller goes on, with the test already marked as
    // failed.
    auto *editor = dynamic_cast<ldeditsForm *>(frame->editor());
    ASSERT_NE(editor, nullptr);
    // No network is created here, so the number must be one the editor already lists. The cases
    // below use numbers up to 4 in a new main program.
    ASSERT_GE(editor->networkList().size(), network);
    LDEditbaseForm *target = editor->networkList().at(network - 1);
    for (Element *cell : cells)
        ASSERT_TRUE(target->insertCell(cell));
}

Element *contact(int col, const char *operand)
{
    // Row 0 is the network's first row; the caller picks the column, so a rung is laid out as a
    // contact at 0 and its output further right.
    auto *cell = new LdCell(col, 0);
    cell->setOperands({QString::fromLatin1(operand)});
    return cell;
}

Element *coil(int col, const char *operand)
{
    auto *cell = new CoilCell(col, 0);
    cell->setOperands({QString::fromLatin1(operand)});
    return cell;
}

Element *subroutineCall(const QString &path)
{
    // Fixed at column 1, so the rung needs its contact at column 0.
    auto *cell = new SubroutineCallCell(1, 0);
    cell->calleePath = path;
    return cell;
}

// A call box of a user function block (kind 0) or function (kind 1), its pins bound to registers of the area
// from the first.
Element *blockCall(int kind, const userfunbase *block, const char *instance, int firstRegister, const char *area)
{
    auto *cell = new CallBoxCell(kind, 1, 0, 3, 2);
    // The path and the instance name identify what is called. A function has no instance data of
    // its own to name, and the case that calls the function Twice passes an empty name.
    cell->userFunInfo->funpath = block->fullPath(true);
    cell->userFunInfo->instname = QString::fromLatin1(instance);
    // The pins are made from the block's variables, so this must come before the loop that binds
    // them, and the block's interface must already be read.
    cell->rebuildPorts(block->variables());
    // The number rises by one for each pin whatever its type. From 10 in area D the pins take D10,
    // D11, D12 and so on, so a caller with wider pins has to bind them in another way.
    int number = firstRegister;
    for (const PortPtr &pin : cell->allPortItems())
        pin->Refvar = QString::fromLatin1(area) + QString::number(number++);
    return cell;
}

// A call box of a system function block of the catalogue, its pins bound to the operands in order, in the
// overload chosen (empty: the one its operands pick).
Element *libraryCall(const char *name, const char *instance, const QStringList &operands, const char *overload)
{
    auto *cell = new CallBoxCell(0, 1, 0, 1, 1);
    cell->userFunInfo->funpath = QStringLiteral("INNER/FB/") + QString::fromLatin1(name);
    cell->userFunInfo->instname = QString::fromLatin1(instance);
    // The definition is looked up for the cell itself, so its path must be set first; the operands
    // can be given only once these ports exist.
    cell->rebuildLibraryPorts(cell->libraryDefinition(nullptr));
    cell->setAllArgs(operands);
    cell->selectedOverloadType = QString::fromLatin1(overload);
    const std::vector<PortPtr> pins = cell->allPortItems();
    // The size is worked out from the pins and the function name, so it comes after the operands
    // are bound. The 1 by 1 given to the constructor only holds the place until then.
    cell->widthCells = callBoxColumns(pins, cell->functionName());
    cell->heightCells = callBoxRows(pins);
    return cell;
}

// A call of the main program, in its network of that number, of the block at path.
struct MainCall
{
    int network;
    int kind; // 0 a function block, 1 a function
    const char *path;
    const char *instance;
    int firstRegister;
    const char *area = "D"; // of the registers the pins take
};

// The main program's calls put in, the blocks they call read from their files.
std::function<void(PLC_Project &)> mainCalls(std::vector<MainCall> calls)
{
    // The list is captured by value because the returned function runs later, from the case table,
    // when the argument of this call is gone.
    return [calls](PLC_Project &plc) {
        for (const MainCall &call : calls) {
            // The lookup is by full path, so it also finds global blocks such as GLOBAL/FB/Limit.
            // The assertion leaves the whole function at the first block not found, and the later
            // calls are then not put in.
            const userfunbase *block = plc.project->findProgramBlock(QString::fromLatin1(call.path));
            ASSERT_NE(block, nullptr) << call.path;
            rung(plc.mainFrame(), call.network,
                 {contact(0, "X0"), blockCall(call.kind, block, call.instance, call.firstRegister, call.area)});
        }
    };
}

// A row of the User variable frame as it is typed: name, type, address, initial value and Nvm.
struct UserVariable
{
    // The fields in order of typing at the call sites. An empty address is typed as such and gives
    // a variable without one, while an empty initial value is not typed at all.
    const char *name;
    const char *type;
    const char *address;
    const char *initial = "";
    bool nvm = false;
};

// The rows typed into a tab of the PLC's User variable frame, made when missing.
void typeUserVariables(PLC_Project &plc, const char *tab, const std::vector<UserVariable> &rows)
{
    auto *frame = dynamic_cast<Var_formForm *>(plc.findSimpleFrame(QStringLiteral("User variable")));
    ASSERT_NE(frame, nullptr);
    bool created = false;
    // Calling this again with the same title adds to the tab already there, so rows can be given
    // in one call or several.
    UserVarTreeView *view = frame->ensureUserVarTab(QString::fromLatin1(tab), &created);
    ASSERT_NE(view, nullptr);
    auto *model = qobject_cast<UserVarTreeModel *>(view->model());
    for (const UserVariable &row : rows) {
        view->appendRow();
        // The row just appended is the last one, and the index is taken after the append so that
        // it points at that row.
        const QModelIndex index = model->index(model->rowCount() - 1, 0);
        // Columns are found by their header title, so the rows do not depend on the order in which
        // the view arranges its columns.
        auto cell = [&](const QString &title) { return cellIndexByHeader(model, index, title); };
        model->setData(cell(model->typeTitle),
                       QVariant::fromValue(PLC_DataType::fromDeclarationText(QString::fromLatin1(row.type))));
        model->setData(cell(model->nameColumnTitle()), QString::fromLatin1(row.name));
        model->setData(cell(model->userAddressTitle), QString::fromLatin1(row.address));
        // Tests the first character of the text: an empty string leaves the cell as the appended
        // row made it, which is not the same as typing an empty value.
        if (*row.initial)
            model->setData(cell(model->initValueTitle), QString::fromLatin1(row.initial));
        if (row.nvm)
            model->setData(cell(model->nvmTitle), 1);
    }
}

// A ladder box of an instruction or a comparison, at the start of its network, on those operands.
template <class Box> Element *ladderBox(const char *mnemonic, const QStringList &operands, int col = 0)
{
    // The box starts at the given column in row 0. The comparison case shows the spacing: its box
    // stands at column 0 and the coil after it at column 3.
    auto *cell = new Box(col, 0, 3);
    cell->setInstruction(QString::fromLatin1(mnemonic));
    cell->setOperands(operands);
    return cell;
}

// The constants typed into a new tab of the PLC's Define Variables frame: label and value of each row.
void defineConstants(PLC_Project &plc, const std::vector<std::pair<const char *, const char *>> &rows)
{
    auto *frame = qobject_cast<DefineVar_Form *>(plc.findSimpleFrame(QStringLiteral("Const Variables")));
    ASSERT_NE(frame, nullptr);
    // Each call makes a tab of its own, so two calls give constants spread over two tabs. The rows
    // below go to the table that is current after the tab is added.
    frame->addNewTab();
    VarTreeWidget *table = frame->currentTable();
    ASSERT_NE(table, nullptr);
    for (const auto &[label, value] : rows) {
        frame->on_pushButton_addrow_clicked();
        // The new row is taken to be the last top-level item, so its index is the count less one.
        const int row = table->topLevelItemCount() - 1;
        table->labelEdit(row)->setText(QString::fromLatin1(label));
        table->valueEdit(row)->setValueText(QString::fromLatin1(value));
        // Setting the text from code does not count as finishing an edit, so the signal is raised
        // by hand to have the value taken over as when the user leaves the field.
        emit table->valueEdit(row)->sigEditingFinished();
    }
}

// Selects the entry of that value of a pin selector, as the user does.
void choosePin(QComboBox *box, int value)
{
    // A value not in the list gives index -1, which would merely clear the selection. The
    // assertion stops there and names the selector and the value.
    ASSERT_GE(box->findData(value), 0) << box->objectName().toStdString() << " " << value;
    box->setCurrentIndex(box->findData(value));
}

ProgramEditorFrame *newBlock(SubsManager *manager, const char *name, int language)
{
    // Language 0 makes a ladder block and 1 an ST block. The manager gives the path prefix, so the
    // same call serves a PLC's own blocks and the global ones.
    return manager->newBlock(QString::fromLatin1(name), manager->pathPrefix(), language, QString());
}

Hardwareconfig *hardwareOf(PLC_Project &plc)
{
    // Null when the PLC has no such frame or it is of another class, which the cases check before
    // they use it.
    return qobject_cast<Hardwareconfig *>(plc.findSimpleFrame(QStringLiteral("Hardwareconfig")));
}

// Ladder interrupt programs, each setting its own output, numbered from the PLC's first interrupt number on.
void interruptPrograms(PLC_Project &plc, const std::vector<std::pair<const char *, const char *>> &programs)
{
    // Numbers follow the order of the list: five programs take 16, 17, 18, 19 and 20. A caller
    // that adds a shadow picks a number outside that range, as the case below does with 30.
    qint16 id = 16;
    for (const auto &[name, output] : programs) {
        ProgramEditorFrame *program = newBlock(plc.getInterrupts(), name, 0);
        program->irqId = id++;
        rung(program, 1, {contact(0, "SM0"), coil(1, output)});
    }
}

// Edits the saved hardware element of a PLC in the project file, as a hand or another program may.
void editSavedHardware(const QString &folder, const QString &plc, const std::function<void(QDomElement &)> &edit)
{
    // The folder ends with a slash, so the relative path is simply appended.
    QFile file(folder + QStringLiteral("PRJ/Project.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(&file));
    file.close();
    QDomElement hardware;
    const QDomNodeList frames = document.elementsByTagName(QStringLiteral("workspace_frame"));
    for (int i = 0; i < frames.count(); ++i) {
        const QDomElement frame = frames.item(i).toElement();
        // The frame is told apart by its full path, for example "PLC_0/Hardwareconfig", so the
        // hardware of PLC_1 is left alone.
        if (frame.attribute(QStringLiteral("name")) == plc + QStringLiteral("/Hardwareconfig"))
            hardware = frame.firstChildElement(QStringLiteral("hardware"));
    }
    ASSERT_FALSE(hardware.isNull());
    // A DOM element is a handle on the document's own node, so what the function changes here is
    // what gets written below. It may also climb from this element to the rest of the device.
    edit(hardware);
    // Truncated, since the new text may be shorter than the old. The whole document is written
    // anew, so its layout may change while its elements stay.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(document.toByteArray());
}

// Sets a saved value of a sub-frame's page: the field's element below the page's.
void setSavedField(QDomElement &item, const char *page, const char *field, const char *value)
{
    // The page and the field must already be in the file: a name that is not there gives a null
    // element, and setting an attribute on that changes nothing.
    item.firstChildElement(QLatin1String(page))
        .firstChildElement(QLatin1String(field))
        .setAttribute(QStringLiteral("value"), QLatin1String(value));
}

// A Modbus master's command as the user types it into the master's table: the function and trigger mode
// chosen, then each cell typed and left.
struct TypedCommand
{
    // The codes are the data values of the two selectors, not positions in their lists. The pairs
    // hold a column and the text to type there, and cells not listed keep what the new row holds.
    int functionCode;
    std::vector<std::pair<int, QString>> cells;
    int triggerMode = 0;
};

void typeCommands(PLC_Project &plc, bool tcp, const std::vector<TypedCommand> &commands)
{
    // The first argument asks for the masters' manager; the cases with slaves pass false. The
    // static casts here and below rely on the Modbus frames having been installed in SetUp.
    auto *masters = static_cast<ModbusManager *>(plc.addModbus(true, true));
    ASSERT_NE(masters, nullptr);
    auto *frame = static_cast<ModbusConfig *>(masters->addMaster(tcp));
    ModebusCommamdTableView *table = frame->commandTable();
    for (size_t r = 0; r < commands.size(); ++r) {
        const int row = int(r);
        // A new master already has its first row, so rows are added from the second command on.
        // The count is checked before anything is typed into the row.
        if (row > 0)
            table->addRow();
        ASSERT_EQ(table->model()->rowCount(), row + 1);
        // Function and trigger mode are selectors and are chosen by value before the text cells of
        // the row are typed.
        for (const auto &[column, code] : {std::pair<int, int>{ModbusColumn::FunctionCode, commands[r].functionCode},
                                           {ModbusColumn::TriggerMode, commands[r].triggerMode}}) {
            QComboBox *box = table->comboBox(row, column);
            ASSERT_NE(box, nullptr);
            box->setCurrentIndex(box->findData(code));
        }
        for (const auto &[column, text] : commands[r].cells) {
            // Only the cells edited as text can be given in the list. A selector's column makes
            // this cast null, and the assertion prints which column it was.
            auto *line = qobject_cast<QLineEdit *>(table->cellWidget(row, column));
            ASSERT_NE(line, nullptr) << column;
            line->setText(text);
            // Setting the text of a line edit does not emit this signal, so it is raised by hand
            // to act as leaving the cell.
            emit line->editingFinished();
        }
    }
}

// A saved command row of the device's Modbus master of that kind ("Modbus_Tcp", "Modbus_COM"), found from the
// device's saved hardware element; its attributes set by hand.
void editSavedCommand(const QDomElement &hardware, const char *kind, int row,
                      const std::vector<std::pair<const char *, QString>> &attributes)
{
    // The hardware element lies in its workspace frame, and that lies in the device, so two steps
    // up reach the element that also holds the saved Modbus part.
    const QDomElement device = hardware.parentNode().parentNode().toElement();
    const QDomElement master = device.firstChildElement("Modbus").firstChildElement("Modbus_Master");
    QDomElement config = master.firstChildElement(kind).firstChildElement("modubus_command").firstChildElement("config");
    // The row counts from 0 here, while build messages count from 1: editing row 0 changes what a
    // message calls row 1.
    for (int i = 0; i < row; ++i)
        config = config.nextSiblingElement("config");
    ASSERT_FALSE(config.isNull()) << kind << row;
    for (const auto &[name, value] : attributes)
        config.setAttribute(name, value);
}

// The device's "Modbus" element saved once more after itself, holding only its master of that kind with the
// attributes of some rows set by hand: the IDE's open loads that master's frame again.
void repeatSavedMaster(const QDomElement &hardware, const char *kind,
                       const std::vector<std::pair<int, std::vector<std::pair<const char *, QString>>>> &rows)
{
    QDomElement device = hardware.parentNode().parentNode().toElement();
    const QDomElement modbus = device.firstChildElement("Modbus");
    // A deep copy, so the edits below touch the second element only and the first load still sees
    // the rows as they were saved.
    QDomElement again = modbus.cloneNode(true).toElement();
    again.removeChild(again.firstChildElement("Modbus_Slave"));
    QDomElement masters = again.firstChildElement("Modbus_Master");
    for (QDomElement other = masters.firstChildElement(); !other.isNull();) {
        // The next sibling is taken before the removal, because a removed node has no siblings
        // left to go on from.
        const QDomElement next = other.nextSiblingElement();
        if (other.tagName() != QLatin1String(kind))
            masters.removeChild(other);
        other = next;
    }
    ASSERT_FALSE(masters.firstChildElement(kind).isNull()) << kind;
    // Placed directly after the first element, so a reader going through the device in order meets
    // the original rows first and the changed ones second.
    device.insertAfter(again, modbus);
    for (const auto &[row, attributes] : rows) {
        QDomElement config = masters.firstChildElement(kind).firstChildElement("modubus_command").firstChildElement("config");
        for (int i = 0; i < row; ++i)
            config = config.nextSiblingElement("config");
        ASSERT_FALSE(config.isNull()) << kind << row;
        for (const auto &[name, value] : attributes)
            config.setAttribute(name, value);
    }
}

// Gives each test a temporary folder and the factories and services that the IDE's frames need,
// then opens one saved project on both roads and compares what they build. The order inside
// matters: the IDE opens, the folder is read into documents, an optional write is applied to each,
// both build, and only then is a written block saved and opened again. The IDE's outcomes stay in
// the fixture for a test's own checks.
class BuildBothWays : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(box.isValid());
        installHardwareFrames();
        // The closing slash is part of the value, since the paths of the project's files are
        // formed by appending to it.
        folder = box.filePath(QStringLiteral("project")) + QLatin1Char('/');
        registerLadderEditor();
        installLadderVarPanel();
        registerStEditor();
        installVariableFrames();
        ModbusManager::install();
        installHmiDesigner();
        // The plug-in object belongs to the fixture, so TearDown must take it out of the manager
        // before the fixture is destroyed.
        ASSERT_TRUE(FieldbusPluginManager::instance().registerPlugin(&plugin));
    }
    void TearDown() override
    {
        // The registrations belong to the process and would outlast the fixture, so those undone
        // here do not reach the next test.
        FieldbusPluginManager::instance().unregisterPlugin(plugin.key);
        IdeCommands::makePlcHmiFrame.unregister();
        IdeCommands::makeHmiDeviceFrame.unregister();
        IdeCommands::makeModbusManager.unregister();
        uninstallVariableFrames();
        IdeCommands::makeLadderVarPanel.unregister();
        PLC_Project::setStandardFrameFactory(QStringLiteral("Hardwareconfig"), nullptr);
        PlcHostServices::reset();
    }

    // An IDE project for the test to fill and save into the folder.
    std::unique_ptr<ProjectMag> newProject()
    {
        auto made = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        // The folder is set at once, so a later save has its target without asking for one.
        made->setFolder(folder);
        return made;
    }

    // The saved folder opened by the IDE and built there, then read into documents and built with no window;
    // with a write, the assistant's write to PLC_0's main program on each road first.
    void expectTheSameBothWays(const QString &mainWrite = {}, const QString &writtenBlock = QStringLiteral("PLC_0/Main"))
    {
        // Nothing the open or the builds ask may wait for a user.
        ModalAnswerer closer([](QWidget *modal) { modal->close(); });
        // This project stays open until the end of the function: its builds run beside those of
        // the documents, and a written block is saved from it last.
        ProjectMag ide(static_cast<QWidget *>(nullptr));
        ASSERT_TRUE(ide.openProject(folder));
        // The window-free road reads the user types itself: none is left of the IDE's open.
        removeUserTypes();
        // The window-free road makes no widget of its own beside the IDE's.
        const int widgets = QApplication::allWidgets().size();
        // User types are shared by the process, so from this open on the IDE's build works with
        // the types read here. A type read wrongly would thus show in either build.
        SavedProject saved;
        QString error;
        ASSERT_TRUE(saved.open(folder, &stEditorTextServices(), &error)) << error.toStdString();
        EXPECT_EQ(QApplication::allWidgets().size(), widgets);
        EXPECT_EQ(shownNetworks(saved), 0) << "the open makes no scene";
        // Stops before the loop, which looks up each PLC of the IDE by name in the saved project.
        ASSERT_EQ(saved.plcs().size(), ide.plcs.size());
        if (!mainWrite.isEmpty()) {
            ScopedLadderAiBridge bridge;
            // The IDE's editor is written first and the widgets are counted after it, so those its
            // write may create are not charged to the write without a window.
            writeIdeBlock(*ide.findPlc(QStringLiteral("PLC_0")), writtenBlock, mainWrite);
            const int shown = QApplication::allWidgets().size();
            writeSavedBlock(*saved.plc(QStringLiteral("PLC_0")), writtenBlock, mainWrite);
            EXPECT_EQ(QApplication::allWidgets().size(), shown);
            EXPECT_EQ(shownNetworks(saved), 0) << "the write makes no scene";
        }
        for (PLC_Project *plc : ide.plcs) {
            SCOPED_TRACE(plc->name.toStdString());
            SavedPlc *documents = saved.plc(plc->name);
            ASSERT_NE(documents, nullptr);
            // The IDE builds first for each PLC, and the count below is taken after it for the
            // same reason as with the write: only the build from documents must leave the number
            // of widgets as it was.
            const Outcome shown = ideBuild(*plc);
            const int before = QApplication::allWidgets().size();
            const Outcome read = windowFreeBuild(saved, *documents);
            EXPECT_EQ(QApplication::allWidgets().size(), before);
            EXPECT_EQ(shownNetworks(saved), 0) << "the build makes no scene";
            EXPECT_EQ(read.failure, shown.failure);
            EXPECT_EQ(read.il, shown.il);
            // Compared as hexadecimal, so a mismatch in the code words prints as readable text.
            EXPECT_EQ(read.code.toHex(), shown.code.toHex());
            EXPECT_EQ(read.steps, shown.steps);
            EXPECT_EQ(read.calls, shown.calls);
            EXPECT_EQ(read.messages, shown.messages);
            EXPECT_EQ(read.configuration, shown.configuration);
            // The roads are compared with each other above; a test then checks this one outcome
            // for the texts it expects, which by the comparison holds for both.
            built[plc->name] = shown;
        }
        if (!mainWrite.isEmpty())
            expectTheSameSaved(ide, *saved.plc(QStringLiteral("PLC_0")), writtenBlock);
    }

    // The written block saved on each road: by the IDE's save, and with no window into a copy of the folder as the
    // IDE left it. Both give the same User variable frame and the same block files, and the copy opened by the IDE
    // shows the declared user variables and builds the same program.
    void expectTheSameSaved(ProjectMag &ide, SavedPlc &plc, const QString &writtenBlock)
    {
        // A second folder, so that each road saves into its own files and the two can be compared
        // afterwards.
        const QString copy = box.filePath(QStringLiteral("saved")) + QLatin1Char('/');
        // One test runs many cases in the same temporary folder, so a copy left by an earlier case
        // is removed first.
        QDir(copy).removeRecursively();
        ASSERT_TRUE(copyFolderFiles(folder, copy));
        QStringList declared;
        // The names are collected before the save, because a successful save empties the list they
        // come from.
        for (const UserVarSavedRow &row : plc.declaredUserVarRows)
            declared << row.cells.name;
        // The copy's project file before either road has saved. It is the reference for the part
        // of the file that the save without a window must leave as it was.
        QByteArray before;
        ASSERT_TRUE(readFileBytes(copy + QStringLiteral("PRJ/Project.xml"), before));
        SavedBlock *block = savedBlock(plc, writtenBlock);
        ASSERT_NE(block, nullptr);
        QString error;
        // The documents are saved into the copy and the IDE below into the original folder, so
        // neither overwrites what the other has written.
        ASSERT_TRUE(saveLadderWrite(copy, plc, *block, &error)) << error.toStdString();
        EXPECT_TRUE(plc.declaredUserVarRows.empty());
        ASSERT_TRUE(ide.saveProject());
        QByteArray shown;
        QByteArray written;
        // The program file is compared for every kind of block. Function blocks and functions also
        // keep their own variables in two files beside it, and a main program has none of these.
        QStringList files{block->programFile};
        if (block->programType == 3 || block->programType == 4)
            files << writtenBlock + "_var.xml" << writtenBlock + "_var.st";
        for (const QString &file : files) {
            ASSERT_TRUE(readFileBytes(folder + file, shown)) << file.toStdString();
            ASSERT_TRUE(readFileBytes(copy + file, written)) << file.toStdString();
            EXPECT_EQ(written, shown) << file.toStdString();
        }
        // The User variable frame as the IDE saves it; every other byte of the project file as it was.
        ASSERT_TRUE(readFileBytes(folder + QStringLiteral("PRJ/Project.xml"), shown));
        ASSERT_TRUE(readFileBytes(copy + QStringLiteral("PRJ/Project.xml"), written));
        // Finds the frame in the raw bytes and counts its end tag into the span. With the start at
        // 100 and the end tag found at 300, the 18 characters of that tag put the end at 318. A
        // missing end tag gives -1, which the assertion below catches.
        const auto frameSpan = [](const QByteArray &file) {
            const int begin = file.indexOf(R"(<workspace_frame name="PLC_0/User variable">)");
            const int end = file.indexOf("</workspace_frame>", begin);
            return std::make_pair(begin, end < 0 ? -1 : end + int(qstrlen("</workspace_frame>")));
        };
        const auto [shownBegin, shownEnd] = frameSpan(shown);
        const auto [writtenBegin, writtenEnd] = frameSpan(written);
        const auto [beforeBegin, beforeEnd] = frameSpan(before);
        ASSERT_TRUE(shownBegin >= 0 && shownEnd > 0 && writtenBegin >= 0 && writtenEnd > 0 && beforeEnd > 0);
        // The frame alone is compared with the IDE's file. What surrounds it is compared with the
        // bytes from before the save, since the IDE writes the project file as a whole and may
        // change more than the frame.
        EXPECT_EQ(written.mid(writtenBegin, writtenEnd - writtenBegin), shown.mid(shownBegin, shownEnd - shownBegin));
        EXPECT_EQ(written.left(writtenBegin) + written.mid(writtenEnd), before.left(beforeBegin) + before.mid(beforeEnd));
        // Each folder opened again by the IDE builds the same program.
        ProjectMag reopened(static_cast<QWidget *>(nullptr));
        ASSERT_TRUE(reopened.openProject(copy));
        PLC_Project *again = reopened.findPlc(QStringLiteral("PLC_0"));
        ASSERT_NE(again, nullptr);
        auto *frame = dynamic_cast<Var_formForm *>(again->findSimpleFrame(QStringLiteral("User variable")));
        ASSERT_NE(frame, nullptr);
        // Each declared name must be found in the tab meant for declarations, not merely somewhere
        // in the frame.
        for (const QString &name : declared)
            EXPECT_EQ(frame->findUserVarNameOwnerTab(name, QString()), declaredUserVarTabTitle()) << name.toStdString();
        const Outcome fromCopy = ideBuild(*again);
        ProjectMag ideSaved(static_cast<QWidget *>(nullptr));
        ASSERT_TRUE(ideSaved.openProject(folder));
        const Outcome fromIde = ideBuild(*ideSaved.findPlc(QStringLiteral("PLC_0")));
        // Here two builds by the IDE are compared, one for each saved folder, so a difference
        // points at the files written and not at the build.
        EXPECT_EQ(fromCopy.failure, fromIde.failure);
        EXPECT_EQ(fromCopy.il, fromIde.il);
        EXPECT_EQ(fromCopy.configuration, fromIde.configuration);
        // Kept for cases that state what the saved program must hold. A case without a write does
        // not reach this line and leaves the value as it was.
        reopenedIl = fromIde.il;
    }

    // The assistant's write to a ladder block in the IDE's editor, read first as the assistant reads it.
    static void writeIdeBlock(PLC_Project &plc, const QString &path, const QString &write)
    {
        // The main program is reached through the PLC's own frame; any other block, a global one
        // included, is looked up by its path.
        auto *frame = path == plc.name + QStringLiteral("/Main")
                          ? plc.mainFrame()
                          : dynamic_cast<ProgramEditorFrame *>(plc.project->findProgramBlock(path));
        ASSERT_NE(frame, nullptr) << path.toStdString();
        auto *ladder = dynamic_cast<ldeditsForm *>(frame->editor());
        ASSERT_NE(ladder, nullptr);
        // The content read here is handed to the write below as the state the write starts from,
        // so nothing may change the block between the two. The document road does the same.
        const ProgramEditorReadResult read = ladder->program()->aiReadContent(&plc, 1, 0);
        ASSERT_TRUE(read.ok);
        QString error;
        ASSERT_TRUE(ladder->aiWriteContent(&plc, read.content, write, &error, nullptr, nullptr, nullptr))
            << error.toStdString();
    }
    // The same write to the saved block's document, its declarations the saved PLC's user variables or the
    // block's own.
    static void writeSavedBlock(SavedPlc &plc, const QString &path, const QString &write)
    {
        ASSERT_NE(savedBlock(plc, path), nullptr) << path.toStdString();
        // An ST block has no ladder document, so the next assertion ends the helper for it.
        LadderProgram *main = savedBlock(plc, path)->ladder.get();
        ASSERT_NE(main, nullptr);
        const ProgramEditorReadResult read = main->aiReadContent(plc.plc.get(), 1, 0);
        ASSERT_TRUE(read.ok);
        // The host joins the PLC and this one program: the write asks it to place the
        // declarations, so it must be made for the same block that is written and live through the
        // call.
        SavedLadderWriteHost host(plc, *main);
        const LadderWriteResult written = main->applyAssistantWrite(plc.plc.get(), read.content, write, &host);
        ASSERT_TRUE(written.ok) << written.error.toStdString();
    }

    // Removed with everything below it when the fixture is destroyed, so it holds both the project
    // and the copy used for saving.
    QTemporaryDir box;
    QString folder;
    std::map<QString, Outcome> built; // the IDE's, by PLC
    QString reopenedIl;               // PLC_0's, built by the IDE from the folder its save of a write left
    TestBusPlugin plugin; // a fieldbus plug-in whose frames send their section
};

} // namespace

TEST_F(BuildBothWays, TheSavedFixtureWithTwoPlcsBuildsTheSameProgram)
{
    // Works on a copy, so the open and the builds have a folder of their own.
    ASSERT_TRUE(copyFolderFiles(kFixture, folder));
    expectTheSameBothWays();
    EXPECT_EQ(built["Plc1"].failure, QString());
    // Both roads could agree on an empty program; looking for a known output shows that the PLC's
    // logic was really built.
    EXPECT_TRUE(built["Plc1"].il.contains("OUT Y1")) << built["Plc1"].il.toStdString();
}

// Each project made and saved by the IDE, then built both ways.
TEST_F(BuildBothWays, ProjectsTheIdeSavedBuildTheSameProgram)
{
    // One project and what its build must give. The make function fills PLC_0 in a new project;
    // the optional steps then change the reopened project, the saved file or, on both roads, the
    // opened block. The remaining fields are texts looked for in the IDE's outcome, which has
    // already been compared with the other road.
    struct Case
    {
        const char *name;
        std::function<void(PLC_Project &)> make;
        // This list also states the expected result: with any text in it the build must succeed,
        // and empty it must fail. A case that should succeed therefore needs at least one entry.
        QStringList inIl; // what the IDE's IL holds; none for a build that fails
        // Then in the project opened again, the blocks made above read from their files.
        std::function<void(PLC_Project &)> thenMake = {};
        QString inMessages = {}; // what one of the IDE's build messages says
        // Texts that must be absent, such as a program nothing assigns or a variable name that
        // should have become an address.
        QStringList notInIl = {};
        // Then in the saved file, PLC_0's hardware element edited by hand.
        std::function<void(QDomElement &)> editHardware = {};
        QStringList inConfiguration = {}; // what the IDE's program configuration holds
        QString notInMessages = {};       // what none of the IDE's build messages says
        QString mainWrite = {};           // the assistant's write to the main program on each road, before the builds
        QString writtenBlock = QStringLiteral("PLC_0/Main"); // the ladder block it writes
        QStringList inReopenedIl = {}; // what the IL holds that the IDE builds from the folder saved after the write
    };
    // The fields are given by position, so an empty pair of braces stands for each one passed
    // over. A case that only checks the configuration has four of them between the IL texts and
    // its own entry.
    const Case cases[] = {
        {"a ladder main of two networks",
         [](PLC_Project &plc) {
             rung(plc.mainFrame(), 1, {contact(0, "X0"), coil(1, "Y0")});
             rung(plc.mainFrame(), 2, {contact(0, "X1"), coil(1, "M5")});
         },
         {"OUT M5"}},
        {"a ladder main calling two ladder sub-programs",
         [](PLC_Project &plc) {
             // Motor is made before Pump but called after it, so the order of making and the order
             // of calling differ and both roads have to settle on the same order of blocks.
             ProgramEditorFrame *motor = newBlock(plc.getSubPrograms(), "Motor", 0);
             rung(motor, 1, {contact(0, "X2"), coil(1, "Y2")});
             ProgramEditorFrame *pump = newBlock(plc.getSubPrograms(), "Pump", 0);
             rung(pump, 1, {contact(0, "X3"), coil(1, "Y3")});
             rung(plc.mainFrame(), 1, {contact(0, "X0"), subroutineCall(pump->fullPath(true))});
             rung(plc.mainFrame(), 2, {contact(0, "X1"), subroutineCall(motor->fullPath(true))});
         },
         {"PLC_0/SUB/Motor", "PLC_0/SUB/Pump", "SRET"}},
        {"a call of a sub-program that is gone",
         [](PLC_Project &plc) {
             // The path is formed as a sub-program's would be, but no such block is made, so the
             // failure comes from the lookup during the build.
             rung(plc.mainFrame(), 1, {contact(0, "X0"), subroutineCall(plc.name + "/SUB/Gone")});
         },
         {},
         {},
         "Can't find the PLC_0/SUB/Gone library? Is it undefined"},
        {"a network that does not compile beside one that does",
         [](PLC_Project &plc) {
             // The first network is complete and the second ends in no output. One failing network
             // is enough to fail the build, although the other compiles.
             rung(plc.mainFrame(), 1, {contact(0, "X0"), coil(1, "Y0")});
             rung(plc.mainFrame(), 2, {contact(0, "X1")});
         },
         {}},
        {"a ladder main calling an ST function block twice and an ST function",
         [](PLC_Project &plc) {
             // The two calls of Scale use instances s1 and s2 with registers from D10 and from
             // D20. The block counts in n, a variable of the instance, so the calls must not share
             // one instance.
             newBlock(plc.getFBs(), "Scale", 1)
                 ->setProgramLines({"FUNCTION_BLOCK Scale", "VAR_INPUT", "    a : INT;", "END_VAR", "VAR_OUTPUT",
                                    "    b : INT;", "END_VAR", "VAR", "    n : INT;", "END_VAR", "", "n := n + 1;",
                                    "b := a * 2 + n;", "END_FUNCTION_BLOCK"});
             newBlock(plc.getFCs(), "Twice", 1)
                 ->setProgramLines({"FUNCTION Twice : INT", "VAR_INPUT", "    x : INT;", "END_VAR", "",
                                    "Twice := x * 2;", "END_FUNCTION"});
         },
         {"PLC_0/FB/Scale", "PLC_0/FC/Twice", "FBRET"},
         mainCalls({{1, 0, "PLC_0/FB/Scale", "s1", 10},
                    {2, 0, "PLC_0/FB/Scale", "s2", 20},
                    {3, 1, "PLC_0/FC/Twice", "", 30}})},
        {"a ladder main giving an ST block's pointer inputs the addresses of a user variable and a register",
         [](PLC_Project &plc) {
             // The user variable lies at D100, so passing it to a pointer input must give the
             // address of D100. The name itself must not appear in the IL.
             typeUserVariables(plc, "User Variables 1", {{"Level", "INT", "D100"}});
             newBlock(plc.getFBs(), "Aim", 1)
                 ->setProgramLines({"FUNCTION_BLOCK Aim", "VAR_INPUT", "    p : POINTER TO INT;",
                                    "    q : POINTER TO INT;", "END_VAR", "VAR_OUTPUT", "    b : INT;", "END_VAR", "",
                                    "b := p^ * 2 + 1;", "q^ := 77;", "END_FUNCTION_BLOCK"});
         },
         {"ADR D100 SD", "ADR D200 SD", "PLC_0/FB/Aim"},
         [](PLC_Project &plc) {
             const userfunbase *block = plc.project->findProgramBlock(QStringLiteral("PLC_0/FB/Aim"));
             ASSERT_NE(block, nullptr);
             auto *box = static_cast<CallBoxCell *>(blockCall(0, block, "a1", 0, "D"));
             // Replaces the registers bound by the helper. The operands go to p, q and b in that
             // order: a variable by name, a register through ADR and a plain output register.
             box->setAllArgs({QStringLiteral("Level"), QStringLiteral("ADR(D200)"), QStringLiteral("D1")});
             rung(plc.mainFrame(), 1, {contact(0, "X0"), box});
         },
         {},
         {"Level"}},
        {"a ladder main calling a global ST function block and a global ladder sub-program",
         [](PLC_Project &plc) {
             // Made in the project's global managers, not the PLC's, so their paths start with
             // GLOBAL and the saved project holds them apart from the PLC's own blocks.
             newBlock(plc.project->globalFBs, "Limit", 1)
                 ->setProgramLines({"FUNCTION_BLOCK Limit", "VAR_INPUT", "    v : INT;", "END_VAR", "VAR_OUTPUT",
                                    "    w : INT;", "END_VAR", "", "w := MIN(v, 100);", "END_FUNCTION_BLOCK"});
             ProgramEditorFrame *shared = newBlock(plc.project->globalSubs, "Shared", 0);
             rung(shared, 1, {contact(0, "X7"), coil(1, "Y7")});
             // Network 4 is used here because the call of Limit is put into network 1 only after
             // the project has been saved and opened again.
             rung(plc.mainFrame(), 4, {contact(0, "X3"), subroutineCall(shared->fullPath(true))});
         },
         {"GLOBAL/FB/Limit", "GLOBAL/SUB/Shared", "OUT Y7"},
         mainCalls({{1, 0, "GLOBAL/FB/Limit", "l1", 40}})},
        {"an ST function block calling another and a function",
         [](PLC_Project &plc) {
             // The main program calls only Outer. Inner is reached through the instance declared
             // in it and Twice through an expression, so both get into the program by way of calls
             // found in ST text.
             newBlock(plc.getFBs(), "Inner", 1)
                 ->setProgramLines({"FUNCTION_BLOCK Inner", "VAR_INPUT", "    i : INT;", "END_VAR", "VAR_OUTPUT",
                                    "    o : INT;", "END_VAR", "", "o := i + 1;", "END_FUNCTION_BLOCK"});
             newBlock(plc.getFCs(), "Twice", 1)
                 ->setProgramLines({"FUNCTION Twice : INT", "VAR_INPUT", "    x : INT;", "END_VAR", "",
                                    "Twice := x * 2;", "END_FUNCTION"});
             newBlock(plc.getFBs(), "Outer", 1)
                 ->setProgramLines({"FUNCTION_BLOCK Outer", "VAR_INPUT", "    a : INT;", "END_VAR", "VAR_OUTPUT",
                                    "    b : INT;", "END_VAR", "VAR", "    first : Inner;", "END_VAR", "",
                                    "first(i := a);", "b := Twice(first.o);", "END_FUNCTION_BLOCK"});
         },
         {"PLC_0/FB/Outer", "PLC_0/FB/Inner", "PLC_0/FC/Twice"},
         mainCalls({{1, 0, "PLC_0/FB/Outer", "o1", 50}})},
        {"two ST function blocks that call each other",
         [](PLC_Project &plc) {
             // Each block declares an instance of the other, so the nesting has no end. The
             // expected message names the whole circle, from Ping through Pong and back to Ping.
             newBlock(plc.getFBs(), "Ping", 1)
                 ->setProgramLines({"FUNCTION_BLOCK Ping", "VAR_INPUT", "    a : INT;", "END_VAR", "VAR",
                                    "    other : Pong;", "END_VAR", "", "other(a := a);", "END_FUNCTION_BLOCK"});
             newBlock(plc.getFBs(), "Pong", 1)
                 ->setProgramLines({"FUNCTION_BLOCK Pong", "VAR_INPUT", "    a : INT;", "END_VAR", "VAR",
                                    "    other : Ping;", "END_VAR", "", "other(a := a);", "END_FUNCTION_BLOCK"});
         },
         {},
         mainCalls({{1, 0, "PLC_0/FB/Ping", "p1", 60}}),
         "Recursive function block or function call is not allowed: Ping > Pong > Ping"},
        {"a ladder main calling a ladder function block",
         [](PLC_Project &plc) {
             ProgramEditorFrame *valve = newBlock(plc.getFBs(), "Valve", 0);
             std::vector<PLC_VAR_PTR> pins;
             // The number is the pin's kind: 0 for the one the rung reads and 1 for the one its
             // coil sets.
             for (const auto &[name, kind] : {std::pair{"open", 0}, std::pair{"shut", 1}}) {
                 auto pin = std::make_shared<PLC_Var>(&plc, QString::fromLatin1(name), PLC_DataType(PLC_TypeKind::Bool));
                 pin->setKind(kind);
                 pins.push_back(pin);
             }
             valve->setVariables(pins);
             // The operands are the names of the block's own pins, so its variables are set before
             // the rung is put in. The call later binds the two BOOL pins to M80 and M81.
             rung(valve, 1, {contact(0, "open"), coil(1, "shut")});
         },
         {"PLC_0/FB/Valve", "FBRET"},
         mainCalls({{1, 0, "PLC_0/FB/Valve", "v1", 80, "M"}})},
        {"interrupt programs the hardware configuration assigns: enabled rows' edges, a counter, a shadow",
         [](PLC_Project &plc) {
             rung(plc.mainFrame(), 1, {contact(0, "X0"), coil(1, "Y0")});
             // The programs get the numbers 16 to 20. Off is named only on a row that is not
             // enabled and Idle nowhere, so both and their outputs Y7 and Y10 must be absent from
             // the IL.
             interruptPrograms(plc, {{"Rise", "Y4"}, {"Fall", "Y5"}, {"Count", "Y6"}, {"Off", "Y7"}, {"Idle", "Y10"}});
             // The PLC's shadow of a global interrupt program, with a number of its own.
             rung(newBlock(plc.project->globalInterrupts, "Watch", 0), 1, {contact(0, "SM0"), coil(1, "Y11")});
             Shadow *shadow = plc.ensureShadowManager()->addShadow("GLOBAL/IRQC/Watch");
             ASSERT_NE(shadow, nullptr);
             // The shadow's number, not that of the global program, is what the IL must show: the
             // expected line begins with I30.
             shadow->setIrqId(30);
             Hardwareconfig *hardware = hardwareOf(plc);
             ASSERT_NE(hardware, nullptr);
             InterruptConfigForm *interrupts = hardware->newInterrupt();
             ASSERT_GE(interrupts->rows().size(), 2);
             InterruptCtrl *x0 = interrupts->rows().at(0);
             x0->enableBox->setChecked(true);
             // In this selection both programs of the row are used, as the IL expected below holds
             // Rise as well as Fall.
             x0->edgeBox->setCurrentIndex(2);
             x0->risingBox->setCurrentText("Rise");
             x0->fallingBox->setCurrentText("Fall");
             // A row that is not enabled assigns nothing.
             interrupts->rows().at(1)->risingBox->setCurrentText("Off");
             ASSERT_GE(interrupts->rows().size(), 3);
             InterruptCtrl *x2 = interrupts->rows().at(2);
             x2->enableBox->setChecked(true);
             x2->risingBox->setCurrentText("Watch");
             HSCForm *counter = hardware->addHSConfig("Hsc1", "");
             ASSERT_NE(counter->page(), nullptr);
             counter->page()->inqr_id->setCurrentText("Count");
             // Checks the setup before the save: four programs are referenced, the counter's first
             // and then those of the enabled rows. The program chosen on the disabled row is not
             // among them.
             ASSERT_EQ(hardware->referencedHandlerPrograms(), QStringList({"Count", "Rise", "Fall", "Watch"}));
         },
         {"@PLC_0/IRQC/Rise\r", "@PLC_0/IRQC/Fall\r", "@PLC_0/IRQC/Count\r", "I30@PLC_0/IRQC_SHANDOW/Watch\r",
          "OUT Y4", "OUT Y5", "OUT Y6", "OUT Y11", "IRET"},
         {},
         {},
         {"PLC_0/IRQC/Off", "PLC_0/IRQC/Idle", "OUT Y7", "OUT Y10"}},
        {"an axis of the hardware configuration that starts above its maximum velocity",
         [](PLC_Project &plc) {
             rung(plc.mainFrame(), 1, {contact(0, "X0"), coil(1, "Y0")});
             Hardwareconfig *hardware = hardwareOf(plc);
             ASSERT_NE(hardware, nullptr);
             HSPulseForm *axis = hardware->addHighPulseConfig("Axis1", "Feed");
             ASSERT_NE(axis->hardwarePage(), nullptr);
             // The start of 250.5 lies above the maximum of 10, and that one axis fails the build.
             axis->hardwarePage()->max_verlocity->setValue(10);
             axis->hardwarePage()->start_velociy->setValue(250.5);
             // A second axis within its range, on pins of its own, is not named.
             HSPulseForm *second = hardware->addHighPulseConfig("Axis2", "");
             hardware->moveToFreePins(second->pinCombos());
             // Start and maximum are both 400: only a start above the maximum is refused, so equal
             // values pass.
             second->hardwarePage()->max_verlocity->setValue(400);
             second->hardwarePage()->start_velociy->setValue(400);
         },
         {},
         {},
         "the start velocity 250.5 is above the maximum velocity 10"},
        {"axis velocities edited by hand beyond the range their fields take",
         [](PLC_Project &plc) {
             // The axes are saved with valid values first; the edit of the file then puts in
             // numbers the fields would not take from a user.
             rung(plc.mainFrame(), 1, {contact(0, "X0"), coil(1, "Y0")});
             Hardwareconfig *hardware = hardwareOf(plc);
             ASSERT_NE(hardware, nullptr);
             hardware->addHighPulseConfig("Axis1", "Feed");
             HSPulseForm *second = hardware->addHighPulseConfig("Axis2", "");
             hardware->moveToFreePins(second->pinCombos());
         },
         {"OUT Y0"},
         {},
         {},
         {},
         [](QDomElement &hardware) {
             // As saved, each axis starts above its maximum; as the fields take them it does not.
             QDomElement first = hardware.firstChildElement("HSPulse").firstChildElement("highpause_item");
             // Read as they stand, 250000 is above 150000 and the build would fail. The case
             // expects it to succeed, so both roads have to bring the values into the fields'
             // range before they compare them.
             setSavedField(first, "HSPulseHWConfForm", "start_velociy", "250000");
             setSavedField(first, "HSPulseHWConfForm", "max_verlocity", "150000");
             QDomElement second = first.nextSiblingElement("highpause_item");
             setSavedField(second, "HSPulseHWConfForm", "start_velociy", "0");
             // The same at the low end: 0 is above -5 as written, but not once the maximum has
             // been brought into its range.
             setSavedField(second, "HSPulseHWConfForm", "max_verlocity", "-5");
         }},
        {"Modbus masters and slaves, whose frames send their sections with the program",
         [](PLC_Project &plc) {
             // The sections are expected as one unbroken text with the slave's between the two
             // masters'. That is not the order in which the nodes are added here, so the case
             // fixes the order in which they are sent.
             rung(plc.mainFrame(), 1, {contact(0, "X0"), coil(1, "Y0")});
             ModbusNodeManager *masters = plc.addModbus(true, true);
             ASSERT_NE(masters, nullptr);
             masters->addNode(true);
             masters->addNode(false);
             ModbusNodeManager *slaves = plc.addModbus(false, true);
             ASSERT_NE(slaves, nullptr);
             slaves->addNode(false);
         },
         {"OUT Y0"},
         {},
         {},
         {},
         {},
         {"<HARD/><HMI/><MBMASTER/><MBSLAVE/><MTMASTER/>"}},
        {"a Modbus TCP master whose rows each hold a cell its rules refuse",
         [](PLC_Project &plc) {
             using namespace ModbusColumn;
             rung(plc.mainFrame(), 1, {contact(0, "X0"), coil(1, "Y0")});
             // The first ten rows break one cell each: a three-part address, port 0, slave 300,
             // register 0, quantity 500, a mapping past the registers, a long timeout, a status in
             // M, an input as trigger condition and 70000 where 65535 is the most. Row 11 keeps to
             // the rules, and row 12 has no mapping. The expected text covers rows 6 to 10 as one
             // run, which also checks their order.
             typeCommands(plc, true,
                          {{3, {{Ip, "10.0.1"}, {Quantity, "2"}, {Mapping, "D100"}}},
                           {3, {{Ip, "10.0.0.2"}, {Port, "0"}, {Mapping, "D200"}}},
                           {3, {{SlaveId, "300"}, {Mapping, "D300"}}},
                           {3, {{SlaveRegister, "0"}, {Mapping, "D400"}}},
                           {3, {{Quantity, "500"}, {Mapping, "D500"}}},
                           {16, {{Quantity, "4"}, {Mapping, "D99999"}}},
                           {3, {{Timeout, "100000"}, {Mapping, "D600"}}},
                           {1, {{Status, "M1"}, {Mapping, "D700"}}},
                           {3, {{TriggerCondition, "X1"}, {Mapping, "D800"}}, 1},
                           {3, {{TriggerCondition, "70000"}, {Mapping, "D900"}}},
                           {3, {{Ip, "10.0.0.9"}, {SlaveRegister, "1"}, {Quantity, "8"}, {Mapping, "D1000"},
                                {Status, "D1100"}}},
                           {3, {{Ip, "10.0.0.9"}, {Quantity, "8"}}}});
         },
         {},
         {},
         "PLC_0/MB TCP Master | Error:row 6, Mapping Address: \"D99999\" is not valid\n"
         "PLC_0 | PLC_0/MB TCP Master | Error:row 7, Timeout(ms): \"100000\" is not valid\n"
         "PLC_0 | PLC_0/MB TCP Master | Error:row 8, Status: \"M1\" is not valid\n"
         "PLC_0 | PLC_0/MB TCP Master | Error:row 9, Trigger Condition: \"X1\" is not valid\n"
         "PLC_0 | PLC_0/MB TCP Master | Error:row 10, Trigger Condition: \"70000\" is not valid: 0-65535"},
        {"a Modbus RTU master and a TCP master with refused cells, reported frame by frame",
         [](PLC_Project &plc) {
             using namespace ModbusColumn;
             rung(plc.mainFrame(), 1, {contact(0, "X0"), coil(1, "Y0")});
             // Taken from the PLC's own number of D registers. With 8000 of them this is D7995,
             // and the ten registers of row 2 would run to D8004, past the last one, D7999.
             const QString pastTheTop = QStringLiteral("D%1").arg(plc.dLength() - 5);
             typeCommands(plc, false,
                          {{3, {{SlaveId, "0"}, {Mapping, "D2000"}}},
                           {3, {{Quantity, "10"}, {Mapping, pastTheTop}}},
                           {3, {{Quantity, "201"}, {Mapping, "D2100"}}},
                           {3, {{SlaveRegister, "70000"}, {Mapping, "D2200"}}},
                           {3, {{Timeout, "-1"}, {Mapping, "D2300"}}}});
             // Port 65536 is one above the largest port. This master is typed second, and its
             // message must follow the last one of the RTU master.
             typeCommands(plc, true, {{3, {{Port, "65536"}, {Mapping, "D2400"}}}});
         },
         {},
         {},
         "PLC_0 | PLC_0/MB COM Master | Error:row 5, Timeout(ms): \"-1\" is not valid\n"
         "PLC_0 | PLC_0/MB TCP Master | Error:row 1, Port: \"65536\" is not valid"},
        {"Modbus RTU and TCP masters whose rows the load settles into good ones",
         [](PLC_Project &plc) {
             using namespace ModbusColumn;
             rung(plc.mainFrame(), 1, {contact(0, "X0"), coil(1, "Y0")});
             // A single coil's quantity reads as 1, a hexadecimal register as its decimal, a mapping as the
             // registers it spans; a row without a mapping is not checked.
             typeCommands(plc, false,
                          {{5, {{Quantity, "3"}, {Mapping, "D3000"}}, 4},
                           {3, {{SlaveRegister, "H10"}, {Quantity, "4"}, {Mapping, "d3100"}, {Status, "D3200"}}},
                           {3, {{SlaveId, "0"}, {Timeout, "x"}}}});
             // The spaces around D3300 are part of the test. In the second row 200 registers are
             // asked for while the mapping names only two, and the load is expected to settle that
             // as well.
             typeCommands(plc, true,
                          {{16, {{Ip, "10.0.0.2"}, {Port, "1502"}, {Quantity, "2"}, {Mapping, " D3300 "}, {TriggerCondition, "M10"}}, 2},
                           {4, {{Ip, "10.0.0.3"}, {Quantity, "200"}, {Mapping, "D3400..D3401"}}, 5}});
         },
         {"OUT Y0"},
         {},
         {},
         {},
         {},
         {"<MBMASTER/>", "<MTMASTER/>"}},
        {"Modbus masters' rows edited by hand, read as the frames' open reads them",
         [](PLC_Project &plc) {
             using namespace ModbusColumn;
             rung(plc.mainFrame(), 1, {contact(0, "X0"), coil(1, "Y0")});
             // The rows are valid when saved and serve as places for the edits below: rows 0 to 3
             // of the TCP master and rows 0 and 1 of the RTU master.
             typeCommands(plc, true,
                          {{3, {{Mapping, "D100"}}}, {3, {{Mapping, "D200"}}}, {3, {{Mapping, "D300"}}},
                           {3, {{Mapping, "D400"}}}});
             typeCommands(plc, false, {{3, {{Mapping, "D500"}}}, {3, {{Mapping, "D600"}}}});
         },
         {},
         {},
         "PLC_0 | PLC_0/MB TCP Master | Error:row 1, Mapping Address: \"D7999..D8000\" is not valid",
         {},
         [](QDomElement &hardware) {
             // A mapping spans its words, here past the last D register; a function not in the list reads
             // as the first; the status, mapping and trigger address are cut to their cells.
             editSavedCommand(hardware, "Modbus_Tcp", 0, {{"FUN_CODE", "3"}, {"QUANTITY", "2"}, {"MAP", "D7999"}});
             // The texts are longer than their cells or end in characters that do not belong
             // there, so a road that did not cut them the same way would report something else.
             editSavedCommand(hardware, "Modbus_Tcp", 1,
                              {{"FUN_CODE", "99"}, {"MAP", "D200" + QString(40, ' ')}, {"STE", "D300x9"}});
             // A read function has no change trigger: its period is checked.
             editSavedCommand(hardware, "Modbus_Tcp", 2,
                              {{"REG", "H0"}, {"TRIG_MODE", "4"}, {"TRIG_COND", "x"}});
             editSavedCommand(hardware, "Modbus_Tcp", 3,
                              {{"FUN_CODE", "6"}, {"QUANTITY", "9"}, {"TRIG_MODE", "9"}, {"TRIG_COND", "100"}});
             editSavedCommand(hardware, "Modbus_COM", 0, {{"MAP", "X" + QString(40, '5')}, {"ID", "248"}});
             // Only the message for the first TCP row is stated in the case. For the other edited
             // rows it is enough that both roads give the same messages.
             editSavedCommand(hardware, "Modbus_COM", 1,
                              {{"TRIG_MODE", "2"}, {"TRIG_COND", "S1" + QString(40, '0')}, {"COM_ID", "com9"}});
         }},
        {"Modbus masters whose rows claim registers another row or master holds, bound as the IDE's open binds them",
         [](PLC_Project &plc) {
             using namespace ModbusColumn;
             rung(plc.mainFrame(), 1, {contact(0, "X0"), coil(1, "Y0")});
             // The COM master typed first: the open binds the TCP master's rows first all the same. A status
             // may fall on its own row's mapping; a row without a mapping holds its status unreported.
             typeCommands(plc, false,
                          {{3, {{Quantity, "4"}, {Mapping, "D108"}}},
                           {3, {{Mapping, "D150"}, {Status, "D150"}}},
                           {1, {{Quantity, "20"}, {Mapping, "D120"}}}});
             // The TCP rows come first: row 1 holds D100 to D109, so row 2 at D105 is refused, and
             // row 3 holds only its status at D121. Of the COM rows, the first wants D108 to D111
             // and meets D100 to D109. The third reads 20 coils, which fill two words, D120 and
             // D121, and meets that status.
             typeCommands(plc, true,
                          {{3, {{Quantity, "10"}, {Mapping, "D100"}}},
                           {16, {{Quantity, "2"}, {Mapping, "D105"}}},
                           {3, {{Status, "D121"}}}});
         },
         {},
         {},
         "PLC_0 | PLC_0/MB COM Master | Error:row 3, Mapping Address: \"D0120..D0121\" is not valid: the address is "
         "already bound to other address (D121 of MB TCP Master row 3, Status)"},
        {"Modbus masters whose rows' registers touch but do not overlap, beside slaves, which hold no register",
         [](PLC_Project &plc) {
             using namespace ModbusColumn;
             rung(plc.mainFrame(), 1, {contact(0, "X0"), coil(1, "Y0")});
             ModbusNodeManager *slaves = plc.addModbus(false, true);
             ASSERT_NE(slaves, nullptr);
             slaves->addNode(true);
             slaves->addNode(false);
             // Together the two masters fill D95 to D114 with no gap and no register used twice:
             // D95, D96 to D99, D100 to D109, D110, D111 to D112, D113 and D114. Sixteen coils fit
             // into the one word D114. An end counted one too far would report a conflict here.
             typeCommands(plc, true,
                          {{3, {{Quantity, "10"}, {Mapping, "D100"}, {Status, "D110"}}},
                           {16, {{Quantity, "2"}, {Mapping, "D111"}}}});
             typeCommands(plc, false,
                          {{3, {{Quantity, "4"}, {Mapping, "D96"}, {Status, "D95"}}},
                           {1, {{Quantity, "16"}, {Mapping, "D114"}, {Status, "D113"}}}});
         },
         {"OUT Y0"},
         {},
         {},
         {},
         {},
         {"<MBMASTER/>", "<MTMASTER/>"},
         "already bound"},
        {"a Modbus master's frame opened again from a second saved Modbus element, its rows bound again",
         [](PLC_Project &plc) {
             using namespace ModbusColumn;
             rung(plc.mainFrame(), 1, {contact(0, "X0"), coil(1, "Y0")});
             // At the first load the TCP master holds D100 to D109 and D300. The COM master's
             // first row, D105 to D106, is refused and its second holds D150. The second load
             // moves the TCP rows to D200 to D209 and to D150, which the COM master holds by then.
             typeCommands(plc, true, {{3, {{Quantity, "10"}, {Mapping, "D100"}}}, {3, {{Mapping, "D300"}}}});
             typeCommands(plc, false, {{3, {{Quantity, "2"}, {Mapping, "D105"}}}, {3, {{Mapping, "D150"}}}});
         },
         {},
         {},
         "PLC_0 | PLC_0/MB TCP Master | Error:row 2, Mapping Address: \"D0150\" is not valid: the address is already "
         "bound to other address (D150 of MB COM Master row 2, Mapping Address)",
         {},
         [](QDomElement &hardware) {
             // The TCP master's rows move on: the COM master's row refused by the first ones stays refused.
             repeatSavedMaster(hardware, "Modbus_Tcp", {{0, {{"MAP", "D0200..D0209"}}}, {1, {{"MAP", "D0150"}}}});
         }},
        {"a plug-in's frame, which sends its section with the program",
         [](PLC_Project &plc) {
             rung(plc.mainFrame(), 1, {contact(0, "X0"), coil(1, "Y0")});
             // The key is that of the test plug-in registered in SetUp. The configuration must
             // carry the plug-in's section after the standard ones.
             ASSERT_TRUE(plc.addPluginFrameByKey("K"));
         },
         {"OUT Y0"},
         {},
         {},
         {},
         {},
         {"<HARD/><HMI/><KBUS/>"}},
        {"interrupt rows edited by hand past the inputs the CPU has",
         [](PLC_Project &plc) {
             rung(plc.mainFrame(), 1, {contact(0, "X0"), coil(1, "Y0")});
             interruptPrograms(plc, {{"Rise", "Y4"}, {"Late", "Y5"}});
             Hardwareconfig *hardware = hardwareOf(plc);
             ASSERT_NE(hardware, nullptr);
             InterruptConfigForm *interrupts = hardware->newInterrupt();
             ASSERT_FALSE(interrupts->rows().isEmpty());
             // The last row belongs to the last input the CPU offers and is still valid, so its
             // program has to be in the IL.
             interrupts->rows().last()->enableBox->setChecked(true);
             interrupts->rows().last()->risingBox->setCurrentText("Rise");
         },
         {"@PLC_0/IRQC/Rise\r", "OUT Y4"},
         {},
         {},
         {"PLC_0/IRQC/Late", "OUT Y5"},
         [](QDomElement &hardware) {
             QDomElement rows = hardware.firstChildElement("interrupte_config");
             // A copy of the last row is appended behind it, one row more than the CPU has inputs.
             // The program Late is named only there and must therefore not be built.
             QDomElement late = rows.lastChildElement("inqr_ctrl").cloneNode().toElement();
             late.setAttribute("srcup", "Late");
             rows.appendChild(late);
         }},
        {"a ladder main and an ST function block reading user variables of two tabs",
         [](PLC_Project &plc) {
             // Wide is a DINT at D300 and takes D300 and D301, where Near already lies. The
             // overlap is reported, yet the case expects IL, so it does not stop the build.
             typeUserVariables(plc, "Machine",
                               {{"Start", "BOOL", "M10"},
                                {"Speed", "INT", "D100", "7", true},
                                {"Offset", "INT", "D101", "3"},
                                {"Wide", "DINT", "D300"},
                                {"Near", "INT", "D301"}});
             typeUserVariables(plc, "Recipe", {{"Target", "DINT", "D200", "100000", true}, {"Ready", "BOOL", "M11"}});
             // Contact and coil name variables from different tabs, and the IL must hold their
             // addresses M10 and M11. Network 1 is left for the call of Adder.
             rung(plc.mainFrame(), 2, {contact(0, "Start"), coil(1, "Ready")});
             newBlock(plc.getFBs(), "Adder", 1)
                 ->setProgramLines({"FUNCTION_BLOCK Adder", "VAR_INPUT", "    a : INT;", "END_VAR", "VAR_OUTPUT",
                                    "    b : INT;", "END_VAR", "", "b := a + Offset + Speed;", "END_FUNCTION_BLOCK"});
         },
         {"PLC_0/FB/Adder", "M10", "M11", "D101", "D100"},
         mainCalls({{1, 0, "PLC_0/FB/Adder", "a1", 20}}),
         "Address conflict: 'Wide' (D300..D301) in tab 'Machine' overlaps 'Near' (D301) in tab 'Machine'"},
        {"user variables the audit refuses: one without an address, a name in two tabs",
         [](PLC_Project &plc) {
             // Spare is given no address, and "start" in the second tab differs from "Start" only
             // in its letter case. The expected message shows that names are compared without
             // regard to case and across tabs.
             typeUserVariables(plc, "Machine", {{"Start", "BOOL", "M10"}, {"Spare", "INT", ""}});
             typeUserVariables(plc, "Spares", {{"start", "BOOL", "M12"}});
             rung(plc.mainFrame(), 1, {contact(0, "Start"), coil(1, "Y0")});
         },
         {},
         {},
         "Variable name 'start' in tab 'Spares' is duplicated (also defined in tab 'Machine')"},
        {"an ST function block using a user structure, and a user variable of it",
         [](PLC_Project &plc) {
             auto *structs = dynamic_cast<UserTypeForm *>(plc.project->structForm);
             ASSERT_NE(structs, nullptr);
             // The type has to exist before the variable Home and the block Mover can name it. The
             // window-free road must then read it from the project's files by itself.
             ASSERT_TRUE(structs->importTypesFromStText(
                 "TYPE\nPoint : STRUCT\n    x : INT;\n    y : INT;\nEND_STRUCT\nEND_TYPE\n"));
             typeUserVariables(plc, "Machine", {{"Home", "Point", "D400"}});
             newBlock(plc.getFBs(), "Mover", 1)
                 ->setProgramLines({"FUNCTION_BLOCK Mover", "VAR_INPUT", "    a : INT;", "END_VAR", "VAR_OUTPUT",
                                    "    b : INT;", "END_VAR", "VAR", "    p : Point;", "END_VAR", "", "p.x := a;",
                                    "p.y := Home.y;", "b := p.x + p.y;", "END_FUNCTION_BLOCK"});
         },
         {"PLC_0/FB/Mover", "LEA D400 K16"},
         mainCalls({{1, 0, "PLC_0/FB/Mover", "m1", 20}})},
        {"a ladder main calling a ladder function block kept on its declaration text",
         [](PLC_Project &plc) {
             ProgramEditorFrame *gate = newBlock(plc.getFBs(), "Gate", 0);
             auto *editor = dynamic_cast<ldeditsForm *>(gate->editor());
             ASSERT_NE(editor, nullptr);
             auto *panel = dynamic_cast<LadderVarPanelForm *>(editor->varEditForm());
             ASSERT_NE(panel, nullptr);
             // The interface is given as text instead of a list of variables, so both roads have
             // to derive the pins from it before the call of Gate can be bound to M90 and M91.
             panel->setDeclarationText("VAR_INPUT\n    open : BOOL;\nEND_VAR\nVAR_OUTPUT\n    shut : BOOL;\nEND_VAR\n");
             rung(gate, 1, {contact(0, "open"), coil(1, "shut")});
         },
         {"PLC_0/FB/Gate", "FBRET"},
         mainCalls({{1, 0, "PLC_0/FB/Gate", "g1", 90, "M"}})},
        {"an ST function block counting with a system counter in DINT",
         [](PLC_Project &plc) {
             // The counter's PV and CV are bound to a DINT, and no overload is named: the operands
             // alone have to decide the width.
             newBlock(plc.getFBs(), "Tally", 1)
                 ->setProgramLines({"FUNCTION_BLOCK Tally", "VAR_INPUT", "    a : INT;", "END_VAR", "VAR_OUTPUT",
                                    "    b : INT;", "END_VAR", "VAR", "    c : CTU;", "    d : DINT;", "END_VAR", "",
                                    "c(CU := a > 0, R := FALSE, PV := d, CV => d);", "b := a;",
                                    "END_FUNCTION_BLOCK"});
         },
         {"PLC_0/FB/Tally", "CTU@"},
         mainCalls({{1, 0, "PLC_0/FB/Tally", "t1", 20}})},
        {"a ladder main calling a system counter in its DINT overload",
         [](PLC_Project &plc) {
             // The overload is named outright. D0 and D2 leave room for two words each, since a
             // DINT at D0 also takes D1. The configuration must list the counter under the name of
             // its DINT form.
             rung(plc.mainFrame(), 1,
                  {contact(0, "X0"), libraryCall("CTU", "k1", {"M0", "M1", "D0", "M2", "D2"}, "CTU_DINT")});
         },
         {"CTU@"},
         {},
         {},
         {},
         {},
         {"<FB Name=\"CTU_DINT\""}},
        {"a ladder main and an ST function block using constants of the Define Variables frame",
         [](PLC_Project &plc) {
             // 70000 does not fit into 16 bits, so Big is used in a 32-bit comparison and assigned
             // to a DINT. The second call puts Pick and Gain into another tab, and the blocks use
             // constants from both.
             defineConstants(plc, {{"Limit", "100"}, {"Big", "70000"}});
             defineConstants(plc, {{"Pick", "2"}, {"Gain", "2.5"}});
             // The IL must show the numbers in place of the names: MOV 100 here and 70000 in the
             // comparison of the next network.
             rung(plc.mainFrame(), 2, {contact(0, "X1"), ladderBox<InstructionCell>("MOV", {"Limit", "D10"}, 1)});
             rung(plc.mainFrame(), 3, {ladderBox<CompareCell>("LDD>", {"D12", "Big"}), coil(3, "Y1")});
             newBlock(plc.getFBs(), "Scaler", 1)
                 ->setProgramLines({"FUNCTION_BLOCK Scaler", "VAR_INPUT", "    a : INT;", "END_VAR", "VAR_OUTPUT",
                                    "    b : INT;", "END_VAR", "VAR", "    i : INT;", "    d : DINT;", "    r : REAL;",
                                    "END_VAR", "", "b := a + Limit;", "d := Big;", "r := Gain * 2.0;",
                                    "CASE a OF Pick: b := 1; END_CASE;", "FOR i := 1 TO Pick DO b := b + 10; END_FOR;",
                                    "END_FUNCTION_BLOCK"});
         },
         {"PLC_0/FB/Scaler", "MOV 100 D10", "D> D12 70000"},
         mainCalls({{1, 0, "PLC_0/FB/Scaler", "s1", 20}})},
        {"an array bound naming a constant of the Define Variables frame, which takes numbers only",
         [](PLC_Project &plc) {
             // A number in this place would be accepted; the name of a constant is not resolved
             // there, and both roads must refuse the bound with the same message.
             defineConstants(plc, {{"Size", "8"}});
             newBlock(plc.getFBs(), "Table", 1)
                 ->setProgramLines({"FUNCTION_BLOCK Table", "VAR_INPUT", "    a : INT;", "END_VAR", "VAR",
                                    "    cells : ARRAY[0..Size] OF INT;", "END_VAR", "", "cells[0] := a;",
                                    "END_FUNCTION_BLOCK"});
         },
         {},
         mainCalls({{1, 0, "PLC_0/FB/Table", "t1", 20}}),
         "Invalid array bounds"},
        {"a constant of the Define Variables frame a ladder instruction writes",
         [](PLC_Project &plc) {
             defineConstants(plc, {{"Limit", "100"}});
             // The second operand of MOV is the one it writes, so the constant stands as a target
             // here, where the case above has it as a source.
             rung(plc.mainFrame(), 1, {contact(0, "X1"), ladderBox<InstructionCell>("MOV", {"D3", "Limit"}, 1)});
         },
         {},
         {},
         "Error:The constant Limit cannot be written by MOV  Network_1"},
        {"constants of the Define Variables frame an ST block writes, and one whose value is no number",
         [](PLC_Project &plc) {
             // The block holds two errors, a write to Limit and a read of Odd, whose value is a
             // duration. The stated text covers the first; the comparison of all messages covers
             // the rest.
             defineConstants(plc, {{"Limit", "100"}, {"Odd", "T#1s"}});
             newBlock(plc.getFBs(), "Writer", 1)
                 ->setProgramLines({"FUNCTION_BLOCK Writer", "VAR_INPUT", "    a : INT;", "END_VAR", "VAR_OUTPUT",
                                    "    b : INT;", "END_VAR", "", "Limit := a;", "b := Odd;",
                                    "END_FUNCTION_BLOCK"});
         },
         {},
         mainCalls({{1, 0, "PLC_0/FB/Writer", "w1", 20}}),
         "Assignment to the constant Limit is not allowed"},
        {"axes and counters of the hardware configuration that share pins",
         [](PLC_Project &plc) {
             rung(plc.mainFrame(), 1, {contact(0, "X0"), coil(1, "Y0")});
             Hardwareconfig *hardware = hardwareOf(plc);
             ASSERT_NE(hardware, nullptr);
             HSPulseForm *feed = hardware->addHighPulseConfig("Axis1", "Feed");
             HSPulseForm *lift = hardware->addHighPulseConfig("Axis2", "");
             hardware->moveToFreePins(lift->pinCombos());
             HSPulseForm *third = hardware->addHighPulseConfig("Axis3", "");
             hardware->moveToFreePins(third->pinCombos());
             // Two axes on one pulse output, a third's home switch on another's limit switch.
             choosePin(lift->hardwarePage()->pulse_out, feed->hardwarePage()->pulse_out->currentData().toInt());
             // The value 4 is given to the left limit of one axis and, in the next line, to the
             // home switch of another, which makes the second conflict.
             choosePin(feed->hardwarePage()->hw_left_limit, 4);
             choosePin(third->homingPage()->home_switch, 4);
             HSCForm *first = hardware->addHSConfig("Hsc1", "");
             hardware->moveToFreePins(first->pinCombos());
             HSCForm *second = hardware->addHSConfig("Hsc2", "");
             hardware->moveToFreePins(second->pinCombos());
             // A counter on two clocks whose second clock is the first counter's clock input.
             choosePin(second->page()->operating_phase, 1);
             // Clock a is chosen one value below the input of the first counter, so clock b falls
             // on that input. The warning names clock b although only clock a is set here. Shared
             // pins are reported as warnings and the build still succeeds.
             choosePin(second->page()->clock_a, first->page()->clock_generator_input->currentData().toInt() - 1);
         },
         {"OUT Y0"},
         {},
         "Warning: parameter 'clock b' value 'X0' is conflict",
         {},
         {},
         {}},
        {"axes and counters of the hardware configuration on pins of their own",
         [](PLC_Project &plc) {
             rung(plc.mainFrame(), 1, {contact(0, "X0"), coil(1, "Y0")});
             Hardwareconfig *hardware = hardwareOf(plc);
             ASSERT_NE(hardware, nullptr);
             hardware->addHighPulseConfig("Axis1", "Feed");
             hardware->moveToFreePins(hardware->addHighPulseConfig("Axis2", "")->pinCombos());
             hardware->moveToFreePins(hardware->addHSConfig("Hsc1", "")->pinCombos());
             HSCForm *twoClocks = hardware->addHSConfig("Hsc2", "");
             // The two-clock mode is set before the pins are moved, so that free pins are looked
             // for in the mode the counter is built with.
             choosePin(twoClocks->page()->operating_phase, 1);
             hardware->moveToFreePins(twoClocks->pinCombos());
             // Confirms that the setup has no shared pin; a conflict in a build message would then
             // come from the way a road reads the saved pins.
             ASSERT_TRUE(hardware->checkPinUsage().isEmpty());
         },
         {"OUT Y0"},
         {},
         {},
         {},
         {},
         {},
         "is conflict"},
        {"a system counter instance called in two widths",
         [](PLC_Project &plc) {
             // The instance c is called once with INT and once with DINT operands. One instance
             // can have only one width, so the second call is refused.
             newBlock(plc.getFBs(), "Tally", 1)
                 ->setProgramLines({"FUNCTION_BLOCK Tally", "VAR_INPUT", "    a : INT;", "END_VAR", "VAR",
                                    "    c : CTU;", "    i : INT;", "    d : DINT;", "END_VAR", "",
                                    "c(CU := TRUE, R := FALSE, PV := i, CV => i);",
                                    "c(CU := FALSE, R := FALSE, PV := d, CV => d);", "END_FUNCTION_BLOCK"});
         },
         {},
         mainCalls({{1, 0, "PLC_0/FB/Tally", "t1", 20}}),
         "The instance c is called in two overloads"},
        {"the assistant's write to a ladder main declaring user variables around those the tabs and operands hold "
         "and clearing a network",
         [](PLC_Project &plc) {
             // Level holds D100, Flag holds M100 and the MOV below writes D101. The write must
             // therefore place Speed at D102, the four INT of Table from D103 and Pump at M101.
             // Level and Flag are declared again and keep their places. Speed's initial value 7
             // appears low byte first as 07,00, and the cleared first network takes OUT Y0 with
             // it.
             typeUserVariables(plc, "User Variables 1", {{"Level", "INT", "D100"}});
             typeUserVariables(plc, "Spares", {{"Flag", "BOOL", "M100"}});
             rung(plc.mainFrame(), 1, {contact(0, "X0"), coil(1, "Y0")});
             rung(plc.mainFrame(), 2, {contact(0, "X1"), ladderBox<InstructionCell>("MOV", {"K1", "D101"}, 1)});
         },
         {"LD M101", "OUT Y2"},
         {},
         {},
         {"OUT Y0"},
         {},
         {"<Var Name=\"D102\" Type=\"8\" Len=\"16\" Nvm=\"false\" ExternAccess=\"true\"><DefV Value=\"07,00\"/>",
          "<Var Name=\"D103\" Type=\"127\" Len=\"64\""},
         {},
         R"({"variables_st":"VAR\n    Speed : INT := 7;\n    Pump : BOOL;\n    Table : ARRAY[0..3] OF INT;\n)"
         R"(    Level : INT;\n    Flag : BOOL;\nEND_VAR","networks":[{"network":"Network_1","logic_st":""},)"
         R"({"network":"Network_3","logic_st":"Y2 := Pump AND X2;"}]})"},
        {"the assistant's write to a ladder function block declaring its own variables, the main program calling it",
         [](PLC_Project &plc) { rung(newBlock(plc.getFBs(), "Valve", 0), 1, {contact(0, "X0"), coil(1, "Y0")}); },
         {},
         mainCalls({{1, 0, "PLC_0/FB/Valve", "v1", 20}}),
         "call site is out of sync",
         {},
         {},
         {},
         {},
         R"({"variables_st":"VAR_INPUT\n    open : BOOL;\n    limit : INT := 5;\nEND_VAR\nVAR_OUTPUT\n    done : BOOL;\n)"
         R"(END_VAR\nVAR\n    count : INT;\nEND_VAR","networks":[{"network":"Network_1","logic_st":"done := open AND X1;"}]})",
         QStringLiteral("PLC_0/FB/Valve"),
         {"LD #0", "AND X1", "OUT #2"}},
        {"the assistant's write to a ladder function declaring its own inputs, the main program calling it",
         [](PLC_Project &plc) { rung(newBlock(plc.getFCs(), "Gate", 0), 1, {contact(0, "X0"), coil(1, "Y0")}); },
         {},
         mainCalls({{1, 1, "PLC_0/FC/Gate", "g1", 30}}),
         "call site is out of sync",
         {},
         {},
         {},
         {},
         R"({"variables_st":"VAR_INPUT\n    a : BOOL;\n    b : BOOL;\nEND_VAR",)"
         R"("networks":[{"network":"Network_1","logic_st":"Y3 := a AND b;"}]})",
         QStringLiteral("PLC_0/FC/Gate"),
         {"LD #0", "AND #1", "OUT Y3"}},
        {"the assistant's write to a global ladder function block declaring its own variables",
         [](PLC_Project &plc) {
             // The manager asked for by block type 3 is that of the function blocks. The main
             // program's call is made before the block has any variables, so the write leaves it
             // out of step and the build must fail. The reopened folder still shows the write: set
             // is read as #0 and held is driven as #1.
             rung(newBlock(plc.project->globalManager(3), "Latch", 0), 1, {contact(0, "X0"), coil(1, "Y0")});
         },
         {},
         mainCalls({{1, 0, "GLOBAL/FB/Latch", "l1", 40}}),
         "call site is out of sync",
         {},
         {},
         {},
         {},
         R"({"variables_st":"VAR_INPUT\n    set : BOOL;\nEND_VAR\nVAR_OUTPUT\n    held : BOOL;\nEND_VAR",)"
         R"("networks":[{"network":"Network_1","logic_st":"held := set OR X4;"}]})",
         QStringLiteral("GLOBAL/FB/Latch"),
         {"LD #0", "OR X4", "OUT #1"}},
        // Its declarations' own refusal is the first message, and the call names the block.
        {"a ladder main calling an ST function block whose declarations are refused",
         [](PLC_Project &plc) {
             // The variable ON bears a keyword's name, so the declarations do not parse and the
             // block has no interface to bind. The call must be refused as a whole, without a
             // message for a pin with an empty name.
             newBlock(plc.getFBs(), "Top", 1)
                 ->setProgramLines({"FUNCTION_BLOCK Top", "VAR_INPUT", "    a : INT;", "END_VAR", "VAR_OUTPUT",
                                    "    b : INT;", "END_VAR", "VAR", "    ON : REAL;", "END_VAR", "", "b := a;",
                                    "END_FUNCTION_BLOCK"});
         },
         {},
         mainCalls({{1, 0, "PLC_0/FB/Top", "t1", 60}}),
         "PLC_0 | PLC_0/FB/Top | Error: Syntax error PLC_0/FB/Top: Variable Edit line:8 :5 \"ON\" is a keyword of "
         "Structured Text and names no variable: choose another name\nPLC_0 | PLC_0/Main | Error: "
         "call_site_out_of_sync at network Network_1 row 0 col 1 [USERFB_TYPE]: Top cannot be called: its "
         "declarations do not parse; mend the declarations of Top first",
         {},
         {},
         {},
         "port ''"},
    };
    for (const Case &c : cases) {
        // Adds the case's name to each failure reported until the next round, those from the
        // helpers included.
        SCOPED_TRACE(c.name);
        // The cases share one folder, so the files of the one before are removed before a new
        // project is saved there.
        QDir(folder).removeRecursively();
        {
            // The inner scope destroys the project that was filled by hand, so that the following
            // steps can only see what its save has put into the files.
            std::unique_ptr<ProjectMag> made = newProject();
            PLC_Project *plc = made->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"),
                                            QStringLiteral("QV110"), 0x110);
            ASSERT_NE(plc, nullptr);
            c.make(*plc);
            // A second PLC without any program of its own takes part in each case. It is built
            // both ways too, and shows whether something of PLC_0 spills over.
            made->addPlc(QStringLiteral("PLC_1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
            ASSERT_TRUE(made->saveProject());
        }
        if (c.thenMake) {
            ProjectMag again(static_cast<QWidget *>(nullptr));
            // The blocks made above are now read from their files, so a call put in here is bound
            // to the interface that was saved.
            ASSERT_TRUE(again.openProject(folder));
            c.thenMake(*again.findPlc(QStringLiteral("PLC_0")));
            ASSERT_TRUE(again.saveProject());
        }
        // Done after the last save by the IDE, which would otherwise write its own values over the
        // edited ones.
        if (c.editHardware)
            editSavedHardware(folder, QStringLiteral("PLC_0"), c.editHardware);
        expectTheSameBothWays(c.mainWrite, c.writtenBlock);
        const Outcome &ide = built["PLC_0"];
        for (const QString &text : c.inIl)
            EXPECT_TRUE(ide.il.contains(text)) << (text + " in\n" + ide.il + ide.messages.join('\n')).toStdString();
        // The success or failure of the build is checked for each case, also for those that expect
        // no particular message.
        EXPECT_EQ(ide.failure.isEmpty(), !c.inIl.isEmpty());
        if (!c.inMessages.isEmpty()) {
            // The messages are joined by line breaks, so an expected text may run over several of
            // them and then also fixes their order and that nothing stands between them.
            EXPECT_TRUE(ide.messages.join('\n').contains(c.inMessages)) << ide.messages.join('\n').toStdString();
        }
        for (const QString &text : c.notInIl)
            EXPECT_FALSE(ide.il.contains(text)) << (text + " in\n" + ide.il).toStdString();
        // An empty text is contained in every string, so the check is made only for a case that
        // gives one.
        if (!c.notInMessages.isEmpty()) {
            EXPECT_FALSE(ide.messages.join('\n').contains(c.notInMessages)) << ide.messages.join('\n').toStdString();
        }
        for (const QString &text : c.inConfiguration)
            EXPECT_TRUE(ide.configuration.contains(text)) << (text + " in\n" + ide.configuration).toStdString();
        // The list is filled only by cases that write a block; their first build may fail, and
        // this text then shows what the saved block holds.
        for (const QString &text : c.inReopenedIl)
            EXPECT_TRUE(reopenedIl.contains(text)) << (text + " in\n" + reopenedIl).toStdString();
    }
}
