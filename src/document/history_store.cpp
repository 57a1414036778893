// The edit history's storage: content-addressed frames in a pool, states as content-defined blocks
// of frame ids, entries as lists of blocks.
#include "document/history_store.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr int PIXELS = 192;

// A cut after an id one time in 32, decided by the id alone, so that the cuts move with the frames
// when frames are inserted or removed before them.
bool Cut_After(std::uint32_t id) {
    return ((id + 1u) * 2654435761u) >> 27 == 0;
}

} // namespace

History_Store::History_Store(int frames, std::size_t budget, int maxEntries)
    : frames_(frames), budget_(budget), maxEntries_(maxEntries < 1 ? 1 : maxEntries) {
    head_.reserve(static_cast<std::size_t>(frames));
    next_.reserve(static_cast<std::size_t>(frames));
    shownPixels_.assign(static_cast<std::size_t>(frames) * PIXELS, 0);
    shownTransition_.assign(static_cast<std::size_t>(frames), 0);
    shownPalette_.assign(static_cast<std::size_t>(frames), 0);
    // Room for as many frames as the budget holds, so that no record waits for the table to grow.
    frameByHash_.reserve(std::min<std::size_t>(budget / FRAME_COST, std::size_t(1) << 20));
}

void History_Store::Cut_Blocks(const std::uint32_t* ids, int count, std::vector<int>& lengths) {
    lengths.clear();
    int length = 0;
    for (int i = 0; i < count; ++i) {
        ++length;
        // A least length keeps a run of frames whose id cuts (empty frames, say) from making a block
        // of each; the greatest bounds what one changed frame costs.
        if (length >= BLOCK_MAX || (length >= BLOCK_MIN && Cut_After(ids[i]))) {
            lengths.push_back(length);
            length = 0;
        }
    }
    if (length > 0) lengths.push_back(length);
}

const unsigned char* History_Store::frame_bytes(std::uint32_t id) const {
    return pages_[id / PAGE_RECORDS].data() +
           static_cast<std::size_t>(id % PAGE_RECORDS) * HISTORY_RECORD_BYTES;
}

bool History_Store::shown_equals(const History_View& view, int f) const {
    const std::size_t at = static_cast<std::size_t>(f);
    return shownTransition_[at] == view.transition[f] && shownPalette_[at] == view.palette[f] &&
           std::memcmp(shownPixels_.data() + at * PIXELS, view.workspace + at * PIXELS, PIXELS) == 0;
}

void History_Store::shown_take(const History_View& view, int f) {
    const std::size_t at = static_cast<std::size_t>(f);
    std::memcpy(shownPixels_.data() + at * PIXELS, view.workspace + at * PIXELS, PIXELS);
    shownTransition_[at] = view.transition[f];
    shownPalette_[at] = view.palette[f];
}

void History_Store::shown_take_record(std::uint32_t id, int f) {
    const std::size_t at = static_cast<std::size_t>(f);
    const unsigned char* record = frame_bytes(id);
    std::memcpy(shownPixels_.data() + at * PIXELS, record, PIXELS);
    shownTransition_[at] = record[PIXELS];
    shownPalette_[at] = record[PIXELS + 1];
}

std::uint32_t History_Store::intern_frame(const History_View& view, int f) {
    unsigned char record[HISTORY_RECORD_BYTES];
    std::memcpy(record, view.workspace + static_cast<std::size_t>(f) * PIXELS, PIXELS);
    record[PIXELS] = view.transition[f];
    record[PIXELS + 1] = view.palette[f];
    const std::uint64_t hash = XXH3_64bits(record, sizeof record);
    const auto found = frameByHash_.find(hash);
    if (found != frameByHash_.end() && std::memcmp(frame_bytes(found->second), record, sizeof record) == 0)
        return found->second;

    std::uint32_t id;
    if (!freeFrames_.empty()) {
        id = freeFrames_.back();
        freeFrames_.pop_back();
    } else {
        id = static_cast<std::uint32_t>(frameRefs_.size());
        frameRefs_.push_back(0);
        frameHash_.push_back(0);
        if (id / PAGE_RECORDS >= pages_.size())
            pages_.emplace_back(static_cast<std::size_t>(PAGE_RECORDS) * HISTORY_RECORD_BYTES);
    }
    std::memcpy(const_cast<unsigned char*>(frame_bytes(id)), record, sizeof record);
    frameRefs_[id] = 0;
    frameHash_[id] = hash;
    made_.push_back(id);
    // Two frames with one hash (a chance of 2^-64): the second is kept all the same, unshared.
    if (found == frameByHash_.end()) frameByHash_.emplace(hash, id);
    bytes_ += FRAME_COST;
    return id;
}

void History_Store::release_frame(std::uint32_t id) {
    if (--frameRefs_[id] != 0) return;
    const auto found = frameByHash_.find(frameHash_[id]);
    if (found != frameByHash_.end() && found->second == id) frameByHash_.erase(found);
    freeFrames_.push_back(id);
    bytes_ -= FRAME_COST;
}

std::uint32_t History_Store::intern_block(const std::uint32_t* ids, int count) {
    const std::size_t size = static_cast<std::size_t>(count) * sizeof(std::uint32_t);
    const std::uint64_t hash = XXH3_64bits(ids, size);
    const auto found = blockByHash_.find(hash);
    if (found != blockByHash_.end()) {
        Block& b = blocks_[found->second];
        if (b.ids.size() == static_cast<std::size_t>(count) && std::memcmp(b.ids.data(), ids, size) == 0) {
            ++b.refs;
            return found->second;
        }
    }
    std::uint32_t index;
    if (!freeBlocks_.empty()) {
        index = freeBlocks_.back();
        freeBlocks_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(blocks_.size());
        blocks_.emplace_back();
    }
    Block& b = blocks_[index];
    b.ids.assign(ids, ids + count);
    b.hash = hash;
    b.refs = 1;
    for (std::uint32_t id : b.ids)
        ++frameRefs_[id];
    if (found == blockByHash_.end()) blockByHash_.emplace(hash, index);
    bytes_ += BLOCK_COST + size;
    return index;
}

void History_Store::release_block(std::uint32_t index) {
    Block& b = blocks_[index];
    if (--b.refs != 0) return;
    for (std::uint32_t id : b.ids)
        release_frame(id);
    const auto found = blockByHash_.find(b.hash);
    if (found != blockByHash_.end() && found->second == index) blockByHash_.erase(found);
    bytes_ -= BLOCK_COST + b.ids.size() * sizeof(std::uint32_t);
    b.ids = {};
    freeBlocks_.push_back(index);
}

History_Entry History_Store::make_entry(const History_View& view, const History_Scalars& scalars,
                                        std::string name, int frame, long long time, int first, int count,
                                        std::vector<std::uint32_t>& ids) {
    made_.clear();
    const bool whole = head_.size() != static_cast<std::size_t>(frames_) || count < 0;
    if (whole) {
        first = 0;
        count = frames_;
    }
    if (first < 0) first = 0;
    if (first + count > frames_) count = frames_ - first;
    if (head_.size() == static_cast<std::size_t>(frames_))
        ids = head_;
    else
        ids.assign(static_cast<std::size_t>(frames_), 0);
    const bool known = head_.size() == static_cast<std::size_t>(frames_);
    // Whether every frame that changed keeps the cut decision of the id it replaces: then the cuts
    // fall where the marker's entry has them, and only the blocks with a changed frame are new.
    bool sameCuts = known && !whole && !entries_.empty();
    changed_.clear();
    for (int f = first; f < first + count; ++f) {
        const std::size_t at = static_cast<std::size_t>(f);
        if (known && shown_equals(view, f)) continue;
        const std::uint32_t id = intern_frame(view, f);
        shown_take(view, f); // the entry is taken at once: what is shown becomes this state
        if (known && Cut_After(id) != Cut_After(ids[at])) sameCuts = false;
        ids[at] = id;
        changed_.push_back(f);
    }

    History_Entry e;
    e.name = std::move(name);
    e.frame = frame;
    e.time = time;
    e.scalars = scalars;
    if (sameCuts) {
        e.blocks = entries_[static_cast<std::size_t>(marker_)].blocks;
        int at = 0;
        std::size_t next = 0; // changed_ is in ascending order
        for (std::uint32_t& b : e.blocks) {
            const int length = static_cast<int>(blocks_[b].ids.size());
            bool touched = false;
            while (next < changed_.size() && changed_[next] < at + length) {
                touched = true;
                ++next;
            }
            if (touched)
                b = intern_block(ids.data() + at, length);
            else
                ++blocks_[b].refs;
            at += length;
        }
    } else {
        Cut_Blocks(ids.data(), frames_, cuts_);
        e.blocks.reserve(cuts_.size());
        int at = 0;
        for (int length : cuts_) {
            e.blocks.push_back(intern_block(ids.data() + at, length));
            at += length;
        }
    }
    bytes_ += ENTRY_COST + e.blocks.capacity() * sizeof(std::uint32_t) + e.name.capacity();

    // Frames made by this call that no block took (never expected: a new frame makes a new block)
    // go back at once rather than stay in the pool uncounted.
    auto unused = [this](std::uint32_t id) {
        if (frameRefs_[id] == 0) {
            ++frameRefs_[id];
            release_frame(id);
        }
    };
    for (std::uint32_t id : made_)
        unused(id);
    return e;
}

void History_Store::drop_entry(History_Entry& e) {
    for (std::uint32_t b : e.blocks)
        release_block(b);
    bytes_ -= ENTRY_COST + e.blocks.capacity() * sizeof(std::uint32_t) + e.name.capacity();
    e.blocks = {};
}

void History_Store::expand(const History_Entry& e, std::vector<std::uint32_t>& ids) const {
    ids.clear();
    for (std::uint32_t b : e.blocks) {
        const Block& block = blocks_[b];
        ids.insert(ids.end(), block.ids.begin(), block.ids.end());
    }
}

void History_Store::reset(const History_View& view, const History_Scalars& scalars, std::string name,
                          int frame, long long time) {
    for (History_Entry& e : entries_)
        drop_entry(e);
    entries_.clear();
    head_.clear();
    marker_ = -1;
    dropped_ = 0;
    record(view, scalars, std::move(name), frame, time);
}

void History_Store::record(const History_View& view, const History_Scalars& scalars, std::string name,
                           int frame, long long time, int first, int count) {
    History_Entry e = make_entry(view, scalars, std::move(name), frame, time, first, count, next_);
    e.serial = serial_++;
    entries_.push_back(std::move(e));
    marker_ = size() - 1;
    head_.swap(next_);
    trim();
}

void History_Store::amend(const History_View& view, const History_Scalars& scalars, std::string name,
                          int frame, long long time, int first, int count) {
    if (entries_.empty() || marker_ != size() - 1)
        return record(view, scalars, std::move(name), frame, time, first, count);
    History_Entry e = make_entry(view, scalars, std::move(name), frame, time, first, count, next_);
    History_Entry& last = entries_.back();
    e.serial = last.serial;
    drop_entry(last); // after the new one took its blocks, so what they share stays
    last = std::move(e);
    head_.swap(next_);
    trim();
}

History_Scalars History_Store::go(int index, const History_View& view) {
    if (index < 0 || index >= size()) return entries_.empty() ? History_Scalars{} : entries_[marker_].scalars;
    const History_Entry& e = entries_[static_cast<std::size_t>(index)];
    expand(e, next_);
    // The frames the two states differ in first, then every frame of the view is compared with
    // the entry's, not only those: whatever the view holds, it holds the entry's state afterwards.
    for (int f = 0; f < frames_; ++f) {
        const std::size_t at = static_cast<std::size_t>(f);
        if (next_[at] != head_[at]) shown_take_record(next_[at], f);
    }
    for (int f = 0; f < frames_; ++f) {
        if (shown_equals(view, f)) continue;
        const std::size_t at = static_cast<std::size_t>(f);
        std::memcpy(view.workspace + at * PIXELS, shownPixels_.data() + at * PIXELS, PIXELS);
        view.transition[f] = shownTransition_[at];
        view.palette[f] = shownPalette_[at];
    }
    head_.swap(next_);
    marker_ = index;
    return e.scalars;
}

bool History_Store::shows_marker(const History_View& view, const History_Scalars& scalars) const {
    if (entries_.empty() || head_.size() != static_cast<std::size_t>(frames_)) return false;
    if (!(entries_[static_cast<std::size_t>(marker_)].scalars == scalars)) return false;
    const std::size_t frames = static_cast<std::size_t>(frames_);
    return std::memcmp(shownPixels_.data(), view.workspace, frames * PIXELS) == 0 &&
           std::memcmp(shownTransition_.data(), view.transition, frames) == 0 &&
           std::memcmp(shownPalette_.data(), view.palette, frames) == 0;
}

int History_Store::first_change(const History_View& view) const {
    if (head_.size() != static_cast<std::size_t>(frames_)) return -1;
    for (int f = 0; f < frames_; ++f)
        if (!shown_equals(view, f)) return f;
    return -1;
}

void History_Store::trim() {
    while (size() > 1 && marker_ > 0 && (bytes_ > budget_ || size() > maxEntries_)) {
        drop_entry(entries_.front());
        entries_.pop_front();
        --marker_;
        ++dropped_;
    }
}
