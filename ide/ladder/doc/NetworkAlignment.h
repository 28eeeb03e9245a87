#pragma once

class NetworkCells;

// The Align action's compaction of a network's cells in place (no undo step of its own): branches
// lifted, cells and links shifted left, outputs raised to the row above, then the empty rows dropped.
void alignNetworkCells(NetworkCells &cells);
// Drops the rows that hold no cell; one row stays.
void removeEmptyRows(NetworkCells &cells);
