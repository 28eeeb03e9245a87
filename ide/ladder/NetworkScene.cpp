/*
 * Finds the scene that presents a network or makes one on the network's own cells and undo stack;
 * a null network gives null.
 */
#include "NetworkScene.h"

#include "LDScene.h"
#include "LadderNetwork.h"

LDScene *sceneShowing(LadderNetwork *network)
{
    if (!network)
        return nullptr;
    // A presenter of another type counts as none and is replaced.
    if (auto *shown = dynamic_cast<LDScene *>(network->presenter()))
        return shown;
    auto *scene = new LDScene(network, network->undoStack(), nullptr, &network->cells());
    scene->presentNetwork(network);
    return scene;
}

void LDScene::presentNetwork(LadderNetwork *network)
{
    m_presented = network;
    network->setPresenter(this);
    // As a read of them would show them.
    showLoadedCells({elementList, {}, 0});
}
