// Short (8.3) names: how they are made from one directory's names, and how
// every path call resolves them and GetShortPathNameA / GetLongPathNameA
// answer them on a machine folder.
#include "files/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "machine_folder.h"
#include "win32.h"

namespace {

// Sources: KB142982 "How Windows generates 8.3 file names from long file
// names" (blanks and all periods but the last dropped, the first three
// characters of the extension, "+,;=[]" as "_", the first six characters and
// ~1 to ~4, then two characters, a hash and ~1) and KB114816 (MyTermPaper.doc
// is MYTERM~1.DOC, MyTermPaper2.doc MYTERM~2.DOC); "Naming Files, Paths, and
// Namespaces" (Program Files is PROGRA~1; a valid 8.3 name gets no other).
struct MakeCase {
  const char* name;
  std::vector<std::string> names;     // one directory, in byte order
  std::vector<std::string> expected;  // "" where the name is its own short name
};

TEST(ShortNamesTest, MadeAsNtfsMakesThem) {
  const MakeCase cases[] = {
      {"a long name", {"Program Files"}, {"PROGRA~1"}},
      {"numbered in order",
       {"MyTermPaper.doc", "MyTermPaper2.doc"},
       {"MYTERM~1.DOC", "MYTERM~2.DOC"}},
      {"a valid 8.3 name keeps its own",
       {"README.HTM", "readme.txt", "x.y", "Marlith"},
       {"", "", "", ""}},
      {"blanks dropped", {"a b"}, {"AB~1"}},
      {"a trailing blank", {"LICENSE "}, {"LICENS~1"}},
      {"periods but the last dropped", {"Marlith.tar.gz"}, {"MARLIT~1.GZ"}},
      {"extension cut to three", {"document.html"}, {"DOCUME~1.HTM"}},
      {"a name too long", {"ABCDEFGHI"}, {"ABCDEF~1"}},
      {"characters 8.3 names can't hold", {"a+b=c.t;x"}, {"A_B_C~1.T_X"}},
      {"only an extension (guessed)", {".profile"}, {"PROFIL~1"}},
      {"a number taken by a name as it is", {"MARLIT~1", "Marlith Docs"}, {"", "MARLIT~2"}},
      {"other extensions count apart",
       {"Marlith Docs.txt", "Marlith Tools"},
       {"MARLIT~1.TXT", "MARLIT~1"}},
  };
  for (const MakeCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MakeShortNames(row.names), row.expected);
  }
}

// The fifth name of a basis and later ones: two characters, four hex digits
// (of a hash of our own: the documented one is not published) and ~1.
TEST(ShortNamesTest, FifthAndLaterNamesAreHashed) {
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("MyTestFile" + std::to_string(i) + ".txt");
  const std::vector<std::string> shortNames = MakeShortNames(names);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(shortNames[i], "MYTEST~" + std::to_string(i + 1) + ".TXT");
  std::set<std::string> seen;
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_TRUE(IsShortNameAsIs(shortNames[i]));
    EXPECT_TRUE(seen.insert(shortNames[i]).second);
    if (i < 4) continue;
    EXPECT_EQ(shortNames[i].substr(0, 2), "MY");
    EXPECT_EQ(shortNames[i].find_first_not_of("0123456789ABCDEF", 2), 6u);
    EXPECT_EQ(shortNames[i].substr(8), ".TXT");
  }
}

// Lookups list only the names of one group: each name's short name made
// among its group alone is the one made among the whole directory.
TEST(ShortNamesTest, GroupsNeverShareShortNames) {
  std::vector<std::string> names = {"A~1",
                                    "Program Files",
                                    "PROGRA~1",
                                    "Program Files (x86)",
                                    "a b",
                                    "ab",
                                    "AB~1",
                                    "Marlith Docs.txt",
                                    "x",
                                    "x y",
                                    "MARLIT~1.TXT",
                                    ".profile",
                                    "PROFIL~1",
                                    "pr.ofile"};
  for (int i = 0; i < 12; ++i) names.push_back("MyTestFile" + std::to_string(i) + ".txt");
  std::sort(names.begin(), names.end());
  const std::vector<std::string> whole = MakeShortNames(names);
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    std::vector<std::string> group;
    size_t at = 0;
    for (const std::string& other : names) {
      if (ShortNameGroup(other) != ShortNameGroup(names[i])) continue;
      if (other == names[i]) at = group.size();
      group.push_back(other);
    }
    EXPECT_EQ(MakeShortNames(group)[at], whole[i]);
    if (!whole[i].empty()) {
      EXPECT_EQ(ShortNameGroup(whole[i]), ShortNameGroup(names[i]));
    }
  }
}

void BuildMachine(MachineFolder& machine) {
  machine.AddAll({"C:\\Program Files\\Marlith Tools\\doc\\LICENSE",
                  "C:\\Program Files\\Marlith Tools\\read me.txt",
                  "C:\\Program Files\\Marlith\\x.y", "C:\\Program Files (x86)\\",
                  "D:\\Long Folder\\file.txt"});
}

void SetShortNameDrives(const MachineFolder& machine, const char* letters) {
  std::ofstream(machine.Root() + "/short_names") << letters;
}

enum class Form { Short, Long };

struct FormCase {
  const char* name;
  const char* drives;  // the short_names file, or null for none
  Form form;
  const char* path;
  const char* expected;  // "" when the call fails with error
  DWORD error;
};

DWORD PathIn(Form form, const char* path, char* buffer, DWORD size) {
  return form == Form::Short ? GetShortPathNameA(path, buffer, size)
                             : GetLongPathNameA(path, buffer, size);
}

// Windows: the short form of every name that has one, the long form of
// every name as the directory holds it; a volume without short names gives
// the long names ("GetShortPathNameA", "GetLongPathNameA", fsutil 8dot3name).
TEST(ShortNamesTest, PathFormsAnswerAsWindows) {
  const FormCase cases[] = {
      {"short form", nullptr, Form::Short, "C:\\Program Files\\Marlith Tools\\read me.txt",
       "C:\\PROGRA~1\\MARLIT~1\\README~1.TXT", ERROR_SUCCESS},
      {"names with none keep theirs", nullptr, Form::Short, "c:\\program files\\marlith\\X.Y",
       "C:\\PROGRA~1\\Marlith\\x.y", ERROR_SUCCESS},
      {"numbered in the listing's order", nullptr, Form::Short, "C:\\Program Files (x86)",
       "C:\\PROGRA~2", ERROR_SUCCESS},
      {"a trailing separator kept", nullptr, Form::Short, "C:\\Program Files\\", "C:\\PROGRA~1\\",
       ERROR_SUCCESS},
      {"the root", nullptr, Form::Short, "C:\\", "C:\\", ERROR_SUCCESS},
      {"missing", nullptr, Form::Short, "C:\\Program Files\\gone", "", ERROR_FILE_NOT_FOUND},
      {"missing on the way", nullptr, Form::Short, "C:\\gone\\x", "", ERROR_PATH_NOT_FOUND},
      {"drive D has none by default", nullptr, Form::Short, "D:\\Long Folder\\file.txt",
       "D:\\Long Folder\\file.txt", ERROR_SUCCESS},
      {"long form", nullptr, Form::Long, "C:\\progra~1\\MARLIT~1\\README~1.TXT",
       "C:\\Program Files\\Marlith Tools\\read me.txt", ERROR_SUCCESS},
      {"long form of a long path", nullptr, Form::Long, "C:\\PROGRAM FILES\\marlith tools",
       "C:\\Program Files\\Marlith Tools", ERROR_SUCCESS},
      {"a short name no name has", nullptr, Form::Long, "C:\\PROGRA~3", "", ERROR_FILE_NOT_FOUND},
      {"drives set: D", "D", Form::Short, "D:\\Long Folder\\file.txt", "D:\\LONGFO~1\\file.txt",
       ERROR_SUCCESS},
      {"drives set: D, so C has none", "D", Form::Short, "C:\\Program Files", "C:\\Program Files",
       ERROR_SUCCESS},
      {"no drive has them", "", Form::Long, "C:\\PROGRA~1", "", ERROR_FILE_NOT_FOUND},
  };
  for (const FormCase& row : cases) {
    SCOPED_TRACE(row.name);
    MachineFolder machine;
    BuildMachine(machine);
    if (row.drives != nullptr) SetShortNameDrives(machine, row.drives);
    char buffer[MAX_PATH] = "";
    SetLastError(0);
    const DWORD length = PathIn(row.form, row.path, buffer, sizeof buffer);
    if (*row.expected == '\0') {
      EXPECT_EQ(length, 0u);
      EXPECT_EQ(GetLastError(), row.error);
      continue;
    }
    EXPECT_EQ(std::string(buffer), row.expected);
    EXPECT_EQ(length, strlen(row.expected));
    // Asked again, the same answer.
    char again[MAX_PATH] = "";
    PathIn(row.form, row.path, again, sizeof again);
    EXPECT_STREQ(again, buffer);
  }
}

TEST(ShortNamesTest, ShortBufferGetsTheSizeNeeded) {
  MachineFolder machine;
  BuildMachine(machine);
  char buffer[4] = "";
  EXPECT_EQ(GetShortPathNameA("C:\\Program Files", buffer, sizeof buffer), sizeof "C:\\PROGRA~1");
  EXPECT_EQ(GetLongPathNameA("C:\\PROGRA~1", nullptr, 0), sizeof "C:\\Program Files");
}

// Every path call takes a short name where the long one would do.
TEST(ShortNamesTest, PathCallsResolveThem) {
  MachineFolder machine;
  BuildMachine(machine);
  EXPECT_TRUE(DeleteFileA("C:\\PROGRA~1\\MARLIT~1\\doc\\LICENSE"));
  EXPECT_FALSE(machine.Exists("C:\\Program Files\\Marlith Tools\\doc\\LICENSE"));
  EXPECT_TRUE(RemoveDirectoryA("c:\\progra~1\\marlit~1\\doc"));
  EXPECT_FALSE(machine.Exists("C:\\Program Files\\Marlith Tools\\doc"));
  HANDLE file =
      CreateFileA("C:\\PROGRA~1\\MARLIT~1\\README~1.TXT", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char full[MAX_PATH] = "";
  GetFinalPathNameByHandleA(file, full, sizeof full, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  EXPECT_STREQ(full, "\\\\?\\C:\\Program Files\\Marlith Tools\\read me.txt");
  CloseHandle(file);
  // GetFullPathNameA leaves names as they are written.
  EXPECT_EQ(GetFullPathNameA("C:\\PROGRA~1\\x", sizeof full, full, nullptr), 13u);
  EXPECT_STREQ(full, "C:\\PROGRA~1\\x");
}

}  // namespace
