#pragma once

#include <hardware/doc/FieldbusMapTable.h>
#include <hardware/doc/HardwareBuildChecks.h>
#include <hardware/modbus/doc/ModbusCommandCells.h>
#include <hardware/modbus/doc/ModbusSavedCommands.h>
#include <hardware/peerexchange/PeerExchangeConfig.h>
#include <project/ShadowManager.h>
#include <project/SubsManager.h>
#include <project/build/ProgramBuild.h>
#include <variables/doc/UserVarTable.h>

#include <QString>

#include <map>
#include <memory>
#include <vector>

class DocumentBlock;
class LadderProgram;
class PLC;
class ProjectMag;
class ProgramDocument;
class StTextDocument;
class StTextServices;

// One program block of a saved project read from its files into the document the build compiles and
// the assistant's writes change: a ladder program or an ST text.
struct SavedBlock
{
    SavedBlock();
    SavedBlock(SavedBlock &&) noexcept;
    SavedBlock &operator=(SavedBlock &&) noexcept;
    ~SavedBlock();

    QString path;        // its full path, the PLC's name first and its name last
    int programType = 1; // 1 main program, 2 sub-program, 3 function block, 4 function, 5 interrupt
    int language = 0;    // 0 ladder, 1 ST
    QString programFile; // below the project folder
    qint16 irqId = -1;   // an interrupt's id, as its info file gives it
    // The block as the build and the call boxes read it: its path, its PLC, its interface and its calls; the
    // project's block table owns it.
    DocumentBlock *block = nullptr;
    std::unique_ptr<LadderProgram> ladder;
    std::unique_ptr<StTextDocument> text;

    ProgramDocument *document() const;
    // A ladder function block's or function's own variables, as its panel holds them (a function's return
    // variable last); set, they are its interface, and its next save writes them as the panel does.
    std::vector<PLC_VAR_PTR> ownVariables() const;
    void setOwnVariables(const std::vector<PLC_VAR_PTR> &variables);
    bool ownVariablesChanged = false;
    // The document written to its program file as its editor saves it, its own variables first when they were
    // set; false with the reason.
    bool save(const QString &projectFolder, QString *error);
};

// A Modbus master's command rows, as its frame loads them, and the cells whose registers the PLC's register
// table refused as held by another row or master.
struct SavedModbusMaster
{
    bool tcp = false;
    std::vector<SavedModbusCommand> rows;
    ModbusCellRefusals refusals;
};

// A PLC of a saved project: its model, its blocks in the order the build compiles them (main program,
// sub-programs, function blocks, functions, interrupts) and the folder of its HMI, if it has one.
struct SavedPlc
{
    SavedPlc();
    SavedPlc(SavedPlc &&) noexcept;
    SavedPlc &operator=(SavedPlc &&) noexcept;
    ~SavedPlc();

    std::unique_ptr<PLC> plc;
    std::vector<SavedBlock> blocks;
    QString hmiFolder; // below the project folder; empty without an HMI
    // The tabs of its User variable frame; their variables are the PLC's.
    std::vector<UserVarTab> userVariables;
    // The rows the assistant's declarations added to the declarations' tab since the open or their last save.
    std::vector<UserVarSavedRow> declaredUserVarRows;
    // The project's global blocks, which its program may call (the project holds them).
    std::vector<SavedBlock *> globalBlocks;
    // Its shadows of global interrupt programs, what the build checks of its hardware configuration, and
    // that frame's path.
    std::vector<SavedShadow> shadows;
    HardwareBuildSettings hardware;
    QString hardwarePath;
    // The sections its configuration frames send, by frame path in the order the IDE's PLC keeps its frames.
    std::map<QString, QString, CaseInsensitiveLess> downloadSections;
    // Its Modbus masters, by frame path in the same order.
    std::map<QString, SavedModbusMaster, CaseInsensitiveLess> modbusMasters;
    // The registers its saved holders hold, bound in the order the IDE's open binds them.
    FieldbusMapTable registers;

    SavedBlock *block(const QString &path);
};

// A saved project folder read without a window: its user types, the devices of "PRJ/Project.xml", each PLC's
// constants and user variables, its own program blocks and the project's global blocks, with their documents.
// A file that cannot be read refuses the whole open, named. The PLCs read their device descriptions through
// the host's services, installed as the IDE does at start. The project's user types become the process's
// user types, as when the IDE opens a project.
class SavedProject
{
public:
    SavedProject();
    ~SavedProject();

    // services: the ST editor's parser for the text blocks, or null for none.
    bool open(const QString &folder, const StTextServices *services, QString *error);

    QString folder() const { return m_folder; }
    std::vector<SavedPlc> &plcs() { return m_plcs; }
    std::vector<SavedBlock> &globalBlocks() { return m_globals; }
    SavedPlc *plc(const QString &name);
    // The program configuration the PLC's download sends for that build of it, as the IDE writes it.
    QString programConfiguration(SavedPlc &plc, const ProgramBuildResults &build);

private:
    QString m_folder;
    // What the call boxes and the text blocks' compiles find the blocks in: every block read, no frame.
    std::unique_ptr<ProjectMag> m_blocks;
    std::vector<SavedBlock> m_globals;
    std::vector<SavedPlc> m_plcs;
    PeerExchangeConfig m_peerExchange;
};

// The path of the PLC's User variable frame, and a frame path of the project file read as the IDE's open reads
// it: its first part the PLC's name.
QString userVariableFramePath(const QString &plcName);
QString savedFramePath(const QString &listed, const QString &plcName);

// What the build of one block gave.
struct BlockBuild
{
    QString path;
    QString il;
    bool failed = false;
};

// Each block's document compiled for its PLC with the build's own compile: the text blocks' parses
// queued ahead in order, then every block compiled in order, each on its own.
std::vector<BlockBuild> buildBlocks(SavedPlc &plc);

// The PLC's program built from its blocks' documents by the IDE's own build: call instances, sections, the
// IL link, the assembly (into the PLC model's code words and step map) and the capacity check, each finding
// a build message of the PLC. The user variables are audited before the link, as the IDE's build does. The
// hardware configuration's check and the interrupt programs it assigns are those of its saved settings; the
// Modbus masters' command rows are checked as their tables load them, a mapping or status whose registers
// another row or master holds refused as the PLC's map service refuses it. The registers the rack's modules,
// the plug-ins and the peer-exchange variables hold are not bound, nor the plug-ins' own configurations checked.
ProgramBuild buildProgram(SavedPlc &plc);
