#pragma once

#include <dunmeretool/model/menubase.h>

#include <QCoreApplication>
#include <QString>

class QCheckBox;
class QComboBox;
class QSpinBox;
class QTableWidget;

// A page whose command table of cell editors is limited by its module's
// catalogue: the slot, input and output limits the page factory copies in
// after construction.
class GatewayTablePage : public menubase
{
    Q_DECLARE_TR_FUNCTIONS(GatewayTablePage)

public:
    GatewayTablePage(int columns, QWidget *parent);

    QSpinBox *spinAt(int row, int column) const;
    QComboBox *comboAt(int row, int column) const;
    // The check box that a cell holds in its container widget.
    QCheckBox *checkAt(int row, int column) const;

    // Puts a new editor made on the table's viewport into the cell. Made
    // there, it takes the table's style once; sized to the cell, it needs no
    // size of its own before the table lays it out.
    void putInCell(int row, int column, QWidget *editor);
    QWidget *editorParent() const;

    // A new spin box in the cell, without arrows or a context menu.
    QSpinBox *putSpin(int row, int column, int minimum, int maximum, int value);
    // A new centred check box in a container in the cell.
    QCheckBox *putCheckBox(int row, int column, bool on);
    // The cell's trigger box ("时间轮询", "改变触发"), made when missing.
    QComboBox *triggerBox(int row, int column);
    // Sets the trigger texts of the interface language.
    static void retranslateTrigger(QComboBox *box);

    // The table's ground and its editors without arrow buttons. The editors
    // take it from the table: a style sheet per cell editor costs more than
    // the rest of building a row.
    static QString tableStyleSheet();

    // The page factory's step after attachModule.
    static void copyLimits(menubase *page, const modulebase &entry);
    // Tells the user that a parameter block held more records than the table takes.
    void tellRecordsLeftOut(int leftOut) const;

    QTableWidget *tableWidget;
    int slotLimit = 255;
    int inputLimit = 255;
    int outputLimit = 255;
};
