/*
 * Checks that SDToolDialog writes a signed FIRMWARE.PKG to a card and formats cards, and
 * separately how listRemovableDriveRoots picks drives. The fixture keeps a folder with a
 * Devicelist.xml, and each dialog is given that folder and its list of drives. A drive is either a
 * FAT image, filled and read back with the mtools programs, or a plain folder acting as a mounted
 * card. Clicks go through messages(), which answers the modal boxes and returns their texts, so
 * that a test can compare the texts and then the card's content.
 */
#include "FirmwareTestKey.h"

#include <online/maintenance/FirmwarePkgVerifier.h>
#include <online/maintenance/RemovableDrives.h>
#include <online/maintenance/SDToolDialog.h>

#include <foundation/files/tests/FileFaults.h>
#include <frames/tests/ModalAnswerer.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds on the signing key fixture, because a package can be written only while a signing key
// file is set.
class SDToolDialogTest : public FirmwareKeyTest
{
protected:
    void SetUp() override
    {
        FirmwareKeyTest::SetUp();
        // The one model has Module_id 0x0110, which comes back as product_id 0x00000110 once a
        // package is written.
        writeDeviceList("<Devicelist><Family DeviceKind=\"PLC\" Family=\"QV100\">"
                        "<Device name=\"QV110\" Module_id=\"0x0110\"/></Family></Devicelist>");
    }

    void writeDeviceList(const QByteArray &xml)
    {
        QFile file(folder.filePath(QStringLiteral("Devicelist.xml")));
        // A failed ASSERT leaves this helper only, not the calling test. The file closes on
        // return, so the text is on disk before a dialog reads it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(xml) == xml.size());
    }
    // Returns the tool's standard output, or "failed: " and its error text if it does not start,
    // runs over 60 seconds or exits non-zero. A failure thus shows up as a mismatch wherever the
    // output is compared.
    static QByteArray mtools(const QString &program, const QStringList &arguments, const QByteArray &input = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MTOOLS_SKIP_CHECK"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        process.write(input);
        // Signals end of input once the queued bytes are written; a tool that reads its input
        // would otherwise keep waiting.
        process.closeWriteChannel();
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return "failed: " + process.readAllStandardError();
        return process.readAllStandardOutput();
    }
    // A 1.44 MB FAT image standing in for a card.
    QString cardImage()
    {
        const QString image = folder.filePath(QStringLiteral("card.img"));
        QFile::remove(image);
        // EXPECT is used because ASSERT returns without a value and cannot compile in a function
        // that returns one.
        EXPECT_EQ(mtools(QStringLiteral("mformat"), {QStringLiteral("-C"), QStringLiteral("-f"), QStringLiteral("1440"),
                                                     QStringLiteral("-i"), image, QStringLiteral("::")}),
                  QByteArray());
        return image;
    }
    // For a name that is not on the card the result starts with "failed", which the format test
    // uses to show that a file is gone.
    static QByteArray cardFile(const QString &image, const QString &name)
    {
        return mtools(QStringLiteral("mtype"), {QStringLiteral("-i"), image, QStringLiteral("::") + name});
    }
    static void putCardFile(const QString &image, const QString &name, const QByteArray &data)
    {
        // The staging copy lies in the key's folder, since a static helper cannot reach the
        // fixture's own folder member.
        const QString staged = key->path(QStringLiteral("staged.bin"));
        QFile file(staged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size());
        // Closed so that the buffered bytes are on disk when mcopy opens the file by its path.
        file.close();
        ASSERT_EQ(mtools(QStringLiteral("mcopy"), {QStringLiteral("-o"), QStringLiteral("-i"), image, staged,
                                                   QStringLiteral("::") + name}),
                  QByteArray());
    }
    static void click(SDToolDialog &dialog, const char *button)
    {
        dialog.findChild<QPushButton *>(QLatin1String(button))->click();
    }
    // The message boxes of `action`, each answered with `answer` (a button text), once `expected` came.
    static QStringList messages(const std::function<void()> &action, const QString &answer = QString(),
                                int expected = 1)
    {
        // The mnemonic mark is removed before comparing, so "&Yes" matches "Yes". With an empty
        // answer or no matching button the dialog is rejected, because a box left open would hold
        // up the test.
        ModalAnswerer answerer([answer](QWidget *modal) {
            for (QPushButton *button : modal->findChildren<QPushButton *>()) {
                if (!answer.isEmpty() && button->text().remove(QLatin1Char('&')) == answer)
                    return button->click();
            }
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        });
        action();
        // A box may appear after the action has returned, so events are processed for up to 10
        // seconds until enough have come. With expected 0 the condition holds at once and there is
        // no wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return answerer.texts.size() >= expected; }, 10000))
            << "message boxes expected: " << expected << ", shown: " << answerer.texts.join(" // ").toStdString();
        return answerer.texts;
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(SDToolDialogTest, ModelsComeFromThePlcGroupsOfTheDeviceList)
{
    // In the last case "0x10", "020" and " 16 " are 16 in hexadecimal, octal and decimal, so all
    // three show as 0x00000010. The ids "abc" and "0" and the device without a name give no entry.
    // The spaces in " Q   V " shrink to one, and a family without a name leaves just "F".
    const struct {
        QByteArray xml;
        QStringList entries;
        // False when the single entry explains why there is no model to choose.
        bool enabled;
    } cases[] = {
        {QByteArray(), {QStringLiteral("Devicelist.xml not found")}, false},
        {"<Devicelist><Family>", {QStringLiteral("Invalid Devicelist.xml")}, false},
        {"<Devicelist><Family DeviceKind=\"HMI\" Family=\"QH700\"><Device name=\"QH707\" Module_id=\"0x707\"/></Family>"
         "<Family DeviceKind=\" hmi \"><Device name=\"P\" Module_id=\"5\"/></Family></Devicelist>",
         {QStringLiteral("No PLC model found in Devicelist.xml")},
         false},
        {"<Devicelist><Family DeviceKind=\"PLC\" Family=\" Q   V \"><Device name=\"A\" Module_id=\"0x10\"/>"
         "<Device name=\"B\" Module_id=\"020\"/><Device name=\" C \" Module_id=\" 16 \"/>"
         "<Device name=\"D\" Module_id=\"abc\"/><Device name=\"E\" Module_id=\"0\"/><Device Module_id=\"3\"/></Family>"
         "<Family DeviceKind=\"PLC\"><Device name=\"F\" Module_id=\"0xABCDEF12\"/></Family></Devicelist>",
         {QStringLiteral("Q V / A (ID:0x00000010)"), QStringLiteral("Q V / B (ID:0x00000010)"),
          QStringLiteral("Q V / C (ID:0x00000010)"), QStringLiteral("F (ID:0xABCDEF12)")},
         true},
    };
    for (const auto &c : cases) {
        // An empty xml stands for an absent file, so the list written by SetUp has to be deleted.
        if (c.xml.isEmpty())
            QFile::remove(folder.filePath(QStringLiteral("Devicelist.xml")));
        else
            writeDeviceList(c.xml);
        // A drive is supplied, so the complaint on Write can only be about the model.
        SDToolDialog dialog(nullptr, folder.path(), {folder.path()});
        auto *models = dialog.findChild<QComboBox *>(QStringLiteral("comboBox_plcModel"));
        QStringList entries;
        for (int i = 0; i < models->count(); ++i)
            entries.append(models->itemText(i));
        EXPECT_EQ(entries, c.entries) << c.xml.constData();
        EXPECT_EQ(models->isEnabled(), c.enabled) << c.xml.constData();
        if (!c.enabled) {
            EXPECT_EQ(messages([&] { click(dialog, "pushButton"); }),
                      QStringList{QStringLiteral("Write SD|Please select a valid PLC model first.")});
        }
    }
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("FIRMWARE.PKG"))));
}

TEST_F(SDToolDialogTest, WithoutADriveOrOptionsNothingIsWritten)
{
    SDToolDialog noDrive(nullptr, folder.path(), {});
    // The device list is valid here, so the lack of a drive is what stops both buttons.
    EXPECT_EQ(messages([&] { click(noDrive, "pushButton"); }),
              QStringList{QStringLiteral("Write SD|Please select a SD drive first.")});
    EXPECT_EQ(messages([&] { click(noDrive, "pushButton_format"); }),
              QStringList{QStringLiteral("Format SD|Please select a SD drive first.")});

    SDToolDialog dialog(nullptr, folder.path(), {folder.path() + QLatin1Char('/')});
    dialog.findChild<QGroupBox *>(QStringLiteral("groupBox"))->setChecked(false);
    EXPECT_EQ(messages([&] { click(dialog, "pushButton"); }),
              QStringList{QStringLiteral("Write SD|Please enable factory reset option first.")});
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("FIRMWARE.PKG"))));

    // Close writes nothing either: it rejects the dialog.
    dialog.show();
    EXPECT_TRUE(messages([&] { click(dialog, "pushButton_2"); }, QString(), 0).isEmpty());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("FIRMWARE.PKG"))));
}

TEST_F(SDToolDialogTest, ThePackageReplacesTheOneOnTheCard)
{
    const QString image = cardImage();
    // The old package has 1000 bytes and the new one 256, so any remainder of the old would show
    // in the size.
    putCardFile(image, QStringLiteral("FIRMWARE.PKG"), QByteArray(1000, 'x'));
    SDToolDialog dialog(nullptr, folder.path(), {image});
    // Both boxes are set explicitly, so the three bytes compared at offset 133 do not hang on the
    // dialog's defaults.
    dialog.findChild<QCheckBox *>(QStringLiteral("checkBox"))->setChecked(true);
    dialog.findChild<QCheckBox *>(QStringLiteral("checkBox_retain_network"))->setChecked(false);
    EXPECT_EQ(messages([&] { click(dialog, "pushButton"); }),
              QStringList{QStringLiteral("Write SD|FIRMWARE.PKG (product_id=0x00000110) has been written to SD card.\n"
                                         "Insert the card and power-cycle the PLC to apply factory reset.")});
    const QByteArray written = cardFile(image, QStringLiteral("FIRMWARE.PKG"));
    // If the card could not be read, the text printed here is the tool's error message.
    ASSERT_EQ(written.size(), 256) << written.left(200).constData();
    FirmwarePackageInfo info;
    EXPECT_TRUE(FirmwarePkgVerifier::verifyPackage(written, &info));
    EXPECT_EQ(info.productId, 0x110u);
    EXPECT_EQ(written.mid(133, 3), QByteArray::fromHex("010001"));

    // A mounted card is a folder.
    QDir(folder.path()).mkdir(QStringLiteral("mounted"));
    QFile old(folder.filePath(QStringLiteral("mounted/FIRMWARE.PKG")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write(QByteArray(1000, 'x')) == 1000);
    old.close();
    SDToolDialog mounted(nullptr, folder.path(), {folder.filePath(QStringLiteral("mounted")) + QLatin1Char('/')});
    EXPECT_EQ(messages([&] { click(mounted, "pushButton"); }).size(), 1);
    EXPECT_EQ(QFileInfo(old.fileName()).size(), 256);

    // A card that fills up keeps the package it had.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray previous = old.readAll();
    old.close();
    QStringList full;
    {
        // The limit of 64 is below the 256 bytes of a package, so the write cannot complete. The
        // block lifts the limit before the checks that follow.
        FileSizeLimit limit(64);
        full = messages([&] { click(mounted, "pushButton"); });
    }
    EXPECT_EQ(full, QStringList{QStringLiteral("Write SD|Failed to write full data to SD card.")});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), previous);
    old.close();
    // Hidden entries are listed too, so a leftover temporary file would show even under a dot
    // name.
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("mounted"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("FIRMWARE.PKG")});

    // Without the signing key the card keeps what it had.
    FirmwareTestKey::setSigningKeyFile(QString());
    // Done last, since the writes above need the key.
    const QStringList failed = messages([&] { click(dialog, "pushButton"); });
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().startsWith(QStringLiteral("Write SD|No firmware signing key file is set")));
    EXPECT_EQ(cardFile(image, QStringLiteral("FIRMWARE.PKG")), written);
}

TEST_F(SDToolDialogTest, FormattingAsksFirstAndErasesOnlyTheChosenCard)
{
    const QString image = cardImage();
    putCardFile(image, QStringLiteral("KEEP.TXT"), "kept");
    SDToolDialog dialog(nullptr, folder.path(), {image});
    EXPECT_EQ(messages([&] { click(dialog, "pushButton_format"); }, QStringLiteral("No")),
              QStringList{QStringLiteral("Warning|All data on \"%1\" will be ERASED.\nDo you really want to format it "
                                         "to FAT file system?")
                              .arg(image)});
    EXPECT_EQ(cardFile(image, QStringLiteral("KEEP.TXT")), QByteArray("kept"));

    // Two boxes are expected, the question and then the result, so the call waits until formatting
    // has ended.
    const QStringList answered = messages([&] { click(dialog, "pushButton_format"); }, QStringLiteral("Yes"), 2);
    ASSERT_EQ(answered.size(), 2);
    EXPECT_EQ(answered.last(), QStringLiteral("Format SD|Format completed successfully."));
    EXPECT_TRUE(cardFile(image, QStringLiteral("KEEP.TXT")).startsWith("failed"));
    // A failing mdir would return text, so an empty result shows that the card is readable as FAT
    // as well as empty.
    EXPECT_EQ(mtools(QStringLiteral("mdir"), {QStringLiteral("-b"), QStringLiteral("-i"), image, QStringLiteral("::")}),
              QByteArray());

    // A target the tool refuses shows its own words.
    SDToolDialog folderCard(nullptr, folder.path(), {folder.path() + QLatin1Char('/')});
    const QStringList refused = messages([&] { click(folderCard, "pushButton_format"); }, QStringLiteral("Yes"), 2);
    ASSERT_EQ(refused.size(), 2);
    EXPECT_TRUE(refused.last().startsWith(QStringLiteral("Format SD|Format failed:\n"))) << refused.last().toStdString();
}

TEST(RemovableDrives, RemovableDisksWithACardGiveTheirMountFolderOrDevice)
{
    // A made-up block folder and mounts table replace the machine's own, so the result does not
    // depend on its disks.
    QTemporaryDir sys;
    auto put = [&](const QString &path, const QByteArray &text) {
        QDir().mkpath(QFileInfo(sys.filePath(path)).path());
        QFile file(sys.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    };
    // sda is not removable and stays out, although the table has it mounted.
    put(QStringLiteral("block/sda/removable"), "0\n");
    put(QStringLiteral("block/sda/size"), "1000\n");
    put(QStringLiteral("block/sdb/removable"), "1\n");
    put(QStringLiteral("block/sdb/size"), "1000\n");
    // sdb1 is mounted and gives its folder; sdb2 is not and gives its device path.
    put(QStringLiteral("block/sdb/sdb1/partition"), "1\n");
    put(QStringLiteral("block/sdb/sdb2/partition"), "2\n");
    // A subfolder without a partition file must not be taken for a partition.
    put(QStringLiteral("block/sdb/queue/rotational"), "0\n");
    // Removable but of size 0, which is a reader without a card, so sdc is left out.
    put(QStringLiteral("block/sdc/removable"), "1\n");
    put(QStringLiteral("block/sdc/size"), "0\n");
    // With a card but no partitions, the whole disk is offered as /dev/sdd.
    put(QStringLiteral("block/sdd/removable"), "1\n");
    put(QStringLiteral("block/sdd/size"), "64\n");
    // Mount tables write a space as the octal escape \040, so the folder must come back as
    // "/media/u/MY CARD/", with a slash added at its end.
    put(QStringLiteral("mounts"), "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /media/u/MY\\040CARD vfat rw 0 0\n");
    EXPECT_EQ(listRemovableDriveRoots(sys.filePath(QStringLiteral("block")), sys.filePath(QStringLiteral("mounts"))),
              (QStringList{QStringLiteral("/media/u/MY CARD/"), QStringLiteral("/dev/sdb2"), QStringLiteral("/dev/sdd")}));
}
