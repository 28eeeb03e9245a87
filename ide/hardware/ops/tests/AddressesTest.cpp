#include "OpsFixture.h"

#include <frames/ProgramEditorFrame.h>
#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/ops/ChannelAddresses.h>
#include <hardware/ops/ChannelMapping.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/ldeditsForm.h>
#include <project/PLC_Project.h>
#include <variables/frames/VariableFrames.h>
#include <variables/frames/Var_formForm.h>

#include <app/HorizontalTabWidget.h>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

TEST(Addresses, FormsSetsComparisonAndDisplay)
{
    AddressSet inputs;
    insertAddress("%X7", &inputs);
    for (const char *same : {"x07", "X007", "X7", " %x7 "})
        EXPECT_TRUE(containsAddress(inputs, same)) << same;
    EXPECT_FALSE(containsAddress(inputs, "X8"));
    EXPECT_FALSE(containsAddress(inputs, ""));
    AddressSet words;
    insertAddress("IW4", &words);
    EXPECT_TRUE(containsAddress(words, "%iw004"));
    EXPECT_FALSE(containsAddress(AddressSet(), "X7"));

    AddressSet raw{"%x010", "d100"};
    canonicaliseAddressSet(&raw);
    EXPECT_TRUE(containsAddress(raw, "X8") == false && containsAddress(raw, "X10") && raw.contains("D100"));

    const struct
    {
        const char *a, *b;
        bool same;
    } pairs[] = {{"X010", "x10", true}, {"IW4", "IW004", false}, {"", "", false}, {"%Y1", "y001", true}, {"D100", "D0100", false}};
    for (const auto &p : pairs)
        EXPECT_EQ(sameAddress(p.a, p.b), p.same) << p.a << " " << p.b;

    const struct
    {
        const char *in, *out;
    } shown[] = {{"D8000", "%D8000"}, {"Y17", "%Y017"}, {"Y18", "%Y18"}, {"x10", "%X010"}, {"%d100", "%D100"}, {"I0.1", "%I0.1"}, {" ", ""}};
    for (const auto &s : shown)
        EXPECT_EQ(displayAddress(s.in), QString::fromLatin1(s.out)) << s.in;

    AddressSet used;
    insertIfCandidate(inputs, &used, "", "x0007");
    insertIfCandidate(inputs, &used, "Y7", "X7");
    EXPECT_TRUE(containsAddress(used, "X7"));
    EXPECT_FALSE(containsAddress(used, "Y7"));
}

TEST(Addresses, AreasKindsAndTypes)
{
    const struct
    {
        const char *address;
        int area;
    } areas[] = {{"%IX0.0", 0}, {"QW2", 2}, {"M10", 3}, {"y3", 1}, {"D5", 2}, {"I1", 0}};
    for (const auto &a : areas)
        EXPECT_EQ(addressArea(a.address), a.area) << a.address;
    const struct
    {
        const char *kind;
        int area;
        const char *type;
    } kinds[] = {{"ai", 3, "REAL"},          {"ai_420ma", 2, "UINT"}, {"DO_NPN", 1, "BOOL"},     {"modbus_input", 2, "REAL"},
                 {"int16", 3, "INT"},        {"udint", 3, "DINT"},    {"modbus_discrete", 0, "BOOL"}, {"modbus_coil", 1, "BOOL"},
                 {"hmi_bool", 3, "BOOL"},    {"", 3, "REAL"}};
    for (const auto &k : kinds) {
        EXPECT_EQ(ioKindArea(k.kind), k.area) << k.kind;
        EXPECT_EQ(varTypeForIoKind(k.kind), QString::fromLatin1(k.type)) << k.kind;
    }
    EXPECT_TRUE(isPulseIoKind(" DI_HSC"));
    EXPECT_FALSE(isPulseIoKind("di"));
    EXPECT_TRUE(isPlaceholderRow({{"at", "%d8000"}}));
    EXPECT_TRUE(isPlaceholderRow({{"at", "X1"}, {"placeholder", true}}));
    EXPECT_FALSE(isPlaceholderRow({{"at", "D8000"}}));
}

TEST(Addresses, FreeChannelsTakeOnlyFittingRows)
{
    // Rows of no catalogue module: no verdict, so area and type decide.
    const struct
    {
        QJsonObject row;
        const char *kind;
        bool accepted;
    } rows[] = {{{{"at", "D10"}, {"type", "BOOL"}}, "", false},
                {{{"at", "X1"}, {"type", "WORD"}}, "", false},
                {{{"at", "X1"}}, "di", true},
                {{{"at", "Y1"}}, "di", false},
                {{{"at", "M1"}}, "di", true},
                {{{"at", "D1"}, {"type", "UINT"}}, "ai_420ma", true},
                {{{"at", ""}}, "di", false}};
    for (const auto &r : rows)
        EXPECT_EQ(rowAcceptsVariable(r.row, {}, "QV100", r.kind), r.accepted) << compact(r.row).toStdString() << r.kind;

    const QJsonArray free{QJsonObject{{"at", "X0"}}, QJsonObject{{"at", "X1"}}, QJsonObject{{"at", "X2"}}};
    AddressSet occupied{"X1"};
    QJsonArray taken;
    EXPECT_EQ(takeFreeRows(free, &occupied, "QV100", "di", 2, &taken), 2);
    EXPECT_EQ(compact(taken), R"([{"at":"X0"},{"at":"X2"}])");
    for (const char *address : {"X0", "X1", "X2"})
        EXPECT_TRUE(containsAddress(occupied, address)) << address;
    EXPECT_EQ(takeFreeRows(free, nullptr, "QV100", "di", 2, nullptr), 0);
}

TEST(Addresses, ProposedEntriesAndBindingEntries)
{
    const QJsonObject listed{{"supported_io_kinds", QJsonArray{"do"}}};
    EXPECT_TRUE(slotEntryAcceptsIoKind("QV100", listed, "do_npn"));
    EXPECT_FALSE(slotEntryAcceptsIoKind("QV100", listed, "di"));
    EXPECT_TRUE(slotEntryAcceptsIoKind("QV100", listed, " "));

    HardwareCatalogUtil::setCatalogRoot(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/Rack4"));
    EXPECT_TRUE(slotEntryAcceptsIoKind("QV100", {{"module", "TK2561"}, {"dir", "Input"}}, "di"));
    EXPECT_FALSE(slotEntryAcceptsIoKind("QV100", {{"module", "TK2561"}, {"dir", "Output"}}, "di"));
    EXPECT_FALSE(slotEntryAcceptsIoKind("QV100", {{"module", "QV110"}}, "di")) << "the CPU is no proposed module";
    EXPECT_FALSE(slotEntryAcceptsIoKind("QV100", {{"module", "TK4670"}}, "ai_420ma")) << "word kinds need listed kinds";
    HardwareCatalogUtil::setCatalogRoot(QString());

    EXPECT_EQ(compact(makeBindingEntry("A", "di", {{"slot", 1}, {"channel", 2}, {"at", ""}, {"module", " TK2561 "}}, "proposed_module", "")),
              R"({"at_pending":true,"channel":2,"io_kind":"di","module":"TK2561","slot":1,"source":"proposed_module","var_name":"A"})");
    EXPECT_EQ(compact(makeBindingEntry("B", "do", {}, "placeholder", "why")),
              R"({"comment":"why","io_kind":"do","placeholder":true,"source":"placeholder","var_name":"B"})");
    EXPECT_EQ(compact(makeBindingEntry("C", "di", {{"slot", 0}, {"channel", 1}, {"at", " %x1 "}, {"type", "BOOL"}}, "existing_hardware", "")),
              R"({"at":"X1","channel":1,"io_kind":"di","slot":0,"source":"existing_hardware","type":"BOOL","var_name":"C"})");
}

} // namespace

namespace {

// A PLC whose user variable frame and ladder editors are the real ones.
class AddressesInUse : public HardwareOpsFixture
{
protected:
    void beforePlc() override
    {
        installVariableFrames();
        registerLadderEditor();
    }
    void TearDown() override
    {
        uninstallVariableFrames();
        HardwareOpsFixture::TearDown();
    }
    void ladder(ProgramEditorFrame *block, const QStringList &il)
    {
        auto *editor = block ? dynamic_cast<ldeditsForm *>(block->editor()) : nullptr;
        ASSERT_NE(editor, nullptr);
        if (editor->networkList().isEmpty())
            editor->insertNetworks(1, true);
        QString note;
        ASSERT_TRUE(editor->networkList().first()->network()->rebuildFromIl(il, &note)) << note.toStdString();
    }
    static QStringList sorted(const AddressSet &set)
    {
        QStringList list = set.values();
        list.sort();
        return list;
    }
};

// Rows the user has typed but not saved and operands the ladder uses without
// a declaration hold their channels as much as the PLC's declared variables.
TEST_F(AddressesInUse, VariablesUnsavedRowsAndLadderOperandsHoldTheirChannels)
{
    auto *userVars = dynamic_cast<Var_formForm *>(plc->findSimpleFrame("User variable"));
    ASSERT_NE(userVars, nullptr);
    auto declared = std::make_shared<PLC_Var>(plc, "Declared", PLC_DataType());
    declared->setAddress("X0");
    plc->globalVars.push_back(declared);

    const QJsonArray rows{QJsonObject{{"name", "Typed"}, {"type", "BOOL"}, {"at", "%x001"}}};
    ASSERT_TRUE(userVars->aiWriteUserVarRows(rows, "Typed rows", true, true, "Write").ok);
    const QJsonArray hiddenRows{QJsonObject{{"name", "Hidden"}, {"type", "BOOL"}, {"at", "X2"}}};
    ASSERT_TRUE(userVars->aiWriteUserVarRows(hiddenRows, "Closed tab", true, true, "Write").ok);
    userVars->closeTab(indexOfTabPage(userVars->getTab(), userVars->findUserVarTabByName("Closed tab")));
    ASSERT_EQ(userVars->findUserVarTabByName("Closed tab"), nullptr);
    ladder(plc->mainProgramFrame(), {"LD X3", "OUT Y0"});
    ladder(addBlock(plc->getFBs(), "Motor"), {"LD X10", "OUT Y1"});
    ladder(addBlock(plc->getFCs(), "Scale"), {"LDI X4", "OUT Y2"});
    ladder(addBlock(plc->getSubPrograms(), "Sub"), {"LD X5", "OUT Y3"});
    // Only the frame's rows and the networks know the rest: building the
    // networks put their operands into the PLC's list, which is cleared here.
    plc->globalVars.assign({declared});

    QJsonArray candidates;
    for (const char *at : {"X0", "X1", "X2", "X3", "X4", "X5", "X6", "X7", "X010", "Y0", "Y1", "Y2", "Y3"})
        candidates.append(QJsonObject{{"at", at}});
    EXPECT_EQ(sorted(usedAddressesInProject(plc, candidates)),
              QStringList({"X0", "X000", "X001", "X003", "X004", "X010", "X1", "X10", "X3", "X4", "Y0", "Y000",
                           "Y001", "Y002", "Y1", "Y2"}))
        << "the hidden tab's row and the sub-program's operands are not read";
    EXPECT_TRUE(usedAddressesInProject(plc, {}).isEmpty());
    EXPECT_TRUE(usedAddressesInProject(nullptr, candidates).isEmpty());

    // A propose leaves those channels alone.
    const AddressSet occupied = occupiedAddresses(frame, frame->ioChannelRows(), {});
    for (const char *at : {"X1", "X3", "Y0"})
        EXPECT_TRUE(containsAddress(occupied, at)) << at;
    EXPECT_FALSE(containsAddress(occupied, "X2"));
}

} // namespace
