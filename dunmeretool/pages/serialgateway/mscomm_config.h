#pragma once

#include <dunmeretool/pages/modbus/GatewayTablePage.h>

#include <QObject>
#include <QPair>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
struct IoPoint;

// The command table of a serial communication gateway: one exchange on one of
// its two ports per row, Modbus or free protocol, the image bytes each row
// occupies, the status and control words and the totals, which it reports as
// the module's data lengths. After every change it rebuilds the coupler's I/O
// points from the table. Its share: a 2-byte header and an 18-byte record per
// row; the share takes every byte it is handed.
class mscomm_config : public GatewayTablePage
{
    Q_OBJECT
public:
    enum Column { Port, Slave, Function, Register, Swap, InputLength, OutputLength, Trigger, PollTime, Timeout,
                  InputBytes, OutputBytes, ColumnCount };
    static constexpr int FreeProtocol = 8;

    // Holds back the recalculations of many row edits; the last one to go recalculates once.
    class BatchEdit
    {
    public:
        explicit BatchEdit(mscomm_config &page) : page(page) { ++page.batchDepth; }
        ~BatchEdit()
        {
            if (--page.batchDepth == 0)
                page.recalculate();
        }
        BatchEdit(const BatchEdit &) = delete;
        BatchEdit &operator=(const BatchEdit &) = delete;

    private:
        mscomm_config &page;
    };

    explicit mscomm_config(QWidget *parent = nullptr);
    ~mscomm_config() override;

    QByteArray parameterData() override;
    int setParameterData(const QByteArray &bytes) override;
    // The bytes of the front of bytes that a page would take, read without a page.
    static int tableShare(const modulebase *entry, const QByteArray &bytes);
    static int tableRecords(const QByteArray &share);
    void retranslatePage(int language) override;
    void activatePage() override;
    int inputSize() override;
    int outputSize() override;

    void additem();
    void delitem();
    void recalculate();
    void clearRows();
    // The row's input and output bytes by its function and lengths.
    QPair<int, int> rowDataBytes(int row) const;
    int functionIndex(int row) const;

    // Row-cell operations, also used by the spreadsheet exchange.
    void createPortBox(int row);
    void setPort(int row, int index);
    void setSlaveAddress(int row, int value);
    void setRegisterAddress(int row, int value);
    void createFunctionBox(int row);
    void setRowFunction(int row, int code);
    void updateInputLengthCell(int row);
    void updateOutputLengthCell(int row);
    void updateTriggerCell(int row);
    void setInputLength(int row, int value);
    void setOutputLength(int row, int value);
    void setTriggerMode(int row, int index);
    void setPollTime(int row, int ms);
    void setTimeout(int row, int ms);
    void setSwapBytes(int row, bool on);

    QCheckBox *swapAt(int row) const;

    QCheckBox *checkBox_state;
    QCheckBox *checkBox_ctl;
    QCheckBox *swapcheckBox;
    QLineEdit *lineEdit_sumslots;
    QLineEdit *lineEdit_suminsize;
    QLineEdit *lineEdit_sumoutsize;
    QLineEdit *lineEdit_stateadd;
    QLineEdit *lineEdit_ctladd;
    QPushButton *pushButton_newExcel;
    QPushButton *pushButton_Import;
    int statusBase = 0;
    int controlBase = 0;

private:
    void show_menu();
    void functionChanged();
    void wordBoxesChanged();
    QSpinBox *lengthBox(int row, int column);
    void rebuildIoPoints();
    void appendRowIoPoints(int row, QList<IoPoint *> &points) const;
    void retranslateRow(int row);
    void showRecord(int row, const QByteArray &bytes, int at);

    QList<IoPoint *> madePoints;
    int batchDepth = 0;
};
