/*
 * Drives one hardware round from start to end: propose, unreviewed confirm, accepted confirm,
 * repeated confirm, channel parameters, delete, save and reopen. road() holds the steps, and two
 * fixtures run it on different catalogues, each with that catalogue's name for the analogue input
 * group. The steps share one frame and depend on their order, as the confirm reuses the slots and
 * mappings that the proposal returned. Snapshots of layout, channel rows and bindings taken at the
 * start show which steps leave the project alone.
 */
#include "OpsFixture.h"

#include <hardware/pluginapi/FieldbusServices.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/ops/HardwareConfigOps.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/MenuParameter.h>
#include <hardware/rack/Module.h>
#include <hardware/fieldbushost/PLC_MapService.h>
#include <project/PLC_Project.h>

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

// The assistant's whole hardware round on a new QV110 project.
class AiHardwareRoad : public HardwareOpsFixture
{
protected:
    void SetUp() override { setUpWithCatalog(QStringLiteral("Rack4"), "PLC_0"); }
    // The round with the CPU's analogue input group of the catalogue in use.
    void road(const QString &analogueGroup);

    // Each binding becomes one "instance|key=address" text, so a changed address counts as a
    // difference too. Sorting makes two snapshots comparable whatever order the service lists them
    // in.
    QStringList bindings() const
    {
        QStringList keys;
        for (const FieldbusMapAllocatedBinding &b : plc->mapService()->bindings())
            keys << b.instanceId + "|" + b.bindingKey + "=" + b.address;
        keys.sort();
        return keys;
    }
    // The stored value's text and, when the page shows the channel, the text its editor shows.
    static QString inputType(const Module *cpu, const QString &group, int channel, QString *shown = nullptr)
    {
        // Pages are held by QPointer, which turns null when the page is deleted, so each one is
        // tested before use.
        for (const QPointer<menubase> &page : cpu->pages) {
            if (!page || page->name != group)
                continue;
            for (const MenuParameterPtr &parameter : page->data->parameters) {
                if (parameter->name != QLatin1String("Input Type"))
                    continue;
                if (shown) {
                    // The cast gives null when the channel has no widget or the widget is no combo
                    // box; "no editor" then fails the comparison with a readable text.
                    auto *editor = qobject_cast<QComboBox *>(parameter->channelValues.value(channel).widget.data());
                    *shown = editor ? editor->currentText() : QStringLiteral("no editor");
                }
                return parameter->allowedText(parameter->channelValue(channel));
            }
        }
        // Reached when neither a page nor a parameter matched; shown keeps its old value in that
        // case.
        return QStringLiteral("no ") + group;
    }
};

// The installed catalogue's CPU and modules.
class AiHardwareRoadInstalled : public AiHardwareRoad
{
protected:
    // Replaces the base SetUp without calling it, so the Rack4 catalogue is not set up first.
    void SetUp() override { setUpWithCatalog(QString(), "PLC_0"); }
};

TEST_F(AiHardwareRoad, ProposeReviewConfirmParametersDeleteAndReopen)
{
    road(QStringLiteral("AI Config"));
}

TEST_F(AiHardwareRoadInstalled, ProposeReviewConfirmParametersDeleteAndReopen)
{
    road(QStringLiteral("Analog inputs"));
}

// The function returns void because the ASSERT macros leave it with a plain return. A failed
// ASSERT therefore skips the later steps, which build on the earlier results.
void AiHardwareRoad::road(const QString &analogueGroup)
{
    const QJsonObject layoutBefore = frame->slotLayoutJson();
    const QJsonArray rowsBefore = frame->ioChannelRows();
    const QStringList bindingsBefore = bindings();

    // 1. The proposal is a dry run.
    const QJsonObject proposal = HardwareConfigOps::write(
        frame, {{"mode", "propose"}, {"requirements", QJsonArray{QJsonObject{{"io_kind", "di"}, {"points", 20}}}}});
    ASSERT_TRUE(proposal["ok"].toBool()) << compact(proposal).toStdString();
    EXPECT_EQ(proposal["mode"], "propose");
    EXPECT_EQ(proposal["path"], "PLC_0/Hardwareconfig");
    const QJsonArray satisfied = proposal["satisfied_by_existing"].toArray();
    ASSERT_EQ(satisfied.size(), 1);
    // The number of requested points that the present hardware covers. It splits the mappings
    // below: if it were 8, IO_1 to IO_8 would come from existing hardware and IO_9 to IO_20 from
    // proposed modules.
    const int free = satisfied[0]["satisfied_channels"].toInt();
    EXPECT_GT(free, 0);
    EXPECT_EQ(satisfied[0]["channel_mappings"].toArray().first()["slot"].toInt(), 0) << "the CPU's own inputs first";
    const QJsonArray changes = proposal["proposed_slot_changes"].toArray();
    ASSERT_FALSE(changes.isEmpty());
    const QJsonArray mappings = proposal["requirement_mappings"].toArray();
    ASSERT_EQ(mappings.size(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(mappings[i]["var_name"], QStringLiteral("IO_%1").arg(i + 1));
        EXPECT_EQ(mappings[i]["source"], i < free ? "existing_hardware" : "proposed_module") << i;
    }
    // Layout, rows and bindings are compared separately, since a proposal could leave the slots
    // alone and still touch the channels.
    EXPECT_EQ(frame->slotLayoutJson(), layoutBefore);
    EXPECT_EQ(frame->ioChannelRows(), rowsBefore);
    EXPECT_EQ(bindings(), bindingsBefore);

    // 2. A confirm the model writes itself goes back to the review.
    const QJsonObject confirmDocument{{"mode", "confirm"}, {"slots", changes}, {"requirement_mappings", mappings}};
    const QJsonObject unreviewed = HardwareConfigOps::write(frame, confirmDocument);
    EXPECT_EQ(unreviewed["mode"], "propose");
    EXPECT_TRUE(unreviewed["review_required"].toBool());
    EXPECT_EQ(frame->slotLayoutJson(), layoutBefore);

    // 3. The accepted review installs the modules; every variable gets its channel's address.
    HardwareConfigOps::acceptReviewedConfirm(confirmDocument);
    // The very document refused above is sent again, so only the acceptance registered just before
    // makes the difference.
    const QJsonObject confirmed = HardwareConfigOps::write(frame, confirmDocument);
    ASSERT_TRUE(confirmed["ok"].toBool()) << compact(confirmed).toStdString();
    for (const QJsonValue &change : changes)
        EXPECT_EQ(frame->moduleNameAtSlot(change["slot"].toInt()), change["module"].toString());
    const QJsonArray variables = confirmed["user-variables"].toArray();
    ASSERT_EQ(variables.size(), 20) << compact(variables).toStdString();
    // Collected after the confirm, so that the rows of the newly installed modules are included.
    QSet<QString> rowAddresses;
    for (const QJsonValue &row : frame->ioChannelRows())
        rowAddresses.insert(row["at"].toString());
    QSet<QString> taken;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(variables[i]["name"], QStringLiteral("IO_%1").arg(i + 1));
        const QString at = variables[i]["at"].toString();
        EXPECT_TRUE(rowAddresses.contains(at)) << i << " " << at.toStdString();
        // The set holds the addresses given out so far, so two variables on the same channel fail
        // here.
        EXPECT_FALSE(taken.contains(at)) << at.toStdString();
        taken.insert(at);
        // An absent "placeholder" key reads as false, so a variable passes with the key missing or
        // false.
        EXPECT_FALSE(variables[i]["placeholder"].toBool());
    }
    EXPECT_NE(bindings(), bindingsBefore) << "the new modules' channels are bound in the map service";

    // 4. The same accepted confirm again changes nothing.
    HardwareConfigOps::acceptReviewedConfirm(confirmDocument);
    EXPECT_TRUE(HardwareConfigOps::write(frame, confirmDocument)["noop"].toBool());

    // 5. The channel parameter round.
    const QJsonObject parameters = HardwareConfigOps::write(
        frame, {{"mode", "set_channel_params"}, {"slot", 0},
                {"groups", QJsonObject{{analogueGroup, QJsonObject{{"1", QJsonObject{{"Input Type", "4-20mA"}}}}}}}});
    ASSERT_TRUE(parameters["ok"].toBool()) << compact(parameters).toStdString();
    QString shown;
    // The document counts channels from 1 and the stored values from 0, so key "1" above is read
    // back as index 0. The stored value and the editor are checked apart, because one could change
    // without the other.
    EXPECT_EQ(inputType(rack, analogueGroup, 0, &shown), "4-20mA");
    EXPECT_EQ(shown, "4-20mA") << "the General page shows the value";

    // 6. Delete empties slot 1 and releases its bindings.
    const QStringList boundBeforeDelete = bindings();
    // The snapshot just above is needed because the confirm has added bindings since the start;
    // the count must fall against that state.
    const QJsonObject deleted = HardwareConfigOps::deleteModule(frame, {{"path", "PLC_0/Hardwareconfig"}, {"slot", 1}});
    ASSERT_TRUE(deleted["ok"].toBool()) << compact(deleted).toStdString();
    EXPECT_EQ(frame->moduleNameAtSlot(1), "");
    EXPECT_LT(bindings().size(), boundBeforeDelete.size());

    // 7. The saved project holds the result.
    const QJsonObject layout = frame->slotLayoutJson();
    ASSERT_TRUE(project->saveProject());
    // A second project object reads the file, so what is compared below comes from the disk and
    // not from the objects still in memory.
    auto reopened = newProject();
    ASSERT_TRUE(reopened->openProjectFile(temp.path() + "/PRJ/Project.xml"));
    PLC_Project *back = reopened->findPlc("PLC_0");
    ASSERT_NE(back, nullptr);
    auto *again = qobject_cast<Hardwareconfig *>(back->findSimpleFrame("Hardwareconfig"));
    ASSERT_NE(again, nullptr);
    // Only "slots" is compared, in compact text form; other keys of the layout are not part of
    // this check.
    EXPECT_EQ(compact(again->slotLayoutJson()["slots"]), compact(layout["slots"]));
    EXPECT_EQ(inputType(again->cpuModule(), analogueGroup, 0), "4-20mA");
}

} // namespace
