/*
 * Declares undo commands for configuration tables and frames, along with the two interfaces
 * through which they reach the widgets. The commands know only these interfaces and keep plain
 * pointers to them, so a view or form must outlive the commands that refer to it. For each command
 * the caller constructs it, captures or sets the states before and after the change, and then
 * pushes it.
 */
#pragma once

#include <foundation/undo/UndoStepSkip.h>

#include <QDomDocument>
#include <QList>
#include <QStandardItemModel>
#include <QUndoCommand>
#include <QVariant>

#include <memory>

class QDomElement;
class QScrollBar;
class QTabWidget;

// What the Modbus command table offers its undo commands: a model whose
// cells keep their values in Qt::UserRole, cell editors, and the replay
// counter under which the editors record nothing.
class ModbusCommandTableOps
{
public:
    virtual ~ModbusCommandTableOps() = default;
    virtual QStandardItemModel *commandModel() const = 0;
    // Returned by reference because the commands write it directly: 1 while they replay, 0
    // afterwards.
    virtual int &replayCounter() = 0;
    virtual bool hexDisplay() const = 0;
    // The value held by the cell's editor, which can differ from the model's until the edit is
    // stored.
    virtual QVariant cellEditorValue(int row, int column) const = 0;
    // Returns the row index that the commands then fill and give editors to.
    virtual int insertEmptyRow(int index) = 0;
    virtual void addEmptyRow() = 0;
    virtual void removeCommandRow(int row) = 0;
    virtual void setupRowEditors(int row) = 0;
    virtual void renumberRows() = 0;
    virtual void ensureCurrentCell() = 0;
    // May be null; the import command then stores position 0 and restores none.
    virtual QScrollBar *commandScrollBar() const = 0;
};

// What the pulse axis and high-speed counter frames offer theirs.
class ConfigFormOps
{
public:
    virtual ~ConfigFormOps() = default;
    virtual bool recordsChanges() const = 0;
    // Replays turn this off around open() and afterwards return it to its earlier value.
    virtual void setRecordsChanges(bool on) = 0;
    virtual void open(QDomElement &element) = 0;
    // The axis pages of a pulse frame; null for a counter frame.
    virtual QTabWidget *axisTabs() const { return nullptr; }
};

// The decimal text of a hexadecimal one ("H1F" and "1F" give "31").
QString hexDecText(const QString &text);

// Redo inserts the row again with its captured values; undo removes it.
class ModbusConfigInsertRowCmd : public QUndoCommand
{
public:
    ModbusConfigInsertRowCmd(ModbusCommandTableOps *view, int row, QUndoCommand *parent = nullptr);
    void captureRow();
    void undo() override;
    void redo() override;

private:
    QList<QVariant> m_values;
    int m_row;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
    ModbusCommandTableOps *m_view;
};

// The mirror of the insert command: redo removes the row, and undo inserts it and writes the
// captured values back.
class ModbusConfigDeleteRowCmd : public QUndoCommand
{
public:
    ModbusConfigDeleteRowCmd(ModbusCommandTableOps *view, int row, QUndoCommand *parent = nullptr);
    void captureRow();
    void undo() override;
    void redo() override;

private:
    QList<QVariant> m_values;
    int m_row;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
    ModbusCommandTableOps *m_view;
};

// Covers an edit of one row together with the blank row such an edit may append. Call
// captureOldRow before the edit and captureNewRow after it; isChanged then tells whether any value
// differs.
class ModbusConfigUpdateRowCmd : public QUndoCommand
{
public:
    ModbusConfigUpdateRowCmd(ModbusCommandTableOps *view, int row);
    void captureOldRow();
    void captureNewRow();
    bool isChanged() const;
    void undo() override;
    void redo() override;

private:
    int m_row;
    QList<QVariant> m_newValues;
    QList<QVariant> m_oldValues;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
    ModbusCommandTableOps *m_view;
    // Compared with the current row count to decide whether the appended row has to be removed or
    // added again.
    int m_oldRowCount = 0;
    int m_newRowCount = 0;
};

// Swaps the whole table, scroll position included, since an import can change any number of rows.
class ModbusConfigImportCmd : public QUndoCommand
{
public:
    explicit ModbusConfigImportCmd(ModbusCommandTableOps *view, QUndoCommand *parent = nullptr);
    void captureOldTable();
    void captureNewTable();
    void undo() override;
    void redo() override;

private:
    void capture(QStandardItemModel &table, int &scroll);
    void load(const QStandardItemModel &table, int scroll);

    int m_newScroll = 0;
    int m_oldScroll = 0;
    ModbusCommandTableOps *m_view;
    // Used as plain storage for captured cells and never shown in a view here.
    QStandardItemModel m_oldTable;
    QStandardItemModel m_newTable;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};

// Whole XML snapshots of a pulse axis frame, with the axis page shown.
class HSPulseCmd : public QUndoCommand
{
public:
    explicit HSPulseCmd(ConfigFormOps *form);
    void setSnapshots(int oldTab, const QDomDocument &oldDocument, int newTab, const QDomDocument &newDocument);
    void undo() override;
    void redo() override;

private:
    void load(const QDomDocument &snapshot, int tab);

    QDomDocument m_old;
    QDomDocument m_new;
    // -1 keeps whatever axis page is open.
    int m_oldTab = -1;
    int m_newTab = -1;
    ConfigFormOps *m_form;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};

// Like HSPulseCmd but without a page index, as a counter frame has no axis pages.
class HscCmd : public QUndoCommand
{
public:
    explicit HscCmd(ConfigFormOps *form);
    void setSnapshots(const QDomDocument &oldDocument, const QDomDocument &newDocument);
    void undo() override;
    void redo() override;

private:
    void load(const QDomDocument &snapshot);

    QDomDocument m_old;
    QDomDocument m_new;
    ConfigFormOps *m_form;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};
