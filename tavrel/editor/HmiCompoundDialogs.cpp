/*
 * Runs modal table editors for properties whose value is a small table packed into text. Each of
 * the four entry functions parses its text into rows, fills a TableDialog, blocks in run() and,
 * after OK, builds the new text from the cells. While the dialog is open the cells hold the
 * current state; the parsed rows serve to fill the table and are not updated. Delete and OK/Cancel
 * are wired in TableDialog, while Add is wired by the entry function, because a new row differs by
 * property. The caller's text is assigned after run() returns true, so Cancel leaves it untouched.
 */
#include "HmiCompoundDialogs.h"

#include "HmiEditCommon.h"
#include "HmiPropertyWidgets.h"

#include <hmi-schema/HmiSchema.h>
#include <hmi-schema/PropertyTexts.h>
#include <tavrel/paint/HmiPaintHelpers.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Looks the text up in the "HmiScreenEditor" translation context; where no translation is loaded,
// Qt returns the source text unchanged.
QString trm(const char *text)
{
    return QCoreApplication::translate("HmiScreenEditor", text);
}

// The window every table dialog shares: hint, table, Add/Delete and OK/Cancel.
struct TableDialog
{
    // The widgets have the dialog as parent, so they die with it when the TableDialog leaves
    // scope. Add, Delete and the button box are created here but not laid out: the entry function
    // places them, through buttonsInOneRow() or by hand, and connects Add.
    TableDialog(QWidget *parent, const char *title, QSize size, const QString &hint, const QStringList &columns)
        : dialog(parent)
    {
        dialog.setWindowTitle(trm(title));
        dialog.resize(size);
        layout = new QVBoxLayout(&dialog);
        hintLabel = new QLabel(hint, &dialog);
        hintLabel->setObjectName(QStringLiteral("hint"));
        hintLabel->setWordWrap(false);
        layout->addWidget(hintLabel);
        table = new QTableWidget(0, columns.size(), &dialog);
        table->setHorizontalHeaderLabels(columns);
        table->verticalHeader()->setVisible(false);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        layout->addWidget(table, 1);
        add = new QPushButton(trm("Add"), &dialog);
        add->setObjectName(QStringLiteral("add"));
        remove = new QPushButton(trm("Delete"), &dialog);
        remove->setObjectName(QStringLiteral("delete"));
        buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        // currentRow() is -1 when no cell is current, and the click then does nothing. Removing a
        // row destroys its cell widgets and moves the later rows up by one, so a row index must
        // not be kept across edits.
        QObject::connect(remove, &QPushButton::clicked, &dialog, [this] {
            if (table->currentRow() >= 0)
                table->removeRow(table->currentRow());
        });
    }

    // Add, Delete, a stretch and the OK/Cancel box on one row.
    void buttonsInOneRow()
    {
        auto *row = new QHBoxLayout;
        row->addWidget(add);
        row->addWidget(remove);
        row->addStretch(1);
        row->addWidget(buttons);
        layout->addLayout(row);
    }

    // The vertical header is hidden but still governs the row heights, and its default size also
    // applies to rows inserted later.
    void fixedRowHeights() { table->verticalHeader()->setDefaultSectionSize(30); }

    // Takes one mode per column, from left to right; there must not be more modes than columns.
    void sizeColumns(std::initializer_list<QHeaderView::ResizeMode> modes)
    {
        int i = 0;
        for (QHeaderView::ResizeMode mode : modes)
            table->horizontalHeader()->setSectionResizeMode(i++, mode);
    }

    // Returns the index of the new last row. Its items and cell widgets are null until the caller
    // fills them.
    int appendRow()
    {
        const int row = table->rowCount();
        table->insertRow(row);
        return row;
    }

    void setText(int row, int column, const QString &text) { table->setItem(row, column, new QTableWidgetItem(text)); }

    // A cell that never got an item reads as empty text. Surrounding blanks are dropped, so " A "
    // gives "A".
    QString text(int row, int column) const
    {
        const QTableWidgetItem *item = table->item(row, column);
        return item ? item->text().trimmed() : QString();
    }

    // With a name, finds the edit by its object name; without one, takes a line edit found in the
    // cell. The result is null when the cell has no widget or holds no matching edit.
    QLineEdit *lineEdit(int row, int column, const char *name = nullptr) const
    {
        QWidget *cell = table->cellWidget(row, column);
        if (!cell)
            return nullptr;
        return name ? cell->findChild<QLineEdit *>(QString::fromLatin1(name)) : cell->findChild<QLineEdit *>();
    }

    // editName becomes the key by which lineEdit() finds the edit again on saving, so both places
    // must use the same string. The table takes ownership of the cell widget.
    void colorCell(int row, int column, const QString &color, const HmiTheme &theme, const char *editName)
    {
        const HmiColorEditRow edit = hmiMakeColorEditRow(nullptr, color, theme, &dialog, QString::fromLatin1(editName),
                                                         QString(), 18, 2);
        table->setCellWidget(row, column, edit.widget);
    }

    // Blocks in a nested event loop until the dialog closes. The button lambdas rely on this: they
    // capture locals and arguments of the entry functions by reference.
    bool run() { return dialog.exec() == QDialog::Accepted; }

    QDialog dialog;
    QVBoxLayout *layout = nullptr;
    QLabel *hintLabel = nullptr;
    QTableWidget *table = nullptr;
    QPushButton *add = nullptr;
    QPushButton *remove = nullptr;
    QDialogButtonBox *buttons = nullptr;
};

// Fallback colours, taken in turn by row. seriesColor() has the length 5 written out, so the two
// must change together.
const char *const kSeriesPalette[] = {"primary", "warning", "danger", "lampOn", "#64748B"};

QString seriesColor(const QStringList &colors, int row)
{
    // A stored colour wins; a missing or blank one falls back to the palette by row. With the list
    // "primary", "", "danger", row 1 gets "warning", row 3 gets "lampOn" and row 5 starts over
    // with "primary".
    if (row < colors.size() && !colors.at(row).isEmpty())
        return colors.at(row);
    return QString::fromLatin1(kSeriesPalette[row % 5]);
}

void commitVarName(QComboBox *combo, const QString &name)
{
    // Adds the name first when the list lacks it, so that it can be picked again later. Case
    // counts: "pump" and "Pump" are two names. bindCommitted is set along with the text so that
    // the two agree after a pick.
    if (combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        combo->addItem(name);
    combo->setCurrentText(name);
    combo->setProperty("bindCommitted", name);
}

QWidget *seriesValueCell(const QString &value, const HmiVarBindContext &context)
{
    // Created without a parent; setCellWidget() in the caller hands it to the table.
    auto *cell = new QWidget;
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(4);
    QComboBox *combo = hmiMakeVarCombo(cell, context.variableNames, value);
    combo->setObjectName(QStringLiteral("chart_series_value"));
    // Has to come before setCurrentText() below: a combo that is not editable ignores text missing
    // from its list, so a plain number such as "30" would not be shown.
    combo->setEditable(true);
    combo->setProperty("bindNeed", QStringLiteral("value"));
    combo->setProperty("bindCommitted", value);
    if (!value.isEmpty() && combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        combo->setCurrentText(value);
    // Called after both bind properties and the text are set, so the callback finds the combo in
    // its starting state.
    if (context.setUpCombo)
        context.setUpCombo(combo);
    auto *strip = new QHBoxLayout;
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    QToolButton *browse = hmiMakePropIconButton(cell, QStringLiteral(":/ambrel/images/hmi/var_browse.png"),
                                                trm("浏览"));
    QToolButton *edit = hmiMakePropIconButton(cell, QStringLiteral(":/ambrel/images/hmi/var_edit.png"), trm("修改"));
    QToolButton *create = hmiMakePropIconButton(cell, QStringLiteral(":/ambrel/images/hmi/var_new.png"), trm("新建"));
    browse->setObjectName(QStringLiteral("browse"));
    edit->setObjectName(QStringLiteral("edit"));
    create->setObjectName(QStringLiteral("new"));
    // The combo is the context object, so the connection ends when its row is deleted. context is
    // held by reference and must outlive the cell. An empty name from the callback leaves the
    // combo as it was.
    QObject::connect(browse, &QToolButton::clicked, combo, [combo, &context] {
        if (!context.browse)
            return;
        const QString name = context.browse(combo->property("bindNeed").toString());
        if (!name.isEmpty())
            commitVarName(combo, name);
    });
    // Works on the text as it stands now, typed or picked, and does nothing when that is blank.
    QObject::connect(edit, &QToolButton::clicked, combo, [combo, &context] {
        const QString name = combo->currentText().trimmed();
        if (context.edit && !name.isEmpty())
            context.edit(name);
    });
    QObject::connect(create, &QToolButton::clicked, combo, [combo, &context] {
        if (!context.create)
            return;
        const QString name = context.create();
        if (!name.isEmpty())
            commitVarName(combo, name);
    });
    strip->addWidget(browse);
    strip->addWidget(edit);
    strip->addWidget(create);
    layout->addWidget(combo, 1);
    layout->addLayout(strip);
    return cell;
}

// Appends the names, then the value when missing, and shows the value.
void fillEditableCombo(QComboBox *combo, const QStringList &names, const QString &value)
{
    // A name that occurs twice is listed once.
    for (const QString &name : names) {
        if (combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            combo->addItem(name);
    }
    if (!value.isEmpty() && combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        combo->addItem(value);
    // Adding the first item to an empty combo selects it, so the text is set last. With an empty
    // value this blanks an editable combo instead of leaving the first name showing.
    combo->setCurrentText(value);
}

QComboBox *editableCombo(const char *name)
{
    auto *combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(true);
    // Enter does not add typed text to the list; the text stays in the edit field and is read from
    // there on saving.
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QDoubleSpinBox *limitBox(const char *name, double value)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    // A new QDoubleSpinBox has the range 0 to 99.99 and two decimals, so range and decimals are
    // set before the value goes in.
    box->setRange(-1000000, 1000000);
    box->setDecimals(3);
    hmiFillNumberBox(box, value);
    return box;
}

} // namespace

bool hmiEditChartSeriesDialog(QWidget *parent, HmiChartSeriesEdit *edit, const HmiTheme &theme,
                              const HmiVarBindContext &context)
{
    if (!edit)
        return false;
    const QStringList colors = Hmi::splitOptions(
        edit->colors.isEmpty() ? QStringLiteral("primary,warning,danger") : edit->colors, QLatin1Char(','));
    QVector<Hmi::NameValue> pairs = Hmi::parsePairs(edit->series);
    // Without any stored pair the dialog starts with three sample rows. They are ordinary rows, so
    // OK saves those the user leaves in place.
    if (pairs.isEmpty())
        pairs = {{QStringLiteral("A"), QStringLiteral("30")},
                 {QStringLiteral("B"), QStringLiteral("50")},
                 {QStringLiteral("C"), QStringLiteral("20")}};
    TableDialog d(parent, "Edit chart series", QSize(700, 360),
                  trm("Name = legend. Value can be a number or a Tag. Each row has its own color."),
                  {trm("Name"), trm("Value / Tag"), trm("Color")});
    d.sizeColumns({QHeaderView::ResizeToContents, QHeaderView::Stretch, QHeaderView::Stretch});
    d.table->setMinimumHeight(220);
    d.fixedRowHeights();
    // The colour depends on the position at the time of adding: with three stored colours, a
    // fourth row (index 3) gets "lampOn" from the palette.
    const auto appendSeries = [&](const QString &name, const QString &value) {
        const int row = d.appendRow();
        d.setText(row, 0, name);
        d.table->setCellWidget(row, 1, seriesValueCell(value, context));
        d.colorCell(row, 2, seriesColor(colors, row), theme, "chart_series_color");
    };
    for (const Hmi::NameValue &pair : pairs)
        appendSeries(pair.name, pair.value);
    QObject::connect(d.add, &QPushButton::clicked, &d.dialog, [&] {
        // The remainder is taken before the addition: with 3 rows the new name is "D", and with 26
        // rows it is "A" again.
        appendSeries(QString(QChar('A' + d.table->rowCount() % 26)), QStringLiteral("0"));
    });
    d.buttonsInOneRow();
    if (!d.run())
        return false;
    // Both lists grow by one entry for a kept row and by none for a skipped row, so the nth colour
    // stays with the nth pair.
    QStringList series, written;
    for (int row = 0; row < d.table->rowCount(); ++row) {
        QString name = d.text(row, 0);
        // The cell widget is a container with the combo and its buttons, so the combo is searched
        // for inside it.
        const QComboBox *combo = d.table->cellWidget(row, 1)->findChild<QComboBox *>();
        QString value = combo ? combo->currentText().trimmed() : QString();
        const QString color = hmiColorEditValue(d.lineEdit(row, 2, "chart_series_color")).trimmed();
        if (name.isEmpty() && value.isEmpty())
            continue;
        // A half-filled row is completed rather than dropped: a blank name with value "Tank1" is
        // saved as "Tank1=Tank1", and the name "Pump" with a blank value as "Pump=0".
        if (name.isEmpty())
            name = value;
        if (value.isEmpty())
            value = QStringLiteral("0");
        series << name + QLatin1Char('=') + value;
        written << (color.isEmpty() ? seriesColor(colors, row) : color);
    }
    edit->series = series.join(QLatin1Char(','));
    edit->colors = written.join(QLatin1Char(','));
    return true;
}

bool hmiEditColorRangesDialog(QWidget *parent, QString *text, const HmiTheme &theme)
{
    if (!text)
        return false;
    QVector<Hmi::ColorBand> bands = Hmi::parseColorBands(*text);
    TableDialog d(parent, "Edit color ranges", QSize(520, 320),
                  trm("Each row: min \u2264 value \u2264 max \u2192 color. Format is min,max,color;..."),
                  {trm("Min"), trm("Max"), trm("Color")});
    d.sizeColumns({QHeaderView::ResizeToContents, QHeaderView::ResizeToContents, QHeaderView::Stretch});
    d.table->setMinimumHeight(200);
    d.fixedRowHeights();
    const auto appendBand = [&](const QString &min, const QString &max, const QString &color) {
        const int row = d.appendRow();
        d.setText(row, 0, min);
        d.setText(row, 1, max);
        d.colorCell(row, 2, color, theme, "range_color_edit");
    };
    // Up to six significant digits without trailing zeros, so 50.0 appears as "50" and 0.5 as
    // "0.5".
    const auto number = [](double v) { return QString::number(v, 'g', 6); };
    for (const Hmi::ColorBand &band : bands)
        appendBand(number(band.min), number(band.max), band.color);
    if (bands.isEmpty()) {
        appendBand(QStringLiteral("0"), QStringLiteral("50"), QStringLiteral("danger"));
        appendBand(QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("warning"));
        appendBand(QStringLiteral("100"), QStringLiteral("150"), QStringLiteral("lampOn"));
    }
    // A new band starts where the last row ends and is 50 wide: after 100 to 150 comes 150 to 200.
    // If the last maximum is not a number, or the table is empty, the band is 0 to 50.
    QObject::connect(d.add, &QPushButton::clicked, &d.dialog, [&] {
        double min = 0;
        if (d.table->rowCount() > 0) {
            bool ok = false;
            const double last = d.text(d.table->rowCount() - 1, 1).toDouble(&ok);
            min = ok ? last : 0;
        }
        appendBand(number(min), number(min + 50), QStringLiteral("primary"));
    });
    d.buttonsInOneRow();
    if (!d.run())
        return false;
    QStringList entries;
    for (int row = 0; row < d.table->rowCount(); ++row) {
        const QString color = hmiColorEditValue(d.lineEdit(row, 2, "range_color_edit")).trimmed();
        // A row with a blank colour is left out. The limits are written as typed, without
        // conversion, for example "50,100,warning".
        if (!color.isEmpty())
            entries << d.text(row, 0) + QLatin1Char(',') + d.text(row, 1) + QLatin1Char(',') + color;
    }
    *text = entries.join(QLatin1Char(';'));
    return true;
}

bool hmiEditSceneDriversDialog(QWidget *parent, QString *text, const HmiSceneDriversEditContext &context)
{
    if (!text)
        return false;
    const QStringList nodes = hmiSceneSvgNodeIds(context.svg);
    const QStringList maps = hmiSceneAllowedMaps();
    QVector<Hmi::SceneDriver> drivers = hmiParseSceneDrivers(QJsonValue(*text));
    QString hint;
    // The missing source is tested before the missing node ids, since an absent scene is the more
    // useful hint when both apply.
    if (context.src.isEmpty())
        hint = trm("Assign a Scene SVG (src) before editing drivers.");
    else if (nodes.isEmpty())
        hint = trm("This SVG has no node ids. Add id attributes to parts that should animate, or type a node name.");
    else
        hint = trm("Bind SVG nodes to tags. Saving writes the same drivers JSON the AI tools use.");
    TableDialog d(parent, "Edit scene drivers", QSize(720, 360), hint,
                  {trm("Node"), trm("Map"), trm("Variable"), trm("Min"), trm("Max")});
    d.table->horizontalHeader()->setStretchLastSection(true);
    // Puts combos into columns 0 to 2 and number boxes into columns 3 and 4. The saving loop casts
    // by these positions, so a changed column order has to be changed there too.
    const auto appendDriver = [&](const Hmi::SceneDriver &driver) {
        const int row = d.appendRow();
        QComboBox *node = editableCombo("scene_node");
        fillEditableCombo(node, nodes, driver.node);
        QComboBox *map = editableCombo("scene_map");
        fillEditableCombo(map, maps, driver.map.isEmpty() ? QStringLiteral("opacity") : driver.map);
        QComboBox *var = editableCombo("scene_var");
        // The blank entry lets the user pick "no variable" from the list.
        var->addItem(QString());
        fillEditableCombo(var, context.variableNames, driver.var);
        d.table->setCellWidget(row, 0, node);
        d.table->setCellWidget(row, 1, map);
        d.table->setCellWidget(row, 2, var);
        d.table->setCellWidget(row, 3, limitBox("scene_min", driver.min));
        d.table->setCellWidget(row, 4, limitBox("scene_max", driver.max));
    };
    for (const Hmi::SceneDriver &driver : drivers)
        appendDriver(driver);
    if (drivers.isEmpty())
        appendDriver(Hmi::SceneDriver());
    QObject::connect(d.add, &QPushButton::clicked, &d.dialog, [&] { appendDriver(Hmi::SceneDriver()); });
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(d.add);
    row->addWidget(d.remove);
    d.layout->addLayout(row);
    d.layout->addWidget(d.buttons);
    if (!d.run())
        return false;
    QJsonArray out;
    for (int r = 0; r < d.table->rowCount(); ++r) {
        // The casts are unchecked and rely on appendDriver() having filled every column of the
        // row.
        const auto comboText = [&](int column) {
            return static_cast<QComboBox *>(d.table->cellWidget(r, column))->currentText().trimmed();
        };
        const auto spinValue = [&](int column) {
            return hmiNumberBoxValue(static_cast<QDoubleSpinBox *>(d.table->cellWidget(r, column)));
        };
        const QString node = comboText(0), map = comboText(1), var = comboText(2);
        // Limits alone do not keep a row: it is skipped when node, variable and map are all blank.
        if (node.isEmpty() && var.isEmpty() && map.isEmpty())
            continue;
        out.append(QJsonObject{{QStringLiteral("node"), node},
                               {QStringLiteral("var"), var},
                               {QStringLiteral("map"), map},
                               {QStringLiteral("min"), spinValue(3)},
                               {QStringLiteral("max"), spinValue(4)}});
    }
    *text = QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
    return true;
}

bool hmiEditStateTableDialog(QWidget *parent, QString *text, const HmiTheme &theme, const HmiImagePickContext &images)
{
    if (!text)
        return false;
    QVector<Hmi::StateRow> rows = Hmi::parseStateTable(*text);
    TableDialog d(parent, "Edit states", QSize(640, 360),
                  trm("Each row maps a value to color / image / text. Empty cells are allowed."),
                  {trm("Value"), trm("Color"), trm("Image"), trm("Text")});
    d.sizeColumns({QHeaderView::ResizeToContents, QHeaderView::Stretch, QHeaderView::Stretch, QHeaderView::Stretch});
    d.table->setMinimumHeight(220);
    d.fixedRowHeights();
    const auto appendState = [&](const Hmi::StateRow &state) {
        const int row = d.appendRow();
        d.setText(row, 0, state.value);
        d.colorCell(row, 1, state.color, theme, "state_color_edit");
        auto *cell = new QWidget;
        auto *layout = new QHBoxLayout(cell);
        layout->setContentsMargins(2, 0, 2, 0);
        layout->setSpacing(0);
        auto *image = new QLineEdit(state.image, cell);
        image->setObjectName(QStringLiteral("state_image_edit"));
        QToolButton *browse = hmiMakePropIconButton(cell, QStringLiteral(":/ambrel/images/hmi/var_browse.png"),
                                                    trm("浏览"));
        QToolButton *project = hmiMakePropIconButton(cell, QStringLiteral(":/ambrel/images/hmi/var_project.png"),
                                                     trm("工程"));
        browse->setObjectName(QStringLiteral("browse"));
        project->setObjectName(QStringLiteral("project"));
        // The callback receives the line edit itself instead of returning a path. The edit is also
        // the context object, so the connection ends with its row.
        QObject::connect(browse, &QToolButton::clicked, image, [image, &images] {
            if (images.browse)
                images.browse(image);
        });
        QObject::connect(project, &QToolButton::clicked, image, [image, &images] {
            if (images.project)
                images.project(image);
        });
        layout->addWidget(image, 1);
        layout->addWidget(browse);
        layout->addWidget(project);
        d.table->setCellWidget(row, 2, cell);
        d.setText(row, 3, state.text);
    };
    for (const Hmi::StateRow &state : rows)
        appendState(state);
    // With nothing stored, the table starts with an off row for "0" and an on row for "1", with
    // image and text left as StateRow sets them.
    if (rows.isEmpty()) {
        Hmi::StateRow off, on;
        off.value = QStringLiteral("0");
        off.color = QStringLiteral("#525252");
        on.value = QStringLiteral("1");
        on.color = QStringLiteral("#22C55E");
        appendState(off);
        appendState(on);
    }
    QObject::connect(d.add, &QPushButton::clicked, &d.dialog, [&] {
        Hmi::StateRow state;
        // The row count serves as the proposed value: after the rows "0" and "1" the next one gets
        // "2". The user can overwrite it.
        state.value = QString::number(d.table->rowCount());
        appendState(state);
    });
    d.buttonsInOneRow();
    if (!d.run())
        return false;
    QStringList entries;
    for (int row = 0; row < d.table->rowCount(); ++row) {
        // The value is the key of the entry, so a row without one is dropped even if its other
        // cells are filled.
        const QString value = d.text(row, 0);
        if (value.isEmpty())
            continue;
        const QString color = hmiColorEditValue(d.lineEdit(row, 1)).trimmed();
        const QLineEdit *image = d.lineEdit(row, 2);
        // Empty fields keep their commas so that the positions stay fixed: value 1, colour
        // #22C55E, no image and text Run give "1=#22C55E,,Run".
        entries << value + QLatin1Char('=') + color + QLatin1Char(',') + (image ? image->text().trimmed() : QString())
                + QLatin1Char(',') + d.text(row, 3);
    }
    *text = entries.join(QLatin1Char(';'));
    return true;
}
