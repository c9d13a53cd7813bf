#include "inet/url_password.h"

#include <gtest/gtest.h>

namespace {

TEST(MaskUrlPassword, HidesOnlyTheUserInformationsPassword) {
    const struct {
        const char* url;
        const char* shown;
    } table[] = {
        {"ftp://ann:s3cret@host/f.bin", "ftp://ann:****@host/f.bin"},
        {"http://ann:p@ss:w@host:8080/a.exe?x=1", "http://ann:****@host:8080/a.exe?x=1"},
        {"ftp://:secret@host/f.bin", "ftp://:****@host/f.bin"},
        {"  ftp://ann:s3cret@host/f.bin ", "  ftp://ann:****@host/f.bin "},
        {"ftp://ann@host/f.bin", "ftp://ann@host/f.bin"},
        {"ftp://ann:@host/f.bin", "ftp://ann:@host/f.bin"},
        {"http://host/a:b@c.exe", "http://host/a:b@c.exe"},
        {"http://host/file.exe?u=a:b@c", "http://host/file.exe?u=a:b@c"},
        {"http://[::1]:8080/f.bin", "http://[::1]:8080/f.bin"},
        {"mailto:ann:x@host", "mailto:ann:x@host"},
        {"", ""},
    };
    for (const auto& row : table) {
        EXPECT_EQ(MaskUrlPassword(row.url), row.shown) << row.url;
    }
}

}  // namespace
