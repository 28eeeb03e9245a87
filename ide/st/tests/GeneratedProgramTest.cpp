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
    EXPECT_EQ(il.count(QLatin1Char('\r')) + 1, 28402);
    EXPECT_EQ(sha256(il.toUtf8()).toStdString(), "87b85fe64f524379a57ed07ef4c80cf963e6f16bfd40e50c3b4a32bb86041755");
    EXPECT_EQ(code.size(), 265206);
    EXPECT_EQ(sha256(code).toStdString(), "98716fd87cb11b68ad89baab8713280224ede678056c3c622d600a6ae03cbb09");

    // The resolved text, and its words assembled once more.
    QString resolved;
    QString error;
    QByteArray resolvedCode;
    ASSERT_TRUE(ILLabelResolver::resolve(compiler.plc.get(), il, &resolved, &error, &resolvedCode))
        << error.toStdString();
    EXPECT_EQ(resolved.count(QLatin1Char('\r')) + 1, 21402);
    EXPECT_EQ(sha256(resolved.toUtf8()).toStdString(), "280a22446000242362f43b05edc55ee405b4e7e427b372d0da15af67b5f462da");
    EXPECT_EQ(resolvedCode, code);
    QByteArray assembled;
    const IL_compiled assembler(compiler.plc.get(), resolved, assembled, false);
    ASSERT_TRUE(assembler.succeeded()) << assembler.errorText().toStdString();
    EXPECT_EQ(assembled, code);
}

