/*
 * Checks the input validators and the number parsing helpers against tables of texts. Each
 * validator row names a kind, and makeValidator() builds a fresh object for it, so no state passes
 * between rows. One parameterized test covers validate(), which judges a text while it is typed,
 * and another covers fixup(), which repairs it. The NumberText tests call their functions
 * directly.
 */
#include <app/AddressIntValidator.h>
#include <app/HexValidator.h>
#include <app/IpIntValidator.h>
#include <app/NumberText.h>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

enum Kind { Address, Hex, Ip };

std::unique_ptr<QValidator> makeValidator(Kind kind)
{
    switch (kind) {
    case Address: return std::make_unique<AddressIntValidator>();
    // The hex rows below depend on this range: 0 is below it and 10000 is one above its upper end.
    case Hex: return std::make_unique<HexValidator>(1, 0xFFFF);
    case Ip: return std::make_unique<IpIntValidator>();
    }
    return nullptr;
}

struct ValidateCase
{
    const char *name;
    Kind kind;
    const char *text;
    QValidator::State state;
};

void PrintTo(const ValidateCase &c, std::ostream *os)
{
    *os << c.name;
}


class ValidatorValidate : public ::testing::TestWithParam<ValidateCase> {};

TEST_P(ValidatorValidate, GivesExpectedState)
{
    const ValidateCase &c = GetParam();
    auto validator = makeValidator(c.kind);
    QString text = QString::fromLatin1(c.text);
    // The cursor starts behind the last character, as it stands after typing.
    int pos = text.size();
    EXPECT_EQ(validator->validate(text, pos), c.state);
    // QValidator::validate() takes the text and cursor by reference and may edit both; these two
    // checks require that it leaves them alone.
    EXPECT_EQ(text, QString::fromLatin1(c.text)) << "validate must not change the text";
    EXPECT_EQ(pos, int(qstrlen(c.text))) << "validate must not move the cursor";
}

constexpr auto I = QValidator::Invalid;
constexpr auto M = QValidator::Intermediate;
constexpr auto A = QValidator::Acceptable;

// Intermediate lets the user go on typing, Invalid refuses the keystroke. An unfinished address
// such as "10." or "1..2" is therefore Intermediate, while 256 or a fifth part, which more typing
// cannot mend, is Invalid. A lone D is already Acceptable, and so is an empty hex text, but an
// empty D address or IP is Intermediate.
INSTANTIATE_TEST_SUITE_P(AppValidators, ValidatorValidate, ::testing::Values(
    ValidateCase{"addr_D", Address, "D", A},
    ValidateCase{"addr_D1234", Address, "D1234", A},
    ValidateCase{"addr_D12345", Address, "D12345", I},
    ValidateCase{"addr_lower", Address, "d12", I},
    ValidateCase{"addr_letter", Address, "DA", I},
    ValidateCase{"addr_empty", Address, "", M},
    ValidateCase{"hex_FFFF", Hex, "FFFF", A},
    ValidateCase{"hex_hff", Hex, "hff", A},
    ValidateCase{"hex_H1", Hex, "H1", A},
    ValidateCase{"hex_below", Hex, "0", I},
    ValidateCase{"hex_five_digits", Hex, "10000", I},
    ValidateCase{"hex_H_alone", Hex, "H", I},
    ValidateCase{"hex_G1", Hex, "G1", I},
    ValidateCase{"hex_empty", Hex, "", A},
    ValidateCase{"ip_full", Ip, "192.168.1.1", A},
    ValidateCase{"ip_partial", Ip, "10.", M},
    ValidateCase{"ip_empty_part", Ip, "1..2", M},
    ValidateCase{"ip_three_parts", Ip, "192.168.0", M},
    ValidateCase{"ip_four_parts_one_empty", Ip, "1..2.3", M},
    ValidateCase{"ip_256", Ip, "256.1.1.1", I},
    ValidateCase{"ip_five_parts", Ip, "1.2.3.4.5", I},
    ValidateCase{"ip_letter", Ip, "1a.2.3.4", I},
    ValidateCase{"ip_long_digits", Ip, "99999999999.1", I},
    ValidateCase{"ip_empty", Ip, "", M}),
    [](const auto &info) { return std::string(info.param.name); });

struct FixupCase
{
    const char *name;
    Kind kind;
    const char *text;
    const char *fixed;
};

void PrintTo(const FixupCase &c, std::ostream *os)
{
    *os << c.name;
}


class ValidatorFixup : public ::testing::TestWithParam<FixupCase> {};

TEST_P(ValidatorFixup, GivesExpectedText)
{
    const FixupCase &c = GetParam();
    auto validator = makeValidator(c.kind);
    QString text = QString::fromLatin1(c.text);
    validator->fixup(text);
    EXPECT_EQ(text, QString::fromLatin1(c.fixed));
}

INSTANTIATE_TEST_SUITE_P(AppValidators, ValidatorFixup, ::testing::Values(
    FixupCase{"addr_not_d", Address, "X12", ""},
    FixupCase{"addr_letter", Address, "D12A", "D12"},
    FixupCase{"addr_long", Address, "D123456", "D1234"},
    FixupCase{"hex_below", Hex, "0", "1"},
    FixupCase{"hex_above_with_junk", Hex, "1ffffz", "FFFF"},
    FixupCase{"hex_h_moves_to_end", Hex, "h0", "1H"},
    FixupCase{"hex_h_alone", Hex, "h", ""},
    FixupCase{"hex_huge_run", Hex, "FFFFFFFFFFFFFFFFFFFF", "FFFF"},
    FixupCase{"ip_five_parts", Ip, "1.2.3.4.5", "1.2.3.4"},
    FixupCase{"ip_long_part", Ip, "1234.5.6.7", "123"},
    FixupCase{"ip_big_part", Ip, "300.1.1.1", "30"},
    FixupCase{"ip_empty_part", Ip, "1..2.3", "1."}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

TEST(NumberText, Ipv4Text)
{
    for (const char *text : {"1.2.3", "1.2.3.", "1.2.3.256", "1.2.3.-4", "", "1.2.3.4.5"})
        EXPECT_FALSE(isValidIpv4(text)) << text;
    // Leading zeros are accepted in a part.
    EXPECT_TRUE(isValidIpv4("001.002.003.004"));
    EXPECT_TRUE(isValidIpv4("255.255.255.255"));
}

TEST(NumberText, IntegerTexts)
{
    // Blanks around the number and an H in either case are accepted; a plus sign, a sign before H
    // and an H without digits are not.
    for (const char *text : {" -12 ", "H1aF", "h0", "42"})
        EXPECT_TRUE(isIntegerText(text)) << text;
    for (const char *text : {"H", "-H1", "+5", "1.5", "", "  "})
        EXPECT_FALSE(isIntegerText(text)) << text;

    int value = 99;
    EXPECT_TRUE(parseIntegerText("H1F", value));
    EXPECT_EQ(value, 31);
    EXPECT_TRUE(parseIntegerText(" -12", value));
    EXPECT_EQ(value, -12);
    // H80000000 is 2147483648, one more than a 32-bit int holds. After the two failed parses value
    // is 0 and no longer the -12 from before, so a caller must not count on its old value
    // surviving a failure.
    EXPECT_FALSE(parseIntegerText("H80000000", value));
    EXPECT_FALSE(parseIntegerText("h", value));
    EXPECT_EQ(value, 0);

    // Leading blanks and a sign are taken and reading stops at the first other character. No
    // number and a number too large both give 0, so the result alone cannot tell them from a real
    // 0.
    EXPECT_EQ(leadingInteger("  +42abc"), 42);
    EXPECT_EQ(leadingInteger("-7"), -7);
    EXPECT_EQ(leadingInteger("x1"), 0);
    EXPECT_EQ(leadingInteger("99999999999"), 0);
}
