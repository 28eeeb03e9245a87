#pragma once

#include <QDialog>

class PLC_Project;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// Sets the device-level access protection of a PLC: the level, the read and
// write passwords and which operations need the control password. Outside
// the password fields only MD5 digests are kept, and only for this run.
class AccessProtectionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AccessProtectionDialog(PLC_Project *plc, QWidget *parent = nullptr);

    int selectedLevel() const;
    // The 52-byte record Modify sends: control, write and read digest, flags.
    QByteArray record() const;

private slots:
    void onAccessLevelChanged(int index);
    void onReadPasswordTextChanged(const QString &text);
    void onPlcChanged(int index);
    void onAccepted();

private:
    void buildForm();
    void loadFromPlc();
    void storeToPlc();
    quint32 flags() const;
    bool anyOperationTicked() const;
    QByteArray readDigest() const;
    QByteArray writeDigest() const;
    QByteArray controlDigest() const;
    QPushButton *eyeButton(QLineEdit *field, bool swapsIcon);

    PLC_Project *m_plc;
    QByteArray m_storedRead;
    QByteArray m_storedWrite;
    QByteArray m_storedControl;
    QComboBox *m_plcSelector = nullptr;
    QComboBox *m_level = nullptr;
    QLineEdit *m_read = nullptr;
    QLineEdit *m_write = nullptr;
    QLineEdit *m_control = nullptr;
    QPushButton *m_readEye = nullptr;
    QPushButton *m_writeEye = nullptr;
    QPushButton *m_controlEye = nullptr;
    QList<QCheckBox *> m_operations;
    QCheckBox *m_useWriteAsControl = nullptr;
    QCheckBox *m_remember = nullptr;
};
