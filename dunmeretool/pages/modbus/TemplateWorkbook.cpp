#include "TemplateWorkbook.h"

#include <dunmeretool/shell/ToolState.h>

#include <QDir>
#include <QFile>

TemplateCopy copyTemplateWorkbook(const QString &templateName, const QString &path)
{
    const QString templatePath = QDir(toolBaseDir()).filePath(QStringLiteral("Template/") + templateName);
    if (!QFile::exists(templatePath))
        return TemplateCopy::TemplateMissing;
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(templatePath, partial) || (QFile::exists(path) && !QFile::remove(path)) ||
        !QFile::rename(partial, path)) {
        QFile::remove(partial);
        return TemplateCopy::Failed;
    }
    return TemplateCopy::Copied;
}
