#pragma once

#include <tavrel/TavrelExport.h>

#include <QString>

class QWidget;

struct TAVREL_EXPORT HmiNormPointsEdit
{
    QString points;
    QString kind;        // "Polygon" and "Pipe" (any case); every other type is an open line
    double aspect = 1.0; // element width / height
    bool regular = false;
    int sides = 0;
};

// The shape editor of polygons, pipes and polylines: a preview to drag and
// a coordinate table. True after OK, with points, regular and sides replaced.
TAVREL_EXPORT bool hmiEditNormPointsDialog(QWidget *parent, HmiNormPointsEdit *edit);

// One coordinate as the points text writes it: 4 decimals, trailing zeros cut.
TAVREL_EXPORT QString hmiNormCoordText(double value);
