// The transfer's progress on standard error.
#include "cli/progress.h"

#include "cli/cli.h"
#include "platform/os/os.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Turns page counts and elapsed time into progress text and decides when to show it.
// Cli_Progress::page stores the latest counts and, by mode, stays silent, prints a line for a
// newly reached tenth, or redraws a bar in place at a limited rate. Because that limit can skip
// the last page, finish() must be called after the transfer to draw the final count and close the
// line. The free functions do the arithmetic and keep no state.
constexpr int MIN_BAR = 10;
constexpr int REDRAW_MS = 100; // a bar is redrawn at most this often (a fast page takes well under 1 ms)

std::string Rate_Text(int done, std::int64_t elapsedMs, const std::string& unit) {
    char text[32];
    // With no time elapsed the rate is 0 instead of a division by zero. 58 pages in 4000 ms give
    // 14.5; from 100 up the decimal is dropped.
    const double rate = elapsedMs > 0 ? done * 1000.0 / double(elapsedMs) : 0.0;
    std::snprintf(text, sizeof text, rate >= 100 ? "%.0f" : "%.1f", rate);
    return text + (" " + unit + "/s");
}

std::string Left_Text(int done, int total, std::int64_t elapsedMs, std::int64_t leftMs) {
    if (leftMs < 0 && (done <= 0 || elapsedMs <= 0)) return "--:-- left";
    // A negative leftMs means the caller has no estimate, so the pace so far is extended: 10 of 40
    // pages in 5000 ms leave 5000 * 30 / 10 = 15000 ms, shown as 0:15.
    if (leftMs < 0) leftMs = elapsedMs * (total - done) / done;
    // Rounds up, so 0:00 appears only when no time is left; 61001 ms becomes 62 s, shown as 1:02.
    const std::int64_t s = (leftMs + 999) / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld left", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
    return text;
}

int Terminal_Width() {
    winsize size {};
    // Some terminals report 0 columns; that counts as unknown, like a failed call.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

} // namespace

int Progress_Tenths(int done, int total) {
    if (total <= 0) return 10;
    // Rounds down, so 57 of 58 is still 9 tenths and 10 is reached only when everything is done.
    return int(std::clamp<long long>(10LL * done / total, 0, 10));
}

std::string Progress_Line(int done, int total, const std::string& unit) {
    const int percent = total > 0 ? int(100LL * done / total) : 100;
    return std::to_string(done) + "/" + std::to_string(total) + " " + unit + " (" + std::to_string(percent) +
           "%)";
}

std::string Progress_Bar(int done, int total, std::int64_t elapsedMs, int width, const std::string& unit,
                         std::int64_t leftMs) {
    const int percent = total > 0 ? int(100LL * done / total) : 100;
    std::vector<std::string> words = {std::to_string(done) + "/" + std::to_string(total) + " " + unit,
                                      std::to_string(percent) + "%", Rate_Text(done, elapsedMs, unit),
                                      Left_Text(done, total, elapsedMs, leftMs)};
    auto wordsWidth = [&words] {
        std::size_t n = 0;
        for (const std::string& w : words) n += 2 + w.size();
        return int(n);
    };
    // "[" bar "]" then the words, each after two spaces.
    while (!words.empty() && width - 2 - wordsWidth() < MIN_BAR) words.pop_back();
    // Words have been dropped from the end, time left first, until the bar has MIN_BAR columns. At
    // width 79, "29/58 pages", "50%", "14.5 pages/s" and "0:02 left" take 43 with their spaces,
    // leaving a bar of 34, of which 17 are filled. At width 40 the last two words go and the bar
    // gets 20.
    const int bar = std::max(1, width - 2 - wordsWidth());
    const int filled = total > 0 ? int(std::int64_t(bar) * done / total) : bar;
    std::string line = "[" + std::string(std::size_t(filled), '#') + std::string(std::size_t(bar - filled), '.') + "]";
    for (const std::string& w : words) line += "  " + w;
    // Even a one-column bar with its brackets needs 3 columns, so a narrower width cuts the line.
    if (int(line.size()) > width) line.resize(std::size_t(std::max(width, 0)));
    return line;
}

Cli_Progress::Mode Cli_Progress::Mode_For_Stderr(bool quiet) {
    if (quiet) return Mode::Quiet;
    return ::isatty(STDERR_FILENO) ? Mode::Terminal : Mode::Lines;
}

Cli_Progress::Cli_Progress(Mode mode, std::string unit, int quietMs)
    : mode_(mode), unit_(std::move(unit)), quietMs_(quietMs) {}

void Cli_Progress::page(int done, int total) {
    if (mode_ == Mode::Quiet) return;
    const std::int64_t now = Clock_Ms();
    // The clock starts at the first report, so waiting before it doesn't lower the rate.
    if (startMs_ < 0) startMs_ = now;
    done_ = done;
    total_ = total;
    // The counts are already stored, so the first report after the quiet period shows the current
    // state.
    if (now - startMs_ < quietMs_) return;
    if (mode_ == Mode::Lines) {
        const int tenths = Progress_Tenths(done, total);
        // A jump over several tenths prints one line, and a repeated or lower count prints none.
        if (tenths > tenths_) {
            tenths_ = tenths;
            Cli_End_Line();
            std::fprintf(stderr, "%s\n", Progress_Line(done, total, unit_).c_str());
            std::fflush(stderr);
        }
        return;
    }
    if (drawnMs_ < 0 || now - drawnMs_ >= REDRAW_MS) draw();
}

void Cli_Progress::draw() {
    drawnMs_ = Clock_Ms();
    drawnDone_ = done_;
    // One column is left free: a line that fills the terminal would wrap at its last character.
    const std::int64_t leftMs = stepUs_ > 0 ? (stepUs_ * (total_ - done_) + 999) / 1000 : -1;
    // Without a time per page leftMs is -1, which makes the bar extrapolate from the pace so far.
    const std::string line = Progress_Bar(done_, total_, drawnMs_ - startMs_, Terminal_Width() - 1, unit_, leftMs);
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    std::fflush(stderr);
    // The bar ends without a newline; this records the open line so that Cli_End_Line can end it
    // before other text is printed.
    Cli_Line_Open(true);
}

void Cli_Progress::finish() {
    // The last page may have come too soon after a redraw to be shown.
    if (mode_ == Mode::Terminal && drawnMs_ >= 0 && done_ > 0 && drawnDone_ != done_) draw();
    Cli_End_Line();
}

std::string Seconds_Text(std::int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", double(ms) / 1000.0);
    return text;
}

std::string Transfer_Time_Line(std::int64_t tookMs, int pages, Pacing pacing, bool withoutLine, const Wire_Line& line) {
    // The estimate covers the pages actually written, so it compares with the time taken even when
    // fewer than all were sent.
    const std::string estimate = Seconds_Text(Transfer_Estimate_Ms(pages, pacing, line));
    if (!withoutLine) return "took " + Seconds_Text(tookMs) + " (estimated " + estimate + ")";
    // A pseudo-terminal has no line rate: what the same pages would take on a cable.
    return "took " + Seconds_Text(tookMs) + " here; a cable at " + std::to_string(line.baud) +
           " baud whose answers wait " + std::to_string(line.latencyMs) + " ms each would take about " + estimate;
}
