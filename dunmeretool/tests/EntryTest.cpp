/*
 * Calls the tool's entry points as a host application would and checks what they leave behind.
 * SetUp gives the process a recognisable host state, a case opens the window through
 * showOrvikTool, and a callback registered beforehand copies what holds inside the call into an
 * Inside record before it closes the window. The assertions then compare that record, and the
 * host's state once the call is over. Further tests cover the download entry, the device list
 * file, the metatypes of the parameter list and the symbols of the built library.
 */
#include "ModalScript.h"
#include "ToolFolder.h"
#include "ToolSession.h"

#include <dunmeretool/ToolParameter.h>
#include <dunmeretool/shell/MainWindow.h>
#include <dunmeretool/shell/ToolState.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QPushButton>
#include <QSequentialIterable>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <dlfcn.h>

#include <functional>

namespace {

// A window of the host that counts its language changes.
class HostWindow : public QWidget
{
public:
    int languageChanges = 0;

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            ++languageChanges;
        QWidget::changeEvent(event);
    }
};

// What the tool shows and holds while the call runs.
struct Inside
{
    bool opened = false;
    QString saveTip;
    // No case expects -9, so a mode that was not copied cannot pass for a mode of 0.
    int hostMode = -9;
    QString baseDir;
    bool highDpi = false;
    QNetworkProxy::ProxyType proxy = QNetworkProxy::DefaultProxy;
    bool systemProxy = true;
    int hostLanguageChanges = 0;
};

// One call's arguments and a check of its own, which runs after the call on the values copied
// while the window was open.
struct EntryCase
{
    const char *name;
    int language;
    int hostMode;
    bool emptyFolder;
    std::function<void(const Inside &, const ModalScript &)> check;
};

class EntryCall : public ::testing::TestWithParam<EntryCase>
{
protected:
    void SetUp() override
    {
        host.show();
        host.activateWindow();
        // High DPI scaling and the proxy start at values that differ from those expected inside
        // the call, so either one left unrestored shows in expectHostStateRestored.
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, false);
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "proxy.invalid", 3128));
    }
    // The application proxy belongs to the whole process; without this, sockets of later tests
    // would be sent through the proxy named in SetUp.
    void TearDown() override { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); }

    void expectHostStateRestored()
    {
        EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling));
        EXPECT_FALSE(QNetworkProxyFactory::usesSystemConfiguration());
        EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::HttpProxy);
        EXPECT_EQ(QNetworkProxy::applicationProxy().hostName(), "proxy.invalid");
        EXPECT_EQ(toolHostMode(), 0);
    }

    ToolFolder folder;
    HostWindow host;
};

TEST_P(EntryCall, SetsItsStateForTheCallOnly)
{
    const EntryCase &c = GetParam();
    ToolParameter parameter;
    parameter.language = c.language;
    parameter.hostMode = c.hostMode;
    parameter.folder = c.emptyFolder ? QString() : folder.path();
    parameter.modules = {{"TR-EC16", "1", "10.0.0.1", {}}};
    Inside inside;
    ModalScript modals;
    // Registered ahead of the call because it runs while showOrvikTool is still running; closing
    // the window here lets the call return.
    whenToolOpens([&](MainWindow *window) {
        inside.opened = true;
        inside.saveTip = window->findChild<QPushButton *>("pushButton_save")->toolTip();
        inside.hostMode = toolHostMode();
        inside.baseDir = toolBaseDir();
        inside.highDpi = QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling);
        inside.proxy = QNetworkProxy::applicationProxy().type();
        inside.systemProxy = QNetworkProxyFactory::usesSystemConfiguration();
        inside.hostLanguageChanges = host.languageChanges;
        closeWithTitleBar(window);
    });
    EXPECT_EQ(showOrvikTool(parameter, 0), 0);
    // Stops here if the callback did not run, since the record would still hold its starting
    // values.
    ASSERT_TRUE(inside.opened);
    EXPECT_TRUE(inside.highDpi);
    EXPECT_EQ(inside.proxy, QNetworkProxy::NoProxy);
    EXPECT_FALSE(inside.systemProxy);
    expectHostStateRestored();
    // Qt sends LanguageChange when a translator is installed or removed, so a count above the one
    // taken with the window open means the translators changed once more before the call ended.
    EXPECT_GT(host.languageChanges, inside.hostLanguageChanges);
    c.check(inside, modals);
}

// One button's tool tip stands for the window's language: 25 gives the Chinese text, while 31, 0
// and 7 give the English one.
const QString kEnglishSave = QStringLiteral("Save");
const QString kChineseSave = QStringLiteral("保存配置");

// Modes 1 and 2 are ordinary values here, while 3 and -1 are expected to read as 0. The last
// argument makes the case name part of the test name, so names must be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Entry, EntryCall,
    ::testing::Values(
        EntryCase{"chinese_25", 25, 1, false,
                  [](const Inside &i, const ModalScript &) {
                      EXPECT_EQ(i.saveTip, kChineseSave);
                      EXPECT_EQ(i.hostMode, 1);
                  }},
        EntryCase{"english_31", 31, 2, false, [](const Inside &i, const ModalScript &) { EXPECT_EQ(i.saveTip, kEnglishSave); }},
        EntryCase{"english_0", 0, 0, false, [](const Inside &i, const ModalScript &) { EXPECT_EQ(i.saveTip, kEnglishSave); }},
        EntryCase{"english_7_mode_3", 7, 3, false,
                  [](const Inside &i, const ModalScript &) {
                      EXPECT_EQ(i.saveTip, kEnglishSave);
                      EXPECT_EQ(i.hostMode, 0);
                  }},
        EntryCase{"mode_minus_1", 25, -1, false, [](const Inside &i, const ModalScript &) { EXPECT_EQ(i.hostMode, 0); }},
        EntryCase{"empty_folder_is_the_application_folder", 25, 1, true,
                  [](const Inside &i, const ModalScript &modals) {
                      EXPECT_EQ(i.baseDir, QCoreApplication::applicationDirPath());
                      EXPECT_EQ(modals.boxes, QStringList{"错误|Missing file"});
                  }}),
    [](const auto &info) { return std::string(info.param.name); });

// The fixture is a parameterised one used through TEST_F, so GetParam must not be called here. The
// unknown type gives the result 1 and stays in the caller's list.
TEST_F(EntryCall, DownloadWithoutALoadableCouplerReportsNoneDownloaded)
{
    ToolParameter parameter;
    parameter.folder = folder.path();
    parameter.modules = {{"UNKNOWN", "1", "10.0.0.1", {}}};
    EXPECT_EQ(downloadOrvikTool(parameter), 1);
    expectHostStateRestored();
    EXPECT_EQ(parameter.modules.size(), 1);
}

TEST(DeviceList, MapsEveryTypeToItsLastFamily)
{
    ToolFolder folder;
    // A stands under F1 and later under F2, and the later family wins. Texts are trimmed, so " B "
    // becomes B, and the element name plays no part. C, whose family is missing, and the blank
    // entry are left out.
    folder.write("ModuleParameter/Devicestype.xml",
                 "<list><f Family=\" F1 \"><n>A</n><n> B </n></f><f><n>C</n></f><f Family=\"F2\"><x>A</x><x> </x></f></list>");
    EXPECT_EQ(loadVoRuzeDeviceList(folder.path()), (QMap<QString, QString>{{"A", "F2"}, {"B", "F1"}}));
    EXPECT_TRUE(isVoRuzeDeviceInList(" A ", folder.path()));
    EXPECT_FALSE(isVoRuzeDeviceInList("   ", folder.path()));
    EXPECT_FALSE(isVoRuzeDeviceInList("a", folder.path()));

    // The file breaks off after a complete entry for A, yet the map must be empty, not partly
    // filled.
    folder.write("ModuleParameter/Devicestype.xml", "<list><f Family=\"F1\"><n>A</n>");
    EXPECT_TRUE(loadVoRuzeDeviceList(folder.path()).isEmpty());
    folder.remove("ModuleParameter/Devicestype.xml");
    // A directory under the file's name exists but cannot be read as a file. The file is removed
    // first because mkpath fails where one stands.
    QDir().mkpath(folder.file("ModuleParameter/Devicestype.xml"));
    EXPECT_TRUE(loadVoRuzeDeviceList(folder.path()).isEmpty());
}

TEST(ModuleParameterType, TravelsThroughVariantsAsAList)
{
    ToolParameter parameter;
    // QMetaType::type gives 0 for a name that is not registered.
    EXPECT_NE(QMetaType::type("ModuleParameter"), 0);
    EXPECT_NE(QMetaType::type("QList<ModuleParameter>"), 0);
    const QList<ModuleParameter> list{{"A", "1", "10.0.0.1", "x"}, {"B", "2", "10.0.0.2", "y"}};
    const QVariant variant = QVariant::fromValue(list);
    ASSERT_TRUE(variant.canConvert<QVariantList>());
    QStringList types;
    for (const QVariant &item : variant.value<QSequentialIterable>())
        types.append(item.value<ModuleParameter>().type);
    EXPECT_EQ(types, (QStringList{"A", "B"}));
}

TEST(Library, ExportsTheEntriesAndHidesTheRest)
{
    // RTLD_NOW resolves references while loading, so an undefined function fails here and not at a
    // later call.
    void *library = dlopen(DUNMERE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Version = const char *(*)();
    auto version = reinterpret_cast<Version>(dlsym(library, "ModuleGetVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version(), "development_1511966_none");
    // These are mangled C++ names, which contain the parameter types: changing a signature changes
    // the name looked up.
    EXPECT_NE(dlsym(library, "_Z13showOrvikToolR13ToolParameteri"), nullptr);
    EXPECT_NE(dlsym(library, "_Z17downloadOrvikToolR13ToolParameter"), nullptr);
    EXPECT_NE(dlsym(library, "_ZN13ToolParameter16staticMetaObjectE"), nullptr);
    EXPECT_EQ(dlsym(library, "_ZN10MainWindowC1EP7QWidget"), nullptr);
    EXPECT_EQ(dlsym(library, "_ZN7General16staticMetaObjectE"), nullptr);
    EXPECT_EQ(dlsym(library, "_Z12writeDomNodeR16QXmlStreamWriterRK8QDomNodeb"), nullptr);
    dlclose(library);
}

} // namespace
