#include "EipSelectParamDialog.h"

#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/util/EipUtils.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <climits>

namespace {

struct LinkPathIds
{
    int classId = -1;
    int instance = -1;
    int attribute = -1;
};

// Tolerates "0x" prefixes, commas and other separators between the bytes.
LinkPathIds readLinkPathLoosely(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[^0-9A-Fa-fxX]+"));
    QVector<int> bytes;
    for (QString part : text.split(separators, Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            part = part.mid(2);
        bool ok = false;
        const uint b = part.toUInt(&ok, 16);
        if (ok && b <= 255)
            bytes.append(int(b));
    }
    LinkPathIds ids;
    for (int i = 1; i < bytes.size(); ++i) {
        const int prefix = bytes.at(i - 1);
        if (prefix == 0x20 && ids.classId < 0)
            ids.classId = bytes.at(i);
        else if (prefix == 0x24 && ids.instance < 0)
            ids.instance = bytes.at(i);
        else if ((prefix == 0x2C || prefix == 0x30) && ids.attribute < 0)
            ids.attribute = bytes.at(i);
    }
    return ids;
}

QString idText(int v) { return v < 0 ? QString() : QString::number(v); }

} // namespace

EipSelectParamDialog::EipSelectParamDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Select Parameter"));
    resize(980, 620);
    auto *layout = new QVBoxLayout(this);
    table = new QTableWidget(0, 9, this);
    table->setHorizontalHeaderLabels({tr("Name"), tr("Class"), tr("Instance"), tr("Attribute"), tr("Type"), tr("Min"),
                                      tr("Max"), tr("Default"), tr("Unit")});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table, 1);

    settings = new QGroupBox(tr("General parameter settings"), this);
    settings->setCheckable(true);
    settings->setChecked(false);
    auto *grid = new QGridLayout(settings);
    nameEdit = new QLineEdit(settings);
    nameEdit->setReadOnly(true);
    typeBox = new QComboBox(settings);
    auto spin = [this](int max) {
        auto *box = new QSpinBox(settings);
        box->setRange(0, max);
        return box;
    };
    classBox = spin(65535);
    instanceBox = spin(INT_MAX);
    attributeBox = spin(65535);
    bitLengthBox = spin(524288);
    bitLengthBox->setMinimum(1);
    valueEdit = new QLineEdit(settings);
    const std::pair<QString, QWidget *> left[] = {
        {tr("Name:"), nameEdit}, {tr("Class:"), classBox}, {tr("Instance:"), instanceBox}, {tr("Attribute:"), attributeBox}};
    const std::pair<QString, QWidget *> right[] = {
        {tr("Data Type:"), typeBox}, {tr("Bit Length:"), bitLengthBox}, {tr("Value:"), valueEdit}};
    for (int r = 0; r < 4; ++r) {
        grid->addWidget(new QLabel(left[r].first, settings), r, 0);
        grid->addWidget(left[r].second, r, 1);
        if (r < 3) {
            grid->addWidget(new QLabel(right[r].first, settings), r, 2);
            grid->addWidget(right[r].second, r, 3);
        }
    }
    grid->setColumnStretch(4, 1);
    layout->addWidget(settings);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(settings, &QGroupBox::toggled, table, [this](bool on) { table->setEnabled(!on); });
    connect(typeBox, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
        const int bits = EipUtils::iecTypeBits(EipUtils::edsTypeToIecName(typeBox->currentText()));
        if (bits > 0) {
            const QSignalBlocker block(bitLengthBox);
            bitLengthBox->setValue(bits);
        }
    });
    connect(table, &QTableWidget::currentCellChanged, this, [this](int row) { showParameterAt(row); });
    refillTypes();
    showParameterAt(-1);
}

void EipSelectParamDialog::refillTypes()
{
    const QSignalBlocker block(typeBox);
    typeBox->clear();
    typeBox->addItems(EipUtils::iecTypeNames());
}

void EipSelectParamDialog::setDevice(EipDeviceItem *device)
{
    m_device = device;
    m_keys.clear();
    {
        const QSignalBlocker block(table);
        table->setRowCount(0);
        if (device)
            for (const auto &entry : device->edsParams)
                m_keys.append(entry.first);
        table->setRowCount(m_keys.size());
        for (int r = 0; r < m_keys.size(); ++r) {
            const EipEdsParam &p = device->edsParams.at(m_keys.at(r));
            const LinkPathIds ids = readLinkPathLoosely(p.LinkPath);
            const QString name = p.Name.trimmed();
            auto *nameItem = new QTableWidgetItem(name.isEmpty() ? m_keys.at(r) : name);
            nameItem->setData(Qt::UserRole, m_keys.at(r));
            const QString cells[9] = {QString(),
                                      idText(ids.classId),
                                      idText(ids.instance),
                                      idText(ids.attribute),
                                      EipUtils::edsTypeToIecName(p.DataType),
                                      p.MinValue.trimmed(),
                                      p.MaxValue.trimmed(),
                                      p.DefaultValue.trimmed(),
                                      p.Units.trimmed()};
            table->setItem(r, 0, nameItem);
            for (int c = 1; c < 9; ++c)
                table->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
        if (!m_keys.isEmpty())
            table->setCurrentCell(0, 0);
    }
    showParameterAt(table->currentRow());
}

void EipSelectParamDialog::showParameterAt(int row)
{
    const QSignalBlocker blocks[] = {QSignalBlocker(nameEdit), QSignalBlocker(typeBox), QSignalBlocker(classBox),
                                     QSignalBlocker(instanceBox), QSignalBlocker(attributeBox),
                                     QSignalBlocker(bitLengthBox), QSignalBlocker(valueEdit)};
    if (!m_device || row < 0 || row >= table->rowCount()) {
        nameEdit->clear();
        valueEdit->clear();
        refillTypes();
        typeBox->setCurrentIndex(0);
        classBox->setValue(0);
        instanceBox->setValue(0);
        attributeBox->setValue(0);
        bitLengthBox->setValue(8);
        return;
    }
    const QString key = table->item(row, 0)->data(Qt::UserRole).toString();
    const auto it = m_device->edsParams.find(key);
    if (it == m_device->edsParams.end())
        return;
    const EipEdsParam &p = it->second;
    const QString name = p.Name.trimmed();
    nameEdit->setText(name.isEmpty() ? key : name);
    refillTypes();
    const QString type = EipUtils::edsTypeToIecName(p.DataType);
    if (typeBox->findText(type, Qt::MatchFixedString) < 0)
        typeBox->addItem(type);
    typeBox->setCurrentIndex(typeBox->findText(type, Qt::MatchFixedString));
    const LinkPathIds ids = readLinkPathLoosely(p.LinkPath);
    classBox->setValue(qMax(0, ids.classId));
    instanceBox->setValue(qMax(0, ids.instance));
    attributeBox->setValue(qMax(0, ids.attribute));
    bitLengthBox->setValue(EipUtils::paramBitLength(p, type));
    valueEdit->setText(p.DefaultValue.trimmed());
}

EipParamSelection EipSelectParamDialog::selection() const
{
    EipParamSelection out;
    const int row = table->currentRow();
    if (!m_device || row < 0 || row >= table->rowCount())
        return out;
    const QString key = table->item(row, 0)->data(Qt::UserRole).toString();
    const auto it = m_device->edsParams.find(key);
    if (it == m_device->edsParams.end())
        return out;
    out.name = nameEdit->text().trimmed();
    if (out.name.isEmpty())
        out.name = it->second.Name.trimmed();
    if (out.name.isEmpty())
        out.name = key;
    out.dataType = EipUtils::edsTypeToIecName(typeBox->currentText());
    out.bitLength = bitLengthBox->value();
    out.comment = it->second.HelpString.trimmed();
    out.value = valueEdit->text().trimmed();
    return out;
}

bool EipSelectParamDialog::selectParameter(QWidget *parent, EipDeviceItem *device, EipParamSelection &out)
{
    if (!device || device->edsParams.empty())
        return false;
    EipSelectParamDialog dialog(parent);
    dialog.setDevice(device);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    out = dialog.selection();
    return true;
}
