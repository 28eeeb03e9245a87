/*
 * Builds the frame and marks it as kind 1.
 */
#include "SubModule.h"

SubModule::SubModule(const QString &name, const QString &family) : ModuleFrame(name, family)
{
    kind = 1;
}
