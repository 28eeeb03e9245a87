/*
 * Tests how the catalogue tools turn a keyword into records for instructions, user blocks, types,
 * variables, PLCs and hardware modules. Most cases go through call() with ListCatalog or
 * LookupBlockPins and read the JSON answer; some call ToolCatalogUtil directly to pin down one
 * step, such as collecting the terms. Each test adds what it needs to the fixture's PLC_0 before
 * it asks. Misses matter as much as hits, because a missed topic is remembered in the context and
 * changes later answers.
 */
#include "ProjectToolsFixture.h"

#include <agent/base/IoKindCatalog.h>
#include <agent/tools/project/ToolCatalogUtil.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <plcmodel/userfunbase.h>
#include <project/ProjectMag.h>
#include <project/tests/TestTypeFrames.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>

#include <PrintQt.h>

#include <functional>

namespace {

// The installed instruction catalogue and the user FBs Motor, Valve and Motor_FB.
class CatalogLookup : public ProjectToolsFixture
{
protected:
    // Motor_FB is added on top of the fixture's blocks so that two names share the beginning
    // "Motor", which the alias, phrase and exact name tests rely on.
    void SetUp() override
    {
        ProjectToolsFixture::SetUp();
        addTextBlock(plc->getFBs(), QStringLiteral("Motor_FB"), QStringLiteral("st"), motorSource());
    }
    // Names in answer order; since QStringList comparison respects order, tests using this also
    // check the sorting.
    static QStringList names(const QJsonObject &answer)
    {
        QStringList list;
        for (const QJsonValue &entry : answer.value("matches").toArray())
            list.append(entry.toObject().value("name").toString());
        return list;
    }
};

TEST_F(CatalogLookup, KeywordArgumentsBecomeOneCleanTermList)
{
    struct Case
    {
        QJsonObject arguments;
        QStringList terms;
    };
    // Row by row: "ton" repeats "TON" in another case and is dropped along with the blank, and the
    // first spelling stays. A plain string under "keywords" is ignored, so "name" is used.
    // "keyword" wins over "name". The number in the array is skipped. No arguments give an empty
    // list.
    const Case cases[] = {
        {{{"keyword", "TON"}, {"keywords", QJsonArray{"ton", "Cylinder", " "}}}, {"TON", "Cylinder"}},
        {{{"keywords", "TON"}, {"name", "Valve"}}, {"Valve"}},
        {{{"keyword", "TON"}, {"name", "Valve"}}, {"TON"}},
        {{{"keywords", QJsonArray{1, "Motor"}}}, {"Motor"}},
        {{}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ToolCatalogUtil::collectCatalogKeywords(c.arguments), c.terms) << compactJson(c.arguments).toStdString();
    // The same merging for a single and a list argument: "motor_fb" equals "Motor_FB" without
    // regard to case, which leaves two entries.
    EXPECT_EQ(ToolCatalogUtil::collectListArgument({{"name", "Motor_FB"}, {"names", QJsonArray{"motor_fb", "TON"}}},
                                                   "name", "names"),
              QStringList({"Motor_FB", "TON"}));
}

TEST_F(CatalogLookup, ListCatalogAnswersMatchesAliasesAndWorkspaceMisses)
{
    // The quotes belong to the argument and are stripped, so the answer repeats the keyword as
    // TON.
    const QJsonObject ton = call("ListCatalog", {{"keyword", "'TON'"}});
    ASSERT_TRUE(ton.value("ok").toBool()) << compactJson(ton).toStdString();
    EXPECT_EQ(ton.value("keyword").toString(), "TON");
    EXPECT_EQ(ton.value("match_mode").toString(), "fuzzy");
    const QJsonObject record = ton.value("matches").toArray().first().toObject();
    EXPECT_EQ(record.value("kind").toString(), "std_fb");
    EXPECT_EQ(record.value("var_decl_example").toString(), "MyInst : TON;");
    EXPECT_EQ(record.value("call_template").toString(), "TON");
    // The whole first pin is compared, so an extra field in a pin record would fail here too.
    EXPECT_EQ(record.value("pins").toArray().first().toObject(),
              (QJsonObject{{"name", "IN"}, {"dir", "in"}, {"type", "BOOL"}}));
    EXPECT_EQ(record.value("pins").toArray().size(), 4);

    // A conversion has no entry under its own name: it resolves to ANYTO, while the call example
    // keeps the requested conversion in upper case.
    const QJsonObject conversion = call("ListCatalog", {{"keyword", "int_to_real"}});
    const QJsonObject anyTo = conversion.value("matches").toArray().first().toObject();
    EXPECT_EQ(anyTo.value("resolved_to").toString(), "ANYTO");
    EXPECT_EQ(anyTo.value("st_call_example").toString(), "INT_TO_REAL(expr)");
    EXPECT_TRUE(anyTo.contains("pins"));

    // The keyword lacks the underscore, so the answer tells which block it was taken for and where
    // that block is.
    const QJsonObject alias = call("ListCatalog", {{"keyword", "motorfb"}});
    EXPECT_EQ(alias.value("alias").toObject(),
              (QJsonObject{{"input", "motorfb"}, {"resolved", "Motor_FB"}, {"path", "PLC_0/FB/Motor_FB"}}));
    // An exact name needs no such translation, so the alias field stays away.
    EXPECT_FALSE(call("ListCatalog", {{"keyword", "Motor_FB"}}).contains("alias"));

    // No block is called "motor valve"; the words are matched separately, and the hits of both
    // come in one list.
    const QJsonObject phrase = call("ListCatalog", {{"keyword", "motor valve"}});
    EXPECT_EQ(names(phrase), QStringList({"Motor", "Motor_FB", "Valve"}));

    // The keyword has the form of a PLC name but the project has no such PLC. The answer points to
    // Glob with the same text and closes the topic, so that ListCatalog is not asked again.
    const QJsonObject plc7 = call("ListCatalog", {{"keyword", "PLC7"}});
    EXPECT_EQ(plc7.value("error").toString(), "not_found");
    EXPECT_EQ(plc7.value("suggested_call").toObject(),
              (QJsonObject{{"tool", "Glob"}, {"arguments", QJsonObject{{"path", "PLC7"}}}}));
    EXPECT_TRUE(plc7.value("discovery_closed").toBool());
    EXPECT_EQ(plc7.value("closed_topic").toString(), "PLC7");

    // An ordinary unknown word gets advice on how to go on; the hint is text and "next" holds the
    // same choices as a list.
    const QJsonObject unknown = call("ListCatalog", {{"keyword", "Cylinder"}});
    EXPECT_EQ(unknown.value("hint").toString(),
              "Do not retry ListCatalog for this keyword. Create a user FB, or self-implement the algorithm.");
    EXPECT_EQ(unknown.value("next").toArray(), QJsonArray({"Create a user FB", "Self-implement the algorithm"}));
}

TEST_F(CatalogLookup, ClosedTopicsAreRefusedWithoutSearching)
{
    // This miss is what closes the topic, so it has to come before the loop.
    EXPECT_EQ(call("ListCatalog", {{"keyword", "PID"}}).value("error").toString(), "not_found");
    // Case, spaces and an added suffix do not reopen the topic: "pid_loop" and "P I D" both count
    // as PID.
    for (const char *keyword : {"pid", "pid_loop", "P I D"})
        EXPECT_EQ(call("ListCatalog", {{"keyword", keyword}}).value("error").toString(), "discovery_closed") << keyword;
    // "PI" is only the beginning of the closed topic and counts as a new one, so it gets an
    // ordinary miss.
    EXPECT_EQ(call("ListCatalog", {{"keyword", "PI"}}).value("error").toString(), "not_found");

    // A closed keyword refuses only its own entry: "count" is the two keywords asked,
    // "total_matches" the one hit for TON, and the second result carries the refusal.
    const QJsonObject batch = call("ListCatalog", {{"keywords", QJsonArray{"TON", "pid_ctrl"}}});
    EXPECT_TRUE(batch.value("batch").toBool());
    EXPECT_EQ(batch.value("count").toInt(), 2);
    EXPECT_EQ(batch.value("total_matches").toInt(), 1);
    EXPECT_EQ(batch.value("results").toArray().at(1).toObject().value("error").toString(), "discovery_closed");
    // As a plain string "keywords" is ignored, which leaves the call without any keyword.
    EXPECT_EQ(call("ListCatalog", {{"keywords", "TON"}}).value("message").toString(),
              "keyword, keywords[], or name is required");
}

TEST_F(CatalogLookup, MatchListStopsAtTheCap)
{
    // All 60 names match "pump", so the count shows the cap only as long as matchCap is below 60.
    for (int i = 0; i < 60; ++i)
        addTextBlock(plc->getFCs(), QStringLiteral("Pump%1").arg(i), QStringLiteral("st"), QString());
    EXPECT_EQ(call("ListCatalog", {{"keyword", "pump"}}).value("count").toInt(), ToolCatalogUtil::matchCap);
}

TEST_F(CatalogLookup, LookupBlockPinsFindsExactNamesOnly)
{
    // Compares the raw text, which works because QJsonObject writes its keys in sorted order.
    EXPECT_EQ(callText("LookupBlockPins", {}), R"({"error":"name_required","ok":false})");
    // A blank name counts as no name; the direct call shows the message of the lookup function
    // itself.
    const QJsonObject blank = ToolCatalogUtil::lookupBlockPins(project.get(), " ");
    EXPECT_EQ(blank.value("message").toString(), "name or names[] is required");

    // "motor_fb" merges with "Motor_FB", so three names given become two lookups, answered in the
    // order they were asked.
    const QJsonObject batch = call("LookupBlockPins", {{"name", "Motor_FB"}, {"names", QJsonArray{"motor_fb", "TON"}}});
    EXPECT_EQ(batch.value("count").toInt(), 2);
    EXPECT_EQ(batch.value("total_matches").toInt(), 2);
    const QJsonObject user = batch.value("results").toArray().at(0).toObject();
    EXPECT_EQ(names(user), QStringList({"Motor_FB"}));
    EXPECT_EQ(user.value("matches").toArray().first().toObject().value("var_decl_example").toString(),
              "MyInst : Motor_FB;");
    EXPECT_TRUE(batch.value("results").toArray().at(1).toObject().value("matches").toArray().first().toObject().value(
        "exact_match").toBool());

    // A full block path is accepted in place of the name, and the record still carries the plain
    // name.
    EXPECT_EQ(names(call("LookupBlockPins", {{"name", "PLC_0/FB/Motor_FB"}})), QStringList({"Motor_FB"}));
    // "Mot" begins two block names, yet a partial name is a miss here and the hint leads to the
    // fuzzy search.
    EXPECT_EQ(call("LookupBlockPins", {{"name", "Mot"}}).value("hint").toString(),
              "Check spelling; use ListCatalog for fuzzy discover");
}

TEST_F(CatalogLookup, TypeFormsListTheirTypesOrTheirPlaceholder)
{
    // The factory is shared by all projects of the process. It must be set before newProject() so
    // that this project gets test forms, and is cleared straight after so that later projects do
    // not.
    ProjectMag::setUserTypeFormFactory([](ProjectMag *, int mode) -> Framebase * { return new TestTypeForm(mode); });
    std::unique_ptr<ProjectMag> typed = newProject();
    ProjectMag::setUserTypeFormFactory({});
    // The cast holds only because the factory above made this form. Recipe is put in before Batch
    // to show that the answer is sorted by name.
    static_cast<TestTypeForm *>(typed->structForm)->types = {{"Recipe", "a : INT;"}, {"Batch", "b : INT;"}};
    // The tools answer for the project the context points to, so it is switched from the fixture's
    // project to this one.
    context->setProjectMag(typed.get());

    struct Case
    {
        const char *keyword;
        QStringList paths;
        // Whether the record stands for a form without types instead of for a type.
        bool placeholder;
    };
    // A keyword for the kind of form lists all its types, a type name only that type. The
    // enumeration form was given no types, so both its Chinese and its English keyword answer with
    // the path of the form itself.
    const Case cases[] = {
        {"struct", {"GLOBAL/UserStructForm/Batch", "GLOBAL/UserStructForm/Recipe"}, false},
        {"recipe", {"GLOBAL/UserStructForm/Recipe"}, false},
        {"枚举", {"GLOBAL/UserEnumForm"}, true},
        {"ENUM", {"GLOBAL/UserEnumForm"}, true},
    };
    for (const Case &c : cases) {
        const QJsonObject answer = call("ListCatalog", {{"keyword", c.keyword}});
        QStringList found;
        for (const QJsonValue &entry : answer.value("matches").toArray())
            found.append(entry.toObject().value("path").toString());
        EXPECT_EQ(found, c.paths) << c.keyword;
        const QJsonObject first = answer.value("matches").toArray().first().toObject();
        EXPECT_EQ(first.value("empty").toBool(), c.placeholder) << c.keyword;
    }
}

// Makes a static variable; without an address argument setAddress() is not called at all.
PLC_VAR_PTR variable(const QString &name, const PLC_DataType &type, const QString &address = QString())
{
    auto var = std::make_shared<PLC_Var>(name, PLC_VarKind::Static, type);
    if (!address.isEmpty())
        var->setAddress(address);
    return var;
}

// A structure named Big with INT members m0, m1 and so on, to go past the member limit with any
// size wanted.
PLC_DataType structOf(int members)
{
    PLC_NamedTypeList list;
    for (int i = 0; i < members; ++i)
        list.append({QStringLiteral("m%1").arg(i), PLC_DataType(PLC_TypeKind::Int)});
    return PLC_DataType(QStringLiteral("Big"), list, PLC_TypeKind::Struct, true);
}

TEST_F(CatalogLookup, VariableRecordsTellHowAVariableBindsToAnHmiTag)
{
    // Each case brings its own check, because the fields of a record depend on the type.
    struct Case
    {
        const char *name;
        PLC_DataType type;
        std::function<void(const QJsonObject &)> check;
    };
    // The types show the mapping: LINT and ULINT are offered as DINT and UDINT, an enumeration as
    // DINT, and a reference as the type it refers to.
    const Case cases[] = {
        {"bool", PLC_DataType(PLC_TypeKind::Bool),
         [](const QJsonObject &r) {
             // For a scalar the address serves as the reference, so refvar and address are both
             // X0.
             EXPECT_TRUE(r.value("bindable").toBool());
             EXPECT_EQ(r.value("hmi_type").toString(), "BOOL");
             EXPECT_EQ(r.value("refvar").toString(), "X0");
             EXPECT_EQ(r.value("address").toString(), "X0");
         }},
        {"lint", PLC_DataType(PLC_TypeKind::Lint), [](const QJsonObject &r) { EXPECT_EQ(r.value("hmi_type"), "DINT"); }},
        {"ulint", PLC_DataType(PLC_TypeKind::Ulint), [](const QJsonObject &r) { EXPECT_EQ(r.value("hmi_type"), "UDINT"); }},
        {"enum", PLC_DataType(QStringLiteral("Color"), PLC_EnumValueList{{QStringLiteral("Red"), 0}}),
         [](const QJsonObject &r) { EXPECT_EQ(r.value("hmi_type"), "DINT"); }},
        {"time", PLC_DataType(PLC_TypeKind::Time),
         [](const QJsonObject &r) {
             // TIME has no HMI scalar type; the record is still returned, with a hint instead of a
             // binding.
             EXPECT_FALSE(r.value("bindable").toBool());
             EXPECT_EQ(r.value("hint").toString(),
                       "This type is not bindable to an HMI scalar; choose a scalar member/element.");
         }},
        {"reference", PLC_DataType(PLC_TypeKind::Reference, PLC_DataType(PLC_TypeKind::Int)),
         [](const QJsonObject &r) { EXPECT_EQ(r.value("hmi_type"), "INT"); }},
        {"struct", structOf(70),
         [](const QJsonObject &r) {
             // Of the 70 members, 64 are listed and the flag tells that the rest was cut; each
             // member carries its own HMI type.
             EXPECT_EQ(r.value("container"), "struct");
             EXPECT_EQ(r.value("members").toArray().size(), 64);
             EXPECT_TRUE(r.value("members_truncated").toBool());
             EXPECT_EQ(r.value("members").toArray().first().toObject().value("hmi_type"), "INT");
         }},
        {"array", PLC_DataType::fromDeclarationText(QStringLiteral("ARRAY[0..9] OF INT")),
         [](const QJsonObject &r) {
             // The bounds come from the declaration text, so 0..9 gives 0 and 9, and the element
             // type is given both as PLC and as HMI type.
             EXPECT_EQ(r.value("container"), "array");
             EXPECT_EQ(r.value("array_low").toInt(), 0);
             EXPECT_EQ(r.value("array_high").toInt(), 9);
             EXPECT_EQ(r.value("element_type"), "INT");
             EXPECT_EQ(r.value("element_hmi_type"), "INT");
         }},
    };
    for (const Case &c : cases) {
        // The checks run inside this scope, so a failure within a lambda names its case.
        SCOPED_TRACE(c.name);
        const PLC_VAR_PTR var = variable(QString::fromUtf8(c.name), c.type, QStringLiteral("X0"));
        c.check(ToolCatalogUtil::plcVariableRecord(*var, *plc, "plc_var", QString()));
    }
}

TEST_F(CatalogLookup, VariablesAndBindingPathsAreFoundPerPlc)
{
    PLC_NamedTypeList members{{QStringLiteral("Speed"), PLC_DataType(PLC_TypeKind::Int)},
                              {QStringLiteral("Run"), PLC_DataType(PLC_TypeKind::Bool)}};
    // The variable has the same name as the fixture's Motor block, so the dotted keywords below
    // must lead to the variable and its member.
    plc->globalVars.push_back(
        variable("Motor", PLC_DataType(QStringLiteral("Drive"), members, PLC_TypeKind::Struct, true), "D100"));
    // With 60 matching variables the cap applies to variables just as it does to blocks.
    for (int i = 0; i < 60; ++i)
        plc->globalVars.push_back(variable(QStringLiteral("Level%1").arg(i), PLC_DataType(PLC_TypeKind::Int)));

    EXPECT_EQ(call("ListCatalog", {{"keyword", "Level"}}).value("count").toInt(), ToolCatalogUtil::matchCap);
    // A dotted keyword is taken as a binding path: the one hit is the member, and "root" names the
    // variable it belongs to.
    const QJsonObject exact = call("ListCatalog", {{"keyword", "Motor.Speed"}});
    const QJsonArray paths = exact.value("matches").toArray();
    ASSERT_EQ(paths.size(), 1) << compactJson(exact).toStdString();
    EXPECT_EQ(paths.first().toObject().value("kind"), "plc_var_path");
    EXPECT_EQ(paths.first().toObject().value("root"), "Motor");
    EXPECT_TRUE(paths.first().toObject().value("exact_match").toBool());

    // Kind and name are joined so that one lookup checks both: the bare member name must lead to
    // "plc_var_path:Motor.Speed", and the structure itself must not be listed as a path.
    QStringList speedKinds;
    for (const QJsonValue &entry : call("ListCatalog", {{"keyword", "Speed"}}).value("matches").toArray())
        speedKinds.append(entry.toObject().value("kind").toString() + ":" + entry.toObject().value("name").toString());
    EXPECT_TRUE(speedKinds.contains("plc_var_path:Motor.Speed")) << speedKinds.join(",").toStdString();
    EXPECT_FALSE(speedKinds.contains("plc_var_path:Motor"));
}

// Bindable plain variables give no member paths, so a long table of them before a structure leaves its
// members findable.
TEST_F(CatalogLookup, BindingPathsOfAStructureAfterManyPlainVariables)
{
    // Addresses D1000 to D1599 make these variables bindable; they stand before the structure, so
    // a limit that counted them would be used up before Pump is reached.
    for (int i = 0; i < 600; ++i)
        plc->globalVars.push_back(variable(QStringLiteral("Level%1").arg(i), PLC_DataType(PLC_TypeKind::Int),
                                           QStringLiteral("D%1").arg(1000 + i)));
    PLC_NamedTypeList members{{QStringLiteral("Pressure"), PLC_DataType(PLC_TypeKind::Real)}};
    plc->globalVars.push_back(
        variable("Pump", PLC_DataType(QStringLiteral("PumpData"), members, PLC_TypeKind::Struct, true), "D200"));

    // None of the plain variables matches "Pressure", so the hit has to come from the member of
    // the last variable.
    QStringList found;
    for (const QJsonValue &entry : call("ListCatalog", {{"keyword", "Pressure"}}).value("matches").toArray())
        found.append(entry.toObject().value("kind").toString() + ":" + entry.toObject().value("name").toString());
    EXPECT_TRUE(found.contains("plc_var_path:Pump.Pressure")) << found.join(",").toStdString();
}

TEST_F(CatalogLookup, APlcNameAnswersThatPlcsWorkspaceOnly)
{
    // The name PLC_01 begins with PLC_0, so a loose comparison of names would mix the two PLCs.
    PLC_Project *other = addPlc(*project, "PLC_01");
    addTextBlock(other->getFBs(), "Other", "st", motorSource());
    PLC_Project *empty = addPlc(*project, "PLC_2");
    Q_UNUSED(empty);

    // "plc0" without the underscore stands for PLC_0; the answer gives the resolved name in "plc"
    // and repeats the keyword as typed.
    const QJsonObject answer = call("ListCatalog", {{"keyword", "plc0"}});
    EXPECT_EQ(answer.value("container"), "plc_workspace");
    EXPECT_EQ(answer.value("plc"), "PLC_0");
    EXPECT_EQ(answer.value("keyword"), "plc0");
    EXPECT_EQ(answer.value("suggested_call").toObject().value("arguments").toObject().value("path"), "PLC_0");
    const QJsonObject summary = answer.value("summary").toObject();
    EXPECT_TRUE(summary.value("fb").toArray().contains(QJsonValue("PLC_0/FB/Motor")));
    // The slash in the prefix matters: "PLC_01/FB/Other" begins with "PLC_0" but not with
    // "PLC_0/".
    for (const char *key : {"fb", "fc", "sub", "irq", "user_var_tabs"}) {
        for (const QJsonValue &path : summary.value(key).toArray())
            EXPECT_TRUE(path.toString().startsWith("PLC_0/")) << path.toString().toStdString();
    }

    // A PLC without blocks still names its containers, so there is a place to create the first
    // one.
    const QJsonObject bare = call("ListCatalog", {{"keyword", "PLC_2"}}).value("summary").toObject();
    EXPECT_EQ(bare.value("containers").toArray(),
              QJsonArray({"PLC_2/SUB", "PLC_2/FB", "PLC_2/FC", "PLC_2/IRQC"}));
    for (const char *key : {"fb", "fc", "sub", "irq"})
        EXPECT_EQ(bare.value(key).toArray(), QJsonArray()) << key;
}

// Needs no project: the block is built by hand, with its variables deliberately not in the order
// of the pins.
TEST(CatalogPins, UserBlockPinsComeInInOutInOutReturnOrder)
{
    userfunbase block(QStringLiteral("Motor_FB"), QStringLiteral("PLC_0/FB"), 0);
    block.setVariables({std::make_shared<PLC_Var>(QStringLiteral("Done"), PLC_VarKind::Output, PLC_DataType(PLC_TypeKind::Bool)),
                        std::make_shared<PLC_Var>(QStringLiteral("Local"), PLC_VarKind::Static, PLC_DataType(PLC_TypeKind::Int)),
                        std::make_shared<PLC_Var>(QStringLiteral("Data"), PLC_VarKind::InOut, PLC_DataType(PLC_TypeKind::Int)),
                        std::make_shared<PLC_Var>(QStringLiteral("Start"), PLC_VarKind::Input, PLC_DataType(PLC_TypeKind::Bool))});
    QStringList order;
    for (const QJsonValue &pin : ToolCatalogUtil::userBlockPins(&block))
        order.append(pin.toObject().value("name").toString() + ":" + pin.toObject().value("dir").toString());
    // Given as Done, Local, Data, Start, the pins come out by direction; Local is static and
    // therefore no pin.
    EXPECT_EQ(order, QStringList({"Start:in", "Data:io", "Done:out"}));
    // A null block is allowed and has no pins.
    EXPECT_TRUE(ToolCatalogUtil::userBlockPins(nullptr).isEmpty());
}

TEST_F(CatalogLookup, HardwareModulesAndCatalogueQueriesAnswerFromTheFamilyCatalogue)
{
    // Found by the description text: the entry names the detail keyword, which answers the module.
    const QJsonObject thermo = call("ListCatalog", {{"keyword", "thermocouple"}});
    ASSERT_EQ(thermo.value("count").toInt(), 1) << compactJson(thermo).toStdString();
    const QJsonObject module = thermo.value("matches").toArray().first().toObject();
    // "channels" is copied from the answer, so its value is left open, while the other five fields
    // are fixed and no further field may appear.
    EXPECT_EQ(module, (QJsonObject{{"kind", "hardware_module"},
                                   {"name", "QV-4TC"},
                                   {"text", "4 thermocouple inputs"},
                                   {"channels", module.value("channels")},
                                   {"plc", "PLC_0"},
                                   {"detail", "hardware_module:PLC_0:QV-4TC"}}));
    // The detail text is sent back unchanged as the next keyword, which is how a caller gets from
    // a hit to the full module.
    const QJsonObject detail = call("ListCatalog", {{"keyword", module.value("detail")}});
    EXPECT_TRUE(detail.value("ok").toBool()) << compactJson(detail).toStdString();
    EXPECT_EQ(detail.value("module").toObject().value("name"), "QV-4TC");
    EXPECT_EQ(detail.value("match_mode"), "fuzzy");

    // Quotes are stripped from these special keywords as well.
    const QJsonObject modules = call("ListCatalog", {{"keyword", "'hardware_modules:PLC_0'"}});
    // A lower bound, so modules can be added to the catalogue without touching the test.
    EXPECT_GE(modules.value("count").toInt(), 8) << compactJson(modules).toStdString();
    // Mixed case is accepted, and the answer must equal the shared catalogue's own list.
    const QJsonObject kinds = call("ListCatalog", {{"keyword", "Hardware:IO_kinds"}});
    EXPECT_EQ(kinds.value("io_kinds").toArray(), IoKindCatalog::instance().kinds());
    EXPECT_EQ(kinds.value("match_mode"), "fuzzy");
    // The keyword contains a PLC prefix and spaces and has to stay one term, as its unchanged
    // return shows.
    const QJsonObject modbus = call("ListCatalog", {{"keyword", "PLC_0/MB TCP Master"}});
    EXPECT_TRUE(modbus.value("ok").toBool()) << compactJson(modbus).toStdString();
    EXPECT_EQ(modbus.value("keyword"), "PLC_0/MB TCP Master");
}

} // namespace
