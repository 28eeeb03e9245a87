#include "ExportFile.h"

#include <foundation/files/FileBytes.h>

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>

bool saveExportFile(QWidget *parent, const QString &path, const QByteArray &bytes)
{
    QString error;
    if (writeFileBytes(path, bytes, &error))
        return true;
    QMessageBox::warning(parent, QCoreApplication::translate("ExportFile", "错误"),
                         QCoreApplication::translate("ExportFile", "文件\"%1\"保存失败：%2")
                             .arg(QDir::toNativeSeparators(path), error));
    return false;
}
