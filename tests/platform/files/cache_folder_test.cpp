/*
 * Holds CacheFolder to its rules on real files: entries outlive a run, the least recently used go
 * first when room is short, and damaged files and links are not served or followed. A new run is
 * played by building another CacheFolder on the same folder, often after the test has changed
 * files behind its back. takeNotes() hands out the notes and empties the list, so tests check how
 * often something is said as well as its words. The tests on a small disk mount a tmpfs and put
 * FileStorage beside the cache, to show that saving settings comes before keeping entries.
 */
#include "platform/files/cache_folder.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/files/file_storage.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/small_disk.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::SmallDisk;
using testing::TempDir;
using testing::writeText;

// Sets a file's time, so that the order of use a new run reads from the folder is the test's.
void stamp(const std::string& path, long long seconds) {
    // Access and modification time both get the same value, so the test does not depend on which
    // of the two is read.
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A key and whether validKey() should accept it.
struct KeyCase {
    const char* key;
    bool valid;
};

class CacheKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CacheKeys, OnlyPlainNamesBelowTheFolderAreKeys) {
    EXPECT_EQ(CacheStore::validKey(GetParam().key), GetParam().valid) << GetParam().key;
}

// The refused keys have an empty part (leading, doubled or trailing slash), a part that is "." or
// "..", or a character such as a space, a backslash or a byte outside ASCII. Digits, '-' and '_'
// are accepted, as the map key with its negative coordinate needs.
INSTANTIATE_TEST_SUITE_P(
    Names, CacheKeys,
    ::testing::Values(KeyCase{"weather/last", true}, KeyCase{"tile/ab12/18/140/97", true},
                      KeyCase{"map/wms-0a/10000/425000000_-125000000", true}, KeyCase{"", false},
                      KeyCase{"/abs", false}, KeyCase{"a//b", false}, KeyCase{"a/", false},
                      KeyCase{"../up", false}, KeyCase{"a/./b", false}, KeyCase{"a b", false},
                      KeyCase{"a\\b", false}, KeyCase{"caf\xc3\xa9", false}));

TEST(CacheFolder, KeepsEntriesAcrossRuns) {
    TempDir dir;
    {
        CacheFolder cache(dir.path, 1 << 20, false);
        ASSERT_TRUE(cache.store("weather/last", "sunny"));
        // The length is given because the first byte is zero: without it the string would end
        // there and be empty. It shows that entries are bytes, not text.
        ASSERT_TRUE(cache.store("tile/x/1/2/3", std::string("\0\x01\xff", 3)));
        EXPECT_EQ(cache.load("weather/last"), "sunny");
        EXPECT_FALSE(cache.load("weather/other"));
    }
    // The block above has ended, so the first object is gone and whatever is found now came from
    // the files.
    CacheFolder again(dir.path, 1 << 20, false);
    EXPECT_EQ(again.load("weather/last"), "sunny");
    EXPECT_EQ(again.load("tile/x/1/2/3"), std::string("\0\x01\xff", 3));
    EXPECT_EQ(again.keysUnder("tile/"), std::vector<std::string>{"tile/x/1/2/3"});
    EXPECT_TRUE(again.takeNotes().empty());
}

// The bound is set in multiples of one entry's measured size, so the test holds on file systems
// with different block sizes.
TEST(CacheFolder, DropsTheLeastRecentlyUsedPastItsBound) {
    TempDir dir, probe;
    const std::string payload(1000, 'x');
    // What one entry takes of the disk: its file's blocks.
    const long long entry = [&] {
        // Measured in a folder of its own, so the probe does not count in the cache under test.
        CacheFolder one(probe.path, 1 << 20, false);
        EXPECT_TRUE(one.store("probe", payload));
        return one.bytesUsed();
    }();
    // Blocks cover at least the encoded file, which is the payload of 1000 bytes with its header
    // in front.
    ASSERT_GE(entry, (long long)CacheFolder::encode(payload).size());
    {
        CacheFolder cache(dir.path, 3 * entry, false);
        for (const char* k : {"a", "b", "c"}) ASSERT_TRUE(cache.store(k, payload));
        ASSERT_TRUE(cache.load("a"));  // a is now the most recently used
        // Three entries fill the bound exactly, so the fourth needs one to go. After the load the
        // order of use is b, c, a, and b makes way.
        ASSERT_TRUE(cache.store("d", payload));
        EXPECT_FALSE(cache.load("b")) << "the least recently used goes";
        EXPECT_FALSE(fs::exists(cache.pathOf("b")));
        for (const char* k : {"a", "c", "d"}) EXPECT_TRUE(cache.load(k)) << k;
        EXPECT_EQ(cache.bytesUsed(), 3 * entry);
    }
    // A new run takes the order of use from the files' times, and a smaller bound trims at once.
    CacheFolder cache(dir.path, 3 * entry, false);
    stamp(cache.pathOf("a"), 1000);
    stamp(cache.pathOf("c"), 3000);
    stamp(cache.pathOf("d"), 2000);
    // With times 1000 for a, 2000 for d and 3000 for c, going from three entries to two takes a.
    cache.setMaxBytes(2 * entry);
    EXPECT_EQ(cache.keysUnder(""), (std::vector<std::string>{"c", "d"}));
    EXPECT_FALSE(fs::exists(cache.pathOf("a")));
    // An entry larger than the whole bound is refused, and costs the others nothing.
    cache.takeNotes();
    // The payload alone is 3 entries long against a bound of 2. The refusal has to come before any
    // eviction, or c and d would be lost for an entry that could not fit anyway.
    EXPECT_FALSE(cache.store("huge", std::string(size_t(3 * entry), 'y')));
    EXPECT_FALSE(cache.load("huge"));
    EXPECT_FALSE(fs::exists(cache.pathOf("huge")));
    EXPECT_EQ(cache.keysUnder(""), (std::vector<std::string>{"c", "d"}));
    const auto notes = cache.takeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "cache: huge is larger than the whole cache; not kept");
}

TEST(CacheFolder, LeavesFilesThatAreNotItsOwnAlone) {
    TempDir dir;
    writeText(dir.file("notes.txt"), std::string(5000, 'n'));
    fs::create_directories(dir.file("photos"));
    writeText(dir.file("photos/car.jpg"), "jpeg");
    // The bound of 100 bytes is far below the 5000 of notes.txt. Were foreign files counted, the
    // cache would be over its bound from the start and look for something to drop.
    CacheFolder cache(dir.path, 100, false);
    EXPECT_EQ(cache.bytesUsed(), 0);
    ASSERT_TRUE(cache.store("a", "x"));
    EXPECT_TRUE(fs::exists(dir.file("notes.txt")));
    EXPECT_TRUE(fs::exists(dir.file("photos/car.jpg")));
}

// Every way an entry's file can be wrong: refused, removed, noted once, never handed out.
struct DamageCase {
    // name labels the test, damage changes the entry's file in place, and why is the reason
    // expected in brackets at the end of the note.
    const char* name;
    std::function<void(const std::string& path)> damage;
    const char* why;
};

// GoogleTest finds this by its name when it prints a parameter. Without it the struct would be
// shown as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class CacheDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(CacheDamage, ADamagedEntryIsRefusedRemovedAndNoted) {
    TempDir dir;
    const std::string good = "a reply that was whole when it was written";
    {
        CacheFolder cache(dir.path, 1 << 20, false);
        ASSERT_TRUE(cache.store("map/kept", good));
    }
    CacheFolder cache(dir.path, 1 << 20, false);
    const std::string path = cache.pathOf("map/kept");
    // Done after the second object is made and before its first load, so the constructor cannot
    // have seen the damage.
    GetParam().damage(path);
    EXPECT_FALSE(cache.load("map/kept")) << GetParam().name;
    EXPECT_FALSE(fs::exists(path)) << GetParam().name;
    auto notes = cache.takeNotes();
    ASSERT_EQ(notes.size(), 1u) << GetParam().name;
    EXPECT_EQ(notes[0], "cache: removed the damaged entry " + path + " (" + GetParam().why + ")");
    // The file is gone by now, so this is an ordinary miss and adds no note.
    EXPECT_FALSE(cache.load("map/kept"));
    EXPECT_TRUE(cache.takeNotes().empty()) << "noted once";
    // Removing the file has to give back its share of the count too, or the cache would shrink
    // with every damaged entry.
    EXPECT_EQ(cache.bytesUsed(), 0);
    // The key works again.
    ASSERT_TRUE(cache.store("map/kept", good));
    EXPECT_EQ(cache.load("map/kept"), good);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, CacheDamage,
    ::testing::Values(
        DamageCase{"cut short",
                   [](const std::string& p) { fs::resize_file(p, fs::file_size(p) - 5); },
                   "cut short: 37 of 42 bytes"},
        DamageCase{"a flipped byte",
                   [](const std::string& p) {
                       std::string bytes = readText(p);
                       // Byte 30 lies past the 24 bytes of header, in the payload. The length
                       // still agrees with the header, so only the checksum can tell. In "cut
                       // short" the 66 byte file loses 5, which leaves 37 of the 42 payload bytes.
                       bytes[30] ^= 0x20;
                       writeText(p, bytes);
                   },
                   "checksum mismatch"},
        DamageCase{"no header", [](const std::string& p) { writeText(p, "plain text"); },
                   "no entry header"},
        DamageCase{"empty", [](const std::string& p) { writeText(p, ""); }, "no entry header"}),
    [](const auto& info) {
        // GoogleTest allows no spaces in test names, so "cut short" becomes "cut_short".
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST(CacheFolder, AWriteThatFailsKeepsTheOldEntryAndIsNotedOnce) {
    TempDir dir;
    CacheFolder cache(dir.path, 1 << 20, false);
    // A file where the entries' folder would go.
    writeText(dir.file("tile"), "in the way");
    // The key needs a folder named tile, and a plain file has that name. The cache must not remove
    // it to make way, as it is not an entry.
    EXPECT_FALSE(cache.store("tile/a", "1"));
    // Fails for the same reason but adds no note: after a failed write the cache stays quiet until
    // one works.
    EXPECT_FALSE(cache.store("tile/b", "2"));
    auto notes = cache.takeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(
        notes[0].starts_with("cache: cannot keep tile/a: a link or a file stands where a "
                             "folder of " +
                             cache.pathOf("tile/a") + " goes"))
        << notes[0];
    // This store works and so ends the silence, which is why the failure further down is noted
    // again.
    ASSERT_TRUE(cache.store("weather/last", "old"));
    fs::remove(dir.file("tile"));
    EXPECT_TRUE(cache.store("tile/a", "1"));
    // A folder where the entry's file would go is never written through.
    fs::create_directories(cache.pathOf("weather/last") + ".tmp");
    // New bytes go to the .tmp path first, and the entry is replaced only when they are complete.
    // With a folder in that place the write fails before the old file is touched.
    EXPECT_FALSE(cache.store("weather/last", "new"));
    EXPECT_EQ(cache.load("weather/last"), "old");
    EXPECT_EQ(cache.takeNotes().size(), 1u) << "noted again after a write that worked";
}

// A process killed while it writes entries leaves each whole, old or new, and no debris.
TEST(CacheFolder, AKillMidWriteLeavesEveryEntryWhole) {
    TempDir dir;
    const std::string first(256 * 1024, 'a');
    {
        CacheFolder cache(dir.path, 64 << 20, true);
        ASSERT_TRUE(cache.store("map/big", first));
    }
    // The kill comes after 20, 35 and 50 ms, so that it falls at different points of the writing.
    for (int round = 0; round < 3; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child builds its own CacheFolder and loops until it is killed, so it never
            // returns into the test runner.
            CacheFolder cache(dir.path, 64 << 20, true);
            // The letters run from 'b' to 'u' and each write uses one throughout, so bytes of two
            // writes in one file can be told apart.
            for (int i = 0;; ++i)
                cache.store("map/big", std::string(256 * 1024, char('b' + i % 20)));
        }
        ::usleep(useconds_t(20000 + round * 15000));
        ::kill(child, SIGKILL);
        // waitpid returns once the child is gone, so nothing is still writing when the folder is
        // opened below.
        int status = 0;
        ::waitpid(child, &status, 0);
        CacheFolder cache(dir.path, 64 << 20, true);
        auto bytes = cache.load("map/big");
        ASSERT_TRUE(bytes) << "round " << round;
        EXPECT_EQ(bytes->size(), first.size());
        // Looks for a byte that differs from the first one. Finding none means that the entry came
        // from a single write, whichever it was.
        EXPECT_EQ(bytes->find_first_not_of((*bytes)[0]), std::string::npos) << "one write's bytes";
        EXPECT_TRUE(cache.takeNotes().empty());
        EXPECT_FALSE(fs::exists(cache.pathOf("map/big") + ".tmp")) << "the scan clears debris";
    }
}

// What a file takes of the disk.
long long blocksOf(const std::string& path) {
    // st_blocks counts units of 512 bytes whatever the file system's block size. A file that
    // cannot be read gives -1, which would spoil the sum it is added to.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (long long)st.st_blocks * 512 : -1;
}

// A file named as an entry whose size is not what its header says: neither counted nor kept,
// whatever its length, and the entries beside it stay.
struct MisfitCase {
    const char* name;
    // Gets the file open and empty, and gives it its length and bytes.
    std::function<void(int fd)> make;
    const char* why;
};

void PrintTo(const MisfitCase& c, std::ostream* out) { *out << c.name; }

class CacheMisfit : public ::testing::TestWithParam<MisfitCase> {};

TEST_P(CacheMisfit, IsRefusedAtTheScanAndCostsTheOthersNothing) {
    TempDir dir;
    const std::string payload(10000, 'p');
    {
        CacheFolder cache(dir.path, 1 << 20, false);
        for (const char* k : {"a", "b", "c"}) ASSERT_TRUE(cache.store(k, payload));
    }
    // The .entry ending is what makes the cache take this file for one of its own, unlike
    // notes.txt in the test above.
    const std::string misfit = dir.file("misfit.entry");
    {
        const int fd = ::open(misfit.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        GetParam().make(fd);
        ::close(fd);
    }
    CacheFolder cache(dir.path, 1 << 20, false);
    long long used = 0;
    for (const char* k : {"a", "b", "c"}) {
        // The full bound is still there for these three. Had the misfit been counted by its
        // length, they would have been dropped to make room.
        EXPECT_EQ(cache.load(k), payload) << k;
        used += blocksOf(cache.pathOf(k));
    }
    EXPECT_EQ(cache.bytesUsed(), used) << "the blocks the entries take";
    EXPECT_FALSE(fs::exists(misfit));
    EXPECT_EQ(cache.takeNotes(), std::vector<std::string>{"cache: removed the damaged entry " +
                                                          misfit + " (" + GetParam().why + ")"});
}

INSTANTIATE_TEST_SUITE_P(
    Files, CacheMisfit,
    ::testing::Values(
        // 300 MB, of which the disk holds nothing: past the bound, it would drop every entry.
        MisfitCase{"sparseAndHuge", [](int fd) { ASSERT_EQ(::ftruncate(fd, 300 << 20), 0); },
                   "too large to be an entry (314572800 bytes)"},
        MisfitCase{"longerThanItsHeader",
                   [](int fd) {
                       // The first 24 bytes of an encoded entry are its header, which here
                       // promises 5 bytes. The file is then stretched to 20971520 bytes, and less
                       // the header that leaves the 20971496 of the note.
                       const std::string header = CacheFolder::encode("short").substr(0, 24);
                       ASSERT_EQ(::write(fd, header.data(), header.size()), 24);
                       ASSERT_EQ(::ftruncate(fd, 20 << 20), 0);
                   },
                   "longer than its header says: 20971496 of 5 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CacheFolder, AFolderThatIsALinkIsNeitherWrittenNorReadNorRemovedThrough) {
    TempDir dir, outside;
    {
        // Another cache writes the file outside, so what lies behind the links is a valid entry.
        // Only the link can be the reason to refuse it.
        CacheFolder there(outside.path, 1 << 20, false);
        ASSERT_TRUE(there.store("a/b", "outside"));
    }
    // One link for a folder of the key's first part, one for a deeper one.
    fs::create_directory_symlink(outside.path, dir.file("tile"));
    fs::create_directories(dir.file("map"));
    // tile points to the outside folder and map/a to the folder a in it, so tile/a/b and map/a/b
    // both lead to the same outside entry.
    fs::create_directory_symlink(outside.path + "/a", dir.file("map/a"));
    CacheFolder cache(dir.path, 1 << 20, false);
    EXPECT_TRUE(cache.keysUnder("").empty()) << "nothing behind a link is counted";
    for (const char* key : {"tile/a/b", "map/a/b"}) {
        EXPECT_FALSE(cache.load(key)) << key;
        cache.remove(key);
        // The x makes a key that does not exist outside, so a write through the link would leave
        // bx.entry or its .tmp there. Both are looked for below.
        EXPECT_FALSE(cache.store(std::string(key) + "x", "in")) << key;
    }
    EXPECT_TRUE(fs::exists(outside.file("a/b.entry"))) << "not removed through the link";
    EXPECT_FALSE(fs::exists(outside.file("a/bx.entry")));
    EXPECT_FALSE(fs::exists(outside.file("a/bx.entry.tmp")));
    const auto notes = cache.takeNotes();
    // Both stores failed, one for each link, and only the first is noted.
    ASSERT_EQ(notes.size(), 1u) << "noted once";
    EXPECT_EQ(notes[0], "cache: cannot keep tile/a/bx: a link or a file stands where a folder of " +
                            cache.pathOf("tile/a/bx") +
                            " goes: left as it is (nothing more is noted until an entry is kept "
                            "again)");
    // Entries of its own are kept as ever.
    EXPECT_TRUE(cache.store("weather/last", "sunny"));
    EXPECT_EQ(cache.load("weather/last"), "sunny");
}

// The disk's free space, in bytes.
long long freeOn(const std::string& path) {
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize. The -1 for a failed
    // call is below any reserve, so a check against one fails rather than passes.
    struct statvfs v;
    return ::statvfs(path.c_str(), &v) == 0 ? (long long)v.f_bavail * (long long)v.f_frsize : -1;
}

// Fills what is left of the disk with a file of another program.
void fillDisk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    // A short write still counts as progress. The loop ends when write gives 0 or an error, as it
    // does on a full disk.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
}

// A settings file of 100 lines, empty but for the first two and the one at index 68, which a test
// can read back to see that the save arrived.
std::vector<std::string> settingsLines(const std::string& odometer) {
    std::vector<std::string> lines(100);
    lines[0] = "0";
    lines[1] = "0";
    lines[68] = odometer;
    return lines;
}

// A macro and not a function, because GTEST_SKIP returns only from the function it stands in.
#define NEEDS_A_SMALL_DISK(disk) \
    if (!(disk).mounted()) GTEST_SKIP() << "mounting a tmpfs needs root"

// Data and cache on one small card: through a drive the cache leaves its reserve free, its
// oldest entries making way for new ones, and the next start saves its settings.
TEST(CacheFolderOnASmallDisk, LeavesItsReserveFreeForTheSettings) {
    SmallDisk disk("2m");
    NEEDS_A_SMALL_DISK(disk);
    {
        // The bound of 200 MB is far more than the disk holds, so the reserve alone limits the
        // cache here.
        CacheFolder cache(disk.file("cache"), 200 << 20, false);
        // 5 % of a 2 MB disk is about 100 KB, so the floor of 512 KB decides. That leaves some 1.5
        // MB for entries.
        cache.setReserve({0.05, 512 << 10});
        const std::string tile(60000, 't');
        // Sixty tiles come to 3.6 million bytes, more than twice the room. Free space is checked
        // after each store, so the old entries have to go as the new ones come, not in a later
        // sweep.
        for (int i = 0; i < 60; ++i) {
            EXPECT_TRUE(cache.store("tile/" + std::to_string(i), tile)) << i;
            EXPECT_GE(freeOn(disk.path()), 512 << 10) << i;
        }
        EXPECT_TRUE(cache.load("tile/59"));
        EXPECT_FALSE(cache.load("tile/0")) << "the oldest went";
        // Making way for new entries is everyday work and is not noted.
        EXPECT_TRUE(cache.takeNotes().empty());
    }
    // Its spare files are made anew.
    FileStorage storage(disk.file("data"), false);
    std::string error;
    EXPECT_TRUE(
        storage.writeAllLines(disk.file("data/settings.txt"), settingsLines("16292"), error))
        << error;
}

TEST(CacheFolderOnASmallDisk, ADiskSmallerThanTheReserveKeepsNothingAndSaysSoOnce) {
    SmallDisk disk("1m");
    NEEDS_A_SMALL_DISK(disk);
    // The default reserve stays in force here. Its floor of 50 MB is more than the whole disk of 1
    // MB, so dropping entries could not help.
    CacheFolder cache(disk.file("cache"), 200 << 20, false);
    EXPECT_FALSE(cache.store("tile/0", "a tile"));
    EXPECT_FALSE(cache.store("tile/1", "a tile"));
    const auto notes = cache.takeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "cache: cannot keep tile/0: the disk under " + disk.file("cache") +
                            " has 1024 KB free, and 50 MB are kept free for the settings and "
                            "other programs (nothing more is noted until an entry is kept again)");
}

// Out of files rather than bytes (a card of many small tiles): the oldest entries give theirs.
TEST(CacheFolderOnASmallDisk, AWriteThatFindsTheDiskFullDropsTheOldestAndIsKept) {
    // With at most 40 inodes the disk runs out of files long before 4 MB of bytes, since each
    // small entry takes a file of its own.
    SmallDisk disk("4m", "nr_inodes=40");
    NEEDS_A_SMALL_DISK(disk);
    CacheFolder cache(disk.file("cache"), 200 << 20, false);
    // No reserve, so the cache writes until the disk itself refuses and has to make room on that
    // error.
    cache.setReserve({0, 0});
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(cache.store("t" + std::to_string(i), "tile")) << i;
    EXPECT_EQ(cache.load("t99"), "tile");
    EXPECT_FALSE(cache.load("t0"));
    EXPECT_TRUE(cache.takeNotes().empty());
}

TEST(CacheFolderOnASmallDisk, ASaveOnAFullDiskTakesTheRoomOfCacheEntries) {
    SmallDisk disk("1m");
    NEEDS_A_SMALL_DISK(disk);
    CacheFolder cache(disk.file("cache"), 200 << 20, false);
    cache.setReserve({0, 0});
    // About half of the disk goes to entries and fillDisk() takes the rest, so the save can get
    // room only from the cache.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(cache.store("tile/" + std::to_string(i), std::string(60000, 't')));
    fillDisk(disk.file("someone-else"));
    FileStorage storage(disk.file("data"), false);
    // Ties the two together: storage passes on how many bytes it needs and the cache drops entries
    // for them. The lambda holds cache by reference, and cache is declared first, so it outlives
    // storage.
    storage.setRoomMaker([&](long long bytes) { return cache.makeRoom(bytes); });
    std::string error;
    ASSERT_TRUE(
        storage.writeAllLines(disk.file("data/settings.txt"), settingsLines("16292"), error))
        << error;
    auto lines = storage.readAllLines(disk.file("data/settings.txt"), error);
    ASSERT_TRUE(lines);
    EXPECT_EQ((*lines)[68], "16292");
    EXPECT_FALSE(cache.load("tile/0")) << "the oldest entries gave their room";
    const auto notes = cache.takeNotes();
    ASSERT_EQ(notes.size(), 1u);
    // Only the start and the end are compared, as how much was dropped depends on the disk's
    // blocks.
    EXPECT_TRUE(notes[0].starts_with("cache: dropped ")) << notes[0];
    EXPECT_TRUE(notes[0].ends_with(" for a save on a full disk")) << notes[0];
}

// The note has to tell what really happened: the file stays on the disk, and the cache only stops
// using it.
TEST(CacheFolderOnASmallDisk, OnADiskTurnedReadOnlyADamagedEntryIsNotSaidToBeRemoved) {
    SmallDisk disk("1m");
    NEEDS_A_SMALL_DISK(disk);
    const std::string folder = disk.file("cache");
    std::string path;
    {
        CacheFolder cache(folder, 1 << 20, false);
        cache.setReserve({0, 0});
        ASSERT_TRUE(cache.store("map/kept", "a reply that was whole when it was written"));
        // Kept for use after this object is gone, as the file is damaged between the two runs.
        path = cache.pathOf("map/kept");
    }
    std::string bytes = readText(path);
    bytes[30] ^= 0x20;
    // The damage has to be written before the disk turns read-only. Afterwards the test could not
    // change the file either.
    writeText(path, bytes);
    ASSERT_TRUE(disk.makeReadOnly());
    CacheFolder cache(folder, 1 << 20, false);
    cache.setReserve({0, 0});
    EXPECT_FALSE(cache.load("map/kept"));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(cache.store("map/other", "new"));
    const auto notes = cache.takeNotes();
    // Two notes: one for the damaged entry that cannot be removed, one for the store that cannot
    // create its .tmp file.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], "cache: the damaged entry " + path +
                            " (checksum mismatch) cannot be removed: Read-only file system; it is "
                            "left out");
    EXPECT_EQ(notes[1], "cache: cannot keep map/other: cannot create " + cache.pathOf("map/other") +
                            ".tmp: Read-only file system (nothing more is noted until an entry is "
                            "kept again)");
}

// Having no folder is a normal way to run, so store and load just say no, and nothing is noted.
TEST(CacheFolder, WithoutAFolderKeepsNothing) {
    CacheFolder cache("", 1 << 20, false);
    EXPECT_FALSE(cache.store("a", "x"));
    EXPECT_FALSE(cache.load("a"));
    EXPECT_TRUE(cache.takeNotes().empty());
}

// 5 % of the disk, but no less than 50 MB and no more than 1 GB: a 256 GB disk with 10 GB free
// still caches, an 8 GB card keeps 400 MB for the settings and the rest.
TEST(CacheReserve, AShareOfTheDiskBetweenAFloorAndACeiling) {
    // Worked out: 5 % of 2 MB is about 0.1 MB and of 512 MB 25.6 MB, so both get the floor of 50.
    // 8192 MB gives 409.6 MB, between the limits. 256 GB would give 12.8 GB and is held to 1024
    // MB.
    const CacheReserve r;
    const long long mb = 1 << 20;
    EXPECT_EQ(r.bytesOn(2 * mb), 50 * mb);
    EXPECT_EQ(r.bytesOn(512 * mb), 50 * mb);
    EXPECT_EQ(r.bytesOn(8192 * mb), 8192 * mb / 20);
    EXPECT_EQ(r.bytesOn(256LL * 1024 * mb), 1024 * mb);
}

}  // namespace
}  // namespace cruscotto
