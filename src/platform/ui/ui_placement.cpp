// Choosing where a tool panel opens: every position where its edges meet an edge of the screen,
// of the window it serves or of a control is a candidate (the cost changes only there), and the
// cheapest wins.
#include "platform/ui/ui_placement.h"

#include <algorithm>
#include <limits>

namespace {

long long Covered(const QRect& a, const QRect& b) {
    const QRect both = a & b;
    return both.isEmpty() ? 0 : static_cast<long long>(both.width()) * both.height();
}

// Candidate starts along one axis: where the panel's near or far edge meets an edge of an area.
std::vector<int> Starts(int lo, int hi, int length, int preferred, int other, const std::vector<Cover_Weight>& areas,
                        bool horizontal) {
    std::vector<int> starts{preferred, other, lo, hi - length + 1};
    for (const Cover_Weight& a : areas) {
        const int from = horizontal ? a.area.left() : a.area.top();
        const int to = horizontal ? a.area.right() : a.area.bottom();
        starts.insert(starts.end(), {from - length, from, to + 1, to - length + 1});
    }
    const int last = std::max(lo, hi - length + 1);
    for (int& s : starts) s = std::clamp(s, lo, last);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

} // namespace

long long Cover_Cost(const QRect& placed, const std::vector<Cover_Weight>& areas) {
    long long cost = 0;
    for (const Cover_Weight& a : areas) cost += Covered(placed, a.area) * a.weight;
    return cost;
}

QRect Place_Beside(const QRect& screen, const QRect& nextTo, QSize size, const std::vector<Cover_Weight>& areas) {
    const QPoint right(nextTo.right() + 1, nextTo.top());
    const QPoint left(nextTo.left() - size.width(), nextTo.top());
    const std::vector<int> xs = Starts(screen.left(), screen.right(), size.width(), right.x(), left.x(), areas, true);
    const std::vector<int> ys = Starts(screen.top(), screen.bottom(), size.height(), right.y(), right.y(), areas, false);

    // Below the window comes next after its right: the eye goes down from the work, not across it.
    std::vector<int> ysBelow = ys;
    ysBelow.push_back(std::clamp(nextTo.bottom() + 1, screen.top(), std::max(screen.top(), screen.bottom() - size.height() + 1)));
    std::sort(ysBelow.begin(), ysBelow.end());
    ysBelow.erase(std::unique(ysBelow.begin(), ysBelow.end()), ysBelow.end());
    auto side = [&nextTo](const QRect& placed) {
        if (placed.left() > nextTo.right()) return 0;
        if (placed.top() > nextTo.bottom()) return 1;
        return 2;
    };

    QRect best;
    long long bestCost = std::numeric_limits<long long>::max();
    long long bestDistance = 0;
    int bestSide = 3;
    for (int x : xs)
        for (int y : ysBelow) {
            const QRect placed(QPoint(x, y), size);
            const long long cost = Cover_Cost(placed, areas);
            const long long dx = x - right.x(), dy = y - right.y();
            const long long distance = dx * dx + dy * dy;
            const int s = side(placed);
            if (cost < bestCost || (cost == bestCost && (s < bestSide || (s == bestSide && distance < bestDistance)))) {
                bestSide = s;
                best = placed;
                bestCost = cost;
                bestDistance = distance;
            }
        }
    return best;
}

Scroll_Region_Layout Lay_Out_Scroll_Region(QSize base, const QRect& region, QSize client, QSize content, int bar) {
    const QSize gained = client - base;
    const int width = std::max(0, region.width() + gained.width());
    // As a scroll area decides: a bar across where the content is wider than the view.
    const int needed = content.height() + (content.width() > width ? bar : 0);
    Scroll_Region_Layout layout;
    layout.viewport = QRect(region.left(), region.top(), width, std::clamp(region.height() + gained.height(), 0, std::max(needed, 0)));
    layout.growth = layout.viewport.height() - region.height();
    return layout;
}

QSize Scroll_Client_Wanted(QSize base, const QRect& region, QSize content) {
    const QSize outside = base - region.size();
    return QSize(std::max(base.width(), outside.width() + content.width()), outside.height() + content.height());
}

QSize Scroll_Client_Minimum(QSize base, const QRect& region, QSize content, int minHeight) {
    const int height = std::clamp(minHeight, 0, std::min(region.height(), content.height()));
    return QSize(base.width(), base.height() - region.height() + height);
}

QSize Fit_Scroll_Client(QSize wanted, QSize minimum, QSize room, int bar) {
    bool across = wanted.width() > room.width();
    const bool down = wanted.height() + (across ? bar : 0) > room.height();
    // A vertical bar takes width, which may leave too little across.
    if (down && !across) across = wanted.width() + bar > room.width();
    const QSize showsAll(wanted.width() + (down ? bar : 0), wanted.height() + (across ? bar : 0));
    return showsAll.boundedTo(room).expandedTo(minimum);
}
