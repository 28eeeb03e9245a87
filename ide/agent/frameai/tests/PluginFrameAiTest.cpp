/*
 * Drives the frame's AI operations against the scripted plug-in and checks answers, call order and
 * the state of the tab "EtherNetIP_var". The plug-in's aiCalls list shows how far an operation
 * got: a successful master write is checkpoint, write, read, and a failed one ends in restore once
 * the write was tried. The table-driven tests reuse one plug-in and one tab across their rows, so
 * each row has to set its answers anew and leave the tab unlocked for the next.
 */
#include "FrameAiFixture.h"

#include <QWidget>

#include <memory>

namespace {

// The first device has awkward characters in its name and is the only one with addresses. The
// second has extra spaces, and the third has no id and no ip.
const char kThreeDevices[] = R"({"schema_version":1,"connection":{"x":1},"elements":[
    {"element_id":"dev1","name":"Pump | one","general":{"ip":"10.0.0.1"},
     "io_mapping":{"rows":[{"variable":"Run","help":"","plc_type":"BOOL","bit_width":1,"address":"M10"}]},
     "device_state":{"address":"M5000"}},
    {"element_id":"dev2","name":"  Valve   two ","general":{"ip":"10.0.0.2"}},
    {"element_id":"","name":"x","general":{}}]})";

class PluginFrameAiBridge : public FrameAiFixture
{
protected:
    AiFrameReadResult read(const QStringList &ids = {}, bool full = false)
    {
        AiFrameContext context;
        context.ids = ids;
        context.fullContent = full;
        return frame->aiReadContent(1, 0, context);
    }
    // The written content names no devices, so rows that appear in the tab after a write can only
    // come from the read-back.
    AiFrameWriteResult write() { return frame->aiWriteContent(R"({"schema_version":1})", AiFrameContext()); }
    static QJsonObject content(const AiFrameReadResult &r) { return QJsonDocument::fromJson(r.content.toUtf8()).object(); }
};

TEST_F(PluginFrameAiBridge, NoServicesNoSlot)
{
    // One frame has no PLC; the other has a PLC, but its widget is deleted below. Either lack must
    // stop an operation before the plug-in is called, which the empty call list at the end proves.
    auto orphan = std::make_unique<PluginFramebase>(nullptr, &plugin, new QWidget);
    auto widgetless = std::make_unique<PluginFramebase>(plc, &plugin, new QWidget);
    delete widgetless->configWidget();
    for (PluginFramebase *f : {orphan.get(), widgetless.get()}) {
        EXPECT_EQ(f->aiReadContent(1, 0, AiFrameContext()).errorCode, "plugin_services_unavailable");
        const AiFrameWriteResult w = f->aiWriteContent("{}", AiFrameContext());
        EXPECT_EQ(w.errorCode, "plugin_services_unavailable");
        EXPECT_EQ(w.message, "Cannot bind fieldbus plugin services");
        EXPECT_EQ(f->aiDeleteFrame(nullptr).errorCode, "plugin_services_unavailable");
        EXPECT_EQ(f->aiImportEds("x.eds", AiFrameContext()).errorCode, "plugin_services_unavailable");
        EXPECT_EQ(f->aiListEds("{}", AiFrameContext()).errorCode, "plugin_services_unavailable");
        EXPECT_FALSE(f->aiCapabilities().canRead);
    }
    EXPECT_EQ(plugin.aiCalls, QStringList());
}

TEST_F(PluginFrameAiBridge, ReadsViewsAndChecks)
{
    // The frame was created under the mixed-case key, and the index view still appears, so the
    // master is recognised whatever the case of its key.
    plugin.key = "ethernetip_master";
    succeedingPlugin(kThreeDevices);
    AiFrameReadResult index = read();
    ASSERT_TRUE(index.ok) << qPrintable(index.errorMessage);
    EXPECT_EQ(index.contentKind, "json");
    EXPECT_EQ(QList<int>({index.firstLine, index.lastLine, index.totalLines}), QList<int>({1, 3, 3}));
    const QJsonObject view = content(index);
    EXPECT_EQ(view.value("view").toString(), "index");
    // In an index line the bar and repeated spaces inside a name shrink to one space, which keeps
    // " | " clear as the separator. A blank id shows as "(no-id)" and a missing ip as an empty
    // value.
    EXPECT_EQ(view.value("content").toObject().value("elements_index").toArray(),
              (QJsonArray{"dev1 | Pump one | ip=10.0.0.1", "dev2 | Valve two | ip=10.0.0.2", "(no-id) | x | ip="}));
    EXPECT_EQ(view.value("content").toObject().value("connection").toObject(), json(R"({"x":1})"));

    // Ids match without regard to case, surrounding spaces or a leading "#", and a blank one is
    // ignored. The third device is named "x" but has no id, so "x" is missing: names are not
    // searched. Its two spellings are reported once.
    const AiFrameReadResult detail = read({"#dev1", "DEV1", " x ", "X", ""});
    EXPECT_EQ(QList<int>({detail.firstLine, detail.lastLine, detail.totalLines}), QList<int>({1, 2, 3}));
    const QJsonObject detailView = content(detail);
    EXPECT_EQ(detailView.value("view").toString(), "detail");
    EXPECT_EQ(detailView.value("missing_ids").toArray(), QJsonArray{"x"});
    EXPECT_EQ(detailView.value("content").toObject().value("elements").toArray().size(), 2);
    EXPECT_TRUE(detailView.value("content").toObject().contains("elements_index"));
    EXPECT_TRUE(detailView.value("detail").toString().startsWith("One or more requested device element_ids"));

    // Full content wins over the requested ids: the plug-in's text comes back unchanged, with its
    // media type as the content kind.
    const AiFrameReadResult full = read({"dev1"}, true);
    EXPECT_EQ(full.content, QString::fromLatin1(kThreeDevices));
    EXPECT_EQ(full.contentKind, plugin.readAnswer.mediaType);

    succeedingPlugin();
    const AiFrameReadResult empty = read();
    // Without elements there is no first line, so the range is 0 to 0 instead of starting at 1.
    EXPECT_EQ(QList<int>({empty.firstLine, empty.lastLine}), QList<int>({0, 0}));

    // Version 2 is accepted and 3 refused. Bad metadata spoils only an answer the plug-in calls
    // ok; beside a failure, the plug-in's own error code must survive.
    const struct
    {
        const char *what;
        int abi;
        const char *metadata;
        bool pluginOk;
        const char *code;
    } answers[] = {{"another version", 3, "", true, "fieldbus_ai_abi_mismatch"},
                   {"metadata an array", 2, "[1]", true, "plugin_ai_invalid_metadata"},
                   {"blank metadata", 2, "  ", true, ""},
                   {"array beside a failure", 2, "[1]", false, "own"}};
    for (const auto &a : answers) {
        succeedingPlugin(kThreeDevices);
        plugin.readAnswer.abiVersion = a.abi;
        plugin.readAnswer.metadataJson = a.metadata;
        plugin.readAnswer.ok = a.pluginOk;
        plugin.readAnswer.errorCode = a.pluginOk ? "" : "own";
        const AiFrameReadResult r = read();
        // An empty expected code means success, so the first character decides which outcome the
        // row demands.
        EXPECT_EQ(r.ok, !*a.code) << a.what;
        EXPECT_EQ(r.errorCode.toStdString(), a.code) << a.what;
        // Content of an unknown version must not reach the caller, not even next to the error.
        if (a.abi != 2) {
            EXPECT_TRUE(r.content.isEmpty()) << a.what;
        }
    }
    plugin.readAnswer.abiVersion = 2;
}

TEST_F(PluginFrameAiBridge, AnEdsImportOrUnloadAnswersWithItsContent)
{
    plugin.writeAnswer = FieldbusAiResult();
    plugin.writeAnswer.ok = true;
    plugin.writeAnswer.content = R"({"schema_version":1,"operation":"import_eds","imported":{"eds_key":"eds1_k"}})";
    const AiFrameWriteResult imported = frame->aiImportEds("a.eds", AiFrameContext());
    ASSERT_TRUE(imported.ok) << qPrintable(imported.message);
    EXPECT_EQ(imported.data.value("operation").toString(), "import_eds");
    EXPECT_EQ(imported.data.value("imported").toObject().value("eds_key").toString(), "eds1_k");

    // An array is well-formed JSON but not an object, so the answer is refused although the
    // plug-in reported ok.
    plugin.writeAnswer.content = "[]";
    const AiFrameWriteResult unloaded = frame->aiUnloadEds("eds1_k", AiFrameContext());
    EXPECT_FALSE(unloaded.ok);
    EXPECT_EQ(unloaded.errorCode, "plugin_ai_invalid_metadata");
}

TEST_F(PluginFrameAiBridge, AWriteRewritesTheTabOrIsUndone)
{
    // This write succeeds and creates the tab with two rows. The failure table below relies on
    // that tab: one row locks it, and all compare its content before and after.
    succeedingPlugin(kThreeDevices);
    AiFrameWriteResult ok = write();
    ASSERT_TRUE(ok.ok) << qPrintable(ok.message);
    EXPECT_EQ(plugin.aiCalls, (QStringList{"checkpoint", "write", "read"}));
    EXPECT_EQ(rowNames(), (QStringList{"Run@M10", "Pump_one_DeviceState@M5000"}));
    EXPECT_EQ(ok.data.value("tab").toString(), "EtherNetIP_var");
    EXPECT_EQ(ok.data.value("user_var_manifest").toArray().size(), 2);

    // The calls column shows where each write stops. A refused checkpoint needs no restore, as
    // nothing has changed yet; a refused write skips the read; a failed read or bind comes after
    // the write, and so the restore follows both.
    const struct
    {
        const char *what;
        std::function<void()> arrange;
        const char *code, *message, *hint;
        QStringList calls;
    } failures[] = {
        {"plug-in refuses", [this] { plugin.writeAnswer = {}; plugin.writeAnswer.errorCode = "element_exists"; plugin.writeAnswer.errorMessage = "duplicate device name"; },
         "element_exists", "duplicate device name", "", {"checkpoint", "write", "restore"}},
        {"another version", [this] { plugin.writeAnswer.abiVersion = 3; }, "fieldbus_ai_abi_mismatch",
         "Fieldbus plugin AI ABI version mismatch", "", {"checkpoint", "write", "restore"}},
        {"metadata an array", [this] { plugin.writeAnswer.metadataJson = "[]"; }, "plugin_ai_invalid_metadata",
         "Fieldbus plugin returned invalid metadata JSON", "", {"checkpoint", "write", "restore"}},
        {"read-back refused", [this] { plugin.readAnswer.ok = false; }, "variable_bind_failed",
         "EIP mapping was saved but the committed configuration could not be read for variable sync",
         "Retry Write after the EIP master is readable.", {"checkpoint", "write", "read", "restore"}},
        {"locked tab", [this] { users->applyVarLock(users->findUserVarTabByName("EtherNetIP_var"), true); },
         "var_tab_locked", "User variable tab EtherNetIP_var is locked and cannot be modified",
         "Resolve the user-variable conflict, then Write again.", {"checkpoint", "write", "read", "restore"}},
        {"checkpoint refused", [this] { plugin.checkpointAnswer.ok = false; }, "checkpoint_failed",
         "Cannot checkpoint EIP configuration before Write", "", {"checkpoint"}},
        {"restore fails too", [this] { plugin.writeAnswer.ok = false; plugin.restoreAnswer.ok = false; },
         "rollback_failed", "EIP checkpoint restore failed",
         "EIP Write failed and automatic rollback was incomplete; reload the project before retrying.",
         {"checkpoint", "write", "restore"}},
        {"restore fails after a bind failure",
         [this] { plugin.readAnswer.ok = false; plugin.restoreAnswer.ok = false; plugin.restoreAnswer.errorMessage = "gone"; },
         "rollback_failed", "gone", "EIP Write rollback was incomplete; reload the project before retrying.",
         {"checkpoint", "write", "read", "restore"}},
    };
    for (const auto &f : failures) {
        // The document has no elements, yet the bind still goes to the form because the tab
        // exists, and so meets the lock. Without the tab, bindUserVarTab would return ok early and
        // the locked row would fail.
        succeedingPlugin("{\"elements\":[]}");
        // Fresh answers clear the error code, version and metadata that the previous row left
        // behind, which succeedingPlugin does not touch.
        plugin.writeAnswer = FieldbusAiResult();
        plugin.writeAnswer.ok = true;
        plugin.restoreAnswer = FieldbusAiStatus();
        plugin.restoreAnswer.ok = true;
        plugin.checkpointAnswer.ok = true;
        f.arrange();
        plugin.aiCalls.clear();
        const QStringList tabBefore = rowNames();
        const AiFrameWriteResult r = write();
        EXPECT_FALSE(r.ok) << f.what;
        EXPECT_EQ(r.errorCode.toStdString(), f.code) << f.what;
        EXPECT_EQ(r.message.toStdString(), f.message) << f.what;
        EXPECT_EQ(r.hint.toStdString(), f.hint) << f.what;
        EXPECT_EQ(plugin.aiCalls, f.calls) << f.what;
        // This holds even where the plug-in's restore fails, so a failed restore there must not
        // leave the tab changed.
        EXPECT_EQ(rowNames(), tabBefore) << f.what << ": the tab is as it was";
        // The rollback puts the snapshot's lock back, so the locked row leaves the tab locked; it
        // is released here or the rows after it would start from a locked tab.
        if (UserVarTreeView *view = users->findUserVarTabByName("EtherNetIP_var"))
            users->applyVarLock(view, false);
    }
}

TEST_F(PluginFrameAiBridge, WithoutAUserVariableFrameNothingIsWritten)
{
    // The variable frames are away only while PLC_1 is added, which leaves it without a form. They
    // are installed again at once, so TearDown finds them in place.
    uninstallVariableFrames();
    PLC_Project *bare = addPlc(*project, "PLC_1");
    installVariableFrames();
    ASSERT_EQ(findUserVarForm(bare), nullptr);
    PluginFramebase *other = bare->createPluginFrame(plugin.key);
    ASSERT_NE(other, nullptr);
    const AiFrameWriteResult r = other->aiWriteContent("{}", AiFrameContext());
    EXPECT_EQ(r.errorCode, "checkpoint_failed");
    EXPECT_EQ(r.message, "Cannot checkpoint EtherNetIP_var before Write");
    // The tab's snapshot is taken after the plug-in's checkpoint and before its write. An invalid
    // snapshot therefore ends the operation with nothing to restore.
    EXPECT_EQ(plugin.aiCalls, QStringList{"checkpoint"});
}

TEST_F(PluginFrameAiBridge, DeletesEmptyTheTabAndRemoveTheFrame)
{
    writeTab("EtherNetIP_var", R"([{"name":"Run","type":"BOOL","at":"M10"},{"name":"Stop","type":"BOOL","at":"M11"}])");
    // Both the clear and the restore fail, so the code is "rollback_failed" rather than the
    // clear's own error, and the tab must still hold both rows.
    plugin.clearAnswer.ok = false;
    plugin.restoreAnswer.ok = false;
    AiFrameDeleteResult failed = frame->aiDeleteFrame(nullptr);
    EXPECT_EQ(failed.errorCode, "rollback_failed");
    EXPECT_EQ(failed.hint, "EIP Delete failed and automatic rollback was incomplete; reload the project.");
    EXPECT_EQ(rowNames(), (QStringList{"Run@M10", "Stop@M11"}));

    succeedingPlugin();
    plugin.aiCalls.clear();
    const AiFrameDeleteResult deleted = frame->aiDeleteFrame(nullptr);
    ASSERT_TRUE(deleted.ok && deleted.deleted) << qPrintable(deleted.errorMessage);
    // The names are those the tab held before the delete emptied it, in tab order.
    EXPECT_EQ(deleted.details.value("removed_user_var_names").toArray(), (QJsonArray{"Run", "Stop"}));
    EXPECT_EQ(rowNames(), QStringList());
    // A delete does not read the configuration back, unlike a write, because the tab is simply
    // emptied.
    EXPECT_EQ(plugin.aiCalls, (QStringList{"checkpoint", "clear"}));
    EXPECT_EQ(plc->findFrameByFullPath("PLC_0/plugins/EthernetIP_Master/EthernetIP_Master"), nullptr);
}

TEST_F(PluginFrameAiBridge, AnotherPluginHasNoTransaction)
{
    TestBusPlugin bus;
    ASSERT_TRUE(FieldbusPluginManager::instance().registerPlugin(&bus));
    PluginFramebase *k = plc->createPluginFrame("K");
    ASSERT_NE(k, nullptr);
    // The tab is filled first to show that deleting a frame of another plug-in leaves the master's
    // variables alone; the single "clear" call shows that no checkpoint was taken either.
    writeTab("EtherNetIP_var", R"([{"name":"Run","type":"BOOL","at":"M10"}])");
    bus.clearAnswer.ok = bus.clearAnswer.cleared = true;
    const AiFrameDeleteResult deleted = k->aiDeleteFrame(nullptr);
    EXPECT_TRUE(deleted.ok && deleted.deleted);
    EXPECT_EQ(bus.aiCalls, QStringList{"clear"});
    EXPECT_EQ(rowNames(), QStringList{"Run@M10"});
    EXPECT_EQ(k->aiImportEds("a.eds", AiFrameContext()).message, "EDS import is only supported on EtherNet/IP Master");
    // The frame k is still called after its delete, so pending deletions run only now. They must
    // run before bus is unregistered and goes out of scope at the end of the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FieldbusPluginManager::instance().unregisterPlugin("K");
}

TEST_F(PluginFrameAiBridge, RollbackMessagesJoinTheFailedSteps)
{
    FieldbusAiCheckpoint checkpoint;
    UserVarTabSnapshot unwritable;
    unwritable.valid = unwritable.tabExisted = true;
    unwritable.tab = "EtherNetIP_var";
    // The name starts with a digit and holds a space, so the form refuses the row and the tab's
    // restore fails by itself, whatever the plug-in answers.
    unwritable.rows = QJsonDocument::fromJson(R"([{"name":"1 bad","type":"INT"}])").array();
    QString message;
    // A fresh status is not ok and has no message, so the default text stands for the first step.
    // The tab is tried all the same, and its message follows after "; ".
    plugin.restoreAnswer = FieldbusAiStatus();
    EXPECT_FALSE(rollbackEipTransaction(&plugin, frame->configWidget(), checkpoint, plc, unwritable, &message));
    EXPECT_TRUE(message.startsWith("EIP checkpoint restore failed; ")) << qPrintable(message);
    EXPECT_GT(message.size(), QString("EIP checkpoint restore failed; ").size());
    plugin.restoreAnswer.ok = true;
    // The same message variable is passed again, so the check below also shows that the text is
    // replaced and not added to.
    EXPECT_FALSE(rollbackEipTransaction(&plugin, frame->configWidget(), checkpoint, plc, unwritable, &message));
    EXPECT_FALSE(message.contains("EIP checkpoint restore failed")) << "only the tab's message";
    EXPECT_FALSE(message.isEmpty());
}

} // namespace
