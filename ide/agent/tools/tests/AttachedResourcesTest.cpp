/*
 * Checks what passes between attached files and the project through the Write, Read, Glob and Grep
 * tools. Files are written to a drop folder, listed in the context's scratch data and then stored
 * as HMI resources, so what has been attached before a store decides the answer. The second test
 * looks the other way: a key kept in the saved project must not show up in the tools' answers.
 */
#include "ProjectToolsFixture.h"

#include <hardware/peerexchange/PeerExchangeConfig.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <project/PLC_Project.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <PrintQt.h>

namespace {

// Prefix of the .png files made here; bigger files are this prefix padded with zeros.
const QByteArray pngHeader = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108020000");

// The first file below the folder whose path ends so.
QString findBelow(const QString &folder, const QString &ending)
{
    for (QDirIterator it(folder, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (path.endsWith(ending))
            return path;
    }
    // Empty means nothing matched, so callers assert on the result before they open it.
    return QString();
}

class AttachedResources : public ProjectToolsFixture
{
protected:
    // The file is closed when the function returns, so its bytes are on disk before a test
    // attaches or stores it.
    QString file(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(temp.filePath("drop"));
        QFile out(temp.filePath("drop/" + name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return QFileInfo(out.fileName()).absoluteFilePath();
    }
    void attach(const QString &path, const char *kind)
    {
        // value() hands out a copy of the array, so the extended one has to be inserted again.
        QJsonArray files = context->scratch.value("attached_files").toArray();
        files.append(QJsonObject{{"kind", kind}, {"local_path", path}});
        context->scratch.insert("attached_files", files);
    }
    QJsonObject store(const QString &target, const QString &from)
    {
        return call("Write", {{"path", "PLC_0/HMI/resources/" + target}, {"from", "file:" + from}});
    }
};

TEST_F(AttachedResources, OnlyViewedOrSvgAttachmentsOfThisTurnWithinTenMebibytes)
{
    const QString photo = file("pump.png", pngHeader);
    // The answer changes with the attachments: with none there is no folder to read from, and an
    // attachment of kind "file" is known but does not count as viewed.
    EXPECT_EQ(store("pump.png", photo).value("error").toString(), "no_attached_roots");
    attach(photo, "file");
    EXPECT_EQ(store("pump.png", photo).value("error").toString(), "not_viewed");
    // Same bytes, but beside the drop folder instead of in it, so only the location can cause the
    // refusal.
    const QString outside = QFileInfo(temp.filePath("outside.png")).absoluteFilePath();
    QFile::copy(photo, outside);
    EXPECT_EQ(store("pump.png", outside).value("error").toString(), "not_in_attached_folder");

    const QString svg = file("logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>");
    // Kind "file" is enough for an SVG, unlike for the PNG above.
    attach(svg, "file");
    const QJsonObject stored = store("logo.svg", svg);
    EXPECT_TRUE(stored.value("ok").toBool()) << compactJson(stored).toStdString();
    EXPECT_TRUE(stored.value("created").toBool());

    // The prefix length is subtracted so the totals are exact: 10485760 bytes is 10 * 1024 * 1024
    // and still accepted, one byte more is not.
    const QString exact = file("exact.png", pngHeader + QByteArray(10485760 - pngHeader.size(), '\0'));
    const QString over = file("over.png", pngHeader + QByteArray(10485761 - pngHeader.size(), '\0'));
    attach(exact, "image");
    attach(over, "image");
    // The photo's earlier "file" entry stays in the list; this second entry is what makes it count
    // as viewed.
    attach(photo, "image");
    EXPECT_TRUE(store("exact.png", exact).value("ok").toBool());
    EXPECT_EQ(store("over.png", over).value("error").toString(), "too_large");
    EXPECT_EQ(store("logo.svg", photo).value("error").toString(), "suffix_mismatch");
    EXPECT_EQ(store("pump.svg", photo).value("error").toString(), "suffix_mismatch");

    // Forgets logo.svg and exact.png as written paths, so the list checked below holds pump.png
    // alone, and once although it is stored twice.
    context->resetTurnChanges();
    EXPECT_TRUE(store("pump.png", photo).value("created").toBool());
    const QJsonObject again = store("pump.png", photo);
    EXPECT_TRUE(again.value("ok").toBool());
    // The default of true makes a missing "created" fail here.
    EXPECT_FALSE(again.value("created").toBool(true));
    EXPECT_EQ(context->writtenPathList(), QStringList({"PLC_0/HMI/resources/pump.png"}));

    ASSERT_TRUE(project->saveProjectFile(temp.filePath("saved")));
    const QString savedCopy = findBelow(temp.filePath("saved"), "/resources/pump.png");
    ASSERT_FALSE(savedCopy.isEmpty());
    QFile saved(savedCopy);
    QFile original(photo);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), original.readAll());
}

TEST_F(AttachedResources, TheProjectRootKeyReachesTheModelThroughNoTool)
{
    const QString key = "00112233445566778899aabbccddeeff";
    PeerExchangeConfig config = project->peerExchange();
    config.rootKey = key;
    project->setPeerExchangeConfig(config);
    ASSERT_TRUE(project->saveProjectFile(temp.filePath("keyed")));
    const QString projectXml = findBelow(temp.filePath("keyed"), "Project.xml");
    ASSERT_FALSE(projectXml.isEmpty());
    QFile xml(projectXml);
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QByteArray text = xml.readAll();
    // Without the key in the saved file, the checks for its absence below would prove nothing.
    ASSERT_TRUE(text.contains(key.toUtf8())) << "the fixture must hold the key";

    attach(projectXml, "file");
    // Puts the key into a block's text too, so reading or searching the block meets it as well as
    // reading the file.
    motor->text = QString::fromUtf8(text);
    const QString read = callText("Read", {{"path", "file:" + projectXml}, {"limit", 100000}});
    EXPECT_TRUE(read.contains("\"ok\":true")) << read.left(300).toStdString();
    for (const QString &answer : {read, callText("Read", {{"path", "PLC_0/FB/Motor"}}), callText("Glob", {})})
        EXPECT_FALSE(answer.contains(key) || answer.contains("root_key")) << answer.left(200).toStdString();
    // The default of -1 keeps an answer without match_count, such as an error, from passing as
    // zero matches.
    for (const QString &pattern : {key, QStringLiteral("root_key")})
        EXPECT_EQ(call("Grep", {{"pattern", pattern}}).value("match_count").toInt(-1), 0);
    // Counterpart to the zeros above: Grep does search this text, and the neighbouring name is
    // found.
    EXPECT_GT(call("Grep", {{"pattern", "peer_exchange"}}).value("match_count").toInt(), 0);
}

} // namespace
