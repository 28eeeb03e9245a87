<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>FerrulePlugin</name>
    <message>
        <source>Add EthernetIP Master</source>
        <translation>添加EthernetIP主站</translation>
    </message>
    <message>
        <source>EthernetIP Master</source>
        <translation>EthernetIP主站</translation>
    </message>
    <message>
        <source>EIPSCAN</source>
        <translation>EIPSCAN</translation>
    </message>
</context>
<context>
    <name>AddDeviceCommand</name>
    <message>
        <source>Add Device</source>
        <translation>添加设备</translation>
    </message>
</context>
<context>
    <name>ChangeDeviceConfigCommand</name>
    <message>
        <source>Change Device Properties</source>
        <translation>修改设备属性</translation>
    </message>
</context>
<context>
    <name>ChangeVoRuzeSessionCommand</name>
    <message>
        <source>Edit VoRuze Configuration</source>
        <translation>编辑 VoRuze 配置</translation>
    </message>
</context>
<context>
    <name>DeleteDeviceCommand</name>
    <message>
        <source>Delete Device(s)</source>
        <translation>删除设备</translation>
    </message>
</context>
<context>
    <name>EipConfigWidget</name>
    <message>
        <source>Paste Devices</source>
        <translation>粘贴设备</translation>
    </message>
    <message>
        <source>Delete Line (Keep Devices)</source>
        <translation>删除总线（保留设备）</translation>
    </message>
    <message>
        <source>Delete Line</source>
        <translation>删除总线</translation>
    </message>
    <message>
        <source>Delete Line (Remove Devices)</source>
        <translation>删除总线（移除设备）</translation>
    </message>
    <message>
        <source>Delete All Devices and Line</source>
        <translation>删除全部设备和总线</translation>
    </message>
    <message>
        <source>Delete Configuration</source>
        <translation>删除配置</translation>
    </message>
    <message>
        <source>Delete the whole EtherNet/IP configuration of this PLC?</source>
        <translation>删除此 PLC 的全部 EtherNet/IP 配置吗？</translation>
    </message>
    <message>
        <source>Collapse Line</source>
        <translation>折叠总线</translation>
    </message>
    <message>
        <source>Expand Line</source>
        <translation>展开总线</translation>
    </message>
    <message>
        <source>Collapse All</source>
        <translation>全部折叠</translation>
    </message>
    <message>
        <source>Expand All</source>
        <translation>全部展开</translation>
    </message>
    <message>
        <source>Ignore Download to PLC</source>
        <translation>忽略下载到 PLC</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Configuration Tool</source>
        <translation>配置工具</translation>
    </message>
    <message>
        <source>Add to Current AI</source>
        <translation>添加到当前 AI</translation>
    </message>
    <message>
        <source>Change Device Properties</source>
        <translation>修改设备属性</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>The configurations of these couplers were not downloaded (device tool result %1): %2</source>
        <translation>以下耦合器的配置未下载（设备工具结果 %1）: %2</translation>
    </message>
    <message>
        <source>Search devices...</source>
        <translation>搜索设备...</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>EtherNet/IP</source>
        <translation>EtherNet/IP</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Import EDS File</source>
        <translation>导入 EDS 文件</translation>
    </message>
    <message>
        <source>Uninstall EDS File</source>
        <translation>卸载 EDS 文件</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>General</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>I/O Mapping</source>
        <translation>I/O 映射</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Third Party</source>
        <translation>第三方</translation>
    </message>
    <message>
        <source>Generic EtherNet/IP device</source>
        <translation>通用 EtherNet/IP 设备</translation>
    </message>
    <message>
        <source>EtherNetIP Adapter</source>
        <translation>EtherNetIP 适配器</translation>
    </message>
    <message>
        <source>EDS Files (*.eds)</source>
        <translation>EDS 文件 (*.eds)</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>成功</translation>
    </message>
    <message>
        <source>Imported %1 EDS file(s) successfully.</source>
        <translation>成功导入 %1 个 EDS 文件。</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>Imported %1 EDS file(s); %2 failed.</source>
        <translation>已导入 %1 个 EDS 文件，%2 个失败。</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Failed to import EDS file(s).</source>
        <translation>导入 EDS 文件失败。</translation>
    </message>
    <message>
        <source>Select imported EDS devices to uninstall:</source>
        <translation>选择要卸载的已导入 EDS 设备:</translation>
    </message>
    <message>
        <source>No imported EDS devices to uninstall.</source>
        <translation>没有可卸载的已导入 EDS 设备。</translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation>卸载</translation>
    </message>
    <message>
        <source>Please select at least one EDS device.</source>
        <translation>请至少选择一个 EDS 设备。</translation>
    </message>
    <message>
        <source>Uninstall %1 selected EDS item(s)?</source>
        <translation>卸载选中的 %1 个 EDS 项吗？</translation>
    </message>
    <message>
        <source>Uninstall device "%1"?</source>
        <translation>卸载设备“%1”吗？</translation>
    </message>
    <message>
        <source>Uninstall vendor "%1" and all imported EDS under it?</source>
        <translation>卸载厂商“%1”及其下全部已导入的 EDS 吗？</translation>
    </message>
    <message>
        <source>Add Device</source>
        <translation>添加设备</translation>
    </message>
    <message>
        <source>Delete Device(s)</source>
        <translation>删除设备</translation>
    </message>
    <message>
        <source>Edit VoRuze Configuration</source>
        <translation>编辑 VoRuze 配置</translation>
    </message>
    <message>
        <source>Move Device</source>
        <translation>移动设备</translation>
    </message>
</context>
<context>
    <name>EipConnectionEditDialog</name>
    <message>
        <source>Edit Connection</source>
        <translation>编辑连接</translation>
    </message>
    <message>
        <source>General Parameters</source>
        <translation>常规参数</translation>
    </message>
    <message>
        <source>Connection Name</source>
        <translation>连接名称</translation>
    </message>
    <message>
        <source>Cyclic</source>
        <translation>循环</translation>
    </message>
    <message>
        <source>State Change</source>
        <translation>状态变化</translation>
    </message>
    <message>
        <source>Application Object</source>
        <translation>应用对象</translation>
    </message>
    <message>
        <source>Exclusive Owner</source>
        <translation>独占所有者</translation>
    </message>
    <message>
        <source>Listen Only</source>
        <translation>仅监听</translation>
    </message>
    <message>
        <source>Input Read Only</source>
        <translation>仅输入</translation>
    </message>
    <message>
        <source>Connection Path</source>
        <translation>连接路径</translation>
    </message>
    <message>
        <source>Trigger Type</source>
        <translation>触发类型</translation>
    </message>
    <message>
        <source>RPI(ms)</source>
        <translation>RPI(ms)</translation>
    </message>
    <message>
        <source>Transport Type</source>
        <translation>传输类型</translation>
    </message>
    <message>
        <source>Timeout Multiplier</source>
        <translation>超时倍数</translation>
    </message>
    <message>
        <source>Scanner to Target (Output)</source>
        <translation>扫描器到目标（输出）</translation>
    </message>
    <message>
        <source>Target to Scanner (Input)</source>
        <translation>目标到扫描器（输入）</translation>
    </message>
    <message>
        <source>Point to Point</source>
        <translation>点对点</translation>
    </message>
    <message>
        <source>Multicast</source>
        <translation>多播</translation>
    </message>
    <message>
        <source>Null</source>
        <translation>空</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>低</translation>
    </message>
    <message>
        <source>High</source>
        <translation>高</translation>
    </message>
    <message>
        <source>Scheduled</source>
        <translation>计划</translation>
    </message>
    <message>
        <source>Urgent</source>
        <translation>紧急</translation>
    </message>
    <message>
        <source>Fixed</source>
        <translation>固定</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>可变</translation>
    </message>
    <message>
        <source>32-bit Run/Idle Header</source>
        <translation>32 位运行/空闲头</translation>
    </message>
    <message>
        <source>Pure Data</source>
        <translation>纯数据</translation>
    </message>
    <message>
        <source>No Header</source>
        <translation>无头</translation>
    </message>
    <message>
        <source>O--&gt;T Size (Bytes)</source>
        <translation>O--&gt;T 大小（字节）</translation>
    </message>
    <message>
        <source>Target Config Size (Bytes)</source>
        <translation>目标配置大小（字节）</translation>
    </message>
    <message>
        <source>T--&gt;O Size (Bytes)</source>
        <translation>T--&gt;O 大小（字节）</translation>
    </message>
    <message>
        <source>Connection Type</source>
        <translation>连接类型</translation>
    </message>
    <message>
        <source>Connection type</source>
        <translation>连接类型</translation>
    </message>
    <message>
        <source>Connection Priority</source>
        <translation>连接优先级</translation>
    </message>
    <message>
        <source>Connection priority</source>
        <translation>连接优先级</translation>
    </message>
    <message>
        <source>Fixed/Variable</source>
        <translation>固定/可变</translation>
    </message>
    <message>
        <source>Fixed/variable</source>
        <translation>固定/可变</translation>
    </message>
    <message>
        <source>Conversion Format</source>
        <translation>转换格式</translation>
    </message>
    <message>
        <source>Conversion format</source>
        <translation>转换格式</translation>
    </message>
    <message>
        <source>Inhibit Time (ms)</source>
        <translation>禁止时间 (ms)</translation>
    </message>
    <message>
        <source>Inhibit time(ms)</source>
        <translation>禁止时间(ms)</translation>
    </message>
    <message>
        <source>General</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>Connection Path Settings</source>
        <translation>连接路径设置</translation>
    </message>
    <message>
        <source>Normal Connection</source>
        <translation>普通连接</translation>
    </message>
    <message>
        <source>Combined Config</source>
        <translation>组合配置</translation>
    </message>
    <message>
        <source>Combined Consuming (O--&gt;T)</source>
        <translation>组合消费 (O--&gt;T)</translation>
    </message>
    <message>
        <source>Combined Producing (T--&gt;O)</source>
        <translation>组合生产 (T--&gt;O)</translation>
    </message>
    <message>
        <source>Class ID:</source>
        <translation>类 ID:</translation>
    </message>
    <message>
        <source>Instance ID:</source>
        <translation>实例 ID:</translation>
    </message>
    <message>
        <source>Attribute ID:</source>
        <translation>属性 ID:</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Path Route</source>
        <translation>路径路由</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Connection %1</source>
        <translation>连接 %1</translation>
    </message>
</context>
<context>
    <name>EipConnectionPage</name>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>下移</translation>
    </message>
    <message>
        <source>name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>data type</source>
        <translation>数据类型</translation>
    </message>
    <message>
        <source>bit length</source>
        <translation>位长度</translation>
    </message>
    <message>
        <source>help character</source>
        <translation>帮助字符</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Data Type</source>
        <translation>数据类型</translation>
    </message>
    <message>
        <source>Bit Length</source>
        <translation>位长度</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Output Assembly</source>
        <translation>输出组件</translation>
    </message>
    <message>
        <source>Input Assembly</source>
        <translation>输入组件</translation>
    </message>
    <message>
        <source>output data "%1" (O--&gt;T)</source>
        <translation>输出数据“%1”(O--&gt;T)</translation>
    </message>
    <message>
        <source>input data "%1" (T--&gt;O)</source>
        <translation>输入数据“%1”(T--&gt;O)</translation>
    </message>
    <message>
        <source>NewVar</source>
        <translation>NewVar</translation>
    </message>
    <message>
        <source>Auto-generated padding</source>
        <translation>自动生成的填充</translation>
    </message>
    <message>
        <source>Overshoot compensation padding</source>
        <translation>超出补偿填充</translation>
    </message>
    <message>
        <source>Change Device Properties</source>
        <translation>修改设备属性</translation>
    </message>
    <message>
        <source>Data Set</source>
        <translation>数据集</translation>
    </message>
    <message>
        <source>A member name or help text cannot contain a comma: "%1"</source>
        <translation>成员名称或帮助文字不能包含逗号:“%1”</translation>
    </message>
    <message>
        <source>Point to Point</source>
        <translation>点对点</translation>
    </message>
    <message>
        <source>Multicast</source>
        <translation>多播</translation>
    </message>
    <message>
        <source>Null</source>
        <translation>空</translation>
    </message>
    <message>
        <source>connection name</source>
        <translation>连接名称</translation>
    </message>
    <message>
        <source>RPI(ms)</source>
        <translation>RPI(ms)</translation>
    </message>
    <message>
        <source>timeout multiplier</source>
        <translation>超时倍数</translation>
    </message>
    <message>
        <source>O--&gt;T size(byte)</source>
        <translation>O--&gt;T 大小(字节)</translation>
    </message>
    <message>
        <source>O--&gt;T connection type</source>
        <translation>O--&gt;T 连接类型</translation>
    </message>
    <message>
        <source>O--&gt;T connection point</source>
        <translation>O--&gt;T 连接点</translation>
    </message>
    <message>
        <source>T--&gt;O size(byte)</source>
        <translation>T--&gt;O 大小(字节)</translation>
    </message>
    <message>
        <source>T--&gt;O connection type</source>
        <translation>T--&gt;O 连接类型</translation>
    </message>
    <message>
        <source>T--&gt;O connection point</source>
        <translation>T--&gt;O 连接点</translation>
    </message>
    <message>
        <source>target config size(byte)</source>
        <translation>目标配置大小(字节)</translation>
    </message>
    <message>
        <source>path</source>
        <translation>路径</translation>
    </message>
    <message>
        <source>Add connection...</source>
        <translation>添加连接...</translation>
    </message>
    <message>
        <source>Delete...</source>
        <translation>删除...</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>编辑...</translation>
    </message>
    <message>
        <source>Config Data</source>
        <translation>配置数据</translation>
    </message>
    <message>
        <source>Unnamed Connection</source>
        <translation>未命名连接</translation>
    </message>
    <message>
        <source>Add Connection</source>
        <translation>添加连接</translation>
    </message>
    <message>
        <source>No supported connection found in current device.</source>
        <translation>当前设备中未找到支持的连接。</translation>
    </message>
    <message>
        <source>Connection already exists in list.</source>
        <translation>列表中已存在该连接。</translation>
    </message>
    <message>
        <source>this connection</source>
        <translation>此连接</translation>
    </message>
    <message>
        <source>Delete Connection</source>
        <translation>删除连接</translation>
    </message>
    <message>
        <source>Delete "%1"?</source>
        <translation>删除“%1”吗？</translation>
    </message>
</context>
<context>
    <name>EipDeviceItem</name>
    <message>
        <source>Drag within canvas to move; Ctrl+click to multi-select; drag onto the AI Chat input box and release to insert a reference</source>
        <translation>在画布内拖动可移动；Ctrl+单击可多选；拖到 AI 对话输入框后松开可插入引用</translation>
    </message>
</context>
<context>
    <name>EipGeneralPage</name>
    <message>
        <source>An adapter needs its address: the field keeps %1.</source>
        <translation>适配器需要地址：该字段保留 %1。</translation>
    </message>
    <message>
        <source>a number from 0 to %1</source>
        <translation>0 到 %1 之间的数</translation>
    </message>
    <message>
        <source>an IPv4 address of four numbers from 0 to 255, such as 192.168.0.10</source>
        <translation>由四个 0 到 255 之间的数组成的 IPv4 地址，例如 192.168.0.10</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP 地址</translation>
    </message>
    <message>
        <source>Electronic Keying</source>
        <translation>电子键控</translation>
    </message>
    <message>
        <source>Compatible Keying</source>
        <translation>兼容键控</translation>
    </message>
    <message>
        <source>Strict Keying</source>
        <translation>严格键控</translation>
    </message>
    <message>
        <source>Device Type</source>
        <translation>设备类型</translation>
    </message>
    <message>
        <source>Vendor ID</source>
        <translation>厂商 ID</translation>
    </message>
    <message>
        <source>Product Code</source>
        <translation>产品代码</translation>
    </message>
    <message>
        <source>Major Revision</source>
        <translation>主版本</translation>
    </message>
    <message>
        <source>Minor Revision</source>
        <translation>次版本</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>恢复默认值</translation>
    </message>
    <message>
        <source>Change Device Properties</source>
        <translation>修改设备属性</translation>
    </message>
</context>
<context>
    <name>EipInformationPage</name>
    <message>
        <source>Device Name:</source>
        <translation>设备名称:</translation>
    </message>
    <message>
        <source>Vendor:</source>
        <translation>厂商:</translation>
    </message>
    <message>
        <source>Class:</source>
        <translation>类别:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>类型:</translation>
    </message>
    <message>
        <source>ID:</source>
        <translation>ID:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>版本:</translation>
    </message>
    <message>
        <source>Model:</source>
        <translation>型号:</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>描述:</translation>
    </message>
    <message>
        <source>Configuration Version:</source>
        <translation>配置版本:</translation>
    </message>
    <message>
        <source>Major Revision = %1, Minor Revision = %2</source>
        <translation>主版本 = %1，次版本 = %2</translation>
    </message>
    <message>
        <source>The EDS file %1 could not be read.</source>
        <translation>无法读取 EDS 文件 %1。</translation>
    </message>
    <message>
        <source>Ethernet/IP Target imported from EDS File: %1 Device: %2</source>
        <translation>从 EDS 文件导入的 Ethernet/IP 目标: %1 设备: %2</translation>
    </message>
    <message>
        <source>Ethernet/IP Target</source>
        <translation>Ethernet/IP 目标</translation>
    </message>
</context>
<context>
    <name>EipIoMappingPage</name>
    <message>
        <source>Invalid format. BOOL uses M0; other types use D0 or D0..D1.</source>
        <translation>格式无效。BOOL 使用 M0；其他类型使用 D0 或 D0..D1。</translation>
    </message>
    <message>
        <source>BOOL only allows M region addresses.</source>
        <translation>BOOL 只允许 M 区地址。</translation>
    </message>
    <message>
        <source>This type only allows D region addresses.</source>
        <translation>此类型只允许 D 区地址。</translation>
    </message>
    <message>
        <source>Address out of allowed range.</source>
        <translation>地址超出允许范围。</translation>
    </message>
    <message>
        <source>D region word count does not match data type (current type requires %1 words).</source>
        <translation>D 区字数与数据类型不符（当前类型需要 %1 个字）。</translation>
    </message>
    <message>
        <source>D region address out of allowed range.</source>
        <translation>D 区地址超出允许范围。</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>可变</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>Device State</source>
        <translation>设备状态</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>在线</translation>
    </message>
    <message>
        <source>Device connection state for PLC monitoring</source>
        <translation>用于 PLC 监控的设备连接状态</translation>
    </message>
    <message>
        <source>Input Only</source>
        <translation>仅输入</translation>
    </message>
    <message>
        <source>Change Device Properties</source>
        <translation>修改设备属性</translation>
    </message>
    <message>
        <source>Address Invalid</source>
        <translation>地址无效</translation>
    </message>
    <message>
        <source>Host rejected the address.</source>
        <translation>主机拒绝了该地址。</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Auto Fill</source>
        <translation>自动填充</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>auto fill failed</source>
        <translation>自动填充失败</translation>
    </message>
    <message>
        <source>unable to allocate a PLC address.</source>
        <translation>无法分配 PLC 地址。</translation>
    </message>
</context>
<context>
    <name>EipScanPayload</name>
    <message>
        <source>%1 (lane %2, slot %3)</source>
        <translation>%1（通道 %2，插槽 %3）</translation>
    </message>
    <message>
        <source>Error:EtherNet/IP device %1: the %2 key &quot;%3&quot; is not a number from 0 to %4, and the scanner&apos;s strict keying would refuse the device</source>
        <translation>错误：EtherNet/IP 设备 %1：%2 键值“%3”不是 0 到 %4 之间的数，扫描器的严格键控会拒绝该设备</translation>
    </message>
    <message>
        <source>device type</source>
        <translation>设备类型</translation>
    </message>
    <message>
        <source>vendor ID</source>
        <translation>厂商 ID</translation>
    </message>
    <message>
        <source>product code</source>
        <translation>产品代码</translation>
    </message>
    <message>
        <source>major revision</source>
        <translation>主版本</translation>
    </message>
    <message>
        <source>minor revision</source>
        <translation>次版本</translation>
    </message>
    <message>
        <source>Error:EtherNet/IP devices %1 have the same address %2</source>
        <translation>错误：EtherNet/IP 设备 %1 的地址相同：%2</translation>
    </message>
    <message>
        <source>Warning:EtherNet/IP device %1 (%2), connection "%3": the scanner lays out %4 bytes of %5 data, the connection carries %6; members behind a BOOL or 8-bit member arrive shifted.</source>
        <translation>警告：EtherNet/IP 设备 %1 (%2)，连接“%3”：扫描器按 %4 字节布置 %5 数据，连接携带 %6；位于 BOOL 或 8 位成员之后的成员会错位。</translation>
    </message>
</context>
<context>
    <name>EipSelectParamDialog</name>
    <message>
        <source>Select Parameter</source>
        <translation>选择参数</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Class</source>
        <translation>类</translation>
    </message>
    <message>
        <source>Instance</source>
        <translation>实例</translation>
    </message>
    <message>
        <source>Attribute</source>
        <translation>属性</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认值</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>General parameter settings</source>
        <translation>常规参数设置</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名称:</translation>
    </message>
    <message>
        <source>Class:</source>
        <translation>类别:</translation>
    </message>
    <message>
        <source>Instance:</source>
        <translation>实例:</translation>
    </message>
    <message>
        <source>Attribute:</source>
        <translation>属性:</translation>
    </message>
    <message>
        <source>Data Type:</source>
        <translation>数据类型:</translation>
    </message>
    <message>
        <source>Bit Length:</source>
        <translation>位长度:</translation>
    </message>
    <message>
        <source>Value:</source>
        <translation>数值:</translation>
    </message>
</context>
<context>
    <name>EipUtils</name>
    <message>
        <source>Assembly variable payload</source>
        <translation>组件变量负载</translation>
    </message>
    <message>
        <source>Device state address must be empty or an M address (e.g. M%1).</source>
        <translation>设备状态地址必须为空或为 M 地址（例如 M%1）。</translation>
    </message>
    <message>
        <source>Device state address must be M%1 or higher (Fieldbus M region start).</source>
        <translation>设备状态地址必须为 M%1 或更高（现场总线 M 区起始）。</translation>
    </message>
</context>
<context>
    <name>MoveDeviceCommand</name>
    <message>
        <source>Move Device</source>
        <translation>移动设备</translation>
    </message>
</context>
<context>
    <name>SetNotDownLoadToPlcCommand</name>
    <message>
        <source>Ignore Download to PLC</source>
        <translation>忽略下载到 PLC</translation>
    </message>
</context>
<context>
    <name>EipDeviceScan</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Device version (%1) is newer than all EDS versions in Device.xml for this product code.</source>
        <translation>设备版本（%1）比 Device.xml 中该产品代码的所有 EDS 版本都新。</translation>
    </message>
    <message>
        <source>Device version (%1) is older than all EDS versions in Device.xml for this product code.</source>
        <translation>设备版本（%1）比 Device.xml 中该产品代码的所有 EDS 版本都旧。</translation>
    </message>
    <message>
        <source>EtherNet/IP Scan</source>
        <translation>EtherNet/IP 扫描</translation>
    </message>
    <message>
        <source>No matching EDS entry was found in Device.xml for this device (product code %1, version %2).
A generic EtherNet/IP device has been added; please configure connections and I/O manually.</source>
        <translation>在 Device.xml 中未找到与该设备匹配的 EDS 条目（产品代码 %1，版本 %2）。
已添加一个通用 EtherNet/IP 设备；请手动配置连接和 I/O。</translation>
    </message>
    <message>
        <source>Scan failed</source>
        <translation>扫描失败</translation>
    </message>
    <message>
        <source>Scan failed: %1</source>
        <translation>扫描失败：%1</translation>
    </message>
    <message>
        <source>Scanning EIP devices...</source>
        <translation>正在扫描 EIP 设备...</translation>
    </message>
    <message>
        <source>
The highest version EDS (revision %1.%2) has been loaded; the connection and I/O may be inconsistent with the hardware, please check.</source>
        <translation>
已加载最高版本的 EDS（修订版 %1.%2）；连接和 I/O 可能与硬件不一致，请检查。</translation>
    </message>
</context>
</TS>
