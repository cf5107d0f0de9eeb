#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "data/AddressResolver.h"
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

TEST(Url, SplitsIntoRfc3986PartsKeepingCaseAndBrackets) {
    EXPECT_EQ(Url::parse("HTTPS://User:pw@Example.COM:8443/A/b?x=1&y#Frag"),
              (UrlParts{"HTTPS", "User:pw", "Example.COM", "8443", "/A/b", "x=1&y", "Frag"}));
    // Empty parts are there, and told apart from absent ones.
    EXPECT_EQ(Url::parse("http://@example.com:/?#"),
              (UrlParts{"http", "", "example.com", "", "/", "", ""}));
    EXPECT_EQ(Url::parse("mailto:a@b.c"),
              (UrlParts{"mailto", std::nullopt, std::nullopt, std::nullopt, "a@b.c", std::nullopt,
                        std::nullopt}));
    EXPECT_EQ(Url::parse("http://[2001:db8::1]:8080/x")->host, "[2001:db8::1]");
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
    if (Url::isWebScheme(Url::parse(typed)->scheme)) {
        EXPECT_EQ(Url::webAddress(typed)->text, expected);
    } else {
        EXPECT_EQ(Url::webAddress(typed), std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlEncoding,
    testing::Values(
        EncodingCase{"https://zh.wikipedia.org/wiki/北京",
                     "https://zh.wikipedia.org/wiki/%E5%8C%97%E4%BA%AC"},
        EncodingCase{"http://example.com/a b?q=中 d#e f",
                     "http://example.com/a%20b?q=%E4%B8%AD%20d#e%20f"},
        // Valid escapes stay as they are; a lone or broken "%" is escaped.
        EncodingCase{"http://example.com/%e5%8C%97/100%/%zz",
                     "http://example.com/%e5%8C%97/100%25/%25zz"},
        // "?" belongs to query and fragment, a second "#" does not.
        EncodingCase{"http://example.com/p?a?b/c#x?y#z", "http://example.com/p?a?b/c#x?y%23z"},
        EncodingCase{"http://example.com/[x]{|}\\^`\"<>",
                     "http://example.com/%5Bx%5D%7B%7C%7D%5C%5E%60%22%3C%3E"},
        // Internationalised host names become ASCII; the ideographic full stop
        // separates labels as a dot does.
        EncodingCase{"http://例子.测试/路径", "http://xn--fsqu00a.xn--0zwm56d/%E8%B7%AF%E5%BE%84"},
        EncodingCase{"https://北京。中国", "https://xn--1lq90i.xn--fiqs8s"},
        // The last "@" ends the user information; an earlier one is escaped.
        EncodingCase{"http://a@b:密@example.com/", "http://a%40b:%E5%AF%86@example.com/"},
        EncodingCase{"HTTP://EXAMPLE.COM:65535/Path", "HTTP://EXAMPLE.COM:65535/Path"},
        EncodingCase{"http://[v7.future]/", "http://[v7.future]/"},
        EncodingCase{"mailto:someone@example.com", "mailto:someone@example.com"},
        EncodingCase{"http:/", "http:/"}, EncodingCase{"https://", "https://"},
        EncodingCase{"http://h//a/", "http://h//a/"}));

class UrlRefusal : public testing::TestWithParam<std::string_view> {};

TEST_P(UrlRefusal, IsNotAnAbsoluteUrl) {
    EXPECT_EQ(Url::parse(GetParam()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Cases, UrlRefusal,
                         testing::Values("example.com/path", "/relative", "", "1http://x.com",
                                         "http://exa mple.com/", "http://[::1/", "http://[::g]/",
                                         "http://example.com:65536/",
                                         "http://example.com:99999999999999999999999/",
                                         "http://example.com:8a/", "http://\xFF\xFE.com/",
                                         std::string_view("http://北京\0.evil.com/", 24)));

TEST(Url, AssembleRefusesPartsThatDoNotReadBackAsThemselves) {
    const UrlParts base{"https", std::nullopt, "example.com", std::nullopt,
                        "/x",    std::nullopt, std::nullopt};
    EXPECT_EQ(Url::assemble(base), "https://example.com/x");
    const std::vector<void (*)(UrlParts&)> changes{
        [](UrlParts& p) { p.path = "/a?b"; },
        [](UrlParts& p) { p.path = "x"; },
        [](UrlParts& p) { p.host = "exa mple.com"; },
        [](UrlParts& p) { p.fragment = "a#b"; },
        [](UrlParts& p) {
            p = {"https", "me", std::nullopt, std::nullopt, "/x", std::nullopt, std::nullopt};
        },
    };
    for (const auto change : changes) {
        auto parts = base;
        change(parts);
        EXPECT_EQ(Url::assemble(parts), std::nullopt);
    }
}

TEST(Url, HostsIconsWebAddressesAndQueryValues) {
    EXPECT_EQ(Url::host("https://User@Example.com:8080/x"), "Example.com");
    EXPECT_EQ(Url::host("http:///path"), std::nullopt);
    EXPECT_EQ(Url::hostOrText("about:blank"), "about:blank");
    EXPECT_EQ(Url::faviconURL("https://User@Example.COM:8443/a/b?x=1#top"),
              "https://User@Example.COM:8443/favicon.ico");
    EXPECT_EQ(Url::faviconURL("no address"), std::nullopt);
    EXPECT_FALSE(Url::webAddress("https://")->hasHost);
    EXPECT_TRUE(Url::webAddress("HTTPS://example.com")->hasHost);
    EXPECT_EQ(Url::webAddress("ftp://example.com"), std::nullopt);
    EXPECT_EQ(Url::encodeQueryValue("a b&c=d#e+f/?%中-._~"),
              "a%20b%26c%3Dd%23e%2Bf%2F%3F%25%E4%B8%AD-._~");
}

class WebAddressReading : public testing::TestWithParam<std::string_view> {};

// Plain addresses skip uriparser; whatever the route, the reading must be the
// one uriparser gives, and the icon address the one its parts give.
TEST_P(WebAddressReading, AgreesWithTheFullParser) {
    const auto text = GetParam();
    const auto parts = Url::parse(text);
    const auto address = Url::webAddress(text);
    if (!parts || !Url::isWebScheme(parts->scheme)) {
        EXPECT_EQ(address, std::nullopt) << text;
        return;
    }
    ASSERT_TRUE(address) << text;
    EXPECT_EQ(address->text, Url::assemble(*parts)) << text;
    EXPECT_EQ(address->hasHost, parts->host && !parts->host->empty()) << text;
    const auto icon = Url::faviconURL(*address);
    EXPECT_EQ(icon, Url::faviconURL(text)) << text;
    EXPECT_TRUE(Url::isFaviconURL(icon, *address)) << text;
    EXPECT_FALSE(Url::isFaviconURL(icon + "x", *address)) << text;
    EXPECT_EQ(Url::webAddressFrom(std::string(text)), address) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebAddressReading,
    testing::Values("https://www.example.com/zh-cn/index.html?from=velumo", "HTTP://A.B",
                    "https://a.com?q", "https://a.com#f", "http://a-b..c./", "http://1.2.3.4:0/",
                    "http://999.1.1.1/", "http://h:65535", "http://h:65536/", "http://h:00080/",
                    "http://h:/", "http://h:8a/", "https://a.com/p?x=/?y#z?/",
                    "https://a.com/p#a#b", "https://a.com/%41%zz", "https://a.com/%4",
                    "https://a.com/%", "https://a.com/a b", "https://a.com/北京",
                    "https://a.com/:@!$&'()*+,;=~", "https://a.com/[x]", R"(https://a.com\x)",
                    "https://u:p@a.com:1/", "https://@a.com", "http://[::1]/x", "http://例子.测试",
                    "https://", "https:///p", "http:/p", "https:a.com", "ftp://a.com/",
                    "https:://a.com", "https//a.com"));

TEST(Url, HugeInputsFinish) {
    std::string manySegments = "http://example.com";
    std::string longHost = "http://";
    for (int i = 0; i < 100000; ++i) {
        manySegments += "/% 北";
        longHost += "例";
    }
    EXPECT_TRUE(reassembled(manySegments).value_or("").ends_with("/%25%20%E5%8C%97"));
    EXPECT_EQ(Url::parse(longHost + ".com/"), std::nullopt);
}

TEST(SearchEngineAddresses, HomeAndSearchAddressesOfEachEngine) {
    EXPECT_EQ(homeURL(SearchEngine::bing), "https://www.bing.com/");
    EXPECT_EQ(homeURL(SearchEngine::google), "https://www.google.com/");
    EXPECT_EQ(homeURL(SearchEngine::duckduckgo), "https://duckduckgo.com/");
    EXPECT_EQ(searchURL(SearchEngine::google, "Hello  World"),
              "https://www.google.com/search?q=Hello%20%20World");
    EXPECT_EQ(searchURL(SearchEngine::bing, "C++ 教程&page=2#top"),
              "https://www.bing.com/search?q=C%2B%2B%20%E6%95%99%E7%A8%8B%26page%3D2%23top");
    EXPECT_EQ(AddressResolver::resolve("北京", SearchEngine::duckduckgo),
              "https://duckduckgo.com/?q=%E5%8C%97%E4%BA%AC");
}

struct ResolveCase {
    std::string_view typed;
    std::string_view expected;
};

class AddressResolution : public testing::TestWithParam<ResolveCase> {};

TEST_P(AddressResolution, OpensAnAddressOrSearches) {
    EXPECT_EQ(AddressResolver::resolve(GetParam().typed, SearchEngine::bing), GetParam().expected)
        << GetParam().typed;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressResolution,
    testing::Values(
        ResolveCase{" \n\t\u3000", "https://www.bing.com/"},
        ResolveCase{"HTTP://EXAMPLE.COM/Path ", "HTTP://EXAMPLE.COM/Path"},
        // A space the URL reader can escape opens; one in the host cannot, so
        // the text is searched for.
        ResolveCase{"https://example.com/a b", "https://example.com/a%20b"},
        ResolveCase{"https://exa mple.com",
                    "https://www.bing.com/search?q=https%3A%2F%2Fexa%20mple.com"},
        ResolveCase{"example.com/path?q=1", "https://example.com/path?q=1"},
        ResolveCase{"zh.wikipedia.org/wiki/北京",
                    "https://zh.wikipedia.org/wiki/%E5%8C%97%E4%BA%AC"},
        ResolveCase{"例子.测试", "https://xn--fsqu00a.xn--0zwm56d"},
        ResolveCase{"example.com:8080/x", "https://example.com:8080/x"},
        ResolveCase{"localhost:8080", "https://www.bing.com/search?q=localhost%3A8080"},
        ResolveCase{"3.14", "https://3.14"},
        ResolveCase{"hello world.com", "https://www.bing.com/search?q=hello%20world.com"},
        ResolveCase{"javascript:alert(1)",
                    "https://www.bing.com/search?q=javascript%3Aalert%281%29"},
        ResolveCase{"example.com:99999", "https://www.bing.com/search?q=example.com%3A99999"},
        ResolveCase{"bad\xFF", "https://www.bing.com/search?q=bad%FF"}));

}  // namespace
}  // namespace velumo
