// The edit history's storage: a list of states of the frame store, each as little as it needs.
// Pure: it knows only the arrays it is handed, nothing of the editor's globals.
//
// A frame (192 pixel bytes, its transition byte and its palette byte) is kept once however many
// states hold it: frames are content-addressed in a pool and counted by the blocks that name them.
// A state is the list of its frames' ids, cut into blocks at points chosen by the ids themselves
// (content-defined), and blocks are content-addressed too. So a stroke in one frame costs one new
// frame, one new block and the entry's list of blocks, and an insert at frame 0, which moves every
// frame up by one, costs a block or two at each end: the cut points move with the frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

constexpr int HISTORY_RECORD_BYTES = 192 + 2; // pixels, transition byte, palette byte

// The frame arrays a state is read from or written to: frames records of 192 pixel bytes in
// workspace, one transition and one palette byte per frame.
struct History_View {
    unsigned char* workspace = nullptr;
    unsigned char* transition = nullptr;
    unsigned char* palette = nullptr;
};

// What a state holds besides its frames.
struct History_Scalars {
    int frame = 0;    // current frame
    int hardware = 0; // hardware type
    int modules = 0;  // module count (modules minus one)
    bool operator==(const History_Scalars&) const = default;
};

struct History_Entry {
    std::string name;
    int frame = 0;        // the frame the action worked on, as the list shows it
    long long time = 0;   // when it was recorded, milliseconds since the epoch
    long long serial = 0; // counts every entry ever recorded, from 0: stays with the entry as older ones go
    History_Scalars scalars;
    std::vector<std::uint32_t> blocks;
};

class History_Store {
  public:
    // frames: frames per state. budget: the bytes the history may account for (frames, blocks and
    // entries with their bookkeeping); maxEntries: entries kept at most. Past either the oldest
    // entries go, but never the one at the marker.
    History_Store(int frames, std::size_t budget, int maxEntries);
    History_Store(const History_Store&) = delete;
    History_Store& operator=(const History_Store&) = delete;

    // Drops every entry and starts again with one for the state in view (nothing counts as dropped).
    void reset(const History_View& view, const History_Scalars& scalars, std::string name, int frame,
               long long time);
    // Appends an entry for the state in view and moves the marker to it. The state may differ from
    // the one at the marker only in frames first .. first + count - 1 (count -1: anywhere). The
    // first record of a store never reset starts it.
    void record(const History_View& view, const History_Scalars& scalars, std::string name, int frame,
                long long time, int first = 0, int count = -1);
    // Replaces the newest entry (which must be at the marker) with the state in view, as record
    // would have made it: an action that goes on, a stroke through more cells.
    void amend(const History_View& view, const History_Scalars& scalars, std::string name, int frame,
               long long time, int first = 0, int count = -1);
    // Writes the state of entry index (0 the oldest kept) into the view, only the frames that differ
    // from it, and moves the marker there. Returns the entry's scalars.
    History_Scalars go(int index, const History_View& view);
    // Whether the view holds exactly the state at the marker (frames and scalars).
    bool shows_marker(const History_View& view, const History_Scalars& scalars) const;
    // The first frame in which the view differs from the state at the marker; -1 for none.
    int first_change(const History_View& view) const;

    int size() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    int marker() const { return marker_; }
    const History_Entry& entry(int index) const { return entries_[static_cast<std::size_t>(index)]; }
    // Entries dropped so far because the history was full.
    long long dropped() const { return dropped_; }
    // Bytes accounted for now, and the frames and blocks held.
    std::size_t bytes() const { return bytes_; }
    std::size_t budget() const { return budget_; }
    std::size_t frames_held() const { return frameRefs_.size() - freeFrames_.size(); }
    std::size_t blocks_held() const { return blocks_.size() - freeBlocks_.size(); }

    // What each piece is accounted at: a frame of the pool with its bookkeeping, a block with its
    // ids, an entry with its list of blocks and its name.
    static constexpr std::size_t FRAME_COST = HISTORY_RECORD_BYTES + 62;
    static constexpr std::size_t BLOCK_COST = 96;  // plus 4 bytes an id
    static constexpr std::size_t ENTRY_COST = 160; // plus 4 bytes a block and the name

    // The content-defined cuts of a list of ids, as block lengths (each 1..BLOCK_MAX); pure, so
    // tested directly.
    static constexpr int BLOCK_MIN = 16;
    static constexpr int BLOCK_MAX = 128;
    static void Cut_Blocks(const std::uint32_t* ids, int count, std::vector<int>& lengths);

  private:
    struct Block {
        std::vector<std::uint32_t> ids;
        std::uint64_t hash = 0;
        std::uint32_t refs = 0;
    };

    const unsigned char* frame_bytes(std::uint32_t id) const;
    std::uint32_t intern_frame(const History_View& view, int f);
    void release_frame(std::uint32_t id);
    std::uint32_t intern_block(const std::uint32_t* ids, int count);
    void release_block(std::uint32_t index);
    History_Entry make_entry(const History_View& view, const History_Scalars& scalars, std::string name,
                             int frame, long long time, int first, int count,
                             std::vector<std::uint32_t>& ids);
    void drop_entry(History_Entry& e);
    void expand(const History_Entry& e, std::vector<std::uint32_t>& ids) const;
    void trim();

    int frames_;
    std::size_t budget_;
    int maxEntries_;

    // The frame pool: records in pages that never move, so growing the pool copies nothing.
    static constexpr int PAGE_RECORDS = 4096;
    std::vector<std::vector<unsigned char>> pages_;
    std::vector<std::uint32_t> frameRefs_; // by id: the blocks that name it (once per place)
    std::vector<std::uint64_t> frameHash_;
    std::vector<std::uint32_t> freeFrames_;
    std::unordered_map<std::uint64_t, std::uint32_t> frameByHash_;

    std::vector<Block> blocks_;
    std::vector<std::uint32_t> freeBlocks_;
    std::unordered_map<std::uint64_t, std::uint32_t> blockByHash_;

    std::deque<History_Entry> entries_;
    int marker_ = -1;
    long long dropped_ = 0;
    long long serial_ = 0;
    std::size_t bytes_ = 0;
    // The frame ids of the state at the marker, and scratch for the next one.
    std::vector<std::uint32_t> head_;
    std::vector<std::uint32_t> next_;
    std::vector<int> cuts_;
    std::vector<std::uint32_t> made_; // frames the record under way added to the pool
    std::vector<int> changed_;        // frames the record under way found changed, ascending
    // The state at the marker laid out as the view's arrays (kept equal to what head_ names), so that
    // comparing the view with it is three plain memcmp over contiguous memory.
    std::vector<unsigned char> shownPixels_, shownTransition_, shownPalette_;
    bool shown_equals(const History_View& view, int f) const;
    void shown_take(const History_View& view, int f);
    void shown_take_record(std::uint32_t id, int f);
};
