/*
 * Builds and tears down the project the dialog tests share, and supplies helpers that answer
 * message boxes and save pictures. SetUp registers the ladder editor and the variable frames
 * before the project creates its blocks, and TearDown goes the opposite way.
 */
#include "DialogFixture.h"

#include <ladder/ldeditsForm.h>
#include <variables/frames/VariableFrames.h>

#include <foundation/widgets/ModernMessageBox.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/Screenshot.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTextBrowser>
#include <QTimer>

void DialogFixture::SetUp()
{
    LadderFixture::SetUp();
    registerLadderEditor();
    installVariableFrames();
    project = std::make_unique<ProjectMag>();
    plc1 = project->addPlc(QStringLiteral("Plc1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    plc2 = project->addPlc(QStringLiteral("Plc2"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    ASSERT_NE(plc1, nullptr);
    ASSERT_NE(plc2, nullptr);
    ASSERT_NE(plc1->getSubPrograms()->newBlock(QStringLiteral("Motor"), plc1->getSubPrograms()->pathPrefix(), 0,
                                               QStringLiteral("Runs the motor")),
              nullptr);
}

void DialogFixture::TearDown()
{
    // The project goes first, while the variable frames its editors may use are still installed.
    project.reset();
    uninstallVariableFrames();
    LadderFixture::TearDown();
}

ldeditsForm *DialogFixture::mainEditor() const
{
    // Gives null when the main program's editor is not a ladder editor.
    return dynamic_cast<ldeditsForm *>(plc1->mainFrame()->editor());
}

QStringList boxesDuring(const std::function<void()> &action)
{
    QStringList texts;
    // A modal box runs its own event loop inside action(), so the timer still fires there and can
    // close the box. Without it action() would not return.
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&texts] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<ModernMessageBox *>(modal)) {
            const auto *text = box->findChild<QTextBrowser *>();
            texts << (text ? text->toPlainText() : QString());
            box->accept();
        } else if (auto *plain = qobject_cast<QMessageBox *>(modal)) {
            texts << plain->text();
            // Modal widgets of other kinds are left open and add no text.
            plain->accept();
        }
    });
    timer.start();
    action();
    timer.stop();
    return texts;
}

void screenshot(QWidget *widget, const QString &name)
{
    saveScreenshot(widget, QStringLiteral("ladder"), name);
    widget->hide();
}
