/*
 * Checks the conversion of a LensSystem to system file bytes and back, first in memory and then
 * through real files. The in-memory tests compare EncodeSystem and DecodeSystem with records
 * worked out from the layout: a count, then five values per surface up to the image surface. The
 * disk tests share a fixture with a fresh directory and use EncodeSystem's bytes as the measure of
 * what a save left there. Tests of refused access set the modes first and give up root afterwards,
 * because changing modes needs the rights that are being dropped.
 */
#include "core/files/system_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "core/files/real6.h"
#include "core/files/recovery.h"
#include "core/lens/lens_builder.h"
#include "core/prescription/glass_catalog.h"
#include "files/temp_directory.h"
#include "platform/files.h"

namespace lumivane {
namespace {

// A cemented doublet-like system with values that are not six-byte reals (0.1, 1/3 and so on),
// an object at infinity, and leftovers beyond the image surface that a file must not carry.
LensSystem SampleSystem() {
  // The two surface rows make lastSurface 2, so the image surface is 3 and an encoded sample takes
  // 126 bytes. Several tests below rely on these numbers, so another row here would change their
  // expected sizes and surface numbers.
  LensSystem lens = MakeLens(
      1.0E6, 0.1, {{1.0 / 3.0, 0.25, 12.5, 1.5168, 64.17}, {-0.0123456789, 97.1234567, 12.5}});
  // The image surface's entry is stored too, whatever it holds.
  lens.clrad[3] = -1.7E38;
  lens.curv[3] = 1E-30;
  lens.curv[5] = 42.0;  // beyond N+1: not stored
  return lens;
}

// Copies record r out of the file image, where r counts six-byte records from the count record 0.
// The caller must know that the record lies inside the bytes: a 126-byte file has records 0 to 20.
Real6Bytes RecordAt(const std::vector<uint8_t>& bytes, size_t r) {
  Real6Bytes record;
  std::copy_n(bytes.begin() + static_cast<long>(kRecordBytes * r), kRecordBytes, record.begin());
  return record;
}

// The size comes from one count record and five records for each of surfaces 0 to N+1: with N = 2
// that is 1 + 5 * 4 = 21 records, or 126 bytes. Each value set here is different in kind or place,
// so a swapped field or a wrong stride shows up in the record checks.
TEST(SystemFile, TwoSurfaceSystemIs126BytesInRecordOrder) {
  LensSystem lens;
  lens.lastSurface = 2;
  lens.separation[0] = 1.0E6;  // record 3 + 5*0
  lens.curv[1] = 1.0;          // record 1 + 5*1
  lens.abbe[1] = -2.5;         // record 5 + 5*1
  lens.nd[3] = 2.0;            // record 4 + 5*3: the image surface's entry is stored too
  std::string error;
  const auto bytes = EncodeSystem(lens, error);
  ASSERT_TRUE(bytes) << error;
  // Must stay fatal and come before the record checks, since RecordAt reads at fixed offsets up to
  // record 19, which ends at byte 120.
  ASSERT_EQ(bytes->size(), 126u);
  EXPECT_EQ(RecordAt(*bytes, 0), (Real6Bytes{0x82, 0, 0, 0, 0, 0}));
  EXPECT_EQ(RecordAt(*bytes, 3), (Real6Bytes{0x94, 0x00, 0x00, 0x00, 0x24, 0x74}));
  EXPECT_EQ(RecordAt(*bytes, 6), (Real6Bytes{0x81, 0, 0, 0, 0, 0}));
  // Record 10 is the last one of surface 1. -2.5 is -1.25 * 2, which gives the exponent byte 0x82,
  // and the fraction 0.25 (0x20) with the sign bit (0x80) gives the top byte 0xA0.
  EXPECT_EQ(RecordAt(*bytes, 10), (Real6Bytes{0x82, 0x00, 0x00, 0x00, 0x00, 0xA0}));
  EXPECT_EQ(RecordAt(*bytes, 19), (Real6Bytes{0x82, 0, 0, 0, 0, 0}));
  // The default entries of air: nd of surface 0 is record 4, 1.0.
  EXPECT_EQ(RecordAt(*bytes, 4), (Real6Bytes{0x81, 0, 0, 0, 0, 0}));
  // Record 1 + 5*0 is the curvature of surface 0, which was left at its default of zero.
  EXPECT_EQ(RecordAt(*bytes, 1), Real6Bytes{});
}

TEST(SystemFile, FileSizeFollowsTheCount) {
  // Even a count of 0 stores surfaces 0 and 1, giving 6 + 30 * 2 = 66 bytes. The largest count,
  // 25, gives 6 + 30 * 27 = 816 bytes, the longest a system file can be.
  for (int n = 0; n <= kMaxLastSurface; ++n) EXPECT_EQ(SystemFileSize(n), 6u + 30u * (n + 2));
}

TEST(SystemFile, DecodeGivesBackEveryStoredValueAndDefaultsTheRest) {
  const LensSystem saved = SampleSystem();
  std::string error;
  const auto bytes = EncodeSystem(saved, error);
  ASSERT_TRUE(bytes) << error;
  LensSystem loaded;
  loaded.curv.fill(7.0);  // whatever was there before must not survive
  // nShort is not in the file but worked out from nd and abbe, so this also shows that decoding
  // recomputes the derived arrays.
  loaded.nShort.fill(7.0);
  ASSERT_TRUE(DecodeSystem(*bytes, loaded, error)) << error;
  EXPECT_EQ(loaded.lastSurface, 2);
  // Runs to 3 because the image surface N+1 is stored as well.
  for (int i = 0; i <= 3; ++i) {
    // Pointers to members let one loop go over the five stored arrays, in the order of their
    // records.
    for (auto array : {&LensSystem::curv, &LensSystem::clrad, &LensSystem::separation,
                       &LensSystem::nd, &LensSystem::abbe}) {
      // Each value comes back as the nearest six-byte real of what was saved.
      EXPECT_EQ((loaded.*array)[i], DecodeReal6(*EncodeReal6((saved.*array)[i]))) << i;
    }
  }
  // The glass of the dispersion example: nShort = 1.522429 and nLong = 1.514376, given to 6
  // decimals; the stored nd and abbe differ from the typed ones by less than 1E-10.
  EXPECT_NEAR(loaded.nShort[1], 1.522429, 5E-7);
  // The tolerance is half a unit of the sixth decimal, the precision to which the expected index
  // is given.
  EXPECT_NEAR(loaded.nLong[1], 1.514376, 5E-7);
  // The dispersion is (nd - 1) / abbe = 0.5168 / 64.17 = 0.00805361, and the tolerance is half a
  // unit of its last decimal.
  EXPECT_NEAR(loaded.dispersion[1], 0.00805361, 5E-9);
  EXPECT_EQ(loaded.nShort[0], 1.0);
  LensSystem defaults;
  // Entries 4 and up lie beyond the image surface. Neither the 42.0 that the sample holds in
  // curv[5] nor the 7.0 filled in above may be left there, and the derived arrays must be back at
  // their defaults too.
  for (int i = 4; i < kEntries; ++i) {
    for (auto array :
         {&LensSystem::curv, &LensSystem::clrad, &LensSystem::separation, &LensSystem::nd,
          &LensSystem::abbe, &LensSystem::dispersion, &LensSystem::nShort, &LensSystem::nLong}) {
      EXPECT_EQ((loaded.*array)[i], (defaults.*array)[i]) << i;
    }
  }
  // A second save of what was loaded writes the very same bytes.
  EXPECT_EQ(EncodeSystem(loaded, error), bytes);
}

TEST(SystemFile, CountIsRoundedHalvesAwayFromZero) {
  struct CountCase {
    double record;
    int holds;  // the count whose records follow
    int16_t expected;
  };
  // 2.5 and 0.5 tell halves away from zero apart from halves to even, which would give 2 and 0.
  // -0.4 and 25.4 lie outside 0..25 as they stand but round into it, so the range applies to the
  // rounded count.
  const CountCase cases[] = {
      {2.6, 3, 3}, {2.5, 3, 3}, {3.4, 3, 3}, {-0.4, 0, 0}, {25.4, 25, 25}, {0.5, 1, 1},
  };
  for (const CountCase& c : cases) {
    LensSystem lens;
    // The file is built for the rounded count, so its length agrees with what the decoder works
    // out. Only the count record is then overwritten, and the fraction in it is the one thing
    // under test.
    lens.lastSurface = static_cast<int16_t>(c.holds);
    std::string error;
    std::vector<uint8_t> bytes = *EncodeSystem(lens, error);
    const Real6Bytes count = *EncodeReal6(c.record);
    std::copy(count.begin(), count.end(), bytes.begin());
    LensSystem loaded;
    ASSERT_TRUE(DecodeSystem(bytes, loaded, error)) << c.record << ": " << error;
    EXPECT_EQ(loaded.lastSurface, c.expected) << c.record;
  }
}

// Every refused file leaves the lens as it was.
TEST(SystemFile, RefusedFilesLeaveTheLensAlone) {
  std::string error;
  const std::vector<uint8_t> good = *EncodeSystem(SampleSystem(), error);
  // Replaces the first record only and keeps the 126 bytes, so a count other than 2 also disagrees
  // with the length. The counts outside 0..25 must still be reported as a range error, not as a
  // wrong size.
  auto withCount = [&good](double count) {
    std::vector<uint8_t> bytes = good;
    const Real6Bytes record = *EncodeReal6(count);
    std::copy(record.begin(), record.end(), bytes.begin());
    return bytes;
  };
  struct Broken {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  // The needed size follows from the count in the file: a count of 3 needs 6 + 30 * 5 = 156 bytes.
  // The count 1.7E38 fits a six-byte real but no integer type, and it must still end in the
  // ordinary range message.
  const Broken cases[] = {
      {"empty", {}, "IS EMPTY"},
      {"shorter than a record", {0x82, 0, 0}, "ONLY 3 BYTES"},
      {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), "NEEDS 126"},
      {"one byte over",
       [&] {
         auto b = good;
         b.push_back(0);
         return b;
       }(),
       "NEEDS 126"},
      {"count of another size", withCount(3), "A COUNT OF 3 NEEDS 156"},
      {"count 26", withCount(26), "OUTSIDE 0..25"},
      {"count 25.5 rounds to 26", withCount(25.5), "OUTSIDE 0..25"},
      {"count -1", withCount(-1), "OUTSIDE 0..25"},
      {"count -0.5 rounds to -1", withCount(-0.5), "OUTSIDE 0..25"},
      {"huge count", withCount(1.7E38), "OUTSIDE 0..25"},
  };
  for (const Broken& c : cases) {
    LensSystem lens = SampleSystem();
    const LensSystem before = lens;
    std::string reason;
    EXPECT_FALSE(DecodeSystem(c.bytes, lens, reason)) << c.what;
    // Looks for a part of the message only, so the wording around it may change without breaking
    // this test.
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    EXPECT_TRUE(lens == before) << c.what;
  }
}

TEST(SystemFile, ValuesASixByteRealCannotHoldAreRefusedNamingTheSurface) {
  struct Unsaveable {
    // A pointer to member lets each case spoil a different array of an otherwise good sample.
    SurfaceArray LensSystem::*array;
    int surface;
    double value;
    const char* message;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Two kinds of refusal have their own wording: NaN and infinities are not finite, while 1E39 and
  // -2E38 are finite but larger in size than the greatest six-byte real, about 1.7E38. Surfaces 0
  // and 3 are the two ends of the stored range.
  const Unsaveable cases[] = {
      {&LensSystem::curv, 1, nan, "the curvature of surface 1 is not a finite number"},
      {&LensSystem::separation, 0, inf, "the separation of surface 0 is not a finite number"},
      {&LensSystem::clrad, 3, 1E39, "the clear radius of surface 3 is too large for a system file"},
      {&LensSystem::nd, 2, -2E38, "the index of surface 2 is too large for a system file"},
      {&LensSystem::abbe, 2, -inf, "the Abbe value of surface 2 is not a finite number"},
  };
  for (const Unsaveable& c : cases) {
    LensSystem lens = SampleSystem();
    (lens.*c.array)[c.surface] = c.value;
    std::string error;
    EXPECT_FALSE(EncodeSystem(lens, error));
    EXPECT_EQ(error, c.message);
  }
  // Beyond the image surface nothing is stored, so nothing there can stop a save.
  LensSystem lens = SampleSystem();
  // Entry 4 is the first one after the image surface 3, so this pins the exact end of the stored
  // range.
  lens.curv[4] = nan;
  std::string error;
  EXPECT_TRUE(EncodeSystem(lens, error)) << error;
  lens.lastSurface = 26;
  EXPECT_FALSE(EncodeSystem(lens, error));
}

// Saving and loading through the real file system, in a fresh directory.
class SystemFileOnDisk : public ::testing::Test {
 protected:
  // An empty path means the directory could not be made. The fatal failure keeps the test body
  // from running, where dir / "name" would otherwise become "/name" in the root directory.
  void SetUp() override { ASSERT_FALSE(dir.Path().empty()); }
  // Lists the names directly inside the test directory, so a temporary file left by a save shows
  // up as an extra entry. They are sorted because directory_iterator gives no fixed order.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Made anew for each test, as the framework builds a new fixture every time. It outlives the
  // locals of the test body, so a WithoutPrivileges there has already given root back when the
  // directory is removed.
  TempDirectory dir;
};

TEST_F(SystemFileOnDisk, SaveAndLoadRoundTripLeavingNoTemporaryFile) {
  const LensSystem saved = SampleSystem();
  std::string error;
  ASSERT_TRUE(SaveSystemFile(dir / "doublet", saved, error)) << error;
  EXPECT_EQ(ReadBytes(dir / "doublet"), *EncodeSystem(saved, error));
  EXPECT_EQ(Entries(), std::vector<std::string>{"doublet"});

  LensSystem loaded;
  ASSERT_EQ(LoadSystemFile(dir / "doublet", loaded, error), LoadResult::kLoaded) << error;
  LensSystem expected;
  // The loaded lens is compared with the decoded bytes and not with the saved lens, because values
  // such as 0.1 come back as their nearest six-byte reals.
  ASSERT_TRUE(DecodeSystem(ReadBytes(dir / "doublet"), expected, error));
  EXPECT_TRUE(loaded == expected);
  // Saving what was loaded gives the same file bit for bit.
  ASSERT_TRUE(SaveSystemFile(dir / "again", loaded, error)) << error;
  EXPECT_EQ(ReadBytes(dir / "again"), ReadBytes(dir / "doublet"));
}

TEST_F(SystemFileOnDisk, ANewFileGetsTheUsualPermissionsAReplacedOneKeepsItsOwn) {
  // The usual mode of a new file is 0666 less the umask, so fixing the mask at 022 makes 0644 the
  // expected result whatever the caller's setting. The mask belongs to the whole process, hence
  // the old one is kept and put back at the end.
  const mode_t mask = ::umask(022);
  std::string error;
  ASSERT_TRUE(SaveSystemFile(dir / "new", SampleSystem(), error)) << error;
  struct stat status {};
  ASSERT_EQ(::stat((dir / "new").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  // 0640 is not what the umask would give, so finding it after the second save shows that the mode
  // was carried over from the replaced file.
  ASSERT_EQ(::chmod((dir / "new").c_str(), 0640), 0);
  ASSERT_TRUE(SaveSystemFile(dir / "new", LensSystem(), error)) << error;
  ASSERT_EQ(::stat((dir / "new").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  ::umask(mask);
}

TEST_F(SystemFileOnDisk, SavingThroughALinkReplacesTheFileItLeadsTo) {
  std::filesystem::create_directory(dir / "designs");
  std::string error;
  // The target starts with a default lens, so finding the sample's bytes in it later proves that
  // the save through the link reached it.
  ASSERT_TRUE(SaveSystemFile(dir / "designs/v3", LensSystem(), error)) << error;
  // A relative link target is resolved from the directory holding the link, not from the current
  // directory of the process, so the save has to follow it that way.
  std::filesystem::create_symlink("designs/v3", dir / "current");
  ASSERT_TRUE(SaveSystemFile(dir / "current", SampleSystem(), error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "current"));
  EXPECT_EQ(ReadBytes(dir / "designs/v3"), *EncodeSystem(SampleSystem(), error));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"current", "designs"}));
}

TEST_F(SystemFileOnDisk, NoPlainFileIsReplacedByASave) {
  // Opening a pipe for writing normally waits for a reader, so a save that did not look at the
  // file type first could hang here instead of failing.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  std::filesystem::create_directory(dir / "folder");
  std::string reason;
  EXPECT_EQ(CheckFile(dir / "pipe", reason), FileCheck::kNoAccess);
  EXPECT_EQ(reason, "Not a plain file");
  struct Refused {
    const char* name;
    const char* error;
  };
  for (const Refused& c :
       {Refused{"pipe", "Not a plain file"}, Refused{"folder", "Is a directory"}}) {
    std::string error;
    EXPECT_FALSE(SaveSystemFile(dir / c.name, SampleSystem(), error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  // A rename over a pipe would succeed and quietly put a plain file in its place, so the error
  // text alone is not enough and the type is checked again.
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"folder", "pipe"}));
}

TEST_F(SystemFileOnDisk, FailedSavesLeaveTheOldFileAsItWas) {
  std::string error;
  ASSERT_TRUE(SaveSystemFile(dir / "kept", SampleSystem(), error));
  const std::vector<uint8_t> old = ReadBytes(dir / "kept");

  LensSystem unsaveable = SampleSystem();
  // Surface 2 is within the stored range, so the lens cannot be encoded and the save has to fail
  // without touching the existing file.
  unsaveable.curv[2] = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(SaveSystemFile(dir / "kept", unsaveable, error));
  EXPECT_EQ(ReadBytes(dir / "kept"), old);

  EXPECT_FALSE(SaveSystemFile(dir / "missing/kept", SampleSystem(), error));
  EXPECT_EQ(error, "No such file or directory");

  EXPECT_EQ(ReadBytes(dir / "kept"), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"kept"});
}

TEST_F(SystemFileOnDisk, SaveIntoAWriteProtectedDirectoryFailsAndKeepsTheOldFile) {
  std::string error;
  ASSERT_TRUE(SaveSystemFile(dir / "kept", SampleSystem(), error));
  const std::vector<uint8_t> old = ReadBytes(dir / "kept");
  // Without write permission on the directory no entry can be created or renamed in it. Reading
  // and searching stay allowed, so the old file can still be found.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
  {
    // The inner block ends the loss of privileges before the chmod below, which only the
    // directory's owner or root may do.
    WithoutPrivileges user;
    if (!user.Active()) GTEST_SKIP() << "cannot leave the superuser";
    EXPECT_FALSE(SaveSystemFile(dir / "kept", LensSystem(), error));
    EXPECT_EQ(error, "Permission denied");
  }
  // ~TempDirectory gives rights back to the entries inside the directory but not to the directory
  // itself, so an ordinary user needs this to be able to remove them.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  EXPECT_EQ(ReadBytes(dir / "kept"), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"kept"});
}

TEST_F(SystemFileOnDisk, LoadTellsMissingFromRefused) {
  std::filesystem::create_directory(dir / "folder");
  // Seven bytes hold a whole count record, 0x81 for 1, and one byte more. The count can therefore
  // be read, and the message can name the 6 + 30 * 3 = 96 bytes it needs.
  WriteBytes(dir / "short", {0x81, 0, 0, 0, 0, 0, 0});
  // Files longer than any system file are refused with their own size, not with the size of
  // the part that was read; the 4 GiB one is sparse.
  std::vector<uint8_t> thousand(1000, 0);
  thousand[0] = 0x82;  // a count of 2
  WriteBytes(dir / "thousand", thousand);
  WriteBytes(dir / "huge", thousand);
  // Lengthens the file to 2^32 bytes with a hole that takes up no disk blocks. The size would wrap
  // to 0 in 32 bits, so the full number in the message shows that it is kept in a wider type. The
  // shift is done in off_t because it would overflow an int.
  ASSERT_EQ(::truncate((dir / "huge").c_str(), off_t{1} << 32), 0);
  struct LoadCase {
    std::string name;
    LoadResult result;
    std::string reason;
  };
  // A missing file is a result of its own with no message, while a refusal always explains itself.
  // The texts are compared whole, so the sizes in them count.
  const LoadCase cases[] = {
      {"nothing", LoadResult::kMissing, ""},
      {"folder/nothing", LoadResult::kMissing, ""},
      {"short/below", LoadResult::kMissing, ""},  // a part of the path is a file
      {"folder", LoadResult::kRefused, "IS A DIRECTORY"},
      {"short", LoadResult::kRefused, "IS NOT A SYSTEM FILE (7 BYTES, A COUNT OF 1 NEEDS 96)"},
      {"thousand", LoadResult::kRefused,
       "IS NOT A SYSTEM FILE (1000 BYTES, A COUNT OF 2 NEEDS 126)"},
      {"huge", LoadResult::kRefused,
       "IS NOT A SYSTEM FILE (4294967296 BYTES, A COUNT OF 2 NEEDS 126)"},
  };
  for (const LoadCase& c : cases) {
    LensSystem lens = SampleSystem();
    const LensSystem before = lens;
    std::string error;
    EXPECT_EQ(LoadSystemFile(dir / c.name, lens, error), c.result) << c.name;
    EXPECT_EQ(error, c.reason) << c.name;
    EXPECT_TRUE(lens == before) << c.name;
  }
}

TEST_F(SystemFileOnDisk, ReadOnlyFilesLoadButUnreadableOnesAreRefused) {
  std::string error;
  ASSERT_TRUE(SaveSystemFile(dir / "lens", SampleSystem(), error));
  ASSERT_EQ(::chmod((dir / "lens").c_str(), 0444), 0);
  LensSystem lens;
  EXPECT_EQ(LoadSystemFile(dir / "lens", lens, error), LoadResult::kLoaded) << error;
  EXPECT_EQ(lens.lastSurface, 2);
  // mkdtemp makes the directory with mode 0700, which would stop another user at the directory.
  // Opening it to others leaves the file's own mode as the reason for the refusal.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod((dir / "lens").c_str(), 0), 0);
  // Mode 0 does not stop root from reading, so the refusal can be seen only as another user.
  WithoutPrivileges user;
  if (!user.Active()) GTEST_SKIP() << "cannot leave the superuser";
  LensSystem other;
  EXPECT_EQ(LoadSystemFile(dir / "lens", other, error), LoadResult::kRefused);
  EXPECT_EQ(error, "CANNOT BE READ (Permission denied)");
  EXPECT_TRUE(other == LensSystem());
}

TEST_F(SystemFileOnDisk, RecoveryFilesNeverOverwriteAnEarlierOne) {
  std::string error;
  LensSystem first = SampleSystem();
  const std::string path = SaveRecoveryFile(first, dir.Path(), error);
  EXPECT_EQ(path, dir / "lumivane-recovery.lens") << error;
  // A different count from the sample's 2 lets the two recovery files be told apart when they are
  // loaded back.
  LensSystem second;
  second.lastSurface = 1;
  EXPECT_EQ(SaveRecoveryFile(second, dir.Path(), error), dir / "lumivane-recovery-2.lens");

  LensSystem loaded;
  ASSERT_EQ(LoadSystemFile(dir / "lumivane-recovery.lens", loaded, error), LoadResult::kLoaded);
  EXPECT_EQ(loaded.lastSurface, 2);
  ASSERT_EQ(LoadSystemFile(dir / "lumivane-recovery-2.lens", loaded, error), LoadResult::kLoaded);
  EXPECT_EQ(loaded.lastSurface, 1);

  // An empty path is the sign of failure, with the reason in error. The cases here cover a lens
  // that cannot be encoded and a directory that does not exist.
  first.nd[1] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(SaveRecoveryFile(first, dir.Path(), error), "");
  EXPECT_EQ(error, "the index of surface 1 is not a finite number");
  EXPECT_EQ(SaveRecoveryFile(second, dir / "missing", error), "");
  EXPECT_EQ(error, "No such file or directory");
}

// A catalogue glass goes into a system file, and so into a recovery file, as its nd and V: the
// same bytes as the model glass of those values, which loads back as that model glass.
TEST_F(SystemFileOnDisk, ACatalogueGlassIsKeptAsItsIndexAndAbbeValue) {
  LensSystem catalogue = SampleSystem();
  SetGlass(catalogue, 1, FindGlass("N-BK7").glass);
  // Guards the premise: if the lookup had given a model glass, the two lenses would be alike and
  // the comparison would prove nothing.
  ASSERT_NE(catalogue.catalogueGlass[1], kModelGlass);
  LensSystem model = catalogue;
  // Typing in the same index and Abbe value turns surface 1 into a model glass with equal stored
  // values, which must therefore give equal bytes.
  SetGlass(model, 1, catalogue.nd[1], catalogue.abbe[1]);
  ASSERT_NE(catalogue.nd[1], 1.5168);  // the formula's value, not the rounded catalogue one

  std::string error;
  const std::string path = SaveRecoveryFile(catalogue, dir.Path(), error);
  ASSERT_FALSE(path.empty()) << error;
  EXPECT_EQ(ReadBytes(path), *EncodeSystem(model, error));
  LensSystem loaded;
  ASSERT_EQ(LoadSystemFile(path, loaded, error), LoadResult::kLoaded) << error;
  EXPECT_EQ(loaded.catalogueGlass[1], kModelGlass);
  // The rounding to a six-byte real is at most 2^-40 of the value, about 1.4E-12 for this index
  // and 6E-11 for this Abbe value, so both tolerances leave some room.
  EXPECT_NEAR(loaded.nd[1], catalogue.nd[1], 1e-11);
  EXPECT_NEAR(loaded.abbe[1], catalogue.abbe[1], 1e-9);
}

// Sets an environment variable for the length of a test and gives it back its old value (or
// removes it) at the end: the next test's scratch directory is made under TMPDIR.
class ScopedVariable {
 public:
  // Takes a copy of the old value, since the pointer from getenv may no longer hold after a later
  // setenv. A variable that was not set leaves old_ empty, which is different from one set to an
  // empty string.
  explicit ScopedVariable(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) old_ = value;
  }
  ~ScopedVariable() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  // A copy would restore the variable a second time, perhaps after another value had been set.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  bool Set(const std::string& value) { return ::setenv(name_, value.c_str(), 1) == 0; }

 private:
  // Only the pointer is kept, so the name must outlive this object; the tests pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

// A start directory that is gone or write-protected must not lose the lens: the home
// directory takes the recovery file, or else the temporary directory.
TEST_F(SystemFileOnDisk, RecoveryFallsBackToTheHomeThenTheTemporaryDirectory) {
  std::filesystem::create_directory(dir / "home");
  std::filesystem::create_directory(dir / "tmp");
  // The fixture's directory already exists at this point, so changing TMPDIR does not move it.
  // Both variables are restored when the test body ends, before the next fixture is built.
  ScopedVariable home("HOME"), tmpdir("TMPDIR");
  ASSERT_TRUE(home.Set(dir / "home"));
  ASSERT_TRUE(tmpdir.Set(dir / "tmp"));
  // The list holds the start directory, then home, then temporary, without a check that they
  // exist: dir / "gone" is in it although it was never made. Whether a directory can take the file
  // shows only when the save is tried.
  const std::vector<std::string> directories = RecoveryDirectories(dir / "gone");
  EXPECT_EQ(directories, (std::vector<std::string>{dir / "gone", dir / "home", dir / "tmp"}));
  EXPECT_EQ(RecoveryDirectories(dir / "home"),
            (std::vector<std::string>{dir / "home", dir / "tmp"}));  // each once

  std::string error;
  EXPECT_EQ(SaveRecoveryFile(SampleSystem(), directories, error),
            dir / "home/lumivane-recovery.lens")
      << error;

  // A write-protected start directory counts as one that cannot take the file.
  std::filesystem::create_directory(dir / "locked");
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0555), 0);
  // The save below runs as another user, who needs write permission here to create the file and
  // search permission on the parent directory to reach it. Root's earlier recovery file is still
  // in home, which is why the expected name ends in -2.
  ASSERT_EQ(::chmod((dir / "home").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  WithoutPrivileges user;
  if (!user.Active()) GTEST_SKIP() << "cannot leave the superuser";
  EXPECT_EQ(SaveRecoveryFile(SampleSystem(), RecoveryDirectories(dir / "locked"), error),
            dir / "home/lumivane-recovery-2.lens")
      << error;
}

TEST_F(SystemFileOnDisk, RecoveryGoesToTheTemporaryDirectoryWhenTheOthersFail) {
  std::filesystem::create_directory(dir / "tmp");
  ScopedVariable home("HOME"), tmpdir("TMPDIR");
  // Neither this directory nor dir / "gone" is ever made, so the first two tries fail and the
  // third one decides.
  ASSERT_TRUE(home.Set(dir / "no-home"));
  ASSERT_TRUE(tmpdir.Set(dir / "tmp"));
  std::string error;
  EXPECT_EQ(SaveRecoveryFile(SampleSystem(), RecoveryDirectories(dir / "gone"), error),
            dir / "tmp/lumivane-recovery.lens")
      << error;
  ASSERT_TRUE(tmpdir.Set(dir / "no-tmp"));
  EXPECT_EQ(SaveRecoveryFile(SampleSystem(), RecoveryDirectories(dir / "gone"), error), "");
  // With nowhere left, the error lists each directory with its own reason in the order tried,
  // joined by semicolons. The / operator binds tighter than +, so each path is complete before its
  // text is added.
  EXPECT_EQ(error, dir / "gone: No such file or directory; " + dir / "no-home" +
                       ": No such file or directory; " + dir / "no-tmp" +
                       ": No such file or directory");
}

}  // namespace
}  // namespace lumivane
