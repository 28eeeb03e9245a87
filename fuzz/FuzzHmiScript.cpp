// One HMI script as a pack or the script editor gives it: the parser (as a
// script and as a binding expression), the analyser and a run against a host
// that logs its calls. Every parse must end, and a run stays within its budgets.
#include "FuzzSupport.h"

#include <hmi-schema/script/ScriptAnalyzer.h>
#include <hmi-schema/script/ScriptParser.h>
#include <hmi-schema/script/ScriptRuntime.h>
#include <hmi-schema/script/tests/RecordingHost.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString source = QString::fromUtf8(fuzzBytes(data, size));
    (void)Hmi::parseScript(source);
    (void)Hmi::parseScriptExpression(source);
    Hmi::ScriptAnalyzeContext context;
    context.maxSourceChars = 16384;
    (void)Hmi::analyzeScript(source, context);

    RecordingHost host;
    Hmi::ScriptRunLimits limits;
    limits.maxWrites = 8;
    limits.maxReads = 8;
    const Hmi::ScriptRunResult r = Hmi::HmiScriptRuntime().run(source, {}, &host, limits, context);
    if (r.writes > limits.maxWrites + 1 || r.reads > limits.maxReads + 1)
        fuzzFail("a run past its budgets");
    return 0;
}
