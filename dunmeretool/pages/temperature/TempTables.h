#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QTableWidget;
class module;
class modulebase;

// The inputs a temperature channel can control and the outputs it can drive:
// display text to the 13-character code the module reads, sorted by text.
struct TempChannelChoices
{
    QMap<QString, QString> inputs;
    QMap<QString, QString> outputs;

    static TempChannelChoices of(const module &coupler);
};

// The shared shape of the controller's two settings tables: row names in
// column 0, channels 1 to 8 in columns 1 to 8.
class TempSettingsTable : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kChannels = 8;

    QTableWidget *tableWidget;

protected:
    TempSettingsTable(const char *objectName, const QStringList &rowNames, QWidget *parent);
    QDoubleSpinBox *addNumberBox(int row, int channel, double minimum, double maximum, double value, int decimals);
    QComboBox *addCombo(int row, int channel, const QStringList &items);
    QDoubleSpinBox *numberAt(int row, int channel) const;
    QComboBox *comboAt(int row, int channel) const;
    // The channel whose cell holds this widget, 0 for none.
    int channelOf(const QWidget *cell, int row) const;
};

// "输入输出设置": each channel's control input, control output and limits,
// as the 272-byte block of plug 19, sub-identifier 18.
class Tempctl_input_Form : public TempSettingsTable
{
    Q_OBJECT
public:
    static constexpr int kRecordSize = 34;
    static constexpr int kCodeSize = 13;

    Tempctl_input_Form(modulebase *module, QWidget *parent = nullptr);

    void fillChannelOptions(const module &coupler);
    QByteArray settingsData() const;
    // Records beyond a short block keep what they show.
    void applySettingsData(const QByteArray &block);

private:
    void selectCode(QComboBox *combo, const QByteArray &code);
};

// "PID参数设置": each channel's control parameters, as the 192-byte block of
// plug 19, sub-identifier 16.
class Tempctl_PID_Form : public TempSettingsTable
{
    Q_OBJECT
public:
    static constexpr int kRecordSize = 24;

    Tempctl_PID_Form(modulebase *module, QWidget *parent = nullptr);

    QByteArray pidData() const;
    // Records beyond a short block keep what they show.
    void applyPidData(const QByteArray &block);
    void updateFuzzyRows(int channel);

public slots:
    // Both act on the channel of the combo that changed.
    void CtlModeChanged(int index);
    void FuzzyEnableChanged(int index);

private:
    int channelOfSender() const;
    void applyControlMode(int channel);
};
