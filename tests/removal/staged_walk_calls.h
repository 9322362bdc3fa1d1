// The walk's call table for tests: the stand-in's own calls, counted, each of
// which can be made to fail or be preceded by an action (a swap staged at a
// known point), with every handle checked to be one the walk holds.
#ifndef MARLUN_TESTS_REMOVAL_STAGED_WALK_CALLS_H
#define MARLUN_TESTS_REMOVAL_STAGED_WALK_CALLS_H

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "link_safe_removal.h"

struct WalkStage {
  unsigned calls = 0;   // file calls made so far (CharNextA is not one)
  unsigned failAt = 0;  // this call, counted from 1, fails; 0 for none
  unsigned actAt = 0;   // act runs right before this call
  std::function<void()> act;
  std::map<std::string, std::string> realPaths;  // a real path to answer instead of another
  std::set<HANDLE> open;                         // handles the walk holds
  std::vector<std::string> log;                  // "CreateFileA <path>" and the other calls' names
  bool foreignHandle = false;                    // a call was given a handle the walk does not hold
};

// While it lives, the calls of StagedWalkCalls() answer through stage.
class ScopedWalkStage {
 public:
  explicit ScopedWalkStage(WalkStage& stage);
  ~ScopedWalkStage();
  ScopedWalkStage(const ScopedWalkStage&) = delete;
  ScopedWalkStage& operator=(const ScopedWalkStage&) = delete;
};

WalkCalls StagedWalkCalls(CharNextFunction next = CharNextA);

#endif
