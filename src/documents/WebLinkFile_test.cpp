#include <algorithm>

#include <gtest/gtest.h>

#include "documents/QLTWebLinkFile.h"
#include "platform/base/SystemLog.h"
#include "platform/files/FileWrapper.h"
#include "platform/files/ResourceValues.h"
#include "platform/pasteboard/Pasteboard.h"
#include "platform/plist/PropertyList.h"
#include "platform/rtf/RTFWriter.h"
#include "platform/text/AttributedString.h"
#include "tests/support/ScratchDirectory.h"

namespace quillet {
namespace {

using platform::Array;
using platform::AttributedString;
using platform::Data;
using platform::Dictionary;
using platform::Pasteboard;
using platform::URL;
using platform::Value;

URL url(std::string_view text) {
    return *URL::fromString(text);
}

QLTWebLinkFile linkTo(std::string_view address, bool renames = false) {
    QLTWebLinkFile file;
    file.setURL(url(address));
    file.setRenameOnFirstLoad(renames);
    return file;
}

TEST(WebLinkFile, AcceptsSchemesThatBeginWithHTTP) {
    const std::pair<const char*, bool> cases[] = {
        {"http://example.org/", true},  {"https://example.org/", true},
        {"HTTPS://example.org/", true}, {"httpx:something", true},
        {"ftp://example.org/", false},  {"mailto:a@example.org", false},
        {"file:///http", false},        {"/http", false},
    };
    for (const auto& [address, accepted] : cases)
        EXPECT_EQ(QLTWebLinkFile::canInitWithURL(url(address)), accepted) << address;
}

TEST(WebLinkFile, SuggestsTheHostAsName) {
    const std::pair<const char*, const char16_t*> cases[] = {
        {"https://www.example.org/path", u"www.example.org"},
        {"https://example.org:8080/", u"example.org"},
        {"mailto:a@example.org", u"Untitled Web Link"},
        {"file:///path", u"Untitled Web Link"},
        {"https://a%2Fb/", u"a-b"},
    };
    for (const auto& [address, name] : cases)
        EXPECT_EQ(QLTWebLinkFile::suggestedNameForURL(url(address)), name) << address;
    EXPECT_EQ(QLTWebLinkFile::suggestedNameForURL(std::nullopt), u"Untitled Web Link");
}

TEST(WebLinkFile, SummarizesAnAddressFromItsHostOn) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://example.org/", "example.org"},
        {"https://example.org", "example.org"},
        {"https://example.org/a/b?x=1", "example.org/a/b"},
        {"https://example.org/a/", "example.org/a/"},
        {"https://example.org/?x=1", "example.org"},
        {"https://example.org?x=1#top", "example.org"},
        {"https://example.org/a#top", "example.org/a#top"},
        {"https://example.org/a?x=1#top", "example.org/a"},
        {"https://example.org:8080/", "example.org:8080/"},
        {"https://me:secret@example.org/", "example.org"},
        {"https://example.org/#a?b", "example.org/#a?b"},
        {"mailto:a@example.org", "mailto:a@example.org"},
        {"file:///a/b", "file:///a/b"},
    };
    for (const auto& [address, summary] : cases) {
        EXPECT_EQ(QLTWebLinkFile::summaryStringForURL(url(address)), summary) << address;
        EXPECT_EQ(linkTo(address).summaryString(), summary) << address;
    }
    EXPECT_EQ(QLTWebLinkFile().summaryString(), "");
}

TEST(WebLinkFile, WritesAPropertyListOfTheAddress) {
    const auto plain = linkTo("https://example.org/").webLinkData();
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->starts_with("<?xml version=\"1.0\""));
    EXPECT_EQ(*platform::propertyListFromData(*plain), Value(Dictionary{{"URL", Value("https://example.org/")}}));
    const auto renaming = linkTo("https://example.org/", true).webLinkData();
    ASSERT_TRUE(renaming);
    EXPECT_EQ(*platform::propertyListFromData(*renaming),
              Value(Dictionary{{"URL", Value("https://example.org/")}, {"QLTRenameOnFirstLoad", Value(true)}}));
}

TEST(WebLinkFile, WithoutAddressThereIsNothingToWrite) {
    tests::ScratchDirectory scratch;
    const auto written = QLTWebLinkFile().writeToURL(URL::fileURLWithPath((scratch / "a.webloc").string()));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().domain, QLTWebLinkFileErrorDomain);
    EXPECT_EQ(written.error().code, 10001);
    EXPECT_EQ(written.error().localizedDescription(), "No URL.");
    EXPECT_FALSE(std::filesystem::exists(scratch / "a.webloc"));
}

TEST(WebLinkFile, ReadsBackWhatItWrote) {
    tests::ScratchDirectory scratch;
    const URL file = URL::fileURLWithPath((scratch / "a.webloc").string());
    for (const bool renames : {true, false}) {
        ASSERT_TRUE(linkTo("https://example.org/a%20b?c", renames).writeToURL(file));
        const auto read = QLTWebLinkFile::initWithFileURL(file);
        ASSERT_TRUE(read) << read.error().description();
        EXPECT_EQ((*read)->URL(), url("https://example.org/a%20b?c"));
        EXPECT_EQ((*read)->renameOnFirstLoad(), renames);
    }
}

TEST(WebLinkFile, ANewFileHidesItsExtensionAnOldOneKeepsItsFlag) {
    tests::ScratchDirectory scratch;
    const URL file = URL::fileURLWithPath((scratch / "a.webloc").string());
    const auto isHidden = [&] { return platform::resourceValuesOfItemAtURL(file)->hasHiddenExtension; };
    ASSERT_TRUE(linkTo("https://example.org/").writeToURL(file));
    EXPECT_EQ(isHidden(), true);
    platform::ResourceValues shown;
    shown.hasHiddenExtension = false;
    ASSERT_TRUE(platform::setResourceValuesOfItemAtURL(shown, file));
    ASSERT_TRUE(linkTo("https://example.org/2").writeToURL(file));
    EXPECT_NE(isHidden(), true);
}

TEST(WebLinkFile, AnOldFileKeepsItsTagsAndCreationDate) {
    tests::ScratchDirectory scratch;
    const URL file = URL::fileURLWithPath((scratch / "a.webloc").string());
    ASSERT_TRUE(linkTo("https://example.org/").writeToURL(file));
    platform::ResourceValues set;
    set.tagNames = std::vector<std::u16string>{u"Reading"};
    set.creationDate = platform::Date::fromUnixTime(1'000'000'000);
    ASSERT_TRUE(platform::setResourceValuesOfItemAtURL(set, file));
    ASSERT_TRUE(linkTo("https://example.org/2").writeToURL(file));
    const auto kept = platform::resourceValuesOfItemAtURL(file);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->tagNames, set.tagNames);
    EXPECT_EQ(kept->creationDate, set.creationDate);
    EXPECT_EQ(kept->hasHiddenExtension, true);
    EXPECT_GT(kept->contentModificationDate->unixTime(), 1'600'000'000) << "it was changed just now";
}

TEST(WebLinkFile, RefusesOtherPropertyLists) {
    tests::ScratchDirectory scratch;
    const std::pair<Value, std::int64_t> cases[] = {
        {Value(Array{Value("https://example.org/")}), 10002},
        {Value("https://example.org/"), 10002},
        {Value(Dictionary{}), 10001},
        {Value(Dictionary{{"url", Value("https://example.org/")}}), 10001},
    };
    for (const auto& [root, code] : cases) {
        for (const bool binary : {true, false}) {
            const auto bytes =
                binary ? platform::binaryDataFromPropertyList(root) : platform::xmlDataFromPropertyList(root);
            tests::writeFile(scratch / "a.webloc", *bytes);
            const auto read = QLTWebLinkFile::initWithFileURL(URL::fileURLWithPath((scratch / "a.webloc").string()));
            ASSERT_FALSE(read);
            EXPECT_EQ(read.error().domain, QLTWebLinkFileErrorDomain);
            EXPECT_EQ(read.error().code, code);
            EXPECT_EQ(read.error().localizedDescription(),
                      code == 10001 ? "No URL." : "The file is not a valid webloc file.");
        }
    }
    tests::writeFile(scratch / "a.webloc", "[InternetShortcut]");
    EXPECT_EQ(QLTWebLinkFile::initWithFileURL(URL::fileURLWithPath((scratch / "a.webloc").string())).error().domain,
              platform::kCocoaErrorDomain);
    EXPECT_EQ(QLTWebLinkFile::initWithFileURL(URL::fileURLWithPath((scratch / "none").string())).error().code, 260);
}

// ---- pasteboards

AttributedString linked(std::u16string_view text, std::string_view address) {
    AttributedString rich{std::u16string(text)};
    rich.addAttribute(platform::kLinkAttributeName, url(address), {0, rich.length()});
    return rich;
}

Value rtf(const AttributedString& text) {
    return Value(Data(*platform::rtfFromRange(text, {0, text.length()})));
}

std::vector<std::string> sorted(const std::optional<std::vector<URL>>& addresses) {
    std::vector<std::string> texts;
    if (!addresses) return {"(nothing)"};
    for (const URL& address : *addresses) texts.push_back(address.absoluteString());
    std::ranges::sort(texts);
    return texts;
}

struct PasteboardCase {
    std::string what;
    std::vector<Pasteboard::Item> items;
    std::vector<std::string> expected;
};

TEST(WebLinkPasteboard, FindsAddresses) {
    const std::string a = "https://example.org/a", b = "https://example.org/b";
    AttributedString half = linked(u"half", a);
    half.append(AttributedString(u" text"));
    AttributedString twoRuns = linked(u"one ", a);
    AttributedString bold = linked(u"two", a);
    bold.addAttribute(platform::kUnderlineStyleAttributeName, std::int64_t{1}, {0, 3});
    twoRuns.append(bold);
    AttributedString twoLinks = linked(u"one ", a);
    twoLinks.append(linked(u"two", b));
    AttributedString rtfd = linked(u"packaged", b);
    const std::string flat =
        (*platform::rtfdFileWrapperFromRange(rtfd, {0, rtfd.length()}))->serializedRepresentation();

    const PasteboardCase cases[] = {
        {"nothing", {}, {}},
        {"an address", {{{"public.url", Value(a)}}}, {a}},
        {"addresses, one twice",
         {{{"public.url", Value(a)}}, {{"public.url", Value(Data(b))}}, {{"public.url", Value(a)}}},
         {a, b}},
        {"other schemes", {{{"public.url", Value("ftp://example.org/")}}, {{"public.url", Value("mailto:a@b.c")}}}, {}},
        {"no address", {{{"public.url", Value("not an address")}}}, {}},
        {"reader view", {{{"public.url", Value("about:reader?url=https%3A%2F%2Fexample.org%2Fa")}}}, {a}},
        {"plain text", {{{"public.utf8-plain-text", Value(a)}}}, {a}},
        {"plain reader view",
         {{{"public.utf8-plain-text", Value("about:reader?url=https%3A%2F%2Fexample.org%2Fa")}}},
         {a}},
        {"address and more", {{{"public.utf8-plain-text", Value(a + " and more")}}}, {}},
        {"address and line break", {{{"public.utf8-plain-text", Value(a + "\n")}}}, {}},
        {"other text", {{{"public.utf8-plain-text", Value("text")}}}, {}},
        {"empty text", {{{"public.utf8-plain-text", Value("")}}}, {}},
        {"a link", {{{"public.rtf", rtf(linked(u"a link", a))}}}, {a}},
        {"half a link", {{{"public.rtf", rtf(half)}}}, {}},
        {"a link in two runs", {{{"public.rtf", rtf(twoRuns)}}}, {a}},
        {"two links", {{{"public.rtf", rtf(twoLinks)}}}, {}},
        {"a link of another scheme", {{{"public.rtf", rtf(linked(u"mail", "mailto:a@example.org"))}}}, {}},
        {"a package", {{{"com.apple.flat-rtfd", Value(Data(flat))}}}, {b}},
        {"a page", {{{"public.html", Value("<a href='https://example.org/b'>text</a>")}}}, {b}},
        {"rich before plain", {{{"public.utf8-plain-text", Value(a)}, {"public.rtf", rtf(linked(u"rich", b))}}}, {b}},
        {"only the first text", {{{"public.rtf", rtf(linked(u"1", a))}}, {{"public.rtf", rtf(linked(u"2", b))}}}, {a}},
        {"unreadable text", {{{"public.url", Value(a)}}, {{"public.rtf", Value(Data("no RTF"))}}}, {"(nothing)"}},
        {"one readable text", {{{"public.rtf", Value(Data("no RTF"))}}, {{"public.rtf", rtf(linked(u"2", b))}}}, {b}},
        {"a browser's list",
         {{{"WebURLsWithTitlesPboardType", Value(Array{Value(Array{Value(a), Value("ftp://x/"), Value(b), Value(7)}),
                                                       Value(Array{Value("title")})})}}},
         {a, b}},
        {"an odd list", {{{"WebURLsWithTitlesPboardType", Value("https://example.org/")}}}, {}},
        {"an empty list", {{{"WebURLsWithTitlesPboardType", Value(Array())}}}, {}},
        {"all at once",
         {{{"public.url", Value(a)},
           {"public.utf8-plain-text", Value(b)},
           {"WebURLsWithTitlesPboardType", Value(Array{Value(Array{Value("http://c.example/")})})}}},
         {"http://c.example/", a, b}},
    };
    for (const PasteboardCase& each : cases) {
        Pasteboard pasteboard;
        for (const auto& item : each.items) pasteboard.addItem(item);
        EXPECT_EQ(sorted(QLTWebLinkFile::webLinkURLsOnPasteboard(pasteboard)), each.expected) << each.what;
    }
}

} // namespace
} // namespace quillet
