#pragma once

#include <frames/Framebase.h>
#include <plcmodel/PLC_Var.h>

#include <QUndoStack>

class HorizontalTabWidget;
class QIcon;
class QPushButton;
class QTabBar;
class QTabWidget;
class QToolButton;
class VarTreeWidget;

// The tool buttons of the variable frames: at most 25 x 25 with a 20 x 20
// icon, the installation's image or a drawn glyph where it has none.
QIcon frameButtonIcon(const char *path, QChar glyph);
QPushButton *makeFrameButton(QWidget *parent, const char *name, const char *icon, QChar glyph,
                             const QString &toolTip, bool fixedMin);
// The lock button left of a tab's text: made once per tab, then sized like
// the tab's close button and showing the lock state with its tool tip.
QToolButton *createTabLockButton(QTabBar *bar);
void syncTabLockButton(QTabBar *bar, int index, QToolButton *button, bool locked, const QString &toolTip);

// The frame of a PLC's named constants: vertical tabs, each a table of
// constants; rows, values, comments and tabs are steps on its undo stack.
class DefineVar_Form : public Framebase
{
    Q_OBJECT
public:
    explicit DefineVar_Form(PLC *plc, QWidget *parent = nullptr);
    ~DefineVar_Form() override;

    void open(QDomElement &domnode) override;
    void save(QDomDocument *domdoc, QDomElement *element) override;

    QUndoStack *undoStack() { return &m_undoStack; }
    QTabWidget *tabWidget() const;
    VarTreeWidget *currentTable() const;
    VarTreeWidget *tableAt(int index) const;

    void insertEmptyRow(VarTreeWidget *table, int position);
    void setupEmptyRow(VarTreeWidget *table, int row);
    void fillConstRow(VarTreeWidget *table, int row, const PLC_VAR_PTR &constant);
    void clearConstRow(VarTreeWidget *table, int row);
    void showConst(VarTreeWidget *table, int row, const PLC_VAR_PTR &constant);

public slots:
    void on_pushButton_addrow_clicked();
    void act_refInfo(bool checked = false);
    void act_copy(bool checked = false);
    void act_cut(bool checked = false);
    void act_paste(bool checked = false);
    void act_deleterow(bool checked = false);
    void act_addrow(bool checked = false);
    void onEditLableFinshed();
    void onEditValue();
    void onEditCommentFinshed();
    void addNewTab();
    void closeTab(int index);
    void on_pushButton_clicked();
    void on_btnUndo_clicked();
    void on_btnRedo_clicked();
    void on_btnDel_clicked();

private:
    VarTreeWidget *addConstTab(const QString &name = QString());
    VarTreeWidget *makeConstTable();
    void rewireRow(VarTreeWidget *table, int row);
    void bindRowConstant(VarTreeWidget *table, int row);
    void fillTable(VarTreeWidget *table, const QDomElement &constVar);
    void editRow(VarTreeWidget *table, int row, const std::function<void()> &change);

    PLC *m_plc;
    QUndoStack m_undoStack;
    HorizontalTabWidget *m_tabs = nullptr;
    QPushButton *m_addRow = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_undo = nullptr;
    QPushButton *m_redo = nullptr;
};
