// Shard files: every bit of every value read back, the contiguous ranges that cover a run
// once, and the files refused for what is wrong with them.

#include "core/tolerance/shard_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace lumivane {
namespace {

ToleranceShard Sample() {
  ToleranceShard shard;
  shard.identity = 0x0123456789ABCDEFull;
  shard.seed = 18446744073709551615ull;  // the largest seed
  shard.trials = 10;
  shard.shards = 3;
  shard.shard = 1;  // trials 3, 4 and 5
  shard.criterion = "mtf 25";
  shard.nominal = 0.1 + 0.2;
  shard.settings = "MTF at 25 cycles per unit, d 587.5618 nm, fields 0 1, refocused";
  shard.limit = 0.3;
  shard.values = {-1.0 / 3, NAN, std::numeric_limits<double>::denorm_min()};
  return shard;
}

TEST(ShardFile, EveryBitComesBack) {
  const ToleranceShard shard = Sample();
  const std::string text = FormatShard(shard);
  ToleranceShard read;
  std::string error;
  ASSERT_TRUE(ParseShard(text, read, error)) << error;
  EXPECT_EQ(read.identity, shard.identity);
  EXPECT_EQ(read.seed, shard.seed);
  EXPECT_EQ(read.First(), 3u);
  EXPECT_EQ(read.criterion, shard.criterion);
  EXPECT_EQ(read.settings, shard.settings);
  EXPECT_EQ(std::memcmp(&read.nominal, &shard.nominal, sizeof(double)), 0);
  EXPECT_EQ(read.limit, 0.3);
  ASSERT_EQ(read.values.size(), 3u);
  EXPECT_EQ(std::memcmp(&read.values[0], &shard.values[0], sizeof(double)), 0);
  EXPECT_TRUE(std::isnan(read.values[1]));
  EXPECT_EQ(read.values[2], std::numeric_limits<double>::denorm_min());
  EXPECT_NE(text.find("trial 4 failed\n"), std::string::npos);
  // No limit is written as none and read as NaN.
  ToleranceShard unlimited = shard;
  unlimited.limit = NAN;
  ASSERT_TRUE(ParseShard(FormatShard(unlimited), read, error)) << error;
  EXPECT_TRUE(std::isnan(read.limit));
}

TEST(ShardFile, RangesCoverTheRunOnce) {
  for (const uint64_t trials : {1ull, 10ull, 1000ull, 999999999ull}) {
    for (const uint64_t shards : {1ull, 3ull, 7ull, 64ull}) {
      uint64_t next = 0;
      for (uint64_t i = 0; i < shards; ++i) {
        EXPECT_EQ(ShardStart(trials, shards, i), next);
        // floor(i N / K), without the overflow of i N in 64 bits.
        EXPECT_EQ(ShardStart(trials, shards, i),
                  static_cast<uint64_t>(static_cast<long double>(i) * trials / shards));
        next = ShardStart(trials, shards, i + 1);
        EXPECT_GE(next, ShardStart(trials, shards, i));
      }
      EXPECT_EQ(next, trials);
    }
  }
}

TEST(ShardFile, WhatIsWrongIsSaid) {
  const std::string text = FormatShard(Sample());
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string changed = text;
    changed.replace(changed.find(from), from.size(), to);
    return changed;
  };
  // A changed line with its check made again: the head or the trials themselves are wrong.
  auto rechecked = [&](const std::string& from, const std::string& to) {
    std::string changed = replaced(from, to);
    changed.erase(changed.rfind("check "));
    return changed + "check " + [&] {
      char hex[17];
      std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a(changed)));
      return std::string(hex);
    }() + "\n";
  };
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"lumivane report\n", "not a tolerance shard file"},
      {text.substr(0, text.size() - 30), "cut short (no check line at its end)"},
      {replaced("trial 5 0x", "trial 5 0X"), "damaged (its check does not match its contents)"},
      {rechecked("\nshard 1\n", "\nshard 3\n"), "its head is not that of a tolerance shard"},
      {rechecked("shards 3\n", "shards 0\n"), "its head is not that of a tolerance shard"},
      {rechecked("trial 4 failed\n", ""), "trial line 2 is not trial 4"},
      {rechecked("trial 5 ", "trial 6 "), "trial line 3 is not trial 5"},
      {rechecked("trial 3 -0x", "trial 3 x"), "trial line 1 is not trial 3"},
  };
  for (const Case& one : cases) {
    ToleranceShard read;
    std::string error;
    EXPECT_FALSE(ParseShard(one.text, read, error)) << one.error;
    EXPECT_EQ(error, one.error);
  }
  // A shard short of its trials.
  ToleranceShard shorter = Sample();
  shorter.values.pop_back();
  ToleranceShard read;
  std::string error;
  EXPECT_FALSE(ParseShard(FormatShard(shorter), read, error));
  EXPECT_EQ(error, "holds 2 of its 3 trials");
}

}  // namespace
}  // namespace lumivane
