// What is open and the recovery file. Whether there are unsaved changes is decided by comparing the
// file image a save would write now with the image of what is open, by their digests (length and a
// 64-bit hash of every byte, image_digest.h): nothing a save would store differently can be missed,
// whoever changed it, and a change undone by hand is no change. Neither image is kept as a copy: a
// Load or a Save only hashes what is open, and the check hashes the frames where they lie (eight
// modules) or packs the smaller image first. Hashing the largest image takes well under a
// millisecond, so it runs after every user event (for the title) and on a timer (for the file).
#include "project/recovery.h"

#include "document/store.h"
#include "platform/ui/ui.h"
#include "platform/ui/words.h"
#include "project/project_file.h"
#include "wiring/catalogue.h"
#include "wiring/hooks.h"
#include "wiring/shell_state.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* PREFIX = "recovery-";
constexpr const char* SUFFIX = ".qob";
constexpr const char* LOCK_SUFFIX = ".lock";
constexpr long IMAGE_BYTES = 24L * 8 * FRAMES_TYPE_1 + 2L * FRAMES_TYPE_1 + 14; // the largest file
constexpr long TRAILER = RECOVERY_TRAILER_BYTES;

enum class Origin { Untitled, File, Recovered };

// What is open.
Origin eOrigin = Origin::Untitled;
std::string sFileName;    // of a loaded or saved file
std::string sFilePath;    // the same file's whole path, made absolute when it came relative
bool bReady = false;      // what is open has been set once (start-up)
bool bUnsaved = false;    // as last compared and shown in the title

// Room for the image a save would write now, when it is packed (fewer than eight modules, and to be
// written); the digest of what is open (none when no file matches memory, e.g. after a recovery)
// and that of the recovery file (none when there is no file).
unsigned char ucCurrentImage[IMAGE_BYTES + TRAILER];
Image_Digest dOpen;
Image_Digest dRecovery;

// The recovery file of this editor and the one offered on the Welcome panel.
bool bStarted = false;  // Recovery_Start has run
bool bActive = false;   // and holds its lock
bool bScanned = false;  // the folder has been looked at since the start
long long lRetryAt = 0; // when the lock is tried again while it cannot be taken
std::string sTrouble;   // what the keeping hook was last told
bool bOfferedWhole = true;
std::string sFolder;
std::string sOwnPath;
int iOwnLock = 0;
int iTimer = 0;
long long lSeenAt = -1;
std::string sOfferedPath;
int iOfferedLock = 0;
unsigned long ulReplaced = 0; // loads that replaced the animation so far

// The content's time: the real clock, which orders files across editors and starts.
long long Real_Ns() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
}

long long Now_Ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The digest of the image a save would write now.
Image_Digest Current() {
    Image_Piece pieces[PROJECT_PIECES];
    unsigned char header[PROJECT_MAX_HEADER];
    const int count = Project_Pieces_Current(pieces, header, ucCurrentImage);
    return count > 0 ? Digest_Of(pieces, count) : Image_Digest{};
}

// The image a save would write now, packed into ucCurrentImage; its length, or -1.
long Pack() {
    const long length = Project_Pack_Current(ucCurrentImage);
    return length > 0 ? length : -1;
}

bool Unsaved(const Image_Digest& current) { return !Same_Image(dOpen, current); }

void Remove_Own_File() {
    if (!bActive) return;
    lSeenAt = -1;
    if (dRecovery.length < 0) return;
    std::error_code ignored;
    fs::remove(sOwnPath, ignored);
    dRecovery = {};
}

void Note(const std::string& text) { std::fprintf(stderr, "qobrista: %s\n", text.c_str()); }

std::string Home() {
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

// The work cannot be kept, for reason: said once, on standard error and through the keeping hook.
void Keep_Trouble(const std::string& reason) {
    const std::string line = Keeping_Trouble_Line(reason, sFolder, Home());
    if (line == sTrouble) return;
    sTrouble = line;
    Note(line);
    Tell_Keeping(line);
}

void Kept() {
    if (sTrouble.empty()) return;
    sTrouble.clear();
    Tell_Keeping("");
}

// Writes image (length bytes, with room for the trailer after them) at path, with the content's time.
bool Write_Image(const std::string& path, unsigned char* image, long length, long long contentNs) {
    Recovery_Trailer(image + length, contentNs);
    return ReplaceFileQuickly(path.c_str(), image, length + TRAILER, contentNs) == 0;
}

// Writes the image a save would write now as this editor's recovery file; what it holds is then
// known by the digest of the bytes written.
bool Write_Own() {
    const long length = bActive ? Pack() : -1;
    if (length <= 0) return false;
    if (!Write_Image(sOwnPath, ucCurrentImage, length, Real_Ns())) {
        const std::string why = GetFileErrorText();
        // The folder may have been removed while the editor runs; the next attempt finds it again.
        MakeUserStateFolder(nullptr);
        Keep_Trouble(why);
        return false;
    }
    const Image_Piece written{ucCurrentImage, length};
    dRecovery = Digest_Of(&written, 1);
    Kept();
    return true;
}

// "recovery-<pid>-<n>.qob" with the first n for which neither the file nor its lock exists; "" when
// a thousand are taken.
std::string Free_Aside_Path(long pid) {
    std::error_code ec;
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = sFolder + "/" + PREFIX + std::to_string(pid) + "-" + std::to_string(n) + SUFFIX;
        if (!fs::exists(aside, ec) && !fs::exists(aside + LOCK_SUFFIX, ec)) return aside;
    }
    return {};
}

long long Modified_Ns(const fs::path& path) {
    std::error_code ec;
    const fs::file_time_type t = fs::last_write_time(path, ec);
    if (ec) return 0;
    const auto system = std::chrono::file_clock::to_sys(t);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(system.time_since_epoch()).count();
}

// What a file holds, as far as it can be read (a read error ends it there, as if it were cut
// short), up to the largest recovery file; longer files are no recovery files.
Recovery_Content Judge_File(const fs::path& path, std::vector<unsigned char>& bytes) {
    bytes.assign(static_cast<size_t>(IMAGE_BYTES + TRAILER + 1), 0);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const long size = static_cast<long>(in.gcount());
    if (size > IMAGE_BYTES + TRAILER) return {};
    return Recovery_Judge(bytes.data(), size);
}

bool Running(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

void Release_Offer() {
    if (iOfferedLock > 0) UnlockFile(iOfferedLock);
    iOfferedLock = 0;
    sOfferedPath.clear();
    Tell_Recovery_Offer("", "");
}

// Parses "recovery-<key>.qob", its lock "recovery-<key>.qob.lock" and its temporary files
// "recovery-<key>.qob.XXXXXX": the recovery file's name, or "" when name is none of them.
std::string Recovery_Name_Of(const std::string& name) {
    if (Is_Recovery_File_Name(name)) return name;
    const size_t at = name.rfind(std::string(SUFFIX) + ".");
    if (at == std::string::npos) return {};
    const std::string base = name.substr(0, at + std::strlen(SUFFIX));
    const std::string tail = name.substr(base.size() + 1);
    if (!Is_Recovery_File_Name(base) || (tail.size() != 6 && "." + tail != LOCK_SUFFIX)) return {};
    return base;
}

// Looks at the state folder: stray temporary files and locks of editors no longer running go, the
// newest five whole recovery files stay (older ones go), the newest readable one is offered, those
// that cannot be read are named, and backups of killed saves that a newer recovery file of their
// writer supersedes go. Nothing else is touched.
void Scan_Folder() {
    std::vector<Recovery_Candidate> found;
    std::vector<std::string> strays, locks, backups;
    std::error_code ec;
    const std::string own = Path_File_Name(sOwnPath);
    for (fs::directory_iterator it(sFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (BackupFileWriter(name) > 0 && it->is_regular_file(ec)) {
            backups.push_back(name);
            continue;
        }
        const std::string base = Recovery_Name_Of(name);
        if (base.empty() || base == own || !it->is_regular_file(ec)) continue;
        if (name == base)
            found.push_back({name, 0, 0});
        else if (name == base + LOCK_SUFFIX)
            locks.push_back(base);
        else
            strays.push_back(name);
    }
    // A temporary file whose writer holds no lock any more is what a kill in mid-write left; a lock
    // without a file, what a kill before any change left. Taking such a lock and letting it go
    // removes it.
    for (const std::string& stray : strays) {
        const std::string lockPath = sFolder + "/" + Recovery_Name_Of(stray) + LOCK_SUFFIX;
        const int lock = TryLockFile(lockPath.c_str());
        if (lock < 0) continue;
        fs::remove(sFolder + "/" + stray, ec);
        UnlockFile(lock);
    }
    for (const std::string& base : locks) {
        if (fs::exists(sFolder + "/" + base, ec)) continue;
        const int lock = TryLockFile((sFolder + "/" + base + LOCK_SUFFIX).c_str());
        if (lock > 0) UnlockFile(lock);
    }
    // A file whose lock a running editor holds is that editor's; the others are left by editors
    // that ended, and are locked here while they are looked at.
    struct Looked {
        Recovery_Candidate file;
        Recovery_Content content;
    };
    std::vector<Recovery_Candidate> orphans;
    std::vector<Looked> looked;
    std::vector<std::string> unreadable;
    std::vector<unsigned char> bytes;
    for (Recovery_Candidate& c : found) {
        c.lock = TryLockFile((sFolder + "/" + c.name + LOCK_SUFFIX).c_str());
        if (c.lock <= 0) continue;
        const fs::path path = fs::path(sFolder) / c.name;
        const Recovery_Content content = Judge_File(path, bytes);
        // Files without a trailer (cut short, or written before it) have only the file's time.
        c.contentNs = content.contentNs != 0 ? content.contentNs : Modified_Ns(path);
        if (content.state == Recovery_State::Unreadable) {
            unreadable.push_back(path.string());
            UnlockFile(c.lock);
            continue;
        }
        orphans.push_back(c);
        looked.push_back({c, content});
    }
    Recovery_Newest_First(orphans);
    std::sort(unreadable.begin(), unreadable.end());
    int kept = 0;
    std::string offer, button; // what the Welcome panel says of the file offered, and its button
    for (Recovery_Candidate& c : orphans) {
        const fs::path path = fs::path(sFolder) / c.name;
        const auto at = std::find_if(looked.begin(), looked.end(),
                                     [&](const Looked& l) { return l.file.name == c.name; });
        const Recovery_Content& content = at->content;
        // Only whole files are pruned: a damaged one is never removed without the user.
        const bool whole = content.state == Recovery_State::Whole;
        if (whole && kept++ >= RECOVERY_KEEP) {
            fs::remove(path, ec);
            UnlockFile(c.lock);
        } else if (sOfferedPath.empty()) {
            sOfferedPath = path.string();
            iOfferedLock = c.lock;
            bOfferedWhole = whole;
            const std::time_t when = static_cast<std::time_t>(c.contentNs / 1000000000LL);
            offer = Recovery_Offer_Text(when, content.framesInUse);
            button = Recovery_Button_Text(content);
        } else {
            UnlockFile(c.lock);
        }
    }
    Tell_Recovery_Offer(offer, button);
    Tell_Unreadable_Recovery(Recovery_Unreadable_Text(unreadable));
    // A backup is the old content of a file that a save was writing in place. Once its writer has
    // ended and a recovery file of that writer holds a later state, the work it was saving is kept
    // there, and the copy is left over from a save that was killed.
    for (const std::string& backup : backups) {
        const long writer = BackupFileWriter(backup);
        if (Running(writer)) continue;
        long long newest = 0;
        for (const Looked& l : looked)
            if (Recovery_Writer(l.file.name) == writer) newest = std::max(newest, l.file.contentNs);
        const fs::path path = fs::path(sFolder) / backup;
        if (newest > 0 && Modified_Ns(path) < newest) fs::remove(path, ec);
    }
}

// Takes this editor's lock (and at the first time looks at the folder); says why when it cannot.
bool Try_Activate() {
    lRetryAt = Now_Ms() + RECOVERY_POLL_MS;
    std::string why;
    if (sFolder.empty()) {
        Keep_Trouble("no home folder");
        return false;
    }
    if (!MakeUserStateFolder(&why)) {
        const size_t colon = why.rfind(": ");
        Keep_Trouble(colon == std::string::npos ? why : why.substr(colon + 2));
        return false;
    }
    const long pid = static_cast<long>(::getpid());
    sOwnPath = sFolder + "/" + Recovery_File_Name(pid);
    const int lock = TryLockFile((sOwnPath + LOCK_SUFFIX).c_str());
    if (lock < 0) {
        const std::string held = Path_File_Name(sOwnPath) + LOCK_SUFFIX + " is held by another running program";
        Keep_Trouble(lock == -1 ? held : GetFileErrorText());
        return false;
    }
    iOwnLock = lock;
    // A file under this name was left by an earlier editor that had the same process id: it is kept,
    // under a name of its own.
    std::error_code ec;
    if (fs::exists(sOwnPath, ec))
        if (const std::string aside = Free_Aside_Path(pid); !aside.empty()) fs::rename(sOwnPath, aside, ec);
    dRecovery = {};
    lSeenAt = -1;
    bActive = true;
    Kept();
    if (!bScanned) {
        bScanned = true;
        Scan_Folder();
    }
    return true;
}

} // namespace

// ---- Pure functions ------------------------------------------------------------------------------

std::string Window_Title(const std::string& name, bool unsaved) {
    return name + (unsaved ? "*" : "") + " \u2013 QOBrista";
}

std::string Path_File_Name(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Recovery_File_Name(long pid) { return PREFIX + std::to_string(pid) + SUFFIX; }

bool Is_Recovery_File_Name(const std::string& name) {
    const size_t prefix = std::strlen(PREFIX), suffix = std::strlen(SUFFIX);
    if (name.size() <= prefix + suffix || name.compare(0, prefix, PREFIX) != 0 ||
        name.compare(name.size() - suffix, suffix, SUFFIX) != 0)
        return false;
    const std::string key = name.substr(prefix, name.size() - prefix - suffix);
    bool digit = false, dash = false;
    for (char c : key) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '-' && digit && !dash) {
            dash = true;
            digit = false;
        } else {
            return false;
        }
    }
    return digit;
}

bool Recovery_Step(long long& seenAt, bool differs, long long now) {
    if (!differs) {
        seenAt = -1;
        return false;
    }
    if (seenAt < 0) seenAt = now;
    if (now - seenAt < RECOVERY_HOLD_MS) return false;
    seenAt = -1;
    return true;
}

int Image_Frames_In_Use(const unsigned char* image, long length) {
    if (!image || length < 11) return -1;
    const int version = Project_Version(image);
    const int m = image[PROJECT_MAGIC_BYTES];
    if (version == 0 || m > PROJECT_MAX_MODULE || length != Project_File_Length(version, m)) return -1;
    const int n = Project_Frames(version);
    const long record = 24L * (m + 1);
    const unsigned char* records = image + Project_Header_Length(version);
    const unsigned char* transitions = records + record * n;
    for (int f = 0; f < n; ++f)
        if ((transitions[f] & HOLD_MASK) == END_MARKER) return f;
    int used = 0;
    for (int f = 0; f < n; ++f) {
        const unsigned char* bytes = records + record * f;
        if (std::any_of(bytes, bytes + record, [](unsigned char b) { return b != 0; })) used = f + 1;
    }
    return used;
}

void Recovery_Newest_First(std::vector<Recovery_Candidate>& candidates) {
    std::sort(candidates.begin(), candidates.end(), [](const Recovery_Candidate& a, const Recovery_Candidate& b) {
        return a.contentNs != b.contentNs ? a.contentNs > b.contentNs : a.name < b.name;
    });
}

void Recovery_Trailer(unsigned char* out, long long contentNs) {
    std::memcpy(out, RECOVERY_TRAILER_MAGIC, PROJECT_MAGIC_BYTES);
    const auto time = static_cast<unsigned long long>(contentNs);
    for (int i = 0; i < 8; ++i) out[PROJECT_MAGIC_BYTES + i] = static_cast<unsigned char>(time >> (8 * i));
}

Recovery_Content Recovery_Judge(const unsigned char* bytes, long size) {
    Recovery_Content c;
    if (!bytes || size < PROJECT_MAGIC_BYTES + 1) return c;
    const int version = Project_Header_Version(bytes, size);
    if (version == 0) return c;
    const int m = bytes[PROJECT_MAGIC_BYTES];
    const long length = Project_File_Length(version, m);
    const long header = Project_Header_Length(version);
    const int n = Project_Frames(version);
    const long record = 24L * (m + 1);
    c.version = version;
    c.frames = n;
    if (size >= length) {
        c.state = Recovery_State::Whole;
        c.imageLength = length;
        c.readableFrames = n;
        c.framesInUse = Image_Frames_In_Use(bytes, length);
        const unsigned char* trailer = bytes + length;
        if (size == length + TRAILER && std::memcmp(trailer, RECOVERY_TRAILER_MAGIC, PROJECT_MAGIC_BYTES) == 0) {
            unsigned long long time = 0;
            for (int i = 7; i >= 0; --i) time = (time << 8) | trailer[PROJECT_MAGIC_BYTES + i];
            c.contentNs = static_cast<long long>(time);
        }
        return c;
    }
    // Cut short: the frame records come first, so the frames whose record is whole can be read; the
    // transition bytes and palette numbers after them are lost.
    c.imageLength = size;
    c.readableFrames = size > header ? static_cast<int>(std::min<long>((size - header) / record, n)) : 0;
    if (c.readableFrames == 0) return {};
    c.state = Recovery_State::Damaged;
    for (int f = 0; f < c.readableFrames; ++f) {
        const unsigned char* frame = bytes + header + record * f;
        if (std::any_of(frame, frame + record, [](unsigned char b) { return b != 0; })) c.framesInUse = f + 1;
    }
    return c;
}

std::string Recovery_Button_Text(const Recovery_Content& content) {
    std::string text = Words::tr("Recover unsaved animation");
    if (content.state == Recovery_State::Damaged)
        text += Words::arg(Words::tr(" (damaged: %1 of %2 frames readable)"),
                           {std::to_string(content.readableFrames), std::to_string(content.frames)});
    return text;
}

std::string Recovery_Unreadable_Text(const std::vector<std::string>& paths) {
    if (paths.empty()) return {};
    std::string text = paths.size() == 1
                           ? Words::tr("A recovery file that cannot be read is kept for you to keep or delete: ")
                           : Words::tr("Recovery files that cannot be read are kept for you to keep or delete: ");
    for (size_t i = 0; i < paths.size(); ++i) text += (i > 0 ? ", " : "") + paths[i];
    return text;
}

std::string Keeping_Trouble_Line(const std::string& reason, const std::string& folder,
                                 const std::string& home) {
    std::string shown = folder;
    std::string base = home;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (!base.empty() && base != "/" && shown.compare(0, base.size(), base) == 0 &&
        (shown.size() == base.size() || shown[base.size()] == '/'))
        shown = "~" + shown.substr(base.size());
    return Words::arg(Words::tr("Unsaved work is not being kept: %1"), {reason}) + (shown.empty() ? "" : " (" + shown + ")");
}

long Recovery_Writer(const std::string& name) {
    if (!Is_Recovery_File_Name(name)) return 0;
    const size_t from = std::strlen(PREFIX);
    return std::atol(name.substr(from).c_str());
}

std::string Recovery_Offer_Text(std::time_t modified, int frames) {
    std::tm local {};
    localtime_r(&modified, &local);
    char when[32] = {};
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    return frames == 1 ? Words::arg(Words::tr("Unsaved animation from %1, 1 frame"), {when})
                       : Words::arg(Words::tr("Unsaved animation from %1, %2 frames"), {when, std::to_string(frames)});
}

// ---- What is open --------------------------------------------------------------------------------

void Document_Untitled() {
    eOrigin = Origin::Untitled;
    sFileName.clear();
    sFilePath.clear();
    dOpen = Current();
    bReady = true;
    bUnsaved = false;
    Remove_Own_File();
    Show_Title();
}

void Document_File(const char* path, bool matchesFile) {
    // What a save would write now is what is open: only its digest is taken, and no comparison is
    // needed (a file taken only in part is unsaved).
    Document_File(path, matchesFile ? Current() : Image_Digest{});
}

void Document_File(const char* path, const Image_Digest& open) {
    ++ulReplaced;
    eOrigin = Origin::File;
    sFileName = Path_File_Name(path ? path : "");
    sFilePath = Absolute_Path(path ? path : "");
    dOpen = open;
    bReady = true;
    bUnsaved = dOpen.length < 0;
    if (!bUnsaved) Remove_Own_File();
    Show_Title();
}

void Document_Recovered() {
    eOrigin = Origin::Recovered;
    sFileName.clear();
    sFilePath.clear();
    dOpen = {};
    bReady = true;
    bUnsaved = true;
    Show_Title();
}

std::string Document_Name() {
    switch (eOrigin) {
    case Origin::File: return sFileName;
    case Origin::Recovered: return "Recovered";
    default: return "Untitled";
    }
}

bool Document_Unsaved() { return bUnsaved; }

std::string Document_Path() { return eOrigin == Origin::File ? sFilePath : std::string(); }

unsigned long Document_Serial() { return ulReplaced; }

std::string Absolute_Path(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    // The bytes as they are: a name need not be UTF-8.
    std::string folder(4096, '\0');
    if (!::getcwd(folder.data(), folder.size())) return path;
    folder.resize(std::strlen(folder.c_str()));
    std::string rest = path;
    while (rest.rfind("./", 0) == 0) rest.erase(0, 2);
    return (folder == "/" ? std::string() : folder) + "/" + rest;
}

void Show_Title() { Tell_Open_Document(Document_Name(), bUnsaved); }

void Unsaved_Check() {
    if (!bReady) return;
    const Image_Digest current = Current();
    const bool unsaved = Unsaved(current);
    if (unsaved != bUnsaved) {
        bUnsaved = unsaved;
        Show_Title();
    }
    if (!bStarted) return;
    if (!bActive && (Now_Ms() < lRetryAt || !Try_Activate())) return;
    if (!unsaved) {
        Remove_Own_File();
        Kept(); // nothing unsaved is nothing lost
        return;
    }
    if (Recovery_Step(lSeenAt, !Same_Image(dRecovery, current), Now_Ms()) && !Write_Own())
        lSeenAt = Now_Ms(); // tried again once the hold has passed
}

// ---- The recovery file ---------------------------------------------------------------------------

void Recovery_Start() {
    if (bStarted) return;
    bStarted = true;
    bScanned = false;
    sFolder = UserStateFolder();
    iTimer = NewIntervalTimer(RECOVERY_POLL_MS, Unsaved_Check);
    Try_Activate();
    Unsaved_Check();
}

bool Recovery_Started() { return bStarted; }

std::string Recovery_Trouble() { return sTrouble; }

void Recovery_Stop() {
    if (!bStarted) return;
    if (iTimer > 0) DiscardIntervalTimer(iTimer);
    iTimer = 0;
    bStarted = false;
    sTrouble.clear();
    if (!bActive) return;
    const Image_Digest current = Current();
    if (!Unsaved(current))
        Remove_Own_File();
    else if (!Same_Image(dRecovery, current))
        Write_Own();
    if (iOfferedLock > 0) UnlockFile(iOfferedLock);
    iOfferedLock = 0;
    sOfferedPath.clear();
    UnlockFile(iOwnLock);
    iOwnLock = 0;
    bActive = false;
}

int Load_Keeping_Unsaved(const char* path) {
    // Taken before the load: while it shows a message, the timer may already write what it read.
    // Its time is when it was taken, before the load: while a message of the load is shown, the
    // timer may write the editor's own file with what the load brought, which is the later state
    // although this file is written after it.
    std::vector<unsigned char> work;
    long long takenNs = 0;
    if (bActive && bReady && Unsaved(Current())) {
        const long length = Pack();
        takenNs = Real_Ns();
        if (length > 0) work.assign(ucCurrentImage, ucCurrentImage + length + TRAILER);
    }
    const unsigned long replacedBefore = ulReplaced;
    const int result = Load_Path(path);
    if (!work.empty() && ulReplaced != replacedBefore) {
        const std::string aside = Free_Aside_Path(static_cast<long>(::getpid()));
        if (aside.empty() ||
            !Write_Image(aside, work.data(), static_cast<long>(work.size()) - TRAILER, takenNs))
            Keep_Trouble(aside.empty() ? "no free name for the animation that Open replaced"
                                       : GetFileErrorText());
    }
    return result;
}

bool Recovery_Offer_Readable() {
    return !sOfferedPath.empty() && static_cast<bool>(std::ifstream(sOfferedPath, std::ios::binary));
}

void Recovery_Drop_Offer() { Release_Offer(); }

void Recovery_Take_Offer() {
    if (sOfferedPath.empty()) return;
    const std::string path = sOfferedPath;
    // A damaged file is offered as such: that it is cut short needs no message of its own.
    const bool damaged = !bOfferedWhole;
    const bool whole = Load_Path(path.c_str(), damaged) == 1;
    Document_Recovered();
    // The recovered animation is kept in this editor's own file before the old one goes; a whole
    // file that did not load whole (changed since it was looked at) stays for another try. What a
    // damaged one held that can be read is in the editor's file now.
    if ((whole || damaged) && Write_Own()) {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    Release_Offer();
}

bool Recovery_Write() { return Write_Own(); }

std::string Recovery_Path() { return bActive ? sOwnPath : std::string(); }

std::string Recovery_Offered() { return sOfferedPath; }
