/*
 * Turns build output callbacks into a Qt signal through one hub, created on first use.
 */
#include "BulidOutMessage.h"

#include <plcmodel/BuildMessage.h>

BulidOutMessage::BulidOutMessage()
{
    setBuildOutput([this](const QString &plcName, const QString &framePath, const QString &text) {
        emit sendShowBuildInfo(plcName, framePath, text);
    });
}

BulidOutMessage::~BulidOutMessage()
{
    // The callback captures this and must not outlive it.
    setBuildOutput({});
}

BulidOutMessage *BulidOutMessage::instance()
{
    static BulidOutMessage hub;
    return &hub;
}
