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
    EXPECT_EQ(il.count(QLatin1Char('\r')) + 1, 26402);
    EXPECT_EQ(sha256(il.toUtf8()).toStdString(), "ba5657676657f2c252f91ab5b73ede9c55afebf6ef1b1fa9e23412ead0bb43ed");
    EXPECT_EQ(code.size(), 250006);
    EXPECT_EQ(sha256(code).toStdString(), "723cc5e77befe52cbe9fff3e6713709fc06bbfb46eee707114ed4afda6a12ca4");

    // The resolved text, and its words assembled once more.
    QString resolved;
    QString error;
    QByteArray resolvedCode;
    ASSERT_TRUE(ILLabelResolver::resolve(compiler.plc.get(), il, &resolved, &error, &resolvedCode))
        << error.toStdString();
    EXPECT_EQ(resolved.count(QLatin1Char('\r')) + 1, 20202);
    EXPECT_EQ(sha256(resolved.toUtf8()).toStdString(), "7d8363f33492a08cf1696cf3f603e8542ca36630938c6c2f6e61d351453eee48");
    EXPECT_EQ(resolvedCode, code);
    QByteArray assembled;
    const IL_compiled assembler(compiler.plc.get(), resolved, assembled, false);
    ASSERT_TRUE(assembler.succeeded()) << assembler.errorText().toStdString();
    EXPECT_EQ(assembled, code);
}

