#pragma once

#include "ModbusCellEditors.h"

#include <hardware/modbus/doc/ModbusSavedCommands.h>
#include <hardware/pluginapi/FieldbusServices.h>
#include <variables/tables/ConfigTableCommands.h>

#include <QTableView>
#include <QUndoStack>

class PLC;
class QComboBox;
class QDomDocument;
class QDomElement;
class QStackedWidget;
class QStandardItemModel;
class QCompleter;
class QStringListModel;

// Roles of column 0 holding a command's bindings.
namespace ModbusRole {
enum : int {
    Variable = Qt::UserRole + 10, StatusVariable, WordCount, TriggerVariable, TriggerAddress
};
}

// The command table of a Modbus master: one row per command, a persistent
// editor in every cell but the row number, the values of each row kept in
// the editors and copied into the model under Qt::UserRole.
class ModebusCommamdTableView : public QTableView, public ModbusCommandTableOps
{
    Q_OBJECT
public:
    explicit ModebusCommamdTableView(QWidget *parent = nullptr);
    ~ModebusCommamdTableView() override;

    void setupTable(bool tcp, PLC *plc);
    bool tcpMode() const { return m_tcp; }
    bool isExpanded() const { return m_expanded; }
    PLC *plc() const { return m_plc; }
    QStandardItemModel *model() const { return m_model; }
    QUndoStack *undoStack() { return &m_undoStack; }
    int undoSuspendCount = 0;

    // ModbusCommandTableOps
    QStandardItemModel *commandModel() const override { return m_model; }
    int &replayCounter() override { return undoSuspendCount; }
    bool hexDisplay() const override { return m_hexRegisters; }
    QVariant cellEditorValue(int row, int column) const override { return cellRawValue(row, column); }
    int insertEmptyRow(int index) override;
    int appendEmptyRows(int count);
    void addEmptyRow() override { insertEmptyRow(-1); }
    void removeCommandRow(int row) override { removeRowAt(row); }
    void setupRowEditors(int row) override { initRow(row); }
    void renumberRows() override;
    void ensureCurrentCell() override;
    QScrollBar *commandScrollBar() const override { return verticalScrollBar(); }

    void removeRowAt(int row);
    void removeAllRows();
    void loadRowWidgets(int row);
    void initRow(int row);
    void syncRowToModel(int row);
    QWidget *cellWidget(int row, int column) const;
    QVariant cellValue(int row, int column) const;
    QVariant cellRawValue(int row, int column) const;
    ValivdLineEdit *lineEdit(int row, int column) const;
    QComboBox *comboBox(int row, int column) const;
    QStackedWidget *triggerStack(int row) const;
    bool columnShownForKind(int column) const;

    void toggleExpanded();
    void setHexDisplay(bool hex);

    // Files.
    void writeCommands(QDomDocument &doc, QDomElement &parent, bool download) const;
    void saveCommands(QDomDocument &doc, QDomElement &frameElement) const;
    // The number of stored commands beyond the table's limit that were left out.
    int loadCommands(const QDomElement &frameElement);
    void buildDownloadDocument(QDomDocument &doc) const;
    QByteArray downloadSection() const;
    // A row's reservation in the PLC's map service: the master ("modbus_tcp_master"
    // or "modbus_com_master") with the row index as instance, key "map" or "status".
    FieldbusMapRequest bindingRequest(quint8 operation, int row, const QString &key) const;
    // Reserves every row's mapping and status registers in the PLC's map
    // service again; a refused address turns its cell red with the service's reason.
    void registerBindings();
    // One line per row with a mapping address and a cell that fails its check.
    QStringList invalidCells() const;

    // Spreadsheets: the kind's 14 columns less the other kind's two, header in row 1.
    void exportToSpreadsheet();
    void importFromSpreadsheet();
    bool exportToFile(const QString &fileName);
    // False, with a warning, when the workbook is refused; the table is then unchanged.
    bool importFromFile(const QString &fileName);
    QList<int> sheetColumns() const;

    // Row operations.
    void addRow();
    void insertRowAtCurrent();
    void deleteCurrentRow();
    void copyCurrentRow();
    void pasteRow();
    bool canPaste() const;
    QString clipboardMime() const;
    // The entries of the row menu; the menu runs the chosen one.
    QMenu *createContextMenu();
    void showContextMenu(const QPoint &pos);

    // Called by the delegates.
    QWidget *createCellEditor(QWidget *parent, const QModelIndex &index);

    // Commit handlers, also run programmatically.
    void commitFunctionCode(int row);
    void commitTriggerMode(int row);

    // While one lives, edited rows only note that the bindings are due; they are registered once when the last
    // ends. Rows filled one after another would otherwise check every row's bindings after each cell.
    class BindingsHold
    {
    public:
        explicit BindingsHold(ModebusCommamdTableView *table);
        ~BindingsHold();
        BindingsHold(const BindingsHold &) = delete;
        BindingsHold &operator=(const BindingsHold &) = delete;

    private:
        ModebusCommamdTableView *m_table;
    };

signals:
    // A row's mapping or status was committed, or rows were added, removed or replaced.
    void rowsEdited();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // The IP cell and the period editor of a trigger condition select their row when they take the focus.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void insertRowItems(int row);
    void openRowEditors(int row);
    int rowOf(QObject *editor) const;
    void commitCell(QWidget *editor, const std::function<void(int)> &work);
    void commitMapping(int row);
    void commitQuantity(int row);
    void setQuantityLimits(int row, int functionCode);
    void releaseHeaderLater();
    QString defaultSlaveId(int row) const;

    QStandardItemModel *m_model = nullptr;
    PLC *m_plc = nullptr;
    bool m_expanded = true;
    bool m_hexRegisters = false;
    bool m_tcp = false;
    bool m_firstShow = true;
    QUndoStack m_undoStack;
    QCompleter *m_triggerCompleter = nullptr;
    QStringListModel *m_triggerNames = nullptr;
    QStringList m_comPorts;
    int m_boundRows = 0;
    int m_bindingsHeld = 0;
    bool m_bindingsDue = false;
};
