// The external services dialog driven as a user would: pages from the
// installed panel profiles, option widgets, tables and the refusals.

#include "DialogTestSupport.h"
#include "TestJson.h"

#include <tavrel/model/HmiModel.h>
#include <tavrel/store/HmiServicesConfig.h>
#include <tavrel/store/HmiServicesDialog.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kInstalledDevice = QStringLiteral(HMI_DATA_DIR "/Devicelist/Eng/QH700/QH707/QH707.xml");

// Records and closes every message box that opens while it lives; gives up
// after a bounded number of looks.
class MessageBoxCatcher
{
public:
    MessageBoxCatcher()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (++m_looks > 3000) {
                m_timer.stop();
                return;
            }
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                titles << box->windowTitle();
                texts << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        m_timer.start();
    }
    QStringList titles;
    QStringList texts;

private:
    QTimer m_timer;
    int m_looks = 0;
};

HmiTag tag(const char *id, const char *scope = "global")
{
    HmiTag t;
    t.id = QLatin1String(id);
    t.type = QStringLiteral("INT16");
    t.scope = QLatin1String(scope);
    return t;
}

struct Project
{
    QVector<HmiTag> tags{tag("Speed"), tag("Level"), tag("Sess", "session")};
    QVector<HmiConnection> connections;
    HmiServicesEditContext context;
    Project()
    {
        context.profiles = hmiLoadServiceProfiles(kInstalledDevice);
        context.tags = &tags;
        context.connections = &connections;
        context.runtimePorts = {{8080, 8081, 47891}};
    }
};

QWidget *page(QDialog *dialog, const char *section)
{
    return dialog->findChild<QWidget *>(QLatin1String(section));
}

template<typename W>
W *option(QDialog *dialog, const char *section, const char *key)
{
    W *w = page(dialog, section)->findChild<W *>(QLatin1String(key));
    EXPECT_NE(w, nullptr) << section << "/" << key;
    return w;
}

QTableWidget *table(QDialog *dialog, const char *section, const char *name = "table")
{
    return page(dialog, section)->findChild<QTableWidget *>(QLatin1String(name));
}

void setRow(QTableWidget *t, int row, const QStringList &cells)
{
    if (t->rowCount() <= row)
        t->setRowCount(row + 1);
    for (int c = 0; c < cells.size(); ++c)
        t->setItem(row, c, new QTableWidgetItem(cells.at(c)));
}

QPushButton *button(QDialog *dialog, const char *section, const QString &text)
{
    for (QPushButton *b : page(dialog, section)->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// Runs the dialog on the document with `edit` inside it, then presses Ok.
bool runDialog(QJsonObject *document, const HmiServicesEditContext &context, std::function<void(QDialog *)> edit)
{
    onNextModal([edit](QDialog *dialog) {
        edit(dialog);
        pressOk(dialog);
    });
    return hmiEditExternalServicesDialog(nullptr, document, context);
}

} // namespace

TEST(HmiServicesDialog, PagesComeFromUsableProfilesOnly)
{
    QTemporaryDir dir;
    const QByteArray mqtt = R"({"service": "mqtt-client", "family": "f", "description": "d", "schemaVersion": 1,
        "transports": [], "limits": {}, "options": [{"key": "enabled", "type": "bool"}], "protocolVersions": [],
        "qos": [], "payloadFormats": [], "publishModes": [], "topicVariables": [], "tls": {}})";
    ASSERT_TRUE(writeTestFile(dir.path() + "/mqtt.json", mqtt));
    ASSERT_TRUE(writeTestFile(dir.path() + "/modbus.json", R"({"service": "modbus-slave"})"));
    ASSERT_TRUE(writeTestFile(dir.path() + "/dev.xml", R"(<D><HMI_DEVICE><Services>
        <Service id="modbus-slave" profile="modbus.json"/><Service id="mqtt-client" profile="mqtt.json"/>
        </Services></HMI_DEVICE></D>)"));
    HmiServicesEditContext context;
    context.profiles = hmiLoadServiceProfiles(dir.path() + "/dev.xml");
    QJsonObject document;
    QStringList titles;
    onNextModal([&titles](QDialog *dialog) {
        const QTabWidget *tabs = dialog->findChild<QTabWidget *>();
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
    });
    EXPECT_FALSE(hmiEditExternalServicesDialog(nullptr, &document, context)) << "cancelled";
    EXPECT_EQ(titles, QStringList({"MQTT"}));

    MessageBoxCatcher boxes;
    EXPECT_FALSE(hmiEditExternalServicesDialog(nullptr, &document, HmiServicesEditContext()));
    EXPECT_EQ(boxes.texts, QStringList({"当前机型没有对外服务。"}));
    EXPECT_EQ(boxes.titles, QStringList({"对外服务"}));
    EXPECT_FALSE(hmiEditExternalServicesDialog(nullptr, nullptr, context));
}

TEST(HmiServicesDialog, AcceptingWritesEveryShownOptionAndTheTables)
{
    Project project;
    QJsonObject document = jsonObject(R"({"schemaVersion": 1, "extra": {"kept": true},
        "mqtt": {"tags": [{"tag": "Speed", "writable": false}, {"tag": "Level", "writable": false}]}})");
    const bool accepted = runDialog(&document, project.context, [](QDialog *dialog) {
        EXPECT_EQ(option<QSpinBox>(dialog, "modbusSlave", "tcp.listenPort")->value(), 502);
        option<QComboBox>(dialog, "modbusSlave", "rtu.baudRate")->setCurrentText("19200");
        option<QComboBox>(dialog, "modbusSlave", "wordOrder")->setCurrentText("CDAB");
        option<QLineEdit>(dialog, "modbusSlave", "allowIps")->setText("10.0.0.1, ,10.0.0.2");
        option<QLineEdit>(dialog, "opcuaServer", "securityPolicies")->setText("Basic256Sha256,,None");
        QTableWidget *maps = table(dialog, "modbusSlave");
        setRow(maps, 0, {"Speed", "holding", "abc", "", ""});
        setRow(maps, 1, {" ", "coil", "3", "BOOL", "r"});
        setRow(maps, 2, {"Level", "holding", "7", "INT16", "rw"});
        setRow(table(dialog, "opcuaServer"), 0, {"Speed", "Speed", ""});
        setRow(table(dialog, "mqtt"), 1, {"Level", "YES"});
        QTabWidget *tabs = dialog->findChild<QTabWidget *>();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            saveShot(dialog, QStringLiteral("services-dialog-%1").arg(i).toLatin1().constData());
        }
    });
    ASSERT_TRUE(accepted);
    const QJsonObject modbus = document.value("modbusSlave").toObject();
    EXPECT_EQ(modbus.value("tcp").toObject().value("listenPort"), QJsonValue(502)) << "a shown default becomes explicit";
    EXPECT_EQ(modbus.value("rtu").toObject().value("baudRate"), QJsonValue(19200));
    EXPECT_EQ(modbus.value("wordOrder"), QJsonValue("CDAB"));
    EXPECT_EQ(modbus.value("enabled"), QJsonValue(false));
    EXPECT_EQ(modbus.value("allowIps").toArray(), QJsonArray({"10.0.0.1", "", "10.0.0.2"}));
    EXPECT_EQ(compact(modbus.value("maps").toArray()),
              QStringLiteral(R"([{"address":0,"area":"holding","tag":"Speed"},{"access":"rw","address":7,"area":"holding","tag":"Level","type":"INT16"}])"));
    const QJsonObject opcua = document.value("opcuaServer").toObject();
    EXPECT_EQ(opcua.value("securityPolicies").toArray(), QJsonArray({"Basic256Sha256", "None"}));
    EXPECT_EQ(opcua.value("allowAnonymous"), QJsonValue(false));
    EXPECT_EQ(opcua.value("readOnly"), QJsonValue(true));
    EXPECT_EQ(compact(opcua.value("nodes").toArray()), QStringLiteral(R"([{"access":"r","path":"Speed","tag":"Speed"}])"));
    const QJsonObject mqtt = document.value("mqtt").toObject();
    EXPECT_EQ(compact(mqtt.value("tags").toArray()),
              QStringLiteral(R"([{"tag":"Speed","writable":false},{"tag":"Level","writable":true}])"));
    EXPECT_EQ(mqtt.value("qos"), QJsonValue(1)) << "a numeric drop-down writes an integer";
    EXPECT_EQ(mqtt.value("protocolVersion"), QJsonValue("3.1.1"));
    EXPECT_EQ(document.value("extra").toObject().value("kept"), QJsonValue(true));
}

TEST(HmiServicesDialog, UsersPrefixNodesAndRefusals)
{
    Project project;
    const QString oldHash = hmiMakeSecretHash(QStringLiteral("old"));
    const QJsonObject original = QJsonObject{
        {"schemaVersion", 1},
        {"opcuaServer", QJsonObject{{"enabled", true}, {"users", QJsonArray{QJsonObject{{"name", "ua"}, {"passwordHash", oldHash}}}}}}};

    // An empty password keeps the stored hash; the prefix button fills every non-session tag.
    QJsonObject document = original;
    ASSERT_TRUE(runDialog(&document, project.context, [](QDialog *dialog) {
        EXPECT_EQ(table(dialog, "opcuaServer", "users")->item(0, 0)->text(), QStringLiteral("ua"));
        button(dialog, "opcuaServer", "按前缀加入")->click();
    }));
    const QJsonObject opcua = document.value("opcuaServer").toObject();
    EXPECT_EQ(compact(opcua.value("users").toArray()),
              QStringLiteral(R"([{"name":"ua","passwordHash":"%1"}])").arg(oldHash));
    EXPECT_EQ(compact(opcua.value("nodes").toArray()),
              QStringLiteral(R"([{"access":"rw","path":"Speed","tag":"Speed"},{"access":"rw","path":"Level","tag":"Level"}])"));

    // A new password is stored hashed only.
    document = original;
    ASSERT_TRUE(runDialog(&document, project.context, [](QDialog *dialog) {
        qobject_cast<QLineEdit *>(table(dialog, "opcuaServer", "users")->cellWidget(0, 1))->setText("new pw");
    }));
    const QJsonObject user = document.value("opcuaServer").toObject().value("users").toArray().at(0).toObject();
    EXPECT_FALSE(user.contains("password"));
    EXPECT_TRUE(hmiVerifySecretHash(user.value("passwordHash").toString(), QStringLiteral("new pw")));

    struct Refusal
    {
        const char *name;
        std::function<void(QDialog *)> edit;
        QString title;
        QString text;
    };
    const Refusal refusals[] = {
        {"a new user without a password",
         [](QDialog *dialog) {
             button(dialog, "opcuaServer", "添加用户")->click();
             QTableWidget *users = table(dialog, "opcuaServer", "users");
             users->setItem(1, 0, new QTableWidgetItem("bob"));
         },
         "OPC UA 用户", "user bob needs a password"},
        {"a Modbus port the runtime uses",
         [](QDialog *dialog) {
             option<QCheckBox>(dialog, "modbusSlave", "enabled")->setChecked(true);
             option<QSpinBox>(dialog, "modbusSlave", "tcp.listenPort")->setValue(8080);
         },
         "对外服务", "modbus port conflicts with runtime"},
    };
    for (const Refusal &r : refusals) {
        document = original;
        MessageBoxCatcher boxes;
        EXPECT_FALSE(runDialog(&document, project.context, r.edit)) << r.name;
        EXPECT_EQ(document, original) << r.name << ": a refused edit leaves the document unchanged";
        EXPECT_EQ(boxes.titles, QStringList({r.title})) << r.name;
        EXPECT_EQ(boxes.texts, QStringList({r.text})) << r.name;
    }
}
