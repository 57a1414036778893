// The progress of a transfer on standard error, fitted to where it goes: on a terminal one bar with
// pages, percentage, rate and time left, redrawn in place and as wide as the terminal; elsewhere
// (a pipe, a file) one plain line per tenth of the pages; nothing when quiet.
#pragma once

#include <cstdint>
#include <string>

// The bar's line (without "\r"), at most width characters: "[####....] 212/512 pages  41%
// 9.5 pages/s  0:31 left". The bar takes what the words leave; on a narrow terminal the words
// go, last first, before the bar shrinks below 10 characters.
// unit names what is counted ("pages", "frames"). The time left is leftMs where that is known (0 or
// more), else the time so far carried on at the same rate.
std::string Progress_Bar(int done, int total, std::int64_t elapsedMs, int width,
                         const std::string& unit = "pages", std::int64_t leftMs = -1);
// The plain line of a tenth: "52/512 pages (10%)".
std::string Progress_Line(int done, int total, const std::string& unit = "pages");
// The tenths (0..10) that done of total has reached.
int Progress_Tenths(int done, int total);

class Cli_Progress {
  public:
    enum class Mode { Quiet, Terminal, Lines };
    // Mode from standard error: a terminal or not; quiet wins.
    static Mode Mode_For_Stderr(bool quiet);

    // unit names what is counted; nothing is shown before quietMs have passed since the first step
    // (work that is over by then says nothing).
    explicit Cli_Progress(Mode mode, std::string unit = "pages", int quietMs = 0);
    // After every acknowledged page (or other step).
    void page(int done, int total);
    // What each step still to do takes, when known (a page on a cable, from its line rate); 0 or
    // less: unknown, the time left is carried on from the rate so far.
    void stepUs(std::int64_t us) { stepUs_ = us; }
    // The transfer is over: a bar gets its last state and its line ended.
    void finish();

  private:
    Mode mode_;
    std::string unit_;
    int quietMs_ = 0;
    std::int64_t startMs_ = -1;
    std::int64_t drawnMs_ = -1;
    int drawnDone_ = -1;
    int tenths_ = 0;
    int done_ = 0;
    int total_ = 0;
    std::int64_t stepUs_ = 0;
    void draw();
};

#include "device/programming.h"

// "1.41 s".
std::string Seconds_Text(std::int64_t ms);
// The line after a transfer's summary: how long it took and what the wire would take for its pages.
// On a cable "took 2.71 s (estimated 2.63 s)"; on a pseudo-terminal (withoutLine), which has no line
// rate, "took 0.31 s here; a cable at 1000000 baud whose answers wait 1 ms each would take about
// 2.63 s" (the wait: the cable's latency timer).
std::string Transfer_Time_Line(std::int64_t tookMs, int pages, Pacing pacing, bool withoutLine, const Wire_Line& line);
