#include "platform/foundation/AtomicFile.h"

#include "testing/ZelvorTest.h"

#include <sys/stat.h>

#include <filesystem>

using platform::AtomicFile;
using platform::Bytes;

class AtomicFileTest : public ZelvorTest {
 protected:
  std::string path() const { return dataDir() + "/store.bin"; }
};

TEST_F(AtomicFileTest, WritesReadsAndReportsMissingFiles) {
  AtomicFile::ReadResult r;
  EXPECT_FALSE(AtomicFile::read(path(), &r));
  EXPECT_EQ(r, AtomicFile::ReadResult::Missing);

  ASSERT_TRUE(AtomicFile::write(path(), Bytes{1, 2, 3}, 0600));
  EXPECT_EQ(AtomicFile::read(path(), &r), (Bytes{1, 2, 3}));
  EXPECT_EQ(r, AtomicFile::ReadResult::Ok);
  struct stat st {};
  ASSERT_EQ(::stat(path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  ASSERT_TRUE(AtomicFile::write(path(), Bytes{}, 0600));
  EXPECT_EQ(AtomicFile::read(path()), Bytes{});

  // A file above the size limit is refused, not read into memory.
  ASSERT_TRUE(AtomicFile::write(path(), Bytes(100, 7)));
  EXPECT_FALSE(AtomicFile::read(path(), &r, 99));
  EXPECT_EQ(r, AtomicFile::ReadResult::Failed);
  // A folder is not a file.
  EXPECT_FALSE(AtomicFile::read(dataDir(), &r));
  EXPECT_EQ(r, AtomicFile::ReadResult::Failed);
}

TEST_F(AtomicFileTest, CrashAtAnyStepLeavesOldOrNewContent) {
  const Bytes oldContent(1000, 'o');
  const Bytes newContent(3000, 'n');
  struct Case {
    AtomicFile::Step step;
    bool newVisible;  // whether the new content is already in place when the crash happens
  } cases[] = {
      {AtomicFile::Step::WriteTemp, false},
      {AtomicFile::Step::SyncTemp, false},
      {AtomicFile::Step::Rename, false},
      {AtomicFile::Step::SyncFolder, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.step));
    AtomicFile::setCrashHookForTesting({});
    ASSERT_TRUE(AtomicFile::write(path(), oldContent, 0600));
    AtomicFile::setCrashHookForTesting([&](AtomicFile::Step s) { return s == c.step; });
    EXPECT_FALSE(AtomicFile::write(path(), newContent, 0600));
    EXPECT_EQ(AtomicFile::read(path()), c.newVisible ? newContent : oldContent);

    // Leftovers of the crash do not get in the way of the next write.
    AtomicFile::setCrashHookForTesting({});
    ASSERT_TRUE(AtomicFile::write(path(), newContent, 0600));
    EXPECT_EQ(AtomicFile::read(path()), newContent);
  }
}

TEST_F(AtomicFileTest, FailedWriteKeepsOldContentAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(AtomicFile::write(path(), Bytes{9}));
  // Renaming onto a non-empty folder fails: the write reports it and cleans up.
  const std::string folder = dataDir() + "/folder";
  std::filesystem::create_directories(folder + "/inside");
  EXPECT_FALSE(AtomicFile::write(folder, Bytes{1}));
  EXPECT_FALSE(AtomicFile::write(dataDir() + "/missing/file", Bytes{1}));
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dataDir())) entries += e.path().filename() != "" ? 1 : 0;
  EXPECT_EQ(entries, 2);  // store.bin and folder
  EXPECT_EQ(AtomicFile::read(path()), Bytes{9});
}
