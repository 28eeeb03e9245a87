// The number cells' rules, checked against the validator the cell editors hold: a saved cell the editor
// would refuse is refused by the rule alike, with no editor.
#include <hardware/modbus/doc/ModbusCommandRules.h>

#include <QIntValidator>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

bool editorAccepts(const QString &text, CellRange range)
{
    QIntValidator validator(range.bottom, range.top);
    validator.setLocale(numberCellLocale());
    QString input = text;
    int pos = 0;
    return validator.validate(input, pos) == QValidator::Acceptable;
}

const CellRange kRanges[] = {ModbusCellRanges::kPort,    ModbusCellRanges::kTcpSlaveId,
                             ModbusCellRanges::kSerialSlaveId, ModbusCellRanges::kTimeout,
                             ModbusCellRanges::kSlaveRegister, ModbusCellRanges::kTriggerPeriod,
                             ModbusCellRanges::quantity(3),   ModbusCellRanges::quantity(6)};

TEST(ModbusCellRules, ANumberCellAcceptsWhatItsEditorAccepts)
{
    const char *const texts[] = {"",      "0",     "1",      "247",    "248",   "255",    "256",  "65535",
                                 "65536", "99999", "100000", "-1",     "+5",    "-0",     "007",  " 5",
                                 "5 ",    "1,000", "1.0",    "12a",    "a",     "-",      "+",    "0x10",
                                 "200",   "201",   ",5",     "5,",     "1,,0",  "-5",     "1,2,3",  "1234,567", "1,234,567", "12,3456",   "99999999999999999999", "１２"};
    for (const CellRange range : kRanges) {
        for (const char *text : texts) {
            const QString t = QString::fromUtf8(text);
            EXPECT_EQ(isAcceptableNumberText(t, range), editorAccepts(t, range))
                << "\"" << text << "\" in " << range.bottom << ".." << range.top;
        }
    }
}

// A group separator is refused: the saved text is read back as a number, and "1,000" would read as 0.
TEST(ModbusCellRules, ANumberCellRefusesGroupSeparators)
{
    const struct
    {
        const char *text;
        bool accepted;
    } cases[] = {{"1000", true}, {"1,000", false}, {"12,345", false}, {"1,2", false}, {"-1,000", false}};
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(isAcceptableNumberText(text, ModbusCellRanges::kPort), c.accepted) << c.text;
        EXPECT_EQ(editorAccepts(text, ModbusCellRanges::kPort), c.accepted) << c.text;
    }
}

// Texts drawn from digits, signs, spaces and letters around the ranges' bounds.
TEST(ModbusCellRules, DrawnTextsAreJudgedAsTheEditorJudgesThem)
{
    QRandomGenerator random(172);
    const QString alphabet = QStringLiteral("0123456789+- ,,.aH");
    for (int i = 0; i < 20000; ++i) {
        QString text;
        const int length = random.bounded(0, 8);
        for (int c = 0; c < length; ++c)
            text += alphabet.at(random.bounded(alphabet.size()));
        const CellRange range = kRanges[random.bounded(int(std::size(kRanges)))];
        EXPECT_EQ(isAcceptableNumberText(text, range), editorAccepts(text, range))
            << "\"" << text.toStdString() << "\" in " << range.bottom << ".." << range.top;
    }
}

} // namespace
