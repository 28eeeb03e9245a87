#include <app/Global.h>
#include <app/Global_Param.h>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

class ParamFile : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString filePath() const { return m_dir.filePath("setting/global_params.xml"); }

    void writeFile(const QByteArray &parameters)
    {
        QDir().mkpath(m_dir.filePath("setting"));
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GlobalParameters>" + parameters + "</GlobalParameters>");
    }
    QByteArray fileBytes() const
    {
        QFile file(filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST(GlobalParamTable, HoldsEightyTwoKeysInKeyOrder)
{
    Global_Param table(QString{});
    ASSERT_EQ(table.items().size(), 82);
    QSet<int> orders;
    for (const GlobalParamItem *item : table.items())
        orders.insert(item->order);
    EXPECT_EQ(orders.size(), 82);
    EXPECT_EQ(*std::min_element(orders.begin(), orders.end()), 0);
    EXPECT_EQ(*std::max_element(orders.begin(), orders.end()), 81);
    EXPECT_EQ(table.items().firstKey(), "AI_CHART_FOLDER");
    EXPECT_EQ(table.items().lastKey(), "WELCOME_URL");
    EXPECT_TRUE(std::is_sorted(table.items().keyBegin(), table.items().keyEnd()));

    EXPECT_NE(table.item("Rect_HIGH"), nullptr);
    EXPECT_EQ(table.item("RECT_HIGH"), nullptr);
    EXPECT_EQ(table.item("WELCOME_URL")->order, 2);
    EXPECT_EQ(table.item("STEDIT_AI_DIFF_ADDED_BG_COLOR")->order, 80);
    EXPECT_EQ(table.item("LINK_SCRAMBLER_KEY")->order, 81);
    EXPECT_FALSE(table.item("LINK_SCRAMBLER_KEY")->visible) << "the key is not shown in the settings dialog";
    EXPECT_EQ(table.item("SELECTED_COLOR")->group, "Graphic");
    EXPECT_EQ(table.item("LANGUAGE")->group, "Genaral");
    EXPECT_EQ(table.item("STEDIT_FONT_SIZE")->group, "St Edit");
    EXPECT_FALSE(table.item("P_LINE")->needRestart);
    EXPECT_TRUE(table.item("FB_RECT_HIGH")->needRestart);
    EXPECT_FALSE(table.item("STEDIT_INDENT_SIZE")->needRestart);
    EXPECT_FALSE(table.item("STEDIT_USE_TABS")->needRestart);
    EXPECT_TRUE(table.item("STEDIT_TAB_WIDTH")->needRestart);
    EXPECT_EQ(table.item("AUTO_BACKUP_INTERVAL_MIN")->maximum, 1440);
    EXPECT_EQ(table.item("LANGUAGE")->enumNames, (QStringList{"English", "Simplified Chinese"}));
    EXPECT_EQ(table.item("STEDIT_PAIR_BRACKET_FG_DARK_COLOR_0")->label, "Pair bracket foreground (dark) 1");
    EXPECT_EQ(table.item("STEDIT_PAIR_BRACKET_FG_LIGHT_COLOR_4")->value.value<QColor>().rgba(), 0xff8b008bu);
    EXPECT_EQ(table.item("STEDIT_CURRENT_LINE_BG_COLOR")->value.value<QColor>().rgba(), 0xffffff99u);

    int hidden = 0;
    for (const GlobalParamItem *item : table.items())
        hidden += item->visible ? 0 : 1;
    EXPECT_EQ(hidden, 4);
    EXPECT_FALSE(table.item("NAME_REMARK")->visible);
}

TEST_F(ParamFile, FirstStartWritesDefaultsThatReloadEqual)
{
    Global_Param table(filePath());
    const ParamFileResult missing = table.load();
    EXPECT_EQ(missing.status, ParamFileResult::Missing);
    ASSERT_TRUE(table.save().ok());

    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(fileBytes()));
    const QDomNodeList parameters = doc.documentElement().elementsByTagName("Parameter");
    ASSERT_EQ(parameters.count(), 82);
    EXPECT_EQ(parameters.at(0).toElement().attribute("name"), "AI_CHART_FOLDER");
    QDomElement selected, history;
    for (int i = 0; i < parameters.count(); ++i) {
        const QDomElement e = parameters.at(i).toElement();
        if (e.attribute("name") == "SELECTED_COLOR")
            selected = e;
        if (e.attribute("name") == "HIS_PROJECT")
            history = e;
    }
    EXPECT_EQ(selected.attribute("type"), "color");
    EXPECT_EQ(selected.attribute("value"), "bec0c0c0");
    EXPECT_EQ(history.attribute("type"), "strlst");
    EXPECT_FALSE(history.hasAttribute("value"));
    EXPECT_FALSE(history.hasChildNodes());
    EXPECT_TRUE(fileBytes().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GlobalParameters>\n    <Parameter"));

    Global_Param reloaded(filePath());
    ASSERT_TRUE(reloaded.load().ok());
    EXPECT_TRUE(reloaded == table);
}

TEST_F(ParamFile, ChangedValuesSurviveReload)
{
    Global_Param table(filePath());
    ASSERT_TRUE(table.setValue("ELM_FONTSIZE", 17).ok());
    ASSERT_TRUE(table.setValue("HIS_PROJECT", QStringList{"/p/one", "/p/two"}).ok());
    ASSERT_TRUE(table.setValue("CURSOR_COLOR", QColor::fromRgba(0x80ff0000)).ok());
    ASSERT_TRUE(table.setValue("STEDIT_FONT_FAMILY", QString("Mono & <Sans>")).ok());

    Global_Param reloaded(filePath());
    ASSERT_TRUE(reloaded.load().ok());
    EXPECT_EQ(reloaded.value("ELM_FONTSIZE"), 17);
    EXPECT_EQ(reloaded.value("HIS_PROJECT").toStringList(), (QStringList{"/p/one", "/p/two"}));
    EXPECT_EQ(reloaded.value("CURSOR_COLOR").value<QColor>().rgba(), 0x80ff0000u);
    EXPECT_EQ(reloaded.value("STEDIT_FONT_FAMILY").toString(), "Mono & <Sans>");
    EXPECT_TRUE(reloaded == table);
    EXPECT_TRUE(reloaded != Global_Param(QString{}));
}

struct StoredCase
{
    const char *name;
    const char *element;
    const char *key;
    QVariant expected; // invalid: the default stays
};

void PrintTo(const StoredCase &c, std::ostream *os)
{
    *os << c.name;
}


class ParamFileRead : public ParamFile, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(ParamFileRead, AppliesOnlyMatchingEntries)
{
    const StoredCase &c = GetParam();
    writeFile(c.element);
    Global_Param table(filePath());
    ASSERT_TRUE(table.load().ok());
    const Global_Param defaults(QString{});
    const QVariant expected = c.expected.isValid() ? c.expected : defaults.value(c.key);
    if (expected.type() == QVariant::Color)
        EXPECT_EQ(table.value(c.key).value<QColor>().rgba(), expected.value<QColor>().rgba());
    else
        EXPECT_EQ(table.value(c.key), expected);
    // Every other entry keeps its default.
    for (const QString &key : table.items().keys()) {
        if (key != c.key) {
            EXPECT_EQ(table.value(key), defaults.value(key)) << key.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ParamElements, ParamFileRead, ::testing::Values(
    StoredCase{"int_language", R"(<Parameter name="LANGUAGE" type="int" value="1"/>)", "LANGUAGE", 1},
    StoredCase{"wrong_type", R"(<Parameter name="LANGUAGE" type="string" value="1"/>)", "LANGUAGE", QVariant()},
    StoredCase{"no_value", R"(<Parameter name="ELM_FONTSIZE" type="int"/>)", "ELM_FONTSIZE", QVariant()},
    StoredCase{"bool_caps", R"(<Parameter name="PROMPT_UPDATE" type="bool" value="TRUE"/>)", "PROMPT_UPDATE", true},
    StoredCase{"bool_one", R"(<Parameter name="PROMPT_UPDATE" type="bool" value="1"/>)", "PROMPT_UPDATE", false},
    StoredCase{"int_garbage", R"(<Parameter name="ELM_FONTSIZE" type="int" value="x"/>)", "ELM_FONTSIZE", 0},
    StoredCase{"strlst_empty", R"(<Parameter name="HIS_PROJECT" type="strlst"/>)", "HIS_PROJECT", QStringList()},
    StoredCase{"strlst_nested", R"(<Parameter name="HIS_PROJECT" type="strlst"><g><item value="a"/></g><item value="b"/></Parameter>)",
               "HIS_PROJECT", QStringList{"a", "b"}},
    StoredCase{"color_bad", R"(<Parameter name="CURSOR_COLOR" type="color" value="zz"/>)", "CURSOR_COLOR", QVariant()},
    StoredCase{"color_alpha", R"(<Parameter name="CURSOR_COLOR" type="color" value=" 80ff0000 "/>)", "CURSOR_COLOR",
               QColor::fromRgba(0x80ff0000)},
    StoredCase{"last_wins", R"(<Parameter name="ELM_FONTSIZE" type="int" value="3"/><Parameter name="ELM_FONTSIZE" type="int" value="4"/>)",
               "ELM_FONTSIZE", 4},
    StoredCase{"unknown_key", R"(<Parameter name="NO_SUCH" type="int" value="3"/><Other name="ELM_FONTSIZE" type="int" value="3"/>)",
               "ELM_FONTSIZE", QVariant()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ParamFile, ValueOfAnotherTypeIsSavedButNotLoadedBack)
{
    Global_Param table(filePath());
    ASSERT_TRUE(table.setValue("ELM_FONTSIZE", QString("big")).ok());
    EXPECT_TRUE(fileBytes().contains(R"(type="string")"));
    Global_Param reloaded(filePath());
    ASSERT_TRUE(reloaded.load().ok());
    EXPECT_EQ(reloaded.value("ELM_FONTSIZE"), 13);
}

TEST_F(ParamFile, DamagedFileFallsBackToDefaultsAndIsKept)
{
    const QByteArray damaged = "<?xml version=\"1.0\"?><GlobalParameters><Parameter name=\"ELM_FONTSIZE\" type=\"int\" value=\"3\"";
    QDir().mkpath(m_dir.filePath("setting"));
    QFile file(filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();

    Global_Param table(filePath());
    const ParamFileResult result = table.load();
    EXPECT_EQ(result.status, ParamFileResult::Damaged);
    EXPECT_TRUE(result.message.contains("is damaged")) << result.message.toStdString();
    EXPECT_TRUE(table == Global_Param(QString{}));

    QFile kept(filePath() + ".damaged");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
}

TEST_F(ParamFile, UnreadableFileFallsBackToDefaults)
{
    // A folder where the file should be cannot be read as a file, even as root.
    ASSERT_TRUE(QDir().mkpath(filePath()));
    Global_Param table(filePath());
    const ParamFileResult result = table.load();
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_TRUE(table == Global_Param(QString{}));
}

TEST_F(ParamFile, SaveThatCannotWriteIsReportedAndKeepsOldFile)
{
    writeFile(R"(<Parameter name="ELM_FONTSIZE" type="int" value="3"/>)");
    const QByteArray before = fileBytes();

    // A file in place of the folder makes the target unwritable, even as root.
    Global_Param blocked(m_dir.filePath("setting/global_params.xml/inner.xml"));
    const ParamFileResult result = blocked.setValue("ELM_FONTSIZE", 9);
    EXPECT_EQ(result.status, ParamFileResult::WriteFailed);
    EXPECT_TRUE(result.message.contains("cannot be written")) << result.message.toStdString();
    EXPECT_EQ(fileBytes(), before);

    Global_Param table(filePath());
    EXPECT_FALSE(table.setValue("NO_SUCH_KEY", 1).ok());
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(ParamFile, StartUpLoadWritesDefaultsOnFirstStartOnly)
{
    Global_Param &live = Global::instance()->params;
    const QString saved = live.filePath();
    live.setFilePath(filePath());
    ASSERT_TRUE(Global::instance()->loadParams().ok());
    EXPECT_EQ(fileBytes().count("<Parameter "), 82);

    writeFile(R"(<Parameter name="ELM_FONTSIZE" type="int" value="7"/>)");
    ASSERT_TRUE(Global::instance()->loadParams().ok());
    EXPECT_EQ(live.value("ELM_FONTSIZE"), 7);
    EXPECT_EQ(fileBytes().count("<Parameter "), 1) << "a present file is read, not rewritten";
    live.setFilePath(saved);
}

TEST(GlobalObject, BroadcastsAndChartFolder)
{
    Global *global = Global::instance();
    EXPECT_EQ(global, Global::instance());
    QSignalSpy spy(global, &Global::sigBroadcastMsg);
    emit global->sigBroadcastMsg(BroadcastProgramBlocksChanged, QVariant());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<BroadcastMsg>(), BroadcastProgramBlocksChanged);

    GlobalParamItem *folder = global->params.item("AI_CHART_FOLDER");
    const QVariant saved = folder->value;
    folder->value = QString("  ");
    EXPECT_EQ(aiChartFolder(), QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    folder->value = QString(" /data/charts ");
    EXPECT_EQ(aiChartFolder(), "/data/charts");
    folder->value = saved;
}

// The installation's file holds the defaults every user starts from; what a user changes goes to the
// user's own file in the configuration folder, and the installation's file is never written.
TEST_F(ParamFile, InstallationFileGivesDefaultsAndTheUserFileTakesTheChanges)
{
    writeFile(R"(<Parameter name="ELM_FONTSIZE" type="int" value="7"/><Parameter name="LANGUAGE" type="int" value="1"/>)");
    const QByteArray installed = fileBytes();
    const QString own = m_dir.filePath("home/.config/Tessor/Quorvantis/global_params.xml");
    {
        Global_Param table(own, filePath());
        EXPECT_EQ(table.load().status, ParamFileResult::Missing);
        EXPECT_EQ(table.value("ELM_FONTSIZE"), 7);
        EXPECT_EQ(table.value("LANGUAGE"), 1);
        ASSERT_TRUE(table.setValue("ELM_FONTSIZE", 9).ok());
        ASSERT_TRUE(table.setValue("HIS_PROJECT", QStringList{"/work/p1/p1.qvp"}).ok());
    }
    EXPECT_EQ(fileBytes(), installed);
    Global_Param reread(own, filePath());
    ASSERT_TRUE(reread.load().ok());
    EXPECT_EQ(reread.value("ELM_FONTSIZE"), 9);
    EXPECT_EQ(reread.value("LANGUAGE"), 1);
    EXPECT_EQ(reread.value("HIS_PROJECT"), QStringList{"/work/p1/p1.qvp"});

    // A damaged installation file is passed over and left as it is, with no copy beside it.
    writeFile("<Parameter name=\"ELM_FONTSIZE\" type=\"int\" value=");
    Global_Param damaged(own, filePath());
    ASSERT_TRUE(damaged.load().ok());
    EXPECT_EQ(damaged.value("ELM_FONTSIZE"), 9);
    EXPECT_FALSE(QFile::exists(filePath() + ".damaged"));
}

TEST(GlobalParamPaths, TheUserFileLiesInTheConfigurationFolderNotBesideTheProgram)
{
    const QString own = Global_Param::defaultFilePath();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    EXPECT_TRUE(own.startsWith(config + "/")) << own.toStdString();
    EXPECT_FALSE(own.startsWith(QCoreApplication::applicationDirPath() + "/")) << own.toStdString();
    EXPECT_EQ(Global_Param::installationFilePath(), QCoreApplication::applicationDirPath() + "/setting/global_params.xml");
    const Global_Param &live = Global::instance()->params;
    EXPECT_EQ(live.defaultsFilePath(), Global_Param::installationFilePath());
}
