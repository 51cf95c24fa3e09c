#pragma once
// The drive log's folder on a POSIX file system. Each addition is written on a thread of its
// own: a spare file beside the target takes the target's content up to its closing, the
// addition and the closing, is flushed to the device and swapped into place, and the folder is
// flushed, so a crash or a power loss leaves the file as the last addition or the one before
// left it, whole. The folder stays under its size bound (the oldest files go, never the one being
// written) and leaves the disk a reserve of free space, as the cache folder does, so the
// settings can always be saved: an addition that would cut into it drops old files first, or is
// not written (noted once until one is again). Other files in the folder are not counted.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/common/job_queue.hpp"
#include "platform/files/cache_folder.hpp"
#include "platform/files/posix_calls.hpp"
#include "platform/log.hpp"
#include "platform/track_files.hpp"

namespace cruscotto {

class TrackFolder final : public TrackFiles {
public:
    // threaded false writes inside the call (a scripted run that must repeat exactly); sync
    // false skips the flushes (a scratch folder).
    TrackFolder(std::string folder, long long maxBytes, Log& log, bool threaded = true,
                bool sync = true, PosixCalls& calls = PosixCalls::system());
    // Writes what was added before it goes.
    ~TrackFolder() override;
    TrackFolder(const TrackFolder&) = delete;
    TrackFolder& operator=(const TrackFolder&) = delete;

    void setFolder(std::string folder);
    void setMaxBytes(long long maxBytes);
    void setReserve(CacheReserve reserve);
    const std::string& folder() const { return folder_; }

    void begin(const std::string& name, std::string opening, std::string closing) override;
    void add(std::string text) override;
    void poll() override;

    // For a save that met a full disk, from any thread: drops the oldest files (not the one being
    // written) until the disk has that much free and a little more. Whether it has.
    bool makeRoom(long long bytes);
    // Tests: waits until every addition so far is written.
    void waitForWrites() { queue_.waitRun(); }

    // The files of the folder that count, oldest first, with their sizes.
    std::vector<std::pair<std::string, long long>> files();

private:
    void write(const std::string& text);
    void makeFolder();
    bool writeOnce(const std::string& text, std::string& error);
    bool copyBody(int to, std::string& error);
    // Drops the oldest files until bytes more fit under the bound and the reserve; why not.
    bool roomFor(long long bytes, std::string& why);
    bool dropOldest();
    void note(const std::string& line);

    std::string folder_;
    long long maxBytes_;
    Log& log_;
    bool sync_;
    PosixCalls& calls_;
    CacheReserve reserve_;

    std::mutex mutex_;  // the file being written and the folder, between the writer and makeRoom
    std::string path_, closing_;
    bool failing_ = false;
    std::vector<std::string> notes_;  // for the main thread's poll
    JobQueue queue_;
};

}  // namespace cruscotto
