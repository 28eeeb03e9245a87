#pragma once

#include <Qt>

#include <QList>

#include <functional>

class QColor;
class QLineEdit;
class QString;
class QTreeWidget;
class QTreeWidgetItem;
class moduleslot;

// The rows of a linked device list, shared by the page and its device list
// dialog: a top-level row per device, a child row per sub-module, the row's
// record (when it has one) attached to its first column.
namespace LinkedDeviceRows {

enum Column { Name, Slot, SubSlot, Address, InputLength, OutputLength, ScanPeriod, ColumnCount };
constexpr int RecordRole = Qt::UserRole + 1;

extern const char *const PresentIcon;
extern const char *const MissingIcon;
extern const char *const ModifiedIcon;
extern const char *const AddedIcon;

moduleslot *recordOf(const QTreeWidgetItem *row);
void attach(QTreeWidgetItem *row, moduleslot *record);
void setIcon(QTreeWidgetItem *row, const char *icon);
// The icon a device row's record asks for: missing, else modified, else present.
void updateIcon(QTreeWidgetItem *row);

// A new record from a row's texts: the four small numbers cut to a byte.
moduleslot *recordFromRow(const QTreeWidgetItem *row);
// New device records with their sub-modules; rows without a name are left
// out, with their sub-modules, when skipUnnamed.
QList<moduleslot *> recordsFromRows(const QTreeWidget *tree, bool skipUnnamed);
void showDevice(QTreeWidgetItem *row, const moduleslot *record);
void showSubmodule(QTreeWidgetItem *row, const moduleslot *record);
// A device row with a sub-module row for each of the record's children.
QTreeWidgetItem *addDevice(QTreeWidget *tree, const moduleslot *record);

// An in-place editor for an address (the four-part address editor) or scan-period cell (none for other
// columns); finished is called as its entry ends taken. False when the column has none.
bool openEditor(QTreeWidget *tree, QTreeWidgetItem *row, int column, const std::function<void()> &finished);
// Closes the editor of the current cell, keeping a non-empty text; the row,
// or null when the cell had no editor.
QTreeWidgetItem *closeEditor(QTreeWidget *tree);

// Paints the address cells of device rows that share an address in the
// given colour, the others back in the normal one. Rows without an address
// are handed to fillEmpty, or skipped when it is null.
void markDuplicateAddresses(QTreeWidget *tree, const QColor &duplicate,
                            const std::function<void(QTreeWidgetItem *)> &fillEmpty);

// Deletes the current row with its sub-modules and renumbers the rest; the
// devices' slots stop at the first unnamed device when stopAtUnnamed. The
// device that lost a sub-module, or null.
QTreeWidgetItem *deleteCurrentRow(QTreeWidget *tree, bool stopAtUnnamed);

} // namespace LinkedDeviceRows
