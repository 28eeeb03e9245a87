// Two PLCs of one project share a value through the simulated PLCs' peer
// runtime: PLC_0 counts D10 up every scan, PLC_1 reads PLC_0::D10 into D20.
// Both are built, started with "Start simulation" on the real QuorvantisSIM
// and watched through the monitor; then SYNC and a new root key are set in
// the settings dialog the project tree opens.
#include <hardware/peerexchange/PeerExchangeSettingsDialog.h>

#include <foundation/widgets/ModernMessageBox.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>
#include <project/ProjectTree.h>
#include <project/tests/OnlineTestSupport.h>
#include <project/tests/ProjectFixture.h>

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <PrintQt.h>

namespace {

namespace K = PLC_TypeKind;

// 0xFFFF stands for "not read since": the simulated words stay far below it.
constexpr int kUnread = 0xFFFF;

void markUnread(const PLC_VAR_PTR &var)
{
    var->setValueBytes(QByteArray(2, char(0xff)));
}

// The word as the monitor last read it; -1 before the first reading.
int word(const PLC_VAR_PTR &var)
{
    const QByteArray b = var->valueBytes();
    const int value = b.size() < 2 ? kUnread : int(quint16(quint8(b.at(0)) | quint8(b.at(1)) << 8));
    return value == kUnread ? -1 : value;
}

PLC_VAR_PTR watched(PLC_Project *plc, const QString &address)
{
    auto var = std::make_shared<PLC_Var>(plc, address, K::Int);
    var->setAddress(address);
    markUnread(var);
    return var;
}

QString textOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString xmllint(const QStringList &arguments)
{
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), arguments);
    lint.waitForFinished(30000);
    return QString::fromUtf8(lint.readAllStandardOutput() + lint.readAllStandardError()).trimmed();
}

class PeerExchangeRoad : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        registerLadderEditor();
        plc0 = addPlc(*project, QStringLiteral("PLC_0"));
        plc1 = addPlc(*project, QStringLiteral("PLC_1"));
    }

    // D20 of PLC_1 takes new values close behind D10 of PLC_0 (both counted modulo 2^16).
    bool follows(const PLC_VAR_PTR &source, const PLC_VAR_PTR &copy, QString *seen)
    {
        // Only readings of the PLCs as they run now count.
        markUnread(source);
        markUnread(copy);
        QList<int> copies;
        const bool ok = waitUntil(
            [&] {
                const int d10 = word(source);
                const int d20 = word(copy);
                if (d10 < 0 || d20 <= 0)
                    return false;
                if (copies.isEmpty() || copies.last() != d20)
                    copies << d20;
                const int behind = (d10 - d20 + 65536) % 65536;
                return copies.size() >= 4 && behind < 2000;
            },
            15000);
        *seen = QStringLiteral("D10 %1, D20 values %2").arg(word(source)).arg(
            [&] {
                QStringList t;
                for (int v : copies)
                    t << QString::number(v);
                return t.join(' ');
            }());
        return ok;
    }

    // D20 keeps one value for a second and a half while D10 goes on counting.
    bool standsStill(const PLC_VAR_PTR &source, const PLC_VAR_PTR &copy, QString *seen)
    {
        markUnread(source);
        markUnread(copy);
        if (!waitUntil([&] { return word(source) >= 0 && word(copy) >= 0; }))
            return false;
        const int d10 = word(source);
        const int d20 = word(copy);
        waitUntil([] { return false; }, 1500);
        *seen = QStringLiteral("D10 %1 -> %2, D20 %3 -> %4").arg(d10).arg(word(source)).arg(d20).arg(word(copy));
        return d10 != word(source) && d20 == word(copy);
    }

    // Edits the settings in the dialog the project tree opens; OK saves the project.
    void editSettings(StandInMainWindow &window, const std::function<void(PeerExchangeSettingsDialog *)> &edit)
    {
        ModalAnswerer answerer([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<PeerExchangeSettingsDialog *>(modal)) {
                // Later, so that a question the edit asks reaches this answerer too.
                QTimer::singleShot(0, dialog, [dialog, &edit] {
                    edit(dialog);
                    dialog->accept();
                });
            } else if (auto *box = qobject_cast<ModernMessageBox *>(modal)) {
                clickBoxButton(box, QDialogButtonBox::Yes);
            }
        });
        window.tree->peerExchangeSettings();
        EXPECT_EQ(answerer.dialogs, 1 + int(!answerer.texts.isEmpty()));
    }

    // "Start simulation" (stopping a running one first): build, download, run.
    bool restart(PLC_Project *plc, QString *error)
    {
        if (plc->online)
            plc->onVIRUvuulation();
        ModalAnswerer unexpected;
        const bool started = plc->startVirUvuulation(error);
        // The progress box of the start is the only window a start may show.
        for (const QString &text : unexpected.texts) {
            if (!text.startsWith(QLatin1String("Waiting|")))
                *error += QLatin1Char('\n') + text;
        }
        return started && !error->contains(QLatin1Char('\n'));
    }

    PLC_Project *plc0 = nullptr;
    PLC_Project *plc1 = nullptr;
};

} // namespace

TEST_F(PeerExchangeRoad, TwoSimulatedPlcsShareAValue)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    const QString log = temp.filePath(QStringLiteral("sim.log"));
    ASSERT_TRUE(sim.simulator.keepLog(log));
    StandInMainWindow window(project.get());

    ASSERT_TRUE(writeAlwaysOnBox(plc0, QStringLiteral("INC"), {QStringLiteral("D10")}));
    const int row = plc1->addRemoteVariable(QStringLiteral("PLC_0"), QStringLiteral("D10"), K::Int);
    ASSERT_EQ(row, 0);
    QString error;
    ASSERT_TRUE(plc1->assignRemoteAddress(row, PLC_DataType(K::Int), QStringLiteral("D20"), &error)) << error.toStdString();
    plc1->remoteVars[0]->setCommTimeout(100);
    // PLC_1's program reads the remote variable, which makes it a subscription.
    ASSERT_TRUE(writeAlwaysOnBox(plc1, QStringLiteral("MOV"), {QStringLiteral("PLC_0::D10"), QStringLiteral("D30")}));
    ASSERT_TRUE(project->saveProject());

    for (PLC_Project *plc : {plc0, plc1})
        EXPECT_EQ(plc->convert(), "") << plc->name.toStdString();
    ASSERT_TRUE(restart(plc0, &error)) << error.toStdString();
    ASSERT_TRUE(restart(plc1, &error)) << error.toStdString();

    const PLC_VAR_PTR d10 = watched(plc0, QStringLiteral("D10"));
    const PLC_VAR_PTR d20 = watched(plc1, QStringLiteral("D20"));
    WatchFrame watch0(plc0, d10), watch1(plc1, d20);
    window.open = {&watch0, &watch1};
    QString seen;
    EXPECT_TRUE(follows(d10, d20, &seen)) << seen.toStdString();
    const QString first = textOf(log);
    EXPECT_TRUE(first.contains("PS cfg applied: st=1 en=1 pub=1 sub=0 vk=0")) << first.toStdString();
    EXPECT_TRUE(first.contains("PS cfg applied: st=2 en=1 pub=0 sub=1 vk=1")) << first.toStdString();

    // Both stations join SYNC under PLC_0; the simulated PLCs take the section as it is.
    editSettings(window, [](PeerExchangeSettingsDialog *dialog) {
        for (int r = 0; r < 2; ++r)
            qobject_cast<QComboBox *>(dialog->stationTable()->cellWidget(r, PeerExchangeSettingsDialog::ColumnSync))
                ->setCurrentIndex(1);
        dialog->masterCombo()->setCurrentText(QStringLiteral("PLC_0"));
    });
    EXPECT_TRUE(project->peerExchange().syncEnabled);
    const QString projectFile = project->folder + QStringLiteral("PRJ/Project.xml");
    EXPECT_EQ(xmllint({QStringLiteral("--xpath"), QStringLiteral("string(/root/peer_exchange/@sync_enable)"), projectFile}),
              "1")
        << "OK saved the project";
    ASSERT_TRUE(restart(plc0, &error)) << error.toStdString();
    ASSERT_TRUE(restart(plc1, &error)) << error.toStdString();
    EXPECT_TRUE(QString::fromUtf8(plc1->progCfgData).contains("<SY en=\"1\" mst=\"1\" per=\"5\" beat=\"1\" to=\"500\""));
    EXPECT_TRUE(follows(d10, d20, &seen)) << seen.toStdString();

    // A new root key reaches PLC_1 alone: PLC_0's messages no longer pass its check.
    const QString oldKey = project->peerExchange().rootKey;
    editSettings(window, [](PeerExchangeSettingsDialog *dialog) { dialog->regenerateButton()->click(); });
    const QString newKey = project->peerExchange().rootKey;
    ASSERT_NE(newKey, oldKey);
    ASSERT_TRUE(restart(plc1, &error)) << error.toStdString();
    EXPECT_TRUE(standsStill(d10, d20, &seen)) << seen.toStdString();
    ASSERT_TRUE(restart(plc0, &error)) << error.toStdString();
    EXPECT_TRUE(follows(d10, d20, &seen)) << seen.toStdString();

    const QString all = textOf(log);
    EXPECT_FALSE(all.contains("PS config rejected at")) << all.toStdString();
    EXPECT_FALSE(all.contains("PS config has no valid")) << all.toStdString();
    EXPECT_FALSE(all.contains(oldKey) || all.contains(newKey)) << "no root key in the simulator's log";
    window.open.clear();
    plc1->onPLCCloseConnest(false);
    plc0->onPLCCloseConnest(false);
}
