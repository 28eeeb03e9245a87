#pragma once

#include "DeviceArea.h"
#include "DeviceHardware.h"
#include "DeviceProtocol.h"
#include "GlobalVarIndex.h"
#include "PLC_DataType.h"
#include "PLC_Var.h"
#include "SerialPortSpec.h"
#include "stepmap.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

struct BlockCall;
class InstructionParam;
class PLCConnect;
class PLCFun;
class PLC_Project;
class ProjectMag;
class DeviceListXmlDocument;
class DeviceListXmlElement;

// One target controller of a project: what its device description says about
// it, its system and global variables, and the per-build state of a
// compilation. The compiler library receives PLC pointers and reads this very
// declaration, so the members keep their order.
class PLC : public QObject
{
    Q_OBJECT

public:
    PLC(ProjectMag *project, const QString &family, const QString &type, int productCode);
    ~PLC() override;

    // The IDE's project PLC that this target model is part of; null for a bare target model.
    virtual PLC_Project *projectPlc() const { return nullptr; }

    // Identity and device description.
    void setDeviceType(const QString &newType);
    QList<SerialPortSpec> serialPorts() const;
    QString displayName() const;
    void setMapMStart(int start);
    void setMapDStart(int start);

    // Instruction and operand checks.
    bool checkInstruction(const QString &line, QStringList &messages,
                          const std::vector<PLC_VAR_PTR> &blockVars,
                          const QList<BlockCall> &instanceCalls) const;
    bool checkOperandForParam(const QString &operand, const InstructionParam &param,
                              QStringList &messages) const;
    bool operandInRange(const QString &operand) const;
    bool operandOutOfRange(const QString &operand) const { return !operandInRange(operand); }
    PLCFun *findBlockInstruction(const QString &text, int families) const;
    std::list<PLCFun *> instructionList(int families) const;

    // Variable lists and lookup.
    PLC_VAR_PTR findVar(const QString &text, bool byAddress) const;
    PLC_VAR_PTR lookupVar(const QString &operand, const PLC_DataType &type) const;
    PLC_VAR_PTR findScopedVar(const QString &text, const PLC_DataType &type) const;
    QString varDisplayName(const QString &text, const PLC_DataType &type) const;
    PLC_VAR_PTR findOrAddVar(const QString &name, const PLC_DataType &type);
    PLC_VAR_PTR findOrAddTypedVar(const QString &name, const PLC_DataType &type);
    PLC_VAR_PTR findOrAddVarOfKind(const QString &name, const PLC_DataType &type);
    PLC_VAR_PTR findOrAddKnVar(const QString &name);
    PLC_VAR_PTR findOrAddConstVar(const QString &name);
    // The constant of the Define Variables frame labelled so (its value is its initial value text).
    PLC_VAR_PTR namedConstant(const QString &label) const;
    PLC_VAR_PTR findOrAddBitVar(const QString &operand);
    PLC_VAR_PTR findOrAddOperandVar(const QString &name, const PLC_DataType &type,
                                    const QString &operand);
    PLC_VAR_PTR findOperandVar(const QString &name, const PLC_DataType &type) const;
    bool removeVar(const PLC_VAR_PTR &var);
    QStringList globalVarNames() const;
    void markRemoteUsage(const PLC_VAR_PTR &remote, int paramAttribute);
    static bool isRemoteVarValid(const PLC_VAR_PTR &remote) { return remote && remote->isValid(); }

    // Block headers, assembly and step map.
    QString blockHeader(const QString &blockPath, unsigned int number) const;
    void resetBuildState();
    // Assembles the joined IL text into codeWords and the step map. False when
    // the assembler refused a line; codeWords is then empty and
    // assemblyErrors names every refused line.
    [[nodiscard]] bool assemble(const QString &ilText);
    int blockStartStep(const QString &block) const;
    int blockEndStep(const QString &block) const;
    int networkStartStep(const QString &block, const QString &network) const;
    int networkEndStep(const QString &block, const QString &network) const;
    bool locateStep(unsigned int step, QString &block, int &offset) const;

    // Temporary registers and pointer numbers, in the range that the
    // interrupt context selects.
    void setInterruptContext(bool on) { interruptContext = on; }
    void resetTempAllocation();
    int allocTempFlag();
    int allocTempRegisters(int count);
    void releaseTemps();
    // Gives back the temporaries taken after the cursors stood at these numbers (never below the marks).
    void rewindTemps(int wordCursor, int flagCursor);
    void setTempWordMark(int mark);
    void setTempFlagMark(int mark);
    int tempFlagCursor() const { return interruptContext ? intFlagCursor : mainFlagCursor; }
    int tempCursor() const { return interruptContext ? intWordCursor : mainWordCursor; }
    int tempFlagMark() const { return interruptContext ? intFlagMark : mainFlagMark; }
    int tempWordMark() const { return interruptContext ? intWordMark : mainWordMark; }
    int tempRangeBegin() const { return interruptContext ? intStart : mainStart; }
    int tempRangeEnd() const { return interruptContext ? intEnd : mainEnd; }
    int subroutinePointer(const QString &name);
    int jumpPointer(const QString &label);

    // Device areas and memory addresses.
    const DeviceArea *area(const QString &name) const;
    int areaLength(const QString &name) const;
    int xLength() const { return areaLength(QStringLiteral("X")); }
    int yLength() const { return areaLength(QStringLiteral("Y")); }
    int mLength() const { return areaLength(QStringLiteral("M")); }
    int dLength() const { return areaLength(QStringLiteral("D")); }
    int bLength() const { return areaLength(QStringLiteral("B")); }
    int cLength() const { return areaLength(QStringLiteral("C")); }
    int sLength() const { return areaLength(QStringLiteral("S")); }
    int smLength() const { return areaLength(QStringLiteral("SM")); }
    int sdLength() const { return areaLength(QStringLiteral("SD")); }
    int tLength() const { return areaLength(QStringLiteral("T")); }
    int areaStartAddress(const QString &name, const QString &key) const;
    quint16 bitAddress(const QString &areaText, unsigned int number) const;
    quint16 wordAddress(const QString &areaText, unsigned int number) const;
    quint16 varBitAddress(const PLC_VAR_PTR &var) const;
    quint16 varWordAddress(const PLC_VAR_PTR &var) const;
    quint16 operandWordAddress(const QString &operand) const;

    QString type;
    QString family;
    QString name;
    QString comment;
    QString label;
    int productCode;
    PLC_VAR_PTR runVar;
    PLC_VAR_PTR errorVar;
    PLC_VAR_PTR sd10Var;
    PLC_VAR_PTR sd12Var;
    PLC_VAR_PTR ioConfigErrorVar;
    PLC_VAR_PTR hardwareErrorVar;
    PLC_VAR_PTR paramErrorVar;
    PLC_VAR_PTR syntaxErrorVar;
    PLC_VAR_PTR circuitErrorVar;
    PLC_VAR_PTR operationErrorVar;
    QMap<QString, PLC_VAR_PTR> sectionBits;
    std::vector<PLC_VAR_PTR> systemVars;
    std::vector<PLC_VAR_PTR> globalVars;
    std::vector<PLC_VAR_PTR> operandVars;
    std::vector<PLC_VAR_PTR> remoteVars;
    std::list<DeviceArea *> areas;
    QByteArray codeWords;
    PLCConnect *link = nullptr;  // made and released by the PLC_Project that owns this PLC
    ProjectMag *project;
    int mainStart = 500;
    int mainEnd = 800;
    int intStart = 800;
    int intEnd = 1000;
    int mainWordCursor = 500;
    int intWordCursor = 800;
    int mainFlagCursor = 500;
    int intFlagCursor = 800;
    int mainWordMark = 500;
    int intWordMark = 800;
    int mainFlagMark = 500;
    int intFlagMark = 800;
    bool interruptContext = false;
    int stopId = 0;
    int runId = 1;
    int beginId = 2;
    int maxId = 128;
    int mapMStart = 5000;
    int mapDStart = 5000;
    int mapXStart = 0;
    int mapYStart = 0;
    QList<DeviceProtocol> protocols;
    QList<DeviceHardware> hardware;
    bool supportsHmi = false;
    std::map<QString, int> subroutinePointers;
    std::map<QString, int> jumpPointers;
    std::list<PLCFun *> instructions;
    std::list<PLCFun *> functionBlocks;
    std::list<PLCFun *> functions;
    std::map<QString, stepmap> stepMap;
    // Names of the PLCs of the owning project, for scoped operands; set by
    // the project. Without it only this PLC's own name counts.
    std::function<QStringList()> projectPlcNames;
    QString assemblyErrors;  // of the last assembly, one line each
    // What the controller holds of a program: its code buffer in code words
    // and its variable area in bytes; 0 where the description does not say.
    int codeWordCapacity = 0;
    int variableAreaBytes = 0;

private:
    void loadDeviceDescription();
    std::unique_ptr<DeviceListXmlDocument> readDescription() const;
    void readDeviceResources(const DeviceListXmlElement &device);
    void loadApiList(const DeviceListXmlElement &root, const char *tag, int family, std::list<PLCFun *> &list);
    bool isProjectPlc(const QString &scope) const;
    bool checkOperandType(const PLC_DataType &type, const InstructionParam &param, QStringList &messages) const;
    bool contactOperandFits(const QString &operand, const std::vector<PLC_VAR_PTR> &blockVars,
                            const QList<BlockCall> &instanceCalls, QStringList &messages) const;
    int limitedMapStart(int value, const QString &areaName) const;
    PLC_VAR_PTR makeVar(const QString &name, const PLC_DataType &type);
    bool matchesQualified(const QString &a, const QString &b) const;
    PLC_VAR_PTR deriveAccessVar(const PLC_VAR_PTR &base, const QString &accessPath,
                                const QString &fullName, const PLC_DataType &wanted) const;
    PLC_VAR_PTR addGlobalVar(const QString &name, const PLC_DataType &type);
    PLC_VAR_PTR findGlobalVar(const QString &name,
                              const std::function<bool(const PLC_Var &)> &typeMatches) const;

    mutable GlobalVarIndex globalVarIndex;
};

// The first variable of the list with the given type that matches the text:
// by its address when it has one, else by its name, both qualified with the
// scope (the PLC name).
PLC_VAR_PTR findVarInList(const std::vector<PLC_VAR_PTR> &list, const QString &text,
                          const PLC_DataType &type, const QString &scope);
