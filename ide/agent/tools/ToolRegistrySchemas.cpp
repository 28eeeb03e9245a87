/*
 * Builds, as JSON, the function schemas that tell the model which built-in tools there are and how
 * to fill in their arguments. builtinToolSchemas() at the end joins the results of the file-local
 * functions in a fixed order; they share only constant texts and read no member of the registry,
 * so each call builds the array afresh. ToolRegistry::availableTools() then filters that array by
 * the name inside each schema, looked up in toolKindTable(), which is why a new tool usually needs
 * a change in both places. No tool is run here: the limits, defaults and preconditions in the
 * texts are told to the model and not checked by this code.
 */
#include "ToolRegistry.h"

#include "ToolNames.h"
#include "ToolSchemaBuilder.h"

// The schemas the model is offered: the whole contract between the model and
// the built-in tools. Their wording is behaviour; each description that spans
// several sentences is one catalogue entry.

namespace {

using S = ToolSchemaBuilder;

// A macro and not a constant because it is pasted onto string literals: the compiler joins
// adjacent literals, so a description and this tail reach the builder as one string. The leading
// space keeps it apart from the sentence before it. ListEipEds, SearchEipEds, EipImportEds and
// EipUnloadEds end with it, so a change here alters four descriptions at once.
#define REPLY_LANGUAGE " [Reply language] Reasoning/thinking MUST match IDE reply language; keep keys/paths/tool names."

// Shared by SearchEipEds and SearchManual. The numbers are wording for the model and nothing here
// clamps limit, so they have to agree with the code that runs the two searches. SearchAttachDoc
// has other bounds (8 and 20) and carries its own text.
const char *const maxResults = "Maximum results (default 20, max 40)";
// Shared by ListEipEds, EipImportEds and EipUnloadEds, which all require it. The same path form is
// spelled out again in several descriptions, among them the one of Read, so a new form has to be
// changed there too.
const char *const eipMasterPath = "EIP master path PLC_x/plugins/EthernetIP_Master (required)";
// Shared by ReadBackup and RestoreProjectBackup. Neither marks it as required, because user_turn
// can stand in for it.
const char *const backupId = "Backup id of the target user turn (project_backup.id / user_backup_id)";
// Shared by PlanAdvance and PlanSubstepAdvance, where it is the sole parameter and may be left
// out.
const char *const oneLineSummary = "Optional one-line completion note (Simplified Chinese)";

// Returns the twelve schemas for finding and reading project content, catalogues, EDS data,
// backups and manuals. Each is one builder chain: the constructor takes the tool name and the
// description, the calls after it add one parameter each, a trailing true marks that parameter as
// required, and build() gives the finished object. toolKindTable() lists the twelve as
// ToolKind::Read, so they stay on offer in read-only turns.
QJsonArray readingAndCatalogueSchemas()
{
    QJsonArray schemas;
    // Both parameters are optional, so a call without arguments is valid and starts at the
    // workspace root. A miss is answered with the project path list and not with an error; without
    // the sentence that says so, the model could take that list for matches or repeat the call.
    schemas.append(S(ToolNames::Glob,
                     "List paths under a directory prefix or match paths by glob pattern. Unmatched path/pattern still "
                     "returns the project path list; do not call Glob again.")
                       .string("path", "Directory prefix (empty = workspace root)")
                       .string("pattern", "Optional glob on path segment or full path (e.g. *). Prefer path=<HmiRoot> "
                                          "with no pattern to list all HMI paths.")
                       .build());
    // keyword and keywords are two forms of the same input, so neither is marked as required, and
    // the schema also admits a call with none or both. The matches are fuzzy; for exact pins the
    // text sends the model to LookupBlockPins, so a change in the scope of one tool touches the
    // description of the other.
    schemas.append(S(ToolNames::ListCatalog,
                     "Fuzzy catalog lookup: stdlib + project FB/FC, user types, PLC vars, hardware. Use for "
                     "Discover/reuse scanning. For exact FB/FC/FUN pins before writing CALL, use LookupBlockPins. Use "
                     "keyword for one term or keywords[] for batch. Exact PLC name (e.g. PLC_0) returns a workspace "
                     "path summary — use Glob for the full tree. keyword=ontology for hardware io_kind vocabulary.")
                       .string("keyword", "Single search keyword (e.g. TON, Cylinder). Space-separated tokens also work.")
                       .array("keywords", S::typed("string"),
                              "Batch search: multiple keywords in one call (e.g. [\"TON\",\"Cylinder\",\"Alarm\"])")
                       .build());
    // One tool serves six kinds, and kind alone is required. What else a kind needs stands in the
    // prose, because a flat list of required fields cannot depend on the value of kind. The steps
    // for a driver build on each other: kind=driver with types=[id] gives connection_skel, Upsert
    // stores the connection, kind=addressSchema with the same id gives the valid prefixes, and
    // only then can tags get a connectionId and an address.
    schemas.append(
        S(ToolNames::ListHmiCatalog,
          "Discover HMI product widgets, script Host/Math/ctx APIs, industry looks, control skins, and this HMI's "
          "communication drivers plus address schemas (not project Read content). "
          "kind=component|script|look|skin|driver|addressSchema (required). keyword/keywords[] returns a short index; "
          "type/types[] returns full spec (types[] wins). kind=look: industry style packs "
          "(styles/mood/colors/layout/forbid/themeHint). kind=skin: control bitmap metadata; "
          "role=button|lamp|toggle|start|stop|fkey|jog is required-match (also inferred from keyword); "
          "theme/style_family only rank — if they miss, still return up to 20 role hits (fallback=true); import=true + "
          "types[] copies PNG into {HmiRoot}/resources/skins/ (needs hmi_root). kind=driver: index of driver ids "
          "(keyword filters); types=[id] returns connection_skel, ports, link. kind=addressSchema: types=[driverId] "
          "required; returns devices[].prefix/kind/radix and tag_skel. Flow: driver → Upsert connections → "
          "addressSchema → Upsert tags.connectionId+address. Do not invent area prefixes. hmi_root is required for "
          "driver and addressSchema when multiple HMIs exist. Optional hmi_root when multiple HMI devices exist "
          "(required for component and skin import). Do not use ListCatalog for HMI widgets.")
            .string("kind", "component | script | look | skin | driver | addressSchema", true)
            .string("keyword", "Fuzzy filter for index mode (e.g. lamp, gauge, packaging, rocker, hmi.write)")
            .array("keywords", S::typed("string"), "Batch keywords for index mode")
            .string("type", "Exact widget type, script API, industry id, or skin id for spec mode")
            .array("types", S::typed("string"), "Batch exact types/APIs/industry ids/skin ids for spec mode")
            .string("role", "skin only: required-match role button|lamp|toggle|start|stop|fkey|jog. If omitted, "
                            "inferred from keyword (button/按钮, lamp/灯, slide, start/启动, ...).")
            .string("theme", "skin only: preferred compatibleThemes (ranks, does not drop role hits)")
            .string("style_family", "skin only: preferred styleFamily (ranks, does not drop role hits)")
            .boolean("import", "skin only: when true with types[], copy builtin PNGs into project resources/skins/")
            .string("hmi_root", "HMI root path (PLC_0/HMI or HMI_0) when the project has multiple HMI devices")
            .string("locale", "look/skin catalog language: zh or en (also zh-CN / en-US). Default follows IDE "
                              "LANGUAGE. zh loads *.zh.json (en used only to widen keyword search); en loads "
                              "*.en.json only.")
            .build());
    // The schema requires path alone; that one of the four query fields must come with it is said
    // in the text, since a required list cannot express a choice. The eds_key in a match is the
    // handle for the next step: Write add_element uses it to add a device, EipUnloadEds to remove
    // the library entry.
    schemas.append(S(ToolNames::ListEipEds,
                     "Discover EDS entries in the application EtherNetIP_EDS library (not bus Read content). Requires "
                     "path=PLC_x/plugins/EthernetIP_Master plus catalog_name/catalog_names[] (lists every version of "
                     "that product; preferred) or keyword/keywords[] (short index). Empty queries are rejected — never "
                     "dump the full library. Use eds_key or catalog_name+version from matches for Write add_element or "
                     "EipUnloadEds." REPLY_LANGUAGE)
                       .string("path", eipMasterPath, true)
                       .string("catalog_name", "Exact product Catalog name; returns all versions (preferred over keyword)")
                       .array("catalog_names", S::typed("string"), "Batch Catalog names")
                       .string("keyword", "Fuzzy filter over catalog/vendor/product/version")
                       .array("keywords", S::typed("string"), "Batch fuzzy keywords")
                       .build());
    // Answers questions about a product, while ListEipEds delivers the keys for adding a station.
    // The last sentence of the text keeps the two apart; without it both would seem to fit a
    // request that names an EDS product. The chunk_id of a match goes to ReadEipEds.
    schemas.append(S(ToolNames::SearchEipEds,
                     "Search the local EDS knowledge index (eip_eds.db) for product/connection facts (catalog, "
                     "assemblies, default Size/RPI summaries). Top-K only — never dumps the library. Use for Q&A about "
                     "an EDS product. For adding a station use ListEipEds + Write, not this tool." REPLY_LANGUAGE)
                       .string("query", "Search query (required), e.g. VI_RE Exclusive Owner", true)
                       .integer("limit", maxResults)
                       .build());
    // chunk_id is required because there is no other way to name a chunk here. An id from
    // SearchManual fits as well, provided that match has source=eip_eds; ids of manual chunks
    // belong to ReadManual.
    schemas.append(S(ToolNames::ReadEipEds,
                     "Read a full EDS knowledge chunk by chunk_id from SearchEipEds. For bus configuration still use "
                     "ListEipEds + detail Read + Write.")
                       .string("chunk_id", "chunk_id from SearchEipEds matches (required)", true)
                       .build());
    // Both parameters are optional because either form is enough. A bare name such as TON serves
    // for library blocks, while a project block may be given by its full path.
    schemas.append(S(ToolNames::LookupBlockPins,
                     "Exact pin lookup for stdlib FB/FC/FUN and project FB/FC. Returns pins (name/dir/type), "
                     "call_template, and stdlib usage notes in comment. Use before every FB/FC/instruction CALL — never "
                     "guess pins. Use name for one block or names[] for batch (e.g. [\"RS\",\"R_TRIG\",\"TON\"]). "
                     "Project blocks may use full path (PLC_0/FB/MyBlock).")
                       .string("name", "Single block name or project path (e.g. RS, TON, PLC_0/FB/FB_CylinderCtrl)")
                       .array("names", S::typed("string"), "Batch lookup: multiple block names or paths in one call")
                       .build());
    schemas.append(
        S(ToolNames::Read,
          "Read file content at a project path, or a read-only external text file with a file: prefix. SVG files are "
          "XML text and may be Read. Do not Read raster images or other binary file: paths. If this request already "
          "has image_url for that path, do not load it again. Folder raster images that are only listed as file: "
          "paths: ViewAttachImage(paths=[...]) (1 to 4). Optional offset/limit/end_line (1-based) select a line range "
          "for text files only. HMI screens and EIP masters (PLC_x/plugins/EthernetIP_Master) default to a one-shot "
          "index (offset/limit ignored); pass ids for full objects. Returns a short path-specific hint; longer syntax "
          "lives in the matched Skill.")
            .string("path", "Path to read (required)", true)
            .integer("offset", "Start line (1-based, default 1). Text files only; ignored for HMI/EIP index reads.")
            .integer("limit", "Number of lines to read (text files). Ignored for HMI/EIP index reads.")
            .integer("end_line", "End line (1-based, alternative to limit). Text files only.")
            .array("ids", S::typed("string"),
                   "HMI screen: widget ids for full props/bindings/actions. EIP master: device element_ids for full "
                   "connections/data_set/io_mapping. Omit for the one-shot index.")
            .build());
    // The schema requires path alone, although a backup has to be chosen as well: by
    // user_backup_id or, when that is absent, by user_turn. RestoreProjectBackup takes the same
    // two selectors but replaces the whole project, hence the stress on a single file. The two
    // also differ in kind: this one is ToolKind::Read and stays on offer in read-only turns, the
    // other is withheld.
    schemas.append(
        S(ToolNames::ReadBackup,
          "SINGLE-FILE only: read ONE historical file from a session backup (same Frame path as Read; ST or LD "
          "Main/FB/FC). Returns the full file (no offset/limit). ST body comes from .prj.data; LD body comes from "
          ".ai_ld.json sidecar (same JSON shape as Read, for Write). Workflow: ReadBackup + Read, then Write (LD) or "
          "StrReplace (ST). Do NOT use this for whole-project rollback — that is RestoreProjectBackup only. Provide "
          "user_backup_id (preferred, see [User request history] Turn lines) or user_turn (matches Turn numbers in "
          "injected history when user_backup_id absent).")
            .string("path", "Same path as Read (required), e.g. PLC_0/FB/MyFb", true)
            .string("user_backup_id", backupId)
            .integer("user_turn", "1-based Turn number from [User request history] (fallback when user_backup_id absent)")
            .build());
    // The two switches have opposite defaults, stated only in their texts: leaving out regex gives
    // a plain text search, leaving out case_insensitive ignores case. A search that respects case
    // therefore needs an explicit false.
    schemas.append(S(ToolNames::Grep, "Search for text under a path prefix or the entire workspace.")
                       .string("pattern", "Search pattern (required)", true)
                       .string("path", "Path prefix to search (empty = entire workspace)")
                       .boolean("regex", "Use regex (default false)")
                       .boolean("case_insensitive", "Case insensitive (default true)")
                       .build());
    // One query covers the manual, the device list and the EDS index, so the matches come mixed.
    // The source field of a match decides the next call: eip_eds leads to ReadEipEds with the
    // chunk_id, manual leads to ReadManual. The name of that field and its values are part of the
    // contract, since the model picks the reader by them.
    schemas.append(
        S(ToolNames::SearchManual,
          "Search ide_manual.db (software/hardware manual + devices_list), Devicelist.xml (creatable PLC/HMI station "
          "models: type=PLC|HMI, same as the New Device dialog), then eip_eds.db for EtherNet/IP EDS product/connection "
          "knowledge. For supported PLC/HMI models query catalog names or keywords like PLC/CPU/HMI/型号 — not \"how to "
          "create a station\". Each match has source=manual|eip_eds; use ReadManual for manual/Devicelist, "
          "ReadEipEds(chunk_id) for EDS.")
            .string("query", "Search query (required). For creatable PLC models prefer catalog/family or PLC/CPU/型号.",
                    true)
            .integer("limit", maxResults)
            .string("locale", "Optional locale: zh-CN or en-US")
            .build());
    // citation and chunk_id are alternatives, so neither is marked as required and the schema also
    // admits a call without both.
    schemas.append(S(ToolNames::ReadManual, "Read a full IDE manual chunk by citation or chunk_id from SearchManual.")
                       .string("citation", "Manual citation from SearchManual")
                       .string("chunk_id", "Manual chunk_id from SearchManual")
                       .build());
    return schemas;
}

// Returns the four schemas for content the user attached and for rendered HMI screens. The path
// usually starts at ListAttachFolder and then splits by file type: ViewAttachImage for raster
// images, Read for SVG, SearchAttachDoc followed by Read for longer text. The descriptions repeat
// this split from each side, so a change to one file type has to be carried through all of them
// and through Read.
QJsonArray attachmentSchemas()
{
    QJsonArray schemas;
    // Lists one level per call, so a subfolder needs a call of its own. offset counts entries, not
    // pages: with the default limit of 50 the second page starts at offset=50. The folder: prefix
    // belongs to this tool, while the file: paths it lists are what the reading tools take.
    schemas.append(
        S(ToolNames::ListAttachFolder,
          "List one level of a folder the user attached (folder: reference): files and subfolders with size, modified "
          "time, visual=true for raster images, and format=svg for SVG files. No file pixels or text bodies. Page with "
          "offset/limit (default 50, max 200). Then ViewAttachImage for raster images, Read for SVG XML, or "
          "SearchAttachDoc then Read for other text. Never Read a folder: path.")
            .string("path", "Folder reference from the user's message, e.g. folder:E:/docs (required)", true)
            .integer("limit", "Maximum entries for this level (default 50)")
            .integer("offset", "Paging start for this level (default 0)")
            .string("kind", "Entry filter: file, folder or all (default all)")
            .build());
    // The picture arrives as image content of the next request and not in the tool result; the
    // text says that the JSON has no pixels so that the model does not look for them there. paths
    // and path are alternatives, so no parameter carries the required flag. Write relies on this
    // tool: a photo copied into the HMI resources with from has to be loaded here first.
    schemas.append(
        S(ToolNames::ViewAttachImage,
          "Load 1 to 4 raster image file: paths (png/jpg/webp/bmp/gif) from this turn's attached folder (or declared "
          "attachments) so they appear as image content in the next model request. Do not call for SVG; SVG is XML "
          "text — Read it. Use when ListAttachFolder listed visual=true and those paths are not already image content. "
          "Do not call for paths annotated as already visible. Tool JSON has no pixels.")
            .array("paths", S::typed("string"), "Image file: paths from ListAttachFolder (1 to 4)")
            .string("path", "Single image file: path (alternative to paths)")
            .withoutRequired()
            .build());
    // Three ways to choose the screens are valid: screen_id, screen_ids, or neither, which falls
    // back to startupScreenId. Hence no parameter is marked as required, not even hmi_root, which
    // is needed only when there are several HMIs. By the stated clamp a max_side of 4000 comes
    // down to 2048 and one of 100 goes up to 320. A still image says nothing about bindings or
    // live values, so the text points to ReadLints and Command for those.
    schemas.append(
        S(ToolNames::CaptureHmiScreen,
          "Off-screen render 1 to 4 HMI screens from in-memory documents. The next request receives the raster. You "
          "decide whether to call it and what to do afterward. The image can show overlap, overflow, spacing, "
          "alignment, touch height, contrast, look regions, and noisy normal-state colors. It cannot judge bindings, "
          "lint, or live tag/lamp behavior (use ReadLints or Command hmi_snapshot). Does not open/switch the editor "
          "page, does not start palisade, and does not grab the desktop. Tool JSON has no pixels.")
            .string("hmi_root", "PLC_x/HMI or standalone HMI device name (required when multiple HMIs exist)")
            .string("screen_id", "Single screenId to capture (alternative to screen_ids)")
            .array("screen_ids", S::typed("string"),
                   "Up to 4 screenIds. If both screen_id and screen_ids omitted, uses startupScreenId.")
            .integer("max_side", "Long-edge pixel cap (default 1280, clamp 320–2048)")
            .withoutRequired()
            .build());
    // The start_line of a hit is meant to go into the offset of Read, which is how the model gets
    // from a match to the passage without loading the whole file. query and path are both required
    // because the search runs inside one file; Grep is the tool for project text and is kept away
    // from file: paths.
    schemas.append(
        S(ToolNames::SearchAttachDoc,
          "Search inside one user-attached external file (file: path) by keyword and semantic similarity, so a "
          "natural-language question works even when the document uses different wording. Use this first when the "
          "attachment is large, stubbed, or truncated — then Read(path, offset=start_line, limit=…) on the best hits. "
          "Never Grep external file: paths; never SearchAttachDoc on a folder: path or a raster image file: path (use "
          "ViewAttachImage for photos). SVG is XML text and may be searched or Read.")
            .string("query", "Search query (required)", true)
            .string("path", "Attachment file reference, e.g. file:E:/docs/a.pdf (required)", true)
            .integer("limit", "Maximum matches (default 8, max 20)")
            .build());
    return schemas;
}

// Returns a single object and not an array, so builtinToolSchemas() appends it directly. Task is
// listed as ToolKind::Read and stays on offer in read-only turns; that holds good only as long as
// the sub-agents themselves change nothing. subagent_type is a real enum in the schema, whereas
// its default, explore, is stated only in the text and has to be applied by the code that starts
// the sub-agent.
QJsonObject taskSchema()
{
    return S(ToolNames::Task,
             "Launch a read-only sub-agent for broad exploration or multi-step research. Returns summary JSON for the "
             "parent agent. Use before editing when locate/read scope is large.")
        .string("description", "Short title (3-5 words)", true)
        .string("prompt", "Full task instructions for the sub-agent", true)
        .stringEnum("subagent_type", {"explore", "generalPurpose", "manual-help", "hardware"},
                    "explore (default), generalPurpose, manual-help, or hardware — all read-only")
        .boolean("readonly", "Must stay true; sub-agents cannot mutate")
        .build();
}

// strict has an effect only together with build=true. With one warning and no error, the default
// call reports ok=true, while build=true with strict=true makes the same warning a failure. The
// kind of this tool is ToolKind::Lint, so isWriteTool() is false for it and read-only turns keep
// it. An empty path widens the call to the entire workspace.
QJsonObject readLintsSchema()
{
    return S(ToolNames::ReadLints,
             "Read diagnostics for a path or the entire workspace. ok=false only for error severity; warnings are "
             "informational (strict with build=true makes them fail).")
        .string("path", "Project path, or empty for the entire workspace")
        .boolean("build", "Refresh diagnostics first (default false)")
        .boolean("strict", "Release gate: with build=true, treat warnings as errors (default false)")
        .build();
}

// Returns the eight schemas whose names toolKindTable() lists as ToolKind::Write. In read-only
// mode availableTools() drops exactly this group from the built-in tools, leaving 25 of 33. A tool
// added here also needs its name in that table, because isWriteTool() returns false for a name it
// does not find and the tool would then be offered in read-only turns.
QJsonArray editingSchemas()
{
    QJsonArray schemas;
    // content takes an object or a string because the same tool writes program text and structured
    // data. The Right and Wrong pair in its text is there against double encoding: an object
    // wrapped in quotes arrives as one long string and not as fields. content is not marked as
    // required, since from can supply the body of a resource file; the two exclude each other,
    // which the schema cannot express.
    schemas.append(
        S(ToolNames::Write,
          "Overwrite content at path. Creates the path if it does not exist. Text bodies: content is a string. "
          "Structured data: content must be a JSON object inside arguments, flat output. Do not wrap that object in a "
          "string, and do not add backslash escapes. A compact single line is enough. HMI resources: Write "
          "{HmiRoot}/resources/<file>.svg with SVG text, or {HmiRoot}/resources/<file>.png with from=file: after "
          "ViewAttachImage. Delete and Rename that file path. Widget props.src is resources/<file>.")
            .string("path", "Path to write (required)", true)
            .objectOrString("content",
                            "Body to write. Structured JSON (HMI/hardware/Modbus/LD/user vars): a JSON object in "
                            "arguments — Right: content:{...}. Wrong: content:\"{...}\" (string of JSON). ST/FB/FC "
                            "program text: a string. SVG resource: SVG text. Compact one line is fine.")
            .string("from", "HMI resource file only: attached file: path to copy into {HmiRoot}/resources/<file>. "
                            "Photos require ViewAttachImage first. Do not pass content together with from.")
            .build());
    // The merging counterpart of Write: what is left out stays. If a screen holds lamp1, lamp2 and
    // gauge1, an elements array with lamp2 alone changes that widget and keeps the other two,
    // whereas Write with the same content would replace the full page. Leaving a widget out
    // therefore never deletes it, and removal needs an explicit id list. Unlike in Write, content
    // is required and must be an object.
    schemas.append(
        S(ToolNames::Upsert,
          "Incrementally merge collection entries at path by id/key (does not remove omitted items). HMI screens: merge "
          "elements[] by widget id (one widget or a batch); omit to keep others; delete only with content.delete / "
          "delete_elements id array. HMI manager leaves: tags, scripts, locales, tasks, alarms, recipes, trends, "
          "connections, users. HMI users: secretKind is pin/password; omitted pin/pinHash keeps the stored credential "
          "and type. Locales merge strings by key (and language texts within a key). Does not auto-create missing "
          "paths. Write still means full-page/full-leaf replace.")
            .string("path", "Collection leaf path (required)", true)
            .object("content",
                    "Partial JSON object to merge in arguments. Screens: content:{elements:[{id,type,x,y,w,h,...}]} or "
                    "content:{delete:[id]}. Leaves: content:{tags:[...]} or content:{strings:{...}}. Wrong: "
                    "content:\"{...}\" (string of JSON).",
                    true)
            .build());
    // One schema serves three ways of editing: old_string and new_string for ST text, network for
    // LD, and the upsert, delete and rename arrays for user variable tabs. A flat schema cannot
    // tie parameters to a way, so only path is required and each text names where its parameter
    // applies. In ST an old_string that occurs more than once needs line or replace_all, but not
    // both. For example, a span of five characters found three times is too short for replace_all,
    // which asks for at least eight; it takes a longer span or line.
    schemas.append(
        S(ToolNames::StrReplace,
          "Replace content at path. ST program body and GLOBAL UserEnumForm/UserStructForm typedef: omit line; "
          "old_string must uniquely match one span, or pass replace_all=true to replace every identical span "
          "(old_string length >= 8). User variable tab (PLC_x/User variable/<Tab>): use top-level upsert/delete/rename "
          "arrays; do not pass old_string/new_string/line/network/replace_all. LD: use network=. Empty output bindings "
          "(pin => with no variable) are auto-stripped on ST/LD write. On ST failure: if old_string_not_found and body "
          "fits size limits, response embeds full body — do NOT Read again; retry from that content. If "
          "old_string_not_found and body is too large, content_omitted=true (no source) — Read(path) or Write. Other "
          "ST failures: full body if small, else a window / match_lines — retry from that content without Read. Prior "
          "StrReplace results are elided from later requests. Follow Skill playbook + Read short hints.")
            .string("path", "Path (required)", true)
            .integer("line", "ST program / GLOBAL typedef optional fallback: 1-based span start when old_string is not "
                             "unique. Do NOT use for User variable tabs (name-merge, ignore line). Cannot combine with "
                             "replace_all.")
            .boolean("replace_all", "ST program: when true, replace every identical old_string match (requires "
                                    "old_string length >= 8). Use for mechanical multi-site fixes; do not combine with "
                                    "line=. Default false.")
            .string("network", "LD: network name from Read (e.g. Network_1); required for logic_st edits")
            .string("note", "LD: optional network comment (IDE Note) for the network given by network=; empty string "
                            "clears the note")
            .string("variables_st", "VAR section for FB/FC instance declarations. REQUIRED when calling an FB in LD "
                                    "network — put 'VAR FanCtrl_1 : FanCtrl; END_VAR' here, NOT inside new_string. The "
                                    "network logic_st must contain only statements, not VAR blocks.")
            .string("old_string", "ST program / GLOBAL typedef: contiguous span to replace (unique unless "
                                  "replace_all=true). Do not use for User variable tabs.")
            .string("new_string", "Replacement text (required except for User variable tabs).")
            .array("upsert", S::stringFields({"name", "type", "comment", "init"}, {"name", "type"}),
                   "User variable tab only: rows to add or update by name. Omit at; the IDE allocates addresses.")
            .array("delete", S::typed("string"), "User variable tab only: variable names to delete.")
            .array("rename", S::stringFields({"from", "to"}, {"from", "to"}),
                   "User variable tab only: rename variables while preserving type, address, init, and comment.")
            .build());
    // Works on a whole path. A single variable is removed through the delete array of StrReplace
    // and a single widget through content.delete of Upsert, so those parents stay in place.
    schemas.append(S(ToolNames::Delete, "Delete the file at path.")
                       .string("path", "Path to delete (required)", true)
                       .build());
    // new_name is a leaf, so an item cannot be moved: PLC_0/FB/Old with new_name=New becomes
    // PLC_0/FB/New. Call sites in LD are updated along with the rename, while callers in ST can be
    // reported as st_pending and still hold the old name. That is why the text puts a question to
    // the user between the rename and the edits of those callers.
    schemas.append(
        S(ToolNames::Rename,
          "Rename a module or tab by path (leaf name only). Whitelist: PLC_x/FB/<Name>, PLC_x/FC/<Name>, "
          "GLOBAL/UserStructForm/<Type>, GLOBAL/UserEnumForm/<Type>, PLC_x/User variable/<Tab>, or "
          "{HmiRoot}/resources/<file>. Renaming a resource also updates widget props.src / imageOff / imageOn. Updates "
          "IDE paths and LD call-site paths. Returns affected_files (ld_updated / st_pending). When "
          "requires_user_confirm=true: list affected files to the user and call ask_user before any Write/StrReplace on "
          "callers. Do NOT use Write/StrReplace to rename modules or tabs. Locked PLAN task_fb names are forbidden. To "
          "rename a single user variable identifier inside a tab, use StrReplace rename=[{from,to}] — not Rename.")
            .string("path", "Canonical path to rename (required)", true)
            .string("new_name", "New leaf name only (ASCII identifier; not a full path)", true)
            .build());
    // No parameter is marked as required because either selector will do; user_turn counts only
    // when user_backup_id is absent. The snapshot is taken before the turn, so user_turn=3 brings
    // back the project as turn 2 left it, without the changes of turn 3. The chat history is kept,
    // so it can go on describing edits that the restored project no longer contains.
    schemas.append(
        S(ToolNames::RestoreProjectBackup,
          "WHOLE-PROJECT only: restore the entire project to a .prj.data snapshot taken before a given user turn. "
          "Destructive; requires confirmation. Do NOT use for single-file or line-span revert — that is ReadBackup (+ "
          "Read + StrReplace) only. Provide user_backup_id (preferred) or user_turn. Does not delete later chat history.")
            .string("user_backup_id", backupId)
            .integer("user_turn", "1-based user turn number to restore to (used when user_backup_id absent)")
            .build());
    // path names the EIP master although the file goes into the application library and the bus
    // stays as it is. Getting a device onto the bus takes two steps: import here, then Write
    // add_element with the returned eds_key. toolKindTable() lists the tool as ToolKind::Write,
    // and read-only turns go by that table and not by the wording of the description, so it is
    // withheld there.
    schemas.append(
        S(ToolNames::EipImportEds,
          "Import one local .eds into the application EtherNetIP_EDS library (same as IDE Import EDS). path must be the "
          "EIP master logical path PLC_x/plugins/EthernetIP_Master. eds_path is an absolute .eds path or file:… from "
          "ListAttachFolder. Returns eds_key for later Write. Does not add a bus device — use Write add_element after "
          "ListEipEds or with returned eds_key. Tessor / Third Party vendors are blocked. Not a Write op." REPLY_LANGUAGE)
            .string("path", eipMasterPath, true)
            .string("eds_path", "Absolute .eds path or file: attachment path (required; single file only)", true)
            .build());
    // Works by eds_key and not by file, since it acts on the library entry. Devices that use the
    // entry are not removed with it but show as missing, so the key can matter to stations already
    // on the bus. As with EipImportEds, the kind in toolKindTable() decides that read-only turns
    // leave the tool out.
    schemas.append(
        S(ToolNames::EipUnloadEds,
          "Unload one imported EDS from the application library by eds_key (from ListEipEds, EipImportEds, or a device "
          "Read; source=imported). Official Tessor entries are protected. If bus devices still reference the EDS they "
          "remain but show missing. Not a Write op." REPLY_LANGUAGE)
            .string("path", eipMasterPath, true)
            .string("eds_key", "eds_key from ListEipEds / EipImportEds / device detail Read (source=imported)", true)
            .build());
    return schemas;
}

// Returns one schema that covers twelve actions. Only action is required; what else an action
// needs is named in the text of each parameter, often with the action in brackets, so a new action
// means going through those texts too. toolKindTable() lists Command as ToolKind::Read, so
// read-only turns offer it with its full list of actions.
QJsonObject commandSchema()
{
    return S(ToolNames::Command,
             "Run non-file IDE operations (module listing, user-type lock) and read-only runtime diagnosis (environment, "
             "Main/FB/FC call paths, debug snapshots, breakpoint and force proposals), and HMI simulation diagnosis "
             "(hmi_runtime_env / hmi_snapshot / hmi_interact against palisade --sim). PLC simulation/online connect is "
             "user hand-operated via ask_user(offer_runtime_connect). HMI simulation start is "
             "ask_user(offer_hmi_simulate). For project code use Read/Write/ReadLints. Do not request screenshots.")
        .string("action",
                "list_modules | set_user_type_lock | set_user_var_lock | debug_runtime_env | debug_list_call_paths | "
                "debug_snapshot | propose_breakpoint | propose_force | submit_diagnosis_report | hmi_runtime_env | "
                "hmi_snapshot | hmi_interact",
                true)
        .string("plc_name", "PLC name. Required for debug_list_call_paths, debug_snapshot, and propose_*. Optional for "
                            "debug_runtime_env when the project has no PLC or the target is standalone HMI (returns "
                            "idle).")
        .string("path", "list_modules: optional module path prefix. set_user_type_lock: required typedef path "
                        "(GLOBAL/UserEnumForm|UserStructForm/<TypeName>). set_user_var_lock: required user-var tab path "
                        "(PLC_x/User variable/<TabName>)")
        .boolean("locked", "set_user_type_lock / set_user_var_lock: true to lock (block edit/rename/delete), false to "
                           "unlock")
        .string("module_path", "FB/FC definition path, or the main program (Main or PLC_x/Main). Omit in debug_snapshot "
                               "to use the current breakpoint hit (debug_list_call_paths, debug_snapshot)")
        .string("call_path", "Instance call chain exactly as shown in VarMonitor, e.g. \"Main > AxisCtrl > LimitFB\". "
                             "Required when a module has several monitored instances (debug_snapshot)")
        .array("include_vars", S::typed("string"), "Optional variable name filter (debug_snapshot)")
        .string("mode", "debug_snapshot: current_hit (default) | monitor_only. propose_breakpoint / propose_force: "
                        "propose (default) | apply")
        .array("items", S::typed("object"),
               "propose_breakpoint: up to 3 objects {module_path, call_path?, line, line_coordinate?, condition?, "
               "rationale?, expect_on_hit?}. ST Read lines are merged (PROGRAM/VAR + body); IDE breakpoints use Program "
               "Edit (body) lines. Prefer line_coordinate=merged with the Read content line; the tool returns line as "
               "the IDE body line. propose_force: objects {name, type?, address?, from_value?, to_value, module_path?, "
               "call_path?}")
        .string("purpose", "Which hypothesis the force experiment falsifies (required by propose_force)")
        .string("hypothesis_id", "Optional hypothesis id echoed back in the experiment (propose_force)")
        .array("observe", S::typed("string"), "Variables to watch while the experiment runs (propose_force)")
        .string("expect_pass", "What a requirement-conforming run should show (propose_force)")
        .string("expect_fail", "What would confirm the hypothesis instead (propose_force)")
        .string("confirm_token", "User confirmation obtained through ask_user; required before propose_force apply")
        .object("report", "Diagnosis report JSON for submit_diagnosis_report (version/intent/verdict/…). Never print "
                          "this JSON in the user-visible reply; store it only via this action.")
        .string("hmi_root", "HMI root for hmi_* actions: PLC_x/HMI or standalone HMI_x")
        .string("element_id", "Widget id for hmi_interact click/press/release")
        .string("screen_id", "Screen id for hmi_interact (goto or click) and optional hmi_snapshot page")
        .string("event", "hmi_interact: click | press | release | goto. Direct tag write is forbidden.")
        .array("include_tags", S::typed("string"), "Optional tag id filter for hmi_snapshot")
        .build();
}

// Returns the schema of one element of the steps array in DeclareSubPlanSteps. It is written out
// with Qt's JSON types because an element mixes strings with a boolean and gives each field its
// own description. The property names are what the model sends back, so they have to match what
// the handler of that tool reads.
QJsonObject subPlanStepItem()
{
    // The type is a plain ASCII keyword, so QLatin1String is enough. The description goes through
    // S::translated() because it is set here by hand and not by a builder call; it can also hold
    // characters beyond Latin-1, such as the dash in 1–3, whose UTF-8 bytes QLatin1String would
    // garble.
    auto field = [](const char *type, const char *description) {
        return QJsonObject{{QStringLiteral("type"), QLatin1String(type)},
                           {QStringLiteral("description"), S::translated(description)}};
    };
    // QJsonObject keeps its keys sorted, so the order of the entries here does not show in the
    // output. reused is the field the others hang on: true means that the block exists, Write is
    // skipped and comment may be missing. title is read only when comment is empty.
    const QJsonObject properties{
        {QStringLiteral("target"), field("string", "Work target (e.g. FB path); completed via plan_substep_advance")},
        {QStringLiteral("comment"),
         field("string", "Required for non-reused items: 1–3 sentences of this FB's responsibility (what it owns / does "
                         "not). Injected into the current sub-step prompt and written to module on Write.")},
        {QStringLiteral("kind"), field("string", "Optional label (common/subfb/taskfb/module/tab)")},
        {QStringLiteral("title"), field("string", "Deprecated; prefer comment. Used only if comment is empty.")},
        {QStringLiteral("reused"),
         field("boolean", "true = module already exists in the project (Glob/ListCatalog hit): skip Write, CALL by "
                          "name; comment optional. NOT for design-shared / reusable-by-design blocks that still need "
                          "creating.")}};
    // Only target is listed, although an item that is not reused must bring a comment: a plain
    // required list cannot depend on the value of reused. An item with just a target thus
    // satisfies the schema but not the rule, which stands in the texts of comment and of the tool.
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), properties},
                       {QStringLiteral("required"), QJsonArray{QStringLiteral("target")}}};
}

// Returns the six schemas for tool lookup, questions to the user and moving through a plan.
// FindTool is in toolKindTable() as ToolKind::Read; the other five are not in the table, get the
// value 0 there and so remain on offer in read-only turns. The plan tools form a sequence:
// DeclareSubPlanSteps sets up the queue, PlanSubstepAdvance moves forward in it, PlanSubstepReopen
// moves back, and PlanAdvance closes the step as a whole.
QJsonArray interactionAndPlanSchemas()
{
    QJsonArray schemas;
    // Serves to look up parameters before a call. The text states that nothing is executed because
    // a lookup result could otherwise be mistaken for the result of the tool itself.
    schemas.append(S(ToolNames::FindTool,
                     "Look up a tool's description and parameters by name. Does NOT execute the tool — call the tool "
                     "directly in tool_calls instead (e.g. ListCatalog, Read).")
                       .string("name", "Tool name (exact match)", true)
                       .build());
    // The parameters beyond question form two sets: offer_runtime_connect goes with plc_name and
    // modes, offer_hmi_simulate with hmi_root. hmi_root is needed only with its switch, so it is
    // not marked as required. The description of Command refers to both switches by name, and
    // renaming one here would leave that text pointing at nothing.
    schemas.append(S(ToolNames::AskUser, "Ask the user one question and wait for their reply string as the tool result.")
                       .string("question", "Question text shown to the user", true)
                       .boolean("offer_runtime_connect", "When true, show runtime action buttons in chat.")
                       .string("plc_name", "Runtime target name when offer_runtime_connect is true.")
                       .array("modes", S::typed("string"), "Optional runtime button mode ids.")
                       .boolean("offer_hmi_simulate", "When true, show a start-simulation button. Requires hmi_root.")
                       .string("hmi_root", "Root path when offer_hmi_simulate is true.")
                       .build());
    // Closes the whole step, while PlanSubstepAdvance closes one item within it. Calls of the same
    // turn are issued before their results are known, so advancing next to a Write would declare
    // the step complete without knowing whether the Write succeeded.
    schemas.append(S(ToolNames::PlanAdvance,
                     "Declare the current PLAN step complete and advance to the next step. Only available during PLAN "
                     "orchestration. PlanSequentialGate must pass. Do NOT call in the same turn as "
                     "Write/StrReplace/Delete.")
                       .string("summary", oneLineSummary)
                       .build());
    // Has its fixed place after the read-only discovery and before the first Write. The order of
    // steps carries meaning, since the items are worked through one by one: a valve block that the
    // TaskFB calls has to stand before it. The last argument marks the array as required, and the
    // rule on comment is repeated in its text because the item schema cannot enforce it.
    schemas.append(S(ToolNames::DeclareSubPlanSteps,
                     "Declare the in-step sub-plan queue for the current PLAN step. Call ONLY after read-only Discover, "
                     "before any Write. Each item is one delivery target (e.g. one FB path) with a responsibility "
                     "comment; implement them one by one. Non-reused items MUST include comment (1–3 sentences). The "
                     "queue is persisted to the current step by the AgentLoop; Write writes comment to the module.")
                       .array("steps", subPlanStepItem(),
                              "Ordered sub-step items; dependency order; TaskFB last. Each non-reused item must include "
                              "comment.",
                              true)
                       .build());
    // An FB or FC counts as finished after a successful edit with lint_clean=true, or after a
    // successful ReadLints with build=true that follows the latest edit; an earlier one proves
    // nothing about text changed since. ReadLints alone leaves the cursor where it is. In a queue
    // of three, completing the third item exhausts the queue and the PLAN step advances by itself,
    // so a PlanAdvance after it is optional.
    schemas.append(S(ToolNames::PlanSubstepAdvance,
                     "Explicitly complete the CURRENT in-step sub-plan item and advance the sub-step cursor. Mutate with "
                     "lint_clean=true is enough to advance; ReadLints only verifies — it does NOT advance. For FB/FC "
                     "targets: require successful Write/StrReplace on target with lint_clean=true, or a successful "
                     "ReadLints(build=true, path=target) after the latest mutate. Do NOT call in the same turn as "
                     "Write/StrReplace/Delete. When the queue is exhausted, the system auto-advances the PLAN step "
                     "(explicit plan_advance is optional).")
                       .string("summary", oneLineSummary)
                       .build());
    // With items 1 to 3 Done and the cursor on 4, reopening item 2 sets 2 and 3 back to Pending
    // and puts the cursor on 2, while item 1 stays Done. Item 3 is reset too because the queue is
    // in dependency order and later blocks may call the reopened one. The current item cannot be
    // the target, as it has to lie before the cursor.
    schemas.append(S(ToolNames::PlanSubstepReopen,
                     "Reopen a previously Done in-step sub-plan target: move the cursor back to that item, set it and "
                     "all later Done items back to Pending. Use when a finished FB must be revised. Do NOT call in the "
                     "same turn as Write/StrReplace/Delete.")
                       .string("target", "Sub-step path to reopen (must be Done and before the current cursor)", true)
                       .build());
    return schemas;
}

// Adds the elements one by one because QJsonArray::append() would turn a whole array into a single
// value and nest it: one schema plus a group of two would give two elements, the second an array,
// and not three. functionName() finds no name in such a nested array. An empty source leaves the
// target unchanged.
void append(QJsonArray &to, const QJsonArray &from)
{
    for (const QJsonValue &value : from)
        to.append(value);
}

} // namespace

// Joins the groups in the order in which they are sent: 12 for reading and catalogues, 4 for
// attachments and screens, Task, ReadLints, 8 for editing, Command, and 6 for interaction and
// plans, 33 in all. A tool added to a group changes the count that the header states. The
// read-only mode plays no part here, so callers get the full set; availableTools() does the
// filtering.
QJsonArray ToolRegistry::builtinToolSchemas() const
{
    QJsonArray schemas = readingAndCatalogueSchemas();
    append(schemas, attachmentSchemas());
    // taskSchema(), readLintsSchema() and commandSchema() return one object each, so the member
    // function of QJsonArray is right for them; the groups need the helper above.
    schemas.append(taskSchema());
    schemas.append(readLintsSchema());
    append(schemas, editingSchemas());
    schemas.append(commandSchema());
    append(schemas, interactionAndPlanSchemas());
    return schemas;
}
