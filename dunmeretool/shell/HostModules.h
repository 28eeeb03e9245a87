#pragma once

#include <dunmeretool/ToolParameter.h>

// Equal lengths and, position by position, equal type, address and block.
bool sameCouplers(const QList<ModuleParameter> &a, const QList<ModuleParameter> &b);
// The same couplers by type and address, in any order.
bool sameCouplerIdentities(const QList<ModuleParameter> &a, const QList<ModuleParameter> &b);
