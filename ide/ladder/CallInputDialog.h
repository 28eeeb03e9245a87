/*
 * Declares the dialog that picks a call's target; after it is accepted, the caller reads the
 * choice through functionName and functionPath.
 */
#pragma once

#include <QDialog>
#include <QStringList>

class PLC_Project;
class ProjectMag;
class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

// Chooses the sub-program a CALL element calls, from every PLC of the project
// and the global library.
class CallInputDialog : public QDialog
{
    Q_OBJECT
public:
    CallInputDialog(ProjectMag *project, PLC_Project *currentPlc, const QString &currentName,
                    const QString &currentPath, QWidget *parent = nullptr);

    // Name and path are set and cleared together by the selection; both are empty while a folder
    // or owner item is selected.
    QString functionName() const { return m_functionName; }
    QString functionPath() const { return m_functionPath; }
    QTreeWidget *tree() const { return treeWidget; }
    QCheckBox *globalBox() const { return checkBox_mag; }

public slots:
    void accept() override;
    // The on_object_signal form is needed, as these slots are connected by name alone.
    void on_checkBox_mag_stateChanged(int state);
    void on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_treeWidget_itemSelectionChanged();

private:
    void buildTree();
    void applyFilter();

    QLineEdit *lineEdit_cmd = nullptr;
    QTreeWidget *treeWidget = nullptr;
    QCheckBox *checkBox_mag = nullptr;
    QTextBrowser *textBrowser = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    ProjectMag *m_project = nullptr;
    // May be null, in which case the tree always shows every owner.
    PLC_Project *m_plc = nullptr;
    QString m_functionPath;
    QString m_functionName;
};
