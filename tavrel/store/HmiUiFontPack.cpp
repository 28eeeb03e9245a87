// Packing the UI font: the characters of the project, the best font file, its
// subset through fontTools (or a small font copied whole), the manifest, the
// licence and the theme's font family.

#include "HmiUiFontPack.h"

#include "HmiFontTools.h"
#include "HmiProjectStore.h"

#include <tavrel/HmiTheme.h>
#include <hmi-schema/HmiResources.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>

// Declared at global scope, outside both namespaces, because Qt's resource compiler generates this
// initialiser there; inside a namespace the name would not link. hmiCollectUiFontCandidates calls
// it before it opens the built-in font, since resources linked from a static library do not
// register by themselves.
int qInitResources_hmischema_ui_font();

namespace Hmi {
const char *kEmbeddedUiFont()
{
    return ":/hmi/fonts/ui-fallback.ttf";
}
const char *kEmbeddedUiFontLicense()
{
    return ":/hmi/fonts/OFL.txt";
}
const char *kRuntimeUiText()
{
    return ":/hmi/runtime_ui_text.txt";
}
} // namespace Hmi

namespace {

// Both limits are inclusive. A file above 32 MB never becomes a candidate, and one between 2 and
// 32 MB can enter the pack only as a subset. The messages below name both sizes in words, so they
// must change with them.
constexpr qint64 kMaxCandidateBytes = 32 * 1024 * 1024;
constexpr qint64 kMaxWholeCopyBytes = 2 * 1024 * 1024;
// Compared as exact text with a candidate's path to recognise the built-in font; this works
// because CandidateList::add keeps paths that begin with ':' unchanged.
const QString kEmbeddedFont = QStringLiteral(":/hmi/fonts/ui-fallback.ttf");

// The context is part of the lookup key: renamed here alone, the translations are no longer found
// and the English text is shown.
QString tr(const char *text)
{
    return QCoreApplication::translate("HmiFullFontPack", text);
}

// Adds a notice behind what is already there, for troubles that do not fail the packing; error may
// be null.
void append(QString *error, const QString &text)
{
    if (error)
        *error = error->isEmpty() ? text : *error + QLatin1Char(' ') + text;
}

// The first message wins, so the cause told by an earlier attempt is not covered by a later one.
void setIfEmpty(QString *error, const QString &text)
{
    if (error && error->isEmpty())
        *error = text;
}

struct CandidateList
{
    QVector<UiFontCandidate> items;
    QSet<QString> keys;

    // Takes a font only if it can be opened and holds 1 byte to 32 MB; anything else is dropped
    // silently. The first entry for a path decides its priority: a project font that HMI_FONT_TTF
    // also names keeps 200 and does not fall to 20.
    void add(const QString &rawPath, int priority)
    {
        const QString path = rawPath.startsWith(QLatin1Char(':')) ? rawPath : QFileInfo(rawPath).absoluteFilePath();
        // Paths that differ only in case count as one file.
        const QString key = path.toLower();
        if (keys.contains(key))
            return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const qint64 size = file.size();
        if (size < 1 || size > kMaxCandidateBytes)
            return;
        keys.insert(key);
        // Cut at the last '/', which serves file and resource paths alike; absoluteFilePath gives
        // '/' on Windows too.
        items.append({path, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), size, priority});
    }
};

bool isFontSuffix(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("ttf") || suffix == QLatin1String("otf") || suffix == QLatin1String("ttc");
}

// Works on whole code points, so a character beyond U+FFFF, two QChars long, makes one entry and
// not two surrogate halves. Control characters such as tabs and line breaks are left out, as they
// need no glyph.
void addText(QSet<uint> *set, const QString &text)
{
    for (const uint cp : text.toUcs4()) {
        if (cp > 31)
            set->insert(cp);
    }
}

// Walks the value to any depth. Object keys count as text like the values; numbers, booleans and
// null add nothing, their characters being covered by the ASCII range that
// hmiCollectUiFontCharacters adds.
void addJson(QSet<uint> *set, const QJsonValue &value)
{
    if (value.isString()) {
        addText(set, value.toString());
    } else if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            addJson(set, item);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            addText(set, it.key());
            addJson(set, it.value());
        }
    }
}

QByteArray runtimeTextList()
{
    Hmi::initSchemaResources();
    // The compiled-in list comes first, the file in the schema's resource folder second. If
    // neither opens the result is empty, and the character set just lacks these texts.
    for (const QString &path : {QString::fromLatin1(Hmi::kRuntimeUiText()), QStringLiteral(HMI_SCHEMA_RES_DIR "/runtime_ui_text.txt")}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return QByteArray();
}

// The theme inside the pack, not the one in the project folder; without a theme id it is
// themes/default.json.
QString themeFilePath(const HmiProjectStore &store, const QString &packRoot)
{
    const QString id = store.index().themeId.isEmpty() ? QStringLiteral("default") : store.index().themeId;
    return packRoot + QStringLiteral("/themes/") + id + QStringLiteral(".json");
}

QString packedFamily(const HmiProjectStore &store, const QString &packRoot, const QString &fontFile)
{
    // Read from the file: loaded into this program's font database, even for a moment, it changes the face its
    // windows draw in.
    const QString named = HmiFontTools::fontFamilyName(fontFile);
    if (!named.isEmpty())
        return named;
    // The font file told no name: the theme keeps the family it has, or gets sans-serif. The
    // result is therefore never empty.
    const QString themeFile = themeFilePath(store, packRoot);
    const HmiTheme theme = QFileInfo::exists(themeFile) ? HmiTheme::fromJsonFile(themeFile) : HmiTheme::loadDefault();
    return theme.fontFamily.isEmpty() ? QStringLiteral("sans-serif") : theme.fontFamily;
}

// The JSON object of a file; empty when it is missing or no object.
QJsonObject readJsonObject(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// An earlier save's font file, usable, at output (copied there unless it is output itself).
bool takeEarlierFont(const QString &earlier, const QString &output)
{
    if (!HmiFontTools::isUsableFontFile(earlier))
        return false;
    // Both are one file when the pack is written into the project folder itself; it is already in
    // place and need not be written over itself.
    if (QFileInfo(earlier).absoluteFilePath() == QFileInfo(output).absoluteFilePath())
        return true;
    QFile file(earlier);
    // Checked again after writing, so that a damaged copy is not taken for a font. The write error
    // is dropped because the caller then goes on to make a new subset.
    return file.open(QIODevice::ReadOnly) && HmiFontTools::writePackFile(output, file.readAll(), nullptr)
           && HmiFontTools::isUsableFontFile(output);
}

bool applyFamilyToTheme(const QString &family, const QString &themeFile, QString *error)
{
    if (family.isEmpty())
        return true;
    QFile file(themeFile);
    if (!file.open(QIODevice::ReadOnly)) {
        setIfEmpty(error, tr("Unable to open the theme to write fontFamily: %1").arg(themeFile));
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    // Closed before the same path is written below: on Windows an open handle can keep a file from
    // being replaced.
    file.close();
    if (!doc.isObject()) {
        setIfEmpty(error, tr("The theme JSON is not valid: %1").arg(themeFile));
        return false;
    }
    QJsonObject theme = doc.object();
    theme.insert(QLatin1String("fontFamily"), family);
    // A missing value or one that is no array also gives an empty list here, and then gets the
    // default names.
    QJsonArray fallback = theme.value(QLatin1String("fontFamilyFallback")).toArray();
    if (fallback.isEmpty())
        fallback = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans"), QStringLiteral("sans-serif")};
    // The packed family goes first unless it is listed already, in which case the order stays.
    // With the default list, "Plant Sans" is put before "Noto Sans CJK SC", while "Noto Sans"
    // stays second.
    if (!fallback.contains(family))
        fallback.prepend(family);
    theme.insert(QLatin1String("fontFamilyFallback"), fallback);
    QString writeError;
    if (!HmiFontTools::writePackFile(themeFile, QJsonDocument(theme).toJson(QJsonDocument::Indented), &writeError)) {
        if (error)
            *error = writeError;
        return false;
    }
    return true;
}

bool copyWhole(const UiFontCandidate &candidate, const QString &output, QString *error)
{
    if (!HmiFontTools::isUsableFontFile(candidate.path)) {
        setIfEmpty(error, tr("Not a usable TTF/OTF/TTC: %1").arg(candidate.path));
        return false;
    }
    // The candidate already is the output, so there is nothing to copy.
    if (!candidate.path.startsWith(QLatin1Char(':')) && QFileInfo(candidate.path).absoluteFilePath() == output)
        return true;
    QFile source(candidate.path);
    if (!source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = tr("Unable to read font %1").arg(candidate.path);
        return false;
    }
    if (!HmiFontTools::writePackFile(output, source.readAll(), error))
        return false;
    // The written file is tested, not just the source; a bad copy is removed so that no unusable
    // ui.ttf stays in the pack.
    if (!HmiFontTools::isUsableFontFile(output)) {
        QFile::remove(output);
        if (error)
            *error = tr("Copied font is not usable: %1").arg(output);
        return false;
    }
    return true;
}

HmiUiFontPacker g_packer = &hmiPackFullUiFont;

} // namespace

// Paths relative to the pack folder. Keep the list in step with the files hmiPackFullUiFont writes
// and removes.
QStringList hmiUiFontPackFiles()
{
    return {QStringLiteral("fonts/ui.ttf"), QStringLiteral("fonts/ui-bold.ttf"), QStringLiteral("fonts/OFL.txt"),
            QStringLiteral("fonts/manifest.json"), QStringLiteral("fonts/fallback.ttf")};
}

HmiUiFontPacker hmiSetUiFontPacker(HmiUiFontPacker packer)
{
    HmiUiFontPacker previous = g_packer;
    // Null brings back the standard packer, so g_packer is never null and can be called unchecked.
    g_packer = packer ? packer : &hmiPackFullUiFont;
    return previous;
}

HmiUiFontPacker hmiUiFontPacker()
{
    return g_packer;
}

// The two name groups at the top exclude each other, everything after them adds up.
// "NotoSansCJKsc-Regular.otf" from a system folder gets 100 + 20 = 120, "msyh.ttc" 80, the
// built-in "ui-fallback.ttf" 10 + 60 = 70, and a project's "plant.ttf" 10 + 20 = 30. So a project
// font with no known name ranks below the built-in one.
int hmiUiFontCandidateScore(const QString &fileName, int priority)
{
    const QString name = fileName.toLower();
    int score = 0;
    static const char *const kPrimary[] = {"sourcehansanssc", "sourcehansanscn", "notosanscjksc", "notosanssc", "notosanscjk"};
    if (std::any_of(std::begin(kPrimary), std::end(kPrimary), [&](const char *n) { return name.contains(QLatin1String(n)); }))
        score = 100;
    else if (name.contains(QLatin1String("sourcehan")))
        score = 90;
    static const char *const kCjkNames[] = {"pingfang", "hiragino", "msyh",   "msjh",      "simhei", "simsun",  "simyou", "dengxian",
                                            "fangsong", "kaiti",    "wenquanyi", "wqy",    "droid",  "arialuni", "mingliu"};
    if (std::any_of(std::begin(kCjkNames), std::end(kCjkNames), [&](const char *n) { return name.contains(QLatin1String(n)); }))
        score += 80;
    if (name.contains(QLatin1String("noto")))
        score += 20;
    if (name.endsWith(QLatin1String(".ttf")))
        score += 10;
    return score + priority;
}

QVector<UiFontCandidate> hmiCollectUiFontCandidates(const QString &projectDir)
{
    qInitResources_hmischema_ui_font();
    CandidateList list;
    const QString fromEnv = qEnvironmentVariable("HMI_FONT_TTF").trimmed();
    if (!fromEnv.isEmpty())
        list.add(fromEnv, 200);
    // Only the fonts folder itself is read, not its subfolders, unlike the system folders below.
    if (!projectDir.isEmpty()) {
        const QFileInfoList files = QDir(projectDir + QStringLiteral("/fonts"))
                                        .entryInfoList({QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.ttc")},
                                                       QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &info : files)
            list.add(info.absoluteFilePath(), 20);
    }
    list.add(kEmbeddedFont, 60);

    // Windows font folders simply yield nothing where they do not exist.
    QStringList folders;
    const QString windir = qEnvironmentVariable("WINDIR", QStringLiteral("C:/Windows"));
    folders << QDir::cleanPath(windir + QStringLiteral("/Fonts"));
    if (qEnvironmentVariableIsSet("LOCALAPPDATA"))
        folders << QDir::cleanPath(qEnvironmentVariable("LOCALAPPDATA") + QStringLiteral("/Microsoft/Windows/Fonts"));
    for (const QString &location : QStandardPaths::standardLocations(QStandardPaths::FontsLocation)) {
        if (!location.isEmpty())
            folders << QDir::cleanPath(location);
    }
    // FontsLocation may name a folder already listed above; walking it twice would open every font
    // in it again.
    folders.removeDuplicates();
    for (const QString &folder : qAsConst(folders)) {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            const QString path = it.next();
            // The suffix is tested first because add opens each file it is given.
            if (isFontSuffix(path))
                list.add(path, 0);
        }
    }

    // Higher score first, then the smaller file, then the path. Paths are unique in the list, so
    // the order does not depend on how the folders were walked, and the same fonts lead to the
    // same choice at each save.
    std::stable_sort(list.items.begin(), list.items.end(), [](const UiFontCandidate &a, const UiFontCandidate &b) {
        const int sa = hmiUiFontCandidateScore(a.name, a.priority);
        const int sb = hmiUiFontCandidateScore(b.name, b.priority);
        if (sa != sb)
            return sa > sb;
        if (a.size != b.size)
            return a.size < b.size;
        return a.path < b.path;
    });
    return list.items;
}

QSet<uint> hmiCollectUiFontCharacters(const HmiProjectStore &store)
{
    QSet<uint> set;
    for (const HmiDocument &doc : store.documents())
        addJson(&set, doc.toJson());
    addJson(&set, hmiAlarmsToJson(store.alarms()));
    addJson(&set, hmiRecipesToJson(store.recipes()));
    addJson(&set, hmiTrendsToJson(store.trends()));
    addJson(&set, hmiTagsToJson(store.tags()));
    addJson(&set, hmiConnectionsToJson(store.connections()));
    addJson(&set, hmiAlarmHistoryToJson(store.alarmHistory()));
    addJson(&set, hmiUsersToJson(store.users(), true));
    addJson(&set, hmiNavToJson(store.nav()));
    addJson(&set, store.locales().toJson());
    // Tasks and libraries go in with their whole source, since a script may hold texts that end up
    // on a screen. This takes in more characters than are shown, but misses no literal.
    for (const Hmi::TaskDef &task : store.tasks()) {
        addText(&set, task.description);
        addText(&set, task.source);
    }
    for (const Hmi::ScriptLibDef &lib : store.scripts()) {
        addText(&set, lib.description);
        addText(&set, lib.source);
    }
    // Lines that begin with '#' after trimming are skipped; trimming also takes off the '\r' of
    // Windows line ends.
    for (const QString &line : QString::fromUtf8(runtimeTextList()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#')))
            addText(&set, trimmed);
    }
    // Printable ASCII is always included: values formed or typed at run time, such as numbers,
    // stand in no stored text. It also keeps the set from being empty.
    for (uint cp = 32; cp <= 126; ++cp)
        set.insert(cp);
    return set;
}

// Tries the candidates best first: the earlier subset if its key still fits, else a new subset,
// else a small font copied whole. Only when ui.ttf stands are old files, licence, bold face,
// manifest and theme dealt with, in that order, because each of them depends on which font was
// taken.
bool hmiPackFullUiFont(const HmiProjectStore &store, const QString &packRoot, const QString &projectDir, QString *error)
{
    // With a place to write to even when error is null, the code below uses text without checking
    // it.
    QString scratch;
    QString *text = error ? error : &scratch;
    text->clear();
    if (packRoot.isEmpty()) {
        *text = tr("packRoot is empty: the UI font cannot be packed");
        return false;
    }
    QVector<UiFontCandidate> candidates = hmiCollectUiFontCandidates(projectDir);
    if (candidates.isEmpty()) {
        *text = tr("No usable font found (the IDE embedded fallback is also unavailable). Put a .ttf/.otf/.ttc up to "
                   "32MB in the project HMI/fonts, or set HMI_FONT_TTF.");
        return false;
    }
    const QString fontsDir = QDir(packRoot).absoluteFilePath(QStringLiteral("fonts"));
    QDir().mkpath(fontsDir);
    const QString output = fontsDir + QStringLiteral("/ui.ttf");
    // The pack's own earlier output is never its own source.
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](const UiFontCandidate &c) { return c.path == output; }),
                     candidates.end());

    const QSet<uint> characters = hmiCollectUiFontCharacters(store);
    // A QSet has no fixed order. Sorted, the same characters always give the same text and so the
    // same subset key; unsorted, an unchanged project could miss its earlier subset.
    QVector<uint> sorted(characters.begin(), characters.end());
    std::sort(sorted.begin(), sorted.end());
    const QString subsetText = QString::fromUcs4(sorted.constData(), sorted.size());

    HmiFontTools::Command command;
    const bool haveTool = HmiFontTools::probeFontTools(&command);
    // Points into candidates: the list must not be reordered or resized once this is set, so the
    // erase above and the partition below come before the loops.
    const UiFontCandidate *chosen = nullptr;
    QString lastSubsetError;
    // The subset the project's pack holds from an earlier save (of this process or another) is taken again: a
    // project opened from disk and saved unchanged runs no fontTools. A save writes a copy folder, so the earlier
    // pack is the one the store was read from.
    const QString earlierFonts = QDir(projectDir.isEmpty() ? packRoot : projectDir).absoluteFilePath(QStringLiteral("fonts"));
    // Read before anything is written, since the pack may be the project folder itself and the end
    // of this function then overwrites this manifest.
    const QJsonObject previous = readJsonObject(earlierFonts + QStringLiteral("/manifest.json"));
    // A pack made of the built-in font (its licence lies beside it) is made of it again wherever the project is
    // saved or exported: which fonts a machine has and whether its python has fontTools do not change the
    // project's font, nor drop the licence the folder keeps. A font named by HMI_FONT_TTF goes first still.
    if (qEnvironmentVariable("HMI_FONT_TTF").trimmed().isEmpty() && QFileInfo::exists(earlierFonts + QStringLiteral("/OFL.txt")))
        std::stable_partition(candidates.begin(), candidates.end(), [](const UiFontCandidate &c) { return c.path == kEmbeddedFont; });
    QString subsetKey;
    bool kept = false;
    if (haveTool) {
        for (const UiFontCandidate &candidate : qAsConst(candidates)) {
            const QString key = HmiFontTools::subsetKey(command, candidate.path, subsetText);
            // The key is compared at each candidate in turn, so a better font that has been added
            // since is subset first and the earlier one is not reached. A matching key is not
            // enough: the file must still be usable, otherwise the subset is made anew.
            if (key == previous.value(QLatin1String("subsetKey")).toString()
                && takeEarlierFont(earlierFonts + QStringLiteral("/ui.ttf"), output)) {
                chosen = &candidate;
                subsetKey = key;
                kept = true;
                // Drops the errors of better candidates that failed before this one, as any text
                // left on success reads as a notice.
                text->clear();
                break;
            }
            QString attempt;
            if (HmiFontTools::subsetFont(command, candidate.path, output, subsetText, &attempt)) {
                subsetKey = key;
                chosen = &candidate;
                text->clear();
                break;
            }
            if (!attempt.isEmpty()) {
                // Kept apart from text, which copyWhole and the notices below may overwrite.
                lastSubsetError = attempt;
                *text = attempt;
            }
        }
    }
    // No subset could be made. A font copied whole sets no subsetKey, so the next save tries to
    // subset again.
    if (!chosen) {
        for (const UiFontCandidate &candidate : qAsConst(candidates)) {
            if (candidate.size < 1 || candidate.size > kMaxWholeCopyBytes)
                continue;
            if (copyWhole(candidate, output, text)) {
                chosen = &candidate;
                if (!lastSubsetError.isEmpty())
                    *text = tr("%1 The small font was packed as it is.").arg(lastSubsetError);
                else if (haveTool)
                    *text = tr("fonts/ui.ttf could not be subset; the small font %1 was packed as it is.").arg(candidate.name);
                else
                    *text = tr("fonts/ui.ttf was not subset: fontTools is not installed (pip install fonttools); the font %1 of at most 2 MB was packed as it is.")
                                .arg(candidate.name);
                break;
            }
        }
    }
    const bool written = chosen != nullptr;
    const bool builtin = written && chosen->path == kEmbeddedFont;
    bool present = written;
    // The list was not empty at the start, so it is empty here only if the pack's own ui.ttf was
    // its sole entry and was erased. That file then stays as the font if it holds 1 byte to 2 MB.
    if (!written && candidates.isEmpty()) {
        const qint64 size = QFileInfo(output).size();
        present = QFileInfo(output).isFile() && size >= 1 && size <= kMaxWholeCopyBytes;
    }
    if (!present) {
        // Why the last attempt failed (a full disk says so); the fontTools advice only where it is missing.
        const QString reason = text->isEmpty() ? lastSubsetError : *text;
        QString told = reason.isEmpty() ? tr("Unable to write fonts/ui.ttf.") : tr("Unable to write fonts/ui.ttf: %1").arg(reason);
        if (!haveTool)
            told += QLatin1Char(' ')
                    + tr("A large font must be subset: install fontTools (pip install fonttools), or put a subset .ttf "
                         "of at most 2 MB into the HMI's fonts folder.");
        *text = told;
        return false;
    }

    // Old files go only now that a font is present; a packing that failed above leaves them.
    // QDir::Hidden also lists names that begin with a dot.
    QDir fonts(fontsDir);
    for (const QString &stale : fonts.entryList({QStringLiteral("*.hmif")}, QDir::Files | QDir::Hidden))
        fonts.remove(stale);
    fonts.remove(QStringLiteral("fallback.ttf"));

    // If an existing ui.ttf was merely left in place, its origin is not known here and the licence
    // file is not touched.
    if (written) {
        const QString licence = fontsDir + QStringLiteral("/OFL.txt");
        if (builtin) {
            QFile resource(QString::fromLatin1(Hmi::kEmbeddedUiFontLicense()));
            if (!resource.open(QIODevice::ReadOnly) || !HmiFontTools::writePackFile(licence, resource.readAll(), nullptr))
                append(text, tr("Unable to write the font license fonts/OFL.txt."));
        } else {
            // OFL.txt also marks a pack made of the built-in font: left beside another font, it
            // would make the next save put the built-in one first.
            QFile::remove(licence);
        }
    }

    const QString boldPath = fontsDir + QStringLiteral("/ui-bold.ttf");
    // An earlier bold face fits only the ui.ttf it was made with, so it is taken only if that one
    // was kept too. In all other cases a bold file in the pack is out of date and is removed.
    bool haveBold = kept && previous.contains(QLatin1String("bold"))
                    && takeEarlierFont(earlierFonts + QStringLiteral("/ui-bold.ttf"), boldPath);
    if (!haveBold)
        QFile::remove(boldPath);
    // A kept ui.ttf is not split again. A failed split is only a notice: the pack then does
    // without a bold face.
    if (!kept && HmiFontTools::isVariableFont(output)) {
        if (haveTool) {
            QString splitError;
            haveBold = HmiFontTools::splitVariableFont(command, output, boldPath, &splitError);
            if (!haveBold)
                append(text, splitError);
        } else {
            append(text, tr("fonts/ui.ttf is a variable font and fontTools is not installed to split it into regular and bold: the text on the screens looks thin and has no bold."));
        }
    }

    // Read after a possible split, from ui.ttf as it stays in the pack.
    const QString family = packedFamily(store, packRoot, output);
    // "glyphs" counts the characters asked for, not those the font really has.
    QJsonObject manifest{{QLatin1String("family"), family},
                         {QLatin1String("ui"), QStringLiteral("fonts/ui.ttf")},
                         {QLatin1String("glyphs"), characters.size()}};
    if (haveBold)
        manifest.insert(QLatin1String("bold"), QStringLiteral("fonts/ui-bold.ttf"));
    if (!subsetKey.isEmpty())
        manifest.insert(QLatin1String("subsetKey"), subsetKey);
    QString writeError;
    // Written after the font files, so its key and bold entry speak of files already in place. A
    // failure here fails the packing, and its message replaces the notices.
    if (!HmiFontTools::writePackFile(fontsDir + QStringLiteral("/manifest.json"),
                                      QJsonDocument(manifest).toJson(QJsonDocument::Indented), &writeError)) {
        *text = writeError;
        return false;
    }
    // The theme comes last. If it cannot be written the result is false although the fonts and the
    // manifest are already in the pack.
    return applyFamilyToTheme(family, themeFilePath(store, packRoot), text);
}
