/*
 * Declares the dialog that selects a call box's target. The caller passes the present block,
 * instance name and operand texts, runs the dialog, and after acceptance reads selectedBlock() and
 * instanceName(). In between, the slots keep the selected block, the name field and the preview in
 * step.
 */
#pragma once

#include <QDialog>

#include <memory>

class CallBoxCell;
class PLC_Project;
class ProgramEditorFrame;
class ProjectMag;
class QDialogButtonBox;
class QGraphicsScene;
class QGraphicsView;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class ldeditsForm;
class userfunbase;

// Picks the function block or function a ladder call box calls, with a
// preview of the box, and for a function block its instance name. Blocks the
// edited program may not call are not offered.
class addFunctionDlg : public QDialog
{
    Q_OBJECT
public:
    addFunctionDlg(ProjectMag *project, PLC_Project *currentPlc, ldeditsForm *editor, userfunbase *block,
                   QString instanceName, QString inputOperands, QString outputOperands);
    ~addFunctionDlg() override;

    ProgramEditorFrame *selectedBlock() const { return m_selectedBlock; }
    QString instanceName() const;
    int zoom() const { return m_zoom; }
    // Takes tenths, so 10 is natural size; values below 1 are raised to 1.
    void setZoom(int value);
    QGraphicsScene *previewScene() const { return m_scene; }
    QTreeWidget *libraryTree() const { return treeWidget_lib; }

public slots:
    // Validates first and closes only if the choice is complete, so an accepted dialog has a
    // non-null selectedBlock().
    void accept() override;
    void on_treeWidget_lib_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_treeWidget_lib_itemSelectionChanged();
    void on_radioButton_plc_clicked();
    void on_radioButton_mag_clicked();
    // Shows the owner rows that fit the checked radio button; both click slots and the first show
    // go through it.
    void radioClicked();
    void on_lineEdit_instname_textChanged(const QString &text);
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLibraryTree();
    void updatePreview();
    void clearPreview();
    void warnInvalidName(const QString &name);

    QLineEdit *lineEdit_name = nullptr;
    QLineEdit *lineEdit_instname = nullptr;
    QGraphicsView *graphicsView = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *pushButton_2 = nullptr;
    QRadioButton *radioButton_plc = nullptr;
    QRadioButton *radioButton_mag = nullptr;
    QTreeWidget *treeWidget_lib = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    QString m_inputOperands;
    QString m_outputOperands;
    // Owned by graphicsView through Qt's parent relation, not by this class directly.
    QGraphicsScene *m_scene = nullptr;
    // The call box the preview draws.
    std::unique_ptr<CallBoxCell> m_previewBox;
    // Not owned. Null while no block is chosen.
    ProgramEditorFrame *m_selectedBlock = nullptr;
    ProjectMag *m_project = nullptr;
    PLC_Project *m_plc = nullptr;
    int m_zoom = 10;
    ldeditsForm *m_editor = nullptr;
    // Guards the one-time setup in showEvent().
    bool m_firstShowDone = false;
};
