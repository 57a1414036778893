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

struct Recovery_Candidate {
    std::string name;          // file name in the state folder
    long long modifiedNs = 0;  // last write, nanoseconds since the epoch
    int lock = 0;              // lock handle held while it is looked at
};
// Newest first; equal times by name, so the order never depends on the folder's listing.
void Recovery_Newest_First(std::vector<Recovery_Candidate>& candidates);
// "Unsaved animation from 2024-05-03 14:22:05, 12 frames" (local time).
std::string Recovery_Offer_Text(std::time_t modified, int frames);

// ---- What is open --------------------------------------------------------------------------------
// Each of these sets the title. After a New and at start-up: "Untitled", nothing unsaved, and the
// recovery file goes.
void Document_Untitled();
// After a Load or a Save of path: its file name. matchesFile: memory holds exactly what a save of it
// would hold (false after a file read in part: unsaved until saved). A save removes the recovery file.
void Document_File(const char* path, bool matchesFile);
// The same with the digest of what memory holds already taken (Image_Digest{}: a file read in part).
void Document_File(const char* path, const Image_Digest& open);
// After a recovery: "Recovered", unsaved until saved.
void Document_Recovered();
// Shows what is open and whether it has unsaved changes in the Main panel's title.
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
// recovery files of editors no longer running (removing older ones) and offers the newest on the
// Welcome panel. Without a state folder or a lock it only says so on standard error.
void Recovery_Start();
// At quit: writes what is not yet in the recovery file (or removes it when nothing is unsaved) and
// releases every lock. Quick, and asks nothing.
void Recovery_Stop();
// Writes this editor's recovery file now with what a save would write. False when recovery is not
// started or the write failed.
bool Recovery_Write();
// Load_Path for Open (the menu, a dropped file, a file named at start), which replaces the
// animation without asking: unsaved work that the load replaces is kept in a recovery file of its
// own, "recovery-<pid>-<n>.qob", which the next start offers like that of an editor that ended.
// Returns what Load_Path returns.
int Load_Keeping_Unsaved(const char* path);
// The Welcome panel's "Recover unsaved animation": loads the offered file, marks it unsaved with no
// file name, and keeps it in this editor's own recovery file.
void Recover_Unsaved();
// This editor's recovery file ("" while recovery is not started), and the one offered ("" for none).
std::string Recovery_Path();
std::string Recovery_Offered();
