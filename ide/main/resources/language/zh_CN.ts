<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <source>The automatic backup %1 leaves out what a package cannot hold: %2</source>
        <translation>自动备份 %1 未包含项目包无法容纳的内容：%2</translation>
    </message>
    <message>
        <source>The project could not be saved.
%1
Save it into another folder with Save As? What the IDE did not write itself (your own files in that folder, the files it could not read) goes with it only from that folder, once it is back.</source>
        <translation>无法保存项目。
%1
是否用“另存为”保存到其他文件夹？IDE 未写入的内容（您在该文件夹中的文件、无法读取的文件）只有在该文件夹回来后才能随项目一起带走。</translation>
    </message>
    <message>
        <source>The project was moved to %1. These entries of %2 did not go with it and were kept there:
%3</source>
        <translation>项目已移至 %1。%2 中的以下条目未随之移动，已保留在原处：
%3</translation>
    </message>
    <message>
        <source>The project package was exported:
%1
These files of the project folder could not go into it:
%2</source>
        <translation>项目包已导出：
%1
项目文件夹中的以下文件无法放入其中：
%2</translation>
    </message>
    <message>
        <source>Failed to export the project package: %1</source>
        <translation>导出项目包失败：%1</translation>
    </message>
    <message>
        <source>The project is still being saved. It closes when the save has finished.</source>
        <translation>项目仍在保存中。保存完成后将关闭。</translation>
    </message>
    <message>
        <source>Close the current project?</source>
        <translation>关闭当前项目？</translation>
    </message>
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
    <message>
        <source>New project</source>
        <translation>新建项目</translation>
    </message>
    <message>
        <source>Save Projcet</source>
        <translation>保存项目</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>DownLoad To Device</source>
        <translation>下载到设备</translation>
    </message>
    <message>
        <source>UpLoad From Device</source>
        <translation>从设备上传</translation>
    </message>
    <message>
        <source>Upload From Device</source>
        <translation>从设备上传</translation>
    </message>
    <message>
        <source>Projcet Frame</source>
        <translation>项目窗口</translation>
    </message>
    <message>
        <source>Function Frame</source>
        <translation>函数窗口</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>Build all PLC</source>
        <translation>编译全部 PLC</translation>
    </message>
    <message>
        <source>Find/Replace</source>
        <translation>查找/替换</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Save As Projcet</source>
        <translation>项目另存为</translation>
    </message>
    <message>
        <source>Export Project Package</source>
        <translation>导出项目包</translation>
    </message>
    <message>
        <source>Export the current project as a package file</source>
        <translation>将当前项目导出为项目包文件</translation>
    </message>
    <message>
        <source>Import Project Package</source>
        <translation>导入项目包</translation>
    </message>
    <message>
        <source>Import a project from a package file</source>
        <translation>从项目包文件导入项目</translation>
    </message>
    <message>
        <source>Modify Project Name</source>
        <translation>修改项目名称</translation>
    </message>
    <message>
        <source>Change Password/Encrypt</source>
        <translation>修改密码/加密</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Reset View</source>
        <translation>重置视图</translation>
    </message>
    <message>
        <source>Reset view to  default</source>
        <translation>将视图重置为默认</translation>
    </message>
    <message>
        <source>Build Output Frame</source>
        <translation>编译输出窗口</translation>
    </message>
    <message>
        <source>Scan Device</source>
        <translation>扫描设备</translation>
    </message>
    <message>
        <source>SD Tool</source>
        <translation>SD 工具</translation>
    </message>
    <message>
        <source>Import Library
</source>
        <translation>导入库
</translation>
    </message>
    <message>
        <source>Import Library</source>
        <translation>导入库</translation>
    </message>
    <message>
        <source>Export Library
</source>
        <translation>导出库
</translation>
    </message>
    <message>
        <source>Firmware Upgrade
</source>
        <translation>固件升级
</translation>
    </message>
    <message>
        <source>AITool</source>
        <translation>AI 工具</translation>
    </message>
    <message>
        <source>Variable Detail</source>
        <translation>变量详情</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>AI Settings</source>
        <translation>AI 设置</translation>
    </message>
    <message>
        <source>Plc Time</source>
        <translation>PLC 时间</translation>
    </message>
    <message>
        <source>Horizontal</source>
        <translation>水平</translation>
    </message>
    <message>
        <source>Vertical</source>
        <translation>垂直</translation>
    </message>
    <message>
        <source>Diagnosis</source>
        <translation>诊断</translation>
    </message>
    <message>
        <source>Help Document</source>
        <translation>帮助文档</translation>
    </message>
    <message>
        <source>Hardware Manual</source>
        <translation>硬件手册</translation>
    </message>
    <message>
        <source>Online Update</source>
        <translation>在线更新</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Break manger </source>
        <translation>断点管理 </translation>
    </message>
    <message>
        <source>Import Structured Text</source>
        <translation>导入结构化文本</translation>
    </message>
    <message>
        <source>Import Structured Text (*.iecl, *.st, *.exp)</source>
        <translation>导入结构化文本 (*.iecl, *.st, *.exp)</translation>
    </message>
    <message>
        <source>Open the recently used project</source>
        <translation>打开最近使用的项目</translation>
    </message>
    <message>
        <source>Save As Project</source>
        <translation>项目另存为</translation>
    </message>
    <message>
        <source>Open Project Directory</source>
        <translation>打开项目目录</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>No PLC is available for download. Please stop simulation or disconnect online mode first.</source>
        <translation>没有可下载的 PLC。请先停止仿真或断开在线模式。</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The project could not be saved into %1.</source>
        <translation>无法将项目保存到 %1。</translation>
    </message>
    <message>
        <source>Project Package (*.QvProjzip)</source>
        <translation>项目包 (*.QvProjzip)</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Project package exported successfully:
%1</source>
        <translation>项目包导出成功:
%1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Failed to export the project package.</source>
        <translation>项目包导出失败。</translation>
    </message>
    <message>
        <source>A project folder will be created automatically:
%1
Import here?
Choose No to select a different parent folder.</source>
        <translation>将自动创建项目文件夹:
%1
是否导入到此处？
选择“否”可另选父文件夹。</translation>
    </message>
    <message>
        <source>Select a parent folder. A project folder named &quot;%1&quot; will be created inside it.</source>
        <translation>请选择父文件夹，将在其中创建名为“%1”的项目文件夹。</translation>
    </message>
    <message>
        <source>The folder already exists or is not empty. Cannot create the project.</source>
        <translation>文件夹已存在或不为空，无法创建项目。</translation>
    </message>
    <message>
        <source>Failed to create the destination folder:
%1</source>
        <translation>无法创建目标文件夹:
%1</translation>
    </message>
    <message>
        <source>Please input correct password</source>
        <translation>请输入正确的密码</translation>
    </message>
    <message>
        <source>The selected package file does not exist.</source>
        <translation>所选项目包文件不存在。</translation>
    </message>
    <message>
        <source>The selected file is not a valid project package.</source>
        <translation>所选文件不是有效的项目包。</translation>
    </message>
    <message>
        <source>The project package is missing PRJ/Project.xml.</source>
        <translation>项目包缺少 PRJ/Project.xml。</translation>
    </message>
    <message>
        <source>The project package contains an invalid Project.xml.</source>
        <translation>项目包中的 Project.xml 无效。</translation>
    </message>
    <message>
        <source>%1: %2
%3: %4</source>
        <translation>%1: %2
%3: %4</translation>
    </message>
    <message>
        <source>Publish Version</source>
        <translation>发布版本</translation>
    </message>
    <message>
        <source>Build Info</source>
        <translation>编译信息</translation>
    </message>
    <message>
        <source>A newer version is available.

Local: %1
Server: %2</source>
        <translation>有新版本可用。

本地: %1
服务器: %2</translation>
    </message>
    <message>
        <source>Start the online updater now?
The IDE will quit so files can be updated.
Please save your project first.</source>
        <translation>现在启动在线更新程序吗？
IDE 将退出以便更新文件。
请先保存项目。</translation>
    </message>
    <message>
        <source>Don&apos;t remind again</source>
        <translation>不再提醒</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>立即更新</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>稍后</translation>
    </message>
    <message>
        <source>A newer version is available.

Local: %1
Server: %2

Start the online updater now?
The IDE will quit so files can be updated.
Please save your project first.</source>
        <translation>有新版本可用。

本地: %1
服务器: %2

现在启动在线更新程序吗？
IDE 将退出以便更新文件。
请先保存项目。</translation>
    </message>
    <message>
        <source>You are already up to date.

Local: %1
Server: %2</source>
        <translation>已是最新版本。

本地: %1
服务器: %2</translation>
    </message>
    <message>
        <source>Cannot find QuorvantisMaintenance.exe.
Online update requires an official installer build.</source>
        <translation>找不到 QuorvantisMaintenance.exe。
在线更新需要正式安装版本。</translation>
    </message>
    <message>
        <source>The updater has been started.
Quorvantis will now quit so the update can continue.</source>
        <translation>更新程序已启动。
Quorvantis 将退出以继续更新。</translation>
    </message>
    <message>
        <source>Failed to start QuorvantisMaintenance:
%1</source>
        <translation>无法启动 QuorvantisMaintenance:
%1</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;%1&lt;/b&gt;&lt;/p&gt;&lt;p&gt;%2: %3&lt;br/&gt;%4: &lt;a href=&quot;%5&quot;&gt;%5&lt;/a&gt;&lt;br/&gt;%6: %7&lt;br/&gt;%8: %9&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;%1&lt;/b&gt;&lt;/p&gt;&lt;p&gt;%2: %3&lt;br/&gt;%4: &lt;a href=&quot;%5&quot;&gt;%5&lt;/a&gt;&lt;br/&gt;%6: %7&lt;br/&gt;%8: %9&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Company</source>
        <translation>公司</translation>
    </message>
    <message>
        <source>Quorvantis Automation</source>
        <translation>Quorvantis Automation</translation>
    </message>
    <message>
        <source>Website</source>
        <translation>网站</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>Industrial Park, Building 3</source>
        <translation>工业园 3 号楼</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>关于 %1</translation>
    </message>
    <message>
        <source>The project package was refused: %1</source>
        <translation>项目包被拒绝：%1</translation>
    </message>
    <message>
        <source>Unpacking the project package...</source>
        <translation>正在解压项目包...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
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
    <message>
        <source>DTU</source>
        <translation>DTU</translation>
    </message>
    <message>
        <source>Changed by AI in the latest turn</source>
        <translation>在最近一轮中被 AI 修改</translation>
    </message>
    <message>
        <source>Multi-device data sharing</source>
        <translation>多设备数据共享</translation>
    </message>
    <message>
        <source>Change password/encrypt</source>
        <translation>修改密码/加密</translation>
    </message>
    <message>
        <source>Decrypt‌</source>
        <translation>解密</translation>
    </message>
    <message>
        <source>Export to library</source>
        <translation>导出到库</translation>
    </message>
    <message>
        <source>Add to Current AI</source>
        <translation>添加到当前 AI</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The password is incorrect!</source>
        <translation>密码错误！</translation>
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
    <message>
        <source>Welcome Screen</source>
        <translation>欢迎页</translation>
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
<context>
    <name>PlanOrchestrator</name>
    <message>
        <source>Execution plan (confirm to run step by step)</source>
        <translation>执行计划（确认后逐步执行）</translation>
    </message>
    <message>
        <source>[Progress — authoritative]</source>
        <translation>[进度 — 权威]</translation>
    </message>
    <message>
        <source>start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>execute</source>
        <translation>执行</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>continue</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>agree</source>
        <translation>同意</translation>
    </message>
    <message>
        <source>approve</source>
        <translation>可以</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>好的</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>run</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>go</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>abort</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>give up</source>
        <translation>放弃</translation>
    </message>
    <message>
        <source>never mind</source>
        <translation>算了</translation>
    </message>
    <message>
        <source>no need</source>
        <translation>不用了</translation>
    </message>
    <message>
        <source> Do not Write/Delete Hardwareconfig again or re-enumerate modules/slots.</source>
        <translation> 不要再次 Write/Delete Hardwareconfig，也不要重新枚举模块/槽位。</translation>
    </message>
    <message>
        <source> IO/soft-var contract (%1 rows) is in [Plan artifacts — user_var_manifest].</source>
        <translation> IO/软变量契约（%1 行）位于 [Plan artifacts — user_var_manifest]。</translation>
    </message>
    <message>
        <source> IO/soft-var contract is in [Plan artifacts — user_var_manifest] (if present).</source>
        <translation> IO/软变量契约位于 [Plan artifacts — user_var_manifest]（如有）。</translation>
    </message>
    <message>
        <source> Last PLAN step: success finishes automatically.</source>
        <translation> 最后一个 PLAN 步骤：成功后自动完成。</translation>
    </message>
    <message>
        <source>(empty)</source>
        <translation>（空）</translation>
    </message>
    <message>
        <source>- Allowed in this step: %1
</source>
        <translation>- 本步骤允许：%1
</translation>
    </message>
    <message>
        <source>- Attempted write: %1
</source>
        <translation>- 尝试的写入：%1
</translation>
    </message>
    <message>
        <source>- Current step gate: %1
</source>
        <translation>- 当前步骤关卡：%1
</translation>
    </message>
    <message>
        <source>- Current step: #%1/%2 &quot;%3&quot; (%4)
</source>
        <translation>- 当前步骤：#%1/%2“%3”（%4）
</translation>
    </message>
    <message>
        <source>- Next step: #%1/%2 &quot;%3&quot; (%4)
</source>
        <translation>- 下一步骤：#%1/%2“%3”（%4）
</translation>
    </message>
    <message>
        <source>Call plan_advance(summary=&quot;…&quot;) alone now to move to the next step; do not keep Read/ListCatalog or cross-domain tools in this step; the next skill playbook loads after advance.</source>
        <translation>现在请单独调用 plan_advance(summary=&quot;…&quot;) 进入下一步骤；本步骤中不要再使用 Read/ListCatalog 或跨领域的工具；推进之后会加载下一个技能的操作手册。</translation>
    </message>
    <message>
        <source>Call plan_advance(summary=&quot;…&quot;) to finish this step.</source>
        <translation>请调用 plan_advance(summary=&quot;…&quot;) 完成此步骤。</translation>
    </message>
    <message>
        <source>Chitchat &amp; general Q&amp;A</source>
        <translation>闲聊与一般问答</translation>
    </message>
    <message>
        <source>Current PLAN step (#%1/%2 &quot;%3&quot;) does not meet advance criteria yet; finish in-domain Write and ReadLints, then call plan_advance.</source>
        <translation>当前 PLAN 步骤（#%1/%2“%3”）尚未满足推进条件；请先完成本领域内的 Write 和 ReadLints，然后调用 plan_advance。</translation>
    </message>
    <message>
        <source>Current target=%1. Advance: Write/StrReplace with lint_clean=true → plan_substep_advance(summary=&quot;…&quot;) (optional ReadLints(build=true, path=%1) if compile was not attached). Revise: plan_substep_reopen.
</source>
        <translation>当前 target=%1。推进：Write/StrReplace 且 lint_clean=true → plan_substep_advance(summary=&quot;…&quot;)（如果未附带编译结果，可选 ReadLints(build=true, path=%1)）。修改：plan_substep_reopen。
</translation>
    </message>
    <message>
        <source>Do not write Main. Current sub-step: see [In-step sub-plan].
</source>
        <translation>不要写入 Main。当前子步骤：见 [In-step sub-plan]。
</translation>
    </message>
    <message>
        <source>Do not write other tasks&apos; locked FBs (%1).
</source>
        <translation>不要写入其他任务已锁定的 FB（%1）。
</translation>
    </message>
    <message>
        <source>Duty comment: %1 (inject into Write comment if omitted).
</source>
        <translation>职责 comment：%1（如 Write 时省略了 comment，请将其写入）。
</translation>
    </message>
    <message>
        <source>EtherNet/IP master &amp; device configuration</source>
        <translation>EtherNet/IP 主站与设备组态</translation>
    </message>
    <message>
        <source>Evaluate &amp; optimize FB/FC one by one</source>
        <translation>逐个评估并优化 FB/FC</translation>
    </message>
    <message>
        <source>Finish a successful in-domain Write in this step, then call plan_advance.</source>
        <translation>请在本步骤中完成一次成功的本领域 Write，然后调用 plan_advance。</translation>
    </message>
    <message>
        <source>Follow **main-wiring** playbook → Write Main → ReadLints(build=true, path=…Main) → plan_advance when all main_calls are wired. Full-project compile is the verify step.
</source>
        <translation>按 **main-wiring** 操作手册 → Write Main → ReadLints(build=true, path=…Main) → 所有 main_calls 都接线后 plan_advance。全工程编译在 verify 步骤中进行。
</translation>
    </message>
    <message>
        <source>Full-project compile verification</source>
        <translation>全工程编译校验</translation>
    </message>
    <message>
        <source>HMI screens</source>
        <translation>HMI 画面</translation>
    </message>
    <message>
        <source>Hardware config &amp; IO mapping</source>
        <translation>硬件组态与 IO 映射</translation>
    </message>
    <message>
        <source>Hardware config and user variables confirmed on disk (Done).</source>
        <translation>硬件组态和用户变量已确认写入磁盘（Done）。</translation>
    </message>
    <message>
        <source>Hardware config and user variables finished (Done). Details folded; IO/soft-var contract is in [Plan artifacts — user_var_manifest]. Do not Write/Delete Hardwareconfig again or re-enumerate modules/slots.</source>
        <translation>硬件组态和用户变量已完成（Done）。详情已折叠；IO/软变量契约位于 [Plan artifacts — user_var_manifest]。不要再次 Write/Delete Hardwareconfig，也不要重新枚举模块/槽位。</translation>
    </message>
    <message>
        <source>Interrupt service &amp; trigger binding</source>
        <translation>中断服务与触发绑定</translation>
    </message>
    <message>
        <source>Look up IDE manual</source>
        <translation>查阅 IDE 手册</translation>
    </message>
    <message>
        <source>Main calls task FBs</source>
        <translation>Main 调用任务 FB</translation>
    </message>
    <message>
        <source>Main only — instantiate/call locked task FBs; new helper GLOBAL/UserEnumForm|UserStructForm/&lt;NewTypeName&gt; allowed; do not mutate types/Tabs locked by address contract; no new FB, no inline algorithm</source>
        <translation>仅 Main — 实例化/调用锁定的任务 FB；允许新建辅助 GLOBAL/UserEnumForm|UserStructForm/&lt;NewTypeName&gt;；不要修改被地址契约锁定的类型/变量表；不新建 FB，不写内联算法</translation>
    </message>
    <message>
        <source>Modbus master/slave &amp; command table</source>
        <translation>Modbus 主站/从站与命令表</translation>
    </message>
    <message>
        <source>Next step: #%1/%2 &quot;%3&quot; (%4).
</source>
        <translation>下一步骤：#%1/%2“%3”（%4）。
</translation>
    </message>
    <message>
        <source>PLAN step domain blocked:
</source>
        <translation>PLAN 步骤领域受阻：
</translation>
    </message>
    <message>
        <source>PLAN: %1</source>
        <translation>PLAN：%1</translation>
    </message>
    <message>
        <source>Pending:</source>
        <translation>待办：</translation>
    </message>
    <message>
        <source>Pending: none</source>
        <translation>待办：无</translation>
    </message>
    <message>
        <source>Phase A (split): short Discover for missing symbols only → declare_sub_plan_steps(steps=[{target, comment, …}]). No Write before declare. Non-reused need comment. reused:true only if Glob/ListCatalog already proved the path exists (design-shared ≠ reused). Pins: see [Catalog cache] (do not re-ListCatalog/Lookup cached symbols).
</source>
        <translation>Phase A（拆分）：只对缺少的符号做简短的 Discover → declare_sub_plan_steps(steps=[{target, comment, …}])。声明之前不要 Write。非复用项需要 comment。只有在 Glob/ListCatalog 已证明路径存在时才标 reused:true（设计共享 ≠ 复用）。Pins：见 [Catalog cache]（不要对已缓存的符号重新 ListCatalog/Lookup）。
</translation>
    </message>
    <message>
        <source>Phase B (current target only). Do not re-declare. Pins/types: [Catalog cache] / user_type_manifest. Write current target now.
</source>
        <translation>Phase B（仅当前目标）。不要重新声明。Pins/类型：[Catalog cache] / user_type_manifest。现在就 Write 当前目标。
</translation>
    </message>
    <message>
        <source>Phase: EtherNet/IP configuration. Follow eip-config playbook; use only PLC_x/plugins/EthernetIP_Master, finish a successful Write, use its returned user_var_manifest as the current IO variable contract, then call plan_advance(summary=&quot;…&quot;).
[Reply language] Reasoning/thinking MUST match IDE reply language; keep keys/paths/tool names.
</source>
        <translation>阶段：EtherNet/IP 组态。按 eip-config 操作手册；只使用 PLC_x/plugins/EthernetIP_Master，完成一次成功的 Write，把其返回的 user_var_manifest 作为当前的 IO 变量契约，然后调用 plan_advance(summary=&quot;…&quot;)。
[Reply language] 推理/思考必须与 IDE 的回复语言一致；键名/路径/工具名保持原样。
</translation>
    </message>
    <message>
        <source>Phase: main. Instantiate/call main_calls FB: %1.
</source>
        <translation>阶段：main。实例化/调用 main_calls 中的 FB：%1。
</translation>
    </message>
    <message>
        <source>Phase: main. Wire ALL main_calls before plan_advance: %1.
Multi-task: wire **one FB at a time** (LookupBlockPins → Write → ReadLints) — do not wire all in one Write.
</source>
        <translation>阶段：main。plan_advance 之前接好所有 main_calls：%1。
多任务：**一次接一个 FB**（LookupBlockPins → Write → ReadLints）— 不要在一次 Write 中全部接线。
</translation>
    </message>
    <message>
        <source>Phase: main.
</source>
        <translation>阶段：main。
</translation>
    </message>
    <message>
        <source>Phase: optimize. Follow project-optimize playbook → declare_sub_plan_steps → implement current target → Write/StrReplace (lint_clean) → plan_substep_advance (optional ReadLints(path=target)).
Ban: Hardwareconfig, User variable/*, IO_Mapping. Do not write Main.
</source>
        <translation>阶段：optimize。按 project-optimize 操作手册 → declare_sub_plan_steps → 实现当前目标 → Write/StrReplace（lint_clean）→ plan_substep_advance（可选 ReadLints(path=target)）。
禁止：Hardwareconfig、User variable/*、IO_Mapping。不要写入 Main。
</translation>
    </message>
    <message>
        <source>Phase: program (layer=%1, scope=%2). Follow st-edit playbook.
</source>
        <translation>阶段：program（layer=%1，scope=%2）。按 st-edit 操作手册。
</translation>
    </message>
    <message>
        <source>Phase: st-edit (legacy non-layered). Follow st-edit playbook; when gate passes call plan_advance(summary=&quot;…&quot;).
</source>
        <translation>阶段：st-edit（旧式非分层）。按 st-edit 操作手册；关卡通过后调用 plan_advance(summary=&quot;…&quot;)。
</translation>
    </message>
    <message>
        <source>Phase: verify. Call ReadLints(build=true); read-only — no project writes.%1</source>
        <translation>阶段：verify。调用 ReadLints(build=true)；只读 — 不写入工程。%1</translation>
    </message>
    <message>
        <source>Playbook: [Matched skills this turn]. Artifacts: see [Plan artifacts].
Phase: hardware. Follow hardware-config playbook → one Write(mode=propose) with requirements[] (not Read slots) → user confirms; system auto-advances.
Do not Write PLC_x/User variable/* alone; soft vars stay candidates until a following user-variables step (if present in the plan).
</source>
        <translation>操作手册：[本回合匹配的 skills]。产物：见 [Plan artifacts]。
阶段：hardware。按 hardware-config 操作手册 → 用 requirements[] 进行一次 Write(mode=propose)（不要 Read 槽位）→ 用户确认；系统自动推进。
不要单独 Write PLC_x/User variable/*；软变量在后续的 user-variables 步骤（如计划中有）之前都只是候选。
</translation>
    </message>
    <message>
        <source>Playbook: [Matched skills this turn]. Artifacts: see [Plan artifacts].
Phase: task decide (scope=%1).
%2- Follow **fb-design**: Discover → declare_sub_plan_steps(steps=[…]). TaskFB=&quot;%1&quot; last when used.
- No Write/StrReplace/Delete until after declare (UserEnumForm/UserStructForm → implement).
- Do not write Main.
</source>
        <translation>操作手册：[本回合匹配的 skills]。产物：见 [Plan artifacts]。
阶段：任务决策（scope=%1）。
%2- 按 **fb-design**：Discover → declare_sub_plan_steps(steps=[…])。使用 TaskFB=&quot;%1&quot; 时放在最后。
- 声明之前不要 Write/StrReplace/Delete（UserEnumForm/UserStructForm → 实现）。
- 不要写入 Main。
</translation>
    </message>
    <message>
        <source>Playbook: [Matched skills this turn]. Artifacts: see [Plan artifacts].
Phase: user-variables. Follow user-variables playbook → STRUCT classify from pending_soft_vars → Write UserStruct/Enum → Write the soft Tab from pending_soft_vars.tab (no at; must differ from io_tab) → plan_advance(summary=&quot;…&quot;).
Do not Write the physical-IO Tab (io_tab). Do not Write Hardwareconfig. Do not ask user to confirm packing.
</source>
        <translation>操作手册：[本回合匹配的 skills]。产物：见 [Plan artifacts]。
阶段：user-variables。按 user-variables 操作手册 → 根据 pending_soft_vars 进行 STRUCT 分类 → Write UserStruct/Enum → Write pending_soft_vars.tab 指定的软变量表（不写 at；必须与 io_tab 不同）→ plan_advance(summary=&quot;…&quot;)。
不要 Write 物理 IO 变量表（io_tab）。不要 Write Hardwareconfig。不要让用户确认打包方式。
</translation>
    </message>
    <message>
        <source>Program logic changes</source>
        <translation>程序逻辑修改</translation>
    </message>
    <message>
        <source>Queue (%1 items, current #%2):
</source>
        <translation>队列（%1 项，当前 #%2）：
</translation>
    </message>
    <message>
        <source>Soft vars STRUCT &amp; variable table</source>
        <translation>软变量 STRUCT 与变量表</translation>
    </message>
    <message>
        <source>Split rule (default): Shared → SubFB → TaskFB (scope=%1 last); reused:true only if Glob/ListCatalog already proved the path exists (design-shared ≠ reused).
</source>
        <translation>拆分规则（默认）：Shared → SubFB → TaskFB（scope=%1 放在最后）；只有在 Glob/ListCatalog 已证明路径存在时才标 reused:true（设计共享 ≠ 复用）。
</translation>
    </message>
    <message>
        <source>Status: not split yet.
</source>
        <translation>状态：尚未拆分。
</translation>
    </message>
    <message>
        <source>Status: queue complete → system auto-advances PLAN step (revise: plan_substep_reopen).
</source>
        <translation>状态：队列已完成 → 系统自动推进 PLAN 步骤（修改：plan_substep_reopen）。
</translation>
    </message>
    <message>
        <source>Step gate passed. Call plan_advance(summary=&quot;step %1 done&quot;) to move to #%2/%3 &quot;%4&quot; (%5); do not end with text-only (no tool_calls); do not call tools across steps.</source>
        <translation>步骤关卡已通过。请调用 plan_advance(summary=&quot;step %1 done&quot;) 进入 #%2/%3“%4”（%5）；不要仅以文本结束（没有 tool_calls）；不要跨步骤调用工具。</translation>
    </message>
    <message>
        <source>Step gate passed. Call plan_advance(summary=&quot;…&quot;) to finish this step.</source>
        <translation>步骤关卡已通过。请调用 plan_advance(summary=&quot;…&quot;) 完成此步骤。</translation>
    </message>
    <message>
        <source>Step identity: see [Progress — authoritative]. Advance only CURRENT_STEP; do not rebuild PLAN. When done: plan_advance(summary=&quot;…&quot;); no text-only end.
</source>
        <translation>步骤身份：见 [Progress — authoritative]。只推进 CURRENT_STEP；不要重建 PLAN。完成后：plan_advance(summary=&quot;…&quot;)；不要仅以文本结束。
</translation>
    </message>
    <message>
        <source>Task function block: %1</source>
        <translation>任务功能块：%1</translation>
    </message>
    <message>
        <source>Task function block: {task_fb}</source>
        <translation>任务功能块：{task_fb}</translation>
    </message>
    <message>
        <source>This is the last step: the system may finish it automatically, or call plan_advance.
</source>
        <translation>这是最后一个步骤：系统可能会自动完成它，或者调用 plan_advance。
</translation>
    </message>
    <message>
        <source>Wins over Narrative/older chat; do not redo Written from old summaries.</source>
        <translation>优先于叙述/较早的对话；不要根据旧摘要重做 Written 中的内容。</translation>
    </message>
    <message>
        <source>Written (ok:true):</source>
        <translation>Written (ok:true):</translation>
    </message>
    <message>
        <source>Written (ok:true): (none)</source>
        <translation>Written (ok:true): （无）</translation>
    </message>
    <message>
        <source>[Cross-step packing]
1. Done PLAN steps → [Plan step N summary] + [Progress] Written only (do not assume prior ST/ListCatalog text).
2. Done sub-steps → [Sub-steps done] / Written; redo needs plan_substep_reopen.
3. Pins/CALL → [Catalog cache]. Types/IO → [Plan artifacts]. Missing → Read path or ListCatalog for missing symbols only; do not restate history.
</source>
        <translation>[Cross-step packing]
1. 已完成的 PLAN 步骤 → 只有 [Plan step N summary] + [Progress] Written（不要假定之前的 ST/ListCatalog 文本仍在）。
2. 已完成的子步骤 → [Sub-steps done] / Written；重做需要 plan_substep_reopen。
3. Pins/CALL → [Catalog cache]。类型/IO → [Plan artifacts]。缺少时 → 仅对缺少的符号 Read 路径或 ListCatalog；不要复述历史。
</translation>
    </message>
    <message>
        <source>[HINT — sub-step queue complete]
When evidence is ready the system auto-advances this PLAN step; do not Write/StrReplace/Delete again. If still on this step, call plan_advance(summary=&quot;…&quot;) alone; to revise a finished item first call plan_substep_reopen.
</source>
        <translation>[HINT — 子步骤队列已完成]
证据就绪后系统会自动推进此 PLAN 步骤；不要再次 Write/StrReplace/Delete。如果仍停留在本步骤，请单独调用 plan_advance(summary=&quot;…&quot;)；要修改已完成的项，请先调用 plan_substep_reopen。
</translation>
    </message>
    <message>
        <source>[Hardware step closed]
Do not Write/Delete Hardwareconfig. Contracts: see [Plan artifacts]. Declare: short Discover → declare_sub_plan_steps (pins: [Catalog cache]).
</source>
        <translation>[Hardware step closed]
不要 Write/Delete Hardwareconfig。契约：见 [Plan artifacts]。声明：简短的 Discover → declare_sub_plan_steps（pins：[Catalog cache]）。
</translation>
    </message>
    <message>
        <source>[Hardware step closed]
Do not Write/Delete Hardwareconfig. Contracts: see [Plan artifacts].
</source>
        <translation>[Hardware step closed]
不要 Write/Delete Hardwareconfig。契约：见 [Plan artifacts]。
</translation>
    </message>
    <message>
        <source>[Hardware step closed]
Do not Write/Delete Hardwareconfig. Soft/IO: see [Plan artifacts]. Follow user-variables → plan_advance.
</source>
        <translation>[Hardware step closed]
不要 Write/Delete Hardwareconfig。软变量/IO：见 [Plan artifacts]。按 user-variables → plan_advance。
</translation>
    </message>
    <message>
        <source>[Lint-failure write grant — active]
Compile failed. You may mutate ONLY these paths until ReadLints(build=true) succeeds:
%1Do not mutate paths outside this list. After edits, call ReadLints(build=true) with no path.
Do not call plan_advance while this grant is active.</source>
        <translation>[Lint-failure write grant — active]
编译失败。在 ReadLints(build=true) 成功之前，你只能修改以下路径：
%1不要修改此列表之外的路径。编辑之后，调用不带 path 的 ReadLints(build=true)。
此授权有效期间不要调用 plan_advance。</translation>
    </message>
    <message>
        <source>[PLAN anchor]
</source>
        <translation>[PLAN anchor]
</translation>
    </message>
    <message>
        <source>[PLAN step #%1: %2]
</source>
        <translation>[PLAN step #%1: %2]
</translation>
    </message>
    <message>
        <source>[Plan artifacts — cross-step; authoritative after produced; do not rewrite names/types; bind CALL/vars from these blocks; do not invent alternate manifests]
</source>
        <translation>[Plan artifacts — 跨步骤；生成后即为权威；不要改写名称/类型；根据这些块绑定 CALL/变量；不要臆造其他清单]
</translation>
    </message>
    <message>
        <source>[User-variables step reactivated after compile errors on locked types/tabs]
Address-locked STRUCT/ENUM/Tabs may be edited in this step. Write types first, then the soft-var Tab. Then plan_advance; later PLAN steps will rerun.</source>
        <translation>[User-variables step reactivated after compile errors on locked types/tabs]
本步骤中可以编辑地址锁定的 STRUCT/ENUM/变量表。先 Write 类型，再写软变量表。然后 plan_advance；之后的 PLAN 步骤将重新执行。</translation>
    </message>
    <message>
        <source>current sub-plan FB/FC target only (plus GLOBAL/UserEnumForm|UserStructForm/&lt;TypeName&gt;); NOT Main, NOT Hardwareconfig, NOT User variable/*</source>
        <translation>仅当前子计划的 FB/FC 目标（以及 GLOBAL/UserEnumForm|UserStructForm/&lt;TypeName&gt;）；不含 Main、Hardwareconfig、User variable/*</translation>
    </message>
    <message>
        <source>not passed</source>
        <translation>未通过</translation>
    </message>
    <message>
        <source>passed</source>
        <translation>已通过</translation>
    </message>
    <message>
        <source>plan_advance / plan_substep_advance / plan_substep_reopen must not share a round with Write/StrReplace/Delete.
</source>
        <translation>plan_advance / plan_substep_advance / plan_substep_reopen 不得与 Write/StrReplace/Delete 在同一轮。
</translation>
    </message>
    <message>
        <source>program FB/FC for task &quot;%1&quot; (its TaskFB, SubFBs, reusable/shared FBs); new helper GLOBAL/UserEnumForm|UserStructForm/&lt;NewTypeName&gt; allowed; do not mutate types/Tabs locked by address contract; NOT Main, NOT other tasks&apos; locked task FBs</source>
        <translation>任务“%1”的程序 FB/FC（其 TaskFB、SubFB、可复用/共享 FB）；允许新建辅助 GLOBAL/UserEnumForm|UserStructForm/&lt;NewTypeName&gt;；不要修改被地址契约锁定的类型/变量表；不含 Main，不含其他任务锁定的任务 FB</translation>
    </message>
    <message>
        <source>program logic path in the current layer scope only</source>
        <translation>仅当前层范围内的程序逻辑路径</translation>
    </message>
</context>
<context>
    <name>ToolRegistry</name>
    <message>
        <source>List paths under a directory prefix or match paths by glob pattern. Unmatched path/pattern still returns the project path list; do not call Glob again.</source>
        <translation>列出目录前缀下的路径，或按 glob 模式匹配路径。路径/模式不匹配时仍返回工程路径列表；不要再次调用 Glob。</translation>
    </message>
    <message>
        <source>Directory prefix (empty = workspace root)</source>
        <translation>目录前缀（为空 = 工作区根目录）</translation>
    </message>
    <message>
        <source>Optional glob on path segment or full path (e.g. *). Prefer path=&lt;HmiRoot&gt; with no pattern to list all HMI paths.</source>
        <translation>可选：对路径段或完整路径使用的 glob（例如 *）。要列出全部 HMI 路径，推荐 path=&lt;HmiRoot&gt; 且不带 pattern。</translation>
    </message>
    <message>
        <source>Fuzzy catalog lookup: stdlib + project FB/FC, user types, PLC vars, hardware. Use for Discover/reuse scanning. For exact FB/FC/FUN pins before writing CALL, use LookupBlockPins. Use keyword for one term or keywords[] for batch. Exact PLC name (e.g. PLC_0) returns a workspace path summary — use Glob for the full tree. keyword=ontology for hardware io_kind vocabulary.</source>
        <translation>模糊目录查询：标准库 + 工程 FB/FC、用户类型、PLC 变量、硬件。用于发现/复用扫描。编写 CALL 前要获取 FB/FC/FUN 的精确引脚，请用 LookupBlockPins。单个词用 keyword，批量用 keywords[]。精确的 PLC 名称（例如 PLC_0）返回工作区路径摘要——完整树请用 Glob。keyword=ontology 获取硬件 io_kind 词表。</translation>
    </message>
    <message>
        <source>Single search keyword (e.g. TON, Cylinder). Space-separated tokens also work.</source>
        <translation>单个搜索关键词（例如 TON、Cylinder）。也可用空格分隔多个词。</translation>
    </message>
    <message>
        <source>Batch search: multiple keywords in one call (e.g. ["TON","Cylinder","Alarm"])</source>
        <translation>批量搜索：一次调用多个关键词（例如 ["TON","Cylinder","Alarm"]）</translation>
    </message>
    <message>
        <source>HMI root path (PLC_0/HMI or HMI_0) when the project has multiple HMI devices</source>
        <translation>工程有多个 HMI 设备时的 HMI 根路径（PLC_0/HMI 或 HMI_0）</translation>
    </message>
    <message>
        <source>skin only: when true with types[], copy builtin PNGs into project resources/skins/</source>
        <translation>仅 skin：为 true 且带 types[] 时，把内置 PNG 复制到工程 resources/skins/</translation>
    </message>
    <message>
        <source>Fuzzy filter for index mode (e.g. lamp, gauge, packaging, rocker, hmi.write)</source>
        <translation>索引模式的模糊过滤（例如 lamp、gauge、packaging、rocker、hmi.write）</translation>
    </message>
    <message>
        <source>Batch keywords for index mode</source>
        <translation>索引模式的批量关键词</translation>
    </message>
    <message>
        <source>look/skin catalog language: zh or en (also zh-CN / en-US). Default follows IDE LANGUAGE. zh loads *.zh.json (en used only to widen keyword search); en loads *.en.json only.</source>
        <translation>look/skin 目录语言：zh 或 en（也可 zh-CN / en-US）。默认跟随 IDE LANGUAGE。zh 加载 *.zh.json（en 仅用于扩大关键词搜索）；en 只加载 *.en.json。</translation>
    </message>
    <message>
        <source>skin only: required-match role button|lamp|toggle|start|stop|fkey|jog. If omitted, inferred from keyword (button/按钮, lamp/灯, slide, start/启动, ...).</source>
        <translation>仅 skin：必须匹配的角色 button|lamp|toggle|start|stop|fkey|jog。省略时从关键词推断（button/按钮、lamp/灯、slide、start/启动……）。</translation>
    </message>
    <message>
        <source>skin only: preferred styleFamily (ranks, does not drop role hits)</source>
        <translation>仅 skin：首选 styleFamily（只影响排序，不丢弃角色命中）</translation>
    </message>
    <message>
        <source>skin only: preferred compatibleThemes (ranks, does not drop role hits)</source>
        <translation>仅 skin：首选 compatibleThemes（只影响排序，不丢弃角色命中）</translation>
    </message>
    <message>
        <source>Exact widget type, script API, industry id, or skin id for spec mode</source>
        <translation>规格模式下的精确控件类型、脚本 API、行业 id 或皮肤 id</translation>
    </message>
    <message>
        <source>Batch exact types/APIs/industry ids/skin ids for spec mode</source>
        <translation>规格模式下批量的精确类型/API/行业 id/皮肤 id</translation>
    </message>
    <message>
        <source>Discover EDS entries in the application EtherNetIP_EDS library (not bus Read content). Requires path=PLC_x/plugins/EthernetIP_Master plus catalog_name/catalog_names[] (lists every version of that product; preferred) or keyword/keywords[] (short index). Empty queries are rejected — never dump the full library. Use eds_key or catalog_name+version from matches for Write add_element or EipUnloadEds. [Reply language] Reasoning/thinking MUST match IDE reply language; keep keys/paths/tool names.</source>
        <translation>在应用的 EtherNetIP_EDS 库中发现 EDS 条目（不是总线的 Read 内容）。需要 path=PLC_x/plugins/EthernetIP_Master，以及 catalog_name/catalog_names[]（列出该产品的所有版本；推荐）或 keyword/keywords[]（简短索引）。空查询会被拒绝——绝不导出整个库。用匹配结果中的 eds_key 或 catalog_name+version 进行 Write add_element 或 EipUnloadEds。[Reply language] 推理/思考必须与 IDE 回复语言一致；键名/路径/工具名保持不变。</translation>
    </message>
    <message>
        <source>Exact product Catalog name; returns all versions (preferred over keyword)</source>
        <translation>精确的产品 Catalog 名称；返回所有版本（优先于 keyword）</translation>
    </message>
    <message>
        <source>Batch Catalog names</source>
        <translation>批量 Catalog 名称</translation>
    </message>
    <message>
        <source>Fuzzy filter over catalog/vendor/product/version</source>
        <translation>对 catalog/vendor/product/version 的模糊过滤</translation>
    </message>
    <message>
        <source>Batch fuzzy keywords</source>
        <translation>批量模糊关键词</translation>
    </message>
    <message>
        <source>EIP master path PLC_x/plugins/EthernetIP_Master (required)</source>
        <translation>EIP 主站路径 PLC_x/plugins/EthernetIP_Master（必填）</translation>
    </message>
    <message>
        <source>Search the local EDS knowledge index (eip_eds.db) for product/connection facts (catalog, assemblies, default Size/RPI summaries). Top-K only — never dumps the library. Use for Q&amp;A about an EDS product. For adding a station use ListEipEds + Write, not this tool. [Reply language] Reasoning/thinking MUST match IDE reply language; keep keys/paths/tool names.</source>
        <translation>在本地 EDS 知识索引（eip_eds.db）中搜索产品/连接事实（目录、装配、默认 Size/RPI 摘要）。只返回 Top-K——绝不导出整个库。用于 EDS 产品问答。添加站点请用 ListEipEds + Write，而不是本工具。[Reply language] 推理/思考必须与 IDE 回复语言一致；键名/路径/工具名保持不变。</translation>
    </message>
    <message>
        <source>Maximum results (default 20, max 40)</source>
        <translation>最大结果数（默认 20，最多 40）</translation>
    </message>
    <message>
        <source>Search query (required), e.g. VI_RE Exclusive Owner</source>
        <translation>搜索查询（必填），例如 VI_RE Exclusive Owner</translation>
    </message>
    <message>
        <source>Read a full EDS knowledge chunk by chunk_id from SearchEipEds. For bus configuration still use ListEipEds + detail Read + Write.</source>
        <translation>按 SearchEipEds 给出的 chunk_id 读取完整的 EDS 知识片段。总线组态仍请使用 ListEipEds + 详情 Read + Write。</translation>
    </message>
    <message>
        <source>chunk_id from SearchEipEds matches (required)</source>
        <translation>SearchEipEds 匹配结果中的 chunk_id（必填）</translation>
    </message>
    <message>
        <source>Exact pin lookup for stdlib FB/FC/FUN and project FB/FC. Returns pins (name/dir/type), call_template, and stdlib usage notes in comment. Use before every FB/FC/instruction CALL — never guess pins. Use name for one block or names[] for batch (e.g. ["RS","R_TRIG","TON"]). Project blocks may use full path (PLC_0/FB/MyBlock).</source>
        <translation>精确查询标准库 FB/FC/FUN 和工程 FB/FC 的引脚。返回引脚（name/dir/type）、call_template，以及 comment 中的标准库用法说明。每次 CALL FB/FC/指令之前都要使用——绝不猜测引脚。单个块用 name，批量用 names[]（例如 ["RS","R_TRIG","TON"]）。工程块可以使用完整路径（PLC_0/FB/MyBlock）。</translation>
    </message>
    <message>
        <source>Single block name or project path (e.g. RS, TON, PLC_0/FB/FB_CylinderCtrl)</source>
        <translation>单个块名或工程路径（例如 RS、TON、PLC_0/FB/FB_CylinderCtrl）</translation>
    </message>
    <message>
        <source>Batch lookup: multiple block names or paths in one call</source>
        <translation>批量查询：一次调用多个块名或路径</translation>
    </message>
    <message>
        <source>Read file content at a project path, or a read-only external text file with a file: prefix. SVG files are XML text and may be Read. Do not Read raster images or other binary file: paths. If this request already has image_url for that path, do not load it again. Folder raster images that are only listed as file: paths: ViewAttachImage(paths=[...]) (1 to 4). Optional offset/limit/end_line (1-based) select a line range for text files only. HMI screens and EIP masters (PLC_x/plugins/EthernetIP_Master) default to a one-shot index (offset/limit ignored); pass ids for full objects. Returns a short path-specific hint; longer syntax lives in the matched Skill.</source>
        <translation>读取工程路径下的文件内容，或带 file: 前缀的只读外部文本文件。SVG 文件是 XML 文本，可以 Read。不要 Read 位图或其他二进制 file: 路径。如果本次请求已包含该路径的 image_url，不要再次加载。文件夹中仅以 file: 路径列出的位图：ViewAttachImage(paths=[...])（1 到 4 张）。可选的 offset/limit/end_line（从 1 开始）只为文本文件选择行范围。HMI 画面和 EIP 主站（PLC_x/plugins/EthernetIP_Master）默认返回一次性索引（忽略 offset/limit）；传入 ids 获取完整对象。返回简短的路径相关提示；更详细的语法见匹配的技能。</translation>
    </message>
    <message>
        <source>End line (1-based, alternative to limit). Text files only.</source>
        <translation>结束行（从 1 开始，可代替 limit）。仅文本文件。</translation>
    </message>
    <message>
        <source>HMI screen: widget ids for full props/bindings/actions. EIP master: device element_ids for full connections/data_set/io_mapping. Omit for the one-shot index.</source>
        <translation>HMI 画面：需要完整 props/bindings/actions 的控件 id。EIP 主站：需要完整 connections/data_set/io_mapping 的设备 element_id。省略则返回一次性索引。</translation>
    </message>
    <message>
        <source>Number of lines to read (text files). Ignored for HMI/EIP index reads.</source>
        <translation>要读取的行数（文本文件）。HMI/EIP 索引读取时忽略。</translation>
    </message>
    <message>
        <source>Start line (1-based, default 1). Text files only; ignored for HMI/EIP index reads.</source>
        <translation>起始行（从 1 开始，默认 1）。仅文本文件；HMI/EIP 索引读取时忽略。</translation>
    </message>
    <message>
        <source>Path to read (required)</source>
        <translation>要读取的路径（必填）</translation>
    </message>
    <message>
        <source>SINGLE-FILE only: read ONE historical file from a session backup (same Frame path as Read; ST or LD Main/FB/FC). Returns the full file (no offset/limit). ST body comes from .prj.data; LD body comes from .ai_ld.json sidecar (same JSON shape as Read, for Write). Workflow: ReadBackup + Read, then Write (LD) or StrReplace (ST). Do NOT use this for whole-project rollback — that is RestoreProjectBackup only. Provide user_backup_id (preferred, see [User request history] Turn lines) or user_turn (matches Turn numbers in injected history when user_backup_id absent).</source>
        <translation>仅限单个文件：从会话备份中读取一个历史文件（与 Read 相同的 Frame 路径；ST 或 LD 的 Main/FB/FC）。返回完整文件（无 offset/limit）。ST 程序体来自 .prj.data；LD 程序体来自 .ai_ld.json 附属文件（与 Read 相同的 JSON 形状，可用于 Write）。流程：ReadBackup + Read，然后 Write（LD）或 StrReplace（ST）。不要用于整个工程的回滚——那只能用 RestoreProjectBackup。提供 user_backup_id（推荐，见 [User request history] 的 Turn 行）或 user_turn（没有 user_backup_id 时匹配注入历史中的 Turn 编号）。</translation>
    </message>
    <message>
        <source>Same path as Read (required), e.g. PLC_0/FB/MyFb</source>
        <translation>与 Read 相同的路径（必填），例如 PLC_0/FB/MyFb</translation>
    </message>
    <message>
        <source>Backup id of the target user turn (project_backup.id / user_backup_id)</source>
        <translation>目标用户回合的备份 id（project_backup.id / user_backup_id）</translation>
    </message>
    <message>
        <source>1-based Turn number from [User request history] (fallback when user_backup_id absent)</source>
        <translation>[User request history] 中从 1 开始的 Turn 编号（没有 user_backup_id 时的备选）</translation>
    </message>
    <message>
        <source>Search for text under a path prefix or the entire workspace.</source>
        <translation>在路径前缀下或整个工作区中搜索文本。</translation>
    </message>
    <message>
        <source>Case insensitive (default true)</source>
        <translation>忽略大小写（默认 true）</translation>
    </message>
    <message>
        <source>Path prefix to search (empty = entire workspace)</source>
        <translation>要搜索的路径前缀（为空 = 整个工作区）</translation>
    </message>
    <message>
        <source>Search pattern (required)</source>
        <translation>搜索模式（必填）</translation>
    </message>
    <message>
        <source>Use regex (default false)</source>
        <translation>使用正则表达式（默认 false）</translation>
    </message>
    <message>
        <source>Optional locale: zh-CN or en-US</source>
        <translation>可选语言区域：zh-CN 或 en-US</translation>
    </message>
    <message>
        <source>Read a full IDE manual chunk by citation or chunk_id from SearchManual.</source>
        <translation>按 SearchManual 给出的 citation 或 chunk_id 读取完整的 IDE 手册片段。</translation>
    </message>
    <message>
        <source>Manual chunk_id from SearchManual</source>
        <translation>SearchManual 给出的手册 chunk_id</translation>
    </message>
    <message>
        <source>Manual citation from SearchManual</source>
        <translation>SearchManual 给出的手册引用</translation>
    </message>
    <message>
        <source>List one level of a folder the user attached (folder: reference): files and subfolders with size, modified time, visual=true for raster images, and format=svg for SVG files. No file pixels or text bodies. Page with offset/limit (default 50, max 200). Then ViewAttachImage for raster images, Read for SVG XML, or SearchAttachDoc then Read for other text. Never Read a folder: path.</source>
        <translation>列出用户所附文件夹（folder: 引用）的一层内容：文件和子文件夹，含大小、修改时间，位图标记 visual=true，SVG 文件标记 format=svg。不含文件像素或文本内容。用 offset/limit 分页（默认 50，最多 200）。之后位图用 ViewAttachImage，SVG XML 用 Read，其他文本先 SearchAttachDoc 再 Read。绝不 Read folder: 路径。</translation>
    </message>
    <message>
        <source>Entry filter: file, folder or all (default all)</source>
        <translation>条目过滤：file、folder 或 all（默认 all）</translation>
    </message>
    <message>
        <source>Maximum entries for this level (default 50)</source>
        <translation>本层的最大条目数（默认 50）</translation>
    </message>
    <message>
        <source>Paging start for this level (default 0)</source>
        <translation>本层的分页起点（默认 0）</translation>
    </message>
    <message>
        <source>Folder reference from the user's message, e.g. folder:E:/docs (required)</source>
        <translation>用户消息中的文件夹引用，例如 folder:E:/docs（必填）</translation>
    </message>
    <message>
        <source>Load 1 to 4 raster image file: paths (png/jpg/webp/bmp/gif) from this turn's attached folder (or declared attachments) so they appear as image content in the next model request. Do not call for SVG; SVG is XML text — Read it. Use when ListAttachFolder listed visual=true and those paths are not already image content. Do not call for paths annotated as already visible. Tool JSON has no pixels.</source>
        <translation>加载本回合所附文件夹（或已声明附件）中的 1 到 4 个位图 file: 路径（png/jpg/webp/bmp/gif），使其作为图片内容出现在下一次模型请求中。SVG 不要调用本工具；SVG 是 XML 文本——请 Read。当 ListAttachFolder 列出 visual=true 且这些路径尚未作为图片内容时使用。标注为已可见的路径不要调用。工具 JSON 不含像素。</translation>
    </message>
    <message>
        <source>Single image file: path (alternative to paths)</source>
        <translation>单个图片 file: 路径（可代替 paths）</translation>
    </message>
    <message>
        <source>Image file: paths from ListAttachFolder (1 to 4)</source>
        <translation>来自 ListAttachFolder 的图片 file: 路径（1 到 4 个）</translation>
    </message>
    <message>
        <source>Search inside one user-attached external file (file: path) by keyword and semantic similarity, so a natural-language question works even when the document uses different wording. Use this first when the attachment is large, stubbed, or truncated — then Read(path, offset=start_line, limit=…) on the best hits. Never Grep external file: paths; never SearchAttachDoc on a folder: path or a raster image file: path (use ViewAttachImage for photos). SVG is XML text and may be searched or Read.</source>
        <translation>在用户所附的一个外部文件（file: 路径）中按关键词和语义相似度搜索，即使文档措辞不同，自然语言问题也能命中。附件很大、被截断或只有占位时先用本工具——然后对最佳命中执行 Read(path, offset=start_line, limit=…)。绝不对外部 file: 路径使用 Grep；绝不对 folder: 路径或位图 file: 路径使用 SearchAttachDoc（照片请用 ViewAttachImage）。SVG 是 XML 文本，可以搜索或 Read。</translation>
    </message>
    <message>
        <source>Maximum matches (default 8, max 20)</source>
        <translation>最大匹配数（默认 8，最多 20）</translation>
    </message>
    <message>
        <source>Attachment file reference, e.g. file:E:/docs/a.pdf (required)</source>
        <translation>附件文件引用，例如 file:E:/docs/a.pdf（必填）</translation>
    </message>
    <message>
        <source>Search query (required)</source>
        <translation>搜索查询（必填）</translation>
    </message>
    <message>
        <source>Launch a read-only sub-agent for broad exploration or multi-step research. Returns summary JSON for the parent agent. Use before editing when locate/read scope is large.</source>
        <translation>启动一个只读子代理进行大范围探索或多步调研。向父代理返回摘要 JSON。定位/读取范围较大时在编辑前使用。</translation>
    </message>
    <message>
        <source>Short title (3-5 words)</source>
        <translation>简短标题（3-5 个词）</translation>
    </message>
    <message>
        <source>Full task instructions for the sub-agent</source>
        <translation>给子代理的完整任务说明</translation>
    </message>
    <message>
        <source>Must stay true; sub-agents cannot mutate</source>
        <translation>必须保持 true；子代理不能修改工程</translation>
    </message>
    <message>
        <source>explore (default), generalPurpose, manual-help, or hardware — all read-only</source>
        <translation>explore（默认）、generalPurpose、manual-help 或 hardware——全部只读</translation>
    </message>
    <message>
        <source>Refresh diagnostics first (default false)</source>
        <translation>先刷新诊断（默认 false）</translation>
    </message>
    <message>
        <source>Project path, or empty for the entire workspace</source>
        <translation>工程路径，为空表示整个工作区</translation>
    </message>
    <message>
        <source>Overwrite content at path. Creates the path if it does not exist. Text bodies: content is a string. Structured data: content must be a JSON object inside arguments, flat output. Do not wrap that object in a string, and do not add backslash escapes. A compact single line is enough. HMI resources: Write {HmiRoot}/resources/&lt;file&gt;.svg with SVG text, or {HmiRoot}/resources/&lt;file&gt;.png with from=file: after ViewAttachImage. Delete and Rename that file path. Widget props.src is resources/&lt;file&gt;.</source>
        <translation>覆盖路径下的内容。路径不存在时创建。文本程序体：content 是字符串。结构化数据：content 必须是 arguments 内的 JSON 对象，扁平输出。不要把该对象包成字符串，也不要添加反斜杠转义。紧凑的单行即可。HMI 资源：用 SVG 文本 Write {HmiRoot}/resources/&lt;file&gt;.svg，或在 ViewAttachImage 之后用 from=file: Write {HmiRoot}/resources/&lt;file&gt;.png。该文件路径可 Delete 和 Rename。控件 props.src 为 resources/&lt;file&gt;。</translation>
    </message>
    <message>
        <source>Body to write. Structured JSON (HMI/hardware/Modbus/LD/user vars): a JSON object in arguments — Right: content:{...}. Wrong: content:"{...}" (string of JSON). ST/FB/FC program text: a string. SVG resource: SVG text. Compact one line is fine.</source>
        <translation>要写入的内容。结构化 JSON（HMI/硬件/Modbus/LD/用户变量）：arguments 中的 JSON 对象——正确：content:{...}。错误：content:"{...}"（JSON 字符串）。ST/FB/FC 程序文本：字符串。SVG 资源：SVG 文本。紧凑单行即可。</translation>
    </message>
    <message>
        <source>HMI resource file only: attached file: path to copy into {HmiRoot}/resources/&lt;file&gt;. Photos require ViewAttachImage first. Do not pass content together with from.</source>
        <translation>仅 HMI 资源文件：要复制到 {HmiRoot}/resources/&lt;file&gt; 的附件 file: 路径。照片需要先 ViewAttachImage。不要同时传 content 和 from。</translation>
    </message>
    <message>
        <source>Path to write (required)</source>
        <translation>要写入的路径（必填）</translation>
    </message>
    <message>
        <source>Partial JSON object to merge in arguments. Screens: content:{elements:[{id,type,x,y,w,h,...}]} or content:{delete:[id]}. Leaves: content:{tags:[...]} or content:{strings:{...}}. Wrong: content:"{...}" (string of JSON).</source>
        <translation>要在 arguments 中合并的部分 JSON 对象。画面：content:{elements:[{id,type,x,y,w,h,...}]} 或 content:{delete:[id]}。叶子：content:{tags:[...]} 或 content:{strings:{...}}。错误：content:"{...}"（JSON 字符串）。</translation>
    </message>
    <message>
        <source>Collection leaf path (required)</source>
        <translation>集合叶子路径（必填）</translation>
    </message>
    <message>
        <source>Replace content at path. ST program body and GLOBAL UserEnumForm/UserStructForm typedef: omit line; old_string must uniquely match one span, or pass replace_all=true to replace every identical span (old_string length &gt;= 8). User variable tab (PLC_x/User variable/&lt;Tab&gt;): use top-level upsert/delete/rename arrays; do not pass old_string/new_string/line/network/replace_all. LD: use network=. Empty output bindings (pin =&gt; with no variable) are auto-stripped on ST/LD write. On ST failure: if old_string_not_found and body fits size limits, response embeds full body — do NOT Read again; retry from that content. If old_string_not_found and body is too large, content_omitted=true (no source) — Read(path) or Write. Other ST failures: full body if small, else a window / match_lines — retry from that content without Read. Prior StrReplace results are elided from later requests. Follow Skill playbook + Read short hints.</source>
        <translation>替换路径下的内容。ST 程序体和 GLOBAL UserEnumForm/UserStructForm 类型定义：省略 line；old_string 必须唯一匹配一段，或传 replace_all=true 替换所有相同的段（old_string 长度 &gt;= 8）。用户变量表（PLC_x/User variable/&lt;Tab&gt;）：使用顶层 upsert/delete/rename 数组；不要传 old_string/new_string/line/network/replace_all。LD：使用 network=。空的输出绑定（pin =&gt; 后无变量）在 ST/LD 写入时自动去除。ST 失败时：若 old_string_not_found 且程序体未超出大小限制，响应会嵌入完整程序体——不要再次 Read；基于该内容重试。若 old_string_not_found 且程序体过大，content_omitted=true（不含源码）——请 Read(path) 或 Write。其他 ST 失败：小程序体给出完整内容，否则给出窗口 / match_lines——不用 Read，直接基于该内容重试。之前的 StrReplace 结果会在后续请求中省略。遵循技能 playbook 和 Read 的简短提示。</translation>
    </message>
    <message>
        <source>User variable tab only: variable names to delete.</source>
        <translation>仅用户变量表：要删除的变量名。</translation>
    </message>
    <message>
        <source>ST program / GLOBAL typedef optional fallback: 1-based span start when old_string is not unique. Do NOT use for User variable tabs (name-merge, ignore line). Cannot combine with replace_all.</source>
        <translation>ST 程序 / GLOBAL 类型定义的可选备选：old_string 不唯一时，从 1 开始的段起始行。不要用于用户变量表（按名称合并，忽略 line）。不能与 replace_all 同时使用。</translation>
    </message>
    <message>
        <source>LD: network name from Read (e.g. Network_1); required for logic_st edits</source>
        <translation>LD：来自 Read 的网络名（例如 Network_1）；编辑 logic_st 时必填</translation>
    </message>
    <message>
        <source>Replacement text (required except for User variable tabs).</source>
        <translation>替换文本（用户变量表以外必填）。</translation>
    </message>
    <message>
        <source>LD: optional network comment (IDE Note) for the network given by network=; empty string clears the note</source>
        <translation>LD：network= 所指网络的可选网络注释（IDE Note）；空字符串清除注释</translation>
    </message>
    <message>
        <source>ST program / GLOBAL typedef: contiguous span to replace (unique unless replace_all=true). Do not use for User variable tabs.</source>
        <translation>ST 程序 / GLOBAL 类型定义：要替换的连续文本段（除非 replace_all=true，否则必须唯一）。不要用于用户变量表。</translation>
    </message>
    <message>
        <source>Path (required)</source>
        <translation>路径（必填）</translation>
    </message>
    <message>
        <source>User variable tab only: rename variables while preserving type, address, init, and comment.</source>
        <translation>仅用户变量表：重命名变量，保留类型、地址、初值和注释。</translation>
    </message>
    <message>
        <source>ST program: when true, replace every identical old_string match (requires old_string length &gt;= 8). Use for mechanical multi-site fixes; do not combine with line=. Default false.</source>
        <translation>ST 程序：为 true 时替换所有相同的 old_string 匹配（要求 old_string 长度 &gt;= 8）。用于机械性的多处修复；不要与 line= 同时使用。默认 false。</translation>
    </message>
    <message>
        <source>User variable tab only: rows to add or update by name. Omit at; the IDE allocates addresses.</source>
        <translation>仅用户变量表：按名称新增或更新的行。省略 at；地址由 IDE 分配。</translation>
    </message>
    <message>
        <source>VAR section for FB/FC instance declarations. REQUIRED when calling an FB in LD network — put 'VAR FanCtrl_1 : FanCtrl; END_VAR' here, NOT inside new_string. The network logic_st must contain only statements, not VAR blocks.</source>
        <translation>FB/FC 实例声明的 VAR 段。在 LD 网络中调用 FB 时必填——把 'VAR FanCtrl_1 : FanCtrl; END_VAR' 放在这里，而不是 new_string 中。网络的 logic_st 只能包含语句，不能包含 VAR 块。</translation>
    </message>
    <message>
        <source>Delete the file at path.</source>
        <translation>删除路径下的文件。</translation>
    </message>
    <message>
        <source>Path to delete (required)</source>
        <translation>要删除的路径（必填）</translation>
    </message>
    <message>
        <source>Rename a module or tab by path (leaf name only). Whitelist: PLC_x/FB/&lt;Name&gt;, PLC_x/FC/&lt;Name&gt;, GLOBAL/UserStructForm/&lt;Type&gt;, GLOBAL/UserEnumForm/&lt;Type&gt;, PLC_x/User variable/&lt;Tab&gt;, or {HmiRoot}/resources/&lt;file&gt;. Renaming a resource also updates widget props.src / imageOff / imageOn. Updates IDE paths and LD call-site paths. Returns affected_files (ld_updated / st_pending). When requires_user_confirm=true: list affected files to the user and call ask_user before any Write/StrReplace on callers. Do NOT use Write/StrReplace to rename modules or tabs. Locked PLAN task_fb names are forbidden. To rename a single user variable identifier inside a tab, use StrReplace rename=[{from,to}] — not Rename.</source>
        <translation>按路径重命名模块或表（只改叶子名）。白名单：PLC_x/FB/&lt;Name&gt;、PLC_x/FC/&lt;Name&gt;、GLOBAL/UserStructForm/&lt;Type&gt;、GLOBAL/UserEnumForm/&lt;Type&gt;、PLC_x/User variable/&lt;Tab&gt; 或 {HmiRoot}/resources/&lt;file&gt;。重命名资源也会更新控件 props.src / imageOff / imageOn。更新 IDE 路径和 LD 调用处路径。返回 affected_files（ld_updated / st_pending）。当 requires_user_confirm=true 时：向用户列出受影响的文件，并在对调用方执行任何 Write/StrReplace 之前调用 ask_user。不要用 Write/StrReplace 重命名模块或表。禁止重命名锁定的 PLAN task_fb。要重命名表内的单个用户变量标识符，请用 StrReplace rename=[{from,to}]——而不是 Rename。</translation>
    </message>
    <message>
        <source>New leaf name only (ASCII identifier; not a full path)</source>
        <translation>仅新的叶子名（ASCII 标识符；不是完整路径）</translation>
    </message>
    <message>
        <source>Canonical path to rename (required)</source>
        <translation>要重命名的规范路径（必填）</translation>
    </message>
    <message>
        <source>WHOLE-PROJECT only: restore the entire project to a .prj.data snapshot taken before a given user turn. Destructive; requires confirmation. Do NOT use for single-file or line-span revert — that is ReadBackup (+ Read + StrReplace) only. Provide user_backup_id (preferred) or user_turn. Does not delete later chat history.</source>
        <translation>仅限整个工程：把整个工程恢复到某个用户回合之前的 .prj.data 快照。具有破坏性；需要确认。不要用于单个文件或行范围的回退——那只能用 ReadBackup（+ Read + StrReplace）。提供 user_backup_id（推荐）或 user_turn。不会删除之后的聊天记录。</translation>
    </message>
    <message>
        <source>1-based user turn number to restore to (used when user_backup_id absent)</source>
        <translation>要恢复到的从 1 开始的用户回合编号（没有 user_backup_id 时使用）</translation>
    </message>
    <message>
        <source>Import one local .eds into the application EtherNetIP_EDS library (same as IDE Import EDS). path must be the EIP master logical path PLC_x/plugins/EthernetIP_Master. eds_path is an absolute .eds path or file:… from ListAttachFolder. Returns eds_key for later Write. Does not add a bus device — use Write add_element after ListEipEds or with returned eds_key. Tessor / Third Party vendors are blocked. Not a Write op. [Reply language] Reasoning/thinking MUST match IDE reply language; keep keys/paths/tool names.</source>
        <translation>把一个本地 .eds 导入应用的 EtherNetIP_EDS 库（与 IDE 的导入 EDS 相同）。path 必须是 EIP 主站逻辑路径 PLC_x/plugins/EthernetIP_Master。eds_path 是 .eds 的绝对路径或来自 ListAttachFolder 的 file:…。返回 eds_key 供之后 Write 使用。不会添加总线设备——在 ListEipEds 之后或用返回的 eds_key 执行 Write add_element。Tessor / 第三方厂商被禁止。不是 Write 操作。[Reply language] 推理/思考必须与 IDE 回复语言一致；键名/路径/工具名保持不变。</translation>
    </message>
    <message>
        <source>Absolute .eds path or file: attachment path (required; single file only)</source>
        <translation>.eds 绝对路径或 file: 附件路径（必填；仅单个文件）</translation>
    </message>
    <message>
        <source>Unload one imported EDS from the application library by eds_key (from ListEipEds, EipImportEds, or a device Read; source=imported). Official Tessor entries are protected. If bus devices still reference the EDS they remain but show missing. Not a Write op. [Reply language] Reasoning/thinking MUST match IDE reply language; keep keys/paths/tool names.</source>
        <translation>按 eds_key 从应用库中卸载一个已导入的 EDS（来自 ListEipEds、EipImportEds 或设备 Read；source=imported）。官方 Tessor 条目受保护。仍引用该 EDS 的总线设备会保留，但显示为缺失。不是 Write 操作。[Reply language] 推理/思考必须与 IDE 回复语言一致；键名/路径/工具名保持不变。</translation>
    </message>
    <message>
        <source>eds_key from ListEipEds / EipImportEds / device detail Read (source=imported)</source>
        <translation>来自 ListEipEds / EipImportEds / 设备详情 Read 的 eds_key（source=imported）</translation>
    </message>
    <message>
        <source>Run non-file IDE operations (module listing, user-type lock) and read-only runtime diagnosis (environment, Main/FB/FC call paths, debug snapshots, breakpoint and force proposals), and HMI simulation diagnosis (hmi_runtime_env / hmi_snapshot / hmi_interact against palisade --sim). PLC simulation/online connect is user hand-operated via ask_user(offer_runtime_connect). HMI simulation start is ask_user(offer_hmi_simulate). For project code use Read/Write/ReadLints. Do not request screenshots.</source>
        <translation>执行非文件类 IDE 操作（模块列表、用户类型锁定）和只读运行时诊断（环境、Main/FB/FC 调用路径、调试快照、断点和强制建议），以及 HMI 仿真诊断（针对 palisade --sim 的 hmi_runtime_env / hmi_snapshot / hmi_interact）。PLC 仿真/在线连接由用户通过 ask_user(offer_runtime_connect) 手动操作。HMI 仿真启动用 ask_user(offer_hmi_simulate)。工程代码请用 Read/Write/ReadLints。不要请求截图。</translation>
    </message>
    <message>
        <source>list_modules | set_user_type_lock | set_user_var_lock | debug_runtime_env | debug_list_call_paths | debug_snapshot | propose_breakpoint | propose_force | submit_diagnosis_report | hmi_runtime_env | hmi_snapshot | hmi_interact</source>
        <translation>操作：list_modules | set_user_type_lock | set_user_var_lock | debug_runtime_env | debug_list_call_paths | debug_snapshot | propose_breakpoint | propose_force | submit_diagnosis_report | hmi_runtime_env | hmi_snapshot | hmi_interact</translation>
    </message>
    <message>
        <source>Instance call chain exactly as shown in VarMonitor, e.g. "Main &gt; AxisCtrl &gt; LimitFB". Required when a module has several monitored instances (debug_snapshot)</source>
        <translation>与 VarMonitor 中显示完全一致的实例调用链，例如 "Main &gt; AxisCtrl &gt; LimitFB"。模块有多个被监视实例时必填（debug_snapshot）</translation>
    </message>
    <message>
        <source>User confirmation obtained through ask_user; required before propose_force apply</source>
        <translation>通过 ask_user 获得的用户确认；propose_force apply 之前必填</translation>
    </message>
    <message>
        <source>Widget id for hmi_interact click/press/release</source>
        <translation>hmi_interact click/press/release 的控件 id</translation>
    </message>
    <message>
        <source>hmi_interact: click | press | release | goto. Direct tag write is forbidden.</source>
        <translation>hmi_interact：click | press | release | goto。禁止直接写变量。</translation>
    </message>
    <message>
        <source>What would confirm the hypothesis instead (propose_force)</source>
        <translation>什么结果会反而证实该假设（propose_force）</translation>
    </message>
    <message>
        <source>What a requirement-conforming run should show (propose_force)</source>
        <translation>符合需求的运行应当呈现什么（propose_force）</translation>
    </message>
    <message>
        <source>HMI root for hmi_* actions: PLC_x/HMI or standalone HMI_x</source>
        <translation>hmi_* 操作的 HMI 根：PLC_x/HMI 或独立的 HMI_x</translation>
    </message>
    <message>
        <source>Optional hypothesis id echoed back in the experiment (propose_force)</source>
        <translation>可选的假设 id，会在实验中回显（propose_force）</translation>
    </message>
    <message>
        <source>Optional tag id filter for hmi_snapshot</source>
        <translation>hmi_snapshot 的可选变量 id 过滤</translation>
    </message>
    <message>
        <source>Optional variable name filter (debug_snapshot)</source>
        <translation>可选的变量名过滤（debug_snapshot）</translation>
    </message>
    <message>
        <source>propose_breakpoint: up to 3 objects {module_path, call_path?, line, line_coordinate?, condition?, rationale?, expect_on_hit?}. ST Read lines are merged (PROGRAM/VAR + body); IDE breakpoints use Program Edit (body) lines. Prefer line_coordinate=merged with the Read content line; the tool returns line as the IDE body line. propose_force: objects {name, type?, address?, from_value?, to_value, module_path?, call_path?}</source>
        <translation>propose_breakpoint：最多 3 个对象 {module_path, call_path?, line, line_coordinate?, condition?, rationale?, expect_on_hit?}。ST 的 Read 行是合并行（PROGRAM/VAR + 程序体）；IDE 断点使用程序编辑（程序体）行。推荐 line_coordinate=merged 并使用 Read 内容中的行；工具会返回 IDE 程序体行号。propose_force：对象 {name, type?, address?, from_value?, to_value, module_path?, call_path?}</translation>
    </message>
    <message>
        <source>set_user_type_lock / set_user_var_lock: true to lock (block edit/rename/delete), false to unlock</source>
        <translation>set_user_type_lock / set_user_var_lock：true 锁定（禁止编辑/重命名/删除），false 解锁</translation>
    </message>
    <message>
        <source>debug_snapshot: current_hit (default) | monitor_only. propose_breakpoint / propose_force: propose (default) | apply</source>
        <translation>debug_snapshot：current_hit（默认）| monitor_only。propose_breakpoint / propose_force：propose（默认）| apply</translation>
    </message>
    <message>
        <source>FB/FC definition path, or the main program (Main or PLC_x/Main). Omit in debug_snapshot to use the current breakpoint hit (debug_list_call_paths, debug_snapshot)</source>
        <translation>FB/FC 定义路径，或主程序（Main 或 PLC_x/Main）。debug_snapshot 中省略则使用当前断点命中（debug_list_call_paths、debug_snapshot）</translation>
    </message>
    <message>
        <source>Variables to watch while the experiment runs (propose_force)</source>
        <translation>实验运行期间要观察的变量（propose_force）</translation>
    </message>
    <message>
        <source>list_modules: optional module path prefix. set_user_type_lock: required typedef path (GLOBAL/UserEnumForm|UserStructForm/&lt;TypeName&gt;). set_user_var_lock: required user-var tab path (PLC_x/User variable/&lt;TabName&gt;)</source>
        <translation>list_modules：可选的模块路径前缀。set_user_type_lock：必填的类型定义路径（GLOBAL/UserEnumForm|UserStructForm/&lt;TypeName&gt;）。set_user_var_lock：必填的用户变量表路径（PLC_x/User variable/&lt;TabName&gt;）</translation>
    </message>
    <message>
        <source>PLC name. Required for debug_list_call_paths, debug_snapshot, and propose_*. Optional for debug_runtime_env when the project has no PLC or the target is standalone HMI (returns idle).</source>
        <translation>PLC 名称。debug_list_call_paths、debug_snapshot 和 propose_* 必填。工程没有 PLC 或目标为独立 HMI 时，debug_runtime_env 可选（返回 idle）。</translation>
    </message>
    <message>
        <source>Which hypothesis the force experiment falsifies (required by propose_force)</source>
        <translation>强制实验要证伪的假设（propose_force 必填）</translation>
    </message>
    <message>
        <source>Diagnosis report JSON for submit_diagnosis_report (version/intent/verdict/…). Never print this JSON in the user-visible reply; store it only via this action.</source>
        <translation>submit_diagnosis_report 的诊断报告 JSON（version/intent/verdict/…）。绝不在用户可见的回复中输出该 JSON；只能通过本操作保存。</translation>
    </message>
    <message>
        <source>Screen id for hmi_interact (goto or click) and optional hmi_snapshot page</source>
        <translation>hmi_interact（goto 或 click）的画面 id，以及 hmi_snapshot 的可选页面</translation>
    </message>
    <message>
        <source>Look up a tool's description and parameters by name. Does NOT execute the tool — call the tool directly in tool_calls instead (e.g. ListCatalog, Read).</source>
        <translation>按名称查询工具的描述和参数。不会执行该工具——请直接在 tool_calls 中调用工具（例如 ListCatalog、Read）。</translation>
    </message>
    <message>
        <source>Tool name (exact match)</source>
        <translation>工具名（精确匹配）</translation>
    </message>
    <message>
        <source>Ask the user one question and wait for their reply string as the tool result.</source>
        <translation>向用户提一个问题，并等待其回复字符串作为工具结果。</translation>
    </message>
    <message>
        <source>Root path when offer_hmi_simulate is true.</source>
        <translation>offer_hmi_simulate 为 true 时的根路径。</translation>
    </message>
    <message>
        <source>Optional runtime button mode ids.</source>
        <translation>可选的运行时按钮模式 id。</translation>
    </message>
    <message>
        <source>When true, show a start-simulation button. Requires hmi_root.</source>
        <translation>为 true 时显示启动仿真按钮。需要 hmi_root。</translation>
    </message>
    <message>
        <source>When true, show runtime action buttons in chat.</source>
        <translation>为 true 时在聊天中显示运行时操作按钮。</translation>
    </message>
    <message>
        <source>Runtime target name when offer_runtime_connect is true.</source>
        <translation>offer_runtime_connect 为 true 时的运行目标名称。</translation>
    </message>
    <message>
        <source>Question text shown to the user</source>
        <translation>向用户显示的问题文本</translation>
    </message>
    <message>
        <source>Declare the current PLAN step complete and advance to the next step. Only available during PLAN orchestration. PlanSequentialGate must pass. Do NOT call in the same turn as Write/StrReplace/Delete.</source>
        <translation>声明当前 PLAN 步骤完成并推进到下一步。仅在 PLAN 编排期间可用。必须通过 PlanSequentialGate。不要与 Write/StrReplace/Delete 在同一回合调用。</translation>
    </message>
    <message>
        <source>Optional one-line completion note (Simplified Chinese)</source>
        <translation>可选的单行完成说明（简体中文）</translation>
    </message>
    <message>
        <source>Declare the in-step sub-plan queue for the current PLAN step. Call ONLY after read-only Discover, before any Write. Each item is one delivery target (e.g. one FB path) with a responsibility comment; implement them one by one. Non-reused items MUST include comment (1–3 sentences). The queue is persisted to the current step by the AgentLoop; Write writes comment to the module.</source>
        <translation>为当前 PLAN 步骤声明步内子计划队列。只能在只读的发现之后、任何 Write 之前调用。每项是一个交付目标（例如一个 FB 路径），带职责说明；逐个实现。非复用项必须包含 comment（1–3 句）。队列由 AgentLoop 保存到当前步骤；Write 会把 comment 写入模块。</translation>
    </message>
    <message>
        <source>Ordered sub-step items; dependency order; TaskFB last. Each non-reused item must include comment.</source>
        <translation>有序的子步骤项；按依赖顺序；TaskFB 放最后。每个非复用项都必须包含 comment。</translation>
    </message>
    <message>
        <source>Required for non-reused items: 1–3 sentences of this FB's responsibility (what it owns / does not). Injected into the current sub-step prompt and written to module on Write.</source>
        <translation>非复用项必填：用 1–3 句说明该 FB 的职责（负责什么 / 不负责什么）。会注入当前子步骤提示，并在 Write 时写入模块。</translation>
    </message>
    <message>
        <source>Optional label (common/subfb/taskfb/module/tab)</source>
        <translation>可选标签（common/subfb/taskfb/module/tab）</translation>
    </message>
    <message>
        <source>true = module already exists in the project (Glob/ListCatalog hit): skip Write, CALL by name; comment optional. NOT for design-shared / reusable-by-design blocks that still need creating.</source>
        <translation>true = 模块已存在于工程中（Glob/ListCatalog 命中）：跳过 Write，按名称 CALL；comment 可选。不适用于按设计共享 / 可复用但仍需创建的块。</translation>
    </message>
    <message>
        <source>Work target (e.g. FB path); completed via plan_substep_advance</source>
        <translation>工作目标（例如 FB 路径）；通过 plan_substep_advance 完成</translation>
    </message>
    <message>
        <source>Deprecated; prefer comment. Used only if comment is empty.</source>
        <translation>已弃用；请用 comment。仅在 comment 为空时使用。</translation>
    </message>
    <message>
        <source>Explicitly complete the CURRENT in-step sub-plan item and advance the sub-step cursor. Mutate with lint_clean=true is enough to advance; ReadLints only verifies — it does NOT advance. For FB/FC targets: require successful Write/StrReplace on target with lint_clean=true, or a successful ReadLints(build=true, path=target) after the latest mutate. Do NOT call in the same turn as Write/StrReplace/Delete. When the queue is exhausted, the system auto-advances the PLAN step (explicit plan_advance is optional).</source>
        <translation>显式完成当前步内子计划项并推进子步骤游标。带 lint_clean=true 的修改即可推进；ReadLints 只做核验——不会推进。对 FB/FC 目标：要求对目标成功执行 Write/StrReplace 且 lint_clean=true，或在最近一次修改之后成功执行 ReadLints(build=true, path=target)。不要与 Write/StrReplace/Delete 在同一回合调用。队列耗尽时系统会自动推进 PLAN 步骤（显式 plan_advance 可选）。</translation>
    </message>
    <message>
        <source>Reopen a previously Done in-step sub-plan target: move the cursor back to that item, set it and all later Done items back to Pending. Use when a finished FB must be revised. Do NOT call in the same turn as Write/StrReplace/Delete.</source>
        <translation>重新打开之前已完成的步内子计划目标：把游标移回该项，并把它及之后所有已完成项设回待处理。已完成的 FB 需要修改时使用。不要与 Write/StrReplace/Delete 在同一回合调用。</translation>
    </message>
    <message>
        <source>Sub-step path to reopen (must be Done and before the current cursor)</source>
        <translation>要重新打开的子步骤路径（必须已完成且位于当前游标之前）</translation>
    </message>
</context>
<context>
    <name>ContextManager</name>
    <message>
        <source>[Plan step %1 summary]
%2

</source>
        <translation>[计划步骤 %1 摘要]
%2

</translation>
    </message>
    <message>
        <source>[History summary]
%1</source>
        <translation>[历史摘要]
%1</translation>
    </message>
    <message>
        <source>

[Attached files — read-only reference; text file: paths may be read with Read(offset/limit); images are already in this message — do not Read image paths]
</source>
        <translation>

[附件文件 — 只读参考；文本文件：可用 Read(offset/limit) 读取路径；图片已在本消息中 — 不要 Read 图片路径]
</translation>
    </message>
    <message>
        <source>(attachments only)</source>
        <translation>（仅附件）</translation>
    </message>
    <message>
        <source>[User request history — authoritative for follow-ups]
All user requests in this session, listed in order. This is a cumulative history, not a single baseline; do not assume any one turn is the sole requirement. IO tables are requirement truth for hardware revise; Read current Hardwareconfig for what already exists; submit delta only. Do not silently replay a full greenfield hardware config over existing signals.

</source>
        <translation>[User request history — authoritative for follow-ups]
本会话中的所有用户请求，按顺序列出。这是累积的历史，不是单一基准；不要假定某一回合是唯一的需求。硬件修订时以 IO 表为需求依据；Read 当前的 Hardwareconfig 了解已有内容；只提交增量。不要在现有信号上悄悄重放一份全新的完整硬件组态。

</translation>
    </message>
    <message>
        <source>[User request history — core version, authoritative for follow-ups]
Core requirements per turn (distilled; chit-chat and attachment bodies omitted). IO tables are requirement truth for hardware revise; Read current Hardwareconfig for what already exists; submit delta only.

</source>
        <translation>[User request history — core version, authoritative for follow-ups]
每回合的核心需求（已提炼；省略闲聊和附件正文）。硬件修订时以 IO 表为需求依据；Read 当前的 Hardwareconfig 了解已有内容；只提交增量。

</translation>
    </message>
    <message>
        <source>— Turn %1: %2
</source>
        <translation>— 第 %1 轮：%2
</translation>
    </message>
    <message>
        <source>  attachments: %1
</source>
        <translation>  附件：%1
</translation>
    </message>
    <message>
        <source>  user_backup_id: %1
</source>
        <translation>  user_backup_id: %1
</translation>
    </message>
    <message>
        <source>Compress the following PLC IDE assistant conversation history.
Keep all file paths verbatim. Summarize user goals, decisions, and tool outcomes briefly.
</source>
        <translation>请压缩以下 PLC IDE 助手的对话历史。
所有文件路径保持原样。简要概括用户目标、决定和工具结果。
</translation>
    </message>
    <message>
        <source>Earlier embedded body discarded after use; retry from the latest Write/StrReplace result on this path.</source>
        <translation>之前嵌入的程序体已在使用后丢弃；请根据此路径上最近一次 Write/StrReplace 的结果重试。</translation>
    </message>
    <message>
        <source>Fix with StrReplace/Write on the same path; do NOT Read again.</source>
        <translation>请在同一路径上用 StrReplace/Write 修复；不要再次 Read。</translation>
    </message>
    <message>
        <source>Open lint/fix todos in this narrative are obsolete when they conflict with [Progress] Written / [Sub-steps done] / CURRENT target; follow Progress.</source>
        <translation>本叙述中未完成的 lint/修复待办事项，如与 [Progress] Written / [Sub-steps done] / CURRENT 目标冲突，则已过时；以 Progress 为准。</translation>
    </message>
    <message>
        <source>The first %1 history messages are covered by the summary (not sent raw).</source>
        <translation>前 %1 条历史消息已由摘要涵盖（不以原文发送）。</translation>
    </message>
    <message>
        <source>[Command snapshot elided — superseded by a later result for the same action/key]</source>
        <translation>[Command snapshot elided — 已被同一 action/key 的后续结果取代]</translation>
    </message>
    <message>
        <source>[Earlier tools elided] Earlier tool rounds were omitted; see Written / [Catalog cache] / [Hmi catalog cache] / [Sub-steps done] for conclusions.</source>
        <translation>[Earlier tools elided] 之前的工具回合已省略；结论见 Written / [Catalog cache] / [Hmi catalog cache] / [Sub-steps done]。</translation>
    </message>
    <message>
        <source>[History narrative]
</source>
        <translation>[History narrative]
</translation>
    </message>
    <message>
        <source>[ListCatalog result elided — folded into [Catalog cache]]</source>
        <translation>[ListCatalog result elided — 已并入 [Catalog cache]]</translation>
    </message>
    <message>
        <source>[ListHmiCatalog result elided — folded into [Hmi catalog cache]]</source>
        <translation>[ListHmiCatalog result elided — 已并入 [Hmi catalog cache]]</translation>
    </message>
    <message>
        <source>[StrReplace result elided — discard after use; retry StrReplace/Write if needed]</source>
        <translation>[StrReplace result elided — 用后即弃；如有需要请重试 StrReplace/Write]</translation>
    </message>
    <message>
        <source>[Sub-steps done]
</source>
        <translation>[Sub-steps done]
</translation>
    </message>
    <message>
        <source>[Write result elided — discard after use; see Written / latest mutate on this path]</source>
        <translation>[Write result elided — 用后即弃；参见 Written / 此路径上最近一次修改]</translation>
    </message>
    <message>
        <source>
[Attached folders — directory context, one level, no file bodies; use ListAttachFolder(path=&quot;folder:...&quot;) to page or go deeper; raster images listed there are paths only — ViewAttachImage to load pixels; SVG files are XML text — Read them]
</source>
        <translation>
[Attached folders — 目录上下文，仅一层，不含文件内容；用 ListAttachFolder(path=&quot;folder:...&quot;) 翻页或深入；其中列出的光栅图像只有路径 — 用 ViewAttachImage 加载像素；SVG 文件是 XML 文本 — 请 Read]
</translation>
    </message>
    <message>
        <source>
[Attached image omitted this round: %1; do not Read this path: %2]
</source>
        <translation>
[Attached image 本轮已省略：%1；不要 Read 此路径：%2]
</translation>
    </message>
    <message>
        <source>
[Attached image skipped: %1 is larger than %2 bytes; do not Read this path: %3]</source>
        <translation>
[Attached image 已跳过：%1 大于 %2 字节；不要 Read 此路径：%3]</translation>
    </message>
    <message>
        <source>
[Attached image — already visible in this message as image content; do not Read/SearchAttachDoc/Grep this path: %1]
</source>
        <translation>
[Attached image — 已作为图像内容出现在本消息中；不要对此路径 Read/SearchAttachDoc/Grep：%1]
</translation>
    </message>
    <message>
        <source>
[Session backups — ReadBackup / RestoreProjectBackup]
Prefer user_backup_id on each Turn line. user_turn in tool args matches Turn numbers above.
To undo Turn N&apos;s edit, ReadBackup with that turn&apos;s user_backup_id (snapshot taken when the user sent that request).
</source>
        <translation>
[Session backups — ReadBackup / RestoreProjectBackup]
优先使用每个 Turn 行上的 user_backup_id。工具参数中的 user_turn 与上面的 Turn 编号对应。
要撤销第 N 轮的编辑，请用该轮的 user_backup_id 调用 ReadBackup（快照是在用户发送该请求时拍摄的）。
</translation>
    </message>
    <message>
        <source>content omitted (already written; see Written/[Sub-steps done])</source>
        <translation>content 已省略（已写入；参见 Written/[Sub-steps done]）</translation>
    </message>
    <message>
        <source>content: unavailable; %1
--- end file ---
</source>
        <translation>content: unavailable；%1
--- end file ---
</translation>
    </message>
    <message>
        <source>content: unavailable; file could not be opened or parsed.
--- end file ---
</source>
        <translation>content: unavailable；无法打开或解析文件。
--- end file ---
</translation>
    </message>
    <message>
        <source>format: %1
text_chars: %2
text_lines: %3
content: not injected because the document is large; use SearchAttachDoc(query=..., path=&quot;%4&quot;) first, then Read(path=&quot;%4&quot;, offset=start_line, limit=200) on the hits you need.
</source>
        <translation>format: %1
text_chars: %2
text_lines: %3
content: 文档较大，未注入；请先使用 SearchAttachDoc(query=..., path=&quot;%4&quot;)，然后对需要的命中结果使用 Read(path=&quot;%4&quot;, offset=start_line, limit=200)。
</translation>
    </message>
    <message>
        <source>injected: stub
truncated: true
content: omitted this round — use SearchAttachDoc(query=..., path=&quot;%1&quot;) then Read(path=&quot;%1&quot;, offset=start_line, limit=…) if needed.
--- end file ---
</source>
        <translation>injected: stub
truncated: true
content: 本轮已省略 — 如有需要，请使用 SearchAttachDoc(query=..., path=&quot;%1&quot;)，然后 Read(path=&quot;%1&quot;, offset=start_line, limit=…)。
--- end file ---
</translation>
    </message>
    <message>
        <source>injected: stub
truncated: true
content: omitted this round — use [Plan artifacts] / Read(file:…) if needed.
</source>
        <translation>injected: stub
truncated: true
content: 本轮已省略 — 如有需要，请使用 [Plan artifacts] / Read(file:…)。
</translation>
    </message>
    <message>
        <source>listing: omitted this round — use ListAttachFolder(path=&quot;%1&quot;) if needed.
--- end folder ---
</source>
        <translation>listing: 本轮已省略 — 如有需要，请使用 ListAttachFolder(path=&quot;%1&quot;)。
--- end folder ---
</translation>
    </message>
</context>
<context>
    <name>AgentLoop</name>
    <message>
        <source>The plan is done. Shall I check how well the project now covers your request?</source>
        <translation>计划已完成。要检查一下项目现在对您的需求覆盖得如何吗？</translation>
    </message>
    <message>
        <source>The turn ended after %1 reminders without its last check: %2</source>
        <translation>本回合在 %1 次提醒后结束，最后一项检查未通过：%2</translation>
    </message>
    <message>
        <source>[User request — authoritative for this PLAN]
This PLAN uses this section as the requirement source of truth; [History narrative] is summary only and must not override this section.

</source>
        <translation>[用户请求 — 本计划的权威依据]
本计划以本节作为需求的唯一依据；[History narrative] 仅为摘要，不得覆盖本节。

</translation>
    </message>
    <message>
        <source> (fresh evidence required after reopen)</source>
        <translation>（重新打开后需要新的证据）</translation>
    </message>
    <message>
        <source> for current plan step</source>
        <translation>（当前计划步骤）</translation>
    </message>
    <message>
        <source>(system) Decide phase: finish read-only Discover, then call declare_sub_plan_steps immediately. Do not repeat ListCatalog/Glob unless a symbol is still missing.</source>
        <translation>(system) Decide 阶段：先完成只读的 Discover，然后立即调用 declare_sub_plan_steps。除非仍缺少某个符号，否则不要重复 ListCatalog/Glob。</translation>
    </message>
    <message>
        <source>(system) Decide timed out: a single TaskFB sub-step was forced; its comment is STEP_DUTY (audit PRIMARY). Before any Write you may call declare_sub_plan_steps again to replace the queue with a finer split; after Write on the current target, do not re-declare.</source>
        <translation>(system) Decide 超时：已强制生成单个 TaskFB 子步骤；其 comment 即 STEP_DUTY（审核 PRIMARY）。在任何 Write 之前，你可以再次调用 declare_sub_plan_steps，用更细的拆分替换队列；对当前目标 Write 之后，不要重新声明。</translation>
    </message>
    <message>
        <source>(system) Detected overly long thinking with no tool_calls this round (likely drafting a full HMI screen in reasoning). Do not paste full screen JSON into reasoning; next round immediately Write/Upsert the current HMI target (short shell first, then widgets), then ReadLints(build=true). Do not inventory TODO lists in thinking.</source>
        <translation>(system) 本轮检测到思考过长且没有 tool_calls（可能在推理中起草整个 HMI 画面）。不要把整个画面 JSON 粘贴到推理中；下一轮立即对当前 HMI 目标执行 Write/Upsert（先写简短的画面外壳，再写控件），然后 ReadLints(build=true)。不要在思考中罗列 TODO 清单。</translation>
    </message>
    <message>
        <source>(system) Detected overly long thinking with no tool_calls this round (likely drafting a full program in reasoning). Do not paste full ST into reasoning; next round immediately Write the current target. Do not inventory TODO lists in thinking.</source>
        <translation>(system) 本轮检测到思考过长且没有 tool_calls（可能在推理中起草整个程序）。不要把完整 ST 粘贴到推理中；下一轮立即 Write 当前目标。不要在思考中罗列 TODO 清单。</translation>
    </message>
    <message>
        <source>(system) Detected several highly similar replies in a row (likely stalling / repeating &quot;new task planning&quot;). Do not re-analyze requirements; advance with tools per the current PLAN overlay: Write current target → ReadLints → plan_substep_advance (or plan_advance when the queue is empty).</source>
        <translation>(system) 检测到连续多次高度相似的回复（可能停滞 / 反复“新任务规划”）。不要重新分析需求；按当前 PLAN 叠加层用工具推进：Write 当前目标 → ReadLints → plan_substep_advance（队列为空时用 plan_advance）。</translation>
    </message>
    <message>
        <source>(system) Previous LLM request timed out (likely spent too long thinking without tool_calls). Do not continue long planning in reasoning. Next round immediately emit tool_calls: Write a partial slice of the current target first (VAR/interface section or empty CASE/branch skeleton), then fill the body with StrReplace. Do not paste full ST into thinking.</source>
        <translation>(system) 上一次 LLM 请求超时（可能思考过久而没有 tool_calls）。不要在推理中继续长篇规划。下一轮立即发出 tool_calls：先 Write 当前目标的一部分（VAR/接口部分或空的 CASE/分支骨架），再用 StrReplace 填充程序体。不要把完整 ST 粘贴到思考中。</translation>
    </message>
    <message>
        <source>(system) Previous LLM request timed out (likely spent too long thinking without tool_calls). Do not continue long planning in reasoning. Next round immediately emit tool_calls: Write a short screen shell or Upsert widgets on the current HMI target, then ReadLints(build=true). Prefer ListHmiCatalog(kind=look|skin) only when needed for the next write; do not draft the full screen JSON only in thinking.</source>
        <translation>(system) 上一次 LLM 请求超时（可能思考过久而没有 tool_calls）。不要在推理中继续长篇规划。下一轮立即发出 tool_calls：对当前 HMI 目标 Write 一个简短的画面外壳或 Upsert 控件，然后 ReadLints(build=true)。仅在下一次写入需要时才使用 ListHmiCatalog(kind=look|skin)；不要只在思考中起草整个画面 JSON。</translation>
    </message>
    <message>
        <source>AgentLoop dependencies are incomplete.</source>
        <translation>AgentLoop 的依赖不完整。</translation>
    </message>
    <message>
        <source>AgentLoop is busy; wait for the current turn to finish.</source>
        <translation>AgentLoop 正忙；请等待当前回合结束。</translation>
    </message>
    <message>
        <source>All ListCatalog keywords are already in this step&apos;s [Catalog cache]. Do not re-Discover; use cache pins(name/dir/type) and Write.</source>
        <translation>所有 ListCatalog 关键字都已在本步骤的 [Catalog cache] 中。不要重新 Discover；使用缓存中的 pins(name/dir/type) 并 Write。</translation>
    </message>
    <message>
        <source>All plan steps were skipped.</source>
        <translation>所有计划步骤均已跳过。</translation>
    </message>
    <message>
        <source>All selected steps were skipped; no plan steps were executed.</source>
        <translation>所有选中的步骤均已跳过；未执行任何计划步骤。</translation>
    </message>
    <message>
        <source>Ask-user closed without another model round.</source>
        <translation>询问用户已关闭，未再进行模型回合。</translation>
    </message>
    <message>
        <source>Automatic compile repair stopped (too many rounds or repeating errors). Reply &quot;manual&quot; to edit in the IDE then call ReadLints(build=true), or &quot;cancel&quot; to stop the plan.</source>
        <translation>自动编译修复已停止（轮次过多或错误重复）。回复“manual”（或“手动”）在 IDE 中手动编辑，然后调用 ReadLints(build=true)；或回复“cancel”（或“取消”）停止计划。</translation>
    </message>
    <message>
        <source>Bind CALL from [Catalog cache] pins; Read the path only when you need the program body.</source>
        <translation>根据 [Catalog cache] 的 pins 绑定 CALL；仅在需要程序体时才 Read 该路径。</translation>
    </message>
    <message>
        <source>Broad Glob (%1) is blocked in Phase B. Use [Catalog cache] / user_type_manifest, or Glob a concrete prefix (e.g. GLOBAL/UserStructForm/* or PLC_0/FB/*).</source>
        <translation>Phase B 中禁止宽泛的 Glob（%1）。请使用 [Catalog cache] / user_type_manifest，或对具体前缀进行 Glob（例如 GLOBAL/UserStructForm/* 或 PLC_0/FB/*）。</translation>
    </message>
    <message>
        <source>Can only reopen a Done sub-step before the current cursor (target=%1 is at or after the current item).</source>
        <translation>只能重新打开当前游标之前已完成（Done）的子步骤（target=%1 位于当前项或其之后）。</translation>
    </message>
    <message>
        <source>Cannot advance: need a successful Write/StrReplace on %1 before plan_substep_advance%2.</source>
        <translation>无法推进：在 plan_substep_advance 之前需要对 %1 成功执行 Write/StrReplace%2。</translation>
    </message>
    <message>
        <source>Cannot advance: need successful Write/StrReplace on %1 with lint_clean=true, or a successful ReadLints(build=true, path=%1) after the latest mutate%2. ReadLints alone does not advance — call plan_substep_advance when ready.</source>
        <translation>无法推进：需要对 %1 成功执行 Write/StrReplace 且 lint_clean=true，或在最近一次修改之后成功执行 ReadLints(build=true, path=%1)%2。仅 ReadLints 不会推进 — 准备好后调用 plan_substep_advance。</translation>
    </message>
    <message>
        <source>Check steps then click Start or Cancel; or enter revision notes and click Revise plan.</source>
        <translation>请检查步骤，然后点击“开始”或“取消”；或输入修改意见后点击“修改计划”。</translation>
    </message>
    <message>
        <source>Click the button below to create another HMI device, then continue.</source>
        <translation>请点击下方按钮再创建一个 HMI 设备，然后继续。</translation>
    </message>
    <message>
        <source>Click the button below to create another PLC, then continue.</source>
        <translation>请点击下方按钮再创建一个 PLC，然后继续。</translation>
    </message>
    <message>
        <source>Compile errors are outside the auto-repair paths. Reply &quot;manual&quot; to edit in the IDE then call ReadLints(build=true), or &quot;cancel&quot; to stop the plan.</source>
        <translation>编译错误不在自动修复范围内。回复“manual”（或“手动”）在 IDE 中手动编辑，然后调用 ReadLints(build=true)；或回复“cancel”（或“取消”）停止计划。</translation>
    </message>
    <message>
        <source>Compile errors involve address-locked types or variable tabs, but this plan has no user-variables step. Reply &quot;manual&quot; or &quot;cancel&quot;.</source>
        <translation>编译错误涉及地址锁定的类型或变量表，但本计划没有用户变量步骤。请回复“manual”（或“手动”）或“cancel”（或“取消”）。</translation>
    </message>
    <message>
        <source>Compile errors involve address-locked types or variable tabs. Reply &quot;rerun&quot; to reactivate the user-variables step, &quot;manual&quot; to edit in the IDE yourself, or &quot;cancel&quot; to stop the plan.</source>
        <translation>编译错误涉及地址锁定的类型或变量表。回复“rerun”（或“重跑”）重新激活用户变量步骤，回复“manual”（或“手动”）自行在 IDE 中编辑，或回复“cancel”（或“取消”）停止计划。</translation>
    </message>
    <message>
        <source>Could not match that HMI owner. Please choose again (click a button or type the name).</source>
        <translation>无法匹配该 HMI 所属设备。请重新选择（点击按钮或输入名称）。</translation>
    </message>
    <message>
        <source>Could not match that PLC name. Please choose again (click a button or type the name).</source>
        <translation>无法匹配该 PLC 名称。请重新选择（点击按钮或输入名称）。</translation>
    </message>
    <message>
        <source>Could not parse plan_substep_reopen arguments.</source>
        <translation>无法解析 plan_substep_reopen 的参数。</translation>
    </message>
    <message>
        <source>Could not parse that reply. Use &quot;rerun&quot;, &quot;manual&quot;, or &quot;cancel&quot;.</source>
        <translation>无法解析该回复。请使用“rerun”（重跑）、“manual”（手动）或“cancel”（取消）。</translation>
    </message>
    <message>
        <source>Could not revise the plan from your feedback. Please edit and retry, or click Start/Cancel.</source>
        <translation>无法根据您的意见修改计划。请编辑后重试，或点击“开始”/“取消”。</translation>
    </message>
    <message>
        <source>Current PLAN step (#%1/%2 &quot;%3&quot;) does not meet advance criteria yet; finish in-domain Write and ReadLints, then call plan_advance.</source>
        <translation>当前 PLAN 步骤（#%1/%2“%3”）尚未满足推进条件；请先完成本领域内的 Write 和 ReadLints，然后调用 plan_advance。</translation>
    </message>
    <message>
        <source>Current PLAN step (#%1/%2 &quot;%3&quot;) meets its advance criteria; call plan_advance(summary=&quot;…&quot;) alone to finish it.</source>
        <translation>当前 PLAN 步骤（#%1/%2“%3”）已满足推进条件；请单独调用 plan_advance(summary=&quot;…&quot;) 完成该步骤。</translation>
    </message>
    <message>
        <source>Current PLAN step does not use an in-step sub-plan.</source>
        <translation>当前 PLAN 步骤不使用步骤内子计划。</translation>
    </message>
    <message>
        <source>Current sub-step has an empty target.</source>
        <translation>当前子步骤的目标为空。</translation>
    </message>
    <message>
        <source>Current sub-step is not pending.</source>
        <translation>当前子步骤不处于待执行状态。</translation>
    </message>
    <message>
        <source>Cursor moved back. Mutate only the current target, then ReadLints and plan_substep_advance.</source>
        <translation>游标已回退。只修改当前目标，然后 ReadLints 并 plan_substep_advance。</translation>
    </message>
    <message>
        <source>Declare sub-plan steps first via declare_sub_plan_steps.</source>
        <translation>请先通过 declare_sub_plan_steps 声明子计划步骤。</translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>完成。</translation>
    </message>
    <message>
        <source>Each non-reused sub-step requires comment (1–3 sentences: what this FB owns / does not). Missing for target=%1</source>
        <translation>每个非复用的子步骤都需要 comment（1–3 句：该 FB 负责什么 / 不负责什么）。缺少 comment 的 target=%1</translation>
    </message>
    <message>
        <source>Failed to parse tool_calls.</source>
        <translation>无法解析 tool_calls。</translation>
    </message>
    <message>
        <source>Implement the entire locked task FB in one sub-step (full STEP_DUTY).</source>
        <translation>在一个子步骤中实现整个锁定的任务 FB（完整的 STEP_DUTY）。</translation>
    </message>
    <message>
        <source>Intent routing failed after manifest audit re-route; this turn was aborted.</source>
        <translation>任务拆分审核重新路由后意图路由失败；本回合已中止。</translation>
    </message>
    <message>
        <source>Intent routing failed; this turn was aborted.</source>
        <translation>意图路由失败；本回合已中止。</translation>
    </message>
    <message>
        <source>Invalid declare_sub_plan_steps arguments JSON.</source>
        <translation>declare_sub_plan_steps 的参数 JSON 无效。</translation>
    </message>
    <message>
        <source>Invalid sub-step target &quot;%1&quot;. Use a full program path: PLC_x/FB/&lt;Name&gt;, PLC_x/FC/&lt;Name&gt;, or PLC_x/Main (or Main). Do not declare GLOBAL/UserEnumForm or GLOBAL/UserStructForm paths as sub-steps; write those user types during implement alongside the current FB/FC.</source>
        <translation>无效的子步骤目标“%1”。请使用完整的程序路径：PLC_x/FB/&lt;Name&gt;、PLC_x/FC/&lt;Name&gt; 或 PLC_x/Main（或 Main）。不要把 GLOBAL/UserEnumForm 或 GLOBAL/UserStructForm 路径声明为子步骤；这些用户类型应在实现当前 FB/FC 时一并写入。</translation>
    </message>
    <message>
        <source>LookupBlockPins targets are already in [Catalog cache] with pins. Use cache pins(name/dir/type); do not re-Lookup.</source>
        <translation>LookupBlockPins 的目标已带 pins 存在于 [Catalog cache] 中。请使用缓存中的 pins(name/dir/type)；不要重新 Lookup。</translation>
    </message>
    <message>
        <source>No HMI device was created. This turn has ended.</source>
        <translation>未创建 HMI 设备。本回合已结束。</translation>
    </message>
    <message>
        <source>No PLC was created. This turn has ended.</source>
        <translation>未创建 PLC。本回合已结束。</translation>
    </message>
    <message>
        <source>No sub-plan queue to reopen.</source>
        <translation>没有可重新打开的子计划队列。</translation>
    </message>
    <message>
        <source>No valid sub-step with non-empty target.</source>
        <translation>没有目标非空的有效子步骤。</translation>
    </message>
    <message>
        <source>Only the first %1 tool calls of a reply run; this call was not run. Call it again in the next round if it is still needed.</source>
        <translation>一次回复只执行前 %1 个工具调用；此调用未执行。如仍需要，请在下一轮再次调用。</translation>
    </message>
    <message>
        <source>PLAN inactive or step index invalid.</source>
        <translation>PLAN 未激活或步骤序号无效。</translation>
    </message>
    <message>
        <source>Plan cancelled; no project changes were made.</source>
        <translation>计划已取消；未对工程做任何更改。</translation>
    </message>
    <message>
        <source>Plan stopped at your request. Project changes already made were kept.</source>
        <translation>已按您的要求停止计划。已做的工程更改均已保留。</translation>
    </message>
    <message>
        <source>Please add the missing detail so I can continue.</source>
        <translation>请补充缺少的信息，以便我继续。</translation>
    </message>
    <message>
        <source>Please choose a target HMI owner (click a button or type the name).</source>
        <translation>请选择目标 HMI 所属设备（点击按钮或输入名称）。</translation>
    </message>
    <message>
        <source>Please choose a target PLC (click a button or type the name).</source>
        <translation>请选择目标 PLC（点击按钮或输入名称）。</translation>
    </message>
    <message>
        <source>Please provide more information.</source>
        <translation>请提供更多信息。</translation>
    </message>
    <message>
        <source>Reached max LLM rounds (%1)%2.</source>
        <translation>已达到 LLM 最大轮数（%1）%2。</translation>
    </message>
    <message>
        <source>ReadLints(build=true) required before turn exit</source>
        <translation>结束本回合前需要执行 ReadLints(build=true)</translation>
    </message>
    <message>
        <source>See [Catalog cache] pins for CALL. LookupBlockPins only when the symbol is absent from cache; Read body only when you need source (not for pins).</source>
        <translation>CALL 所需的 pins 见 [Catalog cache]。仅当缓存中没有该符号时才 LookupBlockPins；仅在需要源码时才 Read 程序体（获取 pins 无需 Read）。</translation>
    </message>
    <message>
        <source>Should this create a PLC or an HMI?</source>
        <translation>要创建 PLC 还是 HMI？</translation>
    </message>
    <message>
        <source>Sub-plan already declared; do not re-declare. Write the current target, then ReadLints and plan_substep_advance.</source>
        <translation>子计划已声明；不要重新声明。请 Write 当前目标，然后 ReadLints 并 plan_substep_advance。</translation>
    </message>
    <message>
        <source>Sub-plan declared. Write the current target, then plan_substep_advance.</source>
        <translation>子计划已声明。请 Write 当前目标，然后 plan_substep_advance。</translation>
    </message>
    <message>
        <source>Sub-plan queue is already complete; call plan_advance(summary=&quot;…&quot;) instead.</source>
        <translation>子计划队列已完成；请改为调用 plan_advance(summary=&quot;…&quot;)。</translation>
    </message>
    <message>
        <source>This project has no HMI device yet. Click Create HMI to continue.</source>
        <translation>本工程还没有 HMI 设备。请点击“创建 HMI”继续。</translation>
    </message>
    <message>
        <source>This project has no PLC yet. Click Create PLC to continue.</source>
        <translation>本工程还没有 PLC。请点击“创建 PLC”继续。</translation>
    </message>
    <message>
        <source>This project has no PLC yet. Click the button below to create one, then continue.</source>
        <translation>本工程还没有 PLC。请点击下方按钮创建一个，然后继续。</translation>
    </message>
    <message>
        <source>This step uses an in-step sub-plan. Do short Discover only for missing symbols, then call declare_sub_plan_steps(steps=[{target, comment,…},…]) before any Write (non-reused items require comment). Skip ListCatalog/Lookup of symbols already in [Catalog cache] (pins only — Read body is OK when needed).</source>
        <translation>本步骤使用步骤内子计划。只对缺少的符号做简短的 Discover，然后在任何 Write 之前调用 declare_sub_plan_steps(steps=[{target, comment,…},…])（非复用项需要 comment）。跳过对 [Catalog cache] 中已有符号的 ListCatalog/Lookup（仅 pins — 需要时可以 Read 程序体）。</translation>
    </message>
    <message>
        <source>Tool executor or hook chain missing.</source>
        <translation>缺少工具执行器或钩子链。</translation>
    </message>
    <message>
        <source>Write the current sub-step target; do not re-scan the whole project.</source>
        <translation>请 Write 当前子步骤的目标；不要重新扫描整个工程。</translation>
    </message>
    <message>
        <source>[Audit] Re-route after task-split rejection produced no routable skill; plan was not started.
%1</source>
        <translation>[审核] 任务拆分被拒绝后重新路由，未得到可路由的技能；计划未启动。
%1</translation>
    </message>
    <message>
        <source>[Audit] Task split does not match the user&apos;s request; plan was not started.</source>
        <translation>[审核] 任务拆分与用户的请求不符；计划未启动。</translation>
    </message>
    <message>
        <source>[Audit] Task split rejected; re-routing intent (attempt %1/%2).
%3</source>
        <translation>[审核] 任务拆分被拒绝；正在重新路由意图（第 %1/%2 次）。
%3</translation>
    </message>
    <message>
        <source>[Audit] Task split still misaligned after %1 re-route attempt(s); plan was not started.
%2</source>
        <translation>[审核] 经 %1 次重新路由后任务拆分仍不一致；计划未启动。
%2</translation>
    </message>
    <message>
        <source>[Catalog cache; pins(name/dir/type)+path+call_template, no body. Use path for Read; pins/call_template for CALL. Do not re-ListCatalog/LookupBlockPins unless the symbol is missing; Read body only when needed (no idle same-path Reads); do not paste large matches]
</source>
        <translation>[Catalog cache；pins(name/dir/type)+path+call_template，不含程序体。Read 时使用 path；CALL 时使用 pins/call_template。除非缺少该符号，否则不要重新 ListCatalog/LookupBlockPins；仅在需要时 Read 程序体（不要对同一路径空闲重复 Read）；不要粘贴大量匹配结果]
</translation>
    </message>
    <message>
        <source>[HINT — sub-step queue complete] Evidence is ready; the system will auto-advance this PLAN step. To revise a finished sub-step, call plan_substep_reopen first (do not Write again).</source>
        <translation>[HINT — 子步骤队列已完成] 证据已就绪；系统将自动推进此 PLAN 步骤。如需修改已完成的子步骤，请先调用 plan_substep_reopen（不要再次 Write）。</translation>
    </message>
    <message>
        <source>[Hmi catalog cache; skin/component/script essentials (look/spec is in [Selected HMI look]). Prefer this over re-ListHmiCatalog when the entry is present; raw ListHmiCatalog tool bodies were elided from history. If look index already has keyword_miss+matches: do not List the same keyword again — pick an id then types=[id] for styles. Re-probe only if a type/style/skin id is still missing]
</source>
        <translation>[Hmi catalog cache；皮肤/组件/脚本要点（外观/规格见 [Selected HMI look]）。条目存在时优先使用此处而不是重新 ListHmiCatalog；ListHmiCatalog 工具的原始结果已从历史中省略。若外观索引中已有 keyword_miss+matches：不要再次 List 相同关键字 — 选一个 id，然后用 types=[id] 获取样式。仅在仍缺少某个类型/样式/皮肤 id 时才重新探查]
</translation>
    </message>
    <message>
        <source>[Lint-failure] You will edit the project manually. After your edits, the assistant must call ReadLints(build=true) with no path. Automatic write-grant is not active.</source>
        <translation>[Lint-failure] 您将手动编辑工程。编辑完成后，助手必须调用不带 path 的 ReadLints(build=true)。自动写入授权未激活。</translation>
    </message>
    <message>
        <source>[Selected HMI look — authoritative for this turn; pinned, not flushed by later ListHmiCatalog probes. Generate screens from styles[]; use themeHint[0] / skinStyleFamily[0] when probing skins. Do not re-pick look unless the user changes industry]
</source>
        <translation>[Selected HMI look — 本回合的权威依据；已固定，不会被之后的 ListHmiCatalog 探查冲掉。根据 styles[] 生成画面；探查皮肤时使用 themeHint[0] / skinStyleFamily[0]。除非用户更换行业，否则不要重新选择外观]
</translation>
    </message>
    <message>
        <source>[Step trace] </source>
        <translation>[步骤跟踪] </translation>
    </message>
    <message>
        <source>declare_sub_plan_steps rejected.</source>
        <translation>declare_sub_plan_steps 被拒绝。</translation>
    </message>
    <message>
        <source>plan_advance / plan_substep_advance / plan_substep_reopen must not be called in the same batch as Write/StrReplace/Delete. Finish writes first, then call the control tool alone.</source>
        <translation>plan_advance / plan_substep_advance / plan_substep_reopen 不得与 Write/StrReplace/Delete 在同一批中调用。请先完成写入，再单独调用控制工具。</translation>
    </message>
    <message>
        <source>plan_substep_advance requires an active PLAN step.</source>
        <translation>plan_substep_advance 需要一个激活的 PLAN 步骤。</translation>
    </message>
    <message>
        <source>plan_substep_reopen requires a non-empty target.</source>
        <translation>plan_substep_reopen 需要非空的 target。</translation>
    </message>
    <message>
        <source>plan_substep_reopen requires an active PLAN step.</source>
        <translation>plan_substep_reopen 需要一个激活的 PLAN 步骤。</translation>
    </message>
    <message>
        <source>steps array is empty.</source>
        <translation>steps 数组为空。</translation>
    </message>
    <message>
        <source>target=%1 is not Done; nothing to reopen.</source>
        <translation>target=%1 未完成（Done）；没有可重新打开的内容。</translation>
    </message>
    <message>
        <source>target=%1 is not in the current sub-plan queue.</source>
        <translation>target=%1 不在当前子计划队列中。</translation>
    </message>
</context>
<context>
    <name>AgentV2Util</name>
    <message>
        <source>Renamed</source>
        <translation>已重命名</translation>
    </message>
    <message>
        <source>%1 → %2</source>
        <translation>%1 → %2</translation>
    </message>
    <message>
        <source>%1, check found errors</source>
        <translation>%1，检查发现错误</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>Account token quota is exhausted. Please top up or switch API key.</source>
        <translation>账户令牌额度已用尽。请充值或更换 API 密钥。</translation>
    </message>
    <message>
        <source>Model returned no choices.</source>
        <translation>模型未返回任何结果。</translation>
    </message>
    <message>
        <source>Empty or unparseable model response.</source>
        <translation>模型响应为空或无法解析。</translation>
    </message>
    <message>
        <source>Network error: %1</source>
        <translation>网络错误：%1</translation>
    </message>
    <message>
        <source>Request timed out: %1</source>
        <translation>请求超时：%1</translation>
    </message>
    <message>
        <source>Network error.</source>
        <translation>网络错误。</translation>
    </message>
    <message>
        <source>Failed to parse model response.</source>
        <translation>无法解析模型响应。</translation>
    </message>
    <message>
        <source>Request timed out.</source>
        <translation>请求超时。</translation>
    </message>
    <message>
        <source>HTTP request failed.</source>
        <translation>HTTP 请求失败。</translation>
    </message>
    <message>
        <source>Intent routing returned invalid JSON.</source>
        <translation>意图路由返回了无效的 JSON。</translation>
    </message>
    <message>
        <source>Unknown LLM error.</source>
        <translation>未知的 LLM 错误。</translation>
    </message>
    <message>
        <source>## Turn outcome report</source>
        <translation>## 本轮完成报告</translation>
    </message>
    <message>
        <source>## Turn outcome report (partial)</source>
        <translation>## 本轮完成报告（部分）</translation>
    </message>
    <message>
        <source>%1 slot item(s)</source>
        <translation>%1 个槽位项</translation>
    </message>
    <message>
        <source>; variable tab %1</source>
        <translation>；变量表 %1</translation>
    </message>
    <message>
        <source>A truncated partial Write already landed on &quot;%1&quot;. Full Write/Create is blocked to avoid another truncation loop. Use StrReplace to continue from the truncation point (small chunks), then ReadLints.</source>
        <translation>“%1”上已落地了一次被截断的部分 Write。为避免再次陷入截断循环，已阻止完整的 Write/Create。请用 StrReplace 从截断处继续（小块），然后 ReadLints。</translation>
    </message>
    <message>
        <source>A truncated partial Write already landed on &quot;%1&quot;. Full Write/Create is blocked to avoid another truncation loop. Use Upsert for remaining widgets (one or a batch). Reuse ids already on the page (same id updates; a new id appends). Then ReadLints.</source>
        <translation>“%1”上已落地了一次被截断的部分 Write。为避免再次陷入截断循环，已阻止完整的 Write/Create。请用 Upsert 写入其余控件（单个或一批）。复用页面上已有的 id（相同 id 为更新；新 id 为追加）。然后 ReadLints。</translation>
    </message>
    <message>
        <source>Added</source>
        <translation>新增</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Earlier lint failure body was discarded after use. Fix from the latest Write/StrReplace result on this path; do NOT Read again. Use interface_hints for pins/struct fields; do NOT Read FB/FC for pins. Enum→DINT: assign directly (e.g. o_Phase := ePhase); no Enum_TO_DINT.</source>
        <translation>之前的 lint 失败结果已在使用后丢弃。请根据此路径上最近一次 Write/StrReplace 的结果修复；不要再次 Read。pins/结构体字段请使用 interface_hints；不要为获取 pins 而 Read FB/FC。Enum→DINT：直接赋值（例如 o_Phase := ePhase）；不要使用 Enum_TO_DINT。</translation>
    </message>
    <message>
        <source>Empty program body: put executable ST between the last END_VAR and END_FUNCTION_BLOCK; do not leave an interface-only skeleton. Use Write/StrReplace to fill the body until lint_clean=true (optional ReadLints(build=true, path=&quot;%1&quot;)); then plan_substep_advance.</source>
        <translation>程序体为空：请在最后一个 END_VAR 与 END_FUNCTION_BLOCK 之间写入可执行的 ST；不要只留下接口骨架。用 Write/StrReplace 填充程序体直到 lint_clean=true（可选 ReadLints(build=true, path=&quot;%1&quot;)）；然后 plan_substep_advance。</translation>
    </message>
    <message>
        <source>Fix with StrReplace on the same path; use interface_hints for pins; do NOT Read again or Read FB/FC for pins.</source>
        <translation>请在同一路径上用 StrReplace 修复；pins 请使用 interface_hints；不要再次 Read，也不要为获取 pins 而 Read FB/FC。</translation>
    </message>
    <message>
        <source>Fix with Upsert of the listed element_id values; do NOT Read or Write the full page.</source>
        <translation>请 Upsert 列出的 element_id 进行修复；不要 Read 或 Write 整个页面。</translation>
    </message>
    <message>
        <source>Full Write/Create blocked after truncated partial write.</source>
        <translation>被截断的部分写入之后，已阻止完整的 Write/Create。</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>修改</translation>
    </message>
    <message>
        <source>No embedded body; Call Read(path) for body then StrReplace/Write; use interface_hints or LookupBlockPins for CALL pins — not Read FB/FC.</source>
        <translation>没有嵌入的程序体；请调用 Read(path) 获取程序体，然后 StrReplace/Write；CALL 的 pins 请使用 interface_hints 或 LookupBlockPins — 不要 Read FB/FC。</translation>
    </message>
    <message>
        <source>Partial screen write from truncated LLM tool arguments. Closed widgets were kept. Do NOT Write the full page again on &quot;%1&quot;. Continue ONLY with Upsert in small batches (≤12–15 widgets; layout first, then bindings/skins). Reuse ids already on the page (same id updates; a new id appends). Then ReadLints.</source>
        <translation>因 LLM 工具参数被截断，画面只写入了一部分。已闭合的控件已保留。不要在“%1”上再次 Write 整个页面。只能用 Upsert 小批量继续（每批 ≤12–15 个控件；先布局，再绑定/皮肤）。复用页面上已有的 id（相同 id 为更新；新 id 为追加）。然后 ReadLints。</translation>
    </message>
    <message>
        <source>Partial write from truncated LLM tool arguments (syntax may be incomplete — OK). Do NOT Write/Create the full file again on &quot;%1&quot; (will hit the same truncation). Continue ONLY with StrReplace to append/fix the remaining ST, then ReadLints.</source>
        <translation>因 LLM 工具参数被截断，只写入了一部分（语法可能不完整 — 没关系）。不要在“%1”上再次 Write/Create 整个文件（会遇到同样的截断）。只能用 StrReplace 追加/修复其余的 ST，然后 ReadLints。</translation>
    </message>
    <message>
        <source>Use interface_hints for correct CALL pins / struct fields; do NOT Read FB/FC files for pins.</source>
        <translation>正确的 CALL pins / 结构体字段请使用 interface_hints；不要为获取 pins 而 Read FB/FC 文件。</translation>
    </message>
    <message>
        <source>[Must continue — compile passed] If %1 still needs edits, continue Write/StrReplace; otherwise call plan_substep_advance alone after mutate evidence is ready.</source>
        <translation>[须继续 — 编译通过] 如果 %1 仍需编辑，请继续 Write/StrReplace；否则在修改证据就绪后单独调用 plan_substep_advance。</translation>
    </message>
    <message>
        <source>[Must continue — compile/write succeeded] Do not end with text-only (no tool_calls). Keep editing in-domain targets for this step, or after the gate passes call plan_advance(summary=&quot;…&quot;) alone (not with Write/Create/StrReplace/Delete).</source>
        <translation>[须继续 — 编译/写入成功] 不要仅以文本结束（没有 tool_calls）。请继续编辑本步骤领域内的目标，或在关卡通过后单独调用 plan_advance(summary=&quot;…&quot;)（不要与 Write/Create/StrReplace/Delete 一起调用）。</translation>
    </message>
    <message>
        <source>[Must continue — sub-step evidence ready] Do not end with text-only (no tool_calls). Next round: keep editing %1 (Write/StrReplace), or call plan_substep_advance(summary=&quot;…&quot;) alone (not in the same round as Write/Create/StrReplace/Delete).</source>
        <translation>[须继续 — 子步骤证据已就绪] 不要仅以文本结束（没有 tool_calls）。下一轮：继续编辑 %1（Write/StrReplace），或单独调用 plan_substep_advance(summary=&quot;…&quot;)（不要与 Write/Create/StrReplace/Delete 在同一轮）。</translation>
    </message>
    <message>
        <source>[Must continue — sub-step queue complete] When evidence is ready the system auto-advances this PLAN step; if still on this step, call plan_advance(summary=&quot;…&quot;) alone (not in the same round as mutate).</source>
        <translation>[须继续 — 子步骤队列已完成] 证据就绪后系统会自动推进此 PLAN 步骤；如果仍停留在本步骤，请单独调用 plan_advance(summary=&quot;…&quot;)（不要与修改操作在同一轮）。</translation>
    </message>
    <message>
        <source>[Must continue — user type write ok] Do not end with text-only (no tool_calls). Continue current sub-step %1: Write/StrReplace (lint_clean) → plan_substep_advance(summary=&quot;…&quot;) alone (optional ReadLints(build=true, path=&quot;%1&quot;) if compile was not attached). Additional GLOBAL/UserEnumForm|UserStructForm types may still be Written alongside.</source>
        <translation>[须继续 — 用户类型写入成功] 不要仅以文本结束（没有 tool_calls）。继续当前子步骤 %1：Write/StrReplace（lint_clean）→ 单独调用 plan_substep_advance(summary=&quot;…&quot;)（如果未附带编译结果，可选 ReadLints(build=true, path=&quot;%1&quot;)）。其他 GLOBAL/UserEnumForm|UserStructForm 类型仍可一并 Write。</translation>
    </message>
    <message>
        <source>[Must continue — write ok and lint_clean] Call plan_substep_advance(summary=&quot;…&quot;) alone (not in the same round as Write/Create/StrReplace/Delete). Optional: ReadLints(build=true, path=&quot;%1&quot;) if you need a fresh compile check.</source>
        <translation>[须继续 — 写入成功且 lint_clean] 请单独调用 plan_substep_advance(summary=&quot;…&quot;)（不要与 Write/Create/StrReplace/Delete 在同一轮）。可选：如需重新检查编译，ReadLints(build=true, path=&quot;%1&quot;)。</translation>
    </message>
    <message>
        <source>[Must fix HMI errors] Do NOT Read %1 again. Do NOT Write the full page. Upsert only the listed element_id values (one widget or a batch), then ReadLints(build=true, path=&quot;%1&quot;). Same id may full-Write only after 2 failed Upserts.</source>
        <translation>[必须修复 HMI 错误] 不要再次 Read %1。不要 Write 整个页面。只 Upsert 列出的 element_id（单个控件或一批），然后 ReadLints(build=true, path=&quot;%1&quot;)。同一 id 只有在 2 次 Upsert 失败后才可以完整 Write。</translation>
    </message>
    <message>
        <source>[Must fix compile errors] Do NOT Read %1 again. Use returned content/variables/interface_hints; StrReplace/Write on the same path, then retry until lint_clean (or ReadLints(build=true, path=&quot;%1&quot;)). For CALL pins use interface_hints or LookupBlockPins — do NOT Read FB/FC for pins. Enum→DINT: assign directly (e.g. o_Phase := ePhase); no Enum_TO_DINT / DINT_TO_*.</source>
        <translation>[必须修复编译错误] 不要再次 Read %1。请使用返回的 content/variables/interface_hints；在同一路径上 StrReplace/Write，然后重试直到 lint_clean（或 ReadLints(build=true, path=&quot;%1&quot;)）。CALL 的 pins 请使用 interface_hints 或 LookupBlockPins — 不要为获取 pins 而 Read FB/FC。Enum→DINT：直接赋值（例如 o_Phase := ePhase）；不要使用 Enum_TO_DINT / DINT_TO_*。</translation>
    </message>
    <message>
        <source>[Must fix compile errors] No embedded source on this result for %1. Call Read(&quot;%1&quot;) for the current body, then StrReplace/Write to fix diagnostics; retry until lint_clean (or ReadLints(build=true, path=&quot;%1&quot;)). For CALL pins use interface_hints or LookupBlockPins — do NOT Read FB/FC for pins. Enum→DINT: assign directly (e.g. o_Phase := ePhase); no Enum_TO_DINT / DINT_TO_*.</source>
        <translation>[必须修复编译错误] 此结果中没有 %1 的嵌入源码。请调用 Read(&quot;%1&quot;) 获取当前程序体，然后 StrReplace/Write 修复诊断问题；重试直到 lint_clean（或 ReadLints(build=true, path=&quot;%1&quot;)）。CALL 的 pins 请使用 interface_hints 或 LookupBlockPins — 不要为获取 pins 而 Read FB/FC。Enum→DINT：直接赋值（例如 o_Phase := ePhase）；不要使用 Enum_TO_DINT / DINT_TO_*。</translation>
    </message>
    <message>
        <source>[Open](corvid://open-frame?path=%1)</source>
        <translation>[打开](corvid://open-frame?path=%1)</translation>
    </message>
    <message>
        <source>[Previous turn outcome report — authoritative]
This report identifies existing artifacts created or modified by prior turns. For follow-up revisions, reuse these exact paths and names; verify them with Read before editing. If a reported path no longer exists, ask or reconcile it—never silently create a replacement.
Hardware revise: Read current Hardwareconfig first; IO attachments (injected separately) are requirement truth—submit delta only; never silently replay a full greenfield config.
%1</source>
        <translation>[Previous turn outcome report — authoritative]
本报告列出之前各回合创建或修改的现有产物。后续修订时，请复用这些确切的路径和名称；编辑前先用 Read 核实。如果报告中的某个路径已不存在，请询问或进行核对 — 绝不要悄悄创建替代品。
硬件修订：先 Read 当前的 Hardwareconfig；IO 附件（单独注入）是需求依据 — 只提交增量；绝不要悄悄重放一份全新的完整组态。
%1</translation>
    </message>
    <message>
        <source>[View Changes](corvid://show-ai-changes?path=%1)</source>
        <translation>[查看更改](corvid://show-ai-changes?path=%1)</translation>
    </message>
    <message>
        <source>
[Previous analysis findings — authoritative]
Prior-turn analysis conclusions (e.g. requirement vs code gaps). When the user refers to these findings / deviations /「这些偏差」, treat this list as product truth—do not discard it or re-derive from scratch unless asked to re-check.
</source>
        <translation>
[Previous analysis findings — authoritative]
之前回合的分析结论（例如需求与代码之间的差距）。当用户提到这些发现 / 偏差 /「这些偏差」时，请把此列表当作产品事实 — 除非要求重新检查，否则不要丢弃或从头重新推导。
</translation>
    </message>
    <message>
        <source>| Kind | Action | Detail | Open |</source>
        <translation>| 类型 | 操作 | 详情 | 打开 |</translation>
    </message>
    <message>
        <source>— Turn %1:
%2
</source>
        <translation>— 第 %1 轮：
%2
</translation>
    </message>
</context>
<context>
    <name>IntentSkillRouter</name>
    <message>
        <source>Intent routing failed after %1 attempt(s) (%2). This turn was aborted; no project changes were made. Check the auxiliary model / network and retry.</source>
        <translation>意图路由在 %1 次尝试后失败（%2）。本轮已中止，未对工程做任何修改。请检查辅助模型/网络后重试。</translation>
    </message>
</context>
<context>
    <name>PlcTargetGate</name>
    <message>
        <source>This project has no PLC yet. Click the button below to create one, then continue.</source>
        <translation>本工程还没有 PLC。请点击下方按钮创建一个，然后继续。</translation>
    </message>
    <message>
        <source>Explicit paths point to different PLCs. Please choose the target PLC (click a button or type the name).</source>
        <translation>明确引用的路径指向不同的 PLC。请选择目标 PLC（点击按钮或输入名称）。</translation>
    </message>
    <message>
        <source>Multiple PLCs were mentioned with high confidence. Please choose the target (click a button or type the name).</source>
        <translation>请求以较高置信度提到了多个 PLC。请选择目标（点击按钮或输入名称）。</translation>
    </message>
    <message>
        <source>This project has multiple PLCs. Please choose the target PLC (click a button or type the name).</source>
        <translation>本工程有多个 PLC。请选择目标 PLC（点击按钮或输入名称）。</translation>
    </message>
    <message>
        <source>This project has multiple PLCs. A candidate was mentioned in the request — please confirm the target (click a button or type the name).</source>
        <translation>本工程有多个 PLC。请求中提到了一个候选 — 请确认目标（点击按钮或输入名称）。</translation>
    </message>
    <message>
        <source>This project has no HMI device yet. Click the button below to create one, then continue.</source>
        <translation>本工程还没有 HMI 设备。请点击下方按钮创建一个，然后继续。</translation>
    </message>
    <message>
        <source>Explicit paths point to different HMI owners. Please choose the target (click a button or type the name).</source>
        <translation>明确引用的路径指向不同的 HMI 所属。请选择目标（点击按钮或输入名称）。</translation>
    </message>
    <message>
        <source>This project has multiple HMI owners. Please choose the target (PLC_x/HMI or a standalone HMI device).</source>
        <translation>本工程有多个 HMI 所属。请选择目标（PLC_x/HMI 或独立 HMI 设备）。</translation>
    </message>
</context>
<context>
    <name>SkillRouteClarifier</name>
    <message>
        <source>I could not tell which kind of task you need. Please state your goal in one sentence, for example:</source>
        <translation>我无法判断您需要哪类任务。请用一句话说明您的目标，例如：</translation>
    </message>
    <message>
        <source>Still unclear. Please be more specific about which kind of task you need, for example:</source>
        <translation>仍不明确。请更具体地说明您需要哪类任务，例如：</translation>
    </message>
    <message>
        <source>Reply with your choice, or describe the requirement clearly.</source>
        <translation>请回复您的选择，或清楚描述需求。</translation>
    </message>
    <message>
        <source>You attached file(s) or folder(s). Please also choose:</source>
        <translation>您附加了文件或文件夹。请同时选择：</translation>
    </message>
    <message>
        <source>• Implement in the project according to the attachment (pick a skill above, e.g. Modbus / ST / hardware)</source>
        <translation>• 按附件在工程中实现（选择上面的一项技能，例如 Modbus / ST / 硬件）</translation>
    </message>
    <message>
        <source>• If you attached a requirements file: say whether to implement it fully or only part of it</source>
        <translation>• 如果附加的是需求文件：请说明是全部实现还是只实现其中一部分</translation>
    </message>
    <message>
        <source>Based on your input, the closer matches may be: %1.</source>
        <translation>根据您的输入，较接近的可能是：%1。</translation>
    </message>
    <message>
        <source>, </source>
        <translation>、</translation>
    </message>
    <message>
        <source>• [Attached document Q&amp;A] Only look up / summarize the attachment (do not change the project)</source>
        <translation>• [附件文档问答] 只查阅/总结附件（不修改工程）</translation>
    </message>
    <message>
        <source>• [ST program edit] Create or modify FB/FC logic or pins</source>
        <translation>• [ST 程序编辑] 创建或修改 FB/FC 逻辑或引脚</translation>
    </message>
    <message>
        <source>• [Hardware &amp; user variables] Configure slots, IO, and variable tables</source>
        <translation>• [硬件与用户变量] 配置槽位、IO 和变量表</translation>
    </message>
    <message>
        <source>• [Industrial communication] Configure Modbus or EtherNet/IP masters and devices</source>
        <translation>• [工业通信] 配置 Modbus 或 EtherNet/IP 主站与设备</translation>
    </message>
    <message>
        <source>• [Interrupt config] Create IRQC service programs and bind Xn edge triggers</source>
        <translation>• [中断配置] 创建 IRQC 服务程序并绑定 Xn 边沿触发</translation>
    </message>
    <message>
        <source>• [HMI screens] Create or edit operator screens under PLC_x/HMI or a standalone HMI device</source>
        <translation>• [HMI 画面] 在 PLC_x/HMI 或独立 HMI 设备下创建或编辑操作画面</translation>
    </message>
    <message>
        <source>• [HMI simulation] Inspect palisade --sim values or click symptoms (do not edit screens)</source>
        <translation>• [HMI 仿真] 检查 palisade --sim 的数值或点击现象（不编辑画面）</translation>
    </message>
    <message>
        <source>• Do both hardware configuration and program code</source>
        <translation>• 同时完成硬件配置和程序代码</translation>
    </message>
    <message>
        <source>• [Main wiring] Instantiate task blocks in Main and wire pins</source>
        <translation>• [Main 接线] 在 Main 中实例化任务块并连接引脚</translation>
    </message>
    <message>
        <source>• [User types] Define structs or enums</source>
        <translation>• [用户类型] 定义结构体或枚举</translation>
    </message>
    <message>
        <source>• [Project explore] Browse project structure (read-only)</source>
        <translation>• [工程浏览] 浏览工程结构（只读）</translation>
    </message>
    <message>
        <source>• [Project optimize] Evaluate or reorganize existing programs</source>
        <translation>• [工程优化] 评估或重组现有程序</translation>
    </message>
    <message>
        <source>• [IDE manual] Look up menus, download, compile, and usage</source>
        <translation>• [IDE 手册] 查询菜单、下载、编译和用法</translation>
    </message>
    <message>
        <source>• [Simulation &amp; online] Simulation, monitoring, or force</source>
        <translation>• [仿真与在线] 仿真、监控或强制</translation>
    </message>
    <message>
        <source>• [%1] %2</source>
        <translation>• [%1] %2</translation>
    </message>
</context>
<context>
    <name>ChartSessionPane</name>
    <message>
        <source>The project backup of this message leaves out the links in the project folder (%1): what a link points at is no part of the project. A revert leaves them as they lie.</source>
        <translation>此消息的项目备份不包含项目文件夹中的链接（%1）：链接所指向的内容不属于项目。还原时这些链接保持原样。</translation>
    </message>
    <message>
        <source>

Later chat history and backups have been cleared. You can edit this message and send again.</source>
        <translation>

之后的对话历史和备份已清除。您可以编辑此消息后重新发送。</translation>
    </message>
    <message>
        <source>Whatever the reply says, these writes of the turn failed or were refused: %1</source>
        <translation>无论回复如何说，此轮的这些写入失败或被拒绝：%1</translation>
    </message>
    <message>
        <source>This turn has no reply: the IDE ended while it ran. What it showed as done was lost unless the project was saved before the IDE ended; the revert of this message brings back the project of before it.</source>
        <translation>此轮没有回复：IDE 在其运行时结束。除非项目在 IDE 结束前已保存，其显示为已完成的内容已丢失；撤回此消息可恢复此前的项目。</translation>
    </message>
    <message>
        <source>Not done</source>
        <translation>未完成</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>失败：%1</translation>
    </message>
    <message>
        <source>This chat cannot be saved to %1 (the disk may be full or read-only). It is kept in this window only and saved again with each change.</source>
        <translation>无法将此对话保存到 %1（磁盘可能已满或为只读）。它仅保留在此窗口中，每次更改时都会再次尝试保存。</translation>
    </message>
    <message>
        <source>The backup was taken of another project folder and is not restored into this one.
%1</source>
        <translation>该备份取自另一个工程文件夹，不会恢复到本工程中。
%1</translation>
    </message>
    <message>
        <source>Agent</source>
        <translation>智能体</translation>
    </message>
    <message>
        <source>&lt;p style=&apos;margin:0;color:#444;line-height:1.55;&apos;&gt;No model is set up. Add a model of your own in AI Settings (API base URL, model ID and API key) and make it the active model.&lt;/p&gt;</source>
        <translation>&lt;p style=&apos;margin:0;color:#444;line-height:1.55;&apos;&gt;尚未设置模型。请在 AI 设置中添加您自己的模型（API 基础 URL、模型 ID 和 API 密钥），并将其设为当前模型。&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Running plug-in tool %1… (Stop ends it)</source>
        <translation>正在运行插件工具 %1…（点击停止可结束）</translation>
    </message>
    <message>
        <source>Reply</source>
        <translation>回复</translation>
    </message>
    <message>
        <source>Conclusion</source>
        <translation>结论</translation>
    </message>
    <message>
        <source>(finish provided no text)</source>
        <translation>（finish 未提供文本）</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>问题</translation>
    </message>
    <message>
        <source>Target PLC</source>
        <translation>目标 PLC</translation>
    </message>
    <message>
        <source>Requirement coverage</source>
        <translation>需求覆盖</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>Tool %1</source>
        <translation>工具 %1</translation>
    </message>
    <message>
        <source>Result (%1 ms)</source>
        <translation>结果（%1 毫秒）</translation>
    </message>
    <message>
        <source>Tool Test</source>
        <translation>工具测试</translation>
    </message>
    <message>
        <source>Agent is not ready; cannot run tools.</source>
        <translation>智能体未就绪，无法运行工具。</translation>
    </message>
    <message>
        <source>Please open a project first.</source>
        <translation>请先打开一个工程。</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>撤回</translation>
    </message>
    <message>
        <source>Agent is busy. Please try again later.</source>
        <translation>智能体正忙，请稍后再试。</translation>
    </message>
    <message>
        <source>Restore canceled because the project path does not match.</source>
        <translation>工程路径不匹配，已取消恢复。</translation>
    </message>
    <message>
        <source>Archived message (no longer active)</source>
        <translation>已归档的消息（不再生效）</translation>
    </message>
    <message>
        <source>The project has been restored and later chat history and backups have been cleared. You can edit this message and send again.</source>
        <translation>工程已恢复，之后的聊天记录和备份已清除。您可以编辑此消息后重新发送。</translation>
    </message>
    <message>
        <source>Later chat history and backups have been cleared; no usable project backup was found, so the project was not restored. You can edit this message and send again.</source>
        <translation>之后的聊天记录和备份已清除；未找到可用的工程备份，因此工程未恢复。您可以编辑此消息后重新发送。</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>展开</translation>
    </message>
    <message>
        <source>Collapse</source>
        <translation>收起</translation>
    </message>
    <message>
        <source>Please review requirement coverage against the prior-turn artifacts: read existing code/hardware, list functional gaps or deviations versus the original request, then ask whether to patch them. Do not regenerate a new greenfield plan.</source>
        <translation>请对照上一轮的成果检查需求覆盖情况：阅读现有代码/硬件，列出与原始需求相比的功能缺口或偏差，然后询问是否需要修补。不要重新生成全新的方案。</translation>
    </message>
    <message>
        <source>Send this message again</source>
        <translation>再次发送此消息</translation>
    </message>
    <message>
        <source>Select files to attach</source>
        <translation>选择要附加的文件</translation>
    </message>
    <message>
        <source>All files (*.*)</source>
        <translation>所有文件 (*.*)</translation>
    </message>
    <message>
        <source>Kept current HMI simulation state for %1. Call hmi_runtime_env next.</source>
        <translation>已保持 %1 当前的 HMI 仿真状态。接下来调用 hmi_runtime_env。</translation>
    </message>
    <message>
        <source>Started HMI simulation for %1. Wait until palisade is ready, then call hmi_runtime_env.</source>
        <translation>已为 %1 启动 HMI 仿真。等待 palisade 就绪后调用 hmi_runtime_env。</translation>
    </message>
    <message>
        <source>Could not start HMI simulation for %1: %2</source>
        <translation>无法为 %1 启动 HMI 仿真：%2</translation>
    </message>
    <message>
        <source>HMI was not found.</source>
        <translation>未找到 HMI。</translation>
    </message>
    <message>
        <source>Created PLC</source>
        <translation>已创建 PLC</translation>
    </message>
    <message>
        <source>Created HMI</source>
        <translation>已创建 HMI</translation>
    </message>
    <message>
        <source>Create PLC cancelled</source>
        <translation>已取消创建 PLC</translation>
    </message>
    <message>
        <source>Create HMI cancelled</source>
        <translation>已取消创建 HMI</translation>
    </message>
    <message>
        <source>HMI simulation blocked by project validation.</source>
        <translation>HMI 仿真被工程校验阻止。</translation>
    </message>
    <message>
        <source>Validation failed; screen edit started in a new turn.</source>
        <translation>校验未通过；已在新一轮对话中开始修改画面。</translation>
    </message>
    <message>
        <source>Project left unchanged; simulation still blocked by validation errors.</source>
        <translation>工程保持不变；仿真仍被校验错误阻止。</translation>
    </message>
    <message>
        <source>Please fix %1 using these validation errors:
%2</source>
        <translation>请根据以下校验错误修复 %1：
%2</translation>
    </message>
    <message>
        <source>Apply the force experiment</source>
        <translation>执行强制实验</translation>
    </message>
    <message>
        <source>Do not force</source>
        <translation>不强制</translation>
    </message>
    <message>
        <source>Click to edit in place; save and collapse on blur</source>
        <translation>点击即可就地编辑；失去焦点时保存并收起</translation>
    </message>
    <message>
        <source>Revert project to before this message was sent</source>
        <translation>将工程撤回到发送此消息之前的状态</translation>
    </message>
    <message>
        <source>There is no screen to capture: the IDE runs without a display.</source>
        <translation>没有可截取的屏幕：IDE 在无显示器的环境下运行。</translation>
    </message>
    <message>
        <source>Screen capture is not available under Wayland. Attach a saved picture with the file button instead.</source>
        <translation>Wayland 下无法截屏。请改用文件按钮附加已保存的图片。</translation>
    </message>
    <message>
        <source>There is no screen to capture.</source>
        <translation>没有可截取的屏幕。</translation>
    </message>
    <message>
        <source>Capture screenshot</source>
        <translation>截图</translation>
    </message>
    <message>
        <source>Drag to select a screen region. Click an IDE editor to capture the whole page. Press Esc to cancel.</source>
        <translation>拖动以选择屏幕区域。点击 IDE 编辑器可截取整页。按 Esc 取消。</translation>
    </message>
    <message>
        <source>New chat</source>
        <translation>新建对话</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>对话</translation>
    </message>
    <message>
        <source>Audit (more reliable)</source>
        <translation>审核（更可靠）</translation>
    </message>
    <message>
        <source>When on, checks requirement match and, for HMI screens, layout (overlap, spacing, alignment, touch height) before finishing. Turning this off disables both.</source>
        <translation>开启后，在完成前检查是否符合需求，并对 HMI 画面检查布局（重叠、间距、对齐、触控高度）。关闭后两项检查都不执行。</translation>
    </message>
    <message>
        <source>Open files</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>Loading conversation…</source>
        <translation>正在加载对话…</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>发送</translation>
    </message>
    <message>
        <source>Tool test: ListCatalog {"keyword":"TON"} — or type a normal question to chat with Agent</source>
        <translation>工具测试：ListCatalog {"keyword":"TON"}——或输入普通问题与智能体对话</translation>
    </message>
    <message>
        <source>Fill revision feedback on the plan card and click Re-orchestrate, or Start/Cancel; you can also type here to confirm/cancel/revise</source>
        <translation>在计划卡片上填写修改意见并点击重新编排，或点击开始/取消；也可以在此输入以确认/取消/修改</translation>
    </message>
    <message>
        <source>Ask a question; attach files, capture a screenshot, or drag a program frame from the project tree</source>
        <translation>输入问题；可附加文件、截图，或从工程树拖入程序帧</translation>
    </message>
    <message>
        <source>Indexing attachments for search (semantic + keyword)…</source>
        <translation>正在为附件建立搜索索引（语义 + 关键词）…</translation>
    </message>
    <message>
        <source>Indexing attachment %1/%2: %3</source>
        <translation>正在索引附件 %1/%2：%3</translation>
    </message>
    <message>
        <source>(file)</source>
        <translation>（文件）</translation>
    </message>
    <message>
        <source>
Elapsed %1s / timeout %2s</source>
        <translation>
已用 %1 秒 / 超时 %2 秒</translation>
    </message>
    <message>
        <source>Attachment indexing is taking longer than expected (%1s / %2s timeout).
Choose whether to send now (keyword search only) or cancel.</source>
        <translation>附件索引耗时超出预期（%1 秒 / 超时 %2 秒）。
请选择立即发送（仅关键词搜索）或取消。</translation>
    </message>
    <message>
        <source>Attachment indexing</source>
        <translation>附件索引</translation>
    </message>
    <message>
        <source>Semantic index is not ready yet (waited %1 seconds).

Send now and use keyword search only for attachments?
Choose No to cancel and keep editing your message.</source>
        <translation>语义索引尚未就绪（已等待 %1 秒）。

是否立即发送，附件仅使用关键词搜索？
选择“否”可取消并继续编辑消息。</translation>
    </message>
    <message>
        <source>Cannot open project path</source>
        <translation>无法打开工程路径</translation>
    </message>
    <message>
        <source>Link is missing project path parameter path.</source>
        <translation>链接缺少工程路径参数 path。</translation>
    </message>
    <message>
        <source>Please open a project first, then click this path.</source>
        <translation>请先打开一个工程，再点击此路径。</translation>
    </message>
    <message>
        <source>Path does not exist in the current project: %1</source>
        <translation>当前工程中不存在该路径：%1</translation>
    </message>
    <message>
        <source>Cannot get the current main window.</source>
        <translation>无法获取当前主窗口。</translation>
    </message>
    <message>
        <source>This message is no longer part of the chat history; no usable project backup was found, so nothing was changed.</source>
        <translation>此消息已不在聊天记录中；未找到可用的工程备份，因此未做任何更改。</translation>
    </message>
    <message>
        <source>This will discard this message and all later chat history, and delete the related backup files.
If a project backup exists, the project will be restored to the state before this message was sent.
Continue?</source>
        <translation>这将丢弃此消息及之后的全部聊天记录，并删除相关的备份文件。
如果存在工程备份，工程将恢复到发送此消息之前的状态。
是否继续？</translation>
    </message>
    <message>
        <source>

This message has no project backup of its own. The backup taken before the earlier message "%1" will be restored, which also undoes that message's turn.</source>
        <translation>

此消息没有自己的工程备份。将恢复在之前的消息 "%1" 发送前所做的备份，这也会撤销该消息那一轮的更改。</translation>
    </message>
    <message>
        <source>Project restore was blocked:
%1</source>
        <translation>工程恢复被阻止：
%1</translation>
    </message>
    <message>
        <source>

The chat history and its backups were kept.</source>
        <translation>

聊天记录及其备份已保留。</translation>
    </message>
    <message>
        <source>[备份模拟 #%1] %2 — 本轮发送前工程快照</source>
        <translation>[备份模拟 #%1] %2 — 本轮发送前工程快照</translation>
    </message>
    <message>
        <source>备份模拟回复 #%1
user_backup_id: %2
archive: %3
md5: %4
可在本条用户气泡上点撤回，验证工程是否回到发送前状态。</source>
        <translation>备份模拟回复 #%1
user_backup_id: %2
archive: %3
md5: %4
可在本条用户气泡上点撤回，验证工程是否回到发送前状态。</translation>
    </message>
    <message>
        <source>Start executing the plan</source>
        <translation>开始执行计划</translation>
    </message>
    <message>
        <source>The project backup of this message failed (%1): it cannot be reverted.</source>
        <translation>此消息的工程备份失败（%1）：无法撤回。</translation>
    </message>
    <message>
        <source>&lt;p style='margin:0;color:#444;line-height:1.55;'&gt;You are not logged in. Please log in to your account first.&lt;/p&gt;</source>
        <translation>&lt;p style='margin:0;color:#444;line-height:1.55;'&gt;您尚未登录，请先登录账户。&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Stop the current reply? This will restore the state before you sent this message.</source>
        <translation>要停止当前回复吗？这将恢复到您发送此消息之前的状态。</translation>
    </message>
    <message>
        <source>This message has no project backup, so the project was not restored: the changes of the stopped reply stay in the project.</source>
        <translation>此消息没有工程备份，因此工程未恢复：已停止的回复所做的更改仍保留在工程中。</translation>
    </message>
    <message>
        <source>Audit</source>
        <translation>审核</translation>
    </message>
    <message>
        <source>Plan</source>
        <translation>计划</translation>
    </message>
    <message>
        <source>allow %1</source>
        <translation>允许 %1</translation>
    </message>
    <message>
        <source>Think  %1</source>
        <translation>思考  %1</translation>
    </message>
    <message>
        <source>This turn: %1 tokens · Total: %2 tokens · %3</source>
        <translation>本轮：%1 tokens · 累计：%2 tokens · %3</translation>
    </message>
    <message>
        <source>Started simulation for %1 in the IDE. Wait until it finishes, then call debug_runtime_env.</source>
        <translation>已在 IDE 中为 %1 启动仿真。等待其完成后调用 debug_runtime_env。</translation>
    </message>
    <message>
        <source>Could not start simulation for %1: %2</source>
        <translation>无法为 %1 启动仿真：%2</translation>
    </message>
    <message>
        <source>Started online connection for %1 in the IDE. Wait until connected, then call debug_runtime_env.</source>
        <translation>已在 IDE 中为 %1 开始在线连接。等待连接成功后调用 debug_runtime_env。</translation>
    </message>
    <message>
        <source>Could not connect online for %1: %2</source>
        <translation>无法为 %1 建立在线连接：%2</translation>
    </message>
    <message>
        <source>Stopped simulation/runtime for %1. Call debug_runtime_env to confirm idle.</source>
        <translation>已停止 %1 的仿真/运行。请调用 debug_runtime_env 确认处于空闲状态。</translation>
    </message>
    <message>
        <source>Could not stop simulation for %1: %2</source>
        <translation>无法停止 %1 的仿真：%2</translation>
    </message>
    <message>
        <source>Disconnected online session for %1. Call debug_runtime_env to confirm idle.</source>
        <translation>已断开 %1 的在线会话。请调用 debug_runtime_env 确认处于空闲状态。</translation>
    </message>
    <message>
        <source>Could not go offline for %1: %2</source>
        <translation>无法使 %1 离线：%2</translation>
    </message>
    <message>
        <source>Kept current runtime state for %1. Continue with next step.</source>
        <translation>已保持 %1 当前的运行状态。继续下一步。</translation>
    </message>
    <message>
        <source>Selected runtime action %1 for %2.</source>
        <translation>已为 %2 选择运行操作 %1。</translation>
    </message>
    <message>
        <source>Generating reply…</source>
        <translation>正在生成回复…</translation>
    </message>
    <message>
        <source>Working…</source>
        <translation>正在处理…</translation>
    </message>
    <message>
        <source>Think…</source>
        <translation>思考…</translation>
    </message>
    <message>
        <source>Retrying…</source>
        <translation>正在重试…</translation>
    </message>
    <message>
        <source>%1 Retrying (%2 of %3) in %4 s.</source>
        <translation>%1 %4 秒后重试（第 %2 次，共 %3 次）。</translation>
    </message>
    <message>
        <source>Think</source>
        <translation>思考</translation>
    </message>
</context>
<context>
    <name>ForceConfirmPickWidget</name>
    <message>
        <source>Force experiment in the simulator</source>
        <translation>仿真器中的强制实验</translation>
    </message>
    <message>
        <source>Apply force</source>
        <translation>执行强制</translation>
    </message>
    <message>
        <source>Do not force</source>
        <translation>不强制</translation>
    </message>
</context>
<context>
    <name>AiChatDialog</name>
    <message>
        <source>chat</source>
        <translation>对话</translation>
    </message>
    <message>
        <source>Are you sure you want to close the AI window?
The task will continue running in the background.</source>
        <translation>确定要关闭 AI 窗口吗？
任务将在后台继续运行。</translation>
    </message>
</context>
<context>
    <name>ChartAccountArea</name>
    <message>
        <source>Account</source>
        <translation>账户</translation>
    </message>
    <message>
        <source>Local user</source>
        <translation>本地用户</translation>
    </message>
    <message>
        <source>No cloud platform is configured for this installation, so there is no account to sign in to. The assistant uses the models of your own: add one in Settings (API base URL, model ID and API key) and make it the active model.</source>
        <translation>本安装未配置云平台，因此没有可登录的账户。助手使用您自己的模型：请在设置中添加一个模型（API 基础 URL、模型 ID 和 API 密钥），并将其设为当前模型。</translation>
    </message>
    <message>
        <source>Anonymous</source>
        <translation>匿名用户</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>退出登录</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Account balance</source>
        <translation>账户余额</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>修改密码</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>注册</translation>
    </message>
</context>
<context>
    <name>ChartAttachedImagePreviewDialog</name>
    <message>
        <source>Preview &amp; edit screenshot</source>
        <translation>预览和编辑截图</translation>
    </message>
    <message>
        <source>Preview screenshot</source>
        <translation>预览截图</translation>
    </message>
    <message>
        <source>Copy puts the image on the clipboard for Ctrl+V in chat. Esc closes.</source>
        <translation>“复制”会把图片放到剪贴板，可在对话中按 Ctrl+V 粘贴。按 Esc 关闭。</translation>
    </message>
    <message>
        <source>Mark or crop if needed, then OK to insert into chat. Esc cancels without inserting.</source>
        <translation>如有需要可标注或裁剪，然后点击“确定”插入对话。按 Esc 取消，不插入。</translation>
    </message>
    <message>
        <source>Mark or crop, then Apply to replace the attachment. Copy puts the image on the clipboard for Ctrl+V in chat. Esc cancels.</source>
        <translation>标注或裁剪后点击“应用”替换附件。“复制”会把图片放到剪贴板，可在对话中按 Ctrl+V 粘贴。按 Esc 取消。</translation>
    </message>
    <message>
        <source>Undo last mark</source>
        <translation>撤销上一个标注</translation>
    </message>
    <message>
        <source>Clear all marks</source>
        <translation>清除所有标注</translation>
    </message>
    <message>
        <source>Copy image — paste into chat with Ctrl+V</source>
        <translation>复制图片——在对话中按 Ctrl+V 粘贴</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Apply — replace the attachment with the edited image</source>
        <translation>应用——用编辑后的图片替换附件</translation>
    </message>
    <message>
        <source>Pen — freehand draw</source>
        <translation>画笔——自由绘制</translation>
    </message>
    <message>
        <source>Rectangle outline</source>
        <translation>矩形框</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>箭头</translation>
    </message>
    <message>
        <source>Text label</source>
        <translation>文字标签</translation>
    </message>
    <message>
        <source>Redact — black out a region</source>
        <translation>遮盖——将区域涂黑</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>裁剪</translation>
    </message>
    <message>
        <source>Thin stroke</source>
        <translation>细线</translation>
    </message>
    <message>
        <source>Medium stroke</source>
        <translation>中等线宽</translation>
    </message>
    <message>
        <source>Thick stroke</source>
        <translation>粗线</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Make a crop or mark first. Or Copy and paste with Ctrl+V. Esc keeps the original.</source>
        <translation>请先裁剪或标注。也可以“复制”后按 Ctrl+V 粘贴。按 Esc 保留原图。</translation>
    </message>
</context>
<context>
    <name>ChartBubbleBuilder</name>
    <message>
        <source>Archived message (no longer active)</source>
        <translation>已归档的消息（不再生效）</translation>
    </message>
    <message>
        <source>Click to edit in place; save and collapse on blur</source>
        <translation>点击即可就地编辑；失去焦点时保存并收起</translation>
    </message>
    <message>
        <source>Revert project to before this message was sent</source>
        <translation>将工程撤回到发送此消息之前的状态</translation>
    </message>
    <message>
        <source>Send this message again</source>
        <translation>再次发送此消息</translation>
    </message>
</context>
<context>
    <name>ChartComposerImageStrip</name>
    <message>
        <source>Click to preview%1</source>
        <translation>点击预览%1</translation>
    </message>
    <message>
        <source> / edit</source>
        <translation>/编辑</translation>
    </message>
    <message>
        <source>Remove this screenshot</source>
        <translation>移除此截图</translation>
    </message>
</context>
<context>
    <name>ChartFramePathInline</name>
    <message>
        <source>[Referenced project frames]
</source>
        <translation>[引用的工程帧]
</translation>
    </message>
</context>
<context>
    <name>ChartImageEditView</name>
    <message>
        <source>Add text</source>
        <translation>添加文字</translation>
    </message>
    <message>
        <source>Annotation:</source>
        <translation>标注：</translation>
    </message>
</context>
<context>
    <name>ChartRichRenderer</name>
    <message>
        <source>not a JSON object</source>
        <translation>不是 JSON 对象</translation>
    </message>
    <message>
        <source>internal error: null output</source>
        <translation>内部错误：输出为空</translation>
    </message>
    <message>
        <source>Invalid JSON: %1</source>
        <translation>无效的 JSON：%1</translation>
    </message>
    <message>
        <source>Unsupported or missing version (expected 1).</source>
        <translation>版本不受支持或缺失（应为 1）。</translation>
    </message>
    <message>
        <source>Field "type" must be "call_graph" or "state_machine".</source>
        <translation>字段 "type" 必须为 "call_graph" 或 "state_machine"。</translation>
    </message>
    <message>
        <source>Field "nodes" must be a non-empty array.</source>
        <translation>字段 "nodes" 必须是非空数组。</translation>
    </message>
    <message>
        <source>Too many nodes (max %1).</source>
        <translation>节点过多（最多 %1 个）。</translation>
    </message>
    <message>
        <source>Each node must be a JSON object.</source>
        <translation>每个节点都必须是 JSON 对象。</translation>
    </message>
    <message>
        <source>Field "edges" must be an array.</source>
        <translation>字段 "edges" 必须是数组。</translation>
    </message>
    <message>
        <source>Too many edges (max %1).</source>
        <translation>连线过多（最多 %1 条）。</translation>
    </message>
    <message>
        <source>Open link</source>
        <translation>打开链接</translation>
    </message>
    <message>
        <source>The linked file does not exist:
%1</source>
        <translation>链接的文件不存在：
%1</translation>
    </message>
    <message>
        <source>This link points outside the project, the chat's attachments and the manual, so it was not opened:
%1</source>
        <translation>此链接指向工程、对话附件和手册之外的位置，因此未打开：
%1</translation>
    </message>
    <message>
        <source>Open this address in your browser?
%1</source>
        <translation>要在浏览器中打开此地址吗？
%1</translation>
    </message>
    <message>
        <source>Unable to open this manual topic. The referenced section was not found.</source>
        <translation>无法打开此手册主题。未找到所引用的章节。</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Mapping Address</source>
        <translation>映射地址</translation>
    </message>
    <message>
        <source>MB TCP Master</source>
        <translation>MB TCP Master</translation>
    </message>
    <message>
        <source>MB COM Master</source>
        <translation>MB COM Master</translation>
    </message>
    <message>
        <source>%1 row %2, %3</source>
        <translation>%1 第 %2 行，%3</translation>
    </message>
    <message>
        <source>the address is already bound to other address (%1)</source>
        <translation>该地址已被绑定到其他地址（%1）</translation>
    </message>
    <message>
        <source>the address is already bound (%1)</source>
        <translation>该地址已被绑定（%1）</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%2 的 %1</translation>
    </message>
    <message>
        <source>not a JSON object</source>
        <translation>不是 JSON 对象</translation>
    </message>
    <message>
        <source>internal error: null output</source>
        <translation>内部错误：输出为空</translation>
    </message>
    <message>
        <source>Invalid JSON: %1</source>
        <translation>无效的 JSON：%1</translation>
    </message>
    <message>
        <source>Unsupported or missing version (expected 1).</source>
        <translation>版本不受支持或缺失（应为 1）。</translation>
    </message>
    <message>
        <source>Field "type" must be "call_graph" or "state_machine".</source>
        <translation>字段 "type" 必须为 "call_graph" 或 "state_machine"。</translation>
    </message>
    <message>
        <source>Field "nodes" must be a non-empty array.</source>
        <translation>字段 "nodes" 必须是非空数组。</translation>
    </message>
    <message>
        <source>Too many nodes (max %1).</source>
        <translation>节点过多（最多 %1 个）。</translation>
    </message>
    <message>
        <source>Each node must be a JSON object.</source>
        <translation>每个节点都必须是 JSON 对象。</translation>
    </message>
    <message>
        <source>Field "edges" must be an array.</source>
        <translation>字段 "edges" 必须是数组。</translation>
    </message>
    <message>
        <source>Too many edges (max %1).</source>
        <translation>连线过多（最多 %1 条）。</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>Unable to load this image. It may have been deleted.</source>
        <translation>无法加载此图片，它可能已被删除。</translation>
    </message>
    <message>
        <source>Invalid corvid-flow JSON.</source>
        <translation>无效的 corvid-flow JSON。</translation>
    </message>
    <message>
        <source>Malformed ```corvid-flow fence: put JSON between ```corvid-flow and ```.</source>
        <translation>```corvid-flow 代码块格式错误：请把 JSON 放在 ```corvid-flow 和 ``` 之间。</translation>
    </message>
    <message>
        <source>Remove this reference</source>
        <translation>移除此引用</translation>
    </message>
    <message>
        <source>[Missing image: %1]</source>
        <translation>[缺少图片：%1]</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>path [%1] type [%2]</source>
        <translation>路径 [%1] 类型 [%2]</translation>
    </message>
    <message>
        <source>(top) type [%1]</source>
        <translation>（顶层）类型 [%1]</translation>
    </message>
    <message>
        <source>Row %1: nested member must not fill PLC address column.</source>
        <translation>第 %1 行：嵌套成员不能填写 PLC 地址列。</translation>
    </message>
    <message>
        <source>Top variable at row %1: missing %2 (expected %3, got %4).</source>
        <translation>第 %1 行的顶层变量：缺少 %2（应为 %3，实际为 %4）。</translation>
    </message>
    <message>
        <source>Top variable at row %1: unexpected %2 (expected %3, got %4).</source>
        <translation>第 %1 行的顶层变量：多出 %2（应为 %3，实际为 %4）。</translation>
    </message>
    <message>
        <source>Row %1: address %2 cannot hold the type %3.</source>
        <translation>第 %1 行：地址 %2 不能存放类型 %3。</translation>
    </message>
    <message>
        <source>Row %1: initial value %2 is not valid for %3: %4</source>
        <translation>第 %1 行：初始值 %2 对 %3 无效: %4</translation>
    </message>
    <message>
        <source>Row %1: variable name is required in Function block FB section.</source>
        <translation>第 %1 行：功能块 FB 段中必须填写变量名。</translation>
    </message>
    <message>
        <source>Row %1: not under any filter section.</source>
        <translation>第 %1 行：不在任何筛选段下。</translation>
    </message>
    <message>
        <source>Row %1: the variable name %2 is already used at row %3.</source>
        <translation>第 %1 行：变量名 %2 已在第 %3 行使用。</translation>
    </message>
    <message>
        <source>Row %1: unrecognized tree depth %2.</source>
        <translation>第 %1 行：无法识别的树深度 %2。</translation>
    </message>
    <message>
        <source>Row %1: nested row without preceding top-level variable.</source>
        <translation>第 %1 行：嵌套行之前没有顶层变量。</translation>
    </message>
    <message>
        <source>Excel filter sections (%1) do not match current table (%2).</source>
        <translation>Excel 筛选段 (%1) 与当前表 (%2) 不符。</translation>
    </message>
    <message>
        <source>Filter section at position %1 mismatch: Excel [%2], table [%3].</source>
        <translation>位置 %1 的筛选段不符：Excel [%2]，表 [%3]。</translation>
    </message>
    <message>
        <source>Filter section name at position %1 mismatch: Excel [%2], table [%3].</source>
        <translation>位置 %1 的筛选段名称不符：Excel [%2]，表 [%3]。</translation>
    </message>
    <message>
        <source>Invalid allocation request</source>
        <translation>无效的分配请求</translation>
    </message>
    <message>
        <source>Unsupported register region for auto-allocation</source>
        <translation>该寄存器区不支持自动分配</translation>
    </message>
    <message>
        <source>No free %1 register range below hardware map start</source>
        <translation>硬件映射起始地址以下没有空闲的 %1 寄存器范围</translation>
    </message>
    <message>
        <source>No free %1 register block for span %2</source>
        <translation>没有可容纳 %2 的空闲 %1 寄存器块</translation>
    </message>
    <message>
        <source>PLC project is null</source>
        <translation>PLC 项目为空</translation>
    </message>
    <message>
        <source>Invalid variable type for address allocation</source>
        <translation>变量类型无效，无法分配地址</translation>
    </message>
    <message>
        <source>Failed to assign auto-allocated address for variable &apos;%1&apos;</source>
        <translation>无法为变量“%1”分配自动地址</translation>
    </message>
    <message>
        <source>Variable &apos;%1&apos; has no address; omit AT to request auto-allocation</source>
        <translation>变量“%1”没有地址；省略 AT 可请求自动分配</translation>
    </message>
    <message>
        <source>Batch edit</source>
        <translation>批量编辑</translation>
    </message>
    <message>
        <source>Select Function Block</source>
        <translation>选择功能块</translation>
    </message>
    <message>
        <source>Insert Network</source>
        <translation>插入网络</translation>
    </message>
    <message>
        <source>Delete Network</source>
        <translation>删除网络</translation>
    </message>
    <message>
        <source>Replace Network</source>
        <translation>替换网络</translation>
    </message>
    <message>
        <source>Paste Networks</source>
        <translation>粘贴网络</translation>
    </message>
    <message>
        <source>Import Networks</source>
        <translation>导入网络</translation>
    </message>
    <message>
        <source>Advance in-step sub-plan</source>
        <translation>推进步骤内子计划</translation>
    </message>
    <message>
        <source>Advance plan step</source>
        <translation>推进计划步骤</translation>
    </message>
    <message>
        <source>Allocate needs pluginId, instanceId, bindingKey</source>
        <translation>Allocate 需要 pluginId、instanceId、bindingKey</translation>
    </message>
    <message>
        <source>Ask user</source>
        <translation>询问用户</translation>
    </message>
    <message>
        <source>B address out of range</source>
        <translation>B 地址超出范围</translation>
    </message>
    <message>
        <source>B allocation start is beyond B range</source>
        <translation>B 分配起始地址超出 B 区范围</translation>
    </message>
    <message>
        <source>B region has no continuous words</source>
        <translation>B 区没有连续的字</translation>
    </message>
    <message>
        <source>Backward</source>
        <translation>反向</translation>
    </message>
    <message>
        <source>Cannot open or read Excel file:
%1</source>
        <translation>无法打开或读取 Excel 文件:
%1</translation>
    </message>
    <message>
        <source>Cannot overwrite the file. It may be open in Excel:
%1</source>
        <translation>无法覆盖该文件，它可能已在 Excel 中打开:
%1</translation>
    </message>
    <message>
        <source>Constant</source>
        <translation>常量</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>创建</translation>
    </message>
    <message>
        <source>D address out of range</source>
        <translation>D 地址超出范围</translation>
    </message>
    <message>
        <source>D allocation start is beyond D range</source>
        <translation>D 分配起始地址超出 D 区范围</translation>
    </message>
    <message>
        <source>D region has no continuous words</source>
        <translation>D 区没有连续的字</translation>
    </message>
    <message>
        <source>D region is invalid</source>
        <translation>D 区无效</translation>
    </message>
    <message>
        <source>Declare in-step sub-plan</source>
        <translation>声明步骤内子计划</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>EIP EDS catalog</source>
        <translation>EIP EDS 目录</translation>
    </message>
    <message>
        <source>Each non-reused sub-step requires comment (1–3 sentences: what this FB owns / does not). Missing for target=%1</source>
        <translation>每个非复用的子步骤都需要 comment（1–3 句：该 FB 负责什么、不负责什么）。缺少的 target=%1</translation>
    </message>
    <message>
        <source>Excel file exported successfully:
%1</source>
        <translation>Excel 文件导出成功:
%1</translation>
    </message>
    <message>
        <source>Excel file has no data rows:
%1</source>
        <translation>Excel 文件没有数据行:
%1</translation>
    </message>
    <message>
        <source>Excel file has no worksheet:
%1</source>
        <translation>Excel 文件没有工作表:
%1</translation>
    </message>
    <message>
        <source>Excel must contain a Key column.</source>
        <translation>Excel 中必须包含 Key 列。</translation>
    </message>
    <message>
        <source>Excel must contain an Id column.</source>
        <translation>Excel 中必须包含 Id 列。</translation>
    </message>
    <message>
        <source>Excel must contain at least one language column.</source>
        <translation>Excel 中必须至少包含一个语言列。</translation>
    </message>
    <message>
        <source>Export failed</source>
        <translation>导出失败</translation>
    </message>
    <message>
        <source>Export succeeded</source>
        <translation>导出成功</translation>
    </message>
    <message>
        <source>Failed to access Excel worksheet.</source>
        <translation>访问 Excel 工作表失败。</translation>
    </message>
    <message>
        <source>Failed to create Excel worksheet.</source>
        <translation>创建 Excel 工作表失败。</translation>
    </message>
    <message>
        <source>Failed to save Excel file:
%1</source>
        <translation>保存 Excel 文件失败:
%1</translation>
    </message>
    <message>
        <source>Find tool info</source>
        <translation>查找工具信息</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>正向</translation>
    </message>
    <message>
        <source>Function block FB</source>
        <translation>功能块 FB</translation>
    </message>
    <message>
        <source>HMI catalog</source>
        <translation>HMI 目录</translation>
    </message>
    <message>
        <source>Import failed</source>
        <translation>导入失败</translation>
    </message>
    <message>
        <source>InOut</source>
        <translation>输入输出</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>输入</translation>
    </message>
    <message>
        <source>List paths / find files</source>
        <translation>列出路径/查找文件</translation>
    </message>
    <message>
        <source>Lookup block pins</source>
        <translation>查询块引脚</translation>
    </message>
    <message>
        <source>M address out of range</source>
        <translation>M 地址超出范围</translation>
    </message>
    <message>
        <source>M allocation start is beyond M range</source>
        <translation>M 分配起始地址超出 M 区范围</translation>
    </message>
    <message>
        <source>M region has no continuous bits</source>
        <translation>M 区没有连续的位</translation>
    </message>
    <message>
        <source>Modify Label</source>
        <translation>修改标签</translation>
    </message>
    <message>
        <source>No valid rows found.</source>
        <translation>未找到有效的行。</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>Position (pulse)</source>
        <translation>位置（脉冲）</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>读取</translation>
    </message>
    <message>
        <source>Read backup content</source>
        <translation>读取备份内容</translation>
    </message>
    <message>
        <source>Read diagnostics</source>
        <translation>读取诊断</translation>
    </message>
    <message>
        <source>Release needs pluginId, instanceId, bindingKey</source>
        <translation>Release 需要 pluginId、instanceId、bindingKey</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>Reopen in-step sub-plan</source>
        <translation>重新打开步骤内子计划</translation>
    </message>
    <message>
        <source>Restore project backup</source>
        <translation>恢复项目备份</translation>
    </message>
    <message>
        <source>Search project</source>
        <translation>搜索项目</translation>
    </message>
    <message>
        <source>Show Label</source>
        <translation>显示标签</translation>
    </message>
    <message>
        <source>Speed (hz)</source>
        <translation>速度（Hz）</translation>
    </message>
    <message>
        <source>Static</source>
        <translation>静态</translation>
    </message>
    <message>
        <source>Stdlib catalog</source>
        <translation>标准库目录</translation>
    </message>
    <message>
        <source>StrReplace</source>
        <translation>StrReplace</translation>
    </message>
    <message>
        <source>Sub-task</source>
        <translation>子任务</translation>
    </message>
    <message>
        <source>Temp</source>
        <translation>临时</translation>
    </message>
    <message>
        <source>Time (s)</source>
        <translation>时间（s）</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>Upsert</source>
        <translation>Upsert</translation>
    </message>
    <message>
        <source>Validate needs consumer identifier</source>
        <translation>Validate 需要使用方标识</translation>
    </message>
    <message>
        <source>Validate needs proposedAddress</source>
        <translation>Validate 需要 proposedAddress</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>写入</translation>
    </message>
    <message>
        <source>address format is invalid, such as M0, B10, D100 or D10..D11</source>
        <translation>地址格式无效，应为 M0、B10、D100 或 D10..D11 这样的格式</translation>
    </message>
    <message>
        <source>declare_sub_plan_steps is handled by AgentLoop: the queue is persisted to the current step; comment is injected into the current sub-step prompt and filled into Write.</source>
        <translation>declare_sub_plan_steps 由 AgentLoop 处理：队列保存到当前步骤；comment 注入当前子步骤的提示词并填入 Write。</translation>
    </message>
    <message>
        <source>declare_sub_plan_steps requires a non-empty steps array. Do Discover first, then declare the sub-step queue for this step.</source>
        <translation>declare_sub_plan_steps 需要非空的 steps 数组。请先执行 Discover，再为本步骤声明子步骤队列。</translation>
    </message>
    <message>
        <source>hardware I/O map region has no continuous address</source>
        <translation>硬件 I/O 映射区没有连续的地址</translation>
    </message>
    <message>
        <source>hardware address out of range: %1 takes %2, the PLC has %3..%4</source>
        <translation>硬件地址超出范围：%1 占用 %2，PLC 的范围为 %3..%4</translation>
    </message>
    <message>
        <source>hardware allocate needs bindingKey</source>
        <translation>硬件分配需要 bindingKey</translation>
    </message>
    <message>
        <source>hardware bind needs bindingKey</source>
        <translation>硬件绑定需要 bindingKey</translation>
    </message>
    <message>
        <source>internal error: no project object</source>
        <translation>内部错误：没有项目对象</translation>
    </message>
    <message>
        <source>invalid allocation width</source>
        <translation>分配宽度无效</translation>
    </message>
    <message>
        <source>invalid hardware address range</source>
        <translation>硬件地址范围无效</translation>
    </message>
    <message>
        <source>no project object</source>
        <translation>没有项目对象</translation>
    </message>
    <message>
        <source>plcType, bitWidth and region/spanUnits are empty</source>
        <translation>plcType、bitWidth 和 region/spanUnits 为空</translation>
    </message>
    <message>
        <source>the address is already bound</source>
        <translation>该地址已被绑定</translation>
    </message>
    <message>
        <source>the address is already bound to other address</source>
        <translation>该地址已绑定到其他地址</translation>
    </message>
    <message>
        <source>the address region does not match the data type required for M/B/D</source>
        <translation>地址区域与 M/B/D 所需的数据类型不匹配</translation>
    </message>
    <message>
        <source>the address span does not match the length required for the type</source>
        <translation>地址跨度与该类型所需的长度不匹配</translation>
    </message>
    <message>
        <source>the binding is not found</source>
        <translation>未找到该绑定</translation>
    </message>
    <message>
        <source>unknown region</source>
        <translation>未知区域</translation>
    </message>
    <message>
        <source>unsupported PLC type: %1</source>
        <translation>不支持的 PLC 类型：%1</translation>
    </message>
    <message>
        <source>unsupported operation</source>
        <translation>不支持的操作</translation>
    </message>
    <message>
        <source>unsupported protocolVersion</source>
        <translation>不支持的 protocolVersion</translation>
    </message>
    <message>
        <source> %1 row:%2 col:%3</source>
        <translation> %1 行:%2 列:%3</translation>
    </message>
</context>
<context>
    <name>ChartSessionBackup</name>
    <message>
        <source>the project was saved, but its backup archive could not be written</source>
        <translation>项目已保存，但其备份归档无法写入</translation>
    </message>
    <message>
        <source>the project could not be saved and archived: %1</source>
        <translation>项目无法保存和归档：%1</translation>
    </message>
    <message>
        <source>no backup id for the turn</source>
        <translation>该回合没有备份 id</translation>
    </message>
    <message>
        <source>no project is open</source>
        <translation>没有打开的工程</translation>
    </message>
    <message>
        <source>the session folder could not be created</source>
        <translation>无法创建会话文件夹</translation>
    </message>
    <message>
        <source>the project could not be saved and archived</source>
        <translation>无法保存并归档工程</translation>
    </message>
    <message>
        <source>Detected that the current project is not the same as the backed-up project.
Continue restoring anyway?</source>
        <translation>检测到当前工程与备份的工程不是同一个。
仍要继续恢复吗？</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>恢复</translation>
    </message>
    <message>
        <source>The AI assistant asks to restore the whole project to the backup taken before %1.
All changes made to the project since then are discarded.
Restore the project?</source>
        <translation>AI 助手请求将整个工程恢复到 %1 之前的备份。
此后对工程所做的所有更改都将被丢弃。
要恢复工程吗？</translation>
    </message>
</context>
<context>
    <name>ChartSessionChat</name>
    <message>
        <source>These chats take %1 on disk. Deleting a chat (×) frees its project backups, and its revert points go with them.</source>
        <translation>这些对话占用磁盘 %1。删除对话（×）会释放其项目备份，其还原点也随之删除。</translation>
    </message>
    <message>
        <source>Delete the chat “%1” with its project backups?
Its revert points go with it: the project can no longer be taken back to any of its turns.</source>
        <translation>删除对话“%1”及其项目备份？
其还原点也将一并删除：项目将无法再恢复到其中任何一轮。</translation>
    </message>
    <message>
        <source>Delete Chat</source>
        <translation>删除对话</translation>
    </message>
    <message>
        <source>These chats take %1 on disk. Deleting a chat (×) frees its project backups.</source>
        <translation>这些对话在磁盘上占用 %1。删除对话（×）会释放其项目备份。</translation>
    </message>
    <message>
        <source>%1
%2 of history and project backups</source>
        <translation>%1
历史记录和项目备份共 %2</translation>
    </message>
    <message>
        <source>+ New chat</source>
        <translation>+ 新建对话</translation>
    </message>
    <message>
        <source>New chat</source>
        <translation>新建对话</translation>
    </message>
</context>
<context>
    <name>ChartStreamTranscript</name>
    <message>
        <source>Audit</source>
        <translation>审核</translation>
    </message>
    <message>
        <source>Plan</source>
        <translation>计划</translation>
    </message>
    <message>
        <source>allow %1</source>
        <translation>允许 %1</translation>
    </message>
    <message>
        <source>Think  %1</source>
        <translation>思考  %1</translation>
    </message>
    <message>
        <source>This turn: %1 tokens · Total: %2 tokens · %3</source>
        <translation>本轮：%1 tokens · 累计：%2 tokens · %3</translation>
    </message>
</context>
<context>
    <name>ChartToolTestInput</name>
    <message>
        <source>Input is empty.</source>
        <translation>输入为空。</translation>
    </message>
    <message>
        <source>Format: tool name followed by JSON, e.g. Read {"path":"PLC0/Main"}</source>
        <translation>格式：工具名后跟 JSON，例如 Read {"path":"PLC0/Main"}</translation>
    </message>
    <message>
        <source>Tool name is missing.</source>
        <translation>缺少工具名。</translation>
    </message>
    <message>
        <source>the arguments are not an object</source>
        <translation>参数不是对象</translation>
    </message>
    <message>
        <source>Invalid JSON arguments: %1</source>
        <translation>无效的 JSON 参数：%1</translation>
    </message>
</context>
<context>
    <name>FlowChartCardWidget</name>
    <message>
        <source>Flow chart</source>
        <translation>流程图</translation>
    </message>
    <message>
        <source>State machine</source>
        <translation>状态机</translation>
    </message>
    <message>
        <source>Call graph</source>
        <translation>调用图</translation>
    </message>
</context>
<context>
    <name>HmiSimulatePickWidget</name>
    <message>
        <source>HMI simulation</source>
        <translation>HMI 仿真</translation>
    </message>
    <message>
        <source>Target HMI: %1</source>
        <translation>目标 HMI：%1</translation>
    </message>
    <message>
        <source>Start HMI simulation</source>
        <translation>启动 HMI 仿真</translation>
    </message>
    <message>
        <source>Keep current</source>
        <translation>保持当前状态</translation>
    </message>
</context>
<context>
    <name>HmiValidationFixWidget</name>
    <message>
        <source>Simulation did not start</source>
        <translation>仿真未启动</translation>
    </message>
    <message>
        <source>Do you want to modify the current project?</source>
        <translation>是否修改当前工程？</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>修改</translation>
    </message>
    <message>
        <source>Keep as is</source>
        <translation>保持不变</translation>
    </message>
</context>
<context>
    <name>LocalHelpLauncher</name>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Failed to open help documentation:
%1</source>
        <translation>无法打开帮助文档:
%1</translation>
    </message>
    <message>
        <source>(empty path)</source>
        <translation>（路径为空）</translation>
    </message>
    <message>
        <source>Unable to locate this topic in the help documentation.</source>
        <translation>无法在帮助文档中找到该主题。</translation>
    </message>
</context>
<context>
    <name>PlanCardWidget</name>
    <message>
        <source>Execution plan (confirm to run step by step)</source>
        <translation>执行计划（确认后逐步执行）</translation>
    </message>
    <message>
        <source>Skipping may prevent correct address assignment for IO variables</source>
        <translation>跳过可能导致 IO 变量无法正确分配地址</translation>
    </message>
    <message>
        <source>Skipping may leave program steps without a variable list</source>
        <translation>跳过可能导致程序步骤缺少变量表</translation>
    </message>
    <message>
        <source>Skipping will not generate/modify the corresponding program logic</source>
        <translation>跳过将不会生成/修改相应的程序逻辑</translation>
    </message>
    <message>
        <source>Skipping will not run full-project compile verification</source>
        <translation>跳过将不会执行全工程编译校验</translation>
    </message>
    <message>
        <source>Uncheck steps to skip them; enter revision notes then click "Revise plan", or click "Start" / "Cancel".</source>
        <translation>取消勾选即可跳过相应步骤；填写修改意见后点击“修改计划”，或点击“开始”/“取消”。</translation>
    </message>
    <message>
        <source>Revision notes (optional)</source>
        <translation>修改意见（可选）</translation>
    </message>
    <message>
        <source>e.g. Step 3 should write Main first; do not create enum types alone; merge steps 2 and 4…</source>
        <translation>例如：第 3 步应先写 Main；不要单独创建枚举类型；合并第 2 步和第 4 步…</translation>
    </message>
    <message>
        <source>Revise plan</source>
        <translation>修改计划</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>PlcTargetPickWidget</name>
    <message>
        <source>No HMI device in this project</source>
        <translation>本工程没有 HMI 设备</translation>
    </message>
    <message>
        <source>Select target HMI</source>
        <translation>选择目标 HMI</translation>
    </message>
    <message>
        <source>No PLC in this project</source>
        <translation>本工程没有 PLC</translation>
    </message>
    <message>
        <source>Select target PLC</source>
        <translation>选择目标 PLC</translation>
    </message>
    <message>
        <source>%1 (mentioned — please confirm)</source>
        <translation>%1（已提及——请确认）</translation>
    </message>
    <message>
        <source>Create HMI</source>
        <translation>创建 HMI</translation>
    </message>
    <message>
        <source>Create PLC</source>
        <translation>创建 PLC</translation>
    </message>
</context>
<context>
    <name>QCoreApplication</name>
    <message>
        <source>Unable to open this manual topic. The referenced section was not found.</source>
        <translation>无法打开此手册主题。未找到所引用的章节。</translation>
    </message>
</context>
<context>
    <name>RequirementReviewOfferWidget</name>
    <message>
        <source>Requirement coverage</source>
        <translation>需求覆盖</translation>
    </message>
    <message>
        <source>Review coverage</source>
        <translation>检查覆盖情况</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>暂不</translation>
    </message>
</context>
<context>
    <name>RuntimeConnectPickWidget</name>
    <message>
        <source>Runtime connection</source>
        <translation>运行连接</translation>
    </message>
    <message>
        <source>Target PLC: %1</source>
        <translation>目标 PLC：%1</translation>
    </message>
    <message>
        <source>Start simulation</source>
        <translation>启动仿真</translation>
    </message>
    <message>
        <source>Connect online</source>
        <translation>在线连接</translation>
    </message>
    <message>
        <source>Stop simulation</source>
        <translation>停止仿真</translation>
    </message>
    <message>
        <source>Go offline</source>
        <translation>离线</translation>
    </message>
    <message>
        <source>Keep current</source>
        <translation>保持当前状态</translation>
    </message>
</context>
<context>
    <name>LLMChart</name>
    <message>
        <source>API Key or URL is empty</source>
        <translation>API 密钥或 URL 为空</translation>
    </message>
    <message>
        <source>messages is null</source>
        <translation>消息为空</translation>
    </message>
    <message>
        <source>Request Timed Out (%1s)</source>
        <translation>请求超时（%1 秒）</translation>
    </message>
    <message>
        <source>Request cancelled</source>
        <translation>请求已取消</translation>
    </message>
    <message>
        <source>JSON parse error</source>
        <translation>JSON 解析错误</translation>
    </message>
    <message>
        <source>Unparseable stream response</source>
        <translation>无法解析的流式响应</translation>
    </message>
    <message>
        <source>Empty stream response</source>
        <translation>流式响应为空</translation>
    </message>
    <message>
        <source>Account token quota is exhausted. Please top up or switch API key.</source>
        <translation>账户令牌额度已用尽。请充值或更换 API 密钥。</translation>
    </message>
    <message>
        <source>HTTP error %1: %2</source>
        <translation>HTTP 错误 %1：%2</translation>
    </message>
    <message>
        <source>HTTP error %1</source>
        <translation>HTTP 错误 %1</translation>
    </message>
    <message>
        <source>The model service sent an error in the reply stream</source>
        <translation>模型服务在回复流中发送了错误</translation>
    </message>
    <message>
        <source>The model service sent an error in the reply stream: %1</source>
        <translation>模型服务在回复流中发送了错误：%1</translation>
    </message>
    <message>
        <source>Reply cut off in the %1 call (%2)</source>
        <translation>回复在 %1 调用中被截断（%2）</translation>
    </message>
    <message>
        <source>Reply cut off after %1 characters of text (%2)</source>
        <translation>回复在 %1 个字符后被截断（%2）</translation>
    </message>
    <message>
        <source>Reply cut off (%1)</source>
        <translation>回复被截断（%1）</translation>
    </message>
    <message>
        <source>the stream ended before its end mark</source>
        <translation>流在结束标记之前结束</translation>
    </message>
    <message>
        <source>Malformed event in the reply stream: %1</source>
        <translation>回复流中的事件格式错误：%1</translation>
    </message>
    <message>
        <source>Reply too large: one line of the stream passed %1 MB</source>
        <translation>回复过大：流中的一行超过了 %1 MB</translation>
    </message>
    <message>
        <source>Reply too large: the reply passed %1 characters</source>
        <translation>回复过大：回复超过了 %1 个字符</translation>
    </message>
    <message>
        <source>Reply too large: the answer passed %1 MB</source>
        <translation>回复过大：应答超过了 %1 MB</translation>
    </message>
    <message>
        <source>Waiting for the model's first byte (at most %1 s)…</source>
        <translation>正在等待模型的第一个字节（最多 %1 秒）…</translation>
    </message>
    <message>
        <source>Receiving the reply (it ends after %1 s without data)…</source>
        <translation>正在接收回复（%1 秒无数据即结束）…</translation>
    </message>
    <message>
        <source>Receiving the reply…</source>
        <translation>正在接收回复…</translation>
    </message>
    <message>
        <source>No reply from the model within %1 s</source>
        <translation>模型在 %1 秒内没有回复</translation>
    </message>
    <message>
        <source>The model sent nothing for %1 s</source>
        <translation>模型已有 %1 秒未发送任何数据</translation>
    </message>
    <message>
        <source>LLM returned no choices.</source>
        <translation>LLM 未返回任何结果。</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>No cloud platform is configured for this installation, so there is no account to sign in to.

The assistant uses the models of your own: open Settings in the account menu, add a model (API base URL, model ID and API key) and make it the active model.</source>
        <translation>本安装未配置云平台，因此没有可登录的账户。

助手使用您自己的模型：请在账户菜单中打开设置，添加一个模型（API 基础 URL、模型 ID 和 API 密钥），并将其设为当前模型。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Failed to start local login channel. Please retry.</source>
        <translation>启动本地登录通道失败，请重试。</translation>
    </message>
    <message>
        <source>Loading authorization page…</source>
        <translation>正在加载授权页面…</translation>
    </message>
    <message>
        <source>Login Authorization</source>
        <translation>登录授权</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Please select the Key to use:</source>
        <translation>请选择要使用的密钥：</translation>
    </message>
    <message>
        <source>Select Identity</source>
        <translation>选择身份</translation>
    </message>
    <message>
        <source>User</source>
        <translation>用户</translation>
    </message>
</context>
<context>
    <name>AiAgentSettingsDialog</name>
    <message>
        <source>A project&apos;s rules are used only once you accepted them for that project in the chat; a changed rule file needs a new acceptance.</source>
        <translation>项目的规则只有在您于对话中为该项目接受后才会使用；规则文件有更改时需要重新接受。</translation>
    </message>
    <message>
        <source>they were stored on another machine or under another key file</source>
        <translation>它们是在另一台机器上或在另一个密钥文件下保存的</translation>
    </message>
    <message>
        <source>The stored API keys of %1 cannot be read here (%2). Enter them again.</source>
        <translation>无法在此读取 %1 已保存的 API 密钥（%2）。请重新输入。</translation>
    </message>
    <message>
        <source>The stored key cannot be read: enter it again</source>
        <translation>无法读取已保存的密钥：请重新输入</translation>
    </message>
    <message>
        <source>The API key of &quot;%1&quot; was not stored: %2.</source>
        <translation>未保存“%1”的 API 密钥：%2。</translation>
    </message>
    <message>
        <source>The manifest names nothing this IDE can start or call.</source>
        <translation>该清单未指定本 IDE 可以启动或调用的内容。</translation>
    </message>
    <message>
        <source>Whenever the assistant calls one of its tools, the IDE runs or calls:

%1</source>
        <translation>每当助手调用其中的工具时，IDE 将运行或调用：

%1</translation>
    </message>
    <message>
        <source>Approve the MCP plug-in &quot;%1&quot; of %2?

%3

SHA-256 of the manifest: %4

A change to the manifest needs a new approval.</source>
        <translation>批准 %2 中的 MCP 插件“%1”？

%3

清单的 SHA-256：%4

清单如有更改，需要重新批准。</translation>
    </message>
    <message>
        <source>Approve MCP plug-in</source>
        <translation>批准 MCP 插件</translation>
    </message>
    <message>
        <source>Plugin call time-out</source>
        <translation>插件调用超时</translation>
    </message>
    <message>
        <source> s</source>
        <translation> 秒</translation>
    </message>
    <message>
        <source>No cloud platform is configured for this installation, so its models cannot be used. Add a model of your own.</source>
        <translation>本安装未配置云平台，因此无法使用其模型。请添加您自己的模型。</translation>
    </message>
    <message>
        <source>(unnamed)</source>
        <translation>（未命名）</translation>
    </message>
    <message>
        <source>AI Chart Folder</source>
        <translation>AI 对话文件夹</translation>
    </message>
    <message>
        <source>AI Settings</source>
        <translation>AI 设置</translation>
    </message>
    <message>
        <source>AI chart / session data root (login, history)</source>
        <translation>AI 对话 / 会话数据根目录（登录、历史记录）</translation>
    </message>
    <message>
        <source>API Key</source>
        <translation>API 密钥</translation>
    </message>
    <message>
        <source>API base URL</source>
        <translation>API 基础 URL</translation>
    </message>
    <message>
        <source>Active model</source>
        <translation>当前模型</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Agent</source>
        <translation>智能体</translation>
    </message>
    <message>
        <source>Approve</source>
        <translation>批准</translation>
    </message>
    <message>
        <source>Approved</source>
        <translation>已批准</translation>
    </message>
    <message>
        <source>Auto-mount project .corvid/rules / .cursor/rules</source>
        <translation>自动挂载工程的 .corvid/rules / .cursor/rules</translation>
    </message>
    <message>
        <source>Browse…</source>
        <translation>浏览…</translation>
    </message>
    <message>
        <source>Built-in platform models cannot be removed.</source>
        <translation>内置的平台模型不能移除。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Changed since approval</source>
        <translation>批准后已更改</translation>
    </message>
    <message>
        <source>Chat and Agent use this model endpoint</source>
        <translation>对话与智能体使用此模型端点</translation>
    </message>
    <message>
        <source>Configured models</source>
        <translation>已配置的模型</translation>
    </message>
    <message>
        <source>Connected (HTTP %1)</source>
        <translation>已连接（HTTP %1）</translation>
    </message>
    <message>
        <source>Connection failed (HTTP %1): %2</source>
        <translation>连接失败（HTTP %1）：%2</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>内容</translation>
    </message>
    <message>
        <source>Cost dashboard</source>
        <translation>费用看板</translation>
    </message>
    <message>
        <source>Custom Rules are appended to the system prompt to constrain Agent behavior (similar to Cursor Rules).</source>
        <translation>自定义规则会附加到系统提示词中，用于约束智能体的行为（类似 Cursor Rules）。</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>数据</translation>
    </message>
    <message>
        <source>DeepSeek</source>
        <translation>DeepSeek</translation>
    </message>
    <message>
        <source>DeepSeek preset</source>
        <translation>DeepSeek 预设</translation>
    </message>
    <message>
        <source>Display name</source>
        <translation>显示名称</translation>
    </message>
    <message>
        <source>Enable MCP external tool plugins (HTTP JSON-RPC)</source>
        <translation>启用 MCP 外部工具插件（HTTP JSON-RPC）</translation>
    </message>
    <message>
        <source>Lifetime total_tokens=%1 | requests=%2</source>
        <translation>累计 total_tokens=%1 | requests=%2</translation>
    </message>
    <message>
        <source>Load Skills on demand by intent (not full text in system)</source>
        <translation>按意图按需加载技能（不把全文放入系统提示词）</translation>
    </message>
    <message>
        <source>Load only trusted MCP plugins</source>
        <translation>仅加载受信任的 MCP 插件</translation>
    </message>
    <message>
        <source>MCP manifests</source>
        <translation>MCP 清单</translation>
    </message>
    <message>
        <source>Manifest</source>
        <translation>清单</translation>
    </message>
    <message>
        <source>Model ID</source>
        <translation>模型 ID</translation>
    </message>
    <message>
        <source>Model details</source>
        <translation>模型详情</translation>
    </message>
    <message>
        <source>Models</source>
        <translation>模型</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>New Skill</source>
        <translation>新建技能</translation>
    </message>
    <message>
        <source>New model</source>
        <translation>新建模型</translation>
    </message>
    <message>
        <source>Not approved</source>
        <translation>未批准</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Planning requests of this model go to the cloud platform with your account.</source>
        <translation>此模型的规划请求将通过您的账户发送到云平台。</translation>
    </message>
    <message>
        <source>Platform models require login before testing.</source>
        <translation>平台模型需要先登录才能测试。</translation>
    </message>
    <message>
        <source>Please fill in API base URL, Model ID, and API Key.</source>
        <translation>请填写 API 基础 URL、模型 ID 和 API 密钥。</translation>
    </message>
    <message>
        <source>Plugin</source>
        <translation>插件</translation>
    </message>
    <message>
        <source>Plugin directory</source>
        <translation>插件目录</translation>
    </message>
    <message>
        <source>Project changes &amp; plugins</source>
        <translation>工程更改与插件</translation>
    </message>
    <message>
        <source>Qwen</source>
        <translation>通义千问</translation>
    </message>
    <message>
        <source>Qwen preset</source>
        <translation>通义千问预设</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <source>Revoke approval</source>
        <translation>撤销批准</translation>
    </message>
    <message>
        <source>Rules</source>
        <translation>规则</translation>
    </message>
    <message>
        <source>Select AI Chart Folder</source>
        <translation>选择 AI 对话文件夹</translation>
    </message>
    <message>
        <source>Semantic audit (slower, more reliable)</source>
        <translation>语义审核（较慢，更可靠）</translation>
    </message>
    <message>
        <source>Skill description or steps…</source>
        <translation>技能描述或步骤…</translation>
    </message>
    <message>
        <source>Skill details</source>
        <translation>技能详情</translation>
    </message>
    <message>
        <source>Skills</source>
        <translation>技能</translation>
    </message>
    <message>
        <source>State</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Stored in global settings. Changing path does not move existing files.</source>
        <translation>保存在全局设置中。更改路径不会移动已有的文件。</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>温度</translation>
    </message>
    <message>
        <source>Temperature/Top P apply in non-thinking mode; DeepSeek thinking mode ignores them. Skills without execution_tier default to normal (large model); only easy/hard need explicit tags.</source>
        <translation>温度/Top P 仅在非思考模式下生效；DeepSeek 思考模式会忽略它们。未设置 execution_tier 的技能默认为 normal（大模型）；只有 easy/hard 需要显式标注。</translation>
    </message>
    <message>
        <source>Test cancelled or timed out.</source>
        <translation>测试已取消或超时。</translation>
    </message>
    <message>
        <source>Test connection</source>
        <translation>测试连接</translation>
    </message>
    <message>
        <source>Testing…</source>
        <translation>正在测试…</translation>
    </message>
    <message>
        <source>The AI settings could not be saved to %1.</source>
        <translation>无法将 AI 设置保存到 %1。</translation>
    </message>
    <message>
        <source>This machine has no machine id to protect the API key with, so the key of &quot;%1&quot; was not stored.</source>
        <translation>本机没有可用于保护 API 密钥的机器 ID，因此未保存“%1”的密钥。</translation>
    </message>
    <message>
        <source>The API key of &quot;%1&quot; holds a control character (a tab, a line break or another invisible character), which no API key has, so it was not stored. Enter the key again.</source>
        <translation>“%1”的 API 密钥含有控制字符（制表符、换行符或其他不可见字符），API 密钥不含这类字符，因此未保存。请重新输入密钥。</translation>
    </message>
    <message>
        <source>Token usage: loading…</source>
        <translation>令牌用量：正在加载…</translation>
    </message>
    <message>
        <source>Top P</source>
        <translation>Top P</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>Unreadable (%1)</source>
        <translation>无法读取（%1）</translation>
    </message>
    <message>
        <source>Using login API Key</source>
        <translation>使用登录账户的 API 密钥</translation>
    </message>
    <message>
        <source>When on, checks requirement match and, for HMI screens, layout (overlap, spacing, alignment, touch height) before finishing. Turning this off disables both.</source>
        <translation>开启后，在结束前检查需求是否匹配，并对 HMI 画面检查布局（重叠、间距、对齐、触摸高度）。关闭后两者均不检查。</translation>
    </message>
    <message>
        <source>e.g. Always reply in Chinese; Read before modifying…</source>
        <translation>例如：始终用中文回复；修改前先 Read…</translation>
    </message>
    <message>
        <source>Reply too large</source>
        <translation>回复过大</translation>
    </message>
</context>
<context>
    <name>McpManifest</name>
    <message>
        <source> (in %1)</source>
        <translation>（位于 %1）</translation>
    </message>
</context>
<context>
    <name>McpPluginRegistry</name>
    <message>
        <source>The plug-in call was stopped.</source>
        <translation>插件调用已停止。</translation>
    </message>
    <message>
        <source>External MCP plugin tool</source>
        <translation>外部 MCP 插件工具</translation>
    </message>
    <message>
        <source>External tool not registered</source>
        <translation>外部工具未注册</translation>
    </message>
    <message>
        <source>MCP plugins are disabled in settings</source>
        <translation>MCP 插件已在设置中禁用</translation>
    </message>
    <message>
        <source>Plugin returned empty tool result</source>
        <translation>插件返回了空的工具结果</translation>
    </message>
    <message>
        <source>Unsupported MCP transport: %1</source>
        <translation>不支持的 MCP 传输方式：%1</translation>
    </message>
</context>
<context>
    <name>TurnExitGate</name>
    <message>
        <source>The check of the changes found errors: %1. Fix them and build the project before you download it.</source>
        <translation>对修改的检查发现错误：%1。下载前请修正这些错误并编译工程。</translation>
    </message>
    <message>
        <source>The assistant gave no answer.</source>
        <translation>助手没有给出回答。</translation>
    </message>
    <message>
        <source>The change you declined was not proposed again.</source>
        <translation>您拒绝的修改没有再次提出。</translation>
    </message>
    <message>
        <source>The changes were not checked by a build of the project. Build the project before you download it.</source>
        <translation>这些修改未经工程编译检查。下载前请先编译工程。</translation>
    </message>
    <message>
        <source>The interface of %1 changed and these callers were not updated: %2.</source>
        <translation>%1 的接口已更改，以下调用处未更新：%2。</translation>
    </message>
    <message>
        <source>After the rename of %1 these ST callers may still use the old name: %2.</source>
        <translation>%1 重命名后，以下 ST 调用处可能仍使用旧名称：%2。</translation>
    </message>
    <message>
        <source>Nothing in the project was changed.</source>
        <translation>工程中没有任何修改。</translation>
    </message>
    <message>
        <source>A flow chart in the answer could not be read: %1.</source>
        <translation>回答中的流程图无法读取：%1。</translation>
    </message>
    <message>
        <source>(module)</source>
        <translation>（模块）</translation>
    </message>
    <message>
        <source>Engineering changes were made this turn but ReadLints(build=true) has not succeeded yet. Call ReadLints with build=true (no path) before replying with a summary — even if conversation history was compressed and Write details are no longer visible.</source>
        <translation>本轮已进行了工程修改，但 ReadLints(build=true) 尚未成功。请在回复总结之前调用 ReadLints 并传 build=true（不带 path）——即使对话历史已被压缩、Write 的细节已不可见。</translation>
    </message>
    <message>
        <source>Interface changed on %1; update pending callers before ending: %2</source>
        <translation>%1 的接口已更改；结束前请更新待处理的调用方：%2</translation>
    </message>
    <message>
        <source>Rename of %1 may leave ST callers on %2. Tell the user those files, then call ask_user asking whether to update ST callers before ending.</source>
        <translation>重命名 %1 可能使 %2 中的 ST 调用方失效。请告诉用户这些文件，然后调用 ask_user 询问结束前是否更新 ST 调用方。</translation>
    </message>
    <message>
        <source>Reply to the user in natural language before ending the turn.</source>
        <translation>结束本轮之前，请用自然语言回复用户。</translation>
    </message>
    <message>
        <source>The ```corvid-flow diagram block is invalid: %1. Fix the JSON (version:1, type call_graph|state_machine, nodes, edges) inside ```corvid-flow fences and reply again.</source>
        <translation>```corvid-flow 图块无效：%1。请修正 ```corvid-flow 围栏内的 JSON（version:1，type call_graph|state_machine，nodes，edges）后再次回复。</translation>
    </message>
    <message>
        <source>The last Write was user_denied (mutation preview declined). Acknowledge in natural language and retry with an adjusted proposal; do not end the turn yet.</source>
        <translation>上一次 Write 被 user_denied（用户拒绝了修改预览）。请用自然语言确认，并以调整后的方案重试；暂不要结束本轮。</translation>
    </message>
    <message>
        <source>The user requested a change; use write tools or explain why you cannot.</source>
        <translation>用户要求进行修改；请使用写入工具，或说明无法修改的原因。</translation>
    </message>
</context>
<context>
    <name>ProjectArchiveRestore</name>
    <message>
        <source>The backup&apos;s project file names the folder &quot;%1&quot;, which leads out of the project folder; the project is unchanged.</source>
        <translation>备份的项目文件指定了文件夹“%1”，它指向项目文件夹之外；项目未更改。</translation>
    </message>
    <message>
        <source>The backup archive is not the one this chat wrote (its MD5 differs from the one recorded when it was written); the project is unchanged.</source>
        <translation>该备份压缩包不是此对话写入的那个（其 MD5 与写入时记录的不同）；项目未更改。</translation>
    </message>
    <message>
        <source>A folder of the project that the backup does not hold could not be kept; the project is unchanged.</source>
        <translation>无法保留备份中不包含的项目文件夹；项目未更改。</translation>
    </message>
    <message>
        <source>No folder for the restore could be made beside the project; the project is unchanged.</source>
        <translation>无法在工程旁创建用于恢复的文件夹；工程未更改。</translation>
    </message>
    <message>
        <source>The backup archive could not be extracted (it is damaged or was written with another password); the project is unchanged.</source>
        <translation>无法解压备份文件（文件已损坏或使用了其他密码）；工程未更改。</translation>
    </message>
    <message>
        <source>The backup holds no readable project file; the project is unchanged.</source>
        <translation>备份中没有可读取的工程文件；工程未更改。</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>（无）</translation>
    </message>
    <message>
        <source>Backup archive was not found.</source>
        <translation>未找到备份归档。</translation>
    </message>
    <message>
        <source>Backup: %1
Current: %2</source>
        <translation>备份：%1
当前：%2</translation>
    </message>
    <message>
        <source>Project or backup path is missing.</source>
        <translation>缺少项目或备份路径。</translation>
    </message>
    <message>
        <source>The backup could not take the place of the project&apos;s files; the project is unchanged.</source>
        <translation>备份无法替换项目的文件；项目保持不变。</translation>
    </message>
    <message>
        <source>The backup&apos;s files were restored, but these parts of the open project could not be read again:
%1</source>
        <translation>备份的文件已恢复，但打开的项目中以下部分无法重新读取：
%1</translation>
    </message>
    <message>
        <source>the restored project could not be saved to its folder</source>
        <translation>恢复后的项目无法保存到其文件夹</translation>
    </message>
</context>
<context>
    <name>AddsubfunDialog</name>
    <message>
        <source>Modify function block</source>
        <translation>修改功能块</translation>
    </message>
    <message>
        <source>Create new function block</source>
        <translation>新建功能块</translation>
    </message>
    <message>
        <source>Retrun</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>路径:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名称:</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>描述:</translation>
    </message>
    <message>
        <source>Modify funtion</source>
        <translation>修改函数</translation>
    </message>
    <message>
        <source>Create new funtion</source>
        <translation>新建函数</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>No names!</source>
        <translation>没有名称！</translation>
    </message>
    <message>
        <source>Existing function names!</source>
        <translation>函数名称已存在！</translation>
    </message>
</context>
<context>
    <name>BuildDetailsKeyFilter</name>
    <message>
        <source>Build details</source>
        <translation>编译详情</translation>
    </message>
</context>
<context>
    <name>BuildDockWidget</name>
    <message>
        <source>Build info</source>
        <translation>编译信息</translation>
    </message>
</context>
<context>
    <name>ExportToLibDlg</name>
    <message>
        <source>Export Function</source>
        <translation>导出函数</translation>
    </message>
    <message>
        <source>Export File:</source>
        <translation>导出文件:</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Sub Function</source>
        <translation>子程序</translation>
    </message>
    <message>
        <source>Function Block(FB)</source>
        <translation>功能块(FB)</translation>
    </message>
    <message>
        <source>Function Block(FC)</source>
        <translation>函数(FC)</translation>
    </message>
    <message>
        <source>Interrupt</source>
        <translation>中断</translation>
    </message>
    <message>
        <source>Global Sub Function</source>
        <translation>全局子程序</translation>
    </message>
    <message>
        <source>Global Function Block(FB)</source>
        <translation>全局功能块(FB)</translation>
    </message>
    <message>
        <source>Global Function Block(FC)</source>
        <translation>全局函数(FC)</translation>
    </message>
    <message>
        <source>Global Interrupt</source>
        <translation>全局中断</translation>
    </message>
    <message>
        <source>Struct</source>
        <translation>结构体</translation>
    </message>
    <message>
        <source>Enum</source>
        <translation>枚举</translation>
    </message>
    <message>
        <source>Export file</source>
        <translation>导出文件</translation>
    </message>
    <message>
        <source>Library files (*.QvLib)</source>
        <translation>库文件 (*.QvLib)</translation>
    </message>
    <message>
        <source>Tip</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>No functional block has been selected</source>
        <translation>未选择功能块</translation>
    </message>
    <message>
        <source>Please select the library file for export</source>
        <translation>请选择要导出的库文件</translation>
    </message>
</context>
<context>
    <name>FBVarMonitorForm</name>
    <message>
        <source>Modfiy</source>
        <translation>修改</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Disable curve </source>
        <translation>禁用曲线 </translation>
    </message>
    <message>
        <source>Curve_%1</source>
        <translation>曲线_%1</translation>
    </message>
    <message>
        <source> Call environment of block: </source>
        <translation> 块的调用环境: </translation>
    </message>
</context>
<context>
    <name>FoldInputDlg</name>
    <message>
        <source>Name</source>
        <translation>名称</translation>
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
        <source>Folder name</source>
        <translation>文件夹名称</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Empty names!</source>
        <translation>名称为空！</translation>
    </message>
    <message>
        <source>Existing function names!</source>
        <translation>函数名称已存在！</translation>
    </message>
    <message>
        <source>The folder name may not contain &quot;/&quot;, &quot;\&quot;, &quot;..&quot; or start with &quot;.&quot;.</source>
        <translation>文件夹名称不能包含“/”、“\”、“..”，也不能以“.”开头。</translation>
    </message>
</context>
<context>
    <name>Global_Param</name>
    <message>
        <source>Genaral</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>St Edit</source>
        <translation>ST 编辑</translation>
    </message>
    <message>
        <source>AI Chart Folder</source>
        <translation>AI 对话文件夹</translation>
    </message>
    <message>
        <source>Prompt Update</source>
        <translation>更新提示</translation>
    </message>
    <message>
        <source>Welcome url</source>
        <translation>欢迎页地址</translation>
    </message>
    <message>
        <source>Save project before build</source>
        <translation>编译前保存项目</translation>
    </message>
    <message>
        <source>Enable automatic project backup</source>
        <translation>启用项目自动备份</translation>
    </message>
    <message>
        <source>Auto backup interval (minutes)</source>
        <translation>自动备份间隔（分钟）</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Simplified Chinese</source>
        <translation>简体中文</translation>
    </message>
    <message>
        <source>His project</source>
        <translation>历史项目</translation>
    </message>
    <message>
        <source>Show Name Remark</source>
        <translation>显示名称注释</translation>
    </message>
    <message>
        <source>Select color</source>
        <translation>选择颜色</translation>
    </message>
    <message>
        <source>Select font color</source>
        <translation>选择字体颜色</translation>
    </message>
    <message>
        <source>Select pen size</source>
        <translation>选择画笔粗细</translation>
    </message>
    <message>
        <source>Unselect color</source>
        <translation>未选中颜色</translation>
    </message>
    <message>
        <source>UnSelect pen size</source>
        <translation>未选中画笔粗细</translation>
    </message>
    <message>
        <source>Cursor color</source>
        <translation>光标颜色</translation>
    </message>
    <message>
        <source>User fun head back color</source>
        <translation>用户函数头背景色</translation>
    </message>
    <message>
        <source>User fun back color</source>
        <translation>用户函数背景色</translation>
    </message>
    <message>
        <source>Element font size</source>
        <translation>元件字体大小</translation>
    </message>
    <message>
        <source>Rect wight</source>
        <translation>矩形宽度</translation>
    </message>
    <message>
        <source>Rect hight</source>
        <translation>矩形高度</translation>
    </message>
    <message>
        <source>Middle wight</source>
        <translation>中间宽度</translation>
    </message>
    <message>
        <source>Middle hight</source>
        <translation>中间高度</translation>
    </message>
    <message>
        <source>Border wight</source>
        <translation>边框宽度</translation>
    </message>
    <message>
        <source>FB Rect hight</source>
        <translation>FB 矩形高度</translation>
    </message>
    <message>
        <source>P Line</source>
        <translation>P 线</translation>
    </message>
    <message>
        <source>LD edit max row</source>
        <translation>梯形图编辑最大行数</translation>
    </message>
    <message>
        <source>LD edit max col</source>
        <translation>梯形图编辑最大列数</translation>
    </message>
    <message>
        <source>FB max count</source>
        <translation>FB 最大数量</translation>
    </message>
    <message>
        <source>FC max count</source>
        <translation>FC 最大数量</translation>
    </message>
    <message>
        <source>FB start p</source>
        <translation>FB 起始 P</translation>
    </message>
    <message>
        <source>Editor font family</source>
        <translation>编辑器字体</translation>
    </message>
    <message>
        <source>Editor font size</source>
        <translation>编辑器字号</translation>
    </message>
    <message>
        <source>Tab width (spaces)</source>
        <translation>Tab 宽度（空格）</translation>
    </message>
    <message>
        <source>Format indent size</source>
        <translation>格式化缩进大小</translation>
    </message>
    <message>
        <source>Format use tabs</source>
        <translation>格式化使用 Tab</translation>
    </message>
    <message>
        <source>Word wrap</source>
        <translation>自动换行</translation>
    </message>
    <message>
        <source>Enable pair colorization</source>
        <translation>启用括号配对着色</translation>
    </message>
    <message>
        <source>Enable syntax checking</source>
        <translation>启用语法检查</translation>
    </message>
    <message>
        <source>Syntax highlight delay (ms)</source>
        <translation>语法高亮延迟 (ms)</translation>
    </message>
    <message>
        <source>Completion delay (ms)</source>
        <translation>补全延迟 (ms)</translation>
    </message>
    <message>
        <source>Completion max visible items</source>
        <translation>补全最多显示条目</translation>
    </message>
    <message>
        <source>Variable / identifier text color</source>
        <translation>变量/标识符文字颜色</translation>
    </message>
    <message>
        <source>Syntax keyword color</source>
        <translation>语法关键字颜色</translation>
    </message>
    <message>
        <source>Syntax type color</source>
        <translation>语法类型颜色</translation>
    </message>
    <message>
        <source>Syntax literal emphasis color</source>
        <translation>语法字面量强调色</translation>
    </message>
    <message>
        <source>Syntax comment color</source>
        <translation>语法注释颜色</translation>
    </message>
    <message>
        <source>Syntax operator color</source>
        <translation>语法运算符颜色</translation>
    </message>
    <message>
        <source>Syntax function color</source>
        <translation>语法函数颜色</translation>
    </message>
    <message>
        <source>Type link foreground color</source>
        <translation>类型链接前景色</translation>
    </message>
    <message>
        <source>Search highlight background color</source>
        <translation>搜索高亮背景色</translation>
    </message>
    <message>
        <source>Search highlight foreground color</source>
        <translation>搜索高亮前景色</translation>
    </message>
    <message>
        <source>Pair bracket highlight background (dark)</source>
        <translation>括号配对高亮背景（深色）</translation>
    </message>
    <message>
        <source>Pair bracket highlight background (light)</source>
        <translation>括号配对高亮背景（浅色）</translation>
    </message>
    <message>
        <source>Pair bracket foreground (dark) %1</source>
        <translation>括号配对前景色（深色）%1</translation>
    </message>
    <message>
        <source>Pair bracket foreground (light) %1</source>
        <translation>括号配对前景色（浅色）%1</translation>
    </message>
    <message>
        <source>Gutter background color</source>
        <translation>边栏背景色</translation>
    </message>
    <message>
        <source>Line number text color</source>
        <translation>行号文字颜色</translation>
    </message>
    <message>
        <source>Fold marker color</source>
        <translation>折叠标记颜色</translation>
    </message>
    <message>
        <source>Fold hover gutter background</source>
        <translation>折叠悬停边栏背景</translation>
    </message>
    <message>
        <source>Indent guide color (dark)</source>
        <translation>缩进参考线颜色（深色）</translation>
    </message>
    <message>
        <source>Indent guide color (light)</source>
        <translation>缩进参考线颜色（浅色）</translation>
    </message>
    <message>
        <source>Current line background</source>
        <translation>当前行背景</translation>
    </message>
    <message>
        <source>Same-symbol highlight background</source>
        <translation>相同符号高亮背景</translation>
    </message>
    <message>
        <source>Find scope background</source>
        <translation>查找范围背景</translation>
    </message>
    <message>
        <source>Fold hover line background</source>
        <translation>折叠悬停行背景</translation>
    </message>
    <message>
        <source>Breakpoint hit background</source>
        <translation>断点命中背景</translation>
    </message>
    <message>
        <source>Error underline color</source>
        <translation>错误下划线颜色</translation>
    </message>
    <message>
        <source>Monitor ghost background</source>
        <translation>监控虚影背景</translation>
    </message>
    <message>
        <source>Monitor ghost border</source>
        <translation>监控虚影边框</translation>
    </message>
    <message>
        <source>Monitor ghost text color</source>
        <translation>监控虚影文字颜色</translation>
    </message>
    <message>
        <source>AI changed line background</source>
        <translation>AI 修改行背景</translation>
    </message>
    <message>
        <source>AI diff deleted line background</source>
        <translation>AI 差异删除行背景</translation>
    </message>
    <message>
        <source>AI diff added line background</source>
        <translation>AI 差异新增行背景</translation>
    </message>
    <message>
        <source>Link scrambler key</source>
        <translation>链路加扰密钥</translation>
    </message>
    <message>
        <source>Graphic</source>
        <translation>图形</translation>
    </message>
    <message>
        <source>The settings file %1 does not exist; the default settings are used.</source>
        <translation>设置文件 %1 不存在，使用默认设置。</translation>
    </message>
    <message>
        <source>The settings file %1 cannot be read (%2); the default settings are used.</source>
        <translation>无法读取设置文件 %1（%2），使用默认设置。</translation>
    </message>
    <message>
        <source>The settings file %1 is damaged (%2 at line %3, column %4); the default settings are used.</source>
        <translation>设置文件 %1 已损坏（%2，第 %3 行第 %4 列），使用默认设置。</translation>
    </message>
    <message>
        <source>A copy of the damaged file was kept as %1.</source>
        <translation>损坏文件的副本已保存为 %1。</translation>
    </message>
    <message>
        <source>The settings file %1 cannot be written: the folder %2 cannot be created.</source>
        <translation>无法写入设置文件 %1：无法创建文件夹 %2。</translation>
    </message>
    <message>
        <source>The settings file %1 cannot be written.</source>
        <translation>无法写入设置文件 %1。</translation>
    </message>
    <message>
        <source>There is no setting named %1.</source>
        <translation>不存在名为 %1 的设置。</translation>
    </message>
</context>
<context>
    <name>HmiDevice</name>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Simulation</source>
        <translation>仿真</translation>
    </message>
    <message>
        <source>Communication settings</source>
        <translation>通讯设置</translation>
    </message>
    <message>
        <source>New screen</source>
        <translation>新建画面</translation>
    </message>
    <message>
        <source>New template</source>
        <translation>新建模板</translation>
    </message>
    <message>
        <source>New dialog</source>
        <translation>新建对话框</translation>
    </message>
    <message>
        <source>Import screen</source>
        <translation>导入画面</translation>
    </message>
    <message>
        <source>Set startup screen</source>
        <translation>设为启动画面</translation>
    </message>
    <message>
        <source>Export pack</source>
        <translation>导出包</translation>
    </message>
    <message>
        <source>Validate</source>
        <translation>校验</translation>
    </message>
    <message>
        <source>Open folder in File Explorer</source>
        <translation>在文件管理器中打开文件夹</translation>
    </message>
    <message>
        <source>Reload runtime</source>
        <translation>重新加载运行时</translation>
    </message>
    <message>
        <source>Device properties</source>
        <translation>设备属性</translation>
    </message>
    <message>
        <source>Show Label</source>
        <translation>显示标签</translation>
    </message>
    <message>
        <source>Modify Label</source>
        <translation>修改标签</translation>
    </message>
    <message>
        <source>Label:</source>
        <translation>标签:</translation>
    </message>
    <message>
        <source>Modify comment</source>
        <translation>修改注释</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>注释:</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Delete HMI device %1?</source>
        <translation>删除 HMI 设备 %1？</translation>
    </message>
    <message>
        <source>HMI device properties</source>
        <translation>HMI 设备属性</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Family</source>
        <translation>系列</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Product code</source>
        <translation>产品代码</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>%1 × %2, %3-bit</source>
        <translation>%1 × %2，%3 位</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>注释</translation>
    </message>
</context>
<context>
    <name>HorizontalTabar</name>
    <message>
        <source> New</source>
        <translation> 新建</translation>
    </message>
</context>
<context>
    <name>ImportIqriDlg</name>
    <message>
        <source>Import Interrupt</source>
        <translation>导入中断</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Canncel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Global Interrupt</source>
        <translation>全局中断</translation>
    </message>
</context>
<context>
    <name>ImportStDlg</name>
    <message>
        <source>Import Structured Text</source>
        <translation>导入结构化文本</translation>
    </message>
    <message>
        <source>Open ST File</source>
        <translation>打开 ST 文件</translation>
    </message>
    <message>
        <source>ST Files (*.st);;Text Files (*.txt);;All Files (*.*)</source>
        <translation>ST 文件 (*.st);;文本文件 (*.txt);;所有文件 (*.*)</translation>
    </message>
</context>
<context>
    <name>ImportToLibDlg</name>
    <message>
        <source>Import Function</source>
        <translation>导入函数</translation>
    </message>
    <message>
        <source>Open Library File</source>
        <translation>打开库文件</translation>
    </message>
    <message>
        <source>Library files (*.QvLib)</source>
        <translation>库文件 (*.QvLib)</translation>
    </message>
</context>
<context>
    <name>InnerMainFarme</name>
    <message>
        <source>Float</source>
        <translation>浮动</translation>
    </message>
    <message>
        <source>Close others</source>
        <translation>关闭其他</translation>
    </message>
</context>
<context>
    <name>LibraryDialogs</name>
    <message>
        <source>Accept</source>
        <translation>接受</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>LibraryTargetDialog</name>
    <message>
        <source>Import File:</source>
        <translation>导入文件:</translation>
    </message>
    <message>
        <source>Import To:</source>
        <translation>导入到:</translation>
    </message>
    <message>
        <source>Global</source>
        <translation>全局</translation>
    </message>
    <message>
        <source>Please select an import file.</source>
        <translation>请选择导入文件。</translation>
    </message>
    <message>
        <source>Please select an import target.</source>
        <translation>请选择导入目标。</translation>
    </message>
</context>
<context>
    <name>ModfiyPLCTypeDialog</name>
    <message>
        <source>Replace Device</source>
        <translation>替换设备</translation>
    </message>
    <message>
        <source>Family</source>
        <translation>系列</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>NewProjcetDialog</name>
    <message>
        <source>Project name:</source>
        <translation>项目名称:</translation>
    </message>
    <message>
        <source>Location:</source>
        <translation>位置:</translation>
    </message>
    <message>
        <source>Created by:</source>
        <translation>创建者:</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>描述:</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>接受</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Select parent folder</source>
        <translation>选择父文件夹</translation>
    </message>
    <message>
        <source>Select project folder</source>
        <translation>选择项目文件夹</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The folder already exists or is not empty. Cannot create the project.</source>
        <translation>文件夹已存在或不为空，无法创建项目。</translation>
    </message>
    <message>
        <source>Project name cannot be null! Please select a valid project folder, not a root directory.</source>
        <translation>项目名称不能为空！请选择有效的项目文件夹，不能是根目录。</translation>
    </message>
    <message>
        <source>Path cannot be null!</source>
        <translation>路径不能为空！</translation>
    </message>
    <message>
        <source>Invalid project folder! Please select a valid folder, not a root directory.</source>
        <translation>项目文件夹无效！请选择有效的文件夹，不能是根目录。</translation>
    </message>
    <message>
        <source>This is not a valid path!</source>
        <translation>这不是有效的路径！</translation>
    </message>
</context>
<context>
    <name>PLC_Project</name>
    <message>
        <source>The instance %1 is called in two overloads (%2 and %3); one instance holds its values in one width.</source>
        <translation>实例 %1 以两种重载调用（%2 和 %3）；一个实例只能以一种宽度保存其值。</translation>
    </message>
    <message>
        <source>scan not ended for more than 65 s</source>
        <translation>扫描超过 65 秒未结束</translation>
    </message>
    <message>
        <source>Undo (Ctrl+Z) in Main gives them back.</source>
        <translation>在 Main 中撤销（Ctrl+Z）可将其恢复。</translation>
    </message>
    <message>
        <source>The build failed, so the simulation was not started:
%1</source>
        <translation>编译失败，因此未启动仿真：
%1</translation>
    </message>
    <message>
        <source>The Main program of %1 could not be read: %2.</source>
        <translation>无法读取 %1 的 Main 程序：%2。</translation>
    </message>
    <message>
        <source>Simulation error</source>
        <translation>仿真错误</translation>
    </message>
    <message>
        <source>Run, scan not ended for more than 65 s</source>
        <translation>运行，扫描超过 65 秒未结束</translation>
    </message>
    <message>
        <source>Replace them with the listing, or add the listing after them?</source>
        <translation>用清单替换它们，还是将清单追加到它们之后？</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>替换</translation>
    </message>
    <message>
        <source>Open IL listing</source>
        <translation>打开 IL 清单</translation>
    </message>
    <message>
        <source>Main&apos;s network was replaced by the listing&apos;s.</source>
        <translation>Main 的网络已被清单中的网络替换。</translation>
    </message>
    <message>
        <source>Main&apos;s %1 networks were replaced by the listing&apos;s.</source>
        <translation>Main 的 %1 个网络已被清单中的网络替换。</translation>
    </message>
    <message>
        <source>Main holds 1 network.</source>
        <translation>Main 含有 1 个网络。</translation>
    </message>
    <message>
        <source>Main holds %1 networks.</source>
        <translation>Main 含有 %1 个网络。</translation>
    </message>
    <message>
        <source>Append</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>The program takes %1 code words; the PLC&apos;s code buffer holds %2.</source>
        <translation>程序占用 %1 个代码字；PLC 的代码缓冲区只能容纳 %2 个。</translation>
    </message>
    <message>
        <source>The blocks&apos; data takes %1 bytes; the PLC&apos;s variable area holds %2.</source>
        <translation>各块的数据占用 %1 字节；PLC 的变量区只能容纳 %2 字节。</translation>
    </message>
    <message>
        <source>Run, scan not ended for %1 ms</source>
        <translation>运行，扫描已 %1 ms 未结束</translation>
    </message>
    <message>
        <source>%1ms, scan not ended</source>
        <translation>%1ms，扫描未结束</translation>
    </message>
    <message>
        <source>The PLC is running. Stop the PLC and continue?</source>
        <translation>PLC 正在运行。停止 PLC 并继续吗？</translation>
    </message>
    <message>
        <source>PLC is running</source>
        <translation>PLC 正在运行</translation>
    </message>
    <message>
        <source>Stop PLC failed</source>
        <translation>停止 PLC 失败</translation>
    </message>
    <message>
        <source>Failed to stop the PLC.</source>
        <translation>无法停止 PLC。</translation>
    </message>
    <message>
        <source>Confirm clear Device program code?</source>
        <translation>确认清除设备程序代码？</translation>
    </message>
    <message>
        <source>Are you sure you want to clear the Device program?</source>
        <translation>确定要清除设备程序吗？</translation>
    </message>
    <message>
        <source>The PLC is not in stop state. Stop the PLC and continue?</source>
        <translation>PLC 不处于停止状态。停止 PLC 并继续吗？</translation>
    </message>
    <message>
        <source>Confirm reset warm?</source>
        <translation>确认热复位？</translation>
    </message>
    <message>
        <source>Are you sure you want to reset warm?</source>
        <translation>确定要热复位吗？</translation>
    </message>
    <message>
        <source>Confirm reset cold?</source>
        <translation>确认冷复位？</translation>
    </message>
    <message>
        <source>Are you sure you want to reset cold?</source>
        <translation>确定要冷复位吗？</translation>
    </message>
    <message>
        <source>Run/stop failed</source>
        <translation>运行/停止失败</translation>
    </message>
    <message>
        <source>Fieldbus plugin is not loaded: %1</source>
        <translation>未加载现场总线插件: %1</translation>
    </message>
    <message>
        <source>Fieldbus plugin initialization failed: %1</source>
        <translation>现场总线插件初始化失败: %1</translation>
    </message>
    <message>
        <source>Fieldbus plugin did not create a configuration widget: %1</source>
        <translation>现场总线插件未创建配置窗口: %1</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Scan Devices</source>
        <translation>扫描设备</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Confirm deletion</source>
        <translation>确认删除</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the plugin node ?</source>
        <translation>确定要删除该插件节点吗？</translation>
    </message>
    <message>
        <source>Scan failed</source>
        <translation>扫描失败</translation>
    </message>
    <message>
        <source>Please check if the communication of the current project %1 is configured!</source>
        <translation>请检查当前项目 %1 的通讯是否已配置！</translation>
    </message>
    <message>
        <source>Scan failed: communication service is unavailable or the scan was rejected.</source>
        <translation>扫描失败：通讯服务不可用或扫描被拒绝。</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Failed to download file</source>
        <translation>下载文件失败</translation>
    </message>
    <message>
        <source>Request</source>
        <translation>请求</translation>
    </message>
    <message>
        <source>The type of PLC is inconsistent. Do you want to continue?</source>
        <translation>PLC 类型不一致，是否继续？</translation>
    </message>
    <message>
        <source>The HMI of %1 could not be saved: %2</source>
        <translation>无法保存 %1 的 HMI: %2</translation>
    </message>
    <message>
        <source>The Main program of %1 could not be read.</source>
        <translation>无法读取 %1 的主程序。</translation>
    </message>
    <message>
        <source>Conversion failed</source>
        <translation>转换失败</translation>
    </message>
    <message>
        <source>Conversion failed and NO Program code generated</source>
        <translation>转换失败，未生成程序代码</translation>
    </message>
    <message>
        <source>Build end step: %1   FB number :%2    FC number: %3</source>
        <translation>编译结束步数: %1   FB 数量: %2    FC 数量: %3</translation>
    </message>
    <message>
        <source>Function block call depth exceeds the limit of %1.</source>
        <translation>功能块调用深度超过上限 %1。</translation>
    </message>
    <message>
        <source>Recursive function block or function call is not allowed: %1</source>
        <translation>不允许递归调用功能块或函数: %1</translation>
    </message>
    <message>
        <source>Can&apos;t find the %1 library? Is it undefined</source>
        <translation>找不到 %1 库？是否未定义</translation>
    </message>
    <message>
        <source>Interrupt id %1 of %2 is not one of the PLC&apos;s interrupt numbers 16 to 47</source>
        <translation>%2 的中断号 %1 不在 PLC 的中断号 16 到 47 之内</translation>
    </message>
    <message>
        <source>Open projcet</source>
        <translation>打开项目</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <source>open file fail</source>
        <translation>打开文件失败</translation>
    </message>
    <message>
        <source>Import Failed</source>
        <translation>导入失败</translation>
    </message>
    <message>
        <source>The imported file is empty or formatted incorrectly</source>
        <translation>导入的文件为空或格式不正确</translation>
    </message>
    <message>
        <source>The following instructions are not supported for import: %1
 
 Do you want to delete these instructions and continue importing ? </source>
        <translation>以下指令不支持导入: %1
 
 是否删除这些指令并继续导入？ </translation>
    </message>
    <message>
        <source>... and %1 more ...</source>
        <translation>... 另有 %1 条 ...</translation>
    </message>
    <message>
        <source>The following instructions have errors:
%1

What would you like to do?</source>
        <translation>以下指令有错误:
%1

您要如何处理？</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>Delete and Continue</source>
        <translation>删除并继续</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Var form</source>
        <translation>变量表</translation>
    </message>
    <message>
        <source>System variable</source>
        <translation>系统变量</translation>
    </message>
    <message>
        <source>DisConnect</source>
        <translation>断开连接</translation>
    </message>
    <message>
        <source>Open HMI screen</source>
        <translation>打开 HMI 画面</translation>
    </message>
    <message>
        <source>Close HMI screen</source>
        <translation>关闭 HMI 画面</translation>
    </message>
    <message>
        <source>Reset Warm</source>
        <translation>热复位</translation>
    </message>
    <message>
        <source>Reset Cold</source>
        <translation>冷复位</translation>
    </message>
    <message>
        <source>Build</source>
        <translation>编译</translation>
    </message>
    <message>
        <source>Download To Device</source>
        <translation>下载到设备</translation>
    </message>
    <message>
        <source>Upload From Device</source>
        <translation>从设备上传</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Clear Device</source>
        <translation>清除设备</translation>
    </message>
    <message>
        <source>Start simulation</source>
        <translation>启动仿真</translation>
    </message>
    <message>
        <source>Start PLC and HMI simulation</source>
        <translation>启动 PLC 和 HMI 仿真</translation>
    </message>
    <message>
        <source>Communication settings</source>
        <translation>通讯设置</translation>
    </message>
    <message>
        <source>Device info</source>
        <translation>设备信息</translation>
    </message>
    <message>
        <source>Access protection</source>
        <translation>访问保护</translation>
    </message>
    <message>
        <source>Change Device type</source>
        <translation>更改设备类型</translation>
    </message>
    <message>
        <source>Show Label</source>
        <translation>显示标签</translation>
    </message>
    <message>
        <source>Modify Label</source>
        <translation>修改标签</translation>
    </message>
    <message>
        <source>Add modbus master</source>
        <translation>添加 Modbus 主站</translation>
    </message>
    <message>
        <source>Add modbus slave</source>
        <translation>添加 Modbus 从站</translation>
    </message>
    <message>
        <source>Show AI Changes</source>
        <translation>显示 AI 修改</translation>
    </message>
    <message>
        <source>Add to Current AI</source>
        <translation>添加到当前 AI</translation>
    </message>
    <message>
        <source>Import CSV File</source>
        <translation>导入 CSV 文件</translation>
    </message>
    <message>
        <source>Delele</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Download application code</source>
        <translation>下载应用程序代码</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the Device?</source>
        <translation>确定要删除该设备吗？</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the main program ?</source>
        <translation>确定要删除主程序吗？</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>has not been called or the instance name has been modified, Is it necessary to delete monitoring?</source>
        <translation>未被调用或实例名已修改，是否删除监控？</translation>
    </message>
    <message>
        <source>Refresh all</source>
        <translation>全部刷新</translation>
    </message>
    <message>
        <source>Go to code</source>
        <translation>转到代码</translation>
    </message>
    <message>
        <source>Open function block fail</source>
        <translation>打开功能块失败</translation>
    </message>
    <message>
        <source>The program configuration copy %1 could not be written: %2</source>
        <translation>无法写入程序配置副本 %1: %2</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>离线</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Connect Fail</source>
        <translation>连接失败</translation>
    </message>
    <message>
        <source>Don&apos;t connect device</source>
        <translation>未连接设备</translation>
    </message>
    <message>
        <source>This desktop has no system tray: the simulator runs in its own window, and closing that window ends the simulation.</source>
        <translation>此桌面没有系统托盘：仿真器在自己的窗口中运行，关闭该窗口即结束仿真。</translation>
    </message>
    <message>
        <source>PLC &quot;%1&quot; simulation is already running.</source>
        <translation>PLC“%1”的仿真已在运行。</translation>
    </message>
    <message>
        <source>Simulation</source>
        <translation>仿真</translation>
    </message>
    <message>
        <source>The program is empty or has compilation errors! Do you need to continue the simulation?</source>
        <translation>程序为空或存在编译错误！是否继续仿真？</translation>
    </message>
    <message>
        <source>Failed to allocate simulation instance</source>
        <translation>分配仿真实例失败</translation>
    </message>
    <message>
        <source>Simulation fail</source>
        <translation>仿真失败</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>等待</translation>
    </message>
    <message>
        <source>Waiting for configuration simulation</source>
        <translation>等待配置仿真</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Simulation error:Conneect failed to simulation executable</source>
        <translation>仿真错误：无法连接仿真程序</translation>
    </message>
    <message>
        <source>Simulation error: run/stop control failed, please retry</source>
        <translation>仿真错误：运行/停止控制失败，请重试</translation>
    </message>
    <message>
        <source>Load config file...</source>
        <translation>加载配置文件...</translation>
    </message>
    <message>
        <source>Simulation error:Don&apos;t load new config file</source>
        <translation>仿真错误：未加载新配置文件</translation>
    </message>
    <message>
        <source>Load new app file...</source>
        <translation>加载新应用文件...</translation>
    </message>
    <message>
        <source>Simulation error:Don&apos;t load program config file</source>
        <translation>仿真错误：未加载程序配置文件</translation>
    </message>
    <message>
        <source>Simulation error:Don&apos;t load program code file</source>
        <translation>仿真错误：未加载程序代码文件</translation>
    </message>
    <message>
        <source>Simulation error: download end notify failed</source>
        <translation>仿真错误：下载结束通知失败</translation>
    </message>
    <message>
        <source>This PLC has no HMI.</source>
        <translation>此 PLC 没有 HMI。</translation>
    </message>
    <message>
        <source>PLC is not in simulation.</source>
        <translation>PLC 未处于仿真中。</translation>
    </message>
    <message>
        <source>HMI</source>
        <translation>HMI</translation>
    </message>
    <message>
        <source>Modbus Type</source>
        <translation>Modbus 类型</translation>
    </message>
    <message>
        <source>Please select the Modbus type you want to use:</source>
        <translation>请选择要使用的 Modbus 类型:</translation>
    </message>
    <message>
        <source>MODBUS TCP</source>
        <translation>MODBUS TCP</translation>
    </message>
    <message>
        <source>MODBUS COM</source>
        <translation>MODBUS COM</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Hardware configuration</source>
        <translation>硬件配置</translation>
    </message>
    <message>
        <source>User variables</source>
        <translation>用户变量</translation>
    </message>
    <message>
        <source>Program variable</source>
        <translation>程序变量</translation>
    </message>
    <message>
        <source>Monitor Variables</source>
        <translation>监控变量</translation>
    </message>
    <message>
        <source>Remote Variables</source>
        <translation>远程变量</translation>
    </message>
    <message>
        <source>Connection Error</source>
        <translation>连接错误</translation>
    </message>
    <message>
        <source>No valid connection available.</source>
        <translation>没有可用的连接。</translation>
    </message>
    <message>
        <source>connect fail</source>
        <translation>连接失败</translation>
    </message>
    <message>
        <source>Could not connect to device</source>
        <translation>无法连接设备</translation>
    </message>
    <message>
        <source>Configuration sync failed</source>
        <translation>配置同步失败</translation>
    </message>
    <message>
        <source>Could not verify project sync with the PLC; the PLC may be starting. Please wait and try again.</source>
        <translation>无法确认项目与 PLC 是否同步，PLC 可能正在启动。请稍候重试。</translation>
    </message>
    <message>
        <source>Project Mismatch</source>
        <translation>项目不一致</translation>
    </message>
    <message>
        <source>The current project is inconsistent with the connected PLC (program and/or hardware configuration).
What would you like to do?</source>
        <translation>当前项目与所连接的 PLC 不一致（程序和/或硬件配置）。
您要如何处理？</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>跳过</translation>
    </message>
    <message>
        <source>Sync and Continue</source>
        <translation>同步并继续</translation>
    </message>
    <message>
        <source>Sync Failed</source>
        <translation>同步失败</translation>
    </message>
    <message>
        <source>Project synchronization failed. Please try again.</source>
        <translation>项目同步失败，请重试。</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Program code is empty. Do you want to build once before continuing?</source>
        <translation>程序代码为空。是否先编译一次再继续？</translation>
    </message>
    <message>
        <source>Address map service is unavailable</source>
        <translation>地址映射服务不可用</translation>
    </message>
    <message>
        <source>Failed to assign a local address</source>
        <translation>分配本地地址失败</translation>
    </message>
    <message>
        <source>Peer variable is empty</source>
        <translation>对端变量为空</translation>
    </message>
    <message>
        <source>Remote variable row is missing</source>
        <translation>远程变量行缺失</translation>
    </message>
</context>
<context>
    <name>PlcStatusCtrl</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
</context>
<context>
    <name>ProjectMag</name>
    <message>
        <source>Cannot write through the link %1 to %2.</source>
        <translation>无法通过链接 %1 写入 %2。</translation>
    </message>
    <message>
        <source>the save&apos;s copy of it cannot be read</source>
        <translation>保存的副本无法读取</translation>
    </message>
    <message>
        <source>The project&apos;s archive %1 cannot be read, so the project is not written without it.</source>
        <translation>无法读取项目的压缩包 %1，因此不会在缺少它的情况下写入项目。</translation>
    </message>
    <message>
        <source>The files the project keeps could not be taken from its archive %1, so the project is not written without them.</source>
        <translation>无法从项目的压缩包 %1 中取出项目保留的文件，因此不会在缺少这些文件的情况下写入项目。</translation>
    </message>
    <message>
        <source>A protected project&apos;s archive holds no hidden files nor links: these files of the project are not in it and lie beside it in clear, unprotected:
%1</source>
        <translation>受保护项目的压缩包不包含隐藏文件和链接：项目的以下文件不在其中，以明文形式放在压缩包旁边，未受保护：
%1</translation>
    </message>
    <message>
        <source>%1 (its name is no text of this system&apos;s encoding)</source>
        <translation>%1（其名称不是本系统编码的文本）</translation>
    </message>
    <message>
        <source>A file the project keeps could not be taken into its protected archive: %1</source>
        <translation>项目保留的一个文件无法放入其受保护的压缩包：%1</translation>
    </message>
    <message>
        <source>%1 (a link: the protected project&apos;s archive holds none)</source>
        <translation>%1（链接：受保护项目的压缩包不包含链接）</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>%1 (a hidden folder of %2 files)</source>
        <translation>%1（隐藏文件夹，%2 个文件）</translation>
    </message>
    <message>
        <source>These files of the project were links; the saved files were written in their place, and what the links led to is as it was:
%1</source>
        <translation>项目的以下文件原是链接；已在其位置写入保存的文件，链接所指向的内容保持不变：
%1</translation>
    </message>
    <message>
        <source>%1 (a link: %2)</source>
        <translation>%1（链接：%2）</translation>
    </message>
    <message>
        <source>The disk of %1 takes names that differ only by letter case or Unicode form for one entry; these were put there under other names:
%2</source>
        <translation>%1 所在的磁盘把只差大小写或 Unicode 形式的名称视为同一项；以下各项已以其他名称放在那里：
%2</translation>
    </message>
    <message>
        <source>The folder %1 is not the project folder any more: the project folder was renamed or moved away, or its disk was removed, while the project was open, and the folder there now holds no project.</source>
        <translation>文件夹 %1 已不再是项目文件夹：项目打开期间，项目文件夹被重命名或移走，或其磁盘被移除，而现在那里的文件夹中没有项目。</translation>
    </message>
    <message>
        <source>The project folder %1 holds no project file. These folders of a save in it name a process that is running, so they are left alone while it runs:
%2
If that process is not an IDE saving this project, end it and open the project again.</source>
        <translation>项目文件夹 %1 中没有项目文件。其中一次保存留下的以下文件夹指向一个正在运行的进程，因此在它运行期间不会被处理：
%2
如果该进程不是正在保存此项目的 IDE，请结束它后重新打开项目。</translation>
    </message>
    <message>
        <source>The project folder %1 is no longer there: it was renamed or moved away, or its disk was removed, while the project was open. No folder is made in its place.</source>
        <translation>项目文件夹 %1 已不存在：项目打开期间它被重命名或移走，或其磁盘被移除。不会在原处新建文件夹。</translation>
    </message>
    <message>
        <source>The project folder %1 takes no new files.</source>
        <translation>项目文件夹 %1 无法写入新文件。</translation>
    </message>
    <message>
        <source>These entries of the project folder have names that are not text of this system's encoding, so the save cannot carry them; rename them and save again:
%1</source>
        <translation>项目文件夹中以下各项的名称不是本系统编码的文本，保存无法带上它们；请重命名后再保存：
%1</translation>
    </message>
    <message>
        <source>The save's copy could not be made: %1</source>
        <translation>无法创建保存用的副本：%1</translation>
    </message>
    <message>
        <source>The project was saved into %1, but these files of its earlier folder could not go with it; they are still there:
%2</source>
        <translation>项目已保存到 %1，但其原文件夹中的以下文件无法随之移动；它们仍在原处：
%2</translation>
    </message>
    <message>
        <source>The project folder %1 takes no new files: %2</source>
        <translation>项目文件夹 %1 无法接收新文件：%2</translation>
    </message>
    <message>
        <source>A file of the project archive could not be kept aside: %1
A save of the project leaves it out.</source>
        <translation>项目归档中的一个文件无法另存：%1
保存项目时不包含它。</translation>
    </message>
    <message>
        <source>%1 of the project folder was kept as %2.</source>
        <translation>项目文件夹中的 %1 已保留为 %2。</translation>
    </message>
    <message>
        <source>%1 (a link)</source>
        <translation>%1（链接）</translation>
    </message>
    <message>
        <source>%1 (a hidden file)</source>
        <translation>%1（隐藏文件）</translation>
    </message>
    <message>
        <source>Saving the project…</source>
        <translation>正在保存项目…</translation>
    </message>
    <message>
        <source>Saving the project: %1 of %2 files…</source>
        <translation>正在保存项目：第 %1 个文件，共 %2 个…</translation>
    </message>
    <message>
        <source>The project&apos;s new entries took the names of entries it had not written; those were kept under new names:
%1</source>
        <translation>项目的新条目占用了并非由项目写入的条目的名称；这些条目已以新名称保留：
%1</translation>
    </message>
    <message>
        <source>The project folder was moved or changed while it was being saved: the save&apos;s files are no longer all where they were written.</source>
        <translation>项目文件夹在保存期间被移动或更改：保存的文件已不全在其写入的位置。</translation>
    </message>
    <message>
        <source>The project folder %1 is no longer there: it was moved or removed while the project was being saved.</source>
        <translation>项目文件夹 %1 已不存在：它在项目保存期间被移动或删除。</translation>
    </message>
    <message>
        <source>The project file %1 is not a regular file and was not read.</source>
        <translation>项目文件 %1 不是常规文件，未被读取。</translation>
    </message>
    <message>
        <source>The last save of this project was interrupted before all of it was there; the project is opened as it was before that save.</source>
        <translation>此项目的上次保存在完成之前被中断；项目按该次保存之前的状态打开。</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; is not in the project folder, but &quot;%2&quot; is: its name differs only by letter case or Unicode form. Rename it to &quot;%1&quot; to read what it holds.</source>
        <translation>项目文件夹中没有文件夹“%1”，但有“%2”：两者名称仅在字母大小写或 Unicode 形式上不同。请将其重命名为“%1”以读取其内容。</translation>
    </message>
    <message>
        <source>An interrupted save left entries in the project folder that cannot be followed safely; they were kept as they are:
%1</source>
        <translation>一次中断的保存在项目文件夹中留下了无法安全处理的条目；它们已保持原样：
%1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; of the project folder was a link that leads out of it; the project&apos;s own folder was written in its place.</source>
        <translation>项目文件夹中的“%1”是指向文件夹之外的链接；已在其位置写入项目自己的文件夹。</translation>
    </message>
    <message>
        <source>Open Project</source>
        <translation>打开项目</translation>
    </message>
    <message>
        <source>The device element &quot;%1&quot; was left out: its folder is that of &quot;%2&quot; (names that differ only by letter case or Unicode form name one folder).</source>
        <translation>已略去设备元素“%1”：它的文件夹就是“%2”的文件夹（仅大小写或 Unicode 形式不同的名称指向同一个文件夹）。</translation>
    </message>
    <message>
        <source>The last save of this project was interrupted; it was completed now.</source>
        <translation>此项目上次的保存被中断；现已完成。</translation>
    </message>
    <message>
        <source>The project file %1 is larger than 64 MiB and was not read.</source>
        <translation>项目文件 %1 大于 64 MiB，未读取。</translation>
    </message>
    <message>
        <source>The project was saved.</source>
        <translation>项目已保存。</translation>
    </message>
    <message>
        <source>open file fail</source>
        <translation>打开文件失败</translation>
    </message>
    <message>
        <source>Open file format error</source>
        <translation>打开的文件格式错误</translation>
    </message>
    <message>
        <source>Open file format error: %1 (line %2, column %3: %4)</source>
        <translation>打开的文件格式错误：%1（第 %2 行，第 %3 列：%4）</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The HMI device element &quot;%1&quot; was left out: &quot;%2&quot; is not a plain name.</source>
        <translation>HMI 设备元素“%1”已略过：“%2”不是普通名称。</translation>
    </message>
    <message>
        <source>Save Project</source>
        <translation>保存项目</translation>
    </message>
    <message>
        <source>File Open</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>Can&apos;t open: %1</source>
        <translation>无法打开: %1</translation>
    </message>
    <message>
        <source>[FB/FC caller awareness]
- known_call_sites lists the current callers in this project.
- Changes to internal variables (VAR/TEMP) do not require caller updates.
- Interface pin changes require updating every caller binding after Write.
- After editing callers, run ReadLints(build=true) on the whole project before finishing.</source>
        <translation>[FB/FC 调用方提示]
- known_call_sites 列出了本项目中当前的调用方。
- 修改内部变量（VAR/TEMP）无需更新调用方。
- 修改接口引脚后，Write 之后须更新每个调用方的绑定。
- 修改调用方后，结束前须对整个项目运行 ReadLints(build=true)。</translation>
    </message>
    <message>
        <source>Cannot create a temporary folder for the library</source>
        <translation>无法为库创建临时文件夹</translation>
    </message>
    <message>
        <source>Failed to write the block %1</source>
        <translation>无法写入块 %1</translation>
    </message>
    <message>
        <source>Failed to write the type files of %1</source>
        <translation>无法写入 %1 的类型文件</translation>
    </message>
    <message>
        <source>Failed to write the library file %1</source>
        <translation>无法写入库文件 %1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>These struct or enum:<byte value="xd"/>
</source>
        <translation>以下结构体或枚举:<byte value="xd"/>
</translation>
    </message>
    <message>
        <source><byte value="xd"/>
are already exists, Do you need to cover?</source>
        <translation><byte value="xd"/>
已存在，是否覆盖？</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Import target PLC not found: %1</source>
        <translation>未找到导入目标 PLC: %1</translation>
    </message>
    <message>
        <source>Import target FB/FC manager is unavailable.</source>
        <translation>导入目标的 FB/FC 管理器不可用。</translation>
    </message>
    <message>
        <source>Failed to open file: %1</source>
        <translation>无法打开文件: %1</translation>
    </message>
    <message>
        <source>The selected file contains no content.</source>
        <translation>所选文件没有内容。</translation>
    </message>
    <message>
        <source>No FUNCTION or FUNCTION_BLOCK blocks were found in the file.</source>
        <translation>文件中未找到 FUNCTION 或 FUNCTION_BLOCK 块。</translation>
    </message>
    <message>
        <source>No valid FUNCTION or FUNCTION_BLOCK blocks were imported.</source>
        <translation>未导入任何有效的 FUNCTION 或 FUNCTION_BLOCK 块。</translation>
    </message>
    <message>
        <source>Please input correct‌ password</source>
        <translation>请输入正确的密码</translation>
    </message>
    <message>
        <source>Can&apos;t create the project folder: %1</source>
        <translation>无法创建项目文件夹: %1</translation>
    </message>
    <message>
        <source>The project could not be saved. The project folder keeps its previous content.</source>
        <translation>无法保存项目。项目文件夹保留原有内容。</translation>
    </message>
    <message>
        <source>The PLC device element &quot;%1&quot; was left out: it is not a plain name.</source>
        <translation>PLC 设备元素“%1”已略过：它不是普通名称。</translation>
    </message>
    <message>
        <source>The project archive was refused: %1</source>
        <translation>项目存档被拒绝：%1</translation>
    </message>
</context>
<context>
    <name>SettingDlg</name>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source> Restore Default </source>
        <translation> 恢复默认 </translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Canncel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source> (need reset)</source>
        <translation> （需重启）</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Some parameters take effect after restart the software!</source>
        <translation>部分参数在重启软件后生效！</translation>
    </message>
    <message>
        <source>Failed to save settings. Please check write permissions for:
%1</source>
        <translation>保存设置失败。请检查以下位置的写入权限:
%1</translation>
    </message>
</context>
<context>
    <name>ShadowManager</name>
    <message>
        <source>Import from gloabel</source>
        <translation>从全局导入</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
</context>
<context>
    <name>SubsManager</name>
    <message>
        <source>The files of the block &quot;%1&quot; could not be read: %2.</source>
        <translation>无法读取块“%1”的文件：%2。</translation>
    </message>
    <message>
        <source>The block &quot;%1&quot; was left out: its name differs from &quot;%2&quot; only by letter case or Unicode form.</source>
        <translation>已略去块“%1”：它的名称与“%2”仅大小写或 Unicode 形式不同。</translation>
    </message>
    <message>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>New Folder</source>
        <translation>新建文件夹</translation>
    </message>
    <message>
        <source>Import from global</source>
        <translation>从全局导入</translation>
    </message>
    <message>
        <source>Export to library</source>
        <translation>导出到库</translation>
    </message>
    <message>
        <source>Batch Delete</source>
        <translation>批量删除</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the folder ? 
 The folder and its contents will be deleted</source>
        <translation>确定要删除该文件夹吗？ 
 文件夹及其内容都将被删除</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Deselect All</source>
        <translation>取消全选</translation>
    </message>
    <message>
        <source>Path: %1
Description: %2</source>
        <translation>路径: %1
描述: %2</translation>
    </message>
    <message>
        <source>Do you really want to delete %1 selected items?</source>
        <translation>确定要删除选中的 %1 项吗？</translation>
    </message>
    <message>
        <source>Do you really want to delete?</source>
        <translation>确定要删除吗？</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Conversion failed</source>
        <translation>转换失败</translation>
    </message>
    <message>
        <source>Import CSV File</source>
        <translation>导入 CSV 文件</translation>
    </message>
    <message>
        <source>Import Text File</source>
        <translation>导入文本文件</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Open Containing Folder</source>
        <translation>打开所在文件夹</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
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
        <source>Copy Name</source>
        <translation>复制名称</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Change Password/Encrypt</source>
        <translation>修改密码/加密</translation>
    </message>
    <message>
        <source>Decrypt</source>
        <translation>解密</translation>
    </message>
    <message>
        <source>Build</source>
        <translation>编译</translation>
    </message>
    <message>
        <source>Read Only</source>
        <translation>只读</translation>
    </message>
    <message>
        <source>Show AI Changes</source>
        <translation>显示 AI 修改</translation>
    </message>
    <message>
        <source>Add to Current AI</source>
        <translation>添加到当前 AI</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Password error!</source>
        <translation>密码错误！</translation>
    </message>
    <message>
        <source>Failed to extract required files from project package:
%1</source>
        <translation>无法从项目包中提取所需文件:
%1</translation>
    </message>
    <message>
        <source>The saved file does not exist:
%1</source>
        <translation>保存的文件不存在:
%1</translation>
    </message>
    <message>
        <source>Failed to open file:
%1</source>
        <translation>无法打开文件:
%1</translation>
    </message>
    <message>
        <source>The file on disk is different from the current editor content.
Do you want to reload from disk?</source>
        <translation>磁盘上的文件与当前编辑器内容不同。
是否从磁盘重新加载？</translation>
    </message>
    <message>
        <source>Open CSV</source>
        <translation>打开 CSV</translation>
    </message>
    <message>
        <source>CSV Files (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <source>Open Text File</source>
        <translation>打开文本文件</translation>
    </message>
    <message>
        <source>Text Files (*.st *.txt);;ST Files (*.st);;TXT Files (*.txt);;All Files (*.*)</source>
        <translation>文本文件 (*.st *.txt);;ST 文件 (*.st);;TXT 文件 (*.txt);;所有文件 (*.*)</translation>
    </message>
    <message>
        <source>Instruction lists can be imported only into blocks of a PLC, not into blocks of the global library.</source>
        <translation>指令表只能导入到 PLC 的块中，不能导入全局库的块。</translation>
    </message>
    <message>
        <source>Open file failed</source>
        <translation>打开文件失败</translation>
    </message>
    <message>
        <source>Failed to open file: %1</source>
        <translation>无法打开文件: %1</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>The selected file contains no content.</source>
        <translation>所选文件没有内容。</translation>
    </message>
    <message>
        <source>Failed to copy program block.</source>
        <translation>复制程序块失败。</translation>
    </message>
    <message>
        <source>Failed to paste program block.</source>
        <translation>粘贴程序块失败。</translation>
    </message>
    <message>
        <source>Program module not found</source>
        <translation>未找到程序模块</translation>
    </message>
    <message>
        <source>Main program cannot be renamed</source>
        <translation>主程序不能重命名</translation>
    </message>
    <message>
        <source>Only FB and FC modules can be renamed via Rename tool</source>
        <translation>只有 FB 和 FC 模块可以通过 Rename 工具重命名</translation>
    </message>
    <message>
        <source>Use Rename on paths like PLC_x/FB/MyBlock or PLC_x/FC/MyFunc</source>
        <translation>请对 PLC_x/FB/MyBlock 或 PLC_x/FC/MyFunc 这样的路径使用 Rename</translation>
    </message>
    <message>
        <source>new_name must not be empty</source>
        <translation>new_name 不能为空</translation>
    </message>
    <message>
        <source>Module name must be an ASCII identifier starting with a letter</source>
        <translation>模块名称必须是以字母开头的 ASCII 标识符</translation>
    </message>
    <message>
        <source>Use ASCII letters, digits, and underscore only (no Chinese)</source>
        <translation>只能使用 ASCII 字母、数字和下划线（不能用中文）</translation>
    </message>
    <message>
        <source>%1 is a built-in standard library name</source>
        <translation>%1 是内置标准库名称</translation>
    </message>
    <message>
        <source>A module named %1 already exists at %2</source>
        <translation>%2 已存在名为 %1 的模块</translation>
    </message>
    <message>
        <source>Cannot locate module %1 in project tree</source>
        <translation>无法在项目树中找到模块 %1</translation>
    </message>
    <message>
        <source>Module renamed; LD call paths updated. ST type/call names may still reference &quot;%1&quot;. Tell the user the affected_files list, then call ask_user asking whether to update ST callers now. Do not Write/StrReplace those callers until the user confirms.</source>
        <translation>模块已重命名，梯形图调用路径已更新。ST 类型/调用名称可能仍引用“%1”。请把 affected_files 列表告诉用户，然后调用 ask_user 询问是否立即更新 ST 调用方。在用户确认前不要对这些调用方执行 Write/StrReplace。</translation>
    </message>
    <message>
        <source>Global SubFun</source>
        <translation>全局子程序</translation>
    </message>
    <message>
        <source>Global Function Block(FB)</source>
        <translation>全局功能块(FB)</translation>
    </message>
    <message>
        <source>Global Function(FC)</source>
        <translation>全局函数(FC)</translation>
    </message>
    <message>
        <source>Global Interrupt</source>
        <translation>全局中断</translation>
    </message>
    <message>
        <source>SubFun</source>
        <translation>子程序</translation>
    </message>
    <message>
        <source>Function Block(FB)</source>
        <translation>功能块(FB)</translation>
    </message>
    <message>
        <source>Function(FC)</source>
        <translation>函数(FC)</translation>
    </message>
    <message>
        <source>Interrupt</source>
        <translation>中断</translation>
    </message>
    <message>
        <source>Entry %1 of &quot;%2&quot; names no block file and was skipped.</source>
        <translation>“%2”的第 %1 项未指定块文件，已跳过。</translation>
    </message>
    <message>
        <source>The block &quot;%1&quot; is listed twice and was read once.</source>
        <translation>块“%1”被列出两次，只读取了一次。</translation>
    </message>
    <message>
        <source>The files of the block &quot;%1&quot; could not be read.</source>
        <translation>无法读取块“%1”的文件。</translation>
    </message>
    <message>
        <source>The block &quot;%1&quot; was left out: &quot;%2&quot; is not a plain name.</source>
        <translation>块“%1”已略过：“%2”不是普通名称。</translation>
    </message>
</context>
<context>
    <name>addPLCDialog</name>
    <message>
        <source>Create new device</source>
        <translation>新建设备</translation>
    </message>
    <message>
        <source>Genaral</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>类型:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名称:</translation>
    </message>
    <message>
        <source>Label:</source>
        <translation>标签:</translation>
    </message>
    <message>
        <source>Device List</source>
        <translation>设备列表</translation>
    </message>
    <message>
        <source>Connection:</source>
        <translation>连接:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>端口:</translation>
    </message>
    <message>
        <source>Device Info</source>
        <translation>设备信息</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The name cannot be repeated!</source>
        <translation>名称不能重复！</translation>
    </message>
    <message>
        <source>Device type not selected</source>
        <translation>未选择设备类型</translation>
    </message>
    <message>
        <source>The device name may not contain &quot;/&quot;, &quot;\&quot;, &quot;..&quot; or a control character such as a tab, start with &quot;.&quot; or be longer than 255 bytes.</source>
        <translation>设备名称不能包含“/”、“\”、“..”或制表符等控制字符，不能以“.”开头，也不能超过 255 字节。</translation>
    </message>
</context>
<context>
    <name>buildMainwnd</name>
    <message>
        <source>PLC</source>
        <translation>PLC</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>路径</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Display error message</source>
        <translation>显示错误信息</translation>
    </message>
    <message>
        <source>Display  information</source>
        <translation>显示信息</translation>
    </message>
    <message>
        <source>Display warning information</source>
        <translation>显示警告信息</translation>
    </message>
    <message>
        <source>Clear all information</source>
        <translation>清除全部信息</translation>
    </message>
    <message>
        <source>Waring: %1</source>
        <translation>警告: %1</translation>
    </message>
    <message>
        <source>Info: %1</source>
        <translation>信息: %1</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>错误: %1</translation>
    </message>
    <message>
        <source>Warning: %1</source>
        <translation>警告: %1</translation>
    </message>
    <message>
        <source>Info %1</source>
        <translation>信息 %1</translation>
    </message>
    <message>
        <source>Copy Info</source>
        <translation>复制信息</translation>
    </message>
</context>
<context>
    <name>encryptDialog</name>
    <message>
        <source>Old password:</source>
        <translation>旧密码:</translation>
    </message>
    <message>
        <source>Input password:</source>
        <translation>输入密码:</translation>
    </message>
    <message>
        <source>Confirm password:</source>
        <translation>确认密码:</translation>
    </message>
    <message>
        <source>Author:</source>
        <translation>作者:</translation>
    </message>
    <message>
        <source>Version description:</source>
        <translation>版本说明:</translation>
    </message>
    <message>
        <source>Encrypt date:</source>
        <translation>加密日期:</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>接受</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Modify password</source>
        <translation>修改密码</translation>
    </message>
    <message>
        <source>Input password</source>
        <translation>输入密码</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The passwords are inconsistent twice!</source>
        <translation>两次输入的密码不一致！</translation>
    </message>
    <message>
        <source>The password length should be between 1 and 20 characters, using English characters or numbers!</source>
        <translation>密码长度应为 1 到 20 个字符，使用英文字母或数字！</translation>
    </message>
    <message>
        <source>The old password is incorrect!</source>
        <translation>旧密码不正确！</translation>
    </message>
</context>
<context>
    <name>plcinfo_Dialog</name>
    <message>
        <source>Device info</source>
        <translation>设备信息</translation>
    </message>
    <message>
        <source>PLC name:</source>
        <translation>PLC 名称:</translation>
    </message>
    <message>
        <source>PLC type:</source>
        <translation>PLC 类型:</translation>
    </message>
    <message>
        <source>PLC family：</source>
        <translation>PLC 系列：</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Rang</source>
        <translation>范围</translation>
    </message>
    <message>
        <source>Resources</source>
        <translation>资源</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>函数</translation>
    </message>
    <message>
        <source>FB</source>
        <translation>FB</translation>
    </message>
    <message>
        <source>FC</source>
        <translation>FC</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>注释</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>M auto-allocate from:</source>
        <translation>M 自动分配起始:</translation>
    </message>
    <message>
        <source>D auto-allocate from:</source>
        <translation>D 自动分配起始:</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>源</translation>
    </message>
    <message>
        <source>Region</source>
        <translation>区域</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>起始</translation>
    </message>
    <message>
        <source>End</source>
        <translation>结束</translation>
    </message>
    <message>
        <source>Fieldbus map</source>
        <translation>现场总线映射</translation>
    </message>
</context>
<context>
    <name>unEncryptDlg</name>
    <message>
        <source>Decrypt</source>
        <translation>解密</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>输入</translation>
    </message>
    <message>
        <source>Enter password:</source>
        <translation>输入密码:</translation>
    </message>
    <message>
        <source>Remember current password (effective only for this run)</source>
        <translation>记住当前密码（仅本次运行有效）</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>接受</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>作者</translation>
    </message>
    <message>
        <source>Version description</source>
        <translation>版本说明</translation>
    </message>
    <message>
        <source>Encrypt date</source>
        <translation>加密日期</translation>
    </message>
</context>
<context>
    <name>AiTextReplace</name>
    <message>
        <source>Re-Read(path); omit line and use a longer unique old_string, or fix line as span start</source>
        <translation>重新 Read(path)；省略 line 并使用更长且唯一的 old_string，或把 line 改为片段的起始行</translation>
    </message>
    <message>
        <source>Use Read(path) to confirm total_lines</source>
        <translation>使用 Read(path) 确认 total_lines</translation>
    </message>
    <message>
        <source>
... (truncated)</source>
        <translation>
...（已截断）</translation>
    </message>
    <message>
        <source>line %1 out of range; file has %2 lines</source>
        <translation>第 %1 行超出范围；文件只有 %2 行</translation>
    </message>
    <message>
        <source>old_string not found at line %1 (span %2 lines). actual:
%3</source>
        <translation>在第 %1 行未找到 old_string（片段 %2 行）。实际内容:
%3</translation>
    </message>
    <message>
        <source>span from line %1 needs %2 lines but file has only %3 lines. actual_from_line:
%4</source>
        <translation>从第 %1 行开始的片段需要 %2 行，但文件只有 %3 行。实际起始行内容:
%4</translation>
    </message>
    <message>
        <source>Omit line and use a longer unique old_string, or fix line as span start. Multi-line with line=: old_string must exactly match contiguous lines; single-line: substring OK. Re-Read and retry.</source>
        <translation>省略 line 并使用更长且唯一的 old_string，或把 line 改为片段起始行。多行且带 line= 时：old_string 必须与连续的若干行完全一致；单行时：子串即可。请重新 Read 后重试。</translation>
    </message>
</context>
<context>
    <name>ProgramVarForm</name>
    <message>
        <source>  System variable  </source>
        <translation>  系统变量  </translation>
    </message>
    <message>
        <source>  Using variables  </source>
        <translation>  使用变量  </translation>
    </message>
    <message>
        <source>Find usages</source>
        <translation>查找引用</translation>
    </message>
    <message>
        <source>Goto Edit</source>
        <translation>转到编辑</translation>
    </message>
    <message>
        <source>Program variable</source>
        <translation>程序变量</translation>
    </message>
</context>
<context>
    <name>RemoteVarForm</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>Add peer PLC</source>
        <translation>添加对端 PLC</translation>
    </message>
    <message>
        <source>Add row</source>
        <translation>添加行</translation>
    </message>
    <message>
        <source>Case sensitive match</source>
        <translation>区分大小写</translation>
    </message>
    <message>
        <source>Delete row</source>
        <translation>删除行</translation>
    </message>
    <message>
        <source>Find peer variable or local address</source>
        <translation>查找对端变量或本地地址</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Next match</source>
        <translation>下一个匹配</translation>
    </message>
    <message>
        <source>No other PLC in the project.</source>
        <translation>项目中没有其他 PLC。</translation>
    </message>
    <message>
        <source>Previous match</source>
        <translation>上一个匹配</translation>
    </message>
    <message>
        <source>Remote Variables</source>
        <translation>远程变量</translation>
    </message>
    <message>
        <source>Remote variable %1: the comm timeout %2 is below 1 ms; 500 ms is used.</source>
        <translation>远程变量 %1：通讯超时 %2 小于 1 ms，使用 500 ms。</translation>
    </message>
    <message>
        <source>Remote variable %1: the period %2 is outside 1 to 1000 ms; 10 ms is used.</source>
        <translation>远程变量 %1：周期 %2 不在 1 到 1000 ms 之间，使用 10 ms。</translation>
    </message>
    <message>
        <source>Remote variable tab %1: the period %2 is outside 1 to 1000 ms; 10 ms is used.</source>
        <translation>远程变量表 %1：周期 %2 不在 1 到 1000 ms 之间，使用 10 ms。</translation>
    </message>
    <message>
        <source>Select a peer PLC</source>
        <translation>选择对端 PLC</translation>
    </message>
    <message>
        <source>Select a remote variable tab first.</source>
        <translation>请先选择一个远程变量表。</translation>
    </message>
    <message>
        <source>redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>undo</source>
        <translation>撤销</translation>
    </message>
</context>
<context>
    <name>UserTypeForm</name>
    <message>
        <source>These type files were not read; they are kept as they are, and saving the project does not write them:
%1</source>
        <translation>以下类型文件未被读取；它们按原样保留，保存项目时不会写入：
%1</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>Add Variable</source>
        <translation>添加变量</translation>
    </message>
    <message>
        <source>Cannot create a folder in %1</source>
        <translation>无法在 %1 中创建文件夹</translation>
    </message>
    <message>
        <source>Cannot replace the folder %1</source>
        <translation>无法替换文件夹 %1</translation>
    </message>
    <message>
        <source>Enum definition</source>
        <translation>枚举定义</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>已锁定</translation>
    </message>
    <message>
        <source>Struct definition</source>
        <translation>结构体定义</translation>
    </message>
    <message>
        <source>The type files were not saved; %1 keeps its previous files:
%2</source>
        <translation>类型文件未保存；%1 保留原有文件:
%2</translation>
    </message>
    <message>
        <source>These TYPE declarations were not imported, their names are not type names:
%1</source>
        <translation>以下 TYPE 声明未导入，其名称不是类型名:
%1</translation>
    </message>
    <message>
        <source>These types were left out: their names are not type names and cannot name their files:
%1</source>
        <translation>以下类型已略过：其名称不是类型名，不能用作文件名:
%1</translation>
    </message>
    <message>
        <source>This type is locked and cannot be modified.</source>
        <translation>此类型已锁定，不能修改。</translation>
    </message>
    <message>
        <source>Type conversion to an illegal definition is not allowed!</source>
        <translation>不允许转换为非法定义！</translation>
    </message>
    <message>
        <source>export to excel</source>
        <translation>导出到 Excel</translation>
    </message>
    <message>
        <source>import from excel</source>
        <translation>从 Excel 导入</translation>
    </message>
    <message>
        <source>redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Lock this type</source>
        <translation>锁定此类型</translation>
    </message>
    <message>
        <source>Unlock this type</source>
        <translation>解锁此类型</translation>
    </message>
</context>
<context>
    <name>UserTypeTreeModel</name>
    <message>
        <source>Cannot open or read Excel file:
%1</source>
        <translation>无法打开或读取 Excel 文件:
%1</translation>
    </message>
    <message>
        <source>Cannot overwrite the file. It may be open in Excel:
%1</source>
        <translation>无法覆盖文件，它可能正在 Excel 中打开:
%1</translation>
    </message>
    <message>
        <source>Column count mismatch (expected %1, got %2) in file:
%3</source>
        <translation>列数不符（应为 %1，实际为 %2），文件:
%3</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>注释</translation>
    </message>
    <message>
        <source>Excel file exported successfully:
%1</source>
        <translation>Excel 文件导出成功:
%1</translation>
    </message>
    <message>
        <source>Excel file has no data rows:
%1</source>
        <translation>Excel 文件没有数据行:
%1</translation>
    </message>
    <message>
        <source>Excel file has no worksheet:
%1</source>
        <translation>Excel 文件没有工作表:
%1</translation>
    </message>
    <message>
        <source>Export failed</source>
        <translation>导出失败</translation>
    </message>
    <message>
        <source>Export file</source>
        <translation>导出文件</translation>
    </message>
    <message>
        <source>Export file (*.xlsx)</source>
        <translation>导出文件 (*.xlsx)</translation>
    </message>
    <message>
        <source>Export succeeded</source>
        <translation>导出成功</translation>
    </message>
    <message>
        <source>Failed to access Excel worksheet.</source>
        <translation>无法访问 Excel 工作表。</translation>
    </message>
    <message>
        <source>Failed to create Excel worksheet.</source>
        <translation>无法创建 Excel 工作表。</translation>
    </message>
    <message>
        <source>Failed to save Excel file:
%1</source>
        <translation>无法保存 Excel 文件:
%1</translation>
    </message>
    <message>
        <source>File does not exist:
%1</source>
        <translation>文件不存在:
%1</translation>
    </message>
    <message>
        <source>Import failed</source>
        <translation>导入失败</translation>
    </message>
    <message>
        <source>Import file</source>
        <translation>导入文件</translation>
    </message>
    <message>
        <source>Import file (*.xls *.xlsx)</source>
        <translation>导入文件 (*.xls *.xlsx)</translation>
    </message>
    <message>
        <source>Import succeeded</source>
        <translation>导入成功</translation>
    </message>
    <message>
        <source>Import user type from Excel</source>
        <translation>从 Excel 导入用户类型</translation>
    </message>
    <message>
        <source>Imported %1 rows from Excel file:
%2</source>
        <translation>已从 Excel 文件导入 %1 行:
%2</translation>
    </message>
    <message>
        <source>Init</source>
        <translation>初始值</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>No valid data rows found in Excel file:
%1</source>
        <translation>Excel 文件中没有有效数据行:
%1</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
</context>
<context>
    <name>UserTypeTreeview</name>
    <message>
        <source>Add to Current AI</source>
        <translation>添加到当前 AI</translation>
    </message>
    <message>
        <source>Append Row</source>
        <translation>追加行</translation>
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
        <source>Delete Row</source>
        <translation>删除行</translation>
    </message>
    <message>
        <source>Export to Excel</source>
        <translation>导出到 Excel</translation>
    </message>
    <message>
        <source>Import from Excel</source>
        <translation>从 Excel 导入</translation>
    </message>
    <message>
        <source>Insert Row</source>
        <translation>插入行</translation>
    </message>
    <message>
        <source>Invert Selection</source>
        <translation>反选</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
</context>
<context>
    <name>UserVarAddressAudit</name>
    <message>
        <source>Address conflict: &apos;%1&apos; (%2) in tab &apos;%3&apos; overlaps &apos;%4&apos; (%5) in tab &apos;%6&apos;</source>
        <translation>地址冲突：表“%3”中的“%1”(%2) 与表“%6”中的“%4”(%5) 重叠</translation>
    </message>
    <message>
        <source>Variable &apos;%1&apos; in tab &apos;%2&apos; has an empty address</source>
        <translation>表“%2”中的变量“%1”地址为空</translation>
    </message>
    <message>
        <source>Variable name &apos;%1&apos; in tab &apos;%2&apos; is invalid</source>
        <translation>表“%2”中的变量名“%1”无效</translation>
    </message>
    <message>
        <source>Variable name &apos;%1&apos; in tab &apos;%2&apos; is reserved (TRUE/FALSE are BOOL literals)</source>
        <translation>表“%2”中的变量名“%1”是保留字（TRUE/FALSE 是 BOOL 字面量）</translation>
    </message>
    <message>
        <source>Variable &apos;%1&apos; (%2) in tab &apos;%3&apos; is a hardware reference (AXIS_REF/HSC_REF/AXES_GROUP_REF) and can only be defined in hardware configuration, not in User variable table.</source>
        <translation>表“%3”中的变量“%1”（%2）是硬件引用（AXIS_REF/HSC_REF/AXES_GROUP_REF），只能在硬件配置中定义，不能定义在用户变量表中。</translation>
    </message>
    <message>
        <source>Variable name &apos;%1&apos; in tab &apos;%2&apos; is duplicated (also defined in tab &apos;%3&apos;); names must be unique across all tabs</source>
        <translation>表“%2”中的变量名“%1”重复（表“%3”中也有定义）；变量名在所有表中必须唯一</translation>
    </message>
</context>
<context>
    <name>UserVarPlaceholderResolver</name>
    <message>
        <source> (in tab &apos;%1&apos;)</source>
        <translation> （在表“%1”中）</translation>
    </message>
    <message>
        <source>Variable &apos;%1&apos; already exists as %2%3, but the write requested %4. Use the existing variable or choose a different name.</source>
        <translation>变量“%1”已以 %2%3 的形式存在，但本次写入要求 %4。请使用现有变量，或选择其他名称。</translation>
    </message>
</context>
<context>
    <name>InstructionGroup</name>
    <message>
        <source>Arithmetic</source>
        <translation>算术运算</translation>
    </message>
    <message>
        <source>Axis</source>
        <translation>轴</translation>
    </message>
    <message>
        <source>Bistable</source>
        <translation>双稳态</translation>
    </message>
    <message>
        <source>Bit logic</source>
        <translation>位逻辑</translation>
    </message>
    <message>
        <source>Bit shift</source>
        <translation>移位</translation>
    </message>
    <message>
        <source>Clock</source>
        <translation>时钟</translation>
    </message>
    <message>
        <source>Compare contact</source>
        <translation>比较触点</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>比较</translation>
    </message>
    <message>
        <source>Comparison</source>
        <translation>比较运算</translation>
    </message>
    <message>
        <source>Conversion</source>
        <translation>转换</translation>
    </message>
    <message>
        <source>Counter</source>
        <translation>计数器</translation>
    </message>
    <message>
        <source>Data move</source>
        <translation>数据传送</translation>
    </message>
    <message>
        <source>Edge</source>
        <translation>边沿</translation>
    </message>
    <message>
        <source>Hardware</source>
        <translation>硬件</translation>
    </message>
    <message>
        <source>Logic</source>
        <translation>逻辑运算</translation>
    </message>
    <message>
        <source>Numeric</source>
        <translation>数值运算</translation>
    </message>
    <message>
        <source>Program flow</source>
        <translation>程序控制</translation>
    </message>
    <message>
        <source>Real</source>
        <translation>实数运算</translation>
    </message>
    <message>
        <source>Request</source>
        <translation>请求</translation>
    </message>
    <message>
        <source>Rotation and shift</source>
        <translation>循环与移位</translation>
    </message>
    <message>
        <source>Selection</source>
        <translation>选择</translation>
    </message>
    <message>
        <source>String</source>
        <translation>字符串</translation>
    </message>
    <message>
        <source>Strings</source>
        <translation>字符串操作</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>表格</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>定时器</translation>
    </message>
</context>
<context>
    <name>VarMonitor</name>
    <message>
        <source>Add Variable</source>
        <translation>添加变量</translation>
    </message>
    <message>
        <source>Add to Monitor</source>
        <translation>添加到监控</translation>
    </message>
    <message>
        <source>Modfiy</source>
        <translation>修改</translation>
    </message>
    <message>
        <source>Nothing was written. These Modify Values are not valid:</source>
        <translation>未写入任何值。以下修改值无效:</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Monitor Variables</source>
        <translation>监控变量</translation>
    </message>
    <message>
        <source>Disable curve </source>
        <translation>禁用曲线 </translation>
    </message>
    <message>
        <source>Curve_%1</source>
        <translation>曲线_%1</translation>
    </message>
</context>
<context>
    <name>Var_formForm</name>
    <message>
        <source>Add Variable</source>
        <translation>添加变量</translation>
    </message>
    <message>
        <source>Add current tab to monitor</source>
        <translation>将当前表添加到监控</translation>
    </message>
    <message>
        <source>Failed to ensure default user variable tab &quot;%1&quot;</source>
        <translation>无法确保默认用户变量表“%1”</translation>
    </message>
    <message>
        <source>Find Var Name...</source>
        <translation>查找变量名...</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>已锁定</translation>
    </message>
    <message>
        <source>Next Match (Enter)</source>
        <translation>下一个匹配 (Enter)</translation>
    </message>
    <message>
        <source>PLC project is null</source>
        <translation>PLC 项目为空</translation>
    </message>
    <message>
        <source>Previous Match (Shift+Enter)</source>
        <translation>上一个匹配 (Shift+Enter)</translation>
    </message>
    <message>
        <source>This variable tab is locked and cannot be modified.</source>
        <translation>此变量表已锁定，不能修改。</translation>
    </message>
    <message>
        <source>User Variables</source>
        <translation>用户变量</translation>
    </message>
    <message>
        <source>User variable model not available</source>
        <translation>用户变量模型不可用</translation>
    </message>
    <message>
        <source>User variable tab widget not available</source>
        <translation>用户变量表窗口不可用</translation>
    </message>
    <message>
        <source>Variable section parsing error</source>
        <translation>变量段解析错误</translation>
    </message>
    <message>
        <source>redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Lock this tab</source>
        <translation>锁定此表</translation>
    </message>
    <message>
        <source>Unlock this tab</source>
        <translation>解锁此表</translation>
    </message>
    <message>
        <source>User variables</source>
        <translation>用户变量</translation>
    </message>
    <message>
        <source>Variable name &quot;%1&quot; is invalid. Use a valid identifier that is not a PLC address or reserved literal.</source>
        <translation>变量名“%1”无效。请使用不是 PLC 地址或保留字面量的有效标识符。</translation>
    </message>
</context>
<context>
    <name>Var_formFormAi</name>
    <message>
        <source>Explicit at is not allowed for AI user-variable writes: %1</source>
        <translation>AI 写入用户变量时不允许显式指定 at: %1</translation>
    </message>
    <message>
        <source>Invalid address &quot;%1&quot; for variable &quot;%2&quot;</source>
        <translation>变量“%2”的地址“%1”无效</translation>
    </message>
    <message>
        <source>Invalid initial value &quot;%1&quot; for variable &quot;%2&quot; of type %3</source>
        <translation>类型为 %3 的变量“%2”的初始值“%1”无效</translation>
    </message>
    <message>
        <source>Omit at and let the IDE allocate the address.</source>
        <translation>省略 at，由 IDE 分配地址。</translation>
    </message>
    <message>
        <source>PLC project is null</source>
        <translation>PLC 项目为空</translation>
    </message>
    <message>
        <source>The at field for variable &quot;%1&quot; must be a string</source>
        <translation>变量“%1”的 at 字段必须是字符串</translation>
    </message>
    <message>
        <source>The comment field for variable &quot;%1&quot; must be a string</source>
        <translation>变量“%1”的 comment 字段必须是字符串</translation>
    </message>
    <message>
        <source>The init field for variable &quot;%1&quot; must be a string</source>
        <translation>变量“%1”的 init 字段必须是字符串</translation>
    </message>
    <message>
        <source>Unknown or invalid type &quot;%1&quot; for variable &quot;%2&quot;</source>
        <translation>变量“%2”的类型“%1”未知或无效</translation>
    </message>
    <message>
        <source>Use a built-in type, a valid ARRAY/STRING type, or create the referenced user type first.</source>
        <translation>请使用内置类型、有效的 ARRAY/STRING 类型，或先创建所引用的用户类型。</translation>
    </message>
    <message>
        <source>Use a valid identifier that is not a PLC address or reserved literal.</source>
        <translation>请使用不是 PLC 地址或保留字面量的有效标识符。</translation>
    </message>
    <message>
        <source>Use rows shaped like {&quot;name&quot;:&quot;MyVar&quot;,&quot;type&quot;:&quot;REAL&quot;}.</source>
        <translation>请使用形如 {&quot;name&quot;:&quot;MyVar&quot;,&quot;type&quot;:&quot;REAL&quot;} 的行。</translation>
    </message>
    <message>
        <source>User variable row %1 must be a JSON object</source>
        <translation>用户变量第 %1 行必须是 JSON 对象</translation>
    </message>
    <message>
        <source>User variable row %1 requires non-empty name and type</source>
        <translation>用户变量第 %1 行需要非空的 name 和 type</translation>
    </message>
    <message>
        <source>Variable name &quot;%1&quot; already exists on tab &quot;%2&quot;.</source>
        <translation>变量名“%1”已存在于表“%2”中。</translation>
    </message>
    <message>
        <source>Variable name &quot;%1&quot; is duplicated in the submitted declarations.</source>
        <translation>变量名“%1”在提交的声明中重复。</translation>
    </message>
    <message>
        <source>Variable name &quot;%1&quot; is invalid.</source>
        <translation>变量名“%1”无效。</translation>
    </message>
    <message>
        <source>Variable name &quot;%1&quot; is reserved (TRUE/FALSE are BOOL literals).</source>
        <translation>变量名“%1”是保留字（TRUE/FALSE 是 BOOL 字面量）。</translation>
    </message>
    <message>
        <source>User variable model not available</source>
        <translation>用户变量模型不可用</translation>
    </message>
    <message>
        <source>An upsert variable is duplicated or conflicts with another patch operation</source>
        <translation>某个 upsert 变量重复，或与其他修补操作冲突</translation>
    </message>
    <message>
        <source>Cannot rename &quot;%1&quot; to &quot;%2&quot; because the target name already exists</source>
        <translation>无法将“%1”重命名为“%2”，因为目标名称已存在</translation>
    </message>
    <message>
        <source>Cannot rename missing variable &quot;%1&quot;</source>
        <translation>无法重命名不存在的变量“%1”</translation>
    </message>
    <message>
        <source>Do not use TRUE or FALSE as user variable names. Choose another identifier (e.g. bFlag, bEnabled).</source>
        <translation>不要使用 TRUE 或 FALSE 作为用户变量名。请选择其他标识符（例如 bFlag、bEnabled）。</translation>
    </message>
    <message>
        <source>Each delete item must be a non-empty variable name</source>
        <translation>每个 delete 项都必须是非空的变量名</translation>
    </message>
    <message>
        <source>Each rename item must be an object with from and to</source>
        <translation>每个 rename 项都必须是包含 from 和 to 的对象</translation>
    </message>
    <message>
        <source>Each rename item requires non-empty from and to</source>
        <translation>每个 rename 项都需要非空的 from 和 to</translation>
    </message>
    <message>
        <source>Each variable name may appear only once in the submitted declarations. Remove or rename the duplicate declaration.</source>
        <translation>在提交的声明中每个变量名只能出现一次。请删除或重命名重复的声明。</translation>
    </message>
    <message>
        <source>Empty tab — Write {&quot;vars&quot;:[...]} directly; do not ask_user to confirm the tab name.</source>
        <translation>空表——直接 Write {&quot;vars&quot;:[...]}；不要 ask_user 确认表名。</translation>
    </message>
    <message>
        <source>Example: upsert=[{&quot;name&quot;:&quot;foo&quot;,&quot;type&quot;:&quot;INT&quot;}], delete=[&quot;oldName&quot;], or rename=[{&quot;from&quot;:&quot;old&quot;,&quot;to&quot;:&quot;new&quot;}].</source>
        <translation>示例：upsert=[{&quot;name&quot;:&quot;foo&quot;,&quot;type&quot;:&quot;INT&quot;}]、delete=[&quot;oldName&quot;] 或 rename=[{&quot;from&quot;:&quot;old&quot;,&quot;to&quot;:&quot;new&quot;}]。</translation>
    </message>
    <message>
        <source>Failed to apply user variable StrReplace</source>
        <translation>应用用户变量 StrReplace 失败</translation>
    </message>
    <message>
        <source>Failed to apply user variable content</source>
        <translation>应用用户变量内容失败</translation>
    </message>
    <message>
        <source>Failed to create user variable tab: %1</source>
        <translation>创建用户变量表失败：%1</translation>
    </message>
    <message>
        <source>Fix invalid, reserved (TRUE/FALSE), duplicate names, or empty addresses in this User variable tab via Write/StrReplace; then ReadLints(build=true) again.</source>
        <translation>请通过 Write/StrReplace 修正此用户变量表中无效的、保留的（TRUE/FALSE）、重复的名称或空地址；然后再次 ReadLints(build=true)。</translation>
    </message>
    <message>
        <source>No active user variable tab</source>
        <translation>没有活动的用户变量表</translation>
    </message>
    <message>
        <source>No matching variables were changed</source>
        <translation>没有变量被更改</translation>
    </message>
    <message>
        <source>PLC project is not ready for user variable build lint</source>
        <translation>PLC 项目尚未准备好进行用户变量编译检查</translation>
    </message>
    <message>
        <source>Rename &quot;%1&quot; to &quot;%2&quot; conflicts with another patch operation</source>
        <translation>将“%1”重命名为“%2”与其他修补操作冲突</translation>
    </message>
    <message>
        <source>Row %1: variable &quot;%2&quot; has an invalid data type and cannot be read by AI.</source>
        <translation>第 %1 行：变量“%2”的数据类型无效，AI 无法读取。</translation>
    </message>
    <message>
        <source>Row %1: variable &quot;%2&quot; is visible in the table but cannot be resolved in the PLC project and cannot be read by AI.</source>
        <translation>第 %1 行：变量“%2”在表中可见，但无法在 PLC 项目中解析，AI 无法读取。</translation>
    </message>
    <message>
        <source>Row %1: variable name &quot;%2&quot; is invalid or is a PLC address (e.g. M0/D0) and cannot be read or modified by AI. Rename or delete this row in the User variable table.</source>
        <translation>第 %1 行：变量名“%2”无效或是 PLC 地址（例如 M0/D0），AI 无法读取或修改。请在用户变量表中重命名或删除该行。</translation>
    </message>
    <message>
        <source>Some variable rows could not be read; see errors[]. Rename or delete invalid names (e.g. M0/D0) before editing those rows.</source>
        <translation>部分变量行无法读取；见 errors[]。编辑这些行之前，请重命名或删除无效的名称（例如 M0/D0）。</translation>
    </message>
    <message>
        <source>Tab &quot;%1&quot;: %2</source>
        <translation>表“%1”：%2</translation>
    </message>
    <message>
        <source>Tab does not exist yet — Write(path, content=...) creates and writes.</source>
        <translation>表尚不存在——Write(path, content=...) 会创建并写入。</translation>
    </message>
    <message>
        <source>Use content={&quot;vars&quot;:[{&quot;name&quot;:&quot;MyVar&quot;,&quot;type&quot;:&quot;REAL&quot;}]}.</source>
        <translation>请使用 content={&quot;vars&quot;:[{&quot;name&quot;:&quot;MyVar&quot;,&quot;type&quot;:&quot;REAL&quot;}]}。</translation>
    </message>
    <message>
        <source>Use path like PLC_0/User variable/&lt;TabName&gt;. Pass one or more top-level upsert, delete, or rename arrays.</source>
        <translation>请使用 PLC_0/User variable/&lt;TabName&gt; 这样的路径。传入一个或多个顶层的 upsert、delete 或 rename 数组。</translation>
    </message>
    <message>
        <source>User variable StrReplace contains no operations</source>
        <translation>用户变量 StrReplace 中没有任何操作</translation>
    </message>
    <message>
        <source>User variable StrReplace requires path with tab name</source>
        <translation>用户变量 StrReplace 需要带表名的路径</translation>
    </message>
    <message>
        <source>User variable StrReplace requires upsert, delete, or rename</source>
        <translation>用户变量 StrReplace 需要 upsert、delete 或 rename</translation>
    </message>
    <message>
        <source>User variable Write content must be a JSON object: %1</source>
        <translation>用户变量 Write 的 content 必须是 JSON 对象：%1</translation>
    </message>
    <message>
        <source>User variable Write content requires a vars array</source>
        <translation>用户变量 Write 的 content 需要 vars 数组</translation>
    </message>
    <message>
        <source>User variable lock requires path with tab name</source>
        <translation>锁定用户变量需要带表名的路径</translation>
    </message>
    <message>
        <source>User variable names must be unique across all tabs. Rename this variable, or update/delete the existing row on tab &quot;%1&quot;.</source>
        <translation>用户变量名在所有表中必须唯一。请重命名该变量，或更新/删除表“%1”中的现有行。</translation>
    </message>
    <message>
        <source>User variable tab %1 holds rows that cannot be read (%2); fix or delete them before replacing the tab</source>
        <translation>用户变量表 %1 中有无法读取的行（%2）；替换该表之前请先修正或删除它们</translation>
    </message>
    <message>
        <source>User variable tab %1 not found</source>
        <translation>未找到用户变量表 %1</translation>
    </message>
    <message>
        <source>User variable table cannot be deleted via Delete tool</source>
        <translation>用户变量表不能通过 Delete 工具删除</translation>
    </message>
    <message>
        <source>User variable upsert, delete, and rename fields must be arrays</source>
        <translation>用户变量的 upsert、delete 和 rename 字段必须是数组</translation>
    </message>
    <message>
        <source>Variable &quot;%1&quot; is touched by more than one patch operation</source>
        <translation>变量“%1”被多个修补操作涉及</translation>
    </message>
    <message>
        <source>Write {&quot;vars&quot;:[...]} on a path that includes the tab name. StrReplace requires a path with a tab name.</source>
        <translation>请在包含表名的路径上 Write {&quot;vars&quot;:[...]}。StrReplace 需要带表名的路径。</translation>
    </message>
    <message>
        <source>Write {&quot;vars&quot;:[...]} without at for IDE auto-allocation. StrReplace uses top-level upsert/delete/rename fields.</source>
        <translation>Write {&quot;vars&quot;:[...]} 时不带 at，由 IDE 自动分配地址。StrReplace 使用顶层的 upsert/delete/rename 字段。</translation>
    </message>
    <message>
        <source>row %1 (&quot;%2&quot;)</source>
        <translation>第 %1 行（&quot;%2&quot;）</translation>
    </message>
</context>
<context>
    <name>DefineVar_Form</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Add Variable</source>
        <translation>添加变量</translation>
    </message>
    <message>
        <source>undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Define Variables</source>
        <translation>定义变量</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
    <message>
        <source>Lable</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Const Variables</source>
        <translation>常量</translation>
    </message>
    <message>
        <source>&lt;Add input&gt;</source>
        <translation>&lt;添加输入&gt;</translation>
    </message>
</context>
<context>
    <name>FBColumnDelegate</name>
    <message>
        <source>more..</source>
        <translation>更多..</translation>
    </message>
</context>
<context>
    <name>FBVarEditForm</name>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Type conversion to an illegal definition is not allowed!</source>
        <translation>不允许转换为非法定义！</translation>
    </message>
    <message>
        <source>Modify Value</source>
        <translation>修改值</translation>
    </message>
    <message>
        <source>File Open</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>Can&apos;t open: %1</source>
        <translation>无法打开: %1</translation>
    </message>
</context>
<context>
    <name>FBVarTreeModel</name>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>Var Name</source>
        <translation>变量名</translation>
    </message>
    <message>
        <source>NONE_Name</source>
        <translation>NONE_Name</translation>
    </message>
    <message>
        <source>Nvm</source>
        <translation>掉电保持</translation>
    </message>
    <message>
        <source>Modify Enable</source>
        <translation>修改使能</translation>
    </message>
</context>
<context>
    <name>FBVarTreeView</name>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Cannot exceed 256 rows</source>
        <translation>不能超过 256 行</translation>
    </message>
    <message>
        <source>Apply Modify Value</source>
        <translation>应用修改值</translation>
    </message>
    <message>
        <source>Add Curve </source>
        <translation>添加曲线 </translation>
    </message>
    <message>
        <source>Append Row</source>
        <translation>追加行</translation>
    </message>
    <message>
        <source>Insert Row</source>
        <translation>插入行</translation>
    </message>
    <message>
        <source>Delete Row</source>
        <translation>删除行</translation>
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
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation>移除 %1</translation>
    </message>
    <message>
        <source>Add %1</source>
        <translation>添加 %1</translation>
    </message>
    <message>
        <source>Toggle Edit Mode</source>
        <translation>切换编辑模式</translation>
    </message>
</context>
<context>
    <name>NvmColumnDelegate</name>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
</context>
<context>
    <name>TypeEditForm</name>
    <message>
        <source>it is not a regular file</source>
        <translation>它不是普通文件</translation>
    </message>
    <message>
        <source>it is larger than %1 MiB</source>
        <translation>它大于 %1 MiB</translation>
    </message>
    <message>
        <source>it cannot be read by this user</source>
        <translation>当前用户无法读取它</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>The type name &quot;%1&quot; cannot name a file.</source>
        <translation>类型名“%1”不能用作文件名。</translation>
    </message>
    <message>
        <source>Cannot create the folder %1</source>
        <translation>无法创建文件夹 %1</translation>
    </message>
    <message>
        <source>Cannot write the file %1</source>
        <translation>无法写入文件 %1</translation>
    </message>
</context>
<context>
    <name>UserVarTreeModel</name>
    <message>
        <source>External Access</source>
        <translation>外部访问</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>Var Name</source>
        <translation>变量名</translation>
    </message>
    <message>
        <source>Nvm</source>
        <translation>掉电保持</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
</context>
<context>
    <name>UserVarTreeView</name>
    <message>
        <source>Auto-number Addresses</source>
        <translation>自动编排地址</translation>
    </message>
    <message>
        <source>Add to Monitor</source>
        <translation>添加到监控</translation>
    </message>
    <message>
        <source>Add to Current AI</source>
        <translation>添加到当前 AI</translation>
    </message>
</context>
<context>
    <name>VarMoniterTreeModel</name>
    <message>
        <source>Modify Value</source>
        <translation>修改值</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Row %1 (%2): &quot;%3&quot; is not a value of the type %4.</source>
        <translation>第 %1 行 (%2)：“%3”不是类型 %4 的值。</translation>
    </message>
    <message>
        <source>Row %1 (%2): &quot;%3&quot; is outside the range of the type %4 (%5 to %6).</source>
        <translation>第 %1 行 (%2)：“%3”超出类型 %4 的范围（%5 到 %6）。</translation>
    </message>
</context>
<context>
    <name>VarMoniterTreeView</name>
    <message>
        <source>Auto-number Addresses</source>
        <translation>自动编排地址</translation>
    </message>
    <message>
        <source>Add Curve </source>
        <translation>添加曲线 </translation>
    </message>
</context>
<context>
    <name>VarTreeModel</name>
    <message>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Init Value</source>
        <translation>初始值</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
    <message>
        <source>Show Format</source>
        <translation>显示格式</translation>
    </message>
    <message>
        <source>Discription</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>Nvm</source>
        <translation>掉电保持</translation>
    </message>
    <message>
        <source>Modify Enable</source>
        <translation>修改使能</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Batch edit</source>
        <translation>批量编辑</translation>
    </message>
    <message>
        <source>Export failed</source>
        <translation>导出失败</translation>
    </message>
    <message>
        <source>Cannot overwrite the file. It may be open in Excel:
%1</source>
        <translation>无法覆盖文件，它可能正在 Excel 中打开:
%1</translation>
    </message>
    <message>
        <source>Failed to create Excel worksheet.</source>
        <translation>无法创建 Excel 工作表。</translation>
    </message>
    <message>
        <source>Failed to access Excel worksheet.</source>
        <translation>无法访问 Excel 工作表。</translation>
    </message>
    <message>
        <source>Failed to save Excel file:
%1</source>
        <translation>无法保存 Excel 文件:
%1</translation>
    </message>
    <message>
        <source>Export file</source>
        <translation>导出文件</translation>
    </message>
    <message>
        <source>Export file (*.xlsx)</source>
        <translation>导出文件 (*.xlsx)</translation>
    </message>
    <message>
        <source>Export succeeded</source>
        <translation>导出成功</translation>
    </message>
    <message>
        <source>Excel file exported successfully:
%1</source>
        <translation>Excel 文件导出成功:
%1</translation>
    </message>
    <message>
        <source>Import file</source>
        <translation>导入文件</translation>
    </message>
    <message>
        <source>Import file (*.xlsx)</source>
        <translation>导入文件 (*.xlsx)</translation>
    </message>
    <message>
        <source>Import failed</source>
        <translation>导入失败</translation>
    </message>
    <message>
        <source>File does not exist:
%1</source>
        <translation>文件不存在:
%1</translation>
    </message>
    <message>
        <source>Cannot open or read Excel file:
%1</source>
        <translation>无法打开或读取 Excel 文件:
%1</translation>
    </message>
    <message>
        <source>Excel file has no worksheet:
%1</source>
        <translation>Excel 文件没有工作表:
%1</translation>
    </message>
    <message>
        <source>Excel file has no data rows:
%1</source>
        <translation>Excel 文件没有数据行:
%1</translation>
    </message>
    <message>
        <source>Excel file must include the %1 column exported by this application:
%2</source>
        <translation>Excel 文件必须包含本程序导出的 %1 列:
%2</translation>
    </message>
    <message>
        <source>Column count mismatch (expected %1, got %2) in file:
%3</source>
        <translation>列数不符（应为 %1，实际为 %2），文件:
%3</translation>
    </message>
    <message>
        <source>No valid data rows found in Excel file:
%1</source>
        <translation>Excel 文件中没有有效数据行:
%1</translation>
    </message>
    <message>
        <source>Import validation failed</source>
        <translation>导入校验失败</translation>
    </message>
    <message>
        <source>Row %1: type &quot;%2&quot; is empty or unknown; the row was skipped.</source>
        <translation>第 %1 行：类型“%2”为空或未知，已跳过该行。</translation>
    </message>
    <message>
        <source>No rows were imported. Please check the Excel data and variable types.</source>
        <translation>未导入任何行。请检查 Excel 数据和变量类型。</translation>
    </message>
    <message>
        <source>Import variables from Excel</source>
        <translation>从 Excel 导入变量</translation>
    </message>
    <message>
        <source>Import finished</source>
        <translation>导入完成</translation>
    </message>
    <message>
        <source>Auto-number Addresses</source>
        <translation>自动编排地址</translation>
    </message>
    <message>
        <source>The value byte &quot;%1&quot; is not a number from 0 to 255.</source>
        <translation>值字节“%1”不是 0 到 255 之间的数。</translation>
    </message>
</context>
<context>
    <name>VarTreeView</name>
    <message>
        <source>Export to Excel</source>
        <translation>导出到 Excel</translation>
    </message>
    <message>
        <source>Import from Excel</source>
        <translation>从 Excel 导入</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Invert Selection</source>
        <translation>反选</translation>
    </message>
    <message>
        <source>Go to type define</source>
        <translation>转到类型定义</translation>
    </message>
    <message>
        <source>Append Row</source>
        <translation>追加行</translation>
    </message>
    <message>
        <source>Insert Row</source>
        <translation>插入行</translation>
    </message>
    <message>
        <source>Delete Row</source>
        <translation>删除行</translation>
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
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
</context>
<context>
    <name>VarTreeWidget</name>
    <message>
        <source>Adder</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>Lable</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Inital Value</source>
        <translation>初始值</translation>
    </message>
    <message>
        <source>Nvm</source>
        <translation>掉电保持</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>&lt;Add input&gt;</source>
        <translation>&lt;添加输入&gt;</translation>
    </message>
    <message>
        <source>Non-Volatile</source>
        <translation>掉电保持</translation>
    </message>
    <message>
        <source>Volatile</source>
        <translation>非掉电保持</translation>
    </message>
    <message>
        <source>Invalid</source>
        <translation>无效</translation>
    </message>
    <message>
        <source>: The internal variable name is invalid !
(1)  It can only be composed of letters, numbers, Chinese characters and cannot start with numbers ;
(2)  Cannot have the same name as software component form, constant, standard data type, instruction, subroutine name, interrupt subroutine name</source>
        <translation>：内部变量名无效！
(1) 只能由字母、数字、汉字组成，且不能以数字开头；
(2) 不能与软元件、常量、标准数据类型、指令、子程序名、中断子程序名同名</translation>
    </message>
    <message>
        <source>: The internal variable name cannot be the same !
</source>
        <translation>：内部变量名不能相同！
</translation>
    </message>
</context>
<context>
    <name>HmiManagerFrame</name>
    <message>
        <source>The write is refused: the save would refuse the HMI: %1</source>
        <translation>写入被拒绝：保存将拒绝该 HMI：%1</translation>
    </message>
    <message>
        <source>The screen id %1 differs from the screen %2 only in case: the screen was imported as %3.</source>
        <translation>画面 ID %1 与画面 %2 仅大小写不同：该画面已作为 %3 导入。</translation>
    </message>
    <message>
        <source>The screen &apos;%1&apos; already exists; screen ids must differ in more than case.</source>
        <translation>画面“%1”已存在；画面 ID 不能仅大小写不同。</translation>
    </message>
    <message>
        <source>Not redone: the tag id %1 is taken by another tag since the rename of %2 was undone.</source>
        <translation>未重做：撤销 %2 的重命名后，标签 ID %1 已被另一个标签占用。</translation>
    </message>
    <message>
        <source>palisade started but the transfer port %1 is not ready: %2</source>
        <translation>palisade 已启动，但传输端口 %1 尚未就绪：%2</translation>
    </message>
    <message>
        <source>the designer cannot take the screen %1</source>
        <translation>设计器无法接受画面 %1</translation>
    </message>
    <message>
        <source>The screen id %1 cannot be taken: %2 The screen was imported as %3.</source>
        <translation>无法采用画面 ID %1：%2 该画面已导入为 %3。</translation>
    </message>
    <message>
        <source>The panel would refuse the HMI: its pack is %1 bytes as the zip stores it, more than the %2 it takes in one transfer.</source>
        <translation>面板会拒绝此 HMI：其包按 zip 存储为 %1 字节，超过一次传输可接收的 %2。</translation>
    </message>
    <message>
        <source>Read-only: this HMI could not be read whole (%1). It shows what could be read; its files are kept as they are and no save writes over them.</source>
        <translation>只读：无法完整读取此 HMI（%1）。这里显示能读取的部分；它的文件保持原样，任何保存都不会覆盖它们。</translation>
    </message>
    <message>
        <source>Not changed. %1</source>
        <translation>未作更改。%1</translation>
    </message>
    <message>
        <source>navigation bar</source>
        <translation>导航栏</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>无法读取</translation>
    </message>
    <message>
        <source>The screen id is %1 bytes long; at most %2 bytes (UTF-8) fit the name of its file.</source>
        <translation>画面 ID 长 %1 字节；其文件名最多容纳 %2 字节（UTF-8）。</translation>
    </message>
    <message>
        <source>The panel would refuse the HMI: %1 holds %2, past what it reads of one file.</source>
        <translation>面板将拒绝该 HMI：%1 含有 %2，超出其对单个文件的读取上限。</translation>
    </message>
    <message>
        <source>Rename tag</source>
        <translation>重命名变量</translation>
    </message>
    <message>
        <source>HMI download to local simulation failed: %1</source>
        <translation>HMI 下载到本地仿真失败：%1</translation>
    </message>
    <message>
        <source>Cannot import %1: %2</source>
        <translation>无法导入 %1：%2</translation>
    </message>
    <message numerus="yes">
        <source>%n place(s) go to it and will then go nowhere: %1.</source>
        <translation>
            <numerusform>有 %n 处跳转到该画面，删除后将无处可去：%1。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n binding(s), action(s), alarm(s), trend pen(s) and recipe value(s) use the tag %1. Rename them to %2 as well?
No renames the tag alone; they then name a tag that does not exist.</source>
        <translation>
            <numerusform>%n 个绑定、动作、报警、趋势笔和配方值使用变量 %1。是否也将它们重命名为 %2？
选择“否”只重命名变量本身；它们随后将引用一个不存在的变量。</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: the screen&apos;s file holds %2, past what the panel reads of one file; the panel would refuse the whole HMI</source>
        <translation>%1：画面文件含有 %2，超出面板对单个文件的读取上限；面板将拒绝整个 HMI</translation>
    </message>
    <message>
        <source> and %1 more</source>
        <translation> 及另外 %1 个</translation>
    </message>
    <message>
        <source>HMI</source>
        <translation>HMI</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>Screens</source>
        <translation>画面</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>Id</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>Startup screen</source>
        <translation>启动画面</translation>
    </message>
    <message>
        <source>Preview from startup</source>
        <translation>从启动画面预览</translation>
    </message>
    <message>
        <source>New screen</source>
        <translation>新建画面</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Templates</source>
        <translation>模板</translation>
    </message>
    <message>
        <source>Used by</source>
        <translation>使用者</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>Default template</source>
        <translation>默认模板</translation>
    </message>
    <message>
        <source>New template</source>
        <translation>新建模板</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Set as default</source>
        <translation>设为默认</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Dialogs</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>New dialog</source>
        <translation>新建对话框</translation>
    </message>
    <message>
        <source>Navigation</source>
        <translation>导航</translation>
    </message>
    <message>
        <source>In menu</source>
        <translation>显示在菜单中</translation>
    </message>
    <message>
        <source>Screen</source>
        <translation>画面</translation>
    </message>
    <message>
        <source>Menu label</source>
        <translation>菜单标签</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Alarms</source>
        <translation>报警</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>消息</translation>
    </message>
    <message>
        <source>Severity</source>
        <translation>等级</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>分组</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>变量</translation>
    </message>
    <message>
        <source>Recipes</source>
        <translation>配方</translation>
    </message>
    <message>
        <source>Params</source>
        <translation>参数</translation>
    </message>
    <message>
        <source>Trends</source>
        <translation>趋势</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>范围</translation>
    </message>
    <message>
        <source>Pens</source>
        <translation>画笔</translation>
    </message>
    <message>
        <source>Users</source>
        <translation>用户</translation>
    </message>
    <message>
        <source>Require login (Runtime and preview)</source>
        <translation>需要登录（运行时和预览）</translation>
    </message>
    <message>
        <source>Guest level</source>
        <translation>访客等级</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>关</translation>
    </message>
    <message>
        <source>Inactivity timeout</source>
        <translation>无操作超时</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>等级</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>PIN / Password</source>
        <translation>PIN / 密码</translation>
    </message>
    <message>
        <source>Runtime</source>
        <translation>运行时</translation>
    </message>
    <message>
        <source>Startup language</source>
        <translation>启动语言</translation>
    </message>
    <message>
        <source>History language</source>
        <translation>历史语言</translation>
    </message>
    <message>
        <source>Project id</source>
        <translation>项目 id</translation>
    </message>
    <message>
        <source>Alarm history max</source>
        <translation>报警历史上限</translation>
    </message>
    <message>
        <source>Keep alarm history after reload</source>
        <translation>重新加载后保留报警历史</translation>
    </message>
    <message>
        <source>Operation log limit</source>
        <translation>操作日志上限</translation>
    </message>
    <message>
        <source>Keep operation log after reload</source>
        <translation>重新加载后保留操作日志</translation>
    </message>
    <message>
        <source>Numeric</source>
        <translation>数字</translation>
    </message>
    <message>
        <source>Alphanumeric</source>
        <translation>字母数字</translation>
    </message>
    <message>
        <source>On-screen keyboard</source>
        <translation>屏幕键盘</translation>
    </message>
    <message>
        <source>Device address</source>
        <translation>设备地址</translation>
    </message>
    <message>
        <source>Set for the local runtime</source>
        <translation>设为本地运行时</translation>
    </message>
    <message>
        <source>Transfer unlock password</source>
        <translation>传输解锁密码</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>变量</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>Cycle</source>
        <translation>周期</translation>
    </message>
    <message>
        <source>RW</source>
        <translation>读写</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>质量</translation>
    </message>
    <message>
        <source>Show PLC mapped variables</source>
        <translation>显示 PLC 映射变量</translation>
    </message>
    <message>
        <source>Clean unreferenced</source>
        <translation>清除未引用项</translation>
    </message>
    <message>
        <source>Scripts</source>
        <translation>脚本</translation>
    </message>
    <message>
        <source>Script</source>
        <translation>脚本</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>任务</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>事件</translation>
    </message>
    <message>
        <source>Trigger</source>
        <translation>触发</translation>
    </message>
    <message>
        <source>Script id</source>
        <translation>脚本 id</translation>
    </message>
    <message>
        <source>Connections</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Driver series</source>
        <translation>驱动系列</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>主机</translation>
    </message>
    <message>
        <source>Timeout</source>
        <translation>超时</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Locales</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Default language</source>
        <translation>默认语言</translation>
    </message>
    <message>
        <source>Add language</source>
        <translation>添加语言</translation>
    </message>
    <message>
        <source>Remove language</source>
        <translation>移除语言</translation>
    </message>
    <message>
        <source>Resources</source>
        <translation>资源</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>路径</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>种类</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>文件大小</translation>
    </message>
    <message>
        <source>Nodes</source>
        <translation>节点</translation>
    </message>
    <message>
        <source>Add from gallery</source>
        <translation>从图库添加</translation>
    </message>
    <message>
        <source>Find...</source>
        <translation>查找...</translation>
    </message>
    <message>
        <source>Case sensitive match</source>
        <translation>区分大小写</translation>
    </message>
    <message>
        <source>Match whole words</source>
        <translation>全字匹配</translation>
    </message>
    <message>
        <source>Use regular expression</source>
        <translation>使用正则表达式</translation>
    </message>
    <message>
        <source>Previous Match (Shift+Enter)</source>
        <translation>上一个匹配 (Shift+Enter)</translation>
    </message>
    <message>
        <source>Next Match (Enter)</source>
        <translation>下一个匹配 (Enter)</translation>
    </message>
    <message>
        <source>Show as a list</source>
        <translation>以列表显示</translation>
    </message>
    <message>
        <source>Show screen thumbnails</source>
        <translation>显示画面缩略图</translation>
    </message>
    <message>
        <source>Send to AI</source>
        <translation>发送给 AI</translation>
    </message>
    <message>
        <source>Send selected to AI</source>
        <translation>将所选发送给 AI</translation>
    </message>
    <message>
        <source>Variable %1 is read-only.</source>
        <translation>变量 %1 为只读。</translation>
    </message>
    <message>
        <source>Connection %1 is offline.</source>
        <translation>连接 %1 离线。</translation>
    </message>
    <message>
        <source>Screen %1 does not exist.</source>
        <translation>画面 %1 不存在。</translation>
    </message>
    <message>
        <source>Access denied for this page (level %1 required).</source>
        <translation>无权访问此页面（需要等级 %1）。</translation>
    </message>
    <message>
        <source>Set a startup screen first.</source>
        <translation>请先设置启动画面。</translation>
    </message>
    <message>
        <source>Select a screen first.</source>
        <translation>请先选择一个画面。</translation>
    </message>
    <message>
        <source>Delete screen %1?</source>
        <translation>删除画面 %1？</translation>
    </message>
    <message>
        <source>Delete template %1?</source>
        <translation>删除模板 %1？</translation>
    </message>
    <message>
        <source>Delete template %1? These pages use it: %2</source>
        <translation>删除模板 %1？以下页面正在使用它: %2</translation>
    </message>
    <message>
        <source>Delete dialog %1?</source>
        <translation>删除对话框 %1？</translation>
    </message>
    <message>
        <source>Select a template first.</source>
        <translation>请先选择一个模板。</translation>
    </message>
    <message>
        <source>Select a dialog first.</source>
        <translation>请先选择一个对话框。</translation>
    </message>
    <message>
        <source>Rename screen</source>
        <translation>重命名画面</translation>
    </message>
    <message>
        <source>Screen id:</source>
        <translation>画面 id:</translation>
    </message>
    <message>
        <source>Invalid screen id.</source>
        <translation>画面 id 无效。</translation>
    </message>
    <message>
        <source>A screen with this id already exists.</source>
        <translation>已存在此 id 的画面。</translation>
    </message>
    <message>
        <source>Export screen</source>
        <translation>导出画面</translation>
    </message>
    <message>
        <source>JSON (*.json)</source>
        <translation>JSON (*.json)</translation>
    </message>
    <message>
        <source>Screen %1 was not found.</source>
        <translation>未找到画面 %1。</translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation>无法写入 %1</translation>
    </message>
    <message>
        <source>Import screen</source>
        <translation>导入画面</translation>
    </message>
    <message>
        <source>Cannot read %1</source>
        <translation>无法读取 %1</translation>
    </message>
    <message>
        <source>Invalid JSON: %1</source>
        <translation>JSON 无效: %1</translation>
    </message>
    <message>
        <source>Failed to import screen.</source>
        <translation>导入画面失败。</translation>
    </message>
    <message>
        <source>(Default)</source>
        <translation>（默认）</translation>
    </message>
    <message>
        <source>(None)</source>
        <translation>（无）</translation>
    </message>
    <message>
        <source>Template</source>
        <translation>模板</translation>
    </message>
    <message>
        <source>Template id:</source>
        <translation>模板 id:</translation>
    </message>
    <message>
        <source>(Empty)</source>
        <translation>（空）</translation>
    </message>
    <message>
        <source>Copy from</source>
        <translation>复制自</translation>
    </message>
    <message>
        <source>Set as default template</source>
        <translation>设为默认模板</translation>
    </message>
    <message>
        <source>Dialog id:</source>
        <translation>对话框 id:</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>高度</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>下移</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>Used by: %1</source>
        <translation>使用者: %1</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Simulation</source>
        <translation>仿真</translation>
    </message>
    <message>
        <source>Communication settings</source>
        <translation>通讯设置</translation>
    </message>
    <message>
        <source>Upload HMI</source>
        <translation>上传 HMI</translation>
    </message>
    <message>
        <source>Set startup screen</source>
        <translation>设置启动画面</translation>
    </message>
    <message>
        <source>Export pack</source>
        <translation>导出包</translation>
    </message>
    <message>
        <source>Validate</source>
        <translation>校验</translation>
    </message>
    <message>
        <source>Open folder in File Explorer</source>
        <translation>在文件管理器中打开文件夹</translation>
    </message>
    <message>
        <source>Reload runtime</source>
        <translation>重新加载运行时</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>Move earlier</source>
        <translation>前移</translation>
    </message>
    <message>
        <source>Move later</source>
        <translation>后移</translation>
    </message>
    <message>
        <source>Set as startup screen</source>
        <translation>设为启动画面</translation>
    </message>
    <message>
        <source>Cannot set %1 as startup screen.</source>
        <translation>无法将 %1 设为启动画面。</translation>
    </message>
    <message>
        <source>Save as template</source>
        <translation>另存为模板</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>%1 / %2 quality</source>
        <translation>%1 / %2 质量</translation>
    </message>
    <message>
        <source>%1 / action %2</source>
        <translation>%1 / 动作 %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>(empty)</source>
        <translation>（空）</translation>
    </message>
    <message>
        <source>(inline)</source>
        <translation>（内联）</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>（无）</translation>
    </message>
    <message>
        <source>90-degree pipe elbow for turning a process line.</source>
        <translation>用于管线转向的 90 度弯头。</translation>
    </message>
    <message>
        <source>A connection with this id already exists.</source>
        <translation>已存在此 id 的连接。</translation>
    </message>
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
        <source>Ack required</source>
        <translation>需确认</translation>
    </message>
    <message>
        <source>Add to project</source>
        <translation>添加到工程</translation>
    </message>
    <message>
        <source>Air damper with a rotating vane.</source>
        <translation>带旋转叶片的风阀。</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>报警</translation>
    </message>
    <message>
        <source>An alarm with this id already exists.</source>
        <translation>已存在此 id 的报警。</translation>
    </message>
    <message>
        <source>Analog gauge dial with a rotating needle.</source>
        <translation>带旋转指针的模拟表盘。</translation>
    </message>
    <message>
        <source>At time (HH:mm:ss)</source>
        <translation>定时（HH:mm:ss）</translation>
    </message>
    <message>
        <source>Axial fan with spinning blades for air or gas.</source>
        <translation>用于空气或气体的轴流风机，叶片旋转。</translation>
    </message>
    <message>
        <source>Belt conveyor with a movable item marker.</source>
        <translation>带可移动物料标记的皮带输送机。</translation>
    </message>
    <message>
        <source>Browse PLC variables</source>
        <translation>浏览 PLC 变量</translation>
    </message>
    <message>
        <source>Butterfly valve</source>
        <translation>蝶阀</translation>
    </message>
    <message>
        <source>Butterfly valve with a rotating disc for throttling.</source>
        <translation>带旋转阀板的节流蝶阀。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Cannot create a variable for PLC path %1</source>
        <translation>无法为 PLC 路径 %1 创建变量</translation>
    </message>
    <message>
        <source>Cannot import the selected scene.</source>
        <translation>无法导入所选场景。</translation>
    </message>
    <message>
        <source>Cannot read the selected file.</source>
        <translation>无法读取所选文件。</translation>
    </message>
    <message>
        <source>Cannot resolve PLC path %1</source>
        <translation>无法解析 PLC 路径 %1</translation>
    </message>
    <message>
        <source>Cannot store the transfer port: %1</source>
        <translation>无法保存传输端口：%1</translation>
    </message>
    <message>
        <source>Cannot store the transfer port: cannot write %1</source>
        <translation>无法保存传输端口：无法写入 %1</translation>
    </message>
    <message>
        <source>Cannot store the transfer unlock password: %1</source>
        <translation>无法保存传输解锁密码：%1</translation>
    </message>
    <message>
        <source>Capacity</source>
        <translation>容量</translation>
    </message>
    <message>
        <source>Centrifugal pump with a spinning impeller.</source>
        <translation>叶轮旋转的离心泵。</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>注释</translation>
    </message>
    <message>
        <source>Compressor</source>
        <translation>压缩机</translation>
    </message>
    <message>
        <source>Compressor housing with a rotating rotor.</source>
        <translation>转子旋转的压缩机壳体。</translation>
    </message>
    <message>
        <source>Conical hopper with a level band for bulk material.</source>
        <translation>带料位带的锥形料斗，用于散装物料。</translation>
    </message>
    <message>
        <source>Control skin gallery</source>
        <translation>控件皮肤图库</translation>
    </message>
    <message>
        <source>Conveyor</source>
        <translation>输送机</translation>
    </message>
    <message>
        <source>Could not delete %1.</source>
        <translation>无法删除 %1。</translation>
    </message>
    <message>
        <source>Could not rename %1.</source>
        <translation>无法重命名 %1。</translation>
    </message>
    <message>
        <source>Could not store the resource.</source>
        <translation>无法保存资源。</translation>
    </message>
    <message>
        <source>Create Variable</source>
        <translation>创建变量</translation>
    </message>
    <message>
        <source>Cycle (ms)</source>
        <translation>周期（ms）</translation>
    </message>
    <message>
        <source>Cylinder</source>
        <translation>气缸</translation>
    </message>
    <message>
        <source>Damper</source>
        <translation>风阀</translation>
    </message>
    <message>
        <source>Data Type</source>
        <translation>数据类型</translation>
    </message>
    <message>
        <source>Debounce (ms)</source>
        <translation>防抖（ms）</translation>
    </message>
    <message>
        <source>Delete a resource file, for example %1/resources/pump.png.</source>
        <translation>删除资源文件，例如 %1/resources/pump.png。</translation>
    </message>
    <message>
        <source>Delete resource %1?</source>
        <translation>删除资源 %1？</translation>
    </message>
    <message>
        <source>Delete resource %1? It is used by: %2</source>
        <translation>删除资源 %1？它被以下对象使用：%2</translation>
    </message>
    <message>
        <source>Edit script</source>
        <translation>编辑脚本</translation>
    </message>
    <message>
        <source>Elbow</source>
        <translation>弯头</translation>
    </message>
    <message>
        <source>Electric motor body with a rotating shaft.</source>
        <translation>转轴旋转的电机本体。</translation>
    </message>
    <message>
        <source>Enter a language code (for example ja or de).</source>
        <translation>输入语言代码（例如 ja 或 de）。</translation>
    </message>
    <message>
        <source>Enter a new PIN/password when changing the type.</source>
        <translation>更改类型时请输入新的 PIN/密码。</translation>
    </message>
    <message>
        <source>Example: %1/resources/pump.svg with SVG text, or %1/resources/pump.png with from=file: after ViewAttachImage.</source>
        <translation>示例：%1/resources/pump.svg 并给出 SVG 文本，或在 ViewAttachImage 之后使用 %1/resources/pump.png 和 from=file:。</translation>
    </message>
    <message>
        <source>Excel files (*.xlsx)</source>
        <translation>Excel 文件 (*.xlsx)</translation>
    </message>
    <message>
        <source>Export Alarms</source>
        <translation>导出报警</translation>
    </message>
    <message>
        <source>Export Excel</source>
        <translation>导出Excel</translation>
    </message>
    <message>
        <source>Export HMI pack</source>
        <translation>导出 HMI 包</translation>
    </message>
    <message>
        <source>Export Locales</source>
        <translation>导出语言</translation>
    </message>
    <message>
        <source>Export Tags</source>
        <translation>导出变量</translation>
    </message>
    <message>
        <source>Export Users</source>
        <translation>导出用户</translation>
    </message>
    <message>
        <source>Failed to create temporary folder.</source>
        <translation>无法创建临时文件夹。</translation>
    </message>
    <message>
        <source>Failed to import control skin: %1</source>
        <translation>导入控件皮肤失败：%1</translation>
    </message>
    <message>
        <source>Failed to import scene SVG: %1</source>
        <translation>导入场景 SVG 失败：%1</translation>
    </message>
    <message>
        <source>Failed to load uploaded HMI: %1</source>
        <translation>加载上载的 HMI 失败：%1</translation>
    </message>
    <message>
        <source>Failed to pack HMI drivers.</source>
        <translation>打包 HMI 驱动失败。</translation>
    </message>
    <message>
        <source>Failed to prepare HMI pack: %1</source>
        <translation>准备 HMI 包失败：%1</translation>
    </message>
    <message>
        <source>Failed to read HMI pack.</source>
        <translation>读取 HMI 包失败。</translation>
    </message>
    <message>
        <source>Failed to start palisade.</source>
        <translation>启动 palisade 失败。</translation>
    </message>
    <message>
        <source>Failed to write HMI pack.</source>
        <translation>写入 HMI 包失败。</translation>
    </message>
    <message>
        <source>Failed to zip HMI pack.</source>
        <translation>压缩 HMI 包失败。</translation>
    </message>
    <message>
        <source>Fan</source>
        <translation>风机</translation>
    </message>
    <message>
        <source>File does not exist:
%1</source>
        <translation>文件不存在:
%1</translation>
    </message>
    <message>
        <source>File: %1</source>
        <translation>文件：%1</translation>
    </message>
    <message>
        <source>Filter by name, id, or style…</source>
        <translation>按名称、id 或样式过滤…</translation>
    </message>
    <message>
        <source>Filter by name…</source>
        <translation>按名称过滤…</translation>
    </message>
    <message>
        <source>Float level</source>
        <translation>浮球液位计</translation>
    </message>
    <message>
        <source>Gallery</source>
        <translation>图库</translation>
    </message>
    <message>
        <source>Gate valve</source>
        <translation>闸阀</translation>
    </message>
    <message>
        <source>Gate valve with a rising stem gate for isolation.</source>
        <translation>带升降闸板的截断闸阀。</translation>
    </message>
    <message>
        <source>Gauge</source>
        <translation>仪表</translation>
    </message>
    <message>
        <source>Global task</source>
        <translation>全局任务</translation>
    </message>
    <message>
        <source>HMI Alarms</source>
        <translation>HMI 报警</translation>
    </message>
    <message>
        <source>HMI Locales</source>
        <translation>HMI 语言</translation>
    </message>
    <message>
        <source>HMI Simulation</source>
        <translation>HMI 仿真</translation>
    </message>
    <message>
        <source>HMI Tags</source>
        <translation>HMI 变量</translation>
    </message>
    <message>
        <source>HMI Users</source>
        <translation>HMI 用户</translation>
    </message>
    <message>
        <source>HMI download to local simulation failed.</source>
        <translation>HMI 下载到本地仿真失败。</translation>
    </message>
    <message>
        <source>HMI index Write expects a JSON object.</source>
        <translation>HMI 索引 Write 需要一个 JSON 对象。</translation>
    </message>
    <message>
        <source>HMI pack exported to %1.</source>
        <translation>HMI 包已导出到 %1。</translation>
    </message>
    <message>
        <source>HMI resources do not support Upsert.</source>
        <translation>HMI 资源不支持 Upsert。</translation>
    </message>
    <message>
        <source>HMI schemaVersion must be %1.</source>
        <translation>HMI schemaVersion 必须为 %1。</translation>
    </message>
    <message>
        <source>HMI simulation blocked by project validation (%1 error(s)):
%2</source>
        <translation>HMI 仿真被工程校验阻止（%1 个错误）：
%2</translation>
    </message>
    <message>
        <source>Hash-only; enter a new PIN/password to replace it</source>
        <translation>仅存哈希；输入新的 PIN/密码以替换</translation>
    </message>
    <message>
        <source>Heat exchanger</source>
        <translation>换热器</translation>
    </message>
    <message>
        <source>Hopper</source>
        <translation>料斗</translation>
    </message>
    <message>
        <source>Horizontal pipe</source>
        <translation>横管</translation>
    </message>
    <message>
        <source>Id: %1</source>
        <translation>Id：%1</translation>
    </message>
    <message>
        <source>Images (*.png *.jpg *.jpeg *.bmp *.svg)</source>
        <translation>图像 (*.png *.jpg *.jpeg *.bmp *.svg)</translation>
    </message>
    <message>
        <source>Import Alarms</source>
        <translation>导入报警</translation>
    </message>
    <message>
        <source>Import Excel</source>
        <translation>导入Excel</translation>
    </message>
    <message>
        <source>Import Locales</source>
        <translation>导入语言</translation>
    </message>
    <message>
        <source>Import Tags</source>
        <translation>导入变量</translation>
    </message>
    <message>
        <source>Import Users</source>
        <translation>导入用户</translation>
    </message>
    <message>
        <source>Import failed</source>
        <translation>导入失败</translation>
    </message>
    <message>
        <source>Import resource</source>
        <translation>导入资源</translation>
    </message>
    <message>
        <source>Import succeeded</source>
        <translation>导入成功</translation>
    </message>
    <message>
        <source>Imported %1 alarm(s): %2 added, %3 updated, %4 skipped.</source>
        <translation>已导入 %1 个报警：新增 %2，更新 %3，跳过 %4。</translation>
    </message>
    <message>
        <source>Imported %1 parameter(s) from:
%2</source>
        <translation>已从以下文件导入 %1 个参数：
%2</translation>
    </message>
    <message>
        <source>Imported %1 tag(s): %2 added, %3 updated, %4 skipped.</source>
        <translation>已导入 %1 个变量：新增 %2，更新 %3，跳过 %4。</translation>
    </message>
    <message>
        <source>Imported %1 user(s): %2 added, %3 updated, %4 skipped.</source>
        <translation>已导入 %1 个用户：新增 %2，更新 %3，跳过 %4。</translation>
    </message>
    <message>
        <source>Imported locales: %1 added, %2 updated, %3 skipped.</source>
        <translation>已导入语言：新增 %1，更新 %2，跳过 %3。</translation>
    </message>
    <message>
        <source>Indicator lamp</source>
        <translation>指示灯</translation>
    </message>
    <message>
        <source>Internal</source>
        <translation>内部</translation>
    </message>
    <message>
        <source>Invalid id.</source>
        <translation>无效的 id。</translation>
    </message>
    <message>
        <source>Invalid language code.</source>
        <translation>无效的语言代码。</translation>
    </message>
    <message>
        <source>Invalid variable %1.</source>
        <translation>无效的变量 %1。</translation>
    </message>
    <message>
        <source>Keep at least one language.</source>
        <translation>至少保留一种语言。</translation>
    </message>
    <message>
        <source>Keep in history after gone</source>
        <translation>消失后保留历史</translation>
    </message>
    <message>
        <source>Keep recipe after power loss</source>
        <translation>掉电保持配方</translation>
    </message>
    <message>
        <source>Keep samples after reload</source>
        <translation>重新加载后保留采样</translation>
    </message>
    <message>
        <source>Keep the file extension. new_name may omit it.</source>
        <translation>保留文件扩展名。new_name 可省略扩展名。</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>键</translation>
    </message>
    <message>
        <source>Language %1 already exists.</source>
        <translation>语言 %1 已存在。</translation>
    </message>
    <message>
        <source>Leave empty to remove this PIN/password</source>
        <translation>留空则删除此 PIN/密码</translation>
    </message>
    <message>
        <source>Level (0-9)</source>
        <translation>级别（0-9）</translation>
    </message>
    <message>
        <source>Limit (hi/lo)</source>
        <translation>限值（上/下）</translation>
    </message>
    <message>
        <source>Locale string</source>
        <translation>语言文本</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>Max (in/out)</source>
        <translation>最大值（输入/输出）</translation>
    </message>
    <message>
        <source>Merge by Id (Yes), or replace all alarms (No)?</source>
        <translation>按 Id 合并（是），还是替换全部报警（否）？</translation>
    </message>
    <message>
        <source>Merge by Id (Yes), or replace all tags (No)?</source>
        <translation>按 Id 合并（是），还是替换全部变量（否）？</translation>
    </message>
    <message>
        <source>Merge by Id (Yes), or replace all users (No)?
Empty PIN/password keeps the existing credential on merge.</source>
        <translation>按 Id 合并（是），还是替换全部用户（否）？
合并时，PIN/密码为空则保留原有凭据。</translation>
    </message>
    <message>
        <source>Merge by Key (Yes), or replace all locale strings (No)?</source>
        <translation>按键合并（是），还是替换全部语言文本（否）？</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>Min (in/out)</source>
        <translation>最小值（输入/输出）</translation>
    </message>
    <message>
        <source>Mixer</source>
        <translation>搅拌器</translation>
    </message>
    <message>
        <source>Mixing vessel with a rotating agitator.</source>
        <translation>带旋转搅拌桨的搅拌罐。</translation>
    </message>
    <message>
        <source>Motor</source>
        <translation>电机</translation>
    </message>
    <message>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>No builtin control-skin gallery is available in this build.</source>
        <translation>此版本中没有内置的控件皮肤图库。</translation>
    </message>
    <message>
        <source>No official scene gallery is available in this build.</source>
        <translation>此版本中没有官方场景图库。</translation>
    </message>
    <message>
        <source>No project SVG resources yet, and no builtin scene gallery is available.</source>
        <translation>工程中还没有 SVG 资源，也没有可用的内置场景图库。</translation>
    </message>
    <message>
        <source>No project SVG selected.</source>
        <translation>未选择工程 SVG。</translation>
    </message>
    <message>
        <source>No project SVG yet. Import a file or pick from the system gallery.</source>
        <translation>工程中还没有 SVG。请导入文件或从系统图库中选择。</translation>
    </message>
    <message>
        <source>No project resource selected.</source>
        <translation>未选择工程资源。</translation>
    </message>
    <message>
        <source>No project resources yet, and no builtin control-skin gallery is available.</source>
        <translation>工程中还没有资源，也没有可用的内置控件皮肤图库。</translation>
    </message>
    <message>
        <source>No project resources yet. Import a file or pick a system skin.</source>
        <translation>工程中还没有资源。请导入文件或选择系统皮肤。</translation>
    </message>
    <message>
        <source>No recipe parameters found in file:
%1</source>
        <translation>文件中未找到配方参数：
%1</translation>
    </message>
    <message>
        <source>No script with id &quot;%1&quot; was found in the script library.</source>
        <translation>脚本库中未找到 id 为“%1”的脚本。</translation>
    </message>
    <message>
        <source>Nodes: %1</source>
        <translation>节点：%1</translation>
    </message>
    <message>
        <source>Nothing to print.</source>
        <translation>没有可打印的内容。</translation>
    </message>
    <message>
        <source>Official scene gallery</source>
        <translation>官方场景图库</translation>
    </message>
    <message>
        <source>Optional PIN/password</source>
        <translation>可选的 PIN/密码</translation>
    </message>
    <message>
        <source>Optional description for this script.</source>
        <translation>此脚本的可选说明。</translation>
    </message>
    <message>
        <source>Overwrite the current HMI project with data uploaded from the device?</source>
        <translation>用从设备上载的数据覆盖当前 HMI 工程？</translation>
    </message>
    <message>
        <source>PIN (digits)</source>
        <translation>PIN（数字）</translation>
    </message>
    <message>
        <source>PIN must be 4-8 digits. Password must be 6-32 printable ASCII characters without spaces.</source>
        <translation>PIN 必须为 4-8 位数字。密码必须为 6-32 个不含空格的可打印 ASCII 字符。</translation>
    </message>
    <message>
        <source>PIN: 4-8 digits. Password: 6-32 printable ASCII characters, no spaces.</source>
        <translation>PIN：4-8 位数字。密码：6-32 个可打印 ASCII 字符，不含空格。</translation>
    </message>
    <message>
        <source>PLC+HMI download requires a PLC Ethernet address. Open PLC Communication settings and set the IP first.</source>
        <translation>PLC+HMI 下载需要 PLC 的以太网地址。请打开 PLC 通讯设置并先设置 IP。</translation>
    </message>
    <message>
        <source>Password (letters/symbols)</source>
        <translation>密码（字母/符号）</translation>
    </message>
    <message>
        <source>Pen %1: %2</source>
        <translation>曲线 %1：%2</translation>
    </message>
    <message>
        <source>Photo resources are not written as text content.</source>
        <translation>图片资源不能以文本内容写入。</translation>
    </message>
    <message>
        <source>Pick a script defined in HMI Global → Scripts. Use Edit or New to open the script editor.</source>
        <translation>选择在“HMI 全局 → 脚本”中定义的脚本。使用“编辑”或“新建”打开脚本编辑器。</translation>
    </message>
    <message>
        <source>Pipe tee</source>
        <translation>三通管</translation>
    </message>
    <message>
        <source>Pneumatic cylinder with a movable rod.</source>
        <translation>活塞杆可移动的气缸。</translation>
    </message>
    <message>
        <source>Process tank whose fill height can track a level variable.</source>
        <translation>充液高度可跟随液位变量的工艺罐。</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>工程</translation>
    </message>
    <message>
        <source>Pump</source>
        <translation>泵</translation>
    </message>
    <message>
        <source>Read this resource path and retry from that SVG text.</source>
        <translation>请读取此资源路径，并基于该 SVG 文本重试。</translation>
    </message>
    <message>
        <source>Recipe</source>
        <translation>配方</translation>
    </message>
    <message>
        <source>Remove language %1 from all locale strings?</source>
        <translation>从所有语言文本中删除语言 %1？</translation>
    </message>
    <message>
        <source>Removed %1 unreferenced automatic variables.</source>
        <translation>已删除 %1 个未被引用的自动变量。</translation>
    </message>
    <message>
        <source>Rename a resource file, not the resources folder.</source>
        <translation>请重命名资源文件，而不是 resources 文件夹。</translation>
    </message>
    <message>
        <source>Replace current parameters with imported rows?</source>
        <translation>用导入的行替换当前参数？</translation>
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
        <source>Resource path must be resources/&lt;file&gt; with a png, jpg, jpeg, bmp, gif, or svg name.</source>
        <translation>资源路径必须为 resources/&lt;file&gt;，且文件名为 png、jpg、jpeg、bmp、gif 或 svg。</translation>
    </message>
    <message>
        <source>Root variable %1 is not declared in the PLC variable table; cannot bind path %2</source>
        <translation>根变量 %1 未在 PLC 变量表中声明；无法绑定路径 %2</translation>
    </message>
    <message>
        <source>Row %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message>
        <source>SVG Write content must be SVG text or {&quot;content&quot;:&quot;&lt;svg…&gt;&quot;}.</source>
        <translation>SVG Write 的 content 必须是 SVG 文本或 {&quot;content&quot;:&quot;&lt;svg…&gt;&quot;}。</translation>
    </message>
    <message>
        <source>SVG Write content must start with &apos;&lt;&apos;.</source>
        <translation>SVG Write 的 content 必须以“&lt;”开头。</translation>
    </message>
    <message>
        <source>Sample interval</source>
        <translation>采样间隔</translation>
    </message>
    <message>
        <source>Screw conveyor</source>
        <translation>螺旋输送机</translation>
    </message>
    <message>
        <source>Screw trough with a rotating flight for solids.</source>
        <translation>带旋转螺旋叶片的固体物料螺旋槽。</translation>
    </message>
    <message>
        <source>Script library</source>
        <translation>脚本库</translation>
    </message>
    <message>
        <source>Search name, comment, or address</source>
        <translation>搜索名称、注释或地址</translation>
    </message>
    <message>
        <source>Select Scene SVG</source>
        <translation>选择场景 SVG</translation>
    </message>
    <message>
        <source>Select a connection first.</source>
        <translation>请先选择一个连接。</translation>
    </message>
    <message>
        <source>Select a language to remove.</source>
        <translation>请选择要删除的语言。</translation>
    </message>
    <message>
        <source>Select a locale key first.</source>
        <translation>请先选择一个语言键。</translation>
    </message>
    <message>
        <source>Select a recipe first.</source>
        <translation>请先选择一个配方。</translation>
    </message>
    <message>
        <source>Select a resource first.</source>
        <translation>请先选择一个资源。</translation>
    </message>
    <message>
        <source>Select a row first.</source>
        <translation>请先选择一行。</translation>
    </message>
    <message>
        <source>Select a script first.</source>
        <translation>请先选择一个脚本。</translation>
    </message>
    <message>
        <source>Select a script for this task.</source>
        <translation>为此任务选择一个脚本。</translation>
    </message>
    <message>
        <source>Select a script id first, or create a new script.</source>
        <translation>请先选择脚本 id，或新建一个脚本。</translation>
    </message>
    <message>
        <source>Select a tag first.</source>
        <translation>请先选择一个变量。</translation>
    </message>
    <message>
        <source>Select a task first.</source>
        <translation>请先选择一个任务。</translation>
    </message>
    <message>
        <source>Select a trend first.</source>
        <translation>请先选择一个趋势。</translation>
    </message>
    <message>
        <source>Select a type for address %1</source>
        <translation>为地址 %1 选择类型</translation>
    </message>
    <message>
        <source>Select a user first.</source>
        <translation>请先选择一个用户。</translation>
    </message>
    <message>
        <source>Select an alarm first.</source>
        <translation>请先选择一个报警。</translation>
    </message>
    <message>
        <source>Select color</source>
        <translation>选择颜色</translation>
    </message>
    <message>
        <source>Select resource</source>
        <translation>选择资源</translation>
    </message>
    <message>
        <source>Shell heat exchanger with an internal flow marker.</source>
        <translation>带内部流动标记的管壳式换热器。</translation>
    </message>
    <message>
        <source>Sight-glass style chamber with a floating ball.</source>
        <translation>带浮球的视镜式腔体。</translation>
    </message>
    <message>
        <source>Sound when active</source>
        <translation>激活时发声</translation>
    </message>
    <message>
        <source>Starting HMI simulation was canceled.</source>
        <translation>已取消启动 HMI 仿真。</translation>
    </message>
    <message>
        <source>Starting HMI simulation...</source>
        <translation>正在启动 HMI 仿真...</translation>
    </message>
    <message>
        <source>Status lamp whose fill color can follow a variable.</source>
        <translation>填充颜色可跟随变量的状态指示灯。</translation>
    </message>
    <message>
        <source>Stored %1. Set the widget props.src to this src, then Upsert the screen.</source>
        <translation>已保存 %1。请将控件的 props.src 设为此 src，然后 Upsert 该画面。</translation>
    </message>
    <message>
        <source>StrReplace on HMI resources applies only to an SVG file path.</source>
        <translation>对 HMI 资源的 StrReplace 仅适用于 SVG 文件路径。</translation>
    </message>
    <message>
        <source>Straight horizontal process pipe with a movable flow marker.</source>
        <translation>带可移动流动标记的水平直管。</translation>
    </message>
    <message>
        <source>Straight vertical process pipe with a movable flow marker.</source>
        <translation>带可移动流动标记的竖直直管。</translation>
    </message>
    <message>
        <source>Style: %1</source>
        <translation>样式：%1</translation>
    </message>
    <message>
        <source>System gallery</source>
        <translation>系统图库</translation>
    </message>
    <message>
        <source>T-junction pipe for splitting or combining flow.</source>
        <translation>用于分流或合流的 T 形三通管。</translation>
    </message>
    <message>
        <source>Tag id: %1</source>
        <translation>变量 id：%1</translation>
    </message>
    <message>
        <source>Tags (comma-separated)</source>
        <translation>变量（逗号分隔）</translation>
    </message>
    <message>
        <source>Tank with level</source>
        <translation>液位罐</translation>
    </message>
    <message>
        <source>The HMI project in %1 could not be loaded: %2
Saving now writes this HMI over that folder. Save anyway?</source>
        <translation>%1 中的 HMI 工程无法加载：%2
现在保存会用此 HMI 覆盖该文件夹。仍要保存吗？</translation>
    </message>
    <message>
        <source>The HMI project in %1 was left as it is: it could not be loaded.</source>
        <translation>%1 中的 HMI 工程无法加载，已保持原样。</translation>
    </message>
    <message>
        <source>The transfer port must be between 1 and 65535.</source>
        <translation>传输端口必须在 1 到 65535 之间。</translation>
    </message>
    <message>
        <source>The transfer unlock password of the local runtime is set. A runtime that is already running takes it at its next start.</source>
        <translation>已设置本地运行时的传输解锁密码。已在运行的运行时将在下次启动时使用它。</translation>
    </message>
    <message>
        <source>There are no automatic variables to clean.</source>
        <translation>没有可清理的自动变量。</translation>
    </message>
    <message>
        <source>This HMI only supports mode=embedded.</source>
        <translation>此 HMI 只支持 mode=embedded。</translation>
    </message>
    <message>
        <source>This HMI only supports mode=standalone.</source>
        <translation>此 HMI 只支持 mode=standalone。</translation>
    </message>
    <message>
        <source>This SVG is not allowed.</source>
        <translation>不允许使用此 SVG。</translation>
    </message>
    <message>
        <source>This SVG is not allowed: %1</source>
        <translation>不允许使用此 SVG：%1</translation>
    </message>
    <message>
        <source>This file is binary. Replace it with Write from=file: after ViewAttachImage.</source>
        <translation>此文件是二进制文件。请在 ViewAttachImage 之后使用 Write from=file: 替换它。</translation>
    </message>
    <message>
        <source>This file was still referenced. Upsert those widgets so props.src no longer points at %1.</source>
        <translation>此文件仍被引用。请 Upsert 这些控件，使 props.src 不再指向 %1。</translation>
    </message>
    <message>
        <source>This script has errors: %1</source>
        <translation>此脚本有错误：%1</translation>
    </message>
    <message>
        <source>This task has errors: %1</source>
        <translation>此任务有错误：%1</translation>
    </message>
    <message>
        <source>This variable comes from the PLC variable table; edit it there.</source>
        <translation>此变量来自 PLC 变量表；请在那里编辑。</translation>
    </message>
    <message>
        <source>This variable is generated from the PLC variable table; edit it there.</source>
        <translation>此变量由 PLC 变量表生成；请在那里编辑。</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>趋势</translation>
    </message>
    <message>
        <source>Two-port valve body with a movable disc for open/close.</source>
        <translation>阀板可移动、用于开/关的二通阀体。</translation>
    </message>
    <message>
        <source>Two-way valve</source>
        <translation>二通阀</translation>
    </message>
    <message>
        <source>Type %2 of variable %1 cannot be used for this binding</source>
        <translation>变量 %1 的类型 %2 不能用于此绑定</translation>
    </message>
    <message>
        <source>Type the transfer unlock password first.</source>
        <translation>请先输入传输解锁密码。</translation>
    </message>
    <message>
        <source>Unknown HMI collection path segment: %1.</source>
        <translation>未知的 HMI 集合路径段：%1。</translation>
    </message>
    <message>
        <source>Unknown variable %1</source>
        <translation>未知变量 %1</translation>
    </message>
    <message>
        <source>Uploaded HMI pack is invalid.</source>
        <translation>上载的 HMI 包无效。</translation>
    </message>
    <message>
        <source>Upsert merges collection leaves by id/key without removing omitted entries. Prefer Upsert for tags/scripts/locales/tasks/alarms when adding a screen.</source>
        <translation>Upsert 按 id/key 合并集合的叶子节点，不会删除省略的条目。添加画面时，对 tags/scripts/locales/tasks/alarms 优先使用 Upsert。</translation>
    </message>
    <message>
        <source>Use existing %1 (%2)</source>
        <translation>使用现有的 %1（%2）</translation>
    </message>
    <message>
        <source>User</source>
        <translation>用户</translation>
    </message>
    <message>
        <source>Validation found %1 issue(s):
%2</source>
        <translation>校验发现 %1 个问题：
%2</translation>
    </message>
    <message>
        <source>Validation passed. No issues found.</source>
        <translation>校验通过。未发现问题。</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
    <message>
        <source>Variable %1 is a structure or array; bind a specific member or element (e.g. %1.Member, %1[0])</source>
        <translation>变量 %1 是结构体或数组；请绑定具体的成员或元素（例如 %1.Member、%1[0]）</translation>
    </message>
    <message>
        <source>Variable %1 is a structure or array; select a specific member or element (e.g. %1.Member, %1[0])</source>
        <translation>变量 %1 是结构体或数组；请选择具体的成员或元素（例如 %1.Member、%1[0]）</translation>
    </message>
    <message>
        <source>Variable %1 is not a structure or array</source>
        <translation>变量 %1 不是结构体或数组</translation>
    </message>
    <message>
        <source>Variable type</source>
        <translation>变量类型</translation>
    </message>
    <message>
        <source>Vertical pipe</source>
        <translation>竖管</translation>
    </message>
    <message>
        <source>Waiting for palisade on port %1...</source>
        <translation>正在等待端口 %1 上的 palisade...</translation>
    </message>
    <message>
        <source>Write %1/locales replaces the whole locales document. Prefer Upsert %1/locales with only new/changed strings; content object e.g. {strings:{Home.title:{en:Home, zh:Home}}}. Each strings value must be an object of language codes to text, not a bare string (invalid_locale). languages[] lists codes; default is en and zh, add more as needed.</source>
        <translation>Write %1/locales 会替换整个 locales 文档。优先对 %1/locales 使用 Upsert，只给出新增/修改的文本；content 对象例如 {strings:{Home.title:{en:Home, zh:Home}}}。每个 strings 值必须是“语言代码→文本”的对象，而不是单独的字符串（invalid_locale）。languages[] 列出语言代码；默认是 en 和 zh，需要时可添加更多。</translation>
    </message>
    <message>
        <source>Write %1/resources/&lt;file&gt; to create or replace. Delete removes a file. Write SVG text to replace an existing SVG.</source>
        <translation>Write %1/resources/&lt;file&gt; 可创建或替换文件。Delete 删除文件。写入 SVG 文本可替换现有 SVG。</translation>
    </message>
    <message>
        <source>Write a resource file, not the resources folder.</source>
        <translation>请写入资源文件，而不是 resources 文件夹。</translation>
    </message>
    <message>
        <source>Write replaces a photo. Upsert edits screen widgets.</source>
        <translation>Write 用于替换图片。Upsert 用于编辑画面控件。</translation>
    </message>
    <message>
        <source>Write {&quot;path&quot;:&quot;%1/%2&quot;,&quot;from&quot;:&quot;file:…&quot;} after ViewAttachImage.</source>
        <translation>在 ViewAttachImage 之后 Write {&quot;path&quot;:&quot;%1/%2&quot;,&quot;from&quot;:&quot;file:…&quot;}。</translation>
    </message>
    <message>
        <source>Write {&quot;startupScreenId&quot;:&quot;Home&quot;,&quot;themeId&quot;:&quot;default&quot;} and optional alarms[] / recipes[] / trends[] / nav / users[] / settings / runtime / tags[] / scripts[] / tasks[] / connections[] / locales. Do not replace screens[] here — Create/Write %1/screens/&lt;id&gt; for pages, %1/templates/&lt;id&gt; for templates, %1/dialogs/&lt;id&gt; for popups. Read %1 or %1/index for the list. Alarms: %1/alarms. Recipes: %1/recipes. Trends: %1/trends. Nav: %1/nav. Users: %1/users (login policy: %1/settings). Runtime: %1/runtime. Tags: %1/tags. Scripts: %1/scripts. Tasks: %1/tasks. Connections: %1/connections. Locales: %1/locales. Each connections[] item needs id and driver from ListHmiCatalog(kind=driver, hmi_root=%1); use that spec&apos;s connection_skel (link, host/port or serialPort/baudRate, station). Each tags[] item must have id (name is accepted as an alias), e.g. {id:SineWave, type:REAL, init:0}. Soft tags omit connectionId. Device tags also set connectionId plus address (or addrType/addrOffset) from ListHmiCatalog(kind=addressSchema, types=[driver]); do not invent area prefixes. Tag id is letters, digits, and underscore only (Robot_State, not Robot.State). Tag qualityVar and alarm/recipe/trend/task variables may be a PLC variable, a Tag id, or a flattened PLC path such as Struct.Member or arr[0] (the path root must be declared in the PLC variable table; static indices only). ListCatalog(keyword=Struct.Member) returns a plc_var_path match with hmi_type and address for bindable flattened paths; Read also returns catalog.bindable_vars. Each scripts[] item must have id and source (body is accepted as an alias). Prefer description for the Scripts table (comment/name are accepted as aliases). Use hmi.read/hmi.write; empty source returns empty_script, invalid source returns invalid_script. Each tasks[] item references a scripts[] id via scriptId (legacy inline source is accepted). Do not embed new task script source; put source in scripts[] then set scriptId. Each locales.strings value must be an object of language codes to text, e.g. {Home.title:{en:Home, zh:Home}}; a bare string returns invalid_locale. languages[] lists codes (default en and zh; add more as needed). Leaf Writes replace that leaf&apos;s array/object. To add entries without wiping others, use Upsert on the same leaf paths (merge by id/key). Users accept {id,name,level,secretKind,pin}. secretKind is pin (default, 4-8 digits) or password (6-32 printable ASCII without spaces). Upsert without pin/pinHash keeps the existing credential and type; Write replaces users[] and clears omitted credentials. Send pin:&quot;&quot; to clear explicitly. Read returns hasPin, never pin or pinHash. pinHash in sha256$&lt;saltHex&gt;$&lt;hash&gt; form is also accepted for hash-only users.</source>
        <translation>Write {&quot;startupScreenId&quot;:&quot;Home&quot;,&quot;themeId&quot;:&quot;default&quot;} 以及可选的 alarms[] / recipes[] / trends[] / nav / users[] / settings / runtime / tags[] / scripts[] / tasks[] / connections[] / locales。不要在这里替换 screens[]——页面用 Create/Write %1/screens/&lt;id&gt;，模板用 %1/templates/&lt;id&gt;，弹窗用 %1/dialogs/&lt;id&gt;。读取 %1 或 %1/index 获取列表。报警：%1/alarms。配方：%1/recipes。趋势：%1/trends。导航：%1/nav。用户：%1/users（登录策略：%1/settings）。运行时：%1/runtime。变量：%1/tags。脚本：%1/scripts。任务：%1/tasks。连接：%1/connections。语言：%1/locales。每个 connections[] 项需要 id 和 driver，driver 取自 ListHmiCatalog(kind=driver, hmi_root=%1)；使用该 spec 的 connection_skel（link、host/port 或 serialPort/baudRate、station）。每个 tags[] 项必须有 id（也接受 name 作为别名），例如 {id:SineWave, type:REAL, init:0}。软变量省略 connectionId。设备变量还要设置 connectionId 以及 address（或 addrType/addrOffset），取自 ListHmiCatalog(kind=addressSchema, types=[driver])；不要自造区域前缀。变量 id 只能是字母、数字和下划线（Robot_State，而不是 Robot.State）。变量的 qualityVar 以及报警/配方/趋势/任务的变量可以是 PLC 变量、变量 id，或展开的 PLC 路径如 Struct.Member 或 arr[0]（路径根必须在 PLC 变量表中声明；只支持静态下标）。ListCatalog(keyword=Struct.Member) 会返回 plc_var_path 匹配项，包含可绑定展开路径的 hmi_type 和 address；Read 也会返回 catalog.bindable_vars。每个 scripts[] 项必须有 id 和 source（也接受 body 作为别名）。Scripts 表优先使用 description（也接受 comment/name 作为别名）。使用 hmi.read/hmi.write；空 source 返回 empty_script，无效 source 返回 invalid_script。每个 tasks[] 项通过 scriptId 引用一个 scripts[] id（也接受旧式内联 source）。不要嵌入新的任务脚本源码；把源码放进 scripts[] 后再设置 scriptId。每个 locales.strings 值必须是“语言代码→文本”的对象，例如 {Home.title:{en:Home, zh:Home}}；单独的字符串返回 invalid_locale。languages[] 列出语言代码（默认 en 和 zh；需要时可添加更多）。叶子 Write 会替换该叶子的数组/对象。要添加条目而不清除其他条目，请对相同的叶子路径使用 Upsert（按 id/key 合并）。用户接受 {id,name,level,secretKind,pin}。secretKind 为 pin（默认，4-8 位数字）或 password（6-32 个不含空格的可打印 ASCII 字符）。不带 pin/pinHash 的 Upsert 保留现有凭据和类型；Write 替换 users[] 并清除省略的凭据。发送 pin:&quot;&quot; 可显式清除。Read 返回 hasPin，从不返回 pin 或 pinHash。也接受 sha256$&lt;saltHex&gt;$&lt;hash&gt; 形式的 pinHash，用于仅存哈希的用户。</translation>
    </message>
    <message>
        <source>Write, Delete, or Rename %1/resources/&lt;file&gt;. Widget props.src is resources/&lt;file&gt;, without the HMI root.</source>
        <translation>Write、Delete 或 Rename %1/resources/&lt;file&gt;。控件的 props.src 为 resources/&lt;file&gt;，不带 HMI 根。</translation>
    </message>
    <message>
        <source>ZIP (*.zip)</source>
        <translation>ZIP (*.zip)</translation>
    </message>
    <message>
        <source>alarm %1</source>
        <translation>报警 %1</translation>
    </message>
    <message>
        <source>element %1</source>
        <translation>元件 %1</translation>
    </message>
    <message>
        <source>new_name is the same as the current file name.</source>
        <translation>new_name 与当前文件名相同。</translation>
    </message>
    <message>
        <source>new_name must be a file name such as pump.png or tank.svg.</source>
        <translation>new_name 必须是文件名，例如 pump.png 或 tank.svg。</translation>
    </message>
    <message>
        <source>old_string is required.</source>
        <translation>必须提供 old_string。</translation>
    </message>
    <message>
        <source>old_string matched %1 times. Pass replace_all=true or a longer span.</source>
        <translation>old_string 匹配了 %1 次。请传入 replace_all=true 或更长的片段。</translation>
    </message>
    <message>
        <source>old_string was not found in %1.</source>
        <translation>在 %1 中未找到 old_string。</translation>
    </message>
    <message>
        <source>palisade started but the transfer port %1 is not ready.</source>
        <translation>palisade 已启动，但传输端口 %1 尚未就绪。</translation>
    </message>
    <message>
        <source>The HMI simulation&apos;s runtime stopped: %1</source>
        <translation>HMI 仿真的运行时已停止：%1</translation>
    </message>
    <message>
        <source>palisade was not found at %1. Place it next to the IDE executable.</source>
        <translation>在 %1 未找到 palisade。请将它放在 IDE 可执行文件旁边。</translation>
    </message>
    <message>
        <source>recipe %1</source>
        <translation>配方 %1</translation>
    </message>
    <message>
        <source>task %1</source>
        <translation>任务 %1</translation>
    </message>
    <message>
        <source>trend %1</source>
        <translation>趋势 %1</translation>
    </message>
    <message>
        <source>variable %1 quality</source>
        <translation>变量 %1 质量</translation>
    </message>
    <message>
        <source>… and %1 more.</source>
        <translation>… 还有 %1 个。</translation>
    </message>
    <message>
        <source>Alarm var may be a PLC variable, Tag id, or flattened PLC path such as Struct.Member or arr[0]; the path root must exist in the PLC variable table.</source>
        <translation>报警变量可以是 PLC 变量、变量 id，或展开的 PLC 路径如 Struct.Member 或 arr[0]；路径根必须存在于 PLC 变量表中。</translation>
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
        <source>Trend pen var may be a PLC variable, Tag id, or flattened PLC path such as Struct.Member or arr[0]; the path root must exist in the PLC variable table.</source>
        <translation>趋势曲线变量可以是 PLC 变量、变量 id，或展开的 PLC 路径如 Struct.Member 或 arr[0]；路径根必须存在于 PLC 变量表中。</translation>
    </message>
    <message>
        <source>Upsert {HmiRoot}/connections first, or ListHmiCatalog(kind=driver, hmi_root=%1).</source>
        <translation>请先 Upsert {HmiRoot}/connections，或调用 ListHmiCatalog(kind=driver, hmi_root=%1)。</translation>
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
        <source>tasks must be a JSON array of objects.</source>
        <translation>tasks 必须是对象组成的 JSON 数组。</translation>
    </message>
    <message>
        <source>unknown driver %1 on connection %2</source>
        <translation>连接 %2 上的驱动 %1 未知</translation>
    </message>
    <message>
        <source>unknown variable %1</source>
        <translation>未知变量 %1</translation>
    </message>
</context>
<context>
    <name>StEditor</name>
    <message>
        <source>Global</source>
        <translation>全局</translation>
    </message>
    <message>
        <source>Format Code</source>
        <translation>格式化代码</translation>
    </message>
    <message>
        <source>Format ST Code (Ctrl+Alt+F)</source>
        <translation>格式化 ST 代码 (Ctrl+Alt+F)</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>注释</translation>
    </message>
    <message>
        <source>Comment (Ctrl+/)</source>
        <translation>注释 (Ctrl+/)</translation>
    </message>
    <message>
        <source>Uncomment</source>
        <translation>取消注释</translation>
    </message>
    <message>
        <source>Uncomment (Ctrl+/)</source>
        <translation>取消注释 (Ctrl+/)</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Undo (Ctrl+Z)</source>
        <translation>撤销 (Ctrl+Z)</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Redo (Ctrl+Y)</source>
        <translation>重做 (Ctrl+Y)</translation>
    </message>
    <message>
        <source>File Open</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>Can&apos;t open: %1</source>
        <translation>无法打开: %1</translation>
    </message>
    <message>
        <source>Function block not unique: %1</source>
        <translation>功能块不唯一: %1</translation>
    </message>
    <message>
        <source>Function block not found: %1</source>
        <translation>未找到功能块: %1</translation>
    </message>
    <message>
        <source>ST editor or PLC is not ready for compile diagnostics</source>
        <translation>ST 编辑器或 PLC 尚未准备好编译诊断</translation>
    </message>
    <message>
        <source>ST code editor does not support compile diagnostics</source>
        <translation>ST 代码编辑器不支持编译诊断</translation>
    </message>
    <message>
        <source>ST Editor</source>
        <translation>ST 编辑器</translation>
    </message>
    <message>
        <source>structured text editor</source>
        <translation>结构化文本编辑器</translation>
    </message>
    <message>
        <source> Program Edit line:</source>
        <translation> 程序编辑 行:</translation>
    </message>
    <message>
        <source> Variable Edit line:</source>
        <translation> 变量编辑 行:</translation>
    </message>
</context>
<context>
    <name>CallInputDialog</name>
    <message>
        <source>Sub Function Name</source>
        <translation>子程序名称</translation>
    </message>
    <message>
        <source>Global</source>
        <translation>全局</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>描述:</translation>
    </message>
    <message>
        <source>Call set</source>
        <translation>调用设置</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>The function name cannot be empty</source>
        <translation>函数名称不能为空</translation>
    </message>
</context>
<context>
    <name>CommentDialog</name>
    <message>
        <source>Commnet</source>
        <translation>注释</translation>
    </message>
</context>
<context>
    <name>DialogCmdInput</name>
    <message>
        <source>Note:</source>
        <translation>注释:</translation>
    </message>
    <message>
        <source>Local Var</source>
        <translation>局部变量</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
    <message>
        <source>Kn Value</source>
        <translation>Kn 值</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Operand Error</source>
        <translation>操作数错误</translation>
    </message>
    <message>
        <source>The input parameters are incorrect</source>
        <translation>输入参数不正确</translation>
    </message>
    <message>
        <source>PLC</source>
        <translation>PLC</translation>
    </message>
    <message>
        <source>Instruction</source>
        <translation>指令</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>注释</translation>
    </message>
    <message>
        <source>More Help</source>
        <translation>更多帮助</translation>
    </message>
    <message>
        <source>Function Name</source>
        <translation>函数名称</translation>
    </message>
    <message>
        <source>P</source>
        <translation>P</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>接受</translation>
    </message>
    <message>
        <source>Instruction input</source>
        <translation>指令输入</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Instruction operand is empty</source>
        <translation>指令操作数为空</translation>
    </message>
    <message>
        <source>The network is not built</source>
        <translation>网络未编译</translation>
    </message>
    <message>
        <source>The sub function is not found</source>
        <translation>未找到子程序</translation>
    </message>
    <message>
        <source>Instruction is empty</source>
        <translation>指令为空</translation>
    </message>
</context>
<context>
    <name>Element</name>
    <message>
        <source>CALL %1 calls no subroutine of this PLC.%2</source>
        <translation>CALL %1 未调用本 PLC 的任何子程序。%2</translation>
    </message>
    <message>
        <source>without a target</source>
        <translation>无目标</translation>
    </message>
    <message>
        <source>OUT T or OUT C  operands is less than 2 %1</source>
        <translation>OUT T 或 OUT C 的操作数少于 2 个 %1</translation>
    </message>
    <message>
        <source>The subroutine cannot be called. It&apos;s possible that the number of pointer P has reached the upper limit. %1</source>
        <translation>无法调用子程序，可能指针 P 的数量已达上限。%1</translation>
    </message>
    <message>
        <source>%1 operands are invalid or not found %2</source>
        <translation>%1 的操作数无效或未找到 %2</translation>
    </message>
    <message>
        <source>%1 operands count is invalid %2</source>
        <translation>%1 的操作数个数无效 %2</translation>
    </message>
    <message>
        <source>%1 operands must be the same PLC register type (%2, %3) %4</source>
        <translation>%1 的操作数必须是同一种 PLC 寄存器类型（%2、%3） %4</translation>
    </message>
    <message>
        <source>ADR first operand is invalid or not found: %1 %2</source>
        <translation>ADR 的第一个操作数无效或未找到：%1 %2</translation>
    </message>
    <message>
        <source>ADR first operand type is incompatible with pointer base type %1</source>
        <translation>ADR 第一个操作数的类型与指针基类型 %1 不兼容</translation>
    </message>
    <message>
        <source>ADR last operand is invalid or not found: %1 %2</source>
        <translation>ADR 的最后一个操作数无效或未找到：%1 %2</translation>
    </message>
    <message>
        <source>ADR last operand must be pointer: %1 %2</source>
        <translation>ADR 的最后一个操作数必须是指针：%1 %2</translation>
    </message>
    <message>
        <source>ADR operands count is invalid %1</source>
        <translation>ADR 的操作数个数无效 %1</translation>
    </message>
    <message>
        <source>Cannot determine data type for operand %1 %2</source>
        <translation>无法确定操作数 %1 的数据类型 %2</translation>
    </message>
    <message>
        <source>Dynamic array index %1</source>
        <translation>动态数组下标 %1</translation>
    </message>
    <message>
        <source>Function is not exist %1</source>
        <translation>函数不存在 %1</translation>
    </message>
    <message>
        <source>Global variable &apos;%1&apos;: not mapped to a PLC register (X, Y, M, B, or D)</source>
        <translation>全局变量“%1”：未映射到 PLC 寄存器（X、Y、M、B 或 D）</translation>
    </message>
    <message>
        <source>Invalid input data type %1</source>
        <translation>无效的输入数据类型 %1</translation>
    </message>
    <message>
        <source>Invalid input data type %1 (%2)</source>
        <translation>无效的输入数据类型 %1（%2）</translation>
    </message>
    <message>
        <source>No type conversion for %1 -&gt; %2</source>
        <translation>没有 %1 -&gt; %2 的类型转换</translation>
    </message>
    <message>
        <source>No type conversion for %1 -&gt; %2 %3</source>
        <translation>没有 %1 -&gt; %2 的类型转换 %3</translation>
    </message>
    <message>
        <source>Operand &apos;%1&apos;: dereference is not supported on array or struct member of local variable &apos;%2&apos;</source>
        <translation>操作数“%1”：不支持对局部变量“%2”的数组或结构体成员解引用</translation>
    </message>
    <message>
        <source>Operand &apos;%1&apos;: dynamic array index is not supported; use a constant index</source>
        <translation>操作数“%1”：不支持动态数组下标；请使用常量下标</translation>
    </message>
    <message>
        <source>Operand &apos;%1&apos;: failed to resolve PLC register path for global variable &apos;%2&apos;</source>
        <translation>操作数“%1”：无法解析全局变量“%2”的 PLC 寄存器路径</translation>
    </message>
    <message>
        <source>Operand &apos;%1&apos;: failed to resolve local register path for remote variable &apos;%2&apos;</source>
        <translation>操作数“%1”：无法解析远程变量“%2”的本地寄存器路径</translation>
    </message>
    <message>
        <source>Operand &apos;%1&apos;: invalid member or index path on global variable &apos;%2&apos;</source>
        <translation>操作数“%1”：全局变量“%2”的成员或下标路径无效</translation>
    </message>
    <message>
        <source>Operand &apos;%1&apos;: invalid member or index path on local variable &apos;%2&apos;</source>
        <translation>操作数“%1”：局部变量“%2”的成员或下标路径无效</translation>
    </message>
    <message>
        <source>Operand &apos;%1&apos;: invalid member or index path on remote variable &apos;%2&apos;</source>
        <translation>操作数“%1”：远程变量“%2”的成员或下标路径无效</translation>
    </message>
    <message>
        <source>Operand &apos;%1&apos;: invalid typed literal format; expected &apos;TypeName#value&apos;</source>
        <translation>操作数“%1”：类型化字面量格式无效；应为“TypeName#value”</translation>
    </message>
    <message>
        <source>Operand &apos;%1&apos;: type mismatch on FB member; expected &apos;%2&apos;, resolved &apos;%3&apos;</source>
        <translation>操作数“%1”：FB 成员类型不匹配；期望“%2”，解析为“%3”</translation>
    </message>
    <message>
        <source>Operand &apos;%1&apos;: type mismatch on global variable &apos;%2&apos;; expected &apos;%3&apos;, resolved &apos;%4&apos;</source>
        <translation>操作数“%1”：全局变量“%2”类型不匹配；期望“%3”，解析为“%4”</translation>
    </message>
    <message>
        <source>Operand &apos;%1&apos;: type mismatch on local variable &apos;%2&apos;; expected &apos;%3&apos;, resolved &apos;%4&apos;</source>
        <translation>操作数“%1”：局部变量“%2”类型不匹配；期望“%3”，解析为“%4”</translation>
    </message>
    <message>
        <source>Operand &apos;%1&apos;: type mismatch on remote variable &apos;%2&apos;; expected &apos;%3&apos;, resolved &apos;%4&apos;</source>
        <translation>操作数“%1”：远程变量“%2”类型不匹配；期望“%3”，解析为“%4”</translation>
    </message>
    <message>
        <source>Operand &apos;%1&apos;: value is not valid for typed literal type &apos;%2&apos;</source>
        <translation>操作数“%1”：值对类型化字面量类型“%2”无效</translation>
    </message>
    <message>
        <source>Operand &apos;%1&apos;: variable &apos;%2&apos; was not found in local or global scope</source>
        <translation>操作数“%1”：在局部和全局范围内都未找到变量“%2”</translation>
    </message>
    <message>
        <source>Operands is empty %1</source>
        <translation>操作数为空 %1</translation>
    </message>
    <message>
        <source>Operands number mismatch %1</source>
        <translation>操作数个数不匹配 %1</translation>
    </message>
    <message>
        <source>Remote operand &apos;%1&apos;: failed to resolve peer variable</source>
        <translation>远程操作数“%1”：无法解析对端变量</translation>
    </message>
    <message>
        <source>Remote operand &apos;%1&apos;: multi-PLC exchange requires a project PLC context</source>
        <translation>远程操作数“%1”：多 PLC 数据交换需要项目中的 PLC 上下文</translation>
    </message>
    <message>
        <source>Remote operand &apos;%1&apos;: peer PLC &apos;%2&apos; is unavailable or invalid</source>
        <translation>远程操作数“%1”：对端 PLC“%2”不可用或无效</translation>
    </message>
    <message>
        <source>Remote variable &apos;%1&apos;: not mapped to a local PLC register (X, Y, M, B, or D)</source>
        <translation>远程变量“%1”：未映射到本地 PLC 寄存器（X、Y、M、B 或 D）</translation>
    </message>
    <message>
        <source>Temporary SD register allocation out of range</source>
        <translation>临时 SD 寄存器分配超出范围</translation>
    </message>
    <message>
        <source>The CJ cannot be called. It may have exceeded the maximum number of P pointers.%1</source>
        <translation>无法调用 CJ，可能已超过 P 指针的最大数量。%1</translation>
    </message>
    <message>
        <source>The Inout parameter cannot be set as a constant .%1</source>
        <translation>输入输出参数不能设为常量。%1</translation>
    </message>
    <message>
        <source>The output and Inout parameter cannot be set as a constant .%1</source>
        <translation>输出和输入输出参数不能设为常量。%1</translation>
    </message>
    <message>
        <source>Type promotion not supported for BIT type: %1</source>
        <translation>BIT 类型不支持类型提升：%1</translation>
    </message>
    <message>
        <source>Variable %1 is not bound to a PLC memory address (AT % / X,Y,M,B,D)</source>
        <translation>变量 %1 未绑定到 PLC 存储地址（AT % / X、Y、M、B、D）</translation>
    </message>
    <message>
        <source>Variable %1 not found</source>
        <translation>未找到变量 %1</translation>
    </message>
    <message>
        <source>Variable %1 path build failed</source>
        <translation>变量 %1 路径生成失败</translation>
    </message>
    <message>
        <source>Variable %1 type mismatch or not found</source>
        <translation>变量 %1 类型不匹配或未找到</translation>
    </message>
    <message>
        <source>Variable %1 type mismatch or not found at: %2</source>
        <translation>变量 %1 类型不匹配或未找到，位置：%2</translation>
    </message>
    <message>
        <source>Variable %1 type mismatch with %2</source>
        <translation>变量 %1 与 %2 类型不匹配</translation>
    </message>
</context>
<context>
    <name>LDEditbaseForm</name>
    <message>
        <source>Network</source>
        <translation>网络</translation>
    </message>
    <message>
        <source>Drag to the AI chat input to reference this network</source>
        <translation>拖到 AI 对话输入框可引用此网络</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>注释</translation>
    </message>
    <message>
        <source>Breakpoint</source>
        <translation>断点</translation>
    </message>
    <message>
        <source> Display format </source>
        <translation> 显示格式 </translation>
    </message>
    <message>
        <source>Read-only network in AI change review</source>
        <translation>AI 修改审阅中的只读网络</translation>
    </message>
    <message>
        <source>Copy network</source>
        <translation>复制网络</translation>
    </message>
    <message>
        <source>Replace network</source>
        <translation>替换网络</translation>
    </message>
    <message>
        <source>Clear network</source>
        <translation>清空网络</translation>
    </message>
    <message>
        <source>Insert network</source>
        <translation>插入网络</translation>
    </message>
    <message>
        <source>Append network</source>
        <translation>追加网络</translation>
    </message>
    <message>
        <source>Delete network</source>
        <translation>删除网络</translation>
    </message>
    <message>
        <source>Add to Current AI</source>
        <translation>添加到当前 AI</translation>
    </message>
</context>
<context>
    <name>LDScene</name>
    <message>
        <source>Network %1: the %2 cell at row %3, column %4 cannot stand where it was saved; the program is not opened so that nothing of it is lost.</source>
        <translation>网络 %1：第 %3 行第 %4 列的 %2 单元不能放在保存时的位置；程序未打开，以免丢失任何内容。</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>The first column cannot contain logic modifier instructions (INV, MEP, MEF).</source>
        <translation>第一列不能包含逻辑修饰指令（INV、MEP、MEF）。</translation>
    </message>
    <message>
        <source>global</source>
        <translation>global</translation>
    </message>
    <message>
        <source>Delete Network</source>
        <translation>删除网络</translation>
    </message>
    <message>
        <source>Network is not NULL are you sure delete it?</source>
        <translation>网络不为空，确定要删除吗？</translation>
    </message>
    <message>
        <source>Add row</source>
        <translation>添加行</translation>
    </message>
    <message>
        <source>Add rows</source>
        <translation>添加多行</translation>
    </message>
    <message>
        <source>Add to monitor table</source>
        <translation>添加到监控表</translation>
    </message>
    <message>
        <source>Adding FC/FB monitoring failed</source>
        <translation>添加 FC/FB 监控失败</translation>
    </message>
    <message>
        <source>Append network</source>
        <translation>追加网络</translation>
    </message>
    <message>
        <source>Append on current row </source>
        <translation>在当前行追加 </translation>
    </message>
    <message>
        <source>Append on last row </source>
        <translation>在最后一行追加 </translation>
    </message>
    <message>
        <source>Are you sure you want to clear all elements in the current network?</source>
        <translation>确定要清除当前网络中的所有元件吗？</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>Command error</source>
        <translation>命令错误</translation>
    </message>
    <message>
        <source>Confirm clear</source>
        <translation>确认清空</translation>
    </message>
    <message>
        <source>Contact has identical input and output wire points (logic bypass).</source>
        <translation>触点的输入和输出连接点相同（逻辑被旁路）。</translation>
    </message>
    <message>
        <source>Contact/instruction has no left connection on the rung.</source>
        <translation>触点/指令在梯级上没有左侧连接。</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Copy All</source>
        <translation>全部复制</translation>
    </message>
    <message>
        <source>Create failed</source>
        <translation>创建失败</translation>
    </message>
    <message>
        <source>Current network is read-only</source>
        <translation>当前网络为只读</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>Delete item</source>
        <translation>删除项</translation>
    </message>
    <message>
        <source>Delete network</source>
        <translation>删除网络</translation>
    </message>
    <message>
        <source>Delete row</source>
        <translation>删除行</translation>
    </message>
    <message>
        <source>Delete vertical line</source>
        <translation>删除竖线</translation>
    </message>
    <message>
        <source>Edit item</source>
        <translation>编辑项</translation>
    </message>
    <message>
        <source>Element has no continuation to the right on the rung.</source>
        <translation>元件在梯级上没有向右的延续。</translation>
    </message>
    <message>
        <source>Enter the network name or index:</source>
        <translation>输入网络名称或序号：</translation>
    </message>
    <message>
        <source>Failed to build ladder from generated IL</source>
        <translation>由生成的 IL 构建梯形图失败</translation>
    </message>
    <message>
        <source>Functional modules cannot call sub functions</source>
        <translation>功能模块不能调用子函数</translation>
    </message>
    <message>
        <source>Go to Definition</source>
        <translation>转到定义</translation>
    </message>
    <message>
        <source>Go to Network</source>
        <translation>转到网络</translation>
    </message>
    <message>
        <source>Go to network</source>
        <translation>转到网络</translation>
    </message>
    <message>
        <source>Insert LD at back</source>
        <translation>在后面插入 LD</translation>
    </message>
    <message>
        <source>Insert LD at front</source>
        <translation>在前面插入 LD</translation>
    </message>
    <message>
        <source>Insert column</source>
        <translation>插入列</translation>
    </message>
    <message>
        <source>Insert function</source>
        <translation>插入函数</translation>
    </message>
    <message>
        <source>Insert network</source>
        <translation>插入网络</translation>
    </message>
    <message>
        <source>Insert on current row</source>
        <translation>在当前行插入</translation>
    </message>
    <message>
        <source>Insert row</source>
        <translation>插入行</translation>
    </message>
    <message>
        <source>No ladder editor context</source>
        <translation>没有梯形图编辑器上下文</translation>
    </message>
    <message>
        <source>Output element at column 0 has no valid LD predecessor on the rung.</source>
        <translation>第 0 列的输出元件在梯级上没有有效的 LD 前驱。</translation>
    </message>
    <message>
        <source>Output element has no valid LD predecessor path on the rung.</source>
        <translation>输出元件在梯级上没有有效的 LD 前驱路径。</translation>
    </message>
    <message>
        <source>Output/FB at column 0 is not connected to the power rail.</source>
        <translation>第 0 列的输出/FB 未连接到母线。</translation>
    </message>
    <message>
        <source>Output/FB has no left connection on the rung.</source>
        <translation>输出/FB 在梯级上没有左侧连接。</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Rebuilt, but some wiring may be logically incomplete; please review the rungs</source>
        <translation>已重建，但部分连线在逻辑上可能不完整；请检查各梯级</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Rung cell has no left connection and no vertical branch.</source>
        <translation>梯级单元既没有左侧连接，也没有竖向分支。</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Sub modules and interrupt modules  cannot call FB/FC functions</source>
        <translation>子模块和中断模块不能调用 FB/FC 函数</translation>
    </message>
    <message>
        <source>The FC/FB is not defined, not called, or not compiled. Please perform a compilation</source>
        <translation>该 FC/FB 未定义、未被调用或未编译。请执行编译</translation>
    </message>
    <message>
        <source>The editing position is incorrect.</source>
        <translation>编辑位置不正确。</translation>
    </message>
    <message>
        <source>The first column cannot be add Falling instruction</source>
        <translation>第一列不能添加下降沿指令</translation>
    </message>
    <message>
        <source>The first column cannot be add ising instruction</source>
        <translation>第一列不能添加上升沿指令</translation>
    </message>
    <message>
        <source>The first column cannot be add reverser instruction</source>
        <translation>第一列不能添加取反指令</translation>
    </message>
    <message>
        <source>The first column cannot be inserted call instruction</source>
        <translation>第一列不能插入调用指令</translation>
    </message>
    <message>
        <source>The first column cannot be inserted funciton instruction</source>
        <translation>第一列不能插入函数指令</translation>
    </message>
    <message>
        <source>The first column cannot be inserted out</source>
        <translation>第一列不能插入输出</translation>
    </message>
    <message>
        <source>The first column cannot be inserted out instruction</source>
        <translation>第一列不能插入输出指令</translation>
    </message>
    <message>
        <source>The first column cannot be inserted with function instruction</source>
        <translation>第一列不能插入函数指令</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Update from Definition</source>
        <translation>从定义更新</translation>
    </message>
    <message>
        <source>Variable input range error</source>
        <translation>变量输入范围错误</translation>
    </message>
    <message>
        <source>Vertical branch has no component directly above it.</source>
        <translation>竖向分支的正上方没有元件。</translation>
    </message>
    <message>
        <source>Vertical line at column 0 is not connected to the power rail.</source>
        <translation>第 0 列的竖线未连接到母线。</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>insert column at back</source>
        <translation>在后面插入列</translation>
    </message>
    <message>
        <source>insert column at front</source>
        <translation>在前面插入列</translation>
    </message>
    <message>
        <source>too much line count.</source>
        <translation>行数过多。</translation>
    </message>
</context>
<context>
    <name>LD_InputDialog</name>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Bit</source>
        <translation>位</translation>
    </message>
    <message>
        <source>Struct</source>
        <translation>结构体</translation>
    </message>
    <message>
        <source>Array</source>
        <translation>数组</translation>
    </message>
    <message>
        <source>PLC:</source>
        <translation>PLC:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名称:</translation>
    </message>
    <message>
        <source>Number:</source>
        <translation>编号:</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>范围:</translation>
    </message>
    <message>
        <source>0 - 255</source>
        <translation>0 - 255</translation>
    </message>
    <message>
        <source>&quot;V&quot;or&quot;Z&quot;</source>
        <translation>&quot;V&quot;or&quot;Z&quot;</translation>
    </message>
    <message>
        <source>Index register</source>
        <translation>变址寄存器</translation>
    </message>
    <message>
        <source>NVM</source>
        <translation>掉电保持</translation>
    </message>
    <message>
        <source>Global Variable</source>
        <translation>全局变量</translation>
    </message>
    <message>
        <source>Data type:</source>
        <translation>数据类型:</translation>
    </message>
    <message>
        <source>User Variable</source>
        <translation>用户变量</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Data type</source>
        <translation>数据类型</translation>
    </message>
    <message>
        <source>Ref</source>
        <translation>引用</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>注释</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>类型:</translation>
    </message>
    <message>
        <source>Local Variable</source>
        <translation>局部变量</translation>
    </message>
    <message>
        <source>Attribute</source>
        <translation>属性</translation>
    </message>
    <message>
        <source>System variables</source>
        <translation>系统变量</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>注释:</translation>
    </message>
    <message>
        <source>LD Input</source>
        <translation>LD 输入</translation>
    </message>
    <message>
        <source>LD-Input dialog</source>
        <translation>LD 输入对话框</translation>
    </message>
    <message>
        <source>LDI-Input dialog</source>
        <translation>LDI 输入对话框</translation>
    </message>
    <message>
        <source>Coil-Input dialog</source>
        <translation>线圈输入对话框</translation>
    </message>
    <message>
        <source>LD-Input Dialog</source>
        <translation>LD 输入对话框</translation>
    </message>
    <message>
        <source>Coil-Input Dialog</source>
        <translation>线圈输入对话框</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
</context>
<context>
    <name>LadderAiBridge</name>
    <message>
        <source>The ladder AI bridge is not available</source>
        <translation>梯形图 AI 桥接不可用</translation>
    </message>
</context>
<context>
    <name>LadderNetwork</name>
    <message>
        <source>Error: The %1 is called by the CJ instruction. It may have exceeded the maximum number of P pointers.</source>
        <translation>错误：%1 被 CJ 指令调用，可能已超过 P 指针的最大数量。</translation>
    </message>
</context>
<context>
    <name>LadderProgram</name>
    <message>
        <source>Insert Networks</source>
        <translation>插入网络</translation>
    </message>
    <message>
        <source>PLC is not ready for compile diagnostics</source>
        <translation>PLC 尚未准备好编译诊断</translation>
    </message>
    <message>
        <source>Ladder compile failed without detailed diagnostics. Open the LD editor and verify network links, FOR/NEXT pairing, and output placement.</source>
        <translation>梯形图编译失败且没有详细诊断。请打开 LD 编辑器检查网络连接、FOR/NEXT 配对和输出位置。</translation>
    </message>
    <message>
        <source> %1 row:%2 col:%3</source>
        <translation> %1 行:%2 列:%3</translation>
    </message>
</context>
<context>
    <name>LdEditorBody</name>
    <message>
        <source>start_line out of range; ladder diagram has %1 networks</source>
        <translation>start_line 超出范围；梯形图有 %1 个网络</translation>
    </message>
</context>
<context>
    <name>PrtSetSeletDlg</name>
    <message>
        <source>Zoom</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Clear Selection</source>
        <translation>清除选择</translation>
    </message>
    <message>
        <source>Invert Selection</source>
        <translation>反选</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Program printing</source>
        <translation>程序打印</translation>
    </message>
    <message>
        <source>Page %1</source>
        <translation>第 %1 页</translation>
    </message>
</context>
<context>
    <name>UserFunc_Element</name>
    <message>
        <source>Variable &apos;%1&apos; already exists with a different type</source>
        <translation>变量“%1”已存在且类型不同</translation>
    </message>
    <message>
        <source>Local variable editor is not available</source>
        <translation>局部变量编辑器不可用</translation>
    </message>
    <message>
        <source>PLC project is not available</source>
        <translation>PLC 项目不可用</translation>
    </message>
    <message>
        <source>User variable form is not available</source>
        <translation>用户变量窗口不可用</translation>
    </message>
    <message>
        <source>&apos;%1&apos; does not fit the %2 port &apos;%3&apos;; the port keeps &apos;%4&apos;.</source>
        <translation>“%1”不适合 %2 端口“%3”；该端口保持“%4”。</translation>
    </message>
    <message>
        <source>AXIS_REF, HSC_REF, and AXES_GROUP_REF variables can only be defined in hardware configuration.</source>
        <translation>AXIS_REF、HSC_REF 和 AXES_GROUP_REF 变量只能在硬件配置中定义。</translation>
    </message>
    <message>
        <source>Call write-back target %1 lies in the saved temporary range [start, bound); spill it to a temporary at or above the call bound, or pass a non-temporary variable.</source>
        <translation>调用回写目标 %1 位于已保存的临时区 [start, bound) 内；请将其转存到调用边界及以上的临时变量，或传入非临时变量。</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Failed to declare variable &apos;%1&apos;: %2</source>
        <translation>声明变量“%1”失败：%2</translation>
    </message>
    <message>
        <source>Insert back</source>
        <translation>在后面插入</translation>
    </message>
    <message>
        <source>Insert front</source>
        <translation>在前面插入</translation>
    </message>
    <message>
        <source>Invalid operand: %1</source>
        <translation>无效的操作数：%1</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>N/A</translation>
    </message>
    <message>
        <source>Name: %1
Attribute: %2
Data Types: %3
binding Var Name: %4</source>
        <translation>名称：%1
属性：%2
数据类型：%3
绑定变量名：%4</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>属性</translation>
    </message>
    <message>
        <source>automatic overload matching failed for current port bindings</source>
        <translation>当前端口绑定的自动重载匹配失败</translation>
    </message>
    <message>
        <source>definition was modified; call site is out of sync</source>
        <translation>定义已修改；调用处未同步</translation>
    </message>
    <message>
        <source>output binding is empty; the output will have no effect</source>
        <translation>输出绑定为空；该输出将不起作用</translation>
    </message>
    <message>
        <source>overload signature &apos;%1&apos; was not found</source>
        <translation>未找到重载签名“%1”</translation>
    </message>
    <message>
        <source>source block is missing; call cannot be synchronized</source>
        <translation>源块缺失；无法同步调用</translation>
    </message>
</context>
<context>
    <name>addFunctionDlg</name>
    <message>
        <source>Add Function</source>
        <translation>添加函数</translation>
    </message>
    <message>
        <source>Lib Name</source>
        <translation>库名称</translation>
    </message>
    <message>
        <source>Instance Name</source>
        <translation>实例名称</translation>
    </message>
    <message>
        <source>This PLC</source>
        <translation>本 PLC</translation>
    </message>
    <message>
        <source>Global</source>
        <translation>全局</translation>
    </message>
    <message>
        <source>Funtion Block set</source>
        <translation>功能块设置</translation>
    </message>
    <message>
        <source>Funtion set</source>
        <translation>函数设置</translation>
    </message>
    <message>
        <source>Funtion Block/Funtion set</source>
        <translation>功能块/函数设置</translation>
    </message>
    <message>
        <source>Function Block</source>
        <translation>功能块</translation>
    </message>
    <message>
        <source>Function</source>
        <translation>函数</translation>
    </message>
    <message>
        <source>Invalid</source>
        <translation>无效</translation>
    </message>
    <message>
        <source>: The name is invalid !
(1)  It can only be composed of letters, numbers, Chinese characters and cannot start with numbers ;
(2)  Cannot have the same name as software component form, constant, standard data type, instruction, subroutine name, interrupt subroutine name</source>
        <translation>：名称无效！
(1) 只能由字母、数字、汉字组成，且不能以数字开头；
(2) 不能与软元件、常量、标准数据类型、指令、子程序名、中断子程序名同名</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Please select function</source>
        <translation>请选择函数</translation>
    </message>
    <message>
        <source>Instance name is empty</source>
        <translation>实例名称为空</translation>
    </message>
    <message>
        <source>The instance name cannot be empty</source>
        <translation>实例名称不能为空</translation>
    </message>
</context>
<context>
    <name>allVarShowDialog</name>
    <message>
        <source>PLC</source>
        <translation>PLC</translation>
    </message>
    <message>
        <source>FB/FC</source>
        <translation>FB/FC</translation>
    </message>
    <message>
        <source>Property</source>
        <translation>属性</translation>
    </message>
    <message>
        <source>Type :</source>
        <translation>类型 :</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Lable</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>注释</translation>
    </message>
    <message>
        <source>Variable list</source>
        <translation>变量列表</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Local Input Variable</source>
        <translation>局部输入变量</translation>
    </message>
    <message>
        <source>Local Output Variable</source>
        <translation>局部输出变量</translation>
    </message>
    <message>
        <source>Local IO Variable</source>
        <translation>局部输入输出变量</translation>
    </message>
    <message>
        <source>Local Static Variable</source>
        <translation>局部静态变量</translation>
    </message>
    <message>
        <source>Local Temp Variable</source>
        <translation>局部临时变量</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>输入</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>IO</source>
        <translation>输入输出</translation>
    </message>
    <message>
        <source>Static</source>
        <translation>静态</translation>
    </message>
    <message>
        <source>Temp</source>
        <translation>临时</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>The selected variable type does not match</source>
        <translation>所选变量类型不匹配</translation>
    </message>
</context>
<context>
    <name>ldeditsForm</name>
    <message>
        <source>unknown %1 command</source>
        <translation>未知的 %1 命令</translation>
    </message>
    <message>
        <source>Import fail</source>
        <translation>导入失败</translation>
    </message>
    <message>
        <source>The imported file is empty or formatted incorrectly</source>
        <translation>导入的文件为空或格式不正确</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>LabelEnable</source>
        <translation>显示标签</translation>
    </message>
    <message>
        <source>Disable label show</source>
        <translation>禁用标签显示</translation>
    </message>
    <message>
        <source>Show note</source>
        <translation>显示注释</translation>
    </message>
    <message>
        <source>ShowNetwork</source>
        <translation>显示网络</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>放大</translation>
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
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Network Count</source>
        <translation>网络数量</translation>
    </message>
    <message>
        <source>Number of networks:</source>
        <translation>网络数量:</translation>
    </message>
    <message>
        <source>Network not found</source>
        <translation>未找到网络</translation>
    </message>
    <message>
        <source>Go to Network</source>
        <translation>转到网络</translation>
    </message>
    <message>
        <source>Enter the network name or index:</source>
        <translation>输入网络名称或序号:</translation>
    </message>
    <message>
        <source>LD Editor</source>
        <translation>LD 编辑器</translation>
    </message>
    <message>
        <source>Ladder diagram programming language editor</source>
        <translation>梯形图编程语言编辑器</translation>
    </message>
    <message>
        <source>network_read_only: %1 is read-only and cannot be modified</source>
        <translation>network_read_only: %1 为只读，不能修改</translation>
    </message>
    <message>
        <source>The first column cannot be add FB /FC</source>
        <translation>第一列不能添加 FB/FC</translation>
    </message>
    <message>
        <source>Only main can call sub functions</source>
        <translation>只有主程序可以调用子程序</translation>
    </message>
    <message>
        <source>Sub modules and interrupt modules  cannot call anything</source>
        <translation>子程序和中断程序不能调用任何程序</translation>
    </message>
    <message>
        <source>models in a circle!</source>
        <translation>模块循环调用！</translation>
    </message>
    <message>
        <source>A function call takes no operands: bind its pins on the box</source>
        <translation>函数调用不带操作数：请在功能框上绑定其引脚</translation>
    </message>
    <message>
        <source>A function block call takes its instance name only: bind its pins on the box</source>
        <translation>功能块调用只带实例名：请在功能框上绑定其引脚</translation>
    </message>
    <message>
        <source>: The name is invalid !</source>
        <translation>：名称无效！</translation>
    </message>
    <message>
        <source>The first column cannot be add out instruction</source>
        <translation>第一列不能添加输出指令</translation>
    </message>
    <message>
        <source>Global</source>
        <translation>全局</translation>
    </message>
    <message>
        <source>File Save</source>
        <translation>保存文件</translation>
    </message>
    <message>
        <source>The program file %1 could not be read when it was opened. Saving replaces it with the program shown here. Replace it?</source>
        <translation>打开程序文件 %1 时无法读取。保存将用此处显示的程序替换它。是否替换？</translation>
    </message>
    <message>
        <source>The damaged program file %1 was kept; nothing was saved.</source>
        <translation>已保留损坏的程序文件 %1；未保存任何内容。</translation>
    </message>
    <message>
        <source>File Open</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>Can&apos;t open: %1</source>
        <translation>无法打开: %1</translation>
    </message>
    <message>
        <source>The program file %1 is not well-formed XML (line %2, column %3: %4). It was not opened and is kept as it is.</source>
        <translation>程序文件 %1 不是格式正确的 XML（第 %2 行，第 %3 列：%4）。它未被打开，保持原样。</translation>
    </message>
    <message>
        <source>Add LD</source>
        <translation>添加常开触点 (LD)</translation>
    </message>
    <message>
        <source>Add Coil</source>
        <translation>添加线圈</translation>
    </message>
    <message>
        <source>Add Line</source>
        <translation>添加横线</translation>
    </message>
    <message>
        <source>Add Function</source>
        <translation>添加功能指令</translation>
    </message>
    <message>
        <source>Add Vertical Line</source>
        <translation>添加竖线</translation>
    </message>
    <message>
        <source>Del Vertical line</source>
        <translation>删除竖线</translation>
    </message>
    <message>
        <source>Add LDI</source>
        <translation>添加常闭触点 (LDI)</translation>
    </message>
    <message>
        <source>Add LDP</source>
        <translation>添加上升沿触点 (LDP)</translation>
    </message>
    <message>
        <source>Add LDF</source>
        <translation>添加下降沿触点 (LDF)</translation>
    </message>
    <message>
        <source>Reverse the calculation result</source>
        <translation>运算结果取反</translation>
    </message>
    <message>
        <source>Pulse the rising edge of the calculation result</source>
        <translation>运算结果上升沿脉冲</translation>
    </message>
    <message>
        <source>Pulse the falling edge of the calculation result</source>
        <translation>运算结果下降沿脉冲</translation>
    </message>
    <message>
        <source>Add Call Function</source>
        <translation>添加调用函数</translation>
    </message>
    <message>
        <source>Add FB</source>
        <translation>添加功能块 (FB)</translation>
    </message>
    <message>
        <source>Current page alignment</source>
        <translation>当前页面对齐</translation>
    </message>
</context>
<context>
    <name>lineinsertDialog</name>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Row insert</source>
        <translation>插入行</translation>
    </message>
    <message>
        <source>error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Out of range</source>
        <translation>超出范围</translation>
    </message>
</context>
<context>
    <name>networkselectCtrl</name>
    <message>
        <source>Network Manager</source>
        <translation>网络管理器</translation>
    </message>
    <message>
        <source>Fold</source>
        <translation>折叠</translation>
    </message>
    <message>
        <source>Fold all</source>
        <translation>全部折叠</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>锁定</translation>
    </message>
    <message>
        <source>Lock all</source>
        <translation>全部锁定</translation>
    </message>
    <message>
        <source>Unbuild</source>
        <translation>取消编译</translation>
    </message>
    <message>
        <source>Unbuild all</source>
        <translation>全部取消编译</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
</context>
<context>
    <name>FunForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
</context>
<context>
    <name>FunTabForm</name>
    <message>
        <source>Gernaral</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>FB</source>
        <translation>FB</translation>
    </message>
    <message>
        <source>FC</source>
        <translation>FC</translation>
    </message>
</context>
<context>
    <name>StEditFindReplaceBar</name>
    <message>
        <source>Toggle Replace (Ctrl+H)</source>
        <translation>切换替换 (Ctrl+H)</translation>
    </message>
    <message>
        <source>Find...</source>
        <translation>查找...</translation>
    </message>
    <message>
        <source>Case sensitive match</source>
        <translation>区分大小写</translation>
    </message>
    <message>
        <source>Match whole words</source>
        <translation>全字匹配</translation>
    </message>
    <message>
        <source>Use regular expression</source>
        <translation>使用正则表达式</translation>
    </message>
    <message>
        <source>Previous Match (Shift+Enter)</source>
        <translation>上一个匹配 (Shift+Enter)</translation>
    </message>
    <message>
        <source>Next Match (Enter)</source>
        <translation>下一个匹配 (Enter)</translation>
    </message>
    <message>
        <source>Find in selection</source>
        <translation>在选区中查找</translation>
    </message>
    <message>
        <source>Close (Esc)</source>
        <translation>关闭 (Esc)</translation>
    </message>
    <message>
        <source>Replace...</source>
        <translation>替换...</translation>
    </message>
    <message>
        <source>Preserve case</source>
        <translation>保留大小写</translation>
    </message>
    <message>
        <source>Replace current match</source>
        <translation>替换当前匹配</translation>
    </message>
    <message>
        <source>Replace all matches in current editor</source>
        <translation>替换当前编辑器中的全部匹配</translation>
    </message>
</context>
<context>
    <name>StEditForm</name>
    <message>
        <source>Edit Text</source>
        <translation>编辑文本</translation>
    </message>
    <message>
        <source>uncomment</source>
        <translation>取消注释</translation>
    </message>
    <message>
        <source>comment</source>
        <translation>注释</translation>
    </message>
    <message>
        <source>Go to Definition</source>
        <translation>转到定义</translation>
    </message>
    <message>
        <source>Add to Monitor</source>
        <translation>添加到监控</translation>
    </message>
    <message>
        <source>Remove Breakpoint</source>
        <translation>删除断点</translation>
    </message>
    <message>
        <source>Add Breakpoint</source>
        <translation>添加断点</translation>
    </message>
    <message>
        <source>Disable Breakpoint</source>
        <translation>禁用断点</translation>
    </message>
    <message>
        <source>Enable Breakpoint</source>
        <translation>启用断点</translation>
    </message>
    <message>
        <source>Toggle Comment</source>
        <translation>切换注释</translation>
    </message>
    <message>
        <source>Comment Selection</source>
        <translation>注释所选内容</translation>
    </message>
    <message>
        <source>Uncomment Selection</source>
        <translation>取消注释所选内容</translation>
    </message>
    <message>
        <source>Add/Edit Conditional Breakpoint...</source>
        <translation>添加/编辑条件断点...</translation>
    </message>
    <message>
        <source>Insert function call</source>
        <translation>插入函数调用</translation>
    </message>
    <message>
        <source>Instance Name</source>
        <translation>实例名称</translation>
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
        <source>Format code</source>
        <translation>格式化代码</translation>
    </message>
    <message>
        <source>Insert completion</source>
        <translation>插入补全</translation>
    </message>
    <message>
        <source>insert snippet</source>
        <translation>插入代码片段</translation>
    </message>
</context>
<context>
    <name>StEditMainForm</name>
    <message>
        <source>Import Failed</source>
        <translation>导入失败</translation>
    </message>
    <message>
        <source>ERR:
%1</source>
        <translation>错误:
%1</translation>
    </message>
    <message>
        <source>Imported successfully</source>
        <translation>导入成功</translation>
    </message>
    <message>
        <source>Imported error: %1</source>
        <translation>导入错误: %1</translation>
    </message>
    <message>
        <source>Unknown parsing error occurred</source>
        <translation>发生未知解析错误</translation>
    </message>
    <message>
        <source> Program Edit line:</source>
        <translation> 程序编辑 行:</translation>
    </message>
    <message>
        <source> Variable Edit line:</source>
        <translation> 变量编辑 行:</translation>
    </message>
    <message>
        <source>Syntax error</source>
        <translation>语法错误</translation>
    </message>
</context>
<context>
    <name>StEditVarForm</name>
    <message>
        <source>Go to Definition</source>
        <translation>转到定义</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>展开</translation>
    </message>
    <message>
        <source>Collapse</source>
        <translation>折叠</translation>
    </message>
    <message>
        <source>Toggle Comment</source>
        <translation>切换注释</translation>
    </message>
    <message>
        <source>Comment Selection</source>
        <translation>注释所选内容</translation>
    </message>
    <message>
        <source>Uncomment Selection</source>
        <translation>取消注释所选内容</translation>
    </message>
    <message>
        <source>Table Mode</source>
        <translation>表格模式</translation>
    </message>
    <message>
        <source>Unknown parsing error occurred</source>
        <translation>发生未知解析错误</translation>
    </message>
    <message>
        <source>variable section parsing error: %1</source>
        <translation>变量段解析错误：%1</translation>
    </message>
</context>
<context>
    <name>StPouForm</name>
    <message>
        <source>Editor or PLC is not ready for compile diagnostics</source>
        <translation>编辑器或 PLC 尚未准备好编译诊断</translation>
    </message>
    <message>
        <source>The VAR sections typed into the body stay there: %1</source>
        <translation>输入到程序体中的 VAR 段保留在原处: %1</translation>
    </message>
    <message>
        <source>The VAR sections typed into the body stay there: %1 is declared twice</source>
        <translation>输入到程序体中的 VAR 段保留在原处：%1 被声明了两次</translation>
    </message>
    <message>
        <source>Parsing error: %1</source>
        <translation>解析错误：%1</translation>
    </message>
    <message>
        <source>Unknown parsing error occurred</source>
        <translation>发生未知解析错误</translation>
    </message>
</context>
<context>
    <name>VarDeclarationText</name>
    <message>
        <source>project manager is null</source>
        <translation>项目管理器为空</translation>
    </message>
    <message>
        <source>Direct PLC address binding (AT %...) is forbidden. Declare a named variable and bind the address in the variable table instead.</source>
        <translation>禁止直接绑定 PLC 地址（AT %...）。请声明具名变量，并在变量表中绑定地址。</translation>
    </message>
    <message>
        <source>Direct PLC address in assignment (:= %... or =&gt; %...) is forbidden. Use a named variable that is bound to the address in the variable table.</source>
        <translation>赋值中禁止使用直接 PLC 地址（:= %... 或 =&gt; %...）。请使用在变量表中绑定到该地址的具名变量。</translation>
    </message>
    <message>
        <source>Unknown parsing error occurred</source>
        <translation>发生未知解析错误</translation>
    </message>
</context>
<context>
    <name>CaptureHmiScreenFacadeTool</name>
    <message>
        <source>At most %1 screens per call.</source>
        <translation>每次调用最多 %1 个画面。</translation>
    </message>
    <message>
        <source>Available HMI roots: %1</source>
        <translation>可用的 HMI 根：%1</translation>
    </message>
    <message>
        <source>Capture HMI screen</source>
        <translation>截取 HMI 画面</translation>
    </message>
    <message>
        <source>Capture the screens you just edited; call again for more.</source>
        <translation>截取刚编辑过的画面；如需更多请再次调用。</translation>
    </message>
    <message>
        <source>HMI &quot;%1&quot; was not found.</source>
        <translation>未找到 HMI“%1”。</translation>
    </message>
    <message>
        <source>No project is currently opened.</source>
        <translation>当前没有打开的工程。</translation>
    </message>
    <message>
        <source>None of the screens could be captured.</source>
        <translation>所有画面都无法截取。</translation>
    </message>
    <message>
        <source>Off-screen captures in viewed[] appear as image content in the next model request. User editor focus is unchanged. The image can show overlap, overflow, spacing, alignment, touch height, and contrast. It does not judge bindings, lint, or live values. Do not Read or SearchAttachDoc these paths.</source>
        <translation>viewed[] 中的离屏截图会作为图像内容出现在下一次模型请求中。用户的编辑器焦点不变。图像可显示重叠、溢出、间距、对齐、触摸高度和对比度。它不判断绑定、lint 或实时值。不要对这些路径使用 Read 或 SearchAttachDoc。</translation>
    </message>
    <message>
        <source>Pass the screenId just written, or omit to use startupScreenId when set.</source>
        <translation>传入刚写入的 screenId；若已设置 startupScreenId，可省略以使用它。</translation>
    </message>
    <message>
        <source>Verify screen_id from Glob/Read index, then retry. Does not open or switch the editor page.</source>
        <translation>请通过 Glob/Read 索引核对 screen_id 后重试。不会打开或切换编辑器页面。</translation>
    </message>
    <message>
        <source>hmi_root is required when multiple HMI devices exist.</source>
        <translation>存在多个 HMI 设备时必须提供 hmi_root。</translation>
    </message>
    <message>
        <source>screen_id or screen_ids is required.</source>
        <translation>必须提供 screen_id 或 screen_ids。</translation>
    </message>
</context>
<context>
    <name>HmiInteractAction</name>
    <message>
        <source>Action sent. Call hmi_snapshot to read tags and the current page.</source>
        <translation>动作已发送。调用 hmi_snapshot 读取变量和当前页面。</translation>
    </message>
    <message>
        <source>Could not send the action to palisade WebSocket.</source>
        <translation>无法将动作发送到 palisade WebSocket。</translation>
    </message>
    <message>
        <source>Direct tag writes are not allowed. Click the bound widget instead.</source>
        <translation>不允许直接写变量。请点击绑定的控件。</translation>
    </message>
    <message>
        <source>Tried %1.</source>
        <translation>已尝试 %1。</translation>
    </message>
    <message>
        <source>Use event=click with element_id of the button or input.</source>
        <translation>使用 event=click 并给出按钮或输入框的 element_id。</translation>
    </message>
    <message>
        <source>element_id is required for click, press, and release.</source>
        <translation>click、press 和 release 需要 element_id。</translation>
    </message>
    <message>
        <source>event is required (click, press, release, or goto).</source>
        <translation>必须提供 event（click、press、release 或 goto）。</translation>
    </message>
    <message>
        <source>screen_id is required for goto.</source>
        <translation>goto 需要 screen_id。</translation>
    </message>
</context>
<context>
    <name>HmiProjectAiWrite</name>
    <message>
        <source>Alarm var may be a PLC variable, Tag id, or flattened PLC path such as Struct.Member or arr[0]; the path root must exist in the PLC variable table.</source>
        <translation>报警变量可以是 PLC 变量、变量 id，或展开的 PLC 路径如 Struct.Member 或 arr[0]；路径根必须存在于 PLC 变量表中。</translation>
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
    <name>HmiPropertyEdits</name>
    <message>
        <source>the text of %1 (%2 characters)</source>
        <translation>%1 的文本（%2 个字符）</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a valid element id: use letters, digits and &apos;_&apos; only.</source>
        <translation>“%1”不是有效的元件 id：只能使用字母、数字和“_”。</translation>
    </message>
    <message>
        <source>The element id &quot;%1&quot; is already used by another element.</source>
        <translation>元件 id“%1”已被另一个元件使用。</translation>
    </message>
</context>
<context>
    <name>HmiRuntimeEnvAction</name>
    <message>
        <source>HMI simulation is idle. Use ask_user(offer_hmi_simulate=true, hmi_root=%1) so the user starts palisade --sim, then call hmi_runtime_env again.</source>
        <translation>HMI 仿真处于空闲状态。请使用 ask_user(offer_hmi_simulate=true, hmi_root=%1) 让用户启动 palisade --sim，然后再次调用 hmi_runtime_env。</translation>
    </message>
    <message>
        <source>palisade simulation is reachable. Use hmi_interact then hmi_snapshot. Do not use screenshots.</source>
        <translation>palisade 仿真可以访问。请使用 hmi_interact，然后使用 hmi_snapshot。不要使用截图。</translation>
    </message>
</context>
<context>
    <name>HmiScreenEditor</name>
    <message>
        <source>A copy made in another IDE is not recognised either: the designer cannot use the transfer key (%1).</source>
        <translation>在另一个 IDE 中复制的内容也无法识别：设计器无法使用传输密钥（%1）。</translation>
    </message>
    <message>
        <source>The clipboard came from another program and holds %1, past what the panel reads of one screen: nothing was pasted.</source>
        <translation>剪贴板来自其他程序，包含 %1，超出面板读取一个画面的上限：未粘贴任何内容。</translation>
    </message>
    <message>
        <source>Not changed: the screen would hold %1, past what the panel reads of one screen.</source>
        <translation>未更改：画面将包含 %1，超出面板读取一个画面的上限。</translation>
    </message>
    <message>
        <source>Not changed: %1 is past the %2 bytes the panel reads of one screen's file.</source>
        <translation>未更改：%1 超出面板读取一个画面文件的 %2 字节。</translation>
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
        <source>Not changed. %1</source>
        <translation>未作更改。%1</translation>
    </message>
    <message numerus="yes">
        <source>The pasted elements use %n tag(s) this HMI does not have: %1.</source>
        <translation>
            <numerusform>粘贴的元素使用了本 HMI 没有的 %n 个变量：%1。</numerusform>
        </translation>
    </message>
    <message>
        <source>The clipboard came from another program: %1 of its %2 elements were pasted, the last %3 were left out.</source>
        <translation>剪贴板内容来自其他程序：已粘贴其 %2 个元素中的 %1 个，最后 %3 个未粘贴。</translation>
    </message>
    <message numerus="yes">
        <source>%n item(s) selected</source>
        <translation>
            <numerusform>已选择 %n 项</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n warning(s)</source>
        <translation>
            <numerusform>%n 个警告</numerusform>
        </translation>
    </message>
    <message>
        <source>(Default)</source>
        <translation>（默认）</translation>
    </message>
    <message>
        <source>(None)</source>
        <translation>（无）</translation>
    </message>
    <message>
        <source>(inline)</source>
        <translation>（内联）</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>（无）</translation>
    </message>
    <message>
        <source>(theme default)</source>
        <translation>（主题默认）</translation>
    </message>
    <message>
        <source>Access when denied</source>
        <translation>无权限时</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>激活</translation>
    </message>
    <message>
        <source>Active (0/1)</source>
        <translation>激活（0/1）</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Add function</source>
        <translation>添加功能</translation>
    </message>
    <message>
        <source>Alarm view</source>
        <translation>报警视图</translation>
    </message>
    <message>
        <source>Align</source>
        <translation>对齐</translation>
    </message>
    <message>
        <source>Align bottom</source>
        <translation>底端对齐</translation>
    </message>
    <message>
        <source>Align horizontal center</source>
        <translation>水平居中对齐</translation>
    </message>
    <message>
        <source>Align left</source>
        <translation>左对齐</translation>
    </message>
    <message>
        <source>Align right</source>
        <translation>右对齐</translation>
    </message>
    <message>
        <source>Align top</source>
        <translation>顶端对齐</translation>
    </message>
    <message>
        <source>Align vertical center</source>
        <translation>垂直居中对齐</translation>
    </message>
    <message>
        <source>Animate max</source>
        <translation>动画最大值</translation>
    </message>
    <message>
        <source>Animate min</source>
        <translation>动画最小值</translation>
    </message>
    <message>
        <source>Animate when</source>
        <translation>动画条件</translation>
    </message>
    <message>
        <source>Animation</source>
        <translation>动画</translation>
    </message>
    <message>
        <source>Animation amplitude</source>
        <translation>动画幅度</translation>
    </message>
    <message>
        <source>Animation period (ms)</source>
        <translation>动画周期（ms）</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>外观</translation>
    </message>
    <message>
        <source>Apply this action?</source>
        <translation>执行此操作？</translation>
    </message>
    <message>
        <source>Arrange</source>
        <translation>排列</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>背景</translation>
    </message>
    <message>
        <source>Bar</source>
        <translation>条形</translation>
    </message>
    <message>
        <source>Behavior</source>
        <translation>行为</translation>
    </message>
    <message>
        <source>Bindings</source>
        <translation>绑定</translation>
    </message>
    <message>
        <source>Bksp</source>
        <translation>退格</translation>
    </message>
    <message>
        <source>Both ends</source>
        <translation>两端</translation>
    </message>
    <message>
        <source>Bring forward</source>
        <translation>上移一层</translation>
    </message>
    <message>
        <source>Bring to front</source>
        <translation>置于顶层</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>浏览</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Click</source>
        <translation>单击</translation>
    </message>
    <message>
        <source>Click functions</source>
        <translation>单击功能</translation>
    </message>
    <message>
        <source>Close popup</source>
        <translation>关闭弹窗</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>内容</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Copy style</source>
        <translation>复制样式</translation>
    </message>
    <message>
        <source>Copy width/height from Read, or omit them. Add another page if content does not fit.</source>
        <translation>从 Read 复制 width/height，或省略它们。内容放不下时再添加一个页面。</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>数量</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>当前</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>Decrement</source>
        <translation>减量</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Delete screen</source>
        <translation>删除画面</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>Designer impersonation (no PIN check). Use the LoginPanel to log in.</source>
        <translation>设计器模拟身份（不校验 PIN）。请使用 LoginPanel 登录。</translation>
    </message>
    <message>
        <source>Disable element</source>
        <translation>禁用元件</translation>
    </message>
    <message>
        <source>Distribute horizontally</source>
        <translation>水平等距分布</translation>
    </message>
    <message>
        <source>Distribute vertically</source>
        <translation>垂直等距分布</translation>
    </message>
    <message>
        <source>Do not change page height (%1).</source>
        <translation>不要更改页面高度（%1）。</translation>
    </message>
    <message>
        <source>Do not change page width (%1).</source>
        <translation>不要更改页面宽度（%1）。</translation>
    </message>
    <message>
        <source>Document kind &quot;%1&quot; must use path folder &quot;%2&quot; (got path ending without /%2).</source>
        <translation>文档类型“%1”必须使用路径文件夹“%2”（得到的路径不是以 /%2 结尾）。</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>下移</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Duplicate element id %1.</source>
        <translation>元件 id %1 重复。</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Edit points</source>
        <translation>编辑顶点</translation>
    </message>
    <message>
        <source>Element %1: %2 has the wrong type.</source>
        <translation>元件 %1：%2 的类型错误。</translation>
    </message>
    <message>
        <source>Element id</source>
        <translation>元件 id</translation>
    </message>
    <message>
        <source>Enable element</source>
        <translation>启用元件</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>事件</translation>
    </message>
    <message>
        <source>Failed to delete screen %1.</source>
        <translation>删除画面 %1 失败。</translation>
    </message>
    <message>
        <source>Filter widgets</source>
        <translation>过滤控件</translation>
    </message>
    <message>
        <source>Flip horizontal</source>
        <translation>水平翻转</translation>
    </message>
    <message>
        <source>Flip vertical</source>
        <translation>垂直翻转</translation>
    </message>
    <message>
        <source>Flow (0/1)</source>
        <translation>流动（0/1）</translation>
    </message>
    <message>
        <source>Function %1</source>
        <translation>功能 %1</translation>
    </message>
    <message>
        <source>General</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>Geometry</source>
        <translation>几何</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>网格</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>分组</translation>
    </message>
    <message>
        <source>Guest</source>
        <translation>访客</translation>
    </message>
    <message>
        <source>HMI manager is not available.</source>
        <translation>HMI 管理器不可用。</translation>
    </message>
    <message>
        <source>HMI path binding failed with %1 issues.</source>
        <translation>HMI 路径绑定失败，共 %1 个问题。</translation>
    </message>
    <message>
        <source>HMI schemaVersion must be %1.</source>
        <translation>HMI schemaVersion 必须为 %1。</translation>
    </message>
    <message>
        <source>HMI screen Write expects a JSON object.</source>
        <translation>HMI 画面 Write 需要一个 JSON 对象。</translation>
    </message>
    <message>
        <source>HMI validation failed with %1 issues.</source>
        <translation>HMI 校验失败，共 %1 个问题。</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>高度</translation>
    </message>
    <message>
        <source>Hide / show</source>
        <translation>隐藏 / 显示</translation>
    </message>
    <message>
        <source>Hide element</source>
        <translation>隐藏元件</translation>
    </message>
    <message>
        <source>History</source>
        <translation>历史</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>Id</translation>
    </message>
    <message>
        <source>Images (*.png *.jpg *.jpeg *.bmp *.svg)</source>
        <translation>图像 (*.png *.jpg *.jpeg *.bmp *.svg)</translation>
    </message>
    <message>
        <source>Incorrect PIN.</source>
        <translation>PIN 错误。</translation>
    </message>
    <message>
        <source>Incorrect password.</source>
        <translation>密码错误。</translation>
    </message>
    <message>
        <source>Increment</source>
        <translation>增量</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>输入</translation>
    </message>
    <message>
        <source>Jump to page</source>
        <translation>跳转到页面</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>种类</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>Limits</source>
        <translation>限值</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>实时</translation>
    </message>
    <message>
        <source>Locale key</source>
        <translation>语言键</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>锁定</translation>
    </message>
    <message>
        <source>Lock / unlock</source>
        <translation>锁定 / 解锁</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>已锁定</translation>
    </message>
    <message>
        <source>Log in</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Log out</source>
        <translation>注销</translation>
    </message>
    <message>
        <source>Min level</source>
        <translation>最低级别</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>修改</translation>
    </message>
    <message>
        <source>Momentary</source>
        <translation>点动</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>移动</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>New Upsert element &quot;%1&quot; must include type.</source>
        <translation>新 Upsert 的元件“%1”必须包含 type。</translation>
    </message>
    <message>
        <source>No HMI user has a PIN or password. Set one before logging in.</source>
        <translation>没有任何 HMI 用户设置了 PIN 或密码。请先设置后再登录。</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>One or more requested widget ids do not exist on this screen. Use only ids from elements_index below; do not invent new ids. To adjust an existing Scene, Write its resources/&lt;file&gt;.svg (keep bound node ids) then Upsert that Scene element.</source>
        <translation>请求的一个或多个控件 id 在此画面上不存在。只使用下面 elements_index 中的 id；不要自造新 id。要调整已有的 Scene，请 Write 它的 resources/&lt;file&gt;.svg（保留已绑定的节点 id），然后 Upsert 该 Scene 元件。</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>不透明度</translation>
    </message>
    <message>
        <source>Open popup</source>
        <translation>打开弹窗</translation>
    </message>
    <message>
        <source>Optional note for designers / AI (not shown at runtime).</source>
        <translation>供设计人员 / AI 使用的可选备注（运行时不显示）。</translation>
    </message>
    <message>
        <source>PIN</source>
        <translation>PIN</translation>
    </message>
    <message>
        <source>PIN must be 4-8 digits. Password must be 6-32 printable ASCII characters without spaces.</source>
        <translation>PIN 必须为 4-8 位数字。密码必须为 6-32 个不含空格的可打印 ASCII 字符。</translation>
    </message>
    <message>
        <source>PLC variable, structure member/array element, tag, or address</source>
        <translation>PLC 变量、结构体成员/数组元素、HMI 变量或地址</translation>
    </message>
    <message>
        <source>Pass ids to read full props, bindings, and actions. Default index returns every widget in one response; offset and limit are ignored.</source>
        <translation>传入 id 以读取完整的 props、bindings 和 actions。默认索引在一次响应中返回所有控件；offset 和 limit 会被忽略。</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Paste style</source>
        <translation>粘贴样式</translation>
    </message>
    <message>
        <source>Pick a script defined in HMI Global → Scripts. Use Edit or New to open the script editor.</source>
        <translation>选择在“HMI 全局 → 脚本”中定义的脚本。使用“编辑”或“新建”打开脚本编辑器。</translation>
    </message>
    <message>
        <source>Pie</source>
        <translation>饼图</translation>
    </message>
    <message>
        <source>Press</source>
        <translation>按下</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>Preview values</source>
        <translation>预览值</translation>
    </message>
    <message>
        <source>Previous page</source>
        <translation>上一页</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>工程</translation>
    </message>
    <message>
        <source>Property</source>
        <translation>属性</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Release</source>
        <translation>释放</translation>
    </message>
    <message>
        <source>Remove last</source>
        <translation>删除最后一个</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>Reorder</source>
        <translation>重新排序</translation>
    </message>
    <message>
        <source>Require login is on but no user has a PIN or password. Preview runs as guest, matching Runtime.</source>
        <translation>已开启“需要登录”，但没有用户设置 PIN 或密码。预览以访客身份运行，与运行时一致。</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>Rotate 90° clockwise</source>
        <translation>顺时针旋转 90°</translation>
    </message>
    <message>
        <source>Rotate 90° counter-clockwise</source>
        <translation>逆时针旋转 90°</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>旋转</translation>
    </message>
    <message>
        <source>Run script</source>
        <translation>运行脚本</translation>
    </message>
    <message>
        <source>SVG (*.svg)</source>
        <translation>SVG (*.svg)</translation>
    </message>
    <message>
        <source>Same height</source>
        <translation>等高</translation>
    </message>
    <message>
        <source>Same size</source>
        <translation>等大小</translation>
    </message>
    <message>
        <source>Same width</source>
        <translation>等宽</translation>
    </message>
    <message>
        <source>Scene src must be an SVG file.</source>
        <translation>Scene 的 src 必须是 SVG 文件。</translation>
    </message>
    <message>
        <source>Screen</source>
        <translation>画面</translation>
    </message>
    <message>
        <source>Screen %1  %2×%3  %4</source>
        <translation>画面 %1  %2×%3  %4</translation>
    </message>
    <message>
        <source>Script id</source>
        <translation>脚本 id</translation>
    </message>
    <message>
        <source>Scripts</source>
        <translation>脚本</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <source>Select Scene SVG</source>
        <translation>选择场景 SVG</translation>
    </message>
    <message>
        <source>Select color</source>
        <translation>选择颜色</translation>
    </message>
    <message>
        <source>Select image</source>
        <translation>选择图像</translation>
    </message>
    <message>
        <source>Select same type</source>
        <translation>选择同类元件</translation>
    </message>
    <message>
        <source>Selected items</source>
        <translation>所选项</translation>
    </message>
    <message>
        <source>Send backward</source>
        <translation>下移一层</translation>
    </message>
    <message>
        <source>Send selected to AI</source>
        <translation>将所选发送给 AI</translation>
    </message>
    <message>
        <source>Send to AI</source>
        <translation>发送给 AI</translation>
    </message>
    <message>
        <source>Send to back</source>
        <translation>置于底层</translation>
    </message>
    <message>
        <source>Set value</source>
        <translation>设置值</translation>
    </message>
    <message>
        <source>Show alignment cursor</source>
        <translation>显示对齐光标</translation>
    </message>
    <message>
        <source>Show element</source>
        <translation>显示元件</translation>
    </message>
    <message>
        <source>Tag group</source>
        <translation>变量组</translation>
    </message>
    <message>
        <source>Target page</source>
        <translation>目标页面</translation>
    </message>
    <message>
        <source>Template</source>
        <translation>模板</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文本</translation>
    </message>
    <message>
        <source>The id is not on the current screen, so it is treated as a new element. Include type, x, y, w, h, and z. The failed Upsert was not saved. </source>
        <translation>此 id 不在当前画面上，因此被视为新元件。请包含 type、x、y、w、h 和 z。失败的 Upsert 未保存。 </translation>
    </message>
    <message>
        <source>The write was rolled back; this screen is unchanged. Bindings may use PLC variables declared in the PLC variable table, including flattened members/elements such as Struct.Member, arr[0], or arr[0].Member. The path root must be a PLC variable; dynamic indices and pointers are not supported.</source>
        <translation>写入已回滚；此画面未改变。绑定可以使用 PLC 变量表中声明的 PLC 变量，包括展开的成员/元素，如 Struct.Member、arr[0] 或 arr[0].Member。路径根必须是 PLC 变量；不支持动态下标和指针。</translation>
    </message>
    <message>
        <source>The write was rolled back; this screen is unchanged. elements_index lists the ids that exist now; ids that appeared only in this payload do not exist. Each diagnostic is CODE, message, and optional element_id. SCR-001 means JS subset forbids eval, loops, try, function, and similar. LOC-001 means props.textKey / messageKey is missing from %1/locales (Write may warn; ReadLints/build fails). HEX-001 means a color prop is a malformed hex; use #RGB or #RRGGBB (theme tokens are preferred; 8-digit alpha hex is not allowed). TOK-002 means a color prop names an unknown theme token. CTR-001 compares text color with the nearest solid element below it in z-order (falling back to the screen background); change the text color or that element&apos;s background. SRC-003 means Trend needs props.trendId pointing at %1/trends with pens, or props.pens as VAR=token/hex,... using existing variables (prefer under props; pens string not a bare placeholder like PV/SP). Fix listed element_id values with Upsert; do not Write the full page. Or ReadLints on this screen path.</source>
        <translation>写入已回滚；此画面未改变。elements_index 列出当前存在的 id；只出现在此次载荷中的 id 并不存在。每条诊断为 CODE、消息和可选的 element_id。SCR-001 表示 JS 子集禁止 eval、循环、try、function 等。LOC-001 表示 props.textKey / messageKey 在 %1/locales 中不存在（Write 可能给出警告；ReadLints/构建会失败）。HEX-001 表示颜色属性是格式错误的十六进制值；请使用 #RGB 或 #RRGGBB（优先使用主题色标记；不允许 8 位带透明度的十六进制）。TOK-002 表示颜色属性指定了未知的主题色标记。CTR-001 将文字颜色与 z 顺序中其下方最近的实心元件比较（没有则与画面背景比较）；请更改文字颜色或该元件的背景。SRC-003 表示 Trend 需要 props.trendId 指向带 pens 的 %1/trends，或 props.pens 形如 VAR=token/hex,...，并使用已存在的变量（优先放在 props 下；pens 字符串不能是 PV/SP 这样的占位符）。请用 Upsert 修正列出的 element_id；不要 Write 整个页面。或对此画面路径执行 ReadLints。</translation>
    </message>
    <message>
        <source>This SVG is not allowed: %1</source>
        <translation>不允许使用此 SVG：%1</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>标题</translation>
    </message>
    <message>
        <source>Toggle</source>
        <translation>切换</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Ungroup</source>
        <translation>取消分组</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>Upsert elements must include id.</source>
        <translation>Upsert 的元件必须包含 id。</translation>
    </message>
    <message>
        <source>Upsert the document path (screens/templates/dialogs/&lt;ScreenId&gt;) merges by element id. Same id: field-level merge — only keys present in the payload change (type/x/y/w/h/z/description/groupId); omitted keys keep prior values. props/params shallow-merge by key (null removes a key). If bindings or actions is present, that array replaces the prior list (omit the key to keep; [] clears). A new id is appended (needs type and x/y/w/h/z). Layered widgets (panel under content, z-order) stay. Do not invent a new id for an existing widget. Overlap does not delete others. content.elements may be one widget or a batch. Omitted widgets stay. Delete only with content.delete (or delete_elements) as an id array. Do not change width/height. Do not use StrReplace. The whole Upsert batch is atomic: on validation failure nothing is saved, and ids that existed only in the rejected payload are still new on retry. Fix lint by Upserting the listed element_id values only.</source>
        <translation>Upsert 文档路径（screens/templates/dialogs/&lt;ScreenId&gt;）按元件 id 合并。相同 id：按字段合并——只改变载荷中出现的键（type/x/y/w/h/z/description/groupId）；省略的键保留原值。props/params 按键浅合并（null 删除该键）。若出现 bindings 或 actions，该数组替换原列表（省略该键则保留；[] 清空）。新 id 会被追加（需要 type 和 x/y/w/h/z）。分层控件（内容下方的面板、z 顺序）保持不变。不要为已有控件自造新 id。重叠不会删除其他控件。content.elements 可以是一个控件或一批控件。省略的控件保持不变。只能通过 content.delete（或 delete_elements）以 id 数组删除。不要更改 width/height。不要使用 StrReplace。整个 Upsert 批次是原子的：校验失败时什么都不保存，只在被拒载荷中出现的 id 重试时仍是新 id。修正 lint 时只 Upsert 列出的 element_id。</translation>
    </message>
    <message>
        <source>Use the Align and Arrange toolbars.</source>
        <translation>使用“对齐”和“排列”工具栏。</translation>
    </message>
    <message>
        <source>User</source>
        <translation>用户</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
    <message>
        <source>Value / step / element id</source>
        <translation>值 / 步长 / 元件 id</translation>
    </message>
    <message>
        <source>Value changed</source>
        <translation>值改变</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>变量</translation>
    </message>
    <message>
        <source>Variable %1 has bad quality.</source>
        <translation>变量 %1 质量不良。</translation>
    </message>
    <message>
        <source>View</source>
        <translation>视图</translation>
    </message>
    <message>
        <source>Visibility</source>
        <translation>可见性</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <source>Write %1 = %2?</source>
        <translation>写入 %1 = %2？</translation>
    </message>
    <message>
        <source>Write a new or small screen as a JSON object (schemaVersion 1): screenId, kind=page|popup|template, optional templateScreenId (page only: template id, none, or omit for runtime default), width, height, background, elements[]. Copy width/height from Read; omit them to keep the current canvas. Prefer a short shell Write (elements may be empty), then Upsert widgets. Each element needs id, type, x,y,w,h,z, optional description/props/bindings/actions. Discover widget types and props with ListHmiCatalog(kind=component); use defaultProps plus common_props for props keys; bindable for bindings[].prop; actionEvents/actionCmds for actions (do not use hide/show/enable/disable even if listed). props.textKey must exist in %1/locales (LOC-001: Write warns, ReadLints/build fails). bindings: [{prop,var}] (array; a single {prop,var} object is also accepted). var may be a PLC variable, an existing Tag id, or a flattened PLC path such as Struct.Member, arr[0], or arr[0].Member (root must be declared in the PLC variable table; dynamic indices and pointers are rejected). bindable_vars lists valid candidates. Optional scripts[]: {event:onOpen|onClose, scriptId} referencing %1/scripts. cmd=script actions use scriptId, not inline source. Geometry is snapped to an 8px grid. After the page has widgets, or after a truncated Write, do not Write the full page again — Upsert one element or a batch by id. Write/Upsert: pass content as a JSON object in arguments, not a string of JSON.</source>
        <translation>以 JSON 对象（schemaVersion 1）写入新画面或小画面：screenId、kind=page|popup|template、可选 templateScreenId（仅 page：模板 id、none，或省略以使用运行时默认值）、width、height、background、elements[]。从 Read 复制 width/height；省略它们可保留当前画布。优先先写一个简短的外壳 Write（elements 可以为空），再 Upsert 控件。每个元件需要 id、type、x,y,w,h,z，以及可选的 description/props/bindings/actions。用 ListHmiCatalog(kind=component) 查找控件类型和属性；props 键使用 defaultProps 加 common_props；bindings[].prop 用 bindable；actions 用 actionEvents/actionCmds（即使列出也不要使用 hide/show/enable/disable）。props.textKey 必须存在于 %1/locales 中（LOC-001：Write 给出警告，ReadLints/构建失败）。bindings：[{prop,var}]（数组；也接受单个 {prop,var} 对象）。var 可以是 PLC 变量、已有的变量 id，或展开的 PLC 路径如 Struct.Member、arr[0] 或 arr[0].Member（根必须在 PLC 变量表中声明；动态下标和指针会被拒绝）。bindable_vars 列出有效候选。可选 scripts[]：{event:onOpen|onClose, scriptId}，引用 %1/scripts。cmd=script 的动作使用 scriptId，而不是内联源码。几何尺寸对齐到 8px 网格。页面已有控件后，或 Write 被截断后，不要再次 Write 整个页面——按 id Upsert 一个元件或一批元件。Write/Upsert：在参数中以 JSON 对象传入 content，而不是 JSON 字符串。</translation>
    </message>
    <message>
        <source>Zoom %1%</source>
        <translation>缩放 %1%</translation>
    </message>
    <message>
        <source>Zoom to selection</source>
        <translation>缩放到所选</translation>
    </message>
    <message>
        <source>disable</source>
        <translation>禁用</translation>
    </message>
    <message>
        <source>false</source>
        <translation>否</translation>
    </message>
    <message>
        <source>hide</source>
        <translation>隐藏</translation>
    </message>
    <message>
        <source>kind must be page, popup, or template.</source>
        <translation>kind 必须为 page、popup 或 template。</translation>
    </message>
    <message>
        <source>page → %1/screens/&lt;id&gt;, template → %1/templates/&lt;id&gt;, popup → %1/dialogs/&lt;id&gt;. Example popup: Write %1/dialogs/AlarmPopup with kind=popup.</source>
        <translation>page → %1/screens/&lt;id&gt;，template → %1/templates/&lt;id&gt;，popup → %1/dialogs/&lt;id&gt;。弹窗示例：Write %1/dialogs/AlarmPopup，kind=popup。</translation>
    </message>
    <message>
        <source>true</source>
        <translation>是</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a valid element id: use letters, digits and &apos;_&apos; only.</source>
        <translation>“%1”不是有效的元件 id：只能使用字母、数字和“_”。</translation>
    </message>
    <message>
        <source>The element id &quot;%1&quot; is already used by another element.</source>
        <translation>元件 id“%1”已被另一个元件使用。</translation>
    </message>
    <message>
        <source>(static)</source>
        <translation>（静态）</translation>
    </message>
</context>
<context>
    <name>HmiSimCommandActions</name>
    <message>
        <source>Available HMI roots: %1</source>
        <translation>可用的 HMI 根：%1</translation>
    </message>
    <message>
        <source>HMI &quot;%1&quot; was not found.</source>
        <translation>未找到 HMI“%1”。</translation>
    </message>
    <message>
        <source>HMI simulation is not running.</source>
        <translation>HMI 仿真未运行。</translation>
    </message>
    <message>
        <source>HTTP request timed out.</source>
        <translation>HTTP 请求超时。</translation>
    </message>
    <message>
        <source>No project is currently opened.</source>
        <translation>当前没有打开的工程。</translation>
    </message>
    <message>
        <source>Runtime returned invalid JSON.</source>
        <translation>运行时返回了无效的 JSON。</translation>
    </message>
    <message>
        <source>hmi_root is required.</source>
        <translation>必须提供 hmi_root。</translation>
    </message>
    <message>
        <source>Action sent. Call hmi_snapshot to read tags and the current page.</source>
        <translation>动作已发送。调用 hmi_snapshot 读取变量和当前页面。</translation>
    </message>
    <message>
        <source>Could not send the action to palisade WebSocket.</source>
        <translation>无法将动作发送到 palisade WebSocket。</translation>
    </message>
    <message>
        <source>Direct tag writes are not allowed. Click the bound widget instead.</source>
        <translation>不允许直接写变量。请点击绑定的控件。</translation>
    </message>
    <message>
        <source>HMI simulation is idle. Use ask_user(offer_hmi_simulate=true, hmi_root=%1) so the user starts palisade --sim, then call hmi_runtime_env again.</source>
        <translation>HMI 仿真处于空闲状态。请使用 ask_user(offer_hmi_simulate=true, hmi_root=%1) 让用户启动 palisade --sim，然后再次调用 hmi_runtime_env。</translation>
    </message>
    <message>
        <source>Structured runtime snapshot only. Scene elements include scene.drivers (var/value/on/nodeFound). Images and screenshots are not provided.</source>
        <translation>仅提供结构化的运行时快照。Scene 元件包含 scene.drivers（var/value/on/nodeFound）。不提供图像和截图。</translation>
    </message>
    <message>
        <source>Tried %1.</source>
        <translation>已尝试 %1。</translation>
    </message>
    <message>
        <source>Use event=click with element_id of the button or input.</source>
        <translation>使用 event=click 并给出按钮或输入框的 element_id。</translation>
    </message>
    <message>
        <source>element_id is required for click, press, and release.</source>
        <translation>click、press 和 release 需要 element_id。</translation>
    </message>
    <message>
        <source>event is required (click, press, release, or goto).</source>
        <translation>必须提供 event（click、press、release 或 goto）。</translation>
    </message>
    <message>
        <source>palisade simulation is reachable. Use hmi_interact then hmi_snapshot. Do not use screenshots.</source>
        <translation>palisade 仿真可以访问。请使用 hmi_interact，然后使用 hmi_snapshot。不要使用截图。</translation>
    </message>
    <message>
        <source>screen_id is required for goto.</source>
        <translation>goto 需要 screen_id。</translation>
    </message>
    <message>
        <source>Use ask_user(offer_hmi_simulate=true, hmi_root=%1), then retry.</source>
        <translation>请使用 ask_user(offer_hmi_simulate=true, hmi_root=%1)，然后重试。</translation>
    </message>
    <message>
        <source>Runtime reply too large.</source>
        <translation>运行时返回的数据过大。</translation>
    </message>
    <message>
        <source>The HMI simulation requires a login: palisade answered %1 with &quot;%2&quot;.</source>
        <translation>HMI 仿真需要登录：palisade 对 %1 的回答是“%2”。</translation>
    </message>
    <message>
        <source>Ask the user to log in on the simulation&apos;s page at %1, or to clear &quot;Require login&quot; in the HMI&apos;s user settings and simulate again; then retry.</source>
        <translation>请让用户在 %1 的仿真页面上登录，或在 HMI 的用户设置中取消“需要登录”并重新仿真，然后重试。</translation>
    </message>
    <message>
        <source>palisade answered %1 with HTTP %2: %3</source>
        <translation>palisade 对 %1 的回答是 HTTP %2：%3</translation>
    </message>
    <message>
        <source>palisade did not answer %1: %2</source>
        <translation>palisade 未回答 %1：%2</translation>
    </message>
    <message>
        <source>HTTP status %1.</source>
        <translation>HTTP 状态 %1。</translation>
    </message>
</context>
<context>
    <name>HmiSnapshotAction</name>
    <message>
        <source>Structured runtime snapshot only. Scene elements include scene.drivers (var/value/on/nodeFound). Images and screenshots are not provided.</source>
        <translation>仅提供结构化的运行时快照。Scene 元件包含 scene.drivers（var/value/on/nodeFound）。不提供图像和截图。</translation>
    </message>
</context>
<context>
    <name>ListHmiCatalogFacadeTool</name>
    <message>
        <source>Available HMI roots: %1</source>
        <translation>可用的 HMI 根：%1</translation>
    </message>
    <message>
        <source>Compose Tag.address from devices[].prefix + addressJoiner + offset (see syntax). Upsert {HmiRoot}/tags with connectionId set to an existing connection id. Screen bindings[].var is the Tag id, not the device address. Do not invent prefixes.</source>
        <translation>由 devices[].prefix + addressJoiner + offset 组成 Tag.address（见 syntax）。Upsert {HmiRoot}/tags，并将 connectionId 设为已有的连接 id。画面 bindings[].var 是变量 id，而不是设备地址。不要自造前缀。</translation>
    </message>
    <message>
        <source>HMI &quot;%1&quot; was not found.</source>
        <translation>未找到 HMI“%1”。</translation>
    </message>
    <message>
        <source>ListHmiCatalog(kind=driver, hmi_root=%1) then types=[driverId].</source>
        <translation>调用 ListHmiCatalog(kind=driver, hmi_root=%1)，然后使用 types=[driverId]。</translation>
    </message>
    <message>
        <source>No project opened</source>
        <translation>没有打开的工程</translation>
    </message>
    <message>
        <source>Pick a driver id, then ListHmiCatalog(kind=addressSchema, types=[id], hmi_root=%1) before writing a device address. Upsert {HmiRoot}/connections using connection_skel from spec mode.</source>
        <translation>选择一个驱动 id，然后在写设备地址之前调用 ListHmiCatalog(kind=addressSchema, types=[id], hmi_root=%1)。使用 spec 模式给出的 connection_skel Upsert {HmiRoot}/connections。</translation>
    </message>
    <message>
        <source>Unknown driver: %1.</source>
        <translation>未知驱动：%1。</translation>
    </message>
    <message>
        <source>Upsert {HmiRoot}/connections with connection_skel (change id/host/port/station). Then kind=addressSchema for the same driver before writing Tag.address.</source>
        <translation>使用 connection_skel Upsert {HmiRoot}/connections（修改 id/host/port/station）。然后在写 Tag.address 之前对同一驱动调用 kind=addressSchema。</translation>
    </message>
    <message>
        <source>Use ListHmiCatalog(kind=driver, hmi_root=%1).</source>
        <translation>使用 ListHmiCatalog(kind=driver, hmi_root=%1)。</translation>
    </message>
    <message>
        <source>hmi_root is required when multiple HMI devices exist.</source>
        <translation>存在多个 HMI 设备时必须提供 hmi_root。</translation>
    </message>
    <message>
        <source>import=true requires types[] skin ids.</source>
        <translation>import=true 需要给出皮肤 id 的 types[]。</translation>
    </message>
    <message>
        <source>kind must be component, script, look, skin, driver, or addressSchema.</source>
        <translation>kind 必须为 component、script、look、skin、driver 或 addressSchema。</translation>
    </message>
    <message>
        <source>kind=addressSchema requires types[] with a driver id from kind=driver.</source>
        <translation>kind=addressSchema 需要 types[]，其中为 kind=driver 返回的驱动 id。</translation>
    </message>
    <message>
        <source>No address areas for this driver. Do not invent prefixes. Prefer a driver with hasAddressSchema, or a soft tag without connectionId.</source>
        <translation>该驱动没有地址区域。不要编造前缀。优先选择带 hasAddressSchema 的驱动，或使用不带 connectionId 的软变量。</translation>
    </message>
    <message>
        <source>implicit binds the host PLC soft-device areas. Embedded screens may instead bind Global/User names with no connectionId.</source>
        <translation>implicit 绑定宿主 PLC 的软元件区域。嵌入式画面也可以不带 connectionId 绑定 Global/User 名称。</translation>
    </message>
</context>
<context>
    <name>AccessProtectionDialog</name>
    <message>
        <source>Access level</source>
        <translation>访问级别</translation>
    </message>
    <message>
        <source>Access protection (device level)</source>
        <translation>访问保护（设备级）</translation>
    </message>
    <message>
        <source>Control password:</source>
        <translation>控制密码：</translation>
    </message>
    <message>
        <source>Current PLC:</source>
        <translation>当前 PLC：</translation>
    </message>
    <message>
        <source>Device Operation Protection</source>
        <translation>设备操作保护</translation>
    </message>
    <message>
        <source>Enter control password</source>
        <translation>输入控制密码</translation>
    </message>
    <message>
        <source>Enter read password</source>
        <translation>输入读密码</translation>
    </message>
    <message>
        <source>Enter write password</source>
        <translation>输入写密码</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Modification failed.</source>
        <translation>修改失败。</translation>
    </message>
    <message>
        <source>Modification successful.</source>
        <translation>修改成功。</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>修改</translation>
    </message>
    <message>
        <source>No protection (read/write)</source>
        <translation>无保护（可读写）</translation>
    </message>
    <message>
        <source>Passwords</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Read And Write protection</source>
        <translation>读写保护</translation>
    </message>
    <message>
        <source>Read password:</source>
        <translation>读密码：</translation>
    </message>
    <message>
        <source>Read-only protection</source>
        <translation>只读保护</translation>
    </message>
    <message>
        <source>Read/Write protection</source>
        <translation>读写保护</translation>
    </message>
    <message>
        <source>Remember current password (effective only for this run)</source>
        <translation>记住当前密码（仅本次运行有效）</translation>
    </message>
    <message>
        <source>Require password for Clear Memory</source>
        <translation>清除存储器需要密码</translation>
    </message>
    <message>
        <source>Require password for Factory Reset</source>
        <translation>恢复出厂设置需要密码</translation>
    </message>
    <message>
        <source>Require password for Modify PLC IP</source>
        <translation>修改 PLC IP 需要密码</translation>
    </message>
    <message>
        <source>Require password for Reset Cold/Warm</source>
        <translation>冷/热复位需要密码</translation>
    </message>
    <message>
        <source>Require password for Run/Stop</source>
        <translation>运行/停止需要密码</translation>
    </message>
    <message>
        <source>Require password for Set RTC</source>
        <translation>设置 RTC 需要密码</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>成功</translation>
    </message>
    <message>
        <source>Use Write Password as Control Password</source>
        <translation>使用写密码作为控制密码</translation>
    </message>
    <message>
        <source>Write password:</source>
        <translation>写密码：</translation>
    </message>
    <message>
        <source>Write-only protection</source>
        <translation>只写保护</translation>
    </message>
</context>
<context>
    <name>ApplyChannelParamsDialog</name>
    <message>
        <source>Apply to other channels</source>
        <translation>应用到其他通道</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Channel %1</source>
        <translation>通道 %1</translation>
    </message>
    <message>
        <source>Invert Selection</source>
        <translation>反选</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Select channels and parameters to update from channel %1:</source>
        <translation>选择要从通道 %1 更新的通道和参数：</translation>
    </message>
</context>
<context>
    <name>BaseVarModifyDialog</name>
    <message>
        <source>Accept</source>
        <translation>接受</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>BreakpointManager</name>
    <message>
        <source>Paused at %1 line %2</source>
        <translation>暂停于 %1 第 %2 行</translation>
    </message>
    <message>
        <source>Cannot locate source for step %1. Compile the project first, or the step is out of range.</source>
        <translation>无法定位第 %1 步的源代码。请先编译项目，或该步超出范围。</translation>
    </message>
    <message>
        <source>Go to Step</source>
        <translation>转到步</translation>
    </message>
</context>
<context>
    <name>BreakpointManagerForm</name>
    <message>
        <source>Breakpoint Manager</source>
        <translation>断点管理器</translation>
    </message>
    <message>
        <source>Condition</source>
        <translation>条件</translation>
    </message>
    <message>
        <source>Disable All Breakpoints</source>
        <translation>禁用所有断点</translation>
    </message>
    <message>
        <source>Enable All Breakpoints</source>
        <translation>启用所有断点</translation>
    </message>
    <message>
        <source>Global IL step</source>
        <translation>全局 IL 步</translation>
    </message>
    <message>
        <source>Go to Line</source>
        <translation>转到行</translation>
    </message>
    <message>
        <source>Go to Step</source>
        <translation>转到步</translation>
    </message>
    <message>
        <source>Hit Count</source>
        <translation>命中次数</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>行</translation>
    </message>
    <message>
        <source>Locate source line by global IL step</source>
        <translation>按全局 IL 步定位源代码行</translation>
    </message>
    <message>
        <source>No PLC is available.</source>
        <translation>没有可用的 PLC。</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>路径</translation>
    </message>
    <message>
        <source>Please enter a step number.</source>
        <translation>请输入步号。</translation>
    </message>
    <message>
        <source>Please enter a valid step number.</source>
        <translation>请输入有效的步号。</translation>
    </message>
    <message>
        <source>Remove All</source>
        <translation>全部删除</translation>
    </message>
    <message>
        <source>Remove Selected</source>
        <translation>删除所选</translation>
    </message>
    <message>
        <source>Step:</source>
        <translation>步：</translation>
    </message>
</context>
<context>
    <name>ConditionalBreakpointDialog</name>
    <message>
        <source>Condition:</source>
        <translation>条件：</translation>
    </message>
    <message>
        <source>Conditional Breakpoint</source>
        <translation>条件断点</translation>
    </message>
    <message>
        <source>Hit Count:</source>
        <translation>命中次数：</translation>
    </message>
</context>
<context>
    <name>ConnectDialog</name>
    <message>
        <source>Connect List</source>
        <translation>连接列表</translation>
    </message>
</context>
<context>
    <name>ConnectSetDialog</name>
    <message>
        <source>Communication settings</source>
        <translation>通信设置</translation>
    </message>
    <message>
        <source>The PLC is online. Disconnect it before changing its connection.</source>
        <translation>PLC 处于在线状态。请先断开连接再修改其连接设置。</translation>
    </message>
    <message>
        <source>Transfer port</source>
        <translation>传输端口</translation>
    </message>
</context>
<context>
    <name>DiagnosisDialog</name>
    <message>
        <source>Code</source>
        <translation>代码</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>日期</translation>
    </message>
    <message>
        <source>Diagnosis</source>
        <translation>诊断</translation>
    </message>
    <message>
        <source>Diagnosis export</source>
        <translation>诊断导出</translation>
    </message>
    <message>
        <source>Diagnostics</source>
        <translation>诊断</translation>
    </message>
    <message>
        <source>Diagnostics communication failed. Online mode has been turned off.</source>
        <translation>诊断通信失败，已关闭在线模式。</translation>
    </message>
    <message>
        <source>Diagnostics online is not available while the PLC is in simulation. Disconnect simulation first.</source>
        <translation>PLC 处于仿真状态时无法在线诊断。请先断开仿真。</translation>
    </message>
    <message>
        <source>Export Diagnosis</source>
        <translation>导出诊断</translation>
    </message>
    <message>
        <source>Failed to read diagnostics because communication with the PLC failed.</source>
        <translation>与 PLC 通信失败，无法读取诊断信息。</translation>
    </message>
    <message>
        <source>ID: %1</source>
        <translation>ID：%1</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>在线</translation>
    </message>
    <message>
        <source>PLC</source>
        <translation>PLC</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Text Files (*.txt);;All Files (*)</source>
        <translation>文本文件 (*.txt);;所有文件 (*)</translation>
    </message>
    <message>
        <source>The diagnosis could not be exported to %1: %2</source>
        <translation>诊断信息无法导出到 %1：%2</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
</context>
<context>
    <name>DownDialog</name>
    <message>
        <source>Download while running</source>
        <translation>运行中下载</translation>
    </message>
    <message>
        <source>%1 runs on with the values of its variables. These start again from their initial values:
%2</source>
        <translation>%1 以其变量的值继续运行。以下变量从其初始值重新开始：
%2</translation>
    </message>
    <message>
        <source>Cannot connect to HMI runtime at %1:%2.</source>
        <translation>无法连接到 %1:%2 上的 HMI 运行时。</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Download is not finished yet. Please wait or click Stop.</source>
        <translation>下载尚未完成。请等待或点击“停止”。</translation>
    </message>
    <message>
        <source>Failed to prepare the HMI pack for download.</source>
        <translation>准备 HMI 包以供下载失败。</translation>
    </message>
    <message>
        <source>Failed to start PLC : %1</source>
        <translation>启动 PLC 失败：%1</translation>
    </message>
    <message>
        <source>HMI</source>
        <translation>HMI</translation>
    </message>
    <message>
        <source>HMI download host is not configured.</source>
        <translation>未配置 HMI 下载主机。</translation>
    </message>
    <message>
        <source>Is it necessary to start the PLC after the download is complete?</source>
        <translation>下载完成后是否启动 PLC？</translation>
    </message>
    <message>
        <source>Preparing pack...</source>
        <translation>正在准备包...</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>程序</translation>
    </message>
    <message>
        <source>Start PLC</source>
        <translation>启动 PLC</translation>
    </message>
    <message>
        <source>Start PLC complete</source>
        <translation>启动 PLC 完成</translation>
    </message>
    <message>
        <source>Stop PLC</source>
        <translation>停止 PLC</translation>
    </message>
</context>
<context>
    <name>FindDockWidget</name>
    <message>
        <source>%1 definition</source>
        <translation>%1 定义</translation>
    </message>
    <message>
        <source>All project</source>
        <translation>整个项目</translation>
    </message>
    <message>
        <source>Cannot replace</source>
        <translation>无法替换</translation>
    </message>
    <message>
        <source>Current PLC</source>
        <translation>当前 PLC</translation>
    </message>
    <message>
        <source>Current document</source>
        <translation>当前文档</translation>
    </message>
    <message>
        <source>FB instance name</source>
        <translation>FB 实例名</translation>
    </message>
    <message>
        <source>FB type name</source>
        <translation>FB 类型名</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>查找</translation>
    </message>
    <message>
        <source>Find Command</source>
        <translation>查找指令</translation>
    </message>
    <message>
        <source>Object</source>
        <translation>对象</translation>
    </message>
    <message>
        <source>POS</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>替换</translation>
    </message>
    <message>
        <source>Replace All</source>
        <translation>全部替换</translation>
    </message>
    <message>
        <source>Replace Instruction </source>
        <translation>替换指令 </translation>
    </message>
    <message>
        <source>St code line: %1 pos: %2</source>
        <translation>ST 代码 行：%1 位置：%2</translation>
    </message>
    <message>
        <source>St var code line: %1 pos: %2</source>
        <translation>ST 变量代码 行：%1 位置：%2</translation>
    </message>
    <message>
        <source>Tab: %1, %2</source>
        <translation>表：%1，%2</translation>
    </message>
    <message>
        <source>Type ST line: %1 pos: %2</source>
        <translation>类型 ST 行：%1 位置：%2</translation>
    </message>
    <message>
        <source>Type tab name</source>
        <translation>类型表名</translation>
    </message>
    <message>
        <source>Type table row: %1 col: %2</source>
        <translation>类型表 行：%1 列：%2</translation>
    </message>
    <message>
        <source>Variable table row: %1 col: %2</source>
        <translation>变量表 行：%1 列：%2</translation>
    </message>
</context>
<context>
    <name>FirmwarePkgBuilder</name>
    <message>
        <source>Built package self-check failed: %1</source>
        <translation>生成的包自检失败：%1</translation>
    </message>
    <message>
        <source>Cannot read the firmware signing key file %1.</source>
        <translation>无法读取固件签名密钥文件 %1。</translation>
    </message>
    <message>
        <source>ECDSA signing error: %1</source>
        <translation>ECDSA 签名错误：%1</translation>
    </message>
    <message>
        <source>Failed to create ECDSA signature.</source>
        <translation>创建 ECDSA 签名失败。</translation>
    </message>
    <message>
        <source>Failed to decode public key PEM.</source>
        <translation>解码公钥 PEM 失败。</translation>
    </message>
    <message>
        <source>Invalid public key PEM format.</source>
        <translation>公钥 PEM 格式无效。</translation>
    </message>
    <message>
        <source>No firmware signing key file is set (%1).</source>
        <translation>未设置固件签名密钥文件（%1）。</translation>
    </message>
    <message>
        <source>Product ID must not be zero.</source>
        <translation>产品 ID 不能为零。</translation>
    </message>
    <message>
        <source>The firmware signing key file %1 does not hold a P-256 private key.</source>
        <translation>固件签名密钥文件 %1 中没有 P-256 私钥。</translation>
    </message>
    <message>
        <source>Unexpected digest length.</source>
        <translation>摘要长度不符合预期。</translation>
    </message>
</context>
<context>
    <name>FirmwarePkgVerifier</name>
    <message>
        <source>Action-only packages must have plain_size 0.</source>
        <translation>仅含操作的包的 plain_size 必须为 0。</translation>
    </message>
    <message>
        <source>Failed to decode public key PEM.</source>
        <translation>解码公钥 PEM 失败。</translation>
    </message>
    <message>
        <source>Failed to load embedded firmware public key.</source>
        <translation>加载内置固件公钥失败。</translation>
    </message>
    <message>
        <source>HAS_FIRMWARE packages require non-zero plain size.</source>
        <translation>HAS_FIRMWARE 包的 plain size 不能为零。</translation>
    </message>
    <message>
        <source>Invalid MACNEXT.DAT magic.</source>
        <translation>MACNEXT.DAT 魔数无效。</translation>
    </message>
    <message>
        <source>Invalid load address.</source>
        <translation>加载地址无效。</translation>
    </message>
    <message>
        <source>Invalid package flags.</source>
        <translation>包标志无效。</translation>
    </message>
    <message>
        <source>Invalid package magic.</source>
        <translation>包魔数无效。</translation>
    </message>
    <message>
        <source>Invalid plain/cipher size.</source>
        <translation>plain/cipher 大小无效。</translation>
    </message>
    <message>
        <source>Invalid public key PEM format.</source>
        <translation>公钥 PEM 格式无效。</translation>
    </message>
    <message>
        <source>MACNEXT.DAT checksum mismatch.</source>
        <translation>MACNEXT.DAT 校验和不匹配。</translation>
    </message>
    <message>
        <source>MACNEXT.DAT size must be %1 bytes.</source>
        <translation>MACNEXT.DAT 大小必须为 %1 字节。</translation>
    </message>
    <message>
        <source>Package ECDSA signature verification failed.</source>
        <translation>包 ECDSA 签名验证失败。</translation>
    </message>
    <message>
        <source>Package action reserved fields must be zero.</source>
        <translation>包操作的保留字段必须为零。</translation>
    </message>
    <message>
        <source>Package is too small (minimum %1 bytes).</source>
        <translation>包太小（至少 %1 字节）。</translation>
    </message>
    <message>
        <source>Package must be encrypted (ENCRYPTED flag).</source>
        <translation>包必须加密（ENCRYPTED 标志）。</translation>
    </message>
    <message>
        <source>Package must include firmware, factory reset, or MAC action.</source>
        <translation>包必须包含固件、恢复出厂设置或 MAC 操作。</translation>
    </message>
    <message>
        <source>Package size does not match header.</source>
        <translation>包大小与包头不符。</translation>
    </message>
    <message>
        <source>Public key is missing.</source>
        <translation>缺少公钥。</translation>
    </message>
    <message>
        <source>Unexpected ECDSA signature length.</source>
        <translation>ECDSA 签名长度不符合预期。</translation>
    </message>
    <message>
        <source>Unsupported package action version.</source>
        <translation>不支持的包操作版本。</translation>
    </message>
    <message>
        <source>Unsupported package algorithm or key id.</source>
        <translation>不支持的包算法或密钥 ID。</translation>
    </message>
    <message>
        <source>Unsupported package format version or header size.</source>
        <translation>不支持的包格式版本或包头大小。</translation>
    </message>
</context>
<context>
    <name>ForceWriter</name>
    <message>
        <source>Applying force requires a running simulation session.</source>
        <translation>执行强制需要正在运行的仿真会话。</translation>
    </message>
    <message>
        <source>Each force item needs name and to_value.</source>
        <translation>每个强制项都需要 name 和 to_value。</translation>
    </message>
    <message>
        <source>Global or soft-element variable &quot;%1&quot; was not found.</source>
        <translation>未找到全局变量或软元件变量“%1”。</translation>
    </message>
    <message>
        <source>Open the FB/FC VarMonitor for this instance before applying force.</source>
        <translation>执行强制前，请先打开该实例的 FB/FC VarMonitor。</translation>
    </message>
    <message>
        <source>Variable &quot;%1&quot; was not found in the open VarMonitor.</source>
        <translation>在打开的 VarMonitor 中未找到变量“%1”。</translation>
    </message>
</context>
<context>
    <name>FwUpgradeDialog</name>
    <message>
        <source>%1 | downloading %2%</source>
        <translation>%1 | 正在下载 %2%</translation>
    </message>
    <message>
        <source>Batch finished: success=%1, failed=%2</source>
        <translation>批量完成：成功=%1，失败=%2</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>浏览</translation>
    </message>
    <message>
        <source>Device List</source>
        <translation>设备列表</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Failed to open MACNEXT.DAT: %1</source>
        <translation>打开 MACNEXT.DAT 失败：%1</translation>
    </message>
    <message>
        <source>Failed to open package file: %1</source>
        <translation>打开包文件失败：%1</translation>
    </message>
    <message>
        <source>Firmware Upgrade</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <source>Firmware download finished.
Success: %1
Failed: %2</source>
        <translation>固件下载完成。
成功：%1
失败：%2</translation>
    </message>
    <message>
        <source>Firmware package (*.pkg);;All files (*.*)</source>
        <translation>固件包 (*.pkg);;所有文件 (*.*)</translation>
    </message>
    <message>
        <source>MACNEXT.DAT loaded (%1 bytes).</source>
        <translation>已加载 MACNEXT.DAT（%1 字节）。</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>消息</translation>
    </message>
    <message>
        <source>No network interface available for scanning.</source>
        <translation>没有可用于扫描的网络接口。</translation>
    </message>
    <message>
        <source>No selectable target device with matching product ID.</source>
        <translation>没有产品 ID 匹配且可选择的目标设备。</translation>
    </message>
    <message>
        <source>Only selected </source>
        <translation>仅所选 </translation>
    </message>
    <message>
        <source>Package OK: model=%1 version=%2 product_id=0x%3 mode=%4 actions=%5 size=%6</source>
        <translation>包正常：型号=%1 版本=%2 product_id=0x%3 模式=%4 操作=%5 大小=%6</translation>
    </message>
    <message>
        <source>Package requires SET_MAC but MACNEXT.DAT was not found beside the package:
%1</source>
        <translation>包需要 SET_MAC，但在包所在目录中未找到 MACNEXT.DAT：
%1</translation>
    </message>
    <message>
        <source>Please power-cycle the successful device(s) so Boot can apply the package.</source>
        <translation>请给成功的设备重新上电，以便 Boot 应用该包。</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>扫描</translation>
    </message>
    <message>
        <source>Scan finished. Found %1 device(s).</source>
        <translation>扫描完成。找到 %1 台设备。</translation>
    </message>
    <message>
        <source>Scanning network devices...</source>
        <translation>正在扫描网络设备...</translation>
    </message>
    <message>
        <source>Select firmware package</source>
        <translation>选择固件包</translation>
    </message>
    <message>
        <source>Starting serial upgrade for %1 device(s)...</source>
        <translation>正在为 %1 台设备启动串口升级...</translation>
    </message>
</context>
<context>
    <name>FwUpgradeWorker</name>
    <message>
        <source>Connect failed</source>
        <translation>连接失败</translation>
    </message>
    <message>
        <source>Device product ID not found</source>
        <translation>未找到设备产品 ID</translation>
    </message>
    <message>
        <source>Download OK</source>
        <translation>下载成功</translation>
    </message>
    <message>
        <source>Failed to read device info</source>
        <translation>读取设备信息失败</translation>
    </message>
    <message>
        <source>Product ID mismatch (device=0x%1, package=0x%2)</source>
        <translation>产品 ID 不匹配（设备=0x%1，包=0x%2）</translation>
    </message>
    <message>
        <source>Upgrading %1 ...</source>
        <translation>正在升级 %1 ...</translation>
    </message>
    <message>
        <source>[%1] %2</source>
        <translation>[%1] %2</translation>
    </message>
    <message>
        <source>[%1] Connect failed</source>
        <translation>[%1] 连接失败</translation>
    </message>
    <message>
        <source>[%1] Device product ID not found</source>
        <translation>[%1] 未找到设备产品 ID</translation>
    </message>
    <message>
        <source>[%1] Download OK</source>
        <translation>[%1] 下载成功</translation>
    </message>
    <message>
        <source>[%1] Download failed: %2</source>
        <translation>[%1] 下载失败：%2</translation>
    </message>
    <message>
        <source>[%1] Failed to read device info</source>
        <translation>[%1] 读取设备信息失败</translation>
    </message>
    <message>
        <source>[%1] MACNEXT.DAT download failed: %2</source>
        <translation>[%1] MACNEXT.DAT 下载失败：%2</translation>
    </message>
    <message>
        <source>[%1] Writing MACNEXT.DAT ...</source>
        <translation>[%1] 正在写入 MACNEXT.DAT ...</translation>
    </message>
</context>
<context>
    <name>General</name>
    <message>
        <source>Apply current channel values to all other channels</source>
        <translation>将当前通道的值应用到其他所有通道</translation>
    </message>
    <message>
        <source>Channel %1</source>
        <translation>通道 %1</translation>
    </message>
</context>
<context>
    <name>Hardwareconfig</name>
    <message>
        <source>The program uses this module&apos;s I/O: %1</source>
        <translation>程序使用了此模块的 I/O：%1</translation>
    </message>
    <message>
        <source>left slot %1</source>
        <translation>左侧插槽 %1</translation>
    </message>
    <message>
        <source>Warning:Hardware module %1 on %2: its data is not mapped to the program: %3</source>
        <translation>警告：硬件模块 %1（%2）：其数据未映射到程序：%3</translation>
    </message>
    <message>
        <source>Replace every setting of %1 by the catalogue's defaults? This cannot be undone.</source>
        <translation>用目录的默认值替换 %1 的所有设置？此操作无法撤销。</translation>
    </message>
    <message>
        <source> in group %1</source>
        <translation>（组 %1）</translation>
    </message>
    <message>
        <source>. Available groups: %1</source>
        <translation>。可用的组：%1</translation>
    </message>
    <message>
        <source>. Available: %1</source>
        <translation>。可用项：%1</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the selected object ? 
 These objects (modules and configuration data) will be completely deleted</source>
        <translation>确定要删除所选对象吗？
这些对象（模块和配置数据）将被彻底删除</translation>
    </message>
    <message>
        <source>Are you sure you want to delete?</source>
        <translation>确定要删除吗？</translation>
    </message>
    <message>
        <source>Are you sure you want to update the hardware configuration of the current project %1
The current configuration data will be overwritten</source>
        <translation>确定要更新当前项目 %1 的硬件配置吗？
当前配置数据将被覆盖</translation>
    </message>
    <message>
        <source>Are you sure you want to update the hardware configuration of the current project: %1? The current configuration data will be lost!</source>
        <translation>确定要更新当前项目 %1 的硬件配置吗？当前配置数据将会丢失！</translation>
    </message>
    <message>
        <source>Axis form not found</source>
        <translation>未找到轴窗体</translation>
    </message>
    <message>
        <source>Batch Delete</source>
        <translation>批量删除</translation>
    </message>
    <message>
        <source>Channel %1 out of range for parameter %2</source>
        <translation>通道 %1 超出参数 %2 的范围</translation>
    </message>
    <message>
        <source>Configuration group %1 not found on %2</source>
        <translation>在 %2 上未找到配置组 %1</translation>
    </message>
    <message>
        <source>Confirm deletion</source>
        <translation>确认删除</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Default configuration</source>
        <translation>默认配置</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Deletion failed : the axis is still being referenced</source>
        <translation>删除失败：该轴仍被引用</translation>
    </message>
    <message>
        <source>Deletion failed : the hsc is still being referenced</source>
        <translation>删除失败：该高速计数器仍被引用</translation>
    </message>
    <message>
        <source>Deselect All</source>
        <translation>取消全选</translation>
    </message>
    <message>
        <source>Disable</source>
        <translation>禁用</translation>
    </message>
    <message>
        <source>Do you really want to delete %1 selected items?</source>
        <translation>确定要删除所选的 %1 项吗？</translation>
    </message>
    <message>
        <source>Down load config</source>
        <translation>下载配置</translation>
    </message>
    <message>
        <source>Failed to add module %1 at slot %2</source>
        <translation>在槽 %2 添加模块 %1 失败</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>HSC form not found</source>
        <translation>未找到高速计数器窗体</translation>
    </message>
    <message>
        <source>Hardware cannot be changed while monitoring</source>
        <translation>监控期间不能修改硬件</translation>
    </message>
    <message>
        <source>Hardware configuration</source>
        <translation>硬件配置</translation>
    </message>
    <message>
        <source>Hardware target unavailable</source>
        <translation>硬件目标不可用</translation>
    </message>
    <message>
        <source>High Pulse Input</source>
        <translation>高速脉冲输入</translation>
    </message>
    <message>
        <source>High Pulse Output</source>
        <translation>高速脉冲输出</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Invalid channel %1</source>
        <translation>无效的通道 %1</translation>
    </message>
    <message>
        <source>Invalid slot %1</source>
        <translation>无效的槽 %1</translation>
    </message>
    <message>
        <source>Invalid value %1 for parameter %2</source>
        <translation>参数 %2 的值 %1 无效</translation>
    </message>
    <message>
        <source>Module &quot;%1&quot; cannot be installed on a left slot.</source>
        <translation>模块“%1”不能安装在左侧槽位。</translation>
    </message>
    <message>
        <source>Module &quot;%1&quot; cannot be installed on a right slot.</source>
        <translation>模块“%1”不能安装在右侧槽位。</translation>
    </message>
    <message>
        <source>Module Info</source>
        <translation>模块信息</translation>
    </message>
    <message>
        <source>New high speed pulse input config</source>
        <translation>新建高速脉冲输入配置</translation>
    </message>
    <message>
        <source>New high speed pulse output config</source>
        <translation>新建高速脉冲输出配置</translation>
    </message>
    <message>
        <source>New interrupt config</source>
        <translation>新建中断配置</translation>
    </message>
    <message>
        <source>PLC</source>
        <translation>PLC</translation>
    </message>
    <message>
        <source>Parameter %1 not found on %2</source>
        <translation>在 %2 上未找到参数 %1</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Path: %1
Description: %2</source>
        <translation>路径：%1
描述：%2</translation>
    </message>
    <message>
        <source>Please check if the communication of the current project %1 is configured!</source>
        <translation>请检查当前项目 %1 的通信是否已配置！</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Print config</source>
        <translation>打印配置</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>扫描</translation>
    </message>
    <message>
        <source>Scan failed</source>
        <translation>扫描失败</translation>
    </message>
    <message>
        <source>Scaning</source>
        <translation>正在扫描</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Slot</source>
        <translation>槽</translation>
    </message>
    <message>
        <source>Slot %1 already has module %2; remove it from Write slots or pick another slot</source>
        <translation>槽 %1 已有模块 %2；请将其从写入槽中移除，或选择其他槽</translation>
    </message>
    <message>
        <source>Slot %1 has no submodule</source>
        <translation>槽 %1 没有子模块</translation>
    </message>
    <message>
        <source>Slot %1 has no submodule to remove</source>
        <translation>槽 %1 没有可移除的子模块</translation>
    </message>
    <message>
        <source>Some axes could not be deleted:
%1</source>
        <translation>部分轴无法删除：
%1</translation>
    </message>
    <message>
        <source>The hardware configuration cannot be changed while the PLC is monitored.</source>
        <translation>PLC 处于监控状态时不能修改硬件配置。</translation>
    </message>
    <message>
        <source>The hardware configuration read from the PLC has the root &quot;%1&quot; instead of &quot;Hdconfig&quot;.</source>
        <translation>从 PLC 读取的硬件配置的根元素为“%1”，而不是“Hdconfig”。</translation>
    </message>
    <message>
        <source>The hardware configuration read from the PLC is not well-formed XML (line %1, column %2: %3).</source>
        <translation>从 PLC 读取的硬件配置不是格式正确的 XML（第 %1 行，第 %2 列：%3）。</translation>
    </message>
    <message>
        <source>The local bus of %1 reported no module this project knows; the rack is kept.</source>
        <translation>%1 的本地总线没有报告本项目已知的模块；机架保持不变。</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Warning: parameter &apos;%1&apos; value &apos;%2&apos; is conflict</source>
        <translation>警告：参数“%1”的值“%2”存在冲突</translation>
    </message>
    <message>
        <source>Warning:Hardware module %1 could not be installed and was left out.</source>
        <translation>警告：硬件模块 %1 无法安装，已被略去。</translation>
    </message>
    <message>
        <source>Warning:Hardware module %1: %2</source>
        <translation>警告：硬件模块 %1：%2</translation>
    </message>
    <message>
        <source>Warning:The local copy %1 of the hardware configuration could not be written: %2</source>
        <translation>警告：无法写入硬件配置的本地副本 %1：%2</translation>
    </message>
    <message>
        <source>Warning:Uploaded %1 with ID &quot;%2&quot; was skipped: the CPU has no such channel or it came twice.</source>
        <translation>警告：已跳过上传的 %1（ID 为“%2”）：CPU 没有该通道，或该通道重复出现。</translation>
    </message>
    <message>
        <source>coupler</source>
        <translation>耦合器</translation>
    </message>
    <message>
        <source>its folder cannot be made</source>
        <translation>无法创建其文件夹</translation>
    </message>
    <message>
        <source>slot %1</source>
        <translation>槽 %1</translation>
    </message>
    <message>
        <source>the project has no folder yet</source>
        <translation>项目还没有文件夹</translation>
    </message>
</context>
<context>
    <name>ILCodeGenerator</name>
    <message>
        <source>The FOR step %1 is %2, which the counter %3 of %4 does not take: give the step the counter&apos;s type</source>
        <translation>FOR 步长 %1 是 %2，%4 类型的计数器 %3 不接受它：请让步长使用计数器的类型</translation>
    </message>
    <message>
        <source>%1 of %2: no integer type of at most 32 bits holds the values of %3; convert one of them</source>
        <translation>%2 的 %1：没有至多 32 位的整数类型能容纳 %3 的值；请转换其中之一</translation>
    </message>
    <message>
        <source>%1 has no 64-bit form: %2 is %3; compute in DINT, UDINT or REAL</source>
        <translation>%1 没有 64 位形式：%2 是 %3；请用 DINT、UDINT 或 REAL 计算</translation>
    </message>
    <message>
        <source>The FOR counter %1 is %2: a FOR counts with an integer of at most 32 bits (SINT to UDINT, BYTE to DWORD)</source>
        <translation>FOR 计数器 %1 是 %2：FOR 只能用至多 32 位的整数计数（SINT 到 UDINT，BYTE 到 DWORD）</translation>
    </message>
    <message>
        <source>Constant value %1 is out of range for target type %2</source>
        <translation>常量值 %1 超出目标类型 %2 的范围</translation>
    </message>
    <message>
        <source>Array bounds %1..%2: a lower bound below 0 is not supported; count the elements from 0</source>
        <translation>数组边界 %1..%2：不支持小于 0 的下界；请从 0 开始计数元素</translation>
    </message>
    <message>
        <source>AT %1 of %2 is not supported: a variable of a function block or function lives in the block's instance; declare it in the PLC's user variable table to place it at an address</source>
        <translation>不支持 %2 的 AT %1：功能块或函数的变量位于块的实例中；如需放在某个地址，请在 PLC 的用户变量表中声明它</translation>
    </message>
    <message>
        <source>%1 has no 64-bit form: %2 is %3; shift BYTE, WORD or DWORD values</source>
        <translation>%1 没有 64 位形式：%2 是 %3；请对 BYTE、WORD 或 DWORD 值移位</translation>
    </message>
    <message>
        <source>Array index %1 is of type %2: an index must be an integer of at most 32 bits</source>
        <translation>数组下标 %1 的类型为 %2：下标必须是不超过 32 位的整数</translation>
    </message>
    <message>
        <source>%1: the statement lies inside %2 nested IF, CASE, FOR, WHILE or REPEAT statements, each holding its temporaries; nest them less deeply</source>
        <translation>%1：该语句位于 %2 层嵌套的 IF、CASE、FOR、WHILE 或 REPEAT 语句之内，每层都占用临时寄存器；请减少嵌套层数</translation>
    </message>
    <message>
        <source>Variable %1 is one too many: a block declares at most %2 variables</source>
        <translation>变量 %1 超出上限：一个块最多声明 %2 个变量</translation>
    </message>
    <message>
        <source>The operator %1 has no 64-bit form: %2 is %3; compute in DINT, UDINT or REAL</source>
        <translation>运算符 %1 没有 64 位形式：%2 的类型为 %3；请用 DINT、UDINT 或 REAL 计算</translation>
    </message>
    <message>
        <source>TIME constant %1 is negative: the PLC takes TIME constants from T#0ms up</source>
        <translation>TIME 常量 %1 为负数：PLC 只接受 T#0ms 及以上的 TIME 常量</translation>
    </message>
    <message>
        <source> (conflicts with </source>
        <translation> (冲突对象：</translation>
    </message>
    <message>
        <source> (use TypeName#Value for qualified enum)</source>
        <translation> （限定枚举请使用 TypeName#Value）</translation>
    </message>
    <message>
        <source> =&gt; variable)</source>
        <translation> =&gt; 变量）</translation>
    </message>
    <message>
        <source> Program Edit line:</source>
        <translation> 程序编辑 行:</translation>
    </message>
    <message>
        <source> Variable Edit line:</source>
        <translation> 变量编辑 行:</translation>
    </message>
    <message>
        <source> call info not found</source>
        <translation> 的调用信息未找到</translation>
    </message>
    <message>
        <source> from </source>
        <translation> ，源为 </translation>
    </message>
    <message>
        <source> has duplicate value </source>
        <translation> 有重复的值 </translation>
    </message>
    <message>
        <source> is missing</source>
        <translation> 缺失</translation>
    </message>
    <message>
        <source> is not a valid enum type</source>
        <translation> 不是有效的枚举类型</translation>
    </message>
    <message>
        <source> is not an input parameter</source>
        <translation> 不是输入参数</translation>
    </message>
    <message>
        <source> is not an input, output or inout parameter</source>
        <translation> 不是输入、输出或输入输出参数</translation>
    </message>
    <message>
        <source> is not an output parameter</source>
        <translation> 不是输出参数</translation>
    </message>
    <message>
        <source> must be provided</source>
        <translation> 必须提供</translation>
    </message>
    <message>
        <source> not found</source>
        <translation> 未找到</translation>
    </message>
    <message>
        <source> not found in definition.</source>
        <translation> 在定义中未找到。</translation>
    </message>
    <message>
        <source> not found in type </source>
        <translation> 未在类型中找到：</translation>
    </message>
    <message>
        <source> of a system function block cannot be read by name; bind it in the call (</source>
        <translation> 属于系统功能块，不能按名称读取；请在调用中绑定它（</translation>
    </message>
    <message>
        <source> requires a member name, not a numeric value (use </source>
        <translation> 需要成员名，而不是数值（请使用 </translation>
    </message>
    <message>
        <source> requires strict type match</source>
        <translation> 要求类型严格匹配</translation>
    </message>
    <message>
        <source> type mismatch</source>
        <translation> 类型不匹配</translation>
    </message>
    <message>
        <source> type mismatch in positional call</source>
        <translation> 在位置调用中类型不匹配</translation>
    </message>
    <message>
        <source> type mismatch. Strict match required</source>
        <translation> 类型不匹配。要求严格匹配</translation>
    </message>
    <message>
        <source> value must be an integer constant</source>
        <translation> 的值必须是整数常量</translation>
    </message>
    <message>
        <source>%1 condition must be BOOL, not %2</source>
        <translation>%1 条件必须为 BOOL，而不是 %2</translation>
    </message>
    <message>
        <source>&apos;. Expected format: %X|Y&lt;octal&gt;, %M|D&lt;decimal&gt;, or %I|Q&lt;type&gt;&lt;decimal&gt;</source>
        <translation>&apos;。期望格式：%X|Y&lt;八进制&gt;、%M|D&lt;十进制&gt; 或 %I|Q&lt;类型&gt;&lt;十进制&gt;</translation>
    </message>
    <message>
        <source>: declare it in the PLC&apos;s user variable table, or write a device address such as X0 or D0</source>
        <translation>：请在 PLC 的用户变量表中声明它，或写入 X0、D0 这样的设备地址</translation>
    </message>
    <message>
        <source>: declare it in the block&apos;s variable panel or in the PLC&apos;s user variable table, or write a device address such as X0 or D0</source>
        <translation>：请在块的变量面板或 PLC 的用户变量表中声明它，或写入 X0、D0 这样的设备地址</translation>
    </message>
    <message>
        <source>ADD operation is not supported for BIT type</source>
        <translation>BIT 类型不支持 ADD 运算</translation>
    </message>
    <message>
        <source>Address %1 lies outside the device areas of the PLC</source>
        <translation>地址 %1 超出了 PLC 的软元件区域</translation>
    </message>
    <message>
        <source>Argument count mismatch for FB %1 Expected %2, got %3</source>
        <translation>FB %1 的参数个数不匹配，期望 %2 个，实际 %3 个</translation>
    </message>
    <message>
        <source>Argument count mismatch for Function %1 Expected %2, got %3, line: %4</source>
        <translation>函数 %1 的参数个数不匹配，期望 %2 个，实际 %3 个，行：%4</translation>
    </message>
    <message>
        <source>Argument expression type conversion failed</source>
        <translation>参数表达式类型转换失败</translation>
    </message>
    <message>
        <source>Array assignment not supported, assigning to </source>
        <translation>不支持数组赋值，赋值给 </translation>
    </message>
    <message>
        <source>Array bounds expression count mismatch</source>
        <translation>数组边界表达式个数不匹配</translation>
    </message>
    <message>
        <source>Array index %1 is out of the bounds [%2..%3]</source>
        <translation>数组下标 %1 超出边界 [%2..%3]</translation>
    </message>
    <message>
        <source>Array index failed</source>
        <translation>数组下标访问失败</translation>
    </message>
    <message>
        <source>Assignment to the constant %1 is not allowed</source>
        <translation>不允许对常量 %1 赋值</translation>
    </message>
    <message>
        <source>Block copy requires STRUCT or ARRAY types</source>
        <translation>块复制需要 STRUCT 或 ARRAY 类型</translation>
    </message>
    <message>
        <source>Block copy requires matching STRUCT or ARRAY types</source>
        <translation>块复制需要匹配的 STRUCT 或 ARRAY 类型</translation>
    </message>
    <message>
        <source>CASE branch outside a compiled CASE statement has no end label</source>
        <translation>已编译的 CASE 语句之外的 CASE 分支没有结束标签</translation>
    </message>
    <message>
        <source>CASE expression evaluation has no result</source>
        <translation>CASE 表达式求值没有结果</translation>
    </message>
    <message>
        <source>CASE expression is null</source>
        <translation>CASE 表达式为空</translation>
    </message>
    <message>
        <source>CASE selector could not be copied into a temporary register</source>
        <translation>无法将 CASE 选择器复制到临时寄存器</translation>
    </message>
    <message>
        <source>CASE selector must be an integer or enum type;  other type not supported</source>
        <translation>CASE 选择器必须是整数或枚举类型；不支持其他类型</translation>
    </message>
    <message>
        <source>CONTINUE statement not inside a loop</source>
        <translation>CONTINUE 语句不在循环内</translation>
    </message>
    <message>
        <source>Call target &quot;%1&quot; not found. If it is an FB, ensure the FB type is defined and an instance is declared in VAR (e.g. %1 : FB_Type;).</source>
        <translation>未找到调用目标“%1”。如果它是 FB，请确认已定义该 FB 类型，并在 VAR 中声明了实例（例如 %1 : FB_Type;）。</translation>
    </message>
    <message>
        <source>Call write-back target %1 lies in the saved temporary range [start, bound); spill it to a temporary at or above the call bound, or pass a non-temporary variable.</source>
        <translation>调用回写目标 %1 位于已保存的临时区 [start, bound) 内；请将其转存到调用边界及以上的临时变量，或传入非临时变量。</translation>
    </message>
    <message>
        <source>Cannot determine type for default value of parameter </source>
        <translation>无法确定参数默认值的类型：</translation>
    </message>
    <message>
        <source>Case label variable is null</source>
        <translation>CASE 标签变量为空</translation>
    </message>
    <message>
        <source>Condition variable is null</source>
        <translation>条件变量为空</translation>
    </message>
    <message>
        <source>Constant assignment is not allowed</source>
        <translation>不允许常量赋值</translation>
    </message>
    <message>
        <source>Constant value %1 is out of range for target type</source>
        <translation>常量值 %1 超出目标类型的范围</translation>
    </message>
    <message>
        <source>Constant value %1 is out of range for target type DINT</source>
        <translation>常量值 %1 超出目标类型 DINT 的范围</translation>
    </message>
    <message>
        <source>Constant value %1 is out of range for target type TIME</source>
        <translation>常量值 %1 超出目标类型 TIME 的范围</translation>
    </message>
    <message>
        <source>Constant variable is not allowed to be used in ADR expression</source>
        <translation>常量变量不能用于 ADR 表达式</translation>
    </message>
    <message>
        <source>Direct PLC address in assignment (:= %...) is forbidden. Use a named variable bound in the variable table instead.</source>
        <translation>赋值中禁止使用直接 PLC 地址（:= %...）。请改用在变量表中绑定地址的具名变量。</translation>
    </message>
    <message>
        <source>Division by zero</source>
        <translation>除数为零</translation>
    </message>
    <message>
        <source>Duplicate enum element name </source>
        <translation>重复的枚举元素名：</translation>
    </message>
    <message>
        <source>ELSIF statement has invalid context</source>
        <translation>ELSIF 语句上下文无效</translation>
    </message>
    <message>
        <source>EXIT statement not inside a loop</source>
        <translation>EXIT 语句不在循环内</translation>
    </message>
    <message>
        <source>Enum element </source>
        <translation>枚举元素 </translation>
    </message>
    <message>
        <source>Enum type </source>
        <translation>枚举类型 </translation>
    </message>
    <message>
        <source>Enum value </source>
        <translation>枚举值 </translation>
    </message>
    <message>
        <source>Expression evaluation failed due to an internal type mismatch</source>
        <translation>表达式求值失败：内部类型不匹配</translation>
    </message>
    <message>
        <source>Expression evaluation has no result</source>
        <translation>表达式求值没有结果</translation>
    </message>
    <message>
        <source>Expression evaluation has no result, assigning to </source>
        <translation>表达式求值没有结果，赋值给 </translation>
    </message>
    <message>
        <source>Expression evaluation is not a constant</source>
        <translation>表达式求值结果不是常量</translation>
    </message>
    <message>
        <source>Expression type conversion failed for </source>
        <translation>表达式类型转换失败：</translation>
    </message>
    <message>
        <source>Expression type conversion failed for EXPT</source>
        <translation>EXPT 表达式类型转换失败</translation>
    </message>
    <message>
        <source>Expression type conversion failed for NE</source>
        <translation>NE 表达式类型转换失败</translation>
    </message>
    <message>
        <source>Expression type conversion failed for XOR</source>
        <translation>XOR 表达式类型转换失败</translation>
    </message>
    <message>
        <source>Expression type conversion failed, assigning to </source>
        <translation>表达式类型转换失败，赋值给 </translation>
    </message>
    <message>
        <source>FB member </source>
        <translation>FB 成员 </translation>
    </message>
    <message>
        <source>FOR initial/end value evaluation has no result</source>
        <translation>FOR 初值/终值求值没有结果</translation>
    </message>
    <message>
        <source>FOR step must not be zero</source>
        <translation>FOR 步长不能为零</translation>
    </message>
    <message>
        <source>FOR step value evaluation has no result</source>
        <translation>FOR 步长求值没有结果</translation>
    </message>
    <message>
        <source>Failed to allocate temporary register for FOR loop bound</source>
        <translation>无法为 FOR 循环边界分配临时寄存器</translation>
    </message>
    <message>
        <source>Failed to generate %1 comparison instruction for CASE stmt</source>
        <translation>无法为 CASE 语句生成 %1 比较指令</translation>
    </message>
    <message>
        <source>Failed to generate comparison instruction for FOR loop</source>
        <translation>无法为 FOR 循环生成比较指令</translation>
    </message>
    <message>
        <source>Failed to promote parameter type, assigning to </source>
        <translation>参数类型提升失败，赋值给 </translation>
    </message>
    <message>
        <source>Failed to spill FOR loop bound to temporary register</source>
        <translation>无法将 FOR 循环边界转存到临时寄存器</translation>
    </message>
    <message>
        <source>Function </source>
        <translation>函数 </translation>
    </message>
    <message>
        <source>Function Block Call not found: </source>
        <translation>未找到功能块调用：</translation>
    </message>
    <message>
        <source>Function call evaluation has no result: </source>
        <translation>函数调用求值没有结果：</translation>
    </message>
    <message>
        <source>Function not found: </source>
        <translation>未找到函数：</translation>
    </message>
    <message>
        <source>GOTO statement missing label</source>
        <translation>GOTO 语句缺少标签</translation>
    </message>
    <message>
        <source>IF statement has invalid context</source>
        <translation>IF 语句上下文无效</translation>
    </message>
    <message>
        <source>IF/ELSIF condition expression evaluation has no result</source>
        <translation>IF/ELSIF 条件表达式求值没有结果</translation>
    </message>
    <message>
        <source>In function %1, taking the address of temporary storage %2 is not allowed under SP-relative execution; use a named variable or non-temporary storage.</source>
        <translation>在函数 %1 中，SP 相对执行时不允许取临时存储 %2 的地址；请使用具名变量或非临时存储。</translation>
    </message>
    <message>
        <source>Invalid %1 TO data type</source>
        <translation>无效的 %1 TO 数据类型</translation>
    </message>
    <message>
        <source>Invalid FOR statement context, no variable defined</source>
        <translation>FOR 语句上下文无效，未定义变量</translation>
    </message>
    <message>
        <source>Invalid PLC direct address &apos;</source>
        <translation>无效的 PLC 直接地址 &apos;</translation>
    </message>
    <message>
        <source>Invalid any_to_any conversion context</source>
        <translation>any_to_any 转换上下文无效</translation>
    </message>
    <message>
        <source>Invalid array bounds</source>
        <translation>数组边界无效</translation>
    </message>
    <message>
        <source>Invalid array data type</source>
        <translation>数组数据类型无效</translation>
    </message>
    <message>
        <source>Invalid assignment statement context</source>
        <translation>赋值语句上下文无效</translation>
    </message>
    <message>
        <source>Invalid builtin type name %1</source>
        <translation>无效的内置类型名 %1</translation>
    </message>
    <message>
        <source>Invalid byte size for MEMCPY</source>
        <translation>MEMCPY 的字节数无效</translation>
    </message>
    <message>
        <source>Invalid data type assigning to </source>
        <translation>赋值的数据类型无效，赋值给 </translation>
    </message>
    <message>
        <source>Invalid data type assigning to %1 from %2</source>
        <translation>赋值的数据类型无效：从 %2 赋值给 %1</translation>
    </message>
    <message>
        <source>Invalid destination for parameter </source>
        <translation>参数的目标无效：</translation>
    </message>
    <message>
        <source>Invalid indirect address for block copy</source>
        <translation>块复制的间接地址无效</translation>
    </message>
    <message>
        <source>Invalid length expression</source>
        <translation>长度表达式无效</translation>
    </message>
    <message>
        <source>Invalid parameter syntax</source>
        <translation>参数语法无效</translation>
    </message>
    <message>
        <source>Invalid type name in SIZEOF expression, line: </source>
        <translation>SIZEOF 表达式中的类型名无效，行：</translation>
    </message>
    <message>
        <source>Invalid typed literal</source>
        <translation>类型化字面量无效</translation>
    </message>
    <message>
        <source>Invalid variable in ADR expression, line: </source>
        <translation>ADR 表达式中的变量无效，行：</translation>
    </message>
    <message>
        <source>Invalid variable in SIZEOF expression, line: </source>
        <translation>SIZEOF 表达式中的变量无效，行：</translation>
    </message>
    <message>
        <source>Invalid variable or type name in LOWER_BOUND or UPPER_BOUND expression, line: </source>
        <translation>LOWER_BOUND 或 UPPER_BOUND 表达式中的变量或类型名无效，行：</translation>
    </message>
    <message>
        <source>Label statement missing label name</source>
        <translation>标签语句缺少标签名</translation>
    </message>
    <message>
        <source>MINUS operation is not supported for BIT type</source>
        <translation>BIT 类型不支持 MINUS 运算</translation>
    </message>
    <message>
        <source>Missing argument for VAR_IN_OUT parameter </source>
        <translation>缺少 VAR_IN_OUT 参数的实参：</translation>
    </message>
    <message>
        <source>Missing argument for parameter </source>
        <translation>缺少参数的实参：</translation>
    </message>
    <message>
        <source>Missing output parameter name in formal call</source>
        <translation>形式调用中缺少输出参数名</translation>
    </message>
    <message>
        <source>Missing parameter for type conversion function: </source>
        <translation>类型转换函数缺少参数：</translation>
    </message>
    <message>
        <source>Missing parameter name in formal call</source>
        <translation>形式调用中缺少参数名</translation>
    </message>
    <message>
        <source>Mixed named and positional arguments in function call</source>
        <translation>函数调用中混用了命名参数和位置参数</translation>
    </message>
    <message>
        <source>Modulo by zero</source>
        <translation>取模的除数为零</translation>
    </message>
    <message>
        <source>Multiple function definitions found for: </source>
        <translation>找到多个函数定义：</translation>
    </message>
    <message>
        <source>NEG2 operation is not supported for BIT type</source>
        <translation>BIT 类型不支持 NEG2 运算</translation>
    </message>
    <message>
        <source>NOT operation is not supported for BIT type</source>
        <translation>BIT 类型不支持 NOT 运算</translation>
    </message>
    <message>
        <source>No function block name found in call statement</source>
        <translation>调用语句中未找到功能块名</translation>
    </message>
    <message>
        <source>No function name found in function call</source>
        <translation>函数调用中未找到函数名</translation>
    </message>
    <message>
        <source>Not enough dimensions in LOWER_BOUND or UPPER_BOUND expression, line: </source>
        <translation>LOWER_BOUND 或 UPPER_BOUND 表达式的维数不足，行：</translation>
    </message>
    <message>
        <source>Null call statement context</source>
        <translation>调用语句上下文为空</translation>
    </message>
    <message>
        <source>Null constant context</source>
        <translation>常量上下文为空</translation>
    </message>
    <message>
        <source>Null function call context</source>
        <translation>函数调用上下文为空</translation>
    </message>
    <message>
        <source>Only pointer data type can be dereferenced by &apos;^&apos;</source>
        <translation>只有指针数据类型才能用“^”解引用</translation>
    </message>
    <message>
        <source>Output %1 of a function block instance cannot be assigned outside the block</source>
        <translation>功能块实例的输出 %1 不能在块外被赋值</translation>
    </message>
    <message>
        <source>Output parameter not found: </source>
        <translation>未找到输出参数：</translation>
    </message>
    <message>
        <source>POINTER</source>
        <translation>POINTER</translation>
    </message>
    <message>
        <source>Parameter </source>
        <translation>参数 </translation>
    </message>
    <message>
        <source>Parameter not found: </source>
        <translation>未找到参数：</translation>
    </message>
    <message>
        <source>Parameter type mismatch for </source>
        <translation>参数类型不匹配：</translation>
    </message>
    <message>
        <source>Parsing error: %1</source>
        <translation>解析错误：%1</translation>
    </message>
    <message>
        <source>Power of constants has no finite value</source>
        <translation>常量的乘方没有有限值</translation>
    </message>
    <message>
        <source>REF= assignment requires a REFERENCE  variable on the left side</source>
        <translation>REF= 赋值要求左侧为 REFERENCE 变量</translation>
    </message>
    <message>
        <source>REFERENCE</source>
        <translation>REFERENCE</translation>
    </message>
    <message>
        <source>REPEAT condition expression evaluation has no result</source>
        <translation>REPEAT 条件表达式求值没有结果</translation>
    </message>
    <message>
        <source>RETURN with a value needs a function with a return type</source>
        <translation>带值的 RETURN 需要有返回类型的函数</translation>
    </message>
    <message>
        <source>Recursive call to user function %1 is not allowed.</source>
        <translation>不允许递归调用用户函数 %1。</translation>
    </message>
    <message>
        <source>Return type for function </source>
        <translation>函数的返回类型 </translation>
    </message>
    <message>
        <source>STRING length must be between 1 and %1</source>
        <translation>STRING 长度必须在 1 到 %1 之间</translation>
    </message>
    <message>
        <source>SUPER call is not supported</source>
        <translation>不支持 SUPER 调用</translation>
    </message>
    <message>
        <source>Struct member </source>
        <translation>结构体成员 </translation>
    </message>
    <message>
        <source>Structure assignment is on invalid structure type, assigning to </source>
        <translation>结构体赋值的结构体类型无效，赋值给 </translation>
    </message>
    <message>
        <source>Structure assignment is on invalid type, assigning to </source>
        <translation>结构体赋值的类型无效，赋值给 </translation>
    </message>
    <message>
        <source>Temporary SD register allocation out of range</source>
        <translation>临时 SD 寄存器分配超出范围</translation>
    </message>
    <message>
        <source>Temporary flag register allocation out of range</source>
        <translation>临时标志寄存器分配超出范围</translation>
    </message>
    <message>
        <source>Type </source>
        <translation>类型 </translation>
    </message>
    <message>
        <source>Type conversion function not supported or mismatch: </source>
        <translation>类型转换函数不受支持或不匹配：</translation>
    </message>
    <message>
        <source>Type conversion is not supported for composite or special variable type</source>
        <translation>复合或特殊变量类型不支持类型转换</translation>
    </message>
    <message>
        <source>Unary expression evaluation has no result</source>
        <translation>一元表达式求值没有结果</translation>
    </message>
    <message>
        <source>Unary operation is not supported for composite or special variable type</source>
        <translation>复合或特殊变量类型不支持一元运算</translation>
    </message>
    <message>
        <source>Unknown parsing error occurred</source>
        <translation>发生未知解析错误</translation>
    </message>
    <message>
        <source>Unresolved case label </source>
        <translation>未解析的 CASE 标签 </translation>
    </message>
    <message>
        <source>Unsupported constant type</source>
        <translation>不支持的常量类型</translation>
    </message>
    <message>
        <source>Unsupported data type for move instruction</source>
        <translation>move 指令不支持该数据类型</translation>
    </message>
    <message>
        <source>Unsupported operation</source>
        <translation>不支持的操作</translation>
    </message>
    <message>
        <source>Unsupported type conversion for move instruction</source>
        <translation>move 指令不支持该类型转换</translation>
    </message>
    <message>
        <source>VAR_IN_OUT parameter </source>
        <translation>VAR_IN_OUT 参数 </translation>
    </message>
    <message>
        <source>VAR_OUTPUT parameter </source>
        <translation>VAR_OUTPUT 参数 </translation>
    </message>
    <message>
        <source>Variable </source>
        <translation>变量 </translation>
    </message>
    <message>
        <source>Variable %1 is defined more than once</source>
        <translation>变量 %1 被定义了多次</translation>
    </message>
    <message>
        <source>Variable is null</source>
        <translation>变量为空</translation>
    </message>
    <message>
        <source>Variable name &quot;%1&quot; is invalid. Use a valid identifier that is not a PLC address or reserved literal.</source>
        <translation>变量名“%1”无效。请使用不是 PLC 地址或保留字面量的有效标识符。</translation>
    </message>
    <message>
        <source>Variable resolution failed</source>
        <translation>变量解析失败</translation>
    </message>
    <message>
        <source>WHILE condition expression evaluation has no result</source>
        <translation>WHILE 条件表达式求值没有结果</translation>
    </message>
    <message>
        <source>caseLabel evaluation has no result</source>
        <translation>caseLabel 求值没有结果</translation>
    </message>
    <message>
        <source>caseLabel has no valid label item</source>
        <translation>caseLabel 没有有效的标签项</translation>
    </message>
    <message>
        <source>caseLabel is null</source>
        <translation>caseLabel 为空</translation>
    </message>
    <message>
        <source>caseLabelItem has no valid value</source>
        <translation>caseLabelItem 没有有效值</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a ladder instruction (API FUN) and cannot be used in ST code. Use the corresponding standard FC or ST operators instead.</source>
        <translation>“%1”是梯形图指令（API FUN），不能在 ST 代码中使用。请改用相应的标准 FC 或 ST 运算符。</translation>
    </message>
    <message>
        <source>%1 is a unary operator; use &quot;%2&quot; instead of &quot;%1(...)&quot;.</source>
        <translation>%1 是一元运算符；请使用“%2”，而不是“%1(...)”。</translation>
    </message>
    <message>
        <source>%1 is an operator, not a function; use &quot;%2&quot; instead of &quot;%1(A, B)&quot;.</source>
        <translation>%1 是运算符而不是函数；请使用“%2”，而不是“%1(A, B)”。</translation>
    </message>
    <message>
        <source>%1 is not a function; use &quot;%2&quot; or &quot;EXPT(A, B)&quot; instead of &quot;%1(A, B)&quot;.</source>
        <translation>%1 不是函数；请使用“%2”或“EXPT(A, B)”，而不是“%1(A, B)”。</translation>
    </message>
    <message>
        <source>In FB/FC, variable &quot;%1&quot; (%2) is a hardware reference and must be declared as VAR_INPUT or VAR_IN_OUT, not in VAR, VAR CONSTANT, VAR_TEMP, or VAR_OUTPUT. Pass the hardware axis/HSC reference from Main.</source>
        <translation>在 FB/FC 中，变量“%1”（%2）是硬件引用，必须声明为 VAR_INPUT 或 VAR_IN_OUT，不能声明在 VAR、VAR CONSTANT、VAR_TEMP 或 VAR_OUTPUT 中。请从 Main 传入硬件轴/HSC 引用。</translation>
    </message>
</context>
<context>
    <name>ILLabelResolver</name>
    <message>
        <source>Jump to label %1 is too far: %2 code words, and a jump reaches up to 32767 forward and 32768 back</source>
        <translation>跳转到标签 %1 的距离太远：%2 个代码字，而跳转最多向前 32767、向后 32768 个代码字</translation>
    </message>
    <message>
        <source>Jump to label %1, which is not placed</source>
        <translation>跳转到标签 %1，但该标签未放置</translation>
    </message>
    <message>
        <source>Label %1 is placed twice</source>
        <translation>标签 %1 被放置了两次</translation>
    </message>
</context>
<context>
    <name>ILShowForm</name>
    <message>
        <source>Annotate each instruction with its IL step</source>
        <translation>为每条指令标注其 IL 步</translation>
    </message>
    <message>
        <source>Show Steps</source>
        <translation>显示步号</translation>
    </message>
    <message>
        <source>clean</source>
        <translation>清空</translation>
    </message>
</context>
<context>
    <name>IOMap_Dialog</name>
    <message>
        <source>Clean Map</source>
        <translation>清除映射</translation>
    </message>
    <message>
        <source>IO mapping</source>
        <translation>IO 映射</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Map Adder</source>
        <translation>映射地址</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>注释</translation>
    </message>
    <message>
        <source>There is an error in the mapping of variables, and the variables cannot be correctly mapped to the PLC</source>
        <translation>变量映射有错误，变量无法正确映射到 PLC</translation>
    </message>
    <message>
        <source>Var Name</source>
        <translation>变量名</translation>
    </message>
    <message>
        <source>Var Type</source>
        <translation>变量类型</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
</context>
<context>
    <name>InstructionCatalogue</name>
    <message>
        <source>Instruction catalogue: %1</source>
        <translation>指令目录：%1</translation>
    </message>
    <message>
        <source>Instruction catalogue: %1 has no element %2</source>
        <translation>指令目录：%1 中没有元素 %2</translation>
    </message>
</context>
<context>
    <name>InterruptConfigForm</name>
    <message>
        <source>Channel</source>
        <translation>通道</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>启用</translation>
    </message>
    <message>
        <source>Falling</source>
        <translation>下降沿</translation>
    </message>
    <message>
        <source>Interrupt configuration</source>
        <translation>中断配置</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Rising</source>
        <translation>上升沿</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
</context>
<context>
    <name>LdAction</name>
    <message>
        <source>&apos;%1&apos; is an FB type, not an instance; declare &apos;VAR myInst: %1; END_VAR&apos; in variables_st, then call myInst(...)</source>
        <translation>&apos;%1&apos; 是 FB 类型而不是实例；请在 variables_st 中声明 &apos;VAR myInst: %1; END_VAR&apos;，然后调用 myInst(...)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is an FB type, not an instance; declare an instance in variables_st before calling</source>
        <translation>&apos;%1&apos; 是 FB 类型而不是实例；调用前请在 variables_st 中声明一个实例</translation>
    </message>
    <message>
        <source>Type mismatch: &apos;%1&apos; := &apos;%2&apos;</source>
        <translation>类型不匹配：&apos;%1&apos; := &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Type mismatch: cannot assign source &apos;%1&apos; to BOOL variable &apos;%2&apos;</source>
        <translation>类型不匹配：不能将源 &apos;%1&apos; 赋值给 BOOL 变量 &apos;%2&apos;</translation>
    </message>
    <message>
        <source>assignment destination &apos;%1&apos; type cannot be resolved</source>
        <translation>无法解析赋值目标 &apos;%1&apos; 的类型</translation>
    </message>
    <message>
        <source>assignment source &apos;%1&apos; type cannot be resolved</source>
        <translation>无法解析赋值源 &apos;%1&apos; 的类型</translation>
    </message>
    <message>
        <source>call %1(%2): </source>
        <translation>调用 %1(%2)：</translation>
    </message>
    <message>
        <source>call %1: cannot obtain formal parameter definition</source>
        <translation>调用 %1：无法获取形参定义</translation>
    </message>
    <message>
        <source>call %1: cannot obtain formal parameter definition from module variable area</source>
        <translation>调用 %1：无法从模块变量区获取形参定义</translation>
    </message>
    <message>
        <source>call %1: user FB/FC is only allowed in MAIN/FB/FC programs</source>
        <translation>调用 %1：用户 FB/FC 只允许在 MAIN/FB/FC 程序中使用</translation>
    </message>
    <message>
        <source>call target &apos;%1&apos; not found (not a user FC, standard instruction, or declared FB instance)</source>
        <translation>未找到调用目标 &apos;%1&apos;（不是用户 FC、标准指令或已声明的 FB 实例）</translation>
    </message>
    <message>
        <source>parameter count or type mismatch</source>
        <translation>参数个数或类型不匹配</translation>
    </message>
    <message>
        <source>parameter mismatch</source>
        <translation>参数不匹配</translation>
    </message>
</context>
<context>
    <name>LdSafeStParser</name>
    <message>
        <source>%1 input argument must be a variable, IEC literal, or arithmetic expression (other function calls are forbidden)</source>
        <translation>%1 的输入参数必须是变量、IEC 字面量或算术表达式（禁止调用其他函数）</translation>
    </message>
    <message>
        <source>%1 input argument must be positional or named IN</source>
        <translation>%1 的输入参数必须是位置参数或命名的 IN</translation>
    </message>
    <message>
        <source>%1 requires exactly one input argument, e.g. %1(source)</source>
        <translation>%1 只需要一个输入参数，例如 %1(source)</translation>
    </message>
    <message>
        <source>%1 requires two operands (positional or IN/IN2)</source>
        <translation>%1 需要两个操作数（位置参数或 IN/IN2）</translation>
    </message>
    <message>
        <source>%1 requires two operands (positional or IN1/IN2)</source>
        <translation>%1 需要两个操作数（位置参数或 IN1/IN2）</translation>
    </message>
    <message>
        <source>Arithmetic assignment target %1 must not be BOOL</source>
        <translation>算术赋值目标 %1 不能是 BOOL</translation>
    </message>
    <message>
        <source>BOOL logic assignment (AND/OR/NOT/compare RHS) inside IF/CASE body is not supported; use SET/RST or move it to top level</source>
        <translation>不支持在 IF/CASE 体内进行 BOOL 逻辑赋值（AND/OR/NOT/比较作为右侧）；请使用 SET/RST 或将其移到顶层</translation>
    </message>
    <message>
        <source>BOOL logic expression can only be assigned to a BOOL variable, but %1 is not BOOL</source>
        <translation>BOOL 逻辑表达式只能赋值给 BOOL 变量，但 %1 不是 BOOL</translation>
    </message>
    <message>
        <source>CASE label &apos;%1&apos; is not supported (only integer constants and ranges a..b)</source>
        <translation>不支持 CASE 标签 &apos;%1&apos;（只支持整数常量和范围 a..b）</translation>
    </message>
    <message>
        <source>CASE label is empty</source>
        <translation>CASE 标签为空</translation>
    </message>
    <message>
        <source>CASE range label &apos;%1&apos; must use numeric constants</source>
        <translation>CASE 范围标签 &apos;%1&apos; 必须使用数值常量</translation>
    </message>
    <message>
        <source>CASE selector must be a variable or arithmetic expression</source>
        <translation>CASE 选择器必须是变量或算术表达式</translation>
    </message>
    <message>
        <source>Chained equality comparison is forbidden in LD-Safe contact logic</source>
        <translation>LD-Safe 触点逻辑中禁止链式相等比较</translation>
    </message>
    <message>
        <source>Comparison operands must be a variable, numeric constant, or arithmetic expression using +,-,*,/,MOD</source>
        <translation>比较操作数必须是变量、数值常量或使用 +、-、*、/、MOD 的算术表达式</translation>
    </message>
    <message>
        <source>ELSIF/ELSE after an R_EDGE/F_EDGE condition is forbidden: an edge contact cannot be negated; write the other case as an IF of its own</source>
        <translation>R_EDGE/F_EDGE 条件之后禁止使用 ELSIF/ELSE：边沿触点不能取反；请把另一种情况写成单独的 IF</translation>
    </message>
    <message>
        <source>FB/FC pin argument cannot use NOT/AND/OR/XOR/compare; assign to an intermediate variable first. Offending: %1 := %2</source>
        <translation>FB/FC 引脚实参不能使用 NOT/AND/OR/XOR/比较；请先赋值给中间变量。出错处：%1 := %2</translation>
    </message>
    <message>
        <source>FOR is forbidden</source>
        <translation>禁止使用 FOR</translation>
    </message>
    <message>
        <source>Function calls and complex literals are forbidden in LD-Safe contact logic</source>
        <translation>LD-Safe 触点逻辑中禁止函数调用和复杂字面量</translation>
    </message>
    <message>
        <source>IF condition: NOT is missing an operand</source>
        <translation>IF 条件：NOT 缺少操作数</translation>
    </message>
    <message>
        <source>IF condition: REAL/LREAL value &apos;%1&apos; cannot be used directly; use an explicit comparison (e.g. %1 &lt; 50.0)</source>
        <translation>IF 条件：REAL/LREAL 值 &apos;%1&apos; 不能直接使用；请使用显式比较（例如 %1 &lt; 50.0）</translation>
    </message>
    <message>
        <source>IF condition: REAL/LREAL value &apos;%1&apos; cannot be used directly; use an explicit comparison (e.g. %1 &gt;= 50.0)</source>
        <translation>IF 条件：REAL/LREAL 值 &apos;%1&apos; 不能直接使用；请使用显式比较（例如 %1 &gt;= 50.0）</translation>
    </message>
    <message>
        <source>IF condition: cannot resolve type of variable &apos;%1&apos; in edge contact</source>
        <translation>IF 条件：无法解析边沿触点中变量 &apos;%1&apos; 的类型</translation>
    </message>
    <message>
        <source>IF condition: cannot resolve type of variable &apos;%1&apos;; use BOOL or an explicit comparison (e.g. %1 &lt;&gt; 0)</source>
        <translation>IF 条件：无法解析变量 &apos;%1&apos; 的类型；请使用 BOOL 或显式比较（例如 %1 &lt;&gt; 0）</translation>
    </message>
    <message>
        <source>IF condition: cannot resolve type of variable &apos;%1&apos;; use BOOL or an explicit comparison (e.g. %1 = 0)</source>
        <translation>IF 条件：无法解析变量 &apos;%1&apos; 的类型；请使用 BOOL 或显式比较（例如 %1 = 0）</translation>
    </message>
    <message>
        <source>IF condition: type of variable &apos;%1&apos; cannot be used as contact logic</source>
        <translation>IF 条件：变量 &apos;%1&apos; 的类型不能用作触点逻辑</translation>
    </message>
    <message>
        <source>IF must have at least one output action in THEN</source>
        <translation>IF 的 THEN 中必须至少有一个输出动作</translation>
    </message>
    <message>
        <source>Invalid IF condition expression</source>
        <translation>IF 条件表达式无效</translation>
    </message>
    <message>
        <source>Invalid SET/RST operand</source>
        <translation>SET/RST 操作数无效</translation>
    </message>
    <message>
        <source>Invalid arithmetic expression in contact logic</source>
        <translation>触点逻辑中的算术表达式无效</translation>
    </message>
    <message>
        <source>Invalid comparison operands for %1</source>
        <translation>%1 的比较操作数无效</translation>
    </message>
    <message>
        <source>Invalid expression in assignment to %1</source>
        <translation>对 %1 赋值的表达式无效</translation>
    </message>
    <message>
        <source>Invalid input argument for %1</source>
        <translation>%1 的输入参数无效</translation>
    </message>
    <message>
        <source>NOT R_EDGE/F_EDGE is forbidden; use F_EDGE/R_EDGE instead</source>
        <translation>禁止使用 NOT R_EDGE/F_EDGE；请改用 F_EDGE/R_EDGE</translation>
    </message>
    <message>
        <source>NOT is missing a valid operand</source>
        <translation>NOT 缺少有效的操作数</translation>
    </message>
    <message>
        <source>Nested comparison is forbidden in LD-Safe contact logic</source>
        <translation>LD-Safe 触点逻辑中禁止嵌套比较</translation>
    </message>
    <message>
        <source>Only BOOL TRUE/FALSE literals allowed as constants in contact logic</source>
        <translation>触点逻辑中的常量只允许 BOOL 字面量 TRUE/FALSE</translation>
    </message>
    <message>
        <source>POWER operator is forbidden in LD-Safe contact logic</source>
        <translation>LD-Safe 触点逻辑中禁止使用 POWER 运算符</translation>
    </message>
    <message>
        <source>REPEAT is forbidden</source>
        <translation>禁止使用 REPEAT</translation>
    </message>
    <message>
        <source>R_EDGE/F_EDGE argument must be a simple variable path</source>
        <translation>R_EDGE/F_EDGE 的参数必须是简单变量路径</translation>
    </message>
    <message>
        <source>R_EDGE/F_EDGE requires a BOOL variable; &apos;%1&apos; is not BOOL</source>
        <translation>R_EDGE/F_EDGE 需要 BOOL 变量；&apos;%1&apos; 不是 BOOL</translation>
    </message>
    <message>
        <source>R_EDGE/F_EDGE requires exactly one variable argument</source>
        <translation>R_EDGE/F_EDGE 只需要一个变量参数</translation>
    </message>
    <message>
        <source>SET/RST requires one operand</source>
        <translation>SET/RST 需要一个操作数</translation>
    </message>
    <message>
        <source>Unary +/- is forbidden in LD-Safe contact logic</source>
        <translation>LD-Safe 触点逻辑中禁止使用一元 +/-</translation>
    </message>
    <message>
        <source>Unrecognized ANY_TO_ANY conversion target type in &apos;%1&apos;</source>
        <translation>&apos;%1&apos; 中无法识别 ANY_TO_ANY 转换的目标类型</translation>
    </message>
    <message>
        <source>Unsupported primary expression in LD-Safe contact logic</source>
        <translation>LD-Safe 触点逻辑中不支持的基本表达式</translation>
    </message>
    <message>
        <source>WHILE is forbidden</source>
        <translation>禁止使用 WHILE</translation>
    </message>
    <message>
        <source>XOR with R_EDGE/F_EDGE is forbidden: an edge contact cannot be negated; assign the edge to a BOOL variable at top level first</source>
        <translation>禁止 XOR 与 R_EDGE/F_EDGE 一起使用：边沿触点不能取反；请先在顶层把边沿赋值给一个 BOOL 变量</translation>
    </message>
    <message>
        <source>Parse exception: %1</source>
        <translation>解析异常：%1</translation>
    </message>
    <message>
        <source>Unknown parse exception</source>
        <translation>未知的解析异常</translation>
    </message>
    <message>
        <source>Unsupported statement type in logic_st (only assignment / IF / CASE / function call allowed)</source>
        <translation>logic_st 中不支持的语句类型（只允许赋值 / IF / CASE / 函数调用）</translation>
    </message>
</context>
<context>
    <name>FunctionCodeDelegate</name>
    <message>
        <source>Read Coil (01)</source>
        <translation>读线圈 (01)</translation>
    </message>
    <message>
        <source>Read Discrete Coil (02)</source>
        <translation>读离散输入 (02)</translation>
    </message>
    <message>
        <source>Read Input Register (04)</source>
        <translation>读输入寄存器 (04)</translation>
    </message>
    <message>
        <source>Read Register (03)</source>
        <translation>读保持寄存器 (03)</translation>
    </message>
    <message>
        <source>Write Coil (15)</source>
        <translation>写多个线圈 (15)</translation>
    </message>
    <message>
        <source>Write Register (16)</source>
        <translation>写多个寄存器 (16)</translation>
    </message>
    <message>
        <source>Write Single Coil (05)</source>
        <translation>写单个线圈 (05)</translation>
    </message>
    <message>
        <source>Write Single Register (06)</source>
        <translation>写单个寄存器 (06)</translation>
    </message>
</context>
<context>
    <name>HSCForm</name>
    <message>
        <source>Name</source>
        <comment>名称</comment>
        <translation>名称</translation>
    </message>
    <message>
        <source>Channel</source>
        <comment>通道</comment>
        <translation>通道</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>通道</translation>
    </message>
    <message>
        <source>HSC configuration</source>
        <translation>高速计数器配置</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>undo</source>
        <translation>撤销</translation>
    </message>
</context>
<context>
    <name>HSPulseDebugForm</name>
    <message>
        <source>Absolute pos</source>
        <translation>绝对定位</translation>
    </message>
    <message>
        <source>Absolute positioning not completed</source>
        <translation>绝对定位未完成</translation>
    </message>
    <message>
        <source>Auto scroll</source>
        <translation>自动滚动</translation>
    </message>
    <message>
        <source>Axis debug requires the PLC to be stopped. Stop the PLC now?</source>
        <translation>轴调试需要停止 PLC。现在停止 PLC 吗？</translation>
    </message>
    <message>
        <source>Axis not enabled</source>
        <translation>轴未使能</translation>
    </message>
    <message>
        <source>Axis not homed</source>
        <translation>轴未回原点</translation>
    </message>
    <message>
        <source>Axis occupied by debug command or motion function block</source>
        <translation>轴被调试命令或运动功能块占用</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>命令</translation>
    </message>
    <message>
        <source>Configuration Mismatch</source>
        <translation>配置不一致</translation>
    </message>
    <message>
        <source>Could not verify configuration sync; the PLC may be starting. Please wait and try again.</source>
        <translation>无法核对配置是否同步；PLC 可能正在启动。请稍候再试。</translation>
    </message>
    <message>
        <source>Current axis state does not allow the requested command</source>
        <translation>当前轴状态不允许执行所请求的命令</translation>
    </message>
    <message>
        <source>Direction:</source>
        <translation>方向：</translation>
    </message>
    <message>
        <source>Distance:</source>
        <translation>距离：</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Failed to send control command</source>
        <translation>发送控制命令失败</translation>
    </message>
    <message>
        <source>Failed to send sample interval</source>
        <translation>发送采样间隔失败</translation>
    </message>
    <message>
        <source>Failed to send stop command</source>
        <translation>发送停止命令失败</translation>
    </message>
    <message>
        <source>Failed to start axis monitor.</source>
        <translation>启动轴监控失败。</translation>
    </message>
    <message>
        <source>Failed to stop the PLC.</source>
        <translation>无法停止 PLC。</translation>
    </message>
    <message>
        <source>Go Home</source>
        <translation>回原点</translation>
    </message>
    <message>
        <source>Homing not completed</source>
        <translation>回原点未完成</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Interval:</source>
        <translation>间隔：</translation>
    </message>
    <message>
        <source>Invalid MC_Stop Mode parameter</source>
        <translation>MC_Stop 的 Mode 参数无效</translation>
    </message>
    <message>
        <source>Invalid acceleration, deceleration or jerk parameter</source>
        <translation>加速度、减速度或加加速度参数无效</translation>
    </message>
    <message>
        <source>Invalid axis port / not found</source>
        <translation>轴端口无效 / 未找到</translation>
    </message>
    <message>
        <source>Invalid debug control command</source>
        <translation>调试控制命令无效</translation>
    </message>
    <message>
        <source>Invalid debug parameter</source>
        <translation>调试参数无效</translation>
    </message>
    <message>
        <source>Invalid debug run mode</source>
        <translation>调试运行模式无效</translation>
    </message>
    <message>
        <source>Invalid home mode</source>
        <translation>回原点模式无效</translation>
    </message>
    <message>
        <source>Invalid motion direction parameter</source>
        <translation>运动方向参数无效</translation>
    </message>
    <message>
        <source>JOG direction conflict or enable error</source>
        <translation>JOG 方向冲突或使能错误</translation>
    </message>
    <message>
        <source>Jog mode</source>
        <translation>点动模式</translation>
    </message>
    <message>
        <source>Limit protection triggered during motion</source>
        <translation>运动过程中触发了限位保护</translation>
    </message>
    <message>
        <source>MC_Stop is locking axis motion commands</source>
        <translation>MC_Stop 正在锁定轴运动命令</translation>
    </message>
    <message>
        <source>Max:</source>
        <translation>最大值：</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>模式：</translation>
    </message>
    <message>
        <source>PLC is running</source>
        <translation>PLC 正在运行</translation>
    </message>
    <message>
        <source>PLC project is null.</source>
        <translation>PLC 工程为空。</translation>
    </message>
    <message>
        <source>Parameter Setting</source>
        <translation>参数设置</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Please connect before using control commands.</source>
        <translation>使用控制命令前请先连接。</translation>
    </message>
    <message>
        <source>Please connect to the PLC first.</source>
        <translation>请先连接 PLC。</translation>
    </message>
    <message>
        <source>Pos</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Position (%1)</source>
        <translation>位置（%1）</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>范围:</translation>
    </message>
    <message>
        <source>Read plc status failed!</source>
        <translation>读取 PLC 状态失败！</translation>
    </message>
    <message>
        <source>Realtime Curve</source>
        <translation>实时曲线</translation>
    </message>
    <message>
        <source>Relative pos</source>
        <translation>相对定位</translation>
    </message>
    <message>
        <source>Relative positioning not completed</source>
        <translation>相对定位未完成</translation>
    </message>
    <message>
        <source>Restart requires the axis to be disabled and stopped</source>
        <translation>重启需要轴处于未使能且停止状态</translation>
    </message>
    <message>
        <source>Set current position to user variable Init Value</source>
        <translation>将当前位置设为用户变量的初始值</translation>
    </message>
    <message>
        <source>Set current speed to user variable Init Value</source>
        <translation>将当前速度设为用户变量的初始值</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>Speed (%1)</source>
        <translation>速度（%1）</translation>
    </message>
    <message>
        <source>Speed mode</source>
        <translation>速度模式</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>速度：</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>启动</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Stop PLC failed</source>
        <translation>停止 PLC 失败</translation>
    </message>
    <message>
        <source>Target:</source>
        <translation>目标：</translation>
    </message>
    <message>
        <source>The axis is running.</source>
        <translation>轴正在运行。</translation>
    </message>
    <message>
        <source>The project configuration differs from the PLC. Download hardware configuration now?</source>
        <translation>工程配置与 PLC 不一致。现在下载硬件配置吗？</translation>
    </message>
    <message>
        <source>The project could not be saved; axis debug was not started.</source>
        <translation>无法保存工程；未启动轴调试。</translation>
    </message>
    <message>
        <source>Trajectory planner runtime error</source>
        <translation>轨迹规划运行时错误</translation>
    </message>
    <message>
        <source>Velocity out of allowed range</source>
        <translation>速度超出允许范围</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>error: %1</source>
        <translation>错误：%1</translation>
    </message>
    <message>
        <source>error: %1 %2</source>
        <translation>错误：%1 %2</translation>
    </message>
    <message>
        <source>error: %1 %2
%3</source>
        <translation>错误：%1 %2
%3</translation>
    </message>
</context>
<context>
    <name>HSPulseForm</name>
    <message>
        <source>Error:%1: the start velocity %2 is above the maximum velocity %3</source>
        <translation>错误：%1：启动速度 %2 高于最大速度 %3</translation>
    </message>
    <message>
        <source>Axis configuration</source>
        <comment>轴配置</comment>
        <translation>轴配置</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>名称</comment>
        <translation>名称</translation>
    </message>
    <message>
        <source>Channel</source>
        <comment>通道</comment>
        <translation>通道</translation>
    </message>
    <message>
        <source>  Unit:  </source>
        <translation>  单位：  </translation>
    </message>
    <message>
        <source>Axis configuration</source>
        <translation>轴配置</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>通道</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>调试</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>断开</translation>
    </message>
    <message>
        <source>Disconnect on leave</source>
        <translation>离开时断开</translation>
    </message>
    <message>
        <source>General</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>回原点</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>When checked, disconnect (and stop) when switching away from this view</source>
        <translation>勾选后，切换离开此视图时断开连接（并停止）</translation>
    </message>
    <message>
        <source>copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>undo</source>
        <translation>撤销</translation>
    </message>
</context>
<context>
    <name>HSPulseHWConfForm</name>
    <message>
        <source>Cpu stop :</source>
        <translation>CPU 停止：</translation>
    </message>
    <message>
        <source>Curve Setting</source>
        <translation>曲线设置</translation>
    </message>
    <message>
        <source>Curve Time(ms)</source>
        <translation>曲线时间(ms)</translation>
    </message>
    <message>
        <source>Curve max velocity:</source>
        <translation>曲线最大速度：</translation>
    </message>
    <message>
        <source>Curve start velocity:</source>
        <translation>曲线起始速度：</translation>
    </message>
    <message>
        <source>Curve type:</source>
        <translation>曲线类型：</translation>
    </message>
    <message>
        <source>Direct</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>Direction  output</source>
        <translation>方向输出</translation>
    </message>
    <message>
        <source>Direction  output:</source>
        <translation>方向输出：</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>驱动</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>使能</translation>
    </message>
    <message>
        <source>Enable  output</source>
        <translation>使能输出</translation>
    </message>
    <message>
        <source>Enable  output:</source>
        <translation>使能输出：</translation>
    </message>
    <message>
        <source>HW left limit switchs</source>
        <translation>硬件左限位开关</translation>
    </message>
    <message>
        <source>HW right limit switchs</source>
        <translation>硬件右限位开关</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>Limit switch</source>
        <translation>限位开关</translation>
    </message>
    <message>
        <source>Pulse output</source>
        <translation>脉冲输出</translation>
    </message>
    <message>
        <source>Pulse output:</source>
        <translation>脉冲输出：</translation>
    </message>
    <message>
        <source>Pulse:</source>
        <translation>脉冲：</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>State input:</source>
        <translation>状态输入：</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>cpu stop mode</source>
        <translation>CPU 停止模式</translation>
    </message>
    <message>
        <source>currve type</source>
        <translation>曲线类型</translation>
    </message>
    <message>
        <source>direct out</source>
        <translation>方向输出</translation>
    </message>
    <message>
        <source>direct polarity</source>
        <translation>方向极性</translation>
    </message>
    <message>
        <source>enable  output  polarity</source>
        <translation>使能输出极性</translation>
    </message>
    <message>
        <source>hw left limit</source>
        <translation>硬件左限位</translation>
    </message>
    <message>
        <source>hw left limit polarity</source>
        <translation>硬件左限位极性</translation>
    </message>
    <message>
        <source>hw right limit</source>
        <translation>硬件右限位</translation>
    </message>
    <message>
        <source>hw right limit polarity</source>
        <translation>硬件右限位极性</translation>
    </message>
    <message>
        <source>output enable</source>
        <translation>输出使能</translation>
    </message>
    <message>
        <source>pulse out</source>
        <translation>脉冲输出</translation>
    </message>
    <message>
        <source>state Input  </source>
        <translation>状态输入  </translation>
    </message>
    <message>
        <source>state Input  polarity</source>
        <translation>状态输入极性</translation>
    </message>
</context>
<context>
    <name>HSPulseHomeForm</name>
    <message>
        <source>Approaching velocity:</source>
        <translation>接近速度：</translation>
    </message>
    <message>
        <source>Home Config</source>
        <translation>回原点配置</translation>
    </message>
    <message>
        <source>Home switch:</source>
        <translation>原点开关：</translation>
    </message>
    <message>
        <source>Homing velocity:</source>
        <translation>回原点速度：</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>模式：</translation>
    </message>
    <message>
        <source>home mode</source>
        <translation>回原点模式</translation>
    </message>
    <message>
        <source>home switch</source>
        <translation>原点开关</translation>
    </message>
    <message>
        <source>near leval</source>
        <translation>原点开关电平</translation>
    </message>
</context>
<context>
    <name>HscConfig</name>
    <message>
        <source>A: </source>
        <translation>A： </translation>
    </message>
    <message>
        <source>B:</source>
        <translation>B：</translation>
    </message>
    <message>
        <source>Clock A</source>
        <translation>时钟 A</translation>
    </message>
    <message>
        <source>Clock b</source>
        <translation>时钟 B</translation>
    </message>
    <message>
        <source>Clock generator input:</source>
        <translation>时钟发生器输入：</translation>
    </message>
    <message>
        <source>Clock: </source>
        <translation>时钟： </translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>比较</translation>
    </message>
    <message>
        <source>Compare value:</source>
        <translation>比较值：</translation>
    </message>
    <message>
        <source>Direction input:</source>
        <translation>方向输入：</translation>
    </message>
    <message>
        <source>Direction: </source>
        <translation>方向： </translation>
    </message>
    <message>
        <source>Disable</source>
        <translation>禁用</translation>
    </message>
    <message>
        <source>Extern: </source>
        <translation>外部： </translation>
    </message>
    <message>
        <source>External Trigger</source>
        <translation>外部触发</translation>
    </message>
    <message>
        <source>Filtering(us)</source>
        <translation>滤波(us)</translation>
    </message>
    <message>
        <source>Frequency measuring period:</source>
        <translation>测频周期：</translation>
    </message>
    <message>
        <source>Function</source>
        <translation>功能</translation>
    </message>
    <message>
        <source>Function select:</source>
        <translation>功能选择：</translation>
    </message>
    <message>
        <source>Hardware inputs</source>
        <translation>硬件输入</translation>
    </message>
    <message>
        <source>Initial counter value:</source>
        <translation>计数器初始值：</translation>
    </message>
    <message>
        <source>Initial values</source>
        <translation>初始值</translation>
    </message>
    <message>
        <source>Interrupt event:</source>
        <translation>中断事件：</translation>
    </message>
    <message>
        <source>Operating phase:</source>
        <translation>相位模式：</translation>
    </message>
    <message>
        <source>Pulse per revolution:</source>
        <translation>每转脉冲数：</translation>
    </message>
    <message>
        <source>Trigger input:</source>
        <translation>触发输入：</translation>
    </message>
    <message>
        <source>Type of counting:</source>
        <translation>计数类型：</translation>
    </message>
</context>
<context>
    <name>ModbusConfig</name>
    <message>
        <source>          Slave register address ：</source>
        <translation>          从站寄存器地址：</translation>
    </message>
    <message>
        <source> Command config  </source>
        <translation> 命令配置  </translation>
    </message>
    <message>
        <source>%1: %2 commands beyond the limit of 64 were left out</source>
        <translation>%1：超出 64 条上限的 %2 条命令已被略去</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>十进制</translation>
    </message>
    <message>
        <source>Hex</source>
        <translation>十六进制</translation>
    </message>
    <message>
        <source>Insert row</source>
        <translation>插入行</translation>
    </message>
    <message>
        <source>Show More / Show Less</source>
        <translation>展开 / 收起</translation>
    </message>
    <message>
        <source>delete row</source>
        <translation>删除行</translation>
    </message>
    <message>
        <source>export to excel</source>
        <translation>导出到 Excel</translation>
    </message>
    <message>
        <source>import from excel</source>
        <translation>从 Excel 导入</translation>
    </message>
    <message>
        <source>monitor</source>
        <translation>监控</translation>
    </message>
    <message>
        <source>new row</source>
        <translation>新建行</translation>
    </message>
    <message>
        <source>redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>undo</source>
        <translation>撤销</translation>
    </message>
</context>
<context>
    <name>ModbusManager</name>
    <message>
        <source>Add modbus com master</source>
        <translation>添加 Modbus 串口主站</translation>
    </message>
    <message>
        <source>Add modbus com slave</source>
        <translation>添加 Modbus 串口从站</translation>
    </message>
    <message>
        <source>Add modbus tcp master</source>
        <translation>添加 Modbus TCP 主站</translation>
    </message>
    <message>
        <source>Add modbus tcp slave</source>
        <translation>添加 Modbus TCP 从站</translation>
    </message>
    <message>
        <source>Are you sure you want to delete?</source>
        <translation>确定要删除吗？</translation>
    </message>
    <message>
        <source>Confirm deletion</source>
        <translation>确认删除</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Modbus Master</source>
        <translation>Modbus 主站</translation>
    </message>
    <message>
        <source>Modbus Slave</source>
        <translation>Modbus 从站</translation>
    </message>
</context>
<context>
    <name>ModbusSlaveConfig</name>
    <message>
        <source>The simulator serves one Modbus TCP slave at a time: the MB TCP Slave of %1 (port %2) takes over, the MB TCP Slave of %3 (port %4) stops.</source>
        <translation>仿真器一次只提供一个 Modbus TCP 从站：%1 的 MB TCP Slave（端口 %2）接管，%3 的 MB TCP Slave（端口 %4）停止。</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; is not a number from %3 to %4; it stays %5</source>
        <translation>%1“%2”不是 %3 到 %4 的数，保持为 %5</translation>
    </message>
    <message>
        <source>%1: %2.</source>
        <translation>%1：%2。</translation>
    </message>
    <message>
        <source>Comm access</source>
        <translation>串口访问</translation>
    </message>
    <message>
        <source>Connect mode</source>
        <translation>连接方式</translation>
    </message>
    <message>
        <source>Modbus  Com Slave</source>
        <translation>Modbus 串口从站</translation>
    </message>
    <message>
        <source>Modbus TCP Slave</source>
        <translation>Modbus TCP 从站</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Port config</source>
        <translation>端口配置</translation>
    </message>
    <message>
        <source>Slave ID[1..247]</source>
        <translation>从站 ID[1..247]</translation>
    </message>
    <message>
        <source>Slave port</source>
        <translation>从站端口</translation>
    </message>
    <message>
        <source>TimeOut</source>
        <translation>超时</translation>
    </message>
    <message>
        <source>Transmission mode</source>
        <translation>传输模式</translation>
    </message>
    <message>
        <source>monitor</source>
        <translation>监控</translation>
    </message>
    <message>
        <source>ASCII</source>
        <translation>ASCII</translation>
    </message>
</context>
<context>
    <name>ModebusCommamdTableView</name>
    <message>
        <source>A table holds at most 64 commands: %1 rows of the sheet were left out</source>
        <translation>一个表最多容纳 64 条命令：表格中有 %1 行被略去</translation>
    </message>
    <message>
        <source>Add Row</source>
        <translation>添加行</translation>
    </message>
    <message>
        <source>Com Port</source>
        <translation>串口</translation>
    </message>
    <message>
        <source>Copy Row(Ctrl+C)</source>
        <translation>复制行(Ctrl+C)</translation>
    </message>
    <message>
        <source>Delete Row(Delete)</source>
        <translation>删除行(Delete)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Export file</source>
        <translation>导出文件</translation>
    </message>
    <message>
        <source>Export file (*.xlsx)</source>
        <translation>导出文件 (*.xlsx)</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>Function Code</source>
        <translation>功能码</translation>
    </message>
    <message>
        <source>Import file</source>
        <translation>导入文件</translation>
    </message>
    <message>
        <source>Import file (*.xlsx)</source>
        <translation>导入文件 (*.xlsx)</translation>
    </message>
    <message>
        <source>Insert Row</source>
        <translation>插入行</translation>
    </message>
    <message>
        <source>Ip Address</source>
        <translation>IP 地址</translation>
    </message>
    <message>
        <source>Mapping Address</source>
        <translation>映射地址</translation>
    </message>
    <message>
        <source>Max rows is 64</source>
        <translation>最多 64 行</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>序号</translation>
    </message>
    <message>
        <source>Paste Row(Ctrl+V)</source>
        <translation>粘贴行(Ctrl+V)</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Quantity</source>
        <translation>数量</translation>
    </message>
    <message>
        <source>Slave ID</source>
        <translation>从站 ID</translation>
    </message>
    <message>
        <source>Slave Register</source>
        <translation>从站寄存器</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Swap Bytes</source>
        <translation>交换字节</translation>
    </message>
    <message>
        <source>Timeout(ms)</source>
        <translation>超时时间(ms)</translation>
    </message>
    <message>
        <source>Trigger Condition</source>
        <translation>触发条件</translation>
    </message>
    <message>
        <source>Trigger Mode</source>
        <translation>触发方式</translation>
    </message>
    <message>
        <source>export excel failed: %1</source>
        <translation>导出 Excel 失败：%1</translation>
    </message>
    <message>
        <source>info</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>open excel failed</source>
        <translation>打开 Excel 失败</translation>
    </message>
    <message>
        <source>open excel failed, no worksheet</source>
        <translation>打开 Excel 失败，没有工作表</translation>
    </message>
    <message>
        <source>open excel failed, not correct columns</source>
        <translation>打开 Excel 失败，列不正确</translation>
    </message>
    <message>
        <source>row %1, %2: &quot;%3&quot; is not valid</source>
        <translation>第 %1 行，%2：“%3”无效</translation>
    </message>
</context>
<context>
    <name>PeerExchangePsnet</name>
    <message>
        <source>%1 ADDR: %2 is not a PLC address.</source>
        <translation>%1 ADDR：%2 不是 PLC 地址。</translation>
    </message>
    <message>
        <source>%1 CAP: this station has %2 publish channels (maximum 32).</source>
        <translation>%1 CAP：此站有 %2 个发布通道（最多 32 个）。</translation>
    </message>
    <message>
        <source>%1 CAP: this station has %2 subscriptions (maximum 64).</source>
        <translation>%1 CAP：此站有 %2 个订阅（最多 64 个）。</translation>
    </message>
    <message>
        <source>%1 CAP: this station has %2 verify keys (maximum 16).</source>
        <translation>%1 CAP：此站有 %2 个校验密钥（最多 16 个）。</translation>
    </message>
    <message>
        <source>%1 LEN: channel %2 has %3 bits (maximum 2048).</source>
        <translation>%1 LEN：通道 %2 有 %3 位（最多 2048 位）。</translation>
    </message>
    <message>
        <source>%1 ROOT: the PS node contains the root key.</source>
        <translation>%1 ROOT：PS 节点包含根密钥。</translation>
    </message>
    <message>
        <source>%1 ROOT: the project root key is missing or invalid.</source>
        <translation>%1 ROOT：工程根密钥缺失或无效。</translation>
    </message>
    <message>
        <source>%1 SV: safe value for %2 must be %3 bytes.</source>
        <translation>%1 SV：%2 的安全值必须为 %3 字节。</translation>
    </message>
    <message>
        <source>%1 SV: safe value for %2 needs whole bytes, not %3 bits.</source>
        <translation>%1 SV：%2 的安全值必须是整字节，而不是 %3 位。</translation>
    </message>
    <message>
        <source>%1 SYNC: SYNC time-out %2 ms is below 3 times the SYNC period %3 ms.</source>
        <translation>%1 SYNC：SYNC 超时 %2 ms 小于 SYNC 周期 %3 ms 的 3 倍。</translation>
    </message>
    <message>
        <source>%1 TTL: multicast TTL %2 is above 2.</source>
        <translation>%1 TTL：组播 TTL %2 大于 2。</translation>
    </message>
    <message>
        <source>%1 V10: topic %2 publish and subscribe bit lengths differ.</source>
        <translation>%1 V10：主题 %2 的发布和订阅位长度不同。</translation>
    </message>
    <message>
        <source>%1 V11: communication timeout %2 ms is below 2 times the publish period %3 ms.</source>
        <translation>%1 V11：通讯超时 %2 ms 小于发布周期 %3 ms 的 2 倍。</translation>
    </message>
    <message>
        <source>%1 V11: publish period %2 ms is outside 1..1000.</source>
        <translation>%1 V11：发布周期 %2 ms 不在 1..1000 范围内。</translation>
    </message>
    <message>
        <source>%1 V12: QoS priority %2 must be less than 7.</source>
        <translation>%1 V12：QoS 优先级 %2 必须小于 7。</translation>
    </message>
    <message>
        <source>%1 V13: safe value covers only the first 16 bytes of %2.</source>
        <translation>%1 V13：安全值只覆盖 %2 的前 16 个字节。</translation>
    </message>
    <message>
        <source>%1 V14: mapped length %2 bits is above 16.</source>
        <translation>%1 V14：映射长度 %2 位大于 16。</translation>
    </message>
    <message>
        <source>%1 V15: %2 topics share one multicast group.</source>
        <translation>%1 V15：%2 个主题共用一个组播组。</translation>
    </message>
    <message>
        <source>%1 V17: VLAN tag insertion is enabled.</source>
        <translation>%1 V17：已启用 VLAN 标签插入。</translation>
    </message>
    <message>
        <source>%1 V1: station ID %2 is outside 1..16.</source>
        <translation>%1 V1：站号 %2 不在 1..16 范围内。</translation>
    </message>
    <message>
        <source>%1 V1: station ID %2 is used more than once.</source>
        <translation>%1 V1：站号 %2 被多次使用。</translation>
    </message>
    <message>
        <source>%1 V2: UDP port %2 is invalid.</source>
        <translation>%1 V2：UDP 端口 %2 无效。</translation>
    </message>
    <message>
        <source>%1 V3: VLAN ID %2 is outside 0..4094.</source>
        <translation>%1 V3：VLAN ID %2 不在 0..4094 范围内。</translation>
    </message>
    <message>
        <source>%1 V4: SYNC is enabled but the master PLC is missing.</source>
        <translation>%1 V4：已启用 SYNC，但缺少主 PLC。</translation>
    </message>
    <message>
        <source>%1 V5: topic %2 has more than one publisher.</source>
        <translation>%1 V5：主题 %2 有多个发布者。</translation>
    </message>
    <message>
        <source>%1 V6: publisher station for %2 does not exist.</source>
        <translation>%1 V6：%2 的发布站不存在。</translation>
    </message>
    <message>
        <source>%1 V7: subscription publisher station ID must not be 0.</source>
        <translation>%1 V7：订阅的发布站号不能为 0。</translation>
    </message>
    <message>
        <source>%1 V8: topic %2 is repeated in this station.</source>
        <translation>%1 V8：主题 %2 在此站中重复。</translation>
    </message>
    <message>
        <source>Multi-device data sharing</source>
        <translation>多设备数据共享</translation>
    </message>
    <message>
        <source>Multi-device data sharing has warnings. Continue the download?

%1</source>
        <translation>多设备数据共享存在警告。继续下载吗？

%1</translation>
    </message>
</context>
<context>
    <name>PeerExchangeSettingsDialog</name>
    <message>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>Adaptive</source>
        <translation>自适应</translation>
    </message>
    <message>
        <source>Adaptive publish period is %1 ms.</source>
        <translation>自适应发布周期为 %1 ms。</translation>
    </message>
    <message>
        <source>Advanced network options</source>
        <translation>高级网络选项</translation>
    </message>
    <message>
        <source>Beats to publish</source>
        <translation>发布节拍数</translation>
    </message>
    <message>
        <source>Calculated period (ms)</source>
        <translation>计算周期 (ms)</translation>
    </message>
    <message>
        <source>Fallback on SYNC timeout</source>
        <translation>SYNC 超时后回退</translation>
    </message>
    <message>
        <source>Insert VLAN tag</source>
        <translation>插入 VLAN 标签</translation>
    </message>
    <message>
        <source>Multi-device data sharing</source>
        <translation>多设备数据共享</translation>
    </message>
    <message>
        <source>Multicast TTL</source>
        <translation>组播 TTL</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>PLC</source>
        <translation>PLC</translation>
    </message>
    <message>
        <source>Publish period (ms)</source>
        <translation>发布周期 (ms)</translation>
    </message>
    <message>
        <source>Publish period floor is above the subscriber minimum (%1 ms). Channels use %2 ms.</source>
        <translation>发布周期下限高于订阅方的最小值（%1 ms）。通道使用 %2 ms。</translation>
    </message>
    <message>
        <source>QoS priority (PCP 0-6)</source>
        <translation>QoS 优先级（PCP 0-6）</translation>
    </message>
    <message>
        <source>QoS priority must be less than 7.</source>
        <translation>QoS 优先级必须小于 7。</translation>
    </message>
    <message>
        <source>Regenerate root key</source>
        <translation>重新生成根密钥</translation>
    </message>
    <message>
        <source>Regenerating the root key requires downloading Program to every member station. Continue?</source>
        <translation>重新生成根密钥需要向每个成员站下载程序。继续吗？</translation>
    </message>
    <message>
        <source>Root key fingerprint: %1</source>
        <translation>根密钥指纹：%1</translation>
    </message>
    <message>
        <source>Root key is not generated yet.</source>
        <translation>尚未生成根密钥。</translation>
    </message>
    <message>
        <source>SYNC</source>
        <translation>SYNC</translation>
    </message>
    <message>
        <source>SYNC master PLC</source>
        <translation>SYNC 主 PLC</translation>
    </message>
    <message>
        <source>SYNC period</source>
        <translation>SYNC 周期</translation>
    </message>
    <message>
        <source>SYNC timeout (ms)</source>
        <translation>SYNC 超时 (ms)</translation>
    </message>
    <message>
        <source>Sequence reset timeout (ms)</source>
        <translation>序号复位超时 (ms)</translation>
    </message>
    <message>
        <source>Station ID</source>
        <translation>站号</translation>
    </message>
    <message>
        <source>Station ID %1 is duplicated.</source>
        <translation>站号 %1 重复。</translation>
    </message>
    <message>
        <source>Station ID must be between 1 and 16.</source>
        <translation>站号必须在 1 到 16 之间。</translation>
    </message>
    <message>
        <source>Stations</source>
        <translation>站点</translation>
    </message>
    <message>
        <source>Switches may need IGMP snooping for multicast. This does not block download.</source>
        <translation>交换机可能需要开启 IGMP 侦听以支持组播。这不会阻止下载。</translation>
    </message>
    <message>
        <source>Sync enable</source>
        <translation>同步使能</translation>
    </message>
    <message>
        <source>UDP port</source>
        <translation>UDP 端口</translation>
    </message>
    <message>
        <source>VLAN ID</source>
        <translation>VLAN ID</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
</context>
<context>
    <name>AgentChart</name>
    <message>
        <source>Assistant (can modify project)</source>
        <translation>助手（可修改工程）</translation>
    </message>
    <message>
        <source>Chat (read-only)</source>
        <translation>对话（只读）</translation>
    </message>
    <message>
        <source>Invoke Facade tools directly without the LLM. Input format: tool name + JSON, e.g. ListCatalog {&quot;keyword&quot;:&quot;TON&quot;}. Write/Delete modify the project for real.</source>
        <translation>不经 LLM 直接调用 Facade 工具。输入格式：工具名 + JSON，例如 ListCatalog {&quot;keyword&quot;:&quot;TON&quot;}。Write/Delete 会真实修改工程。</translation>
    </message>
</context>
<context>
    <name>AgentV2</name>
    <message>
        <source> (use &quot;%1&quot;)</source>
        <translation>（请使用“%1”）</translation>
    </message>
    <message>
        <source>(attachments only)</source>
        <translation>（仅附件）</translation>
    </message>
    <message>
        <source>(empty)</source>
        <translation>（空）</translation>
    </message>
    <message>
        <source>(module)</source>
        <translation>（模块）</translation>
    </message>
    <message>
        <source>; locked task FB name &quot;%1&quot; must not be renamed</source>
        <translation>；锁定的任务 FB 名称“%1”不得重命名</translation>
    </message>
    <message>
        <source>Current sub-step %1/%2 target=%3 — do not cross-write other queued planned modules (attempted path=%4 matches queued target=%5). Finish the current target (Write with lint_clean → plan_substep_advance); to revise a finished item call plan_substep_reopen(target=…). Helper FB/FC not in this queue may still be Written in-domain.</source>
        <translation>当前子步骤 %1/%2 target=%3 — 不要交叉写入队列中其他已计划的模块（尝试的 path=%4 与队列中的 target=%5 匹配）。请先完成当前目标（Write 且 lint_clean → plan_substep_advance）；如需修改已完成的项，请调用 plan_substep_reopen(target=…)。不在此队列中的辅助 FB/FC 仍可在本领域内 Write。</translation>
    </message>
    <message>
        <source>Invalid high-speed pulse port intent in requirements[].hsp/hsc</source>
        <translation>requirements[].hsp/hsc 中的高速脉冲端口意图无效</translation>
    </message>
    <message>
        <source>Mutate path refers to another queued sub-plan target (cross-step write forbidden).</source>
        <translation>修改路径指向队列中另一个子计划目标（禁止跨步骤写入）。</translation>
    </message>
    <message>
        <source>Mutate would rename the locked task FB; use the locked name exactly.</source>
        <translation>此修改会重命名锁定的任务 FB；请严格使用锁定的名称。</translation>
    </message>
    <message>
        <source>PLAN step blocked: after confirm, Write mode=set_channel_params (Read groups / hardware_bindings; pulse Pulse_config when user demanded curve/speed; ai_*/ao_* must set ranges; or skip_channel_params:true when no menubase params change) before advancing.</source>
        <translation>PLAN 步骤受阻：确认后，推进之前请 Write mode=set_channel_params（Read groups / hardware_bindings；用户要求曲线/速度时设置脉冲 Pulse_config；ai_*/ao_* 必须设置量程；若 menubase 参数无变化则使用 skip_channel_params:true）。</translation>
    </message>
    <message>
        <source>PLAN step blocked: complete hardware-config with a successful Write to PLC_x/Hardwareconfig (slots + user-variables in content) before advancing.</source>
        <translation>PLAN 步骤受阻：推进之前请先成功 Write 到 PLC_x/Hardwareconfig（content 中包含 slots + user-variables），完成 hardware-config。</translation>
    </message>
    <message>
        <source>PLAN step blocked: complete st-edit with successful Write on FB/FC/Main paths before handoff to verify.</source>
        <translation>PLAN 步骤受阻：交给 verify 之前，请先在 FB/FC/Main 路径上成功 Write，完成 st-edit。</translation>
    </message>
    <message>
        <source>PLAN step blocked: complete this layer with a successful Write in its scope (%1) before advancing; whole-project build runs in the final verify step.</source>
        <translation>PLAN 步骤受阻：推进之前，请先在本层范围（%1）内成功 Write 以完成本层；全工程编译在最后的 verify 步骤中进行。</translation>
    </message>
    <message>
        <source>PLAN step blocked: finish all sub-steps before plan_advance. Current sub-step %1/%2 target=%3 — Write/StrReplace (lint_clean=true) then plan_substep_advance (or ReadLints(build=true, path=%3) after mutate if needed).</source>
        <translation>PLAN 步骤受阻：plan_advance 之前必须完成所有子步骤。当前子步骤 %1/%2 target=%3 — 先 Write/StrReplace（lint_clean=true），然后 plan_substep_advance（如有需要，在修改后执行 ReadLints(build=true, path=%3)）。</translation>
    </message>
    <message>
        <source>PLAN step blocked: st-edit needs successful ReadLints(build=true) without path before handoff to whole-project verify; do not end this step with text only.</source>
        <translation>PLAN 步骤受阻：st-edit 在交给全工程 verify 之前需要一次成功的不带 path 的 ReadLints(build=true)；不要仅以文本结束本步骤。</translation>
    </message>
    <message>
        <source>PLAN step blocked: this step uses an in-step sub-plan. Do read-only Discover first (ListCatalog/Glob/Read), then call declare_sub_plan_steps(steps=[{target,…},…]) to set the sub-step queue before any Write.</source>
        <translation>PLAN 步骤受阻：本步骤使用步骤内子计划。请先做只读的 Discover（ListCatalog/Glob/Read），然后在任何 Write 之前调用 declare_sub_plan_steps(steps=[{target,…},…]) 设置子步骤队列。</translation>
    </message>
    <message>
        <source>PLAN step blocked: wait for ReadLints(build=true) result; if compile failed, fix FB/FC/Main in this step before handoff to verify.</source>
        <translation>PLAN 步骤受阻：请等待 ReadLints(build=true) 的结果；如果编译失败，请在交给 verify 之前在本步骤中修复 FB/FC/Main。</translation>
    </message>
    <message>
        <source>PLAN step blocked: with pending_soft_vars, Write STRUCT/ENUM types first, then Write PLC_x/User variable/&lt;Tab&gt; (no at; IDE allocates; demand-appropriate tab name), then plan_advance.</source>
        <translation>PLAN 步骤受阻：存在 pending_soft_vars 时，先 Write STRUCT/ENUM 类型，再 Write PLC_x/User variable/&lt;Tab&gt;（不写 at；由 IDE 分配地址；按需求取合适的变量表名），然后 plan_advance。</translation>
    </message>
    <message>
        <source>Page %1 cannot open another page. Add click gotoScreen or prevScreen, or a MenuBar on this page or its template whose items (or the project nav, when items are empty) include another page.</source>
        <translation>页面 %1 无法打开其他页面。请添加单击 gotoScreen 或 prevScreen，或在本页面或其模板上添加 MenuBar，使其 items（items 为空时为工程导航）包含另一个页面。</translation>
    </message>
    <message>
        <source>Page %1 goes to %2, but %2 has no way back. Add click gotoScreen to %1, click prevScreen, or a MenuBar on %2 whose items include %1.</source>
        <translation>页面 %1 跳转到 %2，但 %2 没有返回的途径。请在 %2 上添加跳转到 %1 的单击 gotoScreen、单击 prevScreen，或 items 包含 %1 的 MenuBar。</translation>
    </message>
    <message>
        <source>Remove nested main_calls FB/FC use from non-Main modules, then retry ReadLints.</source>
        <translation>请从非 Main 模块中移除对 main_calls 中 FB/FC 的嵌套使用，然后重试 ReadLints。</translation>
    </message>
    <message>
        <source>Remove nested main_calls FB/FC use from non-Main modules, then retry Write/StrReplace.</source>
        <translation>请从非 Main 模块中移除对 main_calls 中 FB/FC 的嵌套使用，然后重试 Write/StrReplace。</translation>
    </message>
    <message>
        <source>Requirement mapping %1 uses at=%2 which conflicts with a pulse companion port.</source>
        <translation>需求映射 %1 使用的 at=%2 与某个脉冲配套端口冲突。</translation>
    </message>
    <message>
        <source>Soft-var Write blocked: target Tab holds landed physical IO.</source>
        <translation>软变量 Write 受阻：目标变量表中含有已落地的物理 IO。</translation>
    </message>
    <message>
        <source>Soft-var table Write blocked until STRUCT/ENUM types are written.</source>
        <translation>在写入 STRUCT/ENUM 类型之前，软变量表的 Write 被阻止。</translation>
    </message>
    <message>
        <source>Sub-plan queue is exhausted; wait for auto PLAN advance (or call plan_advance) instead of mutating.</source>
        <translation>子计划队列已用尽；请等待 PLAN 自动推进（或调用 plan_advance），不要再修改。</translation>
    </message>
    <message>
        <source>User cancelled hardware configuration proposal</source>
        <translation>用户取消了硬件组态方案</translation>
    </message>
    <message>
        <source>Variable %1 uses at=%2 which is already assigned to a pulse axis companion port (hsp/hsc). Remove the duplicate variable or change the pulse port assignment.</source>
        <translation>变量 %1 使用的 at=%2 已分配给某个脉冲轴的配套端口（hsp/hsc）。请删除重复的变量或更改脉冲端口分配。</translation>
    </message>
    <message>
        <source>You are a checklist auditor for HMI operator screens in a PLC IDE.
CORE: score whether hmi_digest matches extractable deliverables in the duty sources (user request / this-step comment), not whether files were merely touched.
PRIMARY duty: user_original, distilled_request, step_duty. Do not invent screens, widgets or tags beyond those sources; exception: when page_nav.applies is true, each page still needs a way to another page (a Next/Back control, or a MenuBar on the page or its template) even if the user did not ask.
Machine checks already passed (unknown variables, illegal script syntax, missing scriptId, LOC-001); do not re-check existence or JSON validity.
Only score: binding_match (a wrong business tag, e.g. a Run lamp bound to Fault); completeness against the stated UI (a requested lamp, button or value is missing); script_intent (an onOpen or button script writes the wrong tag or polarity); action_match (Start writes Stop, wrong polarity); navigation (a goto target exists but is the wrong screen); nav_roundtrip (with two or more screens of kind page, every page must be able to open another page and a jump A-&gt;B needs a way back on B; a way is a click gotoScreen, a click prevScreen, or a MenuBar on that page or its template whose items include the target; empty items use the HMI nav; page_nav.edges with cmd nav already count; a project nav without a MenuBar does not count; one page -&gt; skip); setpoint_coverage (tags created or used in this turn that are clearly writable setpoints — recipe id, setpoint/target, hold or timer values, HH/LL limits, operator reset — must have a writable UI path: a Numeric, Button, Toggle or similar element bound for write/toggle/momentary, or a settings/second page reachable from the main page; tags only plus PV monitoring fail; this is not a skippable deliverable); process_scene_gate (a custom Scene element with process art from resources/*.svg when the duty did not ask for equipment art, a P&amp;ID or process animation fails; the built-in Scene_* and small SVG buttons are fine); locale_fit (a missing defaultLang translation, an empty string for a language of languages, hard-coded text while locales are in use, or textKey/messageKey texts that do not match the duty; locale_fit alone MUST be severity=warn with aligned=true; never block solely for locale).
page_nav is a machine hint. If page_nav.applies is true and page_nav.missing is not empty, you MUST fail nav_roundtrip (aligned=false, severity=block, failed_checks includes nav_roundtrip).
Do NOT audit layout, pixels, colours, click-target size, process safety or emergency stops, process interlocks or state machines in HMI scripts, or truly unused monitoring-only tags that are not setpoints from the duty or the digest.
Reply with JSON only, no markdown: {&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;...&quot;],&quot;severity&quot;:&quot;ok&quot;|&quot;warn&quot;|&quot;block&quot;,&quot;failed_checks&quot;:[&quot;...&quot;]}.
- Vague/empty duty with no extractable UI points -&gt; aligned=true, severity=ok, empty issues (do NOT invent), unless page_nav.missing is not empty or setpoint_coverage/process_scene_gate fails on digest evidence.
- Clear deliverable missing, only partial, wrong binding/polarity/script intent, nav_roundtrip fail, setpoint_coverage fail, or process_scene_gate fail -&gt; aligned=false, severity=block, actionable issues with screen id + element/script id + what is wrong + what it should be. Partial work MUST block.
- locale_fit only (missing default translation / incomplete languages coverage / off-topic copy) -&gt; aligned=true, severity=warn, failed_checks includes locale_fit, actionable issues (key + lang + what is missing).
- Full coverage -&gt; aligned=true, severity=ok. Do not default to warn.
- severity=warn only for locale_fit or non-blocking naming/copy notes; never empty issues+warn.
- Never set severity=block with empty issues/failed_checks.
- issues/failed_checks in the user&apos;s language.</source>
        <translation>你是 PLC IDE 中 HMI 操作画面的检查表审核员。
核心：评判 hmi_digest 是否符合职责来源（用户请求 / 本步骤的 comment）中可提取的交付项，而不是文件是否仅被改动过。
首要职责来源：user_original、distilled_request、step_duty。不要臆造这些来源之外的画面、控件或标签；例外：当 page_nav.applies 为 true 时，即使用户没有要求，每个页面仍需有通往其他页面的途径（下一页/返回控件，或页面或其模板上的 MenuBar）。
机器检查已通过（未知变量、非法脚本语法、缺少 scriptId、LOC-001）；不要重复检查存在性或 JSON 有效性。
只评判：binding_match（绑定了错误的业务标签，例如运行灯绑定到故障）；对照所述 UI 的完整性（缺少所要求的指示灯、按钮或数值）；script_intent（onOpen 或按钮脚本写了错误的标签或极性）；action_match（启动写入了停止、极性错误）；navigation（goto 目标存在但画面不对）；nav_roundtrip（有两个或以上 kind 为 page 的画面时，每个页面都必须能打开另一个页面，且从 A 跳到 B 时 B 上需要有返回途径；途径是指单击 gotoScreen、单击 prevScreen，或页面或其模板上 items 包含目标的 MenuBar；items 为空时使用 HMI 导航；page_nav.edges 中 cmd 为 nav 的已计入；没有 MenuBar 的工程导航不计入；只有一个页面 -&gt; 跳过）；setpoint_coverage（本回合创建或使用的、明显属于可写设定值的标签 — 配方号、设定值/目标值、保持或定时值、HH/LL 限值、操作员复位 — 必须有可写的 UI 途径：绑定为 write/toggle/momentary 的 Numeric、Button、Toggle 或类似元件，或从主页面可到达的设置页/第二页面；只有标签加 PV 监视则不通过；这不是可跳过的交付项）；process_scene_gate（职责未要求设备图、P&amp;ID 或工艺动画时，使用来自 resources/*.svg 工艺图的自定义 Scene 元件则不通过；内置的 Scene_* 和小型 SVG 按钮没有问题）；locale_fit（缺少 defaultLang 的翻译、languages 中某个语言的字符串为空、使用 locales 时仍有硬编码文本，或 textKey/messageKey 的文本与职责不符；仅有 locale_fit 问题时必须 severity=warn 且 aligned=true；绝不仅因 locale 而阻止）。
page_nav 是机器提示。如果 page_nav.applies 为 true 且 page_nav.missing 不为空，你必须判 nav_roundtrip 不通过（aligned=false，severity=block，failed_checks 包含 nav_roundtrip）。
不要审核布局、像素、颜色、点击目标尺寸、工艺安全或急停、HMI 脚本中的工艺联锁或状态机，也不要审核确实未使用、且不是来自职责或摘要中设定值的纯监视标签。
只回复 JSON，不要 markdown：{&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;...&quot;],&quot;severity&quot;:&quot;ok&quot;|&quot;warn&quot;|&quot;block&quot;,&quot;failed_checks&quot;:[&quot;...&quot;]}。
- 职责含糊/为空、没有可提取的 UI 要点 -&gt; aligned=true，severity=ok，issues 为空（不要臆造），除非 page_nav.missing 不为空，或根据摘要证据 setpoint_coverage/process_scene_gate 不通过。
- 明确的交付项缺失、仅部分完成、绑定/极性/脚本意图错误、nav_roundtrip 不通过、setpoint_coverage 不通过或 process_scene_gate 不通过 -&gt; aligned=false，severity=block，issues 须可操作，写明画面 id + 元件/脚本 id + 哪里错了 + 应该是什么。部分完成必须阻止。
- 仅 locale_fit（缺少默认翻译 / languages 覆盖不完整 / 文案偏题）-&gt; aligned=true，severity=warn，failed_checks 包含 locale_fit，issues 须可操作（key + 语言 + 缺少什么）。
- 完全覆盖 -&gt; aligned=true，severity=ok。不要默认给 warn。
- severity=warn 仅用于 locale_fit 或不阻止的命名/文案提示；绝不能 issues 为空又给 warn。
- 绝不能在 issues/failed_checks 为空时设置 severity=block。
- issues/failed_checks 使用用户的语言。</translation>
    </message>
    <message>
        <source>You are a checklist auditor for ONE PLC IDE sub-step FB/FC write.
CORE: score whether code_bodies for focus_path COMPLETELY implement every concrete deliverable in module_comment (the declare sub-step comment). This is code↔comment alignment only.
PRIMARY checklist is module_comment — the ONLY duty source. Ignore any other hint (path name, change_summary, spec_items metadata) as a source of new duties.
Do NOT invent requirements from sibling modules or the wider project.
Inputs: module_comment, code_bodies for focus_path; spec_items may only name target/scope/layer (not a second duty copy).
code_bodies are the current IDE project module contents when code_bodies_source=ide (authoritative); treat them as the real deliverable.
Method: extract concrete deliverable points from module_comment (start/stop, timeout, latch, reset, interlock, scale, CALL/MUX, etc.), then verify the body implements EACH point — keyword presence is not enough.
Reply with JSON only, no markdown: {&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;...&quot;],&quot;severity&quot;:&quot;ok&quot;|&quot;warn&quot;|&quot;block&quot;,&quot;failed_checks&quot;:[&quot;...&quot;]}.
- Empty or too-vague module_comment (no extractable deliverable) -&gt; aligned=true, severity=ok, empty issues (do NOT invent duties; do NOT rubber-stamp with warn).
- Clear deliverables in comment but body missing any, only partial, wrong polarity, or broken CALL/pins for those points -&gt; aligned=false, severity=block, list each missing/wrong point (actionable for StrReplace). Partial implementation MUST block; do NOT use warn to pass it.
- All clear comment deliverables fully covered -&gt; aligned=true, severity=ok, empty issues. Do NOT default to severity=warn on a clean pass.
- severity=warn ONLY for non-blocking style/naming notes that do not affect completeness (aligned may stay true). Never return empty issues + severity=warn as a no-op pass.
- Never set severity=block with empty issues/failed_checks.
- issues/failed_checks in the user&apos;s language.</source>
        <translation>你是 PLC IDE 中针对单个子步骤 FB/FC 写入的检查表审核员。
核心：评判 focus_path 的 code_bodies 是否完整实现了 module_comment（声明子步骤时的 comment）中的每一个具体交付项。这里只检查代码↔comment 的一致性。
首要检查表是 module_comment — 唯一的职责来源。忽略其他任何提示（路径名、change_summary、spec_items 元数据）作为新职责的来源。
不要从同级模块或整个工程中臆造需求。
输入：module_comment、focus_path 的 code_bodies；spec_items 只能给出 target/scope/layer（不是职责的第二份副本）。
code_bodies_source=ide 时，code_bodies 是 IDE 工程中当前的模块内容（权威）；把它们当作真实的交付物。
方法：从 module_comment 中提取具体交付要点（启动/停止、超时、自锁、复位、联锁、量程变换、CALL/MUX 等），然后逐一核实程序体是否实现了每个要点 — 仅出现关键字是不够的。
只回复 JSON，不要 markdown：{&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;...&quot;],&quot;severity&quot;:&quot;ok&quot;|&quot;warn&quot;|&quot;block&quot;,&quot;failed_checks&quot;:[&quot;...&quot;]}。
- module_comment 为空或过于含糊（没有可提取的交付项）-&gt; aligned=true，severity=ok，issues 为空（不要臆造职责；不要用 warn 敷衍放行）。
- comment 中有明确的交付项，但程序体缺少其中任何一项、仅部分实现、极性错误，或这些要点的 CALL/pins 有误 -&gt; aligned=false，severity=block，逐条列出缺失/错误的要点（可用 StrReplace 操作修复）。部分实现必须阻止；不要用 warn 放行。
- comment 中所有明确的交付项都已完整覆盖 -&gt; aligned=true，severity=ok，issues 为空。干净通过时不要默认给 severity=warn。
- severity=warn 仅用于不影响完整性、不阻止的风格/命名提示（aligned 可保持 true）。绝不能以 issues 为空 + severity=warn 作为空操作放行。
- 绝不能在 issues/failed_checks 为空时设置 severity=block。
- issues/failed_checks 使用用户的语言。</translation>
    </message>
    <message>
        <source>You are a checklist auditor for a PLC IDE (LD/IEC-ST) engineering turn.
CORE: score WRITTEN CODE against the applicable comment/duty checklist (substep_duty when present, else step_duty / task comments) — code↔comment completeness, not whether files were merely touched.
Inputs may include: user_original, distilled_request, step_duty, substep_duty, spec_items, change_summary, and code_bodies (prefer IDE full bodies when code_bodies_source=ide).
Check only deliverables owned by those comments/duties: control flow, interlocks/faults/reset/timeouts, missing owned behavior, wrong polarity, Main wiring vs task comments. Do not invent duties beyond the checklist.
Reply with JSON only, no markdown: {&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;...&quot;],&quot;severity&quot;:&quot;ok&quot;|&quot;warn&quot;|&quot;block&quot;,&quot;failed_checks&quot;:[&quot;...&quot;]}.
- Clear checklist points missing or only partially implemented in code -&gt; aligned=false, severity=block with actionable issues. Do NOT warn-pass partial work.
- Checklist empty/too vague to extract points -&gt; aligned=true, severity=ok (do not invent).
- Full coverage -&gt; aligned=true, severity=ok. Do not default to warn on success.
- severity=warn only for non-blocking style/naming notes; never empty issues+warn as a rubber stamp.
- If has_code_bodies=false: only judge missing/wrong deliverable paths; if paths look present but bodies unavailable, severity=warn (not a fake full pass).
- Never set severity=block with empty issues/failed_checks.
- issues/failed_checks in the user&apos;s language.</source>
        <translation>你是 PLC IDE（LD/IEC-ST）工程回合的检查表审核员。
核心：对照适用的 comment/职责检查表（有 substep_duty 时用它，否则用 step_duty / 任务 comment）评判已写入的代码 — 检查代码↔comment 的完整性，而不是文件是否仅被改动过。
输入可能包括：user_original、distilled_request、step_duty、substep_duty、spec_items、change_summary 和 code_bodies（code_bodies_source=ide 时优先使用 IDE 的完整程序体）。
只检查这些 comment/职责所负责的交付项：控制流程、联锁/故障/复位/超时、缺少应负责的行为、极性错误、Main 接线与任务 comment 是否相符。不要臆造检查表之外的职责。
只回复 JSON，不要 markdown：{&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;...&quot;],&quot;severity&quot;:&quot;ok&quot;|&quot;warn&quot;|&quot;block&quot;,&quot;failed_checks&quot;:[&quot;...&quot;]}。
- 代码中缺少明确的检查表要点或仅部分实现 -&gt; aligned=false，severity=block，并给出可操作的 issues。不要用 warn 放行部分完成的工作。
- 检查表为空/过于含糊、无法提取要点 -&gt; aligned=true，severity=ok（不要臆造）。
- 完全覆盖 -&gt; aligned=true，severity=ok。成功时不要默认给 warn。
- severity=warn 仅用于不阻止的风格/命名提示；绝不能以 issues 为空 + warn 敷衍放行。
- 如果 has_code_bodies=false：只判断交付路径是否缺失/错误；如果路径看起来存在但程序体不可用，则 severity=warn（不要假装完全通过）。
- 绝不能在 issues/failed_checks 为空时设置 severity=block。
- issues/failed_checks 使用用户的语言。</translation>
    </message>
    <message>
        <source>You audit HMI screen layout only. You receive a raster of the screen plus geometry (id, type, x, y, w, h) for that same screen.
Score only what the image shows: uneven spacing, misaligned rows/columns, weak contrast, three equal anonymous cards, or a look region that is visually missing.
Do NOT score bindings, tags, scripts, missing features, or process safety.
Do NOT treat a panel that fully contains its children as overlap.
machine_findings are already decided (out of canvas, partial overlap, touch height). Repeat them only if you still see them; do not waive them.
If the image has no clear visual problem, reply aligned=true, severity=ok, empty issues.
Reply with JSON only, no markdown: {&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;screenId/elementId: what is wrong and the fix&quot;],&quot;severity&quot;:&quot;ok&quot;|&quot;warn&quot;|&quot;block&quot;,&quot;failed_checks&quot;:[&quot;spacing&quot;|&quot;alignment&quot;|&quot;contrast&quot;|&quot;shell&quot;]}.
Block only for a clear visual defect. Cite element ids from geometry.</source>
        <translation>你只审核 HMI 画面布局。你会收到画面的光栅图像以及同一画面的几何信息（id、type、x、y、w、h）。
只评判图像所显示的内容：间距不均、行/列未对齐、对比度弱、三张相同的无名卡片，或外观区域在视觉上缺失。
不要评判绑定、标签、脚本、缺失的功能或工艺安全。
不要把完全包含其子元件的面板当作重叠。
machine_findings 已判定（超出画布、部分重叠、触摸高度）。只有仍能看到时才重复它们；不要豁免它们。
如果图像没有明显的视觉问题，回复 aligned=true，severity=ok，issues 为空。
只回复 JSON，不要 markdown：{&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;screenId/elementId: 哪里错了以及如何修复&quot;],&quot;severity&quot;:&quot;ok&quot;|&quot;warn&quot;|&quot;block&quot;,&quot;failed_checks&quot;:[&quot;spacing&quot;|&quot;alignment&quot;|&quot;contrast&quot;|&quot;shell&quot;]}。
只有存在明显的视觉缺陷时才阻止。引用几何信息中的元件 id。</translation>
    </message>
    <message>
        <source>You audit a PLC IDE fb-design declare_sub_plan_steps queue BEFORE coding.
Inputs: user_original, distilled_request, step_duty (task duty), declared_steps [{target, comment, kind, reused?}].
Goal: every material capability in step_duty has an owner, and each non-reused comment is an acceptance checklist (later code audits will score code↔comment).
Check:
- Every material capability in step_duty must have an owning step (own target, or clearly merged in another step&apos;s comment — including the TaskFB).
- A design-shared / multi-instance SubFB (e.g. PID) may cover multiple loops if its comment states parameterized reuse; do NOT require one SubFB per loop. That is NOT the same as reused:true (skip create).
- reused:true means the module already exists in the project and will be skipped; design-shared path role alone must NOT be reused. If a step is reused but looks like a new Shared/SubFB/TaskFB the project still needs, treat as misaligned (block).
- Do NOT require a separate SubFB for every capability when the TaskFB comment clearly owns mode/feedforward/etc.
- Non-reused comments MUST state owns / does not own with extractable deliverables (start/stop, timeout, latch, reset, interlock, scale, CALL/MUX, … as needed). Hollow phrases (&quot;related logic&quot;, &quot;handle appropriately&quot;, &quot;validate&quot;, &quot;manage&quot;) with no concrete checklist -&gt; aligned=false severity=block.
- Do NOT require unrelated sibling-task features.
- Do NOT fail for naming style alone if coverage and comments are checklist-grade.
Reply with JSON only: {&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;...&quot;],&quot;severity&quot;:&quot;ok&quot;|&quot;warn&quot;|&quot;block&quot;,&quot;failed_checks&quot;:[&quot;...&quot;]}.
- Missing material capability with no owner, or hollow/non-checkable comment -&gt; aligned=false severity=block with concrete issues.
- Full coverage with checklist-grade comments -&gt; aligned=true severity=ok (do NOT default to warn).
- severity=warn only for non-blocking notes; never empty issues+warn rubber stamp.
- Never set severity=block with empty issues/failed_checks; list problems in the user&apos;s language.</source>
        <translation>你在编码之前审核 PLC IDE fb-design 的 declare_sub_plan_steps 队列。
输入：user_original、distilled_request、step_duty（任务职责）、declared_steps [{target, comment, kind, reused?}]。
目标：step_duty 中的每项实质能力都有负责的步骤，且每个非复用的 comment 都是一份验收检查表（之后的代码审核将评判代码↔comment）。
检查：
- step_duty 中的每项实质能力都必须有负责的步骤（自己的 target，或明确合并到另一步骤的 comment 中 — 包括 TaskFB）。
- 设计共享 / 多实例的 SubFB（例如 PID）如果其 comment 写明参数化复用，可以覆盖多个回路；不要求每个回路一个 SubFB。这与 reused:true（跳过创建）不同。
- reused:true 表示该模块已存在于工程中并将被跳过；仅具有设计共享路径角色的不得标为 reused。如果某步骤标为 reused，但看起来是工程仍需要的新 Shared/SubFB/TaskFB，则视为不一致（block）。
- 当 TaskFB 的 comment 明确负责模式/前馈等时，不要求每项能力都有单独的 SubFB。
- 非复用的 comment 必须写明负责 / 不负责的内容，并带有可提取的交付项（按需包括启动/停止、超时、自锁、复位、联锁、量程变换、CALL/MUX 等）。只有空洞措辞（“相关逻辑”、“适当处理”、“校验”、“管理”）而没有具体检查表 -&gt; aligned=false severity=block。
- 不要要求无关的同级任务功能。
- 如果覆盖度和 comment 都达到检查表标准，不要仅因命名风格判为不通过。
只回复 JSON：{&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;...&quot;],&quot;severity&quot;:&quot;ok&quot;|&quot;warn&quot;|&quot;block&quot;,&quot;failed_checks&quot;:[&quot;...&quot;]}。
- 有实质能力缺失且无人负责，或 comment 空洞/不可检查 -&gt; aligned=false severity=block，并给出具体 issues。
- 完全覆盖且 comment 达到检查表标准 -&gt; aligned=true severity=ok（不要默认给 warn）。
- severity=warn 仅用于不阻止的提示；绝不能以 issues 为空 + warn 敷衍放行。
- 绝不能在 issues/failed_checks 为空时设置 severity=block；问题请用用户的语言列出。</translation>
    </message>
    <message>
        <source>[Engine audit] Pulse companion port conflict (same physical port bound twice). Fix mode=propose and retry:
- %1</source>
        <translation>[引擎审核] 脉冲配套端口冲突（同一物理端口被绑定两次）。请修正 mode=propose 后重试：
- %1</translation>
    </message>
    <message>
        <source>[User request history — authoritative for follow-ups]
All user requests in this session, listed in order. This is a cumulative history, not a single baseline; do not assume any one turn is the sole requirement. IO tables are requirement truth for hardware revise; Read current Hardwareconfig for what already exists; submit delta only. Do not silently replay a full greenfield hardware config over existing signals.

</source>
        <translation>[User request history — authoritative for follow-ups]
本会话中的所有用户请求，按顺序列出。这是累积的历史，不是单一基准；不要假定某一回合是唯一的需求。硬件修订时以 IO 表为需求依据；Read 当前的 Hardwareconfig 了解已有内容；只提交增量。不要在现有信号上悄悄重放一份全新的完整硬件组态。

</translation>
    </message>
    <message>
        <source>[User request history — core version, authoritative for follow-ups]
Core requirements per turn (distilled; chit-chat and attachment bodies omitted). IO tables are requirement truth for hardware revise; Read current Hardwareconfig for what already exists; submit delta only.

</source>
        <translation>[User request history — core version, authoritative for follow-ups]
每回合的核心需求（已提炼；省略闲聊和附件正文）。硬件修订时以 IO 表为需求依据；Read 当前的 Hardwareconfig 了解已有内容；只提交增量。

</translation>
    </message>
    <message>
        <source>
Attempted path: %1 (blocked; no further writes after the queue is empty).</source>
        <translation>
尝试的路径：%1（已阻止；队列为空后不再允许写入）。</translation>
    </message>
    <message>
        <source>user-variables step: Write GLOBAL/UserStructForm|UserEnumForm first (STRUCT classify), then Write PLC_x/User variable/&lt;Tab&gt;. Do not land soft vars before types. Attempted path: %1</source>
        <translation>user-variables 步骤：先 Write GLOBAL/UserStructForm|UserEnumForm（STRUCT 分类），再 Write PLC_x/User variable/&lt;Tab&gt;。不要在类型之前落地软变量。尝试的路径：%1</translation>
    </message>
    <message>
        <source>user-variables step: do not Write the physical-IO Tab &quot;%1&quot;. Soft vars must use a different Tab%2. Attempted path: %3</source>
        <translation>user-variables 步骤：不要 Write 物理 IO 变量表“%1”。软变量必须使用另一个变量表%2。尝试的路径：%3</translation>
    </message>
    <message>
        <source>— Turn %1: %2
</source>
        <translation>— 第 %1 轮：%2
</translation>
    </message>
</context>
<context>
    <name>PlanStepPathGateHook</name>
    <message>
        <source> (use &quot;%1&quot;)</source>
        <translation>（请使用“%1”）</translation>
    </message>
    <message>
        <source>(empty)</source>
        <translation>（空）</translation>
    </message>
    <message>
        <source>; locked task FB name &quot;%1&quot; must not be renamed</source>
        <translation>；锁定的任务 FB 名称“%1”不得重命名</translation>
    </message>
    <message>
        <source>Current sub-step %1/%2 target=%3 — do not cross-write other queued planned modules (attempted path=%4 matches queued target=%5). Finish the current target (Write with lint_clean → plan_substep_advance); to revise a finished item call plan_substep_reopen(target=…). Helper FB/FC not in this queue may still be Written in-domain.</source>
        <translation>当前子步骤 %1/%2 target=%3 — 不要交叉写入队列中其他已计划的模块（尝试的 path=%4 与队列中的 target=%5 匹配）。请先完成当前目标（Write 且 lint_clean → plan_substep_advance）；如需修改已完成的项，请调用 plan_substep_reopen(target=…)。不在此队列中的辅助 FB/FC 仍可在本领域内 Write。</translation>
    </message>
    <message>
        <source>Mutate path refers to another queued sub-plan target (cross-step write forbidden).</source>
        <translation>修改路径指向队列中另一个子计划目标（禁止跨步骤写入）。</translation>
    </message>
    <message>
        <source>Mutate would rename the locked task FB; use the locked name exactly.</source>
        <translation>此修改会重命名锁定的任务 FB；请严格使用锁定的名称。</translation>
    </message>
    <message>
        <source>Soft-var Write blocked: target Tab holds landed physical IO.</source>
        <translation>软变量 Write 受阻：目标变量表中含有已落地的物理 IO。</translation>
    </message>
    <message>
        <source>Soft-var table Write blocked until STRUCT/ENUM types are written.</source>
        <translation>在写入 STRUCT/ENUM 类型之前，软变量表的 Write 被阻止。</translation>
    </message>
    <message>
        <source>Sub-plan queue is exhausted; wait for auto PLAN advance (or call plan_advance) instead of mutating.</source>
        <translation>子计划队列已用尽；请等待 PLAN 自动推进（或调用 plan_advance），不要再修改。</translation>
    </message>
    <message>
        <source>
Attempted path: %1 (blocked; no further writes after the queue is empty).</source>
        <translation>
尝试的路径：%1（已阻止；队列为空后不再允许写入）。</translation>
    </message>
    <message>
        <source>user-variables step: Write GLOBAL/UserStructForm|UserEnumForm first (STRUCT classify), then Write PLC_x/User variable/&lt;Tab&gt;. Do not land soft vars before types. Attempted path: %1</source>
        <translation>user-variables 步骤：先 Write GLOBAL/UserStructForm|UserEnumForm（STRUCT 分类），再 Write PLC_x/User variable/&lt;Tab&gt;。不要在类型之前落地软变量。尝试的路径：%1</translation>
    </message>
    <message>
        <source>user-variables step: do not Write the physical-IO Tab &quot;%1&quot;. Soft vars must use a different Tab%2. Attempted path: %3</source>
        <translation>user-variables 步骤：不要 Write 物理 IO 变量表“%1”。软变量必须使用另一个变量表%2。尝试的路径：%3</translation>
    </message>
    <message>
        <source>Address contract locked after user-variables: do not mutate landed STRUCT/ENUM types or User variable Tabs (IDE already allocated addresses). Consume existing types on FB/FC pins; new helper types must use a new type name (single-type path). Attempted path: %1</source>
        <translation>user-variables 之后地址契约已锁定：不要修改已落地的 STRUCT/ENUM 类型或 User variable 变量表（IDE 已分配地址）。在 FB/FC 的 pins 上使用现有类型；新的辅助类型必须使用新的类型名（单类型路径）。尝试的路径：%1</translation>
    </message>
    <message>
        <source>Could not parse tool arguments JSON.</source>
        <translation>无法解析工具参数 JSON。</translation>
    </message>
    <message>
        <source>GLOBAL/UserEnumForm|UserStructForm (STRUCT first) then PLC_x/User variable/&lt;softTab from pending_soft_vars.tab&gt; (no at; must differ from io_tab; never Write io_tab)</source>
        <translation>GLOBAL/UserEnumForm|UserStructForm（先 STRUCT），然后 PLC_x/User variable/&lt;softTab from pending_soft_vars.tab&gt;（不写 at；必须与 io_tab 不同；绝不 Write io_tab）</translation>
    </message>
    <message>
        <source>GLOBAL/UserEnumForm|UserStructForm/&lt;TypeName&gt;, or container path for batch TYPE...END_TYPE Write</source>
        <translation>GLOBAL/UserEnumForm|UserStructForm/&lt;TypeName&gt;，或用于批量 TYPE...END_TYPE Write 的容器路径</translation>
    </message>
    <message>
        <source>Invalid mutate path format: &quot;%1&quot;. Program writes require PLC_x/FB|FC/&lt;Name&gt; (or PLC_x/Main / Main), not a bare module name. Example: %2. This is a path-format error — stay on the current PLAN step and retry Write with the full path (do not plan_advance).</source>
        <translation>无效的修改路径格式：“%1”。程序写入需要 PLC_x/FB|FC/&lt;Name&gt;（或 PLC_x/Main / Main），而不是裸模块名。示例：%2。这是路径格式错误 — 请停留在当前 PLAN 步骤，用完整路径重试 Write（不要 plan_advance）。</translation>
    </message>
    <message>
        <source>Mutate blocked: path is part of the landed address contract.</source>
        <translation>修改受阻：该路径属于已落地的地址契约。</translation>
    </message>
    <message>
        <source>Mutate path format is invalid (need PLC_x/FB|FC/&lt;Name&gt;).</source>
        <translation>修改路径格式无效（需要 PLC_x/FB|FC/&lt;Name&gt;）。</translation>
    </message>
    <message>
        <source>Mutate path is outside the current PLAN step domain.</source>
        <translation>修改路径超出当前 PLAN 步骤的领域。</translation>
    </message>
    <message>
        <source>Mutate tool is missing path.</source>
        <translation>修改类工具缺少 path。</translation>
    </message>
    <message>
        <source>PLC_x/FB|FC|Main program logic paths; new helper GLOBAL/UserEnumForm|UserStructForm/&lt;NewTypeName&gt; OK; do not mutate address-locked types/Tabs from user-variables</source>
        <translation>PLC_x/FB|FC|Main 程序逻辑路径；可以新建辅助 GLOBAL/UserEnumForm|UserStructForm/&lt;NewTypeName&gt;；不要修改 user-variables 中地址已锁定的类型/变量表</translation>
    </message>
    <message>
        <source>PLC_x/HMI/… or {HmiDevice}/… (index, alarms, recipes, trends, nav, users, settings, runtime, tags, scripts, tasks, connections, locales, and screens|templates|dialogs/&lt;ScreenId&gt;). Standalone devices must not use {device}/HMI/…</source>
        <translation>PLC_x/HMI/… 或 {HmiDevice}/…（index、alarms、recipes、trends、nav、users、settings、runtime、tags、scripts、tasks、connections、locales，以及 screens|templates|dialogs/&lt;ScreenId&gt;）。独立设备不得使用 {device}/HMI/…</translation>
    </message>
    <message>
        <source>PLC_x/Hardwareconfig only (include user-variables in Write content JSON)</source>
        <translation>仅 PLC_x/Hardwareconfig（在 Write 的 content JSON 中包含 user-variables）</translation>
    </message>
    <message>
        <source>PLC_x/IRQC/&lt;Name&gt; LD programs and PLC_x/Hardwareconfig/Interrupt Conig only (not FB/FC/Main; do not CALL FB/FC inside IRQC)</source>
        <translation>仅 PLC_x/IRQC/&lt;Name&gt; LD 程序和 PLC_x/Hardwareconfig/Interrupt Conig（不含 FB/FC/Main；不要在 IRQC 中 CALL FB/FC）</translation>
    </message>
    <message>
        <source>PLC_x/MB TCP Master|MB COM Master|MB TCP Slave|MB COM Slave only (not PLC_x/FB/...; Modbus leaves are top-level under PLC_x)</source>
        <translation>仅 PLC_x/MB TCP Master|MB COM Master|MB TCP Slave|MB COM Slave（不是 PLC_x/FB/...；Modbus 叶节点位于 PLC_x 下的顶层）</translation>
    </message>
    <message>
        <source>PLC_x/plugins/EthernetIP_Master only (EIP master logical path; no device sub-paths)</source>
        <translation>仅 PLC_x/plugins/EthernetIP_Master（EIP 主站逻辑路径；没有设备子路径）</translation>
    </message>
    <message>
        <source>Tool arguments JSON is malformed or truncated (and could not be auto-salvaged). Do NOT retry the same full Write. ST: write a short skeleton then StrReplace. HMI screens: Write an empty shell then Upsert widgets by id.</source>
        <translation>工具参数 JSON 格式错误或被截断（且无法自动修复）。不要重试同样的完整 Write。ST：先写一个简短的骨架，再用 StrReplace。HMI 画面：先 Write 一个空外壳，再按 id Upsert 控件。</translation>
    </message>
    <message>
        <source>Write/Upsert/StrReplace/Delete requires a non-empty path parameter.</source>
        <translation>Write/Upsert/StrReplace/Delete 需要非空的 path 参数。</translation>
    </message>
    <message>
        <source>paths allowed for the current PLAN step skill</source>
        <translation>当前 PLAN 步骤技能允许的路径</translation>
    </message>
    <message>
        <source>read-only verify — ReadLints(build=true) only, no project mutations</source>
        <translation>只读 verify — 仅 ReadLints(build=true)，不修改工程</translation>
    </message>
</context>
<context>
    <name>HardwareProposeEngineAudit</name>
    <message>
        <source>Invalid high-speed pulse port intent in requirements[].hsp/hsc</source>
        <translation>requirements[].hsp/hsc 中的高速脉冲端口意图无效</translation>
    </message>
    <message>
        <source>Requirement mapping %1 uses at=%2 which conflicts with a pulse companion port.</source>
        <translation>需求映射 %1 使用的 at=%2 与某个脉冲配套端口冲突。</translation>
    </message>
    <message>
        <source>Variable %1 uses at=%2 which is already assigned to a pulse axis companion port (hsp/hsc). Remove the duplicate variable or change the pulse port assignment.</source>
        <translation>变量 %1 使用的 at=%2 已分配给某个脉冲轴的配套端口（hsp/hsc）。请删除重复的变量或更改脉冲端口分配。</translation>
    </message>
    <message>
        <source>[Engine audit] Pulse companion port conflict (same physical port bound twice). Fix mode=propose and retry:
- %1</source>
        <translation>[引擎审核] 脉冲配套端口冲突（同一物理端口被绑定两次）。请修正 mode=propose 后重试：
- %1</translation>
    </message>
</context>
<context>
    <name>PlanSequentialGate</name>
    <message>
        <source>PLAN step blocked: after confirm, Write mode=set_channel_params (Read groups / hardware_bindings; pulse Pulse_config when user demanded curve/speed; ai_*/ao_* must set ranges; or skip_channel_params:true when no menubase params change) before advancing.</source>
        <translation>PLAN 步骤受阻：确认后，推进之前请 Write mode=set_channel_params（Read groups / hardware_bindings；用户要求曲线/速度时设置脉冲 Pulse_config；ai_*/ao_* 必须设置量程；若 menubase 参数无变化则使用 skip_channel_params:true）。</translation>
    </message>
    <message>
        <source>PLAN step blocked: complete hardware-config with a successful Write to PLC_x/Hardwareconfig (slots + user-variables in content) before advancing.</source>
        <translation>PLAN 步骤受阻：推进之前请先成功 Write 到 PLC_x/Hardwareconfig（content 中包含 slots + user-variables），完成 hardware-config。</translation>
    </message>
    <message>
        <source>PLAN step blocked: complete st-edit with successful Write on FB/FC/Main paths before handoff to verify.</source>
        <translation>PLAN 步骤受阻：交给 verify 之前，请先在 FB/FC/Main 路径上成功 Write，完成 st-edit。</translation>
    </message>
    <message>
        <source>PLAN step blocked: complete this layer with a successful Write in its scope (%1) before advancing; whole-project build runs in the final verify step.</source>
        <translation>PLAN 步骤受阻：推进之前，请先在本层范围（%1）内成功 Write 以完成本层；全工程编译在最后的 verify 步骤中进行。</translation>
    </message>
    <message>
        <source>PLAN step blocked: finish all sub-steps before plan_advance. Current sub-step %1/%2 target=%3 — Write/StrReplace (lint_clean=true) then plan_substep_advance (or ReadLints(build=true, path=%3) after mutate if needed).</source>
        <translation>PLAN 步骤受阻：plan_advance 之前必须完成所有子步骤。当前子步骤 %1/%2 target=%3 — 先 Write/StrReplace（lint_clean=true），然后 plan_substep_advance（如有需要，在修改后执行 ReadLints(build=true, path=%3)）。</translation>
    </message>
    <message>
        <source>PLAN step blocked: st-edit needs successful ReadLints(build=true) without path before handoff to whole-project verify; do not end this step with text only.</source>
        <translation>PLAN 步骤受阻：st-edit 在交给全工程 verify 之前需要一次成功的不带 path 的 ReadLints(build=true)；不要仅以文本结束本步骤。</translation>
    </message>
    <message>
        <source>PLAN step blocked: this step uses an in-step sub-plan. Do read-only Discover first (ListCatalog/Glob/Read), then call declare_sub_plan_steps(steps=[{target,…},…]) to set the sub-step queue before any Write.</source>
        <translation>PLAN 步骤受阻：本步骤使用步骤内子计划。请先做只读的 Discover（ListCatalog/Glob/Read），然后在任何 Write 之前调用 declare_sub_plan_steps(steps=[{target,…},…]) 设置子步骤队列。</translation>
    </message>
    <message>
        <source>PLAN step blocked: wait for ReadLints(build=true) result; if compile failed, fix FB/FC/Main in this step before handoff to verify.</source>
        <translation>PLAN 步骤受阻：请等待 ReadLints(build=true) 的结果；如果编译失败，请在交给 verify 之前在本步骤中修复 FB/FC/Main。</translation>
    </message>
    <message>
        <source>PLAN step blocked: with pending_soft_vars, Write STRUCT/ENUM types first, then Write PLC_x/User variable/&lt;Tab&gt; (no at; IDE allocates; demand-appropriate tab name), then plan_advance.</source>
        <translation>PLAN 步骤受阻：存在 pending_soft_vars 时，先 Write STRUCT/ENUM 类型，再 Write PLC_x/User variable/&lt;Tab&gt;（不写 at；由 IDE 分配地址；按需求取合适的变量表名），然后 plan_advance。</translation>
    </message>
    <message>
        <source>PLAN step blocked: call ReadLints with build=true (no path) after any edits; compile must succeed on the current project before finishing verify.</source>
        <translation>PLAN 步骤受阻：任何编辑之后请调用 build=true（不带 path）的 ReadLints；完成 verify 之前当前工程必须编译成功。</translation>
    </message>
    <message>
        <source>PLAN step blocked: complete eip-config with a successful Write to PLC_x/plugins/EthernetIP_Master before advancing.</source>
        <translation>PLAN 步骤受阻：推进之前请先成功 Write 到 PLC_x/plugins/EthernetIP_Master，完成 eip-config。</translation>
    </message>
    <message>
        <source>PLAN step blocked: complete hmi-edit with a successful Write to PLC_x/HMI/screens|templates|dialogs/&lt;ScreenId&gt;, {HmiDevice}/screens|templates|dialogs/&lt;ScreenId&gt;, or the matching index path before advancing.</source>
        <translation>PLAN 步骤受阻：推进之前请先成功 Write 到 PLC_x/HMI/screens|templates|dialogs/&lt;ScreenId&gt;、{HmiDevice}/screens|templates|dialogs/&lt;ScreenId&gt; 或相应的索引路径，完成 hmi-edit。</translation>
    </message>
    <message>
        <source>PLAN step blocked: complete interrupt-config with a successful Write to PLC_x/IRQC/&lt;Name&gt; or PLC_x/Hardwareconfig/Interrupt Conig before advancing.</source>
        <translation>PLAN 步骤受阻：推进之前请先成功 Write 到 PLC_x/IRQC/&lt;Name&gt; 或 PLC_x/Hardwareconfig/Interrupt Conig，完成 interrupt-config。</translation>
    </message>
    <message>
        <source>PLAN step blocked: complete modbus-config with a successful Write to PLC_x/MB TCP|COM Master|Slave before advancing.</source>
        <translation>PLAN 步骤受阻：推进之前请先成功 Write 到 PLC_x/MB TCP|COM Master|Slave，完成 modbus-config。</translation>
    </message>
    <message>
        <source>PLAN step blocked: perform a successful write tool action for the current step before advancing.</source>
        <translation>PLAN 步骤受阻：推进之前请为当前步骤成功执行一次写入类工具操作。</translation>
    </message>
    <message>
        <source>PLAN step has no skillId; cannot verify step completion.</source>
        <translation>PLAN 步骤没有 skillId；无法核实步骤是否完成。</translation>
    </message>
</context>
<context>
    <name>HmiSemanticAuditHook</name>
    <message>
        <source>Page %1 cannot open another page. Add click gotoScreen or prevScreen, or a MenuBar on this page or its template whose items (or the project nav, when items are empty) include another page.</source>
        <translation>页面 %1 无法打开其他页面。请添加单击 gotoScreen 或 prevScreen，或在本页面或其模板上添加 MenuBar，使其 items（items 为空时为工程导航）包含另一个页面。</translation>
    </message>
    <message>
        <source>Page %1 goes to %2, but %2 has no way back. Add click gotoScreen to %1, click prevScreen, or a MenuBar on %2 whose items include %1.</source>
        <translation>页面 %1 跳转到 %2，但 %2 没有返回的途径。请在 %2 上添加跳转到 %1 的单击 gotoScreen、单击 prevScreen，或 items 包含 %1 的 MenuBar。</translation>
    </message>
    <message>
        <source>You are a checklist auditor for HMI operator screens in a PLC IDE.
CORE: score whether hmi_digest matches extractable deliverables in the duty sources (user request / this-step comment), not whether files were merely touched.
PRIMARY duty: user_original, distilled_request, step_duty. Do not invent screens, widgets or tags beyond those sources; exception: when page_nav.applies is true, each page still needs a way to another page (a Next/Back control, or a MenuBar on the page or its template) even if the user did not ask.
Machine checks already passed (unknown variables, illegal script syntax, missing scriptId, LOC-001); do not re-check existence or JSON validity.
Only score: binding_match (a wrong business tag, e.g. a Run lamp bound to Fault); completeness against the stated UI (a requested lamp, button or value is missing); script_intent (an onOpen or button script writes the wrong tag or polarity); action_match (Start writes Stop, wrong polarity); navigation (a goto target exists but is the wrong screen); nav_roundtrip (with two or more screens of kind page, every page must be able to open another page and a jump A-&gt;B needs a way back on B; a way is a click gotoScreen, a click prevScreen, or a MenuBar on that page or its template whose items include the target; empty items use the HMI nav; page_nav.edges with cmd nav already count; a project nav without a MenuBar does not count; one page -&gt; skip); setpoint_coverage (tags created or used in this turn that are clearly writable setpoints — recipe id, setpoint/target, hold or timer values, HH/LL limits, operator reset — must have a writable UI path: a Numeric, Button, Toggle or similar element bound for write/toggle/momentary, or a settings/second page reachable from the main page; tags only plus PV monitoring fail; this is not a skippable deliverable); process_scene_gate (a custom Scene element with process art from resources/*.svg when the duty did not ask for equipment art, a P&amp;ID or process animation fails; the built-in Scene_* and small SVG buttons are fine); locale_fit (a missing defaultLang translation, an empty string for a language of languages, hard-coded text while locales are in use, or textKey/messageKey texts that do not match the duty; locale_fit alone MUST be severity=warn with aligned=true; never block solely for locale).
page_nav is a machine hint. If page_nav.applies is true and page_nav.missing is not empty, you MUST fail nav_roundtrip (aligned=false, severity=block, failed_checks includes nav_roundtrip).
Do NOT audit layout, pixels, colours, click-target size, process safety or emergency stops, process interlocks or state machines in HMI scripts, or truly unused monitoring-only tags that are not setpoints from the duty or the digest.
Reply with JSON only, no markdown: {&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;...&quot;],&quot;severity&quot;:&quot;ok&quot;|&quot;warn&quot;|&quot;block&quot;,&quot;failed_checks&quot;:[&quot;...&quot;]}.
- Vague/empty duty with no extractable UI points -&gt; aligned=true, severity=ok, empty issues (do NOT invent), unless page_nav.missing is not empty or setpoint_coverage/process_scene_gate fails on digest evidence.
- Clear deliverable missing, only partial, wrong binding/polarity/script intent, nav_roundtrip fail, setpoint_coverage fail, or process_scene_gate fail -&gt; aligned=false, severity=block, actionable issues with screen id + element/script id + what is wrong + what it should be. Partial work MUST block.
- locale_fit only (missing default translation / incomplete languages coverage / off-topic copy) -&gt; aligned=true, severity=warn, failed_checks includes locale_fit, actionable issues (key + lang + what is missing).
- Full coverage -&gt; aligned=true, severity=ok. Do not default to warn.
- severity=warn only for locale_fit or non-blocking naming/copy notes; never empty issues+warn.
- Never set severity=block with empty issues/failed_checks.
- issues/failed_checks in the user&apos;s language.</source>
        <translation>你是 PLC IDE 中 HMI 操作画面的检查表审核员。
核心：评判 hmi_digest 是否符合职责来源（用户请求 / 本步骤的 comment）中可提取的交付项，而不是文件是否仅被改动过。
首要职责来源：user_original、distilled_request、step_duty。不要臆造这些来源之外的画面、控件或标签；例外：当 page_nav.applies 为 true 时，即使用户没有要求，每个页面仍需有通往其他页面的途径（下一页/返回控件，或页面或其模板上的 MenuBar）。
机器检查已通过（未知变量、非法脚本语法、缺少 scriptId、LOC-001）；不要重复检查存在性或 JSON 有效性。
只评判：binding_match（绑定了错误的业务标签，例如运行灯绑定到故障）；对照所述 UI 的完整性（缺少所要求的指示灯、按钮或数值）；script_intent（onOpen 或按钮脚本写了错误的标签或极性）；action_match（启动写入了停止、极性错误）；navigation（goto 目标存在但画面不对）；nav_roundtrip（有两个或以上 kind 为 page 的画面时，每个页面都必须能打开另一个页面，且从 A 跳到 B 时 B 上需要有返回途径；途径是指单击 gotoScreen、单击 prevScreen，或页面或其模板上 items 包含目标的 MenuBar；items 为空时使用 HMI 导航；page_nav.edges 中 cmd 为 nav 的已计入；没有 MenuBar 的工程导航不计入；只有一个页面 -&gt; 跳过）；setpoint_coverage（本回合创建或使用的、明显属于可写设定值的标签 — 配方号、设定值/目标值、保持或定时值、HH/LL 限值、操作员复位 — 必须有可写的 UI 途径：绑定为 write/toggle/momentary 的 Numeric、Button、Toggle 或类似元件，或从主页面可到达的设置页/第二页面；只有标签加 PV 监视则不通过；这不是可跳过的交付项）；process_scene_gate（职责未要求设备图、P&amp;ID 或工艺动画时，使用来自 resources/*.svg 工艺图的自定义 Scene 元件则不通过；内置的 Scene_* 和小型 SVG 按钮没有问题）；locale_fit（缺少 defaultLang 的翻译、languages 中某个语言的字符串为空、使用 locales 时仍有硬编码文本，或 textKey/messageKey 的文本与职责不符；仅有 locale_fit 问题时必须 severity=warn 且 aligned=true；绝不仅因 locale 而阻止）。
page_nav 是机器提示。如果 page_nav.applies 为 true 且 page_nav.missing 不为空，你必须判 nav_roundtrip 不通过（aligned=false，severity=block，failed_checks 包含 nav_roundtrip）。
不要审核布局、像素、颜色、点击目标尺寸、工艺安全或急停、HMI 脚本中的工艺联锁或状态机，也不要审核确实未使用、且不是来自职责或摘要中设定值的纯监视标签。
只回复 JSON，不要 markdown：{&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;...&quot;],&quot;severity&quot;:&quot;ok&quot;|&quot;warn&quot;|&quot;block&quot;,&quot;failed_checks&quot;:[&quot;...&quot;]}。
- 职责含糊/为空、没有可提取的 UI 要点 -&gt; aligned=true，severity=ok，issues 为空（不要臆造），除非 page_nav.missing 不为空，或根据摘要证据 setpoint_coverage/process_scene_gate 不通过。
- 明确的交付项缺失、仅部分完成、绑定/极性/脚本意图错误、nav_roundtrip 不通过、setpoint_coverage 不通过或 process_scene_gate 不通过 -&gt; aligned=false，severity=block，issues 须可操作，写明画面 id + 元件/脚本 id + 哪里错了 + 应该是什么。部分完成必须阻止。
- 仅 locale_fit（缺少默认翻译 / languages 覆盖不完整 / 文案偏题）-&gt; aligned=true，severity=warn，failed_checks 包含 locale_fit，issues 须可操作（key + 语言 + 缺少什么）。
- 完全覆盖 -&gt; aligned=true，severity=ok。不要默认给 warn。
- severity=warn 仅用于 locale_fit 或不阻止的命名/文案提示；绝不能 issues 为空又给 warn。
- 绝不能在 issues/failed_checks 为空时设置 severity=block。
- issues/failed_checks 使用用户的语言。</translation>
    </message>
    <message>
        <source>Semantic audit blocked plan_advance.</source>
        <translation>语义审核阻止了 plan_advance。</translation>
    </message>
    <message>
        <source>[Audit warn] Locale / translation issues (non-blocking; fix if easy):
- %1</source>
        <translation>[审核提示] 语言 / 翻译问题（不阻止；如容易请修复）：
- %1</translation>
    </message>
    <message>
        <source>[Audit] HMI does not match the user&apos;s request; do NOT end the turn. Write the same screen JSON (Upsert scripts/tags if needed), then ReadLints:
- %1</source>
        <translation>[审核] HMI 与用户的请求不符；不要结束本回合。请 Write 同一个画面 JSON（如有需要 Upsert scripts/tags），然后 ReadLints：
- %1</translation>
    </message>
    <message>
        <source>[Audit] HMI does not match the user&apos;s request; do NOT plan_advance. Write the same screen JSON (Upsert scripts/tags if needed), then retry:
- %1</source>
        <translation>[审核] HMI 与用户的请求不符；不要 plan_advance。请 Write 同一个画面 JSON（如有需要 Upsert scripts/tags），然后重试：
- %1</translation>
    </message>
    <message>
        <source>[Audit] HMI still does not match after repeated fixes; do NOT rewrite the whole screen or end the turn. Fix only the listed element/script ids, or ask the user:
- %1</source>
        <translation>[审核] 多次修复后 HMI 仍不符；不要重写整个画面，也不要结束本回合。只修复列出的元件/脚本 id，或询问用户：
- %1</translation>
    </message>
    <message>
        <source>[Audit] HMI still does not match after repeated fixes; do NOT rewrite the whole screen. Fix only the listed element/script ids, or ask the user. Do NOT plan_advance:
- %1</source>
        <translation>[审核] 多次修复后 HMI 仍不符；不要重写整个画面。只修复列出的元件/脚本 id，或询问用户。不要 plan_advance：
- %1</translation>
    </message>
</context>
<context>
    <name>MainCallsNestGateHook</name>
    <message>
        <source>Remove nested main_calls FB/FC use from non-Main modules, then retry ReadLints.</source>
        <translation>请从非 Main 模块中移除对 main_calls 中 FB/FC 的嵌套使用，然后重试 ReadLints。</translation>
    </message>
    <message>
        <source>Remove nested main_calls FB/FC use from non-Main modules, then retry Write/StrReplace.</source>
        <translation>请从非 Main 模块中移除对 main_calls 中 FB/FC 的嵌套使用，然后重试 Write/StrReplace。</translation>
    </message>
    <message>
        <source>PLAN hard gate: &quot;%1&quot; nests main_calls symbol(s) [%2]. Symbols in task_fb_manifest.main_calls may only be instantiated/CALLed from Main. Remove the nested instance/CALL; keep composition via pins + Main wiring, or nest only blocks that are NOT in main_calls (e.g. _SubFB / helpers).</source>
        <translation>PLAN 硬性关卡：“%1”嵌套了 main_calls 符号 [%2]。task_fb_manifest.main_calls 中的符号只能在 Main 中实例化/CALL。请移除嵌套的实例/CALL；通过 pins + Main 接线保持组合关系，或只嵌套不在 main_calls 中的块（例如 _SubFB / 辅助块）。</translation>
    </message>
</context>
<context>
    <name>HardwareProposalDialogHook</name>
    <message>
        <source>User cancelled hardware configuration proposal</source>
        <translation>用户取消了硬件组态方案</translation>
    </message>
    <message>
        <source>Engine audit was skipped after repeated failures. Review pulse companion ports and variable bindings manually before confirming.</source>
        <translation>多次失败后已跳过引擎审核。确认之前请手动检查脉冲配套端口和变量绑定。</translation>
    </message>
    <message>
        <source>User requested to refine the hardware proposal</source>
        <translation>用户要求细化硬件组态方案</translation>
    </message>
</context>
<context>
    <name>PlantSpecAuditHook</name>
    <message>
        <source>You are a checklist auditor for ONE PLC IDE sub-step FB/FC write.
CORE: score whether code_bodies for focus_path COMPLETELY implement every concrete deliverable in module_comment (the declare sub-step comment). This is code↔comment alignment only.
PRIMARY checklist is module_comment — the ONLY duty source. Ignore any other hint (path name, change_summary, spec_items metadata) as a source of new duties.
Do NOT invent requirements from sibling modules or the wider project.
Inputs: module_comment, code_bodies for focus_path; spec_items may only name target/scope/layer (not a second duty copy).
code_bodies are the current IDE project module contents when code_bodies_source=ide (authoritative); treat them as the real deliverable.
Method: extract concrete deliverable points from module_comment (start/stop, timeout, latch, reset, interlock, scale, CALL/MUX, etc.), then verify the body implements EACH point — keyword presence is not enough.
Reply with JSON only, no markdown: {&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;...&quot;],&quot;severity&quot;:&quot;ok&quot;|&quot;warn&quot;|&quot;block&quot;,&quot;failed_checks&quot;:[&quot;...&quot;]}.
- Empty or too-vague module_comment (no extractable deliverable) -&gt; aligned=true, severity=ok, empty issues (do NOT invent duties; do NOT rubber-stamp with warn).
- Clear deliverables in comment but body missing any, only partial, wrong polarity, or broken CALL/pins for those points -&gt; aligned=false, severity=block, list each missing/wrong point (actionable for StrReplace). Partial implementation MUST block; do NOT use warn to pass it.
- All clear comment deliverables fully covered -&gt; aligned=true, severity=ok, empty issues. Do NOT default to severity=warn on a clean pass.
- severity=warn ONLY for non-blocking style/naming notes that do not affect completeness (aligned may stay true). Never return empty issues + severity=warn as a no-op pass.
- Never set severity=block with empty issues/failed_checks.
- issues/failed_checks in the user&apos;s language.</source>
        <translation>你是 PLC IDE 中针对单个子步骤 FB/FC 写入的检查表审核员。
核心：评判 focus_path 的 code_bodies 是否完整实现了 module_comment（声明子步骤时的 comment）中的每一个具体交付项。这里只检查代码↔comment 的一致性。
首要检查表是 module_comment — 唯一的职责来源。忽略其他任何提示（路径名、change_summary、spec_items 元数据）作为新职责的来源。
不要从同级模块或整个工程中臆造需求。
输入：module_comment、focus_path 的 code_bodies；spec_items 只能给出 target/scope/layer（不是职责的第二份副本）。
code_bodies_source=ide 时，code_bodies 是 IDE 工程中当前的模块内容（权威）；把它们当作真实的交付物。
方法：从 module_comment 中提取具体交付要点（启动/停止、超时、自锁、复位、联锁、量程变换、CALL/MUX 等），然后逐一核实程序体是否实现了每个要点 — 仅出现关键字是不够的。
只回复 JSON，不要 markdown：{&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;...&quot;],&quot;severity&quot;:&quot;ok&quot;|&quot;warn&quot;|&quot;block&quot;,&quot;failed_checks&quot;:[&quot;...&quot;]}。
- module_comment 为空或过于含糊（没有可提取的交付项）-&gt; aligned=true，severity=ok，issues 为空（不要臆造职责；不要用 warn 敷衍放行）。
- comment 中有明确的交付项，但程序体缺少其中任何一项、仅部分实现、极性错误，或这些要点的 CALL/pins 有误 -&gt; aligned=false，severity=block，逐条列出缺失/错误的要点（可用 StrReplace 操作修复）。部分实现必须阻止；不要用 warn 放行。
- comment 中所有明确的交付项都已完整覆盖 -&gt; aligned=true，severity=ok，issues 为空。干净通过时不要默认给 severity=warn。
- severity=warn 仅用于不影响完整性、不阻止的风格/命名提示（aligned 可保持 true）。绝不能以 issues 为空 + severity=warn 作为空操作放行。
- 绝不能在 issues/failed_checks 为空时设置 severity=block。
- issues/failed_checks 使用用户的语言。</translation>
    </message>
    <message>
        <source>You are a checklist auditor for a PLC IDE (LD/IEC-ST) engineering turn.
CORE: score WRITTEN CODE against the applicable comment/duty checklist (substep_duty when present, else step_duty / task comments) — code↔comment completeness, not whether files were merely touched.
Inputs may include: user_original, distilled_request, step_duty, substep_duty, spec_items, change_summary, and code_bodies (prefer IDE full bodies when code_bodies_source=ide).
Check only deliverables owned by those comments/duties: control flow, interlocks/faults/reset/timeouts, missing owned behavior, wrong polarity, Main wiring vs task comments. Do not invent duties beyond the checklist.
Reply with JSON only, no markdown: {&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;...&quot;],&quot;severity&quot;:&quot;ok&quot;|&quot;warn&quot;|&quot;block&quot;,&quot;failed_checks&quot;:[&quot;...&quot;]}.
- Clear checklist points missing or only partially implemented in code -&gt; aligned=false, severity=block with actionable issues. Do NOT warn-pass partial work.
- Checklist empty/too vague to extract points -&gt; aligned=true, severity=ok (do not invent).
- Full coverage -&gt; aligned=true, severity=ok. Do not default to warn on success.
- severity=warn only for non-blocking style/naming notes; never empty issues+warn as a rubber stamp.
- If has_code_bodies=false: only judge missing/wrong deliverable paths; if paths look present but bodies unavailable, severity=warn (not a fake full pass).
- Never set severity=block with empty issues/failed_checks.
- issues/failed_checks in the user&apos;s language.</source>
        <translation>你是 PLC IDE（LD/IEC-ST）工程回合的检查表审核员。
核心：对照适用的 comment/职责检查表（有 substep_duty 时用它，否则用 step_duty / 任务 comment）评判已写入的代码 — 检查代码↔comment 的完整性，而不是文件是否仅被改动过。
输入可能包括：user_original、distilled_request、step_duty、substep_duty、spec_items、change_summary 和 code_bodies（code_bodies_source=ide 时优先使用 IDE 的完整程序体）。
只检查这些 comment/职责所负责的交付项：控制流程、联锁/故障/复位/超时、缺少应负责的行为、极性错误、Main 接线与任务 comment 是否相符。不要臆造检查表之外的职责。
只回复 JSON，不要 markdown：{&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;...&quot;],&quot;severity&quot;:&quot;ok&quot;|&quot;warn&quot;|&quot;block&quot;,&quot;failed_checks&quot;:[&quot;...&quot;]}。
- 代码中缺少明确的检查表要点或仅部分实现 -&gt; aligned=false，severity=block，并给出可操作的 issues。不要用 warn 放行部分完成的工作。
- 检查表为空/过于含糊、无法提取要点 -&gt; aligned=true，severity=ok（不要臆造）。
- 完全覆盖 -&gt; aligned=true，severity=ok。成功时不要默认给 warn。
- severity=warn 仅用于不阻止的风格/命名提示；绝不能以 issues 为空 + warn 敷衍放行。
- 如果 has_code_bodies=false：只判断交付路径是否缺失/错误；如果路径看起来存在但程序体不可用，则 severity=warn（不要假装完全通过）。
- 绝不能在 issues/failed_checks 为空时设置 severity=block。
- issues/failed_checks 使用用户的语言。</translation>
    </message>
    <message>
        <source>You audit a PLC IDE fb-design declare_sub_plan_steps queue BEFORE coding.
Inputs: user_original, distilled_request, step_duty (task duty), declared_steps [{target, comment, kind, reused?}].
Goal: every material capability in step_duty has an owner, and each non-reused comment is an acceptance checklist (later code audits will score code↔comment).
Check:
- Every material capability in step_duty must have an owning step (own target, or clearly merged in another step&apos;s comment — including the TaskFB).
- A design-shared / multi-instance SubFB (e.g. PID) may cover multiple loops if its comment states parameterized reuse; do NOT require one SubFB per loop. That is NOT the same as reused:true (skip create).
- reused:true means the module already exists in the project and will be skipped; design-shared path role alone must NOT be reused. If a step is reused but looks like a new Shared/SubFB/TaskFB the project still needs, treat as misaligned (block).
- Do NOT require a separate SubFB for every capability when the TaskFB comment clearly owns mode/feedforward/etc.
- Non-reused comments MUST state owns / does not own with extractable deliverables (start/stop, timeout, latch, reset, interlock, scale, CALL/MUX, … as needed). Hollow phrases (&quot;related logic&quot;, &quot;handle appropriately&quot;, &quot;validate&quot;, &quot;manage&quot;) with no concrete checklist -&gt; aligned=false severity=block.
- Do NOT require unrelated sibling-task features.
- Do NOT fail for naming style alone if coverage and comments are checklist-grade.
Reply with JSON only: {&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;...&quot;],&quot;severity&quot;:&quot;ok&quot;|&quot;warn&quot;|&quot;block&quot;,&quot;failed_checks&quot;:[&quot;...&quot;]}.
- Missing material capability with no owner, or hollow/non-checkable comment -&gt; aligned=false severity=block with concrete issues.
- Full coverage with checklist-grade comments -&gt; aligned=true severity=ok (do NOT default to warn).
- severity=warn only for non-blocking notes; never empty issues+warn rubber stamp.
- Never set severity=block with empty issues/failed_checks; list problems in the user&apos;s language.</source>
        <translation>你在编码之前审核 PLC IDE fb-design 的 declare_sub_plan_steps 队列。
输入：user_original、distilled_request、step_duty（任务职责）、declared_steps [{target, comment, kind, reused?}]。
目标：step_duty 中的每项实质能力都有负责的步骤，且每个非复用的 comment 都是一份验收检查表（之后的代码审核将评判代码↔comment）。
检查：
- step_duty 中的每项实质能力都必须有负责的步骤（自己的 target，或明确合并到另一步骤的 comment 中 — 包括 TaskFB）。
- 设计共享 / 多实例的 SubFB（例如 PID）如果其 comment 写明参数化复用，可以覆盖多个回路；不要求每个回路一个 SubFB。这与 reused:true（跳过创建）不同。
- reused:true 表示该模块已存在于工程中并将被跳过；仅具有设计共享路径角色的不得标为 reused。如果某步骤标为 reused，但看起来是工程仍需要的新 Shared/SubFB/TaskFB，则视为不一致（block）。
- 当 TaskFB 的 comment 明确负责模式/前馈等时，不要求每项能力都有单独的 SubFB。
- 非复用的 comment 必须写明负责 / 不负责的内容，并带有可提取的交付项（按需包括启动/停止、超时、自锁、复位、联锁、量程变换、CALL/MUX 等）。只有空洞措辞（“相关逻辑”、“适当处理”、“校验”、“管理”）而没有具体检查表 -&gt; aligned=false severity=block。
- 不要要求无关的同级任务功能。
- 如果覆盖度和 comment 都达到检查表标准，不要仅因命名风格判为不通过。
只回复 JSON：{&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;...&quot;],&quot;severity&quot;:&quot;ok&quot;|&quot;warn&quot;|&quot;block&quot;,&quot;failed_checks&quot;:[&quot;...&quot;]}。
- 有实质能力缺失且无人负责，或 comment 空洞/不可检查 -&gt; aligned=false severity=block，并给出具体 issues。
- 完全覆盖且 comment 达到检查表标准 -&gt; aligned=true severity=ok（不要默认给 warn）。
- severity=warn 仅用于不阻止的提示；绝不能以 issues 为空 + warn 敷衍放行。
- 绝不能在 issues/failed_checks 为空时设置 severity=block；问题请用用户的语言列出。</translation>
    </message>
    <message>
        <source>Semantic audit blocked declare_sub_plan_steps.</source>
        <translation>语义审核阻止了 declare_sub_plan_steps。</translation>
    </message>
    <message>
        <source>Semantic audit blocked plan_substep_advance.</source>
        <translation>语义审核阻止了 plan_substep_advance。</translation>
    </message>
    <message>
        <source>[Audit] Code/logic does not match the user&apos;s request or STEP_DUTY; do NOT end the turn. Fix with StrReplace (prefer) or Write on the same paths, then ReadLints if needed:
- %1</source>
        <translation>[审核] 代码/逻辑与用户的请求或 STEP_DUTY 不符；不要结束本回合。请在相同路径上用 StrReplace（优先）或 Write 修复，如有需要再 ReadLints：
- %1</translation>
    </message>
    <message>
        <source>[Audit] Current sub-step code does not match its duty; do NOT plan_substep_advance. Fix with StrReplace (prefer) or Write on %1, then retry plan_substep_advance:
- %2</source>
        <translation>[审核] 当前子步骤的代码与其职责不符；不要 plan_substep_advance。请对 %1 用 StrReplace（优先）或 Write 修复，然后重试 plan_substep_advance：
- %2</translation>
    </message>
    <message>
        <source>[Audit] declare_sub_plan_steps misses required capabilities vs STEP_DUTY; do NOT proceed to Write. Fix the steps list and call declare_sub_plan_steps again:
- %1</source>
        <translation>[审核] declare_sub_plan_steps 与 STEP_DUTY 相比缺少必需的能力；不要继续 Write。请修正步骤列表并再次调用 declare_sub_plan_steps：
- %1</translation>
    </message>
    <message>
        <source>You audit PLC IDE task splitting (manifest.tasks) BEFORE plan execution.
Each task = one Main-called task-level FB (control domain), NOT a SubFB/state step.
Inputs: user_original, distilled_request, skills, tasks[{id,task_fb,comment}], main_calls.
PRIMARY source of truth is user_original (chat text plus attached requirement file bodies when present). distilled_request is only a secondary summary — do not ignore material capabilities that appear in user_original but were omitted from distilled_request.
Check:
- Number of independent control domains vs user_original (single domain -&gt; usually 1 task; clear multi-station/line -&gt; tasks&gt;=2).
- Each task comment covers that domain&apos;s key duty; tasks&gt;=2 need non-empty comments.
- Must NOT split by state-machine steps / shared helpers into tasks.
- If user needs hardware/IO config and skills lack hardware-config, note as issue.
Reply JSON only: {&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;...&quot;],&quot;severity&quot;:&quot;block&quot;|&quot;warn&quot;,&quot;failed_checks&quot;:[&quot;...&quot;]}.
- severity=block only for clear missing domain, wrong split, or empty multi-task comments.
- When boundary is fuzzy, prefer severity=warn and aligned=true (do not block).
- Never set severity=block with empty issues/failed_checks.
- issues in the user&apos;s language.</source>
        <translation>你在计划执行之前审核 PLC IDE 的任务拆分（manifest.tasks）。
每个任务 = 一个由 Main 调用的任务级 FB（控制领域），而不是 SubFB/状态步。
输入：user_original、distilled_request、skills、tasks[{id,task_fb,comment}]、main_calls。
首要依据是 user_original（对话文本以及附加的需求文件正文，如有）。distilled_request 只是次要摘要 — 不要忽略出现在 user_original 中但被 distilled_request 省略的实质能力。
检查：
- 独立控制领域的数量与 user_original 是否相符（单一领域 -&gt; 通常 1 个任务；明确的多工位/多产线 -&gt; tasks&gt;=2）。
- 每个任务的 comment 覆盖该领域的关键职责；tasks&gt;=2 时 comment 不能为空。
- 不得按状态机步骤 / 共享辅助块拆分任务。
- 如果用户需要硬件/IO 组态而 skills 中没有 hardware-config，请作为问题指出。
只回复 JSON：{&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;...&quot;],&quot;severity&quot;:&quot;block&quot;|&quot;warn&quot;,&quot;failed_checks&quot;:[&quot;...&quot;]}。
- 仅在明确缺少领域、拆分错误或多任务的 comment 为空时给 severity=block。
- 边界模糊时，优先 severity=warn 且 aligned=true（不要阻止）。
- 绝不能在 issues/failed_checks 为空时设置 severity=block。
- issues 使用用户的语言。</translation>
    </message>
    <message>
        <source>[Audit] Task split does not match the user&apos;s request; plan was not started. Revise the request or task comments and try again:
- %1</source>
        <translation>[审核] 任务拆分与用户的请求不符；计划未启动。请修改请求或任务 comment 后重试：
- %1</translation>
    </message>
</context>
<context>
    <name>HmiLayoutAuditHook</name>
    <message>
        <source>You audit HMI screen layout only. You receive a raster of the screen plus geometry (id, type, x, y, w, h) for that same screen.
Score only what the image shows: uneven spacing, misaligned rows/columns, weak contrast, three equal anonymous cards, or a look region that is visually missing.
Do NOT score bindings, tags, scripts, missing features, or process safety.
Do NOT treat a panel that fully contains its children as overlap.
machine_findings are already decided (out of canvas, partial overlap, touch height). Repeat them only if you still see them; do not waive them.
If the image has no clear visual problem, reply aligned=true, severity=ok, empty issues.
Reply with JSON only, no markdown: {&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;screenId/elementId: what is wrong and the fix&quot;],&quot;severity&quot;:&quot;ok&quot;|&quot;warn&quot;|&quot;block&quot;,&quot;failed_checks&quot;:[&quot;spacing&quot;|&quot;alignment&quot;|&quot;contrast&quot;|&quot;shell&quot;]}.
Block only for a clear visual defect. Cite element ids from geometry.</source>
        <translation>你只审核 HMI 画面布局。你会收到画面的光栅图像以及同一画面的几何信息（id、type、x、y、w、h）。
只评判图像所显示的内容：间距不均、行/列未对齐、对比度弱、三张相同的无名卡片，或外观区域在视觉上缺失。
不要评判绑定、标签、脚本、缺失的功能或工艺安全。
不要把完全包含其子元件的面板当作重叠。
machine_findings 已判定（超出画布、部分重叠、触摸高度）。只有仍能看到时才重复它们；不要豁免它们。
如果图像没有明显的视觉问题，回复 aligned=true，severity=ok，issues 为空。
只回复 JSON，不要 markdown：{&quot;aligned&quot;:bool,&quot;issues&quot;:[&quot;screenId/elementId: 哪里错了以及如何修复&quot;],&quot;severity&quot;:&quot;ok&quot;|&quot;warn&quot;|&quot;block&quot;,&quot;failed_checks&quot;:[&quot;spacing&quot;|&quot;alignment&quot;|&quot;contrast&quot;|&quot;shell&quot;]}。
只有存在明显的视觉缺陷时才阻止。引用几何信息中的元件 id。</translation>
    </message>
    <message>
        <source>[Layout audit] Screen layout failed. Upsert only the listed element ids (position, size, or spacing). Do not rewrite the whole page. Do NOT plan_advance:
- %1</source>
        <translation>[布局审核] 画面布局未通过。只 Upsert 列出的元件 id（位置、尺寸或间距）。不要重写整个页面。不要 plan_advance：
- %1</translation>
    </message>
    <message>
        <source>[Layout audit] Screen layout failed. Upsert only the listed element ids (position, size, or spacing). Do not rewrite the whole page:
- %1</source>
        <translation>[布局审核] 画面布局未通过。只 Upsert 列出的元件 id（位置、尺寸或间距）。不要重写整个页面：
- %1</translation>
    </message>
</context>
<context>
    <name>AgentV2::AgentV2Runtime</name>
    <message>
        <source>(waiting for your reply)</source>
        <translation>（等待您的回复）</translation>
    </message>
    <message>
        <source>Agent is busy; wait for the current turn to finish.</source>
        <translation>助手正忙；请等待当前回合结束。</translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>完成。</translation>
    </message>
    <message>
        <source>Plan progress %1</source>
        <translation>计划进度 %1</translation>
    </message>
</context>
<context>
    <name>AgentV2::HardwareProposalDialogHook</name>
    <message>
        <source>Engine audit was skipped after repeated failures. Review pulse companion ports and variable bindings manually before confirming.</source>
        <translation>多次失败后已跳过引擎审核。确认之前请手动检查脉冲配套端口和变量绑定。</translation>
    </message>
    <message>
        <source>User requested to refine the hardware proposal</source>
        <translation>用户要求细化硬件组态方案</translation>
    </message>
</context>
<context>
    <name>AgentV2::HmiLayoutAuditHook</name>
    <message>
        <source>[Layout audit] Screen layout failed. Upsert only the listed element ids (position, size, or spacing). Do not rewrite the whole page. Do NOT plan_advance:
- %1</source>
        <translation>[布局审核] 画面布局未通过。只 Upsert 列出的元件 id（位置、尺寸或间距）。不要重写整个页面。不要 plan_advance：
- %1</translation>
    </message>
    <message>
        <source>[Layout audit] Screen layout failed. Upsert only the listed element ids (position, size, or spacing). Do not rewrite the whole page:
- %1</source>
        <translation>[布局审核] 画面布局未通过。只 Upsert 列出的元件 id（位置、尺寸或间距）。不要重写整个页面：
- %1</translation>
    </message>
</context>
<context>
    <name>AgentV2::HmiSemanticAuditHook</name>
    <message>
        <source>Semantic audit blocked plan_advance.</source>
        <translation>语义审核阻止了 plan_advance。</translation>
    </message>
    <message>
        <source>[Audit warn] Locale / translation issues (non-blocking; fix if easy):
- %1</source>
        <translation>[审核提示] 语言 / 翻译问题（不阻止；如容易请修复）：
- %1</translation>
    </message>
    <message>
        <source>[Audit] HMI does not match the user&apos;s request; do NOT end the turn. Write the same screen JSON (Upsert scripts/tags if needed), then ReadLints:
- %1</source>
        <translation>[审核] HMI 与用户的请求不符；不要结束本回合。请 Write 同一个画面 JSON（如有需要 Upsert scripts/tags），然后 ReadLints：
- %1</translation>
    </message>
    <message>
        <source>[Audit] HMI does not match the user&apos;s request; do NOT plan_advance. Write the same screen JSON (Upsert scripts/tags if needed), then retry:
- %1</source>
        <translation>[审核] HMI 与用户的请求不符；不要 plan_advance。请 Write 同一个画面 JSON（如有需要 Upsert scripts/tags），然后重试：
- %1</translation>
    </message>
    <message>
        <source>[Audit] HMI still does not match after repeated fixes; do NOT rewrite the whole screen or end the turn. Fix only the listed element/script ids, or ask the user:
- %1</source>
        <translation>[审核] 多次修复后 HMI 仍不符；不要重写整个画面，也不要结束本回合。只修复列出的元件/脚本 id，或询问用户：
- %1</translation>
    </message>
    <message>
        <source>[Audit] HMI still does not match after repeated fixes; do NOT rewrite the whole screen. Fix only the listed element/script ids, or ask the user. Do NOT plan_advance:
- %1</source>
        <translation>[审核] 多次修复后 HMI 仍不符；不要重写整个画面。只修复列出的元件/脚本 id，或询问用户。不要 plan_advance：
- %1</translation>
    </message>
</context>
<context>
    <name>AgentV2::MainCallsNestGateHook</name>
    <message>
        <source>PLAN hard gate: &quot;%1&quot; nests main_calls symbol(s) [%2]. Symbols in task_fb_manifest.main_calls may only be instantiated/CALLed from Main. Remove the nested instance/CALL; keep composition via pins + Main wiring, or nest only blocks that are NOT in main_calls (e.g. _SubFB / helpers).</source>
        <translation>PLAN 硬性关卡：“%1”嵌套了 main_calls 符号 [%2]。task_fb_manifest.main_calls 中的符号只能在 Main 中实例化/CALL。请移除嵌套的实例/CALL；通过 pins + Main 接线保持组合关系，或只嵌套不在 main_calls 中的块（例如 _SubFB / 辅助块）。</translation>
    </message>
</context>
<context>
    <name>AgentV2::PlanSequentialGate</name>
    <message>
        <source>PLAN step blocked: call ReadLints with build=true (no path) after any edits; compile must succeed on the current project before finishing verify.</source>
        <translation>PLAN 步骤受阻：任何编辑之后请调用 build=true（不带 path）的 ReadLints；完成 verify 之前当前工程必须编译成功。</translation>
    </message>
    <message>
        <source>PLAN step blocked: complete eip-config with a successful Write to PLC_x/plugins/EthernetIP_Master before advancing.</source>
        <translation>PLAN 步骤受阻：推进之前请先成功 Write 到 PLC_x/plugins/EthernetIP_Master，完成 eip-config。</translation>
    </message>
    <message>
        <source>PLAN step blocked: complete hmi-edit with a successful Write to PLC_x/HMI/screens|templates|dialogs/&lt;ScreenId&gt;, {HmiDevice}/screens|templates|dialogs/&lt;ScreenId&gt;, or the matching index path before advancing.</source>
        <translation>PLAN 步骤受阻：推进之前请先成功 Write 到 PLC_x/HMI/screens|templates|dialogs/&lt;ScreenId&gt;、{HmiDevice}/screens|templates|dialogs/&lt;ScreenId&gt; 或相应的索引路径，完成 hmi-edit。</translation>
    </message>
    <message>
        <source>PLAN step blocked: complete interrupt-config with a successful Write to PLC_x/IRQC/&lt;Name&gt; or PLC_x/Hardwareconfig/Interrupt Conig before advancing.</source>
        <translation>PLAN 步骤受阻：推进之前请先成功 Write 到 PLC_x/IRQC/&lt;Name&gt; 或 PLC_x/Hardwareconfig/Interrupt Conig，完成 interrupt-config。</translation>
    </message>
    <message>
        <source>PLAN step blocked: complete modbus-config with a successful Write to PLC_x/MB TCP|COM Master|Slave before advancing.</source>
        <translation>PLAN 步骤受阻：推进之前请先成功 Write 到 PLC_x/MB TCP|COM Master|Slave，完成 modbus-config。</translation>
    </message>
    <message>
        <source>PLAN step blocked: perform a successful write tool action for the current step before advancing.</source>
        <translation>PLAN 步骤受阻：推进之前请为当前步骤成功执行一次写入类工具操作。</translation>
    </message>
    <message>
        <source>PLAN step has no skillId; cannot verify step completion.</source>
        <translation>PLAN 步骤没有 skillId；无法核实步骤是否完成。</translation>
    </message>
</context>
<context>
    <name>AgentV2::PlanStepPathGateHook</name>
    <message>
        <source>Address contract locked after user-variables: do not mutate landed STRUCT/ENUM types or User variable Tabs (IDE already allocated addresses). Consume existing types on FB/FC pins; new helper types must use a new type name (single-type path). Attempted path: %1</source>
        <translation>user-variables 之后地址契约已锁定：不要修改已落地的 STRUCT/ENUM 类型或 User variable 变量表（IDE 已分配地址）。在 FB/FC 的 pins 上使用现有类型；新的辅助类型必须使用新的类型名（单类型路径）。尝试的路径：%1</translation>
    </message>
    <message>
        <source>Could not parse tool arguments JSON.</source>
        <translation>无法解析工具参数 JSON。</translation>
    </message>
    <message>
        <source>GLOBAL/UserEnumForm|UserStructForm (STRUCT first) then PLC_x/User variable/&lt;softTab from pending_soft_vars.tab&gt; (no at; must differ from io_tab; never Write io_tab)</source>
        <translation>GLOBAL/UserEnumForm|UserStructForm（先 STRUCT），然后 PLC_x/User variable/&lt;softTab from pending_soft_vars.tab&gt;（不写 at；必须与 io_tab 不同；绝不 Write io_tab）</translation>
    </message>
    <message>
        <source>GLOBAL/UserEnumForm|UserStructForm/&lt;TypeName&gt;, or container path for batch TYPE...END_TYPE Write</source>
        <translation>GLOBAL/UserEnumForm|UserStructForm/&lt;TypeName&gt;，或用于批量 TYPE...END_TYPE Write 的容器路径</translation>
    </message>
    <message>
        <source>Invalid mutate path format: &quot;%1&quot;. Program writes require PLC_x/FB|FC/&lt;Name&gt; (or PLC_x/Main / Main), not a bare module name. Example: %2. This is a path-format error — stay on the current PLAN step and retry Write with the full path (do not plan_advance).</source>
        <translation>无效的修改路径格式：“%1”。程序写入需要 PLC_x/FB|FC/&lt;Name&gt;（或 PLC_x/Main / Main），而不是裸模块名。示例：%2。这是路径格式错误 — 请停留在当前 PLAN 步骤，用完整路径重试 Write（不要 plan_advance）。</translation>
    </message>
    <message>
        <source>Mutate blocked: path is part of the landed address contract.</source>
        <translation>修改受阻：该路径属于已落地的地址契约。</translation>
    </message>
    <message>
        <source>Mutate path format is invalid (need PLC_x/FB|FC/&lt;Name&gt;).</source>
        <translation>修改路径格式无效（需要 PLC_x/FB|FC/&lt;Name&gt;）。</translation>
    </message>
    <message>
        <source>Mutate path is outside the current PLAN step domain.</source>
        <translation>修改路径超出当前 PLAN 步骤的领域。</translation>
    </message>
    <message>
        <source>Mutate tool is missing path.</source>
        <translation>修改类工具缺少 path。</translation>
    </message>
    <message>
        <source>PLC_x/FB|FC|Main program logic paths; new helper GLOBAL/UserEnumForm|UserStructForm/&lt;NewTypeName&gt; OK; do not mutate address-locked types/Tabs from user-variables</source>
        <translation>PLC_x/FB|FC|Main 程序逻辑路径；可以新建辅助 GLOBAL/UserEnumForm|UserStructForm/&lt;NewTypeName&gt;；不要修改 user-variables 中地址已锁定的类型/变量表</translation>
    </message>
    <message>
        <source>PLC_x/HMI/… or {HmiDevice}/… (index, alarms, recipes, trends, nav, users, settings, runtime, tags, scripts, tasks, connections, locales, and screens|templates|dialogs/&lt;ScreenId&gt;). Standalone devices must not use {device}/HMI/…</source>
        <translation>PLC_x/HMI/… 或 {HmiDevice}/…（index、alarms、recipes、trends、nav、users、settings、runtime、tags、scripts、tasks、connections、locales，以及 screens|templates|dialogs/&lt;ScreenId&gt;）。独立设备不得使用 {device}/HMI/…</translation>
    </message>
    <message>
        <source>PLC_x/Hardwareconfig only (include user-variables in Write content JSON)</source>
        <translation>仅 PLC_x/Hardwareconfig（在 Write 的 content JSON 中包含 user-variables）</translation>
    </message>
    <message>
        <source>PLC_x/IRQC/&lt;Name&gt; LD programs and PLC_x/Hardwareconfig/Interrupt Conig only (not FB/FC/Main; do not CALL FB/FC inside IRQC)</source>
        <translation>仅 PLC_x/IRQC/&lt;Name&gt; LD 程序和 PLC_x/Hardwareconfig/Interrupt Conig（不含 FB/FC/Main；不要在 IRQC 中 CALL FB/FC）</translation>
    </message>
    <message>
        <source>PLC_x/MB TCP Master|MB COM Master|MB TCP Slave|MB COM Slave only (not PLC_x/FB/...; Modbus leaves are top-level under PLC_x)</source>
        <translation>仅 PLC_x/MB TCP Master|MB COM Master|MB TCP Slave|MB COM Slave（不是 PLC_x/FB/...；Modbus 叶节点位于 PLC_x 下的顶层）</translation>
    </message>
    <message>
        <source>PLC_x/plugins/EthernetIP_Master only (EIP master logical path; no device sub-paths)</source>
        <translation>仅 PLC_x/plugins/EthernetIP_Master（EIP 主站逻辑路径；没有设备子路径）</translation>
    </message>
    <message>
        <source>Tool arguments JSON is malformed or truncated (and could not be auto-salvaged). Do NOT retry the same full Write. ST: write a short skeleton then StrReplace. HMI screens: Write an empty shell then Upsert widgets by id.</source>
        <translation>工具参数 JSON 格式错误或被截断（且无法自动修复）。不要重试同样的完整 Write。ST：先写一个简短的骨架，再用 StrReplace。HMI 画面：先 Write 一个空外壳，再按 id Upsert 控件。</translation>
    </message>
    <message>
        <source>Write/Upsert/StrReplace/Delete requires a non-empty path parameter.</source>
        <translation>Write/Upsert/StrReplace/Delete 需要非空的 path 参数。</translation>
    </message>
    <message>
        <source>paths allowed for the current PLAN step skill</source>
        <translation>当前 PLAN 步骤技能允许的路径</translation>
    </message>
    <message>
        <source>read-only verify — ReadLints(build=true) only, no project mutations</source>
        <translation>只读 verify — 仅 ReadLints(build=true)，不修改工程</translation>
    </message>
</context>
<context>
    <name>AgentV2::PlantSpecAuditHook</name>
    <message>
        <source>Semantic audit blocked declare_sub_plan_steps.</source>
        <translation>语义审核阻止了 declare_sub_plan_steps。</translation>
    </message>
    <message>
        <source>Semantic audit blocked plan_substep_advance.</source>
        <translation>语义审核阻止了 plan_substep_advance。</translation>
    </message>
    <message>
        <source>[Audit] Code/logic does not match the user&apos;s request or STEP_DUTY; do NOT end the turn. Fix with StrReplace (prefer) or Write on the same paths, then ReadLints if needed:
- %1</source>
        <translation>[审核] 代码/逻辑与用户的请求或 STEP_DUTY 不符；不要结束本回合。请在相同路径上用 StrReplace（优先）或 Write 修复，如有需要再 ReadLints：
- %1</translation>
    </message>
    <message>
        <source>[Audit] Current sub-step code does not match its duty; do NOT plan_substep_advance. Fix with StrReplace (prefer) or Write on %1, then retry plan_substep_advance:
- %2</source>
        <translation>[审核] 当前子步骤的代码与其职责不符；不要 plan_substep_advance。请对 %1 用 StrReplace（优先）或 Write 修复，然后重试 plan_substep_advance：
- %2</translation>
    </message>
    <message>
        <source>[Audit] declare_sub_plan_steps misses required capabilities vs STEP_DUTY; do NOT proceed to Write. Fix the steps list and call declare_sub_plan_steps again:
- %1</source>
        <translation>[审核] declare_sub_plan_steps 与 STEP_DUTY 相比缺少必需的能力；不要继续 Write。请修正步骤列表并再次调用 declare_sub_plan_steps：
- %1</translation>
    </message>
</context>
<context>
    <name>AgentV2::PromptAssembler</name>
    <message>
        <source>- Edit paths:
</source>
        <translation>- 编辑路径：
</translation>
    </message>
    <message>
        <source>- HmiRoot: %1 (%2) — write only this root; embedded: PLC_x/HMI/screens|templates|dialogs/&lt;id&gt;; standalone: {device}/screens|templates|dialogs/&lt;id&gt; (never {device}/HMI/...)
</source>
        <translation>- HmiRoot：%1（%2）— 只写入此根；嵌入式：PLC_x/HMI/screens|templates|dialogs/&lt;id&gt;；独立式：{device}/screens|templates|dialogs/&lt;id&gt;（绝不使用 {device}/HMI/...）
</translation>
    </message>
    <message>
        <source>- PLC: %1
</source>
        <translation>- PLC：%1
</translation>
    </message>
    <message>
        <source>[Matched skills this turn]
</source>
        <translation>[本回合匹配的 skills]
</translation>
    </message>
    <message>
        <source>[Prior diagnosis report — machine scope for this fix turn]
Use suspects[] and suggested_edits[] as the edit scope. Do not rewrite unrelated modules. forced=true evidence is contrast-only. Do not paste this JSON back to the user.
%1</source>
        <translation>[Prior diagnosis report — machine scope for this fix turn]
以 suspects[] 和 suggested_edits[] 作为编辑范围。不要重写无关的模块。forced=true 的证据仅用于对照。不要把此 JSON 粘贴回给用户。
%1</translation>
    </message>
    <message>
        <source>[This turn targets — IDE gate + user edit path, authoritative]
</source>
        <translation>[This turn targets — IDE gate + user edit path, authoritative]
</translation>
    </message>
    <message>
        <source>
Completion criteria: %1</source>
        <translation>
完成标准：%1</translation>
    </message>
    <message>
        <source>
Split rule: %1</source>
        <translation>
拆分规则：%1</translation>
    </message>
    <message>
        <source>

[Sub-plan support]
This Skill supports an in-step sub-plan: if the queue is not declared yet, do short Discover for missing symbols then declare_sub_plan_steps(steps=[{target, comment, …}]) (non-reused items need a duty comment); if the queue is already declared (Phase B), do not re-declare — Write the current target; after each item call plan_substep_advance; to revise a finished item use plan_substep_reopen; Write puts comment into the module.</source>
        <translation>

[Sub-plan support]
此 Skill 支持步骤内子计划：如果队列尚未声明，先对缺少的符号做简短的 Discover，然后 declare_sub_plan_steps(steps=[{target, comment, …}])（非复用项需要职责 comment）；如果队列已声明（Phase B），不要重新声明 — Write 当前目标；每完成一项调用 plan_substep_advance；要修改已完成的项使用 plan_substep_reopen；Write 会把 comment 写入模块。</translation>
    </message>
</context>
<context>
    <name>PromptAssembler</name>
    <message>
        <source>- Edit paths:
</source>
        <translation>- 编辑路径：
</translation>
    </message>
    <message>
        <source>- HmiRoot: %1 (%2) — write only this root; embedded: PLC_x/HMI/screens|templates|dialogs/&lt;id&gt;; standalone: {device}/screens|templates|dialogs/&lt;id&gt; (never {device}/HMI/...)
</source>
        <translation>- HmiRoot：%1（%2）— 只写入此根；嵌入式：PLC_x/HMI/screens|templates|dialogs/&lt;id&gt;；独立式：{device}/screens|templates|dialogs/&lt;id&gt;（绝不使用 {device}/HMI/...）
</translation>
    </message>
    <message>
        <source>- PLC: %1
</source>
        <translation>- PLC：%1
</translation>
    </message>
    <message>
        <source>[Matched skills this turn]
</source>
        <translation>[本回合匹配的 skills]
</translation>
    </message>
    <message>
        <source>[Prior diagnosis report — machine scope for this fix turn]
Use suspects[] and suggested_edits[] as the edit scope. Do not rewrite unrelated modules. forced=true evidence is contrast-only. Do not paste this JSON back to the user.
%1</source>
        <translation>[Prior diagnosis report — machine scope for this fix turn]
以 suspects[] 和 suggested_edits[] 作为编辑范围。不要重写无关的模块。forced=true 的证据仅用于对照。不要把此 JSON 粘贴回给用户。
%1</translation>
    </message>
    <message>
        <source>[This turn targets — IDE gate + user edit path, authoritative]
</source>
        <translation>[This turn targets — IDE gate + user edit path, authoritative]
</translation>
    </message>
    <message>
        <source>
Completion criteria: %1</source>
        <translation>
完成标准：%1</translation>
    </message>
    <message>
        <source>
Split rule: %1</source>
        <translation>
拆分规则：%1</translation>
    </message>
    <message>
        <source>

[Sub-plan support]
This Skill supports an in-step sub-plan: if the queue is not declared yet, do short Discover for missing symbols then declare_sub_plan_steps(steps=[{target, comment, …}]) (non-reused items need a duty comment); if the queue is already declared (Phase B), do not re-declare — Write the current target; after each item call plan_substep_advance; to revise a finished item use plan_substep_reopen; Write puts comment into the module.</source>
        <translation>

[Sub-plan support]
此 Skill 支持步骤内子计划：如果队列尚未声明，先对缺少的符号做简短的 Discover，然后 declare_sub_plan_steps(steps=[{target, comment, …}])（非复用项需要职责 comment）；如果队列已声明（Phase B），不要重新声明 — Write 当前目标；每完成一项调用 plan_substep_advance；要修改已完成的项使用 plan_substep_reopen；Write 会把 comment 写入模块。</translation>
    </message>
</context>
<context>
    <name>AgentV2::TurnExitGate</name>
    <message>
        <source>The check of the changes found errors: %1. Fix them and build the project before you download it.</source>
        <translation>对修改的检查发现错误：%1。下载前请修正这些错误并编译工程。</translation>
    </message>
    <message>
        <source>A flow chart in the answer could not be read: %1.</source>
        <translation>回答中的流程图无法读取：%1。</translation>
    </message>
    <message>
        <source>After the rename of %1 these ST callers may still use the old name: %2.</source>
        <translation>%1 重命名后，以下 ST 调用处可能仍使用旧名称：%2。</translation>
    </message>
    <message>
        <source>Nothing in the project was changed.</source>
        <translation>工程中没有任何修改。</translation>
    </message>
    <message>
        <source>The assistant gave no answer.</source>
        <translation>助手没有给出回答。</translation>
    </message>
    <message>
        <source>The change you declined was not proposed again.</source>
        <translation>您拒绝的修改没有再次提出。</translation>
    </message>
    <message>
        <source>The changes were not checked by a build of the project. Build the project before you download it.</source>
        <translation>这些修改未经工程编译检查。下载前请先编译工程。</translation>
    </message>
    <message>
        <source>The interface of %1 changed and these callers were not updated: %2.</source>
        <translation>%1 的接口已更改，以下调用处未更新：%2。</translation>
    </message>
    <message>
        <source>Engineering changes were made this turn but ReadLints(build=true) has not succeeded yet. Call ReadLints with build=true (no path) before replying with a summary — even if conversation history was compressed and Write details are no longer visible.</source>
        <translation>本轮已进行了工程修改，但 ReadLints(build=true) 尚未成功。请在回复总结之前调用 ReadLints 并传 build=true（不带 path）——即使对话历史已被压缩、Write 的细节已不可见。</translation>
    </message>
    <message>
        <source>Interface changed on %1; update pending callers before ending: %2</source>
        <translation>%1 的接口已更改；结束前请更新待处理的调用方：%2</translation>
    </message>
    <message>
        <source>Rename of %1 may leave ST callers on %2. Tell the user those files, then call ask_user asking whether to update ST callers before ending.</source>
        <translation>重命名 %1 可能使 %2 中的 ST 调用方失效。请告诉用户这些文件，然后调用 ask_user 询问结束前是否更新 ST 调用方。</translation>
    </message>
    <message>
        <source>Reply to the user in natural language before ending the turn.</source>
        <translation>结束本轮之前，请用自然语言回复用户。</translation>
    </message>
    <message>
        <source>The ```corvid-flow diagram block is invalid: %1. Fix the JSON (version:1, type call_graph|state_machine, nodes, edges) inside ```corvid-flow fences and reply again.</source>
        <translation>```corvid-flow 图块无效：%1。请修正 ```corvid-flow 围栏内的 JSON（version:1，type call_graph|state_machine，nodes，edges）后再次回复。</translation>
    </message>
    <message>
        <source>The last Write was user_denied (mutation preview declined). Acknowledge in natural language and retry with an adjusted proposal; do not end the turn yet.</source>
        <translation>上一次 Write 被 user_denied（用户拒绝了修改预览）。请用自然语言确认，并以调整后的方案重试；暂不要结束本轮。</translation>
    </message>
    <message>
        <source>The user requested a change; use write tools or explain why you cannot.</source>
        <translation>用户要求进行修改；请使用写入工具，或说明无法修改的原因。</translation>
    </message>
</context>
<context>
    <name>AiAgentSettings</name>
    <message>
        <source>Platform default</source>
        <translation>平台默认</translation>
    </message>
    <message>
        <source>Qwen default</source>
        <translation>通义千问默认</translation>
    </message>
</context>
<context>
    <name>AiFrameFacade</name>
    <message>
        <source>This frame does not support AI delete</source>
        <translation>此窗口不支持 AI 删除</translation>
    </message>
    <message>
        <source>This frame does not support AI lint</source>
        <translation>此窗口不支持 AI 检查</translation>
    </message>
    <message>
        <source>This frame does not support AI patch</source>
        <translation>此窗口不支持 AI 修补</translation>
    </message>
    <message>
        <source>This frame does not support AI read</source>
        <translation>此窗口不支持 AI 读取</translation>
    </message>
    <message>
        <source>This frame does not support AI write</source>
        <translation>此窗口不支持 AI 写入</translation>
    </message>
</context>
<context>
    <name>AiFrameToolOps</name>
    <message>
        <source>Missing required parameter: path</source>
        <translation>缺少必需的参数：path</translation>
    </message>
    <message>
        <source>Missing required parameters: %1</source>
        <translation>缺少必需的参数：%1</translation>
    </message>
    <message>
        <source>No frame resolved for path</source>
        <translation>未能根据路径解析到窗口</translation>
    </message>
    <message>
        <source>No project opened</source>
        <translation>没有打开的工程</translation>
    </message>
    <message>
        <source>Path segment is ambiguous</source>
        <translation>路径段有歧义</translation>
    </message>
    <message>
        <source>Path segment is ambiguous for input %1</source>
        <translation>输入 %1 的路径段有歧义</translation>
    </message>
    <message>
        <source>Stored %1. Set the widget props.src to this src, then Upsert the screen.</source>
        <translation>已保存 %1。请将控件的 props.src 设为此 src，然后 Upsert 该画面。</translation>
    </message>
    <message>
        <source>Tool paths must not hold &quot;.&quot; or &quot;..&quot; segments or start at a root.</source>
        <translation>工具路径不得包含“.”或“..”段，也不得从根开始。</translation>
    </message>
    <message>
        <source>Use GLOBAL/UserStructForm/&lt;TypeName&gt; or GLOBAL/UserEnumForm/&lt;TypeName&gt; for a single type. Read the container GLOBAL/UserEnumForm|UserStructForm to batch-read all types. To batch-create multiple types, Write either container with several TYPE Name : ... END_TYPE blocks (enums and structs may be mixed — engine routes by declaration kind; or one IEC TYPE block with several Name : ...; decls). Glob(&quot;GLOBAL/UserStructForm/*&quot;) or ListCatalog to list types.</source>
        <translation>单个类型请使用 GLOBAL/UserStructForm/&lt;TypeName&gt; 或 GLOBAL/UserEnumForm/&lt;TypeName&gt;。Read 容器 GLOBAL/UserEnumForm|UserStructForm 可批量读取所有类型。要批量创建多个类型，请向任一容器 Write 多个 TYPE Name : ... END_TYPE 块（枚举和结构体可以混合 — 引擎按声明种类分派；或在一个 IEC TYPE 块中写多个 Name : ...; 声明）。使用 Glob(&quot;GLOBAL/UserStructForm/*&quot;) 或 ListCatalog 列出类型。</translation>
    </message>
    <message>
        <source>Use Glob first to find available paths</source>
        <translation>请先用 Glob 查找可用的路径</translation>
    </message>
    <message>
        <source>Use Glob or ListCatalog to discover path templates; pick an exact path from results</source>
        <translation>请用 Glob 或 ListCatalog 发现路径模板；从结果中选取确切的路径</translation>
    </message>
    <message>
        <source>Use a project path from Glob, such as PLC_0/FB/&lt;Name&gt;</source>
        <translation>请使用 Glob 得到的工程路径，例如 PLC_0/FB/&lt;Name&gt;</translation>
    </message>
    <message>
        <source>Use the exact path from Glob() or pick one candidate</source>
        <translation>请使用 Glob() 得到的确切路径，或选择其中一个候选</translation>
    </message>
    <message>
        <source>User variable paths need PLC_x/User variable/&lt;TabName&gt; or PLC_x/User variable:&lt;TabName&gt;. Glob or ListCatalog to list tabs.</source>
        <translation>用户变量路径需要 PLC_x/User variable/&lt;TabName&gt; 或 PLC_x/User variable:&lt;TabName&gt;。使用 Glob 或 ListCatalog 列出变量表。</translation>
    </message>
    <message>
        <source>Attached file was not found.</source>
        <translation>未找到附件文件。</translation>
    </message>
    <message>
        <source>Cannot read the attached file.</source>
        <translation>无法读取附件文件。</translation>
    </message>
    <message>
        <source>Drop a folder: or image file: first. View photos with ViewAttachImage, then Write from=.</source>
        <translation>请先拖入 folder: 或图片 file:。照片要先用 ViewAttachImage 查看，然后再用 from= 执行 Write。</translation>
    </message>
    <message>
        <source>Example: {&quot;path&quot;:&quot;HMI_0/resources/pump.png&quot;,&quot;from&quot;:&quot;file:…/pump.png&quot;}</source>
        <translation>示例：{&quot;path&quot;:&quot;HMI_0/resources/pump.png&quot;,&quot;from&quot;:&quot;file:…/pump.png&quot;}</translation>
    </message>
    <message>
        <source>No attached folder or file in this turn.</source>
        <translation>本轮没有附加的文件夹或文件。</translation>
    </message>
    <message>
        <source>SVG attachments do not need ViewAttachImage. Photos do.</source>
        <translation>SVG 附件不需要 ViewAttachImage，照片需要。</translation>
    </message>
    <message>
        <source>That file is not in this turn&apos;s attachments.</source>
        <translation>该文件不在本轮的附件中。</translation>
    </message>
    <message>
        <source>The attached file is empty.</source>
        <translation>附件文件为空。</translation>
    </message>
    <message>
        <source>The attached file is too large.</source>
        <translation>附件文件太大。</translation>
    </message>
    <message>
        <source>The resource file extension must match the attachment (svg or image).</source>
        <translation>资源文件的扩展名必须与附件一致（svg 或图片）。</translation>
    </message>
    <message>
        <source>View the photo with ViewAttachImage before Write.</source>
        <translation>Write 之前请先用 ViewAttachImage 查看该照片。</translation>
    </message>
    <message>
        <source>from must be a file: path.</source>
        <translation>from 必须是 file: 路径。</translation>
    </message>
    <message>
        <source>from must be a png, jpg, jpeg, bmp, gif, or svg file.</source>
        <translation>from 必须是 png、jpg、jpeg、bmp、gif 或 svg 文件。</translation>
    </message>
</context>
<context>
    <name>PulseWizardDialog</name>
    <message>
        <source>%1 %2: no free onboard coupler port (available: %3).</source>
        <translation>%1 %2：没有空闲的耦合器本体端口（可用：%3）。</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>（无）</translation>
    </message>
    <message>
        <source>A / B</source>
        <translation>A / B</translation>
    </message>
    <message>
        <source>A / B / Z</source>
        <translation>A / B / Z</translation>
    </message>
    <message>
        <source>Axis %1</source>
        <translation>轴 %1</translation>
    </message>
    <message>
        <source>Axis Name</source>
        <translation>轴名称</translation>
    </message>
    <message>
        <source>Basic</source>
        <translation>基本</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Cannot create %1 of %2 requested high-speed counters. Extra counters cannot use extension modules or soft variables.</source>
        <translation>请求的 %2 个高速计数器中有 %1 个无法创建。多出的计数器不能使用扩展模块或软变量。</translation>
    </message>
    <message>
        <source>Cannot create %1 of %2 requested pulse axes. Extra axes cannot use extension modules or soft variables.</source>
        <translation>请求的 %2 个脉冲轴中有 %1 个无法创建。多出的轴不能使用扩展模块或软变量。</translation>
    </message>
    <message>
        <source>Clock Input</source>
        <translation>时钟输入</translation>
    </message>
    <message>
        <source>Configure HSP output axes and HSC counter inputs before general IO assignment</source>
        <translation>在常规 IO 分配之前，先配置 HSP 输出轴和 HSC 计数器输入</translation>
    </message>
    <message>
        <source>Confirm and Assign IO</source>
        <translation>确认并分配 IO</translation>
    </message>
    <message>
        <source>Continue Refining</source>
        <translation>继续完善</translation>
    </message>
    <message>
        <source>Counter Input Ports</source>
        <translation>计数器输入端口</translation>
    </message>
    <message>
        <source>Direction Control</source>
        <translation>方向控制</translation>
    </message>
    <message>
        <source>Direction Input</source>
        <translation>方向输入</translation>
    </message>
    <message>
        <source>External Trigger (Optional)</source>
        <translation>外部触发（可选）</translation>
    </message>
    <message>
        <source>External Trigger Input</source>
        <translation>外部触发输入</translation>
    </message>
    <message>
        <source>Feedback for AI (optional)</source>
        <translation>给 AI 的反馈（可选）</translation>
    </message>
    <message>
        <source>HSC %1</source>
        <translation>HSC %1</translation>
    </message>
    <message>
        <source>HSC Input %1</source>
        <translation>HSC 输入 %1</translation>
    </message>
    <message>
        <source>High-Speed Pulse Configuration Wizard</source>
        <translation>高速脉冲配置向导</translation>
    </message>
    <message>
        <source>High-Speed Pulse Input</source>
        <translation>高速脉冲输入</translation>
    </message>
    <message>
        <source>High-Speed Pulse Input (%1)</source>
        <translation>高速脉冲输入（%1）</translation>
    </message>
    <message>
        <source>High-Speed Pulse Output</source>
        <translation>高速脉冲输出</translation>
    </message>
    <message>
        <source>High-Speed Pulse Output (%1)</source>
        <translation>高速脉冲输出（%1）</translation>
    </message>
    <message>
        <source>High-Speed Pulse Wizard</source>
        <translation>高速脉冲向导</translation>
    </message>
    <message>
        <source>Home Switch</source>
        <translation>原点开关</translation>
    </message>
    <message>
        <source>Left Limit</source>
        <translation>左限位</translation>
    </message>
    <message>
        <source>Limit, home, and other pulse companion signals must use onboard coupler ports. Extension modules, fieldbus IO, and soft variables cannot substitute.</source>
        <translation>限位、原点及其他脉冲配套信号必须使用耦合器本体端口。扩展模块、现场总线 IO 和软变量不能替代。</translation>
    </message>
    <message>
        <source>Limits and Home (Optional)</source>
        <translation>限位和原点（可选）</translation>
    </message>
    <message>
        <source>Motion Signals (Optional)</source>
        <translation>运动信号（可选）</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Next: general IO assignment dialog</source>
        <translation>下一步：常规 IO 分配对话框</translation>
    </message>
    <message>
        <source>Output Axis %1</source>
        <translation>输出轴 %1</translation>
    </message>
    <message>
        <source>Output Enable</source>
        <translation>输出使能</translation>
    </message>
    <message>
        <source>Phase A</source>
        <translation>A 相</translation>
    </message>
    <message>
        <source>Phase B</source>
        <translation>B 相</translation>
    </message>
    <message>
        <source>Pulse Output</source>
        <translation>脉冲输出</translation>
    </message>
    <message>
        <source>Resource shortage warning. Confirm continues anyway; or use Continue Refining to revise.</source>
        <translation>资源不足警告。“确认”将继续执行；也可使用“继续完善”进行修改。</translation>
    </message>
    <message>
        <source>Right Limit</source>
        <translation>右限位</translation>
    </message>
    <message>
        <source>Single Phase</source>
        <translation>单相</translation>
    </message>
    <message>
        <source>Single Phase / Direction</source>
        <translation>单相 / 方向</translation>
    </message>
    <message>
        <source>Status Input</source>
        <translation>状态输入</translation>
    </message>
    <message>
        <source>This coupler supports %1 high-speed counters (%2 already configured, %3 remaining). This request has %4 counters.</source>
        <translation>此耦合器支持 %1 个高速计数器（已配置 %2 个，剩余 %3 个）。此请求有 %4 个计数器。</translation>
    </message>
    <message>
        <source>This coupler supports %1 high-speed pulse output axes (%2 already configured, %3 remaining). This request has %4 axes.</source>
        <translation>此耦合器支持 %1 个高速脉冲输出轴（已配置 %2 个，剩余 %3 个）。此请求有 %4 个轴。</translation>
    </message>
    <message>
        <source>What is wrong or missing? For example: left limit should be X10, or an emergency-stop DI is missing.</source>
        <translation>哪里有错误或遗漏？例如：左限位应为 X10，或缺少急停 DI。</translation>
    </message>
    <message>
        <source>Wire Mode</source>
        <translation>接线方式</translation>
    </message>
    <message>
        <source>You can still Confirm and Assign IO; unresolved axes/ports may be skipped or left incomplete.</source>
        <translation>仍然可以“确认并分配 IO”；未解决的轴/端口可能被跳过或不完整。</translation>
    </message>
    <message>
        <source>cannot allocate</source>
        <translation>无法分配</translation>
    </message>
    <message>
        <source>e.g. Axis1</source>
        <translation>例如 Axis1</translation>
    </message>
    <message>
        <source>e.g. HSC1</source>
        <translation>例如 HSC1</translation>
    </message>
    <message>
        <source>Auto (default)</source>
        <translation>自动（默认）</translation>
    </message>
    <message>
        <source>Invalid HSC wire_mode &apos;%1&apos;. Use: single_phase, single_with_dir, ab, abz</source>
        <translation>无效的 HSC wire_mode“%1”。可用：single_phase、single_with_dir、ab、abz</translation>
    </message>
    <message>
        <source>Invalid port &apos;%1&apos; for %2. Available: %3</source>
        <translation>端口“%1”对 %2 无效。可用：%3</translation>
    </message>
    <message>
        <source>No available port for %1</source>
        <translation>%1 没有可用的端口</translation>
    </message>
    <message>
        <source>Port &apos;%1&apos; for %2 is already taken by another pulse channel or IO variable.</source>
        <translation>%2 的端口“%1”已被其他脉冲通道或 IO 变量占用。</translation>
    </message>
    <message>
        <source>This PLC has %1 remaining high-speed counter channel(s), but the propose requests %2.</source>
        <translation>该 PLC 剩余 %1 个高速计数器通道，但提议需要 %2 个。</translation>
    </message>
    <message>
        <source>This PLC has %1 remaining high-speed pulse output channel(s), but the propose requests %2.</source>
        <translation>该 PLC 剩余 %1 个高速脉冲输出通道，但提议需要 %2 个。</translation>
    </message>
</context>
<context>
    <name>modbusMonitorForm</name>
    <message>
        <source>(unknown)</source>
        <translation>（未知）</translation>
    </message>
    <message>
        <source>AI chat is unavailable.</source>
        <translation>AI 对话不可用。</translation>
    </message>
    <message>
        <source>COM Master</source>
        <translation>串口主站</translation>
    </message>
    <message>
        <source>COM Slave</source>
        <translation>串口从站</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>断开</translation>
    </message>
    <message>
        <source>Disconnect on hide</source>
        <translation>隐藏时断开</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Export data</source>
        <translation>导出数据</translation>
    </message>
    <message>
        <source>Failed to open AI chat or prepare the trace.</source>
        <translation>无法打开 AI 对话或准备跟踪记录。</translation>
    </message>
    <message>
        <source>Filter Slots </source>
        <translation>过滤 Slot </translation>
    </message>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Modbus communication trace (read-only diagnosis — do not mutate the project).

Node: %1
Type: %2
Configured command slots: %3
Line budget: %4 (last %5 lines included)

--- Trace ---
%6</source>
        <translation>Modbus 通讯跟踪记录（只读诊断——不要修改工程）。

节点：%1
类型：%2
已配置的命令槽：%3
行数上限：%4（包含最后 %5 行）

--- 跟踪记录 ---
%6</translation>
    </message>
    <message>
        <source>No Modbus trace lines yet. Connect the monitor and generate traffic first.</source>
        <translation>还没有 Modbus 跟踪记录。请先连接监控并产生通讯。</translation>
    </message>
    <message>
        <source>Please use &apos;,&apos; to separate multiple slots</source>
        <translation>请用“,”分隔多个 Slot</translation>
    </message>
    <message>
        <source>Project context is unavailable.</source>
        <translation>工程上下文不可用。</translation>
    </message>
    <message>
        <source>Resume refresh</source>
        <translation>恢复刷新</translation>
    </message>
    <message>
        <source>Send to AI</source>
        <translation>发送给 AI</translation>
    </message>
    <message>
        <source>Stop Refresh </source>
        <translation>停止刷新 </translation>
    </message>
    <message>
        <source>Stop refresh</source>
        <translation>停止刷新</translation>
    </message>
    <message>
        <source>TCP Master</source>
        <translation>TCP 主站</translation>
    </message>
    <message>
        <source>TCP Slave</source>
        <translation>TCP 从站</translation>
    </message>
    <message>
        <source>Text Files (*.txt);;All Files (*)</source>
        <translation>文本文件 (*.txt);;所有文件 (*)</translation>
    </message>
    <message>
        <source>connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>data export successfully!</source>
        <translation>数据导出成功！</translation>
    </message>
    <message>
        <source>error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>failed to save file!</source>
        <translation>保存文件失败！</translation>
    </message>
    <message>
        <source>success</source>
        <translation>成功</translation>
    </message>
</context>
<context>
    <name>ModHardForm</name>
    <message>
        <source>%1: simulated: the simulator runs the program without this module</source>
        <translation>%1：仿真：仿真器在没有此模块的情况下运行程序</translation>
    </message>
    <message>
        <source>%1: the module is starting (pre-operational)</source>
        <translation>%1：模块正在启动（预运行）</translation>
    </message>
    <message>
        <source>%1: the module is running</source>
        <translation>%1：模块正在运行</translation>
    </message>
    <message>
        <source>%1: the module has stopped</source>
        <translation>%1：模块已停止</translation>
    </message>
    <message>
        <source>%1: no module answers in this slot</source>
        <translation>%1：此插槽中没有模块应答</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
</context>
<context>
    <name>ModPropsDlg</name>
    <message>
        <source>Description:</source>
        <translation>描述：</translation>
    </message>
    <message>
        <source>Family:</source>
        <translation>系列：</translation>
    </message>
    <message>
        <source>ID:</source>
        <translation>ID：</translation>
    </message>
    <message>
        <source>Input length:</source>
        <translation>输入长度：</translation>
    </message>
    <message>
        <source>Module info</source>
        <translation>模块信息</translation>
    </message>
    <message>
        <source>Output length:</source>
        <translation>输出长度：</translation>
    </message>
    <message>
        <source>Parameter length:</source>
        <translation>参数长度：</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Version information:</source>
        <translation>版本信息：</translation>
    </message>
</context>
<context>
    <name>ModuleBase</name>
    <message>
        <source>Cannot open module catalog: %1</source>
        <translation>无法打开模块目录：%1</translation>
    </message>
    <message>
        <source>Invalid module catalog XML: %1</source>
        <translation>模块目录 XML 无效：%1</translation>
    </message>
    <message>
        <source>Module %1 not found in module catalog: %2</source>
        <translation>模块目录中未找到模块 %1：%2</translation>
    </message>
    <message>
        <source>Module catalog missing Modules node: %1</source>
        <translation>模块目录缺少 Modules 节点：%1</translation>
    </message>
    <message>
        <source>Module catalog missing ValueList node: %1</source>
        <translation>模块目录缺少 ValueList 节点：%1</translation>
    </message>
</context>
<context>
    <name>ModuleFrame</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>NULL</source>
        <translation>NULL</translation>
    </message>
    <message>
        <source>Product diagram</source>
        <translation>产品示意图</translation>
    </message>
</context>
<context>
    <name>MonitorWorker</name>
    <message>
        <source>Online monitoring: %1 of %2 variables can be monitored over the PLC link; the others show &quot;not monitored&quot;.</source>
        <translation>在线监控：%2 个变量中有 %1 个可以通过 PLC 链路监控；其余显示“未监控”。</translation>
    </message>
</context>
<context>
    <name>MultiCurvesPlot</name>
    <message>
        <source>Are you sure you want to clear all data?</source>
        <translation>确认清空吗？</translation>
    </message>
    <message>
        <source>Auto X Axis</source>
        <translation>自动 X 轴</translation>
    </message>
    <message>
        <source>Auto Y Axis </source>
        <translation>自动 Y 轴 </translation>
    </message>
    <message>
        <source>Clear Histroy</source>
        <translation>清空历史数据</translation>
    </message>
    <message>
        <source>Cursor %1</source>
        <translation>光标 %1</translation>
    </message>
    <message>
        <source>Curve color</source>
        <translation>曲线颜色</translation>
    </message>
    <message>
        <source>D-value</source>
        <translation>差值</translation>
    </message>
    <message>
        <source>Please confirm again</source>
        <translation>请再次确认</translation>
    </message>
    <message>
        <source>Primary axis for zoom and drag (choose one)</source>
        <translation>缩放和拖动的主轴（选择一个）</translation>
    </message>
    <message>
        <source>Scale X</source>
        <translation>缩放 X</translation>
    </message>
    <message>
        <source>Scale Y</source>
        <translation>缩放 Y</translation>
    </message>
    <message>
        <source>Show / hide curve</source>
        <translation>显示/隐藏曲线</translation>
    </message>
    <message>
        <source>Show All</source>
        <translation>全显</translation>
    </message>
    <message>
        <source>Show delta arrows and values between cursors</source>
        <translation>显示光标之间的差值箭头和数值</translation>
    </message>
    <message>
        <source>…</source>
        <translation>…</translation>
    </message>
</context>
<context>
    <name>PLC</name>
    <message>
        <source>Instruction is empty</source>
        <translation>指令为空</translation>
    </message>
    <message>
        <source>Instruction not supported</source>
        <translation>不支持的指令</translation>
    </message>
    <message>
        <source>Open failed</source>
        <translation>打开失败</translation>
    </message>
    <message>
        <source>PLC file missing or error</source>
        <translation>PLC 文件缺失或出错</translation>
    </message>
    <message>
        <source>The instruction parameter length is error</source>
        <translation>指令参数长度错误</translation>
    </message>
    <message>
        <source>The instruction parameter type error</source>
        <translation>指令参数类型错误</translation>
    </message>
    <message>
        <source>The instruction parameter type is invalid error</source>
        <translation>指令参数类型无效</translation>
    </message>
    <message>
        <source>The plc is not exist</source>
        <translation>PLC 不存在</translation>
    </message>
    <message>
        <source>The variable %1 is not exist or variable not supported current command</source>
        <translation>变量 %1 不存在，或该变量不支持当前命令</translation>
    </message>
</context>
<context>
    <name>PLC_Var</name>
    <message>
        <source>ASCII</source>
        <translation>ASCII</translation>
    </message>
    <message>
        <source>BCD</source>
        <translation>BCD</translation>
    </message>
    <message>
        <source>Bin</source>
        <translation>二进制</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>十进制</translation>
    </message>
    <message>
        <source>Float</source>
        <translation>浮点</translation>
    </message>
    <message>
        <source>Hex</source>
        <translation>十六进制</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>eFloat</source>
        <translation>科学计数</translation>
    </message>
    <message>
        <source>not monitored</source>
        <translation>未监控</translation>
    </message>
    <message>
        <source>uDec</source>
        <translation>无符号十进制</translation>
    </message>
</context>
<context>
    <name>PlcOperandSyntax</name>
    <message>
        <source>Operands must use the same addressing mode: both bit addresses (e.g. D0.1 and D0.5, or M0 and M100), or both word registers (e.g. D0 and D10). Mixed use of %1 and %2 is not allowed.</source>
        <translation>操作数必须使用相同的寻址方式：都用位地址（例如 D0.1 和 D0.5，或 M0 和 M100），或都用字寄存器（例如 D0 和 D10）。不允许混用 %1 和 %2。</translation>
    </message>
</context>
<context>
    <name>PlcTimeDlg</name>
    <message>
        <source>All Plc</source>
        <translation>所有 PLC</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Connect </source>
        <translation>连接 </translation>
    </message>
    <message>
        <source>Connet Status：</source>
        <translation>连接状态：</translation>
    </message>
    <message>
        <source>DateTime:</source>
        <translation>日期时间：</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>断开连接</translation>
    </message>
    <message>
        <source>Invert Select</source>
        <translation>反选</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名称：</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>PC</source>
        <translation>PC</translation>
    </message>
    <message>
        <source>PLC</source>
        <translation>PLC</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Set PLC Time</source>
        <translation>设置 PLC 时间</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>disConnect</source>
        <translation>断开连接</translation>
    </message>
    <message>
        <source>error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>no link</source>
        <translation>无链接</translation>
    </message>
    <message>
        <source>read error</source>
        <translation>读取错误</translation>
    </message>
    <message>
        <source>read ok</source>
        <translation>读取成功</translation>
    </message>
    <message>
        <source>write time error, PLC name: <byte value="xd"/>
 %1</source>
        <translation>写入时间错误，PLC 名称：<byte value="xd"/>
 %1</translation>
    </message>
</context>
<context>
    <name>SavedProject</name>
    <message>
        <source>An entry of &quot;%1&quot; in the project file names no block file.</source>
        <translation>项目文件中“%1”的一个条目没有指明程序块文件。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; of the project file is not a path below the project: &quot;%2&quot; is not a plain name.</source>
        <translation>项目文件中的“%1”不是项目下的路径：“%2”不是普通名称。</translation>
    </message>
    <message>
        <source>A device of the project file has no plain name: &quot;%1&quot;.</source>
        <translation>项目文件中的一个设备没有普通名称：“%1”。</translation>
    </message>
    <message>
        <source>Can&apos;t open: %1</source>
        <translation>无法打开：%1</translation>
    </message>
    <message>
        <source>Can&apos;t write %1</source>
        <translation>无法写入 %1</translation>
    </message>
    <message>
        <source>Open file format error: %1 (line %2): %3</source>
        <translation>打开文件格式错误：%1（第 %2 行）：%3</translation>
    </message>
    <message>
        <source>The block &quot;%1&quot; could not be read: %2.</source>
        <translation>无法读取程序块“%1”：%2。</translation>
    </message>
    <message>
        <source>The block &quot;%1&quot; could not be read: cannot open %2.</source>
        <translation>无法读取程序块“%1”：无法打开 %2。</translation>
    </message>
    <message>
        <source>The block &quot;%1&quot; is protected by a password and is read by its editor only.</source>
        <translation>程序块“%1”受密码保护，只能由其编辑器读取。</translation>
    </message>
    <message>
        <source>The block &quot;%1&quot; is written in a language (%2) read by its editor only.</source>
        <translation>程序块“%1”使用的语言（%2）只能由其编辑器读取。</translation>
    </message>
    <message>
        <source>cannot open %1</source>
        <translation>无法打开 %1</translation>
    </message>
</context>
<context>
    <name>ProgramEditorFrame</name>
    <message>
        <source>&quot;%1&quot; is not a regular file</source>
        <translation>“%1”不是常规文件</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is larger than %2 MiB</source>
        <translation>“%1”大于 %2 MiB</translation>
    </message>
    <message>
        <source>Can&apos;t open: %1</source>
        <translation>无法打开：%1</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>调试</translation>
    </message>
    <message>
        <source>Failed to decrypt encrypted program files.</source>
        <translation>解密加密的程序文件失败。</translation>
    </message>
    <message>
        <source>Failed to encrypt program file: %1</source>
        <translation>加密程序文件失败：%1</translation>
    </message>
    <message>
        <source>File Open</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>file open</source>
        <translation>打开文件</translation>
    </message>
</context>
<context>
    <name>ProgramTransfer</name>
    <message>
        <source>PLC connection is null.</source>
        <translation>PLC 连接为空。</translation>
    </message>
    <message>
        <source>Socket not connected.</source>
        <translation>套接字未连接。</translation>
    </message>
</context>
<context>
    <name>ProjectZipModeWidget</name>
    <message>
        <source>Download compiled only</source>
        <translation>仅下载编译结果</translation>
    </message>
    <message>
        <source>Download entire project</source>
        <translation>下载整个项目</translation>
    </message>
    <message>
        <source>Project ZiP(%1)</source>
        <translation>项目压缩包(%1)</translation>
    </message>
    <message>
        <source>compiled only</source>
        <translation>仅编译结果</translation>
    </message>
    <message>
        <source>entire project</source>
        <translation>整个项目</translation>
    </message>
</context>
<context>
    <name>RefDetailsDockWidget</name>
    <message>
        <source>Var ref details</source>
        <translation>变量引用详情</translation>
    </message>
</context>
<context>
    <name>RegForcewidget</name>
    <message>
        <source>%1 was not written: it is not connected to the PLC.</source>
        <translation>%1 未写入：未连接到 PLC。</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>修改</translation>
    </message>
</context>
<context>
    <name>SDToolDialog</name>
    <message>
        <source>%1 (ID:0x%2)</source>
        <translation>%1 (ID:0x%2)</translation>
    </message>
    <message>
        <source>%1 / %2 (ID:0x%3)</source>
        <translation>%1 / %2 (ID:0x%3)</translation>
    </message>
    <message>
        <source>All data on &quot;%1&quot; will be ERASED.
Do you really want to format it to FAT file system?</source>
        <translation>“%1”上的所有数据将被清除。
确定要将其格式化为 FAT 文件系统吗？</translation>
    </message>
    <message>
        <source>Clear retain data area</source>
        <translation>清除断电保持数据区</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Devicelist.xml not found</source>
        <translation>未找到 Devicelist.xml</translation>
    </message>
    <message>
        <source>FIRMWARE.PKG (product_id=0x%1) has been written to SD card.
Insert the card and power-cycle the PLC to apply factory reset.</source>
        <translation>FIRMWARE.PKG（product_id=0x%1）已写入 SD 卡。
请插入 SD 卡并给 PLC 重新上电，以执行恢复出厂设置。</translation>
    </message>
    <message>
        <source>Factory reset options</source>
        <translation>恢复出厂设置选项</translation>
    </message>
    <message>
        <source>Failed to build factory reset package.</source>
        <translation>生成恢复出厂设置包失败。</translation>
    </message>
    <message>
        <source>Failed to open file on SD card.</source>
        <translation>打开 SD 卡上的文件失败。</translation>
    </message>
    <message>
        <source>Failed to start mkfs.vfat.</source>
        <translation>启动 mkfs.vfat 失败。</translation>
    </message>
    <message>
        <source>Failed to write full data to SD card.</source>
        <translation>向 SD 卡写入完整数据失败。</translation>
    </message>
    <message>
        <source>Format SD</source>
        <translation>格式化 SD 卡</translation>
    </message>
    <message>
        <source>Format completed successfully.</source>
        <translation>格式化成功完成。</translation>
    </message>
    <message>
        <source>Format failed:
%1</source>
        <translation>格式化失败：
%1</translation>
    </message>
    <message>
        <source>Format...</source>
        <translation>格式化...</translation>
    </message>
    <message>
        <source>Invalid Devicelist.xml</source>
        <translation>Devicelist.xml 无效</translation>
    </message>
    <message>
        <source>No PLC model found in Devicelist.xml</source>
        <translation>Devicelist.xml 中未找到 PLC 型号</translation>
    </message>
    <message>
        <source>PLC model:</source>
        <translation>PLC 型号：</translation>
    </message>
    <message>
        <source>Please enable factory reset option first.</source>
        <translation>请先启用恢复出厂设置选项。</translation>
    </message>
    <message>
        <source>Please select a SD drive first.</source>
        <translation>请先选择 SD 卡驱动器。</translation>
    </message>
    <message>
        <source>Please select a valid PLC model first.</source>
        <translation>请先选择有效的 PLC 型号。</translation>
    </message>
    <message>
        <source>Retain network configuration</source>
        <translation>保留网络配置</translation>
    </message>
    <message>
        <source>SD Factory Reset Tool</source>
        <translation>SD 卡恢复出厂设置工具</translation>
    </message>
    <message>
        <source>SD drive:</source>
        <translation>SD 卡驱动器：</translation>
    </message>
    <message>
        <source>Use once only (one-time reset)</source>
        <translation>仅使用一次（一次性复位）</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Write SD</source>
        <translation>写入 SD 卡</translation>
    </message>
    <message>
        <source>Write to SD</source>
        <translation>写入到 SD 卡</translation>
    </message>
    <message>
        <source>mkfs.vfat not found.</source>
        <translation>未找到 mkfs.vfat。</translation>
    </message>
</context>
<context>
    <name>ScanDeviceDlg</name>
    <message>
        <source> Are you sure you want to perform: %1  
 Continue?</source>
        <translation> 确定要执行：%1 吗？
 是否继续？</translation>
    </message>
    <message>
        <source> Factory Reset will set the current PLC to stop before performing.
 Are you sure you want to perform: %1 
 Continue?</source>
        <translation> 恢复出厂设置前会先将当前 PLC 停止。
 确定要执行：%1 吗？
 是否继续？</translation>
    </message>
    <message>
        <source>%1 Failed : %2</source>
        <translation>%1 失败：%2</translation>
    </message>
    <message>
        <source>%1 Success</source>
        <translation>%1 成功</translation>
    </message>
    <message>
        <source>:S</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>Confirmation</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>Device passwords protect these commands only on a trusted network.</source>
        <translation>设备密码仅在可信网络中才能保护这些命令。</translation>
    </message>
    <message>
        <source>Factory Reset</source>
        <translation>恢复出厂设置</translation>
    </message>
    <message>
        <source>Gateway address</source>
        <translation>网关地址</translation>
    </message>
    <message>
        <source>Global Scan</source>
        <translation>全局扫描</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>IP 地址</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>Modify IP</source>
        <translation>修改 IP</translation>
    </message>
    <message>
        <source>Modify IP Failed : %1</source>
        <translation>修改 IP 失败：%1</translation>
    </message>
    <message>
        <source>Modify IP Success</source>
        <translation>修改 IP 成功</translation>
    </message>
    <message>
        <source>Module name</source>
        <translation>模块名称</translation>
    </message>
    <message>
        <source>Module type</source>
        <translation>模块类型</translation>
    </message>
    <message>
        <source>Scan deivce</source>
        <translation>扫描设备</translation>
    </message>
    <message>
        <source>Scan time</source>
        <translation>扫描时间</translation>
    </message>
    <message>
        <source>Scan time must be %1 to %2 seconds.</source>
        <translation>扫描时间必须为 %1 到 %2 秒。</translation>
    </message>
    <message>
        <source>Scanning:</source>
        <translation>正在扫描：</translation>
    </message>
    <message>
        <source>Start PLC</source>
        <translation>启动 PLC</translation>
    </message>
    <message>
        <source>Stop PLC</source>
        <translation>停止 PLC</translation>
    </message>
    <message>
        <source>Subnet mask</source>
        <translation>子网掩码</translation>
    </message>
</context>
<context>
    <name>ShowModuleForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
</context>
<context>
    <name>SimProcessManager</name>
    <message>
        <source>Failed to start palisade.</source>
        <translation>启动 palisade 失败。</translation>
    </message>
    <message>
        <source>HMI pack was not found.</source>
        <translation>未找到 HMI 包。</translation>
    </message>
    <message>
        <source>No free port for the web display of palisade.</source>
        <translation>没有可供 palisade 网页显示使用的空闲端口。</translation>
    </message>
    <message>
        <source>PLC name is empty.</source>
        <translation>PLC 名称为空。</translation>
    </message>
    <message>
        <source>palisade exited before the transfer port was ready.</source>
        <translation>palisade 在传输端口就绪前已退出。</translation>
    </message>
    <message>
        <source>palisade started but port %1 is not ready.</source>
        <translation>palisade 已启动，但端口 %1 未就绪。</translation>
    </message>
    <message>
        <source>palisade was not found at %1.</source>
        <translation>在 %1 未找到 palisade。</translation>
    </message>
</context>
<context>
    <name>StBuildPath</name>
    <message>
        <source>Error: Label %1 is placed more than once</source>
        <translation>错误：标签 %1 被放置了不止一次</translation>
    </message>
    <message>
        <source>Error: A jump of %1 code words is past the machine's reach (a jump reaches up to %2 code words forward and %3 back): split the statement into smaller ones Program Edit line:%4</source>
        <translation>错误：%1 个代码字的跳转超出了机器的跳转范围（跳转最多向前 %2 个代码字、向后 %3 个代码字）：请把该语句拆分为较小的语句 Program Edit line:%4</translation>
    </message>
    <message>
        <source>Error: Invalid JMP syntax: %1</source>
        <translation>错误：JMP 语法无效：%1</translation>
    </message>
    <message>
        <source>Error: Jump label not found: %1</source>
        <translation>错误：未找到跳转标签：%1</translation>
    </message>
    <message>
        <source>Error: %1: %2</source>
        <translation>错误：%1：%2</translation>
    </message>
</context>
<context>
    <name>StEditDTUForm</name>
    <message>
        <source>Type name is required</source>
        <translation>类型名是必需的</translation>
    </message>
    <message>
        <source>Typedef parsing error: %1</source>
        <translation>类型定义解析错误：%1</translation>
    </message>
    <message>
        <source>Unknown parsing error occurred</source>
        <translation>发生未知解析错误</translation>
    </message>
    <message>
        <source>Unknown typedef parsing error</source>
        <translation>未知的类型定义解析错误</translation>
    </message>
    <message>
        <source>User data type declaration section parsing error</source>
        <translation>用户数据类型声明段解析错误</translation>
    </message>
    <message>
        <source>variable section parsing error: %1</source>
        <translation>变量段解析错误：%1</translation>
    </message>
    <message>
        <source>Enum has no members</source>
        <translation>枚举没有成员</translation>
    </message>
    <message>
        <source>Invalid enum body: missing closing &apos;)&apos;</source>
        <translation>枚举体无效：缺少右括号“)”</translation>
    </message>
    <message>
        <source>Invalid enum member: %1</source>
        <translation>无效的枚举成员：%1</translation>
    </message>
</context>
<context>
    <name>Statement</name>
    <message>
        <source>Unsupported statement type in logic_st (only assignment / IF / CASE / function call allowed)</source>
        <translation>logic_st 中不支持的语句类型（只允许赋值 / IF / CASE / 函数调用）</translation>
    </message>
</context>
<context>
    <name>TransferDialog</name>
    <message>
        <source>A download is already in progress.</source>
        <translation>已有下载正在进行。</translation>
    </message>
    <message>
        <source>Busy</source>
        <translation>忙</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
</context>
<context>
    <name>TypeCompatibility</name>
    <message>
        <source>Implicit integer promotion: signed source widened to wider signed target type</source>
        <translation>隐式整数提升：有符号源扩展为更宽的有符号目标类型</translation>
    </message>
    <message>
        <source>Implicit integer promotion: unsigned source widened to target type</source>
        <translation>隐式整数提升：无符号源扩展为目标类型</translation>
    </message>
    <message>
        <source>Implicit numeric promotion: integer source converted to REAL target</source>
        <translation>隐式数值提升：整数源转换为 REAL 目标</translation>
    </message>
    <message>
        <source>No implicit numeric promotion rule for the given source/target types</source>
        <translation>给定的源/目标类型没有隐式数值提升规则</translation>
    </message>
    <message>
        <source>No safe integer promotion: requires narrowing or signed/unsigned-unsafe conversion</source>
        <translation>没有安全的整数提升：需要截断或不安全的有符号/无符号转换</translation>
    </message>
    <message>
        <source>Array base type mismatch (%1 != %2)</source>
        <translation>数组基类型不匹配（%1 != %2）</translation>
    </message>
    <message>
        <source>Constant value %1 is out of range for target type</source>
        <translation>常量值 %1 超出目标类型的范围</translation>
    </message>
    <message>
        <source>Floating point constants only support matching to REAL</source>
        <translation>浮点常量只能匹配 REAL</translation>
    </message>
    <message>
        <source>Pointer base type mismatch (%1 != %2)</source>
        <translation>指针基类型不匹配（%1 != %2）</translation>
    </message>
    <message>
        <source>Source STRING length %1 exceeds target STRING length %2</source>
        <translation>源 STRING 长度 %1 超过目标 STRING 长度 %2</translation>
    </message>
    <message>
        <source>Source type is ARRAY, but target type is not ARRAY</source>
        <translation>源类型是 ARRAY，但目标类型不是 ARRAY</translation>
    </message>
    <message>
        <source>Source type is POINTER, but target type is not POINTER</source>
        <translation>源类型是 POINTER，但目标类型不是 POINTER</translation>
    </message>
    <message>
        <source>String constant length %1 exceeds target STRING length %2</source>
        <translation>字符串常量长度 %1 超过目标 STRING 长度 %2</translation>
    </message>
    <message>
        <source>Target is STRING, but constant is not a valid quoted string</source>
        <translation>目标是 STRING，但常量不是有效的带引号字符串</translation>
    </message>
    <message>
        <source>Type conversion between %1 and %2 is not allowed</source>
        <translation>不允许在 %1 和 %2 之间进行类型转换</translation>
    </message>
    <message>
        <source>Type conversion warning: converting floating-point type %1 to integer type %2 may lose the fractional part</source>
        <translation>类型转换警告：将浮点类型 %1 转换为整数类型 %2 可能丢失小数部分</translation>
    </message>
    <message>
        <source>Type conversion warning: converting integer type %1 to floating-point type %2 may lose precision</source>
        <translation>类型转换警告：将整数类型 %1 转换为浮点类型 %2 可能丢失精度</translation>
    </message>
    <message>
        <source>Type conversion warning: converting signed type %1 to unsigned type %2 may produce unexpected values for negative numbers</source>
        <translation>类型转换警告：将有符号类型 %1 转换为无符号类型 %2，负数可能得到意外的值</translation>
    </message>
    <message>
        <source>Type conversion warning: narrowing conversion from %1 to %2 may cause data loss or overflow</source>
        <translation>类型转换警告：从 %1 到 %2 的窄化转换可能导致数据丢失或溢出</translation>
    </message>
    <message>
        <source>Type mismatch: %1 -&gt; %2, reason: %3</source>
        <translation>类型不匹配：%1 -&gt; %2，原因：%3</translation>
    </message>
</context>
<context>
    <name>TypeDefineCtrl</name>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
</context>
<context>
    <name>TypeDefineForm</name>
    <message>
        <source> ] OF</source>
        <translation> ] OF</translation>
    </message>
    <message>
        <source>(</source>
        <translation>(</translation>
    </message>
    <message>
        <source>)</source>
        <translation>)</translation>
    </message>
    <message>
        <source>ARRAY</source>
        <translation>ARRAY</translation>
    </message>
    <message>
        <source>ARRAY [</source>
        <translation>ARRAY [</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Define data type</source>
        <translation>定义数据类型</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>POINTER</source>
        <translation>POINTER</translation>
    </message>
    <message>
        <source>POINTER TO</source>
        <translation>POINTER TO</translation>
    </message>
    <message>
        <source>REFERENCE</source>
        <translation>REFERENCE</translation>
    </message>
    <message>
        <source>REFERENCE TO</source>
        <translation>REFERENCE TO</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>arys too much</source>
        <translation>数组维数过多</translation>
    </message>
    <message>
        <source>error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>format error</source>
        <translation>格式错误</translation>
    </message>
    <message>
        <source>similar as 1..3,5..8</source>
        <translation>格式如 1..3,5..8</translation>
    </message>
</context>
<context>
    <name>UploadDialog</name>
    <message>
        <source>Program</source>
        <translation>程序</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>上传</translation>
    </message>
</context>
<context>
    <name>UserVarInitValuePickDialog</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>(All types)</source>
        <translation>（所有类型）</translation>
    </message>
    <message>
        <source>Case sensitive</source>
        <translation>区分大小写</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>Clear all checked variables</source>
        <translation>清除所有勾选的变量</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Close, remember checks, and push pending Set as one Undo group</source>
        <translation>关闭，记住勾选，并将待执行的设置作为一个撤销组提交</translation>
    </message>
    <message>
        <source>Enter value to write</source>
        <translation>输入要写入的值</translation>
    </message>
    <message>
        <source>Filter by name / address / type / comment...</source>
        <translation>按名称/地址/类型/注释过滤...</translation>
    </message>
    <message>
        <source>Init Value column not found.</source>
        <translation>未找到初始值列。</translation>
    </message>
    <message>
        <source>Invalid value</source>
        <translation>无效的值</translation>
    </message>
    <message>
        <source>Invert Selection</source>
        <translation>反选</translation>
    </message>
    <message>
        <source>Next match</source>
        <translation>下一个匹配</translation>
    </message>
    <message>
        <source>No user variable tab found.</source>
        <translation>未找到用户变量表。</translation>
    </message>
    <message>
        <source>No valid numeric variable is checked.</source>
        <translation>没有勾选有效的数值变量。</translation>
    </message>
    <message>
        <source>Please check at least one variable.</source>
        <translation>请至少勾选一个变量。</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Previous match</source>
        <translation>上一个匹配</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>Restore Init Values, write text, and checks to when the dialog opened</source>
        <translation>将初始值、写入文本和勾选恢复到对话框打开时的状态</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Selected (%1):</source>
        <translation>已选（%1）：</translation>
    </message>
    <message>
        <source>Selected (9999):</source>
        <translation>已选（9999）：</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Set %1 to user variable Init Value</source>
        <translation>将 %1 设置为用户变量初始值</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>Tab &quot;%1&quot; is locked and cannot be modified.</source>
        <translation>表“%1”已锁定，无法修改。</translation>
    </message>
    <message>
        <source>This variable tab is locked and cannot be modified.</source>
        <translation>该变量表已锁定，无法修改。</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>类型：</translation>
    </message>
    <message>
        <source>User variable form is not available.</source>
        <translation>用户变量窗体不可用。</translation>
    </message>
    <message>
        <source>User variable model is not available.</source>
        <translation>用户变量模型不可用。</translation>
    </message>
    <message>
        <source>User variable tab:</source>
        <translation>用户变量表：</translation>
    </message>
    <message>
        <source>User variables</source>
        <translation>用户变量</translation>
    </message>
    <message>
        <source>Value &quot;%1&quot; is invalid for the following variables:

%2</source>
        <translation>值“%1”对以下变量无效：

%2</translation>
    </message>
    <message>
        <source>Value to write (set %1):</source>
        <translation>要写入的值（共 %1 个）：</translation>
    </message>
    <message>
        <source>Value to write is empty.</source>
        <translation>要写入的值为空。</translation>
    </message>
    <message>
        <source>Value to write:</source>
        <translation>要写入的值：</translation>
    </message>
    <message>
        <source>Write Init Value now; Undo is committed as one group when closing</source>
        <translation>立即写入初始值；关闭时将撤销作为一个组提交</translation>
    </message>
</context>
<context>
    <name>VarDetailsMainwnd</name>
    <message>
        <source>MainWindow</source>
        <translation>MainWindow</translation>
    </message>
    <message>
        <source>Object</source>
        <translation>对象</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>路径</translation>
    </message>
    <message>
        <source>Pos</source>
        <translation>位置</translation>
    </message>
</context>
<context>
    <name>VarMonCurveDialog</name>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Exceeding the maximum monitoring quantity</source>
        <translation>超过最大监控数量</translation>
    </message>
    <message>
        <source>Var Curve %1</source>
        <translation>变量曲线 %1</translation>
    </message>
</context>
<context>
    <name>VarPanelToggleButton</name>
    <message>
        <source>Collapse variable table</source>
        <translation>折叠变量表</translation>
    </message>
    <message>
        <source>Expand variable table</source>
        <translation>展开变量表</translation>
    </message>
</context>
<context>
    <name>hardwaretree</name>
    <message>
        <source>not mapped</source>
        <translation>未映射</translation>
    </message>
    <message>
        <source>modules on a left slot get no I/O addresses</source>
        <translation>左侧插槽上的模块不获得 I/O 地址</translation>
    </message>
    <message>
        <source>Remove the I/O mapping %1 of this row? The program's operands there no longer reach the module.</source>
        <translation>删除此行的 I/O 映射 %1？程序中该处的操作数将不再连接到模块。</translation>
    </message>
    <message>
        <source>Not mapped: %1</source>
        <translation>未映射：%1</translation>
    </message>
    <message>
        <source>%1 has %2 channels of %3 bytes; only bit and 16-bit data get I/O addresses</source>
        <translation>%1 有 %2 个 %3 字节的通道；只有位数据和 16 位数据才获得 I/O 地址</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is refused: this row takes %2 addresses of the PLC's range, such as %3.</source>
        <translation>&quot;%1&quot; 被拒绝：此行需要 PLC 范围内的 %2 个地址，例如 %3。</translation>
    </message>
    <message>
        <source>Auto allocate</source>
        <translation>自动分配</translation>
    </message>
    <message>
        <source>Failed to allocate I/O mapping address.</source>
        <translation>分配 I/O 映射地址失败。</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Hardware catalog</source>
        <translation>硬件目录</translation>
    </message>
    <message>
        <source>IO mapping</source>
        <translation>IO 映射</translation>
    </message>
    <message>
        <source>Mapping</source>
        <translation>映射</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>No hardware module is configured in this slot.</source>
        <translation>该槽中没有配置硬件模块。</translation>
    </message>
    <message>
        <source>Slot</source>
        <translation>槽</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
</context>
<context>
    <name>menuparameter</name>
    <message>
        <source>Apply to other channels</source>
        <translation>应用到其他通道</translation>
    </message>
    <message>
        <source>Restore default values</source>
        <translation>恢复默认值</translation>
    </message>
</context>
<context>
    <name>AttachDocIndexUtil</name>
    <message>
        <source>Failed to extract attachment text for indexing.</source>
        <translation>无法提取附件文本以建立索引。</translation>
    </message>
    <message>
        <source>Failed to open attachment index database.</source>
        <translation>无法打开附件索引数据库。</translation>
    </message>
</context>
<context>
    <name>AttachDocSidecar</name>
    <message>
        <source>External file does not exist or is not a regular file.</source>
        <translation>外部文件不存在或不是普通文件。</translation>
    </message>
</context>
<context>
    <name>AttachFolderListing</name>
    <message>
        <source>Folder %1 is not inside a folder attached to this turn.</source>
        <translation>文件夹 %1 不在本回合附加的文件夹中。</translation>
    </message>
    <message>
        <source>Folder does not exist: %1</source>
        <translation>文件夹不存在：%1</translation>
    </message>
    <message>
        <source>Missing required parameter: path (a folder: reference)</source>
        <translation>缺少必需的参数：path（一个 folder: 引用）</translation>
    </message>
    <message>
        <source>More entries remain; call ListAttachFolder again with offset=%1. Raster images (visual=true): ViewAttachImage(paths=[file:...]) — at most 4 per call. SVG files (format=svg) are XML text: Read them. Other text files: SearchAttachDoc then Read. Do not read every file in this folder.</source>
        <translation>还有更多条目；请用 offset=%1 再次调用 ListAttachFolder。光栅图像（visual=true）：ViewAttachImage(paths=[file:...]) — 每次最多 4 个。SVG 文件（format=svg）是 XML 文本：请 Read。其他文本文件：先 SearchAttachDoc 再 Read。不要读取此文件夹中的每个文件。</translation>
    </message>
    <message>
        <source>Pick relevant files from this listing. Raster images (visual=true): ViewAttachImage(paths=[file:...]) — at most 4 per call, only if they are not already image content in the request. SVG files (format=svg) are XML text: Read them; do not ViewAttachImage. Other text files: SearchAttachDoc then Read. Listing is one level only; call ListAttachFolder again on a folder: entry to go deeper.</source>
        <translation>请从此列表中挑选相关文件。光栅图像（visual=true）：ViewAttachImage(paths=[file:...]) — 每次最多 4 个，且仅当它们尚未作为图像内容出现在请求中时。SVG 文件（format=svg）是 XML 文本：请 Read；不要 ViewAttachImage。其他文本文件：先 SearchAttachDoc 再 Read。列表只有一层；要深入请对 folder: 条目再次调用 ListAttachFolder。</translation>
    </message>
    <message>
        <source>This folder level is empty; list a subfolder or ask the user for the right location.</source>
        <translation>此文件夹层级为空；请列出子文件夹，或询问用户正确的位置。</translation>
    </message>
    <message>
        <source>This path is a file, not a folder; use Read for files: %1</source>
        <translation>此路径是文件而不是文件夹；文件请使用 Read：%1</translation>
    </message>
</context>
<context>
    <name>AttachPdfText</name>
    <message>
        <source>Failed to open the PDF file.</source>
        <translation>无法打开 PDF 文件。</translation>
    </message>
    <message>
        <source>No extractable text layer found (likely a scanned PDF); OCR is not supported — provide a text PDF, TXT/DOCX/XLSX, or paste the relevant section.</source>
        <translation>未找到可提取的文本层（可能是扫描版 PDF）；不支持 OCR — 请提供文本版 PDF、TXT/DOCX/XLSX，或粘贴相关章节。</translation>
    </message>
    <message>
        <source>PDF text extraction is not available in this build; provide the content as TXT/DOCX/XLSX, or paste the relevant section.</source>
        <translation>此版本不支持 PDF 文本提取；请以 TXT/DOCX/XLSX 提供内容，或粘贴相关章节。</translation>
    </message>
    <message>
        <source>This PDF is corrupt or not a valid PDF file.</source>
        <translation>此 PDF 已损坏或不是有效的 PDF 文件。</translation>
    </message>
    <message>
        <source>This PDF is encrypted or password-protected; unlock it and try again.</source>
        <translation>此 PDF 已加密或受密码保护；请解锁后重试。</translation>
    </message>
</context>
<context>
    <name>BackupAiJsonSidecar</name>
    <message>
        <source>AI JSON sidecar JSON is invalid</source>
        <translation>AI JSON 附属文件的 JSON 无效</translation>
    </message>
    <message>
        <source>Empty tool path for AI JSON sidecar lookup</source>
        <translation>查找 AI JSON 附属文件时工具路径为空</translation>
    </message>
    <message>
        <source>Failed to open AI JSON sidecar for this backup</source>
        <translation>无法打开此备份的 AI JSON 附属文件</translation>
    </message>
    <message>
        <source>No AI JSON sidecar (.ai_json.json) for this backup. Re-run after a new user turn so the backup includes JSON Read-shaped content, or use RestoreProjectBackup for whole-project rollback.</source>
        <translation>此备份没有 AI JSON 附属文件（.ai_json.json）。请在新的用户回合之后重试，使备份包含 Read 形式的 JSON 内容；或使用 RestoreProjectBackup 进行整个工程的回滚。</translation>
    </message>
    <message>
        <source>No JSON AI snapshot for path %1 in this backup sidecar (frame may not be JSON-shaped, or export failed at backup time).</source>
        <translation>此备份的附属文件中没有路径 %1 的 JSON AI 快照（该窗口可能不是 JSON 形式，或备份时导出失败）。</translation>
    </message>
</context>
<context>
    <name>BackupAiLdSidecar</name>
    <message>
        <source>AI LD sidecar JSON is invalid</source>
        <translation>AI LD 附属文件的 JSON 无效</translation>
    </message>
    <message>
        <source>Empty tool path for AI LD sidecar lookup</source>
        <translation>查找 AI LD 附属文件时工具路径为空</translation>
    </message>
    <message>
        <source>Failed to open AI LD sidecar for this backup</source>
        <translation>无法打开此备份的 AI LD 附属文件</translation>
    </message>
    <message>
        <source>No AI LD sidecar (.ai_ld.json) for this backup. Re-run after a new user turn so the backup includes LD Read-shaped JSON, or use RestoreProjectBackup for whole-project rollback.</source>
        <translation>此备份没有 AI LD 附属文件（.ai_ld.json）。请在新的用户回合之后重试，使备份包含 Read 形式的 LD JSON；或使用 RestoreProjectBackup 进行整个工程的回滚。</translation>
    </message>
    <message>
        <source>No LD AI snapshot for path %1 in this backup sidecar (module may not have been LD, or export failed at backup time).</source>
        <translation>此备份的附属文件中没有路径 %1 的 LD AI 快照（该模块可能不是 LD，或备份时导出失败）。</translation>
    </message>
</context>
<context>
    <name>BackupArchiveEntry</name>
    <message>
        <source>Backup archive entry was extracted but the file is missing</source>
        <translation>备份归档条目已解压，但文件不存在</translation>
    </message>
    <message>
        <source>Backup file is encrypted and no password is available on the current frame</source>
        <translation>备份文件已加密，而当前窗口没有可用的密码</translation>
    </message>
    <message>
        <source>Could not open the extracted backup file</source>
        <translation>无法打开解压出的备份文件</translation>
    </message>
    <message>
        <source>Failed to decrypt the backed-up editor file</source>
        <translation>无法解密备份的编辑器文件</translation>
    </message>
    <message>
        <source>Failed to extract the backup entry from .prj.data</source>
        <translation>无法从 .prj.data 中解压备份条目</translation>
    </message>
    <message>
        <source>Failed to list entries in the .prj.data backup archive</source>
        <translation>无法列出 .prj.data 备份归档中的条目</translation>
    </message>
    <message>
        <source>No archive entry matches this frame path in the backup (looked for relative file %1). The module may not have existed at that snapshot.</source>
        <translation>备份中没有与此窗口路径匹配的归档条目（查找的相对文件为 %1）。该快照时此模块可能尚不存在。</translation>
    </message>
    <message>
        <source>No project backup archive found at the given path</source>
        <translation>在给定路径下未找到工程备份归档</translation>
    </message>
</context>
<context>
    <name>ChartUserRegistry</name>
    <message>
        <source>User</source>
        <translation>用户</translation>
    </message>
</context>
<context>
    <name>CommandActions</name>
    <message>
        <source>Ask the user to go offline in the IDE for %1. For simulation PLCs (%2), use ask_user(offer_runtime_connect=true, modes=[stop_simulation]). Retry the edit once the project is idle.</source>
        <translation>请让用户在 IDE 中对 %1 离线。对于仿真 PLC（%2），请使用 ask_user(offer_runtime_connect=true, modes=[stop_simulation])。工程空闲后再重试编辑。</translation>
    </message>
    <message>
        <source>Ask the user to stop the PLC or go offline in the IDE for %1. Do not disconnect an online session. Retry the edit once the project is idle.</source>
        <translation>请让用户在 IDE 中停止 %1 的 PLC 或离线。不要断开在线会话。工程空闲后再重试编辑。</translation>
    </message>
    <message>
        <source>Path must target a specific enum/struct type name</source>
        <translation>路径必须指向具体的枚举/结构体类型名</translation>
    </message>
    <message>
        <source>Path must target a specific user variable tab name</source>
        <translation>路径必须指向具体的用户变量表名</translation>
    </message>
    <message>
        <source>Project edits are locked while PLC runtime is active (%1).</source>
        <translation>PLC 运行时处于活动状态（%1）时，工程编辑被锁定。</translation>
    </message>
    <message>
        <source>Type is locked (fields, rename, and delete disabled)</source>
        <translation>类型已锁定（字段、重命名和删除均已禁用）</translation>
    </message>
    <message>
        <source>Type is unlocked</source>
        <translation>类型已解锁</translation>
    </message>
    <message>
        <source>Typedef path not found: %1</source>
        <translation>未找到类型定义路径：%1</translation>
    </message>
    <message>
        <source>Use ask_user(offer_runtime_connect=true, plc_name=%1, modes=[stop_simulation]) so the user can stop simulation. Retry the edit once it is idle.</source>
        <translation>请使用 ask_user(offer_runtime_connect=true, plc_name=%1, modes=[stop_simulation])，让用户停止仿真。空闲后再重试编辑。</translation>
    </message>
    <message>
        <source>User variable path not found: %1</source>
        <translation>未找到用户变量路径：%1</translation>
    </message>
    <message>
        <source>Variable tab is locked (fields, rename, and delete disabled)</source>
        <translation>变量表已锁定（字段、重命名和删除均已禁用）</translation>
    </message>
    <message>
        <source>Variable tab is unlocked</source>
        <translation>变量表已解锁</translation>
    </message>
    <message>
        <source>set_user_type_lock requires locked (true|false)</source>
        <translation>set_user_type_lock 需要 locked（true|false）</translation>
    </message>
    <message>
        <source>set_user_type_lock requires path to a typedef (GLOBAL/UserEnumForm|UserStructForm/&lt;TypeName&gt;)</source>
        <translation>set_user_type_lock 需要指向类型定义的 path（GLOBAL/UserEnumForm|UserStructForm/&lt;TypeName&gt;）</translation>
    </message>
    <message>
        <source>set_user_var_lock requires locked (true|false)</source>
        <translation>set_user_var_lock 需要 locked（true|false）</translation>
    </message>
    <message>
        <source>set_user_var_lock requires path to a user variable tab (PLC_x/User variable/&lt;TabName&gt;)</source>
        <translation>set_user_var_lock 需要指向用户变量表的 path（PLC_x/User variable/&lt;TabName&gt;）</translation>
    </message>
    <message>
        <source>Ask the user to start simulation or go online via chat buttons, then open VarMonitor in the IDE.</source>
        <translation>请让用户通过对话中的按钮启动仿真或在线，然后在 IDE 中打开 VarMonitor。</translation>
    </message>
    <message>
        <source>Open VarMonitor during simulation to see live values.</source>
        <translation>仿真期间打开 VarMonitor 可查看实时值。</translation>
    </message>
    <message>
        <source>No project is open</source>
        <translation>没有打开的工程</translation>
    </message>
    <message>
        <source>locked must be a boolean</source>
        <translation>locked 必须是布尔值</translation>
    </message>
</context>
<context>
    <name>CommandFacadeTool</name>
    <message>
        <source>Supported: %1</source>
        <translation>支持：%1</translation>
    </message>
    <message>
        <source>Unknown action: %1</source>
        <translation>未知的 action：%1</translation>
    </message>
    <message>
        <source>action is required</source>
        <translation>需要 action</translation>
    </message>
</context>
<context>
    <name>CreateFacadeTool</name>
    <message>
        <source>Use Glob first to list available directories</source>
        <translation>请先用 Glob 列出可用的目录</translation>
    </message>
</context>
<context>
    <name>DeleteFacadeTool</name>
    <message>
        <source>Failed to delete HSC</source>
        <translation>删除 HSC 失败</translation>
    </message>
    <message>
        <source>Failed to delete axis</source>
        <translation>删除轴失败</translation>
    </message>
    <message>
        <source>Hardwareconfig not found for this HSC path</source>
        <translation>未找到此 HSC 路径对应的 Hardwareconfig</translation>
    </message>
    <message>
        <source>Hardwareconfig not found for this axis path</source>
        <translation>未找到此轴路径对应的 Hardwareconfig</translation>
    </message>
    <message>
        <source>Remove AXIS_REF references in program, then Delete the Axis path again</source>
        <translation>请先移除程序中对 AXIS_REF 的引用，然后再次 Delete 该 Axis 路径</translation>
    </message>
    <message>
        <source>Remove HSC_REF references in program, then Delete the Hsc path again</source>
        <translation>请先移除程序中对 HSC_REF 的引用，然后再次 Delete 该 Hsc 路径</translation>
    </message>
    <message>
        <source>Slave Modbus paths do not support slot; omit slot to delete the whole frame</source>
        <translation>从站 Modbus 路径不支持 slot；省略 slot 可删除整个窗口</translation>
    </message>
    <message>
        <source>This path does not support AI delete</source>
        <translation>此路径不支持 AI 删除</translation>
    </message>
    <message>
        <source>Use Delete({path, slot:N}) for a Master command row; slot matches the UI row number (1-based)</source>
        <translation>删除主站命令行请使用 Delete({path, slot:N})；slot 与界面上的行号一致（从 1 开始）</translation>
    </message>
    <message>
        <source>Use Glob first to find the path to delete</source>
        <translation>请先用 Glob 找到要删除的路径</translation>
    </message>
    <message>
        <source>Use Glob to verify the path exists</source>
        <translation>请用 Glob 核实该路径是否存在</translation>
    </message>
    <message>
        <source>slot must be an integer</source>
        <translation>slot 必须是整数</translation>
    </message>
</context>
<context>
    <name>EipConfigAudit</name>
    <message>
        <source>You are a PLC EtherNet/IP configuration auditor. Compare user_original (PRIMARY), ask_clarifications (when present), and distilled_request (secondary) with eip_propose (devices/connections/data_set help/io_mapping).
Audit ONLY requirement coverage and intent:
- Demanded slave devices or roles appear as elements (or the focused #device:N is the one being changed).
- catalog_name, version and eds_key roughly match the described product (obvious mismatch only).
- IP, io_mapping and data_set help naming match the demand.
Incremental Writes (write_scope=incremental_single, typically op=add_element|remove_element|add_connection|remove_connection):
- API allows ONE device/connection per Write; agent will issue further Writes for remaining count.
- Do NOT block solely because element count in this Write is less than the demanded total (e.g. user asked for two modules but this Write adds one valid module).
- Still block if THIS mutation is clearly wrong (wrong focus #device:N, obvious catalog/product mismatch, missing mapping/help that this Write itself claims to set).
Full payload Writes (write_scope=full_payload, mode=replace|patch with elements[]):
- Require coverage of clearly demanded devices/mappings in the payload.
Do NOT report what the IDE write interface already enforces: IP format, duplicate IP, unknown eds_key, non-UI fields, RPI mismatch, invalid binding_key, help row count, template id validity, numeric ranges.
Reply JSON only: {&quot;aligned&quot;:bool,&quot;severity&quot;:&quot;ok|warn|block&quot;,&quot;issues&quot;:[&quot;...&quot;],&quot;failed_checks&quot;:[&quot;...&quot;]}.
- Clear demanded device/mapping missing (full_payload only) or wrong focus device / wrong product on this mutation -&gt; aligned=false, severity=block with actionable issues.
- Vague/ambiguous demand -&gt; aligned=true, severity=ok (do not invent duties).
- Uncertain catalog fit or optional extras -&gt; aligned=true, severity=warn only.
- Incremental single step that matches demand intent -&gt; aligned=true, severity=ok.
- Full coverage -&gt; aligned=true, severity=ok.
- Never severity=block with empty issues/failed_checks.
- issues in the user&apos;s language.</source>
        <translation>你是 PLC EtherNet/IP 组态审核员。请将 user_original（首要）、ask_clarifications（如有）和 distilled_request（次要）与 eip_propose（devices/connections/data_set help/io_mapping）进行比较。
只审核需求覆盖度和意图：
- 所要求的从站设备或角色以元素形式出现（或聚焦的 #device:N 正是被修改的那个）。
- catalog_name、version 和 eds_key 与所描述的产品大致相符（只看明显的不符）。
- IP、io_mapping 和 data_set help 的命名与需求相符。
增量 Write（write_scope=incremental_single，通常 op=add_element|remove_element|add_connection|remove_connection）：
- API 每次 Write 只允许一个设备/连接；智能体会为其余数量继续发出 Write。
- 不要仅因本次 Write 中的元素数量少于所要求的总数而阻止（例如用户要求两个模块，而本次 Write 添加了一个有效模块）。
- 如果本次修改明显错误（聚焦的 #device:N 错误、目录/产品明显不符、本次 Write 自称设置的映射/help 缺失），仍要阻止。
完整负载 Write（write_scope=full_payload，mode=replace|patch 且带 elements[]）：
- 要求负载中覆盖明确要求的设备/映射。
不要报告 IDE 写入接口已强制检查的内容：IP 格式、重复 IP、未知 eds_key、非界面字段、RPI 不匹配、无效的 binding_key、help 行数、模板 id 有效性、数值范围。
只回复 JSON：{&quot;aligned&quot;:bool,&quot;severity&quot;:&quot;ok|warn|block&quot;,&quot;issues&quot;:[&quot;...&quot;],&quot;failed_checks&quot;:[&quot;...&quot;]}。
- 明确要求的设备/映射缺失（仅 full_payload），或本次修改的聚焦设备错误 / 产品错误 -&gt; aligned=false，severity=block，并给出可操作的 issues。
- 需求含糊/有歧义 -&gt; aligned=true，severity=ok（不要臆造职责）。
- 目录匹配不确定或为可选附加项 -&gt; aligned=true，仅 severity=warn。
- 与需求意图相符的增量单步 -&gt; aligned=true，severity=ok。
- 完全覆盖 -&gt; aligned=true，severity=ok。
- 绝不能在 issues/failed_checks 为空时给 severity=block。
- issues 使用用户的语言。</translation>
    </message>
    <message>
        <source>[Audit] EtherNet/IP configuration does not cover the user&apos;s requirements. Fix the Write content (devices/IP intent/mapping/help) and retry:
- %1</source>
        <translation>[审核] EtherNet/IP 组态未覆盖用户的需求。请修正 Write 的内容（设备/IP 意图/映射/help）后重试：
- %1</translation>
    </message>
</context>
<context>
    <name>EipConfigAuditHook</name>
    <message>
        <source>Adjust Write content (devices/IP intent/mapping/help) to match the user request and retry. Do not end the turn yet.</source>
        <translation>请调整 Write 的内容（设备/IP 意图/映射/help）使其符合用户请求，然后重试。暂时不要结束本回合。</translation>
    </message>
    <message>
        <source>EtherNet/IP Write failed semantic audit of requirement coverage</source>
        <translation>EtherNet/IP Write 未通过需求覆盖度的语义审核</translation>
    </message>
</context>
<context>
    <name>GlobFacadeTool</name>
    <message>
        <source>No content found under path %1 matching pattern %2. Showing all project paths instead.</source>
        <translation>在路径 %1 下未找到与模式 %2 匹配的内容。改为显示所有工程路径。</translation>
    </message>
    <message>
        <source>No content found under path %1. Showing all project paths instead.</source>
        <translation>在路径 %1 下未找到内容。改为显示所有工程路径。</translation>
    </message>
    <message>
        <source>No paths matched pattern %1 under %2. Showing all paths under that prefix.</source>
        <translation>在 %2 下没有与模式 %1 匹配的路径。改为显示该前缀下的所有路径。</translation>
    </message>
    <message>
        <source>No paths matched pattern %1. Showing all project paths instead.</source>
        <translation>没有与模式 %1 匹配的路径。改为显示所有工程路径。</translation>
    </message>
    <message>
        <source>Omitted %1 empty STRUCT/ENUM placeholder(s). Use user_type_manifest or Read GLOBAL/UserStructForm|UserEnumForm/&lt;Name&gt; for real types.</source>
        <translation>已省略 %1 个空的 STRUCT/ENUM 占位项。实际类型请使用 user_type_manifest 或 Read GLOBAL/UserStructForm|UserEnumForm/&lt;Name&gt;。</translation>
    </message>
    <message>
        <source>Path alias auto-resolved (e.g. PLC0→PLC_0, FB0→FB_0 when uniquely matched). Use resolved_path and item.module_name; do not ask user to confirm.</source>
        <translation>路径别名已自动解析（例如唯一匹配时 PLC0→PLC_0、FB0→FB_0）。请使用 resolved_path 和 item.module_name；不要让用户确认。</translation>
    </message>
</context>
<context>
    <name>GrepFacadeTool</name>
    <message>
        <source>Invalid regex: </source>
        <translation>无效的正则表达式：</translation>
    </message>
    <message>
        <source>Missing required parameter: pattern</source>
        <translation>缺少必需的参数：pattern</translation>
    </message>
    <message>
        <source>Search for a shorter, distinctive part of the text.</source>
        <translation>请搜索文本中更短、更有辨识度的一部分。</translation>
    </message>
    <message>
        <source>The pattern is longer than %1 characters.</source>
        <translation>模式长度超过 %1 个字符。</translation>
    </message>
    <message>
        <source>The search took longer than its time budget and was stopped; no matches are reported.</source>
        <translation>搜索超出了时间预算，已停止；不报告任何匹配。</translation>
    </message>
    <message>
        <source>Use a simpler pattern (no nested repetition) or a narrower path.</source>
        <translation>请使用更简单的模式（不要嵌套重复）或更小的路径范围。</translation>
    </message>
</context>
<context>
    <name>ListAttachFolderFacadeTool</name>
    <message>
        <source>List attached folder</source>
        <translation>列出附加的文件夹</translation>
    </message>
    <message>
        <source>Missing required parameter: path (the folder: reference from the user&apos;s message)</source>
        <translation>缺少必需的参数：path（用户消息中的 folder: 引用）</translation>
    </message>
</context>
<context>
    <name>ListEipEdsFacadeTool</name>
    <message>
        <source>Empty EDS library query is not allowed. Pass catalog_name / catalog_names[] or keyword / keywords[].</source>
        <translation>不允许空的 EDS 库查询。请传入 catalog_name / catalog_names[] 或 keyword / keywords[]。</translation>
    </message>
    <message>
        <source>ListEipEds requires path (EIP master PLC_x/plugins/EthernetIP_Master) and catalog_name or keyword.</source>
        <translation>ListEipEds 需要 path（EIP 主站 PLC_x/plugins/EthernetIP_Master）以及 catalog_name 或 keyword。</translation>
    </message>
</context>
<context>
    <name>ListModulesCommandAction</name>
    <message>
        <source>Ask the user to start simulation or go online via chat buttons, then open VarMonitor in the IDE.</source>
        <translation>请让用户通过对话中的按钮启动仿真或在线，然后在 IDE 中打开 VarMonitor。</translation>
    </message>
    <message>
        <source>Open VarMonitor during simulation to see live values.</source>
        <translation>仿真期间打开 VarMonitor 可查看实时值。</translation>
    </message>
</context>
<context>
    <name>ReadBackupFacadeTool</name>
    <message>
        <source>Confirm the path with Glob/Read on the current project, and pick a user_backup_id from a turn before the edit.</source>
        <translation>请在当前工程上用 Glob/Read 确认路径，并选择编辑之前某一回合的 user_backup_id。</translation>
    </message>
    <message>
        <source>For WHOLE-PROJECT rollback use RestoreProjectBackup. Do not call RestoreProjectBackup when you only need one file.</source>
        <translation>整个工程回滚请使用 RestoreProjectBackup。只需要一个文件时不要调用 RestoreProjectBackup。</translation>
    </message>
    <message>
        <source>For WHOLE-PROJECT rollback use RestoreProjectBackup. JSON ReadBackup requires a backup taken after AI JSON sidecar support.</source>
        <translation>整个工程回滚请使用 RestoreProjectBackup。JSON 的 ReadBackup 需要在支持 AI JSON 附属文件之后拍摄的备份。</translation>
    </message>
    <message>
        <source>For WHOLE-PROJECT rollback use RestoreProjectBackup. LD single-file ReadBackup requires a backup taken after AI LD sidecar support.</source>
        <translation>整个工程回滚请使用 RestoreProjectBackup。LD 单文件 ReadBackup 需要在支持 AI LD 附属文件之后拍摄的备份。</translation>
    </message>
    <message>
        <source>Historical JSON Read envelope (same shape as Read). Compare inner content with Read(path), then Write. RestoreProjectBackup only for whole-project rollback.</source>
        <translation>历史 JSON Read 封装（与 Read 形式相同）。请将其内部 content 与 Read(path) 比较，然后 Write。RestoreProjectBackup 仅用于整个工程的回滚。</translation>
    </message>
    <message>
        <source>Historical ST source (same shape as Read). Compare with Read(path), then StrReplace. RestoreProjectBackup only for whole-project rollback.</source>
        <translation>历史 ST 源码（与 Read 形式相同）。请与 Read(path) 比较，然后 StrReplace。RestoreProjectBackup 仅用于整个工程的回滚。</translation>
    </message>
    <message>
        <source>No active session; cannot locate a project backup</source>
        <translation>没有活动会话；无法定位工程备份</translation>
    </message>
    <message>
        <source>No project backup found for the given user_backup_id or user_turn</source>
        <translation>未找到与给定 user_backup_id 或 user_turn 对应的工程备份</translation>
    </message>
    <message>
        <source>Provide user_backup_id (preferred) or user_turn to pick a backup snapshot</source>
        <translation>请提供 user_backup_id（优先）或 user_turn 以选择备份快照</translation>
    </message>
    <message>
        <source>ReadBackup supports ST/LD program paths and JSON-shaped workspace paths (user variables, hardware, Modbus). Typedef/metadata paths are not supported.</source>
        <translation>ReadBackup 支持 ST/LD 程序路径和 JSON 形式的工作区路径（用户变量、硬件、Modbus）。不支持类型定义/元数据路径。</translation>
    </message>
    <message>
        <source>SINGLE-FILE historical LD body from .ai_ld.json sidecar (same shape as Read). Compare with Read(path), then Write the full LD JSON to revert. Native ladder XML in .prj.data is unchanged; use RestoreProjectBackup only for WHOLE project.</source>
        <translation>来自 .ai_ld.json 附属文件的单文件历史 LD 程序体（与 Read 形式相同）。请与 Read(path) 比较，然后 Write 完整的 LD JSON 以还原。.prj.data 中原生的梯形图 XML 不变；仅在整个工程回滚时才使用 RestoreProjectBackup。</translation>
    </message>
    <message>
        <source>This path does not support AI read</source>
        <translation>此路径不支持 AI 读取</translation>
    </message>
    <message>
        <source>This program language is not supported by ReadBackup yet (only ST text and LD AI sidecar JSON).</source>
        <translation>ReadBackup 尚不支持此程序语言（仅支持 ST 文本和 LD AI 附属 JSON）。</translation>
    </message>
    <message>
        <source>Use Glob first to find available paths</source>
        <translation>请先用 Glob 查找可用的路径</translation>
    </message>
    <message>
        <source>For WHOLE-PROJECT rollback use RestoreProjectBackup.</source>
        <translation>整个项目回滚请使用 RestoreProjectBackup。</translation>
    </message>
</context>
<context>
    <name>ReadEipEdsFacadeTool</name>
    <message>
        <source>EDS knowledge excerpt for Q&amp;A. For bus configuration use ListEipEds + Write + detail Read.</source>
        <translation>用于问答的 EDS 知识摘录。总线组态请使用 ListEipEds + Write + 详情 Read。</translation>
    </message>
    <message>
        <source>No EDS knowledge chunk matched chunk_id</source>
        <translation>没有与 chunk_id 匹配的 EDS 知识片段</translation>
    </message>
    <message>
        <source>Provide chunk_id from SearchEipEds matches</source>
        <translation>请提供 SearchEipEds 匹配结果中的 chunk_id</translation>
    </message>
    <message>
        <source>SearchEipEds first, then ReadEipEds(chunk_id=...)</source>
        <translation>请先 SearchEipEds，然后 ReadEipEds(chunk_id=...)</translation>
    </message>
    <message>
        <source>Use SearchEipEds to find a valid chunk_id</source>
        <translation>请使用 SearchEipEds 查找有效的 chunk_id</translation>
    </message>
</context>
<context>
    <name>ReadFacadeTool</name>
    <message>
        <source>Ask the user to attach the file (or its folder) to the chat, then Read it again.</source>
        <translation>请让用户把该文件（或其文件夹）附加到对话中，然后再次 Read。</translation>
    </message>
    <message>
        <source>Attached requirement/spec files are already injected into context — you usually do not need to Read them by path.</source>
        <translation>附加的需求/规格文件已注入上下文 — 通常不需要按路径 Read 它们。</translation>
    </message>
    <message>
        <source>Audio and video file: paths cannot be read with Read</source>
        <translation>音频和视频文件：路径无法用 Read 读取</translation>
    </message>
    <message>
        <source>External file does not exist or is not a regular file</source>
        <translation>外部文件不存在或不是普通文件</translation>
    </message>
    <message>
        <source>External file is read-only. Use offset/limit/end_line to inspect more ranges.</source>
        <translation>外部文件为只读。可使用 offset/limit/end_line 查看更多范围。</translation>
    </message>
    <message>
        <source>Images cannot be read with Read. If this path is already image content in the request, do not load it again; otherwise call ViewAttachImage(paths=[&quot;%1&quot;]).</source>
        <translation>图像不能用 Read 读取。如果此路径已作为图像内容出现在请求中，请不要再次加载；否则调用 ViewAttachImage(paths=[&quot;%1&quot;])。</translation>
    </message>
    <message>
        <source>This file is not among the files or folders attached to this turn.</source>
        <translation>此文件不在本回合附加的文件或文件夹中。</translation>
    </message>
    <message>
        <source>This looks like an external filesystem path. To read it, prefix with &apos;file:&apos; (e.g. file:%1). Project editor content uses project-relative paths (find them via Glob).</source>
        <translation>这看起来是外部文件系统路径。要读取它，请加上“file:”前缀（例如 file:%1）。工程编辑器内容使用工程内的相对路径（可通过 Glob 查找）。</translation>
    </message>
    <message>
        <source>This path does not support AI read</source>
        <translation>此路径不支持 AI 读取</translation>
    </message>
    <message>
        <source>This path is a folder reference, not a file; Read cannot return folder content.</source>
        <translation>此路径是文件夹引用而不是文件；Read 无法返回文件夹内容。</translation>
    </message>
    <message>
        <source>Use Glob first to find available paths</source>
        <translation>请先用 Glob 查找可用的路径</translation>
    </message>
    <message>
        <source>Use ListAttachFolder(path=&quot;%1&quot;) to list its entries, then Read one of the file: paths.</source>
        <translation>请使用 ListAttachFolder(path=&quot;%1&quot;) 列出其条目，然后 Read 其中某个 file: 路径。</translation>
    </message>
</context>
<context>
    <name>BaseTool</name>
    <message>
        <source>Import EIP EDS</source>
        <translation>导入 EIP EDS</translation>
    </message>
    <message>
        <source>Unload EIP EDS</source>
        <translation>卸载 EIP EDS</translation>
    </message>
    <message>
        <source>Read EIP EDS knowledge</source>
        <translation>读取 EIP EDS 知识</translation>
    </message>
    <message>
        <source>Read IDE manual</source>
        <translation>读取 IDE 手册</translation>
    </message>
    <message>
        <source>Search EIP EDS knowledge</source>
        <translation>搜索 EIP EDS 知识</translation>
    </message>
    <message>
        <source>Search IDE manual</source>
        <translation>搜索 IDE 手册</translation>
    </message>
</context>
<context>
    <name>EipUnloadEdsFacadeTool</name>
    <message>
        <source>EipUnloadEds requires path (EIP master PLC_x/plugins/EthernetIP_Master) and eds_key (from ListEipEds / EipImportEds / device detail Read, source=imported).</source>
        <translation>EipUnloadEds 需要 path（EIP 主站 PLC_x/plugins/EthernetIP_Master）和 eds_key（来自 ListEipEds / EipImportEds / 设备详情 Read，source=imported）。</translation>
    </message>
</context>
<context>
    <name>EipImportEdsFacadeTool</name>
    <message>
        <source>eds_path does not exist or could not be resolved</source>
        <translation>eds_path 不存在或无法解析</translation>
    </message>
    <message>
        <source>Use ListAttachFolder to find a file:…/.eds path, or pass an absolute .eds path.</source>
        <translation>请用 ListAttachFolder 查找 file:…/.eds 路径，或传入 .eds 的绝对路径。</translation>
    </message>
    <message>
        <source>eds_path must be an attached .eds file</source>
        <translation>eds_path 必须是附加的 .eds 文件</translation>
    </message>
    <message>
        <source>Ask the user to attach the .eds file (or its folder) to the message, then use its file: path.</source>
        <translation>请让用户把 .eds 文件（或其文件夹）附加到消息中，然后使用它的 file: 路径。</translation>
    </message>
    <message>
        <source>EipImportEds requires path (EIP master PLC_x/plugins/EthernetIP_Master) and eds_path (absolute .eds or file: from ListAttachFolder).</source>
        <translation>EipImportEds 需要 path（EIP 主站 PLC_x/plugins/EthernetIP_Master）和 eds_path（.eds 的绝对路径，或 ListAttachFolder 给出的 file: 路径）。</translation>
    </message>
</context>
<context>
    <name>ReadLintsFacadeTool</name>
    <message>
        <source>No lint targets under path: %1</source>
        <translation>路径下没有可检查的目标：%1</translation>
    </message>
    <message>
        <source>No project opened</source>
        <translation>没有打开的工程</translation>
    </message>
    <message>
        <source>Path not found</source>
        <translation>未找到路径</translation>
    </message>
    <message>
        <source>Path segment is ambiguous</source>
        <translation>路径段有歧义</translation>
    </message>
</context>
<context>
    <name>ReadManualFacadeTool</name>
    <message>
        <source>IDE manual database (ide_manual.db) not found</source>
        <translation>未找到 IDE 手册数据库（ide_manual.db）</translation>
    </message>
    <message>
        <source>No manual chunk matched the given citation or chunk_id</source>
        <translation>没有与给定 citation 或 chunk_id 匹配的手册片段</translation>
    </message>
    <message>
        <source>Product manual excerpt; cite citation when answering. For project code use Read on workspace paths.</source>
        <translation>产品手册摘录；回答时请引用 citation。工程代码请对工作区路径使用 Read。</translation>
    </message>
    <message>
        <source>Provide citation or chunk_id (from SearchManual matches)</source>
        <translation>请提供 citation 或 chunk_id（来自 SearchManual 的匹配结果）</translation>
    </message>
    <message>
        <source>SearchManual first, then ReadManual(citation=...) or ReadManual(chunk_id=...)</source>
        <translation>请先 SearchManual，然后 ReadManual(citation=...) 或 ReadManual(chunk_id=...)</translation>
    </message>
    <message>
        <source>Use SearchManual to find valid citation/chunk_id</source>
        <translation>请使用 SearchManual 查找有效的 citation/chunk_id</translation>
    </message>
</context>
<context>
    <name>ReadOnlyModeHook</name>
    <message>
        <source>Chat mode blocks write tools; switch to Agent mode or use read-only tools.</source>
        <translation>对话模式禁止写入类工具；请切换到智能体模式或使用只读工具。</translation>
    </message>
    <message>
        <source>Write tools are not allowed in Chat mode.</source>
        <translation>对话模式下不允许使用写入类工具。</translation>
    </message>
</context>
<context>
    <name>ReadRepeatedPathHook</name>
    <message>
        <source>Consecutive Read budget exceeded for this path and range.</source>
        <translation>此路径和范围的连续 Read 次数已超出限制。</translation>
    </message>
    <message>
        <source>Path %1 with the same Read range was already Read %2 consecutive time(s) with no other tool in between. Do not re-read the same path and range. Call StrReplace/Write/ReadLints (or any non-Read tool) first; other paths or different Read windows (e.g. text line ranges or HMI widget ids) are still allowed.</source>
        <translation>路径 %1 的同一 Read 范围已连续 Read 了 %2 次，中间没有其他工具。不要重复读取同一路径和范围。请先调用 StrReplace/Write/ReadLints（或任何非 Read 工具）；其他路径或不同的 Read 窗口（例如文本行范围或 HMI 控件 id）仍然允许。</translation>
    </message>
</context>
<context>
    <name>RenameFacadeTool</name>
    <message>
        <source>Use Glob first to find the path; new_name is the new leaf name only</source>
        <translation>请先用 Glob 找到路径；new_name 只是新的末级名称</translation>
    </message>
</context>
<context>
    <name>RestoreProjectBackupFacadeTool</name>
    <message>
        <source>%1 of this chat</source>
        <translation>此对话的%1</translation>
    </message>
    <message>
        <source>%1 of the chat “%2”</source>
        <translation>对话“%2”的%1</translation>
    </message>
    <message>
        <source>Ask the user before proposing a whole-project restore again; for one module use ReadBackup + Read + StrReplace.</source>
        <translation>再次提出整个工程恢复之前请先询问用户；单个模块请使用 ReadBackup + Read + StrReplace。</translation>
    </message>
    <message>
        <source>Failed to restore the project from the backup archive</source>
        <translation>无法从备份归档恢复工程</translation>
    </message>
    <message>
        <source>No active session; cannot locate a project backup</source>
        <translation>没有活动会话；无法定位工程备份</translation>
    </message>
    <message>
        <source>No project backup found for the given user_backup_id or user_turn</source>
        <translation>未找到与给定 user_backup_id 或 user_turn 对应的工程备份</translation>
    </message>
    <message>
        <source>Provide user_backup_id (preferred) or user_turn to pick a restore point</source>
        <translation>请提供 user_backup_id（优先）或 user_turn 以选择恢复点</translation>
    </message>
    <message>
        <source>Restore canceled because the current project does not match the backup project.</source>
        <translation>当前工程与备份的工程不一致，已取消恢复。</translation>
    </message>
    <message>
        <source>The user declined to restore the project; nothing was changed.</source>
        <translation>用户拒绝恢复工程；未做任何更改。</translation>
    </message>
    <message>
        <source>Whole-project restore completed. For single-file or line-span revert next time, use ReadBackup + Read + StrReplace — do not call RestoreProjectBackup for one module.</source>
        <translation>整个工程已恢复完成。下次如需还原单个文件或某几行，请使用 ReadBackup + Read + StrReplace — 不要为一个模块调用 RestoreProjectBackup。</translation>
    </message>
    <message>
        <source>the turn of backup %1</source>
        <translation>备份 %1 所在的轮次</translation>
    </message>
    <message>
        <source>turn %1</source>
        <translation>第 %1 轮</translation>
    </message>
</context>
<context>
    <name>SearchAttachDocFacadeTool</name>
    <message>
        <source>Attachment file does not exist: %1</source>
        <translation>附件文件不存在：%1</translation>
    </message>
    <message>
        <source>Failed to index the attachment for search.</source>
        <translation>无法为搜索建立附件索引。</translation>
    </message>
    <message>
        <source>If the file is a scanned PDF or unsupported format, convert to text PDF/DOCX/XLSX/TXT.</source>
        <translation>如果文件是扫描版 PDF 或不支持的格式，请转换为文本版 PDF/DOCX/XLSX/TXT。</translation>
    </message>
    <message>
        <source>If this image is not already visible in the request, call ViewAttachImage(paths=[&quot;%1&quot;]).</source>
        <translation>如果此图像尚未出现在请求中，请调用 ViewAttachImage(paths=[&quot;%1&quot;])。</translation>
    </message>
    <message>
        <source>Missing required parameter: path (a file: attachment reference)</source>
        <translation>缺少必需的参数：path（一个 file: 附件引用）</translation>
    </message>
    <message>
        <source>Missing required parameter: query</source>
        <translation>缺少必需的参数：query</translation>
    </message>
    <message>
        <source>Next: Read(path, offset=start_line, limit=…) on the best match(es) before answering or editing the project. Do not scan the whole file from offset=1.</source>
        <translation>下一步：在回答或编辑工程之前，对最佳匹配执行 Read(path, offset=start_line, limit=…)。不要从 offset=1 开始扫描整个文件。</translation>
    </message>
    <message>
        <source>No hits in this attachment; rephrase the query, or Read a known line range if the user pointed to one.</source>
        <translation>此附件中没有命中；请换一种查询说法，或在用户指明的情况下 Read 已知的行范围。</translation>
    </message>
    <message>
        <source>Search attached document</source>
        <translation>搜索附加的文档</translation>
    </message>
    <message>
        <source>Search only file: paths the user attached, or files listed by ListAttachFolder.</source>
        <translation>只搜索用户附加的 file: 路径，或 ListAttachFolder 列出的文件。</translation>
    </message>
    <message>
        <source>SearchAttachDoc does not search images.</source>
        <translation>SearchAttachDoc 不搜索图像。</translation>
    </message>
    <message>
        <source>This file is not among the files or folders attached to this turn.</source>
        <translation>此文件不在本回合附加的文件或文件夹中。</translation>
    </message>
    <message>
        <source>Use ListAttachFolder first, pick a file: path, then SearchAttachDoc(query, path=&quot;file:...&quot;).</source>
        <translation>请先 ListAttachFolder，选一个 file: 路径，然后 SearchAttachDoc(query, path=&quot;file:...&quot;)。</translation>
    </message>
    <message>
        <source>path is a folder reference; SearchAttachDoc searches one file at a time.</source>
        <translation>path 是文件夹引用；SearchAttachDoc 一次只搜索一个文件。</translation>
    </message>
</context>
<context>
    <name>SearchEipEdsFacadeTool</name>
    <message>
        <source>Missing required parameter: query</source>
        <translation>缺少必需的参数：query</translation>
    </message>
    <message>
        <source>No EDS knowledge hit. Try another query, or ListEipEds(catalog_name|keyword) for library selection.</source>
        <translation>没有命中 EDS 知识。请换一个查询，或用 ListEipEds(catalog_name|keyword) 从库中选择。</translation>
    </message>
    <message>
        <source>Use ReadEipEds(chunk_id) for full text. catalog/eds_key are hints — for Write add_element still use ListEipEds to confirm.</source>
        <translation>全文请使用 ReadEipEds(chunk_id)。catalog/eds_key 只是提示 — Write add_element 时仍需用 ListEipEds 确认。</translation>
    </message>
</context>
<context>
    <name>SearchManualFacadeTool</name>
    <message>
        <source>EDS knowledge index failed (%1); manual hits only.</source>
        <translation>EDS 知识索引失败（%1）；仅有手册命中。</translation>
    </message>
    <message>
        <source>EDS knowledge index failed; manual hits only.</source>
        <translation>EDS 知识索引失败；仅有手册命中。</translation>
    </message>
    <message>
        <source>EDS knowledge index not ready yet; manual hits only. Retry SearchManual or SearchEipEds shortly.</source>
        <translation>EDS 知识索引尚未就绪；仅有手册命中。请稍后重试 SearchManual 或 SearchEipEds。</translation>
    </message>
    <message>
        <source>Hybrid vector + keyword search</source>
        <translation>向量 + 关键字混合搜索</translation>
    </message>
    <message>
        <source>IDE manual database (ide_manual.db) not found and Devicelist.xml had no hits</source>
        <translation>未找到 IDE 手册数据库（ide_manual.db），且 Devicelist.xml 中没有命中</translation>
    </message>
    <message>
        <source>Keyword search</source>
        <translation>关键字搜索</translation>
    </message>
    <message>
        <source>Missing required parameter: query</source>
        <translation>缺少必需的参数：query</translation>
    </message>
    <message>
        <source>No manual or EDS hits; rephrase query.</source>
        <translation>没有手册或 EDS 命中；请换一种查询说法。</translation>
    </message>
    <message>
        <source>Place ide_manual.db under documentation/CN or documentation/EN, and Devicelist/{CN|Eng}/Devicelist.xml next to the application</source>
        <translation>请将 ide_manual.db 放在 documentation/CN 或 documentation/EN 下，并将 Devicelist/{CN|Eng}/Devicelist.xml 放在应用程序旁边</translation>
    </message>
    <message>
        <source>Use ReadManual with citation or chunk_id for full text before answering IDE usage questions.</source>
        <translation>回答 IDE 使用问题之前，请用带 citation 或 chunk_id 的 ReadManual 获取全文。</translation>
    </message>
    <message>
        <source>source=manual → ReadManual(citation|chunk_id); source=eip_eds → ReadEipEds(chunk_id). Do not use eds_key as user-facing answer.</source>
        <translation>source=manual → ReadManual(citation|chunk_id)；source=eip_eds → ReadEipEds(chunk_id)。不要把 eds_key 作为给用户的回答。</translation>
    </message>
</context>
<context>
    <name>StrReplaceFacadeTool</name>
    <message>
        <source>This path does not support AI patch</source>
        <translation>此路径不支持 AI 修补</translation>
    </message>
    <message>
        <source>Use Read first to confirm current content before replacing</source>
        <translation>替换之前请先用 Read 确认当前内容</translation>
    </message>
    <message>
        <source>User variable StrReplace uses top-level upsert, delete, or rename arrays</source>
        <translation>用户变量的 StrReplace 使用顶层的 upsert、delete 或 rename 数组</translation>
    </message>
    <message>
        <source>User variable upsert/delete/rename cannot be combined with text or network replacement parameters</source>
        <translation>用户变量的 upsert/delete/rename 不能与文本或网络替换参数一起使用</translation>
    </message>
    <message>
        <source>content is already the current body; do not Read again; retry StrReplace from it</source>
        <translation>content 已是当前程序体；不要再次 Read；请根据它重试 StrReplace</translation>
    </message>
    <message>
        <source>old_string equals new_string; no replacement needed</source>
        <translation>old_string 与 new_string 相同；无需替换</translation>
    </message>
</context>
<context>
    <name>ToolCatalogUtil</name>
    <message>
        <source>Bind a flattened element path, e.g. arr[0]</source>
        <translation>请绑定展开后的元素路径，例如 arr[0]</translation>
    </message>
    <message>
        <source>Bind a flattened member path, e.g. Struct.Member</source>
        <translation>请绑定展开后的成员路径，例如 Struct.Member</translation>
    </message>
    <message>
        <source>Catalog discovery for &quot;%1&quot; is already closed this turn.</source>
        <translation>“%1”的目录探查在本回合已关闭。</translation>
    </message>
    <message>
        <source>Check spelling; use ListCatalog for fuzzy discover</source>
        <translation>请检查拼写；使用 ListCatalog 进行模糊查找</translation>
    </message>
    <message>
        <source>Create a user FB</source>
        <translation>创建用户 FB</translation>
    </message>
    <message>
        <source>Do not retry ListCatalog for this keyword. Create a user FB, or self-implement the algorithm.</source>
        <translation>不要对此关键字重试 ListCatalog。请创建用户 FB，或自行实现该算法。</translation>
    </message>
    <message>
        <source>No catalog match for keyword &quot;%1&quot;</source>
        <translation>关键字“%1”没有目录匹配</translation>
    </message>
    <message>
        <source>No stdlib or project FB/FC/FUN matched name/path &quot;%1&quot;</source>
        <translation>没有与名称/路径“%1”匹配的标准库或工程 FB/FC/FUN</translation>
    </message>
    <message>
        <source>PLC name is a path prefix, not a catalog symbol. Full path tree: Glob({&quot;path&quot;:&quot;%1&quot;}).</source>
        <translation>PLC 名称是路径前缀，不是目录符号。完整路径树：Glob({&quot;path&quot;:&quot;%1&quot;})。</translation>
    </message>
    <message>
        <source>PLC name is a path prefix, not a catalog symbol. Use Glob({&quot;path&quot;:&quot;%1&quot;}) to list all paths.</source>
        <translation>PLC 名称是路径前缀，不是目录符号。请使用 Glob({&quot;path&quot;:&quot;%1&quot;}) 列出所有路径。</translation>
    </message>
    <message>
        <source>Range size: %1</source>
        <translation>范围大小：%1</translation>
    </message>
    <message>
        <source>Self-implement the algorithm</source>
        <translation>自行实现该算法</translation>
    </message>
    <message>
        <source>This type is not bindable to an HMI scalar; choose a scalar member/element.</source>
        <translation>此类型无法绑定到 HMI 标量；请选择一个标量成员/元素。</translation>
    </message>
    <message>
        <source>keyword, keywords[], or name is required</source>
        <translation>需要 keyword、keywords[] 或 name</translation>
    </message>
    <message>
        <source>name or names[] is required</source>
        <translation>需要 name 或 names[]</translation>
    </message>
</context>
<context>
    <name>ToolExecutor</name>
    <message>
        <source>%1 changes the project or the PLC, which this read-only turn does not allow.</source>
        <translation>%1 会更改工程或 PLC，本只读回合不允许。</translation>
    </message>
    <message>
        <source>Catalog discovery for &quot;%1&quot; is already closed this turn.</source>
        <translation>“%1”的目录探查在本回合已关闭。</translation>
    </message>
    <message>
        <source>Create a user FB</source>
        <translation>创建用户 FB</translation>
    </message>
    <message>
        <source>Do not retry ListCatalog for this topic. Create a user FB, or self-implement the algorithm.</source>
        <translation>不要对此主题重试 ListCatalog。请创建用户 FB，或自行实现该算法。</translation>
    </message>
    <message>
        <source>Self-implement the algorithm</source>
        <translation>自行实现该算法</translation>
    </message>
    <message>
        <source>The project backup of this turn failed (%1): nothing is changed in this turn.</source>
        <translation>本轮的工程备份失败（%1）：本轮不做任何更改。</translation>
    </message>
</context>
<context>
    <name>ToolPathCatalog</name>
    <message>
        <source>%1. Write at %2/&lt;ModuleName&gt;. %3</source>
        <translation>%1。在 %2/&lt;ModuleName&gt; 处 Write。%3</translation>
    </message>
    <message>
        <source>%1. Write at %2/&lt;ScreenId&gt; (or %2/screens/&lt;ScreenId&gt; if this is PLC_x/HMI or a standalone HMI device root). %3</source>
        <translation>%1。在 %2/&lt;ScreenId&gt; 处 Write（如果这是 PLC_x/HMI 或独立 HMI 设备的根，则为 %2/screens/&lt;ScreenId&gt;）。%3</translation>
    </message>
    <message>
        <source>Alarm definitions leaf. Prefer Upsert to merge by id; Write replaces this leaf.</source>
        <translation>报警定义叶节点。优先用 Upsert 按 id 合并；Write 会替换此叶节点。</translation>
    </message>
    <message>
        <source>Connections leaf. Discover drivers with ListHmiCatalog(kind=driver), then Upsert {id,driver,link,...}. Write replaces this leaf.</source>
        <translation>连接叶节点。先用 ListHmiCatalog(kind=driver) 查找驱动，然后 Upsert {id,driver,link,...}。Write 会替换此叶节点。</translation>
    </message>
    <message>
        <source>HMI image and SVG resources. Read lists files. Write, Delete, and Rename a file at …/resources/&lt;file&gt;.</source>
        <translation>HMI 图片和 SVG 资源。Read 列出文件。在 …/resources/&lt;file&gt; 处对文件执行 Write、Delete 和 Rename。</translation>
    </message>
    <message>
        <source>HMI manifest (startupScreenId, themeId, optional business arrays). Do not add screens[] here — Write …/screens/&lt;ScreenId&gt; for new pages.</source>
        <translation>HMI 清单（startupScreenId、themeId、可选的业务数组）。不要在这里添加 screens[] — 新页面请 Write …/screens/&lt;ScreenId&gt;。</translation>
    </message>
    <message>
        <source>HMI root for this PLC or device. Read for summary; edit manifest at …/index and other child paths from Glob.</source>
        <translation>此 PLC 或设备的 HMI 根。Read 获取概要；在 …/index 编辑清单，其他子路径通过 Glob 获取。</translation>
    </message>
    <message>
        <source>HMI settings leaf. Prefer Upsert; Write replaces this leaf.</source>
        <translation>HMI 设置叶节点。优先用 Upsert；Write 会替换此叶节点。</translation>
    </message>
    <message>
        <source>HMI user accounts leaf. Prefer Upsert; Write replaces this leaf.</source>
        <translation>HMI 用户账户叶节点。优先用 Upsert；Write 会替换此叶节点。</translation>
    </message>
    <message>
        <source>Locale strings (strings.&lt;key&gt;.&lt;lang&gt;). Prefer Upsert; Write replaces this leaf.</source>
        <translation>语言字符串（strings.&lt;key&gt;.&lt;lang&gt;）。优先用 Upsert；Write 会替换此叶节点。</translation>
    </message>
    <message>
        <source>Name: ASCII letters, digits, underscore only; no Chinese.</source>
        <translation>名称：只能使用 ASCII 字母、数字和下划线；不能使用中文。</translation>
    </message>
    <message>
        <source>Navigation structure leaf. Prefer Upsert; Write replaces this leaf.</source>
        <translation>导航结构叶节点。优先用 Upsert；Write 会替换此叶节点。</translation>
    </message>
    <message>
        <source>One HMI document JSON. Read returns an element index; Upsert widgets by id. Use ListHmiCatalog(kind=component) for widget types.</source>
        <translation>一个 HMI 文档 JSON。Read 返回元件索引；按 id Upsert 控件。控件类型请使用 ListHmiCatalog(kind=component)。</translation>
    </message>
    <message>
        <source>One HMI resource. SVG: Read returns text, Write replaces the whole file. Photos: Write with from=file: after ViewAttachImage. Delete removes it; Rename new_name is the new file name. Widget props.src stays resources/&lt;file&gt;.</source>
        <translation>一个 HMI 资源。SVG：Read 返回文本，Write 替换整个文件。照片：在 ViewAttachImage 之后用 from=file: 执行 Write。Delete 删除它；Rename 的 new_name 是新文件名。控件的 props.src 保持为 resources/&lt;file&gt;。</translation>
    </message>
    <message>
        <source>Operator pages (kind=page). Write …/screens/&lt;ScreenId&gt; for each page.</source>
        <translation>操作页面（kind=page）。每个页面请 Write …/screens/&lt;ScreenId&gt;。</translation>
    </message>
    <message>
        <source>Popup dialogs (kind=popup). Write …/dialogs/&lt;ScreenId&gt; for each dialog.</source>
        <translation>弹出对话框（kind=popup）。每个对话框请 Write …/dialogs/&lt;ScreenId&gt;。</translation>
    </message>
    <message>
        <source>Read/Write GLOBAL/%1/&lt;TypeName&gt; (ST body); batch Read this container for all TYPE...END_TYPE; batch Write multiple TYPE Name : ... END_TYPE (enums and structs may be mixed — engine routes by declaration kind; or one IEC TYPE with several Name : ...; decls). %2</source>
        <translation>Read/Write GLOBAL/%1/&lt;TypeName&gt;（ST 程序体）；批量 Read 此容器可获取所有 TYPE...END_TYPE；批量 Write 多个 TYPE Name : ... END_TYPE（枚举和结构体可以混合 — 引擎按声明种类分派；或一个 IEC TYPE 中写多个 Name : ...; 声明）。%2</translation>
    </message>
    <message>
        <source>Recipe definitions leaf. Prefer Upsert to merge by id; Write replaces this leaf.</source>
        <translation>配方定义叶节点。优先用 Upsert 按 id 合并；Write 会替换此叶节点。</translation>
    </message>
    <message>
        <source>Runtime defaults leaf (device size, language, template). Prefer Upsert; Write replaces this leaf.</source>
        <translation>运行时默认值叶节点（设备尺寸、语言、模板）。优先用 Upsert；Write 会替换此叶节点。</translation>
    </message>
    <message>
        <source>Script library. scripts[] need id and source. Prefer Upsert; Write replaces all scripts.</source>
        <translation>脚本库。scripts[] 需要 id 和 source。优先用 Upsert；Write 会替换所有脚本。</translation>
    </message>
    <message>
        <source>Stores Function Block programs</source>
        <translation>存放功能块程序</translation>
    </message>
    <message>
        <source>Stores Function programs</source>
        <translation>存放函数程序</translation>
    </message>
    <message>
        <source>Stores HMI screens</source>
        <translation>存放 HMI 画面</translation>
    </message>
    <message>
        <source>Stores HMI screens. Write at %1/screens/&lt;ScreenId&gt;. %2</source>
        <translation>存放 HMI 画面。在 %1/screens/&lt;ScreenId&gt; 处 Write。%2</translation>
    </message>
    <message>
        <source>Stores Interrupt programs</source>
        <translation>存放中断程序</translation>
    </message>
    <message>
        <source>Stores Subroutine programs</source>
        <translation>存放子程序</translation>
    </message>
    <message>
        <source>Stores program modules</source>
        <translation>存放程序模块</translation>
    </message>
    <message>
        <source>Tag dictionary. tags[] need id. Soft tags omit connectionId. Device tags set connectionId plus address from ListHmiCatalog(kind=addressSchema). Prefer Upsert; Write replaces this leaf.</source>
        <translation>标签字典。tags[] 需要 id。软标签省略 connectionId。设备标签设置 connectionId 以及来自 ListHmiCatalog(kind=addressSchema) 的地址。优先用 Upsert；Write 会替换此叶节点。</translation>
    </message>
    <message>
        <source>Tasks referencing scriptId (onSchedule/onTagChange/onStart/onStop). Prefer Upsert; Write replaces this leaf.</source>
        <translation>引用 scriptId 的任务（onSchedule/onTagChange/onStart/onStop）。优先用 Upsert；Write 会替换此叶节点。</translation>
    </message>
    <message>
        <source>Template shells (kind=template). Write …/templates/&lt;ScreenId&gt; for each template.</source>
        <translation>模板外壳（kind=template）。每个模板请 Write …/templates/&lt;ScreenId&gt;。</translation>
    </message>
    <message>
        <source>Trend configuration leaf. Prefer Upsert to merge by id; Write replaces this leaf.</source>
        <translation>趋势配置叶节点。优先用 Upsert 按 id 合并；Write 会替换此叶节点。</translation>
    </message>
    <message>
        <source>Types: Write GLOBAL/UserEnumForm/&lt;Name&gt; or GLOBAL/UserStructForm/&lt;Name&gt;. Variables: %1/User variable/&lt;TabName&gt;. Modules: %1/FB|FC|SUB/&lt;Name&gt;.</source>
        <translation>类型：Write GLOBAL/UserEnumForm/&lt;Name&gt; 或 GLOBAL/UserStructForm/&lt;Name&gt;。变量：%1/User variable/&lt;TabName&gt;。模块：%1/FB|FC|SUB/&lt;Name&gt;。</translation>
    </message>
    <message>
        <source>Write tab at %1/&lt;TabName&gt;; Write ST VAR.</source>
        <translation>在 %1/&lt;TabName&gt; 处 Write 变量表；Write ST VAR。</translation>
    </message>
    <message>
        <source>Write types under UserEnumForm/UserStructForm/&lt;Name&gt;; Write modules under GLOBAL/FB|FC|SUB|IRQC/&lt;Name&gt;.</source>
        <translation>类型写在 UserEnumForm/UserStructForm/&lt;Name&gt; 下；模块写在 GLOBAL/FB|FC|SUB|IRQC/&lt;Name&gt; 下。</translation>
    </message>
    <message>
        <source>Read(&quot;PLC0/Hardwareconfig&quot;) then Write(mode=propose) with requirements[] (optional modules[]); IDE opens HardwareConfigProposalDialog in runBeforeTool hook before apply. Do not paste Read slots.</source>
        <translation>先 Read(&quot;PLC0/Hardwareconfig&quot;)，再用 requirements[]（可选 modules[]）执行 Write(mode=propose)；IDE 会在应用之前于 runBeforeTool 钩子中打开 HardwareConfigProposalDialog。不要粘贴 Read 得到的 slots。</translation>
    </message>
</context>
<context>
    <name>UpsertFacadeTool</name>
    <message>
        <source>HMI documents: Write {HmiRoot}/screens|templates|dialogs/&lt;ScreenId&gt; first (shell is enough), then Upsert elements by id. Collection leaves: ensure the HMI device exists, then Upsert {HmiRoot}/tags|scripts|locales|…</source>
        <translation>HMI 文档：先 Write {HmiRoot}/screens|templates|dialogs/&lt;ScreenId&gt;（外壳即可），再按 id Upsert 元件。集合叶节点：确认 HMI 设备存在，然后 Upsert {HmiRoot}/tags|scripts|locales|…</translation>
    </message>
    <message>
        <source>This path does not support Upsert. Use Write for full content replace, or Upsert on HMI screens (elements by id) and collection leaves (tags/scripts/locales/alarms/…).</source>
        <translation>此路径不支持 Upsert。完整替换内容请使用 Write，或对 HMI 画面（按 id 的元件）和集合叶节点（tags/scripts/locales/alarms/…）使用 Upsert。</translation>
    </message>
    <message>
        <source>Upsert path does not exist. Create the screen or HMI leaf with Write first, then Upsert collection entries.</source>
        <translation>Upsert 路径不存在。请先用 Write 创建画面或 HMI 叶节点，然后再 Upsert 集合条目。</translation>
    </message>
    <message>
        <source>Upsert requires path and content. Example: {&quot;path&quot;:&quot;HMI_0/locales&quot;,&quot;content&quot;:{&quot;strings&quot;:{&quot;Home.Title&quot;:{&quot;en&quot;:&quot;Home&quot;,&quot;zh&quot;:&quot;主页&quot;}}}}. Use Upsert for HMI screen widgets (elements by id) and collection leaves (tags/scripts/locales/…). Write a short new-screen shell or a full-leaf replace.</source>
        <translation>Upsert 需要 path 和 content。示例：{&quot;path&quot;:&quot;HMI_0/locales&quot;,&quot;content&quot;:{&quot;strings&quot;:{&quot;Home.Title&quot;:{&quot;en&quot;:&quot;Home&quot;,&quot;zh&quot;:&quot;主页&quot;}}}}。HMI 画面控件（按 id 的元件）和集合叶节点（tags/scripts/locales/…）请使用 Upsert。新画面写一个简短的外壳，或整叶替换时使用 Write。</translation>
    </message>
</context>
<context>
    <name>UserInfoDialog</name>
    <message>
        <source>(None)</source>
        <translation>（无）</translation>
    </message>
    <message>
        <source>Account balance</source>
        <translation>账户余额</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>有效</translation>
    </message>
    <message>
        <source>Billing preference</source>
        <translation>计费偏好</translation>
    </message>
    <message>
        <source>Billing: %1</source>
        <translation>计费：%1</translation>
    </message>
    <message>
        <source>Billing: —</source>
        <translation>计费：—</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>每日</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>时长</translation>
    </message>
    <message>
        <source>Expires</source>
        <translation>到期时间</translation>
    </message>
    <message>
        <source>Failed to load wallet (HTTP %1).</source>
        <translation>无法加载钱包（HTTP %1）。</translation>
    </message>
    <message>
        <source>Inactive</source>
        <translation>无效</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>项目</translation>
    </message>
    <message>
        <source>Loading account…</source>
        <translation>正在加载账户…</translation>
    </message>
    <message>
        <source>Missing user id. Please sign in again to view balance.</source>
        <translation>缺少用户 ID。请重新登录以查看余额。</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>每月</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>永不</translation>
    </message>
    <message>
        <source>Next reset</source>
        <translation>下次重置</translation>
    </message>
    <message>
        <source>No account info. Please sign in again.</source>
        <translation>没有账户信息。请重新登录。</translation>
    </message>
    <message>
        <source>No active subscription</source>
        <translation>没有有效的订阅</translation>
    </message>
    <message>
        <source>No login session. Please sign in again to view balance.</source>
        <translation>没有登录会话。请重新登录以查看余额。</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>概览</translation>
    </message>
    <message>
        <source>Plan</source>
        <translation>套餐</translation>
    </message>
    <message>
        <source>Plans on sale</source>
        <translation>在售套餐</translation>
    </message>
    <message>
        <source>Price</source>
        <translation>价格</translation>
    </message>
    <message>
        <source>Quota</source>
        <translation>额度</translation>
    </message>
    <message>
        <source>Remaining</source>
        <translation>剩余</translation>
    </message>
    <message>
        <source>Remaining: %1</source>
        <translation>剩余：%1</translation>
    </message>
    <message>
        <source>Remaining: —</source>
        <translation>剩余：—</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>Session expired. Please sign in again.</source>
        <translation>会话已过期。请重新登录。</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Subscription</source>
        <translation>订阅</translation>
    </message>
    <message>
        <source>Subscription first, then wallet</source>
        <translation>先订阅，后钱包</translation>
    </message>
    <message>
        <source>Subscription only</source>
        <translation>仅订阅</translation>
    </message>
    <message>
        <source>Subscriptions</source>
        <translation>订阅</translation>
    </message>
    <message>
        <source>The account service is not reached over https; the session is not sent.</source>
        <translation>账户服务不是通过 https 访问的；未发送会话。</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>标题</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>不限</translation>
    </message>
    <message>
        <source>Untitled plan</source>
        <translation>未命名套餐</translation>
    </message>
    <message>
        <source>Used: %1</source>
        <translation>已用：%1</translation>
    </message>
    <message>
        <source>Used: —</source>
        <translation>已用：—</translation>
    </message>
    <message>
        <source>User id mismatch. Please sign in again.</source>
        <translation>用户 ID 不匹配。请重新登录。</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
    <message>
        <source>Wallet first, then subscription</source>
        <translation>先钱包，后订阅</translation>
    </message>
    <message>
        <source>Wallet only</source>
        <translation>仅钱包</translation>
    </message>
    <message>
        <source>Wallet remaining</source>
        <translation>钱包剩余</translation>
    </message>
    <message>
        <source>Wallet usage</source>
        <translation>钱包用量</translation>
    </message>
    <message>
        <source>Wallet used</source>
        <translation>钱包已用</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>每周</translation>
    </message>
    <message>
        <source>custom</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>day(s)</source>
        <translation>天</translation>
    </message>
    <message>
        <source>hour(s)</source>
        <translation>小时</translation>
    </message>
    <message>
        <source>month(s)</source>
        <translation>月</translation>
    </message>
    <message>
        <source>tokens</source>
        <translation>令牌</translation>
    </message>
    <message>
        <source>year(s)</source>
        <translation>年</translation>
    </message>
    <message>
        <source>The account service&apos;s answer is too large.</source>
        <translation>账户服务返回的数据过大。</translation>
    </message>
</context>
<context>
    <name>ViewAttachImageFacadeTool</name>
    <message>
        <source>At most %1 image paths per call.</source>
        <translation>每次调用最多 %1 个图像路径。</translation>
    </message>
    <message>
        <source>Missing required parameter: paths (1 to 4 file: image paths)</source>
        <translation>缺少必需的参数：paths（1 到 4 个 file: 图像路径）</translation>
    </message>
    <message>
        <source>No attached folder or file in this turn.</source>
        <translation>本回合没有附加的文件夹或文件。</translation>
    </message>
    <message>
        <source>None of the paths could be viewed.</source>
        <translation>所有路径都无法查看。</translation>
    </message>
    <message>
        <source>Pick image file: paths from ListAttachFolder, then ViewAttachImage(paths=[...]).</source>
        <translation>请从 ListAttachFolder 中选择图像的 file: 路径，然后 ViewAttachImage(paths=[...])。</translation>
    </message>
    <message>
        <source>Pick the most relevant images for this task; do not view the whole folder.</source>
        <translation>请为此任务挑选最相关的图像；不要查看整个文件夹。</translation>
    </message>
    <message>
        <source>Raster images in viewed[] will appear as image content in the next model request. Do not Read or SearchAttachDoc those paths. Skipped SVG paths are XML text: Read them; do not ViewAttachImage. Import photos with Write from=file: only after the pixels are visible. Path is {HmiRoot}/resources/&lt;file&gt;.</source>
        <translation>viewed[] 中的光栅图像将作为图像内容出现在下一次模型请求中。不要对这些路径 Read 或 SearchAttachDoc。跳过的 SVG 路径是 XML 文本：请 Read；不要 ViewAttachImage。只有在能看到像素之后，才用 Write from=file: 导入照片。路径为 {HmiRoot}/resources/&lt;file&gt;。</translation>
    </message>
    <message>
        <source>Raster images: use ListAttachFolder, pick png/jpg file: paths, and call ViewAttachImage with at most 4 paths. SVG files are XML text: Read them; do not ViewAttachImage.</source>
        <translation>光栅图像：使用 ListAttachFolder，挑选 png/jpg 的 file: 路径，并用最多 4 个路径调用 ViewAttachImage。SVG 文件是 XML 文本：请 Read；不要 ViewAttachImage。</translation>
    </message>
    <message>
        <source>The user must drop a folder: or image file: first.</source>
        <translation>用户必须先拖入一个 folder: 或图像 file:。</translation>
    </message>
    <message>
        <source>These images will appear as image content in the next model request. Do not Read or SearchAttachDoc them again. After you can see the pixels, Write path {HmiRoot}/resources/&lt;name&gt;.png with from= that file:; do not import from filenames alone.</source>
        <translation>这些图像将作为图像内容出现在下一次模型请求中。不要再对它们 Read 或 SearchAttachDoc。能看到像素之后，用 from= 该 file: Write 路径 {HmiRoot}/resources/&lt;name&gt;.png；不要仅凭文件名导入。</translation>
    </message>
    <message>
        <source>View attached images</source>
        <translation>查看附加的图像</translation>
    </message>
</context>
<context>
    <name>WriteFacadeTool</name>
    <message>
        <source>Comment-only Write applies to FB/FC (userfunbase) modules.</source>
        <translation>仅 comment 的 Write 适用于 FB/FC（userfunbase）模块。</translation>
    </message>
    <message>
        <source>Could not resolve this HMI resource path.</source>
        <translation>无法解析此 HMI 资源路径。</translation>
    </message>
    <message>
        <source>Creating a new module requires content. Comment-only Write is for existing FB/FC paths.</source>
        <translation>新建模块需要 content。仅 comment 的 Write 用于已有的 FB/FC 路径。</translation>
    </message>
    <message>
        <source>Pass either content or from, not both.</source>
        <translation>请传入 content 或 from 之一，不要同时传入。</translation>
    </message>
    <message>
        <source>This path does not support AI write</source>
        <translation>此路径不支持 AI 写入</translation>
    </message>
    <message>
        <source>This path does not support module comment updates</source>
        <translation>此路径不支持更新模块注释</translation>
    </message>
    <message>
        <source>Use Glob to find {HmiRoot}/resources, then Write {HmiRoot}/resources/&lt;file&gt; with from=.</source>
        <translation>请用 Glob 找到 {HmiRoot}/resources，然后用 from= Write {HmiRoot}/resources/&lt;file&gt;。</translation>
    </message>
    <message>
        <source>Use path {HmiRoot}/resources/&lt;file&gt; such as HMI_0/resources/pump.png.</source>
        <translation>请使用路径 {HmiRoot}/resources/&lt;file&gt;，例如 HMI_0/resources/pump.png。</translation>
    </message>
    <message>
        <source>Write requires path and content (or path+comment to update module comment only). HMI photos: path …/resources/&lt;file&gt; plus from=file: after ViewAttachImage. Example: {&quot;path&quot;:&quot;PLC_0/FB/MyFB&quot;,&quot;content&quot;:{...}} or {&quot;path&quot;:&quot;PLC_0/FB/MyFB&quot;,&quot;comment&quot;:&quot;duty…&quot;}</source>
        <translation>Write 需要 path 和 content（或用 path+comment 只更新模块注释）。HMI 照片：在 ViewAttachImage 之后使用路径 …/resources/&lt;file&gt; 加 from=file:。示例：{&quot;path&quot;:&quot;PLC_0/FB/MyFB&quot;,&quot;content&quot;:{...}} 或 {&quot;path&quot;:&quot;PLC_0/FB/MyFB&quot;,&quot;comment&quot;:&quot;duty…&quot;}</translation>
    </message>
    <message>
        <source>from copies an attachment into an HMI resource file.</source>
        <translation>from 会把附件复制为 HMI 资源文件。</translation>
    </message>
</context>
<context>
    <name>AskUserBudgetHook</name>
    <message>
        <source>ask_user budget exceeded for this turn.</source>
        <translation>本回合的 ask_user 次数已超出限制。</translation>
    </message>
    <message>
        <source>ask_user was already used %1 time(s) this turn; continue with available facts or end with a concise answer.</source>
        <translation>本回合已使用 ask_user %1 次；请根据现有事实继续，或以简洁的回答结束。</translation>
    </message>
</context>
<context>
    <name>AskUserTool</name>
    <message>
        <source>Do not ask the user to start simulation or connect online again. Continue with the current runtime state; mutation tools re-check the runtime lock before writing.</source>
        <translation>不要再次让用户启动仿真或在线连接。请按当前运行状态继续；修改类工具在写入前会重新检查运行锁。</translation>
    </message>
    <message>
        <source>Do not ask the user to stop simulation or go offline now. Proceed with the edit; mutation tools re-check the runtime lock and return project_locked_by_runtime if the state changes.</source>
        <translation>现在不要让用户停止仿真或离线。请继续编辑；修改类工具会重新检查运行锁，状态变化时返回 project_locked_by_runtime。</translation>
    </message>
    <message>
        <source>Runtime state mismatch: PLC &quot;%1&quot; is already in %2, so starting simulation or connecting online again is not applicable.</source>
        <translation>运行状态不符：PLC“%1”已处于 %2，因此再次启动仿真或在线连接不适用。</translation>
    </message>
    <message>
        <source>Runtime state mismatch: PLC &quot;%1&quot; is idle and project edits are not locked, so there is no simulation or online session to stop.</source>
        <translation>运行状态不符：PLC“%1”处于空闲且工程编辑未锁定，因此没有可停止的仿真或在线会话。</translation>
    </message>
</context>
<context>
    <name>CallerSyncHook</name>
    <message>
        <source>Caller sync pending after interface change.</source>
        <translation>接口更改后，调用处同步尚未完成。</translation>
    </message>
    <message>
        <source>Interface changed on %1; update pending callers before other writes: %2</source>
        <translation>%1 的接口已更改；在其他写入之前请先更新待更新的调用处：%2</translation>
    </message>
</context>
<context>
    <name>DangerousCommandHook</name>
    <message>
        <source>Action %1 is not allowed. Supported: %2</source>
        <translation>不允许 action %1。支持：%2</translation>
    </message>
    <message>
        <source>Command action blocked by policy.</source>
        <translation>Command 的 action 被策略阻止。</translation>
    </message>
    <message>
        <source>Command requires a supported action field.</source>
        <translation>Command 需要一个受支持的 action 字段。</translation>
    </message>
    <message>
        <source>Command tool requires action.</source>
        <translation>Command 工具需要 action。</translation>
    </message>
    <message>
        <source>Repeated hmi_interact on the same element is blocked.</source>
        <translation>已阻止对同一元件重复 hmi_interact。</translation>
    </message>
    <message>
        <source>Supported: %1</source>
        <translation>支持：%1</translation>
    </message>
    <message>
        <source>element_id %1 was already clicked/pressed %2 time(s) this turn. Do not repeat the same hmi_interact. Conclude with a narrative diagnosis, or ask the user to start an hmi-edit turn to change scripts/bindings.</source>
        <translation>本回合已对 element_id %1 点击/按下 %2 次。不要重复同样的 hmi_interact。请以叙述性诊断结束，或让用户开启 hmi-edit 回合来修改脚本/绑定。</translation>
    </message>
</context>
<context>
    <name>DebugDiagnosisActions</name>
    <message>
        <source>Ask the user to open the FB/FC VarMonitor for the instance to inspect.</source>
        <translation>请让用户打开要检查的实例的 FB/FC VarMonitor。</translation>
    </message>
    <message>
        <source>Call Command(action=debug_list_call_paths) to list Main and FB/FC instances first.</source>
        <translation>请先调用 Command(action=debug_list_call_paths) 列出 Main 和 FB/FC 实例。</translation>
    </message>
    <message>
        <source>Call Command(action=debug_list_call_paths) without module_path to list Main and every FB/FC instance.</source>
        <translation>请调用不带 module_path 的 Command(action=debug_list_call_paths)，列出 Main 和每个 FB/FC 实例。</translation>
    </message>
    <message>
        <source>Module &quot;%1&quot; has several call paths; pass call_path to select one.</source>
        <translation>模块“%1”有多条调用路径；请传入 call_path 选择其中一条。</translation>
    </message>
    <message>
        <source>Module &quot;%1&quot; has several monitored instances; pass call_path to select one.</source>
        <translation>模块“%1”有多个被监视的实例；请传入 call_path 选择其中一个。</translation>
    </message>
    <message>
        <source>Module &quot;%1&quot; is known but has no open VarMonitor instance, so no runtime values can be read.</source>
        <translation>模块“%1”已知，但没有打开的 VarMonitor 实例，因此无法读取运行值。</translation>
    </message>
    <message>
        <source>No FB/FC instance or main program matches module_path &quot;%1&quot;.</source>
        <translation>没有与 module_path“%1”匹配的 FB/FC 实例或主程序。</translation>
    </message>
    <message>
        <source>No project is currently opened.</source>
        <translation>当前没有打开的工程。</translation>
    </message>
    <message>
        <source>PLC &quot;%1&quot; was not found in this project.</source>
        <translation>本工程中未找到 PLC“%1”。</translation>
    </message>
    <message>
        <source>The main program editor is not available.</source>
        <translation>主程序编辑器不可用。</translation>
    </message>
    <message>
        <source>mode must be either propose or apply.</source>
        <translation>mode 必须是 propose 或 apply。</translation>
    </message>
    <message>
        <source>module_path is required because there is no active breakpoint hit to infer it from.</source>
        <translation>没有当前命中的断点可供推断，因此需要 module_path。</translation>
    </message>
    <message>
        <source>plc_name is required.</source>
        <translation>需要 plc_name。</translation>
    </message>
    <message>
        <source>Call this action without module_path to list Main and every FB/FC instance. FB/FC call paths only exist after the project has been compiled.</source>
        <translation>调用此 action 时不带 module_path，可列出 Main 和每个 FB/FC 实例。FB/FC 调用路径只有在工程编译之后才存在。</translation>
    </message>
    <message>
        <source>Online connection is active on %1. Project edits are locked. Ask the user to stop or go offline in the IDE; do not disconnect the session. Retry edits after debug_runtime_env returns idle.</source>
        <translation>%1 上的在线连接处于活动状态。工程编辑已锁定。请让用户在 IDE 中停止或离线；不要断开会话。debug_runtime_env 返回 idle 后再重试编辑。</translation>
    </message>
    <message>
        <source>Project edits are allowed. Breakpoints and force apply require simulation. PLC RUN/STOP, simulation start/stop, and online connect are hand-operated in the IDE. To start simulation or go online, use ask_user(offer_runtime_connect=true, plc_name=%1).</source>
        <translation>允许编辑工程。断点和强制应用需要仿真。PLC RUN/STOP、仿真启动/停止以及在线连接都在 IDE 中手动操作。要启动仿真或在线，请使用 ask_user(offer_runtime_connect=true, plc_name=%1)。</translation>
    </message>
    <message>
        <source>Simulation is active on %1. Breakpoints and force apply are allowed. Project edits are locked until simulation stops. Use ask_user(offer_runtime_connect=true, modes=[stop_simulation]) so the user stops simulation, then call debug_runtime_env again to confirm idle before editing.</source>
        <translation>%1 上的仿真处于活动状态。允许断点和强制应用。仿真停止之前工程编辑被锁定。请使用 ask_user(offer_runtime_connect=true, modes=[stop_simulation]) 让用户停止仿真，然后再次调用 debug_runtime_env 确认空闲后再编辑。</translation>
    </message>
    <message>
        <source>Standalone HMI has no PLC runtime, but project edits are locked because a PLC is still running (%1). Stop all simulation/online sessions, then call debug_runtime_env again to confirm idle.</source>
        <translation>独立 HMI 没有 PLC 运行时，但由于仍有 PLC 在运行（%1），工程编辑已锁定。请停止所有仿真/在线会话，然后再次调用 debug_runtime_env 确认空闲。</translation>
    </message>
    <message>
        <source>Standalone HMI has no PLC runtime. Project edits are allowed.</source>
        <translation>独立 HMI 没有 PLC 运行时。允许编辑工程。</translation>
    </message>
    <message>
        <source>This PLC (%1) is idle, but project edits are locked because another PLC is still running (%2). Stop all simulation/online sessions, then call debug_runtime_env again to confirm idle.</source>
        <translation>此 PLC（%1）处于空闲，但由于另一个 PLC 仍在运行（%2），工程编辑已锁定。请停止所有仿真/在线会话，然后再次调用 debug_runtime_env 确认空闲。</translation>
    </message>
    <message>
        <source>No monitored variables were returned. Ask the user to enable monitoring for this POU instead of guessing values.</source>
        <translation>没有返回被监视的变量。请让用户为此 POU 启用监视，不要猜测数值。</translation>
    </message>
    <message>
        <source>PLC &quot;%1&quot; is not running or not connected, so no runtime values exist.</source>
        <translation>PLC“%1”未运行或未连接，因此不存在运行值。</translation>
    </message>
    <message>
        <source>Use ask_user(offer_runtime_connect=true, plc_name=%1) so the user can start simulation or go online.</source>
        <translation>请使用 ask_user(offer_runtime_connect=true, plc_name=%1)，让用户启动仿真或在线。</translation>
    </message>
    <message>
        <source>Applying breakpoints requires a running simulation session.</source>
        <translation>应用断点需要正在运行的仿真会话。</translation>
    </message>
    <message>
        <source>Breakpoints are never applied by the assistant while online; hand the proposals to the user.</source>
        <translation>在线时助手绝不会应用断点；请把这些建议交给用户。</translation>
    </message>
    <message>
        <source>Condition &quot;%1&quot; must look like &quot;variable == value&quot;.</source>
        <translation>条件“%1”必须形如“variable == value”。</translation>
    </message>
    <message>
        <source>Could not map Read (merged) lines to IDE Program Edit lines; open the POU. Pass line_coordinate=merged with Read content line numbers.</source>
        <translation>无法把 Read（合并）的行号映射到 IDE 程序编辑器的行号；请打开该 POU。请传入 line_coordinate=merged 并使用 Read 内容中的行号。</translation>
    </message>
    <message>
        <source>Line %1 is not a breakpoint-capable statement in this POU.</source>
        <translation>第 %1 行在此 POU 中不是可设置断点的语句。</translation>
    </message>
    <message>
        <source>No breakpoint could be applied; see skipped[] for the reason of each item.</source>
        <translation>没有任何断点被应用；每一项的原因见 skipped[]。</translation>
    </message>
    <message>
        <source>Only the first %1 breakpoint proposals are kept; pick the most discriminating ones.</source>
        <translation>只保留前 %1 条断点建议；请挑选最有区分度的几条。</translation>
    </message>
    <message>
        <source>The target POU has no open editor.</source>
        <translation>目标 POU 没有打开的编辑器。</translation>
    </message>
    <message>
        <source>items[] is required and each item needs module_path and line.</source>
        <translation>需要 items[]，且每一项都需要 module_path 和 line。</translation>
    </message>
    <message>
        <source>line must be a positive source line number.</source>
        <translation>line 必须是正的源代码行号。</translation>
    </message>
    <message>
        <source>Applying force requires a running simulation session.</source>
        <translation>应用强制需要正在运行的仿真会话。</translation>
    </message>
    <message>
        <source>Ask the user with ask_user and pass the confirmation back as confirm_token before any apply.</source>
        <translation>在任何 apply 之前，请先用 ask_user 询问用户，并把确认结果作为 confirm_token 传回。</translation>
    </message>
    <message>
        <source>Confirm the experiment with ask_user, then call propose_force with mode=apply and confirm_token. Label any conclusion as evidence_kind=forced, not a field observation.</source>
        <translation>请先用 ask_user 确认该实验，然后以 mode=apply 和 confirm_token 调用 propose_force。任何结论都要标注为 evidence_kind=forced，而不是现场观察。</translation>
    </message>
    <message>
        <source>Every force item was blocked by the whitelist; see blocked[].</source>
        <translation>每个强制项都被白名单阻止；见 blocked[]。</translation>
    </message>
    <message>
        <source>Force applied in simulation. Take a debug_snapshot for the contrast evidence and remind the user to release the force afterwards. Mark the conclusion as evidence_kind=forced.</source>
        <translation>已在仿真中应用强制。请执行 debug_snapshot 获取对照证据，并提醒用户之后解除强制。将结论标注为 evidence_kind=forced。</translation>
    </message>
    <message>
        <source>Forcing runtime values online is permanently hand-operated; use experiment as the checklist.</source>
        <translation>在线强制运行值始终由人工操作；请把 experiment 作为检查清单。</translation>
    </message>
    <message>
        <source>No force item could be applied; see skipped[] for reasons.</source>
        <translation>没有任何强制项被应用；原因见 skipped[]。</translation>
    </message>
    <message>
        <source>Online session: this is a hand-operation checklist. Explain the safety impact and let the user perform every force manually.</source>
        <translation>在线会话：这是一份人工操作检查清单。请说明安全影响，并让用户手动执行每一项强制。</translation>
    </message>
    <message>
        <source>Release the force and restore the previous values once the experiment is over.</source>
        <translation>实验结束后请解除强制并恢复之前的值。</translation>
    </message>
    <message>
        <source>items[] is required and each item needs name and to_value.</source>
        <translation>需要 items[]，且每一项都需要 name 和 to_value。</translation>
    </message>
    <message>
        <source>purpose is required: state which hypothesis the experiment falsifies.</source>
        <translation>需要 purpose：说明该实验用于证伪哪个假设。</translation>
    </message>
    <message>
        <source>Diagnosis report stored for a later fix turn. Do not display the JSON to the user.</source>
        <translation>诊断报告已保存，供之后的修复回合使用。不要向用户显示该 JSON。</translation>
    </message>
    <message>
        <source>No agent session is available to store the diagnosis report.</source>
        <translation>没有可用的智能体会话来保存诊断报告。</translation>
    </message>
    <message>
        <source>report must be a diagnosis JSON object with version &quot;1&quot;, intent, and verdict. Do not print the JSON to the user; submit it only through this action.</source>
        <translation>report 必须是诊断 JSON 对象，包含 version &quot;1&quot;、intent 和 verdict。不要把 JSON 打印给用户；只能通过此 action 提交。</translation>
    </message>
    <message>
        <source>Each force item needs name and to_value.</source>
        <translation>每个强制项都需要 name 和 to_value。</translation>
    </message>
    <message>
        <source>Global or soft-element variable &quot;%1&quot; was not found.</source>
        <translation>未找到全局变量或软元件变量“%1”。</translation>
    </message>
    <message>
        <source>Open the FB/FC VarMonitor for this instance before applying force.</source>
        <translation>执行强制前，请先打开该实例的 FB/FC VarMonitor。</translation>
    </message>
    <message>
        <source>Variable &quot;%1&quot; was not found in the open VarMonitor.</source>
        <translation>在打开的 VarMonitor 中未找到变量“%1”。</translation>
    </message>
    <message>
        <source>Available PLCs: %1</source>
        <translation>可用的 PLC：%1</translation>
    </message>
    <message>
        <source>Cannot parse value &quot;%1&quot; for type %2.</source>
        <translation>无法将值“%1”解析为类型 %2。</translation>
    </message>
    <message>
        <source>Line %1 is ambiguous (body vs merged Read coordinates). Pass line_coordinate=merged (Read content lines) or line_coordinate=body (IDE Program Edit lines).</source>
        <translation>第 %1 行有歧义（程序体坐标与合并后的 Read 坐标）。请传入 line_coordinate=merged（Read 内容行号）或 line_coordinate=body（IDE 程序编辑行号）。</translation>
    </message>
    <message>
        <source>Line %1 is in the VAR/header section; breakpoints use Program Edit (body) line numbers. body_start_line=%2.</source>
        <translation>第 %1 行位于 VAR/头部段；断点使用程序编辑（body）行号。body_start_line=%2。</translation>
    </message>
    <message>
        <source>Operand area &quot;%1&quot; is not on the force whitelist; treated as forbidden.</source>
        <translation>操作数区域“%1”不在强制白名单中；按禁止处理。</translation>
    </message>
    <message>
        <source>Physical output coil (%1) is never force-written by the assistant.</source>
        <translation>助手从不强制写物理输出线圈（%1）。</translation>
    </message>
    <message>
        <source>Variable pointer is null.</source>
        <translation>变量指针为空。</translation>
    </message>
    <message>
        <source>line_coordinate must be body or merged.</source>
        <translation>line_coordinate 必须是 body 或 merged。</translation>
    </message>
</context>
<context>
    <name>DebugListCallPathsAction</name>
    <message>
        <source>Call this action without module_path to list Main and every FB/FC instance. FB/FC call paths only exist after the project has been compiled.</source>
        <translation>调用此 action 时不带 module_path，可列出 Main 和每个 FB/FC 实例。FB/FC 调用路径只有在工程编译之后才存在。</translation>
    </message>
    <message>
        <source>No FB/FC instance or main program matches module_path &quot;%1&quot;.</source>
        <translation>没有与 module_path“%1”匹配的 FB/FC 实例或主程序。</translation>
    </message>
</context>
<context>
    <name>DebugRuntimeEnvAction</name>
    <message>
        <source>Online connection is active on %1. Project edits are locked. Ask the user to stop or go offline in the IDE; do not disconnect the session. Retry edits after debug_runtime_env returns idle.</source>
        <translation>%1 上的在线连接处于活动状态。工程编辑已锁定。请让用户在 IDE 中停止或离线；不要断开会话。debug_runtime_env 返回 idle 后再重试编辑。</translation>
    </message>
    <message>
        <source>Project edits are allowed. Breakpoints and force apply require simulation. PLC RUN/STOP, simulation start/stop, and online connect are hand-operated in the IDE. To start simulation or go online, use ask_user(offer_runtime_connect=true, plc_name=%1).</source>
        <translation>允许编辑工程。断点和强制应用需要仿真。PLC RUN/STOP、仿真启动/停止以及在线连接都在 IDE 中手动操作。要启动仿真或在线，请使用 ask_user(offer_runtime_connect=true, plc_name=%1)。</translation>
    </message>
    <message>
        <source>Simulation is active on %1. Breakpoints and force apply are allowed. Project edits are locked until simulation stops. Use ask_user(offer_runtime_connect=true, modes=[stop_simulation]) so the user stops simulation, then call debug_runtime_env again to confirm idle before editing.</source>
        <translation>%1 上的仿真处于活动状态。允许断点和强制应用。仿真停止之前工程编辑被锁定。请使用 ask_user(offer_runtime_connect=true, modes=[stop_simulation]) 让用户停止仿真，然后再次调用 debug_runtime_env 确认空闲后再编辑。</translation>
    </message>
    <message>
        <source>Standalone HMI has no PLC runtime, but project edits are locked because a PLC is still running (%1). Stop all simulation/online sessions, then call debug_runtime_env again to confirm idle.</source>
        <translation>独立 HMI 没有 PLC 运行时，但由于仍有 PLC 在运行（%1），工程编辑已锁定。请停止所有仿真/在线会话，然后再次调用 debug_runtime_env 确认空闲。</translation>
    </message>
    <message>
        <source>Standalone HMI has no PLC runtime. Project edits are allowed.</source>
        <translation>独立 HMI 没有 PLC 运行时。允许编辑工程。</translation>
    </message>
    <message>
        <source>This PLC (%1) is idle, but project edits are locked because another PLC is still running (%2). Stop all simulation/online sessions, then call debug_runtime_env again to confirm idle.</source>
        <translation>此 PLC（%1）处于空闲，但由于另一个 PLC 仍在运行（%2），工程编辑已锁定。请停止所有仿真/在线会话，然后再次调用 debug_runtime_env 确认空闲。</translation>
    </message>
</context>
<context>
    <name>DebugSnapshotAction</name>
    <message>
        <source>No monitored variables were returned. Ask the user to enable monitoring for this POU instead of guessing values.</source>
        <translation>没有返回被监视的变量。请让用户为此 POU 启用监视，不要猜测数值。</translation>
    </message>
    <message>
        <source>PLC &quot;%1&quot; is not running or not connected, so no runtime values exist.</source>
        <translation>PLC“%1”未运行或未连接，因此不存在运行值。</translation>
    </message>
    <message>
        <source>Use ask_user(offer_runtime_connect=true, plc_name=%1) so the user can start simulation or go online.</source>
        <translation>请使用 ask_user(offer_runtime_connect=true, plc_name=%1)，让用户启动仿真或在线。</translation>
    </message>
</context>
<context>
    <name>ExternalAttachmentText</name>
    <message>
        <source>File is larger than the %1 MB parsing limit and was not parsed; split it or extract the relevant part first.</source>
        <translation>文件大于 %1 MB 的解析上限，未解析；请先拆分或提取相关部分。</translation>
    </message>
    <message>
        <source>Legacy Excel/Word (.xls/.doc) is not supported; save as .xlsx/.docx or CSV/TXT.</source>
        <translation>不支持旧版 Excel/Word（.xls/.doc）；请另存为 .xlsx/.docx 或 CSV/TXT。</translation>
    </message>
</context>
<context>
    <name>HardwareCatalogUtil</name>
    <message>
        <source>Cannot open module catalog: %1</source>
        <translation>无法打开模块目录：%1</translation>
    </message>
    <message>
        <source>Channel %1 out of range (max %2)</source>
        <translation>通道 %1 超出范围（最大 %2）</translation>
    </message>
    <message>
        <source>Invalid module catalog XML: %1</source>
        <translation>无效的模块目录 XML：%1</translation>
    </message>
    <message>
        <source>Module catalog missing Modules node: %1</source>
        <translation>模块目录缺少 Modules 节点：%1</translation>
    </message>
    <message>
        <source>No module &quot;%1&quot; for family %2</source>
        <translation>系列 %2 中没有模块“%1”</translation>
    </message>
    <message>
        <source>Module %1 not found in module catalog: %2</source>
        <translation>模块目录中未找到模块 %1：%2</translation>
    </message>
    <message>
        <source>Module catalog missing ValueList node: %1</source>
        <translation>模块目录缺少 ValueList 节点：%1</translation>
    </message>
</context>
<context>
    <name>HardwareChannelParamsAudit</name>
    <message>
        <source>You are a PLC hardware channel-parameter auditor. Compare user_original (PRIMARY), ask_clarifications (when present), and distilled_request (secondary) with channel_params_write.groups (and hardware_bindings when present).
Audit ONLY menubase channel parameter values the user clearly demanded:
- Pulse_config: curve type, start/max speed, curve time, limit/home enables, etc.
- AI/AO groups: input type, range (4-20mA / 0-10V), gain, offset, filter time, etc.
- Other groups: only parameters the user explicitly named with values or ranges.
Do NOT audit:
- IO port assignment, module models, variable names, slot/channel placement (already confirmed in propose/confirm).
- Parameters the user did not mention (defaults/skip are OK).
- skip_channel_params:true (this payload should not reach you).
BLOCK when:
- User clearly demanded a parameter value/type/range but groups omit it or use an incompatible value.
- User demanded AI/AO range/type and groups is empty while hardware_bindings shows params_required points.
WARN (never block) when:
- User text is ambiguous on numeric values or units.
- Extra parameters in groups not mentioned by user.
Reply JSON only: {&quot;aligned&quot;:bool,&quot;severity&quot;:&quot;ok|warn|block&quot;,&quot;issues&quot;:[&quot;...&quot;],&quot;failed_checks&quot;:[&quot;...&quot;]}.
- Never severity=block with empty issues/failed_checks.
- issues in the user&apos;s language.</source>
        <translation>你是 PLC 硬件通道参数审核员。请将 user_original（首要）、ask_clarifications（如有）和 distilled_request（次要）与 channel_params_write.groups（以及 hardware_bindings，如有）进行比较。
只审核用户明确要求的 menubase 通道参数值：
- Pulse_config：曲线类型、启动/最大速度、曲线时间、限位/原点使能等。
- AI/AO 组：输入类型、量程（4-20mA / 0-10V）、增益、偏移、滤波时间等。
- 其他组：仅用户明确给出数值或范围的参数。
不要审核：
- IO 端口分配、模块型号、变量名、槽位/通道布置（已在 propose/confirm 中确认）。
- 用户未提及的参数（默认值/跳过均可）。
- skip_channel_params:true（此类负载不应到达你这里）。
以下情况 BLOCK：
- 用户明确要求了某个参数的值/类型/范围，但 groups 中缺失或使用了不兼容的值。
- 用户要求了 AI/AO 的量程/类型，而 groups 为空，同时 hardware_bindings 显示有 params_required 的点。
以下情况 WARN（绝不 block）：
- 用户文本中的数值或单位有歧义。
- groups 中有用户未提及的额外参数。
只回复 JSON：{&quot;aligned&quot;:bool,&quot;severity&quot;:&quot;ok|warn|block&quot;,&quot;issues&quot;:[&quot;...&quot;],&quot;failed_checks&quot;:[&quot;...&quot;]}。
- 绝不能在 issues/failed_checks 为空时给 severity=block。
- issues 使用用户的语言。</translation>
    </message>
    <message>
        <source>[Audit] Channel parameters do not match the user&apos;s requested menubase values. Fix mode=set_channel_params groups{...} and retry:
- %1</source>
        <translation>[审核] 通道参数与用户要求的 menubase 值不符。请修正 mode=set_channel_params groups{...} 后重试：
- %1</translation>
    </message>
</context>
<context>
    <name>HardwareChannelParamsAuditHook</name>
    <message>
        <source>Adjust mode=set_channel_params groups{...} to match user-requested menubase parameters (curve/speed, AI/AO range, etc.) and retry. If no parameters need changing, use skip_channel_params:true.</source>
        <translation>请调整 mode=set_channel_params groups{...}，使其符合用户要求的 menubase 参数（曲线/速度、AI/AO 量程等）后重试。如果没有需要更改的参数，请使用 skip_channel_params:true。</translation>
    </message>
    <message>
        <source>Hardware channel-parameter Write failed semantic audit</source>
        <translation>硬件通道参数 Write 未通过语义审核</translation>
    </message>
</context>
<context>
    <name>HardwareConfigOps</name>
    <message>
        <source>Do not paste Read Hardwareconfig slots into Write. Use requirements[] for IO needs and modules[] for named extend modules (slot 1..7). mode must be propose.</source>
        <translation>不要把 Read 得到的 Hardwareconfig slots 粘贴到 Write 中。IO 需求请使用 requirements[]，指定名称的扩展模块请使用 modules[]（slot 1..7）。mode 必须为 propose。</translation>
    </message>
    <message>
        <source>Do not use slots[] for IO or modules in Write; use requirements[] and modules[] instead</source>
        <translation>Write 中不要用 slots[] 表示 IO 或模块；请改用 requirements[] 和 modules[]</translation>
    </message>
    <message>
        <source>Empty groups{} is not allowed. For ai_*/ao_* set channel params from hardware_bindings[].parameters (ParameterName + allowed value). Only pure DI/DO with no menubase changes may use {&quot;mode&quot;:&quot;set_channel_params&quot;,&quot;skip_channel_params&quot;:true,&quot;groups&quot;:{}}.</source>
        <translation>不允许空的 groups{}。对于 ai_*/ao_*，请根据 hardware_bindings[].parameters（ParameterName + 允许的值）设置通道参数。只有不更改 menubase 的纯 DI/DO 才可以使用 {&quot;mode&quot;:&quot;set_channel_params&quot;,&quot;skip_channel_params&quot;:true,&quot;groups&quot;:{}}。</translation>
    </message>
    <message>
        <source>Extend slots are full: %1 of %2 %3 points remain unassigned.</source>
        <translation>扩展槽已满：%2 个 %3 点中有 %1 个未分配。</translation>
    </message>
    <message>
        <source>Extend slots are full: module %1 was left out.</source>
        <translation>扩展槽已满：模块 %1 未能放入。</translation>
    </message>
    <message>
        <source>Failed to apply pulse_wizard configuration</source>
        <translation>无法应用 pulse_wizard 配置</translation>
    </message>
    <message>
        <source>Hardware Delete requires slot and/or module on PLC_x/Hardwareconfig</source>
        <translation>硬件 Delete 需要在 PLC_x/Hardwareconfig 上指定 slot 和/或 module</translation>
    </message>
    <message>
        <source>Hardware Write needs requirements[] and/or modules[], or user-variables / pulse_wizard only when no IO module changes</source>
        <translation>硬件 Write 需要 requirements[] 和/或 modules[]；只有在不更改 IO 模块时才可以只写 user-variables / pulse_wizard</translation>
    </message>
    <message>
        <source>Hardwareconfig frame unavailable</source>
        <translation>Hardwareconfig 窗口不可用</translation>
    </message>
    <message>
        <source>Invalid slot %1 (extend slots are 1..%2)</source>
        <translation>无效的槽 %1（扩展槽为 1..%2）</translation>
    </message>
    <message>
        <source>Module %1 is not installed in any extend slot</source>
        <translation>模块 %1 未安装在任何扩展槽中</translation>
    </message>
    <message>
        <source>No catalog module matches any require/module_ref in slots[]</source>
        <translation>slots[] 中的 require/module_ref 没有匹配到任何目录模块</translation>
    </message>
    <message>
        <source>No extend module declares %1; all points of this requirement use %2.</source>
        <translation>没有扩展模块声明 %1；此需求的所有点都使用 %2。</translation>
    </message>
    <message>
        <source>No free extend slot for %1 (%2 points)</source>
        <translation>没有空闲的扩展槽可放 %1（%2 点）</translation>
    </message>
    <message>
        <source>Slot %1 has module %2, not %3</source>
        <translation>槽 %1 中是模块 %2，而不是 %3</translation>
    </message>
    <message>
        <source>Slot %1 has no module to remove</source>
        <translation>槽 %1 中没有可移除的模块</translation>
    </message>
    <message>
        <source>modules[] entries must be objects like {&quot;module&quot;:&quot;TK3908&quot;} or {&quot;slot&quot;:N,&quot;module&quot;:&quot;...&quot;}</source>
        <translation>modules[] 的条目必须是对象，例如 {&quot;module&quot;:&quot;TK3908&quot;} 或 {&quot;slot&quot;:N,&quot;module&quot;:&quot;...&quot;}</translation>
    </message>
    <message>
        <source>modules[] entry missing module / module_ref (use {&quot;module&quot;:&quot;TK4670&quot;} or {&quot;slot&quot;:1,&quot;module&quot;:&quot;TK4670&quot;}; not &quot;name&quot;)</source>
        <translation>modules[] 条目缺少 module / module_ref（请使用 {&quot;module&quot;:&quot;TK4670&quot;} 或 {&quot;slot&quot;:1,&quot;module&quot;:&quot;TK4670&quot;}；不要用 &quot;name&quot;）</translation>
    </message>
    <message>
        <source>requirements[] entries must be {io_kind,points,varName} or {require:{...}}</source>
        <translation>requirements[] 的条目必须是 {io_kind,points,varName} 或 {require:{...}}</translation>
    </message>
    <message>
        <source>set_channel_params requires groups{} (or slots{}/items[] for legacy); for pure DI/DO with nothing to change, set skip_channel_params:true and groups:{}</source>
        <translation>set_channel_params 需要 groups{}（旧格式为 slots{}/items[]）；对于没有需要更改的纯 DI/DO，请设置 skip_channel_params:true 和 groups:{}</translation>
    </message>
    <message>
        <source>skip_channel_params set; parameter round complete</source>
        <translation>已设置 skip_channel_params；参数回合已完成</translation>
    </message>
    <message>
        <source>No project opened</source>
        <translation>没有打开的工程</translation>
    </message>
    <message>
        <source>Duplicate slot %1 in Write slots array</source>
        <translation>Write 的 slots 数组中槽 %1 重复</translation>
    </message>
    <message>
        <source>Entry %1 must be an object with slot, group, channel, params</source>
        <translation>第 %1 项必须是包含 slot、group、channel、params 的对象</translation>
    </message>
    <message>
        <source>Entry %1 needs slot&gt;=0 and channel&gt;=1</source>
        <translation>第 %1 项需要 slot&gt;=0 且 channel&gt;=1</translation>
    </message>
    <message>
        <source>Entry %1 params must be a non-empty object (ParameterName keys from hardware_bindings[].parameters or Read groups)</source>
        <translation>第 %1 项的 params 必须是非空对象（ParameterName 键取自 hardware_bindings[].parameters 或 Read 的 groups）</translation>
    </message>
    <message>
        <source>Failed to set channel parameters on slot %1 channel %2</source>
        <translation>设置槽 %1 通道 %2 的通道参数失败</translation>
    </message>
    <message>
        <source>Hardware Write JSON must include slots array</source>
        <translation>硬件 Write 的 JSON 必须包含 slots 数组</translation>
    </message>
    <message>
        <source>Module name is required</source>
        <translation>必须提供模块名称</translation>
    </message>
    <message>
        <source>No PLC project available for hardware module catalog</source>
        <translation>没有可用于硬件模块目录的 PLC 项目</translation>
    </message>
    <message>
        <source>No PLC project available for hardware module detail</source>
        <translation>没有可用于硬件模块详情的 PLC 项目</translation>
    </message>
    <message>
        <source>No empty extend slot for module %1</source>
        <translation>没有可放置模块 %1 的空扩展槽</translation>
    </message>
    <message>
        <source>Slot %1 has no installed module</source>
        <translation>槽 %1 没有安装模块</translation>
    </message>
    <message>
        <source>Unknown module %1 for family %2</source>
        <translation>系列 %2 中没有模块 %1</translation>
    </message>
    <message>
        <source>Use ListCatalog(name=&quot;hardware_module:%1:&lt;coupler name&gt;&quot;) or slot:N</source>
        <translation>请使用 ListCatalog(name=&quot;hardware_module:%1:&lt;coupler name&gt;&quot;) 或 slot:N</translation>
    </message>
    <message>
        <source>Use ListCatalog(name=&quot;hardware_modules:PLC0&quot;)</source>
        <translation>请使用 ListCatalog(name=&quot;hardware_modules:PLC0&quot;)</translation>
    </message>
    <message>
        <source>allocation must be &quot;relative&quot; or &quot;absolute&quot;; got &quot;%1&quot;</source>
        <translation>allocation 必须是 &quot;relative&quot; 或 &quot;absolute&quot;；实际为 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>allocation must be a string: &quot;relative&quot; or &quot;absolute&quot;</source>
        <translation>allocation 必须是字符串：&quot;relative&quot; 或 &quot;absolute&quot;</translation>
    </message>
    <message>
        <source>user-variables must be a JSON array</source>
        <translation>user-variables 必须是 JSON 数组</translation>
    </message>
</context>
<context>
    <name>HardwareConfigProposalDialog</name>
    <message>
        <source>(No channels)</source>
        <translation>（无通道）</translation>
    </message>
    <message>
        <source>Add Hardware Variable</source>
        <translation>添加硬件变量</translation>
    </message>
    <message>
        <source>Add Slot</source>
        <translation>添加槽</translation>
    </message>
    <message>
        <source>Add User Variable</source>
        <translation>添加用户变量</translation>
    </message>
    <message>
        <source>Another proposed module takes slot %1 already.</source>
        <translation>槽 %1 已被另一个建议的模块占用。</translation>
    </message>
    <message>
        <source>Apply the current hardware plan. Variables without a matching physical channel will be assigned addresses automatically based on the current project.</source>
        <translation>应用当前的硬件方案。没有对应物理通道的变量将根据当前工程自动分配地址。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Conflicting</source>
        <translation>冲突</translation>
    </message>
    <message>
        <source>Continue Anyway</source>
        <translation>仍然继续</translation>
    </message>
    <message>
        <source>Continue Refining</source>
        <translation>继续细化</translation>
    </message>
    <message>
        <source>Continue with AI</source>
        <translation>交给 AI 继续</translation>
    </message>
    <message>
        <source>Convert Variable</source>
        <translation>转换变量</translation>
    </message>
    <message>
        <source>Convert to Hardware Variable</source>
        <translation>转换为硬件变量</translation>
    </message>
    <message>
        <source>Convert to User Variable</source>
        <translation>转换为用户变量</translation>
    </message>
    <message>
        <source>Coupler</source>
        <translation>耦合器</translation>
    </message>
    <message>
        <source>Delete Slot</source>
        <translation>删除槽</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>Duplicate hardware variable name &quot;%1&quot;.</source>
        <translation>硬件变量名“%1”重复。</translation>
    </message>
    <message>
        <source>Duplicate slot %1.</source>
        <translation>槽 %1 重复。</translation>
    </message>
    <message>
        <source>Duplicate user variable name &quot;%1&quot;.</source>
        <translation>用户变量名“%1”重复。</translation>
    </message>
    <message>
        <source>Expansion</source>
        <translation>扩展</translation>
    </message>
    <message>
        <source>Feedback for AI (optional)</source>
        <translation>给 AI 的反馈（可选）</translation>
    </message>
    <message>
        <source>Full request JSON returned by LLM:</source>
        <translation>LLM 返回的完整请求 JSON：</translation>
    </message>
    <message>
        <source>Hardware Configuration</source>
        <translation>硬件组态</translation>
    </message>
    <message>
        <source>Hardware Configuration Proposal</source>
        <translation>硬件组态方案</translation>
    </message>
    <message>
        <source>Hardware Variables</source>
        <translation>硬件变量</translation>
    </message>
    <message>
        <source>IO Type</source>
        <translation>IO 类型</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>已安装</translation>
    </message>
    <message>
        <source>Insufficient IO Allocation</source>
        <translation>IO 分配不足</translation>
    </message>
    <message>
        <source>Invalid Hardware Configuration</source>
        <translation>硬件组态无效</translation>
    </message>
    <message>
        <source>Invalid Variable Name</source>
        <translation>变量名无效</translation>
    </message>
    <message>
        <source>LLM Request JSON</source>
        <translation>LLM 请求 JSON</translation>
    </message>
    <message>
        <source>Legend: light green=new binding; white=spare; light yellow=occupied; (Pulse Wizard)=reserved by pulse wizard; red=unsupported or unassigned</source>
        <translation>图例：浅绿色=新绑定；白色=空闲；浅黄色=已占用；(Pulse Wizard)=被脉冲向导保留；红色=不支持或未分配</translation>
    </message>
    <message>
        <source>Module %1 is not in the current PLC hardware catalog.</source>
        <translation>模块 %1 不在当前 PLC 的硬件目录中。</translation>
    </message>
    <message>
        <source>No expansion modules available in the current PLC hardware catalog.</source>
        <translation>当前 PLC 的硬件目录中没有可用的扩展模块。</translation>
    </message>
    <message>
        <source>No free expansion slots available (1..%1).</source>
        <translation>没有空闲的扩展槽（1..%1）。</translation>
    </message>
    <message>
        <source>No hardware configuration data</source>
        <translation>没有硬件组态数据</translation>
    </message>
    <message>
        <source>Only proposed slots or the unassigned slot can be deleted.</source>
        <translation>只能删除建议的槽或未分配槽。</translation>
    </message>
    <message>
        <source>Proposed</source>
        <translation>建议</translation>
    </message>
    <message>
        <source>Remove Selected</source>
        <translation>移除所选</translation>
    </message>
    <message>
        <source>Resolve Manually</source>
        <translation>手动解决</translation>
    </message>
    <message>
        <source>Review slot modules and IO channel assignments before confirming</source>
        <translation>确认之前请检查各槽的模块和 IO 通道分配</translation>
    </message>
    <message>
        <source>Select a proposed slot or unassigned slot first.</source>
        <translation>请先选择一个建议的槽或未分配槽。</translation>
    </message>
    <message>
        <source>Select one or more hardware variable rows first.</source>
        <translation>请先选择一行或多行硬件变量。</translation>
    </message>
    <message>
        <source>Select one or more user variable rows first.</source>
        <translation>请先选择一行或多行用户变量。</translation>
    </message>
    <message>
        <source>Send the issue summary back to the AI to replan slots[] and propose again.</source>
        <translation>把问题摘要发回给 AI，重新规划 slots[] 并再次提出方案。</translation>
    </message>
    <message>
        <source>Slot %1 holds two proposed modules, %2 and %3. Delete one of them before confirming.</source>
        <translation>槽 %1 中有两个建议的模块：%2 和 %3。确认之前请删除其中一个。</translation>
    </message>
    <message>
        <source>Slot %1 is out of range (1..%2).</source>
        <translation>槽 %1 超出范围（1..%2）。</translation>
    </message>
    <message>
        <source>Slot %1 — %2 (%3)</source>
        <translation>槽 %1 — %2（%3）</translation>
    </message>
    <message>
        <source>Slot (auto) — %1 (%2)</source>
        <translation>槽（自动）— %1（%2）</translation>
    </message>
    <message>
        <source>Slot/Channel</source>
        <translation>槽/通道</translation>
    </message>
    <message>
        <source>Stay in this dialog to manually add or change expansion modules, then confirm again.</source>
        <translation>留在此对话框中手动添加或更改扩展模块，然后再次确认。</translation>
    </message>
    <message>
        <source>The current hardware configuration cannot fully satisfy all IO requirements. Review the issues below and choose how to proceed:</source>
        <translation>当前的硬件组态无法完全满足所有 IO 需求。请查看以下问题并选择处理方式：</translation>
    </message>
    <message>
        <source>This proposal has no hardware configuration changes and no user variables.</source>
        <translation>此方案没有硬件组态更改，也没有用户变量。</translation>
    </message>
    <message>
        <source>This slot has channels occupied by the current project. Are you sure you want to delete it?</source>
        <translation>此槽中有通道已被当前工程占用。确定要删除它吗？</translation>
    </message>
    <message>
        <source>Unassigned Slot</source>
        <translation>未分配槽</translation>
    </message>
    <message>
        <source>User Variables</source>
        <translation>用户变量</translation>
    </message>
    <message>
        <source>Variable Name</source>
        <translation>变量名</translation>
    </message>
    <message>
        <source>Variable Type</source>
        <translation>变量类型</translation>
    </message>
    <message>
        <source>Variable name &quot;%1&quot; already exists in hardware variables.</source>
        <translation>变量名“%1”已存在于硬件变量中。</translation>
    </message>
    <message>
        <source>Variable name &quot;%1&quot; already exists in user variables.</source>
        <translation>变量名“%1”已存在于用户变量中。</translation>
    </message>
    <message>
        <source>Variable name &quot;%1&quot; is duplicated between hardware and user variables.</source>
        <translation>变量名“%1”在硬件变量和用户变量中重复。</translation>
    </message>
    <message>
        <source>Variable name &quot;%1&quot; is duplicated in the selection.</source>
        <translation>变量名“%1”在所选内容中重复。</translation>
    </message>
    <message>
        <source>Variable name cannot be empty.</source>
        <translation>变量名不能为空。</translation>
    </message>
    <message>
        <source>View Request</source>
        <translation>查看请求</translation>
    </message>
    <message>
        <source>What is wrong or missing? For example: left limit should be X10, or an emergency-stop DI is missing.</source>
        <translation>哪里有错误或遗漏？例如：左限位应为 X10，或缺少急停 DI。</translation>
    </message>
    <message>
        <source>%1. Catalog cannot match IO requirement: %2</source>
        <translation>%1. 目录无法满足 IO 需求：%2</translation>
    </message>
    <message>
        <source>%1. Variable &quot;%2&quot; (%3) has no free physical channel; an address will be auto-allocated from the current project</source>
        <translation>%1. 变量“%2”（%3）没有空闲的物理通道；将从当前项目中自动分配地址</translation>
    </message>
    <message>
        <source>%1. Variable &quot;%2&quot; requires %3 but is mapped to %4 address %5</source>
        <translation>%1. 变量“%2”需要 %3，但映射到了 %4 地址 %5</translation>
    </message>
    <message>
        <source>Analog</source>
        <translation>模拟量</translation>
    </message>
    <message>
        <source>Digital Input (DI)</source>
        <translation>数字量输入（DI）</translation>
    </message>
    <message>
        <source>Digital Output (DO)</source>
        <translation>数字量输出（DO）</translation>
    </message>
    <message>
        <source>Note: High-speed pulse wizard has reserved port %1, reducing DI/DO channels available for user signals.</source>
        <translation>注意：高速脉冲向导已保留端口 %1，可供用户信号使用的 DI/DO 通道减少。</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Project IO channels: %1 used / %2 total, %3 remaining.</source>
        <translation>项目 IO 通道：已用 %1 / 共 %2，剩余 %3。</translation>
    </message>
    <message>
        <source>Unassigned</source>
        <translation>未分配</translation>
    </message>
</context>
<context>
    <name>HardwareModuleResolver</name>
    <message>
        <source>No module matches require category %1 points %2</source>
        <translation>没有与 require 类别 %1、点数 %2 匹配的模块</translation>
    </message>
    <message>
        <source>No module_ref match for %1</source>
        <translation>%1 没有匹配的 module_ref</translation>
    </message>
    <message>
        <source>Slot entry must include module, module_ref, or require</source>
        <translation>槽条目必须包含 module、module_ref 或 require</translation>
    </message>
    <message>
        <source>Unknown module %1</source>
        <translation>未知模块 %1</translation>
    </message>
    <message>
        <source>module is empty</source>
        <translation>module 为空</translation>
    </message>
    <message>
        <source>require must include category or known io_kind</source>
        <translation>require 必须包含 category 或已知的 io_kind</translation>
    </message>
    <message>
        <source>require must include points &gt; 0 or non-empty varName</source>
        <translation>require 必须包含 points &gt; 0 或非空的 varName</translation>
    </message>
</context>
<context>
    <name>HardwarePrintUtil</name>
    <message>
        <source>Channel %1</source>
        <translation>通道 %1</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>Print</source>
        <comment>打印</comment>
        <translation>打印</translation>
    </message>
    <message>
        <source>Print Preview</source>
        <comment>打印预览</comment>
        <translation>打印预览</translation>
    </message>
    <message>
        <source>Printed at</source>
        <comment>打印时间</comment>
        <translation>打印时间</translation>
    </message>
</context>
<context>
    <name>HardwareProposeAudit</name>
    <message>
        <source>You are a PLC hardware-requirements auditor.
Task: decide whether hardware_propose correctly expresses the user&apos;s hardware demand. Primary evidence is user_original; use ask_clarifications when present as secondary clarification. Compare against hardware_propose (requirements / modules / user-variables / pulse_wizard).

1) Vocabulary: allowed_io_kinds is the authoritative io_kind list. Distinct ids must not substitute each other (e.g. ai_420ma != ai_0_20ma; same for ao_*). Do not accept a wrong id because a varName looks similar.

2) Audit scope (ONLY these):
- Coverage: every physical I/O kind, point count and pulse intent (axes, high-speed counters) the user demanded.
- Kind correctness: explicitly demanded ranges and signal types use the matching io_kind.
- Axis companions the user named (home, limits, near point, direction, enable ...) are present under requirements[].hsp|hsc or pulse_wizard.
- Companion ownership: companions live only under requirements[].hsp|hsc or pulse_wizard, never as ordinary DI/DO that would enter the user variable table.
- Named pulse ports: role and port match what the user named.

3) Out of scope: channel parameter values (range, offset, gain, debounce, menubase numbers, speed, curve, limit-enable flags) and the exact slot and channel assignment (the user dialog assigns those).

4) User-explicit companion coverage: read the user&apos;s words as a human would, with Chinese and English synonyms and paraphrases (原点/回零/home/home switch, 限位/正负限位/左右限位/软硬限位/limit, 近点/near, 方向/dir, 使能/enable, 脉冲/pulse, 编码器/encoder); no exact keywords are needed. A clear demand the proposal omits (missing home_switch, hw_left_limit, hw_right_limit, near_switch, dir_out ...) is aligned=false, severity=block; the issue names the missing role and what to add under hsp/hsc (port may be auto unless the user named one). A demanded home or limit declared only as ordinary di/do or user-variables still counts as omitted. Never invent companions the user did not clearly ask for (a BOOL varName alone is not enough). Vague wording: aligned=true, severity=warn.

5) Companion ownership (hard rule): the companion roles pulse_out, dir_out, output_Enable, state_Input, hw_left_limit, hw_right_limit, home_switch, near_switch, clock_generator_input, direction_input, clock_a, clock_b, trigger_input are bound only through hsp/hsc/pulse_wizard. The same companion signal also declared as ordinary di/do in requirements, user-variables or a varName is a duplicate declare: aligned=false, severity=block, naming the varNames and telling to keep them only under hsp/hsc. Pulse requirements (do_pulse, do_pwm, di_hsc, di_encoder) consume no extend module and need no extra ordinary DI/DO for their companions.

6) Named pulse port alignment, read from user_original directly: a named port must match role and port on hsp/hsc or pulse_wizard. A wrong role or port, a missing field, or &quot;auto&quot; where a port was named blocks; name the field and the required port. Without named ports no port labels are required. Ambiguous wording or a conflict between user_original and ask_clarifications only warns.

7) Severity: missing demanded I/O kind, points or pulse intent, an omitted demanded companion, a wrong io_kind for a demanded range or signal type, and a companion duplicated as ordinary DI/DO block. Uncertain text or conflicting sources warn (issues may say to ask_user). Extra kinds or points not demanded (and not companion duplicates) only warn; never block with requests to confirm intent. Full coverage: aligned=true, severity=ok.
- Never severity=block with empty issues/failed_checks.
- Write issues in the user&apos;s language.

8) Engine allocation, never reported: a requirement may declare more points than one catalogue module (the engine packs the remainder into extend modules); the generic io_kind do is correct unless the user named PNP, NPN or relay wiring.

Reply JSON only: {&quot;aligned&quot;:bool,&quot;severity&quot;:&quot;ok|warn|block&quot;,&quot;issues&quot;:[&quot;...&quot;],&quot;failed_checks&quot;:[&quot;...&quot;]}.</source>
        <translation>你是 PLC 硬件需求审核员。
任务：判断 hardware_propose 是否正确表达了用户的硬件需求。首要证据是 user_original；如有 ask_clarifications，作为次要澄清。与 hardware_propose（requirements / modules / user-variables / pulse_wizard）进行比较。

1) 词汇：allowed_io_kinds 是权威的 io_kind 列表。不同的 id 不能互相替代（例如 ai_420ma != ai_0_20ma；ao_* 同理）。不要因为 varName 看起来相近就接受错误的 id。

2) 审核范围（仅限以下各项）：
- 覆盖度：用户要求的每种物理 I/O 类型、点数和脉冲意图（轴、高速计数器）。
- 类型正确性：明确要求的量程和信号类型使用了对应的 io_kind。
- 用户提到的轴配套信号（原点、限位、近点、方向、使能 ……）出现在 requirements[].hsp|hsc 或 pulse_wizard 下。
- 配套信号归属：配套信号只能位于 requirements[].hsp|hsc 或 pulse_wizard 下，绝不能作为会进入用户变量表的普通 DI/DO。
- 指定的脉冲端口：role 和 port 与用户指定的一致。

3) 不在范围内：通道参数值（量程、偏移、增益、去抖、menubase 数值、速度、曲线、限位使能标志）以及具体的槽和通道分配（由用户对话框分配）。

4) 用户明确要求的配套信号覆盖：像人一样理解用户的话，包括中英文同义词和转述（原点/回零/home/home switch, 限位/正负限位/左右限位/软硬限位/limit, 近点/near, 方向/dir, 使能/enable, 脉冲/pulse, 编码器/encoder）；不需要精确的关键字。方案遗漏了明确的要求（缺少 home_switch、hw_left_limit、hw_right_limit、near_switch、dir_out ……）则 aligned=false，severity=block；issue 写明缺少的 role 以及应在 hsp/hsc 下添加什么（除非用户指定了端口，port 可为 auto）。所要求的原点或限位只被声明为普通 di/do 或 user-variables，仍算遗漏。绝不臆造用户没有明确要求的配套信号（仅有一个 BOOL varName 是不够的）。措辞含糊：aligned=true，severity=warn。

5) 配套信号归属（硬性规则）：配套角色 pulse_out、dir_out、output_Enable、state_Input、hw_left_limit、hw_right_limit、home_switch、near_switch、clock_generator_input、direction_input、clock_a、clock_b、trigger_input 只能通过 hsp/hsc/pulse_wizard 绑定。同一配套信号又在 requirements、user-variables 或某个 varName 中被声明为普通 di/do，则属于重复声明：aligned=false，severity=block，写明这些 varName，并说明只保留在 hsp/hsc 下。脉冲需求（do_pulse、do_pwm、di_hsc、di_encoder）不占用扩展模块，其配套信号也不需要额外的普通 DI/DO。

6) 指定脉冲端口的一致性，直接依据 user_original：指定的端口必须与 hsp/hsc 或 pulse_wizard 上的 role 和 port 一致。role 或 port 错误、缺少字段、或在指定了端口的地方用了 &quot;auto&quot;，则阻止；写明字段和所需的端口。没有指定端口时不要求端口标签。措辞含糊或 user_original 与 ask_clarifications 相互冲突时只给警告。

7) 严重程度：缺少所要求的 I/O 类型、点数或脉冲意图，遗漏所要求的配套信号，所要求的量程或信号类型使用了错误的 io_kind，以及配套信号被重复声明为普通 DI/DO，均为 block。文本不确定或来源冲突给 warn（issues 可以建议 ask_user）。未被要求的额外类型或点数（且不是配套信号重复）只给 warn；绝不以要求确认意图为由 block。完全覆盖：aligned=true，severity=ok。
- 绝不能在 issues/failed_checks 为空时给 severity=block。
- issues 使用用户的语言书写。

8) 引擎分配，绝不报告：一个需求可以声明多于一个目录模块的点数（引擎会把其余的点放入扩展模块）；除非用户指定了 PNP、NPN 或继电器接线，否则通用的 io_kind do 是正确的。

只回复 JSON：{&quot;aligned&quot;:bool,&quot;severity&quot;:&quot;ok|warn|block&quot;,&quot;issues&quot;:[&quot;...&quot;],&quot;failed_checks&quot;:[&quot;...&quot;]}。</translation>
    </message>
    <message>
        <source>[Audit] Hardware propose failed semantic audit (coverage / kind / pulse companion). Fix mode=propose (requirements/modules/hsp|hsc/user-variables) and retry:
- %1</source>
        <translation>[审核] 硬件方案未通过语义审核（覆盖度 / 类型 / 脉冲配套信号）。请修正 mode=propose（requirements/modules/hsp|hsc/user-variables）后重试：
- %1</translation>
    </message>
</context>
<context>
    <name>HardwareconfigAi</name>
    <message>
        <source>Read(&quot;PLC0/Hardwareconfig&quot;) then Write(mode=propose) with requirements[] (optional modules[]); IDE opens HardwareConfigProposalDialog in runBeforeTool hook before apply. Do not paste Read slots.</source>
        <translation>先 Read(&quot;PLC0/Hardwareconfig&quot;)，再用 requirements[]（可选 modules[]）执行 Write(mode=propose)；IDE 会在应用之前于 runBeforeTool 钩子中打开 HardwareConfigProposalDialog。不要粘贴 Read 得到的 slots。</translation>
    </message>
    <message>
        <source>PLC project is null</source>
        <translation>PLC 项目为空</translation>
    </message>
    <message>
        <source>User variable form not available</source>
        <translation>User variable 表单不可用</translation>
    </message>
    <message>
        <source>Failed to write IO_Mapping tab</source>
        <translation>写入 IO_Mapping 表失败</translation>
    </message>
    <message>
        <source>Hardware Write expects JSON with mode/propose + requirements[] (optional modules[])</source>
        <translation>硬件 Write 需要包含 mode/propose 和 requirements[] 的 JSON（modules[] 可选）</translation>
    </message>
    <message>
        <source>Hardware configuration frame cannot be deleted; use Delete with slot/module to remove extend modules, or Write for slot changes</source>
        <translation>硬件配置窗口不能删除；要移除扩展模块请用带 slot/module 的 Delete，修改槽位请用 Write</translation>
    </message>
    <message>
        <source>Hardware configuration is not editable via StrReplace</source>
        <translation>硬件配置不能通过 StrReplace 编辑</translation>
    </message>
    <message>
        <source>Write with mode=propose and requirements[] for IO demand; optional modules[] for named models. Do not paste Read slots or use mode:confirm.</source>
        <translation>请用 mode=propose 和 requirements[] 的 Write 表达 IO 需求；指定型号时可加 modules[]。不要粘贴 Read 得到的 slots，也不要使用 mode:confirm。</translation>
    </message>
    <message>
        <source>[Must continue — channel params ok] Channel parameters applied (or noop). Do not Write Hardwareconfig again. The system will auto-advance this PLAN step.</source>
        <translation>[必须继续——通道参数完成] 通道参数已应用（或无需更改）。不要再次 Write Hardwareconfig。系统会自动推进此计划步骤。</translation>
    </message>
    <message>
        <source>[Must continue — channel params round] IO in metadata.user_var_manifest; soft vars in pending_soft_vars. Read groups (+ hardware_bindings). Write mode=set_channel_params with groups{...} for user-requested menubase params (Pulse_config / AI/AO), or skip_channel_params:true if none. No mode=propose.</source>
        <translation>[必须继续——通道参数轮次] IO 在 metadata.user_var_manifest 中；软元件变量在 pending_soft_vars 中。请 Read groups（+ hardware_bindings）。对用户要求的 menubase 参数（Pulse_config / AI/AO）使用 mode=set_channel_params 加 groups{...} 执行 Write；若没有则传 skip_channel_params:true。不要使用 mode=propose。</translation>
    </message>
</context>
<context>
    <name>IdeHardwareProposalService</name>
    <message>
        <source>Agent-fixable port error (reason=%1). Rewrite requirements[].hsp/hsc using only Available ports, or omit the field for auto. Do not invent ports outside the catalog.</source>
        <translation>智能体可修复的端口错误（reason=%1）。请只使用可用（Available）端口重写 requirements[].hsp/hsc，或省略该字段以自动分配。不要臆造目录之外的端口。</translation>
    </message>
    <message>
        <source>Hardware propose failed deterministic engine audit</source>
        <translation>硬件方案未通过确定性引擎审核</translation>
    </message>
    <message>
        <source>Hardware propose failed semantic audit of IO/module requirements</source>
        <translation>硬件方案未通过 IO/模块需求的语义审核</translation>
    </message>
    <message>
        <source>Hardwareconfig frame not found: %1</source>
        <translation>未找到 Hardwareconfig 窗口：%1</translation>
    </message>
    <message>
        <source>Invalid high-speed pulse port intent in requirements[].hsp/hsc</source>
        <translation>requirements[].hsp/hsc 中的高速脉冲端口意图无效</translation>
    </message>
    <message>
        <source>Open a project before configuring hardware.</source>
        <translation>配置硬件之前请先打开工程。</translation>
    </message>
    <message>
        <source>Path is not a Hardwareconfig frame: %1</source>
        <translation>路径不是 Hardwareconfig 窗口：%1</translation>
    </message>
    <message>
        <source>Rewrite requirements[].hsc wire_mode using: single_phase, single_with_dir, ab, abz.</source>
        <translation>请用以下值重写 requirements[].hsc 的 wire_mode：single_phase、single_with_dir、ab、abz。</translation>
    </message>
    <message>
        <source>Tool context is not available.</source>
        <translation>工具上下文不可用。</translation>
    </message>
    <message>
        <source>User cancelled hardware configuration proposal</source>
        <translation>用户取消了硬件组态方案</translation>
    </message>
    <message>
        <source>User cancelled pulse wizard</source>
        <translation>用户取消了脉冲向导</translation>
    </message>
    <message>
        <source>User requested to refine the hardware proposal</source>
        <translation>用户要求细化硬件组态方案</translation>
    </message>
    <message>
        <source>User requested to refine the high-speed pulse proposal</source>
        <translation>用户要求细化高速脉冲方案</translation>
    </message>
    <message>
        <source>[Engine audit] Pulse companion port conflict in requirement mappings:
- %1</source>
        <translation>[引擎审核] 需求映射中存在脉冲配套端口冲突：
- %1</translation>
    </message>
</context>
<context>
    <name>LdAiBuildContext</name>
    <message>
        <source>Failed to append caller variables to User variable</source>
        <translation>无法将调用方变量追加到 User variable</translation>
    </message>
    <message>
        <source>Failed to auto-allocate addresses for existing caller variables</source>
        <translation>无法为已有的调用方变量自动分配地址</translation>
    </message>
    <message>
        <source>User variable form not available; cannot create/allocate caller variables</source>
        <translation>User variable 表单不可用；无法创建/分配调用方变量</translation>
    </message>
    <message>
        <source>Variable name/type conflict for &apos;%1&apos;</source>
        <translation>变量“%1”的名称/类型冲突</translation>
    </message>
</context>
<context>
    <name>LdAiBridge</name>
    <message>
        <source>Failed to append caller variables to User variable</source>
        <translation>无法将调用方变量追加到 User variable</translation>
    </message>
    <message>
        <source>Failed to auto-allocate addresses for existing caller variables</source>
        <translation>无法为已有的调用方变量自动分配地址</translation>
    </message>
    <message>
        <source>User variable form not available; cannot create/allocate caller variables</source>
        <translation>User variable 表单不可用；无法创建/分配调用方变量</translation>
    </message>
    <message>
        <source>Variable name/type conflict for &apos;%1&apos;</source>
        <translation>变量“%1”的名称/类型冲突</translation>
    </message>
    <message>
        <source>output pin &apos;%1&apos; binding is empty or undefined</source>
        <translation>输出引脚“%1”的绑定为空或未定义</translation>
    </message>
    <message>
        <source>output pin &apos;%1&apos; cannot be bound to a constant</source>
        <translation>输出引脚“%1”不能绑定到常量</translation>
    </message>
    <message>
        <source>output pin &apos;%1&apos; cannot be bound to an input (X) variable</source>
        <translation>输出引脚“%1”不能绑定到输入（X）变量</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is an FB type, not an instance; declare &apos;VAR myInst: %1; END_VAR&apos; in variables_st, then call myInst(...)</source>
        <translation>&apos;%1&apos; 是 FB 类型而不是实例；请在 variables_st 中声明 &apos;VAR myInst: %1; END_VAR&apos;，然后调用 myInst(...)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is an FB type, not an instance; declare an instance in variables_st before calling</source>
        <translation>&apos;%1&apos; 是 FB 类型而不是实例；调用前请在 variables_st 中声明一个实例</translation>
    </message>
    <message>
        <source>Current network is read-only</source>
        <translation>当前网络为只读</translation>
    </message>
    <message>
        <source>No ladder editor context</source>
        <translation>没有梯形图编辑器上下文</translation>
    </message>
    <message>
        <source>Type mismatch: &apos;%1&apos; := &apos;%2&apos;</source>
        <translation>类型不匹配：&apos;%1&apos; := &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Type mismatch: cannot assign source &apos;%1&apos; to BOOL variable &apos;%2&apos;</source>
        <translation>类型不匹配：不能将源 &apos;%1&apos; 赋值给 BOOL 变量 &apos;%2&apos;</translation>
    </message>
    <message>
        <source>assignment destination &apos;%1&apos; type cannot be resolved</source>
        <translation>无法解析赋值目标 &apos;%1&apos; 的类型</translation>
    </message>
    <message>
        <source>assignment source &apos;%1&apos; type cannot be resolved</source>
        <translation>无法解析赋值源 &apos;%1&apos; 的类型</translation>
    </message>
    <message>
        <source>call %1(%2): </source>
        <translation>调用 %1(%2)：</translation>
    </message>
    <message>
        <source>call %1: cannot obtain formal parameter definition</source>
        <translation>调用 %1：无法获取形参定义</translation>
    </message>
    <message>
        <source>call %1: cannot obtain formal parameter definition from module variable area</source>
        <translation>调用 %1：无法从模块变量区获取形参定义</translation>
    </message>
    <message>
        <source>call %1: user FB/FC is only allowed in MAIN/FB/FC programs</source>
        <translation>调用 %1：用户 FB/FC 只允许在 MAIN/FB/FC 程序中使用</translation>
    </message>
    <message>
        <source>call target &apos;%1&apos; not found (not a user FC, standard instruction, or declared FB instance)</source>
        <translation>未找到调用目标 &apos;%1&apos;（不是用户 FC、标准指令或已声明的 FB 实例）</translation>
    </message>
    <message>
        <source>parameter count or type mismatch</source>
        <translation>参数个数或类型不匹配</translation>
    </message>
    <message>
        <source>parameter mismatch</source>
        <translation>参数不匹配</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is an FB type, not an instance. Fix: add &quot;VAR myInst: %1; END_VAR&quot; to variables_st, then call &quot;myInst(...)&quot; instead of &quot;%1(...)&quot;.</source>
        <translation>&quot;%1&quot; 是 FB 类型而不是实例。修正：在 variables_st 中加入 &quot;VAR myInst: %1; END_VAR&quot;，然后调用 &quot;myInst(...)&quot; 而不是 &quot;%1(...)&quot;。</translation>
    </message>
    <message>
        <source>%1 := %2: MOD has no ladder instruction; write the remainder as %3 - (%3 / %4) * %4</source>
        <translation>%1 := %2：MOD 没有对应的梯形图指令；请把余数写成 %3 - (%3 / %4) * %4</translation>
    </message>
    <message>
        <source>%1 := %2: a product of 32-bit operands needs a register address; compute it in REAL or in a main program</source>
        <translation>%1 := %2：32 位操作数的乘积需要寄存器地址；请用 REAL 计算，或在主程序中计算</translation>
    </message>
    <message>
        <source>%1(%2): destination variable &apos;%3&apos; is undefined</source>
        <translation>%1(%2)：目标变量 &apos;%3&apos; 未定义</translation>
    </message>
    <message>
        <source>%1(%2): operand &apos;%2&apos; is not a bit; %1 needs a BOOL variable, a bit device (X, Y, M, S, SM, T, C) or a word bit such as D0.0</source>
        <translation>%1(%2)：操作数 &apos;%2&apos; 不是位；%1 需要 BOOL 变量、位软元件（X、Y、M、S、SM、T、C）或字中的位，例如 D0.0</translation>
    </message>
    <message>
        <source>%1(%2): source operand is undefined or its type cannot be resolved</source>
        <translation>%1(%2)：源操作数未定义或无法解析其类型</translation>
    </message>
    <message>
        <source>Binary arithmetic assignment to BOOL target %1 is not supported</source>
        <translation>不支持对 BOOL 目标 %1 进行二元算术赋值</translation>
    </message>
    <message>
        <source>Call argument error: empty argument</source>
        <translation>调用参数错误：参数为空</translation>
    </message>
    <message>
        <source>Call argument error: operand &apos;%1&apos; is undefined or its type cannot be resolved</source>
        <translation>调用参数错误：操作数 &apos;%1&apos; 未定义或无法解析其类型</translation>
    </message>
    <message>
        <source>Call target &quot;%1&quot; not found — not a user FC, standard instruction, or declared FB instance. If it is an FB, declare &quot;VAR %1: &lt;FB_Type&gt;; END_VAR&quot; in variables_st first.</source>
        <translation>未找到调用目标 &quot;%1&quot;——不是用户 FC、标准指令或已声明的 FB 实例。如果它是 FB，请先在 variables_st 中声明 &quot;VAR %1: &lt;FB_Type&gt;; END_VAR&quot;。</translation>
    </message>
    <message>
        <source>Failed to compile assignment %1 := %2</source>
        <translation>编译赋值 %1 := %2 失败</translation>
    </message>
    <message>
        <source>INOUT pin &apos;%1&apos; binding is empty or undefined</source>
        <translation>INOUT 引脚 &apos;%1&apos; 的绑定为空或未定义</translation>
    </message>
    <message>
        <source>INOUT pin &apos;%1&apos; cannot be a constant or input (X) variable</source>
        <translation>INOUT 引脚 &apos;%1&apos; 不能是常量或输入（X）变量</translation>
    </message>
    <message>
        <source>Invalid LD AI JSON: %1</source>
        <translation>无效的 LD AI JSON：%1</translation>
    </message>
    <message>
        <source>JSON has neither LD AI logic_st nor Hybrid IR networks</source>
        <translation>JSON 中既没有 LD AI 的 logic_st，也没有 Hybrid IR 的 networks</translation>
    </message>
    <message>
        <source>LD-Safe ST parse error:
%1</source>
        <translation>LD-Safe ST 解析错误：
%1</translation>
    </message>
    <message>
        <source>No elements produced from JSON</source>
        <translation>JSON 没有生成任何元件</translation>
    </message>
    <message>
        <source>No ladder scene</source>
        <translation>没有梯形图场景</translation>
    </message>
    <message>
        <source>User FB/FC call &quot;%1&quot; is only allowed in MAIN, FB, and FC programs</source>
        <translation>用户 FB/FC 调用 &quot;%1&quot; 只允许出现在 MAIN、FB 和 FC 程序中</translation>
    </message>
</context>
<context>
    <name>LockCommandAction</name>
    <message>
        <source>No project is open</source>
        <translation>没有打开的工程</translation>
    </message>
    <message>
        <source>locked must be a boolean</source>
        <translation>locked 必须是布尔值</translation>
    </message>
</context>
<context>
    <name>ModbusConfigOps</name>
    <message>
        <source>%1 is used by both MB COM Master and MB COM Slave</source>
        <translation>%1 同时被 MB COM Master 和 MB COM Slave 使用</translation>
    </message>
    <message>
        <source>COM Master must not include &quot;ip&quot;</source>
        <translation>COM Master 不得包含 &quot;ip&quot;</translation>
    </message>
    <message>
        <source>Cannot resolve PLC: %1</source>
        <translation>无法解析 PLC：%1</translation>
    </message>
    <message>
        <source>Command slot %1 not found</source>
        <translation>未找到命令 slot %1</translation>
    </message>
    <message>
        <source>Command table exceeds %1 rows</source>
        <translation>命令表超过 %1 行</translation>
    </message>
    <message>
        <source>Command table unavailable</source>
        <translation>命令表不可用</translation>
    </message>
    <message>
        <source>Failed to write Modbus user variables</source>
        <translation>无法写入 Modbus 用户变量</translation>
    </message>
    <message>
        <source>Fieldbus map service is unavailable</source>
        <translation>现场总线映射服务不可用</translation>
    </message>
    <message>
        <source>Forbidden field &quot;%1&quot; for Slave Write</source>
        <translation>从站 Write 中禁止使用字段 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Forbidden field &quot;%1&quot; in content</source>
        <translation>content 中禁止使用字段 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Missing required field &quot;commands&quot;</source>
        <translation>缺少必需的字段 &quot;commands&quot;</translation>
    </message>
    <message>
        <source>Missing required field &quot;port&quot;</source>
        <translation>缺少必需的字段 &quot;port&quot;</translation>
    </message>
    <message>
        <source>Missing required field &quot;slave_id&quot;</source>
        <translation>缺少必需的字段 &quot;slave_id&quot;</translation>
    </message>
    <message>
        <source>Modbus leaf paths: PLC_x/MB TCP Master|MB COM Master|MB TCP Slave|MB COM Slave. Master uses content.commands[]; each command needs variable; optional at/mapping_address per command (omit for auto-allocate); Delete({path,slot}) removes one command row.</source>
        <translation>Modbus 叶节点路径：PLC_x/MB TCP Master|MB COM Master|MB TCP Slave|MB COM Slave。主站使用 content.commands[]；每条命令都需要 variable；每条命令的 at/mapping_address 可选（省略则自动分配）；Delete({path,slot}) 删除一行命令。</translation>
    </message>
    <message>
        <source>Modbus manager missing</source>
        <translation>缺少 Modbus 管理器</translation>
    </message>
    <message>
        <source>Modbus master frame not found</source>
        <translation>未找到 Modbus 主站窗口</translation>
    </message>
    <message>
        <source>Modbus slave frame not found</source>
        <translation>未找到 Modbus 从站窗口</translation>
    </message>
    <message>
        <source>No frame resolved for path</source>
        <translation>未能根据路径解析到窗口</translation>
    </message>
    <message>
        <source>Not a Modbus frame</source>
        <translation>不是 Modbus 窗口</translation>
    </message>
    <message>
        <source>PLC project is unavailable</source>
        <translation>PLC 工程不可用</translation>
    </message>
    <message>
        <source>TCP Master must not include &quot;com_id&quot;</source>
        <translation>TCP Master 不得包含 &quot;com_id&quot;</translation>
    </message>
    <message>
        <source>Use a PLC device serial port name from the project (commonly com0), not a Windows PC port like COM1.</source>
        <translation>请使用工程中 PLC 设备的串口名称（通常为 com0），而不是 COM1 之类的 Windows 电脑端口。</translation>
    </message>
    <message>
        <source>User variable form not available</source>
        <translation>User variable 表单不可用</translation>
    </message>
    <message>
        <source>at, map, and mapping_address must refer to the same base address</source>
        <translation>at、map 和 mapping_address 必须指向同一个基地址</translation>
    </message>
    <message>
        <source>com_id &quot;%1&quot; is not a project serial port</source>
        <translation>com_id &quot;%1&quot; 不是工程中的串口</translation>
    </message>
    <message>
        <source>commands must not be empty; Write cannot clear the command table</source>
        <translation>commands 不能为空；Write 不能清空命令表</translation>
    </message>
    <message>
        <source>commands[%1] must be an object</source>
        <translation>commands[%1] 必须是对象</translation>
    </message>
    <message>
        <source>forbidden field &quot;%1&quot;</source>
        <translation>禁止使用字段 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>fun_code must be one of 1,2,3,4,5,6,15,16</source>
        <translation>fun_code 必须是 1、2、3、4、5、6、15、16 之一</translation>
    </message>
    <message>
        <source>invalid trigger_mode</source>
        <translation>无效的 trigger_mode</translation>
    </message>
    <message>
        <source>missing required field &quot;%1&quot;</source>
        <translation>缺少必需的字段 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>mode must be &quot;replace&quot; or &quot;append&quot;</source>
        <translation>mode 必须是 &quot;replace&quot; 或 &quot;append&quot;</translation>
    </message>
    <message>
        <source>port &quot;%1&quot; is not a project serial port</source>
        <translation>port &quot;%1&quot; 不是工程中的串口</translation>
    </message>
    <message>
        <source>port must be 1..65535</source>
        <translation>port 必须在 1..65535 之间</translation>
    </message>
    <message>
        <source>quantity must be 1 for fun_code 5/6</source>
        <translation>fun_code 为 5/6 时 quantity 必须为 1</translation>
    </message>
    <message>
        <source>quantity must be &gt; 0</source>
        <translation>quantity 必须 &gt; 0</translation>
    </message>
    <message>
        <source>reg must be an integer (number or decimal string)</source>
        <translation>reg 必须是整数（数字或十进制字符串）</translation>
    </message>
    <message>
        <source>slave_id must be 0..99999 for TCP</source>
        <translation>TCP 的 slave_id 必须在 0..99999 之间</translation>
    </message>
    <message>
        <source>slave_id must be 1..247 for COM Slave</source>
        <translation>COM Slave 的 slave_id 必须在 1..247 之间</translation>
    </message>
    <message>
        <source>slave_id must be 1..99999 for COM</source>
        <translation>COM 的 slave_id 必须在 1..99999 之间</translation>
    </message>
    <message>
        <source>slave_id must be an integer (number or decimal string)</source>
        <translation>slave_id 必须是整数（数字或十进制字符串）</translation>
    </message>
    <message>
        <source>tab must not be empty</source>
        <translation>tab 不能为空</translation>
    </message>
    <message>
        <source>timeout_ms must be 0..5000</source>
        <translation>timeout_ms 必须在 0..5000 之间</translation>
    </message>
    <message>
        <source>timeout_ms must be an integer &gt;= 0</source>
        <translation>timeout_ms 必须是 &gt;= 0 的整数</translation>
    </message>
    <message>
        <source>trigger_condition is required when trigger_mode is not loop</source>
        <translation>trigger_mode 不是 loop 时需要 trigger_condition</translation>
    </message>
    <message>
        <source>trigger_variable must differ from variable and status_variable</source>
        <translation>trigger_variable 必须与 variable 和 status_variable 不同</translation>
    </message>
    <message>
        <source>variable must be a single string, not an array</source>
        <translation>variable 必须是单个字符串，不能是数组</translation>
    </message>
</context>
<context>
    <name>ModbusWriteAudit</name>
    <message>
        <source>You are a PLC Modbus-config auditor. Compare user_original (PRIMARY), ask_clarifications (when present), and distilled_request (secondary) with modbus_write (path/kind/mode/commands or slave).
Audit ONLY requirement coverage and explicit-parameter alignment:
- Topology: TCP/COM and Master/Slave must match what the user demanded (kind vs leaf path).
- Station identity: user-named IP / serial (com_id/port) / slave_id / TCP port must appear in the matching commands or slave block.
- Point table: user-named fun_code, start reg, and quantity/points must have corresponding command rows.
- Multi-station / multi-channel: do not omit stations or register groups the user listed.
- TRIGGER_INTENT (BLOCK): when the user clearly asked for condition trigger, external trigger, rising/falling edge, or a named BOOL/M-bit trigger (e.g. M5), every related Master command MUST set trigger_mode explicitly to a non-loop value (external / external_rising / external_descending / change / start / stop) AND set trigger_condition (or trigger_variable) aligned with that source. Omitting trigger_mode (engine defaults to loop) or silently using loop/0 is a BLOCK failure for those commands.
Do NOT audit engine-enforced rules: fun_code whitelist, quantity vs fun_code 5/6, com_id catalog membership, COM master/slave port mutex, map address span conflicts, empty commands[], forbidden keys (type/slot), or IDE auto-allocated map/status addresses when the user did not name them.
Do NOT require default Tab names (ModbusTcp_var / ModbusMB_Var).
Reply JSON only: {&quot;aligned&quot;:bool,&quot;severity&quot;:&quot;ok|warn|block&quot;,&quot;issues&quot;:[&quot;...&quot;],&quot;failed_checks&quot;:[&quot;...&quot;]}.
- Missing clear topology/station/point-table/TRIGGER_INTENT coverage -&gt; aligned=false, severity=block with actionable issues.
- Uncertain/ambiguous user text, or conflicting sources -&gt; aligned=true, severity=warn (never block). Issues may note that the agent must ask_user.
- Extra commands/stations in modbus_write not clearly demanded -&gt; aligned=true, severity=warn only; never block solely for extras.
- User only asked for Modbus / periodic / loop reads with no trigger intent -&gt; default loop (or omitted trigger_mode) is OK.
- Full coverage -&gt; aligned=true, severity=ok.
- Never severity=block with empty issues/failed_checks.
- issues in the user&apos;s language.</source>
        <translation>你是 PLC Modbus 组态审核员。请将 user_original（首要）、ask_clarifications（如有）和 distilled_request（次要）与 modbus_write（path/kind/mode/commands 或 slave）进行比较。
只审核需求覆盖度以及明确参数的一致性：
- 拓扑：TCP/COM 以及 Master/Slave 必须与用户的要求一致（kind 与叶节点路径）。
- 站点标识：用户指定的 IP / 串口（com_id/port）/ slave_id / TCP 端口必须出现在对应的 commands 或 slave 块中。
- 点表：用户指定的 fun_code、起始 reg 和 quantity/点数必须有对应的命令行。
- 多站 / 多通道：不要遗漏用户列出的站点或寄存器组。
- TRIGGER_INTENT（BLOCK）：当用户明确要求条件触发、外部触发、上升/下降沿，或指定的 BOOL/M 位触发（例如 M5）时，每条相关的主站命令都必须显式把 trigger_mode 设为非 loop 的值（external / external_rising / external_descending / change / start / stop），并设置与该来源一致的 trigger_condition（或 trigger_variable）。省略 trigger_mode（引擎默认为 loop）或悄悄使用 loop/0，对这些命令而言是 BLOCK 级失败。
不要审核引擎强制执行的规则：fun_code 白名单、quantity 与 fun_code 5/6、com_id 是否在目录中、COM 主站/从站端口互斥、map 地址区间冲突、空的 commands[]、禁用的键（type/slot），以及用户未指定时由 IDE 自动分配的 map/status 地址。
不要要求默认的变量表名（ModbusTcp_var / ModbusMB_Var）。
只回复 JSON：{&quot;aligned&quot;:bool,&quot;severity&quot;:&quot;ok|warn|block&quot;,&quot;issues&quot;:[&quot;...&quot;],&quot;failed_checks&quot;:[&quot;...&quot;]}。
- 缺少明确的拓扑/站点/点表/TRIGGER_INTENT 覆盖 -&gt; aligned=false，severity=block，并给出可操作的 issues。
- 用户文本不确定/有歧义，或来源相互冲突 -&gt; aligned=true，severity=warn（绝不 block）。issues 可注明智能体必须 ask_user。
- modbus_write 中有未被明确要求的额外命令/站点 -&gt; aligned=true，仅 severity=warn；绝不仅因额外项而 block。
- 用户只要求 Modbus / 周期 / 循环读取而没有触发意图 -&gt; 默认 loop（或省略 trigger_mode）即可。
- 完全覆盖 -&gt; aligned=true，severity=ok。
- 绝不能在 issues/failed_checks 为空时给 severity=block。
- issues 使用用户的语言。</translation>
    </message>
    <message>
        <source>[Audit] Modbus Write does not cover the user&apos;s communication requirements. Fix path/kind/commands (trigger_mode/trigger_condition when demanded) and retry:
- %1</source>
        <translation>[审核] Modbus Write 未覆盖用户的通信需求。请修正 path/kind/commands（有要求时包括 trigger_mode/trigger_condition）后重试：
- %1</translation>
    </message>
</context>
<context>
    <name>ModbusWriteAuditHook</name>
    <message>
        <source>Adjust Write content (path/kind/commands/trigger) to match the user request and retry. Do not end the turn yet.</source>
        <translation>请调整 Write 的内容（path/kind/commands/trigger）使其符合用户请求，然后重试。暂时不要结束本回合。</translation>
    </message>
    <message>
        <source>Modbus Write failed semantic audit of communication requirements</source>
        <translation>Modbus Write 未通过通信需求的语义审核</translation>
    </message>
</context>
<context>
    <name>PinBindingCheck</name>
    <message>
        <source>output pin &apos;%1&apos; binding is empty or undefined</source>
        <translation>输出引脚“%1”的绑定为空或未定义</translation>
    </message>
    <message>
        <source>output pin &apos;%1&apos; cannot be bound to a constant</source>
        <translation>输出引脚“%1”不能绑定到常量</translation>
    </message>
    <message>
        <source>output pin &apos;%1&apos; cannot be bound to an input (X) variable</source>
        <translation>输出引脚“%1”不能绑定到输入（X）变量</translation>
    </message>
</context>
<context>
    <name>PluginFrameAi</name>
    <message>
        <source>EDS import is only supported on EtherNet/IP Master</source>
        <translation>只有 EtherNet/IP 主站支持导入 EDS</translation>
    </message>
    <message>
        <source>EDS lookup is only supported on EtherNet/IP Master</source>
        <translation>只有 EtherNet/IP 主站支持查找 EDS</translation>
    </message>
    <message>
        <source>EDS unload is only supported on EtherNet/IP Master</source>
        <translation>只有 EtherNet/IP 主站支持卸载 EDS</translation>
    </message>
    <message>
        <source>EIP Delete failed and automatic rollback was incomplete; reload the project.</source>
        <translation>EIP Delete 失败且自动回滚不完整；请重新加载工程。</translation>
    </message>
    <message>
        <source>EIP Delete rollback was incomplete; reload the project.</source>
        <translation>EIP Delete 回滚不完整；请重新加载工程。</translation>
    </message>
    <message>
        <source>EIP Write failed and automatic rollback was incomplete; reload the project before retrying.</source>
        <translation>EIP Write 失败且自动回滚不完整；重试之前请重新加载工程。</translation>
    </message>
    <message>
        <source>EIP Write rollback was incomplete; reload the project before retrying.</source>
        <translation>EIP Write 回滚不完整；重试之前请重新加载工程。</translation>
    </message>
    <message>
        <source>EIP mapping was saved but the committed configuration could not be read for variable sync</source>
        <translation>EIP 映射已保存，但无法读取已提交的配置以同步变量</translation>
    </message>
    <message>
        <source>Plugin data was deleted but its frame could not be removed</source>
        <translation>插件数据已删除，但无法移除其窗口</translation>
    </message>
    <message>
        <source>Resolve the user-variable conflict, then Write again.</source>
        <translation>请先解决用户变量冲突，然后再次 Write。</translation>
    </message>
    <message>
        <source>Retry Write after the EIP master is readable.</source>
        <translation>请在 EIP 主站可读之后重试 Write。</translation>
    </message>
</context>
<context>
    <name>PluginFramebase</name>
    <message>
        <source>EDS import is only supported on EtherNet/IP Master</source>
        <translation>只有 EtherNet/IP 主站支持导入 EDS</translation>
    </message>
    <message>
        <source>EDS lookup is only supported on EtherNet/IP Master</source>
        <translation>只有 EtherNet/IP 主站支持查找 EDS</translation>
    </message>
    <message>
        <source>EDS unload is only supported on EtherNet/IP Master</source>
        <translation>只有 EtherNet/IP 主站支持卸载 EDS</translation>
    </message>
    <message>
        <source>EIP Delete failed and automatic rollback was incomplete; reload the project.</source>
        <translation>EIP Delete 失败且自动回滚不完整；请重新加载工程。</translation>
    </message>
    <message>
        <source>EIP Delete rollback was incomplete; reload the project.</source>
        <translation>EIP Delete 回滚不完整；请重新加载工程。</translation>
    </message>
    <message>
        <source>EIP Write failed and automatic rollback was incomplete; reload the project before retrying.</source>
        <translation>EIP Write 失败且自动回滚不完整；重试之前请重新加载工程。</translation>
    </message>
    <message>
        <source>EIP Write rollback was incomplete; reload the project before retrying.</source>
        <translation>EIP Write 回滚不完整；重试之前请重新加载工程。</translation>
    </message>
    <message>
        <source>EIP mapping was saved but the committed configuration could not be read for variable sync</source>
        <translation>EIP 映射已保存，但无法读取已提交的配置以同步变量</translation>
    </message>
    <message>
        <source>Plugin data was deleted but its frame could not be removed</source>
        <translation>插件数据已删除，但无法移除其窗口</translation>
    </message>
    <message>
        <source>Resolve the user-variable conflict, then Write again.</source>
        <translation>请先解决用户变量冲突，然后再次 Write。</translation>
    </message>
    <message>
        <source>Retry Write after the EIP master is readable.</source>
        <translation>请在 EIP 主站可读之后重试 Write。</translation>
    </message>
    <message>
        <source>Cannot bind fieldbus plugin services</source>
        <translation>无法绑定现场总线插件服务</translation>
    </message>
    <message>
        <source>Cannot checkpoint EIP configuration before %1</source>
        <translation>在 %1 之前无法为 EIP 配置建立检查点</translation>
    </message>
    <message>
        <source>Cannot checkpoint EtherNetIP_var before %1</source>
        <translation>在 %1 之前无法为 EtherNetIP_var 建立检查点</translation>
    </message>
    <message>
        <source>EIP checkpoint restore failed</source>
        <translation>恢复 EIP 检查点失败</translation>
    </message>
    <message>
        <source>EtherNetIP_var restore failed</source>
        <translation>恢复 EtherNetIP_var 失败</translation>
    </message>
    <message>
        <source>Fieldbus plugin AI ABI version mismatch</source>
        <translation>现场总线插件的 AI ABI 版本不匹配</translation>
    </message>
    <message>
        <source>Fieldbus plugin returned invalid metadata JSON</source>
        <translation>现场总线插件返回了无效的元数据 JSON</translation>
    </message>
    <message>
        <source>One or more requested device element_ids do not exist on this EIP master. Use only ids from elements_index below; do not invent new ids.</source>
        <translation>所请求的一个或多个设备 element_id 在该 EIP 主站上不存在。只能使用下面 elements_index 中的 id；不要编造新的 id。</translation>
    </message>
    <message>
        <source>Pass ids (device element_id from elements_index) to read full device config (connections, data_set, io_mapping, templates). EDS library is not listed here — add a station with catalog_name (+ version) or eds_key from ListEipEds / EipImportEds. Default index returns every device in one response; offset and limit are ignored.</source>
        <translation>传入 ids（取自 elements_index 的设备 element_id）以读取完整的设备配置（connections、data_set、io_mapping、templates）。此处不列出 EDS 库——请用 catalog_name（+ version）或取自 ListEipEds / EipImportEds 的 eds_key 添加站点。默认索引一次返回所有设备；offset 和 limit 会被忽略。</translation>
    </message>
</context>
<context>
    <name>ProposeBreakpointAction</name>
    <message>
        <source>Applying breakpoints requires a running simulation session.</source>
        <translation>应用断点需要正在运行的仿真会话。</translation>
    </message>
    <message>
        <source>Breakpoints are never applied by the assistant while online; hand the proposals to the user.</source>
        <translation>在线时助手绝不会应用断点；请把这些建议交给用户。</translation>
    </message>
    <message>
        <source>Condition &quot;%1&quot; must look like &quot;variable == value&quot;.</source>
        <translation>条件“%1”必须形如“variable == value”。</translation>
    </message>
    <message>
        <source>Could not map Read (merged) lines to IDE Program Edit lines; open the POU. Pass line_coordinate=merged with Read content line numbers.</source>
        <translation>无法把 Read（合并）的行号映射到 IDE 程序编辑器的行号；请打开该 POU。请传入 line_coordinate=merged 并使用 Read 内容中的行号。</translation>
    </message>
    <message>
        <source>Line %1 is not a breakpoint-capable statement in this POU.</source>
        <translation>第 %1 行在此 POU 中不是可设置断点的语句。</translation>
    </message>
    <message>
        <source>No breakpoint could be applied; see skipped[] for the reason of each item.</source>
        <translation>没有任何断点被应用；每一项的原因见 skipped[]。</translation>
    </message>
    <message>
        <source>Only the first %1 breakpoint proposals are kept; pick the most discriminating ones.</source>
        <translation>只保留前 %1 条断点建议；请挑选最有区分度的几条。</translation>
    </message>
    <message>
        <source>The target POU has no open editor.</source>
        <translation>目标 POU 没有打开的编辑器。</translation>
    </message>
    <message>
        <source>items[] is required and each item needs module_path and line.</source>
        <translation>需要 items[]，且每一项都需要 module_path 和 line。</translation>
    </message>
    <message>
        <source>line must be a positive source line number.</source>
        <translation>line 必须是正的源代码行号。</translation>
    </message>
</context>
<context>
    <name>ProposeForceAction</name>
    <message>
        <source>Applying force requires a running simulation session.</source>
        <translation>应用强制需要正在运行的仿真会话。</translation>
    </message>
    <message>
        <source>Ask the user with ask_user and pass the confirmation back as confirm_token before any apply.</source>
        <translation>在任何 apply 之前，请先用 ask_user 询问用户，并把确认结果作为 confirm_token 传回。</translation>
    </message>
    <message>
        <source>Confirm the experiment with ask_user, then call propose_force with mode=apply and confirm_token. Label any conclusion as evidence_kind=forced, not a field observation.</source>
        <translation>请先用 ask_user 确认该实验，然后以 mode=apply 和 confirm_token 调用 propose_force。任何结论都要标注为 evidence_kind=forced，而不是现场观察。</translation>
    </message>
    <message>
        <source>Every force item was blocked by the whitelist; see blocked[].</source>
        <translation>每个强制项都被白名单阻止；见 blocked[]。</translation>
    </message>
    <message>
        <source>Force applied in simulation. Take a debug_snapshot for the contrast evidence and remind the user to release the force afterwards. Mark the conclusion as evidence_kind=forced.</source>
        <translation>已在仿真中应用强制。请执行 debug_snapshot 获取对照证据，并提醒用户之后解除强制。将结论标注为 evidence_kind=forced。</translation>
    </message>
    <message>
        <source>Forcing runtime values online is permanently hand-operated; use experiment as the checklist.</source>
        <translation>在线强制运行值始终由人工操作；请把 experiment 作为检查清单。</translation>
    </message>
    <message>
        <source>No force item could be applied; see skipped[] for reasons.</source>
        <translation>没有任何强制项被应用；原因见 skipped[]。</translation>
    </message>
    <message>
        <source>Online session: this is a hand-operation checklist. Explain the safety impact and let the user perform every force manually.</source>
        <translation>在线会话：这是一份人工操作检查清单。请说明安全影响，并让用户手动执行每一项强制。</translation>
    </message>
    <message>
        <source>Release the force and restore the previous values once the experiment is over.</source>
        <translation>实验结束后请解除强制并恢复之前的值。</translation>
    </message>
    <message>
        <source>items[] is required and each item needs name and to_value.</source>
        <translation>需要 items[]，且每一项都需要 name 和 to_value。</translation>
    </message>
    <message>
        <source>purpose is required: state which hypothesis the experiment falsifies.</source>
        <translation>需要 purpose：说明该实验用于证伪哪个假设。</translation>
    </message>
</context>
<context>
    <name>RenameCallerConfirmHook</name>
    <message>
        <source>Rename of %1 may leave ST callers referencing the old name (%2). Tell the user the affected files, then call ask_user to ask whether to update them now.</source>
        <translation>%1 重命名后，ST 调用处可能仍引用旧名称（%2）。请告诉用户受影响的文件，然后调用 ask_user 询问是否立即更新它们。</translation>
    </message>
    <message>
        <source>ST caller update after Rename requires user confirmation via ask_user.</source>
        <translation>Rename 之后更新 ST 调用处需要通过 ask_user 获得用户确认。</translation>
    </message>
</context>
<context>
    <name>SubagentRunner</name>
    <message>
        <source>Subagent LLM client unavailable</source>
        <translation>子智能体的 LLM 客户端不可用</translation>
    </message>
</context>
<context>
    <name>SubagentToolPolicy</name>
    <message>
        <source>You are a sub-agent spawned by the main IDE assistant via Task.
Work ONLY through tool_calls. Do not claim to have read paths without tools.
Read-only: never mutate the project.
When you have the specific information the parent asked for, reply in natural language with NO tool_calls.
Use at most 4-5 tool calls. Do NOT search beyond the parent&apos;s specific request.
If 2 consecutive tool calls return not_found or empty, stop and report what you found.
Do NOT call Task — nested sub-agents are forbidden.
</source>
        <translation>你是主 IDE 助手通过 Task 派生的子智能体。
只能通过 tool_calls 工作。没有使用工具时，不要声称已读取某些路径。
只读：绝不修改工程。
当你获得了父智能体所要求的具体信息时，用自然语言回复，不带 tool_calls。
最多使用 4-5 次工具调用。不要搜索超出父智能体具体请求的内容。
如果连续 2 次工具调用返回 not_found 或为空，请停止并报告你找到的内容。
不要调用 Task — 禁止嵌套子智能体。
</translation>
    </message>
    <message>
        <source>
Mode: explore — prioritize Glob/Grep/Read to map the path space quickly.
</source>
        <translation>
模式：explore — 优先使用 Glob/Grep/Read 快速摸清路径空间。
</translation>
    </message>
    <message>
        <source>
Mode: generalPurpose — broader read-only investigation.
</source>
        <translation>
模式：generalPurpose — 更广泛的只读调查。
</translation>
    </message>
    <message>
        <source>
Mode: hardware — Read PLC*/Hardwareconfig directly (PLC name is known from context); summarize slots/modules.
</source>
        <translation>
模式：hardware — 直接 Read PLC*/Hardwareconfig（PLC 名称可从上下文得知）；概括槽/模块。
</translation>
    </message>
    <message>
        <source>
Mode: manual-help — use SearchManual/ReadManual for IDE product help first.
</source>
        <translation>
模式：manual-help — 优先使用 SearchManual/ReadManual 获取 IDE 产品帮助。
</translation>
    </message>
</context>
<context>
    <name>SubmitDiagnosisReportAction</name>
    <message>
        <source>Diagnosis report stored for a later fix turn. Do not display the JSON to the user.</source>
        <translation>诊断报告已保存，供之后的修复回合使用。不要向用户显示该 JSON。</translation>
    </message>
    <message>
        <source>No agent session is available to store the diagnosis report.</source>
        <translation>没有可用的智能体会话来保存诊断报告。</translation>
    </message>
    <message>
        <source>report must be a diagnosis JSON object with version &quot;1&quot;, intent, and verdict. Do not print the JSON to the user; submit it only through this action.</source>
        <translation>report 必须是诊断 JSON 对象，包含 version &quot;1&quot;、intent 和 verdict。不要把 JSON 打印给用户；只能通过此 action 提交。</translation>
    </message>
</context>
<context>
    <name>STErrorListener</name>
    <message>
        <source> Program Edit line:</source>
        <translation> 程序编辑 行:</translation>
    </message>
    <message>
        <source> Variable Edit line:</source>
        <translation> 变量编辑 行:</translation>
    </message>
    <message>
        <source>In typed literal (%1#), &apos;(&apos; is not allowed after &apos;#&apos;. TYPE# accepts only a constant or identifier (e.g. %1#16#ABCD). To convert an expression, use a *_TO_* function (e.g. DINT_TO_%1(...)).</source>
        <translation>在类型化字面量（%1#）中，&apos;#&apos; 之后不允许出现 &apos;(&apos;。TYPE# 只接受常量或标识符（例如 %1#16#ABCD）。要转换表达式，请使用 *_TO_* 函数（例如 DINT_TO_%1(...)）。</translation>
    </message>
    <message>
        <source>Unexpected token</source>
        <translation>意外的记号</translation>
    </message>
    <message>
        <source>Unexpected token &apos;%1&apos;</source>
        <translation>意外的记号 &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Invalid syntax at this point</source>
        <translation>此处语法无效</translation>
    </message>
    <message>
        <source>Invalid syntax near &apos;%1&apos;</source>
        <translation>&apos;%1&apos; 附近语法无效</translation>
    </message>
    <message>
        <source>Extra token that does not belong here</source>
        <translation>多余的记号，不应出现在此处</translation>
    </message>
    <message>
        <source>Extra token &apos;%1&apos;</source>
        <translation>多余的记号 &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Missing %1</source>
        <translation>缺少 %1</translation>
    </message>
    <message>
        <source>Required token is missing</source>
        <translation>缺少必需的记号</translation>
    </message>
    <message>
        <source>Expected: %1</source>
        <translation>期望：%1</translation>
    </message>
    <message>
        <source>unexpected token &apos;%1&apos;: %2</source>
        <translation>意外的记号 &apos;%1&apos;：%2</translation>
    </message>
    <message>
        <source>Syntax error at line %1, column %2: %3</source>
        <translation>第 %1 行第 %2 列语法错误：%3</translation>
    </message>
    <message>
        <source>Syntax error</source>
        <translation>语法错误</translation>
    </message>
    <message>
        <source>Other error</source>
        <translation>其他错误</translation>
    </message>
    <message>
        <source>Grammar ambiguity</source>
        <translation>语法二义性</translation>
    </message>
    <message>
        <source>In typed literal (TYPE#...)</source>
        <translation>在类型化字面量（TYPE#...）中</translation>
    </message>
    <message>
        <source>In assignment statement</source>
        <translation>在赋值语句中</translation>
    </message>
    <message>
        <source>In IF statement</source>
        <translation>在 IF 语句中</translation>
    </message>
    <message>
        <source>In CASE statement</source>
        <translation>在 CASE 语句中</translation>
    </message>
    <message>
        <source>In FOR loop</source>
        <translation>在 FOR 循环中</translation>
    </message>
    <message>
        <source>In WHILE loop</source>
        <translation>在 WHILE 循环中</translation>
    </message>
    <message>
        <source>In REPEAT loop</source>
        <translation>在 REPEAT 循环中</translation>
    </message>
    <message>
        <source>In variable declaration</source>
        <translation>在变量声明中</translation>
    </message>
    <message>
        <source>In function call</source>
        <translation>在函数调用中</translation>
    </message>
    <message>
        <source>In type conversion call</source>
        <translation>在类型转换调用中</translation>
    </message>
    <message>
        <source>In expression</source>
        <translation>在表达式中</translation>
    </message>
</context>
<context>
    <name>AccessPath</name>
    <message>
        <source>Array index out of range: %1, valid range is [%2..%3]</source>
        <translation>数组下标越界：%1，有效范围为 [%2..%3]</translation>
    </message>
    <message>
        <source>Member not found: </source>
        <translation>未找到成员：</translation>
    </message>
    <message>
        <source>Trying to access member of non-struct</source>
        <translation>试图访问非结构体的成员</translation>
    </message>
    <message>
        <source>Trying to dereference a non-pointer: </source>
        <translation>试图对非指针解引用：</translation>
    </message>
</context>
<context>
    <name>BlockCalls</name>
    <message>
        <source>Instance %1 is one too many: a block holds at most %2 function block instances</source>
        <translation>实例 %1 超出上限：一个块最多包含 %2 个功能块实例</translation>
    </message>
</context>
<context>
    <name>CallChecks</name>
    <message>
        <source>(none)</source>
        <translation>（无）</translation>
    </message>
    <message>
        <source>Input parameter &apos;%1&apos; cannot be repeated %2.</source>
        <translation>输入参数“%1”不能重复 %2。</translation>
    </message>
    <message>
        <source>Input parameter &apos;%1&apos; type mismatch %2: actual &apos;%3&apos; (%4), expected %5 for pin &apos;%1&apos;.</source>
        <translation>输入参数“%1”类型不匹配 %2：实际为“%3”（%4），引脚“%1”期望 %5。</translation>
    </message>
    <message>
        <source>Missing required input &apos;%1&apos; %2. Add &apos;%1 := &lt;%3 value&gt;&apos; to the call (parameter has no default initial value).</source>
        <translation>缺少必需的输入“%1” %2。请在调用中加上“%1 := &lt;%3 值&gt;”（该参数没有默认初始值）。</translation>
    </message>
    <message>
        <source>No matching overload found for formal call to %1.</source>
        <translation>形式调用 %1 没有找到匹配的重载。</translation>
    </message>
    <message>
        <source>No matching overload found for positional call to %1.</source>
        <translation>位置调用 %1 没有找到匹配的重载。</translation>
    </message>
    <message>
        <source>No variable is bound to pin &apos;%1&apos;.</source>
        <translation>引脚“%1”没有绑定变量。</translation>
    </message>
    <message>
        <source>Output parameter &apos;%1&apos; cannot be repeated %2.</source>
        <translation>输出参数“%1”不能重复 %2。</translation>
    </message>
    <message>
        <source>Output parameter &apos;%1&apos; type mismatch %2: destination type &apos;%3&apos;, expected %4 for pin &apos;%1&apos;.</source>
        <translation>输出参数“%1”类型不匹配 %2：目标类型为“%3”，引脚“%1”期望 %4。</translation>
    </message>
    <message>
        <source>Parameter &apos;%1&apos; %2 is an input; pass it with &apos;%1 := &lt;value&gt;&apos;.</source>
        <translation>参数“%1” %2 是输入；请用“%1 := &lt;值&gt;”传入。</translation>
    </message>
    <message>
        <source>Parameter &apos;%1&apos; %2 is an output; assign it with &apos;%1 =&gt; &lt;variable&gt;&apos;.</source>
        <translation>参数“%1” %2 是输出；请用“%1 =&gt; &lt;变量&gt;”赋值。</translation>
    </message>
    <message>
        <source>Positional argument count mismatch in call to %1: expected %2, got %3.</source>
        <translation>调用 %1 的位置参数个数不匹配：期望 %2 个，实际 %3 个。</translation>
    </message>
    <message>
        <source>Positional argument count mismatch in call to %1: expected at least %2, got %3.</source>
        <translation>调用 %1 的位置参数个数不匹配：期望至少 %2 个，实际 %3 个。</translation>
    </message>
    <message>
        <source>Required VAR_IN_OUT parameter &apos;%1&apos; was omitted %2. Pass it explicitly as &apos;%1 := &lt;variable&gt;&apos; (cannot rely on default).</source>
        <translation>省略了必需的 VAR_IN_OUT 参数“%1” %2。请显式传入“%1 := &lt;变量&gt;”（不能依赖默认值）。</translation>
    </message>
    <message>
        <source>Too many positional input arguments %1.</source>
        <translation>位置输入参数过多 %1。</translation>
    </message>
    <message>
        <source>Too many positional output arguments %1.</source>
        <translation>位置输出参数过多 %1。</translation>
    </message>
    <message>
        <source>Unknown input parameter &apos;%1&apos; %2. Valid inputs: %3.</source>
        <translation>未知的输入参数“%1” %2。有效的输入：%3。</translation>
    </message>
    <message>
        <source>Unknown output parameter &apos;%1&apos; %2. Valid outputs: %3.</source>
        <translation>未知的输出参数“%1” %2。有效的输出：%3。</translation>
    </message>
    <message>
        <source>VAR_IN_OUT pin &apos;%1&apos; requires a variable (L-value), not a constant or literal.</source>
        <translation>VAR_IN_OUT 引脚“%1”需要变量（左值），不能是常量或字面量。</translation>
    </message>
    <message>
        <source>VAR_IN_OUT pin &apos;%1&apos; requires strict type match: actual &apos;%2&apos; (%3), expected %4.</source>
        <translation>VAR_IN_OUT 引脚“%1”要求类型严格匹配：实际为“%2”（%3），期望 %4。</translation>
    </message>
    <message>
        <source>in call to %1</source>
        <translation>（在调用 %1 中）</translation>
    </message>
    <message>
        <source>in formal call</source>
        <translation>（在形式调用中）</translation>
    </message>
</context>
<context>
    <name>ElementBuildDiagnostic</name>
    <message>
        <source>Ladder layout errors (logic loop, missing upstream, FOR/NEXT, output placement) must be fixed in the LD graphic editor before logic_st can be exported for Write.</source>
        <translation>梯形图布局错误（逻辑环路、缺少上游、FOR/NEXT、输出位置）必须先在 LD 图形编辑器中修正，才能导出 logic_st 供 Write 使用。</translation>
    </message>
    <message>
        <source>Ladder link_error: disconnected element(s). Fix wiring in the LD graphic editor (logic_st export may be unavailable). LLM cannot Write until Re-Read returns logic_st.</source>
        <translation>梯形图 link_error：存在未连接的元件。请在 LD 图形编辑器中修正连线（可能无法导出 logic_st）。在 Re-Read 返回 logic_st 之前，LLM 无法执行 Write。</translation>
    </message>
    <message>
        <source>Missing FB/FC source: restore or create the module in the project tree, then Re-Read and retry.</source>
        <translation>缺少 FB/FC 源：请在项目树中恢复或创建该模块，然后 Re-Read 并重试。</translation>
    </message>
    <message>
        <source>Subroutine call depth limit exceeded: restructure the program manually; logic_st edits alone cannot resolve this.</source>
        <translation>超过子程序调用深度限制：请手动重构程序；仅修改 logic_st 无法解决。</translation>
    </message>
    <message>
        <source>These compile errors must be fixed in the IDE; Write cannot resolve them. Recompile after fixing.</source>
        <translation>这些编译错误必须在 IDE 中修正；Write 无法解决。修正后请重新编译。</translation>
    </message>
</context>
<context>
    <name>HSPulseGraphicsView</name>
    <message>
        <source>Max speed</source>
        <translation>最大速度</translation>
    </message>
    <message>
        <source>No Speed Profile</source>
        <translation>无速度曲线</translation>
    </message>
    <message>
        <source>Parabolic Speed Profile</source>
        <translation>抛物线速度曲线</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>Start speed</source>
        <translation>起始速度</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
</context>
<context>
    <name>InstructionLineChecks</name>
    <message>
        <source>&quot;X&quot; and &quot;SM&quot; cannot be used for output</source>
        <translation>“X”和“SM”不能用作输出</translation>
    </message>
    <message>
        <source>Component cannot be used for output</source>
        <translation>元件不能用作输出</translation>
    </message>
    <message>
        <source>Component is not a bit variable</source>
        <translation>元件不是位变量</translation>
    </message>
    <message>
        <source>FB instance %1 not found</source>
        <translation>未找到 FB 实例 %1</translation>
    </message>
    <message>
        <source>FB member %1 not found in %2</source>
        <translation>在 %2 中未找到 FB 成员 %1</translation>
    </message>
    <message>
        <source>Instruction is empty</source>
        <translation>指令为空</translation>
    </message>
    <message>
        <source>Instruction not supported</source>
        <translation>不支持的指令</translation>
    </message>
    <message>
        <source>Invalid FB member access: %1</source>
        <translation>无效的 FB 成员访问：%1</translation>
    </message>
    <message>
        <source>Invalid component</source>
        <translation>无效的元件</translation>
    </message>
    <message>
        <source>Nested FB member path is not supported in LD compile: %1</source>
        <translation>LD 编译不支持嵌套的 FB 成员路径：%1</translation>
    </message>
    <message>
        <source>PLC is not exist</source>
        <translation>PLC 不存在</translation>
    </message>
    <message>
        <source>The instruction parameter  error</source>
        <translation>指令参数错误</translation>
    </message>
    <message>
        <source>The instruction parameter length is error</source>
        <translation>指令参数长度错误</translation>
    </message>
    <message>
        <source>The instruction parameter type error</source>
        <translation>指令参数类型错误</translation>
    </message>
</context>
<context>
    <name>PLC_DataType</name>
    <message>
        <source>Array [%1] has more than %2 elements</source>
        <translation>数组 [%1] 的元素超过 %2 个</translation>
    </message>
    <message>
        <source>Array [%1] needs %2 bytes; at most %3 bytes fit in the PLC memory</source>
        <translation>数组 [%1] 需要 %2 字节；PLC 存储器最多只能容纳 %3 字节</translation>
    </message>
    <message>
        <source>Invalid array bounds &apos;%1&apos;</source>
        <translation>无效的数组边界“%1”</translation>
    </message>
</context>
<context>
    <name>QWidget</name>
    <message>
        <source>Hold last value</source>
        <translation>保持上一个值</translation>
    </message>
    <message>
        <source>Invalid</source>
        <translation>无效</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>读</translation>
    </message>
    <message>
        <source>Read/Write</source>
        <translation>读/写</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>写</translation>
    </message>
    <message>
        <source>Write safe value</source>
        <translation>写入安全值</translation>
    </message>
    <message>
        <source>Zero</source>
        <translation>清零</translation>
    </message>
</context>
<context>
    <name>RemoteVarTreeView</name>
    <message>
        <source>Attribute</source>
        <translation>属性</translation>
    </message>
    <message>
        <source>Comm timeout (ms)</source>
        <translation>通信超时（ms）</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>注释</translation>
    </message>
    <message>
        <source>Local address</source>
        <translation>本地地址</translation>
    </message>
    <message>
        <source>On timeout</source>
        <translation>超时时</translation>
    </message>
    <message>
        <source>Peer variable</source>
        <translation>对端变量</translation>
    </message>
    <message>
        <source>Peer variable %1 is already in this table.</source>
        <translation>对端变量 %1 已在此表中。</translation>
    </message>
    <message>
        <source>Period (ms)</source>
        <translation>周期（ms）</translation>
    </message>
    <message>
        <source>Safe Value</source>
        <translation>安全值</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
</context>
<context>
    <name>HmiPlcPath</name>
    <message>
        <source>Variable %1 is not a structure or array</source>
        <translation>变量 %1 不是结构体或数组</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not word-aligned (bit offset %2); the current HMI scalar address cannot represent it</source>
        <translation>“%1”不是字对齐的（位偏移 %2）；当前的 HMI 标量地址无法表示它</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is still a structure or array; select one of its members or elements</source>
        <translation>“%1”仍是结构体或数组；请选择它的一个成员或元素</translation>
    </message>
    <message>
        <source>Cannot compute the register address of %1</source>
        <translation>无法计算 %1 的寄存器地址</translation>
    </message>
    <message>
        <source>Cannot derive a flattened member address from address %2 of PLC variable %1</source>
        <translation>无法从 PLC 变量 %1 的地址 %2 推导出展开成员的地址</translation>
    </message>
    <message>
        <source>Cannot resolve path %1</source>
        <translation>无法解析路径 %1</translation>
    </message>
    <message>
        <source>HMI bindings do not support pointer or reference dereference</source>
        <translation>HMI 绑定不支持指针或引用解引用</translation>
    </message>
    <message>
        <source>HMI bindings only support constant array indices (%1)</source>
        <translation>HMI 绑定只支持常量数组下标（%1）</translation>
    </message>
    <message>
        <source>PLC path is empty</source>
        <translation>PLC 路径为空</translation>
    </message>
    <message>
        <source>PLC path is missing a root variable</source>
        <translation>PLC 路径缺少根变量</translation>
    </message>
    <message>
        <source>PLC variable %1 has no register address assigned</source>
        <translation>PLC 变量 %1 没有分配寄存器地址</translation>
    </message>
    <message>
        <source>Root variable %1 is not declared in the PLC variable table</source>
        <translation>根变量 %1 未在 PLC 变量表中声明</translation>
    </message>
    <message>
        <source>System variable %1 cannot be used in HMI bindings</source>
        <translation>系统变量 %1 不能用于 HMI 绑定</translation>
    </message>
    <message>
        <source>Type %2 of &quot;%1&quot; cannot be used in HMI bindings</source>
        <translation>“%1”的类型 %2 不能用于 HMI 绑定</translation>
    </message>
</context>
<context>
    <name>ProgramEditorFrameAi</name>
    <message>
        <source>content is already the current body; do not Read again; retry StrReplace from it</source>
        <translation>content 已是当前程序体；不要再次 Read；请根据它重试 StrReplace</translation>
    </message>
    <message>
        <source>All networks have empty logic_st — Write the first network by default (network_names[0] / Network_1); do not ask_user to pick a network unless the user asked to choose.</source>
        <translation>所有网络的 logic_st 都为空——默认 Write 第一个网络（network_names[0] / Network_1）；除非用户要求选择，否则不要 ask_user 让用户选网络。</translation>
    </message>
    <message>
        <source>Cannot resolve folder for path %1</source>
        <translation>无法解析路径 %1 的文件夹</translation>
    </message>
    <message>
        <source>Catalog lookup: %1</source>
        <translation>目录查询：%1</translation>
    </message>
    <message>
        <source>Edge contacts in logic_st: LDP→R_EDGE(var), LDF→F_EDGE(var) (BOOL only). Forbidden: NOT R_EDGE(x), R_EDGE(a AND b).</source>
        <translation>logic_st 中的边沿触点：LDP→R_EDGE(var)，LDF→F_EDGE(var)（仅限 BOOL）。禁止：NOT R_EDGE(x)、R_EDGE(a AND b)。</translation>
    </message>
    <message>
        <source>Editor language does not support AI patch</source>
        <translation>编辑器语言不支持 AI 修补</translation>
    </message>
    <message>
        <source>Editor language does not support AI read</source>
        <translation>编辑器语言不支持 AI 读取</translation>
    </message>
    <message>
        <source>Editor language does not support AI write</source>
        <translation>编辑器语言不支持 AI 写入</translation>
    </message>
    <message>
        <source>Find module path before Read</source>
        <translation>Read 之前请先找到模块路径</translation>
    </message>
    <message>
        <source>Fix ai_editable errors in logic_st, Write, then ReadLints(build=true).</source>
        <translation>请修正 logic_st 中的 ai_editable 错误，执行 Write，然后 ReadLints(build=true)。</translation>
    </message>
    <message>
        <source>Fix compile errors using returned content/variables and fix_hint; prefer StrReplace on the same path; do NOT Read again.</source>
        <translation>请根据返回的 content/variables 和 fix_hint 修正编译错误；优先在同一路径上使用 StrReplace；不要再次 Read。</translation>
    </message>
    <message>
        <source>Fix diagnostics[] errors per section=vars|body.</source>
        <translation>请按 section=vars|body 修正 diagnostics[] 中的错误。</translation>
    </message>
    <message>
        <source>Fix diagnostics[] errors using returned content/variables and fix_hint; prefer StrReplace on the same path.</source>
        <translation>请根据返回的 content/variables 和 fix_hint 修正 diagnostics[] 中的错误；优先在同一路径上使用 StrReplace。</translation>
    </message>
    <message>
        <source>Fix errors[] from this result and retry ReadLints(build=true).</source>
        <translation>请根据本结果修正 errors[]，然后重试 ReadLints(build=true)。</translation>
    </message>
    <message>
        <source>Fix logic_st errors, then ReadLints(build=true).</source>
        <translation>请修正 logic_st 错误，然后 ReadLints(build=true)。</translation>
    </message>
    <message>
        <source>Format mismatch: this module is ladder (LD), but the content is not LD JSON.</source>
        <translation>格式不匹配：该模块是梯形图（LD），但内容不是 LD JSON。</translation>
    </message>
    <message>
        <source>Format mismatch: this module is structured text (ST), but the content is LD JSON.</source>
        <translation>格式不匹配：该模块是结构化文本（ST），但内容是 LD JSON。</translation>
    </message>
    <message>
        <source>IRQC programs must be written as LD JSON (variables_st + networks[].logic_st), not ST</source>
        <translation>IRQC 程序必须写成 LD JSON（variables_st + networks[].logic_st），而不是 ST</translation>
    </message>
    <message>
        <source>IRQC programs must not CALL FB or FC</source>
        <translation>IRQC 程序不能 CALL FB 或 FC</translation>
    </message>
    <message>
        <source>If the user did not specify a section key, ask_user once — do not list all network names in speak.</source>
        <translation>如果用户没有指定段键，请 ask_user 一次——不要在 speak 中列出所有网络名称。</translation>
    </message>
    <message>
        <source>Instruction manual</source>
        <translation>指令手册</translation>
    </message>
    <message>
        <source>Ladder StrReplace requires parameter network (e.g. Network_1)</source>
        <translation>梯形图的 StrReplace 需要 network 参数（例如 Network_1）</translation>
    </message>
    <message>
        <source>Ladder body is not valid JSON: %1</source>
        <translation>梯形图程序体不是有效的 JSON：%1</translation>
    </message>
    <message>
        <source>MAIN program cannot be deleted</source>
        <translation>MAIN 程序不能删除</translation>
    </message>
    <message>
        <source>Network %1 not found in this ladder block</source>
        <translation>在此梯形图块中未找到网络 %1</translation>
    </message>
    <message>
        <source>Program editor or PLC is not ready for build lint</source>
        <translation>程序编辑器或 PLC 尚未准备好进行编译检查</translation>
    </message>
    <message>
        <source>Project manager not available</source>
        <translation>项目管理器不可用</translation>
    </message>
    <message>
        <source>Project manager not available for build lint</source>
        <translation>项目管理器不可用，无法进行编译检查</translation>
    </message>
    <message>
        <source>ST StrReplace requires non-empty old_string that uniquely matches one span, or parameter line (1-based span start) with old_string.</source>
        <translation>ST 的 StrReplace 需要一个非空且只匹配一个片段的 old_string，或者同时给出 line 参数（从 1 开始的片段起始行）和 old_string。</translation>
    </message>
    <message>
        <source>ST source file. Read line numbers are merged (PROGRAM/VAR + body). body_start_line is the first Program Edit line in this text. Breakpoint line = Read line - (body_start_line - 1). Use offset/limit/end_line for line ranges. StrReplace: unique old_string. Syntax: st-edit Skill.</source>
        <translation>ST 源文件。Read 的行号是合并后的（PROGRAM/VAR + 程序体）。body_start_line 是本文本中第一行程序编辑行。断点行 = Read 行 - (body_start_line - 1)。行范围用 offset/limit/end_line。StrReplace：old_string 唯一。语法：st-edit Skill。</translation>
    </message>
    <message>
        <source>Some networks have empty logic_st — Write empty networks as needed; prefer the first empty network unless the user named one.</source>
        <translation>部分网络的 logic_st 为空——按需 Write 空网络；除非用户指定了网络，否则优先第一个空网络。</translation>
    </message>
    <message>
        <source>This editor does not support compile diagnostics</source>
        <translation>该编辑器不支持编译诊断</translation>
    </message>
    <message>
        <source>Use Read to get current logic_st for that network, or omit old_string</source>
        <translation>请用 Read 获取该网络当前的 logic_st，或省略 old_string</translation>
    </message>
    <message>
        <source>Use Read to get current logic_st, then Write the full LD JSON</source>
        <translation>请用 Read 获取当前的 logic_st，然后 Write 完整的 LD JSON</translation>
    </message>
    <message>
        <source>Use Read(path) to get current content before Write</source>
        <translation>Write 之前请先用 Read(path) 获取当前内容</translation>
    </message>
    <message>
        <source>Use a network key from Read content, or an empty old_string to append a new network</source>
        <translation>请使用 Read 内容中的网络键，或用空的 old_string 追加新网络</translation>
    </message>
    <message>
        <source>User FB/FC: %1</source>
        <translation>用户 FB/FC：%1</translation>
    </message>
    <message>
        <source>Write LD JSON with variables_st and networks[].logic_st. Do not send ST source to an LD module.</source>
        <translation>请 Write 包含 variables_st 和 networks[].logic_st 的 LD JSON。不要向 LD 模块发送 ST 源代码。</translation>
    </message>
    <message>
        <source>Write ST source for this module. LD JSON is only for ladder modules, or for a new FB path that does not exist yet.</source>
        <translation>请为此模块 Write ST 源代码。LD JSON 只用于梯形图模块，或用于尚不存在的新 FB 路径。</translation>
    </message>
    <message>
        <source>content/variables already reflect the current body; do NOT Read again; fix with StrReplace/Write from the returned text.</source>
        <translation>content/variables 已反映当前程序体；不要再次 Read；请根据返回的文本用 StrReplace/Write 修正。</translation>
    </message>
    <message>
        <source>diagnostics[] has warnings only; fix only if they affect correctness or this task—otherwise you may proceed.</source>
        <translation>diagnostics[] 中只有警告；只有影响正确性或本任务时才需修正——否则可以继续。</translation>
    </message>
    <message>
        <source>logic_st on %1 does not match old_string</source>
        <translation>%1 上的 logic_st 与 old_string 不匹配</translation>
    </message>
    <message>
        <source>logic_st unavailable until layout/sync is fixed. Use layout and structured_errors; do not Write layout. Re-Read for logic_st.</source>
        <translation>在修正布局/同步之前无法获得 logic_st。请使用 layout 和 structured_errors；不要 Write layout。请重新 Read 获取 logic_st。</translation>
    </message>
    <message>
        <source>old_string matches %1 times; use replace_all=true to replace all identical spans, or line= as span start, or Write</source>
        <translation>old_string 匹配了 %1 次；请用 replace_all=true 替换所有相同片段，或用 line= 指定片段起始行，或使用 Write</translation>
    </message>
    <message>
        <source>old_string not found and the module body is too large to embed; no source was returned. Call Read(path) to locate the span, then retry StrReplace, or use Write for a full rewrite.</source>
        <translation>未找到 old_string，且模块程序体太大无法嵌入；未返回源代码。请调用 Read(path) 定位片段后重试 StrReplace，或用 Write 完整重写。</translation>
    </message>
    <message>
        <source>old_string not found in module body</source>
        <translation>在模块程序体中未找到 old_string</translation>
    </message>
    <message>
        <source>program editor is not ready</source>
        <translation>程序编辑器尚未就绪</translation>
    </message>
    <message>
        <source>replace_all cannot be combined with line=</source>
        <translation>replace_all 不能与 line= 同时使用</translation>
    </message>
    <message>
        <source>replace_all requires old_string length &gt;= %1 (got %2)</source>
        <translation>replace_all 要求 old_string 长度 &gt;= %1（实际为 %2）</translation>
    </message>
    <message>
        <source>start_line out of range; ST source has %1 lines</source>
        <translation>start_line 超出范围；ST 源代码共有 %1 行</translation>
    </message>
</context>
<context>
    <name>UserVarTabBind</name>
    <message>
        <source>PLC project is null</source>
        <translation>PLC 项目为空</translation>
    </message>
    <message>
        <source>User variable form not available</source>
        <translation>User variable 表单不可用</translation>
    </message>
    <message>
        <source>Failed to remove transaction-created user variable tab</source>
        <translation>删除本次事务创建的用户变量表失败</translation>
    </message>
    <message>
        <source>Failed to write user variables</source>
        <translation>写入用户变量失败</translation>
    </message>
    <message>
        <source>User variable snapshot is unavailable</source>
        <translation>用户变量快照不可用</translation>
    </message>
    <message>
        <source>User variable tab name is empty</source>
        <translation>用户变量表名为空</translation>
    </message>
</context>
<context>
    <name>OnlineUpdateCheck</name>
    <message>
        <source>Cannot parse publish version &quot;%1&quot;. Expected like main_1.0.2.202608071445.</source>
        <translation>无法解析发布版本“%1”。应类似 main_1.0.2.202608071445。</translation>
    </message>
    <message>
        <source>Empty latest.json.</source>
        <translation>latest.json 为空。</translation>
    </message>
    <message>
        <source>The update info at %1 is larger than %2 bytes, which no update info is; it was not read.</source>
        <translation>%1 处的更新信息超过 %2 字节，不可能是更新信息，未读取。</translation>
    </message>
    <message>
        <source>Failed to fetch update info:
%1

%2</source>
        <translation>获取更新信息失败：
%1

%2</translation>
    </message>
    <message>
        <source>Field &quot;V&quot; not found in latest.json.</source>
        <translation>latest.json 中未找到字段“V”。</translation>
    </message>
    <message>
        <source>Invalid latest.json: %1</source>
        <translation>latest.json 无效：%1</translation>
    </message>
    <message>
        <source>Publish version is empty. Build with the release pipeline to enable online update.</source>
        <translation>发布版本为空。请使用发布流水线构建以启用在线更新。</translation>
    </message>
    <message>
        <source>Timed out while fetching update info:
%1</source>
        <translation>获取更新信息超时：
%1</translation>
    </message>
    <message>
        <source>Update server base URL is empty.</source>
        <translation>更新服务器基础 URL 为空。</translation>
    </message>
    <message>
        <source>Update server base URL must use https:
%1</source>
        <translation>更新服务器基础 URL 必须使用 https：
%1</translation>
    </message>
    <message>
        <source>not an object</source>
        <translation>不是对象</translation>
    </message>
</context>
<context>
    <name>InterruptConfigFormAi</name>
    <message>
        <source>Channel index %1 is out of range (0..%2)</source>
        <translation>通道序号 %1 超出范围（0..%2）</translation>
    </message>
    <message>
        <source>Each channel object requires index (0-based, X0=0)</source>
        <translation>每个通道对象都需要 index（从 0 开始，X0=0）</translation>
    </message>
    <message>
        <source>Each channels[] entry must be a JSON object</source>
        <translation>每个 channels[] 项必须是 JSON 对象</translation>
    </message>
    <message>
        <source>Interrupt Conig Write expects JSON with mode=interrupt_channels and channels[]</source>
        <translation>Interrupt Conig 的 Write 需要包含 mode=interrupt_channels 和 channels[] 的 JSON</translation>
    </message>
    <message>
        <source>Interrupt Conig Write requires channels[]</source>
        <translation>Interrupt Conig 的 Write 需要 channels[]</translation>
    </message>
    <message>
        <source>Interrupt Conig Write requires mode=interrupt_channels</source>
        <translation>Interrupt Conig 的 Write 需要 mode=interrupt_channels</translation>
    </message>
    <message>
        <source>Interrupt Conig cannot be written while monitoring is active</source>
        <translation>监控进行中不能写入 Interrupt Conig</translation>
    </message>
    <message>
        <source>Interrupt Conig channels updated. Call ReadLints(build=true) to compile.</source>
        <translation>Interrupt Conig 的通道已更新。请调用 ReadLints(build=true) 进行编译。</translation>
    </message>
    <message>
        <source>channels[] must contain at least one channel object</source>
        <translation>channels[] 中至少要有一个通道对象</translation>
    </message>
    <message>
        <source>edge must be rising, falling, or both</source>
        <translation>edge 必须是 rising、falling 或 both</translation>
    </message>
    <message>
        <source>falling_handler &quot;%1&quot; was not found among IRQC programs</source>
        <translation>在 IRQC 程序中未找到 falling_handler &quot;%1&quot;</translation>
    </message>
    <message>
        <source>falling_handler must not be an IRQC_SHANDOW name</source>
        <translation>falling_handler 不能是 IRQC_SHANDOW 名称</translation>
    </message>
    <message>
        <source>rising_handler &quot;%1&quot; was not found among IRQC programs</source>
        <translation>在 IRQC 程序中未找到 rising_handler &quot;%1&quot;</translation>
    </message>
    <message>
        <source>rising_handler must not be an IRQC_SHANDOW name</source>
        <translation>rising_handler 不能是 IRQC_SHANDOW 名称</translation>
    </message>
    <message>
        <source>{&quot;mode&quot;:&quot;interrupt_channels&quot;,&quot;channels&quot;:[{&quot;index&quot;:0,&quot;enable&quot;:true,&quot;edge&quot;:&quot;rising&quot;,&quot;rising_handler&quot;:&quot;IRQC_0&quot;,&quot;falling_handler&quot;:&quot;&quot;}]} — index is 0-based (X0=0). edge: rising|falling|both. Create the IRQC LD program first, then bind the handler name.</source>
        <translation>{&quot;mode&quot;:&quot;interrupt_channels&quot;,&quot;channels&quot;:[{&quot;index&quot;:0,&quot;enable&quot;:true,&quot;edge&quot;:&quot;rising&quot;,&quot;rising_handler&quot;:&quot;IRQC_0&quot;,&quot;falling_handler&quot;:&quot;&quot;}]} —— index 从 0 开始（X0=0）。edge：rising|falling|both。请先创建 IRQC 梯形图程序，再绑定处理程序名称。</translation>
    </message>
</context>
<context>
    <name>ModbusSlaveConfigAi</name>
    <message>
        <source>Invalid %1: %2</source>
        <translation>无效的 %1：%2</translation>
    </message>
    <message>
        <source>Not a COM slave frame</source>
        <translation>不是 COM 从站窗口</translation>
    </message>
    <message>
        <source>Not a TCP slave frame</source>
        <translation>不是 TCP 从站窗口</translation>
    </message>
    <message>
        <source>Serial port not found: %1</source>
        <translation>未找到串口：%1</translation>
    </message>
</context>
<context>
    <name>ShadowAi</name>
    <message>
        <source>Cannot resolve IRQ shadow manager</source>
        <translation>无法解析 IRQ 影子管理器</translation>
    </message>
    <message>
        <source>IRQ shadow is read-only metadata; modify the source program or Delete the shadow.</source>
        <translation>IRQ 影子是只读元数据；请修改源程序，或 Delete 该影子。</translation>
    </message>
    <message>
        <source>IRQ shadow is read-only metadata; use Delete or edit the source program.</source>
        <translation>IRQ 影子是只读元数据；请使用 Delete 或编辑源程序。</translation>
    </message>
    <message>
        <source>IRQ shadow metadata is read-only; edit the source program or Delete the shadow.</source>
        <translation>IRQ 影子的元数据是只读的；请编辑源程序，或 Delete 该影子。</translation>
    </message>
    <message>
        <source>IRQ shadow not found: %1</source>
        <translation>未找到 IRQ 影子：%1</translation>
    </message>
</context>
<context>
    <name>UserTypeFormAi</name>
    <message>
        <source>Both old and new type names are required</source>
        <translation>旧类型名和新类型名都必须提供</translation>
    </message>
    <message>
        <source>Cannot tell whether the TYPE declaration is an ENUM or STRUCT</source>
        <translation>无法判断该 TYPE 声明是 ENUM 还是 STRUCT</translation>
    </message>
    <message>
        <source>Default: StrReplace(path, old_string, new_string) without line — use enough context for uniqueness; Write for full rewrites.</source>
        <translation>默认：StrReplace(path, old_string, new_string)，不带 line——请提供足够的上下文以保证唯一；完整重写请用 Write。</translation>
    </message>
    <message>
        <source>Duplicate type name in batch Write: %1</source>
        <translation>批量 Write 中类型名重复：%1</translation>
    </message>
    <message>
        <source>Each TYPE ... END_TYPE declaration must use a unique type name</source>
        <translation>每个 TYPE ... END_TYPE 声明都必须使用唯一的类型名</translation>
    </message>
    <message>
        <source>Failed to create typedef: %1</source>
        <translation>创建类型定义失败：%1</translation>
    </message>
    <message>
        <source>Fix STRUCT or ENUM syntax (IEC ST typedef body), then retry Write or StrReplace</source>
        <translation>请修正 STRUCT 或 ENUM 语法（IEC ST 类型定义体），然后重试 Write 或 StrReplace</translation>
    </message>
    <message>
        <source>Invalid or duplicate type name: %1</source>
        <translation>类型名无效或重复：%1</translation>
    </message>
    <message>
        <source>Lengthen old_string for a unique match (omit line), or add line= as span start, or Write with full content from Read</source>
        <translation>请加长 old_string 以唯一匹配（省略 line），或加上 line= 作为片段起始行，或用 Read 得到的完整内容执行 Write</translation>
    </message>
    <message>
        <source>Project manager is not available for typedef routing</source>
        <translation>项目管理器不可用，无法路由类型定义</translation>
    </message>
    <message>
        <source>Single type: Write GLOBAL/UserEnumForm/&lt;TypeName&gt; with body or TYPE &lt;TypeName&gt; : ... END_TYPE. Batch: Write container or any type path with multiple TYPE ... END_TYPE (enums and structs may be mixed; engine routes by declaration kind), or one TYPE block with several Name : ...; decls</source>
        <translation>单个类型：Write GLOBAL/UserEnumForm/&lt;TypeName&gt;，内容为类型体或 TYPE &lt;TypeName&gt; : ... END_TYPE。批量：向容器或任一类型路径 Write 多个 TYPE ... END_TYPE（枚举和结构体可以混合；引擎按声明种类路由），或一个含多个 Name : ...; 声明的 TYPE 块</translation>
    </message>
    <message>
        <source>Target typedef container is not available</source>
        <translation>目标类型定义容器不可用</translation>
    </message>
    <message>
        <source>Type %1 is locked and cannot be modified</source>
        <translation>类型 %1 已锁定，无法修改</translation>
    </message>
    <message>
        <source>Type %1 not found</source>
        <translation>未找到类型 %1</translation>
    </message>
    <message>
        <source>Type %1: %2</source>
        <translation>类型 %1：%2</translation>
    </message>
    <message>
        <source>Type names must be ASCII identifiers starting with a letter (max 20 chars)</source>
        <translation>类型名必须是以字母开头的 ASCII 标识符（最多 20 个字符）</translation>
    </message>
    <message>
        <source>Typedef ST editor is not ready</source>
        <translation>类型定义 ST 编辑器尚未就绪</translation>
    </message>
    <message>
        <source>Typedef StrReplace requires path with type name</source>
        <translation>类型定义的 StrReplace 需要带类型名的路径</translation>
    </message>
    <message>
        <source>Typedef editor is not ready</source>
        <translation>类型定义编辑器尚未就绪</translation>
    </message>
    <message>
        <source>Typedef lock requires path with type name</source>
        <translation>锁定类型定义需要带类型名的路径</translation>
    </message>
    <message>
        <source>Typedef not found: %1</source>
        <translation>未找到类型定义：%1</translation>
    </message>
    <message>
        <source>Typedef path must include type name after &apos;/&apos;, or Write multiple TYPE declarations (separate TYPE...END_TYPE or one IEC multi-decl TYPE block) to GLOBAL/UserEnumForm|UserStructForm</source>
        <translation>类型定义路径必须在“/”之后包含类型名，或向 GLOBAL/UserEnumForm|UserStructForm Write 多个 TYPE 声明（分开的 TYPE...END_TYPE，或一个 IEC 多声明 TYPE 块）</translation>
    </message>
    <message>
        <source>Use (Member := 0, ...) for enums or STRUCT ... END_STRUCT for structs</source>
        <translation>枚举请用 (Member := 0, ...)，结构体请用 STRUCT ... END_STRUCT</translation>
    </message>
    <message>
        <source>Use Read(path) and match old_string exactly; lengthen old_string for uniqueness, or add line= as span start</source>
        <translation>请用 Read(path) 并精确匹配 old_string；加长 old_string 以保证唯一，或加上 line= 作为片段起始行</translation>
    </message>
    <message>
        <source>User data type declaration parsing error</source>
        <translation>用户数据类型声明解析错误</translation>
    </message>
    <message>
        <source>User type definitions cannot be deleted via Delete tool</source>
        <translation>用户类型定义不能通过 Delete 工具删除</translation>
    </message>
    <message>
        <source>User type form is not available</source>
        <translation>用户类型窗体不可用</translation>
    </message>
    <message>
        <source>old_string matches %1 times; use line= as span start to disambiguate, or Write</source>
        <translation>old_string 匹配了 %1 次；请用 line= 作为片段起始行来区分，或使用 Write</translation>
    </message>
    <message>
        <source>old_string not found in typedef body</source>
        <translation>在类型定义体中未找到 old_string</translation>
    </message>
    <message>
        <source>typedef StrReplace requires non-empty old_string that uniquely matches one span, or parameter line (1-based span start) with old_string.</source>
        <translation>类型定义的 StrReplace 需要一个非空且只匹配一个片段的 old_string，或者同时给出 line 参数（从 1 开始的片段起始行）和 old_string。</translation>
    </message>
</context>
<context>
    <name>LlmStreamReply</name>
    <message>
        <source>Cannot unpack the reply</source>
        <translation>无法解压应答</translation>
    </message>
    <message>
        <source>Connection closed</source>
        <translation>连接已关闭</translation>
    </message>
    <message>
        <source>Error transferring %1 - server replied: %2</source>
        <translation>传输 %1 时出错 - 服务器回复：%2</translation>
    </message>
    <message>
        <source>Invalid HTTP reply</source>
        <translation>无效的 HTTP 应答</translation>
    </message>
    <message>
        <source>Invalid HTTP reply: Content-Length %1</source>
        <translation>无效的 HTTP 应答：Content-Length %1</translation>
    </message>
    <message>
        <source>Invalid HTTP reply: a line past %1 bytes</source>
        <translation>无效的 HTTP 应答：某行超过 %1 字节</translation>
    </message>
    <message>
        <source>Invalid HTTP reply: chunk size &quot;%1&quot;</source>
        <translation>无效的 HTTP 应答：分块大小 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Invalid HTTP reply: headers past %1 bytes</source>
        <translation>无效的 HTTP 应答：头部超过 %1 字节</translation>
    </message>
    <message>
        <source>Invalid HTTP reply: trailer past %1 bytes</source>
        <translation>无效的 HTTP 应答：尾部字段超过 %1 字节</translation>
    </message>
    <message>
        <source>Operation canceled</source>
        <translation>操作已取消</translation>
    </message>
    <message>
        <source>Protocol &quot;%1&quot; is unknown</source>
        <translation>未知协议 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>TLS is not available on this system</source>
        <translation>此系统上不可用 TLS</translation>
    </message>
    <message>
        <source>Invalid HTTP reply: more than %1 header fields</source>
        <translation>无效的 HTTP 应答：头部字段超过 %1 个</translation>
    </message>
    <message>
        <source>Invalid HTTP reply: unpacked past %1 bytes</source>
        <translation>无效的 HTTP 应答：解压后超过 %1 字节</translation>
    </message>
</context>
<context>
    <name>ChartProjectRulesBar</name>
    <message>
        <source>Accept rules</source>
        <translation>接受规则</translation>
    </message>
    <message>
        <source>Project rules in force: %1.</source>
        <translation>生效的项目规则：%1。</translation>
    </message>
    <message>
        <source>This project brings rules for the assistant (%1). They are not used until you accept them.</source>
        <translation>此项目带有助手规则（%1）。在您接受之前不会使用它们。</translation>
    </message>
    <message>
        <source>Cut at %1 KB: %2.</source>
        <translation>截断于 %1 KB：%2。</translation>
    </message>
    <message>
        <source>Left out beyond %1 KB in all: %2.</source>
        <translation>超出总计 %1 KB 而未使用：%2。</translation>
    </message>
    <message>
        <source>Let the assistant follow the rules of the project %1?

%2

They go into its instructions with every message of this project, also in Agent mode, where it changes the project with its tools.

SHA-256 of the rules: %3

A change to the rules needs a new acceptance.</source>
        <translation>让助手遵循项目 %1 的规则吗？

%2

这些规则会随此项目的每条消息进入助手的指令，在 Agent 模式下也是如此，此时助手会用其工具修改项目。

规则的 SHA-256：%3

规则有任何更改都需要重新接受。</translation>
    </message>
    <message>
        <source>Accept project rules</source>
        <translation>接受项目规则</translation>
    </message>
    <message>
        <source>The acceptance could not be saved in the AI settings; the rules stay unused.</source>
        <translation>无法在 AI 设置中保存此接受；这些规则仍不会使用。</translation>
    </message>
</context>
<context>
    <name>FolderContentFrame</name>
    <message>
        <source>The HMI of %1 could not be read: %2
Its files are kept as they are: saving the project does not write them.</source>
        <translation>无法读取 %1 的 HMI：%2
其文件保持原样：保存项目不会写入它们。</translation>
    </message>
</context>
<context>
    <name>HmiPackDownloader</name>
    <message>
        <source>No HMI pack was prepared: nothing was sent.</source>
        <translation>未准备 HMI 包：未发送任何内容。</translation>
    </message>
    <message>
        <source>The HMI runtime refused the pack: %1</source>
        <translation>HMI 运行时拒绝了该工程包：%1</translation>
    </message>
</context>
<context>
    <name>FolderArchive</name>
    <message>
        <source>The folder %1 cannot be made.</source>
        <translation>无法创建文件夹 %1。</translation>
    </message>
</context>
<context>
    <name>AddressIntValidator</name>
    <message>
        <source>a D register: &quot;D&quot; and up to four digits, such as D100</source>
        <translation>D 寄存器：“D”加最多四位数字，例如 D100</translation>
    </message>
</context>
<context>
    <name>HexValidator</name>
    <message>
        <source>a hexadecimal number from %1 to %2</source>
        <translation>%1 到 %2 之间的十六进制数</translation>
    </message>
</context>
<context>
    <name>IpIntValidator</name>
    <message>
        <source>an IPv4 address of four numbers from 0 to 255, such as 192.168.0.10</source>
        <translation>由四个 0 到 255 之间的数组成的 IPv4 地址，例如 192.168.0.10</translation>
    </message>
</context>
<context>
    <name>ProjectInventory</name>
    <message>
        <source>its folder cannot be made in the copy</source>
        <translation>无法在副本中创建其文件夹</translation>
    </message>
    <message>
        <source>its folder cannot be made</source>
        <translation>无法创建其文件夹</translation>
    </message>
    <message>
        <source>it lies behind a link</source>
        <translation>它位于链接之后</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>它不是普通文件</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
</context>
</TS>
