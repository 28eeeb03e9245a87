/*
 * Builds, copies, searches and destroys the nodes of a device tree.
 */
#include "moduleslot.h"

moduleslot::moduleslot(const QString &slotName) : name(slotName) {}

// The slot and size limits are not copied either and start at 255.
moduleslot::moduleslot(const moduleslot *entry)
    : name(entry->name), typeCode(entry->typeCode), text(entry->text), pixmapPath(entry->pixmapPath),
      family(entry->family), inputLen(entry->inputLen), outputLen(entry->outputLen), scanTime(entry->scanTime)
{
}

// Deletes the whole subtree, since each child deletes its own children in turn.
moduleslot::~moduleslot() { qDeleteAll(children); }

moduleslot *moduleslot::findChild(const QString &childName) const
{
    for (moduleslot *child : children)
        if (child->name == childName)
            return child;
    return nullptr;
}
