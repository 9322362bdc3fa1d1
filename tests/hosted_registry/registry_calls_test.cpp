// The registry calls' answers, as Windows gives them: error codes, names
// without regard to case, handles, and a registry.reg that may not be written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "folder_listing.h"
#include "key_path.h"
#include "machine_folder.h"
#include "registry/registry_handles.h"
#include "removal_table.h"
#include "win32.h"

namespace {

const char kVendorText[] =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\App]\r\n"
    "\"Name\"=\"app\"\r\n"
    "@=\"default\"\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Leaf]\r\n"
    "\"Value\"=\"v\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Ölkanne]\r\n"
    "\"Größe\"=dword:00000001\r\n";

// Opens keys for one case and closes them all when it ends.
class Handles {
 public:
  ~Handles() {
    for (HKEY key : opened_) RegCloseKey(key);
  }
  HKEY Open(HKEY parent, const char* path, REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    const LONG status = RegOpenKeyExA(parent, path, 0, access, &key);
    if (status != ERROR_SUCCESS) ADD_FAILURE() << "opening " << path << ": " << status;
    if (key != nullptr) opened_.push_back(key);
    return key;
  }
  LONG TryOpen(HKEY parent, const char* path) {
    HKEY key = nullptr;
    const LONG status = RegOpenKeyExA(parent, path, 0, KEY_ALL_ACCESS, &key);
    if (key != nullptr) opened_.push_back(key);
    return status;
  }

 private:
  std::vector<HKEY> opened_;
};

const HKEY kUnknownHandle = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x1234));

struct CallCase {
  const char* name;
  std::function<LONG(Handles&, MachineFolder&)> call;
  LONG expected;
};

std::vector<CallCase> CallCases() {
  return {
      {"opening several levels in another case",
       [](Handles& h, MachineFolder&) {
         return h.TryOpen(HKEY_LOCAL_MACHINE, "software\\VENDOR\\app");
       },
       ERROR_SUCCESS},
      {"opening through doubled and trailing backslashes",
       [](Handles& h, MachineFolder&) {
         return h.TryOpen(HKEY_LOCAL_MACHINE, "SOFTWARE\\\\Vendor\\App\\");
       },
       ERROR_SUCCESS},
      {"opening non-ASCII names in another case",
       [](Handles& h, MachineFolder&) { return h.TryOpen(HKEY_CURRENT_USER, "SOFTWARE\\ÖLKANNE"); },
       ERROR_SUCCESS},
      {"opening a missing key",
       [](Handles& h, MachineFolder&) {
         return h.TryOpen(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nowhere");
       },
       ERROR_FILE_NOT_FOUND},
      {"opening below a missing key",
       [](Handles& h, MachineFolder&) {
         return h.TryOpen(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nowhere\\App");
       },
       ERROR_FILE_NOT_FOUND},
      {"opening a key of another root",
       [](Handles& h, MachineFolder&) { return h.TryOpen(HKEY_USERS, "SOFTWARE"); },
       ERROR_FILE_NOT_FOUND},
      {"opening a path with a leading backslash",
       [](Handles& h, MachineFolder&) { return h.TryOpen(HKEY_LOCAL_MACHINE, "\\SOFTWARE"); },
       ERROR_BAD_PATHNAME},
      {"opening under an unknown handle",
       [](Handles& h, MachineFolder&) { return h.TryOpen(kUnknownHandle, "SOFTWARE"); },
       ERROR_INVALID_HANDLE},
      {"opening under the null handle",
       [](Handles& h, MachineFolder&) { return h.TryOpen(nullptr, "SOFTWARE"); },
       ERROR_INVALID_HANDLE},
      {"opening with no place for the result",
       [](Handles&, MachineFolder&) {
         return RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, nullptr);
       },
       ERROR_INVALID_PARAMETER},
      {"closing an unknown handle",
       [](Handles&, MachineFolder&) { return RegCloseKey(kUnknownHandle); }, ERROR_INVALID_HANDLE},
      {"closing the null handle", [](Handles&, MachineFolder&) { return RegCloseKey(nullptr); },
       ERROR_INVALID_HANDLE},
      {"closing a handle twice",
       [](Handles&, MachineFolder&) {
         HKEY key = nullptr;
         RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &key);
         RegCloseKey(key);
         return RegCloseKey(key);
       },
       ERROR_INVALID_HANDLE},
      {"closing a predefined root twice",
       [](Handles&, MachineFolder&) {
         RegCloseKey(HKEY_LOCAL_MACHINE);
         return RegCloseKey(HKEY_LOCAL_MACHINE);
       },
       ERROR_SUCCESS},
      {"deleting a key by a path",
       [](Handles&, MachineFolder&) {
         return RegDeleteKeyA(HKEY_LOCAL_MACHINE, "software\\vendor\\LEAF");
       },
       ERROR_SUCCESS},
      {"deleting a key through its own handle and an empty name",
       [](Handles& h, MachineFolder&) {
         return RegDeleteKeyA(h.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Leaf"), "");
       },
       ERROR_SUCCESS},
      {"deleting a key through a handle opened for reading",
       [](Handles& h, MachineFolder&) {
         return RegDeleteKeyA(h.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", KEY_READ), "Leaf");
       },
       ERROR_SUCCESS},
      {"deleting a key with subkeys",
       [](Handles&, MachineFolder&) {
         return RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor");
       },
       ERROR_ACCESS_DENIED},
      {"deleting a missing key",
       [](Handles&, MachineFolder&) {
         return RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Nowhere");
       },
       ERROR_FILE_NOT_FOUND},
      {"deleting below a missing key",
       [](Handles&, MachineFolder&) {
         return RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nowhere\\Leaf");
       },
       ERROR_FILE_NOT_FOUND},
      {"deleting a root",
       [](Handles&, MachineFolder&) { return RegDeleteKeyA(HKEY_LOCAL_MACHINE, ""); },
       ERROR_ACCESS_DENIED},
      {"deleting a key without a name",
       [](Handles&, MachineFolder&) { return RegDeleteKeyA(HKEY_LOCAL_MACHINE, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"deleting a key under an unknown handle",
       [](Handles&, MachineFolder&) { return RegDeleteKeyA(kUnknownHandle, "Leaf"); },
       ERROR_INVALID_HANDLE},
      {"deleting a value in another case",
       [](Handles& h, MachineFolder&) {
         return RegDeleteValueA(h.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\App"), "NAME");
       },
       ERROR_SUCCESS},
      {"deleting a non-ASCII value name in another case",
       [](Handles& h, MachineFolder&) {
         return RegDeleteValueA(h.Open(HKEY_CURRENT_USER, "Software\\Ölkanne"), "GRÖßE");
       },
       ERROR_SUCCESS},
      {"deleting the default value by the null name",
       [](Handles& h, MachineFolder&) {
         return RegDeleteValueA(h.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\App"), nullptr);
       },
       ERROR_SUCCESS},
      {"deleting the default value by the empty name",
       [](Handles& h, MachineFolder&) {
         return RegDeleteValueA(h.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\App"), "");
       },
       ERROR_SUCCESS},
      {"deleting a missing value",
       [](Handles& h, MachineFolder&) {
         return RegDeleteValueA(h.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\App"), "Nothing");
       },
       ERROR_FILE_NOT_FOUND},
      {"deleting a missing default value",
       [](Handles& h, MachineFolder&) {
         return RegDeleteValueA(h.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Leaf"), nullptr);
       },
       ERROR_FILE_NOT_FOUND},
      {"deleting a value through a handle opened for reading",
       [](Handles& h, MachineFolder&) {
         return RegDeleteValueA(h.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Leaf", KEY_READ),
                                "Value");
       },
       ERROR_ACCESS_DENIED},
      {"deleting a value under an unknown handle",
       [](Handles&, MachineFolder&) { return RegDeleteValueA(kUnknownHandle, "Value"); },
       ERROR_INVALID_HANDLE},
      {"deleting a value of a key deleted through another handle",
       [](Handles& h, MachineFolder&) {
         HKEY leaf = h.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Leaf");
         RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Leaf");
         return RegDeleteValueA(leaf, "Value");
       },
       ERROR_KEY_DELETED},
      {"deleting a value of a key another process deleted",
       [](Handles& h, MachineFolder& machine) {
         HKEY app = h.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\App");
         machine.WriteRegistry("Windows Registry Editor Version 5.00\r\n");
         return RegDeleteValueA(app, "Name");
       },
       ERROR_KEY_DELETED},
      {"opening the same key again after it was deleted",
       [](Handles& h, MachineFolder&) {
         HKEY leaf = h.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Leaf");
         RegDeleteKeyA(leaf, "");
         return h.TryOpen(leaf, "");
       },
       ERROR_KEY_DELETED},
      {"deleting a key below a deleted key",
       [](Handles& h, MachineFolder&) {
         HKEY leaf = h.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Leaf");
         RegDeleteKeyA(leaf, "");
         return RegDeleteKeyA(leaf, "Sub");
       },
       ERROR_KEY_DELETED},
      {"deleting a deleted key again through its handle",
       [](Handles& h, MachineFolder&) {
         HKEY leaf = h.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Leaf");
         RegDeleteKeyA(leaf, "");
         return RegDeleteKeyA(leaf, "");
       },
       ERROR_KEY_DELETED},
      {"closing the handle of a deleted key",
       [](Handles&, MachineFolder&) {
         HKEY leaf = nullptr;
         RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Leaf", 0, KEY_ALL_ACCESS, &leaf);
         RegDeleteKeyA(leaf, "");
         return RegCloseKey(leaf);
       },
       ERROR_SUCCESS},
  };
}

TEST(RegistryCalls, AnswerAsWindowsDoes) {
  for (const CallCase& row : CallCases()) {
    SCOPED_TRACE(row.name);
    MachineFolder machine;
    machine.WriteRegistry(kVendorText);
    const size_t openBefore = HostedOpenKeyCount();
    {
      Handles handles;
      EXPECT_EQ(row.call(handles, machine), row.expected);
    }
    EXPECT_EQ(HostedOpenKeyCount(), openBefore);
  }
}

TEST(RegistryCalls, OpeningAnEmptyNameGivesANewHandleToTheSameKey) {
  MachineFolder machine;
  machine.WriteRegistry(kVendorText);
  const size_t openBefore = HostedOpenKeyCount();
  HKEY vendor = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", 0, KEY_ALL_ACCESS, &vendor),
            ERROR_SUCCESS);
  HKEY again = nullptr;
  HKEY third = nullptr;
  ASSERT_EQ(RegOpenKeyExA(vendor, "", 0, KEY_ALL_ACCESS, &again), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(vendor, nullptr, 0, KEY_ALL_ACCESS, &third), ERROR_SUCCESS);
  EXPECT_NE(again, vendor);
  EXPECT_NE(third, again);
  EXPECT_EQ(HostedOpenKeyCount(), openBefore + 3);
  EXPECT_EQ(RegCloseKey(vendor), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(again, "Leaf"), ERROR_SUCCESS);  // the same key, on its own
  EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(third), ERROR_SUCCESS);
  EXPECT_EQ(HostedOpenKeyCount(), openBefore);
}

// Handles name keys by path: changes another process makes are seen at once,
// even one that keeps the file's size.
TEST(RegistryCalls, HandlesSeeTheFileAsItIsNow) {
  MachineFolder machine;
  const std::string before = kVendorText;
  machine.WriteRegistry(before);
  HKEY leaf = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Leaf", 0, KEY_ALL_ACCESS, &leaf),
            ERROR_SUCCESS);
  std::string renamed = before;
  renamed.replace(renamed.find("\"Value\""), 7, "\"Other\"");
  machine.WriteRegistry(renamed);
  EXPECT_EQ(RegDeleteValueA(leaf, "Value"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueA(leaf, "Other"), ERROR_SUCCESS);
  RegCloseKey(leaf);
}

TEST(RegistryCalls, AMissingFileIsAnEmptyRegistryAndStaysMissing) {
  MachineFolder machine;
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  HKEY software = nullptr;
  EXPECT_EQ(RegOpenKeyExA(key, "SOFTWARE", 0, KEY_READ, &software), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  EXPECT_EQ(RegDeleteValueA(HKEY_LOCAL_MACHINE, "Value"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FolderEntries(machine.Root()), (std::set<std::string>{"drive_c", "registry.reg.lock"}));
}

// Full access is refused while registry.reg is read-only, at every level and
// also to root; read access is not; nothing is written and no handle stays.
TEST(RegistryCalls, AReadOnlyFileRefusesWriteAccess) {
  struct AccessCase {
    const char* name;
    const char* subKey;
    REGSAM access;
    LONG expected;
  };
  const AccessCase cases[] = {
      {"full access", "SOFTWARE\\Vendor", KEY_ALL_ACCESS, ERROR_ACCESS_DENIED},
      {"write access", "SOFTWARE\\Vendor", KEY_WRITE, ERROR_ACCESS_DENIED},
      {"setting values", "SOFTWARE\\Vendor", KEY_SET_VALUE, ERROR_ACCESS_DENIED},
      {"deleting", "SOFTWARE\\Vendor", DELETE, ERROR_ACCESS_DENIED},
      {"read access", "SOFTWARE\\Vendor", KEY_READ, ERROR_SUCCESS},
      {"querying values", "SOFTWARE\\Vendor", KEY_QUERY_VALUE, ERROR_SUCCESS},
      {"no access at all", "SOFTWARE\\Vendor", 0, ERROR_SUCCESS},
      {"full access one level up", "SOFTWARE", KEY_ALL_ACCESS, ERROR_ACCESS_DENIED},
      {"full access to the root itself", "", KEY_ALL_ACCESS, ERROR_ACCESS_DENIED},
      {"setting values of a leaf", "SOFTWARE\\Vendor\\App", KEY_SET_VALUE, ERROR_ACCESS_DENIED},
      {"reading a leaf", "SOFTWARE\\Vendor\\App", KEY_READ, ERROR_SUCCESS},
  };
  MachineFolder machine;
  machine.WriteRegistry(kVendorText);
  const std::string path = machine.Root() + "/registry.reg";
  const size_t openBefore = HostedOpenKeyCount();
  HKEY openedBefore = nullptr;
  ASSERT_EQ(
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\App", 0, KEY_ALL_ACCESS, &openedBefore),
      ERROR_SUCCESS);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  for (const AccessCase& row : cases) {
    SCOPED_TRACE(row.name);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, row.subKey, 0, row.access, &key), row.expected);
    if (key != nullptr) {
      EXPECT_NE(RegDeleteValueA(key, "Name"), ERROR_SUCCESS);
      RegCloseKey(key);
    }
  }
  EXPECT_EQ(RegDeleteValueA(openedBefore, "Name"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueA(openedBefore, "Nothing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Leaf"), ERROR_ACCESS_DENIED);
  EXPECT_NE(RegDeleteValueA(HKEY_LOCAL_MACHINE, "Name"), ERROR_SUCCESS);
  EXPECT_EQ(OpenKeyPath("HKLM\\SOFTWARE\\Vendor"), nullptr);
  RegCloseKey(openedBefore);
  EXPECT_EQ(machine.ReadRegistry(), kVendorText);
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0444u);
  EXPECT_EQ(HostedOpenKeyCount(), openBefore);
}

// The engine's walk over every key path of the removal table, and paths that
// fail on the way, leave no handle open once the caller closes its key.
TEST(RegistryCalls, EngineKeyWalksLeaveNoHandleOpen) {
  struct WalkCase {
    std::string path;
    bool opens;
  };
  std::vector<WalkCase> cases;
  for (const RemovalEntry& entry : RemovalTable) {
    if (entry.kind == EntryKind::RegistryKey || entry.kind == EntryKind::RegistryValue) {
      cases.push_back({entry.target, true});
    }
  }
  ASSERT_FALSE(cases.empty());
  const std::vector<WalkCase> more = {
      {"HKLM", true},
      {"HKLM\\", true},
      {"HKLM\\SOFTWARE\\\\Microsoft", true},
      {"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\marlith\\missing", false},
      {"HKLM\\SOFTWARE\\Nowhere\\Deeper", false},
      {"HKCU\\SOFTWARE", false},
      {"hklm\\SOFTWARE", false},
  };
  cases.insert(cases.end(), more.begin(), more.end());

  MachineFolder machine;
  machine.WriteRegistry(StandardRegistryText());
  const size_t openBefore = HostedOpenKeyCount();
  for (const WalkCase& row : cases) {
    SCOPED_TRACE(row.path);
    HKEY key = OpenKeyPath(row.path.c_str());
    EXPECT_EQ(key != nullptr, row.opens);
    if (key != nullptr) {
      EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
    EXPECT_EQ(HostedOpenKeyCount(), openBefore);
  }
}

// A value set in each of many sections, deleted from a file larger than the
// writer gathers at once: the new file is the old one less exactly those
// lines, however the short runs between the cuts were gathered and flushed.
TEST(RegistryCalls, ADeletionOfManyShortRunsWritesEachByteOnce) {
  MachineFolder machine;
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
  std::string expected = text;
  for (int i = 0; text.size() < (size_t{1} << 20); ++i) {
    const std::string header = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Merged]\r\n";
    const std::string kept = "\"Kept" + std::to_string(i) + "\"=\"k\"\r\n\r\n";
    text += header + "\"Gone\"=\"" + std::to_string(i) + "\"\r\n" + kept;
    expected += header + kept;
  }
  machine.WriteRegistry(text);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Merged", 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "Gone"), ERROR_SUCCESS);
  RegCloseKey(key);
  const std::string now = machine.ReadRegistry();
  EXPECT_EQ(now.size(), expected.size());
  EXPECT_TRUE(now == expected);
}

}  // namespace
