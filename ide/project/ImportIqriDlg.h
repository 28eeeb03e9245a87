#pragma once

#include <QDialog>
#include <QList>

class ProgramEditorFrame;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class ShadowManager;
class SubsManager;

// Lets the user pick global interrupt programs that a PLC shall run
// through shadows: those it does not reference yet and that no own
// interrupt program of the same name hides.
class ImportIqriDlg : public QDialog
{
    Q_OBJECT
public:
    ImportIqriDlg(SubsManager *pfuns, SubsManager *cur, ShadowManager *shadowMsg, QWidget *parent = nullptr);

    QList<ProgramEditorFrame *> selectedPrograms;
    QTreeWidget *treeWidget = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCannel = nullptr;

public slots:
    void makeTreeItems(QTreeWidgetItem *root, SubsManager *pfuns, SubsManager *cur, ShadowManager *shadowMsg);
    void on_btnOK_clicked();
    void on_btnCannel_clicked();
};
