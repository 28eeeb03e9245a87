/*
 * Checks that AiOutcome, a success-or-failure value with code, message and hint, gives the
 * expected JSON and passes through the result records of the frame, program editor and fieldbus
 * code without loss. One template runs the same round trip for each listed record: to() makes a
 * record from an outcome and AiOutcome::of() reads an outcome back from it. The last test covers
 * fill(), which writes into a record that already exists, and the starting values of records made
 * by to().
 */
#include <agent/base/AiOutcome.h>
#include <frames/AiFrameAccess.h>
#include <frames/AiFrameReadResult.h>
#include <frames/AiFrameRecords.h>
#include <frames/AiFrameRenameResult.h>
#include <frames/ProgramEditorReadResult.h>
#include <hardware/pluginapi/Fieldbusplugins.h>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <QJsonDocument>

namespace {

// Malformed text gives an empty object instead of an error, so a slip in an expected literal shows
// up as a failed comparison.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

TEST(AiOutcome, JsonOfSuccessAndFailure)
{
    // Objects are compared, not text, so the order of keys is free but an extra key fails. An
    // empty message or hint must therefore be left out altogether, while "error" stays in every
    // failure, even as an empty string for a default outcome. Success is reduced to "ok" whatever
    // else is set.
    const struct
    {
        const char *name;
        AiOutcome outcome;
        QJsonObject expected;
    } cases[] = {
        {"success", AiOutcome::success(), json(R"({"ok":true})")},
        {"success keeps its hint to itself", [] {
             AiOutcome outcome = AiOutcome::success();
             outcome.hint = QStringLiteral("unused");
             return outcome;
         }(), json(R"({"ok":true})")},
        {"failure", AiOutcome::failure("frame_not_found", "No frame resolved for path", "Use Glob"),
         json(R"({"ok":false,"error":"frame_not_found","message":"No frame resolved for path","hint":"Use Glob"})")},
        {"failure without hint", AiOutcome::failure("locked", "The tab is locked"),
         json(R"({"ok":false,"error":"locked","message":"The tab is locked"})")},
        {"failure with a code alone", AiOutcome::failure("plc_not_found", QString()),
         json(R"({"ok":false,"error":"plc_not_found"})")},
        {"default is a failure", AiOutcome(), json(R"({"ok":false,"error":""})")},
    };
    for (const auto &c : cases) {
        // The expectation itself doesn't show which row it ran for, so the trace adds the case
        // name to a failure.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.outcome.toJson(), c.expected);
    }
}

// Each record keeps the outcome in its own ok and errorCode and under the
// message and hint names its callers use; they go in and come back unchanged.
template <class Record>
void expectCarried(const char *name, QString Record::*message, QString Record::*hint = nullptr)
{
    SCOPED_TRACE(name);
    const Record failed = AiOutcome::failure("invalid_name", "Name must be ASCII", "Use letters").to<Record>();
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.errorCode, "invalid_name");
    EXPECT_EQ(failed.*message, "Name must be ASCII");
    // A null member pointer marks a record that has no place for a hint. The hint given above is
    // then dropped, and the outcome read back must have an empty one.
    if (hint) {
        EXPECT_EQ(failed.*hint, "Use letters");
    }

    const AiOutcome back = AiOutcome::of(failed);
    EXPECT_FALSE(back.ok);
    EXPECT_EQ(back.errorCode, "invalid_name");
    EXPECT_EQ(back.message, "Name must be ASCII");
    EXPECT_EQ(back.hint, hint ? QStringLiteral("Use letters") : QString());

    // Success is checked on the way in and on the way back, and it must leave no error code, since
    // callers could otherwise see both a success and an error.
    const Record done = AiOutcome::success().to<Record>();
    EXPECT_TRUE(done.ok);
    EXPECT_TRUE(AiOutcome::of(done).ok);
    EXPECT_TRUE(done.errorCode.isEmpty());
}

TEST(AiOutcome, EachRecordCarriesItUnderItsOwnNames)
{
    // The member pointers tell the template where each record keeps its text, as some call it
    // errorMessage and others message. A new record type needs its own line here to be covered.
    expectCarried("AiFrameReadResult", &AiFrameReadResult::errorMessage);
    expectCarried("AiFrameWriteResult", &AiFrameWriteResult::message, &AiFrameWriteResult::hint);
    expectCarried("AiFrameRenameResult", &AiFrameRenameResult::message, &AiFrameRenameResult::hint);
    expectCarried("AiFramePatchResult", &AiFramePatchResult::errorMessage, &AiFramePatchResult::hint);
    expectCarried("AiFrameDeleteResult", &AiFrameDeleteResult::errorMessage, &AiFrameDeleteResult::hint);
    expectCarried("AiFrameLintResult", &AiFrameLintResult::errorMessage);
    expectCarried("ProgramEditorReadResult", &ProgramEditorReadResult::errorMessage);
    expectCarried("FieldbusAiReadResult", &FieldbusAiReadResult::errorMessage, &FieldbusAiReadResult::hint);
    expectCarried("FieldbusAiResult", &FieldbusAiResult::errorMessage, &FieldbusAiResult::hint);
    expectCarried("FieldbusAiClearResult", &FieldbusAiClearResult::errorMessage, &FieldbusAiClearResult::hint);
    expectCarried("FieldbusAiStatus", &FieldbusAiStatus::errorMessage);
}

TEST(AiOutcome, FillingLeavesTheRecordsOtherFields)
{
    // These three fields are set before fill() runs, so any reset or replacement of the whole
    // record would show in the expectations below.
    AiFrameWriteResult write;
    write.writtenUnits = -1;
    write.data.insert(QStringLiteral("diagnostics"), 2);
    write.suggestedCall.insert(QStringLiteral("name"), QStringLiteral("Read"));
    AiOutcome::failure("invalid_json", "Write expects a JSON object").fill(write);
    EXPECT_EQ(write.writtenUnits, -1);
    EXPECT_EQ(write.data, json(R"({"diagnostics":2})"));
    EXPECT_EQ(write.suggestedCall, json(R"({"name":"Read"})"));

    // The plug-in records keep their interface version.
    const FieldbusAiClearResult clear = AiOutcome::failure("delete_failed", "Not cleared").to<FieldbusAiClearResult>();
    // The version is not part of the outcome, so it has to come from the record's own initial
    // value.
    EXPECT_EQ(clear.abiVersion, FieldbusAiAbiVersion);
    EXPECT_FALSE(clear.cleared);

    // A program editor's read result starts as the fresh record it always was.
    const ProgramEditorReadResult read = AiOutcome::failure("start_line_out_of_range", "out of range")
                                             .to<ProgramEditorReadResult>();
    EXPECT_EQ(read.startUnit, 1);
    EXPECT_EQ(read.endUnit, 0);
    EXPECT_EQ(read.readPartial, 0);
}

} // namespace
