// A private Xvfb server for tests that need a real X display: started on a free display number (Xvfb picks it
// and reports it through -displayfd), stopped when the object goes. Name() is empty when Xvfb is missing or
// did not start, so that tests can skip. Also used by the editor CPU tool, which reads the server's CPU time and
// keeps its complaints out of the report. Test thread only.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace testsupport {

class PrivateXServer {
 public:
  // quiet: the server's own messages (display numbers in use and the like) go to /dev/null. screen: the
  // screen's width x height x depth.
  explicit PrivateXServer(bool quiet = false, const char* screen = "1024x768x24") {
    if (::access("/usr/bin/Xvfb", X_OK) != 0) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (::posix_spawn(&mPid, "/usr/bin/Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) mPid = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    std::string number;
    while (mPid && ::poll(&p, 1, 10000) > 0) {
      char c = 0;
      if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(fds[0]);
    if (!number.empty()) mName = ":" + number;
  }
  ~PrivateXServer() {
    if (mPid > 0) {
      ::kill(mPid, SIGTERM);
      ::waitpid(mPid, nullptr, 0);
    }
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  const std::string& Name() const { return mName; }
  pid_t Pid() const { return mPid; }
  // Why Name() is empty, for the skip message: a missing tool names the package that brings it.
  static const char* Unavailable() {
    return ::access("/usr/bin/Xvfb", X_OK) != 0 ? "Xvfb is not installed: install the xvfb package"
                                                : "Xvfb did not start";
  }

 private:
  pid_t mPid = 0;
  std::string mName;
};

}  // namespace testsupport
