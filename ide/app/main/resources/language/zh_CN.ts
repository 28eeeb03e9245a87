<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Projcet</source>
        <translation>项目</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>在线</translation>
    </message>
    <message>
        <source>Tool</source>
        <translation>工具</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>窗口</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>New Project</source>
        <translation>新建项目</translation>
    </message>
    <message>
        <source>Open Projcet</source>
        <translation>打开项目</translation>
    </message>
    <message>
        <source>Save Project</source>
        <translation>保存项目</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>另存为</translation>
    </message>
    <message>
        <source>Close Project</source>
        <translation>关闭项目</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Compile</source>
        <translation>编译</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Welcome</source>
        <translation>欢迎</translation>
    </message>
    <message>
        <source>Project Settings</source>
        <translation>项目设置</translation>
    </message>
    <message>
        <source>Navigate Backward</source>
        <translation>向后导航</translation>
    </message>
    <message>
        <source>Navigate Forward</source>
        <translation>向前导航</translation>
    </message>
    <message>
        <source>Project Manager</source>
        <translation>项目管理器</translation>
    </message>
    <message>
        <source>Project Close</source>
        <translation>关闭项目</translation>
    </message>
    <message>
        <source>Do you need to close the current project?</source>
        <translation>是否关闭当前项目？</translation>
    </message>
    <message>
        <source>Do you need to save the current changes and close project?</source>
        <translation>是否保存当前更改并关闭项目？</translation>
    </message>
</context>
<context>
    <name>ProjectTree</name>
    <message>
        <source>Devices</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>Add Device</source>
        <translation>添加设备</translation>
    </message>
    <message>
        <source>Project settings</source>
        <translation>项目设置</translation>
    </message>
    <message>
        <source>Open folder in File Explorer</source>
        <translation>在文件管理器中打开文件夹</translation>
    </message>
</context>
<context>
    <name>WelcomeForm</name>
    <message>
        <source>Basic operation</source>
        <translation>基本操作</translation>
    </message>
    <message>
        <source>New Project...</source>
        <translation>新建项目...</translation>
    </message>
    <message>
        <source>Open Project...</source>
        <translation>打开项目...</translation>
    </message>
    <message>
        <source>Recent project list </source>
        <translation>最近项目列表 </translation>
    </message>
</context>
<context>
    <name>InterruptCtrl</name>
    <message>
        <source>Rising Edge Trigger</source>
        <translation>上升沿触发</translation>
    </message>
    <message>
        <source>Down Edge Trigger</source>
        <translation>下降沿触发</translation>
    </message>
    <message>
        <source>Rising/Down Trigger</source>
        <translation>上升/下降沿触发</translation>
    </message>
</context>
</TS>
