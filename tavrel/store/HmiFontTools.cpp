// Running fontTools through an outside Python interpreter.

#include "HmiFontTools.h"

#include <foundation/files/FileBytes.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace HmiFontTools {
namespace {

// Both limits are in milliseconds and apply separately to the start of a process and to its end,
// so a single process may use up to twice the value.
constexpr int kProbeWaitMs = 8000;
constexpr int kToolWaitMs = 180000;

// Run with -c, so sys.argv[1] is the source font and [2] and [3] take the regular and the bold
// instance. The weight is clamped to what the axis offers: with an axis of 100 to 600 the bold
// instance is cut at 600, though its weight class still says 700. Other axes stay at their
// defaults. Name ids 16, 17, 21, 22 and 25 are dropped so that the two files pair up by family (1)
// and style (2) alone; the style flags are set to match.
const char kSplitScript[] = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer
source, outputs = sys.argv[1], (sys.argv[2], sys.argv[3])
base = TTFont(source)
axes = {axis.axisTag: axis for axis in base["fvar"].axes}
names = base["name"]
family = (names.getDebugName(16) or names.getDebugName(1) or "HMI UI").strip()
for weight, style, output, bold in ((400, "Regular", outputs[0], False), (700, "Bold", outputs[1], True)):
    location = {tag: axis.defaultValue for tag, axis in axes.items()}
    if "wght" in axes:
        axis = axes["wght"]
        location["wght"] = max(axis.minValue, min(axis.maxValue, weight))
    font = instancer.instantiateVariableFont(TTFont(source), location)
    table = font["name"]
    for name_id in (16, 17, 21, 22, 25):
        table.removeNames(nameID=name_id)
    postscript = family.replace(" ", "") + "-" + style
    for name_id, text in ((1, family), (2, style), (3, postscript), (4, family + " " + style), (6, postscript)):
        table.removeNames(nameID=name_id)
        table.setName(text, name_id, 3, 1, 0x409)
    os2 = font["OS/2"]
    os2.usWeightClass = weight
    os2.fsSelection = (os2.fsSelection & ~0x61) | (0x20 if bold else 0x40)
    font["head"].macStyle = (font["head"].macStyle & ~1) | (1 if bold else 0)
    font.save(output)
)PY";

// The outcome of one interpreter run. stderrText stays empty when the process did not start or ran
// out of time, so callers test it before adding it to a message.
struct RunResult
{
    bool ok = false;
    QString stderrText;
};

RunResult run(const Command &command, const QStringList &arguments, int waitMs)
{
    QProcess process;
    process.start(command.program, command.prefix + arguments, QIODevice::ReadWrite);
    RunResult result;
    if (!process.waitForStarted(waitMs))
        return result;
    // Closing the write channel gives the child an end of file on its input, so it cannot sit
    // waiting for input until the time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    // A crash can leave an exit code of 0, hence the test of the exit status as well.
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    result.stderrText = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return result;
}

// May return fewer bytes than asked for, or none when the file cannot be opened; a comparison with
// a four-byte tag then simply fails.
QByteArray firstBytes(const QString &path, int count)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(count) : QByteArray();
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Puts a finished file in place through a temporary name, so a failed
// replacement leaves the previous file usable.
bool replaceWith(const QString &from, const QString &target)
{
    QByteArray bytes;
    // The source is read whole before the target is touched, so an unreadable source changes
    // nothing.
    return readFileBytes(from, bytes) && writeFileBytes(target, bytes);
}

} // namespace

namespace {

// command means something only when found is true.
struct ProbeResult
{
    bool found = false;
    Command command;
};

ProbeResult runProbe()
{
    const Command tries[] = {{QStringLiteral("python"), {}},
                             {QStringLiteral("python3"), {}},
                             {QStringLiteral("py"), {QStringLiteral("-3")}}};
    // The candidates start side by side (each is an interpreter start, through a
    // version manager's shim a slow one, and a project save probes), and the first
    // in order that imports the module answers, as if they were tried one by one.
    const QStringList arguments{QStringLiteral("-c"), QStringLiteral("import fontTools.subset")};
    // Held by pointer because a QProcess can be neither copied nor moved, which a vector of values
    // would need.
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const Command &candidate : tries) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(candidate.program, candidate.prefix + arguments, QIODevice::ReadWrite);
    }
    int found = -1;
    // Results are taken in list order, not in order of finishing. If python ends with code 1 and
    // python3 with code 0, found becomes 1 even when py was done earlier, and py is not waited
    // for.
    for (size_t i = 0; i < processes.size() && found < 0; ++i) {
        QProcess &process = *processes[i];
        if (!process.waitForStarted(kProbeWaitMs))
            continue;
        process.closeWriteChannel();
        if (!process.waitForFinished(kProbeWaitMs))
            continue;
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            found = int(i);
    }
    // Candidates still running, whether they timed out or came after the chosen one, are ended
    // here before the vector destroys their QProcess objects.
    for (const std::unique_ptr<QProcess> &process : processes) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
    if (found < 0)
        return {};
    return {true, tries[found]};
}

} // namespace

namespace {

// The probe of each search path, run once on a thread of its own: every save of an HMI packs its UI font, and a
// probe starts interpreters, which a save on the GUI thread would wait for each time.
std::shared_future<ProbeResult> probeFor(const QByteArray &searchPath)
{
    static std::mutex mutex;
    static std::map<QByteArray, std::shared_future<ProbeResult>> probes;
    // The lock covers the lookup and the start of the thread, not the probe itself. Callers wait
    // on their copy of the future after the lock is released, so a slow probe for one path does
    // not hold up a lookup of another.
    const std::lock_guard<std::mutex> lock(mutex);
    auto known = probes.find(searchPath);
    // A probe that found nothing is kept like any other, so the same search path is not probed
    // again while the process lives.
    if (known == probes.end())
        known = probes.emplace(searchPath, std::async(std::launch::async, runProbe).share()).first;
    return known->second;
}

} // namespace

// The returned future can be dropped without waiting: the map keeps its own copy. Dropping the
// last reference to a std::async result would block until the probe ends, which is why the map
// must hold it.
void startProbe()
{
    (void)probeFor(qgetenv("PATH"));
}

bool probeFontTools(Command *command)
{
    // Blocks until the probe of this search path has ended, whether it was begun here or by
    // startProbe. When nothing was found, the caller's command is left as it was.
    const ProbeResult result = probeFor(qgetenv("PATH")).get();
    if (result.found && command)
        *command = result.command;
    return result.found;
}

namespace {

// The subsets made in this process by what they were made of: every save of an HMI packs its UI font again, mostly
// from the same font and the same texts, and a subset is a run of the interpreter that the save would wait for.
class SubsetMemo
{
public:
    static QString keyOf(const Command &command, const QString &source, const QString &text)
    {
        // Size and modification time are part of the key, so a font file changed under the same
        // path gets a new key and is subset afresh.
        const QFileInfo info(source);
        return QStringList{command.program, command.prefix.join(QLatin1Char(' ')), source,
                           QString::number(info.size()),
                           QString::number(info.lastModified().toMSecsSinceEpoch()), text}
            .join(QChar(0));
    }
    static QByteArray find(const QString &key)
    {
        const std::lock_guard<std::mutex> lock(mutex());
        // Returned by value, so the result stays valid after the lock is gone and another thread
        // clears the table. An unknown key gives an empty array.
        return entries().value(key);
    }
    static void keep(const QString &key, const QByteArray &font)
    {
        const std::lock_guard<std::mutex> lock(mutex());
        // The table is emptied rather than trimmed: with 8 subsets held, the next one kept clears
        // them and stands alone. This bounds the memory without tracking the order of use.
        if (entries().size() >= kKept)
            entries().clear();
        entries().insert(key, font);
    }

private:
    static constexpr int kKept = 8;
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    // Reached only from find and keep, which hold the mutex; any new user must take it too. A
    // local static is built on first use, so no start-up order matters.
    static QHash<QString, QByteArray> &entries()
    {
        static QHash<QString, QByteArray> e;
        return e;
    }
};

} // namespace

// Hashes the same key the memo uses, so the digest changes exactly with the memo's inputs: 64 hex
// digits, however long the text is.
QString subsetKey(const Command &command, const QString &source, const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(SubsetMemo::keyOf(command, source, text).toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool subsetFont(const Command &command, const QString &source, const QString &output, const QString &text,
                QString *error)
{
    const QString memoKey = SubsetMemo::keyOf(command, source, text);
    const QByteArray known = SubsetMemo::find(memoKey);
    // A remembered subset is written straight to the output without starting the interpreter. The
    // written file is still checked, and if that fails the full run below follows.
    if (!known.isEmpty() && writePackFile(output, known, error) && isUsableFontFile(output))
        return true;
    // Holds the character file, a copy of an embedded source and the tool's output; the folder
    // goes away with this object on every return path.
    QTemporaryDir temp;
    if (!temp.isValid()) {
        setError(error, QCoreApplication::translate("HmiFullFontPack", "Unable to make a temporary folder to subset the font"));
        return false;
    }
    // The characters travel in a file, so a long text does not run into the limit on a command
    // line's length.
    const QString charFile = temp.filePath(QStringLiteral("ui-chars.txt"));
    if (!writePackFile(charFile, text.toUtf8(), error))
        return false;
    QString sourcePath = source;
    // A Qt resource exists only inside this process, so the interpreter needs a real file to open.
    if (source.startsWith(QLatin1Char(':'))) {
        QFile resource(source);
        if (!resource.open(QIODevice::ReadOnly)) {
            setError(error, QCoreApplication::translate("HmiFullFontPack", "Unable to read embedded font %1").arg(source));
            return false;
        }
        sourcePath = temp.filePath(QStringLiteral("source-font.ttf"));
        if (!writePackFile(sourcePath, resource.readAll(), error))
            return false;
    }
    // The tool writes into the temporary folder, so a run that fails or is killed halfway leaves
    // the caller's output as it was.
    const QString tempOutput = temp.filePath(QStringLiteral("ui.ttf"));
    QStringList arguments{QStringLiteral("-m"),
                          QStringLiteral("fontTools.subset"),
                          sourcePath,
                          QStringLiteral("--text-file=") + charFile,
                          QStringLiteral("--output-file=") + tempOutput,
                          QStringLiteral("--name-IDs=*"),
                          QStringLiteral("--layout-features=*")};
    // A collection holds several fonts and the tool works on one, so the first is named.
    if (firstBytes(sourcePath, 4) == "ttcf")
        arguments << QStringLiteral("--font-number=0");
    const RunResult result = run(command, arguments, kToolWaitMs);
    // An exit code of 0 is not enough: a missing or empty output has size 0 and counts as a
    // failure too.
    if (!result.ok || QFileInfo(tempOutput).size() <= 0) {
        QString message = QCoreApplication::translate("HmiFullFontPack", "fontTools could not subset the font %1").arg(source);
        if (!result.stderrText.isEmpty())
            message += QStringLiteral(": ") + result.stderrText.left(200);
        QFile::remove(tempOutput);
        setError(error, message);
        return false;
    }
    if (!replaceWith(tempOutput, output)) {
        setError(error, QCoreApplication::translate("HmiFullFontPack", "Unable to write the subset font %1").arg(output));
        return false;
    }
    // Only the file's leading tag is looked at. A file that fails is removed, so that it is not
    // taken for a finished subset later.
    if (!isUsableFontFile(output)) {
        QFile::remove(output);
        setError(error, QCoreApplication::translate("HmiFullFontPack", "fontTools made no usable TTF/OTF"));
        return false;
    }
    // Read back from the output after the check, so the memo holds only bytes that passed it. If
    // the read fails the subset still counts as made and is just not remembered.
    QByteArray made;
    if (readFileBytes(output, made))
        SubsetMemo::keep(memoKey, made);
    return true;
}

namespace {

// Takes the most significant byte first: the bytes 01 02 with width 2 give 258. The caller must
// make sure that at + width lies within the bytes and that width is at most 4.
quint32 bigEndian(const QByteArray &bytes, qint64 at, int width)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | quint8(bytes.at(int(at) + i));
    return value;
}

// The table records of the font's table directory (16 bytes each): of the file itself, or of a collection's
// first font where collections are taken; empty when the file is no such font.
QByteArray tableRecords(QFile &file, bool firstOfCollection)
{
    // Expects the file open at its start. The table count sits at byte 4 of the header, so a font
    // with 12 tables gives 192 bytes of records; a cut-off file gives fewer, and the readers below
    // take only complete records.
    QByteArray header = file.read(12);
    if (header.size() < 12)
        return {};
    if (header.startsWith("ttcf")) {
        // The tag, the version and the number of fonts, then the offset of each.
        const QByteArray first = file.read(4);
        if (!firstOfCollection || first.size() < 4 || !file.seek(bigEndian(first, 0, 4)))
            return {};
        header = file.read(12);
        // A first font that is again marked as a collection is refused, so there is no chain of
        // offsets to follow.
        if (header.size() < 12 || header.startsWith("ttcf"))
            return {};
    }
    const int tables = int(bigEndian(header, 4, 2));
    return file.read(qint64(tables) * 16);
}

// The bytes of one table; empty when the font has none or it lies outside the file.
QByteArray tableBytes(QFile &file, const QByteArray &records, const char *tag)
{
    for (int at = 0; at + 16 <= records.size(); at += 16) {
        if (records.mid(at, 4) != tag)
            continue;
        // Kept in 64 bits: two 32-bit values from the file can add up past 32 bits, and a wrapped
        // sum would pass the test against the file's size.
        const qint64 offset = bigEndian(records, at + 8, 4);
        const qint64 length = bigEndian(records, at + 12, 4);
        if (offset + length > file.size() || !file.seek(offset))
            return {};
        return file.read(length);
    }
    return {};
}

QString utf16BigEndian(const QByteArray &bytes)
{
    QString text;
    // Each pair of bytes becomes one UTF-16 unit, 00 41 giving "A"; a single byte left at the end
    // is dropped.
    for (int at = 0; at + 1 < bytes.size(); at += 2)
        text += QChar(ushort(bigEndian(bytes, at, 2)));
    return text;
}

} // namespace

bool isVariableFont(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Collections are not taken here, so a "ttcf" file answers false whatever its fonts contain.
    const QByteArray records = tableRecords(file, false);
    for (int offset = 0; offset + 16 <= records.size(); offset += 16) {
        if (records.mid(offset, 4) == "fvar")
            return true;
    }
    return false;
}

QString fontFamilyName(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray name = tableBytes(file, tableRecords(file, true), "name");
    // The table's own header takes 6 bytes: the record count at byte 2 and the start of the string
    // storage at byte 4. Records of 12 bytes each follow.
    if (name.size() < 6)
        return {};
    const int count = int(bigEndian(name, 2, 2));
    const qint64 strings = bigEndian(name, 4, 2);
    // The best of the records: the typographic family (16) over the family (1), a Unicode text in US English
    // over any other Unicode text over a Macintosh Roman one.
    QString best;
    // Starts below the lowest rank, 0, so that even a Macintosh Roman family name is taken when
    // nothing better turns up.
    int bestRank = -1;
    // The count comes from the file, so the second condition ends the loop at the last record that
    // fits completely into the table.
    for (int i = 0; i < count && 6 + 12 * (i + 1) <= name.size(); ++i) {
        const int at = 6 + 12 * i;
        const quint32 platform = bigEndian(name, at, 2);
        const quint32 encoding = bigEndian(name, at + 2, 2);
        const quint32 language = bigEndian(name, at + 4, 2);
        const quint32 id = bigEndian(name, at + 6, 2);
        const qint64 length = bigEndian(name, at + 8, 2);
        // String offsets count from the storage area; adding its start makes them relative to the
        // table, as the bounds test and mid below need.
        const qint64 offset = strings + bigEndian(name, at + 10, 2);
        if ((id != 1 && id != 16) || offset + length > name.size())
            continue;
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        const bool roman = platform == 1 && encoding == 0;
        if (!unicode && !roman)
            continue;
        // Id 16 in US English ranks 6, in other Unicode 5, in Roman 4; id 1 ranks 2, 1 and 0. Any
        // typographic family thus beats any plain one.
        const int rank = (id == 16 ? 4 : 0) + (unicode ? (platform == 3 && language == 0x409 ? 2 : 1) : 0);
        const QByteArray bytes = name.mid(int(offset), int(length));
        const QString text = unicode ? utf16BigEndian(bytes) : QString::fromLatin1(bytes);
        // The strict comparison keeps the first of equally ranked records. A blank name is passed
        // over, so it cannot displace a lower-ranked one with text.
        if (rank > bestRank && !text.trimmed().isEmpty()) {
            best = text.trimmed();
            bestRank = rank;
        }
    }
    return best;
}

bool splitVariableFont(const Command &command, const QString &fontPath, const QString &boldPath, QString *error)
{
    QTemporaryDir temp;
    if (!temp.isValid()) {
        setError(error, QCoreApplication::translate("HmiFullFontPack", "Unable to make a temporary folder to split the font"));
        return false;
    }
    // Both instances are made aside because fontPath is the script's input as well as the place of
    // the regular result.
    const QString regular = temp.filePath(QStringLiteral("ui.ttf"));
    const QString bold = temp.filePath(QStringLiteral("ui-bold.ttf"));
    const RunResult result = run(command, {QStringLiteral("-c"), QString::fromLatin1(kSplitScript), fontPath, regular, bold},
                                 kToolWaitMs);
    // Both files are checked before either is put in place, so a split that yields only one of
    // them leaves fontPath untouched.
    if (!result.ok || !isUsableFontFile(regular) || !isUsableFontFile(bold)) {
        QString message = QCoreApplication::translate("HmiFullFontPack", "fontTools could not split the variable font into regular and bold: the text on the screens looks thin and has no bold");
        if (!result.stderrText.isEmpty())
            message += QStringLiteral(": ") + result.stderrText.right(200);
        setError(error, message);
        return false;
    }
    if (!replaceWith(regular, fontPath) || !replaceWith(bold, boldPath)) {
        setError(error, QCoreApplication::translate("HmiFullFontPack", "Unable to write the split font %1").arg(fontPath));
        return false;
    }
    return true;
}

// Judges by the first four bytes alone; the tables behind them are not read.
bool isUsableFontFile(const QString &path)
{
    const QByteArray magic = firstBytes(path, 4);
    // The last tag needs its explicit length: it begins with a zero byte, so as a plain C string
    // it would compare as empty.
    return magic == "OTTO" || magic == "ttcf" || magic == "true" || magic == QByteArray("\x00\x01\x00\x00", 4);
}

bool writePackFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QString reason;
    if (writeFileBytes(path, bytes, &reason))
        return true;
    setError(error, QCoreApplication::translate("HmiFullFontPack", "Unable to write %1: %2").arg(path, reason));
    return false;
}

} // namespace HmiFontTools
