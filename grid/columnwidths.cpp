#include "columnwidths.h"

namespace varo {

int columnWidthUnit(int gridWidth, int margin, int weightSum)
{
    if (weightSum <= 0)
        return 0;
    const int room = gridWidth - margin;
    if (room <= 0)
        return 0;
    return room / weightSum;  // integer division truncates, as the rule asks
}

WidthPlan planColumnWidths(const std::vector<WeightedColumn> &columns, int gridWidth, int screenWidth,
                           const ColumnWidthRule &rule)
{
    WidthPlan plan;
    if (!rule.usesWeights(screenWidth)) {
        plan.bestFit = true;
        return plan;
    }
    // Columns held at their minimum leave the weighted share; taking one out
    // shrinks the unit of the others, which may push another below its own
    // minimum, so this repeats until nothing more is held.
    std::vector<bool> held(columns.size(), false);
    int unit = 0;
    for (bool changed = true; changed;) {
        changed = false;
        int sum = 0, room = gridWidth;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const WeightedColumn &c = columns[i];
            if (!c.visible || c.weight <= 0)
                continue;
            if (held[i])
                room -= c.minWidth;
            else
                sum += c.weight;
        }
        unit = columnWidthUnit(room, rule.margin, sum);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const WeightedColumn &c = columns[i];
            if (c.visible && c.weight > 0 && !held[i] && c.weight * unit < c.minWidth) {
                held[i] = true;
                changed = true;
            }
        }
    }
    plan.widths.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const WeightedColumn &c = columns[i];
        // A visible column without weight would get width 0 and vanish; it
        // keeps its width instead.
        if (c.visible && c.weight > 0)
            plan.widths.emplace_back(held[i] ? c.minWidth : c.weight * unit);
        else
            plan.widths.emplace_back(std::nullopt);
    }
    return plan;
}

}  // namespace varo
