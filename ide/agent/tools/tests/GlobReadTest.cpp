/*
 * Checks what the Glob and Read tools answer for project paths and for files on disk, going
 * through the fixture's call() as a named tool with JSON arguments. The tests steer the tools by
 * changing shared state first: the text of the Motor and Valve blocks, the attachment lists in
 * context->scratch, or the project the context points to. The answer's fields are then compared,
 * hints and error codes included. Where a test swaps in a project of its own, the context must be
 * pointed back before that project is destroyed.
 */
#include "ProjectToolsFixture.h"

#include <agent/attachments/refs/AttachmentRefs.h>
#include <agent/tools/project/ToolPathCatalog.h>
#include <project/tests/TestTypeFrames.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>

#include <QDir>
#include <QFile>

#include <PrintQt.h>

namespace {

// A type form that describes its types as the type frames' AI adapter does:
// a type without declaration text has no fields or members.
class DescribedTypes : public TestTypeForm
{
    Q_OBJECT
public:
    using TestTypeForm::TestTypeForm;
    // Q_INVOKABLE makes this callable by name through the meta-object, which is why the class
    // carries Q_OBJECT and the .moc is included at the end. An unknown name gives an empty object,
    // while a known type without text still gives its name with an empty array, so the two can be
    // told apart.
    Q_INVOKABLE QJsonObject describeType(const QString &name) const
    {
        if (!types.contains(name))
            return QJsonObject();
        // The declaration is not parsed: "a : INT;" and any other text give one entry named "a",
        // and an empty text gives none.
        const QJsonArray entries = types.value(name).isEmpty() ? QJsonArray() : QJsonArray{QJsonObject{{"name", "a"}}};
        return QJsonObject{{"name", name}, {isEnumerationForm() ? "members" : "fields", entries}};
    }
};

// Adds what external reads need: files on disk and their entries in the turn's attachment list.
class GlobRead : public ProjectToolsFixture
{
protected:
    // Returns the absolute path, ready to be put behind "file:". The file is closed when the
    // function returns, so the bytes are on disk before a tool reads them. The open check is an
    // EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = temp.filePath(name);
        // QFile::open does not create missing folders, and names such as "attached/notes.txt" need
        // one.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QFileInfo(path).absoluteFilePath();
    }
    // Appends to the list, so earlier attachments stay. value() hands out a copy, hence the insert
    // at the end; on the first call the missing key reads as an empty array.
    void attach(const QString &path, const char *kind = "file")
    {
        QJsonArray files = context->scratch.value("attached_files").toArray();
        files.append(QJsonObject{{"kind", kind}, {"path", "file:" + path}});
        context->scratch.insert("attached_files", files);
    }
};

TEST_F(GlobRead, GlobListsPrefixesPatternsAndWidensWhatFindsNothing)
{
    // PLC_10 begins with the text "PLC_1", so a prefix compared by characters instead of whole
    // path segments would show up in the first case below.
    PLC_Project *tenth = addPlc(*project, "PLC_10");
    addTextBlock(tenth->getFBs(), "MotorB", "st", motorSource());

    const QJsonObject fb = call("Glob", {{"path", "plc_0/fb"}});
    EXPECT_EQ(paths(fb.value("items").toArray()),
              QStringList({"PLC_0/FB/Motor|file", "PLC_0/FB/Valve|file", "PLC_0/FB|dir"}));
    // The path is echoed as it was typed, beside the spelling the project uses, and the flag tells
    // that the two differ.
    EXPECT_EQ(fb.value("input_path").toString(), "plc_0/fb");
    EXPECT_EQ(fb.value("resolved_path").toString(), "PLC_0/FB");
    EXPECT_TRUE(fb.value("name_alias_resolved").toBool());

    struct Case
    {
        QJsonObject arguments;
        std::function<void(const QJsonObject &)> check;
    };
    // For "Motor;valve" the count of 3 is Motor, Valve and their folder PLC_0/FB. Without
    // wildcards a name has to match as a whole: MotorB would otherwise add itself and PLC_10/FB.
    const Case cases[] = {
        {{{"path", "PLC_1"}}, [](const QJsonObject &a) { EXPECT_TRUE(a.value("filter_miss").toBool()); }},
        {{{"path", "PLC_0"}},
         [](const QJsonObject &a) {
             for (const QString &entry : paths(a.value("items").toArray()))
                 EXPECT_FALSE(entry.startsWith("PLC_10")) << entry.toStdString();
         }},
        {{{"pattern", "*motor*"}},
         [](const QJsonObject &a) {
             // The folders of matched files are listed too, although "FB" itself does not match
             // the pattern.
             EXPECT_EQ(paths(a.value("items").toArray()),
                       QStringList({"PLC_0/FB/Motor|file", "PLC_10/FB/MotorB|file", "PLC_0/FB|dir", "PLC_10/FB|dir"}));
         }},
        {{{"pattern", "Motor;valve"}},
         [](const QJsonObject &a) { EXPECT_EQ(a.value("count").toInt(), 3); }},
        {{{"path", "PLC_0/FC"}},
         [](const QJsonObject &a) {
             // An existing folder without blocks is a result in itself, so the search is not
             // widened and no miss is reported.
             EXPECT_EQ(paths(a.value("items").toArray()), QStringList({"PLC_0/FC|dir"}));
             EXPECT_FALSE(a.contains("filter_miss"));
         }},
        {{{"path", "PLC_9"}},
         [](const QJsonObject &a) {
             // An unknown root widens to the whole project, and requested_path keeps what was
             // asked for.
             EXPECT_TRUE(a.value("filter_miss").toBool());
             EXPECT_EQ(a.value("requested_path").toString(), "PLC_9");
             EXPECT_EQ(a.value("hint").toString(), "No content found under path PLC_9. Showing all project paths instead.");
             EXPECT_GT(a.value("count").toInt(), 10);
         }},
        {{{"path", "PLC_0/FB"}, {"pattern", "Pump*"}},
         [](const QJsonObject &a) {
             // Here the path exists and the pattern fails, so just the pattern is dropped and the
             // listing stays under PLC_0/FB.
             EXPECT_EQ(paths(a.value("items").toArray()),
                       QStringList({"PLC_0/FB/Motor|file", "PLC_0/FB/Valve|file", "PLC_0/FB|dir"}));
             EXPECT_EQ(a.value("hint").toString(),
                       "No paths matched pattern Pump* under PLC_0/FB. Showing all paths under that prefix.");
         }},
    };
    for (const Case &c : cases) {
        // The checks run inside lambdas, so a failure would not tell which arguments led to it
        // without this trace.
        SCOPED_TRACE(compactJson(c.arguments).toStdString());
        c.check(call("Glob", c.arguments));
    }
}

TEST_F(GlobRead, ReadWindowsIdsAndRefusals)
{
    // Joined without a final newline, so the text has exactly 20 lines.
    const QString longSource = [] {
        QStringList lines;
        for (int i = 1; i <= 20; ++i)
            lines << QStringLiteral("line %1").arg(i);
        return lines.join('\n');
    }();
    motor->text = longSource;
    struct Case
    {
        QJsonObject arguments;
        int start;
        int end;
    };
    const Case windows[] = {{{{"offset", 0}, {"limit", 3}}, 1, 3},
                            {{{"offset", 4}, {"limit", 10}, {"end_line", 5}}, 4, 5},
                            {{{"offset", 18}, {"limit", 0}}, 18, 20},
                            {{{"offset", 2}, {"end_line", 0}, {"limit", 2}}, 2, 3}};
    for (const Case &c : windows) {
        QJsonObject arguments = c.arguments;
        arguments.insert("path", "plc_0/fb/motor");
        const QJsonObject answer = call("Read", arguments);
        EXPECT_EQ(answer.value("start_line").toInt(), c.start) << compactJson(c.arguments).toStdString();
        EXPECT_EQ(answer.value("end_line").toInt(), c.end) << compactJson(c.arguments).toStdString();
        EXPECT_EQ(answer.value("total_lines").toInt(), 20);
        EXPECT_EQ(answer.value("resolved_path").toString(), "PLC_0/FB/Motor");
    }

    const QJsonObject ladder = call("Read", {{"path", "PLC_0/FB/Valve"}, {"offset", 5}, {"limit", 1},
                                            {"ids", QJsonArray{"W1", "w1", " "}}, {"id", "W2"}});
    EXPECT_TRUE(ladder.value("content").isString());
    // ids and id are merged into one list: "w1" falls out as a repeat of "W1" whatever its case,
    // the blank is dropped and "W2" comes last.
    EXPECT_EQ(valve->idsAsked.last(), QStringList({"W1", "W2"}));

    // Drive and network paths are recognised with either kind of slash and refused before any
    // project lookup can call them unknown.
    for (const char *path : {"C:/x.txt", "d:\\x", "\\\\server\\x", "//host/x"})
        EXPECT_EQ(call("Read", {{"path", path}}).value("error").toString(), "external_path_needs_file_scheme") << path;
    // A drive letter without a slash does not count as external and is looked up in the project.
    EXPECT_EQ(call("Read", {{"path", "C:"}}).value("error").toString(), "path_not_found");
    const QJsonObject folder = call("Read", {{"path", "folder:/tmp"}});
    EXPECT_EQ(folder.value("error").toString(), "read_path_is_folder");
    EXPECT_TRUE(folder.value("hint").toString().contains("ListAttachFolder(path=\"folder:/tmp\")"));
    EXPECT_EQ(call("Read", {{"path", "  "}}).value("message").toString(), "Missing required parameters: path");
}

TEST_F(GlobRead, AnExternalReadAdmitsOnlyTheTurnsAttachments)
{
    const QString notes = writeFile("attached/notes.txt", "one\ntwo\nthree\n");
    const QString secret = writeFile("secret.txt", "key=1\n");
    const QString photo = writeFile("attached/photo.png", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"));
    // The link lies inside the folder attached below, but its target lies outside it.
    QFile::link(secret, temp.filePath("attached/link.txt"));

    // Has to come before attach(): the file exists, and the refusal is due to the missing
    // attachment alone.
    EXPECT_EQ(call("Read", {{"path", "file:" + notes}}).value("error").toString(), "external_file_not_attached");
    attach(notes);
    context->scratch.insert("attached_folders", QJsonArray{QJsonObject{{"path", "folder:" + temp.filePath("attached")}}});

    const QJsonObject whole = call("Read", {{"path", "file:" + notes}});
    // The newline after "three" opens a fourth, empty line. The content ends each of the four
    // lines with a newline, hence the two at the end.
    EXPECT_EQ(whole.value("total_lines").toInt(), 4);
    EXPECT_EQ(whole.value("content").toString(), "one\ntwo\nthree\n\n");
    // A window past the end is empty, not an error. Its end_line is one before its start, 10 - 1 =
    // 9, whatever end_line was asked for.
    const QJsonObject beyond = call("Read", {{"path", "file:" + notes}, {"offset", 10}, {"end_line", 3}});
    EXPECT_EQ(beyond.value("content").toString(), "");
    EXPECT_EQ(beyond.value("end_line").toInt(), 9);
    EXPECT_TRUE(beyond.value("truncated").toBool());

    const QJsonObject image = call("Read", {{"path", "file:" + photo}});
    // The photo lies in the attached folder, so it is admitted and refused for its kind, with a
    // pointer to the tool that can show it.
    EXPECT_EQ(image.value("error").toString(), "external_binary_not_readable");
    EXPECT_TRUE(image.value("message").toString().contains("ViewAttachImage"));

    // Neither a file beside the attachments, nor a link out of an attached folder, nor a case variant.
    for (const QString &path : {secret, temp.filePath("attached/link.txt"), temp.filePath("ATTACHED/notes.txt"),
                                temp.filePath("attached/../secret.txt")})
        EXPECT_NE(call("Read", {{"path", "file:" + path}}).value("ok").toBool(), true) << path.toStdString();
    context->setProjectMag(nullptr);
    EXPECT_TRUE(call("Read", {{"path", "file://" + notes}}).value("ok").toBool());
}

TEST_F(GlobRead, AJsonFrameOverTheLimitComesBackAsTextMarkedTruncated)
{
    valve->kind = "json";
    // 60008 characters with the braces and quotes. Cut to 50000 they are no longer valid JSON, so
    // the content has to come back as a string; the short text below comes back as an object.
    valve->text = "{\"a\":\"" + QString(60000, 'x') + "\"}";
    const QJsonObject answer = call("Read", {{"path", "PLC_0/FB/Valve"}});
    EXPECT_TRUE(answer.value("content").isString());
    EXPECT_EQ(answer.value("content").toString().size(), 50000);
    EXPECT_TRUE(answer.value("truncated").toBool());
    valve->text = "{\"a\":1}";
    EXPECT_TRUE(call("Read", {{"path", "PLC_0/FB/Valve"}}).value("content").isObject());
}

TEST_F(GlobRead, EmptyTypePlaceholdersAreCountedNotListed)
{
    // The factory is static and is used while a project is built, so it is set just before
    // newProject() and cleared straight after, to keep it from later projects.
    ProjectMag::setUserTypeFormFactory([](ProjectMag *, int mode) -> Framebase * { return new DescribedTypes(mode); });
    std::unique_ptr<ProjectMag> typed = newProject();
    ProjectMag::setUserTypeFormFactory({});
    // The casts hold because the factory above made both forms. "Blank" and "Mode" have no text
    // and are the placeholders.
    static_cast<DescribedTypes *>(typed->structForm)->types = {{"Recipe", "a : INT;"}, {"Blank", ""}};
    static_cast<DescribedTypes *>(typed->enumForm)->types = {{"Mode", ""}};
    context->setProjectMag(typed.get());

    const QString placeholders = "Omitted 1 empty STRUCT/ENUM placeholder(s). Use user_type_manifest or Read "
                                 "GLOBAL/UserStructForm|UserEnumForm/<Name> for real types.";
    const QJsonObject exact = call("Glob", {{"path", "GLOBAL/UserStructForm"}});
    EXPECT_EQ(paths(exact.value("items").toArray()),
              QStringList({"GLOBAL/UserStructForm|dir", "GLOBAL/UserStructForm/Recipe|file"}));
    // Counts "Blank" alone: "Mode" is empty too but lies outside the requested folder.
    EXPECT_EQ(exact.value("skipped_empty_typedefs").toInt(), 1);
    EXPECT_EQ(exact.value("hint").toString(), placeholders);
    const QJsonObject alias = call("Glob", {{"path", "global/userstructform"}});
    // Both remarks apply here, and they share one hint with the placeholders first.
    EXPECT_TRUE(alias.value("hint").toString().startsWith(placeholders + " Path alias auto-resolved"))
        << alias.value("hint").toString().toStdString();

    QJsonObject blank{{"path", "GLOBAL/UserEnumForm/Mode"}, {"type", "file"}};
    // describePath() adds its findings to the object passed in. A placeholder left out of a
    // listing can still be described by its own path.
    ToolPathCatalog::describePath(blank, typed.get(), "GLOBAL/UserEnumForm/Mode");
    EXPECT_TRUE(blank.value("empty").toBool());
    EXPECT_EQ(blank.value("kind").toString(), "user_enum");
    // typed is destroyed when the test ends, and the context must not keep a pointer to it.
    context->setProjectMag(project.get());
}

} // namespace

#include "GlobReadTest.moc"
