#pragma once

#include <plcmodel/PLC_DataType.h>

#include <QMap>
#include <QString>
#include <QStringList>

class VarTreeModel;

// One sheet row during an import.
struct ImportedRow
{
    int rowNumber = 0;
    QMap<QString, QString> cells; // column title -> trimmed text
    bool section = false;
    bool topLevel = false;
    bool fbMember = false;
    bool skipped = false;
    int depth = 0;
    int nestedPosition = -1;
    int sectionKind = 255;
    PLC_DataType type; // the parsed "Type" text; invalid when it names no type
};

// Ask for a file, then write or read it; failures are shown to the user.
void exportToExcel(VarTreeModel *model);
void importFromExcel(VarTreeModel *model);

// The same without the file dialog; true when the table was written or
// replaced. The messages shown are those of the dialog variants.
bool exportToExcelFile(VarTreeModel *model, const QString &path);
bool importFromExcelFile(VarTreeModel *model, const QString &path);

// Every column of the table, hidden or not, in column order.
QStringList exportedColumnTitles(const VarTreeModel *model);
int sectionKindFromName(const QString &name);
bool validateImportRows(const VarTreeModel *model, QList<ImportedRow> &rows, QStringList &errors);
int applyImportedRows(VarTreeModel *model, QList<ImportedRow> &rows);
