// A recording of the writes, length changes and syncs the engine makes to
// the files of one folder, and what a power loss after any of them leaves:
// each file as far as it was synced, and the folder's names as far as the
// folder was synced.
#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "dbase/file/EngineFile.h"
#include "platform/Files.h"

namespace vx::test {

class PowerLossRecorder : public FileSystemCalls {
public:
    enum Kind { kWrite, kCut, kSync, kFolderSync, kNote };
    struct Op {
        Kind kind;
        std::string file; // the name in the folder; the note's text for kNote
        int64_t pos = 0;
        std::string data;
        std::set<std::string> names; // kFolderSync: the folder's files then
    };

    // Takes the folder's files as they are now as the state on the disk.
    explicit PowerLossRecorder(const std::string& dir) : dir_(Canonical(dir)) {
        initialNames_ = Names();
        for (const auto& name : initialNames_) ReadWholeFile(dir_ + "/" + name, initial_[name]);
    }

    ssize_t Pwrite(int fd, const void* buf, size_t len, off_t pos) override {
        ssize_t n = FileSystemCalls::Pwrite(fd, buf, len, pos);
        std::string name;
        if (n > 0 && Ours(fd, &name)) ops_.push_back({kWrite, name, pos, std::string(static_cast<const char*>(buf), size_t(n)), {}});
        return n;
    }
    int Truncate(int fd, off_t len) override {
        int rc = FileSystemCalls::Truncate(fd, len);
        std::string name;
        if (rc == 0 && Ours(fd, &name)) ops_.push_back({kCut, name, len, {}, {}});
        return rc;
    }
    int Sync(int fd) override {
        int rc = FileSystemCalls::Sync(fd);
        struct stat st;
        std::string name;
        if (rc != 0) return rc;
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            if (Link(fd) == dir_) ops_.push_back({kFolderSync, {}, 0, {}, Names()});
        } else if (Ours(fd, &name)) {
            ops_.push_back({kSync, name, 0, {}, {}});
        }
        return rc;
    }
    // A mark in the recording: what the test was told up to here.
    void Note(const std::string& text) { ops_.push_back({kNote, text, 0, {}, {}}); }

    const std::vector<Op>& ops() const { return ops_; }
    // The recording's positions just after each sync of a file or the folder.
    std::vector<size_t> SyncPoints() const {
        std::vector<size_t> points;
        for (size_t i = 0; i < ops_.size(); ++i)
            if (ops_[i].kind == kSync || ops_[i].kind == kFolderSync) points.push_back(i + 1);
        return points;
    }
    // The notes made before position `done`.
    std::vector<std::string> NotesBefore(size_t done) const {
        std::vector<std::string> notes;
        for (size_t i = 0; i < done && i < ops_.size(); ++i)
            if (ops_[i].kind == kNote) notes.push_back(ops_[i].file);
        return notes;
    }

    // The folder's files after a power loss once the first `done` steps ran.
    std::map<std::string, std::string> StateAfter(size_t done) const {
        std::set<std::string> names = initialNames_;
        std::map<std::string, size_t> lastSync;
        for (size_t i = 0; i < done && i < ops_.size(); ++i) {
            if (ops_[i].kind == kFolderSync) names = ops_[i].names;
            if (ops_[i].kind == kSync) lastSync[ops_[i].file] = i + 1;
        }
        std::map<std::string, std::string> files;
        for (const auto& name : names) {
            auto in = initial_.find(name);
            std::string data = in != initial_.end() ? in->second : std::string();
            auto synced = lastSync.find(name);
            const size_t upTo = synced != lastSync.end() ? synced->second : 0;
            for (size_t i = 0; i < upTo; ++i) {
                const Op& op = ops_[i];
                if (op.file != name) continue;
                if (op.kind == kWrite) {
                    if (data.size() < size_t(op.pos) + op.data.size()) data.resize(size_t(op.pos) + op.data.size(), '\0');
                    data.replace(size_t(op.pos), op.data.size(), op.data);
                } else if (op.kind == kCut) {
                    data.resize(size_t(op.pos), '\0');
                }
            }
            files[name] = data;
        }
        return files;
    }

    // Puts a state into the folder: its files as given, every other file
    // the recording knows of removed.
    void Lay(const std::map<std::string, std::string>& files) const {
        std::set<std::string> known = initialNames_;
        for (const auto& op : ops_)
            if (op.kind == kWrite || op.kind == kCut || op.kind == kSync) known.insert(op.file);
        for (const auto& name : known)
            if (!files.count(name)) RemoveFile(dir_ + "/" + name);
        for (const auto& [name, data] : files) {
            FILE* f = std::fopen((dir_ + "/" + name).c_str(), "wb");
            if (!f) continue;
            std::fwrite(data.data(), 1, data.size(), f);
            std::fclose(f);
        }
    }

private:
    static std::string Canonical(const std::string& dir) {
        std::error_code ec;
        auto p = std::filesystem::canonical(dir, ec);
        return ec ? dir : p.string();
    }
    static std::string Link(int fd) {
        char link[4096];
        ssize_t len = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
        std::string name(link, size_t(std::max<ssize_t>(len, 0)));
        const std::string deleted = " (deleted)";
        if (name.size() > deleted.size() && name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0)
            name.erase(name.size() - deleted.size());
        return name;
    }
    bool Ours(int fd, std::string* name) const {
        std::string path = Link(fd);
        if (path.size() <= dir_.size() + 1 || path.compare(0, dir_.size() + 1, dir_ + "/") != 0) return false;
        *name = path.substr(dir_.size() + 1);
        return name->find('/') == std::string::npos;
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir_, ec))
            if (e.is_regular_file()) names.insert(e.path().filename().string());
        return names;
    }

    std::string dir_;
    std::set<std::string> initialNames_;
    std::map<std::string, std::string> initial_;
    std::vector<Op> ops_;
};

} // namespace vx::test
