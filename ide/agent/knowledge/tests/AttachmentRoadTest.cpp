/*
 * Takes one attached workbook through pre-warming, the send gate, search and reading, over one
 * index and one turn. The embedding engine is set on AttachDocIndexUtil and not passed to the
 * calls, so it stays in force until it is set to nullptr near the end. The order matters: the gate
 * reports the file as pending until the pool has finished, and the search's hint supplies the
 * arguments of Read.
 */
#include "KnowledgeFixture.h"

#include <agent/attachments/AttachDocPrewarm.h>
#include <agent/attachments/AttachDocSendGate.h>
#include <agent/knowledge/EmbeddingEngine.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolJson.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThreadPool>

using AttachmentRoad = KnowledgeTest;

// A workbook attached to the turn is pre-warmed with vectors, searched by
// sheet name and meaning, and its hit lines read; without the engine the
// same search is by keywords and sending does not wait.
TEST_F(AttachmentRoad, AttachedWorkbookIsSearchedAndItsHitLinesRead)
{
    QDir().mkpath(dataFolder() + QStringLiteral("/att"));
    const QString plant = dataFolder() + QStringLiteral("/att/plant.xlsx");
    const QString picture = dataFolder() + QStringLiteral("/att/picture.png");
    ASSERT_TRUE(QFile::copy(fixture("plant.xlsx"), plant));
    ASSERT_TRUE(QFile::copy(fixture("picture.png"), picture));
    const QString reference = QStringLiteral("file:") + plant;
    ToolExecutor executor;
    executor.toolContext()->scratch = attachedFiles({plant, picture});
    auto call = [&executor](const QString &tool, const QJsonObject &arguments) {
        return QJsonDocument::fromJson(executor.executeTool(tool, compactJson(arguments)).toUtf8()).object();
    };

    AttachDocIndexUtil::useEmbeddingEngine(&tinyEngine());
    // The gate takes the file: reference and answers with the plain path.
    EXPECT_EQ(AttachDocSendGate::pendingIndexFiles({reference}), QStringList{plant});
    EXPECT_EQ(AttachDocPrewarm::schedule({reference}), 1);
    // The work runs on the pool after schedule() has returned, so the index can be checked once
    // the pool is done.
    AttachDocPrewarm::pool().waitForDone();
    EXPECT_TRUE(AttachDocSendGate::pendingIndexFiles({reference}).isEmpty());

    const QJsonObject found = call("SearchAttachDoc", {{"query", "Motors"}, {"path", reference}});
    ASSERT_TRUE(found.value("ok").toBool()) << compactJson(found).toStdString();
    EXPECT_EQ(found.value("search_mode").toString(), "hybrid");
    const QJsonObject best = found.value("matches").toArray().at(0).toObject();
    EXPECT_EQ(best.value("unit_kind").toString(), "sheet");
    EXPECT_EQ(best.value("unit_label").toString(), "Motors");
    EXPECT_GE(best.value("score").toInt(), 8);
    // The three parts of the hint go to Read unchanged, which makes its wording a contract between
    // the two tools.
    const QRegularExpressionMatch hint =
        QRegularExpression(QStringLiteral("^Read\\(path=\"(.+)\", offset=(\\d+), limit=(\\d+)\\)$"))
            .match(best.value("read_hint").toString());
    ASSERT_TRUE(hint.hasMatch()) << best.value("read_hint").toString().toStdString();
    EXPECT_EQ(hint.captured(1), reference);

    const QJsonObject read = call("Read", {{"path", hint.captured(1)},
                                           {"offset", hint.captured(2).toInt()},
                                           {"limit", hint.captured(3).toInt()}});
    ASSERT_TRUE(read.value("ok").toBool()) << compactJson(read).toStdString();
    // Cell values found in this range show that search and Read count the lines of the workbook
    // alike.
    EXPECT_TRUE(read.value("content").toString().contains("M1")) << read.value("content").toString().toStdString();
    EXPECT_TRUE(read.value("content").toString().contains("1450"));

    EXPECT_EQ(sqlite("SELECT format, source_path FROM attach_docs"), "xlsx|" + plant);
    EXPECT_EQ(sqlite("SELECT unit_label FROM attach_chunks ORDER BY unit_index"), "Motors\nValves");
    // Both sheets have a vector, 384 floats of 4 bytes each.
    EXPECT_EQ(sqlite("SELECT count(*), min(length(embedding)), max(length(embedding)) FROM attach_chunks_vec"),
              "2|1536|1536");
    EXPECT_EQ(sqlite("SELECT count(*) FROM attach_chunks WHERE chunk_id LIKE '%:u1:c0'"), "1");

    AttachDocIndexUtil::useEmbeddingEngine(nullptr);
    // The stored vectors are still there, yet without an engine the query has none to compare with
    // them.
    EXPECT_EQ(call("SearchAttachDoc", {{"query", "Motors"}, {"path", reference}}).value("search_mode").toString(),
              "keyword");
    EXPECT_TRUE(AttachDocSendGate::pendingIndexFiles({reference}).isEmpty()) << "sending does not wait";

    // The picture is attached to the turn, so the refusal is for its kind and not for its place.
    const QJsonObject image = call("SearchAttachDoc", {{"query", "Motors"}, {"path", "file:" + picture}});
    EXPECT_EQ(image.value("error").toString(), "path_is_image");
    EXPECT_EQ(image.value("message").toString(), "SearchAttachDoc does not search images.");
}
