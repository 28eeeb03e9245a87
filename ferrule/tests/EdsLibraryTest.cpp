/*
 * Drives the EDS library through a configuration widget and the free path functions, against a
 * throwaway installation folder written to disk before each test. The fixture lays out the files,
 * points the application folder at them and then builds the widget, so the device tree reflects
 * that content. Tests feed generated EDS text into import, removal, filtering and path resolution,
 * then compare two views of the outcome: the items in the tree and the files left under root. The
 * folder setting lives outside the fixture, which is why it is set and cleared around each test.
 */
#include <ferrule/eds/EdsLibrary.h>
#include <ferrule/eds/EdsParser.h>
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>

#include <frames/tests/ModalAnswerer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The five values are substituted in a single pass, so a percent sign in one of them is not
// expanded again. The revisions are written without quotes, which lets a test put arbitrary text
// there, and extra lands last so that it still belongs to the [Device] section; it has to bring
// its own semicolon and newline.
QByteArray edsText(const QString &vendor, const QString &product, const QString &major, const QString &minor,
                   const QString &extra = QString())
{
    return QStringLiteral("[Device]\nVendCode = 77;\nVendName = \"%1\";\nProdType = 12;\nProdCode = 5;\n"
                          "MajRev = %3;\nMinRev = %4;\nProdName = \"%2\";\n%5")
        .arg(vendor, product, major, minor, extra)
        .toUtf8();
}

// An installation folder of our own: the maker's catalogue with one coupler in
// two revisions, the module list and an empty vendor area.
class EdsLibrary : public ::testing::Test
{
protected:
    // The order matters: the widget lists what it finds on disk when it is built, so the files and
    // the application folder have to be in place before it.
    void SetUp() override
    {
        app = temp.filePath("app");
        root = app + "/plugins/EtherNetIP_EDS";
        // Three entries, one usable: the first has backslashes and a trailing separator in its
        // folder, the second names a folder that does not exist, the third has no Catalog
        // attribute. The tree is expected to show a single catalogue item for them.
        write(root + "/Device.xml", "<Devices><Device Catalog=\"EC16\" fold=\"Tessor\\EC16\\\" ProdCode=\"0x10\"/>"
                                    "<Device Catalog=\"Gone\" fold=\"Tessor/missing\"/><Device fold=\"Tessor/EC16\"/></Devices>");
        write(root + "/Tessor/EC16/V1.0/ec16.eds", edsText("Tessor", "EC16", "1", "0"));
        write(root + "/Tessor/EC16/V1.1/ec16.eds", edsText("Tessor", "EC16", "1", "1"));
        // A revision folder with no EDS in it, there to prove that the tree skips it.
        QDir().mkpath(root + "/Tessor/EC16/V2.0");
        // Two modules refer to EC16 and become leaves below each of its revisions; the third has
        // no ethernetip attribute and must not appear there. The fixIO mark is on the first alone,
        // so a test can tell the two leaves apart.
        write(app + "/plugins/Tessor_Data/ModuleParameter/Devicestype.xml",
              "<Types><Group><ModuleName ethernetip=\"EC16\" fixIO=\"1\">EC16-8DI</ModuleName>"
              "<ModuleName ethernetip=\"EC16\">EC16-4AO</ModuleName><ModuleName>orphan</ModuleName></Group></Types>");
        setEipApplicationFolder(app);
        widget = std::make_unique<EipConfigWidget>();
    }
    void TearDown() override
    {
        // The widget goes first, while the folder it was built on is still set and still exists.
        widget.reset();
        setEipApplicationFolder(QString());
    }
    // Creates missing parent folders and overwrites an existing file. A failed ASSERT leaves just
    // this helper, not the calling test, and it requires the void return type. The file is closed
    // on return, so its bytes can be read straight away.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Puts the file in a folder next to the installation, so that a copy made by an import is
    // distinguishable from its source. Reusing a name replaces the earlier content, which the
    // revision tests rely on.
    QString source(const QString &name, const QByteArray &bytes)
    {
        const QString path = temp.filePath("incoming/" + name);
        write(path, bytes);
        return path;
    }
    // Compares the text exactly, case included, and gives null if nothing matches; tests use that
    // null to show that a vendor is gone.
    QTreeWidgetItem *topLevel(const QString &text) const
    {
        for (int i = 0; i < widget->deviceTree->topLevelItemCount(); ++i)
            if (widget->deviceTree->topLevelItem(i)->text(0) == text)
                return widget->deviceTree->topLevelItem(i);
        return nullptr;
    }
    // Lists subfolders as well as files, sorted by name, so comparing with a full list also
    // catches anything unexpected.
    QStringList files(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Declared first and therefore destroyed last: the directory tree is deleted after the other
    // members are gone.
    QTemporaryDir temp;
    QString app, root;
    std::unique_ptr<EipConfigWidget> widget;
};

// Walks the tree from maker to catalogue item, revision and module, then adds devices from it by
// double click.
TEST_F(EdsLibrary, TheMakerCatalogueAndTheGenericDevices)
{
    QTreeWidgetItem *maker = topLevel("Tessor");
    ASSERT_TRUE(maker);
    EXPECT_TRUE(maker->isExpanded());
    ASSERT_EQ(maker->childCount(), 1);
    QTreeWidgetItem *catalog = maker->child(0);
    EXPECT_EQ(catalog->text(0), "EC16");
    ASSERT_EQ(catalog->childCount(), 2) << "a revision folder without EDS is left out";
    QTreeWidgetItem *version = catalog->child(1);
    EXPECT_EQ(version->text(0), "V1.1");
    ASSERT_EQ(version->childCount(), 2);
    QTreeWidgetItem *leaf = version->child(0);
    EXPECT_EQ(leaf->text(0), "EC16-8DI");
    // Role 256 is Qt::UserRole and holds the path of the EDS; role 260, four further on, holds the
    // fixIO flag.
    EXPECT_EQ(leaf->data(0, 256).toString(), root + "/Tessor/EC16/V1.1/ec16.eds");
    EXPECT_TRUE(leaf->data(0, 260).toBool());
    EXPECT_FALSE(version->child(1)->data(0, 260).toBool());
    // The payload gathers its fields from several levels: the name from the catalogue item, the
    // version from the revision item, the module name from the leaf itself.
    const EipTreeDropPayload payload = payloadFromTreeItem(leaf);
    EXPECT_EQ(payload.name, "EC16");
    EXPECT_EQ(payload.moduleName, "EC16-8DI");
    EXPECT_EQ(payload.version, "V1.1");
    EXPECT_TRUE(payload.fixIO);

    // Double clicks: a catalogue item adds nothing, a generic device a device without EDS.
    widget->onDeviceTreeItemDoubleClicked(catalog, 0);
    EXPECT_TRUE(widget->allDeviceItems().isEmpty());
    QTreeWidgetItem *generic = topLevel("Third Party")->child(0);
    widget->onDeviceTreeItemDoubleClicked(generic, 0);
    ASSERT_EQ(widget->allDeviceItems().size(), 1);
    EipDeviceItem *device = widget->allDeviceItems().first();
    EXPECT_EQ(device->name, "Generic EtherNet/IP device");
    EXPECT_TRUE(device->edsPath.isEmpty());
    widget->onDeviceTreeItemDoubleClicked(leaf, 0);
    ASSERT_EQ(widget->allDeviceItems().size(), 2);
    // The leaf was added after the generic device, hence index 1. Its major revision comes from
    // MajRev in the V1.1 file, so adding the device has also read the EDS.
    EipDeviceItem *coupler = widget->deviceAt(0, 1);
    ASSERT_TRUE(coupler);
    EXPECT_EQ(coupler->moduleName, "EC16-8DI");
    EXPECT_EQ(coupler->version, "V1.1");
    EXPECT_TRUE(coupler->fixIO);
    EXPECT_EQ(coupler->keying.majorRevision, "1");

    // The catalogue name matches regardless of case. An unknown revision such as V9 falls back to
    // V1.0, not to the newest one, and an entry whose folder is missing gives an empty path.
    EXPECT_EQ(findCatalogEds("ec16", "V1.0"), root + "/Tessor/EC16/V1.0/ec16.eds");
    EXPECT_EQ(findCatalogEds("EC16", "V9"), root + "/Tessor/EC16/V1.0/ec16.eds");
    EXPECT_TRUE(findCatalogEds("Gone", "").isEmpty());
}

TEST_F(EdsLibrary, ImportsReplaceAndAddRevisions)
{
    QString path, code, message;
    EipEdsDeviceInfo info;
    // The target name is the source's base name plus the revision: pump.eds with MajRev 2 and
    // MinRev 1 becomes pump_V2_1.eds in the vendor's folder.
    ASSERT_TRUE(widget->importEdsFile(source("pump.eds", edsText("Acme", "Pump", "2", "1")), &path, &info, &code, &message))
        << qPrintable(message);
    EXPECT_EQ(path, root + "/Acme/pump_V2_1.eds");
    EXPECT_EQ(info.vendname, "Acme");
    EXPECT_TRUE(code.isEmpty());
    // This pointer is used again after the following imports, so importing for a known vendor has
    // to keep its tree item alive.
    QTreeWidgetItem *vendor = topLevel("Acme");
    ASSERT_TRUE(vendor);
    ASSERT_EQ(vendor->childCount(), 1);
    EXPECT_EQ(vendor->child(0)->data(0, 256).toString(), path);

    // Same product and revision, different content: the stored file is overwritten in place, with
    // no second file beside it.
    ASSERT_TRUE(widget->importEdsFile(source("pump.eds", edsText("Acme", "Pump", "2", "1", "DescText = \"v2\";\n")), &path));
    EXPECT_TRUE(QFile(path).open(QIODevice::ReadOnly));
    EXPECT_EQ(files(root + "/Acme"), QStringList{"pump_V2_1.eds"});
    QFile replaced(path);
    replaced.open(QIODevice::ReadOnly);
    EXPECT_TRUE(replaced.readAll().contains("v2"));

    // A new revision gets a file of its own, but the product keeps one leaf, which now points to
    // the newer file.
    ASSERT_TRUE(widget->importEdsFile(source("pump.eds", edsText("Acme", "Pump", "3", "0")), &path));
    EXPECT_EQ(files(root + "/Acme"), (QStringList{"pump_V2_1.eds", "pump_V3_0.eds"}));
    ASSERT_EQ(vendor->childCount(), 1);
    EXPECT_EQ(vendor->child(0)->data(0, 256).toString(), root + "/Acme/pump_V3_0.eds");

    // The suffix is accepted in capitals and the base name ends at the first dot, so pump.rev.EDS
    // maps onto the existing pump_V2_1.eds.
    ASSERT_TRUE(widget->importEdsFile(source("pump.rev.EDS", edsText("Acme", "Pump", "2", "1")), &path));
    EXPECT_EQ(path, root + "/Acme/pump_V2_1.eds");
    EXPECT_EQ(vendor->child(0)->data(0, 256).toString(), path) << "the last import wins";

    // A fresh widget lists what is on disk; a TESSOR folder is no vendor.
    QDir().mkpath(root + "/TESSOR");
    write(root + "/TESSOR/x.eds", edsText("Other", "X", "1", "0"));
    // Which file a leaf points to is not remembered between widgets: the import above left it at
    // V2_1, while the new scan ends at V3_0.
    widget = std::make_unique<EipConfigWidget>();
    ASSERT_TRUE(topLevel("Acme"));
    ASSERT_EQ(topLevel("Acme")->childCount(), 1) << "one leaf per product name";
    EXPECT_EQ(topLevel("Acme")->child(0)->data(0, 256).toString(), root + "/Acme/pump_V3_0.eds")
        << "the last file in name order wins";
    EXPECT_FALSE(topLevel("Other"));
}

// Runs a table of unacceptable sources and checks the error code, the exact message and that the
// disk is as it was.
TEST_F(EdsLibrary, ImportRefusalsCopyNothing)
{
    const struct
    {
        const char *what;
        QString source;
        const char *code;
        const char *message;
    } cases[] = {
        {"blank", "  ", "invalid_path", "eds_path is empty"},
        {"missing", temp.filePath("none.eds"), "invalid_path", "EDS source file does not exist or is not a file"},
        {"folder", temp.path(), "invalid_path", "EDS source file does not exist or is not a file"},
        {"suffix", source("pump.txt", edsText("Acme", "P", "1", "0")), "invalid_path", "Only .eds files can be imported"},
        {"no device section", source("bad.eds", "[Params]\n"), "eds_parse_failed", "Cannot parse EDS [Device] section"},
        {"maker", source("t.eds", edsText("tessor", "P", "1", "0")), "import_blocked",
         "Vendor Tessor / Third Party cannot be imported via tools"},
        {"third party", source("t.eds", edsText("Third Party", "P", "1", "0")), "import_blocked",
         "Vendor Tessor / Third Party cannot be imported via tools"},
        {"revision climbing out", source("evil.eds", edsText("Acme", "P", "..\\\\..\\\\..\\\\x", "0")), "invalid_revision",
         "EDS MajRev and MinRev must be decimal numbers"},
        {"revision with a slash", source("evil.eds", edsText("Acme", "P", "1", "0/../../x")), "invalid_revision",
         "EDS MajRev and MinRev must be decimal numbers"},
    };
    for (const auto &c : cases) {
        // A marker value: a refused import must leave the caller's path untouched instead of
        // clearing it.
        QString code, message, path = "unchanged";
        EXPECT_FALSE(widget->importEdsFile(c.source, &path, nullptr, &code, &message)) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_EQ(path, "unchanged") << c.what;
    }
    // Same listing as after SetUp, so no vendor folder was created even for a moment's failure to
    // clean up; the next line looks one level further out, where a climbing revision could have
    // written.
    EXPECT_EQ(files(root), (QStringList{"Device.xml", "Tessor"}));
    EXPECT_EQ(files(temp.path()), (QStringList{"app", "incoming"}));
}

TEST_F(EdsLibrary, VendorFolderNames)
{
    // The colon and the slash each become an underscore and the final dot is dropped. A name made
    // of nothing but dots and blanks would leave an empty folder name, so it gets a fixed one.
    EXPECT_EQ(edsVendorFolderName("Acme: /x."), "Acme_ _x");
    EXPECT_EQ(edsVendorFolderName(" . . "), "UnknownVendor");
    EXPECT_EQ(edsVendorFolderName("a*b?c\"d<e>f|g\\h"), "a_b_c_d_e_f_g_h");
    EXPECT_TRUE(isReservedEdsVendor("TESSOR"));
    EXPECT_TRUE(isReservedEdsVendor("third party"));
    EXPECT_FALSE(isReservedEdsVendor("Acme"));
}

TEST_F(EdsLibrary, IconsStayInsideTheVendorFolder)
{
    // The bytes are no image, yet the file is expected to be copied: the import goes by the Icon
    // entry and does not depend on decoding the picture.
    write(temp.filePath("incoming/pic.png"), "not really a picture");
    // Sits one level above the incoming folder, so the climbing entry below names a file that
    // really exists; a missing source cannot be the reason it stays out.
    write(temp.filePath("outside.png"), "x");
    QString path;
    ASSERT_TRUE(widget->importEdsFile(source("cam.eds", edsText("Acme", "Cam", "1", "0", "Icon = \"pic.png\";\n")), &path));
    EXPECT_TRUE(QFileInfo::exists(root + "/Acme/pic.png"));
    // An icon entry that climbs out of the vendor folder: the EDS comes in, the icon stays out.
    ASSERT_TRUE(widget->importEdsFile(source("evil.eds", edsText("Acme", "Evil", "1", "0", "Icon = \"..\\\\outside.png\";\n")),
                                      &path));
    EXPECT_FALSE(QFileInfo::exists(root + "/outside.png"));
    EXPECT_EQ(files(root), (QStringList{"Acme", "Device.xml", "Tessor"}));
    // Removing it never deletes the file its icon entry names outside the vendor folder.
    write(root + "/outside.png", "belongs to nobody");
    // The removed EDS goes alone: the icon that came with the other Acme product has to survive.
    EXPECT_TRUE(widget->removeEdsFile(path));
    EXPECT_TRUE(QFileInfo::exists(root + "/outside.png"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(root + "/Acme/pic.png"));
}

TEST_F(EdsLibrary, RemovalStaysInsideTheLibrary)
{
    const QString outside = temp.filePath("keep/precious.eds");
    write(outside, edsText("Acme", "P", "1", "0"));
    // An empty path is the one that reports failure here. For a file outside the library the
    // result is true although nothing is deleted, so true does not mean that a file was removed.
    EXPECT_FALSE(widget->removeEdsFile(QString()));
    EXPECT_TRUE(widget->removeEdsFile(outside));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(widget->removeEdsFile(root + "/Acme/../../../keep/precious.eds"));
    EXPECT_TRUE(QFileInfo::exists(outside));

    QString path;
    ASSERT_TRUE(widget->importEdsFile(source("pump.eds", edsText("Acme", "Pump", "2", "1")), &path));
    // A file that the library did not import, to show that the vendor folder is deleted with
    // everything in it once its last product goes.
    write(root + "/Acme/notes.txt", "kept until the vendor goes");
    QTreeWidgetItem *vendor = topLevel("Acme");
    widget->uninstallTreeItem(vendor->child(0));
    EXPECT_FALSE(QFileInfo::exists(root + "/Acme")) << "the last product takes its vendor folder with it";
    EXPECT_FALSE(topLevel("Acme"));
    // The maker's own branch cannot be uninstalled: the call leaves both the tree item and the
    // catalogue files in place.
    widget->uninstallTreeItem(topLevel("Tessor"));
    EXPECT_TRUE(topLevel("Tessor"));
    EXPECT_TRUE(QFileInfo::exists(root + "/Tessor/EC16/V1.0/ec16.eds"));
}

TEST_F(EdsLibrary, StoredPathsAndTheirResolution)
{
    QString path;
    ASSERT_TRUE(widget->importEdsFile(source("pump.eds", edsText("Acme", "Pump", "2", "1")), &path));
    EXPECT_EQ(edsLibraryRelativePath(path), "Acme/pump_V2_1.eds");
    // What counts is the part after plugins/EtherNetIP_EDS, whichever installation it came from
    // and whichever slashes it uses. A path without that part and outside the current library
    // gives an empty string.
    EXPECT_EQ(edsLibraryRelativePath("C:/Old/Install/plugins/EtherNetIP_EDS/Acme/pump_V2_1.eds"), "Acme/pump_V2_1.eds");
    EXPECT_EQ(edsLibraryRelativePath("C:\\Old\\plugins\\EtherNetIP_EDS\\Acme\\pump_V2_1.eds"), "Acme/pump_V2_1.eds");
    EXPECT_EQ(edsLibraryRelativePath("/elsewhere/pump.eds"), "");
    EXPECT_EQ(edsLibraryRelativePath("/Acme/x.eds"), "");
    // Resolution maps a path from another installation, or a relative one, onto the present
    // library. If the file cannot be found, as with gone.eds, the catalogue name and revision
    // decide.
    EXPECT_EQ(resolveEdsPath("C:/Old/Install/plugins/EtherNetIP_EDS/Acme/pump_V2_1.eds", "", ""), path);
    EXPECT_EQ(resolveEdsPath("Acme/pump_V2_1.eds", "", ""), path);
    EXPECT_EQ(resolveEdsPath("gone.eds", "EC16", "V1.1"), root + "/Tessor/EC16/V1.1/ec16.eds");
}

TEST_F(EdsLibrary, FilterAndUninstallDialog)
{
    QString path;
    for (const char *p : {"Pump", "Valve", "Motor"})
        ASSERT_TRUE(widget->importEdsFile(source(QString(p) + ".eds", edsText("Acme", p, "1", "0")), &path));
    // Matches one module leaf regardless of case. Its ancestors have to stay visible and open for
    // it to be seen, while the sibling EC16-4AO is hidden.
    widget->filterEdit->setText("8di");
    QTreeWidgetItem *maker = topLevel("Tessor");
    EXPECT_FALSE(maker->isHidden());
    EXPECT_TRUE(maker->isExpanded());
    QTreeWidgetItem *catalog = maker->child(0);
    EXPECT_TRUE(catalog->isExpanded());
    EXPECT_FALSE(catalog->child(0)->isHidden());
    EXPECT_TRUE(catalog->child(0)->isExpanded());
    EXPECT_FALSE(catalog->child(0)->child(0)->isHidden());
    EXPECT_TRUE(catalog->child(0)->child(1)->isHidden());
    EXPECT_TRUE(topLevel("Acme")->isHidden());
    // A match on the vendor's name shows the vendor but does not carry down to its products, whose
    // own names do not contain the text.
    widget->filterEdit->setText("acme");
    EXPECT_FALSE(topLevel("Acme")->isHidden());
    EXPECT_TRUE(topLevel("Acme")->child(0)->isHidden());
    widget->filterEdit->clear();

    // Tick the whole vendor: the question counts its three products.
    {
        // The handler serves two dialogs in turn and tells them apart by the tree widget, which
        // the selection dialog has and the question has not. Answering No there must leave the
        // vendor alone.
        ModalAnswerer answerer([](QWidget *w) {
            if (auto *tree = w->findChild<QTreeWidget *>()) {
                tree->topLevelItem(0)->setCheckState(0, Qt::Checked);
                answerWith(QDialogButtonBox::Ok)(w);
            } else {
                answerWith(QDialogButtonBox::No)(w);
            }
        });
        widget->onUninstallEds();
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_TRUE(answerer.texts.first().endsWith("Uninstall 3 selected EDS item(s)?")) << qPrintable(answerer.texts.first());
    }
    EXPECT_TRUE(topLevel("Acme"));
    // Two of three products.
    {
        ModalAnswerer answerer([](QWidget *w) {
            if (auto *tree = w->findChild<QTreeWidget *>()) {
                // Rows follow the import order Pump, Valve, Motor, so ticking rows 0 and 2 leaves
                // Valve.
                tree->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);
                tree->topLevelItem(0)->child(2)->setCheckState(0, Qt::Checked);
                answerWith(QDialogButtonBox::Ok)(w);
            } else {
                answerWith(QDialogButtonBox::Yes)(w);
            }
        });
        widget->onUninstallEds();
    }
    ASSERT_TRUE(topLevel("Acme"));
    ASSERT_EQ(topLevel("Acme")->childCount(), 1);
    EXPECT_EQ(topLevel("Acme")->child(0)->text(0), "Valve");
    EXPECT_EQ(files(root + "/Acme"), QStringList{"Valve_V1_0.eds"});
}

TEST_F(EdsLibrary, ImportMessages)
{
    const QString good = source("pump.eds", edsText("Acme", "Pump", "2", "1"));
    const QString bad = source("bad.eds", "[Params]\n");
    // All succeed, some fail, none succeed: three outcomes with three titles, the title standing
    // before the bar. Importing the same good file a second time still counts as a success.
    const struct
    {
        QStringList files;
        const char *text;
    } cases[] = {{{good}, "Success|Imported 1 EDS file(s) successfully."},
                 {{good, bad, bad}, "Import|Imported 1 EDS file(s); 2 failed."},
                 {{bad}, "Error|Failed to import EDS file(s)."}};
    for (const auto &c : cases) {
        ModalAnswerer answerer;
        widget->importEdsFiles(c.files);
        EXPECT_EQ(answerer.texts, QStringList{c.text});
    }
    // The last run failed completely, so the selection still stems from the earlier imports.
    EXPECT_TRUE(topLevel("Acme")->child(0)->isSelected());
}

} // namespace
