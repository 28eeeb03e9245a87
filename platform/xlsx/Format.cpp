#include "Format.h"

namespace QXlsx {

bool Format::operator==(const Format &other) const
{
    return m_pattern == other.m_pattern && m_background == other.m_background && m_lockedSet == other.m_lockedSet
        && (!m_lockedSet || m_locked == other.m_locked);
}

} // namespace QXlsx
