/*
 * Loads shared libraries through dlopen and dlsym, and starts child processes through posix_spawn,
 * running every path and argument through ToFsName first. SharedLibrary holds one handle plus the
 * text of the last failure. StartProgram, RunProgram and ProgramOutput all go through the local
 * Spawn: StartProgram returns while the child still runs, and RunToEnd waits for it to end. The
 * rest reads the process's own arguments from /proc and searches PATH for a program.
 */
#include "platform/System.h"

#include "platform/CodePage.h"

#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vx {

// Closing first means reopening never keeps the earlier handle. RTLD_NOW resolves every symbol at
// load time, so an unresolved one makes Open fail instead of failing at a later call.
bool SharedLibrary::Open(const std::string& path) {
    Close();
    handle_ = ::dlopen(ToFsName(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* e = ::dlerror();
        // dlerror can return null, so a fixed text keeps LastError non-empty after any failure.
        error_ = e ? e : "dlopen";
        return false;
    }
    error_.clear();
    return true;
}

void SharedLibrary::Close() {
    if (handle_) ::dlclose(handle_);
    handle_ = nullptr;
}

void* SharedLibrary::Symbol(const char* name) const {
    if (!handle_) return nullptr;
    return ::dlsym(handle_, name);
}

namespace {

// Returns posix_spawn's error number, 0 on success. argv[0] is the converted program path. The
// path is not searched on PATH, because this is posix_spawn and not posix_spawnp. An outputFd of
// -1 leaves the child's standard output as this process's.
int Spawn(const std::string& program, const std::string* workDir, const std::vector<std::string>& args,
          pid_t* pidOut, int outputFd = -1) {
    std::string prog = ToFsName(program);
    std::vector<std::string> argv{prog};
    for (const auto& a : args) argv.push_back(ToFsName(a));
    std::vector<char*> ptrs;
    // Each pointer points into argv, which is no longer resized after this loop and lives until
    // posix_spawn has run.
    for (auto& a : argv) ptrs.push_back(a.data());
    ptrs.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    std::string dir;
    // An empty workDir, or none, leaves the child in this process's current directory.
    if (workDir && !workDir->empty()) {
        dir = ToFsName(*workDir);
        posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    }
    if (outputFd >= 0) posix_spawn_file_actions_adddup2(&fa, outputFd, STDOUT_FILENO);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, prog.c_str(), &fa, nullptr, ptrs.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc == 0 && pidOut) *pidOut = pid;
    return rc;
}

} // namespace

int StartProgram(const std::string& program, const std::string& workDir, const std::string& argument) {
    pid_t pid = 0;
    // The whole argument is one argv entry, so spaces and quotes in it reach the child unsplit.
    int rc = Spawn(program, &workDir, {argument}, &pid);
    if (rc != 0) return rc;
    // posix_spawn reports a failed exec only as exit status 127 of the child;
    // a child that is gone at once with 127 did not start.
    int status = 0;
    // Polls for at most 20 × 5 ms, about 100 ms. A program that itself exits at once with 127 is
    // reported the same way as one that failed to start.
    for (int i = 0; i < 20; ++i) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return ENOEXEC;
            return 0;
        }
        // When waitpid fails, the child's state is unknown and the start counts as a success.
        if (r < 0) return 0;
        ::usleep(5000);
    }
    // Nobody waits for the program; a thread collects its end so that it
    // leaves no zombie behind while this process runs on.
    std::thread([pid] {
        int ended = 0;
        while (::waitpid(pid, &ended, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

namespace {

// Runs the program, found on PATH when it names no folder, to its end; its
// standard output goes into *output when one is given.
int RunToEnd(const std::string& program, const std::vector<std::string>& args, std::string* output) {
    // A name containing a slash is used as given. Only a bare name is searched on PATH, because
    // Spawn does not search.
    std::string path = program.find('/') == std::string::npos ? FindProgramOnPath(program) : program;
    if (path.empty()) return -1;
    int fds[2] = {-1, -1};
    // O_CLOEXEC keeps both ends out of the child. Only the dup2 copy on its standard output stays
    // open there.
    if (output && ::pipe2(fds, O_CLOEXEC) != 0) return -1;
    pid_t pid = 0;
    const int rc = Spawn(path, nullptr, args, &pid, fds[1]);
    // The parent's write end must be closed, or read would never see end of file after the child
    // closes its output.
    if (output) ::close(fds[1]);
    if (rc != 0) {
        if (output) ::close(fds[0]);
        return -1;
    }
    if (output) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n > 0) output->append(buffer, size_t(n));
            else if (n == 0 || errno != EINTR) break;
        }
        ::close(fds[0]);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A child killed by a signal gives -1, the same value as a failure to start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int RunProgram(const std::string& program, const std::vector<std::string>& args) {
    return RunToEnd(program, args, nullptr);
}

int ProgramOutput(const std::string& program, const std::vector<std::string>& args, std::string& output) {
    output.clear();
    return RunToEnd(program, args, &output);
}

std::vector<std::string> CommandLineArguments() {
    std::string all;
    // /proc/self/cmdline holds the arguments, each ending in a NUL byte. For example,
    // "prog\0a\0\0b\0" yields "a", "", "b". The trailing NUL ends the loop because start then
    // equals the size.
    if (!ReadWholeFile("/proc/self/cmdline", all)) return {};
    std::vector<std::string> args;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    // The first entry is the program's own name.
    if (!args.empty()) args.erase(args.begin());
    return args;
}

// Walks raw in order, keeping an argument when it is the next one in toolkit, or when it is not
// UTF-8. Example: raw {"--name","x",bad,"--sync","/p"} with toolkit {"--sync","/p"} gives
// {bad,"--sync","/p"}. Here "--name" and "x" are dropped, bad is kept, and the others match in
// turn.
std::vector<std::string> ArgumentsLeftByToolkit(const std::vector<std::string>& raw,
                                                const std::vector<std::string>& toolkit) {
    std::vector<std::string> args;
    size_t next = 0;
    for (const std::string& arg : raw) {
        if (next < toolkit.size() && toolkit[next] == arg) {
            args.push_back(arg);
            ++next;
        } else if (!IsWellFormedUtf8(arg)) {
            args.push_back(arg);
            // A toolkit that converted it after all left another form of it.
            const auto rest = raw.begin() + std::ptrdiff_t(&arg - raw.data()) + 1;
            // If toolkit's next entry does not occur among the later raw arguments, it is taken as
            // the toolkit's form of this argument and skipped.
            if (next < toolkit.size() && std::find(rest, raw.end(), toolkit[next]) == raw.end()) ++next;
        }
    }
    return args;
}

std::string FindProgramOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    // Without PATH, a fixed two-folder list is searched.
    std::string p = path ? path : "/usr/bin:/bin";
    size_t pos = 0;
    while (pos <= p.size()) {
        size_t end = p.find(':', pos);
        std::string dir = p.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? p.size() + 1 : end + 1;
        // An empty entry means the current folder. For example, "/usr/bin:" searches "/usr/bin"
        // and then ".", because pos reaches the size and yields one last empty entry.
        if (dir.empty()) dir = ".";
        std::string full = JoinPath(dir, name);
        // FileExists next to the X_OK check is meant to skip directories, which also pass access
        // with X_OK.
        if (::access(ToFsName(full).c_str(), X_OK) == 0 && FileExists(full)) return full;
    }
    return "";
}

} // namespace vx
