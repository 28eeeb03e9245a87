#pragma once

// What the property grid of the screen editor shows for an element prop key:
// label, section, editor kind and whether another editor owns the key; and
// which variables a binding or action may use.

#include <tavrel/TavrelExport.h>

#include <QString>
#include <QStringList>

enum class HmiVarTypeFilter { Any = 0, Bool = 1, Numeric = 2, Value = 3, Text = 4 };

TAVREL_EXPORT QString hmiPropLabel(const QString &key);
TAVREL_EXPORT QString hmiPropSection(const QString &key);
TAVREL_EXPORT QStringList hmiPropEnumChoices(const QString &key, const QString &elementType);
TAVREL_EXPORT bool hmiPropIsBoolKey(const QString &key);
TAVREL_EXPORT bool hmiPropIsColorKey(const QString &key);
TAVREL_EXPORT bool hmiPropIsDedicatedKey(const QString &key);
TAVREL_EXPORT bool hmiPropIsFloatKey(const QString &key);
TAVREL_EXPORT bool hmiPropIsImageKey(const QString &key);
TAVREL_EXPORT bool hmiPropIsIntKey(const QString &key);
TAVREL_EXPORT bool hmiPropIsStyleSkipKey(const QString &key);

TAVREL_EXPORT bool hmiVarTypeIsBool(const QString &type);
TAVREL_EXPORT bool hmiVarTypeIsNumeric(const QString &type);
TAVREL_EXPORT bool hmiVarTypeIsString(const QString &type);
TAVREL_EXPORT bool hmiVarTypeMatchesFilter(const QString &type, HmiVarTypeFilter filter);
TAVREL_EXPORT HmiVarTypeFilter hmiFilterForBindProp(const QString &prop);
// The filter of one element type's binding row: a toggle button's value is the
// bit it toggles (or a number its states show), so it takes any variable.
TAVREL_EXPORT HmiVarTypeFilter hmiFilterForBindProp(const QString &prop, const QString &elementType);
TAVREL_EXPORT HmiVarTypeFilter hmiFilterForActionCmd(const QString &cmd);
TAVREL_EXPORT QString hmiBindNeedForFilter(HmiVarTypeFilter filter);
