/*
 * Gives each test a project with one PLC and turns logic text into IL against it. SetUp loads the
 * catalogue and registers the frames and the ladder editor before it adds the PLC, because the
 * later casts look for those editors inside it. declare fills a variable tab, ilOf runs the bridge
 * on one network, and rowsOf shows which variables that run left behind. Both ilOf and the
 * contexts share semanticErrors.
 */
#include "BridgeFixture.h"

#include <agent/ldbridge/LdAiRebuild.h>
#include <frames/ProgramEditorFrame.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/InstructionCatalogue.h>
#include <project/IdePlcServices.h>
#include <project/PLC_Project.h>
#include <variables/frames/UserVarTreeModel.h>
#include <variables/frames/UserVarTreeView.h>
#include <variables/tables/VarTreeOps.h>
#include <variables/frames/Var_formForm.h>
#include <variables/frames/VariableFrames.h>

#include <QJsonObject>

void BridgeFixture::SetUp()
{
    ProjectFixture::SetUp();
    ASSERT_TRUE(loadInstalledCatalogue().isEmpty());
    installVariableFrames();
    registerLadderEditor();
    plc = addPlc(*project, QStringLiteral("PLC_0"));
    ASSERT_NE(plc, nullptr);
    userFrame = dynamic_cast<Var_formForm *>(plc->findSimpleFrame(QStringLiteral("User variable")));
    ASSERT_NE(userFrame, nullptr);
    main = ladderOf(plc->mainFrame());
    ASSERT_NE(main, nullptr);
}

void BridgeFixture::TearDown()
{
    // The project goes first, while the frame registrations and the catalogue it was built on
    // still exist.
    project.reset();
    uninstallVariableFrames();
    InstructionCatalogue::clear();
    ProjectFixture::TearDown();
}

void BridgeFixture::declare(const QString &tab, const QList<QStringList> &rows)
{
    QJsonArray list;
    for (const QStringList &row : rows)
        list.append(QJsonObject{{"name", row.value(0)}, {"type", row.value(1)}, {"at", row.value(2)}});
    const AiFrameWriteResult result = userFrame->aiWriteUserVarRows(list, tab, true, true, QStringLiteral("Write"));
    // A failed ASSERT leaves only declare; the calling test is marked as failed but runs on.
    ASSERT_TRUE(result.ok) << result.message.toStdString();
}

ldeditsForm *BridgeFixture::ladderOf(ProgramEditorFrame *frame)
{
    return frame ? dynamic_cast<ldeditsForm *>(frame->editor()) : nullptr;
}

LdAiBuildContext BridgeFixture::contextFor(ldeditsForm *editor)
{
    LdAiBuildContext context;
    context.project = project.get();
    context.plc = plc;
    context.program = editor ? editor->program() : nullptr;
    context.editor = editor;
    // The context holds the address of the fixture's list, so semantic messages are read from the
    // member after the build.
    context.semanticErrors = &semanticErrors;
    return context;
}

QStringList BridgeFixture::ilOf(const QString &logic, ldeditsForm *editor, QStringList *problems,
                                const QJsonArray &elements)
{
    semanticErrors.clear();
    LdAiBuildContext context = contextFor(editor);
    const QJsonObject network{
        {"branches", QJsonArray{QJsonObject{{"logic_st", logic}, {"elements", elements}}}}};
    QStringList parseErrors;
    const QStringList il = buildIlFromHybridNetwork(network, &context, &parseErrors);
    *problems = parseErrors + semanticErrors;
    return il;
}

QStringList BridgeFixture::rowsOf(const QString &tab) const
{
    QStringList rows;
    UserVarTreeView *view = userFrame->findUserVarTabByName(tab);
    auto *model = view ? qobject_cast<UserVarTreeModel *>(view->model()) : nullptr;
    // An unknown tab leaves model null, which ends the loop at once and returns an empty list.
    for (int r = 0; model && r < model->rowCount(); ++r) {
        const QModelIndex row = model->index(r, 0);
        rows << cellDataByHeader(model, row, model->nameColumnTitle(), Qt::EditRole).toString() + "="
                    + cellDataByHeader(model, row, model->userAddressTitle, Qt::EditRole).toString();
    }
    return rows;
}
