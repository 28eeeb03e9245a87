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
        <source>the runtime&apos;s HTTP port %1 is outside %2 to %3.</source>
        <translation>运行时的 HTTP 端口 %1 超出 %2 至 %3。</translation>
    </message>
    <message>
        <source>the log interval %1 ms is below %2 ms.</source>
        <translation>记录间隔 %1 ms 低于 %2 ms。</translation>
    </message>
    <message>
        <source>the device width %1 is outside %2 to %3 pixels.</source>
        <translation>设备宽度 %1 超出 %2 至 %3 像素。</translation>
    </message>
    <message>
        <source>the device height %1 is outside %2 to %3 pixels.</source>
        <translation>设备高度 %1 超出 %2 至 %3 像素。</translation>
    </message>
    <message>
        <source>the tag %1&apos;s minimum %2 is not below its maximum %3, %4</source>
        <translation>标签 %1 的最小值 %2 不低于其最大值 %3，%4</translation>
    </message>
    <message>
        <source>the recipe %1 gives %2 a value its kind cannot write: %3.</source>
        <translation>配方 %1 给 %2 的值无法按其类型写入：%3。</translation>
    </message>
    <message>
        <source>the element %1 on %2 has its minimum %3 not below its maximum %4, %5</source>
        <translation>画面 %2 上的元素 %1 的最小值 %3 不低于其最大值 %4，%5</translation>
    </message>
    <message>
        <source>so the panel would hold each of its values at %1.</source>
        <translation>面板会将它的每个值都限定为 %1。</translation>
    </message>
    <message>
        <source>the trend %1 has a pen that names no tag, which the panel drops.</source>
        <translation>趋势 %1 中有一支未指定标签的笔，面板会丢弃它。</translation>
    </message>
    <message>
        <source>the recipe %1 has a value that names no tag, which the panel drops.</source>
        <translation>配方 %1 中有一个未指定标签的值，面板会丢弃它。</translation>
    </message>
    <message>
        <source>the navigation bar names &apos;%1&apos;, which is no screen of the project; its open drops the item.</source>
        <translation>导航栏指向“%1”，它不是本项目的画面；打开项目时会丢弃该项。</translation>
    </message>
    <message>
        <source>the navigation bar names the screen %1 twice; its open keeps only the first item.</source>
        <translation>导航栏两次指向画面 %1；打开项目时只保留第一项。</translation>
    </message>
    <message>
        <source>the connection %1 carries the tag %2 of the PLC&apos;s variable the screens bind, which the save makes again.</source>
        <translation>连接 %1 带有画面所绑定的 PLC 变量的标签 %2，保存时会重新生成该标签。</translation>
    </message>
    <message>
        <source>Nothing to undo.</source>
        <translation>没有可撤销的操作。</translation>
    </message>
    <message>
        <source>Nothing to redo.</source>
        <translation>没有可重做的操作。</translation>
    </message>
    <message>
        <source>Not changed.</source>
        <translation>未更改。</translation>
    </message>
    <message>
        <source>the screen would hold %1, past what the panel reads of one screen (%2).</source>
        <translation>画面将包含 %1，超出面板读取一个画面的上限（%2）。</translation>
    </message>
    <message>
        <source>%1 would hold %2, past what the panel reads of one file.</source>
        <translation>%1 将包含 %2，超出面板读取单个文件的上限。</translation>
    </message>
    <message>
        <source>Not changed: %1</source>
        <translation>未更改：%1</translation>
    </message>
    <message>
        <source>Not changed: the resource %1 is taken by another file since.</source>
        <translation>未更改：资源 %1 此后已被另一个文件占用。</translation>
    </message>
    <message>
        <source>Not changed: the screen id %1 is taken by another screen since.</source>
        <translation>未更改：画面 ID %1 此后已被另一个画面占用。</translation>
    </message>
    <message>
        <source>Not changed: the screen would hold %1, past what the panel reads of one screen (%2).</source>
        <translation>未更改：画面将包含 %1，超出面板读取一个画面的上限（%2）。</translation>
    </message>
    <message>
        <source>Resource %1 already exists.</source>
        <translation>资源 %1 已存在。</translation>
    </message>
    <message>
        <source>Resource %1 does not exist.</source>
        <translation>资源 %1 不存在。</translation>
    </message>
    <message>
        <source>The screen %1 does not exist.</source>
        <translation>画面 %1 不存在。</translation>
    </message>
    <message>
        <source>The tag %1 does not exist.</source>
        <translation>变量 %1 不存在。</translation>
    </message>
    <message>
        <source>The tag id %1 is taken by another tag.</source>
        <translation>变量 ID %1 已被另一个变量占用。</translation>
    </message>
    <message>
        <source>%1: element id %2 is no valid id (letters, digits and _ only); the panel drops the element</source>
        <translation>%1：元素 ID %2 不是有效的 ID（仅限字母、数字和 _）；面板将丢弃该元素</translation>
    </message>
    <message>
        <source>%1: %2 elements, more than the %3 the panel shows on one screen</source>
        <translation>%1：%2 个元素，超过面板单个画面可显示的 %3 个</translation>
    </message>
    <message>
        <source>LOG-001 Require login is enabled but no user has a PIN/password; add one or turn it off</source>
        <translation>LOG-001 已启用“需要登录”，但没有用户设置 PIN/密码；请添加一个或关闭该选项</translation>
    </message>
    <message>
        <source> (did you mean &quot;gotoScreen&quot;?)</source>
        <translation> （是否想用“gotoScreen”？）</translation>
    </message>
    <message>
        <source> (did you mean &quot;write&quot;?)</source>
        <translation> （是否想用“write”？）</translation>
    </message>
    <message>
        <source>%1: CTR-001 text color too close to background (contrast %2, fg=%3 bg=%4) (element %5)</source>
        <translation>%1：CTR-001 文字颜色与背景过于接近（对比度 %2，前景=%3 背景=%4）（元件 %5）</translation>
    </message>
    <message>
        <source>%1: HEX-001 invalid hex color %2, use #RGB or #RRGGBB (element %3)</source>
        <translation>%1：HEX-001 无效的十六进制颜色 %2，请使用 #RGB 或 #RRGGBB（元件 %3）</translation>
    </message>
    <message>
        <source>%1: LOC-001 locale key %2 has no text (element %3)</source>
        <translation>%1：LOC-001 语言键 %2 没有文本（元件 %3）</translation>
    </message>
    <message>
        <source>%1: LOC-001 unknown locale key %2 (element %3)</source>
        <translation>%1：LOC-001 未知的语言键 %2（元件 %3）</translation>
    </message>
    <message>
        <source>%1: LOG-004 minLevel %2 exceeds reachable level %3 (element %4)</source>
        <translation>%1：LOG-004 minLevel %2 超过了可达到的级别 %3（元件 %4）</translation>
    </message>
    <message>
        <source>%1: LOG-004 screen minLevel %2 exceeds reachable level %3</source>
        <translation>%1：LOG-004 画面 minLevel %2 超过了可达到的级别 %3</translation>
    </message>
    <message>
        <source>%1: LOG-005 minLevel %2 is not an integer 0-9 (element %3)</source>
        <translation>%1：LOG-005 minLevel %2 不是 0-9 的整数（元件 %3）</translation>
    </message>
    <message>
        <source>%1: LOG-006 LoginPanel ignores minLevel/accessMode (element %2)</source>
        <translation>%1：LOG-006 LoginPanel 忽略 minLevel/accessMode（元件 %2）</translation>
    </message>
    <message>
        <source>%1: LOG-008 login action embeds a user/PIN in screen JSON; use LoginPanel (element %2)</source>
        <translation>%1：LOG-008 登录动作在画面 JSON 中嵌入了用户/PIN；请使用 LoginPanel（元件 %2）</translation>
    </message>
    <message>
        <source>%1: SRC-002 Scene needs props.src (element %2)</source>
        <translation>%1：SRC-002 Scene 需要 props.src（元件 %2）</translation>
    </message>
    <message>
        <source>%1: SRC-002 Scene src must be an SVG file (got %2, element %3)</source>
        <translation>%1：SRC-002 Scene 的 src 必须是 SVG 文件（得到 %2，元件 %3）</translation>
    </message>
    <message>
        <source>%1: SRC-002 unknown Scene src %2 (element %3)</source>
        <translation>%1：SRC-002 未知的 Scene src %2（元件 %3）</translation>
    </message>
    <message>
        <source>%1: SRC-002 use type Scene with props.src instead of %2 (element %3)</source>
        <translation>%1：SRC-002 请使用 type Scene 加 props.src，而不是 %2（元件 %3）</translation>
    </message>
    <message>
        <source>%1: Scene SVG is not allowed (element %3): %2</source>
        <translation>%1：不允许使用该 Scene SVG（元件 %3）：%2</translation>
    </message>
    <message>
        <source>%1: Scene driver does not change node %2 (map %3, element %4)</source>
        <translation>%1：Scene 驱动不会改变节点 %2（映射 %3，元件 %4）</translation>
    </message>
    <message>
        <source>%1: Scene driver needs node, var, and map (element %2)</source>
        <translation>%1：Scene 驱动需要 node、var 和 map（元件 %2）</translation>
    </message>
    <message>
        <source>%1: Scene driver var %2 must use letters, digits, and underscore (node %3, element %4)</source>
        <translation>%1：Scene 驱动变量 %2 只能使用字母、数字和下划线（节点 %3，元件 %4）</translation>
    </message>
    <message>
        <source>%1: Scene map %2 is not allowed (node %3, var %4, element %5); allowed: height/width/x/y/opacity/spin/swap (not fill/stroke/color tables)</source>
        <translation>%1：不允许使用 Scene 映射 %2（节点 %3，变量 %4，元件 %5）；允许：height/width/x/y/opacity/spin/swap（不允许 fill/stroke/color 表）</translation>
    </message>
    <message>
        <source>%1: Scene node %2 is not in the SVG (element %3)</source>
        <translation>%1：Scene 节点 %2 不在 SVG 中（元件 %3）</translation>
    </message>
    <message>
        <source>%1: Scene varPrefix %2 must use letters, digits, and underscore (element %3)</source>
        <translation>%1：Scene varPrefix %2 只能使用字母、数字和下划线（元件 %3）</translation>
    </message>
    <message>
        <source>%1: TOK-002 unknown theme token %2 (element %3)</source>
        <translation>%1：TOK-002 未知的主题色标记 %2（元件 %3）</translation>
    </message>
    <message>
        <source>%1: duplicate element id %2</source>
        <translation>%1：元件 id %2 重复</translation>
    </message>
    <message>
        <source>%1: element is missing id</source>
        <translation>%1：元件缺少 id</translation>
    </message>
    <message>
        <source>%1: gotoScreen target %2 does not exist (element %3)</source>
        <translation>%1：gotoScreen 的目标 %2 不存在（元件 %3）</translation>
    </message>
    <message>
        <source>%1: template %2 is not kind=template</source>
        <translation>%1：模板 %2 不是 kind=template</translation>
    </message>
    <message>
        <source>%1: template screen %2 does not exist</source>
        <translation>%1：模板画面 %2 不存在</translation>
    </message>
    <message>
        <source>%1: templateScreenId must not be this screen</source>
        <translation>%1：templateScreenId 不能是本画面</translation>
    </message>
    <message>
        <source>%1: unknown alarm %2 (element %3)</source>
        <translation>%1：未知报警 %2（元件 %3）</translation>
    </message>
    <message>
        <source>%1: unknown component type %2 (element %3)</source>
        <translation>%1：未知组件类型 %2（元件 %3）</translation>
    </message>
    <message>
        <source>%1: unknown quality variable %2 (element %3)</source>
        <translation>%1：未知质量变量 %2（元件 %3）</translation>
    </message>
    <message>
        <source>%1: unknown trend %2 (element %3)</source>
        <translation>%1：未知趋势 %2（元件 %3）</translation>
    </message>
    <message>
        <source>%1: unknown variable %2 (element %3)</source>
        <translation>%1：未知变量 %2（元件 %3）</translation>
    </message>
    <message>
        <source>%1: unknown variable %2 (node %3, element %4)</source>
        <translation>%1：未知变量 %2（节点 %3，元件 %4）</translation>
    </message>
    <message>
        <source>%1: variable %2 limits written values to %3 .. %4 but the widget allows %5 .. %6; change the variable&apos;s range in the variable table (element %7)</source>
        <translation>%1：变量 %2 将写入值限制在 %3 .. %4，但控件允许 %5 .. %6；请在变量表中修改该变量的范围（元件 %7）</translation>
    </message>
    <message>
        <source>Alarm %1: unknown variable %2</source>
        <translation>报警 %1：未知变量 %2</translation>
    </message>
    <message>
        <source>Arc has no value binding</source>
        <translation>圆弧没有值绑定</translation>
    </message>
    <message>
        <source>Connection %1: unknown tag %2</source>
        <translation>连接 %1：未知变量 %2</translation>
    </message>
    <message>
        <source>Current recipe %1 does not exist</source>
        <translation>当前配方 %1 不存在</translation>
    </message>
    <message>
        <source>Default template %1 is not kind=template</source>
        <translation>默认模板 %1 不是 kind=template</translation>
    </message>
    <message>
        <source>Duplicate tag id %1</source>
        <translation>变量 id %1 重复</translation>
    </message>
    <message>
        <source>Duplicate user id %1</source>
        <translation>用户 id %1 重复</translation>
    </message>
    <message>
        <source>LOC-001 Alarm %1: locale key %2 has no text</source>
        <translation>LOC-001 报警 %1：语言键 %2 没有文本</translation>
    </message>
    <message>
        <source>LOC-001 Alarm %1: unknown locale key %2</source>
        <translation>LOC-001 报警 %1：未知的语言键 %2</translation>
    </message>
    <message>
        <source>LOG-003 controls or screens require level above guest level %1 but no LoginPanel or login action is present; users cannot log in</source>
        <translation>LOG-003 有控件或画面要求高于访客级别 %1 的级别，但没有 LoginPanel 或登录动作；用户无法登录</translation>
    </message>
    <message>
        <source>LOG-003 login entry is present but no user has a PIN/password; guests cannot be elevated</source>
        <translation>LOG-003 存在登录入口，但没有用户设置 PIN/密码；访客无法提升权限</translation>
    </message>
    <message>
        <source>LOG-003 no PIN/password user has a level above guest level %1; gated controls stay unreachable</source>
        <translation>LOG-003 没有设置 PIN/密码的用户级别高于访客级别 %1；受限控件仍不可达</translation>
    </message>
    <message>
        <source>Nav item %1: screen %2 does not exist</source>
        <translation>导航项 %1：画面 %2 不存在</translation>
    </message>
    <message>
        <source>Recipe %1: unknown variable %2</source>
        <translation>配方 %1：未知变量 %2</translation>
    </message>
    <message>
        <source>Scene has no drivers</source>
        <translation>Scene 没有驱动</translation>
    </message>
    <message>
        <source>Scene has varPrefix but no drivers</source>
        <translation>Scene 有 varPrefix 但没有驱动</translation>
    </message>
    <message>
        <source>Tag %1: TAG-001 %2, runtime treats it as an internal variable</source>
        <translation>变量 %1：TAG-001 %2，运行时将其视为内部变量</translation>
    </message>
    <message>
        <source>Tag %1: unknown connection %2</source>
        <translation>变量 %1：未知连接 %2</translation>
    </message>
    <message>
        <source>Template screen %1 does not exist</source>
        <translation>模板画面 %1 不存在</translation>
    </message>
    <message>
        <source>Trend %1: unknown variable %2</source>
        <translation>趋势 %1：未知变量 %2</translation>
    </message>
    <message>
        <source>User %1: LOG-002 has no PIN/password and cannot log in</source>
        <translation>用户 %1：LOG-002 没有 PIN/密码，无法登录</translation>
    </message>
    <message>
        <source>User %1: LOG-007 level %2 is below guest level %3; signing in lowers access</source>
        <translation>用户 %1：LOG-007 级别 %2 低于访客级别 %3；登录反而降低权限</translation>
    </message>
    <message>
        <source>User %1: LOG-009 %2 does not match the policy (PIN 4-8 digits; password 6-32 printable ASCII without spaces)</source>
        <translation>用户 %1：LOG-009 %2 不符合策略（PIN 为 4-8 位数字；密码为 6-32 个不含空格的可打印 ASCII 字符）</translation>
    </message>
    <message>
        <source>action &quot;%1&quot; requires screenId</source>
        <translation>动作“%1”需要 screenId</translation>
    </message>
    <message>
        <source>action &quot;%1&quot; requires var</source>
        <translation>动作“%1”需要 var</translation>
    </message>
    <message>
        <source>action &quot;script&quot; requires scriptId or inline source</source>
        <translation>动作“script”需要 scriptId 或内联源码</translation>
    </message>
    <message>
        <source>alarm widget but project has no alarms</source>
        <translation>有报警控件，但工程中没有报警</translation>
    </message>
    <message>
        <source>connection %1 does not exist</source>
        <translation>连接 %1 不存在</translation>
    </message>
    <message>
        <source>dual-state images require binding &quot;active&quot;</source>
        <translation>双态图像需要绑定“active”</translation>
    </message>
    <message>
        <source>has no connection</source>
        <translation>没有连接</translation>
    </message>
    <message>
        <source>has no device address on connection %1</source>
        <translation>在连接 %1 上没有设备地址</translation>
    </message>
    <message>
        <source>requires a click action</source>
        <translation>需要单击动作</translation>
    </message>
    <message>
        <source>requires binding &quot;active&quot;</source>
        <translation>需要绑定“active”</translation>
    </message>
    <message>
        <source>requires binding &quot;value&quot;</source>
        <translation>需要绑定“value”</translation>
    </message>
    <message>
        <source>requires imageOff or text</source>
        <translation>需要 imageOff 或 text</translation>
    </message>
    <message>
        <source>requires navigation items</source>
        <translation>需要导航项</translation>
    </message>
    <message>
        <source>requires props.src</source>
        <translation>需要 props.src</translation>
    </message>
    <message>
        <source>requires props.trendId (trends leaf with pens) or props.pens VAR=color bound to existing variables</source>
        <translation>需要 props.trendId（带 pens 的 trends 叶子）或 props.pens VAR=color 绑定到已有变量</translation>
    </message>
    <message>
        <source>requires recipeId</source>
        <translation>需要 recipeId</translation>
    </message>
    <message>
        <source>requires text or value</source>
        <translation>需要 text 或 value</translation>
    </message>
    <message>
        <source>unknown %1 %2</source>
        <translation>未知的 %1 %2</translation>
    </message>
    <message>
        <source>unknown action cmd &quot;%1&quot;%2</source>
        <translation>未知的动作 cmd“%1”%2</translation>
    </message>
    <message>
        <source>unknown recipe %1</source>
        <translation>未知配方 %1</translation>
    </message>
    <message>
        <source>unknown src %1</source>
        <translation>未知 src %1</translation>
    </message>
    <message>
        <source>Not changed: the save would refuse it: %1</source>
        <translation>未更改：保存时会拒绝：%1</translation>
    </message>
    <message>
        <source>Not changed: the project no longer stands as the step left it.</source>
        <translation>未更改：项目已不再是该步骤留下时的样子。</translation>
    </message>
</context>
<context>
    <name>HmiPictureCommands</name>
    <message>
        <source>Edit %1</source>
        <translation>编辑 %1</translation>
    </message>
    <message>
        <source>Resource %1 does not exist.</source>
        <translation>资源 %1 不存在。</translation>
    </message>
    <message>
        <source>A picture needs a path.</source>
        <translation>图片需要路径。</translation>
    </message>
    <message>
        <source>The picture path %1 leaves the HMI&apos;s folder.</source>
        <translation>图片路径 %1 超出了 HMI 的文件夹。</translation>
    </message>
    <message>
        <source>The component catalogue %1 is not removed.</source>
        <translation>组件目录 %1 不会被删除。</translation>
    </message>
</context>
<context>
    <name>HmiTableWrite</name>
    <message>
        <source>Alarm var may be a PLC variable, Tag id, or flattened PLC path such as Struct.Member or arr[0]; the path root must exist in the PLC variable table.</source>
        <translation>报警变量可以是 PLC 变量、变量 id，或展开的 PLC 路径如 Struct.Member 或 arr[0]；路径根必须存在于 PLC 变量表中。</translation>
    </message>
    <message>
        <source>Assistant&apos;s write of the HMI</source>
        <translation>助手对 HMI 的写入</translation>
    </message>
    <message>
        <source>Create the screen at %1 first.</source>
        <translation>请先在 %1 创建该画面。</translation>
    </message>
    <message>
        <source>Each tags[] item needs id (name is accepted as an alias). Missing id at item %1.</source>
        <translation>每个 tags[] 项都需要 id（也接受 name 作为别名）。第 %1 项缺少 id。</translation>
    </message>
    <message>
        <source>Empty scripts: %1.</source>
        <translation>空脚本：%1。</translation>
    </message>
    <message>
        <source>Invalid HMI user credential: %1</source>
        <translation>无效的 HMI 用户凭据：%1</translation>
    </message>
    <message>
        <source>ListHmiCatalog(kind=addressSchema, types=[&quot;%1&quot;], hmi_root=%2) and copy a devices[].prefix. Do not invent area names.</source>
        <translation>调用 ListHmiCatalog(kind=addressSchema, types=[&quot;%1&quot;], hmi_root=%2) 并复制一个 devices[].prefix。不要自造区域名。</translation>
    </message>
    <message>
        <source>ListHmiCatalog(kind=driver, hmi_root=%1), then Upsert connections with id and driver from matches[].id.</source>
        <translation>调用 ListHmiCatalog(kind=driver, hmi_root=%1)，然后用 matches[].id 中的 id 和 driver Upsert connections。</translation>
    </message>
    <message>
        <source>Recipe param var may be a PLC variable, Tag id, or flattened PLC path such as Struct.Member or arr[0]; the path root must exist in the PLC variable table.</source>
        <translation>配方参数变量可以是 PLC 变量、变量 id，或展开的 PLC 路径如 Struct.Member 或 arr[0]；路径根必须存在于 PLC 变量表中。</translation>
    </message>
    <message>
        <source>Tag %1: %2</source>
        <translation>变量 %1：%2</translation>
    </message>
    <message>
        <source>Tag %1: unknown connection %2</source>
        <translation>变量 %1：未知连接 %2</translation>
    </message>
    <message>
        <source>Tag id must be letters, digits, and underscore only (no dots). Invalid: %1.</source>
        <translation>变量 id 只能包含字母、数字和下划线（不能有点）。无效：%1。</translation>
    </message>
    <message>
        <source>Tag qualityVar may be a PLC variable, Tag id, or flattened PLC path such as Struct.Member or arr[0]; the path root must exist in the PLC variable table.</source>
        <translation>变量的 qualityVar 可以是 PLC 变量、变量 id，或展开的 PLC 路径如 Struct.Member 或 arr[0]；路径根必须存在于 PLC 变量表中。</translation>
    </message>
    <message>
        <source>Task tags may be PLC variables, Tag ids, or flattened PLC paths such as Struct.Member or arr[0]; the path root must exist in the PLC variable table.</source>
        <translation>任务变量可以是 PLC 变量、变量 id，或展开的 PLC 路径如 Struct.Member 或 arr[0]；路径根必须存在于 PLC 变量表中。</translation>
    </message>
    <message>
        <source>The write is refused: the save would refuse the HMI: %1</source>
        <translation>写入被拒绝：保存将拒绝该 HMI：%1</translation>
    </message>
    <message>
        <source>Trend pen var may be a PLC variable, Tag id, or flattened PLC path such as Struct.Member or arr[0]; the path root must exist in the PLC variable table.</source>
        <translation>趋势曲线变量可以是 PLC 变量、变量 id，或展开的 PLC 路径如 Struct.Member 或 arr[0]；路径根必须存在于 PLC 变量表中。</translation>
    </message>
    <message>
        <source>Upsert {HmiRoot}/connections first, or ListHmiCatalog(kind=driver, hmi_root=%1).</source>
        <translation>请先 Upsert {HmiRoot}/connections，或调用 ListHmiCatalog(kind=driver, hmi_root=%1)。</translation>
    </message>
    <message>
        <source>alarm %1</source>
        <translation>报警 %1</translation>
    </message>
    <message>
        <source>connection id is required</source>
        <translation>必须提供连接 id</translation>
    </message>
    <message>
        <source>duplicate script id %1</source>
        <translation>脚本 id %1 重复</translation>
    </message>
    <message>
        <source>duplicate task id %1</source>
        <translation>任务 id %1 重复</translation>
    </message>
    <message>
        <source>recipe %1</source>
        <translation>配方 %1</translation>
    </message>
    <message>
        <source>scripts must be a JSON array of objects.</source>
        <translation>scripts 必须是对象组成的 JSON 数组。</translation>
    </message>
    <message>
        <source>secretKind=pin needs 4-8 digits; secretKind=password needs 6-32 printable ASCII characters 0x21-0x7E (no spaces).</source>
        <translation>secretKind=pin 需要 4-8 位数字；secretKind=password 需要 6-32 个 0x21-0x7E 的可打印 ASCII 字符（不含空格）。</translation>
    </message>
    <message>
        <source>startupScreenId %1 does not exist.</source>
        <translation>startupScreenId %1 不存在。</translation>
    </message>
    <message>
        <source>tags must be a JSON array of objects.</source>
        <translation>tags 必须是对象组成的 JSON 数组。</translation>
    </message>
    <message>
        <source>task %1</source>
        <translation>任务 %1</translation>
    </message>
    <message>
        <source>tasks must be a JSON array of objects.</source>
        <translation>tasks 必须是对象组成的 JSON 数组。</translation>
    </message>
    <message>
        <source>trend %1</source>
        <translation>趋势 %1</translation>
    </message>
    <message>
        <source>unknown driver %1 on connection %2</source>
        <translation>连接 %2 上的驱动 %1 未知</translation>
    </message>
    <message>
        <source>unknown variable %1</source>
        <translation>未知变量 %1</translation>
    </message>
    <message>
        <source>variable %1 quality</source>
        <translation>变量 %1 质量</translation>
    </message>
</context>
<context>
    <name>HmiTagCommands</name>
    <message>
        <source>Tag %1 was not found.</source>
        <translation>未找到变量 %1。</translation>
    </message>
    <message>
        <source>A tag with this id already exists.</source>
        <translation>已存在此 id 的变量。</translation>
    </message>
    <message>
        <source>Edit %1</source>
        <translation>编辑 %1</translation>
    </message>
</context>
<context>
    <name>HmiScreenCommands</name>
    <message>
        <source>New screen %1</source>
        <translation>新建画面 %1</translation>
    </message>
    <message>
        <source>Delete screen %1</source>
        <translation>删除画面 %1</translation>
    </message>
    <message>
        <source>Screen %1 was not found.</source>
        <translation>未找到画面 %1。</translation>
    </message>
    <message>
        <source>Cannot import %1: %2</source>
        <translation>无法导入 %1：%2</translation>
    </message>
    <message>
        <source>The screen id %1 cannot be taken: %2 The screen was imported as %3.</source>
        <translation>无法采用画面 ID %1：%2 该画面已导入为 %3。</translation>
    </message>
    <message>
        <source>The screen id %1 differs from the screen %2 only in case: the screen was imported as %3.</source>
        <translation>画面 ID %1 与画面 %2 仅大小写不同：该画面已作为 %3 导入。</translation>
    </message>
    <message>
        <source>navigation bar</source>
        <translation>导航栏</translation>
    </message>
    <message>
        <source>Cannot set %1 as startup screen.</source>
        <translation>无法将 %1 设为启动画面。</translation>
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
<context>
    <name>HmiCanvas</name>
    <message>
        <source>Guest</source>
        <translation>访客</translation>
    </message>
    <message>
        <source>Log in</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Log out</source>
        <translation>注销</translation>
    </message>
</context>
<context>
    <name>HmiCanvasView</name>
    <message>
        <source>Login required</source>
        <translation>需要登录</translation>
    </message>
</context>
<context>
    <name>HmiFullFontPack</name>
    <message>
        <source>Unable to open the theme to write fontFamily: %1</source>
        <translation>无法打开主题以写入 fontFamily：%1</translation>
    </message>
    <message>
        <source>The theme JSON is not valid: %1</source>
        <translation>主题 JSON 无效：%1</translation>
    </message>
    <message>
        <source>packRoot is empty: the UI font cannot be packed</source>
        <translation>packRoot 为空，无法打包 UI 字体</translation>
    </message>
    <message>
        <source>%1 The small font was packed as it is.</source>
        <translation>%1 已原样打包小字体。</translation>
    </message>
    <message>
        <source>fonts/ui.ttf could not be subset; the small font %1 was packed as it is.</source>
        <translation>fonts/ui.ttf 未能裁剪，已原样打包小字体 %1。</translation>
    </message>
    <message>
        <source>fonts/ui.ttf was not subset: fontTools is not installed (pip install fonttools); the font %1 of at most 2 MB was packed as it is.</source>
        <translation>fonts/ui.ttf 未裁剪：未安装 fonttools（pip install fonttools），已原样打包 ≤2MB 字体 %1。</translation>
    </message>
    <message>
        <source>fonts/ui.ttf is a variable font and fontTools is not installed to split it into regular and bold: the text on the screens looks thin and has no bold.</source>
        <translation>fonts/ui.ttf 是可变字体，未安装 fonttools 无法拆成常规/粗体，屏上文字会偏细且没有粗体。</translation>
    </message>
    <message>
        <source>Unable to make a temporary folder to subset the font</source>
        <translation>无法创建字体裁剪临时目录</translation>
    </message>
    <message>
        <source>fontTools could not subset the font %1</source>
        <translation>fonttools 未能裁剪字体 %1</translation>
    </message>
    <message>
        <source>Unable to write the subset font %1</source>
        <translation>无法写入裁剪字体 %1</translation>
    </message>
    <message>
        <source>fontTools made no usable TTF/OTF</source>
        <translation>fonttools 输出不是可用的 TTF/OTF</translation>
    </message>
    <message>
        <source>Unable to make a temporary folder to split the font</source>
        <translation>无法创建字体拆分临时目录</translation>
    </message>
    <message>
        <source>fontTools could not split the variable font into regular and bold: the text on the screens looks thin and has no bold</source>
        <translation>fonttools 未能把可变字体拆成常规/粗体，屏上文字会偏细且没有粗体</translation>
    </message>
    <message>
        <source>Unable to write the split font %1</source>
        <translation>无法写入拆分后的字体 %1</translation>
    </message>
    <message>
        <source>Unable to write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>Unable to write fonts/ui.ttf: %1</source>
        <translation>无法写入 fonts/ui.ttf：%1</translation>
    </message>
    <message>
        <source>Unable to write fonts/ui.ttf.</source>
        <translation>无法写入 fonts/ui.ttf。</translation>
    </message>
    <message>
        <source>A large font must be subset: install fontTools (pip install fonttools), or put a subset .ttf of at most 2 MB into the HMI's fonts folder.</source>
        <translation>大字体必须取子集：请安装 fontTools（pip install fonttools），或将至多 2 MB 的子集 .ttf 放入 HMI 的 fonts 文件夹。</translation>
    </message>
    <message>
        <source>Unable to read embedded font %1</source>
        <translation>无法读取嵌入字体 %1</translation>
    </message>
    <message>
        <source>Copied font is not usable: %1</source>
        <translation>复制的字体不可用：%1</translation>
    </message>
    <message>
        <source>No usable font found (the IDE embedded fallback is also unavailable). Put a .ttf/.otf/.ttc up to 32MB in the project HMI/fonts, or set HMI_FONT_TTF.</source>
        <translation>没有找到可用的字体（IDE 内置的后备字体也不可用）。请在项目的 HMI/fonts 中放入不超过 32MB 的 .ttf/.otf/.ttc，或设置 HMI_FONT_TTF。</translation>
    </message>
    <message>
        <source>Not a usable TTF/OTF/TTC: %1</source>
        <translation>不是可用的 TTF/OTF/TTC：%1</translation>
    </message>
    <message>
        <source>Unable to read font %1</source>
        <translation>无法读取字体 %1</translation>
    </message>
    <message>
        <source>Unable to write the font license fonts/OFL.txt.</source>
        <translation>无法写入字体许可证 fonts/OFL.txt。</translation>
    </message>
</context>
<context>
    <name>HmiManagerFrame</name>
    <message>
        <source>The screen '%1' already exists; it is the same text in another Unicode form and would look the same in every list.</source>
        <translation>画面“%1”已存在；它是同一文本的另一种 Unicode 形式，在所有列表中看起来都一样。</translation>
    </message>
    <message>
        <source>A screen with this id already exists.</source>
        <translation>已存在此 id 的画面。</translation>
    </message>
    <message>
        <source>Not redone: the tag id %1 is taken by another tag since the rename of %2 was undone.</source>
        <translation>未重做：撤销 %2 的重命名后，标签 ID %1 已被另一个标签占用。</translation>
    </message>
    <message>
        <source>The HMI lists no screen %1.</source>
        <translation>HMI 未列出画面 %1。</translation>
    </message>
    <message>
        <source>Write {&quot;startupScreenId&quot;:&quot;Home&quot;,&quot;themeId&quot;:&quot;default&quot;} and optional alarms[] / recipes[] / trends[] / nav / users[] / settings / runtime / tags[] / scripts[] / tasks[] / connections[] / locales. Do not replace screens[] here — Create/Write %1/screens/&lt;id&gt; for pages, %1/templates/&lt;id&gt; for templates, %1/dialogs/&lt;id&gt; for popups. Read %1 or %1/index for the list. Alarms: %1/alarms. Recipes: %1/recipes. Trends: %1/trends. Nav: %1/nav. Users: %1/users (login policy: %1/settings). Runtime: %1/runtime. Tags: %1/tags. Scripts: %1/scripts. Tasks: %1/tasks. Connections: %1/connections. Locales: %1/locales. Each connections[] item needs id and driver from ListHmiCatalog(kind=driver, hmi_root=%1); use that spec&apos;s connection_skel (link, host/port or serialPort/baudRate, station). Each tags[] item must have id (name is accepted as an alias), e.g. {id:SineWave, type:REAL, init:0}. Soft tags omit connectionId. Device tags also set connectionId plus address (or addrType/addrOffset) from ListHmiCatalog(kind=addressSchema, types=[driver]); do not invent area prefixes. Tag id is letters, digits, and underscore only (Robot_State, not Robot.State). Tag qualityVar and alarm/recipe/trend/task variables may be a PLC variable, a Tag id, or a flattened PLC path such as Struct.Member or arr[0] (the path root must be declared in the PLC variable table; static indices only). ListCatalog(keyword=Struct.Member) returns a plc_var_path match with hmi_type and address for bindable flattened paths; Read also returns catalog.bindable_vars. Each scripts[] item must have id and source (body is accepted as an alias). Prefer description for the Scripts table (comment/name are accepted as aliases). Use hmi.read/hmi.write; empty source returns empty_script, invalid source returns invalid_script. Each tasks[] item references a scripts[] id via scriptId (legacy inline source is accepted). Do not embed new task script source; put source in scripts[] then set scriptId. Each locales.strings value must be an object of language codes to text, e.g. {Home.title:{en:Home, zh:Home}}; a bare string returns invalid_locale. languages[] lists codes (default en and zh; add more as needed). Leaf Writes replace that leaf&apos;s array/object. To add entries without wiping others, use Upsert on the same leaf paths (merge by id/key). Users accept {id,name,level,secretKind,pin}. secretKind is pin (default, 4-8 digits) or password (6-32 printable ASCII without spaces). Upsert without pin/pinHash keeps the existing credential and type; Write replaces users[] and clears omitted credentials. Send pin:&quot;&quot; to clear explicitly. Read returns hasPin, never pin or pinHash. pinHash in sha256$&lt;saltHex&gt;$&lt;hash&gt; form is also accepted for hash-only users.</source>
        <translation>Write {&quot;startupScreenId&quot;:&quot;Home&quot;,&quot;themeId&quot;:&quot;default&quot;} 以及可选的 alarms[] / recipes[] / trends[] / nav / users[] / settings / runtime / tags[] / scripts[] / tasks[] / connections[] / locales。不要在这里替换 screens[]——页面用 Create/Write %1/screens/&lt;id&gt;，模板用 %1/templates/&lt;id&gt;，弹窗用 %1/dialogs/&lt;id&gt;。读取 %1 或 %1/index 获取列表。报警：%1/alarms。配方：%1/recipes。趋势：%1/trends。导航：%1/nav。用户：%1/users（登录策略：%1/settings）。运行时：%1/runtime。变量：%1/tags。脚本：%1/scripts。任务：%1/tasks。连接：%1/connections。语言：%1/locales。每个 connections[] 项需要 id 和 driver，driver 取自 ListHmiCatalog(kind=driver, hmi_root=%1)；使用该 spec 的 connection_skel（link、host/port 或 serialPort/baudRate、station）。每个 tags[] 项必须有 id（也接受 name 作为别名），例如 {id:SineWave, type:REAL, init:0}。软变量省略 connectionId。设备变量还要设置 connectionId 以及 address（或 addrType/addrOffset），取自 ListHmiCatalog(kind=addressSchema, types=[driver])；不要自造区域前缀。变量 id 只能是字母、数字和下划线（Robot_State，而不是 Robot.State）。变量的 qualityVar 以及报警/配方/趋势/任务的变量可以是 PLC 变量、变量 id，或展开的 PLC 路径如 Struct.Member 或 arr[0]（路径根必须在 PLC 变量表中声明；只支持静态下标）。ListCatalog(keyword=Struct.Member) 会返回 plc_var_path 匹配项，包含可绑定展开路径的 hmi_type 和 address；Read 也会返回 catalog.bindable_vars。每个 scripts[] 项必须有 id 和 source（也接受 body 作为别名）。Scripts 表优先使用 description（也接受 comment/name 作为别名）。使用 hmi.read/hmi.write；空 source 返回 empty_script，无效 source 返回 invalid_script。每个 tasks[] 项通过 scriptId 引用一个 scripts[] id（也接受旧式内联 source）。不要嵌入新的任务脚本源码；把源码放进 scripts[] 后再设置 scriptId。每个 locales.strings 值必须是“语言代码→文本”的对象，例如 {Home.title:{en:Home, zh:Home}}；单独的字符串返回 invalid_locale。languages[] 列出语言代码（默认 en 和 zh；需要时可添加更多）。叶子 Write 会替换该叶子的数组/对象。要添加条目而不清除其他条目，请对相同的叶子路径使用 Upsert（按 id/key 合并）。用户接受 {id,name,level,secretKind,pin}。secretKind 为 pin（默认，4-8 位数字）或 password（6-32 个不含空格的可打印 ASCII 字符）。不带 pin/pinHash 的 Upsert 保留现有凭据和类型；Write 替换 users[] 并清除省略的凭据。发送 pin:&quot;&quot; 可显式清除。Read 返回 hasPin，从不返回 pin 或 pinHash。也接受 sha256$&lt;saltHex&gt;$&lt;hash&gt; 形式的 pinHash，用于仅存哈希的用户。</translation>
    </message>
    <message>
        <source>Write %1/locales replaces the whole locales document. Prefer Upsert %1/locales with only new/changed strings; content object e.g. {strings:{Home.title:{en:Home, zh:Home}}}. Each strings value must be an object of language codes to text, not a bare string (invalid_locale). languages[] lists codes; default is en and zh, add more as needed.</source>
        <translation>Write %1/locales 会替换整个 locales 文档。优先对 %1/locales 使用 Upsert，只给出新增/修改的文本；content 对象例如 {strings:{Home.title:{en:Home, zh:Home}}}。每个 strings 值必须是“语言代码→文本”的对象，而不是单独的字符串（invalid_locale）。languages[] 列出语言代码；默认是 en 和 zh，需要时可添加更多。</translation>
    </message>
    <message>
        <source>The screen id is %1 bytes long; at most %2 bytes (UTF-8) fit the name of its file.</source>
        <translation>画面 ID 长 %1 字节；其文件名最多容纳 %2 字节（UTF-8）。</translation>
    </message>
    <message>
        <source>The screen &apos;%1&apos; already exists; screen ids must differ in more than case.</source>
        <translation>画面“%1”已存在；画面 ID 不能仅大小写不同。</translation>
    </message>
    <message>
        <source>Invalid screen id.</source>
        <translation>画面 id 无效。</translation>
    </message>
    <message>
        <source>HMI</source>
        <translation>HMI</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>（无）</translation>
    </message>
    <message>
        <source>A connection with this id already exists.</source>
        <translation>已存在此 id 的连接。</translation>
    </message>
    <message>
        <source>A tag with this id already exists.</source>
        <translation>已存在此 id 的变量。</translation>
    </message>
    <message>
        <source>Add Connection</source>
        <translation>添加连接</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>Address does not match this driver&apos;s register areas.
Connection: %1 (driver: %2)
Examples: %3</source>
        <translation>地址与该驱动的寄存器区域不匹配。
连接：%1（驱动：%2）
示例：%3</translation>
    </message>
    <message>
        <source>Always scan</source>
        <translation>始终采集</translation>
    </message>
    <message>
        <source>Baud rate is invalid.</source>
        <translation>波特率无效。</translation>
    </message>
    <message>
        <source>Bit</source>
        <translation>位</translation>
    </message>
    <message>
        <source>Bit number is out of range.
%1</source>
        <translation>位号超出范围。
%1</translation>
    </message>
    <message>
        <source>Collect this tag even when no screen shows it. Tags referenced by alarms, trends, tasks, or scripts are collected automatically and do not need this.</source>
        <translation>即使没有画面显示该变量也采集它。被报警、趋势、任务或脚本引用的变量会自动采集，无需勾选。</translation>
    </message>
    <message>
        <source>Composed</source>
        <translation>组合</translation>
    </message>
    <message>
        <source>Confirm before write</source>
        <translation>写入前确认</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Connection &quot;%1&quot; already targets the same device. Change the endpoint or edit the existing connection.</source>
        <translation>连接“%1”已指向同一设备。请修改端点或编辑现有连接。</translation>
    </message>
    <message>
        <source>Create connection</source>
        <translation>创建连接</translation>
    </message>
    <message>
        <source>Device address is empty.
Connection: %1 (driver: %2)
Please fill Address / Register area + Offset.
Examples: %3</source>
        <translation>设备地址为空。
连接：%1（驱动：%2）
请填写地址 / 寄存器区域 + 偏移。
示例：%3</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>启用</translation>
    </message>
    <message>
        <source>Ethernet</source>
        <translation>以太网</translation>
    </message>
    <message>
        <source>Examples: %1</source>
        <translation>示例：%1</translation>
    </message>
    <message>
        <source>Host is required for Ethernet.</source>
        <translation>以太网连接需要主机地址。</translation>
    </message>
    <message>
        <source>In-process</source>
        <translation>进程内</translation>
    </message>
    <message>
        <source>Interface %1 already has %2 connection(s); max is %3.</source>
        <translation>接口 %1 已有 %2 个连接；最多 %3 个。</translation>
    </message>
    <message>
        <source>Invalid device address.
%1
Connection: %2 (%3)
Examples: %4</source>
        <translation>设备地址无效。
%1
连接：%2（%3）
示例：%4</translation>
    </message>
    <message>
        <source>Invalid id.</source>
        <translation>id 无效。</translation>
    </message>
    <message>
        <source>Linear scale (raw to engineering)</source>
        <translation>线性缩放（原始值到工程值）</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>偏移</translation>
    </message>
    <message>
        <source>Offset format is invalid.
%1
Examples: %2</source>
        <translation>偏移格式无效。
%1
示例：%2</translation>
    </message>
    <message>
        <source>Offset is empty.
Please enter a register offset.
Examples: %1</source>
        <translation>偏移为空。
请输入寄存器偏移。
示例：%1</translation>
    </message>
    <message>
        <source>Offset is empty.
Select a register area and enter an offset.
Example: area &quot;%1&quot;, offset 0 → %2
Connection: %3 (%4)</source>
        <translation>偏移为空。
请选择寄存器区域并输入偏移。
示例：区域“%1”，偏移 0 → %2
连接：%3（%4）</translation>
    </message>
    <message>
        <source>Offset is out of range for this register area.
%1</source>
        <translation>偏移超出该寄存器区域的范围。
%1</translation>
    </message>
    <message>
        <source>Optional description for this connection.</source>
        <translation>该连接的可选描述。</translation>
    </message>
    <message>
        <source>Optional description for this tag.</source>
        <translation>该变量的可选描述。</translation>
    </message>
    <message>
        <source>Port name is required.</source>
        <translation>需要端口名称。</translation>
    </message>
    <message>
        <source>Register area</source>
        <translation>寄存器区域</translation>
    </message>
    <message>
        <source>Register area is not valid for the selected type.
%1
Change Type or pick another register area.
Examples: %2</source>
        <translation>寄存器区域对所选类型无效。
%1
请更改类型或选择其他寄存器区域。
示例：%2</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>变量</translation>
    </message>
    <message>
        <source>Unknown register area.
%1
Available examples: %2
Connection: %3 (%4)</source>
        <translation>未知的寄存器区域。
%1
可用示例：%2
连接：%3（%4）</translation>
    </message>
    <message>
        <source>e.g. 0</source>
        <translation>例如 0</translation>
    </message>
    <message>
        <source>max %1</source>
        <translation>最大 %1</translation>
    </message>
    <message>
        <source>project PLC (implicit)</source>
        <translation>项目 PLC（隐式）</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>Rename picture</source>
        <translation>重命名图片</translation>
    </message>
    <message>
        <source>Rename screen</source>
        <translation>重命名画面</translation>
    </message>
    <message>
        <source>Rename tag</source>
        <translation>重命名变量</translation>
    </message>
</context>
<context>
    <name>HmiScreenEditor</name>
    <message>
        <source>HMI validation failed with %1 issues, the first: %2</source>
        <translation>HMI 校验失败，共 %1 个问题，第一个：%2</translation>
    </message>
    <message>
        <source>Write screen %1</source>
        <translation>写入画面 %1</translation>
    </message>
    <message>
        <source>Screen %1 did not read from its file; it is not written.</source>
        <translation>画面 %1 未能从其文件读取；不写入。</translation>
    </message>
    <message>
        <source>page → %1/screens/&lt;id&gt;, template → %1/templates/&lt;id&gt;, popup → %1/dialogs/&lt;id&gt;. Example popup: Write %1/dialogs/AlarmPopup with kind=popup.</source>
        <translation>page → %1/screens/&lt;id&gt;，template → %1/templates/&lt;id&gt;，popup → %1/dialogs/&lt;id&gt;。弹窗示例：Write %1/dialogs/AlarmPopup，kind=popup。</translation>
    </message>
    <message>
        <source>kind must be page, popup, or template.</source>
        <translation>kind 必须为 page、popup 或 template。</translation>
    </message>
    <message>
        <source>Write a new or small screen as a JSON object (schemaVersion 1): screenId, kind=page|popup|template, optional templateScreenId (page only: template id, none, or omit for runtime default), width, height, background, elements[]. Copy width/height from Read; omit them to keep the current canvas. Prefer a short shell Write (elements may be empty), then Upsert widgets. Each element needs id, type, x,y,w,h,z, optional description/props/bindings/actions. Discover widget types and props with ListHmiCatalog(kind=component); use defaultProps plus common_props for props keys; bindable for bindings[].prop; actionEvents/actionCmds for actions (do not use hide/show/enable/disable even if listed). props.textKey must exist in %1/locales (LOC-001: Write warns, ReadLints/build fails). bindings: [{prop,var}] (array; a single {prop,var} object is also accepted). var may be a PLC variable, an existing Tag id, or a flattened PLC path such as Struct.Member, arr[0], or arr[0].Member (root must be declared in the PLC variable table; dynamic indices and pointers are rejected). bindable_vars lists valid candidates. Optional scripts[]: {event:onOpen|onClose, scriptId} referencing %1/scripts. cmd=script actions use scriptId, not inline source. Geometry is snapped to an 8px grid. After the page has widgets, or after a truncated Write, do not Write the full page again — Upsert one element or a batch by id. Write/Upsert: pass content as a JSON object in arguments, not a string of JSON.</source>
        <translation>以 JSON 对象（schemaVersion 1）写入新画面或小画面：screenId、kind=page|popup|template、可选 templateScreenId（仅 page：模板 id、none，或省略以使用运行时默认值）、width、height、background、elements[]。从 Read 复制 width/height；省略它们可保留当前画布。优先先写一个简短的外壳 Write（elements 可以为空），再 Upsert 控件。每个元件需要 id、type、x,y,w,h,z，以及可选的 description/props/bindings/actions。用 ListHmiCatalog(kind=component) 查找控件类型和属性；props 键使用 defaultProps 加 common_props；bindings[].prop 用 bindable；actions 用 actionEvents/actionCmds（即使列出也不要使用 hide/show/enable/disable）。props.textKey 必须存在于 %1/locales 中（LOC-001：Write 给出警告，ReadLints/构建失败）。bindings：[{prop,var}]（数组；也接受单个 {prop,var} 对象）。var 可以是 PLC 变量、已有的变量 id，或展开的 PLC 路径如 Struct.Member、arr[0] 或 arr[0].Member（根必须在 PLC 变量表中声明；动态下标和指针会被拒绝）。bindable_vars 列出有效候选。可选 scripts[]：{event:onOpen|onClose, scriptId}，引用 %1/scripts。cmd=script 的动作使用 scriptId，而不是内联源码。几何尺寸对齐到 8px 网格。页面已有控件后，或 Write 被截断后，不要再次 Write 整个页面——按 id Upsert 一个元件或一批元件。Write/Upsert：在参数中以 JSON 对象传入 content，而不是 JSON 字符串。</translation>
    </message>
    <message>
        <source>Upsert the document path (screens/templates/dialogs/&lt;ScreenId&gt;) merges by element id. Same id: field-level merge — only keys present in the payload change (type/x/y/w/h/z/description/groupId); omitted keys keep prior values. props/params shallow-merge by key (null removes a key). If bindings or actions is present, that array replaces the prior list (omit the key to keep; [] clears). A new id is appended (needs type and x/y/w/h/z). Layered widgets (panel under content, z-order) stay. Do not invent a new id for an existing widget. Overlap does not delete others. content.elements may be one widget or a batch. Omitted widgets stay. Delete only with content.delete (or delete_elements) as an id array. Do not change width/height. Do not use StrReplace. The whole Upsert batch is atomic: on validation failure nothing is saved, and ids that existed only in the rejected payload are still new on retry. Fix lint by Upserting the listed element_id values only.</source>
        <translation>Upsert 文档路径（screens/templates/dialogs/&lt;ScreenId&gt;）按元件 id 合并。相同 id：按字段合并——只改变载荷中出现的键（type/x/y/w/h/z/description/groupId）；省略的键保留原值。props/params 按键浅合并（null 删除该键）。若出现 bindings 或 actions，该数组替换原列表（省略该键则保留；[] 清空）。新 id 会被追加（需要 type 和 x/y/w/h/z）。分层控件（内容下方的面板、z 顺序）保持不变。不要为已有控件自造新 id。重叠不会删除其他控件。content.elements 可以是一个控件或一批控件。省略的控件保持不变。只能通过 content.delete（或 delete_elements）以 id 数组删除。不要更改 width/height。不要使用 StrReplace。整个 Upsert 批次是原子的：校验失败时什么都不保存，只在被拒载荷中出现的 id 重试时仍是新 id。修正 lint 时只 Upsert 列出的 element_id。</translation>
    </message>
    <message>
        <source>Upsert elements must include id.</source>
        <translation>Upsert 的元件必须包含 id。</translation>
    </message>
    <message>
        <source>The write was rolled back; this screen is unchanged. elements_index lists the ids that exist now; ids that appeared only in this payload do not exist. Each diagnostic is CODE, message, and optional element_id. SCR-001 means JS subset forbids eval, loops, try, function, and similar. LOC-001 means props.textKey / messageKey is missing from %1/locales (Write may warn; ReadLints/build fails). HEX-001 means a color prop is a malformed hex; use #RGB or #RRGGBB (theme tokens are preferred; 8-digit alpha hex is not allowed). TOK-002 means a color prop names an unknown theme token. CTR-001 compares text color with the nearest solid element below it in z-order (falling back to the screen background); change the text color or that element&apos;s background. SRC-003 means Trend needs props.trendId pointing at %1/trends with pens, or props.pens as VAR=token/hex,... using existing variables (prefer under props; pens string not a bare placeholder like PV/SP). Fix listed element_id values with Upsert; do not Write the full page. Or ReadLints on this screen path.</source>
        <translation>写入已回滚；此画面未改变。elements_index 列出当前存在的 id；只出现在此次载荷中的 id 并不存在。每条诊断为 CODE、消息和可选的 element_id。SCR-001 表示 JS 子集禁止 eval、循环、try、function 等。LOC-001 表示 props.textKey / messageKey 在 %1/locales 中不存在（Write 可能给出警告；ReadLints/构建会失败）。HEX-001 表示颜色属性是格式错误的十六进制值；请使用 #RGB 或 #RRGGBB（优先使用主题色标记；不允许 8 位带透明度的十六进制）。TOK-002 表示颜色属性指定了未知的主题色标记。CTR-001 将文字颜色与 z 顺序中其下方最近的实心元件比较（没有则与画面背景比较）；请更改文字颜色或该元件的背景。SRC-003 表示 Trend 需要 props.trendId 指向带 pens 的 %1/trends，或 props.pens 形如 VAR=token/hex,...，并使用已存在的变量（优先放在 props 下；pens 字符串不能是 PV/SP 这样的占位符）。请用 Upsert 修正列出的 element_id；不要 Write 整个页面。或对此画面路径执行 ReadLints。</translation>
    </message>
    <message>
        <source>The write was rolled back; this screen is unchanged. Bindings may use PLC variables declared in the PLC variable table, including flattened members/elements such as Struct.Member, arr[0], or arr[0].Member. The path root must be a PLC variable; dynamic indices and pointers are not supported.</source>
        <translation>写入已回滚；此画面未改变。绑定可以使用 PLC 变量表中声明的 PLC 变量，包括展开的成员/元素，如 Struct.Member、arr[0] 或 arr[0].Member。路径根必须是 PLC 变量；不支持动态下标和指针。</translation>
    </message>
    <message>
        <source>The id is not on the current screen, so it is treated as a new element. Include type, x, y, w, h, and z. The failed Upsert was not saved. </source>
        <translation>此 id 不在当前画面上，因此被视为新元件。请包含 type、x、y、w、h 和 z。失败的 Upsert 未保存。 </translation>
    </message>
    <message>
        <source>New Upsert element &quot;%1&quot; must include type.</source>
        <translation>新 Upsert 的元件“%1”必须包含 type。</translation>
    </message>
    <message>
        <source>HMI validation failed with %1 issues.</source>
        <translation>HMI 校验失败，共 %1 个问题。</translation>
    </message>
    <message>
        <source>HMI schemaVersion must be %1.</source>
        <translation>HMI schemaVersion 必须为 %1。</translation>
    </message>
    <message>
        <source>HMI path binding failed with %1 issues.</source>
        <translation>HMI 路径绑定失败，共 %1 个问题。</translation>
    </message>
    <message>
        <source>Element %1: %2 has the wrong type.</source>
        <translation>元件 %1：%2 的类型错误。</translation>
    </message>
    <message>
        <source>Duplicate element id %1.</source>
        <translation>元件 id %1 重复。</translation>
    </message>
    <message>
        <source>Document kind &quot;%1&quot; must use path folder &quot;%2&quot; (got path ending without /%2).</source>
        <translation>文档类型“%1”必须使用路径文件夹“%2”（得到的路径不是以 /%2 结尾）。</translation>
    </message>
    <message>
        <source>Do not change page width (%1).</source>
        <translation>不要更改页面宽度（%1）。</translation>
    </message>
    <message>
        <source>Do not change page height (%1).</source>
        <translation>不要更改页面高度（%1）。</translation>
    </message>
    <message>
        <source>Copy width/height from Read, or omit them. Add another page if content does not fit.</source>
        <translation>从 Read 复制 width/height，或省略它们。内容放不下时再添加一个页面。</translation>
    </message>
    <message>
        <source>%1: the screen would hold %2, past what the panel reads of one screen</source>
        <translation>%1：画面将包含 %2，超出面板读取一个画面的上限</translation>
    </message>
    <message>
        <source>%1 elements, more than the %2 the panel shows on one screen</source>
        <translation>%1 个元素，超过面板在一个画面上显示的 %2 个</translation>
    </message>
    <message>
        <source>Select color</source>
        <translation>选择颜色</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Assign a Scene SVG (src) before editing drivers.</source>
        <translation>编辑驱动前请先指定 Scene SVG（src）。</translation>
    </message>
    <message>
        <source>Bind SVG nodes to tags. Saving writes the same drivers JSON the AI tools use.</source>
        <translation>将 SVG 节点绑定到变量。保存时写入的 drivers JSON 与 AI 工具使用的相同。</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Each row maps a value to color / image / text. Empty cells are allowed.</source>
        <translation>每一行把一个值映射到颜色 / 图片 / 文本。允许空单元格。</translation>
    </message>
    <message>
        <source>Each row: min ≤ value ≤ max → color. Format is min,max,color;...</source>
        <translation>每一行：min ≤ 值 ≤ max → 颜色。格式为 min,max,color;...</translation>
    </message>
    <message>
        <source>Edit points</source>
        <translation>编辑点</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>映射</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Name = legend. Value can be a number or a Tag. Each row has its own color.</source>
        <translation>名称 = 图例。值可以是数字或变量。每一行有自己的颜色。</translation>
    </message>
    <message>
        <source>Node</source>
        <translation>节点</translation>
    </message>
    <message>
        <source>Normalized coordinates (0..1). Drag vertices in the preview, or edit the table. Add extends perpendicular to the last segment; double-click an edge inserts a perpendicular stub. Delete removes the selection.</source>
        <translation>归一化坐标（0..1）。在预览中拖动顶点，或编辑表格。“添加”沿最后一段的垂直方向延伸；双击一条边插入一段垂直短线。Delete 删除所选内容。</translation>
    </message>
    <message>
        <source>Normalized coordinates (0..1). Drag vertices in the preview, or edit the table. Double-click an edge to insert; Delete removes the selection.</source>
        <translation>归一化坐标（0..1）。在预览中拖动顶点，或编辑表格。双击一条边插入顶点；Delete 删除所选内容。</translation>
    </message>
    <message>
        <source>Regular polygon</source>
        <translation>正多边形</translation>
    </message>
    <message>
        <source>Sides</source>
        <translation>边数</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文本</translation>
    </message>
    <message>
        <source>This SVG has no node ids. Add id attributes to parts that should animate, or type a node name.</source>
        <translation>该 SVG 没有节点 id。请给需要动画的部分添加 id 属性，或输入节点名称。</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
    <message>
        <source>Value / Tag</source>
        <translation>值 / 变量</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>变量</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>修改</translation>
    </message>
    <message>
        <source>工程</source>
        <translation>工程</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>浏览</source>
        <translation>浏览</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>New screen %1</source>
        <translation>新建画面 %1</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Drag vertices. Double-click an edge to insert. Delete removes selection.</source>
        <translation>拖动顶点。双击边可插入顶点。按 Delete 删除所选。</translation>
    </message>
</context>
<context>
    <name>Review</name>
    <message>
        <source>%1: element id %2 is no valid id (letters, digits and _ only); the panel drops the element</source>
        <translation>%1：元素 ID %2 不是有效的 ID（仅限字母、数字和 _）；面板将丢弃该元素</translation>
    </message>
    <message>
        <source>%1: %2 elements, more than the %3 the panel shows on one screen</source>
        <translation>%1：%2 个元素，超过面板单个画面可显示的 %3 个</translation>
    </message>
    <message>
        <source> (did you mean &quot;gotoScreen&quot;?)</source>
        <translation> （是否想用“gotoScreen”？）</translation>
    </message>
    <message>
        <source> (did you mean &quot;write&quot;?)</source>
        <translation> （是否想用“write”？）</translation>
    </message>
    <message>
        <source>%1: CTR-001 text color too close to background (contrast %2, fg=%3 bg=%4) (element %5)</source>
        <translation>%1：CTR-001 文字颜色与背景过于接近（对比度 %2，前景=%3 背景=%4）（元件 %5）</translation>
    </message>
    <message>
        <source>%1: HEX-001 invalid hex color %2, use #RGB or #RRGGBB (element %3)</source>
        <translation>%1：HEX-001 无效的十六进制颜色 %2，请使用 #RGB 或 #RRGGBB（元件 %3）</translation>
    </message>
    <message>
        <source>%1: LOC-001 locale key %2 has no text (element %3)</source>
        <translation>%1：LOC-001 语言键 %2 没有文本（元件 %3）</translation>
    </message>
    <message>
        <source>%1: LOC-001 unknown locale key %2 (element %3)</source>
        <translation>%1：LOC-001 未知的语言键 %2（元件 %3）</translation>
    </message>
    <message>
        <source>%1: LOG-004 minLevel %2 exceeds reachable level %3 (element %4)</source>
        <translation>%1：LOG-004 minLevel %2 超过了可达到的级别 %3（元件 %4）</translation>
    </message>
    <message>
        <source>%1: LOG-004 screen minLevel %2 exceeds reachable level %3</source>
        <translation>%1：LOG-004 画面 minLevel %2 超过了可达到的级别 %3</translation>
    </message>
    <message>
        <source>%1: LOG-005 minLevel %2 is not an integer 0-9 (element %3)</source>
        <translation>%1：LOG-005 minLevel %2 不是 0-9 的整数（元件 %3）</translation>
    </message>
    <message>
        <source>%1: LOG-006 LoginPanel ignores minLevel/accessMode (element %2)</source>
        <translation>%1：LOG-006 LoginPanel 忽略 minLevel/accessMode（元件 %2）</translation>
    </message>
    <message>
        <source>%1: LOG-008 login action embeds a user/PIN in screen JSON; use LoginPanel (element %2)</source>
        <translation>%1：LOG-008 登录动作在画面 JSON 中嵌入了用户/PIN；请使用 LoginPanel（元件 %2）</translation>
    </message>
    <message>
        <source>%1: SRC-002 Scene needs props.src (element %2)</source>
        <translation>%1：SRC-002 Scene 需要 props.src（元件 %2）</translation>
    </message>
    <message>
        <source>%1: SRC-002 Scene src must be an SVG file (got %2, element %3)</source>
        <translation>%1：SRC-002 Scene 的 src 必须是 SVG 文件（得到 %2，元件 %3）</translation>
    </message>
    <message>
        <source>%1: SRC-002 unknown Scene src %2 (element %3)</source>
        <translation>%1：SRC-002 未知的 Scene src %2（元件 %3）</translation>
    </message>
    <message>
        <source>%1: SRC-002 use type Scene with props.src instead of %2 (element %3)</source>
        <translation>%1：SRC-002 请使用 type Scene 加 props.src，而不是 %2（元件 %3）</translation>
    </message>
    <message>
        <source>%1: Scene SVG is not allowed (element %3): %2</source>
        <translation>%1：不允许使用该 Scene SVG（元件 %3）：%2</translation>
    </message>
    <message>
        <source>%1: Scene driver does not change node %2 (map %3, element %4)</source>
        <translation>%1：Scene 驱动不会改变节点 %2（映射 %3，元件 %4）</translation>
    </message>
    <message>
        <source>%1: Scene driver needs node, var, and map (element %2)</source>
        <translation>%1：Scene 驱动需要 node、var 和 map（元件 %2）</translation>
    </message>
    <message>
        <source>%1: Scene driver var %2 must use letters, digits, and underscore (node %3, element %4)</source>
        <translation>%1：Scene 驱动变量 %2 只能使用字母、数字和下划线（节点 %3，元件 %4）</translation>
    </message>
    <message>
        <source>%1: Scene map %2 is not allowed (node %3, var %4, element %5); allowed: height/width/x/y/opacity/spin/swap (not fill/stroke/color tables)</source>
        <translation>%1：不允许使用 Scene 映射 %2（节点 %3，变量 %4，元件 %5）；允许：height/width/x/y/opacity/spin/swap（不允许 fill/stroke/color 表）</translation>
    </message>
    <message>
        <source>%1: Scene node %2 is not in the SVG (element %3)</source>
        <translation>%1：Scene 节点 %2 不在 SVG 中（元件 %3）</translation>
    </message>
    <message>
        <source>%1: Scene varPrefix %2 must use letters, digits, and underscore (element %3)</source>
        <translation>%1：Scene varPrefix %2 只能使用字母、数字和下划线（元件 %3）</translation>
    </message>
    <message>
        <source>%1: TOK-002 unknown theme token %2 (element %3)</source>
        <translation>%1：TOK-002 未知的主题色标记 %2（元件 %3）</translation>
    </message>
    <message>
        <source>%1: duplicate element id %2</source>
        <translation>%1：元件 id %2 重复</translation>
    </message>
    <message>
        <source>%1: element is missing id</source>
        <translation>%1：元件缺少 id</translation>
    </message>
    <message>
        <source>%1: gotoScreen target %2 does not exist (element %3)</source>
        <translation>%1：gotoScreen 的目标 %2 不存在（元件 %3）</translation>
    </message>
    <message>
        <source>%1: template %2 is not kind=template</source>
        <translation>%1：模板 %2 不是 kind=template</translation>
    </message>
    <message>
        <source>%1: template screen %2 does not exist</source>
        <translation>%1：模板画面 %2 不存在</translation>
    </message>
    <message>
        <source>%1: templateScreenId must not be this screen</source>
        <translation>%1：templateScreenId 不能是本画面</translation>
    </message>
    <message>
        <source>%1: unknown alarm %2 (element %3)</source>
        <translation>%1：未知报警 %2（元件 %3）</translation>
    </message>
    <message>
        <source>%1: unknown component type %2 (element %3)</source>
        <translation>%1：未知组件类型 %2（元件 %3）</translation>
    </message>
    <message>
        <source>%1: unknown quality variable %2 (element %3)</source>
        <translation>%1：未知质量变量 %2（元件 %3）</translation>
    </message>
    <message>
        <source>%1: unknown trend %2 (element %3)</source>
        <translation>%1：未知趋势 %2（元件 %3）</translation>
    </message>
    <message>
        <source>%1: unknown variable %2 (element %3)</source>
        <translation>%1：未知变量 %2（元件 %3）</translation>
    </message>
    <message>
        <source>%1: unknown variable %2 (node %3, element %4)</source>
        <translation>%1：未知变量 %2（节点 %3，元件 %4）</translation>
    </message>
    <message>
        <source>%1: variable %2 limits written values to %3 .. %4 but the widget allows %5 .. %6; change the variable&apos;s range in the variable table (element %7)</source>
        <translation>%1：变量 %2 将写入值限制在 %3 .. %4，但控件允许 %5 .. %6；请在变量表中修改该变量的范围（元件 %7）</translation>
    </message>
    <message>
        <source>Alarm %1: unknown variable %2</source>
        <translation>报警 %1：未知变量 %2</translation>
    </message>
    <message>
        <source>Arc has no value binding</source>
        <translation>圆弧没有值绑定</translation>
    </message>
    <message>
        <source>Connection %1: unknown tag %2</source>
        <translation>连接 %1：未知变量 %2</translation>
    </message>
    <message>
        <source>Current recipe %1 does not exist</source>
        <translation>当前配方 %1 不存在</translation>
    </message>
    <message>
        <source>Default template %1 is not kind=template</source>
        <translation>默认模板 %1 不是 kind=template</translation>
    </message>
    <message>
        <source>Duplicate tag id %1</source>
        <translation>变量 id %1 重复</translation>
    </message>
    <message>
        <source>Duplicate user id %1</source>
        <translation>用户 id %1 重复</translation>
    </message>
    <message>
        <source>LOC-001 Alarm %1: locale key %2 has no text</source>
        <translation>LOC-001 报警 %1：语言键 %2 没有文本</translation>
    </message>
    <message>
        <source>LOC-001 Alarm %1: unknown locale key %2</source>
        <translation>LOC-001 报警 %1：未知的语言键 %2</translation>
    </message>
    <message>
        <source>LOG-003 controls or screens require level above guest level %1 but no LoginPanel or login action is present; users cannot log in</source>
        <translation>LOG-003 有控件或画面要求高于访客级别 %1 的级别，但没有 LoginPanel 或登录动作；用户无法登录</translation>
    </message>
    <message>
        <source>LOG-003 login entry is present but no user has a PIN/password; guests cannot be elevated</source>
        <translation>LOG-003 存在登录入口，但没有用户设置 PIN/密码；访客无法提升权限</translation>
    </message>
    <message>
        <source>LOG-003 no PIN/password user has a level above guest level %1; gated controls stay unreachable</source>
        <translation>LOG-003 没有设置 PIN/密码的用户级别高于访客级别 %1；受限控件仍不可达</translation>
    </message>
    <message>
        <source>Nav item %1: screen %2 does not exist</source>
        <translation>导航项 %1：画面 %2 不存在</translation>
    </message>
    <message>
        <source>Recipe %1: unknown variable %2</source>
        <translation>配方 %1：未知变量 %2</translation>
    </message>
    <message>
        <source>Scene has no drivers</source>
        <translation>Scene 没有驱动</translation>
    </message>
    <message>
        <source>Scene has varPrefix but no drivers</source>
        <translation>Scene 有 varPrefix 但没有驱动</translation>
    </message>
    <message>
        <source>Tag %1: TAG-001 %2, runtime treats it as an internal variable</source>
        <translation>变量 %1：TAG-001 %2，运行时将其视为内部变量</translation>
    </message>
    <message>
        <source>Tag %1: unknown connection %2</source>
        <translation>变量 %1：未知连接 %2</translation>
    </message>
    <message>
        <source>Template screen %1 does not exist</source>
        <translation>模板画面 %1 不存在</translation>
    </message>
    <message>
        <source>Trend %1: unknown variable %2</source>
        <translation>趋势 %1：未知变量 %2</translation>
    </message>
    <message>
        <source>User %1: LOG-002 has no PIN/password and cannot log in</source>
        <translation>用户 %1：LOG-002 没有 PIN/密码，无法登录</translation>
    </message>
    <message>
        <source>User %1: LOG-007 level %2 is below guest level %3; signing in lowers access</source>
        <translation>用户 %1：LOG-007 级别 %2 低于访客级别 %3；登录反而降低权限</translation>
    </message>
    <message>
        <source>User %1: LOG-009 %2 does not match the policy (PIN 4-8 digits; password 6-32 printable ASCII without spaces)</source>
        <translation>用户 %1：LOG-009 %2 不符合策略（PIN 为 4-8 位数字；密码为 6-32 个不含空格的可打印 ASCII 字符）</translation>
    </message>
    <message>
        <source>action &quot;%1&quot; requires screenId</source>
        <translation>动作“%1”需要 screenId</translation>
    </message>
    <message>
        <source>action &quot;%1&quot; requires var</source>
        <translation>动作“%1”需要 var</translation>
    </message>
    <message>
        <source>action &quot;script&quot; requires scriptId or inline source</source>
        <translation>动作“script”需要 scriptId 或内联源码</translation>
    </message>
    <message>
        <source>alarm widget but project has no alarms</source>
        <translation>有报警控件，但工程中没有报警</translation>
    </message>
    <message>
        <source>connection %1 does not exist</source>
        <translation>连接 %1 不存在</translation>
    </message>
    <message>
        <source>dual-state images require binding &quot;active&quot;</source>
        <translation>双态图像需要绑定“active”</translation>
    </message>
    <message>
        <source>has no connection</source>
        <translation>没有连接</translation>
    </message>
    <message>
        <source>has no device address on connection %1</source>
        <translation>在连接 %1 上没有设备地址</translation>
    </message>
    <message>
        <source>requires a click action</source>
        <translation>需要单击动作</translation>
    </message>
    <message>
        <source>requires binding &quot;active&quot;</source>
        <translation>需要绑定“active”</translation>
    </message>
    <message>
        <source>requires binding &quot;value&quot;</source>
        <translation>需要绑定“value”</translation>
    </message>
    <message>
        <source>requires imageOff or text</source>
        <translation>需要 imageOff 或 text</translation>
    </message>
    <message>
        <source>requires navigation items</source>
        <translation>需要导航项</translation>
    </message>
    <message>
        <source>requires props.src</source>
        <translation>需要 props.src</translation>
    </message>
    <message>
        <source>requires props.trendId (trends leaf with pens) or props.pens VAR=color bound to existing variables</source>
        <translation>需要 props.trendId（带 pens 的 trends 叶子）或 props.pens VAR=color 绑定到已有变量</translation>
    </message>
    <message>
        <source>requires recipeId</source>
        <translation>需要 recipeId</translation>
    </message>
    <message>
        <source>requires text or value</source>
        <translation>需要 text 或 value</translation>
    </message>
    <message>
        <source>unknown %1 %2</source>
        <translation>未知的 %1 %2</translation>
    </message>
    <message>
        <source>unknown action cmd &quot;%1&quot;%2</source>
        <translation>未知的动作 cmd“%1”%2</translation>
    </message>
    <message>
        <source>unknown recipe %1</source>
        <translation>未知配方 %1</translation>
    </message>
    <message>
        <source>unknown src %1</source>
        <translation>未知 src %1</translation>
    </message>
</context>
<context>
    <name>HmiBindingResolve</name>
    <message>
        <source>Address %1 is a bit point and cannot be bound to a numeric value</source>
        <translation>地址 %1 是位地址，不能绑定到数值</translation>
    </message>
    <message>
        <source>Address %1 is already used by variable %2 (%3)</source>
        <translation>地址 %1 已被变量 %2（%3）使用</translation>
    </message>
    <message>
        <source>Area %1 does not support bit addresses</source>
        <translation>区域 %1 不支持位地址</translation>
    </message>
    <message>
        <source>Bit number must be in 0..%1</source>
        <translation>位号必须在 0..%1 之间</translation>
    </message>
    <message>
        <source>Cannot parse address %1</source>
        <translation>无法解析地址 %1</translation>
    </message>
    <message>
        <source>Invalid address %1</source>
        <translation>无效的地址 %1</translation>
    </message>
    <message>
        <source>No tag table</source>
        <translation>没有变量表</translation>
    </message>
    <message>
        <source>Offset %1 is not valid for radix %2</source>
        <translation>偏移 %1 对进制 %2 无效</translation>
    </message>
    <message>
        <source>Offset is above the upper bound of %1</source>
        <translation>偏移超出 %1 的上限</translation>
    </message>
    <message>
        <source>Offset is below the lower bound of %1</source>
        <translation>偏移低于 %1 的下限</translation>
    </message>
    <message>
        <source>PLC path is empty</source>
        <translation>PLC 路径为空</translation>
    </message>
    <message>
        <source>PLC variable %1 has an invalid address: %2</source>
        <translation>PLC 变量 %1 的地址无效：%2</translation>
    </message>
    <message>
        <source>PLC variable %1 has no usable register address</source>
        <translation>PLC 变量 %1 没有可用的寄存器地址</translation>
    </message>
    <message>
        <source>PLC variable %1 is not a bindable scalar</source>
        <translation>PLC 变量 %1 不是可绑定的标量</translation>
    </message>
    <message>
        <source>PLC variable %1 was deleted or renamed; the binding is invalid</source>
        <translation>PLC 变量 %1 已被删除或重命名；该绑定无效</translation>
    </message>
    <message>
        <source>PLC variable name %1 cannot be used as an HMI tag id</source>
        <translation>PLC 变量名 %1 不能用作 HMI 变量 id</translation>
    </message>
    <message>
        <source>Path %1 is already used by variable %2 (%3)</source>
        <translation>路径 %1 已被变量 %2（%3）使用</translation>
    </message>
    <message>
        <source>Type %2 of variable %1 cannot be used for this binding</source>
        <translation>变量 %1 的类型 %2 不能用于此绑定</translation>
    </message>
    <message>
        <source>Unknown register area %1</source>
        <translation>未知的寄存器区域 %1</translation>
    </message>
    <message>
        <source>Variable %1 is already used by %2</source>
        <translation>变量 %1 已被 %2 使用</translation>
    </message>
    <message>
        <source>Variable count has reached the limit %1</source>
        <translation>变量数量已达到上限 %1</translation>
    </message>
    <message>
        <source>Word address %1 cannot be used as a boolean; use a bit address such as %1.0</source>
        <translation>字地址 %1 不能用作布尔量；请使用位地址，例如 %1.0</translation>
    </message>
</context>
<context>
    <name>HmiScreenWrite</name>
    <message>
        <source>HMI validation failed with %1 issues, the first: %2</source>
        <translation>HMI 校验失败，共 %1 个问题，第一个：%2</translation>
    </message>
    <message>
        <source>kind must be page, popup, or template.</source>
        <translation>kind 必须为 page、popup 或 template。</translation>
    </message>
    <message>
        <source>HMI validation failed with %1 issues.</source>
        <translation>HMI 校验失败，共 %1 个问题。</translation>
    </message>
    <message>
        <source>HMI schemaVersion must be %1.</source>
        <translation>HMI schemaVersion 必须为 %1。</translation>
    </message>
    <message>
        <source>HMI path binding failed with %1 issues.</source>
        <translation>HMI 路径绑定失败，共 %1 个问题。</translation>
    </message>
    <message>
        <source>Duplicate element id %1.</source>
        <translation>元件 id %1 重复。</translation>
    </message>
    <message>
        <source>Document kind &quot;%1&quot; must use path folder &quot;%2&quot; (got path ending without /%2).</source>
        <translation>文档类型“%1”必须使用路径文件夹“%2”（得到的路径不是以 /%2 结尾）。</translation>
    </message>
    <message>
        <source>Do not change page width (%1).</source>
        <translation>不要更改页面宽度（%1）。</translation>
    </message>
    <message>
        <source>Do not change page height (%1).</source>
        <translation>不要更改页面高度（%1）。</translation>
    </message>
    <message>
        <source>%1: the screen would hold %2, past what the panel reads of one screen</source>
        <translation>%1：画面将包含 %2，超出面板读取一个画面的上限</translation>
    </message>
</context>
<context>
    <name>HmiPreviewSession</name>
    <message>
        <source>Not saved: %1.</source>
        <translation>未保存：%1。</translation>
    </message>
    <message>
        <source>Save recipe %1</source>
        <translation>保存配方 %1</translation>
    </message>
</context>
<context>
    <name>HmiLocaleCommands</name>
    <message>
        <source>Edit %1</source>
        <translation>编辑 %1</translation>
    </message>
    <message>
        <source>Invalid id.</source>
        <translation>id 无效。</translation>
    </message>
    <message>
        <source>Invalid language code.</source>
        <translation>无效的语言代码。</translation>
    </message>
    <message>
        <source>Keep at least one language.</source>
        <translation>至少保留一种语言。</translation>
    </message>
    <message>
        <source>Language %1 already exists.</source>
        <translation>语言 %1 已存在。</translation>
    </message>
    <message>
        <source>Language %1 was not found.</source>
        <translation>未找到语言 %1。</translation>
    </message>
    <message>
        <source>The key %1 already exists.</source>
        <translation>键 %1 已存在。</translation>
    </message>
    <message>
        <source>The key %1 was not found.</source>
        <translation>未找到键 %1。</translation>
    </message>
</context>
<context>
    <name>HmiRowCommands</name>
    <message>
        <source>A recipe with this id already exists.</source>
        <translation>已存在此 id 的配方。</translation>
    </message>
    <message>
        <source>A script with this id already exists.</source>
        <translation>已存在此 id 的脚本。</translation>
    </message>
    <message>
        <source>A tag with this id already exists.</source>
        <translation>已存在此 id 的变量。</translation>
    </message>
    <message>
        <source>A task with this id already exists.</source>
        <translation>已存在此 id 的任务。</translation>
    </message>
    <message>
        <source>A trend with this id already exists.</source>
        <translation>已存在此 id 的趋势。</translation>
    </message>
    <message>
        <source>A user with this id already exists.</source>
        <translation>已存在此 id 的用户。</translation>
    </message>
    <message>
        <source>An alarm with this id already exists.</source>
        <translation>已存在此 id 的报警。</translation>
    </message>
    <message>
        <source>Add alarm</source>
        <translation>添加报警</translation>
    </message>
    <message>
        <source>Add recipe</source>
        <translation>添加配方</translation>
    </message>
    <message>
        <source>Add script</source>
        <translation>添加脚本</translation>
    </message>
    <message>
        <source>Add task</source>
        <translation>添加任务</translation>
    </message>
    <message>
        <source>Add trend</source>
        <translation>添加趋势</translation>
    </message>
    <message>
        <source>Delete alarm</source>
        <translation>删除报警</translation>
    </message>
    <message>
        <source>Delete recipe</source>
        <translation>删除配方</translation>
    </message>
    <message>
        <source>Delete script</source>
        <translation>删除脚本</translation>
    </message>
    <message>
        <source>Delete task</source>
        <translation>删除任务</translation>
    </message>
    <message>
        <source>Delete trend</source>
        <translation>删除趋势</translation>
    </message>
    <message>
        <source>Edit %1</source>
        <translation>编辑 %1</translation>
    </message>
    <message>
        <source>Edit alarm</source>
        <translation>编辑报警</translation>
    </message>
    <message>
        <source>Edit recipe</source>
        <translation>编辑配方</translation>
    </message>
    <message>
        <source>Edit script</source>
        <translation>编辑脚本</translation>
    </message>
    <message>
        <source>Edit task</source>
        <translation>编辑任务</translation>
    </message>
    <message>
        <source>Edit trend</source>
        <translation>编辑趋势</translation>
    </message>
    <message>
        <source>There is no row %1.</source>
        <translation>没有第 %1 行。</translation>
    </message>
    <message>
        <source>A connection with this id already exists.</source>
        <translation>已存在此 id 的连接。</translation>
    </message>
</context>
<context>
    <name>HmiSettingsCommands</name>
    <message>
        <source>Edit %1</source>
        <translation>编辑 %1</translation>
    </message>
</context>
<context>
    <name>HmiRecipeCommands</name>
    <message>
        <source>Not saved: %1.</source>
        <translation>未保存：%1。</translation>
    </message>
    <message>
        <source>The recipe %1 was not found.</source>
        <translation>未找到配方 %1。</translation>
    </message>
</context>
</TS>
