// A temporary machine folder for tests: drives, files and registry.reg built
// from a short description, and MARLUN_MACHINE pointing at it while it lives.
#ifndef MARLUN_TESTS_MACHINE_FOLDER_H
#define MARLUN_TESTS_MACHINE_FOLDER_H

#include <string>
#include <vector>

#include "scoped_env.h"
#include "temp_folder.h"

class MachineFolder {
 public:
  MachineFolder();
  ~MachineFolder();
  MachineFolder(const MachineFolder&) = delete;
  MachineFolder& operator=(const MachineFolder&) = delete;

  // The host path of the folder, and of a Windows path "X:\a\b" inside it
  // (drive letter lower-cased, backslashes turned into slashes, case kept);
  // "\\server\share\a" is unc/server/share/a.
  const std::string& Root() const { return folder_.Path(); }
  std::string HostPath(const std::string& windowsPath) const;

  // Creates a file (and its parent directories) or a directory.
  void AddFile(const std::string& windowsPath, const std::string& content = "x");
  void AddDirectory(const std::string& windowsPath);
  // Creates every file of the list; names ending in a backslash are directories.
  void AddAll(const std::vector<std::string>& windowsPaths);

  bool Exists(const std::string& windowsPath) const;

  // registry.reg as text (written as given) and as read back.
  void WriteRegistry(const std::string& text);
  std::string ReadRegistry() const;

 private:
  TempFolder folder_;
  ScopedEnv machine_;  // MARLUN_MACHINE names the folder while it lives
};

// The host path of a Windows path "X:\a\b" in the machine folder at root, as
// HostPath makes it.
std::string MachineHostPath(const std::string& root, const std::string& windowsPath);

// The registry.reg text of a standard install of the package: the Uninstall
// key with its two values, beside an unrelated key that must stay.
std::string StandardRegistryText();

// Every file and directory the package installs under installDir
// (directories end in a backslash), in the order a listing shows them.
std::vector<std::string> PackageFiles(const std::string& installDir);

#endif
