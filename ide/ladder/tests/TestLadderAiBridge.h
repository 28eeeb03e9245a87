#pragma once

#include <ladder/LadderAiBridge.h>

// A stand-in for the AI assistant's ladder bridge: it lowers two logic forms
// to IL, "Y0 := X0 AND NOT X1;" and "IF X0 THEN MOV(K5, D0); END_IF;", and
// rebuilds the network through the scene's IL step. Installed while it lives.
class TestLadderAiBridge : public LadderAiBridge
{
public:
    TestLadderAiBridge() { setLadderAiBridge(this); }
    ~TestLadderAiBridge() override { setLadderAiBridge(nullptr); }

    // When set, every rebuild fails with this note.
    QString refuseRebuild;

    bool rebuildNetworkFromAiJson(LDScene *scene, const QString &json, PLC *plc, QString *note) override;
    QStringList ldSafePrecheck(const QString &logic) override;
    QStringList aiLogicSkeleton(const QJsonObject &object) override;

    // The IL of a logic text; the problems go to the list.
    static QStringList lower(const QString &logic, QStringList *problems);
};
