<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>main</name>
    <message>
        <source>以服务器模式运行（隐藏GUI，仅显示系统托盘）</source>
        <translation>Run in server mode (no window, only the system tray icon)</translation>
    </message>
    <message>
        <source>仿真器已在运行（进程 %1，主机 %2）：%3</source>
        <translation>The simulator is already running (process %1 on %2): %3</translation>
    </message>
    <message>
        <source>无法获得仿真器的单实例锁 %1</source>
        <translation>The simulator cannot take its single-instance lock %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>显示窗口</source>
        <translation>Show Window</translation>
    </message>
    <message>
        <source>隐藏窗口</source>
        <translation>Hide Window</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>Confirm Exit</translation>
    </message>
    <message>
        <source>确定要退出程序吗？
（程序将继续在系统托盘中运行）</source>
        <translation>Do you really want to exit?
(The program keeps running in the system tray.)</translation>
    </message>
    <message>
        <source>关于 Quorvantis PLC Sim</source>
        <translation>About Quorvantis PLC Sim</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Quorvantis PLC Sim&lt;/b&gt;&lt;/p&gt;&lt;p&gt;发行版本：%1&lt;br/&gt;构建信息：%2&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;Quorvantis PLC Sim&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Release: %1&lt;br/&gt;Build: %2&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>PLCModuleForm</name>
    <message>
        <source>诊断 / 监控</source>
        <translation>Diagnosis / Monitoring</translation>
    </message>
    <message>
        <source>诊断BUF</source>
        <translation>Diagnosis Buffer</translation>
    </message>
    <message>
        <source>COM 口映射</source>
        <translation>COM Port Map</translation>
    </message>
    <message>
        <source>Modbus TCP Master 监控</source>
        <translation>Modbus TCP Master Monitor</translation>
    </message>
    <message>
        <source>Modbus TCP Slave 监控</source>
        <translation>Modbus TCP Slave Monitor</translation>
    </message>
    <message>
        <source>Modbus RTU Master 监控</source>
        <translation>Modbus RTU Master Monitor</translation>
    </message>
    <message>
        <source>Modbus RTU Slave 监控</source>
        <translation>Modbus RTU Slave Monitor</translation>
    </message>
</context>
<context>
    <name>SimDiagnosisDialog</name>
    <message>
        <source>诊断BUF</source>
        <translation>Diagnosis Buffer</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
</context>
<context>
    <name>SimComPortMapDialog</name>
    <message>
        <source>COM 口映射</source>
        <translation>COM Port Map</translation>
    </message>
    <message>
        <source>将工程里的 PLC 逻辑口（如 com0）映射到本机 Windows COM。未映射时不创建 RTU 线程。默认 9600 8N1。</source>
        <translation>Maps the PLC's logical ports of the project (such as com0) to this computer's serial ports. An unmapped port runs no RTU thread. Default 9600 8N1.</translation>
    </message>
    <message>
        <source>刷新本机 COM</source>
        <translation>Refresh Serial Ports</translation>
    </message>
    <message>
        <source>未映射</source>
        <translation>Not mapped</translation>
    </message>
</context>
<context>
    <name>SimModbusMonitorForm</name>
    <message>
        <source>用逗号分隔，例如 1,2</source>
        <translation>Separated by commas, for example 1,2</translation>
    </message>
    <message>
        <source>填写要隐藏的 Slot 号，逗号分隔</source>
        <translation>The slot numbers to hide, separated by commas</translation>
    </message>
</context>
</TS>
