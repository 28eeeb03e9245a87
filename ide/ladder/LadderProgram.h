#pragma once

#include <ladder/doc/LadderWrite.h>

#include <frames/CallBoxSite.h>
#include <frames/ProgramDocument.h>
#include <frames/ProgramEditorReadResult.h>
#include <plcmodel/InstructionLineChecks.h>
#include <plcmodel/PLC_Var.h>
#include <plcmodel/VarDeclarationText.h>
#include <st/BuildMessage.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Element;
class LadderNetwork;
class LadderProjectLookup;
class PLC;
class QDomDocument;
class QJsonArray;
class QJsonObject;
class QDomElement;
class QUndoCommand;
class QUndoStack;
class userfunbase;

// The compile messages of a program editor, for the frame and the AI assistant.
struct ProgramEditorDiagnostics
{
    bool ok = true;
    QStringList errors;
    QStringList warnings;
    QStringList notes;
    std::vector<BuildMessage> messages;
};

// A ladder program block without a widget: its networks in order, the undo
// steps that change them, whether it changed since it was read or saved, the
// record it is saved as and its compile. The ladder editor is a view of it;
// what reads or writes a program without showing it talks to this class.
class LadderProgram : public QObject, public ProgramDocument
{
    Q_OBJECT
public:
    // `project` is where the program looks up the blocks it calls, null
    // outside a project; `block` the program block the networks belong to
    // (its path, PLC and interface variables), null for a program of no
    // block; `plc` the PLC whose own block it is, if any.
    LadderProgram(LadderProjectLookup *project, PLC *plc, int programType, userfunbase *block,
                  QObject *parent = nullptr);
    ~LadderProgram() override;

    LadderProjectLookup *project() const { return m_project; }
    PLC *ownPlc() const { return m_ownPlc; }
    userfunbase *block() const { return m_block; }
    int programType() const { return m_programType; }
    PLC *targetPlc() const;
    std::vector<PLC_VAR_PTR> blockVariables() const;
    QString blockPath() const;

    // ---- Networks, in program order
    const QList<LadderNetwork *> &networks() const { return m_networks; }
    LadderNetwork *networkByLabel(const QString &label) const;
    QList<Element *> elementsOfKind(int typeCode, bool skipExcluded = false) const;

    // A new empty network in no list yet. It stays until the program goes or
    // discardNetwork takes it.
    LadderNetwork *createNetwork();
    // Deletes a network that is in no list and that no undo step holds; any other stays.
    void discardNetwork(LadderNetwork *network);
    // Held by an undo step; the last release deletes a network that is out of the list.
    void holdNetwork(LadderNetwork *network);
    void releaseNetwork(LadderNetwork *network);

    // The list's own changes, which the undo steps make; none is an undo step
    // itself. The labels follow the positions after each.
    void insertNetwork(LadderNetwork *network, int index);
    void removeNetwork(LadderNetwork *network);
    void replaceNetwork(LadderNetwork *incoming, LadderNetwork *old);
    void setNetworks(const QList<LadderNetwork *> &list);
    // Drops every network (no undo step).
    void clear();
    // A new program: four empty networks and no undo steps.
    void reset();

    // ---- Edits as undo steps
    QUndoStack *undoStack() const;
    // The stack of the frame, shared with the block's variable panel.
    void setUndoStack(QUndoStack *stack);
    // Runs an edit through the undo stack.
    void pushEdit(QUndoCommand *command);
    void insertEmptyNetworks(int index, int count);
    void deleteNetwork(LadderNetwork *network);
    void replaceNetworkAt(int index, LadderNetwork *incoming);
    void pasteNetworks(int index, const QList<LadderNetwork *> &networks);
    // Replaces the whole list.
    void importNetworks(const QList<LadderNetwork *> &networks);

    // ---- Modified: an undo step since the program was read or saved that is
    // not undone, or a change that takes no undo step.
    bool isModified() const { return m_modified; }
    void markChanged();
    void markSaved();

    // ---- Records
    // Reads the "ldprogram" of a program file's root as a whole: when one
    // network cannot be read nothing changes and the reason is returned.
    bool load(const QDomElement &root, QString *error = nullptr);
    // Reads a program file as load does. A file that cannot be opened, is no
    // well-formed XML or holds a network that cannot be read changes nothing;
    // a damaged file's reason is in `error`.
    enum class FileRead { Read, NotOpened, Damaged };
    FileRead readFile(const QString &path, QString *error);
    // The networks of a program record, for a paste; those that cannot be
    // read are left out, their reasons in `errors`.
    QList<LadderNetwork *> readNetworks(const QDomElement &root, QStringList *errors);
    QDomDocument toDocument(bool skipExcluded) const;
    // Writes the program file; saved, the program is no longer modified.
    bool writeFile(const QString &path, bool skipExcluded);
    // The editor's view settings saved with the program.
    bool showsNotes() const { return m_showNotes; }
    void setShowNotes(bool on) { m_showNotes = on; }
    bool labelsHidden() const { return m_labelsHidden; }
    void setLabelsHidden(bool on) { m_labelsHidden = on; }

    // ---- Compile
    // The IL of the included networks; empty and `failed` set when one fails.
    QString compile(bool *failed, PLC *plc, int mode);
    // ProgramDocument: the same compile for the target's PLC and mode.
    QString compile(const ProgramBuildTarget &target, bool *error) override
    {
        return compile(error, target.plc, target.mode);
    }
    ProgramEditorDiagnostics compileDiagnostics(PLC *plc);
    // The block calls resolved while the program compiles; empty otherwise.
    const QList<BlockCall> &compileBlockCalls() const { return m_compileBlockCalls; }
    // Whether an instruction box of the program names the label as its first
    // operand (a CJ into that network); excluded networks count too.
    bool isJumpTarget(const QString &label) const;

    // ---- The assistant's reads ("ld_ai_json")
    // Networks start..end (1-based; an end below 1 reads to the last). A
    // range that cannot be exported reads as its skeleton and layout with the
    // compile's messages.
    ProgramEditorReadResult aiReadContent(PLC *plc, int start, int end);
    // The networks' export alone; a merged range gives nothing when one fails.
    QString aiReadNetworks(PLC *plc, int start, int end);

    // ---- The assistant's write
    // Applies an "ld_ai_json" document to the networks whose logic or note
    // differs from `baseline` (the document as read before), after checking
    // all of it; refused, nothing changes. Without a host the networks are
    // the program's own and a document that declares variables is refused.
    LadderWriteResult applyAssistantWrite(PLC *plc, const QString &baseline, const QString &text,
                                          LadderWriteHost *host = nullptr);
    // Whether the network of a name is there or can be appended ("Network_N", N up to 300).
    bool canEnsureNetwork(const QString &name, QString *error) const;
    // Appends empty networks up to the named one; the error word on failure.
    bool ensureNetwork(const QString &name, QString *error);

    // ---- The assistant's declarations ("variables_st")
    // Parses the declaration text and declares its variables where the host
    // keeps them: its user variables for a main program or interrupt, its
    // block variables for a function block or function. The FB/FC instances
    // it declares stay pending until a call box or the declared instances
    // hold them. False with the reason.
    bool declareAssistantVariables(const QString &text, LadderWriteHost *host, QString *error);
    // The instances the assistant declared that nothing else holds yet.
    const QList<ExtraVarEntry> &pendingInstances() const { return m_pendingInstances; }
    // After new logic: the instances its call boxes or the declared ones hold are no longer pending.
    void settlePendingInstances();

    // ---- Calls
    // One entry per FB instance (its call records merged), one per FC call box,
    // and one per declared instance without a call box.
    QList<BlockCall> blockCalls() const;
    QList<CallBoxSite> callBoxSites() const;
    int replaceCallPath(const QString &oldPath, const QString &newPath);
    int callPathCount(const QString &path) const;
    // The instances the block declares beside its call boxes (its variable
    // panel's), as the editor knows them.
    void setDeclaredInstances(std::function<QList<ExtraVarEntry>()> source) { m_declaredInstances = std::move(source); }
    // The declared instances, the pending ones, then the call boxes' FB instances; the first of a name holds.
    QList<ExtraVarEntry> instanceVarEntries() const;
    QList<ExtraVarEntry> callBoxInstanceEntries() const;

signals:
    // The list changed; the labels do not follow yet.
    void networkInserted(LadderNetwork *network, int index);
    void networkRemoved(LadderNetwork *network, int index);
    // The labels follow the positions again.
    void networksRelabelled();
    // After a replacement's insertion and removal.
    void networkReplaced(LadderNetwork *incoming);
    // Around setNetworks; clear empties the list without them.
    void networksAboutToReset();
    void networksReset();
    void networksCleared();
    void modifiedChanged(bool modified);

private:
    QString exportNetworksAiJson(bool *failed, PLC *plc, const QString &label, int index);
    QString exportAllNetworksAiJson(bool *failed, PLC *plc);
    QString exportOneNetworkAiJson(LadderNetwork *network, bool *failed, PLC *plc);
    // The export the read chooses for a range; `failed` reports every failure.
    QString exportRangeAiJson(PLC *plc, int start, int end, bool *failed, bool *merged);
    QString wrapNetworksAiJson(const QJsonArray &networks) const;
    QString networkSkeletonAiJson(int start, int end) const;
    QJsonObject networksLayoutJson(int start, int end) const;
    // The read's "readonly" and "unbuild" marks, and the networks it left out as empty ones.
    QString annotateNetworkFlags(const QString &text) const;
    QString variablesStText() const;

    // What a write's "variables_st" may change, kept to take it back.
    struct KeptDeclarations
    {
        std::vector<PLC_VAR_PTR> userVariables;
        std::vector<PLC_VAR_PTR> blockVariables;
        QList<ExtraVarEntry> pendingInstances;
    };
    KeptDeclarations keepDeclarations(LadderWriteHost *host) const;
    void restoreDeclarations(LadderWriteHost *host, const KeptDeclarations &kept);
    // Why a write's declarations were refused with nothing to keep them.
    static QString noVariablesKeeperText();

    void relabel();
    // Puts the network at the index (the end when out of range) without labelling the list again.
    void placeNetwork(LadderNetwork *network, int index);
    void updateModified();
    // False when the build numbered an instance past what a block holds; its first box reports it.
    bool instancesWithinTheLimit() const;

    LadderProjectLookup *m_project;
    PLC *m_ownPlc;
    int m_programType;
    userfunbase *m_block;
    QList<LadderNetwork *> m_networks;
    QHash<LadderNetwork *, int> m_holds;
    // The program's own stack until it is given another, and again should that one go.
    QUndoStack *m_ownStack;
    QPointer<QUndoStack> m_undoStack;
    bool m_changed = false;
    bool m_modified = false;
    bool m_showNotes = false;
    bool m_labelsHidden = false;
    QList<BlockCall> m_compileBlockCalls;
    // Filled once per compile; empty and not valid otherwise.
    QSet<QString> m_jumpTargets;
    bool m_jumpTargetsValid = false;
    std::function<QList<ExtraVarEntry>()> m_declaredInstances;
    QList<ExtraVarEntry> m_pendingInstances;
    // Call records of instances declared without a call box, by upper-case name.
    mutable QHash<QString, std::shared_ptr<userFunInfo>> m_instanceInfoCache;
};

// The block calls of a program whose called block exists in the project,
// one per instance name (compared ignoring case).
QList<BlockCall> collectBlockCalls(LadderProjectLookup *project, const LadderProgram *program);

// A collected message text that reads as a warning ("Warning..." in any case, "警告...").
bool isWarningText(const QString &text);
