/*
 * Builds and runs the property panel of an HMI screen editor: a two-column tree of editors that
 * shows the screen, one element or a multiple selection and writes edits back into the document.
 * fillPropertyRows describes the rows once; that pass either creates the widgets of a new tree or
 * puts new values into a kept one, with PropTreeBuilder checking the match. Editors signal
 * applyPropertyTree, which reads the whole tree into HmiPropertyValues, lets HmiPropertyEdits
 * change the document and commits the step. While code fills editors, syncing must be set, or
 * their change signals would count as edits. An apply that finds shownTreeValues unchanged writes
 * nothing.
 */
#include "HmiPropertyTree.h"
#include "HmiScreenEditor.h"

#include "HmiIds.h"
#include "HmiManagerFrame.h"
#include "HmiPlcPath.h"
#include "HmiPropertyEdits.h"
#include "HmiScreenEditChange.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <foundation/widgets/PendingEntry.h>
#include <hmi-schema/HmiPackBounds.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>

#include <tavrel/editor/HmiCanvasView.h>
#include <tavrel/editor/HmiCompoundDialogs.h>
#include <tavrel/editor/HmiNormPointsDialog.h>
#include <tavrel/editor/HmiPreviewSession.h>
#include <tavrel/editor/HmiPropertyWidgets.h>
#include <tavrel/paint/HmiPaintHelpers.h>
#include <tavrel/paint/HmiRenderer.h>
#include <tavrel/store/HmiProjectStore.h>

#include <QScopedValueRollback>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QSignalBlocker>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The shown tree is found by this object name, so one tree at a time may carry it: a parked tree
// has its name cleared, and a tree brought back gets it again.
const char kTreeName[] = "hmi_prop_tree";
const char kEditIcon[] = ":/ambrel/images/hmi/var_edit.png";
const char kNewIcon[] = ":/ambrel/images/hmi/var_new.png";
const char kBrowseIcon[] = ":/ambrel/images/hmi/var_browse.png";
const char kProjectIcon[] = ":/ambrel/images/hmi/var_project.png";
// The limit addActionRow checks before it appends; an element that already holds more actions than
// this still gets rows for all of them.
const int kMaxActions = 8;

// Free functions have no tr() of their own, so this one looks the text up in the context of
// HmiScreenEditor, the same context the QT_TRANSLATE_NOOP tables below are marked with.
QString tr(const char *text)
{
    return QCoreApplication::translate("HmiScreenEditor", text);
}

QWidget *hbox(QWidget *parent, int spacing)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return row;
}

// The combo is returned unconnected: the caller connects it after this has set the index, so the
// first value does not fire an apply. A value that matches no item's data selects the first item,
// which makes the first entry of a list its default.
QComboBox *dataCombo(QWidget *parent, const QString &name, const QList<QPair<QString, QString>> &items,
                     const QString &value)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    for (const auto &item : items)
        combo->addItem(item.first, item.second);
    const int index = combo->findData(value);
    combo->setCurrentIndex(index < 0 ? 0 : index);
    return combo;
}

QSpinBox *intSpin(QWidget *parent, const QString &name, int low, int high, double value)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(low, high);
    spin->setValue(int(qBound<double>(low, std::trunc(value), high)));
    return spin;
}

// Range and decimals have to be set before the value, since a QDoubleSpinBox clamps and rounds
// what it is given at once. With Qt's defaults, 0 to 99.99 at two decimals, a stored 250.125 would
// already be cut before the real limits arrive.
QDoubleSpinBox *decimalSpin(QWidget *parent, const QString &name, double low, double high, int decimals,
                            double value)
{
    auto *spin = new QDoubleSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(low, high);
    spin->setDecimals(decimals);
    spin->setValue(value);
    return spin;
}

bool isTemplateKind(const QString &kind)
{
    return kind.compare(QLatin1String("template"), Qt::CaseInsensitive) == 0;
}

// Gives the JSON value of an action as the text of its row. A number is shown with six significant
// digits, so 2.50 reads 2.5 and 12.3456789 reads 12.3457. Null, arrays and objects give an empty
// text, which is how the null value of a newly added action appears as a blank field.
QString actionValueText(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 6);
    if (value.isString())
        return value.toString();
    return QString();
}

// The commands in the order the combo box lists them, as stored id and untranslated label. The
// empty id comes first on purpose: buildElementRows falls back to index 0 when a stored command is
// not in the list. Labels are translated where they are used, so the static table does not freeze
// the language of its first use.
const QList<QPair<QString, const char *>> &commandTable()
{
    static const QList<QPair<QString, const char *>> table = {
        {QString(), QT_TRANSLATE_NOOP("HmiScreenEditor", "None")},
        {QStringLiteral("gotoScreen"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Jump to page")},
        {QStringLiteral("openPopup"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Open popup")},
        {QStringLiteral("prevScreen"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Previous page")},
        {QStringLiteral("closePopup"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Close popup")},
        {QStringLiteral("write"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Set value")},
        {QStringLiteral("toggle"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Toggle")},
        {QStringLiteral("add"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Increment")},
        {QStringLiteral("sub"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Decrement")},
        {QStringLiteral("momentary"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Momentary")},
        {QStringLiteral("script"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Run script")},
        {QStringLiteral("hide"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Hide element")},
        {QStringLiteral("show"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Show element")},
        {QStringLiteral("enable"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Enable element")},
        {QStringLiteral("disable"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Disable element")},
        {QStringLiteral("login"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Log in")},
        {QStringLiteral("logout"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Log out")},
    };
    return table;
}

// Looks the label up under key and choice together, since the same word may need a different label
// under another property: "mode" with "live" searches "mode/live" and gives "Live". A pair that is
// not in the table shows the raw choice, and an empty choice shows as "(static)".
QString enumChoiceLabel(const QString &key, const QString &choice)
{
    if (choice.isEmpty())
        return tr("(static)");
    static const QMap<QString, const char *> labels = {
        {QStringLiteral("mode/tagGroup"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Tag group")},
        {QStringLiteral("mode/live"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Live")},
        {QStringLiteral("mode/history"), QT_TRANSLATE_NOOP("HmiScreenEditor", "History")},
        {QStringLiteral("chartType/bar"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Bar")},
        {QStringLiteral("chartType/pie"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Pie")},
        {QStringLiteral("direction/right"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Right")},
        {QStringLiteral("direction/left"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Left")},
        {QStringLiteral("direction/both"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Both ends")},
        {QStringLiteral("direction/up"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Up")},
        {QStringLiteral("direction/down"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Down")},
    };
    const auto found = labels.constFind(key + QLatin1Char('/') + choice);
    return found == labels.constEnd() ? choice : tr(found.value());
}

// Sets the limits for whole-number properties. A key without a branch of its own keeps 0 to 400.
// The limits act on display too, as the spin box clamps a stored value: a "sides" of 2 shows as 3.
void intRange(const QString &key, int *low, int *high)
{
    *low = 0;
    *high = 400;
    if (key == QLatin1String("sides")) {
        *low = 3;
        *high = 64;
    } else if (key == QLatin1String("lastMinutes")) {
        *low = 1;
        *high = 10080;
    } else if (key == QLatin1String("limit") || key == QLatin1String("maxRows")) {
        *low = 1;
        *high = 100000;
    } else if (key == QLatin1String("maxLength")) {
        *low = 1;
        *high = 4096;
    } else if (key == QLatin1String("startAngle") || key == QLatin1String("spanAngle")) {
        *low = -360;
        *high = 360;
    }
}

// The placeholder shows the syntax of a list property while its field is empty. The last return
// serves "series", the remaining key among the callers' four.
QString listPlaceholder(const QString &key)
{
    if (key == QLatin1String("states"))
        return QStringLiteral("0=#525252,,Off;1=#22C55E,on.svg,On");
    if (key == QLatin1String("ranges"))
        return QStringLiteral("0,50,#EF4444;50,100,#22C55E");
    if (key == QLatin1String("points"))
        return QStringLiteral("0,0;1,0;1,1;0,1");
    return QStringLiteral("A=30,B=Tank.Level,C=20");
}

// A menu opened over the focused row (the window's Edit menu, a tool button's) leaves the focus there, and Qt
// tells the row it lost it: the text typed there is not finished by that.
bool menuOpenOverTheFocusOf(const QWidget *row)
{
    const QWidget *focus = QApplication::focusWidget();
    return row && focus && QApplication::activePopupWidget() && (focus == row || row->isAncestorOf(focus));
}

} // namespace

// ---------------------------------------------------------------- builder

void PropTreeBuilder::setSection(const QString &key, const QString &title)
{
    sectionKey = key;
    sectionTitle = title;
    sectionItem = nullptr;
}

// Creates the header of the current section once, before its first row. In a refill the tree has
// its headers already, and making one here would add a second.
void PropTreeBuilder::ensureSection()
{
    if (sectionItem || refilling)
        return;
    sectionItem = new QTreeWidgetItem(tree);
    sectionItem->setText(0, sectionTitle);
    // Spanning is a property of the row in the view, so it can be set only because the item was
    // constructed inside the tree; on a loose item the call has no effect.
    sectionItem->setFirstColumnSpanned(true);
    // The key, not the translated title, identifies the section for the collapse and expand
    // handlers and for applyExpandedState.
    sectionItem->setData(0, Qt::UserRole, sectionKey);
    sectionItem->setFlags(Qt::ItemIsEnabled);
    QFont font = sectionItem->font(0);
    font.setWeight(75);
    sectionItem->setFont(0, font);
    const QBrush brush(tree->palette().color(QPalette::AlternateBase));
    sectionItem->setBackground(0, brush);
    sectionItem->setBackground(1, brush);
    sectionItem->setExpanded(!collapsed || !collapsed->contains(sectionKey));
}

// Hands out the next widget of a kept tree during a refill. Rows are matched strictly in order by
// section, label and span, so one row more, less or different fails the whole refill. From then on
// the function returns null without looking further, and the caller turns to another tree or
// builds a new one. While a new tree is being built it returns null for each row, which tells the
// row code to create its editor.
QWidget *PropTreeBuilder::nextRow(const QString &label, bool span)
{
    if (!refilling || refillFailed)
        return nullptr;
    const PropTreeRow *row = cursor < rows.size() ? &rows.at(cursor) : nullptr;
    // The cursor moves on before the check, so a matching row is handed out once and the next call
    // looks at the one after it.
    ++cursor;
    if (!row || row->section != sectionKey || row->label != label || row->span != span || !row->widget) {
        refillFailed = true;
        return nullptr;
    }
    return row->widget;
}

// Adds a labelled row with an editor in the second column and records it in rows for later
// refills. The builder takes over the widget: in the tree it belongs to the item view, and in a
// refill, where no row may be added, it is deleted. A caller must not touch the widget after a
// failed refill.
void PropTreeBuilder::addWidgetRow(const QString &label, QWidget *widget, int minimumHeight)
{
    if (!widget)
        return;
    if (refilling) {
        // A row the shown tree does not have where this one goes.
        refillFailed = true;
        delete widget;
        return;
    }
    ensureSection();
    auto *item = new QTreeWidgetItem(sectionItem);
    item->setText(0, label);
    item->setToolTip(0, label);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Item views do not size rows by their embedded widgets, so the height is given by hand: the
    // larger of the widget's hint and the minimum, plus 4. A hint of 90 with a minimum of 104
    // gives 108. The width of 10 is a token value, as the column width comes from the header.
    item->setSizeHint(1, QSize(10, qMax(widget->sizeHint().height(), minimumHeight) + 4));
    tree->setItemWidget(item, 1, widget);
    rows.append({item, sectionKey, label, widget, false});
}

// A read-only row keeps its text in the item itself, so it has no widget, and a refill checks just
// that: a recorded row with a widget or a span at this place is a mismatch. The text is set only
// when it differs, which spares a repaint.
void PropTreeBuilder::addTextRow(const QString &label, const QString &value)
{
    if (refilling) {
        const PropTreeRow *row = !refillFailed && cursor < rows.size() ? &rows.at(cursor) : nullptr;
        ++cursor;
        if (!row || row->section != sectionKey || row->label != label || row->widget || row->span)
            refillFailed = true;
        else if (row->item->text(1) != value)
            row->item->setText(1, value);
        return;
    }
    ensureSection();
    auto *item = new QTreeWidgetItem(sectionItem);
    item->setText(0, label);
    item->setToolTip(0, label);
    item->setText(1, value);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    rows.append({item, sectionKey, label, nullptr, false});
}

// Adds a widget across both columns. There is no label to compare, so the key is stored in its
// place and reuseSpan must be called with the same key for the row to be found again.
void PropTreeBuilder::addSpanRow(QWidget *widget, const QString &key, int minimumHeight)
{
    if (!widget)
        return;
    if (refilling) {
        refillFailed = true;
        delete widget;
        return;
    }
    ensureSection();
    auto *item = new QTreeWidgetItem(sectionItem);
    item->setFlags(Qt::ItemIsEnabled);
    item->setFirstColumnSpanned(true);
    item->setSizeHint(0, QSize(10, qMax(widget->sizeHint().height(), minimumHeight) + 4));
    tree->setItemWidget(item, 0, widget);
    rows.append({item, sectionKey, key, widget, true});
}

// Brings the headers in line with the user's collapsed sections. A kept tree may have been parked
// before a section was folded in another one, and a new header was given its state before it had
// children, so this runs after the rows are in place.
void PropTreeBuilder::applyExpandedState()
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        const bool expanded = !collapsed || !collapsed->contains(item->data(0, Qt::UserRole).toString());
        if (item->isExpanded() != expanded)
            item->setExpanded(expanded);
    }
}

// An event that is not in the table is shown under its raw name, so a component may list events of
// its own.
QString hmiEventLabel(const QString &event)
{
    static const QMap<QString, const char *> labels = {
        {QStringLiteral("click"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Click")},
        {QStringLiteral("press"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Press")},
        {QStringLiteral("release"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Release")},
        {QStringLiteral("enter"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Enter")},
        {QStringLiteral("select"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Select")},
        {QStringLiteral("valueChanged"), QT_TRANSLATE_NOOP("HmiScreenEditor", "Value changed")},
    };
    const auto found = labels.constFind(event);
    return found == labels.constEnd() ? event : tr(found.value());
}

// The installed families are read and sorted once and then kept for the life of the program.
// addPropRow counts on the list keeping its length: it uses the size to tell the fixed entries of
// a font combo box from one added for an unknown family.
const QStringList &hmiFontFamilies()
{
    static QStringList families;
    if (families.isEmpty()) {
        families = QFontDatabase().families();
        std::sort(families.begin(), families.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    }
    return families;
}

// ---------------------------------------------------------------- rebuild

QTreeWidget *HmiScreenEditor::shownPropertyTree() const
{
    return propertyHost ? propertyHost->findChild<QTreeWidget *>(QLatin1String(kTreeName)) : nullptr;
}

// Hidden editors put off building their tree. A caller that needs the tree gets it built here
// first, which is why a const getter casts its constness away.
QTreeWidget *HmiScreenEditor::propertyTree() const
{
    if (propertyTreePending)
        const_cast<HmiScreenEditor *>(this)->buildPropertyTree();
    return shownPropertyTree();
}

QWidget *HmiScreenEditor::propertyPanel() const
{
    if (propertyTreePending)
        const_cast<HmiScreenEditor *>(this)->buildPropertyTree();
    return propertyHost;
}

// Text typed into the focused row without finishing the edit reaches the
// element or screen the old tree shows before that tree goes away.
bool HmiScreenEditor::applyPendingEdit(QWidget *oldTree)
{
    if (!oldTree || previewOn || showingStore || retired)
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !oldTree->isAncestorOf(focus))
        return false;
    // Inside a spin box the focus widget is the spin box itself, so its inner line edit has to be
    // fetched to see whether something was typed. For other kinds of widget edit stays null and
    // nothing is written.
    auto *edit = qobject_cast<QLineEdit *>(focus);
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus))
        edit = spin->findChild<QLineEdit *>();
    if (!edit || !edit->isModified())
        return false;
    // Variable rows commit through the binding checks, which may ask questions.
    if (qobject_cast<QComboBox *>(edit->parentWidget()))
        return false;
    QStringList selection;
    if (!propertyTreeForScreen) {
        // The element may have been deleted since the tree was filled, and then the typed text has
        // no place to go.
        if (!qAsConst(document).elementById(propertyTreeElementId))
            return false;
        selection.append(propertyTreeElementId);
    }
    // Cleared before the apply, so that a rebuild set off by the apply does not find the same text
    // still pending and write it a second time.
    edit->setModified(false);
    // Calls applyTreeTo directly, as applyPropertyTree would return while syncing is set and would
    // write to the canvas selection. reselect is false, because the selection that caused the
    // rebuild must stay.
    applyTreeTo(oldTree, selection, false);
    return true;
}

// Throws away text typed into the focused row and shows the stored value again. Clearing the
// modified mark is what discards it: buildPropertyTree first calls applyPendingEdit, which would
// otherwise write the text into the document.
void HmiScreenEditor::setAsideUnfinishedEdit()
{
    QTreeWidget *tree = shownPropertyTree();
    QWidget *focus = PendingEntry::entryField();
    if (!tree || !focus || !tree->isAncestorOf(focus))
        return;
    auto *edit = qobject_cast<QLineEdit *>(focus);
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus))
        edit = spin->findChild<QLineEdit *>();
    if (edit)
        edit->setModified(false);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(focus))
        text->document()->setModified(false);
    // The row may also be waiting for its menu to close. Its event filter has to go first, or the
    // end of that wait could still finish the edit.
    forgetRowUnderMenu();
    buildPropertyTree();
}

// Ends the wait that applyPropertyTree begins when a menu opens over a focused line row. Calling
// it with no row waiting does nothing.
void HmiScreenEditor::forgetRowUnderMenu()
{
    if (rowUnderMenu)
        rowUnderMenu->removeEventFilter(this);
    rowUnderMenu = nullptr;
}

// Call this after the document or the selection changed. With the editor hidden it only sets the
// pending flag, so a series of changes costs one build, at the next call of propertyTree or
// propertyPanel or another rebuild once visible.
void HmiScreenEditor::rebuildPropertyTree()
{
    if (isVisible())
        buildPropertyTree();
    else
        propertyTreePending = true;
}

// Shows the rows for the current selection. It writes a pending edit, tries to refill one of the
// kept trees and builds a new tree when none fits. The order matters: the pending edit may change
// the document and even an element's id, so the selection and the element pointer are read after
// it.
void HmiScreenEditor::buildPropertyTree()
{
    propertyTreePending = false;
    auto *hostLayout = propertyHost ? qobject_cast<QVBoxLayout *>(propertyHost->layout()) : nullptr;
    if (!hostLayout)
        return;
    QTreeWidget *old = shownPropertyTree();
    if (old) {
        const int width = old->columnWidth(0);
        // Keeps the width the user dragged the label column to and carries it over to the next
        // tree, with 80 as the lower limit: 60 becomes 80, 140 stays 140.
        propertyLabelWidth = width < 81 ? 80 : width;
        applyPendingEdit(old);
    }
    // The old value is put back at the end rather than false, as callers such as addActionRow have
    // the flag set around this call.
    const bool wasSyncing = syncing;
    syncing = true;
    const QStringList selection = canvas ? canvas->selectedIds() : QStringList();
    // Null when one id is selected that the document does not have; that case is told apart from a
    // multiple selection by the size of the selection. qAsConst picks the const lookup, since this
    // function only reads.
    const HmiElement *element = selection.size() == 1 ? qAsConst(document).elementById(selection.first()) : nullptr;
    // These two remember what the tree was filled for. applyPendingEdit uses them later, when the
    // canvas selection may already be another one.
    propertyTreeForScreen = selection.isEmpty();
    propertyTreeElementId = selection.size() == 1 ? selection.first() : QString();

    // A tree made before for rows of the same kinds takes the new values;
    // making the editors anew is what a selection change would cost.
    if (selection.size() != 1 || element) {
        // Tries the kept trees in turn. A refill that fails halfway has already changed the values
        // of the rows before the mismatch; this does no harm to what is shown, because such a tree
        // is either parked or filled again from its first row before it appears.
        for (int i = 0; i < propertyTrees.size(); ++i) {
            PropTreeBuilder refill;
            refill.tree = propertyTrees.at(i).tree;
            refill.collapsed = &collapsedSections;
            // The builder works on a copy of the recorded rows and reads only; a failed attempt
            // leaves the record of the tree as it was.
            refill.rows = propertyTrees.at(i).rows;
            refill.refilling = true;
            fillPropertyRows(refill, selection, element);
            if (!refill.refilled())
                continue;
            refill.applyExpandedState();
            QTreeWidget *tree = refill.tree;
            tree->setColumnWidth(0, propertyLabelWidth);
            if (tree != old) {
                // The shown tree is parked before the other one takes its object name, so a lookup
                // by name cannot find two.
                if (old)
                    parkPropertyTree(old);
                tree->setObjectName(QLatin1String(kTreeName));
                hostLayout->addWidget(tree, 1);
                tree->show();
                propertyTrees.move(i, 0);
            }
            // The reference for the next apply: applyTreeTo compares the editors with these values
            // to tell an edit from a row that was merely left. It is read back from the widgets,
            // not taken from the document, as a spin box may have clamped or rounded the stored
            // value.
            shownTreeValues = propertyValues(tree);
            syncing = wasSyncing;
            return;
        }
    }
    if (old)
        parkPropertyTree(old);

    // No kept tree fits, so one is built. Its parent is the host, which keeps it alive when it is
    // parked and taken out of the layout.
    auto *tree = new QTreeWidget(propertyHost);
    tree->setObjectName(QLatin1String(kTreeName));
    tree->setColumnCount(2);
    tree->setHeaderLabels({tr("Property"), tr("Value")});
    tree->setAlternatingRowColors(true);
    tree->setRootIsDecorated(true);
    tree->setIndentation(14);
    tree->setAnimated(true);
    tree->setUniformRowHeights(false);
    tree->setAllColumnsShowFocus(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    tree->header()->setStretchLastSection(true);
    tree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    tree->header()->setSectionsClickable(false);
    tree->setColumnWidth(0, propertyLabelWidth);
    // Folding is remembered by section key in the editor, not in the tree, so a section the user
    // folds for one element is folded for the next selection as well. Items without a key are
    // ordinary rows and are ignored.
    connect(tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        const QString key = item->data(0, Qt::UserRole).toString();
        if (!key.isEmpty())
            collapsedSections.insert(key);
    });
    connect(tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        const QString key = item->data(0, Qt::UserRole).toString();
        if (!key.isEmpty())
            collapsedSections.remove(key);
    });

    PropTreeBuilder builder;
    builder.tree = tree;
    builder.collapsed = &collapsedSections;
    // False only for a single selected id that the document lacks.
    const bool hasRows = selection.size() != 1 || element;
    if (hasRows)
        fillPropertyRows(builder, selection, element);
    builder.applyExpandedState();
    // Set last: a style sheet set first would restyle the tree at every row added.
    tree->setStyleSheet(QStringLiteral("QTreeWidget { border: none; }QHeaderView::section { border: none; "
                                       "border-bottom: 1px solid palette(mid); padding: 3px 6px; }"));
    hostLayout->addWidget(tree, 1);
    // A selected id the document lacks shows an empty tree, which no other selection reuses.
    if (hasRows)
        propertyTrees.prepend({tree, builder.rows});
    else
        propertyTrees.prepend({tree, {}});
    shownTreeValues = propertyValues(tree);
    syncing = wasSyncing;
}

// Takes a tree out of view but keeps it for a later selection with the same rows. It stays a child
// of the host, so its name is cleared: two trees of the same name would make shownPropertyTree
// ambiguous.
void HmiScreenEditor::parkPropertyTree(QTreeWidget *tree)
{
    if (auto *hostLayout = qobject_cast<QVBoxLayout *>(propertyHost->layout()))
        hostLayout->removeWidget(tree);
    tree->hide();
    tree->setObjectName(QString());
    // The trees of the most recent kinds of selection stay for their next turn.
    constexpr int kKeptTrees = 8;
    int index = -1;
    for (int i = 0; i < propertyTrees.size(); ++i) {
        if (propertyTrees.at(i).tree == tree)
            index = i;
    }
    // A tree recorded without rows cannot match a refill, so keeping it would be of no use; it
    // goes on to be discarded below.
    if (index >= 0 && !propertyTrees.at(index).rows.isEmpty() && index < kKeptTrees)
        return;
    if (index >= 0)
        propertyTrees.removeAt(index);
    while (propertyTrees.size() > kKeptTrees)
        discardPropertyTree(propertyTrees.takeLast().tree);
    discardPropertyTree(tree);
}

// Removes a tree for good. Hiding it takes the focus from its editors, which makes them report a
// finished edit, so the signals of the whole tree are blocked first. It leaves its parent at once,
// so that searches below the host no longer find it, but is deleted later, as one of its editors
// may be the sender of the signal being handled.
void HmiScreenEditor::discardPropertyTree(QTreeWidget *tree)
{
    for (QWidget *child : tree->findChildren<QWidget *>())
        child->blockSignals(true);
    tree->blockSignals(true);
    tree->hide();
    tree->setParent(nullptr);
    tree->deleteLater();
}

// Use this when something changed that a refill does not renew, such as labels or what a row is
// made of. Parked trees go at once. The shown one stays usable but loses its record, so the next
// rebuild can neither match it nor keep it.
void HmiScreenEditor::dropKeptPropertyTrees()
{
    QTreeWidget *shown = shownPropertyTree();
    // Runs backwards, so that taking an entry out does not shift the ones still to be visited.
    for (int i = propertyTrees.size() - 1; i >= 0; --i) {
        if (propertyTrees.at(i).tree != shown)
            discardPropertyTree(propertyTrees.takeAt(i).tree);
    }
    // The shown tree is made anew at the next rebuild.
    if (!propertyTrees.isEmpty())
        propertyTrees.first().rows.clear();
}

// The single description of the rows for both building and refilling. Row code called from here
// has to yield the same sections, labels and order for the same kind of selection, and it must
// leave out or add rows by the data alone, or kept trees stop matching. A single id without an
// element would land in the last branch; buildPropertyTree does not call this for it.
void HmiScreenEditor::fillPropertyRows(PropTreeBuilder &builder, const QStringList &selection,
                                       const HmiElement *element)
{
    if (selection.isEmpty())
        buildScreenRows(builder);
    else if (selection.size() == 1 && element)
        buildElementRows(builder, *element);
    else
        buildSelectionRows(builder, selection.size());
    if (previewOn)
        buildPreviewRows(builder);
}

namespace {

// The refill counterpart of dataCombo. Here the combo is connected already, and both clearing it
// and choosing an index emit signals; the syncing flag of buildPropertyTree keeps them from being
// applied.
void fillDataCombo(QComboBox *combo, const QList<QPair<QString, QString>> &items, const QString &value)
{
    combo->clear();
    for (const auto &item : items)
        combo->addItem(item.first, item.second);
    const int index = combo->findData(value);
    combo->setCurrentIndex(index < 0 ? 0 : index);
}

// Range first, then value, as for a new spin box: the widget may come from another element with
// narrower limits, and the old range would clamp the new value.
void setIntSpin(QSpinBox *spin, int low, int high, double value)
{
    spin->setRange(low, high);
    spin->setValue(int(qBound<double>(low, std::trunc(value), high)));
}

void setDecimalSpin(QDoubleSpinBox *spin, double low, double high, int decimals, double value)
{
    spin->setRange(low, high);
    spin->setDecimals(decimals);
    spin->setValue(value);
}

} // namespace

// Rows for the screen itself, shown when nothing is selected. A page gets a template row that a
// popup or template lacks, and a popup has editable sizes, so the trees of these kinds do not fit
// each other and are kept separately.
void HmiScreenEditor::buildScreenRows(PropTreeBuilder &builder)
{
    QWidget *parent = builder.tree;
    builder.setSection(QStringLiteral("screen"), tr("Screen"));
    // The pattern used throughout: ask for the row's editor of a kept tree, and if there is none,
    // make one, connect it and add it. The connection is made once, at creation, since a refilled
    // editor still has it.
    auto lineRow = [&](const QString &label, const QString &key, const QString &value) {
        if (builder.dead())
            return;
        QLineEdit *edit = builder.reuse<QLineEdit>(label, key);
        if (!edit) {
            edit = new QLineEdit(value, parent);
            edit->setObjectName(key);
            connect(edit, &QLineEdit::editingFinished, this, &HmiScreenEditor::applyPropertyTree);
            builder.addWidgetRow(label, edit);
        } else {
            edit->setText(value);
        }
    };
    // Connects editingFinished and not valueChanged, so typing 1920 is one edit and not four.
    auto spinRow = [&](const QString &label, const QString &key, int low, int high, double value) {
        if (builder.dead())
            return;
        QSpinBox *spin = builder.reuse<QSpinBox>(label, key);
        if (!spin) {
            spin = intSpin(parent, key, low, high, value);
            connect(spin, &QSpinBox::editingFinished, this, &HmiScreenEditor::applyPropertyTree);
            builder.addWidgetRow(label, spin);
        } else {
            setIntSpin(spin, low, high, value);
        }
    };
    // A screen without a name shows its id instead, so the field is not blank.
    lineRow(tr("Name"), QStringLiteral("screen_name"), document.name.isEmpty() ? document.screenId : document.name);
    lineRow(tr("Description"), QStringLiteral("screen_description"), document.description);
    builder.addTextRow(tr("Id"), document.screenId);

    if (builder.dead())
        return;
    // An empty kind counts as a page, here and in the test for the template row below.
    const QString kindText = document.kind.isEmpty() ? QStringLiteral("page") : document.kind;
    QComboBox *kind = builder.reuse<QComboBox>(tr("Kind"), QStringLiteral("screen_kind"));
    if (!kind) {
        kind = new QComboBox(parent);
        kind->setObjectName(QStringLiteral("screen_kind"));
        kind->addItems({QStringLiteral("page"), QStringLiteral("popup"), QStringLiteral("template")});
        const int kindIndex = kind->findText(kindText);
        // The index is set before the signal is connected, so showing the stored kind is not taken
        // for a change of it.
        kind->setCurrentIndex(kindIndex < 0 ? 0 : kindIndex);
        connect(kind, &QComboBox::currentTextChanged, this, &HmiScreenEditor::applyPropertyTree);
        builder.addWidgetRow(tr("Kind"), kind);
    } else {
        const int kindIndex = kind->findText(kindText);
        kind->setCurrentIndex(kindIndex < 0 ? 0 : kindIndex);
    }

    if (document.kind.isEmpty() || document.kind.compare(QLatin1String("page"), Qt::CaseInsensitive) == 0) {
        QComboBox *templ = builder.reuse<QComboBox>(tr("Template"), QStringLiteral("screen_template"));
        const bool made = !templ;
        if (made) {
            templ = new QComboBox(parent);
            templ->setObjectName(QStringLiteral("screen_template"));
        }
        // The list is filled anew for a kept combo too, as screens may have been added, removed or
        // turned into templates since it was last shown.
        templ->clear();
        templ->addItem(tr("(Default)"), QString());
        templ->addItem(tr("(None)"), QStringLiteral("none"));
        if (managerFrame) {
            for (const QString &id : managerFrame->screenIds()) {
                // The screen itself is left out, so it cannot be offered as its own template.
                if (id.compare(document.screenId, Qt::CaseInsensitive) != 0
                    && isTemplateKind(managerFrame->screenDocument(id).kind))
                    templ->addItem(id, id);
            }
        }
        // Three cases: an empty id selects "(Default)", "-" or "none" in either case selects
        // "(None)", and another id is looked up. An id that is not listed, for instance of a
        // screen that is not a template now, gets an entry of its own, so that applying another
        // row does not swap it for the default.
        const QString current = document.templateScreenId.trimmed();
        if (current.isEmpty()) {
            templ->setCurrentIndex(0);
        } else if (current == QLatin1String("-") || current.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
            templ->setCurrentIndex(1);
        } else {
            int index = templ->findData(current);
            if (index < 0) {
                templ->addItem(current, current);
                index = templ->count() - 1;
            }
            templ->setCurrentIndex(index);
        }
        if (made) {
            connect(templ, &QComboBox::currentTextChanged, this, &HmiScreenEditor::applyPropertyTree);
            builder.addWidgetRow(tr("Template"), templ);
        }
    }

    if (builder.dead())
        return;
    // A colour row can show its colour in a form other than the stored text, so it is filled
    // through hmiSetColorEditValue, and propertyValues reads it back through hmiColorEditValue.
    if (QLineEdit *bg = builder.reuse<QLineEdit>(tr("Background"), QStringLiteral("screen_bg"))) {
        hmiSetColorEditValue(bg, document.background, theme);
    } else {
        const HmiColorEditRow row = hmiMakeColorEditRow(parent, document.background, theme, nullptr,
                                                        QStringLiteral("screen_bg"), QStringLiteral("swatch_screen_bg"),
                                                        20, 0);
        connect(row.edit, &QLineEdit::editingFinished, this, &HmiScreenEditor::applyPropertyTree);
        // The field is looked up by name at the click instead of being captured, which leaves
        // pickColor with the row that is shown at that moment.
        connect(row.button, &QToolButton::clicked, this, [this] {
            if (auto *field = qobject_cast<QLineEdit *>(locateField(QStringLiteral("screen_bg"), nullptr)))
                pickColor(field);
        });
        builder.addWidgetRow(tr("Background"), row.widget);
    }

    // Popups have a size of their own. Other screens show theirs as plain text, since
    // HmiPropertyEdits gives pages and templates the size of the device.
    if (document.kind == QLatin1String("popup")) {
        spinRow(tr("Width"), QStringLiteral("screen_w"), 160, 7680, document.width);
        spinRow(tr("Height"), QStringLiteral("screen_h"), 120, 4320, document.height);
    } else {
        builder.addTextRow(tr("Width"), QString::number(document.width));
        builder.addTextRow(tr("Height"), QString::number(document.height));
    }
    spinRow(tr("Min level"), QStringLiteral("screen_minLevel"), 0, 9, document.minLevel);

    builder.setSection(QStringLiteral("scripts"), tr("Scripts"));
    if (builder.dead())
        return;
    // The hint never changes, so finding the row in a kept tree is enough and there is nothing to
    // fill in.
    if (!builder.reuseSpan(QStringLiteral("scripts_hint"))) {
        auto *hint = new QLabel(
            tr("Pick a script defined in HMI Global → Scripts. Use Edit or New to open the script editor."), parent);
        hint->setWordWrap(true);
        builder.addSpanRow(hint, QStringLiteral("scripts_hint"));
    }
    for (const QString &event : {QStringLiteral("onOpen"), QStringLiteral("onClose")}) {
        const QString label = tr(event.toLatin1().constData());
        // The event name is part of the object name, which is how the apply tells the two script
        // rows apart.
        const QString name = QStringLiteral("screen_scriptid_") + event;
        if (builder.dead())
            return;
        QComboBox *combo = builder.reuse<QComboBox>(label, name);
        if (combo) {
            fillScriptCombo(combo, document.scriptLibId(event), document.scriptSource(event));
            continue;
        }
        combo = new QComboBox(parent);
        combo->setObjectName(name);
        fillScriptCombo(combo, document.scriptLibId(event), document.scriptSource(event));
        // Connected after the combo has been filled, since adding the first entry already changes
        // the current index.
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &HmiScreenEditor::applyPropertyTree);
        builder.addWidgetRow(label, makeScriptPickerRow(combo, parent));
    }
}

// Rows for one element: fixed ones, then its bindings, its own properties by section, geometry,
// animation and click functions. Which rows appear depends on the component type and on the stored
// properties, so two elements of one type share a tree only if their keys lead to the same rows.
// The object names carry the kind of value: "geo_" for element fields, "bind_" for bindings,
// "act_" for actions, and "prop_", "prope_", "propn_" and "propd_" for properties.
void HmiScreenEditor::buildElementRows(PropTreeBuilder &builder, const HmiElement &element)
{
    QWidget *parent = builder.tree;
    // Null for a type the catalog does not know. The element can still be edited: it gets a
    // "visible" binding, the properties it has stored and the standard mouse events.
    const HmiComponentInfo *info = catalog.find(element.type);
    const HmiRenderer *renderer = hmiFindRenderer(info, element);
    auto lineRow = [&](const QString &label, const QString &key, const QString &value,
                       const QString &placeholder = QString()) {
        if (builder.dead())
            return;
        if (QLineEdit *edit = builder.reuse<QLineEdit>(label, key)) {
            edit->setText(value);
            return;
        }
        auto *edit = new QLineEdit(value, parent);
        edit->setObjectName(key);
        if (!placeholder.isEmpty())
            edit->setPlaceholderText(placeholder);
        connect(edit, &QLineEdit::editingFinished, this, &HmiScreenEditor::applyPropertyTree);
        builder.addWidgetRow(label, edit);
    };
    auto comboRow = [&](const QString &label, const QString &key, const QList<QPair<QString, QString>> &items,
                        const QString &value) {
        if (builder.dead())
            return;
        if (QComboBox *combo = builder.reuse<QComboBox>(label, key)) {
            fillDataCombo(combo, items, value);
            return;
        }
        // For a new row dataCombo selects the value first and the signal is connected after that.
        QComboBox *combo = dataCombo(parent, key, items, value);
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &HmiScreenEditor::applyPropertyTree);
        builder.addWidgetRow(label, combo);
    };
    auto spinRow = [&](const QString &label, const QString &key, int low, int high, double value) {
        if (builder.dead())
            return;
        if (QSpinBox *spin = builder.reuse<QSpinBox>(label, key)) {
            setIntSpin(spin, low, high, value);
            return;
        }
        QSpinBox *spin = intSpin(parent, key, low, high, value);
        connect(spin, &QSpinBox::editingFinished, this, &HmiScreenEditor::applyPropertyTree);
        builder.addWidgetRow(label, spin);
    };
    auto decimalRow = [&](const QString &label, const QString &key, double low, double high, int decimals,
                          double value) {
        if (builder.dead())
            return;
        if (QDoubleSpinBox *spin = builder.reuse<QDoubleSpinBox>(label, key)) {
            setDecimalSpin(spin, low, high, decimals, value);
            return;
        }
        QDoubleSpinBox *spin = decimalSpin(parent, key, low, high, decimals, value);
        connect(spin, &QDoubleSpinBox::editingFinished, this, &HmiScreenEditor::applyPropertyTree);
        builder.addWidgetRow(label, spin);
    };
    // For lists whose stored text is also what is shown. New and kept combos are filled by the
    // same lines, and the made flag limits connecting and adding to the first time; connecting
    // again on a refill would make one change apply twice.
    auto textCombo = [&](const QString &label, const QString &key, const QStringList &items, const QString &value) {
        if (builder.dead())
            return;
        QComboBox *combo = builder.reuse<QComboBox>(label, key);
        const bool made = !combo;
        if (made) {
            combo = new QComboBox(parent);
            combo->setObjectName(key);
        }
        combo->clear();
        combo->addItems(items);
        const int index = combo->findText(value);
        combo->setCurrentIndex(index < 0 ? 0 : index);
        if (made) {
            connect(combo, &QComboBox::currentTextChanged, this, &HmiScreenEditor::applyPropertyTree);
            builder.addWidgetRow(label, combo);
        }
    };
    // A variable row: the editable combo box with Browse, Modify and New.
    auto varRow = [&](const QString &label, const QString &key, HmiVarTypeFilter filter, const QString &var) {
        if (builder.dead())
            return;
        // A kept row still has its buttons, which act on the same combo box, so filling the combo
        // is enough.
        if (QComboBox *combo = builder.reuse<QComboBox>(label, key)) {
            fillBindCombo(combo, filter, var);
            return;
        }
        QComboBox *combo = makeBindCombo(parent, key, filter, var);
        builder.addWidgetRow(label, makeVarPickerRow(combo, parent));
    };

    builder.setSection(QStringLiteral("general"), tr("General"));
    lineRow(tr("Id"), QStringLiteral("geo_id"), element.id);
    lineRow(tr("Description"), QStringLiteral("elem_description"), element.description,
            tr("Optional note for designers / AI (not shown at runtime)."));
    builder.addTextRow(tr("Type"), element.type);
    // The stored text is trimmed and compared in lower case, so " True " counts as locked; another
    // text counts as not locked.
    const bool locked = element.propString(QStringLiteral("locked"), QStringLiteral("false")).trimmed().toLower()
                        == QLatin1String("true");
    comboRow(tr("Locked"), QStringLiteral("prope_locked"),
             {{tr("false"), QStringLiteral("false")}, {tr("true"), QStringLiteral("true")}},
             locked ? QStringLiteral("true") : QStringLiteral("false"));
    spinRow(tr("Min level"), QStringLiteral("propn_minLevel"), 0, 9, element.propNumber(QStringLiteral("minLevel"), 0));
    comboRow(tr("Access when denied"), QStringLiteral("prope_accessMode"),
             {{tr("disable"), QStringLiteral("disable")}, {tr("hide"), QStringLiteral("hide")}},
             element.propString(QStringLiteral("accessMode"), QStringLiteral("disable")));
    lineRow(tr("Locale key"), QStringLiteral("prop_textKey"), element.propString(QStringLiteral("textKey")));
    if (renderer && renderer->hasAlarmViewProp())
        comboRow(tr("Alarm view"), QStringLiteral("prope_view"),
                 {{tr("Active"), QStringLiteral("active")},
                  {tr("Current"), QStringLiteral("current")},
                  {tr("History"), QStringLiteral("history")}},
                 element.propString(QStringLiteral("view"), QStringLiteral("active")));

    builder.setSection(QStringLiteral("bindings"), tr("Bindings"));
    // The component names its bindable properties. "active" is added if missing, and "value" when
    // the element has colour ranges or is animated by value, because those features need a
    // variable to follow.
    QStringList bindable = info ? info->bindableProps : QStringList{QStringLiteral("visible")};
    if (!bindable.contains(QLatin1String("active")))
        bindable.append(QStringLiteral("active"));
    if (!bindable.contains(QLatin1String("value"))
        && (element.props.contains(QLatin1String("ranges"))
            || element.propString(QStringLiteral("animWhen")) == QLatin1String("value")))
        bindable.append(QStringLiteral("value"));
    for (const QString &prop : bindable) {
        QString stored;
        // If a property is bound more than once, the last binding in the list is the one shown.
        for (const HmiBinding &binding : element.bindings) {
            if (binding.prop == prop)
                stored = binding.var;
        }
        const QString label = prop == QLatin1String("active") ? tr("Active (0/1)")
                              : prop == QLatin1String("flow") ? tr("Flow (0/1)")
                                                               : prop;
        varRow(label, QStringLiteral("bind_") + prop, hmiFilterForBindProp(prop, element.type), stored);
    }

    // Joins the stored properties with the defaults of the component, so a property that was left
    // at its default still has a row. Sorting gives a fixed order, which the row-by-row match of a
    // refill depends on.
    QStringList keys = element.props.keys();
    if (info) {
        for (auto it = info->defaultProps.constBegin(); it != info->defaultProps.constEnd(); ++it) {
            if (!keys.contains(it.key()))
                keys.append(it.key());
        }
    }
    std::sort(keys.begin(), keys.end());
    QMap<QString, QStringList> sectionKeys;
    for (const QString &key : keys) {
        // Dedicated keys, such as those of the rows above and below, have a place of their own;
        // without this test they would appear twice.
        if (hmiPropIsDedicatedKey(key) || (key == QLatin1String("items") && element.type == QLatin1String("MenuBar")))
            continue;
        sectionKeys[hmiPropSection(key)].append(key);
    }
    const QList<QPair<QString, QString>> sections = {{QStringLiteral("appearance"), tr("Appearance")},
                                                     {QStringLiteral("content"), tr("Content")},
                                                     {QStringLiteral("limits"), tr("Limits")},
                                                     {QStringLiteral("behavior"), tr("Behavior")}};
    // Only these four sections are shown, in this order. A section without keys adds no header, as
    // headers are created with their first row.
    for (const auto &section : sections) {
        builder.setSection(section.first, section.second);
        for (const QString &key : sectionKeys.value(section.first))
            addPropRow(builder, element, info, key);
    }

    builder.setSection(QStringLiteral("geometry"), tr("Geometry"));
    const QList<QPair<QString, int>> geometry = {{QStringLiteral("X"), element.x},
                                                 {QStringLiteral("Y"), element.y},
                                                 {QStringLiteral("W"), element.w},
                                                 {QStringLiteral("H"), element.h},
                                                 {QStringLiteral("Z"), element.z}};
    // "X" becomes the field "geo_x". The label is translated by its letter, while the name stays
    // the same in each language.
    for (const auto &row : geometry)
        spinRow(tr(row.first.toLatin1().constData()), QStringLiteral("geo_") + row.first.toLower(), -10000, 10000,
                row.second);
    spinRow(tr("Rotation"), QStringLiteral("propn_angle"), 0, 359, element.propNumber(QStringLiteral("angle"), 0));
    spinRow(tr("Opacity"), QStringLiteral("propn_opacity"), 0, 100, element.propNumber(QStringLiteral("opacity"), 100));

    builder.setSection(QStringLiteral("animation"), tr("Animation"));
    textCombo(tr("Animation"), QStringLiteral("prope_animType"),
              {QStringLiteral("none"), QStringLiteral("blink"), QStringLiteral("moveX"), QStringLiteral("moveY"),
               QStringLiteral("rotate"), QStringLiteral("scale")},
              element.propString(QStringLiteral("animType"), QStringLiteral("none")));
    decimalRow(tr("Animation amplitude"), QStringLiteral("propd_animAmp"), 0, 360, 1,
               element.propNumber(QStringLiteral("animAmp"), 8));
    spinRow(tr("Animation period (ms)"), QStringLiteral("propn_animPeriod"), 80, 20000,
            element.propNumber(QStringLiteral("animPeriod"), 1000));
    textCombo(tr("Animate when"), QStringLiteral("prope_animWhen"),
              {QStringLiteral("always"), QStringLiteral("active"), QStringLiteral("value")},
              element.propString(QStringLiteral("animWhen"), QStringLiteral("always")));
    decimalRow(tr("Animate min"), QStringLiteral("propd_animMin"), -1000000, 1000000, 3,
               element.propNumber(QStringLiteral("animMin"), 0));
    decimalRow(tr("Animate max"), QStringLiteral("propd_animMax"), -1000000, 1000000, 3,
               element.propNumber(QStringLiteral("animMax"), 1));

    const bool listsCommands = info && !info->cmds.isEmpty();
    // Click functions are offered when the component lists commands or its renderer takes clicks.
    // For other elements the rows end here.
    if (!listsCommands && !(renderer && renderer->hasClickActions()))
        return;
    builder.setSection(QStringLiteral("actions"), tr("Click functions"));
    // A copy, since the placeholder below must not reach the document just because the element is
    // shown. With no action stored, one row set appears with the event "click" and the renderer's
    // default command.
    QVector<HmiAction> actions = element.actions;
    if (actions.isEmpty()) {
        HmiAction action;
        action.event = QStringLiteral("click");
        action.cmd = renderer ? renderer->defaultClickCmd(element) : QString();
        actions.append(action);
    }
    const QStringList events = info && !info->events.isEmpty()
                                   ? info->events
                                   : QStringList{QStringLiteral("click"), QStringLiteral("press"), QStringLiteral("release")};
    // The index is part of each field's name: the second action uses "act_event_1", "act_cmd_1"
    // and so on. An element with two actions has more rows than one with a single action, so their
    // trees are not interchangeable.
    for (int i = 0; i < actions.size() && !builder.dead(); ++i) {
        const HmiAction &action = actions.at(i);
        const QString n = QString::number(i);

        QComboBox *event = builder.reuse<QComboBox>(tr("Event"), QStringLiteral("act_event_") + n);
        bool made = !event;
        if (made) {
            event = new QComboBox(parent);
            event->setObjectName(QStringLiteral("act_event_") + n);
        }
        event->clear();
        for (const QString &name : events)
            event->addItem(hmiEventLabel(name), name);
        const QString eventName = action.event.isEmpty() ? QStringLiteral("click") : action.event;
        int eventIndex = event->findData(eventName);
        // An event outside the component's list is added as an entry, so it stays selected and is
        // written back unchanged.
        if (eventIndex < 0) {
            event->addItem(hmiEventLabel(eventName), eventName);
            eventIndex = event->count() - 1;
        }
        event->setCurrentIndex(eventIndex);
        if (made) {
            connect(event, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &HmiScreenEditor::applyPropertyTree);
            builder.addWidgetRow(tr("Event"), event);
        }
        // After a mismatch the builder has deleted the combo just made, so the loop must stop
        // before the next row.
        if (builder.dead())
            break;

        const QString functionLabel = tr("Function %1").arg(i + 1);
        QComboBox *command = builder.reuse<QComboBox>(functionLabel, QStringLiteral("act_cmd_") + n);
        made = !command;
        if (made) {
            command = new QComboBox(parent);
            command->setObjectName(QStringLiteral("act_cmd_") + n);
        }
        command->clear();
        // A component that lists commands is offered those and "None"; one without a list gets the
        // whole table.
        for (const auto &entry : commandTable()) {
            if (entry.first.isEmpty() || !listsCommands || info->cmds.contains(entry.first))
                command->addItem(tr(entry.second), entry.first);
        }
        const int commandIndex = command->findData(action.cmd);
        command->setCurrentIndex(commandIndex < 0 ? 0 : commandIndex);
        if (made) {
            connect(command, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &HmiScreenEditor::applyPropertyTree);
            builder.addWidgetRow(functionLabel, command);
        }

        varRow(tr("Variable"), QStringLiteral("act_var_") + n, hmiFilterForActionCmd(action.cmd), action.var);
        lineRow(tr("Value / step / element id"), QStringLiteral("act_value_") + n, actionValueText(action.value));
        if (builder.dead())
            break;

        // The value of a "script" action is the source of an inline script. For other commands it
        // is an ordinary value and must not make the script row show "(inline)".
        const QString scriptSource = action.cmd == QLatin1String("script") ? actionValueText(action.value) : QString();
        if (QComboBox *script = builder.reuse<QComboBox>(tr("Script id"), QStringLiteral("act_scriptid_") + n)) {
            fillScriptCombo(script, action.scriptId, scriptSource);
        } else {
            auto *picker = new QComboBox(parent);
            picker->setObjectName(QStringLiteral("act_scriptid_") + n);
            fillScriptCombo(picker, action.scriptId, scriptSource);
            connect(picker, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &HmiScreenEditor::applyPropertyTree);
            builder.addWidgetRow(tr("Script id"), makeScriptPickerRow(picker, parent));
        }
        if (builder.dead())
            break;

        QComboBox *target = builder.reuse<QComboBox>(tr("Target page"), QStringLiteral("act_screen_") + n);
        made = !target;
        if (made) {
            target = new QComboBox(parent);
            target->setObjectName(QStringLiteral("act_screen_") + n);
            target->setEditable(true);
        }
        // Refilled on each pass, as the pages of the project may have changed. Templates are left
        // out, and the blank first entry stands for no target. The combo is editable, so a stored
        // id that is not among the pages still shows as text.
        target->clear();
        target->addItem(QString());
        if (managerFrame) {
            for (const QString &id : managerFrame->screenIds()) {
                if (!isTemplateKind(managerFrame->screenDocument(id).kind))
                    target->addItem(id);
            }
        }
        target->setCurrentText(action.screenId);
        if (made) {
            connect(target, &QComboBox::currentTextChanged, this, &HmiScreenEditor::applyPropertyTree);
            builder.addWidgetRow(tr("Target page"), target);
        }
    }
    // The button row needs no values, so a kept one is done as soon as it is found.
    if (builder.dead() || builder.reuseSpan(QStringLiteral("actions_buttons")))
        return;
    QWidget *buttons = hbox(parent, 4);
    auto *add = new QPushButton(tr("Add function"), buttons);
    auto *remove = new QPushButton(tr("Remove last"), buttons);
    buttons->layout()->addWidget(add);
    buttons->layout()->addWidget(remove);
    connect(add, &QPushButton::clicked, this, &HmiScreenEditor::addActionRow);
    connect(remove, &QPushButton::clicked, this, &HmiScreenEditor::removeLastAction);
    builder.addSpanRow(buttons, QStringLiteral("actions_buttons"));
}

// Rows for several selected items: a count and buttons for commands that work on the whole
// selection. The count is the only thing that varies, and it is a text row, so one tree serves
// selections of different size.
void HmiScreenEditor::buildSelectionRows(PropTreeBuilder &builder, int count)
{
    QWidget *parent = builder.tree;
    builder.setSection(QStringLiteral("selection"), tr("Selected items"));
    builder.addTextRow(tr("Count"), QCoreApplication::translate("HmiScreenEditor", "%n item(s) selected", nullptr, count));
    if (builder.dead())
        return;
    if (!builder.reuseSpan(QStringLiteral("selection_hint"))) {
        auto *hint = new QLabel(tr("Use the Align and Arrange toolbars."), parent);
        hint->setWordWrap(true);
        builder.addSpanRow(hint, QStringLiteral("selection_hint"));
    }
    const QList<QList<QPair<QString, std::function<void()>>>> rows = {
        {{tr("Group"), [this] { groupSelected(); }}, {tr("Ungroup"), [this] { ungroupSelected(); }}},
        {{tr("Rotate 90° clockwise"), [this] { rotateSelected(90); }},
         {tr("Flip horizontal"), [this] { flipSelected(true); }}},
        {{tr("Copy style"), [this] { copyStyle(); }}, {tr("Paste style"), [this] { pasteStyle(); }}},
    };
    for (int i = 0; i < rows.size() && !builder.dead(); ++i) {
        const QString key = QStringLiteral("selection_buttons_%1").arg(i);
        if (builder.reuseSpan(key))
            continue;
        QWidget *widget = hbox(parent, 4);
        for (const auto &entry : rows.at(i)) {
            auto *button = new QPushButton(entry.first, widget);
            widget->layout()->addWidget(button);
            // Copied out of the local table, which is gone by the time the button is clicked.
            const std::function<void()> run = entry.second;
            connect(button, &QPushButton::clicked, this, [run] { run(); });
        }
        builder.addSpanRow(widget, key);
    }
}

// One field for each variable the screen binds, added below the normal rows while the preview
// runs. The variable name is the label too, so a kept tree fits only if the same variables follow
// in the same order.
void HmiScreenEditor::buildPreviewRows(PropTreeBuilder &builder)
{
    builder.setSection(QStringLiteral("preview"), tr("Preview values"));
    for (const QString &name : document.boundVars()) {
        if (builder.dead())
            return;
        const QString key = QStringLiteral("fake_") + name;
        if (QLineEdit *edit = builder.reuse<QLineEdit>(name, key)) {
            edit->setText(previewValues.value(name));
            continue;
        }
        auto *edit = new QLineEdit(previewValues.value(name), builder.tree);
        edit->setObjectName(key);
        // These fields have a handler of their own, since applyPropertyTree does nothing during a
        // preview. The value is remembered for the next fill and then goes to the running session,
        // or to onPreviewValueEdited if there is none.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, name] {
            previewValues.insert(name, edit->text());
            if (canvas && canvas->previewSession())
                canvas->previewSession()->writeValue(name, edit->text());
            else
                onPreviewValueEdited(name, edit->text());
        });
        builder.addWidgetRow(name, edit);
    }
}

// ---------------------------------------------------------------- rows

void HmiScreenEditor::addPropRow(PropTreeBuilder &builder, const HmiElement &element, const HmiComponentInfo *info,
                                 const QString &key)
{
    if (builder.dead())
        return;
    QWidget *parent = builder.tree;
    // What the component uses when the element stores nothing. It is shown like a stored value.
    const QString fallback = info ? info->defaultProps.value(key) : QString();
    const QString value = element.propString(key, fallback);
    const QString label = hmiPropLabel(key);
    const QString fieldName = QStringLiteral("prop_") + key;
    auto applyOnIndex = [this](QComboBox *combo) {
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &HmiScreenEditor::applyPropertyTree);
    };
    // Makes the text field for the rows below. The owner differs: the tree for a plain row, a row
    // widget where buttons stand beside the field.
    auto field = [&](QWidget *owner) {
        auto *edit = new QLineEdit(value, owner);
        edit->setObjectName(fieldName);
        connect(edit, &QLineEdit::editingFinished, this, &HmiScreenEditor::applyPropertyTree);
        return edit;
    };
    // A row whose editor only shows the value as text.
    auto refillField = [&]() {
        if (QLineEdit *edit = builder.reuse<QLineEdit>(label, fieldName)) {
            edit->setText(value);
            return true;
        }
        return false;
    };

    if (key == QLatin1String("trendId") || key == QLatin1String("recipeId")) {
        QComboBox *combo = builder.reuse<QComboBox>(label, QStringLiteral("prope_") + key);
        const bool made = !combo;
        if (made) {
            // Returning before the combo is created avoids making a widget that addWidgetRow would
            // delete at once.
            if (builder.dead())
                return;
            combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("prope_") + key);
            combo->setEditable(true);
        }
        combo->clear();
        combo->addItem(QString());
        if (managerFrame) {
            if (key == QLatin1String("trendId")) {
                for (const HmiTrendDef &trend : managerFrame->store.trends()) {
                    if (!trend.id.isEmpty())
                        combo->addItem(trend.id);
                }
            } else {
                for (const HmiRecipe &recipe : managerFrame->store.recipes()) {
                    if (!recipe.id.isEmpty())
                        combo->addItem(recipe.id);
                }
            }
        }
        // An id the project's lists do not hold is kept as an entry, so it remains visible. The
        // comparison respects case, as findText would otherwise take "Trend1" for "trend1".
        if (!value.isEmpty() && combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            combo->addItem(value);
        combo->setCurrentText(value);
        if (made) {
            connect(combo, &QComboBox::currentTextChanged, this, &HmiScreenEditor::applyPropertyTree);
            builder.addWidgetRow(label, makeIdPickerRow(combo, key == QLatin1String("trendId") ? QStringLiteral("trend")
                                                                                               : QStringLiteral("recipe"),
                                                        parent));
        }
        return;
    }
    if (key == QLatin1String("drivers")) {
        // Drivers may be stored as a JSON array or as text. The array is shown as compact JSON,
        // and a missing value shows as "[]".
        const QJsonValue stored = element.props.value(key);
        const QString text = stored.isArray() ? QString::fromUtf8(QJsonDocument(stored.toArray()).toJson(QJsonDocument::Compact))
                                              : element.propString(key, QStringLiteral("[]"));
        if (auto *edit = builder.reuse<QPlainTextEdit>(label, QStringLiteral("prop_drivers"))) {
            edit->setPlainText(text);
            return;
        }
        if (builder.dead())
            return;
        auto *box = new QWidget(parent);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        auto *edit = new QPlainTextEdit(text, box);
        edit->setObjectName(QStringLiteral("prop_drivers"));
        edit->setMinimumHeight(72);
        // Tab would otherwise be typed into the text, and the user could not leave the field by
        // keyboard.
        edit->setTabChangesFocus(true);
        // A QPlainTextEdit has no editingFinished signal, so the editor watches its events
        // instead.
        edit->installEventFilter(this);
        auto *button = new QPushButton(tr("Edit"), box);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(button, &QPushButton::clicked, this, [this, edit] { editSceneDrivers(edit); });
        layout->addWidget(edit);
        layout->addWidget(button, 0, Qt::AlignRight);
        builder.addWidgetRow(label, box, 104);
        return;
    }
    if (key == QLatin1String("states") || key == QLatin1String("ranges") || key == QLatin1String("points")
        || key == QLatin1String("series")) {
        // The || also covers a refill that has failed: either the row was filled, or there is
        // nothing more to do for this tree.
        if (refillField() || builder.dead())
            return;
        QWidget *row = hbox(parent, 4);
        QLineEdit *edit = field(row);
        edit->setPlaceholderText(listPlaceholder(key));
        QToolButton *button = hmiMakePropIconButton(row, QLatin1String(kEditIcon), tr("Edit"));
        row->layout()->addWidget(edit);
        row->layout()->addWidget(button);
        static_cast<QHBoxLayout *>(row->layout())->setStretch(0, 1);
        connect(button, &QToolButton::clicked, this, [this, edit, key] {
            if (key == QLatin1String("states"))
                editStateTable(edit);
            else if (key == QLatin1String("ranges"))
                editColorRanges(edit);
            else if (key == QLatin1String("points"))
                editPoints(edit);
            else
                editChartSeries(edit);
        });
        builder.addWidgetRow(label, row);
        return;
    }
    // The colours of a chart have no row; editChartSeries edits them together with the series.
    if (key == QLatin1String("colors") && element.type == QLatin1String("Chart"))
        return;
    if (hmiPropIsImageKey(key)) {
        if (refillField() || builder.dead())
            return;
        QWidget *row = hbox(parent, 4);
        QLineEdit *edit = field(row);
        QWidget *buttons = hbox(row, 0);
        QToolButton *browse = hmiMakePropIconButton(buttons, QLatin1String(kBrowseIcon), tr("Browse"));
        QToolButton *project = hmiMakePropIconButton(buttons, QLatin1String(kProjectIcon), tr("Project"));
        buttons->layout()->addWidget(browse);
        buttons->layout()->addWidget(project);
        connect(browse, &QToolButton::clicked, this, [this, edit] { browseImageFile(edit); });
        connect(project, &QToolButton::clicked, this, [this, edit] { pickProjectImage(edit); });
        row->layout()->addWidget(edit);
        row->layout()->addWidget(buttons);
        static_cast<QHBoxLayout *>(row->layout())->setStretch(0, 1);
        builder.addWidgetRow(label, row);
        return;
    }
    if (hmiPropIsBoolKey(key)) {
        // Reads "1", "yes", "on" and "true" in either case as true, and other texts as false. The
        // combo box holds just "true" and "false", so an apply writes one of these two.
        const QString text = element.propString(key, fallback.isEmpty() ? QStringLiteral("false") : fallback)
                                 .trimmed()
                                 .toLower();
        const bool on = text == QLatin1String("1") || text == QLatin1String("yes") || text == QLatin1String("on")
                        || text == QLatin1String("true");
        const QList<QPair<QString, QString>> items = {{QStringLiteral("false"), QStringLiteral("false")},
                                                      {QStringLiteral("true"), QStringLiteral("true")}};
        const QString choice = on ? QStringLiteral("true") : QStringLiteral("false");
        if (QComboBox *combo = builder.reuse<QComboBox>(label, QStringLiteral("prope_") + key)) {
            fillDataCombo(combo, items, choice);
            return;
        }
        if (builder.dead())
            return;
        QComboBox *combo = dataCombo(parent, QStringLiteral("prope_") + key, items, choice);
        applyOnIndex(combo);
        builder.addWidgetRow(label, combo);
        return;
    }
    const QStringList choices = hmiPropEnumChoices(key, element.type);
    if (!choices.isEmpty()) {
        QComboBox *combo = builder.reuse<QComboBox>(label, QStringLiteral("prope_") + key);
        const bool made = !combo;
        if (made) {
            if (builder.dead())
                return;
            combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("prope_") + key);
        }
        combo->clear();
        for (const QString &choice : choices)
            combo->addItem(enumChoiceLabel(key, choice), choice);
        // Looks for the stored value among the ids first and then among the labels, for values
        // stored as the label text. A value found in neither is added as its own entry, so editing
        // another row does not replace it. An empty value that matches nothing selects the first
        // choice.
        int index = -1;
        for (int i = 0; i < combo->count() && index < 0; ++i) {
            if (combo->itemData(i).toString() == value)
                index = i;
        }
        for (int i = 0; i < combo->count() && index < 0; ++i) {
            if (combo->itemText(i) == value)
                index = i;
        }
        if (index < 0 && !value.isEmpty()) {
            combo->addItem(value, value);
            index = combo->count() - 1;
        }
        combo->setCurrentIndex(index < 0 ? 0 : index);
        if (made) {
            applyOnIndex(combo);
            builder.addWidgetRow(label, combo);
        }
        return;
    }
    // The default is parsed as a number; an empty or non-numeric default gives 0.
    const double number = element.propNumber(key, fallback.toDouble());
    if (hmiPropIsIntKey(key)) {
        int low = 0;
        int high = 0;
        intRange(key, &low, &high);
        if (QSpinBox *spin = builder.reuse<QSpinBox>(label, QStringLiteral("propn_") + key)) {
            setIntSpin(spin, low, high, number);
            return;
        }
        if (builder.dead())
            return;
        QSpinBox *spin = intSpin(parent, QStringLiteral("propn_") + key, low, high, number);
        connect(spin, &QSpinBox::editingFinished, this, &HmiScreenEditor::applyPropertyTree);
        builder.addWidgetRow(label, spin);
        return;
    }
    if (hmiPropIsFloatKey(key)) {
        if (QDoubleSpinBox *spin = builder.reuse<QDoubleSpinBox>(label, QStringLiteral("propd_") + key)) {
            setDecimalSpin(spin, -1000000, 1000000, 3, number);
            return;
        }
        if (builder.dead())
            return;
        QDoubleSpinBox *spin = decimalSpin(parent, QStringLiteral("propd_") + key, -1000000, 1000000, 3, number);
        connect(spin, &QDoubleSpinBox::editingFinished, this, &HmiScreenEditor::applyPropertyTree);
        builder.addWidgetRow(label, spin);
        return;
    }
    if (hmiPropIsColorKey(key)) {
        if (QLineEdit *edit = builder.reuse<QLineEdit>(label, fieldName)) {
            hmiSetColorEditValue(edit, value, theme);
            return;
        }
        if (builder.dead())
            return;
        // The swatch is named after the field, "swatch_" and the field's name, which is how
        // pickColor finds it to repaint.
        const QString name = fieldName;
        const HmiColorEditRow row =
            hmiMakeColorEditRow(parent, value, theme, nullptr, name, QStringLiteral("swatch_") + name, 20, 0);
        connect(row.edit, &QLineEdit::editingFinished, this, &HmiScreenEditor::applyPropertyTree);
        connect(row.button, &QToolButton::clicked, this, [this, name] {
            if (auto *edit = qobject_cast<QLineEdit *>(locateField(name, nullptr)))
                pickColor(edit);
        });
        builder.addWidgetRow(label, row.widget);
        return;
    }
    if (key == QLatin1String("fontFamily")) {
        QComboBox *combo = builder.reuse<QComboBox>(label, QStringLiteral("prope_") + key);
        const bool made = !combo;
        // The entries a fresh combo holds: the theme default and the installed families. What
        // stands beyond this count was added for a font that is not installed. With 200 families
        // that is index 201 and up.
        const int families = 1 + hmiFontFamilies().size();
        if (made) {
            if (builder.dead())
                return;
            combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("prope_") + key);
            combo->addItem(tr("(theme default)"), QString());
            for (const QString &family : hmiFontFamilies())
                combo->addItem(family, family);
        } else {
            // The installed families stay; only an entry for an unknown family goes.
            while (combo->count() > families)
                combo->removeItem(families);
        }
        // An empty value is the theme default at index 0 and is not searched for. An unknown
        // family is added at the end, so the name is kept on a machine that lacks the font.
        int index = value.isEmpty() ? 0 : combo->findData(value);
        if (index < 0) {
            combo->addItem(value, value);
            index = combo->count() - 1;
        }
        combo->setCurrentIndex(index);
        if (made) {
            applyOnIndex(combo);
            builder.addWidgetRow(label, combo);
        }
        return;
    }
    // Only the text of a TextArea gets several lines; "text" on other types falls through to the
    // single-line field.
    if (key == QLatin1String("text") && element.type == QLatin1String("TextArea")) {
        if (auto *edit = builder.reuse<QPlainTextEdit>(label, QStringLiteral("prop_text"))) {
            edit->setPlainText(value);
            return;
        }
        if (builder.dead())
            return;
        auto *edit = new QPlainTextEdit(value, parent);
        edit->setObjectName(QStringLiteral("prop_text"));
        edit->setMinimumHeight(72);
        edit->setTabChangesFocus(true);
        edit->installEventFilter(this);
        builder.addWidgetRow(label, edit);
        return;
    }
    if (refillField() || builder.dead())
        return;
    builder.addWidgetRow(label, field(parent));
}

// Makes the combo box for a variable. It is not connected to applyPropertyTree as other rows are:
// text typed or chosen goes to commitBindingText, which resolves it first and then applies.
QComboBox *HmiScreenEditor::makeBindCombo(QWidget *parent, const QString &name, HmiVarTypeFilter filter,
                                          const QString &var)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    // Without this, Return would add the typed text to the list before it has been checked.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Sizing by the contents would lay out thousands of PLC paths per row.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(8);
    combo->setObjectName(name);
    fillBindCombo(combo, filter, var);
    if (QLineEdit *edit = combo->lineEdit()) {
        edit->setPlaceholderText(tr("PLC variable, structure member/array element, tag, or address"));
        connect(edit, &QLineEdit::editingFinished, this, [this, combo] { commitBindingText(combo); });
    }
    // activated comes only from the user's choice, not from code that sets the index, so filling
    // the list does not commit anything.
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, combo] { commitBindingText(combo); });
    return combo;
}

// The row shows the variable name of a tag, while the binding stores var itself. Two properties on
// the combo carry what the text cannot: "bindNeed", the type asked for when a variable is picked
// or checked, and "bindCommitted", the stored binding. comboVariable and commitBindingText rely on
// both being in step with the text.
void HmiScreenEditor::fillBindCombo(QComboBox *combo, HmiVarTypeFilter filter, const QString &var)
{
    const QString shown = managerFrame ? managerFrame->tagVarName(var) : var;
    hmiFillVarCombo(combo, bindableVarNamesFor(filter), shown);
    combo->setProperty("bindNeed", hmiBindNeedForFilter(filter));
    combo->setProperty("bindCommitted", var);
}

// Lists the scripts of the project and selects the stored one. An id the library does not have is
// added, so the reference stays visible. With no id but an inline source, an "(inline)" entry with
// its own data is added and selected; it is not offered otherwise. With neither, "(none)" stays
// selected as the first entry.
void HmiScreenEditor::fillScriptCombo(QComboBox *combo, const QString &scriptId, const QString &inlineSource)
{
    combo->clear();
    combo->addItem(tr("(none)"), QString());
    if (managerFrame) {
        for (const Hmi::ScriptLibDef &script : managerFrame->store.scripts())
            combo->addItem(script.id, script.id);
    }
    const QString id = scriptId.trimmed();
    if (!id.isEmpty()) {
        int index = combo->findData(id);
        if (index < 0) {
            combo->addItem(id, id);
            index = combo->count() - 1;
        }
        combo->setCurrentIndex(index);
    } else if (!inlineSource.trimmed().isEmpty()) {
        combo->addItem(tr("(inline)"), QLatin1String(kHmiInlineScriptId));
        combo->setCurrentIndex(combo->count() - 1);
    }
}

namespace {
// A stretched combo box followed by icon buttons without spacing.
QWidget *comboWithButtons(QComboBox *combo, QWidget *parent,
                          const QList<QPair<const char *, QString>> &icons, QList<QToolButton *> *buttons)
{
    QWidget *row = hbox(parent, 4);
    combo->setParent(row);
    QWidget *group = hbox(row, 0);
    for (const auto &icon : icons) {
        QToolButton *button = hmiMakePropIconButton(group, QLatin1String(icon.first), icon.second);
        group->layout()->addWidget(button);
        if (buttons)
            buttons->append(button);
    }
    row->layout()->addWidget(combo);
    row->layout()->addWidget(group);
    static_cast<QHBoxLayout *>(row->layout())->setStretch(0, 1);
    return row;
}
} // namespace

// Puts the combo box beside its Edit and New buttons. The indexes below follow the order of the
// icon list, so a change of that list has to change them too.
QWidget *HmiScreenEditor::makeScriptPickerRow(QComboBox *combo, QWidget *parent)
{
    QList<QToolButton *> buttons;
    QWidget *row = comboWithButtons(combo, parent, {{kEditIcon, tr("Edit")}, {kNewIcon, tr("New")}}, &buttons);
    connect(buttons.at(0), &QToolButton::clicked, this, [this, combo] {
        if (managerFrame)
            managerFrame->editScriptById(combo->currentData().toString());
    });
    connect(buttons.at(1), &QToolButton::clicked, this,
            [this, combo = QPointer<QComboBox>(combo)] { createScriptForRow(combo); });
    return row;
}

// Browse picks a PLC variable, Modify opens the tag behind the row and New creates a tag. They
// find the combo through the capture, and a kept tree reuses the row with its buttons intact.
QWidget *HmiScreenEditor::makeVarPickerRow(QComboBox *combo, QWidget *parent)
{
    QList<QToolButton *> buttons;
    QWidget *row = comboWithButtons(
        combo, parent, {{kBrowseIcon, tr("Browse")}, {kEditIcon, tr("Modify")}, {kNewIcon, tr("New")}}, &buttons);
    connect(buttons.at(0), &QToolButton::clicked, this, [this, combo] { browseBindingVariable(combo); });
    connect(buttons.at(1), &QToolButton::clicked, this, [this, combo] {
        // The committed binding wins over text still being typed.
        QString tagId = combo->property("bindCommitted").toString().trimmed();
        if (tagId.isEmpty())
            tagId = combo->currentText().trimmed();
        if (!tagId.isEmpty() && managerFrame)
            managerFrame->editTagById(tagId);
    });
    connect(buttons.at(2), &QToolButton::clicked, this, [this, combo] { createTagForBinding(combo); });
    return row;
}

// One row for both trends and recipes; kind decides which of the two the buttons edit or create.
// An empty id has nothing to edit, so the Edit button then does nothing.
QWidget *HmiScreenEditor::makeIdPickerRow(QComboBox *combo, const QString &kind, QWidget *parent)
{
    QList<QToolButton *> buttons;
    QWidget *row = comboWithButtons(combo, parent, {{kEditIcon, tr("Edit")}, {kNewIcon, tr("New")}}, &buttons);
    const bool trend = kind == QLatin1String("trend");
    connect(buttons.at(0), &QToolButton::clicked, this, [this, combo, trend] {
        const QString id = combo->currentText().trimmed();
        if (id.isEmpty() || !managerFrame)
            return;
        if (trend)
            managerFrame->editTrendById(id);
        else
            managerFrame->editRecipeById(id);
    });
    connect(buttons.at(1), &QToolButton::clicked, this,
            [this, combo = QPointer<QComboBox>(combo), kind] { createTrendOrRecipe(combo, kind); });
    return row;
}

// Finds an editor by name at the time it is needed, since a dialog may have led to another tree in
// the meantime. Parked trees remain children of the host with fields of the same names, so the
// shown tree is searched first. An empty name gives the fallback, which is how the pickers write
// into a dialog's own cell.
QWidget *HmiScreenEditor::locateField(const QString &name, QWidget *fallback) const
{
    if (!name.isEmpty() && propertyHost) {
        if (QTreeWidget *tree = shownPropertyTree()) {
            if (auto *found = tree->findChild<QWidget *>(name))
                return found;
        }
        if (auto *found = propertyHost->findChild<QWidget *>(name))
            return found;
    }
    return fallback;
}

// ---------------------------------------------------------------- apply

void HmiScreenEditor::applyPropertyTree()
{
    // A pending tree shows the document as it is: nothing to apply.
    if (syncing || previewOn || !propertyHost || propertyTreePending)
        return;
    // Null when the call does not come from a signal; the menu check then lets it pass.
    auto *row = qobject_cast<QWidget *>(sender());
    if (menuOpenOverTheFocusOf(row)) {
        // A line row tells its end once, here at the menu's opening: its own focus-out off the menu finishes it.
        if (qobject_cast<QLineEdit *>(row) && rowUnderMenu != row) {
            rowUnderMenu = row;
            row->installEventFilter(this);
        }
        return;
    }
    QWidget *root = shownPropertyTree();
    applyTreeTo(root ? root : propertyHost, canvas ? canvas->selectedIds() : QStringList(), true);
}

// Reads the tree into plain values that no longer depend on widgets. The values are used for two
// things: as the input of HmiPropertyEdits, and compared as a whole with an earlier reading to see
// if something changed. That works because the same tree yields its editors in the same order.
HmiPropertyValues HmiScreenEditor::propertyValues(QWidget *root) const
{
    HmiPropertyValues values;
    for (const QSpinBox *spin : root->findChildren<QSpinBox *>())
        values.numbers.append({spin->objectName(), spin->value()});
    for (const QDoubleSpinBox *spin : root->findChildren<QDoubleSpinBox *>())
        values.decimals.append({spin->objectName(), spin->value()});
    for (const QLineEdit *edit : root->findChildren<QLineEdit *>()) {
        // A combo box's and a spin box's own line edits are read through them.
        QWidget *owner = edit->parentWidget();
        if (!qobject_cast<QComboBox *>(owner) && !qobject_cast<QAbstractSpinBox *>(owner))
            values.lines.append({edit->objectName(), hmiColorEditValue(edit)});
    }
    for (const QPlainTextEdit *edit : root->findChildren<QPlainTextEdit *>())
        values.texts.append({edit->objectName(), edit->toPlainText()});
    for (const QComboBox *combo : root->findChildren<QComboBox *>()) {
        values.choices.append(
            {combo->objectName(), combo->currentText(), combo->currentData(), combo->currentIndex(), comboVariable(combo)});
    }
    return values;
}

// Writes the tree's values to the screen (empty selection) or to one element, commits the step and
// brings the canvas, the outline and the tree in line with the result. reselect is false for an
// edit saved while the selection is already changing; the canvas selection and the rows are then
// left alone.
void HmiScreenEditor::applyTreeTo(QWidget *root, const QStringList &selection, bool reselect)
{
    if (selection.size() > 1 || retired || applyingTree)
        return;
    // Message boxes and canvas updates below can take the focus from a row, which reports another
    // finished edit. The flag makes that inner call return, and the rollback clears it on each way
    // out.
    const QScopedValueRollback<bool> applying(applyingTree, true);
    const AtWork working(&ownCode);
    const HmiPropertyValues values = propertyValues(root);
    // Leaving a row as it showed the document is no edit, though the tree's apply writes every row.
    if (root == shownPropertyTree() && values == shownTreeValues)
        return;
    // Checked before a byte is built into the document, so a text that is too long leaves the
    // document as it was.
    const QString oversized = hmiOversizedPropertyText(values);
    if (!oversized.isEmpty()) {
        ModernMessageBox::warning(this, QStringLiteral("HMI"),
                                  tr("Not changed: %1 is past the %2 bytes the panel reads of one screen's file.")
                                      .arg(oversized)
                                      .arg(Hmi::kMaxPackJsonBytes),
                                  QMessageBox::Ok);
        // Put off until the event loop runs again, as the row being rebuilt may be the one whose
        // signal is being handled.
        QTimer::singleShot(0, this, [this] { rebuildPropertyTree(); });
        return;
    }
    HmiPropertyEdits edits(document);
    if (selection.isEmpty()) {
        if (managerFrame)
            edits.setDeviceSize(managerFrame->store.runtime().screenSize());
        // applyToScreen has changed the document already; the state it found is passed on as the
        // base of the step. If the commit is refused, the rows go back to what the document holds.
        if (commitEdit(edits.applyToScreen(values).before, QString()))
            noteTreeShows(root);
        else if (reselect)
            showHeldValues();
        // The canvas and the other views are redrawn after the editor's signal has returned, so a
        // redraw cannot replace the tree under its sender.
        QTimer::singleShot(0, this, [this] {
            rebuildCanvas();
            if (managerFrame)
                managerFrame->refreshAllViews();
        });
        return;
    }
    // A refused id is taken back without a message.
    HmiPropertyApplied applied = edits.applyToElement(selection.first(), values);
    // The element is gone, so there is nothing to commit or refresh.
    if (!applied.written)
        return;
    const bool committed = commitEdit(applied.before, QString());
    // The text has been handled, so the next rebuild must not find it pending in the focused row
    // and apply it again.
    for (QLineEdit *edit : root->findChildren<QLineEdit *>())
        edit->setModified(false);
    const HmiElement &copy = applied.element;
    // A refused change left the element under the id it had.
    const QString shownId = committed ? copy.id : applied.oldId;
    const bool wasSyncing = syncing;
    syncing = true;
    const HmiElement *current = document.elementById(shownId);
    // The canvas still knows the element by its old id, so that id names the item to update. If it
    // cannot update the single item, the whole canvas is rebuilt. syncing is set here because
    // selecting and redrawing may touch the rows.
    if (!canvas->syncElement(applied.oldId, current ? *current : copy))
        canvas->rebuild();
    if (reselect)
        canvas->selectIds({shownId});
    if (applied.outlineChanged)
        refreshOutline();
    // Keeps the tree's target valid after a rename, as a later pending edit looks the element up
    // by this id.
    if (!reselect)
        propertyTreeElementId = shownId;
    // A binding the apply made itself (a toggle button's state) shows in its row at once.
    if (current) {
        // Only rows that are still empty are filled, so a variable the user has chosen is not
        // replaced. The blocker keeps the fill from counting as an edit.
        for (const HmiBinding &binding : current->bindings) {
            auto *row = root->findChild<QComboBox *>(QStringLiteral("bind_") + binding.prop);
            if (row && !binding.var.isEmpty() && comboVariable(row).isEmpty()) {
                const QSignalBlocker blocker(row);
                fillBindCombo(row, hmiFilterForBindProp(binding.prop, current->type), binding.var);
            }
        }
    }
    // The snapshot is renewed only if the rows agree with the document. After a refused value they
    // do not, and the old snapshot has to stay until showHeldValues has filled them again.
    const bool showsHeld = committed && applied.refused.isEmpty();
    if (showsHeld)
        noteTreeShows(root);
    syncing = wasSyncing;
    if (!showsHeld && reselect)
        showHeldValues();
    updateStatus();
}

void HmiScreenEditor::showHeldValues()
{
    // The rows of a refused edit show what the project holds, not what was typed: the text is not written again.
    if (QTreeWidget *tree = shownPropertyTree()) {
        // The rebuild starts with applyPendingEdit, which writes a focused field that is still
        // marked as modified; the refused text would go straight into a second apply.
        for (QLineEdit *edit : tree->findChildren<QLineEdit *>())
            edit->setModified(false);
    }
    rebuildPropertyTree();
}

void HmiScreenEditor::noteTreeShows(QWidget *root)
{
    // An edit of the tree's own keeps the tree: what it shows now is what the document holds.
    if (root == shownPropertyTree())
        shownTreeValues = propertyValues(root);
}

// Appends an action to the single selected element and shows its rows. The new action is a "write"
// on "click" with a null value, which its row shows as blank.
void HmiScreenEditor::addActionRow()
{
    if (previewOn || !canvas)
        return;
    // Saves what the rows hold before the rebuild, and before the element is looked up, because
    // the apply may rename it or change its actions. The limit of eight is then checked against
    // the current list.
    applyPropertyTree();
    const QStringList ids = canvas->selectedIds();
    HmiElement *element = ids.size() == 1 ? document.elementById(ids.first()) : nullptr;
    if (!element || element->actions.size() >= kMaxActions)
        return;
    // Has to be taken before the append: it is the state the step is committed against.
    const HmiDocument before = hmiEditBase(document);
    HmiAction action;
    action.event = QStringLiteral("click");
    action.cmd = QStringLiteral("write");
    action.value = QJsonValue(QJsonValue::Null);
    element->actions.append(action);
    commitEdit(before, QString());
    syncing = true;
    rebuildPropertyTree();
    syncing = false;
}

// Removes the last action in the list, whichever row has the focus. With none stored there is
// nothing to remove, even though the tree shows a placeholder row set.
void HmiScreenEditor::removeLastAction()
{
    if (previewOn || !canvas)
        return;
    const QStringList ids = canvas->selectedIds();
    HmiElement *element = ids.size() == 1 ? document.elementById(ids.first()) : nullptr;
    if (!element || element->actions.isEmpty())
        return;
    const HmiDocument before = hmiEditBase(document);
    element->actions.removeLast();
    commitEdit(before, QString());
    syncing = true;
    rebuildPropertyTree();
    syncing = false;
}

// Gives the variable a combo stands for, which may differ from its text. If the committed binding
// is a tag "T1" whose variable is "Tank.Level", the row shows "Tank.Level" and the result is "T1".
// If the text has been changed to something else, that text is returned, so a stale binding cannot
// win. An empty row means no variable.
QString HmiScreenEditor::comboVariable(const QComboBox *combo) const
{
    if (!combo)
        return QString();
    const QString text = combo->currentText().trimmed();
    if (text.isEmpty())
        return QString();
    const QString committed = combo->property("bindCommitted").toString().trimmed();
    if (committed.isEmpty() || text == committed)
        return text;
    if (managerFrame && managerFrame->tagVarName(committed) == text)
        return committed;
    return text;
}

// ---------------------------------------------------------------- variables

QStringList HmiScreenEditor::bindableVarNames() const
{
    if (managerFrame)
        return managerFrame->bindableVarNames();
    QStringList names;
    if (auto *plc = qobject_cast<PLC_Project *>(ownerPlc())) {
        for (const QString &name : plc->globalVarNames()) {
            if (!name.startsWith(QLatin1String("SM")) && !name.startsWith(QLatin1String("SD")))
                names.append(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The names a variable row offers, limited to types that fit the filter. PLC variables come first
// and tags after them. Names are compared without case and the first spelling is kept: after
// "Tank.Level" a tag on "tank.level" adds nothing.
QStringList HmiScreenEditor::bindableVarNamesFor(HmiVarTypeFilter filter) const
{
    QStringList names;
    QSet<QString> taken;
    auto take = [&](const QString &raw, const QString &type) {
        const QString name = raw.trimmed();
        // A name is marked as taken only after its type has passed, so an entry of the wrong type
        // does not hide a later one of the same name that fits.
        if (name.isEmpty() || taken.contains(name.toLower()) || !hmiVarTypeMatchesFilter(type, filter))
            return;
        taken.insert(name.toLower());
        names.append(name);
    };
    if (managerFrame) {
        // At most 4000 PLC entries are asked for, and those without an address are skipped. Tags
        // are added whatever that limit cut off.
        for (const HmiPlcPathInfo &entry : managerFrame->plcVariableEntries(4000)) {
            if (!entry.address.isEmpty())
                take(entry.path, entry.tagType);
        }
        for (const HmiTag &tag : managerFrame->store.tags()) {
            if (!tag.id.isEmpty())
                take(managerFrame->tagVarName(tag.id), tag.type);
        }
        return names;
    }
    for (const QString &name : bindableVarNames())
        take(name, varTypeOf(name));
    return names;
}

// Asks the manager frame first and turns to the PLC project if it gives no type. The PLC type is
// translated to a tag type, the form the filters compare. An unknown name gives an empty text.
QString HmiScreenEditor::varTypeOf(const QString &name) const
{
    if (name.isEmpty())
        return QString();
    if (managerFrame) {
        const QString type = managerFrame->varTypeOf(name);
        if (!type.isEmpty())
            return type;
    }
    if (const PLC_Var *variable = HmiPlcPath::findVariable(qobject_cast<PLC_Project *>(ownerPlc()), name))
        return hmiPlcTypeToTagType(variable->typeKind());
    return QString();
}

// Turns the text of a variable row into a binding. bindVariableText may ask the user and yields
// the tag id to store. If it fails, the row returns to the committed variable; otherwise the row
// shows the tag's variable, keeps the id in "bindCommitted", and the tree is applied.
void HmiScreenEditor::commitBindingText(QComboBox *combo)
{
    // A question takes the focus from the row, which reports a finished edit and would start a
    // second commit of the same text. bindPromptBusy stops that and therefore has to be cleared on
    // each way out below.
    if (!combo || !managerFrame || bindPromptBusy || retired || menuOpenOverTheFocusOf(combo))
        return;
    const AtWork working(&ownCode);
    bindPromptBusy = true;
    const QString committed = combo->property("bindCommitted").toString();
    const QString need = combo->property("bindNeed").toString();
    const QString text = combo->currentText();
    QString tagId;
    if (!managerFrame->bindVariableText(text, need, &tagId)) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentText(managerFrame ? managerFrame->tagVarName(committed) : committed);
        bindPromptBusy = false;
        return;
    }
    const QString shown = managerFrame->tagVarName(tagId);
    // Nothing changed: the same tag, and the text differs from its variable at most in case. The
    // row was only left, so no edit is made.
    if (tagId == committed && text.trimmed().compare(shown, Qt::CaseInsensitive) == 0) {
        bindPromptBusy = false;
        return;
    }
    {
        // Adding an entry and setting the text are not choices of the user, so the signals are
        // held back while the row is brought in line.
        const QSignalBlocker blocker(combo);
        if (!shown.isEmpty() && combo->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            combo->addItem(shown);
        combo->setCurrentText(shown);
    }
    // Set before the apply, because comboVariable compares the text with this property to decide
    // whether the tag id or the bare text is written.
    combo->setProperty("bindCommitted", tagId);
    applyPropertyTree();
    if (managerFrame)
        managerFrame->syncFromEditors();
    bindPromptBusy = false;
}

// The chosen path is put in the row as if it had been typed, and commitBindingText does the rest,
// with the same checks. A cancelled dialog gives an empty path and leaves the row alone.
void HmiScreenEditor::browseBindingVariable(QComboBox *combo)
{
    if (!combo || !managerFrame)
        return;
    const QString path = managerFrame->browsePlcVariable(combo->property("bindNeed").toString());
    if (path.isEmpty())
        return;
    if (combo->findText(path, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        combo->addItem(path);
    combo->setCurrentText(path);
    commitBindingText(combo);
}

// The new tag needs no check of its text, so its id goes straight into "bindCommitted" and the row
// is applied. The canvases are rebuilt because other open screens can use the tag too.
void HmiScreenEditor::createTagForBinding(QComboBox *combo)
{
    if (!combo || !managerFrame)
        return;
    const QString id = managerFrame->createTag(QString());
    if (id.isEmpty() || !managerFrame)
        return;
    const QString shown = managerFrame->tagVarName(id);
    if (combo->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        combo->addItem(shown);
    combo->setCurrentText(shown);
    combo->setProperty("bindCommitted", id);
    applyPropertyTree();
    if (managerFrame)
        managerFrame->rebuildEditorCanvases();
}

void HmiScreenEditor::createTrendOrRecipe(QComboBox *combo, const QString &kind)
{
    const AtWork working(&ownCode);
    if (!combo || !managerFrame)
        return;
    // createTrend and createRecipe may open a dialog; the guard tells afterwards whether the row
    // still exists.
    QPointer<QComboBox> guard(combo);
    const QString id = kind == QLatin1String("trend") ? managerFrame->createTrend(QString())
                                                      : managerFrame->createRecipe(QString());
    if (id.isEmpty() || !managerFrame)
        return;
    // The row may have gone while the dialog was open; the entry exists all the same.
    if (guard) {
        if (combo->findText(id, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            combo->addItem(id);
        // Setting the text already applies the tree if it differs from the old one. The call that
        // follows then finds the values equal to the snapshot and writes nothing; it matters where
        // the text did not change.
        combo->setCurrentText(id);
        applyPropertyTree();
    }
    // Every open screen editor lists and draws the new entry.
    if (managerFrame)
        managerFrame->rebuildEditorCanvases();
}

// As for trends and recipes, but the script combo keeps the id as item data and is not editable,
// so the new entry is looked up and selected by its data.
void HmiScreenEditor::createScriptForRow(QComboBox *combo)
{
    if (!combo || !managerFrame)
        return;
    QPointer<QComboBox> guard(combo);
    const QString id = managerFrame->createScript(QString());
    if (id.isEmpty() || !managerFrame)
        return;
    if (guard) {
        if (combo->findData(id) < 0)
            combo->addItem(id, id);
        combo->setCurrentIndex(combo->findData(id));
        applyPropertyTree();
    }
    if (managerFrame)
        managerFrame->rebuildEditorCanvases();
}

// ---------------------------------------------------------------- editors

void HmiScreenEditor::pickColor(QLineEdit *field)
{
    const AtWork working(&ownCode);
    if (!field)
        return;
    // Read before the dialog opens; afterwards the row is found again by this name.
    const QString name = field->objectName();
    // The field may hold a colour such as "#22C55E" or the name of a theme colour. What QColor
    // cannot read is asked of the theme, and a fixed blue is the start colour if that fails as
    // well.
    QColor initial(field->text().trimmed());
    if (!initial.isValid())
        initial = theme.color(field->text().trimmed(), QColor(QStringLiteral("#3B82F6")));
    if (!initial.isValid())
        initial = QColor(QStringLiteral("#3B82F6"));
    const QColor chosen = QColorDialog::getColor(initial, this, tr("Select color"));
    if (!chosen.isValid())
        return;
    auto *target = qobject_cast<QLineEdit *>(locateField(name, field));
    if (!target)
        return;
    // QColor::name gives "#rrggbb", so the row holds a fixed colour from here on, even if it named
    // a theme colour before. Setting the text does not repaint the swatch or emit editingFinished;
    // both are done by the lines below.
    target->setText(chosen.name());
    if (QWidget *owner = target->parentWidget())
        hmiSyncColorSwatch(owner->findChild<QLabel *>(QStringLiteral("swatch_") + name), chosen.name(), theme);
    applyPropertyTree();
}


// The common course of the list dialogs: take the field's text, let runDialog change it, put the
// result in the row and apply. If runDialog returns false, neither the field nor the document
// changes. defaultName is used for a field that has no name.
void HmiScreenEditor::editListField(QLineEdit *field, const QString &defaultName,
                                    const std::function<bool(QString *)> &runDialog)
{
    const AtWork working(&ownCode);
    if (!field)
        return;
    const QString name = field->objectName().isEmpty() ? defaultName : field->objectName();
    QString text = field->text();
    if (!runDialog(&text))
        return;
    if (auto *target = qobject_cast<QLineEdit *>(locateField(name, field)))
        target->setText(text);
    applyPropertyTree();
}

void HmiScreenEditor::editStateTable(QLineEdit *field)
{
    // The pickers write into the dialog's own cell; the tree stays as it is until the dialog is accepted.
    const auto quietly = [this](void (HmiScreenEditor::*pick)(QLineEdit *)) {
        return [this, pick](QLineEdit *cell) {
            const bool wasSyncing = syncing;
            syncing = true;
            (this->*pick)(cell);
            syncing = wasSyncing;
        };
    };
    HmiImagePickContext images;
    images.browse = quietly(&HmiScreenEditor::browseImageFile);
    images.project = quietly(&HmiScreenEditor::pickProjectImage);
    editListField(field, QStringLiteral("prop_states"),
                  [this, &images](QString *text) { return hmiEditStateTableDialog(this, text, theme, images); });
}

void HmiScreenEditor::editColorRanges(QLineEdit *field)
{
    editListField(field, QStringLiteral("prop_ranges"),
                  [this](QString *text) { return hmiEditColorRangesDialog(this, text, theme); });
}

// Edits the points of a shape, and for a polygon also whether it is regular and its number of
// sides. Those two have rows of their own, so three rows are updated and applied, and what the
// rows did not carry into the document is written directly afterwards.
void HmiScreenEditor::editPoints(QLineEdit *field)
{
    const AtWork working(&ownCode);
    if (!field)
        return;
    const QString name = field->objectName().isEmpty() ? QStringLiteral("prop_points") : field->objectName();
    HmiNormPointsEdit edit;
    edit.points = field->text();
    // Start values for the case that no single element is selected; the lines below replace them
    // with the element's own. An element of 200 by 100 gives an aspect of 2, while one with no
    // width or height keeps 1.6.
    edit.aspect = 1.6;
    edit.regular = false;
    edit.sides = 6;
    const QStringList ids = canvas ? canvas->selectedIds() : QStringList();
    const HmiElement *element = ids.size() == 1 ? document.elementById(ids.first()) : nullptr;
    bool polygon = false;
    if (element) {
        edit.kind = element->type;
        polygon = element->type.compare(QLatin1String("Polygon"), Qt::CaseInsensitive) == 0;
        if (element->w > 0 && element->h > 0)
            edit.aspect = double(element->w) / element->h;
        edit.regular = element->propString(QStringLiteral("regular"), QStringLiteral("true"))
                           .compare(QLatin1String("true"), Qt::CaseInsensitive)
                       == 0;
        // A polygon needs three corners, so a stored 2 is opened as 3. A missing number counts as
        // 6.
        edit.sides = qMax(3, int(element->propNumber(QStringLiteral("sides"), 6)));
    }
    if (!hmiEditNormPointsDialog(this, &edit))
        return;
    if (QLineEdit *target = qobject_cast<QLineEdit *>(locateField(name, field)))
        target->setText(edit.points);
    const QString regularText = edit.regular ? QStringLiteral("true") : QStringLiteral("false");
    if (polygon) {
        if (auto *regular = qobject_cast<QComboBox *>(locateField(QStringLiteral("prope_regular"), nullptr))) {
            const int index = regular->findData(regularText);
            if (index >= 0)
                regular->setCurrentIndex(index);
            else
                regular->setCurrentText(regularText);
        }
        // setValue does not emit editingFinished, so the number of sides waits for the apply
        // below.
        if (auto *sides = qobject_cast<QSpinBox *>(locateField(QStringLiteral("propn_sides"), nullptr)))
            sides->setValue(edit.sides);
    }
    applyPropertyTree();
    // Looked up again, since the dialog and the apply may have changed the document. ids holds
    // exactly one id whenever polygon is true.
    HmiElement *current = polygon ? document.elementById(ids.first()) : nullptr;
    if (!current)
        return;
    // If the apply has stored the three values as they are in the dialog, there is nothing left to
    // do, and a second step with no change is avoided.
    if (current->propString(QStringLiteral("regular")) == regularText
        && QString::number(int(current->propNumber(QStringLiteral("sides"), 6))) == QString::number(edit.sides)
        && current->propString(QStringLiteral("points")) == edit.points)
        return;
    const HmiDocument before = hmiEditBase(document);
    current->props.insert(QStringLiteral("regular"), regularText);
    current->props.insert(QStringLiteral("sides"), QString::number(edit.sides));
    current->props.insert(QStringLiteral("points"), edit.points);
    commitEdit(before, tr("Edit points"));
    rebuildCanvas();
    canvas->selectIds(ids);
}

// Edits the series and the colours of a chart in one dialog. The series has a row and goes through
// the normal apply, while the colours of a Chart have none, so they are compared with the element
// afterwards and written in a step of their own where they differ.
void HmiScreenEditor::editChartSeries(QLineEdit *field)
{
    const AtWork working(&ownCode);
    if (!field)
        return;
    const QStringList ids = canvas ? canvas->selectedIds() : QStringList();
    const QString id = ids.size() == 1 ? ids.first() : QString();
    QString colors;
    // The colours come from a row if there is one, then from the element, then from the default
    // list, so the dialog does not start without colours.
    if (auto *colorField = qobject_cast<QLineEdit *>(locateField(QStringLiteral("prop_colors"), nullptr)))
        colors = colorField->text();
    if (colors.isEmpty() && !id.isEmpty()) {
        if (const HmiElement *element = document.elementById(id))
            colors = element->propString(QStringLiteral("colors"), QStringLiteral("primary,warning,danger"));
    }
    if (colors.isEmpty())
        colors = QStringLiteral("primary,warning,danger");
    HmiChartSeriesEdit edit;
    edit.series = field->text();
    edit.colors = colors;
    HmiVarBindContext context;
    context.variableNames = bindableVarNamesFor(hmiFilterForBindProp(QStringLiteral("value")));
    bool tagCreated = false;
    if (managerFrame) {
        // The callbacks run while the dialog is open and hold the frame weakly, so they do nothing
        // if it is closed meanwhile.
        QPointer<HmiManagerFrame> frame = managerFrame;
        context.setUpCombo = [frame](QComboBox *combo) {
            if (frame)
                frame->attachVarCompleter(combo);
        };
        context.browse = [frame](const QString &need) { return frame ? frame->browsePlcVariable(need) : QString(); };
        context.edit = [frame](const QString &name) {
            if (frame)
                frame->editTagById(name);
        };
        // Refers to the local flag, so this callback must not outlive the dialog call below.
        context.create = [frame, &tagCreated]() {
            const QString created = frame ? frame->createTag(QString()) : QString();
            if (!created.isEmpty())
                tagCreated = true;
            return created;
        };
    }
    const bool accepted = hmiEditChartSeriesDialog(this, &edit, theme, context);
    // Done even if the dialog is cancelled: a tag made from within it exists in the project all
    // the same.
    if (tagCreated && managerFrame)
        managerFrame->rebuildEditorCanvases();
    if (!accepted)
        return;
    if (auto *target = qobject_cast<QLineEdit *>(locateField(QStringLiteral("prop_series"), field)))
        target->setText(edit.series);
    applyPropertyTree();
    HmiElement *element = document.elementById(id);
    if (!element)
        return;
    if (element->propString(QStringLiteral("series")) == edit.series
        && element->propString(QStringLiteral("colors")) == edit.colors)
        return;
    const HmiDocument before = hmiEditBase(document);
    element->props.insert(QStringLiteral("series"), edit.series);
    element->props.insert(QStringLiteral("colors"), edit.colors);
    // Copied before the commit, so that the canvas is updated from values that do not depend on
    // the pointer into the document.
    const HmiElement copy = *element;
    commitEdit(before, QString());
    syncing = true;
    if (!canvas->syncElement(copy.id, copy))
        canvas->rebuild();
    syncing = false;
}

// ---------------------------------------------------------------- pictures

QString HmiScreenEditor::imageKeyOf(const QLineEdit *field, bool *sceneMode) const
{
    const QString name = field ? field->objectName() : QString();
    const QString key = name.startsWith(QLatin1String("prop_")) ? name.mid(5) : QString();
    const QStringList selection = canvas ? canvas->selectedIds() : QStringList();
    const HmiElement *element = selection.size() == 1 ? document.elementById(selection.first()) : nullptr;
    *sceneMode = key == QLatin1String("src") && element
                 && element->type.compare(QLatin1String("Scene"), Qt::CaseInsensitive) == 0;
    return key;
}

// With one element selected and a known key, the path goes straight into the document as its own
// step. In other cases it goes into the field and through the apply. A dialog's cell has an empty
// key, so locateField falls back to the cell itself and the element stays untouched.
void HmiScreenEditor::writeImageProperty(QLineEdit *field, const QString &key, const QString &path)
{
    const QStringList selection = canvas ? canvas->selectedIds() : QStringList();
    const QString elementId = selection.size() == 1 ? selection.first() : QString();
    if (!elementId.isEmpty() && !key.isEmpty() && document.elementById(elementId)) {
        const HmiDocument before = hmiEditBase(document);
        document.elementById(elementId)->props.insert(key, path);
        commitEdit(before, QString());
        rebuildCanvas();
        return;
    }
    if (auto *target = qobject_cast<QLineEdit *>(locateField(key.isEmpty() ? QString() : QStringLiteral("prop_") + key, field)))
        target->setText(path);
    applyPropertyTree();
}

// Copies a file from disk into the project's resources and enters its new path in the row. The
// checks come before the write, so a refused file leaves nothing behind, and the row is changed
// only when the copy has succeeded.
void HmiScreenEditor::browseImageFile(QLineEdit *field)
{
    const AtWork working(&ownCode);
    if (!managerFrame || !field)
        return;
    bool scene = false;
    const QString key = imageKeyOf(field, &scene);
    const QString file = QFileDialog::getOpenFileName(this, scene ? tr("Select Scene SVG") : tr("Select image"), QString(),
                                                      scene ? tr("SVG (*.svg)") : tr("Images (*.png *.jpg *.jpeg *.bmp *.svg)"));
    if (file.isEmpty())
        return;
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = input.readAll();
    const QFileInfo info(file);
    const bool svg = info.suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0;
    if (scene && !svg) {
        ModernMessageBox::warning(this, QStringLiteral("HMI"), tr("Scene src must be an SVG file."), QMessageBox::Ok);
        return;
    }
    QString reason;
    // SVG content is examined both for scenes and for ordinary pictures, and the reason found is
    // shown to the user.
    if ((scene || svg) && !hmiSceneSvgIsSafe(bytes, &reason)) {
        ModernMessageBox::warning(this, QStringLiteral("HMI"), tr("This SVG is not allowed: %1").arg(reason),
                                  QMessageBox::Ok);
        return;
    }
    // Spaces become underscores: "pump 1.svg" is proposed as "resources/pump_1.svg", or as
    // "resources/scenes/pump_1.svg" for a scene. freePath decides the path that is used, and an
    // empty one ends the import.
    const QString name = info.fileName().replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString path =
        HmiPictureCommands(managerFrame->store).freePath((scene ? QStringLiteral("resources/scenes/") : QStringLiteral("resources/")) + name);
    if (path.isEmpty() || !managerFrame->writeResourceFile(path, bytes))
        return;
    managerFrame->refreshResourcesPage();
    if (auto *target = qobject_cast<QLineEdit *>(locateField(field->objectName(), field)))
        target->setText(path);
    applyPropertyTree();
}

// Chooses a picture that is in the project already, so nothing is copied. A Scene gets the picker
// for SVG scenes. An empty answer means the choice was cancelled.
void HmiScreenEditor::pickProjectImage(QLineEdit *field)
{
    const AtWork working(&ownCode);
    if (!managerFrame || !field)
        return;
    bool scene = false;
    const QString key = imageKeyOf(field, &scene);
    const QString current = field->text().trimmed();
    const QString chosen = scene ? managerFrame->pickSceneSvg(this, current) : managerFrame->pickResource(this, current);
    if (!chosen.isEmpty())
        writeImageProperty(field, key, chosen);
}

// Edits the drivers of a scene with the dialog, which is given the SVG named in the "src" row and
// the names of the variables. The bytes are loaded only if a source is set and there is a resource
// cache; without them the dialog opens on the driver text alone.
void HmiScreenEditor::editSceneDrivers(QPlainTextEdit *field)
{
    if (!field)
        return;
    HmiSceneDriversEditContext context;
    if (auto *src = qobject_cast<QLineEdit *>(locateField(QStringLiteral("prop_src"), nullptr)))
        context.src = src->text().trimmed();
    if (!context.src.isEmpty() && resourceCache)
        context.svg = hmiLoadAssetBytes(resourceCache, context.src);
    context.variableNames = bindableVarNames();
    QString text = field->toPlainText();
    if (!hmiEditSceneDriversDialog(this, &text, context))
        return;
    // Setting the text of a QPlainTextEdit does not finish an edit by itself, so the tree is
    // applied explicitly; propertyValues then reads the new text among the multi-line fields.
    field->setPlainText(text);
    applyPropertyTree();
}
