#pragma once
// Files that grow at their end, as a drive log does: each addition replaces the file with what
// it held, the addition and its closing text, all or nothing and off the frame, so that the file
// on the device is always whole. The folder they live in is kept under a size bound by dropping
// the oldest files (names sort oldest first), and gives way to the settings on a full disk.
#include <string>

namespace cruscotto {

class TrackFiles {
public:
    virtual ~TrackFiles() = default;
    // A new file name (in the folder) that begins with opening and ends with closing.
    virtual void begin(const std::string& name, std::string opening, std::string closing) = 0;
    // Text placed before the closing of the file begun last.
    virtual void add(std::string text) = 0;
    // Main thread, once a frame: logs what went wrong off it.
    virtual void poll() = 0;
};

}  // namespace cruscotto
