/*
 * Runs HardwareConfigOps on a real frame and compares the JSON answers and the resulting rack. The
 * first test is driven by write_cases.json: each case may install modules, accept a review, send
 * one document and then check the answer, the layout and a CPU parameter. The second calls propose
 * and confirm directly, without going through write().
 */
#include "OpsFixture.h"

#include <hardware/frame/Hardwareconfig.h>
#include <hardware/ops/HardwareConfigOps.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/MenuParameter.h>
#include <hardware/rack/Module.h>

#include <gtest/gtest.h>

namespace {

class Write : public HardwareOpsFixture
{
protected:
    // Lists the filled slots as "slot:module", so a case states only the modules it expects and
    // empty slots need no entry.
    QStringList layout() const
    {
        QStringList modules;
        for (const QJsonValue &value : frame->slotLayoutJson()["slots"].toArray()) {
            const QJsonObject slot = value.toObject();
            if (!slot["module"].toString().isEmpty())
                modules << QStringLiteral("%1:%2").arg(slot["slot"].toInt()).arg(slot["module"].toString());
        }
        return modules;
    }
    // Returns the stored number and not its display text. A missing page or parameter records a
    // failure and gives -1, so the test carries on.
    int cpuParameter(const char *group, const char *name, int channel) const
    {
        for (const QPointer<menubase> &page : rack->pages) {
            if (!page || page->name != QLatin1String(group))
                continue;
            for (const MenuParameterPtr &parameter : page->data->parameters) {
                if (parameter->name == QLatin1String(name))
                    return parameter->channelValue(channel);
            }
        }
        ADD_FAILURE() << "no " << group << "/" << name;
        return -1;
    }
};

TEST_F(Write, ModesChecksAndResults)
{
    for (const QJsonValue &value : testJson("write_cases.json").toArray()) {
        const QJsonObject c = value.toObject();
        SCOPED_TRACE(c["name"].toString().toStdString());
        // Each case starts on a fresh fixture. The test framework has already called SetUp once
        // and calls TearDown once at the end, so tearing down first keeps the calls paired.
        TearDown();
        SetUp();
        for (const QJsonValue &install : c["install"].toArray()) {
            QString error;
            // An install entry is a pair of slot and module name. A failed install ends the whole
            // test, since the checks after it would say nothing.
            ASSERT_TRUE(frame->addModuleAtSlot(install[0].toInt(), install[1].toString(), &error)) << error.toStdString();
        }
        const QJsonObject document = c["document"].toObject();
        // The acceptance must come before the write, and it is given for the same document.
        if (c["accept"].toBool())
            HardwareConfigOps::acceptReviewedConfirm(document);
        const QJsonObject result = HardwareConfigOps::write(frame, document);
        const QJsonObject expect = c["expect"].toObject();
        // Only the keys named in "expect" are compared; further keys in the answer do not fail the
        // case.
        for (auto it = expect.begin(); it != expect.end(); ++it)
            EXPECT_EQ(compact(result[it.key()]), compact(it.value())) << it.key().toStdString() << " in " << compact(result).toStdString();
        if (c.contains("satisfied")) {
            EXPECT_EQ(result["satisfied_by_existing"].toArray().size(), c["satisfied"].toInt());
        }
        if (c.contains("mappings")) {
            const QJsonArray mappings = result["requirement_mappings"].toArray();
            // The count is asserted first because last() needs an array that is not empty.
            // Generated names count from 1, so 20 mappings end with IO_20.
            ASSERT_EQ(mappings.size(), c["mappings"].toInt());
            EXPECT_EQ(mappings.last()["var_name"], QStringLiteral("IO_%1").arg(mappings.size()));
            EXPECT_TRUE(mappings.last()["at_pending"].toBool());
        }
        if (c.contains("layout")) {
            EXPECT_EQ(layout().join(' '), QStringList(c["layout"].toVariant().toStringList()).join(' '));
        }
        if (c.contains("input_type_1")) {
            // The case key counts channels from 1, the parameter from 0.
            EXPECT_EQ(cpuParameter("AI Config", "Input Type", 0), c["input_type_1"].toInt());
        }
    }
    // Without a frame the answer is an error object.
    EXPECT_EQ(HardwareConfigOps::write(nullptr, {{"mode", "propose"}, {"user-variables", QJsonArray{"A"}}})["error"], "hardware_not_found");
}

// Propose and confirm reached with a document that has no slot list (a
// channel parameter round) say so; a frame outside any PLC reports no usage.
TEST_F(Write, ProposeAndConfirmNeedASlotListAndUsageNeedsAPlc)
{
    const QJsonObject round{{"mode", "set_channel_params"}, {"groups", QJsonObject()}};
    for (const QJsonObject &result : {HardwareConfigOps::propose(frame, round), HardwareConfigOps::confirm(frame, round)}) {
        EXPECT_FALSE(result["ok"].toBool());
        EXPECT_EQ(result["error"], "missing_slots");
        EXPECT_EQ(result["message"], "Hardware Write JSON must include slots array");
    }
    Hardwareconfig bare(nullptr);
    const QJsonObject result = HardwareConfigOps::propose(&bare, {{"mode", "propose"}, {"user-variables", QJsonArray{"Level"}}});
    EXPECT_TRUE(result["ok"].toBool()) << compact(result).toStdString();
    EXPECT_FALSE(result.contains("io_usage"));
    // Apart from the frame this is the same proposal as above, so the frame alone decides whether
    // "io_usage" appears.
    EXPECT_TRUE(HardwareConfigOps::propose(frame, {{"mode", "propose"}, {"user-variables", QJsonArray{"Level"}}}).contains("io_usage"));
}

} // namespace
