#pragma once

#include <plcmodel/VarDeclarationText.h>
#include <st/widget/StEditForm.h>

#include <optional>
#include <vector>

class QTimer;
class StFormHost;

// The declaration text page of a POU's variable panel: VAR ... END_VAR text, parsed into
// variables once the typing pauses, and parsed again every 450 ms while it does not parse.
class StEditVarForm : public StEditForm
{
    Q_OBJECT
public:
    explicit StEditVarForm(QWidget *parent, StFormHost *host);
    ~StEditVarForm() override;

    QString defaultText() const override;
    void handleTextChanged() override;

    bool parseDeclarations(bool force);
    // The text parsed again when it changed since its last parse, whether or not the user is still typing:
    // what reads the declarations now reads the text as it stands.
    bool parseIfChanged();
    bool parsedDeclarations(std::vector<PLC_VAR_PTR> &variables, std::vector<ExtraVarEntry> &extra) const;
    // Why the last parse refused the declarations; empty after one that took them.
    const QString &refusal() const { return m_refusal; }
    void insertDeclarationLine(const QString &name, const QString &type, const QString &comment);
    QTimer *parseDelayTimer() const { return parseTimer; }
    bool isDirty() const { return dirty; }
    // The menu of a click at a viewport point; the caller owns it.
    QMenu *buildDeclarationMenu(const QPoint &viewportPos);

signals:
    void sigToggleEditMode();

public slots:
    void onParseDelayTimeout();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    StFormHost *host;
    std::vector<PLC_VAR_PTR> parsedVariables;
    std::vector<ExtraVarEntry> parsedExtraEntries;
    QTimer *parseTimer;
    qint64 lastEditMs;
    int parsedRevision = -1;
    bool dirty = true;
    // The text parseIfChanged last read.
    std::optional<QString> readText;
    QString m_refusal;
};
