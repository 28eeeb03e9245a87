// A master's saved command rows read with no table: each attribute as written, hand-edited rows included.
#include <hardware/modbus/doc/ModbusSavedCommands.h>

#include <QDomDocument>

#include <gtest/gtest.h>

namespace {

// The root element is passed as the frame, and its tag name plays no part. A text that is no XML
// fails the expectation without ending the test.
SavedModbusCommands read(const char *frame, int maxRows)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(QByteArray(frame))) << frame;
    return readSavedModbusCommands(document.documentElement(), maxRows);
}

// Three configs against a limit of 2 cover a full row, a hand-edited one and one past the limit in
// a single read.
TEST(ModbusSavedCommands, EachRowIsReadAsWrittenAndRowsPastTheLimitAreLeftOut)
{
    const SavedModbusCommands saved = read(
        "<MTMASTER><modubus_command>"
        "<config SLOT='0' IP='192.168.0.7' PORT='502' ID='3' TRIG_MODE='1' TRIG_COND='M0' FUN_CODE='3' REG='H10'"
        " QUANTITY='4' MAP='D0..D3' STE='D100' SWAP='1' TIME_OUT='500' VARIABLE='v' STATUS_VAR='s' WORD_COUNT='4'/>"
        "<config SLOT='1' IP='192.168' FUN_CODE='x' TRIG_MODE='-1' SWAP='' QUANTITY='999'/>"
        "<config SLOT='2'/>"
        "</modubus_command></MTMASTER>",
        2);
    // An ASSERT, as the rows are indexed below and a shorter vector would be read out of bounds.
    ASSERT_EQ(saved.rows.size(), 2u);
    EXPECT_EQ(saved.leftOut, 1);
    const SavedModbusCommand &full = saved.rows[0];
    EXPECT_EQ(full.ip, QStringLiteral("192.168.0.7"));
    EXPECT_EQ(full.port, QStringLiteral("502"));
    EXPECT_EQ(full.slaveId, QStringLiteral("3"));
    EXPECT_EQ(full.triggerMode, 1u);
    EXPECT_EQ(full.triggerCondition, QStringLiteral("M0"));
    EXPECT_EQ(full.functionCode, 3u);
    EXPECT_EQ(full.slaveRegister, QStringLiteral("H10"));
    EXPECT_EQ(full.quantity, QStringLiteral("4"));
    EXPECT_EQ(full.mapping, QStringLiteral("D0..D3"));
    EXPECT_EQ(full.status, QStringLiteral("D100"));
    EXPECT_EQ(full.swapBytes, 1u);
    EXPECT_EQ(full.timeout, QStringLiteral("500"));
    EXPECT_EQ(full.variable, QStringLiteral("v"));
    EXPECT_EQ(full.statusVariable, QStringLiteral("s"));
    // An unset optional never equals a value, so this also checks that the attribute was found.
    EXPECT_EQ(full.wordCount, 4);
    // A hand-edited row: texts stay as written for the cells to judge, numbers that are none read as 0.
    const SavedModbusCommand &odd = saved.rows[1];
    EXPECT_EQ(odd.ip, QStringLiteral("192.168"));
    EXPECT_EQ(odd.quantity, QStringLiteral("999"));
    // "x", "-1" and an empty text all fail the unsigned conversion, which then yields 0.
    EXPECT_EQ(odd.functionCode, 0u);
    EXPECT_EQ(odd.triggerMode, 0u);
    EXPECT_EQ(odd.swapBytes, 0u);
    // A missing plain attribute reads as an empty text, while a missing optional one is left
    // unset.
    EXPECT_TRUE(odd.port.isEmpty());
    EXPECT_FALSE(odd.variable.has_value());
    EXPECT_FALSE(odd.wordCount.has_value());
}

// The two frames take different paths: without a list the reader returns early, with an empty list
// it counts 0 configs.
TEST(ModbusSavedCommands, AFrameWithNoCommandsHasNoRows)
{
    for (const char *frame : {"<MTMASTER/>", "<MTMASTER><modubus_command/></MTMASTER>"}) {
        const SavedModbusCommands saved = read(frame, 64);
        EXPECT_TRUE(saved.rows.empty()) << frame;
        EXPECT_EQ(saved.leftOut, 0) << frame;
    }
}

} // namespace
