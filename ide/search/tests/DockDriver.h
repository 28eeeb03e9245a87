#pragma once

#include <search/FindDockWidget.h>
#include <search/FindInputForms.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

// Drives the dock's text forms as a user does: mode 0 finds, mode 1 is the replace form.
inline void findInDock(FindDockWidget *dock, const QString &text, bool whole, int mode)
{
    dock->modeCombo()->setCurrentIndex(mode);
    FindFormBase *form = mode == 0 ? static_cast<FindFormBase *>(dock->findTextForm())
                                   : static_cast<FindFormBase *>(dock->replaceTextForm());
    form->ui->lineEditSearch->setText(text);
    form->ui->checkBoxWhole->setChecked(whole);
    if (mode == 0)
        dock->OnSearchAllText();
    else
        dock->OnReplaceSearchAllText();
}

// The texts of one result column, row by row.
inline QStringList dockColumn(FindDockWidget *dock, int c)
{
    QStringList texts;
    for (int r = 0; r < dock->table()->rowCount(); ++r)
        texts << dock->table()->item(r, c)->text();
    return texts;
}
