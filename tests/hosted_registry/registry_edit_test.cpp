// A deletion rewrites only the deleted entry's own lines: every other byte of
// registry.reg stays as it was, in each encoding.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "folder_listing.h"
#include "key_path.h"
#include "machine_folder.h"
#include "registry/registry_handles.h"
#include "registry/registry_memory.h"
#include "registry/registry_names.h"
#include "win32.h"

namespace {

const char kHeader5[] = "Windows Registry Editor Version 5.00";

enum class Form { Utf8, Utf16, Regedit4 };

// The pieces of a file in one form: piece 0 holds the version 5.00 header.
std::string Encode(Form form, const std::string& piece, bool first) {
  std::string text = piece;
  if (first && form == Form::Regedit4) text.replace(0, sizeof kHeader5 - 1, "REGEDIT4");
  if (form != Form::Utf16) return text;
  std::string bytes = first ? "\xFF\xFE" : "";
  AppendUtf8AsUtf16Bytes(&bytes, text);
  return bytes;
}

struct EditCase {
  const char* name;
  std::vector<std::string> pieces;
  bool deletesKey;          // RegDeleteKeyA, else RegDeleteValueA
  const char* openPath;     // opened under HKEY_LOCAL_MACHINE
  const char* deletedName;  // the subkey or value deleted under it
  std::vector<size_t> removed;
  std::string inserted = "";  // stands where the first removed piece was
  std::string appended = "";
};

const std::string kCrlfHeader = std::string(kHeader5) + "\r\n\r\n";

std::vector<EditCase> EditCases() {
  return {
      {"a value continued over lines",
       {kCrlfHeader, "[HKEY_LOCAL_MACHINE\\Software\\T]\r\n", "\"Before\"=\"b\"\r\n",
        "\"Bin\"=hex:01,02,\\\r\n  03,04,\\\r\n  05\r\n", "; note\r\n",
        "\"After\"=dword:00000001\r\n", "\r\n",
        "[HKEY_LOCAL_MACHINE\\Software\\U]\r\n\"Bin\"=hex:01\r\n"},
       false,
       "Software\\T",
       "bin",
       {3}},
      {"a value set in two sections of its key, LF, odd spacing",
       {std::string(kHeader5) + "\n\n", "[HKEY_LOCAL_MACHINE\\Software\\T]\n",
        "  \"V\" = \"1\"  \n", "\"W\"=\"w\"\n", "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\t]\n",
        "\"v\"=\"2\"\n", "\"X\"=\"x\"\n"},
       false,
       "software\\t",
       "V",
       {2, 5}},
      {"a value on the last line, without a line end",
       {kCrlfHeader, "[HKEY_LOCAL_MACHINE\\Software\\T]\r\n", "\"A\"=\"a\"\r\n", "\"Z\"=\"z\""},
       false,
       "Software\\T",
       "Z",
       {3}},
      {"a value set again after its deletion line",
       {kCrlfHeader, "[HKEY_LOCAL_MACHINE\\Software\\T]\r\n", "\"V\"=\"1\"\r\n", "\"V\"=-\r\n",
        "\"V\"=\"2\"\r\n", "\"K\"=\"k\"\r\n"},
       false,
       "Software\\T",
       "V",
       {4}},
      {"the default value",
       {kCrlfHeader, "[HKEY_LOCAL_MACHINE\\Software\\T]\r\n", "@=\"d\"\r\n", "\"K\"=\"k\"\r\n"},
       false,
       "Software\\T",
       "",
       {2}},
      {"a leaf key's header and values; comments and blank lines among them stay",
       {kCrlfHeader, "[HKEY_LOCAL_MACHINE\\Software\\Vendor]\r\n\"Keep\"=\"1\"\r\n\r\n",
        "[HKEY_LOCAL_MACHINE\\Software\\Vendor\\App]\r\n\"A\"=\"a\"\r\n", "  ; its note\r\n\r\n",
        "\"B\"=hex:\\\r\n  01\r\n", "\t\r\n; ---- next program ----\r\n",
        "[HKEY_LOCAL_MACHINE\\Software\\Vendor\\Other]\r\n\"B\"=\"b\"\r\n"},
       true,
       "Software\\Vendor",
       "app",
       {2, 4}},
      {"a key written in two sections",
       {kCrlfHeader, "[HKEY_LOCAL_MACHINE\\Software\\T\\Leaf]\r\n\"A\"=\"a\"\r\n", "\r\n",
        "[HKEY_LOCAL_MACHINE\\Software\\T\\Other]\r\n\r\n",
        "[HKEY_LOCAL_MACHINE\\Software\\t\\LEAF]\r\n\"B\"=\"b\"\r\n"},
       true,
       "Software\\T",
       "Leaf",
       {1, 4}},
      {"a parent that only the key's section kept in being",
       {kCrlfHeader, "[HKEY_LOCAL_MACHINE\\Software\\Vendor\\App]\r\n\"A\"=\"a\"\r\n", "\r\n",
        "[HKEY_LOCAL_MACHINE\\Software\\Next]\r\n"},
       true,
       "Software\\Vendor",
       "App",
       {1},
       "[HKEY_LOCAL_MACHINE\\Software\\Vendor]\r\n"},
      {"a parent spelled as its own header has it, right after a cousin of that name in other case",
       {kCrlfHeader, "[HKEY_LOCAL_MACHINE\\Software\\Other\\VENDOR]\r\n",
        "[HKEY_LOCAL_MACHINE\\Software\\Vendor\\App]\r\n\"A\"=\"a\"\r\n", "\r\n",
        "[HKEY_LOCAL_MACHINE\\Software\\Next]\r\n"},
       true,
       "SOFTWARE\\VENDOR",
       "app",
       {2},
       "[HKEY_LOCAL_MACHINE\\Software\\Vendor]\r\n"},
      {"a key that a deleted subkey's section keeps in being",
       {kCrlfHeader, "[HKEY_LOCAL_MACHINE\\Software\\T\\Sub]\r\n",
        "[-HKEY_LOCAL_MACHINE\\Software\\T\\Sub]\r\n",
        "[HKEY_LOCAL_MACHINE\\Software\\T]\r\n\"A\"=\"a\"\r\n"},
       true,
       "Software",
       "T",
       {3},
       "",
       "[-HKEY_LOCAL_MACHINE\\Software\\T]\r\n"},
      {"a key given by a path, from a file without a final line end",
       {kCrlfHeader, "[HKEY_LOCAL_MACHINE\\Software\\Keep]\r\n\r\n",
        "[HKEY_LOCAL_MACHINE\\Software\\T\\Sub]\r\n", "[-HKEY_LOCAL_MACHINE\\Software\\T\\Sub]"},
       true,
       "",
       "SOFTWARE\\t",
       {},
       "",
       "\r\n[-HKEY_LOCAL_MACHINE\\Software\\T]\r\n"},
      {"a key deleted by a line after a last line that ends in a lone CR",
       {kCrlfHeader, "[HKEY_LOCAL_MACHINE\\Software\\T\\Sub]\r\n",
        "[-HKEY_LOCAL_MACHINE\\Software\\T\\Sub]\r\n", "[HKEY_LOCAL_MACHINE\\Software\\T]\r\n",
        "[HKEY_LOCAL_MACHINE\\Software\\Keep]\r\n\"a\"=\"b\"\r"},
       true,
       "Software",
       "T",
       {3},
       "",
       "\n[-HKEY_LOCAL_MACHINE\\Software\\T]\r\n"},
      {"a key deleted by a line in a file of LF lines after a CR LF header",
       {kCrlfHeader, "[HKEY_LOCAL_MACHINE\\Software\\T\\Sub]\n",
        "[-HKEY_LOCAL_MACHINE\\Software\\T\\Sub]\n", "[HKEY_LOCAL_MACHINE\\Software\\T]\n",
        "; last words"},
       true,
       "Software",
       "T",
       {3},
       "",
       "\r\n[-HKEY_LOCAL_MACHINE\\Software\\T]\r\n"},
  };
}

const char* FormName(Form form) {
  switch (form) {
    case Form::Utf8: return "UTF-8";
    case Form::Utf16: return "UTF-16LE";
    case Form::Regedit4: return "REGEDIT4";
  }
  return "";
}

TEST(RegistryEdit, RewritesOnlyTheDeletedEntrysLines) {
  for (const EditCase& row : EditCases()) {
    for (Form form : {Form::Utf8, Form::Utf16, Form::Regedit4}) {
      SCOPED_TRACE(std::string(row.name) + " in " + FormName(form));
      std::string before;
      std::string after;
      for (size_t i = 0; i < row.pieces.size(); ++i) {
        const std::string piece = Encode(form, row.pieces[i], i == 0);
        before += piece;
        bool removed = false;
        for (size_t gone : row.removed) removed = removed || gone == i;
        if (removed && i == row.removed.front()) after += Encode(form, row.inserted, false);
        if (!removed) after += piece;
      }
      after += Encode(form, row.appended, false);

      MachineFolder machine;
      machine.WriteRegistry(before);
      HKEY key = nullptr;
      ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, row.openPath, 0, KEY_ALL_ACCESS, &key),
                ERROR_SUCCESS);
      const LONG deleted = row.deletesKey ? RegDeleteKeyA(key, row.deletedName)
                                          : RegDeleteValueA(key, row.deletedName);
      EXPECT_EQ(deleted, ERROR_SUCCESS);
      EXPECT_EQ(machine.ReadRegistry(), after);
      // The entry is gone on the next read, while the key it was under stays.
      HKEY sub = nullptr;
      if (row.deletesKey) {
        EXPECT_EQ(RegOpenKeyExA(key, row.deletedName, 0, KEY_READ, &sub), ERROR_FILE_NOT_FOUND);
      } else {
        EXPECT_EQ(RegDeleteValueA(key, row.deletedName), ERROR_FILE_NOT_FOUND);
      }
      EXPECT_EQ(RegOpenKeyExA(key, "", 0, KEY_READ, &sub), ERROR_SUCCESS);
      RegCloseKey(sub);
      RegCloseKey(key);
    }
  }
}

// The engine's own calls on a standard install: the package's key goes, the
// rest of the file stays byte for byte, with its mode; no handle is left open.
TEST(RegistryEdit, EngineRemovalLeavesTheRestOfTheFile) {
  MachineFolder machine;
  // A comment between the package's key and the next program's stays.
  std::string before = StandardRegistryText();
  const char kOther[] =
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\other]";
  before.insert(before.find(kOther), "; ---- next program ----\r\n");
  machine.WriteRegistry(before);
  const std::string path = machine.Root() + "/registry.reg";
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  const size_t openBefore = HostedOpenKeyCount();

  const char kUninstall[] = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  HKEY key = OpenKeyPath((std::string(kUninstall) + "\\marlith").c_str());
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(RegDeleteValueA(key, "UninstallString"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "DisplayName"), ERROR_SUCCESS);
  RegCloseKey(key);
  key = OpenKeyPath(kUninstall);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(RegDeleteKeyA(key, "marlith"), ERROR_SUCCESS);
  RegCloseKey(key);

  std::string expected = before;
  const size_t marlith = expected.find(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\"
      "CurrentVersion\\Uninstall\\marlith]");
  ASSERT_NE(marlith, std::string::npos);
  // The header and the two value lines go; the blank line and the comment stay.
  expected.erase(marlith, expected.find("\r\n\r\n", marlith) + 2 - marlith);
  EXPECT_EQ(machine.ReadRegistry(), expected);
  EXPECT_NE(expected.find("\r\n\r\n; ---- next program ----\r\n[HKEY"), std::string::npos);
  EXPECT_EQ(expected.find("marlith"), std::string::npos);
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(HostedOpenKeyCount(), openBefore);
  EXPECT_EQ(FolderEntries(machine.Root()),
            (std::set<std::string>{"drive_c", "registry.reg", "registry.reg.lock"}));
}

// Growth asked of the allocator first still doubles, as the container's own
// would: a container filled one element at a time grows a logarithmic
// number of times, never once per element.
TEST(RegistryMemory, RoomForMoreDoublesTheContainer) {
  const struct {
    const char* name;
    size_t size;
    size_t extra;
    size_t atLeast;
  } cases[] = {
      {"full, one more", 64, 1, 128},
      {"full, more than doubling gives", 64, 100, 164},
      {"empty", 0, 1, 1},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::vector<int> container;
    container.reserve(row.size);
    container.resize(row.size);
    container.shrink_to_fit();
    ASSERT_TRUE(RoomForMore(&container, row.extra));
    EXPECT_GE(container.capacity(), row.atLeast);
  }
  std::vector<int> filled;
  size_t growths = 0;
  for (int i = 0; i < 100000; ++i) {
    const size_t before = filled.capacity();
    ASSERT_TRUE(RoomForMore(&filled));
    filled.push_back(i);
    growths += filled.capacity() != before ? 1 : 0;
  }
  EXPECT_LE(growths, 20u);
}

}  // namespace
