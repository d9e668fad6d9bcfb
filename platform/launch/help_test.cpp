#include "platform/launch/help.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/launch/testing/recorders.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/write_file.h"

namespace launch {
namespace {

namespace fs = std::filesystem;

using ql_testing::writeFile;

// A help book with two pages, the desktop's opener on PATH and the spawner recording.
class HelpTest : public ::testing::Test {
protected:
    // The spawner, the help backend and PATH are process-wide, so what is set here is undone in
    // TearDown; otherwise later tests would run against this fixture's temporary folders.
    void SetUp() override {
        setSpawner(spawner_);
        setHelpBackend(nullptr);
        const char* old = ::getenv("PATH");
        if (old) oldPath_ = old;
        // With the spawner replaced the script is not run. It only has to exist and be executable,
        // so that a search of PATH finds it.
        writeFile(fs::path(bin_.path()) / "xdg-open", "#!/bin/false\n");
        ::chmod((bin_ / "xdg-open").c_str(), 0755);
        ::setenv("PATH", bin_.path().c_str(), 1);
        book_ = books_ / "Scanner Help.help";
        // The plist says "Plain Name" while the strings file below says "Scanner Help". The tests
        // use only the second, so they pass only if the localised name wins.
        writeFile(fs::path(book_) / "Contents/Info.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>CFBundleIdentifier</key><string>com.example.book</string>"
                  "<key>CFBundleHelpBookName</key><string>Plain Name</string>"
                  "<key>CFBundleHelpBookFolder</key><string>pages</string>"
                  "<key>HPDBookAccessPath</key><string>start.html</string></dict></plist>\n");
        writeFile(fs::path(book_) / "Contents/Resources/InfoPlist.strings",
                  "\"CFBundleHelpBookName\" = \"Scanner Help\";\n");
        // Expected URLs are compared as text, so the folder is resolved here first; a temporary
        // folder reached through a symbolic link would otherwise be spelled differently.
        pages_ = fs::canonical(fs::path(book_) / "Contents/Resources").string() + "/pages";
        writeFile(fs::path(pages_) / "start.html", "<html><body>start</body></html>");
        // Two anchor forms in one page: a double-quoted name and a single-quoted id. "grid" also
        // serves the check that its tail "rid" does not match.
        writeFile(fs::path(pages_) / "b/placing.htm", "<html><a name=\"placing\">Placing</a><p id='grid'></p></html>");
        // Lies beside the book, not in it: a real file for the path that climbs out, and a page to
        // open by URL alone.
        writeFile(books_ / "outside.html", "<html></html>");
    }
    void TearDown() override {
        setSpawner(nullptr);
        setHelpBackend(nullptr);
        ::setenv("PATH", oldPath_.c_str(), 1);
    }
    // An empty list means nothing has been started yet.
    std::vector<std::string> lastArgv() {
        return spawner_->requests.empty() ? std::vector<std::string>{} : spawner_->requests.back().argv;
    }

    std::shared_ptr<testing::RecordingSpawner> spawner_ = std::make_shared<testing::RecordingSpawner>();
    ql_testing::TempFolder bin_{"ql-help-bin"};
    ql_testing::TempFolder books_{"ql-help-books"};
    std::string book_, pages_, oldPath_;
};

TEST_F(HelpTest, ARegisteredBookOpensItsStartPageAPageAndAnAnchor) {
    // Asked before registration, when the name must still be unknown.
    EXPECT_EQ(gotoHelpPage(std::string("Scanner Help"), std::nullopt, std::nullopt), kAHBookNotFoundErr);
    ASSERT_EQ(registerHelpBook(book_), kAHNoErr);
    ASSERT_EQ(gotoHelpPage(std::string("Scanner Help"), std::nullopt, std::nullopt), kAHNoErr);
    const std::string opener = bin_ / "xdg-open";
    EXPECT_EQ(lastArgv(), (std::vector<std::string>{opener, fileURLOfPath(pages_ + "/start.html")}));
    ASSERT_EQ(gotoHelpPage(std::string("Scanner Help"), std::string("b/placing.htm"), std::string("placing")),
              kAHNoErr);
    EXPECT_EQ(lastArgv().back(), fileURLOfPath(pages_ + "/b/placing.htm") + "#placing");
    ASSERT_EQ(lookupHelpAnchor("Scanner Help", "placing"), kAHNoErr);
    EXPECT_EQ(lastArgv().back(), fileURLOfPath(pages_ + "/b/placing.htm") + "#placing");
    // Taken after the successful opens; the refused calls below must leave this count alone, which
    // shows that they fail before anything is started.
    const auto started = spawner_->requests.size();
    EXPECT_EQ(lookupHelpAnchor("Scanner Help", "nowhere"), kAHAnchorNotFoundErr);
    EXPECT_EQ(lookupHelpAnchor("Scanner Help", "rid"), kAHAnchorNotFoundErr) << "\"id=\" inside \"grid\" is no anchor";
    // From pages, the four steps up pass Resources, Contents, Scanner Help.help and reach the
    // books folder, where outside.html exists. The refusal is therefore about where the page lies,
    // not about a missing file.
    EXPECT_EQ(gotoHelpPage(std::string("Scanner Help"), std::string("../../../../outside.html"), std::nullopt),
              kAHPageNotFoundErr)
        << "a page outside the book";
    EXPECT_EQ(gotoHelpPage(std::string("Scanner Help"), std::string("/etc/hostname"), std::nullopt),
              kAHPageNotFoundErr);
    EXPECT_EQ(spawner_->requests.size(), started);
    EXPECT_EQ(registerHelpBook(books_ / "none.help"), kAHBookNotFoundErr);
}

TEST_F(HelpTest, APageByItsFileURL) {
    const std::string page = books_ / "outside.html";
    ASSERT_EQ(gotoHelpPage(std::nullopt, fileURLOfPath(page), std::nullopt), kAHNoErr);
    EXPECT_EQ(lastArgv().back(), fileURLOfPath(page));
    // In turn: another scheme, a file that does not exist, a host that is not this machine, and a
    // plain name without a scheme.
    for (const std::string& bad : {std::string("http://example.com/x.html"), fileURLOfPath(books_ / "gone.html"),
                                   std::string("file://other-host/etc/hostname"), std::string("outside.html")})
        EXPECT_EQ(gotoHelpPage(std::nullopt, bad, std::nullopt), kAHPageNotFoundErr) << bad;
    ::setenv("PATH", "/nonexistent", 1);
    // The page still exists and only the opener is gone, so the result must differ from that of a
    // missing page.
    EXPECT_EQ(gotoHelpPage(std::nullopt, fileURLOfPath(page), std::nullopt), kAHInternalErr) << "no opener";
}

TEST(LaunchHelp, FileURLsAndAnchors) {
    // A bare '#' would start the fragment and a bare '%' an escape, so both are escaped along with
    // the space; the slashes stay.
    EXPECT_EQ(fileURLOfPath("/a b/c#d%.html"), "file:///a%20b/c%23d%25.html");
    EXPECT_EQ(pathOfFileURL("file:///a%20b/c%23d%25.html"), std::optional<std::string>("/a b/c#d%.html"));
    // "localhost" counts as no host, and the fragment is dropped from the path.
    EXPECT_EQ(pathOfFileURL("file://localhost/x#top"), std::optional<std::string>("/x"));
    // In turn: no path, an escape cut short, an escape that is not hexadecimal, an escaped NUL,
    // another scheme, no scheme.
    for (const char* bad : {"file://", "file:///a%2", "file:///a%zz", "file:///a%00b", "http:///a", "/plain"})
        EXPECT_FALSE(pathOfFileURL(bad)) << bad;
    EXPECT_TRUE(pageHoldsAnchor("<a name='x'>", "x"));
    EXPECT_TRUE(pageHoldsAnchor("<h1\tid=\"x\">", "x"));
    EXPECT_FALSE(pageHoldsAnchor("<a name=x>", "x")) << "unquoted";
    // The value has no closing quote, so it does not count even though its text matches.
    EXPECT_FALSE(pageHoldsAnchor("<a name=\"x", "x"));
    EXPECT_FALSE(pageHoldsAnchor("<a name=\"x\">", ""));
}

}  // namespace
}  // namespace launch
