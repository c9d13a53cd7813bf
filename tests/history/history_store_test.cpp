// The history store and its reader: created with the report's earlier blocks, rows read back in
// either order and by URL, and files it cannot use told in words.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "history/history_reader.h"
#include "history/history_store.h"
#include "tests/support/history_samples.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

using namespace testsupport;

namespace {

std::string Block(const std::string& url) {
    return "Test DateTime:  2026-12-08 03:30:05\r\nTest URL:       " + url +
           "\r\nBytes Received: 1000.\r\nSeconds Spaned: 1\r\nBand Width:     x\r\n";
}

HistoryRow Row(const std::string& start, const std::string& url, unsigned outcome = 0) {
    HistoryRow row = SampleRow(start, url, outcome, 4096, 0.75, 4096 * 8 / 1e6 / 0.75);
    row.firstByteSeconds = 0.25;
    row.transferSeconds = 0.5;
    row.serverAddress = "127.0.0.1:80";
    row.program = "corvanite-cli";
    return row;
}

class HistoryStore : public ::testing::Test {
protected:
    std::string history() const { return dir.file(HistoryFileName); }
    std::string report() const { return dir.file("BandWidth_TestRpt.txt"); }

    HistoryWrite record(const HistoryRow& row) {
        return RecordInHistory(history(), row, {report(), {}});
    }

    std::vector<HistoryRow> rows(HistoryOrder order = HistoryOrder::OldestFirst,
                                 std::optional<std::string> url = std::nullopt) {
        HistoryReader reader;
        EXPECT_TRUE(reader.open(history())) << reader.problem();
        return reader.rows(order, url);
    }

    std::vector<std::string> urls(HistoryOrder order) {
        std::vector<std::string> urls;
        for (const HistoryRow& row : rows(order)) {
            urls.push_back(row.url);
        }
        return urls;
    }

    TempDir dir;
};

TEST_F(HistoryStore, AHistoryOfVersion1IsReadAndUpgradedInPlace) {
    // As the previous release left it: version 1, without the final URL.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(history().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE tests (id INTEGER PRIMARY KEY, start_utc TEXT NOT NULL,"
                           " url TEXT NOT NULL, outcome INTEGER NOT NULL, bytes INTEGER NOT NULL,"
                           " first_byte_s REAL, transfer_s REAL, total_s REAL, rate_mbit_s REAL,"
                           " server_address TEXT, program TEXT,"
                           " whole_seconds INTEGER NOT NULL DEFAULT 0);"
                           "INSERT INTO tests (start_utc, url, outcome, bytes)"
                           " VALUES ('2026-12-01T10:00:00.000Z', 'http://old/f.bin', 0, 10);"
                           "PRAGMA user_version = 1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(urls(HistoryOrder::OldestFirst), std::vector<std::string>{"http://old/f.bin"});

    HistoryRow row = Row("2026-12-08T10:00:00.000Z", "https://joe:pw@new/f.bin");
    row.finalUrl = "http://joe:pw@new/f.bin";
    ASSERT_TRUE(record(row).recorded);

    const std::vector<HistoryRow> both = rows();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].finalUrl, "");
    EXPECT_EQ(both[1].finalUrl, "http://joe:****@new/f.bin");
}

TEST_F(HistoryStore, ANewHistoryBeginsWithTheReportsEarlierBlocksOnly) {
    const std::string earlier = Block("http://h/one.bin") + Block("http://h/two.bin");
    // The block of the test being recorded is already in the report: it is not imported.
    writeFile(report(), earlier + Block("http://h/three.bin"));
    const HistoryWrite written =
        RecordInHistory(history(), Row("2026-12-08T04:00:00.000Z", "http://h/three.bin"),
                        {report(), earlier.size()});
    ASSERT_TRUE(written.recorded) << written.problem;

    const auto all = rows();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].url, "http://h/one.bin");
    EXPECT_TRUE(all[0].wholeSeconds);
    EXPECT_EQ(all[1].url, "http://h/two.bin");
    EXPECT_EQ(all[2].url, "http://h/three.bin");
    EXPECT_FALSE(all[2].wholeSeconds);
    EXPECT_EQ(all[2].firstByteSeconds, 0.25);
    EXPECT_EQ(all[2].serverAddress, "127.0.0.1:80");

    // Only once: the next test adds itself alone.
    ASSERT_TRUE(record(Row("2026-12-08T05:00:00.000Z", "http://h/four.bin")).recorded);
    EXPECT_EQ(rows().size(), 4u);
}

TEST_F(HistoryStore, CreatedBeforeATestWithTheWholeReportAndOnlyOnce) {
    writeFile(report(), Block("http://h/one.bin") + Block("http://h/two.bin"));
    ASSERT_TRUE(CreateHistory(history(), {report(), {}}).recorded);
    EXPECT_EQ(rows().size(), 2u);
    // There already: left alone, the report not read again.
    writeFile(report(), Block("http://h/three.bin"));
    ASSERT_TRUE(CreateHistory(history(), {report(), {}}).recorded);
    ASSERT_TRUE(record(Row("2026-12-08T04:00:00.000Z", "http://h/three.bin")).recorded);
    const auto all = rows();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].url, "http://h/three.bin");
    EXPECT_FALSE(all[2].wholeSeconds);
}

TEST_F(HistoryStore, AMissingReportGivesAHistoryOfTheTestAlone) {
    ASSERT_TRUE(record(Row("2026-12-08T04:00:00.000Z", "http://h/a.bin", 100)).recorded);
    const auto all = rows();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].outcome, 100u);
    EXPECT_FALSE(std::filesystem::exists(report()));
}

TEST_F(HistoryStore, KeepsNoPassword) {
    ASSERT_TRUE(record(Row("2026-12-08T04:00:00.000Z", "ftp://me:secret@h/a.bin")).recorded);
    const std::string wal = history() + "-wal";
    const std::string raw =
        readFile(history()) + (std::filesystem::exists(wal) ? readFile(wal) : std::string());
    EXPECT_EQ(raw.find("secret"), std::string::npos);
    EXPECT_EQ(rows()[0].url, "ftp://me:****@h/a.bin");
    // Asked for with the password, found by the masked URL.
    EXPECT_EQ(rows(HistoryOrder::NewestFirst, "ftp://me:secret@h/a.bin").size(), 1u);
}

// Rows written in the order they started are read straight from the table; the newest first
// is then that order backwards.
TEST_F(HistoryStore, ReadsRowsWrittenInStartOrderEitherWay) {
    const std::vector<std::string> starts{"2026-12-08T04:00:00.000Z", "2026-12-08T04:00:00.000Z",
                                          "2026-12-08T05:00:00.000Z"};
    for (std::size_t i = 0; i < starts.size(); ++i) {
        ASSERT_TRUE(record(Row(starts[i], "http://h/" + std::to_string(i) + ".bin")).recorded);
    }
    EXPECT_EQ(urls(HistoryOrder::OldestFirst),
              (std::vector<std::string>{"http://h/0.bin", "http://h/1.bin", "http://h/2.bin"}));
    EXPECT_EQ(urls(HistoryOrder::NewestFirst),
              (std::vector<std::string>{"http://h/2.bin", "http://h/1.bin", "http://h/0.bin"}));
}

TEST_F(HistoryStore, ReadsInEitherOrderByUrlAndListsTheUrls) {
    for (const auto& [start, url] : std::vector<std::pair<std::string, std::string>>{
             {"2026-12-08T04:00:00.000Z", "http://h/a.bin"},
             {"2026-12-08T06:00:00.000Z", "http://h/b.bin"},
             {"2026-12-08T05:00:00.000Z", "http://h/a.bin"},
             {"2026-12-08T05:30:00.000Z", "http://h/c.bin"}}) {
        ASSERT_TRUE(record(Row(start, url)).recorded);
    }
    EXPECT_EQ(urls(HistoryOrder::NewestFirst),
              (std::vector<std::string>{"http://h/b.bin", "http://h/c.bin", "http://h/a.bin",
                                        "http://h/a.bin"}));
    EXPECT_EQ(rows(HistoryOrder::NewestFirst)[3].startUtc, "2026-12-08T04:00:00.000Z");
    EXPECT_EQ(urls(HistoryOrder::OldestFirst),
              (std::vector<std::string>{"http://h/a.bin", "http://h/a.bin", "http://h/c.bin",
                                        "http://h/b.bin"}));
    const auto a = rows(HistoryOrder::OldestFirst, "http://h/a.bin");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_LT(a[0].startUtc, a[1].startUtc);
    EXPECT_TRUE(rows(HistoryOrder::OldestFirst, "http://h/none.bin").empty());

    HistoryReader reader;
    ASSERT_TRUE(reader.open(history()));
    EXPECT_EQ(reader.urls(),
              (std::vector<std::string>{"http://h/b.bin", "http://h/c.bin", "http://h/a.bin"}));
}

TEST_F(HistoryStore, AMissingHistoryReadsAsEmpty) {
    HistoryReader reader;
    ASSERT_TRUE(reader.open(history())) << reader.problem();
    EXPECT_TRUE(reader.rows(HistoryOrder::NewestFirst).empty());
    EXPECT_TRUE(reader.urls().empty());
    EXPECT_FALSE(std::filesystem::exists(history())) << "reading creates nothing";
}

// A history the previous version made, with one test in it: the version-1 table as it was.
TEST_F(HistoryStore, AnEarlierVersionsHistoryIsReadAndUpgradedInPlaceKeepingItsTests) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(history().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE tests (id INTEGER PRIMARY KEY, start_utc TEXT NOT NULL,"
                           " url TEXT NOT NULL, outcome INTEGER NOT NULL, bytes INTEGER NOT NULL,"
                           " first_byte_s REAL, transfer_s REAL, total_s REAL, rate_mbit_s REAL,"
                           " server_address TEXT, program TEXT,"
                           " whole_seconds INTEGER NOT NULL DEFAULT 0);"
                           "INSERT INTO tests (start_utc, url, outcome, bytes, total_s) VALUES"
                           " ('2026-12-01T10:00:00.000Z', 'http://old/f.bin', 0, 5, 1.0);"
                           "PRAGMA user_version = 1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    writeFile(report(), Block("http://imported-twice/f.bin"));
    ASSERT_EQ(urls(HistoryOrder::OldestFirst), std::vector<std::string>{"http://old/f.bin"});

    HistoryRow measured = Row("2026-12-08T10:00:00.000Z", "http://new/f.bin");
    measured.latencyLoadedSeconds = 0.18;
    measured.latencyGrade = "D";
    ASSERT_TRUE(record(measured).recorded);

    const std::vector<HistoryRow> read = rows();
    ASSERT_EQ(read.size(), 2u) << "the report is imported only into a new history";
    EXPECT_EQ(read[0].url, "http://old/f.bin");
    EXPECT_FALSE(read[0].latencyLoadedSeconds);
    EXPECT_FALSE(read[0].latencyGrade);
    EXPECT_EQ(read[1].latencyLoadedSeconds, 0.18);
    EXPECT_EQ(read[1].latencyGrade, "D");
}

struct Unreadable {
    const char* name;
    const char* content;  // null: a history of a newer version
    const char* problem;
};

class UnreadableHistory : public ::testing::TestWithParam<Unreadable> {
protected:
    TempDir dir;
};

TEST_P(UnreadableHistory, IsToldInWordsAndReadAsNothing) {
    const std::string path = dir.file(HistoryFileName);
    if (GetParam().content != nullptr) {
        writeFile(path, GetParam().content);
    } else {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    HistoryReader reader;
    EXPECT_FALSE(reader.open(path));
    EXPECT_NE(reader.problem().find(GetParam().problem), std::string::npos) << reader.problem();
    EXPECT_NE(reader.problem().find(path), std::string::npos);
    EXPECT_TRUE(reader.rows(HistoryOrder::NewestFirst).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableHistory,
                         ::testing::Values(Unreadable{"NotADatabase",
                                                      "this is not a database, not even close; "
                                                      "long enough to be taken for a header.......",
                                                      "damaged"},
                                           Unreadable{"Newer", nullptr, "newer version"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A history the first version wrote: its table without the columns added since.
void WriteFirstVersionHistory(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE tests (id INTEGER PRIMARY KEY, start_utc TEXT NOT NULL, url TEXT "
                 "NOT NULL, outcome INTEGER NOT NULL, bytes INTEGER NOT NULL, first_byte_s REAL, "
                 "transfer_s REAL, total_s REAL, rate_mbit_s REAL, server_address TEXT, program "
                 "TEXT, whole_seconds INTEGER NOT NULL DEFAULT 0);"
                 "INSERT INTO tests (start_utc, url, outcome, bytes, total_s, rate_mbit_s) "
                 "VALUES ('2026-12-01T10:00:00.000Z', 'http://h/old.bin', 0, 1000, 1.0, 0.008);"
                 "PRAGMA user_version = 1;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

TEST_F(HistoryStore, AnOlderHistoryIsReadAsItIsAndUpgradedInPlaceByTheNextTest) {
    WriteFirstVersionHistory(history());
    ASSERT_EQ(rows().size(), 1u) << "read before any upgrade";

    HistoryRow row = Row("2026-12-08T10:00:00.000Z", "http://h/f.bin");
    row.connectionsRequested = 4;
    row.connectionsUsed = 3;
    row.steadyMegabitsPerSecond = 455.0;
    row.nameLookupSeconds = 0.001;
    row.connectSeconds = 0.002;
    row.rateSamples = {0, 1, 0xFFFFFFFFu, 123456};
    ASSERT_TRUE(record(row).recorded);

    const std::vector<HistoryRow> read = rows();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].url, "http://h/old.bin");
    EXPECT_FALSE(read[0].connectionsUsed.has_value());
    EXPECT_EQ(read[1].connectionsRequested, 4);
    EXPECT_EQ(read[1].connectionsUsed, 3);
    EXPECT_EQ(read[1].steadyMegabitsPerSecond, 455.0);
    EXPECT_EQ(read[1].connectSeconds, 0.002);
    EXPECT_FALSE(read[1].tlsSeconds.has_value());
    HistoryReader reader;
    ASSERT_TRUE(reader.open(history()));
    EXPECT_EQ(reader.rateSamples(read[1].id), row.rateSamples);
    EXPECT_TRUE(reader.rateSamples(read[0].id).empty());
}

}  // namespace
