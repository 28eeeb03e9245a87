/*
 * Drives the MQTT entry dialog and the gateway page as a user would, with key presses, clicks and
 * scripted modal windows, and checks what they show, store and send. The entry dialog tests need
 * no gateway: they edit the JSON template or the address table and check that each side follows
 * the other. The page tests share a fixture whose transfers go over the module link to a
 * simulator, which must be started, and the link ports moved to it, before a transfer can succeed.
 * What arrived is then read back over the link, without the page, and compared with the expected
 * field text.
 */
#include "DebugLines.h"
#include "ModalScript.h"
#include "ModuleSimulator.h"
#include "ToolFolder.h"

#include <foundation/widgets/IpAddressEdit.h>
#include <dunmeretool/link/TCPThread.h>
#include <dunmeretool/model/module.h>
#include <dunmeretool/pages/mqtt/MQTT_Form.h>
#include <dunmeretool/pages/mqtt/MqttTransferDialogs.h>
#include <dunmeretool/pages/mqtt/Mqtt_Subscribe_Dialog.h>

#include <gtest/gtest.h>

#include <foundation/files/FileBytes.h>

#include <MissingPeer.h>
#include <PrintQt.h>
#include <TestScreenshots.h>
#include <TestPeers.h>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <cjson/cJSON.h>

namespace {

const QString S(MqttTransfer::kSeparator);

// The separator ends each field, the last one included, so two parts give two separators. Joining
// alone would leave the final field unterminated.
QString fields(const QStringList &parts)
{
    return parts.join(S) + S;
}

// Column 0 holds plain table items, so the names come from item(), while the addresses beside them
// are widgets.
QStringList tableNames(const Mqtt_Subscribe_Dialog &dialog)
{
    QStringList names;
    for (int row = 0; row < dialog.tableWidget->rowCount(); ++row)
        names.append(dialog.tableWidget->item(row, 0)->text());
    return names;
}

// Null when the row has no line edit in column 1; callers use the result unchecked, so the row
// must exist.
QLineEdit *addressAt(const Mqtt_Subscribe_Dialog &dialog, int row)
{
    return qobject_cast<QLineEdit *>(dialog.tableWidget->cellWidget(row, 1));
}

// Replaces the template as a paste does: the cursor ends after the new text.
void pasteTemplate(Mqtt_Subscribe_Dialog &dialog, const QString &text)
{
    dialog.textEdit->selectAll();
    dialog.textEdit->insertPlainText(text);
}

// Expected texts go through cJSON itself, so a comparison does not depend on its indentation being
// written out by hand. The text must be valid JSON. The printed buffer belongs to the caller and
// is freed with cJSON_free, after QString has copied it.
QString cjsonPrint(const QString &text)
{
    cJSON *json = cJSON_Parse(text.toUtf8().constData());
    char *printed = cJSON_Print(json);
    const QString result = QString::fromUtf8(printed);
    cJSON_free(printed);
    cJSON_Delete(json);
    return result;
}

// A new dialog shows a template with two placeholders but an empty table, as rows are made only
// when the text changes.
TEST(MqttEntryDialog, TheFirstValidChangeFillsTheTable)
{
    Mqtt_Subscribe_Dialog dialog;
    EXPECT_EQ(dialog.lineEdit_Topic->text(), "testtopic");
    EXPECT_EQ(dialog.spinBox_sendtime->value(), 5);
    EXPECT_EQ(dialog.tableWidget->rowCount(), 0);
    EXPECT_EQ(dialog.textEdit->toPlainText(), "{\n  \"A1\": \"%1\",\n  \"A2\": \"%2\"\n}");
    dialog.show();
    dialog.textEdit->moveCursor(QTextCursor::End);
    // A space after the closing brace is still valid JSON, so the text changes without changing
    // its meaning.
    QTest::keyClick(dialog.textEdit, Qt::Key_Space);
    EXPECT_EQ(tableNames(dialog), (QStringList{"A1", "A2"}));
    EXPECT_EQ(addressAt(dialog, 0)->text(), "1");
    EXPECT_EQ(addressAt(dialog, 1)->text(), "2");
    // The name item also carries the placeholder as it stood in the template, quotes included.
    EXPECT_EQ(dialog.tableWidget->item(1, 0)->data(Qt::UserRole).toString(), "\"%2\"");
    EXPECT_EQ(dialog.label_info->text(), "JSON format OK");
    EXPECT_EQ(dialog.label_info->palette().color(QPalette::WindowText), QColor(Qt::green));
    QuorvantisTest::keepScreenshot(&dialog, "dunmeretool/mqtt_entry.png");

    // Editing A2's address rewrites the template as cJSON prints it, the row and focus kept.
    QLineEdit *a2 = addressAt(dialog, 1);
    // The pointer is held across both key presses and compared below: a table rebuilt after the
    // "4" would replace the widget and lose the focus before the "0".
    a2->setFocus();
    a2->selectAll();
    QTest::keyClicks(a2, "40");
    const QString expected = cjsonPrint("{\"A1\":\"%1\",\"A2\":\"%40\"}");
    EXPECT_EQ(dialog.textEdit->toPlainText(), expected);
    // The initial template is indented with two spaces and cJSON_Print with tabs, so a tab shows
    // that the whole document was printed anew, not patched in place.
    EXPECT_TRUE(expected.contains('\t'));
    EXPECT_EQ(tableNames(dialog), (QStringList{"A1", "A2"}));
    EXPECT_EQ(addressAt(dialog, 1), a2);
    EXPECT_EQ(dialog.focusWidget(), a2);

    dialog.textEdit->setFocus();
    QTest::keyClick(dialog.textEdit, Qt::Key_X);  // no longer JSON
    EXPECT_EQ(dialog.label_info->text(), "Failed to parse the JSON document");
    EXPECT_EQ(dialog.label_info->palette().color(QPalette::WindowText), QColor(Qt::red));
    // A text that does not parse leaves the existing rows alone, so a passing typing error does
    // not cost the user the table.
    EXPECT_EQ(dialog.tableWidget->rowCount(), 2);
}

TEST(MqttEntryDialog, WhichMembersGetARow)
{
    // A string with a percent sign gets a row, its address being the text without that sign:
    // "abc%7" gives "abc7". Numbers, plain strings and whatever sits inside an array get none.
    // Nested objects are followed in document order, and a name met twice keeps the first address,
    // here 1 and not 2.
    const struct {
        const char *json;
        QStringList names;
        QStringList addresses;
    } cases[] = {
        {"{\"a\":\"%123456\",\"b\":\"abc%7\"}", {"a", "b"}, {"123456", "abc7"}},
        {"{\"n\":5,\"s\":\"plain\",\"arr\":[\"%1\",{\"in\":\"%2\"}]}", {}, {}},
        {"{\"o\":{\"deep\":\"%3\",\"p\":{\"deeper\":\"%4\"}},\"after\":\"%5\"}", {"deep", "deeper", "after"}, {"3", "4", "5"}},
        {"{\"x\":{\"v\":\"%1\"},\"y\":{\"v\":\"%2\"}}", {"v"}, {"1"}},
    };
    // A new dialog for each case, so that no row of the previous template can be mistaken for one
    // of this.
    for (const auto &c : cases) {
        Mqtt_Subscribe_Dialog dialog;
        pasteTemplate(dialog, QString::fromUtf8(c.json));
        EXPECT_EQ(tableNames(dialog), c.names) << c.json;
        QStringList addresses;
        for (int row = 0; row < dialog.tableWidget->rowCount(); ++row)
            addresses.append(addressAt(dialog, row)->text());
        EXPECT_EQ(addresses, c.addresses) << c.json;
    }

    // One row sets the member of that name in both objects.
    Mqtt_Subscribe_Dialog dialog;
    dialog.show();
    pasteTemplate(dialog, "{\"x\":{\"v\":\"%1\"},\"y\":{\"v\":\"%2\"}}");
    QLineEdit *v = addressAt(dialog, 0);
    v->setFocus();
    v->selectAll();
    QTest::keyClicks(v, "9");
    EXPECT_EQ(dialog.textEdit->toPlainText(), cjsonPrint("{\"x\":{\"v\":\"%9\"},\"y\":{\"v\":\"%9\"}}"));
}

TEST(MqttEntryDialog, TheTemplateIsLimitedAndTakesNoSeparator)
{
    Mqtt_Subscribe_Dialog dialog;
    dialog.show();
    // Six characters open the object and its string, 492 fill it and two close it: 6 + 492 + 2 =
    // 500, the longest text still accepted.
    const QString body = "{\"a\":\"" + QString(492, 'x') + "\"}";  // 500 characters
    ASSERT_EQ(body.size(), 500);
    pasteTemplate(dialog, body);
    QTextCursor cursor = dialog.textEdit->textCursor();
    // The cursor is put in the middle, at neither end of the text, so that a cursor restored to 10
    // differs from one reset to the start or left at the end.
    cursor.setPosition(10);
    dialog.textEdit->setTextCursor(cursor);
    dialog.textEdit->setFocus();
    // The 501st character is taken back, and the cursor returns to where it stood before the key.
    QTest::keyClick(dialog.textEdit, Qt::Key_Y);
    EXPECT_EQ(dialog.textEdit->toPlainText(), body);
    EXPECT_EQ(dialog.textEdit->textCursor().position(), 10);
    EXPECT_EQ(dialog.label_info->text(), "json 文本超过500");
    EXPECT_EQ(dialog.label_info->palette().color(QPalette::WindowText), QColor(Qt::red));

    pasteTemplate(dialog, "{\"a\":\"%1\"}");
    cursor = dialog.textEdit->textCursor();
    cursor.setPosition(2);
    dialog.textEdit->setTextCursor(cursor);
    // The separator would split the template into two fields when sent, so it is removed again.
    // The cursor returns to 2, not to the place after the inserted text.
    dialog.textEdit->insertPlainText(S);
    EXPECT_EQ(dialog.textEdit->toPlainText(), "{\"a\":\"%1\"}");
    EXPECT_EQ(dialog.textEdit->textCursor().position(), 2);

    // The topic refuses both a typed character and an inserted separator. In MQTT "#" is a
    // wildcard, which a topic being published to may not contain.
    QTest::keyClicks(dialog.lineEdit_Topic, "#");
    dialog.lineEdit_Topic->insert(S);
    EXPECT_EQ(dialog.lineEdit_Topic->text(), "testtopic");
}

// Follows one entry from a refused OK through the correction to the stored mappings and a dialog
// opened again from them.
TEST(MqttEntryDialog, AnEmptyAddressKeepsTheDialogOpen)
{
    Mqtt_Subscribe_Dialog dialog;
    dialog.show();
    pasteTemplate(dialog, "{\"a\":\"%1\",\"b\":\"%2\"}");
    QLineEdit *b = addressAt(dialog, 1);
    b->setFocus();
    b->selectAll();
    QTest::keyClick(b, Qt::Key_Backspace);
    {
        ModalScript script;
        QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // Boxes are recorded as title and text joined by a bar. The comparison is repeated while
        // events run, as the box need not be recorded by the time the click returns.
        QTRY_COMPARE(script.boxes, QStringList{"错误|寄存器地址不能为空"});
    }
    EXPECT_TRUE(dialog.isVisible());
    // Rejected is also the result of a dialog that was never closed, so the visibility check above
    // is what shows that it stayed open.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(b->styleSheet(), "background-color:rgb(238,99,99);");
    // The row at fault is made current as well as coloured, so the user is led to the second row
    // although the first is in order.
    EXPECT_EQ(dialog.tableWidget->currentRow(), 1);
    QTest::keyClicks(b, "7");
    QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(b->styleSheet(), "QLineEdit{border-width:0;border-style:outset}");

    MqttTopicEntry entry;
    // The address follows the edit to 7, while the placeholder keeps the "%2" the row was made
    // from. Code that uses the mappings must not expect the two to agree.
    dialog.storeEntry(&entry);
    ASSERT_EQ(entry.mappings.size(), 2);
    EXPECT_EQ(entry.mappings[1].key, "b");
    EXPECT_EQ(entry.mappings[1].address, "7");
    EXPECT_EQ(entry.mappings[1].placeholder, "\"%2\"");
    Mqtt_Subscribe_Dialog reopened(&entry);
    EXPECT_EQ(tableNames(reopened), (QStringList{"a", "b"}));
    EXPECT_EQ(reopened.textEdit->toPlainText(), entry.payloadTemplate);
}

// A file that exists but cannot be opened for reading, also by root (a write-only sysfs attribute).
QString unreadableFile(const QTemporaryDir &dir)
{
    const QString own = dir.filePath("locked.json");
    QFile(own).open(QIODevice::WriteOnly);
    QFile::setPermissions(own, QFileDevice::WriteOwner);
    // The file in the temporary directory comes first and serves for ordinary users. Root passes
    // over permission bits and can open it, so the loop then goes on to the sysfs attribute.
    for (const QString &path : {own, QStringLiteral("/sys/bus/pci/rescan")}) {
        QFile probe(path);
        // A missing path fails to open too, hence the check for existence: the import needs a file
        // that is there and refuses.
        if (probe.exists() && !probe.open(QIODevice::ReadOnly))
            return path;
    }
    // An empty path tells the caller that neither candidate refused, as may happen for root where
    // the sysfs attribute is absent.
    return {};
}

TEST(MqttEntryDialog, AnImportThatCannotOpenItsFileSaysSo)
{
    QTemporaryDir dir;
    const QString locked = unreadableFile(dir);
    if (locked.isEmpty())
        QUORVANTIS_MISSING_PEER("no file here refuses to be read");
    Mqtt_Subscribe_Dialog dialog;
    dialog.show();
    const QString before = dialog.textEdit->toPlainText();
    ModalScript script;
    // Set before the click, because the file dialog runs its own event loop inside it and the
    // handler has to act there. A failed ASSERT in the handler leaves only the handler, not the
    // test.
    script.onDialog = [&](QDialog *fileDialog) {
        // This is the object name of the name field in Qt's own file dialog; a native dialog has
        // no such child.
        auto *name = fileDialog->findChild<QLineEdit *>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(locked);
        QTest::keyClick(name, Qt::Key_Return);
    };
    QTest::mouseClick(dialog.pushButton, Qt::LeftButton);
    EXPECT_EQ(script.boxes, QStringList{"Error|Failed to open file \"" + locked + "\" for import!"});
    EXPECT_EQ(dialog.textEdit->toPlainText(), before);
}

TEST(MqttEntryDialog, ASaveThatFailsKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("topic.json");
    // The file needs old content first, or a save that truncated it could not be told from one
    // that left it alone.
    ASSERT_TRUE(writeFileBytes(path, "{}"));
    Mqtt_Subscribe_Dialog dialog;
    dialog.show();
    pasteTemplate(dialog, "{\"a\":\"%1\"}");
    // value(1) gives an empty string when there is no second box, so a missing message fails the
    // comparison instead of ending in an index out of range.
    EXPECT_EQ(boxesOfAFullDiskSave(dialog.pushButton_2, path, 4).value(1),
              "Error|Failed to open file \"" + path + "\" for save!");
    QByteArray bytes;
    ASSERT_TRUE(readFileBytes(path, bytes));
    EXPECT_EQ(bytes, "{}");
}

// The page of a gateway on 127.0.0.2 that keeps what it is given.
class MqttPage : public ::testing::Test
{
protected:
    // Attaches the gateway but starts no simulator, so tests that stay on the page run without
    // one.
    void SetUp() override
    {
        gateway.showName = "MQTT-GW";
        gateway.setNetwork("127:0:0:2");
        page.attachModule(&gateway);
        page.show();
    }
    void startGateway(const QStringList &options = {})
    {
        if (!simulator.startNetwork(QStringLiteral("127.0.0.2"), options))
            QUORVANTIS_MISSING_PEER("the module simulator (python3): " << qPrintable(simulator.startFailure()));
        // Has to follow the start, as the simulator picks free ports and they are known only then.
        ports.useSimulator(simulator);
    }
    // Opens a transfer dialog with the page's button, presses these of its buttons and reads its labels.
    QStringList transfer(QPushButton *pageButton, const QStringList &buttons)
    {
        QStringList labels;
        ModalScript script;
        // Runs while the transfer dialog is open. The labels are read after the last button and
        // before reject(), always in the order general, last will, publish, subscribe, which is
        // the order of the lists the tests expect.
        script.onDialog = [&](QDialog *dialog) {
            for (const QString &text : buttons)
                pressButton(dialog, text);
            for (const char *name : {"label_General", "label_Lastwill", "label_publish", "label_subscribe"})
                labels.append(dialog->findChild<QLabel *>(name)->text());
            QuorvantisTest::keepScreenshot(
                dialog, QStringLiteral("dunmeretool/mqtt_%1.png").arg(dialog->metaObject()->className()));
            dialog->reject();
        };
        // The click returns once the dialog has closed, so the labels are complete by the next
        // line.
        QTest::mouseClick(pageButton, Qt::LeftButton);
        return labels;
    }
    // Reads a block straight over the link with an object of its own, so the check does not rely
    // on the page's upload code.
    QByteArray stored(int sub)
    {
        QByteArray data;
        TCPThread().UploadPlugConfig("127.0.0.2", MqttTransfer::kPlug, sub, data);
        return data;
    }
    void addPublish(const QString &topic)
    {
        ModalScript script;
        // Publish entries are edited in the same dialog class as subscribe ones. Only the topic is
        // set, so each entry made here keeps the default template.
        script.onDialog = [&](QDialog *dialog) {
            auto *entry = qobject_cast<Mqtt_Subscribe_Dialog *>(dialog);
            entry->lineEdit_Topic->setText(topic);
            QTest::mouseClick(entry->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        };
        QTest::mouseClick(page.pushButton_Publish, Qt::LeftButton);
    }
    // The topics as the list widget shows them; the entries behind them are in publishList(), and
    // tests compare both where they could drift apart.
    QStringList publishTopics()
    {
        QStringList topics;
        for (int i = 0; i < page.listWidget_Publish->count(); ++i)
            topics.append(page.listWidget_Publish->item(i)->text());
        return topics;
    }

    // Members are destroyed in reverse order: the ports are restored first, and the page goes
    // before the gateway it was given a pointer to. Keep the gateway declared above the page.
    ToolFolder folder;
    module gateway{"TR-EC16", "TR-EC16"};
    MQTT_Form page;
    ModuleSimulator simulator;
    LinkPortsOverride ports;
};

TEST_F(MqttPage, ANewPageAndItsGeneralBlock)
{
    EXPECT_EQ(page.title, "MQTT");
    EXPECT_EQ(page.lineEdit_ClientID->text(), "MQTT-GW");
    EXPECT_EQ(page.lineEdit_port->text(), "1883");
    EXPECT_EQ(page.spinBox_KeepAlive->value(), 10);
    EXPECT_EQ(page.spinBox_KeepAlive->suffix(), "S");
    EXPECT_EQ(page.comboBox_Reconnect->currentText(), "使能");
    EXPECT_EQ(page.spinBox_Period->value(), 5);
    EXPECT_FALSE(page.groupBox->isChecked());
    EXPECT_FALSE(page.groupBox_lostwill->isChecked());
    EXPECT_EQ(page.lineEdit_Password->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(page.pushButton_subscribe->isEnabled());
    QuorvantisTest::keepScreenshot(&page, "dunmeretool/mqtt_page.png");

    startGateway();
    page.lineEdit_ClientID->setText(" Client  ID ");
    page.lineEdit_ClientID->setText("ClientID");
    page.Service_IP->setIP("10.0.0.1");
    page.spinBox_KeepAlive->setValue(60);
    // Space toggles the group as a user does.
    QTest::keyClick(page.groupBox, Qt::Key_Space);
    ASSERT_TRUE(page.groupBox->isChecked());
    DebugLines debug;
    // The password is sent once to show that it stays out of the debug output, then cleared for a
    // second download whose stored block shows how empty fields are written.
    page.lineEdit_Password->setText("pa55");
    EXPECT_EQ(transfer(page.pushButton_Down, {"基本配置下载"}), (QStringList{"下载完成", "未下载", "未下载", "未下载"}));
    EXPECT_FALSE(debug.contains("pa55"));
    page.lineEdit_Password->clear();
    transfer(page.pushButton_Down, {"基本配置下载"});
    // The address is padded to three digits a part, and the empty user name and password are each
    // sent as "\b". The final 1 is the page's main switch.
    const QString expected = fields({"ClientID", "010.000.000.001", "1883", "\b", "\b", "60", "1", "5", "1"});
    EXPECT_EQ(QString::fromUtf8(stored(MqttTransfer::kGeneralBlock)), expected);
    // The simulator reports in hex: 12 is plug 18 and 10 is block 16.
    EXPECT_TRUE(simulator.text("plug").startsWith("431210"));

    // Read back into a page that shows other settings.
    page.lineEdit_ClientID->setText("other");
    page.Service_IP->setIP("1.2.3.4");
    page.spinBox_KeepAlive->setValue(7);
    EXPECT_EQ(transfer(page.pushButton_Updown, {"基本配置上传"}), (QStringList{"上传完成", "未开始", "未开始", "未开始"}));
    EXPECT_EQ(page.lineEdit_ClientID->text(), "ClientID");
    EXPECT_EQ(page.Service_IP->getIP(), "10.0.0.1") << "the module's padded parts are shown as numbers";
    EXPECT_EQ(page.spinBox_KeepAlive->value(), 60);
    EXPECT_EQ(page.lineEdit_usrname->text(), "");
    EXPECT_TRUE(page.groupBox->isChecked());
}

TEST_F(MqttPage, TheLastWillSwitchOffSendsAnEmptyBlock)
{
    startGateway();
    EXPECT_EQ(transfer(page.pushButton_Down, {"遗嘱配置下载"}), (QStringList{"未下载", "下载完成", "未下载", "未下载"}));
    // After plug 12 and block 11, hex for 18 and 17, come eight digits of length, all zero: the
    // block is sent, but empty.
    EXPECT_EQ(simulator.text("plug"), "43121100000000");
    EXPECT_EQ(stored(MqttTransfer::kLastWillBlock), QByteArray());
}

TEST_F(MqttPage, UploadingAllAppliesWhatTheGatewayGives)
{
    startGateway({"--plug-upload", QString::fromUtf8(fields({"w", "0", "0", "0", "1", "{}"}).toUtf8().toHex())});
    // Three local entries against two on the gateway, so that an upload which appended or
    // overwrote only the first rows would show.
    for (const char *topic : {"p1", "p2", "p3"})
        addPublish(topic);
    ASSERT_EQ(publishTopics(), (QStringList{"p1", "p2", "p3"}));
    // The gateway holds two publish entries and refuses its last will.
    TCPThread().DownPlugConfig("127.0.0.2", 18, 18,
                               (fields({"t1", "0", "1", "0", "5", "{}"}) + fields({"t2", "0", "2", "1", "9", ""})).toUtf8());
    TCPThread().DownPlugConfig("127.0.0.2", 18, 16, fields({"gw", "010.000.000.009", "1883", "\b", "\b", "30", "1", "5", "1"}).toUtf8());
    // 12 and 11 are hex for plug 18 and block 17, the last will.
    simulator.set("refuse_upload", "1211");
    // The switch starts unchecked, so it has to go on before it can be turned off as a change.
    QTest::keyClick(page.groupBox, Qt::Key_Space);
    QTest::keyClick(page.groupBox, Qt::Key_Space);  // off by the user: the groups follow
    ASSERT_FALSE(page.groupBox_Publish->isEnabled());

    // The refused last will does not stop the publish row after it. The subscribe row is not
    // tried.
    EXPECT_EQ(transfer(page.pushButton_Updown, {"全部上传"}), (QStringList{"上传完成", "上传失败", "上传完成", "未开始"}));
    EXPECT_EQ(page.lineEdit_ClientID->text(), "gw");
    EXPECT_TRUE(page.groupBox->isChecked());
    EXPECT_FALSE(page.groupBox_Publish->isEnabled()) << "an upload does not touch the groups";
    EXPECT_EQ(publishTopics(), (QStringList{"t1", "t2"}));
    ASSERT_EQ(page.publishList().size(), 2);
    EXPECT_EQ(page.publishList()[1]->payloadTemplate, "") << "an empty template keeps its place";
    EXPECT_EQ(page.publishList()[1]->sendPeriod, 9);

    // The upload left the switch on with the groups still disabled; off and on again brings them
    // into step.
    QTest::keyClick(page.groupBox, Qt::Key_Space);
    QTest::keyClick(page.groupBox, Qt::Key_Space);
    EXPECT_TRUE(page.groupBox_Publish->isEnabled());
    transfer(page.pushButton_Down, {"发布配置下载"});
    // Downloading what was uploaded gives the same text, the empty template of t2 included.
    EXPECT_EQ(QString::fromUtf8(stored(MqttTransfer::kPublishBlock)),
              fields({"t1", "0", "1", "0", "5", "{}"}) + fields({"t2", "0", "2", "1", "9", ""}));
}

TEST_F(MqttPage, AnEmptyLastWillUploadUnchecksTheSwitch)
{
    startGateway();
    // Hands the page a will directly, as an upload would, so that the empty block below has
    // something to act on.
    page.upload_genral_lifo(MqttTransfer::kLastWillBlock, fields({"will", "0", "1", "0", "1", "{}"}));
    EXPECT_TRUE(page.groupBox_lostwill->isChecked());
    EXPECT_EQ(page.label_info->text(), "will");
    TCPThread().DownPlugConfig("127.0.0.2", 18, 17, QByteArray());
    transfer(page.pushButton_Updown, {"遗嘱配置上传"});
    EXPECT_FALSE(page.groupBox_lostwill->isChecked());
    // Only the switch changes: the earlier will stays in the page.
    EXPECT_EQ(page.lastWillEntry().topic, "will");
}

TEST_F(MqttPage, AnUnreachableGatewayFailsEachRowTried)
{
    // No simulator is started here. Each list shows three failures, so one failed row does not end
    // the run.
    gateway.setNetwork("127:0:0:9");
    EXPECT_EQ(transfer(page.pushButton_Down, {"全部下载"}), (QStringList{"下载失败", "下载失败", "下载失败", "未下载"}));
    EXPECT_EQ(transfer(page.pushButton_Updown, {"全部上传"}), (QStringList{"上传失败", "上传失败", "上传失败", "未开始"}));
}

TEST_F(MqttPage, EntriesAreDeletedFromTheirMenuAndLimitedToFive)
{
    for (const char *topic : {"a", "b", "c"})
        addPublish(topic);
    QListWidget *list = page.listWidget_Publish;
    {
        ModalScript script;
        // Three pixels above the lower edge lies below the three short rows, where no entry can be
        // meant and so no menu opens.
        QContextMenuEvent below(QContextMenuEvent::Mouse, QPoint(5, list->viewport()->height() - 3));
        QCoreApplication::sendEvent(list->viewport(), &below);
        EXPECT_TRUE(script.menus.isEmpty());
    }
    {
        ModalScript script;
        script.onMenu = chooseAction("删除");
        const QRect second = list->visualItemRect(list->item(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        // The global position is given explicitly; without it Qt would take that of the real mouse
        // pointer.
        QContextMenuEvent onItem(QContextMenuEvent::Mouse, second.center(), list->viewport()->mapToGlobal(second.center()));
        QCoreApplication::sendEvent(list->viewport(), &onItem);
        EXPECT_EQ(script.menus, QList<QStringList>{{"删除"}});
    }
    EXPECT_EQ(publishTopics(), (QStringList{"a", "c"}));
    // The entry must leave the page's own list along with the row, or a later download would still
    // send it.
    ASSERT_EQ(page.publishList().size(), 2);
    EXPECT_EQ(page.publishList()[1]->topic, "c");

    // Two entries are left, so these three bring the list to exactly five, and the next click is
    // refused with a message.
    for (const char *topic : {"d", "e", "f"})
        addPublish(topic);
    {
        ModalScript script;
        QTest::mouseClick(page.pushButton_Publish, Qt::LeftButton);
        EXPECT_EQ(script.boxes, QStringList{"错误|网关最多保存5个条目"});
    }
    EXPECT_EQ(publishTopics(), (QStringList{"a", "c", "d", "e", "f"}));
}

TEST_F(MqttPage, ASerialGatewayGetsOnlyItsGeneralSettings)
{
    SocatPair pair;
    if (!pair.start())
        QUORVANTIS_MISSING_PEER("socat");
    if (!simulator.startSerial(pair.b))
        QUORVANTIS_MISSING_PEER("the module simulator (python3-serial): " << qPrintable(simulator.startFailure()));
    gateway.setSerial(pair.a);
    // No row reports a transfer over the serial line, although the general settings do arrive, as
    // the simulator's parameters show next.
    EXPECT_EQ(transfer(page.pushButton_Down, {"全部下载"}), (QStringList{"未下载", "未下载", "未下载", "未下载"}));
    EXPECT_EQ(QString::fromUtf8(simulator.bytes("params")),
              fields({"MQTT-GW", "000.000.000.000", "1883", "\b", "\b", "10", "1", "5", "0"}));
    EXPECT_EQ(transfer(page.pushButton_Updown, {"全部上传"}), (QStringList{"未开始", "未开始", "未开始", "未开始"}));
}

} // namespace
