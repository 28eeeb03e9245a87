#pragma once

#include "GatewayTablePage.h"

#include <QObject>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The command table of a Modbus master gateway: one Modbus request per row,
// the input and output bytes each row occupies and the module's totals. Its
// share of the parameter block is one 6-byte record per row and, with slot
// control, one 00 00 FE 00 00 00 record; the share takes every byte it is handed.
class modbusconfig : public GatewayTablePage
{
    Q_OBJECT
public:
    explicit modbusconfig(QWidget *parent = nullptr);

    QByteArray parameterData() override;
    int setParameterData(const QByteArray &bytes) override;
    // The bytes of the front of bytes that a page would take, read without a page.
    static int tableShare(const modulebase *entry, const QByteArray &bytes);
    static int tableRecords(const QByteArray &share);
    void retranslatePage(int language) override;

    void recalculate();
    // Appends a row unless the slot limit is reached; false then.
    bool addRow(int slave, int code, int registerAddress, int length);
    // Reads rows from the first sheet of a workbook: false when it cannot be read.
    bool importWorkbook(const QString &path);
    // Copies the template of the interface language to path.
    bool createWorkbook(const QString &path);

    QCheckBox *cbxSlotCtrl;
    QLineEdit *lineEdit_sumslots;
    QLineEdit *lineEdit_suminsize;
    QLineEdit *lineEdit_sumoutsize;
    QPushButton *pushButton;
    QPushButton *pushButton_2;
    int language = 0;

private:
    void show_menu();
    void additem();
    void delitem();
    void functionChanged();
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    int appendRow(int slave, int code, int registerAddress, int length, int minimumLength);
    QComboBox *functionAt(int row) const;
    int rowCode(int row) const;

    QLabel *label;
    QLabel *label_2;
    QLabel *label_3;
    QLabel *label_4;
};
