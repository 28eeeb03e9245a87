#include <online/maintenance/DiagnosisDialog.h>

#include <app/Global.h>
#include <app/PathHelpers.h>
#include <foundation/files/tests/FileFaults.h>
#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/Screenshot.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/tests/SimulatorInstall.h>
#include <plcmodel/PlcHostServices.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class DiagnosisDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The default follows the system's language; these tests read the English lists.
        language = Global::instance()->params.item("LANGUAGE");
        savedLanguage = language->value;
        language->value = 0;
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(temp.path());
        plc = project->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    }
    void TearDown() override
    {
        project.reset();
        PlcHostServices::reset();
        language->value = savedLanguage;
    }
    static QStringList rows(QTableWidget *table)
    {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < 4; ++column)
                cells.append(table->item(row, column) ? table->item(row, column)->text() : QString());
            texts.append(cells.join(QLatin1Char('|')));
        }
        return texts;
    }

    static bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000)
    {
        for (int waited = 0; !done() && waited < timeoutMs; waited += 20)
            QTest::qWait(20);
        return done();
    }

    GlobalParamItem *language = nullptr;
    QVariant savedLanguage;
    QTemporaryDir temp;
    std::unique_ptr<ProjectMag> project;
    PLC_Project *plc = nullptr;
};

// A family of its own in the installed device lists, removed afterwards.
struct TestFamily
{
    explicit TestFamily(const QByteArray &errorCodes)
        : name(QStringLiteral("DiagTest%1").arg(QCoreApplication::applicationPid()))
        , folder(deviceListDir() + QLatin1Char('/') + name)
    {
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/ErrorCode.xml"));
        if (file.open(QIODevice::WriteOnly))
            file.write(errorCodes);
    }
    ~TestFamily() { QDir(folder).removeRecursively(); }
    QString name;
    QString folder;
};

} // namespace

TEST_F(DiagnosisDialogTest, EventsNewestFirstWithTheTextsOfTheFamilysDocument)
{
    DiagnosisDialog dialog(project.get());
    auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    dialog.showDiagnosis("26/12/18 10-00-00:6706: Operation_Error\n"
                         "only:two\n"
                         "\n"
                         "26/12/19 08-30-15:6705:Operation_Error:extra:fields\n"
                         "26/12/17 23-59-59: 6706:Operation_Error\n"
                         "26/12/19 09-00-00:39475:Hardware_Error\n");
    EXPECT_EQ(rows(table), (QStringList{
                               QStringLiteral("26/12/19 09-00-00|39475|Hardware_Error|Configuration does not match the program"),
                               QStringLiteral("26/12/19 08-30-15|6705|Operation_Error|Division by zero"),
                               QStringLiteral("26/12/18 10-00-00|6706|Operation_Error|Operand out of range"),
                               QStringLiteral("26/12/17 23-59-59| 6706|Operation_Error|"),
                           }));
    table->itemClicked(table->item(1, 2));
    EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_ID"))->text(), QStringLiteral("ID: 6705"));
    EXPECT_TRUE(dialog.findChild<QTextBrowser *>(QStringLiteral("textBrowser"))->toPlainText().startsWith(
        QStringLiteral("A division or modulo instruction")));
    table->itemClicked(table->item(3, 0));
    EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_ID"))->text(), QStringLiteral("ID:  6706"));
    EXPECT_TRUE(dialog.findChild<QTextBrowser *>(QStringLiteral("textBrowser"))->toPlainText().isEmpty());

    // A failed read says so; an empty table exports its header only.
    {
        ModalAnswerer answerer;
        dialog.onDiagnosisResult(7);
        EXPECT_EQ(answerer.texts, QStringList{QStringLiteral(
                                      "Diagnostics|Failed to read diagnostics because communication with the PLC failed.")});
    }
    dialog.showDiagnosis("");
    const QString exported = temp.filePath(QStringLiteral("log.txt"));
    ModalAnswerer save(saveAs(exported));
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonExport"))->click();
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Date\tCode\tType\tInfo\n"));
    file.close();

    // A full disk says so and keeps the last export.
    {
        FileSizeLimit full(8);
        dialog.findChild<QPushButton *>(QStringLiteral("pushButtonExport"))->click();
    }
    EXPECT_EQ(save.texts, QStringList{QStringLiteral("Diagnostics|The diagnosis could not be exported to %1: File too large")
                                          .arg(QDir::toNativeSeparators(exported))});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Date\tCode\tType\tInfo\n"));
}

TEST_F(DiagnosisDialogTest, ASimulatedPlcIsNotReadOnline)
{
    plc->online = true;
    plc->simulating = true;
    DiagnosisDialog dialog(project.get());
    auto *online = dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxOnline"));
    ModalAnswerer answerer;
    online->setChecked(true);
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonRefresh"))->click();
    QTest::qWait(200);
    EXPECT_FALSE(online->isChecked());
    EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("Diagnostics|Diagnostics online is not available while the "
                                                         "PLC is in simulation. Disconnect simulation first.")})
        << "one notice for both refusals";
    plc->online = false;
    plc->simulating = false;
}

TEST_F(DiagnosisDialogTest, TheFirstMatchingElementWinsAndAFamilyWithoutDocumentShowsNoInfo)
{
    TestFamily family("<ErrorCode>"
                      "<Operation_Error Id=\"5\" Info=\"first\"><Help>first help</Help></Operation_Error>"
                      "<Operation_Error Id=\"5\" Info=\"second\"><Help>second help</Help></Operation_Error>"
                      "<Other><Operation_Error Id=\"6\" Info=\"nested\"/></Other>"
                      "</ErrorCode>");
    // Families only the error-code lookup sees.
    project->addPlc(QStringLiteral("PLC_1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110)->family = family.name;
    project->addPlc(QStringLiteral("PLC_2"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110)->family =
        QStringLiteral("NoSuchFamily");
    DiagnosisDialog dialog(project.get());
    auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    auto *plcs = dialog.findChild<QComboBox *>(QStringLiteral("comboBox_PLC"));
    const QByteArray log = "26/12/19 08-00-00:5: Operation_Error\n26/12/19 07-00-00:6:Operation_Error\n";

    plcs->setCurrentIndex(1);
    dialog.showDiagnosis(log);
    EXPECT_EQ(rows(table), (QStringList{QStringLiteral("26/12/19 08-00-00|5|Operation_Error|first"),
                                        QStringLiteral("26/12/19 07-00-00|6|Operation_Error|nested")}));
    table->itemClicked(table->item(0, 3));
    EXPECT_EQ(dialog.findChild<QTextBrowser *>(QStringLiteral("textBrowser"))->toPlainText(), QStringLiteral("first help"));

    plcs->setCurrentIndex(2);
    dialog.showDiagnosis(log);
    EXPECT_EQ(rows(table), (QStringList{QStringLiteral("26/12/19 08-00-00|5|Operation_Error|"),
                                        QStringLiteral("26/12/19 07-00-00|6|Operation_Error|")}));
}

// The log files "PLCLOG" and "PLCLOG1" stored in a simulated PLC, read once
// through a link of the dialog's own and, while online, on the thread of the
// PLC's link; a PLC change during a read drops what that read brings.
TEST_F(DiagnosisDialogTest, ReadsTheLogOfASimulatedPlcOnEachPath)
{
    TestSimulator simulator(QUORVANTIS_SIM_PROGRAM);
    ASSERT_TRUE(simulator.startAndWait());
    const int port = simulator.manager.acquireInstancePort(QStringLiteral("PLC_0"), QStringLiteral("QV110"));
    const int emptyPort = simulator.manager.acquireInstancePort(QStringLiteral("PLC_1"), QStringLiteral("QV110"));
    ASSERT_GT(port, 0);
    ASSERT_GT(emptyPort, 0);
    {
        PLCEthConnect writer(QStringLiteral("127.0.0.1"), port);
        ASSERT_TRUE(writer.open());
        const QByteArray zeros(16, '\0');
        ASSERT_EQ(writer.downloadFile(QStringLiteral("PLCLOG"),
                                      "26/12/18 10-00-00:6706: Operation_Error\n26/12/19 09-00-00:39475: Hardware_Error\n",
                                      false, false, zeros), 0);
        ASSERT_EQ(writer.downloadFile(QStringLiteral("PLCLOG1"), "26/12/19 08-30-15:6705: Operation_Error\n", false,
                                      false, zeros), 0);
        writer.close();
    }
    PLC_Project *other = project->addPlc(QStringLiteral("PLC_1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    plc->link = new PLCEthConnect(QStringLiteral("127.0.0.1"), port);
    other->link = new PLCEthConnect(QStringLiteral("127.0.0.1"), emptyPort);
    const QStringList expected{
        QStringLiteral("26/12/19 09-00-00|39475|Hardware_Error|Configuration does not match the program"),
        QStringLiteral("26/12/19 08-30-15|6705|Operation_Error|Division by zero"),
        QStringLiteral("26/12/18 10-00-00|6706|Operation_Error|Operand out of range"),
    };

    ModalAnswerer answerer;
    {
        DiagnosisDialog dialog(project.get());
        auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        auto *plcs = dialog.findChild<QComboBox *>(QStringLiteral("comboBox_PLC"));
        auto *refresh = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonRefresh"));

        // A read started for PLC_0 and overtaken by PLC_1's (which finds no log).
        dialog.setDevicePort(quint16(port));
        refresh->click();
        EXPECT_FALSE(refresh->isEnabled());
        plcs->setCurrentIndex(1);
        EXPECT_TRUE(refresh->isEnabled());
        dialog.setDevicePort(quint16(emptyPort));
        refresh->click();
        ASSERT_TRUE(waitFor([refresh] { return refresh->isEnabled(); }));
        EXPECT_EQ(table->rowCount(), 0);
        EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join(QLatin1Char('\n')).toStdString();

        // Idle: a temporary link to the PLC's address.
        dialog.setDevicePort(quint16(port));
        plcs->setCurrentIndex(0);
        refresh->click();
        ASSERT_TRUE(waitFor([refresh] { return refresh->isEnabled(); }));
        EXPECT_EQ(rows(table), expected);
        EXPECT_TRUE(plcs->isEnabled());
        table->itemClicked(table->item(1, 0));
        saveScreenshot(&dialog, QStringLiteral("screenshots"), QStringLiteral("diagnosis"));
    }
    {
        // Online with the link on its own thread: the read runs there.
        QThread linkThread;
        linkThread.start();
        plc->link->moveSocketsToThread(&linkThread);
        plc->online = true;
        DiagnosisDialog dialog(project.get());
        dialog.setDevicePort(1);  // a temporary link would fail
        auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        auto *refresh = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonRefresh"));
        refresh->click();
        ASSERT_TRUE(waitFor([refresh] { return refresh->isEnabled(); }));
        EXPECT_EQ(rows(table), expected);
        PLCConnect *link = plc->link;
        QMetaObject::invokeMethod(link, [link] { link->moveSocketsToThread(qApp->thread()); },
                                  Qt::BlockingQueuedConnection);
        linkThread.quit();
        linkThread.wait();
        plc->online = false;
    }
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join(QLatin1Char('\n')).toStdString();

    // A failed read on a temporary link says so.
    {
        DiagnosisDialog dialog(project.get());
        dialog.setDevicePort(freePort());
        dialog.findChild<QPushButton *>(QStringLiteral("pushButtonRefresh"))->click();
        ASSERT_TRUE(waitFor([&answerer] { return !answerer.texts.isEmpty(); }));
        EXPECT_EQ(answerer.texts, QStringList{QStringLiteral(
                                      "Diagnostics|Failed to read diagnostics because communication with the PLC failed.")});
    }
    simulator.manager.releaseInstance(QStringLiteral("PLC_0"));
    simulator.manager.releaseInstance(QStringLiteral("PLC_1"));
    simulator.manager.shutdown();
}

TEST_F(DiagnosisDialogTest, TheChineseDeviceListsGiveChineseTexts)
{
    language->value = 1;
    DiagnosisDialog dialog(project.get());
    dialog.showDiagnosis("26/12/19 08-00-00:6705: Operation_Error\n26/12/19 07-00-00:32773: Hardware_Error\n");
    EXPECT_EQ(rows(dialog.findChild<QTableWidget *>(QStringLiteral("tableWidget"))),
              (QStringList{QString::fromUtf8("26/12/19 08-00-00|6705|Operation_Error|除数为零"),
                           QString::fromUtf8("26/12/19 07-00-00|32773|Hardware_Error|硬件故障（致命）")}));
}
