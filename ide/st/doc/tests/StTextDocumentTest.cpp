// An ST block's file read into its document, built, and changed by the assistant's write, with no
// window: the test program runs on a core application.
// The generated grammar first: Qt's keyword macros would break its declarations.
#include <st/tests/StCompileFixture.h>
#include <st/doc/StTextDocument.h>
#include <st/forms/PouText.h>

#include <plcmodel/BuildMessage.h>
#include <plcmodel/PLC.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kBlockFile = QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/FB1.st");
const QString kPath = QStringLiteral("PLC1/FB1");

class StTextDocumentTest : public CatalogueTest
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(QCoreApplication::instance()->inherits("QApplication"));
        plc = StCompile::installedPlc();
        document.setBlock(plc->name, kPath, QStringLiteral("FB1"));
        document.setLookup(&blocks);
    }

    // The block built as the build does, its messages kept.
    QString build(bool *failed)
    {
        messages.clear();
        BuildMessageCapture capture(&messages, nullptr);
        return document.compile({plc.get(), nullptr, 0}, failed);
    }

    BlockTable blocks;
    std::unique_ptr<PLC> plc;
    StTextDocument document{3};
    QStringList messages;
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(StTextDocumentTest, ReadsTheBlockFileBuildsItAndTakesTheAssistantsWrite)
{
    QString error;
    ASSERT_TRUE(document.readFile(kBlockFile, &error)) << error.toStdString();
    EXPECT_EQ(document.declarations(),
              QStringLiteral("VAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    b : INT;\nEND_VAR"));
    EXPECT_TRUE(document.body().startsWith(QLatin1String("IF a > 100 THEN")));
    // The editor saves the source with a line end; an unedited block saves as it was read.
    EXPECT_EQ((document.fullSourceText() + QLatin1Char('\n')).toUtf8(), fileBytes(kBlockFile));

    document.readDeclarations();
    ASSERT_EQ(document.variables().size(), 2u);
    bool failed = true;
    const QString first = build(&failed);
    EXPECT_FALSE(failed) << messages.join('\n').toStdString();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_FALSE(document.lineAddresses().empty());

    // The assistant writes the whole POU: a third output and a new body.
    const StTextImport written = document.importText(QStringLiteral(
        "FUNCTION_BLOCK FB1\nVAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    b : INT;\n    c : INT;\nEND_VAR\n"
        "b := a + 7;\nc := a - 3;\nEND_FUNCTION_BLOCK\n"));
    EXPECT_TRUE(written.changed);
    EXPECT_TRUE(written.declarationsSet);
    EXPECT_TRUE(written.refusal.isEmpty());
    EXPECT_EQ(document.body(), QStringLiteral("b := a + 7;\nc := a - 3;"));
    document.readDeclarations();
    ASSERT_EQ(document.variables().size(), 3u);
    const QString second = build(&failed);
    EXPECT_FALSE(failed) << messages.join('\n').toStdString();
    EXPECT_NE(second, first);
    EXPECT_TRUE(second.contains(QLatin1String("7"))) << second.toStdString();
}

TEST_F(StTextDocumentTest, BadInputIsRefusedWithItsReasonAndKeepsTheText)
{
    QString error;
    EXPECT_FALSE(document.readFile(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/missing.st"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("missing.st"))) << error.toStdString();

    // Declarations the reader refuses fail the build with the reader's reason, before any code.
    document.setText(QStringLiteral("VAR_INPUT\n    a : NOSUCHTYPE;\nEND_VAR"), QStringLiteral("a := 1;"));
    document.readDeclarations();
    bool failed = false;
    EXPECT_TRUE(build(&failed).isEmpty());
    EXPECT_TRUE(failed);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().startsWith(QLatin1String("Error"))) << messages.join('\n').toStdString();

    // A body that does not parse fails the build and says where.
    document.setText(QStringLiteral("VAR_INPUT\n    a : INT;\nEND_VAR"), QStringLiteral("a := ;"));
    document.readDeclarations();
    failed = false;
    EXPECT_TRUE(build(&failed).isEmpty());
    EXPECT_TRUE(failed);
    EXPECT_FALSE(messages.isEmpty());

    // A body alone replaces the body and keeps the declarations.
    const StTextImport bodyOnly = document.importText(QStringLiteral("a := a + 1;"));
    EXPECT_TRUE(bodyOnly.changed);
    EXPECT_FALSE(bodyOnly.declarationsSet);
    EXPECT_EQ(document.declarations(), QStringLiteral("VAR_INPUT\n    a : INT;\nEND_VAR"));
    EXPECT_EQ(document.body(), QStringLiteral("a := a + 1;"));
}

TEST_F(StTextDocumentTest, AProgramKeepsNoDeclarationsOfItsOwn)
{
    StTextDocument program(1);
    program.setBlock(plc->name, QStringLiteral("PLC1/Main"), QStringLiteral("Main"));
    program.setText(QStringLiteral("VAR\n    y : INT;\nEND_VAR"), QStringLiteral("M0 := TRUE;"));
    EXPECT_TRUE(program.declarations().isEmpty());
    // A program keeps no declarations of its own: its variables are the PLC's.
    const StTextImport taken = program.importText(
        QStringLiteral("PROGRAM Main\nVAR\n    x : INT;\nEND_VAR\nM1 := TRUE;\nEND_PROGRAM\n"));
    EXPECT_TRUE(taken.changed);
    EXPECT_TRUE(program.declarations().isEmpty());
    EXPECT_EQ(program.body(), QStringLiteral("M1 := TRUE;"));
}

// With the editor's own parser as its services, the document's build refuses a syntax error as the
// editor's build does, naming the line in the body, still without a window.
TEST_F(StTextDocumentTest, TheEditorsParserChecksTheTextBeforeTheBuild)
{
    document.setServices(&stEditorTextServices());
    document.setText(QStringLiteral("VAR_INPUT\n    a : INT;\nEND_VAR"), QStringLiteral("a := 1;\na := ;"));
    document.readDeclarations();
    bool failed = false;
    EXPECT_TRUE(build(&failed).isEmpty());
    EXPECT_TRUE(failed);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().startsWith(QLatin1String("Error: Syntax error PLC1/FB1:")))
        << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.first().contains(QLatin1String(" Program Edit line:2"))) << messages.first().toStdString();
}

} // namespace

// A block's program file read when the project loads and shown later gives the text a read of the file gives:
// line ends, a byte-order mark, text past ASCII and bytes that are no UTF-8 alike.
TEST(PouFileText, BytesReadEarlierGiveWhatTheFilesReadGives)
{
    const QByteArray cases[] = {
        "",
        "x := 1;\n",
        "VAR\r\n  a : INT;\r\nEND_VAR\r\na := 2;\r\n",
        "\xEF\xBB\xBFy := 3; (* \xE6\xB8\xA9\xE5\xBA\xA6 *)\n",
        "z := 4;\r",
        "s := '\xFF\xFE';\n",
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QByteArray &bytes : cases) {
        const QString path = dir.filePath(QStringLiteral("Main.st"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        QString read;
        ASSERT_TRUE(readPouFile(path, &read));
        EXPECT_EQ(pouFileText(bytes), read) << bytes.toHex().toStdString();
    }
}
