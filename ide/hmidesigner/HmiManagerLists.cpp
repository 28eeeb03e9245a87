// Alarms, the script library, global tasks and trends: their page actions and
// the dialogs that edit one entry with its checks.
#include "HmiManagerFrame.h"

#include "HmiAiTable.h"
#include "HmiIds.h"

#include <foundation/widgets/ModernMessageBox.h>

#include <tavrel/editor/HmiEditCommon.h>
#include <tavrel/scriptedit/HmiScriptEdit.h>
#include <tavrel/store/HmiTableCommands.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Item data of the "(inline)" choice in the task dialog, for a task that carries its own source.
// It is a marker only: execTaskDialog turns it into an empty script id, and editScriptById refuses
// it.
const QString kInline = QStringLiteral("__inline__");

void warnOn(QWidget *parent, const QString &text)
{
    // The caller passes its open dialog as parent, so the message appears over that dialog and not
    // behind it.
    ModernMessageBox::warning(parent, QStringLiteral("HMI"), text, QMessageBox::Ok);
}

template<typename Item>
int indexOfEntry(const QVector<Item> &items, const QString &id)
{
    // Ids match without regard to case, so "Pump" finds "pump". The first match wins, and -1 means
    // none.
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).id.compare(id, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// One table of the frame's store, written through the store's commands on its rows, each one undo step of the
// project; a refusal is shown.
template<typename Item>
struct StoreTable
{
    HmiManagerFrame *frame;
    // A pointer to member selects the list inside the project content, so one template serves
    // every table without a switch over its kind.
    QVector<Item> HmiProjectContent::*rows;

    // Reads the list from the store at each call instead of keeping a reference, so a call after a
    // command sees the current rows.
    const QVector<Item> &items() const { return frame->store.content().*rows; }
    // The result tells callers whether the row is gone. Several of them rebuild the canvases only
    // on true.
    bool deleteAt(int row) const { return frame->shownRefusal(HmiRowCommands<Item>(frame->store).remove(row)); }
};

// Like its siblings below, this pairs the frame with one list of the content. The result is just
// two pointers, so it is built anew for each action and never stored.
StoreTable<HmiAlarmDef> alarmsOf(HmiManagerFrame *frame)
{
    return {frame, &HmiProjectContent::alarms};
}

StoreTable<Hmi::ScriptLibDef> scriptsOf(HmiManagerFrame *frame)
{
    return {frame, &HmiProjectContent::scripts};
}

StoreTable<Hmi::TaskDef> tasksOf(HmiManagerFrame *frame)
{
    return {frame, &HmiProjectContent::tasks};
}

StoreTable<HmiTrendDef> trendsOf(HmiManagerFrame *frame)
{
    return {frame, &HmiProjectContent::trends};
}

StoreTable<HmiRecipe> recipesOf(HmiManagerFrame *frame)
{
    return {frame, &HmiProjectContent::recipes};
}

// Runs the dialog on a new entry and appends it, its id made free when taken.
template<typename Item, typename Exec, typename Fresh>
bool addEntry(const StoreTable<Item> &table, Item entry, Exec exec, Fresh fresh)
{
    // The dialog works on the local entry. False means it was cancelled or its input refused, and
    // the store has not been touched.
    if (!exec(&entry))
        return false;
    // Has to come after the dialog, because the user may have typed a taken id there. With "pump"
    // in the table, a typed "Pump" counts as taken and goes through fresh, so the stored id can
    // differ from the typed one.
    if (indexOfEntry(table.items(), entry.id) >= 0)
        entry.id = fresh(entry.id);
    return table.frame->shownRefusal(HmiRowCommands<Item>(table.frame->store).add(entry));
}

// Runs the dialog on a copy of entry index and stores it, unless the dialog failed or the store refused it (an
// edit renaming it onto another entry).
template<typename Item, typename Exec>
bool editEntryAt(const StoreTable<Item> &table, int index, Exec exec)
{
    // A copy, not a reference into the store: a dialog may change fields and still fail, and the
    // task dialog can add or edit scripts in the store while it is open. The index must be valid;
    // callers check it first.
    Item copy = table.items().at(index);
    if (!exec(&copy))
        return false;
    return table.frame->shownRefusal(HmiRowCommands<Item>(table.frame->store).edit(index, copy));
}

QComboBox *choiceBox(QWidget *parent, const QStringList &items, const QString &current)
{
    auto *box = new QComboBox(parent);
    // Text and data are the same string, so callers may read the choice through currentText or
    // currentData.
    for (const QString &item : items)
        box->addItem(item, item);
    const int index = box->findData(current);
    // A value missing from the list shows as the first item, and that item is what OK then stores.
    // A severity of "fatal", for example, would open as "alarm".
    box->setCurrentIndex(index < 0 ? 0 : index);
    return box;
}

QHBoxLayout *tightRow()
{
    // Created without a parent; the form that takes the row in addRow becomes its owner.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    return row;
}

// The code on one line: every run of white space is one blank.
QString scriptCodeSummary(const QString &source)
{
    // Works on a copy because replace changes the string in place. "a\n\n  b\n" becomes "a b".
    return QString(source).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

} // namespace

// ---------------------------------------------------------------- alarms

bool HmiManagerFrame::acceptDialogId(const QString &id)
{
    // Meant for use after a dialog has closed: a refusal shows its message, and the caller gives
    // up the edit by returning false.
    if (Hmi::isValidId(id))
        return true;
    showWarning(tr("Invalid id."));
    return false;
}

int HmiManagerFrame::currentListRow(QTableWidget *table, int count, const QString &missing)
{
    // The table row is used directly as an index into the store's list, so the table must show the
    // entries in store order. The bound guards against a row past the end: row 4 of 4 entries is
    // refused. A missing table counts as no selection.
    const int row = table ? table->currentRow() : -1;
    if (row >= 0 && row < count)
        return row;
    showWarning(missing);
    return -1;
}

bool HmiManagerFrame::execAlarmDialog(HmiAlarmDef *alarm)
{
    // The alarm is written only after OK and a valid id, so on false it is unchanged. Widgets are
    // children of the local dialog and go away with it.
    if (!alarm)
        return false;
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(tr("Alarm"));
    auto *form = new QFormLayout(&dialog);
    auto *idEdit = new QLineEdit(alarm->id, &dialog);
    idEdit->setObjectName(QStringLiteral("alarmId"));
    auto *messageEdit = new QLineEdit(alarm->message, &dialog);
    messageEdit->setObjectName(QStringLiteral("alarmMessage"));
    auto *descriptionEdit = new QLineEdit(alarm->description, &dialog);
    // An alarm without a severity opens as "alarm", and further down one without a mode opens as
    // "bool". OK then stores that default.
    QComboBox *severityBox = choiceBox(&dialog, {QStringLiteral("alarm"), QStringLiteral("warning"), QStringLiteral("info")},
                                       alarm->severity.isEmpty() ? QStringLiteral("alarm") : alarm->severity);
    severityBox->setObjectName(QStringLiteral("alarmSeverity"));
    auto *groupEdit = new QLineEdit(alarm->group, &dialog);
    QComboBox *modeBox = choiceBox(&dialog,
                                   {QStringLiteral("bool"), QStringLiteral("hi"), QStringLiteral("lo"), QStringLiteral("in"),
                                    QStringLiteral("out")},
                                   alarm->mode.isEmpty() ? QStringLiteral("bool") : alarm->mode);
    modeBox->setObjectName(QStringLiteral("alarmMode"));
    auto *variableBox = new QComboBox(&dialog);
    variableBox->setObjectName(QStringLiteral("alarmVariable"));
    variableBox->setEditable(true);
    fillVarCombo(variableBox, alarm->var);
    attachVarCompleter(variableBox);
    // Range and decimals are set before the value, because a QDoubleSpinBox clamps and rounds what
    // it is given and its default range ends at 99.99. The boxes are read back with
    // hmiNumberBoxValue, the counterpart of the fill call.
    auto numberSpin = [&dialog](double value) {
        auto *spin = new QDoubleSpinBox(&dialog);
        spin->setRange(-1000000000.0, 1000000000.0);
        spin->setDecimals(3);
        hmiFillNumberBox(spin, value);
        return spin;
    };
    QDoubleSpinBox *limitSpin = numberSpin(alarm->limit);
    QDoubleSpinBox *minSpin = numberSpin(alarm->min);
    QDoubleSpinBox *maxSpin = numberSpin(alarm->max);
    // The flag is shown as the words "true" and "false" and turned back into a bool by comparing
    // the text after OK.
    QComboBox *ackBox = choiceBox(&dialog, {QStringLiteral("true"), QStringLiteral("false")},
                                  alarm->ackRequired ? QStringLiteral("true") : QStringLiteral("false"));
    auto *soundCheck = new QCheckBox(tr("Sound when active"), &dialog);
    soundCheck->setChecked(alarm->sound);
    auto *historyCheck = new QCheckBox(tr("Keep in history after gone"), &dialog);
    historyCheck->setChecked(alarm->retainHistory);
    form->addRow(tr("Id"), idEdit);
    form->addRow(tr("Message"), messageEdit);
    form->addRow(tr("Description"), descriptionEdit);
    form->addRow(tr("Severity"), severityBox);
    form->addRow(tr("Group"), groupEdit);
    form->addRow(tr("Mode"), modeBox);
    form->addRow(tr("Variable"), variableBox);
    form->addRow(tr("Limit (hi/lo)"), limitSpin);
    form->addRow(tr("Min (in/out)"), minSpin);
    form->addRow(tr("Max (in/out)"), maxSpin);
    form->addRow(tr("Ack required"), ackBox);
    form->addRow(soundCheck);
    form->addRow(historyCheck);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);

    // Lives outside the handler so that the id found on OK is still there when the alarm is filled
    // after exec.
    QString resolved;
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        const QString typed = variableBox->currentText().trimmed();
        QStringList issues;
        // A blank variable is accepted and stored as empty. The clear drops whatever an earlier
        // press of OK may have left in the result.
        if (typed.isEmpty()) {
            resolved.clear();
            dialog.accept();
            return;
        }
        // Resolving happens while the dialog is still open, so a wrong name can be corrected
        // without typing the rest again.
        if (!resolveTypedVar(typed, &resolved, &issues)) {
            warnOn(&dialog, issues.isEmpty() ? tr("Invalid variable %1.").arg(typed) : issues.join(QLatin1Char('\n')));
            return;
        }
        dialog.accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Unlike the variable, the id is checked once the dialog has closed. A bad id therefore ends
    // the edit.
    const QString id = idEdit->text().trimmed();
    if (!acceptDialogId(id))
        return false;
    alarm->id = id;
    alarm->message = messageEdit->text().trimmed();
    alarm->description = descriptionEdit->text().trimmed();
    alarm->severity = severityBox->currentText();
    alarm->mode = modeBox->currentText();
    alarm->group = groupEdit->text().trimmed();
    alarm->var = resolved;
    alarm->limit = hmiNumberBoxValue(limitSpin);
    alarm->min = hmiNumberBoxValue(minSpin);
    alarm->max = hmiNumberBoxValue(maxSpin);
    alarm->ackRequired = ackBox->currentText() == QLatin1String("true");
    alarm->sound = soundCheck->isChecked();
    alarm->retainHistory = historyCheck->isChecked();
    return true;
}

void HmiManagerFrame::addAlarmTriggered()
{
    // Checked before the dialog opens, so nobody fills in a form that could not be stored. The
    // other actions here begin the same way.
    if (refusedWhileReadOnly())
        return;
    HmiAlarmDef alarm;
    // The proposed id is only a start: the user can change it, and addEntry asks newAlarmId again
    // if the final one is taken. The result of addEntry is not needed, as a refusal has been shown
    // by then.
    alarm.id = newAlarmId(QStringLiteral("Alarm"));
    addEntry(alarmsOf(this), alarm, [this](HmiAlarmDef *a) { return execAlarmDialog(a); },
             [this](const QString &id) { return newAlarmId(id); });
}

void HmiManagerFrame::editAlarmTriggered()
{
    if (refusedWhileReadOnly())
        return;
    if (!alarmTable)
        return;
    // The count comes from the store and not from the table, so a table with too many rows cannot
    // lead to an index past the end.
    const int row = currentListRow(alarmTable, store.alarms().size(), tr("Select an alarm first."));
    if (row >= 0)
        editEntryAt(alarmsOf(this), row, [this](HmiAlarmDef *a) { return execAlarmDialog(a); });
}

void HmiManagerFrame::deleteAlarmTriggered()
{
    if (refusedWhileReadOnly())
        return;
    if (!alarmTable)
        return;
    const int row = currentListRow(alarmTable, store.alarms().size(), tr("Select an alarm first."));
    // Removes the row without asking first; the removal is one undo step.
    if (row >= 0)
        alarmsOf(this).deleteAt(row);
}

// ---------------------------------------------------------------- script library

bool HmiManagerFrame::checkScriptSource(const QString &name, const QString &source, QWidget *parent)
{
    // A throwaway definition lets the store check the code before anything is saved. A blank name
    // becomes "Script", so an id not yet typed does not stand in the way of checking the source.
    Hmi::ScriptLibDef probe;
    probe.id = name.trimmed().isEmpty() ? QStringLiteral("Script") : name.trimmed();
    probe.source = source;
    const QStringList errors = store.scriptLibDefErrors(probe);
    if (errors.isEmpty())
        return true;
    warnOn(parent, tr("This script has errors: %1").arg(errors.join(QLatin1Char('\n'))));
    return false;
}

bool HmiManagerFrame::execScriptSourceDialog(QString *source, const QString &name)
{
    // The caller's string is overwritten only after OK with code that passed the check. Cancel
    // leaves it as it was.
    if (!source)
        return false;
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(tr("Edit script"));
    dialog.resize(960, 640);
    auto *layout = new QVBoxLayout(&dialog);
    auto *editor = new HmiScriptEdit(&dialog);
    editor->setMinimumHeight(420);
    layout->addWidget(editor, 1);
    // Tag ids and screen ids are collected once, when the dialog opens, and offered by the editor
    // as completions for literals.
    QStringList tagIds;
    for (const HmiTag &tag : store.tags())
        tagIds.append(tag.id);
    QStringList screens;
    for (const HmiScreenRef &entry : store.index().screens)
        screens.append(entry.screenId);
    editor->setLiteralCompletions(tagIds, screens);
    editor->setSource(*source);
    const QString shownName = name.trimmed().isEmpty() ? QStringLiteral("Script") : name.trimmed();
    editor->setAnalyzeContext(store.scriptAnalyzeContext(QStringLiteral("click"), QStringLiteral("scriptlib"), shownName,
                                                         shownName));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        // The dialog closes only when the code has no errors. Otherwise the message appears over
        // it and the typed text stays in the editor.
        if (checkScriptSource(name, editor->source(), &dialog))
            dialog.accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *source = editor->source();
    return true;
}

bool HmiManagerFrame::execScriptLibDialog(Hmi::ScriptLibDef *script)
{
    if (!script)
        return false;
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(tr("Script library"));
    dialog.resize(640, 420);
    auto *form = new QFormLayout(&dialog);
    auto *idEdit = new QLineEdit(script->id, &dialog);
    idEdit->setObjectName(QStringLiteral("scriptId"));
    // The nested source dialog edits this copy. The script itself receives it only after OK here,
    // so cancelling this dialog also drops code already confirmed in the nested one.
    QString working = script->source;
    QHBoxLayout *codeRow = tightRow();
    auto *summary = new QLineEdit(&dialog);
    summary->setObjectName(QStringLiteral("scriptSummary"));
    summary->setReadOnly(true);
    summary->setPlaceholderText(tr("(empty)"));
    auto *editButton = new QPushButton(tr("Edit"), &dialog);
    editButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a line edit could
    // then open the code editor instead of pressing OK.
    editButton->setAutoDefault(false);
    codeRow->addWidget(summary, 1);
    codeRow->addWidget(editButton);
    auto *descriptionEdit = new QPlainTextEdit(script->description, &dialog);
    descriptionEdit->setMinimumHeight(160);
    descriptionEdit->setPlaceholderText(tr("Optional description for this script."));
    form->addRow(tr("Id"), idEdit);
    form->addRow(tr("Script"), codeRow);
    form->addRow(tr("Description"), descriptionEdit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    // Holds working by reference, so each call shows the current code. That is valid because it
    // runs only while this function is active.
    auto showSummary = [summary, &working] {
        summary->setText(scriptCodeSummary(working));
        // setText leaves the cursor at the end, which would scroll a long line to its tail;
        // position 0 shows the beginning.
        summary->setCursorPosition(0);
    };
    showSummary();
    connect(editButton, &QPushButton::clicked, &dialog, [&] {
        // The id as typed so far goes along, so the code is checked under the name the user is
        // about to give it.
        if (execScriptSourceDialog(&working, idEdit->text().trimmed()))
            showSummary();
    });
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString id = idEdit->text().trimmed();
    if (!Hmi::isValidId(id)) {
        showWarning(tr("Invalid id."));
        return false;
    }
    // The fields are filled before the check, because the store examines the complete definition.
    // On an error the script is therefore already changed although false is returned; callers must
    // pass a copy and discard it, as addEntry and editEntryAt do.
    script->id = id;
    script->description = descriptionEdit->toPlainText().trimmed();
    script->source = working;
    const QStringList errors = store.scriptLibDefErrors(*script);
    if (!errors.isEmpty()) {
        showWarning(tr("This script has errors: %1").arg(errors.join(QLatin1Char('\n'))));
        return false;
    }
    return true;
}

QString HmiManagerFrame::createScript(const QString &suggestion)
{
    if (refusedWhileReadOnly())
        return QString();
    Hmi::ScriptLibDef script;
    // An empty suggestion becomes "Script". Any other text is passed to newScriptId as it is.
    script.id = newScriptId(suggestion.isEmpty() ? QStringLiteral("Script") : suggestion);
    if (!addEntry(scriptsOf(this), script, [this](Hmi::ScriptLibDef *e) { return execScriptLibDialog(e); },
                  [this](const QString &id) { return newScriptId(id); }))
        return QString();
    // The id is read back from the appended row, since the user or addEntry may have changed the
    // one proposed above. An empty result means that nothing was created.
    return store.scripts().last().id;
}

bool HmiManagerFrame::editScriptById(const QString &scriptId)
{
    if (refusedWhileReadOnly())
        return false;
    const QString id = scriptId.trimmed();
    // "(none)" in the task dialog has empty data and "(inline)" has the marker; neither names a
    // library script that could be opened.
    if (id.isEmpty() || id == kInline) {
        showWarning(tr("Select a script id first, or create a new script."));
        return false;
    }
    // The lookup ignores case, so a reference written as "pump" opens the script "Pump".
    const int index = indexOfEntry(store.scripts(), id);
    if (index < 0) {
        showWarning(tr("No script with id \"%1\" was found in the script library.").arg(id));
        return false;
    }
    if (!editEntryAt(scriptsOf(this), index, [this](Hmi::ScriptLibDef *e) { return execScriptLibDialog(e); }))
        return false;
    // Reached only after a stored edit; a cancelled or refused one leaves the canvases alone.
    rebuildEditorCanvases();
    return true;
}

void HmiManagerFrame::addScriptTriggered()
{
    if (refusedWhileReadOnly())
        return;
    // The rebuild is done here and not in createScript, so the New button of the task dialog,
    // which calls createScript directly, adds a script without it. An empty id means cancelled or
    // refused.
    if (!createScript(QString()).isEmpty())
        rebuildEditorCanvases();
}

void HmiManagerFrame::editScriptTriggered()
{
    if (refusedWhileReadOnly())
        return;
    if (!scriptTable)
        return;
    const int row = currentListRow(scriptTable, store.scripts().size(), tr("Select a script first."));
    if (row < 0)
        return;
    // Goes on by id, so the toolbar action and the Edit button of the task dialog share one path,
    // including the rebuild.
    editScriptById(store.scripts().at(row).id);
}

void HmiManagerFrame::deleteScriptTriggered()
{
    if (refusedWhileReadOnly())
        return;
    // No separate test for a missing table is needed: currentListRow treats it as no selection and
    // shows the message.
    const int row = currentListRow(scriptTable, store.scripts().size(), tr("Select a script first."));
    if (row < 0)
        return;
    // Tasks and screens naming the script keep their reference.
    if (scriptsOf(this).deleteAt(row))
        rebuildEditorCanvases();
}

// ---------------------------------------------------------------- tasks

void HmiManagerFrame::fillTaskScriptCombo(QComboBox *combo, const Hmi::TaskDef &task)
{
    // Must be read before clear, which discards the selection. On the first fill the box is empty,
    // so this is empty too and the script stored in the task decides.
    const QString remembered = combo->currentData().toString();
    combo->clear();
    combo->addItem(tr("(none)"), QString());
    for (const Hmi::ScriptLibDef &script : store.scripts())
        combo->addItem(script.id, script.id);
    // The choice made in the open dialog beats the stored one: with "A" stored and "B" selected, a
    // refill selects "B" again.
    const QString wanted = remembered.isEmpty() ? task.scriptId.trimmed() : remembered;
    if (!wanted.isEmpty() && wanted != kInline) {
        int index = combo->findData(wanted, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // An id the library does not have is added as an item of its own. A task whose script was
        // deleted thus keeps showing its reference instead of falling silently to "(none)". The
        // match is case-sensitive, so a different spelling also gets its own item.
        if (index < 0) {
            combo->addItem(wanted, wanted);
            index = combo->count() - 1;
        }
        combo->setCurrentIndex(index < 0 ? 0 : index);
        return;
    }
    // The inline choice appears only for a task with source of its own and no script id; for other
    // tasks the list does not offer it.
    if (task.scriptId.isEmpty() && !task.source.trimmed().isEmpty()) {
        int index = combo->findData(kInline);
        if (index < 0) {
            combo->addItem(tr("(inline)"), kInline);
            index = combo->count() - 1;
        }
        combo->setCurrentIndex(index);
        return;
    }
    combo->setCurrentIndex(0);
}

bool HmiManagerFrame::execTaskDialog(Hmi::TaskDef *task)
{
    // The task is filled in after OK and can be partly changed when a later check returns false.
    // As with scripts, callers pass an object they can throw away.
    if (!task)
        return false;
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(tr("Global task"));
    dialog.resize(560, 420);
    auto *form = new QFormLayout(&dialog);
    auto *idEdit = new QLineEdit(task->id, &dialog);
    idEdit->setObjectName(QStringLiteral("taskId"));
    auto *descriptionEdit = new QLineEdit(task->description, &dialog);
    QComboBox *eventBox = choiceBox(&dialog,
                                    {QStringLiteral("onTagChange"), QStringLiteral("onSchedule"), QStringLiteral("onStart"),
                                     QStringLiteral("onStop")},
                                    task->event);
    eventBox->setObjectName(QStringLiteral("taskEvent"));
    // Tags are stored as ids but shown by name; the OK handler resolves the names back to ids.
    QStringList shownTags;
    for (const QString &tag : task->tags)
        shownTags.append(tagVarName(tag));
    auto *tagsEdit = new QLineEdit(shownTags.join(QStringLiteral(", ")), &dialog);
    tagsEdit->setObjectName(QStringLiteral("taskTags"));
    tagsEdit->setPlaceholderText(QStringLiteral("MotorFault,TankHigh,Struct.Member"));
    QComboBox *modeBox = choiceBox(&dialog,
                                   {QStringLiteral("any"), QStringLiteral("edgeRise"), QStringLiteral("edgeFall"),
                                    QStringLiteral("valueOnly")},
                                   task->mode.isEmpty() ? QStringLiteral("any") : task->mode);
    modeBox->setObjectName(QStringLiteral("taskMode"));
    auto *debounceSpin = new QSpinBox(&dialog);
    debounceSpin->setObjectName(QStringLiteral("taskDebounce"));
    // Ranges are set before values, since a spin box clamps to its current range and the default
    // maximum of 99 would cut a debounce of 250 ms.
    debounceSpin->setRange(0, 10000);
    debounceSpin->setValue(task->debounceMs);
    auto *cycleSpin = new QSpinBox(&dialog);
    cycleSpin->setObjectName(QStringLiteral("taskCycle"));
    // The upper end, 86400000 ms, is 24 hours.
    cycleSpin->setRange(0, 86400000);
    cycleSpin->setSingleStep(100);
    cycleSpin->setValue(task->cycleMs);
    auto *timeEdit = new QLineEdit(task->atTime, &dialog);
    timeEdit->setObjectName(QStringLiteral("taskTime"));
    timeEdit->setPlaceholderText(QStringLiteral("HH:mm:ss"));
    QHBoxLayout *scriptRow = tightRow();
    auto *scriptBox = new QComboBox(&dialog);
    scriptBox->setObjectName(QStringLiteral("taskScript"));
    auto *editButton = new QPushButton(tr("Edit"), &dialog);
    auto *newButton = new QPushButton(tr("New"), &dialog);
    scriptRow->addWidget(scriptBox, 1);
    for (QPushButton *button : {editButton, newButton}) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setAutoDefault(false);
        scriptRow->addWidget(button);
    }
    auto *hint = new QLabel(tr("Pick a script defined in HMI Global → Scripts. Use Edit or New to open the script editor."),
                            &dialog);
    hint->setWordWrap(true);
    form->addRow(tr("Id"), idEdit);
    form->addRow(tr("Description"), descriptionEdit);
    form->addRow(tr("Event"), eventBox);
    form->addRow(tr("Tags (comma-separated)"), tagsEdit);
    form->addRow(tr("Mode"), modeBox);
    form->addRow(tr("Debounce (ms)"), debounceSpin);
    form->addRow(tr("Cycle (ms)"), cycleSpin);
    form->addRow(tr("At time (HH:mm:ss)"), timeEdit);
    form->addRow(tr("Script id"), scriptRow);
    form->addRow(QString(), hint);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);

    fillTaskScriptCombo(scriptBox, *task);
    // Captures the widget pointers by value. Fields the event does not use are only disabled and
    // keep their contents, so switching the event back and forth loses no input; unused values are
    // dropped after OK.
    auto updateTaskEventFields = [=] {
        const QString event = eventBox->currentData().toString();
        const bool tagChange = event == QLatin1String("onTagChange");
        const bool schedule = event == QLatin1String("onSchedule");
        tagsEdit->setEnabled(tagChange);
        modeBox->setEnabled(tagChange);
        debounceSpin->setEnabled(tagChange);
        cycleSpin->setEnabled(schedule);
        timeEdit->setEnabled(schedule);
    };
    // Called once by hand, because the event was selected before the signal was connected.
    updateTaskEventFields();
    connect(eventBox, QOverload<int>::of(&QComboBox::currentIndexChanged), &dialog, updateTaskEventFields);
    // With "(none)" or "(inline)" selected, editScriptById shows its message and opens nothing.
    connect(editButton, &QPushButton::clicked, &dialog, [this, scriptBox] { editScriptById(scriptBox->currentData().toString()); });
    connect(newButton, &QPushButton::clicked, &dialog, [this, scriptBox, task] {
        const QString id = createScript(QString());
        if (id.isEmpty())
            return;
        // Refilled from the store first, because the new script is not yet in the box. It is then
        // selected by its id; if it were not found, qMax would turn the -1 into 0, the "(none)"
        // entry.
        fillTaskScriptCombo(scriptBox, *task);
        scriptBox->setCurrentIndex(qMax(0, scriptBox->findData(id)));
    });

    // Filled by the OK handler and used after exec, like the resolved variable in the alarm
    // dialog.
    QStringList resolvedTags;
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        // Each press of OK starts over. Otherwise names that resolved in a failed attempt would be
        // in the list twice after the next one.
        resolvedTags.clear();
        // Other events ignore the tags, so text left in the disabled field must not keep the
        // dialog from closing.
        if (eventBox->currentData().toString() != QLatin1String("onTagChange")) {
            dialog.accept();
            return;
        }
        QStringList problems;
        // Blank parts are skipped: "MotorFault, ,TankHigh" gives two names. An empty field adds no
        // problem here and leaves the list empty; the store's check after the dialog has the last
        // word.
        for (const QString &part : tagsEdit->text().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString typed = part.trimmed();
            if (typed.isEmpty())
                continue;
            QString id;
            QStringList issues;
            if (resolveTypedVar(typed, &id, &issues)) {
                resolvedTags.append(id);
            } else {
                // Problems are collected over the whole list and shown together, so the user can
                // correct all the names at once.
                problems.append(issues.isEmpty() ? tr("Invalid variable %1.").arg(typed) : issues.join(QStringLiteral("; ")));
            }
        }
        if (problems.isEmpty())
            dialog.accept();
        else
            warnOn(&dialog, problems.join(QLatin1Char('\n')));
    });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;

    const QString id = idEdit->text().trimmed();
    if (!acceptDialogId(id))
        return false;
    task->id = id;
    task->description = descriptionEdit->text().trimmed();
    task->event = eventBox->currentData().toString();
    const QString choice = scriptBox->currentData().toString();
    // The marker must not reach the stored task: inline is expressed as an empty script id with
    // the source kept. Picking a library script clears the source, so the task does not carry
    // both.
    if (choice == kInline) {
        task->scriptId.clear();
    } else {
        task->scriptId = choice;
        if (!choice.isEmpty())
            task->source.clear();
    }
    // Needs either a library script or source of its own; a task with neither is refused.
    if (task->scriptId.trimmed().isEmpty() && task->source.trimmed().isEmpty()) {
        showWarning(tr("Select a script for this task."));
        return false;
    }
    // All event-specific fields go back to their defaults, and only those of the chosen event are
    // set below. A task changed from onTagChange to onStart thus keeps no old tags or debounce
    // time.
    task->tags.clear();
    task->mode = QStringLiteral("any");
    task->debounceMs = 0;
    task->cycleMs = 0;
    task->atTime.clear();
    if (task->event == QLatin1String("onTagChange")) {
        task->tags = resolvedTags;
        task->mode = modeBox->currentText();
        task->debounceMs = debounceSpin->value();
    } else if (task->event == QLatin1String("onSchedule")) {
        // The time of day wins over the cycle. With "06:00:00" and a cycle of 500 only atTime is
        // stored and cycleMs stays 0; the cycle counts only when the time is blank.
        if (!timeEdit->text().trimmed().isEmpty())
            task->atTime = timeEdit->text().trimmed();
        else
            task->cycleMs = cycleSpin->value();
    }
    // Comes last so that the store judges the task in its final form, with the unused fields
    // already reset.
    const QStringList errors = store.taskDefErrors(*task);
    if (!errors.isEmpty()) {
        showWarning(tr("This task has errors: %1").arg(errors.join(QLatin1Char('\n'))));
        return false;
    }
    return true;
}

void HmiManagerFrame::addTaskTriggered()
{
    if (refusedWhileReadOnly())
        return;
    Hmi::TaskDef task;
    task.id = newTaskId(QStringLiteral("Task"));
    // A new task starts with the first entry of the event box, so the tag fields are enabled when
    // the dialog opens.
    task.event = QStringLiteral("onTagChange");
    addEntry(tasksOf(this), task, [this](Hmi::TaskDef *t) { return execTaskDialog(t); },
             [this](const QString &id) { return newTaskId(id); });
}

void HmiManagerFrame::editTaskTriggered()
{
    if (refusedWhileReadOnly())
        return;
    if (!taskTable)
        return;
    // The row stays valid while the dialog is open: its nested dialogs change the scripts, not the
    // list of tasks.
    const int row = currentListRow(taskTable, store.tasks().size(), tr("Select a task first."));
    if (row >= 0)
        editEntryAt(tasksOf(this), row, [this](Hmi::TaskDef *t) { return execTaskDialog(t); });
}

void HmiManagerFrame::deleteTaskTriggered()
{
    if (refusedWhileReadOnly())
        return;
    const int row = currentListRow(taskTable, store.tasks().size(), tr("Select a task first."));
    // Only the task row is removed; the library script it names stays.
    if (row >= 0)
        tasksOf(this).deleteAt(row);
}

// ---------------------------------------------------------------- trends

QString HmiManagerFrame::createTrend(const QString &suggestion)
{
    if (refusedWhileReadOnly())
        return QString();
    HmiTrendDef trend;
    trend.id = newTrendId(suggestion.isEmpty() ? QStringLiteral("Trend") : suggestion);
    // The name starts out equal to the proposed id. If addEntry later replaces a taken id, only
    // the id changes and the name stays as the dialog left it.
    trend.name = trend.id;
    if (!addEntry(trendsOf(this), trend, [this](HmiTrendDef *t) { return execTrendDialog(t); },
                  [this](const QString &id) { return newTrendId(id); }))
        return QString();
    // The new trend is the last row, and its final id may differ from the suggestion. Callers
    // treat an empty result as cancelled or refused.
    return store.trends().last().id;
}

void HmiManagerFrame::addTrendTriggered()
{
    if (refusedWhileReadOnly())
        return;
    // As with scripts, the rebuild belongs to the page action, and createTrend leaves it to its
    // callers.
    if (!createTrend(QString()).isEmpty())
        rebuildEditorCanvases();
}

void HmiManagerFrame::deleteTrendTriggered()
{
    if (refusedWhileReadOnly())
        return;
    const int row = currentListRow(trendTable, store.trends().size(), tr("Select a trend first."));
    if (row < 0)
        return;
    // A refused removal has changed nothing, so the rebuild is skipped.
    if (trendsOf(this).deleteAt(row))
        rebuildEditorCanvases();
}

// ---------------------------------------------------------------- recipes

QString HmiManagerFrame::createRecipe(const QString &suggestion)
{
    if (refusedWhileReadOnly())
        return QString();
    HmiRecipe recipe;
    // Stricter than the script and trend versions: a suggestion that is not a valid id is replaced
    // by "Recipe", which also covers the empty one passed by addRecipeTriggered.
    recipe.id = newRecipeId(Hmi::isValidId(suggestion) ? suggestion : QStringLiteral("Recipe"));
    recipe.name = recipe.id;
    if (!addEntry(recipesOf(this), recipe, [this](HmiRecipe *r) { return execRecipeDialog(r); },
                  [this](const QString &id) { return newRecipeId(id); }))
        return QString();
    // Read back from the store for the same reason as in createScript: the id can change in the
    // dialog or in addEntry.
    return store.recipes().last().id;
}

bool HmiManagerFrame::editRecipeById(const QString &recipeId)
{
    if (refusedWhileReadOnly())
        return false;
    const int index = hmiIndexOfId(store.recipes(), recipeId);
    // An unknown id ends here without a message, unlike in editScriptById. The order of the two
    // conditions matters, as editEntryAt must not be given a negative index.
    if (index < 0
        || !editEntryAt(recipesOf(this), index, [this](HmiRecipe *r) { return execRecipeDialog(r); }))
        return false;
    rebuildEditorCanvases();
    return true;
}

void HmiManagerFrame::addRecipeTriggered()
{
    if (refusedWhileReadOnly())
        return;
    // Rebuilds only when a recipe was really added; createRecipe returns an empty id otherwise.
    if (!createRecipe(QString()).isEmpty())
        rebuildEditorCanvases();
}

void HmiManagerFrame::editRecipeTriggered()
{
    if (refusedWhileReadOnly())
        return;
    if (!recipeTable)
        return;
    const int row = currentListRow(recipeTable, store.recipes().size(), tr("Select a recipe first."));
    // The row is turned into an id so that editRecipeById does both the edit and the rebuild.
    if (row >= 0)
        editRecipeById(store.recipes().at(row).id);
}

void HmiManagerFrame::deleteRecipeTriggered()
{
    if (refusedWhileReadOnly())
        return;
    if (!recipeTable)
        return;
    const int row = currentListRow(recipeTable, store.recipes().size(), tr("Select a recipe first."));
    if (row < 0)
        return;
    // The canvases are rebuilt once the row is gone, so they are built from the shortened list.
    if (recipesOf(this).deleteAt(row))
        rebuildEditorCanvases();
}
