#include "ModuleSelectDialog.h"

ModuleSelectDialog::ModuleSelectDialog(QWidget *parent)
    : ModuleChecklistDialog(QStringLiteral("ModuleSelectDialog"), tr("添加主模块"), tr("请勾选要添加的主模块（可多选）"), parent)
{
}
