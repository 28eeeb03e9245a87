// The ladder editor's side of the AI assistant's writes: the program's write
// with the editor's networks and declarations, and "variables_st" applied to them.
#include "ldeditsForm.h"
#include "ldeditsFormAi.h"

#include "LDEditbaseForm.h"
#include "LadderWrite.h"
#include "PrtSetSeletDlg.h"
#include "networkselectCtrl.h"

#include <frames/AiFrameAccess.h>
#include <frames/Framebase.h>
#include <plcmodel/PLC.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <st/VarDeclarationParser.h>

#include <QCursor>
#include <QScrollArea>
#include <QJsonArray>

#include <algorithm>

namespace {
// The editor's side of a write of its program: the networks get their
// widgets, the declarations go to the variable panel and the User variable
// table.
class EditorWriteHost : public LadderWriteHost
{
public:
    explicit EditorWriteHost(ldeditsForm *editor)
        : m_editor(editor)
    {
    }

    LadderNetwork *newNetwork() override { return m_editor->newNetworkWidget()->network(); }
    bool applyVariables(PLC *plc, const QString &text, QString *error) override
    {
        return m_editor->aiApplyVariablesSt(plc, text, error);
    }
    void keepDeclarations() override { m_kept = m_editor->declarations(); }
    void restoreDeclarations() override { m_editor->restoreDeclarations(m_kept); }
    void settleDeclarations() override { m_editor->prunePendingInstanceDecls(); }

private:
    ldeditsForm *m_editor;
    ldeditsForm::Declarations m_kept;
};
} // namespace

bool ldeditsForm::aiApplyVariablesSt(PLC *, const QString &text, QString *error)
{
    QString ignored;
    QString &err = error ? *error : ignored;
    err.clear();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        err = QStringLiteral("variables_st is empty");
        return false;
    }
    if (!projectMag()) {
        err = QStringLiteral("project manager not available");
        return false;
    }
    std::vector<PLC_VAR_PTR> vars;
    std::vector<ExtraVarEntry> instances;
    QString parseError;
    if (!parseVarDeclarationText(projectMag(), trimmed, hostFullPath(), vars, instances, &parseError, programKind())) {
        err = parseError.isEmpty() ? QStringLiteral("variables_st parse failed") : parseError;
        return false;
    }
    m_pendingInstanceDecls = QList<ExtraVarEntry>(instances.begin(), instances.end());
    if (programKind() == 1 || programKind() == 5) {
        if (programKind() == 5 && !instances.empty()) {
            err = QStringLiteral("IRQC variables_st must not declare FB/FC instances; use scalar vars in User variable "
                                 "table only");
            return false;
        }
        if (!plcProject()) {
            err = QStringLiteral("PLC project not available; cannot apply variables_st to User variable");
            return false;
        }
        auto *userVars = dynamic_cast<UserVarTabAccess *>(plcProject()->findSimpleFrame(QStringLiteral("User variable")));
        if (!userVars) {
            err = QStringLiteral("User variable form not available");
            return false;
        }
        return userVars->appendParsedUserVarsForMainProgram(vars, &err);
    }
    if (programKind() == 3 || programKind() == 4) {
        if (!m_varPanel) {
            err = QStringLiteral("Local variable editor not available for this FB/FC module");
            return false;
        }
        setVariables(vars);
        return true;
    }
    err = QStringLiteral("variables_st is not supported for this program type; declare variables in User variable "
                         "(MAIN/IRQC) or module vars (FB/FC)");
    return false;
}

void ldeditsForm::prunePendingInstanceDecls()
{
    if (m_pendingInstanceDecls.isEmpty())
        return;
    // Instances the panel declares or a call box names are no longer pending.
    QList<ExtraVarEntry> gathered = panelInstanceEntries();
    gathered += m_program->callBoxInstanceEntries();
    QList<ExtraVarEntry> kept;
    for (const ExtraVarEntry &p : m_pendingInstanceDecls) {
        const bool placed = std::any_of(gathered.begin(), gathered.end(), [&p](const ExtraVarEntry &g) {
            return g.name.compare(p.name, Qt::CaseInsensitive) == 0;
        });
        if (!placed)
            kept << p;
    }
    m_pendingInstanceDecls = kept;
}

AiFrameWriteResult ldeditsForm::aiWriteFrameContent(const QString &content, const AiFrameContext &)
{
    const ProgramEditorReadResult before = aiReadContent(nullptr, 1, 0);
    QString error;
    int changed = 0;
    QStringList names;
    QStringList warnings;
    AiFrameWriteResult result;
    if (aiWriteContent(nullptr, before.ok ? before.content : QString(), content, &error, &changed, &names, &warnings)) {
        result.ok = true;
        result.writtenUnits = changed;
        if (!names.isEmpty())
            result.data.insert(QStringLiteral("changed_networks"), QJsonArray::fromStringList(names));
        // A rung written but wired incompletely must not read as a plain success.
        if (!warnings.isEmpty()) {
            result.data.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(warnings));
            result.hint = QStringLiteral("[Must continue \u2014 Read the networks named in warnings and review their "
                                         "rungs; Write them again where a rung is incomplete]");
        }
        return result;
    }
    result.message = error;
    if (error.startsWith(QLatin1String("network_read_only"))) {
        result.errorCode = QStringLiteral("network_read_only");
        result.hint = QStringLiteral("Unlock or stop monitoring the ladder network before Write");
    } else if (error.startsWith(QLatin1String("ld_safe_precheck_failed"))) {
        result.errorCode = QStringLiteral("ladder_write_failed");
        result.hint = QStringLiteral("Fix each [Network_N] LD-Safe error (assign pin NOT/AND to an intermediate "
                                     "variable; move IF-body BOOL AND to top level; omit empty =>); then Write again");
    } else {
        result.errorCode = QStringLiteral("ladder_write_failed");
        result.hint = QStringLiteral("Read(path) for current content, then Write the full LD JSON");
    }
    return result;
}

ldeditsForm::Declarations ldeditsForm::declarations() const
{
    return {plcProject() ? plcProject()->globalVars : std::vector<PLC_VAR_PTR>(), panelVariables(),
            m_pendingInstanceDecls};
}

void ldeditsForm::restoreDeclarations(const Declarations &saved)
{
    // The rows the write added to the User variable table go too, or the
    // next save would bring their variables back.
    auto *userVars = plcProject() ? dynamic_cast<UserVarTabAccess *>(
                                        plcProject()->findSimpleFrame(QStringLiteral("User variable")))
                                  : nullptr;
    if (userVars) {
        QStringList added;
        for (const PLC_VAR_PTR &var : plcProject()->globalVars) {
            const bool earlier = std::any_of(saved.userVars.begin(), saved.userVars.end(),
                                             [&var](const PLC_VAR_PTR &kept) { return kept == var; });
            if (var && !earlier)
                added << var->name();
        }
        userVars->removeUserVarsByName(added);
    }
    if (plcProject())
        plcProject()->globalVars = saved.userVars;
    setVariables(saved.panelVars);
    m_pendingInstanceDecls = saved.pendingInstances;
}

bool ldeditsForm::aiWriteContent(PLC *plc, const QString &baseline, const QString &text, QString *error,
                                 int *changeCount, QStringList *changedNames, QStringList *warnings)
{
    EditorWriteHost host(this);
    const LadderWriteResult result = m_program->applyAssistantWrite(plc, baseline, text, &host);
    if (error)
        *error = result.error;
    if (changeCount)
        *changeCount = result.changedUnits;
    if (changedNames)
        *changedNames = result.changedNetworks;
    if (warnings)
        *warnings = result.warnings;
    return result.ok;
}

void ldeditsForm::ensureNetworkVisible(LDEditbaseForm *network)
{
    if (network && m_networks.contains(network))
        m_scrollArea->ensureWidgetVisible(network, 0, 0);
}

void ldeditsForm::showNetworkManager()
{
    if (!m_networkManager)
        m_networkManager = new networkselectCtrl(this);
    m_networkManager->setWindowFlags(Qt::Popup);
    const QSize size = m_networkManager->sizeHint();
    const QPoint corner = QCursor::pos();
    m_networkManager->setGeometry(corner.x() - size.width(), corner.y(), size.width(), size.height());
    m_networkManager->show();
}

void ldeditsForm::print()
{
    PrtSetSeletDlg dialog(m_networks, this);
    dialog.exec();
}
