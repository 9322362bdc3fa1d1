// Builds machine folders on disk under the system's temporary directory.
#include "machine_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "ascii_case.h"
#include "file_text.h"
#include "package_items.h"

namespace fs = std::filesystem;

MachineFolder::MachineFolder()
    : folder_("marlun-machine-"), machine_("MARLUN_MACHINE", folder_.Path().c_str()) {
  fs::create_directories(Root() + "/drive_c");
}

// MARLUN_MACHINE is put back first, then the folder goes.
MachineFolder::~MachineFolder() = default;

std::string MachineHostPath(const std::string& root, const std::string& windowsPath) {
  const bool share = windowsPath.compare(0, 2, "\\\\") == 0;
  std::string host = root + (share ? "/unc/" : "/drive_");
  if (!share) host += AsciiLower(windowsPath.at(0));
  for (size_t i = 2; i < windowsPath.size(); ++i) {
    host += windowsPath[i] == '\\' ? '/' : windowsPath[i];
  }
  return host;
}

std::string MachineFolder::HostPath(const std::string& windowsPath) const {
  return MachineHostPath(Root(), windowsPath);
}

void MachineFolder::AddFile(const std::string& windowsPath, const std::string& content) {
  const fs::path host = HostPath(windowsPath);
  fs::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary) << content;
}

void MachineFolder::AddDirectory(const std::string& windowsPath) {
  fs::create_directories(HostPath(windowsPath));
}

void MachineFolder::AddAll(const std::vector<std::string>& windowsPaths) {
  for (const std::string& path : windowsPaths) {
    if (!path.empty() && path.back() == '\\') {
      AddDirectory(path);
    } else {
      AddFile(path);
    }
  }
}

bool MachineFolder::Exists(const std::string& windowsPath) const {
  std::error_code ignored;
  return fs::symlink_status(HostPath(windowsPath), ignored).type() != fs::file_type::not_found;
}

void MachineFolder::WriteRegistry(const std::string& text) {
  std::ofstream(Root() + "/registry.reg", std::ios::binary) << text;
}

std::string MachineFolder::ReadRegistry() const { return ReadWholeFile(Root() + "/registry.reg"); }

std::string StandardRegistryText() {
  return "Windows Registry Editor Version 5.00\r\n"
         "\r\n"
         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall]\r\n"
         "\r\n"
         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
         "marlith]\r\n"
         "\"UninstallString\"=\"C:\\\\Apps\\\\Marlith\\\\marlun.exe C:\\\\Apps\\\\Marlith\"\r\n"
         "\"DisplayName\"=\"MARLITH\"\r\n"
         "\r\n"
         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
         "other]\r\n"
         "\"DisplayName\"=\"Other program\"\r\n"
         "\r\n";
}

std::vector<std::string> PackageFiles(const std::string& installDir) {
  std::vector<std::string> files;
  for (const char* item : kPackageItems) {
    if (!IsPackageDirectory(item)) files.push_back(installDir + "\\" + item);
  }
  return files;
}
