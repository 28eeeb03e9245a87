/*
 * Fetches parameter groups from the CPU module of the hardware frame and creates the constants
 * that stand for axis and counter channels. Both public create functions pass their type name,
 * their name for channel 0 and a comment template to createRefVar, which does the work.
 */
#include "SpecialFunctions.h"

#include "hardwaretree.h"

#include <frames/Framebase.h>
#include <hardware/rack/Module.h>
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>

namespace SpecialFunctions {

bool isFrameLabel(const QString &text)
{
    // An empty text passes this loop, so isSymbolName alone decides on it.
    for (const QChar c : text) {
        if (c.isSpace())
            return false;
    }
    return isSymbolName(text);
}

menubase *cpuGroup(PLC_Project *plc, const QString &name)
{
    // Each step may yield null and the next one tests for it, so callers have to expect null.
    Framebase *hardware = plc ? plc->findSimpleFrame(QStringLiteral("Hardwareconfig")) : nullptr;
    auto *tree = hardware ? qobject_cast<hardwaretree *>(hardware->paletteWidget()) : nullptr;
    Module *cpu = tree ? tree->mainModule() : nullptr;
    return cpu ? cpu->findMenu(name) : nullptr;
}

} // namespace SpecialFunctions

namespace {

PLC_VAR_PTR createRefVar(PLC_Project *plc, const char *type, const char *none, const QString &comment,
                         const QString &name, const QString &label, int channel)
{
    if (!plc)
        return nullptr;
    const QString varName = SpecialFunctions::isFrameLabel(label) ? label : name;
    PLC_VAR_PTR var = plc->findOrAddVar(varName, findTypeByName(QLatin1String(type)));
    if (!var)
        return nullptr;
    // Channel 0 gets the symbolic name, such as AXIS_NONE, while channel 3 gets the text 3.
    // Address, kind and comment are overwritten on whatever variable findOrAddVar returned.
    var->setAddress(channel == 0 ? QLatin1String(none) : QString::number(channel));
    var->setKind(PLC_VarKind::Constant);
    var->setComment(comment.arg(channel));
    return var;
}

} // namespace

PLC_VAR_PTR createAxisRefVar(PLC_Project *plc, const QString &name, const QString &label, int channel)
{
    return createRefVar(plc, "AXIS_REF", "AXIS_NONE",
                        QStringLiteral("Firmware high-speed pulse output axis channel %1 reference; motion control, "
                                       "servo stepper pulse output"),
                        name, label, channel);
}

PLC_VAR_PTR createHscRefVar(PLC_Project *plc, const QString &name, const QString &label, int channel)
{
    return createRefVar(plc, "HSC_REF", "HSC_NONE",
                        QStringLiteral("Firmware high-speed counter (HSC) channel %1 reference; encoder pulse input, "
                                       "counter input"),
                        name, label, channel);
}
