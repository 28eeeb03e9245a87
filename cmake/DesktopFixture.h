#pragma once

#include "MissingPeer.h"
#include "OwnDesktop.h"

#include <QString>

// A fixture whose tests use the program's own windows on its desktop (OwnDesktop): the base's set-up
// and then setUpOnDesktop once the desktop is there; without it each test is a missing peer.
template <typename Base>
class DesktopFixture : public Base
{
protected:
    static void SetUpTestSuite() { OwnDesktop::start(); }
    static void TearDownTestSuite() { OwnDesktop::stop(); }
    void SetUp() override
    {
        const QString missing = OwnDesktop::missing();
        if (!missing.isEmpty())
            QUORVANTIS_MISSING_PEER(missing.toStdString());
        Base::SetUp();
        if (!::testing::Test::HasFatalFailure())
            setUpOnDesktop();
    }
    virtual void setUpOnDesktop() {}
};
