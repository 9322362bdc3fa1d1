// When the kept parse of registry.reg may stand for the file, decided over
// plain values so that every rule is tried on any kernel and file system:
// only an unbroken read lease on the very file the name bears vouches for it;
// file times never do. Also the size a store may have, and the name hash.
#include "registry/registry_kept_parse.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "child_process.h"
#include "registry/registry_names.h"
#include "registry/registry_store.h"

namespace {

KeptFileState Kept(ino_t inode, off_t size, bool leaseHeld) {
  KeptFileState kept;
  kept.kept = true;
  kept.identity = FileIdentity{8, inode};
  kept.size = size;
  kept.leaseHeld = leaseHeld;
  return kept;
}

KeptFileState KeptMissing() {
  KeptFileState kept;
  kept.kept = true;
  kept.missing = true;
  return kept;
}

NamedFileState Named(ino_t inode, off_t size, dev_t device = 8) {
  NamedFileState now;
  now.identity = FileIdentity{device, inode};
  now.size = size;
  return now;
}

NamedFileState NamedMissing() {
  NamedFileState now;
  now.missing = true;
  return now;
}

TEST(KeptParseDecision, OnlyAStandingLeaseOnTheNamedFileVouches) {
  struct Row {
    const char* name;
    KeptFileState kept;
    NamedFileState now;
    KeptParseUse use;
  };
  const Row rows[] = {
      {"nothing kept", KeptFileState(), Named(7, 100), KeptParseUse::ParseAnew},
      {"nothing kept, no file", KeptFileState(), NamedMissing(), KeptParseUse::ParseAnew},
      {"the leased file, unchanged", Kept(7, 100, true), Named(7, 100), KeptParseUse::Reuse},
      // Whatever the times say (same tick, put back, mapped writes move none):
      // a write since the bytes were read broke the lease.
      {"the same file after a write broke the lease", Kept(7, 100, false), Named(7, 100),
       KeptParseUse::CompareBytes},
      {"the same file where no lease could be taken", Kept(7, 100, false), Named(7, 100),
       KeptParseUse::CompareBytes},
      {"another file renamed in, same size", Kept(7, 100, true), Named(9, 100),
       KeptParseUse::CompareBytes},
      {"another device, same inode number", Kept(7, 100, true), Named(7, 100, 9),
       KeptParseUse::CompareBytes},
      {"the leased file of another size", Kept(7, 100, true), Named(7, 120),
       KeptParseUse::ParseAnew},
      {"another file of another size", Kept(7, 100, false), Named(9, 80), KeptParseUse::ParseAnew},
      {"the file deleted since", Kept(7, 100, true), NamedMissing(), KeptParseUse::ParseAnew},
      {"still no file", KeptMissing(), NamedMissing(), KeptParseUse::Reuse},
      {"a file where there was none", KeptMissing(), Named(7, 0), KeptParseUse::ParseAnew},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DecideKeptParse(row.kept, row.now), row.use);
  }
}

TEST(RegistryStore, ReadsFilesUpToOneGibibyte) {
  struct Row {
    long long size;
    bool readable;
  };
  const long long gib = 1LL << 30;
  const Row rows[] = {{0, true},        {1, true},          {gib - 1, true}, {gib, true},
                      {gib + 1, false}, {1LL << 40, false}, {-1, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    EXPECT_EQ(RegistrySizeReadable(row.size), row.readable);
  }
}

// The name index's hash agrees with the names' case-blind match and is keyed
// anew in every process, so that names can't be chosen ahead to collide.
TEST(RegistryNameHash, AgreesWithTheMatchAndIsKeyedPerProcess) {
  EXPECT_EQ(RegistryNameHash(3, "Uninstall"), RegistryNameHash(3, "UNINSTALL"));
  EXPECT_EQ(RegistryNameHash(3, "ölkanne"), RegistryNameHash(3, "ÖLKANNE"));
  EXPECT_NE(RegistryNameHash(3, "Uninstall"), RegistryNameHash(4, "Uninstall"));
  EXPECT_NE(RegistryNameHash(3, "ab"), RegistryNameHash(3, "ba"));
  EXPECT_NE(RegistryNameHash(3, ""), RegistryNameHash(3, std::string_view("\0", 1)));
  EXPECT_EQ(RegistryNameHash(3, "CurrentVersion\\Uninstall_01"),
            RegistryNameHash(3, "cURRENTvERSION\\uNINSTALL_01"));
  // Every ASCII character hashes as its upper case, and only letters fold.
  for (int c = 1; c < 128; ++c) {
    SCOPED_TRACE(c);
    const std::string name = "abcdefg" + std::string(1, static_cast<char>(c));
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const char other = static_cast<char>(c >= 'a' ? c - 0x20 : c + 0x20);
    EXPECT_EQ(RegistryNameHash(3, name) == RegistryNameHash(3, "ABCDEFG" + std::string(1, other)),
              letter && c != other);
  }
  // Two fresh processes (new programs, not forks, which share the key).
  uint64_t hashes[2] = {0, 0};
  for (uint64_t& hash : hashes) {
    int status = -1;
    const std::string text =
        RunTestInFreshProcess("RegistryNameHash.DISABLED_PrintsOne", STDOUT_FILENO, &status);
    EXPECT_EQ(status, 0);
    const size_t mark = text.find("hash=");
    ASSERT_NE(mark, std::string::npos) << text;
    hash = strtoull(text.c_str() + mark + 5, nullptr, 16);
  }
  EXPECT_NE(hashes[0], hashes[1]);
}

TEST(RegistryNameHash, DISABLED_PrintsOne) {
  printf("hash=%llx\n", static_cast<unsigned long long>(RegistryNameHash(0, "Uninstall")));
}

}  // namespace
