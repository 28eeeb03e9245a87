/*
 * Drives the plugin's list, import and unload calls against a library folder on disk and compares
 * the JSON answers as well as the files left behind. A test writes EDS files below root, lets the
 * plugin scan them, and uses keyOf to turn a library path into the key that unload takes. An
 * unload that gets as far as asking the user needs a QuestionAnswerer alive during the call. Later
 * steps build on earlier ones, since files removed or added stay that way until the test ends.
 */
#include "EipAiFixture.h"

#include <ferrule/ai/EipAiEdsLibrary.h>

#include <QJsonArray>

using namespace eiptest;

namespace {

// The key of the library path Acme/io.eds. It is worked out from the path alone, so it holds
// whatever the file contains, and a change in how keys are formed fails here.
const char kAcmeKey[] = "eds1_miM7FsuKt55LBeCyZ2XPjT2JkEa_unZddiveFUZF2BA";

// Wraps the plugin calls so that a test can read an answer as one JSON object, whichever part of
// the result a field came from.
class AiEdsLibrary : public AiLibraryFixture
{
protected:
    QJsonObject unload(const QString &key) { return answerJson(plugin.aiUnloadEds(widget.get(), key)); }
    QJsonObject import(const QString &path) { return answerJson(plugin.aiImportEds(widget.get(), path)); }
    // The answer is the content; metadata would be a second place for it.
    static QJsonObject answerJson(const FieldbusAiResult &r)
    {
        QJsonObject json = resultJson(r);
        const QJsonObject content = jsonOf(r.content);
        // Fields of the content replace result fields of the same name. Metadata is added only
        // when there is some, so a test can require that the key is absent.
        for (auto it = content.constBegin(); it != content.constEnd(); ++it)
            json.insert(it.key(), it.value());
        if (!r.metadataJson.isEmpty())
            json.insert(QStringLiteral("metadata_json"), r.metadataJson);
        return json;
    }
    // Scans the library again on each call, so it sees files added or removed since. An unknown
    // path gives an empty key.
    QString keyOf(const QString &libraryPath) const
    {
        for (const EipEdsLibraryEntry &e : eipAiScanEdsLibrary())
            if (e.libraryPath == libraryPath)
                return e.edsKey;
        return QString();
    }
    // Gives "catalog|vendor" for each match in the order of the answer, so comparisons also pin
    // the sorting.
    static QStringList matchedPaths(const QJsonObject &content)
    {
        QStringList paths;
        for (const QJsonValue &m : content.value("matches").toArray())
            paths.append(m.toObject().value("catalog").toString() + "|" + m.toObject().value("vendor").toString());
        return paths;
    }
};

TEST_F(AiEdsLibrary, ListImportAndUnloadOnTheLibraryFolders)
{
    // This file counts as official because it lies below Tessor in a folder named after its own
    // revision, 1.2. The Acme file names neither vendor nor product.
    library("Tessor/Valves/1.2/valve.eds", edsFile("1.2", "  VendName = \"Tessor\";\n  ProdName = \"Valve\";\n"));
    library("Acme/io.eds", edsFile(QString(), QString()));

    const FieldbusAiReadResult found = plugin.aiListEds(widget.get(), R"({"keyword":"acme"})");
    ASSERT_TRUE(found.ok);
    EXPECT_EQ(found.mediaType, "json");
    EXPECT_EQ(found.hint, "Use eds_key or catalog_name+version from matches for Write add_element or EipUnloadEds.");
    const QJsonObject content = jsonOf(found.content);
    EXPECT_EQ(content.value("match_count").toInt(), 1);
    const QJsonObject acme = content.value("matches").toArray().at(0).toObject();
    EXPECT_EQ(acme.value("eds_key").toString(), kAcmeKey);
    EXPECT_EQ(acme.value("source").toString(), "imported");
    EXPECT_EQ(jsonOf(found.metadataJson), jsonOf(R"({"schema_version":1,"match_count":1,"query_mode":"keyword"})"));

    // A query without any condition is refused rather than answered with the whole library.
    const FieldbusAiReadResult empty = plugin.aiListEds(widget.get(), "{}");
    EXPECT_EQ(empty.errorCode + "|" + empty.errorMessage, "invalid_param|Empty EDS library query is not allowed");

    // No answerer is in place here: an official file has to be refused before the user is asked
    // anything.
    const QJsonObject official = unload(keyOf("Tessor/Valves/1.2/valve.eds"));
    EXPECT_EQ(official.value("error").toString() + "|" + official.value("message").toString(),
              "eds_protected|Official Tessor EDS cannot be unloaded");

    {
        // The user says No: nothing is deleted and the assistant hears why.
        QuestionAnswerer no(QDialogButtonBox::No);
        const QJsonObject declined = unload(kAcmeKey);
        EXPECT_EQ(no.answered, 1);
        EXPECT_FALSE(declined.value("ok").toBool());
        EXPECT_EQ(declined.value("error").toString(), "unload_declined");
        ASSERT_EQ(no.texts.size(), 1);
        EXPECT_TRUE(no.texts.first().contains("Acme/io.eds")) << qPrintable(no.texts.first());
        EXPECT_TRUE(QFileInfo::exists(root + "/Acme/io.eds"));
    }
    {
        QuestionAnswerer yes(QDialogButtonBox::Yes);
        const QJsonObject unloaded = unload(kAcmeKey);
        EXPECT_EQ(yes.answered, 1);
        EXPECT_TRUE(unloaded.value("ok").toBool());
        EXPECT_EQ(unloaded.value("operation").toString(), "unload_eds");
        EXPECT_FALSE(unloaded.contains("metadata_json")) << "the answer is the content";
        EXPECT_EQ(unloaded.value("library_path").toString(), "Acme/io.eds");
        EXPECT_FALSE(QFileInfo::exists(root + "/Acme/io.eds"));
    }

    // A maker file whose folder no longer names its revision is not part of the library.
    QDir().mkpath(root + "/Tessor/Valves/1.3");
    // Renaming moves the file but leaves its content, so it still says 1.2 inside a folder called
    // 1.3. The target folder has to be made first because rename does not create it.
    ASSERT_TRUE(QFile::rename(root + "/Tessor/Valves/1.2/valve.eds", root + "/Tessor/Valves/1.3/valve.eds"));
    EXPECT_EQ(list(R"({"catalog_name":"Valves"})").value("match_count").toInt(), 0);
    // Empty altogether, because the Acme file was already unloaded above.
    EXPECT_TRUE(eipAiScanEdsLibrary().isEmpty());

    const QJsonObject imported = import(QStringLiteral(FERRULE_FIXTURES "/pump.eds"));
    ASSERT_TRUE(imported.value("ok").toBool()) << qPrintable(imported.value("message").toString());
    EXPECT_FALSE(imported.contains("metadata_json")) << "the answer is the content";
    const QJsonObject entry = imported.value("imported").toObject();
    // The file is stored in its vendor's folder with the revision added to its name, so pump
    // becomes pump_V2_1.
    EXPECT_EQ(entry.value("library_path").toString(), "Acme/pump_V2_1.eds");
    EXPECT_TRUE(QFileInfo::exists(root + "/Acme/pump_V2_1.eds"));
    const QJsonObject pump = jsonOf(plugin.aiListEds(widget.get(), R"({"keyword":"pump"})").content);
    ASSERT_EQ(pump.value("match_count").toInt(), 1);
    // The key from the import must be the one that a later listing reports, or the caller could
    // not use it to unload the file.
    EXPECT_EQ(pump.value("matches").toArray().at(0).toObject().value("eds_key"), entry.value("eds_key"));
    EXPECT_EQ(pump.value("matches").toArray().at(0).toObject().value("source").toString(), "imported");
}

TEST_F(AiEdsLibrary, ScanNamesQueriesAndKeys)
{
    const QString valves = "  VendName = \"Tessor\";\n  ProdName = \"Valve\";\n";
    // Only the first of the three Tessor files may appear in the scan: the second lies in a folder
    // that differs from its revision, and the third states no revision at all.
    library("Tessor/Valves/1.2/valve.eds", edsFile("1.2", valves));
    library("Tessor/Valves/1.3/later.eds", edsFile("1.2", valves));
    library("Tessor/Valves/1.4/none.eds", edsFile(QString(), valves));
    library("Acme/io.eds", edsFile(QString(), QString()));
    library("Corp/c.eds", vendorEds("ACME Corp", "Gadget"));
    library("Cat/a.eds", vendorEds("Beta", "A", "  Catalog = \"SuperAcme\";\n"));
    library("Cat/b.eds", vendorEds("Beta", "B", "  Catalog = \"Valves\";\n"));
    library("Cat/c.eds", vendorEds("Beta", "C", "  Catalog = \"VALVES\";\n"));
    library("Cat/d.eds", vendorEds("Beta", "D", "  Catalog = \"Valves 2\";\n"));

    const QList<EipEdsLibraryEntry> scan = eipAiScanEdsLibrary();
    QStringList paths;
    for (const EipEdsLibraryEntry &e : scan)
        paths.append(e.libraryPath);
    EXPECT_EQ(paths, (QStringList{"Acme/io.eds", "Cat/a.eds", "Cat/b.eds", "Cat/c.eds", "Cat/d.eds", "Corp/c.eds",
                                  "Tessor/Valves/1.2/valve.eds"}));
    const EipEdsLibraryEntry io = scan.first();
    // What the file leaves out is filled in from its place: the folder gives the vendor, the file
    // name gives product and catalog. The revision has two empty parts, so only the dot remains.
    EXPECT_EQ(QStringList({io.vendor, io.product, io.catalog, io.deviceRevision}),
              (QStringList{"Acme", "io", "io", "."}));
    EXPECT_EQ(scan.last().catalog, "Valves");
    // The folder is written with backslashes and one at the end, yet must match Tessor/Valves. The
    // next scan has to pick the file up at once. The queries below depend on it too: with its old
    // catalog name the Tessor valve would also match "valves".
    write(root + "/Device.xml", R"(<Devices><Device fold="Tessor\Valves\" Catalog="Valve Terminals"/></Devices>)");
    EXPECT_EQ(eipAiScanEdsLibrary().last().catalog, "Valve Terminals");

    // Case in the path makes no difference to the key, but another folder does.
    EXPECT_EQ(eipAiEdsKey("Acme/io.eds"), kAcmeKey);
    EXPECT_EQ(eipAiEdsKey("ACME/IO.eds"), kAcmeKey);
    EXPECT_NE(eipAiEdsKey("Other/io.eds"), kAcmeKey);

    // Catalog names must match in full, apart from case and outer blanks, so "Valves 2" is left
    // out; catalog_name and catalog_names add up. A keyword may occur anywhere in catalog or
    // vendor, as in SuperAcme. Given together, both conditions must hold. A value of the wrong
    // type counts as no condition, and finding nothing is a success with an empty list.
    const struct
    {
        const char *query;
        QStringList matches; // catalog|vendor
        const char *failure;
    } queries[] = {
        {R"({"catalog_name":" valves ","catalog_names":["VALVES",""]})", {"Valves|Beta", "VALVES|Beta"}, ""},
        {R"({"keyword":"acme"})", {"io|Acme", "SuperAcme|Beta", "Gadget|ACME Corp"}, ""},
        {R"({"catalog_name":"Gadget","keyword":"acme"})", {"Gadget|ACME Corp"}, ""},
        {R"({"keyword":"nothing here"})", {}, ""},
        {R"({"keywords":[]})", {}, "invalid_param|Empty EDS library query is not allowed"},
        {R"({"catalog_name":5})", {}, "invalid_param|Empty EDS library query is not allowed"},
        {R"(["acme"])", {}, "invalid_param|ListEipEds expects a JSON object query"},
    };
    for (const auto &q : queries) {
        SCOPED_TRACE(q.query);
        const FieldbusAiReadResult r = plugin.aiListEds(widget.get(), q.query);
        // A null QString equals an empty one, so rows that expect no failure compare as equal.
        EXPECT_EQ(r.errorCode.isEmpty() ? QString() : r.errorCode + "|" + r.errorMessage, q.failure);
        EXPECT_EQ(r.mediaType, "json");
        if (r.ok) {
            EXPECT_EQ(matchedPaths(jsonOf(r.content)), q.matches);
        }
    }
    EXPECT_EQ(plugin.aiListEds(widget.get(), R"({"keyword":"nothing here"})").hint,
              "No EDS matched. Try another catalog_name/keyword, or EipImportEds a user .eds file.");

    // Although paths ignore case, the key itself does not. Outer blanks are dropped, so a blank
    // key counts as missing and a padded one still works.
    EXPECT_EQ(unload(QString(kAcmeKey).toUpper()).value("error").toString(), "eds_not_found");
    EXPECT_EQ(unload("  ").value("message").toString(), "eds_key is required");
    {
        QuestionAnswerer yes(QDialogButtonBox::Yes);
        EXPECT_TRUE(unload(QStringLiteral("  %1 ").arg(kAcmeKey)).value("ok").toBool());
    }

    // Two devices still use the file: it goes, they stay, and the assistant is told which.
    const QString gadget = root + "/Corp/c.eds";
    // The devices name the file by its absolute path, while unload gets a key; both have to lead
    // to the same file for the devices to be reported.
    widget->addScannedDevice("left", "10.0.0.1", gadget, QString(), QString(), false);
    widget->addScannedDevice("right", "10.0.0.2", gadget, QString(), QString(), false);
    QuestionAnswerer yes(QDialogButtonBox::Yes);
    const QJsonObject used = unload(keyOf("Corp/c.eds"));
    EXPECT_TRUE(used.value("ok").toBool());
    // The device added last is listed first.
    EXPECT_EQ(used.value("devices_still_referencing").toArray().toVariantList(), (QVariantList{"right", "left"}));
    EXPECT_EQ(used.value("warning").toString(),
              "EDS unloaded while devices still reference it; those devices show as missing EDS.");
    EXPECT_EQ(used.value("hint").toString(),
              "Imported EDS unloaded but some bus devices still referenced it (now missing). Remove or reassign those "
              "devices, then Read the affected devices.");
    ASSERT_EQ(yes.texts.size(), 1);
    // The user has to see which devices are affected before agreeing.
    EXPECT_TRUE(yes.texts.first().contains("left")) << qPrintable(yes.texts.first());
    EXPECT_EQ(widget->allDeviceItems().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(gadget));
}

TEST_F(AiEdsLibrary, ImportRefusals)
{
    // Refusals about the path carry this hint; those about the content or the copying carry the
    // other one. The blocked vendor has a hint of its own.
    const QString pathHint =
        "Pass an absolute .eds path (or file: path from ListAttachFolder). Directories are not accepted.";
    const QString fixHint = "Fix the source EDS path or content, then retry EipImportEds.";
    const QString good = outside("good.eds", vendorEds("Zeta", "Z"));
    // The link leads to a file that could be imported by itself, so the refusal can only be due to
    // the link.
    const QString link = temp.filePath("incoming/link.eds");
    ASSERT_TRUE(QFile::link(good, link));
    // A name too long for the file system once the revisions are added: the copy fails after the vendor folder
    // was made for it.
    const QString longName = outside(QString(248, 'n') + ".eds", vendorEds("Fresh", "F"));
    const struct
    {
        QString path;
        const char *failure;
        QString hint;
    } rows[] = {
        {"  ", "invalid_path|eds_path is empty", pathHint},
        {temp.filePath("incoming/missing.eds"), "invalid_path|EDS source file does not exist or is not a file",
         pathHint},
        {temp.filePath("incoming"), "invalid_path|EDS source file does not exist or is not a file", pathHint},
        {outside("notes.txt", vendorEds("Zeta", "Z")), "invalid_path|Only .eds files can be imported", pathHint},
        {outside("bare.eds", "[File]\nRevision = 1.0;\n"), "eds_parse_failed|Cannot parse EDS [Device] section",
         fixHint},
        {outside("tp.eds", vendorEds("THIRD party", "T")),
         "import_blocked|Vendor Tessor / Third Party cannot be imported via tools",
         "Tessor / Third Party vendors cannot be imported; use official catalog eds_key from Read."},
        {link, "invalid_path|EDS source must be a regular file reached without a link", pathHint},
        {longName, "import_failed|Failed to copy EDS into the library", fixHint},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(qPrintable(row.path));
        // The result alone is enough here, as error, message and hint are all that is compared.
        const QJsonObject r = resultJson(plugin.aiImportEds(widget.get(), row.path));
        EXPECT_FALSE(r.value("ok").toBool());
        EXPECT_EQ(r.value("error").toString() + "|" + r.value("message").toString(), row.failure);
        EXPECT_EQ(r.value("hint").toString(), row.hint);
    }
    // None of the refused imports may leave anything in the library, and that includes the vendor
    // folder made for the copy that failed.
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

} // namespace
