// Tags of the HMI project as the screen editor's variable rows use them: the
// shown name of a stored variable, the typed-text binding with its questions,
// the PLC variable browser, the completer and new tags.
#include "HmiManagerFrame.h"

#include "HmiIds.h"
#include "HmiPlcPath.h"
#include "HmiScreenEditor.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>

#include <tavrel/editor/HmiPreviewSession.h>
#include <tavrel/editor/HmiTagEditDialog.h>
#include <tavrel/model/HmiBindingResolve.h>
#include <tavrel/store/HmiTableCommands.h>

#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Inserts the bare name, not the shown "name  · PLC" text.
class HmiVarCompleter : public QCompleter
{
public:
    using QCompleter::QCompleter;
    // The completer calls this for the text it puts into the field. Rows carry the bare name in
    // Qt::UserRole, filled by attachVarCompleter; a row without one falls back to its normal text.
    QString pathFromIndex(const QModelIndex &index) const override
    {
        const QString bare = index.data(Qt::UserRole).toString();
        return bare.isEmpty() ? QCompleter::pathFromIndex(index) : bare;
    }
};

} // namespace

// Turns a stored binding into the name shown to the user. A name that matches no tag comes back
// trimmed but otherwise unchanged, so a PLC variable without a tag still shows.
QString HmiManagerFrame::tagVarName(const QString &text) const
{
    const QString name = text.trimmed();
    if (name.isEmpty())
        return QString();
    const HmiTag *tag = hmiFindTag(store.tags(), name);
    return tag ? shownTagName(*tag) : name;
}

// A tag of PLC origin that stands for a member or element is shown by its path, such as
// Pump.Speed, because that is what the user picked; its id is the fallback for the others.
QString HmiManagerFrame::shownTagName(const HmiTag &tag)
{
    const QString path = tag.plcVarName.trimmed();
    if (hmiTagOriginIsPlc(tag) && HmiPlcPath::hasMemberAccess(path))
        return path;
    return tag.id;
}

// A tag wins over a PLC variable of the same name. A PLC path counts only if it resolves to an
// address; otherwise the type is empty, which means unknown.
QString HmiManagerFrame::varTypeOf(const QString &text) const
{
    const QString name = text.trimmed();
    if (name.isEmpty())
        return QString();
    if (const HmiTag *tag = hmiFindTag(store.tags(), name))
        return tag->type;
    HmiPlcPathInfo info;
    if (HmiPlcPath::resolve(plcProject, name, &info) && !info.address.isEmpty())
        return info.tagType;
    return QString();
}

QList<HmiPlcPathInfo> HmiManagerFrame::plcVariableEntries(int limit) const
{
    return HmiPlcPath::collectVariables(plcProject, limit);
}

// Tags are created before the preview session is handed the store, so the session finds them for
// the bindings just made. The session gets the addresses of the frame's own store and catalog.
void HmiManagerFrame::syncFromEditors()
{
    // The PLC variables a binding the user made names become tags in a step of their own.
    materializePlcTags(store, tr("Edit %1").arg(QStringLiteral("tags.json")), nullptr, false);
    if (previewSession) {
        previewSession->setStore(&store);
        previewSession->setCatalog(&catalog);
    }
}

bool HmiManagerFrame::askAddressConflict(const QString &message, const QString &existingId,
                                         const QString &existingType, const QString &need, QString *out)
{
    ModernMessageBox box(ModernMessageBox::Warning, this, QStringLiteral("HMI"), message);
    QPushButton *use = nullptr;
    // The button exists only if the type of the existing tag fits the binding. Otherwise the box
    // offers Cancel alone, and the method cannot return true.
    if (hmiTypeMatchesBindNeed(existingType, need))
        use = box.addButton(tr("Use existing %1 (%2)").arg(existingId, existingType), QDialogButtonBox::AcceptRole);
    box.addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    box.exec();
    if (!use || box.clickedButton() != use)
        return false;
    *out = existingId;
    return true;
}

// Turns typed text into the name to store, in three stages: a declared PLC variable by its exact
// name, then a path below a declared variable, then whatever hmiDecideBindInput makes of the text.
// True means *out holds the result, which may be empty; on false the user has cancelled or been
// told why.
bool HmiManagerFrame::bindVariableText(const QString &input, const QString &need, QString *out)
{
    if (!out)
        return false;
    const QString plcName = plcNameForTags();
    const HmiAddressSchema schema = hmiPlcSoftDeviceSchema(plcProject);
    const QString text = input.trimmed();
    const QString driver = store.index().mode.compare(QLatin1String("embedded"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("local")
                               : QStringLiteral("implicit");
    // A binding's tag made or found, with the connection it reads through, as one step of the project.
    auto upsertTag = [this](const std::function<HmiUpsertResult(HmiProjectEdit &)> &upsert) {
        HmiUpsertResult result;
        // The edit runs inside the store's apply and passes its result out through the captured
        // variable. If the store refuses, that result is replaced by kind 3 with the refusal text,
        // so the caller handles refusals and failed edits in one way.
        const HmiApplied applied = store.apply(
            {tr("Edit %1").arg(QStringLiteral("tags.json")), [&](HmiProjectEdit &edit) { result = upsert(edit); }});
        if (!applied.taken())
            result = {3, QString(), QString(), applied.refusal};
        return result;
    };
    // Kind 2 asks the user about the tag already at that address, kind 3 shows a warning, and
    // other kinds give the tag's id.
    auto upserted = [&](const HmiUpsertResult &result) {
        if (result.kind == 2)
            return askAddressConflict(result.message, result.tagId, result.type, need, out);
        if (result.kind == 3) {
            showWarning(result.message);
            return false;
        }
        *out = result.tagId;
        return true;
    };
    QStringList declared;
    // The loop both collects the bindable names and looks for the typed one. A match returns at
    // once, so when the loop runs to its end the list is complete for the decision further down.
    for (const HmiPlcVarSnapshot &entry : collectPlcVarEntries(plcProject, nullptr)) {
        if (entry.bindable)
            declared.append(entry.name);
        if (text.isEmpty() || text.compare(entry.name, Qt::CaseInsensitive) != 0)
            continue;
        if (entry.bindable && hmiTypeMatchesBindNeed(entry.type, need)) {
            *out = entry.name;
            return true;
        }
        // A structure or array is refused with a hint on how to go on. For a variable Motor the
        // text suggests Motor.Member and Motor[0], as arg fills every %1 with the name.
        if (HmiPlcPath::isAggregateVariable(HmiPlcPath::findVariable(plcProject, entry.name)))
            showWarning(tr("Variable %1 is a structure or array; select a specific member or element (e.g. %1.Member, %1[0])")
                            .arg(entry.name));
        else
            showWarning(tr("Type %2 of variable %1 cannot be used for this binding").arg(entry.name, entry.type));
        return false;
    }
    if (!text.isEmpty()) {
        const PLC_Var *root = HmiPlcPath::findVariable(plcProject, HmiPlcPath::rootName(text));
        // Covers text that goes on after the root's name, as in Pump.Speed with a declared Pump.
        // Text equal to the root's name is left to the decision below.
        if (root && text.compare(root->name().trimmed(), Qt::CaseInsensitive) != 0) {
            if (!HmiPlcPath::isAggregateVariable(root)) {
                showWarning(tr("Variable %1 is not a structure or array").arg(root->name()));
                return false;
            }
            HmiPlcPathInfo info;
            if (!HmiPlcPath::resolve(plcProject, text, &info)) {
                showWarning(info.error.isEmpty() ? tr("Cannot resolve PLC path %1").arg(text) : info.error);
                return false;
            }
            if (!hmiTypeMatchesBindNeed(info.tagType, need)) {
                showWarning(tr("Type %2 of variable %1 cannot be used for this binding").arg(info.path, info.tagType));
                return false;
            }
            // The connection is ensured and the tag added within one edit, so one step of the
            // project holds both and a refusal leaves neither behind.
            return upserted(upsertTag([&](HmiProjectEdit &edit) {
                const QString connectionId = hmiEnsurePlcConnection(&edit.connections(), plcName, driver);
                return hmiUpsertPlcPathTag(&edit.tags(), connectionId, info.address, info.tagType, info.path,
                                           info.description, schema, 0, plcVarNames());
            }));
        }
    }
    // Reached when the text is empty, or names no declared variable and no path below one, such as
    // a direct address or the name of a tag.
    const HmiBindDecision decision = hmiDecideBindInput(input, declared, store.tags(), plcName, schema, need);
    switch (decision.kind) {
    // Succeeds with an empty name, which clears the binding.
    case 0:
        out->clear();
        return true;
    case 1:
        *out = decision.name;
        return true;
    case 4:
        return askAddressConflict(decision.message, decision.existingId, decision.existingType, need, out);
    case 5:
        showWarning(decision.message);
        return false;
    // Both kinds create or find a tag for an address. In kind 2 the type comes with the decision,
    // with BOOL where it is empty; in kind 3 the user picks it.
    case 2:
    case 3: {
        QString type = decision.type;
        if (decision.kind == 3) {
            bool ok = false;
            // The list is not editable and starts on its first entry, so a type outside
            // hmiWordTypeChoices cannot be entered. Cancelling ends the binding before a tag or
            // connection is made.
            type = QInputDialog::getItem(dialogParent(), tr("Variable type"),
                                         tr("Select a type for address %1").arg(decision.address),
                                         hmiWordTypeChoices(need), 0, false, &ok);
            if (!ok || type.trimmed().isEmpty())
                return false;
        } else if (type.isEmpty()) {
            type = QStringLiteral("BOOL");
        }
        return upserted(upsertTag([&](HmiProjectEdit &edit) {
            const QString connectionId = hmiEnsurePlcConnection(&edit.connections(), plcName, driver);
            return hmiUpsertAddressTag(&edit.tags(), connectionId, decision.address, type, schema, 0);
        }));
    }
    default:
        // The text is kept as typed, even if no tag of that name exists. The exception is a path
        // with member access that is not a valid id either: its root is not declared, so it could
        // not be resolved later.
        if (HmiPlcPath::hasMemberAccess(text) && !Hmi::isValidId(text)) {
            showWarning(tr("Root variable %1 is not declared in the PLC variable table; cannot bind path %2")
                            .arg(HmiPlcPath::rootName(text), text));
            return false;
        }
        *out = text;
        return true;
    }
}

// Shows the top-level rows in which any column contains the trimmed text, regardless of case; an
// empty filter shows them all. Rows are hidden, not removed, so the selection can stay on a row
// that is no longer visible.
void hmiFilterVariableRows(QTreeWidget *tree, const QString &filterText)
{
    if (!tree)
        return;
    const QString text = filterText.trimmed();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = tree->topLevelItem(i);
        bool shown = text.isEmpty();
        for (int column = 0; column < tree->columnCount() && !shown; ++column)
            shown = row->text(column).contains(text, Qt::CaseInsensitive);
        row->setHidden(!shown);
    }
}

QString HmiManagerFrame::browsePlcVariable(const QString &need)
{
    // Lets the user pick from the variables that have an address and a type fitting the need.
    // Returns the chosen path, or an empty text if the dialog is cancelled or no visible row is
    // current.
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(tr("Browse PLC variables"));
    dialog.resize(560, 420);
    auto *layout = new QVBoxLayout(&dialog);
    auto *filter = new QLineEdit(&dialog);
    filter->setPlaceholderText(tr("Search name, comment, or address"));
    auto *tree = new QTreeWidget(&dialog);
    tree->setHeaderLabels({tr("Name"), tr("Type"), tr("Comment"), tr("Address")});
    tree->setRootIsDecorated(false);
    tree->setAlternatingRowColors(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(filter);
    layout->addWidget(tree, 1);
    layout->addWidget(buttons);
    for (const HmiPlcPathInfo &entry : HmiPlcPath::collectVariables(plcProject, 4000)) {
        if (entry.address.isEmpty() || !hmiTypeMatchesBindNeed(entry.tagType, need))
            continue;
        auto *row = new QTreeWidgetItem(tree, {entry.path, entry.tagType, entry.description, entry.address});
        // The path is also kept as data, so the result does not depend on how the first column
        // displays it.
        row->setData(0, Qt::UserRole, entry.path);
    }
    tree->resizeColumnToContents(0);
    connect(filter, &QLineEdit::textChanged, &dialog, [tree](const QString &raw) { hmiFilterVariableRows(tree, raw); });
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(tree, &QTreeWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    QTreeWidgetItem *current = tree->currentItem();
    // A row chosen before filtering stays current while hidden. It is not returned, as the user
    // would otherwise bind a variable that is not on the screen.
    return current && !current->isHidden() ? current->data(0, Qt::UserRole).toString() : QString();
}

void HmiManagerFrame::attachVarCompleter(QComboBox *combo)
{
    if (!combo)
        return;
    // The need is read once, when the completer is attached. If the property changes later, the
    // completer has to be attached again.
    const QString need = combo->property("bindNeed").toString();
    auto *model = new QStandardItemModel(combo);
    // Lower-case names already offered. PLC variables go in first, so a tag shown as pump.speed
    // adds no second row beside the variable Pump.Speed.
    QSet<QString> taken;
    for (const HmiPlcPathInfo &entry : HmiPlcPath::collectVariables(plcProject, 2000)) {
        if (entry.address.isEmpty() || !hmiTypeMatchesBindNeed(entry.tagType, need) || taken.contains(entry.path.toLower()))
            continue;
        taken.insert(entry.path.toLower());
        auto *item = new QStandardItem(entry.path + QStringLiteral("  \u00b7 PLC"));
        item->setData(entry.path, Qt::UserRole);
        model->appendRow(item);
    }
    for (const HmiTag &tag : store.tags()) {
        if (tag.id.isEmpty() || !hmiTypeMatchesBindNeed(tag.type, need))
            continue;
        // Compared and offered by its shown name, not its id. A tag for a structure member is thus
        // recognised as the PLC path already in the list.
        const QString name = tagVarName(tag.id);
        if (taken.contains(name.toLower()))
            continue;
        taken.insert(name.toLower());
        auto *item = new QStandardItem(name + QStringLiteral("  \u00b7 Tag"));
        item->setData(name, Qt::UserRole);
        model->appendRow(item);
    }
    auto *completer = new HmiVarCompleter(model, combo);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Matches inside the name as well: typing "speed" finds Pump.Speed.
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    combo->setCompleter(completer);
}

// Returns the id of the new tag, or an empty text if the project is read-only, the dialog is
// cancelled or the store refuses the tag.
QString HmiManagerFrame::createTag(const QString &suggestion)
{
    if (refusedWhileReadOnly())
        return QString();
    HmiTag tag;
    // A suggestion that is no valid id, such as one with member access in it, is not repaired; the
    // new id is then built from "Tag".
    tag.id = newTagId(Hmi::isValidId(suggestion) ? suggestion : QStringLiteral("Tag"));
    if (tagConnectionBar && tagConnectionBar->currentIndex() >= 0)
        tag.connectionId = tagConnectionBar->tabData(tagConnectionBar->currentIndex()).toString();
    if (!execTagDialog(&tag))
        return QString();
    // The dialog edits the tag in place, so the id made above may have been changed to one that is
    // taken. A new id is then derived from the entered one, and the caller has to use the returned
    // id.
    if (hmiFindTag(store.tags(), tag.id))
        tag.id = newTagId(tag.id);
    if (!shownRefusal(HmiRowCommands<HmiTag>(store).add(tag)))
        return QString();
    // The user may have chosen another connection in the dialog, so the view follows the tag's
    // connection rather than the tab that was open before.
    selectTagGroup(tag.connectionId);
    return tag.id;
}
