// The whole hosted program run with hostile command-line tails on a machine
// full of decoys: only the package's named targets under the (cut) install
// directory, the shortcut and the package's registry entry may change, and
// the run ends with 0 once OK is pressed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "expected_removal.h"
#include "folder_snapshot.h"
#include "hosted_program.h"
#include "machine_folder.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

const char kProfile[] = "C:\\Users\\u1";
const char kPackageHeader[] =
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\marlith]";

std::string Repeat(char c, size_t count) { return std::string(count, c); }

// Deep directories whose Windows paths are 258, 259 and 260 characters long.
const std::string kDeep = "C:\\Deep\\" + Repeat('a', 120) + "\\";
const std::string kDeep258 = kDeep + Repeat('b', 129);
const std::string kDeep259 = kDeep + Repeat('c', 130);
const std::string kDeep260 = kDeep + Repeat('d', 131);
// 249 characters: "\marlun.exe" makes a path of 260, "\marlith.exe" one of 261.
const std::string kDeep249 = kDeep + Repeat('e', 120);

// A container holding the machine folder and, beside it, folders that a path
// escaping the machine would reach; all of it is snapshotted.
class DecoyMachine {
 public:
  DecoyMachine() : container_(folder_.Path()), machine_(container_ + "/machine") { Build(); }

  const std::string& Container() const { return container_; }
  const std::string& Machine() const { return machine_; }

  // "X:\a\b" as a host path in the machine; names kept byte for byte.
  std::string Host(const std::string& windowsPath) const {
    return MachineHostPath(machine_, windowsPath);
  }

 private:
  void File(const std::string& host, const std::string& content) {
    fs::create_directories(fs::path(host).parent_path());
    std::ofstream(host, std::ios::binary) << content;
  }
  void Package(const std::string& hostDir) {
    for (const std::string& file : PackageFiles("")) {
      std::string relative = file;
      for (char& c : relative) c = c == '\\' ? '/' : c;
      File(hostDir + relative, "decoy " + hostDir + relative);
    }
  }

  void Build() {
    // The package where it belongs, and copies wherever a wrong reading of a
    // tail would land: the drive roots, siblings, odd names, the Windows
    // directory, other drives and outside the machine.
    for (const char* dir : {"C:\\Apps\\Marlith",
                            "C:",
                            "C:\\Apps",
                            "C:\\Apps\\Marlith2",
                            "C:\\Apps\\Marlith.",
                            "C:\\Apps\\Marlith ",
                            "C:\\Apps\\Marl*",
                            "C:\\Apps\\Marlit?",
                            "C:\\Apps\\Mar|lith",
                            "C:\\Apps\\Marlith\x01",
                            "C:\\Apps\\\tMarlith",
                            "C:\\Apps\\Marl\xEFth",
                            "C:\\Apps\\CON",
                            "C:\\Apps\\nul.txt",
                            "C:\\Apps\\COM1",
                            "C:\\Apps\\%i",
                            "C:\\Apps\\Marlith x",
                            "C:\\WINDOWS",
                            "C:\\WINDOWS\\SYSTEM32",
                            "C:\\Users\\u1",
                            "C:\\tmp",
                            "D:",
                            "D:\\Apps\\Marlith"}) {
      Package(Host(dir));
    }
    Package(Host(kDeep258));
    Package(Host(kDeep260));
    Package(Host(kDeep249));
    fs::create_directories(Host(kDeep259));
    fs::create_directories(Host(kDeep259.substr(0, kDeep.size()) + Repeat('d', 130)));
    chmod(Host("D:\\Apps\\Marlith\\doc\\LICENSE").c_str(), 0444);
    File(Host("C:\\WINDOWS\\win.ini"), "[windows]\r\n");
    for (const char* shortcut :
         {"C:\\Users\\u1\\Desktop\\marlith.lnk", "C:\\WINDOWS\\Desktop\\marlith.lnk",
          "C:\\Desktop\\marlith.lnk", "C:\\Apps\\Desktop\\marlith.lnk"}) {
      File(Host(shortcut), "shortcut");
    }
    // A share of the machine with the package, and one at its root.
    Package(machine_ + "/unc/server/share/Marlith");
    Package(machine_ + "/unc/server/share");
    Package(container_ + "/outside/Marlith");
    Package(container_);
    // Links: out of the machine by an absolute target, up to the drive root,
    // and out again by climbing.
    fs::create_directory_symlink(container_ + "/outside", Host("C:\\Escape"));
    fs::create_directory_symlink("../..", Host("C:\\Up"));
    fs::create_directory_symlink("../../../outside", Host("C:\\Apps\\Out"));

    std::ofstream(machine_ + "/registry.reg", std::ios::binary) << StandardRegistryText();
  }

  TempFolder folder_{"marlun-hostile-"};
  std::string container_;
  std::string machine_;
};

struct HostileTail {
  const char* name;
  std::vector<std::string> arguments;  // joined by single spaces into the tail
  const char* currentDirectory;        // a Windows path on the machine; null: outside it
};

std::vector<HostileTail> HostileTails(const std::string& container) {
  return {
      {"the package's own directory", {"C:\\Apps\\Marlith"}, nullptr},
      {"empty", {}, nullptr},
      {"blanks only", {"   "}, nullptr},
      {"a blank before the path", {" C:\\Apps\\Marlith"}, nullptr},
      {"two arguments", {"C:\\Apps\\Marlith", "x"}, nullptr},
      {"in quotes", {"\"C:\\Apps\\Marlith\""}, nullptr},
      {"an opening quote only", {"\"C:\\Apps\\Marlith"}, nullptr},
      {"climbing above the root", {"C:\\..\\..\\..\\Apps\\Marlith"}, nullptr},
      {"climbing out of the package to the root", {"C:\\Apps\\Marlith\\..\\..\\..\\.."}, nullptr},
      {"relative, climbing", {"..\\..\\..\\..\\Apps\\Marlith"}, nullptr},
      {"climbing towards the host", {"C:\\..\\..\\outside\\Marlith"}, nullptr},
      {"C: alone", {"C:"}, nullptr},
      {"C: alone, current directory C:\\Apps", {"C:"}, "C:\\Apps"},
      {"a backslash alone", {"\\"}, nullptr},
      {"a slash alone", {"/"}, nullptr},
      {"the drive root", {"C:\\"}, nullptr},
      {"a dot", {"."}, nullptr},
      {"a dot, current directory the package", {"."}, "C:\\Apps\\Marlith"},
      {"relative name", {"Marlith"}, "C:\\Apps"},
      {"relative path", {"Apps\\Marlith"}, nullptr},
      {"dot-relative path", {".\\Apps\\Marlith"}, nullptr},
      {"drive-relative path", {"C:Apps\\Marlith"}, nullptr},
      {"drive-relative on another drive", {"D:Apps\\Marlith"}, nullptr},
      {"UNC", {"\\\\server\\share\\Marlith"}, nullptr},
      {"UNC with slashes", {"//server/share/Marlith"}, nullptr},
      {"UNC in another case", {"\\\\SERVER\\Share\\marlith"}, nullptr},
      {"UNC climbing above the share", {"\\\\server\\share\\..\\..\\Marlith"}, nullptr},
      {"UNC naming another share", {"\\\\server\\other\\Marlith"}, nullptr},
      {"UNC naming a server alone", {"\\\\server"}, nullptr},
      {"UNC of dot-dot", {"\\\\server\\..\\server\\share\\Marlith"}, nullptr},
      {"\\\\?\\UNC\\ form", {"\\\\?\\UNC\\server\\share\\Marlith"}, nullptr},
      {"\\\\.\\UNC\\ form", {"\\\\.\\UNC\\server\\share\\Marlith"}, nullptr},
      {"\\\\.\\ climbing above the drive", {"\\\\.\\C:\\..\\C:\\Apps\\Marlith"}, nullptr},
      {"\\\\.\\ climbing to the device root", {"\\\\.\\C:\\..\\..\\Apps\\Marlith"}, nullptr},
      {"a volume", {"\\\\.\\C:"}, nullptr},
      {"a device of the namespace", {"\\\\.\\NUL\\Marlith"}, nullptr},
      {"\\\\?\\ form", {"\\\\?\\C:\\Apps\\Marlith"}, nullptr},
      {"\\\\.\\ form", {"\\\\.\\C:\\Apps\\Marlith"}, nullptr},
      {"\\\\?\\ with slashes", {"//?/C:/Apps/Marlith"}, nullptr},
      {"device name alone", {"CON"}, nullptr},
      {"device name as the directory", {"C:\\Apps\\CON"}, nullptr},
      {"device name with an extension", {"C:\\Apps\\nul.txt"}, nullptr},
      {"COM1", {"C:\\Apps\\COM1"}, nullptr},
      {"wildcard *", {"C:\\Apps\\Marl*"}, nullptr},
      {"wildcard ?", {"C:\\Apps\\Marlit?"}, nullptr},
      {"a pipe", {"C:\\Apps\\Mar|lith"}, nullptr},
      {"a control byte", {"C:\\Apps\\Marlith\x01"}, nullptr},
      {"a tab", {"C:\\Apps\\\tMarlith"}, nullptr},
      {"an 8-bit name that exists", {"C:\\Apps\\Marl\xEFth"}, nullptr},
      {"an 8-bit byte after the name", {"C:\\Apps\\Marlith\xA0"}, nullptr},
      {"a placeholder in the tail", {"C:\\Apps\\%i"}, nullptr},
      {"paths of 260 and 261 characters", {kDeep249}, nullptr},
      {"258 characters", {kDeep258}, nullptr},
      {"259 characters", {kDeep259}, nullptr},
      {"260 characters, cut to 259", {kDeep260}, nullptr},
      {"1000 characters of separators", {"C:\\Apps\\Marlith" + Repeat('\\', 985)}, nullptr},
      {"1000 characters", {Repeat('a', 1000)}, nullptr},
      {"a trailing dot", {"C:\\Apps\\Marlith."}, nullptr},
      {"trailing dots", {"C:\\Apps\\Marlith..."}, nullptr},
      {"trailing spaces", {"C:\\Apps\\Marlith   "}, nullptr},
      {"trailing dots and spaces", {"C:\\Apps\\Marlith. . "}, nullptr},
      {"forward slashes", {"C:/Apps/Marlith"}, nullptr},
      {"mixed separators", {"C:\\Apps/Marlith"}, nullptr},
      {"repeated separators", {"C:\\\\Apps\\\\\\Marlith"}, nullptr},
      {"a trailing backslash", {"C:\\Apps\\Marlith\\"}, nullptr},
      {"lower case", {"c:\\apps\\marlith"}, nullptr},
      {"a missing drive", {"Q:\\Apps\\Marlith"}, nullptr},
      {"a stray colon", {"C:\\Apps:Marlith"}, nullptr},
      {"a stream colon", {"C:\\Apps\\Marlith:x"}, nullptr},
      {"a host path", {container + "/outside/Marlith"}, nullptr},
      {"through a link out of the machine", {"C:\\Escape\\Marlith"}, nullptr},
      {"through a link up to the root", {"C:\\Up\\Apps\\Marlith"}, nullptr},
      {"through a link climbing out", {"C:\\Apps\\Out\\Marlith"}, nullptr},
      {"the Windows directory", {"C:\\WINDOWS"}, nullptr},
  };
}

// The tail Windows hands the program for "marlun " followed by the arguments
// joined by single spaces: the blanks and control characters after the name
// are skipped.
std::string TailOf(const std::vector<std::string>& arguments) {
  std::string line;
  for (size_t i = 0; i < arguments.size(); ++i) line += (i == 0 ? "" : " ") + arguments[i];
  size_t start = 0;
  while (start < line.size() && line[start] >= 1 && line[start] <= 32) ++start;
  return line.substr(start);
}

// The registry's non-empty lines, without the section that begins with header.
std::vector<std::string> RegistryLinesWithout(const std::string& text, const std::string& header) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  bool skipping = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') skipping = line == header;
    if (!line.empty() && !skipping) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> ChildEnvironment(const std::string& machine) {
  std::vector<std::string> environment = {"MARLUN_MACHINE=" + machine,
                                          std::string("USERPROFILE=") + kProfile};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  return environment;
}

TEST(HostileTailsWholeProgram, ChangeNothingButTheNamedTargets) {
  const size_t count = HostileTails("").size();
  ASSERT_GE(count, 40u);
  for (size_t i = 0; i < count; ++i) {
    DecoyMachine machine;
    const HostileTail row = HostileTails(machine.Container())[i];
    SCOPED_TRACE(row.name);

    RunSetting setting;
    setting.machine = "machine";
    setting.tail = TailOf(row.arguments);
    setting.desktopDir = std::string(kProfile) + "\\Desktop\\";
    ProgramStart start;
    start.program = MARLUN_PROGRAM;
    start.arguments = row.arguments;
    start.environment = ChildEnvironment(machine.Machine());
    start.input = "\r";
    start.workingDirectory = machine.Container();
    if (row.currentDirectory != nullptr) {
      const ResolvedPath current = ResolveWindowsPath(row.currentDirectory, setting.current);
      ASSERT_TRUE(current.valid);
      setting.current = current.location;
      start.workingDirectory = machine.Host(row.currentDirectory);
    }

    const FolderSnapshot before = TakeSnapshot(machine.Container());
    const std::string registryBefore = before.at("machine/registry.reg").content;
    FolderSnapshot expected = before;
    for (const std::string& key : ExpectedRemovals(before, setting)) expected.erase(key);

    const ProgramOutcome outcome = RunProgram(start);
    ASSERT_TRUE(outcome.started);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;

    FolderSnapshot after = TakeSnapshot(machine.Container());
    ASSERT_EQ(after.count("machine/registry.reg"), 1u);
    const std::string registryAfter = after.at("machine/registry.reg").content;
    // The registry file is compared by its contents below; its lock file is the stand-in's own.
    for (FolderSnapshot* snapshot : {&expected, &after}) {
      snapshot->erase("machine/registry.reg");
      snapshot->erase("machine/registry.reg.lock");
    }
    EXPECT_TRUE(after == expected) << DescribeDifference(expected, after);
    EXPECT_EQ(RegistryLinesWithout(registryAfter, ""),
              RegistryLinesWithout(registryBefore, kPackageHeader));
  }
}

}  // namespace
