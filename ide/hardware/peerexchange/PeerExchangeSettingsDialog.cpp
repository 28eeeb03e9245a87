/*
 * Shows a project's sharing settings as one table row per station plus SYNC, network and root key
 * controls, and hands them back as one record on OK. The widgets are built first and then filled
 * from a copy of the settings, so filling can rely on every control being there. Two cells of a
 * row drive others: the sync choice enables or disables its neighbours, and the publish period
 * feeds the calculated period. The root key is held as text beside the widgets, because the label
 * displays only its fingerprint. On OK the station IDs are checked before the widgets are
 * collected and the record is stored.
 */
#include "PeerExchangeSettingsDialog.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <plcmodel/PLC.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Swaps an out-of-range value for the fallback instead of clamping it: a stored UDP port of 70000
// loads as 55100. A spin box left to itself would clamp it to 65535.
int inRange(int value, int low, int high, int fallback)
{
    return value >= low && value <= high ? value : fallback;
}

QSpinBox *spinBox(int low, int high, int value, const QString &suffix = QString())
{
    // Created without a parent: the layout or table that receives the box takes ownership of it.
    auto *box = new QSpinBox;
    // The range must come before the value. A new QSpinBox covers 0 to 99 and clamps to that, so
    // 55100 set first would end as 99.
    box->setRange(low, high);
    box->setSuffix(suffix);
    box->setValue(value);
    return box;
}

// The flag is kept as item data, so reading it back does not depend on the translated text.
QComboBox *yesNo(bool value)
{
    auto *box = new QComboBox;
    box->addItem(PeerExchangeSettingsDialog::tr("No"), false);
    box->addItem(PeerExchangeSettingsDialog::tr("Yes"), true);
    box->setCurrentIndex(value ? 1 : 0);
    return box;
}

// Parses a decimal ID with surrounding blanks ignored. " 16" gives 16 with ok set, "17" gives 17
// with ok cleared, and text that is no number gives 0 with ok cleared. The pointer must not be
// null, as it is read back for the range test.
int stationIdOfText(const QString &text, bool *ok)
{
    const int id = text.trimmed().toInt(ok, 10);
    *ok = *ok && id >= 1 && id <= 16;
    return id;
}

} // namespace

// The project pointer is kept, not copied, so the project must outlive the dialog.
PeerExchangeSettingsDialog::PeerExchangeSettingsDialog(PeerExchangeProject *project, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_project(project)
{
    setWindowTitle(tr("Multi-device data sharing"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/pj_com.png")));
    setMinimumSize(1080, 400);
    resize(1120, 440);
    // Must run before loadFromProject, which writes to the widgets without testing them for null.
    buildUi();
    loadFromProject();
}

void PeerExchangeSettingsDialog::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto *stations = new QGroupBox(tr("Stations"));
    auto *stationsLayout = new QVBoxLayout(stations);
    // Rows are added while loading. A new column needs its enum entry before ColumnCount, and a
    // header and a width here in the same position.
    m_table = new QTableWidget(0, ColumnCount);
    m_table->setHorizontalHeaderLabels({tr("PLC"), tr("Station ID"), tr("QoS priority (PCP 0-6)"), tr("Sync enable"),
                                        tr("Publish period (ms)"), tr("Calculated period (ms)"), tr("Beats to publish"),
                                        tr("SYNC timeout (ms)"), tr("Fallback on SYNC timeout")});
    // In the order of the Column enum; an entry left out would count as 0 and hide its column.
    const int widths[ColumnCount] = {90, 64, 150, 90, 130, 150, 120, 130, 170};
    for (int c = 0; c < ColumnCount; ++c)
        m_table->setColumnWidth(c, widths[c]);
    QHeaderView *header = m_table->horizontalHeader();
    header->setStretchLastSection(true);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(28);
    m_table->setShowGrid(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setCornerButtonEnabled(false);
    // The grid is switched off above, so these borders draw the cell lines, for plain items and
    // embedded editors alike.
    m_table->setStyleSheet(QStringLiteral(
        "QTableWidget { background: white; border: none; }"
        "QTableWidget::item, QTableWidget QSpinBox, QTableWidget QComboBox {"
        " border-right: 1px solid black; border-bottom: 1px solid black; }"
        "QHeaderView::section { background: rgb(80, 80, 80); color: white; border-left: none;"
        " border-right: none; padding: 4px; }"
        "QTableWidget QSpinBox, QTableWidget QComboBox { background: white; padding-left: 4px; padding-right: 4px; }"));
    stationsLayout->addWidget(m_table);
    layout->addWidget(stations, 1);

    auto *sync = new QGroupBox(tr("SYNC"));
    auto *syncForm = new QFormLayout(sync);
    m_master = new QComboBox;
    // The limits and defaults of these boxes are repeated in loadFromProject. Change both
    // together, or the box will clamp what the loader let through.
    m_syncPeriod = spinBox(1, 1000, 5, tr(" ms"));
    syncForm->addRow(tr("SYNC master PLC"), m_master);
    syncForm->addRow(tr("SYNC period"), m_syncPeriod);
    layout->addWidget(sync);

    m_advancedButton = new QPushButton(tr("Advanced network options"));
    m_advancedButton->setFlat(true);
    m_advancedButton->setCheckable(true);
    layout->addWidget(m_advancedButton, 0, Qt::AlignLeft);

    m_advanced = new QWidget;
    auto *advancedForm = new QFormLayout(m_advanced);
    advancedForm->setContentsMargins(0, 0, 0, 0);
    m_udpPort = spinBox(1, 65535, 55100);
    m_vlanId = spinBox(0, 4094, 0);
    m_ttl = spinBox(1, 16, 1);
    m_seqReset = spinBox(1, 60000, 1000, tr(" ms"));
    m_vlanTag = new QCheckBox(tr("Insert VLAN tag"));
    advancedForm->addRow(tr("UDP port"), m_udpPort);
    advancedForm->addRow(tr("VLAN ID"), m_vlanId);
    advancedForm->addRow(tr("Multicast TTL"), m_ttl);
    advancedForm->addRow(tr("Sequence reset timeout (ms)"), m_seqReset);
    advancedForm->addRow(QString(), m_vlanTag);
    auto *note = new QLabel(tr("Switches may need IGMP snooping for multicast. This does not block download."));
    note->setWordWrap(true);
    advancedForm->addRow(note);
    // Hidden explicitly to match the unchecked button: toggled is emitted only on a change, so it
    // would not set the first state.
    m_advanced->hide();
    layout->addWidget(m_advanced);
    connect(m_advancedButton, &QPushButton::toggled, this, [this](bool on) {
        m_advanced->setVisible(on);
        adjustSize();
    });

    m_rootKeyLabel = new QLabel;
    layout->addWidget(m_rootKeyLabel);
    m_regenerate = new QPushButton(tr("Regenerate root key"));
    connect(m_regenerate, &QPushButton::clicked, this, &PeerExchangeSettingsDialog::onRegenerateRootKey);
    layout->addWidget(m_regenerate, 0, Qt::AlignLeft);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Goes to the override below, which can refuse and leave the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &PeerExchangeSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PeerExchangeSettingsDialog::reject);
    layout->addWidget(buttons);
}

void PeerExchangeSettingsDialog::loadFromProject()
{
    if (!m_project || !m_project->settings)
        return;
    PeerExchangeConfig config = *m_project->settings;
    // Aligns the copy with the project's present PLCs, so a PLC added since the last save gets a
    // row and a removed one gets none.
    syncPeerExchangeStations(&config, m_project->plcNames());
    m_udpPort->setValue(inRange(config.udpPort, 1, 65535, 55100));
    m_vlanId->setValue(inRange(config.vlanId, 0, 4094, 0));
    m_ttl->setValue(inRange(config.ttl, 1, 16, 1));
    m_seqReset->setValue(inRange(config.seqResetMs, 1, 60000, 1000));
    m_syncPeriod->setValue(inRange(config.syncPeriodMs, 1, 1000, 5));
    m_vlanTag->setChecked(config.vlanTag);
    m_rootKey = config.rootKey;
    updateRootKeyLabel();

    // Silences only the table itself; the widgets in its cells still emit. The former state is put
    // back afterwards instead of a plain false.
    const bool blocked = m_table->blockSignals(true);
    m_table->setRowCount(0);
    m_master->clear();
    for (const PeerExchangeStation &station : config.stations) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        fillStationRow(row, station);
        m_master->addItem(station.plc);
    }
    m_table->blockSignals(blocked);
    if (m_master->count() > 0) {
        // The match is exact and case-sensitive. A master that is not among the stations falls
        // back to the first row.
        const int index = m_master->findText(config.syncMasterPlc, Qt::MatchExactly | Qt::MatchCaseSensitive);
        m_master->setCurrentIndex(index >= 0 ? index : 0);
    }
}

// Name and ID are plain items, the other settings are widgets that the table owns once they are
// set. Every widget gets its value before its signal is connected, so filling a row triggers no
// handler.
void PeerExchangeSettingsDialog::fillStationRow(int row, const PeerExchangeStation &station)
{
    auto *plc = new QTableWidgetItem(station.plc);
    plc->setFlags(plc->flags() & ~Qt::ItemIsEditable);
    m_table->setItem(row, ColumnPlc, plc);
    // An ID outside 1..16 is shown as 1. If another row has 1 as well, OK reports the duplicate.
    m_table->setItem(row, ColumnStationId, new QTableWidgetItem(QString::number(inRange(station.stationId, 1, 16, 1))));
    // The range the header names: the field refuses 7 when it is typed, with its tip.
    m_table->setCellWidget(row, ColumnPcp, spinBox(0, 6, inRange(station.dataPcp, 0, 6, 4)));
    QComboBox *sync = yesNo(station.joinSync);
    m_table->setCellWidget(row, ColumnSync, sync);
    QSpinBox *publish = spinBox(0, 1000, inRange(station.publishPeriodMs, 0, 1000, 0), tr(" ms"));
    // Shown in place of the minimum, so 0 reads as "Adaptive": no floor of the station's own.
    publish->setSpecialValueText(tr("Adaptive"));
    m_table->setCellWidget(row, ColumnPublishPeriod, publish);
    m_table->setCellWidget(row, ColumnBeats, spinBox(1, 1000, inRange(station.syncBeats, 1, 1000, 1)));
    m_table->setCellWidget(row, ColumnSyncTimeout,
                           spinBox(1, 60000, inRange(station.syncTimeoutMs, 1, 60000, 500), tr(" ms")));
    m_table->setCellWidget(row, ColumnFallback, yesNo(station.syncFallback));
    // The row is looked up when the signal arrives, by comparing cell widgets, so the handler does
    // not depend on the row number the widget was created with.
    connect(sync, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, sync](int index) {
        for (int r = 0; r < m_table->rowCount(); ++r) {
            if (m_table->cellWidget(r, ColumnSync) == sync)
                updateSyncCells(r, sync->itemData(index).toBool());
        }
    });
    connect(publish, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, publish] {
        for (int r = 0; r < m_table->rowCount(); ++r) {
            if (m_table->cellWidget(r, ColumnPublishPeriod) == publish)
                updateCalculatedPeriod(r);
        }
    });
    // The handlers have not run for the initial values, so both updates are made by hand. Without
    // them every cell would stay enabled and the calculated period empty.
    updateSyncCells(row, station.joinSync);
    updateCalculatedPeriod(row);
}

// A station in SYNC is paced by beats, so its own publish period is disabled, and the other way
// round. Disabled cells keep their values and collectConfig still stores them.
void PeerExchangeSettingsDialog::updateSyncCells(int row, bool join)
{
    if (QWidget *publish = m_table->cellWidget(row, ColumnPublishPeriod))
        publish->setEnabled(!join);
    for (int column : {ColumnBeats, ColumnSyncTimeout, ColumnFallback}) {
        if (QWidget *cell = m_table->cellWidget(row, column))
            cell->setEnabled(join);
    }
}

// Takes the larger of the subscriber minimum and the station's floor, with a floor of 0 meaning
// none. With a minimum of 20 ms, a floor of 50 gives 50 and a floor of 10 gives 20.
void PeerExchangeSettingsDialog::updateCalculatedPeriod(int row)
{
    const QTableWidgetItem *plc = m_table->item(row, ColumnPlc);
    const int minimum = PeerExchangePsnet::subscriberMinimumPeriod(m_project, plc ? plc->text() : QString());
    const auto *floorBox = qobject_cast<QSpinBox *>(m_table->cellWidget(row, ColumnPublishPeriod));
    const int floor = floorBox ? floorBox->value() : 0;
    const int period = floor > 0 && floor > minimum ? floor : minimum;
    QTableWidgetItem *item = m_table->item(row, ColumnCalculatedPeriod);
    // Created on the first call for a row and reused later. The flags leave out editing because
    // the value is derived, and collectConfig does not read it.
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        m_table->setItem(row, ColumnCalculatedPeriod, item);
    }
    item->setText(QString::number(period));
    // A floor at or below the minimum changes nothing, so the tip then mentions the minimum alone.
    if (floor > 0 && minimum > 0 && floor > minimum)
        item->setToolTip(tr("Publish period floor is above the subscriber minimum (%1 ms). Channels use %2 ms.")
                             .arg(minimum)
                             .arg(period));
    else
        item->setToolTip(tr("Adaptive publish period is %1 ms.").arg(minimum));
}

void PeerExchangeSettingsDialog::updateRootKeyLabel()
{
    // The fingerprint is also empty for text too short to be a key, which then shows as not
    // generated.
    const QString fingerprint = PeerExchangePsnet::rootKeyFingerprint(m_rootKey);
    m_rootKeyLabel->setText(fingerprint.isEmpty() ? tr("Root key is not generated yet.")
                                                  : tr("Root key fingerprint: %1").arg(fingerprint));
}

void PeerExchangeSettingsDialog::onRegenerateRootKey()
{
    if (ModernMessageBox::question(
            this, tr("Multi-device data sharing"),
            tr("Regenerating the root key requires downloading Program to every member station. Continue?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The generator works on a settings record, so a temporary one carries the key. The project
    // keeps its old key until OK, and Cancel drops the new one.
    PeerExchangeConfig temporary;
    temporary.rootKey = m_rootKey;
    PeerExchangePsnet::regenerateRootKey(temporary);
    m_rootKey = temporary.rootKey;
    updateRootKeyLabel();
}

void PeerExchangeSettingsDialog::warn(const QString &text)
{
    ModernMessageBox::warning(this, tr("Multi-device data sharing"), text, QMessageBox::Ok);
}

// All IDs are checked before anything is collected, so a refusal leaves the project untouched and
// the dialog open. IDs 1, 2, 2 stop at the third row with the duplicate message.
void PeerExchangeSettingsDialog::accept()
{
    if (!m_project || !m_project->settings) {
        reject();
        return;
    }
    QSet<int> ids;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem *idItem = m_table->item(row, ColumnStationId);
        bool ok = false;
        const int id = stationIdOfText(idItem ? idItem->text() : QString(), &ok);
        if (!ok) {
            warn(tr("Station ID must be between 1 and 16."));
            return;
        }
        if (ids.contains(id)) {
            warn(tr("Station ID %1 is duplicated.").arg(id));
            return;
        }
        ids << id;
    }
    // Starts from the current settings so that what has no widget here, such as the remembered
    // topics, survives the edit.
    PeerExchangeConfig config = *m_project->settings;
    collectConfig(config);
    config.rootKey = m_rootKey;
    // Fills in a key only where the text is blank; the member then follows, so both hold what is
    // stored.
    PeerExchangePsnet::ensureRootKey(config);
    m_rootKey = config.rootKey;
    // Calling an empty std::function throws, hence the test.
    if (m_project->store)
        m_project->store(config);
    QDialog::accept();
}

// Overwrites the fields the widgets stand for and rebuilds the station list from the rows. The
// root key and topics are left to the caller.
void PeerExchangeSettingsDialog::collectConfig(PeerExchangeConfig &config) const
{
    // Not a user choice: sharing is on as soon as one PLC has a remote variable.
    config.enabled = false;
    if (m_project) {
        for (PLC *plc : m_project->plcs) {
            if (plc && !plc->remoteVars.empty())
                config.enabled = true;
        }
    }
    config.udpPort = m_udpPort->value();
    config.vlanId = m_vlanId->value();
    config.ttl = m_ttl->value();
    config.seqResetMs = m_seqReset->value();
    config.syncPeriodMs = m_syncPeriod->value();
    config.vlanTag = m_vlanTag->isChecked();
    config.syncMasterPlc = m_master->currentText();
    config.stations.clear();
    // The fallback applies when the cell holds no spin box.
    auto spinValue = [this](int row, int column, int fallback) {
        const auto *box = qobject_cast<QSpinBox *>(m_table->cellWidget(row, column));
        return box ? box->value() : fallback;
    };
    auto comboFlag = [this](int row, int column) {
        const auto *box = qobject_cast<QComboBox *>(m_table->cellWidget(row, column));
        return box && box->currentData().toBool();
    };
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem *plc = m_table->item(row, ColumnPlc);
        PeerExchangeStation station;
        station.plc = plc ? plc->text() : QString();
        // A station is tied to its PLC by name, so a nameless row cannot be stored.
        if (station.plc.isEmpty())
            continue;
        const QTableWidgetItem *idItem = m_table->item(row, ColumnStationId);
        bool ok = false;
        const int id = stationIdOfText(idItem ? idItem->text() : QString(), &ok);
        // accept has already refused invalid IDs; the 1 only covers a call without that check.
        station.stationId = ok ? id : 1;
        station.dataPcp = spinValue(row, ColumnPcp, 4);
        station.joinSync = comboFlag(row, ColumnSync);
        station.publishPeriodMs = inRange(spinValue(row, ColumnPublishPeriod, 0), 0, 1000, 0);
        station.syncBeats = spinValue(row, ColumnBeats, 1);
        station.syncTimeoutMs = spinValue(row, ColumnSyncTimeout, 500);
        station.syncFallback = comboFlag(row, ColumnFallback);
        config.stations << station;
    }
    // Derived like the enable flag: one joining station is enough, and an empty list gives false.
    config.syncEnabled = std::any_of(config.stations.cbegin(), config.stations.cend(),
                                     [](const PeerExchangeStation &s) { return s.joinSync; });
}
