#pragma once

#include <QString>

// The gateway pages' blank command sheets, copied from the "Template" folder
// of the tool base folder.
enum class TemplateCopy { Copied, TemplateMissing, Failed };

// Copies Template/<templateName> to path. A file already at path is replaced
// only once the copy beside it is whole, so a failure leaves it in place.
TemplateCopy copyTemplateWorkbook(const QString &templateName, const QString &path);
