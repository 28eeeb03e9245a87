#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;

// Prepares an SD card that resets a controller to its factory state: the
// PLC model, the card, an optional FAT format and the reset options; the
// signed package goes to the card's root as "FIRMWARE.PKG".
class SDToolDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SDToolDialog(QWidget *parent = nullptr);
    // The folder of Devicelist.xml and the card roots to offer.
    SDToolDialog(QWidget *parent, const QString &deviceListFolder, const QStringList &driveRoots);

private slots:
    void on_pushButton_format_clicked();
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    void buildForm();
    void loadPlcModels(const QString &deviceListFolder);
    static bool isChecked(const QCheckBox *box);

    QComboBox *m_models = nullptr;
    QComboBox *m_drives = nullptr;
    QGroupBox *m_options = nullptr;
    QCheckBox *m_oneTime = nullptr;
    QCheckBox *m_retainNetwork = nullptr;
    QCheckBox *m_clearRetain = nullptr;
};
