#pragma once
// Programs the tests run as real peers (gpsfake with its gpsd, mapserv): started with an
// argument list and environment (no shell), ended by their own process id.
#include <string>
#include <vector>

namespace cruscotto::testing {

class ChildProcess {
public:
    // Starts program (looked up in PATH) with args; env entries are added as NAME=VALUE.
    // Its standard output goes to outputFile, its errors to errorFile (or nowhere).
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& env = {}, const std::string& outputFile = "",
                 const std::string& errorFile = "");
    ~ChildProcess();  // ends it (SIGTERM, then SIGKILL after a second) if still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    int pid() const { return pid_; }
    void stop();
    // Waits at most seconds for the program to end; its exit status, or -1 on time-out.
    int wait(double seconds);

private:
    int pid_ = -1;
    int status_ = -1;
};

// Whether a program is on PATH.
bool haveProgram(const std::string& name);
// A TCP port on 127.0.0.1 that nothing listens on right now.
int freeLoopbackPort();
// Waits at most seconds until something accepts connections on the port.
bool waitForPort(int port, double seconds);

}  // namespace cruscotto::testing
