#pragma once

#include <ladder/cells/Element.h>
#include <ladder/LDScene.h>
#include <ladder/doc/LDSceneOwner.h>

#include <plcmodel/PLC.h>
#include <st/BuildMessage.h>

#include <QMap>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class ldeditsForm;

// Waits until the instruction dialogs a typed letter opened in the editor are closed.
bool typingEnded(const ldeditsForm *editor);

// While it lives, the IDE's settings table saves into a private file, never the installation's, and the
// ladder's drawing settings are read again after each value set; at its end every value set goes back.
class PrivateLadderSettings
{
public:
    PrivateLadderSettings();
    ~PrivateLadderSettings();
    PrivateLadderSettings(const PrivateLadderSettings &) = delete;
    PrivateLadderSettings &operator=(const PrivateLadderSettings &) = delete;
    bool set(const QString &key, const QVariant &value);

private:
    QTemporaryDir m_folder;
    QString m_installed;
    QMap<QString, QVariant> m_before;
};

// The owner of a test network: the installed PLC, a function block's
// interface variables and the build messages it receives.
class TestOwner : public LDSceneOwner
{
public:
    QString networkLabel() const override { return QStringLiteral("Network_1"); }
    QString framePath() const override { return QStringLiteral("QV110/FB/Motor"); }
    PLC *plc() const override { return target; }
    QString plcName() const override { return QStringLiteral("QV110"); }
    int programType() const override { return 3; }
    std::vector<PLC_VAR_PTR> pouVars() const override { return locals; }
    QList<BlockCall> fbInstances() const override { return {}; }
    bool labelsShown() const override { return labels; }
    int displayFormat() const override { return format; }

    PLC *target = nullptr;
    std::vector<PLC_VAR_PTR> locals;
    bool labels = false;
    int format = 0;
};

// The PLC that data/ describes with the installed instruction catalogue,
// one network scene on an undo stack, and the build messages it posts.
class LadderFixture : public ::testing::Test
{
public:
    // Fresh cells, not yet in a scene.
    Element *contact(int col, int row, const char *operand = "X0", int type = LD_TYPE);
    Element *coil(int col, int row, const char *operand = "Y0");
    // Cells straight into the grid, as a loaded network holds them; rows are added as needed.
    void put(const QList<Element *> &cells);

protected:
    void SetUp() override;
    void TearDown() override;

    // A local variable of the function block in a slot.
    PLC_VAR_PTR addLocal(const QString &name, const PLC_DataType &type, int slot, int kind = 0);
    PLC_VAR_PTR addGlobal(const QString &name, const PLC_DataType &type, const QString &address);
    // The cells of a network as sorted "TYPE@col,row" texts (the fixture's scene by default).
    QStringList layout(const LDScene *network = nullptr) const;
    // The texts of the messages posted so far.
    QStringList messageTexts() const;
    template<class T, class... A>
    T *place(A... args)
    {
        auto *cell = new T(args...);
        scene->placeElement(cell);
        return cell;
    }

    std::unique_ptr<PLC> plc;
    TestOwner owner;
    QUndoStack stack;
    std::unique_ptr<LDScene> scene;
    std::vector<BuildMessage> messages;
    QStringList texts;
    std::unique_ptr<BuildMessageCapture> capture;
};
