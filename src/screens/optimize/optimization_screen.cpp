#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "core/optimize/glass_boundary.h"
#include "core/text/number_format.h"
#include "screens/optimize/design_screen.h"
#include "screens/optimize/optimization_screens.h"
#include "ui/menu.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

enum OptimizationItem {
  kVariables = 1,
  kAberrations,
  kFocalLength,
  kOutputs,
  kControls,
  kPerform,
  kQuitOptimization
};
enum VariableItem { kCurvatureItem = 1, kSeparationItem, kIndexItem, kAbbeItem, kQuitVariables };
enum FocalItem { kTargetItem = 1, kWeightItem, kQuitFocal };
enum ControlItem { kAutomaticItem = 1, kMaxIterationsItem, kChangeLimitItem, kQuitControl };

// Values stand right behind their items.
constexpr int kVariableFlagColumn = 46;
constexpr int kWeightColumn = 50;
constexpr int kFocalValueColumn = 50;
constexpr int kOutputFlagColumn = 51;
constexpr int kControlValueColumn = 51;

constexpr std::array<std::string_view, kAberrationKinds + 1> kWeightPrompts{
    "",
    "Enter weight for spherical aberration ",
    "Enter weight for tangential coma ",
    "Enter weight for sagittal astigmatism ",
    "Enter weight for tangential astigmatism ",
    "Enter weight for distortion ",
    "Enter weight for axial color ",
    "Enter weight for lateral color ",
    "Enter weight for marginal chromatic ",
};

std::string FlagText(bool flag) { return flag ? "  yes" : "   no"; }

// A glass may be made variable only while it lies inside the glass map's region.
void ToggleGlassFlag(Session& session, int surface, bool& flag) {
  if (GlassInsideBoundary(session.lens.nd[surface], session.lens.abbe[surface])) {
    flag = !flag;
  } else {
    Message(session.ui, "Glass is outside boundaries. Glass remains frozen.");
    flag = false;
  }
}

void SurfaceVariableScreen(Session& session, int surface) {
  Console& console = session.ui.console;
  OptimizationSettings& settings = session.optimization;
  int16_t choice = kCurvatureItem;
  console.ClearScreen();
  do {
    console.MoveCursor(1, kTitleRow);
    console.WriteLine("SURFACE " + std::to_string(surface) + " VARIABLE SELECTION MENU");
    WriteMenuValues(session.ui, kVariableFlagColumn,
                    {{kCurvatureItem, FlagText(settings.curvVariable[surface])},
                     {kSeparationItem, FlagText(settings.separationVariable[surface])},
                     {kIndexItem, FlagText(settings.ndVariable[surface])},
                     {kAbbeItem, FlagText(settings.abbeVariable[surface])}});
    RunMenu(session.ui, variableMenuTableColumn, variableMenuTable, choice);
    // Cleared before the choice is carried out, so a message stays while the menu is redrawn.
    console.ClearScreen();
    switch (choice) {
      case kCurvatureItem:
        settings.curvVariable[surface] = !settings.curvVariable[surface];
        break;
      case kSeparationItem:
        settings.separationVariable[surface] = !settings.separationVariable[surface];
        break;
      case kIndexItem:
        ToggleGlassFlag(session, surface, settings.ndVariable[surface]);
        break;
      case kAbbeItem:
        ToggleGlassFlag(session, surface, settings.abbeVariable[surface]);
        break;
      default:
        break;
    }
  } while (choice != kQuitVariables);
}

}  // namespace

void OptimizationMenu(Session& session) {
  Ui& ui = session.ui;
  // F3 opens the designer's optimizer, as it opens the wave-optics analyses beside the exact
  // ones; row 25 says so.
  static constexpr uint8_t kDesignKey = kF1Code + 2;
  static constexpr uint8_t functionKeys[] = {kDesignKey};
  int16_t choice = kVariables;
  for (;;) {
    ShowTitle(ui, "OPTIMIZATION MENU");
    ui.console.MoveCursor(1, kHintRow);
    ui.console.Write(kDesignHint);
    // The key leaves the highlighted item as it was, Quit too: the menu comes back after it.
    if (RunMenu(ui, optimizationMenuTableColumn, optimizationMenuTable, choice, functionKeys) ==
        kDesignKey) {
      DesignOptimizationMenu(session);
      continue;
    }
    // The hint is the menu's: the screens of its items take no function key.
    ui.console.MoveCursor(1, kHintRow);
    ui.console.ClearLineEnd();
    switch (choice) {
      case kVariables:
        VariableSelectionScreen(session);
        break;
      case kAberrations:
        AberrationSelectionScreen(session);
        break;
      case kFocalLength:
        FocalLengthScreen(session);
        break;
      case kOutputs:
        OutputSelectionScreen(session);
        break;
      case kControls:
        OptimizationControlScreen(session);
        break;
      case kPerform:
        PerformOptimization(session);
        break;
      default:
        break;
    }
    if (choice == kQuitOptimization) return;
  }
}

void VariableSelectionScreen(Session& session) {
  const int lastSurface = std::min<int>(session.lens.lastSurface, kMaxLastSurface);
  for (int surface = 1; surface <= lastSurface; ++surface) SurfaceVariableScreen(session, surface);
}

void AberrationSelectionScreen(Session& session) {
  OptimizationSettings& settings = session.optimization;
  const int16_t quit = aberrationMenuTable.count;
  int16_t choice = 1;
  do {
    ShowTitle(session.ui, "ABERRATION SELECTION MENU");
    std::array<MenuValue, kAberrationKinds> weights;
    for (int k = 1; k <= kAberrationKinds; ++k)
      weights[k - 1] = {k, Fixed(settings.aberrationWeight[k], 13, 6)};
    WriteMenuValues(session.ui, kWeightColumn, weights);
    RunMenu(session.ui, aberrationMenuTableColumn, aberrationMenuTable, choice);
    if (choice >= 1 && choice <= kAberrationKinds) {
      Prompt(session.ui, kWeightPrompts[choice]);
      if (const auto value = EnterReal(session.ui)) settings.aberrationWeight[choice] = *value;
    }
  } while (choice != quit);
}

void FocalLengthScreen(Session& session) {
  OptimizationSettings& settings = session.optimization;
  int16_t choice = kTargetItem;
  do {
    ShowTitle(session.ui, "SET TARGET FOCAL LENGTH");
    WriteMenuValues(session.ui, kFocalValueColumn,
                    {{kTargetItem, Fixed(settings.targetFocalLength, 13, 6)},
                     {kWeightItem, Fixed(settings.focalLengthWeight, 13, 6)}});
    Message(session.ui, "Enter '0.0' to turn off focal length constraint");
    RunMenu(session.ui, focalMenuTableColumn, focalMenuTable, choice);
    if (choice == kTargetItem) {
      Prompt(session.ui, "Enter target focal length ");
      if (const auto value = EnterReal(session.ui)) settings.targetFocalLength = *value;
    } else if (choice == kWeightItem) {
      Prompt(session.ui, "Enter focal length weight ");
      if (const auto value = EnterReal(session.ui)) settings.focalLengthWeight = *value;
    }
  } while (choice != kQuitFocal);
}

void OutputSelectionScreen(Session& session) {
  OptimizationSettings& settings = session.optimization;
  const int16_t quit = outputMenuTable.count;
  int16_t choice = 1;
  do {
    ShowTitle(session.ui, "OUTPUT SELECTION MENU");
    std::array<MenuValue, kOutputSwitches> switches;
    for (int k = 1; k <= kOutputSwitches; ++k)
      switches[k - 1] = {k, FlagText(settings.outputSwitch[k])};
    WriteMenuValues(session.ui, kOutputFlagColumn, switches);
    RunMenu(session.ui, outputMenuTableColumn, outputMenuTable, choice);
    if (choice >= 1 && choice <= kOutputSwitches)
      settings.outputSwitch[choice] = !settings.outputSwitch[choice];
  } while (choice != quit);
}

void OptimizationControlScreen(Session& session) {
  OptimizationSettings& settings = session.optimization;
  int16_t choice = kAutomaticItem;
  do {
    ShowTitle(session.ui, "OPTIMIZATION CONTROL MENU");
    WriteMenuValues(session.ui, kControlValueColumn,
                    {{kAutomaticItem, FlagText(settings.automaticIteration)},
                     {kMaxIterationsItem, Integer(settings.maxIterations, 13)},
                     {kChangeLimitItem, Scientific(settings.errorChangeLimit, 13)}});
    RunMenu(session.ui, controlMenuTableColumn, controlMenuTable, choice);
    switch (choice) {
      case kAutomaticItem:
        settings.automaticIteration = !settings.automaticIteration;
        break;
      case kMaxIterationsItem:
        Prompt(session.ui, "Enter maximum number of iterations to perform ");
        // A line that is no whole number is asked for again, as every whole-number entry is.
        if (const auto value = EnterWholeNumber(session.ui))
          settings.maxIterations = static_cast<int16_t>(*value);
        break;
      case kChangeLimitItem:
        Prompt(session.ui, "Enter limit on error function change");
        if (const auto value = EnterReal(session.ui)) settings.errorChangeLimit = *value;
        break;
      default:
        break;
    }
  } while (choice != kQuitControl);
}

}  // namespace lumivane
