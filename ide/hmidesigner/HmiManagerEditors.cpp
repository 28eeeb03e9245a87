// Connections, tags and trends edited in their dialogs, from their pages and
// from the screen editor, and the clean-up of unreferenced automatic tags.
#include "HmiManagerFrame.h"

#include "HmiAiTable.h"
#include "HmiIds.h"
#include "HmiScreenEditor.h"
#include "HmiRenameEverywhere.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <tavrel/editor/HmiConnectionEditDialog.h>
#include <tavrel/editor/HmiEditCommon.h>
#include <tavrel/editor/HmiTagEditDialog.h>
#include <tavrel/model/HmiBindingResolve.h>
#include <tavrel/model/HmiPlcVarTags.h>
#include <tavrel/store/HmiTableCommands.h>
#include <tavrel/store/HmiTagCommands.h>

#include <QCheckBox>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The list is built on the first call and lives for the whole run, so handing out a reference is
// fine. addPenRow takes the row number modulo its size, so the list must never be empty.
const QStringList &trendPenPalette()
{
    static const QStringList palette = {QStringLiteral("#22C55E"), QStringLiteral("#3B82F6"),
                                        QStringLiteral("#F59E0B"), QStringLiteral("#EF4444"),
                                        QStringLiteral("#A855F7"), QStringLiteral("#06B6D4")};
    return palette;
}

void showInformation(QWidget *parent, const QString &text)
{
    ModernMessageBox::information(parent, QStringLiteral("HMI"), text, QMessageBox::Ok);
}

// The variable of a pen is a widget set on the cell, not a table item, so table->item() finds
// nothing here. The result is null when the cell holds no combo box, and callers test for that.
QComboBox *penVariableBox(QTableWidget *table, int row)
{
    return qobject_cast<QComboBox *>(table->cellWidget(row, 0));
}

// The colour edit sits inside a container widget in column 1 and is found by the object name
// addPenRow gives it. If the two names differ, this returns null and execTrendDialog stores the
// pen with an empty colour.
QLineEdit *penColorEdit(QTableWidget *table, int row)
{
    QWidget *cell = table->cellWidget(row, 1);
    return cell ? cell->findChild<QLineEdit *>(QStringLiteral("penColor")) : nullptr;
}

// An edit that renames an item onto another one's id; a change of letter case alone is none.
template<typename Item>
bool takesAnotherId(const QVector<Item> &items, const QString &oldId, const QString &newId)
{
    // The list still holds the edited item under its old id, so an unchanged id would be found as
    // the item's own entry; the comparison with oldId rules that out first. Renaming "Pump" to
    // "pump" gives false, renaming it to an existing "Valve" gives true.
    return newId.compare(oldId, Qt::CaseInsensitive) != 0 && hmiIndexOfId(items, newId) >= 0;
}

} // namespace

// ---------------------------------------------------------------- connections

QStringList HmiManagerFrame::driverVersions(const QString &driver) const
{
    // A driver the panel type holds no version folders for is packed as 1.0.0.
    const QStringList versions = device ? device->driverVersions(driver) : QStringList();
    // A missing device takes the same fallback, so the list returned has at least one version.
    return versions.isEmpty() ? QStringList{QStringLiteral("1.0.0")} : versions;
}

// Shared by the connection page and the tag dialog, which passes itself as parent so that the
// nested dialog opens over it. Only the caller's connection is edited; writing it to the project
// is left to the caller.
bool HmiManagerFrame::execConnectionDialog(HmiConnection *connection, QWidget *parent)
{
    if (!connection)
        return false;
    HmiConnectionEditContext context;
    context.existingConnections = &store.connections();
    context.driverIds = availableDriverIds();
    context.driverVersions = [this](const QString &driver) { return driverVersions(driver); };
    // Without a device the port list stays empty and the dialog still opens.
    if (device) {
        for (const HmiDevicePort &port : device->ports)
            context.hwPorts.append({port.kind, port.name, port.maxConnections});
    }
    return hmiEditConnectionDialog(parent ? parent : this, connection, context);
}

HmiAddressSchema HmiManagerFrame::addressSchemaForConnection(const HmiConnection &connection)
{
    // The refresh has to come before the read, because the schema is taken from the cache under
    // the key derived from this same connection.
    refreshAddressSchema(connection);
    return cachedAddressSchema(addressSchemaKey(connection));
}

void HmiManagerFrame::addConnectionTriggered()
{
    if (refusedWhileReadOnly())
        return;
    HmiConnection connection;
    connection.id = newConnectionId(QStringLiteral("Conn"));
    if (!execConnectionDialog(&connection, this))
        return;
    // The id may have been changed in the dialog to one already in use. The typed id then serves
    // as the base for a new one, instead of the whole entry being lost.
    if (hmiIndexOfId(store.connections(), connection.id) >= 0)
        connection.id = newConnectionId(connection.id);
    refreshAddressSchema(connection);
    shownRefusal(HmiConnectionCommands(store).add(connection));
}

// Rows of the connection table are used directly as indexes into store.connections(), so the table
// must list the connections in store order. Qt reports -1 when there is no current row. The
// warning is shown here, so callers just return on -1.
int HmiManagerFrame::currentConnectionIndex()
{
    const int row = connectionTable->currentRow();
    if (row < 0 || row >= store.connections().size()) {
        showWarning(tr("Select a connection first."));
        return -1;
    }
    return row;
}

void HmiManagerFrame::editConnectionTriggered()
{
    if (refusedWhileReadOnly())
        return;
    if (!connectionTable)
        return;
    const int index = currentConnectionIndex();
    if (index < 0)
        return;
    // The dialog works on a copy; cancelling it leaves the store as it was.
    HmiConnection connection = store.connections().at(index);
    if (!execConnectionDialog(&connection, this))
        return;
    // Despite its name, shownRefusal returns true when the command went through, and the callers
    // in this file go on only then. The schema is refreshed after that, so a refused edit does not
    // touch the cache.
    if (shownRefusal(HmiConnectionCommands(store).edit(index, connection)))
        refreshAddressSchema(connection);
}

void HmiManagerFrame::deleteConnectionTriggered()
{
    if (refusedWhileReadOnly())
        return;
    if (!connectionTable)
        return;
    const int index = currentConnectionIndex();
    if (index < 0)
        return;
    shownRefusal(HmiConnectionCommands(store).remove(index));
}

// ---------------------------------------------------------------- tags

int HmiManagerFrame::tagIndexOfRow(int row) const
{
    // Unlike the connection and trend tables, a row of the tag table is not an index into the
    // store. The index travels in the Qt::UserRole data of the first column, and whatever fills
    // the table has to put it there.
    if (!tagTable || row < 0)
        return -1;
    const QTableWidgetItem *first = tagTable->item(row, 0);
    if (!first)
        return -1;
    bool ok = false;
    // toInt gives 0 for missing data as well, which would pass for the first tag; ok tells the two
    // apart.
    const int index = first->data(Qt::UserRole).toInt(&ok);
    return ok ? index : -1;
}

// Edits the caller's tag and leaves storing it to the caller, but writes changed connections to
// the project itself. True means that the dialog was accepted and that any connection changes were
// stored.
bool HmiManagerFrame::execTagDialog(HmiTag *tag)
{
    if (!tag)
        return false;
    bool connectionsChanged = false;
    HmiTagEditContext context;
    // The dialog edits the connections as it goes; the project takes them when they changed.
    QVector<HmiConnection> connections = store.connections();
    context.existingTags = &store.tags();
    context.projectConnections = &connections;
    context.bindableVars = bindableVarNames();
    if (ProjectMag *project = ownerProject())
        context.projectPlcNames = project->plcNames();
    context.addressSchemaFor = [this](const HmiConnection &connection) {
        return addressSchemaForConnection(connection);
    };
    context.uniqueConnectionId = [this](const QString &base) { return newConnectionId(base); };
    context.editConnection = [this](QWidget *parent, HmiConnection *connection) {
        return execConnectionDialog(connection, parent);
    };
    context.connectionsChanged = &connectionsChanged;
    const bool accepted = hmiEditTagDialog(dialogParent(), tag, &context);
    // This comes before the test of accepted on purpose: connections changed from within the
    // dialog are kept even when the tag itself is cancelled. If the project refuses them the
    // result is false, so the caller does not store a tag that may name a connection the project
    // lacks.
    if (connectionsChanged
        && !writeProject({tr("Edit %1").arg(QStringLiteral("connections.json")),
                          [&](HmiProjectEdit &edit) { edit.connections() = connections; }}))
        return false;
    if (!accepted)
        return false;
    if (connectionsChanged) {
        for (const HmiConnection &connection : qAsConst(store.connections()))
            refreshAddressSchema(connection);
    }
    return true;
}

// The index must be valid, as at() does no recovery; both callers check it. A copy of the tag is
// edited and then stored in one of two ways: as a rename that takes the uses along, or as a plain
// edit of the one tag. True means the store has taken the change.
bool HmiManagerFrame::editTagAt(int index)
{
    HmiTag tag = store.tags().at(index);
    if (hmiTagOriginIsPlc(tag)) {
        showInformation(this, tr("This variable is generated from the PLC variable table; edit it there."));
        return false;
    }
    // Kept because the dialog overwrites tag.id, while the store knows the tag by the old id until
    // the change is written.
    const QString oldId = tag.id;
    if (!execTagDialog(&tag))
        return false;
    if (takesAnotherId(store.tags(), oldId, tag.id)) {
        showWarning(tr("A tag with this id already exists."));
        return false;
    }
    // A new id leaves every use of the old one pointing at nothing unless the uses move with it.
    const bool newId = oldId != tag.id;
    // An unchanged id counts no uses, so no question is asked for it.
    const int uses = newId ? HmiTagCommands(store).uses(oldId) : 0;
    // Yes is preset so that a rename without uses skips the question and still takes the rename
    // path. With "Level1" renamed to "Level2": no uses, no question, renamed everywhere; three
    // uses and No, only the tag is edited; three uses and Cancel, nothing changes.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    if (uses > 0) {
        answer = ModernMessageBox::question(
            dialogParent(), QStringLiteral("HMI"),
            tr("%n binding(s), action(s), alarm(s), trend pen(s) and recipe value(s) use the tag %1. Rename them to "
               "%2 as well?\nNo renames the tag alone; they then name a tag that does not exist.",
               nullptr, uses)
                .arg(oldId, tag.id),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        // Any answer but Yes or No drops the whole edit, including changes to the tag's other
        // fields.
        if (answer != QMessageBox::Yes && answer != QMessageBox::No)
            return false;
    }
    // A new id is the tag's rename even while nothing uses it: its undo and redo carry the uses made since.
    if (oldId != tag.id && answer == QMessageBox::Yes) {
        // Made whole on every screen or not at all: a refusal leaves the tag as it was too.
        const QString refusal = hmiRenameEverywhere(this, {HmiRename::Of::Tag, oldId, tag.id}, &tag).refusal;
        if (!refusal.isEmpty()) {
            showWarning(refusal);
            return false;
        }
        return true;
    }
    // Reached with an unchanged id or after No. The tag is looked up by its old id, since the new
    // one is not in the store yet.
    const QString refusal = HmiTagCommands(store).edit(oldId, tag);
    if (!refusal.isEmpty())
        showWarning(refusal);
    return refusal.isEmpty();
}

// Tabs are matched by the connection id in their data, ignoring case. An empty id matches the
// first tab whose data is empty or unset; with no match the current tab stays.
void HmiManagerFrame::selectTagGroup(const QString &connectionId)
{
    if (!tagConnectionBar)
        return;
    for (int i = 0; i < tagConnectionBar->count(); ++i) {
        if (tagConnectionBar->tabData(i).toString().compare(connectionId, Qt::CaseInsensitive) == 0) {
            tagConnectionBar->setCurrentIndex(i);
            return;
        }
    }
}

void HmiManagerFrame::addTagTriggered()
{
    if (refusedWhileReadOnly())
        return;
    // An empty id from createTag means no tag was made, and then the canvases need no rebuild.
    if (!createTag(QString()).isEmpty())
        rebuildEditorCanvases();
}

void HmiManagerFrame::editTagTriggered()
{
    if (refusedWhileReadOnly())
        return;
    if (!tagTable)
        return;
    const int index = tagIndexOfRow(tagTable->currentRow());
    // Covers both the -1 of tagIndexOfRow and an index past the end of the tags.
    if (index < 0 || index >= store.tags().size()) {
        showWarning(tr("Select a tag first."));
        return;
    }
    if (!editTagAt(index))
        return;
    // The connection is read from the store again because the edit may have moved the tag to
    // another one; the page then follows it to that tab.
    selectTagGroup(store.tags().at(index).connectionId);
    rebuildEditorCanvases();
}

bool HmiManagerFrame::editTagById(const QString &tagId)
{
    if (refusedWhileReadOnly())
        return false;
    const int index = hmiIndexOfId(store.tags(), tagId);
    if (index < 0) {
        // An id that is not among the tags may still name a PLC variable, and then the user is
        // told where to edit it. The names are compared with case, an unknown id ends silently,
        // and the result is false either way.
        for (const HmiPlcVarSnapshot &row : collectPlcVarEntries(plcProject, nullptr)) {
            if (row.name == tagId) {
                showInformation(this, tr("This variable comes from the PLC variable table; edit it there."));
                break;
            }
        }
        return false;
    }
    if (!editTagAt(index))
        return false;
    rebuildEditorCanvases();
    return true;
}

void HmiManagerFrame::deleteTagTriggered()
{
    if (refusedWhileReadOnly())
        return;
    if (!tagTable)
        return;
    const int index = tagIndexOfRow(tagTable->currentRow());
    if (index < 0 || index >= store.tags().size()) {
        showWarning(tr("Select a tag first."));
        return;
    }
    if (!shownRefusal(HmiRowCommands<HmiTag>(store).remove(index)))
        return;
    rebuildEditorCanvases();
}

// Finding nothing to remove is not a refusal: the command succeeds with a count of 0, which gets
// its own message and no canvas rebuild.
void HmiManagerFrame::cleanUnreferencedAutoTags()
{
    if (refusedWhileReadOnly())
        return;
    int count = 0;
    if (!shownRefusal(HmiTagCommands(store).removeUnreferencedAutomatic(&count)))
        return;
    if (count <= 0) {
        showInformation(this, tr("There are no automatic variables to clean."));
        return;
    }
    rebuildEditorCanvases();
    showInformation(this, tr("Removed %1 unreferenced automatic variables.").arg(count));
}

// Collects at most limit distinct names, PLC variables first and then tags, so a small limit can
// leave the tags out. A limit below 1 counts as 300.
QJsonArray HmiManagerFrame::aiVariableNames(int limit) const
{
    if (limit < 1)
        limit = 300;
    QJsonArray names;
    QSet<QString> taken;
    // Names are compared in lower case but stored as first met: "Motor" followed by "motor" gives
    // just "Motor". The size test here is what holds the PLC loop to the limit.
    auto add = [&](const QString &text) {
        const QString name = text.trimmed();
        if (name.isEmpty() || names.size() >= limit || taken.contains(name.toLower()))
            return;
        taken.insert(name.toLower());
        names.append(name);
    };
    // Entries without an address are passed over and do not count towards the limit.
    for (const HmiPlcPathInfo &entry : plcVariableEntries(limit)) {
        if (!entry.address.isEmpty())
            add(entry.path);
    }
    // Each name costs a lookup among the tags: stop at the limit.
    for (int i = 0; i < store.tags().size() && names.size() < limit; ++i)
        add(tagVarName(store.tags().at(i).id));
    return names;
}

void HmiManagerFrame::fillVarCombo(QComboBox *combo, const QString &var)
{
    if (!combo)
        return;
    // Clearing and refilling the box would otherwise emit its change signals for each intermediate
    // state.
    const QSignalBlocker blocker(combo);
    combo->clear();
    // The blank first entry lets the user choose no variable.
    combo->addItem(QString());
    combo->addItems(bindableVarNames());
    // On an editable box this sets the text even if the list does not hold it, so an unknown
    // variable stays visible. A box that is not editable would ignore such a text.
    combo->setCurrentText(tagVarName(var));
}

// ---------------------------------------------------------------- trends

void HmiManagerFrame::setColorSwatch(QLabel *swatch, const QString &text)
{
    if (!swatch)
        return;
    // Accepts whatever QColor can parse, names such as "red" included. Empty or unreadable text
    // gives the dashed, transparent swatch.
    const QColor color(text.trimmed());
    swatch->setStyleSheet(
        color.isValid()
            ? QStringLiteral("QLabel { background-color: %1; border: 1px solid #888888; border-radius: 2px; }").arg(color.name())
            : QStringLiteral("QLabel { background-color: transparent; border: 1px dashed #888888; border-radius: 2px; }"));
}

void HmiManagerFrame::pickPenColor(QLineEdit *edit, QLabel *swatch, QWidget *dialog)
{
    QColor start(edit->text().trimmed());
    if (!start.isValid())
        start = QColor(QStringLiteral("#3B82F6"));
    QColorDialog picker(start, dialog);
    picker.setWindowTitle(tr("Select color"));
    if (picker.exec() != QDialog::Accepted || !picker.selectedColor().isValid())
        return;
    edit->setText(picker.selectedColor().name());
    setColorSwatch(swatch, edit->text());
}

// Appends one pen row: the combo box in column 0 and a container with swatch, colour text and
// button in column 1. The table owns these cell widgets and deletes them with the row.
// penVariableBox, penColorEdit and execTrendDialog rely on this layout.
void HmiManagerFrame::addPenRow(QTableWidget *table, const QString &var, const QString &color)
{
    const int row = table->rowCount();
    table->insertRow(row);
    auto *variable = new QComboBox(table);
    // Has to come before fillVarCombo, which can show a variable missing from the list only in an
    // editable box.
    variable->setEditable(true);
    attachVarCompleter(variable);
    fillVarCombo(variable, var);
    table->setCellWidget(row, 0, variable);

    QString shown = color.trimmed();
    // A pen without a colour gets one by its row: row 0 takes #22C55E, and row 7 takes 7 % 6 = 1,
    // which is #3B82F6.
    if (shown.isEmpty())
        shown = trendPenPalette().at(row % trendPenPalette().size());
    // Brings valid colours to the #rrggbb form, so "red" shows as #ff0000. Unreadable text is left
    // as it is for the user to correct.
    if (QColor(shown).isValid())
        shown = QColor(shown).name();
    auto *cell = new QWidget(table);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(4);
    auto *swatch = new QLabel(cell);
    swatch->setObjectName(QStringLiteral("penSwatch"));
    swatch->setFixedSize(20, 20);
    auto *text = new QLineEdit(shown, cell);
    text->setObjectName(QStringLiteral("penColor"));
    text->setPlaceholderText(QStringLiteral("#22C55E"));
    text->setMinimumWidth(88);
    auto *pick = new QPushButton(tr("Color"), cell);
    pick->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // In a dialog a push button is auto-default unless told otherwise, and Enter in a text field
    // could then open the colour picker.
    pick->setAutoDefault(false);
    layout->addWidget(swatch);
    layout->addWidget(text, 1);
    layout->addWidget(pick);
    setColorSwatch(swatch, shown);
    // The swatch is the context object here and the text edit below, so both connections end when
    // the row's widgets are deleted.
    connect(text, &QLineEdit::textChanged, swatch, [this, swatch](const QString &now) { setColorSwatch(swatch, now); });
    connect(pick, &QPushButton::clicked, text, [this, text, swatch, table] { pickPenColor(text, swatch, table->window()); });
    table->setCellWidget(row, 1, cell);
}

// Creates a tag and gives it a pen of its own at the end of the table, leaving the selected row's
// variable alone. Nothing changes when no tag was created.
void HmiManagerFrame::createPenVariable(QTableWidget *table)
{
    const QString id = createTag(QString());
    if (id.isEmpty())
        return;
    // The lists of the existing rows were filled before the new tag existed. They are refilled
    // around their current text, so what the user typed stays; the new row gets its list from
    // addPenRow.
    for (int row = 0; row < table->rowCount(); ++row) {
        if (QComboBox *box = penVariableBox(table, row))
            fillVarCombo(box, box->currentText());
    }
    addPenRow(table, id, QString());
    table->setCurrentCell(table->rowCount() - 1, 0);
}

// Resolves the typed variables of all rows and reports every problem in one message, so the user
// need not fix them one at a time. False keeps the trend dialog open.
bool HmiManagerFrame::checkPenVariables(QTableWidget *table, QStringList *resolved)
{
    QStringList problems;
    resolved->clear();
    for (int row = 0; row < table->rowCount(); ++row) {
        QComboBox *box = penVariableBox(table, row);
        const QString typed = box ? box->currentText().trimmed() : QString();
        QString id;
        if (!typed.isEmpty()) {
            QStringList messages;
            if (!resolveTypedVar(typed, &id, &messages)) {
                // A failed lookup must not leave a partial id behind in the list.
                id.clear();
                problems.append(tr("Pen %1: %2")
                                    .arg(row + 1)
                                    .arg(messages.isEmpty() ? tr("Invalid variable %1.").arg(typed)
                                                            : messages.join(QStringLiteral("; "))));
            }
        }
        // Runs for blank and failed rows too, so that position n in the list belongs to row n of
        // the table. execTrendDialog reads it by row and would give pens the wrong variable if a
        // row were skipped.
        resolved->append(id);
    }
    if (problems.isEmpty())
        return true;
    ModernMessageBox::warning(table->window(), QStringLiteral("HMI"), problems.join(QLatin1Char('\n')), QMessageBox::Ok);
    return false;
}

// Fills the trend only after the dialog was accepted and its id passed; until then it is just
// read. Storing the result is left to the caller.
bool HmiManagerFrame::execTrendDialog(HmiTrendDef *trend)
{
    if (!trend)
        return false;
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(tr("Trend"));
    dialog.setMinimumWidth(560);
    auto *form = new QFormLayout(&dialog);
    auto *idEdit = new QLineEdit(trend->id, &dialog);
    idEdit->setObjectName(QStringLiteral("trendId"));
    auto *nameEdit = new QLineEdit(trend->name, &dialog);
    auto *descriptionEdit = new QLineEdit(trend->description, &dialog);
    auto rangeSpin = [&dialog](double value) {
        auto *spin = new QDoubleSpinBox(&dialog);
        spin->setRange(-1000000000.0, 1000000000.0);
        spin->setDecimals(3);
        // Range and decimals are set first because the box clamps and rounds to those in force: a
        // new QDoubleSpinBox goes from 0 to 99.99 and would cut 250 down to 99.99.
        hmiFillNumberBox(spin, value);
        return spin;
    };
    QDoubleSpinBox *minSpin = rangeSpin(trend->min);
    QDoubleSpinBox *maxSpin = rangeSpin(trend->max);
    form->addRow(tr("Id"), idEdit);
    form->addRow(tr("Name"), nameEdit);
    form->addRow(tr("Description"), descriptionEdit);
    form->addRow(tr("Min"), minSpin);
    form->addRow(tr("Max"), maxSpin);

    auto *penBox = new QWidget(&dialog);
    auto *penLayout = new QVBoxLayout(penBox);
    penLayout->setContentsMargins(0, 0, 0, 0);
    auto *pens = new QTableWidget(0, 2, penBox);
    pens->setObjectName(QStringLiteral("trendPens"));
    pens->setHorizontalHeaderLabels({tr("Variable"), tr("Color")});
    pens->horizontalHeader()->setStretchLastSection(true);
    pens->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    pens->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    pens->setSelectionBehavior(QAbstractItemView::SelectRows);
    pens->setSelectionMode(QAbstractItemView::SingleSelection);
    pens->setMinimumHeight(160);
    penLayout->addWidget(pens);
    for (const HmiTrendPen &pen : trend->pens)
        addPenRow(pens, pen.var, pen.color);
    auto *penButtons = new QHBoxLayout;
    auto *addPen = new QPushButton(tr("Add"), penBox);
    auto *deletePen = new QPushButton(tr("Delete"), penBox);
    auto *createPen = new QPushButton(tr("Create Variable"), penBox);
    for (QPushButton *button : {addPen, deletePen, createPen}) {
        button->setAutoDefault(false);
        penButtons->addWidget(button);
    }
    penButtons->addStretch(1);
    penLayout->addLayout(penButtons);
    form->addRow(tr("Pens"), penBox);
    connect(addPen, &QPushButton::clicked, pens, [this, pens] { addPenRow(pens, QString(), QString()); });
    // currentRow is -1 when no row is current, and then nothing is removed.
    connect(deletePen, &QPushButton::clicked, pens, [pens] {
        if (pens->currentRow() >= 0)
            pens->removeRow(pens->currentRow());
    });
    connect(createPen, &QPushButton::clicked, pens, [this, pens] { createPenVariable(pens); });

    auto *intervalSpin = new QSpinBox(&dialog);
    intervalSpin->setRange(Hmi::kTrendMinIntervalMs, 60000);
    intervalSpin->setSuffix(QStringLiteral(" ms"));
    hmiFillNumberBox(intervalSpin, trend->intervalMs);
    auto *capacitySpin = new QSpinBox(&dialog);
    capacitySpin->setRange(8, 4096);
    // Set straight into the box, so a value outside 8 to 4096 is clamped: a capacity of 5000 shows
    // as 4096, and OK stores it that way.
    capacitySpin->setValue(trend->capacity);
    auto *persistCheck = new QCheckBox(tr("Keep samples after reload"), &dialog);
    persistCheck->setChecked(trend->persist);
    form->addRow(tr("Sample interval"), intervalSpin);
    form->addRow(tr("Capacity"), capacitySpin);
    form->addRow(persistCheck);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);

    // Filled by the accept handler and read after exec, so it has to outlive the lambda that
    // captures it by reference. Each press of OK clears and refills it.
    QStringList resolved;
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        if (checkPenVariables(pens, &resolved))
            dialog.accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;

    const QString id = idEdit->text().trimmed();
    // The id is checked once the dialog has closed, and a refused id drops the whole edit with the
    // trend untouched.
    if (!acceptDialogId(id))
        return false;
    trend->id = id;
    // An empty name falls back to the id, so a stored trend has a name to show.
    trend->name = nameEdit->text().trimmed().isEmpty() ? id : nameEdit->text().trimmed();
    trend->description = descriptionEdit->text().trimmed();
    trend->min = hmiNumberBoxValue(minSpin);
    trend->max = hmiNumberBoxValue(maxSpin);
    // The lower bound is applied again to the value read back, so the stored interval cannot fall
    // below the minimum whatever the helper returns.
    trend->intervalMs = qMax(Hmi::kTrendMinIntervalMs, hmiNumberBoxValue(intervalSpin));
    trend->capacity = capacitySpin->value();
    trend->persist = persistCheck->isChecked();
    // The pens are rebuilt from the table in row order, with only a variable and a colour each.
    // Anything else a pen should keep across an edit would have to be carried through the table as
    // well.
    trend->pens.clear();
    for (int row = 0; row < pens->rowCount(); ++row) {
        QComboBox *box = penVariableBox(pens, row);
        QString var = resolved.value(row);
        // The resolved id wins; the typed text is used only where there is none. A row blank in
        // both is dropped rather than stored as a pen without a variable.
        if (var.isEmpty() && box)
            var = box->currentText().trimmed();
        if (var.isEmpty())
            continue;
        HmiTrendPen pen;
        pen.var = var;
        QLineEdit *colorText = penColorEdit(pens, row);
        pen.color = colorText ? colorText->text().trimmed() : QString();
        // Valid colours are stored as #rrggbb, other text as typed. A cleared field stays empty
        // and gets a palette colour the next time the dialog opens.
        const QColor parsed(pen.color);
        if (!pen.color.isEmpty() && parsed.isValid())
            pen.color = parsed.name();
        trend->pens.append(pen);
    }
    return true;
}

// The index must be valid; both callers check it. A copy is edited, and the canvases are rebuilt
// only once the store has taken it.
bool HmiManagerFrame::editTrendAt(int index)
{
    HmiTrendDef trend = store.trends().at(index);
    if (!execTrendDialog(&trend))
        return false;
    if (!shownRefusal(HmiRowCommands<HmiTrendDef>(store).edit(index, trend)))
        return false;
    rebuildEditorCanvases();
    return true;
}

void HmiManagerFrame::editTrendTriggered()
{
    if (refusedWhileReadOnly())
        return;
    if (!trendTable)
        return;
    // Trend rows map one to one to store.trends(), so the table has to keep the store's order.
    const int row = trendTable->currentRow();
    if (row < 0 || row >= store.trends().size()) {
        showWarning(tr("Select a trend first."));
        return;
    }
    editTrendAt(row);
}

bool HmiManagerFrame::editTrendById(const QString &trendId)
{
    if (refusedWhileReadOnly())
        return false;
    const int index = hmiIndexOfId(store.trends(), trendId);
    // An unknown id gives false without a message, and the index test keeps -1 away from
    // editTrendAt.
    return index >= 0 && editTrendAt(index);
}
