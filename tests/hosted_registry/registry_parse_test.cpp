// The export-file grammar: what each form of line imports as, and files that
// are refused whole (every call fails, the file is never rewritten).
#include "registry/registry_parse.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "core/file_identity.h"
#include "folder_listing.h"
#include "key_path.h"
#include "machine_folder.h"
#include "registry/registry_handles.h"
#include "registry/registry_names.h"
#include "registry_test_files.h"
#include "win32.h"

namespace {

using namespace std::string_literals;

const std::string kVersion5 = "Windows Registry Editor Version 5.00\n\n";

// The text with every LF turned into CR LF.
std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The key named by a full path ("HKEY_LOCAL_MACHINE\A\B"), or kNone.
uint32_t FindKeyPath(const RegistryModel& model, const std::string& path) {
  const size_t split = path.find('\\');
  const std::string rootName = path.substr(0, split);
  uint32_t key = RegistryModel::kNone;
  for (uint32_t root = 0; root < kRootCount; ++root) {
    if (SameRegistryName(RegistryRootName(root), rootName)) key = root;
  }
  for (size_t at = split; key != RegistryModel::kNone && at != std::string::npos;) {
    const size_t next = path.find('\\', at + 1);
    key = model.FindSubkey(key, path.substr(at + 1, next - at - 1));
    at = next;
  }
  return key;
}

struct ExpectedValue {
  std::string key;
  std::string name;
  uint32_t type;
  std::string data;
};

// One accepted file and what it must import as: a name and the file, then
// only the parts that the case checks, each by the name of its setter.
struct AcceptCase {
  AcceptCase(const char* caseName, std::string text) : name(caseName), file(std::move(text)) {}
  AcceptCase& Encoding(RegistryEncoding expected) {
    encoding = expected;
    return *this;
  }
  AcceptCase& Values(std::vector<ExpectedValue> expected) {
    values = std::move(expected);
    return *this;
  }
  AcceptCase& Keys(std::vector<std::string> expected) {
    keys = std::move(expected);
    return *this;
  }
  AcceptCase& MissingKeys(std::vector<std::string> expected) {
    missingKeys = std::move(expected);
    return *this;
  }
  AcceptCase& MissingValues(std::vector<std::pair<std::string, std::string>> expected) {
    missingValues = std::move(expected);
    return *this;
  }

  const char* name;
  std::string file;
  RegistryEncoding encoding = RegistryEncoding::Utf8;
  std::vector<ExpectedValue> values;
  std::vector<std::string> keys;
  std::vector<std::string> missingKeys;
  std::vector<std::pair<std::string, std::string>> missingValues;
};

const std::string kT = "HKEY_LOCAL_MACHINE\\Software\\T";

std::vector<AcceptCase> AcceptCases() {
  return {
      AcceptCase("header only", Crlf(kVersion5))
          .Keys({"HKEY_LOCAL_MACHINE"})
          .MissingKeys({"HKEY_LOCAL_MACHINE\\Software"}),
      AcceptCase("header without a line end", "Windows Registry Editor Version 5.00")
          .Keys({"HKEY_USERS"}),
      AcceptCase("no bytes at all", "").Keys({"HKEY_CURRENT_USER"}),
      AcceptCase("strings and the default value",
                 Crlf(kVersion5 + R"reg([HKEY_LOCAL_MACHINE\Software\T]
@="default"
"Path"="C:\\Apps\\x \"q\""
"Empty"=""
"Spaced" = "v"  
)reg"))
          .Values({{kT, "", kRegSz, "default\0"s},
                   {kT, "Path", kRegSz, "C:\\Apps\\x \"q\"\0"s},
                   {kT, "Empty", kRegSz, "\0"s},
                   {kT, "Spaced", kRegSz, "v\0"s}})
          .Keys({kT}),
      AcceptCase("dwords and binary", kVersion5 + R"reg([HKEY_LOCAL_MACHINE\Software\T]
"D"=dword:0000002a
"Max"=dword:FFFFFFFF
"Short"=dword:7
"Bin"=hex:01,02,ff
"NoBytes"=hex:
"OneDigit"=hex:1, a
)reg")
          .Values({{kT, "D", 4, "\x2a\0\0\0"s},
                   {kT, "Max", 4, "\xff\xff\xff\xff"s},
                   {kT, "Short", 4, "\x07\0\0\0"s},
                   {kT, "Bin", kRegBinary, "\x01\x02\xff"s},
                   {kT, "NoBytes", kRegBinary, ""},
                   {kT, "OneDigit", kRegBinary, "\x01\x0a"s}}),
      AcceptCase("hex values of every other type", kVersion5 + R"reg([HKEY_LOCAL_MACHINE\Software\T]
"None"=hex(0):
"Raw"=hex(3):aa
"Dw"=hex(4):2a,00,00,00
"Be"=hex(5):00,00,00,2a
"Link"=hex(6):41,00
"Res"=hex(8):01
"Full"=hex(9):02
"Req"=hex(a):03
"Q"=hex(b):01,00,00,00,00,00,00,00
)reg")
          .Values({{kT, "None", 0, ""},
                   {kT, "Raw", 3, "\xaa"},
                   {kT, "Dw", 4, "\x2a\0\0\0"s},
                   {kT, "Be", 5, "\0\0\0\x2a"s},
                   {kT, "Link", 6, "A\0"s},
                   {kT, "Res", 8, "\x01"},
                   {kT, "Full", 9, "\x02"},
                   {kT, "Req", 10, "\x03"},
                   {kT, "Q", 11, "\x01\0\0\0\0\0\0\0"s}}),
      AcceptCase("UTF-16 strings in hex(1), hex(2), hex(7), continued over lines",
                 Crlf(kVersion5 + R"reg([HKEY_LOCAL_MACHINE\Software\T]
"Sz"=hex(1):61,00,00,00
"Expand"=hex(2):25,00,61,00,\
  25,00,00,00
"Multi"=hex(7):61,00,00,00,\
  62,00,00,00,\
  00,00
"Started"=hex:\
  01,02
"After"="a"
)reg"))
          .Values({{kT, "Sz", kRegSz, "a\0"s},
                   {kT, "Expand", kRegExpandSz, "%a%\0"s},
                   {kT, "Multi", kRegMultiSz, "a\0b\0\0"s},
                   {kT, "Started", kRegBinary, "\x01\x02"s},
                   {kT, "After", kRegSz, "a\0"s}}),
      AcceptCase("REGEDIT4 with ANSI strings in hex(2) and hex(7)", Crlf(R"reg(REGEDIT4

[HKEY_CURRENT_USER\Env]
"Path"=hex(2):25,61,25,00
"List"=hex(7):61,00,62,00,00
"Plain"="text"
)reg"))
          .Encoding(RegistryEncoding::Ansi)
          .Values({{"HKEY_CURRENT_USER\\Env", "Path", kRegExpandSz, "%a%\0"s},
                   {"HKEY_CURRENT_USER\\Env", "List", kRegMultiSz, "a\0b\0\0"s},
                   {"HKEY_CURRENT_USER\\Env", "Plain", kRegSz, "text\0"s}}),
      AcceptCase("UTF-16LE with non-ASCII names", Utf16File(Crlf(kVersion5 + R"reg(
[HKEY_CURRENT_USER\Software\Größe]
"Näme"="Wert ä"
"Exp"=hex(2):25,00,e4,00,25,00,00,00
)reg")))
          .Encoding(RegistryEncoding::Utf16)
          .Values({{"HKEY_CURRENT_USER\\Software\\Größe", "Näme", kRegSz, "Wert ä\0"s},
                   {"HKEY_CURRENT_USER\\SOFTWARE\\GRÖßE", "NÄME", kRegSz, "Wert ä\0"s},
                   {"HKEY_CURRENT_USER\\Software\\Größe", "Exp", kRegExpandSz, "%ä%\0"s}}),
      AcceptCase("UTF-8 after a byte-order mark",
                 "\xEF\xBB\xBF" + kVersion5 + "[HKEY_LOCAL_MACHINE\\Software\\T]\n\"A\"=\"ü\"\n")
          .Encoding(RegistryEncoding::Utf8WithBom)
          .Values({{kT, "A", kRegSz, "ü\0"s}}),
      AcceptCase("comments, blank lines, indentation and mixed line ends",
                 "Windows Registry Editor Version 5.00\r\n; a comment\n\n   ; indented\r\n"
                 "  [HKEY_LOCAL_MACHINE\\Software\\T]  \r\n\t\"A\"=\"1\"\n\r\n \t \r\n"
                 ";\"Hidden\"=\"h\"\n\"B\"=dword:00000001")
          .Values({{kT, "A", kRegSz, "1\0"s}, {kT, "B", kRegDword, "\x01\0\0\0"s}})
          .MissingValues({{kT, "Hidden"}}),
      AcceptCase("keys implied by deeper sections, every root", kVersion5 + R"reg(
[HKEY_LOCAL_MACHINE\Software\A\B\C]
[hkey_classes_root\.txt]
[HKEY_USERS\.DEFAULT\Env]
[HKEY_CURRENT_CONFIG\System]
[HKEY_CURRENT_USER]
"OnRoot"="r"
)reg")
          .Values({{"HKEY_CURRENT_USER", "OnRoot", kRegSz, "r\0"s}})
          .Keys({"HKEY_LOCAL_MACHINE\\Software", "HKEY_LOCAL_MACHINE\\Software\\A",
                 "HKEY_LOCAL_MACHINE\\Software\\A\\B", "HKEY_LOCAL_MACHINE\\Software\\A\\B\\C",
                 "HKEY_CLASSES_ROOT\\.txt", "HKEY_USERS\\.DEFAULT", "HKEY_USERS\\.DEFAULT\\Env",
                 "HKEY_CURRENT_CONFIG\\System"})
          .MissingKeys({"HKEY_LOCAL_MACHINE\\Software\\B", "HKEY_LOCAL_MACHINE\\A"}),
      AcceptCase("sections of one key merge without regard to case; the last setting holds",
                 kVersion5 + R"reg([HKEY_LOCAL_MACHINE\Software\T]
"Name"="first"
[HKEY_LOCAL_MACHINE\SOFTWARE\t]
"NAME"="second"
"Other"="o"
)reg")
          .Values({{kT, "name", kRegSz, "second\0"s},
                   {"HKEY_LOCAL_MACHINE\\software\\T", "OTHER", kRegSz, "o\0"s}}),
      AcceptCase("deletion lines apply in order", kVersion5 + R"reg(
[HKEY_LOCAL_MACHINE\Software\Gone\Sub]
"X"="x"
[-HKEY_LOCAL_MACHINE\Software\Gone]
[HKEY_LOCAL_MACHINE\Software\T]
"Kept"="k"
"Dropped"="d"
"Dropped"=-
@="d"
@=-
"Again"="1"
"Again"=-
"Again"="2"
[-HKEY_LOCAL_MACHINE\Software\Never\There]
[HKEY_LOCAL_MACHINE\Software\Back\Sub]
[-HKEY_LOCAL_MACHINE\Software\Back]
[HKEY_LOCAL_MACHINE\Software\Back]
"New"="n"
)reg")
          .Values({{kT, "Kept", kRegSz, "k\0"s},
                   {kT, "Again", kRegSz, "2\0"s},
                   {"HKEY_LOCAL_MACHINE\\Software\\Back", "New", kRegSz, "n\0"s}})
          .Keys({"HKEY_LOCAL_MACHINE\\Software"})
          .MissingKeys(
              {"HKEY_LOCAL_MACHINE\\Software\\Gone", "HKEY_LOCAL_MACHINE\\Software\\Gone\\Sub",
               "HKEY_LOCAL_MACHINE\\Software\\Back\\Sub", "HKEY_LOCAL_MACHINE\\Software\\Never"})
          .MissingValues({{kT, "Dropped"}, {kT, ""}}),
      AcceptCase("names holding brackets, quotes, equals signs and spaces", kVersion5 + R"reg(
[HKEY_LOCAL_MACHINE\Software\ a]b [c] ]
"x=y"="1"
"[v]"="2"
"q\"t"="3"
""="default by another name"
)reg")
          .Values({{"HKEY_LOCAL_MACHINE\\Software\\ a]b [c] ", "x=y", kRegSz, "1\0"s},
                   {"HKEY_LOCAL_MACHINE\\Software\\ a]b [c] ", "[v]", kRegSz, "2\0"s},
                   {"HKEY_LOCAL_MACHINE\\Software\\ a]b [c] ", "q\"t", kRegSz, "3\0"s},
                   {"HKEY_LOCAL_MACHINE\\Software\\ a]b [c] ", "", kRegSz,
                    "default by another name\0"s}})
          .MissingKeys({"HKEY_LOCAL_MACHINE\\Software\\a]b [c]"}),
  };
}

TEST(RegistryParse, ImportsEveryFormOfLine) {
  for (const AcceptCase& row : AcceptCases()) {
    SCOPED_TRACE(row.name);
    RegistryDocument doc;
    RegistryParseError error;
    ASSERT_TRUE(ParseRegistry(row.file, &doc, &error)) << error.line << ": " << error.reason;
    EXPECT_EQ(doc.encoding, row.encoding);
    for (const ExpectedValue& expected : row.values) {
      SCOPED_TRACE(expected.key + " : " + expected.name);
      const uint32_t key = FindKeyPath(doc.model, expected.key);
      ASSERT_NE(key, RegistryModel::kNone);
      const uint32_t value = doc.model.FindValue(key, expected.name);
      ASSERT_NE(value, RegistryModel::kNone);
      uint32_t type = 0;
      std::string data;
      ReadValueData(doc, value, &type, &data);
      EXPECT_EQ(type, expected.type);
      EXPECT_EQ(data, expected.data);
    }
    for (const std::string& key : row.keys) {
      EXPECT_NE(FindKeyPath(doc.model, key), RegistryModel::kNone) << key;
    }
    for (const std::string& key : row.missingKeys) {
      EXPECT_EQ(FindKeyPath(doc.model, key), RegistryModel::kNone) << key;
    }
    for (const auto& [keyPath, name] : row.missingValues) {
      const uint32_t key = FindKeyPath(doc.model, keyPath);
      ASSERT_NE(key, RegistryModel::kNone) << keyPath;
      EXPECT_EQ(doc.model.FindValue(key, name), RegistryModel::kNone) << name;
    }
  }
}

struct RejectCase {
  const char* name;
  std::string file;
  size_t line;
};

const std::string kSection =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\r\n";

std::vector<RejectCase> RejectCases() {
  const std::string v5 = "Windows Registry Editor Version 5.00\r\n\r\n";
  return {
      {"no header", "[HKEY_LOCAL_MACHINE\\A]\r\n", 1},
      {"another version", "Windows Registry Editor Version 4.00\r\n", 1},
      {"header in lower case", "windows registry editor version 5.00\r\n", 1},
      {"a blank line before the header", "\r\nREGEDIT4\r\n", 1},
      {"REGEDIT4 after a UTF-8 byte-order mark", "\xEF\xBB\xBFREGEDIT4\r\n", 1},
      {"REGEDIT4 in UTF-16", Utf16File("REGEDIT4\r\n"), 1},
      {"UTF-16 of an odd length", Utf16File(v5) + "x", 1},
      {"big-endian UTF-16", "\xFE\xFF" + Utf16File(v5).substr(2), 1},
      {"a value before any section", v5 + "\"A\"=\"1\"\r\n", 3},
      {"a value after a key deletion",
       v5 + "[HKEY_LOCAL_MACHINE\\A]\r\n[-HKEY_LOCAL_MACHINE\\A]\r\n\"A\"=\"1\"\r\n", 5},
      {"an abbreviated root", v5 + "[HKLM\\SOFTWARE]\r\n", 3},
      {"an unknown root", v5 + "[HKEY_NOWHERE\\A]\r\n", 3},
      {"a header without its bracket", v5 + "[HKEY_LOCAL_MACHINE\\A\r\n", 3},
      {"text after a header", v5 + "[HKEY_LOCAL_MACHINE\\A] x\r\n", 3},
      {"an empty key name", v5 + "[HKEY_LOCAL_MACHINE\\A\\\\B]\r\n", 3},
      {"a trailing backslash in a header", v5 + "[HKEY_LOCAL_MACHINE\\A\\]\r\n", 3},
      {"an empty header", v5 + "[]\r\n", 3},
      {"deleting a root", v5 + "[-HKEY_LOCAL_MACHINE]\r\n", 3},
      {"a stray line", v5 + "junk\r\n", 3},
      {"an unclosed value name", kSection + "\"A=1\r\n", 4},
      {"an unclosed string", kSection + "\"A\"=\"1\r\n", 4},
      {"an unknown escape", kSection + "\"A\"=\"a\\nb\"\r\n", 4},
      {"text after a string", kSection + "\"A\"=\"1\" x\r\n", 4},
      {"a value without '='", kSection + "\"A\" \"1\"\r\n", 4},
      {"a value without data", kSection + "\"A\"=\r\n", 4},
      {"text after a deletion", kSection + "\"A\"=- x\r\n", 4},
      {"a dword of nine digits", kSection + "\"A\"=dword:000000001\r\n", 4},
      {"a dword without digits", kSection + "\"A\"=dword:\r\n", 4},
      {"a dword that is not hex", kSection + "\"A\"=dword:0000000g\r\n", 4},
      {"bytes without commas", kSection + "\"A\"=hex:01 02\r\n", 4},
      {"an empty byte", kSection + "\"A\"=hex:01,,02\r\n", 4},
      {"a byte of three digits", kSection + "\"A\"=hex:123\r\n", 4},
      {"a trailing comma", kSection + "\"A\"=hex:01,\r\n", 4},
      {"a continuation without a comma", kSection + "\"A\"=hex:01\\\r\n  02\r\n", 4},
      {"a continuation on the last line", kSection + "\"A\"=hex:01,\\", 4},
      {"a hex type without ')'", kSection + "\"A\"=hex(2:00\r\n", 4},
      {"a hex type that is not hex", kSection + "\"A\"=hex(z):00\r\n", 4},
      {"hex without ':'", kSection + "\"A\"=hex 00\r\n", 4},
      {"data of no known form", kSection + "\"A\"=word:1\r\n", 4},
      {"a fault after continued lines",
       kSection + "\"A\"=hex:01,\\\r\n  02,\\\r\n  03\r\n\"B\"=\"1\"\r\nbad\r\n", 8},
      {"a fault in UTF-16", Utf16File(kSection + "\"A\"=hex:zz\r\n"), 4},
  };
}

TEST(RegistryParse, RefusesMalformedFilesAtTheirFirstFault) {
  for (const RejectCase& row : RejectCases()) {
    SCOPED_TRACE(row.name);
    RegistryDocument doc;
    RegistryParseError error;
    EXPECT_FALSE(ParseRegistry(row.file, &doc, &error));
    EXPECT_EQ(error.line, row.line) << error.reason;
  }
}

// A good file with sections, comments and continued values, whose every
// truncation that no longer parses is a malformed file too.
std::string GoodFile() {
  return kSection + "\"A\"=\"1\"\r\n; a note\r\n\"Bin\"=hex:01,02,\\\r\n  03\r\n\r\n" +
         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\B]\r\n@=\"default\"\r\n\"D\"=dword:0000002a\r\n";
}

// Malformed files of every kind: the refused forms above, corrupt files, and
// every truncation of the good file that no longer parses.
std::vector<std::string> MalformedFiles() {
  std::vector<std::string> files;
  for (const RejectCase& row : RejectCases()) files.push_back(row.file);
  const std::string good = GoodFile();
  for (const std::string& corrupt :
       {"Windows Registry Editor Version 4.00\r\n\r\n" + good.substr(38),
        good + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\A\r\n", good + "\"unterminated=\"x\"\r\n",
        good + "\"x\"=dword:zz\r\n", good + "\"x\"=hex:0g\r\n", good + "[HKEY_NOWHERE\\x]\r\n",
        std::string("\xFF\xFE", 2) + "W", std::string("\x00\x01\x02\x03", 4)}) {
    files.push_back(corrupt);
  }
  for (size_t cut = 1; cut < good.size(); ++cut) {
    RegistryDocument doc;
    RegistryParseError error;
    if (!ParseRegistry(good.substr(0, cut), &doc, &error)) files.push_back(good.substr(0, cut));
  }
  return files;
}

// Every call fails on a malformed file, also through a handle opened while
// the file was good, and the file keeps its bytes, inode and times.
TEST(RegistryParse, EveryCallFailsOnAMalformedFileAndNeverRewritesIt) {
  size_t tried = 0;
  for (const std::string& bytes : MalformedFiles()) {
    SCOPED_TRACE(testing::PrintToString(bytes.substr(bytes.size() > 60 ? bytes.size() - 60 : 0)));
    RegistryDocument doc;
    RegistryParseError error;
    ASSERT_FALSE(ParseRegistry(bytes, &doc, &error));
    ++tried;
    MachineFolder machine;
    machine.WriteRegistry(GoodFile());
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\A", 0, KEY_ALL_ACCESS, &opened),
              ERROR_SUCCESS);
    machine.WriteRegistry(bytes);
    struct stat before;
    ASSERT_EQ(stat((machine.Root() + "/registry.reg").c_str(), &before), 0);
    const size_t openBefore = HostedOpenKeyCount();

    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "", 0, KEY_READ, &key), ERROR_BADDB);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\A", 0, KEY_ALL_ACCESS, &key),
              ERROR_BADDB);
    EXPECT_EQ(RegDeleteValueA(opened, "A"), ERROR_BADDB);
    EXPECT_EQ(RegDeleteValueA(HKEY_LOCAL_MACHINE, "A"), ERROR_BADDB);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\A"), ERROR_BADDB);
    EXPECT_EQ(OpenKeyPath("HKLM\\SOFTWARE\\A"), nullptr);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    EXPECT_EQ(HostedOpenKeyCount(), openBefore);
    RegCloseKey(opened);

    EXPECT_EQ(machine.ReadRegistry(), bytes);
    struct stat after;
    ASSERT_EQ(stat((machine.Root() + "/registry.reg").c_str(), &after), 0);
    EXPECT_TRUE(SameFile(after, before));
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(FolderEntries(machine.Root()),
              (std::set<std::string>{"drive_c", "registry.reg", "registry.reg.lock"}));
  }
  EXPECT_GT(tried, RejectCases().size() + 100);
}

}  // namespace

namespace {

// Calls on the machine that MARLUN_MACHINE names, in a fresh process.
TEST(RegistryParse, DISABLED_CallsTwiceOnTheMachine) {
  HKEY key = nullptr;
  RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\A", 0, KEY_READ, &key);
  // Changed between the calls, so that the second one parses it anew.
  std::ofstream(std::string(getenv("MARLUN_MACHINE")) + "/registry.reg", std::ios::app) << "x\r\n";
  RegDeleteValueA(HKEY_LOCAL_MACHINE, "A");
}

// A refused file is named once per run on standard error, with its line and
// the reason, and left as it was.
TEST(RegistryParse, AMalformedFileGetsOneLinePerRun) {
  MachineFolder machine;
  machine.WriteRegistry(kSection + "\"A\"=\"1\"\r\njunk\r\n");
  int status = -1;
  const std::string text = RunTestInFreshProcess("RegistryParse.DISABLED_CallsTwiceOnTheMachine",
                                                 STDERR_FILENO, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(text, "marlun: " + machine.Root() +
                      "/registry.reg, line 5: a line that is neither a section, a value nor a "
                      "comment; left as it was\n");
  EXPECT_EQ(machine.ReadRegistry(), kSection + "\"A\"=\"1\"\r\njunk\r\nx\r\n");
}

}  // namespace
