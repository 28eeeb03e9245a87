<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>HmiCatalogDiscovery</name>
    <message>
        <source>No component matched. Omit keyword to list all types, then call again with types[].</source>
        <translation>未匹配到组件。省略关键字以列出所有类型，随后使用 types[] 再次调用。</translation>
    </message>
    <message>
        <source>Math helper (whitelist only).</source>
        <translation>数学辅助函数（仅限白名单）。</translation>
    </message>
    <message>
        <source>Read-only context field.</source>
        <translation>只读上下文字段。</translation>
    </message>
    <message>
        <source>Deprecated or not allowed (SCR-012/031).</source>
        <translation>已弃用或不允许使用（SCR-012/031）。</translation>
    </message>
    <message>
        <source>Read-only context field snapshot.</source>
        <translation>只读上下文字段快照。</translation>
    </message>
    <message>
        <source>No script API matched. Omit keyword for the full index, then types[] for signatures.</source>
        <translation>未匹配到脚本 API。省略关键字可查看完整索引，随后使用 types[] 查询签名。</translation>
    </message>
    <message>
        <source>Builtin industry look pack not found for locale=%1.</source>
        <translation>未找到适用于 locale=%1 的内置工业外观包。</translation>
    </message>
    <message>
        <source>Builtin control-skin catalog not found for locale=%1.</source>
        <translation>未找到适用于 locale=%1 的内置控件皮肤目录。</translation>
    </message>
    <message>
        <source>%1 — %2 style(s). Use types=[&quot;%3&quot;] for full styles.</source>
        <translation>%1 — %2 种样式。使用 types=[&quot;%3&quot;] 获取全部样式。</translation>
    </message>
    <message>
        <source>No keyword hit. Pick closest id from matches[], then types=[id].</source>
        <translation>无关键字匹配。从 matches[] 中选择最接近的 ID，随后使用 types=[id]。</translation>
    </message>
    <message>
        <source>Import with ListHmiCatalog(kind=skin, types=[id], import=true, hmi_root=...), then set Button/ToggleButton/Lamp/ImageButton imageOff/imageOn to projectRel.</source>
        <translation>使用 ListHmiCatalog(kind=skin, types=[id], import=true, hmi_root=...) 导入，随后将 Button/ToggleButton/Lamp/ImageButton 的 imageOff/imageOn 属性设置为 projectRel。</translation>
    </message>
    <message>
        <source>No skins matched role/keywords. Use role=button|lamp|toggle|start|stop|fkey|jog (or keyword aliases). style_family/theme only rank; they do not drop role hits.</source>
        <translation>无皮肤匹配角色/关键字。请使用 role=button|lamp|toggle|start|stop|fkey|jog（或关键字别名）。style_family/theme 仅用于排序，不会过滤角色匹配结果。</translation>
    </message>
    <message>
        <source>Preferred style_family/theme had 0 hits; returning role-matched skins (capped at 20). Pick an id, then types[] + import=true.</source>
        <translation>首选 style_family/theme 匹配数为 0；返回按角色匹配的皮肤（上限 20 个）。请选择一个 ID，随后使用 types[] + import=true。</translation>
    </message>
</context>
<context>
    <name>HmiProjectStore</name>
    <message>
        <source>LOG-001 Require login is enabled but no user has a PIN/password; add one or turn it off</source>
        <translation>LOG-001 已启用“需要登录”，但没有用户设置 PIN/密码；请添加一个或关闭该选项</translation>
    </message>
</context>
<context>
    <name>HmiScriptEdit</name>
    <message>
        <source>tag — Tag id as a string literal.
Returns number or bool.</source>
        <translation>tag — 以字符串字面量给出的变量标识。
返回数值或布尔值。</translation>
    </message>
    <message>
        <source>Read a tag. Bad quality returns 0 or false. Tag must be a string literal.</source>
        <translation>读取变量。质量为坏时返回 0 或 false。变量必须是字符串字面量。</translation>
    </message>
    <message>
        <source>tag — Tag id as a string literal.
value — number, bool, or expression.</source>
        <translation>tag — 以字符串字面量给出的变量标识。
value — 数值、布尔值或表达式。</translation>
    </message>
    <message>
        <source>Write a tag. No return value. Tag must be a string literal.</source>
        <translation>写入变量。无返回值。变量必须是字符串字面量。</translation>
    </message>
    <message>
        <source>tag — BOOL Tag id as a string literal.</source>
        <translation>tag — 以字符串字面量给出的 BOOL 变量标识。</translation>
    </message>
    <message>
        <source>Toggle a BOOL tag.</source>
        <translation>取反一个 BOOL 变量。</translation>
    </message>
    <message>
        <source>tag — numeric Tag id as a string literal.
delta — amount to add (can be negative).</source>
        <translation>tag — 以字符串字面量给出的数值变量标识。
delta — 要加上的量（可为负数）。</translation>
    </message>
    <message>
        <source>Atomically add delta to a numeric tag. Prefer this over read+write.</source>
        <translation>以原子方式给数值变量加上 delta。优先使用它，而不是先读后写。</translation>
    </message>
    <message>
        <source>screenId — page id as a string literal.</source>
        <translation>screenId — 以字符串字面量给出的页面标识。</translation>
    </message>
    <message>
        <source>Navigate to a page. Screen id must be a string literal.</source>
        <translation>跳转到页面。画面标识必须是字符串字面量。</translation>
    </message>
    <message>
        <source>screenId — popup screen id as a string literal.</source>
        <translation>screenId — 以字符串字面量给出的弹出画面标识。</translation>
    </message>
    <message>
        <source>Open a popup screen.</source>
        <translation>打开弹出画面。</translation>
    </message>
    <message>
        <source>No parameters.</source>
        <translation>无参数。</translation>
    </message>
    <message>
        <source>Go to the previous screen.</source>
        <translation>返回上一个画面。</translation>
    </message>
    <message>
        <source>Close the current popup.</source>
        <translation>关闭当前弹出画面。</translation>
    </message>
    <message>
        <source>level — log level literal (for example &apos;i&apos;, &apos;w&apos;, &apos;e&apos;).
text — message literal.</source>
        <translation>level — 日志级别字面量（例如 &apos;i&apos;、&apos;w&apos;、&apos;e&apos;）。
text — 消息字面量。</translation>
    </message>
    <message>
        <source>Write a log entry. Level and text should be literals (or simple literal concat).</source>
        <translation>写一条日志。级别和文本应为字面量（或简单的字面量拼接）。</translation>
    </message>
    <message>
        <source>id — optional alarm id literal; omit to ack the default selection.</source>
        <translation>id — 可选的报警标识字面量；省略时确认默认选择。</translation>
    </message>
    <message>
        <source>Acknowledge an alarm. Optional alarm id literal; omit for default selection.</source>
        <translation>确认报警。报警标识字面量可选；省略时为默认选择。</translation>
    </message>
    <message>
        <source>Log out the current user on this channel.</source>
        <translation>注销此通道上的当前用户。</translation>
    </message>
    <message>
        <source>code — language code literal (for example &apos;zh_CN&apos;, &apos;en_US&apos;).</source>
        <translation>code — 语言代码字面量（例如 &apos;zh_CN&apos;、&apos;en_US&apos;）。</translation>
    </message>
    <message>
        <source>Switch UI language for this channel.</source>
        <translation>切换此通道的界面语言。</translation>
    </message>
    <message>
        <source>Display channel id for this session.</source>
        <translation>此会话的显示通道标识。</translation>
    </message>
    <message>
        <source>Current screen id.</source>
        <translation>当前画面标识。</translation>
    </message>
    <message>
        <source>Element that triggered the script.</source>
        <translation>触发脚本的元件。</translation>
    </message>
    <message>
        <source>Trigger event name (click, onOpen, tagChange, …).</source>
        <translation>触发事件名称（click、onOpen、tagChange 等）。</translation>
    </message>
    <message>
        <source>Faceplate template id when applicable.</source>
        <translation>适用时为面板模板标识。</translation>
    </message>
    <message>
        <source>Faceplate instance path when applicable.</source>
        <translation>适用时为面板实例路径。</translation>
    </message>
    <message>
        <source>Tag name for valueChanged / onTagChange.</source>
        <translation>valueChanged / onTagChange 的变量名。</translation>
    </message>
    <message>
        <source>New value for valueChanged / onTagChange.</source>
        <translation>valueChanged / onTagChange 的新值。</translation>
    </message>
    <message>
        <source>Previous value for valueChanged / onTagChange.</source>
        <translation>valueChanged / onTagChange 的旧值。</translation>
    </message>
    <message>
        <source>Quality of the trigger tag when applicable.</source>
        <translation>适用时为触发变量的质量。</translation>
    </message>
    <message>
        <source>None available in this project.</source>
        <translation>本项目中没有可用项。</translation>
    </message>
    <message>
        <source>… and %1 more</source>
        <translation>… 另有 %1 项</translation>
    </message>
    <message>
        <source>Double-click an item to insert it into the script.</source>
        <translation>双击条目可将其插入脚本。</translation>
    </message>
    <message>
        <source>API reference</source>
        <translation>API 参考</translation>
    </message>
    <message>
        <source>Click a tag or screen name to insert it as a string literal.</source>
        <translation>单击变量或画面名称可将其作为字符串字面量插入。</translation>
    </message>
    <message>
        <source>No issues</source>
        <translation>没有问题</translation>
    </message>
    <message>
        <source>Click an issue to jump to its location.</source>
        <translation>单击问题可跳转到其位置。</translation>
    </message>
    <message>
        <source>%1 error(s), %2 warning(s)</source>
        <translation>%1 个错误，%2 个警告</translation>
    </message>
    <message>
        <source>Host API (hmi.*)</source>
        <translation>宿主 API (hmi.*)</translation>
    </message>
    <message>
        <source>Math</source>
        <translation>数学</translation>
    </message>
    <message>
        <source>Arguments are numbers or expressions that evaluate to numbers.</source>
        <translation>参数为数值或求值为数值的表达式。</translation>
    </message>
    <message>
        <source>Math helper available in the JS subset.</source>
        <translation>JS 子集中可用的数学函数。</translation>
    </message>
    <message>
        <source>hmi.ctx (read-only)</source>
        <translation>hmi.ctx（只读）</translation>
    </message>
    <message>
        <source>Read-only context field. Available when the script is triggered by a UI or task event.</source>
        <translation>只读上下文字段。脚本由界面或任务事件触发时可用。</translation>
    </message>
    <message>
        <source>Select a built-in function above to see parameters, an example, and available symbols.</source>
        <translation>在上方选择一个内置函数，可查看参数、示例和可用符号。</translation>
    </message>
    <message>
        <source>Double-click an API item to insert it. Click a tag or screen name below to insert a string literal.</source>
        <translation>双击 API 条目可插入。单击下方的变量或画面名称可插入字符串字面量。</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>说明</translation>
    </message>
    <message>
        <source>Parameters</source>
        <translation>参数</translation>
    </message>
    <message>
        <source>Example</source>
        <translation>示例</translation>
    </message>
    <message>
        <source>Available tags</source>
        <translation>可用变量</translation>
    </message>
    <message>
        <source>Available screens</source>
        <translation>可用画面</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>备注</translation>
    </message>
    <message>
        <source>Read-only. Do not assign to hmi.ctx fields.</source>
        <translation>只读。不要给 hmi.ctx 字段赋值。</translation>
    </message>
    <message>
        <source>Toggle replace</source>
        <translation>切换替换</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>查找</translation>
    </message>
    <message>
        <source>Match case</source>
        <translation>区分大小写</translation>
    </message>
    <message>
        <source>Match whole word</source>
        <translation>全字匹配</translation>
    </message>
    <message>
        <source>Use regular expression</source>
        <translation>使用正则表达式</translation>
    </message>
    <message>
        <source>Previous match</source>
        <translation>上一个匹配</translation>
    </message>
    <message>
        <source>Next match</source>
        <translation>下一个匹配</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>替换</translation>
    </message>
    <message>
        <source>Replace current match</source>
        <translation>替换当前匹配</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Replace all matches</source>
        <translation>替换所有匹配</translation>
    </message>
    <message>
        <source>Invalid</source>
        <translation>无效</translation>
    </message>
</context>
</TS>
