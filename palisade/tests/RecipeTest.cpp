/*
 * Checks how an engine loads recipes into tags and saves tag values back into recipes, in memory
 * and in recipes.json. The fixture writes a pack whose recipes cover a refused write, a recipe
 * kept in memory only and a session tag, and openPack() can move the same engine to another
 * folder. The last two tests build their own packs to compare the values tags take with those in
 * the recipe file. Providers must be running before a recipe is loaded or saved, which
 * startEngine() takes care of.
 */
#include "PaliTestSupport.h"

#include <palisade/engine/Engine.h>

#include <foundation/files/tests/FileFaults.h>

#include <MissingPeer.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using Hmi::Engine;

namespace {

QString builtinRes()
{
    return QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res");
}

// The engine with the pack loaded, its providers started, on the local channel.
void startEngine(Engine &engine, const QString &pack)
{
    engine.applyConfig(Hmi::RuntimeConfig());
    QString error;
    ASSERT_TRUE(engine.load(pack, builtinRes(), &error)) << error.toStdString();
    ASSERT_TRUE(engine.startProviders());
    engine.setCurrentChannel(QStringLiteral("local"));
}

class Recipes : public ::testing::Test
{
protected:
    void SetUp() override { openPack(box.path(QStringLiteral("pack"))); }
    // Can be called again for a new folder, once the providers of the previous pack are stopped.
    // It leaves the engine on the local channel with "first" as the current recipe.
    void openPack(const QString &folder)
    {
        pack = folder;
        // In "locked" the writable tag comes before the read-only one, so a load gets halfway
        // before it is refused. "mem" and "kept" differ in their persist flag, which decides
        // whether a save goes to the file.
        writePack(pack, {QStringLiteral("main")},
                  {QStringLiteral(R"(tags.json={"tags":[{"id":"HMI_Sugar","type":"INT","kind":"internal"},)"
                                  R"({"id":"HMI_Fixed","type":"INT","kind":"internal","rw":"r"},)"
                                  R"({"id":"HMI_S_Batch","type":"INT","kind":"internal","scope":"session"}]})"),
                   QStringLiteral(R"(recipes.json={"currentRecipeId":"first","recipes":[)"
                                  R"({"id":"first","params":[{"var":"HMI_Sugar","value":1}]},)"
                                  R"({"id":"mix_a","params":[{"var":"HMI_Sugar","value":7}]},)"
                                  R"({"id":"locked","params":[{"var":"HMI_Sugar","value":9},{"var":"HMI_Fixed","value":3}]},)"
                                  R"({"id":"mem","persist":false,"params":[{"var":"HMI_Sugar","value":0}]},)"
                                  R"({"id":"kept","persist":true,"params":[{"var":"HMI_S_Batch","value":0}]}]})")});
        startEngine(engine, pack);
    }
    void TearDown() override { engine.stopProviders(); }
    int sugar() { return engine.tagBus().value(QStringLiteral("HMI_Sugar")).value.toInt(); }

    LogSandbox box;
    Engine engine;
    QString pack;
};

} // namespace

TEST_F(Recipes, LoadByIdAndStopAtTheFirstRefusal)
{
    // The spy counts successful loads: it stands at 2 after mix_a and first, and the two failed
    // loads leave it there.
    QSignalSpy changed(&engine, &Engine::recipesChanged);
    QString error;
    // Ids match without regard to case, and the current id takes the spelling of the pack: "Mix_A"
    // becomes "mix_a".
    EXPECT_TRUE(engine.loadRecipe(QStringLiteral("Mix_A"), &error));
    EXPECT_EQ(engine.pack().currentRecipeId, QStringLiteral("mix_a"));
    EXPECT_EQ(sugar(), 7);
    // An empty id does not reload the current recipe: mix_a is current here, yet first is loaded.
    EXPECT_TRUE(engine.loadRecipe(QString()));
    EXPECT_EQ(engine.pack().currentRecipeId, QStringLiteral("first"));
    EXPECT_EQ(sugar(), 1);
    EXPECT_EQ(changed.size(), 2);

    EXPECT_FALSE(engine.loadRecipe(QStringLiteral("locked"), &error));
    EXPECT_EQ(error, QStringLiteral("tag is read-only"));
    // Nothing is rolled back. The 9 was written before HMI_Fixed refused its 3, so the tag keeps
    // it although the load failed and first stays the current recipe.
    EXPECT_EQ(sugar(), 9);
    EXPECT_EQ(engine.pack().currentRecipeId, QStringLiteral("first"));
    EXPECT_EQ(changed.size(), 2);
    EXPECT_FALSE(engine.loadRecipe(QStringLiteral("none"), &error));
    EXPECT_EQ(error, QStringLiteral("recipe not found"));
}

TEST_F(Recipes, SavesInMemoryAndToTheFile)
{
    const QString file = pack + QStringLiteral("/recipes.json");
    // Taken before the save, so that comparing whole contents shows the file was left alone.
    const QByteArray before = readText(file);
    engine.tagBus().set(QStringLiteral("HMI_Sugar"), 42);
    QString error;
    EXPECT_TRUE(engine.saveRecipe(QStringLiteral("mem"), &error));
    EXPECT_EQ(readText(file), before);
    EXPECT_EQ(engine.pack().findRecipe(QStringLiteral("mem"))->params.first().value.toInt(), 42);

    // The channel's own value of a session tag is what it saves.
    engine.tagBus().set(QStringLiteral("HMI_S_Batch"), 5, QStringLiteral("good"), QStringLiteral("net-1"));
    // The local value is written last and differs from that of net-1, so a save that took the
    // latest value, or that of the wrong channel, would store 6 instead of 5.
    engine.tagBus().set(QStringLiteral("HMI_S_Batch"), 6, QStringLiteral("good"), QStringLiteral("local"));
    engine.setCurrentChannel(QStringLiteral("net-1"));
    EXPECT_TRUE(engine.saveRecipe(QStringLiteral("kept"), &error));
    EXPECT_TRUE(error.isEmpty());
    // A save to the file also makes the saved recipe the current one; the pack started with
    // "first".
    EXPECT_TRUE(readText(file).contains("\"currentRecipeId\": \"kept\""));
    EXPECT_EQ(engine.pack().findRecipe(QStringLiteral("kept"))->params.first().value.toInt(), 5);

}

// A save that does not reach the disk fails with its reason, is told to the
// displays, and keeps in memory what is on disk: a later load gives the old values.
TEST_F(Recipes, ASaveThatIsNotOnDiskFailsAndKeepsTheValuesOnDisk)
{
    // The disk has to be small enough to fill: 256 KiB is 64 blocks of 4096 bytes.
    SmallDisk disk(256 * 1024);
    if (!disk.mounted())
        QUORVANTIS_MISSING_PEER("a small disk (mounting a tmpfs needs root)");
    struct Case {
        const char *name;
        // Sets up the fault and returns whatever must stay alive to keep it in force, or null when
        // the change on disk is enough by itself.
        std::function<std::unique_ptr<ReadOnlyFolder>(const QString &file)> fault;
    };
    const Case cases[] = {
        {"a full disk",
         [&](const QString &) {
             QFile filler(disk.filePath(QStringLiteral("filler")));
             EXPECT_TRUE(filler.open(QIODevice::WriteOnly));
             const QByteArray block(4096, 'x');
             // flush() is part of the condition because QFile buffers its writes, and a full disk
             // may show up only when the buffer is handed to the system. The bound of 1024 blocks,
             // 4 MiB, ends the loop even if no write fails.
             for (int i = 0; i < 1024 && filler.write(block) == block.size() && filler.flush(); ++i) {
             }
             return nullptr;
         }},
        {"a read-only pack folder",
         [&](const QString &) {
             auto readOnly = std::make_unique<ReadOnlyFolder>(pack);
             EXPECT_TRUE(readOnly->mounted());
             return readOnly;
         }},
        {"a folder in the file's place",
         [&](const QString &file) {
             EXPECT_TRUE(QFile::remove(file));
             // With a folder under that name, the recipes can no longer be written there as a
             // file.
             EXPECT_TRUE(QDir().mkpath(file));
             return nullptr;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The engine lets go of the previous pack before its folder is deleted. Removing the
        // filler then frees the room that writing the new pack needs.
        engine.stopProviders();
        QDir(disk.filePath(QStringLiteral("pack"))).removeRecursively();
        QFile::remove(disk.filePath(QStringLiteral("filler")));
        openPack(disk.filePath(QStringLiteral("pack")));
        const QString file = pack + QStringLiteral("/recipes.json");
        const QByteArray before = readText(file);
        // Held until the end of the pass, so a read-only folder stays read-only through the checks
        // and is released before the next pass deletes the pack.
        const auto fault = c.fault(file);
        QSignalSpy notSaved(&engine, &Engine::recipeNotSaved);
        // The pack holds 0 for this tag, so 8 tells a value that slipped into memory from the one
        // on disk. openPack() has put the engine back on the local channel, so this is the value
        // the save would take.
        engine.tagBus().set(QStringLiteral("HMI_S_Batch"), 8, QStringLiteral("good"), QStringLiteral("local"));
        QString error;
        EXPECT_FALSE(engine.saveRecipe(QStringLiteral("kept"), &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("cannot write %1: ").arg(file))) << error.toStdString();
        ASSERT_EQ(notSaved.size(), 1);
        EXPECT_EQ(notSaved.at(0).at(0).toString(), QStringLiteral("kept"));
        EXPECT_EQ(notSaved.at(0).at(1).toString(), error);
        // The failed save changes neither the current recipe nor the stored value: "first" and 0
        // remain, not "kept" and 8.
        EXPECT_EQ(engine.pack().currentRecipeId, QStringLiteral("first"));
        EXPECT_EQ(engine.pack().findRecipe(QStringLiteral("kept"))->params.first().value.toInt(), 0);
        // In the third case the path is now a folder, which has no contents to compare.
        if (QFileInfo(file).isFile()) {
            EXPECT_EQ(readText(file), before);
        }
        // Loading still works while the fault lasts, as it takes the recipe from memory. The tag
        // going from 8 back to 0 shows that the load really wrote it.
        EXPECT_TRUE(engine.loadRecipe(QStringLiteral("kept")));
        EXPECT_EQ(engine.readTag(QStringLiteral("HMI_S_Batch")).value.toInt(), 0);
    }
}

// A recipe as the designer writes it: numbers, a bool and texts, a STRING tag's "007" among them and an INT tag's
// "12" as an older designer wrote it. Loaded, each tag takes the value the designer showed: the text stays a text.
TEST(RecipeValues, EachTagTakesTheValueAsTheDesignerWroteIt)
{
    LogSandbox box;
    const QString pack = box.path(QStringLiteral("pack"));
    writePack(pack, {QStringLiteral("main")},
              {QStringLiteral(R"(tags.json={"tags":[{"id":"HMI_Speed","type":"INT","kind":"internal"},)"
                              R"({"id":"HMI_Run","type":"BOOL","kind":"internal"},)"
                              R"({"id":"HMI_Code","type":"STRING","kind":"internal"},)"
                              R"({"id":"HMI_Old","type":"INT","kind":"internal"},)"
                              R"({"id":"HMI_Rate","type":"REAL","kind":"internal","decimals":1}]})"),
               QStringLiteral(R"(recipes.json={"schemaVersion":1,"recipes":[{"id":"Mix","name":"Mix","params":[)"
                              R"({"value":13,"var":"HMI_Speed"},{"value":false,"var":"HMI_Run"},)"
                              R"({"value":"007","var":"HMI_Code"},{"value":"12","var":"HMI_Old"},)"
                              R"({"value":2.5,"var":"HMI_Rate"}]}]})")});
    Engine engine;
    startEngine(engine, pack);
    if (HasFatalFailure())
        return;
    QString error;
    // Starts from the opposite value, so the false seen later can only come from the recipe.
    engine.tagBus().set(QStringLiteral("HMI_Run"), true);
    ASSERT_TRUE(engine.loadRecipe(QStringLiteral("Mix"), &error)) << error.toStdString();
    const auto value = [&engine](const char *tag) { return engine.tagBus().value(QString::fromLatin1(tag)).value; };
    EXPECT_EQ(value("HMI_Speed"), QVariant(13.0));
    EXPECT_EQ(value("HMI_Run"), QVariant(false));
    // Read as a number, "007" would lose its zeros; the tag's type decides, so the "12" for the
    // INT tag below does become a number.
    EXPECT_EQ(value("HMI_Code"), QVariant(QStringLiteral("007")));
    EXPECT_EQ(value("HMI_Old"), QVariant(12.0));
    EXPECT_EQ(value("HMI_Rate"), QVariant(2.5));
    engine.stopProviders();
}

// A REAL takes a recipe's value with every digit the recipe holds, whatever decimals its display shows; its limits
// still hold. An operator's entry is still rounded to the display's decimals.
TEST(RecipeValues, ARealTakesTheRecipesDigitsAndItsLimitsWhateverItsDecimals)
{
    // One tag with the value its recipe holds and the value expected on the bus after the load.
    struct Case
    {
        const char *tag;
        double value;
        double loaded;
    };
    // Rounding to the display would turn 0.1234567 into 0.12 for HMI_Fine, with its two decimals.
    // Two values do change: 2.75 is cut to the maximum of 2, and 2.5 becomes 3 because an INT
    // holds whole numbers.
    const Case cases[] = {
        {"HMI_NoDecimals", 2.5, 2.5},  {"HMI_Negative", -2.5, -2.5}, {"HMI_OneDecimal", 2.25, 2.25},
        {"HMI_Fine", 0.1234567, 0.1234567}, {"HMI_Capped", 2.75, 2.0}, {"HMI_Whole", 2.5, 3.0},
    };
    LogSandbox box;
    const QString pack = box.path(QStringLiteral("pack"));
    writePack(pack, {QStringLiteral("main")},
              {QStringLiteral(R"(tags.json={"tags":[{"id":"HMI_NoDecimals","type":"REAL","kind":"internal"},)"
                              R"({"id":"HMI_Negative","type":"REAL","kind":"internal","min":-10},)"
                              R"({"id":"HMI_OneDecimal","type":"REAL","kind":"internal","decimals":1},)"
                              R"({"id":"HMI_Fine","type":"REAL","kind":"internal","decimals":2},)"
                              R"({"id":"HMI_Capped","type":"REAL","kind":"internal","max":2},)"
                              R"({"id":"HMI_Whole","type":"INT","kind":"internal"}]})"),
               QStringLiteral(R"(recipes.json={"schemaVersion":1,"recipes":[{"id":"Mix","name":"Mix","params":[)"
                              R"({"value":2.5,"var":"HMI_NoDecimals"},{"value":-2.5,"var":"HMI_Negative"},)"
                              R"({"value":2.25,"var":"HMI_OneDecimal"},{"value":0.1234567,"var":"HMI_Fine"},)"
                              R"({"value":2.75,"var":"HMI_Capped"},{"value":2.5,"var":"HMI_Whole"}]}]})")});
    Engine engine;
    startEngine(engine, pack);
    if (HasFatalFailure())
        return;
    QString error;
    ASSERT_TRUE(engine.loadRecipe(QStringLiteral("Mix"), &error)) << error.toStdString();
    for (const Case &c : cases)
        EXPECT_EQ(engine.tagBus().value(QString::fromLatin1(c.tag)).value, QVariant(c.loaded)) << c.tag;

    // The same 2.5 takes the operator's way in: the tag sets no decimals, so it is rounded to 3.
    // Loading the recipe again brings back 2.5, so the rounding belongs to the entry and not to
    // the tag.
    ASSERT_TRUE(engine.validatedWrite(QStringLiteral("HMI_NoDecimals"), 2.5));
    EXPECT_EQ(engine.tagBus().value(QStringLiteral("HMI_NoDecimals")).value, QVariant(3.0)) << "an operator's entry";
    ASSERT_TRUE(engine.loadRecipe(QStringLiteral("Mix"), &error)) << error.toStdString();
    EXPECT_EQ(engine.tagBus().value(QStringLiteral("HMI_NoDecimals")).value, QVariant(2.5));
    engine.stopProviders();
}
