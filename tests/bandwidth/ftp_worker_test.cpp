// FTP tests of URLs without a port: the download and the size probe speak to port 21, so each
// test runs in a private network namespace where the test's own server may listen there.
#include <string>

#include <gtest/gtest.h>

#include "bandwidth/request.h"
#include "platform/last_error.h"
#include "platform/message_box.h"
#include "services/app_services.h"
#include "tests/bandwidth/worker_harness.h"
#include "tests/common/message_box_answers.h"
#include "tests/support/ftp_server.h"
#include "tests/support/network_namespace.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

using namespace testsupport;

namespace {

const char* const kReport = "BandWidth_TestRpt.txt";

class FtpWorker : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!enterPrivateNetworkNamespace(&why)) {
            GTEST_SKIP() << "no private network namespace: " << why;
        }
        writePatternFile(served.file("probe.bin"), 70000);
    }

    TempDir served;
    TempDir program;
    MessageBoxAnswers boxes;
};

TEST_F(FtpWorker, ProbeOnPort21GivesTheSize) {
    FtpServer ftp(served.path(), {.port = 21});
    const std::string url = "ftp://127.0.0.1/probe.bin";

    const WorkerResult result = RunWorker(url, program.path());

    ExpectWellFormedRun(result, OutcomeFinished);
    std::uint64_t length = 0;
    ASSERT_TRUE(StartedWith(result, &length));
    EXPECT_EQ(length, 70000u);
    EXPECT_EQ(readFile(program.file("probe.bin")), patternBytes(70000));
    EXPECT_NE(readFile(program.file(kReport)).find("Bytes Received: 70000.\r\n"),
              std::string::npos);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(FtpWorker, ServerThatCannotTellTheSizeStillDownloads) {
    FtpServer ftp(served.path(), {.refuseSize = 500, .port = 21});

    const WorkerResult result = RunWorker("ftp://127.0.0.1/probe.bin", program.path());

    ExpectWellFormedRun(result, OutcomeFinished);
    std::uint64_t length = 0;
    ASSERT_TRUE(StartedWith(result, &length));
    EXPECT_EQ(length, 0xFFFFFFFFu);
    EXPECT_EQ(FileSize(program.file("probe.bin")), 70000u);
}

TEST_F(FtpWorker, UrlWithAPortIsProbedThereNotOnPort21) {
    // Port 21 serves a file of another size under the same name: the length does not come
    // from it.
    TempDir other;
    writePatternFile(other.file("probe.bin"), 1234);
    FtpServer onPort21(other.path(), {.port = 21});
    FtpServer download(served.path());

    const WorkerResult result = RunWorker(download.url("/probe.bin"), program.path());

    ExpectWellFormedRun(result, OutcomeFinished);
    std::uint64_t length = 0;
    ASSERT_TRUE(StartedWith(result, &length));
    EXPECT_EQ(length, 70000u);
    EXPECT_EQ(FileSize(program.file("probe.bin")), 70000u);
    EXPECT_EQ(onPort21.log().find("SIZE"), std::string::npos);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(FtpWorker, AccountInTheUrlLogsTheProbeInWhereAnonymousIsRefused) {
    // The password holds characters a URL carries escaped: the server must receive them decoded.
    FtpServer ftp(served.path(),
                  {.anonymous = false, .user = "joe", .password = "p@ss w:1", .port = 21});

    const WorkerResult result =
        RunWorker("ftp://joe:p%40ss%20w%3A1@127.0.0.1/probe.bin", program.path());

    ExpectWellFormedRun(result, OutcomeFinished);
    std::uint64_t length = 0;
    ASSERT_TRUE(StartedWith(result, &length));
    EXPECT_EQ(length, 70000u);
    EXPECT_EQ(readFile(program.file("probe.bin")), patternBytes(70000));
    EXPECT_EQ(boxes.count(), 0u) << ftp.log();
}

TEST_F(FtpWorker, RefusedLoginEndsTheTestWithoutAFile) {
    FtpServer ftp(served.path(), {.anonymous = false, .user = "joe", .password = "pw", .port = 21});

    // The download logs in before the probe: a wrong password ends the test there.
    for (const char* url : {"ftp://joe:wrong@127.0.0.1/probe.bin", "ftp://127.0.0.1/probe.bin"}) {
        SCOPED_TRACE(url);
        ExpectWellFormedRun(RunWorker(url, program.path()), OutcomeOpenUrlException);
    }
    EXPECT_FALSE(FileExists(program.file("probe.bin")));
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(FtpWorker, StopAfterTheProbeConnectsEndsAtPoll3) {
    FtpServer ftp(served.path(), {.port = 21});

    WorkerResult result;
    {
        StopAtPoll stop(3, 2);
        result = RunWorker("ftp://127.0.0.1/probe.bin", program.path());
    }

    ExpectWellFormedRun(result, OutcomeCancelled);
    EXPECT_FALSE(FileExists(program.file("probe.bin")));
    EXPECT_FALSE(FileExists(program.file(kReport)));
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(FtpWorker, PollsComeInTheirOrder) {
    FtpServer ftp(served.path(), {.port = 21});
    PollRecorder polls;
    ExpectWellFormedRun(RunWorker("ftp://127.0.0.1/probe.bin", program.path()), OutcomeFinished);
    EXPECT_EQ(polls.visited(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
