#pragma once

#include <QDialog>

class PLCEthConnect;
class ProjectMag;
class QDialogButtonBox;
class QLabel;
class IpAddressEdit;
class QLineEdit;
class QSpinBox;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

// Picks a PLC or HMI model from the installation's device list and proposes
// a free device name; creates nothing in the project itself.
class addPLCDialog : public QDialog
{
    Q_OBJECT
public:
    // Kind filter: 0 PLC families only, 1 HMI families only, else both.
    addPLCDialog(ProjectMag *project, int kindFilter, QWidget *parent = nullptr,
                 const QString &deviceListFile = QString());

    enum Role { DescriptionRole = Qt::UserRole, ProductCodeRole = Qt::UserRole + 1, HmiRole = Qt::UserRole + 2 };

    bool isHmiDevice() const { return m_hmi; }
    QString deviceType() const;
    QString deviceFamily() const { return m_family; }
    unsigned productCode() const { return m_productCode; }
    QString deviceName() const;
    QString deviceLabel() const;
    QString deviceComment() const;
    QString hostAddress() const;
    int runtimePort() const;
    // The Ethernet link to the address on the device port; the caller owns it.
    PLCEthConnect *createLink() const;

    QTreeWidget *deviceTree() const { return m_tree; }
    IpAddressEdit *addressField() const { return m_ip; }
    QLineEdit *labelField() const { return m_label; }
    QSpinBox *portBox() const { return m_port; }
    QLabel *portLabel() const { return m_portLabel; }

    // "0x" hexadecimal, a leading "0" octal, else decimal; 0 when unreadable.
    static unsigned parseModuleId(const QString &text);
    bool isNameUsed(const QString &name) const;
    QString nextFreeName(bool hmi) const;

public slots:
    void accept() override;
    void on_treeWidget_itemSelectionChanged();
    void on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_lineEdit_plcname_textChanged(const QString &text);

private:
    void loadDeviceList(const QString &path);
    void applyDeviceKind(int kind);

    ProjectMag *m_project;
    QString m_defaultName;
    QString m_family;
    unsigned m_productCode = 0;
    int m_kindFilter;
    bool m_hmi;
    QLineEdit *m_type = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_label = nullptr;
    QTreeWidget *m_tree = nullptr;
    IpAddressEdit *m_ip = nullptr;
    QLabel *m_portLabel = nullptr;
    QSpinBox *m_port = nullptr;
    QTextBrowser *m_comment = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
