/*
 * Tests CacheFolder on real files in a temporary folder: which keys it takes, what survives from
 * one run to the next, what it drops to stay within its bound, and how it treats damaged files and
 * failed writes. A second CacheFolder on the same path stands for a new run of the program.
 * Problems are gathered as notes, which takeNotes hands over and clears, so several tests empty
 * them before the step they want to check.
 */
#include "platform/files/cache_folder.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::TempDir;
using testing::writeText;

// Sets a file's time, so that the order of use a new run reads from the folder is the test's.
void stamp(const std::string& path, long long seconds) {
    // Sets access and modification time alike, in whole seconds.
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

struct KeyCase {
    const char* key;
    bool valid;
};

// Keys turn into paths below the cache folder, so whatever could climb out of it or name a file in
// two ways is refused: a leading slash, empty parts, and dots as a part. Spaces, backslashes and
// bytes beyond ASCII are refused as well.
class CacheKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CacheKeys, OnlyPlainNamesBelowTheFolderAreKeys) {
    EXPECT_EQ(CacheStore::validKey(GetParam().key), GetParam().valid) << GetParam().key;
}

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
        // The explicit length of 3 keeps the leading zero byte, so this entry shows that payloads
        // are bytes and not C strings.
        ASSERT_TRUE(cache.store("tile/x/1/2/3", std::string("\0\x01\xff", 3)));
        EXPECT_EQ(cache.load("weather/last"), "sunny");
        EXPECT_FALSE(cache.load("weather/other"));
    }
    CacheFolder again(dir.path, 1 << 20, false);
    EXPECT_EQ(again.load("weather/last"), "sunny");
    EXPECT_EQ(again.load("tile/x/1/2/3"), std::string("\0\x01\xff", 3));
    EXPECT_EQ(again.keysUnder("tile/"), std::vector<std::string>{"tile/x/1/2/3"});
    EXPECT_TRUE(again.takeNotes().empty());
}

TEST(CacheFolder, DropsTheLeastRecentlyUsedPastItsBound) {
    TempDir dir;
    const std::string payload(1000, 'x');
    // The bound counts whole files, header included, so the size comes from encode. With the
    // payload's 1000 bytes instead, a bound of three would have no room for three entries.
    const long long entry = (long long)CacheFolder::encode(payload).size();
    {
        CacheFolder cache(dir.path, 3 * entry, false);
        for (const char* k : {"a", "b", "c"}) ASSERT_TRUE(cache.store(k, payload));
        ASSERT_TRUE(cache.load("a"));  // a is now the most recently used
        // The load above leaves the order of use as b, c, a. The fourth entry goes past the bound
        // of three, so b is dropped.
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
    // Three entries meet a bound of two, and a, with the earliest stamp, goes during this call; no
    // store is needed to set off the trimming.
    cache.setMaxBytes(2 * entry);
    EXPECT_EQ(cache.keysUnder(""), (std::vector<std::string>{"c", "d"}));
    EXPECT_FALSE(fs::exists(cache.pathOf("a")));
    // An entry larger than the whole bound is refused, and costs the others nothing.
    cache.takeNotes();
    // The payload alone is three entries long and the bound is now two. Making room for it would
    // empty the cache and still not be enough, so it has to be refused before anything is dropped.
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
    CacheFolder cache(dir.path, 100, false);
    // The foreign files hold over 5000 bytes against a bound of 100. Were they counted, the store
    // below would have to delete them or fail.
    EXPECT_EQ(cache.bytesUsed(), 0);
    ASSERT_TRUE(cache.store("a", "x"));
    EXPECT_TRUE(fs::exists(dir.file("notes.txt")));
    EXPECT_TRUE(fs::exists(dir.file("photos/car.jpg")));
}

// Every way an entry's file can be wrong: refused, removed, noted once, never handed out.
struct DamageCase {
    const char* name;
    std::function<void(const std::string& path)> damage;
    // The reason as it stands in the note's brackets, compared word for word.
    const char* why;
};

// Googletest finds this overload by the argument's type and prints the case's name rather than the
// raw bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class CacheDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(CacheDamage, ADamagedEntryIsRefusedRemovedAndNoted) {
    TempDir dir;
    // These are 42 bytes. The first damage takes five off the end of the file, which leaves 37 of
    // them, as its expected text says.
    const std::string good = "a reply that was whole when it was written";
    {
        CacheFolder cache(dir.path, 1 << 20, false);
        ASSERT_TRUE(cache.store("map/kept", good));
    }
    CacheFolder cache(dir.path, 1 << 20, false);
    const std::string path = cache.pathOf("map/kept");
    // The damage is done after the cache is opened, so it is load that has to notice it.
    GetParam().damage(path);
    EXPECT_FALSE(cache.load("map/kept")) << GetParam().name;
    EXPECT_FALSE(fs::exists(path)) << GetParam().name;
    auto notes = cache.takeNotes();
    ASSERT_EQ(notes.size(), 1u) << GetParam().name;
    EXPECT_EQ(notes[0], "cache: removed the damaged entry " + path + " (" + GetParam().why + ")");
    // The file is gone by now, so this is a plain miss and adds no second note.
    EXPECT_FALSE(cache.load("map/kept"));
    EXPECT_TRUE(cache.takeNotes().empty()) << "noted once";
    // The removed entry has to leave the count too, or the cache would slowly fill up with entries
    // that no longer exist.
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
                       // Flips a single bit and keeps the length, so a check of the size alone
                       // would not see it.
                       bytes[30] ^= 0x20;
                       writeText(p, bytes);
                   },
                   "checksum mismatch"},
        DamageCase{"no header", [](const std::string& p) { writeText(p, "plain text"); },
                   "no entry header"},
        DamageCase{"empty", [](const std::string& p) { writeText(p, ""); }, "no entry header"}),
    [](const auto& info) {
        std::string n = info.param.name;
        // Googletest allows only letters, digits and underscores in a test's name, so "cut short"
        // becomes "cut_short".
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST(CacheFolder, AWriteThatFailsKeepsTheOldEntryAndIsNotedOnce) {
    TempDir dir;
    CacheFolder cache(dir.path, 1 << 20, false);
    // A file where the entries' folder would go.
    writeText(dir.file("tile"), "in the way");
    // The folder tile can't be created because a file has that name. The second failure adds no
    // note, so a full or locked disk does not flood the log; the one note names tile/a, the first
    // to fail.
    EXPECT_FALSE(cache.store("tile/a", "1"));
    EXPECT_FALSE(cache.store("tile/b", "2"));
    auto notes = cache.takeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(notes[0].starts_with("cache: cannot keep tile/a: cannot create ")) << notes[0];
    ASSERT_TRUE(cache.store("weather/last", "old"));
    fs::remove(dir.file("tile"));
    EXPECT_TRUE(cache.store("tile/a", "1"));
    // A folder where the entry's file would go is never written through.
    fs::create_directories(cache.pathOf("weather/last") + ".tmp");
    // New bytes go to a file with .tmp added to its name before they replace the entry. The folder
    // at that name stops the write there, so the old entry has not been touched.
    EXPECT_FALSE(cache.store("weather/last", "new"));
    EXPECT_EQ(cache.load("weather/last"), "old");
    // The stores that worked in between ended the first run of failures, so this one counts as
    // new.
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
    // The kill comes after 20, 35 and 50 ms, so each round cuts the writing off at a different
    // point.
    for (int round = 0; round < 3; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CacheFolder cache(dir.path, 64 << 20, true);
            // Never leaves the loop, so the child can't fall through into the rest of the tests;
            // only the kill ends it. Each write repeats one letter from b to u, and the next write
            // uses another.
            for (int i = 0;; ++i)
                cache.store("map/big", std::string(256 * 1024, char('b' + i % 20)));
        }
        ::usleep(useconds_t(20000 + round * 15000));
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure nothing writes to the folder any more when it is opened
        // again below.
        int status = 0;
        ::waitpid(child, &status, 0);
        CacheFolder cache(dir.path, 64 << 20, true);
        auto bytes = cache.load("map/big");
        ASSERT_TRUE(bytes) << "round " << round;
        EXPECT_EQ(bytes->size(), first.size());
        // Looks for a byte that differs from the first. Two writes mixed in one file would show
        // two letters, even where the size is right.
        EXPECT_EQ(bytes->find_first_not_of((*bytes)[0]), std::string::npos) << "one write's bytes";
        EXPECT_TRUE(cache.takeNotes().empty());
        EXPECT_FALSE(fs::exists(cache.pathOf("map/big") + ".tmp")) << "the scan clears debris";
    }
}

TEST(CacheFolder, WithoutAFolderKeepsNothing) {
    CacheFolder cache("", 1 << 20, false);
    EXPECT_FALSE(cache.store("a", "x"));
    EXPECT_FALSE(cache.load("a"));
    // Having no folder is a plain state and not a failed write, so the refused store leaves no
    // note.
    EXPECT_TRUE(cache.takeNotes().empty());
}

}  // namespace
}  // namespace cruscotto
