// Version strings through the version API, as Explorer shows them; the
// manifest as the loader reads it, RT_MANIFEST 1.
#include "resource_check.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "probe_report.h"

namespace {

std::string VersionString(const std::vector<char>& info, const char* block, const char* name) {
  const std::string path = std::string("\\StringFileInfo\\") + block + "\\" + name;
  char* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) ||
      length == 0)
    return "<none>";
  return std::string(value);
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

void CheckVersionResource(const char* exePath) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(exePath, &ignored);
  if (!Check(size != 0, "version resource present", "error %lu", GetLastError())) return;
  std::vector<char> info(size);
  if (!Check(GetFileVersionInfoA(exePath, 0, size, info.data()) != FALSE,
             "version resource readable", "error %lu", GetLastError()))
    return;

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedLength = 0;
  if (!Check(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedLength) &&
                 fixedLength >= sizeof *fixed && fixed->dwSignature == 0xFEEF04BD,
             "version fixed part", "length %u", fixedLength))
    return;
  Check(fixed->dwFileType == VFT_APP && fixed->dwFileOS == VOS_NT_WINDOWS32,
        "version: an application for 32-bit Windows NT", "type %lu os 0x%lX", fixed->dwFileType,
        fixed->dwFileOS);

  WORD* translation = nullptr;
  UINT translationLength = 0;
  if (!Check(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                            reinterpret_cast<void**>(&translation), &translationLength) &&
                 translationLength >= 4 && translation[0] == 0x0409 && translation[1] == 1200,
             "version translation US English, Unicode", "length %u", translationLength))
    return;
  const char* block = "040904b0";
  const struct {
    const char* name;
    const char* expected;
  } strings[] = {
      {"FileDescription", "Uninstall MARLITH"},
      {"OriginalFilename", "marlun.exe"},
      {"ProductName", "MARLITH"},
  };
  for (const auto& row : strings) {
    const std::string value = VersionString(info, block, row.name);
    Check(value == row.expected, (std::string("version ") + row.name).c_str(), "\"%s\"",
          value.c_str());
  }
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "%lu.%lu.%lu.%lu", fixed->dwFileVersionMS >> 16,
                fixed->dwFileVersionMS & 0xFFFF, fixed->dwFileVersionLS >> 16,
                fixed->dwFileVersionLS & 0xFFFF);
  const std::string fileVersion = VersionString(info, block, "FileVersion");
  Check(fileVersion == numbers, "version FileVersion text matches the fixed numbers",
        "\"%s\" vs %s", fileVersion.c_str(), numbers);
  Note("version %s", numbers);
}

void CheckManifest(const char* exePath) {
  HMODULE module = LoadLibraryExA(exePath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!Check(module != nullptr, "exe loads as a data file", "error %lu", GetLastError())) return;
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  if (Check(found != nullptr, "manifest RT_MANIFEST 1 present", "error %lu", GetLastError())) {
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
    const std::string manifest(bytes, SizeofResource(module, found));
    Check(Contains(manifest, "level=\"requireAdministrator\""),
          "manifest requests requireAdministrator", "not found");
    Check(Contains(manifest, "uiAccess=\"false\""), "manifest asks no UI access", "not found");
    Check(Contains(manifest, "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>") &&
              Contains(manifest, "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>"),
          "manifest lists Windows 7 and Windows 10 as supported", "not found");
    Check(
        Contains(manifest,
                 "<application xmlns=\"urn:schemas-microsoft-com:asm.v3\"><windowsSettings>") &&
            Contains(
                manifest,
                "<dpiAware "
                "xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>"),
        "manifest declares system DPI awareness (asm.v3 application settings)", "not found");
    Check(!Contains(manifest, "Microsoft.Windows.Common-Controls"),
          "manifest asks no common controls version 6", "found");
  }
  FreeLibrary(module);
}
