/*
 * Gives ModuleChecklistDialog the identifier, title and prompt for choosing sub-modules.
 */
#include "SubmoduleSelectDialog.h"

SubmoduleSelectDialog::SubmoduleSelectDialog(QWidget *parent)
    : ModuleChecklistDialog(QStringLiteral("SubmoduleSelectDialog"), tr("添加子模块"), tr("请勾选要添加的子模块（可多选）"), parent)
{
}
