#pragma once

#include <QWidget>

class QLineEdit;

// The file cell of a firmware row: the HEX file's path, copy and open.
class FirmwareFileForm : public QWidget
{
    Q_OBJECT
public:
    explicit FirmwareFileForm(QWidget *parent = nullptr);

    QString filePath() const;
    void setFilePath(const QString &path);
    bool isPathEmpty() const;
    // The image of the file at the path and its 12-byte header; false with the reason when the file cannot be
    // read or is no usable HEX file. Asks nothing of the user and touches no widget: it runs on any thread.
    static bool prepareFirmware(const QString &path, QByteArray &image, QByteArray &header, QString *reason);

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    QLineEdit *lineEdit;
};
