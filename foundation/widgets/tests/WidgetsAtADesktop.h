#pragma once

#include <DesktopFixture.h>

#include <gtest/gtest.h>

// The widgets' tests on the program's own desktop: one suite, since the desktop a suite starts is stopped at its
// end and the application's display with it.
class WidgetsAtADesktop : public DesktopFixture<::testing::Test>
{
};
