#pragma once

class Element;
class ElementItem;

// The drawing of a cell by its kind, for the scene that shows it. A cell that
// is its own drawing (the cursor, the rail) is handed back as it is.
ElementItem *makeDrawing(Element *cell);
