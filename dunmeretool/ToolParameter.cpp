#include "ToolParameter.h"

ToolParameter::ToolParameter(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<ModuleParameter>("ModuleParameter");
    qRegisterMetaType<QList<ModuleParameter>>("QList<ModuleParameter>");
    using Iterable = QtMetaTypePrivate::QSequentialIterableImpl;
    if (!QMetaType::hasRegisteredConverterFunction<QList<ModuleParameter>, Iterable>())
        QMetaType::registerConverter<QList<ModuleParameter>, Iterable>(
            QtMetaTypePrivate::QSequentialIterableConvertFunctor<QList<ModuleParameter>>());
}

ToolParameter::~ToolParameter() { modules.clear(); }

void ToolParameter::applyModulesSaved(const QList<ModuleParameter> &saved)
{
    modules = saved;
    emit modulesSaved(saved);
}
