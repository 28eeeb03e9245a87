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
    // The file's image, or false (with a message when it cannot be opened).
    bool readHexFile(QByteArray &image);
    // The image and its 12-byte header; false, after telling the user, when
    // the file is no usable HEX file.
    bool prepareFirmware(QByteArray &image, QByteArray &header);

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    QLineEdit *lineEdit;
};
