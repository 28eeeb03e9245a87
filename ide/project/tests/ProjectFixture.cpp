/*
 * Gives each test a fresh project in a temporary folder, and scripted replies to password dialogs.
 * PromptAnswers is independent of the fixture: its callback passes a modal widget to answer, which
 * consumes the password list from the front.
 */
#include "ProjectFixture.h"

#include <frames/tests/TestProgramEditor.h>

#include <frames/ProgramEditorFrame.h>
#include <project/PLC_Project.h>
#include <project/PasswordDialogs.h>
#include <project/SubsManager.h>
#include <plcmodel/PlcHostServices.h>

#include <QCheckBox>
#include <QLineEdit>

void ProjectFixture::SetUp()
{
    registerTestEditors();
    project = newProject();
}

void ProjectFixture::TearDown()
{
    // Destroyed first, so the project's destructor runs before the host services are reset.
    project.reset();
    PlcHostServices::reset();
}

std::unique_ptr<ProjectMag> ProjectFixture::newProject()
{
    // Projects made within one test share the same folder.
    auto created = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
    created->setFolder(temp.path());
    return created;
}

PLC_Project *ProjectFixture::addPlc(ProjectMag &target, const QString &name)
{
    return target.addPlc(name, QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
}

ProgramEditorFrame *ProjectFixture::addBlock(SubsManager *manager, const QString &name, int language,
                                             const QString &folder)
{
    // An empty folder means the manager's own path prefix.
    return manager->newBlock(name, folder.isEmpty() ? manager->pathPrefix() : folder, language, QString());
}

void PromptAnswers::answer(QWidget *modal)
{
    auto *dialog = qobject_cast<unEncryptDlg *>(modal);
    if (!dialog) {
        if (closeOthers)
            modal->close();
        return;
    }
    // Counted before the list is checked, so cancelled prompts count too: one password and two
    // prompts give one accept, one reject and prompts == 2.
    ++prompts;
    if (passwords.isEmpty()) {
        dialog->reject();
        return;
    }
    EXPECT_TRUE(dialog->checkBoxRememberPassword->isEnabled());
    dialog->checkBoxRememberPassword->setChecked(remember);
    dialog->findChild<QLineEdit *>("lineEditInput")->setText(passwords.takeFirst());
    dialog->accept();
}
