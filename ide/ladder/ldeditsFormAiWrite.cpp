// The ladder editor's side of the AI assistant's writes: the program's write
// with the editor's networks, and the places where "variables_st" lands.
#include "ldeditsForm.h"
#include "ldeditsFormAi.h"

#include "LDEditbaseForm.h"
#include "LadderUserVariables.h"
#include <ladder/doc/LadderWrite.h>
#include "PrtSetSeletDlg.h"
#include "networkselectCtrl.h"

#include <QCursor>
#include <QScrollArea>
#include <QJsonArray>

namespace {
// A function block's or function's own variables as its variable panel keeps them.
class PanelVariables : public LadderVariableTarget
{
public:
    explicit PanelVariables(ldeditsForm *editor)
        : m_editor(editor)
    {
    }

    std::vector<PLC_VAR_PTR> variables() const override { return m_editor->panelVariables(); }
    bool declare(const std::vector<PLC_VAR_PTR> &parsed, QString *error) override
    {
        // Without a panel there is nowhere to put the declarations, so the call refuses before
        // setVariables and the editor's variables stay as they were.
        if (!m_editor->variablePanel()) {
            *error = QStringLiteral("Local variable editor not available for this FB/FC module");
            return false;
        }
        m_editor->setVariables(parsed);
        return true;
    }
    void restore(const std::vector<PLC_VAR_PTR> &kept) override { m_editor->setVariables(kept); }

private:
    ldeditsForm *m_editor;
};

// The editor's side of a write of its program: the networks get their
// widgets, the declarations go to the variable panel and the User variable
// frame.
class EditorWriteHost : public LadderWriteHost
{
public:
    // The host keeps a bare editor pointer, and userVariables and blockVariables return addresses
    // of its own members. Those pointers hold only while the host lives, which is the one call
    // that builds it on the stack.
    explicit EditorWriteHost(ldeditsForm *editor)
        : m_editor(editor), m_userVariables(editor->plcProject()), m_panel(editor)
    {
    }

    LadderNetwork *newNetwork() override { return m_editor->newNetworkWidget()->network(); }
    LadderVariableTarget *userVariables() override { return &m_userVariables; }
    LadderVariableTarget *blockVariables() override { return &m_panel; }

private:
    ldeditsForm *m_editor;
    UserVariableFrame m_userVariables;
    PanelVariables m_panel;
};
} // namespace

bool ldeditsForm::aiApplyVariablesSt(PLC *, const QString &text, QString *error)
{
    EditorWriteHost host(this);
    return m_program->declareAssistantVariables(text, &host, error);
}

AiFrameWriteResult ldeditsForm::aiWriteFrameContent(const QString &content, const AiFrameContext &)
{
    // The content read just before the write becomes the baseline for applyAssistantWrite. If that
    // read fails, an empty baseline is passed and the write is still attempted.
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
    // The cause is recognised by how the error text begins, so details may follow the leading
    // word; message keeps the whole text. The precheck case and the last one share the code
    // ladder_write_failed and differ only in their hint.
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

bool ldeditsForm::aiWriteContent(PLC *plc, const QString &baseline, const QString &text, QString *error,
                                 int *changeCount, QStringList *changedNames, QStringList *warnings)
{
    EditorWriteHost host(this);
    const LadderWriteResult result = m_program->applyAssistantWrite(plc, baseline, text, &host);
    // Each output pointer may be null. Those given are filled on failure as well as on success, so
    // the return value alone tells whether the write went through.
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
    // The pointer is looked up in the list before the widget is used, so a network that has left
    // the editor is ignored. Zero margins scroll no further than needed.
    if (network && m_networks.contains(network))
        m_scrollArea->ensureWidgetVisible(network, 0, 0);
}

void ldeditsForm::showNetworkManager()
{
    // Built at the first call and kept for later ones.
    if (!m_networkManager)
        m_networkManager = new networkselectCtrl(this);
    // Changing window flags hides a widget in Qt, so show has to come after this.
    m_networkManager->setWindowFlags(Qt::Popup);
    const QSize size = m_networkManager->sizeHint();
    const QPoint corner = QCursor::pos();
    // The popup's top right corner goes to the cursor: with the cursor at x 800 and a width of
    // 300, the left edge lands at 500.
    m_networkManager->setGeometry(corner.x() - size.width(), corner.y(), size.width(), size.height());
    m_networkManager->show();
}

void ldeditsForm::print()
{
    PrtSetSeletDlg dialog(m_networks, this);
    dialog.exec();
}
