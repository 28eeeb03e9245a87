#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// A peer or tool a test needs is missing. The test fails and names it, so that a machine without it
// cannot pass the suite unnoticed; with QUORVANTIS_ALLOW_MISSING_PEERS=1 the test is skipped instead,
// and test.sh lists the skipped tests at the end of the run.
namespace QuorvantisTest {

inline bool missingPeersAllowed()
{
    const char *allowed = std::getenv("QUORVANTIS_ALLOW_MISSING_PEERS");
    return allowed && std::strcmp(allowed, "1") == 0;
}

inline ::testing::TestPartResult::Type missingPeerResult()
{
    return missingPeersAllowed() ? ::testing::TestPartResult::kSkip : ::testing::TestPartResult::kFatalFailure;
}

inline const char *missingPeerSummary()
{
    return missingPeersAllowed() ? "Skipped" : "Failed (QUORVANTIS_ALLOW_MISSING_PEERS=1 skips this test)";
}

} // namespace QuorvantisTest

// Ends the test, as GTEST_SKIP and FAIL do (in a fixture's SetUp no test body runs); `what` is streamed
// into the message: the program or package that is missing.
#define QUORVANTIS_MISSING_PEER(what)                                                                      \
    return ::testing::internal::AssertHelper(::QuorvantisTest::missingPeerResult(), __FILE__, __LINE__,    \
                                             ::QuorvantisTest::missingPeerSummary())                        \
        = ::testing::Message() << "missing peer: " << what
