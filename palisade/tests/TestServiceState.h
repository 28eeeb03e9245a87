#pragma once

// What the test service plug-in saw, read by the tests through brindle_test_state.
struct TestServiceState
{
    int creates = 0;
    int starts = 0;
    int stops = 0;
    int deletes = 0;
    int alive = 0;
};

using TestServiceStateFunction = TestServiceState *(*)();
