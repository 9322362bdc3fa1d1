// Short (8.3) names as NTFS gives them: the rules as pure functions over one
// directory's names, and the machine's setting of which drives have them.
#ifndef MARLUN_HOSTED_SHORT_NAMES_H
#define MARLUN_HOSTED_SHORT_NAMES_H

#include <string>
#include <string_view>
#include <vector>

// A name that is a valid 8.3 name as it stands, in any case: one to eight
// characters, optionally a period and one to three more, all of them
// characters a short name may hold. NTFS gives such a name no other.
bool IsShortNameAsIs(std::string_view name);

// The short name of each of names (one directory's entries, in the order
// their short names were made), or "" where the name is its own short name.
// No two results, and no result and a name kept as it is, are equal without
// regard to case.
std::vector<std::string> MakeShortNames(const std::vector<std::string>& names);

// The group of names whose short names can collide with name's: names of
// different groups never share a short name.
std::string ShortNameGroup(const std::string& name);

// Whether the machine's drive (an upper-case letter) makes short names: the
// letters in the machine folder's file short_names, or C alone when there is
// no such regular file.
bool DriveHasShortNames(char drive);

// The host name in directory dir whose short name is name (case ignored), or "".
std::string FindByShortName(int dir, const std::string& name);

// The short name of host name hostName in directory dir: the name itself
// when it is its own short name; "" when the directory can't be listed.
std::string ShortNameIn(int dir, const std::string& hostName);

#endif
