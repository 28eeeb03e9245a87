#include "CmdLineEdit.h"

#include "DialogCmdInput.h"

#include <QKeyEvent>

CmdLineEdit::CmdLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void CmdLineEdit::setLocalVariables(const std::vector<PLC_VAR_PTR> &vars)
{
    for (const PLC_VAR_PTR &v : vars)
        if (v)
            m_localVariables.push_back(std::make_shared<PLC_Var>(*v));
}

void CmdLineEdit::acceptParentDialog()
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *dialog = qobject_cast<DialogCmdInput *>(w)) {
            dialog->setAcceptedByEnter(true);
            dialog->accept();
            return;
        }
    }
}

void CmdLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        acceptParentDialog();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
