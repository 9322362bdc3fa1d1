// The desktop is made while the probe's process sits on the new station,
// then the probe goes back to its own.
#include "unseen_station.h"

#include <cstdio>

#include "probe_report.h"

namespace {

constexpr char kStationName[] = "MarlunProbeStation";
constexpr char kDesktopName[] = "Default";

bool StationVisible(HWINSTA station, bool* visible) {
  USEROBJECTFLAGS flags;
  if (!GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, nullptr)) return false;
  *visible = (flags.dwFlags & WSF_VISIBLE) != 0;
  return true;
}

}  // namespace

bool MakeUnseenDesktop(UnseenDesktop* unseen) {
  const HWINSTA own = GetProcessWindowStation();
  unseen->desktop = nullptr;
  unseen->station = CreateWindowStationA(kStationName, 0, WINSTA_ALL_ACCESS, nullptr);
  if (!Check(unseen->station != nullptr, "a window station of its own is made", "error %lu",
             GetLastError()))
    return false;
  bool ownVisible = false;
  bool newVisible = true;
  Check(StationVisible(own, &ownVisible) && ownVisible, "the probe's own station is visible",
        "WSF_VISIBLE clear or no answer");
  Check(StationVisible(unseen->station, &newVisible) && !newVisible,
        "the new station is not visible (WSF_VISIBLE clear)", "visible or no answer");
  DWORD error = ERROR_SUCCESS;
  if (SetProcessWindowStation(unseen->station)) {
    unseen->desktop = CreateDesktopA(kDesktopName, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    error = GetLastError();
    SetProcessWindowStation(own);
  } else {
    error = GetLastError();
  }
  std::snprintf(unseen->name, sizeof unseen->name, "%s\\%s", kStationName, kDesktopName);
  return Check(unseen->desktop != nullptr, "a desktop on it is made", "error %lu", error);
}

void CloseUnseenDesktop(const UnseenDesktop& unseen) {
  if (unseen.desktop != nullptr) CloseDesktop(unseen.desktop);
  if (unseen.station != nullptr) CloseWindowStation(unseen.station);
}
