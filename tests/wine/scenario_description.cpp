// Parses the description's lines; unknown directives are errors, so that a
// misspelt line never silently drops a check.
#include "scenario_description.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string MachineItem::Label() const {
  if (kind == "value") return kind + " " + path + "|" + name;
  return kind + " " + path;
}

namespace {

// "KEY|NAME|DATA" split at its first two bars.
bool SplitValue(const std::string& text, MachineItem* item) {
  const size_t first = text.find('|');
  const size_t second = first == std::string::npos ? first : text.find('|', first + 1);
  if (second == std::string::npos) return false;
  item->path = text.substr(0, first);
  item->name = text.substr(first + 1, second - first - 1);
  item->data = text.substr(second + 1);
  return true;
}

bool AddItem(const std::string& kind, const std::string& rest, ScenarioDescription* scenario) {
  MachineItem item{kind, rest, "", "", false, false, 0};
  // "read-only" marks an item made before, or makes a read-only file.
  for (MachineItem& made : scenario->items) {
    if (kind == "read-only" && made.path == rest && made.kind != "key" && made.kind != "value") {
      made.readOnly = true;
      return true;
    }
  }
  if (kind == "read-only") {
    item.kind = "file";
    item.readOnly = true;
  } else if ((kind == "value" || kind == "value-dword") && !SplitValue(rest, &item)) {
    return false;
  }
  if (kind == "value-dword") {
    char* end = nullptr;
    item.kind = "value";
    item.dword = true;
    item.dwordData = std::strtoul(item.data.c_str(), &end, 16);
    if (item.data.empty() || *end != '\0') return false;
  }
  scenario->items.push_back(item);
  return true;
}

bool ApplyLine(const std::string& name, const std::string& rest, ScenarioDescription* scenario) {
  ProbeOptions& run = scenario->run;
  if (name == "scenario")
    run.scenario = rest;
  else if (name == "what") {
  } else if (name == "bits")
    scenario->bits = std::atoi(rest.c_str());
  else if (name == "exe")
    run.exe = rest;
  else if (name == "tail")
    scenario->tail = rest;
  else if (name == "command-line") {
    scenario->wholeCommandLine = true;
    run.commandLine = rest;
  } else if (name == "command-from-entry")
    scenario->commandFromEntry = rest;
  else if (name == "cwd")
    run.directory = rest;
  else if (name == "profile") {
    run.setUserProfile = true;
    run.userProfile = rest;
  } else if (name == "profile-unset")
    run.unsetUserProfile = true;
  else if (name == "end")
    run.end = rest;
  else if (name == "full")
    run.full = true;
  else if (name == "hold")
    run.hold = rest;
  else if (name == "show")
    run.showState = std::atoi(rest.c_str());
  else if (name == "station")
    run.unseen = rest == "unseen";
  else if (name == "link") {
    const size_t bar = rest.find('|');
    if (bar == std::string::npos) return false;
    scenario->links.emplace_back(rest.substr(0, bar), rest.substr(bar + 1));
  } else if (name == "dpi")
    scenario->dpi = std::atoi(rest.c_str());
  else if (name == "short-tail")
    scenario->shortTail = true;
  else if (name == "hidden")
    run.mode = "hidden";
  else if (name == "flood")
    run.flood = true;
  else if (name == "screenshot")
    run.mode = "screenshot";
  else if (name == "no-dialog")
    run.mode = "no-dialog";
  else if (name == "base-size")
    run.baseSize = rest;
  else if (name == "plant")
    scenario->plant = rest;
  else if (name == "marker")
    scenario->marker = rest;
  else if (name == "kept")
    scenario->kept.push_back(rest);
  else if (name == "snapshot")
    scenario->snapshot = true;
  else if (name == "dir" || name == "file" || name == "read-only" || name == "key" ||
           name == "value" || name == "value-dword")
    return AddItem(name, rest, scenario);
  else
    return false;
  return true;
}

}  // namespace

bool ReadScenarioDescription(const char* path, ScenarioDescription* scenario, std::string* error) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    *error = std::string("can't open ") + path;
    return false;
  }
  ProbeOptions& run = scenario->run;
  run.mode = "run";
  run.scenario = "scenario";
  run.directory = "C:\\";
  run.setUserProfile = false;
  run.unsetUserProfile = false;
  run.end = "bm_click";
  run.exeFromCommandLine = false;
  run.full = false;
  run.showState = -1;
  run.unseen = false;
  run.flood = false;
  char line[4096];
  int number = 0;
  bool ok = true;
  while (ok && std::fgets(line, sizeof line, file) != nullptr) {
    ++number;
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty() || text[0] == '#') continue;
    const size_t blank = text.find(' ');
    const std::string name = text.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : text.substr(blank + 1);
    ok = ApplyLine(name, rest, scenario);
    if (!ok)
      *error = std::string(path) + ":" + std::to_string(number) + ": not understood: " + text;
  }
  std::fclose(file);
  if (!ok) return false;
  if (run.exe.empty()) {
    *error = std::string(path) + ": no exe line";
    return false;
  }
  // As the probe forms it: the program's name in quotes, a blank, the tail.
  if (!scenario->wholeCommandLine)
    run.commandLine = "\"" + run.exe + "\"" + (scenario->tail.empty() ? "" : " " + scenario->tail);
  return true;
}
