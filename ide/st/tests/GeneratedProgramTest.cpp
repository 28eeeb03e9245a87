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
    EXPECT_EQ(il.count(QLatin1Char('\r')) + 1, 30802);
    EXPECT_EQ(sha256(il.toUtf8()).toStdString(), "24101f3b24ccf9eeee0fbb96adb09fba3f27c3dd2d481017b8bb67fce2025343");
    EXPECT_EQ(code.size(), 288006);
    EXPECT_EQ(sha256(code).toStdString(), "446ad07163ccf464cf89c22db643057df39d8c33c88ce7f2b0d96cd9f8f12b8d");

    // The resolved text, and its words assembled once more.
    QString resolved;
    QString error;
    QByteArray resolvedCode;
    ASSERT_TRUE(ILLabelResolver::resolve(compiler.plc.get(), il, &resolved, &error, &resolvedCode))
        << error.toStdString();
    EXPECT_EQ(resolved.count(QLatin1Char('\r')) + 1, 23202);
    EXPECT_EQ(sha256(resolved.toUtf8()).toStdString(), "0cb6e23db953519518f9637bd7beafa296d088a2cd8aefe18e2ade63518356d4");
    EXPECT_EQ(resolvedCode, code);
    QByteArray assembled;
    const IL_compiled assembler(compiler.plc.get(), resolved, assembled, false);
    ASSERT_TRUE(assembler.succeeded()) << assembler.errorText().toStdString();
    EXPECT_EQ(assembled, code);
}

