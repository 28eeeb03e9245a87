/*
 * Declares a dialog that turns the JSON template of a topic entry into a table of register
 * addresses and back, with a highlighter for its editor. The caller passes an entry to the
 * constructor or to loadEntry, runs the dialog, and after acceptance calls storeEntry, since no
 * pointer to the entry is kept. Text changes and address edits each update the other side through
 * the slots, and watchText breaks the loop between them.
 */
#pragma once

#include "MqttRecords.h"

#include <QDialog>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QTextEdit;
class TitleForm;

// Colours the members, strings, numbers, booleans and nulls of a JSON text, line by line.
class jsonHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit jsonHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;

private:
    QTextCharFormat keyFormat, stringFormat, numberFormat, boolFormat, nullFormat;
};

// Edits one MQTT topic entry: topic, encoding, QoS, retain, period and the
// JSON payload template whose "%n" string values name gateway registers.
class Mqtt_Subscribe_Dialog : public QDialog
{
    Q_OBJECT
public:
    // Counted in UTF-16 units of the QString, not in UTF-8 bytes, so a text with Chinese
    // characters takes more bytes than this.
    static constexpr int kTemplateLimit = 500;

    explicit Mqtt_Subscribe_Dialog(QWidget *parent = nullptr);
    Mqtt_Subscribe_Dialog(MqttTopicEntry *entry, QWidget *parent = nullptr);

    void setDialogTitle(const QString &title);
    void setSendPeriodEditable(bool editable);
    void setRetainEditable(bool editable);
    void loadEntry(const MqttTopicEntry &entry);
    void storeEntry(MqttTopicEntry *entry) const;

    TitleForm *widget;
    QLineEdit *lineEdit_Topic;
    QComboBox *comboBox_Format;
    QComboBox *comboBox_QoS;
    QLabel *label_Retain;
    QRadioButton *radioButton_Retain;
    QLabel *label_sendtime;
    QSpinBox *spinBox_sendtime;
    QTextEdit *textEdit;
    QTableWidget *tableWidget;
    QLabel *label_info;
    QPushButton *pushButton;
    QPushButton *pushButton_2;
    QDialogButtonBox *buttonBox;

public slots:
    void textEdit_textChanged();
    // Acts on the table's current row, which has to be set before the call.
    void addess_Changed(const QString &text);
    void accept() override;
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    void watchText(bool on);
    void showStatus(const QString &text, const QColor &color);
    bool dropTypedSurplus();
    void addRow(const QString &name, const QString &placeholder, const QString &address);
    // Null when column 1 of the row holds no line edit.
    QLineEdit *addressEditor(int row) const;
};
