#pragma once

#include <drivers/common/HmiDriverApi.h>

// What a test driver plug-in was asked and how it answers; each plug-in
// variant has its own copy, reached through tarnlink_test_state.
struct TestDriverState
{
    int startResult = 1;     // 0: start fails with "refused by test"
    int quality = 2;
    int setActiveResult = 1;
    int writeResult = 1;
    int reportType = -1;     // >= 0: every update carries this type
    int starts = 0;
    int setActiveCalls = 0;
    int lastActiveCount = -1;
    char lastActive[8][32] = {};
    int writes = 0;
    char lastWriteTag[64] = {};
    HmiValueView lastWrite{};
    char lastWriteText[64] = {};
    int mapCount = 0;
    char mapTags[16][32] = {};
    int mapTypes[16] = {};
    int mapPeriods[16] = {};
    char options[256] = {};
    int station = 0;
    int port = 0;
};

typedef TestDriverState *(*TestDriverStateFunction)();
