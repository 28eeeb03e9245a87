#include "ToolParameter.h"

ToolParameter::ToolParameter(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<QList<ModuleParameter>>("QList<ModuleParameter>");
}

ToolParameter::~ToolParameter() { modules.clear(); }

void ToolParameter::applyModulesSaved(const QList<ModuleParameter> &saved)
{
    modules = saved;
    emit modulesSaved(saved);
}
