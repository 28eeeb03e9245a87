// The IL and code words of a large generated program, pinned by their digests: a faster compile
// must produce exactly the program it produced before.
#include "GeneratedProgram.h"

#include <st/ILLabelResolver.h>
#include <quillon/IL_compiled.h>

#include <gtest/gtest.h>

#include <QCryptographicHash>

namespace {

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

} // namespace

TEST(GeneratedProgram, IlAndCodeWordsAreThoseOfTheReferenceCompile)
{
    int lines = 0;
    const QStringList sources = generatedBlocks(200, &lines);
    GeneratedProgramCompiler compiler(QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/Devicelist/Eng"));
    const QString il = compiler.compileBlocks(sources);
    ASSERT_FALSE(il.isEmpty());
    const QByteArray code = compiler.compileToCodeWords(sources);
    ASSERT_FALSE(code.isEmpty());
    EXPECT_EQ(il.count(QLatin1Char('\r')) + 1, 28002);
    EXPECT_EQ(sha256(il.toUtf8()).toStdString(), "375be6890e762725093ef23d3666c732da89bcca7925483c5b4fba2ebe2f4100");
    EXPECT_EQ(code.size(), 265206);
    EXPECT_EQ(sha256(code).toStdString(), "6c960ed270bec0ac80b22c40e4184baa3c69d0874322e77d5858ebd052859073");

    // The resolved text, and its words assembled once more.
    QString resolved;
    QString error;
    QByteArray resolvedCode;
    ASSERT_TRUE(ILLabelResolver::resolve(compiler.plc.get(), il, &resolved, &error, &resolvedCode))
        << error.toStdString();
    EXPECT_EQ(resolved.count(QLatin1Char('\r')) + 1, 21402);
    EXPECT_EQ(sha256(resolved.toUtf8()).toStdString(), "98e61bdc2031dcd27d5e8320c7e07f87cc0b13496418badb69d2e6aec2be4639");
    EXPECT_EQ(resolvedCode, code);
    QByteArray assembled;
    const IL_compiled assembler(compiler.plc.get(), resolved, assembled, false);
    ASSERT_TRUE(assembler.succeeded()) << assembler.errorText().toStdString();
    EXPECT_EQ(assembled, code);
}

