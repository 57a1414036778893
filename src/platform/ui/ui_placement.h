// Where a tool panel opens next to the window it serves: beside it when the screen has room,
// otherwise where it covers the least of that window's controls, weighted by how much each one
// matters. Pure geometry, so that any screen can be tried.
#pragma once

#include <QRect>
#include <QSize>

#include <vector>

struct Cover_Weight {
    QRect area;       // screen coordinates
    long long weight; // what each covered pixel costs
};

// The frame rectangle of the given size that lies within screen and covers the least (Cover_Cost);
// among equal costs the one nearest to the right of nextTo, top edges level, wins.
QRect Place_Beside(const QRect& screen, const QRect& nextTo, QSize size, const std::vector<Cover_Weight>& areas);
// What a placement covers: the sum of the covered pixels of each area times its weight.
long long Cover_Cost(const QRect& placed, const std::vector<Cover_Weight>& areas);
