/*
 * Pins down the small helpers for paths, digests, unique names, item trees, menus and text
 * cursors, mostly by comparing results with fixed values. The tests on disk run in a temporary
 * current folder, so relative paths given to a helper and absolute ones built with path() meet in
 * the same place. Two tests depend on more than their own data: one changes the shared LANGUAGE
 * parameter and restores it, the other reads the device lists installed beside the test program.
 */
#include <app/DigestHelpers.h>
#include <app/Global.h>
#include <app/PathHelpers.h>
#include <app/WidgetHelpers.h>
#include <foundation/files/tests/TemporaryCurrentFolder.h>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTreeWidget>

namespace {

using PathHelpersOnDisk = TemporaryCurrentFolder;

bool isDir(const QString &path)
{
    return QFileInfo(path).isDir();
}

} // namespace

TEST_F(PathHelpersOnDisk, EnsureDirOfPath)
{
    // A last part such as "c.txt" counts as a file, so only "a/b" is made, while "x/y/z" is made
    // in full. A bare "file.txt" needs no folder and succeeds without creating anything.
    EXPECT_TRUE(ensureDirOfPath("a/b/c.txt"));
    EXPECT_TRUE(isDir(path("a/b")));
    EXPECT_FALSE(QFileInfo::exists(path("a/b/c.txt")));
    EXPECT_TRUE(ensureDirOfPath("x/y/z"));
    EXPECT_TRUE(isDir(path("x/y/z")));
    EXPECT_TRUE(ensureDirOfPath("file.txt"));
    EXPECT_FALSE(QFileInfo::exists(path("file.txt")));
    // With no folder to make, the result is false, unlike the bare file name above.
    EXPECT_FALSE(ensureDirOfPath(""));
    EXPECT_FALSE(ensureDirOfPath("/"));

    const QString absolute = path("abs/inner/f.txt");
    EXPECT_TRUE(ensureDirOfPath(absolute));
    EXPECT_TRUE(isDir(path("abs/inner")));
}

TEST(PathHelpers, NamesAndAffixes)
{
    // The name is cut at its first dot, not its last, and a trailing slash is ignored, so
    // "dir/sub/" gives "sub".
    EXPECT_EQ(pathBaseName("dir/sub/name.tar.gz"), "name");
    EXPECT_EQ(pathBaseName("name"), "name");
    EXPECT_EQ(pathBaseName("dir/sub/"), "sub");
    EXPECT_EQ(pathBaseName("///"), "");
    EXPECT_EQ(stripSuffix("prog.st", ".st"), "prog");
    // The suffix counts only at the very end, so ".st" in the middle stays.
    EXPECT_EQ(stripSuffix("a.st.bak", ".st"), "a.st.bak");
    EXPECT_EQ(stripSuffix("abc", ""), "abc");
    EXPECT_EQ(stripPrefix("PLC_1/main", "PLC_1/"), "main");
    // Prefixes are compared with case.
    EXPECT_EQ(stripPrefix("plc_1/main", "PLC_1/"), "plc_1/main");
}

TEST(PathHelpers, DeviceListFollowsLanguage)
{
    GlobalParamItem *language = Global::instance()->params.item("LANGUAGE");
    ASSERT_NE(language, nullptr);
    const QVariant saved = language->value;
    language->value = 0;
    EXPECT_TRUE(deviceListDir().endsWith("/Devicelist/Eng"));
    language->value = 1;
    EXPECT_TRUE(deviceListDir().endsWith("/Devicelist/CN"));
    EXPECT_TRUE(deviceImagesDir().endsWith("/Devicelist/CN/images"));
    language->value = 2;
    // A value other than 0 and 1 adds no language folder, which leaves the path ending in a slash.
    EXPECT_TRUE(deviceListDir().endsWith("/Devicelist/"));
    language->value = saved;
}

// The Chinese lists share the English files and have texts of their own only
// where a file says something to the user: a file added to the English lists
// needs its link there too.
TEST(PathHelpers, TheChineseDeviceListsHoldEveryEnglishFile)
{
    const QString root = QCoreApplication::applicationDirPath() + QLatin1String("/Devicelist/");
    QDirIterator files(root + QLatin1String("Eng"), QDir::Files, QDirIterator::Subdirectories);
    QStringList missing;
    while (files.hasNext()) {
        // The 3 is the length of "Eng". The rest keeps its leading slash, so "Eng/CPU/X.xml"
        // becomes "/CPU/X.xml" and can follow "CN" directly.
        const QString relative = files.next().mid(root.size() + 3);
        // exists() follows links, so a link whose target is gone is reported as missing too.
        if (!QFileInfo::exists(root + QLatin1String("CN") + relative))
            missing << relative;
    }
    EXPECT_TRUE(missing.isEmpty()) << "data/Devicelist/CN lacks " << missing.join(QLatin1String(", ")).toStdString();
}

TEST_F(PathHelpersOnDisk, DeviceDescriptionFilePrefersFlatThenNested)
{
    const QString list = path("Devicelist/Eng");
    const QString flat = list + "/CPU/X.xml";
    const QString nested = list + "/CPU/X/X.xml";
    // With neither file on disk the flat path comes back rather than an empty one, so a result
    // does not prove that the file exists.
    EXPECT_EQ(deviceDescriptionFile("CPU", "X", list), flat);
    ASSERT_TRUE(QDir().mkpath(list + "/CPU/X"));
    // The temporary QFile creates an empty file and closes it at the end of the statement; its
    // presence is all the lookup needs here.
    QFile(nested).open(QIODevice::WriteOnly);
    EXPECT_EQ(deviceDescriptionFile("CPU", "X", list), nested);
    QFile(flat).open(QIODevice::WriteOnly);
    EXPECT_EQ(deviceDescriptionFile("CPU", "X", list), flat);
}

TEST(DigestHelpers, Md5AndFloatBits)
{
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // As a 32-bit float, 1.0 has sign 0, stored exponent 127 and fraction 0, which gives
    // 0x3F800000.
    EXPECT_EQ(floatBits(1.0), 0x3F800000u);
    EXPECT_EQ(floatFromBits(0x3F800000u), 1.0);
    EXPECT_EQ(floatBits(0.1), 0x3DCCCCCDu);
    // -2.5 is exact in 32 bits and survives the round trip; 0.1 is rounded on the way and would
    // not compare equal to the double.
    EXPECT_EQ(floatFromBits(floatBits(-2.5)), -2.5);
}

TEST(DigestHelpers, UniqueNameWalksTheSuffixes)
{
    EXPECT_EQ(uniqueName({"A", "B"}, "FB"), "FB");
    // Names are compared without case: "fb" blocks FB, "FB_00" and "fb_01" block the first two
    // suffixes, and FB_02 is the first one free.
    EXPECT_EQ(uniqueName({"fb", "FB_00", "fb_01"}, "FB"), "FB_02");
    QStringList taken{"FB"};
    // The width of 2 is a minimum, so this takes FB_00 to FB_99 and FB_100 as well. With those
    // gone, a second suffix is added after the first.
    for (int j = 0; j <= 100; ++j)
        taken << QStringLiteral("FB_%1").arg(j, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(uniqueName(taken, "FB"), "FB_00_00");
}

TEST(WidgetHelpers, TreeWalks)
{
    QTreeWidget tree;
    auto *a = new QTreeWidgetItem(&tree, {"a"});
    auto *a1 = new QTreeWidgetItem(a, {"a1"});
    auto *a1x = new QTreeWidgetItem(a1, {"a1x"});
    auto *a2 = new QTreeWidgetItem(a, {"a2"});
    auto *b = new QTreeWidgetItem(&tree, {"b"});
    auto *label = new QWidget;
    tree.setItemWidget(a1x, 0, label);

    QList<QTreeWidgetItem *> all;
    // The list gets all five items, each parent before its children, while the returned 2 matches
    // the top-level items a and b.
    EXPECT_EQ(collectAllTreeItems(&tree, all), 2);
    EXPECT_EQ(all, (QList<QTreeWidgetItem *>{a, a1, a1x, a2, b}));

    QList<QTreeWidgetItem *> leaves;
    collectLeafItems(a, leaves);
    EXPECT_EQ(leaves, (QList<QTreeWidgetItem *>{a1x, a2}));
    // The helper appends to the list, so it is emptied before the next call.
    leaves.clear();
    collectLeafItems(b, leaves);
    // An item without children is its own leaf.
    EXPECT_EQ(leaves, (QList<QTreeWidgetItem *>{b}));

    // The chain runs upwards and includes the item it stops at. Since b is not above a1x, the
    // second walk ends at the top-level item.
    EXPECT_EQ(itemAncestorChain(a1x, a1), (QList<QTreeWidgetItem *>{a1x, a1}));
    EXPECT_EQ(itemAncestorChain(a1x, b), (QList<QTreeWidgetItem *>{a1x, a1, a}));

    EXPECT_EQ(findItemWithWidget(&tree, label), a1x);
    // The third argument limits the search to the items from b down.
    EXPECT_EQ(findItemWithWidget(&tree, label, b), nullptr);
    // Items without a widget also report null, so a search for null must not match the first of
    // them.
    EXPECT_EQ(findItemWithWidget(&tree, nullptr), nullptr);

    expandItemAndAncestors(a1x);
    EXPECT_TRUE(a1x->isExpanded());
    EXPECT_TRUE(a1->isExpanded());
    EXPECT_TRUE(a->isExpanded());
}

TEST(WidgetHelpers, MenuIcons)
{
    QMenu dark;
    // The object name decides whether a menu gets icons: the second menu, without it, stays as it
    // was.
    dark.setObjectName("blackmenu");
    QAction *plain = dark.addAction("plain");
    QAction *separator = dark.addSeparator();
    QMenu other;
    QAction *elsewhere = other.addAction("x");
    fillMenuIcons(&dark);
    fillMenuIcons(&other);
    EXPECT_FALSE(plain->icon().isNull());
    EXPECT_TRUE(separator->icon().isNull());
    EXPECT_TRUE(elsewhere->icon().isNull());
    const QImage image = blankIcon().pixmap(16, 16).toImage();
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(image.pixel(8, 8)), 0);
    // Passes as long as a null action does not crash.
    setActionCheckIcon(nullptr, true);
}

TEST(WidgetHelpers, InsertTextSelectedSelectsInsertionWithoutUndoStep)
{
    QPlainTextEdit edit;
    edit.setPlainText("hello world");
    QTextCursor cursor = edit.textCursor();
    // Positions 6 to 11 cover "world", which the insertion replaces.
    cursor.setPosition(6);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    insertTextSelected(cursor, "there");
    EXPECT_EQ(edit.toPlainText(), "hello there");
    EXPECT_EQ(cursor.selectedText(), "there");
    // setPlainText leaves an empty undo history, so a step found here would come from the
    // insertion. Undo must also be switched on again afterwards.
    EXPECT_FALSE(edit.document()->isUndoAvailable());
    EXPECT_TRUE(edit.document()->isUndoRedoEnabled());
}
