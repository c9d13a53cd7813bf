// The Results window's rows: whatever is read comes back exactly, in little memory, and the
// start times are read as the history writes them.
#include "ui/history_rows.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDateTime>

#include "tests/support/history_samples.h"
#include "tests/support/scoped_time_zone.h"
#include "ui/start_time.h"

namespace {

constexpr auto Row = SampleRow;

void ExpectSame(const HistoryRow& a, const HistoryRow& b) {
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.startUtc, b.startUtc);
    EXPECT_EQ(a.url, b.url);
    EXPECT_EQ(a.outcome, b.outcome);
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_EQ(a.firstByteSeconds, b.firstByteSeconds);
    EXPECT_EQ(a.transferSeconds, b.transferSeconds);
    EXPECT_EQ(a.totalSeconds, b.totalSeconds);
    EXPECT_EQ(a.megabitsPerSecond, b.megabitsPerSecond);
    EXPECT_EQ(a.serverAddress, b.serverAddress);
    EXPECT_EQ(a.program, b.program);
    EXPECT_EQ(a.wholeSeconds, b.wholeSeconds);
    EXPECT_EQ(a.connectionsRequested, b.connectionsRequested);
    EXPECT_EQ(a.connectionsUsed, b.connectionsUsed);
    EXPECT_EQ(a.steadyMegabitsPerSecond, b.steadyMegabitsPerSecond);
    EXPECT_EQ(a.nameLookupSeconds, b.nameLookupSeconds);
    EXPECT_EQ(a.connectSeconds, b.connectSeconds);
    EXPECT_EQ(a.tlsSeconds, b.tlsSeconds);
    EXPECT_EQ(a.latencyIdleSeconds, b.latencyIdleSeconds);
    EXPECT_EQ(a.latencyIdleSpreadSeconds, b.latencyIdleSpreadSeconds);
    EXPECT_EQ(a.latencyLoadedSeconds, b.latencyLoadedSeconds);
    EXPECT_EQ(a.latencyLoaded90Seconds, b.latencyLoaded90Seconds);
    EXPECT_EQ(a.latencyKernelSeconds, b.latencyKernelSeconds);
    EXPECT_EQ(a.responsivenessRpm, b.responsivenessRpm);
    EXPECT_EQ(a.latencyGrade, b.latencyGrade);
    EXPECT_EQ(a.finalUrl, b.finalUrl);
}

TEST(HistoryRows, GiveBackEveryRowAsItWasAdded) {
    std::vector<HistoryRow> rows;
    HistoryRow full =
        Row("2026-12-08T17:05:09.123Z", "http://a.test/x.bin", 0, 100000000, 8.5, 94.117647);
    full.id = 42;
    full.firstByteSeconds = 0.023;
    full.transferSeconds = 8.477;
    full.serverAddress = "192.0.2.7:80";
    full.program = "Corvanite";
    full.connectionsRequested = 4;
    full.connectionsUsed = 3;
    full.steadyMegabitsPerSecond = 97.25;
    full.nameLookupSeconds = 0.000125;
    full.connectSeconds = 0.004;
    full.tlsSeconds = 0.011;
    full.latencyIdleSeconds = 0.0123;
    full.latencyIdleSpreadSeconds = 0.0021;
    full.latencyLoadedSeconds = 0.18;
    full.latencyLoaded90Seconds = 0.25;
    full.latencyKernelSeconds = 0.16;
    full.responsivenessRpm = 333.3;
    full.latencyGrade = "C";
    full.finalUrl = "http://mirror.a.test/x.bin";
    rows.push_back(full);
    // Imported from the report: whole seconds, no program, no server.
    HistoryRow imported =
        Row("2026-01-02T03:04:05.000Z", "ftp://user:****@b.test/y.pdf", 0, 5000000, 3.0, 13.333333);
    imported.wholeSeconds = true;
    rows.push_back(imported);
    // A failure with nothing measured, and a start the report could not give.
    rows.push_back(Row("", "http://a.test/x.bin", 100, 0, std::nullopt, std::nullopt));
    rows.push_back(Row("not a time", "http://c.test/z.exe", 2, 1024, 0.5, std::nullopt));
    HistoryRow cli = full;
    cli.id = 43;
    cli.program = "corvanite-cli";
    cli.serverAddress = "[2001:db8::1]:8080";
    rows.push_back(cli);

    HistoryRows kept;
    for (const HistoryRow& row : rows) {
        kept.add(row);
    }
    ASSERT_EQ(kept.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectSame(kept.row(i), rows[i]);
        EXPECT_EQ(kept.urls()[kept.urlIndex(i)], rows[i].url);
        EXPECT_EQ(kept.outcome(i), rows[i].outcome);
        EXPECT_EQ(kept.megabitsPerSecond(i), rows[i].megabitsPerSecond);
        EXPECT_EQ(kept.wholeSeconds(i), rows[i].wholeSeconds);
    }
    EXPECT_FALSE(kept.startMilliseconds(2));
    EXPECT_FALSE(kept.startMilliseconds(3));
}

TEST(HistoryRows, ListEachUrlOnceInTheOrderOfItsFirstRow) {
    HistoryRows kept;
    for (const char* url : {"http://b.test/1", "http://a.test/1", "http://b.test/1",
                            "http://c.test/1", "http://a.test/1"}) {
        kept.add(Row("2026-12-08T17:05:09.123Z", url, 0, 1, 1.0, 1.0));
    }
    EXPECT_EQ(kept.urls(),
              (std::vector<std::string>{"http://b.test/1", "http://a.test/1", "http://c.test/1"}));
}

TEST(StartTime, ReadsTheHistorysFormOnly) {
    const auto expected = [](const char* iso) {
        return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs)
            .toMSecsSinceEpoch();
    };
    EXPECT_EQ(UtcMilliseconds("1970-01-01T00:00:00.000Z"), 0);
    for (const char* text : {"2026-12-08T17:05:09.123Z", "2000-02-29T23:59:59.999Z",
                             "1999-12-31T00:00:00.000Z", "2038-01-19T03:14:08.001Z"}) {
        EXPECT_EQ(UtcMilliseconds(text), expected(text)) << text;
    }
    for (const char* text :
         {"", "2026-12-08 17:05:09", "2026-12-08T17:05:09.123", "2026-12-08T17:05:09.123+01:00",
          "2026-12-08T17:05:09Z", "2026-13-01T00:00:00.000Z", "2026-02-30T00:00:00.000Z",
          "2026-12-08T24:00:00.000Z", "2026-12-08T17:60:00.000Z", "2026-12-08T17:05:09.12xZ",
          "2026-12-08X17:05:09.123Z"}) {
        EXPECT_FALSE(UtcMilliseconds(text)) << text;
    }
}

TEST(StartTime, ShowsInLocalTime) {
    const std::int64_t at = *UtcMilliseconds("2026-12-08T17:05:09.923Z");
    {
        const testsupport::ScopedTimeZone zone("UTC0");
        EXPECT_EQ(LocalStartText(at).toStdString(), "2026-12-08 17:05:09");
    }
    {
        // Seven hours east of Greenwich: past midnight.
        const testsupport::ScopedTimeZone zone("XYZ-7");
        EXPECT_EQ(LocalStartText(at).toStdString(), "2026-12-09 00:05:09");
    }
}

}  // namespace
