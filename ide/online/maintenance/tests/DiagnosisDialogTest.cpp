#include <online/maintenance/DiagnosisDialog.h>

#include <frames/tests/ModalAnswerer.h>
#include <plcmodel/PlcHostServices.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <memory>

namespace {

class DiagnosisDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(temp.path());
        plc = project->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    }
    void TearDown() override
    {
        project.reset();
        PlcHostServices::reset();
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

    QTemporaryDir temp;
    std::unique_ptr<ProjectMag> project;
    PLC_Project *plc = nullptr;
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
    ModalAnswerer save([&exported](QWidget *modal) {
        if (auto *files = qobject_cast<QFileDialog *>(modal)) {
            acceptFile(files, exported);
        }
    });
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonExport"))->click();
    QFile file(exported);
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
