#include <online/maintenance/AccessProtectionDialog.h>
#include <online/maintenance/MaintenanceDialogs.h>

#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/Screenshot.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/tests/SimulatorInstall.h>
#include <plcmodel/PlcHostServices.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

namespace {

QByteArray md5(const char *text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5);
}

const QByteArray kZeros(16, '\0');

class AccessProtectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(temp.path());
        plc = project->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        other = project->addPlc(QStringLiteral("PLC_1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    }
    void TearDown() override
    {
        project.reset();
        PlcHostServices::reset();
    }

    QTemporaryDir temp;
    std::unique_ptr<ProjectMag> project;
    PLC_Project *plc = nullptr;
    PLC_Project *other = nullptr;
};

template <typename T>
T *child(QWidget &dialog, const char *name)
{
    return dialog.findChild<T *>(QLatin1String(name));
}

// The button that sits beside `field` in its row of the form.
QPushButton *buttonBeside(QLayout *layout, const QWidget *field)
{
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        QLayout *inner = item->layout() ? item->layout() : item->widget() ? item->widget()->layout() : nullptr;
        if (!inner)
            continue;
        if (inner->count() == 2 && inner->itemAt(0)->widget() == field)
            return qobject_cast<QPushButton *>(inner->itemAt(1)->widget());
        if (QPushButton *found = buttonBeside(inner, field))
            return found;
    }
    return nullptr;
}

QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}

} // namespace

TEST_F(AccessProtectionTest, LevelsFieldsAndTheRecordTheyMake)
{
    plc->readPasswordCache = md5("old read");
    plc->writePasswordCache = md5("old write");
    const struct {
        const char *what;
        int level;
        const char *read;
        const char *write;
        bool useWriteAsControl;
        const char *control;
        bool firstOperation;
        QByteArray controlSlot, writeSlot, readSlot;
        quint32 flags;
    } cases[] = {
        {"no protection keeps the remembered digests", 0, "", "", true, "", false, kZeros, md5("old write"),
         md5("old read"), 0},
        {"read-only: the write field is cleared", 1, "r", "", true, "", false, kZeros, md5("old write"), md5("r"), 1},
        {"write-only, no operation ticked", 2, "", "w", false, "c", false, kZeros, md5("w"), md5("old read"), 2},
        {"write-only with Run/Stop: the write password controls", 2, "", "w", true, "", true, md5("w"), md5("w"),
         md5("old read"), 2 | 4},
        {"own control password", 2, "", "w", false, "c", true, md5("c"), md5("w"), md5("old read"), 2 | 4},
        {"read/write: one password", 3, "rw", "", true, "", false, kZeros, md5("rw"), md5("rw"), 3},
        {"read and write: two passwords", 4, "a", "b", true, "", false, kZeros, md5("b"), md5("a"), 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AccessProtectionDialog dialog(plc);
        child<QComboBox>(dialog, "levelSelector")->setCurrentIndex(c.level);
        auto *write = child<QLineEdit>(dialog, "writeEdit");
        child<QLineEdit>(dialog, "readEdit")->setText(QLatin1String(c.read));
        if (write->isEnabled() && !write->isReadOnly())
            write->setText(QLatin1String(c.write));
        child<QCheckBox>(dialog, "useWriteAsControl")->setChecked(c.useWriteAsControl);
        if (child<QLineEdit>(dialog, "controlEdit")->isEnabled())
            child<QLineEdit>(dialog, "controlEdit")->setText(QLatin1String(c.control));
        QList<QCheckBox *> boxes = dialog.findChildren<QCheckBox *>();
        if (c.firstOperation)
            boxes.first()->setChecked(true);
        EXPECT_EQ(boxes.first()->isEnabled(), c.level >= 2);
        const QByteArray record = dialog.record();
        ASSERT_EQ(record.size(), 52);
        EXPECT_EQ(record.mid(0, 16), c.controlSlot);
        EXPECT_EQ(record.mid(16, 16), c.writeSlot);
        EXPECT_EQ(record.mid(32, 16), c.readSlot);
        EXPECT_EQ(qFromLittleEndian<quint32>(record.constData() + 48), c.flags);
    }
}

TEST_F(AccessProtectionTest, EyeButtonsShowTheirFieldOnlyWhileHeld)
{
    AccessProtectionDialog dialog(plc);
    child<QComboBox>(dialog, "levelSelector")->setCurrentIndex(4);
    child<QCheckBox>(dialog, "useWriteAsControl")->setChecked(false);
    const QImage locked = iconImage(QIcon(QStringLiteral(":/ambrel/images/lock.png")));
    const QImage unlocked = iconImage(QIcon(QStringLiteral(":/ambrel/images/unlock.png")));
    ASSERT_FALSE(locked.isNull() || locked == unlocked);
    const struct {
        const char *field;
        bool swapsIcon;
    } cases[] = {{"readEdit", true}, {"writeEdit", false}, {"controlEdit", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        auto *field = child<QLineEdit>(dialog, c.field);
        QPushButton *eye = buttonBeside(dialog.layout(), field);
        ASSERT_NE(eye, nullptr);
        ASSERT_TRUE(eye->isEnabled());
        QTest::mousePress(eye, Qt::LeftButton);
        EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(iconImage(eye->icon()), c.swapsIcon ? locked : unlocked);
        QTest::mouseRelease(eye, Qt::LeftButton);
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        EXPECT_EQ(iconImage(eye->icon()), unlocked);
    }
}

TEST_F(AccessProtectionTest, ModifyProtectsTheSimulatedPlcAndRemembersForThisRunOnly)
{
    TestSimulator simulator(QUORVANTIS_SIM_PROGRAM);
    ASSERT_TRUE(simulator.startAndWait());
    const int port = simulator.manager.acquireInstancePort(QStringLiteral("PLC_0"), QStringLiteral("QV110"));
    ASSERT_GT(port, 0);
    plc->link = new PLCEthConnect(QStringLiteral("127.0.0.1"), port);
    ModalAnswerer answerer;
    {
        AccessProtectionDialog dialog(plc);
        child<QComboBox>(dialog, "levelSelector")->setCurrentIndex(4);
        child<QLineEdit>(dialog, "readEdit")->setText(QStringLiteral("secret"));
        child<QLineEdit>(dialog, "writeEdit")->setText(QStringLiteral("secret"));
        child<QPushButton>(dialog, "modifyButton")->click();
        EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("Success|Modification successful.")});
    }
    EXPECT_EQ(plc->accessLevel, 3);
    EXPECT_EQ(plc->writePasswordCache, md5("secret"));
    {
        AccessProtectionDialog reopened(plc);
        EXPECT_EQ(child<QComboBox>(reopened, "levelSelector")->currentText(), QStringLiteral("Read/Write protection"));
        saveScreenshot(&reopened, QStringLiteral("screenshots"), QStringLiteral("access-protection"));
        // Switching the PLC loads the other one's settings.
        child<QComboBox>(reopened, "plcSelector")->setCurrentIndex(1);
        EXPECT_EQ(child<QComboBox>(reopened, "levelSelector")->currentIndex(), 0);
    }

    PLCEthConnect link(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(link.open());
    EXPECT_NE(link.downloadFile(QStringLiteral("0:/NOTE.TXT"), "note", true, false, kZeros), 0);
    EXPECT_EQ(link.downloadFile(QStringLiteral("0:/NOTE.TXT"), "note", true, false, md5("secret")), 0);
    link.close();

    // Without "remember" a successful change forgets every digest of this run.
    {
        AccessProtectionDialog dialog(plc);
        child<QComboBox>(dialog, "levelSelector")->setCurrentIndex(0);
        child<QCheckBox>(dialog, "remember")->setChecked(false);
        child<QPushButton>(dialog, "modifyButton")->click();
    }
    EXPECT_EQ(answerer.texts.last(), QStringLiteral("Success|Modification successful."));
    EXPECT_TRUE(plc->readPasswordCache.isEmpty() && plc->writePasswordCache.isEmpty()
                && plc->controlPasswordCache.isEmpty());
    EXPECT_EQ(plc->accessLevel, 0);
    simulator.manager.releaseInstance(QStringLiteral("PLC_0"));
    simulator.manager.shutdown();
}

TEST_F(AccessProtectionTest, ThePlcMenuEntryOpensTheDialogWhileOffline)
{
    installMaintenanceDialogs();
    QStringList titles;
    ModalAnswerer answerer([&titles](QWidget *modal) {
        titles.append(modal->windowTitle());
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    });
    plc->onPLCAccessProtection();
    EXPECT_EQ(titles, QStringList{QStringLiteral("Access protection (device level)")});
    plc->online = true;
    plc->onPLCAccessProtection();
    EXPECT_EQ(titles.size(), 1) << "not while online";
    plc->online = false;
    uninstallMaintenanceDialogs();
}
