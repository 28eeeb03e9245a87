/*
 * Checks how variable entries are made from proposals, confirms and reviewed bindings. The first
 * two tests take their input and expected output from variable_cases.json and reach each result by
 * two routes, the direct function and confirmUserVariables, which must agree. The last test spells
 * out its data to show filtering, naming and merging.
 */
#include "OpsFixture.h"

#include <hardware/ops/VariableEntries.h>

#include <gtest/gtest.h>

namespace {

TEST(ProposalVariables, PlaceholdersOfANewProposal)
{
    for (const QJsonValue &value : testJson("variable_cases.json").toObject()["requirement"].toArray()) {
        const QJsonObject c = value.toObject();
        SCOPED_TRACE(c["name"].toString().toStdString());
        const QJsonObject arguments = c["arguments"].toObject();
        EXPECT_EQ(compact(requirementUserVariables(arguments)), compact(c["expect"]));
        // Without bindings the confirm mode makes the same placeholders.
        EXPECT_EQ(compact(confirmUserVariables({}, arguments)), compact(c["expect"]));
    }
}

TEST(ProposalVariables, ConfirmTiesBindingsToTheirChannelsAddresses)
{
    const QJsonObject c = testJson("variable_cases.json").toObject()["mapped"].toObject();
    EXPECT_EQ(compact(mappedUserVariables(c["rows"].toArray(), c["bindings"].toArray(), c["user-variables"].toArray())),
              compact(c["expect"]));
    // The same bindings and variables, now packed in a write document, must give the same result.
    const QJsonObject arguments{{"requirement_mappings", c["bindings"]}, {"user-variables", c["user-variables"]}};
    EXPECT_EQ(compact(confirmUserVariables(c["rows"].toArray(), arguments)), compact(c["expect"]));
}

TEST(ProposalVariables, AcceptedReviewAndNewNames)
{
    // A gets its address normalised from "%x0" to "X0". B has no address and takes its io_kind as
    // comment. P, a pulse output, and Dir, whose Y1 is named as dir_out in the arguments, give no
    // variable.
    const QJsonArray bindings{QJsonObject{{"var_name", "A"}, {"io_kind", "di"}, {"at", "%x0"}, {"comment", "c"}},
                              QJsonObject{{"var_name", "B"}, {"io_kind", "ai_420ma"}, {"placeholder", true}},
                              QJsonObject{{"var_name", "P"}, {"io_kind", "do_pulse"}},
                              QJsonObject{{"var_name", "Dir"}, {"io_kind", "do_npn"}, {"at", "Y1"}}};
    // Entry "a" repeats A in another case and is dropped, as are the plain text and "Y001"; U
    // keeps its extra key.
    const QJsonArray dialog{QJsonObject{{"name", "a"}}, QJsonObject{{"name", "U"}, {"type", "INT"}, {"extra", 1}}, "text",
                            QJsonObject{{"name", "Y001"}}};
    const QJsonObject arguments{{"pulse_wizard", QJsonObject{{"hsp_outputs", QJsonArray{QJsonObject{{"dir_out", QJsonObject{{"port_label", "Y1"}}}}}}}}};
    EXPECT_EQ(compact(variablesFromBindings(bindings, dialog, arguments)),
              R"([{"at":"X0","comment":"c","name":"A","type":"BOOL"},{"comment":"ai_420ma","name":"B","type":"UINT"},)"
              R"({"extra":1,"name":"U","type":"INT"}])");

    QJsonArray destination{QJsonObject{{"name", "Axis1"}}};
    // Names are compared trimmed and without regard to case: " axis1" is already there, the blank
    // name is skipped, and "Hsc1" wins over the later "hsc1".
    appendNewNames(&destination, {QJsonObject{{"name", " axis1"}}, QJsonObject{{"name", "Hsc1"}}, QJsonObject{{"name", " "}},
                                  QJsonObject{{"name", "hsc1"}}});
    EXPECT_EQ(compact(destination), R"([{"name":"Axis1"},{"name":"Hsc1"}])");
    // A null destination must be tolerated; the test passes if the call returns.
    appendNewNames(nullptr, destination);
}

} // namespace
