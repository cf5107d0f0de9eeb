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

// Plain web addresses skip uriparser; whatever the route, the reading must be
// the one uriparser gives, and the icon address the one its parts give.
void expectWebAddressAgreesWithTheFullParser(std::string_view text) {
    SCOPED_TRACE(text);
    const auto parts = Url::parse(text);
    const auto address = Url::webAddress(text);
    if (!parts || !Url::isWebScheme(parts->scheme)) {
        EXPECT_EQ(address, std::nullopt);
        return;
    }
    ASSERT_TRUE(address);
    EXPECT_EQ(address->text, Url::assemble(*parts));
    EXPECT_EQ(address->hasHost, parts->host && !parts->host->empty());
    const auto icon = Url::faviconURL(*address);
    EXPECT_EQ(icon, Url::faviconURL(text));
    EXPECT_TRUE(Url::isFaviconURL(icon, *address));
    EXPECT_FALSE(Url::isFaviconURL(icon + "x", *address));
    EXPECT_EQ(Url::webAddressFrom(std::string(text)), address);
}

// What a URL cannot hold is escaped, so the address opens what the user typed.
TEST(Url, ReadsTypedTextAsPlainRfc3986) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"https://zh.wikipedia.org/wiki/北京", "https://zh.wikipedia.org/wiki/%E5%8C%97%E4%BA%AC"},
        {"http://example.com/a b?q=中 d#e f", "http://example.com/a%20b?q=%E4%B8%AD%20d#e%20f"},
        {"http://example.com#a b", "http://example.com#a%20b"},
        {"http://example.com?中#", "http://example.com?%E4%B8%AD#"},
        // Valid escapes stay as they are; a lone or broken "%" is escaped.
        {"http://example.com/%e5%8C%97/100%/%zz", "http://example.com/%e5%8C%97/100%25/%25zz"},
        {"https://a.com/50%Fun?50%Fun#50%Fun", "https://a.com/50%25Fun?50%25Fun#50%25Fun"},
        // "?" belongs to query and fragment, a second "#" does not.
        {"http://example.com/p?a?b/c#x?y#z", "http://example.com/p?a?b/c#x?y%23z"},
        {"http://example.com/[x]{|}\\^`\"<>",
         "http://example.com/%5Bx%5D%7B%7C%7D%5C%5E%60%22%3C%3E"},
        // Internationalised host names become ASCII; the ideographic full stop
        // separates labels as a dot does.
        {"http://例子.测试/路径", "http://xn--fsqu00a.xn--0zwm56d/%E8%B7%AF%E5%BE%84"},
        {"https://北京。中国", "https://xn--1lq90i.xn--fiqs8s"},
        // The last "@" ends the user information; an earlier one is escaped.
        {"http://a@b:密@example.com/", "http://a%40b:%E5%AF%86@example.com/"},
        {"HTTP://EXAMPLE.COM:65535/Path", "HTTP://EXAMPLE.COM:65535/Path"},
        {"http://[v7.future]/", "http://[v7.future]/"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"http:/", "http:/"},
        {"https://", "https://"},
        {"http://h//a/", "http://h//a/"},
    };
    for (const auto& [typed, expected] : cases) {
        const auto url = reassembled(typed);
        EXPECT_EQ(url, expected) << typed;
        // The result is already plain RFC 3986: reading it again changes nothing.
        EXPECT_EQ(reassembled(url.value_or("")), url) << typed;
        expectWebAddressAgreesWithTheFullParser(typed);
    }
}

TEST(Url, RefusesWhatIsNotAnAbsoluteUrl) {
    for (const std::string_view text : std::initializer_list<std::string_view>{
             "example.com/path", "/relative", "", "1http://x.com", "http://exa mple.com/",
             "http://[::1/", "http://[::g]/", "http://example.com:65536/",
             "http://example.com:99999999999999999999999/", "http://example.com:8a/",
             "http://\xFF\xFE.com/", std::string_view("http://北京\0.evil.com/", 24)}) {
        EXPECT_EQ(Url::parse(text), std::nullopt) << text;
    }
}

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

TEST(Url, HostsIconsAndQueryValues) {
    EXPECT_EQ(Url::host("https://User@Example.com:8080/x"), "Example.com");
    EXPECT_EQ(Url::host("http:///path"), std::nullopt);
    EXPECT_EQ(Url::hostOrText("about:blank"), "about:blank");
    EXPECT_EQ(Url::faviconURL("https://User@Example.COM:8443/a/b?x=1#top"),
              "https://User@Example.COM:8443/favicon.ico");
    EXPECT_EQ(Url::faviconURL("no address"), std::nullopt);
    EXPECT_EQ(Url::encodeQueryValue("a b&c=d#e+f/?%中-._~"),
              "a%20b%26c%3Dd%23e%2Bf%2F%3F%25%E4%B8%AD-._~");
}

TEST(Url, WebAddressReadingAgreesWithTheFullParser) {
    for (const std::string_view text : {"https://www.example.com/zh-cn/index.html?from=velumo",
                                        "HTTP://A.B",
                                        "https://a.com?q",
                                        "https://a.com#f",
                                        "http://a-b..c./",
                                        "http://1.2.3.4:0/",
                                        "http://999.1.1.1/",
                                        "http://h:65535",
                                        "http://h:65536/",
                                        "http://h:00080/",
                                        "http://h:/",
                                        "http://h:8a/",
                                        "https://a.com/p?x=/?y#z?/",
                                        "https://a.com/p#a#b",
                                        "https://a.com/%41%zz",
                                        "https://a.com/%4",
                                        "https://a.com/%",
                                        "https://a.com/北京",
                                        "https://a.com/:@!$&'()*+,;=~",
                                        "https://a.com/[x]",
                                        R"(https://a.com\x)",
                                        "https://u:p@a.com:1/",
                                        "https://@a.com",
                                        "http://[::1]/x",
                                        "https:///p",
                                        "http:/p",
                                        "https:a.com",
                                        "ftp://a.com/",
                                        "https:://a.com",
                                        "https//a.com"}) {
        expectWebAddressAgreesWithTheFullParser(text);
    }
}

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

TEST(AddressResolution, OpensAnAddressOrSearchesWithTheChosenEngine) {
    EXPECT_EQ(searchURL(SearchEngine::google, "Hello  World"),
              "https://www.google.com/search?q=Hello%20%20World");
    EXPECT_EQ(AddressResolver::resolve("北京", SearchEngine::duckduckgo),
              "https://duckduckgo.com/?q=%E5%8C%97%E4%BA%AC");
    const std::pair<std::string_view, std::string_view> cases[] = {
        {" \n\t\u3000", "https://www.bing.com/"},
        {"HTTP://EXAMPLE.COM/Path ", "HTTP://EXAMPLE.COM/Path"},
        // A space the URL reader can escape opens; one in the host cannot, so
        // the text is searched for.
        {"https://example.com/a b", "https://example.com/a%20b"},
        {"http://example.com#a b", "http://example.com#a%20b"},
        {"https://exa mple.com", "https://www.bing.com/search?q=https%3A%2F%2Fexa%20mple.com"},
        {"example.com/path?q=1", "https://example.com/path?q=1"},
        {"zh.wikipedia.org/wiki/北京", "https://zh.wikipedia.org/wiki/%E5%8C%97%E4%BA%AC"},
        {"例子.测试", "https://xn--fsqu00a.xn--0zwm56d"},
        {"example.com:8080/x", "https://example.com:8080/x"},
        {"localhost:8080", "https://www.bing.com/search?q=localhost%3A8080"},
        {"3.14", "https://3.14"},
        {"C++ 教程&page=2#top",
         "https://www.bing.com/search?q=C%2B%2B%20%E6%95%99%E7%A8%8B%26page%3D2%23top"},
        {"javascript:alert(1)", "https://www.bing.com/search?q=javascript%3Aalert%281%29"},
        {"example.com:99999", "https://www.bing.com/search?q=example.com%3A99999"},
        // An address with a scheme that cannot open is searched for, never
        // opened behind a second "https://".
        {"https://www.zhihu.com:99999/a",
         "https://www.bing.com/search?q=https%3A%2F%2Fwww.zhihu.com%3A99999%2Fa"},
        {"ftp://files.example.com/",
         "https://www.bing.com/search?q=ftp%3A%2F%2Ffiles.example.com%2F"},
        {"https://", "https://www.bing.com/search?q=https%3A%2F%2F"},
        {"http:///a.example", "https://www.bing.com/search?q=http%3A%2F%2F%2Fa.example"},
        {"bad\xFF", "https://www.bing.com/search?q=bad%FF"},
    };
    for (const auto& [typed, expected] : cases) {
        EXPECT_EQ(AddressResolver::resolve(typed, SearchEngine::bing), expected) << typed;
    }
}

}  // namespace
}  // namespace velumo
