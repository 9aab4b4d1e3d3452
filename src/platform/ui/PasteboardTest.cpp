// Named pasteboards: process-only and persistent ones, their device-wide file, removal, refused names
// and damaged files.
#include "platform/ui/Pasteboard.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Singletons.h"
#include "testing/ZelvorTest.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using platform::Bytes;
using ui::Pasteboard;

namespace {

constexpr const char* kType = "com.example.datatype";

class PasteboardTest : public ZelvorTest {
 protected:
  static bool fileExists(const std::string& name) { return std::filesystem::exists(Pasteboard::fileForName(name)); }
  // Replaces the file's whole content. The folder is made first because ofstream does not create
  // one, and the temporary stream closes at the end of its statement, so the bytes are in the file
  // when the caller goes on.
  static void writeRaw(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
};

TEST_F(PasteboardTest, ProcessOnlyPasteboardIsSharedInTheProcessAndGoneAfterIt) {
  EXPECT_EQ(Pasteboard::pasteboardWithNameCreate("board", false), nullptr) << "no such pasteboard yet";
  auto board = Pasteboard::pasteboardWithNameCreate("board", true);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->name(), "board");
  EXPECT_FALSE(board->isPersistent());
  EXPECT_FALSE(board->dataForPasteboardType(kType).has_value());
  ASSERT_TRUE(board->setDataForPasteboardType(Bytes{1, 2, 3}, kType));

  auto same = Pasteboard::pasteboardWithNameCreate("board", false);
  EXPECT_EQ(same, board);
  EXPECT_EQ(same->dataForPasteboardType(kType), (Bytes{1, 2, 3}));
  EXPECT_FALSE(same->dataForPasteboardType("other.type").has_value());
  EXPECT_FALSE(fileExists("board"));

  platform::Singletons::resetForTesting();  // a new process
  // board and same still hold the old object, so nullptr here shows that a live object alone does
  // not keep a name findable.
  EXPECT_EQ(Pasteboard::pasteboardWithNameCreate("board", false), nullptr);
}

TEST_F(PasteboardTest, PersistentPasteboardOutlivesTheProcessInAPrivateFile) {
  auto board = Pasteboard::pasteboardWithNameCreate("shared", true);
  ASSERT_TRUE(board->setDataForPasteboardType(Bytes{9}, "first.type"));
  // The data was stored while process-only, so the switch has to write it out: from here on reads
  // go to the file.
  board->setPersistent(true);
  EXPECT_TRUE(board->isPersistent());
  EXPECT_EQ(board->dataForPasteboardType("first.type"), (Bytes{9})) << "content moves into the file";
  ASSERT_TRUE(board->setDataForPasteboardType(Bytes{4, 5}, kType));
  EXPECT_FALSE(board->dataForPasteboardType("first.type").has_value()) << "setting data replaces the content";

  struct stat st {};
  ASSERT_EQ(::stat(Pasteboard::fileForName("shared").c_str(), &st), 0);
  // The mask drops the file type bits: a regular file's mode 0100600 becomes 0600.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(std::filesystem::path(Pasteboard::fileForName("shared")).parent_path(), Pasteboard::directory());

  platform::Singletons::resetForTesting();
  auto again = Pasteboard::pasteboardWithNameCreate("shared", false);
  ASSERT_NE(again, nullptr);
  // board is still held, so the new object cannot reuse its address; differing pointers show that
  // the data below came through the file.
  EXPECT_NE(again, board);
  EXPECT_TRUE(again->isPersistent());
  EXPECT_EQ(again->dataForPasteboardType(kType), (Bytes{4, 5}));

  // The old object stands for another application holding the same pasteboard: it sees the new data.
  ASSERT_TRUE(again->setDataForPasteboardType(Bytes{7}, kType));
  EXPECT_EQ(board->dataForPasteboardType(kType), (Bytes{7}));

  // The 7 was stored while persistent, so it has to be taken over from the file before the file is
  // deleted; otherwise the last read would find nothing.
  again->setPersistent(false);
  EXPECT_FALSE(fileExists("shared"));
  EXPECT_EQ(again->dataForPasteboardType(kType), (Bytes{7})) << "content stays in the process";
}

TEST_F(PasteboardTest, RemovalDeletesTheFileAndDetachesHeldObjects) {
  auto board = Pasteboard::pasteboardWithNameCreate("gone", true);
  board->setPersistent(true);
  ASSERT_TRUE(board->setDataForPasteboardType(Bytes{1}, kType));
  ASSERT_TRUE(fileExists("gone"));

  Pasteboard::removePasteboardWithName("gone");
  EXPECT_FALSE(fileExists("gone"));
  EXPECT_EQ(Pasteboard::pasteboardWithNameCreate("gone", false), nullptr);
  EXPECT_FALSE(board->dataForPasteboardType(kType).has_value());
  EXPECT_FALSE(board->setDataForPasteboardType(Bytes{2}, kType));
  EXPECT_FALSE(fileExists("gone")) << "a detached object never brings the file back";

  auto fresh = Pasteboard::pasteboardWithNameCreate("gone", true);
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->isPersistent());
  EXPECT_FALSE(fresh->dataForPasteboardType(kType).has_value());
  Pasteboard::removePasteboardWithName("never-made");  // nothing to remove: no effect
}

TEST_F(PasteboardTest, NamesThatAreNotPlainFileNamesAreRefused) {
  // A file outside the pasteboard folder that an escaping name would reach.
  const std::string outside = dataDir() + "/victim.plist";
  // The name "../victim" would give Pasteboards/../victim.plist under the data directory, which is
  // this file.
  writeRaw(outside, "keep");
  const std::string tooLong(300, 'n');
  // The explicit length 8 keeps the NUL inside the string; built from the literal alone it would
  // end at "nul", which is a valid name.
  for (const std::string& name :
       {std::string(), std::string("."), std::string(".."), std::string("../victim"), std::string("a/b"),
        std::string("/etc/passwd"), std::string("nul\0byte", 8), tooLong}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Pasteboard::isValidName(name));
    EXPECT_EQ(Pasteboard::pasteboardWithNameCreate(name, true), nullptr);
    // Removal has to refuse the name too: acting on "../victim" would delete the file checked
    // after the loop.
    Pasteboard::removePasteboardWithName(name);
  }
  EXPECT_TRUE(std::filesystem::exists(outside));

  for (const std::string name : {"voskaPasteboard", "a..b", "with space", ".hidden", "com.example.board"}) {
    SCOPED_TRACE(name);
    auto board = Pasteboard::pasteboardWithNameCreate(name, true);
    ASSERT_NE(board, nullptr);
    board->setPersistent(true);
    EXPECT_TRUE(board->setDataForPasteboardType(Bytes{1}, kType));
    EXPECT_EQ(std::filesystem::path(Pasteboard::fileForName(name)).parent_path(), Pasteboard::directory());
  }
}

TEST_F(PasteboardTest, TypesMustBeNonEmptyText) {
  auto board = Pasteboard::pasteboardWithNameCreate("types", true);
  EXPECT_FALSE(board->setDataForPasteboardType(Bytes{1}, ""));
  EXPECT_FALSE(board->setDataForPasteboardType(Bytes{1}, std::string("a\0b", 3)));
  EXPECT_TRUE(board->setDataForPasteboardType(Bytes{}, kType));
  // An empty optional does not compare equal to an empty Bytes, so this tells stored empty data
  // from no data.
  EXPECT_EQ(board->dataForPasteboardType(kType), Bytes{}) << "empty data is data";
}

TEST_F(PasteboardTest, DamagedFileReadsAsNoDataAndIsRepairedByTheNextWrite) {
  auto plist = [](const platform::Value& v) {
    auto b = *platform::PropertyList::writeBinary(v);
    return std::string(b.begin(), b.end());
  };
  // Used where the item is sound and only the version is wrong, so that case fails on the version
  // alone; textItem has the right type name but a string in place of data.
  const platform::Value goodItem = platform::Value::object({{kType, platform::valueFromData(Bytes{1})}});
  const platform::Value textItem = platform::Value::object({{kType, "text"}});
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty file", ""},
      {"not a property list", "bplist00 this is not one"},
      {"other version", plist({{"version", 2}, {"items", platform::Value::array({goodItem})}})},
      {"items not a list", plist({{"version", 1}, {"items", "x"}})},
      {"item not a dictionary", plist({{"version", 1}, {"items", platform::Value::array({"x"})}})},
      {"data of another kind", plist({{"version", 1}, {"items", platform::Value::array({textItem})}})},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    // Each case starts as a new process, so the lookup must find the pasteboard by its file and
    // not by the object the former case left registered.
    platform::Singletons::resetForTesting();
    writeRaw(Pasteboard::fileForName("damaged"), bytes);
    auto board = Pasteboard::pasteboardWithNameCreate("damaged", false);
    ASSERT_NE(board, nullptr) << "the pasteboard exists on the device";
    EXPECT_FALSE(board->dataForPasteboardType(kType).has_value());
    // Content that can be read but not understood does not block a write, unlike the oversized
    // file in the last test.
    ASSERT_TRUE(board->setDataForPasteboardType(Bytes{3}, kType));
    EXPECT_EQ(board->dataForPasteboardType(kType), (Bytes{3}));
  }
}

TEST_F(PasteboardTest, FailedFileWriteIsReportedAndKeepsTheOldContent) {
  auto board = Pasteboard::pasteboardWithNameCreate("blocked", true);
  board->setPersistent(true);
  ASSERT_TRUE(board->setDataForPasteboardType(Bytes{1}, kType));
  for (auto step : {platform::AtomicFile::Step::WriteTemp, platform::AtomicFile::Step::Rename}) {
    // The hook makes the write break off at the chosen step. It is cleared right after the
    // attempt; an ASSERT in between would return on failure with it still set.
    platform::AtomicFile::setCrashHookForTesting([step](platform::AtomicFile::Step s) { return s == step; });
    EXPECT_FALSE(board->setDataForPasteboardType(Bytes{2}, kType));
    platform::AtomicFile::setCrashHookForTesting({});
    EXPECT_EQ(board->dataForPasteboardType(kType), (Bytes{1}));
  }
  // The folder's place taken by a file: no write can land, whoever the user is.
  std::filesystem::remove_all(Pasteboard::directory());
  // A path below a regular file cannot be opened even by root, whereas root passes over permission
  // bits. The old content went with the folder, so only the result is checked.
  writeRaw(Pasteboard::directory(), "");
  EXPECT_FALSE(board->setDataForPasteboardType(Bytes{3}, kType));
}

// Copies left by interrupted writes are removed when the pasteboard is next opened; a file that is
// there but cannot be read is never written over.
TEST_F(PasteboardTest, StaleTemporaryFilesGoAndUnreadableFilesStay) {
  auto board = Pasteboard::pasteboardWithNameCreate("shared", true);
  board->setPersistent(true);
  ASSERT_TRUE(board->setDataForPasteboardType(Bytes{1}, kType));
  // Each of these breaks leaves one temporary file behind and none replaces the real file, so
  // three copies are there while the content stays 1.
  for (auto step : {platform::AtomicFile::Step::WriteTemp, platform::AtomicFile::Step::SyncTemp,
                    platform::AtomicFile::Step::Rename}) {
    platform::AtomicFile::setCrashHookForTesting([step](platform::AtomicFile::Step s) { return s == step; });
    EXPECT_FALSE(board->setDataForPasteboardType(Bytes{2}, kType));
    platform::AtomicFile::setCrashHookForTesting({});
  }
  // rfind from position 0 is a prefix test and its bool adds 0 or 1, so shared.plist itself is not
  // counted.
  auto temporaries = [] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(Pasteboard::directory()))
      n += e.path().filename().string().rfind("shared.plist.tmp-", 0) == 0;
    return n;
  };
  EXPECT_EQ(temporaries(), 3);
  board.reset();
  platform::Singletons::resetForTesting();  // a new process
  auto reopened = Pasteboard::pasteboardWithNameCreate("shared", false);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(temporaries(), 0);
  EXPECT_EQ(reopened->dataForPasteboardType(kType), (Bytes{1}));

  const std::string file = Pasteboard::fileForName("shared");
  const auto size = std::filesystem::file_size(file);
  // Growing the file keeps its bytes and adds zeros up to one byte over kDefaultMaxBytes: the
  // content is whole but can no longer be read.
  std::filesystem::resize_file(file, platform::AtomicFile::kDefaultMaxBytes + 1);
  EXPECT_FALSE(reopened->setDataForPasteboardType(Bytes{3}, kType));
  // An unchanged size shows the file was not replaced: a write would have left a small one.
  EXPECT_EQ(std::filesystem::file_size(file), platform::AtomicFile::kDefaultMaxBytes + 1);
  // Cutting off the added zeros restores the original bytes, so the file reads again.
  std::filesystem::resize_file(file, size);
  EXPECT_EQ(reopened->dataForPasteboardType(kType), (Bytes{1}));
}

}  // namespace
