#include "OpsFixture.h"

#include <agent/base/IoKindCatalog.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/ops/HardwareCatalogResources.h>
#include <hardware/ops/HardwareConfigOps.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using HardwareConfigOps::deleteModule;

class DeleteAndCatalog : public HardwareOpsFixture
{
protected:
    void install(int slot, const QString &module)
    {
        QString error;
        ASSERT_TRUE(frame->addModuleAtSlot(slot, module, &error)) << error.toStdString();
    }
    QJsonObject resource(const QString &name, const ProjectMag *in)
    {
        QString text;
        EXPECT_TRUE(hardwareCatalogResource(in, name, &text)) << name.toStdString();
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }
};

TEST_F(DeleteAndCatalog, DeleteFindsTheModuleAndLeavesTheOthersInTheirSlots)
{
    install(2, "TK3908");
    install(3, "TK2561");
    EXPECT_EQ(compact(deleteModule(nullptr, {{"slot", 2}})),
              R"({"error":"hardware_not_found","message":"Hardwareconfig frame unavailable","ok":false})");
    const QJsonObject missing = deleteModule(frame, {{"path", "PLC0/Hardwareconfig"}, {"content", "not json"}});
    EXPECT_EQ(missing["error"], "missing_slot_or_module");
    EXPECT_EQ(missing["message"], "Hardware Delete requires slot and/or module on PLC_x/Hardwareconfig");
    EXPECT_EQ(missing["hint"], R"(Examples: Delete({"path":"PLC_0/Hardwareconfig","module":"TK2561"}) or Delete({"path":"PLC_0/Hardwareconfig","slot":2}))");
    const struct
    {
        QJsonObject arguments;
        const char *error;
        const char *message;
    } refusals[] = {{{{"slot", 3}, {"module", "TK3908"}}, "module_mismatch", "Slot 3 has module TK2561, not TK3908"},
                    {{{"module", "TK4670"}}, "module_not_installed", "Module TK4670 is not installed in any extend slot"},
                    {{{"slot", 1}}, "slot_empty", "Slot 1 has no module to remove"},
                    {{{"slot", 9}}, "slot_empty", "Slot 9 has no module to remove"}};
    for (const auto &r : refusals) {
        const QJsonObject result = deleteModule(frame, r.arguments);
        EXPECT_EQ(result["error"].toString(), QLatin1String(r.error)) << compact(r.arguments).toStdString();
        EXPECT_EQ(result["message"].toString(), QLatin1String(r.message));
    }
    frame->setMonitor(true);
    EXPECT_EQ(compact(deleteModule(frame, {{"slot", 3}})),
              R"({"error":"remove_failed","message":"Hardware cannot be changed while monitoring","ok":false})");
    frame->setMonitor(false);
    EXPECT_EQ(frame->moduleNameAtSlot(3), "TK2561");

    EXPECT_EQ(compact(deleteModule(frame, {{"content", R"({"slots":[{"slot":2}]})"}})),
              R"({"module":"TK3908","ok":true,"path":"PLC0/Hardwareconfig","removed":true,"slot":2})");
    EXPECT_EQ(frame->moduleNameAtSlot(2), "");
    EXPECT_EQ(frame->moduleNameAtSlot(3), "TK2561");
    EXPECT_EQ(compact(deleteModule(frame, {{"module", "tk2561"}})),
              R"({"module":"TK2561","ok":true,"path":"PLC0/Hardwareconfig","removed":true,"slot":3})");
    EXPECT_EQ(frame->moduleNameAtSlot(3), "");
}

TEST_F(DeleteAndCatalog, CatalogNamesAnswerModulesKindsAndModbusLeaves)
{
    install(1, "TK4670");
    const QJsonObject list = resource("HARDWARE_MODULES", project.get());
    EXPECT_EQ(list["keyword"], "HARDWARE_MODULES");
    EXPECT_EQ(list["count"].toInt(), 8);
    EXPECT_EQ(compact(list["modules"].toArray().at(1)), R"({"channels":8,"name":"TK2561","text":"8 digital inputs"})");
    EXPECT_EQ(resource(" PLC1/hardware_modules ", project.get())["count"].toInt(), 8) << "no PLC1: the first PLC";
    EXPECT_EQ(resource("hardware_modules:PLC0", project.get())["ok"], true);

    const QJsonObject cpu = resource("hardware_module:PLC0:slot:0", project.get());
    EXPECT_EQ(cpu["ok"], true);
    EXPECT_EQ(cpu["slot"].toInt(), 0);
    EXPECT_EQ(cpu["module"]["name"], "QV110");
    const QJsonObject installed = resource("PLC0/hardware_module/slot:1:2", project.get());
    EXPECT_EQ(installed["module"]["name"], "TK4670");
    EXPECT_EQ(installed["module"]["channel"].toInt(), 2);
    EXPECT_EQ(installed["slot"].toInt(), 1);
    EXPECT_EQ(compact(resource("hardware_module:PLC0:slot:3", project.get())),
              R"({"error":"slot_unavailable","hint":"Use ListCatalog(name=\"hardware_module:PLC0:<coupler name>\") or slot:N",)"
              R"("message":"Slot 3 has no installed module","name":"hardware_module:PLC0:slot:3","ok":false})");
    const QJsonObject named = resource("hardware_module:PLC9:TK2561:3", project.get());
    EXPECT_EQ(named["plc"], "PLC0") << "no PLC9: the first PLC";
    EXPECT_EQ(named["module"]["channel"].toInt(), 3);
    EXPECT_FALSE(named.contains("slot"));
    const QJsonObject bare = resource("hardware_module:TK2561", project.get());
    EXPECT_EQ(bare["module"]["name"], "TK2561");
    const QJsonObject odd = resource("hardware_module:PLC0:TK2561:x", project.get());
    EXPECT_EQ(odd["error"], "module_not_found");
    EXPECT_TRUE(odd["message"].toString().contains("TK2561:x")) << compact(odd).toStdString();
    EXPECT_EQ(resource("hardware_module:PLC0:TK2561:20", project.get())["error"], "channel_out_of_range");

    QString text = "untouched";
    for (const char *name : {"hardware_module:PLC0:slot:-1", "hardware_module:PLC0:slot:2:0", "hardware_module:", "variables"})
        EXPECT_FALSE(hardwareCatalogResource(project.get(), name, &text)) << name;
    EXPECT_EQ(text, "untouched");
    EXPECT_FALSE(hardwareCatalogResource(project.get(), "ontology", nullptr));

    HardwareModuleRef ref;
    ASSERT_TRUE(parseHardwareModuleName("hardware_module:slot:1", &ref));
    EXPECT_EQ(ref.plcName, "slot");
    EXPECT_EQ(ref.moduleName, "1");
    EXPECT_EQ(ref.slot, -1);

    const QJsonObject modbus = resource("PLC0/MB TCP Master", project.get());
    EXPECT_EQ(modbus["ok"], true);
    EXPECT_EQ(modbus["keyword"], "PLC0/MB TCP Master");

    for (const char *name : {"hardware_modules", "hardware_module:PLC0:TK2561"})
        EXPECT_EQ(resource(name, nullptr)["error"], "no_project_opened") << name;
    const QJsonObject kinds = resource(" Hardware:IO_kinds ", nullptr);
    EXPECT_EQ(kinds["keyword"], "Hardware:IO_kinds");
    EXPECT_EQ(kinds["io_kinds"].toArray(), IoKindCatalog::instance().kinds());
    EXPECT_GT(kinds["io_kinds"].toArray().size(), 3);
}

} // namespace
