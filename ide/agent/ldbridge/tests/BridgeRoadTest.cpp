// The bridge road: networks the assistant writes into an empty main program
// become ladder, declare the variables they need, build, download and run on
// the real QuorvantisSIM started by the IDE.
#include "BridgeFixture.h"

#include <agent/ldbridge/LdAiRebuild.h>
#include <agent/ldbridge/LdSafeLadderBridge.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <ladder/cells/Element.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/LadderNetwork.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/PLC_TypeKind.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>
#include <project/tests/OnlineTestSupport.h>
#include <variables/panel/LadderVarPanelForm.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <PrintQt.h>

namespace K = PLC_TypeKind;

namespace {

class BridgeRoad : public BridgeFixture
{
protected:
    void SetUp() override
    {
        // The panel is installed before the base SetUp, which already creates the main program's
        // ladder editor.
        installLadderVarPanel();
        BridgeFixture::SetUp();
    }
    // The ladder editor's AI write, as the assistant's Write reaches it.
    AiFrameWriteResult write(const QJsonObject &content)
    {
        return main->aiWriteFrameContent(QString::fromUtf8(QJsonDocument(content).toJson()), AiFrameContext());
    }
    // Positions count from 1 to match the names in the JSON: network(3) is index 2 of the list,
    // Network_3.
    LDScene *network(int position) const { return main->networkList().at(position - 1)->ldScene(); }
    QStringList cellsOf(int position) const
    {
        QStringList texts;
        for (const Element *e : network(position)->elementList)
            texts << QStringLiteral("%1 %2").arg(elementTypeName(e->type), e->operands().join(QLatin1Char(',')));
        // Sorting makes the comparison independent of the order in which the scene holds its
        // cells. It goes by character code, so "LDI_TYPE X1" comes before "LD_TYPE X0".
        texts.sort();
        return texts;
    }
    PLC_VAR_PTR device(const QString &address, qint32 kind)
    {
        // The variable is built from a bare device address, without a row in any variable tab.
        // Each call makes a new object, so a value can be read back only from the object that was
        // handed to the watch.
        auto var = std::make_shared<PLC_Var>(static_cast<PLC *>(plc), address, PLC_DataType(kind));
        var->setAddress(address);
        return var;
    }
    void set(const QString &address, qint32 kind, qint16 value)
    {
        PLC_VAR_PTR var = device(address, kind);
        // A BOOL is sent as one byte, any other kind as two with the low byte first: 7 becomes 07
        // 00, and 300 becomes 2C 01.
        var->setValueBytes(kind == K::Bool ? QByteArray(1, char(value))
                                           : QByteArray(1, char(value & 0xff)) + QByteArray(1, char(value >> 8)));
        plc->writeVariableValues({var});
    }
    static qint16 valueOf(const PLC_VAR_PTR &var)
    {
        const QByteArray bytes = var->valueBytes();
        // With no bytes yet the result is -1, so a wait for 0 cannot succeed before a value has
        // arrived. Two bytes are joined low byte first: 2C 01 gives 300.
        if (bytes.isEmpty())
            return -1;
        return bytes.size() < 2 ? qint16(quint8(bytes.at(0))) : qint16(quint8(bytes.at(0)) | quint8(bytes.at(1)) << 8);
    }
};

} // namespace

TEST_F(BridgeRoad, NetworksWrittenByTheAssistantRunOnTheSimulator)
{
    ScopedLadderAiBridge bridge;
    // The user block Motor passes Start on to Done.
    ProgramEditorFrame *motor = addBlock(plc->getFBs(), QStringLiteral("Motor"));
    // In these pins kind 0 is an input and kind 1 an output; the box's argument lists below are
    // split the same way.
    const auto pin = [this](const char *name, int kind, qint32 type) {
        auto var = std::make_shared<PLC_Var>(static_cast<PLC *>(plc), QString::fromLatin1(name), PLC_DataType(type));
        var->setKind(kind);
        return var;
    };
    motor->setVariables({pin("Start", 0, K::Bool), pin("Preset", 0, K::Int), pin("Done", 1, K::Bool)});
    QString note;
    // No line of this IL reads Preset, so leaving that pin open in the call below does not affect
    // Done.
    ASSERT_TRUE(ladderOf(motor)->networkList().first()->network()->rebuildFromIl({"LD Start", "OUT Done"}, &note));
    declare(QStringLiteral("Process"), {{"Speed", "INT", "D200"}, {"Raw", "INT", "D201"}, {"Offset", "INT", "D202"}});

    // A coil: the IL LD X0, ANI X1, OUT Y0 made into a contact, a normally closed contact and a coil.
    const QJsonObject coil{{"network", "Network_1"},
                           {"logic_st", "IF X0 AND NOT X1 THEN Y0 := TRUE; END_IF;"},
                           {"elements", QJsonArray()}};
    AiFrameWriteResult result = write(coil);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.data.value("changed_networks").toArray(), QJsonArray{"Network_1"});
    bool failed = false;
    // Splitting at either line-end character and dropping empty pieces keeps the comparison
    // independent of the line endings compile uses.
    EXPECT_EQ(main->networkList().first()->network()->compile(plc, 0, &failed).split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts),
              QStringList({"LD X0", "ANI X1", "OUT Y0"}));
    EXPECT_FALSE(failed);
    EXPECT_EQ(cellsOf(1), QStringList({"COIL_TYPE Y0", "LDI_TYPE X1", "LD_TYPE X0"}));
    const QJsonObject exported = QJsonDocument::fromJson(network(1)->exportAiJson(&failed, plc).toUtf8()).object();
    // This closes the circle: the ladder, exported again as JSON, must have the same logic
    // skeleton as the JSON it was written from.
    EXPECT_EQ(ldAiLogicSkeleton(exported), ldAiLogicSkeleton(coil));

    // Arithmetic: its temporary becomes a user variable with an allocated address.
    result = write({{"network", "Network_2"}, {"logic_st", "Speed := Raw * 2 + Offset;"}, {"elements", QJsonArray()}});
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    // Only the temporaries land in this tab; Speed, Raw and Offset were declared in Process. After
    // _ldw0 at D101 the next variable, Preset below, is placed at D103, so D102 is not given out.
    EXPECT_EQ(rowsOf("User Variables 1"), QStringList({"_ldc0=D100", "_ldw0=D101"}));

    // A call of an instance: the open pin Preset becomes a caller variable the same way.
    result = write({{"variables_st", "VAR m1 : Motor; END_VAR"},
                    {"network", "Network_3"},
                    {"logic_st", "m1(Start := X2, Done => Y1);"},
                    {"elements", QJsonArray()}});
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(rowsOf("User Variables 1"), QStringList({"_ldc0=D100", "_ldw0=D101", "Preset=D103"}));
    ASSERT_EQ(network(3)->elementsOfType(USERFB_TYPE).size(), 1);
    auto *box = static_cast<CallBoxCell *>(network(3)->elementsOfType(USERFB_TYPE).first());
    // The inputs stand in Motor's pin order: X2 for Start, then the variable that was created
    // under the open pin's own name.
    EXPECT_EQ(box->inputArgs(), QStringList({"X2", "Preset"}));
    EXPECT_EQ(box->outputArgs(), QStringList{"Y1"});

    // A loop is refused by the Verify dialog's rebuild and by the write; nothing changes.
    const QStringList networkBefore = cellsOf(3);
    const QStringList rowsBefore = rowsOf("User Variables 1");
    QString shown;
    {
        // The callback has to be in place before the import is started, because the dialogs block
        // that call until they are answered.
        ModalAnswerer answers([&shown](QWidget *modal) {
            auto *dialog = qobject_cast<QDialog *>(modal);
            auto *edit = dialog ? dialog->findChild<QPlainTextEdit *>() : nullptr;
            // An editable text field marks the dialog that asks for the JSON. Any other modal,
            // such as the one reporting the failure, is just closed, and its text is read from
            // answers.
            if (edit && !edit->isReadOnly()) {
                edit->setPlainText(R"({"network":"Network_3","logic_st":"WHILE X3 DO END_WHILE;","elements":[]})");
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
                return;
            }
            modal->close();
        });
        network(3)->onImportHybridIrJsonVerify();
        shown = answers.texts.join('\n');
    }
    EXPECT_EQ(shown, "Verify JSON|Rebuild failed:\nLD-Safe ST parse error:\n[LD-Safe ST] WHILE is forbidden");
    result = write({{"network", "Network_3"}, {"logic_st", "WHILE X3 DO END_WHILE;"}, {"elements", QJsonArray()}});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "ld_safe_precheck_failed:\n[Network_3] [LD-Safe ST] WHILE is forbidden");
    // The cells and the variable rows are compared separately, since a refused write could leave
    // either of them altered.
    EXPECT_EQ(cellsOf(3), networkBefore);
    EXPECT_EQ(rowsOf("User Variables 1"), rowsBefore);

    // Built, downloaded and run by the simulator the IDE starts.
    IdeSimulator simulator;
    ASSERT_TRUE(simulator.simulator.installed);
    StandInMainWindow window(project.get());
    const PLC_VAR_PTR y0 = device("Y0", K::Bool), y1 = device("Y1", K::Bool), speed = device("D200", K::Int);
    // The watch frames share y0, y1 and speed with this test, so valueOf sees what the watches
    // receive.
    WatchFrame watchY0(plc, y0), watchY1(plc, y1), watchSpeed(plc, speed);
    window.open = {&watchY0, &watchY1, &watchSpeed};
    {
        // The texts of dialogs met during the start are collected, so that a failed start reports
        // them together with its error.
        ModalAnswerer answerer;
        QString error;
        ASSERT_TRUE(plc->startVirUvuulation(&error) && plc->online)
            << (QStringList(error) + answerer.texts).join('\n').toStdString();
    }
    // Closes the connection on every way out of the test, including an early return from an
    // ASSERT. Being declared last, it is destroyed first, while the watch frames, the window and
    // the simulator still exist.
    struct Ending
    {
        PLC_Project *plc;
        ~Ending() { plc->onPLCCloseConnest(false); }
    } ending{plc};
    set("X0", K::Bool, 1);
    set("X1", K::Bool, 0);
    set("D201", K::Int, 7);
    set("D202", K::Int, 3);
    // X0 on and X1 off satisfy LD X0, ANI X1, so Y0 comes on. Speed is 7 * 2 + 3 = 17.
    EXPECT_TRUE(waitUntil([&] { return valueOf(y0) == 1 && valueOf(speed) == 17; }))
        << "Y0 " << valueOf(y0) << ", Speed " << valueOf(speed);
    set("X1", K::Bool, 1);
    // X0 is still on; switching X1 on opens the normally closed contact, and that alone drops Y0.
    EXPECT_TRUE(waitUntil([&] { return valueOf(y0) == 0; })) << "Y0 " << valueOf(y0);
    // Zero, not -1, shows that a value of Y1 has arrived while X2 was still unset. The later 1
    // must therefore come from X2 through Motor's Start and Done.
    EXPECT_EQ(valueOf(y1), 0);
    set("X2", K::Bool, 1);
    EXPECT_TRUE(waitUntil([&] { return valueOf(y1) == 1; })) << "Y1 " << valueOf(y1);
}
