#include "screens/optimize/design_screen.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/design/design_setup.h"
#include "core/design/design_tables.h"
#include "core/glass/glass_table.h"
#include "core/optimize/optimization_settings.h"
#include "core/prescription/text_lines.h"
#include "core/text/number_format.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "screens/exact/exact_dialogue.h"
#include "ui/prompts.h"
#include "ui/table.h"

namespace lumivane {
namespace {

constexpr size_t kNameLength = 80;
constexpr size_t kLineLength = 160;
constexpr size_t kLargestSetup = size_t{1} << 20;
// The last row a list may use: the message row follows.
constexpr int kListEndRow = 20;
constexpr int kPageRow = 21;

// Why `problem` does not fit `lens`, in the setup file's words, or empty: the problem written
// as a setup and read back against the lens, so that the screen refuses what a setup file
// would.  A problem still without operands, or without variables and glasses, is checked with a
// harmless operand or variable.
std::string SetupFault(DesignProblem problem, const DesignSettings& settings,
                       const LensSystem& lens) {
  if (problem.operands.empty()) problem.operands.push_back({.kind = OperandKind::kFocalLength});
  if (problem.variables.empty() && problem.glasses.empty())
    problem.variables.push_back({.kind = VariableKind::kFocus});
  const DesignSetupParse parse = ParseDesignSetup(DesignSetupText(problem, settings), lens);
  if (parse.ok) return {};
  // The line number is of the text written here, which the user never sees.
  std::string error = parse.error;
  if (error.rfind("line ", 0) == 0) {
    const size_t colon = error.find(": ");
    if (colon != std::string::npos) error.erase(0, colon + 2);
  }
  return error;
}

// ---- Prompts ---------------------------------------------------------------------------------

// Numbers typed on one line, separated by blanks: nothing on Esc, an empty list for an empty
// line; a word that is no number is refused on row 22 and the line asked again.
std::optional<std::vector<double>> EnterNumbers(Ui& ui, std::string_view prompt) {
  for (;;) {
    Prompt(ui, prompt);
    const std::optional<std::string> line = ReadLine(ui, kLineLength);
    if (!line) return std::nullopt;
    std::vector<double> values;
    bool sound = true;
    for (const std::string_view word : SplitWords(*line)) {
      // The number syntax of every value prompt.
      const std::optional<double> value = ParseReal(word);
      if (!value) {
        sound = false;
        break;
      }
      values.push_back(*value);
    }
    if (sound) return values;
    Message(ui, "Enter data in the form x.x, separated by blanks");
  }
}

// One number, or `fallback` for an empty line; nothing on Esc.
std::optional<double> EnterNumberOr(Ui& ui, std::string_view prompt, double fallback) {
  for (;;) {
    const std::optional<std::vector<double>> values = EnterNumbers(ui, prompt);
    if (!values) return std::nullopt;
    if (values->empty()) return fallback;
    if (values->size() == 1) return values->front();
    Message(ui, "Enter one number");
  }
}

// A number of at least `least` (and whole when `whole`), asked again on row 22 until it is.
std::optional<double> EnterLimited(Ui& ui, std::string_view prompt, double least, bool whole,
                                   std::string_view refusal) {
  for (;;) {
    Prompt(ui, prompt);
    const std::optional<double> value = EnterReal(ui);
    if (!value) return std::nullopt;
    if (*value >= least && (!whole || *value == std::floor(*value))) return value;
    Message(ui, refusal);
  }
}

// Surface numbers and ranges ("1-6 8") typed on one line, in the setup file's syntax; nothing
// on Esc or an empty line.
std::optional<std::vector<int>> EnterSurfaces(Ui& ui, std::string_view prompt) {
  for (;;) {
    Prompt(ui, prompt);
    const std::optional<std::string> line = ReadLine(ui, kLineLength);
    if (!line) return std::nullopt;
    std::vector<int> surfaces;
    bool sound = true;
    for (const std::string_view word : SplitWords(*line)) {
      const size_t dash = word.find('-', 1);
      const std::optional<int> from = ParseWholeNumber(word.substr(0, dash));
      const std::optional<int> to =
          dash == std::string_view::npos ? from : ParseWholeNumber(word.substr(dash + 1));
      if (!from || !to || *to < *from || *from < 0 || *to > 1000) {
        sound = false;
        break;
      }
      for (int s = *from; s <= *to; ++s) surfaces.push_back(s);
    }
    if (!sound) {
      Message(ui, "Enter surface numbers or ranges, such as 3 or 1-6");
      continue;
    }
    if (surfaces.empty()) return std::nullopt;
    return surfaces;
  }
}

// Says on row 22 why the entry was refused and waits for a key.
void Refuse(Ui& ui, std::string_view why) {
  Message(ui, why);
  WaitForKey(ui);
}

// ---- Lists -----------------------------------------------------------------------------------

// An entry's text in lines of at most `width` characters, broken between its groups (parted
// by two blanks) where it is too long for one; a group too long for a line is cut.
std::vector<std::string> EntryLines(const std::string& entry, size_t width) {
  std::vector<std::string> lines(1);
  size_t at = 0;
  while (at < entry.size()) {
    size_t end = entry.find("  ", at);
    if (end == std::string::npos) end = entry.size();
    const std::string group = entry.substr(at, end - at);
    std::string& line = lines.back();
    if (line.empty() || line.size() + 2 + group.size() <= width)
      line += (line.empty() ? "" : "  ") + group;
    else
      lines.push_back(group);
    at = end + 2;
  }
  for (std::string& line : lines)
    if (line.size() > width) line = line.substr(0, width - 1) + "~";
  return lines;
}

// Writes page `page` (0-based, wrapped into range) of the numbered `entries` from row `top` to
// row 20, in two columns when every entry fits half a row, else one entry under another with
// a long one carried on to the rows below; row 21 names the page when there is more than one.
void WriteList(Ui& ui, const std::vector<std::string>& entries, int top, int& page,
               std::string_view none) {
  Console& console = ui.console;
  if (entries.empty()) {
    console.MoveCursor(1, top);
    console.Write(none);
    page = 0;
    return;
  }
  constexpr int kNumberWidth = 5;
  constexpr int kHalf = kColumns / 2;
  bool narrow = true;
  for (const std::string& entry : entries)
    narrow = narrow && static_cast<int>(entry.size()) + kNumberWidth < kHalf;
  const int columns = narrow ? 2 : 1;
  const int rows = kListEndRow - top + 1;
  // Each entry's lines, and the pages as the entries that begin them.
  std::vector<std::vector<std::string>> blocks;
  for (const std::string& entry : entries)
    blocks.push_back(EntryLines(entry, (narrow ? kHalf : kColumns) - kNumberWidth));
  std::vector<size_t> starts = {0};
  int used = 0;
  for (size_t k = 0; k < blocks.size(); ++k) {
    const int need = std::min<int>(blocks[k].size(), rows);
    if (used + need > rows * columns) {
      starts.push_back(k);
      used = 0;
    }
    used += need;
  }
  const int pages = static_cast<int>(starts.size());
  page = ((page % pages) + pages) % pages;
  const size_t end = page + 1 < pages ? starts[page + 1] : blocks.size();
  int slot = 0;
  for (size_t k = starts[page]; k < end; ++k) {
    for (size_t line = 0; line < blocks[k].size() && slot < rows * columns; ++line, ++slot) {
      console.MoveCursor(1 + (slot / rows) * kHalf, top + slot % rows);
      console.Write((line == 0 ? Integer(static_cast<long long>(k) + 1, 3) + "  "
                               : std::string(kNumberWidth, ' ')) +
                    blocks[k][line]);
    }
  }
  if (pages > 1) {
    console.MoveCursor(1, kPageRow);
    console.Write("page " + std::to_string(page + 1) + " of " + std::to_string(pages));
  }
}

template <typename Entry>
void DeleteEntry(Ui& ui, std::vector<Entry>& entries, std::string_view prompt) {
  if (entries.empty()) return Refuse(ui, "THE LIST IS EMPTY");
  Prompt(ui, prompt);
  const std::optional<int> number = EnterWholeNumber(ui);
  if (!number) return;
  if (*number < 1 || *number > static_cast<int>(entries.size()))
    return Refuse(ui, "THERE IS NO ENTRY " + std::to_string(*number));
  entries.erase(entries.begin() + (*number - 1));
}

// The row under a menu's last item where a list begins.
int ListTop(const MenuTable& menu) { return MenuRow(menu.count) + 2; }

// ---- Operands --------------------------------------------------------------------------------

// Lets the user choose an item of a kind menu with the description of each kind beside it.
int16_t ChooseKind(Ui& ui, std::string_view title, const MenuTable& menu, KindText (*describe)(int),
                   int descriptionColumn = kindDescriptionColumn) {
  ShowTitle(ui, title);
  for (int k = 1; k < menu.count; ++k) {
    ui.console.MoveCursor(descriptionColumn, MenuRow(k));
    ui.console.Write(describe(k - 1).description);
  }
  int16_t choice = 1;
  RunMenu(ui, kindMenuColumn, menu, choice);
  return choice;
}

KindText OperandText(int k) { return DescribeOperandKind(static_cast<OperandKind>(k)); }
KindText VariableText(int k) { return DescribeVariableKind(static_cast<VariableKind>(k)); }
KindText AberrationText(int k) { return DescribeAberration(k + 1); }

std::optional<Operand> EnterOperand(Session& session) {
  Ui& ui = session.ui;
  const int16_t choice = ChooseKind(ui, "ADD AN OPERAND", operandKindMenu, OperandText);
  if (choice < 1 || choice > kOperandKinds) return std::nullopt;
  Operand operand;
  operand.kind = static_cast<OperandKind>(choice - 1);
  if (operand.kind == OperandKind::kAberration) {
    // The entries as the aberration selection of the damped least squares names them.
    const int16_t entry = ChooseKind(ui, "ABERRATION ENTRY", aberrationKindMenu, AberrationText,
                                     aberrationDescriptionColumn);
    if (entry < 1 || entry > kAberrationKinds) return std::nullopt;
    operand.aberration = entry;
  }
  ShowTitle(ui, "ADD AN OPERAND");
  ui.console.MoveCursor(1, 3);
  ui.console.Write(std::string(DescribeOperandKind(operand.kind).name) + ": " +
                   std::string(DescribeOperandKind(operand.kind).description));
  const std::string unit(LengthUnitName(session.design.problem.unit));
  if (IsMtfOperand(operand.kind)) {
    for (;;) {
      Prompt(ui, "Enter frequency (cycles per " + unit + ") ");
      const std::optional<double> frequency = EnterReal(ui);
      if (!frequency) return std::nullopt;
      if (*frequency > 0) {
        operand.frequency = *frequency;
        break;
      }
      Message(ui, "THE FREQUENCY MUST BE MORE THAN 0");
    }
    operand.gridSize = 32;  // the MTF needs a finer pupil than the spot
  }
  if (OverThePupil(operand.kind)) {
    std::vector<double> fields;
    for (;;) {
      const auto typed = EnterNumbers(ui, "Enter relative fields (0 to 1), such as 0 0.7 1 ");
      if (!typed) return std::nullopt;
      fields = *typed;
      const bool sound = !fields.empty() &&
                         std::all_of(fields.begin(), fields.end(), [](double f) { return f >= 0; });
      if (sound) break;
      Message(ui, "ENTER AT LEAST ONE FIELD, NONE NEGATIVE");
    }
    operand.fields.clear();
    for (const double field : fields) operand.fields.push_back({field, 1});
    if (fields.size() > 1) {
      for (;;) {
        const auto weights = EnterNumbers(ui, "Enter a weight for each field (Enter: all 1) ");
        if (!weights) return std::nullopt;
        const bool sound =
            std::all_of(weights->begin(), weights->end(), [](double w) { return w >= 0; });
        if (weights->empty()) break;
        if (sound && weights->size() == fields.size()) {
          for (size_t k = 0; k < fields.size(); ++k) operand.fields[k].weight = (*weights)[k];
          break;
        }
        Message(ui, "ENTER " + std::to_string(fields.size()) + " WEIGHTS, NONE NEGATIVE");
      }
    }
    static constexpr LetterChoice bands[] = {
        {'a', "all"}, {'s', "short"}, {'m', "middle"}, {'l', "long"}};
    const LetterChoice* band = ChooseLetter(ui, "Enter Wavelengths (all, s, m, l) ",
                                            "INPUT:  'a', 's', 'm', or 'l' ", bands);
    if (!band) return std::nullopt;
    operand.bands = band->letter == 's'   ? BandChoice::kShort
                    : band->letter == 'm' ? BandChoice::kMiddle
                    : band->letter == 'l' ? BandChoice::kLong
                                          : BandChoice::kAll;
    for (;;) {
      const auto grid = EnterNumberOr(
          ui, "Enter pupil grid, rays across (Enter: " + std::to_string(operand.gridSize) + ") ",
          operand.gridSize);
      if (!grid) return std::nullopt;
      if (*grid == std::floor(*grid) && *grid >= kMinGridSize && *grid <= 256) {
        operand.gridSize = static_cast<int>(*grid);
        break;
      }
      Message(ui, "THE GRID MUST BE A WHOLE NUMBER " + std::to_string(kMinGridSize) + " TO 256");
    }
  }
  const auto target = EnterNumberOr(ui, "Enter target (Enter: 0) ", 0);
  if (!target) return std::nullopt;
  operand.target = *target;
  for (;;) {
    const auto weight = EnterNumberOr(ui, "Enter weight (Enter: 1) ", 1);
    if (!weight) return std::nullopt;
    if (*weight >= 0) {
      operand.weight = *weight;
      break;
    }
    Message(ui, "THE WEIGHT MUST NOT BE NEGATIVE");
  }
  return operand;
}

void OperandsScreen(Session& session) {
  Ui& ui = session.ui;
  DesignProblem& problem = session.design.problem;
  int16_t choice = 1;
  int page = 0;
  for (;;) {
    ShowTitle(ui, "DESIGN OPERANDS");
    WriteMenuValues(ui, designValueColumn, {{4, std::string(LengthUnitName(problem.unit))}});
    std::vector<std::string> entries;
    for (const Operand& operand : problem.operands) entries.push_back(OperandListText(operand));
    WriteList(ui, entries, ListTop(designOperandMenu), page, "No operand is set.");
    RunMenu(ui, designMenuColumn, designOperandMenu, choice);
    switch (choice) {
      case 1:
        if (const std::optional<Operand> operand = EnterOperand(session)) {
          problem.operands.push_back(*operand);
          page = -1;  // the last page, which shows the new entry
        }
        break;
      case 2:
        DeleteEntry(ui, problem.operands, "Enter number of the operand to delete ");
        break;
      case 3:
        ++page;
        break;
      case 4: {
        static constexpr LetterChoice units[] = {{'m', "mm"}, {'c', "cm"}, {'i', "in"}};
        const LetterChoice* unit = ChooseLetter(ui, "Enter Length Unit (mm, cm, in) ",
                                                "INPUT:  'mm', 'cm', or 'in' ", units);
        if (unit)
          problem.unit = unit->letter == 'c'   ? LengthUnit::kCentimetre
                         : unit->letter == 'i' ? LengthUnit::kInch
                                               : LengthUnit::kMillimetre;
        break;
      }
      default:
        return;
    }
  }
}

// ---- Variables -------------------------------------------------------------------------------

// Adds the variables of one kind on the surfaces typed, each with the bounds typed; a set the
// system cannot take is refused with the setup file's reason and nothing is added.
void AddVariables(Session& session) {
  Ui& ui = session.ui;
  DesignState& design = session.design;
  const int16_t choice = ChooseKind(ui, "ADD VARIABLES", variableKindMenu, VariableText);
  if (choice < 1 || choice > kVariableKinds) return;
  Variable variable;
  variable.kind = static_cast<VariableKind>(choice - 1);
  ShowTitle(ui, "ADD VARIABLES");
  ui.console.MoveCursor(1, 3);
  ui.console.Write(std::string(DescribeVariableKind(variable.kind).name) + ": " +
                   std::string(DescribeVariableKind(variable.kind).description));
  std::vector<int> surfaces = {0};
  if (variable.kind != VariableKind::kFocus) {
    const bool glass =
        variable.kind == VariableKind::kIndex || variable.kind == VariableKind::kAbbe;
    const bool gap = glass || variable.kind == VariableKind::kSeparation;
    const auto typed =
        EnterSurfaces(ui, gap ? "Enter the surfaces before the gaps, such as 1 or 1-3 "
                              : "Enter surface numbers, such as 3 or 1-6 ");
    if (!typed) return;
    surfaces = *typed;
  }
  if (variable.kind == VariableKind::kAspheric) {
    const auto power = EnterLimited(ui, "Enter power of r of the term (4, 6, ... 16) ", 2, true,
                                    "ENTER AN EVEN POWER 2 TO 16");
    if (!power) return;
    if (*power > 16 || static_cast<int>(*power) % 2 != 0)
      return Refuse(ui, "ENTER AN EVEN POWER 2 TO 16");
    variable.term = static_cast<int>(*power) / 2 - 1;
  }
  const auto lower = EnterNumberOr(ui, "Enter lower bound (Enter: none) ", -kNoBound);
  if (!lower) return;
  const auto upper = EnterNumberOr(ui, "Enter upper bound (Enter: none) ", kNoBound);
  if (!upper) return;
  if (*lower > *upper) return Refuse(ui, "THE LOWER BOUND IS ABOVE THE UPPER");
  variable.lower = *lower;
  variable.upper = *upper;
  DesignProblem trial = design.problem;
  for (const int s : surfaces) {
    variable.surface = s;
    trial.variables.push_back(variable);
  }
  const std::string fault = SetupFault(trial, design.settings, session.lens);
  if (!fault.empty()) return Refuse(ui, fault);
  design.problem = trial;
}

void VariablesScreen(Session& session) {
  Ui& ui = session.ui;
  DesignProblem& problem = session.design.problem;
  int16_t choice = 1;
  int page = 0;
  for (;;) {
    ShowTitle(ui, "DESIGN VARIABLES");
    std::vector<std::string> entries;
    for (const Variable& variable : problem.variables)
      entries.push_back(VariableListText(variable));
    WriteList(ui, entries, ListTop(designVariableMenu), page, "No variable is set.");
    RunMenu(ui, designMenuColumn, designVariableMenu, choice);
    switch (choice) {
      case 1:
        AddVariables(session);
        page = -1;
        break;
      case 2:
        DeleteEntry(ui, problem.variables, "Enter number of the variable to delete ");
        break;
      case 3:
        ++page;
        break;
      default:
        return;
    }
  }
}

// ---- Glass exchange --------------------------------------------------------------------------

std::string GlassName(const LensSystem& lens, int gap) {
  if (gap < 0 || gap > lens.lastSurface) return {};
  const int entry = lens.catalogueGlass[gap];
  if (entry == kModelGlass || entry < 0 || entry >= static_cast<int>(kGlassTableSize))
    return "nd " + DesignSetupNumber(lens.nd[gap]) + " V " + DesignSetupNumber(lens.abbe[gap]);
  return std::string(kGlassTable[entry].name);
}

void AddGlass(Session& session) {
  Ui& ui = session.ui;
  DesignState& design = session.design;
  ShowTitle(ui, "ADD A GAP OF GLASS TO EXCHANGE");
  ui.console.MoveCursor(1, 3);
  ui.console.Write("The catalogue's glasses nearest the gap's glass are tried in turn, the");
  ui.console.MoveCursor(1, 4);
  ui.console.Write("variables optimized with each; one that lowers the merit is kept.");
  Prompt(ui, "Enter the surface before the gap ");
  const std::optional<int> gap = EnterWholeNumber(ui);
  if (!gap) return;
  Prompt(ui, "Enter the maker (Enter: any) ");
  const std::optional<std::string> maker = ReadLine(ui, kNameLength);
  if (!maker) return;
  GlassChoice choice;
  choice.gap = *gap;
  const std::vector<std::string_view> words = SplitWords(*maker);
  if (words.size() > 1) return Refuse(ui, "A MAKER IS ONE WORD");
  if (!words.empty()) choice.maker = std::string(words.front());
  const auto candidates =
      EnterNumberOr(ui, "Enter glasses to try each pass (Enter: 6) ", choice.candidates);
  if (!candidates) return;
  if (*candidates != std::floor(*candidates) || *candidates < 1 || *candidates > 100)
    return Refuse(ui, "ENTER A WHOLE NUMBER 1 TO 100");
  choice.candidates = static_cast<int>(*candidates);
  DesignProblem trial = design.problem;
  trial.glasses.push_back(choice);
  const std::string fault = SetupFault(trial, design.settings, session.lens);
  if (!fault.empty()) return Refuse(ui, fault);
  design.problem = trial;
}

void GlassScreen(Session& session) {
  Ui& ui = session.ui;
  DesignProblem& problem = session.design.problem;
  int16_t choice = 1;
  int page = 0;
  for (;;) {
    ShowTitle(ui, "GLASS EXCHANGE");
    std::vector<std::string> entries;
    for (const GlassChoice& glass : problem.glasses)
      entries.push_back(GlassListText(glass) + "  now " + GlassName(session.lens, glass.gap));
    WriteList(ui, entries, ListTop(designGlassMenu), page, "No glass is exchanged.");
    RunMenu(ui, designMenuColumn, designGlassMenu, choice);
    switch (choice) {
      case 1:
        AddGlass(session);
        page = -1;
        break;
      case 2:
        DeleteEntry(ui, problem.glasses, "Enter number of the gap to delete ");
        break;
      default:
        return;
    }
  }
}

// ---- Constraints, search and budget ----------------------------------------------------------

std::string LimitText(double value) { return value > 0 ? Fixed(value, 13, 6) : "          off"; }

void ConstraintsScreen(Session& session) {
  Ui& ui = session.ui;
  Constraints& constraints = session.design.problem.constraints;
  static constexpr std::string_view kPrompts[] = {
      "Enter least centre thickness of glass (0: off) ",
      "Enter least edge thickness of glass (0: off) ",
      "Enter least centre thickness of air (0: off) ",
      "Enter least edge thickness of air (0: off) ",
      "Enter most total length, surface 1 to image (0: off) ",
  };
  int16_t choice = 1;
  for (;;) {
    ShowTitle(ui, "DESIGN CONSTRAINTS");
    std::vector<MenuValue> values;
    for (int k = 0; k < 5; ++k)
      values.push_back({k + 1, LimitText(constraints.*kDesignConstraints[k].value)});
    WriteMenuValues(ui, designValueColumn, values);
    Message(ui, "Edges at the smaller clear radius of a gap's two surfaces; 0 turns a limit off");
    RunMenu(ui, designMenuColumn, designConstraintMenu, choice);
    if (choice < 1 || choice > 5) return;
    const auto value =
        EnterLimited(ui, kPrompts[choice - 1], 0, false, "A LIMIT MUST NOT BE NEGATIVE");
    if (value) constraints.*kDesignConstraints[choice - 1].value = *value;
  }
}

void SearchScreen(Session& session) {
  Ui& ui = session.ui;
  DesignSettings& settings = session.design.settings;
  int16_t choice = 1;
  for (;;) {
    ShowTitle(ui, "SEARCH AND BUDGET");
    const GlobalSearchSettings& global = settings.global;
    WriteMenuValues(ui, designValueColumn,
                    {{1, global.starts > 1 ? Integer(global.starts, 13) : "          off"},
                     {2, Integer(static_cast<long long>(global.seed), 13)},
                     {3, Fixed(global.spread, 13, 6)},
                     {4, Integer(global.iterations, 13)},
                     {5, Integer(settings.leastSquares.maxIterations, 13)},
                     {6, Scientific(settings.leastSquares.relativeChange, 13)},
                     {7, settings.budget.evaluations > 0 ? Integer(settings.budget.evaluations, 13)
                                                         : "         none"},
                     {8, settings.budget.seconds > 0 ? Fixed(settings.budget.seconds, 13, 1)
                                                     : "         none"}});
    RunMenu(ui, designMenuColumn, designSearchMenu, choice);
    std::optional<double> value;
    switch (choice) {
      case 1:
        value = EnterLimited(ui, "Enter number of starts (0: no global search) ", 0, true,
                             "ENTER A WHOLE NUMBER, 0 OR MORE");
        if (value) settings.global.starts = static_cast<int>(std::min(*value, 100000.0));
        break;
      case 2:
        value = EnterLimited(ui, "Enter seed of the quasi-random starts ", 0, true,
                             "ENTER A WHOLE NUMBER, 0 OR MORE");
        if (value) settings.global.seed = static_cast<uint64_t>(std::min(*value, 2147483647.0));
        break;
      case 3:
        value = EnterLimited(ui, "Enter spread of a variable without bounds, in its sizes ", 0,
                             false, "THE SPREAD MUST BE MORE THAN 0");
        if (value && *value > 0) settings.global.spread = *value;
        break;
      case 4:
        value = EnterLimited(ui, "Enter iterations of each start ", 1, true,
                             "ENTER A WHOLE NUMBER, 1 OR MORE");
        if (value) settings.global.iterations = static_cast<int>(std::min(*value, 10000.0));
        break;
      case 5:
        value = EnterLimited(ui, "Enter maximum number of iterations ", 1, true,
                             "ENTER A WHOLE NUMBER, 1 OR MORE");
        if (value) settings.leastSquares.maxIterations = static_cast<int>(std::min(*value, 1e5));
        break;
      case 6:
        value = EnterLimited(ui, "Enter relative merit change at which to stop ", 0, false,
                             "THE TOLERANCE MUST BE MORE THAN 0");
        if (value && *value > 0) settings.leastSquares.relativeChange = *value;
        break;
      case 7:
        value = EnterLimited(ui, "Enter most merit evaluations (0: no limit) ", 0, true,
                             "ENTER A WHOLE NUMBER, 0 OR MORE");
        if (value) settings.budget.evaluations = static_cast<long>(std::min(*value, 2e9));
        break;
      case 8:
        value = EnterLimited(ui, "Enter most seconds of a run (0: no limit) ", 0, false,
                             "THE TIME MUST NOT BE NEGATIVE");
        if (value) settings.budget.seconds = *value;
        break;
      default:
        return;
    }
  }
}

// ---- Setup files -----------------------------------------------------------------------------

void ReadSetupFile(Session& session) {
  Ui& ui = session.ui;
  for (;;) {
    ShowTitle(ui, "READ A SETUP FILE");
    Prompt(ui, "Enter Name of Setup File to read ");
    const std::string name = ReadLine(ui, kNameLength).value_or("");
    if (name.empty()) return;
    const FileRead read = ReadFile(name, kLargestSetup + 1);
    std::string refusal;
    if (read.status == FileRead::Status::kMissing) {
      refusal = "The File, " + name + ", Does Not Exist";
    } else if (read.status == FileRead::Status::kDirectory) {
      refusal = "The Name, " + name + ", Is a Directory";
    } else if (read.status != FileRead::Status::kRead) {
      refusal = "The File, " + name + ", Cannot Be Read (" +
                (read.reason.empty() ? std::string("not a file") : read.reason) + ")";
    } else if (read.bytes.size() > kLargestSetup) {
      refusal = "The File, " + name + ", Is Too Large for a Setup";
    } else {
      const DecodedText text = DecodeTextFile(read.bytes);
      if (!text.error.empty()) {
        refusal = "The File, " + name + ", Is Not Text: " + text.error;
      } else {
        const DesignSetupParse parse = ParseDesignSetup(text.text, session.lens);
        if (parse.ok) {
          session.design.problem = parse.setup.problem;
          session.design.settings = parse.setup.settings;
          return;
        }
        refusal = name + ": " + parse.error;
      }
    }
    Message(ui, refusal);
    if (AskYesNo(ui, "Do you want to try again?") != kYes) return;
  }
}

void WriteSetupFile(Session& session) {
  Ui& ui = session.ui;
  int16_t overwriteChoice = 1;
  std::string refusal;
  for (;;) {
    ShowTitle(ui, "WRITE A SETUP FILE");
    if (!refusal.empty()) Message(ui, refusal);
    Prompt(ui, "Enter Name of File to Contain the Setup ");
    const std::string name = ReadLine(ui, kNameLength).value_or("");
    if (name.empty()) return;
    std::string reason;
    switch (CheckFile(name, reason)) {
      case FileCheck::kUsable:
        Message(ui, "The File, " + name + ", Already Exists");
        RunMenu(ui, overwriteMenuColumn, overwriteMenu, overwriteChoice);
        if (overwriteChoice != 1) {
          refusal.clear();
          continue;
        }
        break;
      case FileCheck::kDirectory:
        refusal = "The Name, " + name + ", Is a Directory";
        continue;
      case FileCheck::kNoAccess:
        refusal = "The File, " + name + ", Cannot Be Written (" + reason + ")";
        continue;
      case FileCheck::kMissing:
        break;
    }
    const std::string text = DesignSetupText(session.design.problem, session.design.settings);
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    std::string error;
    if (!ReplaceFile(name, bytes, error)) {
      refusal = "The File, " + name + ", Cannot Be Saved (" + error + ")";
      continue;
    }
    return;
  }
}

// ---- The run ---------------------------------------------------------------------------------

// Shows the run's progress as it goes, a few times a second at most, and ends the run when Esc
// is typed (the best system found so far is its result) or a signal comes (the program then
// unwinds as it does at a key wait).  The search calls it under its own lock, from its
// threads; only the thread that started the run draws and reads the keyboard, so that the
// terminal is only ever used from one thread.
class RunProgress : public DesignObserver {
 public:
  explicit RunProgress(Ui& ui) : ui_(ui), caller_(std::this_thread::get_id()) {}

  void Progress(const DesignProgress& progress) override {
    last_ = progress;
    if (!progress.note.empty()) note_ = progress.note;
    fresh_ = true;
    DrawIfDue();
  }
  bool Cancelled() override {
    if (PendingSignal() != 0 || escaped_) return true;
    if (std::this_thread::get_id() == caller_ && ui_.console.TakeEscapeKey()) {
      escaped_ = true;
      return true;
    }
    DrawIfDue();
    return false;
  }
  // The last progress, drawn now.
  void DrawLast() {
    if (fresh_) Draw();
  }

 private:
  static constexpr std::chrono::milliseconds kRedraw{250};

  void DrawIfDue() {
    if (!fresh_ || std::this_thread::get_id() != caller_) return;
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && now - lastDraw_ < kRedraw) return;
    Draw();
  }

  void Line(int row, std::string_view label, const std::string& value) {
    ui_.console.MoveCursor(1, row);
    ui_.console.Write(label);
    ui_.console.Write(value);
    ui_.console.ClearLineEnd();
  }

  static std::string Merit(double value) {
    return std::isfinite(value) ? Scientific(value, 14) : "          none";
  }

  void Draw() {
    Line(3, "Stage . . . . . . . .", " " + std::string(DescribeDesignStage(last_.stage).name));
    Line(5, "Iteration . . . . . .", Integer(last_.iteration, 14));
    Line(7, "Evaluations . . . . .", Integer(last_.evaluations, 14));
    Line(9, "Merit . . . . . . . .", Merit(last_.merit));
    Line(11, "Best merit. . . . . .", Merit(last_.bestMerit));
    if (last_.starts > 0)
      Line(13, "Starts finished . . .",
           Integer(last_.start, 14) + " of " + std::to_string(last_.starts));
    if (!note_.empty()) Line(15, "Glass taken . . . . .", " " + note_);
    ui_.console.Repaint();
    fresh_ = false;
    drawn_ = true;
    lastDraw_ = std::chrono::steady_clock::now();
  }

  Ui& ui_;
  std::thread::id caller_;
  DesignProgress last_;
  std::string note_;
  bool fresh_ = false;
  bool drawn_ = false;
  std::atomic<bool> escaped_{false};
  std::chrono::steady_clock::time_point lastDraw_;
};

// What Esc does while a run goes on, on the row of the menus' function keys.
constexpr std::string_view kRunHint = "Esc ends the run, keeping the best system found so far";

std::string BudgetLine(const DesignSettings& settings) {
  // Within the 80 columns of the message row whatever the budget.
  std::string text = "The run ends when the merit stops falling";
  const bool seconds = settings.budget.seconds > 0, evaluations = settings.budget.evaluations > 0;
  if (seconds || evaluations) text += ", at ";
  if (seconds) text += DesignSetupNumber(settings.budget.seconds) + " s";
  if (seconds && evaluations) text += " or ";
  if (evaluations) text += std::to_string(settings.budget.evaluations) + " evaluations";
  return text + ".";
}

// The columns of a result table that fit the screen's 80 columns, its rows a page at a time
// under the headings; the printout keeps the whole table.
Table ScreenView(const Table& full, std::initializer_list<int> keep) {
  Table view;
  view.title = full.title;
  view.settings = full.settings;
  for (const int k : keep) view.columns.push_back(full.columns[k]);
  view.columns[0].cutOnScreen = true;
  for (const Row& row : full.rows) {
    Row shown;
    for (const int k : keep)
      shown.cells.push_back(k < static_cast<int>(row.cells.size()) ? row.cells[k]
                                                                   : TableCell::Empty());
    view.AddRow(shown);
  }
  for (const TableNote& note : full.notes)
    if (!note.IsRow()) view.AddNote(note.text);
  std::string heading;
  for (size_t c = 0; c < view.columns.size(); ++c) {
    const int width = view.columns[c].ScreenWidth();
    const std::string h = view.columns[c].heading.substr(0, width);
    const std::string pad(width - h.size(), ' ');
    heading += c == 0 ? h + pad : pad + h;
  }
  const std::vector<std::string> settings = WrapText(full.settings, kColumns, 2);
  constexpr int kFirstRow = 6;
  constexpr int kLastRow = 20;
  int row = kLastRow + 1;
  auto next = [&]() {
    if (row > kLastRow) {
      view.NewPage();
      for (size_t k = 0; k < settings.size(); ++k)
        view.Place(1, 2 + static_cast<int>(k), settings[k]);
      view.Place(1, 4, heading);
      row = kFirstRow;
    }
    return row++;
  };
  for (int r = 0; r < static_cast<int>(view.rows.size()); ++r) view.PlaceRow(1, next(), r);
  for (int n = 0; n < static_cast<int>(view.notes.size()); ++n) view.PlaceNote(1, next(), n);
  if (view.pages.empty()) next();
  return view;
}

void PerformDesign(Session& session) {
  Ui& ui = session.ui;
  DesignState& design = session.design;
  const bool nothingChanges = design.problem.variables.empty() && design.problem.glasses.empty();
  if (design.problem.operands.empty() || nothingChanges) {
    Message(ui, design.problem.operands.empty()
                    ? "NO OPERAND IS SET: NOTHING TO OPTIMIZE"
                    : "NO VARIABLE AND NO GLASS TO EXCHANGE: NOTHING TO OPTIMIZE");
    WaitForKey(ui);
    return;
  }
  if (const std::string fault = SetupFault(design.problem, design.settings, session.lens);
      !fault.empty()) {
    Message(ui, "THE SETUP DOES NOT FIT THIS SYSTEM: " + fault);
    WaitForKey(ui);
    return;
  }
  ShowTitle(ui, "DESIGN OPTIMIZATION RUN");
  Message(ui, BudgetLine(design.settings));
  ui.console.MoveCursor(1, 3);
  ui.console.Write("Measuring the system ...");
  ui.console.MoveCursor(1, kHintRow);
  ui.console.Write(kRunHint);
  ui.console.Repaint();
  RunProgress progress(ui);
  const LensSystem start = session.lens;
  const DesignResult result = OptimizeDesign(design.problem, start, design.settings, &progress);
  // A signal ended the run: the program unwinds from here as from any key wait.
  ThrowIfInterrupted();
  ui.console.MoveCursor(1, kHintRow);
  ui.console.ClearLineEnd();
  progress.DrawLast();
  if (result.stop == DesignStop::kFailed) {
    Message(ui,
            "THE SYSTEM CANNOT BE MEASURED (NO PARAXIAL IMAGE OR NO STOP): NOTHING WAS "
            "OPTIMIZED");
    WaitForKey(ui);
    return;
  }
  Message(ui, "The run has ended: " + std::string(DesignStopText(result.stop)) + ".");
  WaitForKey(ui, "Hit any key to see the result");
  const Table operands = DesignOperandTable(design.problem, result);
  const Table variables = DesignVariableTable(design.problem, start, result);
  ShowTable(ui, ScreenView(operands, {0, 2, 4, 5, 6}));
  WaitForKey(ui);
  ShowTable(ui, ScreenView(variables, {0, 1, 2, 3, 4}));
  if (AskToPrint(ui, "Send optimization results to printer?")) {
    PrintTable(ui, operands);
    PrintTable(ui, variables);
  }
  if (AskYesNo(ui, "Keep the optimized system?") == kYes) {
    session.lens = result.lens;
    session.unsavedChanges = true;
  }
}

// ---- The menu --------------------------------------------------------------------------------

std::string Count(size_t count, std::string_view one, std::string_view many) {
  if (count == 0) return "none";
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

std::string OperandListText(const Operand& operand) { return OperandSetupWords(operand, "  "); }
std::string VariableListText(const Variable& variable) {
  return VariableSetupWords(variable, "  ");
}
std::string GlassListText(const GlassChoice& choice) {
  return "gap " + GlassSetupWords(choice, "  ");
}

void DesignOptimizationMenu(Session& session) {
  Ui& ui = session.ui;
  DesignState& design = session.design;
  for (;;) {
    ShowTitle(ui, "DESIGN OPTIMIZATION");
    const DesignProblem& problem = design.problem;
    int limits = 0;
    for (const DesignConstraint& slot : kDesignConstraints)
      limits += problem.constraints.*slot.value > 0 ? 1 : 0;
    const DesignSettings& settings = design.settings;
    std::string search = settings.global.starts > 1
                             ? std::to_string(settings.global.starts) + " starts"
                             : std::string("least squares");
    if (settings.budget.seconds > 0)
      search += ", " + DesignSetupNumber(settings.budget.seconds) + " s";
    WriteMenuValues(ui, designValueColumn,
                    {{1, Count(problem.operands.size(), "operand", "operands")},
                     {2, Count(problem.variables.size(), "variable", "variables")},
                     {3, Count(static_cast<size_t>(limits), "limit", "limits")},
                     {4, Count(problem.glasses.size(), "gap", "gaps")},
                     {5, search}});
    RunMenu(ui, designMenuColumn, designMenu, design.menuChoice);
    switch (design.menuChoice) {
      case 1:
        OperandsScreen(session);
        break;
      case 2:
        VariablesScreen(session);
        break;
      case 3:
        ConstraintsScreen(session);
        break;
      case 4:
        GlassScreen(session);
        break;
      case 5:
        SearchScreen(session);
        break;
      case 6:
        ReadSetupFile(session);
        break;
      case 7:
        WriteSetupFile(session);
        break;
      case 8:
        PerformDesign(session);
        break;
      default:
        return;
    }
  }
}

}  // namespace lumivane
