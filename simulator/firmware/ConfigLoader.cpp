#include "ConfigLoader.h"

#include "ConfigXmlDocument.h"
#include <vm/program/HexList.h>
#include "LocalBusConfig.h"
#include "MessageStore.h"
#include "OperandText.h"
#include "OsLayer.h"
#include "PlcStateMachine.h"
#include "ProgramImage.h"
#include <vm/program/ProgramModel.h>
#include "RetainedImage.h"
#include "StoredFiles.h"

#include <foundation/plcarea/VariableAreaLayout.h>
#include <vm/core/Operands.h>

#include <QtDebug>

#include <cstring>

namespace {

constexpr char kProgCfg[] = "ProgCfg";
constexpr qint64 kVariableAreaBytes = plcarea::kVariableAreaBytes;

void logCriticalAndDiagnosis(const char *text)
{
    qCritical("%s", text);
    diagnosisLog("%s", text);
}

struct VariableDraft {
    QByteArray name;
    int type = 0;
    int length = 0;
    int attr = 0;
    bool nvm = false;
    bool externAccess = false;
    QByteArray defaultValue;
    bool started = false;
};

struct InstanceDraft {
    int functionId = 0;
    bool isFb = true;
    QByteArray path;
    QByteArray name;
    bool pending = false;
};

} // namespace

// The state of one pass over "ProgCfg".
struct ConfigPassState {
    ConfigLoader *loader;
    VmContext *ctx;
    int pass;
    bool rootSeen = false;
    QVector<QByteArray> stack;
    QVector<QByteArray> sections;
    FbDefinition *currentFb = nullptr;
    FbInstance *currentGroup = nullptr;
    QVector<VarDescriptor *> groupDescriptors;  // of the FC being read, until its end
    QVector<QByteArray> groupNames;
    VariableDraft variable;
    InstanceDraft instance;
    bool instancesOpen = false;
    PsConfigRecord scratchRecord;
    PeerExchangeParser peer;
    bool refused = false;  // a variable the program model cannot hold

    ~ConfigPassState()
    {
        for (VarDescriptor *d : qAsConst(groupDescriptors))
            releaseVarDescriptor(d);
    }

    ConfigPassState(ConfigLoader *l, VmContext *c, int p)
        : loader(l), ctx(c), pass(p), peer(l->peerRecord ? *l->peerRecord : scratchRecord)
    {
    }

    bool at(std::initializer_list<const char *> path) const
    {
        if (stack.size() != int(path.size()))
            return false;
        int i = 0;
        for (const char *name : path) {
            if (stack[i++] != name)
                return false;
        }
        return true;
    }

    void readVariable(const char **a, bool withName, bool withNvm, bool withAttr)
    {
        variable = VariableDraft();
        variable.started = true;
        if (withName) {
            variable.name = xmlAttrText(a, "Name", "");
            variable.externAccess = xmlAttrBool(a, "ExternAccess", false);
        }
        variable.type = xmlAttrInt(a, "Type", 0);
        variable.length = xmlAttrInt(a, "Len", 0);
        if (withNvm)
            variable.nvm = xmlAttrBool(a, "Nvm", false);
        if (withAttr)
            variable.attr = xmlAttrInt(a, "Attr", 0);
    }

    // A length in bits that no variable can have refuses the whole file. 0 only
    // for kinds without a value of their own, such as an FB instance member,
    // whose values are its instance's variables.
    bool lengthAccepted()
    {
        const qint64 length = variable.length;
        const bool emptyAllowed = variable.type == IecKind::Struct || variable.type == IecKind::Array
                                  || variable.type == IecKind::POperand;
        if ((length > 0 || (length == 0 && emptyAllowed)) && (length + 7) / 8 <= kVariableAreaBytes)
            return true;
        const QByteArray name = variable.name.isEmpty() ? QByteArray() : " " + variable.name;
        const QByteArray text = "ProgCfg Var" + name + ": invalid Len " + QByteArray::number(length) + " for Type "
                                + QByteArray::number(variable.type) + "\n";
        logCriticalAndDiagnosis(text.constData());
        refused = true;
        return false;
    }

    const char *defaultText() const
    {
        return variable.defaultValue.isEmpty() ? nullptr : variable.defaultValue.constData();
    }

    void start(const char *name, const char **a)
    {
        if (stack.isEmpty() && std::strcmp(name, kProgCfg) == 0)
            rootSeen = true;
        const bool isVar = std::strcmp(name, "Var") == 0;
        const bool isDefV = std::strcmp(name, "DefV") == 0;
        switch (pass) {
        case 0:
            if (at({kProgCfg, "Config"}))
                sections.append(QByteArray(name));
            break;
        case 1:
            if (isVar && at({kProgCfg, "MAIN"}))
                readVariable(a, true, true, false);
            else if (isDefV && at({kProgCfg, "MAIN", "Var"}))
                variable.defaultValue = xmlAttrText(a, "Value", "");
            break;
        case 2:
        case 3: {
            const char *block = pass == 2 ? "FB" : "FC";
            if (std::strcmp(name, block) == 0 && at({kProgCfg})) {
                const char *blockName = xmlAttrText(a, "Name", nullptr);
                const int id = xmlAttrInt(a, "Id", 0);
                if (!blockName) {
                    logCriticalAndDiagnosis(pass == 2 ? "FB definition missing Name attribute\n"
                                                      : "FC definition missing Name attribute\n");
                    currentFb = nullptr;
                    currentGroup = nullptr;
                } else if (pass == 2) {
                    qInfo("create FB To: %s\n", blockName);
                    currentFb = defineFbType(*ctx, blockName, id);
                } else {
                    qInfo("create FC var To: %s\n", blockName);
                    currentGroup = findOrCreateGroup(*ctx, blockName, id);
                }
            } else if (isVar && at({kProgCfg, block})) {
                readVariable(a, true, pass == 2, true);
            } else if (isDefV && at({kProgCfg, block, "Var"})) {
                variable.defaultValue = xmlAttrText(a, "Value", "");
            }
            break;
        }
        case 4:
            if (std::strcmp(name, "FBInstS") == 0 && at({kProgCfg})) {
                instancesOpen = true;
            } else if (std::strcmp(name, "Inst") == 0 && at({kProgCfg, "FBInstS"})) {
                instance = InstanceDraft();
                instance.pending = true;
                instance.functionId = xmlAttrInt(a, "Id", 0);
                instance.isFb = xmlAttrBool(a, "FB", true);
                instance.path = xmlAttrText(a, "Path", "");
                instance.name = xmlAttrText(a, "Name", "");
            }
            break;
        case 5:
            if ((std::strcmp(name, "PS") == 0 && at({kProgCfg})) || at({kProgCfg, "PS"}))
                peer.startElement(name, a);
            break;
        default:
            break;
        }
        stack.append(QByteArray(name));
    }

    void end(const char *name)
    {
        if (stack.isEmpty() || stack.last() != name)
            return;
        stack.removeLast();
        const bool isVar = std::strcmp(name, "Var") == 0;
        switch (pass) {
        case 1:
            if (isVar && at({kProgCfg, "MAIN"}))
                createMainVariable();
            break;
        case 2:
            if (isVar && at({kProgCfg, "FB"})) {
                if (variable.started && currentFb && lengthAccepted()) {
                    if (VarDescriptor *d = internVarDescriptor(variable.type, quint32(variable.length), variable.nvm,
                                                               variable.attr, defaultText(), false)) {
                        currentFb->members.append(d);
                        currentFb->memberNames.append(variable.name);
                    }
                }
                variable = VariableDraft();
            } else if (std::strcmp(name, "FB") == 0 && at({kProgCfg})) {
                currentFb = nullptr;
            }
            break;
        case 3:
            if (isVar && at({kProgCfg, "FC"})) {
                if (variable.started && currentGroup && lengthAccepted()) {
                    if (VarDescriptor *d = internVarDescriptor(variable.type, quint32(variable.length), false,
                                                               variable.attr, defaultText(), false)) {
                        groupDescriptors.append(d);
                        groupNames.append(variable.name);
                    }
                }
                variable = VariableDraft();
            } else if (std::strcmp(name, "FC") == 0 && at({kProgCfg})) {
                // The group's variables come together, their scalar values in one value.
                if (currentGroup)
                    addRecordVariables(currentGroup, groupDescriptors, groupNames);
                for (VarDescriptor *d : qAsConst(groupDescriptors))
                    releaseVarDescriptor(d);
                groupDescriptors.clear();
                groupNames.clear();
                currentGroup = nullptr;
            }
            break;
        case 4:
            if (std::strcmp(name, "Inst") == 0 && at({kProgCfg, "FBInstS"})) {
                applyFbInstNow();
            } else if (std::strcmp(name, "FBInstS") == 0 && at({kProgCfg}) && instancesOpen) {
                linkPouNodes(*ctx);
                instancesOpen = false;
            }
            break;
        default:
            break;
        }
    }

    void createMainVariable()
    {
        const VariableDraft draft = variable;
        variable = VariableDraft();
        if (!draft.started)
            return;
        if (draft.name.isEmpty()) {
            logCriticalAndDiagnosis("MAIN Var missing Name attribute\n");
            return;
        }
        variable = draft;
        const bool accepted = lengthAccepted();
        variable = VariableDraft();
        if (!accepted)
            return;
        const bool isBool = draft.type == IecKind::Bool;
        const quint32 address = isBool ? parseBitOperandText(draft.name.constData())
                                       : parseWordOperandText(draft.name.constData());
        const quint8 bitPosition = isBool ? quint8(address % 8) : 0;
        for (ProgramVariable *v : ctx->programVariables) {
            if (v->deviceAddress == address && v->bitPosition == bitPosition && v->kind() == draft.type
                && v->descriptor->bitLength == quint32(draft.length))
                return;
        }
        VarDescriptor *d = internVarDescriptor(draft.type, quint32(draft.length), draft.nvm, 5,
                                               draft.defaultValue.isEmpty() ? nullptr
                                                                            : draft.defaultValue.constData(),
                                               draft.externAccess);
        ProgramVariable *v = createProgramVariable(d);
        if (!v) {
            releaseVarDescriptor(d);
            return;
        }
        v->mutex = osMutexCreate();
        bindAddress(v, address);
        v->bitPosition = bitPosition;
        ctx->programVariables.append(v);
    }

    void applyFbInstNow()
    {
        const InstanceDraft draft = instance;
        instance = InstanceDraft();
        if (!draft.pending)
            return;
        QVector<quint16> path;
        if (!parseHexWordList(draft.path.constData(), &path))
            return;
        const int instanceNumber = path.last();
        FbInstance *record = draft.isFb ? createFbInstanceRecord(*ctx, draft.functionId, instanceNumber)
                                        : findGroup(*ctx, draft.functionId);
        if (!record) {
            const QByteArray text = "applyFbInstNow userfbdata null, funId: " + QByteArray::number(draft.functionId)
                                    + ", instId: " + QByteArray::number(instanceNumber)
                                    + ", isFB: " + QByteArray::number(draft.isFb ? 1 : 0) + "\n";
            logCriticalAndDiagnosis(text.constData());
        }
        PouNode *node = createPouNode(record, path);
        if (!node) {
            const QByteArray text = "applyFbInstNow create fbPath failed, funId: "
                                    + QByteArray::number(draft.functionId) + ", instId: "
                                    + QByteArray::number(instanceNumber) + "\n";
            logCriticalAndDiagnosis(text.constData());
            return;
        }
        node->functionNumber = quint16(draft.functionId);
        node->name = draft.name;
        addPouNode(*ctx, node);
    }
};

namespace {

void onStart(void *user, const char *name, const char **attributes)
{
    static_cast<ConfigPassState *>(user)->start(name, attributes);
}

void onEnd(void *user, const char *name)
{
    static_cast<ConfigPassState *>(user)->end(name);
}

} // namespace

void resetConfiguredSections(VmContext &ctx)
{
    ctx.configuredSections = 0;
    ctx.configuredSections2 = 0;
}

bool ConfigLoader::parsingProgramConfig()
{
    if (!m_context) {
        qCritical("parsingProgramConfig: plcmodule is null\n");
        return false;
    }
    // The passes read the file as its verified record describes it.
    if (!verifyStoredFile(kProgCfg, &m_info))
        return false;
    if (eipScanner)
        eipScanner->stop();
    // The link reads the model from its own thread: it waits for the new one.
    std::lock_guard<std::mutex> modelLock(m_context->modelMutex);
    releaseProgram(*m_context);
    clearSectionStatusBits();
    plcWriteU16(Device::sdOffset(Device::SD_ErrorCode), 0);
    plcBitReset(Device::SM_HardwareError);
    for (int pass = 0; pass <= 5; ++pass) {
        bool rootFound = false;
        if (!runPass(pass, &rootFound)) {
            logCriticalAndDiagnosis(pass == 0 && !rootFound ? "ProgCfg root element not found\n"
                                                            : "Failed to parse PLC Config file\n");
            return false;
        }
    }
    if (retained)
        (void)retained->assignStorage(*m_context);
    return true;
}

bool ConfigLoader::runPass(int pass, bool *rootFound)
{
    if (rootFound)
        *rootFound = false;
    if (!m_context)
        return false;
    ConfigPassState state(this, m_context, pass);
    const int result = configXmlParseEvents(kProgCfg, m_info.size ? &m_info : nullptr, onStart, onEnd, &state);
    if (state.refused)
        return false;
    if (result != 0) {
        if (result == ConfigXmlOutOfMemory) {
            const QByteArray text = "ProgCfg XML parse out of memory (phase " + QByteArray::number(pass) + ")\n";
            logCriticalAndDiagnosis(text.constData());
        }
        if (rootFound)
            *rootFound = state.rootSeen;
        return false;
    }
    if (pass == 5) {
        state.peer.finish(peerExchange);
        return true;
    }
    if (pass != 0)
        return true;
    if (!state.rootSeen || !state.stack.isEmpty())
        return false;
    quint32 flags = 0;
    for (const QByteArray &name : state.sections)
        parseConfigSection(name, &flags);
    const quint32 dropped = m_context->configuredSections & ~flags;
    if (dropped & SectionFlag::MbMaster) {
        if (rtuMasterListener)
            removeStateListener(*m_context, rtuMasterListener);
        if (modbusRtuMaster)
            modbusRtuMaster->stop();
        plcBitReset(Device::sm(80));
    }
    if (dropped & SectionFlag::MtMaster) {
        if (tcpMasterListener)
            removeStateListener(*m_context, tcpMasterListener);
        if (modbusTcpMaster)
            modbusTcpMaster->stop();
        plcBitReset(Device::sm(82));
    }
    if (dropped & SectionFlag::MtSlave) {
        if (modbusTcpSlave)
            modbusTcpSlave->stop();
        plcBitReset(Device::sm(83));
    }
    if (dropped & SectionFlag::MbSlave) {
        if (modbusRtuSlave)
            modbusRtuSlave->stop();
        plcBitReset(Device::sm(81));
    }
    if (dropped & SectionFlag::EipScan) {
        if (eipScanner)
            eipScanner->stop();
        plcBitReset(Device::sm(84));
    }
    m_context->configuredSections = flags;
    m_context->configuredSections2 = 0;
    if (rootFound)
        *rootFound = true;
    return true;
}

void ConfigLoader::parseConfigSection(const QByteArray &name, quint32 *flags)
{
    qInfo("parsing config file %s\n", name.constData());
    auto take = [this](ConfigSectionModule *module, const QByteArray &section, VmStateListener listener,
                       int statusBit) {
        const bool taken = module && module->load(section.constData());
        if (taken && listener)
            addStateListener(*m_context, listener);
        plcWriteBit(Device::sm(statusBit), !taken);
    };
    if (name == "HARD") {
        if (localBus)
            (void)localBus->localBusLoad(name.constData());
    } else if (name == "MBMASTER") {
        take(modbusRtuMaster, name, rtuMasterListener, 80);
        *flags |= SectionFlag::MbMaster;
    } else if (name == "MTMASTER") {
        take(modbusTcpMaster, name, tcpMasterListener, 82);
        *flags |= SectionFlag::MtMaster;
    } else if (name == "MTSLAVE") {
        take(modbusTcpSlave, name, nullptr, 83);
        *flags |= SectionFlag::MtSlave;
    } else if (name == "MBSLAVE") {
        // The RTU master and slave share the serial port; a listed master wins.
        if (*flags & SectionFlag::MbMaster)
            plcBitSet(Device::sm(81));
        else
            take(modbusRtuSlave, name, nullptr, 81);
        *flags |= SectionFlag::MbSlave;
    } else if (name == "EIPSCAN") {
        take(eipScanner, name, eipListener, 84);
        *flags |= SectionFlag::EipScan;
    }
}
