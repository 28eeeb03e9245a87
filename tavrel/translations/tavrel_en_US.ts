<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>HmiCatalogDiscovery</name>
    <message>
        <source>No component matched. Omit keyword to list all types, then call again with types[].</source>
        <translation>No component matched. Omit keyword to list all types, then call again with types[].</translation>
    </message>
    <message>
        <source>Math helper (whitelist only).</source>
        <translation>Math helper (whitelist only).</translation>
    </message>
    <message>
        <source>Read-only context field.</source>
        <translation>Read-only context field.</translation>
    </message>
    <message>
        <source>Deprecated or not allowed (SCR-012/031).</source>
        <translation>Deprecated or not allowed (SCR-012/031).</translation>
    </message>
    <message>
        <source>Read-only context field snapshot.</source>
        <translation>Read-only context field snapshot.</translation>
    </message>
    <message>
        <source>No script API matched. Omit keyword for the full index, then types[] for signatures.</source>
        <translation>No script API matched. Omit keyword for the full index, then types[] for signatures.</translation>
    </message>
    <message>
        <source>Builtin industry look pack not found for locale=%1.</source>
        <translation>Builtin industry look pack not found for locale=%1.</translation>
    </message>
    <message>
        <source>Builtin control-skin catalog not found for locale=%1.</source>
        <translation>Builtin control-skin catalog not found for locale=%1.</translation>
    </message>
    <message>
        <source>%1 — %2 style(s). Use types=[&quot;%3&quot;] for full styles.</source>
        <translation>%1 — %2 style(s). Use types=[&quot;%3&quot;] for full styles.</translation>
    </message>
    <message>
        <source>No keyword hit. Pick closest id from matches[], then types=[id].</source>
        <translation>No keyword hit. Pick closest id from matches[], then types=[id].</translation>
    </message>
    <message>
        <source>Import with ListHmiCatalog(kind=skin, types=[id], import=true, hmi_root=...), then set Button/ToggleButton/Lamp/ImageButton imageOff/imageOn to projectRel.</source>
        <translation>Import with ListHmiCatalog(kind=skin, types=[id], import=true, hmi_root=...), then set Button/ToggleButton/Lamp/ImageButton imageOff/imageOn to projectRel.</translation>
    </message>
    <message>
        <source>No skins matched role/keywords. Use role=button|lamp|toggle|start|stop|fkey|jog (or keyword aliases). style_family/theme only rank; they do not drop role hits.</source>
        <translation>No skins matched role/keywords. Use role=button|lamp|toggle|start|stop|fkey|jog (or keyword aliases). style_family/theme only rank; they do not drop role hits.</translation>
    </message>
    <message>
        <source>Preferred style_family/theme had 0 hits; returning role-matched skins (capped at 20). Pick an id, then types[] + import=true.</source>
        <translation>Preferred style_family/theme had 0 hits; returning role-matched skins (capped at 20). Pick an id, then types[] + import=true.</translation>
    </message>
</context>
<context>
    <name>HmiProjectStore</name>
    <message>
        <source>LOG-001 Require login is enabled but no user has a PIN/password; add one or turn it off</source>
        <translation>LOG-001 Require login is enabled but no user has a PIN/password; add one or turn it off</translation>
    </message>
</context>
<context>
    <name>HmiScriptEdit</name>
    <message>
        <source>tag — Tag id as a string literal.
Returns number or bool.</source>
        <translation>tag — Tag id as a string literal.
Returns number or bool.</translation>
    </message>
    <message>
        <source>Read a tag. Bad quality returns 0 or false. Tag must be a string literal.</source>
        <translation>Read a tag. Bad quality returns 0 or false. Tag must be a string literal.</translation>
    </message>
    <message>
        <source>tag — Tag id as a string literal.
value — number, bool, or expression.</source>
        <translation>tag — Tag id as a string literal.
value — number, bool, or expression.</translation>
    </message>
    <message>
        <source>Write a tag. No return value. Tag must be a string literal.</source>
        <translation>Write a tag. No return value. Tag must be a string literal.</translation>
    </message>
    <message>
        <source>tag — BOOL Tag id as a string literal.</source>
        <translation>tag — BOOL Tag id as a string literal.</translation>
    </message>
    <message>
        <source>Toggle a BOOL tag.</source>
        <translation>Toggle a BOOL tag.</translation>
    </message>
    <message>
        <source>tag — numeric Tag id as a string literal.
delta — amount to add (can be negative).</source>
        <translation>tag — numeric Tag id as a string literal.
delta — amount to add (can be negative).</translation>
    </message>
    <message>
        <source>Atomically add delta to a numeric tag. Prefer this over read+write.</source>
        <translation>Atomically add delta to a numeric tag. Prefer this over read+write.</translation>
    </message>
    <message>
        <source>screenId — page id as a string literal.</source>
        <translation>screenId — page id as a string literal.</translation>
    </message>
    <message>
        <source>Navigate to a page. Screen id must be a string literal.</source>
        <translation>Navigate to a page. Screen id must be a string literal.</translation>
    </message>
    <message>
        <source>screenId — popup screen id as a string literal.</source>
        <translation>screenId — popup screen id as a string literal.</translation>
    </message>
    <message>
        <source>Open a popup screen.</source>
        <translation>Open a popup screen.</translation>
    </message>
    <message>
        <source>No parameters.</source>
        <translation>No parameters.</translation>
    </message>
    <message>
        <source>Go to the previous screen.</source>
        <translation>Go to the previous screen.</translation>
    </message>
    <message>
        <source>Close the current popup.</source>
        <translation>Close the current popup.</translation>
    </message>
    <message>
        <source>level — log level literal (for example &apos;i&apos;, &apos;w&apos;, &apos;e&apos;).
text — message literal.</source>
        <translation>level — log level literal (for example &apos;i&apos;, &apos;w&apos;, &apos;e&apos;).
text — message literal.</translation>
    </message>
    <message>
        <source>Write a log entry. Level and text should be literals (or simple literal concat).</source>
        <translation>Write a log entry. Level and text should be literals (or simple literal concat).</translation>
    </message>
    <message>
        <source>id — optional alarm id literal; omit to ack the default selection.</source>
        <translation>id — optional alarm id literal; omit to ack the default selection.</translation>
    </message>
    <message>
        <source>Acknowledge an alarm. Optional alarm id literal; omit for default selection.</source>
        <translation>Acknowledge an alarm. Optional alarm id literal; omit for default selection.</translation>
    </message>
    <message>
        <source>Log out the current user on this channel.</source>
        <translation>Log out the current user on this channel.</translation>
    </message>
    <message>
        <source>code — language code literal (for example &apos;zh_CN&apos;, &apos;en_US&apos;).</source>
        <translation>code — language code literal (for example &apos;zh_CN&apos;, &apos;en_US&apos;).</translation>
    </message>
    <message>
        <source>Switch UI language for this channel.</source>
        <translation>Switch UI language for this channel.</translation>
    </message>
    <message>
        <source>Display channel id for this session.</source>
        <translation>Display channel id for this session.</translation>
    </message>
    <message>
        <source>Current screen id.</source>
        <translation>Current screen id.</translation>
    </message>
    <message>
        <source>Element that triggered the script.</source>
        <translation>Element that triggered the script.</translation>
    </message>
    <message>
        <source>Trigger event name (click, onOpen, tagChange, …).</source>
        <translation>Trigger event name (click, onOpen, tagChange, …).</translation>
    </message>
    <message>
        <source>Faceplate template id when applicable.</source>
        <translation>Faceplate template id when applicable.</translation>
    </message>
    <message>
        <source>Faceplate instance path when applicable.</source>
        <translation>Faceplate instance path when applicable.</translation>
    </message>
    <message>
        <source>Tag name for valueChanged / onTagChange.</source>
        <translation>Tag name for valueChanged / onTagChange.</translation>
    </message>
    <message>
        <source>New value for valueChanged / onTagChange.</source>
        <translation>New value for valueChanged / onTagChange.</translation>
    </message>
    <message>
        <source>Previous value for valueChanged / onTagChange.</source>
        <translation>Previous value for valueChanged / onTagChange.</translation>
    </message>
    <message>
        <source>Quality of the trigger tag when applicable.</source>
        <translation>Quality of the trigger tag when applicable.</translation>
    </message>
    <message>
        <source>None available in this project.</source>
        <translation>None available in this project.</translation>
    </message>
    <message>
        <source>… and %1 more</source>
        <translation>… and %1 more</translation>
    </message>
    <message>
        <source>Double-click an item to insert it into the script.</source>
        <translation>Double-click an item to insert it into the script.</translation>
    </message>
    <message>
        <source>API reference</source>
        <translation>API reference</translation>
    </message>
    <message>
        <source>Click a tag or screen name to insert it as a string literal.</source>
        <translation>Click a tag or screen name to insert it as a string literal.</translation>
    </message>
    <message>
        <source>No issues</source>
        <translation>No issues</translation>
    </message>
    <message>
        <source>Click an issue to jump to its location.</source>
        <translation>Click an issue to jump to its location.</translation>
    </message>
    <message>
        <source>%1 error(s), %2 warning(s)</source>
        <translation>%1 error(s), %2 warning(s)</translation>
    </message>
    <message>
        <source>Host API (hmi.*)</source>
        <translation>Host API (hmi.*)</translation>
    </message>
    <message>
        <source>Math</source>
        <translation>Math</translation>
    </message>
    <message>
        <source>Arguments are numbers or expressions that evaluate to numbers.</source>
        <translation>Arguments are numbers or expressions that evaluate to numbers.</translation>
    </message>
    <message>
        <source>Math helper available in the JS subset.</source>
        <translation>Math helper available in the JS subset.</translation>
    </message>
    <message>
        <source>hmi.ctx (read-only)</source>
        <translation>hmi.ctx (read-only)</translation>
    </message>
    <message>
        <source>Read-only context field. Available when the script is triggered by a UI or task event.</source>
        <translation>Read-only context field. Available when the script is triggered by a UI or task event.</translation>
    </message>
    <message>
        <source>Select a built-in function above to see parameters, an example, and available symbols.</source>
        <translation>Select a built-in function above to see parameters, an example, and available symbols.</translation>
    </message>
    <message>
        <source>Double-click an API item to insert it. Click a tag or screen name below to insert a string literal.</source>
        <translation>Double-click an API item to insert it. Click a tag or screen name below to insert a string literal.</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Parameters</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>Example</source>
        <translation>Example</translation>
    </message>
    <message>
        <source>Available tags</source>
        <translation>Available tags</translation>
    </message>
    <message>
        <source>Available screens</source>
        <translation>Available screens</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>Read-only. Do not assign to hmi.ctx fields.</source>
        <translation>Read-only. Do not assign to hmi.ctx fields.</translation>
    </message>
    <message>
        <source>Toggle replace</source>
        <translation>Toggle replace</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Match case</source>
        <translation>Match case</translation>
    </message>
    <message>
        <source>Match whole word</source>
        <translation>Match whole word</translation>
    </message>
    <message>
        <source>Use regular expression</source>
        <translation>Use regular expression</translation>
    </message>
    <message>
        <source>Previous match</source>
        <translation>Previous match</translation>
    </message>
    <message>
        <source>Next match</source>
        <translation>Next match</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Replace current match</source>
        <translation>Replace current match</translation>
    </message>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Replace all matches</source>
        <translation>Replace all matches</translation>
    </message>
    <message>
        <source>Invalid</source>
        <translation>Invalid</translation>
    </message>
</context>
</TS>
