// Peer variables of a PLC: rows of its remote variable list, their local
// addresses through the PLC's real address map service, and the exchange
// entries built from the rows of every PLC.
#include "ProjectFixture.h"

#include <hardware/pluginapi/FieldbusServices.h>
#include <hardware/fieldbushost/PLC_MapService.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <project/PeerVariables.h>

namespace K = PLC_TypeKind;

namespace {

class PeerVariables : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        plc0 = addPlc(*project, "PLC_0");
        plc1 = addPlc(*project, "PLC_1");
    }
    QStringList bindingKeys() const
    {
        QStringList keys;
        for (const FieldbusMapAllocatedBinding &b : plc0->mapService()->bindings())
            keys << b.instanceId + ":" + b.bindingKey + "@" + b.address;
        return keys;
    }
    PLC_Project *plc0 = nullptr;
    PLC_Project *plc1 = nullptr;
};

} // namespace

TEST_F(PeerVariables, RowsAreAddedOncePerBaseNameAndOnlyForOtherPlcsOfTheProject)
{
    auto speed = std::make_shared<PLC_Var>(plc1, "Speed", PLC_DataType(K::Real));
    speed->setAddress("D300");
    plc1->globalVars.push_back(speed);

    const int row = plc0->addRemoteVariable("PLC_1", "Speed.x", K::Invalid);
    ASSERT_EQ(row, 0);
    EXPECT_EQ(plc0->addRemoteVariable("PLC_1", "speed[3]", K::Invalid), 0);
    ASSERT_EQ(plc0->remoteVars.size(), 1u);
    const PLC_VAR_PTR var = plc0->remoteVars.front();
    EXPECT_EQ(var->name(), "PLC_1::Speed");
    EXPECT_EQ(var->typeKind(), K::Real);
    EXPECT_EQ(var->address(), "D5000");
    EXPECT_TRUE(PLC::isRemoteVarValid(var));
    EXPECT_EQ(var->period(), 10);
    EXPECT_EQ(var->commTimeout(), 500);
    EXPECT_EQ(var->kind(), 255);
    EXPECT_EQ(bindingKeys(), QStringList({"PLC_1:SPEED@D5000..D5001"}));

    for (const char *refused : {"PLC_0", "plc_0", "plc_1", "PLC_9", ""})
        EXPECT_EQ(plc0->addRemoteVariable(refused, "V", K::Int), -1) << refused;
    EXPECT_EQ(plc0->addRemoteVariable("PLC_1", " .x", K::Int), -1);

    // Undeclared peer texts take the type of their operand; plain names the kind given.
    struct Case
    {
        const char *text;
        int kind;
        qint32 expected;
    };
    const Case cases[] = {{"D100", K::Invalid, K::Word}, {"M5", K::Invalid, K::Bool}, {"D101.3", K::Invalid, K::Bool},
                          {"B7", K::Invalid, K::Byte},   {"Plain", K::Dint, K::Dint},  {"Other", 0, K::Word}};
    for (const Case &c : cases)
        EXPECT_EQ(plc0->remoteVariableType("PLC_1", c.text).kind(),
                  c.kind == K::Dint || c.kind == 0 ? K::Invalid : c.expected) << c.text;
    for (const Case &c : cases) {
        const int r = plc0->addRemoteVariable("PLC_1", c.text, c.kind);
        ASSERT_GE(r, 0) << c.text;
        EXPECT_EQ(plc0->remoteVars[size_t(r)]->typeKind(), c.expected) << c.text;
    }
}

TEST_F(PeerVariables, AddressesAreReservedReleasedAndRestored)
{
    // Nothing can be reserved: the row is made all the same, and a second add retries.
    plc0->mapDStart = 100000;
    const int row = plc0->addRemoteVariable("PLC_1", "Level", K::Int);
    ASSERT_EQ(row, 0);
    EXPECT_TRUE(plc0->remoteVars[0]->address().isEmpty());
    QString error;
    EXPECT_FALSE(plc0->assignRemoteAddress(row, PLC_DataType(K::Int), QString(), &error));
    EXPECT_EQ(error, "D allocation start is beyond D range");
    plc0->mapDStart = 5000;
    EXPECT_EQ(plc0->addRemoteVariable("PLC_1", "Level", K::Int), 0);
    EXPECT_EQ(plc0->remoteVars[0]->address(), "D5000");

    // A proposed address held by another binding fails with the service's
    // message, and the old address is bound again.
    FieldbusMapReply reply;
    ASSERT_TRUE(plc0->mapService()->bindForType("other", "x", "held", PLC_DataType(K::Int), "D6000", reply));
    EXPECT_FALSE(plc0->assignRemoteAddress(row, PLC_DataType(K::Int), "D6000", &error));
    EXPECT_EQ(error, "the address is already bound to other address (D6000 of other x held)") << error.toStdString();
    EXPECT_EQ(plc0->remoteVars[0]->address(), "D5000");
    EXPECT_TRUE(bindingKeys().contains("PLC_1:LEVEL@D5000"));
    EXPECT_TRUE(plc0->assignRemoteAddress(row, PLC_DataType(K::Int), "d6001", &error));
    EXPECT_EQ(plc0->remoteVars[0]->address(), "D6001");

    for (int bad : {-1, 5})
        EXPECT_FALSE(plc0->assignRemoteAddress(bad, PLC_DataType(K::Int), QString(), &error));
    EXPECT_EQ(error, "Remote variable row is missing");

    // Removing a row releases its binding, shifts the rest and invalidates the held pointer.
    ASSERT_EQ(plc0->addRemoteVariable("PLC_1", "Flag", K::Bool), 1);
    const PLC_VAR_PTR held = plc0->remoteVars[0];
    EXPECT_TRUE(plc0->removeRemoteVariable(0));
    EXPECT_FALSE(plc0->removeRemoteVariable(3));
    EXPECT_FALSE(PLC::isRemoteVarValid(held));
    ASSERT_EQ(plc0->remoteVars.size(), 1u);
    EXPECT_EQ(plc0->remoteVars[0]->name(), "PLC_1::Flag");
    for (const QString &key : bindingKeys())
        EXPECT_FALSE(key.contains("LEVEL")) << key.toStdString();

    // Stored addresses are reserved again after the table was emptied.
    const QString flagAddress = plc0->remoteVars[0]->address();
    plc0->releaseRemoteAddress(0);
    EXPECT_TRUE(plc0->remoteVars[0]->address() == flagAddress);
    plc0->reassignRemoteAddresses();
    EXPECT_TRUE(bindingKeys().contains("PLC_1:FLAG@" + flagAddress));
}

TEST_F(PeerVariables, UsedRowsBecomeExchangeEntries)
{
    auto target = std::make_shared<PLC_Var>(plc1, "Target", PLC_DataType(K::Dint));
    target->setAddress("D40");
    plc1->globalVars.push_back(target);
    auto undeclared = std::make_shared<PLC_Var>(plc1, "NoAddress", PLC_DataType(K::Int));
    plc1->globalVars.push_back(undeclared);

    const int both = plc0->addRemoteVariable("PLC_1", "Target", K::Invalid);
    const int shortSafe = plc0->addRemoteVariable("PLC_1", "D200", K::Invalid);
    const int unused = plc0->addRemoteVariable("PLC_1", "D300", K::Invalid);
    const int noAddress = plc0->addRemoteVariable("PLC_1", "NoAddress", K::Invalid);
    const int boolSafe = plc0->addRemoteVariable("PLC_1", "M7", K::Invalid);
    PLC_VAR_PTR rw = plc0->remoteVars[size_t(both)];
    rw->setKind(2);
    rw->setTimeout(2);
    ASSERT_TRUE(rw->setInitialValueText("305419896"));
    PLC_VAR_PTR dword = plc0->remoteVars[size_t(shortSafe)];
    dword->setDataType(PLC_DataType(K::Dint));
    dword->setKind(0);
    dword->setTimeout(2);
    dword->setInitialValue(QByteArray(2, '\1'), {});
    plc0->remoteVars[size_t(noAddress)]->setKind(0);
    PLC_VAR_PTR bit = plc0->remoteVars[size_t(boolSafe)];
    bit->setKind(1);
    bit->setTimeout(2);
    bit->setInitialValue(QByteArray(4, '\1'), {});
    EXPECT_EQ(plc0->remoteVars[size_t(unused)]->kind(), 255);

    QStringList warnings;
    const std::vector<PeerExchangeEntry> entries = collectPeerExchangeEntries(*project, &warnings);
    EXPECT_EQ(warnings, QStringList({"PLC_0 SV: safe value for PLC_1::D200 must be 4 bytes.",
                                     "PLC_0 ADDR: NoAddress is not a PLC address."}));
    ASSERT_EQ(entries.size(), 3u);
    const PeerExchangeEntry &read = entries[0];
    const PeerExchangeEntry &write = entries[1];
    EXPECT_EQ(read.publisher, "PLC_1");
    EXPECT_EQ(read.publisherAddress, "D40");
    EXPECT_EQ(read.subscriber, "PLC_0");
    EXPECT_EQ(read.subscriberAddress, rw->address());
    EXPECT_EQ(write.publisher, "PLC_0");
    EXPECT_EQ(write.subscriber, "PLC_1");
    for (const PeerExchangeEntry *e : {&read, &write}) {
        EXPECT_EQ(e->owner, "PLC_0");
        EXPECT_EQ(e->bitLength, 32);
        EXPECT_EQ(e->onTimeout, 2);
        EXPECT_EQ(e->safeValue, rw->initialValueBytes().left(4));
    }
    EXPECT_EQ(entries[2].bitLength, 1);
    EXPECT_EQ(entries[2].subscriberAddress, "M7");
    EXPECT_TRUE(entries[2].safeValue.isEmpty());

    // A row of a peer that left the project warns; unused rows say nothing.
    plc0->remoteVars[size_t(unused)]->setName("Gone::D300");
    warnings.clear();
    collectPeerExchangeEntries(*project, &warnings);
    EXPECT_EQ(warnings.size(), 2);
    plc0->remoteVars[size_t(unused)]->setKind(0);
    warnings.clear();
    collectPeerExchangeEntries(*project, &warnings);
    EXPECT_TRUE(warnings.contains("PLC_0 V6: publisher station for Gone does not exist."));
}
