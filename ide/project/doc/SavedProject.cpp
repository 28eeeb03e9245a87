// The generated grammar first: Qt's keyword macros would break its declarations.
#include <st/grammar/STParseAhead.h>
#include "SavedProject.h"

#include <app/ArchiveContainer.h>
#include <foundation/files/ConfinedPath.h>
#include <foundation/files/FileBytes.h>
#include <foundation/xml/DomReader.h>
#include <frames/ProgramEditorFrame.h>
#include <project/build/BuildCheckFailures.h>
#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/doc/HardwareCatalogLimits.h>
#include <hardware/modbus/doc/ModbusCommandCells.h>
#include <hardware/modbus/doc/ModbusCommandRules.h>
#include <hardware/modbus/doc/ModbusFrameKinds.h>
#include <hardware/peerexchange/PeerExchangePsnet.h>
#include <hardware/pluginapi/Fieldbusplugins.h>
#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <project/PLC_Project.h>
#include <project/PluginFramebase.h>
#include <plcmodel/BuildMessage.h>
#include <ladder/LadderParams.h>
#include <ladder/doc/LadderProgram.h>
#include <plcmodel/PLC.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>
#include <st/doc/StTextDocument.h>
#include <st/VarDeclarationParser.h>
#include <st/forms/StBlockCalls.h>
#include <st/widget/StCallOutline.h>
#include <variables/doc/ConstTable.h>
#include <variables/doc/UserVarAudit.h>
#include <variables/types/UserTypeFile.h>
#include <variables/tables/PouInterfaceFile.h>

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

QString tr_(const char *text)
{
    return QCoreApplication::translate("SavedProject", text);
}

// The PLC's lists of blocks in the project file, in the build's order after the main program.
constexpr std::pair<const char *, int> kBlockLists[] = {{"SubFuns", 2}, {"FBs", 3}, {"FCs", 4}, {"inqrs", 5}};
// The project's global blocks, which every PLC's program may call.
constexpr std::pair<const char *, int> kGlobalLists[] = {
    {"Global_Subs", 2}, {"Global_FBs", 3}, {"Global_FCs", 4}, {"Global_Inqr", 5}};

// A path of the project file read as the IDE reads it: its first part the PLC's name (a global block's path
// as listed), each part a plain name below the project folder. Empty, with the reason, when a part is not.
QString confinedPath(const QString &listed, const QString &plcName, QString *error)
{
    QStringList parts = listed.split(QLatin1Char('/'));
    if (!plcName.isEmpty())
        parts[0] = plcName;
    const auto odd =
        std::find_if(parts.cbegin(), parts.cend(), [](const QString &part) { return !isPlainFileName(part); });
    if (odd != parts.cend()) {
        *error = tr_("\"%1\" of the project file is not a path below the project: \"%2\" is not a plain name.")
                     .arg(listed, *odd);
        return QString();
    }
    return parts.join(QLatin1Char('/'));
}

// The language the block's info file names, a function's return type, an interrupt's id and the page its
// variable panel shows (1 its declaration text); -1, with the reason, when it cannot be read here.
int blockLanguage(const QString &base, const QString &path, int *returnType, qint16 *irqId, int *variablePage,
                  QString *error)
{
    const QString relative = path + QStringLiteral(".info");
    if (const QString why = ProgramEditorFrame::refusedBlockFile(base, relative); !why.isEmpty()) {
        *error = tr_("The block \"%1\" could not be read: %2.").arg(path, why);
        return -1;
    }
    QByteArray content;
    bool container = false;
    QDomDocument info;
    if (!readProtectedFile(base + relative, content, nullptr, &container) || !setBoundedDomContent(info, content)) {
        *error = tr_("The block \"%1\" could not be read: cannot open %2.").arg(path, relative);
        return -1;
    }
    // Its program files are enciphered: only its editor, with the password, reads them.
    if (container) {
        *error = tr_("The block \"%1\" is protected by a password and is read by its editor only.").arg(path);
        return -1;
    }
    bool ok = false;
    const int returned = info.documentElement().attribute(QStringLiteral("FC_ReturnDataType")).toInt(&ok);
    *returnType = ok ? returned : 0;
    const int irq = info.documentElement().attribute(QStringLiteral("IrqId")).toInt(&ok);
    *irqId = qint16(ok ? irq : 0);
    *variablePage = info.documentElement().attribute(QStringLiteral("varIndex")).toInt();
    const int language = info.documentElement().attribute(QStringLiteral("Language")).toInt(&ok);
    return ok ? language : 0;
}

// The elements the device keeps for the PLC's frame of that path, in order, each path read with the PLC's own
// name first as the IDE's open reads it.
std::vector<QDomElement> savedFrames(const QDomElement &device, const QString &plcName, const QString &path)
{
    std::vector<QDomElement> frames;
    for (QDomElement element = device.firstChildElement(QStringLiteral("workspace_frame")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("workspace_frame"))) {
        if (savedFramePath(element.attribute(QStringLiteral("name")), plcName) == path)
            frames.push_back(element);
    }
    return frames;
}

// The tabs of the PLC's User variable frame, as the frame reads them when the project opens: the last
// element the device keeps for it.
std::vector<UserVarTab> savedUserVarTabs(const QDomElement &device, const QString &plcName)
{
    const std::vector<QDomElement> frames = savedFrames(device, plcName, userVariableFramePath(plcName));
    return readUserVarTabs(frames.empty() ? QDomElement() : frames.back());
}

// The constants of the PLC's Define Variables frame registered in the PLC, as its open registers them: every
// element the device keeps for it, in order.
void registerConstants(const QDomElement &device, PLC &plc)
{
    for (const QDomElement &frame : savedFrames(device, plc.name, plc.name + QStringLiteral("/Const Variables")))
        registerSavedConstants(plc, frame);
}

// The audit of the PLC's user variables, reported as its frame's findings; true when one is an error.
bool userVariableAuditFailed(const SavedPlc &plc)
{
    const QString frame = userVariableFramePath(plc.plc->name);
    return reportUserVarAudit(plc.plc->name, auditUserVariables(*plc.plc, frame, plc.userVariables));
}

} // namespace

// A saved block as the build reads it: its path, its PLC, its interface and the calls its document holds.
class DocumentBlock : public userfunbase
{
public:
    DocumentBlock(const QString &path, int programType, int language, PLC *plc, ProjectMag *project)
        : userfunbase(path.section(QLatin1Char('/'), -1), path.section(QLatin1Char('/'), 0, -2), programType)
    {
        m_plc = plc;
        m_projectMag = project;
        m_language = language;
    }

    void setDocuments(LadderProgram *ladder, StTextDocument *text)
    {
        m_ladder = ladder;
        m_text = text;
    }
    // A ladder function block's or function's variables and FB instances, as its panel's table file holds them,
    // and a function's return type (0xffff for none).
    void setInterface(std::vector<PLC_VAR_PTR> variables, QList<ExtraVarEntry> instances, int returnType)
    {
        m_interface = std::move(variables);
        m_instances = std::move(instances);
        m_returnType = returnType;
    }
    // Or as the declaration text its panel shows declares them, read when they are first asked for: every block
    // of the project is known by then, as when the IDE's panel reads them.
    void setDeclarationText(const QString &text) { m_declarations = text; }
    // Its own variables set as its panel sets them: a function's return variable comes from its return type.
    void setOwnVariables(const std::vector<PLC_VAR_PTR> &variables)
    {
        m_declarations.reset();
        m_interface.clear();
        std::copy_if(variables.begin(), variables.end(), std::back_inserter(m_interface),
                     [](const PLC_VAR_PTR &var) { return var && var->kind() != 7; });
        if (m_returnType != 0xffff)
            appendReturnVariable(m_interface, name(), m_returnType);
    }
    const std::vector<PLC_VAR_PTR> &ownVariables() const { return interface(); }
    const QList<ExtraVarEntry> &instances() const
    {
        (void)interface();
        return m_instances;
    }
    ProgramDocument *document() const
    {
        if (m_ladder)
            return m_ladder;
        return m_text;
    }

    // A program's variables are its PLC's (a global one has none); a function block's or function's those its
    // text declares.
    std::vector<PLC_VAR_PTR> variables() const override
    {
        const int type = programType();
        const bool program = (type == 1 || type == 2 || type == 5) && m_plc;
        const std::vector<PLC_VAR_PTR> source =
            m_text ? m_text->readVariables(m_plc) : program ? m_plc->globalVars : interface();
        return ProgramEditorFrame::interfaceOrder(source, m_plc ? m_plc->name : QStringLiteral("Global"),
                                                  fullPath(true));
    }
    // A text block's calls are those its editor collects; the records the build numbers go to its document.
    QList<BlockCall> blockCalls() const override
    {
        if (m_ladder)
            return m_ladder->blockCalls();
        if (!m_text)
            return {};
        std::list<std::shared_ptr<userFunInfo>> entries;
        const QList<BlockCall> calls =
            stSourceBlockCalls(m_text->fullSourceText(), programType(), m_outline, m_projectMag, m_plc, fullPath(true), entries);
        m_text->setCallInfos(entries);
        return calls;
    }

private:
    const std::vector<PLC_VAR_PTR> &interface() const
    {
        if (m_declarations) {
            std::vector<ExtraVarEntry> extra;
            QString refusal;
            (void)readBlockDeclarations(m_projectMag, *m_declarations, fullPath(true), programType(), m_interface,
                                        extra, &refusal);
            m_instances = QList<ExtraVarEntry>(extra.begin(), extra.end());
            if (m_returnType != 0xffff)
                appendReturnVariable(m_interface, name(), m_returnType);
            m_declarations.reset();
        }
        return m_interface;
    }

    mutable StCallOutline m_outline;
    LadderProgram *m_ladder = nullptr;
    StTextDocument *m_text = nullptr;
    mutable std::vector<PLC_VAR_PTR> m_interface;
    mutable QList<ExtraVarEntry> m_instances;
    mutable std::optional<QString> m_declarations;
    int m_returnType = 0xffff;
};

namespace {

// The block's language and program file, and the block registered in the project for the call boxes and
// the text blocks' compiles to find; false, with the reason, when it cannot be read here.
bool prepareBlock(const QString &base, PLC *plc, SavedBlock &block, ProjectMag &project, QString *error)
{
    int returnType = 0;
    int variablePage = 0;
    block.language = blockLanguage(base, block.path, &returnType, &block.irqId, &variablePage, error);
    if (block.language < 0)
        return false;
    // The ST editor takes programs, function blocks and functions only: the IDE builds such a block as nothing.
    if (block.language == 1 && (block.programType == 2 || block.programType == 5)) {
        *error = tr_("The block \"%1\" is a sub-program or interrupt in ST, which no editor reads.").arg(block.path);
        return false;
    }
    if (block.language != 0 && block.language != 1) {
        *error = tr_("The block \"%1\" is written in a language (%2) read by its editor only.")
                     .arg(block.path)
                     .arg(block.language);
        return false;
    }
    block.programFile =
        ProgramEditorFrame::collapsePath(block.path + ProgramEditorFrame::languageExtension(block.language));
    if (const QString why = ProgramEditorFrame::refusedBlockFile(base, block.programFile); !why.isEmpty()) {
        *error = tr_("The block \"%1\" could not be read: %2.").arg(block.path, why);
        return false;
    }
    block.block = static_cast<DocumentBlock *>(
        project.addBlock(
            std::make_unique<DocumentBlock>(block.path, block.programType, block.language, plc, &project)));
    if (block.language == 0 && (block.programType == 3 || block.programType == 4)) {
        // As its panel reads it: a table file that is missing or unreadable leaves the interface empty.
        const QString table = ProgramEditorFrame::collapsePath(block.path) + QStringLiteral("_var.xml");
        if (const QString why = ProgramEditorFrame::refusedBlockFile(base, table); !why.isEmpty()) {
            *error = tr_("The block \"%1\" could not be read: %2.").arg(block.path, why);
            return false;
        }
        std::vector<PLC_VAR_PTR> variables;
        QList<ExtraVarEntry> instances;
        const bool tableRead =
            readPouInterface(base + table, block.programType, block.block->name(), &project, &variables, &instances);
        const int returned = block.programType == 4 ? returnType : 0xffff;
        if (returned != 0xffff)
            appendReturnVariable(variables, block.block->name(), returned);
        block.block->setInterface(std::move(variables), std::move(instances), returned);
        // The panel reads its declaration text beside its table, and shows it on its text page.
        if (tableRead && variablePage == 1) {
            const QString text = ProgramEditorFrame::collapsePath(block.path) + QStringLiteral("_var.st");
            if (const QString why = ProgramEditorFrame::refusedBlockFile(base, text); !why.isEmpty()) {
                *error = tr_("The block \"%1\" could not be read: %2.").arg(block.path, why);
                return false;
            }
            QByteArray bytes;
            (void)readFileBytes(base + text, bytes);
            // Read as a text file: its line ends become "\n".
            const QString declarations = QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            block.block->setDeclarationText(declarations);
        }
    }
    return true;
}

// The block's document read from its program file.
bool readDocument(const QString &base, SavedBlock &block, ProjectMag &project, const StTextServices *services,
                  QString *error)
{
    const QString file = base + block.programFile;
    if (block.language == 0) {
        // The editor's settings, as a ladder editor reads them before it draws: the program's networks
        // take the installation's column setting and call box measure with no editor made.
        LadderParams::refresh();
        block.ladder = std::make_unique<LadderProgram>(&project, nullptr, block.programType, block.block);
        block.block->setDocuments(block.ladder.get(), nullptr);
        QString why;
        switch (block.ladder->readFile(file, &why)) {
        case LadderProgram::FileRead::Read:
            return true;
        case LadderProgram::FileRead::NotOpened:
            why = tr_("cannot open %1").arg(block.programFile);
            break;
        case LadderProgram::FileRead::Damaged:
            break;
        }
        *error = tr_("The block \"%1\" could not be read: %2.").arg(block.path, why);
        return false;
    }
    StBlockSource source;
    source.programFile = file;
    source.programType = block.programType;
    source.plcName = block.block->plc() ? block.block->plc()->name : QStringLiteral("Global");
    source.blockPath = block.path;
    source.lookup = &project;
    source.services = services;
    QString why;
    block.text = openStBlock(source, &why);
    if (!block.text) {
        *error = tr_("The block \"%1\" could not be read: %2.").arg(block.path, why);
        return false;
    }
    block.block->setDocuments(nullptr, block.text.get());
    return true;
}

// The blocks of one saved PLC, found by their full paths.
class SavedPlcBlocks : public ProgramBuildBlocks
{
public:
    explicit SavedPlcBlocks(SavedPlc &plc) : m_plc(plc) {}

    userfunbase *mainBlock() const override
    {
        return !m_plc.blocks.empty() && m_plc.blocks.front().programType == 1 ? m_plc.blocks.front().block
                                                                              : nullptr;
    }
    userfunbase *findBlock(const QString &path) const override
    {
        if (const SavedBlock *block = m_plc.block(path))
            return block->block;
        const auto global = std::find_if(m_plc.globalBlocks.cbegin(), m_plc.globalBlocks.cend(),
                                         [&path](const SavedBlock *block) { return block->path == path; });
        if (global != m_plc.globalBlocks.cend())
            return (*global)->block;
        // The system blocks the compiles call, which the project lays out from the catalogue.
        ProjectMag *project = catalogueBlocks();
        return project && path.startsWith(QLatin1String("INNER/")) ? project->findBuildBlock(path) : nullptr;
    }
    ProgramDocument *documentOf(userfunbase *block) const override
    {
        auto *saved = dynamic_cast<DocumentBlock *>(block);
        return saved ? saved->document() : nullptr;
    }
    userfunbase *blockForInstruction(const PLCFun *definition, qint32 overloadCode) override
    {
        ProjectMag *project = catalogueBlocks();
        return project ? project->blockForInstruction(definition, true, overloadCode) : nullptr;
    }
    QString checkBeforeLink(std::optional<QString> *shownIl) override
    {
        if (userVariableAuditFailed(m_plc))
            return refuseBeforeLink(*m_plc.plc, *this, shownIl);
        if (hardwareChecksFailed())
            return hardwareCheckFailure(m_plc.plc->name, mainPathOf(m_plc), shownIl);
        if (modbusChecksFailed())
            return refuseBeforeLink(*m_plc.plc, *this, shownIl);
        return QString();
    }
    // Every PLC has its hardware configuration, as in the IDE.
    bool hasInterruptAssignment() const override { return true; }
    std::vector<InterruptSection> interruptSections() const override
    {
        const QStringList assigned = assignedInterruptPrograms(m_plc.hardware);
        std::vector<InterruptSection> sections;
        for (const SavedBlock &block : m_plc.blocks) {
            if (block.programType == 5 && assigned.contains(block.block->name()))
                sections.push_back({block.path, block.irqId, block.block, QString(), block.path});
        }
        for (const SavedShadow &shadow : m_plc.shadows) {
            const QString name = lastPathPart(shadow.referencedPath);
            if (assigned.contains(name))
                sections.push_back({Shadow::pathOf(m_plc.plc->name, shadow.referencedPath), shadow.irqId,
                                    findBlock(shadow.referencedPath), shadow.referencedPath, name});
        }
        return sections;
    }

private:
    // The pins two axes or counters share, each warned of under its frame; then the axes the hardware
    // configuration cannot run, each an error under its frame.
    bool hardwareChecksFailed() const
    {
        const PinConflicts pins = pinConflicts(m_plc.hardware.pinUsers);
        for (size_t user = 0; user < pins.warnings.size(); ++user) {
            for (const QString &text : pins.warnings[user]) {
                BuildMessage message;
                message.setText(text);
                reportBuildMessage(m_plc.plc->name,
                                   Framebase::collapsePath(m_plc.hardwarePath + QLatin1Char('/')
                                                           + m_plc.hardware.pinUsers[user].name),
                                   message);
            }
        }
        const std::vector<AxisSettingError> errors =
            impossibleAxisSettings(m_plc.hardware, [](const HardwareBuildSettings::Axis &axis) {
                return Framebase::shownName(axis.name, axis.label);
            });
        for (const AxisSettingError &axis : errors)
            reportBuildError(m_plc.plc->name,
                             Framebase::collapsePath(m_plc.hardwarePath + QLatin1Char('/') + axis.axisName), axis.text);
        return !errors.empty();
    }
    // The Modbus masters' refused cells, each line reported under its frame as the IDE's bus step reports them.
    bool modbusChecksFailed() const
    {
        bool failed = false;
        for (const auto &[path, master] : m_plc.modbusMasters) {
            const QStringList findings =
                invalidSavedCommandCells(master.rows, master.tcp, m_plc.plc.get(), master.refusals);
            for (const QString &line : cellFindingsText(findings).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                reportBuildError(m_plc.plc->name, path, line);
            failed = failed || !findings.isEmpty();
        }
        return failed;
    }
    static QString mainPathOf(const SavedPlc &plc) { return plc.plc->name + QStringLiteral("/Main"); }
    // The project the saved blocks are read into, which also holds the system blocks laid out for them.
    ProjectMag *catalogueBlocks() const
    {
        return m_plc.blocks.empty() ? nullptr : m_plc.blocks.front().block->projectMag();
    }

    SavedPlc &m_plc;
};

// The blocks of one list of the project file, each prepared; plcName empty for the global lists.
bool prepareList(const QString &base, const QDomElement &parent, const char *list, int type, PLC *plc,
                 ProjectMag &project, std::vector<SavedBlock> &blocks, QString *error)
{
    const QDomElement entries = parent.firstChildElement(QString::fromLatin1(list));
    for (QDomElement entry = entries.firstChildElement(QStringLiteral("SubFun")); !entry.isNull();
         entry = entry.nextSiblingElement(QStringLiteral("SubFun"))) {
        const QString listed = entry.attribute(QStringLiteral("file"));
        if (listed.isEmpty()) {
            *error = tr_("An entry of \"%1\" in the project file names no block file.").arg(QString::fromLatin1(list));
            return false;
        }
        SavedBlock block;
        block.path = confinedPath(listed, plc ? plc->name : QString(), error);
        block.programType = type;
        if (block.path.isEmpty() || !prepareBlock(base, plc, block, project, error))
            return false;
        blocks.push_back(std::move(block));
    }
    return true;
}

// The name of the PLC's interrupt program or shadow of that id, as the IDE's PLC finds it; empty for none.
QString interruptProgramOfId(const SavedPlc &saved, int id)
{
    const auto program = std::find_if(saved.blocks.cbegin(), saved.blocks.cend(), [id](const SavedBlock &b) {
        return b.programType == 5 && int(b.irqId) == id;
    });
    if (program != saved.blocks.cend())
        return program->block->name();
    const auto shadow = std::find_if(saved.shadows.cbegin(), saved.shadows.cend(),
                                     [id](const SavedShadow &s) { return int(s.irqId) == id; });
    return shadow == saved.shadows.cend() ? QString() : lastPathPart(shadow->referencedPath);
}

// What the PLC's CPU module entry in its family's catalogue bounds, read as the IDE's rack reads it.
HardwareCatalogLimits cpuCatalogLimits(const PLC &plc)
{
    HardwareCatalogUtil::CatalogProblem problem = HardwareCatalogUtil::CatalogProblem::None;
    return hardwareCatalogLimits(
        HardwareCatalogUtil::catalogModule(HardwareCatalogUtil::catalogDocument(plc.family, &problem), plc.type));
}

// What the pin selectors of the PLC's axis and counter pages offer, from its CPU module's catalogue entry.
HardwarePinCatalogue cpuPinCatalogue(const PLC &plc)
{
    HardwareCatalogUtil::CatalogProblem problem = HardwareCatalogUtil::CatalogProblem::None;
    const HardwareCatalogUtil::CatalogDocument catalog = HardwareCatalogUtil::catalogDocument(plc.family, &problem);
    return hardwarePinCatalogue(HardwareCatalogUtil::catalogModule(catalog, plc.type), catalog.valueList);
}

// The settings the build checks of the PLC's hardware configuration frame, found by its path as the IDE's
// open finds it; its interrupt ids name the PLC's interrupt programs.
void readHardware(const QDomElement &device, SavedPlc &saved)
{
    const QString path = saved.plc->name + QStringLiteral("/Hardwareconfig");
    saved.hardwarePath = path;
    // Every PLC of the IDE has its hardware configuration, which sends its section with the program.
    saved.downloadSections.emplace(path, kHardwareSection);
    const std::vector<QDomElement> frames = savedFrames(device, saved.plc->name, path);
    if (frames.empty())
        return;
    const QDomElement hardware = frames.front().firstChildElement(QStringLiteral("hardware"));
    saved.hardware = readHardwareBuildSettings(hardware, cpuCatalogLimits(*saved.plc),
                                               [&saved](int id) { return interruptProgramOfId(saved, id); });
    saved.hardware.pinUsers = readPinUsers(hardware, cpuPinCatalogue(*saved.plc));
}

// A Modbus master's command rows as its frame's open reads them, bound as its table binds them once loaded; a
// slave has none and holds no register.
void readModbusMaster(int kind, const QDomElement &element, const QString &path, SavedPlc &saved)
{
    if (!isModbusMasterKind(kind))
        return;
    SavedModbusMaster master{isModbusTcpKind(kind), readSavedModbusCommands(element, kMaxModbusRows).rows, {}};
    master.refusals = bindSavedCommands(saved.registers, master.rows, master.tcp, saved.plc.get());
    saved.modbusMasters.insert_or_assign(path, std::move(master));
}

// The Modbus masters and slaves the device's "Modbus" elements hold, each the section of its frame; a frame of
// one kind is made once, as the IDE's PLC keeps the first frame of a path, and holds the commands of the last
// element of its kind, which its open loaded last.
void readModbusFrames(const QDomElement &device, SavedPlc &saved)
{
    for (QDomElement modbus = device.firstChildElement(QStringLiteral("Modbus")); !modbus.isNull();
         modbus = modbus.nextSiblingElement(QStringLiteral("Modbus"))) {
        for (const QDomElement &side : savedModbusSides(modbus)) {
            for (const auto &[kind, element] : savedModbusKinds(side)) {
                const QString path = Framebase::collapsePath(saved.plc->name + QLatin1Char('/')
                                                             + QString::fromLatin1(kModbusFrameKinds[kind].frameName));
                saved.downloadSections.emplace(path, QString::fromLatin1(kModbusFrameKinds[kind].section));
                readModbusMaster(kind, element, path, saved);
            }
        }
    }
}

// The device's plug-in frames, each the section its plug-in sends, at the path the IDE's PLC gives the frame it
// makes for a registered plug-in when it opens the element.
void readPluginFrames(const QDomElement &device, SavedPlc &saved)
{
    for (QDomElement child = device.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName().compare(QLatin1String("plugin_frame"), Qt::CaseInsensitive) != 0)
            continue;
        const Fieldbusplugins *plugin = FieldbusPluginManager::instance().plugin(child.attribute(QStringLiteral("pluginName")));
        const QString section = PluginFramebase::downloadSection(plugin);
        if (!section.isEmpty())
            saved.downloadSections.emplace(pluginFramePath(saved.plc->name, plugin->pluginKey()), section);
    }
}

// A device of the project file: its model and its blocks, each prepared.
bool readPlc(const QString &base, const QDomElement &device, ProjectMag &project, SavedPlc &saved, QString *error)
{
    const QString name = device.attribute(QStringLiteral("name"));
    if (!isPlainFileName(name)) {
        *error = tr_("A device of the project file has no plain name: \"%1\".").arg(name);
        return false;
    }
    saved.plc = std::make_unique<PLC>(nullptr, device.attribute(QStringLiteral("family")),
                                      device.attribute(QStringLiteral("type")),
                                      device.attribute(QStringLiteral("productcode")).toInt());
    saved.plc->name = name;
    // The blocks read below see the constants and the user variables as the PLC's, as in the IDE, whose open
    // reads the constants' frame first.
    registerConstants(device, *saved.plc);
    saved.userVariables = savedUserVarTabs(device, name);
    for (const UserVarTab &tab : saved.userVariables) {
        for (const UserVarRow &row : tab.rows)
            (void)registerUserVariable(*saved.plc, row);
    }
    SavedBlock main;
    main.path = name + QStringLiteral("/Main");
    if (!prepareBlock(base, saved.plc.get(), main, project, error))
        return false;
    saved.blocks.push_back(std::move(main));
    for (const auto &[list, type] : kBlockLists) {
        if (!prepareList(base, device, list, type, saved.plc.get(), project, saved.blocks, error))
            return false;
    }
    saved.shadows = ShadowManager::readShadows(device.firstChildElement(QStringLiteral("Shadow")));
    readHardware(device, saved);
    readModbusFrames(device, saved);
    readPluginFrames(device, saved);
    // A PLC with an HMI has the IDE's HMI frame, which sends the HMI's section.
    if (saved.plc->supportsHmi)
        saved.downloadSections.emplace(saved.plc->name + QStringLiteral("/HMI"), QStringLiteral("HMI"));
    const QDomElement hmi = device.firstChildElement(QStringLiteral("HMI"));
    if (!hmi.isNull()) {
        saved.hmiFolder = confinedPath(hmi.attribute(QStringLiteral("path")), name, error);
        if (saved.hmiFolder.isEmpty())
            return false;
    }
    return true;
}

} // namespace

SavedBlock::SavedBlock() = default;
SavedBlock::SavedBlock(SavedBlock &&) noexcept = default;
SavedBlock &SavedBlock::operator=(SavedBlock &&) noexcept = default;
SavedBlock::~SavedBlock() = default;

ProgramDocument *SavedBlock::document() const
{
    if (ladder)
        return ladder.get();
    return text.get();
}

std::vector<PLC_VAR_PTR> SavedBlock::ownVariables() const
{
    return block->ownVariables();
}

void SavedBlock::setOwnVariables(const std::vector<PLC_VAR_PTR> &variables)
{
    block->setOwnVariables(variables);
    ownVariablesChanged = true;
}

bool SavedBlock::save(const QString &projectFolder, QString *error)
{
    // As its editor saves it: the panel's files first.
    if (ownVariablesChanged && ladder) {
        std::vector<PLC_VAR_PTR> own;
        std::copy_if(block->ownVariables().begin(), block->ownVariables().end(), std::back_inserter(own),
                     [](const PLC_VAR_PTR &var) { return var->kind() != 7; });
        QString unwritten;
        if (!writePouInterface(QDir(projectFolder).filePath(ProgramEditorFrame::collapsePath(path)), programType,
                               block->name(), block->projectMag(), own, block->instances(), &unwritten)) {
            if (error)
                *error = tr_("Can't write %1").arg(unwritten);
            return false;
        }
        ownVariablesChanged = false;
    }
    const QString file = QDir(projectFolder).filePath(programFile);
    const bool written = ladder ? ladder->writeFile(file, false)
                                : text && writeFileBytes(file, pouFileBytes(text->fullSourceText()), error);
    if (!written && error && error->isEmpty())
        *error = tr_("Can't write %1").arg(programFile);
    return written;
}

SavedPlc::SavedPlc() = default;
SavedPlc::SavedPlc(SavedPlc &&) noexcept = default;
SavedPlc &SavedPlc::operator=(SavedPlc &&) noexcept = default;
SavedPlc::~SavedPlc() = default;

SavedBlock *SavedPlc::block(const QString &path)
{
    const auto found =
        std::find_if(blocks.begin(), blocks.end(), [&path](const SavedBlock &b) { return b.path == path; });
    return found == blocks.end() ? nullptr : &*found;
}

SavedProject::SavedProject() = default;

SavedProject::~SavedProject() = default;

bool SavedProject::open(const QString &folder, const StTextServices *services, QString *error)
{
    m_plcs.clear();
    m_folder = QDir(folder).absolutePath() + QLatin1Char('/');
    QDomDocument project;
    ProjectMag::ProjectXmlRefusal refusal;
    const QString file = m_folder + QStringLiteral("PRJ/Project.xml");
    if (ProjectMag::readProjectXml(file, project, &refusal) != ProjectMag::ProjectXmlRead::Read) {
        *error = refusal.reason.isEmpty() ? tr_("Can't open: %1").arg(file)
                                          : tr_("Open file format error: %1 (line %2): %3")
                                                .arg(file)
                                                .arg(refusal.line)
                                                .arg(refusal.reason);
        return false;
    }
    const QDomElement root = project.documentElement();
    PeerExchangeConfig peerExchange;
    const QDomElement shared = root.firstChildElement(QStringLiteral("peer_exchange"));
    // Read as the IDE reads it: what it cannot take keeps its default.
    if (!shared.isNull())
        (void)readPeerExchangeElement(shared, &peerExchange);
    // The blocks' documents go before the blocks they name.
    auto blocks = std::make_unique<ProjectMag>(ProjectMag::WithoutFrames{});
    // The user types first, as the IDE reads them: the variables and blocks read below name them.
    QString typeFile;
    QString why;
    if (!registerSavedUserTypes(root.firstChildElement(QStringLiteral("DefTypes")), m_folder, blocks.get(), &typeFile,
                                &why)) {
        *error = tr_("The user type file %1 could not be read: %2.").arg(typeFile, why);
        return false;
    }
    std::vector<SavedBlock> globals;
    std::vector<SavedPlc> plcs;
    for (const auto &[list, type] : kGlobalLists) {
        if (!prepareList(m_folder, root, list, type, nullptr, *blocks, globals, error))
            return false;
    }
    const QDomElement devices = root.firstChildElement(QStringLiteral("devices"));
    for (QDomElement device = devices.firstChildElement(QStringLiteral("device")); !device.isNull();
         device = device.nextSiblingElement(QStringLiteral("device"))) {
        SavedPlc saved;
        if (!readPlc(m_folder, device, *blocks, saved, error))
            return false;
        plcs.push_back(std::move(saved));
    }
    // The text blocks first: a call box of a ladder block takes its pins from the block it calls as it is read.
    for (int language : {1, 0}) {
        auto readAll = [&](std::vector<SavedBlock> &list) {
            return std::all_of(list.begin(), list.end(), [&](SavedBlock &block) {
                return block.language != language || readDocument(m_folder, block, *blocks, services, error);
            });
        };
        if (!readAll(globals) || !std::all_of(plcs.begin(), plcs.end(), [&](SavedPlc &p) { return readAll(p.blocks); }))
            return false;
    }
    m_plcs = std::move(plcs);
    m_globals = std::move(globals);
    m_blocks = std::move(blocks);
    m_peerExchange = peerExchange;
    QStringList names;
    for (const SavedPlc &plc : m_plcs)
        names << plc.plc->name;
    syncPeerExchangeStations(&m_peerExchange, names);
    for (SavedPlc &plc : m_plcs) {
        for (SavedBlock &block : m_globals)
            plc.globalBlocks.push_back(&block);
    }
    return true;
}

SavedPlc *SavedProject::plc(const QString &name)
{
    const auto found =
        std::find_if(m_plcs.begin(), m_plcs.end(), [&name](const SavedPlc &p) { return p.plc->name == name; });
    return found == m_plcs.end() ? nullptr : &*found;
}

QString SavedProject::programConfiguration(SavedPlc &plc, const ProgramBuildResults &build)
{
    PeerExchangeProject shared;
    for (SavedPlc &each : m_plcs)
        shared.plcs.append(each.plc.get());
    shared.settings = &m_peerExchange;
    const SavedPlcBlocks blocks(plc);
    const QString mainPath = plc.plc->name + QStringLiteral("/Main");
    QStringList sections;
    for (const auto &entry : plc.downloadSections)
        sections << entry.second;
    return ::programConfiguration(
        *plc.plc, build, blocks, sections,
        [&](QXmlStreamWriter &writer) { PeerExchangePsnet::writeProgCfgSection(writer, plc.plc->name, &shared); },
        [&](const QString &path) {
            reportBuildError(plc.plc->name, mainPath,
                             QStringLiteral("Error:")
                                 + QCoreApplication::translate("PLC_Project", "Can't find the %1 library? Is it undefined")
                                       .arg(path));
        });
}

QString userVariableFramePath(const QString &plcName)
{
    return plcName + QStringLiteral("/User variable");
}

QString savedFramePath(const QString &listed, const QString &plcName)
{
    QStringList parts = listed.split(QLatin1Char('/'));
    parts[0] = plcName;
    return parts.join(QLatin1Char('/'));
}

std::vector<BlockBuild> buildBlocks(SavedPlc &plc)
{
    plc.plc->resetTempAllocation();
    STParseAhead ahead;
    for (const SavedBlock &block : plc.blocks)
        block.document()->queueParse(ahead);
    std::vector<BlockBuild> built;
    for (const SavedBlock &block : plc.blocks) {
        BlockBuild result;
        result.path = block.path;
        result.il = compileInBuild(*block.document(), plc.plc.get(), &ahead, &result.failed);
        built.push_back(std::move(result));
    }
    return built;
}

ProgramBuild buildProgram(SavedPlc &plc)
{
    SavedPlcBlocks blocks(plc);
    STParseAhead ahead;
    return buildProgram(*plc.plc, blocks, ahead);
}
