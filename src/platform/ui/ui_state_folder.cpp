// The user's state folder, where the program keeps files for the user that are neither settings
// nor documents: backups of files being overwritten, recovery files.
#include "platform/ui/ui.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Home() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

} // namespace

std::string UserStateFolder() {
    // A relative XDG_STATE_HOME is invalid and must be ignored (XDG base directory rules); Qt 6.4
    // has no location for it.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') {
        std::string folder = state;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return (folder == "/" ? "" : folder) + "/qobrista";
    }
    const std::string home = Home();
    if (home.empty()) return {};
    return home + (home.back() == '/' ? "" : "/") + ".local/state/qobrista";
}

bool MakeUserStateFolder(std::string* error) {
    const std::string folder = UserStateFolder();
    auto fail = [&](const std::string& what, int code) {
        if (error) *error = what + ": " + std::strerror(code);
        return false;
    };
    if (folder.empty()) return fail("no home folder", ENOENT);
    // Each missing level is made in turn; only the last one is the program's own, the others are
    // the usual ~/.local/state, made as the base directory rules ask (0700).
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return fail(part, errno);
    }
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) return fail(folder, errno);
    if (!S_ISDIR(st.st_mode)) return fail(folder, ENOTDIR);
    return true;
}
