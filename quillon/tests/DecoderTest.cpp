#include "AssemblyCases.h"
#include <quillon/IL_compiled.h>
#include <quillon/Quillon.h>
#include "TestCatalogue.h"

#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(std::initializer_list<int> words)
{
    QByteArray bytes;
    for (const int w : words) {
        bytes += char(w & 0xFF);
        bytes += char(w >> 8);
    }
    return bytes;
}

class DecodeLine : public ::testing::TestWithParam<AssemblyCase>
{
protected:
    TestCatalogue catalogue;
};

} // namespace

TEST_P(DecodeLine, AssembledWordsDecodeToTheSameIl)
{
    const AssemblyCase &c = GetParam();
    QByteArray code;
    IL_compiled il(catalogue.plc(), QString::fromUtf8(c.il), code, false);
    ASSERT_TRUE(il.succeeded()) << il.errorText().toStdString();

    QStringList lines;
    Quillon decoder(catalogue.plc(), code, lines);
    EXPECT_TRUE(decoder.errorText().isEmpty()) << decoder.errorText().toStdString();
    const QString expected = QString::fromUtf8(c.decoded ? c.decoded : c.il);
    EXPECT_EQ(lines.join(QLatin1Char('\r')).toStdString(), expected.toStdString());

    // The decoded text is IL that assembles to the same words again.
    if (!expected.isEmpty() && c.decodesToSameWords) {
        QByteArray again;
        IL_compiled reassembled(catalogue.plc(), expected, again, false);
        EXPECT_TRUE(reassembled.succeeded()) << reassembled.errorText().toStdString();
        EXPECT_EQ(wordsOf(again), c.words);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, DecodeLine, ::testing::ValuesIn(assemblyCases()),
                         [](const ::testing::TestParamInfo<AssemblyCase> &info) { return std::string(info.param.name); });

TEST(Decoder, ProgramDecodesLineByLineAndReplacesTheList)
{
    QStringList lines{QStringLiteral("old")};
    Quillon decoder(nullptr, QByteArray::fromHex("c2010004020000081c000f00"), lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("LD X0"), QStringLiteral("OUT Y0"), QStringLiteral("FEND"),
                                  QStringLiteral("END")}));
    EXPECT_TRUE(decoder.errorText().isEmpty());
}

TEST(Decoder, StopsAtEndAndAtTheLastWord)
{
    QStringList lines;
    Quillon afterEnd(nullptr, bytesOf({0xFFF8, 0x000F, 0xFFF9}), lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("ANB"), QStringLiteral("END")}));

    Quillon cut(nullptr, bytesOf({0xFFFA, 0x0605, 0x0064}), lines);
    EXPECT_EQ(lines, QStringList{QStringLiteral("MPS")}) << "an instruction cut short is not written";
    EXPECT_FALSE(cut.errorText().isEmpty());

    Quillon odd(nullptr, bytesOf({0xFFFB}) + QByteArray(1, '\x01'), lines);
    EXPECT_EQ(lines, QStringList{QStringLiteral("MRD")});
}

TEST(Decoder, UnknownOperandTagGivesAnEmptyOperand)
{
    QStringList lines;
    Quillon decoder(nullptr, bytesOf({0x03C2, 0x7000, 0x7000, 0xFFFF}), lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("LD "), QStringLiteral("NOP")}));
}

TEST(Decoder, UnsupportedWordShowsTheMessageAndEnds)
{
    TestCatalogue catalogue;
    QStringList lines;
    Quillon decoder(catalogue.plc(), bytesOf({0xFFFA, 0x0100, 0xFFFB}), lines);
    const QString title = decoder.errorTitle();
    const QString text = decoder.errorText();
    EXPECT_EQ(lines, QStringList{QStringLiteral("MPS")});
    EXPECT_EQ(title, QStringLiteral("指令转换失败"));
    EXPECT_EQ(text, QStringLiteral("发现未支持的指令 FNC 120"));
    EXPECT_EQ(decoder.errorText(), text);
}
