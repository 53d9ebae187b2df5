/*
 * Checks that UrlOpener passes a web address to the desktop opener as one untouched argument and
 * refuses malformed or disallowed ones before anything is launched. Apart from the last test,
 * which spawns a real process, the launcher is replaced by a function that records its arguments
 * or reports failure. LogCapture collects the messages, so refusals can be counted and searched.
 */
#include "engine/net/UrlOpener.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <vector>

using figura::engine::LogCapture;
using figura::engine::UrlOpener;

namespace {

struct Recorder {
    std::vector<std::vector<std::string>> calls;
    // The returned function captures this, so the Recorder has to outlive the opener; the tests
    // declare it first. Returning true makes Open report success.
    UrlOpener::Launcher Launcher() {
        return [this](const std::vector<std::string>& argv) {
            calls.push_back(argv);
            return true;
        };
    }
};

struct HostileCase {
    const char* name;
    // A std::string rather than a C string, because the Nul case holds a zero byte in the middle.
    std::string url;
};

class UrlOpenerHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(UrlOpenerHostile, IsRefusedWithOneLogLineAndNothingStarts) {
    Recorder rec;
    UrlOpener opener(rec.Launcher());
    LogCapture log;
    EXPECT_FALSE(opener.Open(GetParam().url));
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(log.Count("refused to open a web address"), 1u);
    // The log holds this one line and nothing else, which makes Lines()[0] below valid.
    ASSERT_EQ(log.Lines().size(), 1u);
    // the refused text itself never reaches the log
    if (GetParam().url.size() > 8) {
        // Short addresses are skipped because find locates an empty string in any line, so the
        // Empty case could never pass here.
        EXPECT_EQ(log.Lines()[0].find(GetParam().url), std::string::npos);
    }
}

// Each name becomes part of a test name, so it must be unique and use only letters, digits and
// underscores. The Nul case passes its length, 14, since the constructor would otherwise stop at
// the zero byte: 12 characters, the zero and the x. BadPort is above the highest port, 65535, and
// TooLong comes to 20 + 2100 = 2120 characters.
INSTANTIATE_TEST_SUITE_P(
    Table, UrlOpenerHostile,
    ::testing::Values(
        HostileCase{"Empty", ""}, HostileCase{"Space", "https://example.com/a b"},
        HostileCase{"LeadingSpace", " https://example.com/"}, HostileCase{"DoubleQuote", "https://example.com/\"x"},
        HostileCase{"SingleQuote", "https://example.com/'; rm -rf ~ '"},
        HostileCase{"Semicolon", "https://example.com/;touch /tmp/pwned"},
        HostileCase{"CommandSubstitution", "https://example.com/$(touch /tmp/pwned)"},
        HostileCase{"Backticks", "https://example.com/`id`"},
        HostileCase{"Newline", "https://example.com/\nfake log line"}, HostileCase{"Tab", "https://example.com/\tx"},
        HostileCase{"Nul", std::string("https://a.b/\0x", 14)}, HostileCase{"FileScheme", "file:///etc/passwd"},
        HostileCase{"FileSchemeWithHost", "file://localhost/etc/passwd"},
        HostileCase{"Javascript", "javascript:alert(1)"},
        HostileCase{"JavascriptSlashes", "javascript://example.com/%0Aalert"}, HostileCase{"OptionLike", "--help"},
        HostileCase{"NoScheme", "example.com/page"}, HostileCase{"NoHost", "https:///path"},
        HostileCase{"UserInfo", "https://evil@example.com/"}, HostileCase{"BadPort", "https://example.com:99999/"},
        HostileCase{"BadEscape", "https://example.com/%zz"}, HostileCase{"NonAscii", "https://ex\xc3\xa4mple.com/"},
        HostileCase{"TooLong", "https://example.com/" + std::string(2100, 'a')}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST(UrlOpener, GoodAddressIsOneArgumentOfTheOpener) {
    Recorder rec;
    UrlOpener opener(rec.Launcher());
    const std::string url = "https://example.com/store/apps/details?id=com.example.game&hl=en#top";
    EXPECT_TRUE(opener.Open(url));
    ASSERT_EQ(rec.calls.size(), 1u);
    // The & and # reach the opener inside a single argument, with no quoting added.
    EXPECT_EQ(rec.calls[0], (std::vector<std::string>{"xdg-open", url}));
}

TEST(UrlOpener, SchemeAllowlistIsASetting) {
    Recorder rec;
    UrlOpener opener(rec.Launcher());
    // Replaces the list, so http is now refused; the scheme is compared without regard to case, as
    // the next address shows.
    opener.SetAllowedSchemes({"https"});
    EXPECT_FALSE(opener.Open("http://example.com/"));
    EXPECT_TRUE(opener.Open("HTTPS://Example.COM:8443/x"));
    EXPECT_EQ(rec.calls.size(), 1u);
}

// the settings could add file (or any handler) to the list the desktop opener is given
TEST(UrlOpener, OnlyWebSchemesCanBeAllowed) {
    Recorder rec;
    UrlOpener opener(rec.Launcher());
    LogCapture log;
    opener.SetAllowedSchemes({"file", "https", "javascript"});
    // Two entries are dropped but the count for the call is one, and the remaining https still
    // takes effect.
    EXPECT_EQ(log.Count("refused"), 1u);
    EXPECT_EQ(opener.AllowedSchemes(), std::vector<std::string>{"https"});
    EXPECT_FALSE(opener.Open("file://localhost/etc/passwd"));
    EXPECT_TRUE(opener.Open("https://example.com/"));
    EXPECT_EQ(rec.calls.size(), 1u);
}

TEST(UrlOpener, ParseSplitsHostPortAndRest) {
    const auto p = UrlOpener::Parse("https://[::1]:8080/a?b=c");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->scheme, "https");
    // The brackets of an IPv6 host stay in the host, and the colons inside them don't start the
    // port.
    EXPECT_EQ(p->host, "[::1]");
    EXPECT_EQ(p->port, "8080");
    EXPECT_EQ(p->rest, "/a?b=c");
}

TEST(UrlOpener, PercentEncodeLeavesOnlyUnreserved) {
    EXPECT_EQ(UrlOpener::PercentEncode("com.example.game"), "com.example.game");
    // Reserved characters and control characters become a percent sign and two uppercase hex
    // digits, so a space is %20 and a newline %0A.
    EXPECT_EQ(UrlOpener::PercentEncode("a b&c=d/\n"), "a%20b%26c%3Dd%2F%0A");
}

TEST(UrlOpener, LauncherFailureIsReported) {
    UrlOpener opener([](const std::vector<std::string>&) { return false; });
    LogCapture log;
    // The address itself is fine; Open passes on the launcher's false and logs it.
    EXPECT_FALSE(opener.Open("https://example.com/"));
    EXPECT_EQ(log.Count("could not start the web page opener"), 1u);
}

TEST(UrlOpener, RealSpawnPassesTheAddressUnchangedToTheProgram) {
    // /bin/echo-like check without a shell: `test` exits 0 only when its two arguments are equal.
    pid_t pid = 0;
    const std::string url = "https://example.com/a?b=1&c=2";
    ASSERT_TRUE(UrlOpener::Spawn({"test", url, "=", url}, &pid));
    int status = 0;
    // Collects the child so that it doesn't linger as a zombie, and fills status, whose exit code
    // is meaningful only after a normal exit.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // A program that can't be found is reported by Spawn itself, and the pid pointer may be null.
    EXPECT_FALSE(UrlOpener::Spawn({"figura-no-such-program-xyz"}, nullptr));
}

} // namespace
