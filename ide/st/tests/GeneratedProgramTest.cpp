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
    EXPECT_EQ(il.count(QLatin1Char('\r')) + 1, 27202);
    EXPECT_EQ(sha256(il.toUtf8()).toStdString(), "61d19b75076cced83243fead62da951fb3a9a7ed509694b81601d53d85f24afb");
    EXPECT_EQ(code.size(), 255606);
    EXPECT_EQ(sha256(code).toStdString(), "0afad1509d0bd9ce34d5533998e305a86c924033d613c709be01c3a477eb95b7");

    // The resolved text, and its words assembled once more.
    QString resolved;
    QString error;
    QByteArray resolvedCode;
    ASSERT_TRUE(ILLabelResolver::resolve(compiler.plc.get(), il, &resolved, &error, &resolvedCode))
        << error.toStdString();
    EXPECT_EQ(resolved.count(QLatin1Char('\r')) + 1, 20602);
    EXPECT_EQ(sha256(resolved.toUtf8()).toStdString(), "3a407dc45529fe31f260d00c559fd9453db2b78bdd13073b0f24bb48af7acce2");
    EXPECT_EQ(resolvedCode, code);
    QByteArray assembled;
    const IL_compiled assembler(compiler.plc.get(), resolved, assembled, false);
    ASSERT_TRUE(assembler.succeeded()) << assembler.errorText().toStdString();
    EXPECT_EQ(assembled, code);
}

