/*
 * Returns fixed instruction texts for screens and for project content, looked up through Qt's
 * translation on each call. The functions share no state and can be called in any order. Several
 * texts state the same rule, such as the folder for each screen kind or the fields a new element
 * needs, so a changed rule has to be changed in each of them. The source text is also the
 * translation key: after any edit, even of one space, an old translation no longer matches and the
 * English text is returned.
 */
#pragma once

// The long guidance texts the HMI AI facade gives the assistant; each is one
// translatable text, %1 filled by the caller.

#include <QCoreApplication>

namespace HmiAiTexts {

// Explains merging into an existing screen, as against writeGuide, which covers a whole new one.
// In the merge it describes, an element at x 8, y 16 sent again with only x 24 ends at x 24, y 16.
// Lists behave differently: a bindings array that is present replaces the old one, so sending one
// of three bindings leaves one.
inline QString upsertGuide()
{
    // The pieces are joined by the compiler with nothing between them, and many break inside a
    // word, here "field" and "-level". Spaces at the joins therefore have to be kept when a line
    // is edited or wrapped anew. The text has no %1; calling arg() on it would only log a warning
    // and return it unchanged.
    return QCoreApplication::translate("HmiScreenEditor",
                                       "Upsert the document path (screens/templates/dialogs/<ScreenId>) merges by element id. Same id: field"
                                       "-level merge — only keys present in the payload change (type/x/y/w/h/z/description/groupId); omitted"
                                       " keys keep prior values. props/params shallow-merge by key (null removes a key). If bindings or acti"
                                       "ons is present, that array replaces the prior list (omit the key to keep; [] clears). A new id is ap"
                                       "pended (needs type and x/y/w/h/z). Layered widgets (panel under content, z-order) stay. Do not inven"
                                       "t a new id for an existing widget. Overlap does not delete others. content.elements may be one widge"
                                       "t or a batch. Omitted widgets stay. Delete only with content.delete (or delete_elements) as an id ar"
                                       "ray. Do not change width/height. Do not use StrReplace. The whole Upsert batch is atomic: on validat"
                                       "ion failure nothing is saved, and ids that existed only in the rejected payload are still new on ret"
                                       "ry. Fix lint by Upserting the listed element_id values only.");
}

// Explains writing a whole screen and sends later changes to Upsert. The caller has to fill %1,
// which appears more than once; a single arg() call replaces every occurrence.
inline QString writeGuide()
{
    // The dash in this text is not ASCII. translate reads its source as UTF-8, so the file must be
    // saved and compiled as UTF-8 or the character is garbled and the lookup misses.
    return QCoreApplication::translate("HmiScreenEditor",
                                       "Write a new or small screen as a JSON object (schemaVersion 1): screenId, kind=page|popup|template, "
                                       "optional templateScreenId (page only: template id, none, or omit for runtime default), width, height"
                                       ", background, elements[]. Copy width/height from Read; omit them to keep the current canvas. Prefer "
                                       "a short shell Write (elements may be empty), then Upsert widgets. Each element needs id, type, x,y,w"
                                       ",h,z, optional description/props/bindings/actions. Discover widget types and props with ListHmiCatal"
                                       "og(kind=component); use defaultProps plus common_props for props keys; bindable for bindings[].prop;"
                                       " actionEvents/actionCmds for actions (do not use hide/show/enable/disable even if listed). props.tex"
                                       "tKey must exist in %1/locales (LOC-001: Write warns, ReadLints/build fails). bindings: [{prop,var}] "
                                       "(array; a single {prop,var} object is also accepted). var may be a PLC variable, an existing Tag id,"
                                       " or a flattened PLC path such as Struct.Member, arr[0], or arr[0].Member (root must be declared in t"
                                       "he PLC variable table; dynamic indices and pointers are rejected). bindable_vars lists valid candida"
                                       "tes. Optional scripts[]: {event:onOpen|onClose, scriptId} referencing %1/scripts. cmd=script actions"
                                       " use scriptId, not inline source. Geometry is snapped to an 8px grid. After the page has widgets, or"
                                       " after a truncated Write, do not Write the full page again — Upsert one element or a batch by id. Wr"
                                       "ite/Upsert: pass content as a JSON object in arguments, not a string of JSON.");
}

// A short form of the size rule in writeGuide, which likewise lets width and height be omitted. It
// has no %1 to fill.
inline QString canvasHint()
{
    return QCoreApplication::translate("HmiScreenEditor",
                                       "Copy width/height from Read, or omit them. Add another page if content does not fit.");
}

// Covers an Upsert whose id is not on the screen. The fields it asks for are the same ones
// upsertGuide and writeGuide demand for a new element, so keep the three in step.
inline QString newElementHint()
{
    // The text ends in a space, so another sentence can be appended directly. Trimming it would
    // run the two together and also change the translation key.
    return QCoreApplication::translate("HmiScreenEditor",
                                       "The id is not on the current screen, so it is treated as a new element. Include type, x, y, w, h, an"
                                       "d z. The failed Upsert was not saved. ");
}

// Maps each kind to its folder. Note that popup goes to dialogs, not to a folder of its own name.
// With %1 filled as HMI the example path reads HMI/dialogs/AlarmPopup.
inline QString pathHint()
{
    // The value for %1 needs no slash at its end, as the text supplies one; HMI/ would give
    // HMI//screens.
    return QCoreApplication::translate("HmiScreenEditor",
                                       "page → %1/screens/<id>, template → %1/templates/<id>, popup → %1/dialogs/<id>. Example popup: Write "
                                       "%1/dialogs/AlarmPopup with kind=popup.");
}

// For a binding whose variable is not accepted. The path rule is the one in writeGuide: by it
// arr[0].Member is allowed, while arr[i] is not, because its index is dynamic.
inline QString bindingHint()
{
    return QCoreApplication::translate("HmiScreenEditor",
                                       "The write was rolled back; this screen is unchanged. Bindings may use PLC variables declared in the "
                                       "PLC variable table, including flattened members/elements such as Struct.Member, arr[0], or arr[0].Me"
                                       "mber. The path root must be a PLC variable; dynamic indices and pointers are not supported.");
}

// Explains the diagnostic codes after a rolled back write. LOC-001 is also described in
// writeGuide, so both texts must agree on when it only warns and when it fails.
inline QString validationHint()
{
    // %1 stands before both locales and trends and takes the same root in each. The opening
    // sentence also begins bindingHint, but each text is a separate key and is translated on its
    // own.
    return QCoreApplication::translate("HmiScreenEditor",
                                       "The write was rolled back; this screen is unchanged. elements_index lists the ids that exist now; id"
                                       "s that appeared only in this payload do not exist. Each diagnostic is CODE, message, and optional el"
                                       "ement_id. SCR-001 means JS subset forbids eval, loops, try, function, and similar. LOC-001 means pro"
                                       "ps.textKey / messageKey is missing from %1/locales (Write may warn; ReadLints/build fails). HEX-001 "
                                       "means a color prop is a malformed hex; use #RGB or #RRGGBB (theme tokens are preferred; 8-digit alph"
                                       "a hex is not allowed). TOK-002 means a color prop names an unknown theme token. CTR-001 compares tex"
                                       "t color with the nearest solid element below it in z-order (falling back to the screen background); "
                                       "change the text color or that element's background. SRC-003 means Trend needs props.trendId pointing"
                                       " at %1/trends with pens, or props.pens as VAR=token/hex,... using existing variables (prefer under p"
                                       "rops; pens string not a bare placeholder like PV/SP). Fix listed element_id values with Upsert; do n"
                                       "ot Write the full page. Or ReadLints on this screen path.");
}

// Covers the project content outside single screens: the lists, settings and locales. It keeps
// Write, which replaces a leaf, apart from Upsert, which merges by id or key. By its rules,
// writing one tag over a list of ten leaves one, while upserting it leaves the other nine in
// place.
inline QString contentWriteHint()
{
    // Braces and dollar signs pass through arg() unchanged; only a percent sign followed by digits
    // is a marker. Do not put a digit right after %1, since %10 would be read as marker 10. This
    // text is looked up under HmiManagerFrame, unlike the screen texts above, so its translation
    // belongs in that context.
    return QCoreApplication::translate("HmiManagerFrame",
                                       "Write {\"startupScreenId\":\"Home\",\"themeId\":\"default\"} and optional alarms[] / recipes[] / trends[] / "
                                       "nav / users[] / settings / runtime / tags[] / scripts[] / tasks[] / connections[] / locales. Do not "
                                       "replace screens[] here — Create/Write %1/screens/<id> for pages, %1/templates/<id> for templates, %1"
                                       "/dialogs/<id> for popups. Read %1 or %1/index for the list. Alarms: %1/alarms. Recipes: %1/recipes. "
                                       "Trends: %1/trends. Nav: %1/nav. Users: %1/users (login policy: %1/settings). Runtime: %1/runtime. Ta"
                                       "gs: %1/tags. Scripts: %1/scripts. Tasks: %1/tasks. Connections: %1/connections. Locales: %1/locales."
                                       " Each connections[] item needs id and driver from ListHmiCatalog(kind=driver, hmi_root=%1); use that"
                                       " spec's connection_skel (link, host/port or serialPort/baudRate, station). Each tags[] item must hav"
                                       "e id (name is accepted as an alias), e.g. {id:SineWave, type:REAL, init:0}. Soft tags omit connectio"
                                       "nId. Device tags also set connectionId plus address (or addrType/addrOffset) from ListHmiCatalog(kin"
                                       "d=addressSchema, types=[driver]); do not invent area prefixes. Tag id is letters, digits, and unders"
                                       "core only (Robot_State, not Robot.State). Tag qualityVar and alarm/recipe/trend/task variables may b"
                                       "e a PLC variable, a Tag id, or a flattened PLC path such as Struct.Member or arr[0] (the path root m"
                                       "ust be declared in the PLC variable table; static indices only). ListCatalog(keyword=Struct.Member) "
                                       "returns a plc_var_path match with hmi_type and address for bindable flattened paths; Read also retur"
                                       "ns catalog.bindable_vars. Each scripts[] item must have id and source (body is accepted as an alias)"
                                       ". Prefer description for the Scripts table (comment/name are accepted as aliases). Use hmi.read/hmi."
                                       "write; empty source returns empty_script, invalid source returns invalid_script. Each tasks[] item r"
                                       "eferences a scripts[] id via scriptId (legacy inline source is accepted). Do not embed new task scri"
                                       "pt source; put source in scripts[] then set scriptId. Each locales.strings value must be an object o"
                                       "f language codes to text, e.g. {Home.title:{en:Home, zh:Home}}; a bare string returns invalid_locale"
                                       ". languages[] lists codes (default en and zh; add more as needed). Leaf Writes replace that leaf's a"
                                       "rray/object. To add entries without wiping others, use Upsert on the same leaf paths (merge by id/ke"
                                       "y). Users accept {id,name,level,secretKind,pin}. secretKind is pin (default, 4-8 digits) or password"
                                       " (6-32 printable ASCII without spaces). Upsert without pin/pinHash keeps the existing credential and"
                                       " type; Write replaces users[] and clears omitted credentials. Send pin:\"\" to clear explicitly. Read "
                                       "returns hasPin, never pin or pinHash. pinHash in sha256$<saltHex>$<hash> form is also accepted for h"
                                       "ash-only users.");
}

// Repeats the locales part of contentWriteHint for a caller that deals with locales alone. Both
// give the same example, the same invalid_locale rule and the same default languages, so change
// them together.
inline QString localesHint()
{
    // Here %1 is filled with the same kind of root as in contentWriteHint, giving HMI/locales for
    // HMI.
    return QCoreApplication::translate("HmiManagerFrame",
                                       "Write %1/locales replaces the whole locales document. Prefer Upsert %1/locales with only new/changed"
                                       " strings; content object e.g. {strings:{Home.title:{en:Home, zh:Home}}}. Each strings value must be "
                                       "an object of language codes to text, not a bare string (invalid_locale). languages[] lists codes; de"
                                       "fault is en and zh, add more as needed.");
}

} // namespace HmiAiTexts
