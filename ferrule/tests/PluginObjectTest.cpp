// The plug-in as the IDE's loader sees it: the built library laid out in an
// installation's plug-in folder with the device tool beside it, reached only
// through the interface.
#include "LoadedFerrule.h"

#include <frames/tests/ModalAnswerer.h>
#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <hardware/pluginapi/Fieldbusplugins.h>

#include <QApplication>
#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <functional>
#include <memory>
#include <thread>

namespace {

// As a filter on the application object it sees the events of each object in this thread, so count
// is the number of LanguageChange deliveries and not the number of language switches. The test
// therefore compares counts with each other and with 0, and expects no exact figure.
class LanguageEvents : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            ++count;
        // False lets the event travel on to its receiver. True would swallow the LanguageChange,
        // and the widgets under test would not hear of the switch they are checked for.
        return false;
    }
};

// Looks the plug-in up afresh before each test. The pointer is borrowed from the manager, so a
// test must not delete it. Widgets are the test's own, and as locals of the test body they go
// before the fixture is torn down.
class FerruleLoaded : public WithLoadedFerrule<::testing::Test>
{
protected:
    void SetUp() override
    {
        plugin = FieldbusPluginManager::instance().plugin("EthernetIP_Master");
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use plugin
        // without testing it for null.
        ASSERT_NE(plugin, nullptr);
    }
    // Created without a parent, so the unique_ptr is the sole owner. With a parent the widget
    // could be deleted twice.
    std::unique_ptr<QWidget> widget() { return std::unique_ptr<QWidget>(plugin->createConfigWidget(nullptr)); }

    Fieldbusplugins *plugin = nullptr;
};

TEST_F(FerruleLoaded, IdentityMetadataAndVersion)
{
    // Takes the bare file name from the build path and joins it to the installation's plug-in
    // folder, so the metadata comes from the installed copy and not from the one in the build
    // tree.
    const QString path = FieldbusPluginManager::pluginFolder(loaded()->applicationFolder()) + "/"
                         + QFileInfo(QString::fromLatin1(FERRULE_LIBRARY)).fileName();
    const QJsonObject meta = QPluginLoader(path).metaData();
    EXPECT_EQ(meta.value("IID").toString(), "org.corvid.Fieldbusplugins/2.0");
    EXPECT_EQ(meta.value("className").toString(), "FerrulePlugin");
    const QJsonObject data = meta.value("MetaData").toObject();
    EXPECT_EQ(data.value("name").toString(), "PLC Ethernet/IP Plugin");
    EXPECT_EQ(data.value("pluginName").toString(), "ethernetip");
    EXPECT_EQ(data.value("version").toString(), "1.0.0");
    EXPECT_TRUE(FieldbusPluginManager::instance().versionLines().contains(
        QFileInfo(path).fileName() + " Version development_d4e9fa0_none"))
        << FieldbusPluginManager::instance().versionLines().join('|').toStdString();

    EXPECT_EQ(plugin->connectCommand(), 0x20);
    EXPECT_EQ(plugin->addActionText(), "Add EthernetIP Master");
    EXPECT_EQ(plugin->displayName(), "EthernetIP Master");
    EXPECT_EQ(plugin->sectionName(), "EIPSCAN");
    EXPECT_TRUE(plugin->supportsDownload());
    EXPECT_TRUE(plugin->supportsScan());
    EXPECT_TRUE(plugin->customActions().isEmpty());

    QString error;
    // Without a project initialize must refuse and give a reason. The call after next passes no
    // error string either, so the plug-in has to test that pointer before it writes the message.
    EXPECT_FALSE(plugin->initialize(nullptr, &error));
    EXPECT_EQ(error, "PLC project object is null.");
    EXPECT_FALSE(plugin->initialize(nullptr, nullptr));
    QObject project;
    // The message of the refused call is wiped first. Otherwise the last check could not tell a
    // success that leaves the text empty from an old message still standing there.
    error.clear();
    EXPECT_TRUE(plugin->initialize(&project, &error));
    EXPECT_EQ(error, "");
}

TEST_F(FerruleLoaded, LanguageReachesEveryLivingWidgetAndLoadsOnce)
{
    auto first = widget();
    auto second = widget();
    EXPECT_STREQ(first->metaObject()->className(), "EipConfigWidget");
    EXPECT_EQ(first->property("toolLanguage").toInt(), 31);

    LanguageEvents events;
    qApp->installEventFilter(&events);
    // Both widgets exist by now and neither is told directly. The plug-in has to keep track of the
    // widgets it created to move their toolLanguage from 31 to 25.
    plugin->setLanguage(QLocale(QLocale::Chinese, QLocale::China));
    EXPECT_EQ(first->property("toolLanguage").toInt(), 25);
    EXPECT_EQ(second->property("toolLanguage").toInt(), 25);
    EXPECT_EQ(plugin->displayName(), QString::fromUtf8("EthernetIP主站"));
    // The display name is translated but the key is not. SetUp finds the plug-in by this same key,
    // so a translated key would break the lookup after a language switch.
    EXPECT_EQ(plugin->pluginKey(), "EthernetIP_Master");
    const int afterSwitch = events.count;
    EXPECT_GT(afterSwitch, 0);
    // Another territory of the same language. An unchanged count shows that no translator was
    // exchanged, since installing or removing one makes Qt send LanguageChange.
    plugin->setLanguage(QLocale(QLocale::Chinese, QLocale::Taiwan));
    EXPECT_EQ(events.count, afterSwitch) << "the same language again keeps the translator";

    // One widget dies before the next switch. The plug-in must have dropped it from its list by
    // then, or setLanguage would reach into a deleted object.
    first.reset();
    plugin->setLanguage(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(second->property("toolLanguage").toInt(), 31);
    EXPECT_EQ(plugin->displayName(), "EthernetIP Master");
    EXPECT_GT(events.count, afterSwitch);
    qApp->removeEventFilter(&events);
}

TEST_F(FerruleLoaded, ForeignWidgetsAndTheDownloadRow)
{
    QWidget foreign;
    auto own = widget();
    // A stand-alone address used as a recognisable value. It points to a QWidget and not to a map
    // service, so it may be stored and compared but no method may be called through it.
    auto *marker = reinterpret_cast<IFieldbusMapService *>(&foreign);
    plugin->setMapService(&foreign, marker);
    EXPECT_EQ(plugin->mapService(&foreign), nullptr);
    plugin->setMapService(own.get(), marker);
    EXPECT_EQ(plugin->mapService(own.get()), marker);
    // Takes the marker out again before the calls below, which could otherwise use it as a real
    // service.
    plugin->setMapService(own.get(), nullptr);
    EXPECT_EQ(plugin->plcConnectService(&foreign), nullptr);
    EXPECT_TRUE(plugin->downloadData(&foreign).isEmpty());
    EXPECT_EQ(plugin->createDownloadOptionsWidget(&foreign, nullptr), nullptr);
    // Starts as true so that the later check proves checkConfig wrote false, and did not just
    // leave the variable alone.
    bool hasError = true;
    EXPECT_EQ(plugin->checkConfig(own.get(), &hasError), "");
    EXPECT_FALSE(hasError);
    // These calls return nothing to compare. The test passes when the plug-in recognises that the
    // widget is not its own and returns without casting it.
    plugin->copy(&foreign);
    plugin->paste(&foreign);
    plugin->cut(&foreign);
    plugin->deleteItem(&foreign);
    plugin->downloadAttachedDevices(&foreign);

    // An empty bus still gives an empty root element, while a foreign widget gave no bytes at all
    // above. Callers can tell the two cases apart.
    EXPECT_EQ(plugin->downloadData(own.get()), "<EC/>");
    std::unique_ptr<QWidget> row(plugin->createDownloadOptionsWidget(own.get(), nullptr));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->objectName(), "eipDownloadRowWidget");
    EXPECT_EQ(row->findChild<QLabel *>("downDialogCol0Label")->text(), "EthernetIP Master+DunmereConfig");
    // The row's class is not known here, so setMode is called by name through the meta-object.
    // invokeMethod answers false if the name or the argument type doesn't match, and the assertion
    // stops the test there.
    ASSERT_TRUE(QMetaObject::invokeMethod(row.get(), "setMode", Q_ARG(int, 2)));
    // The row goes before the mode is read, which proves that the choice is kept in the config
    // widget. With mode 2 the download is empty, and a newly made row starts with the label of
    // that mode.
    row.reset();
    EXPECT_EQ(own->property("downloadMode").toInt(), 2);
    EXPECT_TRUE(plugin->downloadData(own.get()).isEmpty());
    row.reset(plugin->createDownloadOptionsWidget(own.get(), nullptr));
    EXPECT_EQ(row->findChild<QLabel *>("downDialogCol0Label")->text(), "DunmereConfig");
}

TEST_F(FerruleLoaded, OpenSaveAndClear)
{
    QTemporaryDir temp;
    auto own = widget();
    plugin->open(own.get(), QDomElement(), QStringLiteral(FERRULE_FIXTURES "/golden"));
    // The blank after the D matters: it matches a device element with attributes, but not the DS
    // element of a device state.
    EXPECT_TRUE(plugin->downloadData(own.get()).contains("<D "));
    // Delete asks first; a host that removes the whole node has asked already and says so.
    {
        ModalAnswerer answerer(answerWith(QDialogButtonBox::No));
        plugin->deleteItem(own.get());
        EXPECT_EQ(answerer.texts,
                  QStringList{"Delete Configuration|Delete the whole EtherNet/IP configuration of this PLC?"});
    }
    EXPECT_TRUE(plugin->downloadData(own.get()).contains("<D "));
    // The property belongs to this one widget. It must be set before deleteItem, which then clears
    // the bus without a question; the empty list of texts below proves that no dialog came up.
    own->setProperty(FieldbusDeleteConfirmedProperty, true);
    {
        ModalAnswerer answerer;
        plugin->deleteItem(own.get());
        EXPECT_TRUE(answerer.texts.isEmpty());
    }
    EXPECT_EQ(plugin->downloadData(own.get()), "<EC/>");
    plugin->save(own.get(), nullptr, nullptr, temp.path());
    QFile saved(temp.filePath("Ferrule.xml"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    // An emptied bus is still written as a file with its Devices element. The blank in the second
    // pattern keeps it from matching that container's own name.
    EXPECT_TRUE(text.contains("<Devices"));
    EXPECT_FALSE(text.contains("<Device "));
}

TEST_F(FerruleLoaded, AiGuards)
{
    QWidget foreign;
    auto own = widget();
    // The calls return different result types, so each lambda copies the four fields they share
    // into this one shape and the loop can check them alike.
    struct Outcome
    {
        int abi;
        bool ok;
        QString code, message;
    };
    const struct
    {
        const char *operation;
        std::function<Outcome(QWidget *)> call;
        // Null marks the two checkpoint calls, which get no round on another thread. It also picks
        // the wording expected for a foreign widget, as the two groups word that refusal
        // differently.
        const char *refusalOnOtherThread;
        const char *ownCode; // what the call answers on our widget here; empty for a success
    } operations[] = {
        {"read",
         [this](QWidget *w) {
             auto r = plugin->aiReadContent(w, 0, 10, "", 0);
             return Outcome{r.abiVersion, r.ok, r.errorCode, r.errorMessage};
         },
         "EIP AI read must run on the config widget thread", ""},
        {"write",
         [this](QWidget *w) {
             // An empty object gets past the guards and is refused by the adapter with its own
             // code. That is how the loop tells a guard's answer from the adapter's.
             auto r = plugin->aiWriteContent(w, "{}", "");
             return Outcome{r.abiVersion, r.ok, r.errorCode, r.errorMessage};
         },
         "EIP AI write must run on the config widget thread", "invalid_param"},
        {"clear",
         [this](QWidget *w) {
             auto r = plugin->aiClear(w);
             return Outcome{r.abiVersion, r.ok, r.errorCode, r.errorMessage};
         },
         "EIP AI delete must run on the config widget thread", ""},
        {"import",
         [this](QWidget *w) {
             auto r = plugin->aiImportEds(w, "x.eds");
             return Outcome{r.abiVersion, r.ok, r.errorCode, r.errorMessage};
         },
         "EIP AI import EDS must run on the config widget thread", "invalid_path"},
        {"unload",
         [this](QWidget *w) {
             auto r = plugin->aiUnloadEds(w, "k");
             return Outcome{r.abiVersion, r.ok, r.errorCode, r.errorMessage};
         },
         "EIP AI unload EDS must run on the config widget thread", "eds_not_found"},
        {"list",
         [this](QWidget *w) {
             auto r = plugin->aiListEds(w, "{}");
             return Outcome{r.abiVersion, r.ok, r.errorCode, r.errorMessage};
         },
         "EIP AI list EDS must run on the config widget thread", "invalid_param"},
        {"checkpoint",
         [this](QWidget *w) {
             FieldbusAiCheckpoint out;
             auto r = plugin->aiSaveCheckpoint(w, &out);
             return Outcome{r.abiVersion, r.ok, r.errorCode, r.errorMessage};
         },
         nullptr, ""},
        {"restore",
         [this](QWidget *w) {
             auto r = plugin->aiRestoreCheckpoint(w, FieldbusAiCheckpoint());
             return Outcome{r.abiVersion, r.ok, r.errorCode, r.errorMessage};
         },
         nullptr, "invalid_checkpoint"},
    };
    for (const auto &s : operations) {
        const Outcome foreignOutcome = s.call(&foreign);
        EXPECT_EQ(foreignOutcome.abi, 2) << s.operation;
        EXPECT_FALSE(foreignOutcome.ok) << s.operation;
        EXPECT_EQ(foreignOutcome.code, "invalid_config_object") << s.operation;
        EXPECT_EQ(foreignOutcome.message, s.refusalOnOtherThread ? "configObject is not the current EipConfigWidget"
                                                                 : "configObject is not an EipConfigWidget")
            << s.operation;
        // Behind the guards the adapter answers.
        const Outcome ownOutcome = s.call(own.get());
        // Success is derived from the table: an empty ownCode means ok must be true, and a code
        // means ok must be false with exactly that code.
        EXPECT_EQ(ownOutcome.ok, QString(s.ownCode).isEmpty()) << s.operation;
        EXPECT_EQ(ownOutcome.code, s.ownCode) << s.operation;
        if (!s.refusalOnOtherThread)
            continue;
        Outcome away;
        // Calls with the valid widget from a foreign thread, so the thread guard alone can refuse.
        // As join blocks the widget's thread, a call that handed its work over and waited for it
        // would hang here; the guard has to answer at once. Reading away after join needs no lock.
        std::thread caller([&] { away = s.call(own.get()); });
        caller.join();
        EXPECT_EQ(away.abi, 2) << s.operation;
        EXPECT_FALSE(away.ok) << s.operation;
        EXPECT_EQ(away.code, "config_not_ready") << s.operation;
        EXPECT_EQ(away.message, s.refusalOnOtherThread) << s.operation;
    }
    const FieldbusAiCapabilities mine = plugin->aiCapabilities(own.get());
    EXPECT_EQ(mine.abiVersion, 2);
    EXPECT_TRUE(mine.canRead && mine.canWrite && mine.canDelete);
    EXPECT_EQ(mine.mediaType, "application/vnd.tessor.eip-ai+json;schema=1");
    // A foreign widget still gets the interface version, with the three rights off and no media
    // type, so a caller can check the version before looking at the rights.
    const FieldbusAiCapabilities theirs = plugin->aiCapabilities(&foreign);
    EXPECT_EQ(theirs.abiVersion, 2);
    EXPECT_FALSE(theirs.canRead || theirs.canWrite || theirs.canDelete);
    EXPECT_EQ(theirs.mediaType, "");
    EXPECT_EQ(plugin->aiApplyContentPatch().errorCode, "ai_not_supported");
}

} // namespace
