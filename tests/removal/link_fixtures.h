// Links in a machine folder for the walk's tests: one planted at a path, and
// the package's data beside a link to a copy of it outside, swappable.
#ifndef MARLUN_TESTS_REMOVAL_LINK_FIXTURES_H
#define MARLUN_TESTS_REMOVAL_LINK_FIXTURES_H

#include <set>
#include <string>

#include "machine_folder.h"

// A link at windowsPath to a host link text ("/Out" is C:\Out), owned by root
// (as an administrator's) or by an ordinary user; without root every link the
// test makes is already an ordinary user's.
void MakeLink(const MachineFolder& machine, const std::string& windowsPath,
              const std::string& target, bool users);

// The package in C:\Apps\Marlith; beside data, a link data.link to C:\Out\data
// holding files of the same names; Swap exchanges data and data.link in one step.
class SwappableData {
 public:
  explicit SwappableData(bool usersLink);

  void Swap() const;
  bool OutsideUnchanged() const;
  const MachineFolder& Machine() const { return machine_; }

 private:
  MachineFolder machine_;
  std::set<std::string> outside_;
};

#endif
