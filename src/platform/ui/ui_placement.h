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
// among equal costs one right of nextTo wins, then one below it, then any other, and among those
// the one nearest to the right of nextTo, top edges level.
QRect Place_Beside(const QRect& screen, const QRect& nextTo, QSize size, const std::vector<Cover_Weight>& areas);
// What a placement covers: the sum of the covered pixels of each area times its weight.
long long Cover_Cost(const QRect& placed, const std::vector<Cover_Weight>& areas);

// A panel with a scroll region (see SetPanelScrollSize), in client coordinates: base is the
// client's size and region the region's rectangle as the resource gives them; content is the size
// of what the region scrolls, bar the thickness of a scroll bar.
struct Scroll_Region_Layout {
    QRect viewport; // where the region shows its content
    int growth = 0; // how far the controls below the region move down (negative: up)
};
// The region's place in a client of the given size: it takes all that the client gains or loses in
// width, and in height as far as its content (with a scroll bar under it, where it scrolls across)
// needs; more height stays free below the controls.
Scroll_Region_Layout Lay_Out_Scroll_Region(QSize base, const QRect& region, QSize client, QSize content, int bar);
// The client size that shows the whole content, and never less than the resource's width.
QSize Scroll_Client_Wanted(QSize base, const QRect& region, QSize content);
// The least client size: every control in its place and the region at minHeight (or less, when the
// content is lower).
QSize Scroll_Client_Minimum(QSize base, const QRect& region, QSize content, int minHeight);
// The client size of a window fitted to its content, where room is what the screen leaves for the
// client: what shows it all, within the room and never below the least size. Where the room cuts
// one dimension, that one scrolls, and its scroll bar is added to the other, so that this one need
// not scroll as well.
QSize Fit_Scroll_Client(QSize wanted, QSize minimum, QSize room, int bar);
