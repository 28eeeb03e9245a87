#pragma once

class LDScene;
class LadderNetwork;

// The scene that shows a network: the one that shows it already, or a new one over its cells, which shows
// them as they stand and presents the network from then on. The one place a network's scene is made. The
// network's widget deletes the scene it shows when it goes; a scene made for a network no widget shows
// goes with the network.
LDScene *sceneShowing(LadderNetwork *network);
