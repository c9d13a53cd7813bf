#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/internet/wininet.h"
#include "platform/last_error.h"

namespace {

// Every component asked for, each in its own buffer.
struct Cracked {
    char scheme[64]{}, host[256]{}, user[64]{}, password[64]{}, path[256]{}, extra[256]{};
    URL_COMPONENTSA parts{};

    explicit Cracked(bool withExtra = true) {
        parts.dwStructSize = sizeof(parts);
        parts.lpszScheme = scheme;
        parts.dwSchemeLength = sizeof(scheme);
        parts.lpszHostName = host;
        parts.dwHostNameLength = sizeof(host);
        parts.lpszUserName = user;
        parts.dwUserNameLength = sizeof(user);
        parts.lpszPassword = password;
        parts.dwPasswordLength = sizeof(password);
        parts.lpszUrlPath = path;
        parts.dwUrlPathLength = sizeof(path);
        if (withExtra) {
            parts.lpszExtraInfo = extra;
            parts.dwExtraInfoLength = sizeof(extra);
        }
    }
    bool Crack(const char* url, DWORD flags = 0) {
        return InternetCrackUrlA(url, 0, flags, &parts) != FALSE;
    }
};

struct Row {
    const char* url;
    INTERNET_SCHEME scheme;
    const char* schemeText;
    const char* host;
    INTERNET_PORT port;
    const char* user;
    const char* password;
    const char* path;
    const char* extra;
};

const Row rows[] = {
    {"ftp://ftp.example.com/pub/file.zip", INTERNET_SCHEME_FTP, "ftp", "ftp.example.com", 21, "",
     "", "/pub/file.zip", ""},
    {"gopher://g.example.com/1", INTERNET_SCHEME_GOPHER, "gopher", "g.example.com", 70, "", "",
     "/1", ""},
    {"http://www.example.com/a/b.html?x=1#top", INTERNET_SCHEME_HTTP, "http", "www.example.com", 80,
     "", "", "/a/b.html", "?x=1#top"},
    {"https://secure.example.com:8443/", INTERNET_SCHEME_HTTPS, "https", "secure.example.com", 8443,
     "", "", "/", ""},
    {"file:///tmp/data.bin", INTERNET_SCHEME_FILE, "file", "", 0, "", "", "/tmp/data.bin", ""},
    {"news:comp.lang.c", INTERNET_SCHEME_NEWS, "news", "", 0, "", "", "comp.lang.c", ""},
    {"news://news.example.com/comp.lang.c", INTERNET_SCHEME_NEWS, "news", "news.example.com", 0, "",
     "", "/comp.lang.c", ""},
    {"mailto:someone@example.com", INTERNET_SCHEME_MAILTO, "mailto", "", 0, "", "",
     "someone@example.com", ""},
    {"mailto:someone@example.com?subject=Hi there", INTERNET_SCHEME_MAILTO, "mailto", "", 0, "", "",
     "someone@example.com", "?subject=Hi there"},
    {"javascript:alert(1)", INTERNET_SCHEME_JAVASCRIPT, "javascript", "", 0, "", "", "alert(1)",
     ""},
    {"foo://host.example/path", INTERNET_SCHEME_UNKNOWN, "foo", "host.example", 0, "", "", "/path",
     ""},
    {"HTTP://Host.Example:8080", INTERNET_SCHEME_HTTP, "HTTP", "Host.Example", 8080, "", "", "",
     ""},
    {"http://user:secret@host/x", INTERNET_SCHEME_HTTP, "http", "host", 80, "user", "secret", "/x",
     ""},
    {"ftp://anonymous@host:2121/x", INTERNET_SCHEME_FTP, "ftp", "host", 2121, "anonymous", "", "/x",
     ""},
    {"http://[::1]:8080/x", INTERNET_SCHEME_HTTP, "http", "[::1]", 8080, "", "", "/x", ""},
    {"http://host:0/x", INTERNET_SCHEME_HTTP, "http", "host", 0, "", "", "/x", ""},
    {"http://host/a/../b%20c", INTERNET_SCHEME_HTTP, "http", "host", 80, "", "", "/a/../b%20c", ""},
    {"http://host?q", INTERNET_SCHEME_HTTP, "http", "host", 80, "", "", "", "?q"},
};

TEST(UrlCrack, ComponentsTable) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        Cracked c;
        ASSERT_TRUE(c.Crack(row.url)) << GetLastError();
        EXPECT_EQ(c.parts.nScheme, row.scheme);
        EXPECT_STREQ(c.scheme, row.schemeText);
        EXPECT_STREQ(c.host, row.host);
        EXPECT_EQ(c.parts.nPort, row.port);
        EXPECT_STREQ(c.user, row.user);
        EXPECT_STREQ(c.password, row.password);
        EXPECT_STREQ(c.path, row.path);
        EXPECT_STREQ(c.extra, row.extra);
        EXPECT_EQ(c.parts.dwHostNameLength, std::strlen(row.host));
        EXPECT_EQ(c.parts.dwUrlPathLength, std::strlen(row.path));
        EXPECT_EQ(c.parts.dwExtraInfoLength, std::strlen(row.extra));
    }
}

TEST(UrlCrack, RefusedTexts) {
    const struct {
        const char* url;
        DWORD error;
    } refused[] = {
        {"", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {"www.example.com/x", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {"://host/x", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {"http:", ERROR_INTERNET_INVALID_URL},
        {"http://", ERROR_INTERNET_INVALID_URL},
        {"http:///x", ERROR_INTERNET_INVALID_URL},
        {"http:host/x", ERROR_INTERNET_INVALID_URL},
        {"ftp://", ERROR_INTERNET_INVALID_URL},
        {"http://host:99999/x", ERROR_INTERNET_INVALID_URL},
        {"http://a b/x", ERROR_INTERNET_INVALID_URL},
        {"http://host/\x01x", ERROR_INTERNET_INVALID_URL},
        {"file:relative", ERROR_INTERNET_INVALID_URL},
    };
    for (const auto& row : refused) {
        Cracked c;
        SetLastError(0);
        EXPECT_FALSE(c.Crack(row.url)) << row.url;
        EXPECT_EQ(GetLastError(), row.error) << row.url;
    }
}

TEST(UrlCrack, QueryStaysOnThePathWhenNotAskedForApart) {
    Cracked c(false);
    ASSERT_TRUE(c.Crack("http://host/a?b=1#c"));
    EXPECT_STREQ(c.path, "/a?b=1#c");
}

TEST(UrlCrack, DecodingOnRequest) {
    Cracked c;
    ASSERT_TRUE(c.Crack("http://host/a%20b?c%3Dd", ICU_DECODE));
    EXPECT_STREQ(c.path, "/a b");
    EXPECT_STREQ(c.extra, "?c=d");
    Cracked e;
    ASSERT_TRUE(e.Crack("http://host/a%20b", ICU_ESCAPE));
    EXPECT_STREQ(e.path, "/a b");
}

TEST(UrlCrack, ComponentThatDoesNotFitFailsWithTheRequiredLength) {
    char host[4];
    char path[64];
    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof(host);
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = sizeof(path);
    std::memset(path, 'z', sizeof(path));
    SetLastError(0);
    EXPECT_FALSE(InternetCrackUrlA("http://host/p", 0, 0, &parts));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(parts.dwHostNameLength, 5u);
    EXPECT_EQ(path[0], 'z') << "nothing is written when a component does not fit";

    char exact[5];
    parts.lpszHostName = exact;
    parts.dwHostNameLength = sizeof(exact);
    parts.dwUrlPathLength = sizeof(path);
    EXPECT_TRUE(InternetCrackUrlA("http://host/p", 0, 0, &parts));
    EXPECT_STREQ(exact, "host");
    EXPECT_STREQ(path, "/p");
}

TEST(UrlCrack, PointersIntoTheTextWhenNoBufferIsGiven) {
    const char* url = "http://user:pw@Host.Example:81/dir/f?x#y";
    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof(parts);
    parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUserNameLength = 1;
    parts.dwPasswordLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
    ASSERT_TRUE(InternetCrackUrlA(url, 0, 0, &parts));
    EXPECT_EQ(std::string(parts.lpszScheme, parts.dwSchemeLength), "http");
    EXPECT_EQ(std::string(parts.lpszUserName, parts.dwUserNameLength), "user");
    EXPECT_EQ(std::string(parts.lpszPassword, parts.dwPasswordLength), "pw");
    EXPECT_EQ(std::string(parts.lpszHostName, parts.dwHostNameLength), "Host.Example");
    EXPECT_EQ(std::string(parts.lpszUrlPath, parts.dwUrlPathLength), "/dir/f");
    EXPECT_EQ(std::string(parts.lpszExtraInfo, parts.dwExtraInfoLength), "?x#y");
    EXPECT_EQ(parts.lpszHostName, url + 15);
    EXPECT_EQ(parts.nPort, 81);
}

TEST(UrlCrack, LengthLimitsTheText) {
    Cracked c;
    ASSERT_TRUE(InternetCrackUrlA("http://host/abcdef", 13, 0, &c.parts));
    EXPECT_STREQ(c.path, "/a");
}

TEST(UrlCrack, BadArgumentsAreRefused) {
    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof(parts) - 1;
    EXPECT_FALSE(InternetCrackUrlA("http://h/", 0, 0, &parts));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    parts.dwStructSize = sizeof(parts);
    EXPECT_FALSE(InternetCrackUrlA(nullptr, 0, 0, &parts));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(InternetCrackUrlA("http://h/", 0, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(UrlCrack, LongAndHostileTextsNeitherCrashNorOverflow) {
    std::string longPath = "http://host/" + std::string(10000, 'a');
    std::string longHost = "http://" + std::string(10000, 'h') + "/x";
    std::string controls = "http://host/x?";
    for (int c = 1; c < 256; ++c) {
        controls += static_cast<char>(c);
    }
    for (const std::string& url : {longPath, longHost, controls}) {
        Cracked c;
        const bool split = c.Crack(url.c_str());
        if (!split) {
            EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER) << url.substr(0, 40);
        }
        EXPECT_LT(std::strlen(c.host), sizeof(c.host));
        EXPECT_LT(std::strlen(c.path), sizeof(c.path));
    }
}

}  // namespace
