/*
 * Pins the guidance texts that ToolPathCatalog attaches to paths, word for word. The first test
 * passes folder paths to describeDirectory and reads back the kind and hint it wrote into a JSON
 * entry; the second asks hmiSectionHint for the text of each numbered HMI section. Neither needs a
 * project, so a change in wording or in the mapping from path to kind shows up here without any
 * set-up.
 */
#include <agent/tools/project/ToolPathCatalog.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonObject>

// The catalogue's folder rows without a project: the kind and hint each folder name gets.
TEST(PathCatalogRows, EveryFolderNameHasItsKindAndHint)
{
    // Shared ending of the program folder, type folder and screen hints; a change to the rule in
    // the catalogue is followed here once.
    const QString nameRule = "Name: ASCII letters, digits, underscore only; no Chinese.";
    // The %1 is filled per row with the folder name, so types.arg("UserEnumForm") begins with
    // "Read/Write GLOBAL/UserEnumForm/<TypeName>". Both type folders share this wording and differ
    // just in that name and in their kind.
    const QString types = "Read/Write GLOBAL/%1/<TypeName> (ST body); batch Read this container for all TYPE...END_TYPE; "
                          "batch Write multiple TYPE Name : ... END_TYPE (enums and structs may be mixed — engine routes by "
                          "declaration kind; or one IEC TYPE with several Name : ...; decls). "
                          + nameRule;
    const QString screens = "Stores HMI screens. Write at PLC_0/HMI/screens/<ScreenId> (or PLC_0/HMI/screens/screens/<ScreenId> "
                            "if this is PLC_x/HMI or a standalone HMI device root). "
                            + nameRule;
    struct Row
    {
        const char *path;
        const char *kind;
        QString hint;
    };
    // The program folder hints repeat the path as it was given, so PLC_0/sub is answered with
    // PLC_0/sub/<ModuleName>, in the same case. PLC_0/HMI and its screens folder share one kind
    // and one hint. GLOBAL/Other shows the answer for a child of GLOBAL without a kind of its own,
    // and PLC_0/Elsewhere shows that an unlisted folder under a PLC gets neither kind nor hint.
    const Row rows[] = {
        {"PLC_0/FB", "fb_dir", "Stores Function Block programs. Write at PLC_0/FB/<ModuleName>. " + nameRule},
        {"GLOBAL/FC", "fc_dir", "Stores Function programs. Write at GLOBAL/FC/<ModuleName>. " + nameRule},
        {"PLC_0/sub", "sub_dir", "Stores Subroutine programs. Write at PLC_0/sub/<ModuleName>. " + nameRule},
        {"PLC_0/IRQC", "irq_dir", "Stores Interrupt programs. Write at PLC_0/IRQC/<ModuleName>. " + nameRule},
        {"PLC_0/IRQC_SHANDOW", "irq_dir", "Stores Interrupt programs. Write at PLC_0/IRQC_SHANDOW/<ModuleName>. " + nameRule},
        {"PLC_0/HMI", "hmi_dir", screens},
        {"PLC_0/HMI/screens", "hmi_dir", screens},
        {"PLC_0/User variable", "user_var", "Write tab at PLC_0/User variable/<TabName>; Write ST VAR."},
        {"GLOBAL/UserEnumForm", "user_enum", types.arg("UserEnumForm")},
        {"GLOBAL/UserStructForm", "user_struct", types.arg("UserStructForm")},
        {"GLOBAL", "global_root",
         "Types: Write GLOBAL/UserEnumForm/<Name> or GLOBAL/UserStructForm/<Name>. Variables: PLC_0/User variable/<TabName>. "
         "Modules: PLC_0/FB|FC|SUB/<Name>."},
        {"GLOBAL/Other", "global_child",
         "Write types under UserEnumForm/UserStructForm/<Name>; Write modules under GLOBAL/FB|FC|SUB|IRQC/<Name>."},
        {"PLC_0/Elsewhere", "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        // A new entry for each row, because describeDirectory writes into the object it is given;
        // a kind left from the row before would spoil the check of PLC_0/Elsewhere.
        QJsonObject entry;
        // The null project means that these kinds and hints must come from the path text alone, so
        // describeDirectory has to work without one.
        ToolPathCatalog::describeDirectory(entry, nullptr, row.path);
        // A missing key reads as an empty string through toString, so the row with empty
        // expectations accepts an absent key as well as an empty value.
        EXPECT_EQ(entry.value("kind").toString(), row.kind);
        EXPECT_EQ(entry.value("hint").toString(), row.hint);
    }
    // A folder kind without a description of its own falls back to this general wording.
    EXPECT_EQ(ToolPathCatalog::directoryDescription("other"), "Stores program modules");
}

TEST(PathCatalogRows, EveryHmiSectionHasItsHint)
{
    // The section numbers run from 1 to 22 without a gap. They are out of order in one place,
    // where 4, 6 and 8 stand together because they share one text.
    const std::pair<int, const char *> rows[] = {
        {1, "HMI root for this PLC or device. Read for summary; edit manifest at …/index and other child paths from Glob."},
        {2, "HMI manifest (startupScreenId, themeId, optional business arrays). Do not add screens[] here — Write …/screens/<ScreenId> for new pages."},
        {3, "Operator pages (kind=page). Write …/screens/<ScreenId> for each page."},
        {4, "One HMI document JSON. Read returns an element index; Upsert widgets by id. Use ListHmiCatalog(kind=component) for widget types."},
        {6, "One HMI document JSON. Read returns an element index; Upsert widgets by id. Use ListHmiCatalog(kind=component) for widget types."},
        {8, "One HMI document JSON. Read returns an element index; Upsert widgets by id. Use ListHmiCatalog(kind=component) for widget types."},
        {5, "Template shells (kind=template). Write …/templates/<ScreenId> for each template."},
        {7, "Popup dialogs (kind=popup). Write …/dialogs/<ScreenId> for each dialog."},
        {9, "Alarm definitions leaf. Prefer Upsert to merge by id; Write replaces this leaf."},
        {10, "Recipe definitions leaf. Prefer Upsert to merge by id; Write replaces this leaf."},
        {11, "Trend configuration leaf. Prefer Upsert to merge by id; Write replaces this leaf."},
        {12, "Navigation structure leaf. Prefer Upsert; Write replaces this leaf."},
        {13, "HMI user accounts leaf. Prefer Upsert; Write replaces this leaf."},
        {14, "HMI settings leaf. Prefer Upsert; Write replaces this leaf."},
        {15, "Runtime defaults leaf (device size, language, template). Prefer Upsert; Write replaces this leaf."},
        {16, "Tag dictionary. tags[] need id. Soft tags omit connectionId. Device tags set connectionId plus address from ListHmiCatalog(kind=addressSchema). Prefer Upsert; Write replaces this leaf."},
        {17, "Script library. scripts[] need id and source. Prefer Upsert; Write replaces all scripts."},
        {18, "Tasks referencing scriptId (onSchedule/onTagChange/onStart/onStop). Prefer Upsert; Write replaces this leaf."},
        {19, "Connections leaf. Discover drivers with ListHmiCatalog(kind=driver), then Upsert {id,driver,link,...}. Write replaces this leaf."},
        {20, "Locale strings (strings.<key>.<lang>). Prefer Upsert; Write replaces this leaf."},
        {21, "HMI image and SVG resources. Read lists files. Write, Delete, and Rename a file at …/resources/<file>."},
        {22, "One HMI resource. SVG: Read returns text, Write replaces the whole file. Photos: Write with from=file: after ViewAttachImage. Delete removes it; Rename new_name is the new file name. Widget props.src stays resources/<file>."},
    };
    // The number is streamed into the failure message, as several sections have the same hint and
    // the text alone would not tell which one failed.
    for (const auto &[kind, hint] : rows)
        EXPECT_EQ(ToolPathCatalog::hmiSectionHint(kind), QString::fromUtf8(hint)) << kind;
    // 0 and 23 lie just outside the range on either side and must give an empty hint; adding a
    // section 23 means moving this upper bound.
    EXPECT_EQ(ToolPathCatalog::hmiSectionHint(0), "");
    EXPECT_EQ(ToolPathCatalog::hmiSectionHint(23), "");
}
