#include <plcmodel/PLC.h>

#include <plcmodel/PLCFun.h>
#include <plcmodel/PlcHostServices.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A full description: areas with their start addresses, ranges, the lists
// of supported definitions and the device's services.
const char *fullDescription = R"(<?xml version="1.0" encoding="UTF-8"?>
<Device>
  <PLC_DEVICE>
    <TempRegRange MainStart="600" MainEnd="700" IntStart="700" IntEnd="720"/>
    <X type="BIT" Length="1024"><start_address name="StartAdd">128</start_address></X>
    <Y type="BIT" Length="1024"><start_address name="StartAdd">0x100</start_address></Y>
    <M type="BIT" Length="8000"><start_address name="StartAdd">544</start_address></M>
    <SM type="BIT" Length="4032"><start_address name="StartAdd">1544</start_address></SM>
    <S type="BIT" Length="1024"/>
    <T type="TIMER" Length="256">
      <start_address name="T_EN_StartAdd">384</start_address>
      <start_address name="T_OUT_StartAdd">448</start_address>
      <start_address name="T_SET_StartAdd">2048</start_address>
      <start_address name="T_Value_StartAdd">3072</start_address>
    </T>
    <C type="COUNTER" Length="256">
      <start_address name="C_OUT_StartAdd">512</start_address>
      <start_address name="C_Value_StartAdd">5120</start_address>
    </C>
    <D type="WORD" Length="8000"><start_address name="StartAdd">6144</start_address></D>
    <SD type="WORD" Length="2240"><start_address name="StartAdd">1000</start_address></SD>
    <B type="BYTE" Length="100"><start_address name="StartAdd">400</start_address></B>
    <W type="WORD" Length="notanumber">
      <start_address name="A">010</start_address>
      <start_address name="B">12a</start_address>
      <start_address name="A">0x20</start_address>
    </W>
    <MapAutoAllocate XStart="5000" YStart="-3" MStart="6000" DStart="9000"/>
  </PLC_DEVICE>
  <InqrRange StopID="0" RunID="1" BeginID="10" MaxID="40"/>
  <PLC_API_FUN>
    <Move><item name="MOV"/><item name="NOSUCH"/><item name="mov"/></Move>
    <Math><item name="ADD"/><item name="MOV"/></Math>
  </PLC_API_FUN>
  <PLC_API_FB><Timers><item name="TON"/><item name="MISSING"/></Timers></PLC_API_FB>
  <PLC_API_FC><Math><item name="ADD"/></Math></PLC_API_FC>
  <Protocols>
    <ModbusTCP master="true" slave="YES"/>
    <ModbusRTU master=" 1 " slave="no"/>
  </Protocols>
  <Hardware>
    <AI channels=" 4 " ranges="0-10V, 4-20mA,,"/>
    <HSC channels="x"/>
  </Hardware>
  <HMI Support=" Yes "/>
  <Connect>
    <COM name="COM1" baud_rate="9600,,19200" data_bits="7,8" stop_bits="1,2" Parity_bits="None,Odd,Even"/>
    <Group><COM name="COM2" baud_rate="115200" data_bits="8" stop_bits="1" Parity_bits="None"/></Group>
  </Connect>
</Device>
)";

class PlcFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        PlcHostServices::setDescriptionLocator([this](const QString &family, const QString &type) {
            return folder.filePath(family + "/" + type + ".xml");
        });
        PlcHostServices::setNotifier([this](const QString &title, const QString &text) {
            notices.append(title + ": " + text);
        });
        registerDefinition("MOV", 0x28, InstructionFamily::Instruction, true);
        registerDefinition("ADD", 0x38, InstructionFamily::Instruction, false);
        registerDefinition("TON", 0x8361, InstructionFamily::FunctionBlock, false);
        registerDefinition("ADD", 0x9142, InstructionFamily::Function, false);
    }

    void TearDown() override
    {
        PlcHostServices::reset();
        clearInstructionDefs();
    }

    static void registerDefinition(const char *name, quint16 code, quint32 family, bool pulse)
    {
        auto *definition = new PLCFun("Group", name, code, 0, family, true);
        definition->setPulse(pulse);
        registerInstruction(definition, family);
    }

    void write(const QString &type, const QByteArray &xml)
    {
        QDir().mkpath(folder.filePath("Fam"));
        QFile file(folder.filePath("Fam/" + type + ".xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml);
    }

    std::unique_ptr<PLC> make(const QString &type)
    {
        auto plc = std::make_unique<PLC>(nullptr, "Fam", type, 17);
        plc->name = "PLC_1";
        return plc;
    }

    QTemporaryDir folder;
    QStringList notices;
};

QStringList names(const std::list<PLCFun *> &list)
{
    QStringList result;
    for (const PLCFun *definition : list)
        result.append(definition->name());
    return result;
}

} // namespace

TEST_F(PlcFixture, ReadsTheDeviceDescription)
{
    write("Full", fullDescription);
    const auto plc = make("Full");
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(plc->family, "Fam");
    EXPECT_EQ(plc->type, "Full");
    EXPECT_EQ(plc->productCode, 17);

    QStringList areaNames;
    for (const DeviceArea *area : plc->areas)
        areaNames.append(area->name);
    EXPECT_EQ(areaNames, QStringList({"X", "Y", "M", "SM", "S", "T", "C", "D", "SD", "B", "W"}));
    EXPECT_EQ(plc->dLength(), 8000);
    EXPECT_EQ(plc->xLength(), 1024);
    EXPECT_EQ(plc->areaLength("W"), 0);  // a Length that is no number
    EXPECT_EQ(plc->area("T")->typeText, "TIMER");
    EXPECT_EQ(plc->areaStartAddress("Y", "StartAdd"), 256);
    EXPECT_EQ(plc->areaStartAddress("W", "A"), 32);  // octal 010 replaced by the later 0x20
    EXPECT_EQ(plc->area("W")->startAddresses.count("B"), 0u);
    EXPECT_EQ(plc->areaStartAddress("S", "StartAdd"), 0);
    EXPECT_EQ(plc->areaStartAddress("Q", "StartAdd"), 0);

    EXPECT_EQ(plc->mainStart, 600);
    EXPECT_EQ(plc->mainEnd, 700);
    EXPECT_EQ(plc->intStart, 700);
    EXPECT_EQ(plc->intEnd, 720);
    EXPECT_EQ(plc->tempCursor(), 600);
    EXPECT_EQ(plc->beginId, 10);
    EXPECT_EQ(plc->maxId, 40);
    // Mapping starts are limited by the area lengths read before them.
    EXPECT_EQ(plc->mapXStart, 1024);
    EXPECT_EQ(plc->mapYStart, 0);
    EXPECT_EQ(plc->mapMStart, 6000);
    EXPECT_EQ(plc->mapDStart, 8000);

    // Unknown and wrongly cased names are skipped, a name listed twice counts twice.
    EXPECT_EQ(names(plc->instructions), QStringList({"MOV", "ADD", "MOV"}));
    EXPECT_EQ(names(plc->functionBlocks), QStringList({"TON"}));
    EXPECT_EQ(plc->functions.size(), 1u);
    EXPECT_EQ(plc->functions.front()->family(), InstructionFamily::Function);

    ASSERT_EQ(plc->protocols.size(), 2);
    EXPECT_EQ(plc->protocols.at(0).name, "ModbusTCP");
    EXPECT_TRUE(plc->protocols.at(0).master);
    EXPECT_TRUE(plc->protocols.at(0).slave);
    EXPECT_TRUE(plc->protocols.at(1).master);
    EXPECT_FALSE(plc->protocols.at(1).slave);
    ASSERT_EQ(plc->hardware.size(), 2);
    EXPECT_EQ(plc->hardware.at(0).channels, 4);
    EXPECT_EQ(plc->hardware.at(0).ranges, QStringList({"0-10V", "4-20mA"}));
    EXPECT_EQ(plc->hardware.at(1).channels, 0);
    EXPECT_TRUE(plc->supportsHmi);

    const QList<SerialPortSpec> ports = plc->serialPorts();
    ASSERT_EQ(ports.size(), 2);
    EXPECT_EQ(ports.at(0).name, "COM1");
    EXPECT_EQ(ports.at(0).baudRates, QStringList({"9600", "", "19200"}));
    EXPECT_EQ(ports.at(0).parities, QStringList({"None", "Odd", "Even"}));
    EXPECT_EQ(ports.at(1).name, "COM2");
}

TEST_F(PlcFixture, HasItsTenSystemVariables)
{
    write("Full", fullDescription);
    const auto plc = make("Full");
    struct Row { const char *name; qint32 kind; const char *address; };
    const Row rows[] = {
        {"RUN", PLC_TypeKind::Bool, "SM0"},           {"Error", PLC_TypeKind::Bool, "SM4"},
        {"SD10", PLC_TypeKind::Word, "SD10"},         {"SD12", PLC_TypeKind::Word, ""},
        {"IOConfigError", PLC_TypeKind::Bool, "SM60"}, {"HardwareError", PLC_TypeKind::Bool, "SM61"},
        {"ParamError", PLC_TypeKind::Bool, "SM64"},   {"SyntaxError", PLC_TypeKind::Bool, "SM65"},
        {"CircuitError", PLC_TypeKind::Bool, "SM66"}, {"OperationError", PLC_TypeKind::Bool, "SM67"},
    };
    ASSERT_EQ(plc->systemVars.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const PLC_VAR_PTR &var = plc->systemVars.at(i);
        EXPECT_EQ(var->name(), rows[i].name);
        EXPECT_EQ(var->typeKind(), rows[i].kind) << rows[i].name;
        EXPECT_EQ(var->address(), rows[i].address) << rows[i].name;
        EXPECT_EQ(var->owner(), plc.get());
    }
    EXPECT_EQ(plc->runVar, plc->systemVars.front());
    EXPECT_EQ(plc->systemVars.front()->areaLetters(), "SM");
    EXPECT_EQ(plc->varBitAddress(plc->runVar), 1544 * 8);
}

struct HmiCase
{
    const char *name;
    const char *body;
    bool supported;
};

class PlcHmiSupport : public PlcFixture, public ::testing::WithParamInterface<HmiCase> {};

TEST_P(PlcHmiSupport, FollowsTheHmiElements)
{
    write("Hmi", QByteArray("<Device>") + GetParam().body + "</Device>");
    EXPECT_EQ(make("Hmi")->supportsHmi, GetParam().supported);
}

INSTANTIATE_TEST_SUITE_P(
    Elements, PlcHmiSupport,
    ::testing::Values(HmiCase{"no_support_attribute", "<HMI/>", true},
                      HmiCase{"yes_with_blanks", "<HMI Support=\" Yes \"/>", true},
                      HmiCase{"no_beats_hmi_device", "<HMI Support=\"no\"/><HMI_DEVICE/>", false},
                      HmiCase{"hmi_device_only", "<X><HMI_DEVICE/></X>", true},
                      HmiCase{"neither", "<PLC_DEVICE/>", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlcFixture, MappingStartsBeforeTheAreasAreZero)
{
    write("Early", R"(<Device><PLC_DEVICE>
        <MapAutoAllocate XStart="10" YStart="10" MStart="6000" DStart="100"/>
        <X Length="1024"/><Y Length="1024"/><M Length="4000"/><D Length="8000"/>
        </PLC_DEVICE></Device>)");
    const auto plc = make("Early");
    EXPECT_EQ(plc->mapXStart, 0);
    EXPECT_EQ(plc->mapYStart, 0);
    EXPECT_EQ(plc->mapMStart, 0);
    EXPECT_EQ(plc->mapDStart, 0);
    plc->setMapMStart(6000);
    EXPECT_EQ(plc->mapMStart, 4000);
    plc->setMapMStart(-1);
    EXPECT_EQ(plc->mapMStart, 0);
    plc->setMapDStart(7999);
    EXPECT_EQ(plc->mapDStart, 7999);
}

TEST_F(PlcFixture, UnreadableDescriptionIsReportedAndLeavesAnEmptyDevice)
{
    write("Broken", "<Device><PLC_DEVICE>");
    for (const char *type : {"Broken", "Missing"}) {
        notices.clear();
        const auto plc = make(type);
        EXPECT_EQ(notices, QStringList({"Open failed: PLC file missing or error"})) << type;
        EXPECT_TRUE(plc->areas.empty());
        EXPECT_EQ(plc->dLength(), 0);
        EXPECT_TRUE(plc->instructions.empty());
        EXPECT_FALSE(plc->supportsHmi);
        EXPECT_EQ(plc->mainStart, 500);
        EXPECT_EQ(plc->maxId, 128);
        EXPECT_EQ(plc->systemVars.size(), 10u);
        EXPECT_TRUE(plc->serialPorts().isEmpty());
    }
}

TEST_F(PlcFixture, ChangeOfDeviceTypeKeepsWhatTheNewFileLacks)
{
    write("Full", fullDescription);
    write("Small", R"(<Device><PLC_DEVICE><M Length="100"/></PLC_DEVICE>
        <PLC_API_FUN><G><item name="ADD"/></G></PLC_API_FUN></Device>)");
    const auto plc = make("Full");
    EXPECT_EQ(plc->allocTempRegisters(5), 600);
    plc->setDeviceType("Small");
    EXPECT_EQ(plc->type, "Small");
    EXPECT_EQ(plc->family, "Fam");
    EXPECT_EQ(plc->mainStart, 600);
    EXPECT_EQ(plc->intEnd, 720);
    EXPECT_EQ(plc->tempCursor(), 600);
    EXPECT_EQ(plc->maxId, 40);
    EXPECT_EQ(plc->areas.size(), 1u);
    EXPECT_EQ(plc->dLength(), 0);
    EXPECT_EQ(names(plc->instructions), QStringList({"ADD"}));
    EXPECT_TRUE(plc->protocols.isEmpty());
    EXPECT_FALSE(plc->supportsHmi);
}

TEST_F(PlcFixture, DisplayNameShowsTheLabelOnlyWhenAsked)
{
    write("Full", fullDescription);
    const auto plc = make("Full");
    plc->label = "Press";
    EXPECT_EQ(plc->displayName(), "PLC_1");
    PlcHostServices::setNameRemark([] { return true; });
    EXPECT_EQ(plc->displayName(), "PLC_1(Press)");
    plc->label.clear();
    EXPECT_EQ(plc->displayName(), "PLC_1");
}

// ---- Memory addresses

struct AddressCase
{
    const char *name;
    const char *area;
    unsigned int number;
    quint16 bitAddress;
    quint16 wordAddress;
};

class PlcAddress : public PlcFixture, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(PlcAddress, FollowsTheAreaStartAndLength)
{
    write("Full", fullDescription);
    const auto plc = make("Full");
    const AddressCase &c = GetParam();
    EXPECT_EQ(plc->bitAddress(c.area, c.number), c.bitAddress);
    EXPECT_EQ(plc->wordAddress(c.area, c.number), c.wordAddress);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, PlcAddress,
    ::testing::Values(
        AddressCase{"m5", "M", 5, 544 * 8 + 5, 544 + 10},
        AddressCase{"m_last", "M", 7999, 544 * 8 + 7999, 544 + 2 * 7999},
        AddressCase{"m_past_end", "M", 8000, 0, 0},
        AddressCase{"x15", "X", 15, 1024 + 15, 128 + 30},
        AddressCase{"y0", "Y", 0, 2048, 256},
        AddressCase{"sm0", "SM", 0, 12352, 1544},
        AddressCase{"s_without_start", "S", 3, 3, 6},
        AddressCase{"timer", "T", 4, 448 * 8 + 4, 2048 + 16},
        AddressCase{"timer_value", "CV_T", 4, 0, 3072 + 16},
        AddressCase{"timer_enable", "EN_T", 4, 384 * 8 + 4, 0},
        AddressCase{"timer_out", "OUT_T", 255, 448 * 8 + 255, 0},
        AddressCase{"timer_past_end", "T", 256, 0, 0},
        AddressCase{"counter_without_set_start", "C", 4, 512 * 8 + 4, 16},
        AddressCase{"counter_enable_without_start", "EN_C", 2, 2, 0},
        AddressCase{"counter_value", "CV_C", 1, 0, 5124},
        AddressCase{"d", "D", 100, 0, 6144 + 200},
        AddressCase{"d_past_end", "D", 8000, 0, 0},
        AddressCase{"b", "B", 3, 0, 403},
        AddressCase{"sd", "SD", 10, 0, 1020},
        AddressCase{"v3", "V", 3, 0, 1374},
        AddressCase{"z0", "Z", 0, 0, 1056},
        AddressCase{"v7", "V", 7, 0, 0},
        AddressCase{"z7", "Z", 7, 0, 0},
        AddressCase{"lower_case", "m", 5, 0, 0},
        AddressCase{"unknown_area", "W", 0, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlcFixture, AddressesWrapAtSixteenBits)
{
    write("Wrap", R"(<Device><PLC_DEVICE>
        <M Length="10"><start_address name="StartAdd">9000</start_address></M>
        <Y Length="1024"><start_address name="StartAdd">256</start_address></Y>
        </PLC_DEVICE></Device>)");
    const auto plc = make("Wrap");
    EXPECT_EQ(plc->bitAddress("M", 0), 6464);  // 72000 modulo 65536
    EXPECT_EQ(plc->operandWordAddress("Y17"), 256 + 2 * 15);  // octal digits
    auto var = std::make_shared<PLC_Var>(plc.get(), "Lamp", PLC_DataType(PLC_TypeKind::Bool));
    var->setAddress("Y17");
    EXPECT_EQ(plc->varBitAddress(var), 2048 + 15);
    EXPECT_EQ(plc->varWordAddress(var), 256 + 30);
    EXPECT_EQ(plc->varBitAddress(nullptr), 0);
}

// ---- Temporary registers and pointer numbers

TEST_F(PlcFixture, TemporaryFlagsAndWordsComeFromTheirRanges)
{
    const auto plc = make("Missing");  // default ranges 500-800 and 800-1000
    EXPECT_EQ(plc->allocTempFlag(), 500);
    EXPECT_EQ(plc->allocTempRegisters(3), 500);  // flags and words are counted apart
    EXPECT_EQ(plc->tempCursor(), 503);
    for (int i = 1; i < 300; ++i)
        ASSERT_EQ(plc->allocTempFlag(), 500 + i);
    EXPECT_EQ(plc->allocTempFlag(), -1);
    EXPECT_EQ(plc->tempFlagCursor(), 800);

    EXPECT_EQ(plc->allocTempRegisters(0), -1);
    EXPECT_EQ(plc->allocTempRegisters(-2), -1);
    EXPECT_EQ(plc->allocTempRegisters(296), 503);
    EXPECT_EQ(plc->tempCursor(), 799);
    EXPECT_EQ(plc->allocTempRegisters(2), -1);
    EXPECT_EQ(plc->tempCursor(), 799);
    EXPECT_EQ(plc->allocTempRegisters(1), 799);

    plc->setInterruptContext(true);
    EXPECT_EQ(plc->tempRangeBegin(), 800);
    EXPECT_EQ(plc->tempRangeEnd(), 1000);
    EXPECT_EQ(plc->allocTempRegisters(200), 800);
    EXPECT_EQ(plc->allocTempRegisters(1), -1);
    plc->setInterruptContext(false);
    EXPECT_EQ(plc->tempCursor(), 800);
    plc->resetTempAllocation();
    EXPECT_EQ(plc->tempCursor(), 500);
    EXPECT_EQ(plc->tempFlagCursor(), 500);
    plc->setInterruptContext(true);
    EXPECT_EQ(plc->tempCursor(), 1000);  // the interrupt range was not reset
}

TEST_F(PlcFixture, ScopesReleaseWhatTheyTook)
{
    const auto plc = make("Missing");
    plc->resetTempAllocation();
    plc->setTempFlagMark(10);
    EXPECT_EQ(plc->tempFlagMark(), 500);  // never below the range
    for (int i = 0; i < 20; ++i)
        plc->allocTempFlag();
    plc->setTempFlagMark(900);
    EXPECT_EQ(plc->tempFlagMark(), 520);  // never above the cursor

    plc->setTempWordMark(plc->tempCursor());
    plc->allocTempRegisters(4);
    plc->allocTempFlag();
    plc->releaseTemps();
    EXPECT_EQ(plc->tempCursor(), 500);
    EXPECT_EQ(plc->tempFlagCursor(), 520);
}

TEST_F(PlcFixture, SubroutinePointersSkip63AndEndAt128)
{
    const auto plc = make("Missing");
    EXPECT_EQ(plc->subroutinePointer("A"), 1);
    EXPECT_EQ(plc->subroutinePointer("B"), 2);
    EXPECT_EQ(plc->subroutinePointer("C"), 3);
    for (int i = 4; i <= 62; ++i)
        ASSERT_EQ(plc->subroutinePointer(QString("S%1").arg(i)), i);
    EXPECT_EQ(plc->subroutinePointer("S63"), 64);
    EXPECT_EQ(plc->subroutinePointer("A"), 1);
    for (int i = 65; i <= 128; ++i)
        ASSERT_EQ(plc->subroutinePointer(QString("S%1").arg(i)), i);
    EXPECT_EQ(plc->subroutinePointer("TooMany"), -1);
    EXPECT_EQ(plc->subroutinePointers.count("TooMany"), 0u);

    plc->resetBuildState();
    EXPECT_EQ(plc->subroutinePointer("Z"), 1);
}

TEST_F(PlcFixture, JumpPointersRunFrom128To256)
{
    const auto plc = make("Missing");
    EXPECT_EQ(plc->jumpPointer("L0"), 128);
    EXPECT_EQ(plc->jumpPointer("L1"), 129);
    for (int i = 2; i < 129; ++i)
        ASSERT_EQ(plc->jumpPointer(QString("L%1").arg(i)), 128 + i);
    EXPECT_EQ(plc->jumpPointers.at("L128"), 256);
    EXPECT_EQ(plc->jumpPointer("L129"), -1);
    EXPECT_EQ(plc->jumpPointer("L1"), 129);
}

// ---- Block headers and step map

struct HeaderCase
{
    const char *name;
    const char *path;
    unsigned int number;
    const char *header;
};

class PlcBlockHeader : public PlcFixture, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(PlcBlockHeader, NamesKindNumberAndPath)
{
    EXPECT_EQ(make("Missing")->blockHeader(GetParam().path, GetParam().number), GetParam().header);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PlcBlockHeader,
    ::testing::Values(HeaderCase{"function_block", "PLC_1/FB/Motor", 3, "FB3@PLC_1/FB/Motor\r"},
                      HeaderCase{"function_any_case", "PLC_1/fc/Scale", 12, "FC12@PLC_1/fc/Scale\r"},
                      HeaderCase{"subroutine", "PLC_1/SUB/Init", 5, "P5@PLC_1/SUB/Init\r"},
                      HeaderCase{"doubled_slash", "PLC_1//FB/Motor", 1, "FB1@PLC_1//FB/Motor\r"},
                      HeaderCase{"interrupt_outside_the_machine", "PLC_1/IRQC/Tick", 1, ""},
                      HeaderCase{"interrupt", "PLC_1/IRQC/Tick", 20, "I20@PLC_1/IRQC/Tick\r"},
                      HeaderCase{"interrupt_shadow", "PLC_1/IRQC_SHANDOW/Tick", 47, "I47@PLC_1/IRQC_SHANDOW/Tick\r"},
                      HeaderCase{"interrupt_past_the_table", "PLC_1/IRQC/Tick", 48, ""},
                      HeaderCase{"main", "Main", 0, ""},
                      HeaderCase{"empty", "", 0, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlcFixture, StepMapLookups)
{
    const auto plc = make("Missing");
    stepmap main{"Main", 0, 40, {}};
    main.networks["Network_1"] = stepmap{"Network_1", 0, 12, {}};
    main.networks["Network_2"] = stepmap{"Network_2", 12, 40, {}};
    plc->stepMap["Main"] = main;
    plc->stepMap["PLC_1/SUB/Init"] = stepmap{"PLC_1/SUB/Init", 40, 55, {}};
    plc->stepMap["PLC_1/FC/Empty"] = stepmap{"PLC_1/FC/Empty", 55, 55, {}};

    EXPECT_EQ(plc->blockStartStep("Main"), 0);
    EXPECT_EQ(plc->blockEndStep("PLC_1/SUB/Init"), 55);
    EXPECT_EQ(plc->blockStartStep("main"), -1);
    EXPECT_EQ(plc->networkStartStep("Main", "Network_2"), 12);
    EXPECT_EQ(plc->networkEndStep("Main", "Network_1"), 13);
    EXPECT_EQ(plc->networkStartStep("Main", "Network_9"), -1);
    EXPECT_EQ(plc->networkEndStep("Nope", "Network_1"), -1);

    QString block;
    int offset = -1;
    EXPECT_TRUE(plc->locateStep(40, block, offset));  // a block's end step belongs to the next
    EXPECT_EQ(block, "PLC_1/SUB/Init");
    EXPECT_EQ(offset, 0);
    EXPECT_TRUE(plc->locateStep(39, block, offset));
    EXPECT_EQ(block, "Main");
    EXPECT_EQ(offset, 39);
    EXPECT_FALSE(plc->locateStep(55, block, offset));

    plc->codeWords = QByteArray(4, '\1');
    plc->operandVars.push_back(std::make_shared<PLC_Var>(plc.get(), "D0", PLC_DataType(PLC_TypeKind::Word)));
    auto remote = std::make_shared<PLC_Var>(plc.get(), "PLC_2::Speed", PLC_DataType(PLC_TypeKind::Int));
    remote->setKind(2);
    plc->remoteVars.push_back(remote);
    plc->jumpPointer("L");
    plc->resetBuildState();
    EXPECT_EQ(plc->blockStartStep("Main"), -1);
    EXPECT_FALSE(plc->locateStep(0, block, offset));
    EXPECT_TRUE(plc->codeWords.isEmpty());
    EXPECT_TRUE(plc->operandVars.empty());
    EXPECT_TRUE(plc->jumpPointers.empty());
    EXPECT_EQ(remote->kind(), 255);
}

// ---- Catalogue lookup

TEST_F(PlcFixture, FindsSupportedDefinitionsByNameOrCallId)
{
    write("Full", fullDescription);
    const auto plc = make("Full");
    PLCFun *mov = plc->instructions.front();
    EXPECT_EQ(plc->findBlockInstruction("MOV", InstructionFamily::Instruction), mov);
    EXPECT_EQ(plc->findBlockInstruction("MOVP", InstructionFamily::Instruction), mov);
    EXPECT_EQ(plc->findBlockInstruction("ADDP", InstructionFamily::Instruction), nullptr);  // no pulse form
    EXPECT_EQ(plc->findBlockInstruction("mov", InstructionFamily::Instruction), nullptr);
    EXPECT_EQ(plc->findBlockInstruction("ADD", InstructionFamily::All)->family(), InstructionFamily::Instruction);
    EXPECT_EQ(plc->findBlockInstruction("ADD", InstructionFamily::Function | InstructionFamily::FunctionBlock)->code(),
              0x9142);
    EXPECT_EQ(plc->findBlockInstruction("TON", InstructionFamily::Instruction), nullptr);

    PLCFun *fb = plc->functionBlocks.front();
    fb->addOverload("TON_X", 12, {});
    // A call id selects whatever the families say.
    EXPECT_EQ(plc->findBlockInstruction("TON@(id:12)", InstructionFamily::Instruction), fb);
    EXPECT_EQ(plc->findBlockInstruction("x@(id:40)", 0), mov);  // 0x28
    EXPECT_EQ(plc->findBlockInstruction("x@(id:37186)", 0)->family(), InstructionFamily::Function);
    EXPECT_EQ(plc->findBlockInstruction("x@(id:999)", 0), nullptr);
    EXPECT_EQ(plc->findBlockInstruction("x@y@(id:40)", 0), nullptr);
    EXPECT_EQ(plc->findBlockInstruction("x@(id:)", 0), nullptr);

    EXPECT_EQ(plc->instructionList(InstructionFamily::All), plc->functionBlocks);
    EXPECT_EQ(plc->instructionList(InstructionFamily::Function | InstructionFamily::Instruction), plc->functions);
    EXPECT_EQ(plc->instructionList(InstructionFamily::Instruction).size(), 3u);
    EXPECT_TRUE(plc->instructionList(0).empty());
}
