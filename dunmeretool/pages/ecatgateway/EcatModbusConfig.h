#pragma once

#include <dunmeretool/pages/modbus/GatewayTablePage.h>

#include <QObject>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The command table of an EtherCAT-to-Modbus gateway with its EtherCAT
// identity. Its share: a 16-byte header (word switches, product code and
// name) and one 49-byte record per row; the share takes every byte it is handed,
// the table at most one record per slot.
class EcatModbusConfig : public GatewayTablePage
{
    Q_OBJECT
public:
    enum Column { Slave, Function, Register, Length, Trigger, PollTime, Timeout, Swap, BitAccess, Description,
                  ColumnCount };
    static constexpr int HeaderSize = 16;
    static constexpr int RecordSize = 49;

    explicit EcatModbusConfig(QWidget *parent = nullptr);

    QByteArray parameterData() override;
    int setParameterData(const QByteArray &bytes) override;
    // The bytes of the front of bytes that a page would take, read without a page.
    static int tableShare(const modulebase *entry, const QByteArray &bytes);
    // The whole records its share holds.
    static int tableRecords(const QByteArray &share);
    void retranslatePage(int language) override;

    void additem();
    void delitem();
    QString rowName(int row) const;
    int rowBitLength(int row) const;
    int functionIndex(int row) const;
    // The product code of the editor: 0 when it is not a hexadecimal number up to 7FFFFFFF.
    qint32 productCode() const;

    void setSlaveAddress(int row, int value);
    void createFunctionBox(int row);
    void setFunctionCode(int row, int code);
    void setRegisterAddress(int row, int value);
    void setDataLength(int row, int value);
    void updateDataLengthCell(int row);
    void setTriggerMode(int row, int index);
    void resetTriggerModeCell(int row);
    void setPollTime(int row, int ms);
    void setTimeout(int row, int ms);
    void setSwapBytes(int row, bool on);
    void setBitAccess(int row, bool on);
    void updateBitAccessCell(int row);
    void setDescription(int row, const QString &text);
    void newDescriptionEditor(int row);
    void clearRows();

    QPushButton *pushButton_newExcel;
    QPushButton *pushButton_Import;
    QPushButton *pushButton_ESI;
    QCheckBox *checkBox_state;
    QCheckBox *checkBox_ctl;
    QLineEdit *lineEdit_name;
    QLineEdit *lineEdit_code;
    int language = 0;

private:
    void show_menu();
    void functionChanged();
    void putDescription(int row, const QString &text, int longest);
};
