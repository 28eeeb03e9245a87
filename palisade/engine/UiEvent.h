#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace Hmi {

enum UiEventType : qint32 {
    UiClick = 0,
    UiSlide = 1,
    UiNudge = 2,
    UiEnter = 3,
    UiMomentary = 4,
    UiJog = 5,
    UiGoto = 6,
    UiPopupOpen = 7,
    UiPopupClose = 8,
    UiBoot = 9,
    UiLogin = 10,
    UiUnlock = 11,
    UiLogout = 12,
    UiLogoutBoot = 13,
    UiAck = 14,
    UiSetTag = 15,
    UiRecipeLoad = 16,
    UiRecipeSave = 17,
    UiReport = 18,
    UiRetryWrite = 19,
    UiReload = 20,
    UiReloadFrom = 21,
    // The operator answered no to the question before an input: nothing is written.
    UiDeclined = 22,
};

// One operator event as the screens and the web gateway send it.
struct UiEvent
{
    quint64 requestId = 0;
    UiEventType type = UiClick;
    QString channel;
    QString screenId;
    QString elementId;
    QVariant value;
    bool confirmed = false;
    // The account of this machine the event came from ("uid 1000"), as the log names who
    // operates; empty for the local panel and for a peer on another host.
    QString account;
};

// The kind's name in log lines; "event" for a code outside the table.
QString uiEventTypeName(int type);

} // namespace Hmi

Q_DECLARE_METATYPE(Hmi::UiEvent)
Q_DECLARE_METATYPE(Hmi::UiEventType)
