#include "EipDevicePages.h"

#include <ferrule/dialogs/EipConnectionEditDialog.h>
#include <ferrule/model/EipConnectionOps.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/pages/EipIoMapping.h>

#include <foundation/widgets/ModernMessageBox.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <climits>
#include <memory>

namespace {

enum Column { Name, Rpi, Multiplier, O2tSize, O2tType, O2tPoint, T2oSize, T2oType, T2oPoint, ConfigSize, Path };
const int kNumberColumns[] = {Rpi, Multiplier, O2tSize, T2oSize, ConfigSize};

bool isNumberColumn(int column)
{
    for (int c : kNumberColumns)
        if (c == column)
            return true;
    return false;
}

bool unboundedMax(const EipEdsParam *p)
{
    const QString max = p->MaxValue.trimmed();
    return max == QLatin1String("2147483647") || max == QLatin1String("4294967295");
}

void setRangeRoles(QTreeWidgetItem *row, int column, const EipEdsParam *p)
{
    int min = 0, max = INT_MAX;
    if (p && !unboundedMax(p)) {
        bool ok = false;
        const int lo = p->MinValue.trimmed().toInt(&ok);
        min = ok ? lo : 0;
        const int hi = p->MaxValue.trimmed().toInt(&ok);
        max = ok ? qMax(min, hi) : INT_MAX;
    }
    row->setData(column, EipConnectionPage::RangeMinRole, min);
    row->setData(column, EipConnectionPage::RangeMaxRole, max);
}

QList<int> allowedConnectionTypes(quint32 threeBits)
{
    QList<int> codes;
    if (threeBits & 0x4)
        codes.append(1);
    if (threeBits & 0x2)
        codes.append(2);
    if (threeBits & 0x1)
        codes.append(0);
    return codes.isEmpty() ? QList<int>{1, 2, 0} : codes;
}

QString typeText(int code)
{
    return code == 1   ? EipConnectionPage::tr("Point to Point")
           : code == 2 ? EipConnectionPage::tr("Multicast")
                       : EipConnectionPage::tr("Null");
}

QComboBox *cellCombo(QTreeWidget *tree, QTreeWidgetItem *row, int column)
{
    return qobject_cast<QComboBox *>(tree->itemWidget(row, column));
}

} // namespace

QWidget *ConnectionsEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                               const QModelIndex &index) const
{
    const int column = index.column();
    if ((column == O2tSize || column == T2oSize) && index.data(EipConnectionPage::SizeLockedRole).toBool())
        return nullptr;
    if (!isNumberColumn(column))
        return nullptr;
    auto *box = new QSpinBox(parent);
    box->setFrame(false);
    const QVariant min = index.data(EipConnectionPage::RangeMinRole);
    const QVariant max = index.data(EipConnectionPage::RangeMaxRole);
    box->setRange(min.isValid() ? min.toInt() : 0, max.isValid() ? max.toInt() : 1000000);
    return box;
}

void ConnectionsEditDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QSpinBox *>(editor))
        box->setValue(index.data(Qt::EditRole).toInt());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void ConnectionsEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QSpinBox *>(editor)) {
        box->interpretText();
        model->setData(index, box->value(), Qt::EditRole);
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

EipConnectionPage::EipConnectionPage(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(8);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(splitter);

    auto *upper = new QWidget(splitter);
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    connectionList = new QTreeWidget(upper);
    connectionList->setObjectName(QStringLiteral("connectionList"));
    connectionList->setRootIsDecorated(false);
    connectionList->setAlternatingRowColors(true);
    connectionList->setSelectionBehavior(QAbstractItemView::SelectRows);
    connectionList->setSelectionMode(QAbstractItemView::SingleSelection);
    connectionList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    connectionList->setItemDelegate(new ConnectionsEditDelegate(connectionList));
    connectionList->setStyleSheet(eipTreeStyleSheet());
    connectionList->setHeaderLabels({tr("connection name"), tr("RPI(ms)"), tr("timeout multiplier"),
                                     tr("O-->T size(byte)"), tr("O-->T connection type"),
                                     tr("O-->T connection point"), tr("T-->O size(byte)"),
                                     tr("T-->O connection type"), tr("T-->O connection point"),
                                     tr("target config size(byte)"), tr("path")});
    upperLayout->addWidget(connectionList);
    auto *buttons = new QHBoxLayout;
    addButton = new QPushButton(tr("Add connection..."), upper);
    deleteButton = new QPushButton(tr("Delete..."), upper);
    editButton = new QPushButton(tr("Edit..."), upper);
    buttons->addWidget(addButton);
    buttons->addWidget(deleteButton);
    buttons->addWidget(editButton);
    buttons->addStretch();
    upperLayout->addLayout(buttons);

    dataTabs = new QTabWidget(splitter);
    auto *dataSet = new QWidget(dataTabs);
    auto *dataSetLayout = new QVBoxLayout(dataSet);
    dataSetLayout->setContentsMargins(4, 4, 4, 4);
    setupDataSets(dataSet);
    dataTabs->addTab(dataSet, tr("Data Set"));
    dataTabs->addTab(new QWidget(dataTabs), tr("Config Data"));
    splitter->setSizes({300, 300});

    connect(addButton, &QPushButton::clicked, this, &EipConnectionPage::onAddConnectionClicked);
    connect(deleteButton, &QPushButton::clicked, this, &EipConnectionPage::onDeleteConnectionClicked);
    connect(editButton, &QPushButton::clicked, this, &EipConnectionPage::onEditConnectionClicked);
    connect(connectionList, &QTreeWidget::itemSelectionChanged, this, &EipConnectionPage::onConnectionSelectionChanged);
    connect(connectionList, &QTreeWidget::itemChanged, this, &EipConnectionPage::onConnectionsItemChanged);
    applyHeader();
    setDevice(nullptr);
}

EipDeviceItem *EipConnectionPage::device() const { return m_device; }

void EipConnectionPage::applyHeader()
{
    QHeaderView *header = connectionList->header();
    header->setStretchLastSection(false);
    for (int c = 0; c <= Path; ++c)
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    for (int c : {O2tPoint, T2oPoint, ConfigSize}) {
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        header->resizeSection(c, 180);
    }
    header->setSectionResizeMode(Path, QHeaderView::Stretch);
}

void EipConnectionPage::setDevice(EipDeviceItem *device)
{
    m_device = device;
    for (DataSetPane &pane : dataSets)
        pane.clipboard = EipDataSetClipboard();
    m_columnsFitted = false;
    applyHeader();
    const bool has = device != nullptr;
    connectionList->setEnabled(has);
    addButton->setEnabled(has);
    deleteButton->setEnabled(false);
    editButton->setEnabled(false);
    dataTabs->setEnabled(has);
    if (has) {
        onConnectionSelectionChanged();
        reloadConnections();
        return;
    }
    m_loading = true;
    {
        const QSignalBlocker block(connectionList);
        connectionList->clear();
    }
    m_loading = false;
    showCurrentDataSets();
}

int EipConnectionPage::currentConnectionRow() const
{
    QTreeWidgetItem *current = connectionList->currentItem();
    return current ? connectionList->indexOfTopLevelItem(current) : -1;
}

void EipConnectionPage::selectConnectionRow(int row)
{
    if (row < 0 || row >= connectionList->topLevelItemCount())
        return;
    connectionList->setCurrentItem(connectionList->topLevelItem(row));
}

int EipConnectionPage::currentDataTab() const { return dataTabs ? dataTabs->currentIndex() : 0; }

void EipConnectionPage::setCurrentDataTab(int index)
{
    if (index >= 0 && index < dataTabs->count())
        dataTabs->setCurrentIndex(index);
}

int EipConnectionPage::rowOf(const QTreeWidgetItem *row) const
{
    if (!row || !m_device)
        return -1;
    const int index = row->data(Name, ConnectionIndexRole).toInt();
    return index >= 0 && index < m_device->userConnections.size() ? index : -1;
}

void EipConnectionPage::reloadConnections()
{
    const int remembered = qMax(0, currentConnectionRow());
    m_loading = true;
    {
        const QSignalBlocker block(connectionList);
        connectionList->clear();
    }
    if (!m_device || m_device->userConnections.isEmpty()) {
        m_loading = false;
        onConnectionSelectionChanged();
        return;
    }
    QStringList displayNames;
    for (const EipConnection &c : m_device->userConnections)
        displayNames.append(c.name.isEmpty() ? tr("Unnamed Connection") : c.name);
    for (int i = 0; i < m_device->userConnections.size(); ++i)
        addConnectionRow(i, displayNames);
    {
        const QSignalBlocker block(connectionList);
        selectConnectionRow(remembered < connectionList->topLevelItemCount() ? remembered : 0);
    }
    m_loading = false;
    onConnectionSelectionChanged();
    if (!m_columnsFitted && connectionList->topLevelItemCount() > 0) {
        m_columnsFitted = true;
        QTimer::singleShot(0, this, [this] {
            for (int c : {Name, Rpi, Multiplier, O2tSize, O2tType, T2oSize, T2oType})
                connectionList->resizeColumnToContents(c);
            QHeaderView *header = connectionList->header();
            for (int c = 0; c <= Path; ++c) {
                const int w = header->sectionSize(c);
                header->setSectionResizeMode(c, QHeaderView::Interactive);
                header->resizeSection(c, w);
            }
        });
    }
}

void EipConnectionPage::addConnectionRow(int index, const QStringList &displayNames)
{
    auto *row = new QTreeWidgetItem;
    {
        const QSignalBlocker block(connectionList);
        for (int c : kNumberColumns)
            row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        row->setData(Name, ConnectionIndexRole, index);
        row->setFlags(row->flags() | Qt::ItemIsEditable);
        connectionList->addTopLevelItem(row);
    }
    const EipConnection &c = m_device->userConnections.at(index);
    auto *nameBox = new QComboBox(connectionList);
    if (!m_device->connectionTemplates.isEmpty()) {
        int selected = -1, byName = -1;
        for (int t = 0; t < m_device->connectionTemplates.size(); ++t) {
            const EipConnection &tpl = m_device->connectionTemplates.at(t);
            nameBox->addItem(tpl.name);
            if (selected < 0 && tpl.name == c.name && tpl.path == c.path)
                selected = t;
            if (byName < 0 && tpl.name == c.name)
                byName = t;
        }
        nameBox->setCurrentIndex(selected >= 0 ? selected : byName >= 0 ? byName : 0);
        connect(nameBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, row](int t) {
            if (!m_loading)
                syncConnectionRow(row, t);
        });
    } else {
        nameBox->setEditable(true);
        nameBox->addItem(!c.name.isEmpty() ? c.name : displayNames.value(index, QStringLiteral("Exclusive Owner")));
        connect(nameBox->lineEdit(), &QLineEdit::editingFinished, this, [this, row] {
            if (!m_loading)
                syncConnectionRow(row, 0);
        });
    }
    connectionList->setItemWidget(row, Name, nameBox);
    for (int column : {O2tType, T2oType})
        connectionList->setItemWidget(row, column, new QComboBox(connectionList));
    for (int column : {O2tPoint, T2oPoint}) {
        auto *points = new QComboBox(connectionList);
        for (const auto &entry : m_device->edsAssemblies)
            points->addItem(entry.second.name);
        connectionList->setItemWidget(row, column, points);
    }
    fillRow(row);
    connect(cellCombo(connectionList, row, O2tType), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, row] { onTypeChanged(row, true); });
    connect(cellCombo(connectionList, row, T2oType), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, row] { onTypeChanged(row, false); });
    connect(cellCombo(connectionList, row, O2tPoint), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, row] { onConnectionPointChanged(row, true); });
    connect(cellCombo(connectionList, row, T2oPoint), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, row] { onConnectionPointChanged(row, false); });
}

void EipConnectionPage::fillRow(QTreeWidgetItem *row)
{
    const int index = rowOf(row);
    if (index < 0)
        return;
    const EipConnection &c = m_device->userConnections.at(index);
    const QSignalBlocker block(connectionList);
    row->setText(Name, c.name);
    quint64 rpiUs = 0;
    if (c.o2tRpiUs >= 0)
        rpiUs = quint64(c.o2tRpiUs);
    else if (!c.o2tRpiParam || !eipParseCNumber(c.o2tRpiParam->DefaultValue.trimmed(), &rpiUs))
        rpiUs = 0;
    row->setData(Rpi, Qt::EditRole, int(qMin<quint64>(rpiUs / 1000, INT_MAX)));
    row->setData(Multiplier, Qt::EditRole, int(c.connectionTimeoutMultiplier));
    row->setData(O2tSize, Qt::EditRole, c.effectiveO2tSize());
    row->setData(T2oSize, Qt::EditRole, c.effectiveT2oSize());
    row->setData(ConfigSize, Qt::EditRole, c.effectiveTargetConfigSize());
    row->setText(Path, c.path);
    int rpiMin = 0, rpiMax = 1000000;
    if (c.o2tRpiParam && !unboundedMax(c.o2tRpiParam.get())) {
        quint64 v = 0;
        if (eipParseCNumber(c.o2tRpiParam->MinValue.trimmed(), &v))
            rpiMin = qMax(1, int(qMin<quint64>((v + 999) / 1000, INT_MAX)));
        if (eipParseCNumber(c.o2tRpiParam->MaxValue.trimmed(), &v))
            rpiMax = qMax(qMax(rpiMin, 1), int(qMin<quint64>(v / 1000, INT_MAX)));
    }
    row->setData(Rpi, RangeMinRole, rpiMin);
    row->setData(Rpi, RangeMaxRole, qMax(rpiMin, qMin(rpiMax, EipConnectionEditDialog::kMaxRpiMs)));
    row->setData(Multiplier, RangeMinRole, 1);
    row->setData(Multiplier, RangeMaxRole, 255);
    setRangeRoles(row, O2tSize, c.o2tSizeParam.get());
    setRangeRoles(row, T2oSize, c.t2oSizeParam.get());
    setRangeRoles(row, ConfigSize, c.targetConfigParam.get());
    row->setData(O2tSize, SizeLockedRole, m_device->fixIO);
    row->setData(T2oSize, SizeLockedRole, m_device->fixIO);
    fillTypeBoxes(row);
    for (const auto &point : {std::make_pair(int(O2tPoint), c.o2tAssembly.get()),
                              std::make_pair(int(T2oPoint), c.t2oAssembly.get())}) {
        QComboBox *box = cellCombo(connectionList, row, point.first);
        if (!box)
            continue;
        const QSignalBlocker blockBox(box);
        const int found = box->findText(eipAssemblyNameOf(m_device, point.second), Qt::MatchExactly | Qt::MatchCaseSensitive);
        box->setCurrentIndex(found >= 0 ? found : (box->count() ? 0 : -1));
    }
}

void EipConnectionPage::fillTypeBoxes(QTreeWidgetItem *row)
{
    const int index = rowOf(row);
    if (index < 0)
        return;
    const EipConnection &c = m_device->userConnections.at(index);
    quint32 word = c.t2oConnectionKey;
    QComboBox *nameBox = cellCombo(connectionList, row, Name);
    const int t = nameBox && !m_device->connectionTemplates.isEmpty() ? nameBox->currentIndex() : -1;
    if (t >= 0 && t < m_device->connectionTemplates.size())
        word = m_device->connectionTemplates.at(t).t2oConnectionKey;
    const int current[2] = {eipO2tConnectionType(c), eipT2oConnectionType(c)};
    const int columns[2] = {O2tType, T2oType};
    for (int side = 0; side < 2; ++side) {
        QComboBox *box = cellCombo(connectionList, row, columns[side]);
        if (!box)
            continue;
        const QSignalBlocker block(box);
        box->clear();
        for (int code : allowedConnectionTypes((word >> (side == 0 ? 16 : 20)) & 0x7))
            box->addItem(typeText(code), code);
        const int found = box->findData(current[side]);
        box->setCurrentIndex(found >= 0 ? found : 0);
    }
}

void EipConnectionPage::syncConnectionRow(QTreeWidgetItem *row, int templateIndex)
{
    if (m_loading) {
        fillRow(row);
        return;
    }
    const int index = rowOf(row);
    if (index < 0)
        return;
    QList<EipConnection> list = m_device->userConnections;
    if (m_device->connectionTemplates.isEmpty()) {
        QComboBox *box = cellCombo(connectionList, row, Name);
        const QString name = box ? box->currentText().trimmed() : QString();
        if (name.isEmpty() || name == list.at(index).name)
            return;
        list[index].name = name;
        commitConnections(list, true, tr("Change Device Properties"), 0);
        return;
    }
    if (templateIndex < 0 || templateIndex >= m_device->connectionTemplates.size())
        return;
    list[index] = m_device->connectionTemplates.at(templateIndex);
    commitConnections(list, true, tr("Change Device Properties"), 0);
    selectConnectionRow(index);
    reloadConnections();
}

void EipConnectionPage::onTypeChanged(QTreeWidgetItem *row, bool output)
{
    const int index = rowOf(row);
    if (m_loading || index < 0)
        return;
    QComboBox *box = cellCombo(connectionList, row, output ? O2tType : T2oType);
    if (!box || box->currentIndex() < 0)
        return;
    const int code = box->currentData().toInt() % 3;
    QList<EipConnection> list = m_device->userConnections;
    quint32 &word = list[index].t2oConnectionKey;
    word = output ? eipSetO2TConnectionType(word, code) : eipSetT2OConnectionType(word, code);
    commitConnections(list, false, tr("Change Device Properties"), 0);
}

void EipConnectionPage::onConnectionPointChanged(QTreeWidgetItem *row, bool output)
{
    const int index = rowOf(row);
    if (m_loading || index < 0)
        return;
    QComboBox *o2t = cellCombo(connectionList, row, O2tPoint);
    QComboBox *t2o = cellCombo(connectionList, row, T2oPoint);
    if (!o2t || !t2o)
        return;
    QList<EipConnection> list = m_device->userConnections;
    EipConnection &c = list[index];
    eipSetConnectionPoint(m_device, c, true, o2t->currentText());
    eipSetConnectionPoint(m_device, c, false, t2o->currentText());
    eipUpdateConnectionPath(m_device, c, output, !output);
    commitConnections(list, true, tr("Change Device Properties"), 0);
    selectConnectionRow(index);
    reloadConnections();
}

void EipConnectionPage::commitConnections(const QList<EipConnection> &list, bool followMapping, const QString &text,
                                          int mode)
{
    if (!m_device || m_loading)
        return;
    QPointer<EipDeviceItem> device = m_device;
    auto store = [device, list, followMapping, mode] {
        if (!device)
            return;
        eipEnsureAssemblyRowIds(device, list);
        if (followMapping) {
            syncDeviceMapping(device->plugin, device, mode);
            emit device->ioMappingTopologyChanged();
        }
    };
    if (m_directCommit)
        store();
    else
        eipApplyDeviceChange(m_device, changeRecorder, store, text);
}

void EipConnectionPage::onConnectionsItemChanged(QTreeWidgetItem *item, int column)
{
    if (m_loading || !m_device || !item || !isNumberColumn(column))
        return;
    bool ok = false;
    const int value = item->text(column).trimmed().toInt(&ok);
    const int index = rowOf(item);
    if (!ok || index < 0)
        return;
    QList<EipConnection> list = m_device->userConnections;
    EipConnection &c = list[index];
    switch (column) {
    case Rpi: {
        const int ms = qBound(0, value, EipConnectionEditDialog::kMaxRpiMs);
        c.o2tRpiUs = c.t2oRpiUs = ms * 1000;
        commitConnections(list, false, tr("Change Device Properties"), 0);
        break;
    }
    case Multiplier:
        c.connectionTimeoutMultiplier = quint8(qBound(1, value, 255));
        commitConnections(list, false, tr("Change Device Properties"), 0);
        break;
    case O2tSize:
    case T2oSize:
        if (m_device->fixIO)
            return;
    {
        const bool output = column == O2tSize;
        (output ? c.o2tSize : c.t2oSize) = value;
        // The direction's data set is fitted to the new size in the same undo step.
        const bool wasCurrent = index == rowOf(connectionList->currentItem());
        QPointer<EipConnectionPage> self(this);
        eipApplyDeviceChange(
            m_device, changeRecorder,
            [self, list, index, value, output, wasCurrent] {
                if (self)
                    self->applySizeChange(list, index, value, output, wasCurrent);
            },
            tr("Change Device Properties"));
        break;
    }
    case ConfigSize:
        c.targetConfigSize = value;
        commitConnections(list, false, tr("Change Device Properties"), 0);
        break;
    default:
        break;
    }
}

void EipConnectionPage::onConnectionSelectionChanged()
{
    const bool current = currentConnectionRow() >= 0;
    deleteButton->setEnabled(current);
    editButton->setEnabled(current);
    if (!m_loading)
        showCurrentDataSets();
}

void EipConnectionPage::onAddConnectionClicked()
{
    if (!m_device)
        return;
    const QList<EipConnectionTemplate> options = eipAiConnectionTemplates(m_device);
    if (options.isEmpty()) {
        ModernMessageBox::information(this, tr("Add Connection"), tr("No supported connection found in current device."));
        return;
    }
    const EipConnectionTemplate *chosen = nullptr;
    for (const EipConnectionTemplate &o : options) {
        bool exists = false;
        for (const EipConnection &c : m_device->userConnections)
            exists = exists || (c.name == o.record.name && c.path == o.record.path);
        if (!exists || o.templateId == QLatin1String("blank-exclusive-owner")) {
            chosen = &o;
            break;
        }
    }
    if (!chosen) {
        ModernMessageBox::information(this, tr("Add Connection"), tr("Connection already exists in list."));
        return;
    }
    auto result = std::make_shared<std::pair<int, QString>>(-1, QString());
    QPointer<EipDeviceItem> device = m_device;
    const QString id = chosen->templateId;
    eipApplyDeviceChange(
        m_device, changeRecorder,
        [device, id, result] {
            if (device)
                eipAddConnectionFromTemplate(device, id, &result->first, nullptr, &result->second);
        },
        tr("Add Connection"));
    if (result->first < 0) {
        ModernMessageBox::information(this, tr("Add Connection"), result->second);
        return;
    }
    reloadConnections();
    selectConnectionRow(result->first);
}

void EipConnectionPage::onDeleteConnectionClicked()
{
    const int row = currentConnectionRow();
    if (!m_device || row < 0 || row >= m_device->userConnections.size())
        return;
    const EipConnection &c = m_device->userConnections.at(row);
    const QString name = c.name.isEmpty() ? tr("this connection") : c.name;
    if (ModernMessageBox::question(this, tr("Delete Connection"), tr("Delete \"%1\"?").arg(name),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    auto removed = std::make_shared<int>(-1);
    QPointer<EipDeviceItem> device = m_device;
    const QString id = c.elementId;
    eipApplyDeviceChange(
        m_device, changeRecorder,
        [device, id, removed] {
            if (device)
                eipRemoveConnection(device, id, removed.get());
        },
        tr("Delete Connection"));
    if (*removed < 0)
        return;
    reloadConnections();
    selectConnectionRow(qMin(*removed, connectionList->topLevelItemCount() - 1));
}

void EipConnectionPage::onEditConnectionClicked()
{
    const int row = currentConnectionRow();
    if (!m_device || row < 0 || row >= m_device->userConnections.size())
        return;
    EipConnectionEditDialog dialog(this);
    QVector<EipConnectionEditEntry> entries;
    for (const EipConnection &c : m_device->userConnections) {
        EipConnectionEditEntry e;
        e.name = c.name;
        e.path = c.path;
        e.rpiParam = eipCloneParam(c.o2tRpiParam);
        e.t2oRpiParam = eipCloneParam(c.t2oRpiParam);
        e.o2tSizeParam = eipCloneParam(c.o2tSizeParam);
        e.t2oSizeParam = eipCloneParam(c.t2oSizeParam);
        e.proxyConfigParam = eipCloneParam(c.proxyConfigParam);
        e.configSizeParam = eipCloneParam(c.targetConfigParam);
        e.triggerTransport = c.o2tConnectionKey;
        e.connectionParameters = c.t2oConnectionKey;
        entries.append(std::move(e));
    }
    dialog.setEntries(entries);
    dialog.selectEntry(row);
    const EipConnection &c = m_device->userConnections.at(row);
    if (c.o2tRpiUs >= 0)
        dialog.setRpiMs(c.o2tRpiUs / 1000);
    if (c.o2tSize >= 0)
        dialog.setO2tSizeBytes(c.o2tSize);
    if (c.t2oSize >= 0)
        dialog.setT2oSizeBytes(c.t2oSize);
    if (c.targetConfigSize >= 0)
        dialog.setConfigSizeBytes(c.targetConfigSize);
    dialog.setNameEditable(false);
    dialog.setSizesEditable(!m_device->fixIO);
    if (dialog.exec() != QDialog::Accepted || !m_device || row >= m_device->userConnections.size())
        return;
    QList<EipConnection> list = m_device->userConnections;
    EipConnection &e = list[row];
    if (!dialog.connectionName().isEmpty())
        e.name = dialog.connectionName();
    e.path = dialog.connectionPathText();
    e.o2tConnectionKey = dialog.triggerTransportWord();
    e.t2oConnectionKey = dialog.connectionParametersWord();
    e.o2tRpiUs = e.t2oRpiUs = dialog.rpiMs() * 1000;
    if (!m_device->fixIO) {
        e.o2tSize = dialog.o2tSizeBytes();
        e.t2oSize = dialog.t2oSizeBytes();
    }
    e.targetConfigSize = dialog.configSizeBytes();
    commitConnections(list, true, tr("Change Device Properties"), 0);
    selectConnectionRow(row);
    reloadConnections();
}
