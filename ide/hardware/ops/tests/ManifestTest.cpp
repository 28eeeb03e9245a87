// The user variables of an applied hardware configuration: I/O rows into
// their tab, references and soft rows reported, the tab's own rows kept.
#include "OpsFixture.h"

#include <hardware/ops/HardwareAiWrite.h>
#include <project/PLC_Project.h>
#include <variables/frames/Var_formForm.h>
#include <variables/frames/VariableFrames.h>

#include <QJsonDocument>

namespace {

QJsonArray rows(const char *json)
{
    // Text that does not parse gives an empty array without any error, so a typing mistake in a
    // literal shows up as missing rows.
    return QJsonDocument::fromJson(json).array();
}

// Runs user variables through the two steps that follow an applied configuration and returns the
// metadata that remains.
class HardwareManifest : public HardwareOpsFixture
{
protected:
    void beforePlc() override { installVariableFrames(); }
    void TearDown() override
    {
        uninstallVariableFrames();
        HardwareOpsFixture::TearDown();
    }
    // The cast gives null if the frame is missing or of another type, so the variable frames must
    // be installed before a test uses this.
    Var_formForm *userVars() const { return dynamic_cast<Var_formForm *>(plc->findSimpleFrame("User variable")); }
    QJsonObject applied(const QJsonArray &variables, const QJsonObject &arguments = {})
    {
        QJsonObject details{{"user-variables", variables}, {"io_mapping", QJsonArray()}};
        // The manifest is built from the "user-variables" list, so it has to be appended before
        // the metadata is compacted; afterwards both raw lists are gone from the details.
        appendUserVarManifest(&details, plc, arguments);
        compactHardwareWriteMetadata(&details);
        return details;
    }
};

} // namespace

// The four rows split up: DI_Start has an address and is an I/O row, Axis1 is a reference, and
// Lamp and HMI_Go are soft. The manifest puts the I/O row before the reference although the input
// has them the other way round. With no tab given, I/O goes to ProcessVars and the soft tab's name
// is derived from it.
TEST_F(HardwareManifest, RowsAreSortedWrittenAndReported)
{
    const QJsonObject details = applied(rows(R"([
        {"name":"Axis1","type":"axis_ref"},
        {"name":"DI_Start","type":"BOOL","at":"X0","comment":"start"},
        {"name":"Lamp","type":"BOOL","at":"Y0","source":"Placeholder"},
        {"name":"HMI_Go","type":"BOOL","placeholder":true}])"));
    EXPECT_FALSE(details.contains("user-variables"));
    EXPECT_FALSE(details.contains("io_mapping"));
    EXPECT_EQ(details["user_var_manifest"].toArray(),
              rows(R"([{"name":"DI_Start","type":"BOOL","at":"X0","comment":"start"},{"name":"Axis1","type":"axis_ref"}])"));
    EXPECT_EQ(userVars()->exportTabVarManifest("ProcessVars").size(), 1) << "references are not written";
    const QJsonObject pending = details["pending_soft_vars"].toObject();
    EXPECT_EQ(pending["tab"], "ProcessVars_Soft");
    EXPECT_EQ(pending["io_tab"], "ProcessVars");
    EXPECT_EQ(pending["count"], 2);
    EXPECT_EQ(pending["items"].toArray()[0].toObject()["name"], "Lamp") << "a placeholder with an address is soft";

    // Without I/O rows and without a tab the soft rows wait for "SoftVars".
    EXPECT_EQ(applied(rows(R"([{"name":"HMI_Go","type":"BOOL"}])"))["pending_soft_vars"].toObject()["tab"], "SoftVars");
}

// Seeds a tab with two rows, writes one of them again under different case, then locks the tab to
// see what is reported when writing fails.
TEST_F(HardwareManifest, TheTabKeepsItsRowsAndAFailedWriteStillReports)
{
    ASSERT_TRUE(userVars()->aiWriteUserVarRows(rows(R"([{"name":"di_start","type":"BOOL","at":"X1","comment":"old","init":"TRUE"},
                                                       {"name":"Other","type":"INT","at":"D10"}])"),
                                               "Station", true, true, "Write")
                    .ok);
    const QJsonObject answer = writeIoMappingTab(plc, rows(R"([{"name":"DI_Start","type":"BOOL","at":"X0"}])"), "Station");
    // "written" counts the rows of the whole tab after the merge: the replaced di_start and the
    // untouched Other make 2, although one row was passed in.
    EXPECT_EQ(answer["written"], 2) << compact(answer).toStdString();
    EXPECT_EQ(answer["overridden"], 1);
    EXPECT_EQ(answer["appended"], 0);
    EXPECT_EQ(answer["path"], "PLC0/User variable/Station");
    // The new row sets name and address. It has no comment or init, so those stay from the old
    // row; the init TRUE reads back as True.
    const QJsonObject row = userVars()->exportTabVarManifest("Station")[0].toObject();
    EXPECT_EQ(row["name"], "DI_Start");
    EXPECT_EQ(row["at"], "X0");
    EXPECT_EQ(row["comment"], "old");
    EXPECT_EQ(row["init"], "True") << compact(row).toStdString();

    // From here on the tab refuses writes. The manifest must still list DI_Stop, while a direct
    // write answers with the var_tab_locked error.
    ASSERT_TRUE(userVars()->aiSetVarLocked("Station", true, nullptr, nullptr));
    const QJsonObject details = applied(rows(R"([{"name":"DI_Stop","type":"BOOL","at":"X2"}])"), {{"tab", "Station"}});
    EXPECT_EQ(details["user_var_manifest"].toArray(), rows(R"([{"name":"DI_Stop","type":"BOOL","at":"X2"}])"));
    EXPECT_EQ(writeIoMappingTab(plc, rows(R"([{"name":"DI_Stop","type":"BOOL","at":"X2"}])"), "Station")["error"],
              "var_tab_locked");
}
