#pragma once

#include "PeerExchangePsnet.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QWidget;

// "Multi-device data sharing": the stations of the project's PLCs, SYNC,
// the network options and the root key (shown only as its fingerprint).
// Works on a copy; the project changes only on OK.
class PeerExchangeSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    enum Column {
        ColumnPlc,
        ColumnStationId,
        ColumnPcp,
        ColumnSync,
        ColumnPublishPeriod,
        ColumnCalculatedPeriod,
        ColumnBeats,
        ColumnSyncTimeout,
        ColumnFallback,
        ColumnCount
    };

    // The project may be null: the widgets stay empty and OK rejects.
    PeerExchangeSettingsDialog(PeerExchangeProject *project, QWidget *parent = nullptr);

    void accept() override;

    QTableWidget *stationTable() const { return m_table; }
    QComboBox *masterCombo() const { return m_master; }
    QLabel *rootKeyLabel() const { return m_rootKeyLabel; }
    QPushButton *regenerateButton() const { return m_regenerate; }

private:
    void buildUi();
    void loadFromProject();
    void fillStationRow(int row, const PeerExchangeStation &station);
    void updateSyncCells(int row, bool join);
    void updateCalculatedPeriod(int row);
    void updateRootKeyLabel();
    void onRegenerateRootKey();
    void collectConfig(PeerExchangeConfig &config) const;
    void warn(const QString &text);

    PeerExchangeProject *m_project;
    QTableWidget *m_table = nullptr;
    QComboBox *m_master = nullptr;
    QSpinBox *m_syncPeriod = nullptr;
    QPushButton *m_advancedButton = nullptr;
    QWidget *m_advanced = nullptr;
    QSpinBox *m_udpPort = nullptr;
    QSpinBox *m_vlanId = nullptr;
    QSpinBox *m_ttl = nullptr;
    QSpinBox *m_seqReset = nullptr;
    QCheckBox *m_vlanTag = nullptr;
    QLabel *m_rootKeyLabel = nullptr;
    QPushButton *m_regenerate = nullptr;
    QString m_rootKey; // the key as OK would store it
};
