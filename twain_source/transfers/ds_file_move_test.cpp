/*
 * Runs DSMoveFile through a table of rename answers and folder states, then checks what is left on
 * disk. The scripted rename takes its answer from gAnswer, so the copy path is exercised without a
 * second file system. Each case works in its own scratch folder and puts the previous rename
 * function back before the files are checked.
 */
#include "twain_source/transfers/ds_file_move.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "scan_module/testing/file_test_support.h"

namespace {

using smtest::ScratchFolder;

int gAnswer = 0;
// A nonzero gAnswer is returned without touching either file, so EXDEV sends DSMoveFile into its
// real copy.
int scripted(const char* from, const char* to) {
    if (gAnswer == 0) return std::rename(from, to) == 0 ? 0 : errno;
    return gAnswer;
}

std::size_t entries(const std::string& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

TEST(DSMoveFile, ReplacesTheTargetOnlyWithACompleteFile) {
    struct Case {
        const char* name;
        int rename;         // what the rename answers (0: the real rename)
        bool targetFolder;  // the target's folder exists
        bool source;        // the page file exists
        int result;
    };
    const std::vector<Case> cases = {
        {"same file system", 0, true, true, 0},
        {"another file system", EXDEV, true, true, 0},
        {"rename refused", EACCES, true, true, EACCES},
        {"another file system, no target folder", EXDEV, false, true, ENOENT},
        {"another file system, page file gone", EXDEV, true, false, ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchFolder dir;
        const std::string from = dir.file("TMP_page");
        const std::string folder = dir.file("host/");
        const std::string to = folder + "page.jpg";
        const auto page = smtest::randomBytes(300000, 2);
        // The old content is 7 bytes against the page's 300000, so a comparison shows which of the
        // two stands at the target.
        const std::vector<std::uint8_t> old(7, 9);
        if (c.source) {
            smtest::writeFile(from, page);
            ::chmod(from.c_str(), 0640);
        }
        if (c.targetFolder) {
            std::filesystem::create_directories(folder);
            smtest::writeFile(to, old);
        }
        gAnswer = c.rename;
        const DSRenameFunction previous = DSSetRenameFunction(&scripted);
        EXPECT_EQ(DSMoveFile(from, to), c.result);
        DSSetRenameFunction(previous);
        if (c.result == 0) {
            EXPECT_TRUE(smtest::readFile(to) == page);
            // mkostemp creates its file with mode 0600, so finding 0640 after the EXDEV case shows
            // that the copy carried the mode over.
            EXPECT_EQ(smtest::permissions(to), 0640u);
            EXPECT_FALSE(smtest::exists(from));
        } else {
            if (c.targetFolder) {
                EXPECT_TRUE(smtest::readFile(to) == old);
            }
            // A failed move must leave the page file in place if the case had made one.
            EXPECT_EQ(smtest::exists(from), c.source);
        }
        if (c.targetFolder) {
            EXPECT_EQ(entries(folder), 1u) << "no temporary file beside the target";
        }
    }
    EXPECT_EQ(DSMoveFile("", "/tmp/x"), ENOENT);
}

}  // namespace
