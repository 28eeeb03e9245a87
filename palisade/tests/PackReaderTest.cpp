/*
 * Feeds pack files to their loaders and checks what comes out: index, screens, tags, connections,
 * alarms, trends, recipes, users, theme and component catalogue. Most tests write a small pack
 * into a LogSandbox, overwrite the files of interest, and run loadPack or a loader for a single
 * file. They then compare the typed fields, the error text and the logged lines. Three outcomes
 * recur: an error that fails the load, an entry skipped with a warning, and a bad value replaced
 * by its default or nearest bound. Where a PackIndex is loaded twice, the second load must replace
 * what the first one left.
 */
#include "PaliTestSupport.h"

#include <palisade/engine/Session.h>
#include <palisade/shell/PackIndex.h>
#include <palisade/shell/PackJson.h>
#include <palisade/shell/PackModelFiles.h>
#include <palisade/shell/ScreenDef.h>
#include <palisade/shell/TagDefs.h>
#include <palisade/shell/Theme.h>

#include <hmi-schema/HmiResources.h>
#include <hmi-schema/HmiSecretHash.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QtNumeric>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// The macro and the literal join at compile time, so the built-in resources are read from the
// source tree here. The ones compiled into the program come into play where initSchemaResources is
// called.
QString builtinRes()
{
    return QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res");
}

// Broken JSON, or JSON whose top is no object, yields an empty object without any failure, so a
// slip in a literal shows up as missing fields in the checks that follow.
QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Wraps the array into the object form of tags.json and loads it from disk. The file name is
// fixed, so a second call with the same box overwrites the first file; the table already returned
// is a value of its own.
Hmi::TagTable tagsFrom(const LogSandbox &box, const QByteArray &tagsArray)
{
    const QString path = box.path(QStringLiteral("tags.json"));
    writeText(path, "{\"tags\":" + tagsArray + "}");
    Hmi::TagTable tags;
    // EXPECT rather than ASSERT, since a fatal gtest assertion can be used just in functions that
    // return void.
    EXPECT_TRUE(Hmi::loadTagsJson(tags, path));
    return tags;
}

// Runs the operator's kind of write, the one that fits a value to its tag. An empty status means
// accepted; on any other status the test is marked failed and the caller compares whatever is left
// in the result.
QVariant coerced(const Hmi::TagTable &tags, const char *id, const QVariant &value)
{
    QVariant out;
    EXPECT_TRUE(Hmi::coerceTagWrite(tags, QLatin1String(id), value, &out).isEmpty());
    return out;
}

} // namespace

TEST(PackReaders, IndexTable)
{
    struct Case
    {
        const char *name;
        QByteArray index;
        QString error;
    };
    // An absent version reads as 0, which the error repeats. An array is valid JSON but no object,
    // and gets the same message as broken text. A listed screen file that does not exist fails the
    // whole pack, unlike the entries that other tests see skipped.
    const QList<Case> cases{
        {"no schemaVersion", "{}", QStringLiteral("unsupported schemaVersion 0 (need 1)")},
        {"array", "[]", QStringLiteral("invalid index.json")},
        {"broken", "{", QStringLiteral("invalid index.json")},
        {"missing screen file", R"({"schemaVersion":1,"screens":[{"screenId":"gone","file":"screens/gone.json"}]})",
         QStringLiteral("cannot open %1/screens/gone.json")},
    };
    LogSandbox box;
    int n = 0;
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        const QString root = box.path(QStringLiteral("p%1").arg(n++));
        writeText(root + QStringLiteral("/index.json"), tc.index);
        Hmi::PackIndex pack;
        QString error;
        EXPECT_FALSE(Hmi::loadPack(pack, root, builtinRes(), &error));
        // The path is filled in just where the text has a place for it, as QString::arg prints a
        // runtime warning when there is no marker to replace.
        EXPECT_EQ(error, tc.error.contains(QLatin1String("%1")) ? tc.error.arg(QDir(root).absolutePath()) : tc.error);
    }
    Hmi::PackIndex pack;
    QString error;
    EXPECT_FALSE(Hmi::loadPack(pack, box.path(QStringLiteral("none")), builtinRes(), &error));
    EXPECT_EQ(error, QStringLiteral("missing index.json in %1").arg(box.path(QStringLiteral("none"))));
}

// What the bounds count, outside strings: every key, value, object and array.
TEST(PackReaders, JsonTokensAreCountedOutsideStrings)
{
    struct Case {
        const char *text;
        int containers;
        int values;
    };
    // In the first row the containers are the object and the array; the values are these two, the
    // keys a and b, and 1, true, null and "x", so 8. In the third row the escaped quote does not
    // end the string and the brackets inside it are not counted, which leaves one value.
    const Case cases[] = {
        {R"({"a":1,"b":[true,null,"x"]})", 2, 8},
        {R"({ "k" : "" , "n" : -1.5e3 })", 1, 5},
        {R"("a \"{[\\" )", 0, 1},
        {R"([[], {}, [0,1 , 2]])", 4, 7},
        {" 42 ", 0, 1},
        {"", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Both bounds lie far above the counts of the table, so each text is read to its end and
        // the numbers are complete.
        const Hmi::JsonTokenCounts counts = Hmi::jsonTokenCounts(QByteArray(c.text), 1000, 1000);
        EXPECT_EQ(counts.containers, c.containers);
        EXPECT_EQ(counts.values, c.values);
    }
    // Counting stops just past a bound.
    EXPECT_EQ(Hmi::jsonTokenCounts(QByteArray("[0,0,0,0,0,0]"), 1000, 3).values, 4);
}

// Screens each within the bounds of one file: the pack's total is bounded too, with the reason.
TEST(PackReaders, ThePacksFilesTogetherAreBounded)
{
    LogSandbox box;
    // A hundred below the bound of one file leaves room for what surrounds the filler: the object,
    // three keys, the id and two arrays, 7 values in all. No screen can then be refused on its own
    // account.
    const int perScreen = Hmi::kMaxPackJsonValues - 100;
    // The integer division gives how many fillers fit into the total, and one more goes past it.
    // With a total of 1000 and 300 per screen, say, that is 3 + 1 = 4 screens holding 1200.
    const int screens = int(Hmi::kMaxPackJsonValuesTotal / perScreen) + 1;
    QStringList ids;
    for (int i = 0; i < screens; ++i)
        ids.append(QStringLiteral("S%1").arg(i));
    const QString root = box.path(QStringLiteral("pack"));
    // Writes the index and a valid file for each id; the loop below then replaces the screen files
    // and leaves the index as it is.
    writePack(root, ids);
    QByteArray numbers;
    for (int i = 0; i < perScreen; ++i)
        numbers += i ? ",0" : "0";
    for (const QString &id : ids)
        writeText(QDir(root).filePath(QStringLiteral("screens/%1.json").arg(id)),
                  R"({"screenId":")" + id.toUtf8() + R"(","elements":[],"filler":[)" + numbers + "]}");
    // Named as the pack names it: the folder it was unpacked into is the runtime's own.
    const QString last = QStringLiteral("screens/%1.json").arg(ids.last());
    Hmi::PackIndex pack;
    QString error;
    EXPECT_FALSE(Hmi::loadPack(pack, root, builtinRes(), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("pack file %1 refused: ").arg(last))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral("of the pack's %1").arg(Hmi::kMaxPackJsonValuesTotal))) << error.toStdString();
    // The message must not give away the folder the pack lies in, just the name relative to it.
    EXPECT_FALSE(error.contains(root)) << error.toStdString();
    EXPECT_TRUE(box.logged(error));

    // One screen fewer loads.
    QByteArray index = R"({"schemaVersion":1,"screens":[)";
    // Lists the screens from S0 on without the last. The last file stays on disk, so this load
    // also shows that just the files named by the index go into the total.
    for (int i = 0; i < screens - 1; ++i)
        index += (i ? "," : "") + QByteArray(R"({"screenId":"S)") + QByteArray::number(i) + R"(","file":"screens/S)"
                 + QByteArray::number(i) + R"(.json"})";
    writeText(QDir(root).filePath(QStringLiteral("index.json")), index + "]}");
    // A fresh index, so nothing counted or kept during the refused load can play a part in this
    // one.
    Hmi::PackIndex fewer;
    EXPECT_TRUE(Hmi::loadPack(fewer, root, builtinRes(), &error)) << error.toStdString();
}

// A pack's JSON file past its bounds is refused before it is parsed, and a
// screen of more elements than a screen may hold after, with the reason.
TEST(PackReaders, OversizedFilesAreRefusedWithTheirReason)
{
    QByteArray manyElements = R"({"screenId":"Main","elements":[)";
    // The loop runs up to and including the bound, which makes one element too many: the smallest
    // screen that must be refused.
    for (int i = 0; i <= Hmi::kMaxScreenElements; ++i)
        manyElements += (i ? "," : "") + QByteArray(R"({"id":"e)") + QByteArray::number(i) + R"(","type":"Label"})";
    manyElements += "]}";
    QByteArray manyArrays = R"({"screenId":"Main","elements":[],"filler":[)";
    // One array more than the bound in the filler alone; the screen's object and its two outer
    // arrays come on top.
    for (int i = 0; i <= Hmi::kMaxPackJsonContainers; ++i)
        manyArrays += i ? ",[]" : "[]";
    manyArrays += "]}";
    // A valid screen of 33 bytes followed by as many spaces as the byte bound, so the size is the
    // bound plus 33. Spaces add no values and no containers, which leaves the byte count as the
    // one possible reason.
    const QByteArray large = R"({"screenId":"Main","elements":[]})" + QByteArray(int(Hmi::kMaxPackJsonBytes), ' ');
    // Within the bytes and the containers: empty strings in one property.
    QByteArray manyValues = R"({"screenId":"Main","elements":[],"filler":[)";
    // Exactly as many strings as values are allowed. The object, its three keys, the id and the
    // two arrays add 7 more, and these take the file over the bound.
    for (int i = 0; i < Hmi::kMaxPackJsonValues; ++i)
        manyValues += i ? ",\"\"" : "\"\"";
    manyValues += "]}";
    // A row fills one of error and logged. The element count is known after parsing and has a
    // message about the screen; the other three are refusals of the file, returned as the error
    // and logged as a warning with the same text.
    struct Case {
        const char *name;
        QByteArray screen;
        QString error; // empty: the refusal logged
        QString logged; // after "pack file <path> "
    };
    const Case cases[] = {
        {"too many elements", manyElements,
         QStringLiteral("screen Main has %1 elements, more than %2").arg(Hmi::kMaxScreenElements + 1).arg(Hmi::kMaxScreenElements),
         QString()},
        {"too many objects and arrays", manyArrays, QString(),
         QStringLiteral("refused: more than %1 objects and arrays").arg(Hmi::kMaxPackJsonContainers)},
        {"too many values", manyValues, QString(),
         QStringLiteral("refused: more than %1 values").arg(Hmi::kMaxPackJsonValues)},
        {"too many bytes", large, QString(),
         QStringLiteral("refused: %1 bytes, more than %2").arg(large.size()).arg(Hmi::kMaxPackJsonBytes)},
    };
    LogSandbox box;
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = box.path(QStringLiteral("p%1").arg(n++));
        writePack(root, {QStringLiteral("Main")});
        const QString file = QDir(root).absoluteFilePath(QStringLiteral("screens/Main.json"));
        // Overwrites the valid screen that writePack made, so the rest of the pack is in order and
        // just this file can fail the load.
        writeText(file, c.screen);
        Hmi::PackIndex pack;
        QString error;
        EXPECT_FALSE(Hmi::loadPack(pack, root, builtinRes(), &error));
        // The file named as the pack names it.
        const QString refusal = QStringLiteral("pack file screens/Main.json ") + c.logged;
        EXPECT_EQ(error, c.error.isEmpty() ? refusal : c.error);
        // For the row with its own error, refusal is no more than an unfinished prefix, so there
        // is no log line to look for.
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), refusal));
        }
    }
}

namespace {

// Feeds a FIFO piece by piece from its own thread, as a file that grows while the panel reads it.
class GrowingFile
{
public:
    // Makes the FIFO and starts the writer. If mkfifo fails, no thread is started and made() stays
    // false, which the caller has to check before it reads from the path.
    GrowingFile(const QString &path, QList<QByteArray> pieces) : m_path(QFile::encodeName(path))
    {
        if (mkfifo(m_path.constData(), 0600) != 0)
            return;
        m_made = true;
        // The thread keeps a pointer to this object and a copy of the pieces. The object must
        // therefore stay where it is until the thread is joined, which the destructor sees to.
        m_writer = std::thread([this, pieces] {
            // Opening a FIFO for writing waits until someone opens it for reading. In the
            // constructor itself this would block for good, because the reader comes later on the
            // same thread.
            const int fd = ::open(m_path.constData(), O_WRONLY);
            if (fd < 0)
                return;
            for (const QByteArray &piece : pieces) {
                // The reader stops at one byte past the bound: what it leaves unread is refused by the pipe.
                if (!writeAll(fd, piece))
                    break;
                // The pause lets the reader drain the pipe and find it empty for a moment while
                // the writer still holds it open. It must not take such a gap or a short read for
                // the end of the file.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ::close(fd);
        });
    }
    // Lets a waiting writer go and waits for it. The join cannot be left out: destroying a
    // std::thread that is still joinable ends the program.
    ~GrowingFile()
    {
        // Without a FIFO no thread was started, so there is nothing to release or to wait for.
        if (!m_writer.joinable())
            return;
        // A reader that never came or stopped early: the other end opened and closed lets the writer go.
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        m_writer.join();
    }
    bool made() const { return m_made; }

private:
    // A write to a pipe may take just part of the bytes, so it goes on from where the last one
    // ended. False means that the pipe took no more, for instance because the reading end is
    // closed.
    static bool writeAll(int fd, const QByteArray &bytes)
    {
        qint64 done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            // With SIGPIPE ignored, a closed reading end shows here as -1. With the signal's
            // default action the process would have ended before this line.
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    QByteArray m_path;
    bool m_made = false;
    std::thread m_writer;
};

// A screen of exactly the given size: its JSON padded with spaces.
QByteArray screenOfBytes(qint64 bytes)
{
    // These 33 bytes are the least that can be asked for. Spaces after the closing brace are valid
    // JSON, so a padded screen parses to the same object as the short one.
    const QByteArray screen = R"({"screenId":"Main","elements":[]})";
    return screen + QByteArray(int(bytes - screen.size()), ' ');
}

// The bytes cut into pieces of about a sixth, the last few bytes apart.
QList<QByteArray> inPieces(const QByteArray &bytes)
{
    QList<QByteArray> pieces;
    // The last three bytes, or all of them if there are fewer, are held back for a piece of their
    // own. In a file one byte over the bound, everything before that piece stays under the bound,
    // and the excess comes at the very end.
    const int tail = qMin(3, bytes.size());
    // At least 1, or the loop would not advance on short input. For 100 bytes the tail is 3 and
    // the step 97 / 6 = 16, which gives pieces at 0, 16 and so on up to 96, the last a single
    // byte, and then the tail.
    const int step = qMax(1, (bytes.size() - tail) / 6);
    for (int at = 0; at < bytes.size() - tail; at += step)
        pieces << bytes.mid(at, qMin(step, bytes.size() - tail - at));
    pieces << bytes.right(tail);
    return pieces;
}

} // namespace

// A pack file is read whole however it was written, up to the bound and no further, also when it grows while it
// is read; past the bound it is refused with its size as far as it was read.
TEST(PackReaders, FilesAreReadWholeUpToTheirBound)
{
    const qint64 bound = Hmi::kMaxPackJsonBytes;
    // The size in the message is the bound plus one also for the file that is 300000 bytes too
    // long, since reading stops at the first byte too many.
    const QString past = QStringLiteral("%1 bytes, more than %2").arg(bound + 1).arg(bound);
    struct Case {
        const char *name;
        bool grows;
        QByteArray bytes;
        QString refused; // empty: the screen is read
    };
    const Case cases[] = {
        {"small file", false, R"({"screenId":"Main","elements":[]})", QString()},
        {"file at the bound", false, screenOfBytes(bound), QString()},
        {"file one byte over", false, screenOfBytes(bound + 1), past},
        {"small file that grows", true, R"({"screenId":"Main","elements":[{"id":"e1","type":"Label"}]})", QString()},
        {"grows to the bound", true, screenOfBytes(bound), QString()},
        {"grows one byte over", true, screenOfBytes(bound + 1), past},
        {"grows far past", true, screenOfBytes(bound + 300000), past},
    };
    // A writer whose reader stopped is told so by the pipe, not killed.
    struct sigaction ignore {}, previous {};
    // The setting holds for the whole process, so the earlier action is saved here and put back
    // after the loop.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    LogSandbox box;
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = box.path(QStringLiteral("f%1.json").arg(n++));
        std::unique_ptr<GrowingFile> growing;
        if (c.grows) {
            growing = std::make_unique<GrowingFile>(path, inPieces(c.bytes));
            // Without the FIFO there would be nothing at the path, and the read below would test a
            // missing file instead.
            ASSERT_TRUE(growing->made()) << "mkfifo";
        } else {
            writeText(path, c.bytes);
        }
        // A default QJsonValue is null, not undefined, so the check for undefined in the refused
        // rows proves that the reader set it.
        QJsonValue document;
        QString refusal;
        // A refused file still returns true: the refusal is told by its text and by the undefined
        // document, not by the return value.
        ASSERT_TRUE(Hmi::readJsonFile(path, document, nullptr, &refusal));
        // Joins the writer before the results are compared. Where the reader stopped early, this
        // also frees a writer that still has bytes to deliver.
        growing.reset();
        if (c.refused.isEmpty()) {
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            EXPECT_EQ(document.toObject(), QJsonDocument::fromJson(c.bytes).object());
            // Guards the comparison above, which would also hold if both sides were empty objects.
            EXPECT_FALSE(document.toObject().isEmpty());
        } else {
            EXPECT_EQ(refusal, QStringLiteral("pack file %1 refused: %2").arg(path, c.refused));
            EXPECT_TRUE(document.isUndefined());
        }
    }
    sigaction(SIGPIPE, &previous, nullptr);
}

TEST(PackReaders, ScreensLevelsAndStartup)
{
    LogSandbox box;
    const QString root = box.path(QStringLiteral("pack"));
    writePack(root, {QStringLiteral("A"), QStringLiteral("B")},
              {QStringLiteral("screens/C.json={\"screenId\":\"C\",\"minLevel\":3}")});
    // Four entries for four rules: an id with a hyphen is skipped, level 12 comes down to 9, level
    // -3 goes up to 0, and C asks for 5 while its own file says 3. The startup screen X is not in
    // the list.
    writeText(root + QStringLiteral("/index.json"), R"({"schemaVersion":1,"startupScreenId":"X","screens":[
        {"screenId":"main-1","file":"screens/A.json"},
        {"screenId":"A","file":"screens/A.json","minLevel":12},
        {"screenId":"B","file":"screens/B.json","minLevel":-3},
        {"screenId":"C","file":"screens/C.json","minLevel":5}]})");
    Hmi::PackIndex pack;
    QString error;
    ASSERT_TRUE(Hmi::loadPack(pack, root, builtinRes(), &error)) << error.toStdString();
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("skip: Invalid screen id 'main-1' in index.json")));
    EXPECT_EQ(pack.screenIds(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(pack.screenEntries.at(0).minLevel, 9);
    EXPECT_EQ(pack.screenEntries.at(1).minLevel, 0);
    EXPECT_EQ(pack.screens.value(QStringLiteral("A")).minLevel, 9);
    // The level in C's own file wins over the 5 of the index, while A ends up with the index's
    // value after it was brought into range.
    EXPECT_EQ(pack.screens.value(QStringLiteral("C")).minLevel, 3);
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("startup X missing, fallback first")));
    // The fallback is the first screen kept, which is A: the skipped entry before it does not
    // count.
    EXPECT_EQ(pack.startupScreenId, QStringLiteral("A"));
    EXPECT_EQ(pack.toJson().value(QStringLiteral("homeScreenId")).toString(), QStringLiteral("A"));
    // Level 0 is the default and is left out when the pack is written as JSON, so B, the second
    // screen, has no such key.
    EXPECT_FALSE(pack.toJson().value(QStringLiteral("screens")).toArray().at(1).toObject().contains(QStringLiteral("minLevel")));

    writeText(root + QStringLiteral("/index.json"), R"({"schemaVersion":1,"screens":[
        {"screenId":"B","file":"screens/B.json"},{"screenId":"A","file":"screens/A.json"}]})");
    // Loads into the same pack again. This index names no startup screen, so the first in its own
    // order is taken, and B shows that nothing is left of the earlier A.
    ASSERT_TRUE(Hmi::loadPack(pack, root, builtinRes(), &error));
    EXPECT_EQ(pack.startupScreenId, QStringLiteral("B"));
}

// The screen ids the designer writes are the ones the panel serves: up to 227 bytes, letters outside the
// basic plane included; an id one byte longer, or one that differs from an earlier only in case, is
// skipped with a word.
TEST(PackReaders, TheScreenIdsAreTheDesignersOnes)
{
    LogSandbox box;
    const QString root = box.path(QStringLiteral("pack"));
    const QString longest(227, QLatin1Char('l'));
    const QString tooLong(228, QLatin1Char('l'));
    // The escape takes exactly eight hex digits, so "bc" are letters of their own. The id has
    // three characters but four UTF-16 units, because the first needs a surrogate pair; a check
    // made unit by unit would see two halves and no letter.
    const QString outsideTheBasicPlane = QString::fromUcs4(U"\U0001D400bc");
    // The order decides between the last two: "Main" comes first and stays, and "MAIN" is the one
    // skipped.
    const QStringList ids{longest, tooLong, outsideTheBasicPlane, QStringLiteral("Main"), QStringLiteral("MAIN")};
    writePack(root, ids);
    Hmi::PackIndex pack;
    QString error;
    ASSERT_TRUE(Hmi::loadPack(pack, root, builtinRes(), &error)) << error.toStdString();
    EXPECT_EQ(pack.screenIds(), (QStringList{longest, outsideTheBasicPlane, QStringLiteral("Main")}));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("skip: Screen id '%1' in index.json is 228 bytes long").arg(tooLong)));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"),
                             QStringLiteral("skip: Screen id 'MAIN' in index.json differs only in case from the screen 'Main'")));

    Hmi::ScreenDef screen;
    // A screen file read by itself follows the same length rule as the index, here with an error
    // in place of a warning.
    EXPECT_FALSE(Hmi::parseScreen(QJsonObject{{QStringLiteral("screenId"), tooLong}}, &screen, &error));
    EXPECT_EQ(error, QStringLiteral("invalid screenId"));
    EXPECT_TRUE(Hmi::parseScreen(QJsonObject{{QStringLiteral("screenId"), longest}}, &screen, &error));
}

TEST(PackReaders, ScreenFileTable)
{
    Hmi::ScreenDef s;
    // Packs many small departures into one screen: a width that is no whole number, a blank
    // background, a width given as text, an element id with a hyphen, an element without a type,
    // and bindings, actions and a script with parts missing.
    ASSERT_TRUE(Hmi::parseScreen(parse(R"({"screenId":"main","width":1024.5,"background":"   ",
        "elements":[
            {"id":"first","type":"Label","w":"50","props":{"b":true,"n":2,"s":"x","o":{"k":1},"z":null}},
            {"id":"pump-1","type":"Button"},
            {"id":"notype"},
            {"id":"last","type":"Button","bindings":[{"prop":"text"},{"prop":"text","expr":"1+1"},{"var":"A"}],
             "actions":[{},{"value":5},{"value":null},{"value":[1]}]}],
        "scripts":[{}]})"), &s));
    EXPECT_EQ(s.name, QStringLiteral("main"));
    EXPECT_EQ(s.kind, QStringLiteral("page"));
    // 1024.5 is not rounded or cut: a size that is no whole number gives way to the default, as
    // the text "50" does for the element's width, which becomes 40.
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.background, QStringLiteral("surface"));
    // Of four elements, the one with the hyphen and the one without a type are dropped. The rest
    // keep their order, and the checks below reach them by index, hence the ASSERT.
    ASSERT_EQ(s.elements.size(), 2);
    EXPECT_EQ(s.elements.at(0).id, QStringLiteral("first"));
    EXPECT_EQ(s.elements.at(1).id, QStringLiteral("last"));
    const Hmi::Element &first = s.elements.at(0);
    EXPECT_EQ(first.w, 40);
    EXPECT_EQ(first.props.value(QStringLiteral("b")).type(), QVariant::Bool);
    // JSON has one kind of number, so the 2 arrives as a double. Code that asks for the type of a
    // property must not expect an int.
    EXPECT_EQ(first.props.value(QStringLiteral("n")).type(), QVariant::Double);
    EXPECT_EQ(first.props.value(QStringLiteral("o")).type(), QVariant::Map);
    EXPECT_FALSE(first.props.value(QStringLiteral("z")).isValid());
    const Hmi::Element &last = s.elements.at(1);
    // A binding naming a variable but no prop binds the value, as in the designer.
    ASSERT_EQ(last.bindings.size(), 2);
    // The first binding in the file names a prop but neither a variable nor an expression and is
    // dropped, so index 0 is the second one written.
    EXPECT_EQ(last.bindings.at(0).expr, QStringLiteral("1+1"));
    EXPECT_EQ(last.bindings.at(1).prop, QStringLiteral("value"));
    EXPECT_EQ(last.bindings.at(1).var, QStringLiteral("A"));
    ASSERT_EQ(last.actions.size(), 4);
    // Even an empty action object is kept, with click as its event, which is why all four actions
    // are still there.
    EXPECT_EQ(last.actions.at(0).event, QStringLiteral("click"));
    EXPECT_EQ(last.actions.at(1).value, QVariant(5.0));
    // A null value leaves the action with an invalid QVariant, which can be told apart from a
    // value of 0.
    EXPECT_FALSE(last.actions.at(2).value.isValid());
    EXPECT_EQ(last.actions.at(3).value.toList(), (QVariantList{1.0}));
    // A script that names no event, source or library script is none.
    EXPECT_TRUE(s.scripts.isEmpty());

    // A copy with two elements goes in as the output of a parse that fails. It must come out with
    // both, so a caller can go on using what it had.
    Hmi::ScreenDef untouched = s;
    QString error;
    EXPECT_FALSE(Hmi::parseScreen(parse(R"({"screenId":"main-1"})"), &untouched, &error));
    EXPECT_EQ(error, QStringLiteral("invalid screenId"));
    EXPECT_EQ(untouched.elements.size(), 2);
    LogSandbox box;
    writeText(box.path(QStringLiteral("arr.json")), "[]");
    EXPECT_FALSE(Hmi::loadScreenFile(box.path(QStringLiteral("arr.json")), QStringLiteral("main"), &untouched, &error));
    EXPECT_EQ(error, QStringLiteral("invalid screen JSON %1").arg(box.path(QStringLiteral("arr.json"))));
}

// The last of the 15 entries has no id and is left out, so 14 remain. The entry Crossed has its
// limits reversed, min 60 and max 50: writing 0, 55 or 1000000 gives 50 each time, so the maximum
// has the last word. A change in the order of the two limits would give 60 instead.
TEST(PackReaders, TagTable)
{
    LogSandbox box;
    const Hmi::TagTable tags = tagsFrom(box, R"([
        {"id":"Addr","type":"BOOL","address":"D100.3"},
        {"id":"Split","type":"BOOL","addrType":"M","addrOffset":"20","addrBit":1},
        {"id":"Dint","type":"DINT"},
        {"id":"Real1","type":"REAL","decimals":1},
        {"id":"Real0","type":"REAL"},
        {"id":"RealMin","type":"REAL","min":-10},
        {"id":"Int","type":"INT","decimals":3},
        {"id":"Wide","type":"lreal","scriptAccess":"rw"},
        {"id":"Wider","type":"LREAL"},
        {"id":"Fast","cycleMs":5},
        {"id":"Polled","pollMs":50},
        {"id":"Flag","type":"BOOL","init":"on","min":1,"unit":"x","scaleEnabled":true},
        {"id":"Ro","type":"INT","rw":"r","connectionId":"plc"},
        {"id":"Crossed","type":"INT","min":60,"max":50},
        {"type":"INT"}])");
    EXPECT_EQ(tags.size(), 14);
    // The address "D100.3" is taken apart into area D, offset 100 and bit 3; the offset stays
    // text. Split goes the other way and has its address put together from the three parts.
    const Hmi::TagDef addr = Hmi::tagDefOf(tags, QStringLiteral("Addr"));
    EXPECT_EQ(addr.addrType, QStringLiteral("D"));
    EXPECT_EQ(addr.addrOffset, QStringLiteral("100"));
    EXPECT_EQ(addr.addrBit, 3);
    EXPECT_EQ(addr.address, QStringLiteral("D100.3"));
    EXPECT_EQ(Hmi::tagDefOf(tags, QStringLiteral("Split")).address, QStringLiteral("M20.1"));
    // Without min and max a tag is bounded by its type alone.
    EXPECT_EQ(coerced(tags, "Dint", 250), QVariant(250.0));
    EXPECT_EQ(coerced(tags, "Dint", -7), QVariant(-7.0));
    // 5000000000 does not fit 32 bits and is held at the type's largest value, not wrapped around.
    EXPECT_EQ(coerced(tags, "Dint", 5e9), QVariant(2147483647.0));
    EXPECT_EQ(coerced(tags, "Int", 40000), QVariant(32767.0));
    // The type's limits apply when a value is written but are not entered in the definition, so
    // hasMax still tells whether the file itself gave one.
    EXPECT_FALSE(Hmi::tagDefOf(tags, QStringLiteral("Dint")).hasMax);
    // Halves are rounded upwards: 2.25 at one decimal gives 2.3 and 2.5 at none gives 3, while
    // -2.5 gives -2, not -3. Rounding away from zero would pass the first two and fail the third.
    EXPECT_DOUBLE_EQ(coerced(tags, "Real1", 2.25).toDouble(), 2.3);
    EXPECT_EQ(coerced(tags, "Real0", 2.5), QVariant(3.0));
    EXPECT_EQ(coerced(tags, "RealMin", -2.5), QVariant(-2.0));
    // Limits the wrong way round hold every local write at the maximum (the designer's preview shows the same).
    for (const double written : {0.0, 55.0, 1e6})
        EXPECT_EQ(coerced(tags, "Crossed", written), QVariant(50.0)) << written;
    // The file asks for 3 decimals, but an INT has no fraction, so the number is dropped.
    EXPECT_EQ(Hmi::tagDefOf(tags, QStringLiteral("Int")).decimals, 0);
    // "rw" is no value this field accepts and ends up as "deny", the same as for Wider, which says
    // nothing. Scripts get no access through a misspelt word.
    EXPECT_EQ(Hmi::tagDefOf(tags, QStringLiteral("Wide")).scriptAccess, QStringLiteral("deny"));
    EXPECT_EQ(Hmi::tagDefOf(tags, QStringLiteral("Wider")).scriptAccess, QStringLiteral("deny"));
    // 5 is raised to the floor of 20. Polled gives its cycle under the key pollMs, which is read
    // into the same field.
    EXPECT_EQ(Hmi::tagDefOf(tags, QStringLiteral("Fast")).cycleMs, 20);
    EXPECT_EQ(Hmi::tagDefOf(tags, QStringLiteral("Polled")).cycleMs, 50);
    const Hmi::TagDef flag = Hmi::tagDefOf(tags, QStringLiteral("Flag"));
    // The same word "on" is treated in two ways: as an initial value in the file it does not count
    // as true, but as a write from the operator it does.
    EXPECT_EQ(flag.init, QVariant(false));
    EXPECT_EQ(coerced(tags, "Flag", QStringLiteral("on")), QVariant(true));
    // A BOOL keeps no minimum, unit or scaling, although the file gives all three.
    EXPECT_FALSE(flag.hasMin);
    EXPECT_TRUE(flag.unit.isEmpty());
    EXPECT_FALSE(flag.scaleEnabled);
    EXPECT_EQ(Hmi::tagDefOf(tags, QStringLiteral("Flag")).timeoutMs, 0);
    EXPECT_EQ(Hmi::tagDefOf(tags, QStringLiteral("Ro")).timeoutMs, 800);
    QString error;
    // The status is a short code for the program and the error a sentence for people. The output
    // pointer may be null when just the verdict is wanted.
    EXPECT_EQ(Hmi::coerceTagWrite(tags, QStringLiteral("Ro"), 1, nullptr, &error), QStringLiteral("readonly"));
    EXPECT_EQ(error, QStringLiteral("tag is read-only"));
    QVariant out;
    // A tag that is not in the table is no error here: the value passes through unchanged, with
    // its type.
    EXPECT_TRUE(Hmi::coerceTagWrite(tags, QStringLiteral("Unknown"), QStringLiteral("raw"), &out).isEmpty());
    EXPECT_EQ(out, QVariant(QStringLiteral("raw")));
    EXPECT_TRUE(box.logged(QStringLiteral("tags.json count=14")));

    Hmi::TagTable broken;
    writeText(box.path(QStringLiteral("bad.json")), "[]");
    EXPECT_FALSE(Hmi::loadTagsJson(broken, box.path(QStringLiteral("bad.json"))));
}

TEST(PackReaders, ConnectionTable)
{
    LogSandbox box;
    // Two connections leave things out, the third gives port and host inside "params", and the
    // entry without an id is dropped, which makes the count 3.
    writeText(box.path(QStringLiteral("connections.json")), R"({"connections":[
        {"id":"rtu","driver":"ModbusRTU"},
        {"id":"plain"},
        {"id":"eth","driver":"s7","params":{"port":102,"host":"10.0.0.2"},
         "maps":[{"address":"D1"},{"tag":"A","address":"D2"}]},
        {"driver":"noid"}]})");
    Hmi::ConnectionTable table;
    ASSERT_TRUE(Hmi::loadConnectionsJson(table, box.path(QStringLiteral("connections.json"))));
    EXPECT_EQ(table.size(), 3);
    EXPECT_EQ(Hmi::connectionOf(table, QStringLiteral("rtu")).link, QStringLiteral("rs485"));
    const Hmi::ConnectionDef plain = Hmi::connectionOf(table, QStringLiteral("plain"));
    // Without a driver the connection counts as internal: it runs in the process and starts with
    // good quality, as there is no device to wait for.
    EXPECT_EQ(plain.driver, QStringLiteral("implicit"));
    EXPECT_EQ(plain.link, QStringLiteral("inproc"));
    EXPECT_EQ(plain.quality, QStringLiteral("good"));
    const Hmi::ConnectionDef eth = Hmi::connectionOf(table, QStringLiteral("eth"));
    EXPECT_EQ(eth.link, QStringLiteral("ethernet"));
    EXPECT_EQ(eth.port, 102);
    EXPECT_EQ(eth.host, QStringLiteral("10.0.0.2"));
    // The map entry with an address but no tag is dropped; the other one may read and write by
    // default.
    ASSERT_EQ(eth.maps.size(), 1);
    EXPECT_EQ(eth.maps.at(0).rw, QStringLiteral("rw"));
    EXPECT_EQ(Hmi::connectionTagIds(table, QStringLiteral("eth")), QStringList{QStringLiteral("A")});
    // Setting the quality of an unknown id must not create an entry, as the unchanged size shows.
    // Asking about such an id says enabled, so a missing connection does not switch anything off.
    Hmi::setConnectionQuality(table, QStringLiteral("ghost"), QStringLiteral("good"));
    EXPECT_EQ(table.size(), 3);
    EXPECT_TRUE(Hmi::isConnectionEnabled(table, QStringLiteral("ghost")));
}

// The runtime holds what the designer shows of the same files: a retry bound, a serial protocol's link, an older
// file's keys.
TEST(PackReaders, ConnectionsAndTagsHoldWhatTheDesignerShowsOfThem)
{
    LogSandbox box;
    // Each number of the first connection lies outside its range: 10 and 5 milliseconds are raised
    // to 50, and 9 data bits are brought down to 8.
    writeText(box.path(QStringLiteral("connections.json")), R"({"connections":[
        {"id":"fast","driver":"modbus_tcp","host":"10.0.0.9","reconnectMs":10,"timeoutMs":5,"dataBits":9},
        {"id":"ppi","driver":"s7_ppi"}]})");
    Hmi::ConnectionTable connections;
    ASSERT_TRUE(Hmi::loadConnectionsJson(connections, box.path(QStringLiteral("connections.json"))));
    const Hmi::ConnectionDef fast = Hmi::connectionOf(connections, QStringLiteral("fast"));
    EXPECT_EQ(fast.reconnectMs, 50);
    EXPECT_EQ(fast.timeoutMs, 50);
    EXPECT_EQ(fast.dataBits, 8);
    EXPECT_EQ(Hmi::connectionOf(connections, QStringLiteral("ppi")).link, QStringLiteral("rs485"));
    // The first tag has a name in place of an id, a description in place of a comment, and a colon
    // between area and offset. The second has spaces around its id, which are cut off before the
    // table is keyed by it.
    const Hmi::TagTable tags = tagsFrom(box, R"([
        {"name":"Old","type":"INT","description":"from an older file","address":"D:12"},
        {"id":" Spaced ","type":"BOOL"}])");
    const Hmi::TagDef &old = Hmi::tagDefOf(tags, QStringLiteral("Old"));
    EXPECT_EQ(old.id, QStringLiteral("Old"));
    EXPECT_EQ(old.comment, QStringLiteral("from an older file"));
    EXPECT_EQ(old.addrType, QStringLiteral("D"));
    EXPECT_EQ(old.addrOffset, QStringLiteral("12"));
    EXPECT_TRUE(tags.contains(QStringLiteral("Spaced")));
}

// The runtime holds what the designer shows of the same alarms, trends, recipes and users: the trend's sampling
// within its bounds, its pens in the text form, its name the id, an older alarm key, a recipe's name and values,
// a user's level and kind of secret.
TEST(PackReaders, AlarmsTrendsAndUsersHoldWhatTheDesignerShowsOfThem)
{
    LogSandbox box;
    const QString root = box.path(QStringLiteral("pack"));
    // The trend's numbers are all out of range and its pens are one text instead of an array; the
    // alarm uses "condition" where newer files have "mode".
    writePack(root, {QStringLiteral("main")},
              {QStringLiteral(R"(trends.json={"trends":[{"id":"fast","intervalMs":5,"capacity":100000000,
                  "historyCapacity":-1,"pens":"A=red,B=blue"}]})"),
               QStringLiteral(R"(alarms.json={"alarms":[{"id":"old","condition":"out","min":5,"max":9}]})"),
               QStringLiteral(R"(recipes.json={"recipes":[{"id":"mix","params":[{"var":"","value":1},
                  {"var":"A","value":1234567.25}]}]})")});
    Hmi::PackIndex pack;
    QString error;
    ASSERT_TRUE(Hmi::loadPack(pack, root, builtinRes(), &error)) << error.toStdString();
    const Hmi::TrendDef *fast = pack.findTrend(QStringLiteral("fast"));
    ASSERT_TRUE(fast);
    EXPECT_EQ(fast->name, QStringLiteral("fast"));
    // Out-of-range numbers do not all go the same way: 5 is raised to the floor of 50 and
    // 100000000 is cut to 4096, but the capacity of -1 gives way to the default 86400.
    EXPECT_EQ(fast->intervalMs, 50);
    EXPECT_EQ(fast->capacity, 4096);
    EXPECT_EQ(fast->historyCapacity, 86400);
    ASSERT_EQ(fast->pens.size(), 2);
    // Joins variable and colour, "B" and "blue", to check both halves of the second pen at once.
    EXPECT_EQ(fast->pens.at(1).var + fast->pens.at(1).color, QStringLiteral("Bblue"));
    ASSERT_EQ(pack.alarmDefs.size(), 1);
    EXPECT_EQ(pack.alarmDefs.at(0).mode, QStringLiteral("out"));
    const Hmi::RecipeDef *mix = pack.findRecipe(QStringLiteral("mix"));
    ASSERT_TRUE(mix);
    EXPECT_EQ(mix->name, QStringLiteral("mix"));
    ASSERT_EQ(mix->params.size(), 1);
    // The fraction shows that the number was not passed through text of six digits, which would
    // have made it 1.23457e+06.
    EXPECT_EQ(mix->params.at(0).value, QVariant(1234567.25));

    const QString hash = Hmi::makeSecretHash(QStringLiteral("4711"));
    const QString users = box.path(QStringLiteral("users.json"));
    // Both users get the same hash, because arg() replaces each occurrence of the marker. The
    // first gives the kind of secret under an older key, the second in Chinese, and both must come
    // out as "password".
    writeText(users, QStringLiteral(R"({"settings":{"guestLevel":2.5},"users":[
        {"id":"op","level":7.5,"kind":"password","pinHash":"%1"},
        {"id":"lead","level":12,"secretKind":"密码","pinHash":"%1"}]})")
                         .arg(hash)
                         .toUtf8());
    Hmi::Session session;
    // Set to something other than the expected 0, so the check below proves that loadUsers wrote
    // the field.
    session.guestLevel = 3;
    ASSERT_TRUE(session.loadUsers(users));
    EXPECT_EQ(session.guestLevel, 0) << "a level that is no whole number is the lowest, as the designer shows it";
    ASSERT_EQ(session.users.size(), 2);
    // 7.5 becomes 0, not 7: a level that cannot be read must not grant more than the lowest. A
    // whole number that is too high, 12, is brought down to 9.
    EXPECT_EQ(session.users.at(0).level, 0);
    EXPECT_EQ(session.users.at(0).secretKind, QStringLiteral("password"));
    EXPECT_EQ(session.users.at(1).level, 9);
    EXPECT_EQ(session.users.at(1).secretKind, QStringLiteral("password"));
    QString why;
    EXPECT_TRUE(session.login(Hmi::Session::Local, QStringLiteral("lead"), QStringLiteral("4711"), &why))
        << why.toStdString();
}

// The index's screens as the designer takes them: an entry whose file leads out of the pack (by its name or through
// a link), is no screen file or is an earlier entry's is never read; a file the index leaves out is the screen's
// own; the level the index asks is kept and written back.
TEST(PackReaders, TheIndexsScreensAreTakenByTheDesignersRule)
{
    LogSandbox box;
    const QString root = box.path(QStringLiteral("pack"));
    const QString outside = box.path(QStringLiteral("outside"));
    writePack(root, {QStringLiteral("Main")},
              {QStringLiteral("screens/Other.json={\"screenId\":\"Other\"}")});
    // A valid screen with an element, so its content gives no reason to turn it down. If one of
    // the entries were followed, the load would have something to show for it.
    writeText(outside + QStringLiteral("/secret.json"), R"({"screenId":"Leak","elements":[{"id":"t","type":"Label"}]})");
    // An ASSERT, because without the link the entry Linked would name a file that is not there,
    // and the test would no longer be about links.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.json"), root + QStringLiteral("/screens/Linked.json")));
    // Seven entries, of which Main and Other are kept. The path of Linked looks as if it were
    // inside the pack, so the name alone is not enough to judge it; the link has to be followed
    // first.
    writeText(root + QStringLiteral("/index.json"), (R"({"schemaVersion":1,"screens":[
        {"screenId":"Main","file":"screens/Main.json","minLevel":4},
        {"screenId":"Abs","file":")" + outside + R"(/secret.json"},
        {"screenId":"Up","file":"../outside/secret.json"},
        {"screenId":"Linked","file":"screens/Linked.json"},
        {"screenId":"Tags","file":"tags.json"},
        {"screenId":"Twin","file":"screens/Main.json"},
        {"screenId":"Other"}]})").toUtf8());
    Hmi::PackIndex pack;
    QString error;
    // A file outside the pack costs just its entry and a warning; the load as a whole succeeds.
    ASSERT_TRUE(Hmi::loadPack(pack, root, builtinRes(), &error)) << error.toStdString();
    EXPECT_EQ(pack.screenIds(), (QStringList{QStringLiteral("Main"), QStringLiteral("Other")}));
    for (const char *skipped : {"skip: Screen 'Abs' names a file outside the pack folder",
                                "skip: Screen 'Up' names a file outside the pack folder",
                                "skip: Screen 'Linked' names a file outside the pack folder",
                                "skip: Screen 'Tags' in index.json names the file tags.json, which is no screen file",
                                "skip: Screen 'Twin' in index.json names the file screens/Main.json, which is the file "
                                "of the screen 'Main'"})
        EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QLatin1String(skipped))) << skipped;
    // The entry gives no file, so the name is made from the id, and the screen is found there.
    EXPECT_EQ(pack.screenEntries.at(1).file, QStringLiteral("screens/Other.json"));
    EXPECT_EQ(pack.screens.value(QStringLiteral("Main")).minLevel, 4);
    const QJsonObject written = pack.toJson().value(QStringLiteral("screens")).toArray().at(0).toObject();
    EXPECT_EQ(written.value(QStringLiteral("minLevel")).toInt(), 4);
}

// The runtime draws what the designer shows of the same screen file: the screen the index lists whatever id its
// file names, an older file's keys beside the members and its forms of bindings and pens, the defaults of what a
// file leaves out.
TEST(PackReaders, ScreensHoldWhatTheDesignerShowsOfThem)
{
    LogSandbox box;
    const QString root = box.path(QStringLiteral("pack"));
    // The file calls itself "main-1", which would be no valid id. The index's id takes its place
    // with a warning, so the screen is kept and not refused.
    writePack(root, {QStringLiteral("Main")}, {QStringLiteral(R"(screens/Main.json={"screenId":"main-1","elements":[
        {"id":"lamp","type":"Lamp","comment":"older","color":"red","bindings":{"value":"Run"}},
        {"id":"trend","type":"Trend","props":{"pens":[{"tag":"T1","color":"red"},"T2"]}},
        {"id":"go","type":"Button","bindings":[{"varName":"A","qualityVar":"Q"}],"actions":[{"cmd":"toggle","var":"A"}]}],
        "scripts":[{"event":"onOpen","source":"hmi.prev();"},{"id":"none"}]})")});
    Hmi::PackIndex pack;
    QString error;
    ASSERT_TRUE(Hmi::loadPack(pack, root, builtinRes(), &error)) << error.toStdString();
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("screenId mismatch Main vs main-1")));
    const Hmi::ScreenDef main = pack.screens.value(QStringLiteral("Main"));
    EXPECT_EQ(main.screenId, QStringLiteral("Main"));
    ASSERT_EQ(main.elements.size(), 3);
    const Hmi::Element &lamp = main.elements.at(0);
    // The colour stands beside the element's members in the file, not under "props", and is moved
    // into the properties.
    EXPECT_EQ(lamp.props.value(QStringLiteral("color")).toString(), QStringLiteral("red"));
    ASSERT_EQ(lamp.bindings.size(), 1);
    // Here "bindings" is an object, not an array: its key is the property and its value the
    // variable, so it becomes one binding from value to Run.
    EXPECT_EQ(lamp.bindings.at(0).prop, QStringLiteral("value"));
    EXPECT_EQ(lamp.bindings.at(0).var, QStringLiteral("Run"));
    EXPECT_EQ(lamp.w, 40);
    EXPECT_EQ(lamp.z, 0);
    // The array form of the pens is turned into the text form. A pen with a colour becomes
    // "T1=red", and one without is just its name.
    EXPECT_EQ(main.elements.at(1).props.value(QStringLiteral("pens")).toString(), QStringLiteral("T1=red,T2"));
    const Hmi::Element &go = main.elements.at(2);
    ASSERT_EQ(go.bindings.size(), 1);
    // The binding gives its variable under varName and no prop, so it binds the value; qualityVar
    // lands in the field quality.
    EXPECT_EQ(go.bindings.at(0).prop, QStringLiteral("value"));
    EXPECT_EQ(go.bindings.at(0).var, QStringLiteral("A"));
    EXPECT_EQ(go.bindings.at(0).quality, QStringLiteral("Q"));
    ASSERT_EQ(go.actions.size(), 1);
    EXPECT_EQ(go.actions.at(0).event, QStringLiteral("click"));
    // The second script has an id but nothing to run and is dropped. The first has no id and takes
    // the name of its event.
    ASSERT_EQ(main.scripts.size(), 1);
    EXPECT_EQ(main.scripts.at(0).id, QStringLiteral("onOpen"));
}

// A write from outside is stored as it came or refused with its reason; the operator's coercion of
// the same values fits them instead.
TEST(PackReaders, ExactWritesStoreTheValueOrRefuseIt)
{
    LogSandbox box;
    const Hmi::TagTable tags = tagsFrom(box, R"([
        {"id":"Int","type":"INT"},
        {"id":"Real","type":"REAL","max":1000,"decimals":3},
        {"id":"Dint","type":"DINT","min":-5},
        {"id":"Word","type":"WORD"},
        {"id":"Wide","type":"LREAL"},
        {"id":"Flag","type":"BOOL"},
        {"id":"Text","type":"STRING"},
        {"id":"Ro","type":"INT","rw":"r"}])");
    // An empty status stands for success. The value stored is looked at just then, so refused rows
    // leave it invalid.
    struct Case { const char *tag; QVariant value; const char *status; QVariant stored; const char *error; };
    // In the range messages a limit from the file replaces the type's on its own side, which gives
    // -5 to 2147483647 for Dint. Infinity is a number out of range, while NaN is no number at all.
    // For Flag 0 and 1 are taken, but 3, 0.5 and the word "Off" are not.
    const Case cases[] = {
        {"Int", 42, "", 42.0, ""},
        {"Int", QStringLiteral(" 17 "), "", 17.0, ""},
        {"Int", QStringLiteral("abc"), "type", QVariant(), "not a number"},
        {"Int", QStringLiteral(""), "type", QVariant(), "not a number"},
        {"Int", QVariant(), "type", QVariant(), "not a number"},
        {"Int", 2.5, "type", QVariant(), "not a whole number"},
        {"Int", 40000, "range", QVariant(), "out of range (-32768 to 32767)"},
        {"Int", 150, "", 150.0, ""},
        {"Real", 1.23456, "", 1.23456, ""},
        {"Real", 2000, "range", QVariant(), "out of range (-3.402823466e+38 to 1000)"},
        {"Real", qQNaN(), "type", QVariant(), "not a number"},
        {"Dint", -6, "range", QVariant(), "out of range (-5 to 2147483647)"},
        {"Dint", -5, "", -5.0, ""},
        {"Word", 65535, "", 65535, ""},
        {"Word", -1, "range", QVariant(), "out of range (0 to 65535)"},
        {"Wide", qInf(), "range", QVariant(), "out of range (-1.797693135e+308 to 1.797693135e+308)"},
        {"Wide", QStringLiteral("2.5"), "", 2.5, ""},
        {"Flag", QStringLiteral(" FALSE "), "", false, ""},
        {"Flag", QStringLiteral("1"), "", true, ""},
        {"Flag", 1, "", true, ""},
        {"Flag", 0.0, "", false, ""},
        {"Flag", true, "", true, ""},
        {"Flag", 3, "type", QVariant(), "not a boolean"},
        {"Flag", 0.5, "type", QVariant(), "not a boolean"},
        {"Flag", -1, "type", QVariant(), "not a boolean"},
        {"Flag", QStringLiteral("Off"), "type", QVariant(), "not a boolean"},
        {"Flag", QStringLiteral("maybe"), "type", QVariant(), "not a boolean"},
        {"Int", true, "type", QVariant(), "not a number"},
        {"Real", false, "type", QVariant(), "not a number"},
        {"Text", 12, "", QStringLiteral("12"), ""},
        {"Ro", 1, "readonly", QVariant(), "tag is read-only"},
        {"Unknown", QStringLiteral("raw"), "", QStringLiteral("raw"), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.value.toString().toStdString());
        QVariant out;
        QString error;
        EXPECT_EQ(Hmi::coerceTagWrite(tags, QLatin1String(c.tag), c.value, &out, &error, Hmi::TagWriteCheck::Exact),
                  QLatin1String(c.status));
        EXPECT_EQ(error, QLatin1String(c.error));
        if (!*c.status) {
            EXPECT_EQ(out, c.stored);
        }
    }
    // The operator's path fits what the exact one refuses.
    EXPECT_EQ(coerced(tags, "Int", QStringLiteral("abc")), QVariant(0.0));
    // The exact write refused 2000 as above the tag's maximum; here it is held at 1000.
    EXPECT_EQ(coerced(tags, "Real", 2000), QVariant(1000.0));
    // Rounded to the tag's 3 decimals, where the exact write kept all of 1.23456.
    EXPECT_EQ(coerced(tags, "Real", 1.23456), QVariant(1.235));
}

TEST(PackReaders, ModelFiles)
{
    LogSandbox box;
    const QString root = box.path(QStringLiteral("pack"));
    // Each optional file holds at least one entry that is incomplete or at odds with itself, so
    // what the lists below contain also shows what was left out.
    writePack(root, {QStringLiteral("main")},
              {QStringLiteral(R"(trends.json={"trends":[{"id":"t1","pens":[{"color":"red"},{"var":"A"}]},{"name":"noid"},
                  {"id":"t2","intervalMs":250.5,"persist":"true"}]})"),
               QStringLiteral(R"(recipes.json={"recipes":[{"id":"mix_a","params":[{"var":"","value":5}]}]})"),
               QStringLiteral(R"(nav.json={"items":[{"label":"Home","id":"main"},{"label":"only"}]})"),
               QStringLiteral(R"(alarms.json={"alarms":[{"id":"hi","condition":"hi","mode":"lo"},{"id":"plain"}]})"),
               QStringLiteral(R"(locales.json={"languages":[" EN "],"strings":{"k":{"en":"E","zh":"Z","de":5}}})")});
    Hmi::PackIndex pack;
    QString error;
    ASSERT_TRUE(Hmi::loadPack(pack, root, builtinRes(), &error)) << error.toStdString();
    ASSERT_EQ(pack.trends.size(), 2);
    // The file says "t1": ids are found whatever their case, and the recipe below is looked up in
    // the same way.
    const Hmi::TrendDef *t1 = pack.findTrend(QStringLiteral("T1"));
    ASSERT_TRUE(t1);
    EXPECT_EQ(t1->min, 0);
    EXPECT_EQ(t1->max, 100);
    EXPECT_EQ(t1->intervalMs, 200);
    EXPECT_EQ(t1->capacity, 80);
    EXPECT_EQ(t1->historyCapacity, 86400);
    // The pen with a colour but no variable has nothing to draw and is dropped.
    EXPECT_EQ(t1->pens.size(), 1);
    // 250.5 is no whole number and falls back to 200. The text "true" is no boolean, so persist
    // stays false.
    EXPECT_EQ(pack.findTrend(QStringLiteral("t2"))->intervalMs, 200);
    EXPECT_FALSE(pack.findTrend(QStringLiteral("t2"))->persist);
    ASSERT_TRUE(pack.findRecipe(QStringLiteral("MIX_A")));
    // Asked without an id, the lookup still returns the one recipe there is. Its persist is true
    // although the file does not mention it, the opposite of a trend's.
    EXPECT_TRUE(pack.findRecipe(QString())->persist);
    EXPECT_TRUE(pack.findRecipe(QString())->params.isEmpty()) << "a value naming no variable is dropped, as shown";
    ASSERT_EQ(pack.navItems.size(), 1);
    EXPECT_EQ(pack.navItems.at(0).screenId, QStringLiteral("main"));
    EXPECT_TRUE(pack.navShowClock);
    // The first alarm has both keys and they disagree; "condition" wins over "mode".
    EXPECT_EQ(pack.alarmDefs.at(0).mode, QStringLiteral("hi"));
    EXPECT_EQ(pack.alarmDefs.at(1).mode, QStringLiteral("bool"));
    // " EN " loses its spaces but keeps its capitals. The strings add zh, while en counts as
    // already listed and de is left out because its text is a number.
    EXPECT_EQ(pack.languages, (QStringList{QStringLiteral("EN"), QStringLiteral("zh")}));
    EXPECT_EQ(pack.defaultLang, QStringLiteral("en"));

    // A broken optional file is silent; a broken tasks.json fails the load.
    writeText(root + QStringLiteral("/alarms.json"), "{broken");
    ASSERT_TRUE(Hmi::loadPack(pack, root, builtinRes(), &error));
    // The pack held two alarms from the first load. An empty list shows that the reload cleared
    // them and did not keep the old ones when the new file proved unreadable.
    EXPECT_TRUE(pack.alarmDefs.isEmpty());
    writeText(root + QStringLiteral("/tasks.json"), "{broken");
    EXPECT_FALSE(Hmi::loadPack(pack, root, builtinRes(), &error));
    EXPECT_EQ(error, QStringLiteral("invalid tasks.json"));
}

TEST(PackReaders, RecipesAreWrittenBackKeepingOtherKeys)
{
    LogSandbox box;
    const QString root = box.path(QStringLiteral("pack"));
    writePack(root, {QStringLiteral("main")},
              {QStringLiteral(R"(recipes.json={"vendor":"x","recipes":[
                   {"id":"r1","description":"keep me","params":[{"var":"A","value":1,"unit":"kg"}]},
                   {"name":"no id","note":"kept"}]})")});
    Hmi::PackIndex pack;
    QString error;
    ASSERT_TRUE(Hmi::loadPack(pack, root, builtinRes(), &error));
    // The number 1 is replaced by text, and text must be written back: the loader's idea of the
    // type does not turn "12" into a number.
    pack.recipes[0].params[0].value = QStringLiteral("12");
    // A value that was never set is written as an empty string, not as null or left out, as the
    // check on the second parameter shows.
    pack.recipes[0].params.append({QStringLiteral("B"), QVariant()});
    pack.recipes[0].persist = false;
    pack.currentRecipeId = QStringLiteral("r1");
    ASSERT_TRUE(Hmi::writeRecipes(pack, &error));
    // Reads the raw file and not a reloaded pack, since a load would hide the keys that the typed
    // fields do not hold.
    const QJsonObject file = parse(readText(root + QStringLiteral("/recipes.json")));
    EXPECT_EQ(file.value(QStringLiteral("vendor")).toString(), QStringLiteral("x"));
    EXPECT_EQ(file.value(QStringLiteral("schemaVersion")).toInt(), 1);
    EXPECT_EQ(file.value(QStringLiteral("currentRecipeId")).toString(), QStringLiteral("r1"));
    const QJsonArray recipes = file.value(QStringLiteral("recipes")).toArray();
    ASSERT_EQ(recipes.size(), 2);
    const QJsonObject r1 = recipes.at(0).toObject();
    EXPECT_EQ(r1.value(QStringLiteral("description")).toString(), QStringLiteral("keep me"));
    EXPECT_EQ(r1.value(QStringLiteral("name")).toString(), QStringLiteral("r1"));
    // True is the answer for a missing key, so this fails unless false was actually written.
    EXPECT_FALSE(r1.value(QStringLiteral("persist")).toBool(true));
    const QJsonArray params = r1.value(QStringLiteral("params")).toArray();
    // The unit has no part in the changes made above and must survive in a parameter whose value
    // was changed.
    EXPECT_EQ(params.at(0).toObject().value(QStringLiteral("unit")).toString(), QStringLiteral("kg"));
    EXPECT_EQ(params.at(0).toObject().value(QStringLiteral("value")), QJsonValue(QStringLiteral("12")));
    EXPECT_EQ(params.at(1).toObject().value(QStringLiteral("value")), QJsonValue(QString()));
    EXPECT_EQ(recipes.at(1).toObject().value(QStringLiteral("note")).toString(), QStringLiteral("kept"));

    // The target is built from the pack's root at the time of writing. The missing folders are not
    // created: the write fails with the path and the reason.
    pack.root = box.path(QStringLiteral("no/such/folder"));
    EXPECT_FALSE(Hmi::writeRecipes(pack, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("cannot write %1/recipes.json: ").arg(pack.root))) << error.toStdString();
}

TEST(PackReaders, ThemeAndCatalogue)
{
    LogSandbox box;
    writeText(box.path(QStringLiteral("t.json")), R"({"colors":{"surface":"#000000","accent":"#ABCDEF","text":"  "},"radius":4.5})");
    Hmi::Theme theme;
    ASSERT_TRUE(theme.loadFile(box.path(QStringLiteral("t.json"))));
    // Three colours are given, but the map holds the full set: the file's entries are laid over
    // the defaults. The blank text colour does not count and keeps its default.
    EXPECT_EQ(theme.colors.size(), 22);
    EXPECT_EQ(theme.colors.value(QStringLiteral("surface")).toString(), QStringLiteral("#000000"));
    EXPECT_EQ(theme.colors.value(QStringLiteral("accent")).toString(), QStringLiteral("#ABCDEF"));
    EXPECT_EQ(theme.colors.value(QStringLiteral("text")).toString(), QStringLiteral("#F5F7FA"));
    // The typed field takes no fraction and stays at the default 6, while the JSON beside it keeps
    // the 4.5 of the file. The two can differ, so it matters which one a caller reads.
    EXPECT_EQ(theme.radius, 6);
    EXPECT_EQ(theme.json.value(QStringLiteral("radius")).toDouble(), 4.5);
    EXPECT_FALSE(theme.json.contains(QStringLiteral("grid")));
    EXPECT_EQ(theme.json.value(QStringLiteral("motionMs")).toInt(), 160);
    Hmi::Theme defaults;
    defaults.resetDefaults();
    // A known name gives its colour. Anything else comes back as it was, without the spaces around
    // it, so a literal colour works as well and an unknown name is not reported here.
    EXPECT_EQ(defaults.resolveColor(QStringLiteral("primary")), QStringLiteral("#3D7EA6"));
    EXPECT_EQ(defaults.resolveColor(QStringLiteral("  #112233 ")), QStringLiteral("#112233"));
    EXPECT_EQ(defaults.resolveColor(QStringLiteral(" nope ")), QStringLiteral("nope"));

    // The text breaks off inside the last component, and DefaultProps also stands once outside any
    // component. Type A appears twice.
    writeText(box.path(QStringLiteral("cat.xml")), R"(<C><DefaultProps a="1"/>
        <Component type="A" renderer="r1"><DefaultProps x="1"/><Bindable props="v,,t "/></Component>
        <Component type="A" renderer="r2"/>
        <Component type="B"/>
        <Component type="C"><DefaultProps)");
    Hmi::ComponentCatalog cat;
    QString error;
    EXPECT_FALSE(cat.load(box.path(QStringLiteral("cat.xml")), &error));
    EXPECT_FALSE(error.isEmpty());
    // A failed load still keeps what was complete before the break: A and B are there, C is not.
    EXPECT_EQ(cat.components.size(), 2);
    EXPECT_EQ(cat.find(QStringLiteral("A")).renderer, QStringLiteral("r2"));
    // The later A replaces the earlier one as a whole. The x of the first is gone, so the two are
    // not merged property by property.
    EXPECT_TRUE(cat.find(QStringLiteral("A")).defaultProps.isEmpty());

    // A pack catalogue merges over the built-in one; resources resolve through
    // components/, the pack root and the built-in resources in that order.
    const QString root = box.path(QStringLiteral("pack"));
    writePack(root, {QStringLiteral("main")},
              {QStringLiteral(R"(components/catalog.xml=<X><Component type="Button" renderer="mine" resource="icon.svg"/>
                  <Component type="Extra" resource="other.svg"/></X>)"),
               QStringLiteral("components/icon.svg=<svg/>"), QStringLiteral("other.svg=<svg/>")});
    Hmi::PackIndex pack;
    ASSERT_TRUE(Hmi::loadPack(pack, root, builtinRes(), &error)) << error.toStdString();
    EXPECT_EQ(pack.catalog.find(QStringLiteral("Button")).renderer, QStringLiteral("mine"));
    // Label is not in the pack's catalogue and still resolves, which shows that the built-in
    // entries stay when the pack replaces Button.
    EXPECT_EQ(pack.catalog.find(QStringLiteral("Label")).renderer, QStringLiteral("builtin:label"));
    EXPECT_EQ(pack.catalog.resolveResource(QStringLiteral("Button"), root), root + QStringLiteral("/components/icon.svg"));
    EXPECT_EQ(pack.catalog.resolveResource(QStringLiteral("Extra"), root), root + QStringLiteral("/other.svg"));
    QFile::remove(root + QStringLiteral("/other.svg"));
    // With the file gone, the answer is still its path under the pack root and not an empty
    // string. A result therefore does not prove that the file exists.
    EXPECT_EQ(pack.catalog.resolveResource(QStringLiteral("Extra"), root), QDir(root).filePath(QStringLiteral("other.svg")));
    EXPECT_EQ(pack.theme.colors.value(QStringLiteral("primary")).toString(), QStringLiteral("#3D7EA6"));

    // Then the built-in resources: ":/hmi/components/" and ":/hmi/" before the catalogue's own folder.
    Hmi::initSchemaResources();
    writeText(box.path(QStringLiteral("cat2/c.xml")),
              R"(<C><Component type="Q" resource="themes/default.json"/><Component type="R" resource="near.svg"/></C>)");
    writeText(box.path(QStringLiteral("cat2/near.svg")), "<svg/>");
    Hmi::ComponentCatalog builtin;
    ASSERT_TRUE(builtin.load(box.path(QStringLiteral("cat2/c.xml"))));
    EXPECT_EQ(builtin.resolveResource(QStringLiteral("Q"), root), QStringLiteral(":/hmi/themes/default.json"));
    // Neither the pack nor the built-in resources have this file, so it is found beside c.xml: the
    // catalogue has to remember the folder it was loaded from.
    EXPECT_EQ(builtin.resolveResource(QStringLiteral("R"), root), box.path(QStringLiteral("cat2/near.svg")));
    // An unknown component has no resource to look for, and this case does give an empty string.
    EXPECT_TRUE(builtin.resolveResource(QStringLiteral("missing"), root).isEmpty());
}

TEST(PackReaders, GoldenPackOfTheModel)
{
    LogSandbox box;
    // A pack kept in the source tree and read in place. The test just loads from it and must not
    // write there, or later runs would see another pack.
    const QString golden = QStringLiteral(QUORVANTIS_SOURCE_DIR "/tavrel/tests/data/golden-pack");
    Hmi::PackIndex pack;
    QString error;
    ASSERT_TRUE(Hmi::loadPack(pack, golden, builtinRes(), &error)) << error.toStdString();
    EXPECT_EQ(pack.screenIds(), QStringList{QStringLiteral("main")});
    EXPECT_EQ(pack.startupScreenId, QStringLiteral("main"));
    const Hmi::ScreenDef main = pack.screens.value(QStringLiteral("main"));
    ASSERT_EQ(main.elements.size(), 1);
    const Hmi::Element &run = main.elements.first();
    EXPECT_EQ(run.id, QStringLiteral("btnRun"));
    EXPECT_EQ(run.w, 80);
    EXPECT_EQ(run.z, 1);
    EXPECT_EQ(run.props.value(QStringLiteral("text")).toString(), QStringLiteral("Run"));
    ASSERT_EQ(run.bindings.size(), 1);
    EXPECT_EQ(run.bindings.first().var, QStringLiteral("Motor1_Run"));
    ASSERT_EQ(run.actions.size(), 1);
    EXPECT_EQ(run.actions.first().cmd, QStringLiteral("write"));
    // A number from JSON is compared as a double, so the expected value is 1.0 and not 1.
    EXPECT_EQ(run.actions.first().value, QVariant(1.0));
    EXPECT_EQ(pack.navItems.size(), 1);
    EXPECT_EQ(pack.languages, (QStringList{QStringLiteral("en"), QStringLiteral("zh")}));
    EXPECT_EQ(pack.strings.value(QStringLiteral("btn.run")).value(QStringLiteral("zh")), QString::fromUtf8("运行"));
    // Tags and connections have their own tables and loaders and are read from the same folder in
    // separate calls.
    Hmi::TagTable tags;
    ASSERT_TRUE(Hmi::loadTagsJson(tags, golden + QStringLiteral("/tags.json")));
    const Hmi::TagDef bit = Hmi::tagDefOf(tags, QStringLiteral("Motor1_Run"));
    EXPECT_EQ(bit.addrType, QStringLiteral("D"));
    EXPECT_EQ(bit.addrBit, 3);
    EXPECT_EQ(bit.connectionId, QStringLiteral("plc1"));
    Hmi::ConnectionTable connections;
    ASSERT_TRUE(Hmi::loadConnectionsJson(connections, golden + QStringLiteral("/connections.json")));
    const Hmi::ConnectionDef plc = Hmi::connectionOf(connections, QStringLiteral("plc1"));
    EXPECT_EQ(plc.driver, QStringLiteral("modbus-tcp"));
    EXPECT_EQ(plc.link, QStringLiteral("ethernet"));
    // A connection to a device starts out uncertain, unlike the one without a driver in the test
    // above, which is good from the start.
    EXPECT_EQ(plc.quality, QStringLiteral("uncertain"));
    // The list is compared in order, Speed before Motor1_Run, so a change in how the ids are
    // gathered shows up here.
    EXPECT_EQ(Hmi::connectionTagIds(connections, QStringLiteral("plc1")),
              (QStringList{QStringLiteral("Speed"), QStringLiteral("Motor1_Run")}));
}
