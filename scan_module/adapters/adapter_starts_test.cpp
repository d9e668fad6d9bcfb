// The start steps in a whole start-up: each present entry loads its parameter file, and a missing
// file fails the start.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "scan_module/adapters/testing/fake_filters_access.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/sm_fixture.h"

TEST(AdapterStarts, PresentEntriesLoadTheirFilesAndAMissingOneFailsTheStart) {
    struct Row {
        const char* key;
        std::size_t version;  // AG: 0 is the version-3 identifier, which loads the file
        const char* file;
        const char* bytes;  // what the entry holds afterwards, null for the kernel list
    };
    const std::string testdata = SM_ADAPTER_TESTDATA;
    const Row rows[] = {{"RACS", 0, "racs.dat", "RACS"},
                        {"KTFSHLIB", 0, "ktf.dat", "KTF!"},
                        {"AG", 0, "ag.dat", "AGPARAMS"},  // the fake logs 8 bytes of it
                        {"MC", 0, "mc.dat", "MCPA"},      // version 2
                        {"CAPS", 0, "caps.dat", "CAPS"},  // version 3
                        {"MC2P", 0, "mc2p.dat", "MC2P"},
                        {"TDG", 0, "tdg.dat", "TDGP"},
                        {"FILTER", 0, "filter-7x7.plist", nullptr}};
    for (const Row& row : rows) {
        for (bool present : {true, false}) {
            SCOPED_TRACE(std::string(row.key) + (present ? " present" : " missing"));
            fake_mld::control().reset();
            sm_testing::TempFolder folder;
            std::string file = folder / row.file;
            const std::string_view key(row.key);
            if (row.bytes && (key == "TDG" || key == "MC" || key == "RACS")) {
                // Blocks that must hold what their size field declares: the document fix's (bytes 8
                // to 11), a tag-record file's header (its size, 16, and a record count of 0) and a
                // parameter container's (bytes 12 to 15).
                const char tdg[16] = {'T', 'D', 'G', 'P', 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0};
                const char mc[16] = {'M', 'C', 'P', 'A', 'R', 'A', 'M', 'S', 16, 0, 0, 0, 0, 0, 0, 0};
                const char racs[16] = {'R', 'A', 'C', 'S', 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0};
                const char* header = key == "TDG" ? tdg : key == "MC" ? mc : racs;
                std::ofstream(file, std::ios::binary).write(header, 16);
            } else if (row.bytes) {
                std::ofstream(file) << row.bytes;
            } else {
                file = testdata + "/" + row.file;
            }
            if (!present) file = folder / "absent";
            const cf::Value entry(fake_filters::entryFor(row.key, file, row.version));
            sm_testing::ParamList params;
            params.set(row.key, entry);
            const std::string list = params.write(folder);
            ScanInterface_5 m;
            ASSERT_EQ(m.InitSetting_object(sm_testing::startDictionary(list, folder), nullptr),
                      present ? 0 : sm::kStartFailed);
            if (present) {
                PlugInInfo* entry = m.spam->entry(row.key)->get();
                if (row.bytes) {
                    EXPECT_EQ(std::memcmp(entry->Parameter, row.bytes, 4), 0) << "the file's bytes replace the path";
                } else {
                    EXPECT_EQ(m.FilterNum, 3);
                }
            }
            m.Terminate();
        }
    }
}
