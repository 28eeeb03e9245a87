#include "TemplateWorkbook.h"

#include <dunmeretool/shell/ToolState.h>

#include <foundation/files/FileBytes.h>

#include <QDir>
#include <QFile>

TemplateCopy copyTemplateWorkbook(const QString &templateName, const QString &path)
{
    const QString templatePath = QDir(toolBaseDir()).filePath(QStringLiteral("Template/") + templateName);
    if (!QFile::exists(templatePath))
        return TemplateCopy::TemplateMissing;
    // The file at path is replaced only by a whole copy.
    QByteArray bytes;
    if (!readFileBytes(templatePath, bytes) || !writeFileBytes(path, bytes))
        return TemplateCopy::Failed;
    return TemplateCopy::Copied;
}
