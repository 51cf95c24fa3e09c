/*
 * Feeds short NMEA logs and GPX documents to the track reader and checks which points come out and
 * how many faults are counted. A table pairs an input with its expected points and skip count, and
 * one parameterised test body runs once for each row. Separate tests cover the absolute time of a
 * dated log and reading from disk, including paths that are missing or are no regular file. Those
 * tests share the temporary folder under fixed names, so they clear or overwrite what an earlier
 * run left there.
 */
#include "platform/replay/track_reader.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/support/nmea_log.hpp"

namespace cruscotto {
namespace {

using testing::nmea;

// One point as the reader should return it. Coordinates are signed decimal degrees, south and west
// negative, and an altitude of 0 stands for input that gave none.
struct Expected {
    // Seconds, relative so that a row with no date needs no absolute time: 10:00:00Z followed by
    // 12:00:05+02:00, which is 10:00:05Z, gives 0 and 5.
    double time;  // since the first point
    double lat, lon, alt;
};

// One row of the table. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores, as GoogleTest demands.
struct Case {
    const char* name;
    std::string input;
    std::vector<Expected> points;
    // Faults counted, not points missing: a void fix or an unknown sentence type yields no point
    // and still counts 0, while a bad checksum counts 1.
    int skipped;
};

// This sentence and the next carry the same time and position, and just the second has an
// altitude. Together they must therefore give one point at 545.4, not two. Neither ends in a line
// break; the rows add their own, which lets one of them use CRLF. The checksum digits are the last
// two characters, which the wrongChecksum row cuts off and replaces.
const std::string rmc = nmea("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
const std::string gga = nmea("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
// NMEA packs degrees and minutes into one number: 4807.038 is 48 degrees and 7.038 minutes, so 48
// + 7.038 / 60 = 48.1173, and 01131.000 is 11 + 31 / 60, about 11.5167.
constexpr double munichLat = 48 + 7.038 / 60, munichLon = 11 + 31.0 / 60;

// Rows that expect a count above 1 add up one fault at a time. In garbageLines the four lines
// before the good sentence count one each. In gpxBadPoints the five are a latitude of 95, a
// missing latitude, a decimal comma, an exponent and an attribute called latitude; the sixth point
// is good and must survive them.
std::vector<Case> cases() {
    // Times across a date change are worked out by hand. From 23:59:59 to 00:00:01 is 2 seconds,
    // with or without a date. In nmeaImpossibleDates the 29th of February 2023 and the 31st of
    // April are dropped, which leaves 29 February and 30 April 2024: 31 days to 31 March and 30
    // more make 61 days, plus 3 seconds.
    return {
        {"rmc", rmc + "\n", {{0, munichLat, munichLon, 0}}, 0},
        {"ggaMergesIntoTheSameEpoch",
         rmc + "\r\n" + gga + "\r\n",
         {{0, munichLat, munichLon, 545.4}},
         0},
        {"otherTalker",
         nmea("GNRMC,000001,A,3354.000,S,15112.000,E,0,0,010124,,") + "\n",
         {{0, -33.9, 151.2, 0}},
         0},
        {"westAndSouth",
         nmea("GPGGA,101010,4042.000,N,07400.000,W,1,05,1.0,-3.5,M,,,,") + "\n" +
             nmea("GPGGA,101011,0030.000,S,00030.000,W,1,05,1.0,10,M,,,,") + "\n",
         {{0, 40.7, -74.0, -3.5}, {1, -0.5, -0.5, 10}},
         0},
        {"wrongChecksum", rmc.substr(0, rmc.size() - 2) + "00\n", {}, 1},
        {"noChecksumIsAccepted",
         "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\n",
         {{0, munichLat, munichLon, 545.4}},
         0},
        {"voidFixIsIgnored",
         nmea("GPRMC,123519,V,4807.038,N,01131.000,E,0,0,230394,,") + "\n",
         {},
         0},
        {"noQualityIsIgnored",
         nmea("GPGGA,123519,4807.038,N,01131.000,E,0,00,,,M,,M,,") + "\n",
         {},
         0},
        {"minutesOutOfRange",
         nmea("GPRMC,123519,A,4860.000,N,01131.000,E,0,0,230394,,") + "\n",
         {},
         1},
        {"latitudeOutOfRange",
         nmea("GPRMC,123519,A,9100.000,N,01131.000,E,0,0,230394,,") + "\n",
         {},
         1},
        {"badHemisphere", nmea("GPRMC,123519,A,4807.038,X,01131.000,E,0,0,230394,,") + "\n", {}, 1},
        {"signedCoordinate",
         nmea("GPRMC,123519,A,-4807.038,N,01131.000,E,0,0,230394,,") + "\n",
         {},
         1},
        {"badTime", nmea("GPRMC,126019,A,4807.038,N,01131.000,E,0,0,230394,,") + "\n", {}, 1},
        {"shortSentence", nmea("GPRMC,123519,A") + "\n", {}, 1},
        {"otherSentencesPassSilently",
         nmea("GPGSV,3,1,11,03,03,111,00") + "\n" + rmc + "\n",
         {{0, munichLat, munichLon, 0}},
         0},
        {"garbageLines",
         "hello\n$\n$GP\n\x01\x02\n" + rmc + "\n",
         {{0, munichLat, munichLon, 0}},
         4},
        {"timeBackwardsIsSkipped",
         nmea("GPRMC,120010,A,4807.038,N,01131.000,E,0,0,010524,,") + "\n" +
             nmea("GPRMC,120005,A,4808.038,N,01131.000,E,0,0,010524,,") + "\n",
         {{0, munichLat, munichLon, 0}},
         1},
        {"undatedMidnight",
         nmea("GPGGA,235959,4807.038,N,01131.000,E,1,08,0.9,1,M,,M,,") + "\n" +
             nmea("GPGGA,000001,4808.038,N,01131.000,E,1,08,0.9,2,M,,M,,") + "\n",
         {{0, munichLat, munichLon, 1}, {2, 48 + 8.038 / 60, munichLon, 2}},
         0},
        {"datedMidnight",
         nmea("GPRMC,235959,A,4807.038,N,01131.000,E,0,0,310524,,") + "\n" +
             nmea("GPRMC,000001,A,4808.038,N,01131.000,E,0,0,010624,,") + "\n",
         {{0, munichLat, munichLon, 0}, {2, 48 + 8.038 / 60, munichLon, 0}},
         0},
        {"undatedBeforeTheFirstDate",
         nmea("GPGGA,120000,4807.038,N,01131.000,E,1,08,0.9,1,M,,M,,") + "\n" +
             nmea("GPRMC,120001,A,4808.038,N,01131.000,E,0,0,010524,,") + "\n",
         {{0, munichLat, munichLon, 1}, {1, 48 + 8.038 / 60, munichLon, 0}},
         0},
        {"gpx",
         "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"><trk><trkseg>\n"
         "<trkpt lat=\"42.5\" "
         "lon=\"12.5\"><ele>100.5</ele><time>2024-05-01T10:00:00Z</time></trkpt>\n"
         "<trkpt lon='12.6' lat='42.6'><time>2024-05-01T12:00:05+02:00</time></trkpt>\n"
         "<trkpt lat=\"-42.7\" lon=\"-12.7\"><time>2024-05-01T10:00:07.5Z</time></trkpt>\n"
         "</trkseg></trk></gpx>\n",
         {{0, 42.5, 12.5, 100.5}, {5, 42.6, 12.6, 0}, {7.5, -42.7, -12.7, 0}},
         0},
        {"gpxUndatedAndSelfClosing",
         "<gpx><rte><rtept lat=\"1\" lon=\"2\"/><rtept lat=\"3\" lon=\"4\"></rtept></rte></gpx>",
         {{0, 1, 2, 0}, {1, 3, 4, 0}},
         0},
        {"gpxBadPoints",
         "<gpx><trkpt lat=\"95\" lon=\"2\"/><trkpt lon=\"2\"/><trkpt lat=\"1,5\" lon=\"2\"/>"
         "<trkpt lat=\"1e1\" lon=\"2\"/><trkpt latitude=\"1\" lon=\"2\"/><trkpt lat=\"1\" "
         "lon=\"2\"/></gpx>",
         {{0, 1, 2, 0}},
         5},
        {"gpxUnfinished", "<gpx><trkpt lat=\"1\" lon=\"2\"><ele>3</ele>", {}, 1},
        // What stands in a comment or CDATA is text, not a point.
        {"gpxComment",
         "<gpx><!-- <trkpt lat=\"5\" lon=\"5\"/> --><trkpt lat=\"1\" lon=\"2\"/></gpx>",
         {{0, 1, 2, 0}},
         0},
        {"gpxCdata",
         "<gpx><trk><name><![CDATA[<trkpt lat=\"5\" lon=\"5\"/>]]></name>"
         "<trkseg><trkpt lat=\"1\" lon=\"2\"><ele><![CDATA[7]]></ele></trkpt></trkseg></trk></gpx>",
         {{0, 1, 2, 7}},
         0},
        {"gpxCharacterReferences",
         "<gpx><trkpt lat=\"&#52;2.5\" lon=\"12&#x2E;5\"><name>A &amp; B</name></trkpt></gpx>",
         {{0, 42.5, 12.5, 0}},
         0},
        {"gpxNamespacePrefix",
         "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\"><g:trkpt lat=\"1\" lon=\"2\">"
         "<g:ele>5</g:ele></g:trkpt></g:gpx>",
         {{0, 1, 2, 5}},
         0},
        // Only the point's own ele and time count, the first of each.
        {"gpxOwnChildrenOnly",
         "<gpx><trkpt lat=\"1\" lon=\"2\"><extensions><ele>99</ele></extensions><ele>5</ele>"
         "<ele>6</ele><time>2024-05-01T10:00:00Z</time></trkpt>"
         "<trkpt lat=\"3\" lon=\"4\"><extensions><time>2024-05-01T11:00:00Z</time></extensions>"
         "<time>2024-05-01T10:00:03Z</time></trkpt></gpx>",
         {{0, 1, 2, 5}, {3, 3, 4, 0}},
         0},
        {"gpxPointInsideAPoint",
         "<gpx><trkpt lat=\"1\" lon=\"2\"><trkpt lat=\"3\" lon=\"4\"/></trkpt></gpx>",
         {{0, 1, 2, 0}},
         1},
        // Entities are never expanded: a document that declares any is refused.
        {"gpxEntityDeclared",
         "<!DOCTYPE gpx [<!ENTITY a \"1\">]><gpx><trkpt lat=\"&a;\" lon=\"2\"/></gpx>",
         {},
         1},
        {"gpxExternalEntity",
         "<!DOCTYPE gpx [<!ENTITY x SYSTEM \"/etc/hostname\">]>"
         "<gpx><trkpt lat=\"1\" lon=\"2\"><ele>&x;</ele></trkpt></gpx>",
         {},
         1},
        {"gpxBillionLaughs",
         "<!DOCTYPE gpx [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d "
         "\"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
         "<gpx><trkpt lat=\"1\" "
         "lon=\"2\"><time>&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;</time></trkpt></gpx>",
         {},
         1},
        {"gpxUndefinedEntity",
         "<gpx><trkpt lat=\"1\" lon=\"2\"/><trkpt lat=\"&x;\" lon=\"2\"/></gpx>",
         {{0, 1, 2, 0}},
         1},
        // Points before an XML fault are kept; the fault is counted once.
        {"gpxBrokenAfterPoints",
         "<gpx><trkpt lat=\"1\" lon=\"2\"/><trkpt lat=\"3\" lon=\"4\"/><oops></gpx>",
         {{0, 1, 2, 0}, {1, 3, 4, 0}},
         1},
        {"gpxLeadingBlanksAndByteOrderMark",
         "\xEF\xBB\xBF \n<?xml version=\"1.0\"?><gpx><trkpt lat=\"1\" lon=\"2\"/></gpx>",
         {{0, 1, 2, 0}},
         0},
        // 31 February is no date: the point plays as an undated one, a second after the last;
        // taken for 2 March, it made the next point go back in time.
        {"gpxImpossibleDate",
         "<gpx><trkpt lat=\"1\" lon=\"2\"><time>2024-02-28T23:59:59Z</time></trkpt>"
         "<trkpt lat=\"3\" lon=\"4\"><time>2024-02-31T00:00:00Z</time></trkpt>"
         "<trkpt lat=\"5\" lon=\"6\"><time>2024-02-29T00:00:01Z</time></trkpt></gpx>",
         {{0, 1, 2, 0}, {1, 3, 4, 0}, {2, 5, 6, 0}},
         0},
        {"nmeaImpossibleDates",
         nmea("GPRMC,120000,A,4807.038,N,01131.000,E,0,0,290224,,") + "\n" +
             nmea("GPRMC,120001,A,4808.038,N,01131.000,E,0,0,290223,,") + "\n" +
             nmea("GPRMC,120002,A,4809.038,N,01131.000,E,0,0,310424,,") + "\n" +
             nmea("GPRMC,120003,A,4810.038,N,01131.000,E,0,0,300424,,") + "\n",
         {{0, munichLat, munichLon, 0}, {86400 * 61 + 3, 48 + 10.038 / 60, munichLon, 0}},
         2},
        {"empty", "", {}, 0},
    };
}

// Empty because the rows need no shared setup; it ties the parameter type to the suite's name.
class TrackReaderTest : public ::testing::TestWithParam<Case> {};

// The skip count is compared first and prints the reader's own first problem when it differs,
// which usually tells why the points are wrong too.
TEST_P(TrackReaderTest, ReadsWhatIsUsableAndCountsTheRest) {
    const Case& c = GetParam();
    Track t = readTrack(c.input);
    EXPECT_EQ(t.skipped, c.skipped) << t.firstProblem;
    // A counted fault must come with a reason. The reverse is not checked: a row with no faults
    // says nothing about the text.
    if (c.skipped > 0) {
        EXPECT_FALSE(t.firstProblem.empty());
    }
    // Fatal on purpose: the loop below indexes the result by the expected length, so a shorter
    // result would be read past its end.
    ASSERT_EQ(t.points.size(), c.points.size());
    for (size_t i = 0; i < c.points.size(); ++i) {
        SCOPED_TRACE(i);
        // Subtracting the first time leaves the offset whatever the track's start. The tolerance
        // is wider than for the coordinates because seconds since 1970 near 1.7e9 are about 2.4e-7
        // apart in a double.
        EXPECT_NEAR(t.points[i].time - t.points[0].time, c.points[i].time, 1e-6);
        // Allows for rounding where minutes are divided by 60; a billionth of a degree is about a
        // tenth of a millimetre on the ground.
        EXPECT_NEAR(t.points[i].latitude, c.points[i].lat, 1e-9);
        EXPECT_NEAR(t.points[i].longitude, c.points[i].lon, 1e-9);
        EXPECT_NEAR(t.points[i].altitude, c.points[i].alt, 1e-9);
    }
}

// Without the lambda the tests would be numbered, and adding a row in the middle would rename
// those after it.
INSTANTIATE_TEST_SUITE_P(Inputs, TrackReaderTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrackReader, DatedNmeaKeepsTheTimeOfDay) {
    // 2024-05-01 12:00:00 UTC
    Track t = readTrack(testing::driveNorth(3));
    ASSERT_EQ(t.points.size(), 3u);
    // 1714564800 is 19844 whole days of 86400 seconds plus 43200, which is noon. Whole seconds of
    // this size are exact in a double, so no wider tolerance is needed.
    EXPECT_DOUBLE_EQ(t.points[0].time, 1714564800.0);
    EXPECT_DOUBLE_EQ(t.points[2].time, 1714564802.0);
}

// The unreadable flag tells a file that could not be read from one that held no points. The reason
// must name both the path and the system's error.
TEST(TrackReader, FileThatCannotBeOpenedSaysSo) {
    Track t = readTrackFile("/nonexistent/track.nmea");
    EXPECT_TRUE(t.points.empty());
    EXPECT_TRUE(t.unreadable);
    EXPECT_NE(t.firstProblem.find("/nonexistent/track.nmea"), std::string::npos);
    EXPECT_NE(t.firstProblem.find("No such file"), std::string::npos) << t.firstProblem;
}

// A folder or a FIFO named as the track is refused at once: a FIFO would be waited on for ever.
TEST(TrackReader, WhatIsNoRegularFileIsUnreadable) {
    const std::string folder = ::testing::TempDir() + "track_reader_folder";
    const std::string fifo = ::testing::TempDir() + "track_reader_fifo";
    // Succeeds when the folder is already there, so a second run works.
    std::filesystem::create_directories(folder);
    // mkfifo fails if the name exists, so a FIFO left by an interrupted run has to go first.
    // Removing a name that is not there is no error.
    std::filesystem::remove(fifo);
    // Without the FIFO the loop would test a missing path instead, so the test stops here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& path : {folder, fifo}) {
        Track t = readTrackFile(path);
        EXPECT_TRUE(t.unreadable) << path;
        EXPECT_EQ(t.firstProblem, path + ": not a regular file");
    }
    std::filesystem::remove(fifo);
}

TEST(TrackReader, ReadsAFile) {
    const std::string path = ::testing::TempDir() + "track_reader_test.gpx";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before it is read back.
    std::ofstream(path) << "<gpx><trkpt lat=\"1\" lon=\"2\"/></gpx>";
    Track t = readTrackFile(path);
    ASSERT_EQ(t.points.size(), 1u);
    // Latitude and longitude differ in the input, so swapping them would show here.
    EXPECT_EQ(t.points[0].longitude, 2);
    EXPECT_FALSE(t.unreadable);
}

}  // namespace
}  // namespace cruscotto
