#pragma once

#include <QDialog>

class PLC_Project;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTextBrowser;

// "Replace Device": another model of the PLC's family from the device list;
// OK gives the PLC that model, which reloads its device description.
class ModfiyPLCTypeDialog : public QDialog
{
    Q_OBJECT
public:
    // Without a list file the installation's device list is read.
    ModfiyPLCTypeDialog(PLC_Project *plc, QWidget *parent = nullptr, const QString &deviceListFile = QString());

    QComboBox *modelBox() const { return m_models; }
    QTextBrowser *descriptionView() const { return m_description; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

public slots:
    void on_comboBox_currentIndexChanged(int index);
    void on_pushButton_ok_clicked();
    void on_pushButton_cancel_clicked();

private:
    void fillModels(const QString &path);

    PLC_Project *m_plc;
    QLineEdit *m_family = nullptr;
    QComboBox *m_models = nullptr;
    QTextBrowser *m_description = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
