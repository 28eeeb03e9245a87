#pragma once

#include "TransferStep.h"

#include <QString>
#include <QVector>
#include <QWidget>

class Framebase;
class PLC_Project;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The three-column tree of the download and upload dialogs: PLC rows with
// their item rows, a label or options widget in column 0, a centred check
// box in column 1, a progress bar (PLC rows) or a status label (item rows)
// in column 2.
namespace TransferTree {

constexpr int ObjectRole = 256;
constexpr int KeyRole = 257;
constexpr int CheckRole = 258;
constexpr int ArchiveModeRole = 259;

QString baseBarStyle();
// The bar style in the colour of a result code.
QString resultBarStyle(int code);
// "green", "#FFA500" or "red".
QString resultColour(int code);
// The small bold font of a result text.
QFont resultFont(const QWidget *widget);

void setupTree(QTreeWidget *tree, const QStringList &headers);
QWidget *labelCell(const QString &text);
// The check box cell; its toggles expand or collapse the row and mirror the
// check role, and with rowLook grey the row out while it is unchecked.
QWidget *checkCell(QTreeWidget *tree, QTreeWidgetItem *item, bool checked, bool rowLook);
QCheckBox *checkBoxOf(QTreeWidget *tree, QTreeWidgetItem *item);
void applyRowLook(QTreeWidget *tree, QTreeWidgetItem *item, bool enabled);
bool isChecked(const QTreeWidgetItem *item);
// The PLC of a row, and the frame of an item row (null for the others).
PLC_Project *rowPlc(const QTreeWidgetItem *row);
Framebase *rowFrame(const QTreeWidgetItem *row);
void setChecked(QTreeWidget *tree, QTreeWidgetItem *item, bool checked);
void addProgressBar(QTreeWidget *tree, QTreeWidgetItem *item);
void addStatusLabel(QTreeWidget *tree, QTreeWidgetItem *item, const QString &text = QString());
// The result text and colour on an item row's label or a PLC row's bar.
void showResult(QTreeWidget *tree, QTreeWidgetItem *item, int code);
void resetRows(QTreeWidget *tree);
// The checked rows under a PLC row as steps, in their order; a frame row
// whose frame is gone is left out.
QVector<TransferStep> checkedSteps(const QTreeWidgetItem *plcRow);

} // namespace TransferTree

// The archive row's label with its mode chooser: compiled only (0) or the
// entire project (1), stored in the row's archive mode role.
class ProjectZipModeWidget : public QWidget
{
    Q_OBJECT
public:
    ProjectZipModeWidget(QTreeWidgetItem *row, QWidget *parent = nullptr);
    ~ProjectZipModeWidget() override;

    int mode() const { return m_mode; }
    void setMode(int mode);
    void setRowEnabled(bool enabled);
    QListWidget *popupList() const { return m_list; }
    QPushButton *dropButton() const { return m_button; }
    QLabel *label() const { return m_label; }
    void togglePopup();

private:
    QString labelText(int mode) const;

    QTreeWidgetItem *m_row;
    QLabel *m_label;
    QPushButton *m_button;
    QListWidget *m_list;
    int m_mode = 0;
};
