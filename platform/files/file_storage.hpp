#pragma once
// Persistent data directory on a POSIX file system. A write goes into a spare file beside the
// target and returns; a thread of the storage's own flushes it, swaps it into place and flushes
// the folder, so a crash or a power loss leaves the old file or the new one, never a mix, and the
// newest write wins over those still waiting. Reads are capped in size. Two processes saving to
// one folder at the same moment are not kept apart.
#include <array>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/files/posix_calls.hpp"
#include "platform/storage.hpp"

namespace cruscotto {

class FileStorage final : public Storage {
public:
    // syncToDevice false skips both flushes and the thread (for a scratch directory): the spare
    // is swapped in before the write returns, still atomic against a crash of the process, no
    // longer against a power loss.
    explicit FileStorage(std::string directory, bool syncToDevice = true,
                         PosixCalls& calls = PosixCalls::system());
    // Finishes first, then removes the spare files.
    ~FileStorage() override;
    FileStorage(const FileStorage&) = delete;
    FileStorage& operator=(const FileStorage&) = delete;

    void setDirectory(std::string directory) { directory_ = std::move(directory); }
    // Asked, on the writer's thread, to free at least that many bytes when a write meets a full
    // disk (the cache folder gives up entries); the write is then tried once more. None: not.
    void setRoomMaker(std::function<bool(long long bytes)> makeRoom) {
        makeRoom_ = std::move(makeRoom);
    }
    std::string dataDirectory() override { return directory_; }
    // A file whose first write is still on its way to the device counts as there.
    FileKind kindOf(const std::string& path) override;
    // The newest content written, also while it is on its way to the device.
    std::optional<std::vector<std::string>> readAllLines(const std::string& path,
                                                         std::string& error) override;
    // Fails at once when the content cannot be written (no space, not writable, something that
    // is not a file in the way). A flush or swap that then fails on the thread is reported by the
    // next write of that file, or by finish(); the content stays the newest and goes again with
    // that write.
    bool writeAllLines(const std::string& path, const std::vector<std::string>& lines,
                       std::string& error) override;
    // A hard link, so the kept file costs neither a copy nor the time to make one; on a file
    // system without hard links the file itself moves, and the write that follows puts a new
    // one in its place. Waits for a write of the file still on its way (which the settings never
    // have when they keep a file aside), so that what is kept is what a read gives.
    bool keepAside(const std::string& path, const std::string& keptPath,
                   std::string& error) override;

    // Waits until the thread is done with every write that returned.
    void waitForThread();
    // Waits as waitForThread, trying once more a newest content whose flush failed; false, with
    // the reason, when the newest content of a file is not on the device.
    bool finish(std::string& reason);

    // Bigger files are refused rather than read whole.
    static constexpr long long maxReadBytes = 1 << 20;

private:
    // A file beside the target that takes a new content. A spare that held the target's old
    // content before a swap is written again in place, so saving costs the file system no new
    // file; the spares go with the storage.
    struct Spare {
        std::string name;
        enum { free, waiting, flushing } state = free;
        int fd = -1;  // open while waiting and flushing
    };
    struct Target {
        // Three: one on its way to the device, one waiting for it, one being written.
        std::array<Spare, 3> spares;
        std::optional<std::string> newest;  // written, and not known to be on the device yet
        std::string lastError;              // of the last flush or swap, not yet reported
    };

    FileKind diskKind(const std::string& path);
    // Nothing, a file, or what cannot be examined (the write then says why it fails).
    bool replaceable(const std::string& path, std::string& error);
    bool writeSpare(const std::string& path, const std::string& bytes, std::string& error);
    // code: the errno of the failure.
    bool writeSpareOnce(const std::string& path, const std::string& bytes, std::string& error,
                        int& code);
    int openSpare(const std::string& name, std::string& error, int& code);
    bool flushAndSwap(const std::string& path, const std::string& spare, int fd,
                      std::string& error);
    bool swapIn(const std::string& path, const std::string& spare, std::string& error);
    void run();
    void waitIdle(std::unique_lock<std::mutex>& lock);
    void makeFolder(const std::string& folder);
    void flushFolder(const std::string& folder);

    std::string directory_;
    bool sync_;
    PosixCalls& calls_;
    std::function<bool(long long)> makeRoom_;

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::map<std::string, Target> targets_;
    bool busy_ = false, stopping_ = false;
    std::thread thread_;
};

// Splits text at line feeds, carriage returns or both; a final line end adds no empty line.
std::vector<std::string> splitLines(std::string_view text);

}  // namespace cruscotto
