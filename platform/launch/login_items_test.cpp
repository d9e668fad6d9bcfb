#include "platform/launch/login_items.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/testing/temp_folder.h"

namespace launch {
namespace {

namespace fs = std::filesystem;

// The reading side of the Desktop Entry rules, written apart from the writer: the string escapes
// of the value, then the Exec quoting, then "%%" as "%".
std::vector<std::string> execArguments(const std::string& file) {
    std::ifstream in(file);
    std::string raw;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Exec=", 0) == 0) raw = line.substr(5);
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            const char c = raw[++i];
            value += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        } else {
            value += raw[i];
        }
    }
    std::vector<std::string> args;
    std::string arg;
    bool inArg = false, quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quoted) {
            if (c == '\\' && i + 1 < value.size()) arg += value[++i];
            else if (c == '"') quoted = false;
            else arg += c;
        } else if (c == '"') {
            quoted = inArg = true;
        } else if (c == ' ') {
            if (inArg) args.push_back(arg);
            arg.clear();
            inArg = false;
        } else {
            arg += c;
            inArg = true;
        }
    }
    if (inArg) args.push_back(arg);
    for (auto& a : args) {
        std::string out;
        for (std::size_t i = 0; i < a.size(); ++i) {
            out += a[i];
            if (a[i] == '%' && i + 1 < a.size() && a[i + 1] == '%') ++i;
        }
        a = out;
    }
    return args;
}

class LoginItems : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = ::getenv("XDG_CONFIG_HOME")) old_ = old;
        ::setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    }
    void TearDown() override {
        if (old_) ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
    }
    std::string bundle(const std::string& name) {
        const std::string path = apps_ / (name + ".app");
        fs::create_directories(path + "/Contents/Linux");
        std::ofstream(path + "/Contents/Info.plist")
            << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>" << "run"
            << "</string></dict></plist>";
        std::ofstream(path + "/Contents/Linux/run") << "x";
        return fs::canonical(path).string();
    }
    ql_testing::TempFolder config_{"ql-config"};
    ql_testing::TempFolder apps_{"ql-login-apps"};
    std::optional<std::string> old_;
};

TEST_F(LoginItems, ExecLineGivesBackTheArgumentsAndItemsCanBeRemoved) {
    const std::string app = bundle("Pelva  KT \"Q\" 100%");
    ASSERT_TRUE(insertLoginItem(app, true));
    ASSERT_TRUE(insertLoginItem(app, false));
    EXPECT_FALSE(insertLoginItem(apps_ / "missing.app", false));
    const auto items = loginItemsSnapshot();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(fs::path(items[0].file).filename(), "Pelva  KT \"Q\" 100%-1.desktop");
    EXPECT_EQ(fs::path(items[1].file).filename(), "Pelva  KT \"Q\" 100%.desktop");
    for (const auto& item : items) {
        EXPECT_EQ(item.path, app);
        EXPECT_EQ(item.name, "Pelva  KT \"Q\" 100%");
        EXPECT_EQ(execArguments(item.file), (std::vector<std::string>{app + "/Contents/Linux/run", "--login-item"}));
    }
    EXPECT_FALSE(items[0].hide);
    EXPECT_TRUE(items[1].hide);

    std::string otherCase = app;
    std::transform(otherCase.begin(), otherCase.end(), otherCase.begin(), [](unsigned char c) { return std::toupper(c); });
    EXPECT_EQ(removeLoginItemsOf(otherCase), 2);
    EXPECT_TRUE(loginItemsSnapshot().empty());
}

TEST(ExecQuoting, ReservedCharactersAreQuotedAndPercentDoubled) {
    const std::pair<const char*, const char*> rows[] = {
        {"plain", "plain"},          {"a b", "\"a b\""},         {"100%", "100%%"},
        {"a\"b", "\"a\\\"b\""},      {"$x", "\"\\$x\""},         {"back\\slash", "\"back\\\\slash\""},
        {"", "\"\""},
    };
    for (const auto& [in, out] : rows) EXPECT_EQ(quoteExecArgument(in), out) << in;
}

}  // namespace
}  // namespace launch
