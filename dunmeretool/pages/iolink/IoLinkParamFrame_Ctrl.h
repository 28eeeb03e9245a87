#pragma once

#include "Channel_Ctrl.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

// One port of the parameter page: the 20 ISDU rows the module keeps, tested,
// saved, read back and exchanged with a text file.
class IoLinkParamFrame_Ctrl : public Channel_Ctrl
{
    Q_OBJECT
public:
    static constexpr int kRows = 20;
    static constexpr int kDataMax = 64;
    static constexpr int kRecordSize = 70;

    explicit IoLinkParamFrame_Ctrl(QWidget *parent = nullptr);

    void retranslateFrame();
    void showRowTest(quint8 port, quint8 row, quint16 status);
    void showRowRead(const QByteArray &record, quint16 status);
    void showRowSave(quint8 port, quint8 row, quint16 status);
    // The row's record, or an empty array after the warning that says why not.
    QByteArray buildRowRecord(int row);

    QLineEdit *cell(int row, int column) const;
    QPushButton *testButton(int row) const;
    QString result(int row) const;

    QTableWidget *tableWidget;
    QPushButton *btnSave, *btnRead, *btnClear, *btnExport, *btnImport;

    enum Column { ResultColumn, TestColumn, IndexColumn, SubIndexColumn, DataColumn };

private slots:
    void on_btnSave_clicked();
    void on_btnRead_clicked();
    void on_btnClear_clicked();
    void on_btnExport_clicked();
    void on_btnImport_clicked();
    void OnClickSend();

private:
    void setResult(int row, const QString &text, bool failed);
    bool hexCell(int row, int column, const QString &title, const QString &warning, uint *value);
};
