#pragma once
// Runs the real program in a pseudo-terminal under tmux, types keys into it and reads the screen
// as the user sees it.  Each instance has its own tmux server, so tests can run side by side.

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace lumivane::e2e {

inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char ch : text) {
    if (ch == '\'')
      quoted += "'\\''";
    else
      quoted += ch;
  }
  return quoted + "'";
}

// The source tree: LUMIVANE_SOURCE_DIR when CTest sets it, else the tree this file was compiled
// from (tests/e2e/ two levels below the root).
inline std::filesystem::path SourceDirectory() {
  const char* source = std::getenv("LUMIVANE_SOURCE_DIR");
  if (source && *source) return source;
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

// The whole of a file, or "" when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string BinaryPath() {
  const char* path = std::getenv("LUMIVANE_BINARY");
  return std::filesystem::absolute(path ? path : "build/lumivane").string();
}

// A fresh empty directory for one test, removed with everything in it when the test ends,
// passed or failed (an ASSERT leaves the test by return, which runs the destructor).  Hold it
// by value for the whole test: declared before the TmuxProgram, it outlives the program.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& name)
      : path_(std::filesystem::temp_directory_path() /
              ("lumivane-e2e-" + name + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    // A test may have taken the owner's rights away somewhere below: give them back first.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  operator const std::filesystem::path&() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

class TmuxProgram {
 public:
  // Starts the program in `directory`, in a terminal of `columns` x `rows`.  `environment` is a
  // list of NAME=value words put before the command, `redirection` shell redirections put after
  // it (standard error goes to .stderr in `directory` unless they send it elsewhere), and
  // `arguments` the program's arguments, quoted for the shell.
  TmuxProgram(const std::filesystem::path& directory, const std::string& environment = "",
              int columns = 80, int rows = 25, const std::string& redirection = "",
              const std::string& arguments = "")
      : socket_("lumivane-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++Counter())),
        status_(directory / ".exit-status") {
    std::filesystem::remove(status_);
    const std::string command = "cd " + ShellQuote(directory.string()) + " && env TERM=xterm " +
                                environment + " " + ShellQuote(BinaryPath()) + " " + arguments +
                                " 2> " + ShellQuote((directory / ".stderr").string()) + " " +
                                redirection + "; echo $? > " + ShellQuote(status_.string());
    Tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
         ShellQuote(command));
  }
  ~TmuxProgram() { Tmux("kill-server"); }

  // The visible screen, one line per row.
  std::string Screen() const {
    const std::string file = status_.string() + ".screen";
    Tmux("capture-pane -p -t 0 > " + ShellQuote(file));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Waits until `text` is on the screen; false after `seconds`.
  bool WaitFor(const std::string& text, double seconds = 10) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Types literal text.
  void Type(const std::string& text) const { Tmux("send-keys -t 0 -l " + ShellQuote(text)); }
  // Presses keys by tmux name: Enter, Down, Up, Left, Right, F1 ...
  void Press(const std::string& keys) const { Tmux("send-keys -t 0 " + keys); }
  void Resize(int columns, int rows) const {
    Tmux("resize-window -t 0 -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }
  // Sends a signal to the program.
  void Signal(const std::string& name) const {
    Tmux("run-shell -t 0 'pkill -" + name + " -P #{pane_pid}'");
  }

  // The program's exit status, or -1 if it has not ended within `seconds`.
  int ExitStatus(double seconds = 10) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      std::ifstream in(status_);
      int status = -1;
      if (in >> status) return status;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

 private:
  static int& Counter() {
    static int counter = 0;
    return counter;
  }
  int Tmux(const std::string& arguments) const {
    const std::string command =
        "tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null";
    return std::system(command.c_str());
  }
  std::string socket_;
  std::filesystem::path status_;
};

}  // namespace lumivane::e2e
