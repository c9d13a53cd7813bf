// An https URL redirected to plain http: the result, the JSON and the history name the URL
// the data came from, and standard error says that the test left TLS.
#include <string>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "tests/cli/cli_process.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

using clitest::CliExit;
using clitest::CliFolder;
using clitest::RunCli;
using namespace testsupport;

QJsonObject JsonOf(const std::string& text) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

TEST(FinalUrl, IsRecordedMaskedAndLeavingTlsIsTold) {
    TempDir served;
    writePatternFile(served.file("f.bin"), 3000);
    NginxServer nginx(served.path(), {.tls = true});
    const std::string port = std::to_string(nginx.tlsPort());

    const struct {
        const char* what;
        std::string url;
        std::string finalUrl;
        bool leftTls;
    } cases[] = {
        {"redirected to http", nginx.httpsUrl("/plain/f.bin"), nginx.url("/f.bin"), true},
        {"with a password", "https://joe:secret@127.0.0.1:" + port + "/f.bin",
         "https://joe:****@127.0.0.1:" + port + "/f.bin", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CliFolder folder;
        clitest::CliLaunch launch;
        launch.environment = {"SSL_CERT_FILE=" + nginx.certificateFile()};
        const CliExit exit = RunCli(folder.program(), {"--json", c.url}, launch);
        ASSERT_TRUE(exit.exited);
        ASSERT_EQ(exit.status, 0) << exit.err;
        EXPECT_EQ(JsonOf(exit.out)["final_url"].toString().toStdString(), c.finalUrl);
        EXPECT_EQ(exit.err.find("left TLS") != std::string::npos, c.leftTls) << exit.err;
        EXPECT_EQ(readFile(folder.file("f.bin")), patternBytes(3000));

        const CliExit history = RunCli(folder.program(), {"--history", "--json"});
        EXPECT_EQ(JsonOf(history.out)["final_url"].toString().toStdString(), c.finalUrl)
            << history.out;
    }
}

}  // namespace
