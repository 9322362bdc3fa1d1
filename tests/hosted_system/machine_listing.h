// Listings of host folders, to show that a call touched nothing it should not.
#ifndef MARLUN_TESTS_MACHINE_LISTING_H
#define MARLUN_TESTS_MACHINE_LISTING_H

#include <set>
#include <string>

// Every entry below folder as a path relative to it: directories end in "/",
// symbolic links read "name -> target", files are plain names.
std::set<std::string> ListTree(const std::string& folder);

#endif
