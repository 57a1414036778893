// Unsaved work: what is open (the name in the Main panel's title, and whether memory holds what its
// file holds), and the recovery file that keeps the animation of a running editor in the user's
// state folder until it is saved, so that a quit, a crash or a kill loses at most a second of work.
#pragma once

#include "project/image_digest.h"

#include <ctime>
#include <string>
#include <vector>

// ---- Pure functions ------------------------------------------------------------------------------
constexpr int RECOVERY_KEEP = 5;      // recovery files of editors no longer running that are kept
constexpr int RECOVERY_POLL_MS = 200; // the animation is compared with the recovery file this often
constexpr int RECOVERY_HOLD_MS = 300; // and written once a difference has been seen this long, so
                                      // that no change waits longer than 200 + 300 ms (plus a write)

// "anim.qob – QOBrista", with "*" after the name while there are unsaved changes.
std::string Window_Title(const std::string& name, bool unsaved);
// The name of the file a path names (what follows its last '/').
std::string Path_File_Name(const std::string& path);
// "recovery-<pid>.qob".
std::string Recovery_File_Name(long pid);
// Whether name is a recovery file's: "recovery-" digits, optionally "-" and digits, ".qob".
bool Is_Recovery_File_Name(const std::string& name);

// One comparison of the animation with the recovery file at time now (ms). seenAt is when the
// difference now pending was first seen (-1: none); it is kept between calls. True: write now.
bool Recovery_Step(long long& seenAt, bool differs, long long now);

// Frames of a project file image in use, as the exports count them: those before the end marker, or
// without one up to the last frame with a lit pixel. -1 when the image is no whole project file.
int Image_Frames_In_Use(const unsigned char* image, long length);

// A recovery file is the project file image a save would write, followed by a trailer that gives
// the content's time: when the editor took the animation as it holds it (nanoseconds since the
// epoch), which orders recovery files by the state they keep, whenever and under whatever name
// they were written. "QOBristaRT", then the time as a signed 64-bit little-endian number. The file's
// modification time is set to the same time, for a file whose trailer is lost.
constexpr int RECOVERY_TRAILER_BYTES = 18;
constexpr const char* RECOVERY_TRAILER_MAGIC = "QOBristaRT";
void Recovery_Trailer(unsigned char* out, long long contentNs);

// What a recovery file's bytes hold.
enum class Recovery_State {
    Whole,      // the whole project image
    Damaged,    // a project image cut short: some whole frames and not all
    Unreadable, // no frame can be read (no magic, a module byte above 7, or nothing after the header)
};
struct Recovery_Content {
    Recovery_State state = Recovery_State::Unreadable;
    int version = 0;
    long imageLength = 0;   // bytes of the project image the file holds (whole: the layout's length)
    int readableFrames = 0; // frames whose whole record the file holds
    int frames = 0;         // frames of the layout
    int framesInUse = 0;    // as Image_Frames_In_Use counts, over the frames that can be read
    long long contentNs = 0; // from the trailer; 0 when the file has none
};
Recovery_Content Recovery_Judge(const unsigned char* bytes, long size);
// "Recover unsaved animation", or for a damaged file "Recover unsaved animation (damaged: 1249 of
// 2621 frames readable)".
std::string Recovery_Button_Text(const Recovery_Content& content);
// The Welcome panel's line naming recovery files that cannot be read at all, for the user to keep or
// delete; "" for none.
std::string Recovery_Unreadable_Text(const std::vector<std::string>& paths);
// "Unsaved work is not being kept: <reason> (<folder>)", the folder with ~ for the home folder.
std::string Keeping_Trouble_Line(const std::string& reason, const std::string& folder,
                                 const std::string& home);
// The process id in a recovery file's name ("recovery-<pid>.qob", "recovery-<pid>-<n>.qob"); 0 for
// other names.
long Recovery_Writer(const std::string& name);

struct Recovery_Candidate {
    std::string name;         // file name in the state folder
    long long contentNs = 0;  // the content's time (the trailer's, else the file's modification time)
    int lock = 0;             // lock handle held while it is looked at
};
// Newest content first; equal times by name, so the order never depends on the folder's listing.
void Recovery_Newest_First(std::vector<Recovery_Candidate>& candidates);
// "Unsaved animation from 2024-05-03 14:22:05, 12 frames" (local time).
std::string Recovery_Offer_Text(std::time_t modified, int frames);

// ---- What is open --------------------------------------------------------------------------------
// Each of these tells what is open (Show_Title). After a New and at start-up: "Untitled", nothing
// unsaved, and the recovery file goes.
void Document_Untitled();
// After a Load or a Save of path: its file name. matchesFile: memory holds exactly what a save of it
// would hold (false after a file read in part: unsaved until saved). A save removes the recovery file.
void Document_File(const char* path, bool matchesFile);
// The same with the digest of what memory holds already taken (Image_Digest{}: a file read in part).
void Document_File(const char* path, const Image_Digest& open);
// After a recovery: "Recovered", unsaved until saved.
void Document_Recovered();
// Tells the open-document hook (wiring/hooks.h) what is open and whether it has unsaved changes;
// the shell shows them in the Main panel's title.
void Show_Title();
// Whether memory holds anything a save would store differently from what is open.
bool Document_Unsaved();
// The name in the title ("Untitled", "Recovered" or the file's name).
std::string Document_Name();
// The whole path of the file that is open (loaded or last saved), made absolute; "" while the
// animation is untitled or recovered.
std::string Document_Path();
// Goes up by one whenever a load or a save names what is open, so that a caller can tell whether
// the call it made did.
unsigned long Document_Serial();
// path with the working folder before it when it is relative (bytes as they are).
std::string Absolute_Path(const std::string& path);

// Compares the animation with what is open and with the recovery file, updates the title's mark and
// writes the recovery file when it is due. Runs after every user event and on the recovery timer.
void Unsaved_Check();

// ---- The recovery file (the editor only; the command-line tool never starts it) ----------------------
// Takes this editor's lock in the state folder, starts the recovery timer, keeps the newest five
// whole recovery files of editors no longer running (removing older ones), removes the backups of
// killed saves that a newer recovery file of their writer supersedes, offers the newest readable
// file and names those that cannot be read (the recovery-offer and unreadable-recovery hooks, which
// the shell shows on the Welcome panel). Whenever the state folder cannot
// be made, the lock cannot be taken or a write fails, the line of Keeping_Trouble_Line goes to the
// keeping hook (wiring/hooks.h) and standard error; the lock is tried again on the timer, and the
// hook hears "" once the work is kept again.
void Recovery_Start();
// Whether Recovery_Start has run (and Recovery_Stop not since), whether or not it could take its lock.
bool Recovery_Started();
// What the keeping hook was last told ("" while the work is kept or recovery is not started).
std::string Recovery_Trouble();
// At quit (and on a signal that ends the editor): writes what is not yet in the recovery file (or
// removes it when nothing is unsaved) and releases every lock. Quick, and asks nothing.
void Recovery_Stop();
// Writes this editor's recovery file now with what a save would write. False when recovery is not
// started or the write failed.
bool Recovery_Write();
// Load_Path for Open (the menu, a dropped file, a file named at start), which replaces the
// animation without asking: unsaved work that the load replaces is kept in a recovery file of its
// own, "recovery-<pid>-<n>.qob", which the next start offers like that of an editor that ended.
// Returns what Load_Path returns.
int Load_Keeping_Unsaved(const char* path);
// The file offered for recovery, for the Welcome panel's "Recover unsaved animation" (the shell asks
// the user first). Whether it can still be opened (false when none is offered):
bool Recovery_Offer_Readable();
// Stops offering it: its lock is released and the recovery-offer hook hears that nothing is offered.
void Recovery_Drop_Offer();
// Loads it, marks it unsaved with no file name ("Recovered"), keeps it in this editor's own recovery
// file (removing the offered one once that is written) and stops offering it.
void Recovery_Take_Offer();
// This editor's recovery file ("" while recovery is not started), and the one offered ("" for none).
std::string Recovery_Path();
std::string Recovery_Offered();
