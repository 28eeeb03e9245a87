/*
 * Checks the way from text to vector: the tokenizer cuts text into word pieces, the engine frames
 * and shortens their ids for the model, and the model's output becomes 384 floats. The good cases
 * share the fixture's small model. Failures show as an empty vector and a logged warning.
 */
#include "KnowledgeFixture.h"

#include <agent/knowledge/EmbeddingEngine.h>

#include <MessageCapture.h>

#include <QDir>
#include <QFile>

namespace {

// Each of the words used here is one token for the small model, so the word count is also the
// token count.
QString words(const QString &word, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << word;
    return list.join(QLatin1Char(' '));
}

} // namespace

using EmbeddingEngineTest = KnowledgeTest;

TEST_F(EmbeddingEngineTest, EmbedsTheFirst510TokensOfAText)
{
    EmbeddingEngine &engine = tinyEngine();
    ASSERT_TRUE(engine.isReady());
    const std::vector<float> long600 = engine.embed(words(QStringLiteral("motor"), 600));
    ASSERT_EQ(long600.size(), 384u);
    // 510 tokens of text plus the classifier and the separator make 512.
    EXPECT_EQ(engine.modelInputIds(words(QStringLiteral("motor"), 600)).size(), 512u);
    EXPECT_EQ(long600, engine.embed(words(QStringLiteral("motor"), 510)));
    // Together with the line above this fixes the limit from both sides: the 510th token still
    // counts and the 511th does not.
    EXPECT_NE(long600, engine.embed(words(QStringLiteral("motor"), 509)));

    // The head fills all 510 places, so the different endings are cut off and the vectors are
    // equal.
    const QString head = words(QStringLiteral("pump"), 510);
    EXPECT_EQ(engine.embed(head + QStringLiteral(" valve speed")), engine.embed(head + QStringLiteral(" text")));

    const std::vector<float> once = engine.embed(QStringLiteral("motor speed of the pump"));
    EXPECT_NEAR(cosineSimilarity(once, engine.embed(QStringLiteral("motor speed of the pump"))), 1.0f, 1e-6f);
    EXPECT_LT(cosineSimilarity(once, engine.embed(QStringLiteral("valve"))), 0.999f);
    // Empty text still gives a full vector; an empty vector means failure.
    EXPECT_EQ(engine.embed(QString()).size(), 384u);
}

TEST_F(EmbeddingEngineTest, TokenizesIntoWordPiecesBetweenClassifierAndSeparator)
{
    const std::vector<int64_t> ids = tinyEngine().modelInputIds(QStringLiteral("Unaffable"));
    // Three word pieces between the ids 101 and 102.
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_EQ(ids.front(), 101);
    EXPECT_EQ(ids.back(), 102);
    WordPieceTokenizer tokenizer;
    QString error;
    ASSERT_TRUE(tokenizer.load(R"({"model":{"type":"WordPiece","unk_token":"[UNK]","vocab":)"
                               R"({"[UNK]":1,"un":5,"##aff":6,"##able":7,"x":8,",":9}}})",
                               &error));
    // The longest known piece is taken from the left: un, ##aff, ##able. Below, "X" is lowered to
    // x, the comma is a token of its own, and the unknown zzz becomes [UNK], 1.
    EXPECT_EQ(tokenizer.encode(QStringLiteral("unaffable")), (std::vector<int32_t>{5, 6, 7}));
    EXPECT_EQ(tokenizer.encode(QStringLiteral("X,zzz")), (std::vector<int32_t>{8, 9, 1}));
    EXPECT_FALSE(tokenizer.load(R"({"model":{"type":"BPE","vocab":{}}})", &error));
}

TEST_F(EmbeddingEngineTest, StaysNotReadyWithoutAModelAndRefusesOtherHiddenSizes)
{
    const QString folder = dataFolder() + QStringLiteral("/no-model");
    QDir().mkpath(folder);
    // With the tokenizer in place, the model is the only thing missing.
    QFile::copy(modelFolder() + QStringLiteral("/tokenizer.json"), folder + QStringLiteral("/tokenizer.json"));
    // Must exist before the engines, whose warnings it collects.
    MessageCapture capture;
    EmbeddingEngine missing(folder);
    const std::vector<float> none = missing.embed(QStringLiteral("motor"));
    // This model loads, so the engine is ready; its wrong size shows only when embed() sees the
    // output. The shape [1, 3, 100] is one text, three tokens (classifier, motor, separator) and
    // 100 values for each.
    EmbeddingEngine narrow(modelFolder(100));
    const bool narrowReady = narrow.isReady();
    const std::vector<float> narrowVector = narrow.embed(QStringLiteral("motor"));
    const QStringList warnings = capture.texts();

    EXPECT_FALSE(missing.isReady());
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(warnings.filter(QStringLiteral("[EmbeddingEngine] ONNX init error:")).size() == 1)
        << warnings.join('\n').toStdString();
    EXPECT_TRUE(narrowReady);
    EXPECT_TRUE(narrowVector.empty());
    EXPECT_EQ(warnings.filter(QStringLiteral("[EmbeddingEngine] Unexpected output shape [1, 3, 100]")).size(), 1)
        << warnings.join('\n').toStdString();
}
