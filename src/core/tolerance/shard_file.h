#pragma once
// A shard of a Monte Carlo run: the trials of shard I of K written as a small text file, so that
// a large run can be spread over the machines of a cluster and its statistics taken from the
// files together, exactly as the whole run on one machine gives them.
//
// Shard I of K holds the contiguous range of trials floor(I N / K) .. floor((I + 1) N / K) - 1.
// The file names the run (a hash of the lens file and the tolerance file, the seed, N and K), its
// own shard, and each trial's index and value as a hexadecimal float (every bit kept), and ends
// with a checksum of everything before it, so that a damaged or cut file is refused.  The format
// is documented in docs/tolerance-file.md.

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

// The most trials of a run and shards of one, which the command and the reading both hold to.
inline constexpr uint64_t kMaxTrials = 1000000000;
inline constexpr uint64_t kMaxShards = 100000;

struct ToleranceShard {
  uint64_t identity = 0;  // of the lens and the tolerances (ShardIdentity)
  uint64_t seed = 0;
  uint64_t trials = 0;    // N, of the whole run
  uint64_t shards = 1;    // K
  uint64_t shard = 0;     // I, 0..K-1
  std::string criterion;  // the tolerance file's criterion line ("criterion wavefront")
  double nominal = 0;     // the design's criterion
  // What the criterion was computed with, in words, and the limit whose yield the statistics
  // state (NaN: none), so that the merged statistics read as the whole run's.
  std::string settings;
  double limit = NAN;
  std::vector<double> values;  // trials First()..First()+count-1, NaN for a failed one
  uint64_t First() const;
  uint64_t End() const;  // one past the last
};

// The first trial of shard `shard` of `shards` in a run of `trials`.
uint64_t ShardStart(uint64_t trials, uint64_t shards, uint64_t shard);

// The 64-bit FNV-1a hash of some bytes, and the identity of a run's two files.
uint64_t Fnv1a(std::string_view bytes, uint64_t hash = 0xCBF29CE484222325ull);
uint64_t ShardIdentity(std::string_view lensBytes, std::string_view toleranceBytes);

// The file's text, and its reading (false with `error` saying what is wrong).
std::string FormatShard(const ToleranceShard& shard);
bool ParseShard(std::string_view text, ToleranceShard& shard, std::string& error);

// The whole run from its shards, each with its file's name: all of one run, every shard once.
// False with `error` naming the file at fault (or the shards missing).
bool MergeShards(const std::vector<ToleranceShard>& shards, const std::vector<std::string>& names,
                 ToleranceShard& whole, std::string& error);

}  // namespace lumivane
