#include "PlcInfoDialog.h"

#include "PLC_Project.h"

#include <frames/Framebase.h>
#include <hardware/pluginapi/FieldbusServices.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLCFun.h>

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

QTableWidget *makeTable(QWidget *parent, const char *objectName, const QStringList &headers)
{
    auto *table = new QTableWidget(0, headers.size(), parent);
    table->setObjectName(QLatin1String(objectName));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(24);
    table->setShowGrid(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

void fixedColumns(QTableWidget *table, const QList<int> &widths)
{
    for (int column = 0; column < widths.size(); ++column) {
        if (widths.at(column) > 0) {
            table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
            table->setColumnWidth(column, widths.at(column));
        } else {
            table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
        }
    }
}

void appendRow(QTableWidget *table, const QStringList &texts, const QList<bool> &centred = {})
{
    const int row = table->rowCount();
    table->insertRow(row);
    for (int column = 0; column < texts.size(); ++column) {
        auto *item = new QTableWidgetItem(texts.at(column));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        const bool centre = centred.value(column, false);
        item->setTextAlignment(int((centre ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter));
        table->setItem(row, column, item);
    }
}

QLineEdit *readOnlyField(QWidget *parent, const char *objectName, const QString &text)
{
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(QLatin1String(objectName));
    field->setReadOnly(true);
    field->setStyleSheet(QStringLiteral("background-color: rgb(240, 240, 240);"));
    return field;
}

} // namespace

plcinfo_Dialog::plcinfo_Dialog(PLC *plc, QWidget *parent) : QDialog(parent), m_plc(plc)
{
    setObjectName(QStringLiteral("plcinfo_Dialog"));
    resize(789, 702);
    setWindowTitle(tr("Device info"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/add_fuc.png")));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    layout->addWidget(m_tabs);

    auto *resources = new QWidget(m_tabs);
    auto *form = new QFormLayout;
    form->addRow(tr("PLC name:"), readOnlyField(resources, "lineEdit_name", plc ? plc->name : QString()));
    form->addRow(tr("PLC type:"), readOnlyField(resources, "lineEdit_type", plc ? plc->type : QString()));
    form->addRow(tr("PLC family："), readOnlyField(resources, "lineEdit_famliy", plc ? plc->family : QString()));
    auto *comment = new QTextBrowser(resources);
    comment->setObjectName(QStringLiteral("textBrowser"));
    comment->setText(plc ? plc->comment : QString());
    comment->setMaximumHeight(80);
    form->addRow(tr("Description"), comment);
    m_resources = makeTable(resources, "tableWidget", {tr("Name"), tr("Rang")});
    fixedColumns(m_resources, {80, 0});
    if (plc) {
        for (const DeviceArea *area : plc->areas)
            appendRow(m_resources, {area->name, QString::number(area->length)}, {true, false});
    }
    auto *resourcesLayout = new QVBoxLayout(resources);
    resourcesLayout->addLayout(form);
    resourcesLayout->addWidget(m_resources);
    m_tabs->addTab(resources, tr("Resources"));

    const struct
    {
        QTableWidget **table;
        const char *objectName;
        int family;
        const char *title;
    } definitions[] = {
        {&m_functions, "tableWidget_plcfuns", InstructionFamily::Instruction, QT_TR_NOOP("Functions")},
        {&m_blocks, "tableWidget_plcFbFuns", InstructionFamily::FunctionBlock, QT_TR_NOOP("FB")},
        {&m_calls, "tableWidget_plcFcFuns", InstructionFamily::Function, QT_TR_NOOP("FC")},
    };
    for (const auto &definition : definitions) {
        QTableWidget *table = makeTable(m_tabs, definition.objectName, {tr("Name"), tr("Comment")});
        fixedColumns(table, {150, 0});
        if (plc) {
            for (const PLCFun *fun : plc->instructionList(definition.family))
                appendRow(table, {fun->name(), fun->comment()});
        }
        *definition.table = table;
        m_tabs->addTab(table, tr(definition.title));
    }

    auto *mapPage = new QWidget(m_tabs);
    m_mapOptions = new QWidget(mapPage);
    m_mapOptions->setObjectName(QStringLiteral("widget_fieldbusMapOpts"));
    m_mStart = new QSpinBox(m_mapOptions);
    m_mStart->setMaximum(9999999);
    m_dStart = new QSpinBox(m_mapOptions);
    m_dStart->setMaximum(9999999);
    m_apply = new QPushButton(tr("Apply"), m_mapOptions);
    auto *options = new QHBoxLayout(m_mapOptions);
    options->addWidget(new QLabel(tr("M auto-allocate from:"), m_mapOptions));
    options->addWidget(m_mStart);
    options->addWidget(new QLabel(tr("D auto-allocate from:"), m_mapOptions));
    options->addWidget(m_dStart);
    options->addWidget(m_apply);
    options->addStretch();
    m_map = makeTable(mapPage, "tableWidget_fieldbusMap",
                      {tr("Source"), tr("Region"), tr("Address"), tr("Start"), tr("End")});
    fixedColumns(m_map, {0, 48, 0, 52, 52});
    auto *mapLayout = new QVBoxLayout(mapPage);
    mapLayout->addWidget(m_mapOptions);
    mapLayout->addWidget(m_map);
    m_tabs->addTab(mapPage, tr("Fieldbus map"));
    m_mapOptions->hide();
    m_tabs->setCurrentIndex(0);

    if (plc && plc->projectPlc()) {
        m_mapOptions->show();
        m_mStart->setRange(0, plc->mLength());
        m_dStart->setRange(0, plc->dLength());
        m_mStart->setValue(plc->mapMStart);
        m_dStart->setValue(plc->mapDStart);
        connect(m_apply, &QPushButton::clicked, this, &plcinfo_Dialog::apply);
        fillMap();
    }
}

QTableWidget *plcinfo_Dialog::definitionTable(int family) const
{
    return family == InstructionFamily::FunctionBlock ? m_blocks
           : family == InstructionFamily::Function    ? m_calls
                                                      : m_functions;
}

void plcinfo_Dialog::apply()
{
    m_plc->setMapMStart(m_mStart->value());
    m_plc->setMapDStart(m_dStart->value());
    m_mStart->setValue(m_plc->mapMStart);
    m_dStart->setValue(m_plc->mapDStart);
}

// The ranges the fieldbus plug-ins and the peer exchange took, then the hardware configuration's I/O map.
void plcinfo_Dialog::fillMap()
{
    static const char *const letters[] = {"-", "M", "B", "D", "X", "Y"};
    for (const FieldbusMapAllocatedBinding &binding : m_plc->projectPlc()->fieldbusMapAllocations()) {
        if (binding.pluginId == QLatin1String("hardware"))
            continue;
        const QString source = binding.instanceId.isEmpty() ? binding.pluginId
                                                            : binding.pluginId + QLatin1Char(' ') + binding.instanceId;
        const QString region = tr(binding.region <= FieldbusMapY ? letters[binding.region] : letters[0]);
        appendRow(m_map, {source, region, binding.address, QString::number(binding.start), QString::number(binding.end)},
                  {false, true, false, true, true});
    }
    // Their bindings are left out above: the frame names the module and the entry.
    Framebase *hardware = m_plc->projectPlc()->findSimpleFrame(QStringLiteral("Hardwareconfig"));
    if (!hardware)
        return;
    for (const Framebase::IoMapEntry &entry : hardware->ioMapEntries()) {
        const QString first = entry.first.trimmed();
        const QString last = entry.last.trimmed();
        bool startRead = false;
        bool endRead = false;
        const qint32 start = operandNumber(first, &startRead);
        const qint32 end = operandNumber(last.isEmpty() ? first : last, &endRead);
        if (first.isEmpty() || !startRead || !endRead)
            continue;
        const QString shown = last.isEmpty() || last == first ? first : first + QStringLiteral("..") + last;
        appendRow(m_map,
                  {QStringLiteral("Hardware:%1:%2").arg(entry.module).arg(entry.name), operandArea(first).toUpper(),
                   shown, QString::number(start), QString::number(end)},
                  {false, true, false, true, true});
    }
}
