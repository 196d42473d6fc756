// File system calls under the engine that refuse every write to the files
// whose path contains a given text, as a full disk would, while the object
// lives; a hook may instead run just before such a write.
#pragma once

#include "dbase/file/EngineFile.h"

#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

namespace vx::test {

class FailingWrites : public FileSystemCalls {
public:
    explicit FailingWrites(std::string part) : part_(std::move(part)) { setFileSystemCalls(this); }
    ~FailingWrites() override { setFileSystemCalls(nullptr); }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;

    // Runs before each write to the files instead of refusing it.
    std::function<void()> beforeWrite;
    // Writes refused (or seen by the hook) so far.
    int writes = 0;

    ssize_t Pwrite(int fd, const void* buf, size_t len, off_t pos) override {
        if (Names(fd)) {
            ++writes;
            if (!beforeWrite) {
                errno = ENOSPC;
                return -1;
            }
            beforeWrite();
        }
        return FileSystemCalls::Pwrite(fd, buf, len, pos);
    }

private:
    bool Names(int fd) const {
        char link[4096];
        const ssize_t n =
            ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
        return n > 0 && std::string(link, size_t(n)).find(part_) != std::string::npos;
    }

    std::string part_;
};

} // namespace vx::test
