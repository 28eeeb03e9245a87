#include "BulidOutMessage.h"

BulidOutMessage *BulidOutMessage::instance()
{
    static BulidOutMessage hub;
    return &hub;
}
