#pragma once
// gpsfake playing an NMEA log into a gpsd of its own on 127.0.0.1:port. Ended by its process
// id; the control socket gpsfake leaves in /tmp when it is ended that way goes with it.
#include <unistd.h>

#include <memory>
#include <string>

#include "tests/support/child_process.hpp"
#include "text/number_format.hpp"

namespace cruscotto::testing {

class GpsFake {
public:
    // cycleSeconds between sentences; the log is played once.
    GpsFake(const std::string& logPath, int port, const std::string& cycleSeconds = "0.1")
        : process_(std::make_unique<ChildProcess>(
              "gpsfake", std::vector<std::string>{"-1", "-q", "-c", cycleSeconds, "-W", "2", "-P",
                                                  numbers::integer(port), logPath})),
          pid_(process_->pid()) {}
    ~GpsFake() { stop(); }
    GpsFake(const GpsFake&) = delete;
    GpsFake& operator=(const GpsFake&) = delete;

    void stop() {
        if (!process_) return;
        process_.reset();
        if (pid_ > 0) ::unlink(("/tmp/gpsfake-" + numbers::integer(pid_) + ".sock").c_str());
    }

private:
    std::unique_ptr<ChildProcess> process_;
    int pid_;
};

}  // namespace cruscotto::testing
