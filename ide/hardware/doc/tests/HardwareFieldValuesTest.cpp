// The saved text of a page's number field: numbers made of a known count of significant digits, so the text
// each must get is known apart from how it is found.
#include <hardware/doc/HardwareFieldValues.h>

#include <QtGlobal>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

TEST(HardwareFieldValues, ASavedNumberReadsBackWithTheFewestDigitsAndNeverFewerThanSix)
{
    std::mt19937_64 random(172);
    for (int i = 0; i < 200000; ++i) {
        // Up to fifteen digits, which every double keeps, so no shorter text reads back.
        const int digits = 1 + int(random() % 15);
        // A mantissa of exactly that many significant digits: its first and last digit are not 0.
        QString mantissa;
        for (int d = 0; d < digits; ++d)
            mantissa += QChar('0' + int(d == 0 || d == digits - 1 ? 1 + random() % 9 : random() % 10));
        const int exponent = int(random() % 40) - 20;
        const QString written = (random() % 2 ? "-" : "") + mantissa + "e" + QString::number(exponent);
        const double value = written.toDouble();
        const QString text = savedNumberText(value);
        SCOPED_TRACE(written.toStdString() + " saved as " + text.toStdString());
        EXPECT_EQ(text.toDouble(), value);
        EXPECT_EQ(text, QString::number(value, 'g', qMax(6, digits)));
    }
}

TEST(HardwareFieldValues, TheValuesNoFieldHoldsKeepTheirUsualTexts)
{
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        {0.0, "0"},
        {2500000, "2.5e+06"},
        {0.1 + 0.2, "0.30000000000000004"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "4.94066e-324"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(savedNumberText(c.value), QString::fromLatin1(c.text)) << c.text;
}
