/*
 * Builds a tree of PLC rows holding global variables and POU rows, the latter grouped by variable
 * class, and hides whatever the four filters exclude. Callers fill it through addPouVariables(),
 * setRequiredType() and setHomePlc(), each of which ends in applyFilter(). The combo box slots
 * store the new filter text and take the same path. choose() is the single way to a result: it
 * compares the row's type with the required one, records the name and closes the dialog, after
 * which resultText() gives the operand.
 */
#include "allVarShowDialog.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Column 0 holds further data: Qt::UserRole the owning PLC, the next role the variable, then the
// row type, and on class groups the variable class.
const int typeRole = Qt::UserRole + 2;
const int classRole = Qt::UserRole + 3;

// A row without this role reads as 0, which is PlcItem, so each new kind of row has to set its
// type.
int itemType(const QTreeWidgetItem *item) { return item->data(0, typeRole).toInt(); }

QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Maps a variable's kind to its class; kinds 1 and 7 both count as output. The result indexes the
// five-element arrays in addPouVariables(), and -1 marks kinds that get no row there.
int classOfKind(qint32 kind)
{
    switch (kind) {
    case 0:
        return allVarShowDialog::InputClass;
    case 1:
    case 7:
        return allVarShowDialog::OutputClass;
    case 2:
        return allVarShowDialog::InOutClass;
    case 3:
        return allVarShowDialog::StaticClass;
    case 4:
        return allVarShowDialog::TempClass;
    default:
        return -1;
    }
}
} // namespace

// Fills the combo boxes before the slots are connected, so that no filter runs over a half-built
// tree; the first pass is the explicit applyFilter() at the end.
allVarShowDialog::allVarShowDialog(ProjectMag *project, QWidget *parent)
    : QDialog(parent)
{
    qRegisterMetaType<PLC_VAR_PTR>("PLC_VAR_PTR");
    qRegisterMetaType<ItemType>("ItemType");
    qRegisterMetaType<VarAttribute>("VarAttribute");
    setObjectName(QStringLiteral("allVarShowDialog"));
    resize(898, 621);
    auto *top = new QVBoxLayout(this);
    top->setObjectName(QStringLiteral("verticalLayout"));
    auto *filters = new QHBoxLayout;
    filters->setObjectName(QStringLiteral("horizontalLayout"));
    comboBoxPLClist = new QComboBox(this);
    comboBoxPLClist->setObjectName(QStringLiteral("comboBoxPLClist"));
    comboBox_FB = new QComboBox(this);
    comboBox_FB->setObjectName(QStringLiteral("comboBox_FB"));
    comboBox_Property = new QComboBox(this);
    comboBox_Property->setObjectName(QStringLiteral("comboBox_Property"));
    comboBox = new QComboBox(this);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    filters->addWidget(label("label_2", tr("PLC"), this));
    filters->addWidget(comboBoxPLClist);
    filters->addWidget(label("label_3", tr("FB/FC"), this));
    filters->addWidget(comboBox_FB);
    filters->addWidget(label("label_4", tr("Property"), this));
    filters->addWidget(comboBox_Property);
    filters->addWidget(label("label", tr("Type :"), this));
    filters->addWidget(comboBox);
    filters->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    top->addLayout(filters);
    treeWidget = new QTreeWidget(this);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setColumnCount(4);
    treeWidget->setHeaderLabels({tr("Name"), tr("Lable"), tr("Type"), tr("Comment")});
    treeWidget->setStyleSheet(QStringLiteral(
        "QTreeWidget::item{height:24px; border-right:1px solid black; border-bottom:1px solid black;}"
        "QHeaderView::section{background-color:rgb(80,80,80); color:white; border-left:none; border-right:none;}"
        "QTreeWidget::item:selected{color:black; background-color:#E0E0E0; border-right:1px solid black;"
        " border-bottom:1px solid black;}"));
    treeWidget->setColumnWidth(0, 260);
    treeWidget->setColumnWidth(1, 160);
    treeWidget->setColumnWidth(2, 160);
    top->addWidget(treeWidget);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &allVarShowDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttonBox);
    setWindowTitle(tr("Variable list"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/SET_VAR.png")));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);

    comboBox->addItem(tr("All"));
    // The map is ordered by id, so the loop can stop after the last built-in one.
    const QMap<qint32, PLC_DataType> types = typeTable().entries();
    QMap<qint32, PLC_DataType> byKind;
    for (auto it = types.cbegin(); it != types.cend() && it.key() <= TypeTable::LastBuiltInId; ++it) {
        const qint32 kind = it.value().kind();
        // Keeps one type per kind, the one with the lowest id. If ids 5 and 9 had the same kind,
        // only the type with id 5 would be offered.
        if (kind != PLC_TypeKind::Const && kind != PLC_TypeKind::Wildcard && kind != PLC_TypeKind::Invalid
            && !byKind.contains(kind))
            byKind.insert(kind, it.value());
    }
    // The kind goes along as item data, but filtering works on the displayed text.
    for (auto it = byKind.cbegin(); it != byKind.cend(); ++it)
        comboBox->addItem(it.value().toText(), it.key());

    comboBoxPLClist->addItem(tr("All"));
    if (project) {
        for (PLC_Project *plc : project->plcs) {
            auto *plcItem = new QTreeWidgetItem(treeWidget, {plc->name});
            plcItem->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(plc)));
            plcItem->setData(0, typeRole, int(PlcItem));
            for (const PLC_VAR_PTR &v : plc->globalVars) {
                // A global variable fills both name columns; local rows leave the second one
                // empty.
                auto *item = new QTreeWidgetItem(plcItem, {v->name(), v->name(), v->dataType().toText(), v->comment()});
                item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(plc)));
                item->setData(0, Qt::UserRole + 1, QVariant::fromValue(v));
                item->setData(0, typeRole, int(PlcVariableItem));
                item->setExpanded(true);
            }
            plcItem->setExpanded(true);
            // Lets addPouVariables() hang its POUs under the same PLC row instead of adding a
            // second one.
            m_plcItems.insert(plc->name, plcItem);
            comboBoxPLClist->addItem(plc->name);
        }
    }
    QMetaObject::connectSlotsByName(this);
    applyFilter();
}

allVarShowDialog::~allVarShowDialog() = default;

// Sets the type filter and also the type choose() insists on. The user may change the filter
// later; the required type stays.
void allVarShowDialog::setRequiredType(const QString &typeText)
{
    {
        // Blocked so that the slot does not filter on its own. If the combo box lacks the type, it
        // keeps its old entry while the filter still uses typeText.
        const QSignalBlocker block(comboBox);
        const int index = comboBox->findText(typeText);
        if (index >= 0)
            comboBox->setCurrentIndex(index);
    }
    m_typeFilter = typeText;
    m_requiredType = typeText;
    applyFilter();
}

// Adds one branch per POU and fills the POU and class combo boxes. With an empty map both stay
// empty, and their filters keep the defaults that let everything through.
void allVarShowDialog::addPouVariables(const QMap<QString, std::vector<PLC_VAR_PTR>> &pous)
{
    if (pous.isEmpty())
        return;
    {
        // The first item added to an empty combo box becomes current and would emit a change,
        // hence the blocker.
        const QSignalBlocker block(comboBox_FB);
        comboBox_FB->addItem(QStringLiteral("ALL"));
        for (auto it = pous.cbegin(); it != pous.cend(); ++it) {
            // First and last path part count, folders between are ignored: "PLC1/Motors/Main"
            // gives PLC "PLC1" and POU "Main".
            const QStringList parts = it.key().split(QLatin1Char('/'));
            const QString plcName = parts.first();
            const QString pouName = parts.last();
            QTreeWidgetItem *plcItem = m_plcItems.value(plcName);
            // A PLC name without a row yet gets one here, with no PLC pointer stored on it.
            if (!plcItem) {
                plcItem = new QTreeWidgetItem(treeWidget, {plcName});
                plcItem->setData(0, typeRole, int(PlcItem));
                plcItem->setExpanded(true);
                m_plcItems.insert(plcName, plcItem);
            }
            auto *pou = new QTreeWidgetItem(plcItem, {pouName});
            pou->setData(0, typeRole, int(PouItem));
            // Sorting into buckets first gives the groups a fixed order, input to temp, whatever
            // the order of the variables. Empty classes get no group.
            std::vector<PLC_VAR_PTR> classes[5];
            for (const PLC_VAR_PTR &v : it.value()) {
                const int c = classOfKind(v->kind());
                if (c >= 0)
                    classes[c].push_back(v);
            }
            const QString captions[5] = {tr("Local Input Variable"), tr("Local Output Variable"),
                                         tr("Local IO Variable"), tr("Local Static Variable"),
                                         tr("Local Temp Variable")};
            for (int c = 0; c < 5; ++c) {
                if (classes[c].empty())
                    continue;
                auto *group = new QTreeWidgetItem(pou, {captions[c]});
                group->setData(0, typeRole, int(ClassGroupItem));
                // applyFilter() reads this value back, so it must be stored as VarAttribute.
                group->setData(0, classRole, QVariant::fromValue(VarAttribute(c)));
                for (const PLC_VAR_PTR &v : classes[c]) {
                    auto *item = new QTreeWidgetItem(group, {v->name(), QString(), v->dataType().toText(), v->comment()});
                    item->setData(0, typeRole, int(LocalVariableItem));
                }
                group->setExpanded(true);
            }
            pou->setExpanded(true);
            comboBox_FB->addItem(pouName);
        }
    }
    m_pouFilter = QStringLiteral("ALL");
    {
        const QSignalBlocker block(comboBox_Property);
        comboBox_Property->addItems({tr("All"), tr("Input"), tr("Output"), tr("IO"), tr("Static"), tr("Temp")});
        comboBox_Property->setCurrentText(tr("All"));
    }
    m_classFilter = QStringLiteral("All");
    applyFilter();
}

// The home PLC is the initial PLC filter and also decides in resultText() whether a name needs a
// prefix. Changing the filter afterwards does not move the home PLC.
void allVarShowDialog::setHomePlc(const QString &plcName)
{
    {
        const QSignalBlocker block(comboBoxPLClist);
        comboBoxPLClist->setCurrentText(plcName);
    }
    m_plcFilter = plcName;
    m_homePlc = plcName;
    applyFilter();
}

// With home "PLC1", a variable Start of PLC1 gives "Start" and one of PLC2 gives "PLC2::Start". A
// local variable stays bare whatever the home PLC is, because m_resultPlc then holds the caption
// of its class group, not a PLC name.
QString allVarShowDialog::resultText() const
{
    if (m_resultPlc == m_homePlc || m_resultLocal)
        return m_resultName;
    return m_resultPlc + QStringLiteral("::") + m_resultName;
}

// Compares the exact text of the type column; an empty filter counts as "All".
bool allVarShowDialog::typeVisible(const QTreeWidgetItem *item) const
{
    return m_typeFilter == QLatin1String("All") || m_typeFilter.isEmpty() || m_typeFilter == item->text(2);
}

// Works from the leaves up: a group, POU or PLC row shows only if it matches its own filter and
// has something visible below it. So a type filter also removes the branches it leaves empty.
void allVarShowDialog::applyFilter()
{
    static const QMap<QString, int> classes{{"All", 255}, {"Input", 0}, {"Output", 1}, {"IO", 2}, {"Static", 3}, {"Temp", 4}};
    // 255 equals no class, so it never selects a group by number; "All" is tested separately
    // below.
    const int wantedClass = classes.value(m_classFilter, 255);
    for (int t = 0; t < treeWidget->topLevelItemCount(); ++t) {
        QTreeWidgetItem *plcItem = treeWidget->topLevelItem(t);
        if (itemType(plcItem) != PlcItem) {
            plcItem->setHidden(true);
            continue;
        }
        const bool plcMatches = m_plcFilter == QLatin1String("All") || m_plcFilter == plcItem->text(0);
        bool anyChild = false;
        for (int i = 0; i < plcItem->childCount(); ++i) {
            QTreeWidgetItem *child = plcItem->child(i);
            if (itemType(child) == PlcVariableItem) {
                child->setHidden(!(plcMatches && typeVisible(child)));
            } else if (itemType(child) == PouItem) {
                const bool pouMatches = m_pouFilter == QLatin1String("ALL") || m_pouFilter == child->text(0);
                bool anyGroup = false;
                for (int g = 0; g < child->childCount(); ++g) {
                    QTreeWidgetItem *group = child->child(g);
                    if (itemType(group) != ClassGroupItem) {
                        group->setHidden(true);
                        continue;
                    }
                    const bool classMatches = m_classFilter == QLatin1String("All")
                                              || group->data(0, classRole).value<VarAttribute>() == wantedClass;
                    bool anyVar = false;
                    for (int v = 0; v < group->childCount(); ++v) {
                        QTreeWidgetItem *var = group->child(v);
                        // Only the type is tested on the variable itself. PLC, POU and class act
                        // on the rows above, and hiding those hides the variable too.
                        const bool visible = itemType(var) == LocalVariableItem && typeVisible(var);
                        var->setHidden(!visible);
                        anyVar = anyVar || visible;
                    }
                    group->setHidden(!(classMatches && anyVar));
                    anyGroup = anyGroup || (classMatches && anyVar);
                }
                child->setHidden(!(plcMatches && pouMatches && anyGroup));
            } else {
                child->setHidden(true);
            }
            // isHidden() returns the flag just set on the child, not whether its parents are
            // visible.
            anyChild = anyChild || !child->isHidden();
        }
        plcItem->setHidden(!(plcMatches && anyChild));
    }
    treeWidget->viewport()->update();
}

// This slot and the next three share one pattern: store the text as filter, then refilter the
// whole tree.
void allVarShowDialog::on_comboBoxPLClist_currentTextChanged(const QString &text)
{
    m_plcFilter = text;
    applyFilter();
}

void allVarShowDialog::on_comboBox_FB_currentTextChanged(const QString &text)
{
    m_pouFilter = text;
    applyFilter();
}

void allVarShowDialog::on_comboBox_Property_currentTextChanged(const QString &text)
{
    m_classFilter = text;
    applyFilter();
}

// The index is ignored, since the filter compares type names.
void allVarShowDialog::on_comboBox_currentIndexChanged(int)
{
    m_typeFilter = comboBox->currentText();
    applyFilter();
}

// Ignores a missing item and the top-level PLC rows. The type is checked against m_requiredType,
// not the current filter, so widening the filter to "All" shows other types but does not make them
// selectable. On a mismatch the dialog stays open.
void allVarShowDialog::choose(QTreeWidgetItem *item)
{
    if (!item || !item->parent())
        return;
    if (item->text(2) != m_requiredType) {
        ModernMessageBox::critical(this, tr("Error"), tr("The selected variable type does not match"), QMessageBox::Ok);
        return;
    }
    // For a global variable the parent is its PLC row; for a local one it is the class group,
    // which is why m_resultLocal is recorded as well.
    m_resultPlc = item->parent()->text(0);
    m_resultName = item->text(0);
    m_resultLocal = itemType(item) == LocalVariableItem;
    // Calls the base class directly, as this class's accept() would lead back into choose()
    // without end.
    QDialog::accept();
}

// OK takes the current row through the same check as a double click.
void allVarShowDialog::accept() { choose(treeWidget->currentItem()); }

void allVarShowDialog::on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int) { choose(item); }
