/*
 * Provides the project, the turn and the lookups that the review tests share. SetUp builds a
 * project with PLC_0 and registers the ladder and ST editors and the review commands. A test then
 * creates blocks, calls takeBackup, edits, calls recordTurn and asks for the review with
 * reviewMessages, whose empty result means that no box appeared; openReview then finds the dialog.
 * The recorded turn lives in the AiChangeSet singleton, so TearDown has to clear it.
 */
#include "ReviewFixture.h"

#include <agent/base/AiChangeSet.h>
#include <agent/review/AiChangeReviewDialog.h>
#include <app/FolderArchive.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <ladder/Coil_Element.h>
#include <ladder/Contacts.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/PLC_DataType.h>
#include <project/AiChangeReviewEntry.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>
#include <st/forms/StEditor.h>
#include <st/widget/StEditForm.h>
#include <variables/frames/UserVarTreeModel.h>
#include <variables/frames/UserVarTreeView.h>
#include <variables/tables/VarTreeOps.h>
#include <variables/frames/Var_formForm.h>
#include <variables/frames/VariableFrames.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

void ReviewFixture::SetUp()
{
    ProjectFixture::SetUp();
    installVariableFrames();
    project = newProject();
    registerLadderEditor();
    registerStEditor();
    AiChangeReviewDialog::registerCommands();
    project->mainWindow = &host;
    plc = addPlc(*project, QStringLiteral("PLC_0"));
    // A fatal failure here keeps the test body from running, so tests can use plc without checking
    // it.
    ASSERT_TRUE(plc);
}

void ReviewFixture::TearDown()
{
    // Reviews go first, while the project they were opened for still exists. The host is detached
    // before the project is destroyed, and the variable frames are uninstalled after it.
    closeReviews();
    AiChangeSet::instance()->clear();
    AiChangeReviewDialog::unregisterCommands();
    project->mainWindow = nullptr;
    project.reset();
    uninstallVariableFrames();
    ProjectFixture::TearDown();
}

QString ReviewFixture::takeBackup(const QString &name)
{
    const QString folder = temp.filePath(QStringLiteral("saved_") + name);
    // Clears what an earlier backup of the same name left, as stale files would end up in the
    // archive.
    QDir(folder).removeRecursively();
    EXPECT_TRUE(project->saveProjectFile(folder));
    const QString archive = temp.filePath(name + QStringLiteral(".prj.data"));
    EXPECT_TRUE(compressDirectory(folder, archive, QString(), QStringLiteral("{}")));
    return archive;
}

void ReviewFixture::recordTurn(const QStringList &paths, const QString &backup)
{
    QJsonArray changes;
    // The action is "modified" even for a block that the turn created; that a block is new shows
    // in its absence from the backup.
    for (const QString &path : paths)
        changes.append(QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("action"), QStringLiteral("modified")}});
    const QJsonArray messages{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                          {QStringLiteral("project_backup"), QJsonObject{{QStringLiteral("path"), backup}}}}};
    // Replaces the turn recorded before; paths are not added up over several calls.
    AiChangeSet::instance()->rebuildFromSessionData(messages, QJsonObject{{QStringLiteral("changes"), changes}});
}

QStringList ReviewFixture::reviewMessages(const QString &path, ProjectMag *in)
{
    boxButtons.clear();
    ModalAnswerer answerer([this](QWidget *modal) {
        // Modal windows other than message boxes are closed without noting their buttons. For a
        // message box the visible, labelled buttons are kept in boxButtons without the mnemonic
        // mark, so "&OK" is stored as "OK".
        if (!qobject_cast<ModernMessageBox *>(modal)) {
            modal->close();
            return;
        }
        QStringList texts;
        for (QAbstractButton *button : modal->findChildren<QAbstractButton *>())
            if (button->isVisible() && !button->text().isEmpty())
                texts << button->text().remove(QLatin1Char('&'));
        boxButtons << texts;
        modal->close();
    });
    // A null project means the fixture's own one.
    AiChangeReviewDialog::showForPath(&host, in ? in : project.get(), path);
    return answerer.texts;
}

QDialog *ReviewFixture::openReview()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        // The visibility check skips reviews that are closed but not yet deleted; without it the
        // loop in closeReviews would find the same dialog again.
        if (dialog && dialog->isVisible()
            && (dialog->windowTitle().startsWith(QLatin1String("Changes before this turn"))
                || dialog->windowTitle().startsWith(QLatin1String("JSON changes before this turn"))))
            return dialog;
    }
    return nullptr;
}

void ReviewFixture::closeReviews()
{
    while (QDialog *dialog = openReview())
        dialog->close();
    // Dialogs that delete themselves on close merely post that deletion. Sending it now destroys
    // them here, without waiting for an event loop.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

ProgramEditorFrame *ReviewFixture::ladderBlock(const QString &name)
{
    ProgramEditorFrame *block = addBlock(plc->getFBs(), name, 0);
    EXPECT_TRUE(block && ladderOf(block));
    // EXPECT_TRUE reports a missing editor but does not stop, hence the second null test.
    if (ldeditsForm *editor = block ? ladderOf(block) : nullptr)
        editor->setCollectErrors(true);
    return block;
}

ProgramEditorFrame *ReviewFixture::stBlock(const QString &name, const QString &body)
{
    ProgramEditorFrame *block = addBlock(plc->getFBs(), name, 1);
    EXPECT_TRUE(block && stOf(block));
    if (StEditor *editor = block ? stOf(block) : nullptr)
        editor->editForm()->setTextSilently(body);
    return block;
}

ldeditsForm *ReviewFixture::ladderOf(ProgramEditorFrame *frame)
{
    // Null for a null frame and for a frame with another kind of editor.
    return frame ? dynamic_cast<ldeditsForm *>(frame->editor()) : nullptr;
}

StEditor *ReviewFixture::stOf(ProgramEditorFrame *frame)
{
    return frame ? dynamic_cast<StEditor *>(frame->editor()) : nullptr;
}

void ReviewFixture::setRung(ldeditsForm *editor, int index, const char *contact, const char *coil)
{
    // Appends networks until the index exists: with one network and index 2, two are added. Cells
    // already in the network are not removed, so use it on an empty one.
    while (editor->networkList().size() <= index)
        editor->insertNetworkForm(editor->newNetworkWidget(), -1, false);
    LDEditbaseForm *network = editor->networkList().at(index);
    // The contact goes to (0, 0) and the coil next to it at (1, 0), so X1 and Y1 compile to Y1 :=
    // X1.
    auto *in = new LdCell(0, 0);
    in->setOperands({QString::fromLatin1(contact)});
    auto *out = new CoilCell(1, 0);
    out->setOperands({QString::fromLatin1(coil)});
    EXPECT_TRUE(network->insertCell(in));
    EXPECT_TRUE(network->insertCell(out));
}

void ReviewFixture::addUserVariable(Var_formForm *users, const QString &name, const QString &address,
                                    const QString &init, const QString &comment)
{
    UserVarTreeView *view = users->getCurrentVarTreeView();
    auto *model = qobject_cast<UserVarTreeModel *>(view->model());
    ASSERT_TRUE(model);
    view->appendRow();
    const int row = model->rowCount() - 1;
    // Cells are found by column title, so the helper does not depend on the column order.
    auto cell = [&](const QString &title) { return cellIndexByHeader(model, model->index(row, 0), title); };
    model->setData(cell(model->typeTitle), QVariant::fromValue(PLC_DataType(PLC_TypeKind::Int)));
    model->setData(cell(model->nameColumnTitle()), name);
    model->setData(cell(model->keyColumnTitle()), address);
    // An empty init leaves the cell as the model filled it, which the review test sees as "0" for
    // an INT.
    if (!init.isEmpty())
        model->setData(cell(model->initValueTitle), init);
    model->setData(cell(model->descriptionTitle), comment);
}
