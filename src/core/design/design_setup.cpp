#include "core/design/design_setup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/glass/glass_table.h"
#include "core/optimize/optimization_settings.h"
#include "core/prescription/text_lines.h"
#include "core/text/utf8_text.h"

namespace lumivane {
namespace {

// The bands' names in a setup, in the order of BandChoice.
constexpr std::string_view kBandNames[] = {"all", "short", "middle", "long"};

// A fault of one line, thrown from deep in its statement and caught with the line's number.
struct LineFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fault(const std::string& message) { throw LineFault(message); }

std::string Quoted(std::string_view word) {
  constexpr size_t kLongest = 40;
  std::string shown(word.substr(0, kLongest));
  if (word.size() > kLongest) shown += "...";
  return "'" + EscapeControls(shown) + "'";
}

// The words of one statement, read from left to right.
class Words {
 public:
  explicit Words(std::vector<std::string_view> words) : words_(std::move(words)) {}
  bool Done() const { return at_ >= words_.size(); }
  std::string_view Peek() const { return Done() ? std::string_view() : words_[at_]; }
  std::string_view Next(std::string_view what) {
    if (Done()) Fault("missing " + std::string(what));
    return words_[at_++];
  }
  double Number(std::string_view what) {
    const std::string_view word = Next(what);
    const std::optional<double> value = ParseNumber(word);
    if (!value) Fault(std::string(what) + " must be a number, not " + Quoted(word));
    return *value;
  }
  double Positive(std::string_view what) {
    const double value = Number(what);
    if (!(value > 0)) Fault(std::string(what) + " must be more than 0");
    return value;
  }
  double NotNegative(std::string_view what) {
    const double value = Number(what);
    if (value < 0) Fault(std::string(what) + " must not be negative");
    return value;
  }
  long Whole(std::string_view what, long least, long most) {
    const std::string_view word = Next(what);
    const std::optional<double> value = ParseNumber(word);
    if (!value || *value != std::floor(*value))
      Fault(std::string(what) + " must be a whole number, not " + Quoted(word));
    if (*value < least || *value > most)
      Fault(std::string(what) + " must be " + std::to_string(least) + " to " +
            std::to_string(most));
    return static_cast<long>(*value);
  }
  // Numbers for as long as the next word is one.
  std::vector<double> Numbers() {
    std::vector<double> values;
    while (!Done() && ParseNumber(Peek())) values.push_back(*ParseNumber(Next("")));
    return values;
  }
  // Surface numbers and ranges ("3", "1-6") for as long as the next word is one.
  std::vector<int> Surfaces(int least, int most, std::string_view what) {
    std::vector<int> surfaces;
    while (!Done()) {
      const std::string_view word = Peek();
      const size_t dash = word.find('-', 1);
      const std::optional<double> from = ParseNumber(word.substr(0, dash));
      const std::optional<double> to =
          dash == std::string_view::npos ? from : ParseNumber(word.substr(dash + 1));
      if (!from || !to) break;
      ++at_;
      if (*from != std::floor(*from) || *to != std::floor(*to) || *to < *from)
        Fault(std::string(what) + " " + Quoted(word) + " is not a surface or a range of them");
      for (int s = static_cast<int>(*from); s <= static_cast<int>(*to); ++s) {
        if (s < least || s > most)
          Fault(std::string(what) + " " + std::to_string(s) + " is not " + std::to_string(least) +
                " to " + std::to_string(most) + " in this system");
        surfaces.push_back(s);
      }
    }
    if (surfaces.empty()) Fault("missing the " + std::string(what) + " number");
    return surfaces;
  }

 private:
  std::vector<std::string_view> words_;
  size_t at_ = 0;
};

std::optional<OperandKind> OperandKindNamed(std::string_view name) {
  for (int k = 0; k < kOperandKinds; ++k) {
    const OperandKind kind = static_cast<OperandKind>(k);
    if (DescribeOperandKind(kind).name == name) return kind;
  }
  return std::nullopt;
}

std::optional<VariableKind> VariableKindNamed(std::string_view name) {
  for (int k = 0; k < kVariableKinds; ++k) {
    const VariableKind kind = static_cast<VariableKind>(k);
    if (DescribeVariableKind(kind).name == name) return kind;
  }
  return std::nullopt;
}

std::string Choices(std::string_view (*name)(int), int count) {
  std::string list;
  for (int k = 0; k < count; ++k) list += (k ? ", " : "") + std::string(name(k));
  return list;
}

std::string_view OperandName(int k) {
  return DescribeOperandKind(static_cast<OperandKind>(k)).name;
}
std::string_view VariableName(int k) {
  return DescribeVariableKind(static_cast<VariableKind>(k)).name;
}
std::string_view AberrationNameFrom0(int k) { return AberrationName(k + 1); }

Operand ReadOperand(Words& words) {
  Operand operand;
  const std::string_view name = words.Next("the operand's kind");
  const std::optional<OperandKind> kind = OperandKindNamed(name);
  if (!kind)
    Fault("unknown operand kind " + Quoted(name) + " (one of " +
          Choices(OperandName, kOperandKinds) + ")");
  operand.kind = *kind;
  if (operand.kind == OperandKind::kAberration) {
    const std::string_view entry = words.Next("the aberration's name");
    operand.aberration = 0;
    for (int k = 1; k <= kAberrationKinds; ++k)
      if (AberrationName(k) == entry) operand.aberration = k;
    if (operand.aberration == 0)
      Fault("unknown aberration " + Quoted(entry) + " (one of " +
            Choices(AberrationNameFrom0, kAberrationKinds) + ")");
  }
  std::vector<double> weights;
  bool frequencyGiven = false;
  while (!words.Done()) {
    const std::string_view key = words.Next("");
    if (key == "fields") {
      const std::vector<double> fields = words.Numbers();
      if (fields.empty()) Fault("fields needs at least one relative field");
      operand.fields.clear();
      for (const double field : fields) {
        if (field < 0) Fault("a relative field must not be negative");
        operand.fields.push_back({field, 1});
      }
    } else if (key == "weights") {
      weights = words.Numbers();
      if (weights.empty()) Fault("weights needs a weight for each field");
      for (const double w : weights)
        if (w < 0) Fault("a field's weight must not be negative");
    } else if (key == "band") {
      const std::string_view band = words.Next("the band");
      const auto named = std::find(std::begin(kBandNames), std::end(kBandNames), band);
      if (named == std::end(kBandNames))
        Fault("unknown band " + Quoted(band) + " (one of all, short, middle, long)");
      operand.bands = static_cast<BandChoice>(named - std::begin(kBandNames));
    } else if (key == "target") {
      operand.target = words.Number("the target");
    } else if (key == "weight") {
      operand.weight = words.NotNegative("the weight");
    } else if (key == "grid") {
      operand.gridSize = static_cast<int>(words.Whole("the grid", kMinGridSize, 256));
    } else if (key == "frequency") {
      operand.frequency = words.Positive("the frequency");
      frequencyGiven = true;
    } else {
      Fault("unknown word " + Quoted(key) +
            " in an operand (fields, weights, band, target, weight, grid, frequency)");
    }
  }
  if (!weights.empty()) {
    if (weights.size() != operand.fields.size())
      Fault(std::to_string(weights.size()) + " weights for " +
            std::to_string(operand.fields.size()) + " fields");
    for (size_t k = 0; k < weights.size(); ++k) operand.fields[k].weight = weights[k];
  }
  if (IsMtfOperand(operand.kind) && !frequencyGiven) Fault("an MTF operand needs its frequency");
  return operand;
}

void ReadBounds(Words& words, Variable& variable) {
  while (!words.Done()) {
    const std::string_view key = words.Next("");
    if (key == "min")
      variable.lower = words.Number("the lower bound");
    else if (key == "max")
      variable.upper = words.Number("the upper bound");
    else
      Fault("unknown word " + Quoted(key) + " in a variable (min, max)");
  }
  if (variable.lower > variable.upper) Fault("the lower bound is above the upper");
}

std::vector<Variable> ReadVariables(Words& words, const LensSystem& lens) {
  const std::string_view name = words.Next("the variable's kind");
  const std::optional<VariableKind> kind = VariableKindNamed(name);
  if (!kind)
    Fault("unknown variable kind " + Quoted(name) + " (one of " +
          Choices(VariableName, kVariableKinds) + ")");
  const int last = lens.lastSurface;
  std::vector<int> surfaces = {0};
  int term = 0;
  switch (*kind) {
    case VariableKind::kCurvature:
    case VariableKind::kConic:
      surfaces = words.Surfaces(1, last, "surface");
      break;
    case VariableKind::kAspheric: {
      surfaces = words.Surfaces(1, last, "surface");
      if (words.Peek() != "term") Fault("missing 'term' and the power of r (2, 4, ... 16)");
      words.Next("");
      const long power = words.Whole("the power of r", 2, 16);
      if (power % 2 != 0) Fault("the power of r must be even");
      term = static_cast<int>(power / 2 - 1);
      break;
    }
    case VariableKind::kSeparation:
      if (last < 2) Fault("this system has no separation between two surfaces");
      surfaces = words.Surfaces(1, last - 1, "surface");
      break;
    case VariableKind::kIndex:
    case VariableKind::kAbbe:
      if (last < 2) Fault("this system has no glass between two surfaces");
      surfaces = words.Surfaces(1, last - 1, "gap");
      for (const int s : surfaces) {
        if (lens.nd[s] < 0 || lens.nd[s - 1] < 0)
          Fault("gap " + std::to_string(s) + " lies after a mirror: its glass cannot vary");
        if (!GapIsGlass(lens, s)) Fault("gap " + std::to_string(s) + " is air");
      }
      break;
    case VariableKind::kFocus:
      break;
  }
  Variable variable;
  variable.kind = *kind;
  variable.term = term;
  ReadBounds(words, variable);
  std::vector<Variable> variables;
  for (const int s : surfaces) {
    variable.surface = s;
    variables.push_back(variable);
  }
  return variables;
}

void ReadConstraint(Words& words, Constraints& constraints) {
  const std::string_view name = words.Next("the constraint's kind");
  double* slot = nullptr;
  for (const DesignConstraint& constraint : kDesignConstraints)
    if (name == constraint.name) slot = &(constraints.*constraint.value);
  if (!slot)
    Fault("unknown constraint " + Quoted(name) +
          " (one of min-glass-centre, min-glass-edge, min-air-centre, min-air-edge, "
          "max-length)");
  *slot = words.Positive("the limit");
  if (!words.Done()) Fault("unexpected " + Quoted(words.Peek()) + " after the limit");
}

GlassChoice ReadGlass(Words& words, const LensSystem& lens) {
  GlassChoice choice;
  if (lens.lastSurface < 2) Fault("this system has no glass between two surfaces");
  const std::vector<int> gaps = words.Surfaces(1, lens.lastSurface - 1, "gap");
  if (gaps.size() != 1) Fault("one gap a glass line");
  choice.gap = gaps[0];
  if (!GapIsGlass(lens, choice.gap)) Fault("gap " + std::to_string(choice.gap) + " is air");
  if (lens.nd[choice.gap] < 0) Fault("gap " + std::to_string(choice.gap) + " lies after a mirror");
  while (!words.Done()) {
    const std::string_view key = words.Next("");
    if (key == "maker") {
      const std::string_view maker = words.Next("the maker");
      bool known = false;
      for (size_t k = 0; k < kGlassTableSize && !known; ++k) {
        const std::string_view of = kGlassTable[k].maker;
        known = of.size() == maker.size() &&
                std::equal(of.begin(), of.end(), maker.begin(), [](char a, char b) {
                  return std::tolower(static_cast<unsigned char>(a)) ==
                         std::tolower(static_cast<unsigned char>(b));
                });
      }
      if (!known) Fault("no glass of the catalogue is made by " + Quoted(maker));
      choice.maker = std::string(maker);
    } else if (key == "candidates") {
      choice.candidates = static_cast<int>(words.Whole("the candidates", 1, 100));
    } else {
      Fault("unknown word " + Quoted(key) + " in a glass line (maker, candidates)");
    }
  }
  return choice;
}

void ReadSearch(Words& words, GlobalSearchSettings& global) {
  global.starts = 16;
  while (!words.Done()) {
    const std::string_view key = words.Next("");
    if (key == "starts")
      global.starts = static_cast<int>(words.Whole("the starts", 1, 100000));
    else if (key == "seed")
      global.seed = static_cast<uint64_t>(words.Whole("the seed", 0, 2147483647));
    else if (key == "spread")
      global.spread = words.Positive("the spread");
    else if (key == "iterations")
      global.iterations = static_cast<int>(words.Whole("the iterations", 1, 10000));
    else
      Fault("unknown word " + Quoted(key) + " in a search line (starts, seed, spread, iterations)");
  }
}

void ReadBudget(Words& words, DesignSettings& settings) {
  if (words.Done()) Fault("missing iterations, evaluations, seconds or tolerance");
  while (!words.Done()) {
    const std::string_view key = words.Next("");
    if (key == "iterations")
      settings.leastSquares.maxIterations =
          static_cast<int>(words.Whole("the iterations", 1, 100000));
    else if (key == "evaluations")
      settings.budget.evaluations = words.Whole("the evaluations", 1, 2000000000);
    else if (key == "seconds")
      settings.budget.seconds = words.Positive("the seconds");
    else if (key == "tolerance")
      settings.leastSquares.relativeChange = words.Positive("the tolerance");
    else
      Fault("unknown word " + Quoted(key) +
            " in a budget line (iterations, evaluations, seconds, tolerance)");
  }
}

}  // namespace

DesignSetupParse ParseDesignSetup(std::string_view text, const LensSystem& lens) {
  DesignSetupParse parse;
  DesignSetup& setup = parse.setup;
  const std::vector<std::string_view> lines = SplitLines(text);
  int lineNumber = 0;
  try {
    for (const std::string_view whole : lines) {
      ++lineNumber;
      const std::string_view line = whole.substr(0, whole.find('#'));
      Words words(SplitWords(line));
      if (words.Done()) continue;
      const std::string_view statement = words.Next("");
      if (statement == "units") {
        const std::string_view unit = words.Next("the unit");
        if (const std::optional<LengthUnit> named = LengthUnitOfName(unit))
          setup.problem.unit = *named;
        else
          Fault("unknown unit " + Quoted(unit) + " (mm, cm or in)");
        if (!words.Done()) Fault("unexpected " + Quoted(words.Peek()) + " after the unit");
      } else if (statement == "operand") {
        setup.problem.operands.push_back(ReadOperand(words));
      } else if (statement == "variable") {
        for (const Variable& v : ReadVariables(words, lens)) {
          for (const Variable& other : setup.problem.variables)
            if (other.kind == v.kind && other.surface == v.surface && other.term == v.term)
              Fault(VariableLabel(v) + " is already a variable");
          setup.problem.variables.push_back(v);
        }
      } else if (statement == "constraint") {
        ReadConstraint(words, setup.problem.constraints);
      } else if (statement == "glass") {
        const GlassChoice choice = ReadGlass(words, lens);
        for (const GlassChoice& other : setup.problem.glasses)
          if (other.gap == choice.gap)
            Fault("gap " + std::to_string(choice.gap) + " has a glass line already");
        setup.problem.glasses.push_back(choice);
      } else if (statement == "search") {
        ReadSearch(words, setup.settings.global);
      } else if (statement == "budget") {
        ReadBudget(words, setup.settings);
      } else {
        Fault("unknown statement " + Quoted(statement) +
              " (units, operand, variable, constraint, glass, search, budget)");
      }
    }
    lineNumber = 0;
    // A glass that is exchanged is not also moved about the glass map.
    for (const GlassChoice& choice : setup.problem.glasses)
      for (const Variable& v : setup.problem.variables)
        if ((v.kind == VariableKind::kIndex || v.kind == VariableKind::kAbbe) &&
            v.surface == choice.gap)
          Fault("gap " + std::to_string(choice.gap) +
                " is both a glass to exchange and an index or Abbe variable");
    if (setup.problem.operands.empty()) Fault("the setup has no operand");
    if (setup.problem.variables.empty() && setup.problem.glasses.empty())
      Fault("the setup has no variable and no glass to exchange");
  } catch (const LineFault& fault) {
    parse.error = lineNumber > 0 ? "line " + std::to_string(lineNumber) + ": " + fault.what()
                                 : std::string(fault.what());
    return parse;
  }
  parse.ok = true;
  return parse;
}

// A number as the setup writes it: the shortest digits that read back as the same double.
std::string DesignSetupNumber(double value) {
  if (!std::isfinite(value)) return "0";
  if (value == 0) return "0";  // no "-0"
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

std::string OperandSetupWords(const Operand& operand, std::string_view gap) {
  std::string text(DescribeOperandKind(operand.kind).name);
  if (operand.kind == OperandKind::kAberration)
    text += " " + std::string(AberrationName(operand.aberration));
  if (IsMtfOperand(operand.kind))
    text += std::string(gap) + "frequency " + DesignSetupNumber(operand.frequency);
  if (OverThePupil(operand.kind)) {
    text += std::string(gap) + "fields";
    bool weighted = false;
    for (const WeightedField& field : operand.fields) {
      text += " " + DesignSetupNumber(field.relative);
      weighted = weighted || field.weight != 1;
    }
    if (weighted) {
      text += std::string(gap) + "weights";
      for (const WeightedField& field : operand.fields)
        text += " " + DesignSetupNumber(field.weight);
    }
    text += std::string(gap) + "band " + std::string(kBandNames[static_cast<int>(operand.bands)]);
    text += std::string(gap) + "grid " + std::to_string(operand.gridSize);
  }
  text += std::string(gap) + "weight " + DesignSetupNumber(operand.weight);
  text += std::string(gap) + "target " + DesignSetupNumber(operand.target);
  return text;
}

std::string VariableSetupWords(const Variable& variable, std::string_view gap) {
  std::string text(DescribeVariableKind(variable.kind).name);
  if (variable.kind != VariableKind::kFocus) text += " " + std::to_string(variable.surface);
  if (variable.kind == VariableKind::kAspheric)
    text += " term " + std::to_string(2 * variable.term + 2);
  if (std::isfinite(variable.lower))
    text += std::string(gap) + "min " + DesignSetupNumber(variable.lower);
  if (std::isfinite(variable.upper))
    text += std::string(gap) + "max " + DesignSetupNumber(variable.upper);
  return text;
}

std::string GlassSetupWords(const GlassChoice& choice, std::string_view gap) {
  std::string text = std::to_string(choice.gap);
  if (!choice.maker.empty()) text += std::string(gap) + "maker " + choice.maker;
  text += std::string(gap) + "candidates " + std::to_string(choice.candidates);
  return text;
}

std::string DesignSetupText(const DesignProblem& problem, const DesignSettings& settings) {
  std::string text = "units " + std::string(LengthUnitName(problem.unit)) + "\n";
  for (const Operand& operand : problem.operands)
    text += "operand " + OperandSetupWords(operand, " ") + "\n";
  for (const Variable& variable : problem.variables)
    text += "variable " + VariableSetupWords(variable, " ") + "\n";
  for (const DesignConstraint& constraint : kDesignConstraints)
    if (problem.constraints.*constraint.value > 0)
      text += "constraint " + std::string(constraint.name) + " " +
              DesignSetupNumber(problem.constraints.*constraint.value) + "\n";
  for (const GlassChoice& choice : problem.glasses)
    text += "glass " + GlassSetupWords(choice, " ") + "\n";
  const GlobalSearchSettings& global = settings.global;
  if (global.starts > 0)
    text += "search starts " + std::to_string(global.starts) + " seed " +
            std::to_string(global.seed) + " spread " + DesignSetupNumber(global.spread) +
            " iterations " + std::to_string(global.iterations) + "\n";
  text += "budget iterations " + std::to_string(settings.leastSquares.maxIterations) +
          " tolerance " + DesignSetupNumber(settings.leastSquares.relativeChange);
  if (settings.budget.evaluations > 0)
    text += " evaluations " + std::to_string(settings.budget.evaluations);
  if (settings.budget.seconds > 0) text += " seconds " + DesignSetupNumber(settings.budget.seconds);
  return text + "\n";
}

}  // namespace lumivane
