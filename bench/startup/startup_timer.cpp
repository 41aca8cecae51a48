// Whole-process start-up times: runs each command line in turn, interleaved (A B C A B C ...),
// `rounds` times, its output thrown away, and prints the minimum wall-clock time of each, from
// the fork to the exit, in microseconds.  The minimum is the run the shared machine disturbed
// least.
//
//   startup_timer ROUNDS -- CMD ARGS... -- CMD ARGS... ...

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
    std::fprintf(stderr, "usage: startup_timer ROUNDS -- CMD ARGS... [-- CMD ARGS...]\n");
    return 2;
  }
  const int rounds = std::max(1, std::atoi(argv[1]));
  std::vector<std::vector<char*>> commands;
  for (int k = 2; k < argc; ++k) {
    if (std::strcmp(argv[k], "--") == 0) {
      commands.emplace_back();
    } else {
      commands.back().push_back(argv[k]);
    }
  }
  for (auto& command : commands) command.push_back(nullptr);
  std::vector<double> best(commands.size(), std::numeric_limits<double>::infinity());
  for (int round = 0; round < rounds; ++round) {
    for (size_t c = 0; c < commands.size(); ++c) {
      const auto start = std::chrono::steady_clock::now();
      const pid_t child = fork();
      if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(commands[c][0], commands[c].data());
        _exit(127);
      }
      int status = 0;
      waitpid(child, &status, 0);
      const auto end = std::chrono::steady_clock::now();
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "startup_timer: %s failed (status %d)\n", commands[c][0], status);
        return 1;
      }
      best[c] = std::min(best[c], std::chrono::duration<double, std::micro>(end - start).count());
    }
  }
  for (double micros : best) std::printf("%.0f\n", micros);
  return 0;
}
