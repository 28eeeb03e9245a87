/*
 * Pins down how project paths such as PLC_0/FB/Motor are normalised, listed, resolved, created,
 * renamed and searched for callers. The text tests need no project, while the others run on a
 * fixture that installs frame factories, command handlers and a bus plugin and then builds PLC_0.
 * Requests enter the project as path text, and the project reaches the small frame classes defined
 * here through those factories and commands. Tests compare the returned result and often the state
 * left in the frames. Teardown destroys the project before it removes the plugin and the
 * factories.
 */
#include "ProjectFixture.h"
#include "TestBusPlugin.h"
#include "TestTypeFrames.h"

#include <agent/base/AiOutcome.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/commands/HardwareFrameCommands.h>
#include <frames/commands/HmiFrameCommands.h>
#include <frames/tests/TestProgramEditor.h>
#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ProjectTree.h>
#include <project/ProjectToolPaths.h>
#include <project/ShadowManager.h>
#include <project/SubsManager.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <PrintQt.h>

// Frames of classes that other parts of the IDE provide, as far as the
// paths need them: the class name and the AI operations.
namespace fakes {

// Adds no behaviour. Q_OBJECT gives it a meta-object of its own, which is what lets qobject_cast
// and class name checks tell it from other frames. Because such classes sit in a source file, the
// moc file has to be included at its end.
class InterruptConfigForm : public Framebase
{
    Q_OBJECT
public:
    using Framebase::Framebase;
};

class Hardwareconfig : public Framebase
{
    Q_OBJECT
public:
    explicit Hardwareconfig(PLC_Project *plc);
    Q_INVOKABLE QObject *newInterrupt();
};

class ModbusConfig : public Framebase
{
    Q_OBJECT
public:
    explicit ModbusConfig(PLC_Project *plc);
};

class HmiManagerFrame : public Framebase
{
    Q_OBJECT
public:
    explicit HmiManagerFrame(PLC_Project *plc);
    // Yields null for a screen without an open editor. The resolution test depends on this: Shell
    // has an entry and resolves, Home has none and ends in frame_not_found.
    Q_INVOKABLE QObject *openEditorForScreen(const QString &id) const { return openEditors.value(id); }
    Q_INVOKABLE QStringList screenIds() const { return kinds.keys(); }
    Q_INVOKABLE QString hmiRootDir() const;
    Q_INVOKABLE QString screenKind(const QString &id) const { return kinds.value(id); }

    // Maps a screen id to its kind text, kept exactly as the test wrote it, upper case included.
    QMap<QString, QString> kinds;
    // Plain pointers that the frame does not own; the test that inserts an editor keeps it alive
    // while paths are resolved.
    QMap<QString, QObject *> openEditors;
};

Hardwareconfig::Hardwareconfig(PLC_Project *plc)
    : Framebase(plc)
{
    setNameAndTitle("Hardwareconfig", "Hardwareconfig");
    setFolderPath(plc->name);
}

// Finds or creates: a second call returns the form registered by the first, so a PLC keeps a
// single interrupt form.
QObject *Hardwareconfig::newInterrupt()
{
    PLC_Project *plc = ownerProject();
    // The spelling "Interrupt Conig" is part of the path. This lookup, the name set below and the
    // normalised path must agree on it, or the form would not be found again and a second one
    // would be made.
    if (Framebase *present = plc->findSimpleFrame("Hardwareconfig/Interrupt Conig"))
        return present;
    auto *form = new InterruptConfigForm(plc);
    form->setNameAndTitle("Interrupt Conig", "Interrupt Conig");
    form->setFolderPath(plc->name + "/Hardwareconfig");
    // Registration comes after name and folder are set, so the PLC receives a frame that already
    // has its final path.
    plc->registerFrame(form);
    return form;
}

ModbusConfig::ModbusConfig(PLC_Project *plc)
    : Framebase(plc)
{
    setNameAndTitle("MB TCP Master", "MB TCP Master");
    setFolderPath(plc->name);
}

HmiManagerFrame::HmiManagerFrame(PLC_Project *plc)
    : Framebase(plc)
{
    setNameAndTitle("HMI", "HMI");
    setFolderPath(plc->name);
}

QString HmiManagerFrame::hmiRootDir() const
{
    // This is a project path such as PLC_0/HMI, not a folder on disk.
    return ownerProject()->name + "/HMI";
}

} // namespace fakes

using fakes::Hardwareconfig;
using fakes::HmiManagerFrame;
using fakes::InterruptConfigForm;
using fakes::ModbusConfig;

namespace {

// Gives the path tests a project with one PLC whose special frames are the small classes above.
// The accessors reach those frames so that a test can prepare or inspect their contents.
class ToolPaths : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // The factories are installed before the base set-up and before addPlc, because the
        // project and the PLC take their standard frames from them while they are being built.
        PLC_Project::setStandardFrameFactory("User variable", [](PLC_Project *plc) { return new TestUserVars(plc); });
        PLC_Project::setStandardFrameFactory("Hardwareconfig", [](PLC_Project *plc) -> Framebase * {
            // PLC_9 is left without a hardware frame on purpose, so that the creation test can
            // reach the hardwareconfig_not_found refusal.
            return plc->name == "PLC_9" ? nullptr : new Hardwareconfig(plc);
        });
        IdeCommands::makePlcHmiFrame.registerHandler([](PLC_Project *plc) -> Framebase * { return new HmiManagerFrame(plc); });
        ProjectMag::setUserTypeFormFactory([](ProjectMag *, int mode) { return new TestTypeForm(mode); });
        ProjectFixture::SetUp();
        // The manager receives the address of a fixture member, so the plugin must be unregistered
        // before the fixture goes away. If registration fails, the assertion leaves SetUp and the
        // test body does not run.
        ASSERT_TRUE(FieldbusPluginManager::instance().registerPlugin(&plugin));
        plc = addPlc(*project, "PLC_0");
    }
    void TearDown() override
    {
        // The project goes first, while the plugin and the factories its frames came from are
        // still registered.
        project.reset();
        // Objects released with deleteLater wait for an event loop, which a test does not run.
        // Sending the deferred deletes here destroys them before the plugin is taken away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FieldbusPluginManager::instance().unregisterPlugin("K");
        PLC_Project::setStandardFrameFactory("User variable", {});
        PLC_Project::setStandardFrameFactory("Hardwareconfig", {});
        IdeCommands::makePlcHmiFrame.unregister();
        ProjectMag::setUserTypeFormFactory({});
        ProjectFixture::TearDown();
    }
    TestUserVars *userVars() const
    {
        // The cast is unchecked and relies on SetUp having installed the factory that makes a
        // TestUserVars under this name.
        return static_cast<TestUserVars *>(plc->findSimpleFrame("User variable"));
    }
    TestTypeForm *structs() const { return static_cast<TestTypeForm *>(project->structForm); }
    // Yields null when the PLC has no HMI frame or one of another class, which is why tests assert
    // on it before they use it.
    HmiManagerFrame *hmi() const { return qobject_cast<HmiManagerFrame *>(plc->hmiFrame()); }

    // The commands the stand-in frames serve, as their libraries' frames do.
    template <typename Frame, typename R, typename... Args, typename Call>
    static ScopedCommandHandler<R(Framebase *, Args...)> serve(const Command<R(Framebase *, Args...)> &command,
                                                               Call call)
    {
        // The frame class is named by the caller, while the result and argument types are deduced
        // from the command. The call is captured by value, since the handler outlives this
        // function.
        return ScopedCommandHandler<R(Framebase *, Args...)>(command, [call](Framebase *frame, Args... args) -> R {
            auto *stand = qobject_cast<Frame *>(frame);
            // A frame of another class gets a default result: a null pointer, an empty list or an
            // empty string. For a void command both branches are void expressions, so the same
            // line serves that case too.
            return stand ? call(stand, args...) : R();
        });
    }
    // These handlers are member initialisers, so they exist before SetUp runs and last as long as
    // the fixture object. They capture nothing from the fixture and work on the frame passed with
    // the command.
    ScopedCommandHandler<QObject *(Framebase *, const QString &)> openScreen = serve<HmiManagerFrame>(
        IdeCommands::hmiOpenScreenEditor, [](HmiManagerFrame *f, const QString &id) { return f->openEditorForScreen(id); });
    ScopedCommandHandler<QStringList(Framebase *)> screenIds =
        serve<HmiManagerFrame>(IdeCommands::hmiScreenIds, [](HmiManagerFrame *f) { return f->screenIds(); });
    ScopedCommandHandler<QString(Framebase *)> rootDir =
        serve<HmiManagerFrame>(IdeCommands::hmiRootDir, [](HmiManagerFrame *f) { return f->hmiRootDir(); });
    ScopedCommandHandler<QString(Framebase *, const QString &)> screenKind = serve<HmiManagerFrame>(
        IdeCommands::hmiScreenKind, [](HmiManagerFrame *f, const QString &id) { return f->screenKind(id); });
    // The command returns nothing, so the form made by newInterrupt is dropped here and a caller
    // has to look it up through the PLC afterwards.
    ScopedCommandHandler<void(Framebase *)> newInterrupt =
        serve<Hardwareconfig>(IdeCommands::hardwareNewInterrupt, [](Hardwareconfig *f) { f->newInterrupt(); });

    TestBusPlugin plugin;
    PLC_Project *plc = nullptr;
};

// The creation result names its error code "error" and the HMI resolution
// has no ok flag; both carry the assistant's outcome all the same.
TEST(ToolPathText, CreationAndHmiResultsCarryTheOutcome)
{
    // Comparing parsed objects rather than text makes the order of the keys irrelevant.
    const auto json = [](const char *text) { return QJsonDocument::fromJson(text).object(); };
    AiCreateResult created = AiOutcome::success().to<AiCreateResult>();
    created.created = true;
    created.path = QStringLiteral("PLC_0/FB/Motor");
    // Entries in data are written at the top level of the JSON: "kind" appears beside "path", not
    // in a nested object.
    created.data.insert(QStringLiteral("kind"), QStringLiteral("fb"));
    EXPECT_EQ(created.toJson(), json(R"({"ok":true,"path":"PLC_0/FB/Motor","created":true,"kind":"fb"})"));

    AiCreateResult refused = AiOutcome::failure("invalid_name", "Name must be ASCII", "Use letters").to<AiCreateResult>();
    EXPECT_EQ(refused.error, "invalid_name");
    refused.path = QStringLiteral("PLC_0/FB/Mötor");
    refused.suggestedCall.insert(QStringLiteral("name"), QStringLiteral("Glob"));
    // A refusal leaves out "created" instead of writing false, while the suggested call stays a
    // nested object.
    EXPECT_EQ(refused.toJson(), json(R"({"ok":false,"error":"invalid_name","message":"Name must be ASCII",
        "hint":"Use letters","suggested_call":{"name":"Glob"},"path":"PLC_0/FB/Mötor"})"));
    // Reading the outcome back maps the field called error to errorCode, so the conversion works
    // in both directions.
    const AiOutcome back = AiOutcome::of(refused);
    EXPECT_EQ(back.errorCode, "invalid_name");
    EXPECT_EQ(back.hint, "Use letters");

    HmiTargetResult target;
    // Set before fill() to show that filling in an outcome leaves the other fields of the target
    // alone.
    target.handled = true;
    AiOutcome::failure("plc_not_found", "Cannot resolve PLC HMI for path: PLC_9", "Use Glob").fill(target);
    EXPECT_EQ(target.errorCode, "plc_not_found");
    EXPECT_EQ(target.message, "Cannot resolve PLC HMI for path: PLC_9");
    EXPECT_EQ(target.hint, "Use Glob");
    EXPECT_TRUE(target.handled);
}

TEST(ToolPathText, NormalisationKindsAndSplits)
{
    // Outer blanks, backslashes, repeated slashes and trailing slashes are cleaned up. The
    // interrupt form is respelled only below Hardwareconfig: the bare text "Interrupt Config"
    // stays as it is.
    const std::pair<QString, QString> normalised[] = {
        {"  PLC_0\\FB//Motor/  ", "PLC_0/FB/Motor"},
        {"PLC_0/Hardwareconfig/interrupt config", "PLC_0/Hardwareconfig/Interrupt Conig"},
        {"Interrupt Config", "Interrupt Config"},
        {"GLOBAL///FC\\\\A///", "GLOBAL/FC/A"},
    };
    for (const auto &[input, expected] : normalised)
        EXPECT_EQ(normalizeProjectPath(input), expected) << qPrintable(input);
    EXPECT_TRUE(sameProjectPath("plc_0/fb/motor/", "PLC_0\\FB\\Motor"));

    // The columns are path, hint and expected kind. The first folder decides, so
    // GLOBAL/FC/Lib/FB/Inner is "fc" although an FB folder follows. The hint "typedef" wins over
    // the folder, and IRQC_SHANDOW must not be taken for IRQC because of its beginning.
    const std::tuple<QString, QString, QString> kinds[] = {
        {"GLOBAL/FC/Lib/FB/Inner", "program", "fc"},
        {"PLC_MAIN/FB/X", "program", "fb"},
        {"PLC_0/Hardwareconfig", "program", "hardware"},
        {"PLC_0/Hardwareconfig/Interrupt Conig", "program", "hardware"},
        {"PLC_0/Main", "program", "main"},
        {"PLC_0/IRQC_SHANDOW/X", "program", "irq_shadow"},
        {"PLC_0/IRQC/X", "program", "irq"},
        {"PLC_0/FB/X", "typedef", "typedef"},
        {"PLC_0/Other", "program", "unknown"},
    };
    for (const auto &[path, hint, kind] : kinds)
        EXPECT_EQ(toolPathKind(path, hint), kind) << qPrintable(path);

    // Folder kinds differ from path kinds: IRQC_SHANDOW counts as "sub" here but as "irq_shadow"
    // in the table above. The root argument is optional, and an unknown folder gives an empty
    // kind.
    QString root;
    EXPECT_EQ(moduleKindOfFolder("PLC_0/IRQC_SHANDOW", &root), "sub");
    EXPECT_EQ(root, "PLC_0");
    EXPECT_EQ(moduleKindOfFolder("PLC_0/IRQC"), "irq");
    EXPECT_EQ(moduleKindOfFolder("PLC_0/Data"), "");
    EXPECT_EQ(moduleKindOfFolder("GLOBAL/fc/Lib/FB"), "fc");

    EXPECT_TRUE(isInterruptConfigPath("PLC_0/Hardwareconfig/INTERRUPT CONFIG"));
    EXPECT_TRUE(isIrqShadowPath("PLC_0/irq_shandow/X"));

    QString plcName, tab;
    // After a slash the tab must be a single part, so A/B is refused. After a colon the whole rest
    // is the tab name, so the same A/B is accepted.
    EXPECT_FALSE(splitUserVarPath("PLC_0/User variable/A/B", &plcName, &tab));
    EXPECT_TRUE(splitUserVarPath("PLC_0/User variable:A/B", &plcName, &tab));
    EXPECT_EQ(plcName, "PLC_0");
    EXPECT_EQ(tab, "A/B");
    // An empty PLC name is refused even though the rest of the path fits.
    EXPECT_FALSE(splitUserVarPath("/User variable/A", &plcName, &tab));
    EXPECT_TRUE(splitUserVarPath("PLC_0/user VARIABLE/ IO ", &plcName, &tab));
    EXPECT_EQ(tab, "IO");

    // The two parts after the plugins folder must be equal apart from case: k/K passes and K/L
    // does not. The key comes back as typed, "k", so matching it to the registered plugin "K" is a
    // later step.
    QString key;
    EXPECT_TRUE(splitPluginFramePath("PLC_0/Plugins/k/K/", &plcName, &key));
    EXPECT_EQ(key, "k");
    EXPECT_FALSE(splitPluginFramePath("PLC_0/plugins/K/L", &plcName, &key));
}

TEST(ToolPathText, HmiPathsParseAndPrintCanonically)
{
    using AgentV2Util::parseHmiPath;
    // The columns are path, root form, kind and canonical path. In these rows form 1 goes with an
    // HMI under a PLC and form 2 with an HMI device. Section names are put into lower case while
    // the document name keeps its spelling, so PLC_0/hmi/Screens/Home becomes
    // PLC_0/HMI/screens/Home. A step upwards with ".." is rejected.
    const std::tuple<QString, int, int, QString> cases[] = {
        {"PLC_0/HMI", 1, 1, "PLC_0/HMI"},
        {"PLC_0/hmi/Screens/Home", 1, 4, "PLC_0/HMI/screens/Home"},
        {"HMI_0/DIALOGS/Help", 2, 8, "HMI_0/dialogs/Help"},
        {"HMI_0/alarms", 2, 9, "HMI_0/alarms"},
        {"PLC_0/HMI/resources/logo.png", 1, 22, "PLC_0/HMI/resources/logo.png"},
        {"PLC_0/HMI/templates", 1, 5, "PLC_0/HMI/templates"},
        {"PLC_0/HMI/resources/../x.png", 1, 0, ""},
        {"PLC_0/FB/Motor", 0, 0, ""},
        {"HMI_0", 2, 1, "HMI_0"},
    };
    for (const auto &[path, form, kind, canonical] : cases) {
        const AgentV2Util::HmiPathInfo info = parseHmiPath(path);
        EXPECT_EQ(info.kind, kind) << qPrintable(path);
        // Kind 0 means the path was not accepted. The root form is then not compared, so the 1 in
        // the ".." row has no effect.
        if (kind != 0) {
            EXPECT_EQ(info.rootForm, form) << qPrintable(path);
        }
        EXPECT_EQ(hmiCanonicalPath(info), canonical) << qPrintable(path);
    }
}

TEST_F(ToolPaths, CatalogueListsEveryPathOnce)
{
    // The two type containers belong to the project itself, so they are listed before a PLC has
    // been added here.
    auto empty = newProject();
    const QStringList bare = empty->allToolPaths();
    EXPECT_TRUE(bare.contains("GLOBAL/UserEnumForm")) << qPrintable(bare.join(","));
    EXPECT_TRUE(bare.contains("GLOBAL/UserStructForm")) << qPrintable(bare.join(","));

    addBlock(project->globalFBs, "Motor", 1, "GLOBAL/FB/Drives");
    addBlock(plc->getFCs(), "Scale", 1);
    plc->createPluginFrame("K");
    ASSERT_NE(hmi(), nullptr);
    // The kind text picks the folder: page goes to screens, popup to dialogs and template to
    // templates. "TEMPLATE" checks that case does not matter.
    hmi()->kinds = {{"Home", "page"}, {"Shell", "TEMPLATE"}, {"Help", "popup"}};
    // The tab frame reports IO twice, so the count of one further down shows that the catalogue
    // removes duplicates.
    userVars()->tabs << "IO" << "IO" << "Alarms";
    structs()->types.insert("Recipe", QString());
    const QStringList paths = project->allToolPaths();
    // PLC_0/HMI/index is expected although no screen of that name was set, so it comes with the
    // HMI frame itself.
    for (const char *expected : {"GLOBAL/FB/Drives/Motor", "PLC_0/FC/Scale", "PLC_0/Main", "PLC_0/Hardwareconfig",
                                 "PLC_0/plugins/K/K", "PLC_0/User variable/IO", "PLC_0/User variable/Alarms",
                                 "GLOBAL/UserStructForm/Recipe", "PLC_0/HMI", "PLC_0/HMI/index",
                                 "PLC_0/HMI/screens/Home", "PLC_0/HMI/templates/Shell", "PLC_0/HMI/dialogs/Help"})
        EXPECT_TRUE(paths.contains(expected)) << expected << qPrintable(paths.join(","));
    EXPECT_EQ(paths.count("PLC_0/User variable/IO"), 1);
    // QString's own order compares by character code, so upper case sorts before lower case. A
    // catalogue sorted without regard to case could fail here.
    QStringList sorted = paths;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(paths, sorted);

    Framebase *form = nullptr;
    QString type;
    // A colon works like a slash before the type name, and the container is matched regardless of
    // case. A further level such as Recipe/Step is refused.
    EXPECT_TRUE(splitUserTypePath(*project, "GLOBAL/userstructform:Recipe", &form, &type));
    EXPECT_EQ(form, project->structForm);
    EXPECT_EQ(type, "Recipe");
    EXPECT_FALSE(splitUserTypePath(*project, "GLOBAL/UserStructForm/Recipe/Step", &form, &type));
    EXPECT_TRUE(project->moduleExistsAtPath(plc->getFCs(), "plc_0/fc/scale"));
    EXPECT_FALSE(project->moduleExistsAtPath(plc->getFCs(), "PLC_0/FC/Other"));
}

TEST_F(ToolPaths, ResolutionTable)
{
    plc->createPluginFrame("K");
    addBlock(plc->getFBs(), "Motor", 1);
    // Built by hand instead of through addBlock and adopted without an editor being set. The block
    // is found by its path, but the result must be editor_not_ready rather than frame_not_found.
    ProgramEditorFrame *unready = new ProgramEditorFrame(plc, project.get(), 3);
    unready->setNameAndTitle("Late", "Late");
    unready->setFolderPath("PLC_0/FB");
    plc->getFBs()->adoptBlock(unready);
    ASSERT_NE(hmi(), nullptr);
    hmi()->kinds = {{"Home", "page"}, {"Shell", "template"}};
    // The class does not matter here; an interrupt form simply serves as a frame with a name and
    // folder. As a local object it lives through all the resolutions below.
    InterruptConfigForm shellEditor(plc);
    shellEditor.setNameAndTitle("Shell", "Shell");
    shellEditor.setFolderPath("PLC_0/HMI/templates");
    hmi()->openEditors.insert("Shell", &shellEditor);
    // With HMI_0 present, HMI_0/HMI/screens/Home fails because of the nested HMI part, and HMI_9
    // fails because that device does not exist.
    project->appendHmiDevice(new HmiDevice(project.get(), "HMI_0", "Panels", "P7", 7));
    plc->registerFrame(new ModbusConfig(plc));

    struct Case
    {
        // An empty error means that the path must resolve, and the remaining fields are compared
        // just in that case.
        QString path;
        QString error;
        QString kind;
        QString resolvedPath;
        QString subTarget;
    };
    // Plugin and HMI paths come back in canonical spelling, k/k as K/K, while a block path such as
    // PLC_0/FB/motor is returned as typed. A tab or type that does not exist still resolves to its
    // container, with the name in subTarget, so success does not prove that the entry exists.
    // Plugin paths need the exact PLC name, hence the failure for plc_0, yet plc_0/hmi is
    // accepted.
    const Case cases[] = {
        {"   ", "tool_error: empty path", "", "", ""},
        {"PLC_0/plugins/k/k", "", "plugin", "PLC_0/plugins/K/K", ""},
        {"plc_0/plugins/K/K", "tool_error: frame_not_found", "", "", ""},
        {"GLOBAL/UserStructForm", "", "typedef", "GLOBAL/UserStructForm", ""},
        {"GLOBAL/userenumform/Mode", "", "typedef", "GLOBAL/userenumform/Mode", "Mode"},
        {"GLOBAL/UserStructForm:", "tool_error: invalid_typedef_path", "", "", ""},
        {"GLOBAL/UserStructForm/A/B", "tool_error: frame_not_found", "", "", ""},
        {"PLC_0/User variable/Missing", "", "user_var", "PLC_0/User variable/Missing", "Missing"},
        {"PLC_0/User variable:", "tool_error: invalid_user_var_path", "", "", ""},
        {"PLC_0/Hardwareconfig/PlantSpec", "tool_error: frame_not_found", "", "", ""},
        {"PLC_0/hardwareconfig", "", "hardware", "PLC_0/hardwareconfig", ""},
        {"PLC_0/MB TCP Master", "", "modbus", "PLC_0/MB TCP Master", ""},
        {"PLC_0/FB/motor", "", "fb", "PLC_0/FB/motor", ""},
        {"PLC_0/Main", "", "main", "PLC_0/Main", ""},
        {"PLC_0/FB/Late", "tool_error: editor_not_ready", "", "", ""},
        {"PLC_0/FB/Nothing", "tool_error: frame_not_found", "", "", ""},
        {"PLC_0/HMI/Alarms", "", "hmi", "PLC_0/HMI/alarms", "alarms"},
        {"PLC_0/HMI/resources/logo.png", "", "hmi", "PLC_0/HMI/resources/logo.png", "resources/logo.png"},
        {"PLC_0/HMI/screens/Home", "tool_error: frame_not_found", "", "", ""},
        {"plc_0/hmi/Templates/Shell", "", "hmi", "PLC_0/HMI/templates/Shell", ""},
        {"HMI_0/HMI/screens/Home", "tool_error: nested_hmi_forbidden", "", "", ""},
        {"GLOBAL/HMI", "tool_error: invalid_path", "", "", ""},
        {"PLC_9/HMI/index", "tool_error: plc_not_found", "", "", ""},
        {"HMI_9/screens/Home", "tool_error: hmi_device_not_found", "", "", ""},
    };
    for (const Case &c : cases) {
        // A new target for each row keeps values of an earlier row from hiding a field that was
        // not filled in.
        ToolPathTarget target;
        EXPECT_EQ(project->resolveToolPath(c.path, target), c.error) << qPrintable(c.path);
        if (!c.error.isEmpty()) {
            // After an error the frame must still be null, so a caller cannot go on with a half
            // resolved target.
            EXPECT_EQ(target.frame, nullptr) << qPrintable(c.path);
            continue;
        }
        EXPECT_NE(target.frame, nullptr) << qPrintable(c.path);
        EXPECT_EQ(target.kind, c.kind) << qPrintable(c.path);
        EXPECT_EQ(target.path, c.resolvedPath) << qPrintable(c.path);
        EXPECT_EQ(target.subTarget, c.subTarget) << qPrintable(c.path);
    }
}

TEST_F(ToolPaths, CreationTable)
{
    // The fixture's factory returns no hardware frame for this name.
    addPlc(*project, "PLC_9");
    // The request fields are given by position. The second stays empty in this test, the third is
    // the source path and the fourth the content.
    auto create = [&](const QString &path, const QString &src = QString(), const QString &content = QString()) {
        return project->createByPath({path, QString(), src, content});
    };
    struct Refusal
    {
        QString path;
        QString src;
        QString error;
        QString message;
    };
    // Which check answers first matters. PLC_7/FB/X has a kind that can be inferred, so it fails
    // on the folder, while PLC_0/Data/X already fails on the kind. A hyphen or a blank in a name
    // is refused with the same message as a non-ASCII character.
    const Refusal refusals[] = {
        {"", "", "invalid_path", "Path must not be empty"},
        {"PLC_0/IRQC_SHANDOW/X", "", "missing_required_params", "IRQ shadow requires src_path (source IRQ program path)"},
        {"PLC_0/FB/Bad-Name", "", "invalid_path", "Path name must not use Chinese or other non-ASCII characters: Bad-Name"},
        {"PLC_0/FB/Bad Name", "", "invalid_path", "Path name must not use Chinese or other non-ASCII characters: Bad Name"},
        {"PLC_0/FB/SR", "", "stdlib_name_reserved",
         "SR is a built-in standard FB type, not a project module path. Do not Write PLC_0/FB/SR."},
        {"PLC_9/Hardwareconfig/interrupt CONFIG", "", "hardwareconfig_not_found",
         "Hardwareconfig is not available for PLC PLC_9"},
        {"PLC_5/Hardwareconfig/Interrupt Conig", "", "plc_not_found",
         "Cannot resolve PLC for Interrupt Conig path: PLC_5"},
        {"PLC_0/Data/X", "", "cannot_infer_kind", "Cannot infer module kind from path PLC_0/Data/X"},
        {"PLC_7/FB/X", "", "folder_not_found", "Cannot resolve folder PLC_7/FB"},
        {"Motor", "", "invalid_path", "Path must include at least a folder and name, e.g. GLOBAL/FB/MyFb"},
        {"PLC_0/HMI/screens", "", "invalid_path", "Create an HMI document at PLC_0/HMI/screens/<ScreenId>"},
        {"PLC_0/User variable/IO-1", "", "invalid_path",
         "Path name must not use Chinese or other non-ASCII characters: IO-1"},
        {"PLC_8/plugins/K/K", "", "plc_not_found", "Cannot resolve PLC for plugin path: PLC_8"},
        {"PLC_0/plugins/Z/Z", "", "plugin_not_loaded", "Fieldbus plugin is not loaded: Z"},
    };
    for (const Refusal &r : refusals) {
        // The check and the creation must agree on the refusal. Code and message are compared on
        // the creation result.
        const AiCreateResult checked = project->checkCreateRequest({r.path, QString(), r.src, QString()});
        EXPECT_FALSE(checked.ok) << qPrintable(r.path);
        const AiCreateResult result = create(r.path, r.src);
        EXPECT_FALSE(result.ok) << qPrintable(r.path);
        EXPECT_EQ(result.error, r.error) << qPrintable(r.path);
        EXPECT_EQ(result.message, r.message) << qPrintable(r.path);
    }
    // A refusal can carry the next step for the assistant: a reserved name points to the catalogue
    // of standard blocks, and an unknown kind points to a path search.
    const AiCreateResult reserved = create("PLC_0/FB/SR");
    EXPECT_EQ(reserved.suggestedCall.value("tool").toString(), "ListCatalog");
    EXPECT_EQ(reserved.data.value("catalog_kind").toString(), "std_fb");
    EXPECT_EQ(create("PLC_0/Data/X").suggestedCall.value("tool").toString(), "Glob");

    // A standard name is a project's own under SUB.
    const AiCreateResult sub = create("PLC_0/SUB/SR");
    EXPECT_TRUE(sub.ok) << qPrintable(sub.message);
    EXPECT_EQ(sub.data.value("content_shape").toString(), "st");

    const QString networks = R"({"networks":[{"name":"Network_1"}]})";
    // Content with networks turns a new FB into a ladder block, seen below as shape "ld" and
    // language 0. The subfolder Motors was not set up beforehand.
    const AiCreateResult fb = create("PLC_0/FB/Motors/Drive", QString(), networks);
    EXPECT_TRUE(fb.ok && fb.created && fb.contentWritten) << qPrintable(fb.message);
    EXPECT_EQ(fb.path, "PLC_0/FB/Motors/Drive");
    EXPECT_EQ(fb.data.value("kind").toString(), "fb");
    EXPECT_EQ(fb.data.value("content_shape").toString(), "ld");
    auto *drive = plc->getFBs()->findBlockByPath("PLC_0/FB/Motors/Drive");
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->language(), 0);
    // The editor holds exactly the text that was passed in, so the content is not reformatted on
    // the way.
    EXPECT_EQ(static_cast<TestProgramEditor *>(drive->editor())->program, networks);

    // The same content makes an ST function, whose write refuses it; the module stays.
    const AiCreateResult fc = create("GLOBAL/FC/Calc", QString(), networks);
    EXPECT_FALSE(fc.ok);
    // ok and created are independent. A caller that looks at ok alone would miss that the module
    // now exists.
    EXPECT_TRUE(fc.created);
    EXPECT_EQ(fc.error, "content_shape_mismatch");
    EXPECT_EQ(fc.data.value("content_shape").toString(), "st");
    EXPECT_EQ(project->globalFCs->findBlockByPath("GLOBAL/FC/Calc")->language(), 1);

    // Differs from the first path in case only, so it finds the existing block. The content
    // "other" is ignored, and the check on the editor below shows that the networks are still
    // there.
    const AiCreateResult again = create("plc_0/fb/motors/drive", QString(), "other");
    EXPECT_TRUE(again.ok && again.existed && !again.created && !again.contentWritten);
    EXPECT_EQ(again.toJson().value("existed").toBool(), true);
    // Flags that are false are left out of the JSON, so a reader must treat a missing key as
    // false.
    EXPECT_FALSE(again.toJson().contains("content_written"));
    EXPECT_EQ(static_cast<TestProgramEditor *>(drive->editor())->program, networks);

    // A write the editor refuses leaves the new module and says so.
    const AiCreateResult refused = create("PLC_0/FB/Kept", QString(), R"({"networks":[],"note":"refuse"})");
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.created);
    EXPECT_EQ(refused.error, "content_refused");
    EXPECT_EQ(refused.message, "Module created but content write failed");
    EXPECT_NE(plc->getFBs()->findBlockByPath("PLC_0/FB/Kept"), nullptr);

    const AiCreateResult irq = create("PLC_0/Hardwareconfig/interrupt config");
    EXPECT_TRUE(irq.ok && irq.created) << qPrintable(irq.message);
    // The result holds the normalised spelling, which is the one to use in later calls.
    EXPECT_EQ(irq.path, "PLC_0/Hardwareconfig/Interrupt Conig");
    EXPECT_TRUE(create("PLC_0/Hardwareconfig/Interrupt Conig").existed);
    ToolPathTarget irqTarget;
    EXPECT_EQ(project->resolveToolPath(irq.path, irqTarget), "");
    // Resolving the form gives a kind of its own, whereas toolPathKind reports "hardware" for the
    // same path.
    EXPECT_EQ(irqTarget.kind, "interrupt_config");

    const AiCreateResult tab = create("PLC_0/User variable/IO");
    EXPECT_TRUE(tab.ok && tab.created) << qPrintable(tab.message);
    EXPECT_EQ(tab.path, "PLC_0/User variable/IO");
    EXPECT_TRUE(create("PLC_0/User variable/IO").existed);
    // The colon form is accepted as input but comes back with a slash.
    const AiCreateResult type = create("GLOBAL/UserEnumForm:Mode");
    EXPECT_TRUE(type.ok && type.created) << qPrintable(type.message);
    EXPECT_EQ(type.data.value("kind").toString(), "user_enum");
    EXPECT_EQ(type.path, "GLOBAL/UserEnumForm/Mode");

    const AiCreateResult pluginFrame = create("PLC_0/plugins/k/k");
    EXPECT_TRUE(pluginFrame.ok && pluginFrame.created) << qPrintable(pluginFrame.message);
    EXPECT_EQ(pluginFrame.data.value("plugin_name").toString(), "K");
    // k/k and K/K name the same plugin, so the second request finds the frame made by the first.
    EXPECT_TRUE(create("PLC_0/plugins/K/K").existed);

    // The shadow needs an existing interrupt as its source, here the global Tick, and the PLC's
    // shadow manager is set up before the request.
    addBlock(project->globalInterrupts, "Tick", 0);
    plc->ensureShadowManager();
    // The path is just the PLC name. Without a source, a path of a single part is refused, as the
    // Motor row above shows; here the source path makes it a shadow request.
    const AiCreateResult shadow = create("PLC_0", "GLOBAL/IRQC/Tick");
    EXPECT_TRUE(shadow.ok && shadow.created) << qPrintable(shadow.message);
    EXPECT_EQ(shadow.data.value("kind").toString(), "irq_shadow");
    EXPECT_EQ(shadow.data.value("src_path").toString(), "GLOBAL/IRQC/Tick");
}

TEST_F(ToolPaths, RenamesByPath)
{
    // The objects named in the table are created first, so those rows are refused because of their
    // sort and not because the path is unknown. PLC_0/FB/Nothing is the exception.
    addBlock(plc->getFBs(), "Motor", 1);
    addBlock(plc->getSubPrograms(), "Init", 1);
    addBlock(plc->getInterrupts(), "Tick", 0);
    plc->createPluginFrame("K");
    plc->registerFrame(new ModbusConfig(plc));
    userVars()->tabs << "IO";
    structs()->types.insert("Recipe", QString());

    // The columns are path, new name, error code and message. A blank new name is refused even for
    // an FB that could be renamed. A container written with a trailing colon has the same code as
    // the plain one but another message.
    const std::tuple<QString, QString, QString, QString> refusals[] = {
        {"PLC_0/FB/Motor", "   ", "missing_required_params", "new_name must not be empty"},
        {"GLOBAL/UserStructForm", "X", "not_renamable", "User type container path cannot be renamed"},
        {"GLOBAL/UserStructForm:", "X", "not_renamable", "UserStructForm/UserEnumForm containers cannot be renamed"},
        {"PLC_0/User variable", "X", "not_renamable", "User variable container path cannot be renamed"},
        {"PLC_0/SUB/Init", "X", "ai_rename_not_supported", "Only FB and FC modules can be renamed"},
        {"PLC_0/IRQC/Tick", "X", "ai_rename_not_supported", "Only FB and FC modules can be renamed"},
        {"PLC_0/Main", "X", "ai_rename_not_supported", "Only FB and FC modules can be renamed"},
        {"PLC_0/MB TCP Master", "X", "ai_rename_not_supported", "This path type cannot be renamed via Rename tool"},
        {"PLC_0/Hardwareconfig", "X", "ai_rename_not_supported", "This path type cannot be renamed via Rename tool"},
        {"PLC_0/plugins/K/K", "X", "ai_rename_not_supported", "This path type cannot be renamed via Rename tool"},
        {"PLC_0/FB/Nothing", "X", "path_not_found", "tool_error: frame_not_found"},
    };
    for (const auto &[path, name, code, message] : refusals) {
        const AiFrameRenameResult result = project->renameByPath(path, name);
        EXPECT_FALSE(result.ok) << qPrintable(path);
        EXPECT_EQ(result.errorCode, code) << qPrintable(path);
        EXPECT_EQ(result.message, message) << qPrintable(path);
        // A refused rename reports no paths, so a caller cannot mistake one for the module's new
        // place.
        EXPECT_TRUE(result.newPath.isEmpty() && result.oldPath.isEmpty()) << qPrintable(path);
    }
    ProjectTree tree(project.get());  // the block manager renames through its tree items
    // The path is matched regardless of case and the new name is trimmed, so " Drive " ends up as
    // PLC_0/FB/Drive.
    const AiFrameRenameResult block = project->renameByPath("plc_0/fb/motor", " Drive ");
    EXPECT_TRUE(block.ok) << qPrintable(block.message);
    EXPECT_NE(plc->getFBs()->findBlockByPath("PLC_0/FB/Drive"), nullptr);
    EXPECT_TRUE(project->renameByPath("PLC_0/User variable/IO", "Inputs").ok);
    // Comparing the whole list also proves that the old name is gone, not just that the new one
    // was added.
    EXPECT_EQ(userVars()->tabs, QStringList{"Inputs"});
    EXPECT_TRUE(project->renameByPath("GLOBAL/UserStructForm/Recipe", "Batch").ok);
    EXPECT_EQ(structs()->types.keys(), QStringList{"Batch"});
}

// A caller whose call boxes (ladder) or calls (Structured Text) are set by hand.
TestProgramEditor *editorOf(ProgramEditorFrame *frame)
{
    // The cast is unchecked: the frame must have been given a TestProgramEditor, as the blocks
    // used here are.
    return static_cast<TestProgramEditor *>(frame->editor());
}

CallBoxSite box(const QString &path, bool fb, int status, const QString &network, int row, int col)
{
    CallBoxSite site;
    site.calledPath = path;
    site.functionBlock = fb;
    // The instance name is built from the row, so a box in row 2 has "inst2". Functions have no
    // instance and get an empty name.
    site.instance = fb ? "inst" + QString::number(row) : QString();
    site.syncStatus = status;
    site.network = network;
    site.row = row;
    site.col = col;
    return site;
}

TEST_F(ToolPaths, CallSitesAndCycles)
{
    PLC_Project *other = addPlc(*project, "PLC_1");
    ProgramEditorFrame *global = addBlock(project->globalFBs, "Valve", 1);
    ProgramEditorFrame *local = addBlock(plc->getFBs(), "Pump", 1);
    ProgramEditorFrame *caller = addBlock(plc->getFBs(), "Line", 0);
    ProgramEditorFrame *stCaller = addBlock(other->getFCs(), "Calc", 1);
    ProgramEditorFrame *sub = addBlock(plc->getSubPrograms(), "Init", 0);

    // Two of the three boxes count for GLOBAL/FB/Valve. INNER/FB/Valve has the same block name
    // under another root, so it shows that the whole path is compared.
    editorOf(plc->mainFrame())->boxes = {box("GLOBAL/FB/Valve", true, 0, "Network_1", 2, 3),
                                         box("GLOBAL/FB/Valve", true, 2, "", 5, 1),
                                         box("INNER/FB/Valve", true, 0, "", 0, 0)};
    // The lower case path must still match Valve. Status 1 is reported as missing_source, just as
    // 0 is synced and 2 is out_of_sync.
    editorOf(caller)->boxes = {box("global/fb/valve", true, 1, "N2", 0, 0), box("PLC_0/FB/Pump", true, 0, "N1", 1, 1)};
    // This call from a subprogram is not among the four sites expected below, so blocks under SUB
    // are not reported as callers.
    editorOf(sub)->boxes = {box("GLOBAL/FB/Valve", true, 0, "", 0, 0)};
    editorOf(local)->boxes = {box("PLC_0/FB/Pump", true, 0, "", 0, 0)};
    BlockCall call;
    call.instanceName = "v1";
    // A Structured Text call refers to its block by pointer instead of by path and has no box
    // position. Its site therefore has status "unknown" and no row.
    call.block = global;
    editorOf(stCaller)->calls = {call};

    const QJsonArray sites = project->callSitesOf("GLOBAL/FB/Valve/");
    // Two sites come from Main, one from Line and one from Calc. This has to be an assertion,
    // because the following lines read the array by position.
    ASSERT_EQ(sites.size(), 4) << QJsonDocument(sites).toJson().constData();
    const QJsonObject first = sites.at(0).toObject();
    // The reported index counts from 1, while the array position counts from 0.
    EXPECT_EQ(first.value("index").toInt(), 1);
    EXPECT_EQ(first.value("path").toString(), "PLC_0/Main");
    EXPECT_EQ(first.value("kind").toString(), "main");
    EXPECT_EQ(first.value("editor_shape").toString(), "ld");
    EXPECT_EQ(first.value("instance").toString(), "inst2");
    EXPECT_EQ(first.value("sync_status").toString(), "synced");
    EXPECT_EQ(first.value("network").toString(), "Network_1");
    EXPECT_EQ(first.value("row").toInt(), 2);
    EXPECT_EQ(first.value("col").toInt(), 3);
    const QJsonObject second = sites.at(1).toObject();
    EXPECT_EQ(second.value("index").toInt(), 2);
    EXPECT_EQ(second.value("path").toString(), "PLC_0/Main");
    EXPECT_EQ(second.value("sync_status").toString(), "out_of_sync");
    // An empty network name is left out of the site rather than written as empty text.
    EXPECT_FALSE(second.contains("network"));
    EXPECT_EQ(sites.at(2).toObject().value("path").toString(), "PLC_0/FB/Line");
    EXPECT_EQ(sites.at(2).toObject().value("sync_status").toString(), "missing_source");
    const QJsonObject st = sites.at(3).toObject();
    EXPECT_EQ(st.value("path").toString(), "PLC_1/FC/Calc");
    EXPECT_EQ(st.value("editor_shape").toString(), "st");
    EXPECT_EQ(st.value("sync_status").toString(), "unknown");
    EXPECT_EQ(st.value("instance").toString(), "v1");
    EXPECT_FALSE(st.contains("row"));

    // A PLC's own block: callers of that PLC only, never itself.
    const QJsonArray pump = project->callSitesOf("PLC_0/FB/Pump");
    ASSERT_EQ(pump.size(), 1);
    EXPECT_EQ(pump.at(0).toObject().value("path").toString(), "PLC_0/FB/Line");

    QJsonObject read;
    project->addCallSiteAwareness(read, "PLC_1/FC/Calc");
    // Nothing calls Calc, so there are no sites and no editing rules are added to the reply.
    EXPECT_EQ(read.value("known_call_sites").toArray().size(), 0);
    EXPECT_FALSE(read.contains("editing_rules_supplement"));
    read = QJsonObject{{"editing_rules_supplement", "own rules"}};
    project->addCallSiteAwareness(read, "PLC_0/FB/Pump");
    // Rules already in the reply are kept, and the caller notes follow them on a new line.
    EXPECT_TRUE(read.value("editing_rules_supplement").toString().startsWith("own rules\n[FB/FC caller awareness]"));

    QJsonObject written;
    project->addInterfaceChange(written, "PLC_0/FB/Pump", QJsonObject{{"changed", false}});
    // An unchanged interface leaves the reply untouched, without even a false flag.
    EXPECT_TRUE(written.isEmpty());
    project->addInterfaceChange(written, "PLC_0/FB/Pump", QJsonObject{{"changed", true}, {"added", "x"}});
    EXPECT_TRUE(written.value("interface_changed").toBool());
    // The one affected site is the box in Line; Pump's call of itself is left out here too.
    EXPECT_EQ(written.value("affected_call_sites").toArray().size(), 1);

    // A calls C, C calls B: a call of A placed in B would close a cycle.
    ProgramEditorFrame *a = addBlock(plc->getFCs(), "A", 1);
    ProgramEditorFrame *b = addBlock(plc->getFCs(), "B", 1);
    ProgramEditorFrame *c = addBlock(plc->getFCs(), "C", 1);
    // Makes a call list with a single entry. The instance name stays empty because the targets are
    // functions.
    auto calls = [](ProgramEditorFrame *target) {
        BlockCall entry;
        entry.block = target;
        return QList<BlockCall>{entry};
    };
    editorOf(a)->calls = calls(c);
    editorOf(c)->calls = calls(b);
    // The chain runs from A through C to B, so the search has to follow indirect calls. B calls
    // nothing, so the reverse question gives false.
    EXPECT_TRUE(project->callReaches(a, b));
    EXPECT_FALSE(project->callReaches(b, a));
    // This replaces C's list, so no chain leads to B any more and the calls form the loop A, C, A.
    // The search has to end in spite of the loop, and the expected answer is true: meeting a loop
    // counts as reaching the target.
    editorOf(c)->calls = calls(a);
    EXPECT_TRUE(project->callReaches(a, b));
    // A null start block reaches nothing and must not be followed.
    EXPECT_FALSE(project->callReaches(nullptr, b));
}

} // namespace

#include "ToolPathsTest.moc"
