// A ladder program file read network by network into the networks' documents with no scene, no editor and no
// widget library, and written back from them.
#include <ladder/cells/Element.h>
#include <ladder/doc/CallBoxCell.h>
#include <ladder/doc/NetworkCells.h>
#include <ladder/doc/tests/NoDrawingHost.h>

#include <foundation/xml/DomWriter.h>

#include <QDomDocument>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes the program's save writes of a document: without indentation, attributes by name.
QByteArray savedBytes(const QDomDocument &document)
{
    QDomDocument compact;
    compact.setContent(document.toString(1));
    return serializeDomDocument(compact, false);
}

} // namespace

// The editor's file of every cell kind: each network read into a document of its own with no project (its call
// box stays unresolved with its stored pins) and written back gives the file's bytes again.
TEST(NetworkCellsRecords, ASavedProgramReadIntoDocumentsWithoutASceneWritesBackByteForByte)
{
    const QByteArray saved = fileBytes(QStringLiteral(QUORVANTIS_SOURCE_DIR "/ide/ladder/tests/data/every-cell-kind.xml"));
    ASSERT_FALSE(saved.isEmpty());
    QDomDocument file;
    ASSERT_TRUE(file.setContent(saved));
    const QDomElement program = file.documentElement().firstChildElement(QStringLiteral("ldprogram"));

    NoDrawingHost host;
    std::vector<std::unique_ptr<NetworkCells>> documents;
    QDomDocument written;
    QDomElement root = written.createElement(QStringLiteral("root"));
    written.appendChild(root);
    QDomElement writtenProgram = written.createElement(QStringLiteral("ldprogram"));
    for (const char *attribute : {"show_note", "labele_disable"})
        writtenProgram.setAttribute(QLatin1String(attribute), program.attribute(QLatin1String(attribute)));
    root.appendChild(writtenProgram);
    for (QDomElement network = program.firstChildElement(QStringLiteral("network")); !network.isNull();
         network = network.nextSiblingElement(QStringLiteral("network"))) {
        documents.push_back(std::make_unique<NetworkCells>(&host));
        NetworkCells &cells = *documents.back();
        QString error;
        ASSERT_TRUE(cells.read(network, nullptr, &error)) << error.toStdString();
        // The label and the note are the network's own, not its cells'.
        QDomElement again = written.createElement(QStringLiteral("network"));
        again.setAttribute(QStringLiteral("network"), network.attribute(QStringLiteral("network")));
        again.setAttribute(QStringLiteral("comment"), network.attribute(QStringLiteral("comment")));
        cells.write(written, again);
        writtenProgram.appendChild(again);
    }
    ASSERT_EQ(documents.size(), 4u);
    EXPECT_EQ(documents[0]->elements.size(), 11);
    EXPECT_EQ(documents[0]->rowCount, 2);
    EXPECT_EQ(documents[1]->elements.size(), 4);
    ASSERT_EQ(documents[2]->elements.size(), 2);
    EXPECT_EQ(documents[2]->rowCount, 4);
    auto *box = dynamic_cast<CallBoxCell *>(documents[2]->elementAt(1, 0));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->unresolved);
    EXPECT_EQ(box->inputArgs(), QStringList({"X3", "D10", "D12"}));
    EXPECT_TRUE(documents[3]->elements.isEmpty());
    EXPECT_EQ(savedBytes(written), saved);
}

// A cell saved where no rung may hold it refuses the network and leaves the document as it was; the lock and the
// build switch are read with the cells.
TEST(NetworkCellsRecords, AMisplacedCellRefusesTheReadAndTheSwitchesComeWithTheCells)
{
    NoDrawingHost host;
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QStringLiteral(
        "<network network='N' linenumber='3' lock='1' UnBuild='1'>"
        "<element type='65540' row='0' col='0'><op_codes>LD X0</op_codes></element>"
        "<element type='65546' row='1' col='0'><op_codes>OUT Y0</op_codes></element></network>")));
    NetworkCells refused(&host);
    QString error;
    EXPECT_FALSE(refused.read(document.documentElement(), nullptr, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Network N: the COIL_TYPE cell at row 2, column 1"))) << error.toStdString();
    EXPECT_TRUE(refused.elements.isEmpty());
    EXPECT_EQ(refused.rowCount, 1);
    EXPECT_FALSE(refused.locked);
    EXPECT_FALSE(refused.unbuilt);

    ASSERT_TRUE(document.setContent(QStringLiteral(
        "<network network='N' linenumber='3' lock='1' UnBuild='1'>"
        "<element type='65540' row='0' col='0'><op_codes>LD X0</op_codes></element>"
        "<element type='65546' row='0' col='1'><op_codes>OUT Y0</op_codes></element></network>")));
    NetworkCells read(&host);
    ASSERT_TRUE(read.read(document.documentElement(), nullptr, &error)) << error.toStdString();
    EXPECT_EQ(read.elements.size(), 2);
    EXPECT_EQ(read.rowCount, 3);
    EXPECT_TRUE(read.locked);
    EXPECT_TRUE(read.unbuilt);
}

// A damaged record that claims more rows or a cell further out than any network holds is refused at once, with
// the document left as it was, instead of laying out rails and grid for it.
TEST(NetworkCellsRecords, ARecordPastAnyNetworksSizeIsRefused)
{
    struct Case
    {
        const char *name;
        const char *record;
        const char *said;
    };
    const Case cases[] = {
        {"rows past the bound", "<network network='N' linenumber='2000000000'/>", "Network N claims 2000000000 rows"},
        {"the last row that may stand", "<network network='N' linenumber='65536'/>", nullptr},
        {"a cell on a far row",
         "<network network='N' linenumber='1'><element type='65540' row='900000' col='0'><op_codes>LD X0</op_codes>"
         "</element></network>",
         "Network N: the LD_TYPE cell at row 900001, column 1"},
        {"a cell in a far column",
         "<network network='N' linenumber='1'><element type='65540' row='0' col='2147483647'><op_codes>LD X0"
         "</op_codes></element></network>",
         "Network N: the LD_TYPE cell at row 1, column 2147483648"},
    };
    NoDrawingHost host;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDomDocument document;
        ASSERT_TRUE(document.setContent(QString::fromLatin1(c.record)));
        NetworkCells cells(&host);
        QString error;
        const bool read = cells.read(document.documentElement(), nullptr, &error);
        EXPECT_EQ(read, c.said == nullptr) << error.toStdString();
        if (c.said) {
            EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.said))) << error.toStdString();
            EXPECT_TRUE(cells.elements.isEmpty());
            EXPECT_EQ(cells.rowCount, 1);
        }
    }
}
