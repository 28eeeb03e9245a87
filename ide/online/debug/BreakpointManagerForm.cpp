#include "BreakpointManagerForm.h"

#include "BreakpointEventHandler.h"

#include <foundation/widgets/ModernMessageBox.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>
#include <set>

namespace {

const char *const kEnabledIcon = ":/ambrel/images/icon16X16/breakpoint_en.png";
const char *const kDisabledIcon = ":/ambrel/images/icon16X16/breakpoint_disable.png";

QPushButton *iconButton(const char *icon, const QString &tip)
{
    auto *button = new QPushButton;
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setToolTip(tip);
    return button;
}

// Digits only, up to 2147483647: QIntValidator lets a sign and a too large
// number through while they are typed.
class StepValidator : public QIntValidator
{
public:
    explicit StepValidator(QObject *parent) : QIntValidator(0, 2147483647, parent) {}
    State validate(QString &input, int &pos) const override
    {
        for (const QChar c : input) {
            if (!c.isDigit())
                return Invalid;
        }
        if (!input.isEmpty() && input.toLongLong() > 2147483647LL)
            return Invalid;
        return QIntValidator::validate(input, pos);
    }
};

QString plcFromRows(const QTreeWidgetItem *group)
{
    for (int i = 0; group && i < group->childCount(); ++i) {
        const QString name = group->child(i)->data(0, BreakpointManagerForm::PlcNameRole).toString();
        if (!name.isEmpty())
            return name;
    }
    return QString();
}

} // namespace

BreakpointManagerForm::BreakpointManagerForm(QWidget *parent) : QDockWidget(tr("Breakpoint Manager"), parent)
{
    static const bool resources = [] {
        Q_INIT_RESOURCE(ide_online_debug);
        return true;
    }();
    (void)resources;
    BreakpointEntry::registerMetaTypes();
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    auto *tools = new QHBoxLayout;
    tools->setSpacing(0);
    m_enableAllButton = iconButton(":/ambrel/images/icon16X16/breakpoints_en.png", tr("Enable All Breakpoints"));
    m_disableAllButton =
        iconButton(":/ambrel/images/icon16X16/breakpoints_disable.png", tr("Disable All Breakpoints"));
    m_gotoButton = iconButton(":/ambrel/images/icon16X16/goto.png", tr("Go to Line"));
    m_removeSelectedButton = iconButton(":/ambrel/images/icon16X16/del.png", tr("Remove Selected"));
    m_removeAllButton = iconButton(":/ambrel/images/icon16X16/delall.png", tr("Remove All"));
    for (QPushButton *button :
         {m_enableAllButton, m_disableAllButton, m_gotoButton, m_removeSelectedButton, m_removeAllButton})
        tools->addWidget(button);
    tools->addSpacing(8);
    tools->addWidget(new QLabel(tr("Step:")));
    m_stepEdit = new QLineEdit;
    m_stepEdit->setPlaceholderText(tr("Global IL step"));
    m_stepEdit->setValidator(new StepValidator(m_stepEdit));
    m_stepEdit->setMaximumWidth(120);
    tools->addWidget(m_stepEdit);
    m_gotoStepButton = new QPushButton(tr("Go to Step"));
    m_gotoStepButton->setToolTip(tr("Locate source line by global IL step"));
    tools->addWidget(m_gotoStepButton);
    tools->addStretch();
    layout->addLayout(tools);

    m_tree = new QTreeWidget;
    m_tree->setColumnCount(4);
    m_tree->setHeaderLabels({tr("Path"), tr("Line"), tr("Condition"), tr("Hit Count")});
    m_tree->setColumnWidth(0, 100);
    m_tree->setColumnWidth(1, 400);
    m_tree->setColumnWidth(2, 200);
    m_tree->header()->setStretchLastSection(true);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setStyleSheet(QStringLiteral(
        "QTreeWidget::item { height: 24px; border-right: 1px solid black; border-bottom: 1px solid black; }"
        "QTreeWidget::item:selected { color: black; background-color: #E0E0E0; }"
        "QHeaderView::section { background-color: rgb(80, 80, 80); color: white; border-left: none;"
        " border-right: none; }"));
    layout->addWidget(m_tree, 1);
    setWidget(content);

    connect(m_gotoButton, &QPushButton::clicked, this, &BreakpointManagerForm::onGotoRequested);
    connect(m_gotoStepButton, &QPushButton::clicked, this, &BreakpointManagerForm::onGotoStepRequested);
    connect(m_stepEdit, &QLineEdit::returnPressed, this, &BreakpointManagerForm::onGotoStepRequested);
    connect(m_removeSelectedButton, &QPushButton::clicked, this, &BreakpointManagerForm::onDeleteSelected);
    connect(m_removeAllButton, &QPushButton::clicked, this, &BreakpointManagerForm::onDeleteAllRequested);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &BreakpointManagerForm::onSelectionChanged);
    connect(m_enableAllButton, &QPushButton::clicked, this, &BreakpointManagerForm::onEnableAllRequested);
    connect(m_disableAllButton, &QPushButton::clicked, this, &BreakpointManagerForm::onDisableAllRequested);
    connect(m_tree, &QTreeWidget::itemChanged, this, &BreakpointManagerForm::onItemChanged);
    connect(BreakpointEventHandler::instance(), &BreakpointEventHandler::updateBreakpointList, this,
            &BreakpointManagerForm::onGlobalUpdateList);
    updateButtons();
}

void BreakpointManagerForm::setPlcSources(std::function<QString()> currentPlc,
                                          std::function<QStringList()> projectPlcs)
{
    m_currentPlc = std::move(currentPlc);
    m_projectPlcs = std::move(projectPlcs);
}

bool BreakpointManagerForm::isBreakpointRow(const QTreeWidgetItem *item)
{
    return item && item->parent();
}

void BreakpointManagerForm::updateButtons()
{
    const bool selected = !m_tree->selectedItems().isEmpty();
    m_gotoButton->setEnabled(selected);
    m_removeSelectedButton->setEnabled(selected);
    m_removeAllButton->setEnabled(m_tree->topLevelItemCount() > 0);
}

void BreakpointManagerForm::onGlobalUpdateList(const QString &key, const QList<BreakpointEntry> &list)
{
    if (!key.isEmpty())
        m_lastListKey = key;
    QTreeWidgetItem *group = nullptr;
    for (int i = 0; i < m_tree->topLevelItemCount() && !group; ++i) {
        if (m_tree->topLevelItem(i)->text(0) == key)
            group = m_tree->topLevelItem(i);
    }
    m_updating = true;
    if (!group) {
        group = new QTreeWidgetItem(m_tree, QStringList(key));
        group->setExpanded(true);
    }
    qDeleteAll(group->takeChildren());
    for (const BreakpointEntry &entry : list) {
        if (entry.id == -1)
            continue;
        auto *row = new QTreeWidgetItem(group);
        row->setText(0, entry.path);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, entry.enabled ? Qt::Checked : Qt::Unchecked);
        row->setIcon(0, QIcon(QString::fromLatin1(entry.enabled ? kEnabledIcon : kDisabledIcon)));
        row->setText(1, QString::number(entry.line));
        row->setText(2, entry.condition);
        row->setText(3, entry.hitCount >= 1 ? QString::number(entry.hitCount) : QString());
        row->setData(0, PathRole, entry.path);
        row->setData(0, LineRole, entry.line);
        row->setData(0, EnabledRole, entry.enabled);
        row->setData(0, ConditionRole, entry.condition);
        row->setData(0, HitCountRole, entry.hitCount);
        row->setData(0, PlcNameRole, entry.plcName);
        row->setData(0, IdRole, entry.id);
    }
    group->setExpanded(true);
    if (group->childCount() == 0)
        delete group;
    m_updating = false;
    updateButtons();
}

void BreakpointManagerForm::onGotoRequested()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!isBreakpointRow(item))
        return;
    const int id = item->data(0, IdRole).toInt();
    const QString plc = item->data(0, PlcNameRole).toString();
    if (id != -1 && !plc.isEmpty())
        emit BreakpointEventHandler::instance()->gotoBreakpoint(plc, id);
}

QString BreakpointManagerForm::plcOfPath(const QString &path) const
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        if (m_tree->topLevelItem(i)->text(0) == path) {
            const QString name = plcFromRows(m_tree->topLevelItem(i));
            if (!name.isEmpty())
                return name;
        }
    }
    // A frame's full path starts with its PLC's name.
    const QString first = path.section(QLatin1Char('/'), 0, 0, QString::SectionSkipEmpty);
    if (first.isEmpty())
        return QString();
    if (m_projectPlcs) {
        for (const QString &plc : m_projectPlcs()) {
            if (plc.compare(first, Qt::CaseInsensitive) == 0)
                return plc;
        }
        return QString();
    }
    return first;
}

QString BreakpointManagerForm::stepPlcName() const
{
    if (QTreeWidgetItem *item = m_tree->currentItem()) {
        if (isBreakpointRow(item) && !item->data(0, PlcNameRole).toString().isEmpty())
            return item->data(0, PlcNameRole).toString();
        if (!isBreakpointRow(item) && !item->text(0).isEmpty()) {
            const QString name = plcOfPath(item->text(0));
            if (!name.isEmpty())
                return name;
        }
    }
    if (m_tree->topLevelItemCount() == 1) {
        const QString name = plcOfPath(m_tree->topLevelItem(0)->text(0));
        if (!name.isEmpty())
            return name;
    }
    if (!m_lastListKey.isEmpty()) {
        const QString name = plcOfPath(m_lastListKey);
        if (!name.isEmpty())
            return name;
    }
    if (m_currentPlc) {
        const QString name = m_currentPlc();
        if (!name.isEmpty())
            return name;
    }
    if (m_projectPlcs) {
        const QStringList plcs = m_projectPlcs();
        if (plcs.size() == 1)
            return plcs.first();
    }
    return QString();
}

void BreakpointManagerForm::onGotoStepRequested()
{
    const QString text = m_stepEdit->text().trimmed();
    if (text.isEmpty()) {
        ModernMessageBox::information(this, tr("Go to Step"), tr("Please enter a step number."));
        return;
    }
    bool ok = false;
    const uint step = text.toUInt(&ok, 10);
    if (!ok) {
        ModernMessageBox::information(this, tr("Go to Step"), tr("Please enter a valid step number."));
        return;
    }
    const QString plc = stepPlcName();
    if (plc.isEmpty()) {
        ModernMessageBox::information(this, tr("Go to Step"), tr("No PLC is available."));
        return;
    }
    emit BreakpointEventHandler::instance()->gotoCodeByStep(plc, step);
}

void BreakpointManagerForm::onDeleteSelected()
{
    std::map<QString, std::set<int>> idsPerPlc;
    for (QTreeWidgetItem *item : m_tree->selectedItems()) {
        if (!isBreakpointRow(item))
            continue;
        const int id = item->data(0, IdRole).toInt();
        const QString plc = item->data(0, PlcNameRole).toString();
        if (id != -1 && !plc.isEmpty())
            idsPerPlc[plc].insert(id);
    }
    if (idsPerPlc.empty())
        return;
    // The managers answer at once and may rebuild the groups, so the rows are
    // found again by PLC and id rather than kept.
    for (const auto &pair : idsPerPlc)
        emit BreakpointEventHandler::instance()->removeSelectedBreakpoints(pair.first, pair.second);
    m_updating = true;
    for (int i = m_tree->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *group = m_tree->topLevelItem(i);
        bool lost = false;
        for (int j = group->childCount() - 1; j >= 0; --j) {
            const QTreeWidgetItem *row = group->child(j);
            const auto ids = idsPerPlc.find(row->data(0, PlcNameRole).toString());
            if (ids != idsPerPlc.end() && ids->second.count(row->data(0, IdRole).toInt())) {
                delete group->takeChild(j);
                lost = true;
            }
        }
        if (lost && group->childCount() == 0)
            delete group;
    }
    m_updating = false;
    updateButtons();
}

void BreakpointManagerForm::onDeleteAllRequested()
{
    m_updating = true;
    m_tree->clear();
    m_updating = false;
    updateButtons();
    emit BreakpointEventHandler::instance()->removeAllBreakpoints(QString());
}

void BreakpointManagerForm::setAllChecked(bool on)
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *group = m_tree->topLevelItem(i);
        for (int j = 0; j < group->childCount(); ++j) {
            QTreeWidgetItem *row = group->child(j);
            row->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
            row->setData(0, EnabledRole, on);
            row->setIcon(0, QIcon(QString::fromLatin1(on ? kEnabledIcon : kDisabledIcon)));
        }
    }
}

void BreakpointManagerForm::onEnableAllRequested()
{
    setAllChecked(true);
    emit BreakpointEventHandler::instance()->enableAllBreakpoints(QString());
}

void BreakpointManagerForm::onDisableAllRequested()
{
    setAllChecked(false);
    emit BreakpointEventHandler::instance()->disableAllBreakpoints(QString());
}

void BreakpointManagerForm::onItemChanged(QTreeWidgetItem *item, int column)
{
    if (m_updating || column != 0 || !isBreakpointRow(item))
        return;
    const bool on = item->checkState(0) == Qt::Checked;
    const int id = item->data(0, IdRole).toInt();
    const QString plc = item->data(0, PlcNameRole).toString();
    if (on == item->data(0, EnabledRole).toBool() || id == -1 || plc.isEmpty())
        return;
    const bool blocked = m_tree->blockSignals(true);
    item->setData(0, EnabledRole, on);
    item->setIcon(0, QIcon(QString::fromLatin1(on ? kEnabledIcon : kDisabledIcon)));
    m_tree->blockSignals(blocked);
    emit BreakpointEventHandler::instance()->changeEnabledSelectedBreakpoints(plc, {id}, on);
}

void BreakpointManagerForm::onSelectionChanged()
{
    if (m_updating)
        return;
    std::map<QString, std::set<int>> enabled;
    std::map<QString, std::set<int>> disabled;
    for (QTreeWidgetItem *item : m_tree->selectedItems()) {
        if (!isBreakpointRow(item))
            continue;
        const int id = item->data(0, IdRole).toInt();
        const QString plc = item->data(0, PlcNameRole).toString();
        if (id == -1 || plc.isEmpty())
            continue;
        const bool on = item->checkState(0) == Qt::Checked;
        const bool blocked = m_tree->blockSignals(true);
        item->setData(0, EnabledRole, on);
        item->setIcon(0, QIcon(QString::fromLatin1(on ? kEnabledIcon : kDisabledIcon)));
        m_tree->blockSignals(blocked);
        (on ? enabled : disabled)[plc].insert(id);
    }
    for (const auto &pair : enabled)
        emit BreakpointEventHandler::instance()->changeEnabledSelectedBreakpoints(pair.first, pair.second, true);
    for (const auto &pair : disabled)
        emit BreakpointEventHandler::instance()->changeEnabledSelectedBreakpoints(pair.first, pair.second, false);
    updateButtons();
}
