// The resource-file layer: open, seek, tell, read and close on disk files, the provider list and
// a provider that serves a keyed part of its own stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KLog.h"
#include "KResource.h"
#include "KSystem.h"
#include "image_fixtures.h"
#include "platform/KPlatform.h"

using fixtures::LogLines;

namespace {

class ResourceFileTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = fixtures::tempPath("resource.bin");
    // Byte i holds i * 3 modulo 256. The 100 values all differ, so a read from a wrong position
    // cannot match by chance.
    for (int i = 0; i < 100; ++i) content_.push_back(uint8_t(i * 3));
    ASSERT_TRUE(fixtures::writeFile(path_, content_));
  }
  void TearDown() override { std::remove(path_.c_str()); }

  std::string path_;
  std::vector<uint8_t> content_;
};


}  // namespace

TEST_F(ResourceFileTest, OpenSeekTellReadClose) {
  ResourceFile file;
  EXPECT_EQ(file.state, 0);
  EXPECT_EQ(file.stream, nullptr);
  ASSERT_EQ(file.open(path_.c_str(), K_RESOURCE_MODE_READ), K_RESOURCE_OK);
  EXPECT_EQ(file.state, K_RESOURCE_MODE_READ);

  int position = -1;
  // The first argument picks the origin: 0 the start, 1 the current position, 2 the end.
  EXPECT_EQ(file.seek(2, 0), K_RESOURCE_OK);
  EXPECT_EQ(file.tell(&position), K_RESOURCE_OK);
  EXPECT_EQ(position, 100) << "seek (2, 0) then tell gives the size";
  // On a plain disk file the offset is added to the end: 100 - 10 = 90. A file with a provider's
  // length counts the other way, as the provider test shows.
  EXPECT_EQ(file.seek(2, -10), K_RESOURCE_OK);  // from the stream's end, counting forward
  EXPECT_EQ(file.tell(&position), K_RESOURCE_OK);
  EXPECT_EQ(position, 90);

  EXPECT_EQ(file.seek(0, 0), K_RESOURCE_OK);
  uint8_t buffer[100];
  ASSERT_EQ(file.read(buffer, 10), K_RESOURCE_OK);
  EXPECT_EQ(std::memcmp(buffer, content_.data(), 10), 0);
  // The read of 10 bytes left the position at 10, so 5 more lands on byte 15. Reading that byte
  // moves to 16, and the -6 below then lands on byte 10.
  EXPECT_EQ(file.seek(1, 5), K_RESOURCE_OK);
  ASSERT_EQ(file.read(buffer, 1), K_RESOURCE_OK);
  EXPECT_EQ(buffer[0], content_[15]);
  EXPECT_EQ(file.seek(1, -6), K_RESOURCE_OK);
  ASSERT_EQ(file.read(buffer, 1), K_RESOURCE_OK);
  EXPECT_EQ(buffer[0], content_[10]);

  file.close();
  EXPECT_EQ(file.state, 0);
  EXPECT_EQ(file.stream, nullptr);
  file.close();  // nothing on a closed file
  // A closed file can be opened again.
  ASSERT_EQ(file.open(path_.c_str(), K_RESOURCE_MODE_READ), K_RESOURCE_OK);
  // All 100 bytes come without a seek: opening again starts from the beginning, whatever position
  // the file had before close.
  ASSERT_EQ(file.read(buffer, 100), K_RESOURCE_OK);
  EXPECT_EQ(std::memcmp(buffer, content_.data(), 100), 0);
}

TEST_F(ResourceFileTest, ResultCodesOfMisuse) {
  ResourceFile file;
  uint8_t buffer[4];
  int position = 0;
  EXPECT_EQ(file.seek(0, 0), K_RESOURCE_NOT_OPEN);
  EXPECT_EQ(file.tell(&position), K_RESOURCE_NOT_OPEN);
  EXPECT_EQ(file.read(buffer, 4), K_RESOURCE_NOT_OPEN);
  EXPECT_EQ(file.open(path_.c_str(), 999), K_RESOURCE_BAD_ARGUMENT);
  EXPECT_EQ(file.state, 0) << "a bad mode opens nothing";
  EXPECT_EQ(file.open(fixtures::tempPath("absent.bin").c_str(), K_RESOURCE_MODE_READ), K_RESOURCE_OPEN_FAILED);
  EXPECT_EQ(file.state, 0);

  ASSERT_EQ(file.open(path_.c_str(), K_RESOURCE_MODE_READ), K_RESOURCE_OK);
  // Opening a file that is already open returns the same code as using a closed one, and the first
  // stream stays in place.
  EXPECT_EQ(file.open(path_.c_str(), K_RESOURCE_MODE_READ), K_RESOURCE_NOT_OPEN);
  EXPECT_EQ(file.state, K_RESOURCE_MODE_READ) << "the first open stays";
  // A count of zero is a failed read, not a success with nothing to do; a negative count gives
  // K_RESOURCE_BAD_ARGUMENT instead.
  EXPECT_EQ(file.read(buffer, 0), K_RESOURCE_READ_FAILED);
  EXPECT_EQ(file.seek(3, 0), K_RESOURCE_BAD_ARGUMENT);
  EXPECT_EQ(file.seek(-1, 0), K_RESOURCE_BAD_ARGUMENT);
  file.state = 7;  // a state that is neither closed nor open
  EXPECT_EQ(file.read(buffer, 4), K_RESOURCE_BAD_STATE);
  // Put back by hand, so that the file reaches its destructor in the state that open gave it.
  file.state = K_RESOURCE_MODE_READ;
}

TEST_F(ResourceFileTest, BadCountsAndPositionsFailCleanly) {
  LogLines log;
  ResourceFile file;
  ASSERT_EQ(file.open(path_.c_str(), K_RESOURCE_MODE_READ), K_RESOURCE_OK);
  uint8_t buffer[200];
  // A filler to tell untouched bytes by: the first one must still be 0xEE after the refused reads.
  std::memset(buffer, 0xEE, sizeof buffer);

  // A negative count is refused before anything is read (it would be a huge size_t).
  EXPECT_EQ(file.read(buffer, -1), K_RESOURCE_BAD_ARGUMENT);
  // The smallest int, written as a difference because 2147483648 does not fit in an int.
  EXPECT_EQ(file.read(buffer, -2147483647 - 1), K_RESOURCE_BAD_ARGUMENT);
  EXPECT_EQ(file.read(nullptr, 4), K_RESOURCE_BAD_ARGUMENT);
  // This line is logged although the test never turns resource logging on; the flag governs the
  // lines about opening.
  EXPECT_TRUE(log.any("Resource: read of -1 bytes, FAILED"));
  EXPECT_EQ(buffer[0], 0xEE);

  // Before the start: refused, the position kept.
  EXPECT_EQ(file.seek(0, 10), K_RESOURCE_OK);
  // All three targets lie before byte 0: -1 from the start, 10 - 50 = -40 from the current
  // position, and 100 - 101 = -1 from the end. The tell below must still give 10.
  EXPECT_EQ(file.seek(0, -1), K_RESOURCE_BAD_ARGUMENT);
  EXPECT_EQ(file.seek(1, -50), K_RESOURCE_BAD_ARGUMENT);
  EXPECT_EQ(file.seek(2, -101), K_RESOURCE_BAD_ARGUMENT);
  EXPECT_TRUE(log.any("outside the file, FAILED"));
  int position = 0;
  EXPECT_EQ(file.tell(&position), K_RESOURCE_OK);
  EXPECT_EQ(position, 10);

  // Past the end: the seek is allowed, the read then fails and the file stays usable.
  EXPECT_EQ(file.seek(0, 1000), K_RESOURCE_OK);
  EXPECT_EQ(file.read(buffer, 1), K_RESOURCE_READ_FAILED);
  // The position is 1000, and 1000 + 2147483647 does not fit in an int, so the sum has to be
  // refused rather than wrap to a negative position.
  EXPECT_EQ(file.seek(1, 2147483647), K_RESOURCE_BAD_ARGUMENT) << "beyond 2^31 - 1";

  // More than there is: fails, keeps what was read.
  EXPECT_EQ(file.seek(0, 95), K_RESOURCE_OK);
  // Only bytes 95 to 99 are left of the 10 asked for. The call fails, but those 5 are already in
  // the buffer.
  EXPECT_EQ(file.read(buffer, 10), K_RESOURCE_READ_FAILED);
  EXPECT_EQ(std::memcmp(buffer, content_.data() + 95, 5), 0);
  EXPECT_EQ(file.state, K_RESOURCE_MODE_READ);
  EXPECT_EQ(file.seek(0, 0), K_RESOURCE_OK);
  EXPECT_EQ(file.read(buffer, 100), K_RESOURCE_OK) << "a failed read leaves the file usable";
  EXPECT_EQ(file.tell(nullptr), K_RESOURCE_BAD_ARGUMENT);
}

TEST_F(ResourceFileTest, LogLinesOnlyWhileTheFlagIsSet) {
  LogLines log;
  ResourceFile file;
  ASSERT_EQ(file.open(path_.c_str(), K_RESOURCE_MODE_READ), K_RESOURCE_OK);
  file.close();
  EXPECT_TRUE(log.lines.empty());

  setResourceLogging(true);
  ASSERT_EQ(file.open(path_.c_str(), K_RESOURCE_MODE_READ), K_RESOURCE_OK);
  file.close();
  std::string absent = fixtures::tempPath("absent.bin");
  EXPECT_EQ(file.open(absent.c_str(), K_RESOURCE_MODE_READ), K_RESOURCE_OPEN_FAILED);
  // The flag is global, so it is turned off again to keep later tests' logs quiet.
  setResourceLogging(false);
  EXPECT_TRUE(log.any(("Resource: open '" + path_ + "'").c_str()));
  EXPECT_TRUE(log.any(("Resource: open '" + absent + "', FAILED").c_str()));
}

TEST(ResourcePath, RelativeToTheProgramFolder) {
  const struct {
    const char* path;
    const char* folder;
    const char* relative;
  } cases[] = {
      {"C:\\Game\\data\\a.png", "C:\\Game", "data\\a.png"},
      {"/opt/game/data/a.png", "/opt/game", "data/a.png"},
      {"/opt/game//a.png", "/opt/game", "/a.png"},  // only one separator is dropped
      {"/opt/gamedata/a.png", "/opt/game", "data/a.png"},  // a byte-for-byte prefix
      {"other/a.png", "/opt/game", "other/a.png"},
      {"a.png", "", "a.png"},
  };
  // The folder is cut off as a plain prefix, then at most one separator: "/opt/game//a.png" leaves
  // "//a.png" and then "/a.png". A path that does not begin with the folder comes back whole.
  for (const auto& c : cases) EXPECT_STREQ(relativeResourcePath(c.path, c.folder), c.relative) << c.path;
}

namespace {

// Serves "pack/<name>" from one stream: the file's bytes lie after a 7-byte prefix, keyed.
class PackProvider : public ResourceProvider {
 public:
  PackProvider(std::FILE* stream, uint8_t key, int32_t length) : stream_(stream), key_(key), length_(length) {}
  // Opens by filling in the file's fields directly. Any result other than K_RESOURCE_OK passes the
  // question on to the next provider, and the path is recorded first, so refused questions show
  // too. The stream is not positioned here; the test seeks before it reads.
  int openResource(const char* relativePath, ResourceFile* file) override {
    asked.push_back(relativePath);
    if (std::strncmp(relativePath, "pack", 4) != 0) return K_RESOURCE_NOT_OPEN;
    file->stream = stream_;
    // Marks the stream as not the file's own, so close must leave it open for its owner.
    file->streamBorrowed = true;
    file->state = K_RESOURCE_MODE_READ;
    // Positions seen by the caller count from here: position 0 is byte 7 of the stream.
    file->baseOffset = 7;
    file->length = length_;
    file->xorKey = key_;
    return K_RESOURCE_OK;
  }
  std::vector<std::string> asked;

 private:
  std::FILE* stream_;
  uint8_t key_;
  int32_t length_;
};

}  // namespace

TEST(ResourceProviders, ProviderServesAKeyedPartOfItsStream) {
  std::string packPath = fixtures::tempPath("pack.bin");
  const uint8_t key = 0x5A;
  fixtures::Bytes pack = {'H', 'E', 'A', 'D', 'E', 'R', '!'};
  const char text[] = "hello resource";
  // The pack is 25 bytes: the plain header at 0 to 6, the 14 keyed characters at 7 to 20 and the
  // plain tail at 21 to 24. The first character, 'h' (0x68), is stored as 0x32.
  for (const char* p = text; *p; ++p) pack.push_back(uint8_t(*p) ^ key);
  pack.insert(pack.end(), {'T', 'A', 'I', 'L'});
  ASSERT_TRUE(fixtures::writeFile(packPath, pack));
  std::FILE* stream = std::fopen(packPath.c_str(), "rb");
  ASSERT_NE(stream, nullptr);

  PackProvider provider(stream, key, int32_t(std::strlen(text)));
  // Would accept the same paths, so an empty record shows that the search stopped at the first
  // provider.
  PackProvider second(stream, 0, 0);
  ResourceProviderList& list = resourceProviders();
  // The list is shared by the whole program; a provider left in it would upset the count and the
  // order checked below.
  ASSERT_TRUE(list.empty());
  list.add(&provider);
  list.add(&second);
  list.add(&provider);  // already linked: ignored
  EXPECT_EQ(list.count, 2);

  char folder[K_MAX_PATH];
  ASSERT_TRUE(kplatform::programFileName(folder, sizeof folder));
  cutFileName(folder);
  // Nothing creates this file on disk, so the open can succeed only through a provider.
  std::string inFolder = std::string(folder) + kplatform::pathSeparator() + "pack" + kplatform::pathSeparator() + "a.txt";
  std::string expectedRelative = std::string("pack") + kplatform::pathSeparator() + "a.txt";

  {
    ResourceFile file;
    ASSERT_EQ(file.open(inFolder.c_str(), K_RESOURCE_MODE_READ), K_RESOURCE_OK);
    ASSERT_EQ(provider.asked.size(), 1u);
    EXPECT_EQ(provider.asked[0], expectedRelative);
    EXPECT_TRUE(second.asked.empty()) << "the first provider that answers 0 ends the search";

    int size = 0;
    EXPECT_EQ(file.seek(2, 0), K_RESOURCE_OK);
    EXPECT_EQ(file.tell(&size), K_RESOURCE_OK);
    EXPECT_EQ(size, int(std::strlen(text))) << "with a length, the end is base + length";
    // The distance is subtracted from the end here: 14 - 5 = 9.
    EXPECT_EQ(file.seek(2, 5), K_RESOURCE_OK);  // counting backward from the end
    EXPECT_EQ(file.tell(&size), K_RESOURCE_OK);
    EXPECT_EQ(size, int(std::strlen(text)) - 5);
    // The stream does have bytes before this point, the header, but they are outside the part
    // served.
    EXPECT_EQ(file.seek(0, -1), K_RESOURCE_BAD_ARGUMENT) << "before the provider's part";

    char buffer[32] = {};
    EXPECT_EQ(file.seek(0, 0), K_RESOURCE_OK);
    // The 14 bytes read carry no terminator; the zeroed buffer supplies it for the string
    // comparison.
    ASSERT_EQ(file.read(buffer, int(std::strlen(text))), K_RESOURCE_OK);
    EXPECT_STREQ(buffer, text) << "every byte read is the stored byte xor the key";
    file.close();
    EXPECT_EQ(file.xorKey, key) << "close keeps the key";
  }
  // The borrowed stream is still open after close and the destructor.
  EXPECT_EQ(std::fseek(stream, 0, SEEK_SET), 0);
  EXPECT_EQ(std::fgetc(stream), 'H');

  // A path outside the program folder is offered whole; unknown files fall through to disk.
  provider.asked.clear();
  second.asked.clear();
  ResourceFile plain;
  EXPECT_EQ(plain.open(packPath.c_str(), K_RESOURCE_MODE_READ), K_RESOURCE_OK);
  // If the temporary folder lies under the program folder, the provider is offered a shortened
  // path, so the whole path is expected only outside it.
  if (packPath.compare(0, std::strlen(folder), folder) != 0) {
    ASSERT_EQ(provider.asked.size(), 1u);
    EXPECT_EQ(provider.asked[0], packPath);
  }
  EXPECT_EQ(second.asked.size(), 1u);
  EXPECT_FALSE(plain.streamBorrowed);
  EXPECT_EQ(plain.xorKey, 0);
  char head[7];
  ASSERT_EQ(plain.read(head, 7), K_RESOURCE_OK);
  EXPECT_EQ(std::memcmp(head, "HEADER!", 7), 0) << "with key 0 the bytes pass unchanged";
  plain.close();

  // Both are unlinked while they still exist: the list outlives this test and would otherwise keep
  // pointers to dead objects.
  list.remove(&provider);
  list.remove(&second);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(provider.next, nullptr);
  std::fclose(stream);
  std::remove(packPath.c_str());
}

TEST(ResourceProviders, ListDestructorUnlinksWithoutDeleting) {
  struct Dummy : ResourceProvider {
    int openResource(const char*, ResourceFile*) override { return K_RESOURCE_NOT_OPEN; }
  } a, b;
  {
    ResourceProviderList list;
    // The list is a ring with itself as the head node, so an empty one points to itself both ways.
    // New providers go in before the head, at the tail, which keeps the order of adding.
    EXPECT_EQ(list.next, &list);
    EXPECT_EQ(list.prev, &list);
    list.add(&a);
    list.add(&b);
    EXPECT_EQ(list.next, &a);
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(b.prev, &a);
    EXPECT_EQ(list.prev, &b);
  }
  // The list is gone but both providers live on the stack. Their links must be null, since they
  // would otherwise point at the dead head, and the list must not have deleted them.
  EXPECT_EQ(a.next, nullptr);
  EXPECT_EQ(a.prev, nullptr);
  EXPECT_EQ(b.next, nullptr);
  EXPECT_EQ(b.prev, nullptr);
}

TEST_F(ResourceFileTest, DestructorClosesAnOpenFile) {
  // Opening and dropping many files must not leak streams (the C runtime has a small limit).
  for (int i = 0; i < 600; ++i) {
    ResourceFile file;
    ASSERT_EQ(file.open(path_.c_str(), K_RESOURCE_MODE_READ), K_RESOURCE_OK) << "open number " << i;
  }
  ResourceFile* file = new ResourceFile();
  ASSERT_EQ(file->open(path_.c_str(), K_RESOURCE_MODE_READ), K_RESOURCE_OK);
  // Deleting through the base pointer reaches the file's own cleanup only because the destructor
  // is virtual.
  ObjectBase* base = file;
  delete base;  // through the virtual destructor
  // Windows refuses to remove a file that is still open, so success there shows that the
  // destructor closed the stream.
  ASSERT_EQ(std::remove(path_.c_str()), 0) << "the file is no longer held open";
  // Written again so that the fixture's TearDown finds the file it expects to remove.
  ASSERT_TRUE(fixtures::writeFile(path_, content_));
}
