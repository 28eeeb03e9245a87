// The rack's elements of the hardware configuration file and of the build output.
#include "Module.h"
#include "SubModule.h"

#include <QDomDocument>

// Writes the channel addresses under one iomaps element, which is added even when it stays empty.
// Variables with no bytes are left out, and readIoMaps passes over them too. Where mapList is
// shorter than the channel count the map attribute is missing: with four channels and two
// addresses, channels 0 and 1 carry a map, 2 and 3 do not.
void ModuleFrame::writeIoMaps(QDomDocument &doc, QDomElement &parent) const
{
    QDomElement iomaps = doc.createElement(QStringLiteral("iomaps"));
    for (const ModuleDataPtr &variable : ioVariables) {
        if (variable->byteLength == 0)
            continue;
        QDomElement var = doc.createElement(QStringLiteral("var"));
        var.setAttribute(QStringLiteral("name"), variable->name);
        var.setAttribute(QStringLiteral("data_dir"), variable->direction);
        var.setAttribute(QStringLiteral("data_type"), variable->dataType.kind());
        var.setAttribute(QStringLiteral("channel"), variable->channelCount);
        for (int i = 0; i < variable->channelCount; ++i) {
            QDomElement iomap = doc.createElement(QStringLiteral("iomap"));
            iomap.setAttribute(QStringLiteral("channel"), i);
            if (i < variable->mapList.size())
                iomap.setAttribute(QStringLiteral("map"), variable->mapList.at(i));
            var.appendChild(iomap);
        }
        iomaps.appendChild(var);
    }
    parent.appendChild(iomaps);
}

// The build output gives the first channel's address and the number of channels, not one entry per
// channel as the configuration file does. Variables without channels are left out as well, and an
// empty mapList gives an empty Map.
void ModuleFrame::writeBuildVars(QDomDocument &doc, QDomElement &parent, bool simplifyMap) const
{
    for (const ModuleDataPtr &variable : ioVariables) {
        if (variable->byteLength == 0 || variable->channelCount == 0)
            continue;
        QDomElement var = doc.createElement(QStringLiteral("Var"));
        var.setAttribute(QStringLiteral("Name"), variable->name);
        var.setAttribute(QStringLiteral("Dir"), variable->direction);
        var.setAttribute(QStringLiteral("Type"), variable->dataType.kind());
        var.setAttribute(QStringLiteral("Num"), variable->channelCount);
        const QString map = variable->mapList.isEmpty() ? QString() : variable->mapList.first();
        var.setAttribute(QStringLiteral("Map"), simplifyMap ? map.simplified() : map);
        parent.appendChild(var);
    }
}

// Restores addresses into variables that already exist; it creates neither variables nor list
// entries. Variables are matched by name, the first match counts, and unknown names are skipped.
// Channels the file does not list keep their address.
void ModuleFrame::readIoMaps(const QDomElement &element)
{
    // Only a direct child is taken, so a main module does not pick up the iomaps nested in its
    // sub-modules.
    const QDomElement iomaps = element.firstChildElement(QStringLiteral("iomaps"));
    const QDomNodeList vars = iomaps.elementsByTagName(QStringLiteral("var"));
    for (int v = 0; v < vars.count(); ++v) {
        const QDomElement var = vars.item(v).toElement();
        const QString varName = var.attribute(QStringLiteral("name"));
        const auto found = std::find_if(ioVariables.cbegin(), ioVariables.cend(), [&](const ModuleDataPtr &variable) {
            return variable->name == varName && variable->byteLength != 0;
        });
        if (found == ioVariables.cend())
            continue;
        const ModuleDataPtr &variable = *found;
        const QDomNodeList iomapList = var.elementsByTagName(QStringLiteral("iomap"));
        const int count = qMin(variable->channelCount, iomapList.count());
        for (int j = 0; j < count; ++j) {
            const QDomElement iomap = iomapList.item(j).toElement();
            bool ok = false;
            const int index = iomap.attribute(QStringLiteral("channel")).toInt(&ok);
            // The stored channel number picks the entry, not the order in the file. It must point
            // at an existing entry, because mapList is not grown here. A missing map attribute
            // makes the address empty.
            if (ok && index >= 0 && index < variable->mapList.size())
                variable->mapList[index] = iomap.attribute(QStringLiteral("map"));
        }
    }
}

// No parameters are written here: those of a right sub-module are in the block that the main
// module's element holds.
void SubModule::writeConfigElement(QDomDocument &doc, QDomNode &parent) const
{
    QDomElement element = doc.createElement(QStringLiteral("submodule"));
    element.setAttribute(QStringLiteral("name"), name);
    element.setAttribute(QStringLiteral("slot"), slotNumber());
    writeIoMaps(doc, element);
    parent.appendChild(element);
}

void SubModule::writeBuildVars(QDomDocument &doc, QDomNode &sub) const
{
    // toElement gives another handle to the same node, so what is appended to it appears in sub.
    QDomElement element = sub.toElement();
    // The qualified name is needed because this class's own writeBuildVars hides the base version.
    ModuleFrame::writeBuildVars(doc, element, false);
}

void Module::writeConfigElement(QDomDocument &doc, QDomNode &parent) const
{
    QDomElement module = doc.createElement(QStringLiteral("module"));
    module.setAttribute(QStringLiteral("name"), name);
    writeIoMaps(doc, module);
    QDomElement submodules = doc.createElement(QStringLiteral("submodules"));
    for (const SubModule *sub : m_right)
        sub->writeConfigElement(doc, submodules);
    module.appendChild(submodules);
    // Left sub-modules are outside the common block, so each one stores its own Parameters. The
    // element is omitted when there are none.
    if (!m_left.isEmpty()) {
        QDomElement left = doc.createElement(QStringLiteral("left_submodules"));
        for (const SubModule *sub : m_left) {
            QDomElement element = doc.createElement(QStringLiteral("submodule"));
            element.setAttribute(QStringLiteral("name"), sub->name);
            element.setAttribute(QStringLiteral("slot"), sub->slotNumber());
            QDomElement parameters = doc.createElement(QStringLiteral("Parameters"));
            parameters.appendChild(doc.createTextNode(parameterBytesToText(sub->parameterBytes())));
            element.appendChild(parameters);
            left.appendChild(element);
        }
        module.appendChild(left);
    }
    QDomElement parameters = doc.createElement(QStringLiteral("Parameters"));
    parameters.appendChild(doc.createTextNode(parameterBytesToText(collectParameterBlock())));
    module.appendChild(parameters);
    parent.appendChild(module);
}

void Module::writeBuildElement(QDomDocument &doc, QDomNode &parent) const
{
    QDomElement module = doc.createElement(QStringLiteral("Module"));
    module.setAttribute(QStringLiteral("Name"), name);
    module.setAttribute(QStringLiteral("Subnum"), m_right.size());
    module.setAttribute(QStringLiteral("Varnum"), ioVariables.size());
    writeBuildVars(doc, module, true);
    QDomElement subs = doc.createElement(QStringLiteral("SubS"));
    for (int i = 0; i < m_right.size(); ++i) {
        const SubModule *sub = m_right.at(i);
        QDomElement element = doc.createElement(QStringLiteral("Sub"));
        // This is the index in the right list, not the rack slot: modules in slots 1 and 3 are
        // written as 0 and 1.
        element.setAttribute(QStringLiteral("Slot"), i);
        element.setAttribute(QStringLiteral("Name"), sub->name);
        element.setAttribute(QStringLiteral("ID"), QString::number(sub->identNumber));
        element.setAttribute(QStringLiteral("Varnum"), sub->ioVariables.size());
        sub->writeBuildVars(doc, element);
        subs.appendChild(element);
    }
    module.appendChild(subs);
    QDomElement parameters = doc.createElement(QStringLiteral("Parameters"));
    parameters.setAttribute(QStringLiteral("Value"), parameterBytesToText(collectParameterBlock()));
    module.appendChild(parameters);
    parent.appendChild(module);
}

namespace {

// The stored slot when the element has a usable one; files written before it was stored have none.
int storedSlot(const QDomElement &element, int fallback)
{
    bool ok = false;
    // toInt gives 0 for unreadable text as well as for a stored 0; ok tells them apart, so a
    // stored 0 is returned and the caller skips it.
    const int slot = element.attribute(QStringLiteral("slot")).toInt(&ok);
    return ok ? slot : fallback;
}

} // namespace

// The block is applied last because its bytes are shared out among the right sub-modules installed
// by then. Sub-modules are created with the main module's family, since their elements are read
// only for a name. Modules already in the rack are replaced only in slots the element fills; the
// others stay.
void Module::readConfigElement(const QDomElement &moduleElement, const std::function<void(SubModule *)> &shown)
{
    readIoMaps(moduleElement);
    int next = 1;
    const QDomElement submodules = moduleElement.firstChildElement(QStringLiteral("submodules"));
    for (QDomElement element = submodules.firstChildElement(QStringLiteral("submodule")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("submodule"))) {
        const int slot = storedSlot(element, next);
        if (slot < 1)
            continue;
        SubModule *module = installSubModule(element.attribute(QStringLiteral("name")), family, slot);
        if (!module)
            continue;
        if (shown)
            shown(module);
        // An element without a slot follows the last module installed: after slot 4 it gets 5. A
        // skipped element leaves the count unchanged.
        next = module->slotNumber() + 1;
        module->readIoMaps(element);
    }
    // Left slots count down from -1, away from the main module.
    next = -1;
    const QDomElement left = moduleElement.firstChildElement(QStringLiteral("left_submodules"));
    for (QDomElement element = left.firstChildElement(QStringLiteral("submodule")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("submodule"))) {
        const int slot = storedSlot(element, next);
        if (slot > -1)
            continue;
        SubModule *module = installLeftSubModule(element.attribute(QStringLiteral("name")), family, slot);
        if (!module)
            continue;
        module->readIoMaps(element);
        const QString text = element.firstChildElement(QStringLiteral("Parameters")).text();
        // Without this test an empty text would be parsed as one zero byte.
        if (!text.isEmpty())
            module->applyParameterBytes(parameterBytesFromText(text));
        next = module->slotNumber() - 1;
    }
    // Looked up as a direct child, so the Parameters of left sub-modules are not mistaken for the
    // block.
    const QString text = moduleElement.firstChildElement(QStringLiteral("Parameters")).text();
    if (!text.isEmpty())
        applyParameterBlock(parameterBytesFromText(text));
}
