#include "HmiSharedDrawings.h"

#include "HmiGraphicsItem.h"

namespace {

// Looks of one type kept at a time: enough for copies of a few originals pasted in turn, few enough that a
// paint of thousands of items each unlike the others compares each with a handful only.
constexpr int kLooksKept = 16;

} // namespace

HmiSharedDrawings::Paint::Paint(HmiSharedDrawings &drawings) : m_drawings(drawings)
{
    m_drawings.m_painting = true;
}

HmiSharedDrawings::Paint::~Paint()
{
    m_drawings.m_painting = false;
    m_drawings.m_drawings.clear();
}

bool HmiSharedDrawings::Form::operator==(const Form &other) const
{
    return itemToPixmap == other.itemToPixmap && size == other.size && ratio == other.ratio && hints == other.hints;
}

const HmiSharedDrawings::Drawing *HmiSharedDrawings::find(const HmiGraphicsItem &item, const QString &type,
                                                         const Form &form) const
{
    if (!m_painting)
        return nullptr;
    const auto found = m_drawings.constFind(type);
    if (found == m_drawings.constEnd())
        return nullptr;
    for (const Drawing &drawing : *found) {
        if (drawing.form == form && item.drawsAs(*drawing.item))
            return &drawing;
    }
    return nullptr;
}

void HmiSharedDrawings::keep(const Drawing &drawing, const QString &type)
{
    if (!m_painting)
        return;
    QVector<Drawing> &kept = m_drawings[type];
    if (kept.size() >= kLooksKept)
        kept.removeFirst();
    kept.append(drawing);
}
