/*
 * Stores what identifies a program block and joins its folder and name into a path.
 */
#include "userfunbase.h"

userfunbase::userfunbase(const QString &name, const QString &folderPath, int programType)
    : m_name(name), m_folderPath(folderPath), m_programType(programType)
{
}

userfunbase::~userfunbase() = default;

QString userfunbase::fullPath() const
{
    // "PLC0/FB" and "Calc" give "PLC0/FB/Calc"; an empty folder adds no leading slash.
    return m_folderPath.isEmpty() ? m_name : m_folderPath + QLatin1Char('/') + m_name;
}
