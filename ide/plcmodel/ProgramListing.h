#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <map>

// Names of program block types and the sections of an IL listing.
QString programTypeName(int programType);
QList<QStringList> splitMainAndTail(const QStringList &lines);
std::map<int, QStringList> splitSubroutineBlocks(const QStringList &lines);
