#pragma once

#include <QDialog>

class PLC;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTextBrowser;
class QWidget;

// "Device info": the PLC's identity, its device areas, the instructions,
// system function blocks and functions of its device description, and the
// fieldbus map with where automatic mapping starts in M and D.
class plcinfo_Dialog : public QDialog
{
    Q_OBJECT
public:
    explicit plcinfo_Dialog(PLC *plc, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    QTableWidget *resourcesTable() const { return m_resources; }
    QTableWidget *definitionTable(int family) const;
    QTableWidget *mapTable() const { return m_map; }
    QSpinBox *mStartBox() const { return m_mStart; }
    QSpinBox *dStartBox() const { return m_dStart; }
    QPushButton *applyButton() const { return m_apply; }
    QWidget *mapOptions() const { return m_mapOptions; }

private:
    void apply();
    void fillMap();

    PLC *m_plc;
    QTabWidget *m_tabs = nullptr;
    QTableWidget *m_resources = nullptr;
    QTableWidget *m_functions = nullptr;
    QTableWidget *m_blocks = nullptr;
    QTableWidget *m_calls = nullptr;
    QTableWidget *m_map = nullptr;
    QWidget *m_mapOptions = nullptr;
    QSpinBox *m_mStart = nullptr;
    QSpinBox *m_dStart = nullptr;
    QPushButton *m_apply = nullptr;
};
