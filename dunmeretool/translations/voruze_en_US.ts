<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>CatalogInfoForm</name>
    <message>
        <source>设备：</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>名称：</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>描述：</source>
        <translation>description:</translation>
    </message>
</context>
<context>
    <name>ConnAddrDialog</name>
    <message>
        <source>连接设置</source>
        <translation>Connection Settings</translation>
    </message>
    <message>
        <source>网络</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>COM</source>
        <translation>COM</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>请选择串口号</source>
        <translation>Please select a COM port</translation>
    </message>
    <message>
        <source>请输入IP地址</source>
        <translation>Please enter an IP address</translation>
    </message>
</context>
<context>
    <name>General</name>
    <message>
        <source>基本设置</source>
        <translation>Basic Settings</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>MainWindow</source>
        <translation>MainWindow</translation>
    </message>
    <message>
        <source>Dunmere_Config</source>
        <translation>Dunmere_Config</translation>
    </message>
    <message>
        <source>保存配置</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>DHCP服务</source>
        <translation>DHCP Service</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;扫描模块&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>Scan Mode</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;下载参数&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>Down Parameter</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>Help Documents</translation>
    </message>
    <message>
        <source>固件升级</source>
        <translation>Upgrade Firmware</translation>
    </message>
    <message>
        <source>模块参数</source>
        <translation>Module Information</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>添加主模块</source>
        <translation>Add Master Module</translation>
    </message>
    <message>
        <source>添加子模块</source>
        <translation>Add Submodule</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Del</translation>
    </message>
    <message>
        <source>连接设置</source>
        <translation>Connection Settings</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Missing file</source>
        <translation>Missing file</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>已存在相同类型和 IP 的主模块，不能重复添加</source>
        <translation>A master module of the same type and IP already exists</translation>
    </message>
    <message>
        <source>主模块“%1”的描述含有设备列表中没有的子模块类型：%2。这些子模块未载入，其余子模块的参数保持默认值；不修改该主模块时，保存会原样保留它的描述。</source>
        <translation>The description of master module "%1" names submodule types the device list lacks: %2. They were not loaded and the other submodules keep their default parameters; as long as this master module is not changed, saving keeps its description as it was.</translation>
    </message>
    <message>
        <source>没有可用的主模块</source>
        <translation>No master modules available</translation>
    </message>
    <message>
        <source>请先添加主模块</source>
        <translation>Please add a master module first</translation>
    </message>
    <message>
        <source>主模块槽位已满（最多 %1 个），无法继续添加子模块</source>
        <translation>Master module slots are full (max %1). Cannot add more submodules</translation>
    </message>
    <message>
        <source>当前主模块没有可用的子模块</source>
        <translation>No submodules available for the current master module</translation>
    </message>
    <message>
        <source>主模块仅剩 %1 个槽位，将只添加前 %1 个勾选的子模块</source>
        <translation>Only %1 slot(s) left. Only the first %1 selected submodule(s) will be added</translation>
    </message>
    <message>
        <source>确定删除子模块“%1”吗？</source>
        <translation>Delete submodule "%1"?</translation>
    </message>
    <message>
        <source>确定删除主模块“%1”吗？</source>
        <translation>Delete master module "%1"?</translation>
    </message>
    <message>
        <source>确定删除主模块“%1”及其 %2 个子模块吗？</source>
        <translation>Delete master module "%1" and its %2 submodule(s)?</translation>
    </message>
    <message>
        <source>删除确认</source>
        <translation>Confirm Delete</translation>
    </message>
    <message>
        <source>已存在相同类型和 IP 的主模块，不能重复设置</source>
        <translation>A master module of the same type and IP already exists</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>主模块名称/IP 有变更，是否保存并合并到宿主？</source>
        <translation>Master module name/IP has changed. Save and merge to the host?</translation>
    </message>
    <message>
        <source>配置已修改，是否保存？</source>
        <translation>Configuration has been modified. Save?</translation>
    </message>
</context>
<context>
    <name>ModuleChecklistDialog</name>
    <message>
        <source>模块名称</source>
        <translation>Module Name</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ModuleDescription</name>
    <message>
        <source>子模块“%1”的槽号 %2 无效，已按 0 读入</source>
        <translation>The slot %2 of submodule "%1" is invalid; it was read as 0</translation>
    </message>
</context>
<context>
    <name>ModuleSelectDialog</name>
    <message>
        <source>添加主模块</source>
        <translation>Add Master Module</translation>
    </message>
    <message>
        <source>请勾选要添加的主模块（可多选）</source>
        <translation>Select master modules to add (multiple allowed)</translation>
    </message>
</context>
<context>
    <name>SubmoduleSelectDialog</name>
    <message>
        <source>添加子模块</source>
        <translation>Add Submodule</translation>
    </message>
    <message>
        <source>请勾选要添加的子模块（可多选）</source>
        <translation>Select submodules to add (multiple allowed)</translation>
    </message>
</context>
<context>
    <name>module</name>
    <message>
        <source>(在线)</source>
        <translation>(Online)</translation>
    </message>
    <message>
        <source>产品示图</source>
        <translation>Product img</translation>
    </message>
</context>
<context>
    <name>modulePrms</name>
    <message>
        <source>恢复默认值</source>
        <translation>Resets Default</translation>
    </message>
</context>
<context>
    <name>moduleinfoForm</name>
    <message>
        <source>模块类型:</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>物理地址:</source>
        <translation>MAC:</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Modfiy</translation>
    </message>
    <message>
        <source>扩展数量:</source>
        <translation>Submodules：</translation>
    </message>
    <message>
        <source>固件版本:</source>
        <translation>Firmware:</translation>
    </message>
    <message>
        <source>背板版本:</source>
        <translation>InterFirmware:</translation>
    </message>
    <message>
        <source>扩展模块信息</source>
        <translation>Submodule Information</translation>
    </message>
    <message>
        <source>描    述:</source>
        <translation>Description:</translation>
    </message>
    <message>
        <source>恢复参数默认值</source>
        <translation>Reset Default Parameter</translation>
    </message>
    <message>
        <source> 串口号:</source>
        <translation> COM Port:</translation>
    </message>
    <message>
        <source> IP 地址:</source>
        <translation>IP：</translation>
    </message>
</context>
</TS>
