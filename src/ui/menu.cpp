#include "ui/menu.h"

namespace lumivane {
namespace {

void WriteItem(Ui& ui, int column, const MenuTable& table, int item, bool highlighted) {
  ui.console.MoveCursor(column, MenuRow(item));
  if (highlighted) ui.console.SetColours(kHighlightColours);
  ui.console.Write(table.items[item - 1]);
  ui.console.SetColours(kNormalColours);
}

}  // namespace

void RunMenu(Ui& ui, int column, const MenuTable& table, int16_t& choice) {
  RunMenu(ui, column, table, choice, {});
}

uint8_t RunMenu(Ui& ui, int column, const MenuTable& table, int16_t& choice,
                std::span<const uint8_t> functionKeys) {
  if (choice < 1 || choice > table.count) choice = 1;
  for (int k = 1; k <= table.count; ++k) WriteItem(ui, column, table, k, false);
  ui.console.MoveCursor(1, kPromptRow);
  ui.console.Write("Select Option with key letter or arrows");
  ui.console.ClearLineEnd();
  WriteItem(ui, column, table, choice, true);
  for (;;) {
    ui.lastKey = ui.console.ReadKeyCode();
    if (ui.lastKey == kExtendedKey) {
      ui.lastKey = ui.console.ReadKeyCode();
      if (ui.lastKey == kDownCode) {
        WriteItem(ui, column, table, choice, false);
        choice = choice < table.count ? choice + 1 : 1;
      } else if (ui.lastKey == kUpCode) {
        WriteItem(ui, column, table, choice, false);
        choice = choice > 1 ? choice - 1 : table.count;
      } else {
        for (uint8_t key : functionKeys)
          if (ui.lastKey == key) return key;
      }
    } else if (ui.lastKey != kEnterKey) {
      const auto p = table.Keys().find(static_cast<char>(ui.lastKey));
      if (p != std::string_view::npos) {
        int item = static_cast<int>(p) + 1;
        if (item > table.count) item -= table.count;
        ui.lastKey = kEnterKey;
        WriteItem(ui, column, table, choice, false);
        choice = static_cast<int16_t>(item);
      } else {
        ui.console.MoveCursor(1, kMessageRow);
        ui.console.Write("YOU MUST USE A KEY LETTER OR UP OR DOWN ARROWS");
      }
    }
    WriteItem(ui, column, table, choice, true);
    if (ui.lastKey == kEnterKey) return 0;
  }
}

void WriteMenuValues(Ui& ui, int column, std::span<const MenuValue> values) {
  for (const MenuValue& value : values) {
    ui.console.MoveCursor(column, MenuRow(value.item));
    ui.console.Write(value.text);
  }
}

std::vector<const Analysis*> AnalysesOfMenu(AnalysisMenu menu) {
  std::vector<const Analysis*> analyses;
  for (const Analysis& analysis : Analyses())
    if (analysis.menu == menu) analyses.push_back(&analysis);
  return analyses;
}

MenuTable AnalysisMenuTable(AnalysisMenu menu, MenuItem quit) {
  std::vector<MenuItem> items;
  for (const Analysis* analysis : AnalysesOfMenu(menu))
    items.push_back({analysis->menuItem, analysis->menuKey});
  items.push_back(quit);
  return MakeMenu(items);
}

}  // namespace lumivane
