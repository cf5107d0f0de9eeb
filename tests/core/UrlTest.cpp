#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "data/Url.h"

namespace velumo {
namespace {

std::optional<std::string> reassembled(std::string_view text) {
    const auto parts = Url::parse(text);
    if (!parts) {
        return std::nullopt;
    }
    return Url::assemble(*parts);
}

TEST(Url, SplitsIntoRfc3986PartsKeepingCase) {
    const auto parts = Url::parse("HTTPS://User:pw@Example.COM:8443/A/b?x=1&y#Frag");
    ASSERT_TRUE(parts);
    EXPECT_EQ(*parts, (UrlParts{.scheme = "HTTPS",
                                .userInfo = "User:pw",
                                .host = "Example.COM",
                                .port = "8443",
                                .path = "/A/b",
                                .query = "x=1&y",
                                .fragment = "Frag"}));

    const auto bare = Url::parse("http://example.com");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->path, "");
    EXPECT_EQ(bare->query, std::nullopt);
    EXPECT_EQ(bare->userInfo, std::nullopt);

    const auto emptyParts = Url::parse("http://@example.com:/?#");
    ASSERT_TRUE(emptyParts);
    EXPECT_EQ(emptyParts->userInfo, "");
    EXPECT_EQ(emptyParts->port, "");
    EXPECT_EQ(emptyParts->query, "");
    EXPECT_EQ(emptyParts->fragment, "");
    EXPECT_EQ(Url::assemble(*emptyParts), "http://@example.com:/?#");

    const auto noHost = Url::parse("https:path/x");
    ASSERT_TRUE(noHost);
    EXPECT_EQ(noHost->host, std::nullopt);
    EXPECT_EQ(noHost->path, "path/x");
}

TEST(Url, IpLiteralHostsKeepTheirBrackets) {
    const auto parts = Url::parse("http://[2001:db8::1]:8080/x");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->host, "[2001:db8::1]");
    EXPECT_EQ(parts->port, "8080");
    EXPECT_EQ(Url::assemble(*parts), "http://[2001:db8::1]:8080/x");
    EXPECT_EQ(reassembled("http://[v7.future]/"), "http://[v7.future]/");
    EXPECT_EQ(Url::parse("http://[::1/"), std::nullopt);
    EXPECT_EQ(Url::parse("http://[::g]/"), std::nullopt);
}

struct EncodingCase {
    std::string_view typed;
    std::string_view expected;
};

class UrlEncoding : public testing::TestWithParam<EncodingCase> {};

// What a URL cannot hold is escaped, so the address opens what the user typed.
TEST_P(UrlEncoding, ReadsTypedTextAsPlainRfc3986) {
    const auto [typed, expected] = GetParam();
    const auto url = reassembled(typed);
    ASSERT_TRUE(url) << typed;
    EXPECT_EQ(*url, expected);
    // The result is already plain RFC 3986: reading it again changes nothing.
    EXPECT_EQ(reassembled(*url), *url);
    // The one-pass reading of web addresses gives the same text.
    const auto address = Url::webAddress(typed);
    if (Url::isWebScheme(Url::parse(typed)->scheme)) {
        ASSERT_TRUE(address);
        EXPECT_EQ(address->text, expected);
    } else {
        EXPECT_EQ(address, std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlEncoding,
    testing::Values(
        EncodingCase{"https://zh.wikipedia.org/wiki/北京",
                     "https://zh.wikipedia.org/wiki/%E5%8C%97%E4%BA%AC"},
        EncodingCase{"http://example.com/a b?q=c d#e f", "http://example.com/a%20b?q=c%20d#e%20f"},
        EncodingCase{"http://example.com/?q=中文&x=1",
                     "http://example.com/?q=%E4%B8%AD%E6%96%87&x=1"},
        // Valid escapes stay as they are; a lone or broken "%" is escaped.
        EncodingCase{"http://example.com/a%20b%e5%8c%97", "http://example.com/a%20b%e5%8c%97"},
        EncodingCase{"http://example.com/100%", "http://example.com/100%25"},
        EncodingCase{"http://example.com/%zz%4", "http://example.com/%25zz%254"},
        // "?" belongs to query and fragment, a second "#" does not.
        EncodingCase{"http://example.com/p?a?b/c#x?y#z", "http://example.com/p?a?b/c#x?y%23z"},
        EncodingCase{"http://example.com/[x]{y}|\\^`\"<>",
                     "http://example.com/%5Bx%5D%7By%7D%7C%5C%5E%60%22%3C%3E"},
        // Internationalised host names become ASCII; the ideographic full stop
        // separates labels as a dot does.
        EncodingCase{"http://例子.测试/路径", "http://xn--fsqu00a.xn--0zwm56d/%E8%B7%AF%E5%BE%84"},
        EncodingCase{"https://北京。中国", "https://xn--1lq90i.xn--fiqs8s"},
        // The last "@" ends the user information; an earlier one is escaped.
        EncodingCase{"http://a@b:密@example.com/", "http://a%40b:%E5%AF%86@example.com/"},
        EncodingCase{"HTTP://EXAMPLE.COM:80/Path", "HTTP://EXAMPLE.COM:80/Path"},
        EncodingCase{"mailto:someone@example.com", "mailto:someone@example.com"},
        EncodingCase{"http:/", "http:/"}, EncodingCase{"x:/a/", "x:/a/"},
        EncodingCase{"https://", "https://"}, EncodingCase{"http://h//a", "http://h//a"}));

TEST(Url, WebAddressTellsWhetherThereIsAHost) {
    EXPECT_TRUE(Url::webAddress("https://example.com")->hasHost);
    EXPECT_FALSE(Url::webAddress("https://")->hasHost);
    EXPECT_FALSE(Url::webAddress("https:/path")->hasHost);
    EXPECT_EQ(Url::webAddress("ftp://example.com"), std::nullopt);
    EXPECT_EQ(Url::webAddress("https://example.com:70000"), std::nullopt);
}

class UrlRefusal : public testing::TestWithParam<std::string_view> {};

TEST_P(UrlRefusal, IsNotAnAbsoluteUrl) {
    EXPECT_EQ(Url::parse(GetParam()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Cases, UrlRefusal,
                         testing::Values("example.com/path", "/relative", "", ":", "1http://x.com",
                                         "http://exa mple.com/", "http://example.com:65536/",
                                         "http://example.com:99999999999999999999999/",
                                         "http://example.com:8a/", "http://ex<ample.com/",
                                         "http://\xFF\xFE.com/", "http://例子.com:x/",
                                         std::string_view("http://北京\0.evil.com/", 24)));

TEST(Url, AcceptsTheLargestPort) {
    EXPECT_EQ(reassembled("http://example.com:65535/"), "http://example.com:65535/");
    EXPECT_EQ(reassembled("http://example.com:000080/"), "http://example.com:000080/");
}

TEST(Url, AssembleRefusesPartsThatDoNotReadBackAsThemselves) {
    UrlParts base;
    base.scheme = "https";
    base.host = "example.com";
    base.path = "/x";
    EXPECT_EQ(Url::assemble(base), "https://example.com/x");

    auto questionInPath = base;
    questionInPath.path = "/a?b";
    EXPECT_EQ(Url::assemble(questionInPath), std::nullopt);

    auto relativePath = base;
    relativePath.path = "x";
    EXPECT_EQ(Url::assemble(relativePath), std::nullopt);

    auto userWithoutHost = base;
    userWithoutHost.host.reset();
    userWithoutHost.userInfo = "me";
    EXPECT_EQ(Url::assemble(userWithoutHost), std::nullopt);

    auto spaceInHost = base;
    spaceInHost.host = "exa mple.com";
    EXPECT_EQ(Url::assemble(spaceInHost), std::nullopt);

    auto noScheme = base;
    noScheme.scheme = "";
    EXPECT_EQ(Url::assemble(noScheme), std::nullopt);

    auto hashInFragment = base;
    hashInFragment.fragment = "a#b";
    EXPECT_EQ(Url::assemble(hashInFragment), std::nullopt);
}

TEST(Url, HostAndHostOrText) {
    EXPECT_EQ(Url::host("https://User@Example.com:8080/x"), "Example.com");
    EXPECT_EQ(Url::host("http://例子.测试/"), "xn--fsqu00a.xn--0zwm56d");
    EXPECT_EQ(Url::host("mailto:a@example.com"), std::nullopt);
    EXPECT_EQ(Url::host("http:///path"), std::nullopt);
    EXPECT_EQ(Url::hostOrText("https://example.com/a"), "example.com");
    EXPECT_EQ(Url::hostOrText("about:blank"), "about:blank");
}

TEST(Url, QueryValuesEscapeEverythingThatCouldEndOrSplitThem) {
    EXPECT_EQ(Url::encodeQueryValue("a b&c=d#e+f/?%中"), "a%20b%26c%3Dd%23e%2Bf%2F%3F%25%E4%B8%AD");
    EXPECT_EQ(Url::encodeQueryValue("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(Url::encodeQueryValue(std::string_view("\0\xFF", 2)), "%00%FF");
}

TEST(Url, IsWebSchemeInAnyCase) {
    EXPECT_TRUE(Url::isWebScheme("http"));
    EXPECT_TRUE(Url::isWebScheme("HtTpS"));
    EXPECT_FALSE(Url::isWebScheme("ftp"));
    EXPECT_FALSE(Url::isWebScheme("https2"));
    EXPECT_FALSE(Url::isWebScheme(""));
}

TEST(Url, HugeInputsFinish) {
    const std::string longPath = "http://example.com/" + std::string(1 << 20, 'a') + " 北";
    const auto url = reassembled(longPath);
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->ends_with("%20%E5%8C%97"));

    std::string manySegments = "http://example.com";
    for (int i = 0; i < 100000; ++i) {
        manySegments += "/%";
    }
    EXPECT_TRUE(reassembled(manySegments));

    std::string longHost = "http://";
    for (int i = 0; i < 100000; ++i) {
        longHost += "例";
    }
    EXPECT_EQ(Url::parse(longHost + ".com/"), std::nullopt);
}

}  // namespace
}  // namespace velumo
