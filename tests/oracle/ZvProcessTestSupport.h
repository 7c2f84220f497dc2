// The processes of this machine as /proc tells them, for tests of the processes a command starts.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace zvtest {

// The state letter of a process (R running, S sleeping, Z ended but not yet reaped ...), its
// parent and the CPU time it has used (in clock ticks); state 0 where there is no such process.
struct ProcessState {
  char state = 0;
  pid_t parent = 0;
  long long ticks = 0;
};

inline ProcessState StateOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  ProcessState p;
  if (!std::getline(in, line)) return p;
  const size_t name = line.rfind(')');  // the name may hold spaces and parentheses
  if (name == std::string::npos) return p;
  std::istringstream rest(line.substr(name + 1));
  rest >> p.state >> p.parent;
  std::string skip;
  for (int field = 5; field <= 13; ++field) rest >> skip;  // to utime, the 14th field
  long long user = 0, system = 0;
  rest >> user >> system;
  p.ticks = user + system;
  return p;
}

// The processes whose parent is `parent`, ended ones not yet reaped included.
inline std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  std::error_code ec;
  for (std::filesystem::directory_iterator e("/proc", ec), end; !ec && e != end; e.increment(ec)) {
    const std::string name = e->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (StateOf(pid).parent == parent) children.push_back(pid);
  }
  return children;
}

// Whether the process has ended (reaped or not).
inline bool Gone(pid_t pid) {
  const char state = StateOf(pid).state;
  return state == 0 || state == 'Z' || state == 'X';
}

}  // namespace zvtest
