#pragma once

#include <ladder/cells/Element.h>
#include <ladder/cells/Point.h>

#include <QList>

#include <map>
#include <memory>
#include <vector>

class PLC;

// The reduction of one ladder network to trees of series, parallel and branch
// nodes, shared by the IL compiler and the AI text translator. It works on
// clones of the cells, so the editor's cells and points are never changed;
// the subclass says how a cell becomes a leaf in each position and how a
// branch node is made; Series and Parallel are built from (left, right).
template<class Node, class Series, class Parallel>
class LadderGraph
{
public:
    using NodePtr = std::shared_ptr<Node>;
    struct BranchEntry
    {
        NodePtr node;
        Element *cell;      // the working cell the entry was taken from
        bool wasMerged;     // the cell stood for a merged sub-network
    };

    LadderGraph(const LadderGraph &) = delete;
    LadderGraph &operator=(const LadderGraph &) = delete;
    virtual ~LadderGraph() = default;

    LadderGraph(const QList<Element *> &cells, const QList<Point *> &points, PLC *plc)
        : m_points(points)
        , m_plc(plc)
    {
        for (Element *cell : cells) {
            if (!cell || cell->type == LINE_TYPE || cell->type == VLINE_TYPE)
                continue;
            Element *copy = nullptr;
            cell->clone(&copy);
            if (!copy)
                continue;
            m_owned.emplace_back(copy);
            copy->cmd.ilOperandText = cell->cmd.ilOperandText;
            copy->id = cell->id;
            m_source[copy] = cell;
            int at = 0;
            while (at < m_cells.size() && lessThan(m_cells.at(at), copy))
                ++at;
            m_cells.insert(at, copy);
        }
    }

protected:
    virtual NodePtr firstLeaf(Element *cell) = 0;
    virtual NodePtr seriesLeaf(Element *cell) = 0;
    virtual NodePtr parallelLeaf(Element *cell) = 0;
    virtual NodePtr makeBranch(const std::vector<BranchEntry> &entries) = 0;

    static bool isMerged(const Element *cell) { return cell->type == INVENT_TYPE || cell->type == INVENTFB_TYPE; }

    // The caller's cell a working cell was cloned from; the cell itself for
    // a synthetic one.
    Element *sourceOf(Element *cell) const
    {
        const auto it = m_source.find(cell);
        return it == m_source.end() ? cell : it->second;
    }

    // The caller's cells that the working list was built from.
    QList<Element *> sourceCells() const
    {
        QList<Element *> cells;
        for (const auto &entry : m_source)
            cells << entry.second;
        return cells;
    }

    QList<Element *> getliststartpoints(const Point *p) const
    {
        QList<Element *> list;
        for (Element *cell : m_cells) {
            if (cell->startPoint == p)
                list << cell;
        }
        return list;
    }

    QList<Element *> getlistendpoints(const Point *p) const
    {
        QList<Element *> list;
        for (Element *cell : m_cells) {
            if (cell->endPoint == p)
                list << cell;
        }
        return list;
    }

    NodePtr getNode(Element *cell)
    {
        const auto it = m_nodes.find(cell);
        if (it != m_nodes.end())
            return it->second;
        NodePtr node = firstLeaf(cell);
        m_nodes[cell] = node;
        return node;
    }

    void setNode(Element *cell, NodePtr node) { m_nodes[cell] = std::move(node); }

    bool and_compile()
    {
        bool merged = false;
        for (const Point *p : m_points) {
            const QList<Element *> starts = getliststartpoints(p);
            const QList<Element *> ends = getlistendpoints(p);
            if (starts.size() != 1 || ends.size() != 1 || starts.first() == ends.first())
                continue;
            Element *left = ends.first();
            Element *right = starts.first();
            NodePtr leftNode = getNode(left);
            NodePtr rightNode = isMerged(right) ? getNode(right) : seriesLeaf(right);
            left->endPoint = right->endPoint;
            left->type = INVENT_TYPE;
            setNode(left, std::make_shared<Series>(leftNode, rightNode));
            m_cells.removeAll(right);
            merged = true;
        }
        return merged;
    }

    bool or_compile()
    {
        bool merged = false;
        for (const Point *q : m_points) {
            const QList<Element *> ends = getlistendpoints(q);
            if (ends.size() <= 1)
                continue;
            for (Element *e : ends) {
                const Point *s = e->startPoint;
                QList<Element *> group;
                for (Element *c : ends) {
                    // Cells at the left rail of different rows start together.
                    if (c->startPoint == s || (c->col == 0 && s && s->column == 0))
                        group << c;
                }
                if (group.size() < 2)
                    continue;
                Element *first = group.first();
                NodePtr acc = getNode(first);
                for (int i = 1; i < group.size(); ++i) {
                    Element *g = group.at(i);
                    acc = std::make_shared<Parallel>(acc, isMerged(g) ? getNode(g) : parallelLeaf(g));
                    m_cells.removeAll(g);
                }
                setNode(first, acc);
                first->type = INVENT_TYPE;
                merged = true;
                break;
            }
        }
        return merged;
    }

    bool mps_compile()
    {
        bool merged = false;
        for (Point *q : m_points) {
            const QList<Element *> starts = getliststartpoints(q);
            if (starts.size() <= 1)
                continue;
            bool allEndHere = true;
            for (const Element *c : starts)
                allEndHere = allEndHere && !c->endPoint;
            if (!allEndHere)
                continue;
            std::vector<BranchEntry> entries;
            for (Element *c : starts) {
                entries.push_back(BranchEntry{getNode(c), c, isMerged(c)});
                m_cells.removeAll(c);
            }
            auto *synthetic = new Element();
            m_owned.emplace_back(synthetic);
            synthetic->type = INVENT_TYPE;
            synthetic->startPoint = q;
            setNode(synthetic, makeBranch(entries));
            m_cells.append(synthetic);
            merged = true;
        }
        return merged;
    }

    void pre_compile()
    {
        for (;;) {
            while (and_compile()) {
            }
            const bool parallel = or_compile();
            const bool series = and_compile();
            const bool branch = mps_compile();
            if (!parallel && !series && !branch)
                break;
        }
    }

    // Reduces the network; afterwards every cell of the working list is the
    // root of one tree.
    QList<Element *> reduce()
    {
        m_nodes.clear();
        pre_compile();
        return m_cells;
    }

    PLC *plc() const { return m_plc; }

private:
    static bool lessThan(const Element *a, const Element *b)
    {
        return a->row != b->row ? a->row < b->row : a->col < b->col;
    }

    QList<Element *> m_cells;
    QList<Point *> m_points;
    PLC *m_plc = nullptr;
    std::map<Element *, NodePtr> m_nodes;
    std::map<Element *, Element *> m_source;
    std::vector<std::unique_ptr<Element>> m_owned;
};
