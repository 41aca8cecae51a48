#include "core/tolerance/shard_file.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace lumivane {
namespace {

constexpr std::string_view kFirstLine = "lumivane tolerance shard 1";

std::string Hex64(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

// Every bit of the value: a hexadecimal float, which strtod reads back exactly.
std::string ExactNumber(double value) {
  if (std::isnan(value)) return "failed";
  char text[40];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

bool ReadUnsigned(const std::string& word, uint64_t& value, int base = 10) {
  if (word.empty() || word[0] == '-' || word[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long read = std::strtoull(word.c_str(), &end, base);
  if (*end != '\0' || errno != 0) return false;
  value = read;
  return true;
}

bool ReadExact(const std::string& word, double& value) {
  if (word == "failed") {
    value = NAN;
    return true;
  }
  char* end = nullptr;
  const double read = std::strtod(word.c_str(), &end);
  if (word.empty() || *end != '\0' || !std::isfinite(read)) return false;
  value = read;
  return true;
}

}  // namespace

uint64_t ShardStart(uint64_t trials, uint64_t shards, uint64_t shard) {
  return static_cast<uint64_t>(static_cast<unsigned __int128>(trials) * shard / shards);
}

uint64_t ToleranceShard::First() const { return ShardStart(trials, shards, shard); }
uint64_t ToleranceShard::End() const { return ShardStart(trials, shards, shard + 1); }

uint64_t Fnv1a(std::string_view bytes, uint64_t hash) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ull;
  }
  return hash;
}

uint64_t ShardIdentity(std::string_view lensBytes, std::string_view toleranceBytes) {
  // The length first, so that moving bytes from one file to the other changes the identity.
  const std::string length = std::to_string(lensBytes.size()) + ":";
  return Fnv1a(toleranceBytes, Fnv1a(lensBytes, Fnv1a(length)));
}

std::string FormatShard(const ToleranceShard& shard) {
  std::string text = std::string(kFirstLine) + "\n";
  text += "identity " + Hex64(shard.identity) + "\n";
  text += "seed " + std::to_string(shard.seed) + "\n";
  text += "trials " + std::to_string(shard.trials) + "\n";
  text += "shards " + std::to_string(shard.shards) + "\n";
  text += "shard " + std::to_string(shard.shard) + "\n";
  text += "criterion " + shard.criterion + "\n";
  text += "nominal " + ExactNumber(shard.nominal) + "\n";
  text += "settings " + shard.settings + "\n";
  text +=
      "limit " + (std::isnan(shard.limit) ? std::string("none") : ExactNumber(shard.limit)) + "\n";
  const uint64_t first = shard.First();
  for (size_t k = 0; k < shard.values.size(); ++k)
    text += "trial " + std::to_string(first + k) + " " + ExactNumber(shard.values[k]) + "\n";
  text += "check " + Hex64(Fnv1a(text)) + "\n";
  return text;
}

bool ParseShard(std::string_view text, ToleranceShard& shard, std::string& error) {
  // The checksum line closes the file: without it the file was cut short.
  const size_t checkAt = text.rfind("\ncheck ");
  if (text.substr(0, kFirstLine.size() + 1) != std::string(kFirstLine) + "\n") {
    error = "not a tolerance shard file";
    return false;
  }
  if (checkAt == std::string_view::npos || text.empty() || text.back() != '\n') {
    error = "cut short (no check line at its end)";
    return false;
  }
  const std::string_view body = text.substr(0, checkAt + 1);
  const std::string_view check = text.substr(checkAt + 7, text.size() - checkAt - 8);
  if (check != Hex64(Fnv1a(body))) {
    error = "damaged (its check does not match its contents)";
    return false;
  }
  ToleranceShard read;
  std::istringstream lines{std::string(body)};
  std::string line;
  std::getline(lines, line);
  auto field = [&](const char* name, std::string& value) {
    if (!std::getline(lines, line) || line.rfind(std::string(name) + " ", 0) != 0) return false;
    value = line.substr(std::string(name).size() + 1);
    return true;
  };
  std::string words[9];
  if (!field("identity", words[0]) || !field("seed", words[1]) || !field("trials", words[2]) ||
      !field("shards", words[3]) || !field("shard", words[4]) || !field("criterion", words[5]) ||
      !field("nominal", words[6]) || !field("settings", read.settings) ||
      !field("limit", words[7]) || (words[7] != "none" && !ReadExact(words[7], read.limit)) ||
      words[7] == "failed" || !ReadUnsigned(words[0], read.identity, 16) || words[0].size() != 16 ||
      !ReadUnsigned(words[1], read.seed) || !ReadUnsigned(words[2], read.trials) ||
      !ReadUnsigned(words[3], read.shards) || !ReadUnsigned(words[4], read.shard) ||
      read.shards == 0 || read.shards > kMaxShards || read.shard >= read.shards ||
      read.trials > kMaxTrials || !ReadExact(words[6], read.nominal)) {
    error = "its head is not that of a tolerance shard";
    return false;
  }
  read.criterion = words[5];
  const uint64_t first = read.First(), end = read.End();
  uint64_t expected = first;
  while (std::getline(lines, line)) {
    std::istringstream parts(line);
    std::string word, index, value, extra;
    parts >> word >> index >> value;
    uint64_t k = 0;
    double v = 0;
    if (word != "trial" || (parts >> extra) || !ReadUnsigned(index, k) || !ReadExact(value, v) ||
        k != expected || k >= end) {
      error = "trial line " + std::to_string(expected - first + 1) + " is not trial " +
              std::to_string(expected);
      return false;
    }
    read.values.push_back(v);
    ++expected;
  }
  if (expected != end) {
    error = "holds " + std::to_string(expected - first) + " of its " + std::to_string(end - first) +
            " trials";
    return false;
  }
  shard = std::move(read);
  return true;
}

bool MergeShards(const std::vector<ToleranceShard>& shards, const std::vector<std::string>& names,
                 ToleranceShard& whole, std::string& error) {
  if (shards.empty()) {
    error = "no shard files";
    return false;
  }
  const ToleranceShard& head = shards[0];
  std::vector<int> owner(head.shards, -1);
  for (size_t s = 0; s < shards.size(); ++s) {
    const ToleranceShard& one = shards[s];
    if (one.identity != head.identity || one.seed != head.seed || one.trials != head.trials ||
        one.shards != head.shards || one.criterion != head.criterion ||
        one.settings != head.settings ||
        !(one.limit == head.limit || (std::isnan(one.limit) && std::isnan(head.limit))) ||
        !(one.nominal == head.nominal || (std::isnan(one.nominal) && std::isnan(head.nominal)))) {
      error = names[s] + ": not of the same run as " + names[0];
      return false;
    }
    if (owner[one.shard] >= 0) {
      error = names[s] + ": shard " + std::to_string(one.shard) + " again (as in " +
              names[owner[one.shard]] + ")";
      return false;
    }
    owner[one.shard] = static_cast<int>(s);
  }
  std::string missing;
  for (uint64_t i = 0; i < head.shards; ++i)
    if (owner[i] < 0) missing += (missing.empty() ? "" : ", ") + std::to_string(i);
  if (!missing.empty()) {
    error = "shard" + std::string(missing.find(',') == std::string::npos ? " " : "s ") + missing +
            " of " + std::to_string(head.shards) + " missing";
    return false;
  }
  whole = head;
  whole.shards = 1;
  whole.shard = 0;
  whole.values.clear();
  whole.values.reserve(head.trials);
  for (uint64_t i = 0; i < head.shards; ++i) {
    const std::vector<double>& values = shards[owner[i]].values;
    whole.values.insert(whole.values.end(), values.begin(), values.end());
  }
  return true;
}

}  // namespace lumivane
