// A scenario's machine made on Windows (or Wine) from inside, and taken away
// again: everything made is recorded, and only that is ever removed.
#ifndef MARLUN_TESTS_WINE_SCENARIO_MACHINE_H
#define MARLUN_TESTS_WINE_SCENARIO_MACHINE_H

#include <windows.h>

#include <string>
#include <vector>

#include "scenario_description.h"

// One thing this program made: a file, directory or link (by a literal path
// that starts with the \\?\ prefix), a key, or a value in a key it did not make.
struct MadeThing {
  enum Kind { kFile, kDirectory, kKey, kValue, kLink, kRunnersLink } kind;
  std::wstring path;  // files and directories
  HKEY root;          // keys and values
  std::string subkey;
  REGSAM view;
  std::string name;  // values
};

struct MadeMachine {
  std::vector<MadeThing> made;  // in the order made; removed in reverse
};

// True on a 64-bit Windows, where this 32-bit program sees two registry views.
bool IsWow64();

// Why the machine can't be used at all, or empty: a marlith Uninstall key (in
// either view) or a marlith.lnk on a desktop that this program did not make,
// or no right to write the Uninstall key (no elevated prompt).
std::string ReasonToRefuseMachine();

// Makes the scenario's items (and the program's copy from exeSource, the
// planted DLL from plantedSource, the links); false with *problem when an item
// already exists that is not this program's (nothing is changed then) or can't
// be made, and *unsupported when this system can't make it at all (a junction).
bool PrepareMachine(const ScenarioDescription& scenario, const char* exeSource,
                    const char* plantedSource, MadeMachine* machine, std::string* problem,
                    bool* unsupported);

// The "end state" check: the items left against the kept ones.
void CheckEndState(const ScenarioDescription& scenario);

// With "snapshot": the end state whole, one "# state" line each, sorted: "d|f|l
// PATH[ read-only]" for every item's path and everything below the item
// directories (and the program's copy); "key Uninstall\..." and "value
// Uninstall\...|<the value as a registry-editor file writes it>" for the
// Uninstall key of the view the program sees and everything below it.
void PrintEndState(const ScenarioDescription& scenario);

// The string value NAME of KEY (as a description names a key) in *data; false
// when it is missing or no string.
bool ReadStringValue(const std::string& key, const std::string& name, int bits, std::string* data);

// True when the file or directory exists (a literal path).
bool PathExists(const std::string& path);

// Removes everything made, deepest first; the paths that stayed, or empty.
std::string RemoveMadeMachine(MadeMachine* machine);

#endif
