<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>LinkedDeviceRows</name>
    <message>
        <source>1到999999的数</source>
        <translation>a number from 1 to 999999</translation>
    </message>
</context>
<context>
    <name>MACDialog</name>
    <message>
        <source>两位十六进制数，如 1A</source>
        <translation>two hexadecimal digits, such as 1A</translation>
    </message>
</context>
<context>
    <name>CatalogInfoForm</name>
    <message>
        <source>设备：</source>
        <translation>Device:</translation>
    </message>
    <message>
        <source>名称：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>描述：</source>
        <translation>Description:</translation>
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
    <name>EcatModbusConfig</name>
    <message>
        <source>Modbus配置</source>
        <translation>Modbus Configure</translation>
    </message>
    <message>
        <source>创建新Excel</source>
        <translation>Create new Excel</translation>
    </message>
    <message>
        <source>导入Excel</source>
        <translation>Import Excel</translation>
    </message>
    <message>
        <source>导出ESI</source>
        <translation>Ethercat ESI</translation>
    </message>
    <message>
        <source>状态字使能</source>
        <translation>Status word</translation>
    </message>
    <message>
        <source>控制字使能</source>
        <translation>Control word</translation>
    </message>
    <message>
        <source>产品名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>产品代码</source>
        <translation>ProductCode</translation>
    </message>
    <message>
        <source>RED7384</source>
        <translation>RED7384</translation>
    </message>
    <message>
        <source>73840001</source>
        <translation>73840001</translation>
    </message>
    <message>
        <source>从机地址</source>
        <translation>Slave Address</translation>
    </message>
    <message>
        <source>功能码</source>
        <translation>Fun Code</translation>
    </message>
    <message>
        <source>寄存器地址</source>
        <translation>Reg Address</translation>
    </message>
    <message>
        <source>数据长度</source>
        <translation>Data Length</translation>
    </message>
    <message>
        <source>触发方式</source>
        <translation>Trigger Mode</translation>
    </message>
    <message>
        <source>轮询时间</source>
        <translation>Poll Time</translation>
    </message>
    <message>
        <source>超时时间</source>
        <translation>Timeout Time</translation>
    </message>
    <message>
        <source>交换字节</source>
        <translation>Swap</translation>
    </message>
    <message>
        <source>位访问</source>
        <translation>BITARR</translation>
    </message>
    <message>
        <source>描述</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>超出了槽数量</source>
        <translation>Slot count exceeded</translation>
    </message>
    <message>
        <source>增加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>模板文件丢失，创建文件失败</source>
        <translation>Template file is missing, creating file failed</translation>
    </message>
    <message>
        <source>XML文件格式错误,打开失败</source>
        <translation>The XML file is malformed and cannot be opened</translation>
    </message>
    <message>
        <source>选择文件</source>
        <translation>Choose file</translation>
    </message>
    <message>
        <source>是</source>
        <translation>True</translation>
    </message>
    <message>
        <source>否</source>
        <translation>False</translation>
    </message>
    <message>
        <source>创建文件失败</source>
        <translation>Failed to create file</translation>
    </message>
    <message>
        <source>导入失败</source>
        <translation>Import failed</translation>
    </message>
    <message>
        <source>10位十六进制数</source>
        <translation>a hexadecimal number of 10 digits</translation>
    </message>
</context>
<context>
    <name>ExportFile</name>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>文件"%1"保存失败：%2</source>
        <translation>The file "%1" could not be saved: %2</translation>
    </message>
</context>
<context>
    <name>FormIO</name>
    <message>
        <source>10进制</source>
        <translation>Decimal</translation>
    </message>
    <message>
        <source>16进制</source>
        <translation>Hexadecimal</translation>
    </message>
    <message>
        <source>2进制</source>
        <translation>Binary</translation>
    </message>
    <message>
        <source>不交换</source>
        <translation>No swap</translation>
    </message>
    <message>
        <source>交换</source>
        <translation>Swap</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>数据类型</source>
        <translation>Data Type</translation>
    </message>
    <message>
        <source>显示格式</source>
        <translation>Display Format</translation>
    </message>
    <message>
        <source>当前值</source>
        <translation>Current Value</translation>
    </message>
    <message>
        <source>修改值</source>
        <translation>Force Value</translation>
    </message>
    <message>
        <source>字节交换</source>
        <translation>Byte Swap</translation>
    </message>
    <message>
        <source>使能修改</source>
        <translation>Enable Force</translation>
    </message>
    <message>
        <source>描述</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>监控表</source>
        <translation>Monitor table</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>曲线</source>
        <translation>Curve</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>地址长度不够</source>
        <translation>The address is too short for this type</translation>
    </message>
    <message>
        <source>地址冲突</source>
        <translation>Address conflict</translation>
    </message>
    <message>
        <source>端口%1不可用</source>
        <translation>Port %1 is not available</translation>
    </message>
    <message>
        <source>连接成功</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>连接断开</source>
        <translation>Disconnected</translation>
    </message>
</context>
<context>
    <name>GatewayTablePage</name>
    <message>
        <source>时间轮询</source>
        <translation>Poll Mode</translation>
    </message>
    <message>
        <source>改变触发</source>
        <translation>Change Trigger</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>参数中的记录多于槽数量 %1：前 %1 条已读入，其余 %2 条未读入</source>
        <translation>The parameters hold more records than the %1 slots: the first %1 were read, the other %2 were left out</translation>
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
    <name>IOlinkDevicelistDialog</name>
    <message>
        <source>编辑模块</source>
        <translation>Edit modules</translation>
    </message>
    <message>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>子模块</source>
        <translation>Sub-module</translation>
    </message>
    <message>
        <source>模块名称</source>
        <translation>Module Name</translation>
    </message>
    <message>
        <source>槽</source>
        <translation>Slot</translation>
    </message>
    <message>
        <source>子槽</source>
        <translation>Sub-slot</translation>
    </message>
    <message>
        <source>IP地址</source>
        <translation>IP Address</translation>
    </message>
    <message>
        <source>输入长度</source>
        <translation>Input Length</translation>
    </message>
    <message>
        <source>输出长度</source>
        <translation>Output Length</translation>
    </message>
    <message>
        <source>扫描时间</source>
        <translation>Scan Time</translation>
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
        <source>鼠标选择需要插入或者替换的行</source>
        <translation>Select the row to insert or replace with the mouse</translation>
    </message>
    <message>
        <source>超过了最大子槽数量</source>
        <translation>The maximum number of sub-slots is exceeded</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>IOutlinkForm</name>
    <message>
        <source>%1，%2</source>
        <translation>%1, %2</translation>
    </message>
    <message numerus="yes">
        <source>%n 个设备</source>
        <translation>
            <numerusform>%n device</numerusform>
            <numerusform>%n devices</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个子模块</source>
        <translation>
            <numerusform>%n sub-module</numerusform>
            <numerusform>%n sub-modules</numerusform>
        </translation>
    </message>
    <message>
        <source>模块名称</source>
        <translation>Module Name</translation>
    </message>
    <message>
        <source>槽</source>
        <translation>Slot</translation>
    </message>
    <message>
        <source>子槽</source>
        <translation>Sub-slot</translation>
    </message>
    <message>
        <source>IP地址</source>
        <translation>IP Address</translation>
    </message>
    <message>
        <source>输入长度</source>
        <translation>Input Length</translation>
    </message>
    <message>
        <source>输出长度</source>
        <translation>Output Length</translation>
    </message>
    <message>
        <source>扫描周期</source>
        <translation>Scan Period</translation>
    </message>
    <message>
        <source>扫描子模块</source>
        <translation>Scan sub-modules</translation>
    </message>
    <message>
        <source>编辑模块</source>
        <translation>Edit modules</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>级联设备</source>
        <translation>Linked Devices</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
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
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>未知模块 %1</source>
        <translation>unknown module %1</translation>
    </message>
    <message>
        <source>插槽 %1: 站点为 %2, 配置为 %3</source>
        <translation>slot %1: the station has %2, the configuration %3</translation>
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
    <name>modbusconfig</name>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Modbus配置</source>
        <translation>Modbus Configure</translation>
    </message>
    <message>
        <source>统计</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>槽控制（长度64Bit）</source>
        <translation>Slot control (64 bits)</translation>
    </message>
    <message>
        <source>总计槽数</source>
        <translation>Total slots</translation>
    </message>
    <message>
        <source>输入数据总长度</source>
        <translation>Total input length</translation>
    </message>
    <message>
        <source>输出数据总长度</source>
        <translation>Total output length</translation>
    </message>
    <message>
        <source>  包含：状态寄存器(1 Word)   控制寄存器(1 Word)</source>
        <translation>  Includes: status register (1 word)   control register (1 word)</translation>
    </message>
    <message>
        <source>创建新Excel</source>
        <translation>Create new Excel</translation>
    </message>
    <message>
        <source>导入Excel</source>
        <translation>Import Excel</translation>
    </message>
    <message>
        <source>从机地址</source>
        <translation>Slave Address</translation>
    </message>
    <message>
        <source>功能码</source>
        <translation>Fun Code</translation>
    </message>
    <message>
        <source>寄存器地址</source>
        <translation>Reg Address</translation>
    </message>
    <message>
        <source>数据长度</source>
        <translation>Data Length</translation>
    </message>
    <message>
        <source>I.地址</source>
        <translation>I.Address</translation>
    </message>
    <message>
        <source>Q.地址</source>
        <translation>Q.Address</translation>
    </message>
    <message>
        <source>超出了槽数量</source>
        <translation>Slot count exceeded</translation>
    </message>
    <message>
        <source>超出了输入数据长度</source>
        <translation>Input data length exceeded</translation>
    </message>
    <message>
        <source>超出了输出数据长度</source>
        <translation>Output data length exceeded</translation>
    </message>
    <message>
        <source>增加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>模板文件丢失，创建文件失败</source>
        <translation>Template file is missing, creating file failed</translation>
    </message>
    <message>
        <source>创建文件失败</source>
        <translation>Failed to create file</translation>
    </message>
    <message>
        <source>选择文件</source>
        <translation>Choose file</translation>
    </message>
    <message>
        <source>01 读线圈</source>
        <translation>01 Read Coid</translation>
    </message>
    <message>
        <source>02 读离散输入</source>
        <translation>02 Read Discrete inputs</translation>
    </message>
    <message>
        <source>03 读保持寄存器</source>
        <translation>03 Read holding Reg</translation>
    </message>
    <message>
        <source>04 读输入寄存器</source>
        <translation>04 Read Input Reg</translation>
    </message>
    <message>
        <source>05 写单个线圈</source>
        <translation>05 Write Single Coil</translation>
    </message>
    <message>
        <source>06 写单个寄存器</source>
        <translation>06 Wirte Single Reg</translation>
    </message>
    <message>
        <source>15 写多个线圈</source>
        <translation>15 Write Multiple Coils</translation>
    </message>
    <message>
        <source>16 写多个寄存器</source>
        <translation>16 Write Multipe Regs</translation>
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
    <message>
        <source>(站点模块不同)</source>
        <translation>(station modules differ)</translation>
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
        <translation>Modify</translation>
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
    <message>
        <source>输入(字节)</source>
        <translation>I_SIZE(byte)</translation>
    </message>
    <message>
        <source>输出(字节)</source>
        <translation>O_Size(byte)</translation>
    </message>
    <message>
        <source>参数(字节)</source>
        <translation>C_Size(byte)</translation>
    </message>
</context>
<context>
    <name>IoLink_Module</name>
    <message>
        <source>成功</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Fail</translation>
    </message>
    <message>
        <source>失败 </source>
        <translation>---&gt;</translation>
    </message>
    <message>
        <source>输入输出参数设置</source>
        <translation>Input and output parameter settings
</translation>
    </message>
    <message>
        <source>读取输入输出参数成功!</source>
        <translation>Read I/O parameters succeeded!</translation>
    </message>
    <message>
        <source>IoLink端口设置</source>
        <translation>IoLink Port settings</translation>
    </message>
    <message>
        <source>读取端口参数成功!</source>
        <translation>Read port parameters succeeded!</translation>
    </message>
    <message>
        <source>设置ISDU</source>
        <translation>Set up ISDU</translation>
    </message>
</context>
<context>
    <name>IoLinkPage</name>
    <message>
        <source>端口%1</source>
        <translation>Port%1</translation>
    </message>
</context>
<context>
    <name>IoLinkInfoForm</name>
    <message>
        <source>信息显示</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>IoLinkPortSetform</name>
    <message>
        <source>端口设置</source>
        <translation>Port Setting</translation>
    </message>
</context>
<context>
    <name>IoLinkParamForm</name>
    <message>
        <source>参数设置</source>
        <translation>Parameter setting</translation>
    </message>
</context>
<context>
    <name>IoLinkInfoFrame_Ctrl</name>
    <message>
        <source>标识数据</source>
        <translation>Identification Data</translation>
    </message>
    <message>
        <source>调试数据</source>
        <translation>Process Data</translation>
    </message>
    <message>
        <source>IoLink过程数据</source>
        <translation>IoLink Process Data:</translation>
    </message>
    <message>
        <source>供应商ID(Hex):</source>
        <translation>Vendor ID(Hex):</translation>
    </message>
    <message>
        <source>设备ID(Hex):</source>
        <translation>Device ID(Hex):</translation>
    </message>
    <message>
        <source>厂商名称:</source>
        <translation>Vendor Name:</translation>
    </message>
    <message>
        <source>产品ID:</source>
        <translation>Product ID:</translation>
    </message>
    <message>
        <source>产品文本:</source>
        <translation>Product Text:</translation>
    </message>
    <message>
        <source>固件版本:</source>
        <translation>Firmware Revision:</translation>
    </message>
    <message>
        <source>特定于应用程序的标记:</source>
        <translation>Application specific tag:</translation>
    </message>
    <message>
        <source>事件代码 (Hex):</source>
        <translation>Event Code(Hex):</translation>
    </message>
    <message>
        <source>输入长度:</source>
        <translation>Inputs Size:</translation>
    </message>
    <message>
        <source>输出长度:</source>
        <translation>Outputs Size:</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>输入数据 (Hex):</source>
        <translation>Inputs(Hex):</translation>
    </message>
    <message>
        <source>输出数据 (Hex):</source>
        <translation>Outputs(Hex):</translation>
    </message>
</context>
<context>
    <name>IoLinkParamFrame_Ctrl</name>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>索引(Hex)</source>
        <translation>Index(Hex)</translation>
    </message>
    <message>
        <source>子索引(Hex)</source>
        <translation>SubIndex(Hex)</translation>
    </message>
    <message>
        <source>数据(Hex)</source>
        <translation>Data(Hex)</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Fail</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Save succeeded</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>索引输入错误，输入要为16进制!</source>
        <translation>Index input error: must be hexadecimal!</translation>
    </message>
    <message>
        <source>子索引输入错误，为16进制!</source>
        <translation>Sub-index input error: must be hexadecimal!</translation>
    </message>
    <message>
        <source>输入数据格式不对! 请按字节输入16进制中间用空格隔开!</source>
        <translation>Invalid data format! Enter hex bytes separated by spaces!</translation>
    </message>
    <message>
        <source>输入数据不能超过%1个</source>
        <translation>Input data cannot exceed %1</translation>
    </message>
    <message>
        <source>第%1行: %2</source>
        <translation>Line %1: %2</translation>
    </message>
    <message>
        <source>以下行没有行号，未导入:
%1</source>
        <translation>These lines have no row number and were not imported:
%1</translation>
    </message>
    <message>
        <source>1到4位十六进制数</source>
        <translation>a hexadecimal number of 1 to 4 digits</translation>
    </message>
    <message>
        <source>1到2位十六进制数</source>
        <translation>a hexadecimal number of 1 or 2 digits</translation>
    </message>
    <message>
        <source>以空格分开的两位十六进制字节，如 01 A0</source>
        <translation>bytes of two hexadecimal digits with spaces between, such as 01 A0</translation>
    </message>
</context>
<context>
    <name>IoLinkPortSetFrame_Ctrl</name>
    <message>
        <source>IoLink端口设置</source>
        <translation>IoLink Port settings</translation>
    </message>
    <message>
        <source>输入输出参数</source>
        <translation>Input/output Parameter</translation>
    </message>
    <message>
        <source>过程数据</source>
        <translation>Process Data:</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>索引(HEX):</source>
        <translation>Index(Hex):</translation>
    </message>
    <message>
        <source>子索引(HEX):</source>
        <translation>SubIndex(Hex):</translation>
    </message>
    <message>
        <source>数据(HEX):</source>
        <translation>Data (Hex):</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;输出安全模式:&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>Output Safe Mode:</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>不校验</source>
        <translation>Un Check</translation>
    </message>
    <message>
        <source>兼容</source>
        <translation>Compatible</translation>
    </message>
    <message>
        <source>保持</source>
        <translation>Last Value</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>输入错误，输入不能为空且10进制!</source>
        <translation>Input error: cannot be empty and must be decimal!</translation>
    </message>
    <message>
        <source>输入错误，输入不能为空且为10进制!</source>
        <translation>Input error: cannot be empty and must be decimal!</translation>
    </message>
    <message>
        <source>Vendor_ID输入错误，输入不能为空且为16进制!</source>
        <translation>Vendor ID input error: cannot be empty and must be hexadecimal!</translation>
    </message>
    <message>
        <source>DevID输入错误，输入不能为空且为16进制!</source>
        <translation>Device ID input error: cannot be empty and must be hexadecimal!</translation>
    </message>
    <message>
        <source>IoCircle输入错误，需要0到255的10进制数!</source>
        <translation>IoCircle input error, requires decimal number from 0 to 255!</translation>
    </message>
    <message>
        <source>InputLength输入错误，需要0到32的10进制数!</source>
        <translation>InputLength input error, requires decimal number from 0 to 32!</translation>
    </message>
    <message>
        <source>OutputLength输入错误，需要0到32的10进制数!</source>
        <translation>OutputLength input error, requires decimal number from 0 to 32!</translation>
    </message>
    <message>
        <source>索引输入错误，输入不能为空且为16进制!</source>
        <translation>Index input error: the input cannot be empty and must be hexadecimal!</translation>
    </message>
    <message>
        <source>子索引输入错误，输入不能为空且为16进制!</source>
        <translation>Sub-index input error: the input cannot be empty and must be hexadecimal!</translation>
    </message>
    <message>
        <source>子索引输入错误，为16进制!</source>
        <translation>Sub-index input error: must be hexadecimal!</translation>
    </message>
    <message>
        <source>输入数据格式不对! 请按字节输入16进制中间用空格隔开,且不能为空!</source>
        <translation>Wrong input data format! Enter hex bytes separated by spaces; it cannot be empty!</translation>
    </message>
    <message>
        <source>输入数据不能超过%1个</source>
        <translation>Input data cannot exceed %1</translation>
    </message>
    <message>
        <source>读取ISDU数据失败 </source>
        <translation>Read the ISDU data fail </translation>
    </message>
    <message>
        <source>读取ISDU数据成功</source>
        <translation>Read the ISDU data successfully</translation>
    </message>
    <message>
        <source>1到4位十六进制数</source>
        <translation>a hexadecimal number of 1 to 4 digits</translation>
    </message>
    <message>
        <source>1到8位十六进制数</source>
        <translation>a hexadecimal number of 1 to 8 digits</translation>
    </message>
    <message>
        <source>0到255的数</source>
        <translation>a number from 0 to 255</translation>
    </message>
    <message>
        <source>0到32的数</source>
        <translation>a number from 0 to 32</translation>
    </message>
    <message>
        <source>1到2位十六进制数</source>
        <translation>a hexadecimal number of 1 or 2 digits</translation>
    </message>
</context>
<context>
    <name>mscomm_config</name>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>自由协议</source>
        <translation>Free Message</translation>
    </message>
    <message>
        <source>通讯配置</source>
        <translation>Communication</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>从机地址</source>
        <translation>Slave Address</translation>
    </message>
    <message>
        <source>功能码</source>
        <translation>Fun Code</translation>
    </message>
    <message>
        <source>寄存器地址</source>
        <translation>Reg Address</translation>
    </message>
    <message>
        <source>交换字节</source>
        <translation>Swap</translation>
    </message>
    <message>
        <source>输入数据长度</source>
        <translation>Input Length</translation>
    </message>
    <message>
        <source>输出数据长度</source>
        <translation>Output Length</translation>
    </message>
    <message>
        <source>触发方式</source>
        <translation>Trigger Mode</translation>
    </message>
    <message>
        <source>轮询时间</source>
        <translation>Poll Time</translation>
    </message>
    <message>
        <source>超时时间</source>
        <translation>Timeout Time</translation>
    </message>
    <message>
        <source>I.地址</source>
        <translation>I.Address</translation>
    </message>
    <message>
        <source>Q.地址</source>
        <translation>Q.Address</translation>
    </message>
    <message>
        <source>创建新Excel</source>
        <translation>Create new Excel</translation>
    </message>
    <message>
        <source>导入Excel</source>
        <translation>Import Excel</translation>
    </message>
    <message>
        <source>状态字使能</source>
        <translation>Status word</translation>
    </message>
    <message>
        <source>控制字使能</source>
        <translation>Control word</translation>
    </message>
    <message>
        <source>字节交换</source>
        <translation>Swap bytes</translation>
    </message>
    <message>
        <source>总计槽数</source>
        <translation>Total slots</translation>
    </message>
    <message>
        <source>输入数据总长度</source>
        <translation>Total input length</translation>
    </message>
    <message>
        <source>输出数据总长度</source>
        <translation>Total output length</translation>
    </message>
    <message>
        <source>状态字地址(2BIT/Slot)</source>
        <translation>Status word address (2 bits/slot)</translation>
    </message>
    <message>
        <source>控制字地址(1BIT/Slot)</source>
        <translation>Control word address (1 bit/slot)</translation>
    </message>
    <message>
        <source>端口1</source>
        <translation>Port1</translation>
    </message>
    <message>
        <source>端口2</source>
        <translation>Port2</translation>
    </message>
    <message>
        <source>超出槽数量</source>
        <translation>Slot count exceeded</translation>
    </message>
    <message>
        <source>超出了输入数据长度</source>
        <translation>Input data length exceeded</translation>
    </message>
    <message>
        <source>超出了输出数据长度</source>
        <translation>Output data length exceeded</translation>
    </message>
    <message>
        <source>增加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>是</source>
        <translation>True</translation>
    </message>
    <message>
        <source>否</source>
        <translation>False</translation>
    </message>
    <message>
        <source>端口%1</source>
        <translation>Port%1</translation>
    </message>
    <message>
        <source>改变触发</source>
        <translation>Change Trigger</translation>
    </message>
    <message>
        <source>选择文件</source>
        <translation>Choose file</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>导出成功</source>
        <translation>Export succeeded</translation>
    </message>
    <message>
        <source>导出失败</source>
        <translation>Export failed</translation>
    </message>
    <message>
        <source>导入失败</source>
        <translation>Import failed</translation>
    </message>
</context>
<context>
    <name>dunmere::MultiCurvesPlot</name>
    <message>
        <source>全显</source>
        <translation>Show all</translation>
    </message>
    <message>
        <source>清空历史数据</source>
        <translation>Clear history data</translation>
    </message>
    <message>
        <source>确认清空吗？</source>
        <translation>Confirm clear?</translation>
    </message>
    <message>
        <source>请再次确认</source>
        <translation>Please confirm again</translation>
    </message>
</context>
<context>
    <name>CurveReadoutPanel</name>
    <message>
        <source>值：</source>
        <translation>Value:</translation>
    </message>
    <message>
        <source>当前时间：</source>
        <translation>Time:</translation>
    </message>
    <message>
        <source>求差：</source>
        <translation>Difference:</translation>
    </message>
</context>
<context>
    <name>CurveSettingsBox</name>
    <message>
        <source> 0 代表自动</source>
        <translation> 0 means auto</translation>
    </message>
    <message>
        <source>Y轴最小值</source>
        <translation>Y-axis minimum</translation>
    </message>
    <message>
        <source>Y轴范围</source>
        <translation>Y-axis range</translation>
    </message>
    <message>
        <source>曲线设置</source>
        <translation>Curve setting</translation>
    </message>
    <message>
        <source>游标</source>
        <translation>Cursor</translation>
    </message>
</context>
<context>
    <name>CurveAxisEntries</name>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
</context>
<context>
    <name>IO_Monitor_Curve_Dialog</name>
    <message>
        <source>变量列表</source>
        <translation>Var List</translation>
    </message>
    <message>
        <source>变量曲线</source>
        <translation>Var Curve</translation>
    </message>
    <message>
        <source>超过最大监控数量</source>
        <translation>Exceeding the maximum</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>Mqtt_Subscribe_Dialog</name>
    <message>
        <source>MQTT参数</source>
        <translation>MQTT parameters</translation>
    </message>
    <message>
        <source>json 文本超过%1</source>
        <translation>json text exceeds %1</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>参数名称</source>
        <translation>Parameter name</translation>
    </message>
    <message>
        <source>参数映射</source>
        <translation>Parameter mapping</translation>
    </message>
    <message>
        <source>发送周期</source>
        <translation>Send period</translation>
    </message>
    <message>
        <source>寄存器地址</source>
        <translation>Register address</translation>
    </message>
    <message>
        <source>寄存器地址不能为空</source>
        <translation>The register address must not be empty</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>消息保留</source>
        <translation>Retain message</translation>
    </message>
    <message>
        <source>编码格式</source>
        <translation>Encoding</translation>
    </message>
    <message>
        <source>选择文件</source>
        <translation>Choose a file</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>MQTT_Down_Dialog</name>
    <message>
        <source>MQTT下载</source>
        <translation>MQTT download</translation>
    </message>
    <message>
        <source>下载失败</source>
        <translation>Download failed</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Download complete</translation>
    </message>
    <message>
        <source>全部下载</source>
        <translation>Download all</translation>
    </message>
    <message>
        <source>发布配置下载</source>
        <translation>Download publish entries</translation>
    </message>
    <message>
        <source>基本配置下载</source>
        <translation>Download general settings</translation>
    </message>
    <message>
        <source>未下载</source>
        <translation>Not downloaded</translation>
    </message>
    <message>
        <source>订阅配置下载</source>
        <translation>Download subscribe entries</translation>
    </message>
    <message>
        <source>遗嘱配置下载</source>
        <translation>Download last will</translation>
    </message>
</context>
<context>
    <name>MQTT_Upload_Dialog</name>
    <message>
        <source>MQTT上传</source>
        <translation>MQTT upload</translation>
    </message>
    <message>
        <source>上传失败</source>
        <translation>Upload failed</translation>
    </message>
    <message>
        <source>上传完成</source>
        <translation>Upload complete</translation>
    </message>
    <message>
        <source>全部上传</source>
        <translation>Upload all</translation>
    </message>
    <message>
        <source>发布配置上传</source>
        <translation>Upload publish entries</translation>
    </message>
    <message>
        <source>基本配置上传</source>
        <translation>Upload general settings</translation>
    </message>
    <message>
        <source>未开始</source>
        <translation>Not started</translation>
    </message>
    <message>
        <source>订阅配置上传</source>
        <translation>Upload subscribe entries</translation>
    </message>
    <message>
        <source>遗嘱配置上传</source>
        <translation>Upload last will</translation>
    </message>
</context>
<context>
    <name>MQTT_Form</name>
    <message>
        <source>MQTT 使能</source>
        <translation>MQTT enable</translation>
    </message>
    <message>
        <source>上传配置</source>
        <translation>Upload configuration</translation>
    </message>
    <message>
        <source>下载配置</source>
        <translation>Download configuration</translation>
    </message>
    <message>
        <source>使能</source>
        <translation>Enabled</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>发布</source>
        <translation>Publish</translation>
    </message>
    <message>
        <source>发布设置</source>
        <translation>Publish settings</translation>
    </message>
    <message>
        <source>密码:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>服务器地址:</source>
        <translation>Server address:</translation>
    </message>
    <message>
        <source>添加发布</source>
        <translation>Add publish entry</translation>
    </message>
    <message>
        <source>添加订阅</source>
        <translation>Add subscribe entry</translation>
    </message>
    <message>
        <source>用户名:</source>
        <translation>User name:</translation>
    </message>
    <message>
        <source>端口:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>网关最多保存%1个条目</source>
        <translation>The gateway keeps at most %1 entries</translation>
    </message>
    <message>
        <source>自动重连</source>
        <translation>Automatic reconnection</translation>
    </message>
    <message>
        <source>订阅</source>
        <translation>Subscribe</translation>
    </message>
    <message>
        <source>订阅设置</source>
        <translation>Subscribe settings</translation>
    </message>
    <message>
        <source>设置遗嘱消息</source>
        <translation>Set last will message</translation>
    </message>
    <message>
        <source>超时重连周期:</source>
        <translation>Reconnection period:</translation>
    </message>
    <message>
        <source>遗嘱消息</source>
        <translation>Last will message</translation>
    </message>
    <message>
        <source>遗嘱设置</source>
        <translation>Last will settings</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>TempSettingsTable</name>
    <message>
        <source>参数名称</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Channel </translation>
    </message>
</context>
<context>
    <name>Tempctl_input_Form</name>
    <message>
        <source>控制输入通道</source>
        <translation>Control input</translation>
    </message>
    <message>
        <source>控制输出通道</source>
        <translation>Control output</translation>
    </message>
    <message>
        <source>输入有效上限</source>
        <translation>Input upper limit</translation>
    </message>
    <message>
        <source>输入有效下限</source>
        <translation>Input lower limit</translation>
    </message>
    <message>
        <source>输出上限</source>
        <translation>Output upper limit</translation>
    </message>
    <message>
        <source>输出下限</source>
        <translation>Output lower limit</translation>
    </message>
</context>
<context>
    <name>Tempctl_PID_Form</name>
    <message>
        <source>使用设置参数</source>
        <translation>Use set parameters</translation>
    </message>
    <message>
        <source>使用识别参数</source>
        <translation>Use identified parameters</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>参数识别使能</source>
        <translation>Parameter identification</translation>
    </message>
    <message>
        <source>如果模块没有进行过PID识别，模块启动PID参数识别</source>
        <translation>If the module has not identified its PID parameters yet, it starts the identification</translation>
    </message>
    <message>
        <source>微分时间</source>
        <translation>Derivative time</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>On</translation>
    </message>
    <message>
        <source>控制周期(ms)</source>
        <translation>Control period (ms)</translation>
    </message>
    <message>
        <source>控制方式</source>
        <translation>Control mode</translation>
    </message>
    <message>
        <source>模糊pid使能</source>
        <translation>Fuzzy PID</translation>
    </message>
    <message>
        <source>模糊微分调整度</source>
        <translation>Fuzzy derivative adjustment</translation>
    </message>
    <message>
        <source>模糊比例调整度</source>
        <translation>Fuzzy proportional adjustment</translation>
    </message>
    <message>
        <source>模糊积分调整度</source>
        <translation>Fuzzy integral adjustment</translation>
    </message>
    <message>
        <source>死区宽度</source>
        <translation>Dead band</translation>
    </message>
    <message>
        <source>比例带</source>
        <translation>Proportional band</translation>
    </message>
    <message>
        <source>积分时间</source>
        <translation>Integral time</translation>
    </message>
    <message>
        <source>过程控制上限</source>
        <translation>Process upper limit</translation>
    </message>
    <message>
        <source>过程控制下限</source>
        <translation>Process lower limit</translation>
    </message>
</context>
<context>
    <name>TempCtlForm</name>
    <message>
        <source>PID参数设置</source>
        <translation>PID parameters</translation>
    </message>
    <message>
        <source>PID设置</source>
        <translation>PID settings</translation>
    </message>
    <message>
        <source>上传PID参数错误 IP:%1</source>
        <translation>Uploading the PID parameters failed IP:%1</translation>
    </message>
    <message>
        <source>上传参数</source>
        <translation>Upload parameters</translation>
    </message>
    <message>
        <source>上传失败</source>
        <translation>Upload failed</translation>
    </message>
    <message>
        <source>上传输入输出设置错误 IP:%1</source>
        <translation>Uploading the input/output settings failed IP:%1</translation>
    </message>
    <message>
        <source>下载PID参数与报警配置完成 IP:%1</source>
        <translation>PID parameters and alarm settings downloaded IP:%1</translation>
    </message>
    <message>
        <source>下载PID参数错误 IP:%1</source>
        <translation>Downloading the PID parameters failed IP:%1</translation>
    </message>
    <message>
        <source>下载PID的输入输出设置错误 IP:%1</source>
        <translation>Downloading the PID input/output settings failed IP:%1</translation>
    </message>
    <message>
        <source>下载参数</source>
        <translation>Download parameters</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Download complete</translation>
    </message>
    <message>
        <source>下载错误</source>
        <translation>Download error</translation>
    </message>
    <message>
        <source>导入参数</source>
        <translation>Import parameters</translation>
    </message>
    <message>
        <source>导出参数</source>
        <translation>Export parameters</translation>
    </message>
    <message>
        <source>手动模式</source>
        <translation>Manual mode</translation>
    </message>
    <message>
        <source>曲线</source>
        <translation>Curve</translation>
    </message>
    <message>
        <source>温控参数只能通过以太网传输</source>
        <translation>The temperature settings travel over Ethernet only</translation>
    </message>
    <message>
        <source>读取PID参数与报警配置完成 IP:%1</source>
        <translation>PID parameters and alarm settings read IP:%1</translation>
    </message>
    <message>
        <source>读取完成</source>
        <translation>Read complete</translation>
    </message>
    <message>
        <source>输入输出设置</source>
        <translation>Input/output settings</translation>
    </message>
    <message>
        <source>文件“%1”无法读取</source>
        <translation>The file &quot;%1&quot; could not be read</translation>
    </message>
    <message>
        <source>文件“%1”不是温控参数文件</source>
        <translation>The file &quot;%1&quot; is not a temperature settings file</translation>
    </message>
    <message>
        <source>温控参数 (*.json)</source>
        <translation>Temperature settings (*.json)</translation>
    </message>
    <message>
        <source>导入失败</source>
        <translation>Import failed</translation>
    </message>
</context>
<context>
    <name>TempCurveDialog</name>
    <message>
        <source>PV值</source>
        <translation>PV</translation>
    </message>
    <message>
        <source>SV值</source>
        <translation>SV</translation>
    </message>
    <message>
        <source>不使能</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>开始监控</source>
        <translation>Start monitoring</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>曲线</source>
        <translation>Curve </translation>
    </message>
    <message>
        <source>温度曲线</source>
        <translation>Temperature curves</translation>
    </message>
    <message>
        <source>监控值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>输出值</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>采集周期</source>
        <translation>Sample period</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>Colour</translation>
    </message>
</context>
<context>
    <name>TempCtrlRegDialog</name>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>参数识别启动</source>
        <translation>Start identification</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>控制寄存器</source>
        <translation>Control Register</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>启动</source>
        <translation>Started</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>手动模式</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>空闲</source>
        <translation>Idle</translation>
    </message>
    <message>
        <source>自动模式</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>获取变化量最大值</source>
        <translation>Finding the largest change</translation>
    </message>
    <message>
        <source>获取响应延时</source>
        <translation>Finding the response delay</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Channel </translation>
    </message>
</context>
<context>
    <name>Tempctl_Manual_Dialog</name>
    <message>
        <source>Tip: 写入界面可以修改数据，但是数据不保存，临时调试使用</source>
        <translation>Tip: values written here are for temporary debugging and are not saved</translation>
    </message>
    <message>
        <source>修改目标值</source>
        <translation>Target value</translation>
    </message>
    <message>
        <source>实时值</source>
        <translation>Real-time value</translation>
    </message>
    <message>
        <source>当前D</source>
        <translation>Current D</translation>
    </message>
    <message>
        <source>当前I</source>
        <translation>Current I</translation>
    </message>
    <message>
        <source>当前P</source>
        <translation>Current P</translation>
    </message>
    <message>
        <source>当前输出量</source>
        <translation>Current output</translation>
    </message>
    <message>
        <source>手动设置输出量</source>
        <translation>Manual output</translation>
    </message>
    <message>
        <source>控制寄存器</source>
        <translation>Control register</translation>
    </message>
    <message>
        <source>控制方式</source>
        <translation>Control mode</translation>
    </message>
    <message>
        <source>断开连接</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>状态寄存器</source>
        <translation>Status register</translation>
    </message>
    <message>
        <source>监控参数名称</source>
        <translation>Monitor parameter</translation>
    </message>
    <message>
        <source>监控模式</source>
        <translation>Monitor mode</translation>
    </message>
    <message>
        <source>目标值</source>
        <translation>Target value</translation>
    </message>
    <message>
        <source>自动识别状态</source>
        <translation>Auto-tune state</translation>
    </message>
    <message>
        <source>设置D</source>
        <translation>Set D</translation>
    </message>
    <message>
        <source>设置I</source>
        <translation>Set I</translation>
    </message>
    <message>
        <source>设置P</source>
        <translation>Set P</translation>
    </message>
    <message>
        <source>识别参数I</source>
        <translation>Identified I</translation>
    </message>
    <message>
        <source>识别参数P</source>
        <translation>Identified P</translation>
    </message>
    <message>
        <source>调试参数名称</source>
        <translation>Debug parameter</translation>
    </message>
    <message>
        <source>调试模式</source>
        <translation>Debug mode</translation>
    </message>
    <message>
        <source>调试页面</source>
        <translation>Debug page</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>重新连接</source>
        <translation>Reconnect</translation>
    </message>
</context>
<context>
    <name>ModbusMonitor</name>
    <message>
        <source>保存数据</source>
        <translation>Save Data</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>清空数据</source>
        <translation>Clean Data</translation>
    </message>
    <message>
        <source>过滤设置(不显示slot=):</source>
        <translation>Filter (No Show slot = )</translation>
    </message>
    <message>
        <source>通讯监控</source>
        <translation>Message monitor</translation>
    </message>
    <message>
        <source>以逗号分开的站号，如 1,2,3</source>
        <translation>station numbers with commas between, such as 1,2,3</translation>
    </message>
</context>
<context>
    <name>TCPThread</name>
    <message>
        <source>#连接超时</source>
        <translation>#Timeout</translation>
    </message>
    <message>
        <source>#下载成功</source>
        <translation>#Succeeded</translation>
    </message>
    <message>
        <source>#下载出错</source>
        <translation>#Fail</translation>
    </message>
    <message>
        <source>#下载中 %1</source>
        <translation>#Downloading %1</translation>
    </message>
    <message>
        <source>#开始下载</source>
        <translation>#Download</translation>
    </message>
    <message>
        <source>#下载完成</source>
        <translation>#Download completed</translation>
    </message>
    <message>
        <source>#等待模块确认</source>
        <translation>#Waiting for the module</translation>
    </message>
    <message>
        <source>#模块未确认</source>
        <translation>#Not confirmed by the module</translation>
    </message>
</context>
<context>
    <name>uartthread</name>
    <message>
        <source>#下载成功</source>
        <translation>#Succeeded</translation>
    </message>
    <message>
        <source>#下载出错</source>
        <translation>#Fail</translation>
    </message>
</context>
<context>
    <name>SCANDialog</name>
    <message>
        <source>扫描模块</source>
        <translation>Scanning module</translation>
    </message>
    <message>
        <source>网络</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>本地IP</source>
        <translation>Local IP</translation>
    </message>
    <message>
        <source>IP地址范围：</source>
        <translation>IP Range:</translation>
    </message>
    <message>
        <source>USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>获取参数</source>
        <translation>Get parameters</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>stop</translation>
    </message>
    <message>
        <source>重新开始</source>
        <translation>Rescan</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>扫描完成</source>
        <translation>Scan complete</translation>
    </message>
</context>
<context>
    <name>DownDialog</name>
    <message>
        <source>下载参数</source>
        <translation>Download parameters</translation>
    </message>
    <message>
        <source>开始下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>(在线)</source>
        <translation>(Online)</translation>
    </message>
    <message>
        <source>未下载</source>
        <translation>No Action</translation>
    </message>
    <message>
        <source>未配置连接</source>
        <translation>Not configured</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>下载进行中，请等待完成</source>
        <translation>A download is running, please wait until it ends</translation>
    </message>
    <message>
        <source>(站点模块不同)</source>
        <translation>(station modules differ)</translation>
    </message>
</context>
<context>
    <name>FirmwareDialog</name>
    <message>
        <source>固件升级</source>
        <translation>Upgrade Firmware</translation>
    </message>
    <message>
        <source>模块名称</source>
        <translation>Module Name</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>进度</source>
        <translation>State</translation>
    </message>
    <message>
        <source>全部升级相同的固件</source>
        <translation>Update all with the same firmware</translation>
    </message>
    <message>
        <source>开始下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>未下载</source>
        <translation>No Action</translation>
    </message>
    <message>
        <source>文件错误</source>
        <translation>invalid Firmware</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>固件升级进行中，请等待完成</source>
        <translation>A firmware upgrade is running, please wait until it ends</translation>
    </message>
</context>
<context>
    <name>IntelHexImage</name>
    <message>
        <source>第%1行的记录不完整</source>
        <translation>the record of line %1 is cut short</translation>
    </message>
    <message>
        <source>第%1行的校验字节不对</source>
        <translation>the check byte of line %1 is wrong</translation>
    </message>
    <message>
        <source>第%1行的数据越过段的64 KiB末尾，会回绕到段首</source>
        <translation>the data of line %1 passes its segment&apos;s 64 KiB end and would wrap to the segment&apos;s start</translation>
    </message>
    <message>
        <source>第%1行的地址不接续前面的数据</source>
        <translation>the address of line %1 lies below the data before it or too far past it</translation>
    </message>
    <message>
        <source>映像超过%1字节</source>
        <translation>the image would pass %1 bytes</translation>
    </message>
    <message>
        <source>文件没有数据</source>
        <translation>the file holds no data</translation>
    </message>
    <message>
        <source>第%1行在结束记录之后</source>
        <translation>line %1 follows the end record</translation>
    </message>
    <message>
        <source>文件的空隙（%1字节）远大于它的数据（%2字节）</source>
        <translation>the file's gaps (%1 bytes) are far larger than its data (%2 bytes)</translation>
    </message>
    <message>
        <source>第%1行的记录类型未知</source>
        <translation>the record of line %1 is of no known type</translation>
    </message>
    <message>
        <source>文件没有结束记录，可能不完整</source>
        <translation>the file ends without its end record: it may be cut short</translation>
    </message>
</context>
<context>
    <name>FirmwareFileForm</name>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>打开失败</source>
        <translation>Open Fail</translation>
    </message>
    <message>
        <source>文件错误</source>
        <translation>invalid Firmware</translation>
    </message>
    <message>
        <source>提供的hex文件不对</source>
        <translation>invalid Firmware</translation>
    </message>
    <message>
        <source>Open hex</source>
        <translation>Open hex</translation>
    </message>
    <message>
        <source>Files(*.hex)</source>
        <translation>Files(*.hex)</translation>
    </message>
</context>
<context>
    <name>IPModfiy_Dialog</name>
    <message>
        <source>IP  地址</source>
        <translation>IP     </translation>
    </message>
    <message>
        <source>子网掩码</source>
        <translation>Netmask</translation>
    </message>
    <message>
        <source>默认网关</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Modify</translation>
    </message>
    <message>
        <source>IP地址已修改 重新扫描模块</source>
        <translation>IP modification successful, please rescan the module</translation>
    </message>
    <message>
        <source>IP地址修改失败</source>
        <translation>IP modification failed</translation>
    </message>
    <message>
        <source>修改 IP</source>
        <translation>Change IP</translation>
    </message>
</context>
<context>
    <name>RestoresetDialog</name>
    <message>
        <source>工厂工具</source>
        <translation>Factory tools</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>IP地址</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>子网掩码</source>
        <translation>Netmask</translation>
    </message>
    <message>
        <source>默认网关</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>模块名称</source>
        <translation>Module Name</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>扫描时间</source>
        <translation>ScanTimeout</translation>
    </message>
    <message>
        <source>全局扫描</source>
        <translation>Broadcast Scan</translation>
    </message>
    <message>
        <source>修改IP</source>
        <translation>Modify IP</translation>
    </message>
    <message>
        <source>恢复出厂设置</source>
        <translation>Factory Resets</translation>
    </message>
    <message>
        <source>重启模块</source>
        <translation>Module Reset</translation>
    </message>
    <message>
        <source>扫描中：</source>
        <translation>Scaning:</translation>
    </message>
    <message>
        <source>扫描进行中:</source>
        <translation>Scaning</translation>
    </message>
    <message>
        <source>开始分配</source>
        <translation>Runing</translation>
    </message>
    <message>
        <source>%1
此命令不带地址：所连接网段上的所有模块都会执行，不仅是列表中的模块。
网络接口：%2
是否继续？</source>
        <translation>%1
This command carries no address: every module on the connected network carries it out, not only those in the list.
Network interface: %2
Continue?</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>分配成功</source>
        <translation>Succeeded</translation>
    </message>
    <message>
        <source>未操作</source>
        <translation>No Action</translation>
    </message>
</context>
<context>
    <name>dhcpDialog</name>
    <message>
        <source>DHCP配置</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>添加MAC</source>
        <translation>Add MAC</translation>
    </message>
    <message>
        <source>删除MAC</source>
        <translation>Del MAC</translation>
    </message>
    <message>
        <source>启动服务</source>
        <translation>Start DHCP</translation>
    </message>
    <message>
        <source>关闭服务</source>
        <translation>Stop DHCP</translation>
    </message>
    <message>
        <source>加载配置</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>保存配置</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>DHCP启动重启模块电源被分配新的IP地址</source>
        <translation>Pleese restart moudle after enabling DHCP Service</translation>
    </message>
    <message>
        <source>信息栏</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>未分配</source>
        <translation>No Action</translation>
    </message>
    <message>
        <source>第%1行</source>
        <translation>Row %1</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>MAC或IP地址不完整：%1</source>
        <translation>Incomplete MAC or IP address: %1</translation>
    </message>
    <message>
        <source>save file</source>
        <translation>save file</translation>
    </message>
    <message>
        <source>config Files (*.dhcfg)</source>
        <translation>config Files (*.dhcfg)</translation>
    </message>
    <message>
        <source>重启模块</source>
        <translation>Module Reset</translation>
    </message>
    <message>
        <source>重启模块，以便它们重新申请IP地址</source>
        <translation>Restart the modules so that they ask for their IP addresses again</translation>
    </message>
    <message>
        <source>打开失败</source>
        <translation>Open Fail</translation>
    </message>
    <message>
        <source>系统提示</source>
        <translation>System Tips</translation>
    </message>
    <message>
        <source>命令：</source>
        <translation>Cmd:</translation>
    </message>
    <message>
        <source>不存在！</source>
        <translation>Undefined</translation>
    </message>
    <message>
        <source>服务打开失败！</source>
        <translation>DHCP Start Fail</translation>
    </message>
    <message>
        <source>分配成功</source>
        <translation>Succeeded</translation>
    </message>
    <message>
        <source>服务关闭失败！</source>
        <translation>DHCP Stop Fail</translation>
    </message>
</context>
<context>
    <name>Weigh_Form</name>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>称重配置</source>
        <translation>Weighing</translation>
    </message>
    <message>
        <source>连接成功</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>通道%1</source>
        <translation>Channel %1</translation>
    </message>
    <message>
        <source>重新连接</source>
        <translation>Reconnect</translation>
    </message>
</context>
<context>
    <name>weighing_Factory_calibForm</name>
    <message>
        <source>工厂校准</source>
        <translation>Factory</translation>
    </message>
    <message>
        <source>通道%1工厂检验</source>
        <translation>Channel %1 Factory Test</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>连接成功</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>原始重量（KG）</source>
        <translation>Raw Weight (KG)</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>复位</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>空载</source>
        <translation>No Load</translation>
    </message>
    <message>
        <source>1KG输入</source>
        <translation>1KG Input</translation>
    </message>
    <message>
        <source>2KG输入</source>
        <translation>2KG Input</translation>
    </message>
    <message>
        <source>3KG输入</source>
        <translation>3KG Input</translation>
    </message>
    <message>
        <source>空载输入关闭</source>
        <translation>No Load Input Off</translation>
    </message>
    <message>
        <source>1KG输入关闭</source>
        <translation>1KG Input Off</translation>
    </message>
    <message>
        <source>2KG输入关闭</source>
        <translation>2KG Input Off</translation>
    </message>
    <message>
        <source>3KG输入关闭</source>
        <translation>3KG Input Off</translation>
    </message>
    <message>
        <source>空载输入启动</source>
        <translation>No Load Input On</translation>
    </message>
    <message>
        <source>1KG输入启动</source>
        <translation>1KG Input On</translation>
    </message>
    <message>
        <source>2KG输入启动</source>
        <translation>2KG Input On</translation>
    </message>
    <message>
        <source>3KG输入启动</source>
        <translation>3KG Input On</translation>
    </message>
    <message>
        <source>重新连接</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
</context>
<context>
    <name>weighingconfig</name>
    <message>
        <source>重量数据</source>
        <translation>Weight Data</translation>
    </message>
    <message>
        <source>稳定</source>
        <translation>Stable</translation>
    </message>
    <message>
        <source>去皮</source>
        <translation>Tare</translation>
    </message>
    <message>
        <source>清皮</source>
        <translation>Clear Tare</translation>
    </message>
    <message>
        <source>毛重:</source>
        <translation>Gross:</translation>
    </message>
    <message>
        <source>皮重:</source>
        <translation>Tare:</translation>
    </message>
    <message>
        <source>净重:</source>
        <translation>Net:</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>修改设置</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>立即清零</source>
        <translation>Zero Now</translation>
    </message>
    <message>
        <source>恢复出厂设置</source>
        <translation>Factory Resets</translation>
    </message>
    <message>
        <source>滤波系数设置</source>
        <translation>Filter:</translation>
    </message>
    <message>
        <source>显示单位：</source>
        <translation>Unit:</translation>
    </message>
    <message>
        <source>稳定范围：</source>
        <translation>Range:</translation>
    </message>
    <message>
        <source>参数设置</source>
        <translation>Parameter setting</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>使能</source>
        <translation>On</translation>
    </message>
    <message>
        <source>上电清零</source>
        <translation>Zero at Start</translation>
    </message>
    <message>
        <source>重启模式</source>
        <translation>Restart Mode</translation>
    </message>
    <message>
        <source>恢复设置</source>
        <translation>Restore Settings</translation>
    </message>
    <message>
        <source>无效</source>
        <translation>None</translation>
    </message>
    <message>
        <source>砝码标定</source>
        <translation>With Weights</translation>
    </message>
    <message>
        <source>免标定</source>
        <translation>Calibration-free</translation>
    </message>
    <message>
        <source>下载保存参数</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>使能设置</source>
        <translation>Enable Setting</translation>
    </message>
    <message>
        <source>开机设置：</source>
        <translation>Power-on:</translation>
    </message>
    <message>
        <source>标定模式</source>
        <translation>Calibration Mode</translation>
    </message>
    <message>
        <source>供电电源</source>
        <translation>Supply Voltage</translation>
    </message>
    <message>
        <source>增益</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>偏置：</source>
        <translation>Offset:</translation>
    </message>
    <message>
        <source>免标定标定</source>
        <translation>Calibration-free Calibration</translation>
    </message>
    <message>
        <source>免标定确定</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>传感器容量:</source>
        <translation>Capacity:</translation>
    </message>
    <message>
        <source>传感器灵敏度:</source>
        <translation>Sensitivity:</translation>
    </message>
    <message>
        <source>城市G值:</source>
        <translation>City g:</translation>
    </message>
    <message>
        <source>传感器校准G值:</source>
        <translation>Sensor g:</translation>
    </message>
    <message>
        <source>零点标定开始</source>
        <translation>Zero Cal</translation>
    </message>
    <message>
        <source>标定%1:</source>
        <translation>Cal %1:</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>标定完成</source>
        <translation>Finished</translation>
    </message>
    <message>
        <source>信息栏</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>标准重力</source>
        <translation>Standard Gravity</translation>
    </message>
    <message>
        <source>确认恢复出厂设置</source>
        <translation>Confirm Factory Reset</translation>
    </message>
    <message>
        <source>您确定要恢复出厂设置吗？这将清除所有当前配置。</source>
        <translation>Restore the factory settings? This clears the whole current configuration.</translation>
    </message>
    <message>
        <source>恢复成功</source>
        <translation>Restored</translation>
    </message>
    <message>
        <source>恢复失败</source>
        <translation>Restore failed</translation>
    </message>
    <message>
        <source>去皮/清皮成功</source>
        <translation>Tare set/cleared</translation>
    </message>
    <message>
        <source>去皮/清皮失败</source>
        <translation>Tare set/clear failed</translation>
    </message>
    <message>
        <source>设置成功</source>
        <translation>Settings applied</translation>
    </message>
    <message>
        <source>设置失败</source>
        <translation>Settings failed</translation>
    </message>
    <message>
        <source>清零成功</source>
        <translation>Zeroed</translation>
    </message>
    <message>
        <source>清零失败</source>
        <translation>Zeroing failed</translation>
    </message>
    <message>
        <source>设置采用参数成功</source>
        <translation>Parameters applied</translation>
    </message>
    <message>
        <source>设置采用参数失败</source>
        <translation>Applying parameters failed</translation>
    </message>
    <message>
        <source>设置零点校准成功</source>
        <translation>Zero calibration set</translation>
    </message>
    <message>
        <source>设置零点校准失败</source>
        <translation>Zero calibration failed</translation>
    </message>
    <message>
        <source>免标定标定成功</source>
        <translation>Calibration-free calibration done</translation>
    </message>
    <message>
        <source>免标定标定 失败</source>
        <translation>Calibration-free calibration failed</translation>
    </message>
    <message>
        <source>保存标定%1 成功</source>
        <translation>Calibration %1 saved</translation>
    </message>
    <message>
        <source>保存标定%1 失败</source>
        <translation>Saving calibration %1 failed</translation>
    </message>
    <message>
        <source>标定失败</source>
        <translation>Calibration failed</translation>
    </message>
</context>
</TS>
