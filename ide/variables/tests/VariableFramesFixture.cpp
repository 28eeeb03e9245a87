/*
 * Builds a project with one PLC and looks up its user variable and monitor frames for the tests,
 * and offers helpers that edit a cell through its delegate or save a frame as text. The frame
 * classes are installed before the PLC is made and removed before the project is torn down.
 */
#include "VariableFramesFixture.h"

#include <project/PLC_Project.h>
#include <variables/VarMonitor.h>
#include <variables/Var_formForm.h>
#include <variables/VariableFrames.h>

#include <QAbstractItemDelegate>
#include <QDomDocument>
#include <QStyleOptionViewItem>
#include <QTreeView>

void VariableFrames::SetUp()
{
    ProjectFixture::SetUp();
    installVariableFrames();
    beforePlc();
    plc = addPlc(*project, QStringLiteral("PLC_0"));
    // The cast gives null if the frame is missing or of another class, which the assertions below
    // turn into a failed setup.
    userFrame = dynamic_cast<Var_formForm *>(plc->findSimpleFrame(QStringLiteral("User variable")));
    monitor = dynamic_cast<VarMonitor *>(plc->findSimpleFrame(QStringLiteral("Var monitor")));
    ASSERT_NE(userFrame, nullptr);
    ASSERT_NE(monitor, nullptr);
}

void VariableFrames::TearDown()
{
    uninstallVariableFrames();
    ProjectFixture::TearDown();
}

bool editCell(QTreeView *view, const QModelIndex &index, const std::function<void(QWidget *)> &change)
{
    QAbstractItemDelegate *delegate = view->itemDelegateForColumn(index.column());
    QWidget *editor = delegate->createEditor(view->viewport(), QStyleOptionViewItem(), index);
    // A cell that cannot be edited has no editor, and change is then not called.
    if (!editor)
        return false;
    delegate->setEditorData(editor, index);
    change(editor);
    delegate->setModelData(editor, view->model(), index);
    delete editor;
    return true;
}

bool typeInCell(QTreeView *view, const QModelIndex &index, const QString &text)
{
    return editCell(view, index, [&text](QWidget *editor) {
        // Editors other than a line edit are left unchanged, yet their content is still written
        // back.
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setText(text);
    });
}

QString savedFrame(Framebase *frame)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("frame"));
    document.appendChild(element);
    frame->save(&document, &element);
    // An indent of -1 adds no whitespace or line breaks, so saved texts can be compared directly.
    return document.toString(-1);
}

