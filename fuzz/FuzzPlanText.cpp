// Execution plan texts as they come back from the chat (a plan card's reply, a
// stored session). Whatever is read must point inside its steps or nowhere,
// write back to a text that reads as the same plan, and give the plan card one
// line per step.
#include "FuzzSupport.h"

#include <agent/plan/PlanOrchestrator.h>

#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const AgentV2::ExecutionPlan plan = PlanOrchestrator::parsePlanText(QString::fromUtf8(fuzzBytes(data, size)));
    if (plan.current < -1 || plan.current >= plan.steps.size())
        fail("the cursor lies outside the steps");
    const QString text = PlanOrchestrator::planToTaggedText(plan);
    if (PlanOrchestrator::planToTaggedText(PlanOrchestrator::parsePlanText(text)) != text)
        fail("a written plan reads back as another plan");
    if (PlanOrchestrator::planSummaryText(plan.steps).count(QLatin1Char('\n')) != plan.steps.size())
        fail("the plan card text has other than one line per step");
    return 0;
}
