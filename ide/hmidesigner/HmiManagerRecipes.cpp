// Recipes: the page's actions, the recipe dialog with its parameter table,
// and the exchange of one recipe's parameters with a workbook.
#include "HmiManagerFrame.h"

#include "HmiAiTable.h"
#include "HmiIds.h"
#include "HmiPlcPath.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <plcmodel/PLCConstValueEdit.h>
#include <plcmodel/PLC_Var.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// What lookUpRecipeVar finds out about a variable, for the read-only cells and the value editor.
// An unknown name leaves the texts empty and the type invalid.
struct RecipeVarInfo
{
    QString typeText;
    QString comment;
    PLC_DataType type = PLC_DataType::invalid();
};

QComboBox *rowVariableBox(QTableWidget *table, int row)
{
    return qobject_cast<QComboBox *>(table->cellWidget(row, 0));
}

// Null when the row has no editor yet, which refreshRecipeRow takes as the sign to create one.
PLCConstValueEdit *rowValueEdit(QTableWidget *table, int row)
{
    return qobject_cast<PLCConstValueEdit *>(table->cellWidget(row, 2));
}

// The text of a parameter cell as the export writes it.
QString recipeCellText(QTableWidget *table, int row, int column)
{
    // The widget comes first because columns 0 and 2 hold editors and no item; columns 1 and 3
    // hold plain items. A cell with neither gives an empty text.
    QWidget *widget = table->cellWidget(row, column);
    if (auto *value = qobject_cast<PLCConstValueEdit *>(widget))
        return hmiRecipeValueFromCell(value);
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText().trimmed();
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text().trimmed() : QString();
}

enum class HeaderClass { None, Variable, Type, Value, Description };

// Matches the whole header, trimmed and lowercased, against fixed English and Chinese names: "
// Value " is Value, while "Set value" is None.
HeaderClass classifyHeader(const QString &text)
{
    const QString header = text.trimmed().toLower();
    auto among = [&header](std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (header == QString::fromUtf8(name))
                return true;
        }
        return false;
    };
    if (among({"variable", "变量", "var", "tag"}))
        return HeaderClass::Variable;
    if (among({"data type", "datatype", "数据类型", "type"}))
        return HeaderClass::Type;
    if (among({"value", "值"}))
        return HeaderClass::Value;
    if (among({"description", "描述", "comment"}))
        return HeaderClass::Description;
    return HeaderClass::None;
}

// The (variable, value) pairs of a sheet: the columns are found by their
// headers, else the variable is column 1 and the value column 3.
QList<QPair<QString, QString>> recipeSheetPairs(const QStringList &header, const QVector<QStringList> &rows)
{
    int variableColumn = 0; // 1-based, 0: none found
    int valueColumn = 0;
    // When a kind of header occurs twice, the later column wins.
    for (int column = 1; column <= header.size(); ++column) {
        const HeaderClass kind = classifyHeader(header.at(column - 1));
        if (kind == HeaderClass::Variable)
            variableColumn = column;
        else if (kind == HeaderClass::Value)
            valueColumn = column;
    }
    const int lastColumn = header.size();
    // Without a variable header the positions decide, even if a value header was found: with two
    // columns the value is column 2, with five it is column 3.
    if (variableColumn == 0) {
        variableColumn = 1;
        valueColumn = lastColumn < 3 ? lastColumn : 3;
    } else if (valueColumn == 0) {
        // The value is then taken from the column after the variable: for the headers Tag, Amount,
        // Note that is column 2.
        valueColumn = variableColumn + 1 <= lastColumn ? variableColumn + 1 : variableColumn;
    }
    QList<QPair<QString, QString>> pairs;
    for (const QStringList &row : rows) {
        // Column numbers are 1-based, hence the - 1. QStringList::value gives an empty string past
        // the end of a short row, so a row lacking its variable is dropped and one lacking its
        // value keeps an empty one.
        const QString variable = row.value(variableColumn - 1).trimmed();
        if (!variable.isEmpty())
            pairs.append({variable, row.value(valueColumn - 1).trimmed()});
    }
    return pairs;
}


// Looks the name up in the HMI tags, then among the PLC's global variables, then as a path into
// the PLC project. The first hit wins, so a tag hides a global variable of the same name.
RecipeVarInfo lookUpRecipeVar(const QVector<HmiTag> &tags, const PLC_Project *plc, const QString &text)
{
    RecipeVarInfo info;
    const QString name = text.trimmed();
    if (name.isEmpty())
        return info;
    if (const HmiTag *tag = hmiFindTag(tags, name)) {
        info.typeText = tag->type;
        info.comment = tag->comment;
        info.type = findTypeByName(tag->type);
        return info;
    }
    if (!plc)
        return info;
    for (const PLC_VAR_PTR &variable : plc->globalVars) {
        if (variable && variable->name() == name) {
            info.type = variable->dataType();
            info.typeText = info.type.toText();
            info.comment = variable->comment();
            return info;
        }
    }
    HmiPlcPathInfo path;
    // A path counts only when it resolved and has an address; otherwise the row shows no type.
    if (HmiPlcPath::resolve(plc, name, &path) && path.resolved && !path.address.isEmpty()) {
        info.typeText = path.tagType;
        info.comment = path.description;
        info.type = findTypeByName(path.tagType);
    }
    return info;
}

} // namespace

// Brings a row in line with its variable: the type and comment cells are replaced and the value is
// shown again under the new type. A null value means keep what the cell holds; a new row passes
// its text, since it has no editor to read from.
void HmiManagerFrame::refreshRecipeRow(QTableWidget *table, int row, const QString &var, const QString *value)
{
    const RecipeVarInfo info = lookUpRecipeVar(store.tags(), plcProject, var);
    auto readOnly = [](const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        return item;
    };
    table->setItem(row, 1, readOnly(info.typeText));
    table->setItem(row, 3, readOnly(info.comment));
    PLCConstValueEdit *editor = rowValueEdit(table, row);
    // Taken before setDataType below, so the text is the one shown under the old type.
    QString text = value ? *value : hmiRecipeValueFromCell(editor);
    if (!editor) {
        editor = new PLCConstValueEdit(info.type, table);
        editor->setContextMenuPolicy(Qt::NoContextMenu);
        table->setCellWidget(row, 2, editor);
    } else {
        // The editor's signals are held back, since this change comes from the code and not from
        // the user.
        const QSignalBlocker blocker(editor);
        editor->setDataType(info.type);
    }
    {
        const QSignalBlocker blocker(editor);
        editor->setValueText(hmiRecipeValueToPlcText(info.type, text));
    }
    table->resizeColumnsToContents();
}

// Adds a row at the end and fills it once with the given value. The change handler is connected
// last, so it answers only to later changes of the combo, for which the cell's present text is
// kept.
void HmiManagerFrame::appendRecipeRow(QTableWidget *table, const QString &var, const QString &value)
{
    const int row = table->rowCount();
    table->insertRow(row);
    auto *combo = new QComboBox(table);
    combo->setEditable(true);
    attachVarCompleter(combo);
    fillVarCombo(combo, var);
    table->setCellWidget(row, 0, combo);
    refreshRecipeRow(table, row, combo->currentText(), &value);
    connect(combo, &QComboBox::currentTextChanged, table, [this, table, combo](const QString &text) {
        // The row is searched for by its combo at the time of the change, because a row number
        // caught at creation would be wrong once a row above is deleted.
        for (int r = 0; r < table->rowCount(); ++r) {
            if (table->cellWidget(r, 0) == combo) {
                refreshRecipeRow(table, r, text, nullptr);
                return;
            }
        }
    });
}

// Replaces the table by the sheet's pairs. What can fail or be declined comes before
// setRowCount(0), so a false return leaves the table as it was. Only variable and value are taken
// from the sheet; type and comment are looked up again by appendRecipeRow.
bool HmiManagerFrame::importRecipeSheet(QWidget *dialog, QTableWidget *table, const QString &path)
{
    const QString failed = tr("Import failed");
    if (!QFileInfo::exists(path)) {
        ModernMessageBox::warning(dialog, failed, tr("File does not exist:\n%1").arg(path), QMessageBox::Ok);
        return false;
    }
    QStringList header;
    QVector<QStringList> rows;
    if (!readSheetFile(dialog, path, &header, &rows))
        return false;
    const QList<QPair<QString, QString>> pairs = recipeSheetPairs(header, rows);
    if (pairs.isEmpty()) {
        ModernMessageBox::warning(dialog, failed, tr("No recipe parameters found in file:\n%1").arg(path), QMessageBox::Ok);
        return false;
    }
    // An empty table has nothing to lose, so the question is skipped.
    if (table->rowCount() > 0
        && QMessageBox::question(dialog, tr("Import Excel"), tr("Replace current parameters with imported rows?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
               != QMessageBox::Yes)
        return false;
    table->setRowCount(0);
    for (const auto &pair : pairs)
        appendRecipeRow(table, pair.first, pair.second);
    ModernMessageBox::information(dialog, tr("Import succeeded"),
                                  tr("Imported %1 parameter(s) from:\n%2").arg(pairs.size()).arg(path), QMessageBox::Ok);
    return true;
}

// Edits the recipe in widgets and writes to *recipe only at the end, so a cancel or a refused id
// leaves it unchanged. The four table columns have a fixed order that refreshRecipeRow,
// recipeCellText and the export rely on: variable, type, value, comment.
bool HmiManagerFrame::execRecipeDialog(HmiRecipe *recipe)
{
    if (!recipe)
        return false;
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(tr("Recipe"));
    dialog.setMinimumWidth(760);
    auto *form = new QFormLayout(&dialog);
    auto *idEdit = new QLineEdit(recipe->id, &dialog);
    idEdit->setObjectName(QStringLiteral("recipeId"));
    auto *nameEdit = new QLineEdit(recipe->name, &dialog);
    nameEdit->setObjectName(QStringLiteral("recipeName"));
    auto *descriptionEdit = new QLineEdit(recipe->description, &dialog);
    auto *params = new QWidget(&dialog);
    auto *paramsLayout = new QVBoxLayout(params);
    paramsLayout->setContentsMargins(0, 0, 0, 0);
    auto *table = new QTableWidget(0, 4, params);
    table->setObjectName(QStringLiteral("recipeParams"));
    table->setHorizontalHeaderLabels({tr("Variable"), tr("Data Type"), tr("Value"), tr("Description")});
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setMinimumHeight(200);
    paramsLayout->addWidget(table);
    auto *buttonRow = new QHBoxLayout;
    QList<QPushButton *> buttons;
    for (const QString &text : {tr("Add"), tr("Delete"), tr("Create Variable"), tr("Import Excel"), tr("Export Excel")}) {
        auto *button = new QPushButton(text, params);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Push buttons in a dialog are auto-default otherwise, and Enter in a text field could
        // press Add.
        button->setAutoDefault(false);
        buttonRow->addWidget(button);
        buttons.append(button);
    }
    buttonRow->addStretch(1);
    paramsLayout->addLayout(buttonRow);
    auto *persistCheck = new QCheckBox(tr("Keep recipe after power loss"), &dialog);
    persistCheck->setChecked(recipe->persist);
    form->addRow(tr("Id"), idEdit);
    form->addRow(tr("Name"), nameEdit);
    form->addRow(tr("Description"), descriptionEdit);
    form->addRow(tr("Params"), params);
    form->addRow(persistCheck);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(box);
    // A row left as it was shown keeps the value as the file gave it, whatever its tag takes now.
    struct ShownRow
    {
        HmiRecipeParam param;
        QString cellText;
    };
    // Keyed by combo box and not by row number, since deleting a row shifts those below it.
    QHash<QComboBox *, ShownRow> shown;
    for (const HmiRecipeParam &param : recipe->params) {
        appendRecipeRow(table, param.var, param.value);
        const int row = table->rowCount() - 1;
        // The cell text is read back from the editor, because it may differ from param.value after
        // the conversion to PLC text.
        shown.insert(rowVariableBox(table, row), {param, hmiRecipeValueFromCell(rowValueEdit(table, row))});
    }

    connect(buttons.at(0), &QPushButton::clicked, table, [this, table] { appendRecipeRow(table, QString(), QString()); });
    connect(buttons.at(1), &QPushButton::clicked, table, [table] {
        if (table->currentRow() >= 0)
            table->removeRow(table->currentRow());
    });
    connect(buttons.at(2), &QPushButton::clicked, table, [this, table] {
        const QString id = createTag(QString());
        if (id.isEmpty())
            return;
        // The new tag has to appear in each row's list, and it may give a type to a name that had
        // none. The rows keep their own text and, through the null pointer, their value.
        for (int row = 0; row < table->rowCount(); ++row) {
            QComboBox *combo = rowVariableBox(table, row);
            if (!combo)
                continue;
            const QString kept = combo->currentText();
            fillVarCombo(combo, kept);
            attachVarCompleter(combo);
            refreshRecipeRow(table, row, combo->currentText(), nullptr);
        }
        appendRecipeRow(table, id, QString());
        table->selectRow(table->rowCount() - 1);
    });
    connect(buttons.at(3), &QPushButton::clicked, table, [this, table, &dialog] {
        // The .xlsx layer reads no binary .xls, so the dialog offers .xlsx only.
        const QString path = QFileDialog::getOpenFileName(&dialog, tr("Import Excel"), QString(), tr("Excel files (*.xlsx)"));
        if (!path.isEmpty())
            importRecipeSheet(&dialog, table, path);
    });
    connect(buttons.at(4), &QPushButton::clicked, table, [this, table, idEdit, &dialog] {
        const QString id = idEdit->text().trimmed();
        QVector<QStringList> rows;
        for (int row = 0; row < table->rowCount(); ++row) {
            // Rows without a variable are left out, as the import and the OK handler do too.
            if (recipeCellText(table, row, 0).isEmpty())
                continue;
            QStringList cells;
            for (int column = 0; column < 4; ++column)
                cells.append(recipeCellText(table, row, column));
            rows.append(cells);
        }
        // The file name follows the id as typed, for example Mix1.xlsx, or is Recipe.xlsx without
        // one. Untranslated, the four headers are names classifyHeader knows, so the sheet can be
        // imported by its headers.
        exportSheetToExcel(&dialog, tr("Export Excel"), (id.isEmpty() ? QStringLiteral("Recipe") : id) + QStringLiteral(".xlsx"),
                           QStringLiteral("Recipe"), {tr("Variable"), tr("Data Type"), tr("Value"), tr("Description")},
                           rows);
    });

    QVector<HmiRecipeParam> accepted;
    // Checks all rows and gathers the problems, so that one message names them together, numbered
    // from 1 as the user counts. With any problem the dialog stays open and accepted stays empty.
    connect(box, &QDialogButtonBox::accepted, &dialog, [&] {
        QVector<HmiRecipeParam> rows;
        QStringList problems;
        for (int row = 0; row < table->rowCount(); ++row) {
            QComboBox *combo = rowVariableBox(table, row);
            const QString typed = combo ? combo->currentText().trimmed() : QString();
            if (typed.isEmpty())
                continue;
            HmiRecipeParam param;
            QStringList issues;
            if (!resolveTypedVar(typed, &param.var, &issues)) {
                problems.append(tr("Row %1: %2")
                                    .arg(row + 1)
                                    .arg(issues.isEmpty() ? tr("Invalid variable %1.").arg(typed)
                                                          : issues.join(QStringLiteral("; "))));
                continue;
            }
            const QString text = hmiRecipeValueFromCell(rowValueEdit(table, row));
            const auto was = shown.constFind(combo);
            QString refusal;
            // Both variable and text must be unchanged for the stored parameter to go back as it
            // was. Any other row goes through hmiRecipeValueForTag, which may refuse it.
            if (was != shown.constEnd() && was->param.var == param.var && was->cellText == text)
                rows.append(was->param);
            else if (hmiRecipeValueForTag(store.tags(), text, &param, &refusal))
                rows.append(param);
            else
                problems.append(tr("Row %1: %2.").arg(row + 1).arg(refusal));
        }
        if (!problems.isEmpty()) {
            ModernMessageBox::warning(&dialog, QStringLiteral("HMI"), problems.join(QLatin1Char('\n')), QMessageBox::Ok);
            return;
        }
        accepted = rows;
        dialog.accept();
    });
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString id = idEdit->text().trimmed();
    if (!acceptDialogId(id))
        return false;
    recipe->id = id;
    // A recipe without a name takes its id as name.
    recipe->name = nameEdit->text().trimmed().isEmpty() ? id : nameEdit->text().trimmed();
    recipe->description = descriptionEdit->text().trimmed();
    recipe->persist = persistCheck->isChecked();
    recipe->params = accepted;
    return true;
}
