#pragma once

#include <ferrule/model/EipEdsParam.h>

#include <QDialog>
#include <QString>
#include <QVector>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// One connection the dialog offers; owns copies of the connection's parameters.
struct EipConnectionEditEntry
{
    EipConnectionEditEntry() = default;
    EipConnectionEditEntry(const EipConnectionEditEntry &other);
    EipConnectionEditEntry &operator=(const EipConnectionEditEntry &other);
    EipConnectionEditEntry(EipConnectionEditEntry &&) = default;
    EipConnectionEditEntry &operator=(EipConnectionEditEntry &&) = default;

    QString name;
    QString path;
    std::unique_ptr<EipEdsParam> rpiParam;
    std::unique_ptr<EipEdsParam> t2oRpiParam;
    std::unique_ptr<EipEdsParam> o2tSizeParam;
    std::unique_ptr<EipEdsParam> t2oSizeParam;
    std::unique_ptr<EipEdsParam> proxyConfigParam;
    std::unique_ptr<EipEdsParam> configSizeParam;
    quint32 triggerTransport = 0;
    quint32 connectionParameters = 0;
};

// Edits one I/O connection: trigger, transport, RPI, sizes, the network parameters of both directions and the path.
class EipConnectionEditDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EipConnectionEditDialog(QWidget *parent);

    void setEntries(const QVector<EipConnectionEditEntry> &entries);
    void selectEntry(int index);
    void setNameEditable(bool editable);
    void setSizesEditable(bool editable);
    void setRpiMs(int ms);
    int rpiMs() const;
    void setO2tSizeBytes(int bytes);
    int o2tSizeBytes() const;
    void setT2oSizeBytes(int bytes);
    int t2oSizeBytes() const;
    void setConfigSizeBytes(int bytes);
    int configSizeBytes() const;
    QString connectionName() const;
    QString connectionPathText() const;
    quint32 triggerTransportWord() const;
    quint32 connectionParametersWord() const;

    // The largest RPI in milliseconds whose microseconds still fit the connection's RPI fields.
    static constexpr int kMaxRpiMs = 2147483;

    QComboBox *nameBox = nullptr;
    QLineEdit *pathEdit = nullptr;
    QComboBox *triggerBox = nullptr;
    QComboBox *transportBox = nullptr;
    QSpinBox *rpiBox = nullptr;
    QComboBox *timeoutMultiplierBox = nullptr;
    QSpinBox *o2tSizeBox = nullptr;
    QSpinBox *configSizeBox = nullptr;
    QSpinBox *t2oSizeBox = nullptr;
    QComboBox *typeBox[2] = {};     // O->T, T->O
    QComboBox *priorityBox[2] = {};
    QComboBox *fixedBox[2] = {};
    QComboBox *formatBox[2] = {};
    QSpinBox *inhibitBox[2] = {};
    QRadioButton *normalConnection = nullptr;
    QCheckBox *routeChecks[3] = {}; // config, consuming, producing
    QSpinBox *routeBoxes[3][3] = {}; // class, instance, attribute per row
    QLineEdit *routePathEdit = nullptr;
    QPushButton *confirmButton = nullptr;

private:
    void loadEntry(int index);
    void readPathIntoRoute(const QString &path);
    void rebuildRoutePath();

    QVector<EipConnectionEditEntry> m_entries;
    bool m_loading = false;
    quint32 m_triggerTransport = 0;
    quint32 m_connectionParameters = 0;
};
