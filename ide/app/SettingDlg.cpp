/*
 * Shows the application's parameters in tabbed property grids and writes the edited values back.
 * The dialog works on m_param, a table separate from the live one in Global, and m_properties ties
 * each shown entry of it to its grid row. Edits stay in the rows until Apply copies them into
 * m_param, on to the live table, and then to the file. The form has to exist before the grids,
 * because buildGrids() adds its tabs to m_tabs.
 */
#include "SettingDlg.h"

#include "Global.h"

#include <foundation/widgets/ModernMessageBox.h>

#include <platform/propertybrowser/QtTreePropertyBrowser.h>
#include <platform/propertybrowser/QtVariantEditorFactory.h>
#include <platform/propertybrowser/QtVariantProperty.h>
#include <platform/propertybrowser/QtVariantPropertyManager.h>

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMap>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>

#include <algorithm>

SettingDlg::SettingDlg(QWidget *parent)
    : QDialog(parent), m_param(Global::instance()->params.filePath(), Global::instance()->params.defaultsFilePath())
{
    buildForm();
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // A missing or unreadable file leaves the defaults on show.
    (void)m_param.load();
    buildGrids();
    // Connects the on_<object name>_<signal> slots to child widgets by name, so it has to run
    // after buildForm() has created the buttons.
    QMetaObject::connectSlotsByName(this);
}

SettingDlg::~SettingDlg() = default;

void SettingDlg::buildForm()
{
    setWindowTitle(tr("Setting"));
    resize(592, 517);
    auto *grid = new QGridLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_tabs->setTabPosition(QTabWidget::West);
    m_tabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    grid->addWidget(m_tabs, 0, 0);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons->setContentsMargins(0, 2, 0, 2);
    buttons->addItem(new QSpacerItem(168, 24, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The object name is what links a button to its slot: "btnApply" reaches
    // on_btnApply_clicked(). Renaming one without the other leaves the button without effect.
    auto addButton = [this, buttons](const char *name, const QString &text) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        buttons->addWidget(button);
        return button;
    };
    addButton("btnDefault", tr(" Restore Default "))->setAutoDefault(true);
    addButton("btnApply", tr("Apply"));
    QPushButton *ok = addButton("btnOK", tr("OK"));
    ok->setAutoDefault(true);
    ok->setDefault(true);
    addButton("btnCannel", tr("Canncel"));
    grid->addLayout(buttons, 1, 0);
}

void SettingDlg::buildGrids()
{
    // QMap iterates in key order, so the tabs come out sorted by group name.
    QMap<QString, QList<GlobalParamItem *>> groups;
    for (GlobalParamItem *entry : m_param.items())
        groups[entry->group].append(entry);

    for (auto group = groups.begin(); group != groups.end(); ++group) {
        QList<GlobalParamItem *> &entries = group.value();
        std::sort(entries.begin(), entries.end(),
                  [](const GlobalParamItem *a, const GlobalParamItem *b) { return a->order < b->order; });
        auto *manager = new QtVariantPropertyManager(this);
        auto *factory = new QtVariantEditorFactory(this);
        auto *browser = new QtTreePropertyBrowser(this);
        browser->setFactoryForManager(manager, factory);
        browser->setPropertiesWithoutValueMarked(true);
        browser->setRootIsDecorated(true);
        m_tabs->addTab(browser, group.key());

        for (GlobalParamItem *entry : entries) {
            // A hidden entry gets no row, so Apply never changes it, yet it stays in m_param and
            // takes part in saving.
            if (!entry->visible)
                continue;
            // An entry with enumNames is edited as a choice from that list, whatever type its
            // value has.
            const int type = entry->enumNames.isEmpty() ? entry->value.userType()
                                                        : QtVariantPropertyManager::enumTypeId();
            const QString label = entry->needRestart ? entry->label + tr(" (need reset)") : entry->label;
            QtVariantProperty *property = manager->addProperty(type, label);
            // The manager returns null for a type it cannot edit; the entry is then passed over
            // like a hidden one.
            if (!property)
                continue;
            property->setAttribute(QStringLiteral("enumNames"), entry->enumNames);
            m_properties.append({entry, property});
            property->setAttribute(QStringLiteral("minimum"), entry->minimum);
            property->setAttribute(QStringLiteral("maximum"), entry->maximum);
            // The value goes in after the names and limits, because the manager fits a value to
            // those already set.
            property->setValue(entry->value);
            browser->addProperty(property);
        }
        browser->setResizeMode(QtTreePropertyBrowser::ResizeToContents);
    }
    m_tabs->setCurrentIndex(1);
}

// Searches the shown rows only; an unknown key and an entry without a row both give null.
QtVariantProperty *SettingDlg::propertyOf(const QString &key) const
{
    for (const auto &pair : m_properties) {
        if (pair.first->key == key)
            return pair.second;
    }
    return nullptr;
}

// Collects the rows into m_param, passes them to the live table, then saves and checks the result
// by reading the file again.
void SettingDlg::on_btnApply_clicked()
{
    Global_Param &live = Global::instance()->params;
    bool restartDue = false;
    for (const auto &pair : qAsConst(m_properties)) {
        GlobalParamItem *entry = pair.first;
        entry->value = pair.second->value();
        GlobalParamItem *liveEntry = live.item(entry->key);
        // An entry the live table lacks keeps its new value in m_param and is still saved.
        if (!liveEntry)
            continue;
        if (!entry->needRestart) {
            liveEntry->value = entry->value;
            continue;
        }
        // A value that needs a restart is not assigned to the live entry here. The flag below
        // gathers such changes, so that one prompt covers them all.
        live.keepStoredUntilRestart(entry->key, entry->value);
        if (entry->value != liveEntry->value)
            restartDue = true;
    }
    if (restartDue)
        ModernMessageBox::information(this, tr("Prompt"), tr("Some parameters take effect after restart the software!"),
                                      QMessageBox::Ok);

    // The saved file is loaded into a fresh table and compared with m_param, which also reveals a
    // write that reported success but did not store the same values.
    const ParamFileResult saved = m_param.save();
    Global_Param stored(m_param.filePath(), m_param.defaultsFilePath());
    const ParamFileResult reloaded = stored.load();
    // A failed write is reported even when the old file happens to hold the same values.
    if (!saved.ok() || !reloaded.ok() || stored != m_param)
        ModernMessageBox::warning(this, tr("Prompt"),
                                  tr("Failed to save settings. Please check write permissions for:\n%1")
                                      .arg(QDir::toNativeSeparators(m_param.filePath())),
                                  QMessageBox::Ok);
}

void SettingDlg::on_btnDefault_clicked()
{
    // The installation's defaults, without the user's own values.
    Global_Param defaults(QString(), m_param.defaultsFilePath());
    (void)defaults.load();
    // Resets the hidden entries too. The rows are refreshed afterwards from the entries, so this
    // loop has to come first. Neither the live table nor the file changes until Apply.
    for (GlobalParamItem *entry : m_param.items())
        entry->value = defaults.value(entry->key);
    for (const auto &pair : qAsConst(m_properties))
        pair.second->setValue(pair.first->value);
}

void SettingDlg::on_btnOK_clicked()
{
    on_btnApply_clicked();
    accept();
}

// Drops the edits along with the dialog's own table; values applied earlier stay in force.
void SettingDlg::on_btnCannel_clicked()
{
    reject();
}
